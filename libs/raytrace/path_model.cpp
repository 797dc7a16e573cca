/*
 * Computes what a tracer needs at the two ends of a light path: the camera frame and the
 * environment's light at the start, the tone curve and the byte of a pixel at the finish. The
 * functions share no state, so the results follow from the arguments alone. Cone lights and sky
 * are worked out separately from the same kind and brightness, and a caller has to pass equal
 * values to both for them to match. Degenerate input such as a zero-length view, a zero height or
 * a NaN colour is replaced by a usable value.
 */
#include "raytrace/path_model.hpp"

#include <cmath>

namespace vx::raytrace {

using materials::normalizable;
using materials::normalized;

RenderMaterial default_render_material() {
  RenderMaterial m;
  m.color = {0.6f, 0.6f, 0.6f};
  m.roughness = 0.15f;
  m.pattern_size = 100;
  m.finish = Plastic;
  return m;
}

// The floor keeps the result positive even when both corners coincide.
float scene_size(Vec3 bounds_min, Vec3 bounds_max) {
  return std::fmax(materials::length(bounds_max - bounds_min), 0.001f);
}

float scene_reach(const TraceScene& scene) {
  Vec3 half = (scene.bounds_max - scene.bounds_min) * 0.5f;
  return materials::length(half) * 2.0f + 1.0f;
}

// s follows the sign of n.z, so s + n.z has a magnitude of at least 1 and the division cannot blow
// up at either pole. For n = (0, 0, -1), s is -1 and a is 0.5, which gives t = (1, 0, 0) and b =
// (0, -1, 0).
void basis(Vec3 n, Vec3& t, Vec3& b) {
  float s = n.z >= 0 ? 1.0f : -1.0f;
  float a = -1.0f / (s + n.z);
  float bb = n.x * n.y * a;
  t = {1.0f + s * n.x * n.x * a, s * bb, -s * n.x};
  b = {bb, s + n.y * n.y * a, -n.y};
}

TraceCamera make_trace_camera(const RenderCamera& camera, std::uint64_t width, std::uint64_t height,
                              float reach) {
  TraceCamera c;
  c.eye = camera.eye;
  c.target = camera.target;
  Vec3 to = camera.target - camera.eye;
  float len = materials::length(to);
  float inv = 1.0f / len;
  // An eye placed on its target gives len 0 and an infinite inv, which isnormal rejects; the view
  // then looks along -z.
  c.forward = (std::isnormal(inv) && inv > 0) ? to * inv : Vec3{0, 0, -1};
  Vec3 right = materials::cross(c.forward, camera.up);
  // An up vector parallel to the view makes the cross product vanish, so basis supplies some
  // perpendicular instead.
  if (normalizable(right) && std::isnormal(1.0f / materials::length(right))) {
    c.right = normalized(right);
  } else {
    Vec3 t, b;
    basis(c.forward, t, b);
    c.right = t;
  }
  // Both operands are unit length and perpendicular, so up needs no normalising.
  c.up = materials::cross(c.right, c.forward);
  c.tan_half_fov = std::tan(camera.fov * 0.5f);
  float h = static_cast<float>(height == 0 ? 1 : height);
  c.width = static_cast<float>(width);
  c.height = h;
  c.aspect = c.width / h;
  c.focus_distance = std::fmax(len, 1e-6f);
  c.ortho_offset = c.focus_distance + reach;
  c.aperture = camera.aperture;
  c.orthographic = camera.orthographic;
  return c;
}

namespace {

struct LightSpec {
  float elevation_deg;
  float azimuth_deg;
  float cos_half;
  Vec3 radiance;
};

TraceLight make_light(const LightSpec& s, float brightness, float rotation) {
  float e = s.elevation_deg * DEG_TO_RAD, a = s.azimuth_deg * DEG_TO_RAD;
  Vec3 d{std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
  float cr = std::cos(rotation), sr = std::sin(rotation);
  // Only x and y turn, so the rotation leaves the elevation alone.
  Vec3 turned{d.x * cr - d.y * sr, d.x * sr + d.y * cr, d.z};
  return TraceLight{turned, s.cos_half, s.radiance * brightness};
}

float cos_deg(float deg) { return std::cos(deg * DEG_TO_RAD); }

}  // namespace

Environment environment_lights(std::uint8_t kind, float brightness, float rotation) {
  Environment env;
  env.kind = kind;
  env.brightness = brightness;
  env.rotation = rotation;
  auto grey = [](float v) { return Vec3{v, v, v}; };
  // Kind 2 and unknown kinds add no specs and return without cone lights, though sky_radiance
  // still gives them a sky.
  std::vector<LightSpec> specs;
  switch (kind) {
    case 0:
      specs = {{38, -95, cos_deg(16), grey(5)}, {22, 20, cos_deg(24), grey(1.6f)}, {70, 150, cos_deg(20), grey(2.5f)}};
      break;
    case 1:
      specs = {{50, -60, 0.99978065f, {5926.7334f, 5571.1294f, 4978.4561f}}};
      break;
    case 3:
      specs = {{90, 0, cos_deg(35), grey(1.3f)}};
      break;
    case 4:
      specs = {{30, -80, cos_deg(14), grey(14)}, {45, 120, cos_deg(10), grey(18)}};
      break;
    default:
      break;
  }
  for (const LightSpec& s : specs) {
    TraceLight l = make_light(s, brightness, rotation);
    // The float cosine of 90 degrees is not exactly zero, so the computed direction would lean
    // slightly.
    if (kind == 3) l.direction = {0, 0, 1};  // straight up whatever the turn
    env.lights.push_back(l);
  }
  return env;
}

Vec3 sky_radiance(std::uint8_t kind, float brightness, Vec3 d) {
  float z = std::fmin(std::fmax(d.z, -1.0f), 1.0f);
  float up = std::sqrt(std::fmax(z, 0.0f));
  float down = std::sqrt(std::fmax(-z, 0.0f));
  auto grey = [](float v) { return Vec3{v, v, v}; };
  auto mix = [](Vec3 a, Vec3 b, float w) { return a + (b - a) * w; };
  Vec3 v;
  switch (kind) {
    case 0:
      v = z >= 0 ? grey(0.62f + 0.33f * up) : grey(0.62f - 0.32f * down);
      break;
    case 1:
      v = z >= 0 ? mix({0.70f, 0.80f, 0.95f}, {0.20f, 0.38f, 0.85f}, up)
                 : mix({0.55f, 0.52f, 0.48f}, {0.30f, 0.27f, 0.22f}, down);
      break;
    case 2:
      v = z >= 0 ? grey(1.1f * (1 + 2 * z) / 3) : grey(0.36f - 0.12f * down);
      break;
    case 3:
      v = grey(0.62f + 0.12f * z);
      break;
    case 4:
      v = z >= 0 ? grey(0.045f - 0.025f * up) : grey(0.045f - 0.03f * down);
      break;
    default:
      v = grey(1);
      break;
  }
  return v * brightness;
}

float light_solid_angle(const TraceLight& light) { return 6.2831855f * (1.0f - light.cos_max); }

// Cutting negatives first keeps the denominator at 0.14 or more. An input of 1 gives 2.54 / 3.16,
// about 0.80.
Vec3 aces(Vec3 x) {
  auto f = [](float v) {
    v = std::fmax(v, 0.0f);
    float r = v * (2.51f * v + 0.03f) / (v * (2.43f * v + 0.59f) + 0.14f);
    return std::fmin(std::fmax(r, 0.0f), 1.0f);
  };
  return {f(x.x), f(x.y), f(x.z)};
}

// The clamps and the NaN test come before the cast because converting an out-of-range float to an
// integer is undefined. A linear 0.5 encodes to about 0.735 and becomes byte 188.
std::uint8_t encode_byte(float c) {
  float v = std::fmin(std::fmax(c, 0.0f), 1.0f);
  if (std::isnan(c)) v = 0;
  float e = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::fmin(std::fmax(e * 255.0f + 0.5f, 0.0f), 255.0f));
}

// Alpha stays linear, so 0.5 becomes 128 here and not 188.
std::uint8_t alpha_byte(float a) {
  float v = std::fmin(std::fmax(a, 0.0f), 1.0f);
  if (std::isnan(a)) v = 0;
  return static_cast<std::uint8_t>(std::fmin(v * 255.0f + 0.5f, 255.0f));
}

}  // namespace vx::raytrace
