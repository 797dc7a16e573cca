#pragma once
// Display buffers of a cage for the Form view: the smooth surface with the cage's edge network drawn on
// it, or the bare cage with one flat polygon per face.
#include <array>
#include <cstdint>
#include <vector>

#include "freeform/subdivide.hpp"

namespace vx::freeform {

struct CageDisplayMesh {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 3>> normals;  // unit, or zero where none is defined
  std::vector<std::uint32_t> triangles;       // three per triangle
  std::vector<std::uint32_t> triangle_faces;  // the cage face of each triangle
  std::vector<std::array<std::uint32_t, 2>> lines;
  std::vector<std::array<std::uint32_t, 2>> line_faces;  // the cage faces on the two sides of each line
  bool operator==(const CageDisplayMesh&) const = default;
};

// Lines along the borders between cage faces, open boundaries and creases, in edge-key order.
CageDisplayMesh build_smooth_display_mesh(const SmoothMesh& smooth);
// Only the positions and normals of build_smooth_display_mesh, written over `mesh`: a drag moves the
// points of a surface whose quads stay the same.
void refresh_smooth_display_points(const SmoothMesh& smooth, CageDisplayMesh& mesh);
// Each face a fan of triangles over corners of its own, with its own normal, and its border as lines.
CageDisplayMesh build_flat_display_mesh(const Cage& cage);

}  // namespace vx::freeform
