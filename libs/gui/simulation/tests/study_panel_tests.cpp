// The study panel and the simulation view in the toolkit's harness: the status and hints of an empty
// study, a support's row selected and its kind changed, a typed growth as one undo step, the view's
// highlighted faces following the selected condition, the running optimisation's chart, numbers driven
// by expressions, and the study view's band.
#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/simulation/study_checks.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/simulation/study_scope.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/study_helpers.hpp"
#include "gui/simulation/simulation_view.hpp"
#include "gui/simulation/study_panel.hpp"
#include "jobs/channel.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "quorlax/core/study.hpp"
#include "tessellate/model_pick.hpp"

namespace vx::gui::simulation {
namespace {

using pennox::Ui;

app::AppState box_state() {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{20, 10, 4};
  doc::Feature feature;
  feature.id = doc::FeatureId{1};
  feature.name = "Box1";
  feature.kind = doc::feature_kind::Primitive{std::move(box)};
  EXPECT_TRUE(app::insert_feature(app, std::move(feature)));
  app::wait_for_rebuild(app);
  return app;
}

struct Panel {
  pennox::Harness h{{1280, 1600}};  // the whole panel, which the inspector scrolls
  app::AppState app = box_state();
  Panel() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui pane = root.child(pennox::Rect{1000, 0, 1280, 1600}, pennox::Layout::column());
      study_panel(app, pane);
    });
  }
  bool shows(std::string_view text) const {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text))
      if (shape.text == text) return true;
    return false;
  }
  void click(std::string_view role, std::string_view label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames(3);
  }
  std::size_t undo_steps() const { return app.journal->done.size(); }
};

TEST(StudyPanel, AnEmptyStudyShowsItsStatusAndHintsAndOneBodyHidesTheBodySections) {
  i18n::LanguageScope english(true);
  Panel p;
  p.frames(2);
  EXPECT_TRUE(p.h.widget("callout", "Not meshed yet"));
  EXPECT_TRUE(p.h.widget("callout", "Pick faces, then a support or a load from the ribbon."));
  EXPECT_TRUE(p.h.widget("drop-down", "simulation-material"));
  EXPECT_TRUE(p.shows("Young's modulus"));
  EXPECT_FALSE(p.shows("Per body"));
  EXPECT_FALSE(p.shows("Optimized bodies"));
  EXPECT_FALSE(p.h.widget("button", "simulation-detect-contacts")) << "one body and no contact";
  EXPECT_TRUE(p.shows("not meshed"));
}

// The material list: closed, it names the study's material, also one that no built-in entry names (from
// a file or a tool); open, it offers the built-in materials only, none of them chosen for it.
TEST(StudyPanel, TheMaterialListNamesTheStudysOwnMaterial) {
  i18n::LanguageScope english(true);
  Panel p;
  doc::Simulation study = app::active_study(p.app);
  study.material = doc::SimMaterial{"Alloy X", 70000.0, 0.33, 2700.0, 250.0};
  app::commit_study_change(p.app, std::move(study), "setup", false);
  p.frames(2);
  const pennox::WidgetInfo* list = p.h.widget("drop-down", "simulation-material");
  ASSERT_TRUE(list);
  const pennox::Rect closed = list->rect;
  bool named = false;
  for (const pennox::Shape& shape : p.h.shapes(pennox::ShapeKind::Text))
    named = named || (shape.text == "Alloy X" && closed.contains(shape.rect.center()));
  EXPECT_TRUE(named) << "the closed list names the study's material";
  p.click("drop-down", "simulation-material");
  const std::vector<doc::SimMaterial> builtin = quorlax::builtin_sim_materials();
  ASSERT_FALSE(builtin.empty());
  for (const doc::SimMaterial& m : builtin) {
    const pennox::WidgetInfo* entry = p.h.widget("menu_check", m.name);
    ASSERT_TRUE(entry) << m.name;
    EXPECT_FALSE(entry->selected) << m.name;
  }
  EXPECT_FALSE(p.h.widget("menu_check", "Alloy X"));
  EXPECT_FALSE(p.h.widget("menu_check", "-"));
}

// The per-body list of two boxes: a body whose own material is none of the names has no entry checked
// and goes back to the study's material by its first entry; a body holding a listed name with other
// values shows that name checked, and chosen again takes the list's values.
TEST(StudyPanel, APerBodyMaterialChosenAgainIsAssignedAndAnUnlistedOneGoesBackToTheStudys) {
  i18n::LanguageScope english(true);
  Panel p;
  doc::PrimitiveFeature second;
  second.shape = doc::primitive::Box{5, 5, 5};
  second.translation = {40, 0, 0};
  second.op = doc::BooleanOp::NewBody;
  doc::Feature feature;
  feature.id = doc::FeatureId{2};
  feature.name = "Box2";
  feature.kind = doc::feature_kind::Primitive{std::move(second)};
  ASSERT_TRUE(app::insert_feature(p.app, std::move(feature)));
  app::wait_for_rebuild(p.app);
  const app::StudyScope scope = app::current_study_scope(p.app);
  ASSERT_EQ(scope->size(), 2u);
  const app::ScopeBody body = scope->front();
  const std::string list = fmt::format("body-material:{}.{}", body.body.feature.value, body.body.index);
  const std::vector<doc::SimMaterial> builtin = quorlax::builtin_sim_materials();
  ASSERT_FALSE(builtin.empty());
  doc::SimMaterial altered = builtin.front();
  altered.density += 100.0;
  struct Case {
    const char* name;
    doc::SimMaterial own;
    std::string entry;
    std::optional<doc::SimMaterial> after;
  };
  for (const Case& c : {Case{"unlisted", doc::SimMaterial{"Alloy X", 70000.0, 0.33, 2700.0, 250.0}, "Study material",
                             std::nullopt},
                        Case{"listed with other values", altered, builtin.front().name, builtin.front()}}) {
    SCOPED_TRACE(c.name);
    doc::Simulation study = app::active_study(p.app);
    doc::set_body_material(study, body.path, body.body, std::optional(c.own));
    app::commit_study_change(p.app, std::move(study), "setup", false);
    p.frames(2);
    const std::size_t steps = p.undo_steps();
    p.click("drop-down", list);
    const pennox::WidgetInfo* study_entry = p.h.widget("menu_check", "Study material");
    ASSERT_TRUE(study_entry);
    EXPECT_FALSE(study_entry->selected) << "the body has a material of its own";
    const pennox::WidgetInfo* entry = p.h.widget("menu_check", c.entry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->selected, c.after.has_value());
    p.click("menu_check", c.entry);
    EXPECT_EQ(p.undo_steps(), steps + 1);
    const doc::SimMaterial* own =
        app::own_body_material(app::study_body_identity(body), app::active_study(p.app).body_materials);
    EXPECT_EQ(own ? std::optional(*own) : std::nullopt, c.after);
  }
}

TEST(StudyPanel, ARowSelectsEditsItsConditionAndTheViewLightsItsFaces) {
  i18n::LanguageScope english(true);
  Panel p;
  doc::Simulation study = app::active_study(p.app);
  study.supports = {{"Fixed1", {*app::sim_face_at(p.app, 0), *app::sim_face_at(p.app, 1)}, doc::support_type::Fixed{}}};
  app::commit_study_change(p.app, std::move(study), "setup", false);
  p.frames(2);
  p.click("nav_item", "Fixed1 · 2 face(s)");
  ASSERT_EQ(p.app.simulation->selected_condition, (app::SelectedCondition{app::ConditionKind::Support, 0}));
  EXPECT_EQ(selected_condition_faces(p.app), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(p.h.widget("callout", "Click faces in the view to add or remove them."));

  const std::size_t before = p.undo_steps();
  p.click("segment", "Sliding");
  EXPECT_TRUE(std::holds_alternative<doc::support_type::Normal>(app::active_study(p.app).supports[0].kind));
  EXPECT_EQ(p.undo_steps(), before + 1);

  p.click("nav_item", "Fixed1 · 2 face(s)");
  EXPECT_FALSE(p.app.simulation->selected_condition) << "a click on the selected row clears it";
  EXPECT_TRUE(selected_condition_faces(p.app).empty());
}

TEST(StudyPanel, TypedMeshValuesAreOneStepEachAndAutomaticSizeGivesAConcreteOne) {
  i18n::LanguageScope english(true);
  Panel p;
  p.frames(2);
  const std::size_t before = p.undo_steps();
  // The growth is a drag field: a sideways drag moves it by 0.01 a point, the whole drag one step.
  const double growth = app::active_study(p.app).mesh.grading;
  const pennox::Rect field = p.h.widget("drag-field", "mesh.grading")->rect;
  p.h.move(field.center());
  p.frames(1);
  p.h.press();
  for (int i = 1; i <= 10; ++i) {
    p.h.move({field.center().x + 2.0f * static_cast<float>(i), field.center().y});
    p.frames(1);
  }
  p.h.release();
  p.frames(3);
  EXPECT_NEAR(app::active_study(p.app).mesh.grading, growth + 0.2, 0.025) << "20 points dragged";
  EXPECT_EQ(p.undo_steps(), before + 1);

  // A click opens it for typing; the typed value joins the section's step.
  p.click("drag-field", "mesh.grading");
  ASSERT_TRUE(p.h.widget("text-field", "mesh.grading")) << "open for typing";
  p.h.key(GLFW_KEY_A, GLFW_MOD_CONTROL);
  p.h.key(GLFW_KEY_LEFT_CONTROL);
  p.frames(2);
  p.h.type("0.5");
  p.frames(2);
  p.h.key(GLFW_KEY_ENTER);
  p.frames(3);
  EXPECT_DOUBLE_EQ(app::active_study(p.app).mesh.grading, 0.5);
  EXPECT_EQ(p.undo_steps(), before + 1);

  // The local size button says what it sets under the pointer.
  const pennox::WidgetInfo* local = p.h.widget("button", "simulation-add-local-size");
  ASSERT_TRUE(local);
  p.h.move(local->rect.center());
  p.frames(2);
  EXPECT_TRUE(p.h.widget("tooltip", "Element size on the picked faces"));

  EXPECT_TRUE(p.h.widget("check-box", "mesh.automatic")->selected);
  EXPECT_FALSE(p.h.widget("number-field", "mesh.size"));
  p.click("check-box", "mesh.automatic");
  EXPECT_DOUBLE_EQ(app::active_study(p.app).mesh.size, 5.0) << "5 mm before any mesh";
  EXPECT_TRUE(p.h.widget("number-field", "mesh.size"));
}

TEST(StudyPanel, ARunningOptimisationChartsItsHistoryFromTheSecondIteration) {
  i18n::LanguageScope english(true);
  Panel p;
  auto channel = jobs::make_channel<app::TopologyMessage>();
  p.app.simulation->optimisation_job.emplace(
      app::OptimisationJob{std::move(channel.receiver), {}, {}, {}, {}, {}, std::nullopt, 60});
  auto& history = p.app.simulation->optimisation_job->history;
  history = {{40.0, 0.9}};
  p.frames(2);
  EXPECT_TRUE(p.h.widget("callout", "Working"));
  EXPECT_FALSE(p.h.widget("button", "simulation-convergence")) << "one iteration draws no chart";

  history = {{40.0, 0.9}, {30.0, 0.6}, {std::nan(""), 0.5}, {20.0, 0.4}};
  p.frames(2);
  const pennox::WidgetInfo* caption = p.h.widget("button", "simulation-convergence");
  ASSERT_TRUE(caption);
  EXPECT_TRUE(caption->selected);
  EXPECT_TRUE(p.shows("4 iterations \u00b7 compliance 20.0000 mJ"));
  const theme::Palette& palette = theme::active_palette();
  const auto lines = [&](pennox::Color c) { return p.h.shapes(pennox::ShapeKind::Line, c).size(); };
  // Three volume segments, and the compliance curve broken around its missing value.
  EXPECT_EQ(lines(palette.text_muted()), 3u);
  EXPECT_EQ(lines(palette.accent()), 1u);
  p.click("button", "simulation-convergence");
  EXPECT_EQ(lines(palette.text_muted()) + lines(palette.accent()), 0u) << "the caption folds the chart away";
  EXPECT_FALSE(p.h.widget("button", "simulation-convergence")->selected);
}

// Before meshing the study view shows the part view and lights the selected condition's faces on it; the
// part view shown by another workspace must not keep them.
TEST(SimulationView, TheConditionsLitFacesStayInTheStudyView) {
  pennox::Harness h{{1000, 700}};
  app::AppState app = box_state();
  doc::Simulation study = app::active_study(app);
  study.supports = {{"Fixed1", {*app::sim_face_at(app, 0)}, doc::support_type::Fixed{}}};
  app::commit_study_change(app, std::move(study), "setup", false);
  app.simulation->selected_condition = app::SelectedCondition{app::ConditionKind::Support, 0};
  h.frames(2, [&](Ui& root) {
    Ui view = root.child(pennox::Rect{0, 0, 1000, 700}, pennox::Layout::column());
    simulation_view(app, view);
  });
  EXPECT_EQ(app.viewport.highlighted_faces, (std::vector<std::uint32_t>{0}));
  app::leave_simulation_view(app);
  EXPECT_TRUE(app.viewport.highlighted_faces.empty());
  app.viewport.highlighted_faces = {3};  // lit by another view since
  app::leave_simulation_view(app);
  EXPECT_EQ(app.viewport.highlighted_faces, (std::vector<std::uint32_t>{3})) << "only what the study view lit";
}

// Results kept out of date stay in the study view. While the part is as they were solved on, a face picked
// on their mesh goes to the selected condition; once the part has changed, that mesh's faces are not the
// design's: none is lit or taken, and the status line asks to mesh again.
TEST(SimulationView, PicksOnResultsOutOfDateNameFacesOnlyWhileThePartIsAsTheyWereSolvedOn) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{1000, 700}};
  app::AppState app = box_state();
  doc::Simulation study = app::active_study(app);
  study.mesh.size = 4.0;
  study.supports = {{"Fixed1", {*app::sim_face_at(app, 0)}, doc::support_type::Fixed{}}};
  study.loads = {{"Force1", {*app::sim_face_at(app, 1)}, doc::load_type::Force{{0.0, 0.0, -100.0}}}};
  app::commit_study_change(app, std::move(study), "setup", false);
  app::start_simulation_action(app, app::SimAction::Solve);
  for (int i = 0; i < 20000 && (app::simulation_busy(*app.simulation) || app.simulation->action_after_meshing); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    app::poll_simulation_jobs(app);
  }
  ASSERT_TRUE(app::simulation_results_current(app));
  study = app::active_study(app);
  study.mesh.size = 3.0;
  app::commit_study_change(app, std::move(study), "finer", false);
  app.simulation->selected_condition = app::SelectedCondition{app::ConditionKind::Support, 0};
  auto frames = [&] {
    h.frames(2, [&](Ui& root) {
      Ui view = root.child(pennox::Rect{0, 0, 1000, 700}, pennox::Layout::column());
      simulation_view(app, view);
    });
  };
  frames();  // the skin installed first: a new skin lets the selection go
  app.simulation->viewport.selection.picks = {{tessellate::kFacePick, 2}};
  frames();
  EXPECT_EQ(app::active_study(app).supports[0].faces.size(), 2u) << "the pick went to the support";
  EXPECT_EQ(app.simulation->viewport.highlighted_faces, (std::vector<std::uint32_t>{0, 2}));

  doc::Feature wider = app.document->parts[0].features[0];
  std::get<doc::primitive::Box>(std::get<doc::feature_kind::Primitive>(wider.kind).value.shape).width = 30;
  app::commit_feature_edit(app, wider, false);
  app::wait_for_rebuild(app);
  ASSERT_TRUE(app::simulation_results_shown(app));
  ASSERT_FALSE(app::stored_mesh_faces_current(app));
  frames();
  app.simulation->viewport.selection.picks = {{tessellate::kFacePick, 3}};
  frames();
  EXPECT_EQ(app::active_study(app).supports[0].faces.size(), 2u) << "a face of the old mesh went to the support";
  EXPECT_TRUE(app.simulation->viewport.selection.picks.empty());
  EXPECT_TRUE(app.simulation->viewport.highlighted_faces.empty());
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "Mesh again to pick faces of the current design");
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

// The study view's band: the projection is the application's, so the part and assembly views follow it.
TEST(SimulationView, TheBandsProjectionIsTheApplicationsAndAStandardViewIsNamed) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{1000, 700}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = box_state();
  const auto draw = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui view = root.child(pennox::Rect{0, 0, 1000, 700}, pennox::Layout::column());
      simulation_view(app, view);
    });
  };
  const auto press = [&](std::string_view role, std::string_view label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    draw(3);
  };
  draw(3);
  EXPECT_TRUE(h.widget("label", "Part \u00b7 Simulation"));
  ASSERT_FALSE(app.orthographic);
  press("segment", "Orthographic");
  EXPECT_TRUE(app.orthographic);
  EXPECT_TRUE(app.viewport.camera.orthographic);
  EXPECT_TRUE(app.assembly_viewport.camera.orthographic);
  press("view-band", "top");
  EXPECT_EQ(app.simulation->view_label, "Top");
  bool named = false;
  for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text)) named = named || shape.text == "Top";
  EXPECT_TRUE(named);
}

// A load's number driven by an expression: switched on from its value, typed, evaluated, and switched
// off again keeping the last value. The bindings are the part's, by the study's keys.
TEST(StudyPanel, AnExpressionDrivesALoadComponentUntilItIsSwitchedOff) {
  i18n::LanguageScope english(true);
  Panel p;
  doc::Simulation study = app::active_study(p.app);
  study.loads = {{"Force1", {*app::sim_face_at(p.app, 1)}, doc::load_type::Force{{0.0, 0.0, -1000.0}}}};
  app::commit_study_change(p.app, std::move(study), "setup", false);
  p.app.simulation->selected_condition = app::SelectedCondition{app::ConditionKind::Load, 0};
  p.frames(2);
  const auto bindings = [&] { return p.app.document->parts[0].bindings; };
  const std::size_t before = p.undo_steps();
  p.click("button", "\u0192x:Force1.z");
  ASSERT_EQ(bindings(), (std::vector<doc::Binding>{{doc::FeatureId{}, "Force1.z", "-1000"}}));
  EXPECT_EQ(p.undo_steps(), before + 1);
  EXPECT_TRUE(p.h.widget("button", "\u0192x:Force1.z")->selected);
  EXPECT_FALSE(p.h.widget("number-field", "Force1.z")) << "the expression replaces the value";
  EXPECT_TRUE(p.h.widget("number-field", "Force1.x"));

  p.click("text-field", "Force1.z");
  p.h.key(GLFW_KEY_A, GLFW_MOD_CONTROL);
  p.h.key(GLFW_KEY_LEFT_CONTROL);
  p.frames(2);
  p.h.type("-2*250");
  p.frames(4);
  ASSERT_EQ(bindings(), (std::vector<doc::Binding>{{doc::FeatureId{}, "Force1.z", "-2*250"}}));
  EXPECT_EQ(p.undo_steps(), before + 1) << "the typed characters merge into the switch's step";
  EXPECT_TRUE(p.h.widget("label", "= \u2212500.000"));
  app::wait_for_rebuild(p.app);
  const auto* force = std::get_if<doc::load_type::Force>(&p.app.simulation_copy->loads[0].kind);
  ASSERT_TRUE(force);
  EXPECT_DOUBLE_EQ(force->value[2], -500.0);

  // Switched off, the study keeps the expression's value; the binding goes in the same frame.
  p.h.key(GLFW_KEY_ENTER);
  p.frames(2);
  p.click("button", "\u0192x:Force1.z");
  EXPECT_TRUE(bindings().empty());
  const auto* kept = std::get_if<doc::load_type::Force>(&app::active_study(p.app).loads[0].kind);
  ASSERT_TRUE(kept);
  EXPECT_DOUBLE_EQ(kept->value[2], -500.0);
  EXPECT_EQ(p.undo_steps(), before + 3) << "the study, then the bindings";
  EXPECT_TRUE(p.h.widget("number-field", "Force1.z"));
}

// A size driven by a binding is not automatic; ticking the box drops the binding too, a step each.
TEST(StudyPanel, AutomaticSizeRemovesTheBindingThatDroveTheSize) {
  i18n::LanguageScope english(true);
  Panel p;
  doc::Part part = p.app.document->parts[0];
  part.bindings = {{doc::FeatureId{}, "mesh.size", "3"}};
  ASSERT_TRUE(doc::edit_part(*p.app.journal, *p.app.document, part, "bind", false));
  p.frames(2);
  EXPECT_FALSE(p.h.widget("check-box", "mesh.automatic")->selected) << "stored 0, but a binding drives it";
  EXPECT_TRUE(p.h.widget("label", "= 3.000"));
  const std::size_t before = p.undo_steps();
  p.click("check-box", "mesh.automatic");
  EXPECT_TRUE(p.app.document->parts[0].bindings.empty());
  EXPECT_DOUBLE_EQ(app::active_study(p.app).mesh.size, 0.0);
  EXPECT_EQ(p.undo_steps(), before + 1) << "the stored size was already 0: the bindings' step alone";
  EXPECT_TRUE(p.h.widget("check-box", "mesh.automatic")->selected);
}

// A local size driven by a parameter shows the bound value in its row, not the stored number.
TEST(StudyPanel, ABoundLocalSizeRowShowsTheValueOfItsBinding) {
  i18n::LanguageScope english(true);
  Panel p;
  doc::Simulation study = app::active_study(p.app);
  study.mesh.local = {{"Local1", {*app::sim_face_at(p.app, 1)}, 5.0}};
  app::commit_study_change(p.app, std::move(study), "setup", false);
  doc::Part part = p.app.document->parts[0];
  part.bindings = {{doc::FeatureId{}, "Local1.size", "0.5 * 3"}};
  ASSERT_TRUE(doc::edit_part(*p.app.journal, *p.app.document, part, "bind", false));
  ASSERT_TRUE(app::request_rebuild(p.app));
  app::wait_for_rebuild(p.app);
  ASSERT_DOUBLE_EQ(app::checked_study(p.app).mesh.local[0].size, 1.5);
  p.frames(2);
  EXPECT_TRUE(p.shows("Local1 \u00B7 1 face(s) \u00B7 1.50 mm"));
  EXPECT_FALSE(p.shows("Local1 \u00B7 1 face(s) \u00B7 5.00 mm"));
}

}  // namespace
}  // namespace vx::gui::simulation

namespace vx::gui::simulation {
namespace {

// Each expression field drags by its own speed: 20 points sideways move a force by 200 N, the mesh size
// by 2 mm, the kept volume by 0.2, the minimum thickness by 1 mm and a support's imposed U by 0.2 mm.
TEST(StudyPanel, ExpressionFieldsDragByTheirSpeeds) {
  i18n::LanguageScope english(true);
  Panel p;
  doc::Simulation study = app::active_study(p.app);
  study.mesh.size = 5.0;
  study.topology.volume_fraction = 0.3;
  study.loads = {{"Force1", {*app::sim_face_at(p.app, 1)}, doc::load_type::Force{{0.0, 0.0, -100.0}}}};
  study.supports = {{"Moved1", {*app::sim_face_at(p.app, 0)}, doc::support_type::Displacement{{1.0, std::nullopt, std::nullopt}}}};
  app::commit_study_change(p.app, std::move(study), "setup", false);
  const struct {
    const char* key;
    app::ConditionKind condition;
    double moved;
    double (*value)(const doc::Simulation&);
  } fields[] = {
      {"Force1.x", app::ConditionKind::Load, 200.0,
       [](const doc::Simulation& s) { return std::get<doc::load_type::Force>(s.loads[0].kind).value[0]; }},
      {"Moved1.x", app::ConditionKind::Support, 0.2,
       [](const doc::Simulation& s) { return *std::get<doc::support_type::Displacement>(s.supports[0].kind).value[0]; }},
      {"mesh.size", app::ConditionKind::Load, 2.0, [](const doc::Simulation& s) { return s.mesh.size; }},
      {"topology.volume_fraction", app::ConditionKind::Load, 0.2,
       [](const doc::Simulation& s) { return s.topology.volume_fraction; }},
      {"topology.filter_radius", app::ConditionKind::Load, 1.0,
       [](const doc::Simulation& s) { return s.topology.filter_radius; }},
  };
  for (const auto& f : fields) {
    p.app.simulation->selected_condition = app::SelectedCondition{f.condition, 0};
    p.frames(2);
    const pennox::WidgetInfo* w = p.h.widget("number-field", f.key);
    ASSERT_TRUE(w) << f.key;
    const pennox::Rect field = w->rect;
    const double before = f.value(app::active_study(p.app));
    p.h.move(field.center());
    p.frames(1);
    p.h.press();
    for (int i = 1; i <= 10; ++i) {
      p.h.move({field.center().x + 2.0f * static_cast<float>(i), field.center().y});
      p.frames(1);
    }
    p.h.release();
    p.frames(3);
    EXPECT_NEAR(f.value(app::active_study(p.app)) - before, f.moved, 0.15 * f.moved) << f.key;
  }
}

// The material's numbers are written in the panel's language: Poisson's ratio with a decimal comma in
// French.
TEST(StudyPanel, MaterialNumbersFollowTheLanguage) {
  i18n::LanguageScope french(false);
  Panel p;
  p.frames(2);
  const std::optional<doc::SimMaterial> material = app::study_material(p.app);
  ASSERT_TRUE(material);
  const std::string nu = i18n::format_number_in(material->nu, 3, false);
  ASSERT_NE(nu.find(','), std::string::npos);
  EXPECT_TRUE(p.shows(nu)) << nu;
}

}  // namespace
}  // namespace vx::gui::simulation
