#pragma once
// The operation-log entries no single action knows about: another editing context, a history step done
// or undone, another selection. The frame compares each frame's state with what it logged last.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct LogMemory {
  std::string context_title;
  // The document whose history the counts below follow: another document's, made active, has done
  // nothing new.
  std::uint64_t document = 0;
  std::uint64_t history_revision = 0;
  std::uint64_t done_count = 0;
  // The label of the step last logged as done, while no undo has been logged since: an edit merged into
  // that step (every frame of a drag) is the same step, logged once.
  std::optional<std::string> done_label;
  std::vector<render::ModelPick> selection;
};

struct LogLine {
  std::string category;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

struct FrameLogState {
  std::string_view context_title;
  std::uint64_t revision = 0;
  std::size_t done_count = 0;
  std::string_view last_done_label;    // empty when nothing is done
  std::string_view last_undone_label;  // empty when nothing is undone
  std::span<const render::ModelPick> selection;
  std::uint64_t document = 0;  // the active document's key
};

// The entries of this frame, in the order context, history, selection; the memory follows.
std::vector<LogLine> frame_log_lines(LogMemory& memory, const FrameLogState& state);

// The same on the application state, written to the operation log.
void log_frame_changes(const AppState& app, LogMemory& memory);

}  // namespace vx::app
