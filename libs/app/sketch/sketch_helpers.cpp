/*
 * Builds the starter sketch and answers small geometric questions about a sketch for the
 * application. The starter is assembled from a rectangle and two distances, then solved once
 * before it is returned. The centre comes from a bounding box filled through point lookups that
 * skip ids the sketch does not hold. The radius search is a plain loop over a callback, and the
 * fillet overload supplies a callback that edits the sketch.
 */
#include "app/sketch/sketch_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "sketch/geometry/curve_eval.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/solve.hpp"
#include "tessellate/screen_points.hpp"

namespace vx::app {

sketch::Sketch starter_sketch() {
  sketch::Sketch s = sketch::empty_sketch();
  const sketch::Rectangle r = sketch::add_rectangle(s, 10.0, 10.0, 30.0, 20.0);
  // The fixed corner stops the rectangle from sliding; the two distances below then hold its width
  // and height.
  s.points[r.p0.index].fixed = true;
  s.constraints.push_back(sketch::kind::HorizontalDistance{r.p0, r.p1, 30.0});
  s.constraints.push_back(sketch::kind::VerticalDistance{r.p1, r.p2, 20.0});
  (void)sketch::solve_sketch(s, sketch::SolveOptions{200, 1e-8, 1e-12, 1e-7});
  return s;
}

namespace {

// Starts inverted, so the first finite coordinate replaces both bounds.
struct Bounds {
  double lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  double hi[2] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  bool any = false;
  void add(double x, double y) {
    any = true;
    // A NaN coordinate never replaces a bound.
    const double v[2] = {x, y};
    for (int i = 0; i < 2; ++i) {
      if (v[i] < lo[i]) lo[i] = v[i];
      if (v[i] > hi[i]) hi[i] = v[i];
    }
  }
};

// Null for an id past the end of the list; the pointer holds until the point list changes.
const sketch::DVec2* point_at(const sketch::Sketch& s, sketch::PointId id) {
  return id.index < s.points.size() ? &s.points[id.index].pos : nullptr;
}

}  // namespace

sketch::DVec2 sketch_geometry_center(const sketch::Sketch& s) {
  Bounds b;
  const auto add = [&](sketch::PointId id) {
    if (const auto* p = point_at(s, id)) b.add(p->x, p->y);
  };
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    add(s.lines[i].a);
    add(s.lines[i].b);
  }
  const auto add_round = [&](sketch::PointId center, double r) {
    if (const auto* c = point_at(s, center)) {
      b.add(c->x - r, c->y - r);
      b.add(c->x + r, c->y + r);
    }
  };
  for (const auto& c : s.circles) add_round(c.center, c.radius);
  for (const auto& a : s.arcs) add_round(a.center, a.radius);
  for (const auto& sp : s.splines)
    for (const auto& p : sp.points) add(p);
  // A box fed nothing but NaN has `any` set yet is still inverted (infinity above minus infinity),
  // so the bounds are tested as well.
  if (!b.any || !(b.lo[0] <= b.hi[0]) || !(b.lo[1] <= b.hi[1])) return {};
  return {(b.lo[0] + b.hi[0]) / 2.0, (b.lo[1] + b.hi[1]) / 2.0};
}

std::vector<sketch::DVec2> sketch_entity_polyline(const sketch::Sketch& s, std::uint8_t kind, std::size_t index) {
  std::optional<sketch::PathCurve> curve;
  switch (kind) {
    case 0: curve = sketch::path_curve::Line{sketch::LineId{index}}; break;
    case 1: curve = sketch::path_curve::Circle{sketch::CircleId{index}}; break;
    case 2: curve = sketch::path_curve::Arc{sketch::ArcId{index}}; break;
    case 3: curve = sketch::path_curve::Spline{sketch::SplineId{index}}; break;
    case 4: curve = sketch::path_curve::Ellipse{sketch::EllipseId{index}}; break;
    case 5: curve = sketch::path_curve::Conic{sketch::ConicId{index}}; break;
    default: return {};
  }
  // One curve goes in, so its samples are the first entry of the result.
  return std::move(tessellate::entity_sample_points(std::span(&*curve, 1), s).front());
}

JoinSearch join_radius_search(double radius, int k_first, int k_last, const std::function<bool(double)>& try_join) {
  JoinSearch search{.found = false, .radius = radius};
  for (int k = k_first; k <= k_last; ++k) {
    // With radius 4, k = 1 tries 5 and then 3.2. At k = 0 the factor is 1, so the same radius is
    // tried twice when the first try fails.
    const double factor = std::pow(1.25, k);
    for (const double r : {radius * factor, radius / factor}) {
      search.radius = r;
      if (try_join(r)) {
        search.found = true;
        return search;
      }
    }
  }
  return search;
}

JoinSearch join_radius_search(sketch::Sketch& sketch, const sketch::FilletCurve& first,
                              const sketch::FilletCurve& second, sketch::DVec2 pick1, sketch::DVec2 pick2,
                              double radius, int k_first, int k_last) {
  return join_radius_search(radius, k_first, k_last, [&](double r) {
    // Runs on the caller's sketch, not on a copy; the search stops at the first success, so no
    // second fillet is added.
    return sketch::fillet_curves(sketch, first, second, pick1, pick2, r).has_value();
  });
}

}  // namespace vx::app
