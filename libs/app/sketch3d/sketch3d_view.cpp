/*
 * Turns one frame of pointer, key and gesture input into changes of the sketch record, its
 * selection and its own camera. A single picking routine decides what lies under the pointer, and
 * hovering, pressing, dragging, dropping and clicking all go through it, so that a click acts on
 * what the hover showed. The frame step runs in a fixed order: keys, camera gestures, the drag
 * under way, the model hit, the hover, and the click last. Distances used for picking are measured
 * on the screen in single precision, while positions are computed in space in double precision.
 */
#include "app/sketch3d/sketch3d_view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_glyphs.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "doc-model/records/vec3_ops.hpp"
#include "features/space_curves.hpp"
#include "pennox/i18n/text.hpp"
#include "render/camera_ops.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"

namespace vx::app {
namespace {

using doc::Vec3;
namespace c3 = doc::constraint3d;

using doc::vec3::sub;
using doc::vec3::add;
using doc::vec3::scale;
using doc::vec3::dot;
using doc::vec3::finite;

// Converts left, top, right, bottom into origin and size: {100, 50, 500, 350} becomes {100, 50,
// 400, 300}.
render::ScreenRect screen_rect(const ViewRect& r) { return {r[0], r[1], r[2] - r[0], r[3] - r[1]}; }
render::Point3f narrowed(const Vec3& p) { return {float(p[0]), float(p[1]), float(p[2])}; }
Vec3 widened(const render::Point3f& p) { return {p[0], p[1], p[2]}; }
float screen_distance(ScreenPoint a, ScreenPoint b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// The view's one pointer ray.
std::optional<render::PointerRay> pointer_ray(const render::OrbitCamera& camera, const ViewRect& rect,
                                              ScreenPoint pointer) {
  return render::pointer_ray(camera, screen_rect(rect), pointer);
}

// The distance from a screen point to a screen segment, and the segment's parameter there.
std::pair<float, float> segment_distance(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  // The parameter is clamped, so beyond an end the distance is to that end. For p (3,4) and the
  // segment (0,0) to (10,0), t is 0.3 and the distance 4. The floor on the divisor makes a segment
  // seen as a single point give t = 0.
  const float t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
  return {screen_distance(p, {a[0] + t * dx, a[1] + t * dy}), t};
}

// A possible hit with its score, lower being better. Scores are screen distances shifted by small
// amounts that favour one kind over another, so they can be negative.
struct Candidate {
  SketchHit hit;
  float score = std::numeric_limits<float>::infinity();
};
// Keeps the better of two candidates. The comparison is strict, so on a tie the one offered first
// stays, and a point whose projection is not finite never enters.
void offer(std::optional<Candidate>& best, const SketchHit& hit, float score) {
  if (!std::isfinite(score)) return;
  if (!best || score < best->score) best = Candidate{hit, score};
}

// Without a point the answer is false, so with no drag under way no curve is left out of picking.
bool uses_point(const doc::Curve3d& c, std::optional<std::size_t> p) {
  return p && std::find(c.points.begin(), c.points.end(), *p) != c.points.end();
}

// A linked curve's points follow the model; they are not dragged.
bool linked_point(const doc::Sketch3dFeature& sk, std::size_t p) {
  for (const doc::Link3d& link : sk.links)
    for (doc::Index c : link.curves)
      if (c < sk.curves.size() && uses_point(sk.curves[c], p)) return true;
  return false;
}

// Points and targets are read live by index, because they may have moved since the hit was made;
// an index out of range gives none. Curves and labels have no spot to place a point on, so the
// caller falls back to the work plane.
std::optional<Vec3> hit_position(const Sketch3dEditState& s, const SketchHit& hit) {
  switch (hit.kind) {
    case SketchHitKind::SketchPoint:
      if (hit.index < s.sketch.points.size()) return s.sketch.points[hit.index].position;
      return std::nullopt;
    case SketchHitKind::TargetPoint:
      if (hit.index < s.point_targets.size()) return s.point_targets[hit.index].position;
      return std::nullopt;
    case SketchHitKind::SketchCurve:
    case SketchHitKind::RelationLabel: return std::nullopt;
    default: return hit.position;
  }
}

void start_point_drag(Sketch3dEditState& s, std::size_t point) {
  if (point >= s.sketch.points.size()) return;
  if (linked_point(s.sketch, point)) {
    set_sketch_status(s,
                      i18n::ui("Point d'une intersection ou d'une projection : Detacher pour le deplacer",
                               "Point of an intersection or a projection: Detach to move it"),
                      StatusKind::Warn);
    return;
  }
  // A point anchored on an edge passes this test because it can slide along the edge; other
  // anchors fix the point and refuse the drag.
  if (const auto& anchor = s.sketch.points[point].anchor; anchor && !std::holds_alternative<doc::point_ref::OnEdge>(*anchor)) {
    set_sketch_status(s,
                      i18n::ui("Point accroche au modele : Detacher pour le deplacer",
                               "Point attached to the model: Detach to move it"),
                      StatusKind::Warn);
    return;
  }
  // One snapshot for the whole gesture: undo takes the drag back at once.
  push_undo_snapshot(s);
  const WorkPlaneFrame plane = work_plane_frame(s.work_plane, s.plane_offset);
  s.point_drag = Sketch3dEditState::PointDrag{point, s.sketch.points[point].position, plane.x_axis, plane.y_axis};
  // Only the selection tools select the dragged point; under a creation tool the selection stays
  // as it was.
  if (s.tool == Tool3::Select || s.tool == Tool3::Fillet || s.tool == Tool3::Chamfer || s.tool == Tool3::Dimension ||
      s.tool == Tool3::Measure)
    s.selection = {{SketchSelKind::Point, point}};
}

// Needs `point_drag` to be set. An edge-anchored point slides along its edge; a free point goes to
// the snap under the pointer, or else to the drag plane. Either way the sketch is solved again
// while that point is held, and no relation is made before the drop.
void drag_point(Sketch3dEditState& s, const render::OrbitCamera& camera, const ViewRect& rect, ScreenPoint pointer) {
  const Sketch3dEditState::PointDrag drag = *s.point_drag;
  const std::size_t p = drag.point;
  if (p >= s.sketch.points.size()) return;
  doc::Point3d& point = s.sketch.points[p];
  if (point.anchor) {
    const auto* on_edge = std::get_if<doc::point_ref::OnEdge>(&*point.anchor);
    if (!on_edge) return;
    // An edge-anchored point slides along its edge, its ratio following the arc length.
    const auto element = std::find_if(s.curve_elements.begin(), s.curve_elements.end(),
                                      [&](const CurveElement& e) { return e.edge && *e.edge == on_edge->edge; });
    // If no reference curve carries the anchor's edge, the point stays where it is.
    if (element == s.curve_elements.end()) return;
    const auto hit = nearest_on_polyline(camera, rect, pointer, element->polyline);
    if (!hit) return;
    point.anchor = doc::PointRef{doc::point_ref::OnEdge{on_edge->edge, hit->ratio}};
    point.position = hit->position;
    solve_holding_point(s, p);
    return;
  }
  std::optional<Vec3> to;
  if (const auto hit = pick_sketch3d(s, camera, rect, pointer)) to = hit_position(s, *hit);
  if (!to) {
    WorkPlaneFrame plane = work_plane_frame(s.work_plane, s.plane_offset);
    // The plane passes through the point's place at the press and is parallel to the work plane of
    // that moment, so the point keeps its depth instead of jumping onto the work plane.
    plane.origin = drag.origin;
    if (drag.x_axis != Vec3{} && drag.y_axis != Vec3{}) {
      plane.x_axis = drag.x_axis;
      plane.y_axis = drag.y_axis;
      plane.normal = doc::vec3::cross(drag.x_axis, drag.y_axis);
    } else {
      plane.origin = point.position;
    }
    to = pointer_on_plane(camera, rect, pointer, plane, s.model_size);
  }
  if (!to) return;
  s.sketch.points[p].position = *to;
  solve_holding_point(s, p);
}

// The rules of a dragged free point's drop: onto another point a coincidence, onto a model target its
// anchor, onto a curve a point-on-curve or midpoint relation.
void drop_point(Sketch3dEditState& s, const render::OrbitCamera& camera, const ViewRect& rect, ScreenPoint pointer) {
  const std::size_t p = s.point_drag->point;
  // A point that still has an anchor was sliding along its edge and keeps that link, so it gains
  // no new one at the drop.
  if (p >= s.sketch.points.size() || s.sketch.points[p].anchor) return;
  const auto hit = pick_sketch3d(s, camera, rect, pointer);
  if (!hit) return;
  switch (hit->kind) {
    case SketchHitKind::SketchPoint:
      if (hit->index == p || hit->index >= s.sketch.points.size()) return;
      add_relation_unique(s, c3::Coincident{p, hit->index});
      break;
    case SketchHitKind::TargetPoint:
      if (hit->index >= s.point_targets.size()) return;
      // Anchor and position are taken together, so the point stands on its target before the
      // solve.
      s.sketch.points[p].anchor = s.point_targets[hit->index].anchor;
      s.sketch.points[p].position = s.point_targets[hit->index].position;
      break;
    case SketchHitKind::CurvePoint:
    case SketchHitKind::LineMidpoint:
      attach_to_curve(s, p, hit->kind == SketchHitKind::CurvePoint ? CurveSnap::OnCurve : CurveSnap::LineMidpoint,
                      hit->index);
      break;
    case SketchHitKind::EdgePoint: {
      // Only model edges can hold this anchor. On a construction axis or another sketch's curve
      // the point stays where the drag left it, without a link.
      if (hit->index >= s.curve_elements.size() || !s.curve_elements[hit->index].edge) return;
      s.sketch.points[p].anchor = doc::point_ref::OnEdge{*s.curve_elements[hit->index].edge, hit->ratio};
      s.sketch.points[p].position = hit->position;
      break;
    }
    default: return;
  }
  solve_and_report(s);
}

// Points inside the band, then curves wholly inside, or for a band drawn leftwards (crossing) any
// curve that enters it.
void box_select(Sketch3dEditState& s, const render::OrbitCamera& camera, const ViewRect& rect, ScreenPoint from,
                ScreenPoint to, bool additive) {
  const float x0 = std::min(from[0], to[0]), x1 = std::max(from[0], to[0]);
  const float y0 = std::min(from[1], to[1]), y1 = std::max(from[1], to[1]);
  // The direction of the drag picks the rule: from x = 300 to x = 100 is crossing, the reverse
  // selects only what is wholly inside.
  const bool crossing = to[0] < from[0];
  auto inside = [&](ScreenPoint q) { return q[0] >= x0 && q[0] <= x1 && q[1] >= y0 && q[1] <= y1; };
  auto crosses = [&](ScreenPoint a, ScreenPoint b) {
    // Liang-Barsky against the band.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    // Each pair p, q stands for one side of the band and narrows the range t0 to t1 of the segment
    // lying inside. For (0,5) to (20,5) and a band of x 5 to 15, y 0 to 10, the left side gives t0
    // = 0.25 and the right side t1 = 0.75, so the segment crosses.
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a[0] - x0, x1 - a[0], a[1] - y0, y1 - a[1]};
    for (int k = 0; k < 4; ++k) {
      // A segment parallel to a side has no crossing parameter there: it is rejected when it lies
      // outside that side, and otherwise the side sets no limit.
      if (p[k] == 0.0) {
        if (q[k] < 0.0) return false;
        continue;
      }
      const double r = q[k] / p[k];
      if (p[k] < 0.0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
      if (t0 > t1) return false;
    }
    return true;
  };
  if (!additive) s.selection.clear();
  // With an additive band the old selection remains, so an item already in it is not added twice.
  auto append = [&](SketchSel item) {
    if (std::find(s.selection.begin(), s.selection.end(), item) == s.selection.end()) s.selection.push_back(item);
  };
  for (std::size_t i = 0; i < s.sketch.points.size(); ++i)
    if (inside(sketch3d_screen_point(camera, rect, s.sketch.points[i].position))) append({SketchSelKind::Point, i});
  for (std::size_t c = 0; c < s.sketch.curves.size(); ++c) {
    const std::vector<Vec3> line = sketch3d_curve_polyline(s.sketch, c);
    // An empty polyline has to be skipped, since the test that all points are inside would hold
    // for no points at all.
    if (line.empty()) continue;
    std::vector<ScreenPoint> shown;
    for (const Vec3& q : line) shown.push_back(sketch3d_screen_point(camera, rect, q));
    bool hit = std::all_of(shown.begin(), shown.end(), inside);
    if (!hit && crossing) {
      hit = std::any_of(shown.begin(), shown.end(), inside);
      // The segments are tested as well because a curve can pass right through the band without
      // any sampled point inside it.
      for (std::size_t k = 1; !hit && k < shown.size(); ++k) hit = crosses(shown[k - 1], shown[k]);
    }
    if (hit) append({SketchSelKind::Curve, c});
  }
}

void update_model_hit(Sketch3dEditState& s, const render::Viewport& view, const ViewRect& rect, ScreenPoint pointer) {
  // A model that is not shown offers neither faces nor snaps.
  if (!view.show_model) {
    s.model_hit.reset();
    // The key is cleared along with the hit, so that the model is picked again as soon as it is
    // shown.
    s.model_hit_key.clear();
    return;
  }
  const render::OrbitCamera& camera = s.camera;
  const render::Matrix4f vp = [&] {
    const render::Matrix4f proj = render::projection_matrix(camera, (rect[2] - rect[0]) / std::max(rect[3] - rect[1], 1.0f));
    const render::Matrix4f look = render::view_matrix(camera);
    render::Matrix4f out{};
    // Column-major product of projection and view: entry c * 4 + r is row r of the projection
    // times column c of the view.
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out[c * 4 + r] += proj[k * 4 + r] * look[c * 4 + k];
    return out;
  }();
  std::vector<float> key(vp.begin(), vp.end());
  key.insert(key.end(), {pointer[0], pointer[1], rect[2] - rect[0]});
  // The pick is repeated only when the view, the pointer or the width changed. The key is stored
  // before picking, so a miss is remembered too and is not searched again each frame.
  if (key == s.model_hit_key) return;
  s.model_hit_key = std::move(key);
  s.model_hit.reset();
  const render::MeshHit hit = render::pick_at(view, camera, screen_rect(rect), pointer);
  if (hit.found) s.model_hit = ModelHit3d{pointer, hit.face, widened(hit.point)};
}

// The key step: redo before undo, then Delete, Enter and Escape.
void keys_step(Sketch3dEditState& s, const Sketch3dInput& in, Sketch3dStepAnswer& answer) {
  // When both are pressed in one frame only the redo runs.
  if (in.redo) (void)sketch3d_redo(s);
  else if (in.undo) (void)sketch3d_undo(s);
  if (in.delete_pressed) delete_sketch3d_selection(s);
  if (in.enter_pressed) finish_chain(s);
  // One press undoes one level: it leaves plane picking, else ends the chain, else clears the
  // selection, else asks the caller through the answer to switch to Select.
  if (in.escape_pressed) {
    if (s.picking_plane) {
      s.picking_plane = false;
      answer.show_tool_hint = true;
    } else if (!s.chain.empty()) {
      finish_chain(s);
    } else if (s.tool == Tool3::Select) {
      s.selection.clear();
    } else {
      answer.switch_tool = Tool3::Select;
    }
  }
}

void orbit(render::OrbitCamera& camera, std::array<float, 2> motion) {
  constexpr float half_turn = 1.5707963f;
  camera.yaw -= 0.008f * motion[0];
  // A motion of 100 changes an angle by 0.8. Pitch stops at straight up and straight down, so the
  // view never tips over, while yaw has no limit.
  camera.pitch = std::clamp(camera.pitch + 0.008f * motion[1], -half_turn, half_turn);
}

// The reference curve nearest the pointer within 6 points (12 after a touch), copied into the sketch.
void include_click(Sketch3dEditState& s, const render::OrbitCamera& camera, const ViewRect& rect, ScreenPoint pointer) {
  const auto nearest = nearest_curve_element(s, camera, rect, pointer);
  if (!nearest) {
    set_sketch_status(s,
                      i18n::ui("Cliquez une arete du modele ou une courbe d'une autre esquisse : elle est copiee dans "
                               "l'esquisse (extremites liees aux sommets).",
                               "Click a model edge or a curve of another sketch: it is copied into the sketch (ends "
                               "tied to the vertices)."),
                      StatusKind::Warn);
    return;
  }
  push_undo_snapshot(s);
  // The element is copied because the call below receives the whole record for changing, and its
  // name is still needed afterwards for the message.
  const CurveElement element = s.curve_elements[*nearest];
  const std::size_t curve = include_model_curve(s, element);
  s.selection = {{SketchSelKind::Curve, curve}};
  solve_and_report(s);
  // Set after the solve, so this message is the one that remains.
  set_sketch_status(s, std::string(i18n::ui("Courbe incluse", "Curve included")) + " : " + element.name, StatusKind::Neutral);
}

// The plane square under the pointer nearest the eye: its index, its squared distance from the eye and
// where the pointer ray meets it.
struct SquareHit {
  std::size_t index = 0;
  double distance = 0.0;
  Vec3 point{};
};
std::optional<SquareHit> nearest_plane_square(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                              const ViewRect& rect, ScreenPoint pointer) {
  // Half the side of a square: 21 for a model size of 60, and never less than 3.5, so that squares
  // on a tiny model can still be hit.
  const double half = 0.35 * std::max(s.model_size, 10.0);
  const Vec3 eye = widened(render::camera_eye(camera));
  std::optional<SquareHit> best;
  for (std::size_t i = 0; i < s.planes.size(); ++i) {
    const PlaneChoice& p = s.planes[i];
    // The current work plane is not offered again. The others are tested without the plane offset,
    // since their squares lie at the plane itself.
    if (is_plane_choice(s.work_plane, p)) continue;
    const auto hit = pointer_on_plane(camera, rect, pointer, work_plane_frame(work_plane_of(p), 0.0), s.model_size);
    if (!hit) continue;
    const Vec3 off = sub(*hit, p.origin);
    // The two products are the hit's coordinates on the plane measured from its origin, which
    // takes the axes to be of unit length.
    if (std::abs(dot(off, p.x_axis)) > half || std::abs(dot(off, p.y_axis)) > half) continue;
    const Vec3 to_eye = sub(*hit, eye);
    // Squared distances are enough for comparing; callers must compare them with squared distances
    // as well.
    const double distance = dot(to_eye, to_eye);
    if (!best || distance < best->distance) best = SquareHit{i, distance, *hit};
  }
  return best;
}

// The planar face under the pointer when it is nearer the eye than every plane square there (a square
// at the same distance wins): its index.
std::optional<std::size_t> planar_face_nearer(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                              const ViewRect& rect, ScreenPoint pointer) {
  // The stored model hit counts only if it was taken for this pointer position, within half a unit
  // on the screen; an older one would name the wrong face.
  if (!s.model_hit || screen_distance(s.model_hit->pointer, pointer) >= 0.5f) return std::nullopt;
  const std::size_t face = s.model_hit->face;
  if (face >= s.face_planes.size() || !s.face_planes[face]) return std::nullopt;
  const Vec3 d = sub(s.model_hit->point, widened(render::camera_eye(camera)));
  const auto square = nearest_plane_square(s, camera, rect, pointer);
  // Written as a negated less-than so that equal distances go to the square. `link_pick` settles
  // the same tie the other way.
  if (square && !(dot(d, d) < square->distance)) return std::nullopt;
  return face;
}

// What Intersect and Project take under the pointer, by the link window's active field: a curve for the
// curve list, a straight line for the direction, and for an element the model face or the construction
// plane nearer the eye (the face on a tie). Hover and click both read it.
std::optional<SketchHit> link_pick(const Sketch3dEditState& s, const render::OrbitCamera& camera, const ViewRect& rect,
                                   ScreenPoint pointer) {
  const std::optional<LinkField> field = s.link_window ? s.link_window->active_field : std::nullopt;
  if (!field) return std::nullopt;
  // The curve fields return at once: with no curve under the pointer nothing is picked, even if a
  // face lies there. The direction field passes true to ask for straight lines.
  if (field == LinkField::Curves || field == LinkField::Direction) {
    const auto curve = pick_link_curve(s, camera, rect, pointer, field == LinkField::Direction);
    if (!curve) return std::nullopt;
    // The hit kind records where the curve comes from, and `link_click` reads it back from there,
    // so the two must stay matched.
    return SketchHit{curve->sketch_curve ? SketchHitKind::CurvePoint : SketchHitKind::EdgePoint, curve->index,
                     curve->position};
  }
  const Vec3 eye = widened(render::camera_eye(camera));
  std::optional<double> face_distance;
  if (s.model_hit && screen_distance(s.model_hit->pointer, pointer) < 0.5f) {
    const Vec3 d = sub(s.model_hit->point, eye);
    face_distance = dot(d, d);
  }
  const auto square = nearest_plane_square(s, camera, rect, pointer);
  // Any face will do here, planar or not, unlike when a work plane is being picked.
  if (face_distance && (!square || *face_distance <= square->distance))
    return SketchHit{SketchHitKind::ModelFace, s.model_hit->face, s.model_hit->point};
  if (square) return SketchHit{SketchHitKind::PlaneSquare, square->index, square->point};
  return std::nullopt;
}

// A click of Intersect or Project fills the window's active field with what the pick shows.
void link_click(Sketch3dEditState& s, const render::OrbitCamera& camera, const Sketch3dInput& in, ScreenPoint at) {
  LinkClick click;
  click.double_click = in.primary_double_clicked;
  // Under these tools the general pick leads to `link_pick`, so the click takes the same element
  // that the hover shows.
  if (const auto hit = pick_sketch3d(s, camera, in.rect, at)) {
    const Vec3 d = sub(hit->position, widened(render::camera_eye(camera)));
    switch (hit->kind) {
      case SketchHitKind::CurvePoint:
      case SketchHitKind::EdgePoint:
        click.curve = LinkCurvePick{hit->kind == SketchHitKind::CurvePoint, hit->index, hit->position};
        break;
      case SketchHitKind::ModelFace: click.face = std::pair{hit->index, dot(d, d)}; break;
      case SketchHitKind::PlaneSquare: click.plane = std::pair{hit->index, dot(d, d)}; break;
      default: break;
    }
  }
  // The window is told of every click, also one that hit nothing.
  link_window_click(s, click);
}

void click_step(Sketch3dEditState& s, const render::OrbitCamera& camera, const Sketch3dInput& in,
                Sketch3dStepAnswer& answer) {
  // The cases are tried in order and each one ends the step: plane picking, reopening a link,
  // ending a chain, the Include and link tools, and then the ordinary tool click.
  if (!in.pointer || !(in.primary_clicked || in.primary_double_clicked)) return;
  const ScreenPoint at = *in.pointer;
  if (s.picking_plane) {
    if (!in.primary_clicked) return;
    // Picking ends with this click even when it misses; a miss only asks for the tool hint again.
    s.picking_plane = false;
    s.status_kind = StatusKind::Neutral;
    // The face is asked first because it is returned only when it is nearer than every square, so
    // a nearer square still wins.
    if (const auto plane = face_plane_candidate(s, camera, in.rect, at)) {
      set_work_plane(s, *plane);
      set_sketch_status(s, std::string(i18n::ui("Plan de travail", "Work plane")) + " : " + work_plane_name(*plane),
                        StatusKind::Neutral);
      return;
    }
    const auto picked = pick_plane_square(s, camera, in.rect, at);
    if (!picked) {
      answer.show_tool_hint = true;
      return;
    }
    const WorkPlane3d plane = work_plane_of(s.planes[*picked]);
    set_work_plane(s, plane);
    set_sketch_status(s, std::string(i18n::ui("Plan de travail", "Work plane")) + " : " + work_plane_name(plane),
                      StatusKind::Neutral);
    return;
  }
  // A double click on a curve that follows the model reopens the window that made it.
  if (in.primary_double_clicked && s.tool == Tool3::Select)
    if (const auto hit = pick_sketch3d(s, camera, in.rect, at); hit && hit->kind == SketchHitKind::SketchCurve)
      if (const auto link = doc::link_of_curve3d(s.sketch, hit->index)) return open_link_for_edit(s, *link);
  // Returning here means that the double click itself places no further point.
  if (in.primary_double_clicked && (s.tool == Tool3::Line || s.tool == Tool3::Spline)) {
    finish_chain(s);
    return;
  }
  if (s.tool == Tool3::Include) return include_click(s, camera, in.rect, at);
  if (s.tool == Tool3::Intersect || s.tool == Tool3::Project) return link_click(s, camera, in, at);
  Sketch3dClick click;
  // The tool gets both the hit and the spot on the work plane, either of which may be missing. The
  // double-click flag is up only while the tool handles this click.
  click.hit = pick_sketch3d(s, camera, in.rect, at);
  click.on_plane = pointer_on_plane(camera, in.rect, at, work_plane_frame(s.work_plane, s.plane_offset), s.model_size);
  click.ctrl = in.additive;
  s.double_click = in.primary_double_clicked;
  sketch3d_tool_click(s, click);
  s.double_click = false;
}

}  // namespace

ScreenPoint sketch3d_screen_point(const render::OrbitCamera& camera, const ViewRect& rect, const Vec3& p) {
  return render::project_point(camera, screen_rect(rect), narrowed(p));
}

// Solves the ray against the plane for t, the distance in ray directions. From (0,0,10) looking
// along (0,0,-1) at the plane z = 0, q is -1 and t is 10. A ray parallel to the plane gives none.
std::optional<Vec3> pointer_on_plane(const render::OrbitCamera& camera, const ViewRect& rect, ScreenPoint pointer,
                                     const WorkPlaneFrame& plane, double model_size) {
  const auto ray = pointer_ray(camera, rect, pointer);
  if (!ray) return std::nullopt;
  const double q = dot(plane.normal, ray->direction);
  if (std::abs(q) < 1e-9) return std::nullopt;
  const double t = dot(plane.normal, sub(plane.origin, ray->start)) / q;
  const Vec3 hit = add(ray->start, scale(ray->direction, t));
  const Vec3 target{camera.target[0], camera.target[1], camera.target[2]};
  const Vec3 off = sub(hit, target);
  // Drops hits behind the ray's start and very distant ones: on a plane seen almost edge-on a
  // small move would throw a point far away. With a model size of 60 the limit is 6000 from the
  // camera's target.
  if (!finite(hit) || t <= 0.0 || std::sqrt(dot(off, off)) >= 100.0 * std::max(model_size, 10.0)) return std::nullopt;
  return hit;
}

// Meets the pointer ray with the plane through the label that faces the viewer, so a dragged label
// moves across the screen without changing depth. None when the relation has no glyph.
std::optional<Vec3> label_drag_point(const Sketch3dEditState& s, const render::OrbitCamera& camera, const ViewRect& rect,
                                     ScreenPoint pointer, std::size_t relation) {
  const std::optional<RelationGlyph> glyph = relation_glyph(s, relation);
  const std::optional<render::PointerRay> ray = glyph ? pointer_ray(camera, rect, pointer) : std::nullopt;
  if (!ray) return std::nullopt;
  const Vec3 eye = widened(render::camera_eye(camera));
  const Vec3 target{camera.target[0], camera.target[1], camera.target[2]};
  const Vec3 view = sub(target, eye);
  const double length = std::sqrt(dot(view, view));
  // The negated comparison also catches NaN; an eye standing on its target has no view direction
  // to normalise.
  if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
  const Vec3 f = scale(view, 1.0 / length);
  const double along = dot(ray->direction, f);
  if (std::abs(along) < 1e-9) return std::nullopt;
  const Vec3 hit = add(ray->start, scale(ray->direction, dot(sub(glyph->label, ray->start), f) / along));
  if (!finite(hit)) return std::nullopt;
  return hit;
}

// Finds where along the segment a to b the pointer ray passes closest, from 0 to 1. For a (0,0,0),
// b (10,0,0) and a ray from (4,0,5) along (0,0,-1), det is 100 and t is 0.4. Perspective makes
// this differ from the parameter measured on the screen, which is why positions in space use it.
std::optional<double> pointer_segment_param(const render::OrbitCamera& camera, const ViewRect& rect,
                                            ScreenPoint pointer, const Vec3& a, const Vec3& b) {
  const auto ray = pointer_ray(camera, rect, pointer);
  if (!ray) return std::nullopt;
  const Vec3 g = sub(b, a), d = ray->direction, w0 = sub(a, ray->start);
  const double gg = dot(g, g), dd = dot(d, d), gd = dot(g, d);
  const double det = gg * dd - gd * gd;
  // The ray comes from single-precision matrices: parallel within their rounding counts as parallel.
  if (std::abs(det) < 1e-9 * std::max(gg * dd, 1e-30)) return std::nullopt;
  const double t = (gd * dot(d, w0) - dd * dot(g, w0)) / det;
  return std::clamp(t, 0.0, 1.0);
}

// Samples a curve from the points' current places, so the line follows a drag. The full position
// list is passed because curves name their points by index. A bad index or a curve that cannot be
// built gives an empty line, which callers must accept.
std::vector<Vec3> sketch3d_curve_polyline(const doc::Sketch3dFeature& sketch, std::size_t curve) {
  if (curve >= sketch.curves.size()) return {};
  std::vector<features::Point3> positions;
  positions.reserve(sketch.points.size());
  for (const doc::Point3d& p : sketch.points) positions.push_back({p.position[0], p.position[1], p.position[2]});
  const auto built = features::build_curve3d(sketch, positions, curve);
  if (!built) return {};
  std::vector<Vec3> out;
  for (const features::Point3& p : features::sample_curve3d(*built)) out.push_back({p.x, p.y, p.z});
  return out;
}

std::optional<PolylineHit> nearest_on_polyline(const render::OrbitCamera& camera, const ViewRect& rect,
                                               ScreenPoint pointer, const std::vector<Vec3>& polyline) {
  if (polyline.size() < 2) return std::nullopt;
  std::vector<double> lengths;
  double total = 0.0;
  for (std::size_t i = 1; i < polyline.size(); ++i) {
    const Vec3 g = sub(polyline[i], polyline[i - 1]);
    lengths.push_back(std::sqrt(dot(g, g)));
    total += lengths.back();
  }
  std::optional<PolylineHit> best;
  double before = 0.0;
  // The walked length is advanced in the loop header, so a segment skipped with `continue` still
  // counts towards the ratio of the later ones.
  for (std::size_t i = 1; i < polyline.size(); before += lengths[i - 1], ++i) {
    const auto shown = render::project_segment(camera, screen_rect(rect), narrowed(polyline[i - 1]), narrowed(polyline[i]));
    if (!shown) continue;
    const auto [distance, t] = segment_distance(pointer, shown->first, shown->second);
    if (!std::isfinite(distance) || (best && distance >= best->distance)) continue;
    // Nearness is judged on the screen but the position is found in space; the screen parameter
    // serves only when the ray runs parallel to the segment.
    const double u = pointer_segment_param(camera, rect, pointer, polyline[i - 1], polyline[i]).value_or(t);
    PolylineHit hit;
    hit.position = add(polyline[i - 1], scale(sub(polyline[i], polyline[i - 1]), u));
    // The ratio follows the length of the whole line: halfway along the second of two segments of
    // lengths 4 and 2 it is (4 + 1) / 6, about 0.83. A line without length gives 0.
    hit.ratio = total > 0.0 ? (before + lengths[i - 1] * u) / total : 0.0;
    hit.distance = distance;
    best = hit;
  }
  return best;
}

// One segment per axis through the centre: for (1,2,3) and a half length of 10 the X guide runs
// from (-9,2,3) to (11,2,3).
std::vector<AxisGuide> axis_guide_segments(Vec3 centre, double half_length) {
  std::vector<AxisGuide> out;
  for (std::uint8_t axis = 0; axis < 3; ++axis) {
    Vec3 e{};
    e[axis] = half_length;
    out.push_back({sub(centre, e), add(centre, e), axis});
  }
  return out;
}

// Guides start from the chain's last point, so there are none before the first click, nor with
// snapping off. At a model size of 60 they reach 120 each way.
std::vector<AxisGuide> axis_guides(const Sketch3dEditState& s) {
  const bool tool = s.tool == Tool3::Line || s.tool == Tool3::Arc || s.tool == Tool3::Spline;
  if (!tool || !s.snap || s.chain.empty() || s.chain.back() >= s.sketch.points.size()) return {};
  return axis_guide_segments(s.sketch.points[s.chain.back()].position, 2.0 * std::max(s.model_size, 10.0));
}

std::optional<std::size_t> nearest_curve_element(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                                 const ViewRect& rect, ScreenPoint pointer) {
  const float radius = s.touch ? 12.0f : 6.0f;
  std::optional<std::size_t> nearest;
  float best = radius;
  for (std::size_t e = 0; e < s.curve_elements.size(); ++e)
    if (const auto hit = nearest_on_polyline(camera, rect, pointer, s.curve_elements[e].polyline);
        hit && hit->distance <= radius && (!nearest || hit->distance < best)) {
      nearest = e;
      best = hit->distance;
    }
  return nearest;
}

bool sketch3d_selection_tool(Tool3 tool) {
  return tool == Tool3::Select || tool == Tool3::Fillet || tool == Tool3::Chamfer || tool == Tool3::Dimension ||
         tool == Tool3::Measure;
}
bool sketch3d_creation_tool(Tool3 tool) {
  // Defined as whatever is left over, so a tool added to the enumeration counts as a creation tool
  // unless it is listed here or among the selection tools.
  return !sketch3d_selection_tool(tool) && tool != Tool3::Intersect && tool != Tool3::Project;
}

// Candidates are tried in tiers: points, targets and midpoints first, then axis guides, then spots
// on curves, then labels, then whole curves, and last the bare model and the plane squares. A
// later tier is reached only when the earlier ones left nothing close enough, apart from labels,
// which compete with the snaps by score.
std::optional<SketchHit> pick_sketch3d(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                       const ViewRect& rect, ScreenPoint pointer) {
  if (s.tool == Tool3::Intersect || s.tool == Tool3::Project) return link_pick(s, camera, rect, pointer);
  const bool creation = sketch3d_creation_tool(s.tool);
  // A drag snaps under any tool that reaches this line, so points, midpoints and curves are
  // offered to it as they are to a creation tool.
  const bool snapping = creation || s.point_drag.has_value();
  const float radius = s.touch ? 16.0f : 8.0f, guide_radius = s.touch ? 18.0f : 9.0f, on_curve = 6.0f;
  const doc::Sketch3dFeature& sk = s.sketch;
  const std::optional<std::size_t> dragged =
      s.point_drag ? std::optional<std::size_t>(s.point_drag->point) : std::nullopt;
  // Curves through the dragged point move with it, so they are left out; otherwise the point would
  // snap to its own curve.
  auto left_out = [&](std::size_t curve) { return uses_point(sk.curves[curve], dragged); };
  auto at = [&](const Vec3& p) { return sketch3d_screen_point(camera, rect, p); };

  std::optional<Candidate> best;
  for (std::size_t i = 0; i < sk.points.size(); ++i)
    if (dragged != i)
      offer(best, {SketchHitKind::SketchPoint, i, sk.points[i].position}, screen_distance(at(sk.points[i].position), pointer) - 1.0f);
  if (snapping && s.snap)
    for (std::size_t i = 0; i < s.point_targets.size(); ++i)
      offer(best, {SketchHitKind::TargetPoint, i, s.point_targets[i].position}, screen_distance(at(s.point_targets[i].position), pointer));
  if (snapping)
    for (std::size_t c = 0; c < sk.curves.size(); ++c) {
      const doc::Curve3d& curve = sk.curves[c];
      if (curve.kind != doc::Curve3dKind::Line || curve.points.size() != 2 || left_out(c)) continue;
      if (curve.points[0] >= sk.points.size() || curve.points[1] >= sk.points.size()) continue;
      const Vec3 mid = scale(add(sk.points[curve.points[0]].position, sk.points[curve.points[1]].position), 0.5);
      offer(best, {SketchHitKind::LineMidpoint, c, mid}, screen_distance(at(mid), pointer));
    }
  // Decided before labels are offered, so a label close by does not switch off the curve snaps
  // below.
  const bool near = best && best->score <= radius;

  if (creation && !near) {
    std::optional<SketchHit> guide;
    float nearest = guide_radius;
    for (const AxisGuide& g : axis_guides(s)) {
      const auto shown = render::project_segment(camera, screen_rect(rect), narrowed(g.start), narrowed(g.end));
      // A guide seen nearly end-on, under 40 long on the screen, is skipped, because a tiny
      // pointer move there would mean a large move in space.
      if (!shown || screen_distance(shown->first, shown->second) < 40.0f) continue;
      const float distance = segment_distance(pointer, shown->first, shown->second).first;
      if (!(distance <= guide_radius && distance < nearest)) continue;
      const auto t = pointer_segment_param(camera, rect, pointer, g.start, g.end);
      if (!t) continue;
      nearest = distance;
      guide = SketchHit{SketchHitKind::GuidePoint, 0, add(g.start, scale(sub(g.end, g.start), *t)), g.axis};
    }
    // Returned at once, so a guide in reach wins over the curves and edges beneath it.
    if (guide) return guide;
  }
  if (snapping && !near) {
    std::optional<Candidate> on;
    for (std::size_t c = 0; c < sk.curves.size(); ++c) {
      if (left_out(c)) continue;
      const auto hit = nearest_on_polyline(camera, rect, pointer, sketch3d_curve_polyline(sk, c));
      if (hit && hit->distance <= on_curve) offer(on, {SketchHitKind::CurvePoint, c, hit->position}, hit->distance);
    }
    if (s.snap)
      for (std::size_t e = 0; e < s.curve_elements.size(); ++e) {
        const auto hit = nearest_on_polyline(camera, rect, pointer, s.curve_elements[e].polyline);
        // An equal distance leaves the sketch's own curve in place ahead of a model edge.
        if (!hit || hit->distance > on_curve || (on && hit->distance >= on->score)) continue;
        on = Candidate{{SketchHitKind::EdgePoint, e, hit->position, 0, hit->ratio}, hit->distance};
      }
    if (on) offer(best, on->hit, on->score);
  }
  // Labels come after the snaps: a label near a dragged point does not hide the curve under it.
  if (sketch3d_selection_tool(s.tool))
    for (std::size_t r = 0; r < sk.relations.size(); ++r)
      if (const auto glyph = relation_glyph(s, r)) {
        const ScreenPoint label = at(glyph->label);
        // The label is aimed at 10 above its anchor, and the bonus of 4 widens its reach to 12
        // from the usual 8.
        offer(best, {SketchHitKind::RelationLabel, r, glyph->label}, screen_distance({label[0], label[1] - 10.0f}, pointer) - 4.0f);
      }
  if (best && best->score <= radius) return best->hit;

  if (sketch3d_selection_tool(s.tool)) {
    std::optional<Candidate> curve;
    for (std::size_t c = 0; c < sk.curves.size(); ++c) {
      if (left_out(c)) continue;
      const std::vector<Vec3> line = sketch3d_curve_polyline(sk, c);
      float distance = std::numeric_limits<float>::infinity();
      for (std::size_t k = 1; k < line.size(); ++k)
        if (const auto shown = render::project_segment(camera, screen_rect(rect), narrowed(line[k - 1]), narrowed(line[k])))
          distance = std::min(distance, segment_distance(pointer, shown->first, shown->second).first);
      // The penalty of 0.5 shortens a curve's reach to 7.5. A curve with no visible segment keeps
      // an infinite score, which `offer` drops.
      offer(curve, {SketchHitKind::SketchCurve, c, {}}, distance + 0.5f);
    }
    if (curve && curve->score <= radius) return curve->hit;
  }
  if (!creation || !s.snap) return std::nullopt;
  // The face is returned without comparing its distance with the plane squares; squares count only
  // where the pointer is off the model.
  if (s.model_hit && screen_distance(s.model_hit->pointer, pointer) < 0.5f)
    return SketchHit{SketchHitKind::ModelFace, s.model_hit->face, s.model_hit->point};
  if (const auto square = nearest_plane_square(s, camera, rect, pointer))
    return SketchHit{SketchHitKind::PlaneSquare, square->index, square->point};
  return std::nullopt;
}

std::optional<std::size_t> pick_plane_square(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                             const ViewRect& rect, ScreenPoint pointer) {
  const auto hit = nearest_plane_square(s, camera, rect, pointer);
  if (!hit) return std::nullopt;
  return hit->index;
}

std::optional<WorkPlane3d> face_plane_candidate(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                                const ViewRect& rect, ScreenPoint pointer) {
  const auto face = planar_face_nearer(s, camera, rect, pointer);
  if (!face) return std::nullopt;
  // The index is known to be in range and its plane present, because `planar_face_nearer` checked
  // both. Names are checked apart, with the number as a stand-by.
  const std::size_t f = *face;
  WorkPlane3d plane;
  plane.kind = WorkPlane3d::Kind::Face;
  plane.name = f < s.face_names.size() ? s.face_names[f] : std::to_string(f);
  plane.origin = s.face_planes[f]->origin;
  plane.x_axis = s.face_planes[f]->x_axis;
  plane.y_axis = s.face_planes[f]->y_axis;
  return plane;
}

std::optional<std::size_t> plane_square_candidate(const Sketch3dEditState& s, const render::OrbitCamera& camera,
                                                  const ViewRect& rect, ScreenPoint pointer) {
  // The counterpart of `face_plane_candidate`: for the same pointer at most one of the two gives
  // an answer.
  if (planar_face_nearer(s, camera, rect, pointer)) return std::nullopt;
  return pick_plane_square(s, camera, rect, pointer);
}

Sketch3dStepAnswer sketch3d_view_step(Sketch3dEditState& s, const render::Viewport& view, const Sketch3dInput& in) {
  Sketch3dStepAnswer answer;
  const float width = in.rect[2] - in.rect[0], height = in.rect[3] - in.rect[1];
  // A view too small to work in changes nothing, not even the hover or the keys.
  if (width < 8.0f || height < 8.0f) return answer;
  render::OrbitCamera& camera = s.camera;
  s.view_rect = in.rect;
  // Once a touch was seen the wider pick radii stay for the rest of the edit.
  s.touch = s.touch || in.touch_seen;

  keys_step(s, in, answer);

  if (in.gesture) {
    if (in.gesture->translation[0] != 0.0f || in.gesture->translation[1] != 0.0f)
      render::camera_pan(camera, in.gesture->translation[0], in.gesture->translation[1], height);
    // The normality test rejects zero, infinite and NaN zooms before the division. A zoom of 2
    // halves the distance to the target.
    if (std::isnormal(in.gesture->zoom) && in.gesture->zoom > 0.0f)
      camera.distance = std::clamp(camera.distance / in.gesture->zoom, 0.05f, 1e6f);
  }

  // While a chain is being drawn a drag grabs nothing. The pick uses the place of the press, since
  // the pointer has already moved on when the drag is recognised.
  if (in.primary_drag_started && in.press && s.chain.empty()) {
    const auto hit = pick_sketch3d(s, camera, in.rect, *in.press);
    const std::optional<Vec3> grab = hit && hit->kind == SketchHitKind::RelationLabel
                                         ? label_drag_point(s, camera, in.rect, *in.press, hit->index)
                                         : std::nullopt;
    if (grab) {
      // One undo step for the whole drag, taken as it starts.
      push_undo_snapshot(s);
      s.label_drag = Sketch3dEditState::LabelDrag{hit->index, *grab, s.sketch.relations[hit->index].shift};
    } else if (hit && hit->kind == SketchHitKind::SketchPoint) {
      start_point_drag(s, hit->index);
    } else if (s.tool == Tool3::Select) {
      s.box_select_start = in.press;
    }
  }
  if (s.label_drag) {
    const Sketch3dEditState::LabelDrag drag = *s.label_drag;
    // The shift is worked out from the values at the press, not added up frame by frame, so
    // rounding does not build up and returning to the start restores the old shift.
    if (in.primary_dragging && in.pointer && drag.relation < s.sketch.relations.size())
      if (const auto p = label_drag_point(s, camera, in.rect, *in.pointer, drag.relation))
        s.sketch.relations[drag.relation].shift = add(drag.shift, sub(*p, drag.grab));
    if (!in.primary_dragging) {
      s.label_drag.reset();
      // A press that moved nothing leaves no undo step.
      if (!s.undo.empty() && s.undo.back() == s.sketch) s.undo.pop_back();
    }
  } else if (s.box_select_start) {
    // The band is applied on release. If the pointer has left by then, the band is dropped and the
    // selection stays.
    if (!in.primary_dragging && in.pointer)
      box_select(s, camera, in.rect, *s.box_select_start, *in.pointer, in.additive);
    if (!in.primary_dragging) s.box_select_start.reset();
  } else if (in.primary_dragging) {
    if (s.point_drag && in.pointer) drag_point(s, camera, in.rect, *in.pointer);
    else if (!s.point_drag && !in.gesture) orbit(camera, in.motion);
  }
  if (s.point_drag && !in.primary_dragging) {
    // The drop must come before the reset: it reads the held point, and picking uses it to leave
    // out the point and its curves.
    if (in.pointer) drop_point(s, camera, in.rect, *in.pointer);
    s.point_drag.reset();
    // A press that moved nothing leaves no undo step.
    if (!s.undo.empty() && s.undo.back() == s.sketch) s.undo.pop_back();
  }
  if (in.orbit_dragging) orbit(camera, in.motion);
  if (in.pan_dragging) render::camera_pan(camera, in.motion[0], in.motion[1], height);
  if (in.pointer_over && in.wheel != 0.0f)
    camera.distance = std::clamp(camera.distance * (1.0f - 0.0015f * in.wheel), 0.05f, 1e6f);

  // Tracking: what the pointer is over and where a click would put a point.
  s.last_pointer = in.pointer_over ? in.pointer : std::nullopt;
  const bool model_snap = s.picking_plane || (s.snap && sketch3d_creation_tool(s.tool)) ||
                          s.tool == Tool3::Intersect || s.tool == Tool3::Project;
  // Refreshed before the hover and the click, as both trust the stored hit only for the present
  // pointer. When no face is wanted the hit and its key are cleared, so that an old one cannot
  // come back.
  if (s.last_pointer && model_snap) update_model_hit(s, view, in.rect, *s.last_pointer);
  else {
    s.model_hit.reset();
    s.model_hit_key.clear();
  }
  s.hover.reset();
  s.cursor.reset();
  if (s.last_pointer && !s.picking_plane) {
    s.hover = pick_sketch3d(s, camera, in.rect, *s.last_pointer);
    if (s.hover) s.cursor = hit_position(s, *s.hover);
    // Without a snap a creation tool shows the spot on the work plane, which is worked out the
    // same way when the click comes.
    if (!s.cursor && sketch3d_creation_tool(s.tool))
      s.cursor = pointer_on_plane(camera, in.rect, *s.last_pointer, work_plane_frame(s.work_plane, s.plane_offset), s.model_size);
  }

  // The frame that ends a drag is left out, so that the release is not taken as a click as well.
  if (!in.primary_dragging && !in.primary_drag_stopped) click_step(s, camera, in, answer);
  return answer;
}

}  // namespace vx::app
