/*
 * Derives an orbit camera's axes and matrices from its target, distance, yaw, pitch and roll, and
 * turns drags and rotations back into those fields. The direction and up vectors are the base for
 * the eye, the view matrix, panning and both orbits. The orbits rotate these two vectors and leave
 * it to `set_turned` to read the angles back, so its roll formula must stay the inverse of
 * `camera_up`. Fitting into a room works on a copy of the camera, repeating measure, back off and
 * pan, and writes the copy back at the end.
 */
#include "render/camera_ops.hpp"
#include "render/camera_room.hpp"
#include "render/camera_orbit.hpp"
#include "render/projection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::render {

namespace {

using F3 = std::array<float, 3>;

F3 sub(F3 a, F3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
F3 add(F3 a, F3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
F3 mul(F3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float dot(F3 a, F3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
F3 cross(F3 a, F3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

// A zero vector gives an infinite `inv`, an infinite one gives 0 and a NaN fails the finite test;
// all three return zero.
F3 unit_or_zero(F3 v) {
  const float inv = 1.0f / std::sqrt(dot(v, v));
  if (!std::isfinite(inv) || !(inv > 0.0f)) return {0, 0, 0};
  return mul(v, inv);
}

// Has unit length at the poles too: at yaw 0 and pitch 90° it is (-1, 0, 0), so a view straight
// down still has an up vector.
F3 unrolled_up(float yaw, float pitch) {
  const float sp = std::sin(pitch);
  return {-sp * std::cos(yaw), -sp * std::sin(yaw), std::cos(pitch)};
}

// Right-handed turn of v by theta about the unit axis a.
F3 rotate(F3 v, F3 a, float theta) {
  // The part of v along the axis is kept and the rest turns: (1, 0, 0) by 90° about +Z gives (0,
  // 1, 0).
  const float c = std::cos(theta), s = std::sin(theta);
  return add(add(mul(v, c), mul(cross(a, v), s)), mul(a, dot(a, v) * (1.0f - c)));
}

}  // namespace

Point3f camera_direction(const OrbitCamera& c) {
  const float cp = std::cos(c.pitch);
  return {cp * std::cos(c.yaw), cp * std::sin(c.yaw), std::sin(c.pitch)};
}

Point3f camera_up(const OrbitCamera& c) {
  const F3 up = unrolled_up(c.yaw, c.pitch);
  // Exact comparison: a NaN roll counts as a turn.
  if (c.roll == 0.0f) return up;
  // A positive roll tips the up vector toward this side, the left of the view. At yaw 0 it is (0,
  // -1, 0).
  const F3 side{std::sin(c.yaw), -std::cos(c.yaw), 0.0f};  // d x U0
  return add(mul(up, std::cos(c.roll)), mul(side, std::sin(c.roll)));
}

Point3f camera_eye(const OrbitCamera& c) { return add(c.target, mul(camera_direction(c), c.distance)); }

Matrix4f view_matrix(const OrbitCamera& c) {
  const auto unit = [](F3 v) { return mul(v, 1.0f / std::sqrt(dot(v, v))); };
  const F3 eye = camera_eye(c);
  const F3 f = unit(sub(c.target, eye));
  const F3 s = unit(cross(f, camera_up(c)));
  const F3 u = cross(s, f);
  // The rows of the turn are s, u and -f, so the camera looks along -z in view space; the last
  // column brings the eye to the origin.
  return {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, -dot(s, eye), -dot(u, eye), dot(f, eye),
          1};
}

Matrix4f projection_matrix(const OrbitCamera& c, float aspect) {
  const float a = std::max(aspect, 1e-4f);
  Matrix4f p{};
  if (!c.orthographic) {
    const float h = std::cos(c.fov_y / 2) / std::sin(c.fov_y / 2);
    // With near 1 and far 3, r is -1.5: a point 1 ahead gets depth (1.5 - 1.5) / 1 = 0, one 3
    // ahead (4.5 - 1.5) / 3 = 1.
    const float r = c.far / (c.near - c.far);
    p = {h / a, 0, 0, 0, 0, h, 0, 0, 0, 0, r, -1, 0, 0, r * c.near, 0};
  } else {
    const float g = c.distance * std::tan(c.fov_y / 2);
    // `near` plays no part here, and n may lie behind the eye. Distance 10 and far 100 give n =
    // -90 and f = 110, which puts the target at depth 0.5.
    const float n = c.distance - c.far, f = c.distance + c.far;
    p = {1 / (a * g), 0, 0, 0, 0, 1 / g, 0, 0, 0, 0, 1 / (n - f), 0, 0, 0, n / (n - f), 1};
  }
  const Matrix4f v = view_matrix(c);
  Matrix4f m{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      // The projection stands on the left, so a point goes through the view matrix first.
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + row] * v[col * 4 + k];
      m[col * 4 + row] = sum;
    }
  return m;
}

Point3f camera_view(const OrbitCamera& c) {
  const F3 forward = unit_or_zero(sub(c.target, camera_eye(c)));
  return unit_or_zero(cross(forward, camera_up(c)));
}

void camera_pan(OrbitCamera& c, float dx, float dy, float view_height) {
  // World units per screen point at the target's depth: distance 10, a 90° field and 500 points
  // give 0.04, so a drag of 50 points to the right moves the target 2 units left.
  const float s = 2.0f * c.distance * std::tan(c.fov_y / 2.0f) / std::max(view_height, 1.0f);
  const F3 right = camera_view(c), up = camera_up(c);
  c.target = add(c.target, mul(add(mul(right, -dx), mul(up, dy)), s));
}

bool set_in_room(OrbitCamera& c, std::span<const std::array<float, 3>> positions, const ScreenRect& view,
                 const ScreenRect& room) {
  // Written as a negated test so that a NaN size is refused as well.
  if (!(room.width >= 1.0f && room.height >= 1.0f && view.height >= 1.0f) || positions.empty()) return false;
  const ScreenRect& r = room;
  // The positions' box on the screen; none when one lies behind the eye.
  const auto box = [&](const OrbitCamera& cam) -> std::optional<std::array<float, 4>> {
    std::array<float, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& p : positions) {
      const auto s = visible_point(cam, view, p);
      if (!s || !std::isfinite((*s)[0]) || !std::isfinite((*s)[1])) return std::nullopt;
      b = {std::min(b[0], (*s)[0]), std::min(b[1], (*s)[1]), std::max(b[2], (*s)[0]), std::max(b[3], (*s)[1])};
    }
    return b;
  };
  const auto inside = [&](const std::array<float, 4>& b) {
    return b[0] >= r.x && b[1] >= r.y && b[2] <= r.x + r.width && b[3] <= r.y + r.height;
  };
  OrbitCamera moved = c;
  auto seen = box(moved);
  if (seen && inside(*seen)) return false;
  if (!seen && !fit_camera(moved, positions)) return false;
  // Perspective makes the back-off and the pan not quite linear: a few rounds settle them.
  for (int round = 0; round < 4; ++round) {
    seen = box(moved);
    if (!seen) return false;
    if (inside(*seen)) break;
    const std::array<float, 4>& b = *seen;
    // Never below 1, so the camera does not move closer. The 1.02 leaves a margin: a box 600 wide
    // in a room of 400 gives 1.53.
    const float back = std::max({1.0f, (b[2] - b[0]) / r.width * 1.02f, (b[3] - b[1]) / r.height * 1.02f});
    moved.distance *= back;
    // `near` can only fall and `far` only rise here, so backing off does not narrow the depth
    // range.
    moved.near = std::min(moved.near, std::max(moved.distance * 0.001f, 0.01f));
    moved.far = std::max(moved.far, moved.distance * 100.0f);
    // Backing off draws the box toward the view's centre by the same factor.
    const float vx = view.x + view.width / 2.0f, vy = view.y + view.height / 2.0f;
    // With the view's centre at 400, the box's at 600 and a factor of 2, the box is expected at
    // 500; the pan covers what is left to the room's centre.
    const float cx = vx + ((b[0] + b[2]) / 2.0f - vx) / back, cy = vy + ((b[1] + b[3]) / 2.0f - vy) / back;
    camera_pan(moved, (r.x + r.width / 2.0f) - cx, (r.y + r.height / 2.0f) - cy, view.height);
  }
  if (!std::isfinite(moved.distance) || !std::isfinite(moved.target[0] + moved.target[1] + moved.target[2]))
    return false;
  c = moved;
  return true;
}

namespace {

// Stores yaw, pitch and roll for a turned view direction d1 and up vector up1.
void set_turned(OrbitCamera& c, F3 d1, F3 up1) {
  d1 = unit_or_zero(d1);
  // Returns before any field is written, so a failed turn leaves the camera whole.
  if (d1 == F3{0, 0, 0} || !std::isfinite(d1[0]) || !std::isfinite(d1[1]) || !std::isfinite(d1[2])) return;
  const float h = std::hypot(d1[0], d1[1]);
  c.pitch = std::atan2(d1[2], h);
  // Near a pole x and y are too small to give a yaw. The old one is kept and the roll takes up the
  // turn.
  if (h > 1e-6f) c.yaw = std::atan2(d1[1], d1[0]);
  const F3 up0 = unrolled_up(c.yaw, c.pitch);
  // Drops any part of the up vector along d1, so the angle is measured square to the view.
  const F3 up2 = unit_or_zero(sub(up1, mul(d1, dot(up1, d1))));
  if (up2 == F3{0, 0, 0}) {
    c.roll = 0.0f;
    return;
  }
  constexpr float pi = std::numbers::pi_v<float>;
  // The signed angle from the unrolled up vector about d1, in the same sense as `camera_up`
  // applies it.
  float r = std::atan2(dot(d1, cross(up0, up2)), dot(up0, up2));
  // Wraps into (-pi, pi]; an angle of exactly -pi comes out as pi.
  r = std::fmod(r + pi, 2.0f * pi);
  if (r < 0.0f) r += 2.0f * pi;
  r -= pi;
  if (r <= -pi) r += 2.0f * pi;
  c.roll = r;
}

}  // namespace

void camera_orbit(OrbitCamera& c, float turn_up, float turn_right, float turn_view) {
  const F3 d = camera_direction(c);
  const F3 up = camera_up(c);
  const F3 forward = mul(d, -1.0f);
  const F3 right = cross(forward, up);
  // The three axes are those from before the turn, and the order matters: view axis, right axis,
  // up axis. A positive `turn_right` raises the eye of a level, unrolled camera.
  const auto turn = [&](F3 v) {
    v = rotate(v, forward, -turn_view);
    v = rotate(v, right, -turn_right);
    return rotate(v, up, turn_up);
  };
  set_turned(c, turn(d), turn(up));
}

void camera_orbit_z_up(OrbitCamera& c, float turn_z, float turn_right) {
  if (!std::isfinite(turn_z) || !std::isfinite(turn_right)) return;
  const F3 z{0.0f, 0.0f, 1.0f};
  F3 d = camera_direction(c), up = camera_up(c);
  // The tilt first, about the right axis the user sees, then the turn about the world's vertical: the
  // horizon stays level and a sideways drag never tips the view.
  const F3 right = cross(mul(d, -1.0f), up);
  d = rotate(d, right, -turn_right);
  // The up vector must tilt along for the view to pass a pole. From yaw 0 and pitch 80°, a tilt of
  // 20° ends at yaw 180°, pitch 80° and roll 180°.
  up = rotate(up, right, -turn_right);
  set_turned(c, rotate(d, z, turn_z), rotate(up, z, turn_z));
}

}  // namespace vx::render
