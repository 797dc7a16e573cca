#include <gtest/gtest.h>

#include "app/frame/shortcuts.hpp"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/commands/app_command.hpp"
#include "app/commands/run_command.hpp"
#include "app/document/titles.hpp"
#include "app/documents/file_actions.hpp"
#include "app/edit/edits.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/ribbon/ribbon.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/simulation/result_display.hpp"
#include "app/simulation/result_number.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/simulation/simulation_export.hpp"
#include "app/simulation/simulation_jobs.hpp"
#include "app/simulation/simulation_overlay.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/simulation/study_panel_rules.hpp"
#include "app/start/app_exit.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "jobs/catalogue.hpp"
#include "jobs/thread.hpp"
#include "kernel/bridge/shape.hpp"
#include "pennox/i18n/text.hpp"
#include "quorlax/mesher/contacts.hpp"
#include "quorlax/solver/abandonable.hpp"
#include "tessellate/display_mesh.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;
namespace ac = app_command;

// A 20 x 10 x 4 box, by default meshed coarsely with 4-node elements: the jobs run in well under a second.
AppState box_state(double size = 4.0, doc::ElementOrder order = doc::ElementOrder::Linear) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{20, 10, 4};
  doc::Feature feature;
  feature.id = doc::FeatureId{1};
  feature.name = "Box1";
  feature.kind = doc::feature_kind::Primitive{std::move(box)};
  EXPECT_TRUE(insert_feature(app, std::move(feature)));
  wait_for_rebuild(app);
  doc::Simulation study = active_study(app);
  study.mesh.order = order;
  study.mesh.size = size;
  commit_study_change(app, std::move(study), "setup", false);
  return app;
}

doc::SimFace face(AppState& app, std::uint64_t index) { return *sim_face_at(app, index); }

// A fixed face and a force on the opposite one.
void hold_and_pull(AppState& app, double fz) {
  doc::Simulation study = active_study(app);
  study.supports = {{"Fixed1", {face(app, 0)}, doc::support_type::Fixed{}}};
  study.loads = {{"Force1", {face(app, 1)}, doc::load_type::Force{{0.0, 0.0, fz}}}};
  commit_study_change(app, std::move(study), "conditions", false);
}

// The element size at which the box's quadratic mesh takes the direct factorisation seconds.
constexpr double kFactorisingSize = 1.2;

// Until the running solve's factorisation, which has a thread of its own, has started.
void wait_for_factorisation(AppState& app) {
  ASSERT_TRUE(app.simulation->solve_job);
  const jobs::JobProgressHandle progress = app.simulation->solve_job->progress;
  // The work's name, not a thread's: the factorisation's own threads keep its name after it ends.
  const auto factorising = [] {
    const char* running = quorlax::abandonable_work_running_now();
    return running != nullptr && std::string_view(running) == "vextrel-factor";
  };
  while (!factorising()) {
    // The solve stage, from 0.5 on, comes after the factorisation.
    ASSERT_LT(progress->read().value_or(jobs::ProgressState{}).fraction.value_or(0.0f), 0.5f)
        << "the factorisation ended unseen";
    std::this_thread::sleep_for(1ms);
  }
}

void poll_until_idle(AppState& app) {
  const auto start = std::chrono::steady_clock::now();
  while (simulation_busy(*app.simulation) || app.simulation->action_after_meshing) {
    ASSERT_LT(std::chrono::steady_clock::now() - start, 120s);
    std::this_thread::sleep_for(5ms);
    poll_simulation_jobs(app);
  }
}

std::string status(const AppState& app) { return app.status.current ? app.status.current->text : std::string(); }

// The box held and pulled by `fz`, then solved to its results.
void solve_pulled(AppState& app, double fz) {
  hold_and_pull(app, fz);
  start_simulation_action(app, SimAction::Solve);
  poll_until_idle(app);
  ASSERT_TRUE(simulation_results_current(app)) << status(app);
}

// Whether the simulation ribbon's tool of that label can be clicked.
bool ribbon_enabled(AppState& app, std::string_view label) {
  app.simulation_workspace = true;
  for (const RibbonGroup& group : ribbon_content(app).groups)
    for (const RibbonTool& tool : group.tools)
      if (tool.label == label) return tool.enabled;
  ADD_FAILURE() << "no ribbon tool " << label;
  return false;
}

TEST(SimulationJobs, SolveMeshesFirstRefusesASecondStartAndCancelKeepsTheResults) {
  i18n::LanguageScope english(true);
  AppState app = box_state();
  hold_and_pull(app, -100.0);
  start_simulation_action(app, SimAction::Solve);
  ASSERT_TRUE(app.simulation->meshing_job);
  EXPECT_EQ(app.simulation->action_after_meshing, (PendingAction{SimAction::Solve, 0}));
  EXPECT_EQ(status(app), "Meshing...");

  // A second start while the meshing runs is refused aloud and changes nothing.
  start_simulation_action(app, SimAction::Optimize);
  EXPECT_EQ(status(app), "a simulation is running");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  EXPECT_FALSE(app.simulation->optimisation_job);

  poll_until_idle(app);
  ASSERT_TRUE(simulation_results_current(app)) << status(app);
  EXPECT_EQ(app.status.current->kind, StatusKind::Ok);
  EXPECT_TRUE(status(app).starts_with("Max. displacement ")) << status(app);
  EXPECT_EQ(status(app), results_summary_text(app));
  const auto range = result_range(app, ShownQuantity::Displacement);
  ASSERT_TRUE(range);
  EXPECT_GT(range->second, 0.0);
  // The ranges the solve found are those of the quantities' values.
  ASSERT_TRUE(app.simulation->results->outcome->ranges_known);
  for (const ShownQuantity q : {ShownQuantity::Displacement, ShownQuantity::VonMises, ShownQuantity::MaxPrincipal,
                                ShownQuantity::MinPrincipal, ShownQuantity::Safety}) {
    std::optional<std::pair<double, double>> scanned;
    for (const double v : quantity_values(*app.simulation->results->outcome, q))
      if (std::isfinite(v)) scanned = scanned ? std::pair{std::min(scanned->first, v), std::max(scanned->second, v)} : std::pair{v, v};
    EXPECT_EQ(result_range(app, q), scanned) << static_cast<int>(q);
  }

  // A changed load makes the results stale; a cancelled solve leaves the earlier ones in place.
  const std::shared_ptr<const SolveOutcome> before = app.simulation->results->outcome;
  hold_and_pull(app, -200.0);
  EXPECT_FALSE(simulation_results_current(app));
  start_simulation_action(app, SimAction::Solve);
  ASSERT_TRUE(app.simulation->solve_job);  // the meshes are still current: no meshing
  start_simulation_action(app, SimAction::Cancel);
  poll_until_idle(app);
  EXPECT_EQ(status(app), "Solve cancelled");
  EXPECT_EQ(app.simulation->results->outcome, before);

  // The same for a meshing job: the stored meshes stay.
  const std::vector<StudyBodyMesh> meshes = app.simulation->meshes;
  doc::Simulation study = active_study(app);
  study.mesh.size = 3.0;
  commit_study_change(app, std::move(study), "finer", false);
  start_simulation_action(app, SimAction::Mesh);
  ASSERT_TRUE(app.simulation->meshing_job);
  start_simulation_action(app, SimAction::Cancel);
  poll_until_idle(app);
  EXPECT_EQ(status(app), "Meshing cancelled");
  ASSERT_EQ(app.simulation->meshes.size(), meshes.size());
  EXPECT_EQ(std::get<SharedFemMesh>(app.simulation->meshes[0].outcome), std::get<SharedFemMesh>(meshes[0].outcome));
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// TBB's workers that join a mesh job's work bear the pool's name, not the mesh thread's: TBB makes them
// from whichever thread first hands it work, and they took that thread's name.
// The contact search's bodies: all positions each, the triangles of its face range numbered from the
// range's start; a face id at a range's end belongs to the next body; no more bodies than values.
TEST(SimulationJobs, ContactBodiesTakeTheTrianglesOfTheirFaceRange) {
  tessellate::DisplayMesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  mesh.normals = mesh.positions;
  mesh.triangles = {0, 1, 2, 1, 3, 2, 2, 1, 0};
  mesh.triangle_faces = {0, 2, 1};
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{0, 2}, {2, 3}, {5, 5}, {6, 9}};
  const std::vector<double> values{0.5, 0.25, 0.125};
  const auto bodies = body_contact_meshes(mesh, ranges, values);
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0].name, "0");
  EXPECT_EQ(bodies[0].mesh.triangles, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0}));
  EXPECT_EQ(bodies[0].mesh.triangle_faces, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(bodies[1].mesh.triangles, (std::vector<std::uint32_t>{1, 3, 2}));
  EXPECT_EQ(bodies[1].mesh.triangle_faces, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(bodies[1].value, 0.25);
  EXPECT_EQ(bodies[2].name, "2");
  EXPECT_TRUE(bodies[2].mesh.triangles.empty());
  for (const auto& b : bodies) {
    EXPECT_EQ(b.mesh.positions, mesh.positions);
    EXPECT_TRUE(b.mesh.normals.empty());
  }
}

// Two boxes side by side in one display mesh (the second's faces numbered after the first's): the pair
// search finds their one shared 10 x 10 face through the bodies built from the ranges.
TEST(SimulationJobs, ContactBodiesOfTwoTouchingBoxesMeetInThePairSearch) {
  const auto a = tessellate::mesh_shape(kernel::bridge::make_box({0, 0, 0}, {10, 10, 10}), 0.1);
  const auto b = tessellate::mesh_shape(kernel::bridge::make_box({10, 0, 0}, {20, 10, 10}), 0.1);
  ASSERT_TRUE(a.has_value() && b.has_value());
  const tessellate::DisplayMesh both = tessellate::merge_display_mesh(*a, *b);
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{0, 6}, {6, 12}};
  const std::vector<double> values{0.1, 0.1};
  const auto meshes = body_contact_meshes(both, ranges, values);
  std::vector<quorlax::ContactBody> bodies;
  for (const auto& m : meshes) bodies.push_back({m.name, &m.mesh, m.value});
  const auto pairs = quorlax::find_contact_pairs(bodies, 0.05);
  ASSERT_TRUE(pairs.has_value());
  ASSERT_EQ(pairs->size(), 1u);
  EXPECT_EQ((*pairs)[0].body_a, 0u);
  EXPECT_EQ((*pairs)[0].body_b, 1u);
  EXPECT_NEAR((*pairs)[0].area, 100, 5);
}

// The contact search job answers the pairs, or nothing once its search is stopped (the study then
// stays as it was); the Cancel action raises its flag as it raises the other jobs'.
TEST(SimulationJobs, AContactSearchCanBeStopped) {
  const auto a = tessellate::mesh_shape(kernel::bridge::make_box({0, 0, 0}, {10, 10, 10}), 0.1);
  const auto b = tessellate::mesh_shape(kernel::bridge::make_box({10, 0, 0}, {20, 10, 10}), 0.1);
  ASSERT_TRUE(a.has_value() && b.has_value());
  const auto both = std::make_shared<const tessellate::DisplayMesh>(tessellate::merge_display_mesh(*a, *b));
  for (const bool stopped : {false, true}) {
    auto channel = jobs::make_channel<ContactMessage>();
    const jobs::CancelFlag cancel = jobs::new_cancel_flag();
    cancel->store(stopped);
    run_contact_search_job(both, {{0, 6}, {6, 12}}, {0.1, 0.1}, cancel, std::move(channel.sender));
    const auto message = channel.receiver.try_recv();
    if (stopped) {
      ASSERT_FALSE(message.has_value());
      EXPECT_EQ(message.error(), jobs::RecvError::Disconnected);
    } else {
      ASSERT_TRUE(message.has_value());
      EXPECT_EQ(message->size(), 1u);
    }
  }
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  auto idle = jobs::make_channel<ContactMessage>();
  app.simulation->contact_job.emplace(ContactSearchJob{std::move(idle.receiver), {}, jobs::new_cancel_flag()});
  start_simulation_action(app, SimAction::Cancel);
  ASSERT_TRUE(app.simulation->contact_job);
  EXPECT_TRUE(app.simulation->contact_job->cancel->load());
}

TEST(SimulationJobs, PoolWorkersJoiningAMeshJobBearThePoolsName) {
  std::mutex mutex;
  std::set<std::string> names;  // of the threads other than the job's own that ran its items
  ASSERT_TRUE(jobs::spawn_thread(jobs::kMeshThread, [&] {
    const std::thread::id self = std::this_thread::get_id();
    with_pool_worker_names([&] {
      tbb::parallel_for(0, 256, [&](int) {
        std::this_thread::sleep_for(1ms);  // work long enough for the workers to take some
        if (std::this_thread::get_id() == self) return;
        char name[16] = {};
        (void)pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(mutex);
        names.insert(name);
      });
    });
  }));
  ASSERT_TRUE(jobs::wait_for_threads(120s));
  if (tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) > 1) {
    EXPECT_FALSE(names.empty()) << "no worker joined the job";
  }
  for (const std::string& name : names) EXPECT_EQ(name, kPoolWorkerName);
}

TEST(SimulationJobs, SnapshotRefusalsComeInOrderWithTheirKinds) {
  AppState app = box_state();
  start_simulation_action(app, SimAction::Mesh);
  poll_until_idle(app);
  ASSERT_TRUE(study_meshes_current(app));
  struct Case {
    const char* what;
    std::function<void(doc::Simulation&)> edit;
    const char* fr;
    const char* en;
    StatusKind kind;
  };
  const doc::SimFace gone{{}, {"F9/none", {0, 0, 0}}};
  const Case cases[] = {
      {"no support", [](doc::Simulation&) {}, "Ajoutez au moins un appui (encastrement ou appui glissant)",
       "Add at least one support (fixed or sliding)", StatusKind::Warn},
      {"a support without faces passes",
       [&](doc::Simulation& s) { s.supports = {{"Fixed1", {}, doc::support_type::Fixed{}}}; }, nullptr, nullptr,
       StatusKind::Ok},
      {"a face that no longer resolves",
       [&](doc::Simulation& s) { s.supports = {{"Fixed1", {gone}, doc::support_type::Fixed{}}}; },
       "Fixed1 : face F9/none introuvable", "Fixed1: face F9/none not found", StatusKind::Critical},
      {"a contact with one side",
       [&](doc::Simulation& s) {
         s.supports = {{"Fixed1", {}, doc::support_type::Fixed{}}};
         s.contacts = {{"Contact1", {face(app, 0)}, {}, doc::ContactType::Bonded, 0.05}};
       },
       "Contact1 : choisissez les faces des deux cotes", "Contact1: pick the faces of both sides", StatusKind::Critical},
  };
  for (const Case& c : cases)
    for (bool en : {false, true}) {
      SCOPED_TRACE(c.what);
      i18n::LanguageScope language(en);
      doc::Simulation study = active_study(app);
      study.supports.clear();
      study.contacts.clear();
      c.edit(study);
      *app.simulation_copy = study;
      auto snapshot = build_study_snapshot(app);
      if (!c.fr) {
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->meshes.size(), 1u);
        continue;
      }
      ASSERT_FALSE(snapshot);
      EXPECT_EQ(snapshot.error().text, en ? c.en : c.fr);
      EXPECT_EQ(snapshot.error().kind, c.kind);
    }
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// A scope body whose solid is gone (its evaluated record dropped) stops the meshing with the body's name
// and the build's words.
TEST(SimulationJobs, AScopeBodyWithoutItsSolidSaysTheBuildFailed) {
  AppState app = box_state();
  for (bool en : {false, true}) {
    i18n::LanguageScope language(en);
    std::vector<ScopeBody> bodies = *current_study_scope(app);
    ASSERT_EQ(bodies.size(), 1u);
    bodies[0].shared = nullptr;
    bodies[0].name = "Bloc";
    app.simulation->scope_cache.scope = std::make_shared<const std::vector<ScopeBody>>(std::move(bodies));
    start_simulation_action(app, SimAction::Mesh);
    EXPECT_EQ(status(app),
              en ? "Bloc : the build failed: solid not found" : "Bloc : la construction a echoue : solide introuvable");
    ASSERT_TRUE(app.status.current);
    EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
    EXPECT_FALSE(app.simulation->meshing_job);
  }
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// An assembly of an aluminium part twice and a part without material: each body computes with its own
// material, else the study's, else its part's aluminium (the built-in one of its density), else the first
// built-in one; the bodies computed with another than their part's are named in the study's note.
TEST(SimulationJobs, EachBodyTakesItsOwnMaterialElseTheStudysElseItsParts) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  app.document->parts[0].material = doc::Material{"Aluminium 6061", 2700};
  app.document->parts.push_back(app.document->parts[0]);
  app.document->parts[1].material.reset();
  app.document->assemblies.push_back(doc::Assembly{});
  app.active_assembly = 0;
  app.edit_mode = EditMode::Assembly;
  for (std::uint32_t c : {1u, 2u, 3u}) {
    SceneInstance instance;
    instance.path = {doc::ComponentId{c}};
    instance.part = c == 2 ? 1 : 0;
    app.assembly->instances.push_back(instance);
  }
  const doc::SimMaterial brass{"Laiton", 100000, 0.34, 8.5e-9, 200};
  const doc::SimMaterial steel{"Custom steel", 200000, 0.3, 7.85e-9, 300};
  const doc::BodyId body{doc::FeatureId{3}, 0};
  std::vector<StudyBodyIdentity> bodies(4);
  for (std::uint32_t c : {1u, 2u, 3u}) {
    bodies[c - 1].path = {doc::ComponentId{c}};
    bodies[c - 1].body = body;
  }
  bodies[3] = bodies[0];
  bodies[3].body.index = 1;  // another body of the first component
  // Same body id in two components: only the third component's entry matches; the first of two wins.
  doc::Simulation study;
  study.body_materials = {{bodies[2].path, body, brass}, {bodies[2].path, body, steel}};
  const auto names = [&](const doc::Simulation& s) {
    std::vector<std::string> out;
    for (const StudyBodyIdentity& b : bodies) out.push_back(study_body_material(app, s, b).value().name);
    return out;
  };
  EXPECT_EQ(names(study), (std::vector<std::string>{"Alu 6060-T6", "Acier S235", "Laiton", "Alu 6060-T6"}));
  EXPECT_EQ(own_body_material(bodies[0], study.body_materials), nullptr);
  study.material = steel;
  EXPECT_EQ(names(study), (std::vector<std::string>{"Custom steel", "Custom steel", "Laiton", "Custom steel"}));
}

TEST(SimulationJobs, AddedItemsAreNamedSelectedAndOneUndoStepEach) {
  i18n::LanguageScope french(false);
  AppState app = box_state();
  const std::size_t steps = app.journal->done.size();
  app.viewport.selection.picks = {render::face_pick(0)};
  add_study_item(app, static_cast<std::uint8_t>(StudyItemKind::FixedSupport));
  add_study_item(app, static_cast<std::uint8_t>(StudyItemKind::FixedSupport));
  EXPECT_EQ(status(app), "Cliquez les faces de la condition dans la vue");  // the second had no picks left
  add_study_item(app, 9);                                                  // any other code: gravity
  const doc::Simulation& study = active_study(app);
  ASSERT_EQ(study.supports.size(), 2u);
  EXPECT_EQ(study.supports[0].name, "Encastrement1");
  EXPECT_EQ(study.supports[0].faces, std::vector<doc::SimFace>{face(app, 0)});
  EXPECT_EQ(study.supports[1].name, "Encastrement2");
  ASSERT_EQ(study.loads.size(), 1u);
  EXPECT_EQ(study.loads[0].name, "Pesanteur1");
  EXPECT_EQ(app.simulation->selected_condition, (SelectedCondition{ConditionKind::Load, 0}));
  EXPECT_EQ(app.journal->done.size(), steps + 3);

  // Toggling faces merges into one step; an unchanged study records nothing.
  app.simulation->selected_condition = SelectedCondition{ConditionKind::Support, 1};
  for (int i = 0; i < 2; ++i) {
    app.viewport.selection.picks = {render::face_pick(2)};
    toggle_condition_faces(app);
  }
  EXPECT_TRUE(active_study(app).supports[1].faces.empty());
  EXPECT_EQ(app.journal->done.size(), steps + 4);
  commit_study_change(app, active_study(app), "same", false);
  EXPECT_EQ(app.journal->done.size(), steps + 4);
  delete_study_item(app, SelectedCondition{ConditionKind::Support, 0});
  EXPECT_EQ(active_study(app).supports.size(), 1u);
  EXPECT_FALSE(app.simulation->selected_condition);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// A stored study keeps the part's study bindings whose path still names one of its numbers; the bindings
// of features stay whatever the study holds.
TEST(SimulationJobs, AChangedStudyDropsTheStudyBindingsItNoLongerHas) {
  AppState app = box_state();
  doc::Simulation study = active_study(app);
  study.mesh.local = {{"Fine", {face(app, 0)}, 1.0}};
  commit_study_change(app, std::move(study), "local size", false);
  doc::Part part = app.document->parts[active_part(app)];
  part.bindings = {{doc::FeatureId{0}, "mesh.size", "3"},
                   {doc::FeatureId{0}, "Fine.size", "0.5"},
                   {doc::FeatureId{1}, "width", "20"}};
  ASSERT_TRUE(doc::edit_part(*app.journal, *app.document, part, "bindings", false));

  study = active_study(app);
  study.mesh.local.clear();
  commit_study_change(app, std::move(study), "no local size", false);
  const std::vector<doc::Binding>& kept = app.document->parts[active_part(app)].bindings;
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].field, "mesh.size");
  EXPECT_EQ(kept[1].field, "width");
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// Escape lets the condition just added go: the next face clicks are the next condition's, not its own.
TEST(SimulationJobs, EscapeLetsTheSelectedConditionGo) {
  i18n::LanguageScope english(true);
  AppState app = box_state();
  app.simulation_workspace = true;
  app.viewport.selection.picks = {render::face_pick(0)};
  add_study_item(app, static_cast<std::uint8_t>(StudyItemKind::FixedSupport));
  ASSERT_TRUE(app.simulation->selected_condition);
  escape(app);
  EXPECT_FALSE(app.simulation->selected_condition);
  app.viewport.selection.picks = {render::face_pick(2)};
  toggle_condition_faces(app);
  EXPECT_EQ(active_study(app).supports[0].faces, std::vector<doc::SimFace>{face(app, 0)});
  add_study_item(app, static_cast<std::uint8_t>(StudyItemKind::Force));
  ASSERT_EQ(active_study(app).loads.size(), 1u);
  EXPECT_EQ(active_study(app).loads[0].faces, std::vector<doc::SimFace>{face(app, 2)});
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(ResultDisplay, BandColoursOfTheScreenAndTheReport) {
  const std::array<std::uint8_t, 3> screen[12] = {{23, 82, 218},  {19, 121, 223}, {14, 159, 227}, {19, 180, 201},
                                                  {31, 184, 146}, {44, 189, 91},  {82, 193, 57},  {146, 197, 44},
                                                  {210, 201, 31}, {238, 176, 25}, {229, 121, 25}, {221, 65, 25}};
  const std::array<std::uint8_t, 3> report[12] = {{23, 83, 219},  {19, 121, 223}, {15, 159, 227}, {19, 181, 202},
                                                  {32, 185, 147}, {45, 189, 91},  {83, 193, 57},  {147, 198, 45},
                                                  {210, 202, 32}, {238, 176, 26}, {230, 121, 26}, {221, 66, 26}};
  for (std::size_t k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(screen_band_colour(k), screen[k]);
    EXPECT_EQ(result_band_colour(k, ShownQuantity::VonMises), report[k]);
    EXPECT_EQ(result_band_colour(k, ShownQuantity::Safety), report[11 - k]);  // low safety is red
  }
  struct Band {
    double v, low, high;
    ShownQuantity q;
    std::size_t band;
  };
  const Band bands[] = {{5, 5, 5, ShownQuantity::VonMises, 6},       // all equal: the middle
                        {5, 5, 5, ShownQuantity::Safety, 6},
                        {0, 0, 10, ShownQuantity::VonMises, 0},      {10, 0, 10, ShownQuantity::VonMises, 11},
                        {20, 0, 10, ShownQuantity::VonMises, 11},    {0, 0, 10, ShownQuantity::Safety, 11},
                        {NAN, 0, 10, ShownQuantity::VonMises, 0},    {NAN, 0, 10, ShownQuantity::Safety, 0},
                        {NAN, 5, 5, ShownQuantity::VonMises, 6}};
  for (const Band& b : bands) EXPECT_EQ(value_band(b.v, b.low, b.high, b.q), b.band) << b.v << " " << b.high;
  // A safety scale spans at most one decade above its lowest value.
  EXPECT_EQ(colour_range({1.5, 1000}, ShownQuantity::Safety), std::pair(1.5, 15.0));
  EXPECT_EQ(colour_range({1.5, 1000}, ShownQuantity::VonMises), std::pair(1.5, 1000.0));
}

// The bands found by comparison with each band's least value are value_band's, at those values and
// beside them, at the band edges, at the ends, for infinities and NaN, for the safety factor too.
TEST(ResultDisplay, BandsByTheirBoundsAreTheBandsOfEachValue) {
  struct Range {
    double low, high;
  };
  const Range ranges[] = {{0, 10}, {-3.5, 7.25}, {1.5, 15}, {38.4274, 232.44}, {1e-9, 2e-9}, {5, 5}, {5, 4}, {-1e300, 1e300}};
  for (const Range& r : ranges)
    for (const ShownQuantity q : {ShownQuantity::VonMises, ShownQuantity::Safety}) {
      SCOPED_TRACE(::testing::Message() << r.low << " " << r.high << " " << static_cast<int>(q));
      const ValueBands bands = value_bands(r.low, r.high, q);
      std::vector<double> values = {NAN, INFINITY, -INFINITY, 0.0, -0.0, r.low, r.high};
      for (int k = 0; k <= 12; ++k) values.push_back(r.low + (r.high - r.low) * k / 12.0);
      for (const double c : bands.cuts) values.push_back(c);
      for (const double v : std::vector<double>(values))
        for (const double side : {-INFINITY, INFINITY}) values.push_back(std::nextafter(v, side));
      for (int i = 0; i <= 1000; ++i) values.push_back(r.low - 1 + (r.high - r.low + 2) * i / 1000.0);
      for (const double v : values) EXPECT_EQ(bands(v), value_band(v, r.low, r.high, q)) << v;
    }
}

// One tetrahedron's skin: four boundary triangles.
quorlax::FemMesh tetra(bool quadratic) {
  quorlax::FemMesh m;
  m.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  m.quadratic = quadratic;
  const std::array<std::array<std::uint32_t, 3>, 4> faces = {{{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}};
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mids;
  auto mid = [&](std::uint32_t a, std::uint32_t b) {
    const auto key = std::minmax(a, b);
    if (auto it = mids.find(key); it != mids.end()) return it->second;
    const auto& p = m.nodes[a];
    const auto& q = m.nodes[b];
    m.nodes.push_back({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
    return mids[key] = static_cast<std::uint32_t>(m.nodes.size() - 1);
  };
  for (std::uint32_t f = 0; f < 4; ++f) {
    const auto [a, b, c] = faces[f];
    quorlax::BoundaryTriangle t{a, b, c, 0, 0, 0, f};
    if (quadratic) t = {a, b, c, mid(a, b), mid(b, c), mid(c, a), f};
    m.boundary_triangles.push_back(t);
  }
  return m;
}

TEST(ResultDisplay, SkinCountsAndTheDeformation) {
  for (bool quadratic : {false, true}) {
    SCOPED_TRACE(quadratic);
    const quorlax::FemMesh mesh = tetra(quadratic);
    tessellate::DisplayMesh out;
    std::vector<std::uint32_t> nodes;
    const std::vector<quorlax::Vec3> moved(20, quorlax::Vec3{0, 0, 1});
    result_surface_mesh(mesh, {moved, 2.0, 10, 100, true}, out, nodes);
    EXPECT_EQ(out.positions.size(), quadratic ? 24u : 12u);
    EXPECT_EQ(out.triangles.size() / 3, quadratic ? 16u : 4u);
    EXPECT_EQ(out.triangle_faces.size(), quadratic ? 16u : 4u);
    EXPECT_EQ(out.triangle_faces.front(), 100u);
    EXPECT_EQ(out.edges.size(), quadratic ? 12u : 6u);  // six tetrahedron edges, each once
    EXPECT_EQ(nodes.front(), 10u);                      // global numbers
    EXPECT_FLOAT_EQ(out.positions.front()[2], 2.0f);    // moved by scale x displacement
  }
  // The scaled deformation draws the largest displacement at 5 % of the model's diagonal.
  const std::vector<quorlax::Vec3> d = {{0, 0, 0.01}, {0, NAN, 0}};
  tessellate::DisplayMesh model;
  model.positions = {{0, 0, 0}, {200, 0, 0}};
  EXPECT_NEAR(*deformation_scale(DeformationMode::Scaled, d, &model), 1000.0, 1e-6);
  EXPECT_FALSE(deformation_scale(DeformationMode::Scaled, std::vector<quorlax::Vec3>{{0, 0, 0}}, &model));
  EXPECT_EQ(*deformation_scale(DeformationMode::True, d, &model), 1.0);
  EXPECT_FALSE(deformation_scale(DeformationMode::None, d, &model));
}

// A skin of a few thousand triangles over scattered nodes, one in seven with a repeated node.
quorlax::FemMesh scattered_skin(bool quadratic) {
  quorlax::FemMesh m;
  m.quadratic = quadratic;
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 900; ++i) m.nodes.push_back({next() % 1000 / 10.0, next() % 1000 / 10.0, next() % 1000 / 10.0});
  for (std::uint32_t t = 0; t < 3000; ++t) {
    std::array<std::uint32_t, 6> n{};
    for (auto& k : n) k = next() % 900;
    if (t % 7 == 3) n[quadratic ? 3 + t % 3 : 1] = n[0];
    m.boundary_triangles.push_back({n[0], n[1], n[2], n[3], n[4], n[5], t % 11});
  }
  return m;
}

TEST(ResultDisplay, TheSkinMadeInParallelIsTheOneOnePassMakes) {
  const std::vector<quorlax::Vec3> moved(1000, quorlax::Vec3{0.25, -0.5, 1e-3});
  for (bool quadratic : {false, true}) {
    SCOPED_TRACE(quadratic);
    const quorlax::FemMesh mesh = scattered_skin(quadratic);
    auto build = [&] {
      tessellate::DisplayMesh out;
      std::vector<std::uint32_t> nodes;
      result_surface_mesh(mesh, {moved, 3.0, 7, 40, true}, out, nodes);
      result_surface_mesh(mesh, {{}, 0.0, 907, 60, false}, out, nodes);  // a second body appended
      return std::pair{std::move(out), std::move(nodes)};
    };
    std::pair<tessellate::DisplayMesh, std::vector<std::uint32_t>> serial;
    tbb::task_arena(1).execute([&] { serial = build(); });
    const auto parallel = build();
    EXPECT_EQ(parallel.first.positions, serial.first.positions);
    EXPECT_EQ(parallel.first.normals, serial.first.normals);
    EXPECT_EQ(parallel.first.triangles, serial.first.triangles);
    EXPECT_EQ(parallel.first.triangle_faces, serial.first.triangle_faces);
    EXPECT_EQ(parallel.first.edges, serial.first.edges);
    EXPECT_EQ(parallel.second, serial.second);
    // Every vertex carries the node it was made from, and a repeated node makes one vertex.
    ASSERT_EQ(parallel.second.size(), parallel.first.positions.size());
    EXPECT_LT(parallel.first.positions.size(), 2 * 3000 * (quadratic ? 6u : 3u));
    const quorlax::Point& p = mesh.nodes[parallel.second.front() - 7];
    EXPECT_FLOAT_EQ(parallel.first.positions.front()[0], static_cast<float>(p[0] + 0.75));
  }
}

// The view keeps what does not change: clearing its key shows the same mesh again, a switch of quantity
// recolours the kept skin, and each is the mesh a rebuild from nothing on one thread makes.
TEST(ResultDisplay, AQuantitySwitchRecoloursTheKeptSkin) {
  AppState app = box_state();
  ASSERT_NO_FATAL_FAILURE(solve_pulled(app, -100.0));
  SimulationState& state = *app.simulation;
  auto rebuilt_alone = [&] {
    std::shared_ptr<const tessellate::DisplayMesh> kept = state.viewport.mesh;
    state.result_display_key.clear();
    state.skin_cache = {};
    tbb::task_arena(1).execute([&] { refresh_result_display(app); });
    std::shared_ptr<const tessellate::DisplayMesh> alone = state.viewport.mesh;
    state.viewport.mesh = kept;
    return alone;
  };
  refresh_result_display(app);
  const auto stress = state.viewport.mesh;
  ASSERT_TRUE(stress && !stress->colors.empty());
  const auto stress_range = state.result_display_range;
  state.result_display_key.clear();
  refresh_result_display(app);
  EXPECT_EQ(state.viewport.mesh, stress) << "nothing changed, nothing made again";
  EXPECT_EQ(state.result_display_range, stress_range);

  state.result_quantity = ShownQuantity::Displacement;
  refresh_result_display(app);
  const auto moved = state.viewport.mesh;
  ASSERT_NE(moved, stress);
  EXPECT_EQ(moved->positions, stress->positions);
  EXPECT_NE(moved->colors, stress->colors);
  const auto alone = rebuilt_alone();
  EXPECT_EQ(moved->positions, alone->positions);
  EXPECT_EQ(moved->normals, alone->normals);
  EXPECT_EQ(moved->triangles, alone->triangles);
  EXPECT_EQ(moved->colors, alone->colors);

  state.result_quantity = ShownQuantity::VonMises;
  refresh_result_display(app);
  EXPECT_EQ(state.viewport.mesh->colors, stress->colors);
  EXPECT_EQ(state.result_display_range, stress_range);
  // Another deformation moves the skin again.
  state.deformation_mode = DeformationMode::None;
  refresh_result_display(app);
  EXPECT_NE(state.viewport.mesh->positions, stress->positions);
  EXPECT_EQ(state.viewport.mesh->colors, stress->colors);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// A new solve of the same meshes moves and colours the kept layout: the skin shown is the one a rebuild
// from nothing on one thread makes, whether the shown skin's storage is free to take or still held (as a
// renderer may), on 4- and 10-node meshes with element edges and triangles that repeat a node, and on a
// skin fine enough that its triangles are moved on the pool, in blocks that split the groups of four.
TEST(ResultDisplay, ANewSolveMovesTheKeptSkinAsARebuildWould) {
  struct Case {
    doc::ElementOrder order;
    bool held;
    double size;
  };
  for (const Case& test : {Case{doc::ElementOrder::Linear, false, 4.0}, Case{doc::ElementOrder::Linear, true, 4.0},
                           Case{doc::ElementOrder::Quadratic, false, 4.0}, Case{doc::ElementOrder::Quadratic, true, 4.0},
                           Case{doc::ElementOrder::Quadratic, false, 1.1}}) {
    const auto [order, held, size] = test;
    SCOPED_TRACE(::testing::Message() << "quadratic " << (order == doc::ElementOrder::Quadratic) << " held " << held
                                      << " size " << size);
    AppState app = box_state();
    doc::Simulation study = active_study(app);
    study.mesh.order = order;
    study.mesh.size = size;
    commit_study_change(app, std::move(study), "order", false);
    ASSERT_NO_FATAL_FAILURE(solve_pulled(app, -100.0));
    SimulationState& state = *app.simulation;
    // One boundary triangle in seven repeats a node, in the mesh the view and the results share.
    auto repeated = std::make_shared<quorlax::FemMesh>(*state.results->meshes.front());
    for (std::size_t t = 3; t < repeated->boundary_triangles.size(); t += 7) {
      quorlax::BoundaryTriangle& tri = repeated->boundary_triangles[t];
      (repeated->quadratic ? tri.mid12 : tri.corner1) = tri.corner0;
    }
    state.meshes.front().outcome = SharedFemMesh(repeated);
    state.results->meshes.front() = repeated;
    ASSERT_TRUE(simulation_results_current(app));
    state.show_element_edges = true;
    refresh_result_display(app);
    ASSERT_TRUE(state.viewport.mesh && !state.viewport.mesh->colors.empty());
    const tessellate::DisplayMesh before = *state.viewport.mesh;
    // A renderer still drawing the shown skin keeps its storage from being taken.
    std::shared_ptr<const tessellate::DisplayMesh> renderer = held ? state.viewport.mesh : nullptr;

    // The next solve: other displacements, another stress field.
    auto outcome = std::make_shared<SolveOutcome>(*state.results->outcome);
    quorlax::LoadCaseResult& c = outcome->solution.cases.front();
    for (std::size_t n = 0; n < c.displacements.size(); ++n)
      c.displacements[n] = {-2.0 * c.displacements[n][1], 1.5 * c.displacements[n][0], 1e-3 * double(n % 5)};
    for (std::size_t n = 0; n < c.von_mises.size(); ++n) c.von_mises[n] *= 1.0 + double(n % 3);
    fill_result_ranges(*outcome);
    state.results->outcome = outcome;
    refresh_result_display(app);
    const std::shared_ptr<const tessellate::DisplayMesh> moved = state.viewport.mesh;
    ASSERT_TRUE(moved && moved != renderer);
    if (held) {
      EXPECT_EQ(*renderer, before) << "the held skin is left as it was";
    }
    EXPECT_NE(moved->positions, before.positions);
    EXPECT_NE(moved->colors, before.colors);
    EXPECT_EQ(moved->triangles, before.triangles);
    auto expect_as_rebuilt = [&](const std::shared_ptr<const tessellate::DisplayMesh>& shown) {
      const auto range = state.result_display_range;
      state.result_display_key.clear();
      state.skin_cache = {};
      tbb::task_arena(1).execute([&] { refresh_result_display(app); });
      const tessellate::DisplayMesh& alone = *state.viewport.mesh;
      EXPECT_EQ(shown->positions, alone.positions);
      EXPECT_EQ(shown->normals, alone.normals);
      EXPECT_EQ(shown->triangles, alone.triangles);
      EXPECT_EQ(shown->triangle_faces, alone.triangle_faces);
      EXPECT_EQ(shown->edges, alone.edges);
      EXPECT_EQ(shown->colors, alone.colors);
      EXPECT_EQ(state.result_display_range, range);
    };
    expect_as_rebuilt(moved);

    // Every quantity colours each vertex in the band of its node's value in the whole nodal field.
    for (const ShownQuantity q : {ShownQuantity::Displacement, ShownQuantity::VonMises, ShownQuantity::MaxPrincipal,
                                  ShownQuantity::MinPrincipal, ShownQuantity::Safety}) {
      state.result_quantity = q;
      refresh_result_display(app);
      const std::vector<double> field = quantity_values(*outcome, q);
      const tessellate::DisplayMesh& shown = *state.viewport.mesh;
      const std::vector<std::uint32_t>& nodes = state.skin_cache.node_numbers;
      ASSERT_TRUE(state.result_display_range);
      ASSERT_EQ(shown.colors.size(), nodes.size());
      const auto [low, high] = *state.result_display_range;
      std::size_t wrong = 0;
      for (std::size_t v = 0; v < nodes.size(); ++v)
        wrong += shown.colors[v] != mesh_display_colour(field.at(nodes[v]), low, high, q) ? 1 : 0;
      EXPECT_EQ(wrong, 0u) << static_cast<int>(q);
    }

    // Without a deformation the next solve leaves the skin where the mesh puts it and recolours it.
    state.result_quantity = ShownQuantity::VonMises;
    state.deformation_mode = DeformationMode::None;
    refresh_result_display(app);
    const tessellate::DisplayMesh rest = *state.viewport.mesh;
    auto next = std::make_shared<SolveOutcome>(*outcome);
    std::vector<double>& stress = next->solution.cases.front().von_mises;
    for (std::size_t n = 0; n < stress.size(); ++n) stress[n] *= 1.0 + double(n % 4);
    fill_result_ranges(*next);
    state.results->outcome = next;
    refresh_result_display(app);
    const std::shared_ptr<const tessellate::DisplayMesh> recoloured = state.viewport.mesh;
    EXPECT_EQ(recoloured->positions, rest.positions);
    EXPECT_EQ(recoloured->normals, rest.normals);
    EXPECT_NE(recoloured->colors, rest.colors);
    expect_as_rebuilt(recoloured);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
  }
}

// The results a new solve replaces are freed on a pool thread, after the view has let them go too, and
// the view shows the new ones.
TEST(ResultDisplay, ReplacedResultsAreFreedOffTheCallingThread) {
  AppState app = box_state();
  ASSERT_NO_FATAL_FAILURE(solve_pulled(app, -100.0));
  SimulationState& state = *app.simulation;
  struct Freed {
    std::mutex lock;
    std::optional<std::thread::id> on;
  };
  auto freed = std::make_shared<Freed>();
  state.results->outcome = std::shared_ptr<const SolveOutcome>(
      new SolveOutcome(*state.results->outcome), [freed](const SolveOutcome* outcome) {
        delete outcome;
        std::lock_guard guard(freed->lock);
        freed->on = std::this_thread::get_id();
      });
  const std::weak_ptr<const SolveOutcome> first = state.results->outcome;
  refresh_result_display(app);

  ASSERT_NO_FATAL_FAILURE(solve_pulled(app, -200.0));
  refresh_result_display(app);
  EXPECT_NE(state.results->outcome, first.lock());
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::thread::id> on;
  while (!on && std::chrono::steady_clock::now() - start < 30s) {
    std::this_thread::sleep_for(1ms);
    std::lock_guard guard(freed->lock);
    on = freed->on;
  }
  ASSERT_TRUE(on) << "the replaced results were never freed";
  EXPECT_NE(*on, std::this_thread::get_id());
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// Closing the program stops a running solve instead of waiting for it to finish.
TEST(SimulationJobs, ClosingTheProgramCancelsARunningSolve) {
  AppState app = box_state();
  hold_and_pull(app, -100.0);
  start_simulation_action(app, SimAction::Mesh);
  poll_until_idle(app);
  ASSERT_TRUE(study_meshes_current(app));
  start_simulation_action(app, SimAction::Solve);
  ASSERT_TRUE(app.simulation->solve_job);
  const jobs::CancelFlag cancel = app.simulation->solve_job->cancel;
  EXPECT_TRUE(close_application(app, 60s));
  EXPECT_TRUE(jobs::cancelled(cancel));
}

// The direct solve's analysis and factorisation look at no flag: a cancel while they run answers at once
// and keeps the earlier results, the work ending alone; the next solve waits for it and gives what it
// gives without the cancel (twice the earlier load: twice the earlier displacements). Closing the program
// waits for such work.
TEST(SimulationJobs, ACancelDuringTheFactorisationAnswersAtOnceAndTheNextSolveIsUnchanged) {
  i18n::LanguageScope english(true);
  // Fine enough for the factorisation to take a good while, far longer than a cancel's answer.
  AppState app = box_state(kFactorisingSize, doc::ElementOrder::Quadratic);
  ASSERT_NO_FATAL_FAILURE(solve_pulled(app, -100.0));
  const std::shared_ptr<const SolveOutcome> before = app.simulation->results->outcome;
  ASSERT_EQ(before->solution.statistics.method, quorlax::SolveMethod::Direct);

  hold_and_pull(app, -200.0);
  start_simulation_action(app, SimAction::Solve);
  ASSERT_NO_FATAL_FAILURE(wait_for_factorisation(app));
  start_simulation_action(app, SimAction::Cancel);
  poll_until_idle(app);
  EXPECT_EQ(status(app), "Solve cancelled");
  EXPECT_EQ(quorlax::abandoned_work_running(), 1u) << "the answer waited for the factorisation";
  EXPECT_EQ(app.simulation->results->outcome, before);

  start_simulation_action(app, SimAction::Solve);
  poll_until_idle(app);
  ASSERT_TRUE(simulation_results_current(app)) << status(app);
  EXPECT_EQ(quorlax::abandoned_work_running(), 0u);
  const std::vector<double> once = quantity_values(*before, ShownQuantity::Displacement);
  const std::vector<double> twice = quantity_values(*app.simulation->results->outcome, ShownQuantity::Displacement);
  ASSERT_EQ(twice.size(), once.size());
  for (std::size_t i = 0; i < once.size(); ++i) ASSERT_NEAR(twice[i], 2 * once[i], 1e-9 * once[i] + 1e-15) << i;

  // Closing the program during a factorisation cancels the solve, lets the factorisation end and joins
  // its thread.
  hold_and_pull(app, -300.0);
  start_simulation_action(app, SimAction::Solve);
  ASSERT_NO_FATAL_FAILURE(wait_for_factorisation(app));
  EXPECT_TRUE(close_application(app, 60s));
  EXPECT_EQ(quorlax::abandoned_work_running(), 0u);
  EXPECT_EQ(quorlax::abandoned_threads_kept(), 0u);
}

// The results view frames the model once: an orbit and a face picked there outlast a switch of quantity,
// another deformation and a new skin; a model of another size is framed again.
TEST(ResultDisplay, TheViewKeepsTheUsersCameraUntilTheModelChangesSize) {
  AppState app = box_state();
  ASSERT_NO_FATAL_FAILURE(solve_pulled(app, -100.0));
  SimulationState& state = *app.simulation;
  refresh_result_display(app);
  render::Viewport& view = state.viewport;
  auto framed = [&] {
    render::OrbitCamera fitted = view.camera;
    render::fit_camera(fitted, view.mesh->positions);
    return fitted == view.camera;
  };
  EXPECT_TRUE(framed());
  view.camera.yaw = 1.25f;
  view.camera.distance = 321.0f;
  view.camera.target = {1, 2, 3};
  const render::OrbitCamera orbited = view.camera;
  view.selection.picks.push_back(render::face_pick(2));

  state.result_quantity = ShownQuantity::Displacement;
  refresh_result_display(app);
  state.deformation_mode = DeformationMode::True;
  refresh_result_display(app);
  state.result_display_key.clear();
  state.skin_cache = {};
  refresh_result_display(app);
  EXPECT_EQ(view.camera, orbited);
  EXPECT_EQ(view.selection.picks.size(), 1u);

  auto larger = std::make_shared<tessellate::DisplayMesh>(*app.viewport.mesh);
  for (auto& p : larger->positions) p = {p[0] * 3, p[1] * 3, p[2] * 3};
  app.viewport.mesh = larger;
  refresh_result_display(app);
  EXPECT_TRUE(framed());
  EXPECT_FLOAT_EQ(view.camera.yaw, orbited.yaw);  // from the same direction
  EXPECT_TRUE(view.selection.picks.empty());
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(SimulationReport, WriterPieces) {
  EXPECT_EQ(report_style().size(), 2054u);
  EXPECT_EQ(escape_html("<a href=\"x\">R&D's</a>"), "&lt;a href=&quot;x&quot;&gt;R&amp;D's&lt;/a&gt;");
  for (const char* yes : {"12", "\u22123,5000", "2.100e5", " 1\u202F000 ", "-0.5"}) EXPECT_TRUE(numeric_cell(yes)) << yes;
  for (const char* no : {"1 / 2", "-", "T10", "NaN", "", "e5"}) EXPECT_FALSE(numeric_cell(no)) << no;
  i18n::LanguageScope english(true);
  const std::vector<std::string> labels = legend_band_labels(0, 12);
  ASSERT_EQ(labels.size(), 13u);
  EXPECT_EQ(labels.front(), "0.0000");
  EXPECT_EQ(labels.back(), "12.0000");
  EXPECT_EQ(format_result_vector({0, 0, -9810}), "(0.0000, 0.0000, \u22129810.0)");

  SimulationReport report;
  report.title = "Study of <P>";
  report.bodies.headers = {"Body", "Elements"};
  report.bodies.rows = {{"12", "12"}};
  report.cases.push_back({"Case 1", {{"k", "v"}}, {}});
  const std::string html = write_report_html(report);
  EXPECT_TRUE(html.starts_with("<!doctype html><html lang=\"en\">"));
  EXPECT_NE(html.find("<title>Study of &lt;P&gt;</title>"), std::string::npos);
  EXPECT_EQ(html.find("<h2>Contacts</h2>"), std::string::npos);  // no contact, no section
  EXPECT_NE(html.find("<h2>Supports</h2><p class=\"muted\">\u2014</p>\n<h2>Loads</h2>"), std::string::npos);
  EXPECT_NE(html.find("<tr><td>12</td><td class=\"num\">12</td></tr>"), std::string::npos);  // first column: text
  EXPECT_NE(html.find("<h2>Results \u2014 Case 1</h2><dl><dt>k</dt><dd>v</dd></dl>"), std::string::npos);
  EXPECT_TRUE(html.ends_with("</footer></main></body></html>"));
}

TEST(SimulationReport, ExportsNeedCurrentResultsAndWriteWholeFiles) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  AppState app = box_state();
  const std::string vtu = (folder.path() / "r.vtu").string();
  const std::string html = (folder.path() / "r.html").string();
  EXPECT_EQ(export_results_vtu(app, vtu).error(), "solve the study first (up-to-date results)");
  EXPECT_EQ(export_report_html(app, html, nullptr).error(), "solve the study first (up-to-date results)");
  ASSERT_NO_FATAL_FAILURE(solve_pulled(app, -100.0));
  ASSERT_TRUE(export_results_vtu(app, vtu));
  ASSERT_TRUE(export_report_html(app, html, nullptr));
  std::stringstream page;
  page << std::ifstream(html).rdbuf();
  const std::string text = page.str();
  EXPECT_NE(text.find("<h1>Study of Part1</h1>"), std::string::npos);
  EXPECT_NE(text.find(std::string("<dt>Version</dt><dd>") + std::string(kVersion) + "</dd>"), std::string::npos);
  EXPECT_NE(text.find("<h2>Results \u2014 Case 1</h2>"), std::string::npos);
  EXPECT_NE(text.find("<dt>Von Mises max. (MPa)</dt>"), std::string::npos);
  EXPECT_EQ(text.find("<figure>"), std::string::npos);  // no renderer, no image
  std::stringstream grid;
  grid << std::ifstream(vtu).rdbuf();
  EXPECT_NE(grid.str().find("Name=\"U_Case_1\" NumberOfComponents=\"3\""), std::string::npos);

  // A stale study keeps the earlier file whole.
  hold_and_pull(app, -50.0);
  EXPECT_FALSE(export_results_vtu(app, vtu));
  std::stringstream again;
  again << std::ifstream(vtu).rdbuf();
  EXPECT_EQ(again.str(), grid.str());
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// The ribbon's exports go through the save dialog: the VTU file at once, the report at the next frame.
TEST(SimulationReport, ExportDialogsWriteTheirFilesOnConfirmation) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  AppState app = box_state();
  hold_and_pull(app, -100.0);
  EXPECT_TRUE(ribbon_enabled(app, "Solve"));
  EXPECT_FALSE(ribbon_enabled(app, "Report"));
  ASSERT_TRUE(run_app_command(app, ac::Simulation{simulation_command::ExportVtu{}}));
  EXPECT_FALSE(app.files->dialog);  // no results yet
  EXPECT_EQ(status(app), "Solve the study first");
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  start_simulation_action(app, SimAction::Solve);
  EXPECT_FALSE(ribbon_enabled(app, "Mesh")) << "while a job runs";
  EXPECT_TRUE(ribbon_enabled(app, "Stop"));
  poll_until_idle(app);
  ASSERT_TRUE(simulation_results_current(app));
  EXPECT_TRUE(ribbon_enabled(app, "Report"));
  EXPECT_TRUE(ribbon_enabled(app, "VTU"));

  ASSERT_TRUE(run_app_command(app, ac::Simulation{simulation_command::ExportVtu{}}));
  ASSERT_TRUE(app.files->dialog);
  const FileDialog vtu_dialog = *app.files->dialog;
  EXPECT_TRUE(vtu_dialog.save);
  EXPECT_EQ(vtu_dialog.title, "Export the study");
  EXPECT_EQ(vtu_dialog.id, "vextrel-simulation");
  EXPECT_EQ(vtu_dialog.filters, (std::vector<FileFilter>{{"VTU", {"vtu"}}}));
  EXPECT_EQ(vtu_dialog.proposed_name, document_title(app) + ".vtu");
  // Another purpose's confirmation is not this workspace's.
  app.files->dialog->purpose = DialogPurpose::SaveRender;
  EXPECT_FALSE(confirm_simulation_dialog(app, folder.path() / "x.vtu"));
  app.files->dialog = vtu_dialog;
  const std::filesystem::path vtu = folder.path() / "r.vtu";
  ASSERT_TRUE(confirm_simulation_dialog(app, vtu));
  EXPECT_FALSE(app.files->dialog);
  EXPECT_EQ(status(app), "Results written: " + vtu.string());
  EXPECT_EQ(app.status.current->kind, StatusKind::Ok);
  EXPECT_GT(std::filesystem::file_size(vtu), 0u);

  // A report asked twice keeps the later dialog; its path waits for the frame.
  ASSERT_TRUE(run_app_command(app, ac::Simulation{simulation_command::ExportVtu{}}));
  ASSERT_TRUE(run_app_command(app, ac::Simulation{simulation_command::Report{}}));
  ASSERT_TRUE(app.files->dialog);
  EXPECT_EQ(app.files->dialog->filters, (std::vector<FileFilter>{{"HTML", {"html"}}}));
  EXPECT_EQ(app.files->dialog->proposed_name, document_title(app) + ".html");
  const std::filesystem::path html = folder.path() / "r.html";
  ASSERT_TRUE(confirm_simulation_dialog(app, html));
  EXPECT_EQ(app.simulation->pending_report_path, html.string());
  EXPECT_FALSE(std::filesystem::exists(html));
  write_pending_report(app);
  EXPECT_FALSE(app.simulation->pending_report_path);
  EXPECT_EQ(status(app), "Report written: " + html.string());
  EXPECT_TRUE(std::filesystem::exists(html));

  // A path that cannot be written names itself, as an error.
  i18n::LanguageScope french(false);
  ASSERT_TRUE(run_app_command(app, ac::Simulation{simulation_command::ExportVtu{}}));
  ASSERT_TRUE(confirm_simulation_dialog(app, folder.path() / "missing" / "r.vtu"));
  EXPECT_TRUE(status(app).starts_with((folder.path() / "missing" / "r.vtu").string() + " : ")) << status(app);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  app.simulation->pending_report_path = (folder.path() / "missing" / "r.html").string();
  write_pending_report(app);
  EXPECT_EQ(app.status.current->kind, StatusKind::Critical);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// Results out of date that are still on their meshes go on being written through the ribbon's dialog,
// the report telling the study they were solved for and saying they are out of date; the tools keep to
// current results. A new mesh ends them.
TEST(SimulationReport, ResultsKeptOutOfDateAreWrittenThroughTheDialogAndSaySo) {
  i18n::LanguageScope english(true);
  testing::TempFolder folder;
  AppState app = box_state();
  ASSERT_NO_FATAL_FAILURE(solve_pulled(app, -100.0));
  hold_and_pull(app, -50.0);
  ASSERT_FALSE(simulation_results_current(app));
  EXPECT_TRUE(ribbon_enabled(app, "Report"));
  EXPECT_TRUE(ribbon_enabled(app, "VTU"));
  const std::filesystem::path vtu = folder.path() / "r.vtu";
  const std::filesystem::path html = folder.path() / "r.html";
  EXPECT_EQ(export_results_vtu(app, vtu.string()).error(), "solve the study first (up-to-date results)");
  EXPECT_FALSE(export_report_html(app, html.string(), nullptr));

  ASSERT_TRUE(run_app_command(app, ac::Simulation{simulation_command::ExportVtu{}}));
  ASSERT_TRUE(app.files->dialog);
  ASSERT_TRUE(confirm_simulation_dialog(app, vtu));
  EXPECT_EQ(status(app), "Outdated results written: " + vtu.string());
  EXPECT_EQ(app.status.current->kind, StatusKind::Warn);
  std::stringstream grid;
  grid << std::ifstream(vtu).rdbuf();
  EXPECT_NE(grid.str().find("Name=\"U_Case_1\" NumberOfComponents=\"3\""), std::string::npos);

  ASSERT_TRUE(run_app_command(app, ac::Simulation{simulation_command::Report{}}));
  ASSERT_TRUE(confirm_simulation_dialog(app, html));
  write_pending_report(app);
  EXPECT_EQ(status(app), "Report of outdated results written: " + html.string());
  std::stringstream page;
  page << std::ifstream(html).rdbuf();
  const std::string text = page.str();
  const std::string outdated = "Outdated results: the design or the study changed";
  EXPECT_NE(text.find("<dt>Results</dt><dd>" + outdated + "</dd></dl></header>"), std::string::npos);
  EXPECT_NE(text.find("<h2>Warnings</h2><ul><li class=\"warn\">" + outdated + "</li>"), std::string::npos);
  // The loads of the solve, not of the study as it is now.
  EXPECT_NE(text.find(format_result_vector({0.0, 0.0, -100.0}) + " N"), std::string::npos);
  EXPECT_EQ(text.find(format_result_vector({0.0, 0.0, -50.0}) + " N"), std::string::npos);

  // A new mesh: nothing is left to write.
  doc::Simulation finer = active_study(app);
  finer.mesh.size = 3.0;
  commit_study_change(app, std::move(finer), "finer", false);
  EXPECT_TRUE(ribbon_enabled(app, "Report"));
  start_simulation_action(app, SimAction::Mesh);
  poll_until_idle(app);
  EXPECT_FALSE(ribbon_enabled(app, "Report"));
  ASSERT_TRUE(run_app_command(app, ac::Simulation{simulation_command::ExportVtu{}}));
  EXPECT_FALSE(app.files->dialog);
  EXPECT_EQ(status(app), "Solve the study first");
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(SimulationOverlay, TitleLegendAndBanner) {
  i18n::LanguageScope english(true);
  AppState app = box_state();
  EXPECT_EQ(simulation_title(app), "Part \u00B7 Simulation");
  hold_and_pull(app, -100.0);
  start_simulation_action(app, SimAction::Solve);
  const std::optional<JobBanner> meshing = job_banner(app);
  ASSERT_TRUE(meshing);
  EXPECT_EQ(meshing->text, "Meshing...");
  poll_until_idle(app);
  EXPECT_FALSE(job_banner(app));
  EXPECT_EQ(simulation_title(app), "Part \u00B7 Results");

  const OverlayRect view{100, 50, 900, 650};
  EXPECT_TRUE(result_legend(app, view).texts.empty());  // the skin has not been coloured yet
  app.simulation->result_quantity = ShownQuantity::Safety;
  refresh_result_display(app);
  const OverlayShapes legend = result_legend(app, view);
  ASSERT_EQ(legend.fills.size(), 12u);
  ASSERT_EQ(legend.texts.size(), 14u);
  EXPECT_EQ(legend.texts[0].text, "Safety factor");
  // The bottom swatch of the safety factor is red, the top one blue; the lowest value stays at the bottom.
  EXPECT_EQ(legend.fills.front().colour, screen_band_colour(11));
  EXPECT_EQ(legend.fills.front().rect, (OverlayRect{114, 290, 132, 306}));
  EXPECT_EQ(legend.fills.back().colour, screen_band_colour(0));
  EXPECT_EQ(legend.texts[1].text, format_result_number(app.simulation->result_display_range->first));
  EXPECT_EQ(legend.texts[1].y, 306.0f);
  EXPECT_EQ(legend.texts[13].text, format_result_number(app.simulation->result_display_range->second));

  // A finer mesh asked for keeps the results in view on their own mesh, marked out of date...
  doc::Simulation study = active_study(app);
  study.mesh.size = 3.0;
  commit_study_change(app, std::move(study), "finer", false);
  EXPECT_EQ(simulation_title(app), "Part \u00B7 Outdated results (the design or the study changed)");
  refresh_result_display(app);
  EXPECT_EQ(result_legend(app, view).fills.size(), 12u);
  const std::optional<OverlayText> caption = stale_results_caption(app, view);
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->text, "Outdated results");
  EXPECT_EQ(caption->ink, OverlayInk::Warning);
  EXPECT_FALSE(app.simulation->viewport.mesh->colors.empty());
  // ... until the new mesh is made: its skin is plain, never coloured by the old values.
  start_simulation_action(app, SimAction::Mesh);
  poll_until_idle(app);
  EXPECT_EQ(simulation_title(app), "Part \u00B7 Mesh");
  refresh_result_display(app);
  EXPECT_TRUE(result_legend(app, view).fills.empty());
  EXPECT_FALSE(stale_results_caption(app, view));
  EXPECT_TRUE(app.simulation->viewport.mesh->colors.empty());
  // Meshes out of date without results of their own show the model.
  study = active_study(app);
  study.mesh.size = 4.0;
  commit_study_change(app, std::move(study), "coarser", false);
  EXPECT_EQ(simulation_title(app), "Part \u00B7 Outdated mesh (the design changed)");
  EXPECT_TRUE(result_legend(app, view).fills.empty());

  // An optimisation in its 15th of 60 iterations fills a quarter of the track.
  const OverlayShapes banner = banner_shapes({"Iteration 15", 15.0f / 60.0f}, view);
  ASSERT_EQ(banner.fills.size(), 2u);
  EXPECT_EQ(banner.fills[0].rect, (OverlayRect{380, 610, 620, 616}));
  EXPECT_EQ(banner.fills[1].rect, (OverlayRect{380, 610, 440, 616}));
  EXPECT_EQ(banner.texts[0].y, 604.0f);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(SimulationOverlay, MarkersOnTheConditionsFaces) {
  AppState app = box_state();
  hold_and_pull(app, -100.0);
  render::OrbitCamera camera;
  camera.distance = 80;
  const OverlayRect view{0, 0, 800, 600};
  const MarkerPalette palette;
  OverlayShapes markers = condition_markers(app, camera, view, palette);
  // The support's triangle and ground line, the force's shaft and head.
  ASSERT_EQ(markers.polygons.size(), 4u);
  EXPECT_EQ(markers.polygons[0].outline, palette.accent);
  EXPECT_EQ(markers.polygons[0].fill, colour_at(palette.accent, 35));
  EXPECT_EQ(markers.polygons[2].outline, palette.error);
  EXPECT_EQ(markers.polygons[3].fill, palette.error);  // the head is filled, not outlined
  const auto shaft = markers.polygons[2].points;
  EXPECT_NEAR(std::hypot(shaft[1][0] - shaft[0][0], shaft[1][1] - shaft[0][1]), 40.0f, 1e-3);

  // The selected support turns orange; gravity has no marker; a pressure's arrow follows its sign.
  app.simulation->selected_condition = SelectedCondition{ConditionKind::Support, 0};
  doc::Simulation study = active_study(app);
  study.loads = {{"Gravity1", {face(app, 1)}, doc::load_type::Gravity{{0, 0, -9810}}}};
  commit_study_change(app, std::move(study), "gravity", false);
  markers = condition_markers(app, camera, view, palette);
  ASSERT_EQ(markers.polygons.size(), 2u);
  EXPECT_EQ(markers.polygons[0].outline, kConditionHighlight);
  std::array<float, 2> out_of_face{}, into_face{};
  for (double p : {-2.0, 2.0}) {
    doc::Simulation pressed = active_study(app);
    pressed.loads = {{"Pressure1", {face(app, 1)}, doc::load_type::Pressure{p}}};
    commit_study_change(app, std::move(pressed), "pressure", false);
    const OverlayShapes arrow = condition_markers(app, camera, view, palette);
    ASSERT_EQ(arrow.polygons.size(), 4u);
    const auto& line = arrow.polygons[2].points;
    (p < 0 ? out_of_face : into_face) = {line[1][0] - line[0][0], line[1][1] - line[0][1]};
  }
  EXPECT_NEAR(out_of_face[0], -into_face[0], 1e-3);
  EXPECT_NEAR(out_of_face[1], -into_face[1], 1e-3);
  EXPECT_EQ(colour_at({240, 140, 32, 255}, 25), (Rgba{60, 35, 8, 64}));

  // A local size: a circle marked with the letter h centred on the face's centre, in its colour.
  doc::Simulation sized = active_study(app);
  sized.loads.clear();
  sized.mesh.local = {{"Size1", {face(app, 1)}, 2.0}};
  commit_study_change(app, std::move(sized), "local size", false);
  markers = condition_markers(app, camera, view, palette);
  ASSERT_EQ(markers.texts.size(), 1u);
  EXPECT_EQ(markers.texts[0].text, "h");
  EXPECT_EQ(markers.texts[0].anchor, OverlayAnchor::Centre);
  ASSERT_EQ(markers.text_colours.size(), 1u);
  EXPECT_EQ(markers.text_colours[0], palette.success);
  const auto circle = std::find_if(markers.polygons.begin(), markers.polygons.end(),
                                   [](const OverlayPolygon& m) { return m.points.size() == 1; });
  ASSERT_NE(circle, markers.polygons.end());
  EXPECT_EQ(circle->points[0][0], markers.texts[0].x);
  EXPECT_EQ(circle->points[0][1], markers.texts[0].y);
}

TEST(StudyPanel, SectionsStatusRowsAndOneStepPerDrag) {
  i18n::LanguageScope english(true);
  AppState app = box_state();
  // A single-body study hides the per-body materials, the optimised bodies and the contacts.
  EXPECT_EQ(panel_sections(app), (PanelSections{}));
  EXPECT_EQ(study_status(app), (StudyStatus{"Not meshed yet", 0}));
  doc::Simulation with_contact = active_study(app);
  with_contact.contacts = {{"Contact1", {face(app, 0)}, {face(app, 1), face(app, 2)}, doc::ContactType::Sliding, 0.05}};
  commit_study_change(app, with_contact, "contact", false);
  EXPECT_TRUE(panel_sections(app).contacts);  // unless the study has contacts
  EXPECT_EQ(contact_row_text(active_study(app).contacts[0]), "Contact1 \u00B7 1 / 2 face(s) \u00B7 sliding");

  hold_and_pull(app, -100.0);
  start_simulation_action(app, SimAction::Mesh);
  EXPECT_EQ(study_status(app), (StudyStatus{"Working", 1}));
  poll_until_idle(app);
  EXPECT_EQ(study_status(app), (StudyStatus{"Mesh up to date, not solved yet", 0}));
  EXPECT_TRUE(body_mesh_text(app, (*current_study_scope(app))[0]).ends_with(" nodes \u00B7 4.00 mm"));
  EXPECT_EQ(support_row_text(active_study(app).supports[0]), "Fixed1 \u00B7 1 face(s)");

  // A Growth drag over several frames leaves one undo step; the order change one of its own.
  const std::size_t steps = app.journal->done.size();
  for (double g : {0.35, 0.4, 0.45}) {
    PanelSection mesh = begin_section(app);
    mesh.study.mesh.grading = g;
    mesh.change = combine(SectionChange::Unchanged, SectionChange::Mergeable);
    finish_section(app, std::move(mesh), "Mesh settings");
  }
  EXPECT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(active_study(app).mesh.grading, 0.45);
  PanelSection order = begin_section(app);
  order.study.mesh.order = doc::ElementOrder::Quadratic;
  order.change = combine(SectionChange::Changed, SectionChange::Mergeable);
  finish_section(app, std::move(order), "Mesh settings");
  EXPECT_EQ(app.journal->done.size(), steps + 2);
  EXPECT_EQ(study_status(app), (StudyStatus{"Outdated mesh: the design or the settings changed", 3}));

  // Clicking a row selects it, clicking it again clears it; a deletion comes after the selection.
  const SelectedCondition support{ConditionKind::Support, 0};
  EXPECT_EQ(clicked_selection(std::nullopt, support), support);
  EXPECT_EQ(clicked_selection(support, support), std::nullopt);
  EXPECT_EQ(clicked_selection(support, SelectedCondition{ConditionKind::KeptFaces, 3}),
            (SelectedCondition{ConditionKind::KeptFaces, 0}));
  EXPECT_EQ(clicked_selection(SelectedCondition{ConditionKind::KeptFaces, 0}, SelectedCondition{ConditionKind::KeptFaces, 0}),
            std::nullopt);
  PanelSection conditions = begin_section(app);
  conditions.clicked = support;
  conditions.deleted = support;
  bool acted = false;
  finish_section(app, std::move(conditions), "Boundary conditions", [&] { acted = true; });
  EXPECT_TRUE(active_study(app).supports.empty());
  EXPECT_FALSE(app.simulation->selected_condition);
  EXPECT_TRUE(acted);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

}  // namespace
}  // namespace vx::app
