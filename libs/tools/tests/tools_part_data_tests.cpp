/*
 * Runs the part-data and item tools through the dispatcher on a real application state, then
 * checks the JSON reply, the document and the undo journal together. Most tests follow one
 * pattern: note the number of journal steps, make a call, and see whether the count moved. A
 * refused or empty change must add no step, while an accepted one adds a single step with its own
 * label. The later tests add files on disk: a linked part that opens its own document, and a saved
 * document whose history is undone after being read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/records/app_values.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/document_io.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"
#include "tools/handler_support.hpp"

namespace vx::tools {
namespace {

// The refusal for a material quotes this whole list, so a change to a built-in name or to the
// order has to be made here as well.
constexpr const char* kMaterialNames =
    "Acier S235, Acier inoxydable 304, Fonte grise, Aluminium 6061, Aluminium 7075, Laiton, Cuivre, Bronze, "
    "Titane Ti-6Al-4V, ABS, PLA, Polyamide PA6, POM (Delrin), PEHD, Bois (chene)";

TEST(PartDataTools, SetMaterialByNameOrRecord) {
  auto app = extruded_block_state();  // 40 x 30 x 10 = 12000 mm3
  // "alu" begins both Aluminium 6061 and Aluminium 7075, so it is ambiguous; Unobtainium matches
  // nothing. Both cases share one text. These strings must stay alive while the rows are used,
  // because the rows hold only their c_str pointers.
  const std::string ambiguous = std::string("matiere inconnue ou ambigue : alu (") + kMaterialNames + ")";
  const std::string unknown = std::string("matiere inconnue ou ambigue : Unobtainium (") + kMaterialNames + ")";
  const std::string ambiguous_en = std::string("unknown or ambiguous material : alu (") + kMaterialNames + ")";
  const std::string unknown_en = std::string("unknown or ambiguous material : Unobtainium (") + kMaterialNames + ")";
  const ErrorRow rows[] = {
      {"set_material", R"({"material": "alu"})", ambiguous.c_str(), ambiguous_en.c_str()},
      {"set_material", R"({"material": "Unobtainium"})", unknown.c_str(), unknown_en.c_str()},
      {"set_material", "{}", "argument manquant : material", "missing argument : material"},
      {"set_material", R"({"material": 7})", "argument manquant : material", "missing argument : material"},
      {"set_material", R"({"material": {"density": 7800}})", "argument manquant : material.name",
       "missing argument : material.name"},
      {"set_material", R"({"material": {"name": "X", "density": "heavy"}})", "argument manquant : material.density",
       "missing argument : material.density"},
  };
  // Counted before the refusals so that the check after them shows none was recorded as a step.
  const auto steps = app.journal->done.size();
  expect_errors(app, rows);
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_FALSE(active_part_of(app).material);

  // Any letter case names the material; it is stored as the list spells it, and the mass follows.
  Json alloy = ok(app, "set_material", R"({"material": "ALUMINIUM 7075"})");
  EXPECT_EQ(alloy["material"], "Aluminium 7075");
  EXPECT_EQ(alloy["density_kg_m3"], 2810.0);
  EXPECT_NEAR(alloy["volume_mm3"].get<double>(), 12000.0, 1e-6);
  // The density is per cubic metre and the volume in cubic millimetres, hence the factor 1e-9:
  // 2810 x 12000 x 1e-9 = 0.03372 kg.
  EXPECT_NEAR(alloy["mass_kg"].get<double>(), 2810.0 * 12000.0 * 1e-9, 1e-9);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Matiere");
  // A prefix of one name alone is enough.
  EXPECT_EQ(ok(app, "set_material", R"({"material": "lait"})")["material"], "Laiton");
  // A record is stored as it is, integers read as numbers.
  ok(app, "set_material", R"({"material": {"name": "Acier maison", "density": 7800}})");
  EXPECT_EQ(active_part_of(app).material, (doc::Material{"Acier maison", 7800.0}));
  // Three materials were stored in turn, so two steps back go past Laiton to Aluminium 7075.
  ok(app, "undo", R"({"steps": 2})");
  EXPECT_EQ(active_part_of(app).material->name, "Aluminium 7075");
}

TEST(PartDataTools, GeometryLimitsAndLists) {
  // A part with no body answers with two empty lists and no counts at all.
  auto bare = fresh_state();
  EXPECT_EQ(ok(bare, "geometry", "{}"), json(R"({"faces": [], "edges": []})"));

  auto app = extruded_block_state();
  Json all = ok(app, "geometry", "{}");
  EXPECT_EQ(all["face_count"], 6u);
  EXPECT_EQ(all["faces"].size(), 6u);
  EXPECT_EQ(all["edge_count"], 12u);
  // The pair is the body's span in the shared face list. With a single body starting at 0, its end
  // and its length are both 6.
  EXPECT_EQ(all["bodies"][0]["faces"], json("[0, 6]"));
  // A limit that is no count is refused, not read as no limit.
  for (const char* limit : {R"({"limit": 2.5})", R"({"limit": -1})", R"({"limit": "3"})"})
    EXPECT_EQ(call(app, "geometry", limit).rfind("error: limit : entier d'au moins 0 attendu, ", 0), 0u) << limit;
  // A limit shortens the lists but not the counts, so a caller asking for 0 items still learns
  // there are 6 faces and 12 edges.
  Json none = ok(app, "geometry", R"({"limit": 0})");
  EXPECT_EQ(none["faces"], json("[]"));
  EXPECT_EQ(none["edges"], json("[]"));
  EXPECT_EQ(none["face_count"], 6u);
  EXPECT_EQ(none["edge_count"], 12u);
  // Switching faces off removes the key and its count altogether, which differs from the empty
  // list that limit 0 gives.
  Json edges_only = ok(app, "geometry", R"({"faces": false, "edges": true, "limit": 3})");
  EXPECT_FALSE(edges_only.contains("faces"));
  EXPECT_FALSE(edges_only.contains("face_count"));
  EXPECT_EQ(edges_only["edges"].size(), 3u);
  EXPECT_EQ(call(app, "geometry", R"({"part": "Nope"})"), "error: piece introuvable : \"Nope\"");
}

TEST(PartDataTools, ReplacePartAndProperties) {
  auto app = extruded_block_state();
  const std::size_t steps = app.journal->done.size();
  Json part = ok(app, "get_part", "{}");
  // The reply has the same form that replace_part takes back, which is what allows the edit and
  // return further down.
  EXPECT_EQ(part, doc::part_to_value_app(active_part_of(app)));
  EXPECT_EQ(call(app, "get_part", R"({"part": 3})"), "error: piece introuvable : 3");

  EXPECT_EQ(call(app, "replace_part", "{}"), "error: argument manquant : part");
  // Without its features the record cannot be read as a part. The refusal has to come before
  // anything is stored, as the unchanged step count shows.
  Json broken = part;
  broken.erase("features");
  EXPECT_TRUE(call(app, "replace_part", Json::object({{"part", broken}})).starts_with("error: part : "));
  EXPECT_EQ(app.journal->done.size(), steps);

  Json renamed = part;
  renamed["name"] = "Bloc";
  // The optional label becomes the text of the undo step, in place of a default one.
  Json replaced = ok(app, "replace_part", Json::object({{"part", renamed}, {"label", "Nouveau bloc"}}));
  EXPECT_FALSE(replaced.contains("errors")) << replaced;
  EXPECT_EQ(active_part_of(app).name, "Bloc");
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Nouveau bloc");

  // Unchanged values record nothing; a value of another kind is refused and stores nothing.
  const std::size_t before = app.journal->done.size();
  // With no arguments the tool only reads, and returns the current values.
  EXPECT_EQ(ok(app, "part_properties", "{}"),
            json(R"({"part": "Bloc", "designation": "", "reference": "", "supplier": "", "supplier_reference": ""})"));
  // The supplier is already empty, so this write changes nothing and must not leave an undo step
  // that would appear to do nothing.
  ok(app, "part_properties", R"({"supplier": ""})");
  EXPECT_EQ(app.journal->done.size(), before);
  // The designation is valid but the reference is not. Storing fields as they are read would leave
  // "Bride" behind, so all of them must be checked before the first is written.
  EXPECT_EQ(call(app, "part_properties", R"({"designation": "Bride", "reference": 12})"),
            "error: reference : texte attendu, 12");
  EXPECT_EQ(active_part_of(app).properties.designation, "");
  // Null means "leave as it is", not a value of the wrong kind, so the call succeeds and only the
  // designation changes.
  EXPECT_EQ(ok(app, "part_properties", R"({"designation": "Bride", "reference": null})")["designation"], "Bride");
  EXPECT_EQ(app.journal->done.size(), before + 1);
}

TEST(ItemTools, CreatePartNewAssemblyAndSetActive) {
  auto app = fresh_state();
  // Gives the first part a known name. With Part1 and Part3 taken, the creation without a name
  // yields Part2.
  app.document->parts[0].name = "Part1";
  ok(app, "create_part", R"({"name": "Part3"})");
  EXPECT_EQ(ok(app, "create_part", "{}")["name"], "Part2");
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(call(app, "create_part", R"({"name": "Part3"})"), "error: une piece porte deja ce nom : Part3");
  }
  {
    i18n::LanguageScope english(true);
    EXPECT_EQ(call(app, "create_part", R"({"name": "Part3"})"), "error: a part already has this name: Part3");
  }
  // The refused duplicate added nothing: the parts are Part1, Part3 and Part2, in that order,
  // which puts Part2 at index 2.
  EXPECT_EQ(app.document->parts.size(), 3u);
  // An empty name names nothing.
  EXPECT_EQ(call(app, "create_part", R"({"name": ""})"), "error: name : un nom ne peut pas etre vide");
  EXPECT_EQ(app.document->parts.size(), 3u);

  // Around the active part (Part2, index 2); a second assembly may take the first one's name.
  Json made = ok(app, "new_assembly", "{}");
  EXPECT_EQ(made, json(R"({"index": 0, "name": "Assemblage1"})"));
  EXPECT_EQ(app.edit_mode, app::EditMode::Assembly);
  EXPECT_EQ(app.active_assembly, 0u);
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Nouvel assemblage");
  EXPECT_EQ(ok(app, "new_assembly", R"({"name": "Assemblage1"})"), json(R"({"index": 1, "name": "Assemblage1"})"));
  // This reference points into the document's list of assemblies and must not be used after the
  // undo below, which removes this element.
  const doc::Assembly& a = app.document->assemblies.at(1);
  ASSERT_EQ(a.components.size(), 1u);
  // Component ids start at 1 and next_component holds the next free one, hence 2 after a single
  // component. No mate exists yet, so next_mate is still 1.
  EXPECT_EQ(a.components[0].id.value, 1u);
  EXPECT_EQ(a.components[0].name, "Part2:1");
  EXPECT_TRUE(a.components[0].grounded);
  EXPECT_EQ(a.components[0].source, doc::ComponentSource(doc::component_source::Part{2}));
  EXPECT_EQ(a.next_component, 2u);
  EXPECT_EQ(a.next_mate, 1u);
  EXPECT_TRUE(a.mates.empty());
  Json info = ok(app, "assembly_info", "{}");
  EXPECT_EQ(info["components"][0]["translation"], json("[0.0, 0.0, 0.0]")) << info;
  // The identity rotation as a quaternion, with the scalar part last.
  EXPECT_EQ(info["components"][0]["rotation"], json("[0.0, 0.0, 0.0, 1.0]"));
  EXPECT_EQ(info["mates"], json("[]"));
  ok(app, "undo", "{}");
  EXPECT_EQ(app.document->assemblies.size(), 1u);

  // When both are given the part wins. A null part counts as absent, so the next call goes to the
  // assembly while active_part keeps its value of 0.
  EXPECT_EQ(ok(app, "set_active", R"({"part": 0, "assembly": 0})"), json(R"({"mode": "part", "active_part": 0})"));
  EXPECT_EQ(ok(app, "set_active", R"({"part": null, "assembly": 0})"),
            json(R"({"mode": "assembly", "active_part": 0})"));
  EXPECT_EQ(ok(app, "set_active", R"({"part": "Part1"})")["mode"], "part");
  const ErrorRow rows[] = {
      {"set_active", R"({"part": 9})", "piece introuvable : 9", "part not found : 9"},
      {"set_active", R"({"assembly": "Nope"})", "assemblage introuvable : \"Nope\"", "assembly not found : \"Nope\""},
      {"set_active", R"({"part": null})", "argument manquant : part | assembly | drawing",
       "missing argument : part | assembly | drawing"},
  };
  expect_errors(app, rows);
}

// Another part shown through a tool is shown as a click in the tree shows it: the first part's rollback
// bar does not follow it, and a linked part opens its own file.
TEST(ItemTools, SetActiveShowsTheItemAsTheWindowDoes) {
  vx::testing::TempFolder folder;
  const std::filesystem::path linked = folder.path() / "bracket.vxtl";
  {
    doc::Document source = doc::new_document();
    source.parts[0].name = "Bracket";
    // The linked file is made by the real save code with an empty journal, so that opening it
    // later goes through the normal reading path.
    auto saved = persist::save_document_file(source, doc::UndoJournal{}, persist::kInteractiveSave, std::nullopt);
    ASSERT_TRUE(saved);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // anything reads the file.
    std::ofstream(linked) << saved->text;
  }
  auto app = fresh_state();
  ok(app, "primitive", R"({"shape": "box", "width": 10, "depth": 10, "height": 10})");
  ok(app, "primitive", R"({"shape": "sphere", "radius": 4})");
  ok(app, "create_part", R"({"name": "Second"})");
  // Naming part 0 also makes it the active part, in place of the one just created. The
  // set_rollback call below names no part and so acts on this one.
  EXPECT_EQ(ok(app, "list_features", R"({"part": 0})")["rollback"], Json());
  ok(app, "set_rollback", R"({"index": 1})");
  EXPECT_EQ(ok(app, "list_features", "{}")["rollback"], 1);
  EXPECT_EQ(ok(app, "set_active", R"({"part": "Second"})"), json(R"({"mode": "part", "active_part": 1})"));
  // Null means no rollback is set: the 1 belonged to the first part and must not carry over to
  // Second.
  EXPECT_EQ(ok(app, "list_features", "{}")["rollback"], Json());

  // The linked part is put into the document directly, without a tool, and therefore without a
  // journal step. Its link holds the file's path and the name of the part inside that file.
  doc::Document with_link = *app.document;
  doc::Part bracket;
  bracket.name = "Bracket";
  bracket.link = doc::Link{linked.string(), "Bracket"};
  with_link.parts.push_back(std::move(bracket));
  *app.document = std::move(with_link);
  ok(app, "set_active", R"({"part": "Bracket"})");
  // Must stop the test when no path is set, since the next line dereferences it.
  ASSERT_TRUE(app.document_path);
  EXPECT_EQ(*app.document_path, linked);
  EXPECT_EQ(app.document->parts.size(), 1u);  // the linked file, in its own tab
}

TEST(ItemTools, NewDocumentTitleInBothLanguages) {
  for (bool en : {false, true}) {
    English lang(en);
    auto app = fresh_state();
    EXPECT_EQ(ok(app, "new_document", "{}"),
              json(en ? R"({"document": "Untitled"})" : R"({"document": "Sans titre"})"));
    // An untouched, unsaved document is replaced rather than kept in a tab.
    EXPECT_TRUE(app.background_documents->empty());
  }
}

}  // namespace
}  // namespace vx::tools

namespace vx::tools {
namespace {

// Adding a part or an assembly, renaming a part and its properties are steps that hold what changed:
// the saved file grows by little, not by a copy of the whole document per step, and undo and redo
// still give back each state, in the session and after the file is read again.
TEST(ItemTools, DocumentStepsHoldWhatChangedNotTheDocument) {
  auto app = fresh_state();
  std::string circles;
  // 400 circles make the sketch dominate the file size, so any step that copied the whole document
  // would show up clearly. Centres 3 apart with radius 1 keep the circles from touching.
  for (int i = 0; i < 400; ++i)
    circles += (i ? "," : "") + std::string(R"({"type": "circle", "center": [)") + std::to_string(i * 3) +
               R"(, 0], "radius": 1})";
  ok(app, "create_sketch", R"({"plane": "XY", "entities": [)" + circles + "]}");
  // A fatal assertion cannot be used in a lambda that returns a value, so a failed save is
  // reported and gives an empty string instead of being dereferenced.
  const auto saved = [&] {
    auto file = persist::save_document_file(*app.document, *app.journal, persist::kInteractiveSave, std::nullopt);
    EXPECT_TRUE(file);
    return file ? file->text : std::string();
  };
  // Measured after the sketch was made, so it already includes the circles and the step that
  // created them.
  const std::size_t before = saved().size();
  const doc::Document start = *app.document;
  const std::size_t steps = app.journal->done.size();

  ok(app, "create_part", R"({"name": "Bride"})");
  ok(app, "new_assembly", "{}");
  ok(app, "rename", R"({"part": 0, "name": "Socle"})");
  ok(app, "set_active", R"({"part": 0})");
  ok(app, "part_properties", R"({"designation": "Support"})");
  // Five calls but four steps: set_active only changes what is shown and records nothing.
  ASSERT_EQ(app.journal->done.size(), steps + 4);
  // Saved before the undo below, so the text carries all four steps as done. The size may grow by
  // a quarter at most: from 40000 bytes, it must stay under 50000. The nine copies come from four
  // steps with a before and an after each, plus the document itself.
  const std::string text = saved();
  // Each whole-document step held the 400 circles twice: nine copies in all.
  EXPECT_LT(text.size(), before + before / 4) << before << " -> " << text.size();

  // A full copy, because the undo and redo below change the live document it is compared with.
  const doc::Document edited = *app.document;
  ok(app, "undo", R"({"steps": 4})");
  EXPECT_EQ(app.document->parts, start.parts);
  EXPECT_TRUE(app.document->assemblies.empty());
  ok(app, "redo", R"({"steps": 4})");
  EXPECT_EQ(app.document->parts, edited.parts);
  EXPECT_EQ(app.document->assemblies, edited.assemblies);

  auto read = persist::read_document(text, std::nullopt, true);
  ASSERT_TRUE(read);
  // The streamed front() runs only when the check fails, that is, when there is at least one
  // warning to show.
  EXPECT_TRUE(read->warnings.empty()) << read->warnings.front();
  ASSERT_EQ(read->history.done.size(), steps + 4);
  // Undoes the steps on the document and history just read, with no application state. This shows
  // that the saved steps hold enough to restore the earlier document by themselves.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(doc::undo_history_step(read->history, read->document));
  EXPECT_EQ(read->document.parts.size(), 1u);
  EXPECT_EQ(read->document.parts[0].name, start.parts[0].name);
  EXPECT_EQ(read->document.parts[0].properties.designation, "");
  EXPECT_TRUE(read->document.assemblies.empty());
}

}  // namespace
}  // namespace vx::tools
