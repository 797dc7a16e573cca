#include "pennox/icons/icon_texture.hpp"

#include <algorithm>

namespace vx::icons {

pennox::TextureResult icon_texture(const IconSource& source, int px) {
  pennox::TextureCache* cache = pennox::installed_texture_cache();
  if (cache == nullptr) return std::unexpected(std::string("no texture cache is installed"));
  return cache->texture(source.uri, source.svg, px);
}

pennox::TextureResult icon_texture(std::string_view name, int px) {
  return icon_texture(icon_source_or_fallback(name), px);
}

RememberedIcons::Found RememberedIcons::find(std::string_view name, int px) {
  // A name and its size together: one icon shown at two sizes keeps both.
  const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name.data())) ^ name.size() ^
                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(px)) << 40);
  Slot* const pair = &(*slots_)[((at * 0x9E3779B97F4A7C15ull) >> 55) * 2];
  Slot* slot = nullptr;
  if (name.data() != nullptr)
    for (Slot* s : {pair, pair + 1})
      if (s->data == name.data() && s->size == name.size() && s->px == px &&
          std::string_view(s->text.data(), s->size) == name) {
        slot = s;
        break;
      }
  if (slot == nullptr) {
    const IconSource source = resolve_(name);
    if (name.empty() || name.size() > pair->text.size()) return {source, icon_texture(source, px)};
    pair[1] = pair[0];
    *pair = Slot{};
    pair->data = name.data();
    pair->size = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), pair->text.begin());
    pair->source = source;
    pair->px = px;
    slot = pair;
  }
  pennox::TextureCache* cache = pennox::installed_texture_cache();
  if (cache == nullptr) return {slot->source, icon_texture(slot->source, px)};
  if (cache->renew(slot->hold)) return {slot->source, slot->hold.texture};
  auto hold = cache->hold(slot->source.uri, slot->source.svg, px);
  if (!hold) {
    slot->hold = {};
    return {slot->source, std::unexpected(std::move(hold.error()))};
  }
  slot->hold = *hold;
  return {slot->source, hold->texture};
}

}  // namespace vx::icons
