/*
 * Turns view records into indented JSON and back. The readers share one path, text to tree to
 * typed value, and return failures as errors.
 */
#include "doc-model/view_records.hpp"

namespace vx::doc {

namespace {
// A syntax error returns before any conversion; the tree is then moved, since nothing else uses
// it.
template <class T>
std::expected<T, record::Error> read_text(std::string_view text) {
    auto tree = record::parse(text);
    if (!tree) return std::unexpected(std::move(tree.error()));
    return record::from_value<T>(std::move(*tree));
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
