/*
 * Decides whether the stored meshes, solve and optimisation still belong to the current design and
 * study, by comparing what they were made from with what stands now. The checks build on one
 * another: a body's mesh against its scope body and settings, then the whole set of meshes, then
 * the results, which also need an equal study text and the same mesh handles. Evaluated data and
 * meshes are compared by handle, so a mesh made again counts as another one even if its content is
 * equal. refresh_body_mesh_handles must therefore run after a rebuild and before the checks, or
 * unchanged bodies would look outdated.
 */
#include "app/simulation/simulation_state.hpp"

#include <algorithm>
#include <utility>

#include <tbb/task_arena.h>

#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"

namespace vx::app {

StudyScope current_study_scope(AppState& app) { return current_study_scope(app, app.simulation->scope_cache); }

const doc::Simulation& checked_study(const AppState& app) {
  if (app.edit_mode == EditMode::Assembly) return active_study(app);
  // Dereferenced without a test, so the copy must exist before a check runs outside the assembly
  // workspace.
  return *app.simulation_copy;
}

namespace {

// A study equal by the record's comparison has the same text, but for the sign of a zero: such studies
// are the same to the checks.
const std::string& cached_text(StudyTextCache& cache, const doc::Simulation& study,
                               std::string (*make)(const doc::Simulation&)) {
  // The study is the only key and `make` is not part of it, so each cache must be used with one
  // `make` function.
  if (!cache.study || !(*cache.study == study)) {
    // The text is made before the study is stored: if `make` throws, the cache keeps its old pair
    // and the next call tries again.
    cache.text = make(study);
    cache.study = study;
  }
  return cache.text;
}

// Null when the outcome holds something other than a mesh. The handle found may itself be empty,
// which is why callers that need a mesh test both.
const SharedFemMesh* mesh_of(const StudyBodyMesh& entry) { return std::get_if<SharedFemMesh>(&entry.outcome); }

bool mesh_current(const AppState& app, const std::vector<ScopeBody>& scope, std::size_t index,
                  const StudyBodyMesh& entry) {
  // The bounds test comes first because the later tests index the scope.
  if (index >= scope.size() || !same_study_body(entry.identity, scope[index])) return false;
  if (entry.data != scope[index].shared) return false;
  if (!same_mesh_settings(entry.settings, body_mesh_settings(app, checked_study(app), scope, index))) return false;
  const SharedFemMesh* mesh = mesh_of(entry);
  return mesh && *mesh;
}

bool meshes_current(const AppState& app, const std::vector<ScopeBody>& scope) {
  const std::vector<StudyBodyMesh>& meshes = app.simulation->meshes;
  // An empty scope must be refused here, since the loop below would otherwise report it as
  // current. Meshes and bodies pair up by position, so their counts must match.
  if (scope.empty() || meshes.size() != scope.size()) return false;
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (!mesh_current(app, scope, i, meshes[i])) return false;
  return true;
}

}  // namespace

bool body_mesh_current(AppState& app, std::size_t index, const StudyBodyMesh& entry) {
  const StudyScope scope = current_study_scope(app);
  return mesh_current(app, *scope, index, entry);
}

bool study_meshes_current(AppState& app) {
  const StudyScope scope = current_study_scope(app);
  return meshes_current(app, *scope);
}

bool study_meshes_stored(AppState& app) {
  const SimulationState& state = *app.simulation;
  // The owner is compared because a body of another part or document could otherwise pass for one
  // of this study's.
  if (state.meshes.empty() || !(state.meshes_owner == study_owner(app))) return false;
  const StudyScope scope = current_study_scope(app);
  // One matching body is enough, and neither its evaluated data nor its settings are compared:
  // this asks whether a mesh was made, not whether it is still good.
  return std::ranges::any_of(state.meshes, [&](const StudyBodyMesh& mesh) {
    return std::ranges::any_of(*scope, [&](const ScopeBody& body) { return same_study_body(mesh.identity, body); });
  });
}

bool simulation_results_current(AppState& app) {
  const std::optional<StudyResults>& results = app.simulation->results;
  if (!results || !study_meshes_current(app)) return false;
  if (cached_text(app.simulation->study_text_cache, checked_study(app), study_text) != results->study_text) return false;
  const std::vector<StudyBodyMesh>& meshes = app.simulation->meshes;
  if (results->meshes.size() != meshes.size()) return false;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const SharedFemMesh* mesh = mesh_of(meshes[i]);
    // Position by position the solve must have used the very mesh stored now; meshing again with
    // equal settings ends the match.
    if (!mesh || *mesh != results->meshes[i]) return false;
  }
  return true;
}

StudyOwner study_owner(const AppState& app) {
  const bool assembly = app.edit_mode == EditMode::Assembly;
  // The flag keeps a part and an assembly with the same index apart.
  return {app.document_key, assembly, assembly ? app.active_assembly : active_part(app)};
}

bool simulation_results_shown(AppState& app) {
  if (simulation_results_current(app)) return true;
  const SimulationState& state = *app.simulation;
  const std::optional<StudyResults>& results = state.results;
  // The study text is deliberately left out of this path: after a load is edited, the old results
  // stay visible and are marked outdated.
  if (!results || !results->outcome || !(results->owner == study_owner(app))) return false;
  const StudyScope scope = current_study_scope(app);
  const std::vector<StudyBodyMesh>& meshes = state.meshes;
  if (meshes.empty() || meshes.size() != scope->size() || results->meshes.size() != meshes.size()) return false;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    // Only the body's identity is compared, not its evaluated data or settings, so a changed
    // design does not hide the results either.
    if (!same_study_body(meshes[i].identity, (*scope)[i])) return false;
    const SharedFemMesh* mesh = mesh_of(meshes[i]);
    if (!mesh || !*mesh || *mesh != results->meshes[i]) return false;
  }
  return true;
}

bool study_view_meshed(AppState& app) { return study_meshes_current(app) || simulation_results_shown(app); }

bool stored_mesh_faces_current(AppState& app) {
  const StudyScope scope = current_study_scope(app);
  const std::vector<StudyBodyMesh>& meshes = app.simulation->meshes;
  if (meshes.empty() || meshes.size() != scope->size()) return false;
  for (std::size_t i = 0; i < meshes.size(); ++i)
    if (!same_study_body(meshes[i].identity, (*scope)[i]) || meshes[i].data != (*scope)[i].shared) return false;
  return true;
}

void release_elsewhere(std::vector<std::shared_ptr<const void>> held) {
  // An object that something else still holds would not be freed by letting go of it here, so only
  // sole references are worth handing over.
  std::erase_if(held, [](const std::shared_ptr<const void>& p) { return !p || p.use_count() > 1; });
  if (held.empty()) return;
  // One slot and none kept for the caller: a pool thread always serves it, never the UI thread.
  static tbb::task_arena releaser(1, 0);
  // The vector sits behind a shared pointer so that a copy of the task adds no reference to the
  // held objects; clear() then frees them on the pool thread.
  releaser.enqueue([box = std::make_shared<std::vector<std::shared_ptr<const void>>>(std::move(held))] { box->clear(); });
}

bool simulation_busy(const SimulationState& state) {
  return state.meshing_job || state.solve_job || state.optimisation_job || state.smoothing_job || state.contact_job ||
         state.pending_action;
}

void leave_simulation_view(AppState& app) {
  // The flag is reset as it is read, so the highlights are cleared once. Clearing them every frame
  // would also wipe those the part or assembly view sets later.
  if (!std::exchange(app.simulation->lit_shared_view, false)) return;
  app.viewport.highlighted_faces.clear();
  app.assembly_viewport.highlighted_faces.clear();
}

bool topology_results_current(AppState& app) {
  const std::optional<StudyTopologyResult>& result = app.simulation->topology;
  if (!result || !study_meshes_current(app)) return false;
  // Compares the fingerprint rather than the full study text, through a cache of its own, so the
  // two texts never replace each other.
  if (cached_text(app.simulation->fingerprint_cache, checked_study(app), study_fingerprint) != result->topology_text)
    return false;
  const std::vector<StudyBodyMesh>& meshes = app.simulation->meshes;
  if (result->meshes.size() != meshes.size()) return false;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const SharedFemMesh* mesh = mesh_of(meshes[i]);
    if (!mesh || *mesh != result->meshes[i]) return false;
  }
  return true;
}

void refresh_body_mesh_handles(AppState& app) {
  const StudyScope scope = current_study_scope(app);
  for (StudyBodyMesh& entry : app.simulation->meshes) {
    const auto body = std::ranges::find_if(*scope, [&](const ScopeBody& b) { return same_study_body(entry.identity, b); });
    if (body == scope->end() || !body->shared) continue;
    // Skips the geometry comparison when the answer is already known: the data is the same handle,
    // or this handle was found to differ before.
    if (entry.data == body->shared || entry.differing == body->shared) continue;
    // Equal geometry lets the entry adopt the new handle, which mesh_current compares. Otherwise
    // the handle is remembered in `differing`, and the comparison runs again only when yet another
    // one arrives.
    if (entry.data && same_body_geometry(*entry.data, *body->shared))
      entry.data = body->shared;
    else
      entry.differing = body->shared;
  }
}

}  // namespace vx::app
