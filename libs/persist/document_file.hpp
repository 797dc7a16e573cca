#pragma once
// The .vxtl document file: its envelope, the errors of every file operation, and the text layout.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc-model/records/brep_form.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/atomic_write.hpp"
#include "record/printer.hpp"

namespace vx::persist {

inline constexpr std::string_view kFormatWord = "Vextrel";
inline constexpr std::uint32_t kSchemaVersion = 3;

namespace persist_error {
struct Io {
  std::error_code code;
  bool operator==(const Io&) const = default;
};
struct Json {
  std::string message;
  bool operator==(const Json&) const = default;
};
struct NotDocument {
  bool operator==(const NotDocument&) const = default;
};
struct TooNew {
  std::uint64_t found = 0;  // as the file states it, however large
  std::uint32_t supported = kSchemaVersion;
  bool operator==(const TooNew&) const = default;
};
struct Inconsistent {
  i18n::TextPair text;
  bool operator==(const Inconsistent&) const = default;
};
// Refused before parsing: the file is larger than the document size limit.
struct TooLarge {
  std::uint64_t size = 0;
  std::uint64_t limit = 0;
  bool operator==(const TooLarge&) const = default;
};
}  // namespace persist_error

using PersistError = std::variant<persist_error::Io, persist_error::Json, persist_error::NotDocument,
                                  persist_error::TooNew, persist_error::Inconsistent, persist_error::TooLarge>;

// Documents larger than this are refused before they are parsed (a generous 2 GiB unless a preference
// raises it): parsing takes many times the file's size in memory.
inline constexpr std::uint64_t kDefaultDocumentSizeLimit = std::uint64_t{2} << 30;
void set_document_size_limit(std::uint64_t bytes);
std::uint64_t document_size_limit();

// The error's text in the current language (MODEL_ENGLISH).
std::string persist_error_text(const PersistError& error);

// Only the first call takes effect; until then the name is the bare product word.
void set_application_name(std::string name);
std::string application_name();

enum class Encoding { Text, Base64 };

// A copy of an imported model file kept inside the document.
struct EmbeddedFile {
  std::string path;  // as the Import feature holds it
  std::string name;  // its final component
  std::uint64_t size = 0;
  Encoding encoding = Encoding::Text;
  std::string content;
  bool operator==(const EmbeddedFile&) const = default;
};

// The bytes of a stored solid, referred to by `id` from the document and the history.
struct StoredBlob {
  std::string id;
  std::uint64_t size = 0;
  Encoding encoding = Encoding::Text;
  std::string content;
  bool operator==(const StoredBlob&) const = default;
};

// The most done steps a save writes, and so the most an open replays: a file holding more keeps its
// newest ones.
inline constexpr std::uint64_t kHistoryLimit = 500;

struct SaveOptions {
  std::uint64_t history_limit = kHistoryLimit;
  std::uint64_t embed_limit = 20u << 20;
  bool keep_history = true;
  bool embed_imports = true;
  bool operator==(const SaveOptions&) const = default;
};

// What the program's saves pass: the document window (with its preview image), a part saved as a
// document of its own (with an empty history), and the autosave (no embedded files, no image).
inline constexpr SaveOptions kInteractiveSave{kHistoryLimit, 20u << 20, true, true};
inline constexpr SaveOptions kPartAsDocumentSave{kHistoryLimit, 20u << 20, true, true};
inline constexpr SaveOptions kAutosave{kHistoryLimit, 20u << 20, true, false};

struct SavedDocument {
  std::string text;
  std::vector<std::string> embedded;
  std::vector<std::string> unreadable;
  std::vector<std::string> too_large;
  std::vector<std::string> not_imported;  // named by the document but not imported by it: references only
  std::uint64_t history_steps = 0;
};

// What goes into an envelope once the document and the journal are JSON values.
struct EnvelopeContent {
  std::optional<std::string> thumbnail_png;
  nlohmann::json document = nlohmann::json::object();
  nlohmann::json history = nlohmann::json::object();
  std::vector<EmbeddedFile> files;
  std::vector<StoredBlob> blobs;
};

// `text` with its bytes when they are valid UTF-8, else `base64`.
std::pair<Encoding, std::string> encode_content(std::string_view bytes);
StoredBlob stored_blob_from_bytes(std::string id, std::string_view bytes);

// The file text: members in their fixed order (the thumbnail before the document, so that it lies
// within the first 4096 bytes for the shell's preview reader), two blanks of indentation, arrays of at
// most 16 scalars on one line, a final line feed. The document and history trees are given apart
// (content's own two are not used), so that the writer need not copy them into the content.
std::expected<std::string, PersistError> envelope_text_of(const EnvelopeContent& content,
                                                          const nlohmann::json& document,
                                                          const nlohmann::json& history);

// ---- opening, the steps before the records are read ------------------------------------------------

using BlobTable = std::map<std::string, doc::SharedBytes, std::less<>>;

// Step by step, as the reader runs them: parse (Json), check the marker and the version (NotDocument,
// TooNew; returns the found version), migrate to the current version.
std::expected<nlohmann::json, PersistError> parse_envelope(std::string_view bytes);
std::expected<std::uint32_t, PersistError> check_format(const nlohmann::json& envelope);
void migrate_envelope(nlohmann::json& envelope, std::uint32_t found_version);
// Version 1 had three feature kinds that version 2 no longer knows: drops them, the bindings that named
// them, and a history that mentions them.
void migrate_1_to_2(nlohmann::json& envelope);
// Replaces the `history` member, when there is one, by an empty journal.
void drop_history(nlohmann::json& envelope);
nlohmann::json empty_journal_value();

// Removes `blobs` from the envelope and decodes it. A list that does not read is Json; a blob whose
// content does not decode or does not have its stated size is Inconsistent.
std::expected<BlobTable, PersistError> read_blob_table(nlohmann::json& envelope);

}  // namespace vx::persist

namespace vx::persist {

// The file text as it is written, handed over piece by piece: each flush lays out (short arrays folded)
// and checks (UTF-8) the whole lines written so far and hands them to `put`, so that a text written
// value by value is never held whole. The pieces together are the text envelope_text_of returns.
class EnvelopeText {
 public:
  // `room`, when given, is told how many more characters are still to come, where a large part starts.
  explicit EnvelopeText(posix::PutPiece put, std::function<void(std::size_t)> room = {});
  EnvelopeText(const EnvelopeText&) = delete;
  EnvelopeText& operator=(const EnvelopeText&) = delete;

  record::PrettyWriter& writer() { return writer_; }
  // False once the text has failed: a piece that is not UTF-8 (Json) or that `put` could not take (Io).
  bool flush();
  // The rest of the text, with its final line feed.
  bool finish();
  void room(std::size_t more) const {
    if (room_) room_(more);
  }
  const std::optional<PersistError>& error() const { return error_; }

 private:
  bool hand_over(std::size_t end);
  posix::PutPiece put_;
  std::function<void(std::size_t)> room_;
  std::string text_;
  record::PrettyWriter writer_{text_};
  std::optional<PersistError> error_;
};

// A document converted for writing: its JSON value, the history's value written entry by entry into the
// text (flushing between entries; an error stops the save), the blobs the conversions collected (in the
// order their keys were first entered, complete once the history is written) and the paths of the
// document's Import features.
struct ConvertedDocument {
  nlohmann::json document;
  std::function<std::expected<void, PersistError>(EnvelopeText&)> write_history;
  std::function<std::vector<std::pair<std::string, doc::SharedBytes>>()> blobs;
  std::vector<std::string> imported_paths;
  std::uint64_t history_steps = 0;
};

// Embeds the imported files (when the options say so), encodes the thumbnail and the blobs and lays the
// text out into `out`. Fails with the history's error, or the text's (a text that cannot be written: Json;
// a piece not written: Io).
std::expected<SavedDocument, PersistError> write_converted_document(const ConvertedDocument& converted,
                                                                    const SaveOptions& options,
                                                                    const std::optional<std::string>& thumbnail_png,
                                                                    EnvelopeText& out);

// The envelope after the checks that come before any record is read: parsed, format and version checked,
// migrated, its history emptied unless kept (else its done list cut to its newest kHistoryLimit steps),
// its blobs taken out and decoded.
struct PreparedEnvelope {
  nlohmann::json value;
  BlobTable blobs;
  std::uint32_t found_version = 0;
  std::uint64_t done_steps_found = 0;  // before the cut
};
std::expected<PreparedEnvelope, PersistError> prepare_envelope(std::string_view bytes, bool keep_history);

}  // namespace vx::persist
