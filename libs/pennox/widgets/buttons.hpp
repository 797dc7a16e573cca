#pragma once
// The framework's buttons: icon-only buttons of toolbars and status bars, icon-and-text buttons of panels,
// and the filled buttons of prompts and dialogs. Each returns the button's response of this frame.
#include <optional>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// The settings of the toolkit's standard button that the functions below fill in.
struct ButtonOptions {
  std::string_view icon;  // empty: none
  float icon_size = 16.0f;
  std::optional<Color> icon_tint;  // the palette's text colour when absent
  std::string_view text;  // empty: none
  std::optional<Color> text_color;  // the palette's text colour when absent
  std::optional<pennox::FontId> font;  // the Button style when absent
  std::optional<Color> fill;           // the theme's fill of the state when absent
  bool no_stroke = false;
  std::optional<float> radius;
  std::optional<bool> frame;  // the theme's when absent (on)
  Vec2 min_size;
  std::optional<float> padding_x;  // each side of the content; the style's when absent
  pennox::Id id = 0;  // the next automatic id when 0
  std::string_view role = "button";
  bool selected = false;  // what the registry says of it: the chosen one of a set
};
Response button(Ui& ui, const ButtonOptions& setup);

Response icon_button(Ui& ui, std::string_view icon, bool active);
Response icon_toggle(Ui& ui, std::string_view icon);
// Never hovers nor clicks while `enabled` is false.
Response icon_choice(Ui& ui, std::string_view icon, bool enabled);
Response small_icon_button(Ui& ui, std::string_view icon, Color colour);
// The toolkit's image button: the icon at `icon_size` points in `tint`, in the theme's frame, at least
// `min_side` points square.
Response image_button(Ui& ui, std::string_view icon, float icon_size, Color tint, float min_side = 0.0f);
Response icon_text_button(Ui& ui, std::string_view icon, std::string_view text);
Response icon_text_button_alt(Ui& ui, std::string_view icon, std::string_view text);
Response flat_icon_text_button(Ui& ui, std::string_view icon, std::string_view text);
// Greyed and deaf to the pointer when not enabled.
Response flat_icon_text_button(Ui& ui, std::string_view icon, std::string_view text, bool enabled);
Response filled_icon_text_button(Ui& ui, std::string_view icon, std::string_view text, Color fill, Color text_colour);
// `accent`, or `accent_hover` once the previous frame saw the pointer on it.
Response dialog_button(Ui& ui, std::string_view icon, std::string_view text);

}  // namespace vx::widgets
