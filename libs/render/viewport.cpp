/*
 * Builds a viewport's state and changes its scene: it fits the camera to a mesh, installs,
 * recolours or clears the mesh, and replaces the edge polylines. Each mesh change takes a number
 * from one process-wide counter, and the hover key in the widget input includes that number, so a
 * pick made on the old mesh is not reused. The fitted install runs the camera fit first and then
 * the plain install, which also refreshes the face areas and the pick index.
 */
#include "render/viewport.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include "pennox/i18n/text.hpp"
#include "render/picking.hpp"
#include "render/pick_index.hpp"
#include "render/scene_areas.hpp"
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

// Returns the value before the increment. The atomic add gives concurrent callers different
// numbers; relaxed order is enough because the number publishes no other data.
std::uint64_t next_generation() { return generation_counter.fetch_add(1, std::memory_order_relaxed); }

namespace {

using Box = std::pair<std::array<float, 3>, std::array<float, 3>>;

// Positions handed to one task of the box.
constexpr std::size_t kBoxGrain = 16384;

// The box of the positions: a NaN never widens it, and a tie keeps the earlier value, so that the
// halves joined left to right give what one pass in order gives.
Box position_box(std::span<const std::array<float, 3>> positions) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Inside out, so the first number on an axis replaces both bounds, and joining with an untouched
  // box changes nothing.
  const Box empty{{inf, inf, inf}, {-inf, -inf, -inf}};
  auto grow = [&](std::size_t begin, std::size_t end, Box box) {
    for (std::size_t k = begin; k != end; ++k)
      for (int i = 0; i < 3; ++i) {
        const float p = positions[k][i];
        // Strict comparisons are false for NaN and for ties: of 0.0 and -0.0, the one met first
        // stays.
        if (p < box.first[i]) box.first[i] = p;
        if (p > box.second[i]) box.second[i] = p;
      }
    return box;
  };
  if (positions.size() <= kBoxGrain) return grow(0, positions.size(), empty);
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, positions.size(), kBoxGrain), empty,
      [&](const tbb::blocked_range<std::size_t>& r, Box box) { return grow(r.begin(), r.end(), box); },
      [](Box a, const Box& b) {
        for (int i = 0; i < 3; ++i) {
          if (b.first[i] < a.first[i]) a.first[i] = b.first[i];
          if (b.second[i] > a.second[i]) a.second[i] = b.second[i];
        }
        return a;
      });
}

}  // namespace

bool fit_camera(OrbitCamera& c, std::span<const std::array<float, 3>> positions) {
  if (positions.empty()) return false;
  const auto [lo, hi] = position_box(positions);
  double half = 0.0;
  for (int i = 0; i < 3; ++i) {
    c.target[i] = (lo[i] + hi[i]) / 2.0f;
    const double d = static_cast<double>(hi[i]) - lo[i];
    half += d * d;
  }
  // `half` holds the squared diagonal here. A box of 10 x 10 x 10 gives 300, so r is about 8.66
  // and, at a field of view of pi/4, the distance about 33.9. The floor keeps a single point from
  // giving distance 0.
  const double r = std::max(std::sqrt(half) / 2.0, 0.001);
  const double distance = r / std::sin(c.fov_y / 2.0) * 1.5;
  c.distance = static_cast<float>(distance);
  c.near = static_cast<float>(std::max(distance * 0.001, 0.01));
  c.far = static_cast<float>(distance * 100.0);
  return true;
}

void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
  set_scene_mesh(viewport, std::move(mesh), FaceAreas::Summed);
}

void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh, FaceAreas areas) {
  // Areas are read from `mesh` before it is moved into the viewport below; a null mesh leaves
  // none.
  if (mesh && areas == FaceAreas::Summed) {
    viewport.face_areas = tessellate::face_areas(*mesh);
  } else {
    viewport.face_areas.clear();
  }
  viewport.mesh = std::move(mesh);
  viewport.mesh_generation = next_generation();
  viewport.last_click_hit = MeshHit{};
  index_for_picking(viewport.pick_index, viewport.mesh);
}

void set_scene_mesh_fitted(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
  set_scene_mesh_fitted(viewport, std::move(mesh), FaceAreas::Summed);
}

void set_scene_mesh_fitted(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh, FaceAreas areas) {
  // Must precede the install, which takes the pointer. A mesh without positions leaves the camera
  // as it was.
  if (mesh) fit_camera(viewport.camera, mesh->positions);
  set_scene_mesh(viewport, std::move(mesh), areas);
  viewport.selection.picks.clear();
  viewport.hover.reset();
}

void set_scene_mesh_recoloured(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
  // Needs the old and the new mesh together, so it runs before the old one is replaced.
  if (viewport.pick_index) carry_pick_index(*viewport.pick_index, viewport.mesh, mesh);
  viewport.mesh = std::move(mesh);
  viewport.mesh_generation = next_generation();
  index_for_picking(viewport.pick_index, viewport.mesh);
}

void clear_scene_mesh(Viewport& viewport) {
  viewport.mesh.reset();
  viewport.face_areas.clear();
  viewport.edge_polylines.clear();
  note_edge_lists_written();
  viewport.mesh_ids.clear();
  viewport.mesh_generation = next_generation();
  viewport.selection.picks.clear();
  viewport.hover.reset();
  viewport.last_click_hit = MeshHit{};
}

void set_edge_polylines(Viewport& viewport, std::vector<Polyline> polylines) {
  viewport.edge_polylines = std::move(polylines);
  note_edge_lists_written();
  viewport.hover.reset();
  // The key records only how many polylines there are: swapping 12 for another 12 under a still
  // pointer would match it, and the hover would not be picked again.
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
  // Reached only by a value outside the enumerators, which gets an empty label.
  return {};
}

}  // namespace vx::render
