/*
 * Checks a raw edit request and sends its code to one of three groups of edits. The body's face
 * and edge maps are built once per call in a TrimInput, and the edits address the body by
 * zero-based positions in those maps. A bad position, a missing number or a kernel error is raised
 * as an exception and ends in the entry's guard. The entry then drops a half-written history and
 * returns null, so a caller sees either a shape with its history or nothing.
 */
#include "kernel/model/surface/surface_edit.hpp"

#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>

#include "kernel/model/base/model_shape_impl.hpp"
#include "kernel/model/surface/surface_edit_kernel.hpp"
#include "kernel/model/surface/surface_kernel.hpp"

namespace vx::kernel::model {

// The body is held by reference and both lists as views, so the caller's data must outlive this
// object. An edge that lies in no face is still mapped, with an empty face list.
TrimInput::TrimInput(const TopoDS_Shape& body_shape, std::span<const std::int32_t> index_list,
                     std::span<const double> number_list)
    : body(body_shape), indices(index_list), numbers(number_list) {
  TopExp::MapShapes(body, TopAbs_FACE, faces);
  TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, edges);
}

TopoDS_Face TrimInput::face_at_index(std::int32_t index) const {
  // Kernel maps count from 1: with 6 faces, index 5 reads position 6 and index 6 fails.
  if (index < 0 || index >= faces.Extent()) edit_failure("bad face");
  return TopoDS::Face(faces(index + 1));
}

TopoDS_Edge TrimInput::edge_at_index(std::int32_t index) const {
  if (index < 0 || index >= edges.Extent()) edit_failure("bad edge");
  return TopoDS::Edge(edges.FindKey(index + 1));
}

std::vector<std::uint8_t> TrimInput::selected_faces() const {
  std::vector<std::uint8_t> selected(static_cast<std::size_t>(faces.Extent()), 0);
  for (const std::int32_t index : indices_or_all(indices, faces.Extent())) {
    // Called only for its range check, which must come before the write into the flags. A repeated
    // index just sets its flag again.
    face_at_index(index);
    selected[static_cast<std::size_t>(index)] = 1;
  }
  return selected;
}

double TrimInput::number(std::size_t position) const { return number_at(numbers, position); }

void edit_failure(const char* reason) { throw Standard_Failure(reason); }

void body_faces_present(const TrimInput& in, const TopoDS_Shape& result, FaceHistory& history) {
  TopTools_IndexedMapOfShape result_faces;
  TopExp::MapShapes(result, TopAbs_FACE, result_faces);
  reset_face_history(history, result_faces.Extent());
  // The maps compare shape and location but not orientation, so a face that was only reversed
  // still counts as present.
  for (int i = 1; i <= in.faces.Extent(); ++i) set_face_origin(history, result_faces.FindIndex(in.faces(i)), 0, i - 1);
}

Shape vextrel_trim_faces(std::uint32_t code, const Shape& body, std::span<const std::int32_t> indices,
                         std::span<const double> numbers, FaceHistory& history, std::uint8_t& flag, bool& ok) {
  ok = false;
  flag = 0;
  history.clear();
  TopoDS_Shape result;
  std::uint8_t raised = 0;
  // The flag is collected in a local, so an edit that raises it and then fails still reports 0.
  const bool done = kernel_guard([&] {
    const TrimInput in(shape_of(body), indices, numbers);
    switch (code) {
      case 0:
      case 1:
      case 2:
      case 13:
        result = new_surface_edit(code, in, history);
        break;
      case 3:
      case 4:
      case 5:
      case 8:
      case 11:
        result = rework_edit(code, in, history);
        break;
      case 6:
      case 7:
      case 9:
      case 10:
      case 12:
        result = piece_edit(code, in, history, raised);
        break;
      default:
        edit_failure("unknown edit");
    }
  });
  if (!done || result.IsNull()) {
    history.clear();
    return nullptr;
  }
  flag = raised;
  ok = true;
  return make_shape(result);
}

}  // namespace vx::kernel::model
