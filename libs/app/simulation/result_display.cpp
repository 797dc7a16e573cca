#include "app/simulation/result_display.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "app/state/app_state.hpp"
#include "render/viewport.hpp"

namespace vx::app {

namespace {

constexpr float kRamp[5][3] = {
    {0.10f, 0.25f, 0.85f}, {0.05f, 0.70f, 0.90f}, {0.20f, 0.75f, 0.25f}, {0.95f, 0.80f, 0.10f}, {0.85f, 0.15f, 0.10f}};

using F3 = std::array<float, 3>;

F3 sub(const F3& a, const F3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
F3 cross(const F3& a, const F3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float linear_channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

const std::array<std::array<float, 4>, 12>& linear_bands() {
  static const std::array<std::array<float, 4>, 12> bands = [] {
    std::array<std::array<float, 4>, 12> out{};
    for (std::size_t k = 0; k < 12; ++k) {
      const F3 c = band_colour(k);
      out[k] = {linear_channel(c[0]), linear_channel(c[1]), linear_channel(c[2]), 1.0f};
    }
    return out;
  }();
  return bands;
}

}  // namespace

void result_surface_mesh(const quorlax::FemMesh& mesh, const SkinContext& context, tessellate::DisplayMesh& out,
                         std::vector<std::uint32_t>& node_numbers) {
  std::unordered_set<std::uint64_t> drawn;
  auto position = [&](std::uint32_t node) {
    const quorlax::Point& p = mesh.nodes[node];
    const std::size_t global = std::size_t{node} + context.node_offset;
    if (global < context.displacements.size()) {
      const quorlax::Vec3& d = context.displacements[global];
      return F3{static_cast<float>(p[0] + context.scale * d[0]), static_cast<float>(p[1] + context.scale * d[1]),
                static_cast<float>(p[2] + context.scale * d[2])};
    }
    return F3{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  };
  auto flat_normal = [](const F3& p0, const F3& p1, const F3& p2) {
    const F3 n = cross(sub(p1, p0), sub(p2, p0));
    const float length = std::max(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1e-20f);
    return F3{n[0] / length, n[1] / length, n[2] / length};
  };
  for (const quorlax::BoundaryTriangle& t : mesh.boundary_triangles) {
    std::array<std::array<std::uint32_t, 3>, 4> subs{};
    std::size_t count = 1;
    if (mesh.quadratic) {
      subs = {{{t.corner0, t.mid01, t.mid20}, {t.mid01, t.corner1, t.mid12}, {t.mid20, t.mid12, t.corner2}, {t.mid01, t.mid12, t.mid20}}};
      count = 4;
    } else {
      subs[0] = {t.corner0, t.corner1, t.corner2};
    }
    // Vertices are shared within one boundary triangle only: each keeps the flat normal of the first
    // sub-triangle that uses it, and its face id.
    std::array<std::pair<std::uint32_t, std::uint32_t>, 6> local{};
    std::size_t local_count = 0;
    auto vertex_of = [&](std::uint32_t node) -> std::optional<std::uint32_t> {
      for (std::size_t i = 0; i < local_count; ++i)
        if (local[i].first == node) return local[i].second;
      return std::nullopt;
    };
    const std::uint32_t face = t.face + context.face_offset;
    const auto first = static_cast<std::uint32_t>(out.positions.size());
    // The usual triangle has distinct nodes: its vertices in the order the sub-triangles first use them.
    const std::array<std::uint32_t, 6> order = mesh.quadratic
                                                   ? std::array<std::uint32_t, 6>{t.corner0, t.mid01, t.mid20, t.corner1, t.mid12, t.corner2}
                                                   : std::array<std::uint32_t, 6>{t.corner0, t.corner1, t.corner2, 0, 0, 0};
    const std::size_t n = mesh.quadratic ? 6 : 3;
    bool distinct = true;
    for (std::size_t i = 0; i < n && distinct; ++i)
      for (std::size_t j = i + 1; j < n; ++j) distinct = distinct && order[i] != order[j];
    if (distinct) {
      std::array<F3, 6> p{};
      for (std::size_t i = 0; i < n; ++i) p[i] = position(order[i]);
      std::array<F3, 6> normals{};
      if (mesh.quadratic) {
        const F3 n0 = flat_normal(p[0], p[1], p[2]), n1 = flat_normal(p[1], p[3], p[4]), n2 = flat_normal(p[2], p[4], p[5]);
        normals = {n0, n0, n0, n1, n1, n2};
      } else {
        normals[0] = normals[1] = normals[2] = flat_normal(p[0], p[1], p[2]);
      }
      for (std::size_t i = 0; i < n; ++i) {
        out.positions.push_back(p[i]);
        out.normals.push_back(normals[i]);
        node_numbers.push_back(order[i] + context.node_offset);
        local[local_count++] = {order[i], first + static_cast<std::uint32_t>(i)};
      }
      if (mesh.quadratic) {
        out.triangles.insert(out.triangles.end(), {first, first + 1, first + 2, first + 1, first + 3, first + 4, first + 2,
                                                   first + 4, first + 5, first + 1, first + 4, first + 2});
        out.triangle_faces.insert(out.triangle_faces.end(), {face, face, face, face});
      } else {
        out.triangles.insert(out.triangles.end(), {first, first + 1, first + 2});
        out.triangle_faces.push_back(face);
      }
    } else {
      for (std::size_t s = 0; s < count; ++s) {
        const F3 corners[3] = {position(subs[s][0]), position(subs[s][1]), position(subs[s][2])};
        const F3 normal = flat_normal(corners[0], corners[1], corners[2]);
        for (int c = 0; c < 3; ++c) {
          const std::uint32_t node = subs[s][c];
          std::optional<std::uint32_t> v = vertex_of(node);
          if (!v) {
            v = static_cast<std::uint32_t>(out.positions.size());
            out.positions.push_back(corners[c]);
            out.normals.push_back(normal);
            node_numbers.push_back(node + context.node_offset);
            if (local_count < local.size()) local[local_count++] = {node, *v};
          }
          out.triangles.push_back(*v);
        }
        out.triangle_faces.push_back(face);
      }
    }
    if (!context.edges) continue;
    const std::array<std::array<std::uint32_t, 3>, 3> sides = {
        {{t.corner0, t.mid01, t.corner1}, {t.corner1, t.mid12, t.corner2}, {t.corner2, t.mid20, t.corner0}}};
    for (const auto& [a, mid, b] : sides) {
      const std::uint64_t key = (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
      if (!drawn.insert(key).second) continue;
      const std::uint32_t va = *vertex_of(a);
      const std::uint32_t vb = *vertex_of(b);
      if (mesh.quadratic) {
        const std::uint32_t vm = *vertex_of(mid);
        out.edges.push_back({va, vm});
        out.edges.push_back({vm, vb});
      } else {
        out.edges.push_back({va, vb});
      }
    }
  }
}

tessellate::DisplayMesh shape_display_mesh(const quorlax::IsoSurface& surface,
                                           const std::function<std::uint32_t(std::uint32_t)>& face_of,
                                           std::uint32_t default_face) {
  tessellate::DisplayMesh out;
  for (std::size_t t = 0; t < surface.triangles.size(); ++t) {
    const auto& tri = surface.triangles[t];
    const quorlax::Point& a = surface.vertices[tri[0]];
    const quorlax::Point& b = surface.vertices[tri[1]];
    const quorlax::Point& c = surface.vertices[tri[2]];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (squared == 0.0) continue;
    const double length = std::sqrt(squared);
    const F3 normal{static_cast<float>(n[0] / length), static_cast<float>(n[1] / length), static_cast<float>(n[2] / length)};
    const std::uint32_t k = static_cast<std::uint32_t>(out.positions.size());
    for (const quorlax::Point* p : {&a, &b, &c}) {
      out.positions.push_back({static_cast<float>((*p)[0]), static_cast<float>((*p)[1]), static_cast<float>((*p)[2])});
      out.normals.push_back(normal);
    }
    out.triangles.insert(out.triangles.end(), {k, k + 1, k + 2});
    const bool labelled = t < surface.face_labels.size() && surface.face_labels[t] != quorlax::kIsoLabel;
    out.triangle_faces.push_back(labelled ? face_of(surface.face_labels[t]) : default_face);
  }
  return out;
}

quorlax::ResultQuantity nodal_field(ShownQuantity quantity) {
  switch (quantity) {
    case ShownQuantity::Displacement: return quorlax::ResultQuantity::Displacement;
    case ShownQuantity::VonMises: return quorlax::ResultQuantity::VonMises;
    case ShownQuantity::MaxPrincipal: return quorlax::ResultQuantity::MaxPrincipal;
    case ShownQuantity::MinPrincipal: return quorlax::ResultQuantity::MinPrincipal;
    case ShownQuantity::Safety: return quorlax::ResultQuantity::Safety;
  }
  return quorlax::ResultQuantity::VonMises;
}

std::vector<double> quantity_values(const SolveOutcome& outcome, ShownQuantity quantity) {
  if (outcome.solution.cases.empty()) return {};
  return quorlax::nodal_result_field(outcome.solution.cases.front(), nodal_field(quantity),
                                     outcome.solution.body_node_offsets, outcome.yield_strengths);
}

namespace {

std::optional<std::pair<double, double>> finite_range(std::span<const double> values) {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const double v : values)
    if (std::isfinite(v)) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  if (low > high) return std::nullopt;
  return std::pair{low, high};
}

}  // namespace

std::optional<std::pair<double, double>> result_range(const AppState& app, ShownQuantity quantity) {
  const std::optional<StudyResults>& results = app.simulation->results;
  if (!results || !results->outcome) return std::nullopt;
  return finite_range(quantity_values(*results->outcome, quantity));
}

std::array<float, 3> band_colour(std::size_t band) {
  const float m = (static_cast<float>(std::min<std::size_t>(band, 11)) + 0.5f) / 12.0f * 4.0f;
  const std::size_t s = std::min<std::size_t>(static_cast<std::size_t>(std::floor(m)), 3);
  const float w = m - static_cast<float>(s);
  std::array<float, 3> c{};
  for (int i = 0; i < 3; ++i) c[i] = kRamp[s][i] + (kRamp[s + 1][i] - kRamp[s][i]) * w;
  return c;
}

std::size_t value_band(double v, double low, double high, ShownQuantity quantity) {
  double t = high > low ? (std::min(v, high) - low) / (high - low) : 0.5;
  if (quantity == ShownQuantity::Safety) t = 1.0 - t;
  if (std::isnan(t)) return 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::min<std::size_t>(static_cast<std::size_t>(std::floor(12.0 * t)), 11);
}

std::array<float, 4> mesh_display_colour(double v, double low, double high, ShownQuantity quantity) {
  return linear_bands()[value_band(v, low, high, quantity)];
}

std::array<std::uint8_t, 3> screen_band_colour(std::size_t band) {
  const F3 c = band_colour(band);
  std::array<std::uint8_t, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(std::clamp(c[i] * 255.0f, 0.0f, 255.0f));
  return out;
}

std::array<std::uint8_t, 3> result_band_colour(std::size_t band, ShownQuantity quantity) {
  const F3 c = band_colour(quantity == ShownQuantity::Safety ? 11 - std::min<std::size_t>(band, 11) : band);
  std::array<std::uint8_t, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c[i] * 255.0f, 0.0f, 255.0f)));
  return out;
}

std::pair<double, double> colour_range(std::pair<double, double> range, ShownQuantity quantity) {
  if (quantity != ShownQuantity::Safety) return range;
  return {range.first, std::max(std::min(range.second, 10.0 * range.first), range.first)};
}

std::optional<double> deformation_scale(DeformationMode mode, std::span<const quorlax::Vec3> displacements,
                                        const tessellate::DisplayMesh* model) {
  switch (mode) {
    case DeformationMode::None: return std::nullopt;
    case DeformationMode::True: return 1.0;
    case DeformationMode::Scaled: break;
  }
  // The largest length from the largest square: one root.
  double squared = 0.0;
  for (const quorlax::Vec3& d : displacements) {
    const double n = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (n > squared) squared = n;
  }
  const double u = std::sqrt(squared);
  double s = 5.0;
  if (model && !model->positions.empty()) {
    F3 lo{INFINITY, INFINITY, INFINITY};
    F3 hi{-INFINITY, -INFINITY, -INFINITY};
    for (const F3& p : model->positions)
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], p[i]);
        hi[i] = std::max(hi[i], p[i]);
      }
    const double d = std::hypot(double{hi[0]} - lo[0], double{hi[1]} - lo[1], double{hi[2]} - lo[2]);
    if (std::isfinite(d)) s = 0.05 * d;
  }
  if (u > 1e-30) return s / u;
  return std::nullopt;
}

std::shared_ptr<const quorlax::IsoSurface> optimized_shape_mesh(AppState& app) {
  SimulationState& state = *app.simulation;
  if (!state.show_optimised_shape) return nullptr;
  if (state.optimisation_job) return state.optimisation_job->latest ? state.optimisation_job->latest->shape : nullptr;
  if (!state.topology || !topology_results_current(app)) return nullptr;
  StudyTopologyResult& result = *state.topology;
  const double t = active_study(app).topology.threshold;
  if (!(std::fabs(result.shown_threshold - t) <= 1e-12) && result.densities) {
    result.shown_shape = std::make_shared<const quorlax::IsoSurface>(topology_shape_at(result.meshes, *result.densities, t));
    result.shown_threshold = t;
  }
  return result.shown_shape;
}

void refresh_result_display(AppState& app) {
  SimulationState& state = *app.simulation;
  const StudyScope scope = current_study_scope(app);
  if (std::shared_ptr<const quorlax::IsoSurface> shape = optimized_shape_mesh(app)) {
    std::string key = fmt::format("shape {}", static_cast<const void*>(shape.get()));
    if (key == state.result_display_key) return;
    state.result_display_key = std::move(key);
    state.display_holds = {shape};
    state.result_display_range.reset();
    const std::vector<FaceSegment> segments = face_segments(*scope);
    const std::uint32_t fallback = scope_face_end(*scope);
    auto mesh = std::make_shared<tessellate::DisplayMesh>(shape_display_mesh(
        *shape, [&](std::uint32_t label) { return remap_face_index(segments, fallback, label); }, fallback));
    render::set_scene_mesh_fitted(state.viewport, std::move(mesh));
    return;
  }
  const bool shown = simulation_results_current(app);
  std::string key = "skin";
  std::vector<std::shared_ptr<const void>> holds;
  for (const StudyBodyMesh& entry : state.meshes) {
    const auto* mesh = std::get_if<SharedFemMesh>(&entry.outcome);
    key += mesh && *mesh ? fmt::format(" {}", static_cast<const void*>(mesh->get())) : std::string(" -");
    if (mesh && *mesh) holds.push_back(*mesh);
  }
  const std::shared_ptr<const SolveOutcome> outcome = shown ? state.results->outcome : nullptr;
  key += fmt::format(" | {} {} {} {}", static_cast<const void*>(outcome.get()), state.show_element_edges,
                     static_cast<int>(state.result_quantity), static_cast<int>(state.deformation_mode));
  if (key == state.result_display_key) return;
  state.result_display_key = std::move(key);
  if (outcome) holds.push_back(outcome);
  // The key names records by address: holding them keeps those addresses from being reused meanwhile.
  state.display_holds = std::move(holds);

  std::span<const quorlax::Vec3> displacements;
  std::optional<double> scale;
  if (outcome && !outcome->solution.cases.empty()) {
    displacements = outcome->solution.cases.front().displacements;
    const tessellate::DisplayMesh* model =
        (app.edit_mode == EditMode::Assembly ? app.assembly_viewport.mesh : app.viewport.mesh).get();
    scale = deformation_scale(state.deformation_mode, displacements, model);
  }
  auto mesh = std::make_shared<tessellate::DisplayMesh>();
  std::vector<std::uint32_t> node_numbers;
  std::size_t skin = 0;
  bool quadratic = false;
  for (const StudyBodyMesh& entry : state.meshes)
    if (const auto* body = std::get_if<SharedFemMesh>(&entry.outcome); body && *body) {
      skin += (*body)->boundary_triangles.size();
      quadratic = quadratic || (*body)->quadratic;
    }
  const std::size_t vertices = skin * (quadratic ? 6 : 3);
  mesh->positions.reserve(vertices);
  mesh->normals.reserve(vertices);
  node_numbers.reserve(vertices);
  mesh->triangles.reserve(skin * (quadratic ? 12 : 3));
  mesh->triangle_faces.reserve(skin * (quadratic ? 4 : 1));
  std::uint32_t node_offset = 0;
  for (std::size_t i = 0; i < state.meshes.size(); ++i) {
    const auto* body = std::get_if<SharedFemMesh>(&state.meshes[i].outcome);
    if (!body || !*body) continue;
    SkinContext context;
    if (scale) {
      context.displacements = displacements;
      context.scale = *scale;
    }
    context.node_offset = node_offset;
    context.face_offset = i < scope->size() ? static_cast<std::uint32_t>((*scope)[i].face_start) : 0;
    context.edges = state.show_element_edges;
    result_surface_mesh(**body, context, *mesh, node_numbers);
    node_offset += static_cast<std::uint32_t>((*body)->nodes.size());
  }
  state.result_display_range.reset();
  if (outcome) {
    // Von Mises stresses are coloured straight from the solution; the other quantities are derived.
    std::vector<double> derived;
    std::span<const double> values;
    if (state.result_quantity == ShownQuantity::VonMises && !outcome->solution.cases.empty()) {
      values = outcome->solution.cases.front().von_mises;
    } else {
      derived = quantity_values(*outcome, state.result_quantity);
      values = derived;
    }
    if (const auto range = finite_range(values)) {
      const auto [low, high] = colour_range(*range, state.result_quantity);
      const auto& bands = linear_bands();
      mesh->colors.reserve(node_numbers.size());
      for (const std::uint32_t node : node_numbers)
        mesh->colors.push_back(bands[value_band(node < values.size() ? values[node] : low, low, high, state.result_quantity)]);
      state.result_display_range = std::pair{low, high};
    }
  }
  render::set_scene_mesh_fitted(state.viewport, std::move(mesh));
}

}  // namespace vx::app
