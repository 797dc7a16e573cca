/*
 * Projects the gizmo's handles from world space to screen points and finds the one under a point.
 * Sizes start from gizmo_length, which turns 85 pixels at the pivot into a world length, and
 * gizmo_layout places the handles as fractions of it. gizmo_handle_at lays the gizmo out afresh
 * and tests that result, so a handle moved in gizmo_layout is picked at its new place too. The
 * pick radii and the order of precedence between handles are in gizmo_handle_at alone.
 */
#include "app/form/gizmo_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "freeform/vec3.hpp"
#include "render/camera_ops.hpp"
#include "render/circle_samples.hpp"

namespace vx::app {
namespace {

using freeform::Vec3;
using freeform::operator+;
using freeform::operator-;
using freeform::operator*;
using HK = GizmoHandleKind;

float distance2d(ScreenPoint a, ScreenPoint b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// Distance to the nearest point of the segment, ends included: from (13, 4) to the segment (0,
// 0)-(10, 0), t is 1.3, clamped to 1, and the result is 5.
float segment_distance(ScreenPoint x, ScreenPoint a, ScreenPoint b) {
  const float ex = b[0] - a[0], ey = b[1] - a[1];
  const float len2 = ex * ex + ey * ey;
  float t = 0.0f;
  // An axis seen end-on projects to almost a point; t then stays 0 and the distance is taken to
  // `a`, without dividing by zero.
  if (len2 > 1e-6f) t = std::clamp(((x[0] - a[0]) * ex + (x[1] - a[1]) * ey) / len2, 0.0f, 1.0f);
  return distance2d(x, {a[0] + t * ex, a[1] + t * ey});
}

// The point must lie on the same side of all four edges. Either sign will do, because the corners
// run clockwise or anticlockwise on screen depending on where the camera stands.
bool inside(const std::array<ScreenPoint, 4>& q, ScreenPoint x) {
  bool all_pos = true, all_neg = true;
  for (std::size_t k = 0; k < 4; ++k) {
    const ScreenPoint a = q[k], b = q[(k + 1) % 4];
    const float c = (b[0] - a[0]) * (x[1] - a[1]) - (b[1] - a[1]) * (x[0] - a[0]);
    all_pos &= c >= 0.0f;
    all_neg &= c <= 0.0f;
  }
  return all_pos || all_neg;
}

bool shows(ShownHandles shown, HK kind) {
  switch (shown) {
    case ShownHandles::All: return true;
    case ShownHandles::Move: return kind == HK::MoveAxis || kind == HK::MovePlane || kind == HK::MoveView;
    case ShownHandles::Rotate: return kind == HK::Rotate;
    case ShownHandles::Scale: return kind == HK::ScaleAxis || kind == HK::ScaleUniform || kind == HK::ScaleExtent;
  }
  return false;
}

}  // namespace

// With a 90 degree field of view, depth 10 and a view 1000 pixels high, one pixel is 2 * 10 / 1000
// = 0.02 units, so the length is 1.7. An orthographic view has the same scale at any depth, hence
// the camera's distance instead of the pivot's. The height is held to at least 1 so that a
// collapsed view does not divide by zero.
double gizmo_length(const FormEditState& state, const ViewRect& view, const FormVec3& pivot) {
  const render::OrbitCamera& camera = state.viewport.camera;
  const render::Point3f eye = render::camera_eye(camera);
  const double depth = camera.orthographic ? camera.distance : freeform::distance({eye[0], eye[1], eye[2]}, pivot);
  const double px = std::tan(camera.fov_y * 0.5) * 2.0 * depth / std::max(view[3] - view[1], 1.0f);
  return 85.0 * px;
}

GizmoLayout gizmo_layout(const FormEditState& state, const ViewRect& view, const GizmoFrame& frame,
                         const std::optional<ScaleDragShown>& scale_drag) {
  GizmoLayout out;
  const Vec3 P = frame.pivot;
  const double L = gizmo_length(state, view, P);
  const auto at = [&](const Vec3& p) { return form_screen_point(state, view, p); };
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3& a = frame.axes[i];
    out.arrows[i] = {at(P + a * (0.36 * L)), at(P + a * L)};
    // The two other axes in cyclic order, so square i is the one spanned without axis i: square 1
    // uses axes 2 and 0.
    const Vec3& u = frame.axes[(i + 1) % 3];
    const Vec3& v = frame.axes[(i + 2) % 3];
    out.squares[i] = {at(P + u * (0.24 * L) + v * (0.24 * L)), at(P + u * (0.42 * L) + v * (0.24 * L)),
                      at(P + u * (0.42 * L) + v * (0.42 * L)), at(P + u * (0.24 * L) + v * (0.42 * L))};
  }
  // When this is skipped, the arcs stay empty and the cubes unset, and picking finds neither.
  if (frame.handle_set == 2 || state.shown_handles == ShownHandles::Rotate || state.shown_handles == ShownHandles::Scale) {
    for (std::size_t i = 0; i < 3; ++i) {
      const Vec3& u = frame.axes[(i + 1) % 3];
      const Vec3& v = frame.axes[(i + 2) % 3];
      std::vector<std::pair<render::Point3d, render::Point2f>> arc;
      // ViewRect holds right and bottom edges, while this rectangle takes width and height.
      render::gizmo_arc(state.viewport.camera, render::ScreenRect{view[0], view[1], view[2] - view[0], view[3] - view[1]},
                        P, L, u, v, 0, 16, arc);
      for (const auto& [lever, point] : arc) out.arcs[i].push_back({lever, point});
      double d = 1.25 * L;
      // Only the cube being dragged follows the pointer; the others rest at 1.25 L, about 106
      // pixels out.
      if (scale_drag && scale_drag->handle.kind == HK::ScaleAxis && scale_drag->handle.axis == i) d = scale_drag->distance;
      out.cubes[i] = GizmoLayout::Placed{d, at(P + frame.axes[i] * d)};
    }
    out.rotate_scale_laid_out = true;
  }
  if (frame.tag == GizmoFrame::Tag::Extent) {
    out.extent_handles_present = true;
    // Back from the axis length to world units per pixel, which keeps the handles 22 pixels beyond
    // the selection's extent at any zoom.
    const double px = L / 85.0;
    for (int side = 0; side < 2; ++side) {
      double d = frame.half_extent + 22.0 * px;
      if (scale_drag && scale_drag->handle.kind == HK::ScaleExtent && scale_drag->handle.side == (side == 1))
        d = scale_drag->distance;
      out.extent_handles[side] = {d, at(P + frame.extent_direction * (side == 1 ? d : -d))};
    }
  }
  out.pivot_point = at(P);
  return out;
}

// Tests run from the centre outwards, and the first group with a hit wins. No scale drag is passed
// to the layout, so handles are tested at their resting places.
GizmoHandle gizmo_handle_at(const FormEditState& state, const ViewRect& view, ScreenPoint x, bool touch_seen) {
  const GizmoFrame frame = gizmo_frame(state);
  if (frame.tag == GizmoFrame::Tag::None) return {};
  const GizmoLayout g = gizmo_layout(state, view, frame, std::nullopt);
  const float s = touch_seen ? 2.0f : 1.0f;
  const ShownHandles shown = state.shown_handles;
  const float d0 = distance2d(x, g.pivot_point);
  GizmoHandle found;
  const bool move = shown == ShownHandles::All || shown == ShownHandles::Move;
  const bool rotate = shown == ShownHandles::All || shown == ShownHandles::Rotate;
  const bool scale = shown == ShownHandles::All || shown == ShownHandles::Scale;
  if (move && d0 < 9 * s) {
    found = {HK::MoveView, false, 0};
  } else if (g.rotate_scale_laid_out && scale && std::abs(d0 - 20.0f) < 5 * s) {
    found = {HK::ScaleUniform, false, 0};
  } else if (g.extent_handles_present && distance2d(x, g.extent_handles[0].point) < 9 * s) {
    found = {HK::ScaleExtent, false, 0};
  } else if (g.extent_handles_present && distance2d(x, g.extent_handles[1].point) < 9 * s) {
    found = {HK::ScaleExtent, true, 0};
  } else {
    for (std::uint8_t i = 0; i < 3 && found.kind == HK::None; ++i)
      if (g.cubes[i] && distance2d(x, g.cubes[i]->point) < 9 * s) found = {HK::ScaleAxis, false, i};
  }
  if (found.kind == HK::None) {
    // The nearest arrow or arc within reach; a later one must be strictly nearer, so arrows win ties.
    float best = std::numeric_limits<float>::infinity();
    const auto consider = [&](float d, GizmoHandle h) {
      if (d < 10 * s && d < best) best = d, found = h;
    };
    for (std::uint8_t i = 0; i < 3 && move; ++i)
      consider(segment_distance(x, g.arrows[i][0], g.arrows[i][1]), {HK::MoveAxis, false, i});
    // Written as k + 1 < size() because size() - 1 would wrap around for an empty arc.
    for (std::uint8_t i = 0; i < 3 && rotate; ++i)
      for (std::size_t k = 0; k + 1 < g.arcs[i].size(); ++k)
        consider(segment_distance(x, g.arcs[i][k].point, g.arcs[i][k + 1].point), {HK::Rotate, false, i});
  }
  // Squares are areas, so they come last: an arrow or arc crossing one can still be picked.
  if (found.kind == HK::None)
    for (std::uint8_t i = 0; i < 3; ++i)
      if (inside(g.squares[i], x)) {
        found = {HK::MovePlane, false, i};
        break;
      }
  // Extent handles, cubes and squares were tested without regard to `shown`; a hidden one ends
  // here as no handle.
  if (found.kind != HK::None && !shows(shown, found.kind)) return {};
  return found;
}

}  // namespace vx::app
