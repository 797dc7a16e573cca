#include "tools/dispatch.hpp"

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "app/assembly_scene/scene_update.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/saving.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/log/operation_log.hpp"
#include "app/render/render_collect.hpp"
#include "app/state/app_state.hpp"
#include "control/mcp.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/handler_support.hpp"
#include "tools/handlers.hpp"
#include "tools/parked_tools.hpp"
#include "tools/tool_names.hpp"
#include "record/release.hpp"

namespace vx::tools {
namespace {

using T = ToolName;
using Fail = std::unexpected<std::string>;

ToolResult handle(ToolName tool, app::AppState& app, const Json& args, GraphicsHandles* graphics) {
  switch (tool) {
    case T::Ping: return ping_tool(app);
    case T::Info: return info_tool(app);
    case T::Undo: return undo_redo_tool(app, args, true);
    case T::Redo: return undo_redo_tool(app, args, false);
    case T::ListFeatures: return list_features_tool(app, args);
    case T::GetFeature: return get_feature_tool(app, args);
    case T::AddFeature: return add_feature_tool(app, args);
    case T::UpdateFeature: return update_feature_tool(app, args);
    case T::RemoveFeature: return remove_feature_tool(app, args);
    case T::SetParameter: return set_parameter_tool(app, args);
    case T::RemoveParameter: return remove_parameter_tool(app, args);
    case T::Bind: return bind_tool(app, args);
    case T::CreateSketch: return create_sketch_tool(app, args);
    case T::AddToSketch: return add_to_sketch_tool(app, args);
    case T::SketchInfo: return sketch_info_tool(app, args);
    case T::MoveSketchPoint: return move_sketch_point_tool(app, args);
    case T::DeleteSketchItems: return delete_sketch_items_tool(app, args);
    case T::SketchEdit: return sketch_edit_tool(app, args);
    case T::Constrain: return constrain_tool(app, args);
    case T::Dimension: return dimension_tool(app, args);
    case T::SetDimension: return set_dimension_tool(app, args);
    case T::RemoveConstraint: return remove_constraint_tool(app, args);
    case T::Extrude: return extrude_tool(app, args);
    case T::Revolve: return revolve_tool(app, args);
    case T::Primitive: return primitive_tool(app, args);
    case T::Fillet: return fillet_chamfer_tool(app, args, false);
    case T::Chamfer: return fillet_chamfer_tool(app, args, true);
    case T::Shell: return shell_tool(app, args);
    case T::Mirror: return mirror_tool(app, args);
    case T::Combine: return combine_tool(app, args);
    case T::Pattern: return pattern_tool(app, args);
    case T::RemoveBody: return remove_body_tool(app, args);
    case T::Measure: return measure_tool(app, args);
    case T::MassProperties: return mass_properties_tool(app);
    case T::ExportCadScript: return export_cad_script_tool(app, args);
    case T::Geometry: return geometry_tool(app, args);
    case T::GetPart: return get_part_tool(app, args);
    case T::SetMaterial: return set_material_tool(app, args);
    case T::ReplacePart: return replace_part_tool(app, args);
    case T::PartProperties: return part_properties_tool(app, args);
    case T::RunScript: return run_script_tool(app, args, graphics);
    case T::CreatePart: return create_part_tool(app, args);
    case T::NewAssembly: return new_assembly_tool(app, args);
    case T::SetActive: return set_active_tool(app, args);
    case T::Export: return export_tool(app, args);
    case T::SaveDocument: return save_document_tool(app, args);
    case T::GetHistory: return get_history_tool(app, args);
    case T::MoveFeature: return move_feature_tool(app, args);
    case T::SetRollback: return set_rollback_tool(app, args);
    case T::FeatureTypes: return feature_types_tool(args);
    case T::SetPreferences: return set_preferences_tool(app, args);
    case T::ListDocuments: return list_documents_tool(app);
    case T::CreateSketch3d: return create_sketch3d_tool(app, args);
    case T::Sketch3dInfo: return sketch3d_info_tool(app, args);
    case T::Constrain3d: return constrain3d_tool(app, args);
    case T::SetView: return set_view_tool(app, args);
    case T::Screenshot: return screenshot_tool(app, args, graphics);
    case T::Section: return section_tool(app, args);
    case T::SurfaceAnalysis: return surface_analysis_tool(app, args);
    case T::GetUiState: return get_ui_state_tool(app);
    case T::Select: return select_tool(app, args);
    case T::CloseDialog: return close_dialog_tool(app, args);
    case T::OpenWorkshop: return open_workshop_tool(app, args);
    case T::CloseWorkshop: return close_workshop_tool(app, args);
    case T::CreateForm: return create_form_tool(app, args);
    case T::FormInfo: return form_info_tool(app, args);
    case T::EditForm: return edit_form_tool(app, args);
    case T::UpdateRender: return update_render_tool(app, args);
    case T::SetAppearance: return set_appearance_tool(app, args);
    case T::RenderImage: return render_image_tool(app, args);
    case T::MaterialLibrary: return material_library_tool(app, args);
    case T::AssemblyInfo: return assembly_info_tool(app, args);
    case T::AddComponent: return add_component_tool(app, args);
    case T::AddMate: return add_mate_tool(app, args);
    case T::MoveComponent: return move_component_tool(app, args);
    case T::RemoveComponent: return remove_component_tool(app, args);
    case T::RemoveMate: return remove_mate_tool(app, args);
    case T::UpdateMate: return update_mate_tool(app, args);
    case T::UpdateAssembly: return update_assembly_tool(app);
    case T::UnlinkComponent: return unlink_component_tool(app, args);
    case T::InsertLink: return insert_link_tool(app, args);
    case T::CheckInterference: return check_interference_tool(app, args);
    case T::GetAssemblyJson: return get_assembly_json_tool(app, args);
    case T::UpdateAssemblyJson: return update_assembly_json_tool(app, args);
    case T::EditInPlace: return edit_in_place_tool(app, args);
    case T::FinishInPlace: return finish_in_place_tool(app);
    case T::ImportFile: return import_file_tool(app, args);
    case T::ImportDocument: return import_document_tool(app, args);
    case T::OpenDocument: return open_document_tool(app, args);
    case T::SwitchDocument: return switch_document_tool(app, args);
    case T::CloseDocument: return close_document_tool(app, args);
    case T::NewDocument: return new_document_tool(app);
    case T::Rename: return rename_tool(app, args);
    case T::ListCommands: return list_commands_tool(app, args);
    case T::RunCommand: return run_command_tool(app, args);
    case T::NewDrawing: return new_drawing_tool(app, args);
    case T::DrawingInfo: return drawing_info_tool(app, args);
    case T::GetDrawing: return get_drawing_tool(app, args);
    case T::UpdateDrawing: return update_drawing_tool(app, args);
    case T::RemoveDrawing: return remove_drawing_tool(app, args);
    case T::ExportDrawing: return export_drawing_tool(app, args);
    case T::AddDrawingView: return add_drawing_view_tool(app, args);
    case T::RemoveDrawingView: return remove_drawing_view_tool(app, args);
    case T::AddDrawingDimension: return add_drawing_dimension_tool(app, args);
    case T::AddDrawingAnnotation: return add_drawing_annotation_tool(app, args);
    case T::DrawingCommand: return drawing_command_tool(app, args);
    case T::ExportPartsCsv: return export_parts_csv_tool(app, args);
    case T::SimulationInfo: return simulation_info_tool(app);
    case T::SimulationSet: return simulation_set_tool(app, args);
    case T::SimulationAdd: return simulation_add_tool(app, args);
    case T::SimulationRemove: return simulation_remove_tool(app, args);
    case T::SimulationRun: return simulation_run_tool(app, args);
    case T::SimulationResults: return simulation_results_tool(app, args);
    case T::SimulationReport: return simulation_report_tool(app, args, graphics);
    case T::SimulationExportVtu: return simulation_export_vtu_tool(app, args);
    default: return Fail(unavailable_tool_error(tool_name_text(tool)));
  }
}

// A tool that only reads leaves the user's drive, preview or transition running. get_ui_state, screenshot
// and render_image show the view as it is; the others read the document as recorded, the animated
// placements put back after them.
bool reads_document(ToolName tool) {
  return tool != T::GetUiState && tool != T::Screenshot && tool != T::RenderImage &&
         control::is_read_only_tool(tool_name_text(tool));
}

ToolResult run_handler(ToolName tool, app::AppState& app, const Json& args, GraphicsHandles* graphics) {
  if (!reads_document(tool)) return handle(tool, app, args, graphics);
  const app::RecordedAssemblies recorded(app);
  return handle(tool, app, args, graphics);
}

}  // namespace

render::OffscreenRenderer* AppGraphics::offscreen() { return app_.offscreen.get(); }

namespace {

// The tools that read nothing a rebuild makes: in the window they answer while one runs. They leave the
// status message to the call whose answer it belongs to.
bool reads_no_rebuild(ToolName name) {
  switch (name) {
    case T::Ping:
    case T::Info:
    case T::GetUiState:
    case T::ListDocuments:
    case T::FeatureTypes: return true;
    default: return false;
  }
}

// The tools that write a file under the `path` they are given; save_document checks its own, as the
// window's Save as does.
bool writes_file_at_path(ToolName name) {
  using T = ToolName;
  switch (name) {
    case T::Export:
    case T::Screenshot:
    case T::ExportPartsCsv:
    case T::RenderImage:
    case T::ExportDrawing:
    case T::ExportCadScript:
    case T::SimulationReport:
    case T::SimulationExportVtu: return true;
    default: return false;
  }
}

bool queues_behind_drawing_job(const app::AppState& app, std::string_view tool) {
  const auto name = find_tool_name(tool);
  return name && waits_for_projections(*name) && app::drawing_job_running(app);
}

// The checks every call passes before its handler runs: the tool's name and the arguments object it
// runs with (the call's own, not a copy), or the refusal.
struct AdmittedCall {
  ToolName name;
  const Json* args;
};
std::expected<AdmittedCall, std::string> admit_call(app::AppState& app, std::string_view tool, const Json& args) {
  app::log_operation(app::context_title(app), dispatch_log_line(tool, args));
  auto checked = checked_arguments(args);
  if (!checked) return std::unexpected(checked.error());
  // A final render is no file task: the tools go on meanwhile and render_image stops it. The drawing calls
  // queue behind a new drawing's projection, as they queue behind one another.
  if (app.file_task->has_value() && !app::final_render_running(app) && !queues_behind_drawing_job(app, tool))
    return std::unexpected(busy_error());
  auto name = find_tool_name(tool);
  if (!name) return std::unexpected(unknown_tool_error(tool));
  if (auto unknown = unknown_argument_error(tool, **checked)) return std::unexpected(std::move(*unknown));
  if (auto range = out_of_range_error(tool, **checked)) return std::unexpected(std::move(*range));
  if (auto control = control_character_error(**checked)) return std::unexpected(std::move(*control));
  if (writes_file_at_path(*name))
    if (const auto path = arg_str(**checked, "path"))
      if (auto control = app::path_control_character_error(*path)) return std::unexpected(std::move(*control));
  // Animated assembly placements were never recorded: a tool that changes the document does it without them.
  // set_view turns the camera only.
  if (!control::is_read_only_tool(tool) && *name != ToolName::SetView) app::end_assembly_animations(app);
  return AdmittedCall{*name, *checked};
}

// A fault inside a handler answers as an error; it never reaches the transport.
template <class Run>
auto guarded(Run&& run) -> decltype(run()) {
  try {
    return run();
  } catch (const std::exception& e) {
    return ToolResult(Fail(std::string(i18n::ui("erreur interne : ", "internal error: ")) + e.what()));
  }
}

// "operation annulee" / "operation cancelled": the failure of a call its client gave up.
std::string cancelled_error() { return std::string(i18n::ui("operation annulee", "operation cancelled")); }

// Where the history stood when a call was admitted: its document (each open or switch installs another
// journal, whose steps the call did not make) and the number of done steps.
struct HistoryMark {
  std::uint64_t document = 0;
  std::size_t steps = 0;
};
HistoryMark history_mark(const app::AppState& app) { return {app.document_key, app.journal->done.size()}; }

// A call its client gave up leaves the document as it was before the call: the rebuild its change started
// is stopped (the job card's Stop) and the steps it recorded are undone, so that no half-made change stays
// in the history. Nothing is undone once another document stands (an open that installed its document
// before the cancel came has made no step to undo: the document stays as opened); in the window, where
// other calls and the user's edits go on meanwhile, `revision` is the journal's revision after the call's
// own change, and nothing is undone when the journal has moved since (the steps past the mark would
// then not all be the call's).
bool own_history(const app::AppState& app, const HistoryMark& history, std::optional<std::uint64_t> revision) {
  return app.document_key == history.document && (!revision || app.journal->revision == *revision);
}

ToolResult cancelled_call(app::AppState& app, const HistoryMark& history,
                          std::optional<std::uint64_t> revision = {}) {
  if (own_history(app, history, revision) && app.journal->done.size() > history.steps) {
    app::stop_rebuild(app);
    if (doc::rewind_history(*app.journal, *app.document, history.steps)) app::request_rebuild(app);
    // The feature the call made and selected is gone with its step.
    if (app.selected_feature && !doc::find_feature(active_part_of(app), *app.selected_feature))
      app.selected_feature.reset();
  }
  return Fail(cancelled_error());
}

// The warning the handler's status message left, added to its answer.
ToolResult with_status_warning(app::AppState& app, ToolResult result) {
  if (!result) return result;
  auto message = std::exchange(app.status.report, std::nullopt);
  if (message && (message->kind == app::StatusKind::Warn || message->kind == app::StatusKind::Critical) &&
      result->is_object())
    (*result)["warning"] = message->text;
  return result;
}

// A window call never holds the frame for a rebuild: one that meets a rebuild under way waits parked
// until it has ended before its handler runs, and one whose change starts a rebuild is answered with its
// report once that rebuild has ended; the frames go on meanwhile. The handler's own keys go over the
// report made then. Only a call that waits to run keeps a copy of its arguments (a large request's
// would double it).
struct ParkedCall {
  std::optional<Json> args;
  std::optional<ToolResult> answer;  // the handler's, once it ran
  std::optional<JobAnswer> job;      // the rest of the handler, while the document job it started runs
  LaterReport report;
  ParkedCall() = default;
  ParkedCall(const ParkedCall&) = delete;
  ParkedCall& operator=(const ParkedCall&) = delete;
  ~ParkedCall() {
    if (args) record::release_tree(*args);
  }
};

void run_parked(app::AppState& app, ToolName name, const Json& args, GraphicsHandles* graphics, ParkedCall& call) {
  app.status.report.reset();
  LaterReportScope scope(call.report);
  JobAnswerScope job(call.job);
  call.answer = guarded([&] { return run_handler(name, app, args, graphics); });
  // A handler that failed after starting its job answers now; the job goes on as the card shows it.
  if (!*call.answer) call.job.reset();
}

// The answer once the handler ran, the document job it started (if any) and the rest of the handler
// after it, and the rebuild its change started (if any) has ended. Other calls meanwhile are told that a
// task is running.
std::optional<ToolResult> parked_answer(app::AppState& app, ParkedCall& call) {
  if (call.job) {
    // The call's own job is polled as the call is asked: its answer never waits on the frame's order.
    if (answer_job_running(app, *call.job)) app::poll_document_job(app);
    if (answer_job_running(app, *call.job)) {
      if (std::chrono::steady_clock::now() < call.job->deadline) return std::nullopt;
      // Past the limit the job goes on and the frame's poll applies it.
      call.job.reset();
      return ToolResult(Fail(task_too_long()));
    }
    if (rebuild_under_way(app)) return std::nullopt;
    const auto finish = std::move(call.job->finish);
    const bool keeps_status = call.job->keeps_status;
    call.job.reset();
    if (!keeps_status) app.status.report.reset();
    LaterReportScope scope(call.report);
    call.answer = guarded([&] { return finish(); });
  }
  if (!call.report.due || !*call.answer) return std::move(*call.answer);
  if (rebuild_under_way(app)) return std::nullopt;
  std::optional<ToolResult> answer;
  answer.emplace(later_report_of(app, call.report));
  const Json& own = **call.answer;
  if (own.is_object())
    for (auto it = own.begin(); it != own.end(); ++it) (**answer)[it.key()] = *it;
  return answer;
}

// A call given up while the document job it started runs stops that job, as the card's Stop does; once
// the job has installed another document (an open), the cancel comes too late and the job ends as it
// would have.
void stop_call_job(app::AppState& app, ParkedCall& call, const HistoryMark& history) {
  if (call.job && answer_job_running(app, *call.job) && app.document_key == history.document)
    app::cancel_document_job(app);
  call.job.reset();
}

control::ToolOutcome beside_rebuild(app::AppState& app, ToolName name, const Json& args, GraphicsHandles* graphics,
                                    const std::shared_ptr<ParkedCall>& parked) {
  if (rebuild_under_way(app)) {
    parked->args = args;
  } else {
    run_parked(app, name, args, graphics, *parked);
    // Most calls start no rebuild: they answer now.
    if (std::optional<ToolResult> now = parked_answer(app, *parked)) return std::move(*now);
  }
  return control::LaterAnswer([&app, name, graphics, parked]() -> std::optional<ToolResult> {
    if (!parked->answer) {
      if (rebuild_under_way(app)) return std::nullopt;
      run_parked(app, name, *parked->args, graphics, *parked);
    }
    return parked_answer(app, *parked);
  });
}

}  // namespace

control::ToolResult control_dispatch(app::AppState& app, std::string_view tool, const Json& args,
                                     GraphicsHandles* graphics) {
  auto call = admit_call(app, tool, args);
  if (!call) return Fail(call.error());
  if (reads_no_rebuild(call->name)) return guarded([&] { return run_handler(call->name, app, *call->args, graphics); });
  app.status.report.reset();
  const HistoryMark history = history_mark(app);
  ToolResult result = with_status_warning(app, guarded([&] { return run_handler(call->name, app, *call->args, graphics); }));
  if (control::current_call_cancelled()) return cancelled_call(app, history);
  return result;
}

control::ToolOutcome window_dispatch(app::AppState& app, std::string_view tool, const Json& args,
                                     GraphicsHandles* graphics) {
  auto call = admit_call(app, tool, args);
  if (!call) return ToolResult(Fail(call.error()));
  const HistoryMark history = history_mark(app);
  control::ToolOutcome outcome;
  std::shared_ptr<ParkedCall> parked;
  // Reset when the handler runs: a call parked meanwhile keeps the status its own change left.
  if (call->name == ToolName::SimulationRun || waits_for_projections(call->name)) app.status.report.reset();
  if (call->name == ToolName::SimulationRun) {
    outcome = guarded([&]() -> control::ToolOutcome { return simulation_run_start(app, *call->args); });
  } else if (waits_for_projections(call->name)) {
    // The handler may run in a later frame: it keeps its own arguments.
    auto kept = std::make_shared<Json>(*call->args);
    outcome = drawing_tool_start(app, call->name, *kept, [&app, name = call->name, kept, graphics] {
      return run_handler(name, app, *kept, graphics);
    });
  } else if (reads_no_rebuild(call->name)) {
    return guarded([&] { return run_handler(call->name, app, *call->args, graphics); });
  } else {
    parked = std::make_shared<ParkedCall>();
    outcome = beside_rebuild(app, call->name, *call->args, graphics, parked);
  }
  auto* later = std::get_if<control::LaterAnswer>(&outcome);
  if (!later) {
    if (control::current_call_cancelled()) return cancelled_call(app, history);
    return with_status_warning(app, std::move(std::get<ToolResult>(outcome)));
  }
  // Asked at once when parked and again each frame, under the call's cancel flag: once its client gave it
  // up, the work it waits on is stopped and undone, and it answers so.
  auto revision = std::make_shared<std::uint64_t>(app.journal->revision);
  control::LaterAnswer answer([&app, history, revision, name = call->name, parked,
                               later = std::move(*later)]() -> std::optional<ToolResult> {
    // A simulation's own answer stops its jobs once its call is cancelled.
    const bool cancelled = control::current_call_cancelled();
    if (cancelled && parked) stop_call_job(app, *parked, history);
    if (cancelled && name != ToolName::SimulationRun) return cancelled_call(app, history, *revision);
    std::optional<ToolResult> answer = guarded([&] { return later(); });
    if (cancelled) return cancelled_call(app, history, *revision);
    *revision = app.journal->revision;
    if (!answer) return std::nullopt;
    return with_status_warning(app, std::move(*answer));
  });
  // A drawing call's projection may run as the window's job, whose card's Cancel is the call's own: a
  // call that came without a cancel (the control protocol's) is given one.
  if (!waits_for_projections(call->name) || control::current_call_cancel()) return answer;
  return control::LaterAnswer([own = jobs::new_cancel_flag(), answer = std::move(answer)] {
    const control::CallCancelScope scope(own);
    return answer();
  });
}

}  // namespace vx::tools
