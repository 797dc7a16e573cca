#pragma once
// The application's slot for its one background document job (`file_task`): what the job is, what is
// left to do once the rebuild it asked for has ended, the card that shows it and the cancel that empties
// the slot. The card stays while the job's final step waits for its rebuild.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/jobs/document_jobs.hpp"
#include "jobs/channel.hpp"
#include "jobs/progress.hpp"

namespace vx::app {

struct AppState;

// What is left to do once the rebuild a message asked for has ended.
namespace job_finish {
struct ShowStatus {
  std::string text;
  bool assembly = false;  // false: back to the part workspace
  std::string warning;    // what the work left out, shown after the text as a warning; empty for none
};
struct LinksBroken {
  std::size_t count = 0;
};
struct Opened {
  std::filesystem::path path;
  std::vector<std::string> notes;
};
// A feature added from the job's read: the status its step and read left stays.
struct FeatureAdded {};
}  // namespace job_finish
using JobFinish =
    std::variant<job_finish::ShowStatus, job_finish::LinksBroken, job_finish::Opened, job_finish::FeatureAdded>;

struct DocumentJob {
  std::optional<double> start_time;  // set by the first frame that shows the job
  std::string title;
  std::variant<jobs::Receiver<DocumentJobMessage>, JobFinish> state;
  jobs::JobProgressHandle progress;
  jobs::CancelFlag cancel;
};

// A document job holds the slot: its thread is at work, or its final step waits for the rebuild it
// asked for (whose routine "Part rebuilt" line would only precede the job's own final message).
bool document_job_running(const AppState& app);

// What the job's card shows in one frame: its title, the phase and fraction of its progress slot, and
// the time since the first frame that showed it.
struct DocumentJobCard {
  std::string name;
  bool detail_absent = true;  // the document jobs carry no detail
  std::string phase;          // empty once the job's slot broke
  float fraction = 0.0f;
  double elapsed = 0.0;  // seconds
};

// The card of this frame at clock time `now`; the first frame the job is seen starts its clock. None
// while no job is at work.
std::optional<DocumentJobCard> document_job_card(AppState& app, double now);

// The card's and the job window's cancel: the slot empties at once and the job is told to stop; what it
// still sends goes nowhere. "Operation annulee" / "Operation cancelled" as a warning.
void cancel_document_job(AppState& app);

}  // namespace vx::app
