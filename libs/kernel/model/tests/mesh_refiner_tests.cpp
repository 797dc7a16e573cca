/*
 * Checks refiners, which are built from a shape or joined from other refiners and mesh chosen
 * faces on demand. A caller asks refiner_valid whether the refiner is usable, passes zero-based
 * face positions to mesh_refiner_faces and reads the returned buffers once ok is true. A null
 * shape or a bad face count yields an invalid refiner rather than a null one, and meshing an
 * invalid refiner clears ok.
 */
#include "kernel/model/mesh/mesh_refiner_kernel.hpp"

#include "kernel/model/base/model_shape_impl.hpp"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

namespace vx::kernel::model {
namespace {

bool has_triangulation(const TopoDS_Shape& shape) {
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    TopLoc_Location location;
    if (!BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location).IsNull()) return true;
  }
  return false;
}

std::int32_t segments(const MeshBuffers& m) { return static_cast<std::int32_t>(m.edge_segments.size() / 2); }

TEST(MeshRefiner, MeshesChosenFacesOfAPrivateCopy) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
  const Refiner refiner = create_refiner(make_shape(box));
  ASSERT_TRUE(refiner_valid(*refiner));
  EXPECT_EQ(refiner_face_count(*refiner), 6);

  bool ok = false;
  const std::int32_t numbers[] = {3, 3, -1, 6, 100};
  const MeshBuffersPtr m = mesh_refiner_faces(*refiner, numbers, 0.1, 0.5, ok);
  ASSERT_TRUE(ok);
  // The six faces are numbered 0 to 5, so -1, 6 and 100 are skipped without failing the call, and
  // the repeated 3 is meshed once: one record of four counts, and two triangles both tagged 3.
  EXPECT_EQ(m->face_counts, (std::vector<std::int32_t>{4, 2, 4, 0}));
  EXPECT_EQ(m->triangle_faces, (std::vector<std::int32_t>{3, 3}));
  // Meshing stores triangulations in the faces themselves, so a bare source box shows that the
  // refiner worked on its own copy.
  EXPECT_FALSE(has_triangulation(box));
}

TEST(MeshRefiner, SharedEdgesAreDrawnByOneChosenFace) {
  const Refiner refiner = create_refiner(make_shape(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape()));
  bool ok = false;
  const std::int32_t all[] = {0, 1, 2, 3, 4, 5};
  const MeshBuffersPtr whole = mesh_refiner_faces(*refiner, all, 0.1, 0.5, ok);
  ASSERT_TRUE(ok);
  // Six faces with four edges each would draw 24 segments; every edge belongs to two faces, so
  // drawing it once leaves 12.
  EXPECT_EQ(segments(*whole), 12);
  // Faces 0 and 2 are neighbours: their common edge is drawn once, the other six edges once each.
  const std::int32_t two[] = {2, 0};
  const MeshBuffersPtr pair = mesh_refiner_faces(*refiner, two, 0.1, 0.5, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(segments(*pair), 7);
  // Triangles follow the order of the request, so face 2 comes before face 0.
  EXPECT_EQ(pair->triangle_faces, (std::vector<std::int32_t>{2, 2, 0, 0}));
}

TEST(MeshRefiner, CombinedRefinersKeepALeadingPartAndAppend) {
  const Refiner box = create_refiner(make_shape(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape()));
  const Refiner cylinder = create_refiner(make_shape(BRepPrimAPI_MakeCylinder(1.0, 1.0).Shape()));
  const Refiner invalid = combine_refiners(*box, 7, nullptr);
  struct Case {
    const char* name;
    std::int32_t count;
    const VextrelRefiner* other;
    bool valid;
    std::int32_t faces;
  };
  const Case cases[] = {
      {"nothing", 0, nullptr, true, 0},
      {"all of the source", 6, nullptr, true, 6},
      {"one past the end", 7, nullptr, false, 0},
      {"negative", -1, nullptr, false, 0},
      {"part and another", 2, cylinder.get(), true, 5},
      {"invalid other", 2, invalid.get(), false, 0},
  };
  for (const Case& c : cases) {
    const Refiner combined = combine_refiners(*box, c.count, c.other);
    ASSERT_TRUE(combined) << c.name;
    EXPECT_EQ(refiner_valid(*combined), c.valid) << c.name;
    EXPECT_EQ(refiner_face_count(*combined), c.faces) << c.name;
  }
  // An invalid source spoils the result even when no face is taken from it.
  EXPECT_FALSE(refiner_valid(*combine_refiners(*invalid, 0, nullptr)));

  bool ok = false;
  const std::int32_t numbers[] = {0, 1, 2};
  // An empty refiner is still valid: each number is out of range and skipped, so the call succeeds
  // with empty buffers.
  const MeshBuffersPtr none = mesh_refiner_faces(*combine_refiners(*box, 0, nullptr), numbers, 0.1, 0.5, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*none, MeshBuffers{});
  EXPECT_FALSE(mesh_refiner_faces(*invalid, numbers, 0.1, 0.5, ok)->face_counts.size());
  EXPECT_FALSE(ok);
}

TEST(MeshRefiner, FaceListedTwiceCarriesTheChosenPosition) {
  const Refiner box = create_refiner(make_shape(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape()));
  const Refiner twice = combine_refiners(*box, 6, box.get());
  ASSERT_TRUE(refiner_valid(*twice));
  ASSERT_EQ(refiner_face_count(*twice), 12);
  bool ok = false;
  const std::int32_t first[] = {2};
  // The box's faces appear twice, at 0 to 5 and at 6 to 11, so position 8 is the same face as
  // position 2.
  const std::int32_t second[] = {8};
  const MeshBuffersPtr a = mesh_refiner_faces(*twice, first, 0.1, 0.5, ok);
  ASSERT_TRUE(ok);
  const MeshBuffersPtr b = mesh_refiner_faces(*twice, second, 0.1, 0.5, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(a->positions, b->positions);
  EXPECT_EQ(a->triangles, b->triangles);
  EXPECT_EQ(a->triangle_faces, (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(b->triangle_faces, (std::vector<std::int32_t>{8, 8}));
}

TEST(MeshRefiner, CurvedFacesRefineWithTheirOwnDeflection) {
  const Refiner cylinder = create_refiner(make_shape(BRepPrimAPI_MakeCylinder(2.0, 1.0).Shape()));
  std::int32_t lateral = -1;
  bool ok = false;
  for (std::int32_t f = 0; f < refiner_face_count(*cylinder); ++f) {
    const std::int32_t one[] = {f};
    // The curved side is found by its adjacency_quads, which the flat caps are expected to leave
    // empty, so the test does not rely on the face order.
    if (!mesh_refiner_faces(*cylinder, one, 0.1, 0.5, ok)->adjacency_quads.empty()) lateral = f;
  }
  ASSERT_GE(lateral, 0);
  const std::int32_t one[] = {lateral};
  const MeshBuffersPtr coarse = mesh_refiner_faces(*cylinder, one, 0.1, 0.5, ok);
  // The same refiner has already meshed this face coarsely; the finer settings must produce a new
  // mesh instead of returning the earlier one.
  const MeshBuffersPtr fine = mesh_refiner_faces(*cylinder, one, 0.001, 0.1, ok);
  ASSERT_TRUE(ok);
  EXPECT_GT(fine->triangle_faces.size(), coarse->triangle_faces.size());
}

TEST(MeshRefiner, NullShapeGivesAnInvalidRefiner) {
  const Refiner refiner = create_refiner(Shape{});
  ASSERT_TRUE(refiner);
  EXPECT_FALSE(refiner_valid(*refiner));
}

}  // namespace
}  // namespace vx::kernel::model
