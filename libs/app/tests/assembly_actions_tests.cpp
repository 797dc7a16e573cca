#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "app/assembly/assembly_actions.hpp"
#include "app/documents/demo_assembly.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/assembly_scene/scene_refine.hpp"
#include "app/commands/mate_commands.hpp"
#include "app/commands/run_command.hpp"
#include "app/documents/model_export.hpp"
#include "app/documents/model_import.hpp"
#include "app/edit/display_refiner.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/assembly_fixtures.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace testing;

// A grounded plate and a second one 35 mm above it, unmated.
doc::Document two_plates() { return two_copies(plate(), {0, 0, 35}); }

TEST(AssemblyActions, MatesAreMeasuredNamedRecordedAndKeptWhenTheyConflict) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_plates());
  // The top of the grounded plate (z = 10) and the bottom of the other (z = 35): 25 apart.
  auto id = add_mate_and_solve(app, mk::Distance{0}, face(1, "F2/end"), face(2, "F2/start"), true);
  ASSERT_TRUE(id);
  const doc::Mate& mate = app.document->assemblies[0].mates.back();
  EXPECT_EQ(mate.name, "Distance1");
  EXPECT_EQ(mate.kind, (doc::MateKind{mk::Distance{25.0}}));
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Add Distance1");
  EXPECT_EQ(app.document->assemblies[0].components[1].transform.translation, (doc::Vec3{0, 0, 35}));
  ASSERT_TRUE(app.assembly->last_solve);
  EXPECT_EQ(solve_status_text(*app.assembly->last_solve),
            (std::pair<std::string, StatusKind>{"3 degree(s) of freedom", StatusKind::Info}));

  // A second distance that cannot hold with the first: recorded, reported, nothing moves.
  const std::size_t steps = app.journal->done.size();
  add_mate_and_solve(app, mk::Distance{40}, face(1, "F2/end"), face(2, "F2/start"), false);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(app.document->assemblies[0].mates.back().name, "Distance2");
  EXPECT_EQ(app.assembly->last_solve->status, assembly::MateSolveStatus::Unsolved);
  EXPECT_EQ(app.document->assemblies[0].components[1].transform.translation, (doc::Vec3{0, 0, 35}));
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->text, "Distance2 : conflicting joints") << "a mate that cannot hold says why";
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  // A kind its elements cannot take is refused with the reason.
  add_mate_and_solve(app, mk::Coaxial{}, face(1, "F2/end"), face(2, "F2/start"), false);
  EXPECT_EQ(app.status.current->text, "Coaxialite1 : two axes expected (cylindrical faces, circular or straight edges, axes)");
  EXPECT_EQ(solve_status_text(*app.assembly->last_solve).second, StatusKind::Critical);
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(solve_status_text(*app.assembly->last_solve).first, "2 contrainte(s) en conflit");
  }
}

// In joints mode a mate added that cannot hold says why on the joint hint, a Warn, in place of the next
// step's hint; a mate that holds, or leaving joints mode, brings the hint back.
TEST(AssemblyActions, AMateThatCannotHoldIsNamedWithItsReasonOnTheJointHint) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_plates());
  toggle_mating(app);
  const auto joints = assembly_hint(app);
  add_mate_and_solve(app, mk::Coaxial{}, face(1, "F2/end"), face(2, "F2/start"), false);
  EXPECT_EQ(assembly_hint(app),
            (std::pair<std::string, StatusKind>{
                "Coaxialite1 : two axes expected (cylindrical faces, circular or straight edges, axes)", StatusKind::Warn}));
  add_mate_and_solve(app, mk::Distance{0}, face(1, "F2/end"), face(2, "F2/start"), true);
  EXPECT_EQ(assembly_hint(app), joints);
  add_mate_and_solve(app, mk::Coaxial{}, face(1, "F2/end"), face(2, "F2/start"), false);
  toggle_mating(app);
  toggle_mating(app);
  EXPECT_EQ(assembly_hint(app), joints);
}

// A mate's value typed in moves the part; undone, the view shows the part back where the history puts it,
// and redone, where the value had moved it.
TEST(AssemblyActions, UndoOfAMateValueShowsThePlacementsItPutsBack) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_plates());
  ASSERT_TRUE(add_mate_and_solve(app, mk::Distance{0}, face(1, "F2/end"), face(2, "F2/start"), true));
  commit_pending_assembly(app);
  const auto shown_z = [&] { return app.assembly->instances.at(1).translation[2]; };
  ASSERT_NEAR(shown_z(), 35.0, 1e-6);
  doc::Assembly edited = app.document->assemblies[0];
  edited.mates[0].kind = mk::Distance{40};
  solve_active_assembly(app, edited, "Distance1", true);
  ASSERT_NEAR(app.document->assemblies[0].components[1].transform.translation[2], 50.0, 1e-6);
  ASSERT_NEAR(shown_z(), 50.0, 1e-6);
  undo(app);
  EXPECT_NEAR(app.document->assemblies[0].components[1].transform.translation[2], 35.0, 1e-6);
  EXPECT_NEAR(shown_z(), 35.0, 1e-6) << "the view shows what the undo put back";
  redo(app);
  EXPECT_NEAR(shown_z(), 50.0, 1e-6);
}

TEST(AssemblyActions, InsertingPlacesSelectsAndGroundsTheFirst) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  d.parts = {plate(), shaft()};
  d.parts[0].name = "Plate";
  d.parts[1].name = "Shaft";
  d.assemblies = {doc::Assembly{}};
  AppState app = assembly_state(d);
  EXPECT_EQ(app.assembly_viewport.mesh, nullptr);  // nothing to show yet
  insert_component(app, doc::component_source::Part{0});
  wait_assembly_jobs(app);  // the insertion does not wait for the part
  const doc::Assembly& first = app.document->assemblies[0];
  ASSERT_EQ(first.components.size(), 1u);
  EXPECT_TRUE(first.components[0].grounded);
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Insert Plate");
  EXPECT_EQ(first.components[0].name, "Plate:1");
  // The view shows the scene and framed the 40 × 30 × 10 plate once; later updates keep the camera.
  ASSERT_NE(app.assembly_viewport.mesh, nullptr);
  EXPECT_EQ(app.assembly_viewport.mesh, app.assembly->scene.mesh);
  EXPECT_EQ(app.assembly_viewport.camera.target, (std::array<float, 3>{20, 15, 5}));
  EXPECT_TRUE(app.assembly->view_fitted);
  app.assembly_viewport.camera.distance = 100;
  // The shaft is not evaluated yet: it waits at the camera's step, and the frame goes on meanwhile.
  insert_component(app, doc::component_source::Part{1});
  EXPECT_EQ(app.document->assemblies[0].components[1].transform.translation, (doc::Vec3{30, 15, 0}));
  EXPECT_TRUE(app.assembly->assembly_job) << "measured by the job, not on the frame's thread";
  insert_component(app, doc::component_source::Part{1});
  insert_component(app, doc::component_source::Part{1});
  wait_assembly_jobs(app);
  const doc::Assembly& after = app.document->assemblies[0];
  ASSERT_EQ(after.components.size(), 4u);
  // Once the job has measured it, each shaft (Ø10 × 50, centred on its axis) stands 5 mm to the right of
  // what is there, its low Y and Z level with the plate's: never over another, whatever the camera distance.
  for (auto [i, x] : {std::pair{1, 50.0}, std::pair{2, 65.0}, std::pair{3, 80.0}}) {
    const doc::Vec3& t = after.components[static_cast<std::size_t>(i)].transform.translation;
    // The kernel's boxes stand a little clear of the faces.
    EXPECT_NEAR(t[0], x, 0.1) << i;
    EXPECT_NEAR(t[1], 5.0, 0.1) << i;
    EXPECT_NEAR(t[2], 0.0, 0.1) << i;
  }
  // The steps hold the places the view shows: undone, the last shaft goes and the others stay put; redone,
  // it comes back where it stood.
  undo(app);
  ASSERT_EQ(app.document->assemblies[0].components.size(), 3u);
  EXPECT_NEAR(app.document->assemblies[0].components[2].transform.translation[0], 65.0, 0.1);
  redo(app);
  wait_assembly_jobs(app);
  EXPECT_NEAR(app.document->assemblies[0].components[3].transform.translation[0], 80.0, 0.1);
  EXPECT_FALSE(after.components[3].grounded);
  EXPECT_EQ(app.assembly->selected_component, after.components[3].id);
  ASSERT_TRUE(app.assembly->part_topologies[1]);  // evaluated on insertion

  // Moving: a grounded component is refused; two moves of another make one step.
  app.assembly->selected_component.reset();
  begin_component_move(app);
  start_component_move(app, after.components[0].id);
  EXPECT_EQ(app.status.current->text, "Grounded component: untick Grounded to move it");
  EXPECT_FALSE(app.assembly->component_move->component);
  {
    i18n::LanguageScope french(false);
    start_component_move(app, after.components[0].id);
    EXPECT_EQ(app.status.current->text, "Composant fixe : decochez Fixe pour le deplacer");
    EXPECT_FALSE(app.assembly->component_move->component);
  }
  const std::size_t steps = app.journal->done.size();
  start_component_move(app, after.components[2].id);
  app.assembly->component_move->offsets[0] = 5;
  apply_component_move(app);
  app.assembly->component_move->offsets[0] = 7;
  apply_component_move(app);
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(doc::step_label(app.journal->done.back()), "Move");
  EXPECT_NEAR(app.document->assemblies[0].components[2].transform.translation[0], 72.0, 0.1);
}

TEST(AssemblyActions, TheMoveToolTurnsAboutThePivotInWorldAxesThenShifts) {
  const auto near = [](const auto& a, const auto& b) {
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << i;
  };
  ComponentMove m;
  m.translation = {10, 0, 0};
  m.pivot = {0, 0, 0};
  m.rotation = {0, 0, 0, 2};  // stored at length 2: the result is a unit quaternion all the same
  doc::Transform still = moved_component_transform(m);
  near(still.translation, std::array<double, 3>{10, 0, 0});
  near(still.rotation, std::array<double, 4>{0, 0, 0, 1});
  // 90 degrees about Z carries (10, 0, 0) to (0, 10, 0); the shift comes after the turn.
  m.offsets = {1, 2, 3, 0, 0, 90};
  const doc::Transform turned = moved_component_transform(m);
  near(turned.translation, std::array<double, 3>{1, 12, 3});
  const double h = std::sqrt(0.5);
  near(turned.rotation, std::array<double, 4>{0, 0, h, h});
  // X is turned first: X 90 then Z 90 takes the Y axis to Z, where Z then X would take it to -X.
  m.offsets = {0, 0, 0, 90, 0, 90};
  m.translation = {0, 10, 0};
  near(moved_component_transform(m).translation, std::array<double, 3>{0, 0, 10});
}

TEST(AssemblyActions, NewComponentIdsAreNeverInUse) {
  // (ids held, counter) -> the id a new component takes.
  const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  const std::vector<std::tuple<std::vector<std::uint32_t>, std::uint32_t, std::uint32_t>> cases = {
      {{}, 1, 1},           // empty
      {{1, 2}, 3, 3},       // the counter is ahead
      {{1, 2, 7}, 3, 8},    // a merged record left the counter behind
      {{4}, 0, 5},          // a hand-made record without a counter
      {{1, 3, top}, 5, 2},  // nothing above the largest id: the smallest free one
  };
  for (const auto& [held, counter, expected] : cases) {
    doc::Assembly a;
    for (std::uint32_t id : held) a.components.push_back(component(id, doc::component_source::Part{0}));
    a.next_component = counter;
    EXPECT_EQ(fresh_component_id(a), expected) << counter;
    const std::uint32_t added = add_part_component(a, "P", 0, {});
    EXPECT_EQ(added, expected);
    std::set<std::uint32_t> distinct;
    for (const doc::Component& c : a.components) distinct.insert(c.id.value);
    EXPECT_EQ(distinct.size(), a.components.size()) << counter;
  }
}

TEST(AssemblyActions, MatesFromFacesSelectedInTheViewAndTheWorkshopButtons) {
  i18n::LanguageScope english(true);
  AppState app = assembly_state(two_plates());
  const AssemblyState& s = *app.assembly;
  // The scene face of a named face of an instance.
  auto scene_face = [&](std::uint32_t instance, std::string_view name) {
    const auto& names = s.part_topologies[0]->topology.names;
    const auto local = static_cast<std::uint32_t>(std::find(names.begin(), names.end(), name) - names.begin());
    for (std::uint32_t i = 0; i < s.scene.face_map.size(); ++i)
      if (s.scene.face_map[i] == std::pair{instance, local}) return i;
    return ~0u;
  };
  EXPECT_FALSE(mate_command_entries(app)[0].enabled);
  // One face picked: the buttons stay off and the command adds nothing, keeping the pick.
  app.assembly_viewport.selection.picks = {{render::kFacePick, scene_face(0, "F2/end")}};
  EXPECT_FALSE(mate_command_entries(app)[0].enabled);
  const std::size_t mates = app.document->assemblies[0].mates.size();
  const auto steps = app.journal->done.size();
  ASSERT_TRUE(run_app_command(app, app_command::Mate{mk::Coincident{}}));
  EXPECT_EQ(app.document->assemblies[0].mates.size(), mates);
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_EQ(app.assembly_viewport.selection.picks.size(), 1u);

  app.assembly_viewport.selection.picks = {{render::kFacePick, scene_face(0, "F2/end")},
                                           {render::kEdgePick, 0},
                                           {render::kFacePick, scene_face(1, "F2/start")}};
  const auto entries = mate_command_entries(app);
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_TRUE(entries[3].enabled);
  EXPECT_EQ(entries[3].label, "Joint Distance");
  EXPECT_EQ(entries[3].command, AppCommand(app_command::Mate{mk::Distance{0}}));
  EXPECT_EQ(entries[0].label, "Joint Coincident");
  {
    i18n::LanguageScope french(false);
    EXPECT_EQ(mate_command_entries(app)[2].label, "Contrainte Coaxialite");
  }

  ASSERT_TRUE(run_app_command(app, entries[3].command));
  const doc::Mate& mate = app.document->assemblies[0].mates.back();
  EXPECT_EQ(mate.kind, (doc::MateKind{mk::Distance{25.0}}));
  EXPECT_EQ(mate.b.path, (std::vector<doc::ComponentId>{{2}}));
  EXPECT_TRUE(app.assembly_viewport.selection.picks.empty());

  // Joints mode takes the picks instead; leaving it clears them.
  ASSERT_TRUE(run_app_command(app, app_command::MateWith{mk::Parallel{}}));
  EXPECT_TRUE(s.mating);
  EXPECT_EQ(s.mate_kind, (std::optional<doc::MateKind>{mk::Parallel{}}));
  ASSERT_TRUE(run_app_command(app, app_command::ToggleMating{}));
  EXPECT_FALSE(s.mating);
  EXPECT_FALSE(s.mate_kind);
  ASSERT_TRUE(run_app_command(app, app_command::ToggleProbe{}));
  EXPECT_TRUE(s.probing);
  ASSERT_TRUE(run_app_command(app, app_command::ToggleMating{}));
  EXPECT_TRUE(s.mating && !s.probing);
}

TEST(AssemblyActions, CommandsDuplicateMoveCheckAndUpdate) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  d.parts = {plate()};
  d.parts[0].name = "Plate";
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {}, true),
                  component(2, doc::component_source::Part{0}, {20, 0, 5})};
  a.next_component = 3;
  d.assemblies = {a};
  AppState app = assembly_state(d);
  ASSERT_TRUE(run_app_command(app, app_command::Interference{}));
  EXPECT_EQ(app.status.current->text, "1 interference(s)");
  ASSERT_TRUE(app.assembly->interferences);
  ASSERT_EQ(app.assembly->interferences->size(), 1u);
  EXPECT_NEAR(app.assembly->interferences->front().volume, 20 * 30 * 5, 1e-6);

  app.assembly->selected_component = doc::ComponentId{2};
  ASSERT_TRUE(run_app_command(app, app_command::Duplicate{}));
  EXPECT_EQ(app.document->assemblies[0].components.size(), 3u);
  EXPECT_FALSE(app.assembly->interferences);  // the scene was rebuilt

  EXPECT_EQ(app.document->assemblies[0].components[2].id, doc::ComponentId{3});
  ASSERT_TRUE(run_app_command(app, app_command::MoveComponent{}));
  ASSERT_TRUE(app.assembly->component_move);
  EXPECT_EQ(app.assembly->component_move->component, doc::ComponentId{3});
  ASSERT_TRUE(run_app_command(app, app_command::MoveComponent{}));
  EXPECT_FALSE(app.assembly->component_move);

  ASSERT_TRUE(run_app_command(app, app_command::ToggleFrames{}));
  EXPECT_TRUE(app.assembly->show_frames);
  ASSERT_TRUE(run_app_command(app, app_command::UpdateAssembly{}));
  EXPECT_EQ(app.status.current->text, "Assembly updated");
  ASSERT_TRUE(run_app_command(app, app_command::Unlink{}));  // an embedded part: nothing to break
  EXPECT_EQ(app.document->assemblies[0].components.size(), 3u);
  // The update left a job running: no thread may outlive the test.
  wait_for_rebuild(app);
  EXPECT_FALSE(app.assembly->assembly_job);
  EXPECT_TRUE(jobs::wait_for_threads(std::chrono::seconds(30)));
}

}  // namespace
}  // namespace vx::app
