/*
 * Builds planar faces from curve streams and checks the helpers around that step.
 * build_region_faces reads one region from a CurveStreamReader, moves the reader past it, and
 * records for each edge an EdgeOrigin with a midpoint and the index of its source curve. The
 * counter behind those indices belongs to the caller, so successive regions continue the same
 * numbering. Later lookups go the other way, from a point to the nearest recorded origin, by a
 * plain scan or through OriginGrid, and the two must agree. The remaining tests compare the
 * ordered wire builder with the kernel's own wire maker and check how closed splines are split.
 */
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Tool.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/profile/region_faces_kernel.hpp"
#include "model_common_test_util.hpp"

namespace vx::kernel::model {
namespace {

// The explorer visits a subshape once per occurrence, so an edge shared by two faces would count
// twice. The callers pass a single planar face, where the count equals the number of edges or
// wires.
int count_of(const TopoDS_Shape& s, TopAbs_ShapeEnum kind) {
  int n = 0;
  for (TopExp_Explorer ex(s, kind); ex.More(); ex.Next()) ++n;
  return n;
}

// Returns the message of the kernel exception raised by the build, or an empty string when nothing
// was raised. Exceptions not derived from Standard_Failure pass through and fail the test.
std::string build_failure(const std::vector<double>& values) {
  CurveStreamReader reader{values};
  std::vector<EdgeOrigin> origins;
  std::int32_t counter = 0;
  try {
    build_region_faces(reader, origins, counter);
  } catch (const Standard_Failure& f) {
    return f.GetMessageString();
  }
  return "";
}

// With no density set, the mass of the surface properties is the area.
double area_of(const TopoDS_Shape& face) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(face, props);
  return props.Mass();
}

TEST(RegionFaces, RectangleWithClockwiseHoleThenASecondRegion) {
  CurveStreamWriter w;
  // No region count comes first here, unlike in the streams for a whole profile:
  // build_region_faces starts reading at the region itself.
  w.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2);
  testing::rectangle_loop(w, 0, 0, 10, 6);
  w.loop(1).circle({5, 3, 0}, {0, 0, -1}, 1);  // clockwise seen from +z
  w.region({0, 0, 5}, {0, 0, 1}, {1, 0, 0}, 1);
  testing::rectangle_loop(w, 0, 0, 1, 1, 5);

  // The same reader and counter serve both calls. The second call depends on the first having left
  // the reader exactly at the start of the next region.
  CurveStreamReader reader{w.values};
  std::vector<EdgeOrigin> first, second;
  std::int32_t counter = 0;
  const TopoDS_Face face = build_region_faces(reader, first, counter);
  EXPECT_EQ(count_of(face, TopAbs_WIRE), 2);
  ASSERT_EQ(first.size(), 5u);
  // The rectangle's segments take 0 to 3 and the circle takes 4, following the order in the stream
  // across loops.
  for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(first[static_cast<std::size_t>(i)].curve_index, i);
  // The hole must be subtracted although its circle was given clockwise: 60 - pi is about 56.858.
  EXPECT_NEAR(area_of(face), 60 - M_PI, 1e-6);
  const TopoDS_Face next = build_region_faces(reader, second, counter);
  // Numbering goes on after the five curves of the first region, and four more bring the counter
  // to 9.
  EXPECT_EQ(second.front().curve_index, 5);
  EXPECT_EQ(counter, 9);
  EXPECT_NEAR(area_of(next), 1, 1e-9);
  // The whole stream has been consumed, neither less nor more.
  EXPECT_EQ(reader.position, w.values.size());
}

TEST(RegionFaces, ClockwiseOuterLoopStillBoundsAFiniteArea) {
  CurveStreamWriter w;
  // The square is walked up the y axis first, which is clockwise seen along the normal. Taken as
  // it stands, such a boundary would enclose the outside of the square on an unlimited plane, so
  // the area of 4 shows that the builder copes with the direction.
  w.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1).loop(4);
  w.segment({0, 0, 0}, {0, 2, 0}).segment({0, 2, 0}, {2, 2, 0}).segment({2, 2, 0}, {2, 0, 0});
  w.segment({2, 0, 0}, {0, 0, 0});
  CurveStreamReader reader{w.values};
  std::vector<EdgeOrigin> origins;
  std::int32_t counter = 0;
  EXPECT_NEAR(area_of(build_region_faces(reader, origins, counter)), 4, 1e-9);
}

TEST(RegionFaces, ClosedCurvesSplitOnlyWhenTheyAreBSplines) {
  struct Case {
    bool spline;
    std::size_t edges;
  };
  // The closed spline yields four edges and the circle one, yet both are a single curve: their
  // origins carry index 0 and the counter advances by 1, since it counts curves and not edges.
  for (const Case c : {Case{true, 4}, Case{false, 1}}) {
    CurveStreamWriter w;
    w.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1).loop(1);
    if (c.spline) {
      const StreamPoint pts[] = {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}, {0, 0, 0}};
      w.interpolated(pts);
    } else {
      w.circle({0, 0, 0}, {0, 0, 1}, 2);
    }
    CurveStreamReader reader{w.values};
    std::vector<EdgeOrigin> origins;
    std::int32_t counter = 0;
    const TopoDS_Face face = build_region_faces(reader, origins, counter);
    EXPECT_EQ(static_cast<std::size_t>(count_of(face, TopAbs_EDGE)), c.edges);
    ASSERT_EQ(origins.size(), c.edges);
    for (const EdgeOrigin& o : origins) EXPECT_EQ(o.curve_index, 0);
    EXPECT_EQ(counter, 1);
  }
}

TEST(RegionFaces, Failures) {
  // The second segment starts at (2, 2), away from the first one's end at (1, 0), so no single
  // wire can hold both.
  CurveStreamWriter open;
  open.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1).loop(2);
  open.segment({0, 0, 0}, {1, 0, 0}).segment({2, 2, 0}, {3, 3, 0});
  EXPECT_EQ(build_failure(open.values), "wire failed");

  CurveStreamWriter no_loop;
  no_loop.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0);
  EXPECT_EQ(build_failure(no_loop.values), "region without loop");

  CurveStreamWriter empty_loop;
  empty_loop.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1).loop(0);
  EXPECT_EQ(build_failure(empty_loop.values), "wire failed");

  CurveStreamWriter truncated;
  // The header promises one loop, but the stream ends before it.
  truncated.region({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1);
  EXPECT_EQ(build_failure(truncated.values), "profile data truncated");

  CurveStreamWriter parallel_x;
  // The x direction is parallel to the normal, so the two cannot span a plane's axes. The check
  // asks for some message without fixing its wording.
  parallel_x.region({0, 0, 0}, {0, 0, 1}, {0, 0, 3}, 1);
  testing::rectangle_loop(parallel_x, 0, 0, 1, 1);
  EXPECT_NE(build_failure(parallel_x.values), "");
}

TEST(RegionFaces, EdgeCurveIndexTakesTheNearestOriginWithin1e4) {
  const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)).Edge();
  const gp_Pnt mid(1, 0, 0);
  // Places an origin at distance dy from the edge's midpoint (1, 0, 0), so dy can be read directly
  // as the distance being compared.
  auto at = [&](double dy, std::int32_t index) { return EdgeOrigin{edge, gp_Pnt(1, dy, 0), index}; };
  // The nearest origin wins over an earlier one (0.2e-4 beats 0.5e-4), the earlier wins a tie, and
  // the limit is exclusive: an origin at exactly 1e-4 gives -1, as an empty list does.
  EXPECT_EQ(edge_curve_index(edge, {at(0.5e-4, 3), at(0.2e-4, 7)}), 7);
  EXPECT_EQ(edge_curve_index(edge, {at(0.2e-4, 3), at(0.2e-4, 7)}), 3);
  EXPECT_EQ(edge_curve_index(edge, {at(1e-4, 3), at(2e-4, 7)}), -1);
  EXPECT_EQ(edge_curve_index(edge, {}), -1);
  EXPECT_TRUE(edge_midpoint(edge).IsEqual(mid, 1e-12));
}

// The grid finds what the plain scan finds: the nearest within 1e-4, the earlier between equals, none at
// 1e-4 exactly, across cell borders, and for points too far out for a cell.
TEST(RegionFaces, OriginGridMatchesThePlainScan) {
  const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0)).Edge();
  std::vector<EdgeOrigin> origins;
  std::int32_t index = 0;
  auto add = [&](gp_Pnt p) { origins.push_back(EdgeOrigin{edge, p, index++}); };
  // Neighbours are 0.37e-4 apart, so several origins lie within reach of a query and the search
  // has to compare distances rather than accept the first hit. These take indices 0 to 199.
  for (int i = 0; i < 200; ++i) add(gp_Pnt(0.37e-4 * i, 1, -2));  // a dense row crossing many cell borders
  add(gp_Pnt(5, 5, 5));
  add(gp_Pnt(5, 5, 5));  // an equal twin: the first wins
  add(gp_Pnt(5, 5 + 1e-4, 5));
  // This coordinate is far beyond the range of a 64-bit integer, so it cannot be turned into a
  // cell number.
  add(gp_Pnt(1e300, 0, 0));
  // Negative coordinates check that cells are numbered consistently on both sides of zero. The
  // query at the origin differs from this point by 1e-4 on each axis but is about 1.73e-4 away, so
  // it must find nothing.
  add(gp_Pnt(-1e-4, -1e-4, -1e-4));
  const OriginGrid grid(origins);
  std::vector<gp_Pnt> queries = {gp_Pnt(5, 5, 5),          gp_Pnt(5, 5 + 0.5e-4, 5), gp_Pnt(5, 5 + 2e-4, 5),
                                 gp_Pnt(1e300, 0, 0),      gp_Pnt(1e300, 1e-5, 0),   gp_Pnt(0, 0, 0),
                                 gp_Pnt(-0.5e-4, -1e-4, -1e-4), gp_Pnt(-2e-4, -1e-4, -1e-4)};
  // The queries run at about half the spacing of the row and end near 7.58e-3, past its last point
  // at 7.363e-3, so the final ones have no origin within reach. The y offsets of 0, 0.3e-4 and
  // 0.6e-4 vary the distance.
  for (int i = 0; i < 400; ++i) queries.push_back(gp_Pnt(0.19e-4 * i, 1 + 0.3e-4 * (i % 3), -2));
  for (const gp_Pnt& q : queries)
    EXPECT_EQ(grid.nearest_curve_index(q), nearest_curve_index(q, origins)) << q.X() << " " << q.Y() << " " << q.Z();
  // Fixed answers as well, since agreement alone would also hold if both searches were wrong in
  // the same way. The twins have indices 200 and 201.
  EXPECT_EQ(grid.nearest_curve_index(gp_Pnt(5, 5, 5)), 200);
  EXPECT_EQ(OriginGrid({}).nearest_curve_index(gp_Pnt(0, 0, 0)), -1);
}

// The wire as the kernel's wire maker makes it, or a null wire where it fails.
TopoDS_Wire wire_maker_wire(const std::vector<TopoDS_Edge>& edges) {
  BRepBuilderAPI_MakeWire maker;
  // Edges go in one at a time in the given order, and the maker joins each to the wire built so
  // far.
  for (const TopoDS_Edge& edge : edges) maker.Add(edge);
  return maker.IsDone() ? maker.Wire() : TopoDS_Wire();
}

// Turns the exception of the ordered builder into a null wire, so that its failures can be
// compared with those of the wire maker.
TopoDS_Wire ordered_wire_or_null(const std::vector<TopoDS_Edge>& edges) {
  try {
    return wire_of_ordered_edges(edges);
  } catch (const Standard_Failure&) {
    return TopoDS_Wire();
  }
}

// Two wires alike edge by edge: orientations, vertex points and tolerances, which vertices are shared,
// the curve ranges and the closed flag.
void expect_same_wire(const TopoDS_Wire& a, const TopoDS_Wire& b) {
  ASSERT_EQ(a.IsNull(), b.IsNull());
  if (a.IsNull()) return;
  EXPECT_EQ(a.Closed(), b.Closed());
  std::vector<TopoDS_Edge> ea, eb;
  // The iterator returns the edges in the order stored in the wire, so the comparison covers that
  // order too.
  for (TopoDS_Iterator it(a); it.More(); it.Next()) ea.push_back(TopoDS::Edge(it.Value()));
  for (TopoDS_Iterator it(b); it.More(); it.Next()) eb.push_back(TopoDS::Edge(it.Value()));
  ASSERT_EQ(ea.size(), eb.size());
  std::map<const TopoDS_TShape*, int> na, nb;
  // Numbers vertices by first appearance: emplace adds a new vertex under the current map size and
  // leaves a known one alone. A closed triangle reads 0 1, 1 2, 2 0. The two wires have different
  // vertex objects, so equal number sequences are what show that the same joints are shared.
  auto number = [](std::map<const TopoDS_TShape*, int>& numbers, const TopoDS_Vertex& v) {
    return numbers.emplace(v.TShape().get(), static_cast<int>(numbers.size())).first->second;
  };
  for (std::size_t k = 0; k < ea.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ea[k].Orientation(), eb[k].Orientation());
    TopoDS_Vertex a1, a2, b1, b2;
    // The last argument makes the vertices follow the edge's orientation, so a reversed edge gives
    // its end first.
    TopExp::Vertices(ea[k], a1, a2, true);
    TopExp::Vertices(eb[k], b1, b2, true);
    for (const auto& [va, vb] : {std::pair{a1, b1}, std::pair{a2, b2}}) {
      EXPECT_EQ(number(na, va), number(nb, vb));
      // Points, tolerances and ranges are compared exactly, not within a margin: both builders
      // must arrive at the same values.
      EXPECT_EQ(BRep_Tool::Pnt(va).Distance(BRep_Tool::Pnt(vb)), 0.0);
      EXPECT_EQ(BRep_Tool::Tolerance(va), BRep_Tool::Tolerance(vb));
    }
    double fa = 0, la = 0, fb = 0, lb = 0;
    BRep_Tool::Range(ea[k], fa, la);
    BRep_Tool::Range(eb[k], fb, lb);
    EXPECT_EQ(fa, fb);
    EXPECT_EQ(la, lb);
  }
}

// Each loop is made twice, since joining edges moves their vertices: once for the wire maker, once for
// the ordered build, which must give the same wire.
TEST(RegionFaces, OrderedWireIsTheWireMakersWire) {
  // The remainder makes corner n the very same point as corner 0. Without it, the sine of a full
  // turn would be slightly off zero and the loop would close with a small gap.
  const auto corner = [](int i, int n, double r) {
    const double a = 2 * M_PI * (i % n) / n;
    return gp_Pnt(r * std::cos(a), r * std::sin(a), 0);
  };
  const auto line = [](gp_Pnt a, gp_Pnt b) { return BRepBuilderAPI_MakeEdge(a, b).Edge(); };
  struct Case {
    const char* name;
    std::function<std::vector<TopoDS_Edge>()> make;
  };
  const Case cases[] = {
      {"polygon",
       [&] {
         std::vector<TopoDS_Edge> e;
         for (int i = 0; i < 24; ++i) e.push_back(line(corner(i, 24, 5), corner(i + 1, 24, 5)));
         return e;
       }},
      {"edges drawn both ways and given reversed",
       [&] {
         // The sides alternate between a forward edge, an edge drawn backwards, and one drawn
         // backwards and then reversed, which runs forward again but carries the reversed flag.
         std::vector<TopoDS_Edge> e;
         for (int i = 0; i < 12; ++i) {
           const gp_Pnt a = corner(i, 12, 5), b = corner(i + 1, 12, 5);
           if (i % 3 == 1) e.push_back(line(b, a));
           else if (i % 3 == 2) e.push_back(TopoDS::Edge(line(b, a).Reversed()));
           else e.push_back(line(a, b));
         }
         return e;
       }},
      {"joints a little apart, within tolerance",
       [&] {
         // The largest shift is (6e-8, -2e-8), about 6.3e-8 long, which stays below the kernel's
         // default tolerance of 1e-7.
         std::vector<TopoDS_Edge> e;
         for (int i = 0; i < 16; ++i) {
           const gp_Vec shift(3e-8 * (i % 3), -2e-8 * (i % 2), 0);
           e.push_back(line(corner(i, 16, 5).Translated(shift), corner(i + 1, 16, 5)));
         }
         return e;
       }},
      {"lines and arcs",
       [&] {
         // Ten equal steps alternate between a line and an arc. For i = 0 the line spans 0 to 36
         // degrees and the arc 36 to 72, passing through 54 degrees at radius 5.5 so that it
         // bulges outward.
         std::vector<TopoDS_Edge> e;
         for (int i = 0; i < 5; ++i) {
           const gp_Pnt a = corner(2 * i, 10, 5), b = corner(2 * i + 1, 10, 5), c = corner(2 * i + 2, 10, 5);
           e.push_back(line(a, b));
           const gp_Pnt mid = corner(4 * i + 3, 20, 5.5);
           e.push_back(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, mid, c).Value()).Edge());
         }
         return e;
       }},
      {"open chain",
       [&] {
         // Ten of the twelve sides leave the ends apart, so this case also compares a wire that is
         // not closed.
         std::vector<TopoDS_Edge> e;
         for (int i = 0; i < 10; ++i) e.push_back(line(corner(i, 12, 5), corner(i + 1, 12, 5)));
         return e;
       }},
      {"a corner touching an earlier one",
       [&] {
         // A bow tie: the loop passes twice through the origin.
         const gp_Pnt pts[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, -1, 0}, {1, -1, 0}, {0, 0, 0},
                               {-1, 1, 0}, {-2, 1, 0}, {-2, -1, 0}, {-1, -1, 0}};
         // After five edges the chain is back at its start, yet five more edges follow from that
         // same point. A builder that stopped at the first closure would lose half the loop.
         std::vector<TopoDS_Edge> e;
         for (int i = 0; i < 10; ++i) e.push_back(line(pts[i], pts[(i + 1) % 10]));
         return e;
       }},
      {"a gap beyond tolerance",
       [&] {
         // Edge 6 starts 1e-3 away from the end of edge 5, ten thousand times the default
         // tolerance. Whatever the wire maker makes of the gap, the ordered builder must match it.
         std::vector<TopoDS_Edge> e;
         for (int i = 0; i < 12; ++i)
           e.push_back(line(corner(i, 12, 5).Translated(gp_Vec(i == 6 ? 1e-3 : 0, 0, 0)), corner(i + 1, 12, 5)));
         return e;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same_wire(ordered_wire_or_null(c.make()), wire_maker_wire(c.make()));
  }
  // A long loop goes the ordered way and bounds the polygon's face.
  std::vector<TopoDS_Edge> many;
  for (int i = 0; i < 2000; ++i) many.push_back(line(corner(i, 2000, 5), corner(i + 1, 2000, 5)));
  const TopoDS_Wire wire = wire_of_ordered_edges(many);
  EXPECT_TRUE(wire.Closed());
  // A regular polygon with n corners has area n / 2 * r^2 * sin(2 pi / n), about 78.5397 here. The
  // second argument of the face maker accepts planar wires only.
  EXPECT_NEAR(area_of(BRepBuilderAPI_MakeFace(wire, true).Face()), 1000 * 25 * std::sin(2 * M_PI / 2000), 1e-6);
}

TEST(RegionFaces, SplitClosedBSplineMakesFourChainedQuarters) {
  CurveStreamWriter w;
  const StreamPoint loop[] = {{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {0, 0, 0}};
  w.interpolated(loop);
  CurveStreamReader reader{w.values};
  // A single curve is decoded directly, with no region or loop header before it.
  const TopoDS_Edge whole = decode_curve_stream(reader);
  const auto quarters = split_closed_bspline_edge(whole);
  ASSERT_EQ(quarters.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    // The end of one quarter must be the same vertex as the start of the next, not merely an equal
    // point, and the remainder links quarter 3 back to quarter 0.
    EXPECT_TRUE(TopExp::LastVertex(quarters[k]).IsSame(TopExp::FirstVertex(quarters[(k + 1) % 4])));
  }
  const TopoDS_Edge open = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
  // An edge that is not a closed B-spline comes back as a single piece.
  EXPECT_EQ(split_closed_bspline_edge(open).size(), 1u);
}

}  // namespace
}  // namespace vx::kernel::model
