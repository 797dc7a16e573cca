// ping, info, undo and redo, and the switch of the shown part.
#include <unistd.h>

#include <cstdio>

#include "app/document/titles.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/stamp.hpp"
#include "app/frame/tabs.hpp"
#include "app/state/app_state.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/journal.hpp"
#include "expr/parameters.hpp"
#include "tools/handlers.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {

ToolResult ping_tool(app::AppState& app) {
  // Room for 16 hex digits and the terminating zero. The format pads with zeros, so a stamp of 255
  // reads "00000000000000ff" and the text keeps one length.
  char stamp[17];
  std::snprintf(stamp, sizeof stamp, "%016llx", static_cast<unsigned long long>(app::state_stamp(app)));
  Json r = Json::object();
  r["app"] = "Vextrel";
  r["pid"] = record::num_u(static_cast<std::uint64_t>(::getpid()));
  r["stamp"] = std::string(stamp);
  r["version"] = std::string(app::kVersion);
  r["window"] = app.window;
  return r;
}

ToolResult info_tool(app::AppState& app) {
  const doc::Document& d = *app.document;
  const auto& values = app.parameter_values->values;
  Json r = Json::object();
  r["version"] = std::string(app::kVersion);
  r["document"] = app::document_title_of(app.document_path);
  r["file"] = app.document_path ? Json(app.document_path->string()) : Json();
  // An open sketch, form or 3D sketch edit counts as a modification by itself, whatever
  // document_modified answers.
  bool editing = app.edit_mode == app::EditMode::Sketch || app.edit_mode == app::EditMode::Form ||
                 app.edit_mode == app::EditMode::Sketch3d;
  // A document never saved counts from its empty journal.
  r["modified"] = editing || app::document_modified(app);
  r["mode"] = std::string(app::edit_mode_name(app.edit_mode));
  r["active_part"] = record::num_u(app::active_part(app));
  // active_assembly is reported in assembly mode alone; in the other modes the answer is null even
  // if the field still holds an index.
  r["shown_assembly"] = app.edit_mode == app::EditMode::Assembly ? record::num_u(app.active_assembly) : Json();
  Json parts = Json::array(), assemblies = Json::array(), drawings = Json::array();
  for (std::size_t i = 0; i < d.parts.size(); ++i) parts.push_back(part_summary_record(d.parts[i], i));
  for (std::size_t i = 0; i < d.assemblies.size(); ++i)
    assemblies.push_back(assembly_summary_record(d.assemblies[i], i));
  for (const auto& dr : d.drawings) drawings.push_back(dr.name);
  r["parts"] = std::move(parts);
  r["assemblies"] = std::move(assemblies);
  r["drawings"] = std::move(drawings);
  auto parameter_list = [&](const std::vector<doc::Parameter>& list) {
    Json a = Json::array();
    for (const auto& p : list) a.push_back(parameter_record(p, values));
    return a;
  };
  r["parameters"] = parameter_list(d.parameters);
  r["part_parameters"] = parameter_list(active_part_of(app).parameters);
  Json errors = Json::array();
  for (const auto& m : app.binding_messages) errors.push_back(m);
  r["expression_errors"] = std::move(errors);
  // The label of the step an undo would take back, null when the journal has no done step. The
  // test comes first because back() on an empty list is undefined.
  r["undo"] = app.journal->done.empty() ? Json() : Json(doc::history_step_label(app.journal->done.back()));
  std::vector<std::optional<std::filesystem::path>> others;
  for (const auto& o : *app.background_documents) others.push_back(o.path);
  r["other_documents"] = other_document_paths(others);
  return r;
}

ToolResult undo_redo_tool(app::AppState& app, const Json& args, bool undo) {
  leave_open_edit(app);
  // One step unless "steps" is an unsigned number above 1: absent, 0, negative and fractional
  // values all give a single step.
  std::uint64_t n = 1;
  if (const Json* steps = arg_value(args, "steps"); steps && record::kind_of(*steps) == record::Kind::Unsigned)
    n = std::max<std::uint64_t>(steps->get<std::uint64_t>(), 1);
  Json labels = Json::array();
  // Counted before the first step, since show_items_redone needs the state from before the redo to
  // compare with.
  const app::ItemCounts before = app::item_counts(app);
  for (std::uint64_t i = 0; i < n; ++i) {
    auto label = undo ? doc::undo_history_step(*app.journal, *app.document)
                      : doc::redo_history_step(*app.journal, *app.document);
    // The end of the history ends the loop without an error: 10 steps asked with 3 in the journal
    // give 3 labels.
    if (!label) break;
    // A redone step is read at the back of the done list, so this runs after each redo and before
    // the next one puts another step there.
    if (!undo) doc::lift_feature_counter(app.journal->done.back(), *app.document);
    labels.push_back(std::move(*label));
  }
  // With no step taken the document is unchanged, and neither a rebuild nor a change of the shown
  // item is asked for.
  if (!labels.empty()) app::request_rebuild(app);
  if (!undo) app::show_items_redone(app, before);
  if (!labels.empty()) app::show_item_left_after_step(app);
  Json r = change_report(app, std::nullopt);
  // The labels stand in the order the steps were taken; an empty list tells the caller that there
  // was nothing to undo or redo.
  r["steps"] = std::move(labels);
  r["can_undo"] = !app.journal->done.empty();
  r["can_redo"] = !app.journal->undone.empty();
  return r;
}

}  // namespace vx::tools
