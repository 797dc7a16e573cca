#pragma once
// A vertical scroll area that shrinks to its content: as high as the content last measured, at most
// `max_height`, with a scroll bar and the wheel beyond that.
#include <functional>
#include <string_view>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

void scroll_area(Ui& ui, std::string_view id, float max_height, pennox::FunctionRef<void(Ui&)> content);

// A row that scrolls sideways: the room's height, its width at most `max_width`, the content laid out
// left to right. The wheel scrolls it (either axis), and with `drag_scrolls` so does a press dragged
// sideways past the drag threshold, which then clicks nothing (a finger swiping a strip of tools).
// Scrolls the scroll area `pane` draws in so that the span from `top` to `bottom` (screen points, as laid
// out this frame) shows at its middle, or from its top when taller than the area; nothing when the span
// is already wholly in sight.
void scroll_into_sight(Ui& pane, float top, float bottom);

void horizontal_scroll_area(Ui& ui, std::string_view id, float max_width, bool drag_scrolls,
                            pennox::FunctionRef<void(Ui&)> content);

}  // namespace vx::widgets
