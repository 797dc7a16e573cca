#include "pennox/core/fonts.hpp"
#include "pennox/core/glyph_ranges.hpp"

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace vx::pennox {
namespace {

// Latin, Greek, the punctuation, arrows, mathematical signs and check marks the interface writes; a
// larger range would bake thousands of unused glyphs at every size.
const ImWchar kRanges[] = {
    0x0020, 0x017F, 0x0192, 0x0192, 0x0218, 0x021B, 0x02C6, 0x02DD, 0x0391, 0x03C9, 0x0401, 0x045F,
    0x2010, 0x2027, 0x2030, 0x203A, 0x2044, 0x2044, 0x2070, 0x208E, 0x20AC, 0x20AC, 0x2116, 0x2122,
    0x2190, 0x21D5, 0x2200, 0x2265, 0x22A5, 0x22A5, 0x2300, 0x2300, 0x2318, 0x2318, 0x2325, 0x2325, 0x23CE, 0x23CF,
    0x25A0, 0x25CF, 0x2713, 0x2717, 0,
};

}  // namespace

bool glyph_baked(std::uint32_t codepoint) {
  for (std::size_t i = 0; kRanges[i] != 0; i += 2)
    if (codepoint >= kRanges[i] && codepoint <= kRanges[i + 1]) return true;
  return false;
}

int FontCache::add_family(std::string name, FontSource source) {
  families_changed_ = true;
  last_ = nullptr;
  for (std::size_t i = 0; i < families_.size(); ++i) {
    if (families_[i].name == name) {
      families_[i].source = std::move(source);
      return static_cast<int>(i);
    }
  }
  families_.push_back({std::move(name), std::move(source)});
  return static_cast<int>(families_.size() - 1);
}

std::optional<int> FontCache::family(std::string_view name) const {
  // Asked with the same few literals many times a frame: the last index found for a place is tried first.
  const auto at = reinterpret_cast<std::uintptr_t>(name.data());
  auto& [where, index] = family_recent_[((at >> 2) ^ (at >> 7)) % family_recent_.size()];
  if (where == name.data() && index < families_.size() && families_[index].name == name)
    return static_cast<int>(index);
  for (std::size_t i = 0; i < families_.size(); ++i)
    if (families_[i].name == name) {
      where = name.data(), index = i;
      return static_cast<int>(i);
    }
  return std::nullopt;
}

int FontCache::pixel_size(float points) const {
  const float px = std::round(points * ppp_);
  if (!(px >= 1.0f)) return 1;
  return px > 512.0f ? 512 : static_cast<int>(px);
}

// A family that is not registered draws with ImGui's own font at its one size.
static std::pair<int, int> key_of(const FontCache& cache, FontId font) {
  if (font.family < 0 || static_cast<std::size_t>(font.family) >= cache.family_count()) return {-1, 13};
  return {font.family, cache.pixel_size(font.size)};
}

void FontCache::want(FontId font) {
  const Key key = key_of(*this, font);
  if (!baked_.contains(key)) wanted_.insert(key);
}

ImFont* FontCache::lookup(FontId font) {
  const Key key = key_of(*this, font);
  if (last_ != nullptr && key == last_key_) return last_->font;
  if (auto it = baked_.find(key); it != baked_.end()) {
    it->second.used = true;
    last_key_ = key, last_ = &it->second;
    return it->second.font;
  }
  wanted_.insert(key);
  ImFont* best = nullptr;
  int best_gap = std::numeric_limits<int>::max();
  for (const auto& [k, b] : baked_) {
    // Another family only when this one has nothing baked.
    const int gap = std::abs(k.second - key.second) + (k.first == key.first ? 0 : 100000);
    if (gap < best_gap) best_gap = gap, best = b.font;
  }
  return best;
}

Vec2 FontCache::measure(FontId font, std::string_view text, float letter_spacing) {
  ImFont* f = lookup(font);
  if (f == nullptr || text.empty()) return {0.0f, f ? font.size : 0.0f};
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  Measured& slot = measured_[((at >> 3) ^ (at >> 11) ^ (text.size() * 131u)) % measured_.size()];
  if (slot.data == text.data() && slot.font == f && slot.size == font.size && slot.letter_spacing == letter_spacing &&
      std::string_view(slot.text) == text)
    return slot.result;
  const ImVec2 s = f->CalcTextSizeA(font.size, std::numeric_limits<float>::max(), 0.0f, text.data(),
                                    text.data() + text.size());
  float w = s.x;
  if (letter_spacing != 0.0f) {
    int glyphs = 0;
    for (unsigned char c : text) glyphs += (c & 0xC0) != 0x80;
    w += letter_spacing * static_cast<float>(glyphs - 1);
  }
  slot.data = text.data(), slot.font = f, slot.size = font.size, slot.letter_spacing = letter_spacing;
  slot.text.assign(text);
  slot.result = {w, s.y};
  return slot.result;
}

bool FontCache::rebuild_needed() const { return families_changed_ || !wanted_.empty() || baked_.empty(); }

bool FontCache::rebuild(ImFontAtlas& atlas) {
  last_ = nullptr;
  if (!rebuild_needed()) {
    for (auto& [k, b] : baked_) b.used = false;
    return false;
  }
  // Everything baked stays (after a change of families, only what the last frame drew with).
  std::set<Key> keys = wanted_;
  for (const auto& [k, b] : baked_)
    if (b.used || !families_changed_) keys.insert(k);
  wanted_.clear();
  families_changed_ = false;
  baked_.clear();
  measured_.fill({});
  atlas.Clear();
  for (const Key& key : keys) {
    if (key.first < 0 || key.first >= static_cast<int>(families_.size())) {
      baked_[key] = {atlas.AddFontDefault(), false};
      continue;
    }
    const Family& fam = families_[static_cast<std::size_t>(key.first)];
    ImFontConfig cfg;
    // The bytes are static data of the program: the atlas must not free them.
    cfg.FontDataOwnedByAtlas = false;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    const float px = static_cast<float>(key.second);
    ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(fam.source.primary.data()),
                                              static_cast<int>(fam.source.primary.size()), px, &cfg, kRanges);
    for (const auto& extra : fam.source.fallbacks) {
      ImFontConfig merge = cfg;
      merge.MergeMode = true;
      atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(extra.data()), static_cast<int>(extra.size()), px,
                                 &merge, kRanges);
    }
    if (font != nullptr) baked_[key] = {font, false};
  }
  if (baked_.empty()) baked_[{-1, 13}] = {atlas.AddFontDefault(), false};
  atlas.Build();
  return true;
}

}  // namespace vx::pennox
