/*
 * Decides what the window's title says and whether the window may close. An open sketch, Form or
 * 3D sketch editor counts as unsaved work even when the document itself is unmodified, which puts
 * the star in the title. A close request becomes a Quit action, and an action left pending is then
 * dropped, run, or kept until after a save according to the prompt's answer.
 */
#include "app/frame/window_rules.hpp"

#include <fmt/format.h>

#include "app/document/titles.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/documents/saving.hpp"
#include "app/log/operation_log.hpp"
#include "app/web/update_state.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {
bool editor_open(const AppState& app) {
  return app.edit_mode == EditMode::Sketch || app.edit_mode == EditMode::Form || app.edit_mode == EditMode::Sketch3d;
}
}  // namespace

bool document_unsaved(const AppState& app) { return document_modified(app) || editor_open(app); }

std::string window_title(const AppState& app) {
  return fmt::format("{}{} - Vextrel", document_title(app), document_unsaved(app) ? " *" : "");
}

bool refresh_window_title(const AppState& app, WindowTitleMemory& memory) {
  const bool unsaved = document_unsaved(app);
  const bool english = i18n::ui_english();
  // What the title depends on is compared first, so the text is built only after a change. The
  // text is compared as well: a change of language that leaves it identical returns false.
  if (memory.made && memory.unsaved == unsaved && memory.english == english && memory.path == app.document_path)
    return false;
  memory.made = true;
  memory.path = app.document_path;
  memory.unsaved = unsaved;
  memory.english = english;
  std::string text = window_title(app);
  if (text == memory.text) return false;
  memory.text = std::move(text);
  return true;
}

bool close_confirmed(const AppState& app) { return app.files->close_confirmed; }

bool answer_close_request(AppState& app) {
  if (!app.files->close_confirmed) request_file_action(app, file_action::Quit{});
  // Tested again because the request above may have confirmed the close at once.
  if (!app.files->close_confirmed) return false;
  log_operation(context_title(app), i18n::ui("Fermeture de l'application", "Closing the application"));
  return true;
}

bool unsaved_prompt_pending(const AppState& app) { return app.files->pending_action.has_value(); }

void answer_unsaved_prompt(AppState& app, PromptChoice choice, bool close_requested) {
  auto& pending = app.files->pending_action;
  if (!pending) return;
  if (close_requested || choice == PromptChoice::Cancel) {
    pending.reset();
    app.update->installer.reset();
    return;
  }
  if (choice == PromptChoice::DontSave) {
    const FileAction action = std::move(*pending);
    // Cleared before the action runs, so that an action which the run itself leaves pending is not
    // wiped.
    pending.reset();
    run_file_action(app, action);
  } else if (choice == PromptChoice::Save) {
    FileAction action = std::move(*pending);
    pending.reset();
    leave_edit_mode(app);
    // Stored before the save starts, so it is already in place if the save finishes within the
    // call.
    app.files->after_save = std::move(action);
    (void)save_document(app);
  }
}

}  // namespace vx::app
