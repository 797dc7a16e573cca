/*
 * Collects what an open 3D sketch can snap to, anchor to or draw on, and returns it in one record
 * built in a single pass. The part's features are walked in order up to the edited sketch, each
 * handing its construction geometry or sketch points and curves to a helper that appends to the
 * shared output lists. The edges and faces of the body snapshot follow, so the origin comes first
 * among the point targets and the model's vertices come last. Missing evaluation results shorten
 * the lists and raise no error.
 */
#include "app/sketch3d/sketch3d_references.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/made/mappings.hpp"
#include "features/planes.hpp"
#include "features/profile_points.hpp"
#include "features/space_curves.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using doc::Vec3;

Vec3 vec(const features::Point3& p) { return {p.x, p.y, p.z}; }

double distance(const Vec3& a, const Vec3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// Every target is offered with its own anchor, also where another stands at the same place (a vertex
// shared by three edges, a sketch point on a model corner, a circle's start and end): the anchor decides
// what a point snapped there stays linked to.
void add_point_target(std::vector<PointTarget3d>& targets, const Vec3& position, doc::PointRef anchor,
                      const std::string& label) {
  targets.push_back({label, std::move(anchor), position});
}

// The point half way along the polyline's length.
Vec3 halfway(const std::vector<Vec3>& line) {
  // Two passes: the first sums the length, the second walks until half of it falls inside a
  // segment. For (0,0,0), (4,0,0), (4,2,0) the total is 6 and half is 3, so the first segment
  // gives t = 0.75 and the result is (3,0,0). The line must hold at least one point, because the
  // fallback reads its last one.
  double total = 0.0;
  for (std::size_t i = 1; i < line.size(); ++i) total += distance(line[i - 1], line[i]);
  const double half = 0.5 * total;
  double walked = 0.0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double l = distance(line[i - 1], line[i]);
    if (walked + l >= half) {
      // The floor on the length keeps a zero-length segment from dividing zero by zero.
      const double t = std::clamp((half - walked) / std::max(l, 1e-12), 0.0, 1.0);
      return {line[i - 1][0] + t * (line[i][0] - line[i - 1][0]), line[i - 1][1] + t * (line[i][1] - line[i - 1][1]),
              line[i - 1][2] + t * (line[i][2] - line[i - 1][2])};
    }
    walked += l;
  }
  return line.back();
}

// Sorts one construction result by its kind: a plane becomes a work plane choice, an axis a
// reference curve, a point a snap target. Any other alternative adds nothing.
void construction_references(const features::ConstructionGeometry& geometry, const doc::Feature& f, double reach,
                             ModelReferences3d& out, std::vector<PointTarget3d>& points) {
  namespace cv = features::construction_value;
  if (const auto* plane = std::get_if<cv::Plane>(&geometry)) {
    out.planes.push_back({f.name, vec(plane->origin), vec(plane->x_dir), vec(plane->y_dir), f.id, std::nullopt});
  } else if (const auto* axis = std::get_if<cv::Axis>(&geometry)) {
    Vec3 w = vec(axis->direction);
    const double l = std::hypot(w[0], w[1], w[2]);
    // A zero or non-finite direction becomes the zero vector, so both ends of the axis fall on its
    // origin and no NaN enters the polyline. Otherwise the axis runs `reach` to each side of its
    // origin.
    w = std::isfinite(l) && l > 0.0 ? Vec3{w[0] / l, w[1] / l, w[2] / l} : Vec3{};
    const Vec3 o = vec(axis->origin);
    CurveElement e;
    e.polyline = {{o[0] - reach * w[0], o[1] - reach * w[1], o[2] - reach * w[2]},
                  {o[0] + reach * w[0], o[1] + reach * w[1], o[2] + reach * w[2]}};
    e.name = f.name;
    e.feature = f.id;
    e.construction_axis = true;
    out.curve_elements.push_back(std::move(e));
  } else if (const auto* point = std::get_if<cv::Point>(&geometry)) {
    add_point_target(points, vec(point->position), doc::point_ref::Datum{f.id}, f.name);
  }
}

// Works on the solved points, not the stored ones. A target's anchor holds the point's index in
// the solved list, and each curve keeps both its index and its name. The `edge` field stays empty,
// which is how later code tells these curves from model edges.
void sketch3d_references(const features::SolvedSketch3d& solved, const doc::Feature& f, ModelReferences3d& out,
                         std::vector<PointTarget3d>& points) {
  for (std::size_t k = 0; k < solved.points.size(); ++k)
    add_point_target(points, vec(solved.points[k]), doc::point_ref::SketchPoint{f.id, k}, f.name);
  for (std::size_t c = 0; c < solved.curves.size(); ++c) {
    CurveElement e;
    for (const features::Point3& p : features::sample_curve3d(solved.curves[c].geometry)) e.polyline.push_back(vec(p));
    e.name = f.name;
    e.sketch_curve = c;
    e.curve_key = solved.curves[c].name;
    e.feature = f.id;
    e.construction = solved.curves[c].construction;
    out.curve_elements.push_back(std::move(e));
  }
}

// A 2D sketch's points but its axis ends, and its curves chained end to end, on its plane.
void sketch2d_references(const sketch::Sketch& s, const features::SketchFrame& frame, const doc::Feature& f,
                         ModelReferences3d& out, std::vector<PointTarget3d>& points) {
  // `shown` maps a position in the filtered list back to the point's index in the sketch. With
  // points 0 to 4 of which 1 and 2 are axis ends, it holds 0, 3, 4, and lifted[1] is anchored as
  // sketch point 3. Anchoring by the filtered index would tie it to the wrong point.
  std::vector<std::size_t> shown;
  std::vector<features::Point2> flat;
  for (std::size_t k = 0; k < s.points.size(); ++k) {
    if (sketch::is_axis_end(s, k)) continue;
    shown.push_back(k);
    flat.push_back({s.points[k].pos.x, s.points[k].pos.y});
  }
  const std::vector<features::Point3> lifted = features::plane_to_space(flat, frame);
  for (std::size_t i = 0; i < shown.size(); ++i)
    add_point_target(points, vec(lifted[i]), doc::point_ref::SketchPoint{f.id, shown[i]}, f.name);
  // A hundredth of a millimetre off the true curve is finer than any pick or snap tolerance.
  const kernel::traits::FixedTolerance fine{std::nullopt, 0.01};
  const std::vector<features::PlacedCurve> chains = features::sketch_chain_items(s, frame, fine);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    CurveElement e;
    for (const features::Point3& p : chains[c].points) e.polyline.push_back(vec(p));
    e.name = f.name;
    // The index counts chains, not the sketch's own curves, so it must be read together with the
    // chain name in `curve_key`.
    e.sketch_curve = c;
    e.curve_key = chains[c].name;
    e.feature = f.id;
    e.construction = features::curve_is_construction(s, chains[c].name);
    out.curve_elements.push_back(std::move(e));
  }
}

// Each usable edge gives its two ends, a centre if it is circular, a midpoint if it is open, and
// one reference curve. All the anchors are built from the same edge reference, so an edge that has
// none is left out entirely.
void edge_references(const features::BodyTopology& topology, ModelReferences3d& out, std::vector<PointTarget3d>& points) {
  for (std::size_t i = 0; i < topology.edges.size(); ++i) {
    const features::TopologyEdge& edge = topology.edges[i];
    if (edge.degenerate || edge.points.empty()) continue;
    const auto ref = features::edge_ref_of(topology, i);
    if (!ref) continue;
    std::vector<Vec3> line;
    for (const features::Point3& p : edge.points) line.push_back(vec(p));
    const std::string vertex(i18n::ui("Sommet", "Vertex"));
    add_point_target(points, line.front(), doc::point_ref::Start{*ref}, vertex);
    add_point_target(points, line.back(), doc::point_ref::End{*ref}, vertex);
    if (edge.circle)
      add_point_target(points, vec(edge.circle->centre), doc::point_ref::Center{*ref},
                       std::string(i18n::ui("Centre", "Center")));
    // Ends within 1e-6 of each other mean a closed edge, which gets no midpoint target. The ratio
    // 0.5 in the anchor matches `halfway`, which also measures along the length.
    if (line.size() >= 2 && distance(line.front(), line.back()) > 1e-6)
      add_point_target(points, halfway(line), doc::point_ref::OnEdge{*ref, 0.5},
                       std::string(i18n::ui("Milieu", "Midpoint")));
    CurveElement e;
    // The polyline is moved out only here, after the end, midpoint and closure tests have read it.
    e.polyline = std::move(line);
    e.name = i18n::ui("Sur l'arete", "On edge");
    e.edge = *ref;
    e.circular = edge.circle.has_value();
    out.curve_elements.push_back(std::move(e));
  }
}

}  // namespace

ModelReferences3d gather_model_references(const AppState& app, doc::FeatureId sketch) {
  ModelReferences3d out;
  double reach = 120.0;
  if (app.model_bounds) {
    const ModelBox& b = *app.model_bounds;
    const double dx = std::max(b.max[0] - b.min[0], 0.0), dy = std::max(b.max[1] - b.min[1], 0.0),
                 dz = std::max(b.max[2] - b.min[2], 0.0);
    // Axes reach twice the box diagonal, with the diagonal taken as at least 20. A 30 by 40 by 0
    // box has diagonal 50 and reach 100, while its model size is the longest side, 40. A box
    // without extent leaves the default model size in place.
    reach = 2.0 * std::max(std::hypot(dx, dy, dz), 20.0);
    if (std::max({dx, dy, dz}) > 0.0) out.model_size = std::max({dx, dy, dz});
  }
  std::vector<PointTarget3d>& points = out.point_targets;
  add_point_target(points, {0, 0, 0}, doc::point_ref::Origin{}, std::string(i18n::ui("Origine", "Origin")));
  const features::PartEvaluation* evaluation = app.evaluation.get();
  if (!evaluation || app.document->parts.empty()) return out;
  // The active index is clamped to the last part; the subtraction relies on the empty test just
  // above.
  const doc::Part& part = app.document->parts[std::min(active_part(app), app.document->parts.size() - 1)];
  for (const doc::Feature& f : part.features) {
    // The walk stops here instead of skipping, so later features, which may depend on this sketch,
    // are not offered to it.
    if (f.id == sketch) break;
    if (const auto c = evaluation->construction.find(f.id); c != evaluation->construction.end())
      construction_references(c->second, f, reach, out, points);
    if (f.suppressed) continue;
    if (std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind))
      if (const auto s = evaluation->sketches3d.find(f.id); s != evaluation->sketches3d.end() && s->second)
        sketch3d_references(*s->second, f, out, points);
    if (const auto* kind = std::get_if<doc::feature_kind::Sketch>(&f.kind))
      if (const auto frame = evaluation->sketch_frames.find(f.id); frame != evaluation->sketch_frames.end()) {
        // The sketch as the last rebuild solved its links, when they follow the model.
        const auto linked = evaluation->linked_sketches.find(f.id);
        const sketch::Sketch& s =
            linked != evaluation->linked_sketches.end() && linked->second ? linked->second->sketch : kind->value.sketch;
        sketch2d_references(s, frame->second, f, out, points);
      }
  }
  features::FeatureSnapshot snapshot = evaluation->snapshot;
  // The snapshot stored for the edited sketch takes precedence, and the evaluation's own snapshot
  // serves when there is none. If both are null, the faces and edges are left out and the
  // references gathered so far are returned.
  if (const auto s = evaluation->snapshots.find(sketch); s != evaluation->snapshots.end() && s->second) snapshot = s->second;
  if (!snapshot) return out;
  edge_references(snapshot->topology, out, points);
  const features::BodyTopology& topology = snapshot->topology;
  // Names and hints get exactly one entry per face, even when a face has no reference, so that a
  // face index can be used directly in both lists.
  for (std::size_t f = 0; f < topology.faces.size(); ++f) {
    const auto ref = features::face_ref_of(topology, f);
    out.face_names.push_back(ref ? ref->name : (f < topology.names.size() ? topology.names[f] : std::string()));
    out.face_hints.push_back(ref ? ref->hint : Vec3{});
  }
  // The list is sized before it is filled because the planes arrive by face index and only for
  // some faces; the others keep an empty entry.
  out.face_planes.assign(topology.faces.size(), std::nullopt);
  for (const features::FaceWorkPlane& plane : features::face_work_planes(topology))
    out.face_planes[plane.face] = FacePlane{vec(plane.frame.origin), vec(plane.frame.x_axis), vec(plane.frame.y_axis)};
  return out;
}

}  // namespace vx::app
