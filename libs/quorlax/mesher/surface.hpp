#pragma once
// The editable triangle surface of the surface and volume stages, the remeshed surface that leaves
// the surface stage, and the skin geometry onto which moved and new points are projected. Points
// and triangles are never deleted, only flagged dead; renumbering happens on export.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "quorlax/mesher/bvh.hpp"
#include "quorlax/mesher/delaunay.hpp"

namespace vx::quorlax {

struct Skin;
class SizeField;

// Where a surface point lies, from most to least constrained: a B-rep vertex, a B-rep edge (id = the
// edge index) or inside a B-rep face (id = the face index).
struct PointKind {
  enum class Tag : std::uint32_t { Corner = 0, Edge = 1, Face = 2 };
  Tag tag = Tag::Corner;
  std::uint32_t id = 0;
  static PointKind corner() { return {Tag::Corner, 0}; }
  static PointKind edge(std::uint32_t e) { return {Tag::Edge, e}; }
  static PointKind face(std::uint32_t f) { return {Tag::Face, f}; }
  bool operator==(const PointKind&) const = default;
};

struct SurfaceMesh {
  std::vector<Point> points;
  std::vector<PointKind> point_kinds;
  std::vector<std::array<std::uint32_t, 3>> triangles;
  std::vector<std::uint32_t> triangle_faces;
  std::vector<std::array<std::uint32_t, 3>> feature_segments;  // (a, b, B-rep edge), a < b, sorted
  bool operator==(const SurfaceMesh&) const = default;
};

struct SkinProjector {
  std::vector<TriangleBvh> faces;          // per B-rep face, over the skin's triangles of that face
  std::vector<std::vector<Point>> curves;  // per B-rep edge, the skin chain's positions
};

SkinProjector build_skin_projector(const Skin& skin);

// The point projected onto face f or B-rep edge k; unchanged where the index is out of range or
// the query answers nothing.
Point project_on_face(const SkinProjector& projector, std::uint32_t f, const Point& p);
Point project_on_edge(const SkinProjector& projector, std::uint32_t k, const Point& p);

// The angle at p between x - p and y - p; 0 when either vector is zero.
double angle_at(const Point& x, const Point& y, const Point& p);

class WorkingSurface {
 public:
  static WorkingSurface from_skin(const Skin& skin);
  static WorkingSurface from_surface_mesh(const SurfaceMesh& mesh);
  SurfaceMesh to_surface_mesh() const;

  std::uint32_t add_surface_point(const Point& position, PointKind kind);
  void add_triangle(std::array<std::uint32_t, 3> corners, std::uint32_t face);

  std::vector<std::array<std::uint32_t, 2>> unique_edges() const;
  std::vector<std::uint32_t> triangles_containing(std::span<const std::uint32_t> triangles, std::uint32_t p) const;
  std::vector<std::uint32_t> point_neighbours(std::uint32_t p) const;
  Point triangle_normal(std::uint32_t t) const;  // twice the area, unnormalised
  void triangle_normal_list(std::span<const std::uint32_t> triangles, std::vector<Point>& out) const;
  std::set<std::uint32_t> opposite_vertex_set(std::span<const std::uint32_t> triangles, std::uint32_t a,
                                              std::uint32_t b) const;
  void reclassify_point(std::uint32_t p);

  // Local operators: each checks first and changes the whole surface or nothing.
  bool split_edge(std::uint32_t a, std::uint32_t b, const SkinProjector& projector, const SizeField* size);
  bool flip_edge(std::uint32_t a, std::uint32_t b, bool delaunay_check);

  // Services of the volume stage.
  std::optional<std::uint32_t> split_triangle_at_centroid(std::uint32_t t, const SkinProjector& projector);
  std::optional<Point> edge_split_point(std::uint32_t a, std::uint32_t b, const SkinProjector& projector) const;
  std::optional<Point> triangle_centroid_point(std::uint32_t t, const SkinProjector& projector) const;
  bool has_close_opposite_vertex(std::uint32_t a, std::uint32_t b) const;
  std::optional<std::array<std::uint32_t, 2>> opposite_vertices(std::uint32_t a, std::uint32_t b) const;
  std::vector<std::pair<std::uint32_t, std::array<std::uint32_t, 3>>> live_triangles() const;
  std::string describe_triangle(std::uint32_t t) const;

  std::vector<Point> points;
  std::vector<PointKind> point_kinds;
  std::vector<std::array<std::uint32_t, 3>> triangles;
  std::vector<std::uint32_t> triangle_faces;
  std::vector<std::uint8_t> triangle_alive;
  std::vector<std::uint8_t> point_alive;
  std::vector<std::vector<std::uint32_t>> point_triangles;
  std::vector<double> target_size;
  std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> feature_edges;
};

}  // namespace vx::quorlax
