// The workspaces' command lists, and list_commands / run_command through the dispatcher.
#include <gtest/gtest.h>

#include <set>

#include "app/commands/run_command.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "app/state/render_state.hpp"
#include "app/view/section_view.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "tool_test_support.hpp"
#include "tools/args.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

using app::EditMode;
using app::WorkspaceTab;
namespace ac = app::app_command;

// A missing list is recorded as a failure and replaced by an empty one, so that loops over the
// result simply do nothing. Callers that index the result must ask for a tab the current mode
// offers.
std::vector<app::ToolEntry> commands_of(const app::AppState& app, WorkspaceTab tab) {
  auto list = app::workspace_commands(app, tab);
  EXPECT_TRUE(list);
  return list.value_or(std::vector<app::ToolEntry>{});
}

// Compares ids exactly, case included, and gives null when none matches. The pointer leads into
// the caller's list, so it must not be used once that list is reassigned or destroyed.
const app::ToolEntry* entry(const std::vector<app::ToolEntry>& list, std::string_view id) {
  for (const app::ToolEntry& e : list)
    if (e.id == id) return &e;
  return nullptr;
}

// A part with a sketch, so that the sketch-based tools are enabled.
app::AppState sketched_state() {
  auto app = fresh_state();
  // The sketch takes id 1, which is why the extrusion added on top of this state is expected to be
  // number 2.
  ok(app, "create_sketch",
     json(R"({"entities": [{"type": "rectangle", "corner": [0, 0], "width": 40, "height": 30}]})"));
  return app;
}

// A document holding one empty assembly, shown.
app::AppState assembly_state() {
  auto app = fresh_state();
  app.document->assemblies.push_back(doc::Assembly{});
  app.document->assemblies.back().name = "Top";
  // This is an index into document->assemblies, so it is valid only because the assembly was
  // pushed just before.
  app.active_assembly = 0;
  app.edit_mode = EditMode::Assembly;
  return app;
}

// A row without a count means that the tab offers no list at all, which is not the same as an
// empty list. One state serves all the rows, so each pass must set the mode and both flags again.
TEST(WorkspaceCommands, TheListFollowsTheModeAndTheTabs) {
  English en(true);
  struct Case {
    EditMode mode;
    bool render, simulation;
    WorkspaceTab tab;
    std::optional<std::size_t> count;
  };
  // The flags interact: in part mode the simulation flag alone gives 14 Simulation commands, but
  // with the render flag also on that tab has no list. The render flag likewise takes away the
  // Assembly tab's 15 commands and offers the 6 of Render.
  const Case cases[] = {
      {EditMode::Part, false, false, WorkspaceTab::Solid, 66},
      {EditMode::Part, false, false, WorkspaceTab::Surface, 54},
      {EditMode::Part, false, false, WorkspaceTab::Inspect, 32},
      {EditMode::Part, true, false, WorkspaceTab::Solid, 66},  // the part lists do not depend on the tab
      {EditMode::Part, false, false, WorkspaceTab::Assembly, std::nullopt},
      {EditMode::Part, false, false, WorkspaceTab::Form, std::nullopt},
      {EditMode::Part, false, false, WorkspaceTab::Render, std::nullopt},
      {EditMode::Part, true, false, WorkspaceTab::Render, 6},
      {EditMode::Part, false, true, WorkspaceTab::Simulation, 14},
      {EditMode::Part, true, true, WorkspaceTab::Simulation, std::nullopt},
      {EditMode::Assembly, false, false, WorkspaceTab::Assembly, 15},
      {EditMode::Assembly, true, false, WorkspaceTab::Assembly, std::nullopt},
      {EditMode::Assembly, true, false, WorkspaceTab::Render, 6},
      {EditMode::Assembly, false, false, WorkspaceTab::Solid, std::nullopt},
      {EditMode::Sketch, false, false, WorkspaceTab::Solid, std::nullopt},
      {EditMode::Sketch, false, false, WorkspaceTab::Sketch, 52},
      {EditMode::Sketch3d, false, false, WorkspaceTab::Sketch, 26},
      {EditMode::Form, false, false, WorkspaceTab::Form, 56},
      {EditMode::Form, false, false, WorkspaceTab::Sketch, std::nullopt},
      {EditMode::Drawing, false, false, WorkspaceTab::Drawing, std::nullopt},
  };
  auto app = fresh_state();
  for (const Case& c : cases) {
    app.edit_mode = c.mode;
    app.render_workspace = c.render;
    app.simulation_workspace = c.simulation;
    const auto list = app::workspace_commands(app, c.tab);
    // A failure prints the mode times 100 plus the tab, so mode 2 with tab 5 would read 205.
    SCOPED_TRACE(static_cast<int>(c.mode) * 100 + static_cast<int>(c.tab));
    // Stops the test on a mismatch, so the count below is read only when the row has one.
    ASSERT_EQ(list.has_value(), c.count.has_value());
    if (list) {
      EXPECT_EQ(list->size(), *c.count);
    }
  }
}

TEST(WorkspaceCommands, EveryListHasDistinctIdsAndItsOwnTexts) {
  for (bool en : {false, true}) {
    // Has to exist before the lists are built, so that both languages have their texts checked.
    English lang(en);
    for (const auto& list : {app::form_tool_entries(), app::appearance_tool_entries(), app::sketch_tool_entries(),
                             app::sketch3d_tool_entries(), app::simulation_tool_entries()}) {
      std::set<std::string> ids;
      for (const app::ToolEntry& e : list) {
        // The set refuses an id it already holds, and second is then false, which exposes a
        // duplicate within one list.
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_FALSE(e.label.empty()) << e.id;
        // The id must be the one derived from the command itself, otherwise a listed name and the
        // command it starts could drift apart.
        EXPECT_EQ(e.id, app::command_id(e.command));
        EXPECT_LE(e.category, 4);
      }
    }
  }
  English en(true);
  const auto form = app::form_tool_entries();
  // The two entries share the short label "Box", so only the id tells them apart. The assertion
  // also protects the dereferences that follow.
  ASSERT_TRUE(entry(form, "Form(Box)") && entry(form, "FormDisplay(Box)"));
  EXPECT_EQ(entry(form, "FormDisplay(Box)")->label, "Box mode");
  EXPECT_EQ(entry(form, "FormDisplay(Box)")->short_label, "Box");
  EXPECT_EQ(entry(form, "Form(Box)")->short_label, "Box");
  const auto sketch3d = app::sketch3d_tool_entries();
  ASSERT_TRUE(entry(sketch3d, "Sketch3dFix(true)") && entry(sketch3d, "Sketch3dFix(false)"));
  EXPECT_EQ(entry(sketch3d, "Tool3(Measure)")->description,
            "Click one or two items: measures are shown in the inspector.");
  const auto sketch = app::sketch_tool_entries();
  const app::ToolEntry* brk = entry(sketch, "SketchTool(Break)");
  ASSERT_TRUE(brk);
  EXPECT_EQ(brk->icon, "g/brk-a");
  EXPECT_EQ(brk->overlay, "g/brk-b");
  EXPECT_EQ(entry(sketch, "Constrain(Tangent)")->description, "A circle and a line, or two circles");
  const auto simulation = app::simulation_tool_entries();
  // Positions are pinned here, not just presence: inserting an entry before the contact shifts
  // both indices.
  EXPECT_EQ(simulation[5].id, "Simulation(Add(Contact))");
  EXPECT_EQ(simulation[6].id, "Simulation(Add(LocalSize))");
  // Only the short label changes in the result; the full label still equals the source entry's.
  EXPECT_EQ(app::with_short_label(*brk, "Br").short_label, "Br");
  EXPECT_EQ(app::with_short_label(*brk, "Br").label, brk->label);
}

TEST(WorkspaceCommands, PartListsFollowTheHistoryAndTheSelection) {
  English en(true);
  auto app = fresh_state();
  auto solid = commands_of(app, WorkspaceTab::Solid);
  EXPECT_EQ(solid[0].id, "sketch");
  // With no plane chosen yet, the sketch entry first asks for one.
  EXPECT_TRUE(std::holds_alternative<ac::PickSketchPlane>(solid[0].command));
  // Tools that lack a sketch stay in the list and are merely disabled, so the lookup still finds
  // them.
  for (const char* id : {"Extrude", "Revolve", "Solid(Sweep)", "Solid(Rib)", "Solid(Web)", "Solid(Emboss)"})
    EXPECT_FALSE(entry(solid, id)->enabled) << id;
  for (const char* id : {"Solid(Loft)", "Solid(Pipe)", "Solid(Hole)", "Solid(Thread)", "Fillet", "Primitive:Box"})
    EXPECT_TRUE(entry(solid, id)->enabled) << id;
  EXPECT_EQ(entry(solid, "Solid(Coil)")->description, "Coil: pick an axis, a straight edge or a cylindrical face");
  EXPECT_EQ(entry(solid, "Construct(OffsetPlane)")->label, "Offset Plane");

  // A chosen plane keeps the id "sketch" but swaps the command behind it from PickSketchPlane to
  // NewSketch. The list must be fetched again, since the earlier one still carries the old
  // command.
  app.commands.sketch_plane = doc::BasePlane::XY;
  solid = commands_of(app, WorkspaceTab::Solid);
  EXPECT_EQ(solid[0].id, "sketch");
  EXPECT_EQ(solid[0].command, app::AppCommand{ac::NewSketch{}});

  auto sketched = sketched_state();
  // One sketch is enough to enable the whole Solid tab.
  for (const app::ToolEntry& e : commands_of(sketched, WorkspaceTab::Solid)) EXPECT_TRUE(e.enabled) << e.id;

  // Only the primitives' ids follow the language.
  std::vector<std::string> english_ids, french_ids;
  for (const app::ToolEntry& e : commands_of(sketched, WorkspaceTab::Solid)) english_ids.push_back(e.id);
  {
    // Nested within the English guard, so French applies to this block alone.
    English fr(false);
    for (const app::ToolEntry& e : commands_of(sketched, WorkspaceTab::Solid)) french_ids.push_back(e.id);
  }
  // The loop reads both lists with one index, so unequal lengths must stop the test here.
  ASSERT_EQ(english_ids.size(), french_ids.size());
  for (std::size_t i = 0; i < english_ids.size(); ++i)
    if (!english_ids[i].starts_with("Primitive:")) {
      EXPECT_EQ(english_ids[i], french_ids[i]);
    }
  // The same position holds "Primitive:Box" in English and "Primitive:Boite" in French, so looking
  // up a primitive by exact id depends on the language in force.
  EXPECT_EQ(english_ids[18], "Primitive:Box");
  EXPECT_EQ(french_ids[18], "Primitive:Boite");
}

TEST(WorkspaceCommands, AssemblyEntriesNeedAnAssembly) {
  auto app = assembly_state();
  for (const app::ToolEntry& e : commands_of(app, WorkspaceTab::Assembly)) {
    // These five act on a component, and the assembly is empty, so they are off while the rest are
    // on.
    const bool needs_component =
        e.id == "Duplicate" || e.id == "Remove" || e.id == "SavePartAs" || e.id == "Unlink" || e.id == "EditInPlace";
    EXPECT_EQ(e.enabled, !needs_component) << e.id;
  }
  // Only index 0 exists, so 3 designates no assembly. The list is still returned, with Properties
  // as its only enabled entry.
  app.active_assembly = 3;
  for (const app::ToolEntry& e : commands_of(app, WorkspaceTab::Assembly))
    EXPECT_EQ(e.enabled, e.id == "Properties") << e.id;
}

TEST(CommandTools, ListCommandsByWorkspaceAndSearch) {
  English en(true);
  auto app = fresh_state();
  // Without a workspace the part tabs and the assembly are joined. workspace_commands gives 66,
  // 54, 32 and 15 entries for them; each loses two here, making 64 + 52 + 30 + 13 = 159 rows.
  Json all = ok(app, "list_commands", "{}");
  EXPECT_EQ(all["mode"], "part");
  // Three part tabs without their two file commands each, then the 13 assembly commands.
  EXPECT_EQ(all["commands"].size(), 64u + 52u + 30u + 13u);
  EXPECT_EQ(all["commands"][0], json(R"({"command": "sketch", "label": "Sketch", "workspace": "solid",
                                          "enabled": true})"));
  EXPECT_TRUE(all["note"].get<std::string>().starts_with("Part commands exist in part mode only")) << all["note"];
  for (const Json& c : all["commands"]) EXPECT_NE(c["command"], "ImportFeature");

  // The search ignores case, and a command present in two tabs gives one row per tab,
  // distinguished by the workspace field.
  Json fillets = ok(app, "list_commands", R"({"search": "FILLET"})")["commands"];
  ASSERT_EQ(fillets.size(), 2u);
  EXPECT_EQ(fillets[0]["workspace"], "solid");
  EXPECT_EQ(fillets[1]["workspace"], "surface");
  // The label is searched too.
  EXPECT_EQ(ok(app, "list_commands", R"({"search": "offset plane"})")["commands"].size(), 3u);

  EXPECT_EQ(call(app, "list_commands", R"({"workspace": "assembly", "search": 4})"), "error: search: text expected, 4");
  Json assembly = ok(app, "list_commands", R"({"workspace": "assembly"})")["commands"];
  ASSERT_EQ(assembly.size(), 13u);
  // Assembly commands are listed from part mode too, but with no assembly to act on they are all
  // off.
  for (const Json& c : assembly) EXPECT_FALSE(c["enabled"].get<bool>()) << c;
  EXPECT_EQ(ok(app, "list_commands", R"({"workspace": "inspect"})")["commands"].size(), 30u);
  // Workspace names are matched with their case, unlike the search text, so "Solid" is refused
  // where "solid" is accepted.
  EXPECT_EQ(call(app, "list_commands", R"({"workspace": "Solid"})"), "error: unknown workspace: Solid");
  EXPECT_EQ(call(app, "list_commands", R"({"workspace": "drawing"})"), "error: unknown workspace: drawing");
  EXPECT_TRUE(ok(app, "list_commands", R"({"workspace": "form"})")["commands"].empty());  // Form mode only

  auto shown = assembly_state();
  Json listed = ok(shown, "list_commands", "{}");
  EXPECT_EQ(listed["mode"], "assembly");
  // The 13 assembly commands, then the eight add-mate commands, off until two elements are picked.
  ASSERT_EQ(listed["commands"].size(), 13u + 8u);
  EXPECT_EQ(listed["commands"][0], json(R"({"command": "InsertNewPart", "label": "New part in the assembly",
                                             "workspace": "assembly", "enabled": true})"));
  // The assembly commands fill rows 0 to 12, so the mates start at 13 and end at 20. The raw
  // string needs its x delimiter because the id ends in a parenthesis followed by a quote, which
  // would close a plain one.
  EXPECT_EQ(listed["commands"][13], json(R"x({"command": "Mate(Coincident)", "label": "Joint Coincident",
                                                "workspace": "assembly", "enabled": false})x"));
  // The id spells out the command's value, here a distance of 0.0, and the whole text is needed to
  // name this mate.
  EXPECT_EQ(listed["commands"][16]["command"], "Mate(Distance(0.0))");
  EXPECT_EQ(listed["commands"][20]["label"], "Joint Tangent");
  // A known workspace that the current mode does not offer answers with an empty array; only an
  // unrecognised name is an error.
  EXPECT_EQ(ok(shown, "list_commands", R"({"workspace": "solid"})")["commands"], Json::array());
}

// Two refusals are kept apart: a name that the mode does not list, and a listed command that is
// disabled. "extrude" is found despite its lower case, then refused for want of a sketch, and that
// message shows the label instead of the id.
TEST(CommandTools, RunCommandRefusals) {
  auto app = fresh_state();
  struct Case {
    const char* args;
    std::string error;
  };
  const Case cases[] = {
      {"{}", missing_argument_error("command")},
      {R"({"command": 3})", "command : texte attendu, 3"},
      {R"({"command": "Export"})", "commande inconnue ou absente du mode part : Export (list_commands)"},
      {R"({"command": "ImportDocument"})",
       "commande inconnue ou absente du mode part : ImportDocument (list_commands)"},
      {R"({"command": "extrude"})", "commande indisponible : Extrusion (selection ou esquisse manquante)"},
      {R"({"command": "InsertNewPart"})",
       "commande indisponible : Nouvelle piece dans l'assemblage (selection ou esquisse manquante)"},
  };
  for (const Case& c : cases) EXPECT_EQ(call(app, "run_command", c.args), "error: " + c.error) << c.args;
  // A refused command must leave no step to undo.
  EXPECT_TRUE(app.journal->done.empty());
}

TEST(CommandTools, RunCommandSectionStartsOnXzAndWaitsForAPlane) {
  auto app = fresh_state();
  (void)ok(app, "run_command", R"({"command": "section"})");
  // The section starts at once on a default plane while the flag below waits for the user to pick
  // another.
  EXPECT_EQ(app.section.plane, (doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}}));
  EXPECT_TRUE(app.commands.plane_pick_for_section);
  (void)ok(app, "run_command", R"({"command": "section"})");
  // Running the command a second time switches the section off by clearing its plane.
  EXPECT_FALSE(app.section.plane);
}

TEST(CommandTools, RunCommandReportsWhatChanged) {
  English en(true);
  auto app = sketched_state();
  // Counted after the sketch is made, so the single extra step checked below belongs to the
  // extrusion alone.
  const std::size_t steps = app.journal->done.size();
  Json extrude = ok(app, "run_command", R"({"command": "EXTRUDE"})");
  // The name was sent in capitals, but the answer gives the id as it is listed.
  EXPECT_EQ(extrude["command"], "Extrude");
  EXPECT_EQ(extrude["changed"], true);
  EXPECT_EQ(extrude["mode"], "part");
  EXPECT_EQ(extrude["dialog"], json(R"({"id": 2, "name": "Extrusion1"})"));  // the new feature's, open
  ASSERT_EQ(extrude["created"].size(), 1u);
  EXPECT_EQ(extrude["created"][0]["type"], "Extrude");
  EXPECT_EQ(extrude["created"][0]["id"], 2);
  EXPECT_EQ(extrude["created"][0]["feature"]["Extrude"]["depth"], 10.0);
  EXPECT_EQ(app.journal->done.size(), steps + 1);

  Json box = ok(app, "run_command", R"({"command": "primitive:box"})");
  // Covers this call only: the extrusion created by the previous call is not reported again.
  ASSERT_EQ(box["created"].size(), 1u);
  EXPECT_EQ(box["created"][0]["type"], "Primitive");
  EXPECT_EQ(box["created"][0]["feature"]["Primitive"]["shape"], json(R"({"Box": {"width": 20.0, "depth": 20.0,
                                                                                "height": 10.0}})"));

  // A panel command changes no document.
  Json parameters = ok(app, "run_command", R"({"command": "parameters"})");
  EXPECT_EQ(parameters["changed"], false);
  EXPECT_EQ(parameters["created"], Json::array());
  EXPECT_TRUE(app.commands.parameters_open);
}

// A feature a tool adds comes as the window's own insertions do: selected, no body selected and noted as
// just added, so that the dialog opening on it takes the whole creation back on a discard; the view is
// left as the call framed it.
TEST(CommandTools, AFeatureAToolAddsIsTakenBackByItsDialogsDiscard) {
  auto app = fresh_state();
  // Set beforehand so that finding it false later proves that the tool cleared it.
  app.body_selected = true;
  // Taken before the tool runs: the just-added note must carry this journal length, and a discard
  // must return to it.
  const std::size_t before = app.journal->done.size();
  const Json added = ok(app, "primitive", R"({"shape": "box", "width": 5, "depth": 4, "height": 2})");
  ASSERT_TRUE(app.selected_feature);
  const doc::FeatureId id = *app.selected_feature;
  EXPECT_EQ(added["id"], id.value);
  EXPECT_FALSE(app.body_selected);
  EXPECT_EQ(app.dialog->just_added, (app::JustAdded{id, before, true}));
  // Opening the dialog turns the note into is_new and control_added, the state in which the
  // discard below is tried.
  ASSERT_TRUE(app::open_feature_dialog(app, id));
  EXPECT_TRUE(app.dialog->is_new);
  EXPECT_TRUE(app.dialog->control_added);
  app::apply_dialog_answer(app, app::DialogAnswer::Discard);
  EXPECT_FALSE(doc::find_feature(app.document->parts[0], id));
  // The journal returns to its earlier length, so the discard removes the creation step and does
  // not add a deletion after it.
  EXPECT_EQ(app.journal->done.size(), before);
}

// The analyses and the render gallery have their state here; the other render actions are the window's.
TEST(CommandTools, AnalysisAndRenderCommands) {
  auto app = fresh_state();
  // The analysis command is still found with the render workspace on, and the reported mode stays
  // "part".
  app.render_workspace = true;
  const std::string answer = call(app, "run_command", R"x({"command": "Analysis(Curvature)"})x");
  EXPECT_EQ(json(answer), json(R"x({"command": "Analysis(Curvature)", "changed": false, "created": [],
                                     "dialog": null, "mode": "part"})x"));
  ASSERT_TRUE(app.surface_analysis);
  EXPECT_EQ(app.surface_analysis->kind, app::AnalysisKind::Curvature);
  EXPECT_TRUE(app.commands.side_panel_requested);
  // Moved off its default so that the next switch shows whether the value carries over: Draft must
  // start again at 1.0, not keep 3.0.
  app.surface_analysis->min_angle = 3.0;
  ok(app, "run_command", R"x({"command": "analysis(draft)"})x");
  EXPECT_EQ(app.surface_analysis->kind, app::AnalysisKind::Draft);
  EXPECT_EQ(app.surface_analysis->min_angle, 1.0);
  // Asking for the kind already shown turns the analysis off, whereas the earlier change from
  // Curvature to Draft replaced it.
  ok(app, "run_command", R"x({"command": "Analysis(Draft)"})x");
  EXPECT_FALSE(app.surface_analysis);

  // Called directly, without the dispatcher, so the result and its error can be examined as
  // values.
  EXPECT_TRUE(app::run_app_command(app, ac::Render{app::RenderAction::Gallery}));
  EXPECT_TRUE(app.render->gallery_open);
  const auto live = app::run_app_command(app, ac::Render{app::RenderAction::Live});
  ASSERT_FALSE(live);
  // Reads the French text from the error itself, so no language guard is involved.
  EXPECT_EQ(live.error().text.fr, "commande non disponible : Render(Live)");
}

TEST(CommandTools, NewSketch3dOpensItsEditor) {
  auto app = fresh_state();
  Json sketch = ok(app, "run_command", R"({"command": "NewSketch3d"})");
  // Creating the sketch also enters its editor, so the mode reported is the one after the command.
  EXPECT_EQ(sketch["mode"], "sketch3d");
  EXPECT_EQ(sketch["changed"], true);
  ASSERT_EQ(sketch["created"].size(), 1u);
  EXPECT_EQ(sketch["created"][0]["type"], "Sketch3d");
  EXPECT_EQ(sketch["created"][0]["name"], "Esquisse3D1");
  ASSERT_TRUE(app.editing_feature);
  // The feature being edited must be the one just reported, or later edits would go to another
  // feature.
  EXPECT_EQ(app.editing_feature->value, sketch["created"][0]["id"].get<std::uint32_t>());
  // The 3D sketch's rows (its 26 tools, 11 relations and 8 dimensions) and the assembly's 13.
  Json listed = ok(app, "list_commands", "{}");
  EXPECT_EQ(listed["mode"], "sketch3d");
  // The sum is 58 rows; the part tabs contribute none while the 3D sketch is being edited.
  EXPECT_EQ(listed["commands"].size(), 26u + 11u + 8u + 13u);
  // Extrude is treated as absent here, not as disabled, so the message is the one for an unlisted
  // name.
  EXPECT_EQ(call(app, "run_command", R"({"command": "Extrude"})"),
            "error: commande inconnue ou absente du mode sketch3d : Extrude (list_commands)");
}

}  // namespace
}  // namespace vx::tools
