#pragma once
// The File menu without its painting: its rows in order with their texts, icons and shortcuts, what
// "Export..." opens in each mode, and the geometry of one row as the window draws it.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/app_command.hpp"
#include "app/commands/run_command.hpp"
#include "app/documents/model_export.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

enum class FileMenuEntry : std::uint8_t {
  New,
  Open,
  Save,
  SaveAs,
  DemoPart,
  Import,
  Export,
  ExportFusion,
  ExportSolidWorks,
  CheckUpdates,
  Recent,
};

struct FileMenuRow {
  FileMenuEntry entry = FileMenuEntry::New;
  i18n::TextPair title;
  std::string shortcut;  // shown on the right; empty for none
  std::string icon;
  i18n::TextPair hint;
  std::string recent;  // the file of a Recent row
  bool operator==(const FileMenuRow&) const = default;
};

// The menu's rows, the recent files last, in their order.
std::vector<FileMenuRow> file_menu_rows(std::span<const std::string> recent_files);

// As a menu of the recent files opens in the window: the files deleted from disk since they were listed
// leave the list.
void forget_deleted_recent_files(AppState& app);

// What "Export..." does: the drawing export dialog, the export panel with a format, or the warning
// "Aucun solide a exporter" / "No solid to export".
enum class ExportMenuAction : std::uint8_t { DrawingExport, ExportPanel, NoSolid };
struct ExportMenuChoice {
  ExportMenuAction action = ExportMenuAction::NoSolid;
  ExportFormat format = ExportFormat::StepAp214;
  bool operator==(const ExportMenuChoice&) const = default;
};
ExportMenuChoice export_menu_choice(bool drawing_mode, bool assembly_mode, bool part_has_solid,
                                    ExportFormat remembered);
i18n::TextPair no_solid_to_export_text();

struct MenuRect {
  float left = 0, top = 0, width = 0, height = 0;
  bool operator==(const MenuRect&) const = default;
};

// One row of the menu: 52 points high over the whole width; the 22-point icon centred 26 points from
// the left edge, the title anchored left-centre at 52 points, the hint right-centre 12 points from the
// right edge (none without a hint); hover fill with corner radius 8.
struct FileMenuRowLayout {
  MenuRect row;
  MenuRect icon;
  float title_x = 0, center_y = 0;
  std::optional<float> hint_right;
  float corner_radius = 8;
  bool operator==(const FileMenuRowLayout&) const = default;
};
FileMenuRowLayout file_menu_row_layout(float left, float top, float width, bool has_hint);

// Carries out the chosen row: the file actions (through the unsaved-changes rule), saving, the import
// and script dialogs, the update check asked by the user and the recent files. "Export..." warns when
// there is nothing to export; the export panels themselves are the window's and answer "not available".
std::expected<void, CommandUnavailable> apply_file_menu_entry(AppState& app, const FileMenuRow& row);

}  // namespace vx::app
