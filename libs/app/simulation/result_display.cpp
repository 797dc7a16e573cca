#include "app/simulation/result_display.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <fmt/format.h>

#include "app/state/app_state.hpp"
#include "features/made/mappings.hpp"
#include "render/scene_areas.hpp"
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

F3 flat_normal(const F3& p0, const F3& p1, const F3& p2) {
  const F3 n = cross(sub(p1, p0), sub(p2, p0));
  const float length = std::max(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1e-20f);
  return F3{n[0] / length, n[1] / length, n[2] / length};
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

using F4 = std::array<float, 4>;

// The vertex arrays of a large skin are written whole, past what a core's cache holds, and read by nothing
// before the frame draws them: stored past the caches, the lines written over are not fetched first. A
// small skin is stored as usual and stays cached for the frame. A colour takes one store when its array is
// 16-byte aligned, as the allocator hands it.
constexpr std::size_t kStreamedVertices = std::size_t{1} << 14;

struct VertexStores {
  bool streamed = false;
  bool aligned_colours = false;

  VertexStores(std::size_t vertices, const std::vector<F4>& colours)
      : streamed(vertices >= kStreamedVertices),
        aligned_colours(reinterpret_cast<std::uintptr_t>(colours.data()) % 16 == 0) {}

  void put(F3& at, const F3& v) const {
#if defined(__SSE2__)
    if (streamed) {
      int* p = reinterpret_cast<int*>(at.data());
      _mm_stream_si32(p, std::bit_cast<int>(v[0]));
      _mm_stream_si32(p + 1, std::bit_cast<int>(v[1]));
      _mm_stream_si32(p + 2, std::bit_cast<int>(v[2]));
      return;
    }
#endif
    at = v;
  }
  void put(F4& at, const F4& v) const {
#if defined(__SSE2__)
    if (streamed && aligned_colours) {
      _mm_stream_ps(at.data(), _mm_loadu_ps(v.data()));
      return;
    }
#endif
    at = v;
  }
  // Such stores are not ordered with the others: each task fences its own before the loop's join hands
  // the arrays to the calling thread.
  void fence() const {
#if defined(__SSE2__)
    if (streamed) _mm_sfence();
#endif
  }
};

// The flat normals of four triangles at once, each as `flat_normal` makes it: the same operations in the
// same order, so the same bits, one triangle in each lane.
class FourNormals {
 public:
  // Corners `a`, `b`, `c` of each of the four triangles.
  void operator()(const std::array<const F3*, 4>& a, const std::array<const F3*, 4>& b,
                  const std::array<const F3*, 4>& c, std::array<F3, 4>& out) const {
#if defined(__SSE2__)
    const Lanes p0 = lanes(a), p1 = lanes(b), p2 = lanes(c);
    const __m128 ax = _mm_sub_ps(p1.x, p0.x), ay = _mm_sub_ps(p1.y, p0.y), az = _mm_sub_ps(p1.z, p0.z);
    const __m128 bx = _mm_sub_ps(p2.x, p0.x), by = _mm_sub_ps(p2.y, p0.y), bz = _mm_sub_ps(p2.z, p0.z);
    const __m128 nx = _mm_sub_ps(_mm_mul_ps(ay, bz), _mm_mul_ps(az, by));
    const __m128 ny = _mm_sub_ps(_mm_mul_ps(az, bx), _mm_mul_ps(ax, bz));
    const __m128 nz = _mm_sub_ps(_mm_mul_ps(ax, by), _mm_mul_ps(ay, bx));
    const __m128 square = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz));
    // max(root, 1e-20) as std::max takes it: the root where it is not below the floor, NaN included.
    const __m128 length = _mm_max_ps(_mm_set1_ps(1e-20f), _mm_sqrt_ps(square));
    alignas(16) float x[4], y[4], z[4];
    _mm_store_ps(x, _mm_div_ps(nx, length));
    _mm_store_ps(y, _mm_div_ps(ny, length));
    _mm_store_ps(z, _mm_div_ps(nz, length));
    for (int t = 0; t < 4; ++t) out[t] = F3{x[t], y[t], z[t]};
#else
    for (int t = 0; t < 4; ++t) out[t] = flat_normal(*a[t], *b[t], *c[t]);
#endif
  }

 private:
#if defined(__SSE2__)
  struct Lanes {
    __m128 x, y, z;
  };
  static Lanes lanes(const std::array<const F3*, 4>& p) {
    return {_mm_set_ps((*p[3])[0], (*p[2])[0], (*p[1])[0], (*p[0])[0]),
            _mm_set_ps((*p[3])[1], (*p[2])[1], (*p[1])[1], (*p[0])[1]),
            _mm_set_ps((*p[3])[2], (*p[2])[2], (*p[1])[2], (*p[0])[2])};
  }
#endif
};

}  // namespace

namespace {

// Boundary triangles handed to one task of the skin loops.
constexpr std::size_t kSkinGrain = 512;

// Below these counts a loop runs on the calling thread: waking the pool costs more than the work. A
// skin triangle written is heavier than one value passed over.
constexpr std::size_t kParallelTriangles = 2048;
constexpr std::size_t kParallelValues = 1 << 18;

// `body` over [0, count) in blocks of `grain`, on the pool only from `parallel_from` items.
template <class Body>
void for_blocks(std::size_t count, std::size_t grain, std::size_t parallel_from, Body&& body) {
  if (count < parallel_from) {
    if (count) body(std::size_t{0}, count);
    return;
  }
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, grain),
                    [&](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
}

// `body(begin, end, partial)` folded over [0, count) from `identity`, the partials joined left to right;
// on the pool only from `parallel_from` items.
template <class T, class Body, class Join>
T reduce_blocks(std::size_t count, std::size_t grain, std::size_t parallel_from, T identity, Body&& body, Join&& join) {
  if (count < parallel_from) return body(std::size_t{0}, count, std::move(identity));
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, count, grain), std::move(identity),
      [&](const tbb::blocked_range<std::size_t>& r, T partial) { return body(r.begin(), r.end(), std::move(partial)); },
      join);
}

// The nodes of one boundary triangle in the order its sub-triangles first use them, with how many of them
// are distinct: the usual triangle has distinct nodes and shares them between its sub-triangles.
struct TriangleNodes {
  std::array<std::array<std::uint32_t, 3>, 4> subs{};
  std::size_t sub_count = 1;
  std::array<std::uint32_t, 6> order{};
  std::size_t count = 3;
  bool distinct = true;
};

TriangleNodes triangle_nodes(const quorlax::BoundaryTriangle& t, bool quadratic) {
  TriangleNodes n;
  if (quadratic) {
    n.subs = {{{t.corner0, t.mid01, t.mid20}, {t.mid01, t.corner1, t.mid12}, {t.mid20, t.mid12, t.corner2}, {t.mid01, t.mid12, t.mid20}}};
    n.sub_count = 4;
    n.order = {t.corner0, t.mid01, t.mid20, t.corner1, t.mid12, t.corner2};
    n.count = 6;
  } else {
    n.subs[0] = {t.corner0, t.corner1, t.corner2};
    n.order = {t.corner0, t.corner1, t.corner2, 0, 0, 0};
  }
  for (std::size_t i = 0; i < n.count && n.distinct; ++i)
    for (std::size_t j = i + 1; j < n.count; ++j) n.distinct = n.distinct && n.order[i] != n.order[j];
  return n;
}

// How many vertices the triangle adds: one per distinct node.
std::uint32_t triangle_vertex_count(const TriangleNodes& n) {
  if (n.distinct) return static_cast<std::uint32_t>(n.count);
  std::uint32_t distinct = 0;
  for (std::size_t i = 0; i < n.count; ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i; ++j) seen = seen || n.order[j] == n.order[i];
    distinct += seen ? 0 : 1;
  }
  return distinct;
}

}  // namespace

namespace {

// Where each boundary triangle's vertices start, the first at `base`; the last entry is the end.
std::vector<std::uint32_t> skin_starts(const quorlax::FemMesh& mesh, std::uint32_t base) {
  const std::vector<quorlax::BoundaryTriangle>& skin = mesh.boundary_triangles;
  const std::size_t count = skin.size();
  std::vector<std::uint32_t> starts(count + 1, 0);
  for_blocks(count, 8192, kParallelValues, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i != end; ++i)
      starts[i + 1] = triangle_vertex_count(triangle_nodes(skin[i], mesh.quadratic));
  });
  starts[0] = base;
  for (std::size_t i = 0; i < count; ++i) starts[i + 1] += starts[i];
  return starts;
}

// Where one body's skin goes in arrays already sized for it: its vertices from `starts`, their node
// numbers from `numbers_base` on, its triangles and their faces from the given offsets.
struct SkinPlace {
  std::span<const std::uint32_t> starts;
  std::size_t numbers_base = 0;
  std::size_t triangles_base = 0;
  std::size_t faces_base = 0;
};

// Writes the body's moved and flat-shaded skin into its place. Every triangle writes its own stretch of
// the arrays, so the skin is built in parallel and comes out the same as one pass in order would make it.
void fill_skin(const quorlax::FemMesh& mesh, const SkinContext& context, const SkinPlace& place,
               tessellate::DisplayMesh& out, std::vector<std::uint32_t>& node_numbers) {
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
  const std::vector<quorlax::BoundaryTriangle>& skin = mesh.boundary_triangles;
  const std::size_t count = skin.size();
  const std::size_t subs = mesh.quadratic ? 4 : 1;
  const std::uint32_t base = place.starts.front();
  for_blocks(count, kSkinGrain, kParallelTriangles, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i != end; ++i) {
      const TriangleNodes n = triangle_nodes(skin[i], mesh.quadratic);
      const std::uint32_t face = skin[i].face + context.face_offset;
      const std::uint32_t first = place.starts[i];
      std::uint32_t* triangle = out.triangles.data() + place.triangles_base + 3 * subs * i;
      std::uint32_t* faces = out.triangle_faces.data() + place.faces_base + subs * i;
      auto number_at = [&](std::uint32_t vertex) -> std::uint32_t& {
        return node_numbers[place.numbers_base + (vertex - base)];
      };
      if (n.distinct) {
        std::array<F3, 6> p{};
        for (std::size_t k = 0; k < n.count; ++k) p[k] = position(n.order[k]);
        std::array<F3, 6> normals{};
        if (mesh.quadratic) {
          const F3 n0 = flat_normal(p[0], p[1], p[2]), n1 = flat_normal(p[1], p[3], p[4]), n2 = flat_normal(p[2], p[4], p[5]);
          normals = {n0, n0, n0, n1, n1, n2};
        } else {
          normals[0] = normals[1] = normals[2] = flat_normal(p[0], p[1], p[2]);
        }
        for (std::size_t k = 0; k < n.count; ++k) {
          out.positions[first + k] = p[k];
          out.normals[first + k] = normals[k];
          number_at(first + static_cast<std::uint32_t>(k)) = n.order[k] + context.node_offset;
        }
        if (mesh.quadratic) {
          const std::uint32_t local[12] = {0, 1, 2, 1, 3, 4, 2, 4, 5, 1, 4, 2};
          for (std::size_t k = 0; k < 12; ++k) triangle[k] = first + local[k];
        } else {
          triangle[0] = first;
          triangle[1] = first + 1;
          triangle[2] = first + 2;
        }
      } else {
        // Vertices are shared within one boundary triangle only: each keeps the flat normal of the first
        // sub-triangle that uses it.
        std::array<std::pair<std::uint32_t, std::uint32_t>, 6> local{};
        std::size_t local_count = 0;
        std::uint32_t next = first;
        for (std::size_t s = 0; s < n.sub_count; ++s) {
          const F3 corners[3] = {position(n.subs[s][0]), position(n.subs[s][1]), position(n.subs[s][2])};
          const F3 normal = flat_normal(corners[0], corners[1], corners[2]);
          for (int c = 0; c < 3; ++c) {
            const std::uint32_t node = n.subs[s][c];
            std::optional<std::uint32_t> v;
            for (std::size_t k = 0; k < local_count && !v; ++k)
              if (local[k].first == node) v = local[k].second;
            if (!v) {
              v = next++;
              out.positions[*v] = corners[c];
              out.normals[*v] = normal;
              number_at(*v) = node + context.node_offset;
              if (local_count < local.size()) local[local_count++] = {node, *v};
            }
            triangle[3 * s + static_cast<std::size_t>(c)] = *v;
          }
        }
      }
      for (std::size_t s = 0; s < subs; ++s) faces[s] = face;
    }
  });
}

// Appends the body's element edges once each, in the triangles' order: a triangle's vertex of a node is
// the first of its stretch that carries the node.
void append_skin_edges(const quorlax::FemMesh& mesh, const SkinContext& context, const SkinPlace& place,
                       tessellate::DisplayMesh& out, const std::vector<std::uint32_t>& node_numbers) {
  const std::vector<quorlax::BoundaryTriangle>& skin = mesh.boundary_triangles;
  const std::uint32_t base = place.starts.front();
  std::unordered_set<std::uint64_t> drawn;
  for (std::size_t i = 0; i < skin.size(); ++i) {
    const quorlax::BoundaryTriangle& t = skin[i];
    auto vertex_of = [&](std::uint32_t node) {
      std::uint32_t v = place.starts[i];
      while (v + 1 < place.starts[i + 1] && node_numbers[place.numbers_base + (v - base)] != node + context.node_offset) ++v;
      return v;
    };
    const std::array<std::array<std::uint32_t, 3>, 3> sides = {
        {{t.corner0, t.mid01, t.corner1}, {t.corner1, t.mid12, t.corner2}, {t.corner2, t.mid20, t.corner0}}};
    for (const auto& [a, mid, b] : sides) {
      const std::uint64_t key = (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
      if (!drawn.insert(key).second) continue;
      const std::uint32_t va = vertex_of(a);
      const std::uint32_t vb = vertex_of(b);
      if (mesh.quadratic) {
        const std::uint32_t vm = vertex_of(mid);
        out.edges.push_back({va, vm});
        out.edges.push_back({vm, vb});
      } else {
        out.edges.push_back({va, vb});
      }
    }
  }
}

}  // namespace

void result_surface_mesh(const quorlax::FemMesh& mesh, const SkinContext& context, tessellate::DisplayMesh& out,
                         std::vector<std::uint32_t>& node_numbers) {
  const std::size_t subs = mesh.quadratic ? 4 : 1;
  const std::size_t count = mesh.boundary_triangles.size();
  const std::vector<std::uint32_t> starts = skin_starts(mesh, static_cast<std::uint32_t>(out.positions.size()));
  const SkinPlace place{starts, node_numbers.size(), out.triangles.size(), out.triangle_faces.size()};
  const std::size_t vertices = starts.back();
  out.positions.resize(vertices);
  out.normals.resize(vertices);
  node_numbers.resize(place.numbers_base + (vertices - starts.front()));
  out.triangles.resize(place.triangles_base + 3 * subs * count);
  out.triangle_faces.resize(place.faces_base + subs * count);
  fill_skin(mesh, context, place, out, node_numbers);
  if (context.edges) append_skin_edges(mesh, context, place, out, node_numbers);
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

// The smallest and largest finite value. The halves are joined left to right and a tie keeps the earlier
// value, so the parallel answer is the one a single pass gives (a -0 before a 0 stays -0).
struct Extent {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
};

Extent join_extents(const Extent& left, const Extent& right) {
  return {right.low < left.low ? right.low : left.low, right.high > left.high ? right.high : left.high};
}

// The largest squared length of the displacements.
double largest_squared(std::span<const quorlax::Vec3> displacements) {
  return reduce_blocks(
      displacements.size(), 8192, kParallelValues, 0.0,
      [&](std::size_t begin, std::size_t end, double largest) {
        for (std::size_t i = begin; i != end; ++i) {
          const quorlax::Vec3& d = displacements[i];
          const double n = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
          if (n > largest) largest = n;
        }
        return largest;
      },
      [](double a, double b) { return b > a ? b : a; });
}

std::optional<std::pair<double, double>> finite_range(std::span<const double> values) {
  const Extent e = reduce_blocks(
      values.size(), 8192, kParallelValues, Extent{},
      [&](std::size_t begin, std::size_t end, Extent part) {
        for (std::size_t i = begin; i != end; ++i)
          if (const double v = values[i]; std::isfinite(v)) {
            part.low = std::min(part.low, v);
            part.high = std::max(part.high, v);
          }
        return part;
      },
      join_extents);
  if (e.low > e.high) return std::nullopt;
  return std::pair{e.low, e.high};
}

}  // namespace

std::optional<std::pair<double, double>> result_range(const AppState& app, ShownQuantity quantity) {
  const std::optional<StudyResults>& results = app.simulation->results;
  if (!results || !results->outcome) return std::nullopt;
  const SolveOutcome& outcome = *results->outcome;
  if (outcome.ranges_known) return outcome.ranges[static_cast<std::size_t>(quantity)];
  return finite_range(quantity_values(outcome, quantity));
}

void fill_result_ranges(SolveOutcome& outcome) {
  for (const ShownQuantity q : {ShownQuantity::Displacement, ShownQuantity::VonMises, ShownQuantity::MaxPrincipal,
                                ShownQuantity::MinPrincipal, ShownQuantity::Safety})
    outcome.ranges[static_cast<std::size_t>(q)] = finite_range(quantity_values(outcome, q));
  outcome.largest_displacement_squared =
      outcome.solution.cases.empty() ? 0.0 : largest_squared(outcome.solution.cases.front().displacements);
  outcome.ranges_known = true;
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
  // A NaN value keeps its NaN through std::min and takes band 0 below, whatever the quantity.
  double t = high > low ? (std::min(v, high) - low) / (high - low) : 0.5;
  if (quantity == ShownQuantity::Safety) t = 1.0 - t;
  if (std::isnan(t)) return 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::min<std::size_t>(static_cast<std::size_t>(std::floor(12.0 * t)), 11);
}

namespace {

// The doubles in their order as integers (-0 and 0 both 0), and back.
std::int64_t ordered_key(double v) {
  const auto bits = std::bit_cast<std::int64_t>(v);
  return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
}
double ordered_value(std::int64_t key) {
  return std::bit_cast<double>(key < 0 ? std::numeric_limits<std::int64_t>::min() - key : key);
}

}  // namespace

ValueBands value_bands(double low, double high, ShownQuantity quantity) {
  ValueBands bands;
  bands.falling = quantity == ShownQuantity::Safety;
  if (!(high > low)) {
    bands.flat = true;
    return bands;
  }
  // -inf is in band 0 and +inf in band 11 (reversed for the safety factor): each bound lies between.
  for (std::size_t k = 1; k <= 11; ++k) {
    auto reached = [&](std::int64_t key) {
      const std::size_t band = value_band(ordered_value(key), low, high, quantity);
      return bands.falling ? band < k : band >= k;
    };
    std::uint64_t below = static_cast<std::uint64_t>(ordered_key(-INFINITY));
    std::uint64_t above = static_cast<std::uint64_t>(ordered_key(INFINITY));
    // The bound lies within a few doubles of where the band's share of the range ends: steps doubling
    // away from there bracket it closely before the bisection. The band rises with the value wherever
    // the range's width is finite (else the guess is not), so any bracket leads to the same bound.
    const double share = static_cast<double>(k) / 12.0;
    if (const double guess = low + (bands.falling ? 1.0 - share : share) * (high - low); std::isfinite(guess)) {
      const auto at = static_cast<std::uint64_t>(ordered_key(guess));
      const bool up = !reached(static_cast<std::int64_t>(at));
      (up ? below : above) = at;
      std::uint64_t step = 1;
      for (int i = 0; i < 62 && step < (up ? above - at : at - below); ++i, step <<= 1) {
        const std::uint64_t next = up ? at + step : at - step;
        if (reached(static_cast<std::int64_t>(next)) == up) {
          (up ? above : below) = next;
          break;
        }
        (up ? below : above) = next;
      }
    }
    while (above - below > 1) {
      const std::uint64_t mid = below + (above - below) / 2;
      (reached(static_cast<std::int64_t>(mid)) ? above : below) = mid;
    }
    bands.cuts[k - 1] = ordered_value(static_cast<std::int64_t>(above));
  }
  return bands;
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
  // The safety factor runs from red at its low end.
  return features::result_colour_bands(quantity == ShownQuantity::Safety)[std::min<std::size_t>(band, 11)];
}

std::pair<double, double> colour_range(std::pair<double, double> range, ShownQuantity quantity) {
  if (quantity != ShownQuantity::Safety) return range;
  return {range.first, std::max(std::min(range.second, 10.0 * range.first), range.first)};
}

namespace {

using ViewBox = std::array<F3, 2>;

// The box of the positions, none without any; a tie keeps the earlier value, so the halves joined left to
// right give what one pass in order gives.
std::optional<ViewBox> positions_box(std::span<const F3> positions) {
  if (positions.empty()) return std::nullopt;
  const ViewBox empty{F3{INFINITY, INFINITY, INFINITY}, F3{-INFINITY, -INFINITY, -INFINITY}};
  return reduce_blocks(
      positions.size(), 8192, kParallelValues, empty,
      [&](std::size_t begin, std::size_t end, ViewBox box) {
        for (std::size_t k = begin; k != end; ++k)
          for (int i = 0; i < 3; ++i) {
            box[0][i] = std::min(box[0][i], positions[k][i]);
            box[1][i] = std::max(box[1][i], positions[k][i]);
          }
        return box;
      },
      [](ViewBox a, const ViewBox& b) {
        for (int i = 0; i < 3; ++i) {
          a[0][i] = b[0][i] < a[0][i] ? b[0][i] : a[0][i];
          a[1][i] = b[1][i] > a[1][i] ? b[1][i] : a[1][i];
        }
        return a;
      });
}

// `squared` is asked for only by the scaled view.
template <class Squared>
std::optional<double> scale_for(DeformationMode mode, Squared&& squared, const std::optional<ViewBox>& model_box) {
  switch (mode) {
    case DeformationMode::None: return std::nullopt;
    case DeformationMode::True: return 1.0;
    case DeformationMode::Scaled: break;
  }
  // The largest length from the largest square: one root.
  const double u = std::sqrt(squared());
  double s = 5.0;
  if (model_box) {
    const auto& [lo, hi] = *model_box;
    const double d = std::hypot(double{hi[0]} - lo[0], double{hi[1]} - lo[1], double{hi[2]} - lo[2]);
    if (std::isfinite(d)) s = 0.05 * d;
  }
  if (u > 1e-30) return s / u;
  return std::nullopt;
}

}  // namespace

std::optional<double> deformation_scale(DeformationMode mode, std::span<const quorlax::Vec3> displacements,
                                        const tessellate::DisplayMesh* model) {
  return scale_for(
      mode, [&] { return largest_squared(displacements); },
      mode == DeformationMode::Scaled && model ? positions_box(model->positions) : std::nullopt);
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

namespace {

// Installs a new view: framed again when the model's box is not the one the view was framed on (the
// selection and hover go with it), else under the user's camera. Nothing reads the face areas of this
// view, so they are not summed for every solve.
void show_result_mesh(SimulationState& state, std::shared_ptr<const tessellate::DisplayMesh> mesh,
                      std::optional<ViewBox> extent, bool recoloured) {
  if (!extent) extent = positions_box(mesh->positions);
  if (extent != state.framed_extent) {
    state.framed_extent = extent;
    render::set_scene_mesh_fitted(state.viewport, std::move(mesh), render::FaceAreas::Skipped);
  } else if (recoloured) {
    render::set_scene_mesh_recoloured(state.viewport, std::move(mesh));
  } else {
    render::set_scene_mesh(state.viewport, std::move(mesh), render::FaceAreas::Skipped);
  }
}

// The skin's distinct nodes in ascending order, every vertex's place among them, and where each body's
// nodes start among them (the bodies' nodes are numbered one body after the other). In node order, a
// move or a colouring reads the solution's arrays forwards instead of jumping about them.
void index_skin_nodes(ResultSkinCache& cache, std::size_t node_count, std::span<const std::uint32_t> body_node_starts) {
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> slot_of(node_count, kNone);
  for (const std::uint32_t node : cache.node_numbers)
    if (node < node_count) slot_of[node] = 0;
  cache.skin_nodes.clear();
  cache.body_slots.clear();
  std::size_t body = 0;
  for (std::uint32_t node = 0; node < node_count; ++node) {
    while (body < body_node_starts.size() && body_node_starts[body] <= node) {
      cache.body_slots.push_back(cache.skin_nodes.size());
      ++body;
    }
    if (slot_of[node] == kNone) continue;
    slot_of[node] = static_cast<std::uint32_t>(cache.skin_nodes.size());
    cache.skin_nodes.push_back(node);
  }
  while (cache.body_slots.size() <= body_node_starts.size()) cache.body_slots.push_back(cache.skin_nodes.size());
  cache.vertex_slots.resize(cache.node_numbers.size());
  for (std::size_t v = 0; v < cache.node_numbers.size(); ++v) {
    const std::uint32_t node = cache.node_numbers[v];
    if (node >= node_count) {  // cannot happen for a sound mesh: such a vertex takes the low end
      cache.vertex_slots[v] = static_cast<std::uint32_t>(cache.skin_nodes.size());
      cache.skin_nodes.push_back(node);
      continue;
    }
    cache.vertex_slots[v] = slot_of[node];
  }
}

// A body of the shown skin: its mesh, where its nodes start in the global numbering, its first face.
struct ShownBody {
  const quorlax::FemMesh* mesh = nullptr;
  std::uint32_t node_offset = 0;
  std::uint32_t face_offset = 0;
};

// Each skin node's undeformed position, in the order of `skin_nodes`.
void keep_rest_positions(std::span<const ShownBody> bodies, ResultSkinCache& cache) {
  const std::vector<std::uint32_t>& nodes = cache.skin_nodes;
  cache.rest_nodes.assign(nodes.size(), std::array<double, 3>{});
  cache.stray_slots.clear();
  for (std::size_t b = 0; b < bodies.size() && b + 1 < cache.body_slots.size(); ++b) {
    const quorlax::FemMesh& mesh = *bodies[b].mesh;
    for (std::size_t s = cache.body_slots[b]; s < cache.body_slots[b + 1]; ++s) {
      const std::uint32_t local = nodes[s] - bodies[b].node_offset;
      if (local < mesh.nodes.size()) {
        cache.rest_nodes[s] = mesh.nodes[local];
      } else {
        cache.stray_slots.push_back(s);
      }
    }
  }
}

// A quantity's value at one node of the first load case, as `nodal_result_field` makes it for every node
// (or read from that field when it was made): the view needs it at the skin's nodes only.
struct NodeValues {
  const quorlax::LoadCaseResult* c = nullptr;
  ShownQuantity quantity = ShownQuantity::VonMises;
  std::span<const std::uint32_t> offsets;
  std::span<const double> yield;
  std::span<const double> all;  // the whole field, when it was made

  std::size_t size() const {
    if (!c) return all.size();
    switch (quantity) {
      case ShownQuantity::Displacement: return c->displacements.size();
      case ShownQuantity::MaxPrincipal:
      case ShownQuantity::MinPrincipal: return c->principal.size();
      case ShownQuantity::VonMises:
      case ShownQuantity::Safety: break;
    }
    return c->von_mises.size();
  }
  // The value of a node below `size()`.
  double at(std::uint32_t node) const {
    if (!c) return all[node];
    switch (quantity) {
      case ShownQuantity::Displacement: {
        const quorlax::Vec3& d = c->displacements[node];
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      }
      case ShownQuantity::VonMises: return c->von_mises[node];
      case ShownQuantity::MaxPrincipal: return c->principal[node][0];
      case ShownQuantity::MinPrincipal: return c->principal[node][2];
      case ShownQuantity::Safety: {
        const auto after = std::upper_bound(offsets.begin(), offsets.end(), node);
        if (after == offsets.begin() || after == offsets.end()) return std::numeric_limits<double>::infinity();
        const std::size_t b = static_cast<std::size_t>(after - offsets.begin()) - 1;
        const double y = b < yield.size() ? yield[b] : 0.0;
        return c->von_mises[node] > 1e-12 ? y / c->von_mises[node] : std::numeric_limits<double>::infinity();
      }
    }
    return c->von_mises[node];
  }
  // Calls `f(value, address)` with the readers of this quantity alone, for nodes below `size()`: `at`, and
  // where it reads the node's value first, to fetch it ahead. A sweep over many nodes picks its array once
  // instead of at every node.
  template <class F>
  void read(F&& f) const {
    if (!c) {
      const double* a = all.data();
      return f([a](std::uint32_t n) { return a[n]; }, [a](std::uint32_t n) -> const void* { return a + n; });
    }
    switch (quantity) {
      case ShownQuantity::Displacement: {
        const quorlax::Vec3* d = c->displacements.data();
        return f(
            [d](std::uint32_t n) {
              const quorlax::Vec3& v = d[n];
              return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            },
            [d](std::uint32_t n) -> const void* { return d + n; });
      }
      case ShownQuantity::VonMises: {
        const double* v = c->von_mises.data();
        return f([v](std::uint32_t n) { return v[n]; }, [v](std::uint32_t n) -> const void* { return v + n; });
      }
      case ShownQuantity::MaxPrincipal:
      case ShownQuantity::MinPrincipal: {
        const std::array<double, 3>* p = c->principal.data();
        const std::size_t k = quantity == ShownQuantity::MaxPrincipal ? 0 : 2;
        return f([p, k](std::uint32_t n) { return p[n][k]; }, [p](std::uint32_t n) -> const void* { return p + n; });
      }
      case ShownQuantity::Safety: break;
    }
    const double* v = c->von_mises.data();
    return f([this](std::uint32_t n) { return at(n); }, [v](std::uint32_t n) -> const void* { return v + n; });
  }
};

// The move's loops wait on memory more than they compute (the skin nodes' scattered displacements, a
// megabyte and a half of vertices written): split over the pool from a few thousand skin nodes or a
// thousand triangles, where more cores fetching and storing at once outweigh waking the pool.
constexpr std::size_t kMoveGrain = 1024;
constexpr std::size_t kParallelMove = 4096;
constexpr std::size_t kParallelMoveTriangles = 1024;
constexpr std::size_t kFetchAhead = 16;
// A colour stored is lighter than a triangle moved: a recolouring's vertices go in larger blocks.
constexpr std::size_t kColourGrain = 4096;
constexpr std::size_t kParallelColours = 8192;

// The field a skin is coloured by, with its colour range.
struct Colouring {
  NodeValues values;
  double low = 0.0;
  ValueBands band_of;
};

// Colours every vertex by the band of its node's value: each node's band once, then the band's colour to
// each of its vertices. Both wait on memory (the nodes' scattered values, the colours stored) as the move
// does, and go on the pool from as few items.
void colour_skin(tessellate::DisplayMesh& mesh, ResultSkinCache& cache, const Colouring& colouring) {
  const auto& bands = linear_bands();
  const NodeValues& values = colouring.values;
  const ValueBands band_of = colouring.band_of;
  const double low = colouring.low;
  const std::vector<std::uint32_t>& nodes = cache.skin_nodes;
  std::vector<std::uint8_t>& band = cache.node_bands;
  band.resize(nodes.size());
  const std::size_t limit = values.size();
  for_blocks(nodes.size(), kMoveGrain, kParallelMove, [&](std::size_t begin, std::size_t end) {
    values.read([&](auto&& value_of, auto&& address_of) {
      for (std::size_t s = begin; s != end; ++s) {
        if (s + kFetchAhead < end)
          if (const std::uint32_t ahead = nodes[s + kFetchAhead]; ahead < limit) __builtin_prefetch(address_of(ahead));
        const std::uint32_t node = nodes[s];
        band[s] = band_of(node < limit ? value_of(node) : low);
      }
    });
  });
  const std::vector<std::uint32_t>& slots = cache.vertex_slots;
  mesh.colors.resize(slots.size());
  const VertexStores stores(slots.size(), mesh.colors);
  for_blocks(slots.size(), kColourGrain, kParallelColours, [&](std::size_t begin, std::size_t end) {
    for (std::size_t v = begin; v != end; ++v) stores.put(mesh.colors[v], bands[band[slots[v]]]);
    stores.fence();
  });
}

// Moves the kept layout's vertices to a new solve: each skin node moved (and banded) once, then every
// triangle's positions, flat normals and colours in one pass over the flat arrays; the positions and
// normals `fill_skin` writes.
void move_skin(std::span<const ShownBody> bodies, ResultSkinCache& cache,
               std::span<const quorlax::Vec3> displacements, std::optional<double> scale,
               const std::optional<Colouring>& colouring, tessellate::DisplayMesh& out) {
  const std::vector<std::uint32_t>& nodes = cache.skin_nodes;
  const std::vector<std::uint32_t>& slots = cache.vertex_slots;
  std::vector<F3>& moved = cache.moved_nodes;
  std::vector<std::uint8_t>& band = cache.node_bands;
  moved.resize(nodes.size());
  if (colouring) band.resize(nodes.size());
  const std::size_t vertices = slots.size();
  out.positions.resize(vertices);
  out.normals.resize(vertices);
  if (colouring) {
    out.colors.resize(vertices);
  } else {
    out.colors.clear();
  }
  const auto& colours = linear_bands();
  const VertexStores stores(vertices, out.colors);
  // Nodes past every body (none in a sound mesh) stay where nothing is, at the low end.
  for (std::size_t s = cache.body_slots.back(); s < nodes.size(); ++s) {
    moved[s] = F3{};
    if (colouring) band[s] = colouring->band_of(colouring->low);
  }
  const double factor = scale.value_or(0.0);
  const std::span<const quorlax::Vec3> shift = scale ? displacements : std::span<const quorlax::Vec3>{};
  for (std::size_t b = 0; b < bodies.size(); ++b) {
    const quorlax::FemMesh& mesh = *bodies[b].mesh;
    const std::uint32_t offset = bodies[b].node_offset;
    auto position = [&](std::uint32_t node) {
      const quorlax::Point& p = mesh.nodes[node];
      const std::size_t global = std::size_t{node} + offset;
      if (global < shift.size()) {
        const quorlax::Vec3& d = shift[global];
        return F3{static_cast<float>(p[0] + factor * d[0]), static_cast<float>(p[1] + factor * d[1]),
                  static_cast<float>(p[2] + factor * d[2])};
      }
      return F3{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    };
    const std::size_t first_slot = cache.body_slots[b];
    const std::size_t slot_count = cache.body_slots[b + 1] - first_slot;
    const std::array<double, 3>* rest = cache.rest_nodes.data();
    for_blocks(slot_count, kMoveGrain, kParallelMove, [&](std::size_t begin, std::size_t end) {
      // The block's arrays and figures in locals: its stores cannot then change them, so they stay in
      // registers (the band bounds among them) instead of being read again at every node.
      const std::uint32_t* const node_at = nodes.data();
      const std::array<double, 3>* const rest_at = rest;
      F3* const moved_at = moved.data();
      std::uint8_t* const band_at = band.data();
      const quorlax::Vec3* const shift_at = shift.data();
      const std::size_t shifted = shift.size();
      const double by = factor;
      const std::size_t from = first_slot + begin, stop = first_slot + end;
      // `coloured` and the readers fixed for the whole block: the loop asks nothing else per node.
      auto sweep = [&](auto coloured, auto value_of, auto address_of, std::size_t limit, const ValueBands band_of,
                       const double low) {
        for (std::size_t s = from; s != stop; ++s) {
          // The skin's nodes are a sparse rising part of all nodes, a pattern the processor's own prefetch
          // misses: their displacements and values are fetched a few nodes ahead.
          if (s + kFetchAhead < stop) {
            const std::uint32_t ahead = node_at[s + kFetchAhead];
            if (ahead < shifted) __builtin_prefetch(shift_at + ahead);
            if constexpr (coloured)
              if (ahead < limit) __builtin_prefetch(address_of(ahead));
          }
          const std::uint32_t node = node_at[s];
          const std::array<double, 3>& p = rest_at[s];
          if (node < shifted) {
            const quorlax::Vec3& d = shift_at[node];
            moved_at[s] = F3{static_cast<float>(p[0] + by * d[0]), static_cast<float>(p[1] + by * d[1]),
                             static_cast<float>(p[2] + by * d[2])};
          } else {
            moved_at[s] = F3{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
          }
          if constexpr (coloured) band_at[s] = band_of(node < limit ? value_of(node) : low);
        }
      };
      if (colouring) {
        colouring->values.read([&](auto value_of, auto address_of) {
          sweep(std::true_type{}, value_of, address_of, colouring->values.size(), colouring->band_of, colouring->low);
        });
      } else {
        auto none = [](std::uint32_t) { return 0.0; };
        auto nowhere = [](std::uint32_t) -> const void* { return nullptr; };
        sweep(std::false_type{}, none, nowhere, 0, ValueBands{}, 0.0);
      }
    });
    for (const std::size_t s : cache.stray_slots)
      if (s >= first_slot && s < first_slot + slot_count) moved[s] = F3{};
    const std::vector<std::uint32_t>& starts = cache.body_starts[b];
    const std::vector<quorlax::BoundaryTriangle>& skin = mesh.boundary_triangles;
    const std::uint32_t full = mesh.quadratic ? 6 : 3;
    // A block's vertices take their node's moved place and colour in one sweep; then the flat normals,
    // four whole triangles at a time, and those of the triangles that repeat a node one by one.
    for_blocks(skin.size(), kSkinGrain, kParallelMoveTriangles, [&](std::size_t begin, std::size_t end) {
      // The arrays in locals, which the stores cannot change: read once, not at every vertex.
      F3* const positions = out.positions.data();
      F3* const normal_at = out.normals.data();
      F4* const colour_at = out.colors.data();
      const std::uint32_t* const slot_at = slots.data();
      const std::uint32_t* const start_at = starts.data();
      const F3* const moved_at = moved.data();
      const std::uint8_t* const band_at = band.data();
      const bool quadratic = mesh.quadratic;
      const VertexStores store = stores;
      const std::uint32_t stop = start_at[end];
      for (std::uint32_t v = start_at[begin]; v != stop; ++v) store.put(positions[v], moved_at[slot_at[v]]);
      if (colouring)
        for (std::uint32_t v = start_at[begin]; v != stop; ++v) store.put(colour_at[v], colours[band_at[slot_at[v]]]);
      auto corner = [&](std::uint32_t first, std::uint32_t k) { return &moved_at[slot_at[first + k]]; };
      // The sub-triangles' corners among a whole triangle's vertices and the vertices that take each one's
      // normal: a vertex keeps the normal of the first sub-triangle that uses it.
      static constexpr std::uint32_t kQuadraticSubs[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
      static constexpr std::uint32_t kQuadraticOwners[6] = {0, 0, 0, 1, 1, 2};
      const std::size_t normal_count = quadratic ? 3 : 1;
      auto put_normals = [&](std::uint32_t first, const F3* normals) {
        if (quadratic) {
          for (std::uint32_t k = 0; k < 6; ++k) store.put(normal_at[first + k], normals[kQuadraticOwners[k]]);
        } else {
          for (std::uint32_t k = 0; k < 3; ++k) store.put(normal_at[first + k], normals[0]);
        }
      };
      const FourNormals four;
      std::array<std::uint32_t, 4> group{};
      std::size_t grouped = 0;
      for (std::size_t i = begin; i != end; ++i) {
        const std::uint32_t first = start_at[i];
        const std::uint32_t count = start_at[i + 1] - first;
        if (count == full) {
          group[grouped++] = first;
          if (grouped < 4) continue;
          grouped = 0;
          std::array<std::array<F3, 4>, 3> normals{};
          for (std::size_t n = 0; n < normal_count; ++n) {
            std::array<std::array<const F3*, 4>, 3> corners{};
            for (std::size_t t = 0; t < 4; ++t)
              for (std::size_t c = 0; c < 3; ++c) corners[c][t] = corner(group[t], kQuadraticSubs[n][c]);
            four(corners[0], corners[1], corners[2], normals[n]);
          }
          for (std::size_t t = 0; t < 4; ++t) {
            const F3 own[3] = {normals[0][t], normals[1][t], normals[2][t]};
            put_normals(group[t], own);
          }
          continue;
        }
        // A triangle that repeats a node: its normals again as `fill_skin` makes them, its vertices in the
        // order its sub-triangles first use their nodes.
        const TriangleNodes n = triangle_nodes(skin[i], quadratic);
        std::array<std::uint32_t, 6> seen{};
        std::uint32_t next = 0;
        for (std::size_t sub = 0; sub < n.sub_count; ++sub) {
          const F3 normal = flat_normal(position(n.subs[sub][0]), position(n.subs[sub][1]), position(n.subs[sub][2]));
          for (int c = 0; c < 3; ++c) {
            const std::uint32_t node = n.subs[sub][c];
            if (std::find(seen.begin(), seen.begin() + next, node) != seen.begin() + next || next >= count) continue;
            seen[next] = node;
            store.put(normal_at[first + next], normal);
            ++next;
          }
        }
      }
      for (std::size_t t = 0; t < grouped; ++t) {
        F3 own[3]{};
        for (std::size_t n = 0; n < normal_count; ++n)
          own[n] = flat_normal(*corner(group[t], kQuadraticSubs[n][0]), *corner(group[t], kQuadraticSubs[n][1]),
                               *corner(group[t], kQuadraticSubs[n][2]));
        put_normals(group[t], own);
      }
      store.fence();
    });
  }
}

}  // namespace

void refresh_result_display(AppState& app) {
  SimulationState& state = *app.simulation;
  const StudyScope scope = current_study_scope(app);
  // The view is framed on the model: on the part's (or the assembly's) mesh, which names it in the keys.
  const std::shared_ptr<const tessellate::DisplayMesh> model =
      app.edit_mode == EditMode::Assembly ? app.assembly_viewport.mesh : app.viewport.mesh;
  ResultSkinCache& cache = state.skin_cache;
  auto box_of_model = [&]() -> std::optional<ViewBox> {
    if (!model) return std::nullopt;
    if (cache.boxed_model.lock() != model) {
      cache.model_box = positions_box(model->positions);
      cache.boxed_model = model;
    }
    return cache.model_box;
  };
  if (std::shared_ptr<const quorlax::IsoSurface> shape = optimized_shape_mesh(app)) {
    std::string key = fmt::format("shape {} {}", static_cast<const void*>(shape.get()), static_cast<const void*>(model.get()));
    if (key == state.result_display_key) return;
    state.result_display_key = std::move(key);
    release_elsewhere(std::exchange(state.display_holds, {shape, model}));
    state.result_display_range.reset();
    const std::vector<FaceSegment> segments = face_segments(*scope);
    const std::uint32_t fallback = scope_face_end(*scope);
    auto mesh = std::make_shared<tessellate::DisplayMesh>(shape_display_mesh(
        *shape, [&](std::uint32_t label) { return remap_face_index(segments, fallback, label); }, fallback));
    show_result_mesh(state, std::move(mesh), box_of_model(), false);
    return;
  }
  // Results out of date still colour the meshes they were made on; a new mesh shows plain.
  const bool shown = simulation_results_shown(app);
  std::string layout_key = "skin";
  std::vector<std::shared_ptr<const void>> holds;
  std::vector<ShownBody> bodies;
  std::uint32_t node_count = 0;
  for (std::size_t i = 0; i < state.meshes.size(); ++i) {
    const auto* mesh = std::get_if<SharedFemMesh>(&state.meshes[i].outcome);
    const std::size_t face_start = i < scope->size() ? (*scope)[i].face_start : 0;
    if (!mesh || !*mesh) {
      layout_key += " -";
      continue;
    }
    layout_key += fmt::format(" {}@{}", static_cast<const void*>(mesh->get()), face_start);
    holds.push_back(*mesh);
    bodies.push_back({mesh->get(), node_count, static_cast<std::uint32_t>(face_start)});
    node_count += static_cast<std::uint32_t>((*mesh)->nodes.size());
  }
  layout_key += fmt::format(" {}", state.show_element_edges);
  const std::shared_ptr<const SolveOutcome> outcome = shown ? state.results->outcome : nullptr;
  std::string key = fmt::format("{} | {} {} {} {}", layout_key, static_cast<const void*>(outcome.get()),
                                static_cast<const void*>(model.get()), static_cast<int>(state.deformation_mode),
                                static_cast<int>(state.result_quantity));
  if (key == state.result_display_key) return;
  state.result_display_key = key;
  if (outcome) holds.push_back(outcome);
  if (model) holds.push_back(model);
  // The key names records by address: holding them keeps those addresses from being reused meanwhile.
  std::swap(state.display_holds, holds);
  release_elsewhere(std::move(holds));
  if (state.shown_skin && cache.shown_key == key && state.viewport.mesh == state.shown_skin) {
    state.result_display_range = cache.shown_range;
    return;
  }

  const std::optional<ViewBox> model_box = box_of_model();
  std::span<const quorlax::Vec3> displacements;
  std::optional<double> scale;
  if (outcome && !outcome->solution.cases.empty()) {
    displacements = outcome->solution.cases.front().displacements;
    scale = scale_for(
        state.deformation_mode,
        [&] { return outcome->ranges_known ? outcome->largest_displacement_squared : largest_squared(displacements); },
        model_box);
  }
  // The moved geometry follows from the displacements and their scale only: without a deformation the
  // skin stands where the mesh puts it, so a new solve (or stale results) only recolours it.
  const std::string geometry_key =
      scale ? fmt::format("{} | {} {:x}", layout_key, static_cast<const void*>(outcome.get()),
                          std::bit_cast<std::uint64_t>(*scale))
            : fmt::format("{} | rest", layout_key);

  // The new skin takes the storage of the shown one when nothing else holds it (no copy, no allocation),
  // and what stands of it (the layout, the moved geometry) when another holder keeps the shown one.
  const bool same_layout = state.shown_skin && cache.layout_key == layout_key;
  const bool keep_geometry = same_layout && cache.geometry_key == geometry_key;
  std::shared_ptr<tessellate::DisplayMesh> old = std::move(state.shown_skin);
  const bool shown_was_skin = old && state.viewport.mesh == old;
  if (shown_was_skin) state.viewport.mesh.reset();
  std::shared_ptr<tessellate::DisplayMesh> mesh;
  if (old && old.use_count() == 1) {
    mesh = std::make_shared<tessellate::DisplayMesh>(std::move(*old));
  } else {
    mesh = std::make_shared<tessellate::DisplayMesh>();
    if (same_layout) {
      mesh->triangles = old->triangles;
      mesh->triangle_faces = old->triangle_faces;
      mesh->edges = old->edges;
    }
    if (keep_geometry) {
      mesh->positions = old->positions;
      mesh->normals = old->normals;
    }
  }
  old.reset();

  // The colours' field, read at the skin's nodes when the solve found its range, else made whole for it.
  std::vector<double> derived;
  std::optional<Colouring> colouring;
  state.result_display_range.reset();
  if (outcome && !outcome->solution.cases.empty()) {
    NodeValues values;
    std::optional<std::pair<double, double>> range;
    if (outcome->ranges_known) {
      values = NodeValues{&outcome->solution.cases.front(), state.result_quantity, outcome->solution.body_node_offsets,
                          outcome->yield_strengths, {}};
      range = outcome->ranges[static_cast<std::size_t>(state.result_quantity)];
    } else {
      derived = quantity_values(*outcome, state.result_quantity);
      values.all = derived;
      range = finite_range(derived);
    }
    if (range) {
      const auto [low, high] = colour_range(*range, state.result_quantity);
      colouring = Colouring{values, low, value_bands(low, high, state.result_quantity)};
      state.result_display_range = std::pair{low, high};
    }
  }

  bool coloured = false;
  if (!keep_geometry) {
    if (same_layout) {
      move_skin(bodies, cache, displacements, scale, colouring, *mesh);
      coloured = colouring.has_value();
    } else {
      // Every body's place first, then the arrays sized once (kept storage of the same size is written
      // over as it stands), then the bodies written in parallel.
      std::vector<SkinContext> contexts;
      std::vector<SkinPlace> places;
      cache.body_starts.clear();
      std::size_t vertices = 0, triangles = 0, faces = 0;
      for (const ShownBody& body : bodies) {
        SkinContext context;
        if (scale) {
          context.displacements = displacements;
          context.scale = *scale;
        }
        context.node_offset = body.node_offset;
        context.face_offset = body.face_offset;
        context.edges = state.show_element_edges;
        contexts.push_back(context);
        cache.body_starts.push_back(skin_starts(*body.mesh, static_cast<std::uint32_t>(vertices)));
        const std::size_t subs = body.mesh->quadratic ? 4 : 1;
        const std::size_t count = body.mesh->boundary_triangles.size();
        places.push_back(SkinPlace{{}, vertices, triangles, faces});
        vertices = cache.body_starts.back().back();
        triangles += 3 * subs * count;
        faces += subs * count;
      }
      mesh->positions.resize(vertices);
      mesh->normals.resize(vertices);
      mesh->triangles.resize(triangles);
      mesh->triangle_faces.resize(faces);
      mesh->edges.clear();
      mesh->silhouettes.clear();
      cache.node_numbers.resize(vertices);
      std::vector<std::uint32_t> body_node_starts;
      for (std::size_t b = 0; b < bodies.size(); ++b) {
        places[b].starts = cache.body_starts[b];
        body_node_starts.push_back(bodies[b].node_offset);
        fill_skin(*bodies[b].mesh, contexts[b], places[b], *mesh, cache.node_numbers);
        if (contexts[b].edges) append_skin_edges(*bodies[b].mesh, contexts[b], places[b], *mesh, cache.node_numbers);
      }
      index_skin_nodes(cache, node_count, body_node_starts);
      keep_rest_positions(bodies, cache);
      cache.layout_key = layout_key;
    }
    cache.geometry_key = geometry_key;
  }
  if (colouring && !coloured) {
    colour_skin(*mesh, cache, *colouring);
    coloured = true;
  }
  if (!coloured) mesh->colors.clear();
  cache.shown_key = key;
  cache.shown_range = state.result_display_range;
  state.shown_skin = mesh;
  show_result_mesh(state, std::move(mesh), model_box, keep_geometry && shown_was_skin);
}

}  // namespace vx::app
