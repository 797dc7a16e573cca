/*
 * Projects a fixed box through the given camera into flat polygons. Faces turned away from the eye
 * are dropped first, the rest are sorted by distance, then each is projected and shaded by a light
 * that follows the camera. The face test is separate and takes any face table and box size; the
 * corner numbering as sign bits ties the table, the test and the projection together.
 */
#include "app/spacemouse/space_mouse_preview.hpp"

#include <algorithm>
#include <cmath>

#include "render/camera_ops.hpp"

namespace vx::app {

namespace {

using V3 = std::array<float, 3>;

// Half the box's size along X, Y and Z.
constexpr V3 kHalf{1.2f, 0.8f, 0.5f};

// Bit set means the positive side: corner 5 (binary 101) is (1.2, -0.8, 0.5).
V3 corner(int k) {
  return {(k & 1) ? kHalf[0] : -kHalf[0], (k & 2) ? kHalf[1] : -kHalf[1], (k & 4) ? kHalf[2] : -kHalf[2]};
}
V3 sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 unit(V3 v) {
  const float n = std::sqrt(dot(v, v));
  return n > 0.0f ? V3{v[0] / n, v[1] / n, v[2] / n} : V3{0.0f, 0.0f, 0.0f};
}

// Corners go round each face, neighbours differing in one bit; any other order would make the
// polygon cross itself.
constexpr std::array<CubeFace, 6> kFaces{{
    {{-1, 0, 0}, {0, 2, 6, 4}},
    {{1, 0, 0}, {1, 5, 7, 3}},
    {{0, -1, 0}, {0, 4, 5, 1}},
    {{0, 1, 0}, {2, 3, 7, 6}},
    {{0, 0, -1}, {0, 1, 3, 2}},
    {{0, 0, 1}, {4, 6, 7, 5}},
}};

}  // namespace

std::vector<std::pair<float, std::size_t>> facing_cube_faces(std::span<const CubeFace> faces,
                                                             std::array<double, 3> half_extents,
                                                             std::array<double, 3> eye) {
  std::vector<std::pair<float, std::size_t>> out;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto& n = faces[f].normal;
    double facing = 0;
    // Signed distance of the eye from the face's plane. With the eye at (5, 0, 0) and half size
    // 1.2, the +X face gives 3.8 and is kept, the -X face -6.2 and is dropped.
    for (int k = 0; k < 3; ++k) facing += (eye[k] - std::fabs(half_extents[k]) * n[k]) * n[k];
    if (!(facing > 0)) continue;
    std::array<double, 3> centre{};
    for (std::uint8_t corner : faces[f].corners)
      for (int k = 0; k < 3; ++k) centre[k] += ((corner >> k) & 1 ? half_extents[k] : -half_extents[k]) / 4;
    const double d = std::hypot(centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]);
    out.emplace_back(static_cast<float>(d), f);
  }
  return out;
}

PreviewBox space_mouse_preview_box(std::array<float, 4> rect, const render::Camera& camera) {
  const float width = rect[2] - rect[0], height = rect[3] - rect[1];
  // The floor on the height avoids a division by zero in a collapsed window.
  const render::Matrix4f m = render::projection_matrix(camera, width / std::max(height, 1.0f));
  const auto project = [&](V3 p) -> std::array<float, 2> {
    const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    // Held above zero so that the division below stays defined for points at or behind the eye.
    const float w = std::max(m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15], 0.000001f);
    // Clip coordinates run from -1 to 1 with y upwards, screen y downwards, hence the flipped
    // sign: y / w = 1 lands on the top edge.
    return {rect[0] + width * (x / w + 1.0f) * 0.5f, rect[1] + height * (1.0f - y / w) * 0.5f};
  };
  const render::Point3f eye = render::camera_eye(camera);
  const V3 e{eye[0], eye[1], eye[2]};
  const V3 towards = unit(sub(e, camera.target));
  // The light comes from the eye's side, raised along Z. If eye and target coincide it points
  // straight up.
  const V3 light = unit({towards[0], towards[1], towards[2] + 0.6f});

  auto facing = facing_cube_faces(kFaces, {kHalf[0], kHalf[1], kHalf[2]}, {e[0], e[1], e[2]});
  // Farthest first for a painter that draws in order; equal distances keep the table's order.
  std::stable_sort(facing.begin(), facing.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  PreviewBox box;
  for (const auto& drawn : facing) {
    const CubeFace& f = kFaces[drawn.second];
    const V3 normal{static_cast<float>(f.normal[0]), static_cast<float>(f.normal[1]), static_cast<float>(f.normal[2])};
    PreviewFace out;
    for (std::size_t i = 0; i < 4; ++i) out.corners[i] = project(corner(f.corners[i]));
    out.top = normal[2] > 0.0f;
    // Faces turned from the light keep 0.55. Seen straight along X, the +X face gets about 0.857 ×
    // 0.45 + 0.55 = 0.94.
    out.shade = std::max(dot(normal, light), 0.0f) * 0.45f + 0.55f;
    box.faces.push_back(out);
  }
  const V3 origin = corner(0);
  for (int a = 0; a < 3; ++a) {
    V3 end = origin;
    // From (-1.2, -0.8, -0.5) the X line ends at x = -0.3, short of the box's far edge.
    end[a] += 0.9f;
    box.axes[a] = {project(origin), project(end)};
  }
  return box;
}

}  // namespace vx::app
