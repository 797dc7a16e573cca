#include "persist/document_file.hpp"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "pennox/posix/write_target.hpp"
#include "persist/config.hpp"
#include "persist/embedded_files.hpp"
#include "persist/file_records.hpp"
#include "persist/record_words.hpp"
#include "record/fold.hpp"
#include "record/parser.hpp"
#include "record/record.hpp"

VX_RECORD_INSTANTIATE(vx::persist::Encoding)
VX_RECORD_INSTANTIATE(vx::persist::EmbeddedFile)
VX_RECORD_INSTANTIATE(vx::persist::StoredBlob)

namespace vx::persist {
namespace {

using Json = nlohmann::json;

std::mutex& name_mutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& name_slot() {
  static std::optional<std::string> name;
  return name;
}

PersistError inconsistent(std::string fr, std::string en) {
  return persist_error::Inconsistent{i18n::TextPair{std::move(fr), std::move(en)}};
}

bool is_non_negative_integer(const Json& v) {
  return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
}

bool has_obsolete_kind_key(const Json& obj) {
  return obj.contains("SplitFace") || obj.contains("ReplaceFace") || obj.contains("BoundaryFill");
}

bool mentions_obsolete_kind(const Json& v) {
  if (v.is_object()) {
    if (has_obsolete_kind_key(v)) return true;
    for (const auto& [k, e] : v.items())
      if (mentions_obsolete_kind(e)) return true;
  } else if (v.is_array()) {
    for (const auto& e : v)
      if (mentions_obsolete_kind(e)) return true;
  }
  return false;
}

}  // namespace

namespace {
std::atomic<std::uint64_t> size_limit{kDefaultDocumentSizeLimit};
}  // namespace

void set_document_size_limit(std::uint64_t bytes) { size_limit.store(bytes, std::memory_order_relaxed); }
std::uint64_t document_size_limit() { return size_limit.load(std::memory_order_relaxed); }

std::string persist_error_text(const PersistError& error) {
  using namespace persist_error;
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Io>) {
          // Every failure in words of the language; a missing path or a folder as a reader meets them.
          const std::string what =
              e.code == std::errc::no_such_file_or_directory ? std::string(i18n::model("fichier introuvable", "file not found"))
              : e.code == std::errc::is_a_directory
                  ? std::string(i18n::model("c'est un dossier, pas un fichier", "it is a folder, not a file"))
                  : std::string(posix::write_failure_words(e.code).model());
          return fmt::format(fmt::runtime(i18n::model("acces au fichier impossible : {}", "cannot access the file: {}")),
                             what);
        } else if constexpr (std::is_same_v<E, persist_error::Json>) {
          // The reader's words for half of a surrogate pair left alone speak of the escape's end or of a
          // leading half where it is the trailing one.
          const std::string_view message = e.message;
          const bool trailing = message.starts_with("lone trailing surrogate in hex escape");
          std::string_view lone;
          for (const std::string_view words : {std::string_view("unexpected end of hex escape"),
                                               std::string_view("lone leading surrogate in hex escape"),
                                               std::string_view("lone trailing surrogate in hex escape")})
            if (message.starts_with(words)) lone = words;
          if (!lone.empty()) {
            std::string place(message.substr(lone.size()));
            // " at line 1 column 9", in French " a la ligne 1, colonne 9".
            if (!i18n::model_english() && place.starts_with(" at line ")) {
              const std::size_t column = place.find(" column ");
              if (column != std::string::npos)
                place = " a la ligne " + place.substr(9, column - 9) + ", colonne " + place.substr(column + 8);
            }
            if (trailing)
              return fmt::format(
                  fmt::runtime(i18n::model("JSON invalide : demi-code de substitution isole, \\uDC00 a \\uDFFF sans sa "
                                           "premiere moitie \\uD800 a \\uDBFF{}",
                                           "invalid JSON: lone surrogate, \\uDC00 to \\uDFFF without its first half "
                                           "\\uD800 to \\uDBFF{}")),
                  place);
            return fmt::format(
                fmt::runtime(i18n::model("JSON invalide : demi-code de substitution isole, \\uD800 a \\uDBFF sans sa "
                                         "seconde moitie \\uDC00 a \\uDFFF{}",
                                         "invalid JSON: lone surrogate, \\uD800 to \\uDBFF without its second half "
                                         "\\uDC00 to \\uDFFF{}")),
                place);
          }
          return fmt::format(fmt::runtime(i18n::model("JSON invalide : {}", "invalid JSON: {}")),
                             record::parse_error_text(e.message));
        } else if constexpr (std::is_same_v<E, NotDocument>) {
          return std::string(
              i18n::model("ce fichier n'est pas un document Vextrel", "this file is not a Vextrel document"));
        } else if constexpr (std::is_same_v<E, TooNew>) {
          return fmt::format(
              fmt::runtime(i18n::model("document au format {}, plus recent que celui de ce logiciel ({})",
                                       "document format {} is newer than the one supported by this software ({})")),
              e.found, e.supported);
        } else if constexpr (std::is_same_v<E, TooLarge>) {
          return fmt::format(fmt::runtime(i18n::model("document trop volumineux : {} octets (limite {} octets)",
                                                      "document too large: {} bytes (limit {} bytes)")),
                             e.size, e.limit);
        } else {
          return fmt::format(fmt::runtime(i18n::model("document incoherent : {}", "inconsistent document: {}")),
                             e.text.model());
        }
      },
      error);
}

void set_application_name(std::string name) {
  std::lock_guard lock(name_mutex());
  if (!name_slot()) name_slot() = std::move(name);
}

std::string application_name() {
  std::lock_guard lock(name_mutex());
  return name_slot() ? *name_slot() : std::string(kFormatWord);
}

std::pair<Encoding, std::string> encode_content(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return {Encoding::Text, std::string(bytes)};
  return {Encoding::Base64, doc::encode_base64(bytes)};
}

StoredBlob stored_blob_from_bytes(std::string id, std::string_view bytes) {
  auto [encoding, content] = encode_content(bytes);
  return {std::move(id), bytes.size(), encoding, std::move(content)};
}

EnvelopeText::EnvelopeText(posix::PutPiece put, std::function<void(std::size_t)> room)
    : put_(std::move(put)), room_(std::move(room)) {}

bool EnvelopeText::hand_over(std::size_t end) {
  if (error_) return false;
  // Lines are cut at a line feed, never inside a character, and the folding of an array never spans two
  // pieces: a piece ends after a whole value of an array of records, which stays unfolded.
  std::string piece(text_, 0, end);
  text_.erase(0, end == text_.size() ? end : end + 1);
  if (!is_valid_utf8(piece)) {
    error_ = persist_error::Json{std::string(
        i18n::model("un texte du document n'est pas en UTF-8 valide", "a text of the document is not valid UTF-8"))};
    return false;
  }
  record::fold_short_arrays_in_place(piece);
  if (std::error_code ec = put_(piece)) {
    error_ = persist_error::Io{ec};
    return false;
  }
  return true;
}

bool EnvelopeText::flush() {
  const std::size_t last = text_.rfind('\n');
  // The writer reads the text's last character, so the line in progress stays.
  if (last == std::string::npos) return !error_;
  return hand_over(last);
}

bool EnvelopeText::finish() { return hand_over(text_.size()); }

namespace {

// The file text with the history written by `write_history` and the blobs member, when there are blobs,
// by `write_blobs`, each flushing between its entries; `blob_chars`, asked once the history is written,
// is room for the blobs.
std::expected<void, PersistError> write_envelope(
    EnvelopeText& out, const EnvelopeContent& content, const Json& document,
    const std::function<std::expected<void, PersistError>(EnvelopeText&)>& write_history,
    const std::function<std::size_t()>& blob_chars, const std::function<void(EnvelopeText&)>& write_blobs) {
  // Written member by member rather than through a record holding copies of the trees, which would
  // double the memory of a large document.
  // The blobs and embedded files are most of a large file and are written last, so the room for them is
  // made once the trees are written: a guess made up front from the blobs alone would not hold the trees
  // as well (they are written unfolded), and the text would then double, holding both copies at once.
  std::size_t file_chars = 0;
  for (const EmbeddedFile& file : content.files)
    file_chars += file.content.size() + file.content.size() / 16 + file.path.size() + file.name.size() + 256;
  record::PrettyWriter& w = out.writer();
  w.begin_object();
  w.key("format");
  w.value_string(kFormatWord);
  w.key("schema_version");
  w.value_u64(kSchemaVersion);
  w.key("application");
  w.value_string(application_name());
  if (content.thumbnail_png) {
    w.key("thumbnail");
    w.value_string(doc::encode_base64(*content.thumbnail_png));
  }
  w.key("document");
  w.value_tree(document);
  w.key("history");
  if (!out.flush()) return std::unexpected(*out.error());
  if (auto written = write_history(out); !written) return written;
  if (!out.flush()) return std::unexpected(*out.error());
  out.room(file_chars + blob_chars() + 4096);
  if (!content.files.empty()) {
    w.key("files");
    w.begin_array();
    for (const EmbeddedFile& file : content.files) {
      w.element();
      record::Codec<EmbeddedFile>::stream(file, w);
      if (!out.flush()) return std::unexpected(*out.error());
    }
    w.end_array();
  }
  write_blobs(out);
  if (out.error()) return std::unexpected(*out.error());
  w.end_object();
  if (!out.finish()) return std::unexpected(*out.error());
  return {};
}

}  // namespace

std::expected<std::string, PersistError> envelope_text_of(const EnvelopeContent& content, const Json& document,
                                                          const Json& history) {
  std::size_t blob_chars = 0;
  // Each blob's members, keys and indentation take about 100 characters beside its id and content; a
  // text content also grows by its escapes.
  for (const StoredBlob& blob : content.blobs) {
    blob_chars += blob.content.size() + blob.id.size() + 128;
    if (blob.encoding == Encoding::Text) blob_chars += blob.content.size() / 16;
  }
  std::string text;
  EnvelopeText out([&](std::string_view piece) { return text.append(piece), std::error_code(); },
                   [&](std::size_t more) { text.reserve(text.size() + more); });
  auto written = write_envelope(
      out, content, document,
      [&](EnvelopeText& o) -> std::expected<void, PersistError> {
        o.writer().value_tree(history);
        return {};
      },
      [&] { return blob_chars; },
      [&](EnvelopeText& o) {
        if (content.blobs.empty()) return;
        o.writer().key("blobs");
        record::Codec<std::vector<StoredBlob>>::stream(content.blobs, o.writer());
      });
  if (!written) return std::unexpected(std::move(written.error()));
  return text;
}

namespace {

// The first key a JSON text (one that parses) writes twice in one of its objects, as written, with the
// depth of that object (1 for the outermost) and the line of the second: the parse keeps the last one,
// and a document would open without what the first held, at whatever level.
struct RepeatedKey {
  std::string key;
  std::size_t depth = 0;
  std::size_t line = 0;
};
std::optional<RepeatedKey> repeated_key(std::string_view text) {
  // One frame per open object or array; an array's holds no keys.
  struct Frame {
    bool object = false;
    std::unordered_set<std::string_view> keys;
  };
  std::vector<Frame> open;
  std::size_t line = 1;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\n') {
      ++line;
    } else if (c == '"') {
      const std::size_t start = k + 1;
      for (++k; k < text.size() && text[k] != '"'; ++k)
        if (text[k] == '\\') ++k;
      if (open.empty() || !open.back().object) continue;
      std::size_t next = k + 1;
      while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
        ++next;
      if (next >= text.size() || text[next] != ':') continue;
      const std::string_view key = text.substr(start, k - start);
      if (!open.back().keys.insert(key).second) return RepeatedKey{std::string(key), open.size(), line};
    } else if (c == '{' || c == '[') {
      open.push_back({c == '{', {}});
    } else if (c == '}' || c == ']') {
      if (!open.empty()) open.pop_back();
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<Json, PersistError> parse_envelope(std::string_view bytes) {
  // A byte order mark before the text, as some editors write one, is no part of it.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  auto v = record::parse(bytes);
  if (!v) return std::unexpected(persist_error::Json{std::move(v.error().message)});
  if (v->is_object())
    if (const auto repeated = repeated_key(bytes)) {
      if (repeated->depth == 1)
        return std::unexpected(persist_error::Inconsistent{
            {fmt::format("la cle \"{}\" est ecrite deux fois au premier niveau du fichier", repeated->key),
             fmt::format("the key \"{}\" is written twice at the top level of the file", repeated->key)}});
      return std::unexpected(persist_error::Inconsistent{
          {fmt::format("la cle \"{}\" est ecrite deux fois dans un meme objet du fichier (ligne {})", repeated->key,
                       repeated->line),
           fmt::format("the key \"{}\" is written twice in one object of the file (line {})", repeated->key,
                       repeated->line)}});
    }
  return std::move(*v);
}

std::expected<std::uint32_t, PersistError> check_format(const Json& envelope) {
  if (!envelope.is_object()) return std::unexpected(persist_error::NotDocument{});
  auto f = envelope.find("format");
  if (f == envelope.end() || !f->is_string() || f->get_ref<const std::string&>() != kFormatWord)
    return std::unexpected(persist_error::NotDocument{});
  auto v = envelope.find("schema_version");
  if (v == envelope.end() || !is_non_negative_integer(*v)) return std::unexpected(persist_error::NotDocument{});
  // Compared whole: a version that does not fit in 32 bits is newer than this program, never migrated.
  const std::uint64_t found = v->get<std::uint64_t>();
  if (found == 0) return std::unexpected(persist_error::NotDocument{});
  if (found > kSchemaVersion) return std::unexpected(persist_error::TooNew{found, kSchemaVersion});
  return static_cast<std::uint32_t>(found);
}

void migrate_envelope(Json& envelope, std::uint32_t found_version) {
  for (std::uint32_t v = found_version; v < kSchemaVersion; ++v) {
    if (v == 1) migrate_1_to_2(envelope);
    // 2 to 3: no change.
  }
}

Json empty_journal_value() { return Json{{"done", Json::array()}, {"undone", Json::array()}}; }

void migrate_1_to_2(Json& envelope) {
  if (!envelope.is_object()) return;
  auto doc = envelope.find("document");
  if (doc != envelope.end() && doc->is_object()) {
    auto parts = doc->find("parts");
    if (parts != doc->end() && parts->is_array()) {
      for (auto& part : *parts) {
        if (!part.is_object()) continue;
        std::vector<std::uint64_t> removed;
        auto features = part.find("features");
        if (features != part.end() && features->is_array()) {
          auto& list = features->get_ref<Json::array_t&>();
          std::erase_if(list, [&](const Json& f) {
            if (!f.is_object()) return false;
            auto kind = f.find("kind");
            if (kind == f.end() || !kind->is_object() || !has_obsolete_kind_key(*kind)) return false;
            auto id = f.find("id");
            if (id != f.end() && is_non_negative_integer(*id)) removed.push_back(id->get<std::uint64_t>());
            return true;
          });
        }
        auto bindings = part.find("bindings");
        if (!removed.empty() && bindings != part.end() && bindings->is_array()) {
          auto& list = bindings->get_ref<Json::array_t&>();
          std::erase_if(list, [&](const Json& b) {
            if (!b.is_object()) return false;
            auto f = b.find("feature");
            if (f == b.end() || !is_non_negative_integer(*f)) return false;
            return std::find(removed.begin(), removed.end(), f->get<std::uint64_t>()) != removed.end();
          });
        }
      }
    }
  }
  auto history = envelope.find("history");
  if (history != envelope.end() && mentions_obsolete_kind(*history)) *history = empty_journal_value();
}

void drop_history(Json& envelope) {
  if (!envelope.is_object()) return;
  auto history = envelope.find("history");
  if (history != envelope.end()) *history = empty_journal_value();
}

namespace {

// Cuts the history's done list to its newest kHistoryLimit entries, before any of them is read: a file
// of 120,000 steps took gigabytes and minutes to read and replay. The number of done entries found.
std::uint64_t cut_history(Json& envelope) {
  if (!envelope.is_object()) return 0;
  const auto history = envelope.find("history");
  if (history == envelope.end() || !history->is_object()) return 0;
  const auto done = history->find("done");
  if (done == history->end() || !done->is_array()) return 0;
  auto& list = done->get_ref<Json::array_t&>();
  const std::uint64_t found = list.size();
  if (found > kHistoryLimit) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kHistoryLimit));
  return found;
}

}  // namespace

std::expected<BlobTable, PersistError> read_blob_table(Json& envelope) {
  BlobTable table;
  if (!envelope.is_object()) return table;
  auto it = envelope.find("blobs");
  if (it == envelope.end()) return table;
  Json blobs = std::move(*it);
  envelope.erase(it);
  auto list = record::from_value<std::vector<StoredBlob>>(std::move(blobs));
  if (!list) {
    const std::string& at = list.error().path;
    const std::string path = at.empty() || at.front() == '[' ? "blobs" + at : "blobs." + at;
    return std::unexpected(persist_error::Inconsistent{record_error_words(list.error().message, path)});
  }
  for (auto& blob : *list) {
    std::shared_ptr<doc::Bytes> bytes;
    if (blob.encoding == Encoding::Base64) {
      if (auto decoded = doc::decode_base64(blob.content))
        bytes = std::make_shared<doc::Bytes>(std::move(*decoded));
    } else {
      bytes = std::make_shared<doc::Bytes>(blob.content.begin(), blob.content.end());
    }
    if (!bytes || bytes->size() != blob.size)
      return std::unexpected(inconsistent(fmt::format("forme stockee {} illisible", blob.id),
                                          fmt::format("stored shape {} is unreadable", blob.id)));
    table.insert_or_assign(std::move(blob.id), std::move(bytes));
  }
  return table;
}

}  // namespace vx::persist

namespace vx::persist {

std::expected<SavedDocument, PersistError> write_converted_document(const ConvertedDocument& converted,
                                                                    const SaveOptions& options,
                                                                    const std::optional<std::string>& thumbnail_png,
                                                                    EnvelopeText& out) {
  SavedDocument saved;
  EnvelopeContent content;
  content.thumbnail_png = thumbnail_png;
  if (options.embed_imports) {
    EmbeddingResult e = embed_files(converted.imported_paths, options.embed_limit);
    content.files = std::move(e.files);
    saved.embedded = std::move(e.embedded);
    saved.unreadable = std::move(e.unreadable);
    saved.too_large = std::move(e.too_large);
    saved.not_imported = std::move(e.not_imported);
  }
  // The blobs are known once the history is written; each is encoded as it is written, as the encoded
  // copies of all of them would otherwise be held beside the text.
  std::vector<std::pair<std::string, doc::SharedBytes>> blobs;
  const auto blob_view = [](const doc::SharedBytes& bytes) {
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
  };
  auto written = write_envelope(
      out, content, converted.document,
      [&](EnvelopeText& o) -> std::expected<void, PersistError> {
        if (auto history = converted.write_history(o); !history) return history;
        blobs = converted.blobs();
        return {};
      },
      [&] {
        std::size_t chars = 0;
        for (const auto& [id, bytes] : blobs)
          chars += (blob_view(bytes).size() + 2) / 3 * 4 + id.size() + 128;  // as base64, the longer encoding
        return chars;
      },
      [&](EnvelopeText& o) {
        if (blobs.empty()) return;
        record::PrettyWriter& w = o.writer();
        w.key("blobs");
        w.begin_array();
        for (const auto& [id, bytes] : blobs) {
          w.element();
          record::Codec<StoredBlob>::stream(stored_blob_from_bytes(id, blob_view(bytes)), w);
          if (!o.flush()) return;
        }
        w.end_array();
      });
  if (!written) return std::unexpected(std::move(written.error()));
  saved.history_steps = converted.history_steps;
  return saved;
}

std::expected<PreparedEnvelope, PersistError> prepare_envelope(std::string_view bytes, bool keep_history) {
  if (const std::uint64_t limit = document_size_limit(); bytes.size() > limit)
    return std::unexpected(persist_error::TooLarge{bytes.size(), limit});
  PreparedEnvelope out;
  auto value = parse_envelope(bytes);
  if (!value) return std::unexpected(std::move(value.error()));
  out.value = std::move(*value);
  auto version = check_format(out.value);
  if (!version) return std::unexpected(std::move(version.error()));
  out.found_version = *version;
  migrate_envelope(out.value, out.found_version);
  if (!keep_history) drop_history(out.value);
  else out.done_steps_found = cut_history(out.value);
  auto blobs = read_blob_table(out.value);
  if (!blobs) return std::unexpected(std::move(blobs.error()));
  out.blobs = std::move(*blobs);
  return out;
}

}  // namespace vx::persist
