/*
 * Tells whether a command is the mode now running by visiting the command variant and comparing it
 * with the application state. Tools that carry a value match only while their own editor is the
 * edit mode and holds that same tool. The other modes read one flag or optional, and the remaining
 * commands answer false.
 */
#include "app/browser/command_active.hpp"

#include "app/assembly_scene/assembly_state.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/state/form_state.hpp"

namespace vx::app {

bool is_command_active(const AppState& app, const AppCommand& command) {
  namespace ac = app_command;
  return std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        // The edit mode is tested first, so `sketch3d` is dereferenced only while its editor runs.
        if constexpr (std::is_same_v<C, ac::Tool3>)
          return app.edit_mode == EditMode::Sketch3d && app.sketch3d->tool == c.value;
        else if constexpr (std::is_same_v<C, ac::Form>)
          return app.edit_mode == EditMode::Form && app.form->pending_tool == c.value;
        else if constexpr (std::is_same_v<C, ac::Measure>) return app.commands.measure_mode;
        else if constexpr (std::is_same_v<C, ac::Section>) return app.section.plane.has_value();
        else if constexpr (std::is_same_v<C, ac::SketchTool>)
          return app.edit_mode == EditMode::Sketch && app.sketch_editor->tool == c.value;
        else if constexpr (std::is_same_v<C, ac::MoveComponent>) return app.assembly->component_move.has_value();
        else if constexpr (std::is_same_v<C, ac::ToggleMating>) return app.assembly->mating;
        else return false;
      },
      command);
}

}  // namespace vx::app
