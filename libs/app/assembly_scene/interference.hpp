#pragma once
// The interference check of an assembly: each component's body moved into assembly space with its box
// and volume, then every pair of usable bodies whose boxes overlap intersected. Touching bodies, whose
// boxes meet within a millionth of their size or whose common volume is tiny, are not reported.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "app/assembly_scene/placement_matrix.hpp"
#include "kernel/bridge/shape.hpp"

namespace vx::app {

// Two components' positions in the flattened component list, first < second, and their common volume.
struct Interference {
  std::size_t first = 0;
  std::size_t second = 0;
  double volume = 0.0;
  bool operator==(const Interference&) const = default;
};

struct ComponentBodyEntry {
  std::size_t solid = 0;  // position in the list of solids
  doc::Transform placement;
};

struct PlacedBody {
  bool usable = false;
  kernel::bridge::ShapeHandle shape;  // in assembly space
  std::array<double, 3> min{}, max{};
  double volume = 0.0;  // of the unmoved solid
};

// One per entry: unusable when its solid is missing, has no volume or cannot be moved.
std::vector<PlacedBody> place_component_bodies(std::span<const ComponentBodyEntry> entries,
                                               std::span<const kernel::bridge::ShapeHandle> solids);
// Pairs (i, j), i < j, in that order.
std::vector<Interference> find_interferences(std::span<const PlacedBody> bodies);

}  // namespace vx::app
