#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>

#include "app/edit/rebuild_requests.hpp"
#include "app/simulation/simulation_actions.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/state/app_state.hpp"
#include "control/tool_call.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "jobs/thread.hpp"
#include "testing/temp_folder.hpp"
#include "tool_test_support.hpp"
#include "tools/dispatch.hpp"

namespace vx::tools {
namespace {

using namespace std::chrono_literals;

// An L bracket of two 60 x 40 x 5 plates: F2/L7 is the back of the upright, F2/L3 the tip of the foot.
app::AppState bracket_state() {
  app::AppState app = fresh_state();
  ok(app, "create_sketch",
     R"({"plane": "XZ", "entities": [{"type": "polyline", "closed": true,
         "points": [[0, 0], [60, 0], [60, 5], [5, 5], [5, 60], [0, 60]]}]})");
  ok(app, "extrude", R"({"sketch": 1, "distance": 40})");
  ok(app, "simulation_set", R"({"mesh": {"order": "T4", "size": 8}})");
  return app;
}

std::string slurp(const std::string& path) {
  std::stringstream s;
  s << std::ifstream(path).rdbuf();
  return s.str();
}

TEST(SimulationTools, AStudyOnNamedFacesSolvedReadAndWrittenInBothLanguages) {
  for (bool en : {false, true}) {
    SCOPED_TRACE(en);
    English language(en);
    app::AppState app = bracket_state();
    testing::TempFolder folder;
    Json info = ok(app, "simulation_info", "{}");
    EXPECT_EQ(info["meshed"], false);
    EXPECT_TRUE(info["results"].is_null());
    EXPECT_EQ(info["bodies"][0]["faces"], 8);

    EXPECT_EQ(ok(app, "simulation_add", R"({"kind": "fixed", "faces": "F2/L7"})")["added"], en ? "Fixed1" : "Encastrement1");
    EXPECT_EQ(ok(app, "simulation_add", R"({"kind": "force", "faces": ["F2/L3"], "vector": [0, 0, -100]})")["added"],
              "Force1");
    const Json solved = ok(app, "simulation_run", R"({"action": "solve"})");
    const Json& state = solved["simulation"];
    EXPECT_EQ(state["solved"], true);
    EXPECT_EQ(state["busy"], false);
    EXPECT_GT(state["bodies"][0]["mesh"]["elements"].get<double>(), 0);
    const std::string summary = solved["message"].get<std::string>();
    EXPECT_TRUE(summary.starts_with(en ? "Max. displacement " : "Deplacement max. ")) << summary;

    const Json results = ok(app, "simulation_results", "{}");
    EXPECT_EQ(results["summary"], summary);
    EXPECT_EQ(results["von_mises"]["unit"], "MPa");
    EXPECT_GT(results["displacement"]["max"].get<double>(), 0.0);
    EXPECT_EQ(results["safety"]["unit"], "");
    const Json safety = ok(app, "simulation_results", R"({"quantity": "safety"})");
    EXPECT_EQ(safety.size(), 2u);  // the quantity and the summary

    const std::string vtu = (folder.path() / "r.vtu").string();
    const std::string html = (folder.path() / "r.html").string();
    EXPECT_EQ(ok(app, "simulation_export_vtu", Json::object({{"path", vtu}})), Json::object({{"path", vtu}}));
    EXPECT_NE(slurp(vtu).find(en ? "Name=\"VonMises_Case_1\"" : "Name=\"VonMises_Cas_1\""), std::string::npos);
    EXPECT_EQ(ok(app, "simulation_report", Json::object({{"path", html}})), Json::object({{"path", html}, {"images", false}}));
    EXPECT_NE(slurp(html).find(en ? "<html lang=\"en\">" : "<html lang=\"fr\">"), std::string::npos);

    // An edit makes the results stale for every reader.
    ok(app, "simulation_set", R"({"mesh": {"size": 7}})");
    EXPECT_EQ(call(app, "simulation_results", R"({"quantity": "nope"})"),
              en ? "error: no up-to-date results: run simulation_run action=solve"
                 : "error: pas de resultats a jour : lancez simulation_run action=solve");
    EXPECT_EQ(call(app, "simulation_export_vtu", Json::object({{"path", vtu}})),
              en ? "error: solve the study first (up-to-date results)"
                 : "error: calculez d'abord l'etude (resultats a jour)");
    EXPECT_TRUE(jobs::wait_for_threads(30s));
  }
}

std::pair<int, std::string> run(const std::string& command, const std::filesystem::path& folder) {
  const std::filesystem::path out = folder / "run.out";
  const int status = std::system((command + " > '" + out.string() + "' 2>&1").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out.string())};
}

// The VTU file as an outside reader sees it: ten-node tetrahedra, the arrays of the load case and the
// body index of every cell.
// A solve whose call its client cancelled stops its jobs as the workspace's Stop does and leaves no results.
TEST(SimulationTools, ACancelledRunStopsItsJobs) {
  English en(true);
  app::AppState app = bracket_state();
  ok(app, "simulation_add", R"({"kind": "fixed", "faces": "F2/L7"})");
  ok(app, "simulation_add", R"({"kind": "force", "faces": ["F2/L3"], "vector": [0, 0, -100]})");
  {
    const jobs::CancelFlag cancel = jobs::new_cancel_flag();
    cancel->store(true);
    control::CallCancelScope scope(cancel);
    EXPECT_EQ(call(app, "simulation_run", R"({"action": "solve"})"), "error: operation cancelled");
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (app::simulation_busy(*app.simulation) && std::chrono::steady_clock::now() < until) {
    app::poll_simulation_jobs(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(app::simulation_busy(*app.simulation));
  EXPECT_TRUE(ok(app, "simulation_info", "{}")["results"].is_null());
}

TEST(SimulationTools, MeshioReadsTheResultFile) {
  English english(true);
  app::AppState app = bracket_state();
  testing::TempFolder folder;
  ok(app, "simulation_set", R"({"mesh": {"order": "T10"}})");
  ok(app, "simulation_add", R"({"kind": "fixed", "faces": "F2/L7"})");
  ok(app, "simulation_add", R"({"kind": "force", "faces": "F2/L3", "vector": [1000, 0, 0]})");
  const Json mesh = ok(app, "simulation_run", R"({"action": "solve"})")["simulation"]["bodies"][0]["mesh"];
  const std::string vtu = (folder.path() / "bracket.vtu").string();
  ok(app, "simulation_export_vtu", Json::object({{"path", vtu}}));
  const std::string check = "import sys, meshio\n"
                            "m = meshio.read(sys.argv[1])\n"
                            "print('points', len(m.points))\n"
                            "print('cells', ' '.join(f'{c.type}:{len(c.data)}' for c in m.cells))\n"
                            "print('vm', m.point_data['VonMises_Case_1'].reshape(len(m.points), -1).shape[1])\n"
                            "print('u', m.point_data['U_Case_1'].shape[1])\n"
                            "print('bodies', sorted(set(int(v) for v in m.cell_data['Corps'][0].ravel())))\n";
  std::ofstream(folder.path() / "check.py") << check;
  auto [status, out] = run("/usr/bin/python3 '" + (folder.path() / "check.py").string() + "' '" + vtu + "'", folder.path());
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("points " + std::to_string(mesh["nodes"].get<std::uint64_t>()) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cells tetra10:" + std::to_string(mesh["elements"].get<std::uint64_t>()) + "\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("vm 1\nu 3\nbodies [0]\n"), std::string::npos) << out;
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(SimulationTools, OptimiseAndAddTheShapeToThePart) {
  English english(true);
  app::AppState app = bracket_state();
  // Nothing to bring in yet: the warning is the answer's message, and the part keeps its features.
  EXPECT_EQ(ok(app, "simulation_run", R"({"action": "to_design"})")["message"], "Optimize the current study first");
  ok(app, "simulation_set", R"({"topology": {"max_iterations": 4}})");
  ok(app, "simulation_add", R"({"kind": "fixed", "faces": "F2/L7"})");
  ok(app, "simulation_add", R"({"kind": "force", "faces": "F2/L3", "vector": [0, 0, -100]})");
  const Json optimised = ok(app, "simulation_run", R"({"action": "optimize"})");
  const Json& result = optimised["simulation"]["optimization"];
  EXPECT_EQ(result["iterations"], 4);
  EXPECT_EQ(result["converged"], false);
  EXPECT_TRUE(optimised["message"].get<std::string>().ends_with(" (iteration limit reached)")) << optimised["message"];
  // Only the threshold moved: the optimisation stays current.
  ok(app, "simulation_set", R"({"topology": {"threshold": 0.4}})");
  ok(app, "simulation_run", R"({"action": "to_design"})");
  const auto& features = app.document->parts[0].features;
  ASSERT_EQ(features.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<doc::feature_kind::Form>(features.back().kind));
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(SimulationTools, InTheWindowARunIsAnsweredByAFrameAfterItsJobEnds) {
  English language(true);
  app::AppState app = bracket_state();
  ok(app, "simulation_add", R"({"kind": "fixed", "faces": "F2/L7"})");
  ok(app, "simulation_add", R"({"kind": "force", "faces": "F2/L3", "vector": [0, 0, -100]})");
  control::ToolOutcome started = window_dispatch(app, "simulation_run", Json{{"action", "solve"}});
  auto* later = std::get_if<control::LaterAnswer>(&started);
  ASSERT_TRUE(later) << "the run answered before its job ran";
  EXPECT_FALSE((*later)());
  // Meanwhile the other tools answer at once, and another run is refused.
  control::ToolOutcome info = window_dispatch(app, "simulation_info", Json::object());
  ASSERT_TRUE(std::holds_alternative<control::ToolResult>(info));
  EXPECT_EQ(std::get<control::ToolResult>(info).value()["busy"], true);
  control::ToolOutcome second = window_dispatch(app, "simulation_run", Json{{"action", "mesh"}});
  ASSERT_TRUE(std::holds_alternative<control::ToolResult>(second));
  EXPECT_EQ(std::get<control::ToolResult>(second), control::ToolResult(std::unexpected(std::string("a simulation is running"))));

  // The frames poll the jobs; the parked answer comes from the first one after the end.
  std::optional<control::ToolResult> answer;
  const auto until = std::chrono::steady_clock::now() + 300s;
  while (!answer && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
    app::poll_rebuild(app);
    app::poll_simulation_jobs(app);
    answer = (*later)();
  }
  ASSERT_TRUE(answer);
  ASSERT_TRUE(*answer) << answer->error();
  EXPECT_EQ((**answer)["simulation"]["solved"], true);
  EXPECT_EQ((**answer)["simulation"]["busy"], false);
  EXPECT_TRUE((**answer)["message"].get<std::string>().starts_with("Max. displacement")) << (**answer)["message"];
}

TEST(SimulationTools, RunFailsWhenItsGoalIsNotMet) {
  app::AppState app = bracket_state();
  const ErrorRow rows[] = {
      {"simulation_run", R"({"action": "Solve"})", "action inconnue : Solve", nullptr},
      {"simulation_run", "{}", "argument manquant : action", "missing argument : action"},
      // No support: the workspace's warning is the tool's error, and nothing was solved.
      {"simulation_run", R"({"action": "solve"})", "Ajoutez au moins un appui (encastrement ou appui glissant)",
       "Add at least one support (fixed or sliding)"},
  };
  expect_errors(app, rows);
  EXPECT_TRUE(app.simulation->meshes.empty() || !app::simulation_results_current(app));
  // A contact search on one body succeeds with the warning as its message.
  English english(true);
  EXPECT_EQ(ok(app, "simulation_run", R"({"action": "detect_contacts"})")["message"],
            "At least two bodies are needed to look for contacts");
  // A start while another job runs is refused instead of waiting for that job.
  app.simulation->pending_action = app::PendingAction{app::SimAction::Mesh, 0};
  EXPECT_EQ(call(app, "simulation_run", R"({"action": "mesh"})"), "error: a simulation is running");
  app.simulation->pending_action.reset();
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// The repaint requests the application makes, by their delay.
struct CountingWaker final : app::UiWaker {
  std::mutex mutex;
  std::vector<std::chrono::milliseconds> requests;
  void request_repaint(std::chrono::milliseconds after) override {
    std::lock_guard lock(mutex);
    requests.push_back(after);
  }
  int asked(std::chrono::milliseconds after) {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(requests.begin(), requests.end(), after));
  }
};

// A user's block: 60 x 20 x 25 from a sketch, an R5 fillet on a long top edge, and a pocket 20 across and
// 10 deep whose circle touches the end face and both long faces. F2/L5 and F2/L3 are the end faces.
app::AppState tangent_pocket_state() {
  app::AppState app = fresh_state();
  ok(app, "create_sketch",
     R"({"plane": "XY", "entities": [{"type": "rectangle", "corner": [-30, -10], "width": 60, "height": 20}]})");
  ok(app, "extrude", R"({"sketch": 1, "distance": 25})");
  ok(app, "fillet", R"({"edges": [{"near": [0, -10, 25]}], "radius": 5})");
  ok(app, "create_sketch",
     R"({"plane": "XY", "offset": 25, "entities": [{"type": "circle", "center": [-20, 0], "radius": 10}]})");
  ok(app, "extrude", R"({"sketch": 4, "distance": 10, "direction": "reversed", "operation": "cut"})");
  ok(app, "simulation_add", R"({"kind": "fixed", "faces": "F2/L5"})");
  ok(app, "simulation_add", R"({"kind": "force", "faces": "F2/L3", "vector": [0, 0, -100]})");
  return app;
}

// Polls the simulation jobs until none runs; false when `limit` passed first (a hang, not a slow machine).
bool poll_until_idle(app::AppState& app, std::chrono::seconds limit = 300s) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (app::simulation_busy(*app.simulation)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(2ms);
    app::poll_simulation_jobs(app);
  }
  return true;
}

// A call refused for what the study lacks is refused before its meshing, and a solve or an optimisation
// cancelled once the meshing it ran first has landed leaves the study unmeshed, as the call found it;
// the window reads busy all the while, the meshing included.
TEST(SimulationTools, ARefusedOrCancelledRunLeavesTheStudyAsItWas) {
  app::AppState app = bracket_state();
  EXPECT_EQ(call(app, "simulation_run", R"({"action": "solve"})"),
            "error: Ajoutez au moins un appui (encastrement ou appui glissant)");
  EXPECT_FALSE(app.simulation->meshing_job) << "meshed before refusing";
  EXPECT_TRUE(app.simulation->meshes.empty());
  EXPECT_EQ(ok(app, "simulation_info", "{}")["meshed"], false);
  ok(app, "simulation_add", R"({"kind": "fixed", "faces": "F2/L7"})");
  ok(app, "simulation_add", R"({"kind": "force", "faces": "F2/L3", "vector": [0, 0, -100]})");
  // A contact the optimisation cannot take, refused before the meshing too.
  ok(app, "simulation_add",
     R"({"kind": "contact", "faces": "F2/L7", "faces_b": "F2/L3", "contact": "unilateral", "name": "Appui1"})");
  const std::string unilateral = call(app, "simulation_run", R"({"action": "optimize"})");
  EXPECT_TRUE(unilateral.starts_with("error: Optimisation impossible : un contact unilateral")) << unilateral;
  EXPECT_FALSE(app.simulation->meshing_job) << "meshed before refusing";
  ok(app, "simulation_remove", R"({"name": "Appui1"})");
  for (app::SimAction action : {app::SimAction::Solve, app::SimAction::Optimize}) {
    SCOPED_TRACE(static_cast<int>(action));
    EXPECT_EQ(ok(app, "get_ui_state", "{}")["busy"], false);
    app::start_simulation_action(app, action);
    ASSERT_TRUE(app.simulation->meshing_job);
    EXPECT_EQ(ok(app, "get_ui_state", "{}")["busy"], true);
    const auto give_up = std::chrono::steady_clock::now() + 300s;
    while (app.simulation->meshing_job && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(2ms);
      app::poll_simulation_jobs(app);
    }
    ASSERT_TRUE(app.simulation->solve_job || app.simulation->optimisation_job)
        << (app.status.current ? app.status.current->text : "");
    EXPECT_EQ(ok(app, "get_ui_state", "{}")["busy"], true);
    app::start_simulation_action(app, app::SimAction::Cancel);
    ASSERT_TRUE(poll_until_idle(app));
    EXPECT_TRUE(app.simulation->meshes.empty());
    EXPECT_EQ(ok(app, "simulation_info", "{}")["meshed"], false);
    EXPECT_EQ(ok(app, "get_ui_state", "{}")["busy"], false);
  }
  // A run that ends keeps the meshes it made.
  ok(app, "simulation_run", R"({"action": "solve"})");
  EXPECT_EQ(ok(app, "simulation_info", "{}")["meshed"], true);
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// The block meshes and solves (before, its mesh never ended, then failed on the touching lines), and Stop
// ends a 1 mm mesh of it: the job answers stopped instead of with a mesh, the fine mesh never lands, the
// earlier meshes and results stay and the next job starts. How soon the mesher answers a cancel is its own
// tests' matter (every question of the run answered yes in turn), not a time taken here.
TEST(SimulationTools, ABlockWithATangentPocketMeshesAndSolvesAndStopEndsItsFineMesh) {
  English english(true);
  app::AppState app = tangent_pocket_state();
  const Json solved = ok(app, "simulation_run", R"({"action": "solve"})");
  EXPECT_EQ(solved["simulation"]["meshed"], true) << solved.dump();
  const Json results = ok(app, "simulation_results", "{}");
  EXPECT_GT(results["displacement"]["max"].get<double>(), 0.0) << results.dump();
  EXPECT_FALSE(app::simulation_busy(*app.simulation));
  const std::vector<app::StudyBodyMesh> before = app.simulation->meshes;
  ASSERT_EQ(before.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<app::SharedFemMesh>(before[0].outcome));
  ASSERT_TRUE(app.simulation->results.has_value());
  const auto earlier_results = app.simulation->results->outcome;

  ok(app, "simulation_set", R"({"mesh": {"size": 1}})");
  const auto waker = std::make_shared<CountingWaker>();
  app.ui = waker;
  app::start_simulation_action(app, app::SimAction::Mesh);
  ASSERT_TRUE(app.simulation->meshing_job);
  // Frames drawn one after the other while the job runs (a drag, a hover) ask the slow beat once between
  // them: each asking it again would keep one more frame a second going for as long as the job runs.
  for (int frame = 0; frame < 20; ++frame) app::poll_simulation_jobs(app);
  EXPECT_EQ(waker->asked(1000ms), 1);
  ASSERT_TRUE(app.simulation->meshing_job);
  app::start_simulation_action(app, app::SimAction::Cancel);
  // The job's own answer, taken here before the poll drops it: the body stopped with the cancelled text.
  // The limit only guards against a hang: a mesher that ran on would answer with its mesh.
  auto answer = app.simulation->meshing_job->receiver.recv_for(300s);
  ASSERT_TRUE(answer) << "the mesh job never answered";
  ASSERT_EQ(answer->size(), 1u);
  const auto* stopped = std::get_if<std::string>(&(*answer)[0]);
  ASSERT_NE(stopped, nullptr) << "the mesh went on after Stop";
  // Stopped before the mesher began, or by it (in the model's language).
  EXPECT_TRUE(*stopped == "annule" || *stopped == "maillage annule" || *stopped == "cancelled" ||
              *stopped == "meshing cancelled")
      << *stopped;
  ASSERT_TRUE(poll_until_idle(app));
  EXPECT_EQ(app.status.current ? app.status.current->text : "", "Meshing cancelled");
  ASSERT_EQ(app.simulation->meshes.size(), 1u) << "the earlier meshes went";
  EXPECT_EQ(std::get<app::SharedFemMesh>(app.simulation->meshes[0].outcome),
            std::get<app::SharedFemMesh>(before[0].outcome))
      << "the fine mesh landed";
  ASSERT_TRUE(app.simulation->results.has_value()) << "the earlier results went";
  EXPECT_EQ(app.simulation->results->outcome, earlier_results);
  // The next job is taken.
  ok(app, "simulation_set", R"({"mesh": {"size": 6}})");
  app::start_simulation_action(app, app::SimAction::Mesh);
  EXPECT_TRUE(app.simulation->meshing_job) << (app.status.current ? app.status.current->text : "");
  app::start_simulation_action(app, app::SimAction::Cancel);
  EXPECT_TRUE(poll_until_idle(app));
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// A value the run cannot use, or that no document would read back, is refused with its name and its range
// before anything is stored: the study and the render scene stay as they were, and a later edit of
// another field goes through.
TEST(SimulationTools, StoredValuesOutOfTheirRangeAreRefusedBeforeAnythingIsStored) {
  app::AppState app = bracket_state();
  const ErrorRow rows[] = {
      {"simulation_set", R"({"topology": {"volume_fraction": 0}})", "topology.volume_fraction : nombre de 0.01 a 1 attendu, 0",
       "topology.volume_fraction: a number from 0.01 to 1 expected, 0"},
      {"simulation_set", R"({"topology": {"volume_fraction": 2}})", "topology.volume_fraction : nombre de 0.01 a 1 attendu, 2",
       "topology.volume_fraction: a number from 0.01 to 1 expected, 2"},
      {"simulation_set", R"({"topology": {"volume_fraction": -1}})",
       "topology.volume_fraction : nombre de 0.01 a 1 attendu, -1",
       "topology.volume_fraction: a number from 0.01 to 1 expected, -1"},
      {"simulation_set", R"({"topology": {"filter_radius": -1}})",
       "topology.filter_radius : nombre de 0 a 1 000 000 attendu, -1",
       "topology.filter_radius: a number from 0 to 1,000,000 expected, -1"},
      {"simulation_set", R"({"topology": {"threshold": 7}})", "topology.threshold : nombre de 0.05 a 0.95 attendu, 7",
       "topology.threshold: a number from 0.05 to 0.95 expected, 7"},
      {"simulation_set", R"({"topology": {"kept_depth": -1}})", "topology.kept_depth : nombre de 0 a 10 000 attendu, -1",
       "topology.kept_depth: a number from 0 to 10,000 expected, -1"},
      {"simulation_set", R"({"topology": {"max_iterations": 0}})",
       "topology.max_iterations : nombre d'au moins 1 attendu, 0",
       "topology.max_iterations: a number of at least 1 expected, 0"},
      {"simulation_set", R"({"topology": {"max_iterations": -5}})",
       "topology.max_iterations : nombre d'au moins 1 attendu, -5",
       "topology.max_iterations: a number of at least 1 expected, -5"},
      {"update_render", R"({"changes": {"width": 100000}})", "changes.width : entier de 16 a 4000 attendu, 100000",
       "changes.width: a whole number from 16 to 4000 expected, 100000"},
      {"update_render", R"({"changes": {"height": 100000}})", "changes.height : entier de 16 a 4000 attendu, 100000",
       "changes.height: a whole number from 16 to 4000 expected, 100000"},
      {"update_render", R"({"changes": {"passes": 1000000000}})",
       "changes.passes : entier de 1 a 20 000 attendu, 1000000000",
       "changes.passes: a whole number from 1 to 20,000 expected, 1000000000"},
      {"update_render", R"({"changes": {"exposure": 100}})", "changes.exposure : nombre de -20 a 20 attendu, 100",
       "changes.exposure: a number from -20 to 20 expected, 100"},
      {"update_render", R"({"changes": {"background": {"Color": [1, 2, 0]}}})",
       "changes.background.Color[1] : nombre de 0 a 1 attendu, 2",
       "changes.background.Color[1]: a number from 0 to 1 expected, 2"},
  };
  const doc::Simulation study = app::active_study(app);
  const doc::RenderSettings render = app.document->render;
  const std::size_t steps = app.journal->done.size();
  expect_errors(app, rows);
  // The numbers past a 32-bit float and past any length.
  for (const char* args : {R"({"changes": {"exposure": 1e308}})", R"({"changes": {"brightness": 1e308}})",
                           R"({"changes": {"background": {"Color": [1e308, 0, 0]}}})"}) {
    const std::string answer = call(app, "update_render", args);
    EXPECT_TRUE(answer.starts_with("error: changes.")) << answer;
  }
  for (const char* args : {R"({"topology": {"volume_fraction": 1e308}})", R"({"topology": {"filter_radius": 1e308}})"}) {
    const std::string answer = call(app, "simulation_set", args);
    EXPECT_TRUE(answer.starts_with("error: topology.")) << answer;
  }
  EXPECT_EQ(app.journal->done.size(), steps);
  EXPECT_EQ(app::active_study(app), study);
  EXPECT_EQ(app.document->render, render);
  ok(app, "update_render", R"({"changes": {"exposure": -2, "width": 4000, "passes": 20000}})");
  EXPECT_EQ(app.document->render.exposure, -2.0f);
  ok(app, "simulation_set", R"({"topology": {"volume_fraction": 0.01, "filter_radius": 0, "threshold": 0.95}})");
  EXPECT_EQ(app::active_study(app).topology.volume_fraction, 0.01);
  EXPECT_EQ(app.journal->done.size(), steps + 2);
}

TEST(SimulationTools, EditsAreCheckedInOrderAndEachIsOneStep) {
  app::AppState app = bracket_state();
  const ErrorRow rows[] = {
      {"simulation_add", "{}", "argument manquant : kind", "missing argument : kind"},
      {"simulation_add", R"({"kind": "nope", "faces": "F9/x"})", "face introuvable : F9/x", nullptr},
      {"simulation_add", R"({"kind": "nope"})", "genre inconnu : nope", nullptr},
      {"simulation_add", R"({"kind": "pressure", "value": "2"})", "value : nombre attendu, \"2\"",
       "value: a number expected, \"2\""},
      {"simulation_add", R"({"kind": "pressure"})", "argument manquant : value", "missing argument : value"},
      {"simulation_add", R"({"kind": "gravity", "vector": [0, 0]})", "vector : trois nombres attendus",
       "vector : three numbers expected"},
      {"simulation_add", R"({"kind": "contact", "contact": "Bonded"})", "contact inconnu : Bonded", nullptr},
      {"simulation_set", R"({"mesh": {"order": "p2"}})", "ordre inconnu : P2 (T4 ou T10)", nullptr},
      {"simulation_set", R"({"material": "Unobtainium"})", "materiau inconnu : Unobtainium", nullptr},
      {"simulation_set", R"({"body_material": {"material": "x"}})", "argument manquant : body_material.body",
       "missing argument : body_material.body"},
      {"simulation_set", R"({"body_material": {"body": "Nobody"}})", "corps inconnu : Nobody", nullptr},
      {"simulation_remove", R"({"name": "Fixed9"})", "condition introuvable : Fixed9", nullptr},
  };
  const std::size_t steps = app.journal->done.size();
  expect_errors(app, rows);
  EXPECT_EQ(app.journal->done.size(), steps);

  ok(app, "simulation_set", "{}");
  EXPECT_EQ(app.journal->done.size(), steps);  // nothing changed, nothing recorded
  const Json set = ok(app, "simulation_set", R"({"mesh": {"order": "t10"}, "topology": {"max_iterations": 1e30}})");
  EXPECT_EQ(set["study"]["mesh"]["order"], "Quadratic");
  EXPECT_EQ(app::active_study(app).topology.max_iterations, std::numeric_limits<std::uint64_t>::max());
  const Json gravity = ok(app, "simulation_add", R"({"kind": "gravity"})");
  EXPECT_EQ(gravity["study"]["loads"][0]["kind"], json(R"({"Gravity": [0.0, 0.0, -9810.0]})"));
  ok(app, "simulation_add", R"({"kind": "kept", "faces": "F2/L3"})");
  EXPECT_EQ(ok(app, "simulation_add", R"({"kind": "kept", "faces": "F2/L3"})")["added"], "Faces conservees");
  EXPECT_EQ(app::active_study(app).topology.kept_faces.size(), 1u);
  EXPECT_EQ(app.journal->done.size(), steps + 3);
  ok(app, "simulation_remove", R"({"name": "Pesanteur1"})");
  EXPECT_TRUE(app::active_study(app).loads.empty());
  ok(app, "undo", "{}");
  EXPECT_EQ(app::active_study(app).loads.size(), 1u);
}

}  // namespace
}  // namespace vx::tools
