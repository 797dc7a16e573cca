#pragma once
// Colouring a copy of the scene mesh: per-face colours where the part has them, else the part colour.
// Colours are applied on every rebuild, so a colour edit never needs new meshing.
#include <array>
#include <optional>
#include <span>

#include "tessellate/display_mesh.hpp"

namespace vx::app {

using LinearColor = std::array<float, 4>;
using SrgbColor = std::array<float, 3>;

// The standard transfer function: c / 12.92 up to 0.04045, else ((c + 0.055) / 1.055)^2.4.
float srgb_to_linear(float c);

// With face colours: every vertex takes the default (the part colour, linear, alpha 1, or transparent
// black), then each triangle whose face has a colour paints its three vertices (later triangles win).
// Without: the part colour everywhere, or no vertex colours at all.
void apply_display_colors(tessellate::DisplayMesh& mesh, const std::optional<std::span<const LinearColor>>& face_colors,
                          const std::optional<SrgbColor>& part_color);

}  // namespace vx::app
