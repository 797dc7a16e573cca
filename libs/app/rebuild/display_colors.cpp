#include "app/rebuild/display_colors.hpp"

#include <cmath>

namespace vx::app {

float srgb_to_linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

void apply_display_colors(tessellate::DisplayMesh& mesh, const std::optional<std::span<const LinearColor>>& face_colors,
                          const std::optional<SrgbColor>& part_color) {
  LinearColor base{0, 0, 0, 0};
  if (part_color) {
    base = {srgb_to_linear((*part_color)[0]), srgb_to_linear((*part_color)[1]), srgb_to_linear((*part_color)[2]), 1};
  }
  mesh.colors.clear();
  if (face_colors) {
    mesh.colors.assign(mesh.positions.size(), base);
    const std::size_t triangles = mesh.triangles.size() / 3;
    for (std::size_t t = 0; t < triangles && t < mesh.triangle_faces.size(); ++t) {
      const std::uint32_t face = mesh.triangle_faces[t];
      if (face >= face_colors->size()) continue;
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t vertex = mesh.triangles[3 * t + k];
        if (vertex < mesh.colors.size()) mesh.colors[vertex] = (*face_colors)[face];
      }
    }
  } else if (part_color) {
    mesh.colors.assign(mesh.positions.size(), base);
  }
}

}  // namespace vx::app
