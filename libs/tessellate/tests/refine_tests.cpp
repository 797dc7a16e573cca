/*
 * Checks view-dependent refinement, where a base mesh stays fixed and visible faces get finer or
 * coarser patches laid over it. A fake refiner records every request and returns strips of a
 * chosen triangle count, so levels, grouping and budgets can be checked without a kernel; the last
 * two tests use real kernel refiners. A step picks a level per face from the views, asks the
 * refiner for pieces, stores them as patches in the state and composes a new mesh. Patches and
 * caps live on between steps, so the order of calls on one state matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tessellate/refine.hpp"

namespace vx::tessellate {
namespace {

// One request to the fake refiner. Faces meshed in the same call share a deflection and an angle,
// so the number of records is the number of groups.
struct MeshCall {
  std::vector<std::int32_t> faces;
  double deflection = 0.0;
  double angle = 0.0;
};

using TriangleCount = std::function<std::uint32_t(std::int32_t face, double deflection)>;

// Meshes each face as a strip of the asked number of triangles inside the face's unit square.
class FakeRefiner final : public FaceRefiner {
 public:
  FakeRefiner(std::uint64_t faces, TriangleCount triangles, std::shared_ptr<std::vector<MeshCall>> calls)
      : faces_(faces), triangles_(std::move(triangles)), calls_(std::move(calls)) {}

  std::uint64_t face_count() const override { return faces_; }

  std::expected<kernel::adapter::RefinedArrays, BindingError> mesh_faces(std::span<const std::int32_t> faces,
                                                                   double deflection, double angle) override {
    calls_->push_back({{faces.begin(), faces.end()}, deflection, angle});
    kernel::adapter::RefinedArrays out;
    auto& mesh = out.mesh;
    for (const std::int32_t f : faces) {
      const std::uint32_t t = triangles_(f, deflection);
      const auto base = static_cast<std::uint32_t>(mesh.positions.size());
      // A strip of t triangles needs t + 2 vertices, alternating between y = 0 and y = 1. For t =
      // 8 that is ten vertices, with u running from 0 to 0.8 and so staying inside the square.
      for (std::uint32_t i = 0; i < t + 2; ++i) {
        const float u = static_cast<float>(i / 2) / static_cast<float>(t / 2 + 1);
        mesh.positions.push_back({2.0f * static_cast<float>(f) + u, static_cast<float>(i % 2), 0.0f});
        mesh.normals.push_back({0, 0, 1});
      }
      for (std::uint32_t i = 0; i < t; ++i) {
        // Indices count from the start of the whole reply, not of the face, so the code under test
        // has to rebase them when it cuts the reply into patches.
        mesh.triangles.insert(mesh.triangles.end(), {base + i, base + i + 1, base + i + 2});
        mesh.triangle_faces.push_back(static_cast<std::uint32_t>(f));
      }
      mesh.pairs.push_back({base, base + 1});
      // The record repeats the counts just pushed for this face: t + 2 vertices, t triangles and
      // one pair. Records follow the order of the requested faces, as the arrays do.
      out.face_records.push_back({t + 2, t, 1, 0});
    }
    return out;
  }

  // Keeps the first `kept` faces and puts the added ones after them; a null `added` adds none.
  // Keeping more faces than exist is an error. The joined refiner uses this one's triangle count
  // for all its faces and writes to the same log.
  std::expected<RefinerPtr, BindingError> combine(std::uint64_t kept, const FaceRefiner* added) const override {
    if (kept > faces_) return std::unexpected(BindingError::OperationFailed);
    return std::make_unique<FakeRefiner>(kept + (added != nullptr ? added->face_count() : 0), triangles_, calls_);
  }

 private:
  std::uint64_t faces_;
  TriangleCount triangles_;
  std::shared_ptr<std::vector<MeshCall>> calls_;
};

// Face f is the square [2f, 2f + side] x [0, side] at z = 0: four vertices, two triangles, one edge.
SharedDisplayMesh squares(std::uint64_t faces, float side = 1.0f, bool coloured = false) {
  DisplayMesh mesh;
  for (std::uint32_t f = 0; f < faces; ++f) {
    const auto b = static_cast<std::uint32_t>(mesh.positions.size());
    const float x = 2.0f * static_cast<float>(f);
    mesh.positions.insert(mesh.positions.end(), {{x, 0, 0}, {x + side, 0, 0}, {x + side, side, 0}, {x, side, 0}});
    mesh.normals.insert(mesh.normals.end(), 4, {0, 0, 1});
    mesh.triangles.insert(mesh.triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    mesh.triangle_faces.insert(mesh.triangle_faces.end(), 2, f);
    mesh.edges.push_back({b, b + 1});
    if (coloured) mesh.colors.insert(mesh.colors.end(), 4, {static_cast<float>(f), 0, 0, 1});
  }
  return std::make_shared<const DisplayMesh>(std::move(mesh));
}

// Orthographic: x and y within +-100 are on screen, every depth in front; `pixel` model units a pixel.
RefineView ortho(float pixel, float depth = 0.5f) {
  RefineView view;
  // The last row holds the translation, so clip x is 0.01 x, clip z is the constant `depth` and w
  // is 1. A negative depth puts everything behind the camera.
  view.view_projection = {{{0.01f, 0, 0, 0}, {0, 0.01f, 0, 0}, {0, 0, 0, 0}, {0, 0, depth, 1}}};
  view.projection = 1;
  view.ortho_pixel = pixel;
  view.height = 1000;
  return view;
}

struct Fixture {
  // Must stay declared before `state`: members are initialised in declaration order, and the
  // constructor hands this pointer to the refiner inside the state.
  std::shared_ptr<std::vector<MeshCall>> calls = std::make_shared<std::vector<MeshCall>>();
  RefineState state;

  explicit Fixture(std::uint64_t faces, TriangleCount triangles = [](std::int32_t, double) { return 8u; },
                   float side = 1.0f, bool coloured = false)
      : state(new_refine_state(std::make_unique<FakeRefiner>(faces, std::move(triangles), calls), 0.1,
                               squares(faces, side, coloured))) {}

  // Steps the same state each time, so later calls see the patches and caps left by earlier ones.
  std::optional<RefineStep> step(std::vector<RefineView> views, const RefineBudgets& budgets = {}) {
    return refine_step(state, views, budgets);
  }
};

TEST(RefineLevels, FromPixelSizeAndTriangleCount) {
  struct Case {
    double base, pixel;
    int level;
  };
  // A level halves the base deflection that many times, and the smallest level that brings it to
  // half a pixel is taken. For pixel 1.0, 0.1 * 2^2 = 0.4 fits under 0.5, while level -3 would
  // give 0.8. The range is -3 to 12, and a zero base or pixel gives the finest level.
  const Case levels[] = {
      {0.1, 0.05, 2},    // deflection 0.025, at most half a pixel
      {0.1, 1.0, -2},
      {0.1, 100.0, -3},  // clamped
      {0.1, 1e-9, 12},   // clamped
      {0.0, 0.05, 12},
      {0.1, 0.0, 12},
  };
  for (const Case& c : levels) EXPECT_EQ(view_level(c.base, c.pixel), c.level) << c.base << " " << c.pixel;
  struct Cap {
    std::uint64_t triangles;
    int cap;
  };
  // The caps fit a triangle count that doubles with each level and may reach 250000: 1000 * 2^7 =
  // 128000 fits, 2^8 gives 256000 and does not. The result stays between 0 and 15, also for zero
  // triangles.
  const Cap caps[] = {{1000, 7}, {250000, 0}, {300000, 0}, {0, 15}, {1, 15}, {100000, 1}};
  for (const Cap& c : caps) EXPECT_EQ(triangle_level_cap(c.triangles), c.cap) << c.triangles;
}

TEST(RefineState, SpansGroupEdgesByFace) {
  DisplayMesh mesh = *squares(3);
  // Face 1 gets no triangle; the edges come listed face 2 first.
  mesh.triangles.erase(mesh.triangles.begin() + 6, mesh.triangles.begin() + 12);
  mesh.triangle_faces = {0, 0, 2, 2};
  // An edge carries no face number, so its face has to follow from the vertices it names: 0 to 3
  // belong to face 0 and 8 to 11 to face 2. Within a face the listed order is kept.
  mesh.edges = {{8, 9}, {0, 1}, {10, 11}, {2, 3}};
  auto calls = std::make_shared<std::vector<MeshCall>>();
  const RefineState state = new_refine_state(
      std::make_unique<FakeRefiner>(3, [](std::int32_t, double) { return 1u; }, calls), 0.1,
      std::make_shared<const DisplayMesh>(mesh));
  ASSERT_EQ(state.faces.size(), 3u);
  EXPECT_EQ(state.edges_by_face, (std::vector<std::array<std::uint32_t, 2>>{{0, 1}, {2, 3}, {8, 9}, {10, 11}}));
  const FaceSpan& first = state.faces[0];
  EXPECT_EQ(std::tie(first.vertex_start, first.vertex_end, first.triangle_start, first.triangle_end),
            std::make_tuple(0u, 4u, 0u, 2u));
  EXPECT_EQ(std::tie(first.edge_start, first.edge_end), std::make_tuple(0u, 2u));
  EXPECT_EQ(first.box_min, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(first.box_max, (std::array<float, 3>{1, 1, 0}));
  // A face without triangles has empty spans at zero, although its four vertices are still in the
  // base mesh.
  const FaceSpan& empty = state.faces[1];
  EXPECT_EQ(std::tie(empty.vertex_start, empty.vertex_end, empty.triangle_start, empty.triangle_end),
            std::make_tuple(0u, 0u, 0u, 0u));
  EXPECT_EQ(std::tie(state.faces[2].triangle_start, state.faces[2].edge_start, state.faces[2].edge_end),
            std::make_tuple(2u, 2u, 4u));
  // Composing without patches gives the base faces back; face 1 contributes nothing.
  EXPECT_EQ(compose_refined_mesh(state).triangles, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST(RefineStep, NeedsAViewThatSeesTheFace) {
  Fixture fx(2);
  // With no view there is no pixel size to aim at, so the step returns nothing and leaves the
  // refiner alone.
  EXPECT_FALSE(fx.step({}).has_value());
  EXPECT_FALSE(fx.step({ortho(0.05f, -1.0f)}).has_value());  // every corner behind the camera
  EXPECT_TRUE(fx.calls->empty());
  EXPECT_TRUE(fx.state.patches.empty());
}

TEST(RefineStep, RefinesVisibleFacesAndComposes) {
  Fixture fx(2);
  const RefineView view = ortho(0.05f);
  const auto step = fx.step({view});
  ASSERT_TRUE(step.has_value());
  EXPECT_FALSE(step->more);
  ASSERT_EQ(fx.calls->size(), 1u);  // both faces need level 2: one kernel call
  EXPECT_EQ((*fx.calls)[0].faces, (std::vector<std::int32_t>{0, 1}));
  // Half of the 0.05 pixel is 0.025, which is the base 0.1 halved twice.
  EXPECT_DOUBLE_EQ((*fx.calls)[0].deflection, 0.025);
  EXPECT_DOUBLE_EQ((*fx.calls)[0].angle, 0.5);
  ASSERT_EQ(fx.state.patches.count(0), 1u);
  EXPECT_EQ(fx.state.patches.at(0).level, 2);

  const DisplayMesh& mesh = *step->mesh;
  EXPECT_EQ(mesh.triangle_faces.size(), 16u);
  // Each eight-triangle strip brings ten vertices, and the base squares' vertices are left out
  // once a patch replaces them.
  EXPECT_EQ(mesh.positions.size(), 20u);
  EXPECT_EQ(mesh.triangle_faces[8], 1u);
  EXPECT_EQ(mesh.triangles[24], 10u);  // face 1's patch follows face 0's ten vertices
  EXPECT_EQ(mesh.edges, (std::vector<std::array<std::uint32_t, 2>>{{0, 1}, {10, 11}}));
  for (const std::uint32_t i : mesh.triangles) EXPECT_LT(i, mesh.positions.size());

  // At its target already: nothing more to do.
  EXPECT_FALSE(fx.step({view}).has_value());
  EXPECT_EQ(fx.calls->size(), 1u);

  // Face 1 (x from 2) moves beyond the right edge while face 0 wants level 5: face 1's refined patch
  // is dropped.
  RefineView closer = ortho(0.01f);
  // Clip x becomes 0.01 x + 0.99. Face 0 spans 0.99 to 1.0 and still touches the screen, while
  // face 1 starts at 1.01.
  closer.view_projection[3][0] = 0.99f;
  const auto third = fx.step({closer});
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(fx.state.patches.count(1), 0u);
  EXPECT_EQ(fx.state.patches.at(0).level, 5);
  // Face 0 has its new patch of eight triangles and face 1 is back to the two of its base square.
  EXPECT_EQ(third->mesh->triangle_faces.size(), 8u + 2u);
}

TEST(RefineStep, FacesUnderTwoPixelsStayCoarse) {
  // A square of side 0.053 has a diagonal of about 1.5 pixels of 0.05.
  Fixture fx(1, [](std::int32_t, double) { return 8u; }, 0.053f);
  // The pixel size alone would ask for level 2, so it is the face's small extent on screen that
  // stops the refinement.
  EXPECT_FALSE(fx.step({ortho(0.05f)}).has_value());
  EXPECT_TRUE(fx.calls->empty());
}

TEST(RefineStep, PatchLevelFollowsTheTarget) {
  struct Case {
    float pixel;            // sets the view's level for base deflection 0.1
    std::int8_t start;      // the face's patch level before the step (0: no patch)
    int meshed_level;       // the level meshed, or 99 for no kernel call
    std::optional<int> after;  // the patch level after the step, none for no patch
  };
  // A patch one level finer than its target is kept, which avoids remeshing on small zoom changes;
  // two levels finer is remeshed. Target 0 is the base mesh itself, so the patch is removed
  // without a kernel call.
  const Case cases[] = {
      {0.05f, 3, 99, 3},   // target 2: kept
      {0.15f, 3, 1, 1},    // target 1: coarsened
      {0.3f, 3, 99, {}},   // target 0: back to the base mesh
      {1.0f, 0, -2, -2},   // target -2 from the base: coarser than the base, at 1 rad
      {0.05f, -1, 2, 2},   // refined from a coarse patch
  };
  for (const Case& c : cases) {
    Fixture fx(1);
    if (c.start != 0) {
      FacePatch patch;
      patch.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
      patch.normals.assign(3, {0, 0, 1});
      patch.triangles = {0, 1, 2};
      patch.level = c.start;
      fx.state.patches[0] = patch;
    }
    const auto step = fx.step({ortho(c.pixel)});
    // A step returns a mesh when something was meshed or a patch went away. In the third case no
    // kernel call is made, yet the drawn mesh changes.
    EXPECT_EQ(step.has_value(), c.meshed_level != 99 || c.after != std::optional<int>(c.start)) << c.pixel;
    if (c.meshed_level == 99) {
      EXPECT_TRUE(fx.calls->empty()) << c.pixel;
    } else {
      ASSERT_EQ(fx.calls->size(), 1u) << c.pixel;
      // A negative level coarsens: for -2 the factor is 4, so the deflection is 0.4.
      EXPECT_DOUBLE_EQ((*fx.calls)[0].deflection, 0.1 * std::pow(0.5, c.meshed_level));
      EXPECT_DOUBLE_EQ((*fx.calls)[0].angle, c.meshed_level >= 0 ? 0.5 : 1.0);
    }
    const auto patch = fx.state.patches.find(0);
    if (c.after) {
      ASSERT_NE(patch, fx.state.patches.end()) << c.pixel;
      EXPECT_EQ(patch->second.level, *c.after);
    } else {
      EXPECT_EQ(patch, fx.state.patches.end()) << c.pixel;
    }
  }
}

TEST(RefineStep, OversizedPieceCapsTheFace) {
  Fixture fx(1, [](std::int32_t, double deflection) { return deflection < 0.005 ? 300'000u : 1000u; });
  // Pixel 0.01: level 5, deflection 0.003125; its piece is too large, so the cap falls to 4.
  EXPECT_FALSE(fx.step({ortho(0.01f)}).has_value());
  EXPECT_TRUE(fx.state.patches.empty());
  // The rejected piece leaves no patch, but the lowered cap is remembered. The next step therefore
  // asks for level 4, deflection 0.00625, where the fake returns 1000 triangles.
  EXPECT_EQ(fx.state.caps.at(0), 4);
  const auto again = fx.step({ortho(0.01f)});
  ASSERT_TRUE(again.has_value());
  EXPECT_DOUBLE_EQ(fx.calls->back().deflection, 0.1 * std::pow(0.5, 4));
  EXPECT_EQ(fx.state.patches.at(0).level, 4);
  EXPECT_EQ(again->mesh->triangle_faces.size(), 1000u);
}

TEST(RefineStep, Budgets) {
  const auto eight = [](std::int32_t, double) { return 8u; };
  {  // the part is at its budget already: refining is dropped
    Fixture fx(2, eight);
    // Two base squares already hold four triangles, the whole part budget given here.
    EXPECT_FALSE(fx.step({ortho(0.05f)}, {4, 100, 100, 64}).has_value());
    EXPECT_TRUE(fx.calls->empty());
  }
  {  // the step's budget: the first chunk spends it, the next waits for another step
    Fixture fx(5, eight);
    // Chunks hold two faces. The first adds 16 triangles and passes the step budget of 10, so
    // `more` asks for another step, which takes the next two of the five faces.
    const auto step = fx.step({ortho(0.05f)}, {1000, 100, 10, 2});
    ASSERT_TRUE(step.has_value());
    EXPECT_TRUE(step->more);
    EXPECT_EQ(fx.calls->size(), 1u);
    EXPECT_EQ(fx.state.patches.size(), 2u);
    const auto next = fx.step({ortho(0.05f)}, {1000, 100, 10, 2});
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(fx.state.patches.size(), 4u);
  }
  // The part's budget reached inside a chunk leaves it after the group that reached it.
  for (const auto& [part_budget, groups] : {std::pair{20u, 1u}, std::pair{23u, 2u}}) {
    Fixture fx(4, eight);
    // The view wants level 5, and the caps split the four faces into two groups, at levels 1 and
    // 2. The base has 8 triangles, and a group replaces two squares by two strips: 8 - 4 + 16 =
    // 20. A budget of 20 stops there, while 23 lets the second group run.
    fx.state.caps = {{0, 1}, {1, 1}, {2, 2}, {3, 2}};
    const auto step = fx.step({ortho(0.01f)}, {part_budget, 100, 1000, 64});
    ASSERT_TRUE(step.has_value());
    // Reaching the part budget is final for this view, unlike the step budget, so no further step
    // is asked for.
    EXPECT_FALSE(step->more);
    EXPECT_EQ(fx.calls->size(), groups) << part_budget;
  }
  {  // the most visibly coarse faces go first: the nearer face of a perspective view
    Fixture fx(2, eight);
    RefineView view;
    view.view_projection = {{{0.01f, 0, 0, 0}, {0, 0.01f, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5f, 1}}};
    // The eye stands over the edge of face 1, while face 0 ends two units to the side. With a
    // chunk of one face, the first recorded call shows which came first.
    view.eye = {3, 0.5f, 10};
    view.fov_y = 1.0f;
    view.height = 100;
    view.near = 0.1f;
    fx.step({view}, {1000, 100, 1000, 1});
    ASSERT_FALSE(fx.calls->empty());
    EXPECT_EQ((*fx.calls)[0].faces, (std::vector<std::int32_t>{1}));
  }
}

TEST(RefineState, RebuildKeepsPatchesOfKeptFaces) {
  Fixture fx(3);
  ASSERT_TRUE(fx.step({ortho(0.05f)}).has_value());
  ASSERT_EQ(fx.state.patches.size(), 3u);
  fx.state.caps[2] = 1;
  auto added = std::make_unique<FakeRefiner>(2, [](std::int32_t, double) { return 1u; }, fx.calls);
  // The first two faces keep their numbers and patches. Face 2 goes, and the added faces become 2
  // and 3, so old patches or caps under those numbers must not carry over.
  auto rebuilt = rebuild_refine_state(std::move(fx.state), UpdateSeed{std::move(added), 2}, squares(4));
  ASSERT_TRUE(rebuilt.has_value());
  EXPECT_EQ(rebuilt->state.faces.size(), 4u);
  EXPECT_EQ(rebuilt->state.patches.size(), 2u);
  EXPECT_TRUE(rebuilt->state.caps.empty());
  EXPECT_DOUBLE_EQ(rebuilt->state.base_deflection, 0.1);
  ASSERT_TRUE(rebuilt->mesh.has_value());
  // Two kept patches of eight triangles, then the base squares of the two added faces.
  EXPECT_EQ((*rebuilt->mesh)->triangle_faces.size(), 8u + 8u + 2u + 2u);

  // More kept faces than the old refiner has: the state is given up.
  Fixture other(2);
  EXPECT_FALSE(rebuild_refine_state(std::move(other.state), UpdateSeed{nullptr, 3}, squares(3)).has_value());

  Fixture fresh(2);
  auto seed = FreshSeed{std::make_unique<FakeRefiner>(5, [](std::int32_t, double) { return 1u; }, fresh.calls), 0.4};
  auto from_fresh = rebuild_refine_state(std::move(fresh.state), std::move(seed), squares(5));
  ASSERT_TRUE(from_fresh.has_value());
  // No patches exist, so there is nothing to compose and the new base mesh can be shown as it is.
  EXPECT_FALSE(from_fresh->mesh.has_value());
  EXPECT_EQ(from_fresh->state.faces.size(), 5u);
  EXPECT_DOUBLE_EQ(from_fresh->state.base_deflection, 0.4);
}

TEST(RefineState, NewBaseMeshAndColours) {
  Fixture fx(2, [](std::int32_t, double) { return 8u; }, 1.0f, true);
  // Without patches no composed mesh is returned, though the state still takes the new base.
  EXPECT_FALSE(set_refine_mesh(fx.state, squares(2, 1.0f, true)).has_value());
  ASSERT_TRUE(fx.step({ortho(0.05f)}).has_value());
  const auto composed = set_refine_mesh(fx.state, squares(2, 0.5f, true));
  ASSERT_TRUE(composed.has_value());
  const DisplayMesh& mesh = **composed;
  ASSERT_EQ(mesh.colors.size(), mesh.positions.size());
  EXPECT_EQ(mesh.colors.front(), (std::array<float, 4>{0, 0, 0, 1}));
  EXPECT_EQ(mesh.colors.back(), (std::array<float, 4>{1, 0, 0, 1}));  // face 1's colour on its patch
  // The spans and boxes are rebuilt from the new base mesh, while the patches made before it stay.
  EXPECT_EQ(fx.state.faces[0].box_max[0], 0.5f);
}

TEST(RefineKernel, BoxRefinesThroughTheKernel) {
  const kernel::bridge::ShapeHandle box = kernel::bridge::make_box({0, 0, 0}, {100, 100, 100});
  auto seed = prepare_display_mesh(box);
  ASSERT_TRUE(seed.has_value());
  auto& fresh = std::get<FreshSeed>(*seed);
  EXPECT_NEAR(fresh.deflection, 0.1732, 1e-3);
  // Meshed at the seed's own deflection, since levels are counted from it and the base mesh has to
  // match.
  auto mesh = mesh_shape(box, fresh.deflection);
  ASSERT_TRUE(mesh.has_value());
  RefineState state = new_refine_state(std::move(fresh.refiner), fresh.deflection,
                                       std::make_shared<const DisplayMesh>(std::move(*mesh)));
  ASSERT_EQ(state.faces.size(), 6u);
  RefineView view = ortho(0.01f);
  // The scale of 0.005 puts the box between 0 and 0.5 on screen, and clip z runs from 0.5 to 0.6,
  // so all six faces are in view.
  view.view_projection = {{{0.005f, 0, 0, 0}, {0, 0.005f, 0, 0}, {0, 0, 0.001f, 0}, {0, 0, 0.5f, 1}}};
  const auto step = refine_step(state, std::vector<RefineView>{view});
  ASSERT_TRUE(step.has_value());
  EXPECT_EQ(state.patches.size(), 6u);
  const DisplayMesh& refined = *step->mesh;
  EXPECT_EQ(refined.triangle_faces.size() * 3, refined.triangles.size());
  for (const std::uint32_t i : refined.triangles) ASSERT_LT(i, refined.positions.size());
  for (std::size_t t = 1; t < refined.triangle_faces.size(); ++t)
    EXPECT_LE(refined.triangle_faces[t - 1], refined.triangle_faces[t]);
}

TEST(RefineKernel, UpdateJoinsKernelRefiners) {
  const kernel::bridge::ShapeHandle box = kernel::bridge::make_box({0, 0, 0}, {1, 1, 1});
  const kernel::bridge::ShapeHandle cylinder = kernel::bridge::make_cylinder({5, 0, 0}, {0, 0, 1}, 1, 2);
  // Makes a new state for each rebuild, because a rebuild takes the state by move, even when it
  // fails.
  auto start = [&] {
    auto refiner = kernel_refiner(box);
    EXPECT_TRUE(refiner.has_value());
    return new_refine_state(std::move(*refiner), 0.01, squares(6));
  };
  auto added = kernel_refiner(cylinder);
  ASSERT_TRUE(added.has_value());
  // Read before the refiner is moved into the seed below, which leaves `added` holding null.
  const std::uint64_t cylinder_faces = (*added)->face_count();
  auto joined = rebuild_refine_state(start(), UpdateSeed{std::move(*added), 4}, squares(4 + cylinder_faces));
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->state.faces.size(), 4 + cylinder_faces);
  EXPECT_FALSE(joined->mesh.has_value());
  // Only refiners of the same kind join.
  auto calls = std::make_shared<std::vector<MeshCall>>();
  auto fake = std::make_unique<FakeRefiner>(2, [](std::int32_t, double) { return 1u; }, calls);
  EXPECT_FALSE(rebuild_refine_state(start(), UpdateSeed{std::move(fake), 4}, squares(6)).has_value());
  // The box has six faces, so keeping seven fails even though nothing is added.
  EXPECT_FALSE(rebuild_refine_state(start(), UpdateSeed{nullptr, 7}, squares(6)).has_value());
}

}  // namespace
}  // namespace vx::tessellate
