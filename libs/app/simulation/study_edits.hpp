#pragma once
// Every change of a simulation study goes through here: adding, deleting and re-facing its items, the
// one store `commit_study_change` with its undo step, and the study turned into the solve's input
// (`build_study_snapshot`). UI thread only.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/status.hpp"
#include "app/simulation/simulation_jobs.hpp"
#include "app/simulation/study_checks.hpp"
#include "doc-model/records/study_records.hpp"

namespace vx::app {

struct AppState;
struct SelectedCondition;

// The kinds of `add_study_item`, also the argument of the Add action; any other code adds gravity.
enum class StudyItemKind : std::uint8_t {
  FixedSupport = 0,
  SlidingSupport = 1,
  Force = 2,
  Pressure = 3,
  Gravity = 4,
  LocalSize = 5,
  Contact = 6,
};

// The picked faces as study faces: the study mesh view's picks once every body mesh is current, else
// the model selection of the workspace shown. Picks that are no face, or name no face, are left out.
std::vector<doc::SimFace> study_face_picks(AppState& app);

// The study's material, else the built-in one of the part's own material (by name, else by density), in
// an assembly the one every body without a material of its own computes with, else the first built-in one.
std::optional<doc::SimMaterial> study_material(AppState& app);
// The material one body computes with: its own, else the study's, else its part's own among the
// built-in ones (by name, else by density), else the first built-in one.
std::optional<doc::SimMaterial> study_body_material(const AppState& app, const doc::Simulation& study,
                                                    const StudyBodyIdentity& body);
// What the material section says when the study computes with another material than the part's own
// (in an assembly, which bodies it computes with another than their part's): none when they agree or
// the parts have none.
std::optional<std::string> study_material_note(AppState& app);

// Stores the study with one undo step under `label` (merged into the previous one when `merge` and
// the journal allows it); nothing when the study is unchanged. A part study also loses the bindings
// of numbers it no longer has and is resolved again. A refused edit says why on the status line.
void commit_study_change(AppState& app, doc::Simulation study, std::string_view label, bool merge);

// Adds an item on the picked faces under a fresh name, selects it and empties the picks.
void add_study_item(AppState& app, std::uint8_t kind);
// Removes one item (kept faces: empties them) and clears the selected condition.
void delete_study_item(AppState& app, const SelectedCondition& item);
// Adds the picked faces missing from the selected condition and removes those it holds, as one
// merged step ("Faces de la condition" / "Condition faces").
void toggle_condition_faces(AppState& app);

// The material the study gives this body itself: the first of `materials` with the body's component
// path and body id; none when the body takes the study's default.
const doc::SimMaterial* own_body_material(const StudyBodyIdentity& body, std::span<const doc::BodyMaterial> materials);
// The scope body that holds the condition's face and the face's index within that body, or
// "Fixed1 : face F3 introuvable" / "Fixed1: face F3 not found".
std::expected<ResolvedFace, std::string> resolve_study_face(const AppState& app, std::span<const ScopeBody> scope,
                                                            const doc::SimFace& face, std::string_view condition);

// The solve's input of the study shown, or why it cannot be built with the status kind to show it.
struct SnapshotError {
  std::string text;
  StatusKind kind = StatusKind::Critical;
};
std::expected<StudySnapshot, SnapshotError> build_study_snapshot(AppState& app);

// "Max. displacement {} mm · max. Von Mises {} MPa" of the stored results; empty without any.
std::string results_summary_text(const AppState& app);

}  // namespace vx::app
