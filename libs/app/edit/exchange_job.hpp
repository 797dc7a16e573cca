#pragma once
// The card of the running open, import or export job, read from the application's one document job
// slot (`file_task`): its title, the phase and fraction of its progress slot, and the time since the
// first frame that showed it. The card stays while the job's final step waits for its rebuild.
#include <optional>
#include <string>

#include "app/state/app_state.hpp"

namespace vx::app {

// What the card shows in one frame.
struct ExchangeCard {
  std::string name;
  bool detail_absent = true;  // the document jobs carry no detail
  std::string phase;          // empty once the job's slot broke
  float fraction = 0.0f;
  double elapsed = 0.0;  // seconds
};

// A document job holds the slot: its thread is at work, or its final step waits for the rebuild it
// asked for (whose routine "Part rebuilt" line would only precede the job's own final message).
bool exchange_job_running(const AppState& app);

// The card of this frame at clock time `now`; the first frame the job is seen starts its clock. None
// while no job is at work.
std::optional<ExchangeCard> exchange_card(AppState& app, double now);

// The card's cancel: the job is told to stop and forgotten, what it still sends goes nowhere;
// "Operation annulee" / "Operation cancelled" as a warning.
void cancel_exchange_job(AppState& app);

}  // namespace vx::app
