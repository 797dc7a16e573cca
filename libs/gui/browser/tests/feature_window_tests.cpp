#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>
#include <fstream>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "app/browser/browser_action.hpp"
#include "app/commands/creation.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/state/dialog_session.hpp"
#include "app/dialogs/face_rows.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/browser/feature_window.hpp"
#include "gui/dialogs/feature_rows.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "render/camera_ops.hpp"
#include "render/viewport.hpp"

namespace vx::browser {
namespace {

using namespace std::chrono_literals;
using pennox::Ui;
namespace fk = doc::feature_kind;

// A tall screen: the window's rows all in sight without scrolling.
struct Window {
  pennox::Harness h{{1280.0f, 1400.0f}};
  app::AppState app;
  pennox::Rect view{272, 174, 1012, 1374};
  explicit Window(doc::Part part) : app(make(std::move(part))) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  }
  ~Window() {
    app::wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
  }
  static app::AppState make(doc::Part part) {
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    app::AppState app = app::init_app_state(doc::Settings{}, std::move(d));
    app::request_rebuild(app);
    app::wait_for_rebuild(app);
    return app;
  }
  // As a click in the tree does.
  void open(std::uint32_t id) {
    app.selected_feature = doc::FeatureId{id};
    app::follow_selected_feature(app);
    frames(4);
  }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      app::follow_selected_feature(app);
      feature_window(app, root.ctx(), view);
    });
  }
  void click(const char* role, std::string_view label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames(3);
  }
  // A number row opens for typing on the click's release and takes the keys a frame or two later.
  void click_to_type(const char* role, std::string_view label) {
    click(role, label);
    for (int i = 0; i < 6; ++i) {
      const pennox::WidgetInfo* typing = h.widget("text-field", label);
      if (typing && typing->selected) break;
      frames(1);
    }
  }
  bool painted(std::string_view text) const {
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      if (s.text == text) return true;
    return false;
  }
  const doc::Feature& feature(std::uint32_t id) { return *doc::find_feature(app.document->parts[0], doc::FeatureId{id}); }
  std::size_t steps() const { return app.journal->done.size(); }
};

TEST(FeatureWindow, HeaderRowsAndANameTypedOverFramesIsOneStep) {
  i18n::LanguageScope french(false);
  Window w(features::testing::plate());
  w.open(2);
  // The kind is named by the Type row, under the name and above the Body row.
  const pennox::WidgetInfo* name = w.h.widget("text-field", "feature-name:2");
  const pennox::WidgetInfo* type = w.h.widget("label", "feature-type");
  const pennox::WidgetInfo* body = w.h.widget("drop-down", "body-target2");  // a union works on a body
  ASSERT_TRUE(name && type && body);
  EXPECT_GT(type->rect.y0, name->rect.y1 - 0.5f);
  EXPECT_LT(type->rect.y1, body->rect.y0 + 0.5f);
  EXPECT_TRUE(w.painted("Type"));
  EXPECT_TRUE(w.painted("Extrusion"));
  EXPECT_TRUE(w.h.widget("number-field", "depth"));      // the extrusion's own rows
  EXPECT_TRUE(w.h.widget("button", "feature-suppress"));

  w.click("text-field", "feature-name:2");
  for (const char* part : {"Pl", "at", "e"}) {
    w.h.type(part);
    w.frames(1);
  }
  w.h.key(GLFW_KEY_ENTER);
  w.frames(3);
  EXPECT_EQ(w.feature(2).name, "Plate");
  EXPECT_EQ(w.steps(), 1u);

  // Only blanks: the stored name stays and no step is made.
  w.click("text-field", "feature-name:2");
  w.h.type("   ");
  w.frames(1);
  w.h.key(GLFW_KEY_ENTER);
  w.frames(3);
  EXPECT_EQ(w.feature(2).name, "Plate");
  EXPECT_EQ(w.steps(), 1u);
}

// The title row starts with the kind's picture at 16 points in the accent colour, then the name; the row
// keeps its height.
TEST(FeatureWindow, TheTitleRowShowsTheKindsIconBeforeTheName) {
  pennox::NumberedUploads uploads;
  pennox::TextureCache cache{uploads};
  pennox::install_texture_cache(&cache);
  {
    i18n::LanguageScope english(true);
    Window w(features::testing::plate());
    w.h.ctx().set_record_shapes(true);
    w.open(2);
    const pennox::WidgetInfo* title = w.h.widget("drag-handle", "feature-properties-title");
    ASSERT_TRUE(title);
    const std::string& name = w.feature(2).name;
    const pennox::Shape* text = nullptr;
    for (const pennox::Shape& s : w.h.ctx().shapes())
      if (s.kind == pennox::ShapeKind::Text && s.text == name && title->rect.contains(s.rect.center())) text = &s;
    ASSERT_TRUE(text) << name;
    int icons = 0;
    for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Image, theme::active_palette().accent())) {
      if (!title->rect.contains(s.rect.center())) continue;
      ++icons;
      EXPECT_FLOAT_EQ(s.rect.width(), 16.0f);
      EXPECT_FLOAT_EQ(s.rect.height(), 16.0f);
      EXPECT_LE(s.rect.x1, text->rect.x0) << "before the name";
      EXPECT_NEAR(s.rect.center().y, text->rect.center().y, 1.5f);
    }
    EXPECT_EQ(icons, 1);
    EXPECT_LE(title->rect.height(), 28.0f);
  }
  pennox::install_texture_cache(nullptr);
}

TEST(FeatureWindow, ASketchShowsItsPlaneAndOpensFromItsButton) {
  i18n::LanguageScope english(true);
  Window w(features::testing::plate());
  w.open(1);
  EXPECT_TRUE(w.painted("Sketch"));
  EXPECT_TRUE(w.painted("XY"));
  EXPECT_TRUE(w.painted("Constraints"));
  EXPECT_FALSE(w.h.widget("drop-down", "body-target1"));  // a sketch works on no body
  EXPECT_TRUE(w.h.widget("number-field", "offset"));
  w.click("button", "property-edit-sketch");
  EXPECT_EQ(w.app.edit_mode, app::EditMode::Sketch);
  EXPECT_EQ(w.app.editing_feature, doc::FeatureId{1});
}

// Under the title: a sketch's constraint state, and a feature past the timeline marker is not evaluated.
TEST(FeatureWindow, StateNotesUnderTheTitle) {
  i18n::LanguageScope english(true);
  Window w(features::testing::plate());
  const auto sketch_note = [&] {
    int n = 0;
    for (const pennox::WidgetInfo& c : w.h.ctx().widgets())
      if (c.role == "callout" && (c.label.ends_with("degree(s) of freedom") || c.label == "Fully constrained sketch" ||
                                  c.label == "Conflicting sketch"))
        ++n;
    return n;
  };
  const char* after_marker = "Feature after the timeline marker: not evaluated.";
  w.open(1);
  EXPECT_EQ(sketch_note(), 1);
  EXPECT_FALSE(w.h.widget("callout", after_marker));
  EXPECT_TRUE(w.h.widget("callout", "feature-note"));

  w.app.rollback_marker = {true, 1};
  w.open(2);
  EXPECT_TRUE(w.h.widget("callout", after_marker));
  EXPECT_EQ(sketch_note(), 0);  // an extrusion has no constraint state
}

TEST(FeatureWindow, ABoxsSizesAndTheActionBar) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{10, 10, 10};
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Box3", false, fk::Primitive{box}, std::nullopt});
  part.next_id = 4;
  Window w(std::move(part));
  w.open(3);
  ASSERT_TRUE(w.h.widget("number-field", "width"));
  EXPECT_TRUE(w.h.widget("number-field", "height"));
  EXPECT_TRUE(w.h.widget("number-field", "z"));
  w.click_to_type("number-field", "width");
  w.h.type("25");
  w.frames(1);
  w.h.key(GLFW_KEY_ENTER);
  w.frames(3);
  EXPECT_EQ(std::get<doc::primitive::Box>(std::get<fk::Primitive>(w.feature(3).kind).value.shape).width, 25);
  EXPECT_EQ(w.steps(), 1u);

  // Each action is its icon and its text, both in the secondary text colour, left to right on rows within
  // the window.
  const pennox::WidgetInfo* window = w.h.widget("window", "feature-properties");
  ASSERT_TRUE(window);
  const pennox::Color secondary = theme::active_palette().text_secondary();
  float last_x = 0.0f, last_y = 0.0f;
  for (const auto& [id, text] : {std::pair{"feature-suppress", "Suppress"}, std::pair{"feature-up", "Move up"},
                                 std::pair{"feature-down", "Move down"}, std::pair{"feature-delete", "Delete"}}) {
    const pennox::WidgetInfo* button = w.h.widget("button", id);
    ASSERT_TRUE(button) << id;
    bool label = false, icon = false;
    for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Text, secondary))
      label = label || (s.text == text && button->rect.contains(s.rect.center()));
    for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Image, secondary))
      icon = icon || button->rect.contains(s.rect.center());
    EXPECT_TRUE(label) << id;
    EXPECT_TRUE(icon) << id;
    EXPECT_LE(button->rect.x1, window->rect.x1) << id;
    EXPECT_TRUE(button->rect.y0 > last_y + 0.5f || button->rect.x0 >= last_x) << id << ": after the one before";
    last_x = button->rect.x1;
    last_y = button->rect.y0;
  }

  // Down on the last feature does nothing; Up moves it before the extrusion as one step.
  w.click("button", "feature-down");
  EXPECT_EQ(w.steps(), 1u);
  w.click("button", "feature-up");
  EXPECT_EQ(w.app.document->parts[0].features[1].id, doc::FeatureId{3});
  EXPECT_EQ(w.steps(), 2u);
  w.click("button", "feature-suppress");
  EXPECT_TRUE(w.feature(3).suppressed);
  app::wait_for_rebuild(w.app);
  w.frames(3);
  EXPECT_TRUE(w.h.widget("callout", "feature-suppressed"));
}

TEST(FeatureWindow, AMoveTheHistoryRefusesLeavesItAsItWas) {
  i18n::LanguageScope english(true);
  Window w(features::testing::plate());
  w.open(1);
  w.click("button", "feature-down");  // the extrusion uses the sketch
  EXPECT_EQ(w.app.document->parts[0].features[0].id, doc::FeatureId{1});
  EXPECT_EQ(w.steps(), 0u);
  ASSERT_TRUE(w.app.status.current);
  EXPECT_NE(w.app.status.current->text.find(" must come after "), std::string::npos) << w.app.status.current->text;
}

TEST(FeatureWindow, OkKeepsTheWorkAndDiscardTakesItBack) {
  i18n::LanguageScope english(true);
  Window w(features::testing::plate());
  w.open(2);
  w.click("button", "feature-suppress");
  EXPECT_TRUE(w.feature(2).suppressed);
  w.click("button", "feature-ok");
  EXPECT_TRUE(w.feature(2).suppressed);
  EXPECT_FALSE(app::dialog_feature(w.app));
  EXPECT_FALSE(w.app.selected_feature);

  w.open(2);
  w.click("button", "feature-suppress");
  EXPECT_FALSE(w.feature(2).suppressed);
  w.click("button", "feature-discard");
  EXPECT_TRUE(w.feature(2).suppressed);  // back to where the window opened
  EXPECT_EQ(w.steps(), 1u);
}

// The title row's buttons: the discard's "x" at 16 points in the danger colour and the confirm's check at
// 18 in the success colour, each framed in a cell of at least 24 points.
TEST(FeatureWindow, TheTitleButtonsSizeAndTintTheirIcons) {
  Window w(features::testing::plate());
  w.open(2);
  const theme::Palette& p = theme::active_palette();
  for (const auto& [label, side, colour] :
       {std::tuple{"feature-discard", 16.0f, p.danger()}, std::tuple{"feature-ok", 18.0f, p.success()}}) {
    const pennox::WidgetInfo* b = w.h.widget("button", label);
    ASSERT_TRUE(b) << label;
    EXPECT_GE(b->rect.width(), 24.0f) << label;
    EXPECT_GE(b->rect.height(), 24.0f) << label;
    int icons = 0;
    for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Image, colour)) {
      if (!b->rect.contains(s.rect.center())) continue;
      ++icons;
      EXPECT_FLOAT_EQ(s.rect.width(), side) << label;
      EXPECT_FLOAT_EQ(s.rect.height(), side) << label;
    }
    EXPECT_EQ(icons, 1) << label;
  }
}

TEST(FeatureWindow, AnExtrusionsLimitSidesAndTaper) {
  i18n::LanguageScope english(true);
  Window w(features::testing::plate());
  w.open(2);
  const auto extrude = [&] { return std::get<fk::Extrude>(w.feature(2).kind).value; };
  EXPECT_TRUE(w.painted("Sketch1"));  // the sketch row
  EXPECT_TRUE(w.h.widget("number-field", "start"));
  EXPECT_TRUE(w.h.widget("number-field", "taper"));
  EXPECT_TRUE(w.h.widget("number-field", "depth"));
  EXPECT_FALSE(w.h.widget("number-field", "end_offset"));

  w.click("segment", "2 sides");
  EXPECT_EQ(extrude().extent, doc::Extent::TwoSides);
  EXPECT_EQ(extrude().depth2, 10.0) << "the second side starts at the first";
  w.frames(2);
  EXPECT_TRUE(w.h.widget("number-field", "depth2"));
  // Top to bottom: start offset, Side 1, taper, Side 2.
  const auto top = [&](const char* role, std::string_view id) {
    const pennox::WidgetInfo* info = w.h.widget(role, id);
    EXPECT_TRUE(info) << id;
    return info ? info->rect.y0 : 0.0f;
  };
  EXPECT_LT(top("number-field", "start"), top("number-field", "depth"));
  EXPECT_LT(top("number-field", "depth"), top("number-field", "taper"));
  EXPECT_LT(top("number-field", "taper"), top("number-field", "depth2"));
  EXPECT_LT(top("number-field", "depth2"), top("segment", "2 sides"));
  // The operation follows the side choice as the two choices stand when nothing else comes between them.
  const auto gap = [](const pennox::Harness& h) {
    const pennox::WidgetInfo* side = h.widget("segment", "2 sides");
    const pennox::WidgetInfo* op = h.widget("segment", "Union");
    EXPECT_TRUE(side && op);
    return side && op ? op->rect.y0 - side->rect.y1 : 0.0f;
  };
  {
    pennox::Harness alone{{400.0f, 400.0f}};
    theme::apply_theme(alone.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    doc::Extent extent = doc::Extent::TwoSides;
    doc::BooleanOp op = doc::BooleanOp::Union;
    alone.frames(2, [&](Ui& root) {
      Ui column = root.child({0, 0, 300, 400}, pennox::Layout::column());
      (void)gui::dialogs::extrude_side_choice(column, extent);
      (void)gui::dialogs::operation_choice(column, op);
    });
    EXPECT_NEAR(gap(w.h), gap(alone), 0.5f);
  }

  // Up to: XY until another target is picked, with the end offset and its hint.
  w.click("segment", "To");
  ASSERT_TRUE(std::holds_alternative<doc::extrude_limit::To>(extrude().limit));
  EXPECT_EQ(std::get<doc::extrude_limit::To>(extrude().limit).value, (doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}}));
  w.frames(2);
  EXPECT_TRUE(w.h.widget("drop-down", "extrude-to2"));
  EXPECT_TRUE(w.h.widget("number-field", "end_offset"));
  EXPECT_FALSE(w.h.widget("number-field", "depth"));
  EXPECT_LT(top("number-field", "start"), top("drop-down", "extrude-to2"));
  EXPECT_LT(top("drop-down", "extrude-to2"), top("number-field", "end_offset"));
  EXPECT_LT(top("number-field", "end_offset"), top("number-field", "taper"));
  const auto shows = [&](std::string_view start) {
    for (const pennox::Shape& t : w.h.shapes(pennox::ShapeKind::Text))
      if (t.text.starts_with(start)) return true;
    return false;
  };
  EXPECT_TRUE(shows("Positive: the extrusion")) << "the end offset's hint";
  EXPECT_EQ(w.steps(), 2u);

  w.click_to_type("number-field", "taper");
  w.h.type("-120");
  w.frames(1);
  w.h.key(GLFW_KEY_ENTER);
  w.frames(3);
  EXPECT_EQ(extrude().taper, -89.0) << "held at its least";
}

// An extrusion added with no sketch selected waits for one: its row says so, in both languages, rather than
// naming a feature 0 the part never had.
TEST(FeatureWindow, AnExtrusionWithNoSketchChosenShowsItIsToPick) {
  for (const bool english : {true, false}) {
    i18n::LanguageScope language(english);
    Window w(features::testing::plate());
    doc::ExtrudeFeature e;
    e.depth = 10.0;
    ASSERT_TRUE(app::insert_feature_with_dialog(w.app, fk::Extrude{e}));
    w.frames(4);
    EXPECT_TRUE(w.painted(english ? "(to pick)" : "(a choisir)"));
    EXPECT_FALSE(w.painted("F0"));
  }
}

TEST(FeatureWindow, ARevolvesAngleStopsAtAFullTurnAndItsAxisIsChosen) {
  i18n::LanguageScope english(true);
  doc::RevolveFeature revolve;
  revolve.sketch = doc::FeatureId{1};
  revolve.angle = 90;
  revolve.axis = doc::revolve_axis::SketchY{};
  doc::Part part = features::testing::part_of(
      {features::testing::sketch_feature(1, features::testing::rectangle(10, 0, 5, 5)),
       doc::Feature{doc::FeatureId{2}, "Revolve2", false, fk::Revolve{revolve}, std::nullopt}});
  Window w(std::move(part));
  w.open(2);
  const auto revolved = [&] { return std::get<fk::Revolve>(w.feature(2).kind).value; };
  ASSERT_TRUE(w.h.widget("drop-down", "revolve-axis2"));
  EXPECT_TRUE(w.painted("Sketch Y axis"));
  w.click_to_type("number-field", "angle");
  w.h.type("400");
  w.frames(1);
  w.h.key(GLFW_KEY_ENTER);
  w.frames(3);
  EXPECT_EQ(revolved().angle, 360.0);
  EXPECT_EQ(w.steps(), 1u);

  w.click("drop-down", "revolve-axis2");
  w.click("menu_check", "Sketch X axis");
  EXPECT_EQ(revolved().axis, (doc::RevolveAxis{doc::revolve_axis::SketchX{}}));
  EXPECT_EQ(w.steps(), 2u);
}

TEST(FeatureWindow, ACombinesTargetToolsAndDeleteBodysList) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::two_blocks();
  const doc::BodyId first{doc::FeatureId{2}, 0}, second{doc::FeatureId{4}, 0}, gone{doc::FeatureId{12}, 0};
  part.features.push_back(doc::Feature{doc::FeatureId{5}, "Combine5", false,
                                       fk::Combine{doc::CombineFeature{first, {gone}, doc::BooleanOp::Union, false}},
                                       std::nullopt});
  part.next_id = 6;
  Window w(std::move(part));
  w.open(5);
  const auto combine = [&] { return std::get<fk::Combine>(w.feature(5).kind).value; };
  ASSERT_TRUE(w.h.widget("drop-down", "combine-target"));
  EXPECT_FALSE(w.h.widget("check-box", "body-listed:2.0")) << "the target is no tool";
  ASSERT_TRUE(w.h.widget("check-box", "body-listed:12.0")) << "a tool gone from the model keeps its row";
  EXPECT_TRUE(w.painted("F12.0"));
  w.click("check-box", "body-listed:12.0");
  EXPECT_TRUE(combine().tools.empty());
  w.click("check-box", "body-listed:4.0");
  EXPECT_EQ(combine().tools, (std::vector<doc::BodyId>{second}));
  EXPECT_EQ(w.steps(), 2u);

  // The tool chosen as target leaves the tools in the same step.
  w.click("drop-down", "combine-target");
  const pennox::WidgetInfo* entry = nullptr;
  for (const pennox::WidgetInfo& i : w.h.ctx().widgets())
    if (i.role == "menu_check" && !entry) entry = &i;
  ASSERT_TRUE(entry);
  const std::vector<app::BodyOption> candidates = app::body_operation_candidates(w.app, w.feature(5).kind);
  ASSERT_GE(candidates.size(), 2u);
  w.click("menu_check", candidates[1].label);
  EXPECT_EQ(combine().target, second);
  EXPECT_TRUE(combine().tools.empty());
  EXPECT_EQ(w.steps(), 3u);
  w.click("segment", "Cut");
  EXPECT_EQ(combine().op, doc::BooleanOp::Difference);
  w.click("check-box", "combine-keep-tools");
  EXPECT_TRUE(combine().keep_tools);
  EXPECT_EQ(w.steps(), 5u);
}

// A value and its binding changed in one frame are two undo steps; retyping the expression joins its step.
TEST(FeatureWindow, AnEditAndItsBindingAreTwoStepsAndTypingTheExpressionIsOne) {
  i18n::LanguageScope english(true);
  Window w(features::testing::plate());
  w.open(2);
  const auto depth = [&] { return std::get<fk::Extrude>(w.feature(2).kind).value.depth; };
  const auto bindings = [&] { return w.app.document->parts[0].bindings; };
  w.click_to_type("number-field", "depth");
  w.h.type("5*3");
  w.frames(1);
  w.h.key(GLFW_KEY_ENTER);
  w.frames(3);
  EXPECT_EQ(depth(), 15.0);
  ASSERT_EQ(bindings().size(), 1u);
  EXPECT_EQ(bindings()[0].expression, "5*3");
  EXPECT_EQ(w.steps(), 2u) << "the value, then the binding";

  ASSERT_TRUE(w.h.widget("text-field", "depth"));
  w.click("text-field", "depth");
  w.h.key(GLFW_KEY_END);
  for (const char* c : {"+", "1"}) {
    w.h.type(c);
    w.frames(2);
  }
  EXPECT_EQ(bindings()[0].expression, "5*3+1");
  EXPECT_EQ(w.steps(), 2u) << "the typing joins the binding's step";

  // Back to a fixed value: the field keeps the expression's value, then the binding goes.
  w.click("button", "bind/depth");
  EXPECT_TRUE(bindings().empty());
  EXPECT_EQ(depth(), 16.0);
  EXPECT_EQ(w.steps(), 4u);
  app::undo_redo(w.app, false);
  EXPECT_EQ(bindings().size(), 1u) << "one undo gives the binding back";
  EXPECT_EQ(depth(), 16.0);
}

TEST(FeatureWindow, TheFacesADeleteFaceCannotDeleteAreRed) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  doc::DeleteFaceFeature del;
  del.faces = {doc::FaceRef{"F2/top", {}}, doc::FaceRef{"F2/side0", {}}};
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Delete3", false, fk::DeleteFace{del}, std::nullopt});
  part.next_id = 4;
  Window w(std::move(part));
  // The run's word on it: one of the two faces quoted as failing.
  features::PartEvaluation failed = *w.app.evaluation;
  std::erase_if(failed.statuses, [](const auto& s) { return s.first == doc::FeatureId{3}; });
  failed.statuses.push_back({doc::FeatureId{3}, features::feature_status::Failed{"face \u00abF2/side0\u00bb stays", {}}});
  w.app.evaluation = std::make_shared<const features::PartEvaluation>(std::move(failed));
  w.open(3);
  bool red = false;
  for (const pennox::Shape& t : w.h.shapes(pennox::ShapeKind::Text, theme::active_palette().danger()))
    red = red || t.text == "Face 2  \u00b7  F2/side0";
  EXPECT_TRUE(red);
  EXPECT_TRUE(w.painted("Face 1  \u00b7  F2/top"));
  bool hint = false;
  for (const pennox::Shape& t : w.h.shapes(pennox::ShapeKind::Text)) hint = hint || t.text.starts_with("The faces in red");
  EXPECT_TRUE(hint);
}

TEST(FeatureWindow, AnImportsItemIsChosenAmongTheFilesBodies) {
  i18n::LanguageScope english(true);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vx-import-item-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path stl = dir / "tetra.stl";
  {
    std::ofstream out(stl);
    out << "solid tetra\n";
    const double v[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& f : faces) {
      out << " facet normal 0 0 0\n  outer loop\n";
      for (int k : f) out << "   vertex " << v[k][0] << " " << v[k][1] << " " << v[k][2] << "\n";
      out << "  endloop\n endfacet\n";
    }
    out << "endsolid tetra\n";
  }
  const auto part_with = [](std::string path) {
    doc::ImportFeature import;
    import.path = std::move(path);
    import.format = doc::FileFormat::Stl;
    import.options.tolerance = 1e-6;
    return features::testing::part_of({doc::Feature{doc::FeatureId{1}, "Import1", false, fk::Import{import}, std::nullopt}});
  };
  {
    Window w(part_with(stl.string()));
    w.open(1);
    ASSERT_TRUE(w.h.widget("drop-down", "import-item1"));
    EXPECT_TRUE(w.painted("Whole file"));
    w.click("drop-down", "import-item1");
    const pennox::WidgetInfo* body = nullptr;
    for (const pennox::WidgetInfo& i : w.h.ctx().widgets())
      if (i.role == "menu_check" && i.label != "Whole file") body = &i;
    ASSERT_TRUE(body) << "the file's one body";
    w.click("menu_check", std::string(body->label));
    EXPECT_EQ(std::get<fk::Import>(w.feature(1).kind).value.item, doc::Index{0});
    EXPECT_EQ(w.steps(), 1u);

    // The tolerance drags by a millionth a point, in one step, and never down to 0.
    const auto drag_tolerance = [&](std::initializer_list<float> travel) {
      const pennox::WidgetInfo* field = w.h.widget("drag-field", "import-tolerance");
      EXPECT_TRUE(field);
      if (!field) return;
      const pennox::Vec2 from = field->rect.center();
      w.h.move(from);
      w.h.press();
      w.frames(2);
      for (const float dx : travel) {
        w.h.move({from.x + dx, from.y});
        w.frames(1);
      }
      w.h.release();
      w.frames(3);
    };
    drag_tolerance({5.0f, 10.0f, 20.0f});
    EXPECT_NEAR(std::get<fk::Import>(w.feature(1).kind).value.options.tolerance, 21e-6, 1e-12);
    EXPECT_EQ(w.steps(), 2u);
    EXPECT_TRUE(w.h.widget("drop-down", "import-item1")) << "the item row stays while the file is read again";
    drag_tolerance({-50.0f, -200.0f});
    EXPECT_DOUBLE_EQ(std::get<fk::Import>(w.feature(1).kind).value.options.tolerance, 1e-9);
  }
  {
    Window w(part_with((dir / "missing.stl").string()));
    w.open(1);
    EXPECT_FALSE(w.h.widget("drop-down", "import-item1")) << "a file that cannot be read has no item row";
    EXPECT_TRUE(w.h.widget("check-box", "import-heal")) << "the other rows stay";
  }
  std::filesystem::remove_all(dir);
}

TEST(FeatureWindow, AShellChosenInTheTreeHasItsClickMode) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  doc::ShellFeature shell;
  shell.thickness = 1.0;
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Shell3", false, fk::Shell{shell}, std::nullopt});
  part.next_id = 4;
  Window w(std::move(part));
  w.open(3);
  EXPECT_TRUE(w.h.widget("number-field", "thickness"));
  w.click("segment", "Thickness per face");
  EXPECT_EQ(app::shell_pick_mode(w.app), app::ShellPickMode::ThicknessPerFace);
  EXPECT_EQ(w.steps(), 0u) << "the click mode is no edit";
}

TEST(FeatureWindow, AFilletsStylesAndEdgeSets) {
  i18n::LanguageScope french(false);
  doc::Part part = features::testing::plate();
  doc::FinishFeature fillet;
  fillet.value = 2.0;
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Conge3", false, fk::Fillet{fillet}, std::nullopt});
  part.next_id = 4;
  Window w(std::move(part));
  w.open(3);
  EXPECT_FALSE(w.painted("toutes")) << "an empty list rounds no edge";
  EXPECT_TRUE(w.painted("Principal 2 : aucune arete"));
  EXPECT_FALSE(w.h.widget("number-field", "value2"));
  w.click("segment", "Variable");
  const auto finish = [&] { return std::get<fk::Fillet>(w.feature(3).kind).value; };
  EXPECT_EQ(finish().value2, 2.0);  // the end radius starts at the radius
  w.frames(3);
  EXPECT_TRUE(w.h.widget("number-field", "value2"));

  for (int i = 0; i < 3; ++i) {
    w.click("button", "edge-set-add");
    w.frames(2);
  }
  EXPECT_EQ(finish().sets.size(), 3u);
  EXPECT_EQ(w.app.dialog->edge_set, 3u);
  ASSERT_TRUE(w.h.widget("button", "edge-set:3"));
  EXPECT_TRUE(w.h.widget("button", "edge-set:3")->selected);
  EXPECT_EQ(finish().sets[0].value, 2.0);  // a new set starts at the main value
  // A set's value drags by 0.05 a point, in one step, and never below 0.001.
  const auto drag_set = [&](std::initializer_list<float> travel) {
    const pennox::WidgetInfo* field = w.h.widget("drag-field", "edge-set-value:1");
    ASSERT_TRUE(field) << "a drag value, not a typed field";
    const pennox::Vec2 from = field->rect.center();
    w.h.move(from);
    w.h.press();
    w.frames(2);
    for (const float dx : travel) {
      w.h.move({from.x + dx, from.y});
      w.frames(1);
    }
    w.h.release();
    w.frames(3);
  };
  drag_set({8.0f, 14.0f, 20.0f});
  EXPECT_NEAR(finish().sets[0].value, 3.0, 1e-9);
  EXPECT_EQ(w.steps(), 5u);  // the style, three sets added, one drag
  drag_set({-40.0f, -200.0f});
  EXPECT_DOUBLE_EQ(finish().sets[0].value, 0.001);
  EXPECT_EQ(w.steps(), 6u);
  // Removing set 2 while set 3 is active makes the main list the active one.
  w.click("button", "edge-set-remove:2");
  w.frames(2);
  EXPECT_EQ(finish().sets.size(), 2u);
  EXPECT_EQ(w.app.dialog->edge_set, 0u);
  EXPECT_TRUE(w.h.widget("button", "edge-set:0")->selected);
  EXPECT_EQ(w.steps(), 7u);  // the style, three sets added, two drags, one removed
}


// A form's smoothness is a slider from 1 to 4 with its level beside it; a press at either end sets that end,
// one step each, and a press that keeps the level records nothing.
TEST(FeatureWindow, AFormsSmoothnessIsASliderFromOneToFour) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::plate();
  doc::FormFeature form;
  form.smoothness = 2;
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Form3", false, fk::Form{form}, std::nullopt});
  part.next_id = 4;
  Window w(std::move(part));
  w.open(3);
  EXPECT_TRUE(w.painted("empty"));
  const pennox::WidgetInfo* slider = w.h.widget("slider", "form-smoothness");
  ASSERT_TRUE(slider) << "a slider, not a number field";
  const pennox::Rect track = slider->rect;
  const auto level = [&] { return std::get<fk::Form>(w.feature(3).kind).value.smoothness; };
  EXPECT_TRUE(w.painted("2"));
  for (const auto& [x, kept, steps] : {std::tuple{track.x1 - 1.0f, 4u, 1u}, std::tuple{track.x1 - 1.0f, 4u, 1u},
                                       std::tuple{track.x0 + 1.0f, 1u, 2u}}) {
    SCOPED_TRACE(kept);
    w.h.click({x, track.center().y});
    w.frames(3);
    EXPECT_EQ(level(), kept);
    EXPECT_EQ(w.steps(), steps);
  }
  EXPECT_TRUE(w.painted("1"));
}

// A feature the ribbon just added opens the same window as one chosen in the tree: its name, type,
// body and kind rows, and the action bar; discard takes the insertion back.
TEST(FeatureWindow, AFeatureJustAddedShowsItsPropertyRows) {
  i18n::LanguageScope english(true);
  Window w(features::testing::plate());
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{10, 10, 10};
  const std::size_t before = w.steps();
  const std::optional<doc::FeatureId> added = app::insert_feature_with_dialog(w.app, fk::Primitive{box});
  ASSERT_TRUE(added);
  const doc::FeatureId id = *added;
  w.frames(4);
  ASSERT_TRUE(app::dialog_feature(w.app));
  EXPECT_TRUE(w.app.dialog->is_new);
  EXPECT_TRUE(w.h.widget("window", "feature-properties"));
  EXPECT_TRUE(w.h.widget("label", "feature-type"));
  EXPECT_TRUE(w.h.widget("text-field", "feature-name:" + std::to_string(id.value)));
  EXPECT_TRUE(w.h.widget("number-field", "width"));
  EXPECT_TRUE(w.h.widget("button", "feature-suppress"));
  w.click("button", "feature-discard");
  EXPECT_FALSE(doc::find_feature(w.app.document->parts[0], id));
  EXPECT_EQ(w.steps(), before);
}

// Under the view's top band at its right when there is room, beside the cube when not; a short view scrolls
// the body so that the window still ends 8 above the view's bottom.
TEST(FeatureWindow, FloatsAtTheViewsTopRightAndScrollsWithinAShortView) {
  i18n::LanguageScope french(false);
  Window w(features::testing::plate());
  w.frames(2);
  EXPECT_FALSE(w.h.widget("window", "feature-properties")) << "nothing selected";
  w.open(2);
  const pennox::WidgetInfo* window = w.h.widget("window", "feature-properties");
  ASSERT_TRUE(window);
  EXPECT_FLOAT_EQ(window->rect.x0, 1012 - 12 - 300);
  EXPECT_FLOAT_EQ(window->rect.y0, 174 + 118);
  EXPECT_FLOAT_EQ(window->rect.width(), 300);
  const float content = w.app.dialog->window_content_height;
  EXPECT_GT(content, 200.0f);
  EXPECT_GT(w.app.dialog->window_chrome_height, 20.0f);

  w.view = {272, 174, 1012, 474};  // 300 high: no room under the band
  w.frames(4);
  window = w.h.widget("window", "feature-properties");
  ASSERT_TRUE(window);
  EXPECT_FLOAT_EQ(window->rect.x0, 1012 - 146 - 300);
  EXPECT_FLOAT_EQ(window->rect.y0, 174 + 10);
  EXPECT_LE(window->rect.y1, 474 - 8 + 0.5f);
  const pennox::WidgetInfo* body = w.h.widget("scroll-area", "feature-properties-body");
  ASSERT_TRUE(body);
  EXPECT_LT(body->rect.height(), content) << "the body scrolls";
  EXPECT_NEAR(w.app.dialog->window_content_height, content, 0.5f) << "the content is measured whole";
}

// The window goes beside the model rather than the model beside the window: a sketch alone (as an
// extrusion's profile waiting for its click) under the window's place at the right sends it to the view's
// left, the camera staying; chosen once for the edit, it stays there when the model moves; the next edit,
// the model clear of the right, finds it at the right.
TEST(FeatureWindow, StandsBesideTheModelWhichStays) {
  i18n::LanguageScope english(true);
  namespace ft = features::testing;
  Window w(ft::part_of({ft::sketch_feature(1, ft::rectangle(0, 0, 40, 30))}));
  const std::array<float, 4> view{w.view.x0, w.view.y0, w.view.x1, w.view.y1};
  const std::vector<std::array<float, 3>> corners{{0, 0, 0}, {40, 30, 0}};
  ASSERT_TRUE(render::fit_camera(w.app.viewport.camera, corners));
  w.app.viewport.camera.distance *= 3.0f;
  render::camera_pan(w.app.viewport.camera, 220, -380, w.view.height());
  const auto model = app::model_screen_box(w.app, view);
  ASSERT_TRUE(model);
  ASSERT_GT((*model)[2], w.view.x1 - 312) << "the sketch stands where the window goes";
  ASSERT_LT((*model)[2], w.view.x1) << "and in the view";
  ASSERT_LT((*model)[1], w.view.y0 + 400) << "level with the window";
  ASSERT_GT((*model)[3], w.view.y0 + 130) << "level with the window";
  const render::OrbitCamera before = w.app.viewport.camera;
  w.open(1);
  const auto window = [&] { return w.h.widget("window", "feature-properties")->rect; };
  ASSERT_TRUE(w.h.widget("window", "feature-properties"));
  EXPECT_FLOAT_EQ(window().x0, w.view.x0 + 8);
  EXPECT_FLOAT_EQ(window().y0, w.view.y0 + 118);
  EXPECT_EQ(w.app.viewport.camera, before) << "the model stays";

  render::camera_pan(w.app.viewport.camera, -440, 0, w.view.height());
  w.frames(3);
  EXPECT_FLOAT_EQ(window().x0, w.view.x0 + 8) << "the window does not follow the model";

  w.click("button", "feature-ok");
  w.open(1);
  EXPECT_FLOAT_EQ(window().x0, w.view.x1 - 12 - 300) << "the next edit places it anew";
}

// Dragged by its title row the window stays where it was left, inside the view, while its heights change
// and its fields and buttons keep working; the feature opened anew comes back at the default place.
TEST(FeatureWindow, DraggedByItsTitleItStaysWhereLeft) {
  i18n::LanguageScope english(true);
  Window w(features::testing::plate());
  w.open(2);
  const auto window = [&] { return w.h.widget("window", "feature-properties")->rect; };
  const pennox::Rect home = window();
  const auto drag_title = [&](pennox::Vec2 by) {
    const pennox::WidgetInfo* title = w.h.widget("drag-handle", "feature-properties-title");
    ASSERT_TRUE(title);
    const pennox::Vec2 from{title->rect.x0 + 20, title->rect.center().y};
    w.h.move(from);
    w.frames(1);
    w.h.press();
    w.frames(2);
    for (int k = 1; k <= 4; ++k) {
      w.h.move({from.x + by.x * static_cast<float>(k) / 4, from.y + by.y * static_cast<float>(k) / 4});
      w.frames(1);
    }
    w.h.release();
    w.frames(3);
  };
  w.click("drag-handle", "feature-properties-title");
  EXPECT_FALSE(w.app.dialog->window_moved) << "a click on the title is no move: the window keeps its default place";
  drag_title({-300, 200});
  EXPECT_FLOAT_EQ(window().x0, home.x0 - 300);
  EXPECT_FLOAT_EQ(window().y0, home.y0 + 200);
  EXPECT_EQ(w.steps(), 0u) << "a move edits nothing";

  // New heights measured: the window is placed anew, where the user left it.
  w.app.dialog->window_content_height += 150;
  w.frames(4);
  EXPECT_FLOAT_EQ(window().x0, home.x0 - 300);
  EXPECT_FLOAT_EQ(window().y0, home.y0 + 200);

  // Its fields where it went.
  w.click_to_type("number-field", "depth");
  w.h.key(GLFW_KEY_A, GLFW_MOD_CONTROL);
  w.h.type("25");
  w.frames(1);
  w.h.key(GLFW_KEY_ENTER);
  w.frames(3);
  EXPECT_EQ(std::get<fk::Extrude>(w.feature(2).kind).value.depth, 25);

  // Far past the view's right and bottom: it stops inside.
  drag_title({2000, 2000});
  EXPECT_FLOAT_EQ(window().x1, w.view.x1);
  EXPECT_LE(window().y1, w.view.y1 - 8 + 0.5f) << "and its body scrolls";
  EXPECT_GT(window().y0, home.y0 + 200);

  // OK on the moved window still answers; the next edit of the feature starts at the default place.
  w.click("button", "feature-ok");
  EXPECT_FALSE(w.app.selected_feature);
  EXPECT_FALSE(w.h.widget("window", "feature-properties"));
  w.open(2);
  EXPECT_FLOAT_EQ(window().x0, home.x0);
  EXPECT_FLOAT_EQ(window().y0, home.y0);
}

}  // namespace
}  // namespace vx::browser
