#include "render/widget_input.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "render/picking.hpp"
#include "render/camera_orbit.hpp"

namespace vx::render {

namespace {

void reset_hover(Viewport& v) {
  v.hover_key.reset();
  v.hover.reset();
}

void select(Viewport& v, std::optional<ModelPick> pick, bool additive) {
  auto& picks = v.selection.picks;
  if (!pick) {
    if (!additive) picks.clear();
    return;
  }
  if (!additive) {
    picks = {*pick};
    return;
  }
  if (auto it = std::find(picks.begin(), picks.end(), *pick); it != picks.end()) picks.erase(it);
  else picks.push_back(*pick);
}

}  // namespace

std::vector<std::uint32_t> hover_key(const Viewport& v, const Matrix4f& m, Point2f p, float w, float h) {
  std::vector<std::uint32_t> key;
  key.reserve(31);
  for (float f : m) key.push_back(std::bit_cast<std::uint32_t>(f));
  for (float f : {p[0], p[1], w, h}) key.push_back(std::bit_cast<std::uint32_t>(f));
  key.push_back(static_cast<std::uint32_t>(v.mesh_generation));
  key.push_back(static_cast<std::uint32_t>(v.mesh_generation >> 32));
  key.push_back(static_cast<std::uint32_t>(v.edge_polylines.size()));
  key.push_back(static_cast<std::uint32_t>(v.hidden_edges.size()));
  key.push_back(static_cast<std::uint32_t>(v.hidden_faces.size()));
  key.push_back(static_cast<std::uint32_t>(v.display_mode));
  key.push_back(static_cast<std::uint32_t>(v.pick_edges) + 2u * static_cast<std::uint32_t>(v.pick_faces));
  if (v.clip_plane) {
    for (float f : v.clip_plane->normal) key.push_back(std::bit_cast<std::uint32_t>(f));
    key.push_back(std::bit_cast<std::uint32_t>(v.clip_plane->offset));
  }
  return key;
}

ViewportInputResult viewport_input(Viewport& v, const ViewportInput& in) {
  ViewportInputResult result;
  const float w = in.rect.width, h = in.rect.height;
  if (!(w >= kMinViewSize) || !(h >= kMinViewSize)) return result;
  result.shown = true;
  OrbitCamera& camera = v.camera;

  // Touch gestures take over from the pointer while they last.
  bool gesture = false;
  if ((in.hovered || in.dragged) && in.gesture) {
    gesture = true;
    const auto& g = *in.gesture;
    if (g.translation[0] != 0.0f || g.translation[1] != 0.0f) camera_pan(camera, g.translation[0], g.translation[1], h);
    if (std::isfinite(g.zoom) && g.zoom > 0.0f)
      camera.distance = std::clamp(camera.distance / g.zoom, kMinDistance, kMaxDistance);
  }

  Point2f delta{0.0f, 0.0f};
  if (!gesture && in.pointer && in.press_origin && in.pressed_here) {
    const Point2f p = *in.pointer, o = *in.press_origin;
    bool moving = true;
    if (!v.drag_anchor) {
      if (std::hypot(p[0] - o[0], p[1] - o[1]) >= kDragThreshold) v.drag_anchor = o;
      else moving = false;
    }
    if (moving) {
      delta = {p[0] - (*v.drag_anchor)[0], p[1] - (*v.drag_anchor)[1]};
      v.drag_anchor = p;
    }
  } else {
    v.drag_anchor.reset();
  }

  if (delta[0] != 0.0f || delta[1] != 0.0f) {
    if (in.secondary_or_middle_down) {
      camera_pan(camera, delta[0], delta[1], h);
    } else if (in.primary_down && !v.primary_drag_reserved && !in.ctrl) {
      if (in.shift || v.primary_drag_pans) camera_pan(camera, delta[0], delta[1], h);
      else camera_orbit_z_up(camera, -kOrbitPerPoint * delta[0], kOrbitPerPoint * delta[1]);
    }
  }

  if (in.hovered && in.scroll != 0.0f)
    camera.distance = std::clamp(camera.distance * (1.0f - kZoomPerPoint * in.scroll), kMinDistance, kMaxDistance);

  if (!in.hovered || !in.hover_position) {
    reset_hover(v);
  } else {
    Point2f p = *in.hover_position;
    if (in.layer) {
      p = {(p[0] - in.layer->translation[0]) / in.layer->scale, (p[1] - in.layer->translation[1]) / in.layer->scale};
    }
    if (in.any_down) {
      if (in.dragged || v.drag_anchor) reset_hover(v);
    } else if (in.dragged) {
      reset_hover(v);
    } else {
      const Matrix4f m = projection_matrix(camera, w / std::max(h, 1.0f));
      std::vector<std::uint32_t> key = hover_key(v, m, p, w, h);
      const bool still = v.hover_matrix.size() == 16 &&
                         std::memcmp(v.hover_matrix.data(), m.data(), sizeof(float) * 16) == 0;
      if (still) {
        if (v.hover_key != key) {
          v.hover = pick_hover(v, in.rect, p);
          v.hover_key = std::move(key);
        }
      } else {
        v.hover_matrix.assign(m.begin(), m.end());
        v.hover.reset();
        result.repaint_soon = true;
      }
    }
  }

  if (in.clicked && in.click_position && !std::isnan((*in.click_position)[0]) &&
      !std::isnan((*in.click_position)[1])) {
    const Point2f c = *in.click_position;
    const bool additive = in.multi_select || in.shift || in.ctrl;
    const Ray ray = screen_ray(camera, in.rect, c);
    const MeshHit hit = viewport_ray_hit(v, ray);
    const auto edge = pick_edge_at(v, camera, in.rect, c);
    std::optional<ModelPick> pick;
    if (edge) pick = edge_pick(*edge);
    else if (hit.found) pick = face_pick(hit.face);
    v.last_click_hit = hit;
    select(v, pick, additive);
  }
  return result;
}

}  // namespace vx::render
