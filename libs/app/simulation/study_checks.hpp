#pragma once
// What stored meshes and results were made from, and whether they still fit the design and the study:
// the identity of a study body, the geometry of its evaluated data, the study texts that solve and
// optimisation results depend on, and the mesh settings of one body.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/simulation/study_scope.hpp"
#include "doc-model/records/study_records.hpp"

namespace vx::app {

// The scope body a stored mesh was made from, copied beside the mesh.
struct StudyBodyIdentity {
  std::optional<std::uint64_t> ordinal;
  std::optional<std::array<double, 12>> placement;
  doc::ComponentPath path;
  doc::BodyId body;
};

StudyBodyIdentity study_body_identity(const ScopeBody& body);

// Same path, body and ordinal, and both unplaced or placed by exactly equal coefficients (a NaN never
// matches).
bool same_study_body(const StudyBodyIdentity& stored, const ScopeBody& body);

// Same face names in order, same face and edge counts, and every face's centroid and area equal within
// 1e-9 relative (1e-9 absolute below magnitude 1): a rebuild that left the body as it was.
bool same_body_geometry(const features::BodyData& a, const features::BodyData& b);

// The study's text form with its optimisation settings at their defaults: a solve stays current while
// only those change.
std::string study_text(const doc::Simulation& study);
// The full text form with the threshold and patch size at 0, which only shape the displayed result.
std::string study_fingerprint(const doc::Simulation& study);

// The study's mesh settings with one body's own local sizes: (face index within the body, size),
// ascending, the smallest size where a face is named twice.
struct BodyMeshSettings {
  doc::SimMesh mesh;
  std::vector<std::pair<std::uint32_t, double>> local_faces;
};

// Exact comparison: a NaN size never matches, so such settings are never current.
bool same_mesh_settings(const BodyMeshSettings& a, const BodyMeshSettings& b);

// The settings of scope body `index` of `scope`, its faces found with `global_face_index`.
BodyMeshSettings body_mesh_settings(const AppState& app, const doc::Simulation& study,
                                    std::span<const ScopeBody> scope, std::size_t index);

}  // namespace vx::app
