/*
 * Treats each axis as a speed: a frame moves the camera by deflection × gain × elapsed time, so
 * the pace does not hang on the frame rate until the time cap bites. The motion comes from the
 * record the reader thread fills; the clock and the last button state live in the handle, so
 * successive calls must pass the same one.
 */
#include "app/spacemouse/space_mouse_camera.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/spacemouse/space_mouse_reader.hpp"
#include "persist/preferences.hpp"
#include "render/camera_ops.hpp"

namespace vx::app {

namespace {

constexpr float kFullScale = 338.0f;  // counts past the dead zone that give 1.0
constexpr double kFrameCap = 0.05;
constexpr float kRotationGain = 2.5f;
constexpr float kPanGain = 1.2f;
constexpr float kZoomRate = 900.0f * 0.0015f;
constexpr float kMinDistance = 0.05f;
constexpr float kMaxDistance = 1.0e6f;

// Subtracts the dead zone so that movement starts from zero at its edge instead of jumping: 169
// counts past it give 0.5, on either side with the sign kept.
float scaled(float v) {
  if (std::abs(v) <= kSpaceMouseDeadZone) return 0.0f;
  return (v - std::copysign(kSpaceMouseDeadZone, v)) / kFullScale;
}

float flip(float v, bool reversed) { return reversed ? -v : v; }

}  // namespace

std::vector<SpaceMouseButton> apply_space_mouse(SpaceMouseReader& reader, render::Camera* camera,
                                                float view_height, const persist::SpaceMouseAxes& axes,
                                                std::chrono::steady_clock::time_point now) {
  SpaceMouseMotion m;
  {
    // Only the copy is made under the lock, so the reader thread is not held up by the camera
    // work.
    std::lock_guard lock(reader.shared->mutex);
    m = reader.shared->motion;
  }
  float dt = 0.0f;
  // The cap keeps a late frame from making the camera leap. A time earlier than the last one gives
  // a step of zero.
  if (reader.last_motion && now >= *reader.last_motion)
    dt = static_cast<float>(std::min(std::chrono::duration<double>(now - *reader.last_motion).count(), kFrameCap));
  const bool active = space_mouse_moving(m);
  if (active) reader.last_motion = now;
  else reader.last_motion.reset();

  if (camera != nullptr && active && dt > 0.0f) {
    const float tx = scaled(m.tx), ty = scaled(m.ty), tz = scaled(m.tz);
    const float rx = scaled(m.rx), ry = scaled(m.ry), rz = scaled(m.rz);
    if (rx != 0.0f || ry != 0.0f || rz != 0.0f) {
      const float g = kRotationGain * dt;
      // rx turns the pitch the other way round unless tilt is reversed.
      render::camera_orbit(*camera, flip(rz * g, axes.spin), flip(-rx * g, axes.tilt), flip(ry * g, axes.roll));
    }
    if (tx != 0.0f || tz != 0.0f) {
      const float k = kPanGain * view_height * dt;
      render::camera_pan(*camera, flip(tx * k, axes.pan_x), flip(tz * k, axes.pan_y), view_height);
    }
    if (ty != 0.0f) {
      const float z = flip(ty, axes.zoom);
      // The step multiplies the distance, so zoom feels alike near and far: full deflection over
      // 0.05 s gives 1 + 1.35 × 0.05 = 1.0675 times the distance.
      camera->distance = std::clamp(camera->distance * (1.0f + z * kZoomRate * dt), kMinDistance, kMaxDistance);
    }
  }

  // Keeps the bits that are set now and were not before: 0b11 after 0b01 leaves 0b10, one event
  // for button 2. This runs without a camera too, so a held button is not reported later as new.
  const std::uint32_t pressed = m.buttons & ~reader.previous_buttons;
  reader.previous_buttons = m.buttons;
  std::vector<SpaceMouseButton> events;
  if ((pressed & 1u) != 0) events.push_back(0);
  if ((pressed & 2u) != 0) events.push_back(1);
  return events;
}

}  // namespace vx::app
