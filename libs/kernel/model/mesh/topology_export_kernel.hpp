#pragma once
// Kernel-side form of the topology export, for the unit's own sources and tests only.
#include "kernel/model/mesh/topology_export.hpp"

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace vx::kernel::model {

// Fills `out` with the topology stream; false (and `out` empty) on any kernel failure.
bool export_topology(const TopoDS_Shape& shape, std::vector<double>& out);

void write_face_record(const TopoDS_Face& face, std::vector<double>& record);
void write_edge_record(const TopoDS_Edge& edge, int face_a, int face_b, std::vector<double>& out);

}  // namespace vx::kernel::model
