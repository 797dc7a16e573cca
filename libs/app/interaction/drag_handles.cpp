/*
 * Builds the arrows and the rotation ring that edit a selected feature's numbers or the section
 * offset in the view, and turns pointer motion into new values. feature_handles derives the arrows
 * afresh from the document and the evaluation on each call, and project_handle maps them to the
 * screen for hit tests. A drag begins with a start function, which freezes the press state in
 * app.interaction; the matching drag function then computes each value from that press, not from
 * the previous frame. Arrow values reach the document or the section through write_back, while the
 * ring commits its angle itself.
 */
#include "app/interaction/drag_handles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <numbers>

#include "app/dialogs/dialog_geometry.hpp"
#include "app/edit/edits.hpp"
#include "app/dialogs/dialog_helpers.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/pick_helpers.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/selection/selection.hpp"
#include "app/sketch/sketch_helpers.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/modify/queries.hpp"
#include "features/topology.hpp"
#include "render/circle_samples.hpp"
#include "render/gizmo_pointer.hpp"
#include "render/projection.hpp"
#include "render/screen_scale.hpp"
#include "tessellate/workspace_helpers.hpp"
#include "tessellate/pick_rules.hpp"

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;
namespace cv = features::construction_value;
using V = HandleVec;

V vec(const features::Point3& p) { return {p.x, p.y, p.z}; }
V add(V a, V b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V sub(V a, V b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V mul(V a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V cross(V a, V b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
// Gives the zero vector when the length is zero or not finite, so callers detect a vanished
// direction with dot(v, v) == 0 instead of meeting NaN.
V unit(V v) {
  const double inverse = 1.0 / std::sqrt(dot(v, v));
  return std::isfinite(inverse) && inverse > 0 ? mul(v, inverse) : V{};
}

const doc::Feature* stored_feature(const AppState& app, std::int64_t id) {
  const doc::Part* part = active_part_record(app);
  // The sign is tested before the cast, as a negative id would wrap to a large unsigned one.
  if (!part || id < 0) return nullptr;
  return doc::find_feature(*part, doc::FeatureId{static_cast<std::uint32_t>(id)});
}

// The sketch's plane and the centre of its drawn geometry on it: the origin and the axes' points would
// pull the arrow off a profile drawn away from them.
std::optional<std::pair<V, V>> sketch_centre_and_normal(const AppState& app, doc::FeatureId sketch) {
  const auto* frame = feature_map_entry(app.evaluation->sketch_frames, sketch);
  if (!frame) return std::nullopt;
  const V o = vec(frame->origin), x = vec(frame->x_axis), y = vec(frame->y_axis);
  // Stays at (0, 0) when no sketch can be displayed, which puts the arrow at the origin of the
  // sketch plane.
  sketch::DVec2 c{0, 0};
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, sketch) : nullptr;
  if (const doc::SketchFeature* s = f ? displayed_sketch(app, *f) : nullptr) c = sketch_geometry_center(s->sketch);
  return std::pair{add(o, add(mul(x, c.x), mul(y, c.y))), sketch_plane_normal(*frame)};
}

// The solid extrusion and the surface one share their depth fields.
template <class Extrusion>
void extrude_handles(const AppState& app, doc::FeatureId id, const Extrusion& e, std::vector<DragHandle>& out) {
  // Nothing is offered until the sketch has an evaluated frame. Each depth has its own binding
  // test, so a bound first depth still leaves the second one free to drag.
  const auto placed = sketch_centre_and_normal(app, e.sketch);
  if (!placed) return;
  const auto [c, n] = *placed;
  if (!is_field_bound(app, id, "depth")) {
    // The scale is how far the arrow's anchor travels in the model per unit of value. A symmetric
    // depth of 10 reaches 5 to each side, so the anchor sits 5 from the sketch plane, and pulling
    // it 5 further adds 10 to the depth.
    const double u = e.extent == doc::Extent::Symmetric ? 0.5 : 1.0;
    const V d = e.extent == doc::Extent::Reversed ? mul(n, -1) : n;
    DragHandle h;
    h.kind = HandleKind::ExtrudeDepth;
    h.anchor = add(c, mul(d, u * e.depth));
    h.direction = d;
    h.value = e.depth;
    h.scale = u;
    h.feature = id.value;
    h.positive_only = true;
    // Only the one-sided extents can turn to the other side when pulled past zero; the others stop
    // at one step, see drag_handle_to.
    h.captures_side = e.extent == doc::Extent::OneSide || e.extent == doc::Extent::Reversed;
    out.push_back(h);
  }
  if (e.extent == doc::Extent::TwoSides && !is_field_bound(app, id, "depth2")) {
    DragHandle h;
    h.kind = HandleKind::ExtrudeDepth2;
    h.anchor = sub(c, mul(n, e.depth2));
    // The second depth is measured against the sketch normal, so its arrow grows that way while
    // its value stays positive.
    h.direction = mul(n, -1);
    h.value = e.depth2;
    h.feature = id.value;
    h.positive_only = true;
    out.push_back(h);
  }
}

// The model as the feature found it.
features::FeatureSnapshot state_before(const AppState& app, const doc::Feature& f) {
  // Dereferences the evaluation and the active part unchecked: callers must have an evaluation and
  // a feature taken from the active part, as feature_handles and move_ring make sure.
  return features::snapshot_at_feature(*app.evaluation, *active_part_record(app), f.id);
}

V face_normal(const features::TopologyFace& face) { return unit(vec(face.normal)); }

// One arrow serves the whole feature and stands at its first edge. The edge is looked up in the
// model before the feature, because the finish itself replaces that edge in the result.
void edge_size_handle(const AppState& app, const doc::Feature& f, const doc::FinishFeature& finish, bool fillet,
                      std::vector<DragHandle>& out) {
  if (finish.edges.empty() || is_field_bound(app, f.id, "value")) return;
  const features::FeatureSnapshot before = state_before(app, f);
  const features::BodyTopology* t = before ? &before->topology : nullptr;
  if (!t) return;
  const auto edge = features::find_edge(*t, finish.edges.front());
  if (!edge || *edge >= t->edges.size()) return;
  const features::TopologyEdge& e = t->edges[*edge];
  V s{};
  std::optional<V> first;
  // Either face may be missing or out of range; those found add their unit normals, and the first
  // is kept for the case where the sum cancels out.
  for (const auto& face : {e.face_a, e.face_b})
    if (face && *face < t->faces.size()) {
      const V n = face_normal(t->faces[*face]);
      if (!first) first = n;
      s = add(s, n);
    }
  const double length = std::sqrt(dot(s, s));
  // The arrow runs against the summed normals, along the bisector of the two faces. When the
  // normals cancel it runs against the first one, and with no face at all it points down Z.
  const V d = length > 1e-6 ? mul(s, -1.0 / length) : first ? mul(*first, -1) : V{0, 0, -1};
  // Distance from the old edge to the middle of the finish, per unit of size, on a right-angled
  // edge: √2 − 1 for a fillet and 1/√2 for an equal chamfer. A fillet of 10 puts the anchor about
  // 4.14 from the edge, a chamfer of 10 about 7.07.
  const double factor = fillet ? 0.41421356237309515 : 0.7071067811865476;
  DragHandle h;
  h.kind = HandleKind::EdgeSize;
  h.anchor = add(vec(e.mid_point), mul(d, factor * finish.value));
  h.direction = d;
  h.value = finish.value;
  h.scale = factor;
  h.feature = f.id.value;
  h.positive_only = true;
  out.push_back(h);
}

// The face or edge lookups of a feature: the model it found, else (for sheets) the part's surfaces.
std::vector<const features::BodyTopology*> topologies_before(const AppState& app, const doc::Feature& f,
                                                             features::FeatureSnapshot& keep) {
  std::vector<const features::BodyTopology*> out;
  // The returned pointers look into the snapshot held by keep and into the evaluation, so the
  // caller must leave keep alive and unchanged while it uses them. The snapshot comes first, and
  // callers stop at the first model that holds their face or edge.
  keep = state_before(app, f);
  if (keep) out.push_back(&keep->topology);
  if (app.evaluation->surfaces) out.push_back(&app.evaluation->surfaces->topology);
  return out;
}

// Area-weighted mean of the centres of faces [first, end); none when they have no area.
std::optional<V> surface_centroid(const std::vector<features::TopologyFace>& faces, std::size_t first, std::size_t end) {
  const auto centre = tessellate::faces_centroid(faces, first, end);
  return centre ? std::optional<V>(vec(*centre)) : std::nullopt;
}

// Across the face from the edge: unit(n(F) × t), turned to point into the face; none when it vanishes.
std::optional<V> direction_across_face(const features::BodyTopology& t, std::optional<std::uint64_t> face, V tangent, V mid) {
  if (!face || *face >= t.faces.size()) return std::nullopt;
  V w = unit(cross(face_normal(t.faces[*face]), tangent));
  if (dot(w, w) == 0) return std::nullopt;
  // The sign of the cross product depends on which way the edge runs, so the face's centroid
  // decides which side is the inside.
  if (dot(sub(vec(t.faces[*face].centroid), mid), w) < 0) w = mul(w, -1);
  return w;
}

// The edge's direction at its middle: across the two samples either side of the one nearest the mid point.
// A chord from end to end would vanish on a closed edge (a circle) and lean on an uneven curve.
V edge_tangent_at_middle(const features::TopologyEdge& e) {
  // Needs at least two points, which both callers check first. With five samples and the nearest
  // at index 2 the result is points[3] − points[1]; at index 0 the lower neighbour is clamped and
  // it is points[1] − points[0].
  const V mid = vec(e.mid_point);
  std::size_t i = 0;
  for (std::size_t k = 1; k < e.points.size(); ++k) {
    const V a = sub(vec(e.points[k]), mid), b = sub(vec(e.points[i]), mid);
    if (dot(a, a) < dot(b, b)) i = k;
  }
  return unit(sub(vec(e.points[std::min(i + 1, e.points.size() - 1)]), vec(e.points[i > 0 ? i - 1 : 0])));
}

// A chamfer of two distances or a distance and an angle: arrows across each face from the edge's middle.
void unequal_chamfer_handles(const AppState& app, const doc::Feature& f, const doc::FinishFeature& chamfer,
                             std::vector<DragHandle>& out) {
  if (chamfer.edges.empty()) return;
  const features::FeatureSnapshot before = state_before(app, f);
  if (!before) return;
  const features::BodyTopology& t = before->topology;
  const auto edge = features::find_edge(t, chamfer.edges.front());
  if (!edge || *edge >= t.edges.size()) return;
  const features::TopologyEdge& e = t.edges[*edge];
  if (e.points.size() < 2) return;
  const V mid = vec(e.mid_point);
  const V tangent = edge_tangent_at_middle(e);
  // Chosen by reference rather than swapped copies, which g++ 12 at -O3 takes for read before set.
  const std::optional<std::uint64_t>& first = chamfer.flip ? e.face_b : e.face_a;
  // Flipping swaps the faces and not the values: the first distance is then measured on face_b and
  // the second on face_a.
  const std::optional<std::uint64_t>& second = chamfer.flip ? e.face_a : e.face_b;
  // Each distance is tested and placed on its own, so a bound field or a missing face removes one
  // arrow and leaves the other.
  const auto add_handle = [&](HandleKind kind, std::string_view key, const std::optional<std::uint64_t>& face,
                              double value) {
    if (is_field_bound(app, f.id, key)) return;
    const auto w = direction_across_face(t, face, tangent, mid);
    if (!w) return;
    DragHandle h;
    h.kind = kind;
    h.anchor = add(mid, mul(*w, value));
    h.direction = *w;
    h.value = value;
    h.feature = f.id.value;
    h.positive_only = true;
    out.push_back(h);
  };
  add_handle(HandleKind::EdgeSize, "value", first, chamfer.value);
  // With a distance and an angle only the distance gets an arrow; the angle has none here.
  if (chamfer.style == doc::BlendStyle::TwoDistances) add_handle(HandleKind::EdgeSize2, "value2", second, chamfer.value2);
}

// Shared by the planes and the points placed along a path. The arrow follows the path's tangent at
// the present ratio.
void path_ratio_handle(const AppState& app, const doc::Feature& f, const doc::PathRef& path, double ratio,
                       std::vector<DragHandle>& out) {
  if (is_field_bound(app, f.id, "ratio")) return;
  const auto at = features::point_along_path(*app.evaluation, *active_part_record(app), f.id, path, ratio);
  if (!at) return;
  DragHandle h;
  h.kind = HandleKind::PathRatio;
  h.anchor = vec(at->point);
  h.direction = unit(vec(at->tangent));
  h.value = ratio;
  // A ratio step of 1 covers the whole path. On a path 200 long, a pull of 50 along the tangent
  // changes the ratio by 0.25. The floor keeps the scale above zero on a path without length.
  h.scale = std::max(at->length, 1e-9);
  h.feature = f.id.value;
  h.range = std::pair{0.0, 1.0};
  out.push_back(h);
}

// A uniform scale has one arrow, which starts from the fixed centre and points towards the middle
// of the geometry. A non-uniform one has no single factor to pull and gets none.
void scale_handle(const AppState& app, const doc::Feature& f, const doc::ScaleFeature& scale, std::vector<DragHandle>& out) {
  if (scale.non_uniform || is_field_bound(app, f.id, "factor")) return;
  const features::FeatureSnapshot before = state_before(app, f);
  if (!before) return;
  const auto& faces = before->topology.faces;
  const auto g = surface_centroid(faces, 0, faces.size());
  if (!g) return;
  V z = scale.center;
  if (scale.point) {
    // A resolved point is where the scaling happens, so the arrow grows from there.
    const auto resolved = features::point_at_end(*app.evaluation, *active_part_record(app), *scale.point);
    // When the reference point cannot be resolved, the centroid of the geometry takes its place.
    z = resolved ? vec(*resolved) : *g;
  }
  // The reach is the distance from the centroid to the farthest face centre, and at least 1, so
  // the arrow suits the size of the part. With a reach of 40 and a factor of 1.5 the anchor stands
  // 60 from the centre, and pulling it 20 outwards gives a factor of 2.
  double reach = 0;
  for (const auto& face : faces) {
    const V d = sub(vec(face.centroid), *g);
    if (const double r = std::sqrt(dot(d, d)); std::isfinite(r)) reach = std::max(reach, r);
  }
  const double s = std::max(reach, 1.0);
  V d = unit(sub(*g, z));
  // When the scaling centre is the centroid itself no direction follows from the two, so the arrow
  // takes the X axis.
  if (dot(d, d) == 0) d = {1, 0, 0};
  DragHandle h;
  h.kind = HandleKind::ScaleFactor;
  h.anchor = add(z, mul(d, s * scale.factor));
  h.direction = d;
  h.value = scale.factor;
  h.scale = s;
  h.feature = f.id.value;
  h.positive_only = true;
  // The lower end keeps a drag from bringing the factor to zero, whatever the step.
  h.range = std::pair{0.001, 1000000.0};
  out.push_back(h);
}

// Where a free move's gizmo stands: the moved body's centre as the model shows it now.
std::optional<V> moved_centre(const AppState& app, const doc::Feature& f, const doc::MoveBodyFeature& move) {
  // Prefers the body's faces in the evaluated result, picked by the body's face range. Without a
  // body or a usable centroid there, it takes all faces of the model before the move and adds the
  // translation itself.
  std::optional<V> k;
  V t = move.translation;
  // A moved body is found where it ended up, its translation already applied.
  if (f.body && app.evaluation->snapshot)
    for (std::size_t b = 0; b < app.evaluation->bodies.size() && b < app.evaluation->body_face_ranges.size(); ++b)
      if (app.evaluation->bodies[b].id == *f.body) {
        const auto [first, end] = app.evaluation->body_face_ranges[b];
        k = surface_centroid(app.evaluation->snapshot->topology.faces, first, end);
        t = {};
        break;
      }
  if (!k) {
    const features::FeatureSnapshot before = state_before(app, f);
    if (before) k = surface_centroid(before->topology.faces, 0, before->topology.faces.size());
    // Put back because the search above may have cleared it for a body whose faces gave no
    // centroid.
    t = move.translation;
  }
  if (!k) return std::nullopt;
  return add(*k, t);
}

void move_handles(const AppState& app, const doc::Feature& f, const doc::MoveBodyFeature& move, std::vector<DragHandle>& out) {
  // Only a free move stores a translation that can be pulled along the axes.
  if (move.mode != doc::MoveMode::Free) return;
  const std::optional<V> centre = moved_centre(app, f, move);
  if (!centre) return;
  for (std::uint32_t i = 0; i < 3; ++i) {
    // The axes are judged one by one, so the gizmo can show fewer than three arrows. All of them
    // share the body's centre as anchor, and sub tells write_back which component to set.
    if (!position_axis_free(app, f.id, i)) continue;
    DragHandle h;
    h.kind = HandleKind::AxisOffset;
    h.sub = i;
    h.anchor = *centre;
    h.direction = {i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0};
    h.value = move.translation[i];
    h.feature = f.id.value;
    out.push_back(h);
  }
}

void surface_handles(const AppState& app, const doc::Feature& f, const doc::SurfaceOp& op, std::vector<DragHandle>& out) {
  if (const auto* e = std::get_if<doc::surface_op::Extrude>(&op)) {
    extrude_handles(app, f.id, *e, out);
    return;
  }
  if (is_field_bound(app, f.id, "distance")) return;
  // Declared outside the loops because the topologies they walk point into it.
  features::FeatureSnapshot keep;
  if (const auto* offset = std::get_if<doc::surface_op::Offset>(&op); offset && !offset->faces.empty()) {
    for (const features::BodyTopology* t : topologies_before(app, f, keep)) {
      const auto face = features::find_face(*t, offset->faces.front());
      // The face may belong to the next topology in the list, so a miss goes on and the first
      // match ends the search.
      if (!face || *face >= t->faces.size()) continue;
      const V n = face_normal(t->faces[*face]);
      DragHandle h;
      h.kind = HandleKind::OffsetDistance;
      h.anchor = add(vec(t->faces[*face].centroid), mul(n, offset->distance));
      h.direction = n;
      h.value = offset->distance;
      h.feature = f.id.value;
      // Not limited to positive values: the distance may pass through zero to the other side of
      // the face.
      out.push_back(h);
      return;
    }
  } else if (const auto* extend = std::get_if<doc::surface_op::ExtendEdges>(&op); extend && !extend->edges.empty()) {
    for (const features::BodyTopology* t : topologies_before(app, f, keep)) {
      const auto edge = features::find_edge(*t, extend->edges.front());
      if (!edge || *edge >= t->edges.size()) continue;
      const features::TopologyEdge& e = t->edges[*edge];
      // The edge has been found here, so a lack of samples ends the search; another topology would
      // not help.
      if (e.points.size() < 2) return;
      const V mid = vec(e.mid_point);
      const V tangent = edge_tangent_at_middle(e);
      // Outward: away from the sheet the edge bounds.
      const auto inward = direction_across_face(*t, e.face_a ? e.face_a : e.face_b, tangent, mid);
      if (!inward) return;
      // An edge can only be extended away from its sheet, so the arrow is turned outwards and the
      // distance kept positive.
      const V w = mul(*inward, -1);
      DragHandle h;
      h.kind = HandleKind::OffsetDistance;
      h.anchor = add(mid, mul(w, extend->distance));
      h.direction = w;
      h.value = extend->distance;
      h.feature = f.id.value;
      h.positive_only = true;
      out.push_back(h);
      return;
    }
  }
}

// Chooses the handles by the feature's kind. Kinds without a branch add nothing, and so does a
// feature whose referenced geometry is not found.
void feature_handles_of(const AppState& app, const doc::Feature& f, std::vector<DragHandle>& out) {
  if (const auto* e = std::get_if<fk::Extrude>(&f.kind)) {
    // An extrusion limited by something other than a distance has no depth to pull.
    if (std::holds_alternative<doc::extrude_limit::Distance>(e->value.limit)) extrude_handles(app, f.id, e->value, out);
  } else if (const auto* fillet = std::get_if<fk::Fillet>(&f.kind)) {
    edge_size_handle(app, f, fillet->value, true, out);
  } else if (const auto* chamfer = std::get_if<fk::Chamfer>(&f.kind)) {
    if (chamfer->value.style == doc::BlendStyle::Equal) edge_size_handle(app, f, chamfer->value, false, out);
    else unequal_chamfer_handles(app, f, chamfer->value, out);
  } else if (const auto* scale = std::get_if<fk::Scale>(&f.kind)) {
    scale_handle(app, f, scale->value, out);
  } else if (const auto* move = std::get_if<fk::Move>(&f.kind)) {
    move_handles(app, f, move->value, out);
  } else if (const auto* surface = std::get_if<fk::Surface>(&f.kind)) {
    surface_handles(app, f, surface->value, out);
  } else if (const auto* pull = std::get_if<fk::PressPull>(&f.kind)) {
    if (pull->value.faces.empty() || is_field_bound(app, f.id, "distance")) return;
    const features::FeatureSnapshot before = state_before(app, f);
    const features::BodyTopology* t = before ? &before->topology : nullptr;
    const auto face = t ? features::find_face(*t, pull->value.faces.front()) : std::nullopt;
    if (!face || *face >= t->faces.size()) return;
    const features::TopologyFace& rec = t->faces[*face];
    const V n = face_normal(rec);
    // The centroid of a flat face lies in its plane, but that of a curved face usually lies off
    // the surface: for a full cylinder it is on the axis. Curved faces therefore use their mid
    // point.
    const V p = features::surface_kind(rec) == features::SurfaceKind::Plane ? vec(rec.centroid) : vec(rec.mid_point);
    DragHandle h;
    h.kind = HandleKind::OffsetDistance;
    h.anchor = add(p, mul(n, pull->value.distance));
    h.direction = n;
    h.value = pull->value.distance;
    h.feature = f.id.value;
    out.push_back(h);
  } else if (const auto* c = std::get_if<fk::Construction>(&f.kind)) {
    // Construction handles stand on this feature's own evaluated geometry, so an offset plane's
    // anchor needs no distance added, unlike press-pull, which starts from the face before the
    // feature.
    const auto* found = feature_map_entry(app.evaluation->construction, f.id);
    if (!found) return;
    if (const auto* offset = std::get_if<doc::construction::OffsetPlane>(&c->value)) {
      const auto* plane = std::get_if<cv::Plane>(found);
      if (!plane || is_field_bound(app, f.id, "distance")) return;
      const V o = vec(plane->origin), x = vec(plane->x_dir), y = vec(plane->y_dir);
      const PlaneFrame frame = plane_frame(app, f.id.value, {o, x, y});
      DragHandle h;
      h.kind = HandleKind::OffsetDistance;
      h.anchor = add(o, add(mul(x, frame.u), mul(y, frame.v)));
      h.direction = unit(cross(x, y));
      h.value = offset->distance;
      h.feature = f.id.value;
      out.push_back(h);
    } else if (const auto* path_plane = std::get_if<doc::construction::PathPlane>(&c->value)) {
      path_ratio_handle(app, f, path_plane->path, path_plane->ratio, out);
    } else if (const auto* path_point = std::get_if<doc::construction::PathPoint>(&c->value)) {
      path_ratio_handle(app, f, path_point->path, path_point->ratio, out);
    } else if (const auto* system = std::get_if<doc::construction::CoordinateSystem>(&c->value)) {
      const auto* frame = std::get_if<cv::Frame>(found);
      if (!frame) return;
      // The arrows follow the evaluated axes of the system, not those of the model, and each one
      // edits the offset component of the same index.
      const V axes[] = {vec(frame->x_dir), vec(frame->y_dir), vec(frame->z_dir)};
      for (std::uint32_t j = 0; j < 3; ++j) {
        if (!translation_axis_free(app, f.id, j)) continue;
        DragHandle h;
        h.kind = HandleKind::AxisOffset;
        h.sub = j;
        h.anchor = vec(frame->origin);
        h.direction = unit(axes[j]);
        h.value = system->offset[j];
        h.feature = f.id.value;
        out.push_back(h);
      }
    }
  }
}

std::optional<std::pair<V, V>> section_plane_of(const AppState& app) {
  if (!app.section.plane || !app.evaluation) return std::nullopt;
  const auto plane = features::plane_at_end(*app.evaluation, *app.section.plane);
  if (!plane) return std::nullopt;
  // Gives the plane's origin and unit normal without the section offset, which callers apply
  // themselves. Axes that are parallel or zero have no normal and count as no plane.
  const V n = unit(cross(vec(plane->x_axis), vec(plane->y_axis)));
  if (dot(n, n) == 0) return std::nullopt;
  return std::pair{vec(plane->origin), n};
}

void section_handle(const AppState& app, std::vector<DragHandle>& out) {
  const auto plane = section_plane_of(app);
  if (!plane) return;
  const auto [o, n] = *plane;
  // The arrow should stand near the part, so it starts from the plain mean of the face centres;
  // without a model it falls back to the plane's origin.
  V g = o;
  if (app.evaluation->model && !app.evaluation->model->topology.faces.empty()) {
    g = {};
    for (const auto& face : app.evaluation->model->topology.faces) g = add(g, vec(face.centroid));
    g = mul(g, 1.0 / double(app.evaluation->model->topology.faces.size()));
  }
  const bool flip = app.section.flip;
  DragHandle h;
  h.kind = HandleKind::SectionOffset;
  // Drops the mean point onto the plane, then moves it by the offset. For the plane z = 0, a mean
  // of (5, 5, 8) and an offset of 3, the anchor is (5, 5, 3).
  h.anchor = add(sub(g, mul(n, dot(sub(g, o), n))), mul(n, app.section.offset));
  h.direction = flip ? mul(n, -1) : n;
  // A flipped section reverses the arrow, so value and range change sign with it and pulling along
  // the arrow still raises the value. An extent of (−10, 30) becomes (−30, 10), with the ends
  // swapped to keep the lower one first. write_back turns the sign back.
  h.value = flip ? -app.section.offset : app.section.offset;
  if (const auto extent = section_extent(app)) h.range = flip ? std::pair{-extent->second, -extent->first} : *extent;
  out.push_back(h);
}

// The nearest multiple of the step, halves away from zero.
// A drag's frames merge into one step, but never into the step before it (a value just typed in the
// dialog, an earlier drag of the same feature): undo takes back this drag alone.
void start_own_step(AppState& app) { app.journal->merge_floor = app.journal->done.size(); }

// 7.3 with a step of 0.5 gives 7.5. The step must not be zero; handle_step returns only positive
// ones.
double round_to_step(double v, double step) { return std::round(v / step) * step; }

std::uint8_t extent_of(const doc::Feature& f) {
  if (const auto* e = std::get_if<fk::Extrude>(&f.kind)) return static_cast<std::uint8_t>(e->value.extent);
  if (const auto* s = std::get_if<fk::Surface>(&f.kind))
    if (const auto* e = std::get_if<doc::surface_op::Extrude>(&s->value)) return static_cast<std::uint8_t>(e->extent);
  // 255 means that no side applies; write_depth and drag_handle_to both test for it.
  return 255;
}

// Pulling a depth past zero turns a one-sided extrusion to the other side.
template <class Extrusion>
bool write_depth(Extrusion& e, const HandleDrag& drag, double v, double step) {
  if (drag.kind == HandleKind::ExtrudeDepth) {
    if (drag.side == 255) {
      e.depth = v;
    } else {
      // The sign is judged against the side held at the press, not the present one, so a drag can
      // cross zero and come back. Starting from OneSide, a value of −4 writes a depth of 4 on
      // Reversed, and 7 later in the same drag writes 7 on OneSide again. The depth never falls
      // below one step.
      const auto side = static_cast<doc::Extent>(drag.side);
      const auto other = side == doc::Extent::OneSide ? doc::Extent::Reversed : doc::Extent::OneSide;
      e.depth = std::max(std::abs(v), step);
      e.extent = v >= 0 ? side : other;
    }
    return true;
  }
  if (drag.kind == HandleKind::ExtrudeDepth2) {
    e.depth2 = v;
    return true;
  }
  return false;
}

// Sets the one field that the drag's kind and sub name. A pair of feature and handle kind that
// matches no branch writes nothing.
void write_back(AppState& app, const HandleDrag& drag, double v, double step) {
  if (!std::isfinite(v)) return;
  // Handled before the feature lookup, since the section offset belongs to the app state and to no
  // feature. The sign undoes the one section_handle gave the value.
  if (drag.kind == HandleKind::SectionOffset) {
    if (app.section.plane) app.section.offset = app.section.flip ? -v : v;
    return;
  }
  const doc::Feature* stored = stored_feature(app, drag.feature);
  if (!stored) return;
  // The edit is made on a copy, which allows the comparison at the end and leaves the stored
  // feature to commit_feature_edit.
  doc::Feature copy = *stored;
  bool written = true;
  if (auto* e = std::get_if<fk::Extrude>(&copy.kind)) {
    written = write_depth(e->value, drag, v, step);
  } else if (auto* surface = std::get_if<fk::Surface>(&copy.kind)) {
    if (auto* extrude = std::get_if<doc::surface_op::Extrude>(&surface->value))
      written = write_depth(*extrude, drag, v, step);
    else if (auto* offset = std::get_if<doc::surface_op::Offset>(&surface->value); offset && drag.kind == HandleKind::OffsetDistance)
      offset->distance = v;
    else if (auto* extend = std::get_if<doc::surface_op::ExtendEdges>(&surface->value);
             extend && drag.kind == HandleKind::OffsetDistance)
      extend->distance = v;
    else
      written = false;
  } else if (auto* scale = std::get_if<fk::Scale>(&copy.kind); scale && drag.kind == HandleKind::ScaleFactor) {
    scale->value.factor = v;
  } else if (auto* move = std::get_if<fk::Move>(&copy.kind); move && drag.kind == HandleKind::AxisOffset && drag.sub < 3) {
    move->value.translation[drag.sub] = v;
  } else if (auto* fillet = std::get_if<fk::Fillet>(&copy.kind); fillet && drag.kind == HandleKind::EdgeSize) {
    fillet->value.value = v;
  } else if (auto* chamfer = std::get_if<fk::Chamfer>(&copy.kind); chamfer && drag.kind == HandleKind::EdgeSize) {
    chamfer->value.value = v;
  } else if (auto* chamfer2 = std::get_if<fk::Chamfer>(&copy.kind); chamfer2 && drag.kind == HandleKind::EdgeSize2) {
    // Chamfers need two branches because the handle kind is part of each condition: this one takes
    // the second distance.
    chamfer2->value.value2 = v;
  } else if (auto* pull = std::get_if<fk::PressPull>(&copy.kind); pull && drag.kind == HandleKind::OffsetDistance) {
    pull->value.distance = v;
  } else if (auto* c = std::get_if<fk::Construction>(&copy.kind)) {
    if (auto* offset = std::get_if<doc::construction::OffsetPlane>(&c->value); offset && drag.kind == HandleKind::OffsetDistance)
      offset->distance = v;
    else if (auto* plane = std::get_if<doc::construction::PathPlane>(&c->value); plane && drag.kind == HandleKind::PathRatio)
      plane->ratio = v;
    else if (auto* point = std::get_if<doc::construction::PathPoint>(&c->value); point && drag.kind == HandleKind::PathRatio)
      point->ratio = v;
    else if (auto* system = std::get_if<doc::construction::CoordinateSystem>(&c->value);
             system && drag.kind == HandleKind::AxisOffset && drag.sub < 3)
      system->offset[drag.sub] = v;
    else
      written = false;
  } else {
    written = false;
  }
  // Pointer moves within one step give the same value, so they commit nothing.
  if (written && copy != *stored) commit_feature_edit(app, copy, true);
}

}  // namespace

// A field with a binding gets its value from there, so callers offer no handle for it. Without an
// active part nothing counts as bound.
bool is_field_bound(const AppState& app, doc::FeatureId feature, std::string_view key) {
  const doc::Part* part = active_part_record(app);
  if (!part) return false;
  return std::ranges::any_of(part->bindings, [&](const doc::Binding& b) { return b.feature == feature && b.field == key; });
}

// The range of signed distances from the section plane over the model's edge samples, which limits
// the section offset. For the plane z = 0 and a box from z = −10 to z = 30 it is (−10, 30). No
// value when there is no plane, no model or no finite sample.
std::optional<std::pair<double, double>> section_extent(const AppState& app) {
  const auto plane = section_plane_of(app);
  if (!plane || !app.evaluation->model) return std::nullopt;
  const auto [o, n] = *plane;
  const features::SharedBody& model = app.evaluation->model;
  const std::array<double, 6> key{o[0], o[1], o[2], n[0], n[1], n[2]};
  auto& cache = app.interaction->section_extent_cache;
  // The result is reused while the model is the same object and the plane is exactly equal. The
  // cache holds the model weakly, so it does not keep an old one alive, and an expired entry locks
  // to null and cannot match. An empty result is cached as well.
  if (cache && std::get<0>(*cache).lock() == model && std::get<1>(*cache) == key) return std::get<2>(*cache);
  std::optional<std::pair<double, double>> out;
  for (const auto& e : app.evaluation->model->topology.edges)
    for (const auto& q : e.points) {
      const double d = dot(sub(vec(q), o), n);
      if (!std::isfinite(d)) continue;
      out = out ? std::pair{std::min(out->first, d), std::max(out->second, d)} : std::pair{d, d};
    }
  cache.emplace(model, key, out);
  return out;
}

// The feature's handles come first, then the section's. Picking a plane for the section hides the
// feature's handles and keeps the section's; any other plane pick hides them all. Positions in the
// list can change between calls, so a running drag finds its handle by feature, kind and sub.
std::vector<DragHandle> feature_handles(const AppState& app) {
  std::vector<DragHandle> out;
  if (app.edit_mode != EditMode::Part || !app.evaluation) return out;
  if (app.commands.plane_pick && !app.commands.plane_pick_for_section) return out;
  if (!app.commands.plane_pick && app.selected_feature)
    if (const doc::Feature* f = stored_feature(app, app.selected_feature->value)) feature_handles_of(app, *f, out);
  section_handle(app, out);
  return out;
}

std::optional<ProjectedHandle> project_handle(const AppState& app, const DragHandle& handle, const render::ScreenRect& rect) {
  const render::OrbitCamera& camera = app.viewport.camera;
  const render::Point3f eye = render::camera_eye(camera);
  const V a = handle.anchor;
  // An orthographic view has the same scale at every depth, so the camera distance stands in for
  // the distance from the eye.
  const double depth = camera.orthographic ? camera.distance : std::sqrt(dot(sub(a, {eye[0], eye[1], eye[2]}), sub(a, {eye[0], eye[1], eye[2]})));
  const float height = std::max(rect.height, 1.0f);
  // Model units per pixel at the anchor's depth. The probe lies ten pixels' worth along the arrow,
  // so its projected length shows how much the view foreshortens the direction.
  const double g = std::max(std::tan(camera.fov_y / 2.0) * 2.0 * depth / height, 1e-9);
  const V probe = add(a, mul(handle.direction, 10.0 * g));
  // Both ends in front of the eye: an arrow reaching behind it would show mirrored.
  const auto s = render::visible_point(camera, rect, {float(a[0]), float(a[1]), float(a[2])});
  const auto t = render::visible_point(camera, rect, {float(probe[0]), float(probe[1]), float(probe[2])});
  if (!s || !t) return std::nullopt;
  const float vx = (*t)[0] - (*s)[0], vy = (*t)[1] - (*s)[1], length = std::hypot(vx, vy);
  // An arrow that points almost at the eye has no reliable screen direction, so it gets no handle.
  // Written as a negated comparison so that NaN fails too.
  if (!(length >= 2.0f) || !std::isfinite((*s)[0]) || !std::isfinite(length)) return std::nullopt;
  const ScreenPoint e{vx / length, vy / length};
  // Pixels the pointer travels per unit of value. With g = 0.1 the probe is 1 unit away; if that
  // shows as 8 pixels and the scale is 0.5, one unit of value is 4 pixels.
  const float ppu = float(handle.scale * length / (10.0 * g));
  if (!std::isfinite(ppu)) return std::nullopt;
  // The tip lies 56 pixels from the anchor at any zoom; only pixels_per_unit follows the view.
  return ProjectedHandle{*s, {(*s)[0] + 56 * e[0], (*s)[1] + 56 * e[1]}, e, ppu};
}

// Measures from the pointer to the drawn segment between anchor and tip. The reach doubles once
// touch input has been seen, and ring_hit uses the same two distances.
std::optional<std::size_t> hit_test_handles(const AppState& app, const std::vector<DragHandle>& handles,
                                            const render::ScreenRect& rect, ScreenPoint pointer) {
  const double reach = app.interaction->touch_seen ? 18.0 : 9.0;
  return tessellate::nearest_within_reach(
      std::span<const DragHandle>(handles),
      [&](const DragHandle& h) {
        // A handle that does not project is out of every reach.
        const auto p = project_handle(app, h, rect);
        return p ? static_cast<double>(polyline_distance({p->anchor, p->tip}, pointer))
                 : std::numeric_limits<double>::infinity();
      },
      [&](const DragHandle&, double d) { return tessellate::within_radius(d, reach); });
}

// The change of value worth about 4 pixels, rounded to 1, 2, 5 or 10 times a power of ten, so
// zooming in gives finer steps. At 10 pixels per unit, 4 pixels are 0.4, that is 4 × 0.1, which
// rounds to 5 × 0.1 = 0.5.
double handle_step(double pixels_per_unit) {
  const double t = 4.0 / std::max(pixels_per_unit, 0.000001);
  if (t == 0 || !std::isfinite(t)) return 0.01;
  const double b = std::pow(10.0, std::floor(std::log10(t)));
  const double r = t / b;
  return b * (r < 1.5 ? 1 : r < 3.5 ? 2 : r < 7.5 ? 5 : 10);
}

// Returns false and leaves the state alone when no handle is under the press, so the caller can
// use the press for something else.
bool start_handle_drag(AppState& app, const render::ScreenRect& rect, ScreenPoint press) {
  const std::vector<DragHandle> handles = feature_handles(app);
  const auto hit = hit_test_handles(app, handles, rect, press);
  if (!hit) return false;
  const DragHandle& h = handles[*hit];
  const auto p = project_handle(app, h, rect);
  if (!p) return false;
  auto drag = std::make_shared<HandleDrag>();
  drag->range = h.range;
  drag->kind = h.kind;
  drag->sub = h.sub;
  drag->press = press;
  drag->start = h.value;
  // The screen direction and scale are frozen here. The anchor moves as the value changes, and
  // projecting it again on each frame would alter the scale in the middle of a drag.
  drag->screen_direction = p->direction;
  drag->feature = h.feature;
  drag->pixels_per_unit = p->pixels_per_unit;
  drag->positive_only = h.positive_only;
  if (const doc::Feature* f = stored_feature(app, h.feature);
      f && h.kind == HandleKind::AxisOffset && std::holds_alternative<fk::Move>(f->kind)) {
    // A body's move follows the pointer's ray along a model axis, which needs the axis origin and
    // the view rectangle of the press instead of a fixed pixel scale.
    drag->along_ray = true;
    drag->origin = h.anchor;
    drag->rect = rect;
  }
  if (h.captures_side)
    if (const doc::Feature* f = stored_feature(app, h.feature)) drag->side = extent_of(*f);
  // Must come before the first write of the drag, or its edits could merge with the previous step.
  start_own_step(app);
  app.interaction->handle_drag = std::move(drag);
  return true;
}

// Returns false when no drag runs or when its handle has gone, and in the second case it also ends
// the drag. The local shared pointer keeps the drag's data alive for the whole call.
bool drag_handle_to(AppState& app, ScreenPoint pointer) {
  const std::shared_ptr<const HandleDrag> drag = app.interaction->handle_drag;
  if (!drag) return false;
  const std::vector<DragHandle> handles = feature_handles(app);
  // The handle disappears when the feature is deselected or removed, or when its field becomes
  // bound. The sub index matters only for axis offsets, which share one kind across three arrows.
  const bool present = std::ranges::any_of(handles, [&](const DragHandle& h) {
    return h.feature == drag->feature && h.kind == drag->kind && (h.kind != HandleKind::AxisOffset || h.sub == drag->sub);
  });
  if (!present) {
    app.interaction->handle_drag.reset();
    return false;
  }
  if (drag->along_ray) {
    const render::OrbitCamera& camera = app.viewport.camera;
    const int axis = static_cast<int>(drag->sub);
    // Both parameters are taken with the present camera about the origin stored at the press, so
    // their difference does not depend on where the body has moved since.
    const auto now = render::gizmo_axis_param_at(camera, drag->rect, {pointer[0], pointer[1]}, drag->origin, axis);
    const auto at_press = render::gizmo_axis_param_at(camera, drag->rect, {drag->press[0], drag->press[1]}, drag->origin, axis);
    write_back(app, *drag, render::gizmo_translation(now, at_press, drag->start), 0.01);
    return true;
  }
  const double px = std::max(double(drag->pixels_per_unit), 0.000001);
  // The pointer's travel projected on the arrow's unit direction. A travel of (30, 40) along (0.6,
  // 0.8) is 50 pixels, which is 10 units at 5 pixels per unit.
  const double delta = (double(pointer[0]) - drag->press[0]) * drag->screen_direction[0] +
                       (double(pointer[1]) - drag->press[1]) * drag->screen_direction[1];
  const double step = handle_step(px);
  // The result is rounded, not the change, so values land on round numbers. From 7.3, a change of
  // 10 with a step of 1 gives 17.
  double v = round_to_step(drag->start + delta / px, step);
  // With a captured side a negative value must pass, as write_depth reads it as the other side.
  if (drag->positive_only && drag->side == 255) v = std::max(v, step);
  // Clamped after rounding, so the ends of the range can be reached even when they are not
  // multiples of the step. The inner max keeps the upper bound from falling below the lower one,
  // which std::clamp requires.
  if (drag->range) v = std::clamp(v, drag->range->first, std::max(drag->range->first, drag->range->second));
  write_back(app, *drag, v, step);
  return true;
}

// The ring shows only for a free move about a base axis with an unbound angle, and not during any
// plane pick. It is derived afresh on each call, so drag_ring_to also uses it to check that its
// drag still applies.
std::optional<MoveRing> move_ring(const AppState& app, const render::ScreenRect& rect) {
  if (app.edit_mode != EditMode::Part || !app.evaluation || app.commands.plane_pick || !app.selected_feature)
    return std::nullopt;
  const doc::Feature* f = stored_feature(app, app.selected_feature->value);
  const auto* move = f ? std::get_if<fk::Move>(&f->kind) : nullptr;
  if (!move || move->value.mode != doc::MoveMode::Free || is_field_bound(app, f->id, "angle")) return std::nullopt;
  const auto* base = std::get_if<doc::axis_ref::Base>(&move->value.axis);
  if (!base) return std::nullopt;
  const std::optional<V> body = moved_centre(app, *f, move->value);
  if (!body) return std::nullopt;
  MoveRing ring;
  ring.feature = f->id.value;
  ring.axis = static_cast<int>(base->value);
  // The main axes run through the origin: the ring stands where the axis passes the body.
  ring.centre = {};
  // For axis 2 and a body centred at (10, 20, 30) the ring's centre is (0, 0, 30).
  ring.centre[static_cast<std::size_t>(ring.axis)] = (*body)[static_cast<std::size_t>(ring.axis)];
  ring.radius = render::handle_scale_at(app.viewport.camera, rect.height,
                                        {float(ring.centre[0]), float(ring.centre[1]), float(ring.centre[2])}, 60.0);
  ring.angle = move->value.angle;
  if (!std::isfinite(ring.radius) || !(ring.radius > 0)) return std::nullopt;
  return ring;
}

std::vector<ScreenPoint> ring_outline(const AppState& app, const MoveRing& ring, const render::ScreenRect& rect) {
  const render::RingBasis b = render::gizmo_ring_basis(ring.axis);
  std::vector<ScreenPoint> out;
  // 48 segments need 49 points, as the last one closes the ring on the first.
  out.reserve(49);
  bool visible = true;
  // At angle a the pointer's angle reads a: atan2(r·u, r·v).
  render::for_arc_samples(0.0, 2.0 * std::numbers::pi, 48, 0, 48, [&](double cs, double sn) {
    // The sampling cannot be stopped from inside the callback, so after the first point that does
    // not show the remaining ones are skipped. The outline is then returned empty, never in part.
    if (!visible) return;
    const V p = add(ring.centre, add(mul(b.u, ring.radius * sn), mul(b.v, ring.radius * cs)));
    const auto at = render::visible_point(app.viewport.camera, rect, {float(p[0]), float(p[1]), float(p[2])});
    if (at) out.push_back(*at);
    else visible = false;
  });
  if (!visible) return {};
  return out;
}

bool ring_hit(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  const auto ring = move_ring(app, rect);
  if (!ring) return false;
  const std::vector<ScreenPoint> outline = ring_outline(app, *ring, rect);
  if (outline.empty()) return false;
  return polyline_within_reach(pointer, app.interaction->touch_seen ? 18.0f : 9.0f, outline) != nullptr;
}

bool start_ring_drag(AppState& app, const render::ScreenRect& rect, ScreenPoint press) {
  if (!ring_hit(app, rect, press)) return false;
  // Has a value, because ring_hit has just derived the same ring from the same state.
  const auto ring = move_ring(app, rect);
  auto drag = std::make_shared<RingDrag>();
  drag->feature = ring->feature;
  drag->axis = ring->axis;
  // The centre stays as it was at the press: the ring is derived from the body, which moves as the
  // angle changes.
  drag->centre = ring->centre;
  drag->rect = rect;
  drag->press = press;
  drag->start = ring->angle;
  start_own_step(app);
  app.interaction->ring_drag = std::move(drag);
  return true;
}

bool drag_ring_to(AppState& app, ScreenPoint pointer) {
  const std::shared_ptr<const RingDrag> drag = app.interaction->ring_drag;
  if (!drag) return false;
  // Uses the rectangle stored at the press. A changed selection, axis or mode, or an angle that
  // has become bound, ends the drag.
  const auto ring = move_ring(app, drag->rect);
  const doc::Feature* stored = stored_feature(app, drag->feature);
  if (!ring || ring->feature != drag->feature || ring->axis != drag->axis || !stored) {
    app.interaction->ring_drag.reset();
    return false;
  }
  const render::RingBasis b = render::gizmo_ring_basis(drag->axis);
  const render::OrbitCamera& camera = app.viewport.camera;
  // Both angles are measured about the press centre with the present camera, and the start angle
  // is carried through, so the outcome depends on the press and the present pointer, not on the
  // frames between.
  const auto now = render::gizmo_angle_at(camera, drag->rect, {pointer[0], pointer[1]}, drag->axis, drag->centre, b.u, b.v);
  const auto at_press =
      render::gizmo_angle_at(camera, drag->rect, {drag->press[0], drag->press[1]}, drag->axis, drag->centre, b.u, b.v);
  doc::Feature copy = *stored;
  // std::get would throw on another kind, but the checks above prove it is a move: move_ring gave
  // a ring for this same feature id.
  std::get<fk::Move>(copy.kind).value.angle = render::gizmo_rotation(now, at_press, drag->start);
  if (copy != *stored) commit_feature_edit(app, copy, true);
  return true;
}

}  // namespace vx::app
