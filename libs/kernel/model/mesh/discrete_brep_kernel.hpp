#pragma once
// Kernel-side form of the discrete B-rep export, for the unit's own sources and tests only.
#include "kernel/model/mesh/discrete_brep.hpp"

#include <TopoDS_Shape.hxx>

#include <vector>

namespace vx::kernel::model {

// Meshes a private copy of `shape` and writes its faces, node chains and edges; false on failure.
bool export_discrete_brep(const TopoDS_Shape& shape, double deflection, double angle, std::vector<double>& out);

}  // namespace vx::kernel::model
