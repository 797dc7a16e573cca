#pragma once
// The window's commands as the control tools see them: listing them for "list_commands" and finding
// one for "run_command".
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "record/json.hpp"

namespace vx::control {

enum class CommandWorkspace : std::uint8_t {
  Solid,
  Surface,
  Form,
  Sketch,
  Assembly,
  Inspect,
  Drawing,
  Render,
  Simulation
};

// "solid", "surface", ... "simulation".
std::string_view workspace_name(CommandWorkspace workspace);

struct CommandEntry {
  std::string command;  // its id
  std::string label;
  bool enabled = true;
  CommandWorkspace workspace = CommandWorkspace::Solid;
};

// {command, label, workspace, enabled} of each entry of `workspace` (when given) whose id or label,
// lower-cased, contains `search` (already lower-cased by the caller; empty keeps everything).
record::Json list_command_entries(std::span<const CommandEntry> entries, std::optional<CommandWorkspace> workspace,
                                  std::optional<std::string_view> search);

// The first entry whose id equals `id` with ASCII letters compared without case.
const CommandEntry* find_command_entry(std::span<const CommandEntry> entries, std::string_view id);

}  // namespace vx::control
