#pragma once
// One row of the browser's trees: a chevron for rows that open, an eye for rows that can be hidden, the
// row's icon, its label cut with "…" to the width, and a badge at the right end. 24 points high; a row
// outside the clip rectangle only takes its place.
#include <optional>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

inline constexpr float kTreeRowHeight = 24.0f;

// Where the parts of a row at `depth` start, from the row's left side.
struct TreeRowPlaces {
  float chevron = 0, eye = 0, icon = 0, label = 0;
};
TreeRowPlaces tree_row_places(float left, int depth);

struct TreeRowContent {
  std::string_view id;       // the row id, which also names its widgets
  int depth = 0;
  std::optional<bool> open;  // a row that opens: whether it is open
  std::optional<bool> eye;   // a row that can be hidden: whether it is shown
  std::string_view icon;
  std::string_view label;
  std::string_view badge;    // "" for none
  bool warning = false;      // the "triangle-alert" badge of a feature in error, in place of `badge`
  bool selected = false;     // its label and icon in the accent colour
  bool muted = false;        // dimmed: its label and icon in the faint text colour (a suppressed feature)
};

struct TreeRowAnswer {
  bool clicked = false;  // the row itself
  // The click that ends a double click: ImGui counts clicks at the press, the row clicks at the release,
  // which may come a frame later.
  bool double_clicked = false;
  bool chevron = false;
  bool eye = false;
  bool secondary = false;  // a right click on the row
  bool hovered = false;    // the pointer over the row itself, not its chevron or eye
  pennox::Rect rect;
};

TreeRowAnswer tree_row(pennox::Ui& ui, const TreeRowContent& content);

}  // namespace vx::kit
