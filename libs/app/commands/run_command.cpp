/*
 * Runs an application command: run_app_command logs it, then visits the command variant and calls
 * the matching action on the shared AppState. Drawing and simulation commands go on to their own
 * runners, and sketch commands pass through in_sketch or in_sketch3d, which check that the right
 * editor is open. Creation commands build a feature record from the selection and hand it to
 * add_feature. An error means the command is not available in the present state; an action that
 * finds nothing to do, or only warns, still counts as success.
 */
#include "app/commands/run_command.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly/export_window.hpp"
#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/base/status.hpp"
#include "app/commands/construction.hpp"
#include "app/commands/creation.hpp"
#include "app/commands/new_sketch.hpp"
#include "app/commands/section_command.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/documents/file_actions.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/documents/links.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/form/form_tools.hpp"
#include "app/interaction/measure_items.hpp"
#include "app/log/operation_log.hpp"
#include "app/render/render_commands.hpp"
#include "app/selection/selection.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/sketch/constraints.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/form_state.hpp"
#include "app/state/render_state.hpp"
#include "record/overloaded.hpp"
#include "render/viewport.hpp"
#include "app/view/section_view.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"

namespace vx::app {

namespace {

namespace ac = app_command;
using Result = std::expected<void, CommandUnavailable>;

// The message carries both languages, so the caller can show it in the current one; the id is the
// same text that went into the log.
Result unavailable(std::string_view id) {
  return std::unexpected(CommandUnavailable{
      {fmt::format("commande non disponible : {}", id), fmt::format("command not available: {}", id)}});
}

// A command of the 2D sketcher: it acts while a sketch is open, and is not available otherwise.
template <class F>
Result in_sketch(AppState& app, std::string_view id, F&& act) {
  // Both tests come before the editor is handed over, so act can count on an open sketch. What act
  // returns is dropped: a constraint that could not be applied does not make the command
  // unavailable.
  if (app.edit_mode != EditMode::Sketch || !app.editing_feature) return unavailable(id);
  act(*app.sketch_editor);
  return {};
}

// A command of the 3D sketch editor: it acts on the open edit, and is not available otherwise.
template <class F>
Result in_sketch3d(AppState& app, std::string_view id, F&& act) {
  // The null test is the guard for the whole family of 3D sketch commands: without an open edit
  // neither act nor the sync runs.
  Sketch3dEditState* edit = open_sketch3d_state(app);
  if (!edit) return unavailable(id);
  act(*edit);
  // Runs after act, so the sync sees the edit as the command left it. A 3D command that skipped
  // this wrapper would have to call it itself.
  sync_sketch3d_state(app);
  return {};
}

// The 3D sketch tools whose clicks the editor handles so far.
bool sketch3d_tool_built(doc::Sketch3dTool tool) {
  using T = doc::Sketch3dTool;
  switch (tool) {
    case T::Select:
    case T::Point:
    case T::Line:
    case T::Arc:
    case T::Spline:
    case T::Circle3:
    case T::Circle:
    case T::Rectangle:
    case T::RectCenter:
    case T::Rect3:
    case T::Include:
    case T::Intersect:
    case T::Project:
    case T::Helix:
    case T::Fillet:
    case T::Chamfer:
    case T::Dimension:
    case T::Measure: return true;
    // A tool missing from the list is refused by the Tool3 command before the editor changes tool.
    // Support for a new tool therefore needs a case here as well as its click handling.
    default: return false;
  }
}

// Null when the active index is past the parts, as in a document without parts. The pointer leads
// into the document's own vector, so it should be asked for again after an edit, as new_sketch3d
// does.
const doc::Part* active_part_of(const AppState& app) {
  const std::size_t i = active_part(app);
  return i < app.document->parts.size() ? &app.document->parts[i] : nullptr;
}

// A new feature of the active part under the next free name of its kind, selected with its dialog open.
bool add_feature(AppState& app, doc::FeatureKind kind) {
  // Without an active part the feature goes to insert_feature unnamed and without a dialog, and
  // the result says whether that worked. With one, the name and the dialog are left to
  // insert_feature_with_dialog.
  if (active_part_of(app) == nullptr)
    return insert_feature(app, doc::Feature{{}, {}, false, std::move(kind), std::nullopt}).has_value();
  return insert_feature_with_dialog(app, std::move(kind)).has_value();
}

// Called once add_feature has succeeded, when the new feature already holds its edges. The picks
// are dropped and the remaining references are copied into the dialog's baseline, the state later
// clicks are compared with.
void take_view_selection(AppState& app) {
  app.viewport.selection.picks.clear();
  // Read after the picks are cleared, so the baseline describes the view as the user goes on from
  // it. The span is only a view; the baseline below takes its own copy.
  const std::span<const ElementRef> references = view_reference_picks(app);
  if (app.dialog->feature)
    app.dialog->baseline = PickBaseline{*app.dialog->feature, {}, {references.begin(), references.end()}};
}

// A null part counts as having no sketch, so a true answer also tells the caller that the part
// exists.
bool has_sketch(const doc::Part* part) {
  return part && std::any_of(part->features.begin(), part->features.end(), [](const doc::Feature& f) {
           return std::holds_alternative<doc::feature_kind::Sketch>(f.kind);
         });
}

// A centerline other than the sketch's two axes: what a revolution about the Centerline axis turns
// about (a construction line is no axis).
bool has_centerline(const doc::Part& part, doc::FeatureId sketch) {
  const doc::Feature* f = doc::find_feature(part, sketch);
  const auto* s = f ? std::get_if<doc::feature_kind::Sketch>(&f->kind) : nullptr;
  // An id that is not found, or that belongs to another kind of feature, simply has no centerline.
  if (s == nullptr) return false;
  // The two axes are lines of the same list and may be marked as centerlines themselves, hence the
  // comparison by index. With axes at 0 and 1, a centerline at 4 gives true, while centerlines at
  // 0 and 1 alone give false.
  const auto& sk = s->value.sketch;
  for (std::size_t i = 0; i < sk.lines.size(); ++i)
    if (sk.lines[i].centerline && i != sk.axes.first.index && i != sk.axes.second.index) return true;
  return false;
}

// Adds an extrusion or a revolution with starting values that the dialog then lets the user
// change. A part without any sketch gets a warning and no feature, and the command still succeeds.
Result quick_extrude_revolve(AppState& app, bool revolve) {
  const doc::Part* part = active_part_of(app);
  // This also covers a missing part, which is why *part can be dereferenced further down without
  // another test.
  if (!has_sketch(part)) {
    set_status(app.status, i18n::ui("Creez d'abord une esquisse", "Create a sketch first"), StatusKind::Warn);
    return {};
  }
  // The profile is the selected sketch; without one the feature's dialog asks for it.
  const std::optional<doc::FeatureId> sketch = selected_sketch(app);
  if (revolve) {
    doc::RevolveFeature r;
    // A default id stands for "no profile yet" when no sketch is selected.
    r.sketch = sketch.value_or(doc::FeatureId{});
    // A full turn in degrees, so the first preview is a closed solid of revolution.
    r.angle = 360.0;
    // A centerline drawn in the selected sketch becomes the axis; otherwise, and also when no
    // sketch is selected, the revolution starts about the sketch's Y axis.
    if (sketch && has_centerline(*part, *sketch)) r.axis = doc::revolve_axis::Centerline{};
    else r.axis = doc::revolve_axis::SketchY{};
    add_feature(app, doc::feature_kind::Revolve{std::move(r)});
  } else {
    doc::ExtrudeFeature e;
    e.sketch = sketch.value_or(doc::FeatureId{});
    e.depth = 10.0;
    add_feature(app, doc::feature_kind::Extrude{std::move(e)});
  }
  return {};
}

// Serves two commands: the plain one switches the tool on and off, the vertices one makes sure it
// is on and limits the picks to vertices.
void measure(AppState& app, bool vertices) {
  CommandState& c = app.commands;
  // Measuring belongs to the Inspect tab, so another workspace is left first. The plain command
  // then closes a tool that is still on, because the toggle below would otherwise turn it off
  // instead of starting it.
  if (app.edit_mode != EditMode::Part) {
    switch_workspace(app, WorkspaceTab::Inspect);
    if (!vertices) close_measure_tool(app);
  }
  if (vertices) {
    // Toggled only when off, so asking for vertices twice keeps the tool running. The filter is
    // set after the toggle and so holds whatever the toggle does to it.
    if (!c.measure_mode) toggle_measure_tool(app);
    c.measure_pick = MeasureFilter::Vertex;
    return;
  }
  toggle_measure_tool(app);
  // The toggle may just have ended the measure; the prompt is shown only when it has started one.
  if (c.measure_mode) {
    set_status(app.status,
               i18n::ui("Mesurer : cliquez deux elements (face, arete, sommet, point)",
                        "Measure: click two items (face, edge, vertex, point)"),
               StatusKind::Neutral);
  }
}

Result export_command(AppState& app, std::string_view id) {
  // Comes before both branches, so running assembly animations end whichever export follows, even
  // if the command then turns out to be unavailable.
  end_assembly_animations(app);
  // In the drawing workspace the shown drawing is exported, as a PDF; without one there is nothing to
  // export there.
  if (app.edit_mode == EditMode::Drawing) {
    if (!shown_drawing(app)) return unavailable(id);
    open_drawing_export_dialog(app, DrawingExportFormat::Pdf);
    return {};
  }
  open_export_window(app);
  return {};
}

// A new 3D sketch, opened in its editor (the one open before closes, keeping its changes).
void new_sketch3d(AppState& app) {
  // The open edit is left before the part is read and the ids are compared, so changes made while
  // closing it are already in the document.
  leave_open_edit(app);
  const doc::Part* part = active_part_of(app);
  // The highest id before the insertion separates old features from the new one: with ids 2, 5 and
  // 7 it is 7, and a 3D sketch with id 8 is the one just added. This relies on new ids being
  // greater than those in the part.
  std::uint32_t newest = 0;
  if (part)
    for (const doc::Feature& f : part->features) newest = std::max(newest, f.id.value);
  if (!add_feature(app, doc::feature_kind::Sketch3d{})) return;
  // The part is looked up again because the insertion may have changed the document behind the
  // earlier pointer.
  part = active_part_of(app);
  for (const doc::Feature& f : part->features)
    if (f.id.value > newest && std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind)) {
      // The kind was checked as well as the id, so only a 3D sketch reaches this editor. The
      // function returns at once, since opening the edit may touch the features being looped over.
      begin_open_edit(app, EditMode::Sketch3d, f);
      return;
    }
}

// The command carries 64 bits and the move takes an int. With a 32-bit int, a step of 5000000000
// becomes 2147483647 instead of wrapping to an unrelated number; ordinary steps pass unchanged.
int clamped_step(std::int64_t step) {
  return static_cast<int>(
      std::clamp<std::int64_t>(step, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// The drawing workspace answers whether it took the command, and a refusal becomes the usual
// error. The command is wrapped again because command_id works on the outer AppCommand.
Result run_drawing_command(AppState& app, const DrawingCommand& command) {
  if (run_drawing_workspace_command(app, command)) return {};
  return unavailable(command_id(ac::Drawing{command}));
}

// The simulation commands through the workspace's one entry; the two exports open the save dialog.
Result run_simulation_command(AppState& app, const SimulationCommand& command) {
  namespace sc = simulation_command;
  // Brings every simulation command down to an action and one byte. Commands without a value send
  // 0, and ShowShape sends 1 or 0 for its flag. Success means the action was passed on, not that a
  // mesh or a solution is finished.
  auto start = [&](SimAction action, std::uint8_t argument = 0) -> Result {
    start_simulation_action(app, action, argument);
    return {};
  };
  // There is no catch-all handler here, unlike in run_app_command, so a new simulation command
  // does not compile until it has its line.
  return std::visit(
      record::overloaded{
          [&](const sc::Mesh&) { return start(SimAction::Mesh); },
          [&](const sc::Solve&) { return start(SimAction::Solve); },
          [&](const sc::Cancel&) { return start(SimAction::Cancel); },
          [&](const sc::DetectContacts&) { return start(SimAction::DetectContacts); },
          [&](const sc::Optimize&) { return start(SimAction::Optimize); },
          [&](const sc::ShapeToDesign&) { return start(SimAction::ShapeToDesign); },
          [&](const sc::ShowShape& c) { return start(SimAction::ShowShape, c.value ? 1 : 0); },
          [&](const sc::Elements&) { return start(SimAction::Elements); },
          [&](const sc::Add& c) { return start(SimAction::Add, static_cast<std::uint8_t>(c.value)); },
          [&](const sc::Quantity& c) { return start(SimAction::Quantity, static_cast<std::uint8_t>(c.value)); },
          [&](const sc::Deformation& c) { return start(SimAction::Deformation, static_cast<std::uint8_t>(c.value)); },
          [&](const sc::Report&) { return start(SimAction::Report); },
          [&](const sc::ExportVtu&) { return start(SimAction::ExportVtu); },
      },
      command);
}

Result run_app_command(AppState& app, const AppCommand& command) {
  // Made once, before the visit, and shared by the log and by the refusals of the handlers below.
  const std::string id = command_id(command);
  // Logged before anything runs, under the title of the context the command was given in, so
  // refused commands appear in the log too.
  log_operation(context_title(app), fmt::format("{} : {}", i18n::ui("Commande", "Command"), id));
  return std::visit(record::overloaded{
                        [&](const ac::Drawing& c) { return run_drawing_command(app, c.value); },
                        [&](const ac::Simulation& c) { return run_simulation_command(app, c.value); },
                        [&](const ac::Extrude&) { return quick_extrude_revolve(app, false); },
                        [&](const ac::Revolve&) { return quick_extrude_revolve(app, true); },
                        [&](const ac::Primitive& c) -> Result {
                          doc::PrimitiveFeature p;
                          // Only the shape is chosen here; the sizes stay at the record's defaults
                          // for the dialog to change.
                          p.shape = c.value;
                          add_feature(app, doc::feature_kind::Primitive{std::move(p)});
                          return {};
                        },
                        [&](const ac::Fillet&) -> Result {
                          doc::FinishFeature f;
                          // The edges are read before the feature is added, because
                          // take_view_selection clears the picks afterwards. The size starts at
                          // 1.0.
                          f.edges = selected_edge_refs(app);
                          f.value = 1.0;
                          // The edges taken, the next clicks add to them or take them out again.
                          if (add_feature(app, doc::feature_kind::Fillet{std::move(f)})) take_view_selection(app);
                          return {};
                        },
                        [&](const ac::Chamfer&) -> Result {
                          // Same record and same steps as the fillet; only the feature kind around
                          // it differs, so a change to one usually concerns the other.
                          doc::FinishFeature f;
                          f.edges = selected_edge_refs(app);
                          f.value = 1.0;
                          // The edges taken, the next clicks add to them or take them out again.
                          if (add_feature(app, doc::feature_kind::Chamfer{std::move(f)})) take_view_selection(app);
                          return {};
                        },
                        [&](const ac::Shell&) -> Result {
                          doc::ShellFeature s;
                          // The picked faces are copied into the feature. The picks themselves are
                          // not cleared here, unlike for DeleteFace.
                          s.faces = picked_face_refs(app);
                          s.thickness = 1.0;
                          add_feature(app, doc::feature_kind::Shell{std::move(s)});
                          return {};
                        },
                        [&](const ac::DeleteFace&) -> Result {
                          doc::DeleteFaceFeature d;
                          d.faces = picked_face_refs(app);
                          // The picks go only once the feature is in, so after a failed insertion
                          // the faces are still selected for another try.
                          if (add_feature(app, doc::feature_kind::DeleteFace{std::move(d)}))
                            app.viewport.selection.picks.clear();
                          return {};
                        },
                        [&](const ac::CombineBodies&) -> Result {
                          start_combine(app);
                          return {};
                        },
                        [&](const ac::Solid& c) -> Result {
                          // The tests run from the most specific to the general case: with an edge
                          // picked and a sketch selected, the edge wins and a fillet is made. If
                          // none applies, press pull goes on to create_from_selection like the
                          // other solid tools. A redirected command passes through run_app_command
                          // again and so adds its own line to the log.
                          if (c.value == doc::FeatureTool::PressPull) {
                            // Press pull edits what made the face, fillets the edges or extrudes the sketch.
                            if (press_pull_edits_owner(app)) return {};
                            if (std::ranges::any_of(app.viewport.selection.picks, [](const render::ModelPick& pick) {
                                  return pick.kind == render::kEdgePick;
                                }))
                              return run_app_command(app, ac::Fillet{});
                            if (selected_sketch(app)) return run_app_command(app, ac::Extrude{});
                          }
                          create_from_selection(app, c.value);
                          return {};
                        },
                        [&](const ac::Surface& c) -> Result {
                          start_surface_feature(app, c.value);
                          return {};
                        },
                        [&](const ac::Construct& c) -> Result {
                          create_construction(app, c.value);
                          return {};
                        },
                        [&](const ac::Export&) { return export_command(app, id); },
                        [&](const ac::Parameters&) -> Result {
                          // The panel is the browser pane's Parameters tab: opening it shows the pane.
                          app.commands.parameters_open = !app.commands.parameters_open;
                          // Opening brings the browser pane back if it was hidden; closing the
                          // panel leaves the pane as it is.
                          if (app.commands.parameters_open) app.browser_visible = true;
                          // Raised for opening and closing alike, so the change is signalled in
                          // both directions.
                          app.commands.parameters_requested = true;
                          return {};
                        },
                        [&](const ac::Measure&) -> Result {
                          measure(app, false);
                          return {};
                        },
                        [&](const ac::Section&) -> Result {
                          section_command(app);
                          return {};
                        },
                        [&](const ac::MeasureVertices&) -> Result {
                          measure(app, true);
                          return {};
                        },
                        [&](const ac::Properties&) -> Result {
                          app.commands.side_panel_requested = true;
                          // The Inspect tab shows without the clean-up of a workspace switch.
                          if (app.edit_mode == EditMode::Part) app.inspect_workspace = true;
                          return {};
                        },
                        [&](const ac::NewSketch3d&) -> Result {
                          new_sketch3d(app);
                          return {};
                        },
                        [&](const ac::Analysis& c) -> Result {
                          toggle_surface_analysis(app, c.value);
                          // The toggle may have switched the analysis off, and in that case the
                          // side panel is not asked for.
                          if (app.surface_analysis) app.commands.side_panel_requested = true;
                          return {};
                        },
                        [&](const ac::Render& c) -> Result {
                          // The in-canvas render and the render windows live in the window.
                          if (!app.window && c.value != RenderAction::Gallery && c.value != RenderAction::Scene)
                            return unavailable(id);
                          // Without a window only the gallery and the scene get this far; the
                          // other render actions were refused above.
                          render_command(app, c.value);
                          return {};
                        },
                        [&](const ac::Plane& c) -> Result {
                          // Only remembers the plane; no sketch is made. The next new_sketch uses
                          // it up, and a face or construction plane selected at that time still
                          // takes precedence.
                          app.commands.sketch_plane = c.value;
                          return {};
                        },
                        [&](const ac::Suppress&) -> Result {
                          toggle_suppressed(app);
                          return {};
                        },
                        [&](const ac::Remove&) -> Result {
                          delete_selection(app);
                          return {};
                        },
                        [&](const ac::Move& c) -> Result {
                          // The step is narrowed with clamped_step, so an extreme value keeps its
                          // direction.
                          move_selected_feature(app, clamped_step(c.value));
                          return {};
                        },
                        [&](const ac::Interference&) -> Result {
                          check_interferences(app);
                          return {};
                        },
                        [&](const ac::Insert& c) -> Result {
                          insert_component(app, c.value);
                          return {};
                        },
                        [&](const ac::InsertDocument& c) -> Result {
                          insert_open_document(app, c.value);
                          return {};
                        },
                        [&](const ac::SavePartAs&) -> Result {
                          // The part of the selected component, when it is one of this document's own.
                          ComponentPath selected = app.assembly->selected_path;
                          // The full path comes first; a component selected without one becomes a
                          // path of a single element. With neither, the path stays empty and
                          // selected_component_part decides what that means.
                          if (selected.empty() && app.assembly->selected_component)
                            selected = {*app.assembly->selected_component};
                          const auto [own, part] = selected_component_part(app, selected);
                          // A component whose part is not the document's own is refused before the
                          // dialog opens.
                          if (!own) return unavailable(id);
                          open_save_part_dialog(app, part);
                          return {};
                        },
                        [&](const ac::InsertFile&) -> Result {
                          open_insert_dialog(app);
                          return {};
                        },
                        [&](const ac::ImportDocument&) -> Result {
                          import_file_dialog(app, ImportPurpose::AsItems);
                          return {};
                        },
                        [&](const ac::ImportFeature&) -> Result {
                          import_file_dialog(app, ImportPurpose::AsFeature);
                          return {};
                        },
                        [&](const ac::InsertNewPart&) -> Result {
                          insert_new_part_component(app);
                          return {};
                        },
                        [&](const ac::Duplicate&) -> Result {
                          duplicate_component(app);
                          return {};
                        },
                        [&](const ac::MoveComponent&) -> Result {
                          toggle_component_move(app);
                          return {};
                        },
                        // Without two picked references a mate does nothing.
                        [&](const ac::Mate& c) -> Result {
                          create_mate(app, c.value);
                          return {};
                        },
                        [&](const ac::MateWith& c) -> Result {
                          mate_with(app, c.value);
                          return {};
                        },
                        [&](const ac::ToggleMating&) -> Result {
                          toggle_mating(app);
                          return {};
                        },
                        [&](const ac::ToggleProbe&) -> Result {
                          toggle_probe(app);
                          return {};
                        },
                        [&](const ac::ToggleFrames&) -> Result {
                          app.assembly->show_frames = !app.assembly->show_frames;
                          return {};
                        },
                        [&](const ac::ToggleLinks&) -> Result {
                          toggle_link_highlight(app);
                          return {};
                        },
                        [&](const ac::EditInPlace&) -> Result {
                          // Without a component to enter, the command does nothing and still
                          // succeeds.
                          if (auto path = in_place_component_path(app)) enter_in_place(app, *path);
                          return {};
                        },
                        [&](const ac::UpdateAssembly&) -> Result {
                          update_assembly_action(app);
                          return {};
                        },
                        [&](const ac::Unlink&) -> Result {
                          const AssemblyState& s = *app.assembly;
                          ComponentPath selected = s.selected_path;
                          // Same rule as in SavePartAs: the path if there is one, otherwise the
                          // selected component as a path of one element.
                          if (selected.empty() && s.selected_component) selected = {*s.selected_component};
                          // The link is broken only when the selection resolves to a component
                          // path; otherwise nothing changes.
                          if (auto path = selected_component_path(app, selected)) break_component_link(app, *path);
                          return {};
                        },
                        [&](const ac::SketchTool& c) {
                          return in_sketch(app, id, [&](SketchEditor& e) { set_sketch_tool(e, c.value); });
                        },
                        [&](const ac::SketchSlot& c) {
                          return in_sketch(app, id, [&](SketchEditor& e) {
                            // The kind is stored before the tool is set, so the slot tool already
                            // finds the right variant when it becomes active. The polygon command
                            // below keeps the same order.
                            e.options.slot_kind = c.value;
                            set_sketch_tool(e, SketchTool::Slot);
                          });
                        },
                        [&](const ac::SketchPolygon& c) {
                          return in_sketch(app, id, [&](SketchEditor& e) {
                            e.options.polygon_kind = c.value;
                            set_sketch_tool(e, SketchTool::Polygon);
                          });
                        },
                        [&](const ac::SketchFormat& c) {
                          return in_sketch(app, id, [&](SketchEditor& e) {
                            // The cases return the result of void calls, which leaves the lambda
                            // at once and keeps one case from running into the next.
                            switch (c.value) {
                              case SketchFormatKind::Construction: return toggle_construction(e);
                              case SketchFormatKind::Centerline: return toggle_centerline(e);
                              case SketchFormatKind::Fix: return set_fixed(e, true);
                              case SketchFormatKind::Unfix: return set_fixed(e, false);
                              case SketchFormatKind::Unlink: return detach_selected_points(e);
                            }
                          });
                        },
                        [&](const ac::SketchShow& c) {
                          return in_sketch(app, id, [&](SketchEditor& e) {
                            // A reference into the editor's array, so the flip below changes the
                            // editor itself. The enum value is the index, so the array needs one
                            // entry per value, in the enum's order.
                            bool& shown = e.show[static_cast<std::size_t>(c.value)];
                            shown = !shown;
                          });
                        },
                        [&](const ac::NewSketch& c) -> Result {
                          (void)new_sketch_command(app, c.value);
                          // Whether a sketch was really added is dropped: a failed insertion is no
                          // "not available" error.
                          return {};
                        },
                        [&](const ac::PickSketchPlane&) -> Result {
                          pick_sketch_plane(app);
                          return {};
                        },
                        [&](const ac::FormSketch&) -> Result {
                          pick_plane_from_form(app);
                          return {};
                        },
                        [&](const ac::SketchMirror&) {
                          return in_sketch(app, id, [&](SketchEditor& e) { (void)mirror_selection(e); });
                        },
                        [&](const ac::SketchInsert&) {
                          // The editor is not used, but the wrapper still keeps the dialog from
                          // opening outside a sketch.
                          return in_sketch(app, id, [&](SketchEditor&) { insert_drawing_dialog(app); });
                        },
                        [&](const ac::SketchSection&) {
                          // Only leaves a request in the editor; the section body is not made
                          // during this command.
                          return in_sketch(app, id, [](SketchEditor& e) { e.section_body_request = true; });
                        },
                        [&](const ac::SketchLookAt&) {
                          // Marks the camera as not yet fitted instead of moving it here.
                          return in_sketch(app, id, [&](SketchEditor& e) { e.camera_fitted = false; });
                        },
                        [&](const ac::Constrain& c) {
                          return in_sketch(app, id, [&](SketchEditor& e) { (void)apply_constraint_command(e, c.value); });
                        },
                        [&](const ac::Dimension& c) {
                          return in_sketch(app, id, [&](SketchEditor& e) { (void)apply_dimension_command(e, c.value); });
                        },
                        [&](const ac::NewForm&) -> Result {
                          // Starting a form is a change of workspace, so the tab switch does the
                          // work.
                          switch_workspace(app, WorkspaceTab::Form);
                          return {};
                        },
                        [&](const ac::Form& c) -> Result {
                          // The mode is tested before app.form is dereferenced, and the form is
                          // used only while it is being edited.
                          if (app.edit_mode != EditMode::Form) return unavailable(id);
                          FormEditState& form = *app.form;
                          // The tool is chosen first because that may change the form's status,
                          // which is then copied to the application.
                          choose_form_tool(form, c.value);
                          // The editor's status line speaks for it on the application's.
                          set_status(app.status, form.status_text, form.status_kind);
                          return {};
                        },
                        [&](const ac::FormDisplay& c) -> Result {
                          if (app.edit_mode != EditMode::Form) return unavailable(id);
                          app.form->display_mode = c.value;
                          // The mode alone is not enough: the flag marks the display as out of
                          // date, and it is raised even if the same mode is chosen again.
                          app.form->display_dirty = true;
                          return {};
                        },
                        [&](const ac::Tool3& c) -> Result {
                          // Tested before the editor is looked up, so a tool without click
                          // handling is refused even in an open 3D sketch and the current tool
                          // stays.
                          if (!sketch3d_tool_built(c.value)) return unavailable(id);
                          return in_sketch3d(app, id, [&](Sketch3dEditState& e) {
                            // The hint comes as a French and English pair, and the language is
                            // chosen now, as the tool is set.
                            const auto [fr, en] = sketch3d_tool_hint(c.value);
                            set_sketch3d_tool(e, c.value, i18n::ui(fr, en));
                          });
                        },
                        [&](const ac::Sketch3dDelete&) {
                          return in_sketch3d(app, id, [](Sketch3dEditState& e) { delete_sketch3d_selection(e); });
                        },
                        [&](const ac::Sketch3dConstruction&) {
                          // Shares its name with the 2D sketcher's function; the type of the
                          // argument selects the 3D one.
                          return in_sketch3d(app, id, [](Sketch3dEditState& e) { toggle_construction(e); });
                        },
                        [&](const ac::Sketch3dUnlink&) {
                          return in_sketch3d(app, id, [](Sketch3dEditState& e) { detach_selection(e); });
                        },
                        [&](const ac::Sketch3dFix& c) {
                          return in_sketch3d(app, id, [&](Sketch3dEditState& e) { fix_points(e, c.value); });
                        },
                        [&](const ac::Sketch3dGeo& c) {
                          return in_sketch3d(app, id, [&](Sketch3dEditState& e) { apply_geo_relation(e, c.value); });
                        },
                        [&](const ac::Sketch3dDim& c) {
                          return in_sketch3d(app, id, [&](Sketch3dEditState& e) { apply_dimension_command(e, c.value); });
                        },
                        [&](const ac::Sketch3dPlane& c) {
                          return in_sketch3d(app, id, [&](Sketch3dEditState& e) {
                            // Starts from a fresh plane with only the base set, so nothing of the
                            // previous work plane is carried over.
                            WorkPlane3d plane;
                            plane.base = c.value;
                            set_work_plane(e, plane);
                            // A plane is chosen to draw on: Select would leave the click on it doing nothing.
                            if (e.tool == doc::Sketch3dTool::Select) {
                              // Only Select is replaced, by the line tool with its own hint; a
                              // circle tool already active stays active on the new plane.
                              const auto [fr, en] = sketch3d_tool_hint(doc::Sketch3dTool::Line);
                              set_sketch3d_tool(e, doc::Sketch3dTool::Line, i18n::ui(fr, en));
                            }
                          });
                        },
                        // The feature dialogs, the 3D sketch's other rows, drawing,
                        // simulation and render workspaces run the others; the file dialogs belong to the window.
                        [&](const auto&) { return unavailable(id); },
                    },
                    command);
}

}  // namespace vx::app
