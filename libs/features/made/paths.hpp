#pragma once
// Paths of sweeps and pipes: chosen sketch curves, 3D-sketch curves or model edges chained head to tail.
#include <string>
#include <vector>

#include "features/feature_context.hpp"
#include "features/profile_chains.hpp"
#include "features/space_curves.hpp"

namespace vx::features {

// A path of a 2D sketch or of a 3D sketch.
struct SweepPath {
  std::vector<PathCurve3d> space;     // a 3D path, or
  std::optional<ProfileChain> plane;  // sketch curves on their plane
};

// The model-space polyline of the path, joints closer than 1e-6 merged.
std::vector<Point3> sweep_path_polyline(const SweepPath& path);

}  // namespace vx::features
