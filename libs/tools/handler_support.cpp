/*
 * Carries a changing tool call from its edit to its answer: closes any open edit, applies the
 * change, then reports the outcomes of the rebuild as Json. Two thread-local pointers decide
 * whether the slow part is waited for in place or left to a caller: the scope classes set and
 * restore them, and after_document_job and change_report read them. The part and its outcomes are
 * looked up after the wait, since a rebuild can replace the evaluation they come from.
 */
#include "tools/handler_support.hpp"

#include <cstdint>
#include <span>
#include <thread>
#include <unordered_map>
#include <utility>

#include "app/documents/document_job.hpp"
#include "app/edit/edits.hpp"

#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/state/app_state.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/helpers.hpp"

namespace vx::tools {
namespace {

Json feature_name_json(const doc::Part& part, doc::FeatureId id) {
  const doc::Feature* f = doc::find_feature(part, id);
  return f ? Json(f->name) : Json();
}

// Both point at objects owned by whoever opened the scope, which must outlive it; null means the
// work is waited for in place.
thread_local LaterReport* later_report = nullptr;
thread_local std::optional<JobAnswer>* job_answer = nullptr;

}  // namespace

// The exchange saves the outer scope's target and the destructor puts it back, so scopes nest, but
// they have to end in reverse order on the thread that opened them.
JobAnswerScope::JobAnswerScope(std::optional<JobAnswer>& into) : previous_(std::exchange(job_answer, &into)) {}
JobAnswerScope::~JobAnswerScope() { job_answer = previous_; }
// Null sends after_document_job down its waiting branch even inside a JobAnswerScope; the outer
// target returns when this scope ends.
JobWaitScope::JobWaitScope() : previous_(std::exchange(job_answer, nullptr)) {}
JobWaitScope::~JobWaitScope() { job_answer = previous_; }

std::string task_too_long() { return std::string(i18n::ui("tache trop longue", "task too long")); }

// Compares which flag it is, not its value. The answer shares ownership of the flag, so a later
// job cannot get the same address while the answer lives.
bool answer_job_running(const app::AppState& app, const JobAnswer& answer) {
  return app.file_task->has_value() && (*app.file_task)->cancel == answer.job;
}

ToolResult after_document_job(app::AppState& app, std::chrono::seconds limit, std::function<ToolResult()> finish,
                              bool keeps_status) {
  if (job_answer != nullptr && app.file_task->has_value()) {
    // A second handler in the same scope joins the answer already kept: with A kept and B added,
    // one `finish` runs A, then B unless A refuses, and returns B's result. The first call's job
    // and deadline stay, so this call's `limit` has no effect here.
    if (auto& kept = *job_answer) {
      // A nested call's rest comes first; its refusal is the answer.
      kept->finish = [first = std::move(kept->finish), then = std::move(finish)]() -> ToolResult {
        if (auto done = first(); !done) return done;
        return then();
      };
      kept->keeps_status = kept->keeps_status || keeps_status;
    } else {
      kept = JobAnswer{(*app.file_task)->cancel, std::chrono::steady_clock::now() + limit, std::move(finish),
                       keeps_status};
    }
    return Json::object();
  }
  if (!wait_for_document_job(app, limit)) return std::unexpected(task_too_long());
  return finish();
}

LaterReportScope::LaterReportScope(LaterReport& into) : previous_(std::exchange(later_report, &into)) {}
LaterReportScope::~LaterReportScope() { later_report = previous_; }

bool rebuild_under_way(const app::AppState& app) { return app.part_state->running() || app.part_state->rebuild_again; }

Json change_report(app::AppState& app, std::optional<doc::FeatureId> id, EvaluatedKeys keys) {
  LaterReport report{true, id, std::move(keys)};
  // One scope holds one report: once the first is left there, a second change reports at once and
  // so waits for the rebuild.
  if (later_report && !later_report->due && rebuild_under_way(app)) {
    *later_report = std::move(report);
    return Json::object();
  }
  return later_report_of(app, report);
}

Json later_report_of(app::AppState& app, const LaterReport& later) {
  Json r = feature_status_report(app, later.feature);
  // feature_status_report has already waited, so `keys` read the finished evaluation. The test is
  // needed because calling an empty std::function throws.
  if (later.keys) later.keys(r);
  return r;
}

doc::Part& active_part_of(app::AppState& app) { return app.document->parts[app::active_part(app)]; }
const doc::Part& active_part_of(const app::AppState& app) { return app.document->parts[app::active_part(app)]; }

const FeatureOutcomes* feature_outcomes(const app::AppState& app) {
  return app.evaluation ? &app.evaluation->statuses : nullptr;
}

std::string feature_not_found(doc::FeatureId id) {
  return std::string(i18n::ui("fonction introuvable : ", "feature not found : ")) + doc::feature_id_text(id);
}

Json feature_status_report(app::AppState& app, std::optional<doc::FeatureId> id) {
  app::wait_for_rebuild(app);
  Json r = Json::object();
  const doc::Part& part = active_part_of(app);
  const FeatureOutcomes* outcomes = feature_outcomes(app);
  if (id) {
    r["id"] = record::num_u(id->value);
    r["name"] = feature_name_json(part, *id);
    FeatureOutcomeStatus outcome = feature_outcome_status(outcomes, *id);
    if (!outcome.error.is_null()) r["error"] = std::move(outcome.error);
    r["status"] = std::move(outcome.status);
  }
  if (outcomes) {
    // Each failed feature found through one index of the part's features rather than a search of them
    // all: a part of many failing features answered in time with the square of their count.
    std::unordered_map<std::uint32_t, std::size_t> at;
    bool indexed = false;
    Json errors = Json::array();
    for (const auto& [fid, s] : *outcomes) {
      const auto* f = std::get_if<features::feature_status::Failed>(&s);
      if (!f) continue;
      if (!indexed) {
        // Walking backwards lets the lowest position be written last and win: ids 4, 7, 4 leave
        // at[4] = 0, not 2.
        for (std::size_t i = part.features.size(); i-- > 0;) at[part.features[i].id.value] = i;  // the first of an id
        indexed = true;
      }
      const auto found = at.find(fid.value);
      const std::span<const doc::Feature> named =
          found == at.end() ? std::span<const doc::Feature>() : std::span(part.features).subspan(found->second, 1);
      errors.push_back(feature_error_entry(named, fid.value, f->text));
    }
    if (!errors.empty()) r["errors"] = std::move(errors);
  }
  return r;
}

Read<doc::FeatureId> add_new_feature(app::AppState& app, doc::FeatureKind kind, std::optional<std::string> name,
                                     std::optional<doc::BodyId> body) {
  // A blank name is refused before the open edit is closed, so that call changes nothing.
  if (name)
    if (auto blank = blank_name_error(*name)) return std::unexpected(std::move(*blank));
  leave_open_edit(app);
  doc::Part& part = active_part_of(app);
  // Built before `kind` is moved into the feature. A given name is used as it stands, and this one
  // serves when none is given.
  std::string unique = doc::unique_feature_name(part, doc::default_feature_name(kind));
  doc::Feature feature{doc::FeatureId{part.next_id}, name ? std::move(*name) : std::move(unique), false,
                       std::move(kind), body};
  return app::insert_control_feature(app, std::move(feature));
}

std::optional<std::string> apply_parameter_list(app::AppState& app, doc::Scope scope,
                                                const std::vector<doc::Parameter>& parameters) {
  leave_open_edit(app);
  // A refused edit returns its text and asks for no rebuild; nullopt means the list was accepted.
  if (auto ok = doc::edit_parameters(*app.journal, *app.document, scope, parameters, false); !ok)
    return doc::feature_order_error_text(ok.error());
  app::request_rebuild(app);
  return std::nullopt;
}

Read<doc::Scope> parameter_scope_arg(const Json& args) {
  auto scope = arg_str(args, "scope");
  if (!scope || *scope == "global" || *scope == "document") return doc::Scope::Global;
  if (*scope == "part") return doc::Scope::Part;
  return std::unexpected(std::string(i18n::ui("portee inconnue : ", "unknown scope : ")) + *scope);
}

bool wait_for_document_job(app::AppState& app, std::chrono::seconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (app.file_task->has_value()) {
    app::poll_document_job(app);
    // The poll can empty the slot, and this second look keeps a job that has just ended from being
    // refused over the limit.
    if (!app.file_task->has_value()) break;
    if (app.part_state->running()) app::wait_for_rebuild(app);
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A call its client gave up stops its job as the card's Stop does. Past the limit the job goes on:
    // the frame's poll applies it, and until then the dispatcher answers that a task is running.
    if (control::current_call_cancelled()) {
      app::cancel_document_job(app);
      return false;
    }
    if (std::chrono::steady_clock::now() - start > limit) return false;
  }
  return true;
}

}  // namespace vx::tools
