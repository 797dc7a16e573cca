#pragma once
// One view's world-to-screen projection with its matrix made once, for searches that project many points
// under one pointer position. Gives the same points as render::visible_point and render::project_segment.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "render/camera_ops.hpp"
#include "render/projection.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::app {

class ScreenProjector {
 public:
  ScreenProjector(const render::OrbitCamera& camera, const render::ScreenRect& rect, float pixels_per_point = 1.0f)
      : matrix_(render::projection_matrix(camera, rect.width / std::max(rect.height, 1.0f))),
        rect_(rect),
        near_(camera.orthographic ? 0.0f : std::max(camera.near, 1e-6f)),
        perspective_(!camera.orthographic),
        frustum_(render::view_frustum(camera, rect, pixels_per_point)) {}

  const render::Matrix4f& matrix() const { return matrix_; }
  const render::ScreenRect& rect() const { return rect_; }
  // The view as the view-dependent curve samplers see it.
  const kernel::traits::ViewFrustum& frustum() const { return frustum_; }
  // The view as the tessellation helpers take it: this matrix, made for this rectangle's aspect.
  tessellate::ScreenView screen_view() const {
    tessellate::ScreenView view;
    view.projection = [m = matrix_](float) {
      tessellate::ProjectionMatrix columns{};
      for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t r = 0; r < 4; ++r) columns[c][r] = m[c * 4 + r];
      return columns;
    };
    view.rect_min = {rect_.x, rect_.y};
    view.rect_max = {rect_.x + rect_.width, rect_.y + rect_.height};
    return view;
  }

  // None for a point on or behind the camera plane.
  std::optional<render::Point2f> visible(render::Point3f p) const {
    const Clip c = clip(p);
    if (!(c[3] > 1e-6f)) return std::nullopt;
    return screen(c);
  }

  // The segment cut at the near plane in perspective; none when it lies wholly before it.
  std::optional<std::pair<render::Point2f, render::Point2f>> segment(render::Point3f a, render::Point3f b) const {
    Clip ca = clip(a), cb = clip(b);
    if (perspective_) {
      if (ca[3] < near_ && cb[3] < near_) return std::nullopt;
      const auto toward = [](const Clip& from, const Clip& to, float t) {
        Clip r{};
        for (int i = 0; i < 4; ++i) r[i] = to[i] + t * (from[i] - to[i]);
        return r;
      };
      if (ca[3] < near_) ca = toward(ca, cb, (cb[3] - near_) / (cb[3] - ca[3]));
      else if (cb[3] < near_) cb = toward(cb, ca, (ca[3] - near_) / (ca[3] - cb[3]));
    }
    return std::pair{screen(ca), screen(cb)};
  }

 private:
  using Clip = std::array<float, 4>;

  Clip clip(render::Point3f p) const {
    const render::Matrix4f& m = matrix_;
    Clip r{};
    for (int row = 0; row < 4; ++row) r[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row] * 1.0f;
    return r;
  }
  render::Point2f screen(const Clip& c) const {
    const float q = std::max(c[3], 1e-6f);
    return {(c[0] / q + 1.0f) * 0.5f * rect_.width + rect_.x, (1.0f - c[1] / q) * 0.5f * rect_.height + rect_.y};
  }

  render::Matrix4f matrix_;
  render::ScreenRect rect_;
  float near_;
  bool perspective_;
  kernel::traits::ViewFrustum frustum_;
};

}  // namespace vx::app
