/*
 * Moves planar faces of a body along their normals by sweeping each into a prism, then fusing the
 * prisms to the body or cutting them from it. All prisms go into one compound, so a single boolean
 * does the work. The end face of each sweep is remembered with its source index, because the moved
 * face must keep that identity after the boolean has split or replaced it.
 */
#include "kernel/model/solid/press_pull.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_BooleanOperation.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <Message_Gravity.hxx>
#include <Message_ProgressRange.hxx>
#include <Message_Report.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {
namespace {

// Ties the end of one sweep to the 0-based body face it started from.
struct FarFace {
  TopoDS_Shape far;
  std::int32_t source = 0;
};

}  // namespace

// Works on local copies of the result and history; `history` is written only on success, so a
// failure leaves the caller's as it was.
Shape vextrel_press_pull(const Shape& body, std::span<const std::int32_t> faces, double distance,
                         FaceHistory& history, bool& ok) {
  ok = false;
  // Written as a negated comparison so that NaN is refused along with distances too small to
  // sweep.
  if (!(std::abs(distance) >= 1e-7)) return nullptr;
  TopoDS_Shape result;
  FaceHistory out;
  bool built = false;
  const bool finished = kernel_guard([&] {
    const TopoDS_Shape& input = shape_of(body);
    TopTools_IndexedMapOfShape body_faces;
    TopExp::MapShapes(input, TopAbs_FACE, body_faces);
    BRep_Builder builder;
    TopoDS_Compound prisms;
    builder.MakeCompound(prisms);
    std::vector<FarFace> records;
    records.reserve(faces.size());
    for (const std::int32_t index : faces) {
      if (index < 0 || index >= body_faces.Extent()) return;
      const TopoDS_Face face = TopoDS::Face(body_faces(index + 1));
      BRepAdaptor_Surface surface(face, true);
      if (surface.GetType() != GeomAbs_Plane) return;
      gp_Dir normal = surface.Plane().Axis().Direction();
      // A reversed face looks against its plane's axis. The sign of the distance then picks the
      // side: -2 on a face looking up sweeps 2 downwards.
      if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
      BRepPrimAPI_MakePrism prism(face, gp_Vec(normal) * distance, true, true);
      if (!prism.IsDone()) return;
      builder.Add(prisms, prism.Shape());
      records.push_back({prism.LastShape(), index});
    }
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> boolean;
    // Zero was refused above, so the other branch has a negative distance, whose prisms are
    // material to remove.
    if (distance > 0) {
      boolean = std::make_unique<BRepAlgoAPI_Fuse>(input, prisms, Message_ProgressRange());
    } else {
      boolean = std::make_unique<BRepAlgoAPI_Cut>(input, prisms, Message_ProgressRange());
    }
    if (!boolean->IsDone() || boolean->HasErrors()) return;
    if (!boolean->GetReport()->GetAlerts(Message_Fail).IsEmpty()) return;
    result = boolean->Shape();
    TopTools_IndexedMapOfShape result_faces;
    TopExp::MapShapes(result, TopAbs_FACE, result_faces);
    reset_face_history(out, result_faces.Extent());
    map_face_history(*boolean, input, 0, result_faces, out);
    // The far faces are the moved faces: they keep their source face's identity over anything above.
    for (const FarFace& record : records) {
      for (TopExp_Explorer e(record.far, TopAbs_FACE); e.More(); e.Next()) {
        // No images means the boolean did not alter the far face, so it is looked up as itself; a
        // split far face passes its source to every piece.
        const TopTools_ListOfShape& images = boolean->Modified(e.Current());
        if (images.IsEmpty()) {
          set_face_origin(out, result_faces.FindIndex(e.Current()), 0, record.source);
        } else {
          for (const TopoDS_Shape& image : images) {
            set_face_origin(out, result_faces.FindIndex(image), 0, record.source);
          }
        }
      }
    }
    built = true;
  });
  // `built` is needed besides `finished`, because an early return ends the guarded work without a
  // kernel failure; `result` alone is no proof, being set before the history is complete.
  if (!finished || !built || result.IsNull()) return nullptr;
  history = std::move(out);
  ok = true;
  return make_shape(result);
}

}  // namespace vx::kernel::model
