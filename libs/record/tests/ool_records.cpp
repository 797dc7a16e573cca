#include "record/tests/ool_records.hpp"

VX_RECORD_INSTANTIATE(vxo::Side)
VX_RECORD_INSTANTIATE(vxo::Inner)
VX_RECORD_INSTANTIATE(vxo::Shape)

// Marked: its own functions, which answer in a way the generic code never would.
namespace vx::record {
bool ool_read(OolTag<vxo::Marked>, TreeSource& s, vxo::Marked& out) {
  out.n = 1000;
  s.skip_value();
  return true;
}
bool ool_read(OolTag<vxo::Marked>, TextSource& s, vxo::Marked& out) {
  out.n = 2000;
  s.skip_value();
  return s.ok();
}
void ool_write(OolTag<vxo::Marked>, const vxo::Marked&, Json& out) { out = "marked"; }
void ool_text(OolTag<vxo::Marked>, const vxo::Marked&, TextOut& o) { o.put("<marked>"); }
void ool_stream(OolTag<vxo::Marked>, const vxo::Marked&, PrettyWriter& w) { w.value_string("streamed"); }

// Tagged: only to show that its struct alternative does not reach these.
bool ool_read(OolTag<vxo::Tagged>, TreeSource& s, vxo::Tagged&) { return s.fail("tagged"); }
bool ool_read(OolTag<vxo::Tagged>, TextSource& s, vxo::Tagged&) { return s.fail("tagged"); }
void ool_write(OolTag<vxo::Tagged>, const vxo::Tagged&, Json& out) { out = "tagged"; }
void ool_text(OolTag<vxo::Tagged>, const vxo::Tagged&, TextOut& o) { o.put("<tagged>"); }
void ool_stream(OolTag<vxo::Tagged>, const vxo::Tagged&, PrettyWriter& w) { w.value_string("tagged"); }
}  // namespace vx::record
