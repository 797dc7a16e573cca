/*
 * Merges neighbouring faces and edges that share one geometry and records which input face each
 * merged face stands for. The kernel's unifier does the merging; its history is then walked from
 * the input's faces to their images, where a contest by rank picks the origin. Numbers from the
 * caller are 0-based while the kernel's maps start at 1, hence the shifts by one.
 */
#include "kernel/model/solid/unify_faces.hpp"

#include <BRepTools_History.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include <limits>
#include <vector>

#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::model {

Shape unify_same_domain_faces(const Shape& shape, std::span<const std::int32_t> kept_edges,
                              std::span<const std::int32_t> face_rank, FaceHistory& history, bool& ok) noexcept {
  ok = false;
  if (!shape) return nullptr;
  return guarded_shape(history, ok, [&](TopoDS_Shape& result, FaceHistory& out) {
    const TopoDS_Shape& input = shape_of(shape);
    TopTools_IndexedMapOfShape faces, edges;
    TopExp::MapShapes(input, TopAbs_FACE, faces);
    TopExp::MapShapes(input, TopAbs_EDGE, edges);
    // Edges and faces on one domain, B-spline pieces left as they are.
    ShapeUpgrade_UnifySameDomain unify(input, true, true, false);
    // Has to come before Build, which works from the kept set. Numbers outside the edge map are
    // skipped without failing the call.
    for (const std::int32_t e : kept_edges)
      if (e >= 0 && e < edges.Extent()) unify.KeepShape(edges(e + 1));
    unify.Build();
    const TopoDS_Shape merged = unify.Shape();
    if (merged.IsNull()) return;
    TopTools_IndexedMapOfShape merged_faces;
    TopExp::MapShapes(merged, TopAbs_FACE, merged_faces);
    reset_face_history(out, merged_faces.Extent());
    // Wider than the 32-bit ranks, so even the largest rank beats the starting value.
    std::vector<std::int64_t> best(static_cast<std::size_t>(merged_faces.Extent()),
                                   std::numeric_limits<std::int64_t>::max());
    const Handle(BRepTools_History)& h = unify.History();
    for (int i = 1; i <= faces.Extent(); ++i) {
      const std::int64_t rank =
          static_cast<std::size_t>(i - 1) < face_rank.size() ? face_rank[static_cast<std::size_t>(i - 1)] : i - 1;
      // Faces come in rising order and a tie is refused, so the lower number stays. With ranks 5,
      // 2, 2 for faces 0, 1, 2 merged into one, face 0 enters, face 1 replaces it and face 2 is
      // turned away: the origin reads (0, 1).
      const auto take = [&](const TopoDS_Shape& image) {
        const int e = merged_faces.FindIndex(image);
        if (e < 1 || rank >= best[static_cast<std::size_t>(e - 1)]) return;
        best[static_cast<std::size_t>(e - 1)] = rank;
        set_face_origin(out, e, 0, i - 1);
      };
      if (!h.IsNull() && h->IsRemoved(faces(i))) continue;
      const TopTools_ListOfShape empty;
      const TopTools_ListOfShape& images = h.IsNull() ? empty : h->Modified(faces(i));
      // No images means the face came through unchanged and stands for itself.
      if (images.IsEmpty()) take(faces(i));
      for (const TopoDS_Shape& image : images) take(image);
    }
    result = merged;
  });
}

}  // namespace vx::kernel::model
