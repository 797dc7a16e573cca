#pragma once
// The help sheets' animated line drawings as shape lists in screen pixels, for the window's painter
// (which clips them to the rectangle). Ids 26 to 35 are flat sketches, the others isometric scenes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::app {

using HelpIllustration = std::uint8_t;
inline constexpr HelpIllustration kHelpIllustrationCount = 37;
inline constexpr HelpIllustration kRipplesIllustration = 36;  // also for tools without a sheet

struct HelpRgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const HelpRgba&) const = default;
};

// Each channel, alpha included, times k, rounded and kept within 0..255.
HelpRgba scale_colour(HelpRgba c, float k);

// The palette's secondary text (lines), accent and muted text colours.
struct HelpPalette {
  HelpRgba line;
  HelpRgba accent;
  HelpRgba muted;
};

struct HelpPoint {
  float x = 0.0f, y = 0.0f;
  bool operator==(const HelpPoint&) const = default;
};

struct HelpPoint3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A drawing's points on the sheet, at `scale` about `origin`: flat, (ox + s·x, oy − s·y); else
// isometric, (ox + s·0.866·(x − y), oy + s·(0.5·(x + y) − z)).
std::vector<HelpPoint> illustration_points(std::span<const HelpPoint3> points, bool flat, float scale,
                                           HelpPoint origin);

struct HelpShape {
  enum class Kind : std::uint8_t { Path, Circle, Text };
  enum class Anchor : std::uint8_t { BottomCentre, LeftCentre };
  Kind kind = Kind::Path;
  std::vector<HelpPoint> points{};  // Path
  bool closed = false;
  HelpRgba fill{};  // alpha 0: none
  float width = 0.0f;  // stroke; 0: none
  HelpRgba stroke{};
  HelpPoint centre{};  // Circle (filled when fill is set, else stroked), Text's anchor
  float radius = 0.0f;
  std::string text{};
  float size = 0.0f;
  std::string_view font{};  // "monospace" or a font name
  Anchor anchor = Anchor::BottomCentre;
};

struct HelpRect {
  float min_x = 0.0f, min_y = 0.0f, max_x = 0.0f, max_y = 0.0f;
};

// Illustration `id` (0 to 36) in `rect` at `phase` in [0, 1), which loops.
std::vector<HelpShape> draw_help_illustration(HelpRect rect, HelpIllustration id, float phase,
                                              const HelpPalette& palette);

}  // namespace vx::app
