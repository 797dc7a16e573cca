#pragma once
// The symmetry of a Form cage as the editing operations keep it: symmetric images, projection onto the
// mirror plane or axis, the partner table (a tolerance-based nearest-vertex match) and the enforcement
// every vertex move goes through; and the Pull tool, which moves vertices onto a triangle target.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc-model/records/form_records.hpp"

namespace vx::doc {

// The length of the points' bounding-box diagonal; a coordinate that is not a number is passed over.
double bounding_diagonal(std::span<const Vec3> points);
// Pairing and plane tolerances: 1e-4 and 1e-6 of the cage's bounding diagonal (at least 1e-9); 1e-4
// and 1e-6 without vertices.
double pair_tolerance(const Cage& cage);
double geometric_tolerance(const Cage& cage);

// One image for a mirror, count - 1 for a circular symmetry (none below 2), none without symmetry.
std::vector<Vec3> symmetric_images(const Symmetry& symmetry, const Vec3& p);
Vec3 project_onto_symmetry(const Symmetry& symmetry, const Vec3& p);

// Vertex -> one slot per symmetric image (the vertex found there, if any). Isolated vertices have no
// entry; the table is empty without symmetry. Rebuilt from the current positions on each call.
using PartnerTable = std::unordered_map<std::uint32_t, std::vector<std::optional<std::uint32_t>>>;
PartnerTable symmetry_partners(const Cage& cage);
std::size_t unmatched_vertex_count(const Cage& cage);

// Moves the listed vertices to their targets and their partners to the matching images. Frozen
// vertices never move; listed vertices are never overridden by propagation; the first propagated
// position wins. Vertex numbers past the list are skipped.
void enforce_cage_symmetry(Cage& cage, std::span<const std::pair<std::uint32_t, Vec3>> targets);

using Triangle3 = std::array<Vec3, 3>;
// The point of the triangle nearest to p (corner, edge or interior region); never fails.
Vec3 closest_point_on_triangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

// For the point at `index`, the nearest point on the triangles (the first of equally near ones); none
// without triangles or for an index past the points.
std::optional<std::pair<std::size_t, Vec3>> nearest_point_on_mesh(std::span<const Vec3> points,
                                                                 std::span<const Triangle3> triangles,
                                                                 std::size_t index);

// Each listed vertex to its closest point on the target (the first of equally near triangles), then
// through the symmetry enforcement. Returns how many were pulled: 0 for an empty target. Vertex
// numbers past the list are skipped and not counted.
std::size_t pull_vertices_to_target(Cage& cage, std::span<const std::uint32_t> vertices,
                                    std::span<const Triangle3> target);

}  // namespace vx::doc
