// material_library: the MaterialX library folder and a listing of its materials.
#include <filesystem>
#include <system_error>

#include "app/settings/material_library.hpp"
#include "app/state/app_state.hpp"
#include "control/folder_listing.hpp"
#include "materials/library_tools.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/config.hpp"
#include "tools/handlers.hpp"
#include "tools/workspace_args.hpp"

namespace vx::tools {

ToolResult material_library_tool(app::AppState& app, const Json& args) {
  if (auto folder = arg_str(args, "folder")) {
    // Being able to list the folder is the real test. The file status is asked for only after a
    // failure, to choose among the three messages.
    if (!control::list_folder_sorted(*folder)) {
      std::error_code error;
      // The overload with an error code does not throw, so a missing path goes on to the messages
      // below.
      const auto status = std::filesystem::status(std::filesystem::path(*folder), error);
      if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return std::unexpected(std::string(i18n::ui("pas un dossier : ", "not a folder : ")) + *folder);
      if (std::filesystem::exists(status))
        return std::unexpected(std::string(i18n::ui("dossier illisible : ", "folder cannot be read : ")) + *folder);
      return std::unexpected(std::string(i18n::ui("dossier introuvable : ", "folder not found : ")) + *folder);
    }
    // Reached only with a folder that could be listed, so a refused one leaves the current setting
    // in place.
    app::set_material_folder(app, std::filesystem::path(*folder));
  }
  // Comes after the setting, so the listing belongs to the folder just chosen. Without a "folder"
  // argument the call lists the current library.
  app::poll_material_library(app, true);
  const app::MaterialLibraryState& library = *app.material_library;
  const std::optional<std::string> folder =
      library.folder ? std::optional<std::string>(persist::path_text(*library.folder)) : std::nullopt;
  Json answer = materials::material_library_listing(folder, library.materials, arg_str(args, "search").value_or(""));
  // Entries that were passed over do not fail the call; they come back as warnings beside the
  // listing.
  if (!library.passed_over.empty()) answer["warnings"] = library.passed_over;
  return answer;
}

}  // namespace vx::tools
