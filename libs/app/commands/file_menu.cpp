/*
 * Builds the File menu's rows and carries out the one chosen, with the drawing left to the caller.
 * The list is made from fixed entries followed by the recent files, and each row carries its
 * entry, which apply_file_menu_entry switches on. The decision behind "Export..." and the row
 * geometry are plain functions of their arguments, so they can be worked out without an
 * application state.
 */
#include "app/commands/file_menu.hpp"

#include <utility>

#include "app/assembly/export_window.hpp"
#include "app/base/status.hpp"
#include "app/documents/file_actions.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/documents/saving.hpp"
#include "app/web/update_state.hpp"
#include "features/evaluate.hpp"
#include "persist/config.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

// Titles and hints keep both languages in the row, but the "Save as..." shortcut is a plain string
// fixed in the language of this call, so the rows must be built again after a change of language.
std::vector<FileMenuRow> file_menu_rows(std::span<const std::string> recent_files) {
  using E = FileMenuEntry;
  std::vector<FileMenuRow> rows{
      {E::New, {"Nouveau", "New"}, "Ctrl N", "file-plus", {}, {}},
      {E::Open, {"Ouvrir...", "Open..."}, "Ctrl O", "folder-open", {}, {}},
      {E::Save, {"Enregistrer", "Save"}, "Ctrl S", "save", {}, {}},
      // The Shift key is "Maj" on a French keyboard only.
      {E::SaveAs, {"Enregistrer sous...", "Save as..."}, std::string(i18n::ui("Ctrl Maj S", "Ctrl Shift S")), "save", {}, {}},
      {E::DemoPart, {"Piece de demonstration", "Demo part"}, "", "box", {}, {}},
      {E::Import,
       {"Importer...", "Import..."},
       "",
       "download",
       i18n::TextPair::same("STEP \xC2\xB7 IGES \xC2\xB7 STL"),
       {}},
      {E::Export, {"Exporter...", "Export..."}, "", "upload", {}, {}},
      {E::ExportFusion,
       {"Exporter vers Fusion 360 (script)...", "Export to Fusion 360 (script)..."},
       "",
       "file-code",
       {},
       {}},
      {E::ExportSolidWorks,
       {"Exporter vers SolidWorks (macro)...", "Export to SolidWorks (macro)..."},
       "",
       "file-code",
       {},
       {}},
      {E::CheckUpdates, {"Rechercher une mise a jour...", "Check for updates..."}, "", "refresh-cw", {}, {}},
  };
  for (const std::string& path : recent_files) {
    // The title is what follows the last slash: "/work/parts/gear.step" shows as "gear.step". A
    // path without a slash is its own title.
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The full path goes in twice, as the hint that tells two files of the same name apart and as
    // the value opened when the row is chosen.
    rows.push_back({E::Recent, i18n::TextPair::same(name), "", "file-text", i18n::TextPair::same(path), path});
  }
  return rows;
}

void forget_deleted_recent_files(AppState& app) {
  // Only a window's list is the user's files on disk, as read at its start.
  if (app.window) app.recent_files = persist::existing_only(std::move(app.recent_files));
}

// The mode is tested before the solid: a drawing or an assembly gets its export even when
// part_has_solid is false.
ExportMenuChoice export_menu_choice(bool drawing_mode, bool assembly_mode, bool part_has_solid,
                                    ExportFormat remembered) {
  if (drawing_mode) return {ExportMenuAction::DrawingExport, ExportFormat::StepAp214};
  // An assembly does not keep STL: a remembered Stl becomes StepAp214, while another remembered
  // format passes unchanged.
  if (assembly_mode)
    return {ExportMenuAction::ExportPanel, remembered == ExportFormat::Stl ? ExportFormat::StepAp214 : remembered};
  if (part_has_solid) return {ExportMenuAction::ExportPanel, remembered};
  return {ExportMenuAction::NoSolid, remembered};
}

i18n::TextPair no_solid_to_export_text() { return {"Aucun solide a exporter", "No solid to export"}; }

// With left 0, top 100 and width 300, the centre line is at 126, the icon starts at (15, 115), the
// title at 52 and the hint ends at 288.
FileMenuRowLayout file_menu_row_layout(float left, float top, float width, bool has_hint) {
  FileMenuRowLayout out;
  out.row = {left, top, width, 52};
  out.center_y = top + 26;
  out.icon = {left + 26 - 11, out.center_y - 11, 22, 22};
  out.title_x = left + 52;
  if (has_hint) out.hint_right = left + width - 12;
  return out;
}

std::expected<void, CommandUnavailable> apply_file_menu_entry(AppState& app, const FileMenuRow& row) {
  using E = FileMenuEntry;
  switch (row.entry) {
    case E::New: request_file_action(app, file_action::New{}); break;
    case E::Open: request_file_action(app, file_action::Open{}); break;
    case E::Save: (void)save_document(app); break;
    case E::SaveAs: save_document_as(app); break;
    case E::DemoPart: request_file_action(app, file_action::DemoPart{}); break;
    case E::Import: import_file_dialog(app, ImportPurpose::AsItems); break;
    case E::Export: {
      // Both tests are needed: there may be no evaluation yet, or one that produced no model.
      const bool solids = app.evaluation && app.evaluation->model;
      const ExportMenuChoice choice =
          export_menu_choice(app.edit_mode == EditMode::Drawing, app.edit_mode == EditMode::Assembly, solids,
                             app.files->export_window->last_used.format);
      switch (choice.action) {
        case ExportMenuAction::NoSolid: set_status(app.status, no_solid_to_export_text().ui(), StatusKind::Warn); break;
        case ExportMenuAction::ExportPanel: open_export_window(app); break;  // the remembered settings
        case ExportMenuAction::DrawingExport: open_drawing_export_dialog(app, DrawingExportFormat::Pdf); break;
      }
      break;
    }
    // The two script rows share one dialog, and the number tells it which script was asked for.
    case E::ExportFusion: script_export_dialog(app, 0); break;
    case E::ExportSolidWorks: script_export_dialog(app, 1); break;
    case E::CheckUpdates: start_update_check(app, true); break;
    case E::Recent: request_file_action(app, file_action::OpenFile{row.recent}); break;
  }
  return {};
}

}  // namespace vx::app
