/*
 * Drives the file dialog without a window: a test sets the fields a user would change, calls the
 * matching function and reads the state left in FileDialog. Work given to jobs comes back as
 * messages that begin_frame applies, so the DialogTest cases run frames until the listing is in
 * before they look at it. Some tests skip the jobs and hand a listing to apply_messages
 * themselves, with the place and serial it has to match. PictureJobs works one level lower, on a
 * DialogWorker. DialogTest points HOME at a temporary folder, which then holds the settings file,
 * the trash and the listed files.
 */
#include "pennox/file_dialog/dialog.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include <fmt/format.h>

#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "servers.hpp"
#include "testing/temp_folder.hpp"

namespace vx::file_dialog {
namespace {

using testing::EnvScope;
using testing::read_all;
using testing::TempFolder;
using testing::write_all;
namespace fs = std::filesystem;

// A private home with a Documents folder and a parts folder of a few files.
class DialogTest : public ::testing::Test {
 protected:
  // XDG_DATA_HOME is unset so that the trash falls back to .local/share under the temporary home,
  // where the trash test looks for it. The language is fixed to English because the tests compare
  // whole messages.
  DialogTest() : env_home_("HOME", home_.path().string()), env_data_("XDG_DATA_HOME", std::nullopt),
                 english_(true) {
    fs::create_directories(docs());
    fs::create_directories(parts() / "sub");
    // The contents matter for their lengths: 4 bytes for REPORT.STEP, 2 for Part.vxtl, 5 for each
    // text file and 0 for .hidden. The order by size is checked against these, and the two equal
    // lengths test the tie.
    write_all(parts() / "REPORT.STEP", "step");
    write_all(parts() / "Part.vxtl", "{}");
    write_all(parts() / "a.txt", "hello");
    write_all(parts() / "b.txt", "world");
    write_all(parts() / ".hidden", "");
  }

  fs::path docs() const { return home_.path() / "Documents"; }
  fs::path parts() const { return home_.path() / "parts"; }

  // Sources and the initial folder are set before pump runs the first frame, since that frame
  // settles where the dialog starts. A test that needs an id or a default name builds its dialog
  // by hand for the same reason.
  FileDialog open(FileDialogMode mode, std::optional<fs::path> folder = std::nullopt) {
    FileDialog d = new_file_dialog(mode);
    d.sources = PlaceSources{home_.path().string(), (home_.path() / ".config").string()};
    if (folder) d.initial_folder = folder->string();
    pump(d);
    return d;
  }

  // Frames until the listing and the other answers are in.
  static void pump(FileDialog& d) {
    // The deadline only keeps a lost answer from hanging the run. The drives are waited for too,
    // as they arrive apart from the listing, but only a listing still loading fails the check
    // below.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    (void)begin_frame(d);
    while ((d.loading || d.drives.empty()) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      (void)begin_frame(d);
    }
    // A fatal assertion returns from this helper alone, so the test that called it carries on
    // after the failure is recorded.
    ASSERT_FALSE(d.loading);
  }

  // Frames until the condition holds (a job's answer applied), then until its listing is in.
  template <class F>
  static void settle(FileDialog& d, F done) {
    // The condition is tested before the first frame, so one that already holds costs no frame
    // here. The pump at the end is needed because applying a job's answer can start a new listing,
    // and the entries would otherwise be the old ones.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      (void)begin_frame(d);
    }
    ASSERT_TRUE(done());
    pump(d);
  }

  // visible_entries gives indices into d.entries, in the order shown and after the hidden, search
  // and filter rules, so this compares both which names are shown and their order.
  static std::vector<std::string> visible_names(FileDialog& d) {
    std::vector<std::string> out;
    for (const auto i : visible_entries(d)) out.push_back(d.entries[i].name);
    return out;
  }

  // An unanswered dialog and a cancelled one both give an empty list. A picked item that is not a
  // local path makes std::get throw, which fails the test.
  static std::vector<std::string> picked_paths(FileDialog& d) {
    std::vector<std::string> out;
    if (!d.response) return out;
    if (const auto* p = std::get_if<response::Picked>(&*d.response))
      for (const auto& item : p->items) out.push_back(std::get<picked::LocalPath>(item).path);
    return out;
  }

  // The order of these members matters: home_ must exist before env_home_ takes its path, and as
  // members are destroyed in reverse, the environment scopes end while the folder is still there.
  TempFolder home_;
  EnvScope env_home_;
  EnvScope env_data_;
  i18n::LanguageScope english_;
};

TEST_F(DialogTest, FirstShowStartsInDocumentsWithOneDefaultFilterAndSortedListing) {
  FileDialog d = open(FileDialogMode::Open);
  EXPECT_TRUE(places_equal(d.place, local_place(docs().string())));
  ASSERT_EQ(d.filters.size(), 1u);
  EXPECT_EQ(d.filters[0].name, "All files");
  EXPECT_FALSE(d.drives.empty());
  EXPECT_FALSE(d.quick_access.empty());

  navigate(d, local_place(parts().string()), true);
  pump(d);
  // Folders come first, then names without regard to case: by plain bytes "Part.vxtl" and
  // "REPORT.STEP" would stand before "a.txt". The file starting with a dot is left out until
  // show_hidden is set, which takes effect without a new sort.
  EXPECT_EQ(visible_names(d), (std::vector<std::string>{"sub", "a.txt", "b.txt", "Part.vxtl", "REPORT.STEP"}));
  d.store.show_hidden = true;
  EXPECT_EQ(visible_names(d).size(), 6u);
  d.store.sort = SortKey::Size;
  // Changing the key or direction needs resort_entries to reorder the entries. The folder stays in
  // front even when descending, and the files follow by size as 5, 5, 4, 2, 0, with b.txt before
  // a.txt on the tie.
  d.store.sort_descending = true;
  resort_entries(d);
  EXPECT_EQ(visible_names(d).front(), "sub");
  // Equal sizes are in reversed name order too.
  EXPECT_EQ(visible_names(d), (std::vector<std::string>{"sub", "b.txt", "a.txt", "REPORT.STEP", "Part.vxtl", ".hidden"}));

  FileDialog folders = open(FileDialogMode::ChooseFolder, parts());
  EXPECT_TRUE(folders.filters.empty());
  EXPECT_EQ(visible_names(folders), (std::vector<std::string>{"sub"}));
}

TEST_F(DialogTest, SaveAsProposesItsNameFocusedAndSelectsTheListedFile) {
  FileDialog d = new_file_dialog(FileDialogMode::SaveAs);
  d.sources = PlaceSources{home_.path().string(), (home_.path() / ".config").string()};
  d.default_name = "Part.vxtl";
  d.initial_folder = parts().string();
  pump(d);
  EXPECT_TRUE(d.focus_name_text);
  EXPECT_EQ(d.name_text, "Part.vxtl");
  EXPECT_EQ(d.selection, std::vector<std::string>{"Part.vxtl"});
}

TEST_F(DialogTest, TheLastFolderOfADialogIsRememberedUnlessItWasDeleted) {
  {
    FileDialog d = open(FileDialogMode::Open, parts() / "sub");
    d.id = "vextrel-document";
    // The picked path "x" has nothing to do with the folder shown, yet the next dialog with this
    // id opens in "sub": what is remembered is the dialog's place, not the parent of the picked
    // file.
    finish_dialog(d, {picked::LocalPath{"x"}});
  }
  FileDialog again = new_file_dialog(FileDialogMode::Open);
  again.id = "vextrel-document";
  again.sources = PlaceSources{home_.path().string(), (home_.path() / ".config").string()};
  pump(again);
  EXPECT_TRUE(places_equal(again.place, local_place((parts() / "sub").string())));
  cancel_dialog(again);  // cancelling keeps the remembered folder as it was

  // The remembered folder is now gone from the disk, so the dialog must fall back to Documents
  // instead of opening on a place it cannot list.
  fs::remove_all(parts() / "sub");
  FileDialog gone = new_file_dialog(FileDialogMode::Open);
  gone.id = "vextrel-document";
  gone.sources = again.sources;
  pump(gone);
  EXPECT_TRUE(places_equal(gone.place, local_place(docs().string())));
}

TEST_F(DialogTest, OnlyTheLatestListingOfTheCurrentPlaceIsApplied) {
  FileDialog d = open(FileDialogMode::Open, parts());
  const Place a = local_place(parts().string());
  const Place b = local_place(docs().string());
  navigate(d, b, true);
  navigate(d, a, true);
  const auto serial = d.listing_serial;
  // An answer for an older serial of the same place, and one for another place, are ignored.
  ListEntry old;
  old.name = "stale";
  RankedListing stale = rank_listing({old});
  // The first message has the right place with an old serial, the second the right serial with the
  // wrong place. Checking just one of the two would let a stale listing through. Ignored answers
  // must not end the loading either, as the real one is still to come.
  apply_messages(d, {message::Listing{serial - 2, a, stale, SortKey::Name, false, false},
                     message::Listing{serial, b, stale, SortKey::Name, false, false}});
  EXPECT_TRUE(d.loading);
  EXPECT_EQ(find_entry(d, "stale"), nullptr);
  pump(d);
  EXPECT_TRUE(find_entry(d, "a.txt"));

  // A failed refresh keeps the entries shown.
  refresh_listing(d);
  // This message carries the current serial and place, so it is accepted, and its error is stored.
  // The entries of the last good listing stay beside it.
  apply_messages(d, {message::Listing{d.listing_serial, a, std::unexpected(std::string("gone")), SortKey::Name, false,
                                      false}});
  EXPECT_EQ(d.listing_error, "gone");
  EXPECT_TRUE(find_entry(d, "a.txt"));
}

TEST_F(DialogTest, NavigationHistoryUpAndPins) {
  FileDialog d = open(FileDialogMode::Open, home_.path());
  const Place h = local_place(home_.path().string());
  const Place p = local_place(parts().string());
  const Place s = local_place((parts() / "sub").string());
  activate_entry(d, "parts");
  pump(d);
  activate_entry(d, "sub");
  pump(d);
  // The path so far is home, parts, sub. Going back moves sub onto the forward list, and a fresh
  // navigation such as the one to Documents empties that list, as in a browser.
  go_back(d);
  pump(d);
  EXPECT_TRUE(places_equal(d.place, p));
  ASSERT_EQ(d.forward.size(), 1u);
  EXPECT_TRUE(places_equal(d.forward[0], s));
  navigate(d, local_place(docs().string()), true);
  EXPECT_TRUE(d.forward.empty());
  pump(d);
  go_back(d);
  pump(d);
  // A search belongs to the folder it was typed in and is cleared on leaving it. The typed name
  // survives, so a user can choose a name first and then look for the folder to save in.
  d.search_text = "sub";
  d.name_text = "kept";
  navigate(d, s, true);
  EXPECT_TRUE(d.search_text.empty());
  EXPECT_EQ(d.name_text, "kept");
  pump(d);
  // Going up selects the folder just left, so the user sees where they came from.
  go_up(d);
  pump(d);
  EXPECT_TRUE(places_equal(d.place, p));
  EXPECT_EQ(d.selection, std::vector<std::string>{"sub"});
  // The computer place lies above the root and has nothing above it, so a further go_up leaves the
  // dialog where it is.
  navigate(d, local_place("/"), true);
  go_up(d);
  EXPECT_TRUE(is_computer(d.place));
  pump(d);
  EXPECT_FALSE(d.entries.empty());
  go_up(d);
  EXPECT_TRUE(is_computer(d.place));

  toggle_pin(d, h);
  EXPECT_NE(read_all(home_.path() / ".config/Pennox/file-dialog.json").find(home_.path().string()), std::string::npos);
  // The trailing slash makes a different string but the same place, so this second call removes
  // the pin instead of adding another. The read above shows that a pin is written to the settings
  // file at once, not when the dialog closes.
  toggle_pin(d, local_place(home_.path().string() + "/"));
  EXPECT_TRUE(d.store.pinned.empty());
  // The dialog is still at the computer place, where an entry's name can be a full path. It is
  // returned whole, with nothing put in front of it.
  EXPECT_EQ(entry_path_text(d, "/media/x"), "/media/x");

  // No saved server has id 4, as a pin or recent place may find after a server was removed. The
  // dialog explains and stays where it was.
  navigate(d, place::Remote{4, "/srv"}, true);
  EXPECT_TRUE(is_computer(d.place));
  EXPECT_EQ(d.message, "This network location no longer exists.");
}

TEST_F(DialogTest, ConfirmationPicksOpensAsksOrExplains) {
  const FileFilter step{"STEP", {"*.step", "*.stp"}};
  {
    FileDialog d = open(FileDialogMode::Open, parts());
    d.filters = {step};
    // The name has neither the extension nor the case of the file. The filter supplies the
    // extension and the listing the real spelling, so "report" gives REPORT.STEP. Without a
    // filter, as in the next block, the same name is not found.
    d.name_text = "report";
    confirm_name(d);
    EXPECT_EQ(picked_paths(d), (std::vector<std::string>{(parts() / "REPORT.STEP").string()}));
  }
  {
    FileDialog d = open(FileDialogMode::Open, parts());
    d.filters.clear();
    d.name_text = "report";
    confirm_name(d);
    EXPECT_EQ(d.message, "“report” cannot be found. Check the name and try again.");
    // A pattern narrows the listing instead of picking anything. Folders stay visible so that the
    // user can still move around.
    d.name_text = "*.txt";
    confirm_name(d);
    EXPECT_FALSE(d.response);
    EXPECT_EQ(visible_names(d), (std::vector<std::string>{"sub", "a.txt", "b.txt"}));
    d.name_text = "sub/../a.txt";  // relative paths lie in the current folder
    confirm_name(d);
    EXPECT_EQ(picked_paths(d), (std::vector<std::string>{(parts() / "sub/../a.txt").string()}));
  }
  {
    FileDialog d = open(FileDialogMode::SaveAs, parts());
    d.filters = {{"Vextrel", {"*.vxtl"}}};
    // "part" gets the filter's extension and becomes part.vxtl. The listed file is Part.vxtl, and
    // a difference in case alone is enough to ask before replacing, yet the item offered keeps the
    // case that was typed.
    d.name_text = "part";
    confirm_name(d);
    ASSERT_TRUE(d.question);
    const auto& q = std::get<question::ConfirmReplace>(*d.question);
    EXPECT_EQ(std::get<picked::LocalPath>(q.item).path, (parts() / "part.vxtl").string());
    answer_replace(d, false);
    EXPECT_FALSE(d.response);
    d.name_text = "report.";
    confirm_name(d);
    EXPECT_EQ(d.message, "A name cannot end with a dot or a space.");
    fs::create_symlink(parts() / "missing", parts() / "dangling.vxtl");
    d.name_text = parts().string() + "/dangling.vxtl";  // a dangling link is something to replace
    confirm_name(d);
    EXPECT_TRUE(d.question);
    d.question.reset();
    // A leading "~" stands for the home folder. Unlike the bare name "part" above, this typed path
    // gets no extension from the filter: the result is "new", not "new.vxtl".
    d.name_text = "~/new";
    confirm_name(d);
    EXPECT_EQ(picked_paths(d), (std::vector<std::string>{(home_.path() / "new").string()}));
  }
  {
    FileDialog d = open(FileDialogMode::SaveAs, parts());
    // The path of an existing folder is not a file to save, so the dialog enters it and empties
    // the name box.
    d.name_text = parts().string() + "/sub";
    confirm_name(d);
    pump(d);
    EXPECT_TRUE(places_equal(d.place, local_place((parts() / "sub").string())));
    EXPECT_TRUE(d.name_text.empty());
    // The computer place is no folder on disk, so a bare name has nowhere to go there.
    navigate(d, computer_place(), true);
    d.name_text = "x";
    confirm_name(d);
    EXPECT_EQ(d.message, "Choose a folder first.");
  }
  {
    FileDialog d = open(FileDialogMode::ChooseFolder, parts());
    // The listed spelling wins again: "SUB" picks "sub". With an empty name the folder being shown
    // is itself the choice, which the computer place cannot be.
    d.name_text = "SUB";
    confirm_name(d);
    EXPECT_EQ(picked_paths(d), (std::vector<std::string>{(parts() / "sub").string()}));
    FileDialog here = open(FileDialogMode::ChooseFolder, parts());
    confirm_name(here);
    EXPECT_EQ(picked_paths(here), (std::vector<std::string>{parts().string()}));
    navigate(here, computer_place(), true);
    confirm_name(here);
    EXPECT_EQ(here.message, "Choose a folder.");
  }
  {
    FileDialog d = open(FileDialogMode::OpenMany, parts());
    // Each quoted name is looked up on its own. The missing file and the folder are dropped, and
    // the two files are still picked in the order typed.
    d.name_text = "\"a.txt\" \"missing.txt\" \"sub\" \"b.txt\"";
    confirm_name(d);
    EXPECT_EQ(picked_paths(d),
              (std::vector<std::string>{(parts() / "a.txt").string(), (parts() / "b.txt").string()}));
  }
  {
    FileDialog d = open(FileDialogMode::Open, parts());
    // With an empty name box the selection decides, and a selected folder is entered rather than
    // picked when opening files.
    select_only(d, "sub");
    d.name_text.clear();
    confirm_name(d);
    pump(d);
    EXPECT_TRUE(places_equal(d.place, local_place((parts() / "sub").string())));
  }
}

TEST_F(DialogTest, SelectionRulesByMode) {
  FileDialog many = open(FileDialogMode::OpenMany, parts());
  // The first flag toggles one entry and the second extends a range from the last anchor. The name
  // box follows the selection: quoted names for several files, a bare name for one.
  click_entry(many, "a.txt", false, false);
  click_entry(many, "b.txt", true, false);
  EXPECT_EQ(many.name_text, "\"a.txt\" \"b.txt\"");
  click_entry(many, "a.txt", true, false);
  EXPECT_EQ(many.name_text, "b.txt");
  EXPECT_TRUE(is_selected(many, "b.txt"));
  EXPECT_FALSE(is_selected(many, "a.txt"));
  click_entry(many, "a.txt", false, false);
  // The plain click before this one moved the anchor to a.txt, so the range runs from there to
  // REPORT.STEP in the order shown, both ends included.
  click_entry(many, "REPORT.STEP", false, true);
  EXPECT_EQ(many.selection, (std::vector<std::string>{"a.txt", "b.txt", "Part.vxtl", "REPORT.STEP"}));
  // The search text is trimmed and its case ignored, and it hides folders as well, unlike a
  // pattern typed as a name.
  many.search_text = " .TXT ";
  EXPECT_EQ(visible_names(many), (std::vector<std::string>{"a.txt", "b.txt"}));
  many.search_text.clear();
  select_all(many);
  EXPECT_EQ(many.selection.size(), 5u);

  FileDialog one = open(FileDialogMode::Open, parts());
  click_entry(one, "a.txt", false, false);
  // Both flags are set, but a dialog for one file ignores them and simply replaces the selection.
  // Selecting all does nothing here for the same reason.
  click_entry(one, "b.txt", true, true);
  EXPECT_EQ(one.selection, std::vector<std::string>{"b.txt"});
  // Clicking a folder while opening a file selects it without touching the name, so "b.txt" is not
  // lost. When choosing a folder the clicked name does go into the box, as the next case shows.
  click_entry(one, "sub", false, false);
  EXPECT_EQ(one.name_text, "b.txt");
  select_all(one);
  EXPECT_EQ(one.selection, std::vector<std::string>{"sub"});

  FileDialog folder = open(FileDialogMode::ChooseFolder, parts());
  click_entry(folder, "sub", false, false);
  EXPECT_EQ(folder.name_text, "sub");
}

TEST_F(DialogTest, ShiftRangeFromAHiddenAnchorStartsAtTheFirstVisibleEntry) {
  FileDialog d = open(FileDialogMode::OpenMany, parts());
  // This click sets the anchor on "sub", which the search then hides. The range cannot start at an
  // entry that is not shown, so it starts at the first visible one.
  click_entry(d, "sub", false, false);
  d.search_text = ".txt";
  click_entry(d, "b.txt", false, true);
  EXPECT_EQ(d.selection, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(DialogTest, KeyboardMovesAndTypeAhead) {
  struct Case {
    std::size_t count;
    std::optional<std::size_t> current;
    MoveKey key;
    std::size_t step;
    std::size_t want;
  };
  // Down and Up move by the step and stop at the ends: 7 + 5 is held to 8, and 2 - 5 to 0. Left
  // and Right move by one whatever the step. With nothing current, Down gives the first entry and
  // End the last. An empty list gives 0, which is then no valid index, so a caller has to check
  // the count itself.
  const Case cases[] = {{9, 7, MoveKey::Down, 5, 8}, {9, 7, MoveKey::Up, 5, 2}, {9, 7, MoveKey::Right, 5, 8},
                        {9, 7, MoveKey::Left, 5, 6}, {9, 2, MoveKey::Up, 5, 0}, {9, std::nullopt, MoveKey::End, 1, 8},
                        {9, std::nullopt, MoveKey::Down, 1, 0}, {0, std::nullopt, MoveKey::End, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(move_target(c.count, c.current, c.key, c.step), c.want);

  FileDialog d = open(FileDialogMode::Open, parts());
  move_selection(d, MoveKey::Down, false);
  EXPECT_EQ(d.selection, std::vector<std::string>{"sub"});
  move_selection(d, MoveKey::End, false);
  EXPECT_EQ(d.selection, std::vector<std::string>{"REPORT.STEP"});
  // The last argument is the time in seconds. Half a second apart, "p" and "A" join into "pA",
  // which finds Part.vxtl without regard to case. The "b" comes 1.5 seconds after the last letter
  // and starts a new text.
  type_to_select(d, "p", 10.0);
  type_to_select(d, "A", 10.5);
  EXPECT_EQ(d.selection, std::vector<std::string>{"Part.vxtl"});
  type_to_select(d, "b", 12.0);  // after a pause: "b" alone
  EXPECT_EQ(d.selection, std::vector<std::string>{"b.txt"});
}

TEST_F(DialogTest, NewFoldersRenamesAndTheTrash) {
  FileDialog d = open(FileDialogMode::Open, home_.path() / "Documents");
  // The folder is made by a job, and the rename box opens on it once the answer is applied, so the
  // test waits for the box and not for the file. Dropping the box keeps the proposed name.
  start_new_folder(d);
  settle(d, [&] { return d.rename.has_value(); });
  ASSERT_TRUE(d.rename);
  EXPECT_EQ(d.rename->old_name, "New folder");
  EXPECT_EQ(d.selection, std::vector<std::string>{"New folder"});
  d.rename.reset();
  start_new_folder(d);
  settle(d, [&] { return d.rename.has_value(); });
  EXPECT_TRUE(fs::is_directory(docs() / "New folder (2)"));
  d.rename.reset();

  begin_rename(d);
  d.rename->text = "  New folder (2)  ";
  commit_rename(d);  // unchanged once trimmed
  EXPECT_FALSE(d.rename);
  begin_rename(d);
  // This name belongs to the first folder. The clash is found by the job, so the message has to be
  // waited for, while the forbidden character further down is refused within commit_rename.
  d.rename->text = "New folder";
  commit_rename(d);
  settle(d, [&] { return d.message.has_value(); });
  EXPECT_EQ(d.message, "An item with this name already exists.");
  EXPECT_TRUE(d.selection.empty() || d.selection == std::vector<std::string>{"New folder (2)"});
  select_only(d, "New folder (2)");
  begin_rename(d);
  d.rename->text = "a:b";
  commit_rename(d);
  EXPECT_EQ(d.message, "A name cannot contain any of \\ / : * ? \" < > |.");
  begin_rename(d);
  d.rename->text = "Renamed";
  commit_rename(d);
  // The new name shows up with the listing that follows the rename, and the selection must have
  // moved to it, or the deletion below would have nothing to act on.
  settle(d, [&] { return find_entry(d, "Renamed") != nullptr; });
  EXPECT_EQ(d.selection, std::vector<std::string>{"Renamed"});

  ask_delete(d);
  ASSERT_TRUE(d.question);
  escape_pressed(d);  // closes the question only
  EXPECT_FALSE(d.question);
  EXPECT_FALSE(d.response);
  ask_delete(d);
  // The selection is emptied at once, before the job has moved anything, so that nothing acts on
  // an entry about to vanish. The disk is checked after the entry has left the listing.
  answer_delete(d, true);
  EXPECT_TRUE(d.selection.empty());
  settle(d, [&] { return find_entry(d, "Renamed") == nullptr; });
  EXPECT_FALSE(fs::exists(docs() / "Renamed"));
  // The trash keeps two things per item: the item under "files", and under "info" a record of the
  // same name with the path to restore it to.
  const fs::path trash = home_.path() / ".local/share/Trash";
  EXPECT_TRUE(fs::is_directory(trash / "files" / "Renamed"));
  EXPECT_NE(read_all(trash / "info" / "Renamed.trashinfo").find("Path=" + (docs() / "Renamed").string()),
            std::string::npos);
  EXPECT_EQ(find_entry(d, "Renamed"), nullptr);

  // With no question open, Escape now cancels the dialog itself.
  escape_pressed(d);
  EXPECT_TRUE(d.response && std::holds_alternative<response::Cancelled>(*d.response));
}

TEST_F(DialogTest, PreviewStartsOncePerTextFileAndPicturesGoToTheirOwnJob) {
  FileDialog d = open(FileDialogMode::Open, parts());
  d.store.show_preview = true;
  // The file is written after the dialog has listed the folder, so it takes a refresh to be
  // selectable. Its capital extension checks that pictures are recognised in any case.
  write_all(parts() / "pic.PNG", "\x89PNG");
  refresh_listing(d);
  pump(d);
  select_only(d, "pic.PNG");
  EXPECT_FALSE(d.preview);  // no text read for a picture
  ASSERT_TRUE(d.picture_preview);
  const auto wait = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!d.picture_preview->arrived && std::chrono::steady_clock::now() < wait) (void)begin_frame(d);
  // The arrived flag tells a file that gave no picture from one still being read. Without it a
  // broken file would look as if it were loading forever.
  EXPECT_TRUE(d.picture_preview->arrived);
  EXPECT_FALSE(d.picture_preview->picture);  // a signature alone is no picture
  select_only(d, "a.txt");
  ASSERT_TRUE(d.preview);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!d.preview->text && std::chrono::steady_clock::now() < until) (void)begin_frame(d);
  EXPECT_EQ(d.preview->text, "hello");
  select_only(d, "a.txt");
  EXPECT_EQ(d.preview->text, "hello");  // the same file: no new job, the text stays
}

// The Large icons pictures, straight to the worker: every one asked for is answered once, however many
// are asked at once and however long the picture threads slept in between.
class PictureJobs : public ::testing::Test {
 protected:
  // The length is passed to the string below because the data holds zero bytes, and a string built
  // from the bare literal would end at the first of them. The broken file begins like a GIF but
  // has no usable content.
  PictureJobs() {
    // One red pixel.
    const std::string red_gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                              "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                              35);
    for (int i = 0; i < 9; ++i) write_all(path(i), red_gif);
    write_all(broken(), "GIF89a junk");
  }
  std::string path(int i) const { return (folder_.path() / fmt::format("p{}.gif", i)).string(); }
  std::string broken() const { return (folder_.path() / "broken.gif").string(); }

  // The pictures' answers until `count` have come, by path; a path answered twice counts twice.
  static std::map<std::string, std::vector<bool>> answers(DialogWorker& w, std::size_t count) {
    // An answer counts as true only when a picture came, one pixel wide and with full red, so a
    // failed read and a wrong decode both show as false. A path answered twice uses up the count,
    // which leaves another path missing from the map, and the caller's size check then fails.
    std::map<std::string, std::vector<bool>> got;
    std::size_t n = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (n < count && std::chrono::steady_clock::now() < until) {
      for (auto& m : w.take_messages())
        if (auto* t = std::get_if<message::Thumbnail>(&m)) {
          got[t->path].push_back(t->picture && t->picture->width == 1 && t->picture->rgba[0] == 255);
          ++n;
        }
      if (n < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
  }

  TempFolder folder_;
};

TEST_F(PictureJobs, EachPictureIsAnsweredOnceWhetherAskedAloneOrMoreThanTheThreads) {
  DialogWorker w;
  // Each round after a pause: a short one finds a thread watching the queue, a long one finds them all
  // asleep, to be woken (a lost wake never answers).
  struct Round {
    int asked;
    int pause_ms;
  };
  for (const Round round : {Round{1, 0}, Round{3, 100}, Round{9, 1}, Round{9, 100}, Round{2, 100}}) {
    SCOPED_TRACE(round.asked);
    std::this_thread::sleep_for(std::chrono::milliseconds(round.pause_ms));
    for (int i = 0; i < round.asked; ++i) w.start_thumbnail(path(i), 96);
    w.start_thumbnail(broken(), 96);
    // One more than asked, for the broken file, which must be answered as well or its place in the
    // dialog would wait for good.
    const auto got = answers(w, round.asked + 1);
    ASSERT_EQ(got.size(), std::size_t(round.asked + 1));
    for (int i = 0; i < round.asked; ++i) EXPECT_EQ(got.at(path(i)), std::vector<bool>{true}) << i;
    EXPECT_EQ(got.at(broken()), std::vector<bool>{false});  // answered, without a picture
    // The short wait gives a wrong second answer time to arrive before the queue is checked for
    // being empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(w.take_messages().empty());
  }
}

TEST_F(PictureJobs, WithoutThreadsThePictureIsReadAtOnceAndAClosedDialogLeavesNoWorkBehind) {
  {
    // Thread starts must be made to fail before the worker exists, with a number well above what
    // it could try. They are allowed again right after the requests, so that later tests get their
    // threads.
    jobs::testing::fail_next_thread_starts(1000);
    DialogWorker w;
    w.start_thumbnail(path(0), 96);
    w.start_thumbnail(broken(), 96);
    jobs::testing::fail_next_thread_starts(0);
    std::vector<std::string> read;
    for (auto& m : w.take_messages())  // no waiting: read on the asking thread
      if (auto* t = std::get_if<message::Thumbnail>(&m)) read.push_back(t->path);
    // Read on the asking thread, the answers come in the order of the requests, which several
    // threads could not promise.
    EXPECT_EQ(read, (std::vector<std::string>{path(0), broken()}));
  }
  {
    // 180 requests are queued and no answer is taken, so the worker is destroyed while busy. The
    // check after the block then waits for its threads to end.
    DialogWorker w;
    for (int round = 0; round < 20; ++round)
      for (int i = 0; i < 9; ++i) w.start_thumbnail(path(i), 96);
  }  // closed with most of them queued
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(10)));
}

// A picture the dialog does not keep (its place left meanwhile) is freed by the picture threads at their
// next request, or with the dialog: never kept for good.
TEST_F(PictureJobs, APictureLetGoIsFreedByTheNextRequestOrWithTheDialog) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "next request");
    std::weak_ptr<const Picture> let_go;
    {
      DialogWorker w;
      w.start_thumbnail(path(0), 96);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // An empty weak_ptr counts as expired, so the loop runs until the picture has come and is
      // being watched.
      while (let_go.expired() && std::chrono::steady_clock::now() < until) {
        for (auto& m : w.take_messages())
          if (auto* t = std::get_if<message::Thumbnail>(&m)) {
            ASSERT_TRUE(t->picture);
            // The weak reference has to be taken before the move, which leaves t->picture empty.
            // It watches the picture without keeping it alive.
            let_go = t->picture;
            w.release_picture(std::move(t->picture));
          }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // Handing the picture back does not free it on this thread: it still lives here, held by the
      // worker.
      ASSERT_FALSE(let_go.expired());
      if (!close) {
        w.start_thumbnail(path(1), 96);
        EXPECT_EQ(answers(w, 1).size(), 1u);
        // The answer to the second request has been received, so by then the threads must have
        // dropped the picture given back earlier.
        EXPECT_TRUE(let_go.expired());
      }
    }
    EXPECT_TRUE(let_go.expired());
  }
}

// Spaces around the port and a single plus sign are accepted, and leading zeros do not count
// towards its size: "0000080" is 80, while "+0065536" is still one above the limit of 65535. Zero
// is valid. An empty port is not, though parse_port would turn it into the default.
TEST(DialogAnswers, TheNetworkFormIsValidOnlyWithAHostAndAPortNumber) {
  const struct Case {
    const char* host;
    const char* port;
    bool valid;
  } cases[] = {{"files.example.org", "22", true}, {"   ", "22", false}, {"h", "+21", true}, {"h", " 8080 ", true},
               {"h", "-21", false}, {"h", "65536", false}, {"h", "2a", false}, {"h", "", false}, {"h", "+", false},
               {"h", "0", true}, {"h", "65535", true}, {"h", "0000080", true}, {"h", "+0065536", false}};
  for (const Case& c : cases) {
    question::RemoteForm form = new_remote_form();
    form.favourite.host = c.host;
    form.port_text = c.port;
    EXPECT_EQ(remote_form_valid(form), c.valid) << "'" << c.host << "' '" << c.port << "'";
  }

  // A default port follows the protocol; a typed one stays.
  question::RemoteForm form = new_remote_form();
  EXPECT_EQ(form.port_text, "22");
  form.favourite.protocol = RemoteProtocol::Ftp;
  // The second argument is the protocol before the change. The port is replaced only when its text
  // is the default of that earlier protocol: "22" under Sftp becomes "21" for Ftp, while "2222" is
  // no default and is kept.
  remote_protocol_changed(form, RemoteProtocol::Sftp);
  EXPECT_EQ(form.port_text, "21");
  form.favourite.protocol = RemoteProtocol::Sftp;
  remote_protocol_changed(form, RemoteProtocol::Ftp);
  EXPECT_EQ(form.port_text, "22");
  form.port_text = "2222";
  form.favourite.protocol = RemoteProtocol::Ftp;
  remote_protocol_changed(form, RemoteProtocol::Sftp);
  EXPECT_EQ(form.port_text, "2222");
}

TEST_F(DialogTest, SavedNetworkLocationsSaveAskForAPasswordAndConnect) {
  FileDialog d = open(FileDialogMode::Open);
  const Place start = d.place;
  question::RemoteForm form = new_remote_form();
  form.favourite.protocol = RemoteProtocol::Ftp;
  // The form is cleaned up on submission: the host loses its spaces, the root path gains its
  // leading slash, and the port is read through the spaces and the plus sign.
  form.favourite.host = " 127.0.0.1 ";
  form.favourite.username = "ana";
  form.favourite.root_path = "data";
  // Nothing listens there: the connection is refused at once.
  const std::uint16_t closed = servers::free_tcp_port();
  form.port_text = " +" + std::to_string(closed) + " ";
  submit_remote_form(d, form);
  ASSERT_EQ(d.store.remotes.size(), 1u);
  const RemoteFavorite& f = d.store.remotes[0];
  EXPECT_EQ(f.host, "127.0.0.1");
  EXPECT_EQ(f.port, closed);
  EXPECT_EQ(f.root_path, "/data");
  EXPECT_FALSE(f.password_protected);
  // The id is copied because f refers to an element of the vector, which is emptied at the end of
  // this test.
  const std::uint64_t id = f.id;
  EXPECT_NE(read_all(home_.path() / ".config" / "Pennox" / "file-dialog.json").find("127.0.0.1"),
            std::string::npos)
      << "saved";

  // Without a known password an FTP location asks for one first; the answer keeps it for the run and connects.
  ASSERT_TRUE(d.question && std::holds_alternative<question::Password>(*d.question));
  EXPECT_TRUE(d.pending_navigation);
  EXPECT_FALSE(d.message);
  d.question.reset();
  // The test closes the question itself before giving the answer. The password goes to
  // entered_password, which lasts for this run and is not written to the settings file.
  answer_password(d, question::Password{id, "secret", false});
  EXPECT_EQ(d.store.remotes[0].entered_password, "secret");
  EXPECT_EQ(d.connecting, id);
  settle(d, [&] { return !d.connecting; });
  EXPECT_FALSE(d.pending_navigation);
  EXPECT_TRUE(places_equal(d.place, start)) << "a failed connection moves nowhere";
  ASSERT_TRUE(d.message);
  EXPECT_TRUE(d.message->starts_with(fmt::format("ftp://127.0.0.1:{} : ", closed))) << *d.message;
  EXPECT_FALSE(d.question) << "a refused connection is no refused password";

  // Removing it takes its pins with it.
  toggle_pin(d, Place{place::Remote{id, "/data"}});
  ASSERT_EQ(d.store.pinned.size(), 1u);
  answer_remove_favorite(d, id, false);
  EXPECT_EQ(d.store.remotes.size(), 1u);
  answer_remove_favorite(d, id, true);
  EXPECT_TRUE(d.store.remotes.empty());
  EXPECT_TRUE(d.store.pinned.empty());
}

// parse_port has no failure result: text that is empty, negative or above 65535 gives the
// protocol's default, so "65536" for WebDav is 443. Text that should be refused has to be caught
// by remote_form_valid first.
TEST(DialogAnswers, NetworkFormPortsAndNames) {
  EXPECT_EQ(parse_port(" +8022 ", RemoteProtocol::Sftp), 8022);
  EXPECT_EQ(parse_port("", RemoteProtocol::Ftp), 21);
  EXPECT_EQ(parse_port("65536", RemoteProtocol::WebDav), 443);
  EXPECT_EQ(parse_port("-1", RemoteProtocol::Sftp), 22);
  EXPECT_EQ(parse_port("0000080", RemoteProtocol::Sftp), 80);
  EXPECT_EQ(item_display_name(picked::LocalPath{"/a/b.vxtl"}), "b.vxtl");
  EXPECT_EQ(split_quoted_names("\"\""), std::vector<std::string>{});
  i18n::LanguageScope fr(false);
  EXPECT_EQ(not_found_message("x"), "« x » est introuvable. Vérifiez le nom et réessayez.");
}

}  // namespace
}  // namespace vx::file_dialog

namespace vx::file_dialog {
namespace {

// Select-all, the name box and the selection tests over a big listing stay linear: a quadratic walk
// of 100,000 names would never end here.
TEST(BigListing, SelectAllAndLookupsOverAHundredThousandEntries) {
  FileDialog d = new_file_dialog(FileDialogMode::OpenMany);
  d.place = local_place("/big");
  std::vector<ListEntry> entries(100000);
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].name = "file " + std::to_string(i);
  // No frame is run, so the test itself sets the loading flag, the serial and the place that
  // apply_messages compares with the message.
  d.loading = true;
  d.listing_serial = 1;
  apply_messages(d, {message::Listing{1, d.place, rank_listing(std::move(entries)), SortKey::Size, false, false}});
  ASSERT_EQ(d.entries.size(), 100000u);
  // The message says it was ranked by size while the dialog shows names, hence the new sort.
  // Numbers in names are compared by value: in plain byte order "file 10" would follow "file 1"
  // and stand at this index.
  EXPECT_EQ(d.entries[2].name, "file 2");  // re-sorted by name on arrival
  select_all(d);
  EXPECT_EQ(d.selection.size(), 100000u);
  EXPECT_TRUE(is_selected(d, "file 99999"));
  EXPECT_TRUE(d.name_text.starts_with("\"file 0\" \"file 1\""));
  EXPECT_TRUE(find_entry(d, "file 54321"));
  d.search_text = "file 9999";
  // The matches are "file 9999" itself and the ten names from "file 99990" to "file 99999".
  EXPECT_EQ(visible_entries(d).size(), 11u);
}

}  // namespace
}  // namespace vx::file_dialog

namespace vx::file_dialog {
namespace {

// A typed name finds its entry with the letters A to Z taken without case, every other byte exactly.
TEST(EntryLookup, NamesMatchIgnoringTheCaseOfAsciiLettersOnly) {
  std::vector<ListEntry> entries;
  for (auto [name, dir] : {std::pair{"Parts", true}, std::pair{"parts", false}, std::pair{"Élan", false},
                           std::pair{"PARTS", false}}) {
    ListEntry e;
    e.name = name;
    e.is_dir = dir;
    entries.push_back(e);
  }
  struct Case {
    const char* name;
    std::size_t from;
    std::optional<std::size_t> any, file;
  };
  // The columns are the text, the index to start from, the first match of any kind and the first
  // match that is no folder. "parts" from 0 gives 0, the folder, and 1, the file. Starting at 4,
  // just past the end, is allowed and finds nothing. The whole name has to match, so neither
  // "part" nor "partss" does.
  const Case cases[] = {
      {"parts", 0, 0, 1},  {"pArTs", 1, 1, 1}, {"parts", 2, 3, 3}, {"parts", 4, std::nullopt, std::nullopt},
      {"élan", 0, std::nullopt, std::nullopt},  // É is not an ASCII letter
      {"Élan", 0, 2, 2},   {"part", 0, std::nullopt, std::nullopt}, {"partss", 0, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_entry_ignoring_case(entries, c.from, c.name), c.any) << c.name << " from " << c.from;
    EXPECT_EQ(find_file_entry_ignoring_case(entries, c.from, c.name), c.file) << c.name << " from " << c.from;
  }
}

TEST(NameSuggestions, TypedStartsOfVisibleNamesAtMostEight) {
  FileDialog d = new_file_dialog(FileDialogMode::SaveAs);
  d.place = local_place("/s");
  std::vector<ListEntry> entries;
  const auto named = [](std::string n) {
    ListEntry e;
    e.name = std::move(n);
    return e;
  };
  for (const char* n : {"Report.pdf", "rep.txt", "Notes.txt", "Rep", "réunion.txt"}) entries.push_back(named(n));
  for (int i = 0; i < 12; ++i) entries.push_back(named("z" + std::to_string(i + 10)));
  ListEntry drive = named("rescue");
  // Having drive information is what makes this entry a drive. Its name starts with "re", so it
  // would be suggested if drives were not left out.
  drive.drive = DriveInfo{};
  entries.push_back(drive);
  d.loading = true;
  d.listing_serial = 1;
  // The message says it is already ranked by name, as the dialog wants, so the given order is kept
  // although it is not really sorted. The expected lists rely on that order.
  apply_messages(d, {message::Listing{1, d.place, rank_listing(std::move(entries)), SortKey::Name, false, false}});
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  };
  // A name equal to the typed text apart from case is not suggested, which is why "Rep.TXT" gives
  // nothing. Case is ignored beyond ASCII here, so "RÉ" finds "réunion.txt", unlike the entry
  // lookup above. A quote gives no suggestions. Twelve names start with "z", and the list stops
  // after eight.
  const Case cases[] = {
      {"RE", {"Report.pdf", "rep.txt", "Rep"}},  // listed order, any case; never the drive
      {"  rep  ", {"Report.pdf", "rep.txt"}},    // trimmed, and "Rep" equals the text
      {"Rep.TXT", {}},
      {"RÉ", {"réunion.txt"}},
      {"   ", {}},
      {"\"re", {}},
      {"z", {"z10", "z11", "z12", "z13", "z14", "z15", "z16", "z17"}},
  };
  for (const auto& c : cases) {
    d.name_text = c.typed;
    EXPECT_EQ(name_suggestions(d), c.names) << c.typed;
  }
}

TEST(AddressCompletion, TabCompletesTheLastPartToAFolderOrWhatTheFoldersShare) {
  TempFolder tmp;
  for (const char* dir : {"parts", "parts-old", "papers", "pictures", ".cache"}) fs::create_directories(tmp.path() / dir);
  write_all(tmp.path() / "pi.txt", "not a folder");
  const std::string base = tmp.path().string();
  struct Case {
    std::string typed;
    std::optional<std::string> done;
  };
  // A single matching folder is completed with a slash, ready for the next part. Several are
  // completed as far as their names agree, without one, since the choice is still open. No value
  // means there is nothing to add, whether no folder matches, the parent does not exist or the
  // text has no slash.
  const Case cases[] = {
      {base + "/pi", base + "/pictures/"},   // the one folder; the file beside it is no candidate
      {base + "/part", base + "/parts"},     // parts and parts-old share "parts"
      {base + "/pap", base + "/papers/"},
      {base + "/p", std::nullopt},           // nothing more shared than typed
      {base + "/.c", base + "/.cache/"},     // hidden folders for a dot only
      {base + "/c", std::nullopt},
      {base + "/x", std::nullopt},
      {base + "/nowhere/a", std::nullopt},
      {"no-slash", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(complete_address(c.typed), c.done) << c.typed;
}

}  // namespace
}  // namespace vx::file_dialog
