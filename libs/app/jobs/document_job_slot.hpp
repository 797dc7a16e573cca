#pragma once
// The application's slot for its one background document job: what the job is, what is left to do once
// the rebuild it asked for has ended, and the cancel that empties the slot.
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
};
struct LinksBroken {
  std::size_t count = 0;
};
struct Opened {
  std::filesystem::path path;
  std::vector<std::string> notes;
};
}  // namespace job_finish
using JobFinish = std::variant<job_finish::ShowStatus, job_finish::LinksBroken, job_finish::Opened>;

struct DocumentJob {
  std::optional<double> start_time;  // set by the first frame that shows the job
  std::string title;
  std::variant<jobs::Receiver<DocumentJobMessage>, JobFinish> state;
  jobs::JobProgressHandle progress;
  jobs::CancelFlag cancel;
};

// The job window's cancel: the slot empties at once and the job is told to stop.
void cancel_document_job(AppState& app);

}  // namespace vx::app
