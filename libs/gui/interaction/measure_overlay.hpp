#pragma once
// What the part view draws of measurements: the current measure's dimension line with its value, and
// the pinned measures with their labels, as shapes in screen points of the view's rectangle. A point
// behind the eye is never drawn mirrored: segments are clipped at the near plane and dots or labels
// whose anchor lies behind the eye are left out.
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "pennox/core/shapes.hpp"
#include "render/viewport.hpp"

namespace vx::gui::interaction {

using pennox::Shape;
using pennox::Vec2;

// The laid-out size of a text in a font.
using MeasureText = std::function<Vec2(pennox::FontId, std::string_view)>;

struct OverlayFonts {
  pennox::FontId mono;   // the dimension's value
  pennox::FontId label;  // pinned labels
};

// The dimension of the report's line (none under 1e-9 mm), its value at `decimals` decimals in " mm";
// `label`, when given, gets the value's box.
std::vector<Shape> measurement_shapes(const render::OrbitCamera& camera, const render::ScreenRect& rect,
                                      const app::MeasureReport& report, int decimals, const OverlayFonts& fonts,
                                      const MeasureText& measure, pennox::Rect* label = nullptr);
// Each pinned measure with an anchor and a row: its line (or a dot at the anchor) and its label box. A label
// that would cover one of `clear_of` (the live measure's) or an earlier pinned label is set under it.
std::vector<Shape> pinned_measure_shapes(const render::OrbitCamera& camera, const render::ScreenRect& rect,
                                         std::span<const app::PinnedMeasureView> views, const OverlayFonts& fonts,
                                         const MeasureText& measure, std::span<const pennox::Rect> clear_of = {});

}  // namespace vx::gui::interaction
