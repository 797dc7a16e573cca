/*
 * Builds surface bodies by extrusion, revolution, sweep, loft and patch, and tests a few separate
 * surface routines. Curves travel as flat lists of doubles written by CurveStreamWriter, with a
 * count ahead of the items it covers; vextrel_surface takes two such lists plus numbers whose
 * meaning depends on the kind. In the history of a built surface each face has a pair: 2 for a
 * generated face, then the index of what it came from.
 */
#include "kernel/model/surface/surface_body.hpp"

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/surface/surface_kernel.hpp"
#include "model_common_test_util.hpp"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace vx::kernel::model {
namespace {

using testing::face_count;

struct Built {
  Shape shape;
  FaceHistory history;
  bool ok = false;
};

Built build(std::int32_t kind, const std::vector<double>& first, const std::vector<double>& second,
            const std::vector<double>& numbers) {
  Built out;
  // ok and history start with values the call must replace: a refusal has to clear ok, and the
  // exact history checks would fail if {9, 9} stayed in front of the new pairs.
  out.ok = true;
  out.history = {9, 9};
  out.shape = vextrel_surface(kind, first, second, numbers, out.history, out.ok);
  return out;
}

Bnd_Box box_of(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  return box;
}

// Three sides of the rectangle 0..4 x 0..2.
std::vector<double> three_lines() {
  CurveStreamWriter w;
  w.count(3).segment({0, 0, 0}, {4, 0, 0}).segment({4, 0, 0}, {4, 2, 0}).segment({4, 2, 0}, {0, 2, 0});
  return w.values;
}

std::vector<double> segment_path(StreamPoint a, StreamPoint b) {
  CurveStreamWriter w;
  w.count(1).segment(a, b);
  return w.values;
}

TEST(SurfaceBody, ExtrudedCurvesAreSewnAndTagged) {
  // The numbers are the direction (0, 0, 1) and the start and end distances 0 and 10. Each of the
  // three curves gives one wall, tagged with its curve index, and sewing joins the walls into a
  // shell.
  const Built walls = build(kSurfaceExtrude, three_lines(), {}, {0, 0, 1, 0, 10});
  ASSERT_TRUE(walls.ok);
  EXPECT_EQ(shape_of(walls.shape).ShapeType(), TopAbs_SHELL);
  EXPECT_EQ(testing::origins_of(walls.history), (testing::Origins{{2, 0}, {2, 1}, {2, 2}}));

  // From 5 back to -5 along the direction, which is not normalised.
  const Built back = build(kSurfaceExtrude, three_lines(), {}, {0, 0, 2, 2.5, -2.5});
  ASSERT_TRUE(back.ok);
  double x0, y0, z0, x1, y1, z1;
  box_of(shape_of(back.shape)).Get(x0, y0, z0, x1, y1, z1);
  // The direction has length 2, so the distances reach 2 * 2.5 = 5 and 2 * -2.5 = -5. The bounding
  // box can be slightly enlarged by the shape tolerance, hence the margin of 1e-6.
  EXPECT_NEAR(z0, -5, 1e-6);
  EXPECT_NEAR(z1, 5, 1e-6);
}

TEST(SurfaceBody, RevolvedArcIsOneFace) {
  CurveStreamWriter w;
  w.count(1).arc({1, 0, 0}, {1.5, 0, 0.5}, {1, 0, 1});
  // The numbers are a point on the axis, its direction and the angle, here a half turn about z.
  // The arc stays at x >= 1, clear of the axis.
  const Built turned = build(kSurfaceRevolve, w.values, {}, {0, 0, 0, 0, 0, 2, std::numbers::pi});
  ASSERT_TRUE(turned.ok);
  EXPECT_EQ(face_count(shape_of(turned.shape)), 1);
  EXPECT_EQ(turned.history, (FaceHistory{2, 0}));
}

TEST(SurfaceBody, SweptOpenProfileInBothOrientations) {
  const std::vector<double> profile = segment_path({0, 0, 0}, {1, 0, 0});
  const std::vector<double> path = segment_path({0, 0, 0}, {0, 0, 5});
  for (const double keep : {1.0, 0.0}) {
    SCOPED_TRACE(keep);
    const Built swept = build(kSurfaceSweep, profile, path, {keep});
    ASSERT_TRUE(swept.ok);
    EXPECT_EQ(face_count(shape_of(swept.shape)), 1);
    EXPECT_EQ(swept.history, (FaceHistory{2, 0}));
  }
}

TEST(SurfaceBody, ClosedLoftAddsTheFirstSectionAgain) {
  CurveStreamWriter w;
  // The stream nests: 2 sections, then for each one its own curve count and curves.
  w.count(2).count(1).segment({0, 0, 0}, {1, 0, 0}).count(1).segment({0, 1, 1}, {1, 1, 1});
  const Built open = build(kSurfaceLoft, w.values, {}, {1, 0});
  // The second number closes the loft. The first section is then used again at the end, so two
  // sections give two spans and a face for each.
  const Built closed = build(kSurfaceLoft, w.values, {}, {1, 1});
  ASSERT_TRUE(open.ok);
  ASSERT_TRUE(closed.ok);
  EXPECT_EQ(face_count(shape_of(open.shape)), 1);
  EXPECT_EQ(face_count(shape_of(closed.shape)), 2);
  EXPECT_EQ(testing::origins_of(closed.history), (testing::Origins{{2, 0}, {2, 1}}));
}

TEST(SurfaceBody, PatchesByLoopCount) {
  CurveStreamWriter two;
  two.count(2).region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(two, 0, 0, 1, 1);
  two.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(two, 5, 0, 6, 1);
  const Built pair = build(kSurfacePatch, two.values, {}, {});
  ASSERT_TRUE(pair.ok);
  EXPECT_EQ(shape_of(pair.shape).ShapeType(), TopAbs_COMPOUND);
  // The rectangles lie apart, so each loop gives its own face: the pairs are (2, 0) and (2, 1).
  EXPECT_EQ(pair.history, (FaceHistory{2, 0, 2, 1}));

  const Built one = build(kSurfacePatch, testing::rectangle_stream(0, 0, 1, 1), {}, {});
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(shape_of(one.shape).ShapeType(), TopAbs_FACE);
  EXPECT_EQ(one.history, (FaceHistory{2, 0}));

  // A stream with just the count 0 is accepted here and gives no faces, whereas extrusion refuses
  // the same stream.
  const Built none = build(kSurfacePatch, {0}, {}, {});
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(face_count(shape_of(none.shape)), 0);
}

TEST(SurfaceBody, RefusedInputs) {
  CurveStreamWriter one_section;
  one_section.count(1).count(1).segment({0, 0, 0}, {1, 0, 0});
  struct Case {
    const char* name;
    std::int32_t kind;
    std::vector<double> first;
    std::vector<double> numbers;
  };
  // Each case breaks one rule: extrusion needs five numbers and two different distances,
  // revolution seven numbers, sweep its flag, loft two sections, and the kind must be a known one.
  const Case cases[] = {
      {"zero extrude length", kSurfaceExtrude, three_lines(), {0, 0, 1, 2, 2}},
      {"numbers too short", kSurfaceExtrude, three_lines(), {0, 0, 1, 0}},
      {"no curves", kSurfaceExtrude, {0}, {0, 0, 1, 0, 1}},
      {"revolve without angle", kSurfaceRevolve, three_lines(), {0, 0, 0, 0, 0, 1}},
      {"one loft section", kSurfaceLoft, one_section.values, {0, 0}},
      {"sweep without flag", kSurfaceSweep, segment_path({0, 0, 0}, {1, 0, 0}), {}},
      {"kind 5", 5, three_lines(), {0, 0, 1, 0, 1}},
      {"negative kind", -1, three_lines(), {0, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A valid path is passed in each case, so the sweep fails for its missing flag and not for a
    // missing path.
    const Built out = build(c.kind, c.first, segment_path({0, 0, 0}, {0, 0, 1}), c.numbers);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.shape, nullptr);
  }
}

TEST(SurfaceRoutines, IndicesOrAll) {
  const std::vector<std::int32_t> given{2, 7};
  EXPECT_EQ(indices_or_all({}, 4), (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(indices_or_all({}, 0).empty());
  // A given list comes back as it is: 7 is kept although the count is 4, so the range is not
  // checked here.
  EXPECT_EQ(indices_or_all(given, 4), given);
}

TEST(SurfaceRoutines, ShellsFirstThenLooseFaces) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  BRep_Builder builder;
  TopoDS_Compound mixed;
  builder.MakeCompound(mixed);
  const TopoDS_Shape loose_a = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Shape();
  const TopoDS_Shape loose_b = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 7), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Shape();
  builder.Add(mixed, loose_a);
  builder.Add(mixed, TopExp_Explorer(box, TopAbs_SHELL).Current());
  builder.Add(mixed, loose_b);
  const std::vector<TopoDS_Shape> pieces = shells_and_free_faces(mixed);
  // The six faces inside the shell are not listed again as loose ones, so the count is 3 and not
  // 9. The shell was added second yet comes first; the loose faces keep their order.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].ShapeType(), TopAbs_SHELL);
  EXPECT_TRUE(pieces[1].IsSame(loose_a));
  EXPECT_TRUE(pieces[2].IsSame(loose_b));
}

TEST(SurfaceRoutines, NormalNearAPoint) {
  const TopoDS_Face up = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), -1, 1, -1, 1).Face();
  gp_Dir normal;
  // The point lies 4 above the plane, so it need not be on the face. The reversed face must give
  // the flipped normal, as the orientation of the face counts and not just its plane.
  ASSERT_TRUE(face_normal_near_point(TopoDS::Face(up.Reversed()), gp_Pnt(0.2, 0.3, 4), normal));
  EXPECT_TRUE(normal.IsEqual(gp_Dir(0, 0, -1), 1e-9));
  ASSERT_TRUE(face_normal_near_point(up, gp_Pnt(0.2, 0.3, 4), normal));
  EXPECT_TRUE(normal.IsEqual(gp_Dir(0, 0, 1), 1e-9));

  // A cone of base radius 2 and apex at (0, 0, 3): no normal at the apex.
  const TopoDS_Shape cone = BRepPrimAPI_MakeCone(2, 0, 3).Shape();
  for (TopExp_Explorer it(cone, TopAbs_FACE); it.More(); it.Next()) {
    const TopoDS_Face& face = TopoDS::Face(it.Current());
    // Skips the base disc, so that just the conical side is asked at its apex.
    if (BRep_Tool::Surface(face)->DynamicType() == STANDARD_TYPE(Geom_Plane)) continue;
    EXPECT_FALSE(face_normal_near_point(face, gp_Pnt(0, 0, 3), normal));
  }
}

TEST(SurfaceRoutines, WholeBodyHistoryAndEmptySewing) {
  FaceHistory history;
  history_all_from_body(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), history);
  EXPECT_EQ(history, (FaceHistory{0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5}));
  // A try block lets the test check the message text as well as the exception type; if nothing is
  // thrown, ADD_FAILURE reports it.
  try {
    sew_tagged_faces({}, history);
    ADD_FAILURE() << "an empty list is refused";
  } catch (const Standard_Failure& failure) {
    EXPECT_EQ(std::string(failure.GetMessageString()), "empty surface");
  }
}

}  // namespace
}  // namespace vx::kernel::model
