#include "render/viewport.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "tessellate/display_mesh.hpp"

namespace vx::render {
namespace {

std::atomic<std::uint64_t> generation_counter{0};

}  // namespace

Viewport new_viewport() { return Viewport{}; }

std::uint64_t next_generation() { return generation_counter.fetch_add(1, std::memory_order_relaxed) + 1; }

void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
  viewport.mesh = std::move(mesh);
  viewport.generation = next_generation();
}

void set_scene_mesh_fitted(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
  set_scene_mesh(viewport, std::move(mesh));
  if (!viewport.mesh || viewport.mesh->positions.empty()) return;
  std::array<float, 3> lo = viewport.mesh->positions.front(), hi = lo;
  for (const auto& p : viewport.mesh->positions) {
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(p[i])) continue;
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  }
  Camera& c = viewport.camera;
  for (int i = 0; i < 3; ++i) c.target[i] = 0.5f * (lo[i] + hi[i]);
  const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  float radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!std::isfinite(radius) || radius < 1e-3f) radius = 1.0f;
  const float half_fov = std::clamp(0.5f * c.fov, 0.05f, 1.5f);
  c.distance = radius / std::sin(half_fov) * 1.1f;
  c.near = std::max(c.distance - 2.0f * radius, c.distance * 1e-3f);
  c.far = std::max(5000.0f, 4.0f * (c.distance + radius));
}

void clear_scene(Viewport& viewport) {
  viewport.mesh.reset();
  viewport.mesh_ids.clear();
  viewport.selection.picks.clear();
  viewport.element_lines.clear();
  viewport.element_lines_changed = true;
  viewport.generation = next_generation();
}

void set_selection(Viewport& viewport, std::vector<Polyline> lines) {
  viewport.element_lines = std::move(lines);
  viewport.element_lines_changed = true;
}

}  // namespace vx::render
