#pragma once
// The assembly workshop's joint buttons: one add-mate command per mate kind.
#include <string>
#include <vector>

#include "app/commands/app_command.hpp"

namespace vx::app {

struct AppState;

struct MateCommandEntry {
  AppCommand command;
  std::string label;  // "Contrainte Coincidence" / "Joint Coincident"
  bool enabled = false;
  bool operator==(const MateCommandEntry&) const = default;
};

// The eight kinds in order, Distance and Angle with the value 0; enabled only with exactly two
// elements picked.
std::vector<MateCommandEntry> mate_command_entries(const AppState& app);

}  // namespace vx::app
