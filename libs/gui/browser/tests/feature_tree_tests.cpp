#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/browser/browser_actions.hpp"
#include "app/browser/parameter_rows.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/frame/workspace_body.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/form_state.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "app/start/app_start.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/records/settings_records.hpp"
#include "features/tests/fixtures.hpp"
#include "freeform/primitives.hpp"
#include "gui/browser/feature_tree.hpp"
#include "gui/browser/parameters_tab.hpp"
#include "gui/kit/tree_row.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/scroll.hpp"
#include "render/viewport.hpp"

namespace vx::browser {
namespace {

using pennox::Rect;
using pennox::Ui;

TEST(TreeRow, PlacesByDepth) {
  const kit::TreeRowPlaces two = kit::tree_row_places(100, 2);
  EXPECT_EQ(two.chevron, 132);
  EXPECT_EQ(two.eye, 148);
  EXPECT_EQ(two.icon, 168);
  EXPECT_EQ(two.label, 188);
  EXPECT_EQ(kit::tree_row_places(0, 0).label, 60);
}

struct Tree {
  pennox::Harness h;
  app::AppState app;
  Rect pane{20, 40, 292, 700};
  explicit Tree(doc::Part part = features::testing::plate()) : app(make(std::move(part))) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::request_rebuild(app);  // the body section lists the evaluated solids
    app::wait_for_rebuild(app);
    draw();
    draw();
  }
  static app::AppState make(doc::Part part) {
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    d.parts[0].name = "Plate";
    return app::init_app_state(doc::Settings{}, std::move(d));
  }
  void draw() {
    h.frame([&](Ui& root) {
      Ui pane_ui = root.child(pane, pennox::Layout::column());
      feature_tree_view(app, pane_ui);
    });
  }
  const pennox::WidgetInfo* row(std::string_view id) const { return h.widget("tree-row", id); }
  void click(const pennox::WidgetInfo* w) {
    ASSERT_TRUE(w);
    h.click(w->rect.center());
    draw();
    draw();  // the click lands here; its action is applied after this frame's rows
    draw();
  }
};

void right_click(Tree& t, const pennox::WidgetInfo* w) {
  ASSERT_TRUE(w);
  t.h.move(w->rect.center());
  t.h.press(1);
  t.h.release(1);
  for (int i = 0; i < 4; ++i) t.draw();  // the menu measures itself, then shows
}

std::vector<std::string> menu_rows(const Tree& t) {
  std::vector<std::string> out;
  for (const pennox::WidgetInfo& w : t.h.ctx().widgets())
    if (w.role == "menu_item") out.push_back(w.label);
  return out;
}

TEST(FeatureTree, RowsClicksAndEyes) {
  i18n::LanguageScope english(true);
  Tree t;
  const auto* root = t.row("p0");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->rect.x0, t.pane.x0);
  EXPECT_EQ(root->rect.height(), kit::kTreeRowHeight);
  // Under the part: its solid, open on the extrusion that built it, then the sketches group.
  const auto* solid = t.row("p0/body/2.0");
  const auto* sketches = t.row("p0/body/sketches");
  const auto* sketch = t.row("p0/f1");
  const auto* extrude = t.row("p0/f2");
  ASSERT_TRUE(solid && sketches && sketch && extrude);
  const auto* origin = t.row("p0/datums/origin");
  ASSERT_TRUE(origin);
  EXPECT_EQ(t.row("p0/params")->rect.y0, root->rect.y1);
  EXPECT_EQ(solid->rect.y0, origin->rect.y1);  // the origin starts closed
  EXPECT_EQ(extrude->rect.y0, solid->rect.y1);
  EXPECT_EQ(sketches->rect.y0, extrude->rect.y1);
  EXPECT_EQ(sketch->rect.y0, sketches->rect.y1);
  // The tree ends with its help, 10 points under its last row.
  const auto* help = t.h.widget(
      "callout", "Chronological tree: double-click a sketch to edit it, a plane to sketch on it; right-click: actions.");
  ASSERT_TRUE(help);
  EXPECT_NEAR(help->rect.y0, sketch->rect.y1 + 10.0f, 0.5f);
  EXPECT_FALSE(t.row("p0/body/others"));        // every other feature is under its solid
  EXPECT_FALSE(t.row("p0/body/construction"));  // no member: no group
  // The sketch has an eye, closed: the extrusion uses it; the extrusion has none.
  const auto* eye = t.h.widget("tree-eye", "p0/f1");
  ASSERT_TRUE(eye);
  EXPECT_FALSE(eye->selected);
  EXPECT_FALSE(t.h.widget("tree-eye", "p0/f2"));
  EXPECT_EQ(eye->rect.x0, kit::tree_row_places(t.pane.x0, 2).eye - 3.0f);  // hit square grown by 3

  t.click(extrude);
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{2});
  EXPECT_TRUE(t.row("p0/f2")->selected);
  t.click(t.h.widget("tree-eye", "p0/f1"));
  EXPECT_TRUE(t.app.tree_view->toggled.contains({0, 1}));
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{2});  // the eye is not a click on the row
  EXPECT_TRUE(t.h.widget("tree-eye", "p0/f1")->selected);

  // The root row closes and opens the part.
  t.click(t.row("p0"));
  EXPECT_FALSE(t.row("p0/f1"));
  t.click(t.h.widget("tree-chevron", "p0"));
  EXPECT_TRUE(t.row("p0/f1"));
  EXPECT_TRUE(t.app.tree_view->flipped.empty());

  // A double click on the sketch opens it in the sketcher, its press and release a frame apart.
  const auto* again = t.row("p0/f1");
  ASSERT_TRUE(again);
  for (int i = 0; i < 2; ++i) {
    t.h.move(again->rect.center());
    t.h.press();
    t.draw();
    t.h.release();
    t.draw();
  }
  t.draw();
  EXPECT_EQ(t.app.edit_mode, app::EditMode::Sketch);
  EXPECT_EQ(t.app.editing_feature, doc::FeatureId{1});
}

TEST(FeatureTree, AFastDoubleClickBehindASlowFrameStillOpensTheSketch) {
  i18n::LanguageScope english(true);
  Tree t;
  const auto* sketch = t.row("p0/f1");
  ASSERT_TRUE(sketch);
  const pennox::Vec2 at = sketch->rect.center();
  // The first click selects; the frame that follows takes 0.4 s, so ImGui's clock no longer counts the
  // queued second press as part of a double click.
  t.h.move(at);
  t.h.press();
  t.draw();
  t.h.release();
  t.draw();
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{1});
  t.h.advance(std::chrono::milliseconds(400));
  t.h.press();
  t.draw();
  t.h.release();
  t.draw();
  t.draw();
  EXPECT_EQ(t.app.edit_mode, app::EditMode::Sketch);
  EXPECT_EQ(t.app.editing_feature, doc::FeatureId{1});
}

TEST(FeatureTree, TwoSlowClicksStaySingleClicks) {
  i18n::LanguageScope english(true);
  Tree t;
  const auto* sketch = t.row("p0/f1");
  ASSERT_TRUE(sketch);
  for (int i = 0; i < 2; ++i) {
    t.click(sketch);
    t.h.advance(std::chrono::milliseconds(400));
    for (int k = 0; k < 3; ++k) t.draw();
  }
  EXPECT_EQ(t.app.edit_mode, app::EditMode::Part);
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{1});
}

TEST(FeatureTree, ASolidRowSelectsHidesRenamesAndCloses) {
  i18n::LanguageScope english(true);
  Tree t;
  const doc::BodyId body{doc::FeatureId{2}, 0};
  t.click(t.row("p0/body/2.0"));
  EXPECT_TRUE(t.app.body_selected);
  EXPECT_EQ(t.app.selected_body, body);
  EXPECT_TRUE(t.row("p0/body/2.0")->selected);
  t.click(t.h.widget("tree-eye", "p0/body/2.0"));
  EXPECT_TRUE(t.app.tree_view->solids.contains({0, body}));
  t.click(t.h.widget("tree-chevron", "p0/body/2.0"));
  EXPECT_FALSE(t.row("p0/f2"));
  EXPECT_TRUE(t.app.tree_view->flipped.contains("p0/body/2.0"));  // open by default: flipped when closed

  // Its menu: no Combine with a single solid; a double click puts it in the rename field.
  right_click(t, t.row("p0/body/2.0"));
  EXPECT_EQ(menu_rows(t), (std::vector<std::string>{"Rename", "Show", "Delete body"}));
  t.h.key(GLFW_KEY_ESCAPE);
  t.h.click({t.pane.x1 - 4, t.pane.y1 - 4});
  for (int i = 0; i < 3; ++i) t.draw();
  const auto* solid = t.row("p0/body/2.0");
  ASSERT_TRUE(solid);
  t.h.click(solid->rect.center());
  t.h.click(solid->rect.center());
  for (int i = 0; i < 6; ++i) t.draw();
  ASSERT_TRUE(t.app.browser->rename.has_value());
  EXPECT_EQ(t.app.browser->rename->kind, app::TreeItem::Kind::Solid);
  t.h.type("Frame");
  t.draw();
  t.h.key(GLFW_KEY_ENTER);
  for (int i = 0; i < 3; ++i) t.draw();
  EXPECT_EQ(doc::body_display_name(t.app.document->parts[0], body, ""), "Frame");
}

// The body the view's selection designates is lit in the tree, by a face or by an edge, and revealed once:
// the tree remembers it, and forgets it with the selection.
TEST(FeatureTree, TheBodyOfTheViewsSelectionIsLitAndRevealedOnce) {
  Tree t;
  const doc::BodyId body{doc::FeatureId{2}, 0};
  EXPECT_FALSE(t.row("p0/body/2.0")->selected);
  t.app.viewport.selection.picks = {render::face_pick(0)};
  t.draw();
  t.draw();
  EXPECT_TRUE(t.row("p0/body/2.0")->selected);
  EXPECT_FALSE(t.app.body_selected) << "lit, not chosen in the tree";
  EXPECT_EQ(t.app.browser->revealed_body, body);
  t.app.viewport.selection.picks = {render::edge_pick(0)};
  t.draw();
  EXPECT_TRUE(t.row("p0/body/2.0")->selected) << "the face beside the edge";
  t.app.viewport.selection.picks.clear();
  t.draw();
  t.draw();
  EXPECT_FALSE(t.row("p0/body/2.0")->selected);
  EXPECT_FALSE(t.app.browser->revealed_body);
}

// In the Form workspace a sketch row is handed over only to a tool that takes sketches; otherwise the
// click does nothing.
TEST(FeatureTree, InTheFormWorkspaceASketchClickWithoutASketchToolDoesNothing) {
  Tree t;
  t.app.edit_mode = app::EditMode::Form;
  t.app.selected_feature = doc::FeatureId{2};
  t.app.form->pending_tool.reset();
  t.draw();
  t.draw();
  t.click(t.row("p0/f1"));
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{2});
}

// The plate and a Form joined to it but standing apart, so two solids: each lists the body's features, the
// plate's extrusion and the Form.
TEST(FeatureTree, EachSolidListsTheBodysFeatures) {
  using namespace features::testing;
  doc::Cage cage = freeform::box_cage({10, 10, 10}, {1, 1, 1});
  for (doc::Vec3& v : cage.vertices) v[0] += 100;
  doc::Part part = plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Form3", false,
                                       doc::feature_kind::Form{doc::FormFeature{std::move(cage), 1, doc::BooleanOp::Union}},
                                       std::nullopt});
  part.next_id = 4;
  Tree t(std::move(part));
  const auto* plate_row = t.row("p0/body/2.0");
  const auto* form_row = t.row("p0/body/3.1");
  ASSERT_TRUE(plate_row && form_row) << "the Form's solid apart from the plate";
  for (const char* f : {"f2", "f3"}) {
    SCOPED_TRACE(f);
    const auto* under_plate = t.row(std::string("p0/") + f);
    const auto* under_form = t.row(std::string("p0/body/3.1/") + f);
    ASSERT_TRUE(under_plate && under_form);
    EXPECT_GT(under_plate->rect.y0, plate_row->rect.y0);
    EXPECT_LT(under_plate->rect.y0, form_row->rect.y0);
    EXPECT_GT(under_form->rect.y0, form_row->rect.y0);
  }
}

// The plate and a sheet beside it: an open line extruded as a surface.
doc::Part plate_and_sheet() {
  doc::Part part = features::testing::plate();
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_line(s, sketch::add_point(s, 60, 0), sketch::add_point(s, 70, 0));
  part.features.push_back(features::testing::sketch_feature(3, std::move(s)));
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Sheet", false,
                                       doc::feature_kind::Surface{doc::SurfaceOp{
                                           doc::surface_op::Extrude{doc::FeatureId{3}, 5.0, doc::Extent::OneSide, 0.0, {}}}},
                                       std::nullopt});
  part.next_id = 5;
  return part;
}

TEST(FeatureTree, ASurfaceRowStartsClosedUnderTheSolidsAndSelectsHidesAndOpens) {
  i18n::LanguageScope english(true);
  Tree t(plate_and_sheet());
  const pennox::WidgetInfo* surface = nullptr;
  for (const pennox::WidgetInfo& w : t.h.ctx().widgets())
    if (w.role == "tree-row" && w.label.starts_with("p0/body/surface/")) surface = &w;
  ASSERT_TRUE(surface);
  const std::string id = surface->label;
  EXPECT_EQ(surface->rect.y0, t.row("p0/f2")->rect.y1) << "after the solid and its features";
  EXPECT_FALSE(t.row("p0/f4")) << "closed: the sheet's feature is not listed";
  EXPECT_FALSE(t.row("p0/body/others")) << "the surface lists its own feature";

  t.click(surface);
  ASSERT_EQ(t.app.viewport.selection.picks.size(), 1u);
  EXPECT_EQ(t.app.viewport.selection.picks[0].kind, tessellate::kFacePick);
  EXPECT_TRUE(t.row(id)->selected) << "its faces are the selection";
  t.click(t.h.widget("tree-eye", id));
  EXPECT_EQ(t.app.tree_view->surfaces.size(), 1u);
  EXPECT_FALSE(t.h.widget("tree-eye", id)->selected);
  t.click(t.h.widget("tree-chevron", id));
  ASSERT_TRUE(t.row("p0/f4"));
  EXPECT_TRUE(t.app.tree_view->flipped.contains(id));
  right_click(t, t.row(id));
  EXPECT_EQ(menu_rows(t), (std::vector<std::string>{"Rename", "Show", "Remove surface body"}));
}

// The body's menu holds its colour line: the colour button shows the default body colour as bytes (184,
// 191, 204) and opens its editor in the menu, which stays open; a typed red is one "Body color" step, and
// with a colour of its own the body offers "Part color", which gives the part's back and goes.
TEST(FeatureTree, TheBodyMenusColourButtonSetsTheColourInTheMenu) {
  i18n::LanguageScope english(true);
  Tree t;
  const doc::ColorTarget target = doc::color_target::Body{doc::BodyId{doc::FeatureId{2}, 0}};
  right_click(t, t.row("p0/body/2.0"));
  const auto* button = t.h.widget("colour-button", "body-color");
  ASSERT_TRUE(button) << "in the menu";
  bool label = false;
  for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Text, theme::active_palette().text_secondary()))
    label = label || s.text == "Body color";
  EXPECT_TRUE(label) << "the line's label in the secondary text colour";
  EXPECT_FALSE(t.h.widget("button", "body-color-part")) << "no colour of its own yet";
  EXPECT_TRUE(t.app.browser->coloring) << "the view keeps its selection while the line shows";
  int swatches = 0;
  for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Fill, pennox::Color{184, 191, 204, 255}))
    swatches += button->rect.contains(s.rect.center());
  EXPECT_EQ(swatches, 1);
  t.h.click(button->rect.center());
  for (int i = 0; i < 3; ++i) t.draw();
  const auto* red = t.h.widget("drag-field", "body-color-r");
  ASSERT_TRUE(red) << "the editor, the menu still open";
  t.h.click(red->rect.center());
  for (int i = 0; i < 3; ++i) t.draw();
  t.h.type("255");
  t.draw();
  t.h.key(GLFW_KEY_ENTER);
  for (int i = 0; i < 3; ++i) t.draw();
  const doc::Part& part = t.app.document->parts[0];
  ASSERT_EQ(part.body_colors.size(), 1u);
  EXPECT_EQ(part.body_colors[0].target, target);
  EXPECT_FLOAT_EQ(part.body_colors[0].color[0], 1.0f);
  EXPECT_FLOAT_EQ(part.body_colors[0].color[1], 191.0f / 255.0f);  // the others as they were
  EXPECT_EQ(doc::step_label(t.app.journal->done.back()), "Body color");
  const auto* back = t.h.widget("button", "body-color-part");
  ASSERT_TRUE(back) << "a colour of its own, the menu still open";
  t.h.click(back->rect.center());
  for (int i = 0; i < 3; ++i) t.draw();
  EXPECT_TRUE(t.app.document->parts[0].body_colors.empty());
  EXPECT_FALSE(t.h.widget("colour-button", "body-color")) << "a menu line closes the menu";
  EXPECT_FALSE(t.app.browser->coloring);
}

void double_click(Tree& t, const pennox::WidgetInfo* w) {
  ASSERT_TRUE(w);
  const pennox::Vec2 at = w->rect.center();
  for (int i = 0; i < 2; ++i) {
    t.h.move(at);
    t.h.press();
    t.draw();
    t.h.release();
    t.draw();
  }
  t.draw();
}

bool painted(const Tree& t, std::string_view text) {
  for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Text))
    if (s.text == text) return true;
  return false;
}

TEST(FeatureTree, TheParametersAndDatumsNodes) {
  i18n::LanguageScope english(true);
  Tree t;
  t.app.document->parts[0].parameters = {{"w", "20", doc::Unit::Length}, {"h", "w/2", doc::Unit::Length}};
  t.app.document->parameters = {{"g", "3", doc::Unit::Scalar}};
  t.draw();
  EXPECT_TRUE(painted(t, "3"));  // the header's count: two of the part, one of the document
  EXPECT_FALSE(t.row("p0/params/units"));
  t.click(t.row("p0/params"));
  EXPECT_TRUE(painted(t, "Material : none"));
  EXPECT_TRUE(painted(t, "h = w/2"));
  EXPECT_TRUE(painted(t, "doc."));
  // A double click shows the Parameters tab and leaves the node as it was.
  double_click(t, t.row("p0/params"));
  EXPECT_TRUE(t.app.commands.parameters_open);
  EXPECT_TRUE(t.row("p0/params/units"));

  t.click(t.row("p0/datums/origin"));
  for (const char* id : {"p0/datums/origin/point", "p0/datums/origin/x", "p0/datums/origin/0", "p0/datums/origin/2"})
    EXPECT_TRUE(t.row(id)) << id;
  t.click(t.row("p0/datums/origin/0"));
  EXPECT_EQ(t.app.commands.sketch_plane, doc::BasePlane::XY);
  EXPECT_FALSE(t.app.selected_feature.has_value());
  EXPECT_TRUE(t.row("p0/datums/origin/0")->selected);
  // The plane stays lit only while it is the choice: a feature selected takes the choice (the frame's step
  // before the part view), and the light with it.
  t.click(t.row("p0/f2"));
  app::before_part_view(t.app);
  t.draw();
  EXPECT_FALSE(t.app.commands.sketch_plane);
  EXPECT_FALSE(t.row("p0/datums/origin/0")->selected) << "a plane no longer chosen still lit";
  t.app.selected_feature.reset();
  t.click(t.row("p0/datums/origin/0"));
  ASSERT_TRUE(t.row("p0/datums/origin/0")->selected);
  t.click(t.h.widget("tree-eye", "p0/datums/origin/1"));
  EXPECT_EQ(t.app.tree_view->planes, (std::vector{doc::BasePlane::XZ}));
  t.click(t.h.widget("tree-eye", "p0/datums/origin"));
  EXPECT_FALSE(t.app.browser->origin_axes);
  double_click(t, t.row("p0/datums/origin/0"));
  EXPECT_EQ(t.app.edit_mode, app::EditMode::Sketch);
}

// The view lights what the pointer is over in the tree: a construction's row, a base plane's row.
TEST(FeatureTree, TheRowUnderThePointerIsTheTreesHoverForTheView) {
  doc::Part part = features::testing::plate();
  part.features.push_back(doc::Feature{doc::FeatureId{part.next_id}, "Plan1", false,
                                       doc::feature_kind::Construction{doc::construction::OffsetPlane{
                                           doc::plane_ref::Base{doc::BasePlane::XY}, 20}},
                                       std::nullopt});
  const doc::FeatureId plane{part.next_id++};
  Tree t(std::move(part));
  const std::string id = "p0/f" + std::to_string(plane.value);
  for (int i = 0; i < 3 && !t.row(id); ++i) {
    std::optional<pennox::WidgetInfo> group;
    for (const pennox::WidgetInfo& w : t.h.ctx().widgets())
      if (w.role == "tree-row" && w.label.ends_with("/construction")) group = w;
    if (group) t.click(&*group);
  }
  ASSERT_TRUE(t.row(id));
  const auto hover = [&](pennox::Vec2 at) {
    t.h.move(at);
    t.draw();
    t.draw();
    return t.app.interaction->tree_hover;
  };
  EXPECT_EQ(hover(t.row(id)->rect.center()).feature, plane);
  EXPECT_FALSE(hover(t.row("p0/f1")->rect.center()).feature) << "a sketch's row lights nothing";
  t.click(t.row("p0/datums/origin"));
  ASSERT_TRUE(t.row("p0/datums/origin/1"));
  const app::TreeHover on_plane = hover(t.row("p0/datums/origin/1")->rect.center());
  EXPECT_EQ(on_plane.plane, doc::BasePlane::XZ);
  EXPECT_FALSE(on_plane.feature);
  EXPECT_EQ(hover({1200, 780}), app::TreeHover{}) << "off the tree";
}

TEST(FeatureTree, SuppressedFeatureShowsItsBadgeAndALongNameIsCut) {
  i18n::LanguageScope english(true);
  Tree t;
  doc::Feature f = *doc::find_feature(t.app.document->parts[0], doc::FeatureId{2});
  f.suppressed = true;
  f.name = std::string(200, 'W');
  t.app.document->parts[0].features[1] = f;
  t.draw();
  t.draw();
  bool badge = false, cut = false;
  for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Text)) {
    if (s.text == "supp.") badge = true;
    if (s.text.starts_with("WWW") && s.text.ends_with("…")) {
      cut = true;
      EXPECT_LE(s.rect.x1, t.pane.x1);
    }
  }
  EXPECT_TRUE(badge);
  EXPECT_TRUE(cut);
}

// The plate, an empty sketch, then extrusions of it (each fails) up to feature n: a long "Other features" list.
doc::Part long_history(std::uint32_t n) {
  doc::Part part = features::testing::plate();
  part.features.push_back(features::testing::sketch_feature(3, sketch::empty_sketch()));
  for (std::uint32_t id = 4; id <= n; ++id)
    part.features.push_back(features::testing::extrude_feature(id, features::testing::extrusion(3, 5)));
  part.next_id = n + 1;
  return part;
}

// A long history in a scrolled pane: the rows in sight are drawn, one after the other where they stand
// among all the rows, whatever the scroll; the others only take their place.
TEST(FeatureTree, AScrolledLongHistoryDrawsTheRowsInSightWhereTheyStand) {
  i18n::LanguageScope english(true);
  constexpr std::uint32_t n = 400;
  Tree t(long_history(n));
  const auto draw = [&] {
    t.h.frame([&](Ui& root) {
      Ui pane_ui = root.child(t.pane, pennox::Layout::column());
      widgets::scroll_area(pane_ui, "tree", t.pane.height(), [&](Ui& body) { feature_tree_view(t.app, body); });
    });
  };
  for (int i = 0; i < 3; ++i) draw();
  const Rect clip = t.pane;
  struct Shown {
    std::uint32_t id;
    Rect rect;
  };
  // The rows of the failed extrusions drawn this frame, in order.
  const auto failed_rows = [&] {
    std::vector<Shown> out;
    for (const pennox::WidgetInfo& w : t.h.ctx().widgets())
      if (w.role == "tree-row" && w.label.starts_with("p0/f"))
        if (const std::uint32_t id = static_cast<std::uint32_t>(std::stoul(w.label.substr(4))); id >= 4)
          out.push_back({id, w.rect});
    return out;
  };
  const auto check = [&](const char* where) {
    SCOPED_TRACE(where);
    const std::vector<Shown> rows = failed_rows();
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 1; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].id, rows[i - 1].id + 1);
      EXPECT_EQ(rows[i].rect.y0, rows[i - 1].rect.y1);
    }
    // The first row drawn is the list's first or the one the pane's top cuts; the last, the list's last or
    // the one its bottom cuts.
    if (rows.front().id != 4) {
      EXPECT_TRUE(rows.front().rect.y0 < clip.y0 && rows.front().rect.y1 >= clip.y0);
    }
    if (rows.back().id != n) {
      EXPECT_TRUE(rows.back().rect.y0 <= clip.y1 && rows.back().rect.y1 > clip.y1);
    }
    EXPECT_LE(rows.size(), static_cast<std::size_t>(clip.height() / kit::kTreeRowHeight) + 2);
  };
  const auto* others = t.row("p0/body/others");
  ASSERT_TRUE(others);
  check("at the top");
  EXPECT_EQ(failed_rows().front().rect.y0, others->rect.y1);

  // Down the list: the rows in sight follow the scroll, each where the whole list puts it.
  t.h.move(clip.center());
  t.h.ctx().input().scroll({0.0f, -40.0f});
  draw();
  draw();
  const std::vector<Shown> middle = failed_rows();
  check("in the middle");
  ASSERT_FALSE(t.row("p0/body/others"));
  ASSERT_GT(middle.front().id, 4u);
  ASSERT_LT(middle.back().id, n);
  // A row in sight answers its click as ever.
  const std::uint32_t picked = middle[middle.size() / 2].id;
  t.h.click(middle[middle.size() / 2].rect.center());
  for (int i = 0; i < 3; ++i) draw();
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{picked});
  EXPECT_TRUE(t.row("p0/f" + std::to_string(picked))->selected);

  // At the end: the last row, then the help 10 points under it, as the full list of rows would place it.
  t.h.ctx().input().scroll({0.0f, -4000.0f});
  draw();
  draw();
  check("at the end");
  const std::vector<Shown> end = failed_rows();
  EXPECT_EQ(end.back().id, n);
  const auto* help = t.h.widget(
      "callout", "Chronological tree: double-click a sketch to edit it, a plane to sketch on it; right-click: actions.");
  ASSERT_TRUE(help);
  EXPECT_NEAR(help->rect.y0, end.back().rect.y1 + 10.0f, 0.5f);
}

TEST(FeatureTree, RenameFromTheRowMenuTypesOverTheWholeNameAndEnterCommitsOneStep) {
  i18n::LanguageScope english(true);
  Tree t;
  t.app.document->parts[0].features[1].name = "Extrusion é";
  t.draw();
  right_click(t, t.row("p0/f2"));
  EXPECT_EQ(menu_rows(t), (std::vector<std::string>{"Rename", "Suppress", "Delete"}));
  t.click(t.h.widget("menu_item", "Rename"));
  t.draw();  // the field takes the keyboard the frame after it shows
  EXPECT_TRUE(menu_rows(t).empty());
  const auto* field = t.h.widget("text-field", "tree-rename");
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->selected);  // it holds the keyboard
  EXPECT_FALSE(t.row("p0/f2"));  // in place of the row
  EXPECT_EQ(field->rect.y0, t.row("p0/body/2.0")->rect.y1);
  // The whole name is selected, accented letter included: typing replaces it.
  t.h.type("Boss");
  t.draw();
  t.h.key(GLFW_KEY_ENTER);
  for (int i = 0; i < 3; ++i) t.draw();
  EXPECT_EQ(t.app.document->parts[0].features[1].name, "Boss");
  EXPECT_EQ(t.app.journal->done.size(), 1u);
  EXPECT_FALSE(t.app.browser->rename.has_value());
  EXPECT_TRUE(t.row("p0/f2"));
}

TEST(FeatureTree, EscapeCancelsTheRenameAndAClickElsewhereCommitsIt) {
  i18n::LanguageScope english(true);
  Tree t;
  right_click(t, t.row("p0/f1"));
  t.click(t.h.widget("menu_item", "Rename"));
  t.draw();
  t.h.type("Outline");
  t.draw();
  t.h.key(GLFW_KEY_ESCAPE);
  for (int i = 0; i < 3; ++i) t.draw();
  EXPECT_EQ(t.app.document->parts[0].features[0].name, "Sketch1");
  EXPECT_FALSE(t.app.browser->rename.has_value());
  EXPECT_TRUE(t.app.journal->done.empty());

  right_click(t, t.row("p0/f1"));
  t.click(t.h.widget("menu_item", "Rename"));
  t.draw();
  t.h.type("Outline");
  t.draw();
  t.click(t.row("p0"));  // the root row: the field loses the keyboard
  EXPECT_EQ(t.app.document->parts[0].features[0].name, "Outline");
  EXPECT_FALSE(t.app.browser->rename.has_value());
}

// F2 on the selected feature whose row a folded node hides (the part, the solid that lists it, its group)
// opens that node, so that the feature's name field shows; the other nodes stay as they were.
TEST(FeatureTree, F2OnAFeatureInAFoldedNodeOpensTheNodeOnItsNameField) {
  i18n::LanguageScope english(true);
  const struct {
    const char* folded;
    std::uint32_t feature;
  } cases[] = {{"p0", 2}, {"p0/body/2.0", 2}, {"p0/body/sketches", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folded);
    Tree t;
    t.click(t.row(("p0/f" + std::to_string(c.feature)).c_str()));
    ASSERT_EQ(t.app.selected_feature, doc::FeatureId{c.feature});
    t.click(t.h.widget("tree-chevron", c.folded));
    ASSERT_FALSE(t.row(("p0/f" + std::to_string(c.feature)).c_str())) << "the click folds the node";
    t.app.commands.rename = app::rename_target(t.app);  // what F2 asks for
    t.draw();
    ASSERT_TRUE(t.h.widget("text-field", "tree-rename")) << "the feature's name field";
    EXPECT_EQ(t.app.browser->rename_text, t.app.document->parts[0].features[c.feature - 1].name);
    t.draw();
    const auto* node = t.h.widget("tree-chevron", c.folded);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->selected) << "the node stays open";
    EXPECT_FALSE(t.app.tree_view->flipped.contains("p0/datums/origin")) << "the origin stays closed";
  }
}

TEST(FeatureTree, TheRootRowOffersRenameAloneAndSuppressFromAFeaturesMenuShowsItsBadge) {
  i18n::LanguageScope english(true);
  Tree t;
  right_click(t, t.row("p0"));
  EXPECT_EQ(menu_rows(t), (std::vector<std::string>{"Rename"}));
  // The rename-only menu is 180 points wide, a feature's at least 200: its rows fill it within its margins.
  const float margins = 2.0f * t.h.ctx().style().spacing.menu_margin.left;
  ASSERT_TRUE(t.h.widget("menu_item", "Rename"));
  EXPECT_NEAR(t.h.widget("menu_item", "Rename")->rect.width() + margins, 180.0f, 0.5f);
  t.click(t.h.widget("menu_item", "Rename"));
  ASSERT_TRUE(t.h.widget("text-field", "tree-rename"));
  EXPECT_EQ(t.app.browser->rename_text, "Plate");
  t.h.key(GLFW_KEY_ESCAPE);
  for (int i = 0; i < 3; ++i) t.draw();

  right_click(t, t.row("p0/f2"));
  ASSERT_TRUE(t.h.widget("menu_item", "Suppress"));
  EXPECT_GE(t.h.widget("menu_item", "Suppress")->rect.width() + margins, 200.0f - 0.5f);
  t.click(t.h.widget("menu_item", "Suppress"));
  EXPECT_TRUE(t.app.document->parts[0].features[1].suppressed);
  bool badge = false;
  for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Text)) badge = badge || s.text == "supp.";
  EXPECT_TRUE(badge);
  right_click(t, t.row("p0/f2"));
  EXPECT_TRUE(t.h.widget("menu_item", "Resume"));
}

}  // namespace
}  // namespace vx::browser

namespace vx::browser {
namespace {

// The browser pane with its two tabs, over the same plate.
struct Pane : Tree {
  void show() {
    h.frame([&](Ui& root) {
      Ui pane_ui = root.child(pane, pennox::Layout::column());
      browser_pane_content(app, pane_ui);
    });
  }
  void shows(int n) {
    for (int i = 0; i < n; ++i) show();
  }
  void press(const pennox::WidgetInfo* w) {
    ASSERT_TRUE(w);
    h.click(w->rect.center());
    shows(3);
  }
};

TEST(ParametersTab, AddTypeAndChooseAUnitAsTheirOwnStepsAndTheScopesKeepApart) {
  i18n::LanguageScope english(true);
  Pane t;
  t.shows(2);
  EXPECT_TRUE(t.row("p0/f1"));
  t.press(t.h.widget("segment", "Parameters"));
  EXPECT_FALSE(t.row("p0/f1"));
  EXPECT_TRUE(t.h.widget("callout", "No parameter."));
  EXPECT_FALSE(t.h.widget("callout", "Errors"));
  {
    // The framework's Info callout: its kind's fill, border and text colour, corners of 6.
    const pennox::WidgetInfo* box = t.h.widget("callout", "No parameter.");
    ASSERT_TRUE(box);
    const widgets::KindColours info = widgets::kind_colours(widgets::StatusKind::Info);
    bool filled = false, outlined = false, text = false;
    for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Fill, info.fill))
      filled = filled || (s.rect == box->rect && s.radius == 6.0f);
    for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Stroke, info.border))
      outlined = outlined || (s.rect == box->rect && s.radius == 6.0f);
    for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Text, info.text)) text = text || s.text == "No parameter.";
    EXPECT_TRUE(filled);
    EXPECT_TRUE(outlined);
    EXPECT_TRUE(text);
  }

  t.press(t.h.widget("button", "add/global"));
  ASSERT_EQ(t.app.document->parameters.size(), 1u);
  EXPECT_EQ(t.app.document->parameters[0], (doc::Parameter{"p1", "0", doc::Unit::Length}));
  EXPECT_TRUE(t.h.widget("label", "= 0.000"));
  t.press(t.h.widget("button", "add/part"));
  ASSERT_EQ(t.app.document->parts[0].parameters.size(), 1u);
  EXPECT_EQ(t.app.document->parts[0].parameters[0].name, "p2");  // p1 is taken by the global one
  ASSERT_EQ(t.app.journal->done.size(), 2u);

  // Typed over several frames into the global row 0: one step, and the part's row 0 keeps its own text.
  t.press(t.h.widget("text-field", "parameter/global/0"));
  t.h.key(GLFW_KEY_END);
  t.h.key(GLFW_KEY_BACKSPACE);
  t.shows(2);
  for (const char* c : {"3", "*", "4"}) {
    t.h.type(c);
    t.shows(2);
  }
  t.h.key(GLFW_KEY_ENTER);
  t.shows(3);
  EXPECT_EQ(t.app.document->parameters[0].expression, "3*4");
  EXPECT_EQ(t.app.document->parts[0].parameters[0].expression, "0");
  EXPECT_EQ(t.app.journal->done.size(), 3u);
  EXPECT_TRUE(t.h.widget("label", "= 12.000"));

  t.press(t.h.widget("drop-down", "unit/global/0"));
  t.press(t.h.widget("menu_check", "deg"));
  EXPECT_EQ(t.app.document->parameters[0].unit, doc::Unit::Angle);
  EXPECT_EQ(t.app.journal->done.size(), 4u);
  t.press(t.h.widget("button", "delete/part/0"));
  EXPECT_TRUE(t.app.document->parts[0].parameters.empty());
  EXPECT_EQ(t.app.journal->done.size(), 5u);
}

// The row's fields keep their widths: name 74, expression 78, unit 40.
TEST(ParametersTab, ARowsFieldsHaveTheirWidths) {
  i18n::LanguageScope english(true);
  Pane t;
  t.shows(2);
  t.press(t.h.widget("segment", "Parameters"));
  t.press(t.h.widget("button", "add/global"));
  for (const auto& [role, label, width] : {std::tuple{"text-field", "parameter-name/global/0", 74.0f},
                                           std::tuple{"text-field", "parameter/global/0", 78.0f},
                                           std::tuple{"drop-down", "unit/global/0", 40.0f}}) {
    const pennox::WidgetInfo* w = t.h.widget(role, label);
    ASSERT_TRUE(w) << label;
    EXPECT_FLOAT_EQ(w->rect.width(), width) << label;
  }
}

// The pane drawn in a scrolled area, as the window does: the help text and the error callouts wrap at the
// pane's right edge, so no glyph of them runs past it (the toolkit's wrap position is the area's own).
TEST(ParametersTab, ItsTextsWrapInsideAScrolledPane) {
  i18n::LanguageScope french(false);
  Pane t;
  // Short words: a line wrapped at the wrong place runs well past the edge whatever the font.
  std::string words;
  for (int i = 0; i < 120; ++i) words += "ab ";
  t.app.binding_messages = {words};
  t.app.commands.parameters_open = true;
  const auto draw = [&] {
    t.h.frame([&](Ui& root) {
      Ui area = root.child(t.pane, pennox::Layout::column());
      widgets::scroll_area(area, "pane-scroll", t.pane.height(), [&](Ui& inside) { browser_pane_content(t.app, inside); });
    });
  };
  for (int i = 0; i < 3; ++i) draw();
  ASSERT_TRUE(t.h.widget("callout", t.app.binding_messages[0]));
  float right = 0.0f;
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_TRUE(data);
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) right = std::max(right, v.pos.x);
  EXPECT_LE(right, t.pane.x1 + 1.5f) << "a text runs past the pane's right edge (a frame's smoothed edge may take 1.5)";
}


// The help text under the parameters is 11-point text in the muted colour, whatever the body font.
TEST(ParametersTab, TheHelpTextIsElevenPointMutedText) {
  i18n::LanguageScope english(true);
  Pane t;
  t.app.commands.parameters_open = true;
  t.shows(3);
  int lines = 0;
  for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Text)) {
    if (s.text.empty() || app::parameters_help_text().find(s.text) == std::string_view::npos || s.text.size() < 12)
      continue;
    ++lines;
    EXPECT_FLOAT_EQ(s.font.size, 11.0f) << s.text;
    EXPECT_EQ(s.color, theme::active_palette().text_muted()) << s.text;
  }
  EXPECT_GE(lines, 2) << "the help text is drawn wrapped, as texts of the painter";
}

}  // namespace
}  // namespace vx::browser
