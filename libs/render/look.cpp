/*
 * Builds the default look, hashes the parts of a look that decide its material data, and packs
 * materials into shader records. The fingerprint reads raw values, while packing limits them.
 */
#include "render/look.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace vx::render {

LookSettings default_look() {
  LookSettings look;
  look.sky.assign(65, Rgb{0.6f, 0.6f, 0.6f});
  look.lights.push_back(LookLight{{-0.0667652f, -0.7631294f, 0.6427876f}, 0.9612617f, {5.0f, 5.0f, 5.0f}});
  look.face_materials = std::make_shared<const std::vector<std::uint32_t>>();
  return look;
}

std::uint64_t material_fingerprint(const LookSettings& look) {
  std::uint64_t t = 0;
  for (const auto& set : look.textures) {
    const std::uint64_t id = set ? set->id : 0;
    // Rotating before each xor makes the order of the texture sets count.
    t = std::rotl(t, 9) ^ (id * 0x9E3779B97F4A7C15ULL);
  }
  std::uint64_t m = 0xcbf29ce484222325ULL;
  const auto word = [&m](float f) {
    m ^= std::bit_cast<std::uint32_t>(f);
    m *= 0x100000001b3ULL;
  };
  for (const auto& mat : look.materials) {
    word(static_cast<float>(static_cast<std::uint8_t>(mat.finish)));
    word(mat.color[0]);
    word(mat.color[1]);
    word(mat.color[2]);
    word(mat.roughness);
    word(mat.emission);
    // -1 keeps "no texture" distinct from index 0.
    word(mat.texture ? static_cast<float>(*mat.texture) : -1.0f);
    word(mat.tile);
  }
  const auto* list = look.face_materials.get();
  // Only the list's address and length are mixed in, so changed face materials need a new list
  // object to be noticed.
  const std::uint64_t f = std::rotl(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(list)), 17) ^
                          static_cast<std::uint64_t>(list ? list->size() : 0);
  return t ^ m ^ f;
}

void pack_materials(const std::vector<RenderMaterial>& materials, std::size_t held, std::vector<GpuMaterial>& out) {
  for (const auto& mat : materials) {
    GpuMaterial g;
    g.color = {mat.color[0], mat.color[1], mat.color[2], std::clamp(mat.roughness, 0.0f, 1.0f)};
    // Slots are index + 1, with 0 for no texture: index 2 packs 3 when three sets are held, but 0
    // when only two are.
    const float slot = mat.texture && *mat.texture < held ? static_cast<float>(*mat.texture + 1) : 0.0f;
    g.params = {static_cast<float>(static_cast<std::uint8_t>(mat.finish)), std::max(mat.emission, 0.0f), slot,
                mat.tile};
    out.push_back(g);
  }
}

}  // namespace vx::render
