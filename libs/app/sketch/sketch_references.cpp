/*
 * Turns the features ahead of the edited sketch into model-space polylines, points and
 * construction shapes that carry links back to where they came from. refresh_sketch_references is
 * the entry that works on the editor: it computes which features are hidden, compares that and
 * four other keys with the kept result, and gathers again only on a difference.
 * gather_sketch_references then walks the part's features in order and hands each to the helper
 * for its kind, all of which append to one SketchReferences. Edges from outside the part are
 * appended last, and the finished object is published to the editor as a shared constant.
 */
#include "app/sketch/sketch_references.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sketch/editor.hpp"
#include "app/state/app_state.hpp"
#include "app/view/construction_extent.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/profile_curves.hpp"
#include "features/space_curves.hpp"
#include "features/vec.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {

namespace {

using features::operator+;
using features::operator-;
using features::operator*;

ModelPoint point_of(const features::Point3& p) { return {p.x, p.y, p.z}; }

// Takes the frame separately from the sketch because the sketch's points are two-dimensional; both
// curves and points go through that frame to reach model coordinates.
void sketch_references(const doc::Feature& f, const sketch::Sketch& s, const features::SketchFrame& frame,
                       SketchReferences& out) {
  const std::vector<features::PlacedCurve> curves = features::placed_sketch_curves(s, frame);
  for (const features::PlacedCurve& c : curves) {
    // A single point gives no segment to draw or snap to, so such a curve is dropped. It still
    // takes part in the name count below, which runs over the whole list.
    if (c.points.size() < 2) continue;
    ReferenceCurve r;
    r.id = f.id.value;
    r.dashed = c.construction;
    for (const features::Point3& p : c.points) r.points.push_back(point_of(p));
    // A name several curves share (a text's outlines) links to none of them: the copy stays unlinked.
    const auto named = std::ranges::count_if(curves, [&](const features::PlacedCurve& o) { return o.name == c.name; });
    if (named == 1) r.source = doc::link_source::Curve{f.id, c.name};
    r.name = f.name + " " + c.name;
    // Normal and radius are filled only together with the centre, so a reader must test centre
    // before using either; otherwise they keep their zero defaults.
    if (c.centre) {
      r.centre = point_of(*c.centre);
      r.normal = point_of(c.normal);
      r.radius = c.radius;
    }
    out.curves.push_back(std::move(r));
  }
  for (std::size_t k = 0; k < s.points.size(); ++k) {
    // The sketch's own origin and axis ends are the model's origin and axes, not points of it.
    if (k == 0 || sketch::is_axis_end(s, k)) continue;
    const features::Point3 at = features::place_on_frame(frame, {s.points[k].pos.x, s.points[k].pos.y});
    // The link stores k, the index in the sketch's own point list, not the position in
    // out.vertices. With points 0 to 2 skipped, point 3 becomes the first vertex here and its link
    // still says 3.
    out.vertices.push_back({point_of(at), doc::link_source::Point{doc::point_ref::SketchPoint{f.id, k}}, f.id.value});
  }
}

void sketch3d_references(const doc::Feature& f, const features::SolvedSketch3d& solved, SketchReferences& out) {
  for (const features::NamedCurve3d& c : solved.curves) {
    ReferenceCurve r;
    r.id = f.id.value;
    r.dashed = c.construction;
    // One call supplies both the polyline and, where the curve is circular, its circle, so the
    // length itself goes unused here.
    const features::CurveMeasure measure = features::curve3d_length(c.geometry);
    for (const features::Point3& p : measure.polyline) r.points.push_back(point_of(p));
    if (r.points.size() < 2) continue;
    r.source = doc::link_source::Curve{f.id, c.name};
    r.name = f.name + " " + c.name;
    // A circle or an arc is offered as one, so that Project brings it in whole, as the rebuild does.
    if (measure.circle) {
      r.centre = point_of(measure.circle->centre);
      r.normal = point_of(measure.circle->axis);
      r.radius = measure.circle->radius;
    }
    out.curves.push_back(std::move(r));
  }
  // Unlike the flat sketches above, no index is skipped: point 0 of a 3D sketch is offered like
  // the rest.
  for (std::size_t k = 0; k < solved.points.size(); ++k)
    out.vertices.push_back(
        {point_of(solved.points[k]), doc::link_source::Point{doc::point_ref::SketchPoint{f.id, k}}, f.id.value});
}

Vec3d vec3(const features::Point3& p) { return {p.x, p.y, p.z}; }
features::Point3 point3(const Vec3d& p) { return {p[0], p[1], p[2]}; }

// Sized as the part view draws them: a resized plane at its stored size, the others from the model box.
void construction_references(const AppState& app, const doc::Feature& f, const features::ConstructionGeometry& g,
                             SketchReferences& out) {
  namespace cv = features::construction_value;
  ConstructionElement e;
  e.feature = f.id;
  e.name = f.name;
  if (const auto* point = std::get_if<cv::Point>(&g)) {
    e.kind = ConstructionKind::Point;
    e.a = point_of(point->position);
    e.source = doc::link_source::Point{doc::point_ref::Datum{f.id}};
  } else if (const auto* axis = std::get_if<cv::Axis>(&g)) {
    // The direction must have unit length for the dot products below to be distances. A zero
    // direction has no line to offer, so the axis is left out.
    const features::Point3 d = features::normalize_or_zero(axis->direction);
    if (features::length(d) == 0.0) return;
    const AxisSegment segment = axis_segment(app, vec3(axis->origin), vec3(d));
    e.kind = ConstructionKind::Axis;
    e.a = segment.start;
    e.b = segment.end;
    // The link keeps the segment's ends as signed distances along d from the axis origin. With the
    // origin at z = 10, d = (0, 0, 1) and a segment from z = -20 to z = 30, from is -30 and to is
    // 20.
    const double from = features::dot(point3(segment.start) - axis->origin, d);
    const double to = features::dot(point3(segment.end) - axis->origin, d);
    e.source = doc::link_source::Axis{f.id, {from, to}};
  } else if (const auto* plane = std::get_if<cv::Plane>(&g)) {
    const features::Point3 x = features::normalize_or_zero(plane->x_dir), y = features::normalize_or_zero(plane->y_dir);
    const PlaneFrame frame = plane_frame(app, f.id.value, PlanePlacement{vec3(plane->origin), vec3(x), vec3(y)});
    e.kind = ConstructionKind::Plane;
    // The rectangle's middle lies at (u, v) from the plane's origin, which need not be the origin
    // itself. With u = 5 and half_width = 20 it runs from -15 to 25 along x, so the corner starts
    // at -15 and the edge b is 40 long.
    e.a = point_of(plane->origin + x * (frame.u - frame.half_width) + y * (frame.v - frame.half_height));
    // The edges b and c are vectors from the corner, not points, so the plane's origin is not
    // added to them.
    e.b = point_of(x * (2.0 * frame.half_width));
    e.c = point_of(y * (2.0 * frame.half_height));
    e.source = doc::link_source::PlaneCut{doc::plane_ref::Datum{f.id}, {}};
  } else {
    // Any other geometry adds nothing, since the element is appended only after a branch has
    // filled it.
    return;
  }
  out.construction.push_back(std::move(e));
}

// The curves of other components' edges, after the part's own references: each refers to its edge as
// an external edge reference, so that what comes from it follows the assembly.
void outside_edge_references(const std::vector<doc::ExternalEdge>& edges, SketchReferences& out) {
  for (const doc::ExternalEdge& edge : edges) {
    if (edge.points.size() < 2) continue;
    ReferenceCurve r;
    // No feature of the part: never among the sketches the view hides.
    r.id = std::numeric_limits<std::uint32_t>::max();
    r.points = edge.points;
    r.source = doc::link_source::External{edge};
    r.name = edge.label;
    if (edge.circle) {
      r.centre = edge.circle->center;
      r.normal = edge.circle->axis;
      r.radius = edge.circle->radius;
    }
    out.curves.push_back(std::move(r));
  }
}

}  // namespace

// The binary search relies on hidden_curve_ids being ascending, which gather_sketch_references
// ensures; code that fills the list another way must sort it too.
bool SketchReferences::hidden(std::uint32_t id) const {
  return std::binary_search(hidden_curve_ids.begin(), hidden_curve_ids.end(), id);
}

SketchReferences gather_sketch_references(const AppState& app, const doc::Part& part,
                                          const features::PartEvaluation& evaluation, doc::FeatureId sketch,
                                          std::vector<std::uint32_t> hidden) {
  SketchReferences out;
  // Sorting comes first because unique removes only neighbouring duplicates.
  std::sort(hidden.begin(), hidden.end());
  hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
  // Stored before the walk because out.hidden is already consulted in the loop below.
  out.hidden_curve_ids = std::move(hidden);
  // Kept only as an identity to compare later; it neither owns the evaluation nor is read through
  // here.
  out.made_from = &evaluation;
  out.sketch = sketch.value;
  // What stands after the roll-back marker is not part of the model the sketch is drawn on.
  const std::size_t within = app.rollback_marker.active
                                 ? std::min<std::size_t>(app.rollback_marker.position, part.features.size())
                                 : part.features.size();
  for (std::size_t i = 0; i < part.features.size(); ++i) {
    const doc::Feature& f = part.features[i];
    // Stops at the edited sketch, so it can never refer to itself or to a feature that follows it.
    if (f.id == sketch) break;
    if (f.suppressed) continue;
    if (const auto* s = std::get_if<doc::feature_kind::Sketch>(&f.kind)) {
      const auto frame = evaluation.sketch_frames.find(f.id);
      if (frame == evaluation.sketch_frames.end()) continue;
      const auto linked = evaluation.linked_sketches.find(f.id);
      // The sketch solved with its links takes precedence over the stored one; the stored one
      // serves when there is no entry or the entry is null.
      const sketch::Sketch& solved =
          linked != evaluation.linked_sketches.end() && linked->second ? linked->second->sketch : s->value.sketch;
      sketch_references(f, solved, frame->second, out);
    } else if (std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind)) {
      if (const auto s3 = evaluation.sketches3d.find(f.id); s3 != evaluation.sketches3d.end() && s3->second)
        sketch3d_references(f, *s3->second, out);
    } else if (const auto c = evaluation.construction.find(f.id); c != evaluation.construction.end()) {
      // A hidden construction element is left out entirely, whereas hidden sketches are still
      // gathered and can be told apart through hidden(). With the marker at position 5, only
      // construction at indices 0 to 4 passes.
      if (i < within && !out.hidden(f.id.value)) construction_references(app, f, c->second, out);
    }
  }
  return out;
}

void refresh_sketch_references(const AppState& app, SketchEditor& e) {
  const features::PartEvaluation* evaluation = app.evaluation.get();
  const std::size_t part = active_part(app);
  // The bounds test must precede the indexing below, and the old references are dropped so that
  // none outlive the evaluation or the editing session.
  if (!evaluation || !app.editing_feature || part >= app.document->parts.size()) {
    e.references.reset();
    return;
  }
  const doc::Part& p = app.document->parts[part];
  const ProfileSketches profiles = profile_sketches(p);
  std::vector<std::uint32_t> hidden;
  for (const doc::Feature& f : p.features) {
    // Only construction features and the two sketch kinds ask the view; every other feature counts
    // as shown and so never enters the hidden list.
    const bool shown = std::holds_alternative<doc::feature_kind::Construction>(f.kind)
                           ? feature_visible(*app.tree_view, profiles, part, f)
                           : !(std::holds_alternative<doc::feature_kind::Sketch>(f.kind) ||
                               std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind)) ||
                                 feature_visible(*app.tree_view, profiles, part, f);
    if (!shown) hidden.push_back(f.id.value);
  }
  // The kept list is sorted and vector equality depends on order, so {7, 3} against a kept {3, 7}
  // would otherwise force a new gathering each time.
  std::sort(hidden.begin(), hidden.end());
  // The stamp is needed beside the pointer, since a new evaluation may be allocated at the address
  // of a released one. The outside edges are compared by pointer alone, so a changed list has to
  // arrive as a new object to be noticed.
  if (const auto& kept = e.references; kept && kept->made_from == evaluation && kept->stamp == app.results_applied &&
                                       kept->sketch == app.editing_feature->value && kept->hidden_curve_ids == hidden &&
                                       kept->outside_from == e.outside_edges.get())
    return;
  SketchReferences references =
      gather_sketch_references(app, p, *evaluation, *app.editing_feature, std::move(hidden));
  // These two keys are unknown to the gathering and must be set before the object becomes
  // constant, or the comparison above would not match next time.
  references.stamp = app.results_applied;
  references.outside_from = e.outside_edges.get();
  if (e.outside_edges) outside_edge_references(*e.outside_edges, references);
  // The whole object is replaced rather than altered, so a holder of the earlier pointer keeps a
  // consistent set.
  e.references = std::make_shared<const SketchReferences>(std::move(references));
}

}  // namespace vx::app
