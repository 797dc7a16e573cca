/*
 * Builds cages from parametric shapes and from polylines. Many of the builders produce a list of
 * rings and hand it to cage_from_rings, which numbers point j of ring i as i * b + j, b being the
 * ring size, and joins neighbouring rings with quads. Box, plane, sphere and torus lay out their
 * own vertices and faces, and the quadball reuses the box. Sweeps and pipes place their rings with
 * path_frames, which carries a frame along the path without needless twist. Face and step counts
 * are clamped before they size a loop, which also keeps divisors above zero.
 */
#include "freeform/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "freeform/limits.hpp"
#include "freeform/vec3.hpp"

namespace vx::freeform {
namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;

std::uint32_t bounded(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return std::clamp(v, lo, hi); }

// The unit quaternion (a sin(angle / 2), cos(angle / 2)) applied to v.
Vec3 turn(const Vec3& a, double angle, const Vec3& v) {
  // The return line expands the quaternion product directly. For a = Z, a quarter turn and v = X,
  // the first two terms vanish and 2 * 0.7071 * 0.7071 * (Z x X) gives Y.
  const Vec3 u = a * std::sin(angle / 2.0);
  const double w = std::cos(angle / 2.0);
  return (w * w - dot(u, u)) * v + 2.0 * dot(u, v) * u + 2.0 * w * cross(u, v);
}

// Vector part v and scalar part w; the default is the identity rotation.
struct Quaternion {
  Vec3 v{};
  double w = 1.0;
};

Vec3 rotated(const Quaternion& q, const Vec3& p) {
  return (q.w * q.w - dot(q.v, q.v)) * p + 2.0 * dot(q.v, p) * q.v + 2.0 * q.w * cross(q.v, p);
}

// The rotation taking the unit vector t to the unit vector n.
Quaternion rotation_between(const Vec3& t, const Vec3& n) {
  const double d = dot(t, n);
  if (d > 0.9999999999999996) return {};
  // For opposite vectors the general formula below breaks down, as both the cross product and 1 +
  // d vanish. Any axis perpendicular to t will do for a half turn, and this expression builds one:
  // t = (0, 0, 1) gives (0, 1, 0). Taking s from the sign of z keeps s + z away from zero.
  if (d < -0.9999999999999996) {
    const double x = t[0], y = t[1], z = t[2];
    const double s = std::signbit(z) ? -1.0 : 1.0;
    const double a = -1.0 / (s + z);
    return {normalise_or_zero(Vec3{x * y * a, s + y * y * a, -y}), 6.123233995736766e-17};
  }
  // Normalising (t x n, 1 + t . n) gives the half-angle quaternion without trigonometry. At 90
  // degrees the cross product has length 1 and w is 1, so w / len is 0.7071, the cosine of 45
  // degrees.
  const Vec3 v = cross(t, n);
  const double w = 1.0 + d;
  const double len = std::sqrt(dot(v, v) + w * w);
  return {v / len, w / len};
}

}  // namespace

// Lays a lattice over the six sides of a box centred on the origin. Two faces along each axis give
// 24 quads on 26 vertices; the lattice point in the middle is never created.
Cage box_cage(const Vec3& size, std::array<std::uint32_t, 3> faces) {
  std::array<std::uint32_t, 3> n{};
  for (int k = 0; k < 3; ++k) n[k] = bounded(faces[k], 1, max_grid_faces);
  Cage cage;
  // Keyed by lattice position, so sides that meet at an edge or corner share one vertex and the
  // surface is closed.
  std::map<std::array<std::uint32_t, 3>, std::uint32_t> index;
  const auto vertex = [&](std::array<std::uint32_t, 3> g) {
    const auto [it, fresh] = index.try_emplace(g, static_cast<std::uint32_t>(cage.vertices.size()));
    if (fresh) {
      Vec3 p{};
      // Maps 0..n to -size/2..size/2: with n = 2 and size 10 the positions are -5, 0 and 5.
      for (int k = 0; k < 3; ++k) p[k] = (static_cast<double>(g[k]) / n[k] - 0.5) * size[k];
      cage.vertices.push_back(p);
    }
    return it->second;
  };
  for (int h = 0; h < 3; ++h) {
    // The axes h, u, v follow in cyclic order, so u x v points along +h and c0, c1, c2, c3 wind
    // outward on the far side. The near side faces the other way and is reversed below.
    const int u = (h + 1) % 3, v = (h + 2) % 3;
    for (const std::uint32_t side : {0u, n[h]})
      for (std::uint32_t m = 0; m < n[u]; ++m)
        for (std::uint32_t o = 0; o < n[v]; ++o) {
          const auto at = [&](std::uint32_t mu, std::uint32_t ov) {
            std::array<std::uint32_t, 3> g{};
            g[h] = side, g[u] = mu, g[v] = ov;
            return vertex(g);
          };
          const std::uint32_t c0 = at(m, o), c1 = at(m + 1, o), c2 = at(m + 1, o + 1), c3 = at(m, o + 1);
          if (side == 0) cage.faces.push_back({c3, c2, c1, c0});
          else cage.faces.push_back({c0, c1, c2, c3});
        }
  }
  return cage;
}

Cage primitive_cage(const CagePrimitive& primitive) {
  if (const auto* b = std::get_if<primitive::Box>(&primitive)) return box_cage(b->size, b->faces);
  if (const auto* p = std::get_if<primitive::Plane>(&primitive)) {
    const std::uint32_t nx = bounded(p->faces[0], 1, max_grid_faces), ny = bounded(p->faces[1], 1, max_grid_faces);
    Cage cage;
    for (std::uint32_t i = 0; i <= ny; ++i)
      for (std::uint32_t k = 0; k <= nx; ++k)
        cage.vertices.push_back({(double(k) / nx - 0.5) * p->size[0], (double(i) / ny - 0.5) * p->size[1], 0.0});
    // Vertices per row, one more than the faces. With nx = 2, face d = 0, k = 1 is {1, 2, 5, 4},
    // which winds counterclockwise seen from +Z.
    const std::uint32_t r = nx + 1;
    for (std::uint32_t d = 0; d < ny; ++d)
      for (std::uint32_t k = 0; k < nx; ++k)
        cage.faces.push_back({d * r + k, d * r + k + 1, (d + 1) * r + k + 1, (d + 1) * r + k});
    return cage;
  }
  if (const auto* c = std::get_if<primitive::Cylinder>(&primitive)) {
    const std::uint32_t n = bounded(c->around, 3, max_ring_faces), l = bounded(c->along, 1, max_ring_faces);
    const double r = c->diameter / 2.0;
    // One more ring than faces along the axis: height 10 with two faces puts rings at z = -5, 0
    // and 5. The ends stay open, since joining rings adds no caps.
    std::vector<Polyline> rings;
    for (std::uint32_t i = 0; i <= l; ++i) {
      Polyline ring;
      const double z = (double(i) / l - 0.5) * c->height;
      for (std::uint32_t k = 0; k < n; ++k) {
        const double t = two_pi * k / n;
        ring.push_back({r * std::cos(t), r * std::sin(t), z});
      }
      rings.push_back(std::move(ring));
    }
    return cage_from_rings(rings, true);
  }
  if (const auto* s = std::get_if<primitive::Sphere>(&primitive)) {
    const std::uint32_t n = bounded(s->around, 3, max_ring_faces), rings = bounded(s->rings, 2, max_ring_faces);
    const double rho = s->diameter / 2.0;
    Cage cage;
    // Vertex 0 is the south pole, the inner rings follow from south to north, and the north pole
    // comes last.
    cage.vertices.push_back({0.0, 0.0, -rho});
    for (std::uint32_t j = 1; j < rings; ++j) {
      const double phi = j * std::numbers::pi / rings;
      for (std::uint32_t k = 0; k < n; ++k) {
        const double t = two_pi * k / n;
        cage.vertices.push_back(
            {rho * std::sin(phi) * std::cos(t), rho * std::sin(phi) * std::sin(t), -rho * std::cos(phi)});
      }
    }
    const auto north = static_cast<std::uint32_t>(cage.vertices.size());
    cage.vertices.push_back({0.0, 0.0, rho});
    // Rings count from 1 because the poles are stored separately, and k wraps round: with n = 8,
    // ring(2, 8) is 1 + 8 + 0 = 9.
    const auto ring = [&](std::uint32_t j, std::uint32_t k) { return 1 + (j - 1) * n + (k % n); };
    // The order k + 1, k makes this fan face downward, away from the centre; the fan at the north
    // pole uses k, k + 1.
    for (std::uint32_t k = 0; k < n; ++k) cage.faces.push_back({0, ring(1, k + 1), ring(1, k)});
    // With two rings of faces this loop does not run, and the two triangle fans share the single
    // inner ring.
    for (std::uint32_t j = 1; j + 1 < rings; ++j)
      for (std::uint32_t k = 0; k < n; ++k)
        cage.faces.push_back({ring(j, k), ring(j, k + 1), ring(j + 1, k + 1), ring(j + 1, k)});
    for (std::uint32_t k = 0; k < n; ++k) cage.faces.push_back({ring(rings - 1, k), ring(rings - 1, k + 1), north});
    return cage;
  }
  if (const auto* t = std::get_if<primitive::Torus>(&primitive)) {
    const std::uint32_t a = bounded(t->around, 3, max_ring_faces), s = bounded(t->section, 3, max_ring_faces);
    const double big = t->diameter / 2.0, small = t->tube / 2.0;
    Cage cage;
    for (std::uint32_t i = 0; i < a; ++i)
      for (std::uint32_t k = 0; k < s; ++k) {
        const double theta = two_pi * i / a, psi = two_pi * k / s;
        const double rho = big + small * std::cos(psi);
        cage.vertices.push_back({rho * std::cos(theta), rho * std::sin(theta), small * std::sin(psi)});
      }
    for (std::uint32_t i = 0; i < a; ++i)
      for (std::uint32_t k = 0; k < s; ++k) {
        // Both directions wrap, which closes the surface. For a = 3, s = 4, the last face at i =
        // 2, k = 3 is {11, 3, 0, 8}.
        const std::uint32_t i2 = (i + 1) % a, k2 = (k + 1) % s;
        cage.faces.push_back({i * s + k, i2 * s + k, i2 * s + k2, i * s + k2});
      }
    return cage;
  }
  const auto& q = std::get<primitive::Quadball>(primitive);
  const std::uint32_t n = bounded(q.faces, 1, max_quadball_faces);
  // Spans -1 to 1 on each axis, and its vertices lie on the surface, so none is at the origin and
  // each has a direction to project onto the sphere.
  Cage cage = box_cage({2.0, 2.0, 2.0}, {n, n, n});
  for (Vec3& v : cage.vertices) v = normalise_or_zero(v) * (q.diameter / 2.0);
  return cage;
}

// Joins consecutive rings with quads, and within a ring joins the last point to the first if
// closed. The first ring sets the width b: longer rings are cut to it, and shorter ones repeat
// their last point. A single ring yields vertices without faces.
Cage cage_from_rings(std::span<const Polyline> rings, bool closed) {
  Cage cage;
  if (rings.empty()) return cage;
  const auto b = static_cast<std::uint32_t>(rings.front().size());
  for (const Polyline& ring : rings) {
    for (std::uint32_t j = 0; j < b; ++j)
      cage.vertices.push_back(j < ring.size() ? ring[j] : ring.empty() ? Vec3{} : ring.back());
  }
  // Must come before b - 1, which would wrap for an empty first ring.
  if (b == 0) return cage;
  const std::uint32_t q = closed ? b : b - 1;
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i)
    for (std::uint32_t j = 0; j < q; ++j)
      cage.faces.push_back({i * b + j, i * b + (j + 1) % b, (i + 1) * b + (j + 1) % b, (i + 1) * b + j});
  return cage;
}

// Spaces count points evenly by arc length. For a length of 12 and 4 points, an open path gives 0,
// 4, 8, 12, while a closed one gives 0, 3, 6, 9, as the start is not repeated at the end. A single
// point or a count below 2 returns the input unchanged.
Polyline resample_polyline(std::span<const Vec3> points, std::uint32_t count, bool closed) {
  if (points.size() <= 1 || count <= 1) return {points.begin(), points.end()};
  Polyline path(points.begin(), points.end());
  if (closed) path.push_back(points.front());
  std::vector<double> seg(path.size() - 1);
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) total += seg[i] = distance(path[i], path[i + 1]);
  // When all points coincide there is no length to divide, so the first one is repeated.
  if (!(total > 0.0)) return Polyline(count, points.front());
  Polyline out;
  std::size_t s = 0;
  double start = 0.0;  // accumulated length at the start of segment s
  for (std::uint32_t k = 0; k < count; ++k) {
    // Targets never decrease, so s moves only forward and one pass over the segments suffices. The
    // loop stops at the last segment even if rounding puts the target slightly past the end; the
    // clamp then lands on the end point.
    const double target = closed ? k * total / count : k * total / (count - 1);
    while (s + 1 < seg.size() && target > start + seg[s]) start += seg[s++];
    const double t = seg[s] > 0.0 ? std::clamp((target - start) / seg[s], 0.0, 1.0) : 0.0;
    out.push_back(path[s] + t * (path[s + 1] - path[s]));
  }
  return out;
}

std::vector<PathFrame> path_frames(std::span<const Vec3> path) {
  std::vector<PathFrame> out;
  if (path.empty()) return out;
  const std::size_t n = path.size();
  const Vec3 t0 = normalise_or_zero(path[std::min<std::size_t>(1, n - 1)] - path[0]);
  // The reference axis must not be nearly parallel to the tangent, or the cross product would
  // vanish; steep paths therefore use X instead of Z.
  const Vec3 up = std::abs(t0[2]) < 0.9 ? Vec3{0.0, 0.0, 1.0} : Vec3{1.0, 0.0, 0.0};
  Vec3 normal = normalise_or_zero(cross(t0, up));
  Vec3 tangent = t0;
  for (std::size_t i = 0; i < n; ++i) {
    // Inside the path the tangent runs from the previous point to the next, so a right-angled
    // corner gets the diagonal direction; at the ends it follows the one adjoining segment.
    const Vec3 ti = normalise_or_zero(path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1]);
    // Takes the normal through the smallest rotation between successive tangents, which adds no
    // spin about the path. Normalising again stops rounding errors from building up.
    normal = normalise_or_zero(rotated(rotation_between(tangent, ti), normal));
    out.push_back({ti, normal, cross(ti, normal)});
    tangent = ti;
  }
  return out;
}

Cage extrude_cage(std::span<const Vec3> profile, bool closed, const Vec3& vector, std::uint32_t steps) {
  const std::uint32_t s = bounded(steps, 1, max_ring_faces);
  std::vector<Polyline> rings;
  for (std::uint32_t r = 0; r <= s; ++r) {
    Polyline ring;
    for (const Vec3& p : profile) ring.push_back(p + vector * (double(r) / s));
    rings.push_back(std::move(ring));
  }
  return cage_from_rings(rings, closed);
}

Cage revolve_cage(std::span<const Vec3> profile, const Vec3& origin, const Vec3& direction, double angle,
                  std::uint32_t count) {
  const std::uint32_t n = bounded(count, 3, max_ring_faces);
  // A full turn in either direction closes on itself, so the end point would repeat the start. A
  // count of 8 gives 8 points at 45 degrees for a full turn, but 9 points at 22.5 degrees for a
  // half turn.
  const bool full = std::abs(std::abs(angle) - two_pi) < 1e-9;
  const std::uint32_t m = full ? n : n + 1;
  const Vec3 a = normalise_or_zero(direction);
  std::vector<Polyline> rings;
  for (const Vec3& p : profile) {
    Polyline ring;
    for (std::uint32_t j = 0; j < m; ++j) ring.push_back(origin + turn(a, j * angle / n, p - origin));
    rings.push_back(std::move(ring));
  }
  return cage_from_rings(rings, full);
}

Cage sweep_cage(std::span<const Vec3> profile, bool closed, std::span<const Vec3> path) {
  if (path.empty()) return {};
  const std::vector<PathFrame> frames = path_frames(path);
  // The profile is expressed once in the first frame, relative to path[0], and then replayed in
  // every later frame, so it keeps its offset from the path.
  std::vector<Vec3> local;
  for (const Vec3& p : profile) {
    const Vec3 d = p - path[0];
    local.push_back({dot(d, frames[0].normal), dot(d, frames[0].binormal), dot(d, frames[0].tangent)});
  }
  std::vector<Polyline> rings;
  for (std::size_t i = 0; i < path.size(); ++i) {
    Polyline ring;
    for (const Vec3& l : local)
      ring.push_back(path[i] + l[0] * frames[i].normal + l[1] * frames[i].binormal + l[2] * frames[i].tangent);
    rings.push_back(std::move(ring));
  }
  Cage cage = cage_from_rings(rings, closed);
  // The profile may run either way round, so the winding of the quads is settled here.
  orient_cage_outward(cage);
  return cage;
}

Cage pipe_cage(std::span<const Vec3> path, double diameter, std::uint32_t around) {
  if (path.empty()) return {};
  const std::uint32_t n = bounded(around, 3, max_ring_faces);
  const std::vector<PathFrame> frames = path_frames(path);
  std::vector<Polyline> rings;
  for (std::size_t i = 0; i < path.size(); ++i) {
    Polyline ring;
    for (std::uint32_t k = 0; k < n; ++k) {
      const double t = two_pi * k / n;
      // Normal x binormal is the tangent, so the circle runs counterclockwise about the path and
      // the quads already face outward.
      ring.push_back(path[i] + (diameter / 2.0) * (std::cos(t) * frames[i].normal + std::sin(t) * frames[i].binormal));
    }
    rings.push_back(std::move(ring));
  }
  return cage_from_rings(rings, true);
}

Cage loft_cage(std::span<const Polyline> sections, bool closed, std::uint32_t steps) {
  if (sections.size() < 2) return cage_from_rings(sections, closed);
  const std::uint32_t s = bounded(steps, 1, max_ring_faces);
  std::vector<Polyline> rings;
  for (std::size_t f = 0; f + 1 < sections.size(); ++f)
    for (std::uint32_t i = 0; i < s; ++i) {
      const double t = double(i) / s;
      Polyline ring;
      // Blends points by index, so the surplus points of the longer section have no counterpart
      // and are left out.
      for (std::size_t j = 0; j < std::min(sections[f].size(), sections[f + 1].size()); ++j)
        ring.push_back(sections[f][j] + t * (sections[f + 1][j] - sections[f][j]));
      rings.push_back(std::move(ring));
    }
  rings.push_back(sections.back());
  Cage cage = cage_from_rings(rings, closed);
  orient_cage_outward(cage);
  return cage;
}

}  // namespace vx::freeform
