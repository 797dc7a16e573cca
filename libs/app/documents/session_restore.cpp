#include "app/documents/session_restore.hpp"

#include <fmt/format.h>

#include <charconv>
#include <set>
#include <sstream>

#include "app/document/root_item.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/open_documents.hpp"
#include "doc-model/document/journal.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/session/crash_report.hpp"
#include "app/view/display_mode.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "persist/document_io.hpp"
#include "persist/embedded_files.hpp"

namespace vx::app {
namespace {

// Never equal to a journal revision: a document restored from its recovery copy shows as modified.
constexpr std::uint64_t kUnsaved = UINT64_MAX;

struct Restored {
  std::size_t tag = 0;
  persist::LoadedDocument loaded;
  std::uint64_t key = 0;
  std::optional<std::filesystem::path> path;
  std::vector<doc::DocumentItem> tabs;
  doc::DocumentItem active;
  std::optional<std::uint64_t> saved;
};

bool in_range(const doc::Document& d, const doc::DocumentItem& item) {
  return std::visit(
      [&](const auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, doc::document_item::Part>) return i.value < d.parts.size();
        else if constexpr (std::is_same_v<T, doc::document_item::Assembly>) return i.value < d.assemblies.size();
        else return i.value < d.drawings.size();
      },
      item);
}

// The keys a restore began to open and never finished, one per line; none without the file.
std::set<std::uint64_t> unfinished_keys(const std::filesystem::path& marker) {
  std::set<std::uint64_t> keys;
  auto bytes = persist::read_file(marker);
  if (!bytes) return keys;
  std::istringstream lines(*bytes);
  std::uint64_t key = 0;
  while (lines >> key) keys.insert(key);
  return keys;
}

bool write_marker(const std::filesystem::path& marker, const std::vector<std::uint64_t>& keys) {
  std::string text;
  for (const std::uint64_t key : keys) text += std::to_string(key) + "\n";
  return persist::write_file_atomically(text, marker, 0600).has_value();
}

// Up to a few names, then how many more: a damaged file can name thousands.
std::string listed(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 8;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? "; " : "") + names[i];
  if (names.size() > kShown)
    text += fmt::format(fmt::runtime(i18n::ui(" et {} de plus", " and {} more")), names.size() - kShown);
  return text;
}

// The writer retires every doc-*.vxtl the session it writes does not name, so a copy whose document
// did not come back (its entry failed or did not read, or the file named none) moves aside under a name
// of its own, where it stays until its owner deals with it. The paths it now has.
std::vector<std::filesystem::path> keep_copies_not_restored(const std::filesystem::path& folder,
                                                            const std::set<std::uint64_t>& restored) {
  std::vector<std::filesystem::path> kept;
  std::error_code ec;
  std::vector<std::filesystem::path> copies;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = persist::path_text(it->path().filename());
    if (name.size() < 9 || !name.starts_with("doc-") || !name.ends_with(".vxtl")) continue;
    const std::string middle = name.substr(4, name.size() - 9);
    std::uint64_t key = 0;
    const auto [end_of_key, bad] = std::from_chars(middle.data(), middle.data() + middle.size(), key);
    if (bad == std::errc{} && end_of_key == middle.data() + middle.size() && restored.contains(key)) continue;
    copies.push_back(it->path());
  }
  for (const std::filesystem::path& copy : copies) {
    const std::string middle = persist::path_text(copy.filename()).substr(4);
    const std::string stem = middle.substr(0, middle.size() - 5);
    std::filesystem::path target = folder / ("unopened-" + stem + ".vxtl");
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n)
      target = folder / fmt::format("unopened-{}-{}.vxtl", stem, n);
    std::filesystem::rename(copy, target, ec);
    if (!ec) kept.push_back(target);
  }
  return kept;
}

}  // namespace

bool apply_pending_view(AppState& app) {
  if (!app.session->has_value()) return false;
  SessionStore& store = **app.session;
  if (store.closed || !store.pending_view || app.part_state->running() || app.file_task->has_value()) return false;
  const ViewState view = *std::exchange(store.pending_view, std::nullopt);
  auto put_back = [](render::Camera& camera, const CameraState& s) {
    camera.target = s.target;
    camera.yaw = s.yaw;
    camera.pitch = s.pitch;
    camera.roll = s.roll;
    camera.distance = s.distance;
  };
  if (view.part_camera) put_back(app.viewport.camera, *view.part_camera);
  if (view.assembly_camera) put_back(app.assembly_viewport.camera, *view.assembly_camera);
  restore_visibility(*app.tree_view, view.visibility);
  const std::size_t part = active_part(app);
  if (view.workshop && app.edit_mode == EditMode::Part && part < app.document->parts.size()) {
    const bool form = std::holds_alternative<workshop::Form>(*view.workshop);
    const doc::FeatureId id = std::visit([](const auto& w) { return w.value; }, *view.workshop);
    // A sketch workshop also stands for a 3D sketch that was being edited.
    if (const doc::Feature* f = doc::find_feature(app.document->parts[part], id))
      if (form ? std::holds_alternative<doc::feature_kind::Form>(f->kind)
               : std::holds_alternative<doc::feature_kind::Sketch>(f->kind) ||
                     std::holds_alternative<doc::feature_kind::Sketch3d>(f->kind))
        (void)open_feature_editor(app, id, false);
  }
  return true;
}

std::optional<SessionStore> restore_session(AppState& app, const std::filesystem::path& config) {
  const std::filesystem::path folder = session_folder(config);
  (void)make_private_folder(folder);
  auto previous = read_session(folder);
  auto tally = std::make_shared<SaveTally>();
  auto sender = start_session_writer(tally);
  if (!sender) return std::nullopt;
  SessionStore store{.sender = std::move(*sender), .folder = folder, .tally = std::move(tally)};
  // A document whose opening hung or ended the program last time would do it again at every start: the
  // marker names what this restore opens until it has been read and rebuilt, and a start that finds the
  // marker still there leaves those documents out.
  const std::filesystem::path marker = folder / "opening";
  const std::set<std::uint64_t> unfinished = unfinished_keys(marker);
  std::error_code stale;
  std::filesystem::remove(marker, stale);
  std::set<std::uint64_t> restored_keys;
  auto kept_copies_line = [&] {
    std::vector<std::string> names;
    for (const auto& kept : keep_copies_not_restored(folder, restored_keys)) names.push_back(persist::path_text(kept));
    if (names.empty()) return std::string();
    return fmt::format("{}{}",
                       i18n::ui("modifications non rouvertes gardees dans : ", "changes not reopened kept in: "),
                       listed(names));
  };
  if (!previous) {
    // Nothing came back: the copies of the last run stay, and the user is told where.
    if (std::string line = kept_copies_line(); !line.empty()) {
      log_operation("Session", line);
      set_status_owned(app.status, std::move(line), StatusKind::Critical);
    }
    return store;
  }
  const SessionFile& file = previous->session;
  std::vector<std::uint64_t> opening;
  for (const SessionDocument& entry : file.documents)
    if (!unfinished.contains(entry.key)) opening.push_back(entry.key);
  if (!opening.empty() && write_marker(marker, opening)) store.opening = marker;

  std::vector<std::string> failures;
  std::vector<Restored> restored;
  for (std::size_t i = 0; i < file.documents.size(); ++i) {
    const SessionDocument& entry = file.documents[i];
    const std::filesystem::path copy = recovery_file_path(folder, entry.key);
    std::error_code ec;
    if (unfinished.contains(entry.key)) {
      const std::string title =
          entry.path ? persist::path_text(*entry.path) : std::string(i18n::ui("Sans titre", "Untitled"));
      std::string text = fmt::format("{} : {}", title,
                                     i18n::ui("non rouvert, son ouverture n'a pas abouti au dernier demarrage",
                                              "not reopened, its opening did not finish at the last start"));
      // The unsaved work stays, under a name the session no longer retires.
      if (entry.modified && std::filesystem::is_regular_file(copy, ec)) {
        const std::filesystem::path kept = folder / ("unopened-" + std::to_string(entry.key) + ".vxtl");
        std::filesystem::rename(copy, kept, ec);
        if (!ec)
          text += fmt::format(" ({}{})", i18n::ui("modifications gardees dans : ", "changes kept in: "),
                              persist::path_text(kept));
      }
      failures.push_back(std::move(text));
      continue;
    }
    std::expected<persist::LoadedDocument, persist::PersistError> loaded = std::unexpected(persist::PersistError{});
    bool from_copy = false;
    const std::optional<std::filesystem::path> path =
        entry.path ? std::optional<std::filesystem::path>(*entry.path) : std::nullopt;
    if (entry.modified && std::filesystem::is_regular_file(copy, ec)) {
      from_copy = true;
      auto bytes = persist::read_file(copy);
      if (bytes)
        loaded = persist::open_for_editing(
            persist::read_document(*bytes, path ? std::optional(path->parent_path()) : std::nullopt, true));
      else loaded = std::unexpected(persist::PersistError{persist::persist_error::Io{bytes.error()}});
    } else if (path) {
      loaded = persist::open_for_editing(persist::read_document_file(*path));
    } else {
      continue;
    }
    if (!loaded) {
      const std::string title = path ? persist::path_text(*path) : std::string(i18n::ui("Sans titre", "Untitled"));
      failures.push_back(fmt::format("{} : {}", title, persist::persist_error_text(loaded.error())));
      continue;
    }
    raise_document_key(entry.key);
    restored_keys.insert(entry.key);
    Restored r{i, std::move(*loaded), entry.key, path, {}, entry.active, std::nullopt};
    for (const auto& tab : entry.tabs)
      if (in_range(r.loaded.document, tab)) r.tabs.push_back(tab);
    if (!in_range(r.loaded.document, r.active)) r.active = default_active_item(r.loaded.document);
    if (from_copy) {
      store.recovered[entry.key] = {r.loaded.history.revision, 0};
      r.saved = kUnsaved;
    } else {
      r.saved = r.loaded.history.revision;
    }
    restored.push_back(std::move(r));
  }

  auto to_open = [](Restored r) {
    OpenDocument d;
    d.item = r.active;
    d.document = std::move(r.loaded.document);
    d.journal = std::move(r.loaded.history);
    d.item_tabs = std::move(r.tabs);
    d.path = std::move(r.path);
    d.saved_revision = r.saved;
    if (r.saved == d.journal.revision) doc::mark_saved(d.journal);
    d.key = r.key;
    d.part_state_index = d.document.active;
    return d;
  };
  if (!restored.empty()) {
    std::size_t pick = restored.size() - 1;
    for (std::size_t k = 0; k < restored.size(); ++k)
      if (restored[k].tag == file.current) pick = k;
    const std::size_t tag = restored[pick].tag;
    const std::uint64_t key = restored[pick].key;
    Restored current = std::move(restored[pick]);
    restored.erase(restored.begin() + static_cast<std::ptrdiff_t>(pick));
    app.background_documents->clear();
    for (Restored& r : restored) app.background_documents->push_back(to_open(std::move(r)));
    app.tab_slot = pick;
    // The parked documents are read; only the current one is rebuilt now.
    if (store.opening) (void)write_marker(marker, {key});
    swap_in_document(app, to_open(std::move(current)));
    if (file.current < file.documents.size() && file.documents[file.current].key == key && tag == file.current) {
      const ViewState& v = file.view;
      const doc::Document& d = *app.document;
      const auto& features = d.parts[d.active].features;
      if (v.marker && *v.marker < features.size()) app.rollback_marker = {true, *v.marker};
      if (v.display)
        if (auto mode = parse_display_mode(*v.display)) app.viewport.display_mode = *mode;
      if (v.assembly_display)
        if (auto mode = parse_display_mode(*v.assembly_display)) app.assembly_viewport.display_mode = *mode;
      if (v.selected)
        for (const auto& f : features)
          if (f.id == *v.selected) app.selected_feature = f.id;
      if (v.workspace && app.edit_mode == EditMode::Part) {
        if (*v.workspace == "render") app.render_workspace = true;
        if (*v.workspace == "simulation") app.simulation_workspace = true;
        if (*v.workspace == "surface") app.part_workspace_tab = PartWorkspaceTab::Surface;
      }
      store.pending_view = v;
      request_rebuild(app);
    }
  }

  std::vector<std::string> lines;
  if (!file.clean) {
    lines.emplace_back(
        i18n::ui("Session retablie apres un arret inattendu", "Session restored after an unexpected stop"));
    if (auto report = find_latest_crash_report(crash_folder(config), previous->modified))
      lines.push_back(fmt::format("{} : {}", i18n::ui("rapport", "report"), persist::path_text(*report)));
  }
  lines.insert(lines.end(), failures.begin(), failures.end());
  if (!previous->left_out.empty()) {
    lines.push_back(fmt::format(
        "{}{}", i18n::ui("session.json lu en partie, laisse de cote : ", "session.json read in part, left out: "),
        listed(previous->left_out)));
    log_operation("Session", lines.back());
  }
  if (std::string line = kept_copies_line(); !line.empty()) {
    log_operation("Session", line);
    lines.push_back(std::move(line));
  }
  if (!lines.empty()) {
    std::string text;
    for (const auto& l : lines) text += (text.empty() ? "" : " - ") + l;
    set_status_owned(app.status, std::move(text), file.clean ? StatusKind::Warn : StatusKind::Critical);
  }
  log_operation(
      "Session",
      fmt::format(fmt::runtime(i18n::ui("Session retablie : {} document(s){}", "Session restored: {} document(s){}")),
                  file.documents.size(), file.clean ? "" : " (arret inattendu)"));
  return store;
}

}  // namespace vx::app
