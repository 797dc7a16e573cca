#pragma once
// The command bar along the top and the status bar along the bottom, without their painting: what the
// undo and redo buttons offer in each editing mode, the label of what is being edited, which groups the
// bar holds, and what its Rebuild, Import and Export buttons do.
#include <string>

#include "app/base/status.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

struct UndoButton {
  bool enabled = false;
  std::string tooltip;
  bool operator==(const UndoButton&) const = default;
};
// The editing mode's undo (redo false) or redo: the sketchers' and the Form editor's own histories in
// their modes, the document's journal with the step's label otherwise ("Undo : {label} (Ctrl Z)",
// "Nothing to undo" when there is none).
UndoButton undo_button(const AppState& app, bool redo);
// Undo (redo false) or redo in whatever is being edited: the sketcher's, the 3D sketcher's and the Form
// editor's own histories while they are open, the document's otherwise.
void undo_in_editor(AppState& app, bool redo);

// What the bar holds after undo and redo. The File menu in the Part, Assembly and Drawing modes;
// Rebuild, Import and Export there and in the 3D sketcher; Finish and discard in the Form editor.
bool command_bar_file_menu(EditMode mode);
bool command_bar_model_commands(EditMode mode);

// "Esquisse : {name}", "Esquisse 3D : {name}", "Forme : {name}", with the edited feature's name (empty
// when it is not found); nothing in the other modes.
std::string command_bar_editing_text(const AppState& app);

// True when the active part's last evaluation holds a body.
bool part_has_solid(const AppState& app);
// Export is offered with a solid, and always in the Assembly and Drawing modes.
bool export_enabled(const AppState& app);

// Rebuild: the per-part state brought in line with the active part, then a rebuild that re-evaluates
// every feature.
void rebuild_everything(AppState& app);
// Import: the import dialog for a new document.
void import_from_command_bar(AppState& app);
// Export: "Aucun solide a exporter" / "No solid to export" (Warn) without one, else the Export window;
// false in the drawing workspace, whose export dialog is its own.
bool export_from_command_bar(AppState& app);

// The status bar's text colour for a message of that kind: warning, danger, or muted.
enum class StatusTone : std::uint8_t { Muted, Warning, Danger };
StatusTone status_tone(StatusKind kind);

}  // namespace vx::app
