#pragma once
// Discrete B-rep export: a triangulated copy of a shape as one flat list, for the volume mesher.
//
// Stream: F, then per face N, T, K, U, N nodes (x, y, z), when U = 1 N (u, v) and N (nx, ny, nz,
// curvature), T triangles (local 0-based nodes, oriented with the face), K chains (edge number, M,
// M nodes); a face without triangulation is 0, 0, 0, 0. Then E, and per edge: degenerated flag, first
// and last vertex points. Faces and edges are numbered as in the topology export.
#include "kernel/model/base/model_common.hpp"

#include <vector>

namespace vx::kernel::model {

// `deflection` in model units, `angle` in radians. The shape's own triangulations are left alone.
bool export_discrete_brep(const Shape& shape, double deflection, double angle, std::vector<double>& out);

}  // namespace vx::kernel::model
