#include "app/edit/stamp.hpp"

#include "app/state/open_document.hpp"
#include "record/text.hpp"

namespace vx::app {
namespace {

void feed(record::Sip13& hash, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) hash.write_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::uint64_t state_stamp(const AppState& app) {
  record::Sip13 hash;
  feed(hash, app.journal->revision);
  feed(hash, app.background_documents->size());
  feed(hash, active_part(app));
  feed(hash, app.active_assembly);
  feed(hash, app.active_drawing);
  hash.write(edit_mode_name(app.edit_mode));
  hash.write_byte(0xFF);
  feed(hash, app.document_path ? 1 : 0);
  if (app.document_path) {
    // Each component with its length first, so that no two paths feed the same bytes.
    for (const auto& component : *app.document_path) {
      const std::string& text = component.native();
      feed(hash, text.size());
      hash.write(text);
    }
  }
  return hash.finish();
}

}  // namespace vx::app
