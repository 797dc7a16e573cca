#include "doc-model/records/view_records.hpp"

#include "record/record.hpp"

namespace vx::doc {

namespace {
// Straight from the session text, as it is met: a key given twice is an error at that key.
template <class T>
std::expected<T, record::Error> read_text(std::string_view text) {
  return record::from_text<T>(text);
}
}  // namespace

std::string visibility_to_text(const Visibility& v) { return record::to_pretty_stream(v); }

std::expected<Visibility, record::Error> visibility_from_text(std::string_view text) {
  return read_text<Visibility>(text);
}

std::expected<ObjectKind, record::Error> object_kind_from_text(std::string_view text) {
  return read_text<ObjectKind>(text);
}

std::expected<DocumentItem, record::Error> document_item_from_text(std::string_view text) {
  return read_text<DocumentItem>(text);
}

}  // namespace vx::doc

VX_RECORD_INSTANTIATE(vx::doc::Visibility)
VX_RECORD_INSTANTIATE(vx::doc::DocumentItem)
