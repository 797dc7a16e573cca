/*
 * Brings model geometry into the edited sketch as fixed points and curves, linked to their source
 * where one can be named. A click goes through `model_pick_at`, which settles on at most one
 * target. The target is then projected on the sketch plane or cut by it, and
 * `add_projected_curves` or `add_projected_point` adds the result. A link is an index into the
 * editor's `links` plus a slot telling which point of the source curve a sketch point stands for.
 * Geometry without a followable source still goes in, but is reported as frozen. The sketch is
 * changed first and the step committed after, because the status shown to the user is built on
 * what the commit leaves.
 */
#include "app/sketch/projection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "app/sketch/sketch_references.hpp"
#include "app/sketch/sketch_view.hpp"
#include "features/links/plane_helpers.hpp"
#include "features/links/projection.hpp"
#include "features/made/mappings.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "render/camera_ops.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"
#include "sketch/model/model.hpp"
#include "tessellate/pick_rules.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::app {

namespace {

using features::operator+;
using features::operator-;
using features::operator*;

using features::Point3;
using sketch::DVec2;
namespace profile = kernel::traits::profile;

// Null while the editor has no body model, so callers test it before they index edges or faces.
const features::BodyTopology* topology_of(const SketchEditor& e) { return e.model ? &e.model->topology : nullptr; }

// The nine numbers are the origin, then the two in-plane directions, three coordinates apiece.
features::PlaneFrame plane_of(const SketchEditor& e) {
  const SketchPlaneFrame& p = e.plane;
  return {{p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}};
}

DVec2 to_sketch(const SketchEditor& e, Point3 p) {
  const features::Point2 uv = features::to_sketch_coords(plane_of(e), p);
  return {uv.x, uv.y};
}

Point3 point3(const std::array<double, 3>& p) { return {p[0], p[1], p[2]}; }

// A borrowed pointer, null when the editor has no references; it must not outlive the editor's
// hold on them.
const SketchReferences* references_of(const SketchEditor& e) { return e.references.get(); }

bool others_shown(const SketchEditor& e) { return e.show[static_cast<std::size_t>(SketchLayer::Others)]; }

// The earlier sketches' curves offered: those of shown sketches, while the Others layer is on.
bool curve_offered(const SketchEditor& e, const ReferenceCurve& c) {
  const SketchReferences* r = references_of(e);
  return r && others_shown(e) && !r->hidden(c.id);
}

// A reference curve as an edge for the projection helpers.
features::TopologyEdge edge_of(const ReferenceCurve& c) {
  // The length is the sum of the chords, and the middle is the middle entry of the list, not the
  // point at half the length: 5 points give entry 2, and so do 4. The circle is filled in when the
  // curve knows its centre, so that a sampled circle or arc need not be treated as a bare
  // polyline.
  features::TopologyEdge edge;
  edge.points = kernel::adapter::Polyline::filled(c.points.size(), [&](std::span<Point3> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = point3(c.points[i]);
  });
  for (std::size_t i = 1; i < edge.points.size(); ++i)
    edge.length += features::distance(edge.points[i - 1], edge.points[i]);
  edge.mid_point = edge.points.empty() ? Point3{} : edge.points[edge.points.size() / 2];
  if (c.centre) edge.circle = kernel::adapter::CircleData{point3(*c.centre), point3(c.normal), c.radius};
  return edge;
}

// From left, top, right, bottom to corner and size: {10, 20, 110, 70} becomes {10, 20, 100, 50}.
render::ScreenRect screen_rect(const ViewRect& r) { return {r[0], r[1], r[2] - r[0], r[3] - r[1]}; }

// The entry of `links` with that source and shape, appended when there is none.
std::uint64_t link_index(SketchEditor& e, const doc::LinkSource& source, doc::LinkShape shape) {
  // Reusing an equal entry lets several sketch points share one link. The result is a position in
  // `links` that points store, so entries must keep their places once handed out.
  for (std::size_t i = 0; i < e.links.size(); ++i)
    if (e.links[i].shape == shape && e.links[i].source == source) return i;
  e.links.push_back({source, shape});
  return e.links.size() - 1;
}

sketch::PointId linked_point(SketchEditor& e, DVec2 at, std::optional<std::uint64_t> link, std::uint64_t slot,
                             SketchPointIndex& index) {
  const sketch::PointId p = fixed_point_at_or_new(e, at, index);
  sketch::Point& point = e.sketch.points[p.index];
  // The first link wins: a point shared by two projected curves keeps following the source that
  // reached it first, and the later curve merely uses it.
  if (link && !point.link) point.link = sketch::Link{*link, slot};
  return p;
}


DVec2 flat(features::Point2 p) { return {p.x, p.y}; }

// Goes by the position of the alternative in the variant, so reordering `ProfileCurve` changes the
// shapes without a compile error. The caller lets through positions 0 to 3, and the default serves
// position 3.
doc::LinkShape shape_of(const features::ProfileCurve& curve) {
  switch (curve.index()) {
    case 0: return doc::LinkShape::Segment;
    case 1: return doc::LinkShape::Arc;
    case 2: return doc::LinkShape::Circle;
    default: return doc::LinkShape::Spline;
  }
}

// The curves in, linked when there is exactly one with a source of a linkable kind; the count added.
std::size_t add_projected_curves(SketchEditor& e, const std::vector<features::ProfileCurve>& curves,
                                 const std::optional<doc::LinkSource>& source) {
  std::optional<std::uint64_t> link;
  // A slot numbers points within one curve. If an edge projected to two lines under a single link,
  // both would claim slots 0 and 1 and could not be told apart, so several curves go in unlinked.
  if (source && curves.size() == 1 && curves.front().index() <= 3)
    link = link_index(e, *source, shape_of(curves.front()));
  std::size_t added = 0;
  // One index for the whole batch: the sketch's points are filed once, and curves that meet find
  // the ends added by the ones before them.
  SketchPointIndex index;
  for (const features::ProfileCurve& c : curves) added += add_projected_curve(e, c, link, index);
  return added;
}

// Also used without a source; the point is then fixed in place but carries no link.
void add_projected_point(SketchEditor& e, DVec2 at, const std::optional<doc::LinkSource>& source) {
  std::optional<std::uint64_t> link;
  if (source) link = link_index(e, *source, doc::LinkShape::Point);
  SketchPointIndex index;
  linked_point(e, at, link, 0, index);
}

// Cells far wider than the 1e-6 of a shared point, so that a point and the ones it may share lie in
// the same or neighbouring cells.
constexpr double kPointCell = 1e-3;
// Points nearer than this become one. It must stay at or below `kPointCell`, or `find` leaves its
// cells and takes the fallback for each lookup.
constexpr double kSharedPointRadius = 1e-6;

std::optional<doc::EdgeRef> edge_ref(const SketchEditor& e, std::size_t edge) {
  const auto source = stable_edge_reference(e, edge);
  if (!source) return std::nullopt;
  // The get cannot throw, as `stable_edge_reference` returns no other alternative than an edge.
  return std::get<doc::link_source::Edge>(*source).value;
}

// One step for what the click added, the frozen notice after the solve's status; else the tool's
// message.
void finish_click(SketchEditor& e, bool added, bool frozen, std::string_view fr, std::string_view en) {
  // Nothing added means no step is committed and the selection stays; the user just sees the
  // message.
  if (!added) return set_tool_warning(e, i18n::ui(fr, en));
  clear_selection(e.selection);
  commit_sketch_step(e);
  // Must follow the commit, since it extends the status text found at that moment. A critical
  // status stays critical and anything else becomes a warning.
  if (frozen)
    set_editor_status(e,
                      e.status_text + " \u00b7 " +
                          std::string(i18n::ui("projection figee : sa source ne peut pas etre suivie",
                                               "frozen projection: its source cannot be followed")),
                      e.status_kind == StatusKind::Critical ? StatusKind::Critical : StatusKind::Warn);
}

}  // namespace

// Multiplying x by a large odd factor breaks the symmetry of the xor: without it cells (1, 2) and
// (2, 1) would both give 3, and all cells with x equal to y would give 0. The casts to unsigned
// make the product wrap instead of overflowing a signed number.
std::size_t SketchPointIndex::CellHash::operator()(Cell c) const noexcept {
  return std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull ^
                                    static_cast<std::uint64_t>(c.y));
}

// Coordinates too far out for a cell number share the outermost cells: the clamp keeps neighbours
// neighbours, so a point and those within the radius still meet.
SketchPointIndex::Cell SketchPointIndex::cell_of(DVec2 at) {
  // Below the largest 64-bit signed value, about 9.2e18, so the conversion is defined and the step
  // of one to a neighbouring cell cannot overflow.
  static constexpr double outermost = 4e18;
  const auto number = [](double v) {
    // Rounds down rather than towards zero, so cells have the same width on both sides of the
    // origin: 0.0125 falls in cell 12, 0.0005 in cell 0 and -0.0005 in cell -1. Truncation would
    // put the last two together in a double-width cell.
    return static_cast<std::int64_t>(std::clamp(std::floor(v / kPointCell), -outermost, outermost));
  };
  return {number(at.x), number(at.y)};
}

// Returns the lowest-numbered point strictly within the radius, not the nearest one, and passes
// over the axis ends. Points are filed on demand, so an index may be kept while points are
// appended, even by code that does not know of it. It must be dropped once a filed point moves or
// is removed, because the point stays under its old cell and number.
std::optional<std::size_t> SketchPointIndex::find(const sketch::Sketch& s, DVec2 at, double radius) {
  // A point that is not finite is never within a distance of another.
  const auto finite = [](DVec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  // `indexed_` counts the points already looked at, including the non-finite ones left out of the
  // cells, so a later call starts at the first new point.
  for (; indexed_ < s.points.size(); ++indexed_)
    if (finite(s.points[indexed_].pos)) cells_[cell_of(s.points[indexed_].pos)].push_back(indexed_);
  if (!finite(at)) return std::nullopt;
  // The cells searched below reach one cell width around the point, so a larger radius could miss
  // candidates. Written as a negation so that a radius that is not a number takes this way too.
  if (!(radius <= kPointCell)) return features::nearest_sketch_point(s, 0, {at.x, at.y}, radius);
  const Cell c = cell_of(at);
  std::optional<std::size_t> first;
  for (std::int64_t dx = -1; dx <= 1; ++dx)
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      const auto it = cells_.find({c.x + dx, c.y + dy});
      if (it == cells_.end()) continue;
      for (const std::size_t i : it->second) {
        // With 7 as the best so far, a cell listing 3, 9, 12 has 3 tested and is left at 9, since
        // nothing after it can lower the result.
        if (first && i >= *first) break;  // each cell lists its points in order
        const DVec2 p = s.points[i].pos;
        if (features::distance(features::Point2{p.x, p.y}, features::Point2{at.x, at.y}) < radius &&
            !sketch::is_axis_end(s, i))
          first = i;
      }
    }
  return first;
}

// A point found is made fixed even if the user had drawn it free, because projected geometry must
// hold still when the sketch is solved. A new point is not filed here; the next `find` on the same
// index picks it up.
sketch::PointId fixed_point_at_or_new(SketchEditor& e, DVec2 at, SketchPointIndex& index) {
  sketch::Sketch& s = e.sketch;
  if (const auto found = index.find(s, at, kSharedPointRadius)) {
    s.points[*found].fixed = true;
    return sketch::PointId{*found};
  }
  s.points.push_back({at, true, std::nullopt});
  return sketch::PointId{s.points.size() - 1};
}

// Files all the sketch's points for a single lookup; in a loop, pass one index to the overload
// above instead.
sketch::PointId fixed_point_at_or_new(SketchEditor& e, DVec2 at) {
  SketchPointIndex index;
  return fixed_point_at_or_new(e, at, index);
}

bool add_projected_curve(SketchEditor& e, const features::ProfileCurve& curve, std::optional<std::uint64_t> link) {
  SketchPointIndex index;
  return add_projected_curve(e, curve, link, index);
}

// Returns whether a curve was added. Slots follow a fixed order per kind: ends 0 and 1 of a line;
// ends 0 and 1 and middle 2 of an arc; centre 0 and a rim point 1 of a circle; the given positions
// of a spline; centre 0 and major end 1 of an ellipse. Stored links carry these numbers, so
// changing the order changes what existing links mean.
bool add_projected_curve(SketchEditor& e, const features::ProfileCurve& curve, std::optional<std::uint64_t> link,
                         SketchPointIndex& index) {
  sketch::Sketch& s = e.sketch;
  const auto linked_point = [&](SketchEditor& editor, DVec2 at, std::optional<std::uint64_t> l, std::uint64_t slot) {
    return vx::app::linked_point(editor, at, l, slot, index);
  };
  if (const auto* l = std::get_if<profile::Line>(&curve)) {
    const sketch::PointId a = linked_point(e, flat(l->start), link, 0), b = linked_point(e, flat(l->end), link, 1);
    // Both ends fell on one point, so the line has no length to draw.
    if (a == b) return false;
    sketch::add_line(s, a, b);
    return true;
  }
  if (const auto* a = std::get_if<profile::Arc>(&curve)) {
    // An arc that ends where it starts (a DXF arc whose end angle is its start angle) is the whole circle
    // through its middle, opposite its ends.
    const double across = std::hypot(a->mid.x - a->start.x, a->mid.y - a->start.y);
    // Start and end at (1, 0) with the middle at (-1, 0) give 2 across, hence a circle of radius 1
    // about the origin. The tolerance grows with the size of the arc, and the test on `across`
    // keeps out an arc whose three points coincide.
    if (std::hypot(a->end.x - a->start.x, a->end.y - a->start.y) <= 1e-9 * std::max(1.0, across) && across > 0.0)
      return add_projected_curve(
          e, profile::Circle{{(a->start.x + a->mid.x) / 2, (a->start.y + a->mid.y) / 2}, across / 2, false}, link, index);
    const auto arc = features::arc_through_points(a->start, a->mid, a->end);
    if (!arc) return false;
    // The ends are placed before the arc is built, so that `end_point` below finds these fixed,
    // linked points and hangs the arc on them instead of adding free ones.
    linked_point(e, flat(arc->start), link, 0);
    linked_point(e, flat(arc->end), link, 1);
    const sketch::PointId centre = sketch::add_point(s, arc->center.x, arc->center.y);
    // Its ends as `find_or_add_point` finds or adds them, from the index.
    const auto end_point = [&](double x, double y) {
      if (const auto found = index.find(s, {x, y}, 1e-7)) return sketch::PointId{*found};
      return sketch::add_point(s, x, y);
    };
    const auto [id, start, end] =
        sketch::add_arc(s, centre, arc->radius, arc->start_angle, arc->end_angle, end_point);
    (void)start;
    (void)end;
    const double m = (arc->start_angle + arc->end_angle) / 2;
    // Halfway between the two angles: centre (0, 0), radius 2 and angles 0 to 90 degrees give
    // about (1.414, 1.414). Two fixed ends alone would leave the radius open; a third fixed point
    // on the arc settles it.
    const sketch::PointId middle = linked_point(
        e, {arc->center.x + arc->radius * std::cos(m), arc->center.y + arc->radius * std::sin(m)}, link, 2);
    s.constraints.push_back(sketch::kind::PointOnArc{middle, id});
    return true;
  }
  if (const auto* c = std::get_if<profile::Circle>(&curve)) {
    // The negated comparison also turns away a radius that is not a number.
    if (!(c->radius > 0.0)) return false;
    const sketch::PointId centre = linked_point(e, flat(c->centre), link, 0);
    const sketch::CircleId id = sketch::add_circle(s, centre, c->radius);
    // The rim point at angle zero: centre (3, 4) and radius 2 give (5, 4). With the centre fixed,
    // this fixed point on the circle is what holds the radius.
    const sketch::PointId on = linked_point(e, {c->centre.x + c->radius, c->centre.y}, link, 1);
    s.constraints.push_back(sketch::kind::PointOnCircle{on, id});
    return true;
  }
  // A spline through points: given, or sampled from another spline's data.
  const auto through = [&](const std::vector<features::Point2>& given) {
    if (given.size() < 2) return false;
    std::vector<sketch::PointId> points;
    for (std::size_t i = 0; i < given.size(); ++i) {
      // The slot counts the given points, not the kept ones. For A, A, B the spline runs through
      // two points with slots 0 and 2, so a slot still finds its place in the source's own list.
      // Only neighbours are compared, so a closed run may end on its first point.
      const sketch::PointId p = linked_point(e, flat(given[i]), link, i);
      if (points.empty() || points.back() != p) points.push_back(p);  // a repeated point is no span
    }
    if (points.size() < 2) return false;
    sketch::add_spline(s, std::move(points));
    return true;
  };
  if (const auto* p = std::get_if<profile::Polyline>(&curve)) return through(p->points);
  if (const auto* b = std::get_if<profile::Bezier>(&curve)) {
    // Three points make a quadratic and four a cubic, which is the degree set below; other counts
    // are refused before any point is added.
    if (b->points.size() < 3 || b->points.size() > 4) return false;
    std::vector<sketch::PointId> points;
    for (std::size_t i = 0; i < b->points.size(); ++i) points.push_back(linked_point(e, flat(b->points[i]), link, i));
    const sketch::SplineId id = sketch::add_spline(s, std::move(points));
    // Marks the points as control points; unmarked, they would be read as points the spline runs
    // through, as in `through` above.
    s.splines[id.index].control = true;
    s.splines[id.index].degree = b->points.size() - 1;
    return true;
  }
  if (std::holds_alternative<profile::Spline>(curve)) return through(features::sample_profile_curve(curve));
  // The ellipse is the one kind left. The get throws on any other, so a new alternative in the
  // variant needs its own branch above this line.
  const auto& el = std::get<profile::Ellipse>(curve);
  const sketch::PointId centre = linked_point(e, flat(el.centre), link, 0);
  // `major` is a vector from the centre, not a place: centre (1, 1) with major (3, 0) puts the
  // point at (4, 1).
  const sketch::PointId major = linked_point(e, {el.centre.x + el.major.x, el.centre.y + el.major.y}, link, 1);
  if (centre == major || !(el.minor > 0.0)) return false;
  s.ellipses.push_back(sketch::Ellipse{centre, major, el.minor, false, std::nullopt});
  const sketch::EllipseId id{s.ellipses.size() - 1};
  // The two points fix the centre, the direction and the major radius, but nothing on the minor
  // side; this constraint holds that.
  s.constraints.push_back(sketch::kind::EllipseMinor{id, el.minor});
  return true;
}

std::size_t report_imported_count(SketchEditor& e, std::size_t count, bool frozen) {
  clear_selection(e.selection);
  // Commit before the text is put together: the count goes in front of the status that the commit
  // leaves.
  commit_sketch_step(e);
  std::string text = fmt::format("{} {} \u00b7 {}", count, i18n::ui("element(s) importe(s)", "element(s) imported"),
                                 e.status_text);
  StatusKind kind = e.status_kind;
  if (frozen) {
    text += " \u00b7 " + std::string(i18n::ui("projection figee : sa source ne peut pas etre suivie",
                                              "frozen projection: its source cannot be followed"));
    if (kind != StatusKind::Critical) kind = StatusKind::Warn;
  }
  set_editor_status(e, text, kind);
  return count;
}

std::vector<std::array<float, 2>> model_screen_points(const SketchEditor& e, const ViewRect& rect,
                                                      std::span<const std::array<double, 3>> points) {
  std::vector<Point3> model;
  model.reserve(points.size());
  for (const auto& p : points) model.push_back(point3(p));
  return tessellate::points_to_screen(model, sketch_screen_view(e, rect));
}

std::vector<std::array<double, 3>> body_edge_points(const SketchEditor& e, std::size_t edge) {
  std::vector<std::array<double, 3>> out;
  const features::BodyTopology* t = topology_of(e);
  // An edge that does not exist gives an empty list, the same as having no body.
  if (!t || edge >= t->edges.size()) return out;
  for (const Point3& p : t->edges[edge].points) out.push_back({p.x, p.y, p.z});
  return out;
}

// `kind` tells what `source` indexes: 1 and 2 are the start and end of a body edge, 3 either end
// of an earlier sketch's curve, 4 a construction point. A corner shared by three edges is listed
// three times, and a closed edge lists its meeting point as both 1 and 2.
std::vector<ModelVertexTarget> model_vertex_targets(const SketchEditor& e) {
  std::vector<ModelVertexTarget> out;
  if (const features::BodyTopology* t = topology_of(e))
    for (std::size_t i = 0; i < t->edges.size(); ++i) {
      const features::TopologyEdge& edge = t->edges[i];
      if (edge.degenerate || edge.points.empty()) continue;
      const Point3 a = edge.points.front(), b = edge.points.back();
      out.push_back({{a.x, a.y, a.z}, 1, i});
      out.push_back({{b.x, b.y, b.z}, 2, i});
    }
  if (const SketchReferences* r = references_of(e)) {
    for (std::size_t i = 0; i < r->curves.size(); ++i)
      if (curve_offered(e, r->curves[i]) && !r->curves[i].points.empty()) {
        out.push_back({r->curves[i].points.front(), 3, i});
        out.push_back({r->curves[i].points.back(), 3, i});
      }
    for (std::size_t i = 0; i < r->construction.size(); ++i)
      if (r->construction[i].kind == ConstructionKind::Point) out.push_back({r->construction[i].a, 4, i});
  }
  return out;
}

// At most one field of the result is set, by priority and not by overall distance: vertices
// (Project tool), axes, earlier sketches' curves, body edges, construction planes (Intersect
// tool), then faces. Small targets come first because they lie over larger ones and could not be
// reached otherwise.
SketchModelPick model_pick_at(const SketchEditor& e, const ViewRect& rect, float x, float y) {
  SketchModelPick pick;
  const features::BodyTopology* t = topology_of(e);
  const SketchReferences* refs = references_of(e);
  // Doubles the reaches below once touch has been seen, as a finger is less exact than a pointer.
  const float s = e.touch_seen ? 2.0f : 1.0f;
  const tessellate::ScreenView view = sketch_screen_view(e, rect);
  // The screen distance of a model polyline to the pointer; infinite below two points.
  const auto polyline_distance = [&](std::span<const Point3> points) {
    const auto hit = tessellate::polyline_screen_distance(0, view, x, y, points);
    return hit ? static_cast<float>(hit->distance) : std::numeric_limits<float>::infinity();
  };
  const auto model_points = [](const auto& points) {
    std::vector<Point3> out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(point3(p));
    return out;
  };
  if (e.tool == SketchTool::Project) {
    // A vertex off the screen never reaches: its distance is infinite.
    const std::vector<ModelVertexTarget> vertices = model_vertex_targets(e);
    std::vector<Point3> at;
    at.reserve(vertices.size());
    for (const ModelVertexTarget& v : vertices) at.push_back(point3(v.at));
    const std::vector<tessellate::ScreenPoint> screen = tessellate::points_to_screen(at, view);
    const auto screen_distance = [&](const ModelVertexTarget& v) {
      // The index is worked out from the address, so the lambda must be given references into
      // `vertices` itself; a copy would yield a meaningless index.
      const tessellate::ScreenPoint& p = screen[static_cast<std::size_t>(&v - vertices.data())];
      return static_cast<double>(std::hypot(p[0] - x, p[1] - y));
    };
    if (const auto best = tessellate::nearest_within_reach(
            std::span<const ModelVertexTarget>(vertices), screen_distance,
            [&](const ModelVertexTarget&, double d) { return tessellate::within_radius(d, 8.0 * s); })) {
      pick.vertex = vertices[*best];
      return pick;
    }
  }
  if (refs)
    for (std::size_t i = 0; i < refs->construction.size(); ++i) {
      const ConstructionElement& c = refs->construction[i];
      if (c.kind != ConstructionKind::Axis) continue;
      // The first axis within reach is taken, without looking for a nearer one later in the list.
      if (polyline_distance(std::vector<Point3>{point3(c.a), point3(c.b)}) <= 6.0f * s) {
        pick.construction = i;
        return pick;
      }
    }
  if (refs) {
    // Starting at the reach makes one comparison do both jobs: with curves at 5 and 3 pixels the
    // second wins, and one at 8 never enters. On a tie the earlier curve stays.
    float best = 7.0f * s;
    for (std::size_t i = 0; i < refs->curves.size(); ++i)
      if (curve_offered(e, refs->curves[i]))
        if (const float d = polyline_distance(model_points(refs->curves[i].points)); d < best) best = d, pick.curve = i;
    // Returns before the edges are measured, so a curve at 6.5 pixels is picked over a body edge
    // at 1.
    if (pick.curve) return pick;
  }
  if (t) {
    float best = 6.0f * s;
    for (std::size_t i = 0; i < t->edges.size(); ++i) {
      const features::TopologyEdge& edge = t->edges[i];
      if (edge.degenerate) continue;
      if (const float d = polyline_distance(edge.points); d < best)
        best = d, pick.edge = i;
    }
    if (pick.edge) return pick;
  }
  const render::Ray ray = render::screen_ray(e.camera, screen_rect(rect), {x, y});
  render::MeshHit hit;
  if (e.model_mesh && ray.valid) hit = render::ray_mesh_hit(*e.model_mesh, ray, std::nullopt, {});
  if (refs && e.tool == SketchTool::Intersect && ray.valid) {
    const Point3 o{ray.origin[0], ray.origin[1], ray.origin[2]}, d{ray.direction[0], ray.direction[1], ray.direction[2]};
    // Starts at the body's surface under the pointer, so a plane hidden behind it is not picked;
    // without a hit any plane in front will do.
    double nearest = hit.found ? hit.distance : std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < refs->construction.size(); ++i) {
      const ConstructionElement& c = refs->construction[i];
      if (c.kind != ConstructionKind::Plane) continue;
      const Point3 corner = point3(c.a), u = point3(c.b), v = point3(c.c);
      const Point3 n = features::cross(u, v);
      const double den = features::dot(d, n);
      // A ray parallel to the plane never meets it, and the division below would blow up. The
      // negated form drops values that are not numbers as well.
      if (!(std::abs(den) >= 1e-9)) continue;
      const double along = features::dot(corner - o, n) / den;
      if (!(along > 0.0) || !(along < nearest)) continue;
      // The hit's coordinates along the two edges, each in 0..1.
      const Point3 w = o + d * along - corner;
      const double uu = features::dot(u, u), uv = features::dot(u, v), vv = features::dot(v, v);
      const double det = uu * vv - uv * uv;
      if (!(std::abs(det) > 0.0)) continue;
      // Solves w = a u + b v from its dot products with u and v, so the edges need be neither unit
      // length nor perpendicular. With u = (2, 0, 0), v = (0, 3, 0) and w = (1, 1.5, 0), `det` is
      // 36 and a = 2 * 9 / 36 = 0.5, as is b: the middle of the rectangle.
      const double a = (features::dot(w, u) * vv - features::dot(w, v) * uv) / det;
      const double b = (features::dot(w, v) * uu - features::dot(w, u) * uv) / det;
      if (a < 0.0 || a > 1.0 || b < 0.0 || b > 1.0) continue;
      nearest = along;
      pick.construction = i;
    }
    if (pick.construction) return pick;
  }
  // The face number comes from the mesh but is used on the topology, hence the range check before
  // it is passed on.
  if (hit.found && t && hit.face < t->faces.size()) pick.face = hit.face;
  return pick;
}

// Names an edge by the names of its two faces plus its middle, which tells apart several edges
// between the same faces. None when a face is absent or unnamed, or when looking the reference up
// leads to another edge.
std::optional<doc::LinkSource> stable_edge_reference(const SketchEditor& e, std::size_t index) {
  const features::BodyTopology* t = topology_of(e);
  if (!t || index >= t->edges.size()) return std::nullopt;
  const features::TopologyEdge& edge = t->edges[index];
  if (!edge.face_a || !edge.face_b || *edge.face_a >= t->names.size() || *edge.face_b >= t->names.size() ||
      edge.points.empty())
    return std::nullopt;
  const auto [first, second] = features::edge_key(t->names[*edge.face_a], t->names[*edge.face_b]);
  doc::EdgeRef ref{{first, second}, {edge.mid_point.x, edge.mid_point.y, edge.mid_point.z}};
  // Kept only when it leads back to this very edge.
  const auto found = features::find_edge(*t, ref);
  if (!found || *found >= t->edges.size()) return std::nullopt;
  const features::TopologyEdge& back = t->edges[*found];
  // Relative to the edge: a length of 9 allows 1e-5.
  const double tolerance = (1.0 + edge.length) * 1e-6;
  const auto near = [&](Point3 a, Point3 b) { return features::distance(a, b) <= tolerance; };
  // Start is compared with start and end with end, so an edge running the other way is refused.
  // References to an edge's start or end depend on that direction.
  if (back.points.empty() || !near(back.points.front(), edge.points.front()) ||
      !near(back.points.back(), edge.points.back()) || !near(back.mid_point, edge.mid_point) ||
      std::abs(back.length - edge.length) > tolerance)
    return std::nullopt;
  return doc::link_source::Edge{std::move(ref)};
}

// `source` is read according to `kind`: 0 is a known sketch vertex, 4 a construction element, and
// 1, 2, 5 and 6 a body edge, giving its start, end, centre and the point at parameter 0.5. Other
// kinds have no reference.
std::optional<doc::LinkSource> model_point_reference(const SketchEditor& e, int kind, std::size_t source) {
  const SketchReferences* refs = references_of(e);
  if (kind == 0) {
    if (!refs || source >= refs->vertices.size()) return std::nullopt;
    return refs->vertices[source].source;
  }
  if (kind == 4) {
    if (!refs || source >= refs->construction.size()) return std::nullopt;
    return refs->construction[source].source;
  }
  const auto ref = edge_ref(e, source);
  if (!ref) return std::nullopt;
  switch (kind) {
    case 1: return doc::link_source::Point{doc::point_ref::Start{*ref}};
    case 2: return doc::link_source::Point{doc::point_ref::End{*ref}};
    case 5: return doc::link_source::Point{doc::point_ref::Center{*ref}};
    case 6: return doc::link_source::Point{doc::point_ref::OnEdge{*ref, 0.5}};
    default: return std::nullopt;
  }
}

void link_point(SketchEditor& e, sketch::PointId point, const doc::LinkSource& source) {
  // Checked before `link_index` is called, so a point that cannot take the link leaves no unused
  // entry in `links`.
  if (point.index >= e.sketch.points.size() || e.sketch.points[point.index].link) return;
  e.sketch.points[point.index].link = sketch::Link{link_index(e, source, doc::LinkShape::Point), 0};
}

// `target_kind` 5 is an earlier sketch's curve, 6 a body edge and 7 a construction axis. The
// answer pairs a kind (1 line, 2 circle, 3 arc, 4 spline) with the index of the new curve. No step
// is committed here; that is left to the caller.
std::optional<SnapCurve> project_as_construction(SketchEditor& e, int target_kind, std::size_t source) {
  std::vector<features::ProfileCurve> curves;
  std::optional<doc::LinkSource> link;
  const SketchReferences* refs = references_of(e);
  if (target_kind == 6) {
    const features::BodyTopology* t = topology_of(e);
    if (!t || source >= t->edges.size()) return std::nullopt;
    curves = features::project_edges_to_sketch({t->edges[source]}, plane_of(e));
    link = stable_edge_reference(e, source);
  } else if (target_kind == 5) {
    if (!refs || source >= refs->curves.size()) return std::nullopt;
    curves = features::project_edges_to_sketch({edge_of(refs->curves[source])}, plane_of(e));
    link = refs->curves[source].source;
  } else if (target_kind == 7) {
    if (!refs || source >= refs->construction.size()) return std::nullopt;
    const ConstructionElement& c = refs->construction[source];
    const DVec2 a = to_sketch(e, point3(c.a)), b = to_sketch(e, point3(c.b));
    // An axis at right angles to the sketch plane shrinks to a point there and gives no line.
    if (std::hypot(a.x - b.x, a.y - b.y) <= 1e-9) return std::nullopt;
    curves.push_back(profile::Line{{a.x, a.y}, {b.x, b.y}});
    link = c.source;
  } else {
    return std::nullopt;
  }
  sketch::Sketch& s = e.sketch;
  // New curves are appended, so the old count is the index of the first new one: with 5 lines
  // before, the projected line is number 5. The counts must therefore be taken before anything is
  // added.
  const std::size_t lines = s.lines.size(), circles = s.circles.size(), arcs = s.arcs.size(), splines = s.splines.size();
  if (add_projected_curves(e, curves, link) == 0) return std::nullopt;
  if (s.lines.size() > lines) return s.lines[lines].construction = true, SnapCurve{1, lines};
  if (s.circles.size() > circles) return s.circles[circles].construction = true, SnapCurve{2, circles};
  if (s.arcs.size() > arcs) return s.arcs[arcs].construction = true, SnapCurve{3, arcs};
  if (s.splines.size() > splines) return s.splines[splines].construction = true, SnapCurve{4, splines};
  return std::nullopt;
}

namespace {

// A body edge's start or end point by the edge's stable reference, a construction point by its own
// source; none for the end of an earlier sketch's curve.
std::optional<doc::LinkSource> vertex_reference(const SketchEditor& e, const ModelVertexTarget& v) {
  // These three numbers mean the same in `model_point_reference`. Kind 3 is kept out because its
  // source indexes curves, which that function would read as a body edge.
  if (v.kind == 1 || v.kind == 2 || v.kind == 4) return model_point_reference(e, v.kind, v.source);
  return std::nullopt;
}

// The source of a model point picked by the Project tool: its vertex_reference, else that of a known
// sketch point at the same place.
std::optional<doc::LinkSource> vertex_source(const SketchEditor& e, const ModelVertexTarget& v) {
  if (auto source = vertex_reference(e, v)) return source;
  if (const SketchReferences* refs = references_of(e)) {
    const Point3 p = point3(v.at);
    // Grows with the distance from the origin, as rounding does: a point 999 away is matched
    // within 1e-6.
    const double tolerance = (features::length(p) + 1.0) * 1e-9;
    for (const VertexSource& known : refs->vertices)
      if (!refs->hidden(known.id) && features::distance(point3(known.at), p) <= tolerance) return known.source;
  }
  return std::nullopt;
}


// The boundary edges of a face, each with its own reference.
std::size_t project_face(SketchEditor& e, std::size_t face, bool& frozen) {
  // Needs a body model; `project_click` checks for one before calling.
  const features::BodyTopology& t = e.model->topology;
  std::size_t added = 0;
  for (std::size_t i = 0; i < t.edges.size(); ++i) {
    const features::TopologyEdge& edge = t.edges[i];
    // A missing neighbour compares unequal to any face number, so an edge with a single face is
    // still found by that face. An edge with the face on both sides is taken once.
    if (edge.degenerate || (edge.face_a != face && edge.face_b != face)) continue;
    // Edges are projected one at a time because a batch of several curves would go in without
    // links.
    const std::vector<features::ProfileCurve> curves = features::project_edges_to_sketch({edge}, plane_of(e));
    const std::optional<doc::LinkSource> source = stable_edge_reference(e, i);
    const std::size_t n = add_projected_curves(e, curves, source);
    // Only ever raised, so one edge that cannot be followed marks the whole import as frozen.
    if (n > 0 && !source) frozen = true;
    added += n;
  }
  return added;
}

}  // namespace

std::optional<doc::FaceRef> resolve_section_face(const SketchEditor& e, std::size_t face) {
  // The name is checked against the very body the face was picked in, so a named face resolves.
  const features::BodyTopology* topology = topology_of(e);
  return topology ? features::face_ref_of(*topology, face) : std::nullopt;
}

std::size_t add_section_curves(SketchEditor& e, const std::vector<features::ProfileCurve>& curves,
                               std::optional<std::size_t> face) {
  const features::BodyTopology* topology = topology_of(e);
  std::optional<doc::FaceRef> ref;
  if (face) ref = resolve_section_face(e, *face);
  std::size_t added = 0;
  bool frozen = false;
  for (const features::ProfileCurve& curve : curves) {
    // A place on or at the curve, stored in the link to tell which of the section's curves it is:
    // the line from (0, 0) to (4, 2) gives (2, 1), an arc its middle, a circle its centre.
    features::Point2 near{0, 0};
    if (const auto* l = std::get_if<profile::Line>(&curve)) near = (l->start + l->end) * 0.5;
    else if (const auto* a = std::get_if<profile::Arc>(&curve)) near = a->mid;
    else if (const auto* c = std::get_if<profile::Circle>(&curve)) near = c->centre;
    else if (const auto samples = features::sample_profile_curve(curve); !samples.empty()) near = samples[samples.size() / 2];
    std::optional<doc::LinkSource> source;
    if (face) {
      // A face that has no reference leaves the source empty instead of falling back on the body's
      // section, so the curve counts as frozen.
      if (ref) source = doc::link_source::FaceSection{*ref, {near.x, near.y}};
    } else if (topology) {
      source = doc::link_source::BodySection{{near.x, near.y}};
    }
    const std::size_t n = add_projected_curves(e, {curve}, source);
    // `add_projected_curves` makes no link for kinds past position 3, so those are frozen even
    // when the source is known.
    if (n > 0 && (!source || curve.index() > 3)) frozen = true;
    added += n;
  }
  // With nothing added there is no step and no message; the caller learns it from the zero.
  if (added > 0) report_imported_count(e, added, frozen);
  return added;
}

// Projects what lies under the pointer and commits it as one step. The branches can stand in any
// order as far as the pick goes, since no two of its fields are set together.
void project_click(SketchEditor& e, const ViewRect& rect, float x, float y) {
  const SketchModelPick pick = model_pick_at(e, rect, x, y);
  const SketchReferences* refs = references_of(e);
  bool added = false, frozen = false;
  if (pick.vertex) {
    const std::optional<doc::LinkSource> source = vertex_source(e, *pick.vertex);
    add_projected_point(e, to_sketch(e, point3(pick.vertex->at)), source);
    added = true;
    frozen = !source;
  } else if (pick.curve) {
    const ReferenceCurve& c = refs->curves[*pick.curve];
    added = add_projected_curves(e, features::project_edges_to_sketch({edge_of(c)}, plane_of(e)), c.source) > 0;
    frozen = !c.source;
  } else if (pick.edge) {
    const std::vector<features::ProfileCurve> curves =
        features::project_edges_to_sketch({e.model->topology.edges[*pick.edge]}, plane_of(e));
    const std::optional<doc::LinkSource> source = stable_edge_reference(e, *pick.edge);
    added = add_projected_curves(e, curves, source) > 0;
    frozen = !source;
  } else if (pick.construction) {
    const ConstructionElement& c = refs->construction[*pick.construction];
    const DVec2 a = to_sketch(e, point3(c.a)), b = to_sketch(e, point3(c.b));
    // An axis seen end-on projects to a single place, so it goes in as a point instead of a line
    // without length.
    if (c.kind == ConstructionKind::Point || std::hypot(a.x - b.x, a.y - b.y) < 1e-9) {
      add_projected_point(e, a, c.source);
      added = true;
    } else if (c.kind == ConstructionKind::Axis) {
      added = add_projected_curves(e, {profile::Line{{a.x, a.y}, {b.x, b.y}}}, c.source) > 0;
    }
    frozen = added && !c.source;
  } else if (pick.face && e.model) {
    const std::size_t count = project_face(e, *pick.face, frozen);
    if (count > 0) {
      report_imported_count(e, count, frozen);
      // The import has already committed its step and set the status; going on to `finish_click`
      // would replace that status with the warning that nothing was projected.
      return;
    }
  }
  finish_click(e, added, frozen, "Rien a projeter", "Nothing to project");
}

// Adds what the sketch plane cuts out of the picked element: points for curves, edges and axes, a
// line for a plane. A face is only noted as a request. Vertices never come up, as the pick looks
// for them with the Project tool alone.
void intersect_click(SketchEditor& e, const ViewRect& rect, float x, float y) {
  const SketchModelPick pick = model_pick_at(e, rect, x, y);
  const SketchReferences* refs = references_of(e);
  bool added = false, frozen = false;
  // Each point where the edge crosses the plane, linked as a crossing of its source.
  const auto crossings = [&](const features::TopologyEdge& edge, const std::optional<doc::LinkSource>& source) {
    frozen = !source;
    // An edge may cross the plane several times. The crossings share the source, and the position
    // stored with each tells them apart.
    for (const Point3& p : features::edge_plane_crossings(plane_of(e), edge)) {
      const DVec2 uv = to_sketch(e, p);
      if (source) add_projected_point(e, uv, doc::LinkSource(doc::link_source::Crossing{*source, {uv.x, uv.y}}));
      else add_projected_point(e, uv, std::nullopt);
      added = true;
    }
  };
  if (pick.curve) {
    crossings(edge_of(refs->curves[*pick.curve]), refs->curves[*pick.curve].source);
  } else if (pick.edge) {
    crossings(e.model->topology.edges[*pick.edge], stable_edge_reference(e, *pick.edge));
  } else if (pick.construction) {
    const ConstructionElement& c = refs->construction[*pick.construction];
    if (c.kind == ConstructionKind::Plane) {
      const Point3 u = features::normalize_or_zero(point3(c.b)), v = features::normalize_or_zero(point3(c.c));
      // The frame starts at the middle of the drawn rectangle: corner (0, 0, 0) with edges (4, 0,
      // 0) and (0, 2, 0) gives (2, 1, 0). The edge vectors carry the plane's size, so they are
      // normalised to serve as directions.
      const features::PlaneFrame other{point3(c.a) + point3(c.b) * 0.5 + point3(c.c) * 0.5, u, v};
      if (const auto line = features::plane_intersection_line(plane_of(e), other, std::max(e.default_extent, 1.0))) {
        const DVec2 a = to_sketch(e, line->first), b = to_sketch(e, line->second);
        std::optional<doc::LinkSource> source = c.source;
        // Works on a copy of the source, leaving the construction element's own untouched, and
        // records the ends of the line as just found. It must come before the curves are added,
        // because the link is looked up by comparing sources.
        if (auto* cut = source ? std::get_if<doc::link_source::PlaneCut>(&*source) : nullptr)
          cut->near = {doc::Vec2{a.x, a.y}, doc::Vec2{b.x, b.y}};
        added = add_projected_curves(e, {profile::Line{{a.x, a.y}, {b.x, b.y}}}, source) > 0;
        frozen = added && !source;
      }
    } else if (c.kind == ConstructionKind::Axis) {
      if (const auto p = features::line_plane_crossing(plane_of(e), point3(c.a), point3(c.b))) {
        const DVec2 uv = to_sketch(e, *p);
        std::optional<doc::LinkSource> source;
        if (c.source) source = doc::link_source::Crossing{*c.source, {uv.x, uv.y}};
        add_projected_point(e, uv, source);
        added = true;
        frozen = !source;
      }
    }
  } else if (pick.face && e.model) {
    // The section needs the kernel's shape of the body: the frame cuts it after the view has run.
    e.section_face_request = *pick.face;
    // Leaves without `finish_click`: nothing has been added yet, and it would warn that there is
    // no intersection.
    return;
  }
  finish_click(e, added, frozen, "Pas d'intersection avec le plan de l'esquisse", "No intersection with the sketch plane");
}

}  // namespace vx::app
