/*
 * Helps the surface operations join faces, decode edge lists, choose the pieces to work on and
 * rebuild the face history of a result. The history routines share one pattern: map the result's
 * faces, reset the history to that count, then write origins by map position. Map positions start
 * at 1, while stored indices start at 0. Unusable stream counts or missing numbers raise
 * Standard_Failure; the normal lookup returns false instead.
 */
#include "kernel/model/surface/surface_kernel.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <Message_ProgressRange.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "kernel/model/profile/curve_stream_kernel.hpp"
#include "kernel/model/sweep/face_sweep_job_kernel.hpp"

namespace vx::kernel::model {
namespace {

// FindIndex yields 0 for a face that is not in the map, and that 0 is passed on unfiltered.
void mark(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& faces, std::int32_t kind,
          std::int32_t index, FaceHistory& history) {
  if (shape.IsNull()) return;
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    set_face_origin(history, faces.FindIndex(e.Current()), kind, index);
  }
}

}  // namespace

// Joins faces whose edges meet within 1e-6 and carries each one's kind and index onto the result.
// A lone face skips sewing, so it comes back as itself, not as a shell.
TopoDS_Shape sew_tagged_faces(const std::vector<TaggedFace>& faces, FaceHistory& history) {
  if (faces.empty()) throw Standard_Failure("empty surface");
  TopoDS_Shape result;
  if (faces.size() == 1) {
    result = faces.front().face;
    TopTools_IndexedMapOfShape result_faces;
    TopExp::MapShapes(result, TopAbs_FACE, result_faces);
    reset_face_history(history, result_faces.Extent());
    for (int k = 1; k <= result_faces.Extent(); ++k) {
      set_face_origin(history, k, faces.front().kind, faces.front().index);
    }
    return result;
  }
  BRepBuilderAPI_Sewing sewing(1e-6, true, true, true, false);
  for (const TaggedFace& tagged : faces) sewing.Add(tagged.face);
  sewing.Perform(Message_ProgressRange());
  result = sewing.SewedShape();
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  for (const TaggedFace& tagged : faces) {
    for (TopExp_Explorer e(tagged.face, TopAbs_FACE); e.More(); e.Next()) {
      // Sewing can replace a face when it merges edges, so the origin has to be written at the
      // image's position; looking up the input face would miss it.
      const TopoDS_Shape image = sewing.IsModified(e.Current()) ? sewing.Modified(e.Current()) : e.Current();
      set_face_origin(history, result_faces.FindIndex(image), tagged.kind, tagged.index);
    }
  }
  return result;
}

TopoDS_Shape compound_of(std::span<const TopoDS_Shape> shapes) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const TopoDS_Shape& shape : shapes) builder.Add(compound, shape);
  return compound;
}

double number_at(std::span<const double> numbers, std::size_t position) {
  if (position >= numbers.size()) throw Standard_Failure("missing number");
  return numbers[position];
}

std::vector<TopoDS_Edge> read_edge_list(CurveStreamReader& stream) {
  const std::int32_t count = next_stream_count(stream);
  if (count < 1) throw Standard_Failure("empty curves");
  std::vector<TopoDS_Edge> edges;
  for (std::int32_t i = 0; i < count; ++i) edges.push_back(decode_curve_stream(stream));
  return edges;
}

// Needs the job's shells and cut histories still in place: the shells name the faces an edge
// generated, and sweep_job_images follows those through the cuts into the result.
void pipe_shell_face_history(const FaceSweepJob& job, const std::vector<ProfileEdgeRecord>& records,
                             const TopoDS_Shape& result, FaceHistory& history) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(result, TopAbs_FACE, faces);
  reset_face_history(history, faces.Extent());
  for (const ProfileEdgeRecord& record : records) {
    std::vector<TopoDS_Shape> images;
    for (const auto& shell : job.shells) {
      for (const TopoDS_Shape& generated : shell->Generated(record.edge)) sweep_job_images(job, generated, images);
    }
    for (const TopoDS_Shape& image : images) {
      if (image.ShapeType() == TopAbs_FACE) {
        set_face_origin(history, faces.FindIndex(image), kGeneratedOrigin, record.curve_index);
      }
    }
  }
  mark(sweep_job_start_cap(job), faces, kCapOrigin, 0, history);
  mark(sweep_job_end_cap(job), faces, kCapOrigin, 1, history);
}

// With n = 3 an empty list becomes 0, 1, 2, while {2, 0} is returned as given, with no range
// check, sorting or removal of duplicates.
std::vector<std::int32_t> indices_or_all(std::span<const std::int32_t> indices, std::int32_t n) {
  std::vector<std::int32_t> out(indices.begin(), indices.end());
  if (indices.empty()) {
    for (std::int32_t i = 0; i < n; ++i) out.push_back(i);
  }
  return out;
}

std::vector<TopoDS_Shape> shells_and_free_faces(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> out;
  for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next()) out.push_back(it.Current());
  // Faces inside a shell are skipped here, so a compound of a box and a loose face yields two
  // pieces: the box's shell and that face.
  for (TopExp_Explorer it(shape, TopAbs_FACE, TopAbs_SHELL); it.More(); it.Next()) out.push_back(it.Current());
  return out;
}

bool has_flagged_face(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& faces,
                      const std::vector<std::uint8_t>& flags) {
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    const int at = faces.FindIndex(it.Current());
    // Flags count from 0 and the map from 1, so position 3 reads flags[2]. An unmapped face, or
    // one past the end of the flags, counts as unflagged.
    if (at >= 1 && static_cast<std::size_t>(at) <= flags.size() && flags[static_cast<std::size_t>(at - 1)] != 0) {
      return true;
    }
  }
  return false;
}

// Projects onto the underlying surface, not the trimmed face, so the nearest point may lie outside
// the face's boundary. The normal is written only on success.
bool face_normal_near_point(const TopoDS_Face& face, const gp_Pnt& point, gp_Dir& normal) {
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  if (surface.IsNull()) return false;
  GeomAPI_ProjectPointOnSurf projection(point, surface);
  if (!projection.IsDone() || projection.NbPoints() < 1) return false;
  double u = 0;
  double v = 0;
  projection.LowerDistanceParameters(u, v);
  const BRepAdaptor_Surface adaptor(face);
  BRepLProp_SLProps props(adaptor, u, v, 1, 1e-7);
  if (!props.IsNormalDefined()) return false;
  normal = props.Normal();
  // The surface's own normal takes no account of the face's orientation.
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  return true;
}

// Writes an identity mapping of kind 0: three faces get (0, 0), (0, 1) and (0, 2).
void history_all_from_body(const TopoDS_Shape& shape, FaceHistory& history) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  reset_face_history(history, faces.Extent());
  for (int k = 1; k <= faces.Extent(); ++k) set_face_origin(history, k, 0, k - 1);
}

}  // namespace vx::kernel::model
