#pragma once
// The Form tool window and the side panel: the pending tool's name, hint and parameter rows with its
// accept and discard buttons, floating at the view's top right; the panel's summary of the cage, its
// smoothness and display mode, the selection and the options of selection and gizmo.
#include "app/state/form_state.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::form {

// Nothing unless a tool waits and the view has been laid out.
void form_tool_window(app::FormEditState& state, pennox::Context& ctx);
// The rows of one tool.
void form_tool_parameters(app::FormEditState& state, pennox::Ui& ui, app::FormTool tool);

void form_side_panel(app::FormEditState& state, pennox::Ui& ui);
// The selection filter, the shown handles and soft modification.
void form_options_panel(app::FormEditState& state, pennox::Ui& ui);

}  // namespace vx::gui::form
