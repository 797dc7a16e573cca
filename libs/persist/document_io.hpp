#pragma once
// Saving a document with its undo history and opening one: the journal a save writes, the paths of the
// imported files, the validation of an opened document and the undo history check.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "persist/document_file.hpp"
#include "persist/linked_documents.hpp"
#include "record/error.hpp"

namespace vx::persist {

struct LoadedDocument {
  doc::Document document;
  doc::UndoJournal history;
  std::vector<std::string> warnings;  // in the language of the moment each arose
  std::uint32_t schema_version = 0;   // as found in the file, before migration
  // The linked parts' links that could not be read (their parts stay as stubs), each with its reason,
  // by the link's path text.
  std::map<std::string, std::string> unresolved_links;
  // The rings of links met on reading it and its linked documents, each named among the warnings too.
  std::vector<LinkRing> link_rings;
};

// The journal a save writes: the last `history_limit` done steps and every redo step, labelled in the
// language of the moment; empty when `keep_history` is off.
doc::Journal journal_for_saving(const doc::UndoJournal& history, const SaveOptions& options);

// The distinct source paths of the Import features: parts in order, features in history order.
std::vector<std::string> imported_file_paths(const doc::Document& document);

// Refuses (Inconsistent) a document without parts, a part whose features refer to missing or later
// features, a component without its source, an assembly that contains itself. An unknown active part
// becomes the first, with a warning.
std::expected<void, PersistError> validate_document(doc::Document& document, std::vector<std::string>& warnings);

// Depth-first over the assembly's sub-assemblies: true when the walk meets an assembly already on its path.
bool assembly_contains_itself(const doc::Document& document, doc::Index assembly);

// The document as the JSON value the check compares; none when it cannot be converted.
using DocumentValue = std::function<std::optional<nlohmann::json>(const doc::Document&)>;

// Replays the journal's done steps on a copy of the document (all undone, then all redone) and compares
// the result with the document. Consistent: the journal's own steps become the history; otherwise an
// empty history and the warning. Never fails, and a fault inside the replay never ends the program.
// Once `stop` is set (the open's job was cancelled) the replay ends between two steps: an empty history,
// no warning.
doc::UndoJournal check_history(const doc::Document& document, doc::Journal journal, std::vector<std::string>& warnings,
                               const DocumentValue& to_value, const std::atomic<bool>* stop = nullptr);

// What the reader keeps of the envelope; the other members are handled on the JSON value.
struct Envelope {
  doc::Document document;
  doc::Journal history;
  std::vector<EmbeddedFile> files;
  bool operator==(const Envelope&) const = default;
};

// The conversions between the records and their JSON values that saving and opening go through. A
// journal's value is {"done": [...], "undone": [...]} of its entries' values.
struct DocumentCodec {
  std::function<nlohmann::json(const doc::Document&)> document_to_value;
  // The value of one journal entry: its label and its step.
  std::function<nlohmann::json(const std::string&, const doc::Step&)> entry_to_value;
  std::function<nlohmann::json(const doc::Part&)> part_to_value;
  // The reading error, the engine's text and where it arose, on failure.
  std::function<std::expected<Envelope, record::Error>(nlohmann::json)> read_envelope;
  std::function<std::expected<doc::Entry, record::Error>(nlohmann::json)> read_entry;
  // The `link` member of a part object, from an object or an array of its two fields.
  std::function<std::optional<doc::Link>(const nlohmann::json&)> link_from_value;
};

// A history as a save walks it: each entry's label and step, held by their owner for the save's length.
struct EntryRef {
  const std::string* label = nullptr;
  const doc::Step* step = nullptr;
};
struct HistoryRefs {
  std::vector<EntryRef> done;
  std::vector<EntryRef> undone;
};
HistoryRefs history_refs(const doc::Journal& journal);
HistoryRefs history_refs(const doc::SharedHistory& history);

// Saving, in memory: the caller then hands the text to write_file_atomically under the document's path.
// Linked parts are written as stubs holding their name and link only, in the document and the history.
std::expected<SavedDocument, PersistError> save_document_file(const DocumentCodec& codec, const doc::Document& document,
                                                              const doc::UndoJournal& history,
                                                              const SaveOptions& options,
                                                              const std::optional<std::string>& thumbnail_png);
// Writes the journal as given (the autosave prepares its own).
std::expected<SavedDocument, PersistError> write_document(const DocumentCodec& codec, const doc::Document& document,
                                                          const doc::Journal& journal, const SaveOptions& options,
                                                          const std::optional<std::string>& thumbnail_png);
// The same text written straight into the file at `path` (by temporary file and rename, with
// `permissions`, else the old file's), the history one entry at a time, so that neither its values nor
// the whole text are ever held: the recovery copies and the document window's saves. The text is not
// kept (empty); on failure, a write error as Io, the file keeps its previous content.
std::expected<SavedDocument, PersistError> write_document_file(const DocumentCodec& codec,
                                                               const doc::Document& document,
                                                               const HistoryRefs& history, const SaveOptions& options,
                                                               const std::optional<std::string>& thumbnail_png,
                                                               const std::filesystem::path& path,
                                                               std::optional<unsigned> permissions);
// Saving straight into the file at `path`: the journal a save writes, its steps shared rather than copied.
std::expected<SavedDocument, PersistError> save_document_to_file(
    const DocumentCodec& codec, const doc::Document& document, const doc::UndoJournal& history,
    const SaveOptions& options, const std::optional<std::string>& thumbnail_png, const std::filesystem::path& path);

// Opening: checks, migration, blobs, linked parts (read from their documents, which are found where the
// link says or next to this document), the records, imported files (found next to the document or
// restored from their embedded copies), validation and the undo history check. A history of more done
// steps than a save writes keeps its newest kHistoryLimit, with a warning naming the count; `stop` ends
// the history check early (check_history).
std::expected<LoadedDocument, PersistError> read_document(const DocumentCodec& codec, std::string_view bytes,
                                                          const std::optional<std::filesystem::path>& base_folder,
                                                          bool keep_history, const std::atomic<bool>* stop = nullptr);
std::expected<LoadedDocument, PersistError> read_document_file(const DocumentCodec& codec,
                                                               const std::filesystem::path& path,
                                                               const std::atomic<bool>* stop = nullptr);

// The ring of files that linking `source` (the document of `source_path`, as it stands in memory) into the
// document saved at `into` would close: `into`, `source_path` and the files the source's links lead through
// back to `into`, in that order; empty when they lead nowhere near it. Reads the files the links name.
LinkRing link_ring_closed_by(const DocumentCodec& codec, const std::filesystem::path& into,
                             const doc::Document& source, const std::filesystem::path& source_path);

// The same, through the record engine's conversions (record_codec()).
std::expected<SavedDocument, PersistError> save_document_file(const doc::Document& document,
                                                              const doc::UndoJournal& history,
                                                              const SaveOptions& options,
                                                              const std::optional<std::string>& thumbnail_png);
std::expected<SavedDocument, PersistError> write_document(const doc::Document& document, const doc::Journal& journal,
                                                          const SaveOptions& options,
                                                          const std::optional<std::string>& thumbnail_png);
std::expected<SavedDocument, PersistError> write_document_file(const doc::Document& document,
                                                               const HistoryRefs& history, const SaveOptions& options,
                                                               const std::optional<std::string>& thumbnail_png,
                                                               const std::filesystem::path& path,
                                                               std::optional<unsigned> permissions);
std::expected<SavedDocument, PersistError> save_document_to_file(const doc::Document& document,
                                                                 const doc::UndoJournal& history,
                                                                 const SaveOptions& options,
                                                                 const std::optional<std::string>& thumbnail_png,
                                                                 const std::filesystem::path& path);
std::expected<LoadedDocument, PersistError> read_document(std::string_view bytes,
                                                          const std::optional<std::filesystem::path>& base_folder,
                                                          bool keep_history);
std::expected<LoadedDocument, PersistError> read_document_file(const std::filesystem::path& path,
                                                               const std::atomic<bool>* stop = nullptr);
LinkRing link_ring_closed_by(const std::filesystem::path& into, const doc::Document& source,
                             const std::filesystem::path& source_path);

// A counter at or below an id in use (a part's next feature id, an assembly's next component or mate
// id) would hand that id out again, and the next save would not open: each such counter is raised above
// the largest id in use, with a warning naming the part or assembly. Inconsistent when no id is left.
std::expected<void, PersistError> raise_id_counters(doc::Document& document, std::vector<std::string>& warnings);
// A document read to be edited: the read as given, its counters raised (raise_id_counters).
std::expected<LoadedDocument, PersistError> open_for_editing(std::expected<LoadedDocument, PersistError> loaded);

// Removes, from the folder a document was just saved to, the temporary files an interrupted save of a
// document left there ("<name>.vxtl.tmp-XXXXXX", regular files of ours untouched for `age`); another
// save in progress keeps its own. The count removed.
std::size_t remove_stale_save_temporaries(const std::filesystem::path& folder,
                                          std::chrono::seconds age = std::chrono::seconds(60));

// Replaces, anywhere in the value, each part object that carries a link by the stub of that link.
void strip_linked_parts(const DocumentCodec& codec, nlohmann::json& value);

}  // namespace vx::persist
