#include "materials/map_set.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vx::materials {

float srgb_decode(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float srgb_encode(float c) {
  return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

std::uint8_t quantize(float v) {
  float c = std::fmin(std::fmax(v, 0.0f), 1.0f);
  if (std::isnan(v)) c = 0.0f;
  return static_cast<std::uint8_t>(std::fmin(c * 255.0f + 0.5f, 255.0f));
}

const std::array<float, 256>& srgb_decode_table() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = srgb_decode(static_cast<float>(b) / 255.0f);
    return t;
  }();
  return table;
}

MapSet finish_map_set(std::vector<std::uint32_t> color, std::vector<std::uint32_t> data) {
  if (color.size() != MAP_TEXELS || data.size() != MAP_TEXELS) {
    std::fputs("tailles des cartes\n", stderr);
    std::abort();
  }
  static std::atomic<std::uint64_t> next_id{1};
  const auto& decode = srgb_decode_table();
  double sum[3] = {0, 0, 0};
  for (std::uint32_t w : color) {
    sum[0] += decode[w & 0xff];
    sum[1] += decode[(w >> 8) & 0xff];
    sum[2] += decode[(w >> 16) & 0xff];
  }
  constexpr double scale = 1.0 / 1048576.0;
  MapSet set;
  set.color = std::move(color);
  set.data = std::move(data);
  set.id = next_id.fetch_add(1);
  set.mean_color = {static_cast<float>(sum[0] * scale), static_cast<float>(sum[1] * scale),
                    static_cast<float>(sum[2] * scale)};
  return set;
}

namespace {

// Integer texel coordinate of a float, saturating, brought into 0..1023.
std::uint32_t wrap_texel(float f) {
  std::int64_t i;
  if (std::isnan(f))
    i = 0;
  else if (f >= 9.2233720e18f)
    i = std::numeric_limits<std::int64_t>::max();
  else if (f <= -9.2233720e18f)
    i = std::numeric_limits<std::int64_t>::min();
  else
    i = static_cast<std::int64_t>(f);
  std::int64_t r = i % static_cast<std::int64_t>(MAP_SIDE);
  if (r < 0) r += MAP_SIDE;
  return static_cast<std::uint32_t>(r);
}

void add_texel(std::array<float, 4>& acc, std::uint32_t w, float weight) {
  acc[0] += weight * static_cast<float>(w & 0xff);
  acc[1] += weight * static_cast<float>((w >> 8) & 0xff);
  acc[2] += weight * static_cast<float>((w >> 16) & 0xff);
  acc[3] += weight * static_cast<float>(w >> 24);
}

}  // namespace

MapSample sample_map_set(const MapSet& maps, float u, float v) {
  float x = u * static_cast<float>(MAP_SIDE) - 0.5f;
  float y = v * static_cast<float>(MAP_SIDE) - 0.5f;
  float x0 = std::floor(x), y0 = std::floor(y);
  float fx = x - x0, fy = y - y0;
  std::uint32_t c0 = wrap_texel(x0), c1 = wrap_texel(x0 + 1.0f);
  std::uint32_t r0 = wrap_texel(y0), r1 = wrap_texel(y0 + 1.0f);
  const std::size_t idx[4] = {std::size_t{r0} * MAP_SIDE + c0, std::size_t{r0} * MAP_SIDE + c1,
                              std::size_t{r1} * MAP_SIDE + c0, std::size_t{r1} * MAP_SIDE + c1};
  const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  MapSample s{};
  for (int k = 0; k < 4; ++k) {
    add_texel(s.color, maps.color[idx[k]], w[k]);
    add_texel(s.data, maps.data[idx[k]], w[k]);
  }
  for (int c = 0; c < 4; ++c) {
    s.color[c] /= 255.0f;
    s.data[c] /= 255.0f;
  }
  return s;
}

Texel triplanar(const MapSet& maps, Vec3 p, Vec3& n, float pattern_size) {
  const float s = std::fmax(pattern_size, 1e-6f);
  Vec3 w{n.x * n.x * n.x * n.x, n.y * n.y * n.y * n.y, n.z * n.z * n.z * n.z};
  w = w / std::fmax(w.x + w.y + w.z, 1e-12f);
  const float uv[3][2] = {{p.y / s, -p.z / s}, {p.x / s, -p.z / s}, {p.x / s, -p.y / s}};
  Vec3 color_sum, normal_sum;
  float rough_sum = 0, metal_sum = 0, kept = 0;
  for (int axis = 0; axis < 3; ++axis) {
    float weight = w[axis];
    if (!(weight > 1e-4f)) continue;
    MapSample m = sample_map_set(maps, uv[axis][0], uv[axis][1]);
    Vec3 c{srgb_decode(m.color[0]), srgb_decode(m.color[1]), srgb_decode(m.color[2])};
    float tx = 2 * m.data[0] - 1, ty = 2 * m.data[1] - 1;
    float h = std::sqrt(std::fmax(1 - tx * tx - ty * ty, 0.0f));
    float sign = n[axis] < 0 ? -1.0f : 1.0f;
    Vec3 an;
    if (axis == 0)
      an = {h * std::fabs(n.x) * sign, tx + n.y, ty + n.z};
    else if (axis == 1)
      an = {tx + n.x, h * std::fabs(n.y) * sign, ty + n.z};
    else
      an = {tx + n.x, ty + n.y, h * std::fabs(n.z) * sign};
    color_sum += c * weight;
    normal_sum += an * weight;
    rough_sum += m.data[2] * weight;
    metal_sum += m.data[3] * weight;
    kept += weight;
  }
  if (length(normal_sum) > 1e-6f) n = normalized(normal_sum);
  float W = std::fmax(kept, 1e-6f);
  return Texel{color_sum / W, n, rough_sum / W, metal_sum / W};
}

}  // namespace vx::materials
