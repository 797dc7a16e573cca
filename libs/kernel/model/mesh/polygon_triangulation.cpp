#include "kernel/model/mesh/polygon_triangulation.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vx::kernel::model {
namespace {

// Ear clipping checks each candidate against the reflex corners, so its cost grows with the square of
// the points in the worst case; faces beyond this go to the general mesher.
constexpr std::size_t kMaxPoints = 4096;

struct Corner {
  std::int32_t point;
  std::int32_t prev;
  std::int32_t next;
  bool removed;
};

double cross(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double distance(const PlanePoint& a, const PlanePoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

class Clipper {
 public:
  Clipper(std::span<const PlanePoint> points, double tolerance) : points_(points), tolerance_(tolerance) {}

  // Links the ring [begin, end) as a cycle running counter-clockwise (`outline`) or clockwise, repeated
  // consecutive points left out. Returns one corner of it, or -1 when fewer than three points remain.
  std::int32_t add_ring(std::int32_t begin, std::int32_t end, bool outline) {
    double area = 0;
    for (std::int32_t i = begin; i < end; ++i) {
      const PlanePoint& p = points_[i];
      const PlanePoint& q = points_[i + 1 < end ? i + 1 : begin];
      area += p.x * q.y - q.x * p.y;
    }
    const bool reverse = (area > 0) != outline;
    std::vector<std::int32_t> order;
    order.reserve(static_cast<std::size_t>(end - begin));
    for (std::int32_t k = 0; k < end - begin; ++k) {
      const std::int32_t i = reverse ? end - 1 - k : begin + k;
      if (!order.empty() && same(order.back(), i)) continue;
      order.push_back(i);
    }
    while (order.size() > 1 && same(order.back(), order.front())) order.pop_back();
    if (order.size() < 3) return -1;
    const auto first = static_cast<std::int32_t>(corners_.size());
    const auto n = static_cast<std::int32_t>(order.size());
    for (std::int32_t k = 0; k < n; ++k)
      corners_.push_back({order[k], first + (k + n - 1) % n, first + (k + 1) % n, false});
    return first;
  }

  // Splices each hole into the outline through a bridge to a corner it sees, holes reaching furthest in
  // x first: a ray from a hole's rightmost point then meets only the outline and holes already joined
  // to it, so some corner of those is visible from it.
  bool bridge_holes(std::int32_t outline, std::vector<std::int32_t> holes) {
    for (std::int32_t& h : holes) h = rightmost(h);
    std::sort(holes.begin(), holes.end(), [&](std::int32_t a, std::int32_t b) {
      const PlanePoint &p = at(a), &q = at(b);
      return p.x != q.x ? p.x > q.x : p.y < q.y;
    });
    for (std::size_t k = 0; k < holes.size(); ++k) {
      const std::int32_t from = holes[k];
      std::vector<std::int32_t> candidates;
      std::int32_t c = outline;
      do {
        candidates.push_back(c);
        c = corners_[c].next;
      } while (c != outline);
      std::sort(candidates.begin(), candidates.end(), [&](std::int32_t a, std::int32_t b) {
        const double da = distance(at(a), at(from)), db = distance(at(b), at(from));
        return da != db ? da < db : a < b;
      });
      std::int32_t to = -1;
      for (const std::int32_t candidate : candidates) {
        if (bridge_fits(candidate, from, outline, std::span(holes).subspan(k))) {
          to = candidate;
          break;
        }
      }
      if (to < 0) return false;
      splice(to, from);
    }
    return true;
  }

  bool clip(std::int32_t start, std::vector<std::int32_t>& out) {
    std::int32_t remaining = 0;
    std::vector<std::int32_t> reflex;
    std::int32_t c = start;
    do {
      ++remaining;
      if (!convex(c)) reflex.push_back(c);
      c = corners_[c].next;
    } while (c != start);

    std::int32_t misses = 0;
    c = start;
    while (remaining > 3) {
      if (is_ear(c, reflex)) {
        const Corner& ear = corners_[c];
        out.insert(out.end(), {corners_[ear.prev].point, ear.point, corners_[ear.next].point});
        corners_[ear.prev].next = ear.next;
        corners_[ear.next].prev = ear.prev;
        corners_[c].removed = true;
        --remaining;
        misses = 0;
        c = ear.prev;
        continue;
      }
      if (++misses > remaining) return false;
      c = corners_[c].next;
    }
    const Corner& last = corners_[c];
    if (!convex(c)) return false;
    out.insert(out.end(), {corners_[last.prev].point, last.point, corners_[last.next].point});
    return true;
  }

 private:
  const PlanePoint& at(std::int32_t corner) const { return points_[corners_[corner].point]; }

  bool same(std::int32_t a, std::int32_t b) const { return distance(points_[a], points_[b]) <= tolerance_; }
  bool same_place(std::int32_t a, std::int32_t b) const { return same(corners_[a].point, corners_[b].point); }

  // Signed distance of c from the line through a and b, left positive; zero when a and b coincide.
  double side(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) const {
    const double length = distance(a, b);
    return length > 0 ? cross(a, b, c) / length : 0.0;
  }

  // Strictly convex by more than rounding: the corner stands off the chord of its neighbours.
  bool convex(std::int32_t c) const {
    const Corner& k = corners_[c];
    return side(at(k.prev), at(k.next), at(c)) < -tolerance_ && distance(at(k.prev), at(k.next)) > tolerance_;
  }

  bool in_closed_triangle(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c, const PlanePoint& p) const {
    return side(a, b, p) >= -tolerance_ && side(b, c, p) >= -tolerance_ && side(c, a, p) >= -tolerance_;
  }

  // An ear: convex, and no reflex corner elsewhere on its triangle, borders included, so that no
  // triangle ever has a point of the ring on one of its sides.
  bool is_ear(std::int32_t c, const std::vector<std::int32_t>& reflex) const {
    if (!convex(c)) return false;
    const Corner& k = corners_[c];
    const PlanePoint &a = at(k.prev), &b = at(c), &d = at(k.next);
    for (const std::int32_t r : reflex) {
      if (corners_[r].removed || r == c || r == k.prev || r == k.next) continue;
      if (same_place(r, k.prev) || same_place(r, c) || same_place(r, k.next)) continue;
      if (in_closed_triangle(a, b, d, at(r))) return false;
    }
    return true;
  }

  std::int32_t rightmost(std::int32_t ring) const {
    std::int32_t best = ring, c = corners_[ring].next;
    while (c != ring) {
      const PlanePoint &p = at(c), &q = at(best);
      if (p.x > q.x || (p.x == q.x && p.y < q.y)) best = c;
      c = corners_[c].next;
    }
    return best;
  }

  // Whether direction c -> target leaves corner c into the region (left of its edges).
  bool points_inside(std::int32_t c, const PlanePoint& target) const {
    const Corner& k = corners_[c];
    const PlanePoint &a = at(k.prev), &b = at(c), &d = at(k.next);
    const bool into_incoming = side(a, b, target) > tolerance_;
    const bool into_outgoing = side(b, d, target) > tolerance_;
    return cross(a, b, d) >= 0 ? into_incoming && into_outgoing : into_incoming || into_outgoing;
  }

  // Segments p-q and r-s meet (touching and overlap included).
  bool meet(const PlanePoint& p, const PlanePoint& q, const PlanePoint& r, const PlanePoint& s) const {
    const double d1 = side(p, q, r), d2 = side(p, q, s), d3 = side(r, s, p), d4 = side(r, s, q);
    if ((d1 > tolerance_ && d2 > tolerance_) || (d1 < -tolerance_ && d2 < -tolerance_)) return false;
    if ((d3 > tolerance_ && d4 > tolerance_) || (d3 < -tolerance_ && d4 < -tolerance_)) return false;
    const bool along = std::abs(d1) <= tolerance_ && std::abs(d2) <= tolerance_;
    if (!along) return true;
    // Collinear: overlap along the longer segment's direction.
    const double dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
    if (length <= tolerance_) return distance(p, r) <= tolerance_ || distance(p, s) <= tolerance_;
    const double t0 = ((r.x - p.x) * dx + (r.y - p.y) * dy) / length;
    const double t1 = ((s.x - p.x) * dx + (s.y - p.y) * dy) / length;
    return std::max(t0, t1) >= -tolerance_ && std::min(t0, t1) <= length + tolerance_;
  }

  // Bridge to -> from: it leaves both corners into the region and meets no edge of the outline or of a
  // hole not yet joined, except edges ending where it ends.
  bool bridge_fits(std::int32_t to, std::int32_t from, std::int32_t outline, std::span<const std::int32_t> holes) const {
    const PlanePoint &p = at(to), &q = at(from);
    if (distance(p, q) <= tolerance_) return false;
    if (!points_inside(to, q) || !points_inside(from, p)) return false;
    const auto crosses_ring = [&](std::int32_t ring) {
      std::int32_t c = ring;
      do {
        const std::int32_t n = corners_[c].next;
        const bool touches = same_place(c, to) || same_place(c, from) || same_place(n, to) || same_place(n, from);
        if (!touches && meet(p, q, at(c), at(n))) return true;
        c = n;
      } while (c != ring);
      return false;
    };
    if (crosses_ring(outline)) return false;
    return std::none_of(holes.begin(), holes.end(), crosses_ring);
  }

  // to -> from -> (hole) -> from' -> to' -> (outline onwards), the primed corners being copies.
  void splice(std::int32_t to, std::int32_t from) {
    const auto to_copy = static_cast<std::int32_t>(corners_.size());
    const auto from_copy = to_copy + 1;
    const std::int32_t to_next = corners_[to].next, from_prev = corners_[from].prev;
    corners_.push_back({corners_[to].point, from_copy, to_next, false});
    corners_.push_back({corners_[from].point, from_prev, to_copy, false});
    corners_[to].next = from;
    corners_[from].prev = to;
    corners_[to_next].prev = to_copy;
    corners_[from_prev].next = from_copy;
  }

  std::span<const PlanePoint> points_;
  double tolerance_;
  std::vector<Corner> corners_;
};

}  // namespace

bool triangulate_polygon(std::span<const PlanePoint> points, std::span<const std::int32_t> ring_ends,
                         std::vector<std::int32_t>& triangles) {
  if (ring_ends.empty() || points.size() > kMaxPoints || static_cast<std::size_t>(ring_ends.back()) != points.size())
    return false;
  double lo_x = points.empty() ? 0 : points[0].x, hi_x = lo_x;
  double lo_y = points.empty() ? 0 : points[0].y, hi_y = lo_y;
  for (const PlanePoint& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    lo_x = std::min(lo_x, p.x);
    hi_x = std::max(hi_x, p.x);
    lo_y = std::min(lo_y, p.y);
    hi_y = std::max(hi_y, p.y);
  }
  const double size = std::hypot(hi_x - lo_x, hi_y - lo_y);
  if (!(size > 0)) return false;

  // The outline is the ring of largest area.
  std::size_t outline = 0;
  double largest = -1;
  std::int32_t begin = 0;
  for (std::size_t k = 0; k < ring_ends.size(); ++k) {
    const std::int32_t end = ring_ends[k];
    if (end < begin) return false;
    double area = 0;
    for (std::int32_t i = begin; i < end; ++i) {
      const PlanePoint& p = points[i];
      const PlanePoint& q = points[i + 1 < end ? i + 1 : begin];
      area += p.x * q.y - q.x * p.y;
    }
    if (std::abs(area) > largest) {
      largest = std::abs(area);
      outline = k;
    }
    begin = end;
  }

  Clipper clipper(points, 1e-10 * size);
  const auto ring_begin = [&](std::size_t k) { return k == 0 ? 0 : ring_ends[k - 1]; };
  const std::int32_t start = clipper.add_ring(ring_begin(outline), ring_ends[outline], true);
  if (start < 0) return false;
  std::vector<std::int32_t> holes;
  for (std::size_t k = 0; k < ring_ends.size(); ++k) {
    if (k == outline) continue;
    const std::int32_t hole = clipper.add_ring(ring_begin(k), ring_ends[k], false);
    if (hole < 0) return false;
    holes.push_back(hole);
  }
  if (!clipper.bridge_holes(start, std::move(holes))) return false;
  std::vector<std::int32_t> out;
  out.reserve(3 * (points.size() + 2 * ring_ends.size()));
  if (!clipper.clip(start, out)) return false;
  triangles.insert(triangles.end(), out.begin(), out.end());
  return true;
}

}  // namespace vx::kernel::model
