#include "app/sketch/projection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "features/links/plane_helpers.hpp"
#include "features/links/projection.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "render/camera_ops.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {

namespace {

using features::Point3;
using sketch::DVec2;
namespace profile = kernel::traits::profile;

const features::BodyTopology* topology_of(const SketchEditor& e) { return e.model ? &e.model->topology : nullptr; }

features::PlaneFrame plane_of(const SketchEditor& e) {
  const SketchPlaneFrame& p = e.plane;
  return {{p[0], p[1], p[2]}, {p[3], p[4], p[5]}, {p[6], p[7], p[8]}};
}

DVec2 to_sketch(const SketchEditor& e, Point3 p) {
  const SketchPlaneFrame& f = e.plane;
  const double dx = p.x - f[0], dy = p.y - f[1], dz = p.z - f[2];
  return {dx * f[3] + dy * f[4] + dz * f[5], dx * f[6] + dy * f[7] + dz * f[8]};
}

// A model point in the view's points; none behind the eye.
std::optional<std::array<float, 2>> on_screen(const SketchEditor& e, const ViewRect& rect, Point3 p) {
  const float width = rect[2] - rect[0], height = rect[3] - rect[1];
  const render::Matrix4f m = render::projection_matrix(e.camera, width / std::max(height, 1.0f));
  const double v[4] = {p.x, p.y, p.z, 1.0};
  double clip[4] = {0, 0, 0, 0};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) clip[r] += static_cast<double>(m[static_cast<std::size_t>(c * 4 + r)]) * v[c];
  if (!(clip[3] > 1e-6)) return std::nullopt;
  return std::array<float, 2>{static_cast<float>((clip[0] / clip[3] + 1.0) * 0.5 * width + rect[0]),
                              static_cast<float>((1.0 - clip[1] / clip[3]) * 0.5 * height + rect[1])};
}

float segment_distance(std::array<float, 2> p, std::array<float, 2> a, std::array<float, 2> b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / std::max(dx * dx + dy * dy, 1e-9f), 0.0f, 1.0f);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

// The entry of `links` with that source and shape, appended when there is none.
std::uint64_t link_index(SketchEditor& e, const doc::LinkSource& source, doc::LinkShape shape) {
  for (std::size_t i = 0; i < e.links.size(); ++i)
    if (e.links[i].shape == shape && e.links[i].source == source) return i;
  e.links.push_back({source, shape});
  return e.links.size() - 1;
}

sketch::PointId linked_point(SketchEditor& e, DVec2 at, std::optional<std::uint64_t> link, std::uint64_t slot) {
  const sketch::PointId p = fixed_point_at_or_new(e, at);
  sketch::Point& point = e.sketch.points[p.index];
  if (link && !point.link) point.link = sketch::Link{*link, slot};
  return p;
}


DVec2 flat(features::Point2 p) { return {p.x, p.y}; }

// One projected curve as fixed geometry, linked slot by slot when `link` is given.
bool add_projected_curve(SketchEditor& e, const features::ProfileCurve& curve, std::optional<std::uint64_t> link) {
  sketch::Sketch& s = e.sketch;
  if (const auto* l = std::get_if<profile::Line>(&curve)) {
    const sketch::PointId a = linked_point(e, flat(l->start), link, 0), b = linked_point(e, flat(l->end), link, 1);
    if (a == b) return false;
    sketch::add_line(s, a, b);
    return true;
  }
  if (const auto* a = std::get_if<profile::Arc>(&curve)) {
    const auto arc = features::arc_through_points(a->start, a->mid, a->end);
    if (!arc) return false;
    linked_point(e, flat(arc->start), link, 0);
    linked_point(e, flat(arc->end), link, 1);
    const sketch::PointId centre = sketch::add_point(s, arc->center.x, arc->center.y);
    const auto [id, start, end] = sketch::add_arc(s, centre, arc->radius, arc->start_angle, arc->end_angle);
    (void)start;
    (void)end;
    const double m = (arc->start_angle + arc->end_angle) / 2;
    const sketch::PointId middle = linked_point(
        e, {arc->center.x + arc->radius * std::cos(m), arc->center.y + arc->radius * std::sin(m)}, link, 2);
    s.constraints.push_back(sketch::kind::PointOnArc{middle, id});
    return true;
  }
  if (const auto* c = std::get_if<profile::Circle>(&curve)) {
    const sketch::PointId centre = linked_point(e, flat(c->centre), link, 0);
    const sketch::CircleId id = sketch::add_circle(s, centre, c->radius);
    const sketch::PointId on = linked_point(e, {c->centre.x + c->radius, c->centre.y}, link, 1);
    s.constraints.push_back(sketch::kind::PointOnCircle{on, id});
    return true;
  }
  if (const auto* p = std::get_if<profile::Polyline>(&curve)) {
    if (p->points.size() < 2) return false;
    std::vector<sketch::PointId> points;
    for (std::size_t i = 0; i < p->points.size(); ++i) points.push_back(linked_point(e, flat(p->points[i]), link, i));
    sketch::add_spline(s, std::move(points));
    return true;
  }
  return false;  // the edge projection gives nothing else
}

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
  if (source && curves.size() == 1 && curves.front().index() <= 3)
    link = link_index(e, *source, shape_of(curves.front()));
  std::size_t added = 0;
  for (const features::ProfileCurve& c : curves) added += add_projected_curve(e, c, link);
  return added;
}

void add_projected_point(SketchEditor& e, DVec2 at, const std::optional<doc::LinkSource>& source) {
  std::optional<std::uint64_t> link;
  if (source) link = link_index(e, *source, doc::LinkShape::Point);
  linked_point(e, at, link, 0);
}

std::optional<doc::EdgeRef> edge_ref(const SketchEditor& e, std::size_t edge) {
  const auto source = stable_edge_reference(e, edge);
  if (!source) return std::nullopt;
  return std::get<doc::link_source::Edge>(*source).value;
}

// One step for what the click added, the frozen notice after the solve's status; else the tool's
// message.
void finish_click(SketchEditor& e, bool added, bool frozen, std::string_view fr, std::string_view en) {
  if (!added) return set_tool_warning(e, i18n::ui(fr, en));
  clear_selection(e.selection);
  commit_sketch_step(e);
  if (frozen)
    set_editor_status(e,
                      e.status_text + " \u00b7 " +
                          std::string(i18n::ui("projection figee : sa source ne peut pas etre suivie",
                                               "frozen projection: its source cannot be followed")),
                      e.status_kind == StatusKind::Critical ? StatusKind::Critical : StatusKind::Warn);
}

}  // namespace

std::vector<ModelVertexTarget> model_vertex_targets(const SketchEditor& e) {
  std::vector<ModelVertexTarget> out;
  const features::BodyTopology* t = topology_of(e);
  if (!t) return out;
  for (std::size_t i = 0; i < t->edges.size(); ++i) {
    const features::TopologyEdge& edge = t->edges[i];
    if (edge.degenerate || edge.points.empty()) continue;
    const Point3 a = edge.points.front(), b = edge.points.back();
    out.push_back({{a.x, a.y, a.z}, 1, i});
    out.push_back({{b.x, b.y, b.z}, 2, i});
  }
  return out;
}

SketchModelPick model_pick_at(const SketchEditor& e, const ViewRect& rect, float x, float y) {
  SketchModelPick pick;
  const features::BodyTopology* t = topology_of(e);
  if (!t) return pick;
  const float s = e.touch_seen ? 2.0f : 1.0f;
  const std::array<float, 2> at{x, y};
  if (e.tool == SketchTool::Project) {
    float best = 8.0f * s;
    for (const ModelVertexTarget& v : model_vertex_targets(e))
      if (const auto p = on_screen(e, rect, {v.at[0], v.at[1], v.at[2]})) {
        const float d = std::hypot((*p)[0] - x, (*p)[1] - y);
        if (d < best) best = d, pick.vertex = v;
      }
    if (pick.vertex) return pick;
  }
  float best = 6.0f * s;
  for (std::size_t i = 0; i < t->edges.size(); ++i) {
    const features::TopologyEdge& edge = t->edges[i];
    if (edge.degenerate) continue;
    std::optional<std::array<float, 2>> last;
    for (const Point3& p : edge.points) {
      const auto q = on_screen(e, rect, p);
      if (q && last) {
        const float d = segment_distance(at, *last, *q);
        if (d < best) best = d, pick.edge = i;
      }
      last = q;
    }
  }
  return pick;
}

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
  const double tolerance = (1.0 + edge.length) * 1e-6;
  const auto near = [&](Point3 a, Point3 b) { return features::distance(a, b) <= tolerance; };
  if (back.points.empty() || !near(back.points.front(), edge.points.front()) ||
      !near(back.points.back(), edge.points.back()) || !near(back.mid_point, edge.mid_point) ||
      std::abs(back.length - edge.length) > tolerance)
    return std::nullopt;
  return doc::link_source::Edge{std::move(ref)};
}

sketch::PointId fixed_point_at_or_new(SketchEditor& e, DVec2 at) {
  sketch::Sketch& s = e.sketch;
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    if (sketch::is_axis_end(s, i)) continue;
    const DVec2 p = s.points[i].pos;
    if (std::hypot(p.x - at.x, p.y - at.y) < 1e-6) {
      s.points[i].fixed = true;
      return sketch::PointId{i};
    }
  }
  s.points.push_back({at, true, std::nullopt});
  return sketch::PointId{s.points.size() - 1};
}

std::optional<doc::LinkSource> model_point_reference(const SketchEditor& e, int kind, std::size_t edge) {
  const auto ref = edge_ref(e, edge);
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
  if (point.index >= e.sketch.points.size() || e.sketch.points[point.index].link) return;
  e.sketch.points[point.index].link = sketch::Link{link_index(e, source, doc::LinkShape::Point), 0};
}

std::optional<SnapCurve> project_edge_as_construction(SketchEditor& e, std::size_t edge) {
  const features::BodyTopology* t = topology_of(e);
  if (!t || edge >= t->edges.size()) return std::nullopt;
  const std::vector<features::ProfileCurve> curves = features::project_edges_to_sketch({t->edges[edge]}, plane_of(e));
  sketch::Sketch& s = e.sketch;
  const std::size_t lines = s.lines.size(), circles = s.circles.size(), arcs = s.arcs.size(), splines = s.splines.size();
  if (add_projected_curves(e, curves, stable_edge_reference(e, edge)) == 0) return std::nullopt;
  if (s.lines.size() > lines) return s.lines[lines].construction = true, SnapCurve{1, lines};
  if (s.circles.size() > circles) return s.circles[circles].construction = true, SnapCurve{2, circles};
  if (s.arcs.size() > arcs) return s.arcs[arcs].construction = true, SnapCurve{3, arcs};
  if (s.splines.size() > splines) return s.splines[splines].construction = true, SnapCurve{4, splines};
  return std::nullopt;
}

void project_click(SketchEditor& e, const ViewRect& rect, float x, float y) {
  const SketchModelPick pick = model_pick_at(e, rect, x, y);
  bool added = false, frozen = false;
  if (pick.vertex) {
    std::optional<doc::LinkSource> source;
    if (const auto ref = edge_ref(e, pick.vertex->edge)) {
      if (pick.vertex->kind == 1) source = doc::link_source::Point{doc::point_ref::Start{*ref}};
      else source = doc::link_source::Point{doc::point_ref::End{*ref}};
    }
    add_projected_point(e, to_sketch(e, {pick.vertex->at[0], pick.vertex->at[1], pick.vertex->at[2]}), source);
    added = true;
    frozen = !source;
  } else if (pick.edge) {
    const std::vector<features::ProfileCurve> curves =
        features::project_edges_to_sketch({e.model->topology.edges[*pick.edge]}, plane_of(e));
    const std::optional<doc::LinkSource> source = stable_edge_reference(e, *pick.edge);
    added = add_projected_curves(e, curves, source) > 0;
    frozen = !source;
  }
  finish_click(e, added, frozen, "Rien a projeter", "Nothing to project");
}

void intersect_click(SketchEditor& e, const ViewRect& rect, float x, float y) {
  const SketchModelPick pick = model_pick_at(e, rect, x, y);
  bool added = false, frozen = false;
  if (pick.edge) {
    const std::optional<doc::LinkSource> source = stable_edge_reference(e, *pick.edge);
    frozen = !source;
    for (const Point3& p : features::edge_plane_crossings(plane_of(e), e.model->topology.edges[*pick.edge])) {
      const DVec2 uv = to_sketch(e, p);
      std::optional<doc::LinkSource> crossing;
      if (source) crossing = doc::link_source::Crossing{*source, {uv.x, uv.y}};
      add_projected_point(e, uv, crossing);
      added = true;
    }
  }
  finish_click(e, added, frozen, "Pas d'intersection avec le plan de l'esquisse", "No intersection with the sketch plane");
}

}  // namespace vx::app
