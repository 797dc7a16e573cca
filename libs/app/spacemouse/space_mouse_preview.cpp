#include "app/spacemouse/space_mouse_preview.hpp"

#include <algorithm>
#include <cmath>

#include "render/camera_ops.hpp"

namespace vx::app {

namespace {

using V3 = std::array<float, 3>;

constexpr V3 kHalf{1.2f, 0.8f, 0.5f};

V3 corner(int k) {
  return {(k & 1) ? kHalf[0] : -kHalf[0], (k & 2) ? kHalf[1] : -kHalf[1], (k & 4) ? kHalf[2] : -kHalf[2]};
}
V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 unit(V3 v) {
  const float n = std::sqrt(dot(v, v));
  return n > 0.0f ? V3{v[0] / n, v[1] / n, v[2] / n} : V3{0.0f, 0.0f, 0.0f};
}

struct Face {
  std::array<int, 4> corners;
  V3 normal;
};
constexpr std::array<Face, 6> kFaces{{
    {{0, 2, 6, 4}, {-1, 0, 0}},
    {{1, 5, 7, 3}, {1, 0, 0}},
    {{0, 4, 5, 1}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},
    {{0, 1, 3, 2}, {0, 0, -1}},
    {{4, 6, 7, 5}, {0, 0, 1}},
}};

}  // namespace

PreviewBox space_mouse_preview_box(std::array<float, 4> rect, const render::Camera& camera) {
  const float width = rect[2] - rect[0], height = rect[3] - rect[1];
  const render::Matrix4f m = render::projection_matrix(camera, width / std::max(height, 1.0f));
  const auto project = [&](V3 p) -> std::array<float, 2> {
    const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const float w = std::max(m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15], 0.000001f);
    return {rect[0] + width * (x / w + 1.0f) * 0.5f, rect[1] + height * (1.0f - y / w) * 0.5f};
  };
  const render::Point3f eye = render::camera_eye(camera);
  const V3 e{eye[0], eye[1], eye[2]};
  const V3 towards = unit(sub(e, camera.target));
  const V3 light = unit({towards[0], towards[1], towards[2] + 0.6f});

  struct Placed {
    PreviewFace face;
    float distance;
  };
  std::vector<Placed> placed;
  for (const Face& f : kFaces) {
    const V3 centre{kHalf[0] * f.normal[0], kHalf[1] * f.normal[1], kHalf[2] * f.normal[2]};
    if (dot(f.normal, sub(e, centre)) <= 0.0f) continue;
    V3 mean{0, 0, 0};
    PreviewFace out;
    for (std::size_t i = 0; i < 4; ++i) {
      const V3 c = corner(f.corners[i]);
      for (int a = 0; a < 3; ++a) mean[a] += c[a] * 0.25f;
      out.corners[i] = project(c);
    }
    out.top = f.normal[2] > 0.0f;
    out.shade = std::max(dot(f.normal, light), 0.0f) * 0.45f + 0.55f;
    const V3 d = sub(e, mean);
    placed.push_back({out, std::sqrt(dot(d, d))});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.distance > b.distance; });
  PreviewBox box;
  for (const Placed& p : placed) box.faces.push_back(p.face);
  const V3 origin = corner(0);
  for (int a = 0; a < 3; ++a) {
    V3 end = origin;
    end[a] += 0.9f;
    box.axes[a] = {project(origin), project(end)};
  }
  return box;
}

}  // namespace vx::app
