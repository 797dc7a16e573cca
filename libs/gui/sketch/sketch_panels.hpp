#pragma once
// The sketch workspace's side panel: the constraints with their values, the reference dimensions and
// the solve's diagnostics. Rows only gather requests; the editor applies them after the lists.
#include "app/sketch/editor.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::sketch {

void sketch_constraints_panel(app::SketchEditor& editor, pennox::Ui& pane);

}  // namespace vx::gui::sketch
