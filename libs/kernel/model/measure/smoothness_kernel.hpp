#pragma once
// Kernel-side forms of the edge smoothness tests, for the unit's own sources and tests only.
#include "kernel/model/measure/smoothness.hpp"

#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <span>
#include <vector>

namespace vx::kernel::model {

// The first and last ancestor faces lie on one surface object with one placement.
bool faces_share_surface(const TopTools_ListOfShape& ancestor_faces);

// Strict test: an edge that passes it is not drawn as a crease.
bool is_smooth_edge(const TopoDS_Edge& edge, const TopTools_ListOfShape& ancestor_faces);

// One byte per number: 1 when the two faces' normals stay within `angle` along the edge.
std::vector<std::uint8_t> classify_smooth_edges(const TopoDS_Shape& shape,
                                                std::span<const std::int32_t> numbers, double angle);

}  // namespace vx::kernel::model
