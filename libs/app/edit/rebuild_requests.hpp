#pragma once
// The application's half of the rebuild cycle, on the UI thread: every model change ends with
// `request_rebuild`; the frame calls `poll_rebuild`, which never blocks; actions that need the current
// result call `wait_for_rebuild`. Requests made while the part's rebuild runs cost one more rebuild.
#include <variant>

#include "app/state/app_state.hpp"

namespace vx::app {

// Whether a job started. Never blocks.
bool request_rebuild(AppState& app);
// Brings back the rebuild state of the active part, parking the current one, unless a rebuild runs.
void switch_part_state(AppState& app);
void poll_rebuild(AppState& app);
// Blocks until no rebuild runs and none is wanted any more.
void wait_for_rebuild(AppState& app);

// "Piece reconstruite (n fonction(s) recalculee(s))" / "Part rebuilt (n feature(s) recomputed)".
std::string part_rebuilt_text(std::uint64_t recomputed);

}  // namespace vx::app
