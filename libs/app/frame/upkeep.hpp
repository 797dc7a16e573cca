#pragma once
// What the frame brings up to date before any panel is declared, each in its step: the frame-rate
// history, the restored session's view and the session file, the display state derived from the
// selection and the editing mode, and in the Assembly workspace the restart of its jobs when their
// sources changed, the linked files' watch and the in-place edit that no longer applies.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.hpp"

namespace vx::app {

using FrameClock = std::chrono::steady_clock;

struct UpkeepMemory {
  std::deque<FrameClock::time_point> frame_times;  // while the frame rate is shown
  std::optional<FrameClock::time_point> last_link_check;
};

// The frames of the last second, at most 60; forgotten while the frame rate is not shown.
std::size_t note_frame_time(UpkeepMemory& memory, bool shown, FrameClock::time_point now);

// "{fps} i/s · {ms} ms" from the instants recorded ("fps" in English), "-- i/s" with fewer than three or
// no time between them.
std::string frame_rate_text(const std::deque<FrameClock::time_point>& times);

// While the session is kept: the view of the last session once nothing runs, then the session file
// when due.
void session_upkeep(AppState& app);

// The faces of the selected feature (names "F{id}/…") and of the selected body, in the Part workspace.
std::vector<std::uint32_t> selected_feature_faces(const AppState& app);

// The part view's face highlight and hidden bodies; outside the Part workspace a plane pick ends; a roll-back marker
// kept while a sketch editor was open comes back (with a rebuild) once none is.
void derived_display_state(AppState& app);

// The hold of a selection made in the tree, at the start of the toolkit's pass `pass` (counted over the
// whole run): a request starts it for this pass and the next.
void tree_selection_upkeep(AppState& app, std::uint64_t pass);

// Every two seconds at most, in the Assembly workspace: the linked files checked; when one changed and
// rereading the links changed the document, the assembly's jobs start again. Before that, the jobs
// start again when the parts they read changed. An in-place edit is dropped once its part is not the
// active one or the Part workspace is left.
void assembly_upkeep(AppState& app, UpkeepMemory& memory, FrameClock::time_point now);

// A rebuild, an assembly job or a document job runs: the frame asks for a repaint soon.
bool jobs_running(const AppState& app);

}  // namespace vx::app
