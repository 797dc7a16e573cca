#include "render/widget_input.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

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

HoverKey hover_key(const Viewport& v, const Matrix4f& m, Point2f p, float w, float h) {
  HoverKey key;
  std::uint32_t n = 0;  // counted aside: a count kept in the key would be read back after every word
  const auto push = [&](std::uint32_t word) { key.words[n++] = word; };
  // The pointer first: under a moving pointer the comparison ends there.
  for (float f : {p[0], p[1], w, h}) push(std::bit_cast<std::uint32_t>(f));
  for (float f : m) push(std::bit_cast<std::uint32_t>(f));
  push(static_cast<std::uint32_t>(v.mesh_generation));
  push(static_cast<std::uint32_t>(v.mesh_generation >> 32));
  push(static_cast<std::uint32_t>(v.edge_polylines.size()));
  push(static_cast<std::uint32_t>(v.hidden_edges.size()));
  push(static_cast<std::uint32_t>(v.hidden_faces.size()));
  push(static_cast<std::uint32_t>(v.display_mode));
  push(static_cast<std::uint32_t>(v.pick_edges) + 2u * static_cast<std::uint32_t>(v.pick_faces));
  if (v.clip_plane) {
    for (float f : v.clip_plane->normal) push(std::bit_cast<std::uint32_t>(f));
    push(std::bit_cast<std::uint32_t>(v.clip_plane->offset));
  }
  key.size = n;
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
      const Matrix4f& m = kept_projection(camera, w / std::max(h, 1.0f));
      // By their bytes, eight at a time and without a call: this runs on every move.
      bool still = v.hover_matrix.size() == 16;
      if (still) {
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i < 16; i += 2) {
          std::uint64_t a, b;
          std::memcpy(&a, v.hover_matrix.data() + i, 8);
          std::memcpy(&b, m.data() + i, 8);
          differ |= a ^ b;
        }
        still = differ == 0;
      }
      if (still) {
        // Compared and kept in place: a pointer move allocates nothing once the kept key has its room.
        const HoverKey key = hover_key(v, m, p, w, h);
        const std::span<const std::uint32_t> words(key.words.data(), key.size);
        // Word by word from the pointer's: a move differs in the first, and a library compare was dearer.
        bool same = v.hover_key && v.hover_key->size() == words.size();
        for (std::size_t i = 0; same && i < words.size(); ++i) same = (*v.hover_key)[i] == words[i];
        if (!same) {
          pick_hover(v, in.rect, p, v.hover);
          if (!v.hover_key) v.hover_key.emplace();
          v.hover_key->assign(words.begin(), words.end());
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
