#pragma once
// The refiner's kernel-side record, for the unit's own sources and tests only.
#include "kernel/model/mesh/mesh_refiner.hpp"

#include <NCollection_DataMap.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <span>
#include <vector>

namespace vx::kernel::model {

struct VextrelRefiner {
  bool valid = false;
  TopoDS_Shape shape;
  std::vector<TopoDS_Face> faces;  // every occurrence, in refiner order
  NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> face_numbers;  // first occurrence
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
};

Refiner create_refiner(const TopoDS_Shape& shape);

}  // namespace vx::kernel::model
