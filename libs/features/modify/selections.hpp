#pragma once
// Face and edge sets that modifying features derive from what the user picked: every edge that takes
// part in naming, the positions outside a set, offset section polylines. None of these fails.
#include <cstddef>
#include <vector>

#include "features/topology.hpp"

namespace vx::features {

// The edges of [first, last) that are not degenerate, ascending; a fillet that names no edge uses them.
std::vector<std::size_t> unmarked_edges(const BodyTopology& topology, std::size_t first, std::size_t last);

// The positions of [first, last) that the sorted list does not hold.
std::vector<std::size_t> positions_not_in(std::size_t first, std::size_t last, const std::vector<std::size_t>& sorted);

// Sections [first, last): each point moved by its vector times the distance, up to the shorter list.
std::vector<std::vector<Point3>> offset_polylines(const std::vector<std::vector<Point3>>& points,
                                                  const std::vector<std::vector<Point3>>& vectors, std::size_t first,
                                                  std::size_t last, double distance);

}  // namespace vx::features
