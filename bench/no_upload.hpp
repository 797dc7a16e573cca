#pragma once
// Textures without a graphics card, for the window benchmarks: the texture cache's keying and bounds are
// measured, nothing is uploaded.
#include <cstdint>

#include "pennox/core/texture_cache.hpp"

namespace vx::bench {

struct NoUpload : pennox::TextureUploader {
  std::uintptr_t next = 1;
  pennox::TextureResult upload(const pennox::Bitmap& b) override { return pennox::Texture{next++, b.width, b.height}; }
  void release(const pennox::Texture&) override {}
};

}  // namespace vx::bench
