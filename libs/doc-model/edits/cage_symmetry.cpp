/*
 * Keeps a cage's vertices symmetric while they are moved, and pulls vertices onto a set of
 * triangles. Pairing computes each vertex's mirrored or rotated images and looks up the nearest
 * existing vertex to each in a spatial hash. Moves go through the enforcement, which takes that
 * pairing from the positions before the move, collects the new positions and writes them last. The
 * pull finds every closest point first and then hands them over as ordinary targets. No state
 * outlives a call, so the pairing is worked out anew each time.
 */
#include "doc-model/edits/cage_symmetry.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <numbers>

namespace vx::doc {
namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 scale(const Vec3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double distance(const Vec3& a, const Vec3& b) { return std::sqrt(dot(sub(a, b), sub(a, b))); }

// v / |v| when the reciprocal of the length is finite and positive, else zero.
Vec3 normalise_or_zero(const Vec3& v) {
  // A zero vector gives an infinite reciprocal, and an infinite or NaN length also fails the test
  // below. With a zero normal or axis, symmetric_images then returns the point itself instead of
  // NaN.
  const double inv = 1.0 / std::sqrt(dot(v, v));
  if (!std::isfinite(inv) || !(inv > 0.0)) return {0.0, 0.0, 0.0};
  return scale(v, inv);
}

// Rounds to the nearest multiple of h, so cell 0 spans -h/2 to h/2. Converting a double outside
// the int64 range is undefined behaviour, hence the clamping at ±2^63 and the separate answer for
// NaN.
std::int64_t cell_of(double v, double h) {
  const double r = std::round(v / h);
  if (std::isnan(r)) return 0;
  if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

struct CellKey {
  std::int64_t x, y, z;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const noexcept {
    const std::hash<std::int64_t> h;
    // The different multipliers make the axes count differently; a plain xor would give (1, 2, 3)
    // and (3, 2, 1) the same hash.
    return h(k.x) ^ (h(k.y) * 0x9E3779B97F4A7C15ull) ^ (h(k.z) * 0xC2B2AE3D27D4EB4Full);
  }
};

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

double bounding_diagonal(std::span<const Vec3> points) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The inverted start values let the first number on an axis replace both ends, and an axis that
  // never got one still has lo > hi, which the loop below turns into zero extent.
  Vec3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  for (const Vec3& p : points)
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(p[k])) continue;
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  for (int k = 0; k < 3; ++k)
    if (!(lo[k] <= hi[k])) lo[k] = hi[k] = 0.0;  // no number on this axis
  return distance(hi, lo);
}

double pair_tolerance(const Cage& cage) {
  if (cage.vertices.empty()) return 1e-4;
  // A cage with a diagonal of 200 pairs vertices up to 0.02 apart. The floor keeps the tolerance
  // above zero when all vertices coincide.
  return 1e-4 * std::max(bounding_diagonal(cage.vertices), 1e-9);
}

double geometric_tolerance(const Cage& cage) {
  if (cage.vertices.empty()) return 1e-6;
  return 1e-6 * std::max(bounding_diagonal(cage.vertices), 1e-9);
}

std::vector<Vec3> symmetric_images(const Symmetry& symmetry, const Vec3& p) {
  if (const auto* m = std::get_if<symmetry::Mirror>(&symmetry)) {
    const Vec3 n = normalise_or_zero(m->normal);
    return {sub(p, scale(n, 2.0 * dot(sub(p, m->origin), n)))};
  }
  std::vector<Vec3> out;
  if (const auto* c = std::get_if<symmetry::Circular>(&symmetry)) {
    const Vec3 a = normalise_or_zero(c->axis);
    const Vec3 v = sub(p, c->origin);
    // Image k is the turn by k/count of a full circle and lands in slot k - 1, the order that the
    // partner table and the enforcement both rely on. A count of 4 gives 90, 180 and 270 degrees.
    for (std::uint32_t k = 1; k < c->count; ++k) {
      const double half = 0.5 * (static_cast<double>(k) * 2.0 * std::numbers::pi / c->count);
      const double w = std::cos(half);
      const Vec3 u = scale(a, std::sin(half));
      // v' = v + 2w (u x v) + 2 u x (u x v): the unit quaternion (w, u) applied to v.
      const Vec3 t = cross(u, v);
      out.push_back(add(c->origin, add(add(v, scale(t, 2.0 * w)), scale(cross(u, t), 2.0))));
    }
  }
  return out;
}

Vec3 project_onto_symmetry(const Symmetry& symmetry, const Vec3& p) {
  if (const auto* m = std::get_if<symmetry::Mirror>(&symmetry)) {
    const Vec3 n = normalise_or_zero(m->normal);
    return sub(p, scale(n, dot(sub(p, m->origin), n)));
  }
  if (const auto* c = std::get_if<symmetry::Circular>(&symmetry)) {
    const Vec3 a = normalise_or_zero(c->axis);
    return add(c->origin, scale(a, dot(sub(p, c->origin), a)));
  }
  return p;
}

PartnerTable symmetry_partners(const Cage& cage) {
  PartnerTable table;
  if (std::holds_alternative<symmetry::None>(cage.symmetry)) return table;
  const double pair_tol = pair_tolerance(cage);
  // Cells are four tolerances wide, so a vertex within tolerance of an image lies in the image's
  // cell or one next to it, and the 27 cells searched below are enough.
  const double h = 4.0 * std::max(pair_tol, 1e-12);
  std::unordered_map<CellKey, std::vector<std::uint32_t>, CellHash> cells;
  const auto key_of = [&](const Vec3& p) { return CellKey{cell_of(p[0], h), cell_of(p[1], h), cell_of(p[2], h)}; };
  for (std::uint32_t i = 0; i < cage.vertices.size(); ++i) cells[key_of(cage.vertices[i])].push_back(i);
  // Stays put at the ends of the range, where adding would overflow a signed integer. A cell
  // visited twice because of this does no harm, since only a strictly smaller distance replaces
  // the best.
  const auto step = [](std::int64_t v, int d) {
    if (d > 0 && v == std::numeric_limits<std::int64_t>::max()) return v;
    if (d < 0 && v == std::numeric_limits<std::int64_t>::min()) return v;
    return v + d;
  };
  for (std::uint32_t i = 0; i < cage.vertices.size(); ++i) {
    if (contains(cage.isolated, i)) continue;
    std::vector<std::optional<std::uint32_t>> slots;
    for (const Vec3& q : symmetric_images(cage.symmetry, cage.vertices[i])) {
      const CellKey k = key_of(q);
      std::optional<std::uint32_t> best;
      double best_d = 0.0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dz = -1; dz <= 1; ++dz) {
            const auto it = cells.find(CellKey{step(k.x, dx), step(k.y, dy), step(k.z, dz)});
            if (it == cells.end()) continue;
            for (std::uint32_t j : it->second) {
              const double d = distance(cage.vertices[j], q);
              // Written as a negation so that a NaN distance is rejected too.
              if (!(d <= pair_tol)) continue;
              if (!best || d < best_d) best = j, best_d = d;
            }
          }
      // Tested after the search: when the nearest vertex is isolated the slot stays empty, rather
      // than going to the next nearest.
      if (best && contains(cage.isolated, *best)) best.reset();
      slots.push_back(best);
    }
    table.emplace(i, std::move(slots));
  }
  return table;
}

std::size_t unmatched_vertex_count(const Cage& cage) {
  std::size_t n = 0;
  // A vertex counts once however many of its slots are empty; isolated vertices have no entry and
  // so don't count.
  for (const auto& [v, slots] : symmetry_partners(cage))
    if (std::any_of(slots.begin(), slots.end(), [](const auto& s) { return !s; })) ++n;
  return n;
}

void enforce_cage_symmetry(Cage& cage, std::span<const std::pair<std::uint32_t, Vec3>> targets) {
  // Must come before any position changes, because partners are recognised by where they stand
  // now.
  const PartnerTable table = symmetry_partners(cage);
  std::unordered_map<std::uint32_t, Vec3> result;
  const auto listed = [&](std::uint32_t m) {
    return std::any_of(targets.begin(), targets.end(), [&](const auto& t) { return t.first == m; });
  };
  for (auto [v, p] : targets) {
    if (v >= cage.vertices.size() || contains(cage.frozen, v)) continue;
    const auto entry = table.find(v);
    // A vertex that is its own partner lies on the mirror plane or axis, and its target is
    // projected so that it stays there. With the mirror plane x = 0, a target of (0.3, 1, 0)
    // becomes (0, 1, 0).
    if (entry != table.end() &&
        std::any_of(entry->second.begin(), entry->second.end(), [&](const auto& s) { return s == v; }))
      p = project_onto_symmetry(cage.symmetry, p);
    result[v] = p;
    if (entry == table.end()) continue;
    // Images are taken from the projected target, not the requested one. Across x = 0, a vertex
    // sent to (2, 0, 0) sends its partner to (-2, 0, 0).
    const std::vector<Vec3> images = symmetric_images(cage.symmetry, p);
    for (std::size_t k = 0; k < entry->second.size() && k < images.size(); ++k) {
      const auto m = entry->second[k];
      if (!m || *m == v || listed(*m) || contains(cage.frozen, *m) || result.contains(*m)) continue;
      result[*m] = images[k];
    }
  }
  for (const auto& [v, p] : result) cage.vertices[v] = p;
}

Vec3 closest_point_on_triangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  // Region tests in the order: corner a, corner b, edge ab, corner c, edge ac, edge bc, interior.
  const Vec3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
  // d1 to d6 are the dot products of ab and ac with the vectors from a, b and c to p; their signs
  // tell which region p projects into.
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0.0 && d2 <= 0.0) return a;
  const Vec3 bp = sub(p, b);
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0.0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 1, 0) and p = (0.5, -1, 0), d1 is 0.5 and d3 is
  // -0.5, which gives the middle of ab.
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return add(a, scale(ab, d1 / (d1 - d3)));
  const Vec3 cp = sub(p, c);
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0.0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return add(a, scale(ac, d2 / (d2 - d6)));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
    return add(b, scale(sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
  const double denom = va + vb + vc;
  if (!(denom != 0.0)) return a;  // degenerate triangle: still a point of it
  // va, vb and vc are the unnormalised weights of a, b and c. In the same triangle, p = (0.25,
  // 0.25, 1) gives 0.5, 0.25 and 0.25, hence the point (0.25, 0.25, 0).
  const double v = vb / denom, w = vc / denom;
  return add(a, add(scale(ab, v), scale(ac, w)));
}

std::optional<std::pair<std::size_t, Vec3>> nearest_point_on_mesh(std::span<const Vec3> points,
                                                                 std::span<const Triangle3> triangles,
                                                                 std::size_t index) {
  if (triangles.empty() || index >= points.size()) return std::nullopt;
  const Vec3& p = points[index];
  Vec3 best = closest_point_on_triangle(p, triangles[0][0], triangles[0][1], triangles[0][2]);
  double best_d = distance(best, p);
  for (std::size_t t = 1; t < triangles.size(); ++t) {
    const Vec3 q = closest_point_on_triangle(p, triangles[t][0], triangles[t][1], triangles[t][2]);
    const double d = distance(q, p);
    // A total order, in which a positive NaN sorts above every number, so a later real distance
    // can replace it; a plain < would never do that.
    if (std::strong_order(d, best_d) == std::strong_ordering::less) best = q, best_d = d;
  }
  return std::pair{index, best};
}

std::size_t pull_vertices_to_target(Cage& cage, std::span<const std::uint32_t> vertices,
                                    std::span<const Triangle3> target) {
  if (target.empty()) return 0;
  std::vector<std::pair<std::uint32_t, Vec3>> pulled;
  for (std::uint32_t v : vertices)
    if (const auto nearest = nearest_point_on_mesh(cage.vertices, target, v)) pulled.emplace_back(v, nearest->second);
  // The enforcement has the last word: a vertex on the mirror plane or axis is projected back onto
  // it, and so may end up off the target.
  enforce_cage_symmetry(cage, pulled);
  return pulled.size();
}

}  // namespace vx::doc
