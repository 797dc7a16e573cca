#include "gui/frame/frame.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/browser/browser_action.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/commands/new_sketch.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/render/render_commands.hpp"
#include "app/frame/window_rules.hpp"
#include "app/settings/settings.hpp"
#include "app/start/app_start.hpp"
#include "app/state/interface_state.hpp"
#include "app/view/view_commands.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/simulation/study_scope.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/records/settings_records.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/chrome/ribbon_bar.hpp"
#include "gui/chrome/ribbon_frame.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/icons/icon_set.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "render/picking.hpp"

namespace vx::gui {
namespace {

using pennox::Rect;

struct FakeHost : WindowHost {
  std::string title;
  bool asked = false, cancelled = false, closed = false;
  void set_title(std::string_view t) override { title = t; }
  bool close_requested() override { return std::exchange(asked, false); }
  void cancel_close() override { cancelled = true; }
  void close() override { closed = true; }
};

struct Window : pennox::Harness {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  FrameState state;
  FakeHost host;
  Window() : Harness({1280, 800}) {
    ctx().input().set_shortcuts(frame_chords());
    theme::apply_theme(ctx(), theme::Settings{theme::ThemeChoice::Paper});
    draw();
  }
  void draw() {
    frame([this](pennox::Ui& root) { draw_frame_ui(app, state, host, root); });
  }
  Rect panel(std::string_view name) const {
    const auto* w = widget("panel", name);
    return w ? w->rect : Rect{};
  }
};

void touch(app::AppState& app) {
  doc::Document copy = *app.document;
  copy.parts.push_back(doc::new_part("Extra"));
  ASSERT_TRUE(app::record_replace_document(*app.journal, *app.document, std::move(copy), "touch"));
}

TEST(Frame, ChromeStacksInItsOrderWithItsSizes) {
  i18n::LanguageScope french(false);
  Window w;
  w.draw();
  EXPECT_EQ(w.panel("pennox_command_bar"), (Rect{0, 0, 1280, 38}));
  EXPECT_EQ(w.panel("document-tabs"), (Rect{0, 38, 1280, 68}));
  EXPECT_EQ(w.panel("workspaces"), (Rect{0, 68, 1280, 98}));
  EXPECT_EQ(w.panel("pennox_status_bar"), (Rect{0, 774, 1280, 800}));
  EXPECT_EQ(w.panel("pennox_pane").width(), 272.0f);
  EXPECT_EQ(w.panel("pennox_inspector").width(), 268.0f);
  const Rect ribbon = w.panel("vextrel_ribbon");
  EXPECT_EQ(ribbon.y0, 98.0f);
  // The view takes what the panes left.
  const Rect view = w.panel("vextrel-view");
  EXPECT_EQ(view.x0, 272.0f);
  EXPECT_EQ(view.x1, 1280.0f - 268.0f);
  EXPECT_EQ(view.y0, ribbon.y1);
  // The operation log lies across the window above the status bar.
  EXPECT_EQ(w.panel("vextrel-operation-log"), (Rect{0, 656, 1280, 774}));
  // Above it the timeline lies across the window too, under the panes: its 38 points and the panel's edge.
  EXPECT_EQ(w.panel("vextrel_timeline_panel"), (Rect{0, 617, 1280, 656}));
  EXPECT_EQ(w.panel("vextrel_timeline"), (Rect{0, 618, 1280, 656}));
  EXPECT_EQ(view.y1, 617.0f);
  EXPECT_EQ(w.panel("pennox_pane").y1, 617.0f);
  EXPECT_EQ(w.host.title, "Sans titre - Vextrel");
  const auto* solid = w.widget("workspace-tab", "Solide");
  ASSERT_TRUE(solid);
  EXPECT_TRUE(solid->selected);
  EXPECT_TRUE(w.widget("label", "mm · Z haut"));
  ASSERT_FALSE(w.shapes(pennox::ShapeKind::Fill, theme::palette(0).accent()).empty());
}

// The ribbon's scale is the ribbon's alone: published while it is built, the desktop's and the tablet's,
// and gone after it, so that nothing drawn later reads a scale left over.
TEST(Frame, TheRibbonScaleLastsOnlyWhileTheRibbonIsBuilt) {
  for (const bool touch : {false, true}) {
    SCOPED_TRACE(touch);
    Window w;
    w.app.ribbon_scale = 1.25f;
    if (touch) app::set_tablet_mode(w.app, true);
    w.draw();
    w.draw();
    if (!touch) {
      EXPECT_EQ(w.panel("vextrel_ribbon").height(), chrome::ribbon_height(1.25f, w.app.ribbon_labels) + 6.0f);
    }
    EXPECT_FALSE(chrome::ribbon_scale(w.ctx()).has_value());
  }
}

// A small window narrows the side panes so that the view keeps half its width: at 760 points the pane
// and the inspector a quarter each (the view was left 220 between 272 and 268); the pane alone may take
// half; a pane the user made narrower leaves the inspector the rest of that half. A wide window keeps the
// panes' own widths, which come back when it widens again.
TEST(Frame, ASmallWindowNarrowsThePanesSoTheViewKeepsHalfItsWidth) {
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  const auto width = [&](std::string_view name) { return w.panel(name).width(); };
  const struct {
    float window, remembered_left;
    bool right;
    float left, inspector, view;
  } cases[] = {{760, 272, true, 190, 190, 380},  {760, 272, false, 272, 0, 488},   {760, 120, true, 120, 260, 380},
               {1280, 272, true, 272, 268, 740}, {1000, 272, true, 250, 250, 500}, {300, 272, true, 96, 96, 108}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " wide, the pane at " << c.remembered_left << ", right "
                                    << c.right);
    w.ctx().memory().persisted<float>(pennox::hash_id(0, std::string_view("pennox_pane")), 272.0f) = c.remembered_left;
    w.app.right_pane_visible = c.right;
    w.ctx().set_window({c.window, 480}, 1.0f);
    w.frames(2, build);
    EXPECT_EQ(width("pennox_pane"), c.left);
    if (c.right) {
      EXPECT_EQ(width("pennox_inspector"), c.inspector);
    }
    EXPECT_EQ(width("vextrel-view"), c.view);
  }
  // Back in a wide window, the panes' own widths again: the narrow ones kept only while the window was.
  w.ctx().set_window({1280, 800}, 1.0f);
  w.frames(2, build);
  EXPECT_EQ(width("pennox_pane"), 272.0f);
  EXPECT_EQ(width("pennox_inspector"), 268.0f);
  app::wait_for_rebuild(w.app);
}

// A hint longer than the status bar ends before the readouts at its right end (the registry keeps it
// whole); the helix's hint ran under "mm · Z up".
TEST(Frame, ALongStatusHintEndsBeforeTheReadouts) {
  i18n::LanguageScope english(true);
  Window w;
  w.app.edit_mode = app::EditMode::Sketch3d;
  const std::string hint(app::sketch3d_tool_hint(doc::Sketch3dTool::Helix).second);
  w.app.sketch3d->status = hint;
  w.draw();
  w.draw();
  const auto* line = w.widget("status-line", hint);
  const auto* units = w.widget("label", "mm · Z up");
  ASSERT_TRUE(line && units);
  EXPECT_GT(line->rect.x1 - line->rect.x0, 400.0f) << "the hint keeps the room it has";
  EXPECT_LT(line->rect.x1, units->rect.x0);
}

// The timeline is a bar of the frame, not of the part view: it stays under the workspace in the Sketch mode
// and in the Render workspace, takes its touch form on a tablet, and is left out of the Assembly mode and of
// the phone layouts.
TEST(Frame, TheTimelineIsABarOfTheFrameUnderThePartView) {
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  const auto shown = [&](std::string_view name) { return w.widget("panel", name) != nullptr; };
  w.frames(2, build);
  EXPECT_TRUE(shown("vextrel_timeline")) << "under the part view";
  ASSERT_TRUE(app::new_sketch(w.app));
  ASSERT_EQ(w.app.edit_mode, app::EditMode::Sketch);
  w.frames(2, build);
  EXPECT_TRUE(shown("vextrel_timeline")) << "in the sketcher";
  app::close_sketch_edit(w.app, false);
  app::wait_for_rebuild(w.app);
  w.app.render_workspace = true;
  w.frames(2, build);
  EXPECT_TRUE(shown("vextrel_timeline")) << "in the Render workspace";
  w.app.render_workspace = false;
  w.app.simulation_workspace = true;
  w.frames(2, build);
  EXPECT_TRUE(shown("vextrel_timeline")) << "in the Simulation workspace";
  w.app.simulation_workspace = false;
  w.app.edit_mode = app::EditMode::Drawing;
  w.frames(2, build);
  EXPECT_TRUE(shown("vextrel_timeline")) << "in the Drawing mode";
  w.app.edit_mode = app::EditMode::Assembly;
  w.frames(2, build);
  EXPECT_FALSE(shown("vextrel_timeline")) << "in the Assembly mode";
  w.app.edit_mode = app::EditMode::Part;
  w.app.touch_layouts = true;
  w.frames(3, build);
  EXPECT_TRUE(shown("tablet-timeline")) << "a tablet: the touch form";
  EXPECT_FALSE(shown("vextrel_timeline"));
  w.ctx().set_window({1000, 560}, 1.0f);
  w.frames(3, build);
  EXPECT_FALSE(shown("tablet-timeline")) << "a phone: no timeline";
  EXPECT_FALSE(shown("vextrel_timeline"));
  app::wait_for_rebuild(w.app);
}

// The View band's rectangle, which Home, Fit and a first model keep clear of, is the one the shown view drew in
// the last frame: the part view's, none in the sketcher (no band there, so no stale one pushes a framing), the
// assembly view's band even before the assembly shows (its first framing keeps clear of it).
// The first frame starts the search for the renderers' graphics card, so that the render panel finds it
// done; the panel itself starts nothing.
TEST(Frame, TheFirstFrameLooksForTheRenderersGraphicsCard) {
  Window w;  // one frame of the part workspace, the render panel never shown
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (app::gpu_search_pending() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_FALSE(app::gpu_search_pending());
}

TEST(Frame, TheViewBandIsNotedByTheViewThatDrewIt) {
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  const auto noted = [&](std::string_view area) {
    const auto* band = w.widget("area", area);
    const auto& shown = w.app.menus->view_band_shown;
    ASSERT_TRUE(band) << area;
    ASSERT_TRUE(shown) << area;
    EXPECT_EQ(shown->bar, (std::array<float, 4>{band->rect.x0, band->rect.y0, band->rect.x1, band->rect.y1})) << area;
  };
  w.frames(3, build);
  noted("view-tools-part");
  ASSERT_TRUE(app::new_sketch(w.app));
  w.frames(2, build);
  EXPECT_FALSE(w.app.menus->view_band_shown) << "no band in the sketcher";
  app::close_sketch_edit(w.app, false);
  app::wait_for_rebuild(w.app);
  w.app.edit_mode = app::EditMode::Assembly;
  w.frames(3, build);
  ASSERT_FALSE(w.app.assembly_viewport.mesh);
  noted("view-tools-assembly");
}

TEST(Frame, TitleFollowsChangesAndTheWindowIsToldOnlyOnChange) {
  i18n::LanguageScope english(true);
  Window w;
  EXPECT_EQ(w.host.title, "Untitled - Vextrel");
  w.host.title.clear();
  w.draw();
  EXPECT_EQ(w.host.title, "");  // unchanged: not sent again
  touch(w.app);
  w.draw();
  EXPECT_EQ(w.host.title, "Untitled * - Vextrel");
  w.key(GLFW_KEY_Z, GLFW_MOD_CONTROL);
  w.frames(2, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  EXPECT_TRUE(w.app.journal->done.empty());
}

// Asked to close from the sketcher, the prompt says in an information callout that the open sketch is
// finished before the save; from the part view it says nothing of it.
TEST(Frame, TheClosePromptFromTheSketcherSaysTheSketchIsFinishedFirst) {
  i18n::LanguageScope english(true);
  const std::string_view note = "The open sketch will be finished before saving.";
  Window w;
  touch(w.app);
  w.host.asked = true;
  w.frames(2, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  ASSERT_TRUE(app::unsaved_prompt_pending(w.app));
  EXPECT_FALSE(w.widget("callout", note));
  app::answer_unsaved_prompt(w.app, app::PromptChoice::Cancel, false);
  ASSERT_TRUE(app::new_sketch(w.app));
  w.host.asked = true;
  w.frames(2, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  ASSERT_TRUE(app::unsaved_prompt_pending(w.app));
  EXPECT_TRUE(w.widget("callout", note));
}

// While a body's menu shows its colour line the part view keeps the selection out of a click's reach: the
// click that closes the menu leaves it; the next one in the view clears it.
TEST(Frame, TheBodysColourLineKeepsTheViewsSelectionFromAClick) {
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  w.app.document->parts[0] = features::testing::plate();
  app::request_rebuild(w.app);
  app::wait_for_rebuild(w.app);
  w.frames(4, build);
  const auto* body = w.widget("tree-row", "p0/body/2.0");
  ASSERT_TRUE(body);
  w.move(body->rect.center());
  w.press(1);
  w.release(1);
  w.frames(4, build);
  ASSERT_TRUE(w.widget("colour-button", "body-color")) << "the body's menu with its colour line";
  const std::vector<render::ModelPick> picked{render::face_pick(3)};
  w.app.viewport.selection.picks = picked;
  const auto* view = w.widget("view", "part-view");
  ASSERT_TRUE(view);
  const pennox::Vec2 at{view->rect.x1 - 80.0f, view->rect.center().y};
  w.click(at);
  w.frames(3, build);
  EXPECT_FALSE(w.widget("colour-button", "body-color")) << "the click closed the menu";
  EXPECT_EQ(w.app.viewport.selection.picks, picked) << "with the colour line shown";
  w.click(at);
  w.frames(3, build);
  EXPECT_TRUE(w.app.viewport.selection.picks.empty()) << "once the menu has gone";
}

// A body chosen in the tree stands through the frame that follows: a click reaching the view then (on
// the plate, where the view would pick a face) leaves it; a click once the hold has passed is the view's.
TEST(Frame, AClickInTheViewRightAfterATreeSelectionLeavesIt) {
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  w.app.document->parts[0] = features::testing::plate();
  app::request_rebuild(w.app);
  app::wait_for_rebuild(w.app);
  w.frames(4, build);
  const auto* view = w.widget("view", "part-view");
  ASSERT_TRUE(view);
  const pennox::Vec2 on_plate = view->rect.center();
  const doc::BodyId body{doc::FeatureId{2}, 0};
  const auto chosen = [&] { return w.app.body_selected && w.app.selected_body == body; };
  ASSERT_TRUE(app::apply_browser_action(w.app, app::browser_action::SelectSolid{body}));
  ASSERT_TRUE(chosen());
  w.click(on_plate);
  w.frames(2, build);
  EXPECT_TRUE(chosen()) << "the tree's choice stands";
  EXPECT_TRUE(w.app.viewport.selection.picks.empty());
  w.frames(2, build);
  w.click(on_plate);
  w.frames(3, build);
  EXPECT_FALSE(w.app.viewport.selection.picks.empty()) << "the view's own click, later, picks the face";
}

TEST(Frame, CloseWithChangesPromptsAndCancelKeepsTheWindow) {
  i18n::LanguageScope english(true);
  Window w;
  touch(w.app);
  w.host.asked = true;
  w.draw();
  EXPECT_TRUE(w.host.cancelled);
  EXPECT_FALSE(w.host.closed);
  w.draw();
  const auto* cancel = w.widget("button", "Cancel");
  ASSERT_TRUE(cancel);
  w.click(cancel->rect.center());
  w.frames(3, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  EXPECT_FALSE(app::unsaved_prompt_pending(w.app));
  EXPECT_FALSE(w.host.closed);
  // Asked again: Don't save lets the window close.
  w.host.asked = true;
  w.frames(2, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  const auto* dont = w.widget("button", "Don't save");
  ASSERT_TRUE(dont);
  w.click(dont->rect.center());
  w.frames(3, [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); });
  EXPECT_TRUE(w.host.closed);
}

TEST(Frame, CloseWithNothingToLoseClosesAtOnce) {
  Window w;
  w.host.asked = true;
  w.draw();
  EXPECT_FALSE(w.host.cancelled);
  EXPECT_TRUE(w.host.closed);
}

// Until the file dialog lands, a path field stands in (typing into it is a window test): Escape drops the
// dialog, and the file keys work again.
TEST(Frame, PathFieldStandsInForTheFileDialog) {
  i18n::LanguageScope english(true);
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  w.key(GLFW_KEY_S, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT);
  w.frames(3, build);
  ASSERT_TRUE(w.app.files->dialog);
  w.key(GLFW_KEY_ESCAPE);
  w.frames(3, build);
  EXPECT_FALSE(w.app.files->dialog);

  // The file keys work again: the dialog no longer blocks them.
  w.key(GLFW_KEY_O, GLFW_MOD_CONTROL);
  w.frames(3, build);
  ASSERT_TRUE(w.app.files->dialog);
  EXPECT_FALSE(w.app.files->dialog->save);
}


// The chrome around the part view: the cube turns the view, the band names it, the timeline shows the
// history and the command bar's undo names the step it undoes.
// The simulation workspace lights its selected condition's faces on the part view it shares before meshing;
// back in the Solid workspace the part shows no such face.
TEST(Frame, AConditionsFacesAreLitOnlyInTheSimulationWorkspace) {
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{20, 10, 4};
  doc::Feature feature;
  feature.id = doc::FeatureId{1};
  feature.name = "Box1";
  feature.kind = doc::feature_kind::Primitive{std::move(box)};
  ASSERT_TRUE(app::insert_feature(w.app, std::move(feature)));
  app::wait_for_rebuild(w.app);
  app::switch_workspace(w.app, app::WorkspaceTab::Simulation);
  doc::Simulation study = app::active_study(w.app);
  study.supports = {{"Fixed1", {*app::sim_face_at(w.app, 2)}, doc::support_type::Fixed{}}};
  app::commit_study_change(w.app, std::move(study), "setup", false);
  w.app.simulation->selected_condition = app::SelectedCondition{app::ConditionKind::Support, 0};
  w.frames(3, build);
  EXPECT_EQ(w.app.viewport.highlighted_faces, (std::vector<std::uint32_t>{2}));
  app::switch_workspace(w.app, app::WorkspaceTab::Solid);
  w.frames(2, build);
  EXPECT_TRUE(w.app.viewport.highlighted_faces.empty());
  app::wait_for_rebuild(w.app);
}

// Every workspace of a part, at the desktop and the tablet layouts: each icon the chrome names exists, none
// drawn as the question mark that stands in for an unknown name.
TEST(Frame, EveryWorkspacesIconsExist) {
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  const std::uint64_t before = icons::fallback_count();
  for (const bool tablet : {false, true}) {
    w.app.touch_layouts = tablet;
    for (const auto& [tab, label] : app::workspace_list(w.app)) {
      app::switch_workspace(w.app, tab);
      w.frames(2, build);
      EXPECT_EQ(icons::fallback_count(), before) << label << (tablet ? " (tablet)" : "");
    }
    app::switch_workspace(w.app, app::WorkspaceTab::Solid);
    w.frames(2, build);
  }
  app::wait_for_rebuild(w.app);
}

TEST(Frame, ViewCubeTimelineAndUndoAroundThePartView) {
  i18n::LanguageScope english(true);
  Window w;
  const auto build = [&](pennox::Ui& root) { draw_frame_ui(w.app, w.state, w.host, root); };
  const Rect view = w.panel("vextrel-view");
  const auto* cube = w.widget("view-cube", "part");
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->rect, (Rect{view.x1 - 108, view.y0 + 10, view.x1 - 12, view.y0 + 106}));
  EXPECT_TRUE(w.widget("label", "PART · SOLID"));

  // At the home view the Top face's centre stands 20 points above the cube's centre.
  w.click({view.x1 - 60, view.y0 + 38});
  w.frames(3, build);
  EXPECT_NEAR(w.app.viewport.camera.pitch, 1.5707964f, 1e-4);
  EXPECT_NEAR(w.app.viewport.camera.yaw, -1.5707964f, 1e-4);
  EXPECT_TRUE(w.widget("label", "View : Top"));

  // A 50-point drag on the cube orbits by the pointer's motion, frame by frame, and the view's own drag
  // does not add to it.
  render::Viewport expected = w.app.viewport;
  const render::OrbitCamera expected_start = expected.camera;
  for (int i = 0; i < 5; ++i) (void)app::apply_view_command(expected, app::view_command::Orbit{10.0f, 0.0f});
  w.move({view.x1 - 60, view.y0 + 58});
  w.frames(1, build);
  w.press();
  w.frames(1, build);
  for (int i = 1; i <= 5; ++i) {
    w.move({view.x1 - 60 + 10.0f * i, view.y0 + 58});
    w.frames(1, build);
  }
  w.release();
  w.frames(2, build);
  EXPECT_NEAR(w.app.viewport.camera.yaw, expected.camera.yaw, 1e-4);
  EXPECT_NEAR(w.app.viewport.camera.pitch, expected.camera.pitch, 1e-4);
  EXPECT_NEAR(w.app.viewport.camera.roll, expected.camera.roll, 1e-4);
  EXPECT_NE(w.app.viewport.camera, expected_start);
  // Turned off the Top view, the line under the title has no view to name and is not drawn at all.
  EXPECT_FALSE(w.widget("label", "View : Top"));
  EXPECT_FALSE(w.widget("label", "View : "));

  // Home puts the isometric view back.
  const auto* home = w.widget("button", "view-home-part");
  ASSERT_TRUE(home);
  w.click(home->rect.center());
  w.frames(3, build);
  EXPECT_NEAR(w.app.viewport.camera.pitch, 0.615f, 1e-4);

  // The timeline is the bar under the view; undo names the last step.
  const auto* bar = w.widget("panel", "vextrel_timeline");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->rect.y0, view.y1 + 1.0f);
  EXPECT_EQ(bar->rect.height(), 38.0f);
  touch(w.app);
  w.frames(2, build);
  const auto* undo = w.widget("button", "undo-2");
  ASSERT_TRUE(undo);
  EXPECT_TRUE(undo->enabled);
  w.click(undo->rect.center());
  w.frames(3, build);
  EXPECT_TRUE(w.app.journal->done.empty());
  EXPECT_FALSE(w.app.journal->undone.empty());
}

// A touch reaching the window widens the render layer's picks too (the sketch curves a dialog takes, the
// edges, the assembly view), as it does the toolkit's; the flag is put back for the cases after this one.
TEST(FrameInput, ATouchWidensTheRenderLayersPicks) {
  const bool before = render::TOUCH_INPUT_SEEN.exchange(false);
  EXPECT_EQ(render::edge_pick_tolerance(), 7.0f);
  pennox::InputQueue input;
  raw_input_hook(input, {}, 0.0);
  EXPECT_EQ(render::edge_pick_tolerance(), 7.0f) << "no touch, no change";
  const TouchEvent tap{1, pennox::TouchPhase::Start, 100.0f, 100.0f, 0.0};
  raw_input_hook(input, std::span<const TouchEvent>(&tap, 1), 0.0);
  EXPECT_EQ(render::edge_pick_tolerance(), 14.0f);
  const TouchEvent lift{1, pennox::TouchPhase::End, 100.0f, 100.0f, 0.05};
  raw_input_hook(input, std::span<const TouchEvent>(&lift, 1), 0.05);
  render::TOUCH_INPUT_SEEN = before;
}

}  // namespace
}  // namespace vx::gui
