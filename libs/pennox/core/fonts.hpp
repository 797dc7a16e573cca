#pragma once
// The font cache: every (family, pixel size) that the frame draws with is baked into ImGui's font atlas.
// The atlas is rebuilt between frames only (ImGui may not change it inside one); a size first asked for
// inside a frame is drawn with the family's nearest baked size, scaled, for that one frame.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pennox/core/shapes.hpp"

struct ImFont;
struct ImFontAtlas;

namespace vx::pennox {

// A family's font files, the first tried first; later ones give the glyphs the earlier ones lack. The
// bytes stay with their owner (static data of the program): the atlas never copies or frees them.
struct FontSource {
  std::span<const unsigned char> primary;
  std::vector<std::span<const unsigned char>> fallbacks;
};

class FontCache {
 public:
  // Registers or replaces a family; returns its index for FontId::family.
  int add_family(std::string name, FontSource source);
  std::optional<int> family(std::string_view name) const;
  std::size_t family_count() const { return families_.size(); }

  // The pixels per point the frame draws at (zoom times the screen's density).
  void set_pixels_per_point(float ppp) { ppp_ = ppp; }
  float pixels_per_point() const { return ppp_; }
  int pixel_size(float points) const;

  // The ImGui font for `font` at the current density; the nearest baked size of its family (or any
  // baked font) while the exact size is not baked yet. Null only before the first build.
  ImFont* lookup(FontId font);
  // The size of a one-line text in points, `letter_spacing` added between glyphs.
  Vec2 measure(FontId font, std::string_view text, float letter_spacing = 0.0f);
  // A pass of the frame starts: its measures are expected in the order of the last pass's.
  void begin_pass() { replay_next_ = 0; }
  // Where this pass stands in the last one's measures, and a move past measures not taken again (a
  // region drawn from its record).
  std::size_t measure_position() const { return replay_next_; }
  void skip_measures_to(std::size_t next) {
    if (next <= replayed_.size()) replay_next_ = next;
  }

  // Asks for a size before it is drawn, so that the next build has it.
  void want(FontId font);
  bool rebuild_needed() const;
  // Between frames: bakes every size drawn in the last frame or wanted since; false when nothing changed.
  bool rebuild(ImFontAtlas& atlas);
  bool baked(int family, int px) const { return baked_.contains({family, px}); }
  std::size_t baked_count() const { return baked_.size(); }

 private:
  struct Family {
    std::string name;
    FontSource source;
  };
  using Key = std::pair<int, int>;  // family, px
  std::vector<Family> families_;
  struct Baked {
    ImFont* font = nullptr;
    bool used = false;  // drawn with since the last build
  };
  std::map<Key, Baked> baked_;
  // Baked fonts found lately, by family and pixel size (a frame draws with a dozen, over and over);
  // emptied whenever the baked set or its marks change.
  struct Recent {
    Key key{-2, 0};
    ImFont* font = nullptr;
  };
  std::array<Recent, 32> recent_{};
  std::set<Key> wanted_;
  // Sizes measured lately, by their text, family, size, spacing and density (labels mostly measure the
  // same texts every frame), each checked against a copy of its text; emptied when the atlas is built
  // again or the families change, the only times the font drawing a family at a size changes.
  struct Measured {
    int family = -2;
    float size = 0.0f, letter_spacing = 0.0f, ppp = 0.0f;
    Baked* baked = nullptr;  // the font measured with, marked drawn with at each use; none for a stand-in
    std::uint32_t used = 0;  // when last asked for, in measures
    std::string text;
    Vec2 result;
  };
  // Two places for each text, the one used longer ago taken for a new text, so that two texts of one
  // frame that fall on the same pair do not push each other out frame after frame.
  // On the heap: a context is often a local of a test, and these would make it tens of kilobytes.
  static constexpr std::size_t kMeasuredPlaces = 1024;
  std::vector<Measured> measured_ = std::vector<Measured>(kMeasuredPlaces);
  // The measured slot of a text, filled when it was not there; none without a font.
  const Measured* measured(FontId font, std::string_view text, float letter_spacing);
  // The short texts of the last pass in the order measured, each a cache line with its own copy: a frame
  // asks for the same texts in the same order, so that each measure reads the line after the last one
  // rather than a slot anywhere in the table above. A text found elsewhere rewrites its line.
  struct alignas(64) Replayed {
    int family = -2;
    float size = 0.0f, letter_spacing = 0.0f, ppp = 0.0f;
    Baked* baked = nullptr;
    Vec2 result;
    std::uint8_t length = 0;
    std::array<char, 31> text{};
  };
  static_assert(sizeof(Replayed) == 64);
  static constexpr std::size_t kReplayedMax = 4096;  // measures outside frames stop being kept there
  std::vector<Replayed> replayed_;
  std::size_t replay_next_ = 0;
  std::uint32_t measures_ = 0;
  float ppp_ = 1.0f;
  bool families_changed_ = true;
};

}  // namespace vx::pennox
