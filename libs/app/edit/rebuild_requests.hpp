#pragma once
// The application's half of the rebuild cycle, on the UI thread: every model change ends with
// `request_rebuild`; the frame calls `poll_rebuild`, which never blocks; actions that need the current
// result call `wait_for_rebuild`. Requests made while the part's rebuild runs cost one more rebuild.
#include <optional>
#include <string>
#include <variant>

#include "app/state/app_state.hpp"
#include "jobs/progress.hpp"

namespace vx::app {

// Whether a job started. Never blocks. `progress` is the slot of a job whose card is shown already (an
// open, an import, broken links), so the rebuild reports there; without one it gets a slot of its own.
bool request_rebuild(AppState& app, jobs::JobProgressHandle progress = {});
// Brings back the rebuild state of the active part, parking the current one, unless a rebuild runs.
void switch_part_state(AppState& app);
void poll_rebuild(AppState& app);
// Blocks until no rebuild runs and none is wanted any more.
void wait_for_rebuild(AppState& app);

// The job card of the active part's rebuild, once it has run kRebuildCardAfter seconds and while it
// was not stopped (a document job shows its own card instead): "Reconstruction" / "Rebuilding", the
// worker's progress line and share done, and the seconds since it started.
struct RebuildJobCard {
  std::string name;
  std::string phase;
  std::optional<float> fraction;
  double elapsed = 0.0;
};
inline constexpr double kRebuildCardAfter = 1.0;
std::optional<RebuildJobCard> rebuild_job_card(const AppState& app);
// Seconds until the running rebuild's card is due; none when no card is to come.
std::optional<double> rebuild_card_due_in(const AppState& app);
// The card's Stop: the rebuild leaves the features it has not evaluated yet for the next one, and no
// further rebuild is started for the edits made meanwhile. "Operation annulee" / "Operation cancelled".
void stop_rebuild(AppState& app);

// "Piece reconstruite (n fonction(s) recalculee(s))" / "Part rebuilt (n feature(s) recomputed)".
std::string part_rebuilt_text(std::uint64_t recomputed);

}  // namespace vx::app
