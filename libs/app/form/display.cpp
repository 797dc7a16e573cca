#include "app/form/display.hpp"

#include <algorithm>
#include <unordered_map>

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

freeform::CageDisplayMesh surface_of(const FormEditState& state) {
  if (state.display_mode == FormDisplayMode::Box) return freeform::build_flat_display_mesh(state.cage);
  if (state.cage.faces.empty()) return {};
  const std::uint32_t level = freeform::display_subdivision_levels(state.smoothness);
  return freeform::build_smooth_display_mesh(freeform::subdivide_cage(state.cage, level));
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

std::vector<EdgeCurve> edge_curves(const Cage& cage, const freeform::CageDisplayMesh& surface) {
  const freeform::CageTopology topology = freeform::build_cage_topology(cage);
  std::unordered_map<EdgeKey, std::vector<FormSegment>, freeform::EdgeKeyHash> curves;
  const auto face_edges = [&](std::uint32_t f) {
    std::vector<EdgeKey> out;
    if (f >= cage.faces.size()) return out;
    const auto& loop = cage.faces[f];
    for (std::size_t i = 0; i < loop.size(); ++i) out.push_back(EdgeKey::of(loop[i], loop[(i + 1) % loop.size()]));
    return out;
  };
  const auto creased = [&](const EdgeKey& k) {
    return std::any_of(cage.creases.begin(), cage.creases.end(),
                       [&](const auto& c) { return EdgeKey::of(c[0], c[1]) == k; });
  };
  const std::size_t points = surface.positions.size();
  for (std::size_t j = 0; j < surface.lines.size() && j < surface.line_faces.size(); ++j) {
    const auto [i0, i1] = surface.lines[j];
    if (i0 >= points || i1 >= points) continue;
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
    if (candidates.empty()) continue;
    const Vec3 a = widened(surface.positions[i0]), b = widened(surface.positions[i1]);
    const Vec3 mid = (a + b) * 0.5;
    const EdgeKey* best = nullptr;
    double best_d = 0;
    for (const EdgeKey& k : candidates) {
      const double d = freeform::distance((cage.vertices[k.lo] + cage.vertices[k.hi]) * 0.5, mid);
      if (!best || d < best_d) best = &k, best_d = d;
    }
    curves[*best].emplace_back(a, b);
  }
  std::vector<EdgeCurve> out;
  out.reserve(curves.size());
  for (auto& [k, segments] : curves) out.push_back({{k.lo, k.hi}, std::move(segments)});
  std::sort(out.begin(), out.end(), [](const EdgeCurve& x, const EdgeCurve& y) { return x.first < y.first; });
  return out;
}

}  // namespace

void rebuild_form_display(FormEditState& state) {
  freeform::CageDisplayMesh surface = surface_of(state);
  state.symmetry_guide = symmetry_guide(state.cage, surface);
  state.edge_curves.clear();
  state.vertex_surface_points.clear();
  if (state.display_mode == FormDisplayMode::Smooth) {
    state.edge_curves = edge_curves(state.cage, surface);
    if (!state.cage.faces.empty()) state.vertex_surface_points = freeform::subdivide_cage_once(state.cage);
  }
  tessellate::DisplayMesh merged = state.context_mesh ? *state.context_mesh : tessellate::DisplayMesh{};
  const auto n = static_cast<std::uint32_t>(merged.positions.size());
  if (!merged.colors.empty() || !surface.positions.empty()) merged.colors.resize(n, {0, 0, 0, 0});
  merged.positions.insert(merged.positions.end(), surface.positions.begin(), surface.positions.end());
  merged.normals.insert(merged.normals.end(), surface.normals.begin(), surface.normals.end());
  merged.colors.insert(merged.colors.end(), surface.positions.size(), kFormSurfaceTint);
  for (std::uint32_t i : surface.triangles) merged.triangles.push_back(i + n);
  for (std::uint32_t f : surface.triangle_faces) merged.triangle_faces.push_back(f + state.context_face_count);
  for (const auto& l : surface.lines) merged.edges.push_back({l[0] + n, l[1] + n});
  render::set_scene_mesh(state.viewport, std::make_shared<const tessellate::DisplayMesh>(std::move(merged)));
  state.display_dirty = false;
}

}  // namespace vx::app
