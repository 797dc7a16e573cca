#pragma once
// Private to the kernel libraries' .cpp files: the routines that the surface bodies, the surface edits
// and the Form solids share. They raise kernel failures (Standard_Failure with a short English text)
// that the calling operation's catch-all turns into its own failure.
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <span>
#include <vector>

#include "kernel/model/profile/curve_stream.hpp"
#include "kernel/model/base/face_history.hpp"
#include "kernel/model/sweep/path_wire.hpp"

namespace vx::kernel::model {

struct FaceSweepJob;

// A face and the (kind, index) pair the history reports for it.
struct TaggedFace {
  TopoDS_Shape face;
  std::int32_t kind = kNoOrigin;
  std::int32_t index = 0;
};

// One face: itself, every face of it tagged. Several: sewn at 1e-6, each face's sewn image tagged, the
// rest (-1, 0). Raises "empty surface" on an empty list.
TopoDS_Shape sew_tagged_faces(const std::vector<TaggedFace>& faces, FaceHistory& history);

// A new compound of the shapes in order.
TopoDS_Shape compound_of(std::span<const TopoDS_Shape> shapes);
inline TopoDS_Shape compound_of(const std::vector<TopoDS_Shape>& shapes) {
  return compound_of(std::span<const TopoDS_Shape>(shapes));
}

// The number at `position`; raises "missing number" past the end.
double number_at(std::span<const double> numbers, std::size_t position);

// A curve count (at least 1, else "empty curves") and that many curves, each as an edge.
std::vector<TopoDS_Edge> read_edge_list(CurveStreamReader& stream);

// The face history of an open profile swept by `job`: faces generated from a record's edge (through the
// cuts) get (2, its index), the start and end caps' faces (3, 0) and (3, 1), the rest (-1, 0).
void pipe_shell_face_history(const FaceSweepJob& job, const std::vector<ProfileEdgeRecord>& records,
                             const TopoDS_Shape& result, FaceHistory& history);

// The indices as they are, or 0 .. n - 1 for an empty view.
std::vector<std::int32_t> indices_or_all(std::span<const std::int32_t> indices, std::int32_t n);

// Every shell of the shape, then every face that lies in no shell, each in explorer order.
std::vector<TopoDS_Shape> shells_and_free_faces(const TopoDS_Shape& shape);

// True when a face of the shape is in `faces` at a position whose flag is non-zero.
bool has_flagged_face(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& faces,
                      const std::vector<std::uint8_t>& flags);

// The normal out of the material at the point of the face's surface nearest to `point`; false when
// there is no projection or the surface is singular there.
bool face_normal_near_point(const TopoDS_Face& face, const gp_Pnt& point, gp_Dir& normal);

// Every face of the shape as the body's own face of the same position: (0, k).
void history_all_from_body(const TopoDS_Shape& shape, FaceHistory& history);

}  // namespace vx::kernel::model
