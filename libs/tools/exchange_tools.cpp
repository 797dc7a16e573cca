// export and save_document.
#include <chrono>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "app/documents/document_job.hpp"
#include "app/documents/model_export.hpp"
#include "app/documents/saving.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/handler_helpers.hpp"
#include "tools/handler_support.hpp"
#include "tools/handlers.hpp"
#include "tools/words.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// How long export waits for its job before it gives up and cancels it, as the imports do.
constexpr std::chrono::seconds kExportWait{900};

std::string_view format_text(ExportFormat format) {
  switch (format) {
    case ExportFormat::Step: return "StepAp214";
    case ExportFormat::StepAp242: return "StepAp242";
    case ExportFormat::Iges: return "Iges";
    case ExportFormat::Stl: return "Stl";
    case ExportFormat::Gltf: return "Gltf";
  }
  return "StepAp214";
}

app::ExportFormat app_format(ExportFormat format) {
  switch (format) {
    case ExportFormat::Step: return app::ExportFormat::StepAp214;
    case ExportFormat::StepAp242: return app::ExportFormat::StepAp242;
    case ExportFormat::Iges: return app::ExportFormat::Iges;
    case ExportFormat::Stl: return app::ExportFormat::Stl;
    case ExportFormat::Gltf: return app::ExportFormat::Gltf;
  }
  return app::ExportFormat::StepAp214;
}

}  // namespace

ToolResult export_tool(app::AppState& app, const Json& args) {
  auto path = arg_str(args, "path");
  if (!path) return Fail(missing_argument_error("path"));
  // A path ending in a separator, "." or "..", or a folder that exists is no file to write, whatever its
  // name ends with: said before the format, which such a name would seem to lack.
  {
    const std::filesystem::path given(*path);
    const std::string name = given.has_filename() ? given.filename().string() : std::string();
    std::error_code ec;
    if (!path->empty() && (name.empty() || name == "." || name == ".." || std::filesystem::is_directory(given, ec)))
      return Fail(fmt::format("{}{}{}", *path, i18n::ui(" : ", ": "),
                              i18n::ui("aucun nom de fichier, c'est un dossier", "no file name, it is a folder")));
  }
  auto format = export_format(args, *path);
  if (!format) return Fail(format.error());
  app::ExportOptions options;
  const std::optional<std::string> unit = arg_str(args, "unit");
  if (unit) {
    if (*unit == "m") options.unit = 1;
    else if (*unit == "in") options.unit = 2;
    else if (*unit != "mm") return Fail(std::string(i18n::ui("unite inconnue : ", "unknown unit : ")) + *unit);
  }
  std::string target = app.edit_mode == app::EditMode::Assembly ? "assembly" : "part";
  if (auto t = arg_str(args, "target")) {
    if (*t != "part" && *t != "assembly")
      return Fail(std::string(i18n::ui("cible inconnue : ", "unknown target : ")) + *t);
    target = *t;
  }
  leave_open_edit(app);
  app::wait_for_rebuild(app);
  const bool assembly = target == "assembly";
  if (assembly && app.active_assembly >= app.document->assemblies.size())
    return Fail(std::string(i18n::ui("aucun assemblage", "no assembly")));
  if (!assembly) {
    const auto* eval = app.evaluation.get();
    if (!eval || !eval->model || eval->bodies.empty()) return Fail(no_solid_to_export_text());
  }
  // The file is written by the export's job: every other call is told at once that a task runs, and a
  // cancel stops the writing.
  app.status.report.reset();
  if (!app::start_export_job(app, options, app_format(*format), std::filesystem::path(*path), assembly))
    return Fail(app.status.report ? app.status.report->text : task_too_long());
  // glTF defines its own unit, the metre: the file is scaled to it whatever was asked, and the answer says so.
  const bool metres_note = unit && *format == ExportFormat::Gltf;
  return after_document_job(app, kExportWait, [&app, path = *path, format = *format, metres_note]() -> ToolResult {
    const auto said = std::exchange(app.status.report, std::nullopt);
    if (!said || said->kind == app::StatusKind::Critical)
      return Fail(said ? said->text : std::string(i18n::ui("operation annulee", "operation cancelled")));
    Json r = Json::object();
    r["path"] = path;
    r["format"] = std::string(format_text(format));
    if (metres_note) r["note"] = std::string(i18n::ui("le glTF est ecrit en metres", "glTF is written in metres"));
    return r;
  }, true);
}

ToolResult save_document_tool(app::AppState& app, const Json& args) {
  leave_open_edit(app);
  std::optional<std::filesystem::path> path;
  if (auto given = arg_str(args, "path")) path = std::filesystem::path(*given);
  else path = app.document_path;
  if (!path)
    return Fail(std::string(i18n::ui("document sans fichier : donner path", "document without a file: give path")));
  app::wait_for_rebuild(app);
  app.status.report.reset();
  if (!app::save_document_to(app, *path)) {
    auto message = std::exchange(app.status.report, std::nullopt);
    return Fail(message ? message->text : std::string(i18n::ui("echec de l'enregistrement", "save failed")));
  }
  Json r = Json::object();
  r["path"] = app.document_path ? Json(app.document_path->string()) : Json();
  return r;
}

}  // namespace vx::tools
