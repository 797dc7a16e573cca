/*
 * Draws the swatch and, while open, a row of three drag fields that write straight into the
 * caller's bytes. Whether it is open lives in the context's memory under the same key as the
 * swatch's click, so `id` must be unique within the parent Ui.
 */
#include "pennox/widgets/colour_button.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "pennox/theme/palette.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/popup.hpp"

namespace vx::widgets {

ColourButtonResponse colour_button(Ui& ui, std::string_view id, std::array<std::uint8_t, 3>& rgb) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  bool& open = ui.ctx().memory().get<bool>(key, false);
  ColourButtonResponse answer;
  Ui column = ui.child(pennox::Layout::column());
  const Rect swatch = column.allocate({44.0f, 20.0f});
  const Response r = column.interact(swatch, key, pennox::Sense::Click);
  column.paint(pennox::Shape::filled(swatch, pennox::Color{rgb[0], rgb[1], rgb[2], 255}, 3.0f));
  column.paint(pennox::Shape::stroked(swatch, r.hovered ? p.border_hover() : p.border(), 1.0f, 3.0f));
  register_widget(column, "colour-button", id, r, open);
  // Toggled after registering, so the registry holds the state from before the click while the
  // answer carries the new one.
  if (r.clicked) open = !open;
  if (open) {
    Ui fields = column.child(pennox::Layout::row());
    static constexpr const char* kChannels[] = {"-r", "-g", "-b"};
    for (std::size_t c = 0; c < 3; ++c) {
      double value = rgb[c];
      const DragFieldResponse field = drag_field(fields, std::string(id) + kChannels[c], value, 52.0f,
                                                 {.speed = 1.0, .min = 0.0, .max = 255.0, .decimals = 0});
      if (field.changed) {
        // Clamped and rounded before narrowing, so 254.6 becomes 255 and nothing wraps.
        rgb[c] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
        answer.changed = true;
        // The frame in which a drag starts does not count as dragging.
        answer.dragging = answer.dragging || (field.dragging && !field.drag_started);
      }
    }
    column.take(fields);
  }
  ui.take(column);
  // A press on the button or its editor is the colour's: a menu around them stays open on its release.
  const ImGuiIO& io = ImGui::GetIO();
  // ImGui keeps the position of the last press after the button is released, so the test still
  // holds in the release frame.
  if (column.min_rect().contains({io.MouseClickedPos[0].x, io.MouseClickedPos[0].y})) keep_menu_open(ui.ctx());
  answer.open = open;
  return answer;
}

}  // namespace vx::widgets
