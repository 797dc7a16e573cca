/*
 * Converts between base planes and their unit normals; the reverse test takes absolute values, so
 * an opposite normal matches too, and it expects a unit vector.
 */
#include "io/cad_export/cad_export_model.hpp"

#include <cmath>

namespace vx::io {

Vec3d base_plane_normal(BasePlane plane) {
  switch (plane) {
    case BasePlane::XY: return {0, 0, 1};
    case BasePlane::XZ: return {0, 1, 0};
    default: return {1, 0, 0};
  }
}

std::optional<BasePlane> parallel_base_plane(const Vec3d& n) {
  if (std::abs(n[2]) > 0.999999999) return BasePlane::XY;
  if (std::abs(n[1]) > 0.999999999) return BasePlane::XZ;
  if (std::abs(n[0]) > 0.999999999) return BasePlane::YZ;
  return std::nullopt;
}

}  // namespace vx::io
