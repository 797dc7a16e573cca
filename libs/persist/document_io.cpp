#include "persist/document_io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "doc-model/document/feature_fields.hpp"
#include "doc-model/records/brep_form.hpp"
#include "doc-model/records/copy_limit.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/edits/linked_items.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "pennox/posix/heap.hpp"
#include "pennox/posix/write_target.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "persist/embedded_files.hpp"
#include "persist/history_check.hpp"
#include "persist/linked_documents.hpp"
#include "persist/record_words.hpp"

namespace vx::persist {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

PersistError inconsistent(std::string fr, std::string en) {
  return persist_error::Inconsistent{{std::move(fr), std::move(en)}};
}

std::string with_name(std::string_view name, const std::string& text) {
  return fmt::format("{}{}{}", name, i18n::model(" : ", ": "), text);
}

// A stored count beyond the copy bound is refused before anything is evaluated or allocated for it.
std::expected<void, PersistError> check_copy_counts(const doc::Part& part) {
  for (const doc::Feature& feature : part.features) {
    const auto copies = doc::feature_copies(feature.kind);
    if (!copies || *copies <= doc::kMaxCopies) continue;
    const i18n::TextPair limit = doc::too_many_copies_text(*copies);
    return std::unexpected(inconsistent(fmt::format("{} : {} : {}", part.name, feature.name, limit.fr),
                                        fmt::format("{}: {}: {}", part.name, feature.name, limit.en)));
  }
  return {};
}

doc::Part stub_part(std::string name, doc::Link link) {
  doc::Part stub = doc::new_part(name);
  stub.link = std::move(link);
  return stub;
}

// A part object: it has `features`, `name` and a `link` that reads as a link (null does not).
std::optional<doc::Link> linked_part_link(const DocumentCodec& codec, const Json& value) {
  if (!value.is_object() || !value.contains("features") || !value.contains("name")) return std::nullopt;
  auto link = value.find("link");
  if (link == value.end() || link->is_null()) return std::nullopt;
  return codec.link_from_value(*link);
}

// A file's bytes, refused before reading when it is larger than the document size limit.
std::expected<std::string, PersistError> read_document_bytes(const fs::path& path) {
  std::error_code ec;
  // The system would read the path cut short at a NUL byte, and a FIFO or a device would be waited on
  // or read without end: both are refused, saying so.
  if (path.native().find('\0') != std::string::npos)
    return std::unexpected(persist_error::Io{posix::make_error_code(posix::FileError::NulByteInPath)});
  if (const auto status = fs::status(path, ec); fs::exists(status) && !fs::is_regular_file(status))
    return std::unexpected(persist_error::Io{posix::make_error_code(posix::FileError::NotRegularFile)});
  const std::uint64_t size = fs::file_size(path, ec);
  if (const std::uint64_t limit = document_size_limit(); !ec && size > limit)
    return std::unexpected(persist_error::TooLarge{size, limit});
  auto bytes = read_file(path);
  if (!bytes) return std::unexpected(persist_error::Io{bytes.error()});
  return std::move(*bytes);
}

// A linked document as read: the path it was found at, the document, and the links it could not
// resolve itself with why.
struct LinkedRead {
  std::string resolved;
  doc::Document document;
  std::map<std::string, std::string> unresolved;
};

// One per open: each linked file is read once however many stubs name it, and a part missing from it
// is reported once.
struct LinkCache {
  std::map<std::string, std::optional<LinkedRead>, std::less<>> loaded;
  std::set<std::pair<std::string, std::string>> reported;
  std::map<std::string, std::string> unresolved;  // by the link's path: the warning that said why
};

// The linked documents read so far during one open, nested reads included, by the path they were read
// from: a file that several documents link (a diamond) is read once, so the work grows with the number
// of files, not of paths through the links. Only reads that skipped no circular link are kept: the
// others depend on the documents being read around them.
struct SharedLinkReads {
  std::map<fs::path, LinkedRead> read;
};
thread_local SharedLinkReads* shared_link_reads = nullptr;

// Installs the shared reads for the outermost open on this thread; nested opens use it.
class SharedLinkReadsScope {
 public:
  SharedLinkReadsScope() {
    if (shared_link_reads == nullptr) shared_link_reads = &own_, owner_ = true;
  }
  ~SharedLinkReadsScope() {
    if (owner_) shared_link_reads = nullptr;
  }
  SharedLinkReadsScope(const SharedLinkReadsScope&) = delete;
  SharedLinkReadsScope& operator=(const SharedLinkReadsScope&) = delete;

 private:
  SharedLinkReads own_;
  bool owner_ = false;
};

std::optional<LinkedRead> load_linked_document(const DocumentCodec& codec, std::string_view link_path,
                                               const std::optional<fs::path>& base,
                                               std::vector<std::string>& warnings) {
  auto resolved = locate_linked_document(link_path, base, warnings);
  if (!resolved) return std::nullopt;
  std::string name = file_display_name(link_path);
  // A relative link found where it says stays relative, so that the document and its links can move together.
  const fs::path given{std::string(link_path)};
  std::string resolved_text = path_text(*resolved);
  if (given.is_relative() && base && *resolved == fs::absolute(*base / given).lexically_normal())
    resolved_text = std::string(link_path);
  if (shared_link_reads != nullptr) {
    if (auto hit = shared_link_reads->read.find(*resolved); hit != shared_link_reads->read.end())
      return LinkedRead{std::move(resolved_text), hit->second.document, hit->second.unresolved};
  }
  LinkLoadingScope reading(*resolved);
  auto bytes = read_document_bytes(*resolved);
  if (!bytes) {
    warnings.push_back(with_name(name, persist_error_text(bytes.error())));
    return std::nullopt;
  }
  std::optional<fs::path> parent;
  if (resolved->has_parent_path()) parent = resolved->parent_path();
  const std::size_t skipped_before = circular_links_skipped();
  // The linked document's own warnings and history are not this document's.
  auto loaded = read_document(codec, *bytes, parent, false);
  if (!loaded) {
    warnings.push_back(with_name(name, persist_error_text(loaded.error())));
    return std::nullopt;
  }
  LinkedRead read{std::move(resolved_text), std::move(loaded->document), std::move(loaded->unresolved_links)};
  if (shared_link_reads != nullptr && circular_links_skipped() == skipped_before)
    shared_link_reads->read.emplace(*resolved, LinkedRead{std::string(), read.document, read.unresolved});
  return read;
}

void resolve_linked_parts(const DocumentCodec& codec, Json& value, const std::optional<fs::path>& base,
                          LinkCache& cache, std::vector<std::string>& warnings) {
  if (auto link = linked_part_link(codec, value)) {
    auto hit = cache.loaded.find(link->path);
    if (hit == cache.loaded.end()) {
      const std::size_t said = warnings.size();
      hit = cache.loaded.emplace(link->path, load_linked_document(codec, link->path, base, warnings)).first;
      if (!hit->second)
        cache.unresolved.emplace(link->path, warnings.size() > said ? warnings.back() : std::string());
    }
    if (!hit->second) return;  // the stub stays, its link unresolved
    const auto& [resolved, linked, linked_unresolved] = *hit->second;
    std::optional<doc::Index> pick;
    for (doc::Index i = 0; i < linked.parts.size() && !pick; ++i)
      if (linked.parts[i].name == link->item) pick = i;
    if (!pick && linked.parts.size() == 1) pick = 0;
    if (!pick) {
      cache.unresolved.emplace(link->path, fmt::format(fmt::runtime(i18n::model("{} : piece absente du document lie {}",
                                                                                "{}: part missing from the linked document {}")),
                                                       link->item, file_display_name(resolved)));
      if (cache.reported.emplace(link->path, link->item).second)
        warnings.push_back(fmt::format(fmt::runtime(i18n::model("{} : piece absente du document lie {}",
                                                                "{}: part missing from the linked document {}")),
                                       link->item, file_display_name(resolved)));
      return;
    }
    // The part picked is itself a link its document could not resolve (a ring of links, a file gone
    // further down): it would come in empty without a word, so the reason from down there is said here.
    if (const auto& inner = linked.parts[*pick].link) {
      if (const auto why = linked_unresolved.find(inner->path); why != linked_unresolved.end()) {
        // The reason from where it began, however many documents it went through.
        cache.unresolved.emplace(link->path, why->second);
        if (cache.reported.emplace(link->path, link->item).second)
          warnings.push_back(fmt::format(
              fmt::runtime(i18n::model("{} : piece liee vide ({})", "{}: linked part empty ({})")), link->item,
              why->second));
      }
    }
    if (auto part = doc::standalone_part(linked, *pick, resolved)) {
      // The part keeps the name it bears here (a free one where the file's is another part's); its link
      // still names the file's part.
      if (const auto& name = value["name"]; name.is_string() && !name.get_ref<const std::string&>().empty())
        part->name = name.get<std::string>();
      value = codec.part_to_value(*part);
    }
    return;
  }
  if (value.is_object()) {
    for (auto& [k, member] : value.items()) resolve_linked_parts(codec, member, base, cache, warnings);
  } else if (value.is_array()) {
    for (auto& e : value) resolve_linked_parts(codec, e, base, cache, warnings);
  }
}

// A linked assembly is kept whole in the file, so its document is not read on opening; one whose document
// cannot be found is said all the same, as a linked part's is, and its link counts as unresolved.
void check_linked_assemblies(const doc::Document& document, const std::optional<fs::path>& base, LinkCache& cache,
                             std::vector<std::string>& warnings) {
  std::set<std::string, std::less<>> looked;
  for (const doc::Assembly& assembly : document.assemblies) {
    if (!assembly.link) continue;
    const std::string& path = assembly.link->path;
    if (cache.loaded.contains(path) || cache.unresolved.contains(path) || !looked.insert(path).second) continue;
    const std::size_t said = warnings.size();
    if (!locate_linked_document(path, base, warnings))
      cache.unresolved.emplace(path, warnings.size() > said ? warnings.back() : std::string());
  }
}

// A counter at or below an id in use would hand that id out again, and the next save would not open:
// it is raised above the largest one, and the open says so. False when no id is left above it.
bool raise_id_counter(const std::string& owner, std::uint32_t& next, std::uint32_t largest,
                      std::vector<std::string>& warnings) {
  if (next > largest) return true;
  if (largest == std::numeric_limits<std::uint32_t>::max()) return false;
  warnings.push_back(fmt::format(fmt::runtime(i18n::model("{} : compteur d'identifiants {} releve a {} (identifiants deja utilises)",
                                                          "{}: id counter {} raised to {} (ids already in use)")),
                                 owner, next, largest + 1));
  next = largest + 1;
  return true;
}

std::expected<Envelope, PersistError> read_envelope(const DocumentCodec& codec, Json value, const BlobTable& blobs) {
  doc::BlobReadScope installed(blobs);
  auto env = codec.read_envelope(std::move(value));
  // The JSON read; what its records lack or hold wrongly is told in the user's words, field and place.
  if (!env) return std::unexpected(persist_error::Inconsistent{record_error_words(env.error().message, env.error().path)});
  return std::move(*env);
}

}  // namespace

doc::Journal journal_for_saving(const doc::UndoJournal& history, const SaveOptions& options) {
  if (!options.keep_history) return {};
  return doc::history_snapshot(history, options.history_limit);
}

namespace {

// journal_for_saving's entries, their steps shared with the journal.
doc::SharedHistory shared_journal_for_saving(const doc::UndoJournal& history, const SaveOptions& options) {
  if (!options.keep_history) return {};
  return doc::shared_history_snapshot(history, options.history_limit);
}

}  // namespace

std::vector<std::string> imported_file_paths(const doc::Document& document) {
  std::vector<std::string> paths;
  for (const auto& part : document.parts)
    for (const auto& feature : part.features)
      if (const auto* import = std::get_if<doc::feature_kind::Import>(&feature.kind))
        if (std::find(paths.begin(), paths.end(), import->value.path) == paths.end())
          paths.push_back(import->value.path);
  return paths;
}

bool assembly_contains_itself(const doc::Document& document, doc::Index assembly) {
  const std::size_t count = document.assemblies.size();
  if (assembly >= count) return false;
  // Iterative, so that a deep chain of sub-assemblies cannot exhaust the stack: each frame is an assembly
  // on the path and the next of its components to look at. An assembly left without meeting the path has
  // no cycle below it and is not walked again, which keeps shared sub-assemblies from making the walk
  // exponential.
  std::vector<std::pair<doc::Index, std::size_t>> path;
  std::vector<bool> on_path(count, false), clean(count, false);
  path.emplace_back(assembly, 0);
  on_path[assembly] = true;
  while (!path.empty()) {
    auto& [a, next] = path.back();
    const auto& components = document.assemblies[a].components;
    if (next == components.size()) {
      on_path[a] = false;
      clean[a] = true;
      path.pop_back();
      continue;
    }
    const auto* sub = std::get_if<doc::component_source::Assembly>(&components[next++].source);
    if (sub == nullptr || sub->value >= count || clean[sub->value]) continue;
    if (on_path[sub->value]) return true;
    on_path[sub->value] = true;
    path.emplace_back(sub->value, 0);
  }
  return false;
}

std::expected<void, PersistError> validate_document(doc::Document& document, std::vector<std::string>& warnings) {
  if (document.parts.empty()) return std::unexpected(inconsistent("aucune piece", "no part"));
  if (document.active >= document.parts.size()) {
    warnings.emplace_back(i18n::model("piece active inconnue : premiere piece activee",
                                      "unknown active part: first part activated"));
    document.active = 0;
  }
  for (const auto& part : document.parts) {
    // Two features with one id would make every later reference to it ambiguous.
    std::unordered_set<std::uint32_t> ids;
    ids.reserve(part.features.size());
    for (const doc::Feature& feature : part.features) {
      if (ids.insert(doc::id_number(feature.id)).second) continue;
      const std::string id = doc::feature_id_text(feature.id);
      return std::unexpected(inconsistent(fmt::format("{} : l'identifiant {} est utilise deux fois", part.name, id),
                                          fmt::format("{}: id {} is used twice", part.name, id)));
    }
    if (auto order = doc::check_feature_order(part); !order) {
      // The order error's text exists in the language of the moment only.
      std::string text = fmt::format("{}{}{}", part.name, i18n::model(" : ", ": "),
                                     doc::feature_order_error_text(order.error()));
      return std::unexpected(persist_error::Inconsistent{i18n::TextPair::same(std::move(text))});
    }
    if (auto counts = check_copy_counts(part); !counts) return counts;
    // A size no solid can have opens as it is, so that nothing is lost, and is said: its feature fails with
    // the same reason at the rebuild.
    for (const doc::Feature& feature : part.features)
      if (const auto bad = doc::size_out_of_range(feature.kind))
        warnings.push_back(fmt::format("{}{}{}", feature.name, i18n::model(" : ", ": "),
                                       doc::size_out_of_range_text(*bad).model()));
  }
  for (doc::Index a = 0; a < document.assemblies.size(); ++a) {
    const auto& assembly = document.assemblies[a];
    for (const auto& component : assembly.components) {
      bool missing = std::visit(
          [&](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, doc::component_source::Part>) return s.value >= document.parts.size();
            else return s.value >= document.assemblies.size();
          },
          component.source);
      if (missing)
        return std::unexpected(
            inconsistent(fmt::format("{} : le composant {} designe une source inexistante", assembly.name, component.name),
                         fmt::format("{}: component {} refers to a missing source", assembly.name, component.name)));
    }
    // A placement beyond any part: 1e308 overflows every sum made of it. (A rotation of no length reads as
    // none, as the assembly takes every quaternion normalized.)
    constexpr double kFarthest = 1e9;  // millimetres
    for (const auto& component : assembly.components) {
      const auto& t = component.transform.translation;
      for (const double v : t)
        if (!(std::abs(v) <= kFarthest))
          return std::unexpected(inconsistent(
              fmt::format("{} : le composant {} est place a {} mm, au-dela de {:g} mm", assembly.name, component.name, v,
                          kFarthest),
              fmt::format("{}: component {} is placed at {} mm, beyond {:g} mm", assembly.name, component.name, v,
                          kFarthest)));
    }
    if (assembly_contains_itself(document, a))
      return std::unexpected(inconsistent(fmt::format("{} : l'assemblage se contient lui-meme", assembly.name),
                                          fmt::format("{}: the assembly contains itself", assembly.name)));
  }
  return {};
}

doc::UndoJournal check_history(const doc::Document& document, doc::Journal journal, std::vector<std::string>& warnings,
                               const DocumentValue& to_value, const std::atomic<bool>* stop) {
  if (journal.done.empty() && journal.undone.empty()) return {};
  const doc::Journal copy = journal;
  const std::size_t n = copy.done.size();
  // Feature ids are handed out outside the history, so each part's counter is compared once lifted above
  // the ids it holds, on both sides: the counter a redo leaves can lag behind a damaged file's (which
  // opening for editing raises anyway) or stand above it.
  const auto counters_lifted = [](doc::Document d) {
    for (doc::Part& part : d.parts)
      for (const doc::Feature& f : part.features)
        if (part.next_id <= doc::id_number(f.id)) part.next_id = doc::id_number(f.id) + 1;
    return d;
  };
  std::optional<nlohmann::json> reference = to_value(counters_lifted(document));
  bool stopped = false;
  const auto stop_asked = [&] { return stopped = stopped || (stop != nullptr && stop->load(std::memory_order_relaxed)); };
  bool consistent = guarded_replay([&] {
    doc::UndoJournal working = doc::journal_from_history(copy);
    doc::Document replayed = document;
    while (!stop_asked() && doc::undo_history_step(working, replayed)) {
    }
    // Each step that changes a feature list leaves it in order, so while the parts stood in order before
    // the redos they do after each; a step that replaces parts without a check of their order is followed
    // by one of every part.
    const auto parts_in_order = [&] {
      return std::all_of(replayed.parts.begin(), replayed.parts.end(),
                         [](const doc::Part& part) { return doc::check_feature_order(part).has_value(); });
    };
    std::optional<doc::PartsInOrderScope> in_order;
    if (parts_in_order()) in_order.emplace();
    for (std::size_t i = 0; i < n; ++i) {
      const doc::Step* next = working.undone.empty() ? nullptr : &std::as_const(working.undone).back();
      const bool unchecked = next != nullptr && (std::holds_alternative<doc::step::ReplaceDocument>(*next) ||
                                                 std::holds_alternative<doc::step::ChangeDocument>(*next));
      if (stop_asked() || !doc::redo_history_step(working, replayed)) return false;
      doc::lift_feature_counter(working.done.back(), replayed);
      if (unchecked && in_order && !parts_in_order()) in_order.reset();
    }
    // Showing another part changes the active one outside the history: it is no part of the check.
    replayed.active = document.active;
    return replay_values_equal(reference, to_value(counters_lifted(std::move(replayed))));
  });
  if (consistent) return doc::journal_from_history(journal);
  if (!stopped) warnings.push_back(history_inconsistent_text());
  return {};
}

std::expected<void, PersistError> raise_id_counters(doc::Document& document, std::vector<std::string>& warnings) {
  const auto none_left = [](const std::string& owner) {
    return std::unexpected(inconsistent(fmt::format("{} : plus aucun identifiant libre", owner),
                                        fmt::format("{}: no free id left", owner)));
  };
  for (doc::Part& part : document.parts) {
    std::uint32_t largest = 0;
    for (const doc::Feature& feature : part.features) largest = std::max(largest, doc::id_number(feature.id));
    if (!raise_id_counter(part.name, part.next_id, largest, warnings)) return none_left(part.name);
  }
  for (doc::Assembly& assembly : document.assemblies) {
    std::uint32_t components = 0, mates = 0;
    for (const auto& component : assembly.components) components = std::max(components, doc::id_number(component.id));
    for (const auto& mate : assembly.mates) mates = std::max(mates, mate.id);
    if (!raise_id_counter(assembly.name, assembly.next_component, components, warnings) ||
        !raise_id_counter(assembly.name, assembly.next_mate, mates, warnings))
      return none_left(assembly.name);
  }
  return {};
}

namespace {

// Items of one kind that share a name get free ones, the first keeping it, as `rename` would never let
// two share it: "s1", "s1 (2)", "s1 (3)". A set of the names taken and a counter per name keep it near
// linear in the items. Said in the open's warnings, the first few one by one.
template <class List>
void give_shared_names_free_ones(List& items, std::string_view kind_fr, std::string_view kind_en,
                                 std::vector<std::string>& warnings) {
  std::unordered_set<std::string> taken;
  for (const auto& item : items) taken.insert(item.name);
  if (taken.size() == items.size()) return;
  std::unordered_set<std::string> seen;
  std::unordered_map<std::string, std::uint64_t> next;
  constexpr std::size_t kShown = 10;
  std::size_t renamed = 0;
  for (auto& item : items) {
    if (seen.insert(item.name).second) continue;
    std::uint64_t& n = next.try_emplace(item.name, 2).first->second;
    std::string free = fmt::format("{} ({})", item.name, n);
    while (taken.contains(free)) free = fmt::format("{} ({})", item.name, ++n);
    ++n;
    if (renamed++ < kShown)
      warnings.push_back(fmt::format(fmt::runtime(i18n::model("{} \"{}\" : nom deja pris, renomme \"{}\"",
                                                              "{} \"{}\": name already taken, renamed \"{}\"")),
                                     i18n::model(kind_fr, kind_en), item.name, free));
    taken.insert(free);
    seen.insert(free);
    item.name = std::move(free);
  }
  if (renamed > kShown)
    warnings.push_back(
        fmt::format(fmt::runtime(i18n::model("et {} de plus renommes", "and {} more renamed")), renamed - kShown));
}

}  // namespace

std::expected<LoadedDocument, PersistError> open_for_editing(std::expected<LoadedDocument, PersistError> loaded) {
  if (!loaded) return loaded;
  give_shared_names_free_ones(loaded->document.parts, "piece", "part", loaded->warnings);
  give_shared_names_free_ones(loaded->document.assemblies, "assemblage", "assembly", loaded->warnings);
  if (auto raised = raise_id_counters(loaded->document, loaded->warnings); !raised)
    return std::unexpected(std::move(raised.error()));
  return loaded;
}

std::size_t remove_stale_save_temporaries(const fs::path& folder, std::chrono::seconds age) {
  std::size_t removed = 0;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = path_text(it->path().filename());
    // The writer's pattern: the target's name, ".tmp-" and six letters or digits.
    const std::size_t mark = name.rfind(".tmp-");
    if (mark == std::string::npos || name.size() != mark + 11 || !name.substr(0, mark).ends_with(".vxtl")) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(mark) + 5, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    std::error_code time_ec;
    const auto written = fs::last_write_time(it->path(), time_ec);
    if (time_ec || now - written < age) continue;
    std::error_code remove_ec;
    if (fs::remove(it->path(), remove_ec)) ++removed;
  }
  return removed;
}

void strip_linked_parts(const DocumentCodec& codec, Json& value) {
  if (auto link = linked_part_link(codec, value)) {
    auto name = value.find("name");
    std::string text = name->is_string() ? name->get<std::string>() : std::string();
    value = codec.part_to_value(stub_part(std::move(text), std::move(*link)));
    return;
  }
  if (value.is_object()) {
    for (auto& [k, member] : value.items()) strip_linked_parts(codec, member);
  } else if (value.is_array()) {
    for (auto& e : value) strip_linked_parts(codec, e);
  }
}

std::expected<SavedDocument, PersistError> save_document_file(const DocumentCodec& codec, const doc::Document& document,
                                                              const doc::UndoJournal& history,
                                                              const SaveOptions& options,
                                                              const std::optional<std::string>& thumbnail_png) {
  return write_document(codec, document, journal_for_saving(history, options), options, thumbnail_png);
}

HistoryRefs history_refs(const doc::Journal& journal) {
  HistoryRefs refs;
  refs.done.reserve(journal.done.size());
  for (const doc::Entry& e : journal.done) refs.done.push_back({&e.label, &e.step});
  refs.undone.reserve(journal.undone.size());
  for (const doc::Entry& e : journal.undone) refs.undone.push_back({&e.label, &e.step});
  return refs;
}

HistoryRefs history_refs(const doc::SharedHistory& history) {
  HistoryRefs refs;
  refs.done.reserve(history.done.size());
  for (const doc::SharedEntry& e : history.done) refs.done.push_back({&e.label, e.step.get()});
  refs.undone.reserve(history.undone.size());
  for (const doc::SharedEntry& e : history.undone) refs.undone.push_back({&e.label, e.step.get()});
  return refs;
}

namespace {

PersistError would_not_read_back(const i18n::TextPair& why) {
  return persist_error::Json{
      std::string(i18n::model("le document ne se relirait pas : ", "the document would not read back: ")) +
      std::string(why.model())};
}

// The document, then the history one entry at a time into `out`: each entry converted, written and read
// back alone, so that the save holds one entry's value at a time beside the document's.
std::expected<SavedDocument, PersistError> write_document_into(const DocumentCodec& codec,
                                                               const doc::Document& document,
                                                               const HistoryRefs& history, const SaveOptions& options,
                                                               const std::optional<std::string>& thumbnail_png,
                                                               EnvelopeText& out) {
  const bool linked =
      std::any_of(document.parts.begin(), document.parts.end(), [](const doc::Part& p) { return p.link.has_value(); });
  std::optional<doc::Document> stubbed;
  if (linked) {
    stubbed = document;  // the open document keeps its linked content
    for (auto& p : stubbed->parts)
      if (p.link) p = stub_part(p.name, *p.link);
  }
  const doc::Document& written = stubbed ? *stubbed : document;

  ConvertedDocument c;
  std::vector<std::pair<std::string, doc::SharedBytes>> document_blobs;
  {
    doc::BlobWriteScope collecting;
    c.document = codec.document_to_value(written);
    document_blobs = collecting.take();
  }
  // A value the writer accepts but the reader refuses (a number that is not finite is written as null)
  // would make the file unreadable; the save is refused instead, so the previous file stays as it was.
  {
    BlobTable table;
    for (const auto& [id, bytes] : document_blobs) table.emplace(id, bytes);
    auto back = read_envelope(codec, Json{{"document", c.document}}, table);
    if (!back) return std::unexpected(would_not_read_back(std::get<persist_error::Inconsistent>(back.error()).text));
    // Nor is a document saved that its reader would refuse (an assembly that contains itself...).
    std::vector<std::string> unused;
    if (auto valid = validate_document(back->document, unused); !valid) {
      const PersistError& why = valid.error();
      if (const auto* refused = std::get_if<persist_error::Inconsistent>(&why))
        return std::unexpected(inconsistent(std::string("le document ne se relirait pas : ") + refused->text.fr,
                                            std::string("the document would not read back: ") + refused->text.en));
      return std::unexpected(why);
    }
  }
  // The blobs in the order a conversion of the history, then of the document, first enters them.
  std::vector<std::pair<std::string, doc::SharedBytes>> blobs;
  std::set<std::string, std::less<>> entered;
  const auto write_entries = [&](EnvelopeText& o, std::string_view name,
                                 const std::vector<EntryRef>& entries) -> std::expected<void, PersistError> {
    record::PrettyWriter& w = o.writer();
    w.key(name);
    w.begin_array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Json value;
      std::vector<std::pair<std::string, doc::SharedBytes>> entry_blobs;
      {
        doc::BlobWriteScope collecting;
        value = codec.entry_to_value(*entries[i].label, *entries[i].step);
        entry_blobs = collecting.take();
      }
      if (linked) strip_linked_parts(codec, value);
      w.element();
      w.value_tree(value);
      BlobTable table;
      for (const auto& [id, bytes] : entry_blobs) table.emplace(id, bytes);
      {
        doc::BlobReadScope installed(std::move(table));
        if (auto back = codec.read_entry(std::move(value)); !back) {
          const std::string& at = back.error().path;
          const std::string path =
              fmt::format("history.{}[{}]{}{}", name, i, at.empty() || at.front() == '[' ? "" : ".", at);
          return std::unexpected(would_not_read_back(record_error_words(back.error().message, path)));
        }
      }
      for (auto& [id, bytes] : entry_blobs)
        if (entered.insert(id).second) blobs.emplace_back(std::move(id), std::move(bytes));
      if (!o.flush()) return std::unexpected(*o.error());
    }
    w.end_array();
    return {};
  };
  c.write_history = [&](EnvelopeText& o) -> std::expected<void, PersistError> {
    o.writer().begin_object();
    if (auto done = write_entries(o, "done", history.done); !done) return done;
    if (auto undone = write_entries(o, "undone", history.undone); !undone) return undone;
    o.writer().end_object();
    return {};
  };
  c.blobs = [&] {
    for (auto& [id, bytes] : document_blobs)
      if (entered.insert(id).second) blobs.emplace_back(std::move(id), std::move(bytes));
    return std::move(blobs);
  };
  c.imported_paths = imported_file_paths(written);
  c.history_steps = history.done.size() + history.undone.size();
  return write_converted_document(c, options, thumbnail_png, out);
}

}  // namespace

std::expected<SavedDocument, PersistError> write_document(const DocumentCodec& codec, const doc::Document& document,
                                                          const doc::Journal& journal, const SaveOptions& options,
                                                          const std::optional<std::string>& thumbnail_png) {
  std::string text;
  EnvelopeText out([&](std::string_view piece) { return text.append(piece), std::error_code(); },
                   [&](std::size_t more) { text.reserve(text.size() + more); });
  auto saved = write_document_into(codec, document, history_refs(journal), options, thumbnail_png, out);
  if (!saved) return saved;
  saved->text = std::move(text);
  return saved;
}

std::expected<SavedDocument, PersistError> write_document_file(
    const DocumentCodec& codec, const doc::Document& document, const HistoryRefs& history, const SaveOptions& options,
    const std::optional<std::string>& thumbnail_png, const fs::path& path, std::optional<unsigned> permissions) {
  std::optional<std::expected<SavedDocument, PersistError>> saved;
  auto written = write_file_atomically_streamed(path, permissions, [&](const posix::PutPiece& put) {
    EnvelopeText out(put);
    saved = write_document_into(codec, document, history, options, thumbnail_png, out);
    if (*saved) return std::error_code();
    // A piece the file did not take: its own error, as the write reports it.
    if (const auto* io = std::get_if<persist_error::Io>(&saved->error())) return io->code;
    return std::make_error_code(std::errc::operation_canceled);
  });
  if (saved && !*saved) return std::move(*saved);
  if (!written) return std::unexpected(persist_error::Io{written.error()});
  return std::move(*saved);
}

std::expected<SavedDocument, PersistError> save_document_to_file(
    const DocumentCodec& codec, const doc::Document& document, const doc::UndoJournal& history,
    const SaveOptions& options, const std::optional<std::string>& thumbnail_png, const fs::path& path) {
  const doc::SharedHistory journal = shared_journal_for_saving(history, options);
  return write_document_file(codec, document, history_refs(journal), options, thumbnail_png, path, std::nullopt);
}

// From this size of a document text on, the heap its tree took is given back to the system once read.
constexpr std::size_t kLargeDocumentRead = 8u << 20;

std::expected<LoadedDocument, PersistError> read_document(const DocumentCodec& codec, std::string_view bytes,
                                                          const std::optional<fs::path>& base_folder,
                                                          bool keep_history, const std::atomic<bool>* stop) {
  auto prepared = prepare_envelope(bytes, keep_history);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  LoadedDocument out;
  out.schema_version = prepared->found_version;
  if (prepared->done_steps_found > kHistoryLimit)
    out.warnings.push_back(fmt::format(
        fmt::runtime(i18n::model("historique de {} etapes : seules les {} dernieres sont gardees",
                                 "history of {} steps: only the last {} are kept")),
        prepared->done_steps_found, kHistoryLimit));

  SharedLinkReadsScope shared_reads;
  LinkRingsScope rings;
  LinkCache cache;
  resolve_linked_parts(codec, prepared->value, base_folder, cache, out.warnings);

  // The tree goes into the read whole, never copied: a long history of whole lists made it gigabytes,
  // and its copy as many again. The rarer second reads make theirs again from the bytes, their links
  // then found in the cache, their warnings said already.
  const auto history = prepared->value.is_object() ? prepared->value.find("history") : prepared->value.end();
  const bool history_to_drop = history != prepared->value.end() && *history != empty_journal_value();
  bool history_dropped = false;
  const auto value_again = [&]() -> std::expected<Json, PersistError> {
    auto again = prepare_envelope(bytes, keep_history);
    if (!again) return std::unexpected(std::move(again.error()));
    std::vector<std::string> said_already;
    resolve_linked_parts(codec, again->value, base_folder, cache, said_already);
    if (history_dropped) drop_history(again->value);
    return std::move(again->value);
  };
  auto env = read_envelope(codec, std::move(prepared->value), prepared->blobs);
  if (!env) {
    // An unreadable undo step costs the history, never the model: open without it, with the history
    // check's warning.
    if (!history_to_drop) return std::unexpected(std::move(env.error()));
    history_dropped = true;
    auto without = value_again();
    if (!without) return std::unexpected(std::move(without.error()));
    env = read_envelope(codec, std::move(*without), prepared->blobs);
    if (!env) return std::unexpected(std::move(env.error()));
    out.warnings.push_back(history_inconsistent_text());
  }
  check_linked_assemblies(env->document, base_folder, cache, out.warnings);
  out.unresolved_links = std::move(cache.unresolved);
  if (rings.collecting()) {
    out.link_rings = rings.take();
    for (const LinkRing& ring : out.link_rings) out.warnings.push_back(link_ring_warning(ring));
  }
  auto replacements = resolve_imported_paths(imported_file_paths(env->document), env->files, base_folder, out.warnings);
  if (!replacements.empty()) {
    // Read again from the value, so that the document and the history both use the new paths.
    auto again = value_again();
    if (!again) return std::unexpected(std::move(again.error()));
    replace_paths(*again, replacements);
    env = read_envelope(codec, std::move(*again), prepared->blobs);
    if (!env) return std::unexpected(std::move(env.error()));
  }
  if (auto v = validate_document(env->document, out.warnings); !v) return std::unexpected(std::move(v.error()));
  // Stored solids are compared by their keys, as a save would write them, not by their bytes.
  DocumentValue as_value = [&](const doc::Document& d) -> std::optional<Json> {
    doc::BlobWriteScope keys_only;
    return codec.document_to_value(d);
  };
  out.history = check_history(env->document, std::move(env->history), out.warnings, as_value, stop);
  out.document = std::move(env->document);
  // The file's tree, in small pieces several times the file's size, is freed by now, but the heap keeps
  // it from the system unless it is given back: after a large file, gigabytes.
  if (bytes.size() >= kLargeDocumentRead) posix::return_freed_heap();
  return out;
}

LinkRing link_ring_closed_by(const DocumentCodec& codec, const fs::path& into, const doc::Document& source,
                             const fs::path& source_path) {
  const auto normal = [](const fs::path& p) {
    std::error_code ec;
    fs::path whole = fs::absolute(p, ec);
    return (ec ? p : whole).lexically_normal();
  };
  const fs::path target = normal(into), from = normal(source_path);
  SharedLinkReadsScope shared_reads;
  LinkRingsScope rings;
  // Read as if from inside the document that would link the source: a chain back to it is a ring.
  LinkLoadingScope outer(target), inner(from);
  std::vector<std::string> warnings;  // the source's own troubles are said where it is read
  const std::optional<fs::path> base = from.parent_path();
  for (const std::string& link : doc::linked_file_paths(source))
    if (const auto file = locate_linked_document(link, base, warnings)) (void)read_document_file(codec, *file);
  for (LinkRing& ring : rings.take())
    if (!ring.empty() && ring.front() == target) return std::move(ring);
  return {};
}

std::expected<LoadedDocument, PersistError> read_document_file(const DocumentCodec& codec, const fs::path& path,
                                                               const std::atomic<bool>* stop) {
  auto bytes = read_document_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  std::optional<fs::path> base;
  if (path.has_parent_path()) base = path.parent_path();
  // The document itself is being read: a link back to it is a circular one.
  std::error_code ec;
  fs::path self = fs::absolute(path, ec);
  LinkLoadingScope reading(ec ? path : self.lexically_normal());
  return read_document(codec, *bytes, base, true, stop);
}

}  // namespace vx::persist
