// export and save_document.
#include <filesystem>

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
#include "tools/handlers.hpp"
#include "tools/words.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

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
  const std::filesystem::path file(*path);
  std::expected<void, std::string> written;
  if (target == "assembly") {
    if (app.active_assembly >= app.document->assemblies.size())
      return Fail(std::string(i18n::ui("aucun assemblage", "no assembly")));
    written = app::export_assembly_file(*app.document, app.active_assembly, app::evaluated_part_models(app), file,
                                        app_format(*format), options);
  } else {
    const auto* eval = app.evaluation.get();
    if (!eval || !eval->model || eval->bodies.empty())
      return Fail(no_solid_to_export_text());
    written =
        app::export_part_file(*app.document, app::active_part(app), eval->model, file, app_format(*format), options);
  }
  if (!written) return Fail(written.error());
  Json r = Json::object();
  r["path"] = *path;
  r["format"] = std::string(format_text(*format));
  // glTF defines its own unit, the metre: the file is scaled to it whatever was asked, and the answer says so.
  if (unit && *format == ExportFormat::Gltf)
    r["note"] = std::string(i18n::ui("le glTF est ecrit en metres", "glTF is written in metres"));
  return r;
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
