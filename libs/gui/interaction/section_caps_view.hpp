#pragma once
// The section view's caps over the part view: the kept outline projected with the view's camera, filled
// by the even-odd rule, hatched at 45° every 7 points and outlined, painted as one mesh that is kept
// while the camera, the view, the colours and the outline stay.
#include <array>

#include "pennox/core/geometry.hpp"
#include "render/draw_data.hpp"

namespace vx::app {
struct AppState;
}
namespace vx::pennox {
class Ui;
}

namespace vx::gui::interaction {

struct CapColours {
  pennox::Color fill, hatch, outline;
  bool operator==(const CapColours&) const = default;
};
// From the model's colour and the accent: the fill is the renderer's own cut colour, the hatch and the
// outline darker shades of it.
CapColours cap_colours(const render::ViewColours& colours);

void draw_section_caps(const app::AppState& app, pennox::Ui& ui, pennox::Rect rect);

}  // namespace vx::gui::interaction
