/*
 * Brings a sketch's linked points up to date with the model. For each link that a point uses, the
 * source is resolved to 3D geometry, projected or cut into the sketch plane, and reduced to an
 * ordered list of points with an optional radius and arc. The results then go into a copy of the
 * sketch in a fixed order: points, circles, arcs, and last a solve that settles the rest. A point
 * finds its value by link index and slot, so the point order that each shape produces is a
 * contract with stored sketches. A link that fails leaves its points where they were and yields a
 * warning.
 */
#include "features/links/sketch_links.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/curve_selection.hpp"
#include "features/links/plane_helpers.hpp"
#include "features/links/projection.hpp"
#include "features/made/mappings.hpp"
#include "features/planes.hpp"
#include "pennox/i18n/text.hpp"
#include "record/overloaded.hpp"
#include "sketch/solve/solve.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::features {

namespace {

namespace profile = kernel::traits::profile;
namespace ls = doc::link_source;
using doc::LinkShape;
using i18n::model;

Point3 point_of(const doc::Vec3& v) { return {v[0], v[1], v[2]}; }
Point2 point_of(const doc::Vec2& v) { return {v[0], v[1]}; }

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}
std::unexpected<FeatureError> kind_changed() { return failure(tessellate::projection_changed_message()); }

LinkGeometry projected_point(const PlaneFrame& plane, Point3 p) {
  return LinkGeometry{std::nullopt, std::nullopt,
                      tessellate::projected_point_result(plane.origin, plane.x_axis, plane.y_axis, p).points};
}
std::unexpected<FeatureError> gone() {
  return text_failure("l'intersection avec le plan de l'esquisse a disparu",
                      "the intersection with the sketch plane is gone");
}
std::unexpected<FeatureError> curve_not_found(std::string_view curve, doc::FeatureId sketch) {
  return failure(
      fmt::format(fmt::runtime(model("courbe {} introuvable dans l'esquisse {}", "curve {} not found in sketch {}")),
                  curve, feature_tag(sketch)));
}

// A missing element and an element of another kind give the same failure, so callers need not tell
// them apart.
Outcome<construction_value::Axis> construction_axis(const ReferenceContext& c, doc::FeatureId id) {
  const ConstructionGeometry* g = construction_geometry(c.constructions, id);
  const auto* axis = g ? std::get_if<construction_value::Axis>(g) : nullptr;
  if (!axis) return failure(axis_unavailable_text(id));
  return *axis;
}

// The midpoint is found by walking half the total length: points at 0, 1 and 4 on a line have
// total 4, and the walk stops a third of the way into the second segment, at 2. If all points
// coincide, the len > 0 test prevents a division by zero and the midpoint stays the first point.
TopologyEdge edge_of_polyline(std::vector<Point3> points, std::optional<kernel::adapter::CircleData> circle) {
  TopologyEdge e;
  e.circle = circle;
  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
  e.length = total;
  e.mid_point = points.empty() ? Point3{} : points.front();
  double half = total / 2, walked = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double len = distance(points[i - 1], points[i]);
    if (len > 0 && walked + len >= half) {
      e.mid_point = points[i - 1] + (points[i] - points[i - 1]) * ((half - walked) / len);
      break;
    }
    walked += len;
  }
  e.points = std::move(points);
  return e;
}

// A line's midpoint, an arc's middle point, a circle's centre, the middle sample of a polyline.
Point2 representative(const ProfileCurve& c) {
  if (const auto* l = std::get_if<profile::Line>(&c)) return (l->start + l->end) * 0.5;
  if (const auto* a = std::get_if<profile::Arc>(&c)) return a->mid;
  if (const auto* k = std::get_if<profile::Circle>(&c)) return k->centre;
  const std::vector<Point2> samples = sample_profile_curve(c);
  return samples.empty() ? Point2{0, 0} : samples[samples.size() / 2];
}

// The numbers are positions in the ProfileCurve variant, which section_piece compares with
// index(). Reordering the variant's alternatives would make links pick the wrong kind without a
// compile error.
std::optional<std::size_t> wanted_kind(LinkShape shape) {
  switch (shape) {
    case LinkShape::Segment: return 0;  // profile::Line
    case LinkShape::Arc: return 1;
    case LinkShape::Circle: return 2;
    case LinkShape::Spline: return 3;  // profile::Polyline
    case LinkShape::Point: break;
  }
  return std::nullopt;
}

// One edge projects to at most one curve, so the front curve is the whole result. The curve must
// still be of the link's shape: a circle that now projects as a polyline fails as a changed kind.
Outcome<LinkGeometry> projected_edge(const doc::SketchLink& link, const PlaneFrame& plane, const ReferenceContext& c) {
  auto edge = link_source_edge(link.source, c);
  if (!edge) return std::unexpected(std::move(edge.error()));
  const std::vector<ProfileCurve> curves = project_edges_to_sketch({*edge}, plane);
  if (curves.empty())
    return text_failure("la projection est vide (courbe vue de bout)", "the projection is empty (curve seen end-on)");
  auto g = link_geometry_from_curve(link.shape, curves.front());
  if (!g) return kind_changed();
  return std::move(*g);
}

// A section may have many curves, and their order is no stable identity, so the link remembers a
// point near its piece. Among the curves of the wanted kind the one whose representative point is
// closest wins, the first one on a tie. When no curve of that kind remains, the intersection is
// reported as gone, not as changed in kind.
Outcome<LinkGeometry> section_piece(const doc::SketchLink& link, const PlaneFrame& plane, Point2 near,
                                    const std::optional<std::vector<TopologyEdge>>& section) {
  if (!section) return gone();
  const auto kind = wanted_kind(link.shape);
  if (!kind) return gone();
  const ProfileCurve* best = nullptr;
  double best_d = 0;
  // Must outlive best, which points into it.
  const std::vector<ProfileCurve> curves = project_edges_to_sketch(*section, plane);
  for (const ProfileCurve& c : curves) {
    if (c.index() != *kind) continue;
    const double d = distance(representative(c), near);
    if (!best || d < best_d) {
      best = &c;
      best_d = d;
    }
  }
  if (!best) return gone();
  auto g = link_geometry_from_curve(link.shape, *best);
  if (!g) return kind_changed();
  return std::move(*g);
}

Outcome<LinkGeometry> crossing(const doc::SketchLink& link, const ls::Crossing& r, const PlaneFrame& plane,
                               const ReferenceContext& c) {
  std::vector<Point3> points;
  if (const auto* axis = std::get_if<ls::Axis>(&*r.source)) {
    auto a = construction_axis(c, axis->axis);
    if (!a) return std::unexpected(std::move(a.error()));
    // Origin and origin plus direction merely define the line, so the axis crosses the plane
    // however far away; an edge crosses only within its own points.
    if (auto p = line_plane_crossing(plane, a->origin, a->origin + a->direction)) points.push_back(*p);
  } else {
    auto edge = link_source_edge(*r.source, c);
    if (!edge) return std::unexpected(std::move(edge.error()));
    points = edge_plane_crossings(plane, *edge);
  }
  const auto nearest = nearest_point_2d(space_to_plane(points, plane), point_of(r.near));
  // An edge can cross the plane several times, and the stored near point tells which crossing the
  // link follows. No crossing at all is reported before a wrong shape is.
  if (!nearest) return gone();
  if (link.shape != LinkShape::Point) return kind_changed();
  return LinkGeometry{std::nullopt, std::nullopt, {*nearest}};
}

Outcome<LinkGeometry> plane_cut(const doc::SketchLink& link, const ls::PlaneCut& r, const PlaneFrame& plane,
                                const ReferenceContext& c) {
  auto other = resolve_plane(c, r.plane);
  if (!other) return std::unexpected(std::move(other.error()));
  // The length 1.0 is arbitrary, since the two points serve only for a direction. The stored near
  // points set the extent: each is dropped at a right angle onto the line. With the line y = 3, a
  // near point (2, 5) becomes (2, 3).
  const auto line = plane_intersection_line(plane, other->frame, 1.0);
  if (!line) return gone();
  if (link.shape != LinkShape::Segment) return kind_changed();
  const Point2 a = to_sketch_coords(plane, line->first), b = to_sketch_coords(plane, line->second);
  Point2 u = b - a;
  const double len = length(u);
  const double inv = 1.0 / len;
  // If the two projected points coincide, u is zero and each near point lands on a, instead of
  // dividing by zero.
  u = (inv > 0 && std::isfinite(inv)) ? u * inv : Point2{0, 0};
  LinkGeometry g;
  for (const doc::Vec2& n : r.near) g.points.push_back(a + u * dot(point_of(n) - a, u));
  return g;
}

bool point_links_to(const sketch::Point& p, std::size_t link) { return p.link && p.link->source == link; }

// Covers the driven list as well, so a dimension there gets the new value along with the driving
// ones.
template <class F>
void for_each_constraint(sketch::Sketch& s, F&& f) {
  for (sketch::Constraint& c : s.constraints) f(c);
  for (sketch::Constraint& c : s.driven) f(c);
}

}  // namespace

// The order of the points is what a linked point's slot counts on. A segment gives start and end;
// an arc gives start, end and middle; a circle gives its centre and then its rightmost point; a
// spline gives its points as they are. An arc's start and end follow the counter-clockwise
// direction, so they may be swapped against the curve passed in.
std::optional<LinkGeometry> link_geometry_from_curve(LinkShape shape, const ProfileCurve& curve) {
  if (shape == LinkShape::Segment) {
    if (const auto* l = std::get_if<profile::Line>(&curve))
      return LinkGeometry{std::nullopt, std::nullopt, {l->start, l->end}};
  } else if (shape == LinkShape::Arc) {
    if (const auto* a = std::get_if<profile::Arc>(&curve)) {
      const auto arc = arc_through_points(a->start, a->mid, a->end);
      if (!arc) return std::nullopt;
      // The mean angle holds across the zero direction because the end angle is not wrapped: from
      // 3π/2 to 5π/2 it is 2π, the rightmost point, still on the arc.
      const double m = (arc->start_angle + arc->end_angle) / 2;
      const Point2 middle = arc->center + Point2{std::cos(m), std::sin(m)} * arc->radius;
      return LinkGeometry{arc->radius,
                          LinkArc{arc->center, arc->start, arc->end, arc->radius, arc->start_angle, arc->end_angle},
                          {arc->start, arc->end, middle}};
    }
  } else if (shape == LinkShape::Circle) {
    if (const auto* c = std::get_if<profile::Circle>(&curve))
      return LinkGeometry{c->radius, std::nullopt, {c->centre, {c->centre.x + c->radius, c->centre.y}}};
  } else if (shape == LinkShape::Spline) {
    if (const auto* p = std::get_if<profile::Polyline>(&curve))
      return LinkGeometry{std::nullopt, std::nullopt, p->points};
  }
  return std::nullopt;
}

// Brings every source that has an edge to the one form that projection and plane crossing read:
// sampled points, length, midpoint and, if circular, the exact circle. Points, axes, sections,
// crossings and plane cuts fall through to the failure at the end.
Outcome<TopologyEdge> link_source_edge(const doc::LinkSource& source, const ReferenceContext& c) {
  if (const auto* e = std::get_if<ls::Edge>(&source)) {
    if (!c.topology) return text_failure("aucun solide pour la projection", "no body for the projection");
    const auto found = find_edge(*c.topology, e->value);
    if (!found)
      return failure(
          fmt::format(fmt::runtime(model("arete projetee introuvable : {} | {}", "projected edge not found: {} | {}")),
                      e->value.faces[0], e->value.faces[1]));
    return c.topology->edges[*found];
  }
  if (const auto* k = std::get_if<ls::Curve>(&source)) {
    if (c.sketches3d) {
      // Once the id is found among the solved 3D sketches, a missing name is final. An id that is
      // absent there, or has no solved result, is looked up among the plane sketches instead.
      if (const auto it = c.sketches3d->find(k->sketch); it != c.sketches3d->end() && it->second) {
        for (const NamedCurve3d& curve : it->second->curves) {
          if (curve.name != k->curve) continue;
          CurveMeasure m = curve3d_length(curve.geometry);
          TopologyEdge e;
          e.points = std::move(m.polyline);
          e.length = m.length;
          e.mid_point = m.middle;
          if (m.circle) e.circle = kernel::adapter::CircleData{m.circle->centre, m.circle->axis, m.circle->radius};
          return e;
        }
        return curve_not_found(k->curve, k->sketch);
      }
    }
    if (!c.part) return text_failure("esquisses indisponibles", "sketches unavailable");
    // An empty map takes the place of absent placements, which leaves it to sketch_placement to
    // say whether the sketch can be placed.
    static const FeatureMap<SketchFrame> none;
    auto placed = sketch_placement(*c.part, c.sketch_placements ? *c.sketch_placements : none, k->sketch);
    if (!placed) return std::unexpected(std::move(placed.error()));
    const std::vector<PlacedCurve> curves = placed_sketch_curves(*placed->sketch, placed->frame);
    // Exactly one curve may bear the name: texts and elliptical arcs give several curves one name.
    const auto found = find_named_curve(curves, k->curve, 0);
    if (!found || find_named_curve(curves, k->curve, found->second)) return curve_not_found(k->curve, k->sketch);
    const PlacedCurve* match = found->first;
    TopologyEdge e;
    e.points = match->points;
    e.length = match->length;
    e.mid_point = match->middle;
    if (match->centre) e.circle = kernel::adapter::CircleData{*match->centre, match->normal, match->radius};
    return e;
  }
  if (const auto* x = std::get_if<ls::External>(&source)) {
    if (x->value.points.size() < 2)
      return text_failure("reference d'assemblage sans geometrie", "assembly reference without geometry");
    std::vector<Point3> points;
    for (const doc::Vec3& v : x->value.points) points.push_back(point_of(v));
    std::optional<kernel::adapter::CircleData> circle;
    if (x->value.circle)
      circle = kernel::adapter::CircleData{point_of(x->value.circle->center), point_of(x->value.circle->axis),
                                       x->value.circle->radius};
    return edge_of_polyline(std::move(points), circle);
  }
  return text_failure("source sans arete", "source without an edge");
}

// The caller cuts the sections beforehand; of the sources handled here, just the face and body
// sections read that argument. Each branch must return the same Outcome type, as std::visit
// requires.
Outcome<LinkGeometry> evaluate_sketch_link(const doc::SketchLink& link, const PlaneFrame& plane,
                                           const ReferenceContext& c,
                                           const std::optional<std::vector<TopologyEdge>>& section) {
  return std::visit(
      record::overloaded{
          [&](const ls::Edge&) { return projected_edge(link, plane, c); },
          [&](const ls::Curve&) { return projected_edge(link, plane, c); },
          [&](const ls::External&) { return projected_edge(link, plane, c); },
          [&](const ls::Point& r) -> Outcome<LinkGeometry> {
            if (link.shape != LinkShape::Point) return kind_changed();
            auto p = resolve_point(c, r.value);
            if (!p) return std::unexpected(std::move(p.error()));
            return projected_point(plane, *p);
          },
          [&](const ls::Axis& r) -> Outcome<LinkGeometry> {
            auto a = construction_axis(c, r.axis);
            if (!a) return std::unexpected(std::move(a.error()));
            // The direction is made unit length so that the span is measured in model units:
            // direction (0, 0, 2) with span −5 to 10 gives z = −5 and z = 10. A point link takes
            // the first end of the span, a segment link both.
            const Point3 d = normalize_or_zero(a->direction);
            LinkGeometry g = projected_point(plane, a->origin + d * r.span[0]);
            if (link.shape == LinkShape::Point) return g;
            if (link.shape == LinkShape::Segment) {
              g.points.push_back(to_sketch_coords(plane, a->origin + d * r.span[1]));
              return g;
            }
            return kind_changed();
          },
          [&](const ls::FaceSection& r) { return section_piece(link, plane, point_of(r.near), section); },
          [&](const ls::BodySection& r) { return section_piece(link, plane, point_of(r.near), section); },
          [&](const ls::Crossing& r) { return crossing(link, r, plane, c); },
          [&](const ls::PlaneCut& r) { return plane_cut(link, r, plane, c); },
      },
      link.source);
}

// Returns an empty result when no point is linked. Otherwise a sketch is returned only if
// something moved, and a warning may come with or without one. The stored feature is left as it
// is.
AppliedLinks apply_sketch_links(const doc::SketchFeature& feature, const PlaneFrame& plane,
                                const ReferenceContext& context, const SectionEdges& sections) {
  const sketch::Sketch& stored = feature.sketch;
  if (std::none_of(stored.points.begin(), stored.points.end(),
                   [](const sketch::Point& p) { return p.link.has_value(); }))
    return {};
  AppliedLinks out;
  const auto warn = [&](std::string text) {
    // The first warning is kept and later ones are dropped, so the order of the steps below
    // decides which one the user reads.
    if (!out.warning) out.warning = std::move(text);
  };
  std::vector<std::optional<LinkGeometry>> results(feature.links.size());
  for (std::size_t i = 0; i < feature.links.size(); ++i) {
    // A link that no point uses is not evaluated, so a lost source behind it raises no warning.
    if (std::none_of(stored.points.begin(), stored.points.end(),
                     [&](const sketch::Point& p) { return point_links_to(p, i); }))
      continue;
    static const std::optional<std::vector<TopologyEdge>> no_section;
    auto g = evaluate_sketch_link(feature.links[i], plane, context, i < sections.size() ? sections[i] : no_section);
    if (g) {
      results[i] = std::move(*g);
    } else {
      warn(fmt::format(fmt::runtime(model("projection : {}", "projection: {}")), g.error().text));
    }
  }
  // Null covers a point without a link, a link index beyond the list and a link that failed. In
  // all three cases the steps below leave the geometry as stored.
  const auto result_of = [&](const sketch::Point& p) -> const LinkGeometry* {
    if (!p.link || p.link->source >= results.size() || !results[p.link->source]) return nullptr;
    return &*results[p.link->source];
  };

  sketch::Sketch s = stored;
  bool changed = false;
  for (sketch::Point& p : s.points) {
    const LinkGeometry* g = result_of(p);
    if (!g) continue;
    if (p.link->slot < g->points.size()) {
      const Point2 to = g->points[p.link->slot];
      // Moves of 1e-9 or less are ignored, so rounding noise does not count as a change and
      // trigger a solve.
      if (std::hypot(to.x - p.pos.x, to.y - p.pos.y) > 1e-9) {
        p.pos = {to.x, to.y};
        changed = true;
      }
    } else {
      warn(std::string(model("projection : la source n'a plus autant de points",
                             "projection: the source no longer has as many points")));
    }
  }
  for (std::size_t k = 0; k < s.circles.size(); ++k) {
    sketch::Circle& circle = s.circles[k];
    if (circle.center.index >= s.points.size()) continue;
    const LinkGeometry* g = result_of(s.points[circle.center.index]);
    // A radius without arc data marks a circle source; an arc source is left to the loop over
    // arcs.
    if (!g || !g->radius || g->arc) continue;
    if (std::abs(circle.radius - *g->radius) > 1e-9) changed = true;
    circle.radius = *g->radius;
    // The circle's own dimensions are rewritten before the solve, which would otherwise work
    // against the new radius. If the source grows from 4 to 5, Radius becomes 5 and Diameter 10.
    for_each_constraint(s, [&](sketch::Constraint& c) {
      if (auto* r = std::get_if<sketch::kind::Radius>(&c); r && r->c.index == k) r->v = *g->radius;
      if (auto* d = std::get_if<sketch::kind::Diameter>(&c); d && d->c.index == k) d->v = 2 * *g->radius;
    });
  }
  // An arc has no link of its own, so it is reached through its ArcEndpoint constraints: the first
  // one whose point is linked to an arc source supplies the radius, centre and angles.
  for (std::size_t j = 0; j < s.arcs.size(); ++j) {
    const LinkArc* data = nullptr;
    for (const sketch::Constraint& c : s.constraints) {
      const auto* end = std::get_if<sketch::kind::ArcEndpoint>(&c);
      if (!end || end->a.index != j || end->p.index >= s.points.size()) continue;
      const LinkGeometry* g = result_of(s.points[end->p.index]);
      if (g && g->arc) {
        data = &*g->arc;
        break;
      }
    }
    if (!data) continue;
    sketch::Arc& arc = s.arcs[j];
    // A fixed centre stays put; any other takes the source's centre directly, so the solve starts
    // close to its answer.
    if (arc.center.index < s.points.size() && !s.points[arc.center.index].fixed)
      s.points[arc.center.index].pos = {data->center.x, data->center.y};
    if (std::abs(arc.radius - data->radius) > 1e-9) changed = true;
    arc.radius = data->radius;
    arc.start = data->start_angle;
    arc.end = data->end_angle;
    for_each_constraint(s, [&](sketch::Constraint& c) {
      if (auto* r = std::get_if<sketch::kind::ArcRadius>(&c); r && r->a.index == j) r->v = data->radius;
    });
  }
  // Without a change the copy is discarded and the sketch is not solved again, though a warning
  // from a failed link still reaches the caller.
  if (!changed) return out;
  const sketch::SolveReport report = sketch::solve_sketch(s, sketch::default_solve_options);
  // The sketch is kept as the solve leaves it, since later features build on it, but never silently.
  if (report.status == sketch::SolveStatus::OverConstrained)
    warn(fmt::format(
        fmt::runtime(model("projection : {} contrainte(s) en conflit", "projection: {} conflicting constraint(s)")),
        report.conflicting.size()));
  out.sketch = std::move(s);
  return out;
}

}  // namespace vx::features
