#include "app/state/interface_state.hpp"

namespace vx::app {

render::Camera space_mouse_preview_camera() {
  render::Camera c;
  c.target = {0.0f, 0.0f, 0.0f};
  c.yaw = -0.7853982f;
  c.pitch = 0.615f;
  c.roll = 0.0f;
  c.distance = 7.0f;
  c.fov_y = 0.7853982f;
  c.near = 0.05f;
  c.far = 5000.0f;
  c.orthographic = false;
  return c;
}

}  // namespace vx::app
