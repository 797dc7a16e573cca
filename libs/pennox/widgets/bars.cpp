/*
 * Reserving the area and painting it are separate calls, so the caller computes the rect of both
 * parts itself.
 */
#include "pennox/widgets/bars.hpp"

namespace vx::widgets {

Rect bar_area(Ui& ui, float width, float height) { return ui.allocate({width, height}); }

void paint_bar_part(Ui& ui, Rect rect, float radius, BarPart part) {
  const theme::Palette& p = theme::active_palette();
  ui.paint(pennox::Shape::filled(rect, part == BarPart::Track ? p.separator() : p.accent(), radius));
}

}  // namespace vx::widgets
