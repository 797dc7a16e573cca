/*
 * Keeps one document live in AppState and the others as OpenDocument records in
 * background_documents, and moves documents between the two. The live one has no record: tab_slot
 * is its place among the parked ones, where parking inserts it. A switch parks the live document,
 * takes the wanted record out, lets install_document reset the state of the view and editors, then
 * lays the record's saved state over the result. activate_document_item chooses the part, assembly
 * or drawing shown inside the live document and follows links into other documents. The remaining
 * functions derive tabs, titles, names and the recent list from that state.
 */
#include "app/documents/open_documents.hpp"
#include "app/documents/context_title.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/document/root_item.hpp"
#include "app/document/titles.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/links.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/state/dialog_session.hpp"
#include "app/view/view_state.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/posix/heap.hpp"
#include "persist/config.hpp"

namespace vx::app {
namespace {

// The size of the list that the item's value indexes.
std::size_t count_of(const doc::Document& d, const doc::DocumentItem& item) {
  return std::visit(
      [&](const auto& i) -> std::size_t {
        using T = std::decay_t<decltype(i)>;
        // The last branch takes whatever is neither Part nor Assembly, so a new kind of item needs
        // its own branch or it is measured against the drawings.
        if constexpr (std::is_same_v<T, doc::document_item::Part>) return d.parts.size();
        else if constexpr (std::is_same_v<T, doc::document_item::Assembly>) return d.assemblies.size();
        else return d.drawings.size();
      },
      item);
}

doc::Index index_of(const doc::DocumentItem& item) {
  return std::visit([](const auto& i) { return i.value; }, item);
}

// An item is a kind and an index, not a reference, so it can outlive what it named. With no
// assemblies, Assembly{0} gives 0 < 0 and does not exist, although active_assembly rests at 0.
bool exists(const doc::Document& d, const doc::DocumentItem& item) { return index_of(item) < count_of(d, item); }

// The part view forgets its scene and picks; its camera goes back to the default.
void reset_part_view(AppState& app) {
  // Display mode and projection are read before the viewport is replaced and written back after,
  // so they carry over from one part to the next.
  const render::DisplayMode mode = app.viewport.display_mode;
  const bool orthographic = app.viewport.camera.orthographic;
  app.viewport = render::new_viewport();
  app.viewport.display_mode = mode;
  app.viewport.camera.orthographic = orthographic;
  app.pending_camera.reset();
}

// The workspaces above the documents, handed in by the application's start (see the header).
ShowDrawing show_drawing = nullptr;
// Null until set_workspace_hooks runs, so each use tests it first.
ResetWorkspace reset_workspaces = nullptr;

void reset_assembly_view(AppState& app) {
  const render::DisplayMode mode = app.assembly_viewport.display_mode;
  const bool orthographic = app.assembly_viewport.camera.orthographic;
  app.assembly_viewport = render::new_viewport();
  app.assembly_viewport.display_mode = mode;
  app.assembly_viewport.camera.orthographic = orthographic;
}

// The file name up to its last dot: "a.b.step" gives "a.b". A name without a dot, or whose only
// dot comes first (".step"), is kept whole.
std::string stem_text(const std::filesystem::path& path) {
  const std::string name = persist::path_text(path.filename());
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

void leave_edit_mode(AppState& app) { leave_open_edit(app); }

// Compares text and never asks the disk: "a/./b.step" equals "a/b.step", but a relative and an
// absolute path to one file differ, as do a symbolic link and its target.
bool same_document_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a.native() == b.native() || a.lexically_normal() == b.lexically_normal();
}

// The sketch and form modes count as the active part. The index is not checked: after an undo the
// result may name an item that is gone, which show_item_left_after_step relies on.
doc::DocumentItem current_item(const AppState& app) {
  if (app.edit_mode == EditMode::Drawing) return doc::document_item::Drawing{app.active_drawing};
  if (app.edit_mode == EditMode::Assembly) return doc::document_item::Assembly{app.active_assembly};
  return doc::document_item::Part{app.document->active};
}

// A document with no saved revision is compared with revision 0.
bool document_modified(const AppState& app) { return doc::unsaved_since(*app.journal, app.saved_revision.value_or(0)); }

bool document_modified(const OpenDocument& d) { return doc::unsaved_since(d.journal, d.saved_revision.value_or(0)); }

void mark_document_saved(AppState& app) {
  app.saved_revision = app.journal->revision;
  doc::mark_saved(*app.journal);
  // An edit after the save starts a step of its own: merged into the saved one, undo could not reach the
  // saved state again.
  app.journal->merge_floor = app.journal->done.size();
  // What is saved stays: a discard of the open dialog goes back no further than the save.
  if (DialogSession& d = *app.dialog; d.feature && d.mark < app.journal->done.size()) {
    // With the mark at 3 and 5 steps done at the save, the mark moves to 5.
    d.mark = app.journal->done.size();
    d.is_new = false;
  }
}

// Undone steps count too: a document whose edits were all undone still holds a redo list that
// replacing it would lose.
bool document_in_use(const AppState& app) {
  return app.document_path.has_value() || !app.journal->done.empty() || !app.journal->undone.empty();
}

// Replaces the live document without parking it, so a caller that wants to keep it parks it first.
// Editors, dialog and rebuild end before anything is moved, since they work on the document in
// place. No part rebuild is requested here; the callers do that once their own state is in.
void install_document(AppState& app, doc::Document document, doc::UndoJournal journal,
                      std::optional<std::filesystem::path> path) {
  // The document goes: what its editor holds goes with it.
  if (app.edit_mode == EditMode::Sketch3d) close_sketch3d_edit(app, false);
  else if (app.edit_mode == EditMode::Sketch) close_sketch_edit(app, false);
  else if (app.edit_mode == EditMode::Form) close_form_edit(app, false);
  leave_dialog_of_document(app);
  wait_for_rebuild(app);
  // From here on there is at least one part and active is a valid index.
  if (document.parts.empty()) document = doc::new_document();
  if (document.active >= document.parts.size()) document.active = 0;
  *app.document = std::move(document);
  *app.tree_view = DocumentViewState{};
  app.part_states->clear();
  *app.part_state = PartState{};
  app.part_state_index = app.document->active;
  app.evaluation.reset();
  *app.journal = std::move(journal);
  // Has to follow the journal's move, as it reads the revision and step count of the new one. A
  // fresh document thus starts unmodified; swap_in_document then puts back the saved revision of a
  // parked one.
  mark_document_saved(app);
  // Drawn before the origin is filed below, which uses it as its key.
  app.document_key = next_document_key();
  if (path) {
    // A downloaded copy opening: the document keeps where it came from, under its new key.
    auto& arriving = app.files->arriving_remote;
    const auto it = std::ranges::find_if(arriving, [&](const auto& a) { return same_document_path(a.first, *path); });
    if (it != arriving.end()) {
      app.files->remote_origins[app.document_key] = std::move(it->second);
      // Each arrival is claimed once; left in the list, it would be matched again by a later
      // opening of the same path.
      arriving.erase(it);
    }
  }
  // Moved only now, because the search above still compares with it.
  app.document_path = std::move(path);
  app.shown_before.clear();
  app.active_assembly = 0;
  if (reset_workspaces) reset_workspaces(app);
  reset_assembly_view(app);
  app.active_drawing = 0;
  app.selected_feature.reset();
  app.rollback_marker = {};
  // The Join/New body switch remembered a feature of the document before by its id alone: this one's
  // feature of the same id is another.
  app.auto_operation = {};
  app.edit_mode = EditMode::Part;
  reset_part_view(app);
  app.item_tabs = {doc::document_item::Part{app.document->active}};
  for (doc::Index i = 0; i < app.document->drawings.size(); ++i)
    app.item_tabs.push_back(doc::document_item::Drawing{i});
  // A root assembly goes before the part and is shown first: with two drawings the tabs read
  // assembly, part, drawing 0, drawing 1. The jobs start last, once active_assembly and the mode
  // are set.
  if (const auto root = document_root_item(*app.document)) {
    if (const auto* assembly = std::get_if<doc::document_item::Assembly>(&*root)) {
      app.item_tabs.insert(app.item_tabs.begin(), *root);
      app.active_assembly = assembly->value;
      app.edit_mode = EditMode::Assembly;
      start_assembly_jobs(app);
    }
  }
}

// Moves the live document into a record at tab_slot. Every member moved from is given a fresh
// value, so the application holds a valid, empty document until the next one is installed.
void park_current_document(AppState& app) {
  leave_edit_mode(app);
  leave_dialog_of_document(app);
  wait_for_rebuild(app);
  OpenDocument record;
  // Read while the document is still in place, since current_item takes the part index from it.
  record.item = current_item(app);
  record.part_state = std::move(*app.part_state);
  *app.part_state = PartState{};
  record.document = std::move(*app.document);
  *app.document = doc::new_document();
  record.journal = std::move(*app.journal);
  *app.journal = doc::UndoJournal{};
  record.item_tabs = std::move(app.item_tabs);
  app.item_tabs.clear();
  record.path = std::move(app.document_path);
  app.document_path.reset();
  record.part_states = std::move(*app.part_states);
  app.part_states->clear();
  record.saved_revision = app.saved_revision;
  record.key = app.document_key;
  record.part_state_index = app.part_state_index;
  // Without a mesh no camera is recorded, and the document comes back with the default view.
  if (app.viewport.mesh) record.camera = app.viewport.camera;
  record.visibility = view_state_to_visibility(*app.tree_view);
  *app.tree_view = DocumentViewState{};
  auto& parked = *app.background_documents;
  // A slot beyond the end is clamped and appends the record.
  const std::size_t at = std::min(app.tab_slot, parked.size());
  parked.insert(parked.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
}

// An untouched new document is not parked, so the next install simply replaces it. After parking,
// the slot goes to the end: with two parked and slot 0, there are then three parked and the next
// document takes slot 3.
void park_if_in_use(AppState& app) {
  if (!document_in_use(app)) return;
  park_current_document(app);
  app.tab_slot = app.background_documents->size();
}

// Install comes first because it resets everything restored afterwards; in the other order the
// record's state would be lost. The members moved out in the first line are not read again.
void swap_in_document(AppState& app, OpenDocument record) {
  install_document(app, std::move(record.document), std::move(record.journal), std::move(record.path));
  app.saved_revision = record.saved_revision;
  app.document_key = record.key;
  *app.part_state = std::move(record.part_state);
  app.part_state_index = record.part_state_index;
  *app.part_states = std::move(record.part_states);
  restore_visibility(*app.tree_view, record.visibility);
  // After the install, whose reset_part_view gives a default camera and clears the pending one.
  if (record.camera) {
    app.viewport.camera = *record.camera;
    app.pending_camera = record.camera;
  }
  update_links(app, false);
  request_rebuild(app);
  // The record's tabs replace those the install built, before the activation below drops the ones
  // that no longer exist and adds the shown item.
  if (!record.item_tabs.empty()) app.item_tabs = std::move(record.item_tabs);
  activate_document_item(app, record.item);
}

// The index counts the parked documents as they stand before the call. An index out of range
// returns before anything is parked.
void switch_to_open_document(AppState& app, std::size_t index) {
  const std::size_t slot = app.tab_slot;
  if (index >= app.background_documents->size()) return;
  park_current_document(app);
  // Parking inserts the live document at slot, which shifts the records from there on by one. With
  // A and C parked and B live in slot 1, index 1 means C: the list becomes A, B, C and j is 2.
  // Index 0 stays 0.
  const std::size_t j = index >= slot ? index + 1 : index;
  auto& parked = *app.background_documents;
  OpenDocument record = std::move(parked[j]);
  parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(j));
  // Taking the record out leaves its gap at j, which becomes the place of the live document, so
  // the tab order does not change.
  app.tab_slot = j;
  swap_in_document(app, std::move(record));
}

// Drops the live document without parking it or asking about unsaved changes; that is up to the
// caller.
void close_current_document(AppState& app) {
  auto& parked = *app.background_documents;
  if (!parked.empty()) {
    // The right neighbour follows, or the last one when there is none. With A and C parked,
    // closing slot 1 shows C, while closing slot 2 of A, B, C shows B.
    const std::size_t k = std::min(app.tab_slot, parked.size() - 1);
    OpenDocument record = std::move(parked[k]);
    parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(k));
    app.tab_slot = k;
    swap_in_document(app, std::move(record));
  } else {
    app.tab_slot = 0;
    install_document(app, doc::new_document(), {}, std::nullopt);
    switch_part_state(app);
    request_rebuild(app);
  }
  // The closed document's records, meshes and caches are freed by now.
  posix::return_freed_heap();
}

// The result is an index into the parked list, as switch_to_open_document takes it. A document
// never saved has no path and is never found; the live document is not searched.
std::optional<std::size_t> find_open_document(std::span<const OpenDocument> documents,
                                              const std::filesystem::path& path) {
  for (std::size_t i = 0; i < documents.size(); ++i)
    if (documents[i].path && same_document_path(*documents[i].path, path)) return i;
  return std::nullopt;
}

// Adds to the set without clearing it. Assembly and drawing names are not collected.
void collect_part_names(std::set<std::string>& names, const doc::Document* current,
                        std::span<const OpenDocument> background) {
  if (current)
    for (const doc::Part& p : current->parts) names.insert(p.name);
  for (const OpenDocument& d : background)
    for (const doc::Part& p : d.document.parts) names.insert(p.name);
}

// Takes the lowest free number: with Part1 and Part3 in use it gives Part2. The loop ends because
// the set is finite.
std::string unique_document_part_name(const AppState& app, bool include_current) {
  std::set<std::string> names;
  collect_part_names(names, include_current ? &*app.document : nullptr, *app.background_documents);
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = fmt::format("Part{}", n);
    if (!names.contains(candidate)) return candidate;
  }
}

doc::Document new_named_document(std::string name) {
  doc::Document d = doc::new_document();
  d.parts[0].name = std::move(name);
  return d;
}

void sync_item_tabs(AppState& app) {
  // Stale tabs go first, then the shown item gets a tab at the end if it has none.
  std::erase_if(app.item_tabs, [&](const doc::DocumentItem& item) { return !exists(*app.document, item); });
  const doc::DocumentItem current = current_item(app);
  if (exists(*app.document, current) &&
      std::find(app.item_tabs.begin(), app.item_tabs.end(), current) == app.item_tabs.end())
    app.item_tabs.push_back(current);
}


void set_workspace_hooks(ShowDrawing show, ResetWorkspace reset) {
  show_drawing = show;
  reset_workspaces = reset;
}

// A linked part or assembly is not shown here: its own document is, switched to when already
// parked, otherwise opened from disk. Any other item becomes the active one of its kind.
void activate_document_item(AppState& app, const doc::DocumentItem& item) {
  const doc::Document& d = *app.document;
  const doc::Index index = index_of(item);
  const doc::Link* link = nullptr;
  if (const auto* part = std::get_if<doc::document_item::Part>(&item); part && part->value < d.parts.size())
    link = d.parts[part->value].link ? &*d.parts[part->value].link : nullptr;
  if (const auto* a = std::get_if<doc::document_item::Assembly>(&item); a && a->value < d.assemblies.size())
    link = d.assemblies[a->value].link ? &*d.assemblies[a->value].link : nullptr;
  if (link) {
    // A copy, because link points into the live document, which a switch moves away.
    const std::filesystem::path target = link->path;
    if (const auto found = find_open_document(*app.background_documents, target)) {
      switch_to_open_document(app, *found);
      return;
    }
    std::error_code ec;
    // The error_code form returns false on a failure instead of throwing, so an unreachable path
    // ends in the message below.
    if (std::filesystem::is_regular_file(target, ec)) {
      open_document_path(app, target);
      return;
    }
    set_status_owned(
        app.status,
        fmt::format(fmt::runtime(i18n::ui("Document lie introuvable : {}", "Linked document not found: {}")),
                    persist::path_text(target.filename())),
        StatusKind::Critical);
    return;
  }
  leave_edit_mode(app);
  if (const auto* a = std::get_if<doc::document_item::Assembly>(&item)) {
    // Taken before active_assembly changes, as the decision to start the jobs needs it too.
    const bool other = a->value != app.active_assembly;
    if (other) {
      app.active_assembly = a->value;
      app.assembly->selected_component.reset();
      app.assembly->selected_path.clear();
      reset_assembly_view(app);
    }
    app.edit_mode = EditMode::Assembly;
    // The revision check of the frame cannot tell one assembly from another: the shown one is computed
    // here. A job already running for the same assembly is left to finish.
    if (other || !app.assembly->assembly_job) start_assembly_jobs(app);
  } else if (const auto* drawing = std::get_if<doc::document_item::Drawing>(&item)) {
    // The hook takes over entirely: neither the mode nor the tabs are touched here after it.
    if (show_drawing) {
      show_drawing(app, drawing->value);
      return;
    }
    app.active_drawing = drawing->value;
    app.edit_mode = EditMode::Drawing;
  } else if (index != app.document->active) {
    app.edit_mode = EditMode::Part;
    if (index < app.document->parts.size()) {
      // active is set before switch_part_state and the rebuild request, which concern the newly
      // active part.
      app.document->active = index;
      app.selected_feature.reset();
      app.rollback_marker = {};
      reset_part_view(app);
      switch_part_state(app);
      request_rebuild(app);
    }
  } else if (app.edit_mode != EditMode::Part) {
    // The same part seen again from another mode: its camera, selection and rollback marker stay.
    app.edit_mode = EditMode::Part;
    request_rebuild(app);
  }
  sync_item_tabs(app);
}

void show_new_assembly(AppState& app, std::size_t index) {
  // Cleared here because the activation does so only for another index. The first assembly of a
  // document has index 0, which active_assembly already holds.
  app.assembly->selected_component.reset();
  app.assembly->selected_path.clear();
  reset_assembly_view(app);
  activate_document_item(app, doc::document_item::Assembly{index});
}

void note_item_made(AppState& app, const doc::DocumentItem& made, const doc::DocumentItem& before) {
  // An item noted as its own origin would lead the walk back nowhere.
  if (made == before) return;
  // One entry per made item: an index used again after an undo takes its newest origin.
  std::erase_if(app.shown_before, [&](const auto& entry) { return entry.first == made; });
  app.shown_before.emplace_back(made, before);
}

// If assembly 0 was made from part 1 and an undo removes it, part 1 is shown again. Without such a
// trail the nearest existing tab to the left is taken, then the document's default item.
void show_item_left_after_step(AppState& app) {
  const doc::Document& d = *app.document;
  const doc::DocumentItem gone = current_item(app);
  if (exists(d, gone)) return;
  std::optional<doc::DocumentItem> next;
  // Back along the items made one from another, to the first that still exists.
  doc::DocumentItem at = gone;
  // The step limit ends the walk even if entries refer to each other in a circle.
  for (std::size_t steps = 0; !next && steps < app.shown_before.size(); ++steps) {
    const auto it = std::ranges::find_if(app.shown_before, [&](const auto& entry) { return entry.first == at; });
    if (it == app.shown_before.end()) break;
    at = it->second;
    if (exists(d, at)) next = at;
  }
  if (!next) {
    // When the lost item has no tab, find gives the end and the walk starts from the last tab.
    const auto tab = std::ranges::find(app.item_tabs, gone);
    for (auto it = tab; it != app.item_tabs.begin() && !next;)
      if (--it; exists(d, *it)) next = *it;
  }
  activate_document_item(app, next.value_or(default_active_item(d)));
}

// The name is a view into the live document: use the parts before the document is changed or
// moved.
ContextTitleParts context_title_parts(const AppState& app) {
  const doc::Document& d = *app.document;
  auto feature_name = [&](std::optional<doc::FeatureId> id) -> std::string_view {
    if (!id || d.active >= d.parts.size()) return "";
    for (const doc::Feature& f : d.parts[d.active].features)
      if (f.id == *id) return f.name;
    return "";
  };
  std::string_view name, label;
  switch (app.edit_mode) {
    case EditMode::Part:
      name = d.active < d.parts.size() ? std::string_view(d.parts[d.active].name) : "";
      // Render wins over simulation, and both over the surface tab, when several are set.
      label = app.render_workspace                                  ? i18n::ui("Rendu", "Render")
              : app.simulation_workspace                            ? "Simulation"
              : app.part_workspace_tab == PartWorkspaceTab::Surface ? "Surface"
                                                                    : i18n::ui("Solide", "Solid");
      break;
    case EditMode::Assembly:
      name = app.active_assembly < d.assemblies.size() ? std::string_view(d.assemblies[app.active_assembly].name) : "";
      label = i18n::ui("Assemblage", "Assembly");
      break;
    case EditMode::Form:
      name = feature_name(app.editing_feature);
      label = i18n::ui("Forme", "Form");
      break;
    case EditMode::Drawing:
      name = app.active_drawing < d.drawings.size() ? std::string_view(d.drawings[app.active_drawing].name) : "";
      label = i18n::ui("Mise en plan", "Drawing");
      break;
    case EditMode::Sketch:
    case EditMode::Sketch3d:
      name = feature_name(app.editing_feature);
      label = i18n::ui("Esquisse", "Sketch");
      break;
  }
  return {name, label};
}

std::string context_title(const AppState& app) {
  const ContextTitleParts parts = context_title_parts(app);
  return fmt::format("{} - {}", parts.name, parts.label);
}

// Compares with what context_title would give without building the string. The length test comes
// first and keeps name and label from overlapping: "Part1 - Solid" needs 5 + 3 + 5 = 13
// characters.
bool ContextTitleParts::spells(std::string_view title) const {
  return title.size() == name.size() + 3 + label.size() && title.starts_with(name) &&
         title.substr(name.size(), 3) == " - " && title.ends_with(label);
}

// Call it while app.document_path still holds the former path, which tells whether the present
// name came from that file. False means that nothing was renamed.
bool rename_root_after_file(AppState& app, const std::filesystem::path& path) {
  if (path.filename().empty()) return false;
  const std::string stem = stem_text(path);
  const auto root = document_root_item(*app.document);
  if (!root) return false;
  const std::string* current = nullptr;
  if (const auto* p = std::get_if<doc::document_item::Part>(&*root); p && p->value < app.document->parts.size())
    current = &app.document->parts[p->value].name;
  else if (const auto* a = std::get_if<doc::document_item::Assembly>(&*root);
           a && a->value < app.document->assemblies.size())
    current = &app.document->assemblies[a->value].name;
  if (!current || *current == stem) return false;
  // Only a name the user did not choose follows the file: a default one, or the stem of the file the
  // document had before (named after it then). "abc" saved as two.vxtl stays "abc".
  if (!is_default_item_name(*current) && !(app.document_path && *current == stem_text(*app.document_path)))
    return false;
  // Names stay unique: when another item already bears the stem (the part named at an earlier save,
  // before the assembly became the root), the root keeps its own.
  const doc::Document& d = *app.document;
  const auto other_named = [&](const auto& items) {
    // The root is told apart by the address of its name, so current must still point into the
    // document.
    return std::any_of(items.begin(), items.end(), [&](const auto& item) { return &item.name != current && item.name == stem; });
  };
  if (other_named(d.parts) || other_named(d.assemblies)) return false;
  // Built before the rename, since current points at the very name it changes.
  std::string label = fmt::format("{} {} -> {}", i18n::model("Renommer", "Rename"), *current, stem);
  return rename_item(app, *root, stem, std::move(label));
}

void remember_recent_file(AppState& app, const std::filesystem::path& path) {
  // With a window and a recents path the stored list is updated and taken over. Otherwise only the
  // list in memory changes: the entry moves to the front and its earlier spellings are dropped.
  if (app.window && persist::recents_path()) {
    app.recent_files = persist::note_recent_file(path);
    return;
  }
  const std::string entry = persist::path_text(path);
  std::erase_if(app.recent_files, [&](const std::string& e) { return same_document_path(e, path); });
  app.recent_files.insert(app.recent_files.begin(), entry);
}

}  // namespace vx::app
