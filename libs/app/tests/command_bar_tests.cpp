/*
 * Checks what the command bar shows for a plate part: the undo and redo buttons, the text naming
 * what is edited, the file menu, the model commands and the export button. Each test builds its
 * own state, changes the edit mode, a history or a feature, and compares the answers. Suppressing
 * a feature starts work that wait_for_rebuild must end before the solid is asked for.
 */
#include "app/frame/command_bar.hpp"

#include <gtest/gtest.h>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/sketch/editor.hpp"
#include "app/start/app_start.hpp"
#include "app/state/form_state.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

AppState plate_state() { return test::state_of(plate()); }

TEST(CommandBar, UndoAndRedoFollowTheJournalWithTheStepsLabel) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  EXPECT_EQ(undo_button(app, false), (UndoButton{false, "Nothing to undo"}));
  EXPECT_EQ(undo_button(app, true), (UndoButton{false, "Nothing to redo"}));

  app.selected_feature = doc::FeatureId{2};
  toggle_suppressed(app);
  const std::string label = doc::history_step_label(app.journal->done.back());
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(undo_button(app, false), (UndoButton{true, "Undo : " + label + " (Ctrl Z)"}));
  // The flag false undoes and true redoes, as in undo_button; the one step moves from done to
  // undone, so the two buttons swap.
  undo_redo(app, false);
  EXPECT_EQ(undo_button(app, false), (UndoButton{false, "Nothing to undo"}));
  EXPECT_EQ(undo_button(app, true), (UndoButton{true, "Redo : " + label + " (Ctrl Y)"}));
  // The later scope overrides the English one while both are alive, and the tooltip is put
  // together at the call, so it follows the language at once.
  i18n::LanguageScope french(false);
  EXPECT_EQ(undo_button(app, true).tooltip,
            "Retablir : " + doc::history_step_label(app.journal->undone.back()) + " (Ctrl Y)");
  wait_for_rebuild(app);
}

TEST(CommandBar, EditorsOfferTheirOwnHistoryAndTheirGroups) {
  i18n::LanguageScope english(true);
  AppState app = plate_state();
  app.edit_mode = EditMode::Sketch;
  app.editing_feature = doc::FeatureId{1};
  EXPECT_EQ(undo_button(app, false), (UndoButton{false, "Undo in sketch (Ctrl Z)"}));
  // An empty step is enough: the button looks at whether the editor's own stack holds anything,
  // not at the part's journal.
  app.sketch_editor->redo.emplace_back();
  EXPECT_EQ(undo_button(app, true), (UndoButton{true, "Redo in sketch (Ctrl Y)"}));
  EXPECT_EQ(command_bar_editing_text(app), "Sketch : Sketch1");
  EXPECT_FALSE(command_bar_file_menu(app.edit_mode));
  EXPECT_FALSE(command_bar_model_commands(app.edit_mode));

  app.edit_mode = EditMode::Form;
  app.editing_feature = doc::FeatureId{42};  // gone: an empty name
  app.form->undo_stack.emplace_back();
  EXPECT_EQ(undo_button(app, false), (UndoButton{true, "Undo in form (Ctrl Z)"}));
  EXPECT_EQ(command_bar_editing_text(app), "Form : ");
  EXPECT_FALSE(command_bar_model_commands(app.edit_mode));

  // The feature id 42 from above still stands, so the name stays empty here too.
  app.edit_mode = EditMode::Sketch3d;
  EXPECT_EQ(command_bar_editing_text(app), "3D sketch : ");
  EXPECT_TRUE(command_bar_model_commands(app.edit_mode));
  EXPECT_FALSE(command_bar_file_menu(app.edit_mode));
  app.edit_mode = EditMode::Part;
  EXPECT_EQ(command_bar_editing_text(app), "");
  EXPECT_TRUE(command_bar_file_menu(app.edit_mode));
}

TEST(CommandBar, ExportWithoutASolidWarnsAndAssembliesAlwaysOffer) {
  AppState app = plate_state();
  EXPECT_TRUE(export_enabled(app));
  app.selected_feature = doc::FeatureId{2};
  // Without feature 2 the plate has no solid left, which shows once the rebuild has ended.
  toggle_suppressed(app);
  wait_for_rebuild(app);
  EXPECT_FALSE(part_has_solid(app));
  EXPECT_FALSE(export_enabled(app));
  for (const bool english : {true, false}) {
    i18n::LanguageScope language(english);
    // The call returns true with no solid to export; the warning in the status is what the user
    // sees.
    EXPECT_TRUE(export_from_command_bar(app));
    ASSERT_TRUE(app.status.current);
    EXPECT_EQ(app.status.current->text, english ? "No solid to export" : "Aucun solide a exporter");
    EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  }
  // The part still has no solid; the assembly mode alone turns the button on.
  app.edit_mode = EditMode::Assembly;
  EXPECT_TRUE(export_enabled(app));
  EXPECT_EQ(status_tone(StatusKind::Warn), StatusTone::Warning);
  EXPECT_EQ(status_tone(StatusKind::Critical), StatusTone::Danger);
  EXPECT_EQ(status_tone(StatusKind::Ok), StatusTone::Muted);
}

}  // namespace
}  // namespace vx::app
