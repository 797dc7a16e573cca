#pragma once
// The cage edit operations of the Form tools and the control tools. Each is a plain function on a cage
// the caller owns; indices must name elements of the cage (the callers check them, see checks.hpp).
// Operations that move existing vertices go through enforce_cage_symmetry; operations that remove faces
// or merge vertices end with compact_cage, which renumbers the vertices.
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "freeform/cage.hpp"

namespace vx::freeform {

// Extrusion: the extruded faces then the new wall faces; the copied boundary edges.
std::vector<std::uint32_t> extrude_cage_faces(Cage& cage, std::span<const std::uint32_t> faces, double distance);
std::vector<EdgeKey> extrude_cage_edges(Cage& cage, std::span<const VertexPair> edges, const Vec3& offset);

// Deletion and hole filling.
void delete_cage_faces(Cage& cage, std::span<const std::uint32_t> faces);
void delete_cage_vertices(Cage& cage, std::span<const std::uint32_t> vertices);
void dissolve_cage_edges(Cage& cage, std::span<const VertexPair> edges);
void erase_and_fill_cage_faces(Cage& cage, std::span<const std::uint32_t> faces);

// Relaxation and curve fitting.
void smooth_cage(Cage& cage, std::span<const std::uint32_t> vertices, std::uint32_t iterations);
void make_cage_uniform(Cage& cage, std::uint32_t iterations);
void match_cage_to_curve(Cage& cage, std::span<const VertexPair> edges, std::span<const Vec3> target);

// Edge loop and point insertion. Only the first call for an edge places its point.
using EdgePointCache = std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash>;
std::uint32_t cached_edge_point(EdgePointCache& cache, Cage& cage, VertexPair pq, double t);
std::uint64_t insert_edge_loop(Cage& cage, std::uint32_t a, std::uint32_t b, double t);
std::uint32_t insert_cage_point(Cage& cage, std::uint32_t a, std::uint32_t b, double t);
std::uint64_t insert_edge_loops_with_symmetry(Cage& cage, std::span<const VertexPair> edges, double t);

// Welding and merging. A vertex map sends merged vertices to the vertex replacing them.
using VertexMap = std::unordered_map<std::uint32_t, std::uint32_t>;
void remap_cage_vertices(Cage& cage, const VertexMap& map);
std::uint64_t weld_cage_vertices_by_distance(Cage& cage, std::span<const std::uint32_t> vertices, double tolerance);
std::uint64_t merge_cage_edges(Cage& cage, std::span<const VertexPair> first, std::span<const VertexPair> second);
void weld_cage_vertices(Cage& cage, std::span<const std::uint32_t> vertices);
void unweld_cage_edges(Cage& cage, std::span<const VertexPair> edges);

// Symmetry set-up.
void mirror_cage(Cage& cage, const Vec3& origin, const Vec3& normal);
void duplicate_cage_by_symmetry(Cage& cage, const Symmetry& symmetry);
void isolate_cage_symmetry(Cage& cage, std::span<const std::uint32_t> vertices);
void mirror_duplicate_cage(Cage& cage, const Vec3& origin, const Vec3& normal);
std::uint64_t set_circular_symmetry(Cage& cage, const Vec3& center, const Vec3& axis, std::uint32_t count);
void circular_duplicate_cage(Cage& cage, const Vec3& center, const Vec3& axis, std::uint32_t count);

// Selection conversions and face clean-up.
std::vector<std::uint32_t> vertices_of_faces(const Cage& cage, std::span<const std::uint32_t> faces);
std::optional<VertexChain> oriented_boundary_chain(const Cage& cage, std::span<const VertexPair> edges);
void crease_vertex_edges(Cage& cage, std::span<const std::uint32_t> vertices, bool crease);
void remove_degenerate_faces(Cage& cage);

// Moving, rotating, scaling and flattening.
struct Plane {
  Vec3 origin{};
  Vec3 normal{};
  bool operator==(const Plane&) const = default;
};
void move_cage_elements(Cage& cage, std::span<const std::uint32_t> vertices, const Vec3& delta);
void scale_cage_elements(Cage& cage, std::span<const std::uint32_t> vertices, const Vec3& center, const Vec3& factor);
void rotate_cage_elements(Cage& cage, std::span<const std::uint32_t> vertices, const Vec3& center, const Vec3& axis,
                          double angle);
void flatten_cage_elements(Cage& cage, std::span<const std::uint32_t> vertices, const std::optional<Plane>& plane);
Plane best_fit_plane(std::span<const Vec3> points);

// Face subdivision, bevel and edge splits. Splits list the new vertices of an edge from its smaller end.
using EdgeSplits = std::unordered_map<EdgeKey, std::vector<std::uint32_t>, EdgeKeyHash>;
using FaceSet = std::unordered_set<std::uint32_t>;
void subdivide_cage_faces(Cage& cage, std::span<const std::uint32_t> faces);
void bevel_cage_edges(Cage& cage, std::span<const VertexPair> edges, double ratio);
void apply_edge_splits(Cage& cage, const EdgeSplits& splits, const FaceSet& skip);

void thicken_cage(Cage& cage, double thickness, bool sharp);

// Creases and frozen vertices: sorted, without repeats. Indices past the vertex list are not stored.
void set_cage_creases(Cage& cage, std::span<const VertexPair> pairs, bool add);
void set_cage_frozen(Cage& cage, std::span<const std::uint32_t> vertices, bool add);

// Boundary loops, hole filling and bridging.
std::vector<std::vector<std::uint32_t>> cage_boundary_loops(const Cage& cage);
bool fill_cage_hole(Cage& cage, std::uint32_t a, std::uint32_t b, bool single_face);
bool bridge_cage_edges(Cage& cage, std::span<const VertexPair> first, std::span<const VertexPair> second,
                       std::uint32_t segments);
bool fill_hole_with_symmetry(Cage& cage, std::uint32_t a, std::uint32_t b, bool single_face);

// Repair: the number of vertices and faces removed.
std::uint64_t repair_cage(Cage& cage);
void orient_cage_faces(Cage& cage);

void slide_cage_edges(Cage& cage, std::span<const VertexPair> edges, double amount);

}  // namespace vx::freeform
