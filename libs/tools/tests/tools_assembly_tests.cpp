/*
 * Calls the assembly tools by name with JSON arguments, then checks their answers and what they
 * leave in the document, the undo journal, the assembly state and the status line. A test builds
 * its state in memory or writes documents into a temporary folder and opens them, then sends its
 * requests through `call`. The state carries over between calls: set_active or an "assembly"
 * argument shows an assembly, and later calls without that argument act on the one shown, so the
 * order of calls within a test matters. Solving runs as a job, which some tests start and wait for
 * themselves. Messages are compared as text, so the tests that check them open a LanguageScope
 * first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>

#include "app/assembly/assembly_motion.hpp"
#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/documents/file_actions.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/render/render_collect.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/state/open_document.hpp"
#include "app/state/render_state.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/records/record_entries.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "materials/picture.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/document_io.hpp"
#include "record/record.hpp"
#include "render/viewport.hpp"
#include "testing/temp_folder.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

using namespace features::testing;

// The parse result is dereferenced without a check, so the text must be valid JSON. It serves for
// the arguments of a call and for expected answers alike.
Json args(std::string_view text) { return *record::parse(text); }

// "Top": a grounded plate and a shaft above it; "Holder" holds "Top". With `steel`, the plate is
// steel of 7850 kg/m³.
app::AppState tool_state(bool steel = false) {
  // The document is filled in directly instead of through the tools, so ids, names and counters
  // have to agree by hand. No journal step comes from this, which lets a test compare the
  // journal's size with the number of changes it made itself.
  doc::Document d = doc::new_document();
  // The order fixes the indices used below and in the tests: part 0 is the plate, part 1 the
  // shaft. The component sources refer to parts by these indices, not by name.
  d.parts = {plate(), shaft()};
  d.parts[0].name = "Plate";
  if (steel) d.parts[0].material = doc::Material{"Steel", 7850};
  d.parts[1].name = "Shaft";
  doc::Assembly top;
  top.name = "Top";
  // Component ids are 1 and 2, and tests address them by these numbers. The rotation is a
  // quaternion with its scalar last, so {0, 0, 0, 1} means no turn. The last field grounds the
  // plate, which leaves the shaft as the component a solve can move.
  top.components = {doc::Component{{1}, "Plate:1", doc::component_source::Part{0}, {{0, 0, 0}, {0, 0, 0, 1}}, true},
                    doc::Component{{2}, "Shaft:1", doc::component_source::Part{1}, {{0, 0, 50}, {0, 0, 0, 1}}, false}};
  // One past the highest id in use. The tests count on it: the first component added to "Top" gets
  // id 3.
  top.next_component = 3;
  doc::Assembly holder;
  holder.name = "Holder";
  // Assembly{0} is an index into the list assigned below, so "Top" has to come first there. This
  // nesting also makes "Holder" unfit as a component of "Top", since it would then contain itself.
  holder.components = {doc::Component{{1}, "Top:1", doc::component_source::Assembly{0}, {{}, {0, 0, 0, 1}}, true}};
  holder.next_component = 2;
  d.assemblies = {top, holder};
  return app::init_app_state(doc::Settings{}, d);
}

// Every tool request of these tests goes through here. The result holds either the JSON answer or
// an error text, so callers test it before they dereference it, or compare `.error()` when they
// expect a refusal.
control::ToolResult call(app::AppState& app, std::string_view tool, std::string_view a) {
  return control_dispatch(app, tool, args(a));
}

TEST(AssemblyTools, InfoShowsTheNamedAssembly) {
  // The messages compared below are the English ones. The scope must be open before the calls,
  // because the texts are made while a tool runs.
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  // With no assembly shown yet and none named, the tool has nothing to act on. The same call with
  // empty arguments succeeds at the end of the test, once "Top" has been shown by naming it.
  EXPECT_EQ(call(app, "assembly_info", "{}").error(), "no assembly shown (set_active assembly=...)");
  EXPECT_EQ(call(app, "assembly_info", R"({"assembly": "Nope"})").error(), "assembly not found : \"Nope\"");
  auto info = call(app, "assembly_info", R"({"assembly": "Top"})");
  ASSERT_TRUE(info) << info.error();
  // The answer gives the index in the document's list, where "Top" comes before "Holder".
  EXPECT_EQ((*info)["index"], 0);
  EXPECT_EQ((*info)["components"].size(), 2u);
  EXPECT_EQ((*info)["components"][0]["rotation"], args("[0.0, 0.0, 0.0, 1.0]"));
  EXPECT_EQ((*info)["components"][1]["source"]["name"], "Shaft");
  EXPECT_EQ((*info)["mates"], Json::array());
  // Naming an assembly in a request that reads also shows it: the edit mode changes, and later
  // calls may leave the name out.
  EXPECT_EQ(app.edit_mode, app::EditMode::Assembly);
  // Showing an assembly computes it: once its job is done, the info gives the solve's status.
  app::wait_assembly_jobs(app);
  info = call(app, "assembly_info", "{}");
  ASSERT_TRUE(info) << info.error();
  EXPECT_TRUE((*info)["status"].is_string()) << (*info)["status"].dump();
}

// The window's state names the picked component, and counts the assembly's job as work under way.
TEST(AssemblyTools, UiStateNamesThePickedComponentAndWaitsOnTheJob) {
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  // Started by hand and not waited for, so that the next request finds the job still counted as
  // work under way.
  app::start_assembly_jobs(app);
  auto busy = call(app, "get_ui_state", "{}");
  ASSERT_TRUE(busy);
  EXPECT_EQ((*busy)["busy"], true);
  // Without a selection the field is present and null, it is not left out.
  EXPECT_EQ((*busy)["component"], Json());
  app::wait_assembly_jobs(app);
  // The selection is written straight into the state, as there is no view to click in. The id is
  // the component's own, 2, not its place in the list.
  app.assembly->selected_component = doc::ComponentId{2};
  auto picked = call(app, "get_ui_state", "{}");
  ASSERT_TRUE(picked);
  EXPECT_EQ((*picked)["busy"], false);
  EXPECT_EQ((*picked)["component"], 2);
}

// While a mate is driven, the tools that read answer the assembly as recorded and leave the drive running,
// its driven placements back in the document; a tool that changes the assembly ends it first and starts from
// what was recorded.
TEST(AssemblyTools, ReadsLeaveADriveRunningAndAnswerTheRecordedAssembly) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state(true);
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  // The job started by showing the assembly is finished first, so its result cannot arrive in the
  // middle of the steps below.
  app::wait_assembly_jobs(app);
  // The plate's top at 10, the shaft's bottom at 50: measured 40.
  auto mate = call(app, "add_mate",
                   R"({"kind": "distance", "a": {"component": 1, "face": "F2/end"}, "b": {"component": [2], "face": "F2/start"}})");
  ASSERT_TRUE(mate) << mate.error();
  // Ends a motion that may be running after the mate was added. The copy taken next has to be the
  // assembly at rest, since the later checks use it as the recorded one.
  app::end_assembly_motion(app);
  // A copy, not a reference: the drive rewrites the placements and the mate's value in the
  // document itself, and the comparisons need the values from before.
  const doc::Assembly recorded = app.document->assemblies[0];
  const std::size_t steps = app.journal->done.size();
  ASSERT_TRUE(app::start_joint_drive(app, recorded.mates[0].id));
  // The step takes the time as an argument, so the test hands it a moment two seconds after the
  // start instead of sleeping. The result is the same however slow the machine is.
  ASSERT_TRUE(app::step_assembly_motion(app, app.assembly->joint_drive->started + std::chrono::seconds(2)));
  const doc::Assembly driven = app.document->assemblies[0];
  ASSERT_EQ(driven.mates[0].kind, (doc::MateKind{doc::mate_kind::Distance{80}}));  // 0 .. 80, its end at 2 s
  // Makes sure the drive has really moved the shaft. If the driven and recorded placements were
  // equal, the checks below could not tell which of them a tool had answered.
  ASSERT_NE(driven.components[1].transform, recorded.components[1].transform);

  // The document is compared after each tool, so one that put the recorded assembly in place for
  // its answer and did not bring the driven one back is caught under its own name.
  for (const std::string_view tool : {"assembly_info", "get_assembly_json", "mass_properties", "get_history"}) {
    SCOPED_TRACE(tool);
    auto read = call(app, tool, "{}");
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(app.assembly->joint_drive);
    EXPECT_EQ(app.document->assemblies[0], driven);
  }
  auto info = call(app, "assembly_info", "{}");
  ASSERT_TRUE(info);
  // The document holds 80 at this moment, yet the answer says 40, the value recorded before the
  // drive began.
  EXPECT_EQ((*info)["mates"][0]["kind"]["Distance"], 40.0);
  EXPECT_EQ((*info)["components"][1]["translation"][2], recorded.components[1].transform.translation[2]);
  auto json = call(app, "get_assembly_json", "{}");
  ASSERT_TRUE(json);
  // The whole record is compared, so a driven value left in any field of the answer would show.
  EXPECT_EQ(*json, doc::assembly_to_value_app(recorded));
  // Neither the drive nor the reads are edits, so the count is still the one taken before the
  // drive.
  EXPECT_EQ(app.journal->done.size(), steps);

  // The value changed through a tool: the drive ends and the change is made on the recorded assembly.
  ASSERT_TRUE(call(app, "update_mate", "{\"mate\": " + std::to_string(recorded.mates[0].id) + ", \"value\": 30}"));
  EXPECT_FALSE(app.assembly->joint_drive);
  EXPECT_EQ(app.document->assemblies[0].mates[0].kind, (doc::MateKind{doc::mate_kind::Distance{30}}));
  // Exactly one more step, for the new value. Ending the drive adds none, so a single undo takes
  // back the change of value and not a stretch of motion.
  EXPECT_EQ(app.journal->done.size(), steps + 1);
}

TEST(AssemblyTools, AddComponentSourcesPlacementAndRefusals) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  // The assembly may be given by its index as well as by its name, 0 being "Top".
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": 0})"));
  // "Holder" already contains "Top", so placing it in "Top" would make a loop. The check has to
  // look through the nested assemblies, as "Holder" is not "Top" itself.
  EXPECT_EQ(call(app, "add_component", R"({"subassembly": "Holder"})").error(), "an assembly cannot contain itself");
  EXPECT_EQ(call(app, "add_component", "{}").error(), "missing argument : part | subassembly");
  // The two refused calls left nothing behind: there are still the plate and the shaft.
  EXPECT_EQ(app.document->assemblies[0].components.size(), 2u);

  // Both given: the part wins.
  auto both = call(app, "add_component", R"({"part": "Shaft", "subassembly": "Holder"})");
  ASSERT_TRUE(both) << both.error();
  // Id 3 comes from the counter set in tool_state. The number in the name is counted separately,
  // per source: "Shaft:1" exists, so the new instance is "Shaft:2".
  EXPECT_EQ((*both)["id"], 3);
  EXPECT_EQ((*both)["name"], "Shaft:2");

  const std::size_t steps = app.journal->done.size();
  auto placed = call(app, "add_component", R"({"part": 0, "position": [10, 0, 0]})");
  ASSERT_TRUE(placed) << placed.error();
  EXPECT_EQ((*placed)["translation"], args("[10.0, 0.0, 0.0]"));
  // Giving a position costs two steps, one for the insertion and one for the placement, so they
  // can be undone one at a time.
  EXPECT_EQ(app.journal->done.size(), steps + 2);
  // The first undo takes back only the placement. The plate is still there as the fourth
  // component, after the two of the start and "Shaft:2", but no longer at (10, 0, 0).
  app::undo(app);
  EXPECT_EQ(app.document->assemblies[0].components.size(), 4u);
  EXPECT_NE(app.document->assemblies[0].components[3].transform.translation, (doc::Vec3{10, 0, 0}));
  // The second undo takes back the insertion, which brings the count from four to three.
  app::undo(app);
  EXPECT_EQ(app.document->assemblies[0].components.size(), 3u);

  // The position is looked at after the part has been inserted. The call answers with an error,
  // and the count still goes from three to four.
  EXPECT_EQ(call(app, "add_component", R"({"part": 0, "position": "here"})").error(), "position : [x, y, z] expected");
  EXPECT_EQ(app.document->assemblies[0].components.size(), 4u);  // inserted, not placed
}

TEST(AssemblyTools, AddMateReferencesMeasuresAndErrors) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  // The two references use the two accepted forms of a component: a bare id here, and a path of
  // ids in the next one. For a top-level component they mean the same.
  const std::string top = R"({"component": 1, "face": "F2/end"})";
  const std::string bottom = R"({"component": [2], "face": "F2/start"})";
  // The fields are pieces of JSON text, not values: `kind` carries its own quotes, and an empty
  // `b` leaves the key out of the request altogether.
  struct Case {
    std::string a, b, kind, error;
  };
  // Each row breaks one thing and leaves the rest valid, so the error can come from that alone.
  // The kind is matched with its case, so "Distance" is unknown. 4294967296 is 2^32, one more than
  // a 32-bit id can hold; cut to 32 bits it would turn into 0. Face 6 is one past the end, as the
  // plate's six faces are numbered 0 to 5.
  const std::vector<Case> cases{
      {top, bottom, "\"Distance\"", "unknown constraint : Distance"},
      {top, "", "\"distance\"", "missing argument : b"},
      {top, R"({"component": 1, "face": "F2/start"})", "\"coincident\"", "both elements are on the same component"},
      {R"({"component": 4294967296, "face": 0})", bottom, "\"coincident\"", "invalid component id : 4294967296"},
      {R"({"component": -1, "face": 0})", bottom, "\"coincident\"", "invalid component id : -1"},
      {R"({"component": 9, "face": 0})", bottom, "\"coincident\"", "composant introuvable : [9]"},
      {R"({"component": 1})", bottom, "\"coincident\"", "missing argument : face | edge"},
      {R"({"component": 1, "edge": 2.5})", bottom, "\"coincident\"", "edge : index expected, 2.5"},
      {R"({"component": 1, "face": 6})", bottom, "\"coincident\"", "face not found : 6"},
      {"{}", bottom, "\"coincident\"", "missing argument : component"},
  };
  for (const Case& c : cases) {
    std::string text = "{\"kind\": " + c.kind + ", \"a\": " + c.a;
    if (!c.b.empty()) text += ", \"b\": " + c.b;
    text += "}";
    auto r = call(app, "add_mate", text);
    // An ASSERT, since `error()` is read next and a result that succeeded has none. The text is
    // printed to show which row failed.
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), c.error) << text;
  }
  // None of the refused requests left a mate, not even a partly filled one.
  EXPECT_TRUE(app.document->assemblies[0].mates.empty());

  // No value: the distance measured now (the plate's top at 10, the shaft's bottom at 50).
  auto measured = call(app, "add_mate", "{\"kind\": \"distance\", \"a\": " + top + ", \"b\": " + bottom + "}");
  ASSERT_TRUE(measured) << measured.error();
  // 50 - 10 = 40. Taking the measured value means that adding the mate asks for no movement.
  EXPECT_EQ(app.document->assemblies[0].mates.back().kind, (doc::MateKind{doc::mate_kind::Distance{40}}));
  // A distance between two faces fixes the gap but still lets the shaft slide along the plate and
  // turn, so the assembly is not fully held.
  EXPECT_EQ((*measured)["status"], "underconstrained");
  // The same two faces cannot be 40 and 5 apart at once, so this mate contradicts the one before.
  // The tool still accepts it and reports the contradiction as the status of the solve; it is not
  // an error of the call.
  auto five =
      call(app, "add_mate", "{\"kind\": \"distance\", \"value\": 5, \"a\": " + top + ", \"b\": " + bottom + "}");
  ASSERT_TRUE(five);
  EXPECT_EQ((*five)["status"], "conflict");

  // The stored form is taken as it is, even for a component that does not exist: the solve names
  // the mate and goes on.
  auto dangling =
      call(app, "add_mate",
           R"({"kind": "coincident", "a": {"path": [77], "element": {"Face": {"name": "F1", "hint": [0, 0, 0]}}},
                           "b": )" +
               bottom + "}");
  ASSERT_TRUE(dangling) << dangling.error();
  // The solve's result is already in the state when add_mate returns, so no wait is needed here.
  ASSERT_TRUE(app.assembly->last_solve);
  const auto& errors = app.assembly->last_solve->errors;
  ASSERT_FALSE(errors.empty());
  // The error pairs the mate's id with the reason. The id comes from the answer, so the test does
  // not depend on how many mates were added before.
  const std::pair<std::uint32_t, std::string> expected{(*dangling)["id"].get<std::uint32_t>(), "component not found"};
  EXPECT_EQ(errors.back(), expected);
}

// The shown assembly's job solves the mates and writes the placements back: a save waits for it.
TEST(AssemblyTools, SavingTheShownAssemblyWaitsForItsSolve) {
  vx::testing::TempFolder folder;
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  ASSERT_TRUE(call(app, "add_mate",
                   R"({"kind": "distance", "value": 5, "a": {"component": 1, "face": "F2/end"},
                       "b": {"component": 2, "face": "F2/start"}})"));
  // The solved height is read back, not written out as a number, so the test holds whatever side
  // of the plate the solver settles on.
  const double solved = app.document->assemblies[0].components[1].transform.translation[2];
  // Moved behind the solver's back; the job started now puts the shaft back where the mate wants it.
  app.document->assemblies[0].components[1].transform.translation[2] = 80;
  // Started after the shaft was moved to 80, so that this job works from the wrong height. A save
  // that did not wait for it would write 80.
  app::start_assembly_jobs(app);
  const auto path = folder.path() / "top.vxtl";
  ASSERT_TRUE(call(app, "save_document", R"({"path": ")" + path.string() + R"("})"));
  // The file is read back, because the document in memory could be right even when the text had
  // been written too early.
  auto reopened = persist::read_document_file(path);
  ASSERT_TRUE(reopened);
  // The height comes out of a second solve, from another starting point, so it is compared within
  // a tolerance and not for equality.
  EXPECT_NEAR(reopened->document.assemblies[0].components[1].transform.translation[2], solved, 1e-6);
}

TEST(AssemblyTools, MoveComponentRelativeAbsoluteTurnsAndErrors) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  // A path of two ids points inside a sub-assembly. Moving that component would change the nested
  // assembly itself, so only a path of one id, or a bare id, is taken.
  EXPECT_EQ(call(app, "move_component", R"({"component": [1, 2]})").error(), "component : a top-level component");
  EXPECT_EQ(call(app, "move_component", R"({"component": 8})").error(), "composant introuvable : 8");
  // An axis of length zero gives no direction to turn about and cannot be normalised, so it is
  // refused before anything moves.
  EXPECT_EQ(call(app, "move_component", R"({"component": 2, "rotation": {"axis": [0, 0, 0], "angle": 5}})").error(),
            "rotation.axis : zero direction");
  EXPECT_EQ(call(app, "move_component", R"({"component": 2, "rotation": {"angle": 5}})").error(),
            "missing argument : rotation.axis");
  // The axis is valid here, so the refusal comes from the angle alone.
  EXPECT_EQ(call(app, "move_component", R"({"component": 2, "rotation": {"axis": [0, 0, 1], "angle": "x"}})").error(),
            "angle : number expected");
  ASSERT_TRUE(call(app, "move_component", R"({"component": 2, "translation": [10, 0, 0]})"));
  // Without "absolute" a translation adds to the placement: two moves of 10 along X give 20, and
  // the height of 50 from the start is kept.
  auto twice = call(app, "move_component", R"({"component": 2, "translation": [10, 0, 0]})");
  ASSERT_TRUE(twice);
  EXPECT_EQ((*twice)["translation"], args("[20.0, 0.0, 50.0]"));
  call(app, "move_component", R"({"component": 2, "translation": [10, 0, 0], "absolute": true})");
  // The absolute move is made twice to show that it does not add up. It sets all three
  // coordinates, so the height becomes 0 as well.
  auto again = call(app, "move_component", R"({"component": 2, "translation": [10, 0, 0], "absolute": true})");
  EXPECT_EQ((*again)["translation"], args("[10.0, 0.0, 0.0]"));
  // The axis has length 2 on purpose: it has to be normalised first. A quarter turn about Z is
  // then the quaternion (0, 0, sin 45°, cos 45°), both parts being the square root of 0.5, about
  // 0.7071. Used with its length of 2, the axis would give other numbers.
  auto turned = call(app, "move_component", R"({"component": 2, "rotation": {"axis": [0, 0, 2], "angle": 90}})");
  ASSERT_TRUE(turned);
  EXPECT_NEAR((*turned)["rotation"][2].get<double>(), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR((*turned)["rotation"][3].get<double>(), std::sqrt(0.5), 1e-12);
  // Counted again here, as the moves above have added steps of their own. Grounding a component is
  // one step.
  const std::size_t steps = app.journal->done.size();
  auto grounded = call(app, "move_component", R"({"component": 2, "grounded": true})");
  EXPECT_EQ((*grounded)["grounded"], true);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
}

TEST(AssemblyTools, MatesAreEditedAndRemovedWithTheirComponents) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  auto coincident = call(app, "add_mate", R"({"kind": "coincident", "a": {"component": 1, "face": "F2/end"},
                                             "b": {"component": 2, "face": "F2/start"}})");
  ASSERT_TRUE(coincident) << coincident.error();
  const auto id = (*coincident)["id"].get<std::uint32_t>();
  const std::string mate = "\"mate\": " + std::to_string(id);
  // One bad field refuses the whole request. The new name is valid, but it is not applied either,
  // which the next check shows by the name the mate was given when it was made.
  EXPECT_EQ(call(app, "update_mate", "{" + mate + R"(, "name": "Seat", "value": 3})").error(),
            "value : distance or angle mates only");
  EXPECT_EQ(app.document->assemblies[0].mates[0].name, "Coincidence1");
  // Copied before the edits. A flip exchanges the two references, so this old first side is what
  // the second side has to equal afterwards.
  const doc::MateRef a = app.document->assemblies[0].mates[0].a;
  // "flip" asks for an exchange, it is not a stored state: false leaves the sides as they are,
  // while the other field of the same request is applied.
  auto kept = call(app, "update_mate", "{" + mate + R"(, "flip": false, "suppressed": true})");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ((*kept)["suppressed"], true);
  EXPECT_EQ(app.document->assemblies[0].mates[0].a, a);
  ASSERT_TRUE(call(app, "update_mate", "{" + mate + R"(, "flip": true})"));
  EXPECT_EQ(app.document->assemblies[0].mates[0].b, a);
  // 99 is a usable id that no mate has. -1 cannot be an id at all and is answered as if the
  // argument had not been given.
  EXPECT_EQ(call(app, "remove_mate", R"({"mate": 99})").error(), "constraint not found : 99");
  EXPECT_EQ(call(app, "remove_mate", R"({"mate": -1})").error(), "missing argument : mate");

  // Removing a component takes its mates along.
  auto removed = call(app, "remove_component", R"({"component": 2})");
  ASSERT_TRUE(removed) << removed.error();
  EXPECT_EQ((*removed)["removed"], 2);
  // Were the mate kept, its second reference would point to a component that is gone, and the
  // solve would report an error for it each time.
  EXPECT_TRUE(app.document->assemblies[0].mates.empty());
  EXPECT_EQ(app.document->assemblies[0].components.size(), 1u);
  // The second removal finds nothing, since an id is looked up among the components that are left.
  EXPECT_EQ(call(app, "remove_component", R"({"component": 2})").error(), "composant introuvable : 2");
}

TEST(AssemblyTools, JsonPatchesMergeAndRefuseBadRecords) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  EXPECT_EQ(call(app, "update_assembly_json", R"({"assembly": "Top"})").error(), "missing argument : changes");
  // Naming "Top" here also shows it, which is why the calls below can leave the assembly out.
  ASSERT_TRUE(call(app, "add_mate", R"({"assembly": "Top", "kind": "coincident",
                                        "a": {"component": 1, "face": "F2/end"},
                                        "b": {"component": 2, "face": "F2/start"}})"));
  const std::size_t steps = app.journal->done.size();

  auto renamed = call(app, "update_assembly_json", R"({"changes": {"name": "Base"}})");
  ASSERT_TRUE(renamed) << renamed.error();
  // The changes are merged into the record: only the name was given, so the two components and the
  // mate stay. The answer carries the counts, so a merge that dropped a list would show at once.
  EXPECT_EQ(*renamed, args(R"({"name": "Base", "components": 2, "mates": 1, "status": "underconstrained"})"));
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  auto read = call(app, "get_assembly_json", "{}");
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["name"], "Base");
  EXPECT_EQ((*read)["components"].size(), 2u);

  // A string where a counter goes: refused, nothing recorded.
  auto bad = call(app, "update_assembly_json", R"({"changes": {"next_mate": "many"}})");
  ASSERT_FALSE(bad);
  // Only the beginning is fixed. The rest of the message comes from reading the record and is left
  // free.
  EXPECT_TRUE(bad.error().starts_with("changes : ")) << bad.error();
  // Still one step, that of the rename: the changed record is read in full before it takes the
  // place of the old one.
  EXPECT_EQ(app.journal->done.size(), steps + 1);

  // No components left, the mate kept as it was: the core names the mate, it does not crash.
  auto emptied = call(app, "update_assembly_json", R"({"changes": {"components": []}})");
  ASSERT_TRUE(emptied) << emptied.error();
  // A list in the changes replaces the old one as a whole. An empty list therefore removes the
  // components instead of adding nothing.
  EXPECT_EQ((*emptied)["components"], 0);
  EXPECT_EQ((*emptied)["mates"], 1);
  ASSERT_TRUE(app.assembly->last_solve);
  EXPECT_FALSE(app.assembly->last_solve->errors.empty());
  auto info = call(app, "assembly_info", "{}");
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ((*info)["mates"].size(), 1u);
  // With no component there are no pairs to test. The tool answers with a count of 0 and an empty
  // list, not with an error.
  EXPECT_EQ(call(app, "check_interference", "{}"), (Json{{"count", 0}, {"interferences", Json::array()}}));
}

TEST(AssemblyTools, AMergeMovesTheCountersPastTheIdsItBrought) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "add_mate", R"({"assembly": "Top", "kind": "coincident",
                                        "a": {"component": 1, "face": "F2/end"},
                                        "b": {"component": 2, "face": "F2/start"}})"));
  auto read = call(app, "get_assembly_json", "{}");
  ASSERT_TRUE(read) << read.error();
  // The shaft renumbered 7 and the mate 9, the counters left where they were.
  Json components = (*read)["components"];
  Json mates = (*read)["mates"];
  // The id is changed in the component's own record, so whatever refers to that component has to
  // be changed too. The loop below does this for the mate.
  components[1]["id"] = 7;
  mates[0]["id"] = 9;
  // A mate names its components by path, and the shaft may be on either side, so both are looked
  // at. The path still starting with 2 is rewritten to 7; without this the mate would point to a
  // component that no longer exists.
  for (const char* side : {"a", "b"}) {
    Json& path = mates[0][side]["path"];
    if (path[0] == 2) path[0] = 7;
  }
  auto merged =
      call(app, "update_assembly_json", Json{{"changes", {{"components", components}, {"mates", mates}}}}.dump());
  ASSERT_TRUE(merged) << merged.error();
  const doc::Assembly& a = app.document->assemblies[0];
  // One past the highest id brought in: 7 + 1 = 8 for components and 9 + 1 = 10 for mates. Left at
  // its old value of 3, the component counter would in time reach 7 and hand out an id already in
  // use.
  EXPECT_EQ(a.next_component, 8u);
  EXPECT_EQ(a.next_mate, 10u);

  auto added = call(app, "add_component", R"({"part": "Shaft"})");
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ((*added)["id"], 8);
  auto mate = call(app, "add_mate", R"({"kind": "coincident", "a": {"component": 1, "face": "F2/end"},
                                        "b": {"component": 8, "face": "F2/start"}})");
  ASSERT_TRUE(mate) << mate.error();
  // A set drops repeated values, so an id given out twice would leave it smaller than expected and
  // the comparison would fail.
  std::set<std::uint32_t> components_seen, mates_seen;
  for (const doc::Component& c : app.document->assemblies[0].components) components_seen.insert(c.id.value);
  for (const doc::Mate& m : app.document->assemblies[0].mates) mates_seen.insert(m.id);
  EXPECT_EQ(components_seen, (std::set<std::uint32_t>{1, 7, 8}));
  EXPECT_EQ(mates_seen, (std::set<std::uint32_t>{9, 10}));
}

TEST(AssemblyTools, InterferenceNamesTheOverlappingPairs) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  // The plate ends at a height of 10 and the shaft starts at 50, so nothing overlaps. The answer
  // is a count of 0, a success and not an error.
  auto apart = call(app, "check_interference", R"({"assembly": "Top"})");
  ASSERT_TRUE(apart) << apart.error();
  EXPECT_EQ((*apart)["count"], 0);
  // The result is also kept in the assembly's state. An empty list there means checked and clear,
  // while no value means not checked.
  ASSERT_TRUE(app.assembly->interferences);
  EXPECT_EQ(app.status.current->text, "No interference");

  // The shaft at (20, 15) pushed 5 into the 40 x 30 x 10 plate: a cylinder of radius 5, 5 deep.
  ASSERT_TRUE(call(app, "move_component", R"({"component": 2, "translation": [20, 15, 5], "absolute": true})"));
  // No assembly is named, so the check runs on "Top" as the move has just left it.
  auto found = call(app, "check_interference", "{}");
  ASSERT_TRUE(found) << found.error();
  ASSERT_EQ((*found)["count"], 1);
  const Json& pair = (*found)["interferences"][0];
  EXPECT_EQ(pair["a"], "Plate:1");
  EXPECT_EQ(pair["b"], "Shaft:1");
  // π · 5² · 5 is about 392.7 mm³, and the tolerance of 0.5 is a little over a thousandth of it.
  EXPECT_NEAR(pair["volume_mm3"].get<double>(), std::numbers::pi * 25 * 5, 0.5);
  EXPECT_EQ(app.status.current->text, "1 interference(s)");
  EXPECT_EQ(app.journal->done.size(), 1u);  // the move only

  // Nested: Holder shows Top's two parts by their paths.
  auto nested = call(app, "check_interference", R"({"assembly": "Holder"})");
  ASSERT_TRUE(nested) << nested.error();
  // The pair lies one level down, so its names carry the way to it: the component of "Holder"
  // first, then the one inside "Top". A bare "Shaft:1" would not tell two copies of "Top" apart.
  EXPECT_EQ((*nested)["interferences"][0]["b"], "Top:1 / Shaft:1");
}

// Saves the document with an empty journal, so the file starts without undo steps. An existing
// file is overwritten, which the tests use to change a linked file under an open document. A
// failed ASSERT here ends only this helper, and the test that called it goes on.
void write_document(const std::filesystem::path& path, const doc::Document& document) {
  auto saved = persist::save_document_file(document, doc::UndoJournal{}, persist::kInteractiveSave, std::nullopt);
  ASSERT_TRUE(saved);
  // The stream is a temporary, destroyed at the end of the statement. That flushes and closes the
  // file, so the next call can read it in full.
  std::ofstream(path) << saved->text;
}

// A linked part whose file cannot be read stays a stub with its link: the open names it among its
// warnings, and the update lists it with why instead of only saying that nothing was reread.
TEST(AssemblyTools, LinksThatCannotBeReadAreNamedByTheOpenAndTheUpdate) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  const std::filesystem::path fifo = folder.path() / "pipe.vxtl";
  // A read of a pipe with no writer would block for good. The test can therefore only finish if
  // the open looks at the kind of file before it tries to read it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  doc::Document d = doc::new_document();
  // A new document already has a part at index 0, so it is replaced rather than added to. The
  // linked stub then takes index 1.
  d.parts[0] = plate();
  doc::Part stub = doc::new_part("Piped");
  stub.link = doc::Link{fifo.string(), "Piped"};
  // The stub has a name and a link but no geometry, which is all that can be shown when its file
  // cannot be read.
  d.parts.push_back(stub);
  doc::Assembly top;
  top.name = "Top";
  app::add_component(top, "Plate", doc::component_source::Part{0}, doc::Transform{});
  app::add_component(top, "Piped", doc::component_source::Part{1}, doc::Transform{});
  d.assemblies.push_back(top);
  const std::filesystem::path path = folder.path() / "doc.vxtl";
  write_document(path, d);

  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  auto opened = call(app, "open_document", R"({"path": ")" + path.string() + "\"}");
  ASSERT_TRUE(opened) << opened.error();
  const std::string said = "pipe.vxtl: linked document refused, it is a named pipe (" + fifo.string() + ")";
  ASSERT_TRUE((*opened)["warnings"].is_array()) << *opened;
  EXPECT_EQ((*opened)["warnings"][0], said) << *opened;
  // The part that could not be read is still there with its link, so a later update can try the
  // same path again.
  ASSERT_EQ(app.document->parts.size(), 2u);
  EXPECT_TRUE(app.document->parts[1].link);
  // The root assembly takes the file's name.
  auto active = call(app, "set_active", R"({"assembly": 0})");
  ASSERT_TRUE(active) << active.error();
  auto updated = call(app, "update_assembly", "{}");
  ASSERT_TRUE(updated) << updated.error();
  ASSERT_EQ((*updated)["unresolved_links"].size(), 1u) << *updated;
  EXPECT_EQ((*updated)["unresolved_links"][0]["path"], fifo.string());
  EXPECT_EQ((*updated)["unresolved_links"][0]["reason"], "path refused, it is a named pipe");
  // The path is still a pipe: neither the open nor the update has put a regular file in its place.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A ring of links (the document -> b -> c -> the document) and a link whose item its file lacks open
// with their parts empty: the open names each among its warnings, the update among its unresolved links,
// each with its reason.
TEST(AssemblyTools, LinkRingsAndMissingItemsAreNamedByTheOpenAndTheUpdate) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  const std::filesystem::path path = folder.path() / "doc.vxtl", b = folder.path() / "b.vxtl",
                              c = folder.path() / "c.vxtl", block = folder.path() / "block.vxtl";
  // The part gets the same name as the item it links, so in the messages below "Gear" and
  // "Missing" stand for both.
  const auto linked = [](const char* name, const std::filesystem::path& file) {
    doc::Part part = doc::new_part(name);
    part.link = doc::Link{file.string(), name};
    return part;
  };
  // Closes the ring: b links c, and c links the document itself, whose own link to b is added
  // further down. The files can be written before their targets exist, since writing a link does
  // not read it.
  for (const auto& [file, next] : {std::pair{b, c}, std::pair{c, path}}) {
    doc::Document d = doc::new_document();
    d.parts.push_back(linked("Gear", next));
    write_document(file, d);
  }
  // This file can be read without trouble, but it has no part called "Missing". The failure is
  // then about the item and not about the file.
  doc::Document two = doc::new_document();
  two.parts[0] = plate();
  two.parts.push_back(doc::new_part("Other"));
  write_document(block, two);
  doc::Document d = doc::new_document();
  d.parts[0] = plate();
  d.parts.push_back(linked("Gear", b));
  d.parts.push_back(linked("Missing", block));
  doc::Assembly top;
  top.name = "Top";
  // Each part is placed once, in the order of the parts, so the index serves both for the name and
  // for the source.
  for (doc::Index i = 0; i < 3; ++i)
    app::add_component(top, d.parts[i].name, doc::component_source::Part{i}, doc::Transform{});
  d.assemblies.push_back(top);
  write_document(path, d);

  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  auto opened = call(app, "open_document", R"({"path": ")" + path.string() + "\"}");
  ASSERT_TRUE(opened) << opened.error();
  // The whole list is compared, so the order and the absence of further warnings count as well.
  // The ring appears twice, once as the reason why "Gear" is empty and once as the full chain,
  // which starts and ends at the opened document.
  EXPECT_EQ((*opened)["warnings"], (Json{"Gear: linked part empty (doc.vxtl: circular link ignored)",
                                         "Missing: part missing from the linked document block.vxtl",
                                         "ring of links: doc.vxtl -> b.vxtl -> c.vxtl -> doc.vxtl"}))
      << *opened;
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": 0})"));
  auto updated = call(app, "update_assembly", "{}");
  ASSERT_TRUE(updated) << updated.error();
  // The update lists files, not parts: one entry for each file the document links itself. c is not
  // listed, as it is reached only through b; it appears in the chain given as the reason.
  EXPECT_EQ((*updated)["unresolved_links"],
            (Json{Json{{"path", b.string()}, {"reason", "ring of links: doc.vxtl -> b.vxtl -> c.vxtl -> doc.vxtl"}},
                  Json{{"path", block.string()}, {"reason", "Missing: item missing from the linked document block.vxtl"}}}))
      << *updated;

  // A document that links itself: the same, at the first link.
  const std::filesystem::path mirror = folder.path() / "mirror.vxtl";
  doc::Document self = doc::new_document();
  self.parts.push_back(linked("Mirror", mirror));
  write_document(mirror, self);
  opened = call(app, "open_document", R"({"path": ")" + mirror.string() + "\"}");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ((*opened)["warnings"], (Json{"mirror.vxtl: circular link ignored"})) << *opened;
}

// Links find items by their names: a linked part named as one of the document's own takes a free name,
// which an update keeps, and no part is renamed to another's name.
TEST(AssemblyTools, LinkedPartsNeverShareANameWithAnother) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  const std::string taken = app.document->parts[0].name;
  const std::filesystem::path file = folder.path() / "same.vxtl";
  doc::Document source = doc::new_document();
  source.parts[0] = plate();
  source.parts[0].name = taken;
  write_document(file, source);
  // Two parts at the start, so the linked part gets index 2. Later checks are written relative to
  // this number.
  const std::size_t before = app.document->parts.size();
  auto linked = call(app, "insert_link", R"({"path": ")" + file.string() + "\"}");
  ASSERT_TRUE(linked) << linked.error();
  ASSERT_EQ(app.document->parts.size(), before + 1);
  EXPECT_EQ(app.document->parts.back().name, taken + " (2)");
  ASSERT_TRUE(app.document->parts.back().link);
  // The link keeps the name the item has in its own file. With the name borne here, "Plate (2)",
  // the next reread would find nothing in that file.
  EXPECT_EQ(app.document->parts.back().link->item, taken);
  // Taking a feature away gives the update something to bring in, so keeping the name is tested
  // together with a real change of content.
  source.parts[0].features.pop_back();
  write_document(file, source);
  ASSERT_TRUE(call(app, "update_assembly", "{}"));
  EXPECT_EQ(app.document->parts.back().name, taken + " (2)");
  // `before` is the index of the linked part. Its own free name is given up for no one: renaming
  // it to "Plate" is refused, as part 0 has that name.
  EXPECT_EQ(call(app, "rename", R"({"part": )" + std::to_string(before) + R"(, "name": ")" + taken + "\"}").error(),
            "a part already has this name: " + taken);
  EXPECT_TRUE(call(app, "rename", R"({"part": 0, "name": ")" + taken + "\"}"));  // its own name

  // The same part brought in by a linked assembly of another file: "Plate (3)".
  const std::filesystem::path held = folder.path() / "held.vxtl";
  // A copy of the source as it is now, with one feature fewer, so the two linked files hold the
  // same part under the same name.
  doc::Document holder = source;
  doc::Assembly holding;
  holding.name = "Holding";
  app::add_component(holding, taken, doc::component_source::Part{0}, doc::Transform{});
  holder.assemblies.push_back(holding);
  write_document(held, holder);
  ASSERT_TRUE(call(app, "insert_link", R"({"path": ")" + held.string() + "\"}"));
  // One part more and not none: the two parts are alike, but they come from different files and
  // therefore have different links.
  ASSERT_EQ(app.document->parts.size(), before + 2);
  EXPECT_EQ(app.document->parts.back().name, taken + " (3)");

  // Free names are the document's own: they come back when it is opened again (which rereads its links)
  // and stay through an update.
  const std::filesystem::path saved = folder.path() / "doc.vxtl";
  ASSERT_TRUE(call(app, "save_document", R"({"path": ")" + saved.string() + "\"}"));
  app::AppState reopened = app::init_app_state(doc::Settings{}, doc::new_document());
  auto opened = call(reopened, "open_document", R"({"path": ")" + saved.string() + "\"}");
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_TRUE(call(reopened, "set_active", R"({"assembly": "Top"})"));
  // The same checks run twice, first right after the open and then after an update, and `updated`
  // is printed to tell which pass failed.
  for (const bool updated : {false, true}) {
    if (updated) {
      ASSERT_TRUE(call(reopened, "update_assembly", "{}"));
    }
    const auto& parts = reopened.document->parts;
    ASSERT_EQ(parts.size(), before + 2);
    EXPECT_EQ(parts[0].name, taken);
    for (const auto& [at, name, path] :
         {std::tuple{before, taken + " (2)", file}, std::tuple{before + 1, taken + " (3)", held}}) {
      EXPECT_EQ(parts[at].name, name) << updated;
      EXPECT_EQ(parts[at].link, (doc::Link{path.string(), taken})) << updated;
      // The count is that of the shortened part, so the content was taken from the files and not
      // from an older copy.
      EXPECT_EQ(parts[at].features.size(), source.parts[0].features.size()) << updated;
    }
  }
}

// The same for assemblies: a linked assembly, and one it holds, named as one of the document's own take a
// free name, which an update, a save and the open that follows keep; their links still name the file's.
TEST(AssemblyTools, LinkedAssembliesNeverShareANameWithAnother) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  // The path goes into the JSON text as it is, without escaping, so it must not contain quotes or
  // backslashes.
  const auto path_args = [](const std::filesystem::path& path) { return R"({"path": ")" + path.string() + "\"}"; };
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  // Its own "Holder" holds "Top", as the document's own do.
  doc::Document source = doc::new_document();
  source.parts[0] = plate();
  source.parts[0].name = "Bracket";
  doc::Assembly top, holder;
  top.name = "Top";
  app::add_component(top, "Bracket", doc::component_source::Part{0}, doc::Transform{});
  holder.name = "Holder";
  app::add_component(holder, "Top", doc::component_source::Assembly{0}, doc::Transform{});
  // "Top" comes first because the component of "Holder" refers to it by index 0.
  source.assemblies = {top, holder};
  const std::filesystem::path file = folder.path() / "holder.vxtl";
  write_document(file, source);
  const std::size_t before = app.document->assemblies.size();
  auto linked = call(app, "insert_link", path_args(file));
  ASSERT_TRUE(linked) << linked.error();
  // Checks the two copies and the document's own two assemblies at each stage. `top_components` is
  // how many components the copied "Top" should have, 1 at first and 2 after its file has changed,
  // and `when` names the stage in a failure. An ASSERT in here leaves the lambda only, not the
  // test.
  const auto expect_names = [&](const doc::Document& d, std::size_t top_components, const char* when) {
    ASSERT_EQ(d.assemblies.size(), before + 2) << when;
    for (const auto& [at, name, item] :
         {std::tuple{before, "Top (2)", "Top"}, std::tuple{before + 1, "Holder (2)", "Holder"}}) {
      EXPECT_EQ(d.assemblies[at].name, name) << when;
      // The link still gives the name used in the file, without the " (2)", since that is how the
      // item is found there.
      EXPECT_EQ(d.assemblies[at].link, (doc::Link{file.string(), item})) << when;
    }
    EXPECT_EQ(d.assemblies[0].name, "Top") << when;
    EXPECT_EQ(d.assemblies[1].name, "Holder") << when;
    EXPECT_EQ(d.assemblies[before].components.size(), top_components) << when;
    ASSERT_EQ(d.assemblies[before + 1].components.size(), 1u) << when;
    // The copied "Holder" must point to the copied "Top" at index 2. Index 0, the value stored in
    // the file, would be the document's own "Top", which has the same name but other content.
    EXPECT_EQ(d.assemblies[before + 1].components[0].source,
              (doc::ComponentSource{doc::component_source::Assembly{before}}))
        << when;
  };
  expect_names(*app.document, 1, "inserted");
  // The inserted component stands for the outer assembly, "Holder (2)" at index 3. "Top (2)" came
  // in only because the other one needs it.
  EXPECT_EQ(app.document->assemblies[0].components.back().source,
            (doc::ComponentSource{doc::component_source::Assembly{before + 1}}));

  // The file's "Top" gains a component: the update brings it in under the names borne here.
  app::add_component(source.assemblies[0], "Bracket", doc::component_source::Part{0},
                     doc::Transform{{0, 0, 30}, {0, 0, 0, 1}});
  write_document(file, source);
  ASSERT_TRUE(call(app, "update_assembly", "{}"));
  expect_names(*app.document, 2, "updated");

  const std::filesystem::path saved = folder.path() / "doc.vxtl";
  ASSERT_TRUE(call(app, "save_document", path_args(saved)));
  app::AppState reopened = app::init_app_state(doc::Settings{}, doc::new_document());
  auto opened = call(reopened, "open_document", path_args(saved));
  ASSERT_TRUE(opened) << opened.error();
  expect_names(*reopened.document, 2, "reopened");
  ASSERT_TRUE(call(reopened, "set_active", R"({"assembly": "Top"})"));
  ASSERT_TRUE(call(reopened, "update_assembly", "{}"));
  expect_names(*reopened.document, 2, "reopened and updated");

  // Inserted again, the copies stand where they were, under their names.
  ASSERT_TRUE(call(reopened, "insert_link", path_args(file)));
  // The number of assemblies is unchanged after the second insert: the copies already linked to
  // this file are used again, and no "Holder (3)" appears.
  expect_names(*reopened.document, 2, "inserted again");
}

// A file whose assembly "Top" holds a linked copy of another file's "Top": links name assemblies by name,
// so its two copies would be taken for one another, the outer one containing itself. Such an insert is
// refused, naming the name, and goes in once one of them is renamed.
TEST(AssemblyTools, AFileWhoseItemsShareANameIsNotInserted) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  const auto path_args = [](const std::filesystem::path& path) { return R"({"path": ")" + path.string() + "\"}"; };
  // Builds a document with one part placed in an assembly "Top". Used for both files, it gives
  // them assemblies of the same name around different parts.
  const auto shown = [](doc::Part part) {
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    doc::Assembly top;
    top.name = "Top";
    app::add_component(top, d.parts[0].name, doc::component_source::Part{0}, doc::Transform{});
    d.assemblies.push_back(top);
    return d;
  };
  const std::filesystem::path x = folder.path() / "x.vxtl", s = folder.path() / "s.vxtl",
                              into = folder.path() / "main.vxtl";
  write_document(x, shown(plate()));
  write_document(s, shown(shaft()));
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(call(app, "open_document", path_args(s)));
  // Shown by index, because opening a file gives its root assembly the name of the file and "Top"
  // would not be found.
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": 0})"));
  ASSERT_TRUE(call(app, "insert_link", path_args(x)));
  ASSERT_EQ(app.document->assemblies.size(), 2u);
  // The copy comes in under a free name; renamed as the other, as a file of an older version has them.
  EXPECT_EQ(app.document->assemblies[1].name, app.document->assemblies[0].name + " (2)");
  // The root's name is read from the document instead of being written out, as the open has
  // changed it.
  ASSERT_TRUE(call(app, "rename", R"({"assembly": 1, "name": ")" + app.document->assemblies[0].name + "\"}"));
  ASSERT_TRUE(call(app, "save_document", path_args(s)));

  doc::Document main = doc::new_document();
  doc::Assembly top;
  top.name = "Main";
  main.assemblies.push_back(top);
  write_document(into, main);
  app::AppState other = app::init_app_state(doc::Settings{}, doc::new_document());
  ASSERT_TRUE(call(other, "open_document", path_args(into)));
  ASSERT_TRUE(call(other, "set_active", R"({"assembly": 0})"));
  // Counted before the insert, so the checks after the refusal can show that neither a part nor an
  // assembly was left behind.
  const std::size_t parts = other.document->parts.size(), assemblies = other.document->assemblies.size();
  const std::string root = app.document->assemblies[0].name;
  EXPECT_EQ(call(other, "insert_link", path_args(s)).error(),
            "Cannot insert: two assemblies of s.vxtl are named " + root +
                " and a link cannot tell them apart; rename one of them");
  EXPECT_EQ(other.document->parts.size(), parts);
  EXPECT_EQ(other.document->assemblies.size(), assemblies);
  EXPECT_TRUE(other.document->assemblies[0].components.empty());
  {
    // The language is changed for this block only. The same request is refused again, so the first
    // refusal did not alter the state it was made in.
    i18n::LanguageScope french(false);
    EXPECT_EQ(call(other, "insert_link", path_args(s)).error(),
              "Insertion impossible : deux assemblages de s.vxtl s'appellent " + root +
                  " et un lien ne les distingue pas ; renommez l'un d'eux");
  }

  ASSERT_TRUE(call(app, "rename", R"({"assembly": 0, "name": "Frame"})"));
  ASSERT_TRUE(call(app, "save_document", path_args(s)));
  // `other` has stayed open through both refusals. The file is read again for this insert, so the
  // rename saved just above is enough to let it in.
  ASSERT_TRUE(call(other, "insert_link", path_args(s)));
  ASSERT_TRUE(call(other, "save_document", path_args(into)));
  app::AppState reopened = app::init_app_state(doc::Settings{}, doc::new_document());
  auto opened = call(reopened, "open_document", path_args(into));
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_EQ(reopened.document->assemblies.size(), 3u);
  // The three assemblies are "Main" and the two from the inserted file. None contains itself,
  // which is the harm two equal names would have done.
  for (doc::Index a = 0; a < 3; ++a) EXPECT_FALSE(persist::assembly_contains_itself(*reopened.document, a));
}

// Three documents, each a plate shown in an assembly of its own name, linked in turn by insert_link
// (a -> b -> c): linking a into c would close a ring and is refused, from the file and from a tab, naming
// the files in order. A ring stored all the same opens, named by the open from wherever it is entered and
// by the update.
TEST(AssemblyTools, ARingOfLinksIsRefusedOnInsertAndNamedOnOpenAndUpdate) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  const auto file = [&](const std::string& name) { return folder.path() / (name + ".vxtl"); };
  const auto path_args = [](const std::filesystem::path& path) { return R"({"path": ")" + path.string() + "\"}"; };
  const auto plate_document = [](const std::string& name) {
    doc::Document d = doc::new_document();
    d.parts[0] = plate();
    d.parts[0].name = name;
    doc::Assembly top;
    top.name = "Top " + name;
    app::add_component(top, name, doc::component_source::Part{0}, doc::Transform{});
    d.assemblies.push_back(top);
    return d;
  };
  for (const std::string name : {"a", "b", "c", "d"}) write_document(file(name), plate_document(name));
  // Opens one of the files and shows its root assembly, which insert_link needs as the place for
  // the new component. The index is used because the open renames that assembly after its file.
  const auto open_shown = [&](app::AppState& app, const std::string& name) {
    auto opened = call(app, "open_document", path_args(file(name)));
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_TRUE(call(app, "set_active", R"({"assembly": 0})"));
  };
  // The order matters: b is linked to c and saved first, so that b's file already holds its own
  // link when a takes it in.
  for (const auto& [into, from] : {std::pair{"b", "c"}, std::pair{"a", "b"}}) {
    app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
    open_shown(app, into);
    auto linked = call(app, "insert_link", path_args(file(from)));
    ASSERT_TRUE(linked) << linked.error();
    ASSERT_TRUE(call(app, "save_document", path_args(file(into))));
  }

  {
    app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
    open_shown(app, "c");
    const std::string refused = "This link would close a ring of links: c.vxtl -> a.vxtl -> b.vxtl -> c.vxtl";
    // The chain starts at the document that would receive the link and follows the links from a: a
    // to b, then b to c, which is where it started.
    EXPECT_EQ(call(app, "insert_link", path_args(file("a"))).error(), refused);
    // a open in a tab: its content is inserted from there, and refused the same.
    open_shown(app, "a");
    open_shown(app, "c");
    // Opening c again has put a into the background, so the next insert takes a's content from the
    // open tab and not from the file. The ring has to be found on that way too.
    ASSERT_EQ(app.background_documents->size(), 1u);
    EXPECT_EQ(call(app, "insert_link", path_args(file("a"))).error(), refused);
    // The refusals added nothing: c still has its own plate, placed once.
    EXPECT_EQ(app.document->assemblies[0].components.size(), 1u);
    EXPECT_EQ(app.document->parts.size(), 1u);
    // Through b the ring is shorter, as b links c directly. The message follows the links really
    // taken instead of repeating the longer chain.
    EXPECT_EQ(call(app, "insert_link", path_args(file("b"))).error(),
              "This link would close a ring of links: c.vxtl -> b.vxtl -> c.vxtl");
    // d links nothing, so no way leads back to c. This shows that the check refuses rings and not
    // links in general.
    EXPECT_TRUE(call(app, "insert_link", path_args(file("d"))));
  }

  // The ring written by hand: c links a's plate.
  doc::Document c = plate_document("c");
  doc::Part stub = doc::new_part("a");
  // The item is "a", the name of the plate in that file. Its assembly has another name.
  stub.link = doc::Link{file("a").string(), "a"};
  c.parts.push_back(stub);
  write_document(file("c"), c);
  // The same three files make up the ring each time, but the chain is told from the file that was
  // opened, so it starts and ends there.
  for (const auto& [name, ring] : {std::pair{"a", "a.vxtl -> b.vxtl -> c.vxtl -> a.vxtl"},
                                   std::pair{"c", "c.vxtl -> a.vxtl -> b.vxtl -> c.vxtl"}}) {
    app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
    auto opened = call(app, "open_document", path_args(file(name)));
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ((*opened)["warnings"], (Json{"ring of links: " + std::string(ring)})) << *opened;
  }
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  open_shown(app, "a");
  auto updated = call(app, "update_assembly", "{}");
  ASSERT_TRUE(updated) << updated.error();
  // The entry is for b, the only file that a links itself, although the link closing the ring is
  // in c.
  EXPECT_EQ((*updated)["unresolved_links"],
            (Json{Json{{"path", file("b").string()}, {"reason", "ring of links: a.vxtl -> b.vxtl -> c.vxtl -> a.vxtl"}}}))
      << *updated;
}

// A linked part whose file is gone stays as its stub; the open says so on the status line, naming the file
// and each component that places it.
TEST(AssemblyTools, ALinkedPartWhoseFileIsGoneIsNamedWithItsComponentOnTheStatusLine) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  app::AppState source = tool_state();
  doc::Document d = *source.document;
  // A bare file name, and no such file is written into the folder. The part keeps the geometry out
  // of tool_state's sight of the reader: what the test checks is the link that cannot be followed.
  d.parts[1].link = doc::Link{"block.vxtl", "Shaft"};
  const std::filesystem::path path = folder.path() / "doc.vxtl";
  write_document(path, d);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  auto opened = call(app, "open_document", R"({"path": ")" + path.string() + "\"}");
  ASSERT_TRUE(opened) << opened.error();
  ASSERT_TRUE(app.status.current);
  const std::string& status = app.status.current->text;
  // Parts of the status line are searched for instead of comparing all of it, so the two messages
  // may stand among others. The first is about the file, the second names the component "Shaft:1"
  // that shows the part.
  EXPECT_NE(status.find("block.vxtl: linked document not found"), std::string::npos) << status;
  EXPECT_NE(status.find("block.vxtl: linked part missing, component Shaft:1 of Top kept empty"), std::string::npos)
      << status;
  EXPECT_EQ(app.document->assemblies[0].components.size(), 2u);  // the stub stays placed
}

// A linked assembly is stored whole, so its file is not read on opening; one whose file is gone is named by
// the open all the same, as by the update.
TEST(AssemblyTools, ALinkedAssemblyWhoseFileIsGoneIsNamedByTheOpen) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  app::AppState source = tool_state();
  doc::Document d = *source.document;
  // The link is on the assembly and not on a part. Its components are saved in the document, so
  // the open has what it needs without the file.
  d.assemblies[1].link = doc::Link{"gone.vxtl", "Holder"};
  const std::filesystem::path path = folder.path() / "doc.vxtl";
  write_document(path, d);
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  auto opened = call(app, "open_document", R"({"path": ")" + path.string() + "\"}");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ((*opened)["warnings"], (Json{"gone.vxtl: linked document not found (gone.vxtl)"})) << *opened;
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": 0})"));
  auto updated = call(app, "update_assembly", "{}");
  ASSERT_TRUE(updated) << updated.error();
  // The update names the same path with a shorter reason, in a field of its own.
  EXPECT_EQ((*updated)["unresolved_links"], (Json{Json{{"path", "gone.vxtl"}, {"reason", "file not found"}}}))
      << *updated;
}

TEST(AssemblyTools, LinksAreInsertedRereadAndBroken) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  const std::filesystem::path block = folder.path() / "block.vxtl";
  doc::Document source = doc::new_document();
  source.parts[0] = plate();
  source.parts[0].name = "Block";
  write_document(block, source);
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));

  EXPECT_EQ(call(app, "insert_link", "{}").error(), "missing argument : path");
  auto missing = call(app, "insert_link", R"({"path": ")" + (folder.path() / "none.vxtl").string() + "\"}");
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().empty());
  // The error text went into the tool's answer and was taken off the status line, so it is not
  // shown a second time.
  EXPECT_FALSE(app.status.current);  // the answer took the message

  auto linked = call(app, "insert_link", R"({"path": ")" + block.string() + "\"}");
  ASSERT_TRUE(linked) << linked.error();
  // Id 3 follows the two components of the start. "Block:1" is the first instance of a part that
  // is new to this assembly.
  EXPECT_EQ((*linked)["component"], (Json{{"id", 3}, {"name", "Block:1"}}));
  ASSERT_EQ(app.document->parts.size(), 3u);
  EXPECT_TRUE(app.files->link_stamps.contains(block.string()));                               // for the rereads
  ASSERT_TRUE(app.assembly->part_topologies.size() > 2 && app.assembly->part_topologies[2]);  // evaluated

  // The path is set by hand to make the open document pass for the file being linked, without
  // opening it. It is reset right after the check, or the later calls would work on a document
  // that claims to be that file.
  app.document_path = block;
  EXPECT_EQ(call(app, "insert_link", R"({"path": ")" + block.string() + "\"}").error(),
            "A document cannot be inserted into itself");
  app.document_path.reset();

  // The file changes: the update rereads it.
  source.parts[0].name = "Block";
  // The part keeps its name, which the link needs in order to find it again, and loses its last
  // feature, which is what the update has to bring in.
  source.parts[0].features.pop_back();
  write_document(block, source);
  auto updated = call(app, "update_assembly", "{}");
  ASSERT_TRUE(updated) << updated.error();
  EXPECT_EQ((*updated)["reread_links"], true);
  // One feature is left of the plate's two, so the content comes from the changed file.
  EXPECT_EQ(app.document->parts[2].features.size(), 1u);

  EXPECT_EQ(call(app, "unlink_component", "{}").error(), "missing argument : component");
  EXPECT_EQ(call(app, "unlink_component", R"({"component": 1})").error(), "This component has no link");
  // The message repeats the path in the form it was given, a list here, where a single id is shown
  // as a plain number.
  EXPECT_EQ(call(app, "unlink_component", R"({"component": [9, 1]})").error(), "composant introuvable : [9, 1]");
  EXPECT_EQ(call(app, "unlink_component", R"({"component": 4294967296})").error(), "invalid component id : 4294967296");
  const std::size_t steps = app.journal->done.size();
  auto broken = call(app, "unlink_component", R"({"component": 3})");
  ASSERT_TRUE(broken) << broken.error();
  EXPECT_EQ((*broken)["documents"], 1);
  // The part stays in the document with its content. Only the link is gone, and it counts as one
  // step to undo.
  EXPECT_FALSE(app.document->parts[2].link);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  auto again = call(app, "update_assembly", "{}");
  ASSERT_TRUE(again);
  // No linked item is left after the break, so the update has no file to read.
  EXPECT_EQ((*again)["reread_links"], false);
}

// An assembly tool naming a linked assembly shows it as a click in the tree would: its own file opens.
TEST(AssemblyTools, ANamedLinkedAssemblyOpensItsFile) {
  testing::TempFolder folder;
  const std::filesystem::path bench = folder.path() / "bench.vxtl";
  {
    app::AppState source = tool_state();
    write_document(bench, *source.document);
  }
  app::AppState app = tool_state();
  // A copy of "Top" under another name, linked to the item "Top" of the file. The name is what the
  // request uses, the link is where it leads.
  doc::Assembly linked = app.document->assemblies[0];
  linked.name = "Bench";
  linked.link = doc::Link{bench.string(), "Top"};
  app.document->assemblies.push_back(std::move(linked));
  auto info = call(app, "assembly_info", R"({"assembly": "Bench"})");
  ASSERT_TRUE(info) << info.error();
  ASSERT_TRUE(app.document_path);
  // The call has replaced the open document: the path is now the linked file's. A request that
  // only reads can therefore change which document later calls work on.
  EXPECT_EQ(*app.document_path, bench);
}

TEST(AssemblyTools, MassOfTheShownAssemblySumsItsWeighedInstances) {
  i18n::LanguageScope english(true);
  app::AppState bare = tool_state();
  ASSERT_TRUE(call(bare, "set_active", R"({"assembly": "Top"})"));
  // Without a density there is no mass to sum, so this is an error and not an answer of zero.
  EXPECT_EQ(call(bare, "mass_properties", "{}").error(), "mass unavailable (no part with a material: set_material)");

  app::AppState app = tool_state(true);
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  // A second instance of the same part. The mass has to count placed instances and not parts, or
  // it would come out as half.
  ASSERT_TRUE(call(app, "add_component", R"({"part": "Plate", "position": [100, 0, 0]})"));
  auto mass = call(app, "mass_properties", "{}");
  ASSERT_TRUE(mass) << mass.error();
  // Each plate, 40 x 30 x 10, weighs m; their centres (20, 15, 5) and (120, 15, 5) lie 50 from the
  // common one.
  const double m = 7850e-9 * 12000;
  // The density in kg/m³ times 1e-9 is in kg/mm³, and the plate has 40 · 30 · 10 = 12000 mm³, so m
  // is 0.0942 kg.
  EXPECT_NEAR((*mass)["mass_kg"].get<double>(), 2 * m, 1e-9);
  EXPECT_NEAR((*mass)["center"][0].get<double>(), 70, 1e-9);
  EXPECT_NEAR((*mass)["center"][1].get<double>(), 15, 1e-9);
  // A box has m/12 · (30² + 10²) about the X axis through its centre. Both centres lie at the same
  // Y and Z as the common one, so no distance term is added.
  EXPECT_NEAR((*mass)["inertia"][0][0].get<double>(), 2 * m / 12 * (900 + 100), 1e-6);
  // About Y each plate lies 50 away along X, which adds m · 50² for each of them, 5000 · m
  // together.
  EXPECT_NEAR((*mass)["inertia"][1][1].get<double>(), 2 * m / 12 * (1600 + 100) + 5000 * m, 1e-6);
  EXPECT_NEAR((*mass)["inertia"][0][1].get<double>(), 0, 1e-6);
  EXPECT_EQ((*mass)["weighed_instances"], 2);
  // The shaft counts among the instances but not among the weighed ones. It is named as lacking a
  // material, so the caller can see that the mass is not that of the whole assembly.
  EXPECT_EQ((*mass)["instances"], 3);
  EXPECT_EQ((*mass)["without_material"], args(R"(["Shaft"])"));
  EXPECT_EQ((*mass)["assembly"], 0);

  // Turned a quarter about Z, the second plate's inertia turns with it.
  ASSERT_TRUE(call(app, "move_component", R"({"component": 3, "rotation": {"axis": [0, 0, 1], "angle": 90}})"));
  auto turned = call(app, "mass_properties", "{}");
  ASSERT_TRUE(turned);
  const double ixx = (*turned)["inertia"][0][0].get<double>();
  // The quarter turn exchanges the plate's lengths along X and Y. About X the turned plate
  // therefore has 40 where the other has 30.
  const double local = m / 12 * (900 + 100) + m / 12 * (1600 + 100);  // one plate as it was, one turned
  // The turn also shifts the second plate along Y. The common centre moves by half that shift, so
  // both plates are then `dy` away from it, which gives the term 2 · m · dy² below.
  const double dy = std::abs((*turned)["center"][1].get<double>() - 15);
  EXPECT_GT(dy, 1.0);
  EXPECT_NEAR(ixx, local + 2 * m * dy * dy, 1e-6);
}

TEST(AssemblyTools, InPlaceEditingOpensThePartAndFollowsTheAssembly) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  // A construction plane of the shaft made on the plate's top face, stale since the plate moved.
  doc::ExternalRef ref{"Top",
                       {doc::ComponentId{2}},
                       doc::MateRef{{doc::ComponentId{1}}, doc::mate_element::Face{{"F2/end", {20, 15, 10}}}},
                       "Plate:1 · face",
                       doc::external_geometry::Point{{0, 0, 0}}};
  // Added straight to the document, with a point at the origin as its stored geometry. Any correct
  // answer differs from that, so the check further down can tell that the reference was computed
  // again.
  app.document->parts[1].features.push_back(doc::Feature{
      {9}, "Ext1", false, doc::feature_kind::Construction{doc::construction::External{ref}}, std::nullopt});

  EXPECT_EQ(call(app, "finish_in_place", "{}").error(), "no in-place editing");
  // Component 1 of "Holder" is the sub-assembly "Top" and not a part, so there is no single part
  // to open.
  EXPECT_EQ(call(app, "edit_in_place", R"({"assembly": "Holder", "component": [1]})").error(),
            "this component cannot be edited in place (linked part: unlink_component)");
  EXPECT_EQ(app.assembly->selected_path, (std::vector<doc::ComponentId>{{1}}));  // the selection stays
  EXPECT_EQ(call(app, "edit_in_place", R"({"assembly": "Top"})").error(), "missing argument : component");

  auto opened = call(app, "edit_in_place", R"({"assembly": "Top", "component": 2})");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ((*opened)["mode"], "part");
  EXPECT_EQ((*opened)["part"], 1);
  ASSERT_TRUE(app.assembly->in_place);
  // A reference into the state, so it may be used only until finish_in_place, which clears the
  // edit.
  const app::InPlaceEdit& edit = *app.assembly->in_place;
  EXPECT_EQ(edit.part, 1u);
  // The plate, 50 below the shaft's origin, is the context: six faces, twelve edges.
  EXPECT_EQ(edit.context_faces.size(), 6u);
  EXPECT_EQ(edit.context_edges.size(), edit.context_edge_lines.size());
  EXPECT_FALSE(edit.context_edges.empty());
  // Starts far above any point of the model, so the first position replaces it. The context is
  // given in the shaft's coordinates: its origin lies at 50 and the plate's underside at 0, hence
  // -50.
  float lowest = 1e9f;
  for (const auto& p : edit.context_mesh.positions) lowest = std::min(lowest, p[2]);
  EXPECT_NEAR(lowest, -50, 1e-4);
  // The reference now holds the top face's plane in the shaft's coordinates.
  const auto& c = std::get<doc::feature_kind::Construction>(app.document->parts[1].features.back().kind).value;
  const auto& plane = std::get<doc::external_geometry::Plane>(std::get<doc::construction::External>(c).value.geometry);
  // The plate's top is at 10 and the shaft's origin at 50, so the plane lies at 10 - 50 = -40 in
  // the shaft's coordinates.
  EXPECT_NEAR(plane.origin[2], -40, 1e-9);
  // The product of the plane's two axes is its normal, which must run along Z. The absolute value
  // allows either direction.
  EXPECT_NEAR(std::abs(assembly::dot(assembly::cross(plane.x, plane.y), {0, 0, 1})), 1, 1e-12);
  // Refreshing the stale reference is an edit of its own in the journal, so it can be undone.
  EXPECT_EQ(doc::history_step_label(app.journal->done.back()), "Update references");

  auto back = call(app, "finish_in_place", "{}");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ((*back)["mode"], "assembly");
  EXPECT_FALSE(app.assembly->in_place);
  EXPECT_EQ(call(app, "finish_in_place", "{}").error(), "no in-place editing");

  // Through the sub-assembly: the shaft of Top inside Holder.
  auto nested = call(app, "edit_in_place", R"({"assembly": "Holder", "component": [1, 2]})");
  ASSERT_TRUE(nested) << nested.error();
  EXPECT_EQ((*nested)["part"], 1);
}

// The scene face id that shows `face` of the part on instance `instance`.
std::optional<std::size_t> scene_face(const app::AppState& app, std::size_t instance, std::size_t face) {
  // Ids are positions in this map, which holds an (instance, face) pair for each. The search goes
  // through it from the start and gives no value when the face is not in the scene.
  const auto& map = app.assembly->scene.face_map;
  for (std::size_t id = 0; id < map.size(); ++id)
    if (map[id] ==
        std::pair<std::uint32_t, std::uint32_t>{static_cast<std::uint32_t>(instance), static_cast<std::uint32_t>(face)})
      return id;
  return std::nullopt;
}

// The assembly workshop's add-mate commands follow the faces picked in its view, and one run joins
// the two picked faces.
TEST(AssemblyTools, MateCommandsFollowThePicksAndJoinTwoFaces) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  ASSERT_TRUE(call(app, "set_active", R"({"assembly": "Top"})"));
  // The commands look at picks in the scene, so its instances and the topology of each part must
  // be there. The job that makes them is started and waited for.
  app::start_assembly_jobs(app);
  app::wait_assembly_jobs(app);
  const app::AssemblyState& s = *app.assembly;
  ASSERT_EQ(s.instances.size(), 2u);
  ASSERT_TRUE(s.part_topologies[0] && s.part_topologies[1]);
  // Finds a face by name in the topology of the instance's part, then the id the scene gives that
  // face on this instance. Each instance has its own ids, so both steps are needed. An unknown
  // name gives an index past the end, which no scene face has, and the test fails with the name.
  const auto face_of = [&](std::size_t instance, std::string_view name) {
    const auto& names = s.part_topologies[s.instances[instance].part]->topology.names;
    const auto local = static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    const auto id = scene_face(app, instance, local);
    EXPECT_TRUE(id) << name;
    return render::face_pick(static_cast<std::uint32_t>(id.value_or(0)));
  };
  const render::ModelPick plate_top = face_of(0, "F2/end"), shaft_bottom = face_of(1, "F2/start");
  // Asks for the list again each time, since whether a command is enabled depends on the picks at
  // that moment. EXPECT is used because an ASSERT cannot stand in a lambda that returns a value.
  const auto mate_rows = [&] {
    auto listed = call(app, "list_commands", R"({"search": "mate("})");
    EXPECT_TRUE(listed);
    return listed ? (*listed)["commands"] : Json::array();
  };
  struct Case {
    std::vector<render::ModelPick> picks;
    bool enabled;
  };
  // A mate joins two elements, so the commands are enabled for exactly two picks: none, one and
  // three leave them disabled.
  const Case cases[] = {{{}, false},
                        {{plate_top}, false},
                        {{plate_top, shaft_bottom}, true},
                        {{plate_top, shaft_bottom, face_of(0, "F2/start")}, false}};
  for (const Case& c : cases) {
    app.assembly_viewport.selection.picks = c.picks;
    const Json rows = mate_rows();
    // Disabled commands are listed as well, so the count is 8 in every case and only the flag
    // changes.
    ASSERT_EQ(rows.size(), 8u);
    for (const Json& row : rows) EXPECT_EQ(row["enabled"], c.enabled) << c.picks.size() << row;
  }
  // The rows keep a fixed order, so place 2 is the coaxial mate and place 5 the parallel one. A
  // command added among them would shift these places.
  EXPECT_EQ(mate_rows()[2]["label"], "Joint Coaxial");
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(mate_rows()[5]["label"], "Contrainte Parallele");
  }

  // With a single pick the command is known but cannot run. The error gives the label as the user
  // sees it.
  app.assembly_viewport.selection.picks = {plate_top};
  auto refused = call(app, "run_command", R"x({"command": "Mate(Coincident)"})x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "command unavailable : Joint Coincident (selection or sketch missing)");
  EXPECT_TRUE(app.document->assemblies[0].mates.empty());

  app.assembly_viewport.selection.picks = {plate_top, shaft_bottom};
  // The raw strings carry the mark x because the text itself contains a parenthesis followed by a
  // quote, which would end a plain one. The command is written in lower case here and the answer
  // returns its usual spelling.
  auto ran = call(app, "run_command", R"x({"command": "mate(distance(0.0))"})x");
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ((*ran)["command"], "Mate(Distance(0.0))");
  EXPECT_EQ((*ran)["changed"], true);
  ASSERT_EQ(app.document->assemblies[0].mates.size(), 1u);
  const doc::Mate& mate = app.document->assemblies[0].mates[0];
  EXPECT_EQ(mate.kind, (doc::MateKind{doc::mate_kind::Distance{40}}));  // measured: top at 10, bottom at 50
  // The sides follow the order of the picks: the plate, picked first, is `a` and the shaft is `b`.
  EXPECT_EQ(mate.a.path, (std::vector<doc::ComponentId>{{1}}));
  EXPECT_EQ(mate.b.path, (std::vector<doc::ComponentId>{{2}}));
  // The picks are used up by the command, so running it again does not add the same mate twice.
  EXPECT_TRUE(app.assembly_viewport.selection.picks.empty());

  // Outside the assembly mode the workshop's add-mate commands are not listed.
  ASSERT_TRUE(call(app, "set_active", R"({"part": "Plate"})"));
  // With a part shown the search finds none of the eight, not even as disabled rows.
  EXPECT_TRUE(mate_rows().empty());
}

// The plate wears a body override and, on its top face, a face override; the shaft its own
// appearance. A render of the shown assembly from above leaves the assembly's camera alone.
TEST(AssemblyTools, RendersWearEachComponentsPartAppearances) {
  i18n::LanguageScope english(true);
  app::AppState app = tool_state();
  // Renders on the processor, so the test does not depend on a graphics device.
  app.render->device = raytrace::ComputeDevice::Processor;
  ASSERT_TRUE(call(app, "add_component", R"({"assembly": "Top", "part": "Plate", "position": [100, 0, 0]})"));
  const app::AssemblyState& s = *app.assembly;
  ASSERT_TRUE(s.part_topologies[0] && s.part_body_rows[0]);
  doc::Appearance body_look, top_look;
  body_look.name = "Body";
  top_look.name = "Top";
  doc::Part& plate = app.document->parts[0];
  // The face is found by its name and a point on it, here the middle of the 40 x 30 face at height
  // 10. The index is one within the part, and the same for both plates.
  const std::size_t top = *features::find_face(s.part_topologies[0]->topology, {"F2/end", {20, 15, 10}});
  // The face override is stored before the body's on purpose. If the last one simply won, the top
  // face would get the body's look.
  plate.appearances.push_back({doc::appearance_target::Face{{"F2/end", {20, 15, 10}}}, top_look});
  plate.appearances.push_back({doc::appearance_target::Body{s.part_body_rows[0]->rows[0].body}, body_look});

  const std::size_t ids = s.scene.face_map.size();
  // One slot more than the scene has faces, so that the last one stands for an id without a face.
  const app::AppearanceTable table = app::collect_part_appearances(app, ids + 1);
  // Plate, its two overrides, shaft.
  ASSERT_EQ(table.appearances.size(), 4u);
  // The order in the table is the part's own appearance, then its overrides as they are stored,
  // then the next part: plate 0, "Top" 1, "Body" 2, shaft 3. The slots below hold these places.
  EXPECT_EQ(table.appearances[1].name, "Top");
  EXPECT_EQ(table.appearances[2].name, "Body");
  ASSERT_EQ(s.instances.size(), 3u);
  for (std::size_t id = 0; id < ids; ++id) {
    const auto [instance, face] = s.scene.face_map[id];
    // The face override wins over the body's whatever their order; both plates wear them.
    const std::int32_t expected = s.instances[instance].part == 1 ? 3 : face == top ? 1 : 2;
    // The top face gives 1, the plate's other faces 2 and the shaft's 3. Slot 0, the plate's own
    // look, is not used here, as the body override covers the whole plate.
    EXPECT_EQ(table.slots[id], expected) << id;
  }
  EXPECT_EQ(table.slots[ids], -1);  // no face of the scene
  ASSERT_TRUE(scene_face(app, 2, top));
  // Instance 2 is the plate added at the start of the test. Overrides belong to the part, so it
  // shows them without any of its own.
  EXPECT_EQ(table.slots[*scene_face(app, 2, top)], 1);

  // Without the part's evaluation its faces keep the part's own appearance.
  {
    app::AppState bare = tool_state();
    ASSERT_TRUE(call(bare, "assembly_info", R"({"assembly": "Top"})"));
    bare.document->parts[0].appearances = plate.appearances;
    // Without the topology a face or body override cannot be matched to faces. The overrides stay
    // in the table, which is why the shaft is still at 3, but no slot points to them.
    bare.assembly->part_topologies.clear();
    const app::AppearanceTable own = app::collect_part_appearances(bare, bare.assembly->scene.face_map.size());
    for (std::size_t id = 0; id < own.slots.size(); ++id)
      EXPECT_EQ(own.slots[id], bare.assembly->instances[bare.assembly->scene.face_map[id].first].part == 1 ? 3 : 0);
  }

  ASSERT_TRUE(call(app, "update_render", R"({"changes": {"transparent": true}})"));
  // A copy, compared after the render. The "top" view is used for the picture and must not become
  // the camera of the window.
  const render::Camera before = app.assembly_viewport.camera;
  vx::testing::TempFolder folder;
  const std::string path = (folder.path() / "top.png").string();
  auto r =
      call(app, "render_image", R"({"width": 64, "height": 48, "passes": 1, "view": "top", "path": ")" + path + "\"}");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["width"], 64);
  EXPECT_EQ(app.assembly_viewport.camera, before);
  EXPECT_EQ(app.edit_mode, app::EditMode::Assembly);
  // The fitted scene covers the middle; the corners stay transparent.
  auto picture = materials::load_picture(path, true);
  ASSERT_TRUE(picture) << picture.error();
  // The loaded picture has rows of PICTURE_SIZE pixels whatever the size of the render, so
  // positions are given in that grid and not in 64 x 48. Alpha is in the top 8 bits of a pixel.
  const auto alpha = [&](std::uint32_t x, std::uint32_t y) {
    return picture->pixels[std::size_t{y} * materials::PICTURE_SIZE + x] >> 24;
  };
  EXPECT_EQ(alpha(0, 0), 0u);
  // Looks at every sixteenth pixel in both directions, which is enough to meet the model when it
  // fills the middle. Only fully opaque pixels count.
  std::size_t covered = 0;
  for (std::uint32_t y = 0; y < materials::PICTURE_SIZE; y += 16)
    for (std::uint32_t x = 0; x < materials::PICTURE_SIZE; x += 16) covered += alpha(x, y) == 255u;
  EXPECT_GT(covered, 0u);
}

}  // namespace
}  // namespace vx::tools
