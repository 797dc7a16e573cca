#pragma once
// The blend groups of a fillet or chamfer feature: the main group and one per edge set, each with the
// kernel's blend kind and values, largest first.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "features/texts.hpp"

namespace vx::features {

struct BodyData;

// Kinds: 0 constant fillet, 1 variable fillet (start, end), 2 equal chamfer, 3 two distances, 4 distance
// and angle in degrees.
struct BlendGroup {
  std::uint8_t kind = 0;
  double first = 0;
  double second = 0;
  const std::vector<doc::EdgeRef>* edges = nullptr;  // borrowed from the record; empty: every edge
  double size = 0;                                   // the order of the groups and the label of their errors
};

// In the order they are applied; a set with edges and a value not above 0 fails with "zero value".
Outcome<std::vector<BlendGroup>> blend_groups(const doc::FinishFeature& record, bool chamfer);

// The edges of `edges` that a blend can take, in their order: each parts two faces meeting at an angle, where
// a face's seam parts none and two tangent faces meet at none. "Every edge" asked by a tool means these.
std::vector<std::size_t> blendable_edges(const BodyData& body, std::span<const std::size_t> edges);

// The shortest decimal that reads back to the same double, with a point and without exponent: 2, 2.5, 0.25.
std::string shortest_decimal(double value);

}  // namespace vx::features
