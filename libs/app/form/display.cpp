#include "app/form/display.hpp"

#include <algorithm>

#include "freeform/display_mesh.hpp"
#include "freeform/subdivide.hpp"
#include "freeform/symmetry.hpp"
#include "freeform/vec3.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

using freeform::EdgeKey;
using freeform::Vec3;
using freeform::operator-;
using freeform::operator+;
using freeform::operator*;
using freeform::operator+=;

Vec3 widened(const std::array<float, 3>& p) { return {p[0], p[1], p[2]}; }

}  // namespace

// What the last rebuild made, and of which topology: while a drag only moves vertices the surface keeps
// its quads and lines and the view's mesh its triangles, edges and colours, so only points are redone.
struct FormDisplayCache {
  std::vector<std::vector<std::uint32_t>> faces;
  std::vector<std::array<std::uint32_t, 2>> creases;
  std::size_t vertex_count = 0;
  FormDisplayMode mode = FormDisplayMode::Frame;
  std::uint32_t level = 0;
  std::shared_ptr<const tessellate::DisplayMesh> context;  // held, so that no later mesh takes its address
  std::uint32_t context_face_count = 0;
  freeform::CageDisplayMesh surface;
  std::shared_ptr<const tessellate::DisplayMesh> merged;
  // The cage edges each surface line may follow (Smooth mode): line j's are keys[line_keys[k]] for k
  // from line_start[j] to line_start[j + 1], keys ascending; empty until a Smooth rebuild fills them.
  std::vector<freeform::EdgeKey> keys;
  std::vector<std::uint32_t> line_start, line_keys;

  bool same_topology(const FormEditState& s, std::uint32_t lvl) const {
    return merged && s.display_mode == mode && lvl == level && s.context_mesh == context &&
           s.context_face_count == context_face_count && s.cage.vertices.size() == vertex_count &&
           s.cage.faces == faces && s.cage.creases == creases;
  }
};

namespace {

// The surface in the chosen mode; a smooth one reuses the cached quads and lines when the cage's
// topology is the one cached (`reused` then tells the caller).
freeform::CageDisplayMesh surface_of(const FormEditState& state, FormDisplayCache* cache, bool& reused) {
  reused = false;
  if (state.display_mode == FormDisplayMode::Box) return freeform::build_flat_display_mesh(state.cage);
  if (state.cage.faces.empty()) return {};
  const std::uint32_t level = freeform::display_subdivision_levels(state.smoothness);
  const freeform::SmoothMesh smooth = freeform::subdivide_cage(state.cage, level);
  if (cache && cache->same_topology(state, level) && cache->surface.positions.size() == smooth.positions.size()) {
    freeform::CageDisplayMesh surface = std::move(cache->surface);
    freeform::refresh_smooth_display_points(smooth, surface);
    reused = true;
    return surface;
  }
  return freeform::build_smooth_display_mesh(smooth);
}

std::vector<FormSegment> symmetry_guide(const Cage& cage, const freeform::CageDisplayMesh& surface) {
  if (const auto* m = std::get_if<doc::symmetry::Mirror>(&cage.symmetry))
    return freeform::mesh_plane_section(surface, m->origin, m->normal);
  if (const auto* c = std::get_if<doc::symmetry::Circular>(&cage.symmetry)) {
    const double L = cage.vertices.empty() ? 0.6 : 0.6 * std::max(freeform::bounding_diagonal(cage.vertices), 1e-9);
    const Vec3 d = freeform::normalise_or_zero(c->axis) * L;
    return {{c->origin - d, c->origin + d}};
  }
  return {};
}

// For each surface line, the cage edges it may lie along: an open or creased edge of its face, or the
// edge its two faces share. They depend on the topology alone.
void line_candidates(const Cage& cage, const freeform::CageDisplayMesh& surface, FormDisplayCache& out) {
  const freeform::CageTopology topology = freeform::build_cage_topology(cage);
  const auto face_edges = [&](std::uint32_t f) {
    std::vector<EdgeKey> edges;
    if (f >= cage.faces.size()) return edges;
    const auto& loop = cage.faces[f];
    for (std::size_t i = 0; i < loop.size(); ++i) edges.push_back(EdgeKey::of(loop[i], loop[(i + 1) % loop.size()]));
    return edges;
  };
  const auto creased = [&](const EdgeKey& k) {
    return std::any_of(cage.creases.begin(), cage.creases.end(),
                       [&](const auto& c) { return EdgeKey::of(c[0], c[1]) == k; });
  };
  const std::size_t points = surface.positions.size();
  std::vector<EdgeKey> flat;
  std::vector<std::uint32_t> start{0};
  for (std::size_t j = 0; j < surface.lines.size(); ++j) {
    const auto [i0, i1] = surface.lines[j];
    if (j < surface.line_faces.size() && i0 < points && i1 < points) {
      const auto [fa, fb] = surface.line_faces[j];
      std::vector<EdgeKey> candidates = face_edges(fa);
      if (fa == fb) {
        std::erase_if(candidates, [&](const EdgeKey& k) {
          const auto e = topology.find_edge(k.lo, k.hi);
          return !e || !(topology.edge_faces[*e].size() <= 1 || creased(k));
        });
      } else {
        const std::vector<EdgeKey> other = face_edges(fb);
        std::erase_if(candidates, [&](const EdgeKey& k) { return std::find(other.begin(), other.end(), k) == other.end(); });
      }
      flat.insert(flat.end(), candidates.begin(), candidates.end());
    }
    start.push_back(static_cast<std::uint32_t>(flat.size()));
  }
  out.keys = flat;
  std::sort(out.keys.begin(), out.keys.end());
  out.keys.erase(std::unique(out.keys.begin(), out.keys.end()), out.keys.end());
  out.line_keys.resize(flat.size());
  for (std::size_t k = 0; k < flat.size(); ++k)
    out.line_keys[k] = static_cast<std::uint32_t>(std::lower_bound(out.keys.begin(), out.keys.end(), flat[k]) - out.keys.begin());
  out.line_start = std::move(start);
}

// Each line goes to the nearest of its candidate edges (midpoint to midpoint, the first of equals); the
// curves come out by edge, each with its segments in line order.
std::vector<EdgeCurve> edge_curves(const Cage& cage, const freeform::CageDisplayMesh& surface,
                                   const FormDisplayCache& candidates) {
  std::vector<std::vector<FormSegment>> segments(candidates.keys.size());
  for (std::size_t j = 0; j + 1 < candidates.line_start.size() && j < surface.lines.size(); ++j) {
    const std::uint32_t first = candidates.line_start[j], last = candidates.line_start[j + 1];
    if (first == last) continue;
    const auto [i0, i1] = surface.lines[j];
    const Vec3 a = widened(surface.positions[i0]), b = widened(surface.positions[i1]);
    const Vec3 mid = (a + b) * 0.5;
    std::uint32_t best = candidates.line_keys[first];
    double best_d = 0;
    for (std::uint32_t k = first; k < last; ++k) {
      const EdgeKey& key = candidates.keys[candidates.line_keys[k]];
      const double d = freeform::distance((cage.vertices[key.lo] + cage.vertices[key.hi]) * 0.5, mid);
      if (k == first || d < best_d) best = candidates.line_keys[k], best_d = d;
    }
    segments[best].emplace_back(a, b);
  }
  std::vector<EdgeCurve> out;
  for (std::size_t k = 0; k < segments.size(); ++k)
    if (!segments[k].empty()) out.push_back({{candidates.keys[k].lo, candidates.keys[k].hi}, std::move(segments[k])});
  return out;
}

}  // namespace

void rebuild_form_display(FormEditState& state) {
  if (!state.display_cache) state.display_cache = std::make_shared<FormDisplayCache>();
  FormDisplayCache& cache = *state.display_cache;
  bool reused = false;
  freeform::CageDisplayMesh surface = surface_of(state, &cache, reused);
  state.symmetry_guide = symmetry_guide(state.cage, surface);
  state.edge_curves.clear();
  state.vertex_surface_points.clear();
  if (state.display_mode == FormDisplayMode::Smooth) {
    if (!reused || cache.line_start.size() != surface.lines.size() + 1) line_candidates(state.cage, surface, cache);
    state.edge_curves = edge_curves(state.cage, surface, cache);
    if (!state.cage.faces.empty()) state.vertex_surface_points = freeform::subdivide_cage_once(state.cage);
  }
  const std::size_t n = state.context_mesh ? state.context_mesh->positions.size() : 0;
  std::shared_ptr<const tessellate::DisplayMesh> shown;
  if (reused) {
    // Everything but the surface's points is as the last rebuild left it.
    auto merged = std::make_shared<tessellate::DisplayMesh>(*cache.merged);
    std::copy(surface.positions.begin(), surface.positions.end(), merged->positions.begin() + std::ptrdiff_t(n));
    std::copy(surface.normals.begin(), surface.normals.end(), merged->normals.begin() + std::ptrdiff_t(n));
    shown = std::move(merged);
  } else {
    auto merged = std::make_shared<tessellate::DisplayMesh>(state.context_mesh ? *state.context_mesh
                                                                               : tessellate::DisplayMesh{});
    const auto first = static_cast<std::uint32_t>(n);
    if (!merged->colors.empty() || !surface.positions.empty()) merged->colors.resize(n, {0, 0, 0, 0});
    merged->positions.insert(merged->positions.end(), surface.positions.begin(), surface.positions.end());
    merged->normals.insert(merged->normals.end(), surface.normals.begin(), surface.normals.end());
    merged->colors.insert(merged->colors.end(), surface.positions.size(), kFormSurfaceTint);
    for (std::uint32_t i : surface.triangles) merged->triangles.push_back(i + first);
    for (std::uint32_t f : surface.triangle_faces) merged->triangle_faces.push_back(f + state.context_face_count);
    for (const auto& l : surface.lines) merged->edges.push_back({l[0] + first, l[1] + first});
    shown = std::move(merged);
    cache.faces = state.cage.faces;
    cache.creases = state.cage.creases;
    cache.vertex_count = state.cage.vertices.size();
    cache.mode = state.display_mode;
    cache.level = freeform::display_subdivision_levels(state.smoothness);
    cache.context = state.context_mesh;
    cache.context_face_count = state.context_face_count;
  }
  cache.merged = shown;
  cache.surface = std::move(surface);
  render::set_scene_mesh(state.viewport, std::move(shown));
  state.display_dirty = false;
}

}  // namespace vx::app
