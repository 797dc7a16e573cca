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
  const auto at = reinterpret_cast<std::uintptr_t>(name.data());
  Slot* const pair = &(*slots_)[((static_cast<std::uint64_t>(at ^ name.size()) * 0x9E3779B97F4A7C15ull) >> 55) * 2];
  Slot* slot = nullptr;
  if (name.data() != nullptr)
    for (Slot* s : {pair, pair + 1})
      if (s->data == name.data() && s->size == name.size() && std::string_view(s->text.data(), s->size) == name) {
        slot = s;
        break;
      }
  if (slot == nullptr) {
    const IconSource source = resolve_(name);
    if (!name.empty() && name.size() <= pair->text.size()) {
      pair[1] = pair[0];
      *pair = Slot{};
      pair->data = name.data();
      pair->size = static_cast<std::uint8_t>(name.size());
      std::copy(name.begin(), name.end(), pair->text.begin());
      pair->source = source;
      slot = pair;
    } else {
      return {source, icon_texture(source, px)};
    }
  }
  pennox::TextureCache* cache = pennox::installed_texture_cache();
  if (cache == nullptr) return {slot->source, icon_texture(slot->source, px)};
  if (slot->px == px && cache->renew(slot->hold)) return {slot->source, slot->hold.texture};
  auto hold = cache->hold(slot->source.uri, slot->source.svg, px);
  if (!hold) {
    slot->px = 0;
    return {slot->source, std::unexpected(std::move(hold.error()))};
  }
  slot->px = px;
  slot->hold = *hold;
  return {slot->source, hold->texture};
}

}  // namespace vx::icons
