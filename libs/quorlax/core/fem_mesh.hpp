#pragma once
// The finished finite-element mesh of one solid: nodes, 4- or 10-node tetrahedra and the boundary
// pieces tagged with the B-rep face, edge or vertex they lie on. Supports, loads and contacts find
// their nodes through face_nodes, edge_nodes and vertex_nodes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pennox/i18n/text.hpp"

namespace vx::quorlax {

using Point = std::array<double, 3>;

// The absence of a node, neighbour or tetrahedron.
inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Corners ordered so that (c1 - c0) x (c2 - c0) points out of the solid. The midside slots hold 0
// and mean nothing while the mesh is linear.
struct BoundaryTriangle {
  std::uint32_t corner0 = 0;
  std::uint32_t corner1 = 0;
  std::uint32_t corner2 = 0;
  std::uint32_t mid01 = 0;
  std::uint32_t mid12 = 0;
  std::uint32_t mid20 = 0;
  std::uint32_t face = 0;  // B-rep face index
  bool operator==(const BoundaryTriangle&) const = default;
};

// One mesh segment on a B-rep edge; `mid` means nothing while the mesh is linear.
struct BoundaryEdge {
  std::uint32_t end0 = 0;
  std::uint32_t end1 = 0;
  std::uint32_t mid = 0;
  std::uint32_t edge = 0;  // B-rep edge index
  bool operator==(const BoundaryEdge&) const = default;
};
using EdgeSegment = BoundaryEdge;

// Element nodes: corners 0..3, then (quadratic) the midside nodes of the edges 0-1, 1-2, 0-2, 0-3,
// 1-3, 2-3. Corner nodes always precede midside nodes in `nodes`.
struct FemMesh {
  std::vector<Point> nodes;
  std::vector<std::uint32_t> elements;  // 4 or 10 per element, back to back
  std::vector<BoundaryTriangle> boundary_triangles;
  std::vector<BoundaryEdge> boundary_edges;
  std::vector<std::uint32_t> vertex_nodes;  // per B-rep vertex point: its node, or kNone
  bool quadratic = false;

  std::size_t nodes_per_element() const { return quadratic ? 10 : 4; }
  std::size_t element_count() const { return elements.size() / nodes_per_element(); }
  // The element's nodes; empty for an index past the last element.
  std::span<const std::uint32_t> element(std::size_t e) const;

  // Nodes of every boundary triangle of the face (corners, and midside nodes when quadratic),
  // ascending, each once.
  std::vector<std::uint32_t> face_nodes(std::uint32_t face) const;
  // Nodes of every segment of the edge (ends, and the midside node when quadratic), ascending.
  std::vector<std::uint32_t> edge_nodes(std::uint32_t edge) const;

  // One entry per point: the nearest boundary-triangle corner (the lower node on a tie), kNone when
  // there is no boundary triangle.
  void assign_vertex_nodes(std::span<const Point> points);

  bool operator==(const FemMesh&) const = default;
};

// The first broken invariant of the mesh (lengths, node indices, orientation of the tetrahedra), or
// none. The mesher checks its result with it so that a fault fails that body, not the program.
std::optional<i18n::TextPair> mesh_fault(const FemMesh& mesh);

void sort_node_indices(std::vector<std::uint32_t>& nodes);

// The distinct end points of the B-rep edge polylines, in first-seen order; points closer than
// 1e-7 x max(box diagonal, 1) count as one.
std::vector<Point> brep_vertex_points(std::span<const std::vector<Point>> edge_polylines);

// (v, w) such that a + v (b - a) + w (c - a) is the point of triangle abc nearest to p.
std::array<double, 2> closest_triangle_params(const Point& p, const Point& a, const Point& b, const Point& c);

}  // namespace vx::quorlax

namespace vx::quorlax {

// det J of a 10-node tetrahedron (corners, then midside nodes 0-1, 1-2, 0-2, 0-3, 1-3, 2-3) at the
// barycentric point (L0, L1, L2, L3). Straight edges give six times the signed volume everywhere.
double tet10_jacobian_det(std::span<const Point, 10> nodes, const std::array<double, 4>& l);

// Puts the midside nodes of every element whose Jacobian falls to a millionth of its straight value
// at one of nine sample points back on the straight edges; at most four passes. Answers the number
// of distinct elements reset. Element indices must be below the node count (see mesh_fault).
std::size_t straighten_invalid_elements(std::vector<Point>& nodes, std::span<const std::uint32_t> elements);

}  // namespace vx::quorlax
