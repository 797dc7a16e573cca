/*
 * Turns the current picks and points into the rows, keys, distance line and circle centres of a
 * measurement. measure_selection is the per-frame entry: it builds the inputs, compares them with
 * those of the kept report and calls measure_report when they differ and no job runs.
 * measure_report first writes rows for one, two or more picked faces and edges, then adds the
 * resolved points, so the second half depends on how many rows the first produced. Geometry stays
 * in model coordinates for distances and for the line, and goes through the measurement frame just
 * before it is written as text.
 */
#include "app/interaction/measure_report.hpp"

#include <algorithm>
#include <compare>
#include <cmath>
#include <numbers>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/interaction/point_targets.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/state/app_state.hpp"
#include "app/view/measure_points.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/cage_symmetry.hpp"
#include "features/evaluate.hpp"
#include "features/links/plane_helpers.hpp"
#include "features/references.hpp"
#include "kernel/adapter/measurement.hpp"
#include "kernel/traits/build_error.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"
#include "tessellate/pick_rules.hpp"

namespace vx::app {

using features::operator+;
using features::operator-;
using features::operator*;

namespace {

using features::Point3;
using Kind = MeasureDirection::Kind;

constexpr double kParallel = 1e-6;

MeasurePoint array_of(Point3 p) { return {p.x, p.y, p.z}; }

// A row whose key is its French caption and whose label is the caption in the interface language.
void caption_row(MeasureReport& r, std::string_view french, std::string_view english, std::string value) {
  add_measurement_row(r, french, i18n::ui(french, english), std::move(value));
}

// A point and a direction expressed in the measurement frame.
struct Frame {
  TargetFrame f;
  Point3 point(Point3 p) const { return features::point_in_frame(features::ConstructionGeometry{f}, p); }
  // Differences between points and unit directions go through here, positions through point.
  Point3 vector(Point3 v) const { return features::vector_in_frame(features::ConstructionGeometry{f}, v); }
};

// Lengths and angles take d decimals, areas and vectors one fewer but not below zero: with d = 2 a
// length shows two and an area one, with d = 0 both show none.
struct Formats {
  int d = 2;
  std::string length(double v) const { return i18n::format_number(v, d) + " mm"; }
  std::string area(double v) const { return i18n::format_number(v, std::max(d - 1, 0)) + " mm2"; }
  std::string angle(double v) const { return i18n::format_number(v, d) + " deg"; }
  std::string vec(Point3 v) const { return i18n::format_measured_vec3(v.x, v.y, v.z, std::max(d - 1, 0)); }
};

// Makes the dX ; dY ; dZ rows independent of the order in which the two ends were picked.
Point3 absolute(Point3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Any kind other than a face is checked against the edges. Callers index the topology without a
// further check, so a pick has to pass here first.
bool in_range(const features::BodyTopology& t, tessellate::ModelPick p) {
  return p.kind == tessellate::kFacePick ? p.index < t.faces.size() : p.index < t.edges.size();
}

// Null until an evaluation with a model exists. The pointer is borrowed from app.evaluation and
// must not outlive it.
const features::BodyTopology* evaluated_topology(const AppState& app) {
  return app.evaluation && app.evaluation->model ? &app.evaluation->model->topology : nullptr;
}

// References that are not points, or that do not resolve, are skipped, so the result can be
// shorter than the list given and its indices need not match that list.
std::vector<Point3> resolved_points(const AppState& app, const std::vector<ElementRef>& points) {
  std::vector<Point3> out;
  const std::size_t part = active_part(app);
  // Both tests guard what follows: the evaluation is dereferenced and the part indexed to fill the
  // context.
  if (!app.evaluation || part >= app.document->parts.size()) return out;
  features::ReferenceContext context;
  context.constructions = &app.evaluation->construction;
  context.topology = evaluated_topology(app);
  context.part = &app.document->parts[part];
  context.sketch_placements = &app.evaluation->sketch_frames;
  context.sketches3d = &app.evaluation->sketches3d;
  for (const ElementRef& e : points) {
    const auto* point = std::get_if<element_ref::Point>(&e);
    if (!point) continue;
    if (auto at = features::resolve_point(context, point->value)) out.push_back(*at);
  }
  return out;
}

void one_edge(MeasureReport& r, const features::TopologyEdge& e, const Frame& frame, const Formats& fmt) {
  caption_row(r, "Longueur", "Length", fmt.length(e.length));
  // A circle is tested first. Otherwise an edge of exactly two points is taken as straight and
  // gets a direction; an edge with more points shows its length alone.
  if (e.circle) {
    caption_row(r, "Rayon", "Radius", fmt.length(e.circle->radius));
    caption_row(r, "Diametre", "Diameter", fmt.length(2 * e.circle->radius));
    const Point3 c = frame.point(e.circle->centre);
    caption_row(r, "Centre", "Center", fmt.vec(c));
    // The centre is kept twice, in model coordinates and in the measurement frame.
    r.centers.push_back({array_of(e.circle->centre), array_of(c)});
  } else if (e.points.size() == 2) {
    const Point3 d = features::normalize_or_zero(e.points.back() - e.points.front());
    caption_row(r, "Direction", "Direction", fmt.vec(frame.vector(d)));
  }
}

void one_face(MeasureReport& r, const features::TopologyFace& f, const Frame& frame, const Formats& fmt) {
  const features::SurfaceKind kind = features::surface_kind(f);
  caption_row(r, "Face", "Face", std::string(surface_kind_name(kind)));
  caption_row(r, "Aire", "Area", fmt.area(f.area));
  // A planar face reports its normal, and another face its radius and axis when the topology holds
  // one. A face with neither still gets its kind, area and centroid.
  if (kind == features::SurfaceKind::Plane) {
    caption_row(r, "Normale", "Normal", fmt.vec(frame.vector(face_plane(f).second)));
  } else if (f.axis) {
    caption_row(r, "Rayon", "Radius", fmt.length(f.axis->radius));
    caption_row(r, "Diametre", "Diameter", fmt.length(2 * f.axis->radius));
    caption_row(r, "Axe (point)", "Axis (point)", fmt.vec(frame.point(f.axis->point)));
    caption_row(r, "Axe (direction)", "Axis (direction)",
                    fmt.vec(frame.vector(features::normalize_or_zero(f.axis->direction))));
  }
  caption_row(r, "Centre", "Centroid", fmt.vec(frame.point(f.centroid)));
}

// Both picks must be in range and app.evaluation->model must exist; measure_report ensures this by
// filtering the picks against the model's topology.
void two_picks(const AppState& app, MeasureReport& r, const features::BodyTopology& t, tessellate::ModelPick a,
               tessellate::ModelPick b, const Frame& frame, const Formats& fmt) {
  auto element = [](tessellate::ModelPick p) {
    // The kind is passed on as a number, so the pick kinds and the kernel's element kinds have to
    // use the same values.
    return kernel::adapter::ElementRef{static_cast<std::int32_t>(p.kind), static_cast<std::int32_t>(p.index)};
  };
  auto distance = kernel::adapter::shape_distance(app.evaluation->model->shape, element(a), element(b));
  if (distance) {
    const auto& d = *distance;
    // The result holds the distance first, then the nearest point on a, then the one on b.
    const Point3 pa{d[1], d[2], d[3]}, pb{d[4], d[5], d[6]};
    caption_row(r, "Distance mini", "Min distance", fmt.length(d[0]));
    caption_row(r, "dX ; dY ; dZ", "dX ; dY ; dZ", fmt.vec(absolute(frame.vector(pb - pa))));
    r.line = MeasureLine{d[0], array_of(pa), array_of(pb)};
  } else {
    // The error text takes the place of the value. The rows below are still computed, since they
    // come from the topology and not from the kernel's distance.
    caption_row(r, "Distance", "Distance", kernel::traits::build_error_text(distance.error()));
  }
  const MeasureDirection da = measure_direction_of(t, a.kind, a.index);
  const MeasureDirection db = measure_direction_of(t, b.kind, b.index);
  if (da.kind == Kind::Axis && db.kind == Kind::Axis) {
    if (features::length(features::cross(da.direction, db.direction)) < kParallel) {
      const Point3 w = db.point - da.point;
      // Removes from w its part along the axis, leaving the perpendicular gap. With direction (0,
      // 0, 1) and w = (3, 4, 10) the rest is (3, 4, 0), so the axis distance is 5.
      const double gap = features::length(w - da.direction * features::dot(w, da.direction));
      caption_row(r, "Entraxe", "Axis distance", fmt.length(gap));
    }
    // Centres exist for circular edges only, so two cylindrical faces give an axis distance but no
    // centre distance. The axes need not be parallel here.
    const auto ca = circle_center_of(t, a.kind, a.index), cb = circle_center_of(t, b.kind, b.index);
    if (ca && cb)
      caption_row(r, "Distance des centres", "Center distance", fmt.length(features::distance(*ca, *cb)));
  }
  if (da.kind == Kind::Plane && db.kind == Kind::Plane &&
      features::length(features::cross(da.direction, db.direction)) < kParallel) {
    // Projects the offset between the two planes' points on the normal, so sideways shift does not
    // count: with normal (0, 0, 1), points (0, 0, 2) and (8, 0, 7) give 5.
    const double gap = std::fabs(features::dot(da.direction, db.point - da.point));
    caption_row(r, "Ecart des plans", "Plane gap", fmt.length(gap));
  }
  if (auto angle = measure_angle(da, db)) caption_row(r, "Angle", "Angle", fmt.angle(*angle));
}

// p is in model coordinates, like the mesh and the edge points it is compared with. Nothing is
// added when there is no topology, the pick is out of range or no nearest point is found.
void point_to_pick(const AppState& app, MeasureReport& r, Point3 p, tessellate::ModelPick pick, const Frame& frame,
                   const Formats& fmt) {
  const features::BodyTopology* t = evaluated_topology(app);
  if (!t || !in_range(*t, pick)) return;
  std::optional<Point3> q;
  if (pick.kind == tessellate::kFacePick) {
    // The distance is taken to the display triangles, so on a curved face it is as fine as the
    // mesh is.
    if (app.viewport.mesh) q = nearest_point_on_mesh_face(*app.viewport.mesh, pick.index, p);
  } else {
    q = closest_point_on_polyline(p, t->edges[pick.index].points);
  }
  if (!q) return;
  const double d = features::distance(p, *q);
  caption_row(r, "Distance mini", "Min distance", fmt.length(d));
  caption_row(r, "dX ; dY ; dZ", "dX ; dY ; dZ", fmt.vec(absolute(frame.vector(*q - p))));
  if (pick.kind == tessellate::kFacePick &&
      features::surface_kind(t->faces[pick.index]) == features::SurfaceKind::Plane) {
    const auto [p0, n] = face_plane(t->faces[pick.index]);
    // Measured to the unbounded plane, so it can be less than the minimum distance. For a face
    // ending at x = 10 in the plane z = 0, the point (13, 0, 4) beside it is 5 from the face but 4
    // from the plane.
    caption_row(r, "Distance au plan", "Distance to the plane", fmt.length(std::fabs(features::dot(n, p - p0))));
  }
  r.line = MeasureLine{d, array_of(p), array_of(*q)};
}

}  // namespace

// Does not follow the panel's precision, unlike the separate X, Y and Z rows.
std::string point_text(const Point3& p) { return i18n::format_measured_vec3(p.x, p.y, p.z, 3); }

std::string_view surface_kind_name(features::SurfaceKind kind) {
  using S = features::SurfaceKind;
  switch (kind) {
    case S::Plane: return i18n::ui("plan", "plane");
    case S::Cylinder: return i18n::ui("cylindre", "cylinder");
    case S::Cone: return i18n::ui("cone", "cone");
    case S::Sphere: return i18n::ui("sphere", "sphere");
    case S::Torus: return i18n::ui("tore", "torus");
    case S::Other: break;
  }
  return i18n::ui("autre", "other");
}

// The point is the face's mid_point, not the centroid shown in its row. Either serves for
// distances along the normal as long as it lies on the plane.
std::pair<Point3, Point3> face_plane(const features::TopologyFace& face) {
  return {face.mid_point, features::normalize_or_zero(face.normal)};
}

// An index out of range gives None. For a face the plane is tested before the axis, for an edge
// the circle before the two-point case; a direction carries no point, so read the point for a
// plane or an axis only.
MeasureDirection measure_direction_of(const features::BodyTopology& topology, std::uint32_t kind, std::uint32_t index) {
  MeasureDirection out;
  if (kind == tessellate::kFacePick) {
    if (index >= topology.faces.size()) return out;
    const features::TopologyFace& f = topology.faces[index];
    if (features::surface_kind(f) == features::SurfaceKind::Plane) {
      const auto [p, n] = face_plane(f);
      out = {Kind::Plane, p, n};
    } else if (f.axis) {
      out = {Kind::Axis, f.axis->point, features::normalize_or_zero(f.axis->direction)};
    }
  } else {
    if (index >= topology.edges.size()) return out;
    const features::TopologyEdge& e = topology.edges[index];
    if (e.circle) out = {Kind::Axis, e.circle->centre, features::normalize_or_zero(e.circle->axis)};
    else if (e.points.size() == 2)
      out = {Kind::Direction, {}, features::normalize_or_zero(e.points.back() - e.points.front())};
  }
  // A zero vector would pass every parallel test: such a pick has no direction at all.
  if (out.kind != Kind::None && features::is_zero(out.direction)) out.kind = Kind::None;
  return out;
}

std::optional<Point3> circle_center_of(const features::BodyTopology& topology, std::uint32_t kind, std::uint32_t index) {
  if (kind != tessellate::kEdgePick || index >= topology.edges.size() || !topology.edges[index].circle)
    return std::nullopt;
  return topology.edges[index].circle->centre;
}

std::optional<Point3> closest_point_on_polyline(Point3 p, std::span<const Point3> points) {
  if (points.empty()) return std::nullopt;
  if (points.size() == 1) return points.front();
  std::optional<Point3> best;
  double best_distance = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point3 a = points[i], ab = points[i + 1] - a;
    // Position of p's projection along the segment, clamped to its ends: from (0, 0, 0) to (10, 0,
    // 0), p = (12, 3, 0) gives 120 / 100 = 1.2, held to 1. The tiny floor avoids 0 / 0 on a
    // segment of no length, which then yields its start.
    const double t = std::clamp(features::dot(p - a, ab) / std::max(features::dot(ab, ab), 1e-300), 0.0, 1.0);
    const Point3 q = a + ab * t;
    const double d = features::distance(p, q);
    // Strictly less, so the earlier segment wins a tie.
    if (!best || std::strong_order(d, best_distance) < 0) {
      best = q;
      best_distance = d;
    }
  }
  return best;
}

std::optional<Point3> nearest_point_on_mesh_face(const tessellate::DisplayMesh& mesh, std::uint32_t face, Point3 p) {
  std::optional<Point3> best;
  double best_distance = 0;
  const doc::Vec3 at{p.x, p.y, p.z};
  auto vertex = [&](std::uint32_t i) {
    const auto& v = mesh.positions[i];
    return doc::Vec3{double(v[0]), double(v[1]), double(v[2])};
  };
  // Bounded by both arrays, so neither the face list nor the index list is read past its end.
  const std::size_t count = std::min(mesh.triangle_faces.size(), mesh.triangles.size() / 3);
  for (std::size_t t = 0; t < count; ++t) {
    if (mesh.triangle_faces[t] != face) continue;
    const std::uint32_t i0 = mesh.triangles[3 * t], i1 = mesh.triangles[3 * t + 1], i2 = mesh.triangles[3 * t + 2];
    // A triangle naming a vertex that does not exist is skipped before its positions are read.
    if (std::max({i0, i1, i2}) >= mesh.positions.size()) continue;
    const doc::Vec3 q = doc::closest_point_on_triangle(at, vertex(i0), vertex(i1), vertex(i2));
    const Point3 qp{q[0], q[1], q[2]};
    const double d = features::distance(p, qp);
    // Total order: a NaN distance never holds the place of a real one.
    if (!best || std::strong_order(d, best_distance) < 0) {
      best = qp;
      best_distance = d;
    }
  }
  return best;
}

// Both directions must be unit vectors, as measure_direction_of returns them. The cosine is
// limited to 1 because rounding can push it slightly above, where acos gives NaN.
std::optional<double> measure_angle(const MeasureDirection& a, const MeasureDirection& b) {
  if (a.kind == Kind::None || b.kind == Kind::None) return std::nullopt;
  constexpr double deg = 180.0 / std::numbers::pi;
  const double c = features::dot(a.direction, b.direction);
  const bool plane_a = a.kind == Kind::Plane, plane_b = b.kind == Kind::Plane;
  // The sign is kept: planes facing the same way give 0, opposed ones 180.
  if (plane_a && plane_b) return std::acos(std::clamp(c, -1.0, 1.0)) * deg;
  // A line has no sense, so the absolute value folds the angle into 0 to 90: a cosine of -0.5
  // gives 60, not 120.
  if (!plane_a && !plane_b) return std::acos(std::min(std::fabs(c), 1.0)) * deg;
  // The acos is the angle to the normal. A line along the normal gives 90 - 0 = 90, and one lying
  // in the plane 90 - 90 = 0.
  return 90.0 - std::acos(std::min(std::fabs(c), 1.0)) * deg;
}

void add_measurement_row(MeasureReport& report, std::string_view key, std::string_view label, std::string value) {
  report.keys.emplace_back(key);
  report.rows.emplace_back(std::string(label), std::move(value));
}

void push_measurement_row(MeasureReport& report, std::string key, std::string label, std::string value) {
  report.keys.push_back(std::move(key));
  report.rows.emplace_back(std::move(label), std::move(value));
}

// Serves both as the input of measure_report and as the key that measure_selection compares.
MeasureInputs current_measure_inputs(const AppState& app) {
  return {app.viewport.selection.picks, app.interaction->reference_picks, app.interaction->point_pick,
          app.results_applied, app.interaction->measure_decimals};
}

std::optional<MeasureReport> measure_report(const AppState& app, const MeasureInputs& inputs) {
  // The frame comes from app and not from inputs.point_pick, so the inputs passed have to be the
  // current ones.
  const Frame frame{picked_point_frame(app)};
  const Formats fmt{static_cast<int>(std::min<std::uint32_t>(inputs.decimals, 6))};
  const std::vector<Point3> points = resolved_points(app, inputs.points);
  MeasureReport r;
  r.inputs = inputs;
  const features::BodyTopology* t = evaluated_topology(app);
  std::vector<tessellate::ModelPick> picks;
  // Picks the present topology does not hold are dropped, so the branches below count valid picks
  // and index without checking.
  if (t)
    for (const tessellate::ModelPick& p : inputs.selection)
      if (in_range(*t, p)) picks.push_back(p);
  if (picks.size() == 1) {
    if (picks[0].kind == tessellate::kFacePick) one_face(r, t->faces[picks[0].index], frame, fmt);
    else one_edge(r, t->edges[picks[0].index], frame, fmt);
  } else if (picks.size() == 2) {
    two_picks(app, r, *t, picks[0], picks[1], frame, fmt);
  } else if (picks.size() >= 3) {
    // Faces and edges are summed apart: edges of 10 and 5 with a face of 30 give a total length of
    // 15 and a total area of 30. A total of zero gets no row.
    double lengths = 0, areas = 0;
    for (const tessellate::ModelPick& p : picks) {
      if (p.kind == tessellate::kFacePick) areas += t->faces[p.index].area;
      else lengths += t->edges[p.index].length;
    }
    if (lengths > 0) caption_row(r, "Longueur totale", "Total length", fmt.length(lengths));
    if (areas > 0) caption_row(r, "Aire totale", "Total area", fmt.area(areas));
    r.note = std::string(i18n::ui("Distance et angle : selectionnez deux entites.",
                                  "Distance and angle: select two entities."));
  }
  // Number of rows the picks gave. Zero means the points stand alone, which decides below whether
  // the X, Y, Z rows and the distance between two points are shown.
  const std::size_t rows = r.rows.size();
  if (points.empty()) {
    if (rows == 0) return std::nullopt;
    return r;
  }
  // Each measured point with its coordinates in the frame.
  const auto vec = [](const Point3& v) { return doc::Vec3{v.x, v.y, v.z}; };
  const MeasureFrame measuring{MeasureFrameKind::Axes, vec(frame.f.origin),
                               {vec(frame.f.x_dir), vec(frame.f.y_dir), vec(frame.f.z_dir)}};
  std::vector<PickedPoint> picked;
  for (const Point3& p : points) picked.push_back({vec(p), measuring});
  std::vector<MeasuredPoint> measured;
  measure_report_points(picked, measured);
  // Elements 3 to 5 are read as the coordinates in the measurement frame.
  const auto local = [&](std::size_t i) { return Point3{measured[i][3], measured[i][4], measured[i][5]}; };
  if (points.size() == 1) {
    const Point3 p = local(0);
    caption_row(r, "Point (X ; Y ; Z)", "Point (X; Y; Z)", point_text(p));
    if (rows == 0) {
      caption_row(r, "X", "X", fmt.length(p.x));
      caption_row(r, "Y", "Y", fmt.length(p.y));
      caption_row(r, "Z", "Z", fmt.length(p.z));
    }
    // Tests the unfiltered selection, which is why point_to_pick checks the range again. It takes
    // points[0], in model coordinates, and not the local p.
    if (inputs.selection.size() == 1) point_to_pick(app, r, points[0], inputs.selection[0], frame, fmt);
    return r;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Numbers follow the points that resolved, counted from 1. The word is the same in both
    // languages, so it serves as key and label.
    std::string label = "Point " + std::to_string(i + 1);
    std::string key = label;
    push_measurement_row(r, std::move(key), std::move(label), point_text(local(i)));
  }
  if (points.size() == 2 && rows == 0) {
    // The distance uses model coordinates and only the difference goes through the frame: (1, 2,
    // 3) and (4, 6, 3) are 5 apart.
    const double d = features::distance(points[0], points[1]);
    caption_row(r, "Distance", "Distance", fmt.length(d));
    caption_row(r, "dX ; dY ; dZ", "dX ; dY ; dZ", fmt.vec(absolute(frame.vector(points[1] - points[0]))));
    r.line = MeasureLine{d, array_of(points[0]), array_of(points[1])};
  }
  return r;
}

// While this holds, neither measure_selection nor the panel's body rows compute anything new.
bool model_jobs_running(const AppState& app) {
  return app.part_state->running() || app.assembly->assembly_job.has_value();
}

const MeasureReport* measure_selection(AppState& app) {
  auto& cache = app.interaction->report_cache;
  MeasureInputs inputs = current_measure_inputs(app);
  // During a job the kept report is returned even if the inputs changed; the first call after it
  // ends recomputes, because the stored inputs still differ.
  if ((!cache || cache->first != inputs) && !model_jobs_running(app)) {
    std::optional<MeasureReport> report = measure_report(app, inputs);
    // An empty result is stored too, so a selection with nothing to show is not measured again on
    // each call.
    cache.emplace(std::move(inputs), std::move(report));
  }
  // The pointer leads into the cache and holds until a later call replaces the report, so callers
  // should copy what they keep.
  return cache && cache->second ? &*cache->second : nullptr;
}

}  // namespace vx::app
