#pragma once
// The JSON entries of tool answers: the geometry tool's edges and the points of a sketch description (its
// bodies are answers.hpp's body_rows).
#include <cstdint>
#include <span>
#include <utility>

#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "tools/answers.hpp"

namespace vx::tools {

// {index, faces: [a|null, b|null], length, midpoint, circle: {axis, center, radius}|null} per nameable
// edge, at most `limit`; `index` counts the skipped edges too.
Json geometry_edge_entries(std::span<const features::TopologyEdge> edges, std::size_t limit);

// {id: "P<n>", at: [x, y], fixed, origin: true on the origin only}, the far ends of the axes left out.
Json sketch_point_entries(const sketch::Sketch& s);

}  // namespace vx::tools
