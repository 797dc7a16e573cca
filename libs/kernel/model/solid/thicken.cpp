#include "kernel/model/solid/thicken.hpp"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/sweep/path_wire.hpp"

namespace vx::kernel::model {

Shape vextrel_thicken(const Shape& shape, std::span<const std::int32_t> faces, double thickness, bool both_sides,
                      FaceHistory& history, bool& ok) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape_of(shape), TopAbs_FACE, map);
    std::vector<TopoDS_Face> chosen;
    for (const std::int32_t index : faces) {
      if (index < 0 || index >= map.Extent()) return;
      chosen.push_back(TopoDS::Face(map(index + 1)));
    }
    if (faces.empty()) {
      for (int i = 1; i <= map.Extent(); ++i) chosen.push_back(TopoDS::Face(map(i)));
    }
    if (chosen.empty()) return;
    TopoDS_Shape sheet;
    if (chosen.size() == 1) {
      sheet = chosen.front();
    } else {
      BRepBuilderAPI_Sewing sewing(1e-6, true, true, true, false);
      for (const TopoDS_Face& face : chosen) sewing.Add(face);
      sewing.Perform(Message_ProgressRange());
      sheet = sewing.SewedShape();
    }
    // The offset algorithms must not share geometry with the input body.
    sheet = BRepBuilderAPI_Copy(sheet, true, false).Shape();
    if (both_sides) {
      BRepOffsetAPI_MakeOffsetShape offset;
      offset.PerformBySimple(sheet, -thickness / 2);
      if (!offset.IsDone()) return;
      sheet = offset.Shape();
    }
    BRepOffsetAPI_MakeThickSolid thick;
    thick.MakeThickSolidBySimple(sheet, thickness);
    if (!thick.IsDone()) return;
    result = orient_solid(thick.Shape());
    own_face_history(result, out);
  });
}

}  // namespace vx::kernel::model
