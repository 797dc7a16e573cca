/*
 * Carries out the clicks, renames and eye toggles collected from the tree rows.
 * apply_browser_actions runs a frame's list in order, handing each value to apply_browser_action,
 * which logs it when wanted and dispatches on its type to the helpers above it. A tree click is
 * first offered to whatever is waiting for input (a Form tool, a plane pick, an open dialog) and
 * becomes a plain selection only when none takes it. A rename spans several calls: StartRename
 * fills the browser state, the field edits its text, and commit_rename resolves the row again
 * before changing the document. Scene updates for the assembly are only flagged while actions run
 * and are made once after the last.
 */
#include "app/browser/browser_actions.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/browser/row_menus.hpp"
#include "app/browser/surface_table.hpp"
#include "app/commands/creation.hpp"
#include "app/commands/new_sketch.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/documents/open_documents.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/dialogs/loft_picking.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/form/form_tools.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/form_state.hpp"
#include "app/log/operation_log.hpp"
#include "app/selection/selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "app/view/view_state.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/edit_error.hpp"
#include "expr/chars.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "features/topology_refs.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace ba = browser_action;

// Returns a view into the caller's characters, so it must not outlive them. Only the ends are cut:
// "  Top plate " gives "Top plate", and a string of blanks gives an empty view.
std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Only warns, leaving the document as it is. It returns void so that commit_rename can leave with
// "return name_used(...)" as soon as it meets a duplicate.
void name_used(AppState& app, std::string_view name) {
  set_status_owned(app.status, fmt::format("{} : {}", name_used_text(), name), StatusKind::Warn);
}

void clear_model_selection(AppState& app) { app.viewport.selection.picks.clear(); }

// Lowers the body flag but leaves selected_body holding its old value, so selected_body means
// something only while body_selected is true.
void select_feature(AppState& app, doc::FeatureId id) {
  app.selected_feature = id;
  app.body_selected = false;
}

// The surface's faces as face picks. With a dialog taking picks, they are added (those already there
// moved to the end), or all taken away when every one was there; otherwise they are the selection.
void select_surface(AppState& app, std::uint64_t key) {
  const bool dialog = feature_dialog_active(app);
  // The rows are held in a local because find_surface gives a pointer into them; the pointer is
  // valid only as long as this vector.
  const std::vector<features::SurfaceBodyRow> rows = surface_table(app);
  if (const features::SurfaceBodyRow* row = find_surface(rows, key)) {
    std::vector<render::ModelPick> picks;
    for (const std::size_t f : row->faces) picks.push_back({tessellate::kFacePick, static_cast<std::uint32_t>(f)});
    std::vector<render::ModelPick>& selection = app.viewport.selection.picks;
    if (dialog) {
      const auto chosen = [&](const render::ModelPick& p) { return std::ranges::find(picks, p) != picks.end(); };
      // Must be worked out before the erase below, which would make it false for any surface that
      // has faces.
      const bool every = std::ranges::all_of(picks, [&](const render::ModelPick& p) {
        return std::ranges::find(selection, p) != selection.end();
      });
      // With A and B selected and a surface of faces B and C, B is erased and B, C are appended,
      // giving A, B, C. With A, B, C selected and a surface of A and B, every face was there, so
      // only C stays.
      std::erase_if(selection, chosen);
      if (!every) selection.insert(selection.end(), picks.begin(), picks.end());
    } else {
      selection = std::move(picks);
    }
  }
  // Reached even when the key matches no row: the picks then stay, but the body flag still drops.
  // With a dialog open selected_feature is kept, because it names the feature being edited.
  app.body_selected = false;
  if (!dialog) app.selected_feature.reset();
}

// A Surface feature removing the whole surface body, named by its first named face.
void remove_surface(AppState& app, std::uint64_t key) {
  const doc::Part* part = active_part_record(app);
  const std::vector<features::SurfaceBodyRow> rows = surface_table(app);
  const features::SurfaceBodyRow* row = find_surface(rows, key);
  // Everything the removal needs may be gone by the time the click is applied: the part, the
  // surface row, or the evaluated shape its faces are looked up in. Each absence ends the action
  // with no change.
  if (!part || !row || row->faces.empty() || !app.evaluation || !app.evaluation->snapshot) return;
  const std::optional<doc::FaceRef> face = features::first_face_ref(app.evaluation->snapshot->topology, row->faces);
  if (!face) return;
  doc::FeatureKind kind = doc::feature_kind::Surface{doc::SurfaceOp{doc::surface_op::Remove{{*face}, true}}};
  // The default name is derived from the kind, so it has to be computed before the kind is moved
  // into the new feature.
  std::string name = doc::unique_feature_name(*part, doc::default_feature_name(kind));
  (void)insert_feature(app, doc::Feature{{}, std::move(name), false, std::move(kind), std::nullopt});
}

// An open Unstitch takes the clicked body as the one it splits.
void unstitch_body(AppState& app, const doc::BodyId& body) {
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part && app.selected_feature ? doc::find_feature(*part, *app.selected_feature) : nullptr;
  const auto* surface = f ? std::get_if<doc::feature_kind::Surface>(&f->kind) : nullptr;
  // Both Unstitch forms are accepted, and either one ends up as a plain Unstitch below: clicking a
  // body turns a split of surfaces into a split of that body.
  if (!surface || !(std::holds_alternative<doc::surface_op::Unstitch>(surface->value) ||
                    std::holds_alternative<doc::surface_op::UnstitchSurfaces>(surface->value)))
    return;
  // The edit is made on a copy and handed over whole, so the document's own feature is not touched
  // here.
  doc::Feature edited = *f;
  std::get<doc::feature_kind::Surface>(edited.kind).value = doc::surface_op::Unstitch{};
  edited.body = body;
  commit_feature_edit(app, edited, true);
}

// With a feature dialog open the click belongs to it: first as a Combine tool, then, if that
// declines, as the body of an Unstitch. The tree's own selection is not changed here in that case.
void select_solid(AppState& app, const doc::BodyId& body) {
  if (feature_dialog_active(app)) {
    if (!toggle_combine_tool(app, body)) unstitch_body(app, body);
    return;
  }
  // A second click on the selected body deselects it. The flag is tested along with the id because
  // selected_body can still hold a body from before a feature was selected.
  if (app.body_selected && app.selected_body == body) {
    app.selected_body.reset();
    app.body_selected = false;
  } else {
    app.selected_body = body;
    app.body_selected = true;
  }
  app.selected_feature.reset();
}

// The takers are tried from the most specific to the most general, and the first one that accepts
// ends the call. The order matters: a later step such as the plain selection would replace the
// selected feature while a tool or dialog still depends on it.
void select(AppState& app, doc::FeatureId id) {
  // A Form tool waiting for its sketches takes the one clicked in the tree.
  if (app.edit_mode == EditMode::Form && app.form->pending_tool && form_tool_takes_sketches(*app.form->pending_tool))
    if (const doc::Part* part = active_part_record(app))
      if (const doc::Feature* f = doc::find_feature(*part, id);
          f && std::holds_alternative<doc::feature_kind::Sketch>(f->kind)) {
        (void)assign_clicked_sketch(*app.form, id);
        return;
      }
  // With the section tool waiting for its plane, a construction plane of the tree is that plane.
  if (app.commands.plane_pick && app.commands.plane_pick_for_section) {
    // A feature that is not a plane, or is an external construction, falls through. The sketch
    // step below excludes the section tool, so such a click goes on to the dialogs and then to
    // plain selection.
    if (const doc::Part* part = active_part_record(app))
      if (const doc::Feature* f = doc::find_feature(*part, id))
        if (const auto* c = std::get_if<doc::feature_kind::Construction>(&f->kind);
            c && !std::holds_alternative<doc::construction::External>(c->value) &&
            construction_class(*f) == ConstructionClass::Plane) {
          app.section.plane = doc::PlaneRef{doc::plane_ref::Datum{id}};
          return;
        }
  }
  // A new sketch waiting for its plane is opened on a construction plane clicked in the tree, as on one
  // clicked in the view: a plain selection left the user waiting for a second click.
  if (app.commands.plane_pick && !app.commands.plane_pick_for_section && app.evaluation) {
    // Looks at the evaluated value and not at the feature's record, so a construction that
    // produced no plane is not taken and the click goes on down the chain.
    const auto found = app.evaluation->construction.find(id);
    if (found != app.evaluation->construction.end() &&
        std::holds_alternative<features::construction_value::Plane>(found->second)) {
      // Old picks are dropped and the plane made the selected feature before finish_plane_pick
      // runs, so that no face picked earlier stands beside it.
      app.viewport.selection.picks.clear();
      app.selected_feature = id;
      (void)finish_plane_pick(app);
      return;
    }
  }
  // An open loft dialog takes a sketch of the tree as a whole section, a rail or its centerline.
  if (app.dialog->feature && app.selected_feature == app.dialog->feature && feature_dialog_active(app) &&
      feed_loft_sketch(app, *app.dialog->feature, id))
    return;
  // An open dialog waiting for a sketch, a plane, an axis or a point takes the feature clicked.
  if (tree_feature_to_dialog(app, id)) return;
  select_feature(app, id);
}

// Works on a copy of the active part and gives it to edit_part, which records the undo step. In a
// drag over three colours merge arrives as false, true, true, so the first value opens the step
// and the other two join it. An empty colour is passed on as it is.
void body_color(AppState& app, const ba::BodyColor& a) {
  const std::size_t index = active_part(app);
  if (index >= app.document->parts.size()) return;
  doc::Part part = app.document->parts[index];
  doc::set_body_color(part, a.target, a.color);
  const auto result = doc::edit_part(*app.journal, *app.document, part,
                                     i18n::ui("Couleur du corps", "Body color"), a.merge);
  if (!result) {
    set_status_owned(app.status, doc::feature_order_error_text(result.error()), StatusKind::Critical);
    return;
  }
  refresh_part_display(app);  // no geometry changed: the shown result is coloured anew
}

// Looks in the active part only. The callers use it because an action is applied after it was
// collected, and an earlier one in the same list may have deleted the feature or opened another
// part.
bool feature_exists(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_record(app);
  return part && doc::find_feature(*part, id);
}

// The planes are kept in a sequence, not a set, so the search before push_back is what keeps a
// plane from being listed twice.
void toggle_plane(DocumentViewState& state, doc::BasePlane plane) {
  if (auto it = std::find(state.planes.begin(), state.planes.end(), plane); it != state.planes.end())
    state.planes.erase(it);
  else state.planes.push_back(plane);
}

// Presence in the set is the whole state, so toggling the same value twice restores it. S needs
// find, erase and insert as the standard sets have them.
template <class S, class T>
void toggle_in(S& set, const T& value) {
  if (auto it = set.find(value); it != set.end()) set.erase(it);
  else set.insert(value);
}

}  // namespace

std::string_view name_used_text() { return i18n::ui("Nom deja utilise", "Name already used"); }

// Works in four stages: take the pending row, find its current name, refuse a duplicate, then
// write by the route that suits the kind. A blank name, an unchanged name or a vanished item ends
// it quietly.
void commit_rename(AppState& app) {
  BrowserState& browser = *app.browser;
  // Taking the row out ends the in-place edit whatever happens next, so a refused name closes the
  // field too and a second commit finds nothing to do.
  const std::optional<TreeItem> target = std::exchange(browser.rename, std::nullopt);
  // Rows are named by index: after a document switch the same index may be another item.
  if (!target || browser.rename_document != app.document_key) return;
  // Copied into a string of its own, since trimmed only gives a view into the rename buffer.
  const std::string name(trimmed(browser.rename_text));
  if (!expr::detail::has_visible_char(name)) return;
  doc::Document& d = *app.document;
  using K = TreeItem::Kind;
  const doc::FeatureId feature{target->id};
  // Built for every kind but meaningful only for Solid, where key holds the feature id and sub the
  // body index. For a Surface, key is a surface key and this value is not used.
  const doc::BodyId body{doc::FeatureId{static_cast<std::uint32_t>(target->key)}, target->sub};

  // The current name, or nothing when the item is gone.
  std::optional<std::string> current;
  switch (target->kind) {
    case K::Feature:
      if (target->index < d.parts.size())
        if (const doc::Feature* f = doc::find_feature(d.parts[target->index], feature)) current = f->name;
      break;
    case K::Solid:
      // Solids and surfaces are found through the current evaluation, which belongs to the active
      // part; a row of any other part gives no current name and the rename stops.
      if (target->index == active_part(app) && target->index < d.parts.size() && app.evaluation)
        for (const features::EvaluatedBody& b : app.evaluation->bodies)
          if (b.id == body) current = doc::body_display_name(d.parts[target->index], b.id, b.name);
      break;
    case K::Surface:
      if (target->index == active_part(app)) {
        const std::vector<features::SurfaceBodyRow> rows = surface_table(app);
        if (const features::SurfaceBodyRow* row = find_surface(rows, target->key)) current = row->name;
      }
      break;
    case K::Part:
      if (target->index < d.parts.size()) current = d.parts[target->index].name;
      break;
    case K::Assembly:
      if (target->index < d.assemblies.size()) current = d.assemblies[target->index].name;
      break;
    case K::Component:
      if (target->index < d.assemblies.size())
        for (const doc::Component& c : d.assemblies[target->index].components)
          if (c.id.value == target->id) current = c.name;
      break;
  }
  // Also the bounds check for what follows: for features, solids, parts, assemblies and components
  // a current name exists only if the index was in range and the item was found, so the code below
  // indexes and dereferences directly.
  if (!current || *current == name) return;

  // The scope of uniqueness depends on the kind: features within their own part, parts among
  // parts, assemblies among assemblies. Each test skips the item itself, and names are compared
  // exactly, so "Lid" and "lid" may coexist.
  switch (target->kind) {
    case K::Feature:
      for (const doc::Feature& f : d.parts[target->index].features)
        if (f.id != feature && f.name == name) return name_used(app, name);
      break;
    case K::Part:
      for (std::size_t i = 0; i < d.parts.size(); ++i)
        if (i != target->index && d.parts[i].name == name) return name_used(app, name);
      break;
    case K::Assembly:
      for (std::size_t i = 0; i < d.assemblies.size(); ++i)
        if (i != target->index && d.assemblies[i].name == name) return name_used(app, name);
      break;
    default: break;  // bodies and components may share names
  }

  // A feature of the active part goes through the same commit as any other feature edit. One of an
  // inactive part takes the document copy further down.
  if (target->kind == K::Feature && target->index == active_part(app)) {
    doc::Feature edited = *doc::find_feature(d.parts[target->index], feature);
    edited.name = name;
    commit_feature_edit(app, edited, false);
    return;
  }
  const std::string label = fmt::format("{} {} -> {}", i18n::ui("Renommer", "Rename"), *current, name);
  // A part or an assembly: the step holds the two names, not the whole document.
  if (target->kind == K::Part) {
    (void)rename_item(app, doc::document_item::Part{target->index}, name, label);
    return;
  }
  if (target->kind == K::Assembly) {
    (void)rename_item(app, doc::document_item::Assembly{target->index}, name, label);
    return;
  }
  // What remains is a feature of an inactive part, a solid, a surface or a component. The change
  // is made on a full copy that then replaces the document as one step under the label.
  doc::Document copy = d;
  switch (target->kind) {
    case K::Feature: doc::find_feature(copy.parts[target->index], feature)->name = name; break;
    case K::Solid: doc::set_body_name(copy.parts[target->index], body, name); break;
    // Both kinds have returned above; they are listed so that the switch names every kind.
    case K::Part:
    case K::Assembly: break;
    case K::Component:
      for (doc::Component& c : copy.assemblies[target->index].components)
        if (c.id.value == target->id) c.name = name;
      break;
    case K::Surface: {
      // Fetched again because the rows used to find the current name went out of scope with their
      // case block.
      const std::vector<features::SurfaceBodyRow> rows = surface_table(app);
      const features::SurfaceBodyRow* row = find_surface(rows, target->key);
      if (!row) return;
      doc::set_surface_name(copy.parts[target->index], row->key, name);
      break;
    }
  }
  (void)replace_document(app, std::move(copy), label);
}

// Leaves the text and the held flag alone, as StartRename sets both again before the next edit.
void drop_rename_of_other_document(AppState& app) {
  BrowserState& browser = *app.browser;
  if (browser.rename && browser.rename_document != app.document_key) {
    browser.rename.reset();
    browser.rename_focus = false;
  }
}

// Turns a rename asked for elsewhere in the application into the same action a tree row sends. The
// request is emptied as it is read, so it starts one rename only; nothing is applied here, the
// caller gets the action.
std::optional<BrowserAction> take_rename_request(AppState& app) {
  const std::optional<RenameTarget> target = std::exchange(app.commands.rename, std::nullopt);
  if (!target) return std::nullopt;
  TreeItem item;
  switch (target->kind) {
    case RenameTarget::Kind::Feature:
      item = {TreeItem::Kind::Feature, target->feature.value, target->owner};
      break;
    case RenameTarget::Kind::Body:
      // The fields follow the order of TreeItem: kind, id, index, key, sub. Body 1 of feature 2 in
      // part 0 becomes Solid, 0, 0, 2, 1, and commit_rename rebuilds the body id from the last
      // two.
      item = {TreeItem::Kind::Solid, 0, target->owner, target->body.feature.value,
              static_cast<std::uint32_t>(target->body.index)};
      break;
    case RenameTarget::Kind::Part:
      item = {TreeItem::Kind::Part, 0, target->owner};
      break;
    case RenameTarget::Kind::Component:
      item = {TreeItem::Kind::Component, target->component.value, target->owner};
      break;
  }
  return ba::StartRename{target->name, item};
}

// The log line is written before the action runs, so it also records clicks that turn out to
// change nothing. The dispatch is a chain of compile-time tests without a final else: a new action
// type added to the variant compiles without a branch and does nothing.
std::expected<void, ActionNotAvailable> apply_browser_action(AppState& app, const BrowserAction& action) {
  if (action_logged(action))
    log_operation(context_title(app), fmt::format("{} : {}", i18n::ui("Arbre", "Browser"), action_text(action)));
  BrowserState& browser = *app.browser;
  DocumentViewState& view = *app.tree_view;
  return std::visit(
      [&](const auto& a) -> std::expected<void, ActionNotAvailable> {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, ba::Flip>) {
          flip_tree_node(view, a.row);
        } else if constexpr (std::is_same_v<A, ba::StartRename>) {
          // Replaces any rename still open without committing it. The document key is stored with
          // the row because commit_rename refuses the row if another document is current by then.
          browser.rename = a.item;
          browser.rename_document = app.document_key;
          browser.rename_text = a.name;
          browser.rename_focus = true;
          // Must be lowered here: left raised from an earlier edit, it would make the new field
          // look as if it had already lost the keyboard.
          browser.rename_held = false;
        } else if constexpr (std::is_same_v<A, ba::CommitRename>) {
          commit_rename(app);
        } else if constexpr (std::is_same_v<A, ba::CancelRename>) {
          browser.rename.reset();
        } else if constexpr (std::is_same_v<A, ba::Select>) {
          if (feature_exists(app, a.feature)) {
            select(app, a.feature);
            browser.tree_selection_request = true;
          }
        } else if constexpr (std::is_same_v<A, ba::SelectSolid>) {
          select_solid(app, a.body);
          browser.tree_selection_request = true;
        } else if constexpr (std::is_same_v<A, ba::ToggleSolid>) {
          // The part index is in the key, so equal body ids in two parts have separate eyes.
          toggle_in(view.solids, std::pair{a.part, a.body});
        } else if constexpr (std::is_same_v<A, ba::ToggleSurface>) {
          toggle_in(view.surfaces, std::pair{a.part, static_cast<doc::Index>(a.key)});
        } else if constexpr (std::is_same_v<A, ba::SelectSurface>) {
          select_surface(app, a.key);
          browser.tree_selection_request = true;
        } else if constexpr (std::is_same_v<A, ba::RemoveSurface>) {
          remove_surface(app, a.key);
        } else if constexpr (std::is_same_v<A, ba::RemoveBody>) {
          // delete_selection works on the selection, so the body is made the only tree selection
          // first. If the deletion is refused, the three saved values put the user's selection
          // back; if it succeeds, they are dropped.
          const auto [selected, tree] = std::pair{app.selected_body, app.body_selected};
          const auto feature = app.selected_feature;
          app.selected_feature.reset();
          app.selected_body = a.body;
          app.body_selected = true;
          if (!delete_selection(app)) {
            app.selected_body = selected;
            app.body_selected = tree;
            app.selected_feature = feature;
          }
        } else if constexpr (std::is_same_v<A, ba::CombineFrom>) {
          app.selected_body = a.body;
          app.body_selected = true;
          app.selected_feature.reset();
          start_combine(app);
        } else if constexpr (std::is_same_v<A, ba::BodyColor>) {
          body_color(app, a);
        } else if constexpr (std::is_same_v<A, ba::Coloring>) {
          browser.coloring = true;
        } else if constexpr (std::is_same_v<A, ba::Edit>) {
          // Sketches, 3D sketches and Forms each open in their own editor.
          if (feature_exists(app, a.feature)) {
            // Uses the plain selection and not select, so that asking for the editor is not taken
            // as input by a waiting tool or dialog.
            select_feature(app, a.feature);
            (void)open_feature_editor(app, a.feature, false);
          }
        } else if constexpr (std::is_same_v<A, ba::SketchOn>) {
          if (feature_exists(app, a.feature)) {
            select_feature(app, a.feature);
            clear_model_selection(app);
            (void)new_sketch(app);
          }
        } else if constexpr (std::is_same_v<A, ba::SketchOnBase>) {
          app.commands.sketch_plane = a.plane;
          app.selected_feature.reset();
          clear_model_selection(app);
          (void)new_sketch(app);
        } else if constexpr (std::is_same_v<A, ba::ChooseAxis>) {
          (void)tree_axis_to_dialog(app, a.axis);
        } else if constexpr (std::is_same_v<A, ba::ChoosePlane>) {
          // Tried in order: an open dialog, the section tool, a sketch waiting for its plane. The
          // section branch also needs a section plane already set. With no taker, the plane is
          // only noted in sketch_plane and the other selections are cleared.
          if (tree_plane_to_dialog(app, a.plane)) {
            // The open dialog took the plane.
          } else if (app.commands.plane_pick && app.commands.plane_pick_for_section && app.section.plane) {
            app.section.plane = doc::PlaneRef{doc::plane_ref::Base{a.plane}};
          } else if (app.commands.plane_pick && !app.commands.plane_pick_for_section) {
            // A new sketch waiting for its plane opens on it, as on a plane clicked in the view.
            app.commands.sketch_plane = a.plane;
            app.selected_feature.reset();
            clear_model_selection(app);
            (void)finish_plane_pick(app);
          } else {
            app.commands.sketch_plane = a.plane;
            app.selected_feature.reset();
            clear_model_selection(app);
          }
        } else if constexpr (std::is_same_v<A, ba::ToggleFeature>) {
          toggle_in(view.toggled, std::pair{a.part, a.feature.value});
        } else if constexpr (std::is_same_v<A, ba::ToggleBody>) {
          toggle_in(view.bodies, a.part);
          browser.assembly_refresh = true;
        } else if constexpr (std::is_same_v<A, ba::ToggleAxes>) {
          browser.origin_axes = !browser.origin_axes;
        } else if constexpr (std::is_same_v<A, ba::TogglePlane>) {
          toggle_plane(view, a.plane);
        } else if constexpr (std::is_same_v<A, ba::Suppress>) {
          if (feature_exists(app, a.feature)) {
            // toggle_suppressed is not told which feature is meant, so the feature has to be
            // selected first.
            select_feature(app, a.feature);
            toggle_suppressed(app);
          }
        } else if constexpr (std::is_same_v<A, ba::Delete>) {
          if (feature_exists(app, a.feature)) {
            select_feature(app, a.feature);
            (void)delete_selection(app);
          }
        } else if constexpr (std::is_same_v<A, ba::Parameters>) {
          app.browser_visible = true;
          app.commands.parameters_open = true;
        } else if constexpr (std::is_same_v<A, ba::OpenPart>) {
          if (a.part < app.document->parts.size()) {
            // The part is activated before feature_exists is asked, because that check searches
            // the active part; the other way round it would look for the feature in the part being
            // left.
            activate_document_item(app, doc::document_item::Part{a.part});
            if (a.select && feature_exists(app, a.feature)) select_feature(app, a.feature);
          }
        } else if constexpr (std::is_same_v<A, ba::SelectPath>) {
          // front() needs at least one element. The first id is the component at the top level,
          // and the whole path tells which nested one was clicked.
          if (!a.path.empty()) {
            app.assembly->selected_component = a.path.front();
            app.assembly->selected_path = a.path;
          }
        } else if constexpr (std::is_same_v<A, ba::Revealed>) {
          app.assembly->reveal_selection = false;
        } else if constexpr (std::is_same_v<A, ba::RevealedBody>) {
          browser.revealed_body = a.body;
        } else if constexpr (std::is_same_v<A, ba::ToggleComponent>) {
          toggle_component_flag(view, app.active_assembly, a.path);
          browser.assembly_refresh = true;
        }
        // Every branch ends here, so an action that found its target gone still counts as done.
        return {};
      },
      action);
}

// Each action sees the state left by those before it, and a failed one does not stop the rest.
// Each failure writes the status again, so the last one is what remains.
void apply_browser_actions(AppState& app, std::span<const BrowserAction> actions) {
  for (const BrowserAction& action : actions)
    if (auto done = apply_browser_action(app, action); !done)
      set_status_owned(app.status, fmt::format("{} : {}", i18n::ui("Non disponible", "Not available"), done.error().word),
                       StatusKind::Warn);
  BrowserState& browser = *app.browser;
  // Read and lowered in one go, so three eyes toggled in the same list cost one scene update. The
  // update runs only in assembly mode and while no assembly job is under way.
  const bool refresh = std::exchange(browser.assembly_refresh, false);
  if (refresh && app.edit_mode == EditMode::Assembly && !app.assembly->assembly_job) {
    app.assembly->scene_dirty = true;
    update_assembly_scene(app, false);
  }
}

}  // namespace vx::app
