/*
 * Cuts bodies with a plane or with a face of another body, and picks single solids out of a shape.
 * The two cutting functions run the same splitter step, choose among the solids it yields, and
 * then ask that same splitter where each face came from, so it must outlive the choice. The
 * pickers only explore an existing shape. A null result inside a guarded block is how a failure
 * reaches the code after it.
 */
#include "kernel/model/solid/split_trim.hpp"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <Message_Gravity.hxx>
#include <Message_ProgressRange.hxx>
#include <Message_Report.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <vector>

#include "kernel/model/base/face_history_kernel.hpp"
#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/sweep/path_wire.hpp"

namespace vx::kernel::model {
namespace {

// The built splitter stays with the caller, who reads the pieces and the face images from it. A
// build that finishes but reports a failure-level alert counts as failed too.
bool split(BRepAlgoAPI_Splitter& splitter, const TopoDS_Shape& body, const TopoDS_Shape& tool) {
  TopTools_ListOfShape arguments;
  TopTools_ListOfShape tools;
  arguments.Append(body);
  tools.Append(tool);
  splitter.SetArguments(arguments);
  splitter.SetTools(tools);
  splitter.Build(Message_ProgressRange());
  return splitter.IsDone() && splitter.GetReport()->GetAlerts(Message_Fail).IsEmpty();
}

// (2, 0) for every face, then (0, i) for every face that comes from body face i.
void cut_history(BRepAlgoAPI_Splitter& splitter, const TopoDS_Shape& body, const TopoDS_Shape& result,
                 FaceHistory& history) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(result, TopAbs_FACE, faces);
  reset_face_history(history, faces.Extent());
  // This default has to come before the mapping, which overwrites it for faces of the body; run
  // afterwards, it would erase their origins.
  for (int i = 1; i <= faces.Extent(); ++i) set_face_origin(history, i, kGeneratedOrigin, 0);
  map_face_history(splitter, body, 0, faces, history);
}

}  // namespace

Shape vextrel_split_plane(const Shape& body, double point_x, double point_y, double point_z, double normal_x,
                          double normal_y, double normal_z, std::int32_t side, FaceHistory& history,
                          bool& ok) noexcept {
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    const TopoDS_Shape& input = shape_of(body);
    const gp_Pnt p0(point_x, point_y, point_z);
    // gp_Dir normalises the three numbers, so the normal may have any length but zero.
    const gp_Dir n(normal_x, normal_y, normal_z);
    Bnd_Box box;
    BRepBndLib::Add(input, box);
    // Half the side of a square cutter centred on p0: ten box diagonals plus one. A 3 x 4 x 12 box
    // has a diagonal of 13, so h is about 131. The square spans the body as long as p0 lies within
    // a few diagonals of it; the added 1 keeps it from shrinking to nothing for an empty box.
    const double h = 10.0 * std::sqrt(box.IsVoid() ? 0.0 : box.SquareExtent()) + 1.0;
    const BRepBuilderAPI_MakeFace cutter(gp_Pln(p0, n), -h, h, -h, h);
    BRepAlgoAPI_Splitter splitter;
    if (!split(splitter, input, cutter.Face())) return;
    BRep_Builder builder;
    TopoDS_Compound kept;
    builder.MakeCompound(kept);
    int count = 0;
    TopoDS_Shape last;
    for (TopExp_Explorer e(splitter.Shape(), TopAbs_SOLID); e.More(); e.Next()) {
      if (!keeps_side(e.Current(), p0, n, side)) continue;
      builder.Add(kept, e.Current());
      last = e.Current();
      ++count;
    }
    if (count == 0) return;
    TopoDS_Shape shape = count == 1 ? last : TopoDS_Shape(kept);
    // The history is taken before any copying, because the splitter knows its own faces and not
    // their copies.
    cut_history(splitter, input, shape, out);
    if (count >= 2) {
      // Neighbouring pieces share the face on the cut. A box cut in two has 11 distinct faces
      // here, but 12 once each piece owns its copy, so the history is carried over along with the
      // copies.
      TopTools_IndexedMapOfShape faces;
      TopExp::MapShapes(shape, TopAbs_FACE, faces);
      shape = copy_solids_with_history(shape, faces, out);
    }
    result = shape;
  });
}

Shape vextrel_trim_to_face(const Shape& body, const Shape& tool, std::int32_t limit_face, std::int32_t start_face,
                           std::int32_t end_face, FaceHistory& history, std::int32_t& status) noexcept {
  status = kTrimFailed;
  TopoDS_Shape result;
  FaceHistory out;
  // The outcome is gathered in locals and handed out after the guard, so a fault midway leaves the
  // status at kTrimFailed and the caller's history untouched.
  std::int32_t reached = kTrimFailed;
  // A kernel fault jumps back to the guard past every frame in between: the image lists live out here.
  std::vector<TopoDS_Shape> start_images, end_images;
  const bool finished = kernel_guard([&] {
    const TopoDS_Shape& input = shape_of(body);
    TopTools_IndexedMapOfShape tool_faces;
    TopTools_IndexedMapOfShape body_faces;
    TopExp::MapShapes(shape_of(tool), TopAbs_FACE, tool_faces);
    TopExp::MapShapes(input, TopAbs_FACE, body_faces);
    if (limit_face < 0 || limit_face >= tool_faces.Extent()) return;
    if (start_face < 0 || start_face >= body_faces.Extent()) return;
    if (end_face < 0 || end_face >= body_faces.Extent()) return;
    BRepAlgoAPI_Splitter splitter;
    if (!split(splitter, input, tool_faces(limit_face + 1))) return;
    // What became of a body face: its parts if the cut changed it, the face itself if untouched,
    // nothing if it was deleted.
    const auto images = [&](const TopoDS_Shape& face) {
      std::vector<TopoDS_Shape> out_images;
      const TopTools_ListOfShape& modified = splitter.Modified(face);
      if (!modified.IsEmpty()) {
        for (const TopoDS_Shape& m : modified) out_images.push_back(m);
      } else if (!splitter.IsDeleted(face)) {
        out_images.push_back(face);
      }
      return out_images;
    };
    start_images = images(body_faces(start_face + 1));
    end_images = images(body_faces(end_face + 1));
    int solids = 0;
    int candidates = 0;
    TopoDS_Shape candidate;
    for (TopExp_Explorer e(splitter.Shape(), TopAbs_SOLID); e.More(); e.Next()) {
      ++solids;
      TopTools_IndexedMapOfShape faces;
      TopExp::MapShapes(e.Current(), TopAbs_FACE, faces);
      bool holds = false;
      // The map compares faces without regard to orientation, so an image still matches when a
      // piece uses it reversed.
      for (const TopoDS_Shape& image : start_images) holds = holds || faces.Contains(image);
      if (holds) {
        ++candidates;
        candidate = e.Current();
      }
    }
    // Tested first, since an uncut body holds both the start and the end face and would otherwise
    // be reported as ambiguous.
    if (solids < 2) {
      reached = kTrimOnePiece;
      return;
    }
    if (candidates == 0) return;
    bool holds_end = false;
    if (candidates == 1) {
      TopTools_IndexedMapOfShape faces;
      TopExp::MapShapes(candidate, TopAbs_FACE, faces);
      for (const TopoDS_Shape& image : end_images) holds_end = holds_end || faces.Contains(image);
    }
    // A bar cut between its ends gives one candidate without the end face, which passes. If the
    // cut crosses the start face, both pieces hold a part of it and there are two candidates.
    if (candidates != 1 || holds_end) {
      reached = kTrimAmbiguous;
      return;
    }
    cut_history(splitter, input, candidate, out);
    result = candidate;
    reached = kTrimDone;
  });
  if (!finished) return nullptr;
  status = reached;
  if (reached != kTrimDone || result.IsNull()) return nullptr;
  history = std::move(out);
  return make_shape(result);
}

Shape vextrel_solid_at(const Shape& shape, std::int32_t index) noexcept {
  if (index < 0) return nullptr;
  TopoDS_Shape found;
  const bool finished = kernel_guard([&] {
    std::int32_t k = 0;
    // The index is a position in exploration order, so it means the same solid only while the
    // shape is unchanged.
    for (TopExp_Explorer e(shape_of(shape), TopAbs_SOLID); e.More(); e.Next(), ++k) {
      if (k == index) {
        found = e.Current();
        return;
      }
    }
  });
  if (!finished || found.IsNull()) return nullptr;
  return make_shape(found);
}

Shape vextrel_solid_near_point(const Shape& shape, double x, double y, double z, FaceHistory& history,
                               bool& ok) noexcept {
  ok = false;
  TopoDS_Shape chosen;
  FaceHistory out;
  const bool finished = kernel_guard([&] {
    const TopoDS_Shape& input = shape_of(shape);
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Shape();
    double best = 0;
    for (TopExp_Explorer e(input, TopAbs_SOLID); e.More(); e.Next()) {
      BRepExtrema_DistShapeShape distance(e.Current(), vertex, Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad,
                                          Message_ProgressRange());
      if (!distance.IsDone()) continue;
      // `best` has no meaning until a solid is chosen, hence the null test. With distances 4, 2
      // and 2 the second solid wins, as an equal distance does not replace it.
      if (chosen.IsNull() || distance.Value() < best) {
        chosen = e.Current();
        best = distance.Value();
      }
    }
    if (chosen.IsNull()) return;
    TopTools_IndexedMapOfShape input_faces;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(input, TopAbs_FACE, input_faces);
    TopExp::MapShapes(chosen, TopAbs_FACE, faces);
    reset_face_history(out, faces.Extent());
    for (int k = 1; k <= faces.Extent(); ++k) {
      // Nothing was cut, so the chosen solid's faces are found directly in the input's map. For
      // the second of two separate boxes, its first face is number 7 there and reads (0, 6).
      const int at = input_faces.FindIndex(faces(k));
      if (at >= 1) set_face_origin(out, k, 0, at - 1);
    }
  });
  if (!finished || chosen.IsNull()) return nullptr;
  history = std::move(out);
  ok = true;
  return make_shape(chosen);
}

}  // namespace vx::kernel::model
