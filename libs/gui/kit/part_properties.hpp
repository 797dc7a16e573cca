#pragma once
// The grid of a part's descriptive texts: designation, part number, supplier and the supplier's part
// number, each a label in the secondary text colour beside a single-line field.
#include <span>
#include <string>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

struct PropertyText {
  std::string_view label;
  std::string* text = nullptr;  // null: the grid ends before this row
};

// The labels in one column, the 150-point fields "part-properties/{row}" in the next, 8 points apart, the
// rows 4 points apart. True when a text changed this frame.
bool part_properties_rows(pennox::Ui& ui, std::span<const PropertyText> rows);

}  // namespace vx::kit
