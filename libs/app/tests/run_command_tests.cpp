/*
 * Sends commands and workspace tab switches to a full AppState and checks what they leave behind:
 * features, journal steps, status line, dialogs, log entries and workspace flags. A test builds
 * its state from a small document, often sets a mode or selection by hand, runs the command and
 * reads the outcome through part0 and status_text. The number of journal steps tells whether a
 * command changed the document. Rebuilds run beside the test, so wait_for_rebuild comes before
 * evaluated bodies or faces are read, and jobs::wait_for_threads lets remaining work end before
 * the test does. Texts are checked under a LanguageScope.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <variant>

#include "app/assembly/export_window.hpp"
#include "app/documents/file_actions.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/commands/run_command.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/document/titles.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/sketch/editor.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/sketch_plane_follow.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/open_document.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;
namespace ac = app_command;

// The part takes slot 0 of a new document instead of being appended, so the new document must
// already hold a part there. Tests can then rely on part index 0.
doc::Document document_with(doc::Part part) {
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  return d;
}

// Builds one default-valued command for each index in the sequence by expanding the pack over the
// variant's alternatives. An alternative without a default constructor would stop this from
// compiling. A command added to AppCommand joins the list by itself.
template <std::size_t... I>
std::vector<AppCommand> every_variant(std::index_sequence<I...>) {
  return {AppCommand(std::in_place_index<I>)...};
}

// Gives an empty string when no status is set, so a missing message shows up as a failed
// comparison and not as a read of an empty optional.
std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : std::string(); }

using test::part0;

// The state is not reset between commands: each one runs on whatever mode, selection and features
// the earlier ones left. The result is thrown away, because the log entry is expected whether the
// command succeeds or is refused.
TEST(RunAppCommand, EveryCommandLogsItsIdUnderTheContextTitle) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  const auto commands = every_variant(std::make_index_sequence<std::variant_size_v<AppCommand>>{});
  // Pins the number of alternatives. Adding or removing a command means changing this number too.
  ASSERT_EQ(commands.size(), 70u);
  for (const AppCommand& command : commands) {
    // The log is not part of AppState and outlives a single command. Clearing it here makes
    // front() the first entry of the command about to run; further entries may follow it.
    clear_operation_log();
    // Taken before the run, because a command may change the mode or the workspace and with it the
    // title. The entry must bear the title of the context in which the command was given.
    const std::string title = context_title(app);
    (void)run_app_command(app, command);
    const auto entries = operation_log_entries();
    ASSERT_FALSE(entries.empty()) << command_id(command);
    EXPECT_EQ(entries.front().category, title);
    EXPECT_EQ(entries.front().text, "Command : " + command_id(command));
  }
  i18n::LanguageScope french(false);
  // Without this, front() would still be the English entry of the last command in the loop.
  clear_operation_log();
  (void)run_app_command(app, ac::ToggleFrames{});
  EXPECT_EQ(operation_log_entries().front().text, "Commande : ToggleFrames");
  wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(RunAppCommand, CommandsOfWorkspacesStillToComeAnswerNotAvailable) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  // The step count before any command, compared after the mate to show that it added nothing.
  const auto journal = app.journal->done.size();
  for (const AppCommand& c :
       {AppCommand(ac::SketchSection{}), AppCommand(ac::SketchTool{}), AppCommand(ac::Form{}), AppCommand(ac::Render{RenderAction::Live}), AppCommand(ac::Tool3{})}) {
    const auto r = run_app_command(app, c);
    ASSERT_FALSE(r) << command_id(c);
    // The refusal comes back as an error whose English text ends in the command's id, so the user
    // can tell which command was meant.
    EXPECT_EQ(r.error().text.en, "command not available: " + command_id(c));
  }
  // Unlike the refused commands above, this one reports success even though it has nothing to do.
  EXPECT_TRUE(run_app_command(app, ac::Mate{doc::mate_kind::Coincident{}}));
  EXPECT_EQ(app.journal->done.size(), journal);  // a mate without two picked references does nothing
  // The parameters panel is the browser pane's tab: opened, it shows the pane; a second time, the tree again.
  app.browser_visible = false;
  EXPECT_TRUE(run_app_command(app, ac::Parameters{}));
  // Two flags: one keeps the panel open, the other asks for it to be brought forward.
  EXPECT_TRUE(app.commands.parameters_open && app.commands.parameters_requested);
  EXPECT_TRUE(app.browser_visible);
  EXPECT_TRUE(run_app_command(app, ac::Parameters{}));
  EXPECT_FALSE(app.commands.parameters_open);
  // Closing the parameters leaves the pane shown, although it was hidden before the first press.
  EXPECT_TRUE(app.browser_visible);
  EXPECT_TRUE(run_app_command(app, ac::Plane{doc::BasePlane::YZ}));
  EXPECT_EQ(app.commands.sketch_plane, doc::BasePlane::YZ);
}

TEST(RunAppCommand, ExtrudeAndRevolveNeedASketch) {
  i18n::LanguageScope english(true);
  AppState empty = init_app_state(doc::Settings{}, doc::new_document());
  // A missing sketch is not an error result: the command succeeds, sets a warning in the status
  // line and leaves both the features and the journal empty.
  EXPECT_TRUE(run_app_command(empty, ac::Extrude{}));
  EXPECT_EQ(status_text(empty), "Create a sketch first");
  EXPECT_EQ(empty.status.current->kind, StatusKind::Warn);
  EXPECT_TRUE(part0(empty).features.empty());
  EXPECT_TRUE(empty.journal->done.empty());

  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  app.selected_feature = part0(app).features[0].id;  // the plate's sketch
  EXPECT_TRUE(run_app_command(app, ac::Extrude{}));
  // The plate brings two features, its sketch at 0 and one more at 1, so the new extrusion is the
  // third, at index 2.
  ASSERT_EQ(part0(app).features.size(), 3u);
  const doc::Feature& extrude = part0(app).features[2];
  const auto& e = std::get<doc::feature_kind::Extrude>(extrude.kind).value;
  EXPECT_EQ(e.sketch, part0(app).features[0].id);
  EXPECT_EQ(e.depth, 10.0);
  // rfind with start position 0 can match at the beginning only, so this reads as "starts with".
  // The kind's default name may be followed by something that sets it apart, and the next check
  // requires it to differ from the plate's second feature.
  EXPECT_EQ(extrude.name.rfind(doc::default_feature_name(extrude.kind), 0), 0u);  // named by its kind
  EXPECT_NE(extrude.name, part0(app).features[1].name);
  EXPECT_EQ(app.journal->done.size(), 1u);

  // No sketch selected: the revolution waits for its profile; a sketch with a centre line turns about it.
  app.selected_feature.reset();
  EXPECT_TRUE(run_app_command(app, ac::Revolve{}));
  const auto& r = std::get<doc::feature_kind::Revolve>(part0(app).features.back().kind).value;
  // A default FeatureId stands for "no sketch chosen yet"; the feature is added all the same, with
  // a full turn and the Y axis.
  EXPECT_EQ(r.sketch, doc::FeatureId{});
  EXPECT_EQ(r.angle, 360.0);
  EXPECT_TRUE(std::holds_alternative<doc::revolve_axis::SketchY>(r.axis));

  // A construction line is no axis: the revolution turns about Y; a centerline is its axis.
  sketch::Sketch s = rectangle(10, 0, 10, 10);
  // The line runs along x = 0 from y = -5 to y = 20.
  const auto a = sketch::add_point(s, 0, -5), b = sketch::add_point(s, 0, 20);
  const sketch::LineId line = sketch::add_line(s, a, b);
  s.lines[line.index].construction = true;
  AppState drafted = init_app_state(doc::Settings{}, document_with(part_of({sketch_feature(1, s)})));
  drafted.selected_feature = doc::FeatureId{1};
  EXPECT_TRUE(run_app_command(drafted, ac::Revolve{}));
  EXPECT_TRUE(std::holds_alternative<doc::revolve_axis::SketchY>(
      std::get<doc::feature_kind::Revolve>(part0(drafted).features.back().kind).value.axis));
  // Same line and end points, now a centre line and no longer a construction line. The different
  // axis found below therefore comes from that change alone.
  s.lines[line.index] = {a, b, false, true};
  doc::Part turned = part_of({sketch_feature(1, s)});
  AppState lathe = init_app_state(doc::Settings{}, document_with(turned));
  lathe.selected_feature = doc::FeatureId{1};
  EXPECT_TRUE(run_app_command(lathe, ac::Revolve{}));
  const auto& axis = std::get<doc::feature_kind::Revolve>(part0(lathe).features.back().kind).value.axis;
  EXPECT_TRUE(std::holds_alternative<doc::revolve_axis::Centerline>(axis));
  // Three states, each with its own rebuild: all of them have to settle before the locals go out
  // of scope.
  wait_for_rebuild(drafted);
  wait_for_rebuild(app);
  wait_for_rebuild(lathe);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(RunAppCommand, PrimitiveAndHistoryCommands) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  // The dimensions come with the command and must reach the feature unchanged.
  EXPECT_TRUE(run_app_command(app, ac::Primitive{doc::primitive::Box{20.0, 10.0, 5.0}}));
  ASSERT_EQ(part0(app).features.size(), 3u);
  const auto& p = std::get<doc::feature_kind::Primitive>(part0(app).features[2].kind).value;
  EXPECT_EQ(p.shape, doc::Primitive(doc::primitive::Box{20.0, 10.0, 5.0}));
  wait_for_rebuild(app);

  // Move on the first feature by -1 goes nowhere; Suppress flips; Remove deletes the selection.
  const auto steps = app.journal->done.size();
  app.selected_feature = part0(app).features[0].id;
  EXPECT_TRUE(run_app_command(app, ac::Move{-1}));
  // The smallest 64-bit value has no positive counterpart, so negating it, or adding it to an
  // index unchecked, would overflow. It has to end like the -1 above: success and no journal step.
  EXPECT_TRUE(run_app_command(app, ac::Move{std::numeric_limits<std::int64_t>::min()}));
  EXPECT_EQ(app.journal->done.size(), steps);
  app.selected_feature = part0(app).features[2].id;
  EXPECT_TRUE(run_app_command(app, ac::Suppress{}));
  EXPECT_TRUE(part0(app).features[2].suppressed);
  // The primitive goes from index 2 to index 1. The selection holds an id and not an index, so it
  // still names the same feature afterwards, and Remove then takes away that one.
  EXPECT_TRUE(run_app_command(app, ac::Move{-1}));
  EXPECT_EQ(part0(app).features[1].id, *app.selected_feature);
  EXPECT_TRUE(run_app_command(app, ac::Remove{}));
  EXPECT_EQ(part0(app).features.size(), 2u);
  // Three steps: suppress, move and remove add one each, while the two moves that went nowhere add
  // none.
  EXPECT_EQ(app.journal->done.size(), steps + 3);
  wait_for_rebuild(app);

  // Fillets and shells take the selection; nothing selected gives empty lists for their dialogs.
  EXPECT_TRUE(run_app_command(app, ac::Fillet{}));
  // The fillet is added with the default value 1 before any edge is known; its edges can be picked
  // later.
  const auto& fillet = std::get<doc::feature_kind::Fillet>(part0(app).features.back().kind).value;
  EXPECT_EQ(fillet.value, 1.0);
  EXPECT_TRUE(fillet.edges.empty());
  EXPECT_TRUE(run_app_command(app, ac::Shell{}));
  EXPECT_EQ(std::get<doc::feature_kind::Shell>(part0(app).features.back().kind).value.thickness, 1.0);
  wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(RunAppCommand, MeasurePropertiesAndExport) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  // Set by hand to a mode that has no Inspect tab, so the checks below prove that the command
  // itself leaves it.
  app.edit_mode = EditMode::Assembly;
  app.selected_feature = doc::FeatureId{1};
  EXPECT_TRUE(run_app_command(app, ac::Measure{}));
  EXPECT_EQ(app.edit_mode, EditMode::Part);  // the Inspect tab exists for parts only
  EXPECT_TRUE(app.inspect_workspace);
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Inspect);
  EXPECT_TRUE(app.commands.measure_mode);
  EXPECT_FALSE(app.selected_feature);
  EXPECT_EQ(status_text(app), "Measure: click two items (face, edge, vertex, point)");
  // Cleared so that the check after the second press shows that turning measuring off writes no
  // message.
  app.status.current.reset();
  EXPECT_TRUE(run_app_command(app, ac::Measure{}));
  EXPECT_FALSE(app.commands.measure_mode);
  EXPECT_FALSE(app.status.current);

  // Turned on from off it starts as Measure does: the earlier items, the selection and a hidden
  // overlay do not stay; pressed again while on it keeps what has been measured.
  const measure_item::Pick first{render::face_pick(0)};
  // Leftovers planted while measuring is off: an earlier item, a hidden overlay, a pick and a
  // selected feature. The checks after the command expect them all gone or reset.
  app.interaction->measure_items = {first};
  app.interaction->measure_overlay_shown = false;
  app.viewport.selection.picks = {render::face_pick(1)};
  app.selected_feature = doc::FeatureId{2};
  EXPECT_TRUE(run_app_command(app, ac::MeasureVertices{}));
  EXPECT_TRUE(app.commands.measure_mode);
  EXPECT_EQ(app.commands.measure_pick, MeasureFilter::Vertex);
  EXPECT_TRUE(app.interaction->measure_items.empty());
  EXPECT_TRUE(app.interaction->measure_overlay_shown);
  EXPECT_TRUE(app.viewport.selection.picks.empty());
  EXPECT_FALSE(app.selected_feature);
  // One item put back while the mode is on. A second press of MeasureVertices must neither clear
  // it nor turn the mode off, whereas a second press of Measure does turn it off.
  app.interaction->measure_items = {first};
  EXPECT_TRUE(run_app_command(app, ac::MeasureVertices{}));
  EXPECT_TRUE(app.commands.measure_mode);  // stays on
  EXPECT_EQ(app.interaction->measure_items.size(), 1u);

  // Cleared by hand, since the earlier commands left it set and the check below would otherwise
  // prove nothing.
  app.inspect_workspace = false;
  EXPECT_TRUE(run_app_command(app, ac::Properties{}));
  EXPECT_TRUE(app.commands.side_panel_requested);
  EXPECT_TRUE(app.inspect_workspace);

  // Solids to export: the Export window opens; none: a warning.
  EXPECT_TRUE(run_app_command(app, ac::Export{}));
  EXPECT_TRUE(app.files->export_window->open);
  AppState empty = init_app_state(doc::Settings{}, doc::new_document());
  EXPECT_TRUE(run_app_command(empty, ac::Export{}));
  EXPECT_EQ(status_text(empty), "No solid to export");

  // In the drawing workspace: the shown drawing's export as a PDF; with no drawing shown, a refusal.
  app.files->dialog.reset();
  app.edit_mode = EditMode::Drawing;
  // With no drawing to export, this comes back as an error result. The empty part above gets a
  // status warning and a successful result instead.
  const auto refused = run_app_command(app, ac::Export{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text.en, "command not available: Export");
  EXPECT_FALSE(app.files->dialog);
  // Creates the drawing that the export needs; the same command, refused a moment ago, now opens a
  // dialog.
  new_drawing(app);
  ASSERT_TRUE(run_app_command(app, ac::Export{}));
  ASSERT_TRUE(app.files->dialog);
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::DrawingExport);
  EXPECT_EQ(app.files->dialog->argument, 0u);  // PDF
  wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// The flags pile up without being cleared, so each step shows which one wins. In Part mode Render
// comes before Simulation, then Inspect, then the Surface or Solid tab. In Assembly mode Render
// and Simulation still win over the mode.
TEST(WorkspaceTabs, CurrentTabFollowsTheModeAndFlags) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Solid);
  app.part_workspace_tab = PartWorkspaceTab::Surface;
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Surface);
  app.inspect_workspace = true;
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Inspect);
  app.simulation_workspace = true;
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Simulation);
  app.render_workspace = true;
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Render);
  app.edit_mode = EditMode::Assembly;
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Render);
  app.render_workspace = false;
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Simulation);
  app.simulation_workspace = false;
  // The inspect flag is still set here but has no effect outside Part mode, so the mode decides.
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Assembly);
  app.edit_mode = EditMode::Sketch3d;
  // The 3D sketch has no tab of its own and shows as Sketch.
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Sketch);
  app.edit_mode = EditMode::Form;
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Form);

  i18n::LanguageScope french(false);
  app.edit_mode = EditMode::Drawing;
  const WorkspaceList drawing = workspace_list(app);
  // Copied into a vector so that it can be compared with the literal list as a whole, order
  // included.
  EXPECT_EQ(std::vector(drawing.begin(), drawing.end()),
            (std::vector<std::pair<WorkspaceTab, std::string_view>>{{WorkspaceTab::Drawing, "Mise en plan"}}));
  app.edit_mode = EditMode::Assembly;
  EXPECT_EQ(workspace_list(app).size(), 3u);
  EXPECT_EQ(workspace_list(app)[0].second, "Assemblage");
  app.edit_mode = EditMode::Sketch;
  const auto tabs = workspace_list(app);
  // Sketch mode offers the longer list of seven tabs, against three in Assembly mode and one in
  // Drawing mode.
  ASSERT_EQ(tabs.size(), 7u);
  EXPECT_EQ(tabs[4].first, WorkspaceTab::Inspect);
  EXPECT_EQ(tabs[4].second, "Inspecter");
}

TEST(WorkspaceTabs, Switching) {
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  // Already current: nothing changes.
  app.render_workspace = true;
  switch_workspace(app, WorkspaceTab::Render);
  EXPECT_TRUE(app.render_workspace);
  // From a sketch to Render: the mode comes back to Part with a rebuild.
  app.render_workspace = false;
  app.edit_mode = EditMode::Sketch;
  // Read before the switch. The rebuild ends at a time of its own, so a larger count after the
  // wait is the proof that a result was applied.
  const auto applied = app.results_applied;
  switch_workspace(app, WorkspaceTab::Render);
  EXPECT_TRUE(app.render_workspace);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Render);
  wait_for_rebuild(app);
  EXPECT_GT(app.results_applied, applied);
  // From Render to Solid: the render flag goes.
  switch_workspace(app, WorkspaceTab::Solid);
  EXPECT_FALSE(app.render_workspace);
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Solid);
  switch_workspace(app, WorkspaceTab::Surface);
  EXPECT_EQ(app.part_workspace_tab, PartWorkspaceTab::Surface);
  switch_workspace(app, WorkspaceTab::Inspect);
  // The step through Surface gives this check its meaning: the part tab must have been put back to
  // Solid by Inspect.
  EXPECT_EQ(app.part_workspace_tab, PartWorkspaceTab::Solid);
  EXPECT_TRUE(app.inspect_workspace);
  EXPECT_TRUE(app.commands.measure_section_requested);
  // Simulation in the Assembly mode keeps the mode.
  app.edit_mode = EditMode::Assembly;
  switch_workspace(app, WorkspaceTab::Simulation);
  EXPECT_EQ(app.edit_mode, EditMode::Assembly);
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Simulation);
  // Inspect from the Assembly mode goes to Part.
  switch_workspace(app, WorkspaceTab::Inspect);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  // Simulation wins over Inspect when the current tab is worked out, so a flag left on would keep
  // the Simulation tab showing.
  EXPECT_FALSE(app.simulation_workspace);
  EXPECT_EQ(current_workspace_tab(app), WorkspaceTab::Inspect);
  switch_workspace(app, WorkspaceTab::Assembly);
  EXPECT_EQ(app.edit_mode, EditMode::Assembly);
  app.edit_mode = EditMode::Drawing;
  // Drawing is already the current tab, so the call has nothing to change.
  switch_workspace(app, WorkspaceTab::Drawing);
  EXPECT_EQ(app.edit_mode, EditMode::Drawing);
  wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// The Sketch tab opens the selected sketch, or a new one on the base plane; it did nothing before.
TEST(WorkspaceTabs, TheSketchTabOpensTheSelectedSketchOrANewOne) {
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  wait_for_rebuild(app);
  // Number of features before the first switch. With no feature selected the tab adds one sketch,
  // and the count must stay at before + 1 when that sketch is reopened.
  const std::size_t before = app.document->parts[0].features.size();
  switch_workspace(app, WorkspaceTab::Sketch);
  EXPECT_EQ(app.edit_mode, EditMode::Sketch);
  ASSERT_EQ(app.document->parts[0].features.size(), before + 1);
  const doc::Feature& made = app.document->parts[0].features.back();
  EXPECT_TRUE(std::holds_alternative<doc::feature_kind::Sketch>(made.kind));
  // The editor is tied to the new sketch through its id, which is also what the reopening below is
  // compared with.
  EXPECT_EQ(app.editing_feature, made.id);
  // Back in Solid with that sketch selected, the tab reopens it rather than adding another.
  switch_workspace(app, WorkspaceTab::Solid);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  // Selecting the sketch is what makes the tab reopen it; with no sketch selected the first switch
  // above made a new one.
  app.selected_feature = made.id;
  switch_workspace(app, WorkspaceTab::Sketch);
  EXPECT_EQ(app.edit_mode, EditMode::Sketch);
  EXPECT_EQ(app.editing_feature, made.id);
  EXPECT_EQ(app.document->parts[0].features.size(), before + 1);
  switch_workspace(app, WorkspaceTab::Solid);
  wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// A new sketch on the plate's top face lies on that face (z = 10) once the rebuild has placed it; it
// kept the XY plane through the origin, 10 below, and the model under it showed larger than the sketch.
TEST(WorkspaceTabs, ANewSketchOnAFaceLiesOnTheFace) {
  AppState app = init_app_state(doc::Settings{}, document_with(plate()));
  wait_for_rebuild(app);
  // The face search needs the evaluated model, which is why the rebuild was awaited first.
  ASSERT_TRUE(app.evaluation && app.evaluation->model);
  const auto& faces = app.evaluation->model->topology.faces;
  std::optional<std::uint32_t> top;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const auto [p, n] = face_plane(faces[i]);
    // A face counts as the top when its normal points up along z and its plane passes through z =
    // 10. The margins absorb rounding: 0.999 for the direction and 1e-9 for the height.
    if (n.z > 0.999 && std::abs(p.z - 10) < 1e-9) top = static_cast<std::uint32_t>(i);
  }
  ASSERT_TRUE(top);
  // Stands in for a click on the face: the index found above becomes the picked face when the
  // Sketch tab is opened.
  app.viewport.selection.picks = {render::face_pick(*top)};
  switch_workspace(app, WorkspaceTab::Sketch);
  ASSERT_EQ(app.edit_mode, EditMode::Sketch);
  // The order matters: the rebuild places the new sketch on its face, follow_sketch_plane then
  // brings the editor's plane up to date, and only after that is the plane worth reading.
  wait_for_rebuild(app);
  follow_sketch_plane(app);
  // Nine numbers: the origin at 0 to 2, then the two in-plane directions at 3 to 5 and 6 to 8. The
  // z of their cross product is [3]*[7] - [4]*[6]; for the directions (1, 0, 0) and (0, 1, 0) that
  // gives 1*1 - 0*0 = 1.
  const std::array<double, 9>& plane = app.sketch_editor->plane;
  EXPECT_NEAR(plane[2], 10.0, 1e-9);  // the origin's height
  EXPECT_NEAR(plane[3] * plane[7] - plane[4] * plane[6], 1.0, 1e-9);  // the normal's z: facing up
  switch_workspace(app, WorkspaceTab::Solid);
  wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// A context title is the name of the edited item, " - " and the workspace. Where no item can be
// found the name stays empty and the rest remains.
TEST(ContextTitleAndTabs, NamesOfTheEditingContext) {
  i18n::LanguageScope english(true);
  doc::Part p = plate();
  p.name = "Bracket";
  doc::Document d = document_with(p);
  d.assemblies.push_back(doc::Assembly{});
  d.assemblies.back().name = "Asm";
  AppState app = init_app_state(doc::Settings{}, d);
  EXPECT_EQ(context_title(app), "Bracket - Solid");
  app.part_workspace_tab = PartWorkspaceTab::Surface;
  EXPECT_EQ(context_title(app), "Bracket - Surface");
  app.simulation_workspace = true;
  EXPECT_EQ(context_title(app), "Bracket - Simulation");
  app.render_workspace = true;
  EXPECT_EQ(context_title(app), "Bracket - Render");
  app.edit_mode = EditMode::Assembly;
  // The render and simulation flags are still on, yet the title says Assembly: outside Part mode
  // the title goes by the mode, unlike current_workspace_tab.
  EXPECT_EQ(context_title(app), "Asm - Assembly");
  // An index past the document's assemblies must give an empty name and not a read outside the
  // list.
  app.active_assembly = 4;
  EXPECT_EQ(context_title(app), " - Assembly");
  app.edit_mode = EditMode::Sketch;
  // No sketch is open in an editor yet, so there is nothing to name.
  EXPECT_EQ(context_title(app), " - Sketch");
  app.editing_feature = part0(app).features[0].id;  // the sketch open in its editor names the title
  EXPECT_EQ(context_title(app), part0(app).features[0].name + " - Sketch");
  app.edit_mode = EditMode::Drawing;
  EXPECT_EQ(context_title(app), " - Drawing");

  // Tabs of the current document: the marker follows unsaved changes and open editors.
  app.edit_mode = EditMode::Part;
  app.item_tabs = {doc::document_item::Part{0}, doc::document_item::Assembly{0}};
  EXPECT_EQ(document_title(app), "Untitled");
  auto tabs = document_tab_records(app);
  ASSERT_EQ(tabs.size(), 2u);
  // The active tab follows the mode together with the active item, here Part mode and part 0.
  EXPECT_TRUE(tabs[0].active);
  EXPECT_FALSE(tabs[0].marker);
  EXPECT_TRUE(tabs[0].closable);
  app.edit_mode = EditMode::Assembly;
  // Put back from 4, so that it names the assembly of the second tab again.
  app.active_assembly = 0;
  tabs = document_tab_records(app);
  EXPECT_TRUE(tabs[1].active);
  app.edit_mode = EditMode::Part;
  // Adding a sphere makes a journal step that no save covers, which turns the marker on.
  EXPECT_TRUE(run_app_command(app, ac::Primitive{doc::primitive::Sphere{2.0}}));
  EXPECT_TRUE(document_tab_records(app)[0].marker);
  app.document_path = std::filesystem::path("/w/mount.vxtl");
  // Imitates a save without writing a file: the marker goes out once the saved revision equals the
  // journal's.
  app.saved_revision = app.journal->revision;
  tabs = document_tab_records(app);
  EXPECT_FALSE(tabs[0].marker);
  EXPECT_EQ(tabs[1].label, "Asm");  // an assembly its user named keeps that name on the tab of its saved document
  EXPECT_EQ(document_title(app), "mount");
  OpenDocument other;
  other.path = std::filesystem::path("/w/other.v2.vxtl");
  // Only the last extension is dropped, so the dot inside "other.v2" survives.
  EXPECT_EQ(open_document_title(other), "other.v2");
  wait_for_rebuild(app);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// Combine takes the selected body as its target and leaves the tools to the clicks that follow, in its
// dialog; one body is not enough.
TEST(RunAppCommand, CombineBodiesNeedsTwoAndTargetsTheSelectedOne) {
  i18n::LanguageScope english(true);
  AppState single = init_app_state(doc::Settings{}, document_with(plate()));
  // Combine counts the evaluated bodies, so the rebuild has to be finished before the command
  // runs.
  wait_for_rebuild(single);
  const auto steps = single.journal->done.size();
  EXPECT_TRUE(run_app_command(single, ac::CombineBodies{}));
  EXPECT_EQ(status_text(single), "Combine needs at least two bodies");
  EXPECT_EQ(single.status.current->kind, StatusKind::Warn);
  EXPECT_EQ(single.journal->done.size(), steps);

  AppState app = init_app_state(doc::Settings{}, document_with(two_blocks()));
  wait_for_rebuild(app);
  ASSERT_TRUE(app.evaluation);
  ASSERT_EQ(app.evaluation->bodies.size(), 2u);
  const doc::BodyId first = app.evaluation->bodies[0].id, second = app.evaluation->bodies[1].id;
  // The second body is chosen because the first is the target taken by default; with the first
  // selected, the check could not tell the two apart.
  app.selected_body = second;
  EXPECT_TRUE(run_app_command(app, ac::CombineBodies{}));
  const doc::Feature& added = part0(app).features.back();
  const auto* combine = std::get_if<doc::feature_kind::Combine>(&added.kind);
  ASSERT_NE(combine, nullptr);
  EXPECT_EQ(combine->value.target, second);
  EXPECT_TRUE(combine->value.tools.empty());
  EXPECT_EQ(status_text(app), "Combine: click the tool bodies in the view or the tree; applied when the window closes");
  EXPECT_EQ(app.status.current->kind, StatusKind::Neutral);
  EXPECT_EQ(app.dialog->feature, added.id);  // its dialog, open as new
  EXPECT_TRUE(app.dialog->is_new);
  // The feature is already one journal step while its dialog is still open and its tools are
  // empty.
  EXPECT_EQ(app.journal->done.size(), 1u);
  wait_for_rebuild(app);

  // A selected body the part does not hold (a surface's, a deleted one's) leaves the first body the target.
  AppState stray = init_app_state(doc::Settings{}, document_with(two_blocks()));
  wait_for_rebuild(stray);
  // Feature 99 does not exist in this part, so the id matches none of its bodies.
  stray.selected_body = doc::BodyId{doc::FeatureId{99}, 0};
  EXPECT_TRUE(run_app_command(stray, ac::CombineBodies{}));
  const auto* taken = std::get_if<doc::feature_kind::Combine>(&part0(stray).features.back().kind);
  ASSERT_NE(taken, nullptr);
  // The id was read from the other state. The comparison holds because both states were built from
  // the same two blocks and so give their bodies the same ids.
  EXPECT_EQ(taken->value.target, first);
  wait_for_rebuild(stray);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

}  // namespace
}  // namespace vx::app
