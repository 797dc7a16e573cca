/*
 * Selects items with a screen rectangle, finds an edge lying on a plane, expresses points in a
 * frame and finds a corner shared by two sketch lines. The functions keep no state: each reads its
 * arguments and returns a list, an index or an id. The two searches scan in input order and stop
 * at the first match, and both lists keep the order of their input.
 */
#include "tessellate/pick_rules.hpp"

#include <string>

#include "kernel/bridge/fatal.hpp"
#include "sketch/edit/trim_queries.hpp"

namespace vx::tessellate {
namespace {

using P = std::array<float, 2>;

bool inside(const P& p, const ScreenRect& r) {
  return p[0] >= r.min_x && p[0] <= r.max_x && p[1] >= r.min_y && p[1] <= r.max_y;
}

// Strictly on the positive side of the line through w and e.
bool left_of(const P& w, const P& e, const P& c) {
  return (e[0] - w[0]) * (c[1] - w[1]) - (e[1] - w[1]) * (c[0] - w[0]) > 0.0f;
}

// A segment crosses a side when its ends lie on different sides of that side's line and the side's
// corners lie on different sides of the segment's line. With a rectangle 0..10, the segment (-5,
// 5) to (15, 5) splits on x < 10, and corners (10, 0) and (10, 10) fall right and left of it.
bool crosses_a_side(const P& w, const P& e, const ScreenRect& r) {
  struct Side {
    bool (*on_rect_side)(const P&, const ScreenRect&);
    P c0, c1;
  };
  const Side sides[] = {
      {[](const P& p, const ScreenRect& q) { return p[1] > q.min_y; }, {r.min_x, r.min_y}, {r.max_x, r.min_y}},
      {[](const P& p, const ScreenRect& q) { return p[0] < q.max_x; }, {r.max_x, r.min_y}, {r.max_x, r.max_y}},
      {[](const P& p, const ScreenRect& q) { return p[1] < q.max_y; }, {r.max_x, r.max_y}, {r.min_x, r.max_y}},
      {[](const P& p, const ScreenRect& q) { return p[0] > q.min_x; }, {r.min_x, r.max_y}, {r.min_x, r.min_y}},
  };
  for (const Side& s : sides) {
    if (s.on_rect_side(w, r) != s.on_rect_side(e, r) && left_of(w, e, s.c0) != left_of(w, e, s.c1)) return true;
  }
  return false;
}

double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 cross(Point3 a, Point3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

}  // namespace

std::vector<std::uint64_t> box_select_items(std::span<const BoxItem> items, const ScreenRect& rect, bool crossing) {
  std::vector<std::uint64_t> out;
  for (const BoxItem& item : items) {
    bool all_inside = true;
    bool any_inside = false;
    for (const P& p : item.points) {
      const bool in = inside(p, rect);
      all_inside = all_inside && in;
      any_inside = any_inside || in;
    }
    bool selected = all_inside;
    if (!selected && crossing) {
      selected = any_inside;
      // Reached only when no point is inside; a long segment can still pass right through the
      // rectangle. An item with a single point has no segment to test.
      for (std::size_t i = 0; !selected && i + 1 < item.points.size(); ++i) {
        selected = crosses_a_side(item.points[i], item.points[i + 1], rect);
      }
    }
    if (selected) out.push_back(item.id);
  }
  return out;
}

std::optional<std::size_t> edge_on_plane(std::span<const std::array<std::uint32_t, 2>> edges,
                                         std::span<const Point3> vertices, Point3 point, Point3 normal,
                                         double tolerance) {
  for (std::size_t i = 0; i < edges.size(); ++i) {
    bool on_plane = true;
    // Both vertices are visited even when the first is already off the plane, so each index of a
    // scanned edge is range-checked.
    for (std::uint32_t v : edges[i]) {
      if (v >= vertices.size()) kernel::bridge::fatal_error("cage edge names a vertex outside the cage");
      on_plane = on_plane && std::abs(dot(sub(vertices[v], point), normal)) < tolerance;
    }
    if (on_plane) return i;
  }
  return std::nullopt;
}

std::vector<std::pair<Point3, Point3>> frame_coordinates(std::span<const Point3> points, const MeasureFrame& frame) {
  std::vector<std::pair<Point3, Point3>> out;
  out.reserve(points.size());
  for (const Point3& p : points) {
    Point3 local = std::visit(
        [&](const auto& f) -> Point3 {
          using F = std::decay_t<decltype(f)>;
          if constexpr (std::is_same_v<F, MeasureWorldFrame>) {
            return p;
          } else if constexpr (std::is_same_v<F, MeasurePlaneFrame>) {
            const Point3 v = sub(p, f.origin);
            // With origin (1, 0, 0), X (0, 1, 0) and Y (0, 0, 1), the point (3, 2, 5) becomes (2,
            // 5, 2). The axes are not normalised here, so coordinates are lengths only for unit
            // axes.
            return {dot(v, f.x_axis), dot(v, f.y_axis), dot(v, cross(f.x_axis, f.y_axis))};
          } else {
            const Point3 v = sub(p, f.origin);
            return {dot(v, f.x_axis), dot(v, f.y_axis), dot(v, f.z_axis)};
          }
        },
        frame);
    out.emplace_back(p, local);
  }
  return out;
}

std::optional<sketch::PointId> shared_corner_point(std::span<const sketch::PointId> candidates,
                                                   const sketch::Sketch& sketch, sketch::LineId a, sketch::LineId b) {
  for (sketch::PointId p : candidates) {
    const std::vector<sketch::LineId> lines = sketch::lines_touching_point(sketch, p);
    // A third line at the point rules it out; the two lines may come in either order.
    if (lines.size() == 2 && ((lines[0] == a && lines[1] == b) || (lines[0] == b && lines[1] == a))) return p;
  }
  return std::nullopt;
}

}  // namespace vx::tessellate
