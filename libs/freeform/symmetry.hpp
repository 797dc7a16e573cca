#pragma once
// Cage symmetry as the edit operations keep it. The images, projection, partner table and enforcement
// are the document model's (`doc-model/edits/cage_symmetry.hpp`); this adds the drag transform that
// moves symmetric pairs together, the symmetric counterparts of element lists, and setting a mirror up
// from a plane cut or from a line of the cage's own edges.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc-model/edits/cage_symmetry.hpp"
#include "freeform/cage.hpp"

namespace vx::freeform {

using doc::enforce_cage_symmetry;
using doc::PartnerTable;
using doc::project_onto_symmetry;
using doc::symmetric_images;
using doc::symmetry_partners;
using doc::unmatched_vertex_count;

using VertexTarget = std::pair<std::uint32_t, Vec3>;
using PointMap = std::function<Vec3(const Vec3&)>;

// Multiplies the distance from the plane through `center` across `direction` by `factor`.
struct AxisScale {
  Vec3 center{};
  Vec3 direction{};
  double factor = 1.0;
  Vec3 operator()(const Vec3& p) const;
};

// Each entry's vertex to transform(start); listed vertices that are images of each other move as a pair
// (the second to the image of the first), the others through enforce_cage_symmetry. Vertices past the
// list are skipped.
void transform_vertices_symmetric(Cage& cage, std::span<const VertexTarget> starts,
                                  std::span<const std::uint32_t> leads, const PointMap& transform);

// The lists followed by the symmetric images not yet in them (unchanged without symmetry).
std::vector<std::uint32_t> faces_with_symmetric(const Cage& cage, std::span<const std::uint32_t> faces);
std::vector<std::uint32_t> vertices_with_symmetric(const Cage& cage, std::span<const std::uint32_t> vertices);
std::vector<EdgeKey> edges_with_symmetric(const Cage& cage, std::span<const VertexPair> edges);

enum class SymmetryLineError : std::uint8_t {
  NotAPath = 0,
  TopologyDiffers = 1,
  EdgeOffLine = 2,
  LineCrossesFace = 3,
  NoPlane = 4,
};

// Inserts edge loops where edges cross the plane (at most 64); returns how many.
std::uint32_t cut_cage_along_plane(Cage& cage, const Vec3& point, const Vec3& normal);
bool is_simple_edge_path(const Cage& cage, std::span<const VertexPair> edges);
std::optional<Symmetry> symmetry_plane_from_edges(const Cage& cage, std::span<const VertexPair> edges);
std::optional<Vec3> least_squares_plane_normal(std::span<const Vec3> points, const Vec3& centroid);
// Matches the two sides of the line face by face and makes them exactly mirrored; a Mirror `plane` is
// used as given, None finds the plane. A refusal leaves the cage unchanged.
std::expected<void, SymmetryLineError> symmetrize_from_edge_line(Cage& cage, std::span<const VertexPair> edges,
                                                                 const Symmetry& plane);

using Segment3 = std::pair<Vec3, Vec3>;
struct CageDisplayMesh;
std::vector<Segment3> mesh_plane_section(const CageDisplayMesh& mesh, const Vec3& point, const Vec3& normal);

}  // namespace vx::freeform
