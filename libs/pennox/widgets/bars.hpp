#pragma once
// The bar under a running job's text: its area in the layout, and its parts painted in the palette's
// colours (the track in `separator`, the done part or the sliding segment in `accent`). The parts come
// from the application's bar shapes.
#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

enum class BarPart : std::uint8_t { Track, Fill };

// Reserves width × height in the layout (hover only, no click).
Rect bar_area(Ui& ui, float width, float height = 4.0f);
void paint_bar_part(Ui& ui, Rect rect, float radius, BarPart part);

}  // namespace vx::widgets
