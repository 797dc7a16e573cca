#include "pennox/core/fonts.hpp"
#include "pennox/core/glyph_ranges.hpp"
#include "pennox/core/same_text.hpp"

#include <imgui.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

namespace {

// A hash of a text from its length and its ends: the measure cache hashes every label it is asked for,
// and checks the text itself before it answers.
std::size_t text_hash(std::string_view text) {
  const std::size_t n = text.size();
  const char* p = text.data();
  std::uint64_t a = 0, b = 0;
  if (n >= 8) {
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t x, y;
    std::memcpy(&x, p, 4);
    std::memcpy(&y, p + n - 4, 4);
    a = x, b = y;
  } else if (n > 0) {
    a = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
        static_cast<unsigned char>(p[n - 1]) << 16;
  }
  std::uint64_t h = (a ^ 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
  h ^= (b + n) * 0xC4CEB9FE1A85EC53ull;
  return static_cast<std::size_t>(h ^ (h >> 31));
}

}  // namespace

int FontCache::add_family(std::string name, FontSource source) {
  families_changed_ = true;
  recent_.fill({});
  std::fill(measured_.begin(), measured_.end(), Measured{});
  replayed_.clear();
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
  // A handful of families, mostly of different lengths: the lengths are compared before the letters.
  for (std::size_t i = 0; i < families_.size(); ++i) {
    const std::string& n = families_[i].name;
    if (n.size() == name.size() && same_text(n.data(), name.data(), n.size())) return static_cast<int>(i);
  }
  return std::nullopt;
}

int FontCache::pixel_size(float points) const {
  const float px = points * ppp_;
  if (!(px >= 0.5f)) return 1;
  if (px > 512.0f) return 512;
  // Half away from zero, as std::round, without the library call: a float plus a half is exact in double.
  return static_cast<int>(static_cast<double>(px) + 0.5);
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
  Recent& recent = recent_[static_cast<std::size_t>(key.first * 61 + key.second) % recent_.size()];
  if (recent.font != nullptr && recent.key == key) return recent.font;
  if (auto it = baked_.find(key); it != baked_.end()) {
    // Marked once: the marks are cleared with the recent fonts.
    it->second.used = true;
    recent = {key, it->second.font};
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
  if (text.empty()) {
    ImFont* f = lookup(font);
    return {0.0f, f ? font.size : 0.0f};
  }
  const bool short_text = text.size() <= Replayed{}.text.size();
  if (short_text && replay_next_ < replayed_.size()) {
    Replayed& r = replayed_[replay_next_];
    if (r.family == font.family && r.size == font.size && r.letter_spacing == letter_spacing && r.ppp == ppp_ &&
        r.length == text.size() && same_text(r.text.data(), text.data(), text.size())) {
      ++replay_next_;
      if (r.baked != nullptr) r.baked->used = true;
      return r.result;
    }
  }
  const Measured* m = measured(font, text, letter_spacing);
  if (m == nullptr) return {0.0f, 0.0f};
  if (short_text && replay_next_ < kReplayedMax) {
    if (replay_next_ == replayed_.size()) replayed_.emplace_back();
    Replayed& r = replayed_[replay_next_++];
    r.family = font.family, r.size = font.size, r.letter_spacing = letter_spacing, r.ppp = ppp_;
    r.baked = m->baked;
    r.result = m->result;
    r.length = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), r.text.begin());
  }
  return m->result;
}

const FontCache::Measured* FontCache::measured(FontId font, std::string_view text, float letter_spacing) {
  const std::size_t h = text_hash(text) ^ static_cast<std::size_t>(font.family) * 0x9E3779B1u ^
                        static_cast<std::size_t>(std::bit_cast<std::uint32_t>(font.size)) * 0x85EBCA77u;
  // The top bits of a multiple: a division here waited for the slot's address on every measure.
  static_assert((kMeasuredPlaces & (kMeasuredPlaces - 1)) == 0);
  const std::size_t pair = static_cast<std::size_t>((std::uint64_t{h} * 0x9E3779B97F4A7C15ull) >>
                                                    (64 - std::countr_zero(kMeasuredPlaces))) &
                           ~std::size_t{1};
  ++measures_;
  for (std::size_t i = pair; i < pair + 2; ++i) {
    Measured& m = measured_[i];
    if (m.family == font.family && m.size == font.size && m.letter_spacing == letter_spacing && m.ppp == ppp_ &&
        m.text.size() == text.size() && same_text(m.text.data(), text.data(), text.size())) {
      if (m.baked != nullptr) m.baked->used = true;
      m.used = measures_;
      return &m;
    }
  }
  // The older of the two; an empty one is older than any.
  Measured& slot = measures_ - measured_[pair].used >= measures_ - measured_[pair + 1].used ? measured_[pair]
                                                                                            : measured_[pair + 1];
  ImFont* f = lookup(font);
  if (f == nullptr) return nullptr;
  const ImVec2 s = f->CalcTextSizeA(font.size, std::numeric_limits<float>::max(), 0.0f, text.data(),
                                    text.data() + text.size());
  float w = s.x;
  if (letter_spacing != 0.0f) {
    int glyphs = 0;
    for (unsigned char c : text) glyphs += (c & 0xC0) != 0x80;
    w += letter_spacing * static_cast<float>(glyphs - 1);
  }
  const auto it = baked_.find(key_of(*this, font));
  slot.family = font.family, slot.size = font.size, slot.letter_spacing = letter_spacing, slot.ppp = ppp_;
  slot.baked = it != baked_.end() && it->second.font == f ? &it->second : nullptr;
  slot.used = measures_;
  slot.text.assign(text);
  slot.result = {w, s.y};
  return &slot;
}

bool FontCache::rebuild_needed() const { return families_changed_ || !wanted_.empty() || baked_.empty(); }

bool FontCache::rebuild(ImFontAtlas& atlas) {
  recent_.fill({});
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
  std::fill(measured_.begin(), measured_.end(), Measured{});
  replayed_.clear();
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
