/*
 * Carries the export options from the window through the save dialog to the export job. Opening
 * seeds the working copy `open` from `last_used`; choosing a file writes the working copy back to
 * `last_used` and puts up the save dialog; confirming that dialog reads `last_used` and starts the
 * job. So `last_used` bridges the time the dialog is up, and closing the window leaves it as it
 * was. The other functions are lookups by format or unit that feed the rows and the dialog.
 */
#include "app/assembly/export_window.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/assembly/assembly_motion.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

std::string_view export_format_name(ExportFormat format) {
  switch (format) {
    case ExportFormat::StepAp214: return "STEP AP214";
    case ExportFormat::StepAp242: return "STEP AP242";
    case ExportFormat::Iges: return "IGES";
    case ExportFormat::Stl: return "STL";
    case ExportFormat::Gltf: return "glTF (.glb)";
  }
  return "";
}

std::string_view export_format_extension(ExportFormat format) {
  switch (format) {
    case ExportFormat::StepAp214:
    case ExportFormat::StepAp242: return "step";
    case ExportFormat::Iges: return "iges";
    case ExportFormat::Stl: return "stl";
    case ExportFormat::Gltf: return "glb";
  }
  return "";
}

FileFilter export_format_filter(ExportFormat format) {
  switch (format) {
    case ExportFormat::StepAp214:
    case ExportFormat::StepAp242: return make_file_filter("STEP", {"step", "stp"});
    case ExportFormat::Iges: return make_file_filter("IGES", {"iges", "igs"});
    case ExportFormat::Stl: return make_file_filter("STL", {"stl"});
    case ExportFormat::Gltf: return make_file_filter("glTF", {"glb"});
  }
  return {};
}

std::string export_unit_name(ExportUnit unit) {
  switch (unit) {
    case ExportUnit::Millimetre: return "mm";
    case ExportUnit::Metre: return "m";
    case ExportUnit::Inch: return std::string(i18n::ui("pouce", "inch"));
  }
  return "";
}

std::vector<ExportFormat> export_format_choices(bool is_assembly) {
  std::vector<ExportFormat> out{ExportFormat::StepAp214, ExportFormat::StepAp242, ExportFormat::Iges};
  if (!is_assembly) out.push_back(ExportFormat::Stl);
  out.push_back(ExportFormat::Gltf);
  return out;
}

ChoiceList<ExportFormat> export_format_list(bool is_assembly, ExportFormat current) {
  ChoiceList<ExportFormat> list;
  for (const ExportFormat f : export_format_choices(is_assembly)) list.add(std::string(export_format_name(f)), f, current);
  return list;
}

ChoiceList<ExportUnit> export_unit_list(ExportUnit current) {
  ChoiceList<ExportUnit> list;
  for (const ExportUnit u : {ExportUnit::Millimetre, ExportUnit::Metre, ExportUnit::Inch})
    list.add(export_unit_name(u), u, current);
  return list;
}

bool export_has_unit(ExportFormat format) {
  return format == ExportFormat::StepAp214 || format == ExportFormat::StepAp242 || format == ExportFormat::Iges;
}

bool export_has_tolerance(ExportFormat format) {
  return format == ExportFormat::StepAp214 || format == ExportFormat::StepAp242;
}

// Infinity becomes 1, zero and negative values become 1e-9.
double clamp_export_tolerance(double tolerance) {
  // std::clamp would hand a NaN back, since both its comparisons are false for one.
  if (!(tolerance == tolerance)) return 1e-6;  // NaN
  return std::clamp(tolerance, 1e-9, 1.0);
}

void open_export_window(AppState& app) {
  end_assembly_motion(app);
  const bool assembly = app.edit_mode == EditMode::Assembly;
  // An assembly passes without a check; a part needs an evaluated model. Assembly motion has ended
  // by now even when no window opens.
  if (!assembly && !(app.evaluation && app.evaluation->model)) {
    set_status(app.status, i18n::ui("Aucun solide a exporter", "No solid to export"), StatusKind::Warn);
    return;
  }
  ExportSettings settings = app.files->export_window->last_used;
  // Only the working copy changes: STL stays in last_used until a file is chosen, so a part
  // exported next still starts from STL.
  if (assembly && settings.format == ExportFormat::Stl) settings.format = ExportFormat::StepAp214;
  app.files->export_window->open = settings;
}

void close_export_window(AppState& app) { app.files->export_window->open.reset(); }

void choose_export_file(AppState& app) {
  ExportWindowState& w = *app.files->export_window;
  if (!w.open) return;
  // Copied out first, because resetting `open` below destroys the value it holds.
  ExportSettings settings = *w.open;
  // Clamped for every format, so last_used takes a tolerance in range and the confirm step can
  // pass it on as it is.
  settings.tolerance = clamp_export_tolerance(settings.tolerance);
  w.last_used = settings;
  w.open.reset();
  const FileFilter filter = export_format_filter(settings.format);
  FileDialog dialog;
  dialog.save = true;
  dialog.title = std::string(i18n::ui("Exporter", "Export"));
  dialog.filters = {filter};
  // A document named bracket exported as glTF is proposed as bracket.glb.
  dialog.proposed_name = fmt::format("{}.{}", active_document_name(app), export_format_extension(settings.format));
  dialog.id = "vextrel-export";
  dialog.purpose = DialogPurpose::ModelExport;
  app.files->dialog = std::move(dialog);
}

bool confirm_export_dialog(AppState& app, const std::filesystem::path& path) {
  // False means the answer belongs to another dialog, or none is up, and nothing has been changed.
  if (!app.files->dialog || app.files->dialog->purpose != DialogPurpose::ModelExport) return false;
  app.files->dialog.reset();
  const ExportSettings& s = app.files->export_window->last_used;
  ExportOptions options;
  options.tolerance = s.tolerance;
  // The unit row shows for STEP and IGES only; an STL is written in millimetres whatever unit they last had.
  options.unit = static_cast<std::uint8_t>(export_has_unit(s.format) ? s.unit : ExportUnit::Millimetre);
  end_assembly_motion(app);
  // A name typed without an extension takes the format's.
  std::filesystem::path target = path;
  // Any extension counts as one: with STEP, bracket becomes bracket.step while bracket.stp stays
  // as typed.
  if (!target.has_extension()) target += "." + std::string(export_format_extension(s.format));
  start_export_job(app, options, s.format, target);
  return true;
}

}  // namespace vx::app
