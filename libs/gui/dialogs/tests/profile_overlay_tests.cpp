// The open dialog's profile choice over the view: which closed profiles are tinted and how strongly, holes
// left open, the overlay replayed while nothing it shows changes, and the chosen and hovered curves.
#include <gtest/gtest.h>

#include <map>

#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/profile_choice.hpp"
#include "app/dialogs/profile_picking.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/tests/part_state.hpp"
#include "features/evaluate.hpp"
#include "features/regions.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/face_tint.hpp"
#include "gui/dialogs/profile_overlay.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"
#include "sketch/model/model.hpp"

namespace vx::gui::dialogs {
namespace {

using namespace features::testing;
namespace fk = doc::feature_kind;

// Checks the profile overlay by its triangles: a sketch point is projected to the screen, and the
// colours of the triangles covering it are compared with the expected ones. The first two tests
// build the mesh directly from regions, seeds and a hovered index; the last two go through a
// feature dialog opened in an app state, and one of them compares mesh pointers to tell a replayed
// mesh from a new one. kView and kRect must describe the same rectangle, since the mesh is built
// for the one and the probe points are projected with the other.
const ProfileOverlayColours kColours{kProfileHighlight, {100, 110, 120, 255}};
const pennox::Rect kView{0, 0, 800, 600};
const render::ScreenRect kRect{0, 0, 800, 600};

// Tells whether the triangle starting at index t covers p. Indices count from the first vertex of
// their piece, so the piece whose index range holds t is found first; t must lie in one, as the
// result is used directly.
bool inside(const kit::FillMesh& mesh, std::size_t t, pennox::Vec2 p) {
  const auto& piece = *std::ranges::find_if(mesh.pieces, [&](const kit::FillMesh::Piece& q) {
    return t >= q.first_index && t < q.first_index + q.index_count;
  });
  const auto v = [&](std::size_t k) { return mesh.vertices[piece.first_vertex + mesh.indices[t + k]]; };
  const auto side = [&](const kit::FillMesh::Vertex& a, const kit::FillMesh::Vertex& b) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  };
  // The point is inside when the three cross products share a sign, whichever way the triangle
  // winds. For (0,0), (4,0), (0,4) and the point (1,1) they are 4, 8 and 4. Zero counts as inside,
  // so a point on a shared edge belongs to both triangles.
  const float s0 = side(v(0), v(1)), s1 = side(v(1), v(2)), s2 = side(v(2), v(0));
  return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

// The colours of the triangles covering a screen point, each once.
std::vector<std::uint32_t> colours_at(const kit::FillMesh& mesh, pennox::Vec2 p) {
  std::vector<std::uint32_t> out;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    if (inside(mesh, t, p)) {
      const auto& piece = *std::ranges::find_if(mesh.pieces, [&](const kit::FillMesh::Piece& q) {
        return t >= q.first_index && t < q.first_index + q.index_count;
      });
      // The first vertex speaks for the whole triangle, which takes each triangle to be of one
      // colour.
      const std::uint32_t c = mesh.vertices[piece.first_vertex + mesh.indices[t]].colour;
      if (std::ranges::find(out, c) == out.end()) out.push_back(c);
    }
  return out;
}

// Gives a tint in the packed form the mesh vertices hold, so expected and found colours compare as
// plain integers.
std::uint32_t packed(pennox::Color c, float f) { return translucent(c, f).to_imgui(); }

// Two 30 mm squares side by side on XY, the second with a 10 mm hole holding a 4 mm island, seen from above.
struct Squares {
  render::OrbitCamera camera;
  features::SketchFrame frame{};
  std::vector<features::ProfileRegion> regions;
  Squares() {
    camera.target = {40, 15, 0};
    // Just short of straight down, which would be pi / 2, about 1.571. The target is the middle of
    // the 80 x 30 layout, so both squares lie evenly about the middle of the view.
    camera.pitch = 1.5f;
    camera.yaw = 0.0f;
    camera.distance = 200.0f;
    frame.x_axis = {1, 0, 0};
    frame.y_axis = {0, 1, 0};
    sketch::Sketch s = rectangle(0, 0, 30, 30);
    // The second square spans x 50 to 80, its hole 60 to 70 by 10 to 20, and the island 63 to 67
    // by 13 to 17. The probes follow from this: (55, 5) is in the ring, (61.5, 15) in the open
    // hole, (65, 15) on the island.
    sketch::add_rectangle(s, 50, 0, 30, 30);
    sketch::add_rectangle(s, 60, 10, 10, 10);
    sketch::add_rectangle(s, 63, 13, 4, 4);
    regions = features::closed_regions(s, frame, true)->regions;
  }
  pennox::Vec2 at(double x, double y) const {
    const render::Point2f p = render::project_point(camera, kRect, {float(x), float(y), 0.0f});
    return {p[0], p[1]};
  }
  // A seed is a sketch point that chooses the region holding it, while hovered is an index into
  // regions.
  kit::FillMesh mesh(const std::vector<doc::Vec2>& seeds, std::optional<std::size_t> hovered = {}) const {
    return closed_profiles_mesh(regions, frame, camera, kView, seeds, hovered, kColours);
  }
  // Finds a region by a point inside it, so the tests do not depend on the order closed_regions
  // returns. A point in no region gives regions.size().
  std::size_t region_at(double x, double y) const {
    for (std::size_t i = 0; i < regions.size(); ++i)
      if (app::region_holds(regions[i], {x, y})) return i;
    return regions.size();
  }
};

TEST(ProfileOverlay, TintsFollowTheChoiceAndThePointer) {
  const Squares s;
  ASSERT_EQ(s.regions.size(), 3u) << "the plain square, the holed one and the island";
  const std::uint32_t chosen = packed(kColours.highlight, 0.28f), dimmed = packed(kColours.muted, 0.1f),
                      hover_chosen = packed(kColours.highlight, 0.5f), hover_dimmed = packed(kColours.muted, 0.5f);
  const std::size_t holed = s.region_at(55, 5);
  // The last four are the colours expected at one probe point each, with 0 for a point that no
  // triangle covers.
  struct Case {
    const char* name;
    std::vector<doc::Vec2> seeds;
    std::optional<std::size_t> hovered;
    std::uint32_t plain, ring, hole, island;
  };
  // Without seeds each region counts as chosen; with one seed the others are dimmed. A seed on the
  // island leaves the ring around it dimmed, although the ring's outer edge encloses that point.
  const std::vector<Case> cases{
      {"no choice: every profile is used", {}, {}, chosen, chosen, 0, chosen},
      {"the plain square chosen", {{15, 15}}, {}, chosen, dimmed, 0, dimmed},
      {"the pointer over the chosen square", {{15, 15}}, s.region_at(15, 15), hover_chosen, dimmed, 0, dimmed},
      {"the pointer over a square not chosen", {{15, 15}}, holed, chosen, hover_dimmed, 0, dimmed},
      {"the island chosen", {{65, 15}}, {}, dimmed, dimmed, 0, chosen},
  };
  for (const Case& c : cases) {
    const kit::FillMesh mesh = s.mesh(c.seeds, c.hovered);
    // Gives 0 for no colour, the colour itself when there is just one, and 1 when fills of
    // different colours overlap. None of the expected values is 1, so an overlap fails the check.
    const auto one = [&](double x, double y) {
      const std::vector<std::uint32_t> found = colours_at(mesh, s.at(x, y));
      return found.empty() ? 0u : found.size() == 1 ? found[0] : 1u;
    };
    EXPECT_EQ(one(15, 15), c.plain) << c.name;
    EXPECT_EQ(one(55, 5), c.ring) << c.name;
    EXPECT_EQ(one(61.5, 15), c.hole) << c.name << ": the hole stays open";
    EXPECT_EQ(one(65, 15), c.island) << c.name;
    EXPECT_EQ(one(40, 15), 0u) << c.name << ": between the squares";
  }
  // The outlines: opaque highlight for a chosen profile, the muted colour at 0.6 for the others.
  const kit::FillMesh mesh = s.mesh({{15, 15}});
  // This point is on the left side of the chosen square, and (80, 15) on the right side of the
  // other. A fill may cover the same point, so the outline's colour is looked for among those
  // found.
  const std::vector<std::uint32_t> left = colours_at(mesh, s.at(0, 15));
  EXPECT_NE(std::ranges::find(left, kColours.highlight.to_imgui()), left.end());
  const std::vector<std::uint32_t> right = colours_at(mesh, s.at(80, 15));
  EXPECT_NE(std::ranges::find(right, packed(kColours.muted, 0.6f)), right.end());
}

TEST(ProfileOverlay, ZoomedInTheFillKeepsToTheViewsRows) {
  Squares s;
  s.camera.distance = 0.5f;  // the square reaches far beyond the view
  s.camera.target = {15, 15, 0};
  const kit::FillMesh mesh = s.mesh({});
  ASSERT_FALSE(mesh.vertices.empty());
  // The corners of the square project far outside the view at this distance, and even so no
  // coordinate may become infinite or NaN.
  for (const kit::FillMesh::Vertex& v : mesh.vertices) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
  // The middle of the view is the camera's target, (15, 15), inside the plain square. Only the
  // fill of a chosen profile may be found there.
  EXPECT_EQ(colours_at(mesh, {400, 300}), std::vector<std::uint32_t>{packed(kColours.highlight, 0.28f)});
}

// The two squares, an extrusion of the whole sketch and a rib on its curves, each dialog opened in turn.
struct Dialog {
  app::AppState app;
  Dialog() : app(app::test::state_of(part())) {
    app.viewport.camera.target = {40, 15, 0};
    app.viewport.camera.pitch = 1.5f;
    app.viewport.camera.distance = 200.0f;
  }
  static doc::Part part() {
    sketch::Sketch s = rectangle(0, 0, 30, 30);
    sketch::add_rectangle(s, 50, 0, 30, 30);
    doc::RibFeature rib;
    rib.sketch = doc::FeatureId{1};
    rib.thickness = 2;
    // The tests open the dialogs by these ids: 2 is the extrusion and 3 the rib, both built on
    // sketch 1.
    return part_of({sketch_feature(1, std::move(s)), extrude_feature(2, extrusion(1, 10)),
                    doc::Feature{doc::FeatureId{3}, "Rib1", false, fk::Rib{rib}, std::nullopt}});
  }
  pennox::Vec2 at(double x, double y) const {
    const render::Point2f p = render::project_point(app.viewport.camera, kRect, {float(x), float(y), 0.0f});
    return {p[0], p[1]};
  }
  // Hands out shared pointers, so two calls can be compared by address: the same pointer means the
  // mesh was replayed. As the caller still holds the earlier mesh, a new one cannot turn up at its
  // address.
  std::vector<std::shared_ptr<const kit::FillMesh>> overlay(std::optional<pennox::Vec2> pointer) const {
    return profile_choice_overlay(app, kView, pointer, kColours);
  }
};

TEST(ProfileOverlay, TheProfileMeshIsReplayedUntilTheHoverTheCameraOrTheChoiceChanges) {
  Dialog d;
  EXPECT_TRUE(d.overlay(d.at(15, 15)).empty()) << "no dialog open";
  ASSERT_TRUE(app::open_feature_dialog(d.app, doc::FeatureId{2}));
  const auto first = d.overlay(d.at(15, 15));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(d.overlay(d.at(20, 10)).front(), first.front()) << "within the same profile";
  const auto other = d.overlay(d.at(65, 15));
  EXPECT_NE(other.front(), first.front()) << "over the other profile";
  EXPECT_EQ(d.overlay(d.at(65, 20)).front(), other.front());
  EXPECT_NE(d.overlay(pennox::Vec2{900, 15}).front(), other.front()) << "a pointer outside the view hovers nothing";
  // Taken without a pointer, as is the call after the turn, so the camera is the only thing that
  // differs between the two.
  const auto still = d.overlay(std::nullopt);
  d.app.viewport.camera.yaw += 0.1f;
  EXPECT_NE(d.overlay(std::nullopt).front(), still.front()) << "the camera turned";

  // A copy of the feature is changed and committed while its dialog stays open, and the next
  // overlay must already go by the new limit.
  doc::Feature edited = *doc::find_feature(d.app.document->parts[0], doc::FeatureId{2});
  std::get<fk::Extrude>(edited.kind).value.limit = doc::extrude_limit::To{};
  app::commit_feature_edit(d.app, edited, false);
  EXPECT_TRUE(d.overlay(d.at(15, 15)).empty()) << "an extrusion up to a plane shows no profiles";
  app::wait_for_rebuild(d.app);
}

TEST(ProfileOverlay, ChosenCurvesAreOpaqueTheHoveredOneLighterAndNothingShowsWithoutEither) {
  Dialog d;
  ASSERT_TRUE(app::open_feature_dialog(d.app, doc::FeatureId{3}));
  const std::vector<app::CurvePolyline> curves = app::sketch_curve_polylines(d.app, doc::FeatureId{1});
  // Two rectangles of four sides each.
  ASSERT_EQ(curves.size(), 8u);
  EXPECT_TRUE(d.overlay(d.at(40, 15)).empty()) << "no curve chosen and none under the pointer";
  // The bottom side of the left square, y = 0.
  const std::string bottom = std::ranges::find_if(curves, [](const app::CurvePolyline& c) {
                               // Both ends on y = 0 fits the bottom side of either square; x below
                               // 40 leaves only the left one, as the second starts at 50.
                               return std::abs(c.points.front().y) < 1e-9 && std::abs(c.points.back().y) < 1e-9 &&
                                      c.points.front().x < 40;
                             })->key;
  const std::uint32_t light = packed(kColours.highlight, 140.0f / 255.0f), full = kColours.highlight.to_imgui();
  EXPECT_EQ(translucent(kColours.highlight, 140.0f / 255.0f), (pennox::Color{132, 77, 18, 140}));
  const auto hovered = d.overlay(d.at(15, 0));
  ASSERT_EQ(hovered.size(), 1u);
  EXPECT_EQ(colours_at(*hovered.front(), d.at(15, 0)), std::vector<std::uint32_t>{light});

  doc::Feature edited = *doc::find_feature(d.app.document->parts[0], doc::FeatureId{3});
  // The rib now names the bottom side as its only curve, so the same pointer position finds it
  // both chosen and hovered.
  std::get<fk::Rib>(edited.kind).value.curves = {bottom};
  app::commit_feature_edit(d.app, edited, false);
  const auto chosen = d.overlay(d.at(15, 0));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(colours_at(*chosen.front(), d.at(15, 0)), std::vector<std::uint32_t>{full}) << "chosen wins over hovered";
  // (0, 15) lies on the left side of the same square, a curve that must not be drawn just because
  // its neighbour is.
  EXPECT_TRUE(colours_at(*chosen.front(), d.at(0, 15)).empty()) << "a curve neither chosen nor hovered";
  app::wait_for_rebuild(d.app);
}

}  // namespace
}  // namespace vx::gui::dialogs
