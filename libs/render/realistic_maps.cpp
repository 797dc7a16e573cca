/*
 * Works out texture and target sizes, pads buffer content and compares looks, all from plain
 * values and without side effects. Target sizes are divided upwards, so a side that is not 0 never
 * becomes 0. look_equal compares the cheap scalars first and walks through the lists after that.
 */
#include "render/realistic_maps.hpp"

#include <algorithm>
#include <bit>

namespace vx::render {

namespace {

// `divisor` must be a power of two, since its trailing zeros serve as the shift; 0 counts as 1.
// 1081 by 4 gives 270 with 1 left over, so 271.
std::uint32_t ceil_shift(std::uint32_t x, std::uint32_t divisor) {
  const int shift = std::countr_zero(std::max(divisor, 1u));
  const std::uint32_t rest = x & ((1u << shift) - 1u);
  return (x >> shift) + (rest != 0 ? 1u : 0u);
}

Size2 ceil_half(Size2 s) { return {s.width - s.width / 2, s.height - s.height / 2}; }

bool rgb_equal(const Rgb& a, const Rgb& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool material_equal(const RenderMaterial& a, const RenderMaterial& b) {
  return rgb_equal(a.color, b.color) && a.roughness == b.roughness && a.emission == b.emission && a.tile == b.tile &&
         a.finish == b.finish && a.texture == b.texture;
}

bool light_equal(const LookLight& a, const LookLight& b) {
  return rgb_equal(a.direction, b.direction) && a.cone_cos == b.cone_cos && rgb_equal(a.radiance, b.radiance);
}

}  // namespace

MaterialMapsShape material_maps_shape(std::size_t sets) {
  if (sets == 0) return {};
  // Halving 1024 down to 1 takes 11 levels.
  return {1024, static_cast<std::uint32_t>(2 * sets), 11};
}

std::vector<std::uint8_t> padded_storage(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() < 64) bytes.resize(64, 0xFF);
  return bytes;
}

TargetSizes target_sizes(std::uint32_t width, std::uint32_t height, std::uint32_t divisor) {
  TargetSizes t;
  t.full = {width, height};
  t.occlusion = ceil_half(t.full);
  t.mirror = {ceil_shift(width, divisor), ceil_shift(height, divisor)};
  t.bloom[0] = t.occlusion;
  for (std::size_t k = 1; k < t.bloom.size(); ++k) t.bloom[k] = ceil_half(t.bloom[k - 1]);
  return t;
}

bool look_equal(const LookSettings& a, const LookSettings& b) {
  if (!(a.exposure == b.exposure && a.reflection == b.reflection && a.aperture == b.aperture)) return false;
  if (a.outdoor != b.outdoor || a.ground != b.ground || a.quality != b.quality) return false;
  if (!std::ranges::equal(a.materials, b.materials, material_equal)) return false;
  // Different pointers can still hold equal face lists: a missing list equals an empty one, and
  // the contents are compared only when both lists exist.
  if (a.face_materials != b.face_materials) {
    const auto* fa = a.face_materials.get();
    const auto* fb = b.face_materials.get();
    const bool both_empty = (!fa || fa->empty()) && (!fb || fb->empty());
    if (!both_empty && (!fa || !fb || *fa != *fb)) return false;
  }
  // Map sets are compared by id, not by content, and a missing set counts as id 0.
  const auto same_set = [](const materials::SharedMapSet& x, const materials::SharedMapSet& y) {
    return (x ? x->id : 0) == (y ? y->id : 0);
  };
  if (!std::ranges::equal(a.textures, b.textures, same_set)) return false;
  if (!std::ranges::equal(a.sky, b.sky, rgb_equal)) return false;
  if (!std::ranges::equal(a.lights, b.lights, light_equal)) return false;
  if (a.background.has_value() != b.background.has_value()) return false;
  return !a.background || rgb_equal(*a.background, *b.background);
}

}  // namespace vx::render
