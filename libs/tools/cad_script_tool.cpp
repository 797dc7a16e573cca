// export_cad_script: the active part's history written as a SolidWorks macro or a Fusion 360 script,
// from its last evaluation, as the file menu's export writes it.
#include <filesystem>

#include "app/documents/history_export.hpp"
#include "app/state/app_state.hpp"
#include "io/history_export.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

}  // namespace

ToolResult export_cad_script_tool(app::AppState& app, const Json& args) {
  const Json* path = arg_value(args, "path");
  if (!path || !path->is_string()) return Fail(missing_argument_error("path"));
  const Json* target_arg = arg_value(args, "target");
  const std::string* target =
      target_arg && target_arg->is_string() ? &target_arg->get_ref<const std::string&>() : nullptr;
  auto solidworks = io::cad_script_target(target);
  if (!solidworks) return Fail(solidworks.error());
  const io::CadScriptExportOutcome outcome =
      app::export_history_script(app, *solidworks, std::filesystem::path(path->get<std::string>()));
  std::string text(i18n::ui(outcome.text.fr, outcome.text.en));
  // The answer says how it went; the status line keeps showing it.
  app.status.report.reset();
  if (outcome.kind != io::ExportStatusKind::Ok) return Fail(std::move(text));
  return Json::object({{"written", std::move(text)}});
}

}  // namespace vx::tools
