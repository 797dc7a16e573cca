#pragma once
// Topology export: every face, edge and solid of a shape as one flat list, for naming.
//
// Stream: F, F face records (kind, point, normal, area, centroid, axis flag [, axis location,
// direction, radius]), E, E edge records (kind, mid point, length, face A, face B, circle flag
// [, centre, axis, radius], n, n sample points; a degenerated edge is -1, 0, 0, 0, 0, A, B, 0, 0), then
// the solid number of each face (-1 when none). Faces, edges and solids are numbered as the kernel's
// indexed maps meet them; the order of values is fixed, callers decode it by position.
#include "kernel/model/base/model_common.hpp"

#include <vector>

namespace vx::kernel::model {

// Fills `out` and returns true; false (list meaningless) on any kernel failure.
bool export_topology(const Shape& shape, std::vector<double>& out);
// Only the edge part of the stream (E, then the E edge records), without the face records' integrals.
bool export_edges(const Shape& shape, std::vector<double>& out);

}  // namespace vx::kernel::model
