/*
 * Runs one frame of the Form view: input goes in, and the camera, selection, drags, previews and
 * highlighted faces in FormEditState come out. The step applies keys, then starts, continues and
 * ends drags, then works out what lies under the pointer, and only then handles clicks, which act
 * on that hover result. Grabbing and hovering try the depth handle and the Insert edge preview
 * before the gizmo, and hovering tries cage elements last. Picking works in screen space with
 * larger radii for touch, and in Smooth mode it drops vertices and edges hidden behind the
 * surface. Face numbers in the viewport count the context faces first, then the cage faces.
 */
#include "app/form/view_step.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "app/form/display.hpp"
#include "app/form/form_tools.hpp"
#include "app/form/gizmo.hpp"
#include "app/form/view_logic.hpp"
#include "freeform/cage.hpp"
#include "freeform/selection.hpp"
#include "freeform/vec3.hpp"
#include "render/camera_ops.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"
#include "render/camera_orbit.hpp"
#include "tessellate/pick_rules.hpp"

namespace vx::app {
namespace {

using Kind = CageElement::Kind;
using freeform::operator+;
using freeform::operator-;
using freeform::operator*;

// Zoom multiplies the distance, so a distance of 0 could never grow again; the lower bound keeps
// it positive.
constexpr double kMinDistance = 0.05;
constexpr double kMaxDistance = 1e6;

float pick_radius(bool touch, float touch_value, float plain) { return touch ? touch_value : plain; }

// A ViewRect holds two corners, a ScreenRect a corner and a size: {10, 20, 110, 70} becomes {10,
// 20, 100, 50}.
render::ScreenRect screen_rect(const ViewRect& v) { return {v[0], v[1], v[2] - v[0], v[3] - v[1]}; }

render::Point3f narrowed(const FormVec3& p) { return {float(p[0]), float(p[1]), float(p[2])}; }

float distance2d(ScreenPoint a, ScreenPoint b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// Distance from p to the segment a-b with the parameter of its foot.
std::pair<float, float> segment_foot(ScreenPoint p, ScreenPoint a, ScreenPoint b) {
  const float ex = b[0] - a[0], ey = b[1] - a[1];
  const float len2 = ex * ex + ey * ey;
  float t = 0.0f;
  // A segment shorter than about a thousandth of a pixel is treated as its point a, which avoids
  // dividing by zero. For p = (12, 3) and a segment from (0, 0) to (10, 0), t is held at 1 and the
  // distance is taken to the end b, about 3.6.
  if (len2 > 1e-6f) t = std::clamp(((p[0] - a[0]) * ex + (p[1] - a[1]) * ey) / len2, 0.0f, 1.0f);
  return {distance2d(p, {a[0] + t * ex, a[1] + t * ey}), t};
}

// The part of the segment a-b that the projection keeps: its end parameters after the cut at the near
// plane (the whole segment in an orthographic view). Clip-space w is affine along the segment.
std::pair<double, double> kept_part(const render::OrbitCamera& camera, const ViewRect& view, const FormVec3& a,
                                    const FormVec3& b) {
  if (camera.orthographic) return {0.0, 1.0};
  const float aspect = (view[2] - view[0]) / std::max(view[3] - view[1], 1.0f);
  const render::Matrix4f proj = render::projection_matrix(camera, aspect);
  const render::Matrix4f look = render::view_matrix(camera);
  const auto w = [&](const FormVec3& q) {
    double out = 0.0;
    for (int k = 0; k < 4; ++k) {
      const double coordinate = k < 3 ? q[k] : 1.0;
      double row = 0.0;  // row 3 of proj * look, column k
      // The matrices are stored by columns, so this product gives the row that yields w without
      // building the whole matrix.
      for (int j = 0; j < 4; ++j) row += double(proj[j * 4 + 3]) * double(look[k * 4 + j]);
      out += row * coordinate;
    }
    return out;
  };
  const double near = std::max(double(camera.near), 1e-6);
  const double wa = w(a), wb = w(b);
  // With near = 1, wa = -1 and wb = 3, the kept part starts at (1 + 1) / 4 = 0.5. The ends lie on
  // opposite sides of the plane here, so the divisor cannot be 0.
  if (wa < near && wb >= near) return {(near - wa) / (wb - wa), 1.0};
  if (wb < near && wa >= near) return {0.0, (near - wa) / (wb - wa)};
  return {0.0, 1.0};
}

// The smallest screen distance from p to a 3D segment list, clipped at the near plane.
float segments_distance(const FormEditState& state, const ViewRect& view, ScreenPoint p,
                        std::span<const FormSegment> segments) {
  // Stays infinite when nothing is projected, so comparing an empty preview with a radius is false
  // without a separate test.
  float best = std::numeric_limits<float>::infinity();
  for (const auto& [a, b] : segments)
    if (const auto s = render::project_segment(state.viewport.camera, screen_rect(view), narrowed(a), narrowed(b)))
      best = std::min(best, segment_foot(p, s->first, s->second).first);
  return best;
}

bool pending_is(const FormEditState& s, std::initializer_list<FormTool> tools) {
  return s.pending_tool && std::find(tools.begin(), tools.end(), *s.pending_tool) != tools.end();
}

bool sketch_tool_pending(const FormEditState& s) {
  return pending_is(s, {FormTool::Pipe, FormTool::Extrude, FormTool::Revolve, FormTool::Sweep, FormTool::Loft});
}

std::vector<FormSegment> sketch_segments(const ReferenceSketch& sketch) {
  std::vector<FormSegment> out;
  for (const SketchPolyline& line : sketch.polylines) {
    for (std::size_t i = 1; i < line.points.size(); ++i) out.emplace_back(line.points[i - 1], line.points[i]);
    // A closed line of four points gives three segments and this closing one. With two points it
    // would only repeat the single segment backwards.
    if (line.closed && line.points.size() > 2) out.emplace_back(line.points.back(), line.points.front());
  }
  return out;
}

std::optional<doc::FeatureId> sketch_under(const FormEditState& state, const ViewRect& view, ScreenPoint p,
                                           bool touch) {
  const float radius = pick_radius(touch, 14, 7);
  std::optional<doc::FeatureId> found;
  float best = std::numeric_limits<float>::infinity();
  for (const ReferenceSketch& sketch : state.sketches) {
    const float d = segments_distance(state, view, p, sketch_segments(sketch));
    // The strict comparison keeps the earlier sketch when two are equally close.
    if (d <= radius && d < best) best = d, found = sketch.feature;
  }
  return found;
}

// Smooth mode: a point is visible unless the mesh hides it under the pointer by more than 2 % of the
// cage's size.
struct Occlusion {
  bool hit = false;
  // Greatest distance from the eye at which a point still counts as visible; it has a meaning only
  // when hit is true.
  double limit = 0.0;
  render::Point3f eye{};
  bool visible(const FormVec3& q) const {
    if (!hit) return true;
    const double dx = q[0] - eye[0], dy = q[1] - eye[1], dz = q[2] - eye[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= limit;
  }
};

// A cage element within the pick radius of the pointer: its screen distance, and the point the occlusion
// tests.
struct ElementCandidate {
  CageElement element;
  float key = 0.0f;
  FormVec3 point{};
};

// The nearest of the candidates that the occlusion keeps, the earliest of equal ones.
std::optional<CageElement> nearest_element(const std::vector<ElementCandidate>& candidates, const Occlusion& occlusion) {
  const auto best = tessellate::nearest_within_reach(
      std::span<const ElementCandidate>(candidates), [](const ElementCandidate& c) { return double(c.key); },
      [&](const ElementCandidate& c, double) { return occlusion.visible(c.point); });
  if (!best) return std::nullopt;
  return candidates[*best].element;
}

std::optional<CageElement> picked_face(const FormEditState& state, const ViewRect& view, ScreenPoint p) {
  const auto face = render::pick_face_at(state.viewport, state.viewport.camera, screen_rect(view), p);
  // With 100 context faces, a hit on face 103 is cage face 3, while a hit on face 40 belongs to
  // the context and picks nothing. Testing before subtracting keeps the unsigned index from
  // wrapping.
  if (!face || *face < state.context_face_count) return std::nullopt;
  const std::uint32_t index = *face - state.context_face_count;
  if (index >= state.cage.faces.size()) return std::nullopt;
  return CageElement::face(index);
}

void zoom_by(render::Camera& camera, double factor) {
  camera.distance = float(std::clamp(double(camera.distance) * factor, kMinDistance, kMaxDistance));
}

// The depth handle follows the pointer's ray along the sketch normal, snapped to a step that reads
// well at the current zoom.
void drag_depth(FormEditState& state, const FormInput& in, const DepthHandle& h) {
  if (!in.pointer) return;
  const render::Camera& camera = state.viewport.camera;
  const render::Ray ray = render::screen_ray(camera, screen_rect(in.rect), *in.pointer);
  if (!ray.valid) return;
  const FormVec3 o{ray.origin[0], ray.origin[1], ray.origin[2]};
  const FormVec3 d{ray.direction[0], ray.direction[1], ray.direction[2]};
  const FormVec3& n = h.normal;
  const FormVec3 w = h.centroid - o;
  const auto dot = [](const FormVec3& a, const FormVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const double a = dot(n, n), b = dot(n, d), e = dot(d, d);
  const double den = a * e - b * b;
  if (std::abs(den) < 1e-12 * std::max(a * e, 1e-30)) return;
  // Parameter s of the point centroid + s * normal nearest to the pointer's ray. It counts in
  // lengths of the normal, as the handle's tip does, so the two agree even for a normal that is
  // not of unit length. With the centroid at the origin, normal (0, 0, 1) and a ray from (-5, 0,
  // 3) along x, s is 3. The test above leaves the depth alone when ray and normal are almost
  // parallel, where no single nearest point exists.
  const double s = (b * dot(d, w) - e * dot(n, w)) / den;
  const render::Point3f eye = render::camera_eye(camera);
  const FormVec3 to_eye = h.centroid - FormVec3{eye[0], eye[1], eye[2]};
  const double dist = camera.orthographic ? double(camera.distance) : std::sqrt(dot(to_eye, to_eye));
  // World size of one pixel at the sketch's centroid; the snapping step is derived from four of
  // them.
  const double pixel = 2.0 * std::tan(double(camera.fov_y) / 2.0) * dist / std::max(double(in.rect[3] - in.rect[1]), 1.0);
  const double base = 4.0 * pixel;
  double step = 0.01;
  if (std::isnormal(base) && base > 0) {
    const double k = std::pow(10.0, std::floor(std::log10(base)));
    const double r = base / k;
    // Rounds the step to 1, 2, 5 or 10 times a power of ten. A base of 0.03 gives k = 0.01 and r =
    // 3, so the step is 0.02, and s = 0.137 snaps to 0.14. A base that is zero or not finite keeps
    // the step of 0.01.
    step = k * (r < 1.5 ? 1 : r < 3.5 ? 2 : r < 7.5 ? 5 : 10);
  }
  const double value = step * std::round(s / step);
  // A depth of zero is not stored: near the sketch plane the last value stays until the pointer
  // reaches a full step on the other side. The comparison also turns away NaN.
  if (std::abs(value) > 1e-9) state.tool.extrude_distance = value;
}

// The Insert edge position follows the pointer's foot on the first selected edge.
void drag_edge_position(FormEditState& state, const FormInput& in) {
  if (!in.pointer) return;
  // The first edge in selection order sets the position, even when several are selected.
  const auto edge = std::find_if(state.selection.begin(), state.selection.end(),
                                 [](const CageElement& e) { return e.kind == Kind::Edge; });
  if (edge == state.selection.end() || edge->a >= state.cage.vertices.size() || edge->b >= state.cage.vertices.size())
    return;
  const ScreenPoint a = form_screen_point(state, in.rect, state.cage.vertices[edge->a]);
  const ScreenPoint b = form_screen_point(state, in.rect, state.cage.vertices[edge->b]);
  const float ex = b[0] - a[0], ey = b[1] - a[1];
  const float len2 = ex * ex + ey * ey;
  // An edge shorter than 4 pixels on screen would make the position jump with tiny movements.
  // Written as a negation, the test also rejects NaN.
  if (!(len2 >= 16.0f)) return;
  const float t = ((*in.pointer)[0] - a[0]) * ex / len2 + ((*in.pointer)[1] - a[1]) * ey / len2;
  // Measured from the edge's vertex a, and kept off both ends so that the new edge does not fall
  // on an existing vertex.
  state.tool.edge_position = std::clamp(double(t), 0.01, 0.99);
  // The frame's regular rebuild has already run before the drag, so this one lets the hover test
  // and the drawing use the new position.
  rebuild_insert_edge_preview(state);
}

void run_keys(FormEditState& state, const FormInput& in) {
  // Redo first: Ctrl+Shift+Z never falls back to undo.
  if (in.redo) (void)step_form_history(state, true);
  else if (in.undo) (void)step_form_history(state, false);
  // Ignored during a gizmo drag, so the elements being moved are not removed under it.
  if (in.delete_pressed && !state.selection.empty() && !state.drag) apply_form_tool(state, FormTool::Delete);
  if (in.escape_pressed) {
    // Escape works in two stages: the first press cancels the pending tool and keeps the
    // selection, the next one clears the selection.
    if (state.pending_tool) state.pending_tool.reset();
    else state.selection.clear();
  }
}

// Gives the pointer at most one target by testing in order of priority and letting each later test
// run only if the earlier ones failed. A depth or preview drag keeps its own flag set even when
// the pointer leaves the handle, which also holds back the other targets. During a gizmo drag
// nothing is tested.
void hover(FormEditState& state, const FormInput& in) {
  const bool over = in.pointer_over && in.pointer.has_value();
  const bool dragging = state.drag.has_value();
  // Without a pointer this is a placeholder; the tests below read it only when the pointer is over
  // the view.
  const ScreenPoint p = in.pointer.value_or(ScreenPoint{});
  const auto handle = extrude_depth_handle(state);
  state.depth_handle_hovered =
      state.depth_dragging ||
      (over && !dragging && handle &&
       distance2d(p, form_screen_point(state, in.rect, handle->tip)) <= pick_radius(in.touch_seen, 20, 10));
  state.hovered_sketch.reset();
  if (over && sketch_tool_pending(state) && !dragging && !state.depth_handle_hovered)
    state.hovered_sketch = sketch_under(state, in.rect, p, in.touch_seen);
  state.preview_hovered =
      !state.depth_handle_hovered &&
      (state.preview_dragging || (over && !dragging &&
                                  segments_distance(state, in.rect, p, state.insert_edge_preview) <=
                                      pick_radius(in.touch_seen, 18, 9)));
  const bool other = state.preview_hovered || state.depth_handle_hovered || state.hovered_sketch.has_value();
  state.hovered_handle = {};
  if (over && !dragging && !other) state.hovered_handle = gizmo_handle_at(state, in.rect, p, in.touch_seen);
  state.hovered_element.reset();
  if (over && !dragging && !other && state.hovered_handle.kind == GizmoHandleKind::None)
    state.hovered_element = pick_cage_element(state, in.rect, p, in.touch_seen);
}

// Decides what a drag takes hold of, from the point where the button went down and not from the
// current pointer, which may have moved on. The radii match those of hover, so what lights up is
// what gets grabbed. If nothing is grabbed, drag turns the camera.
void press(FormEditState& state, const FormInput& in) {
  if (!in.primary_drag_started || !in.press) return;
  const ScreenPoint p = *in.press;
  if (const auto h = extrude_depth_handle(state);
      h && distance2d(p, form_screen_point(state, in.rect, h->tip)) <= pick_radius(in.touch_seen, 20, 10)) {
    state.depth_dragging = true;
    return;
  }
  if (segments_distance(state, in.rect, p, state.insert_edge_preview) <= pick_radius(in.touch_seen, 18, 9)) {
    state.preview_dragging = true;
    return;
  }
  const GizmoHandle handle = gizmo_handle_at(state, in.rect, p, in.touch_seen);
  if (handle.kind != GizmoHandleKind::None) (void)begin_gizmo_drag(state, handle, in.rect, p, in.alt);
}

void drag(FormEditState& state, const FormInput& in) {
  // During a gesture the camera already follows the fingers, so the same movement must not also
  // orbit or drag.
  if (!in.primary_dragging || in.gesture) return;
  const float dx = in.motion[0], dy = in.motion[1];
  if (state.depth_dragging) {
    // Depth and preview drags are recomputed from the pointer's position, whereas the gizmo and
    // the orbit use the motion since the last frame.
    if (const auto h = extrude_depth_handle(state)) drag_depth(state, in, *h);
  } else if (state.preview_dragging) {
    drag_edge_position(state, in);
  } else if (state.drag) {
    apply_gizmo_drag(state, in.rect, dx, dy);
  } else if (dx != 0.0f || dy != 0.0f) {
    render::camera_orbit_z_up(state.viewport.camera, -0.008f * dx, 0.008f * dy);
  }
}

void clicks(FormEditState& state, const FormInput& in) {
  const bool additive = in.multi_select || in.shift || in.ctrl;
  // A sketch click fills a slot of the pending tool and returns, so the cage selection stays as it
  // was.
  if (in.primary_clicked && state.hovered_sketch && sketch_tool_pending(state)) {
    (void)assign_clicked_sketch(state, *state.hovered_sketch);
    return;
  }
  if (in.primary_double_clicked) {
    if (state.hovered_element && state.hovered_element->kind == Kind::Edge)
      select_clicked_loop(state, *state.hovered_element);
    // Returning here keeps a click reported in the same frame from replacing the loop with a
    // single edge.
    return;
  }
  if (!in.primary_clicked) return;
  // Over a handle or preview no element is hovered, so going on would count as a click on empty
  // space and clear the selection.
  if (state.hovered_handle.kind != GizmoHandleKind::None || state.preview_hovered || state.depth_handle_hovered) return;
  select_clicked(state, state.hovered_element, additive);
}

// Converts cage faces to viewport face numbers, the reverse of picked_face: with 100 context
// faces, cage face 3 becomes 103. A hovered face that is already selected is not highlighted as
// well.
void face_sets(FormEditState& state) {
  std::vector<std::uint32_t> selected, hovered;
  const std::size_t faces = state.cage.faces.size();
  for (const CageElement& e : state.selection)
    if (e.kind == Kind::Face && e.a < faces) selected.push_back(state.context_face_count + e.a);
  if (state.hovered_element && state.hovered_element->kind == Kind::Face && state.hovered_element->a < faces &&
      std::find(state.selection.begin(), state.selection.end(), *state.hovered_element) == state.selection.end()) {
    // Shows the whole connected body in advance, because a click under this filter takes all of
    // it.
    if (state.selection_filter == SelectionFilter::Body) {
      for (std::uint32_t f : freeform::connected_cage_faces(state.cage, state.hovered_element->a))
        hovered.push_back(state.context_face_count + f);
    } else {
      hovered.push_back(state.context_face_count + state.hovered_element->a);
    }
  }
  state.viewport.marked_faces = std::move(selected);
  state.viewport.highlighted_faces = std::move(hovered);
}

}  // namespace

// Null for a slot out of range, an empty slot, or one whose sketch is no longer listed. The
// pointer refers into state.sketches, so it must not be kept across a change to that list.
const ReferenceSketch* slot_sketch(const FormEditState& state, std::size_t slot) {
  if (slot >= state.sketch_slots.size() || !state.sketch_slots[slot]) return nullptr;
  for (const ReferenceSketch& s : state.sketches)
    if (s.feature == *state.sketch_slots[slot]) return &s;
  return nullptr;
}

// Passing an earlier result as start carries the sum on over several sketches; dividing by count
// is left to the caller, who must check for zero.
PointSum sum_points(std::span<const SketchPolyline> lines, PointSum start) {
  for (const SketchPolyline& line : lines)
    for (const FormVec3& p : line.points) start.sum = start.sum + p, ++start.count;
  return start;
}

std::optional<DepthHandle> extrude_depth_handle(const FormEditState& state) {
  if (state.pending_tool != FormTool::Extrude) return std::nullopt;
  const ReferenceSketch* sketch = slot_sketch(state, 0);
  if (sketch == nullptr) return std::nullopt;
  const PointSum points = sum_points(sketch->polylines, {});
  if (points.count == 0) return std::nullopt;
  DepthHandle h;
  // The mean of the sketch's points, not the centre of its area: more points on one side pull the
  // handle towards that side.
  h.centroid = points.sum * (1.0 / double(points.count));
  h.normal = sketch->normal;
  h.tip = h.centroid + sketch->normal * state.tool.extrude_distance;
  return h;
}

// Kinds are tried in a fixed order: a vertex within reach wins over an edge even when the edge is
// closer, and a face is taken only when neither is found. The filter decides which kinds may be
// returned.
std::optional<CageElement> pick_cage_element(const FormEditState& state, const ViewRect& view, ScreenPoint p,
                                             bool touch) {
  const SelectionFilter filter = state.selection_filter;
  const bool vertices = filter == SelectionFilter::All || filter == SelectionFilter::Vertices;
  const bool edges = filter == SelectionFilter::All || filter == SelectionFilter::Edges;
  const bool faces = filter == SelectionFilter::All || filter == SelectionFilter::Faces || filter == SelectionFilter::Body;
  const float vertex_radius = pick_radius(touch, 16, 8), edge_radius = pick_radius(touch, 12, 6);
  const Cage& cage = state.cage;

  std::vector<ElementCandidate> candidates;
  if (state.display_mode != FormDisplayMode::Smooth) {
    // Every element is seen: no occlusion.
    if (vertices) {
      for (std::uint32_t v = 0; v < cage.vertices.size(); ++v)
        if (const float d = distance2d(p, form_screen_point(state, view, cage.vertices[v]));
            tessellate::within_radius(d, vertex_radius))
          candidates.push_back({CageElement::vertex(v), d, cage.vertices[v]});
      if (const auto found = nearest_element(candidates, {})) return found;
    }
    if (edges) {
      candidates.clear();
      for (const freeform::EdgeKey& k : freeform::build_cage_topology(cage).edges) {
        if (k.lo >= cage.vertices.size() || k.hi >= cage.vertices.size()) continue;
        const float d = segment_foot(p, form_screen_point(state, view, cage.vertices[k.lo]),
                                     form_screen_point(state, view, cage.vertices[k.hi]))
                            .first;
        if (tessellate::within_radius(d, edge_radius))
          candidates.push_back({CageElement::edge(k.lo, k.hi), d, cage.vertices[k.lo]});
      }
      if (const auto found = nearest_element(candidates, {})) return found;
    }
    return faces ? picked_face(state, view, p) : std::nullopt;
  }

  // Smooth: the cage lies on its surface, which hides what is behind it.
  Occlusion occlusion;
  const render::MeshHit hit = render::pick_at(state.viewport, state.viewport.camera, screen_rect(view), p);
  if (hit.found) {
    const double diagonal = cage.vertices.empty() ? 0.0 : freeform::bounding_diagonal(cage.vertices);
    // Vertices and curves lie on the surface itself, so without a margin rounding could hide them.
    // For a hit at 10 and a diagonal of 5 the limit is 10.1: a point at 10.05 is kept, one at 12
    // is dropped.
    const double tolerance = cage.vertices.empty() ? 0.02 : 0.02 * std::max(diagonal, 1e-9);
    occlusion = {true, double(hit.distance) + tolerance, render::camera_eye(state.viewport.camera)};
  }
  if (vertices) {
    // Smooth mode picks a vertex where it sits on the surface, not at its cage position. The
    // smaller count guards against surface points that do not match the cage in number.
    const std::size_t n = std::min(state.vertex_surface_points.size(), cage.vertices.size());
    for (std::uint32_t v = 0; v < n; ++v) {
      const FormVec3& q = state.vertex_surface_points[v];
      if (const float d = distance2d(p, form_screen_point(state, view, q)); tessellate::within_radius(d, vertex_radius))
        candidates.push_back({CageElement::vertex(v), d, q});
    }
    if (const auto found = nearest_element(candidates, occlusion)) return found;
  }
  // Vertices within reach but all hidden are still in the list and must not compete with the
  // edges.
  candidates.clear();
  const render::OrbitCamera& camera = state.viewport.camera;
  for (const auto& [key, segments] : state.edge_curves)
    for (const auto& [a, b] : segments) {
      // The part in front of the eye, as drawn: an end behind it would flip through the projection.
      const auto shown = render::project_segment(camera, screen_rect(view), narrowed(a), narrowed(b));
      if (!shown) continue;
      const auto [d, t] = segment_foot(p, shown->first, shown->second);
      if (!tessellate::within_radius(d, edge_radius)) continue;
      const auto [t0, t1] = kept_part(camera, view, a, b);
      // The foot t refers to the visible part only, so it is mapped back to the full segment: with
      // 0.5 to 1 kept, t = 0.5 gives 0.75. The resulting point serves the occlusion test.
      candidates.push_back({CageElement::edge(key[0], key[1]), d, a + (b - a) * (t0 + (t1 - t0) * double(t))});
    }
  if (const auto edge = nearest_element(candidates, occlusion); edge && edges) return edge;
  return faces ? picked_face(state, view, p) : std::nullopt;
}

// The order of the calls matters, since each stage reads what the earlier ones stored in the
// state. Returns false when the view is too small to work in; the keys and pointer input of that
// frame are then not handled.
bool form_view_step(FormEditState& state, const FormInput& in) {
  state.viewport.camera.orthographic = in.orthographic;
  if (state.display_dirty) rebuild_form_display(state);
  const float w = in.rect[2] - in.rect[0], h = in.rect[3] - in.rect[1];
  if (!(w >= 8.0f && h >= 8.0f)) return false;
  state.viewport_rect = in.rect;
  state.viewport.rect = screen_rect(in.rect);

  run_keys(state, in);
  // After the keys, which may change the cage or the selection, and before press, which tests
  // against these segments.
  rebuild_insert_edge_preview(state);
  press(state, in);
  if (in.gesture) {
    render::Camera& camera = state.viewport.camera;
    if (in.gesture->translation[0] != 0.0f || in.gesture->translation[1] != 0.0f)
      render::camera_pan(camera, in.gesture->translation[0], in.gesture->translation[1], h);
    // A gesture zoom of 2 halves the camera distance. The test keeps zero and infinity out of the
    // division.
    if (std::isnormal(in.gesture->zoom) && in.gesture->zoom > 0) zoom_by(camera, 1.0 / in.gesture->zoom);
  }
  drag(state, in);
  // Comes after drag, so the last movement is applied before the drag ends, and before hover,
  // which then sees no drag in progress.
  if (in.primary_drag_stopped) {
    state.preview_dragging = false;
    state.depth_dragging = false;
    if (state.drag) end_gizmo_drag(state, in.alt);
  }
  if (in.pan_dragging && (in.motion[0] != 0.0f || in.motion[1] != 0.0f))
    render::camera_pan(state.viewport.camera, in.motion[0], in.motion[1], h);
  // A wheel value of 100 gives a factor of 0.85 and brings the camera closer. A very large one
  // makes the factor negative, which zoom_by turns into the minimum distance.
  if (in.pointer_over && in.wheel != 0.0f) zoom_by(state.viewport.camera, 1.0 - 0.0015 * in.wheel);
  rebuild_creation_preview(state);
  hover(state, in);
  clicks(state, in);
  // Keys, drags and clicks may have changed the cage since the first rebuild. The face sets come
  // last so that they use the final selection and face counts.
  if (state.display_dirty) rebuild_form_display(state);
  face_sets(state);
  return true;
}

}  // namespace vx::app
