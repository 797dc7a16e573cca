#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <string>
#include <vector>

#include "kernel/model/sweep/path_wire.hpp"

namespace vx::kernel::model {
namespace {

std::string failure_of(std::vector<double> values) {
  CurveStreamReader reader{values};
  try {
    (void)build_path_wire(reader);
  } catch (const Standard_Failure& f) {
    return f.GetMessageString();
  }
  return "";
}

int edge_count(const TopoDS_Shape& s) {
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(s, TopAbs_EDGE, edges);
  return edges.Extent();
}

TEST(PathWire, RefusesEmptyAndDisconnectedPaths) {
  EXPECT_EQ(failure_of({0}), "empty path");
  EXPECT_EQ(failure_of({-3}), "empty path");
  EXPECT_EQ(failure_of({0.9}), "empty path");
  CurveStreamWriter apart;
  apart.count(2).segment({0, 0, 0}, {1, 0, 0}).segment({5, 5, 0}, {6, 5, 0});
  EXPECT_EQ(failure_of(apart.values), "disconnected path");
}

TEST(PathWire, LinksEdgesInAnyOrderAndDirection) {
  // First, third, second; the third one reversed.
  CurveStreamWriter w;
  w.number(3.7).segment({0, 0, 0}, {1, 0, 0}).segment({1, 1, 0}, {2, 1, 0}).segment({1, 1, 0}, {1, 0, 0});
  w.segment({9, 9, 9}, {8, 8, 8});  // a count of 3.7 reads three curves; this one is left over
  CurveStreamReader reader{w.values};
  std::vector<ProfileEdgeRecord> records;
  std::int32_t serial = 5;
  const TopoDS_Wire wire = build_path_wire(reader, &records, &serial);
  EXPECT_EQ(edge_count(wire), 3);
  TopoDS_Vertex first, last;
  TopExp::Vertices(wire, first, last);
  EXPECT_FALSE(BRep_Tool::Pnt(first).IsEqual(BRep_Tool::Pnt(last), 1e-9));  // open, connected chain
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].curve_index, 5);
  EXPECT_EQ(records[2].curve_index, 7);
  EXPECT_EQ(serial, 8);
  EXPECT_TRUE(records[1].midpoint.IsEqual(gp_Pnt(1.5, 1, 0), 1e-9));
  EXPECT_EQ(reader.position, 1u + 3u * 7u);
}

TEST(PathWire, OneClosedCurve) {
  CurveStreamWriter w;
  w.count(1).circle({0, 0, 0}, {0, 0, 1}, 2);
  CurveStreamReader reader{w.values};
  const TopoDS_Wire wire = build_path_wire(reader);
  EXPECT_EQ(edge_count(wire), 1);
  EXPECT_TRUE(wire.Closed() || BRep_Tool::IsClosed(wire));
}

TEST(ResultHelpers, OwnFaceHistoryOrientAndSides) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 2, 2, 2).Shape();
  FaceHistory history;
  own_face_history(box, history);
  EXPECT_EQ(history, (FaceHistory{2, 0, 2, 1, 2, 2, 2, 3, 2, 4, 2, 5}));

  const TopoDS_Shape reversed = box.Reversed();
  EXPECT_EQ(orient_solid(reversed).Orientation(), box.Orientation());
  EXPECT_EQ(orient_solid(box).Orientation(), box.Orientation());
  TopExp_Explorer first_face(box, TopAbs_FACE);
  const TopoDS_Shape flat = first_face.Current();  // no volume: returned as it is
  EXPECT_EQ(orient_solid(flat).Orientation(), flat.Orientation());
  EXPECT_EQ(orient_solid(flat.Reversed()).Orientation(), flat.Reversed().Orientation());

  EXPECT_TRUE(keeps_side(box, gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), 0));
  EXPECT_TRUE(keeps_side(box, gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), 1));
  EXPECT_FALSE(keeps_side(box, gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), 2));
  EXPECT_FALSE(keeps_side(box, gp_Pnt(1, 0, 0), gp_Dir(1, 0, 0), 1));  // centre on the plane
  EXPECT_FALSE(keeps_side(box, gp_Pnt(1, 0, 0), gp_Dir(1, 0, 0), 2));
  EXPECT_TRUE(keeps_side(box, gp_Pnt(1, 0, 0), gp_Dir(1, 0, 0), 0));
}

TEST(ResultHelpers, SweepFaceHistoryMarksCapsAndProfileFaces) {
  const TopoDS_Wire square = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0),
                                                        gp_Pnt(0, 1, 0), true)
                                 .Wire();
  const TopoDS_Face profile = BRepBuilderAPI_MakeFace(square, true).Face();
  const TopoDS_Wire path = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 5)).Wire();
  BRepOffsetAPI_MakePipe pipe(path, profile);
  ASSERT_TRUE(pipe.IsDone());
  std::vector<ProfileEdgeRecord> records;
  std::int32_t n = 0;
  for (TopExp_Explorer e(profile, TopAbs_EDGE); e.More(); e.Next(), ++n) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    records.push_back({edge, edge_midpoint(edge), 10 + n});
  }
  FaceHistory history;
  sweep_face_history(pipe, records, pipe.Shape(), history);
  ASSERT_EQ(history.size(), 12u);
  int caps = 0, sides = 0;
  for (std::size_t k = 0; k < history.size(); k += 2) {
    if (history[k] == 3) ++caps;
    if (history[k] == 2) {
      ++sides;
      EXPECT_GE(history[k + 1], 10);
    }
  }
  EXPECT_EQ(caps, 2);
  EXPECT_EQ(sides, 4);

  FaceHistory without_records;
  sweep_face_history(pipe, {}, pipe.Shape(), without_records);
  int unset = 0;
  for (std::size_t k = 0; k < without_records.size(); k += 2) unset += without_records[k] == -1;
  EXPECT_EQ(unset, 4);
}

TEST(ResultHelpers, CopiedSolidsShareNothingAndKeepTheirPairs) {
  const TopoDS_Shape a = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1).Shape();
  const TopoDS_Shape b = BRepPrimAPI_MakeBox(gp_Pnt(3, 0, 0), 1, 1, 1).Shape();
  BRep_Builder builder;
  TopoDS_Compound both;
  builder.MakeCompound(both);
  builder.Add(both, a);
  builder.Add(both, b);
  TopTools_IndexedMapOfShape source;
  TopExp::MapShapes(both, TopAbs_FACE, source);
  FaceHistory history;
  for (int i = 0; i < source.Extent(); ++i) history.insert(history.end(), {0, 100 + i});
  const TopoDS_Compound copied = copy_solids_with_history(both, source, history);
  TopTools_IndexedMapOfShape copied_faces;
  TopExp::MapShapes(copied, TopAbs_FACE, copied_faces);
  ASSERT_EQ(copied_faces.Extent(), 12);
  for (int i = 1; i <= 12; ++i) EXPECT_FALSE(source.Contains(copied_faces(i)));
  ASSERT_EQ(history.size(), 24u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(history[2 * i], 0);
    EXPECT_EQ(history[2 * i + 1], 100 + i);
  }
}

}  // namespace
}  // namespace vx::kernel::model
