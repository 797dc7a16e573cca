#include "app/documents/open_documents.hpp"

#include <gtest/gtest.h>

#include <set>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/documents/session_state.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

AppState fresh() { return init_app_state(doc::Settings{}, doc::new_document()); }

// A document in use: it has a path.
void open_named(AppState& app, const std::string& part, const std::string& path) {
  park_if_in_use(app);
  install_document(app, new_named_document(part), {}, std::filesystem::path(path));
}

std::vector<std::string> tab_names(const AppState& app) {
  std::vector<std::string> out;
  const auto& parked = *app.background_documents;
  for (std::size_t t = 0; t <= parked.size(); ++t) {
    if (t == app.tab_slot) out.push_back(app.document->parts[0].name);
    else out.push_back(parked[t < app.tab_slot ? t : t - 1].document.parts[0].name);
  }
  return out;
}

TEST(OpenDocuments, TabsKeepTheirOrderThroughParkAndSwitch) {
  AppState app = fresh();
  open_named(app, "A", "/d/a.vxtl");  // the untouched start document is replaced, not kept
  EXPECT_TRUE(app.background_documents->empty());
  open_named(app, "B", "/d/b.vxtl");
  open_named(app, "C", "/d/c.vxtl");
  EXPECT_EQ(tab_names(app), (std::vector<std::string>{"A", "B", "C"}));
  switch_to_open_document(app, 1);  // B
  EXPECT_EQ(app.tab_slot, 1u);
  EXPECT_EQ(app.document->parts[0].name, "B");
  switch_to_open_document(app, 1);  // C, the third tab
  EXPECT_EQ(app.tab_slot, 2u);
  EXPECT_EQ(tab_names(app), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(find_open_document(*app.background_documents, "/d//b.vxtl"), 1u);

  close_current_document(app);  // the last tab: the one before it comes
  EXPECT_EQ(app.document->parts[0].name, "B");
  EXPECT_EQ(tab_names(app), (std::vector<std::string>{"A", "B"}));
  close_current_document(app);
  close_current_document(app);
  EXPECT_TRUE(app.background_documents->empty());
  EXPECT_EQ(app.tab_slot, 0u);
  EXPECT_FALSE(app.document_path);
}

TEST(OpenDocuments, NewPartNamesSkipEveryOpenDocument) {
  AppState app = fresh();
  open_named(app, "Part1", "/d/one.vxtl");
  open_named(app, "Part2", "/d/two.vxtl");
  park_if_in_use(app);
  install_document(app, doc::new_document(), {}, std::nullopt);
  EXPECT_EQ(unique_document_part_name(app, false), "Part3");

  // A name in two documents counts once; the current one only when asked for.
  app.document->parts[0].name = "Part3";
  std::set<std::string> names;
  collect_part_names(names, nullptr, *app.background_documents);
  EXPECT_EQ(names, (std::set<std::string>{"Part1", "Part2"}));
  collect_part_names(names, &*app.document, *app.background_documents);
  EXPECT_EQ(names, (std::set<std::string>{"Part1", "Part2", "Part3"}));
  EXPECT_EQ(unique_document_part_name(app, true), "Part4");
}

TEST(OpenDocuments, TheRootItemTakesTheFileName) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  EXPECT_TRUE(rename_root_after_file(app, "/d/bracket.vxtl"));
  EXPECT_EQ(app.document->parts[0].name, "bracket");
  EXPECT_FALSE(rename_root_after_file(app, "/d/bracket.vxtl"));
  ASSERT_FALSE(app.journal->done.empty());
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Rename Part1 -> bracket");

  // Once an assembly holding the part is the root, a save under the same name leaves both names as
  // they are: the assembly would otherwise take the part's name.
  doc::Document with_assembly = *app.document;
  with_assembly.assemblies.emplace_back().name = "Assembly1";
  add_part_component(with_assembly.assemblies[0], "bracket", 0, doc::Transform{{}, {0, 0, 0, 1}});
  install_document(app, std::move(with_assembly), {}, std::nullopt);
  EXPECT_FALSE(rename_root_after_file(app, "/d/bracket.vxtl"));
  EXPECT_EQ(app.document->assemblies[0].name, "Assembly1");
  EXPECT_TRUE(app.journal->done.empty());
  EXPECT_TRUE(rename_root_after_file(app, "/d/frame.vxtl"));  // a free name: only the root takes it
  EXPECT_EQ(app.document->assemblies[0].name, "frame");
  EXPECT_EQ(app.document->parts[0].name, "bracket");
  EXPECT_EQ(app.journal->done.size(), 1u);
}

// A root the user named keeps its name; a default one, or one named after the document's earlier file,
// follows the file.
TEST(OpenDocuments, ARootTheUserNamedKeepsItsName) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    std::optional<const char*> earlier_file;
    const char* after;
  };
  const Case cases[] = {
      {"abc", std::nullopt, "abc"},         {"abc", "/d/old.vxtl", "abc"},    {"old", "/d/old.vxtl", "two"},
      {"Part1", std::nullopt, "two"},       {"Part12", "/d/x.vxtl", "two"},   {"Assemblage3", std::nullopt, "two"},
      {"Part", std::nullopt, "Part"},       {"Part01", std::nullopt, "Part01"}, {"Part1b", std::nullopt, "Part1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = fresh();
    app.document->parts[0].name = c.name;
    if (c.earlier_file) app.document_path = *c.earlier_file;
    EXPECT_EQ(rename_root_after_file(app, "/d/two.vxtl"), std::string_view(c.after) == "two");
    EXPECT_EQ(app.document->parts[0].name, c.after);
  }
}

TEST(OpenDocuments, ItemTabsDropMissingItemsAndAppendTheCurrent) {
  AppState app = fresh();
  app.item_tabs = {doc::document_item::Drawing{3}, doc::document_item::Part{0}, doc::document_item::Part{5}};
  sync_item_tabs(app);
  EXPECT_EQ(app.item_tabs, (std::vector<doc::DocumentItem>{doc::document_item::Part{0}}));
}

// An installed document starts its assembly workspace afresh and computes its root assembly; a tab of
// another assembly clears the selection and computes that one; a drawing's tab ends the drawing tool.
TEST(OpenDocuments, InstallingAndActivatingItemsResetTheirWorkspaces) {
  doc::Document d = doc::new_document();
  for (const char* name : {"Top", "Other"}) {
    d.assemblies.push_back(doc::Assembly{});
    d.assemblies.back().name = name;
    add_part_component(d.assemblies.back(), "Part1", 0, doc::Transform{{}, {0, 0, 0, 1}});
  }
  d.drawings.push_back(doc::Drawing{});
  d.drawings.push_back(doc::Drawing{});
  AppState app = fresh();
  app.assembly->selected_component = doc::ComponentId{7};
  app.assembly->selected_path = {doc::ComponentId{7}};
  app.assembly->job_key = std::pair<std::uint64_t, std::uint64_t>{0, 0};
  app.assembly->last_solve = assembly::MateSolveReport{};
  app.drawing->selection.view = 3;
  install_document(app, d, {}, std::nullopt);
  EXPECT_EQ(app.edit_mode, EditMode::Assembly);
  EXPECT_EQ(app.item_tabs.front(), (doc::DocumentItem{doc::document_item::Assembly{0}}));
  EXPECT_FALSE(app.assembly->selected_component);
  EXPECT_TRUE(app.assembly->selected_path.empty());
  EXPECT_FALSE(app.assembly->last_solve);
  EXPECT_EQ(app.drawing->selection, DrawingSelection{});
  EXPECT_TRUE(app.assembly->assembly_job.has_value());
  wait_assembly_jobs(app);
  EXPECT_FALSE(app.assembly->assembly_job.has_value());

  // Same document, same revision: only the tab's own start computes the other assembly.
  app.assembly->selected_component = app.document->assemblies[0].components[0].id;
  app.assembly->selected_path = {*app.assembly->selected_component};
  activate_document_item(app, doc::document_item::Assembly{1});
  EXPECT_EQ(app.active_assembly, 1u);
  EXPECT_FALSE(app.assembly->selected_component);
  EXPECT_TRUE(app.assembly->selected_path.empty());
  EXPECT_TRUE(app.assembly->assembly_job.has_value());
  wait_assembly_jobs(app);

  activate_document_item(app, doc::document_item::Drawing{0});
  app.drawing->selection.view = 1;
  activate_document_item(app, doc::document_item::Drawing{1});
  EXPECT_EQ(app.edit_mode, EditMode::Drawing);
  EXPECT_EQ(app.active_drawing, 1u);
  EXPECT_EQ(app.drawing->selection, DrawingSelection{});  // another drawing shown: its own selection
}

TEST(SessionEntries, ParkedDocumentsWorthReopening) {
  std::vector<OpenDocument> parked(3);
  parked[0].key = 1;  // untitled, unchanged: left out
  parked[1].key = 2;
  parked[1].document = doc::new_document();  // untitled, changed
  doc::Part renamed = parked[1].document.parts[0];
  renamed.name = "Changed";
  ASSERT_TRUE(doc::edit_part(parked[1].journal, parked[1].document, renamed, "Rename", false));
  parked[2].key = 3;
  parked[2].path = "/d/a.vxtl";  // saved
  parked[2].journal.revision = 4;
  parked[2].saved_revision = 4;
  const auto entries = reopen_entries(parked);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, 2u);
  EXPECT_EQ(entries[0].path, std::nullopt);
  EXPECT_TRUE(entries[0].modified);
  EXPECT_EQ(entries[1].path, "/d/a.vxtl");
  EXPECT_FALSE(entries[1].modified);

  AppState app = fresh();
  EXPECT_EQ(current_session(app, false).current, kNoCurrentDocument);
}

}  // namespace
}  // namespace vx::app
