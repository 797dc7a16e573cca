#pragma once
// Icon textures: an icon rasterised at an exact pixel size, through the texture cache the program
// installed (pennox/core/texture_cache.hpp), so that every widget showing the same icon at the same size
// shares one texture.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "pennox/core/texture_cache.hpp"
#include "pennox/icons/icon_set.hpp"

namespace vx::icons {

// The texture of the source at px × px device pixels (the icon's size in points times the pixels per
// point, rounded). Fails when no cache is installed, px is not positive or the document does not load.
pennox::TextureResult icon_texture(const IconSource& source, int px);

// The same for a name, with the "circle-help" fallback.
pennox::TextureResult icon_texture(std::string_view name, int px);

// Icons painted every frame, remembered by where their name lies and checked against its text: the
// source the name resolves to and the texture it was last painted with (held in the installed cache),
// so that a toolbar's icon costs one slot's compare rather than the tables' searches and the cache's
// lookup. A name is remembered with its pixel size; two slots a place, the newer first, so that two names
// falling on one place (the same text at two addresses among them) keep both. A held texture is renewed in the cache as a lookup would mark
// it; once any entry left the cache, or another cache is installed, it is looked up again. Sources
// must live as long as the table (the embedded tables' do). Used from one thread.
class RememberedIcons {
 public:
  using Resolve = IconSource (*)(std::string_view name);
  explicit RememberedIcons(Resolve resolve) : resolve_(resolve) {}

  struct Found {
    IconSource source{};
    pennox::TextureResult texture;
  };
  // The name's source, and its texture at px × px in the installed cache (fails as icon_texture does).
  Found find(std::string_view name, int px);

 private:
  struct Slot {
    const char* data = nullptr;
    std::uint8_t size = 0;
    std::array<char, 47> text{};
    IconSource source{};
    int px = 0;
    pennox::TextureCache::Hold hold{};
  };
  Resolve resolve_;
  std::unique_ptr<std::array<Slot, 1024>> slots_ = std::make_unique<std::array<Slot, 1024>>();
};

}  // namespace vx::icons
