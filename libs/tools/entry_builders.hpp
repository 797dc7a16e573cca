#pragma once
// Walks over the edge list of an evaluated body and over other small lists that several tools and
// views share: the edges that can be named, the geometry tool's edge entries, the polylines of one
// face of one component, the edges between two faces, the point entries of a sketch description and
// the faces of the orientation cube that face the eye.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "features/topology.hpp"
#include "tools/answers.hpp"

namespace vx::tools {

// The indices of the edges that can carry a reference, ascending.
std::vector<std::size_t> collect_nameable_edges(std::span<const features::TopologyEdge> edges);

// {index, faces: [a|null, b|null], length, midpoint, circle: {axis, center, radius}|null} per nameable
// edge, at most `limit`; `index` counts the skipped edges too.
Json geometry_edge_entries(std::span<const features::TopologyEdge> edges, std::size_t limit);

struct ComponentEdge {
  std::vector<doc::ComponentId> path;  // of the component the edge belongs to
  const features::TopologyEdge* edge = nullptr;
};
// The sample polylines of the edges of that component that bound that face, in edge order.
std::vector<std::vector<features::Point3>> face_edge_polylines(std::span<const ComponentEdge> edges,
                                                               std::span<const doc::ComponentId> path,
                                                               std::uint64_t face);

using FacePair = std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>>;
struct EdgeShape {
  std::optional<kernel::adapter::CircleData> circle;
  std::vector<features::Point3> points;
  bool operator==(const EdgeShape&) const = default;
};
// The nameable edges with at least two samples between the two faces, in either order; an absent face
// matches only an absent one.
std::vector<EdgeShape> edges_between_faces(std::span<const features::TopologyEdge> edges, FacePair faces);

// {id: "P<n>", at: [x, y], fixed, origin: true on the origin only}, the far ends of the axes left out.
Json sketch_point_entries(const sketch::Sketch& s);

// One face of the orientation cube: its outward normal and its four corners, each three sign bits
// (bit 0: +x, bit 1: +y, bit 2: +z).
struct CubeFace {
  std::array<double, 3> normal{};
  std::array<std::uint8_t, 4> corners{};
};
// (distance from the eye to the face's centre, face index) for each face turned towards the eye.
std::vector<std::pair<float, std::size_t>> facing_cube_faces(std::span<const CubeFace> faces,
                                                             std::array<double, 3> half_extents,
                                                             std::array<double, 3> eye);

}  // namespace vx::tools
