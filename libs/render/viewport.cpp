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

std::uint64_t next_generation() { return generation_counter.fetch_add(1, std::memory_order_relaxed); }

namespace {

using Box = std::pair<std::array<float, 3>, std::array<float, 3>>;

// Positions handed to one task of the box and one block of the face areas.
constexpr std::size_t kBoxGrain = 16384;
constexpr std::size_t kAreaBlock = 4096;
constexpr std::size_t kSerialAreaBlocks = 8;

// The box of the positions: a NaN never widens it, and a tie keeps the earlier value, so that the
// halves joined left to right give what one pass in order gives.
Box position_box(std::span<const std::array<float, 3>> positions) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const Box empty{{inf, inf, inf}, {-inf, -inf, -inf}};
  auto grow = [&](std::size_t begin, std::size_t end, Box box) {
    for (std::size_t k = begin; k != end; ++k)
      for (int i = 0; i < 3; ++i) {
        const float p = positions[k][i];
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

// One block's share of the face areas: the sum of each run of triangles of one face, in order.
struct AreaRun {
  std::uint32_t face;
  float area;
};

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
  const double r = std::max(std::sqrt(half) / 2.0, 0.001);
  const double distance = r / std::sin(c.fov_y / 2.0) * 1.5;
  c.distance = static_cast<float>(distance);
  c.near = static_cast<float>(std::max(distance * 0.001, 0.01));
  c.far = static_cast<float>(distance * 100.0);
  return true;
}

std::vector<float> scene_face_areas(const tessellate::DisplayMesh& mesh) {
  const std::vector<std::uint32_t>& faces = mesh.triangle_faces;
  if (faces.empty()) return {};
  const std::size_t count = mesh.positions.size();
  const std::size_t triangles = std::min(mesh.triangles.size() / 3, faces.size());
  // Fixed blocks summed apart and joined in order: the same sums on any number of threads.
  const std::size_t blocks = (faces.size() + kAreaBlock - 1) / kAreaBlock;
  std::vector<std::vector<AreaRun>> runs(blocks);
  std::vector<std::uint32_t> largest(blocks, 0);
  auto sum_blocks = [&](const tbb::blocked_range<std::size_t>& r) {
    for (std::size_t b = r.begin(); b != r.end(); ++b) {
      std::vector<AreaRun>& out = runs[b];
      const std::size_t end = std::min(faces.size(), (b + 1) * kAreaBlock);
      for (std::size_t t = b * kAreaBlock; t < end; ++t) {
        const std::uint32_t face = faces[t];
        largest[b] = std::max(largest[b], face);
        if (t >= triangles) continue;
        const std::uint32_t i0 = mesh.triangles[3 * t], i1 = mesh.triangles[3 * t + 1], i2 = mesh.triangles[3 * t + 2];
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        const auto& p0 = mesh.positions[i0];
        const auto& p1 = mesh.positions[i1];
        const auto& p2 = mesh.positions[i2];
        const float u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float w[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const float area = 0.5f * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!out.empty() && out.back().face == face) {
          out.back().area += area;
        } else {
          out.push_back({face, area});
        }
      }
    }
  };
  // A few blocks are summed on the calling thread: waking the pool (and waiting for its busy threads on a
  // loaded machine) costs more than they take. The blocks are the same either way.
  const tbb::blocked_range<std::size_t> all(0, blocks, 1);
  if (blocks <= kSerialAreaBlocks) {
    sum_blocks(all);
  } else {
    tbb::parallel_for(all, sum_blocks);
  }
  std::vector<float> areas(std::size_t{*std::max_element(largest.begin(), largest.end())} + 1, 0.0f);
  for (const std::vector<AreaRun>& block : runs)
    for (const AreaRun& run : block) areas[run.face] += run.area;
  return areas;
}

void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
  set_scene_mesh(viewport, std::move(mesh), FaceAreas::Summed);
}

void set_scene_mesh(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh, FaceAreas areas) {
  if (mesh && areas == FaceAreas::Summed) {
    viewport.face_areas = scene_face_areas(*mesh);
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
  if (mesh) fit_camera(viewport.camera, mesh->positions);
  set_scene_mesh(viewport, std::move(mesh), areas);
  viewport.selection.picks.clear();
  viewport.hover.reset();
}

void set_scene_mesh_recoloured(Viewport& viewport, std::shared_ptr<const tessellate::DisplayMesh> mesh) {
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
