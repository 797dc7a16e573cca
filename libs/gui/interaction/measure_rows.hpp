#pragma once
// The measurement rows the inspect and measure panels share: a label and value row that wraps onto two
// lines in a narrow panel, the inertia block of a part's physical properties, and the coordinate tag
// painted beside a point in the view.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gui/interaction/measure_overlay.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::interaction {

// The label at the left and the value (monospace 12) at the right end, or, when both do not fit with
// 16 points between them, the label on one line and the value right-aligned on the next.
void value_row(pennox::Ui& ui, std::string_view label, std::string_view value);

// Inertia about the centre of mass in kg·mm², row by row, and the three principal moments.
struct InertiaRows {
  std::array<double, 9> matrix{};
  std::array<double, 3> principal{};
};
// The caption, then the diagonal, the products and the principal moments, three decimals each.
void inertia_section(pennox::Ui& ui, const InertiaRows& inertia);
// The same from the three value texts made once (the diagonal, the products, the principal moments).
std::array<std::string, 3> inertia_texts(const InertiaRows& inertia);
void inertia_section(pennox::Ui& ui, const std::array<std::string, 3>& texts);

// A dot at `at`, a short leader up and right, and a framed "X x  Y y  Z z" (three decimals); nothing when
// `at` is not finite.
std::vector<pennox::Shape> point_tag(Vec2 at, const std::array<double, 3>& point, pennox::FontId font,
                                     const MeasureText& measure);

}  // namespace vx::gui::interaction
