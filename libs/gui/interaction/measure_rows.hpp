#pragma once
// The measurement rows the inspect and measure panels share: a label and value row that wraps onto two
// lines in a narrow panel, the inertia block of a part's physical properties.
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

}  // namespace vx::gui::interaction
