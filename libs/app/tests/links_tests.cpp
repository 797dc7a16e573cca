/*
 * Drives linked files and imported models through the application state, from insertion and
 * refresh to the breaking of a link. A linked part or assembly is a copy kept in the document
 * together with a path text and an item name, and components refer to it by index. Edits land in
 * the journal as steps and messages in the status, so the tests read the last step's label and the
 * current text. Assembly jobs, file tasks and rebuilds finish apart from the call that starts
 * them, so a test has to wait for or run them before it checks their results or asks for an action
 * they would block.
 */
#include "app/documents/links.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/commands/run_command.hpp"
#include "app/documents/document_job.hpp"
#include "app/documents/file_actions.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/start/app_start.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/component_links.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "document_files.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/document_io.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A missing status reads as an empty text, so a comparison with "" passes when no message was
// posted.
std::string status_text(const AppState& app) { return app.status.current ? app.status.current->text : ""; }

// Every component uses part 0 and sits untransformed at the origin. Only their number matters to
// the insertion tests, since it decides how far the next component is moved.
doc::Document with_assembly(std::size_t components) {
  doc::Document d = doc::new_document();
  d.assemblies.push_back(doc::Assembly{});
  d.assemblies[0].name = "Top";
  for (std::size_t i = 0; i < components; ++i)
    add_part_component(d.assemblies[0], "Part1", 0, doc::Transform{{}, {0, 0, 0, 1}});
  return d;
}

// An application showing assembly 0 of the document.
AppState assembly_state(doc::Document document) {
  // The document under test goes in through install_document, which leaves the journal without
  // steps. The refusal test counts on that when it expects no step at all.
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  install_document(app, std::move(document), {}, std::nullopt);
  app.active_assembly = 0;
  app.edit_mode = EditMode::Assembly;
  return app;
}

// The thickness passes through std::to_string, which writes six decimals: 12.5 becomes
// "12.500000", the very text the refresh test compares with.
doc::Document named_part_document(const std::string& name, double thickness) {
  doc::Document d = doc::new_document();
  d.parts[0].name = name;
  d.parts[0].parameters.push_back(doc::Parameter{"t", std::to_string(thickness), doc::Unit::Length});
  return d;
}

TEST(Links, InsertedComponentsStepAlongXByTheCameraDistance) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path plate = folder.path() / "plate.vxtl";
  write_document(plate, named_part_document("plate", 2));
  AppState app = assembly_state(with_assembly(3));
  app.assembly_viewport.camera.distance = 100;
  insert_linked_file(app, plate);
  const auto& components = app.document->assemblies[0].components;
  ASSERT_EQ(components.size(), 4u);
  // Three components are already there and a distance of 100 gives a step of 30, so X is 3 x 30 =
  // 90 and Y is half of that, 45.
  EXPECT_EQ(components[3].transform.translation, (doc::Vec3{90, 45, 0}));
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Insert plate");
  ASSERT_EQ(app.document->parts.size(), 2u);
  // The link keeps the path as it was written and the name of the item inside that file; the two
  // together identify the linked copy.
  EXPECT_EQ(app.document->parts[1].link, (doc::Link{plate.string(), "plate"}));
  // The new component comes selected and the assembly is computed again with it.
  EXPECT_EQ(app.assembly->selected_component, components[3].id);
  EXPECT_EQ(app.assembly->selected_path, (std::vector<doc::ComponentId>{components[3].id}));
  EXPECT_TRUE(app.assembly->assembly_job.has_value());
  wait_assembly_jobs(app);

  // The same file again: still one linked copy, one more component; a near camera steps by 3.
  app.assembly_viewport.camera.distance = 4;
  insert_linked_file(app, folder.path() / "." / "plate.vxtl");
  EXPECT_EQ(app.document->parts.size(), 3u);  // "./" makes another link text
  insert_linked_file(app, plate);
  EXPECT_EQ(app.document->parts.size(), 3u);
  // Five components come before this one: the three first ones, the plate and the one inserted
  // through "./". That gives 5 x 3 = 15 along X and 7.5 along Y.
  EXPECT_EQ(app.document->assemblies[0].components.back().transform.translation, (doc::Vec3{15, 7.5, 0}));

  // Into itself, by a path written differently.
  app.document_path = plate;
  // Unlike the reuse of a linked copy, which goes by the link text, the check against the
  // document's own path is not misled by the doubled slash.
  insert_linked_file(app, folder.path().string() + "//plate.vxtl");
  EXPECT_EQ(status_text(app), "A document cannot be inserted into itself");
  // Still the six from before: the refused insertion added nothing.
  EXPECT_EQ(app.document->assemblies[0].components.size(), 6u);
}

// The assembly's "from a file" dialog inserts a linked component whose file is stamped at once, so that
// the next unforced refresh does not take it for changed.
TEST(Links, TheFileDialogInsertsALinkedComponent) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path plate = folder.path() / "plate.vxtl";
  write_document(plate, named_part_document("plate", 2));
  AppState app = assembly_state(with_assembly(0));
  ASSERT_TRUE(run_app_command(app, app_command::InsertFile{}));
  ASSERT_TRUE(app.files->dialog);
  // The dialog hands back no more than a path, so its purpose has to tell an insertion from the
  // saving of a part, which is confirmed through the same function.
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::InsertLinked);
  confirm_file_dialog(app, plate);
  wait_assembly_jobs(app);
  ASSERT_EQ(app.document->assemblies[0].components.size(), 1u);
  EXPECT_EQ(app.document->parts.back().link, (doc::Link{plate.string(), "plate"}));
  // Stamps are kept under the path text of the link, so the lookup must use the same spelling as
  // the link above.
  EXPECT_TRUE(app.files->link_stamps.contains(plate.string()));
}

TEST(Links, TheRootItemOfTheSourceIsInserted) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(with_assembly(0));
  // A default document holds no part, unlike the one new_document makes, so there is no item to
  // insert.
  doc::Document empty;
  insert_document_as_component(app, empty, "/d/empty.vxtl");
  EXPECT_EQ(status_text(app), "Document without a part");

  // The first part has no feature and the second has one. The second is chosen, so the choice does
  // not simply fall on index 0.
  doc::Document two = doc::new_document();
  two.parts.push_back(doc::new_part("second"));
  doc::Feature f;
  f.id = doc::FeatureId{1};
  f.name = "Sketch1";
  f.kind = doc::feature_kind::Sketch{};
  two.parts[1].features.push_back(f);
  insert_document_as_component(app, two, "/d/two.vxtl");
  ASSERT_EQ(app.document->assemblies[0].components.size(), 1u);
  EXPECT_EQ(app.document->parts.back().name, "second");
  // With no component there before, the step is multiplied by zero and the first one lands at the
  // origin whatever the camera distance.
  EXPECT_EQ(app.document->assemblies[0].components[0].transform.translation, (doc::Vec3{0, 0, 0}));

  // An assembly that holds the current assembly cannot go into it.
  doc::Document looped = with_assembly(0);
  // The current assembly is marked as the copy of item "Top" in /d/self.vxtl. The source inserted
  // below under that same path has an assembly named "Top", so it stands for the current assembly
  // and would end up inside itself.
  looped.assemblies[0].link = doc::Link{"/d/self.vxtl", "Top"};
  AppState linked = assembly_state(looped);
  doc::Document source = with_assembly(0);
  insert_document_as_component(linked, source, "/d/self.vxtl");
  EXPECT_EQ(status_text(linked), "This assembly already contains the current one");
  // The refusal comes before anything is recorded, so there is no step for the user to undo.
  EXPECT_TRUE(linked.journal->done.empty());
}

TEST(Links, APartSavedToItsOwnFileIsFollowedThroughALink) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  doc::Document d = with_assembly(1);
  d.parts[0].name = "Plate";
  // This parameter belongs to the document and not to the part. The part can use it here but would
  // lose it in a file of its own, so saving has to carry it along.
  d.parameters.push_back(doc::Parameter{"g", "3", doc::Unit::Length});
  AppState app = assembly_state(d);
  app.item_tabs.push_back(doc::document_item::Part{0});
  // The command asks for a component whose part is the document's own.
  EXPECT_FALSE(run_app_command(app, app_command::SavePartAs{})) << "nothing selected";
  EXPECT_FALSE(app.files->dialog);
  app.assembly->selected_component = app.document->assemblies[0].components[0].id;
  ASSERT_TRUE(run_app_command(app, app_command::SavePartAs{}));
  ASSERT_TRUE(app.files->dialog);
  EXPECT_EQ(app.files->dialog->proposed_name, "Plate.vxtl");
  EXPECT_EQ(app.files->dialog->purpose, DialogPurpose::SavePart);
  // The name comes without an extension: .vxtl is added for the file, and the bare "bracket"
  // becomes the name of the part in both documents and the item of the link.
  confirm_file_dialog(app, folder.path() / "bracket");
  const fs::path file = folder.path() / "bracket.vxtl";
  auto written = persist::read_document_file(file);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->document.parts.size(), 1u);
  EXPECT_EQ(written->document.parts[0].name, "bracket");
  // The part in the new file is the source, so it carries no link; the link goes on the copy that
  // stays in this document.
  EXPECT_FALSE(written->document.parts[0].link);
  EXPECT_TRUE(written->document.parameters.empty());
  ASSERT_EQ(written->document.parts[0].parameters.size(), 1u);  // the global one it used to see
  EXPECT_EQ(app.document->parts[0].name, "bracket");
  EXPECT_EQ(app.document->parts[0].link, (doc::Link{file.string(), "bracket"}));
  // The label keeps the name the part had before the save, although the same step renames it to
  // "bracket".
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Save the part Plate");
  EXPECT_EQ(status_text(app), "Part saved: bracket (the assembly follows it through a link)");
  // The tab opened on part 0 is gone once the part has become a linked copy.
  EXPECT_EQ(std::count(app.item_tabs.begin(), app.item_tabs.end(), doc::DocumentItem{doc::document_item::Part{0}}), 0);
  // The fresh file is stamped: an unforced refresh finds nothing to reread.
  EXPECT_FALSE(update_links(app, false));

  // An already linked part is not saved again; a name with another extension keeps it.
  const std::size_t steps = app.journal->done.size();
  save_part_to_file(app, 0, folder.path() / "again.vxtl");
  EXPECT_EQ(app.journal->done.size(), steps);
  doc::Document more = *app.document;
  more.parts.push_back(doc::new_part("Other"));
  // The extra part is added through the journal and not straight into the document, so that the
  // recorded history and the document still agree for the saves that follow.
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(more), "more"));
  save_part_to_file(app, 1, folder.path() / "bracket.step");
  EXPECT_TRUE(fs::exists(folder.path() / "bracket.step.vxtl"));
  EXPECT_EQ(app.document->parts[1].link->item, "bracket.step");
  app.document_path = folder.path() / "mine.vxtl";
  doc::Document third = *app.document;
  third.parts.push_back(doc::new_part("Third"));
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(third), "third"));
  // The target is the path of the document being edited. No such file has been written, so the
  // refusal rests on the open document's path and not on what is on the disk.
  save_part_to_file(app, 2, folder.path() / "mine.vxtl");
  EXPECT_EQ(status_text(app), "This file belongs to an open document");
}

TEST(Links, RefreshRereadsChangedFilesKeepsSavedDocumentsSavedAndNamesUnreadableOnes) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path plate = folder.path() / "plate.vxtl";
  write_document(plate, named_part_document("plate", 2));
  AppState app = assembly_state(with_assembly(0));
  insert_linked_file(app, plate);
  // With both revisions equal, document_modified answers false. The refresh below adds a step and
  // must move the saved revision with it, or a document just saved would show as modified.
  app.saved_revision = app.journal->revision;  // as if just saved
  const std::size_t steps = app.journal->done.size();

  EXPECT_FALSE(update_links(app, false));  // a part's file seen for the first time is not reread
  EXPECT_FALSE(update_links(app, true));   // reread, but nothing changed: no step
  EXPECT_EQ(app.journal->done.size(), steps);

  // Another size under the same time still counts as a change.
  const auto time = fs::last_write_time(plate);
  // "12.500000" is longer than "2.000000", which changes the size of the file, while the restored
  // time hides the rewrite from a comparison of times alone.
  write_document(plate, named_part_document("plate", 12.5));
  fs::last_write_time(plate, time);
  EXPECT_TRUE(linked_files_changed(app));  // the frame's periodic check sees it too
  EXPECT_TRUE(update_links(app, false));
  // The update stamped the file again, so the same change is not reported a second time.
  EXPECT_FALSE(linked_files_changed(app));
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Update links");
  EXPECT_EQ(app.document->parts[1].parameters[0].expression, "12.500000");
  EXPECT_FALSE(document_modified(app));

  fs::remove(plate);
  // The old status is cleared so that the text checked below can come from this refresh alone.
  app.status = {};
  EXPECT_FALSE(update_links(app, true));
  EXPECT_EQ(status_text(app), "Unreadable links : plate.vxtl");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  // The linked copy outlives its file: an unreadable link gives a warning, and the last geometry
  // read stays in the document.
  EXPECT_EQ(app.document->parts.size(), 2u);
}

TEST(Links, BreakingAComponentLinkCountsLinksAndReferences) {
  i18n::LanguageScope english(true);
  doc::Document d = with_assembly(1);
  d.parts[0].link = doc::Link{"/d/p.vxtl", "Part1"};
  doc::Feature sketch;
  sketch.id = doc::FeatureId{1};
  sketch.name = "Sketch1";
  doc::SketchFeature s;
  doc::ExternalEdge edge;
  // The presence of a source is what ties the edge to something outside the part; an empty
  // reference is enough to set it.
  edge.source = doc::MateRef{};
  s.links.push_back(doc::SketchLink{doc::link_source::External{edge}, {}});
  // A crossing with the outside edge is tied through it; a crossing of that crossing is not looked into.
  doc::link_source::Crossing crossing{doc::LinkSource{doc::link_source::External{edge}}, {}};
  s.links.push_back(doc::SketchLink{crossing, {}});
  s.links.push_back(doc::SketchLink{doc::link_source::Crossing{doc::LinkSource{crossing}, {}}, {}});
  sketch.kind = doc::feature_kind::Sketch{s};
  d.parts[0].features.push_back(sketch);
  AppState app = assembly_state(d);
  // A path lists component ids from the shown assembly downwards, so a single id names a component
  // placed directly in it.
  const ComponentPath path{app.document->assemblies[0].components[0].id};
  EXPECT_EQ(selected_component_path(app, path), path);
  EXPECT_EQ(selected_component_part(app, path), (std::pair<bool, doc::Index>{false, 0}));
  EXPECT_FALSE(selected_component_path(app, {doc::ComponentId{99}}));

  const auto removed = break_component_link(app, path);
  // One document link, that of the part, and two references: the direct edge and the edge inside
  // the single crossing. The crossing of a crossing is not counted.
  EXPECT_EQ(removed, (std::pair<std::size_t, std::size_t>{1, 2}));
  EXPECT_EQ(status_text(app), "Links of Part1 broken: 1 document(s), 2 reference(s)");
  const auto& links = std::get<doc::feature_kind::Sketch>(app.document->parts[0].features[0].kind).value.links;
  const auto& inner = std::get<doc::link_source::Crossing>(links[1].source);
  // Breaking clears the source inside the edge but leaves the link entry and its crossing in
  // place, so the list keeps its length and order.
  EXPECT_FALSE(std::get<doc::link_source::External>(*inner.source).value.source);
  const auto& outer = std::get<doc::link_source::Crossing>(links[2].source);
  const auto& nested = std::get<doc::link_source::Crossing>(*outer.source);
  EXPECT_TRUE(std::get<doc::link_source::External>(*nested.source).value.source);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Break the link of Part1");
  // What is left ties the part through a sketch link only, which offers no break.
  EXPECT_FALSE(selected_component_path(app, path));
  // The index is still 0, but the flag has turned from false to true now that the part no longer
  // follows a file.
  EXPECT_EQ(selected_component_part(app, path), (std::pair<bool, doc::Index>{true, 0}));
  EXPECT_FALSE(break_component_link(app, path));
  EXPECT_EQ(status_text(app), "This component has no link");

  // Sketch links alone, their sources still set, offer no break either.
  doc::Document sketch_only = with_assembly(1);
  // push_back stored a copy in the first document, so the break made there left the sources of
  // this sketch set.
  sketch_only.parts[0].features.push_back(sketch);
  AppState tied = assembly_state(sketch_only);
  EXPECT_FALSE(selected_component_path(tied, {tied.document->assemblies[0].components[0].id}));
}

TEST(Links, DeepAssembliesKeepTheirLinks) {
  // Assembly i holds assembly i + 1; every one is linked.
  doc::Document d = doc::new_document();
  for (std::size_t i = 0; i <= 20; ++i) {
    doc::Assembly a;
    a.name = "A" + std::to_string(i);
    a.link = doc::Link{"/d/a.vxtl", a.name};
    // The index names an assembly that is pushed in the next turn of the loop. The last one, 20,
    // gets no component, so no index points past the end.
    if (i < 20) add_component(a, "sub", doc::component_source::Assembly{i + 1}, {});
    d.assemblies.push_back(std::move(a));
  }
  const auto removed = doc::break_source_links(d.parts, d.assemblies, doc::component_source::Assembly{0}, 0);
  // The descent covers sixteen levels, assemblies 0 to 15. Numbers 16 to 20 lie deeper and keep
  // their links, which also bounds the walk should assemblies ever form a long chain.
  EXPECT_EQ(removed.links, 16u);
  EXPECT_FALSE(d.assemblies[15].link);
  EXPECT_TRUE(d.assemblies[16].link);
}

TEST(ImportLinks, BrokenAsOneStepForAllOrAsAFeatureEditForOne) {
  i18n::LanguageScope english(true);
  TempFolder folder;
  const fs::path tetra = folder.path() / "tetra.stl";
  write_tetrahedron(tetra);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  // No tetra.obj was written: the extension alone is refused, before a task is started.
  import_model_into_part(app, folder.path() / "tetra.obj");
  EXPECT_EQ(status_text(app), "Unknown format (STEP, IGES or STL)");
  EXPECT_FALSE(app.file_task->has_value());
  for (int i = 0; i < 3; ++i) {
    import_model_into_part(app, tetra);
    // The title has to be read while the task waits in its slot, before run_job takes it to its
    // end.
    EXPECT_EQ((*app.file_task)->title, "Importing tetra.stl");
    run_job(app);
  }
  ASSERT_EQ(app.document->parts[0].features.size(), 3u);
  EXPECT_EQ(app.document->parts[0].features[0].name, "Import1");

  // Busy while the rebuild runs.
  request_rebuild(app);
  // The rebuild may already be over on a fast machine, so the busy answer is checked only if it is
  // still running.
  if (app.part_state->running()) {
    break_import_links(app, ImportLinkMode::All, {});
    EXPECT_EQ(status_text(app), "Busy: try again");
  }
  // Without this wait the next request could be turned away as busy.
  wait_for_rebuild(app);

  // All three at once: one step, every import a stored solid, the count in the message.
  break_import_links(app, ImportLinkMode::All, {});
  EXPECT_EQ((*app.file_task)->title, "Break the import links");
  run_job(app);
  EXPECT_EQ(status_text(app), "Links broken : 3");
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Break the import links");
  for (const auto& f : app.document->parts[0].features)
    EXPECT_TRUE(std::holds_alternative<doc::feature_kind::Solid>(f.kind));
  ASSERT_TRUE(app.evaluation);
  // Each stored solid must evaluate on its own, now that no feature reads the file.
  for (const auto& [id, status] : app.evaluation->statuses)
    EXPECT_TRUE(std::holds_alternative<features::feature_status::Ok>(status)) << id.value;

  // Undone, the imports are back; one of them alone is one feature replaced.
  undo(app);
  wait_for_rebuild(app);
  // A single undo brings back all three imports, which shows that they were replaced in one step.
  for (const auto& f : app.document->parts[0].features)
    EXPECT_TRUE(std::holds_alternative<doc::feature_kind::Import>(f.kind));
  // The middle import is chosen so that the neighbours on both sides can show that they were left
  // alone.
  const doc::FeatureId second = app.document->parts[0].features[1].id;
  break_import_links(app, ImportLinkMode::One, second);
  EXPECT_EQ((*app.file_task)->title, "Break the link to the file");
  run_job(app);
  EXPECT_EQ(status_text(app), "Link broken: the solid is stored in the document");
  // One import is recorded as the replacement of that feature, so the step is checked by its type
  // here and not by a label.
  EXPECT_TRUE(std::holds_alternative<doc::step::ReplaceFeature>(app.journal->done.back()));
  EXPECT_TRUE(std::holds_alternative<doc::feature_kind::Solid>(app.document->parts[0].features[1].kind));
  // The solid remembers the bare file name, without the folder it was imported from.
  EXPECT_EQ(std::get<doc::feature_kind::Solid>(app.document->parts[0].features[1].kind).value.source, "tetra.stl");
  EXPECT_TRUE(std::holds_alternative<doc::feature_kind::Import>(app.document->parts[0].features[0].kind));
  EXPECT_TRUE(std::holds_alternative<doc::feature_kind::Import>(app.document->parts[0].features[2].kind));
  break_import_links(app, ImportLinkMode::All, {});
  run_job(app);
  // The second feature is already a solid, so only the first and third are counted.
  EXPECT_EQ(status_text(app), "Links broken : 2");

  // Nothing left to break: no job, no message.
  app.status = {};
  break_import_links(app, ImportLinkMode::All, {});
  EXPECT_FALSE(app.file_task->has_value());
  EXPECT_EQ(status_text(app), "");
}

}  // namespace
}  // namespace vx::app
