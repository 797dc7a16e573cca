#include "render/viewport.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render {
namespace {

std::atomic<std::uint64_t> generation_counter{1};

}  // namespace

Viewport new_viewport() {
  Viewport v;
  v.mesh_generation = next_generation();
  return v;
}

std::uint64_t next_generation() { return generation_counter.fetch_add(1, std::memory_order_relaxed); }

bool fit_camera(OrbitCamera& c, std::span<const std::array<float, 3>> positions) {
  if (positions.empty()) return false;
  constexpr float inf = std::numeric_limits<float>::infinity();
  std::array<float, 3> lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  for (const auto& p : positions)
    for (int i = 0; i < 3; ++i) {
      if (p[i] < lo[i]) lo[i] = p[i];
      if (p[i] > hi[i]) hi[i] = p[i];
    }
  double half = 0.0;
  for (int i = 0; i < 3; ++i) {
    c.target[i] = (lo[i] + hi[i]) / 2.0f;
    const double d = static_cast<double>(hi[i]) - lo[i];
    half += d * d;
  }
  const double r = std::max(std::sqrt(half) / 2.0, 0.001);
  const double distance = r / std::sin(c.fov_y / 2.0) * 1.5;
  c.distance = static_cast<float>(distance);
  c.near = static_cast<float>(std::max(distance * 0.001, 0.01));
  c.far = static_cast<float>(distance * 100.0);
  return true;
}

void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
  viewport.face_areas = mesh ? tessellate::face_areas(*mesh) : std::vector<float>{};
  viewport.mesh = std::move(mesh);
  viewport.mesh_generation = next_generation();
  viewport.last_click_hit = MeshHit{};
}

void set_scene_mesh_fitted(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
  if (mesh) fit_camera(viewport.camera, mesh->positions);
  set_scene_mesh(viewport, std::move(mesh));
  viewport.selection.picks.clear();
  viewport.hover.reset();
}

void clear_scene_mesh(Viewport& viewport) {
  viewport.mesh.reset();
  viewport.face_areas.clear();
  viewport.edge_polylines.clear();
  viewport.mesh_ids.clear();
  viewport.mesh_generation = next_generation();
  viewport.selection.picks.clear();
  viewport.hover.reset();
  viewport.last_click_hit = MeshHit{};
}

void set_edge_polylines(Viewport& viewport, std::vector<Polyline> polylines) {
  viewport.edge_polylines = std::move(polylines);
  viewport.hover.reset();
  viewport.hover_key.reset();
}

std::string_view display_mode_label(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::Shaded: return i18n::ui("Ombre", "Shaded");
    case DisplayMode::ShadedEdges: return i18n::ui("Aretes", "Edges");
    case DisplayMode::Wireframe: return i18n::ui("Filaire", "Wireframe");
    case DisplayMode::HiddenLine: return i18n::ui("Lignes cachees", "Hidden lines");
    case DisplayMode::Realistic: return i18n::ui("Realiste", "Realistic");
  }
  return {};
}

}  // namespace vx::render
