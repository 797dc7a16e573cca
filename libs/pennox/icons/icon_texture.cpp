#include "pennox/icons/icon_texture.hpp"

namespace vx::icons {

pennox::TextureResult icon_texture(const IconSource& source, int px) {
  pennox::TextureCache* cache = pennox::installed_texture_cache();
  if (cache == nullptr) return std::unexpected(std::string("no texture cache is installed"));
  return cache->texture(source.uri, source.svg, px);
}

pennox::TextureResult icon_texture(std::string_view name, int px) {
  return icon_texture(icon_source_or_fallback(name), px);
}

}  // namespace vx::icons
