#pragma once
// The Export window without its painting: the options it edits (the open window's working copy and
// the last used ones that seed the next opening), the rows it offers, and what Export and "Choose
// file..." do with them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/status.hpp"
#include "app/choices/choice_list.hpp"
#include "app/documents/model_export.hpp"

namespace vx::app {

struct AppState;

enum class ExportUnit : std::uint8_t { Millimetre = 0, Metre = 1, Inch = 2 };

struct ExportSettings {
  double tolerance = 1e-6;  // mm, STEP only
  ExportFormat format = ExportFormat::StepAp214;
  ExportUnit unit = ExportUnit::Millimetre;  // STEP and IGES
  bool operator==(const ExportSettings&) const = default;
};

struct ExportWindowState {
  std::optional<ExportSettings> open;  // the working copy while the window is open
  ExportSettings last_used;
};

// "STEP AP214", "IGES", "glTF (.glb)", ...
std::string_view export_format_name(ExportFormat format);
// The save dialog's default extension and filter.
std::string_view export_format_extension(ExportFormat format);
FileFilter export_format_filter(ExportFormat format);
// "mm", "m", "pouce" / "inch".
std::string export_unit_name(ExportUnit unit);

// The format list: STEP AP214, STEP AP242, IGES, STL (not for an assembly), glTF.
std::vector<ExportFormat> export_format_choices(bool is_assembly);
// The window's two drop-downs: the formats above, closed on the current one's name (empty when the list
// lacks it, STL kept from a part's export in an assembly); the units, for the formats that have one.
ChoiceList<ExportFormat> export_format_list(bool is_assembly, ExportFormat current);
ChoiceList<ExportUnit> export_unit_list(ExportUnit current);
bool export_has_unit(ExportFormat format);
bool export_has_tolerance(ExportFormat format);
// Kept within 1e-9 .. 1 mm.
double clamp_export_tolerance(double tolerance);

// Export: the window opens from the last used options (STL reads as STEP AP214 in the assembly
// workspace), or "No solid to export" when a part has nothing to write.
void open_export_window(AppState& app);
// "Choose file...": the working copy becomes the last used options, the window closes and the save
// dialog "vextrel-export" opens with the format's filter and the item's name.
void choose_export_file(AppState& app);
// The window's close control: the working copy is dropped.
void close_export_window(AppState& app);
// The save dialog's answer when it is the export's: the export job starts with the last used options,
// into the chosen file (the format's extension added to a name typed without one).
bool confirm_export_dialog(AppState& app, const std::filesystem::path& path);

}  // namespace vx::app
