// export_cad_script: the active part's history written as a SolidWorks macro or a Fusion 360 script,
// from its last evaluation, as the file menu's export writes it.
#include <filesystem>
#include <string>
#include <utility>

#include "app/documents/history_export.hpp"
#include "app/state/app_state.hpp"
#include "tools/handlers.hpp"
#include "tools/output_args.hpp"

namespace vx::tools {

ToolResult export_cad_script_tool(app::AppState& app, const Json& args) {
  auto read = read_cad_script_args(args);
  if (!read) return std::unexpected(std::move(read.error()));
  app::export_history_script(app, read->target == CadScriptTarget::SolidWorks, std::filesystem::path(read->path));
  // The answer says how it went; the status line keeps showing it.
  auto message = std::exchange(app.status.report, std::nullopt);
  // A failed write names the path it was asked for: the status line's text says only what failed.
  if (message && message->kind == app::StatusKind::Critical) {
    std::string shown;
    for (const char c : read->path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    message->text = shown + " : " + message->text;
  }
  return cad_script_answer(message, read->path);
}

}  // namespace vx::tools
