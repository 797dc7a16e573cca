#pragma once
// The mesher's settings for one body, filled by the application from the study's mesh settings.
#include <cstdint>
#include <vector>

namespace vx::quorlax {

struct LocalSizeTarget {
  std::uint32_t target = 0;  // B-rep face or edge index
  double size = 0;
  bool operator==(const LocalSizeTarget&) const = default;
};

struct MeshOptions {
  std::vector<LocalSizeTarget> local_face_sizes;
  std::vector<LocalSizeTarget> local_edge_sizes;
  double size = 0;         // global target size, mm; also the largest size the field gives
  double min_size = 0;     // lower bound of the sizes from curvature, gaps and thin walls
  double grading = 0.3;    // growth of the size per unit of distance from a refined spot
  double curvature = 2;    // elements per radian of turning; 0 or less turns it off
  double thin_layers = 1;  // elements across a thin wall; 0 or less turns it off
  bool operator==(const MeshOptions&) const = default;
};

}  // namespace vx::quorlax
