#pragma once
// Runs the commands of the ribbon, the menus, the touch docks, the command search and the control
// tools on the application state, UI thread only. Every command leaves one operation-log line under the
// context title: "Commande : {id}" / "Command : {id}".
#include <expected>

#include "app/commands/app_command.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

// A command whose workspace this program does not hold yet: it was logged and changed nothing.
struct CommandUnavailable {
  i18n::TextPair text;  // "commande non disponible : {id}" / "command not available: {id}"
  bool operator==(const CommandUnavailable&) const = default;
};

std::expected<void, CommandUnavailable> run_app_command(AppState& app, const AppCommand& command);
// The drawing workspace's commands (`AppCommand::Drawing`).
std::expected<void, CommandUnavailable> run_drawing_command(AppState& app, const DrawingCommand& command);

}  // namespace vx::app
