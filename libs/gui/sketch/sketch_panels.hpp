#pragma once
// The sketch workspace's side panel: the constraints with their values, the reference dimensions and
// the solve's diagnostics. Rows only gather requests; the editor applies them after the lists.
#include "app/sketch/editor.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::sketch {

void sketch_constraints_panel(app::SketchEditor& editor, pennox::Ui& pane);

// The selection block: what is selected, its editing sections and the Delete button. True when one of
// its fields holds the keyboard.
bool sketch_selection_inspector(app::SketchEditor& editor, pennox::Ui& pane);
// The spline block: the picked spline's kind, degree, closure and handles, or the spline tools' form.
void spline_options_panel(app::SketchEditor& editor, pennox::Ui& pane);

// The inspector stands both in the pane and in the view's floating area, over one typing or dragging
// gesture: each side notes whether its fields hold the keyboard or a drag this frame (`floating` says
// which side), and hears whether either side does, the other as of this frame or the last.
bool inspector_fields_held(pennox::Ui& ui, bool floating, bool held);

}  // namespace vx::gui::sketch
