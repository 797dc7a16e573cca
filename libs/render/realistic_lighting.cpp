/*
 * Turns sky colours, light directions and a model box into the tables and matrices for drawing.
 * sky_table evaluates sky_at over a fixed set of directions and lets Sum turn the weighted samples
 * into means, while pack_half_rgba converts colours to 16-bit floats through half_bits. The
 * matrices are stored column by column and map depth to 0 to 1. No state is shared, so the
 * functions can be called in any order.
 */
#include "render/realistic_lighting.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace vx::render {

namespace {

using F3 = std::array<float, 3>;

F3 sub(F3 a, F3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(F3 a, F3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
F3 cross(F3 a, F3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
// The length must not be zero. light_shadow_matrix ensures this for look_at by keeping the eye 2r
// from the target and choosing an `up` that is not parallel to the view.
F3 unit(F3 v) {
  const float inv = 1.0f / std::sqrt(dot(v, v));
  return {v[0] * inv, v[1] * inv, v[2] * inv};
}

// The stops are evenly spaced in z, the first at -1 and the last at 1, with linear blending
// between neighbours. With 3 stops and z = 0.5, t is 0.75 * 2 = 1.5, so the result lies halfway
// between stops 1 and 2.
Rgb sky_at(const std::vector<Rgb>& stops, float z) {
  if (stops.empty()) return {0.0f, 0.0f, 0.0f};
  const std::size_t n = stops.size();
  const float t = (std::clamp(z, -1.0f, 1.0f) * 0.5f + 0.5f) * static_cast<float>(n - 1);
  const std::size_t last_pair = n >= 2 ? n - 2 : 0;
  const std::size_t i = std::min(static_cast<std::size_t>(std::floor(t)), last_pair);
  const std::size_t k = std::min(i + 1, n - 1);
  const float f = t - static_cast<float>(i);
  Rgb c;
  for (int ch = 0; ch < 3; ++ch) c[ch] = stops[i][ch] + (stops[k][ch] - stops[i][ch]) * f;
  return c;
}

struct Sum {
  Rgb c{0.0f, 0.0f, 0.0f};
  float w = 0.0f;
  void add(const Rgb& l, float weight) {
    // Written as a negation so that a NaN weight is dropped along with zero and negative ones.
    if (!(weight > 0.0f)) return;
    for (int ch = 0; ch < 3; ++ch) c[ch] += weight * l[ch];
    w += weight;
  }
  Rgb mean() const {
    if (w == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {c[0] / w, c[1] / w, c[2] / w};
  }
};

// Look-at with the eye's forward axis along -z, as the orbit camera's view matrix.
std::array<float, 16> look_at(F3 eye, F3 target, F3 up) {
  const F3 f = unit(sub(target, eye));
  const F3 s = unit(cross(f, up));
  const F3 u = cross(s, f);
  return {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, -dot(s, eye), -dot(u, eye), dot(f, eye),
          1};
}

std::array<float, 16> multiply(const std::array<float, 16>& a, const std::array<float, 16>& b) {
  std::array<float, 16> m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float v = 0.0f;
      for (int k = 0; k < 4; ++k) v += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = v;
    }
  return m;
}

}  // namespace

SkyTable sky_table(const std::vector<Rgb>& stops) {
  constexpr int rings = 96;
  constexpr int azimuths = 128;
  struct Sample {
    F3 d;
    Rgb l;
  };
  std::vector<Sample> samples;
  samples.reserve(rings * azimuths);
  for (int a = 0; a < rings; ++a) {
    // Equal steps in z cut the sphere into rings of equal area, so each sample stands for the same
    // solid angle and needs no weight of its own.
    const float z = (static_cast<float>(a) + 0.5f) * 2.0f / rings - 1.0f;
    const float s = std::sqrt(std::max(1.0f - z * z, 0.0f));
    const Rgb l = sky_at(stops, z);
    for (int b = 0; b < azimuths; ++b) {
      const float phi = (static_cast<float>(b) + 0.5f) * 2.0f * std::numbers::pi_v<float> / azimuths;
      samples.push_back({{s * std::cos(phi), s * std::sin(phi), z}, l});
    }
  }

  SkyTable table;
  table.texels.assign(512, Rgb{0.0f, 0.0f, 0.0f});
  for (int j = 0; j < 64; ++j) {
    const float z = (static_cast<float>(j) + 0.5f) * 2.0f / 64.0f - 1.0f;
    const F3 n{std::sqrt(std::max(1.0f - z * z, 0.0f)), 0.0f, z};
    std::array<Sum, 7> rows{};
    std::array<float, 7> alpha2{};
    for (int k = 1; k <= 6; ++k) alpha2[k] = std::pow(static_cast<float>(k) / 6.0f, 4.0f);
    for (const Sample& smp : samples) {
      const float c = dot(n, smp.d);
      rows[0].add(smp.l, std::max(c, 0.0f));
      if (!(c > 0.0f)) continue;
      for (int k = 1; k <= 6; ++k) {
        const float a = alpha2[k];
        // The GGX distribution with the view along the normal, where the squared cosine to the
        // half vector is (c + 1) / 2. Constant factors are left out because mean() divides them
        // away. At k = 6 both a and q are 1, so the weight becomes the plain cosine of row 0.
        const float q = (c + 1.0f) * 0.5f * (a - 1.0f) + 1.0f;
        rows[k].add(smp.l, a / (q * q) * c);
      }
    }
    table.texels[j] = rows[0].mean();
    table.texels[64 + j] = sky_at(stops, z);
    for (int k = 1; k <= 6; ++k) table.texels[64 * (1 + k) + j] = rows[k].mean();
  }

  if (!stops.empty()) {
    Sum up;
    for (const Sample& smp : samples) up.add(smp.l, std::max(smp.d[2], 0.0f));
    if (up.w > 0.0f) {
      const Rgb m = up.mean();
      table.ambient = (0.2126f * m[0] + 0.7152f * m[1] + 0.0722f * m[2]) * std::numbers::pi_v<float>;
    }
  }
  return table;
}

std::uint16_t half_bits(float x) {
  if (std::isnan(x)) return 0x7E00;
  const std::uint16_t sign = std::signbit(x) ? 0x8000 : 0;
  const float a = std::fabs(x);
  if (a >= 65504.0f) return sign | 0x7BFF;
  // Subnormal halves count in steps of 2^-24. A value just under 2^-14 may round to 1024 = 0x400,
  // which is already the bit pattern of the smallest normal half.
  if (a < 0x1p-14f) return sign | static_cast<std::uint16_t>(std::round(a * 0x1p24f));
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(a);
  const std::uint32_t exponent = ((bits >> 23) & 0xFF) - 127 + 15;
  // Adding 0x1000, half of the last kept bit, rounds before the shift drops 13 bits. For 1.0 the
  // exponent becomes 15 and the result is 15 << 10 = 0x3C00.
  const std::uint32_t rounded = ((exponent << 23) | (bits & 0x7FFFFF)) + 0x1000;  // a carry raises the exponent
  return sign | static_cast<std::uint16_t>(std::min<std::uint32_t>(rounded >> 13, 0x7BFF));
}

void pack_half_rgba(const std::vector<Rgb>& colours, std::vector<std::uint16_t>& out) {
  out.reserve(out.size() + colours.size() * 4);
  for (const Rgb& c : colours) {
    out.push_back(half_bits(c[0]));
    out.push_back(half_bits(c[1]));
    out.push_back(half_bits(c[2]));
    out.push_back(0x3C00);
  }
}

LightShadow light_shadow_matrix(std::array<float, 3> direction, std::array<float, 3> box_min,
                                std::array<float, 3> box_max, std::array<float, 2> jitter) {
  const F3 c{(box_min[0] + box_max[0]) * 0.5f, (box_min[1] + box_max[1]) * 0.5f, (box_min[2] + box_max[2]) * 0.5f};
  const F3 span = sub(box_max, box_min);
  const float r = std::max(std::sqrt(dot(span, span)) * 0.5f, 0.001f);
  const float inv_len = 1.0f / std::sqrt(dot(direction, direction));
  const F3 l = std::isfinite(inv_len) && inv_len > 0.0f
                   ? F3{direction[0] * inv_len, direction[1] * inv_len, direction[2] * inv_len}
                   : F3{0.0f, 0.0f, 1.0f};
  // Near the vertical, z as `up` would be almost parallel to the view and the cross product in
  // look_at would vanish.
  const F3 up = std::fabs(l[2]) > 0.99f ? F3{1.0f, 0.0f, 0.0f} : F3{0.0f, 0.0f, 1.0f};
  const F3 eye{c[0] + 2.0f * r * l[0], c[1] + 2.0f * r * l[1], c[2] + 2.0f * r * l[2]};
  const std::array<float, 16> view = look_at(eye, c, up);

  // The square is fitted to the eight corners as the light sees them, and the 1 % added afterwards
  // leaves a margin at its edge.
  float e = 0.001f * r;
  for (int corner = 0; corner < 8; ++corner) {
    const F3 p{corner & 1 ? box_max[0] : box_min[0], corner & 2 ? box_max[1] : box_min[1],
               corner & 4 ? box_max[2] : box_min[2]};
    const float x = view[0] * p[0] + view[4] * p[1] + view[8] * p[2] + view[12];
    const float y = view[1] * p[0] + view[5] * p[1] + view[9] * p[2] + view[13];
    e = std::max({e, std::fabs(x), std::fabs(y)});
  }
  e *= 1.01f;

  // The eye is 2r from the centre, so the sphere spans view z from -r to -3r: the first gives 0.5
  // - 0.5 = 0 and the second 1.5 - 0.5 = 1.
  const std::array<float, 16> projection{1.0f / e, 0, 0, 0, 0, 1.0f / e, 0, 0, 0, 0, -1.0f / (2.0f * r), 0,
                                         0,        0, -0.5f, 1};
  LightShadow shadow{multiply(projection, view), e};
  shadow.matrix[12] += jitter[0];
  shadow.matrix[13] += jitter[1];
  return shadow;
}

void light_shadow_matrices(const std::vector<LookLight>& lights, std::array<float, 3> box_min,
                           std::array<float, 3> box_max, std::array<float, 2> jitter, std::vector<LightShadow>& out) {
  for (const LookLight& light : lights) out.push_back(light_shadow_matrix(light.direction, box_min, box_max, jitter));
}

std::array<float, 16> ground_map_matrix(std::array<float, 3> centre, float radius) {
  const float half = 1.0f / (2.0f * radius);
  const float quarter = 1.0f / (4.0f * radius);
  return {half, 0, 0, 0, 0, half, 0, 0, 0, 0, -quarter, 0, -centre[0] * half, -centre[1] * half,
          (centre[2] + 2.0f * radius) * quarter, 1};
}

}  // namespace vx::render
