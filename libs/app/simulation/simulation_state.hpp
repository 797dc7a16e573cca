#pragma once
// The simulation workspace's part of the application state: the stored meshes of the study bodies and
// the last solve, never saved with the document, and the checks that tell whether they still belong to
// the current design and study. UI thread only.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/simulation/study_checks.hpp"
#include "app/simulation/study_scope.hpp"
#include "app/simulation/vtu_file.hpp"
#include "quorlax/solver/results.hpp"

namespace vx::app {

// A body's mesh, or why it could not be made; a body waiting for the meshing job holds neither.
using BodyMeshOutcome = std::variant<std::monostate, SharedFemMesh, std::string>;

struct StudyBodyMesh {
  StudyBodyIdentity identity;
  std::string name;
  std::shared_ptr<const features::BodyData> data;  // the evaluated data the mesh was made from
  BodyMeshSettings settings;
  double element_size = 0.0;
  BodyMeshOutcome outcome;
  // Evaluated data already found to differ in geometry, so that the comparison is not repeated.
  std::shared_ptr<const features::BodyData> differing;
};

struct SolveOutcome {
  quorlax::StaticSolution solution;
  std::vector<double> yield_strengths;  // per body, the `fy` of its material
  std::vector<std::string> warnings;
};

struct StudyResults {
  std::string study_text;             // of the study when the solve started
  std::vector<SharedFemMesh> meshes;  // the ones the solve used
  std::shared_ptr<const SolveOutcome> outcome;
};

struct SimulationState {
  ScopeCache scope_cache;
  std::vector<StudyBodyMesh> meshes;  // in scope order once meshing has run; replaced only as a whole
  std::optional<StudyResults> results;
};

// The scope of the study, cached in `app`'s simulation state.
StudyScope current_study_scope(AppState& app);

// The study the checks read: the part's with its parameter bindings applied outside the assembly
// workspace, else the active assembly's.
const doc::Simulation& checked_study(const AppState& app);

// The stored mesh of scope body `index` is current: the same body, made from the same evaluated data
// with the settings it would have now, and it holds a mesh.
bool body_mesh_current(AppState& app, std::size_t index, const StudyBodyMesh& entry);
// One current mesh per scope body, and at least one body.
bool study_meshes_current(AppState& app);
// The stored solve was made from the current meshes of the current study.
bool simulation_results_current(AppState& app);
// A stored mesh whose body was rebuilt unchanged takes the new evaluated data, so it stays current.
void refresh_body_mesh_handles(AppState& app);

}  // namespace vx::app
