/*
 * Decides where a pointer position snaps, and later turns the snaps of a click into constraints.
 * The scan tries its candidates in a fixed order and returns the first that fits, falling back to
 * the grid. Model and reference geometry is flattened into a target list kept on the editor;
 * results name entries of it with a curve kind of -1 and the entry's index, so an index has
 * meaning only for the list it was taken from. After a tool has created its points,
 * apply_snap_constraints finds those lying at each recorded snap and ties them to what was snapped
 * to, projecting a model edge into the sketch when necessary.
 */
#include "app/sketch/snap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <span>

#include "app/sketch/editor.hpp"
#include "app/sketch/projection.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/sketch/sketch_references.hpp"
#include "app/sketch/snap_detail.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "features/links/plane_helpers.hpp"
#include "features/topology.hpp"
#include "tessellate/pick_rules.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;

// Compared with a squared length in foot, so it stands for a segment of about 1.5e-8 units.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using sketch::plane::distance;

bool is_axis(const sketch::Sketch& s, std::uint64_t line) {
  return line == s.axes.first.index || line == s.axes.second.index;
}

// Null for an index out of range. The pointer leads into the sketch's point vector and dies as
// soon as a point is added.
const DVec2* pos(const sketch::Sketch& s, sketch::PointId p) {
  return p.index < s.points.size() ? &s.points[p.index].pos : nullptr;
}

}  // namespace

// Kinds 1 to 6 are the values of SketchItemKind from line to conic. The points are always a
// polyline; shape 0 adds that it is one straight line, and shape 1 that `center` and `radius`
// describe it exactly, which the crossing code uses to refine its result. An invalid index or a
// missing point gives none.
std::optional<SnapShape> snap_shape(const SketchEditor& e, int kind, std::uint64_t index) {
  const sketch::Sketch& s = e.sketch;
  SnapShape out;
  out.curve = {kind, index};
  switch (kind) {
    case 1: {
      if (index >= s.lines.size()) return std::nullopt;
      const DVec2* a = pos(s, s.lines[index].a);
      const DVec2* b = pos(s, s.lines[index].b);
      if (!a || !b) return std::nullopt;
      out.shape = 0;
      out.points = {*a, *b};
      if (is_axis(s, index)) {
        const double len = distance(*a, *b);
        if (len > 0.0) {
          // An axis is lengthened at both ends so that it can be crossed anywhere. For (0, 0)-(10,
          // 0) and an extent of 50, grow is 5000 and the ends move to x = -50000 and x = 50010.
          const double grow = 1000.0 * std::max(e.default_extent, 1.0) / len;
          const DVec2 d{b->x - a->x, b->y - a->y};
          out.points = {{a->x - grow * d.x, a->y - grow * d.y}, {b->x + grow * d.x, b->y + grow * d.y}};
        }
      }
      return out;
    }
    case 2: {
      if (index >= s.circles.size()) return std::nullopt;
      const DVec2* c = pos(s, s.circles[index].center);
      if (!c) return std::nullopt;
      out.shape = 1;
      out.center = *c;
      out.radius = s.circles[index].radius;
      break;
    }
    case 3: {
      if (index >= s.arcs.size()) return std::nullopt;
      const DVec2* c = pos(s, s.arcs[index].center);
      if (!c) return std::nullopt;
      out.shape = 1;
      out.center = *c;
      out.radius = s.arcs[index].radius;
      break;
    }
    // Splines, ellipses and conics have no exact form here; an index out of range shows as an
    // empty polyline below.
    case 4:
    case 5:
    case 6: break;
    default: return std::nullopt;
  }
  // The fine polyline that is drawn, so that on-curve snaps and crossings land on the curve seen.
  out.points = fine_curve_polyline(e, static_cast<SketchItemKind>(kind), index);
  if (out.points.empty()) return std::nullopt;
  return out;
}

// The foot on the unbounded line, not clamped to the segment as distance_to_segment does. For p
// (5, 3) on (0, 0)-(4, 0), t is 1.25 and the foot (5, 0) lies past the end. A segment of no length
// gives `a`.
DVec2 foot(DVec2 p, DVec2 a, DVec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= kEpsilon) return a;
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  return {a.x + t * dx, a.y + t * dy};
}

namespace {

// Crosses the two unbounded lines; none when they are parallel or one has no length, where the
// determinant vanishes.
std::optional<DVec2> line_line(DVec2 a1, DVec2 a2, DVec2 b1, DVec2 b2) {
  const double d1x = a2.x - a1.x, d1y = a2.y - a1.y, d2x = b2.x - b1.x, d2y = b2.y - b1.y;
  const double det = d1x * d2y - d1y * d2x;
  if (std::abs(det) < 1e-18) return std::nullopt;
  const double t = ((b1.x - a1.x) * d2y - (b1.y - a1.y) * d2x) / det;
  return DVec2{a1.x + t * d1x, a1.y + t * d1y};
}

// Solves the quadratic for the line parameter and returns the root nearer to `near`. The line (0,
// 3)-(1, 3) and a radius of 5 about the origin give qa = 1, qb = 0, qc = -16, a discriminant of 64
// and t = -4 or 4, so the points are (-4, 3) and (4, 3).
std::optional<DVec2> line_circle(DVec2 a, DVec2 b, DVec2 c, double r, DVec2 near) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double qa = dx * dx + dy * dy;
  if (qa < 1e-24) return std::nullopt;
  const double fx = a.x - c.x, fy = a.y - c.y;
  const double qb = 2.0 * (fx * dx + fy * dy);
  const double qc = fx * fx + fy * fy - r * r;
  const double disc = qb * qb - 4.0 * qa * qc;
  // A negative discriminant means that the line passes the circle without touching it.
  if (disc < 0.0) return std::nullopt;
  const double root = std::sqrt(disc);
  const DVec2 p1{a.x + (-qb - root) / (2.0 * qa) * dx, a.y + (-qb - root) / (2.0 * qa) * dy};
  const DVec2 p2{a.x + (-qb + root) / (2.0 * qa) * dx, a.y + (-qb + root) / (2.0 * qa) * dy};
  return distance(p1, near) <= distance(p2, near) ? p1 : p2;
}

// `a` is the distance from c1 to the chord shared by the circles and `h` half that chord: two
// radii of 5 at a distance of 6 give a = 3 and h = 4. Concentric, separate and nested circles give
// none.
std::optional<DVec2> circle_circle(DVec2 c1, double r1, DVec2 c2, double r2, DVec2 near) {
  const double d = distance(c1, c2);
  if (d < 1e-12 || d > r1 + r2 || d < std::abs(r1 - r2)) return std::nullopt;
  const double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
  // Rounding can push the difference slightly below zero for touching circles; the floor keeps the
  // square root from giving NaN.
  const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
  const DVec2 m{c1.x + a * (c2.x - c1.x) / d, c1.y + a * (c2.y - c1.y) / d};
  const DVec2 p1{m.x + h * (c2.y - c1.y) / d, m.y - h * (c2.x - c1.x) / d};
  const DVec2 p2{m.x - h * (c2.y - c1.y) / d, m.y + h * (c2.x - c1.x) / d};
  return distance(p1, near) <= distance(p2, near) ? p1 : p2;
}

}  // namespace

namespace {

// Gathers only the segments near the pointer before pairing anything, so the costly pairwise step
// sees few of them.
std::optional<SnapResult> nearest_intersection(const SketchEditor& e, const ModelSnapTargets* model, DVec2 at,
                                               double reach) {
  const sketch::Sketch& s = e.sketch;
  std::vector<SnapShape> shapes;
  std::vector<std::vector<std::size_t>> segments;
  const auto consider = [&](int kind, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      auto shape = snap_shape(e, kind, i);
      if (!shape || shape->points.size() < 2) continue;
      // Nearness is measured to the line through the segment, so a segment that ends short of the
      // pointer may be kept. That is harmless, as intersection_among drops crossings beyond a
      // segment's ends.
      std::vector<std::size_t> near;
      for (std::size_t k = 0; k + 1 < shape->points.size(); ++k)
        if (distance(at, foot(at, shape->points[k], shape->points[k + 1])) <= reach) near.push_back(k);
      if (near.empty()) continue;
      shapes.push_back(std::move(*shape));
      segments.push_back(std::move(near));
    }
  };
  consider(1, s.lines.size());
  consider(2, s.circles.size());
  consider(3, s.arcs.size());
  consider(4, s.splines.size());
  consider(5, s.ellipses.size());
  consider(6, s.conics.size());
  std::vector<SnapCandidate> candidates;
  // The candidates hold pointers into `shapes`, so they are made only once that vector has stopped
  // growing. Those added from the model point into its list, which the caller must keep alive.
  for (std::size_t i = 0; i < shapes.size(); ++i) candidates.push_back({&shapes[i], std::move(segments[i])});
  if (model) add_model_candidates(*model, at, reach, candidates);
  return intersection_among(candidates, at, reach);
}

}  // namespace

// Finds the crossing nearest to `at` by intersecting segments, then replaces it with the exact
// crossing of the underlying lines or circles where both shapes have one. Pairs run over i < j, so
// a curve is never crossed with itself.
std::optional<SnapResult> intersection_among(const std::vector<SnapCandidate>& candidates, DVec2 at, double reach) {
  std::optional<SnapResult> best;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < candidates.size(); ++i)
    for (std::size_t j = i + 1; j < candidates.size(); ++j) {
      const SnapShape& a = *candidates[i].shape;
      const SnapShape& b = *candidates[j].shape;
      for (std::size_t ka : candidates[i].segments)
        for (std::size_t kb : candidates[j].segments) {
          const DVec2 a1 = a.points[ka], a2 = a.points[ka + 1], b1 = b.points[kb], b2 = b.points[kb + 1];
          const double d1x = a2.x - a1.x, d1y = a2.y - a1.y, d2x = b2.x - b1.x, d2y = b2.y - b1.y;
          const double cross = d1x * d2y - d1y * d2x;
          if (std::abs(cross) < 1e-18) continue;
          // The crossing's position along each segment, from 0 to 1. For (0, 0)-(4, 0) and (1,
          // -1)-(1, 1), cross is 8, t = 2 / 8 = 0.25 and u = 4 / 8 = 0.5, which gives (1, 0).
          const double t = ((b1.x - a1.x) * d2y - (b1.y - a1.y) * d2x) / cross;
          const double u = ((b1.x - a1.x) * d1y - (b1.y - a1.y) * d1x) / cross;
          // The small slack keeps a crossing that falls exactly on a polyline's vertex from being
          // lost between its two segments.
          if (t < -1e-9 || t > 1.0 + 1e-9 || u < -1e-9 || u > 1.0 + 1e-9) continue;
          DVec2 p{a1.x + t * d1x, a1.y + t * d1y};
          std::optional<DVec2> refined;
          if (a.shape == 0 && b.shape == 0) refined = line_line(a.points[0], a.points[1], b.points[0], b.points[1]);
          else if (a.shape == 0 && b.shape == 1) refined = line_circle(a.points[0], a.points[1], b.center, b.radius, p);
          else if (a.shape == 1 && b.shape == 0) refined = line_circle(b.points[0], b.points[1], a.center, a.radius, p);
          else if (a.shape == 1 && b.shape == 1) refined = circle_circle(a.center, a.radius, b.center, b.radius, p);
          // The exact crossing is taken only when it lies close to the one found on the polylines;
          // otherwise the polyline crossing stands.
          if (refined && distance(*refined, p) <= reach) p = *refined;
          const double d = distance(p, at);
          if (d <= reach && d < best_d) {
            best_d = d;
            best = SnapResult{p, SnapKind::Intersection, a.curve, b.curve, 0};
          }
        }
    }
  return best;
}

// Null when there is neither model nor references. The list is rebuilt when the plane, model,
// references, visibility of other sketches or default extent differ from those it was made with.
// Point kinds: 0 reference vertex, 1 and 2 the ends of a model edge, 3 the end of a reference
// curve, 4 construction point, 5 circle centre, 6 edge midpoint. Edge kinds: 5 reference curve, 6
// model edge, 7 construction axis.
std::shared_ptr<const ModelSnapTargets> model_snap_targets(const SketchEditor& e) {
  if (!e.model && !e.references) return nullptr;
  const bool others = e.show[static_cast<std::size_t>(SketchLayer::Others)];
  if (const auto& kept = e.model_targets; kept && kept->plane == e.plane && kept->model == e.model &&
                                          kept->references == e.references && kept->others == others &&
                                          kept->extent == e.default_extent)
    return kept;
  auto t = std::make_shared<ModelSnapTargets>();
  t->plane = e.plane;
  t->model = e.model;
  t->references = e.references;
  t->others = others;
  t->extent = e.default_extent;
  const SketchReferences* refs = e.references.get();
  using features::operator-;
  const SketchPlaneFrame& f = e.plane;
  const features::Point3 o{f[0], f[1], f[2]}, ux{f[3], f[4], f[5]}, uy{f[6], f[7], f[8]};
  const features::Point3 n = features::normalize_or_zero(features::cross(ux, uy));
  // The allowed distance from the plane grows with the drawing: an extent of 99 gives 1e-4.
  const double tolerance = (std::abs(e.default_extent) + 1.0) * 1e-6;
  const auto in_plane = [&](features::Point3 p) { return std::abs(features::dot(p - o, n)) <= tolerance; };
  const features::PlaneFrame frame{o, ux, uy};
  const auto flat = [&](features::Point3 p) {
    const features::Point2 uv = features::to_sketch_coords(frame, p);
    return DVec2{uv.x, uv.y};
  };
  // Points that agree after rounding to a millionth are offered once. The first one added stays,
  // so the order of the loops below decides which kind a shared place reports.
  std::set<std::pair<long long, long long>> seen;
  const auto key = [](double c) {
    // Clamped to what a long long can hold, because llround has no defined result beyond it. NaN
    // passes through the clamp and is mapped to 0 on the next step.
    const double v = std::clamp(c * 1e6, -9.0e18, 9.0e18);
    return std::isfinite(v) ? std::llround(v) : 0LL;
  };
  const auto add_point = [&](int kind, std::size_t source, features::Point3 p) {
    if (!in_plane(p)) return;
    const DVec2 q = flat(p);
    if (seen.insert({key(q.x), key(q.y)}).second) t->points.push_back({kind, source, q});
  };
  const auto point3 = [](const ModelPoint& p) { return features::Point3{p[0], p[1], p[2]}; };
  const auto add_edge = [&](int kind, std::size_t source, SnapShape shape) {
    // The edge's own index, read before the push below. `edges`, `edge_targets`, `edge_sources`
    // and `edge_kinds` must grow together, since one index is used for all four.
    shape.curve = {-1, t->edges.size()};
    tessellate::SnapTarget& target = t->edge_targets.emplace_back();
    for (const DVec2& p : shape.points) target.points.push_back({p.x, p.y});
    target.infinite_line = kind == 7;
    if (shape.shape == 1) target.circle = tessellate::SnapCircle{{shape.center.x, shape.center.y}, shape.radius};
    t->edges.push_back(std::move(shape));
    t->edge_sources.push_back(source);
    t->edge_kinds.push_back(kind);
  };
  if (refs)
    // A sketch the view hides is neither drawn nor snapped to: its points are not offered either.
    for (std::size_t i = 0; i < refs->vertices.size(); ++i)
      if (!refs->hidden(refs->vertices[i].id)) add_point(0, i, point3(refs->vertices[i].at));
  static const std::vector<features::TopologyEdge> no_edges;
  const auto& edges = e.model ? e.model->topology.edges : no_edges;
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (!edges[i].degenerate && !edges[i].points.empty()) {
      add_point(1, i, edges[i].points.front());
      add_point(2, i, edges[i].points.back());
    }
  // Reads `refs` without a test, so it may be called only where `refs` is known to be set.
  const auto curve_offered = [&](const ReferenceCurve& c) { return others && !refs->hidden(c.id) && !c.points.empty(); };
  if (refs) {
    for (std::size_t i = 0; i < refs->curves.size(); ++i)
      if (curve_offered(refs->curves[i])) {
        add_point(3, i, point3(refs->curves[i].points.front()));
        add_point(3, i, point3(refs->curves[i].points.back()));
      }
    for (std::size_t i = 0; i < refs->construction.size(); ++i)
      if (refs->construction[i].kind == ConstructionKind::Point) add_point(4, i, point3(refs->construction[i].a));
  }
  // A second pass over the edges, after the end points, so that a centre or midpoint falling on a
  // vertex is dropped as a duplicate and the vertex keeps its kind.
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const features::TopologyEdge& edge = edges[i];
    if (edge.degenerate || edge.points.empty()) continue;
    bool round = false;
    // The circle must lie in the sketch plane: centre on it and axis parallel to the normal, in
    // either direction, since the cross product's length ignores the sign.
    if (edge.circle && in_plane(edge.circle->centre) &&
        features::length(features::cross(features::normalize_or_zero(edge.circle->axis), n)) < 1e-6) {
      round = true;
      add_point(5, i, edge.circle->centre);
    }
    // The midpoint needs only the ends and itself in the plane; the edge becomes a snap curve only
    // if all its points are there.
    if (!in_plane(edge.points.front()) || !in_plane(edge.points.back()) || !in_plane(edge.mid_point)) continue;
    add_point(6, i, edge.mid_point);
    if (edge.points.size() < 2 ||
        !std::all_of(edge.points.begin(), edge.points.end(), [&](const features::Point3& q) { return in_plane(q); }))
      continue;
    SnapShape shape;
    for (const features::Point3& p : edge.points) shape.points.push_back(flat(p));
    // Two points make a straight line that can be intersected exactly, more make a polyline; a
    // circle lying in the plane overrides both.
    shape.shape = shape.points.size() == 2 ? 0 : 2;
    if (round) {
      shape.shape = 1;
      shape.center = flat(edge.circle->centre);
      shape.radius = edge.circle->radius;
    }
    add_edge(6, i, std::move(shape));
  }
  if (refs) {
    // Earlier sketches' curves lying in the plane whole; a round one by its centre and radius.
    for (std::size_t i = 0; i < refs->curves.size(); ++i) {
      const ReferenceCurve& c = refs->curves[i];
      if (!curve_offered(c) || c.points.size() < 2 ||
          !std::all_of(c.points.begin(), c.points.end(), [&](const ModelPoint& q) { return in_plane(point3(q)); }))
        continue;
      SnapShape shape;
      for (const ModelPoint& p : c.points) shape.points.push_back(flat(point3(p)));
      shape.shape = shape.points.size() == 2 ? 0 : 2;
      if (c.centre && in_plane(point3(*c.centre))) {
        shape.shape = 1;
        shape.center = flat(point3(*c.centre));
        shape.radius = c.radius;
      }
      add_edge(5, i, std::move(shape));
    }
    // Construction axes in the plane, lengthened far past the drawing like the sketch's own axes.
    const double far = 1000.0 * std::max(e.default_extent, 1.0);
    for (std::size_t i = 0; i < refs->construction.size(); ++i) {
      const ConstructionElement& c = refs->construction[i];
      if (c.kind != ConstructionKind::Axis || !in_plane(point3(c.a)) || !in_plane(point3(c.b))) continue;
      const DVec2 a = flat(point3(c.a)), b = flat(point3(c.b));
      const double l = distance(a, b);
      // Two coinciding points give no direction. The negated form also refuses NaN.
      if (!(l > 1e-9)) continue;
      const DVec2 d{(b.x - a.x) / l, (b.y - a.y) / l};
      SnapShape shape;
      shape.shape = 0;
      // `d` has unit length here, so each end moves out by exactly `far`.
      shape.points = {{a.x - far * d.x, a.y - far * d.y}, {b.x + far * d.x, b.y + far * d.y}};
      add_edge(7, i, std::move(shape));
    }
  }
  // Kept on the editor for the next call. A caller still holding the previous list keeps it alive
  // through its own pointer.
  e.model_targets = t;
  return t;
}

// Considers only edge midpoints, which sketch_or_model_point leaves out because they rank below
// crossings and line midpoints. None when nothing is strictly within reach.
std::optional<std::size_t> nearest_edge_midpoint(const ModelSnapTargets& t, DVec2 at, double reach) {
  std::optional<std::pair<std::size_t, double>> best;
  for (std::size_t i = 0; i < t.points.size(); ++i) {
    if (t.points[i].kind != 6) continue;
    const double d = distance(t.points[i].at, at);
    if (d < reach && (!best || d < best->second)) best = std::pair{i, d};
  }
  if (!best) return std::nullopt;
  return best->first;
}

// `detail` carries the point's kind, from which snap_label chooses the wording; the index leads
// back to the target when constraints are applied.
SnapResult model_point_result(const ModelSnapTargets& t, std::size_t i) {
  return SnapResult{t.points[i].at, SnapKind::ModelPoint, {-1, i}, {}, static_cast<std::uint32_t>(t.points[i].kind)};
}

std::optional<SnapResult> sketch_or_model_point(const ModelSnapTargets* t, DVec2 at, double reach,
                                                std::optional<SnapResult> sketch_point) {
  if (!t) return sketch_point;
  // Stands for the sketch point among the target indices; no vector can be long enough for it to
  // be a real index.
  constexpr std::size_t kSketchPoint = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> targets;
  targets.reserve(t->points.size());
  for (std::size_t i = 0; i < t->points.size(); ++i)
    if (t->points[i].kind != 6) targets.push_back(i);
  // Without a sketch point the first choice lies infinitely far: any target within reach is nearer.
  const double far = std::numeric_limits<double>::infinity();
  const auto point_of = [&](std::size_t i) {
    const DVec2 p = i != kSketchPoint ? t->points[i].at : sketch_point ? sketch_point->at : DVec2{far, far};
    return tessellate::Point2{p.x, p.y};
  };
  const tessellate::Point2 p{at.x, at.y};
  const std::size_t chosen =
      tessellate::nearest_to_within(std::span<const std::size_t>(targets), p, reach, p, kSketchPoint, point_of);
  return chosen == kSketchPoint ? sketch_point : std::optional(model_point_result(*t, chosen));
}

// The added candidates point into t.edges, so `t` must outlive them.
void add_model_candidates(const ModelSnapTargets& t, DVec2 at, double reach, std::vector<SnapCandidate>& candidates) {
  for (const SnapShape& shape : t.edges) {
    SnapCandidate c{&shape, {}};
    for (std::size_t k = 0; k + 1 < shape.points.size(); ++k)
      if (distance(at, foot(at, shape.points[k], shape.points[k + 1])) <= reach) c.segments.push_back(k);
    if (!c.segments.empty()) candidates.push_back(std::move(c));
  }
}

std::optional<SnapResult> model_edge_snap(const ModelSnapTargets& t, DVec2 at, double reach) {
  // An edge is reached only where it passes within the snap distance: the line through a segment of a
  // smooth edge runs on past its ends, and the one nearly tangent towards a pointer far off the edge
  // offers a foot beside the pointer, which the point held on the edge then leaves for the edge itself.
  const auto passes_near = [&](std::size_t i) {
    // An unbounded axis has no ends to pass, so its distance is left to nearest_snap_target.
    if (t.edge_targets[i].infinite_line) return true;
    const std::vector<DVec2>& points = t.edges[i].points;
    if (points.size() == 1) return distance(points[0], at) < reach;
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
      if (distance_to_segment(at, points[k], points[k + 1]) < reach) return true;
    return false;
  };
  std::vector<tessellate::IndexedSnapTarget> targets;
  targets.reserve(t.edge_targets.size());
  // Each target takes its original index along, because the filtered list is shorter and
  // hit->index must still address t.edge_kinds.
  for (std::size_t i = 0; i < t.edge_targets.size(); ++i)
    if (passes_near(i)) targets.push_back({i, &t.edge_targets[i]});
  const auto hit = tessellate::nearest_snap_target(targets, at.x, at.y, reach);
  if (!hit) return std::nullopt;
  return SnapResult{{hit->point.x, hit->point.y}, SnapKind::ModelEdge, {-1, hit->index}, {},
                    static_cast<std::uint32_t>(t.edge_kinds[hit->index])};
}

std::string_view snap_label(const SnapResult& snap) {
  if (snap.kind == SnapKind::ModelEdge && snap.detail == 7) return i18n::ui("Sur l'axe", "On axis");
  if (snap.kind != SnapKind::ModelPoint) return snap_label(snap.kind);
  // The detail is the point kind set by model_snap_targets; the two ends of a model edge, 1 and 2,
  // fall to the default.
  switch (snap.detail) {
    case 5: return i18n::ui("Centre", "Center");
    case 6: return i18n::ui("Milieu d'arete", "Edge midpoint");
    case 4: return i18n::ui("Point de construction", "Construction point");
    case 0:
    case 3: return i18n::ui("Point d'esquisse", "Sketch point");
    default: return i18n::ui("Sommet", "Vertex");
  }
}

std::string_view snap_label(SnapKind kind) {
  switch (kind) {
    case SnapKind::Point: return i18n::ui("Point", "Point");
    case SnapKind::Midpoint: return i18n::ui("Milieu", "Midpoint");
    case SnapKind::Quadrant: return i18n::ui("Quadrant", "Quadrant");
    case SnapKind::Intersection: return i18n::ui("Intersection", "Intersection");
    case SnapKind::OnCurve: return i18n::ui("Sur la courbe", "On curve");
    case SnapKind::ModelPoint: return i18n::ui("Sommet", "Vertex");
    case SnapKind::ModelEdge: return i18n::ui("Sur l'arete", "On edge");
    case SnapKind::None: return {};
  }
  return {};
}

// The largest step of 1, 2 or 5 times a power of ten that covers no more than 44 pixels. At 50
// pixels per unit s0 = 0.88, b = 0.1 and r = 8.8, so the step is 0.5, or 25 pixels on screen.
double grid_step(double pixels_per_unit) {
  const double s0 = 44.0 / std::max(pixels_per_unit, 1e-9);
  const double b = std::pow(10.0, std::floor(std::log10(s0)));
  const double r = s0 / b;
  return r < 2.0 ? b : r < 5.0 ? 2.0 * b : 5.0 * b;
}

// Returns the point untouched when the Snap layer is off or the step is unusable. With a step of
// 0.5, x = 1.3 goes to round(2.6) * 0.5 = 1.5.
DVec2 grid_snap(const SketchEditor& e, DVec2 at) {
  if (!e.show[static_cast<std::size_t>(SketchLayer::Snap)]) return at;
  const double g = grid_step(e.pixels_per_unit);
  if (!(g > 0.0) || !std::isfinite(g)) return at;
  return {std::round(at.x / g) * g, std::round(at.y / g) * g};
}

std::optional<DVec2> closest_point_on_curve(const SketchEditor& e, int kind, std::uint64_t index, DVec2 at) {
  const sketch::Sketch& s = e.sketch;
  if (kind == 1) {
    if (index >= s.lines.size()) return std::nullopt;
    const DVec2* a = pos(s, s.lines[index].a);
    const DVec2* b = pos(s, s.lines[index].b);
    if (!a || !b) return std::nullopt;
    // A line is treated as unbounded, so the result may lie past its ends.
    return foot(at, *a, *b);
  }
  auto shape = snap_shape(e, kind, index);
  if (!shape) return std::nullopt;
  if (shape->shape == 1) {
    const double d = distance(at, shape->center);
    // At the centre itself no direction is defined and the division would be by zero, so the point
    // at angle 0 is taken.
    if (!(d > 0.0)) return DVec2{shape->center.x + shape->radius, shape->center.y};
    return DVec2{shape->center.x + shape->radius * (at.x - shape->center.x) / d,
                 shape->center.y + shape->radius * (at.y - shape->center.y) / d};
  }
  std::optional<DVec2> best;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k + 1 < shape->points.size(); ++k) {
    const DVec2 f = foot(at, shape->points[k], shape->points[k + 1]);
    if (const double d = distance(f, at); d < best_d) best_d = d, best = f;
  }
  // Reached when the polyline has a single point and therefore no segment.
  if (!best && !shape->points.empty()) best = shape->points.front();
  return best;
}

// Quadrant q lies at q quarter turns: 0 right, 1 top, 2 left, 3 bottom. best_d starts at `radius`,
// so only points strictly inside it are accepted, and the first offered keeps a tie.
std::optional<QuadrantHit> nearest_quadrant(const SketchEditor& e, DVec2 at, double radius) {
  const sketch::Sketch& s = e.sketch;
  std::optional<QuadrantHit> best;
  double best_d = radius;
  const auto offer = [&](int kind, std::uint64_t index, DVec2 c, double r, std::uint32_t q) {
    const double theta = q * std::numbers::pi / 2.0;
    const DVec2 p{c.x + r * std::cos(theta), c.y + r * std::sin(theta)};
    if (const double d = distance(p, at); d < best_d) best_d = d, best = QuadrantHit{kind, index, q, p};
  };
  for (std::size_t i = 0; i < s.circles.size(); ++i)
    if (const DVec2* c = pos(s, s.circles[i].center))
      for (std::uint32_t q = 0; q < 4; ++q) offer(2, i, *c, s.circles[i].radius, q);
  const auto reduce = [](double a) {
    // fmod keeps the sign of its argument, so a negative angle needs a full turn added to land in
    // the range from 0 to 2 pi.
    a = std::fmod(a, kTwoPi);
    return a < 0.0 ? a + kTwoPi : a;
  };
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    const sketch::Arc& a = s.arcs[i];
    const DVec2* c = pos(s, a.center);
    if (!c) continue;
    // Angles are measured from the arc's start, which makes arcs across angle 0 work. From 350 to
    // 100 degrees the sweep is 110; quadrant 0 lies 10 past the start and quadrant 1 lies 100, so
    // both count, while quadrant 2 at 190 does not.
    const double sweep = reduce(a.end - a.start);
    for (std::uint32_t q = 0; q < 4; ++q)
      if (reduce(q * std::numbers::pi / 2.0 - a.start) <= sweep + 1e-9) offer(3, i, *c, a.radius, q);
  }
  return best;
}

std::optional<DVec2> on_curve_snap_point(const SketchEditor& e, int kind, std::uint64_t index, DVec2 at) {
  const std::optional<DVec2> p = closest_point_on_curve(e, kind, index, at);
  if (!p || kind != 1 || !is_axis(e.sketch, index)) return p;
  // The axes are grid lines: a point on one takes the grid's step along it as well, brought back onto the
  // axis should the axis not run exactly along a grid direction.
  const DVec2* a = pos(e.sketch, e.sketch.lines[index].a);
  const DVec2* b = pos(e.sketch, e.sketch.lines[index].b);
  if (!a || !b) return p;
  // With a step of 0.5 and a horizontal axis, a pointer at (1.3, 0.05) first goes to (1.3, 0) and
  // then to (1.5, 0).
  return foot(grid_snap(e, *p), *a, *b);
}

// The order of the steps is the priority: a point within reach wins over a curve that is closer.
// With Ctrl only sketch points attract, and neither the model nor the grid is consulted.
SnapResult snap_sketch_point_scan(const SketchEditor& e, double x, double y, bool ctrl) {
  const sketch::Sketch& s = e.sketch;
  const DVec2 at{x, y};
  const double unit = 1.0 / e.pixels_per_unit;
  const double point_radius = 9.0 * unit;
  // Touch doubles this reach, which serves the model and crossings; point_radius, used for sketch
  // points, line midpoints and quadrants, stays at 9 pixels.
  const double reach = (e.touch_seen ? 18.0 : 9.0) * unit;

  // 1-2. The nearest sketch point; with Ctrl, that or the pointer's own position.
  std::optional<std::size_t> point;
  double point_d = point_radius;
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    if (sketch::is_axis_end(s, i)) continue;
    if (const double d = distance(s.points[i].pos, at); d < point_d) point_d = d, point = i;
  }
  if (ctrl) {
    if (point) return SnapResult{s.points[*point].pos, SnapKind::Point, {0, *point}, {}, 0};
    return SnapResult{at, SnapKind::None, {}, {}, 0};
  }
  // 3. A model point strictly nearer than the sketch point.
  const std::shared_ptr<const ModelSnapTargets> model = model_snap_targets(e);
  if (auto found = sketch_or_model_point(
          model.get(), at, reach,
          point ? std::optional(SnapResult{s.points[*point].pos, SnapKind::Point, {0, *point}, {}, 0}) : std::nullopt))
    return *found;

  // 4. Crossings, of the model's edges too.
  if (auto crossing = nearest_intersection(e, model.get(), at, reach)) return *crossing;

  // 5. The first line whose midpoint is near (the first, not the nearest).
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (is_axis(s, i)) continue;
    const DVec2* a = pos(s, s.lines[i].a);
    const DVec2* b = pos(s, s.lines[i].b);
    if (!a || !b) continue;
    const DVec2 m{(a->x + b->x) / 2.0, (a->y + b->y) / 2.0};
    if (distance(m, at) < point_radius) return SnapResult{m, SnapKind::Midpoint, {1, i}, {}, 0};
  }

  // 6. Model edge midpoints.
  if (model)
    if (const auto mid = nearest_edge_midpoint(*model, at, reach)) return model_point_result(*model, *mid);

  // 7. Quadrants.
  if (auto q = nearest_quadrant(e, at, point_radius))
    return SnapResult{q->at, SnapKind::Quadrant, {q->kind, q->index}, {}, q->quadrant};

  // 8. The curve under the pointer.
  if (auto item = pick_sketch_item_scan(e, x, y)) {
    // Kinds 1 to 6 are the curves. A picked point or text has none to snap to and falls through to
    // the model edges and the grid.
    const int kind = static_cast<int>(item->kind);
    if (kind >= 1 && kind <= 6)
      if (auto p = on_curve_snap_point(e, kind, item->index, at))
        return SnapResult{*p, SnapKind::OnCurve, {kind, item->index}, {}, 0};
  }
  // 9. A model edge.
  if (model)
    if (auto edge = model_edge_snap(*model, at, reach)) return *edge;
  // A grid position is reported as None, so it leads to no constraint.
  return SnapResult{grid_snap(e, at), SnapKind::None, {}, {}, 0};
}

// Lets a second click land close to the first. At 50 pixels per unit, with a first click at
// pointer (2.05, 2) snapped to (2, 2), a pointer now at (2.1, 2) has moved 0.05, more than half a
// pixel (0.01); if it snaps to (2, 2) again, the raw position (2.1, 2) is returned. A repeated
// click on the same spot keeps its snap.
SnapResult snap_after_click(const SketchEditor& e, double x, double y, bool ctrl,
                            const std::optional<PreviousClick>& previous) {
  const SnapResult snap = snap_sketch_point(e, x, y, ctrl);
  if (!previous) return snap;
  // The tools refuse a second point this close to the first as giving no size.
  constexpr double kSame = 1e-6;
  const DVec2 at{x, y};
  const double half_pixel = 0.5 / std::max(static_cast<double>(e.pixels_per_unit), 1e-9);
  // Without a recorded pointer for the previous click, the pointer counts as moved.
  const bool moved = !previous->pointer || distance(at, *previous->pointer) > half_pixel;
  if (distance(snap.at, previous->at) <= kSame && distance(at, previous->at) > kSame && moved)
    return SnapResult{at, SnapKind::None, {}, {}, 0};
  return snap;
}

// Tools keep their last point in different places: the spline tools as ids of sketch points, the
// tangent arc as its first pick, the others as clicked positions. None before the first click.
std::optional<PreviousClick> previous_click(const SketchEditor& e) {
  const sketch::Sketch& s = e.sketch;
  std::optional<DVec2> at;
  switch (e.tool) {
    case SketchTool::Spline:
    case SketchTool::ControlSpline:
      if (!e.spline_points.empty() && e.spline_points.back().index < s.points.size())
        at = s.points[e.spline_points.back().index].pos;
      break;
    case SketchTool::ArcTangent:
      if (!e.tool_picks.empty() && e.tool_picks.front().kind == SketchItemKind::Point &&
          e.tool_picks.front().index < s.points.size())
        at = s.points[e.tool_picks.front().index].pos;
      break;
    default:
      if (!e.clicked.empty()) at = e.clicked.back();
      break;
  }
  if (!at) return std::nullopt;
  PreviousClick out{*at};
  // The raw pointer is attached only when the last recorded click produced exactly this point;
  // otherwise it would belong to another click.
  if (e.last_click && e.last_click->first == *at) out.pointer = e.last_click->second;
  return out;
}

// None when the curve does not exist or the point already defines it, as a line's or conic's end,
// a circle's centre or one of a spline's points: such a constraint would be redundant or could not
// be met.
std::optional<sketch::Constraint> snap_target_constraint(const SketchEditor& e, sketch::PointId p, SnapCurve curve) {
  const sketch::Sketch& s = e.sketch;
  const std::uint64_t i = curve.index;
  switch (curve.kind) {
    case 1:
      if (i >= s.lines.size() || s.lines[i].a == p || s.lines[i].b == p) return std::nullopt;
      return sketch::kind::PointOnLine{p, sketch::LineId{i}};
    case 2:
      if (i >= s.circles.size() || s.circles[i].center == p) return std::nullopt;
      return sketch::kind::PointOnCircle{p, sketch::CircleId{i}};
    case 3: {
      if (i >= s.arcs.size()) return std::nullopt;
      // An arc's ends are found through arc_end_point, and a point that is one of them already
      // lies on the arc.
      for (auto end : {sketch::ArcEnd::Start, sketch::ArcEnd::End})
        if (sketch::arc_end_point(s, sketch::ArcId{i}, end) == p) return std::nullopt;
      return sketch::kind::PointOnArc{p, sketch::ArcId{i}};
    }
    case 4: {
      if (i >= s.splines.size()) return std::nullopt;
      const auto& pts = s.splines[i].points;
      if (std::find(pts.begin(), pts.end(), p) != pts.end()) return std::nullopt;
      return sketch::kind::PointOnSpline{p, sketch::SplineId{i}};
    }
    case 5:
      if (i >= s.ellipses.size()) return std::nullopt;
      return sketch::kind::PointOnEllipse{p, sketch::EllipseId{i}};
    case 6:
      if (i >= s.conics.size() || s.conics[i].start == p || s.conics[i].end == p) return std::nullopt;
      return sketch::kind::PointOnConic{p, sketch::ConicId{i}};
    default: return std::nullopt;  // a model edge is resolved to its sketch curve first
  }
}

namespace {

// An unknown kind counts 0 curves, which makes every index out of range for the check in
// model_edge_curve.
std::size_t curve_count(const sketch::Sketch& s, int kind) {
  switch (kind) {
    case 1: return s.lines.size();
    case 2: return s.circles.size();
    case 3: return s.arcs.size();
    case 4: return s.splines.size();
    case 5: return s.ellipses.size();
    case 6: return s.conics.size();
    default: return 0;
  }
}

// The sketch curve standing for a model edge target: the one an earlier snap brought in, else the edge
// projected now as construction geometry.
std::optional<SnapCurve> model_edge_curve(SketchEditor& e, std::size_t target) {
  // The target index must come from the current list, so records have to be applied before the
  // plane, model or references change.
  const std::shared_ptr<const ModelSnapTargets> model = model_snap_targets(e);
  if (!model || target >= model->edges.size()) return std::nullopt;
  const std::size_t source = model->edge_sources[target];
  const int kind = model->edge_kinds[target];
  for (const SnapProjection& p : e.snap_projections)
    if (p.kind == kind && p.source == source && p.curve.index < curve_count(e.sketch, p.curve.kind)) return p.curve;
  // Adds geometry to the sketch, so references and pointers into its vectors do not survive this
  // call. Recording the result lets a later snap to the same edge reuse the curve.
  const std::optional<SnapCurve> made = project_as_construction(e, kind, source);
  if (made) e.snap_projections.push_back({kind, source, *made});
  return made;
}

}  // namespace

// For each recorded snap, looks through the points created since it was recorded and constrains
// those lying at the snapped position. It must run after the tool has added its points.
void apply_snap_constraints(SketchEditor& e) {
  // Taken out and cleared first, so each record is applied once.
  std::vector<SnapRecord> records = std::move(e.snap_records);
  e.snap_records.clear();
  for (const SnapRecord& r : records) {
    const DVec2 m = r.snap.at;
    // The match tolerance grows with the distance from the origin, as rounding does: at (3, 4) it
    // is 6e-6.
    const double tolerance = (std::hypot(m.x, m.y) + 1.0) * 1e-6;
    std::vector<sketch::Constraint> added;
    // Points that bringing a model edge in adds are not the click's.
    const std::size_t created = e.sketch.points.size();
    for (std::size_t i = r.point_count; i < created; ++i) {
      if (sketch::is_axis_end(e.sketch, i) || distance(e.sketch.points[i].pos, m) > tolerance) continue;
      const sketch::PointId p{i};
      const auto on = [&](SnapCurve c) {
        // A kind of -1 marks a model edge, which needs a curve in the sketch before a point can be
        // constrained to it; if none can be made, the point stays free.
        if (c.kind == -1) {
          const std::optional<SnapCurve> curve = model_edge_curve(e, c.index);
          if (!curve) return;
          c = *curve;
        }
        if (auto k = snap_target_constraint(e, p, c)) added.push_back(std::move(*k));
      };
      switch (r.snap.kind) {
        case SnapKind::Point:
          // A tool may have reused the snapped point itself, and a point is not made coincident
          // with itself.
          if (r.snap.first.index != i) added.push_back(sketch::kind::Coincident{p, sketch::PointId{r.snap.first.index}});
          break;
        case SnapKind::Midpoint: {
          const std::uint64_t l = r.snap.first.index;
          if (l < e.sketch.lines.size() && e.sketch.lines[l].a != p && e.sketch.lines[l].b != p)
            added.push_back(sketch::kind::Midpoint{p, sketch::LineId{l}});
          break;
        }
        // Being on the curve fixes only the distance to the centre; the second constraint fixes
        // the direction.
        case SnapKind::Quadrant: {
          on(r.snap.first);
          const std::uint64_t c = r.snap.first.index;
          std::optional<sketch::PointId> center;
          if (r.snap.first.kind == 2 && c < e.sketch.circles.size()) center = e.sketch.circles[c].center;
          if (r.snap.first.kind == 3 && c < e.sketch.arcs.size()) center = e.sketch.arcs[c].center;
          if (center && *center != p) {
            // Even quadrants, at 0 and 180 degrees, lie level with the centre; odd ones lie
            // straight above or below it.
            if (r.snap.detail % 2 == 0) added.push_back(sketch::kind::HorizontalPoints{p, *center});
            else added.push_back(sketch::kind::VerticalPoints{p, *center});
          }
          break;
        }
        case SnapKind::Intersection:
          on(r.snap.first);
          // Two curves through the point determine it, so the crossing holds when either curve
          // moves.
          on(r.snap.second);
          break;
        case SnapKind::OnCurve:
        case SnapKind::ModelEdge: on(r.snap.first); break;
        case SnapKind::ModelPoint: {
          const std::shared_ptr<const ModelSnapTargets> model = model_snap_targets(e);
          // Takes the snap's exact position, removing the small difference the tolerance allowed,
          // and fixes the point there. The link to its source is added when one can be resolved.
          e.sketch.points[i].pos = m;
          e.sketch.points[i].fixed = true;
          if (model && r.snap.first.index < model->points.size()) {
            const ModelSnapTargets::Point& target = model->points[r.snap.first.index];
            if (auto source = model_point_reference(e, target.kind, target.source)) link_point(e, p, *source);
          }
          break;
        }
        case SnapKind::None: break;
      }
    }
    // Added only after all points of the record have been handled.
    for (sketch::Constraint& c : added) e.sketch.constraints.push_back(std::move(c));
  }
}

}  // namespace vx::app
