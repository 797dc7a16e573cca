/*
 * Finds which placed solids of an assembly share volume. Placing yields one body per entry even
 * when the entry cannot be used, so the indices in a reported pair still point into the caller's
 * entry list. Pairs are sifted by their axis-aligned boxes first, because the exact intersection
 * of two shapes costs far more than comparing six numbers.
 */
#include "app/assembly_scene/interference.hpp"

#include <algorithm>
#include <cmath>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/measurement.hpp"

namespace vx::app {
namespace {

double diagonal(const PlacedBody& b) {
  return std::hypot(b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2]);
}

}  // namespace

std::vector<PlacedBody> place_component_bodies(std::span<const ComponentBodyEntry> entries,
                                               std::span<const kernel::bridge::ShapeHandle> solids) {
  std::vector<PlacedBody> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) {
    PlacedBody placed;
    // A default body, with usable false, holds the position of a missing solid; skipping it would
    // shift the index of each later entry.
    if (entry.solid >= solids.size() || !solids[entry.solid]) {
      out.push_back(std::move(placed));
      continue;
    }
    const auto& solid = solids[entry.solid];
    const auto measure = kernel::adapter::measure_volume(solid);
    placed.volume = measure.volume;
    const PlacementMatrix m = placement_matrix(entry.placement);
    std::array<double, 12> flat{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) flat[static_cast<std::size_t>(r * 4 + c)] = m[r][c];
    // Written as a negated comparison so that a NaN volume is turned away along with zero and
    // negative ones.
    if (!(measure.volume > 0)) {
      out.push_back(std::move(placed));
      continue;
    }
    auto moved = kernel::adapter::transform_shape(solid, flat);
    if (!moved) {
      out.push_back(std::move(placed));
      continue;
    }
    placed.shape = std::move(*moved);
    // The box starts inside out, so the first corner sets both limits on each axis.
    placed.min = {INFINITY, INFINITY, INFINITY};
    placed.max = {-INFINITY, -INFINITY, -INFINITY};
    // The bits of corner pick max or min per axis: 5 (binary 101) takes max x, min y, max z. All
    // eight are needed because a rotation can make any of them the extreme one. The result bounds
    // the turned box and may be looser than the body itself.
    for (int corner = 0; corner < 8; ++corner) {
      const std::array<double, 3> p{corner & 1 ? measure.max.x : measure.min.x,
                                    corner & 2 ? measure.max.y : measure.min.y,
                                    corner & 4 ? measure.max.z : measure.min.z};
      const std::array<double, 3> q = apply_placement(m, p);
      for (int i = 0; i < 3; ++i) {
        placed.min[i] = std::min(placed.min[i], q[i]);
        placed.max[i] = std::max(placed.max[i], q[i]);
      }
    }
    placed.usable = true;
    out.push_back(std::move(placed));
  }
  return out;
}

std::vector<Interference> find_interferences(std::span<const PlacedBody> bodies) {
  std::vector<Interference> out;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (!bodies[i].usable) continue;
    for (std::size_t j = i + 1; j < bodies.size(); ++j) {
      const PlacedBody& a = bodies[i];
      const PlacedBody& b = bodies[j];
      if (!b.usable) continue;
      // The boxes must overlap by at least a millionth of the larger diagonal on all three axes:
      // with diagonals of 100 and 20 mm that is 0.0001 mm.
      const double t = 1e-6 * std::max(diagonal(a), diagonal(b));
      bool overlap = true;
      for (int k = 0; k < 3 && overlap; ++k) overlap = a.min[k] <= b.max[k] - t && b.min[k] <= a.max[k] - t;
      if (!overlap) continue;
      auto common = kernel::adapter::boolean_op(a.shape, b.shape, kernel::adapter::BooleanOp::Intersection);
      if (!common) continue;
      const double volume = kernel::adapter::measure_volume(common->shape).volume;
      // The threshold follows the smaller body, so a small part inside a large one still counts:
      // for 1000 and 8 mm³ the common volume must exceed 0.000008 mm³.
      if (volume > 1e-6 * std::min(a.volume, b.volume)) out.push_back({i, j, volume});
    }
  }
  return out;
}

}  // namespace vx::app
