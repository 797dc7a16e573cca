// The engine code of the document root and the envelope, and the conversions saving and opening go
// through. The steps and the journal are compiled in journal_part_steps.cpp and journal_document_steps.cpp.
#include "persist/journal_records.hpp"

#include "record/record.hpp"

// Scope, Document and Envelope match three of the VX_RECORD_EXTERN lines in the header. A record
// type declared there needs one such line in one source file, so a new type takes both.
VX_RECORD_INSTANTIATE(vx::doc::Scope)
VX_RECORD_INSTANTIATE(vx::doc::Document)
VX_RECORD_INSTANTIATE(vx::persist::Envelope)

namespace vx::persist {

// Built on the first call by the lambda and kept for the rest of the run. The initialisation of a
// local static is thread-safe, so two threads saving at once share one table, and the returned
// reference stays valid for callers to hold.
const DocumentCodec& record_codec() {
  static const DocumentCodec codec = [] {
    DocumentCodec c;
    c.document_to_value = [](const doc::Document& d) { return record::to_value(d); };
    // The keys are spelled by hand and must stay the same as the members in
    // VX_RECORD(vx::doc::Entry, ...), because read_entry reads entries back through that
    // descriptor. Renaming a member there without changing it here would write entries that no
    // longer read.
    c.entry_to_value = [](const std::string& label, const doc::Step& step) {
      // As an Entry's value, without copying the step into one.
      return nlohmann::json{{"label", label}, {"step", record::to_value(step)}};
    };
    c.part_to_value = [](const doc::Part& p) { return record::to_value(p); };
    // Takes the tree by value and moves it into the reader, so a caller that is done with a large
    // document can hand it over without a copy. A failure passes on the engine's own error
    // unchanged.
    c.read_envelope = [](nlohmann::json v) -> std::expected<Envelope, record::Error> {
      auto r = record::from_value<Envelope>(std::move(v));
      if (!r) return std::unexpected(std::move(r.error()));
      return std::move(*r);
    };
    c.read_entry = [](nlohmann::json v) -> std::expected<doc::Entry, record::Error> {
      auto r = record::from_value<doc::Entry>(std::move(v));
      if (!r) return std::unexpected(std::move(r.error()));
      return std::move(*r);
    };
    // Unlike the two readers above, this one drops the error: a value that does not read as a Link
    // is simply none. It takes the tree by const reference, so the caller still has it afterwards.
    c.link_from_value = [](const nlohmann::json& v) -> std::optional<doc::Link> {
      auto r = record::from_value<doc::Link>(v);
      if (!r) return std::nullopt;
      return std::move(*r);
    };
    return c;
  }();
  return codec;
}

// This and the functions below add record_codec() as first argument and forward the rest as it
// came. That extra argument selects the overload taking a DocumentCodec, so the call does not come
// back here; dropping it would make the function call itself without end.
std::expected<SavedDocument, PersistError> save_document_file(const doc::Document& document,
                                                              const doc::UndoJournal& history,
                                                              const SaveOptions& options,
                                                              const std::optional<std::string>& thumbnail_png) {
  return save_document_file(record_codec(), document, history, options, thumbnail_png);
}

std::expected<SavedDocument, PersistError> write_document(const doc::Document& document, const doc::Journal& journal,
                                                          const SaveOptions& options,
                                                          const std::optional<std::string>& thumbnail_png) {
  return write_document(record_codec(), document, journal, options, thumbnail_png);
}

std::expected<SavedDocument, PersistError> write_document_file(const doc::Document& document,
                                                               const HistoryRefs& history, const SaveOptions& options,
                                                               const std::optional<std::string>& thumbnail_png,
                                                               const std::filesystem::path& path,
                                                               std::optional<unsigned> permissions) {
  return write_document_file(record_codec(), document, history, options, thumbnail_png, path, permissions);
}

std::expected<SavedDocument, PersistError> save_document_to_file(const doc::Document& document,
                                                                 const doc::UndoJournal& history,
                                                                 const SaveOptions& options,
                                                                 const std::optional<std::string>& thumbnail_png,
                                                                 const std::filesystem::path& path) {
  return save_document_to_file(record_codec(), document, history, options, thumbnail_png, path);
}

// The codec supplied here has to read what the saving functions above write, which is why both
// directions take it from the same table.
std::expected<LoadedDocument, PersistError> read_document(std::string_view bytes,
                                                          const std::optional<std::filesystem::path>& base_folder,
                                                          bool keep_history) {
  return read_document(record_codec(), bytes, base_folder, keep_history);
}

std::expected<LoadedDocument, PersistError> read_document_file(const std::filesystem::path& path,
                                                               const std::atomic<bool>* stop) {
  return read_document_file(record_codec(), path, stop);
}

LinkRing link_ring_closed_by(const std::filesystem::path& into, const doc::Document& source,
                             const std::filesystem::path& source_path) {
  return link_ring_closed_by(record_codec(), into, source, source_path);
}

}  // namespace vx::persist
