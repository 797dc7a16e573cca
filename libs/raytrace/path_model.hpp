#pragma once
// The light transport shared by the processor and the graphics-card tracers: constants, the camera
// frame, environment lights and sky, and the tone curve of the resolve.
#include <cstdint>

#include "raytrace/trace_records.hpp"

namespace vx::raytrace {

inline constexpr float PI = 3.14159265f;
inline constexpr float TAU = 6.28318531f;
inline constexpr float INF = 1e30f;
inline constexpr float IOR = 1.5f;
inline constexpr float GROUND_ALBEDO = 0.3f;
inline constexpr float FIREFLY = 64.0f;
inline constexpr int STACK = 64;
inline constexpr float DEG_TO_RAD = 0.017453292f;

// The per-render camera frame of both engines.
struct TraceCamera {
  Vec3 eye, target, forward, right, up;
  float tan_half_fov = 0;
  float aspect = 1;
  float focus_distance = 1;
  float ortho_offset = 0;
  float width = 1;
  float height = 1;
  float aperture = 0;
  bool orthographic = false;
};

// `reach` puts orthographic rays that far behind the focus plane (the scene's reach when tracing).
TraceCamera make_trace_camera(const RenderCamera& camera, std::uint64_t width, std::uint64_t height,
                              float reach);

// Length of the bounds' diagonal + 1.
float scene_reach(const TraceScene& scene);

// Orthonormal tangent and bitangent of a unit vector (branch-free construction of Duff et al.).
void basis(Vec3 n, Vec3& t, Vec3& b);

// Lights of an environment kind, scaled by the brightness (clamped at 0 by callers) and turned about +z
// by the rotation in radians.
Environment environment_lights(std::uint8_t kind, float brightness, float rotation);

// Sky radiance of a direction for an environment kind, times the brightness.
Vec3 sky_radiance(std::uint8_t kind, float brightness, Vec3 d);

// Solid angle of a cone light, 2 pi (1 - cos half-angle).
float light_solid_angle(const TraceLight& light);

// The fitted filmic curve, per component, clamped to 0..1.
Vec3 aces(Vec3 x);
// sRGB-encode a linear value and quantise it: the byte of a resolved pixel.
std::uint8_t encode_byte(float c);
// The byte of an alpha value (not encoded).
std::uint8_t alpha_byte(float a);

}  // namespace vx::raytrace
