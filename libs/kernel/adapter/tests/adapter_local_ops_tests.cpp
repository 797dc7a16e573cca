/*
 * Tests the operations that change part of a body: blends, draft, shell, thickening, face
 * deletion, splitting and trimming by a face. Most cases build simple boxes, run one operation,
 * then compare the volume with a hand-worked figure and count the face origins by tag. Refusals
 * are compared with the exact error, and since its text depends on the language in force, a
 * LanguageScope is opened before texts are compared. Faces and edges are passed as 0-based
 * numbers, which the tests mostly look up by position rather than assume.
 */
#include "kernel/adapter/adapter_local_ops.hpp"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include "adapter_test_shapes.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::kernel::adapter {
namespace {

namespace bridge = kernel::bridge;
using T = FaceOriginTag;

ShapeHandle box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return bridge::make_box({x0, y0, z0}, {x1, y1, z1});
}

ShapeHandle wrap(const TopoDS_Shape& shape) { return ShapeHandle(kernel::model::make_shape(shape)); }

// A compound with no children: a real shape that holds no solid, which the operations are expected
// to report as an empty solid.
ShapeHandle empty_body() {
  TopoDS_Compound none;
  BRep_Builder().MakeCompound(none);
  return wrap(none);
}

int count(const std::vector<FaceOrigin>& origins, T tag) {
  int n = 0;
  for (const auto& o : origins) n += o.tag == tag ? 1 : 0;
  return n;
}

// The first rows are wrong in several ways at once, so they fix which check wins: the empty body
// comes before the missing edge, and the missing edge before the bad size.
TEST(BlendEdges, RefusalsInTheirOrder) {
  i18n::LanguageScope english(true);
  const ShapeHandle cube = box(0, 0, 0, 10, 10, 10);
  const std::int32_t one_edge[] = {0};
  struct Case {
    const char* name;
    bool empty_body;
    std::vector<std::int32_t> edges;
    BlendRequest request;
    BuildError error;
  };
  const Case cases[] = {
      {"empty body first", true, {}, {0, -1, 0}, BuildError::empty_solid()},
      {"no edge before the value", false, {}, {0, -1, 0}, BuildError::failed("no edge")},
      {"zero size", false, {0}, {0, 0, 0}, BuildError::failed("invalid blend value")},
      {"two radii without the second", false, {0}, {1, 1, 0}, BuildError::failed("invalid blend value")},
      {"two distances without the second", false, {0}, {3, 1, 0}, BuildError::failed("invalid blend value")},
      {"angle of 90 degrees", false, {0}, {4, 1, 90}, BuildError::failed("invalid blend value")},
      {"angle of 0 degrees", false, {0}, {4, 1, 0}, BuildError::failed("invalid blend value")},
      {"unknown tag", false, {0}, {9, 1, 1}, BuildError::failed("invalid blend value")},
  };
  for (const Case& c : cases) {
    // A new body is made for each row, so no row depends on what an earlier call did.
    auto result = blend_edges(c.empty_body ? empty_body() : box(0, 0, 0, 10, 10, 10), c.edges, c.request);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
  // Second sizes that a tag does not use are not checked; a 45 degree chamfer passes.
  for (const BlendRequest request : {BlendRequest{0, 1, 0}, BlendRequest{0, 1, -1}, BlendRequest{2, 1, -5},
                                     BlendRequest{4, 1, 45}, BlendRequest{1, 1, 2}, BlendRequest{3, 1, 2}}) {
    auto result = blend_edges(cube, one_edge, request);
    ASSERT_TRUE(result) << static_cast<int>(request.tag) << ": " << result.error().text;
    // The blend adds one face in place of the edge, and the cube's six faces survive, trimmed, as
    // faces of the body.
    EXPECT_EQ(count(result->origins, T::FromEdge), 1);
    EXPECT_EQ(count(result->origins, T::FromBody), 6);
  }
}

// Checks the wording alone, without running a blend. `failing` is a 0-based position in the
// request but is printed from 1, so 1 of 3 reads "edge 2 of 3". With a single edge, or with -1 for
// no known edge, the text names no number.
TEST(BlendEdges, FailureTexts) {
  struct Case {
    bool english;
    const Message* op;
    std::int32_t failing;
    std::size_t edges;
    const char* text;
  };
  const Case cases[] = {
      {true, &msg::fillet_failed, 1, 3, "fillet failed on edge 2 of 3. (value too large for its neighbouring faces?)"},
      {false, &msg::fillet_failed, 1, 3, "conge impossible sur l'arete 2 sur 3 (valeur trop grande pour ses faces voisines ?)"},
      {true, &msg::fillet_failed, 0, 1, "fillet failed. (value too large for the neighbouring faces?)"},
      {false, &msg::chamfer_failed, -1, 4, "chanfrein impossible (valeur trop grande pour les faces voisines ?)"},
      {true, &msg::chamfer_failed, -1, 4, "chamfer failed. (value too large for the neighbouring faces?)"},
  };
  for (const Case& c : cases) {
    i18n::LanguageScope language(c.english);
    EXPECT_EQ(blend_failure_text(*c.op, c.failing, c.edges), c.text);
  }
}

// The 0-based number of the edge whose midpoint is the point, or -1.
std::int32_t edge_at(const ShapeHandle& shape, double x, double y, double z) {
  // The map holds an edge shared by two faces once and numbers its entries from 1, hence the `e -
  // 1` on return.
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(testing_shapes::occt(shape), TopAbs_EDGE, edges);
  for (int e = 1; e <= edges.Extent(); ++e) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(edges(e)));
    // The middle of the parameter range is the geometric middle for the straight edges looked up
    // here; it need not be for other curves.
    const gp_Pnt mid = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
    if (mid.Distance(gp_Pnt(x, y, z)) < 1e-9) return e - 1;
  }
  return -1;
}

TEST(BlendEdges, KernelRefusalNamesTheEdge) {
  // A 10 x 10 x 1 plate: a radius of 2 fits its unit-high corner edges but not the edges of its top face.
  const ShapeHandle plate = box(0, 0, 0, 10, 10, 1);
  // The top edge, the one that cannot take the radius, is put second on purpose: the message must
  // give its position in this list, not its number in the body.
  const std::vector<std::int32_t> edges{edge_at(plate, 0, 0, 0.5), edge_at(plate, 5, 10, 1), edge_at(plate, 10, 0, 0.5)};
  // A midpoint that matched nothing would give -1, and the blend would then be refused for a
  // reason the test is not about.
  for (const std::int32_t e : edges) ASSERT_GE(e, 0);
  struct Case {
    bool english;
    std::vector<std::int32_t> edges;
    const char* text;
  };
  const Case cases[] = {
      {true, edges, "fillet failed on edge 2 of 3. (value too large for its neighbouring faces?)"},
      {false, edges, "conge impossible sur l'arete 2 sur 3 (valeur trop grande pour ses faces voisines ?)"},
      {true, {edges[1]}, "fillet failed. (value too large for the neighbouring faces?)"},
      {false, {edges[1]}, "conge impossible (valeur trop grande pour les faces voisines ?)"},
  };
  for (const Case& c : cases) {
    i18n::LanguageScope language(c.english);
    auto result = blend_edges(plate, c.edges, {0, 2, 0});
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error(), BuildError::failed(c.text));
  }
  // The corner edges alone are blended.
  auto corners = blend_edges(plate, std::vector<std::int32_t>{edges[0], edges[2]}, {0, 2, 0});
  ASSERT_TRUE(corners) << corners.error().text;
  EXPECT_EQ(count(corners->origins, T::FromEdge), 2);
}

// Runs the operations on one 10 x 10 x 10 cube, pairing successful calls with their refusals.
// Volumes are worked out by hand, and the cube has faces 0 to 5, so 6 is the first number out of
// range.
TEST(LocalOps, DraftShellThickenAndDeletion) {
  i18n::LanguageScope english(true);
  const ShapeHandle cube = box(0, 0, 0, 10, 10, 10);
  const std::int32_t top = testing_shapes::planar_face_at(cube, 5, 5, 10);
  const std::vector<std::int32_t> sides{testing_shapes::planar_face_at(cube, 0, 5, 5),
                                        testing_shapes::planar_face_at(cube, 10, 5, 5),
                                        testing_shapes::planar_face_at(cube, 5, 0, 5),
                                        testing_shapes::planar_face_at(cube, 5, 10, 5)};
  const std::vector<std::int32_t> none;

  auto drafted = draft_faces(cube, sides, {0, 0, 1}, {0, 0, 0}, 5);
  ASSERT_TRUE(drafted) << drafted.error().text;
  // Drafting tilts the four sides but neither adds nor removes a face, so six are still traced to
  // the body.
  EXPECT_EQ(count(drafted->origins, T::FromBody), 6);
  EXPECT_EQ(draft_faces(cube, none, {0, 0, 1}, {0, 0, 0}, 5).error(), BuildError::failed("no face"));
  EXPECT_EQ(draft_faces(cube, sides, {0, 0, 0}, {0, 0, 0}, 5).error(), BuildError::failed("draft failed"));
  EXPECT_EQ(draft_faces(cube, sides, {0, 0, 1}, {0, 0, 0}, std::nan("")).error(), BuildError::failed("draft failed"));

  auto hollow = shell_body(cube, std::vector<std::int32_t>{top}, 1);
  ASSERT_TRUE(hollow) << hollow.error().text;
  // A wall of 1 on the four sides and the bottom, with the top open, leaves a cavity of 8 x 8 x 9
  // = 576, so 424 of the 1000 remain.
  EXPECT_NEAR(testing_shapes::volume(hollow->shape), 1000 - 8 * 8 * 9, 1e-6);
  EXPECT_TRUE(shell_body(cube, none, 1));  // nothing removed: a closed hollow shell

  // A thickness this close to zero is refused as zero, while the -2 below passes: the sign is
  // accepted and the size is what counts.
  EXPECT_EQ(thicken(cube, std::vector<std::int32_t>{top}, -1e-10, 0).error(), BuildError::failed("zero thickness"));
  auto plate = thicken(cube, std::vector<std::int32_t>{top}, -2, 0);
  ASSERT_TRUE(plate) << plate.error().text;
  // One 10 x 10 face thickened by 2 gives a plate of 200.
  EXPECT_NEAR(testing_shapes::volume(plate->shape), 200, 1e-6);
  EXPECT_EQ(count(plate->origins, T::FromProfile), 6);
  EXPECT_EQ(thicken(cube, std::vector<std::int32_t>{6}, 2, 0).error(), BuildError::failed("thicken failed"));

  EXPECT_EQ(delete_faces(cube, none).error(), BuildError::failed("no face"));
  EXPECT_EQ(delete_faces(cube, std::vector<std::int32_t>{6}).error(), BuildError::failed("face deletion failed"));
  // The empty body must be reported ahead of other faults, so two of these calls also pass no
  // faces. The unary plus turns each lambda into a plain function pointer, giving the three the
  // one type the list needs.
  for (auto* op : {+[](const ShapeHandle& b) { return delete_faces(b, std::vector<std::int32_t>{0}); },
                   +[](const ShapeHandle& b) { return thicken(b, {}, 1, 1); },
                   +[](const ShapeHandle& b) { return shell_body(b, {}, 1); }}) {
    EXPECT_EQ(op(empty_body()).error(), BuildError::empty_solid());
  }
  // Opened while the English scope is still alive: the message below must follow the newer scope.
  i18n::LanguageScope french(false);
  EXPECT_EQ(delete_faces(cube, std::vector<std::int32_t>{-1}).error(),
            BuildError::failed("suppression de face impossible"));
}

TEST(LocalOps, SplitAndNearestSolid) {
  i18n::LanguageScope english(true);
  const ShapeHandle cube = box(0, 0, 0, 10, 10, 10);
  // The plane x = 3: its normal is x axis × y axis of the placement.
  const kernel::traits::Placement plane{{3, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Side 1 keeps the part the normal points to, from x = 3 to 10: 7 x 10 x 10 = 700. The cut makes
  // one new face, and the cube's face at x = 0 is gone, leaving five.
  auto far_side = split_body(cube, plane, 1);
  ASSERT_TRUE(far_side) << far_side.error().text;
  EXPECT_NEAR(testing_shapes::volume(far_side->shape), 700, 1e-6);
  EXPECT_EQ(count(far_side->origins, T::FromProfile), 1);
  EXPECT_EQ(count(far_side->origins, T::FromBody), 5);
  auto both = split_body(cube, plane, 0);
  ASSERT_TRUE(both);
  // Side 0 keeps both parts, and each has five faces of the cube and one from the cut: 2 x 6 = 12.
  EXPECT_EQ(both->origins.size(), 12u);
  // The plane x = 30 misses the cube, which ends at x = 10.
  const kernel::traits::Placement outside{{30, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_EQ(split_body(cube, outside, 1).error(), BuildError::failed("split failed (does the plane cut the body?)"));
  EXPECT_EQ(split_body(empty_body(), plane, 0).error(), BuildError::empty_solid());

  // The point lies inside the part from x = 3 to 10, so the part of 700 is kept and not the one of
  // 300.
  auto near = keep_solid_near(both->shape, {9, 5, 5});
  ASSERT_TRUE(near);
  EXPECT_NEAR(testing_shapes::volume(near->shape), 700, 1e-6);
  // Origins describe the body passed to this call, so the face made by the earlier split now
  // counts as a body face too.
  EXPECT_EQ(count(near->origins, T::FromBody), 6);
  // Faces without any solid: nothing to keep.
  const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Face();
  EXPECT_EQ(keep_solid_near(wrap(sheet), {0, 0, 0}).error(), BuildError::failed("no solid"));
}

// The limit is one face of a second box. At x = 50 it reaches from -20 to 30 in y and z, well past
// the bar's 10 x 10 section, so it cuts right through; the refusals below break one condition at a
// time.
TEST(LocalOps, CutByLimitFaceOutcomes) {
  i18n::LanguageScope english(true);
  const ShapeHandle bar = box(0, 0, 0, 100, 10, 10);
  const std::int32_t start = testing_shapes::planar_face_at(bar, 0, 5, 5);
  const std::int32_t end = testing_shapes::planar_face_at(bar, 100, 5, 5);
  const ShapeHandle across = box(50, -20, -20, 60, 30, 30);
  const auto limit = static_cast<std::uint32_t>(testing_shapes::planar_face_at(across, 50, 5, 5));
  auto half = cut_by_limit_face(bar, across, limit, static_cast<std::uint32_t>(start), end);
  ASSERT_TRUE(half) << half.error().text;
  // The bar is cut at half its length: 50 x 10 x 10 = 5000.
  EXPECT_NEAR(testing_shapes::volume(half->shape), 5000, 1e-6);
  EXPECT_EQ(count(half->origins, T::FromProfile), 1);
  EXPECT_EQ(count(half->origins, T::FromBody), 5);

  // This box starts at x = 150, past the bar's end at 100, so its face never meets the bar.
  const ShapeHandle beyond = box(150, -20, -20, 160, 30, 30);
  const auto missing = static_cast<std::uint32_t>(testing_shapes::planar_face_at(beyond, 150, 5, 5));
  EXPECT_EQ(cut_by_limit_face(bar, beyond, missing, static_cast<std::uint32_t>(start), end).error(),
            BuildError::failed("the limit face does not cut through the whole extrusion"));
  EXPECT_EQ(cut_by_limit_face(bar, across, 6, static_cast<std::uint32_t>(start), end).error(),
            BuildError::failed("trimming by the limit face failed"));
  // 2^31 does not fit a signed 32-bit face number, so this start face must be refused rather than
  // wrap to a negative one.
  EXPECT_EQ(cut_by_limit_face(bar, across, limit, 0x80000000u, end).error(),
            BuildError::failed("trimming by the limit face failed"));
  EXPECT_EQ(cut_by_limit_face(empty_body(), across, limit, 0, 0).error(), BuildError::empty_solid());
}

// A blend of many edges runs a ladder of kernel blends: all edges, again on merged faces, again with the
// values reduced, then group by group. A stop set while it runs ends it at the next kernel call,
// Cancelled, where it went on to the end of the ladder; a stop set before it ends it at once.
TEST(BlendEdges, AStopEndsTheLadderAtTheNextKernelBlend) {
  BRep_Builder builder;
  TopoDS_Compound tiles;
  builder.MakeCompound(tiles);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      TopTools_ListOfShape block, bore;
      block.Append(BRepPrimAPI_MakeBox(gp_Pnt(20.0 * i, 20.0 * j, 0), 18, 18, 10).Shape());
      // The bore starts 1 below the block and ends 1 above it, so its end faces do not coincide
      // with the block's and the hole goes right through. Tiles 18 wide on a pitch of 20 stay 2
      // apart, so they share no edges.
      bore.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20.0 * i + 9, 20.0 * j + 9, -1), gp_Dir(0, 0, 1)), 4, 12).Shape());
      BRepAlgoAPI_Cut cut;
      cut.SetArguments(block);
      cut.SetTools(bore);
      cut.Build();
      builder.Add(tiles, cut.Shape());
    }
  // A plate too thin for the radius on both its faces: the whole ladder is climbed before it fails.
  builder.Add(tiles, BRepPrimAPI_MakeBox(gp_Pnt(-30, 0, 0), 18, 18, 0.6).Shape());
  const ShapeHandle body = wrap(tiles);
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(tiles, TopAbs_EDGE, edges);
  // Map entries run from 1, but the edge numbers passed on run from 0 to one less than the extent.
  std::vector<std::int32_t> all(static_cast<std::size_t>(edges.Extent()));
  for (std::size_t e = 0; e < all.size(); ++e) all[e] = static_cast<std::int32_t>(e);

  // Set before the call, so the blend must give up without the help of the other thread.
  std::atomic<bool> stop{true};
  EXPECT_EQ(blend_edges(body, all, {0, 0.5, 0}, &stop).error(), BuildError::cancelled());
  // Cleared before the thread starts, so the next call begins its work and is stopped in the
  // middle of it.
  stop = false;
  std::thread stopper([&] {
    // The blend must still be running after these 200 ms. If it ended sooner it would return its
    // ordinary failure and the check for Cancelled would not hold, which is why the body has so
    // many edges.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  const auto stopped = blend_edges(body, all, {0, 0.5, 0}, &stop);
  // Joined before the assertions: a failed ASSERT leaves the function, and destroying a thread
  // that is still joinable ends the whole program.
  stopper.join();
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), BuildError::cancelled());
  // Without a stop the ladder ends on the edge it cannot blend.
  const i18n::LanguageScope english(true);
  const auto failed = blend_edges(body, all, {0, 0.5, 0});
  ASSERT_FALSE(failed);
  // Looks for a fragment of the text, because the number of the failing edge depends on the order
  // in which the map lists them.
  EXPECT_NE(failed.error().text.find("fillet failed on edge"), std::string::npos) << failed.error().text;
}

}  // namespace
}  // namespace vx::kernel::adapter
