#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/simulation/simulation_state.hpp"
#include "app/simulation/study_edits.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "quorlax/core/study.hpp"
#include "quorlax/core/fem_mesh.hpp"

namespace vx::app {
namespace {

features::SharedBody body_at(double x) {
  features::BodyData data;
  data.topology.names = {"F1/top", "F1/side"};
  for (double dx : {0.0, 1.0}) {
    features::TopologyFace face;
    face.centroid = {x + dx, 0.0, 0.0};
    face.area = 2.0;
    data.topology.faces.push_back(face);
  }
  return features::share(std::move(data));
}

// Two bodies of two faces each; the second one's faces at `second_x`.
void evaluate(AppState& app, double second_x) {
  auto evaluation = std::make_shared<features::PartEvaluation>();
  evaluation->snapshot = body_at(0.0);
  evaluation->bodies.push_back({"Corps1", {}, body_at(0.0), doc::BodyId{doc::FeatureId{1}, 0}});
  evaluation->bodies.push_back({"Corps2", {}, body_at(second_x), doc::BodyId{doc::FeatureId{2}, 0}});
  evaluation->body_face_ranges = {{0, 2}, {2, 4}};
  app.evaluation = evaluation;
  ++app.evaluations_stored;
}

// Meshes every scope body as it stands, and stores a solve over those meshes.
void mesh_and_solve(AppState& app) {
  const StudyScope scope = current_study_scope(app);
  app.simulation->meshes.clear();
  StudyResults results;
  for (std::size_t i = 0; i < scope->size(); ++i) {
    const ScopeBody& body = (*scope)[i];
    auto mesh = std::make_shared<const quorlax::FemMesh>();
    app.simulation->meshes.push_back({study_body_identity(body), body.name, body.shared,
                                      body_mesh_settings(app, checked_study(app), *scope, i), 1.0, mesh, nullptr});
    results.meshes.push_back(mesh);
  }
  results.study_text = study_text(checked_study(app));
  results.outcome = std::make_shared<const SolveOutcome>();
  results.owner = study_owner(app);
  app.simulation->results = std::move(results);
}

struct SolvedStudy : ::testing::Test {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  void SetUp() override {
    app.simulation_copy->mesh.size = 2.0;
    evaluate(app, 10.0);
    mesh_and_solve(app);
    ASSERT_TRUE(study_meshes_current(app));
    ASSERT_TRUE(simulation_results_current(app));
  }
};

TEST(SimulationState, NothingIsCurrentWithoutBodies) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  EXPECT_FALSE(study_meshes_current(app));  // no scope body: not even an empty list is current
  mesh_and_solve(app);
  EXPECT_FALSE(study_meshes_current(app));
  EXPECT_FALSE(simulation_results_current(app));
}

// A study that names no material computes with the part's own (by name, else by the density of its
// family) and says so when the names differ; a material the list lacks falls to the first, said too.
TEST(SimulationState, AStudyWithoutMaterialTakesThePartsOwn) {
  struct Case {
    std::optional<doc::Material> part;
    std::optional<std::string> chosen;  // the study's own choice
    std::string used;
    bool noted;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Acier S235", false},
      {doc::Material{"Aluminium 6061", 2700}, std::nullopt, "Alu 6060-T6", true},
      {doc::Material{"Aluminium 7075", 2810}, std::nullopt, "Alu 7075-T6", true},
      {doc::Material{"Titane Ti-6Al-4V", 4430}, std::nullopt, "Titane Ti-6Al-4V", false},
      {doc::Material{"Bois (chene)", 750}, std::nullopt, "Acier S235", true},
      {doc::Material{"Aluminium 6061", 2700}, "Inox 304", "Inox 304", true},
  };
  i18n::LanguageScope english(true);
  for (const Case& c : cases) {
    AppState app = init_app_state(doc::Settings{}, doc::new_document());
    app.document->parts[0].material = c.part;
    if (c.chosen) {
      for (const doc::SimMaterial& m : quorlax::builtin_sim_materials())
        if (m.name == *c.chosen) app.document->parts[0].simulation.material = m;
    }
    const std::optional<doc::SimMaterial> used = study_material(app);
    ASSERT_TRUE(used);
    EXPECT_EQ(used->name, c.used) << (c.part ? c.part->name : "none");
    const std::optional<std::string> note = study_material_note(app);
    EXPECT_EQ(note.has_value(), c.noted) << c.used;
    if (note && c.part) {
      EXPECT_EQ(*note, "The part is " + c.part->name + ": the study computes with " + c.used + ".");
    }
    // Reading the material writes nothing: the history stays empty.
    EXPECT_TRUE(app.journal->done.empty());
  }
}

TEST_F(SolvedStudy, StudyEditsMakeMeshesOrResultsStale) {
  app.simulation_copy->topology.volume_fraction = 0.5;  // optimisation settings only
  EXPECT_TRUE(simulation_results_current(app));
  app.simulation_copy->material = doc::SimMaterial{"Steel", 210000, 0.3, 7.85e-9, 250};
  EXPECT_TRUE(study_meshes_current(app));
  EXPECT_FALSE(simulation_results_current(app));
  mesh_and_solve(app);
  EXPECT_TRUE(simulation_results_current(app));
  // The checks keep the study's text between frames: an edit undone and done again is seen each time.
  app.simulation_copy->material.reset();
  EXPECT_FALSE(simulation_results_current(app));
  app.simulation_copy->material = doc::SimMaterial{"Steel", 210000, 0.3, 7.85e-9, 250};
  EXPECT_TRUE(simulation_results_current(app));
  app.simulation_copy->material->fy = NAN;  // never equal to itself: the text is made again every time
  EXPECT_FALSE(simulation_results_current(app));
  EXPECT_FALSE(simulation_results_current(app));
  app.simulation_copy->material->fy = 250;
  EXPECT_TRUE(simulation_results_current(app));

  // A local size on the first body's face makes both bodies' meshes stale.
  app.simulation_copy->mesh.local.push_back({"Local1", {doc::SimFace{{}, {"F1/top", {0, 0, 0}}}}, 0.5});
  EXPECT_FALSE(body_mesh_current(app, 0, app.simulation->meshes[0]));
  EXPECT_FALSE(body_mesh_current(app, 1, app.simulation->meshes[1]));
  EXPECT_FALSE(simulation_results_current(app));
}

TEST_F(SolvedStudy, MeshOutcomesAndHandles) {
  EXPECT_FALSE(body_mesh_current(app, 2, app.simulation->meshes[1]));  // past the scope
  EXPECT_FALSE(body_mesh_current(app, 0, app.simulation->meshes[1]));  // another body
  app.simulation->meshes[1].outcome = std::string("failed");
  EXPECT_FALSE(study_meshes_current(app));
  app.simulation->meshes[1].outcome = std::monostate{};
  EXPECT_FALSE(study_meshes_current(app));

  // Current meshes, but not the ones the solve used.
  app.simulation->meshes[1].outcome = std::make_shared<const quorlax::FemMesh>();
  EXPECT_TRUE(study_meshes_current(app));
  EXPECT_FALSE(simulation_results_current(app));
}

TEST_F(SolvedStudy, ARebuildThatLeavesABodyAsItWasKeepsItsMesh) {
  evaluate(app, 10.0);  // new records, same geometry
  EXPECT_FALSE(study_meshes_current(app));
  refresh_body_mesh_handles(app);
  EXPECT_TRUE(study_meshes_current(app));
  EXPECT_TRUE(simulation_results_current(app));

  evaluate(app, 11.0);  // the second body moved
  refresh_body_mesh_handles(app);
  EXPECT_TRUE(body_mesh_current(app, 0, app.simulation->meshes[0]));
  EXPECT_FALSE(body_mesh_current(app, 1, app.simulation->meshes[1]));
  EXPECT_EQ(app.simulation->meshes[1].differing, app.evaluation->bodies[1].data);
  EXPECT_FALSE(simulation_results_current(app));
  const features::SharedBody before = app.simulation->meshes[1].data;
  refresh_body_mesh_handles(app);  // remembered: compared once
  EXPECT_EQ(app.simulation->meshes[1].data, before);
}

// Results out of date stay shown while the meshes stored are the ones they were solved on, for the part
// they were solved for; a new mesh, another body list or another part's study ends that. Picks on their
// skin are the design's faces only while the meshes were made from the bodies as they stand.
TEST(SimulationState, ResultsOutOfDateStayShownOnTheMeshesTheyWereSolvedOn) {
  struct Case {
    const char* change;
    std::function<void(AppState&)> make;
    bool shown, view_meshed, faces_named;
  };
  const std::vector<Case> cases = {
      {"nothing", [](AppState&) {}, true, true, true},
      {"the material", [](AppState& a) { a.simulation_copy->material = doc::SimMaterial{"Steel", 210000, 0.3, 7.85e-9, 250}; },
       true, true, true},
      {"the mesh size", [](AppState& a) { a.simulation_copy->mesh.size = 1.0; }, true, true, true},
      {"a body moved", [](AppState& a) { evaluate(a, 11.0); refresh_body_mesh_handles(a); }, true, true, false},
      {"one body meshed again",
       [](AppState& a) { a.simulation->meshes[1].outcome = std::make_shared<const quorlax::FemMesh>(); }, false, true,
       true},
      {"a failed mesh", [](AppState& a) { a.simulation->meshes[1].outcome = std::string("failed"); }, false, false, true},
      {"a body gone",
       [](AppState& a) {
         auto evaluation = std::make_shared<features::PartEvaluation>(*a.evaluation);
         evaluation->bodies.pop_back();
         evaluation->body_face_ranges.pop_back();
         a.evaluation = evaluation;
         ++a.evaluations_stored;
       },
       false, false, false},
      {"another document's study",
       [](AppState& a) {
         ++a.document_key;
         a.simulation_copy->material = doc::SimMaterial{"Steel", 210000, 0.3, 7.85e-9, 250};
       },
       false, true, true},
  };
  for (const Case& c : cases) {
    AppState fresh = init_app_state(doc::Settings{}, doc::new_document());
    fresh.simulation_copy->mesh.size = 2.0;
    evaluate(fresh, 10.0);
    mesh_and_solve(fresh);
    c.make(fresh);
    const bool current = simulation_results_current(fresh);
    EXPECT_EQ(simulation_results_shown(fresh), c.shown) << c.change;
    EXPECT_EQ(study_view_meshed(fresh), c.view_meshed) << c.change;
    EXPECT_EQ(stored_mesh_faces_current(fresh), c.faces_named) << c.change;
    EXPECT_EQ(current, std::string_view(c.change) == "nothing") << c.change;
  }
}

}  // namespace
}  // namespace vx::app
