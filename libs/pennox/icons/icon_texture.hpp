#pragma once
// Icon textures: an icon rasterised at an exact pixel size, through the texture cache the program
// installed (pennox/core/texture_cache.hpp), so that every widget showing the same icon at the same size
// shares one texture.
#include "pennox/core/texture_cache.hpp"
#include "pennox/icons/icon_set.hpp"

namespace vx::icons {

// The texture of the source at px × px device pixels (the icon's size in points times the pixels per
// point, rounded). Fails when no cache is installed, px is not positive or the document does not load.
pennox::TextureResult icon_texture(const IconSource& source, int px);

// The same for a name, with the "circle-help" fallback.
pennox::TextureResult icon_texture(std::string_view name, int px);

}  // namespace vx::icons
