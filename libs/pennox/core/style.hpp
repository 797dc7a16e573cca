#pragma once
// The toolkit's style: colours of panels, windows and widget states, spacing, and the text styles by
// name. The theme fills it; widgets read it.
#include <map>
#include <string>
#include <string_view>

#include "pennox/core/shapes.hpp"

namespace vx::pennox {

struct Margin {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  static constexpr Margin same(float m) { return {m, m, m, m}; }
  bool operator==(const Margin&) const = default;
};

struct StrokeStyle {
  float width = 0.0f;
  Color color;
  bool operator==(const StrokeStyle&) const = default;
};

struct ShadowStyle {
  Vec2 offset;
  float blur = 0.0f;
  float spread = 0.0f;
  Color color;
  bool operator==(const ShadowStyle&) const = default;
};

// One state of interactive widgets.
struct WidgetVisuals {
  Color bg_fill;    // the frame's fill
  Color weak_fill;  // the fill of secondary parts (same as bg_fill in our themes)
  StrokeStyle bg_stroke;
  StrokeStyle fg_stroke;  // text and icons
  float radius = 4.0f;
  float expansion = 0.0f;
  bool operator==(const WidgetVisuals&) const = default;
};

struct Visuals {
  bool dark = false;
  Color weak_text;
  Color text_edit_bg;
  Color panel_fill;
  Color window_fill;
  StrokeStyle window_stroke;
  float window_radius = 6.0f;
  float menu_radius = 6.0f;
  ShadowStyle window_shadow;
  ShadowStyle popup_shadow;
  Color extreme_bg;
  Color faint_bg;
  Color code_bg;
  Color hyperlink;
  Color warn;
  Color error;
  Color selection_fill;
  StrokeStyle selection_stroke;
  WidgetVisuals noninteractive, inactive, hovered, active, open;
  bool indent_has_left_line = true;
  bool striped = true;
  bool slider_trailing_fill = false;
  float disabled_alpha = 0.5f;
  bool operator==(const Visuals&) const = default;
};

struct Spacing {
  Vec2 item_spacing{8.0f, 3.0f};
  Vec2 button_padding{4.0f, 1.0f};
  Vec2 interact_size{40.0f, 18.0f};
  Margin window_margin = Margin::same(6.0f);
  Margin menu_margin = Margin::same(6.0f);
  float indent = 18.0f;
  float slider_width = 100.0f;
  float combo_width = 100.0f;
  float scroll_bar_width = 8.0f;
  bool operator==(const Spacing&) const = default;
};

struct Style {
  Visuals visuals;
  Spacing spacing;
  // By name: "Small", "Body", "Button", "Heading", "Monospace" and any named style.
  std::map<std::string, FontId, std::less<>> text_styles;
  // The named style; Body when absent; the family 0 at 13 points when there is no Body either.
  FontId font(std::string_view name) const;
  bool has_font(std::string_view name) const { return text_styles.find(name) != text_styles.end(); }
  bool operator==(const Style&) const = default;
};

inline FontId Style::font(std::string_view name) const {
  if (auto it = text_styles.find(name); it != text_styles.end()) return it->second;
  if (auto it = text_styles.find(std::string_view("Body")); it != text_styles.end()) return it->second;
  return FontId{};
}

}  // namespace vx::pennox
