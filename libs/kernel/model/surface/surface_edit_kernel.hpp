#pragma once
// Private to the kernel libraries' .cpp files: the common frame of the surface edits. The body's face
// and edge index spaces are built once; every lookup raises a kernel failure ("bad face", "bad edge",
// "missing number") that the entry's catch-all turns into a failed edit, as does every operation that
// cannot produce its result.
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <span>
#include <vector>

#include "kernel/model/base/face_history.hpp"

namespace vx::kernel::model {

struct TrimInput {
  TrimInput(const TopoDS_Shape& body, std::span<const std::int32_t> indices, std::span<const double> numbers);

  const TopoDS_Shape& body;
  TopTools_IndexedMapOfShape faces;                   // face index i is position i + 1
  TopTools_IndexedDataMapOfShapeListOfShape edges;   // edge index j is position j + 1, with its faces
  std::span<const std::int32_t> indices;
  std::span<const double> numbers;

  std::int32_t face_count() const { return faces.Extent(); }
  TopoDS_Face face_at_index(std::int32_t index) const;
  TopoDS_Edge edge_at_index(std::int32_t index) const;
  // One flag per body face: the listed faces, or all of them for an empty list; every index checked.
  std::vector<std::uint8_t> selected_faces() const;
  double number(std::size_t position) const;
};

[[noreturn]] void edit_failure(const char* reason);

// Codes 0 patch from edges, 1 ruled, 2 offset, 13 extraction.
TopoDS_Shape new_surface_edit(std::uint32_t code, const TrimInput& in, FaceHistory& history);
// Codes 3 trim by a plane, 4 untrim, 5 extend, 8 reverse normal, 11 split by a plane.
TopoDS_Shape rework_edit(std::uint32_t code, const TrimInput& in, FaceHistory& history);
// Codes 6 stitch, 7 unstitch, 9 closed shells as solids, 10 open shells and faces, 12 remove faces.
TopoDS_Shape piece_edit(std::uint32_t code, const TrimInput& in, FaceHistory& history, std::uint8_t& flag);

// (0, body position) on every face of `result` that is one of the body's faces, (-1, 0) elsewhere.
void body_faces_present(const TrimInput& in, const TopoDS_Shape& result, FaceHistory& history);

}  // namespace vx::kernel::model
