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
// lookup. A name is remembered with its pixel size; two slots a place, the newer first, so that two
// names falling on one place (the same text at two addresses among them) keep both. A slot is one cache
// line (a frame's icons each read one); names longer than its copy of the text are resolved afresh each
// time. A held texture is renewed in the cache as a lookup would mark it; once any entry left the cache,
// or another cache is installed, it is looked up again. Sources must live as long as the table (the
// embedded tables' do). Used from one thread.
class RememberedIcons {
 public:
  using Resolve = IconSource (*)(std::string_view name);
  explicit RememberedIcons(Resolve resolve) : resolve_(resolve) {}

  struct Found {
    pennox::TextureResult texture;
    const IconSource* source = nullptr;  // the name's; valid until the next call
  };
  // The name's texture at px × px in the installed cache (fails as icon_texture does), and its source.
  Found find(std::string_view name, int px);

 private:
  static constexpr std::size_t SLOTS = 1024;
  struct alignas(64) Slot {
    const char* data = nullptr;
    const void* entry = nullptr;  // the hold's, none without one
    std::uint64_t epoch = 0;
    std::uintptr_t texture = 0;
    std::uint16_t px = 0, width = 0, height = 0;
    std::uint8_t size = 0;
    std::array<char, 25> text{};
  };
  static_assert(sizeof(Slot) == 64);
  Resolve resolve_;
  std::unique_ptr<std::array<Slot, SLOTS>> slots_ = std::make_unique<std::array<Slot, SLOTS>>();
  std::unique_ptr<std::array<IconSource, SLOTS>> sources_ = std::make_unique<std::array<IconSource, SLOTS>>();
  IconSource unkept_{};  // the source of a name no slot holds
};

}  // namespace vx::icons
