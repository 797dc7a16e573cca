#pragma once
// The numbers of a simulation study that a binding without a feature drives, by dotted path.
#include <string_view>

#include "doc-model/study_records.hpp"

namespace vx::doc {

// "mesh.size", "topology.volume_fraction", "topology.filter_radius", or "<entry name>.<member>" of a
// local mesh size (size), a contact (tolerance), a support (x, y, z of a set displacement) or a load
// (p of a pressure, x, y, z of a vector). Null when the path names nothing.
double* simulation_field(Simulation& study, std::string_view path);

}  // namespace vx::doc
