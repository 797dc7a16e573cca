/*
 * Gets icon textures from the installed cache, either by a direct lookup or through a table that
 * remembers recent names with their sizes. The table first finds or fills a slot, then tries to
 * renew the texture held there, and asks the cache for a new hold only when that fails.
 */
#include "pennox/icons/icon_texture.hpp"

#include <algorithm>

#include "pennox/core/same_text.hpp"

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
  // The top 9 bits of the product give 0 to 511; doubled, they name the even first slot of a pair,
  // so the second is at most 1023.
  const std::size_t place = ((at * 0x9E3779B97F4A7C15ull) >> 55) * 2;
  Slot* const pair = &(*slots_)[place];
  Slot* slot = nullptr;
  if (name.data() != nullptr && px >= 1 && px <= 0xFFFF)
    for (Slot* s : {pair, pair + 1})
      if (s->data == name.data() && s->size == name.size() && s->px == px &&
          pennox::same_text(s->text.data(), name.data(), name.size())) {
        slot = s;
        break;
      }
  if (slot == nullptr) {
    const IconSource source = resolve_(name);
    // Such a request would not fit the slot's 16-bit size or its text copy, so its source goes to
    // `unkept_`, which the next one overwrites.
    if (name.empty() || name.size() > pair->text.size() || px < 1 || px > 0xFFFF) {
      unkept_ = source;
      return {icon_texture(source, px), &unkept_};
    }
    // The newer entry moves to second place and the older one is dropped. Slots and sources must
    // shift together, as they share one index.
    pair[1] = pair[0];
    (*sources_)[place + 1] = (*sources_)[place];
    *pair = Slot{};
    // The slot was cleared first, so the new name cannot inherit the texture held for the previous
    // one.
    pair->data = name.data();
    pair->size = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), pair->text.begin());
    pair->px = static_cast<std::uint16_t>(px);
    (*sources_)[place] = source;
    slot = pair;
  }
  const IconSource* source = &(*sources_)[static_cast<std::size_t>(slot - slots_->data())];
  pennox::TextureCache* cache = pennox::installed_texture_cache();
  if (cache == nullptr) return {icon_texture(*source, px), source};
  const pennox::Texture held{slot->texture, slot->width, slot->height};
  if (cache->renew({held, slot->epoch, slot->entry})) return {held, source};
  auto hold = cache->hold(source->uri, source->svg, px);
  if (!hold) {
    // Drops the stale hold; the name and its source stay remembered.
    slot->entry = nullptr;
    return {std::unexpected(std::move(hold.error())), source};
  }
  slot->entry = hold->entry;
  slot->epoch = hold->epoch;
  slot->texture = hold->texture.id;
  slot->width = static_cast<std::uint16_t>(hold->texture.width);
  slot->height = static_cast<std::uint16_t>(hold->texture.height);
  return {hold->texture, source};
}

}  // namespace vx::icons
