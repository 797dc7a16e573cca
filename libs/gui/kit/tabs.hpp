#pragma once
// The window's tabs: one document tab of the document tab strip, and the workspace tabs of the band
// under it. Each draws in the current row and answers what was clicked; what a click does is the
// frame's.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

struct TabClick {
  bool clicked = false;
  bool close_clicked = false;
};

// kind 0 part, 1 assembly, 2 drawing; `hover` shows after the kind word. The label with " *" when
// modified; the cross on a closable tab when active or hovered, its click taken 3 points around it.
TabClick document_tab(pennox::Ui& ui, std::string_view title, std::string_view hover, std::uint8_t kind,
                      bool active, bool closable, bool modified);

// The "+" button at the strip's end; its response.
pennox::Response new_tab_button(pennox::Ui& ui);

// The workspace tabs touching one another, the current one in the medium face over a 2-point accent bar;
// the clicked index.
std::optional<std::size_t> workspace_tabs(pennox::Ui& ui, std::span<const std::string_view> labels, std::size_t current);

}  // namespace vx::kit
