#include "quorlax/topopt/check.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <tbb/parallel_for.h>

#include "quorlax/mesher/geometry.hpp"
#include "quorlax/topopt/grid_key.hpp"

namespace vx::quorlax {
namespace {

using geo::sub;
using geo::cross;
using geo::dot;
using geo::norm;

struct Box {
  Point min;
  Point max;
};

struct Interval {
  double lower = 0;
  double upper = 0;
};

std::optional<Interval> triangle_line_interval(const Point* p, const double* d, const Point& line) {
  const double q[3] = {dot(line, p[0]), dot(line, p[1]), dot(line, p[2])};
  bool any = false;
  Interval r{};
  auto take = [&](double v) {
    if (!any) r = {v, v};
    r.lower = std::min(r.lower, v);
    r.upper = std::max(r.upper, v);
    any = true;
  };
  for (int k = 0; k < 3; ++k) {
    const int n = (k + 1) % 3;
    if (d[k] == 0) take(q[k]);
    if (d[k] * d[n] < 0) take(q[k] + (q[n] - q[k]) * d[k] / (d[k] - d[n]));
  }
  if (!any) return std::nullopt;
  return r;
}

double pair_diameter(const Point* a, const Point* b) {
  Point all[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  double best = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j) best = std::max(best, norm(sub(all[i], all[j])));
  return best;
}

bool one_side(const double* v) {
  return (v[0] > 0 && v[1] > 0 && v[2] > 0) || (v[0] < 0 && v[1] < 0 && v[2] < 0) ||
         (v[0] == 0 && v[1] == 0 && v[2] == 0);
}

bool crossing(std::span<const Point> vertices, const std::array<std::uint32_t, 3>& t1,
              const std::array<std::uint32_t, 3>& t2, const Box& b1, const Box& b2) {
  for (int k = 0; k < 3; ++k)
    if (b1.min[k] > b2.max[k] || b2.min[k] > b1.max[k]) return false;
  int shared = 0;
  for (std::uint32_t v : t1)
    if (v == t2[0] || v == t2[1] || v == t2[2]) ++shared;
  if (shared >= 2) return false;
  const Point p[3] = {vertices[t1[0]], vertices[t1[1]], vertices[t1[2]]};
  const Point q[3] = {vertices[t2[0]], vertices[t2[1]], vertices[t2[2]]};
  const double diameter = pair_diameter(p, q);
  Point n1 = cross(sub(p[1], p[0]), sub(p[2], p[0]));
  Point n2 = cross(sub(q[1], q[0]), sub(q[2], q[0]));
  const double l1 = norm(n1), l2 = norm(n2);
  if (l1 <= 1e-300 || l2 <= 1e-300) return false;
  for (int k = 0; k < 3; ++k) {
    n1[k] /= l1;
    n2[k] /= l2;
  }
  if (dot(n1, n2) > 0.999962) return false;
  const double eps = 1e-4 * diameter;
  double e[3], f[3];
  for (int k = 0; k < 3; ++k) {
    e[k] = dot(n1, sub(q[k], p[0]));
    f[k] = dot(n2, sub(p[k], q[0]));
    if (std::abs(e[k]) < eps) e[k] = 0;
    if (std::abs(f[k]) < eps) f[k] = 0;
  }
  if (one_side(e) || one_side(f)) return false;
  Point line = cross(n1, n2);
  const double ll = norm(line);
  if (ll <= 1e-300) return false;
  for (double& c : line) c /= ll;
  const auto i1 = triangle_line_interval(p, f, line);
  const auto i2 = triangle_line_interval(q, e, line);
  return i1 && i2 && std::min(i1->upper, i2->upper) - std::max(i1->lower, i2->lower) > eps;
}

// The crossing pairs among the triangles listed in one grid cell, each as (lower, higher) index.
std::vector<std::pair<std::uint32_t, std::uint32_t>> cell_crossing_pairs(
    std::span<const std::uint32_t> cell, std::span<const Point> vertices,
    std::span<const std::array<std::uint32_t, 3>> triangles, std::span<const Box> boxes) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
  for (std::size_t i = 0; i < cell.size(); ++i)
    for (std::size_t j = i + 1; j < cell.size(); ++j)
      if (crossing(vertices, triangles[cell[i]], triangles[cell[j]], boxes[cell[i]], boxes[cell[j]]))
        found.push_back({std::min(cell[i], cell[j]), std::max(cell[i], cell[j])});
  return found;
}

struct PairHash {
  std::size_t operator()(const std::pair<std::uint32_t, std::uint32_t>& p) const {
    std::uint64_t h = (static_cast<std::uint64_t>(p.first) << 32 | p.second) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

}  // namespace

std::vector<std::pair<std::uint32_t, std::uint32_t>> find_self_intersections(
    std::span<const Point> vertices, std::span<const std::array<std::uint32_t, 3>> triangles) {
  using Pair = std::pair<std::uint32_t, std::uint32_t>;
  if (triangles.size() < 2) return {};
  double perimeter = 0;
  for (const auto& t : triangles)
    for (int k = 0; k < 3; ++k) perimeter += norm(sub(vertices[t[k]], vertices[t[(k + 1) % 3]]));
  const double h = std::max(2.0 * perimeter / (3.0 * static_cast<double>(triangles.size())), 1e-9);
  std::vector<Box> boxes(triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    Box b{vertices[triangles[i][0]], vertices[triangles[i][0]]};
    for (int k = 1; k < 3; ++k)
      for (int j = 0; j < 3; ++j) {
        b.min[j] = std::min(b.min[j], vertices[triangles[i][k]][j]);
        b.max[j] = std::max(b.max[j], vertices[triangles[i][k]][j]);
      }
    boxes[i] = b;
  }
  std::unordered_map<detail::Cell, std::vector<std::uint32_t>, detail::CellHash> grid;
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    detail::Cell lo, hi;
    for (int j = 0; j < 3; ++j) {
      lo[j] = detail::saturated_floor(boxes[t].min[j] / h);
      hi[j] = detail::saturated_floor(boxes[t].max[j] / h);
    }
    for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
      for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
        for (std::int64_t z = lo[2]; z <= hi[2]; ++z) grid[{x, y, z}].push_back(t);
  }
  std::vector<const std::vector<std::uint32_t>*> cells;
  for (const auto& [key, list] : grid)
    if (list.size() >= 2) cells.push_back(&list);
  std::vector<std::vector<Pair>> found(cells.size());
  tbb::parallel_for(std::size_t{0}, cells.size(),
                    [&](std::size_t c) { found[c] = cell_crossing_pairs(*cells[c], vertices, triangles, boxes); });
  std::unordered_set<Pair, PairHash> set;
  for (const auto& f : found) set.insert(f.begin(), f.end());
  std::vector<Pair> out(set.begin(), set.end());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vx::quorlax
