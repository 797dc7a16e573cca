#pragma once
// The JSON entries of tool answers: the geometry tool's bodies and edges, and the points of a sketch
// description.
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

// {name, faces: [first, end]} per evaluated body, in body order, as many as the shorter list.
Json body_rows(const features::BodyList& bodies, std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges);

// {id: "P<n>", at: [x, y], fixed, origin: true on the origin only}, the far ends of the axes left out.
Json sketch_point_entries(const sketch::Sketch& s);

}  // namespace vx::tools
