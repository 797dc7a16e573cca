/*
 * Reads the application state to tell the bar what its buttons show, and carries out their clicks.
 * The edit mode selects which history the undo and redo buttons describe, which groups appear and
 * what the title says. Whether the part holds a solid decides if Export is offered, and the same
 * test feeds the choice made on its click. The commands themselves only prepare state and hand
 * over to the edit, rebuild and export code.
 */
#include "app/frame/command_bar.hpp"

#include <fmt/format.h>

#include "app/assembly/export_window.hpp"
#include "app/commands/file_menu.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/frame/tabs.hpp"
#include "app/frame/workspace_texts.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/selection/selection.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_session.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/state/form_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

UndoButton undo_button(const AppState& app, bool redo) {
  // Availability and wording are independent here: an editor's tooltip reads the same whether its
  // history is empty or not.
  const auto editor_button = [&](bool available, std::string_view what) {
    return UndoButton{available, fmt::format("{} ({})", what, redo ? "Ctrl Y" : "Ctrl Z")};
  };
  // Each editor's state is dereferenced without a test, so it must exist for as long as its mode
  // is set.
  switch (app.edit_mode) {
    case EditMode::Sketch:
      return redo ? editor_button(!app.sketch_editor->redo.empty(), i18n::ui("Retablir dans l'esquisse", "Redo in sketch"))
                  : editor_button(!app.sketch_editor->undo.empty(), i18n::ui("Annuler dans l'esquisse", "Undo in sketch"));
    case EditMode::Sketch3d:
      return redo ? editor_button(!app.sketch3d->redo.empty(), i18n::ui("Retablir dans l'esquisse", "Redo in sketch"))
                  : editor_button(!app.sketch3d->undo.empty(), i18n::ui("Annuler dans l'esquisse", "Undo in sketch"));
    case EditMode::Form:
      return redo ? editor_button(!app.form->redo_stack.empty(), i18n::ui("Retablir dans la forme", "Redo in form"))
                  : editor_button(!app.form->undo_stack.empty(), i18n::ui("Annuler dans la forme", "Undo in form"));
    case EditMode::Part:
    case EditMode::Assembly:
    case EditMode::Drawing: break;
  }
  // Both lists work as stacks: the back is the step that the next undo or redo takes, so its label
  // is the one shown.
  const auto& steps = redo ? app.journal->undone : app.journal->done;
  const std::string label = steps.empty() ? std::string() : doc::history_step_label(steps.back());
  if (label.empty())
    return {!steps.empty(), std::string(redo ? i18n::ui("Rien a retablir", "Nothing to redo")
                                             : i18n::ui("Rien a annuler", "Nothing to undo"))};
  return {true, fmt::format("{} : {} ({})", redo ? i18n::ui("Retablir", "Redo") : i18n::ui("Annuler", "Undo"), label,
                            redo ? "Ctrl Y" : "Ctrl Z")};
}

void undo_in_editor(AppState& app, bool redo) {
  // The 3D sketcher leaves before the item bookkeeping below; all the other modes go through
  // undo_redo.
  if (app.edit_mode == EditMode::Sketch3d) {
    if (Sketch3dEditState* s = open_sketch3d_state(app)) {
      (void)(redo ? sketch3d_redo(*s) : sketch3d_undo(*s));
      // Runs whether or not a step was taken, as the result of the undo or redo is dropped.
      sync_sketch3d_state(app);
    }
    return;
  }
  // The counts must be taken before the step, because show_items_redone needs the earlier state to
  // work from.
  const ItemCounts before = item_counts(app);
  undo_redo(app, redo);
  if (redo) show_items_redone(app, before);
  show_item_left_after_step(app);
}

bool command_bar_file_menu(EditMode mode) {
  return mode == EditMode::Part || mode == EditMode::Assembly || mode == EditMode::Drawing;
}

bool command_bar_model_commands(EditMode mode) { return mode != EditMode::Sketch && mode != EditMode::Form; }

std::string command_bar_editing_text(const AppState& app) {
  std::string_view what;
  switch (app.edit_mode) {
    case EditMode::Sketch: what = i18n::ui("Esquisse", "Sketch"); break;
    case EditMode::Sketch3d: what = i18n::ui("Esquisse 3D", "3D sketch"); break;
    case EditMode::Form: what = i18n::ui("Forme", "Form"); break;
    // Leaving here keeps a lone " : " from appearing in modes that have no title.
    default: return {};
  }
  return fmt::format("{} : {}", what, editing_label(app, {}).first);
}

// Counts evaluated solids only; the null test comes first because a part may have no evaluation
// yet.
bool part_has_solid(const AppState& app) { return app.evaluation && !app.evaluation->bodies.empty(); }

bool export_enabled(const AppState& app) {
  return part_has_solid(app) || app.edit_mode == EditMode::Assembly || app.edit_mode == EditMode::Drawing;
}

void rebuild_everything(AppState& app) {
  // Must come first: the flag on the next line is written to whatever part state is current, and
  // has to be set before the rebuild is requested.
  switch_part_state(app);
  app.part_state->clear_feature_cache = true;
  request_rebuild(app);
}

void import_from_command_bar(AppState& app) { import_file_dialog(app, ImportPurpose::AsItems); }

bool export_from_command_bar(AppState& app) {
  const ExportMenuChoice choice = export_menu_choice(app.edit_mode == EditMode::Drawing,
                                                     app.edit_mode == EditMode::Assembly, part_has_solid(app),
                                                     ExportFormat::StepAp214);
  if (choice.action == ExportMenuAction::NoSolid) {
    set_status(app.status, no_solid_to_export_text().ui(), StatusKind::Warn);
    // True means the click was dealt with, even though only a warning was shown.
    return true;
  }
  // Any action other than the panel is left to the caller.
  if (choice.action != ExportMenuAction::ExportPanel) return false;
  open_export_window(app);
  return true;
}

StatusTone status_tone(StatusKind kind) {
  if (kind == StatusKind::Warn) return StatusTone::Warning;
  if (kind == StatusKind::Critical) return StatusTone::Danger;
  return StatusTone::Muted;
}

}  // namespace vx::app
