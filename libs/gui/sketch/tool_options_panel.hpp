#pragma once
// The active drawing tool's options under its hint in the sketch view's floating area: the values its
// clicks will use (polygon sides, slot kind, rho, text style, pattern counts...) and, for the tools that
// act on the selection, the button that applies them. Values out of range are pulled back the same
// frame; buttons run after the rows.
#include "app/sketch/editor.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::sketch {

void show_tool_options(app::SketchEditor& editor, pennox::Ui& box);

}  // namespace vx::gui::sketch
