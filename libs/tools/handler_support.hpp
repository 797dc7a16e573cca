#pragma once
// What many tool handlers share: the active part, the feature status report that changing tools answer
// with, the insertion of a new feature, the replacement of a parameter list and its scope argument,
// and the texts of a missing feature.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/edit/open_edit.hpp"
#include "control/tool_result.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/steps.hpp"
#include "tools/answers.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::tools {

using control::ToolResult;

doc::Part& active_part_of(app::AppState& app);
const doc::Part& active_part_of(const app::AppState& app);
// The outcomes of the active part's last evaluation; none before the first.
const FeatureOutcomes* feature_outcomes(const app::AppState& app);

// "fonction introuvable : F<n>" / "feature not found : F<n>".
std::string feature_not_found(doc::FeatureId id);

// Waits for the rebuild; {id, name, status, error} of the feature when given, "errors" of every failed one.
Json feature_status_report(app::AppState& app, std::optional<doc::FeatureId> id);

// Runs the document job (opening, importing) to its end, with the rebuild it asks for. False past `limit`,
// the job left running for the frame's poll, or when the call is cancelled, the job then stopped.
bool wait_for_document_job(app::AppState& app, std::chrono::seconds limit);

// The rest of a handler whose document job (opening, importing) still runs, kept by a window call so that
// no call holds the frame for the job: `finish` runs once the job and the rebuild it asked for have ended.
struct JobAnswer {
  std::shared_ptr<std::atomic<bool>> job;  // the job's cancel flag, which tells it from a later one
  std::chrono::steady_clock::time_point deadline;
  std::function<ToolResult()> finish;
  bool keeps_status = false;  // `finish` reads the statuses the job's rebuild left (an added feature's warnings)
};
// While it lives, `after_document_job` on this thread leaves the rest of the handler to `into`.
class JobAnswerScope {
 public:
  explicit JobAnswerScope(std::optional<JobAnswer>& into);
  ~JobAnswerScope();
  JobAnswerScope(const JobAnswerScope&) = delete;
  JobAnswerScope& operator=(const JobAnswerScope&) = delete;

 private:
  std::optional<JobAnswer>* previous_;
};
// While it lives, `after_document_job` on this thread waits for its job in place, as on the command line, whatever
// JobAnswerScope stands: each call of a script needs the one before it done.
class JobWaitScope {
 public:
  JobWaitScope();
  ~JobWaitScope();
  JobWaitScope(const JobWaitScope&) = delete;
  JobWaitScope& operator=(const JobWaitScope&) = delete;

 private:
  std::optional<JobAnswer>* previous_;
};
// `finish` once the document job the handler started has ended (wait_for_document_job, its refusal past
// `limit`); within a JobAnswerScope, while the job runs, an empty object now and `finish` left to the
// scope's owner (after the rest a nested call left there). `finish` keeps copies of what it reads.
ToolResult after_document_job(app::AppState& app, std::chrono::seconds limit, std::function<ToolResult()> finish,
                              bool keeps_status = false);
// The job of `answer` still holds the document job slot.
bool answer_job_running(const app::AppState& app, const JobAnswer& answer);
// "tache trop longue" / "task too long".
std::string task_too_long();

// A rebuild runs or is wanted for the active part.
bool rebuild_under_way(const app::AppState& app);

// The keys a handler adds to its report that read the evaluation of its change (values, messages, a
// dialog opened on what the rebuild made): run on the report once the rebuild has ended.
using EvaluatedKeys = std::function<void(Json& report)>;

// The report a window call makes once the rebuild its change started has ended, instead of holding the
// frame for it: set by `change_report` within a `LaterReportScope`.
struct LaterReport {
  bool due = false;
  std::optional<doc::FeatureId> feature;
  EvaluatedKeys keys;
};
// While it lives, `change_report` on this thread leaves its report to `into` when a rebuild is under way.
class LaterReportScope {
 public:
  explicit LaterReportScope(LaterReport& into);
  ~LaterReportScope();
  LaterReportScope(const LaterReportScope&) = delete;
  LaterReportScope& operator=(const LaterReportScope&) = delete;

 private:
  LaterReport* previous_;
};
// The report of the change a handler has just made, as feature_status_report gives it, with `keys`
// run on it; within a LaterReportScope and while the rebuild runs, an empty object instead, for the
// handler's own keys, the report and `keys` being left to the scope's owner. A handler calls it last,
// adding itself only keys that do not read the evaluation (they go over the report's).
Json change_report(app::AppState& app, std::optional<doc::FeatureId> id, EvaluatedKeys keys = {});
// The report of a LaterReport once its rebuild has ended.
Json later_report_of(app::AppState& app, const LaterReport& later);
// Named, then inserted by `app::insert_control_feature` (selected, noted as just added), any open sketch or
// workspace edit closed first.
Read<doc::FeatureId> add_new_feature(app::AppState& app, doc::FeatureKind kind, std::optional<std::string> name,
                                     std::optional<doc::BodyId> body);
std::optional<std::string> apply_parameter_list(app::AppState& app, doc::Scope scope,
                                                const std::vector<doc::Parameter>& parameters);
// `scope`: "part", "global" or "document"; a non-text means global.
Read<doc::Scope> parameter_scope_arg(const Json& args);

}  // namespace vx::tools
