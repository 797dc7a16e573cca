/*
 * Turns one kernel solid into a finite-element mesh. mesh_solid tessellates the shape into a Skin
 * and hands it to run_pipeline, which builds the size field, checks an element estimate against
 * the memory limit, remeshes the surface, fills the volume and assembles the FemMesh, with midside
 * nodes when asked. Failures inside run_pipeline travel as a MeshError, and mesh_solid turns them
 * into French and English text, because run_pipeline has no face names. Cancellation is polled
 * between stages and also passed into surface remeshing and the volume stage.
 */
#include "quorlax/mesher/pipeline.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>

#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/traits/build_error.hpp"
#include "pennox/posix/memory.hpp"
#include "kernel/bridge/binding_error.hpp"
#include "quorlax/mesher/geometry.hpp"
#include "quorlax/mesher/predicates.hpp"
#include "quorlax/mesher/quadratic.hpp"
#include "quorlax/mesher/remesh.hpp"
#include "quorlax/mesher/size_field.hpp"
#include "quorlax/mesher/surface.hpp"
#include "tessellate/discrete_brep.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::quorlax {

namespace {

// Working bytes per tetrahedron at the peak of the volume stage and assembly, quadratic included.
constexpr double kBytesPerTet = 320;

MeshError internal(i18n::TextPair detail) { return {MeshError::Kind::Internal, 0, {}, std::move(detail)}; }

// InsertionFailed becomes DuplicateSkinPoint, and a recovery failure keeps its count, nearby point
// and face so that mesh_error_text can say where it happened. Kinds without a case here end as
// Internal.
MeshError from_volume(const VolumeError& e) {
  switch (e.kind) {
    case VolumeError::Kind::RecoveryFailed:
      return {MeshError::Kind::UnrecoveredTriangles, e.missing, e.near, {}, e.face};
    case VolumeError::Kind::InsertionFailed: return {MeshError::Kind::DuplicateSkinPoint, 0, {}, {}};
    case VolumeError::Kind::SkinNotClosed: return {MeshError::Kind::OpenSkin, 0, {}, {}};
    case VolumeError::Kind::Cancelled: return {MeshError::Kind::Cancelled, 0, {}, {}};
    default:
      return internal({"maillage interrompu : adjacence des tetraedres incoherente",
                       "meshing stopped: inconsistent tetrahedron adjacency"});
  }
}

}  // namespace

i18n::TextPair mesh_error_text(const MeshError& e, std::span<const std::string> face_names) {
  switch (e.kind) {
    case MeshError::Kind::UnrecoveredTriangles: {
      // An index past the end of face_names, or an empty name, only drops the face from the
      // sentence; with the default empty span no index is in range.
      const bool named = e.face < face_names.size() && !face_names[e.face].empty();
      const std::string fr_face = named ? fmt::format(" sur la face {}", face_names[e.face]) : std::string();
      const std::string en_face = named ? fmt::format(" on face {}", face_names[e.face]) : std::string();
      return {fmt::format("{} triangle(s) de peau irrecuperables, dont un pres de ({:.2f} ; {:.2f} ; {:.2f}) mm{} : "
                          "surfaces qui se touchent ou angles trop aigus",
                          e.count, e.point[0], e.point[1], e.point[2], fr_face),
              fmt::format("{} unrecoverable skin triangle(s), one near ({:.2f}, {:.2f}, {:.2f}) mm{}: touching "
                          "surfaces or angles too sharp",
                          e.count, e.point[0], e.point[1], e.point[2], en_face)};
    }
    case MeshError::Kind::DuplicateSkinPoint: return {"point de peau en double", "duplicate skin point"};
    case MeshError::Kind::OpenSkin: return {"la peau ne ferme pas le volume", "the skin does not close the volume"};
    case MeshError::Kind::Cancelled: return {"maillage annule", "meshing cancelled"};
    // TooLarge and Internal arrive with their text already written in detail.
    default: return e.detail;
  }
}

// Adds the signed volumes of the tetrahedra joining the origin to each triangle. For the corner
// tetrahedron with unit legs at the origin, the three faces through the origin give 0 and the
// slanted one gives 1, so the result is 1/6. The choice of origin cancels out only for a closed
// skin.
double skin_volume(const Skin& skin) {
  double v = 0;
  for (const auto& t : skin.triangles) {
    v += geo::dot(skin.points[t[0]], geo::cross(skin.points[t[1]], skin.points[t[2]]));
  }
  return v / 6;
}

double estimated_element_count(const Skin& skin, const SizeField& size) {
  geo::Box box;
  for (const Point& p : skin.points) box.add(p);
  if (box.empty()) return 0;
  const int n = 24;
  Point step;
  double box_volume = 1;
  for (int a = 0; a < 3; ++a) {
    // The tiny floor keeps the step of a flat axis above zero.
    step[a] = std::max(box.max[a] - box.min[a], 1e-300) / n;
    box_volume *= step[a] * n;
  }
  // A regular tetrahedron of edge h has volume h^3 / (6 sqrt 2).
  double per_box = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        const Point p{box.min[0] + (i + 0.5) * step[0], box.min[1] + (j + 0.5) * step[1],
                      box.min[2] + (k + 0.5) * step[2]};
        const double h = size.size_at(p);
        // Samples the element density at the cell centre, not the size itself, so small regions of
        // fine size weigh as much as the elements they cost.
        per_box += 6 * std::sqrt(2.0) / (h * h * h);
      }
    }
  }
  // The absolute value accepts a skin turned inward, and the clamp keeps an open or tangled skin
  // from claiming more than its box.
  const double fill = std::clamp(std::abs(skin_volume(skin)) / box_volume, 0.0, 1.0);
  // Mean density times box volume times filled share: a full 10 x 10 x 10 box with size 1
  // everywhere gives about 8.485 * 1000 = 8485 elements.
  return per_box / (n * n * n) * box_volume * fill;
}

std::expected<FemMesh, MeshError> run_pipeline(const Skin& skin, const MeshOptions& options, bool quadratic,
                                               const CancelFn& cancel) {
  // Written as a negated comparison so that NaN is refused too; isfinite then refuses infinity.
  if (!(options.size >= 1e-12) || !std::isfinite(options.size)) {
    return std::unexpected(internal({fmt::format("taille d'element invalide : {}", options.size),
                                     fmt::format("invalid element size: {}", options.size)}));
  }
  const MeshError cancelled_error{MeshError::Kind::Cancelled, 0, {}, {}};
  if (cancelled(cancel)) return std::unexpected(cancelled_error);
  const SizeField size = SizeField::build(skin, options);
  if (cancelled(cancel)) return std::unexpected(cancelled_error);
  const double estimate = estimated_element_count(skin, size);
  // An unknown limit becomes 0, which switches the check below off. The check comes before
  // remeshing so that a hopeless request fails early: 10 million tetrahedra at 320 bytes need
  // about 3052 MiB.
  const std::uint64_t memory = posix::memory_limit_bytes().value_or(0);
  if (memory > 0 && estimate * kBytesPerTet > static_cast<double>(memory)) {
    const double need = estimate * kBytesPerTet / (1024.0 * 1024.0),
                 have = static_cast<double>(memory) / (1024.0 * 1024.0);
    return std::unexpected(MeshError{
        MeshError::Kind::TooLarge,
        static_cast<std::size_t>(estimate),
        {},
        {fmt::format("maillage trop fin : environ {:.0f} tetraedres demandes, {:.0f} Mio de memoire pour {:.0f} Mio "
                     "disponibles",
                     estimate, need, have),
         fmt::format("mesh too fine: about {:.0f} tetrahedra asked, {:.0f} MiB of memory for {:.0f} MiB available",
                     estimate, need, have)}});
  }
  const SkinProjector projector = build_skin_projector(skin);
  const auto remeshed = remesh_surface(skin, size, 8, cancel);
  // The remeshing result carries no reason of its own here, so an empty one is reported as a
  // cancellation.
  if (!remeshed) return std::unexpected(cancelled_error);
  const SurfaceMesh& surface = *remeshed;
  auto volume = mesh_volume(surface, projector, size, cancel);
  if (!volume) return std::unexpected(from_volume(volume.error()));

  FemMesh mesh;
  mesh.nodes = volume->points;
  mesh.elements.reserve(volume->tets.size() * 4);
  for (const auto& t : volume->tets) mesh.elements.insert(mesh.elements.end(), t.begin(), t.end());
  // The boundary comes from the skin returned by the volume stage, not from `surface`, since its
  // corner indices must refer to volume->points, now the mesh nodes.
  const SurfaceMesh& final_surface = volume->skin;
  const std::size_t tris = std::min(final_surface.triangles.size(), final_surface.triangle_faces.size());
  for (std::size_t i = 0; i < tris; ++i) {
    const auto& c = final_surface.triangles[i];
    // The three zeros are midside slots, filled by make_quadratic and left at 0 in a linear mesh.
    // The edges below have one such slot, and s[2] is their B-rep edge index.
    mesh.boundary_triangles.push_back({c[0], c[1], c[2], 0, 0, 0, final_surface.triangle_faces[i]});
  }
  for (const auto& s : final_surface.feature_segments) mesh.boundary_edges.push_back({s[0], s[1], 0, s[2]});
  if (auto fault = mesh_fault(mesh)) return std::unexpected(internal(*fault));
  for (const auto& t : volume->tets) {
    // Checked with the exact predicate on the final coordinates, so even a sliver's sign is right;
    // a zero volume is refused as well. It must run after mesh_fault and while elements still have
    // four corners.
    if (!(orient3d(mesh.nodes[t[0]], mesh.nodes[t[1]], mesh.nodes[t[2]], mesh.nodes[t[3]]) > 0)) {
      return std::unexpected(
          internal({"maillage incoherent : tetraedre retourne", "inconsistent mesh: inverted tetrahedron"}));
    }
  }
  if (cancelled(cancel)) return std::unexpected(cancelled_error);
  if (quadratic) {
    auto r = make_quadratic(mesh, final_surface, projector);
    if (!r) return std::unexpected(internal(r.error()));
  }
  return mesh;
}

// Takes the coarser of a size-based and an extent-based deflection. With size 10 and a smallest
// local size of 1, e1 = max(0.004, 0.01) = 0.01; a box diagonal of 300 gives e2 = 0.05 * 0.3 =
// 0.015, which wins. Local sizes below a quarter of the global one no longer refine e1.
double base_deflection(const MeshOptions& options, const std::optional<std::array<double, 6>>& bounds) {
  double s_min = options.size;
  for (const auto& l : options.local_face_sizes) s_min = std::min(s_min, l.size);
  for (const auto& l : options.local_edge_sizes) s_min = std::min(s_min, l.size);
  const double e1 = std::max(s_min / 250, options.size / 1000);
  double e2 = 0.0005;
  if (bounds) {
    const auto& b = *bounds;
    const double d =
        std::sqrt((b[3] - b[0]) * (b[3] - b[0]) + (b[4] - b[1]) * (b[4] - b[1]) + (b[5] - b[2]) * (b[5] - b[2]));
    // The clamp holds e2 between 0.00005 and 2.5; a missing, zero or non-finite diagonal keeps the
    // 0.0005 default.
    if (d > 0 && std::isfinite(d)) e2 = 0.05 * std::clamp(0.001 * d, 0.001, 50.0);
  }
  return std::max(e1, e2);
}

std::expected<std::vector<Point>, i18n::TextPair> shape_vertex_points(const kernel::bridge::ShapeHandle& shape) {
  const auto topology = kernel::adapter::read_shape_topology(shape);
  if (!topology) {
    // Both languages asked by name: this runs on a job thread while the window reads the language flags.
    i18n::TextPair text;
    kernel::traits::build_error_text(topology.error(), text.fr, false);
    kernel::traits::build_error_text(topology.error(), text.en, true);
    return std::unexpected(text);
  }
  std::vector<std::vector<Point>> lines;
  lines.reserve(topology->edges.size());
  for (const auto& e : topology->edges) {
    std::vector<Point> line;
    line.reserve(e.points.size());
    for (const auto& p : e.points) line.push_back({p.x, p.y, p.z});
    lines.push_back(std::move(line));
  }
  return brep_vertex_points(lines);
}

std::expected<FemMesh, i18n::TextPair> mesh_solid(const kernel::bridge::ShapeHandle& shape,
                                                  std::span<const Point> vertex_points, const MeshOptions& options,
                                                  bool quadratic, const CancelFn& cancel,
                                                  std::span<const std::string> face_names) {
  std::optional<std::array<double, 6>> bounds;
  if (const auto b = tessellate::shape_bounds(shape)) {
    bounds = std::array<double, 6>{b->min.x, b->min.y, b->min.z, b->max.x, b->max.y, b->max.z};
  }
  const double base = base_deflection(options, bounds);
  std::optional<Skin> skin;
  // Retries with a coarser deflection until the skin has no open edge: a base of 0.01 gives 0.01,
  // 0.04, then 0.16. If the third try still has open edges, its skin goes on to run_pipeline
  // regardless.
  for (const double factor : {1.0, 4.0, 16.0}) {
    if (cancelled(cancel)) return std::unexpected(mesh_error_text({MeshError::Kind::Cancelled, 0, {}, {}}));
    auto brep = tessellate::discrete_brep(shape, factor * base, 0.15);
    if (!brep)
      return std::unexpected(i18n::TextPair::same(std::string(kernel::bridge::binding_error_text(brep.error().error))));
    const std::size_t edges = brep->edges.size();
    // A plain bool array, because std::vector<bool> packs its bits and cannot back a span of bool.
    const std::unique_ptr<bool[]> degenerated(new bool[edges]);
    for (std::size_t i = 0; i < edges; ++i) degenerated[i] = brep->edges[i].degenerate;
    skin = build_skin(brep->faces, std::span<const bool>(degenerated.get(), edges), edges);
    if (skin_open_edge_count(skin->triangles) == 0) break;
  }
  auto mesh = run_pipeline(*skin, options, quadratic, cancel);
  if (!mesh) return std::unexpected(mesh_error_text(mesh.error(), face_names));
  // Done last, on the finished node list.
  mesh->assign_vertex_nodes(vertex_points);
  // The move spares a copy of the whole mesh: the local has another error type than the return
  // type, so it cannot be returned in place.
  return std::move(*mesh);
}

}  // namespace vx::quorlax
