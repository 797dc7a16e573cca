/*
 * Checks the rules applied around one frame of the application, with no window open: touch layout,
 * operation log, window title, closing and prompts, tabs, shortcuts, ribbon, upkeep and the choice
 * of panes. A test builds an AppState with fresh(), changes it directly or through calls such as
 * touch(), open_named() and run_shortcuts(), then reads the state back. The journal links many of
 * them: its revision and its done steps decide the unsaved marker, the log lines and what undo
 * takes back. Several rules compare a frame with a memory struct kept from the frame before, so
 * the order of calls in those tests is part of what they check. The operation log and the language
 * lie outside AppState, so tests that depend on them clear the log or open a LanguageScope first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "app/browser/browser_action.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/commands/run_command.hpp"
#include "app/document/titles.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/frame/command_bar.hpp"
#include "app/frame/layout.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/frame/log_entries.hpp"
#include "app/frame/pick_rules.hpp"
#include "app/frame/ribbon_answers.hpp"
#include "app/ribbon/ribbon_order.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/frame/tabs.hpp"
#include "app/frame/taps.hpp"
#include "app/frame/upkeep.hpp"
#include "app/frame/workspace_body.hpp"
#include "app/frame/window_rules.hpp"
#include "app/log/operation_log.hpp"
#include "app/start/app_start.hpp"
#include "app/state/dialog_session.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/open_document.hpp"
#include "app/web/update_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/records/settings_records.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "freeform/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

// Starts with an empty journal, so a single touch() followed by an undo leaves no done step.
AppState fresh() { return init_app_state(doc::Settings{}, doc::new_document()); }

// Makes the smallest change that can be undone: one part more, recorded as a step labelled
// "touch", the label the log lines show later. The change is made on a copy because the journal is
// handed the live document and its replacement together. ASSERT_TRUE needs a void function, and a
// failure leaves this helper only; the calling test runs on.
void touch(AppState& app) {
  doc::Document copy = *app.document;
  copy.parts.push_back(doc::new_part("Extra"));
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(copy), "touch"));
}

// A saved document at `path`, parked when the current one is in use.
void open_named(AppState& app, const std::string& part, const std::string& path) {
  // Parking has to come before the install, which puts the new document in the place of the
  // current one. The blank document from fresh() is not in use, so a first call replaces it and a
  // second call parks the first document: after A then B, the background holds A alone and B
  // stands at tab slot 1.
  park_if_in_use(app);
  install_document(app, new_named_document(part), {}, std::filesystem::path(path));
  // With the saved revision level with the journal, the document counts as unmodified until a
  // later touch() moves the journal on.
  app.saved_revision = app.journal->revision;
}

TEST(FrameLayout, ShorterSideBelow600IsAPhone) {
  struct Case {
    float w, h;
    std::optional<LayoutMode> mode;
  };
  // The shorter side chooses phone or tablet, and comparing width with height chooses the
  // orientation. At 599 x 1000 the shorter side is 599, below 600, so it is a phone, and the
  // height is larger, so it is portrait. At 600 x 1000 only the first answer changes. A square,
  // 800 x 800, counts as landscape.
  const Case cases[] = {{599, 1000, LayoutMode::PhonePortrait},
                        {600, 1000, LayoutMode::TabletPortrait},
                        {1000, 599, LayoutMode::PhoneLandscape},
                        {1000, 600, LayoutMode::TabletLandscape},
                        {800, 800, LayoutMode::TabletLandscape}};
  for (const Case& c : cases) EXPECT_EQ(touch_layout_for(true, c.w, c.h), c.mode) << c.w << " x " << c.h;
  // Without touch layouts there is no layout to follow, even at a phone's size.
  EXPECT_FALSE(touch_layout_for(false, 599, 1000));
}

TEST(FrameLayout, APhoneNeverShowsTheBrowserAndAChangeClosesTheSheets) {
  AppState app = fresh();
  app.touch_layouts = true;
  LayoutMemory memory;
  memory.phone_sheet = 2;
  memory.tablet_sheet_open = true;
  // The memory starts with no mode, so this first call already counts as a change of layout: it
  // shuts both sheets (-1 is no phone sheet) and hides the two side panes.
  EXPECT_EQ(follow_layout(app, memory, 599, 1000), LayoutMode::PhonePortrait);
  EXPECT_EQ(memory.phone_sheet, -1);
  EXPECT_FALSE(memory.tablet_sheet_open);
  EXPECT_FALSE(app.right_pane_visible);
  EXPECT_FALSE(app.browser_visible);
  app.browser_visible = true;  // whatever set it, the next phone frame clears it again
  memory.phone_sheet = 1;
  (void)follow_layout(app, memory, 599, 1000);
  EXPECT_FALSE(app.browser_visible);
  EXPECT_EQ(memory.phone_sheet, 1);  // no change of layout: the sheet stays
  app.touch_layouts = false;
  app.browser_visible = true;
  // With touch layouts off the call gives no mode and leaves the browser as it was set; the last
  // touch mode stays in the memory.
  EXPECT_FALSE(follow_layout(app, memory, 599, 1000));
  EXPECT_TRUE(app.browser_visible);
  EXPECT_EQ(memory.mode, LayoutMode::PhonePortrait);
}

TEST(FrameLog, ContextHistoryAndSelectionEntries) {
  i18n::LanguageScope english(true);
  // The memory holds what the previous frame saw, and each call compares one frame with it and
  // then updates it, so the calls below form one sequence. A frame is given as context title,
  // journal revision, number of done steps, label of the last done step, label of the last undone
  // step, and picks.
  LogMemory memory;
  using Picks = std::vector<render::ModelPick>;
  const Picks none;
  // The first frame names the context; nothing else moved.
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 0, 0, "", "", none}),
            (std::vector<LogLine>{{"Doc - Part1", "Active window"}}));
  // A step done, then the only step undone: the undone list's last label.
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 1, 1, "Extrude1", "", none}),
            (std::vector<LogLine>{{"Doc - Part1", "History : Extrude1"}}));
  // The count falls from 1 to 0 and the undone list has a label to show, and both are needed for
  // an "Undone" line: the `dropped` sequence further down has the fall without the label and logs
  // nothing.
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 2, 0, "", "Extrude1", none}),
            (std::vector<LogLine>{{"Doc - Part1", "Undone : Extrude1"}}));
  // A revision without a new step is history with the current last label.
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 3, 0, "", "Extrude1", none}),
            (std::vector<LogLine>{{"Doc - Part1", "History : "}}));
  // A step updated in place (each frame of a drag merges into it) is one step: logged once; the next
  // step, even of the same name, is logged again.
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 4, 1, "Move view", "", none}),
            (std::vector<LogLine>{{"Doc - Part1", "History : Move view"}}));
  // The revision moves from 4 to 5 and 6 while the count stays 1 under the same label. That is the
  // mark of a step merged in place, and without this rule a drag would write a line per frame.
  EXPECT_TRUE(frame_log_lines(memory, {"Doc - Part1", 5, 1, "Move view", "", none}).empty());
  EXPECT_TRUE(frame_log_lines(memory, {"Doc - Part1", 6, 1, "Move view", "", none}).empty());
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 7, 2, "Move view", "", none}),
            (std::vector<LogLine>{{"Doc - Part1", "History : Move view"}}));
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 8, 1, "Move view", "Move view", none}),
            (std::vector<LogLine>{{"Doc - Part1", "Undone : Move view"}}));
  // Count and label are those of the frame before, as in the merged drag frames above, yet this
  // one is logged. What differs is the undone label, which goes from "Move view" to empty right
  // after a frame that logged an undo.
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 9, 1, "Move view", "", none}),
            (std::vector<LogLine>{{"Doc - Part1", "History : Move view"}}))
      << "a step done again after an undo";
  // Puts the memory back by hand to revision 3 with no steps done, the values the selection frames
  // below pass in. Left at revision 9 with one step, it would see a change of history in them and
  // the checks on the selection line would no longer stand alone.
  memory.history_revision = 3;
  memory.done_count = 0;
  // A step dropped without being undone (a new feature's dialog discarded) logs no nameless "Undone".
  LogMemory dropped;
  // With the title already known, no "Active window" line appears, so the empty results below
  // speak of the history alone.
  dropped.context_title = "C";
  EXPECT_FALSE(frame_log_lines(dropped, {"C", 1, 1, "Conge1", "", none}).empty());
  EXPECT_TRUE(frame_log_lines(dropped, {"C", 2, 0, "", "", none}).empty());
  EXPECT_EQ(frame_log_lines(dropped, {"C", 3, 1, "Conge1", "", none}),
            (std::vector<LogLine>{{"C", "History : Conge1"}}));
  // Two faces and three edges; the same picks in another order are a change, the same list is not.
  const Picks picks{{0, 1}, {1, 4}, {0, 2}, {1, 5}, {1, 6}};
  // The first number of a pick is its kind, 0 for a face and 1 for an edge. Here {0, 1} and {0, 2}
  // are the two faces, and {1, 4}, {1, 5} and {1, 6} the three edges.
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 3, 0, "", "", picks}),
            (std::vector<LogLine>{{"Doc - Part1", "Selection: 2 face(s), 3 edge(s)"}}));
  EXPECT_TRUE(frame_log_lines(memory, {"Doc - Part1", 3, 0, "", "", picks}).empty());
  const Picks reordered{{0, 2}, {0, 1}, {1, 4}, {1, 5}, {1, 6}};
  EXPECT_EQ(frame_log_lines(memory, {"Doc - Part1", 3, 0, "", "", reordered}).size(), 1u);
  // All three in one frame, in order; clearing the selection logs zeros.
  const auto lines = frame_log_lines(memory, {"Doc - Sketch1", 4, 1, "Sketch1", "", none});
  // The size is asserted before the lines are indexed, since a shorter list would be read past its
  // end. The order is window, history, selection, and the selection line is filed under the new
  // title although the picks were made under the old one.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Active window");
  EXPECT_EQ(lines[1].text, "History : Sketch1");
  EXPECT_EQ(lines[2].text, "Selection: 0 face(s), 0 edge(s)");
  EXPECT_EQ(lines[2].category, "Doc - Sketch1");
}

// Two documents' tabs visited in turn: each brings its own history, whose last step was logged when it
// was done. Only a step done in the active document afterwards is news.
TEST(FrameLog, AnotherDocumentsHistoryIsNotLoggedAgainWhenItsTabIsActivated) {
  i18n::LanguageScope english(true);
  LogMemory memory;
  const std::vector<render::ModelPick> none;
  // Counts the history lines alone, because a frame with a new title also gives an "Active window"
  // line.
  const auto history = [](const std::vector<LogLine>& lines) {
    return std::ranges::count_if(lines, [](const LogLine& l) { return l.text.starts_with("History"); });
  };
  // The last value of a frame, 1 here and 2 for the other document, tells whose history it is. A
  // history met for the first time is taken as the starting point: its four steps were done before
  // and are not told.
  EXPECT_EQ(history(frame_log_lines(memory, {"D - Part1", 4, 4, "Rename Assemblage1 -> D", "", none, 1})), 0)
      << "the history the first frame finds";
  EXPECT_EQ(frame_log_lines(memory, {"D - Part1", 5, 5, "Add Boite1", "", none, 1}),
            (std::vector<LogLine>{{"D - Part1", "History : Add Boite1"}}));
  // Going from history 1 to 2 the revision and count drop from 5 to 1, and on the way back they
  // rise again. Judged by the numbers alone, each visit would look like steps undone or done;
  // comparing the history's number first leaves just the window line. Three rounds show that a
  // return is as quiet as a first visit.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(frame_log_lines(memory, {"Part1 - Solid", 1, 1, "Add Boite1", "", none, 2}),
              (std::vector<LogLine>{{"Part1 - Solid", "Active window"}}));
    EXPECT_EQ(frame_log_lines(memory, {"D - Part1", 5, 5, "Add Boite1", "", none, 1}),
              (std::vector<LogLine>{{"D - Part1", "Active window"}}));
  }
  // Undone and done again in the document come back: each logged once.
  EXPECT_EQ(frame_log_lines(memory, {"D - Part1", 6, 4, "Rename Assemblage1 -> D", "Add Boite1", none, 1}),
            (std::vector<LogLine>{{"D - Part1", "Undone : Add Boite1"}}));
  // Coming back to the second document gives the window line alone. The next frame moves its own
  // revision from 1 to 2, which is a step done while it is active, and so it is logged.
  EXPECT_EQ(frame_log_lines(memory, {"Part1 - Solid", 1, 1, "Add Boite1", "", none, 2}).size(), 1u);
  EXPECT_EQ(frame_log_lines(memory, {"Part1 - Solid", 2, 2, "Add Cylindre1", "", none, 2}),
            (std::vector<LogLine>{{"Part1 - Solid", "History : Add Cylindre1"}}));
}

TEST(FrameLog, FrenchTexts) {
  i18n::LanguageScope french(false);
  LogMemory memory;
  // The title is set beforehand so that the frame gives two lines, history and selection, and no
  // window line.
  memory.context_title = "C";
  const std::vector<render::ModelPick> picks{{1, 0}};
  EXPECT_EQ(frame_log_lines(memory, {"C", 1, 1, "Esquisse1", "", picks}),
            (std::vector<LogLine>{{"C", "Historique : Esquisse1"}, {"C", "Selection : 0 face(s), 1 arete(s)"}}));
}

TEST(FrameWindow, TitleMarksUnsavedWorkAndOpenEditors) {
  i18n::LanguageScope french(false);
  AppState app = fresh();
  EXPECT_EQ(window_title(app), "Sans titre - Vextrel");
  // The title takes the file's name without folder and extension, so /d/bracket.vxtl reads
  // "bracket"; a document without a path is "Sans titre".
  open_named(app, "Part1", "/d/bracket.vxtl");
  EXPECT_EQ(window_title(app), "bracket - Vextrel");
  touch(app);
  EXPECT_EQ(window_title(app), "bracket * - Vextrel");
  app.saved_revision = app.journal->revision;  // saved: the marker goes
  EXPECT_EQ(window_title(app), "bracket - Vextrel");
  app.edit_mode = EditMode::Sketch;  // an open editor holds changes not yet in the document
  EXPECT_EQ(window_title(app), "bracket * - Vextrel");
}

// A frame with nothing changed logs nothing; a renamed part (even without a step) or an undo is told.
TEST(FrameLog, UnchangedFramesAreQuietRenamesAndUndosAreTold) {
  i18n::LanguageScope french(false);
  AppState app = fresh();
  open_named(app, "Part1", "/d/bracket.vxtl");
  touch(app);
  LogMemory memory;
  // This first call takes in the window title and the step already done. The log is then cleared,
  // which also removes entries from earlier tests, as the log is not part of the AppState. What is
  // found afterwards comes from the calls below.
  log_frame_changes(app, memory);
  clear_operation_log();
  log_frame_changes(app, memory);
  EXPECT_TRUE(operation_log_entries().empty());
  // Written straight into the document, with no step in the journal. The log still tells it,
  // because the part's name is in the context title and that title is compared from frame to
  // frame.
  app.document->parts[app.document->active].name = "Bracket";
  log_frame_changes(app, memory);
  undo(app);
  log_frame_changes(app, memory);
  // A second call after the undo must add nothing; a repeated line would show up in the list
  // compared below.
  log_frame_changes(app, memory);
  std::vector<std::pair<std::string, std::string>> got;
  for (const OperationLogEntry& e : operation_log_entries())
    if (e.category != "Message") got.emplace_back(e.category, e.text);  // the undo's own message
  // The undo takes back what its step changed (the added part), not the name changed beside it.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"Bracket - Solide", "Fenetre active"},
                                                                   {"Bracket - Solide", "Annule : touch"}}));
}

// The frame keeps the title with what it was made from: each of those changing must remake it.
TEST(FrameWindow, KeptTitleFollowsPathMarkAndLanguage) {
  i18n::LanguageScope french(false);
  AppState app = fresh();
  // refresh_window_title returns true when it had to make the text again and false when the kept
  // text still holds. Each step below changes one thing the title depends on and expects true, so
  // leaving any of them out of the comparison would fail here with a stale title.
  WindowTitleMemory memory;
  EXPECT_TRUE(refresh_window_title(app, memory));
  EXPECT_EQ(memory.text, "Sans titre - Vextrel");
  EXPECT_FALSE(refresh_window_title(app, memory));
  open_named(app, "Part1", "/d/bracket.vxtl");
  EXPECT_TRUE(refresh_window_title(app, memory));
  EXPECT_EQ(memory.text, "bracket - Vextrel");
  touch(app);
  EXPECT_TRUE(refresh_window_title(app, memory));
  EXPECT_EQ(memory.text, "bracket * - Vextrel");
  undo(app);
  EXPECT_TRUE(refresh_window_title(app, memory));
  EXPECT_EQ(memory.text, "bracket - Vextrel");
  app.document_path = "/d/renamed.vxtl";
  EXPECT_TRUE(refresh_window_title(app, memory));
  EXPECT_EQ(memory.text, "renamed - Vextrel");
  app.document_path.reset();
  {
    // This scope ends with the block and the outer French one applies again. The language alone
    // has then changed, and the refresh after the block must notice it.
    i18n::LanguageScope english(true);
    EXPECT_TRUE(refresh_window_title(app, memory));
    EXPECT_EQ(memory.text, "Untitled - Vextrel");
  }
  EXPECT_TRUE(refresh_window_title(app, memory));
  EXPECT_EQ(memory.text, "Sans titre - Vextrel");
}

// Undo back to the saved state is the saved document; a new change over an undone one is not, even
// when the counts match.
TEST(FrameWindow, UndoBackToTheSaveDropsTheMarker) {
  i18n::LanguageScope french(false);
  AppState app = fresh();
  open_named(app, "Part1", "/d/bracket.vxtl");
  touch(app);
  // The save is made with one step done. The checks that follow move around that position: two
  // steps, back to one, up again by redo, then down to none.
  mark_document_saved(app);
  touch(app);
  EXPECT_EQ(window_title(app), "bracket * - Vextrel");
  undo(app);
  EXPECT_EQ(window_title(app), "bracket - Vextrel");
  EXPECT_FALSE(document_modified(app));
  EXPECT_FALSE(document_tab_records(app)[0].marker);
  redo(app);
  EXPECT_EQ(window_title(app), "bracket * - Vextrel");
  undo(app);
  undo(app);
  EXPECT_EQ(window_title(app), "bracket * - Vextrel") << "below the save";
  // One step is done again, the same count as at the save, but it is a new step in place of the
  // one that was saved. Comparing counts alone would call the document saved and drop the marker.
  touch(app);
  EXPECT_EQ(window_title(app), "bracket * - Vextrel") << "the saved step was replaced";

  // Parked, a document keeps its saved position.
  touch(app);
  mark_document_saved(app);
  touch(app);
  undo(app);
  // The save was made with two steps done; a third was added and undone, so the document is parked
  // exactly at its saved position. document_modified is then asked about the parked record and not
  // about the app.
  park_current_document(app);
  ASSERT_EQ(app.background_documents->size(), 1u);
  EXPECT_FALSE(document_modified((*app.background_documents)[0]));
}

TEST(FrameWindow, CloseRequestWithoutSession) {
  i18n::LanguageScope english(true);
  {  // nothing to lose: closes, and says so in the log
    AppState app = fresh();
    EXPECT_TRUE(answer_close_request(app));
    // The message is searched for inside the last line and not compared whole, so the check does
    // not depend on what else the line holds.
    const auto lines = last_operation_lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Closing the application"), std::string::npos);
  }
  {  // the current document modified: the prompt waits, the window stays
    AppState app = fresh();
    touch(app);
    EXPECT_FALSE(answer_close_request(app));
    EXPECT_TRUE(unsaved_prompt_pending(app));
  }
  {  // the current one saved, a background one modified: that one comes forward and is asked about
    AppState app = fresh();
    open_named(app, "A", "/d/a.vxtl");
    touch(app);
    open_named(app, "B", "/d/b.vxtl");
    ASSERT_EQ(app.background_documents->size(), 1u);
    // B, the current document, is saved, but A was touched before it was parked. Refusing the
    // close also brings A forward into slot 0, so the prompt asks about the document the user now
    // sees.
    EXPECT_FALSE(answer_close_request(app));
    EXPECT_EQ(app.document->parts[0].name, "A");
    EXPECT_EQ(app.tab_slot, 0u);
    EXPECT_TRUE(unsaved_prompt_pending(app));
    // Don't save: no other unsaved document is left, so the application may close.
    answer_unsaved_prompt(app, PromptChoice::DontSave, false);
    EXPECT_FALSE(unsaved_prompt_pending(app));
    EXPECT_TRUE(close_confirmed(app));
  }
}

TEST(FrameWindow, PromptAnswers) {
  struct Case {
    PromptChoice choice;
    bool close_requested;
    bool pending_after;
    bool closing;
  };
  // The second value says that the dialog itself was closed. No choice and no closing leaves the
  // prompt up for the next frame; no choice with closing counts as Cancel. Only DontSave lets the
  // quit go on.
  const Case cases[] = {{PromptChoice::None, false, true, false},
                        {PromptChoice::Cancel, false, false, false},
                        {PromptChoice::None, true, false, false},  // Escape or the dialog's cross
                        {PromptChoice::DontSave, false, false, true}};
  for (const Case& c : cases) {
    AppState app = fresh();
    touch(app);
    // An installer path is set before the quit is asked for. When the prompt is called off, by
    // Cancel or by closing it, the path must be dropped together with the quit; the check below is
    // skipped for the row that still waits and for the row that closes.
    app.update->installer = std::filesystem::path("/tmp/installer");
    request_file_action(app, file_action::Quit{});
    ASSERT_TRUE(unsaved_prompt_pending(app));
    answer_unsaved_prompt(app, c.choice, c.close_requested);
    EXPECT_EQ(unsaved_prompt_pending(app), c.pending_after) << static_cast<int>(c.choice);
    EXPECT_EQ(close_confirmed(app), c.closing) << static_cast<int>(c.choice);
    if (!c.pending_after && !c.closing) {
      EXPECT_FALSE(app.update->installer);
    }
  }
  {  // Save of a never saved document: the save-as dialog opens and the quit waits for the save
    AppState app = fresh();
    app.edit_mode = EditMode::Part;
    touch(app);
    request_file_action(app, file_action::Quit{});
    answer_unsaved_prompt(app, PromptChoice::Save, false);
    EXPECT_FALSE(unsaved_prompt_pending(app));
    EXPECT_TRUE(app.files->dialog);
    // The quit moves from the prompt to after_save, where it is held until the document is
    // written. Confirming the close at this point would end the application before the user has
    // named the file.
    EXPECT_TRUE(app.files->after_save && std::holds_alternative<file_action::Quit>(*app.files->after_save));
    EXPECT_FALSE(close_confirmed(app));
  }
}

// Stands for what the tab bar hands back in a frame, with a single answer filled in. The position
// counts in app.item_tabs, so that list must be in step with the document before the result is
// applied.
TabsResult close_current(std::size_t position) {
  TabsResult r;
  r.close_current = position;
  return r;
}
TabsResult switch_to(std::size_t document) {
  TabsResult r;
  r.switch_to = TabSwitch{document, std::nullopt};
  return r;
}

TEST(FrameTabs, CloseAndSwitch) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  open_named(app, "A", "/d/a.vxtl");
  open_named(app, "B", "/d/b.vxtl");
  ASSERT_EQ(app.tab_slot, 1u);
  // Switching to A keeps B's tab where it stood.
  apply_tabs_result(app, switch_to(0));
  EXPECT_EQ(app.document->parts[0].name, "A");
  EXPECT_EQ(app.tab_slot, 0u);
  ASSERT_EQ(app.background_documents->size(), 1u);
  EXPECT_EQ((*app.background_documents)[0].document.parts[0].name, "B");
  // Closing the only tab of a saved document closes it at once.
  sync_item_tabs(app);
  // The one tab belongs to the document's single part. With no other tab to go to, closing it
  // closes the whole document, and B returns from the background.
  ASSERT_EQ(app.item_tabs.size(), 1u);
  apply_tabs_result(app, close_current(0));
  EXPECT_EQ(app.document->parts[0].name, "B");
  EXPECT_TRUE(app.background_documents->empty());
  // Of a modified one, asks first.
  touch(app);
  sync_item_tabs(app);
  apply_tabs_result(app, close_current(0));
  // The prompt holds the closing back: B stays current until it is answered.
  EXPECT_TRUE(unsaved_prompt_pending(app));
  EXPECT_EQ(app.document->parts[0].name, "B");
}

TEST(FrameTabs, ClosingTheCurrentItemActivatesItsNeighbour) {
  AppState app = fresh();
  doc::Document two = *app.document;
  two.parts.push_back(doc::new_part("P2"));
  two.parts.push_back(doc::new_part("P3"));
  install_document(app, std::move(two), {}, std::nullopt);
  // The tabs are set by hand to one per part, so the positions used below are known.
  app.item_tabs = {doc::DocumentItem{doc::document_item::Part{0}}, doc::DocumentItem{doc::document_item::Part{1}},
                   doc::DocumentItem{doc::document_item::Part{2}}};
  activate_document_item(app, app.item_tabs[1]);
  // Position 1 is Part 1, the current item. Its tab goes and Part 2 moves into position 1, so the
  // right-hand neighbour becomes current. Only the tab is removed: the item that follows is still
  // called Part 2, its index in the document unchanged.
  apply_tabs_result(app, close_current(1));
  ASSERT_EQ(app.item_tabs.size(), 2u);
  EXPECT_EQ(current_item(app), (doc::DocumentItem{doc::document_item::Part{2}}));
  apply_tabs_result(app, close_current(1));  // the last one: its left neighbour
  EXPECT_EQ(current_item(app), (doc::DocumentItem{doc::document_item::Part{0}}));
  apply_tabs_result(app, close_current(5));  // out of range: nothing
  EXPECT_EQ(app.item_tabs.size(), 1u);
}

TEST(FrameTabs, NewPartTakesALastTabOfItsOwn) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  open_named(app, "Part1", "/d/a.vxtl");
  TabsResult result;
  result.new_part = true;
  // A new part gets a document of its own: the current one is parked, and the new one has no path
  // and takes the slot after it. Its name passes over "Part1", which the parked document already
  // uses.
  apply_tabs_result(app, result);
  EXPECT_EQ(app.background_documents->size(), 1u);
  EXPECT_EQ(app.tab_slot, 1u);
  EXPECT_FALSE(app.document_path);
  EXPECT_EQ(app.document->parts[0].name, "Part2");
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "New part : Part2");
}

TEST(FrameShortcuts, Gating) {
  struct Case {
    EditMode mode;
    bool prompt, dialog, text_focus, job;
    ShortcutGate gate;
  };
  // The gate has two answers, file keys first and edit keys second. A pending prompt stops the
  // file keys alone, while a text field with the focus stops the edit keys alone. The sketch and
  // form editors, an open file dialog and a running job stop both.
  const Case cases[] = {
      {EditMode::Part, false, false, false, false, {true, true}},
      {EditMode::Assembly, false, false, false, false, {true, true}},
      {EditMode::Sketch, false, false, false, false, {false, false}},
      {EditMode::Form, false, false, false, false, {false, false}},
      {EditMode::Sketch3d, false, false, false, false, {false, false}},
      {EditMode::Part, true, false, false, false, {false, true}},
      {EditMode::Part, false, true, false, false, {false, false}},  // the file dialog keeps its keys
      {EditMode::Part, false, false, true, false, {true, false}},  // Ctrl+S still saves from a text field
      {EditMode::Part, false, false, false, true, {false, false}},
  };
  for (const Case& c : cases) {
    AppState app = fresh();
    app.edit_mode = c.mode;
    if (c.prompt) app.files->pending_action = file_action::Quit{};
    if (c.dialog) app.files->dialog = FileDialog{};
    if (c.job) *app.file_task = DocumentJob{{}, "job", job_finish::ShowStatus{}, {}, {}};
    const ShortcutGate gate = shortcut_gate(app, c.text_focus);
    EXPECT_EQ(gate.file, c.gate.file) << static_cast<int>(c.mode) << c.prompt << c.dialog << c.text_focus << c.job;
    EXPECT_EQ(gate.edit, c.gate.edit) << static_cast<int>(c.mode) << c.prompt << c.dialog << c.text_focus << c.job;
    if (c.job) app.file_task->reset();
  }
}

// Chords pressed in a frame, consumed as the shortcuts read them.
struct Pressed {
  // Each chord is a key with its modifier bits, 0 when no modifier is held. Both lookups need an
  // exact match, so Ctrl+Shift+Z is not found by a search for Ctrl+Z.
  std::vector<std::pair<int, int>> chords;
  // The two functions keep a pointer to this Pressed, so it must outlive the input and stay where
  // it is; the tests hold it in a named variable for that reason. consume removes the chord it
  // finds, so a second shortcut asking for the same chord gets false, while pressed_plain only
  // looks.
  ShortcutInput input() {
    ShortcutInput in;
    in.consume = [this](int key, int mods) {
      const auto it = std::ranges::find(chords, std::pair{key, mods});
      if (it == chords.end()) return false;
      chords.erase(it);
      return true;
    };
    in.pressed_plain = [this](int key) { return std::ranges::find(chords, std::pair{key, 0}) != chords.end(); };
    return in;
  }
};

// A new assembly and a new drawing undone lose their tabs; redone (by the keys, as by the command bar),
// they take them back and the last one shows, as when they were first made.
TEST(FrameTabs, ItemsRedoneTakeTheirTabsBack) {
  AppState app = fresh();
  sync_item_tabs(app);
  new_assembly_item(app);
  ASSERT_EQ(app.document->assemblies.size(), 1u);
  ASSERT_TRUE(replace_drawing(app, 0, doc::Drawing{}, "New drawing"));
  // Back to the Part workspace, so that the Assembly and Drawing modes checked at the end can only
  // come from the redos.
  app.edit_mode = EditMode::Part;
  sync_item_tabs(app);
  const doc::DocumentItem assembly = doc::document_item::Assembly{0}, drawing = doc::document_item::Drawing{0};
  ASSERT_NE(std::ranges::find(app.item_tabs, assembly), app.item_tabs.end());
  const auto tabbed = [&](const doc::DocumentItem& item) {
    return std::ranges::find(app.item_tabs, item) != app.item_tabs.end();
  };
  // The last step goes first: the first undo removes the drawing, the second the assembly.
  for (int i = 0; i < 2; ++i) {
    Pressed undo{{{keys::kZ, keys::kCtrl}}};
    run_shortcuts(app, undo.input());
  }
  sync_item_tabs(app);
  ASSERT_TRUE(app.document->assemblies.empty());
  EXPECT_FALSE(tabbed(assembly));
  EXPECT_FALSE(tabbed(drawing));

  Pressed redo{{{keys::kY, keys::kCtrl}}};
  run_shortcuts(app, redo.input());
  EXPECT_TRUE(tabbed(assembly));
  EXPECT_EQ(app.edit_mode, EditMode::Assembly);
  // The second argument asks for a redo. This is the command bar's way, where the step before used
  // the keys, so both ways are seen to bring the tab back and show its item.
  undo_in_editor(app, true);
  sync_item_tabs(app);
  EXPECT_TRUE(tabbed(assembly));
  EXPECT_TRUE(tabbed(drawing));
  EXPECT_EQ(app.edit_mode, EditMode::Drawing);
  EXPECT_EQ(current_item(app), drawing);
  // Lets background work started by the assembly and the rebuild finish before the AppState is
  // destroyed at the end of the test.
  wait_assembly_jobs(app);
  wait_for_rebuild(app);
}

TEST(FrameShortcuts, ShiftBeforePlainAndOneChordFiresOnce) {
  AppState app = fresh();
  touch(app);
  Pressed undo_redo{{{keys::kZ, keys::kCtrl}}};
  run_shortcuts(app, undo_redo.input());
  EXPECT_TRUE(app.journal->done.empty());
  // The chord is used up as well as acted on. Left in the list, it could be read again by another
  // shortcut in the same frame.
  EXPECT_TRUE(undo_redo.chords.empty());
  Pressed redo_keys{{{keys::kZ, keys::kCtrl | keys::kShift}}};
  run_shortcuts(app, redo_keys.input());
  EXPECT_EQ(app.journal->done.size(), 1u);
  // Ctrl+Shift+S opens the save-as dialog and does not save as well.
  Pressed save_as{{{keys::kS, keys::kCtrl | keys::kShift}}};
  run_shortcuts(app, save_as.input());
  ASSERT_TRUE(app.files->dialog);
  EXPECT_TRUE(app.files->dialog->save);
}

TEST(FrameShortcuts, StandardViewsAndFit) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  // 1 and 3 in one frame: Isometric wins; a modified key sets no view.
  Pressed both{{{keys::k3, 0}, {keys::k1, 0}}};
  // A roll is set so that a standard view can be seen to clear it: yaw and pitch alone would leave
  // the picture tilted.
  app.viewport.camera.roll = 0.3f;
  run_shortcuts(app, both.input());
  EXPECT_FLOAT_EQ(app.viewport.camera.yaw, -std::numbers::pi_v<float> / 4.0f);
  EXPECT_FLOAT_EQ(app.viewport.camera.pitch, 0.615f);
  EXPECT_EQ(app.viewport.camera.roll, 0.0f);
  EXPECT_EQ(app.view_name, "Isometric");
  Pressed shifted{{{keys::k2, keys::kShift}}};
  run_shortcuts(app, shifted.input());
  EXPECT_EQ(app.view_name, "Isometric");
  Pressed top{{{keys::k2, 0}}};
  run_shortcuts(app, top.input());
  EXPECT_FLOAT_EQ(app.viewport.camera.pitch, std::numbers::pi_v<float> / 2.0f);
  EXPECT_EQ(app.view_name, "Top");

  render::Camera camera;
  camera.fov_y = 0.8f;
  const std::array<float, 3> one[] = {{1.0f, 2.0f, 3.0f}};
  // A single point has no extent, so a smallest radius of 0.001 stands in and the distance does
  // not become zero: 0.001 / sin(0.4) * 1.5 is about 0.00385. A thousandth of that would be far
  // too small for the near plane, which is held at 0.01.
  ASSERT_TRUE(app::fit_camera(camera, one));
  EXPECT_EQ(camera.target, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
  EXPECT_FLOAT_EQ(camera.distance, 0.001f / std::sin(0.4f) * 1.5f);
  EXPECT_FLOAT_EQ(camera.near, 0.01f);
  EXPECT_FLOAT_EQ(camera.far, 100.0f * camera.distance);
  const std::array<float, 3> box[] = {{0, 0, 0}, {2, 4, 4}};
  // The box has sides 2, 4 and 4, so its diagonal is 6 and its radius 3, about the centre (1, 2,
  // 2). The distance is 3 / sin(0.4) * 1.5, about 11.56. A thousandth of it, 0.0116, lies above
  // the 0.01 floor and becomes the near plane.
  ASSERT_TRUE(app::fit_camera(camera, box));
  EXPECT_EQ(camera.target, (std::array<float, 3>{1.0f, 2.0f, 2.0f}));
  EXPECT_FLOAT_EQ(camera.distance, 3.0f / std::sin(0.4f) * 1.5f);
  EXPECT_FLOAT_EQ(camera.near, 0.001f * camera.distance);
  const render::Camera before = camera;
  // With no points there is nothing to frame: the call says so and leaves the camera untouched.
  EXPECT_FALSE(app::fit_camera(camera, {}));
  EXPECT_EQ(camera, before);
}

TEST(FrameRibbon, ScaleSteps) {
  struct Case {
    float requested, stored;
  };
  // The scale is kept in steps of 1/16 between 0.625 and 2. 1.03 is 16.48 steps and goes to 16,
  // which is 1.0; 1.03125 is exactly 16.5 steps and rounds up to 17, which is 1.0625. NaN and
  // infinity give 1.0, so infinity is not treated as a large value and clamped to 2.
  const Case cases[] = {{0.5f, 0.625f}, {3.1f, 2.0f}, {1.03f, 1.0f}, {1.03125f, 1.0625f},
                        {std::nanf(""), 1.0f}, {INFINITY, 1.0f}, {1.25f, 1.25f}};
  for (const Case& c : cases) EXPECT_EQ(ribbon_scale_step(c.requested), c.stored) << c.requested;
  AppState app = fresh();
  // The comparison is made after rounding to a step, so small movements that end on the stored
  // value do not count as a change.
  EXPECT_FALSE(set_ribbon_scale(app, 1.03f));  // equal to the stored 1.0: nothing written
  EXPECT_TRUE(set_ribbon_scale(app, 1.03125f));
  EXPECT_EQ(app.ribbon_scale, 1.0625f);
}

TEST(FrameRibbon, OrderResetAndKeys) {
  using Names = std::vector<std::string>;
  const Names stored{"A", "B", "C", "D"};
  const Names order{"C", "A", "B"};
  // D is stored but absent from the new order, and it goes to the front. A button missing from an
  // answer is therefore kept and not lost.
  EXPECT_EQ(merged_ribbon_order(stored, order), (Names{"D", "C", "A", "B"}));
  EXPECT_EQ(merged_ribbon_order({}, order), order);
  // A group shown in a saved order: the buttons it names trade places, the others keep theirs; a name
  // the group no longer has, or one saved twice, moves nothing else.
  const auto shown = [](const Names& buttons, const Names& saved) {
    return reorder_by_saved_order(std::span<const std::string>(buttons), std::span<const std::string>(saved),
                                  [](const std::string& b) { return b; });
  };
  EXPECT_EQ(shown({"A", "X", "B"}, {"B", "A"}), (Names{"B", "X", "A"}));
  // Of the saved names, C and A are in the group, and they hold places 0 and 3. Those two places
  // are filled in saved order, C then A, while X and B stay at 1 and 2. "Gone" and the second C
  // are passed over.
  EXPECT_EQ(shown({"A", "X", "B", "C"}, {"Gone", "C", "A", "C"}), (Names{"C", "X", "B", "A"}));
  EXPECT_EQ(shown({"A", "B"}, {}), (Names{"A", "B"}));

  AppState app = fresh();
  app.ribbon_order["Solid"] = stored;
  RibbonAnswers reorder;
  reorder.order = order;
  apply_ribbon_answers(app, "Solid", reorder);
  EXPECT_EQ(app.ribbon_order["Solid"], (Names{"D", "C", "A", "B"}));
  RibbonAnswers both;
  both.order = Names{"A"};
  both.reset = true;
  apply_ribbon_answers(app, "Solid", both);  // the reset wins
  EXPECT_FALSE(app.ribbon_order.contains("Solid"));

  app.edit_mode = EditMode::Sketch3d;
  EXPECT_EQ(ribbon_key(app), "Sketch3d");
  EXPECT_EQ(help_context(app), 2);
  app.edit_mode = EditMode::Part;
  app.part_workspace_tab = PartWorkspaceTab::Surface;
  EXPECT_EQ(ribbon_key(app), "Surface");
  EXPECT_EQ(help_context(app), 1);
  // The Part workspace is still on its Surface tab, and the render workspace takes precedence over
  // it for both the ribbon and the help.
  app.render_workspace = true;
  EXPECT_EQ(ribbon_key(app), "Render");
  EXPECT_EQ(help_context(app), 0);
  app.edit_mode = EditMode::Assembly;
  app.render_workspace = false;
  EXPECT_EQ(ribbon_key(app), "Assembly");
}

TEST(FrameTaps, TwoAndThreeFingerTapsAreUndoAndRedo) {
  // A tap answers with a key chord, the same ones run_shortcuts reads as undo and redo, so the tap
  // needs no undo code of its own.
  EXPECT_EQ(tap_shortcut(2), (TapKey{keys::kZ, keys::kCtrl}));
  EXPECT_EQ(tap_shortcut(3), (TapKey{keys::kY, keys::kCtrl}));
  EXPECT_FALSE(tap_shortcut(1));
  EXPECT_FALSE(tap_shortcut(4));
}

// Escape ends the first thing that is on: a plane pick, then (Part workspace, nothing selected) the
// measure tool, then the assembly's selection, else the selection.
TEST(FrameShortcuts, EscapeEndsOneThingAtATime) {
  AppState app = fresh();
  // Every call builds a new press, because run_shortcuts consumes the chord; one call is one press
  // of Escape.
  const auto escape_key = [&] {
    Pressed esc{{{keys::kEscape, 0}}};
    run_shortcuts(app, esc.input());
  };
  // Three things are on at once: a plane pick, the measure tool and a selected face. Each press
  // must end just one, in the order pick, selection, measure tool, and the checks after each press
  // make sure that the others are still there.
  app.commands.plane_pick = app.commands.plane_pick_for_section = true;
  app.commands.measure_mode = true;
  app.viewport.selection.picks.push_back({0, 3});
  escape_key();
  EXPECT_FALSE(app.commands.plane_pick);
  EXPECT_FALSE(app.commands.plane_pick_for_section);
  EXPECT_TRUE(app.commands.measure_mode);
  EXPECT_EQ(app.viewport.selection.picks.size(), 1u) << "the pick ended, nothing else";
  escape_key();
  EXPECT_TRUE(app.viewport.selection.picks.empty()) << "with a face selected, the selection goes first";
  EXPECT_TRUE(app.commands.measure_mode);
  escape_key();
  EXPECT_FALSE(app.commands.measure_mode) << "then the measure tool";

  // The whole selection goes: a picked sketch point and a plane chosen in the tree with the rest, and
  // with only one of them the measure tool waits for the next Escape.
  app.commands.measure_mode = true;
  app.interaction->reference_picks = {element_ref::Point{doc::point_ref::SketchPoint{doc::FeatureId{1}, 2}}};
  app.commands.sketch_plane = doc::BasePlane::XY;
  app.selected_feature = doc::FeatureId{1};
  escape_key();
  EXPECT_TRUE(app.interaction->reference_picks.empty());
  EXPECT_FALSE(app.commands.sketch_plane) << "the next Sketch would open on it without a click";
  EXPECT_FALSE(app.selected_feature);
  EXPECT_TRUE(app.commands.measure_mode);
  // Now the chosen plane is the only thing selected. It must still count as a selection, or this
  // press would end the measure tool and leave the plane behind.
  app.commands.sketch_plane = doc::BasePlane::XZ;
  escape_key();
  EXPECT_FALSE(app.commands.sketch_plane);
  EXPECT_TRUE(app.commands.measure_mode) << "a chosen plane is a selection too";
  escape_key();
  EXPECT_FALSE(app.commands.measure_mode);

  app.edit_mode = EditMode::Assembly;
  app.assembly->selected_component = doc::ComponentId{2};
  app.assembly->selected_path = {doc::ComponentId{2}};
  app.selected_feature = doc::FeatureId{1};
  escape_key();
  EXPECT_FALSE(app.assembly->selected_component);
  EXPECT_TRUE(app.assembly->selected_path.empty());
  EXPECT_TRUE(app.selected_feature) << "the part's selection stays in the Assembly workspace";

  // An open menu or prompt keeps Escape.
  app.edit_mode = EditMode::Part;
  Pressed esc{{{keys::kEscape, 0}}};
  ShortcutInput in = esc.input();
  // With a menu open the shortcuts leave the chord in the list, as the last check shows, so the
  // menu can still read it.
  in.popup_open = true;
  run_shortcuts(app, in);
  EXPECT_TRUE(app.selected_feature);
  EXPECT_EQ(esc.chords.size(), 1u);
}

// A plane asked for from inside a Form: Escape ends the pick and brings the Form back, and a sketch opened
// later from the Part workspace no longer returns to it when it closes.
TEST(FrameShortcuts, EscapeOnAPlaneAskedForByAFormReopensTheForm) {
  doc::Document d = doc::new_document();
  d.parts[0].features = {doc::Feature{doc::FeatureId{1}, "Forme1", false,
                                      doc::feature_kind::Form{doc::FormFeature{freeform::test::cube(0, 10), 3, doc::BooleanOp::NewBody}},
                                      std::nullopt}};
  // The feature with id 1 was put in by hand, so the counter is moved past it; otherwise the next
  // new feature would be given the same id.
  d.parts[0].next_id = 2;
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  wait_for_rebuild(app);
  ASSERT_TRUE(open_feature_editor(app, doc::FeatureId{1}, true));
  // Asking for a sketch from inside the Form leaves the editor for the Part workspace and starts a
  // plane pick there. The Form to come back to is remembered in
  // sketch_editor->reopen_after_sketch.
  ASSERT_TRUE(run_app_command(app, app_command::FormSketch{}));
  ASSERT_EQ(app.edit_mode, EditMode::Part);
  ASSERT_TRUE(app.commands.plane_pick);
  Pressed esc{{{keys::kEscape, 0}}};
  run_shortcuts(app, esc.input());
  EXPECT_FALSE(app.commands.plane_pick);
  EXPECT_EQ(app.edit_mode, EditMode::Form) << "the Form the pick was started from is open again";
  EXPECT_EQ(app.editing_feature, doc::FeatureId{1});
  // The remembered Form has been used and is cleared. Kept, it would make a sketch opened later
  // return to this Form when it closes.
  EXPECT_FALSE(app.sketch_editor->reopen_after_sketch);
  close_form_edit(app, true);
  wait_for_rebuild(app);

  // A plain plane pick ended by Escape opens nothing.
  app.commands.plane_pick = true;
  Pressed again{{{keys::kEscape, 0}}};
  run_shortcuts(app, again.input());
  EXPECT_FALSE(app.commands.plane_pick);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
  wait_for_rebuild(app);
}

TEST(FrameShortcuts, RenameTargetsComponentFeatureOrBody) {
  AppState app = fresh();
  doc::Document d = *app.document;
  d.parts[0].features.push_back(doc::Feature{doc::FeatureId{7}, "Boss", false, doc::feature_kind::Sketch{}, std::nullopt});
  doc::Assembly assembly;
  add_part_component(assembly, "Part1", 0, {{0, 0, 0}, {0, 0, 0, 1}});
  d.assemblies.push_back(assembly);
  *app.document = d;
  // Nothing chosen in the part: the key renames the part itself, and the browser opens its root row's field.
  Pressed on_root{{{keys::kF2, 0}}};
  run_shortcuts(app, on_root.input());
  ASSERT_TRUE(app.commands.rename) << "nothing selected";
  EXPECT_EQ(app.commands.rename->kind, RenameTarget::Kind::Part);
  EXPECT_EQ(app.commands.rename->name, d.parts[0].name);
  // The key only leaves a request in app.commands. The browser takes it here as a StartRename on
  // the part's root row, and taking it empties the request, so the field opens once.
  const std::optional<BrowserAction> opened = take_rename_request(app);
  ASSERT_TRUE(opened);
  ASSERT_TRUE(std::holds_alternative<browser_action::StartRename>(*opened));
  EXPECT_EQ(std::get<browser_action::StartRename>(*opened).item, (TreeItem{TreeItem::Kind::Part, 0, 0}));
  EXPECT_FALSE(app.commands.rename);

  app.selected_feature = doc::FeatureId{7};
  Pressed f2{{{keys::kF2, 0}}};
  run_shortcuts(app, f2.input());
  ASSERT_TRUE(app.commands.rename);
  EXPECT_EQ(app.commands.rename->kind, RenameTarget::Kind::Feature);
  EXPECT_EQ(app.commands.rename->feature, doc::FeatureId{7});
  EXPECT_EQ(app.commands.rename->name, "Boss");

  // An id that no longer exists in the part gives no target at all; it does not fall back to
  // renaming the part as an empty selection does.
  app.selected_feature = doc::FeatureId{8};  // gone: nothing to rename
  EXPECT_FALSE(rename_target(app));

  app.edit_mode = EditMode::Assembly;
  app.active_assembly = 0;
  // The id is read back from the assembly, since add_part_component chose it. The name offered is
  // the component's own, "Part1:1", and not that of the part it shows.
  app.assembly->selected_component = app.document->assemblies[0].components[0].id;
  const auto component = rename_target(app);
  ASSERT_TRUE(component);
  EXPECT_EQ(component->kind, RenameTarget::Kind::Component);
  EXPECT_EQ(component->name, "Part1:1");
  app.assembly->selected_component = doc::ComponentId{99};
  EXPECT_FALSE(rename_target(app));
}

TEST(FrameShortcuts, DeleteWithoutFacesDoesNothing) {
  AppState app = fresh();
  const std::uint64_t revision = app.journal->revision;
  Pressed del{{{keys::kDelete, 0}}};
  run_shortcuts(app, del.input());
  // An unchanged revision shows that no step was recorded; the line after it, that no feature
  // dialog was opened either.
  EXPECT_EQ(app.journal->revision, revision);
  EXPECT_FALSE(app.dialog->feature);
}

TEST(FrameTabs, NewAssemblyAndNewDrawingAreOneStepEach) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  sync_item_tabs(app);
  TabsResult result;
  result.new_assembly = true;
  apply_tabs_result(app, result);
  ASSERT_EQ(app.document->assemblies.size(), 1u);
  EXPECT_EQ(app.edit_mode, EditMode::Assembly);
  EXPECT_EQ(app.active_assembly, 0u);
  // The new assembly is not empty: the part that was shown is already placed in it as its first
  // component. Placing it must belong to the same step as creating the assembly, or the single
  // undo below would leave an empty assembly behind.
  ASSERT_EQ(app.document->assemblies[0].components.size(), 1u);
  EXPECT_EQ(app.document->assemblies[0].components[0].source, doc::ComponentSource{doc::component_source::Part{0}});
  EXPECT_EQ(app.item_tabs.back(), doc::DocumentItem{doc::document_item::Assembly{0}});
  undo(app);
  EXPECT_TRUE(app.document->assemblies.empty()) << "one step";

  // Shown from the assembly, the new drawing draws it, and its own tab follows.
  apply_tabs_result(app, result);
  TabsResult drawing;
  drawing.new_drawing = true;
  apply_tabs_result(app, drawing);
  ASSERT_EQ(app.document->drawings.size(), 1u);
  EXPECT_EQ(app.edit_mode, EditMode::Drawing);
  EXPECT_EQ(app.active_drawing, 0u);
  EXPECT_EQ(app.document->drawings[0].source, doc::DrawingSource{doc::drawing_source::Assembly{0}});
  EXPECT_EQ(app.document->drawings[0].sheets[0].views.size(), 4u);
  EXPECT_EQ(app.item_tabs.back(), doc::DocumentItem{doc::document_item::Drawing{0}});
  // The undo removes the drawing with its four views and stops there: the assembly made just
  // before is a step of its own and stays.
  undo(app);
  EXPECT_TRUE(app.document->drawings.empty()) << "one step";
  EXPECT_EQ(app.document->assemblies.size(), 1u);
}

TEST(FrameTabs, ItemsWithoutATabPartsFirst) {
  AppState app = fresh();
  doc::Document d = *app.document;
  d.assemblies.emplace_back();
  d.parts.push_back(doc::new_part("Second"));
  *app.document = d;
  app.item_tabs = {doc::document_item::Part{0}};
  // The assembly was added to the document before the second part, yet the part is listed first:
  // the order goes by kind and not by time. Part 0 is left out because it has its tab.
  EXPECT_EQ(items_without_tab(app), (std::vector<doc::DocumentItem>{doc::document_item::Part{1}, doc::document_item::Assembly{0}}));
  app.item_tabs = {doc::document_item::Part{0}, doc::document_item::Part{1}, doc::document_item::Assembly{0}};
  EXPECT_TRUE(items_without_tab(app).empty());
}

TEST(FrameUpkeep, FrameRateHistory) {
  // Feeds three seconds of evenly spaced frames and returns how many times are kept at the end. At
  // 144 frames a second the list stops at 60 entries; at 30 it holds about one second's worth.
  // Each time is worked out from the start, multiplying before dividing, so rounding does not add
  // up.
  const auto run = [](int fps) {
    UpkeepMemory memory;
    const auto start = FrameClock::time_point{} + std::chrono::hours(1);
    std::size_t n = 0;
    for (int i = 0; i < 3 * fps; ++i) n = note_frame_time(memory, true, start + std::chrono::microseconds(1'000'000 * i / fps));
    return n;
  };
  EXPECT_EQ(run(144), 60u);
  // One frame more or less is accepted, as a frame can fall right on the edge of the one-second
  // span.
  EXPECT_NEAR(static_cast<double>(run(30)), 30.0, 1.0);
  UpkeepMemory memory;
  note_frame_time(memory, true, FrameClock::now());
  // Passing false drops the kept times, so a later count does not begin with old ones.
  EXPECT_EQ(note_frame_time(memory, false, FrameClock::now()), 0u);
  EXPECT_TRUE(memory.frame_times.empty());

  i18n::LanguageScope english(true);
  std::deque<FrameClock::time_point> times;
  EXPECT_EQ(frame_rate_text(times), "-- fps");
  const auto t0 = FrameClock::time_point{};
  // Three times make two intervals of 20 ms, hence 50 frames a second; dividing the number of
  // times by the span would wrongly give 75. The French text of the same times uses a decimal
  // comma.
  times = {t0, t0 + std::chrono::milliseconds(20), t0 + std::chrono::milliseconds(40)};
  EXPECT_EQ(frame_rate_text(times), "50 fps · 20.0 ms");
  i18n::LanguageScope french(false);
  EXPECT_EQ(frame_rate_text(times), "50 i/s · 20,0 ms");
}

// A selection made in the tree holds through the pass whose upkeep sees it and the next one, then ends;
// the tree's other actions ask for no hold.
TEST(FrameUpkeep, ATreeSelectionHoldsForThePassThatSeesItAndTheNext) {
  AppState app = fresh();
  app.document->parts[0] = features::testing::plate();
  BrowserState& browser = *app.browser;
  tree_selection_upkeep(app, 0);
  EXPECT_FALSE(browser.tree_selection_hold) << "no selection yet";
  ASSERT_TRUE(apply_browser_action(app, browser_action::Flip{"p0"}));
  tree_selection_upkeep(app, 1);
  EXPECT_FALSE(browser.tree_selection_hold) << "a row opened is no selection";
  // Both kinds of tree selection follow the same course. The pass that sees the request, 7, clears
  // it and sets the end to 8. The hold is on in passes 7 and 8, and pass 9, being past the end,
  // turns it off, which leaves the second round a clean start.
  for (const BrowserAction& select : {BrowserAction{browser_action::Select{doc::FeatureId{2}}},
                                      BrowserAction{browser_action::SelectSolid{doc::BodyId{doc::FeatureId{2}, 0}}}}) {
    ASSERT_TRUE(apply_browser_action(app, select));
    EXPECT_TRUE(browser.tree_selection_request);
    tree_selection_upkeep(app, 7);
    EXPECT_FALSE(browser.tree_selection_request);
    EXPECT_EQ(browser.tree_selection_until, 8u);
    EXPECT_TRUE(browser.tree_selection_hold);
    tree_selection_upkeep(app, 8);
    EXPECT_TRUE(browser.tree_selection_hold) << "the next pass";
    tree_selection_upkeep(app, 9);
    EXPECT_FALSE(browser.tree_selection_hold);
  }
}

TEST(FrameUpkeep, SelectedFeatureFacesByIdAndLeavingThePartWorkspace) {
  AppState app = fresh();
  features::BodyData model;
  // A face's name begins with the id of the feature that made it. For feature 12 the faces at 0
  // and 3 match. "F120/side" is there to catch a comparison that stops before the slash, and
  // "F1/top" one that is satisfied by a shorter id.
  model.topology.names = {"F12/side", "F120/side", "F1/top", "F12/end"};
  auto evaluation = std::make_shared<features::PartEvaluation>();
  evaluation->snapshot = features::share(std::move(model));
  app.evaluation = evaluation;
  app.selected_feature = doc::FeatureId{12};
  derived_display_state(app);
  EXPECT_EQ(app.viewport.face_highlight, (std::vector<std::uint32_t>{0, 3}));
  app.selected_feature.reset();
  derived_display_state(app);
  EXPECT_TRUE(app.viewport.face_highlight.empty());

  app.commands.plane_pick = true;
  derived_display_state(app);
  EXPECT_TRUE(app.commands.plane_pick) << "in the Part workspace the pick goes on";
  app.edit_mode = EditMode::Assembly;
  derived_display_state(app);
  EXPECT_FALSE(app.commands.plane_pick);
}

// The plane a pending pick lit under the pointer is let go with the pick when the Part workspace is left.
TEST(FrameUpkeep, LeavingThePartWorkspaceLetsThePicksHoveredPlaneGo) {
  AppState app = fresh();
  app.commands.plane_pick = true;
  app.interaction->hover_target = hover_target::BasePlane{1};
  // The key records what the hover was last decided for. If it outlived the pick, a pointer at
  // rest would match it and the hover would not be worked out again.
  app.interaction->hover_key = {1.0, 2.0};
  derived_display_state(app);
  EXPECT_TRUE(std::holds_alternative<hover_target::BasePlane>(app.interaction->hover_target)) << "the pick goes on";
  app.edit_mode = EditMode::Sketch;
  derived_display_state(app);
  EXPECT_FALSE(app.commands.plane_pick);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(app.interaction->hover_target));
  EXPECT_TRUE(app.interaction->hover_key.empty()) << "the same pointer decides anew";

  // A roll-back marker kept while the sketcher was open comes back once it is closed.
  app.edit_mode = EditMode::Sketch;
  // While the sketcher is open the marker waits in saved_rollback_marker. On return to the Part
  // workspace it moves to rollback_marker and the saved copy is emptied, so it is put back once.
  app.saved_rollback_marker = RollbackMarker{true, 2};
  derived_display_state(app);
  EXPECT_TRUE(app.saved_rollback_marker);
  app.edit_mode = EditMode::Part;
  derived_display_state(app);
  EXPECT_FALSE(app.saved_rollback_marker);
  EXPECT_EQ(app.rollback_marker.position, 2u) << "put back (the rebuild turns off a marker past the features)";
}

TEST(FrameBody, PanesAndViewByModeAndWorkspace) {
  using P = PaneContent;
  using V = ViewContent;
  struct Case {
    EditMode mode;
    bool render, simulation;
    WorkspaceBody body;
  };
  // In the Part workspace render wins when simulation is on as well. The Assembly follows render
  // too. The Sketch row with render on and the Drawing row with simulation on show that these
  // editors keep their own panes and view.
  const Case cases[] = {
      {EditMode::Part, false, false, {P::Browser, P::Analysis, 268.0f, V::Part}},
      {EditMode::Part, true, true, {P::Browser, P::RenderPanel, 280.0f, V::Render}},
      {EditMode::Part, false, true, {P::Browser, P::SimulationStudy, 280.0f, V::Simulation}},
      {EditMode::Sketch, true, false, {P::Browser, P::SketchInspector, 280.0f, V::Sketch}},
      {EditMode::Assembly, false, false, {P::AssemblyPanel, P::AssemblyInspector, 268.0f, V::Assembly}},
      {EditMode::Assembly, true, false, {P::AssemblyPanel, P::RenderPanel, 280.0f, V::Render}},
      {EditMode::Form, false, false, {P::Browser, P::FormTools, 280.0f, V::Form}},
      {EditMode::Sketch3d, false, false, {P::Browser, P::Sketch3dTools, 280.0f, V::Sketch3d}},
      {EditMode::Drawing, false, true, {P::DrawingSheets, P::DrawingTools, 280.0f, V::Drawing}},
  };
  for (const Case& c : cases) {
    AppState app = fresh();
    app.edit_mode = c.mode;
    app.render_workspace = c.render;
    app.simulation_workspace = c.simulation;
    EXPECT_EQ(workspace_body(app), c.body) << static_cast<int>(c.mode) << c.render << c.simulation;
  }
  AppState app = fresh();
  app.commands.sketch_plane = doc::BasePlane::XZ;
  // A plane chosen for the next sketch survives as long as no feature is selected; selecting one
  // drops it, so the two choices do not stand side by side.
  before_part_view(app);
  EXPECT_TRUE(app.commands.sketch_plane);
  app.selected_feature = doc::FeatureId{1};
  before_part_view(app);
  EXPECT_FALSE(app.commands.sketch_plane);
}

TEST(FramePicks, EdgePickEquality) {
  const doc::EdgeRef edge{{"F1/a", "F1/b"}, {1, 2, 3}};
  doc::EdgeRef moved = edge;
  moved.hint[2] = 3.5;
  doc::EdgeRef nan = edge;
  // NaN is not equal to itself, so this pick differs even from its own copy: the hint is compared
  // by value, number by number.
  nan.hint[0] = std::nan("");
  const ListPick list{{"F1/a", "F2/b"}, 4};
  ListPick other_index = list;
  other_index.index = 5;
  ListPick shorter = list;
  shorter.names.pop_back();
  struct Case {
    EdgePick a, b;
    bool equal;
  };
  // A reference is compared by names and hint, a list pick by names and index, and one difference
  // is enough. The last row mixes the two kinds, which are never equal.
  const Case cases[] = {{edge, edge, true},        {edge, moved, false},       {nan, nan, false},
                        {list, list, true},        {list, other_index, false}, {list, shorter, false},
                        {edge, list, false}};
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(edge_pick_equal(cases[i].a, cases[i].b), cases[i].equal) << i;
}

TEST(FramePicks, SketchPointPositions) {
  sketch::Sketch s;
  // The origin, the axes' end points and the two axis lines, as a new sketch holds them.
  const auto point = [](double x, double y) {
    sketch::Point p;
    p.pos = {x, y};
    return p;
  };
  // Points 1 and 2 are the far ends of the two axis lines and exist only to hold them; point 0,
  // the origin, is shared by both.
  s.points = {point(0, 0), point(1, 0), point(0, 1)};
  s.lines = {{sketch::PointId{0}, sketch::PointId{1}, true, false}, {sketch::PointId{0}, sketch::PointId{2}, true, false}};
  s.axes = {sketch::LineId{0}, sketch::LineId{1}};
  const std::vector<bool> used{true, true, true};
  const std::vector<bool> drawn{false, false, false};
  // vector<bool> gives no span: the flags are copied out.
  auto positions = [&](std::size_t first, std::size_t end, const std::vector<bool>& u, const std::vector<bool>& d) {
    // These arrays own the copied flags and live until the lambda returns, long enough for the
    // spans passed in the call.
    const std::unique_ptr<bool[]> ub(new bool[u.size()]), db(new bool[d.size()]);
    std::copy(u.begin(), u.end(), ub.get());
    std::copy(d.begin(), d.end(), db.get());
    return sketch_point_positions(first, end, {ub.get(), u.size()}, {db.get(), d.size()}, s);
  };
  EXPECT_TRUE(positions(0, 3, used, drawn).empty()) << "a new sketch has no free points";
  s.points.push_back(point(5, 6));  // isolated
  s.points.push_back(point(7, 8));  // a drawn line's end
  // A point is listed when no line uses it or when it is flagged as drawn. Point 3 is unused and
  // point 4 is drawn, so (5, 6) and (7, 8) come out, while 0 to 2 are used and not drawn. The end
  // index, 5, is not included in the range.
  EXPECT_EQ(positions(0, 5, {true, true, true, false, true}, {false, false, false, false, true}),
            (std::vector<std::array<double, 2>>{{5, 6}, {7, 8}}));
  // With the first three flagged as drawn as well, the origin is now listed. Points 1 and 2 carry
  // the same flags and are still left out, because they are the far ends of the axes.
  EXPECT_EQ(positions(0, 5, {true, true, true, false, true}, {true, true, true, false, true}),
            (std::vector<std::array<double, 2>>{{0, 0}, {5, 6}, {7, 8}}))
      << "the axes' end points never";
  // The empty range from 4 to 4 reads no flags, which is why lists of three flags are enough here.
  EXPECT_TRUE(positions(4, 4, used, drawn).empty());
}

}  // namespace
}  // namespace vx::app
