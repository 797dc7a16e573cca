#include "render/widget_input.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "render/picking.hpp"
#include "render/camera_orbit.hpp"

namespace vx::render {

namespace {

void reset_hover(Viewport& v) {
  v.hover_key.reset();
  v.hover.reset();
}

// The camera's floats, laid out without a gap before its projection flag.
constexpr std::size_t kCameraFloats = offsetof(OrbitCamera, orthographic) / sizeof(float);
static_assert(kCameraFloats == 10 && offsetof(OrbitCamera, target) == 0);
// The view-projection, the camera's floats, its flag and the aspect, as `viewport_input` keeps them.
constexpr std::size_t kKeptView = 16 + kCameraFloats + 2;

}  // namespace

void clicked_edge_to_face(Viewport& viewport, const std::vector<ModelPick>& before) {
  std::vector<ModelPick>& picks = viewport.selection.picks;
  const auto edge = std::ranges::find_if(picks, [&](const ModelPick& p) {
    return p.kind == tessellate::kEdgePick && std::ranges::find(before, p) == before.end();
  });
  if (edge == picks.end()) return;
  const MeshHit& hit = viewport.last_click_hit;
  const ModelPick face = face_pick(hit.face);
  if (hit.found && std::ranges::find(picks, face) == picks.end()) *edge = face;
  else picks.erase(edge);
}

void select_pick(SelectionSet& selection, std::optional<ModelPick> pick, bool additive) {
  auto& picks = selection.picks;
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

bool keep_hover_key(std::vector<std::uint32_t>& kept, const Viewport& v, const float* m, Point2f p, float w,
                    float h) {
  const std::size_t size = v.clip_plane ? 31 : 27;
  const bool fresh = kept.size() != size;
  if (fresh) kept.resize(size);
  // Compared and written word by word in one pass, in place: a key made aside, compared, then copied in
  // cost a call and a second pass on every move.
  std::uint32_t* k = kept.data();
  std::uint32_t differ = 0;
  std::size_t n = 0;  // counted aside: a count kept in the key would be read back after every word
  const auto put = [&](std::uint32_t word) {
    differ |= k[n] ^ word;
    k[n++] = word;
  };
  for (float f : {p[0], p[1], w, h}) put(std::bit_cast<std::uint32_t>(f));
  for (std::size_t i = 0; i < 16; ++i) put(std::bit_cast<std::uint32_t>(m[i]));
  put(static_cast<std::uint32_t>(v.mesh_generation));
  put(static_cast<std::uint32_t>(v.mesh_generation >> 32));
  put(static_cast<std::uint32_t>(v.edge_polylines.size()));
  put(static_cast<std::uint32_t>(v.hidden_edges.size()));
  put(static_cast<std::uint32_t>(v.hidden_faces.size()));
  put(static_cast<std::uint32_t>(v.display_mode));
  put(static_cast<std::uint32_t>(v.pick_edges) + 2u * static_cast<std::uint32_t>(v.pick_faces));
  if (v.clip_plane) {
    for (float f : v.clip_plane->normal) put(std::bit_cast<std::uint32_t>(f));
    put(std::bit_cast<std::uint32_t>(v.clip_plane->offset));
  }
  return fresh || differ != 0;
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
    // A float at a time (volatile: never merged into one wider read), as callers write them one by one:
    // a wider read of two fresh writes waits for both to reach the cache, a stall on every move.
    Point2f p{static_cast<const volatile float&>((*in.hover_position)[0]),
              static_cast<const volatile float&>((*in.hover_position)[1])};
    if (in.layer) {
      p = {(p[0] - in.layer->translation[0]) / in.layer->scale, (p[1] - in.layer->translation[1]) / in.layer->scale};
    }
    if (in.any_down) {
      if (in.dragged || v.drag_anchor) reset_hover(v);
    } else if (in.dragged) {
      reset_hover(v);
    } else {
      // The previous frame's view-projection, then the camera's floats, its projection flag and the
      // aspect it was made for: the same camera and aspect, bit for bit, make the same matrix, so that a
      // pointer moving over a still view neither asks for the matrix nor compares it.
      const float aspect = w / std::max(h, 1.0f);
      const float orthographic = camera.orthographic ? 1.0f : 0.0f;
      std::vector<float>& kept = v.hover_matrix;
      bool still = kept.size() == kKeptView && std::memcmp(kept.data() + 16, &camera, kCameraFloats * 4) == 0 &&
                   std::memcmp(kept.data() + 16 + kCameraFloats, &orthographic, 4) == 0 &&
                   std::memcmp(kept.data() + 17 + kCameraFloats, &aspect, 4) == 0;
      if (!still) {
        const Matrix4f& m = kept_projection(camera, aspect);
        // By their bytes, eight at a time and without a call.
        still = kept.size() == kKeptView;
        if (still) {
          std::uint64_t differ = 0;
          for (std::size_t i = 0; i < 16; i += 2) {
            std::uint64_t a, b;
            std::memcpy(&a, kept.data() + i, 8);
            std::memcpy(&b, m.data() + i, 8);
            differ |= a ^ b;
          }
          still = differ == 0;
        }
        kept.resize(kKeptView);
        std::memcpy(kept.data(), m.data(), sizeof(m));
        std::memcpy(kept.data() + 16, &camera, kCameraFloats * 4);
        kept[16 + kCameraFloats] = orthographic;
        kept[17 + kCameraFloats] = aspect;
      }
      if (still) {
        // A pointer move allocates nothing once the kept key has its room.
        if (!v.hover_key) v.hover_key.emplace();
        if (keep_hover_key(*v.hover_key, v, kept.data(), p, w, h)) pick_hover(v, in.rect, p, v.hover);
      } else {
        // The key is forgotten with the hover: a view turned away and back to the very same camera under
        // a still pointer made the same key again, and the hover it had reset was never picked again.
        if (v.hover_key) v.hover_key->clear();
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
    // A picker of faces only turns the edge into the face beside it, though the ray passed just past it.
    v.last_click_hit = edge && !hit.found ? face_hit_near(v, camera, in.rect, c) : hit;
    select_pick(v.selection, pick, additive);
  }
  return result;
}

}  // namespace vx::render
