#pragma once
// Baking a library material's expressions over its pictures into a map set, and the reduced levels the
// viewport uploads as a mipmapped texture.
#include <cstdint>
#include <span>
#include <vector>

#include "materials/map_set.hpp"
#include "materials/materialx.hpp"
#include "materials/picture.hpp"

namespace vx::materials {

// The pictures are the material's, 1024 x 1024 each, in the order of its textures; `side` is 1024.
MapSet bake_map_set(const LibraryMaterial& material, std::span<const Picture> pictures, std::uint32_t side);

struct MapLevel {
  std::vector<std::uint32_t> color;
  std::uint32_t side = 0;
  std::vector<std::uint32_t> data;
};

// 11 levels, sides 1024 down to 1.
std::vector<MapLevel> map_levels(const MapSet& maps);

}  // namespace vx::materials
