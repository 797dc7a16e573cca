#pragma once
// The benchmarks' test part: drilled and dimpled tiles, each built on its own so that no face data is
// shared between tiles (9 faces a tile). Included by benchmark .cpp files only.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <cstdio>

namespace vx::bench {

inline TopoDS_Shape drilled_tiles(int columns, int rows) {
  BRep_Builder builder;
  TopoDS_Compound tiles;
  builder.MakeCompound(tiles);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const double x = 20.0 * i, y = 20.0 * j;
      TopTools_ListOfShape arguments;
      arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0), 18.0, 18.0, 10.0).Shape());
      TopTools_ListOfShape tools;
      tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x + 9, y + 9, -1), gp_Dir(0, 0, 1)), 4.0, 12.0).Shape());
      tools.Append(BRepPrimAPI_MakeSphere(gp_Pnt(x + 3.5, y + 3.5, 10.0), 2.0).Shape());
      tools.Append(BRepPrimAPI_MakeSphere(gp_Pnt(x + 14.5, y + 14.5, 10.0), 2.0).Shape());
      BRepAlgoAPI_Cut cut;
      cut.SetArguments(arguments);
      cut.SetTools(tools);
      cut.Build();
      builder.Add(tiles, cut.Shape());
    }
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(tiles, TopAbs_FACE, faces);
  std::fprintf(stderr, "part: %d faces\n", faces.Extent());
  return tiles;
}

}  // namespace vx::bench
