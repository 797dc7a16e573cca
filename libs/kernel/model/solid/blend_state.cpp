/*
 * Keeps track of faces and edges while a shape goes through a series of modelling steps. A
 * BlendState starts with each input face as its own origin and each chosen edge as its own image;
 * advance_blend_state then carries both across one step, asking a BlendStepHistory what was
 * removed or replaced. The two history classes let builders and merges answer the same questions.
 * Faces made by a blend are added after the advance, and write_blend_history finally turns the
 * origins into a record in the face order of the last shape.
 */
#include <BRepBuilderAPI_MakeShape.hxx>
#include <BRepTools_History.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>

#include "kernel/model/solid/blend_state_kernel.hpp"

namespace vx::kernel::model {

BlendState::BlendState(const TopoDS_Shape& input, const std::vector<TopoDS_Edge>& edges) : shape(input) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(input, TopAbs_FACE, faces);
  // The kernel's map counts from 1 and origins from 0, so face 1 gets origin (0, 0).
  for (int i = 1; i <= faces.Extent(); ++i) origins.Add(faces(i), BlendFaceOrigin{0, i - 1});
  for (const TopoDS_Edge& edge : edges) images.push_back({edge});
}

bool BuilderStepHistory::removed(const TopoDS_Shape& shape) { return builder_.IsDeleted(shape); }

// The builder may reuse the returned list at its next query, so callers copy it before asking
// again.
const TopTools_ListOfShape& BuilderStepHistory::replacements(const TopoDS_Shape& shape) {
  return builder_.Modified(shape);
}

bool MergeStepHistory::removed(const TopoDS_Shape& shape) { return history_ && history_->IsRemoved(shape); }

// Without a history nothing counts as removed or replaced, so each shape stands for itself.
const TopTools_ListOfShape& MergeStepHistory::replacements(const TopoDS_Shape& shape) {
  return history_ ? history_->Modified(shape) : none_;
}

void advance_blend_state(BlendState& state, const TopoDS_Shape& new_shape, BlendStepHistory& history) {
  TopTools_IndexedMapOfShape new_faces;
  TopExp::MapShapes(new_shape, TopAbs_FACE, new_faces);
  BlendOriginMap next;
  for (int i = 1; i <= state.origins.Extent(); ++i) {
    const TopoDS_Shape& face = state.origins.FindKey(i);
    const BlendFaceOrigin origin = state.origins(i);
    if (history.removed(face)) continue;
    // A copy, so that the face can be appended without changing the history's list. An empty list
    // means the step left the face as it was.
    TopTools_ListOfShape images = history.replacements(face);
    if (images.IsEmpty()) images.Append(face);
    for (const TopoDS_Shape& image : images) {
      // The first origin wins when several old faces end in one: if faces 0 and 3 merge, the new
      // face keeps origin 0. Images absent from the new shape are dropped.
      if (image.ShapeType() == TopAbs_FACE && new_faces.Contains(image) && !next.Contains(image)) {
        next.Add(image, origin);
      }
    }
  }
  for (auto& list : state.images) {
    std::vector<TopoDS_Edge> updated;
    for (const TopoDS_Edge& edge : list) {
      if (history.removed(edge)) continue;
      TopTools_ListOfShape replacements = history.replacements(edge);
      if (replacements.IsEmpty()) replacements.Append(edge);
      for (const TopoDS_Shape& r : replacements) {
        if (r.ShapeType() != TopAbs_EDGE) continue;
        // Two images merged into one edge would otherwise be listed twice for the position. An
        // edge split in two gives two images.
        const bool known = std::any_of(updated.begin(), updated.end(), [&](const TopoDS_Edge& e) { return e.IsSame(r); });
        if (!known) updated.push_back(TopoDS::Edge(r));
      }
    }
    list = std::move(updated);
  }
  state.shape = new_shape;
  state.origins = std::move(next);
}

// A face that already has an origin keeps it, so a face generated by two edges is credited to the
// first one listed.
void mark_generated_faces(BlendState& state, const std::vector<std::pair<TopoDS_Shape, std::int32_t>>& faces) {
  for (const auto& [face, position] : faces) {
    if (!state.origins.Contains(face)) state.origins.Add(face, BlendFaceOrigin{kGeneratedOrigin, position});
  }
}

void clear_blend_images(BlendState& state, const std::vector<std::int32_t>& positions) {
  for (const std::int32_t p : positions) {
    if (p >= 0 && static_cast<std::size_t>(p) < state.images.size()) state.images[static_cast<std::size_t>(p)].clear();
  }
}

// A face without an origin keeps the value reset_face_history gave it.
void write_blend_history(const BlendState& state, FaceHistory& history) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(state.shape, TopAbs_FACE, faces);
  reset_face_history(history, faces.Extent());
  for (int j = 1; j <= faces.Extent(); ++j) {
    if (const BlendFaceOrigin* origin = state.origins.Seek(faces(j))) {
      set_face_origin(history, j, origin->kind, origin->index);
    }
  }
}

}  // namespace vx::kernel::model
