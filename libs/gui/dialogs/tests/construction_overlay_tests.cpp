// The construction geometry as the part view paints it: plane fills and outlines by whether they are lit,
// names beside their corner, axes dashed and cut 32 points outside the view, points as discs.
#include "gui/dialogs/construction_overlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/interaction/interaction_state.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/plate_and_plane.hpp"
#include "app/view/view_state.hpp"
#include "gui/dialogs/face_tint.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "render/projection.hpp"

namespace vx::gui::dialogs {
namespace {

using pennox::Shape;
using pennox::ShapeKind;

// Starts at 0,0, so the 32 point margin asserted for axes falls at x = -32 and x = 832.
const render::ScreenRect kView{0, 0, 800, 600};

// A pitch of 1.5 radians stops just short of a quarter turn (about 1.571), so the camera looks
// almost straight down and shapes at z = 0 keep nearly their true form on screen.
render::OrbitCamera from_above() {
  render::OrbitCamera c;
  c.pitch = 1.5f;
  c.distance = 100;
  return c;
}

// Gives the two tones colours that differ from each other and from the orange, so a test can tell
// from a shape's colour which tone was used. Text is measured by a fixed rule, 6 wide a character
// and 11 high ("Plan1" is 30 by 11), which needs no loaded font.
ConstructionLook look() {
  ConstructionLook l;
  l.selected = {20, 90, 200, 255};
  l.plain = {90, 90, 90, 255};
  l.font = {0, 11.0f};
  l.measure = [](pennox::FontId, std::string_view t) { return pennox::Vec2{6.0f * t.size(), 11.0f}; };
  return l;
}

// `half` is half a side: 5 gives a square 10 wide centred on the z axis. The corner order matters:
// the fourth, (-half, half), is the one the name is placed by.
app::OverlayPlane square(std::string name, double half, double z, bool lit) {
  app::OverlayPlane p{std::move(name), std::nullopt, {}, lit};
  p.corners = {{{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}}};
  return p;
}

// Keeps the painted order, which the tests rely on when they index the result by plane or by
// point.
std::vector<Shape> of_kind(const std::vector<Shape>& shapes, ShapeKind kind) {
  std::vector<Shape> out;
  std::ranges::copy_if(shapes, std::back_inserter(out), [&](const Shape& s) { return s.kind == kind; });
  return out;
}

TEST(ConstructionOverlayShapes, LitPlanesAreFilledStrongerAndOutlinedWider) {
  app::ConstructionScene scene;
  scene.planes = {square("Plan XY", 10, 0, false), square("Plan1", 5, 0, true)};
  const ConstructionShapes out = construction_overlay_shapes(scene, from_above(), kView, look());
  const std::vector<Shape> lines = of_kind(out.shapes, ShapeKind::Line);
  // Four sides for each of the two planes, in the scene's order: 0 to 3 belong to the unlit plane,
  // 4 to 7 to the lit one.
  ASSERT_EQ(lines.size(), 8u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Alpha 179 is about 0.7 of 255, and the other channels are scaled down with it because the
    // colour is premultiplied.
    EXPECT_EQ(lines[i].color, (pennox::Color{168, 98, 22, 179}));
    EXPECT_FLOAT_EQ(lines[i].width, 1.2f);
    EXPECT_EQ(lines[4 + i].color, kConstructionOrange);
    EXPECT_FLOAT_EQ(lines[4 + i].width, 2.0f);
  }
  // The insides, premultiplied: 0.1 of the orange for the plain one, 0.2 for the lit one.
  ASSERT_FALSE(out.fills.vertices.empty());
  // The fills follow the scene's order too, so the first vertex belongs to the unlit plane and the
  // last to the lit one. Vertices hold the packed form of a colour, hence the conversion.
  EXPECT_EQ(out.fills.vertices.front().colour, translucent(kConstructionOrange, 0.1f).to_imgui());
  EXPECT_EQ(out.fills.vertices.back().colour, translucent(kConstructionOrange, 0.2f).to_imgui());
  // Each name 4 right of and 2 below its fourth corner, in its outline's colour.
  const std::vector<Shape> names = of_kind(out.shapes, ShapeKind::Text);
  ASSERT_EQ(names.size(), 2u);
  // The expected corner is projected through the same camera and view as the overlay, so only the
  // name's offset is under test, not a pixel position worked out by hand.
  const render::Point2f corner = render::project_point(from_above(), kView, {-5, 5, 0});
  EXPECT_EQ(names[1].text, "Plan1");
  EXPECT_NEAR(names[1].rect.x0, corner[0] + 4, 1e-3);
  EXPECT_NEAR(names[1].rect.y0, corner[1] + 2, 1e-3);
  EXPECT_EQ(names[1].color, kConstructionOrange);
  EXPECT_FLOAT_EQ(names[1].font.size, 11.0f);
}

// One corner out of four behind the eye is enough to drop the whole plane: fill, outline and name.
TEST(ConstructionOverlayShapes, APlaneReachingBehindTheEyeIsLeftOut) {
  app::ConstructionScene scene;
  render::OrbitCamera c = from_above();
  // Looking down from 20 away puts the eye near z = 20, well below the corner raised to z = 60.
  c.distance = 20;
  scene.planes = {square("Plan1", 1000, 0, false)};
  scene.planes[0].corners[2] = {0, 0, 60};  // above the eye
  const ConstructionShapes out = construction_overlay_shapes(scene, c, kView, look());
  EXPECT_TRUE(out.fills.vertices.empty());
  EXPECT_TRUE(out.shapes.empty());
  EXPECT_TRUE(construction_overlay_shapes({}, c, kView, look()).shapes.empty());
}

TEST(ConstructionOverlayShapes, AxesAreDashedAndCutOutsideTheView) {
  app::ConstructionScene scene;
  render::OrbitCamera flat = from_above();
  flat.orthographic = true;     // the axis runs on past the view instead of meeting its vanishing point
  flat.yaw = -float(M_PI / 2);  // X across the screen
  scene.axes.push_back({"Axe1", doc::FeatureId{4}, {-5000, 0, 0}, {5000, 0, 0}, app::OverlayTone::Plain});
  scene.axes.push_back({"Axe2", doc::FeatureId{5}, {0, -5, 0}, {0, 5, 0}, app::OverlayTone::Selected});
  const ConstructionShapes out = construction_overlay_shapes(scene, flat, kView, look());
  // The two axes are told apart by colour alone: dashes in the plain colour are Axe1's, the rest
  // go to the selected Axe2.
  std::vector<Shape> first, second;
  for (const Shape& s : of_kind(out.shapes, ShapeKind::Line)) (s.color == look().plain ? first : second).push_back(s);
  // With dashes of at most 10 points, a long axis cut to 864 points must still give many of them;
  // a single solid line would fail here.
  ASSERT_GT(first.size(), 20u);
  float left = 1e9f, right = -1e9f;
  for (const Shape& dash : first) {
    EXPECT_FLOAT_EQ(dash.width, 1.6f);
    const float length = std::hypot(dash.rect.x1 - dash.rect.x0, dash.rect.y1 - dash.rect.y0);
    EXPECT_LE(length, 10.0f + 1e-3f);
    // Both ends enter both bounds, since a dash may run either way across the screen.
    left = std::min({left, dash.rect.x0, dash.rect.x1});
    right = std::max({right, dash.rect.x0, dash.rect.x1});
  }
  // Cut 32 points out on both sides (the last dash may stop short of the edge).
  EXPECT_GE(left, -32.0f - 1e-3f);
  EXPECT_LT(left, -32.0f + 15.0f);
  EXPECT_LE(right, 832.0f + 1e-3f);
  EXPECT_GT(right, 832.0f - 15.0f);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front().color, look().selected);
  EXPECT_FLOAT_EQ(second.front().width, 2.5f);
}

// A disc is a fill with a stroke round it, and the stroke's rectangle gives its diameter: 8 plain,
// 10 when lit.
TEST(ConstructionOverlayShapes, PointsAreDiscsEmphasisedWhenLit) {
  app::ConstructionScene scene;
  scene.points.push_back({"Point1", doc::FeatureId{5}, {0, 0, 0}, app::OverlayTone::Plain});
  scene.points.push_back({"Point2", doc::FeatureId{6}, {3, 0, 0}, app::OverlayTone::Hovered});
  const ConstructionShapes out = construction_overlay_shapes(scene, from_above(), kView, look());
  const std::vector<Shape> strokes = of_kind(out.shapes, ShapeKind::Stroke);
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_FLOAT_EQ(strokes[0].rect.width(), 8.0f);
  EXPECT_FLOAT_EQ(strokes[1].rect.width(), 10.0f);
  EXPECT_EQ(strokes[1].color, kConstructionOrange);
  EXPECT_FLOAT_EQ(strokes[0].width, 1.5f);
  const std::vector<Shape> fills = of_kind(out.shapes, ShapeKind::Fill);
  // 0.35 of 90 is 31.5, which rounds to 32. Alpha stays 255: the inside is darkened, not made
  // translucent.
  EXPECT_EQ(fills[0].color, (pennox::Color{32, 32, 32, 255}));  // 35 % of the plain grey
}

// The overlay as a view paints it frame after frame, its shapes kept while nothing they show changes: a
// still view paints what it painted, and after each change it paints what a window opened on the same
// state paints.
struct Painted {
  // Only lines and texts are compared, so a change that altered nothing but fills or discs would
  // count as no change.
  std::vector<Shape> lines, texts;
  bool operator==(const Painted&) const = default;
  // GoogleTest finds this by argument lookup and prints it when a comparison fails, in place of
  // the raw bytes.
  friend void PrintTo(const Painted& p, std::ostream* os) {
    *os << p.lines.size() << " lines, texts:";
    for (const Shape& t : p.texts) *os << " \"" << t.text << "\" at " << t.rect.x0 << "," << t.rect.y0;
  }
};

// Calls with the same harness are successive frames of one window; a new harness has painted
// nothing before.
Painted paint_frame(pennox::Harness& h, const app::AppState& app, const pennox::Rect& view) {
  h.frame([&](pennox::Ui& root) { paint_construction_geometry(app, root, view, app.viewport.camera); });
  return {h.shapes(ShapeKind::Line), h.shapes(ShapeKind::Text)};
}

TEST(ConstructionOverlayPainting, AStillViewPaintsTheSameAndEachChangeAsAFreshWindowPaintsIt) {
  namespace cs = doc::construction;
  doc::Part part = app::test::plate_and_plane_part();
  // Features are appended with ids given by hand. The changes below refer to them: 4 is the axis
  // hovered, 5 the point selected, and the point must stay last because the renaming takes
  // `back()`.
  const auto construction = [&](std::uint32_t id, std::string name, doc::Construction c) {
    part.features.push_back({doc::FeatureId{id}, std::move(name), false, doc::feature_kind::Construction{std::move(c)}, std::nullopt});
  };
  construction(4, "Axe1", cs::TwoPlanesAxis{doc::plane_ref::Base{doc::BasePlane::XY}, doc::plane_ref::Base{doc::BasePlane::XZ}});
  construction(5, "Point1", cs::CoordinatesPoint{1, 2, 3});
  // One past the highest id given by hand, so that a new feature could not repeat one.
  part.next_id = 6;
  app::AppState app = app::test::state_of(std::move(part));
  theme::ThemeChoice look = theme::ThemeChoice::Paper;
  // Optional so that the language can be switched midway: `emplace` destroys the scope it holds
  // before it builds the next.
  std::optional<i18n::LanguageScope> language;
  language.emplace(false);
  pennox::Rect view{200, 100, 1000, 700};
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{look});
  // Captures by reference, so it paints the state, view and theme as they stand at the call, with
  // no earlier frame to reuse.
  const auto fresh = [&] {
    pennox::Harness other;
    theme::apply_theme(other.ctx(), theme::Settings{look});
    return paint_frame(other, app, view);
  };

  Painted before = paint_frame(h, app, view);
  ASSERT_EQ(before.texts.size(), 6u) << "three base planes, Plan1, Axe1 and Point1";
  EXPECT_EQ(paint_frame(h, app, view), before) << "a still view";
  EXPECT_EQ(before, fresh());
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"the camera turned", [&] { app.viewport.camera.yaw += 0.3f; }},
      {"the camera zoomed", [&] { app.viewport.camera.distance *= 1.5f; }},
      {"the view moved and narrowed", [&] { view = {150, 120, 900, 700}; }},
      {"another theme", [&] {
         // `look` has to change along with the harness's theme, or `fresh` would open its window
         // in the old one.
         look = theme::ThemeChoice::Night;
         theme::apply_theme(h.ctx(), theme::Settings{look});
       }},
      {"a base plane hovered in the tree", [&] { app.interaction->tree_hover.plane = doc::BasePlane::XZ; }},
      {"the next sketch's plane chosen", [&] { app.commands.sketch_plane = doc::BasePlane::YZ; }},
      {"a base plane hidden", [&] { app.tree_view->planes.push_back(doc::BasePlane::XY); }},
      {"the point selected", [&] { app.selected_feature = doc::FeatureId{5}; }},
      {"the axis hovered in the tree", [&] { app.interaction->tree_hover.feature = doc::FeatureId{4}; }},
      {"the point renamed", [&] { app.document->parts[0].features.back().name = "Repere"; }},
      {"the window in English", [&] { language.emplace(true); }},
  };
  // The changes add up: none is undone, so each is painted on top of those before it and their
  // order matters.
  for (const auto& c : changes) {
    c.change();
    const Painted now = paint_frame(h, app, view);
    // Shows that the change is visible at all; without this, shapes wrongly kept could pass
    // unnoticed for a change that paints nothing new.
    EXPECT_NE(now, before) << c.what;
    // Catches a refresh that is only partial, where some shapes follow the change and others are
    // left from the previous frame.
    EXPECT_EQ(now, fresh()) << c.what;
    EXPECT_EQ(paint_frame(h, app, view), now) << c.what << ", then still";
    // The next change is measured against this frame, not against the first one, from which it
    // would differ anyway.
    before = now;
  }
}

}  // namespace
}  // namespace vx::gui::dialogs
