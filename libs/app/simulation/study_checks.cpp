/*
 * Decides whether stored meshes and results still match the design, by comparing copies of their
 * inputs with current values. Body identity and mesh settings are compared exactly, rebuilt
 * geometry within a tolerance, and studies through their text form with some fields neutralised.
 * The functions share no state and leave their arguments unchanged.
 */
#include "app/simulation/study_checks.hpp"

#include <algorithm>
#include <cmath>

#include "features/topology.hpp"
#include "record/record.hpp"

namespace vx::app {

StudyBodyIdentity study_body_identity(const ScopeBody& body) {
  return {body.ordinal, body.placement, body.path, body.body};
}

bool same_study_body(const StudyBodyIdentity& stored, const ScopeBody& body) {
  if (stored.path != body.path || stored.body != body.body || stored.ordinal != body.ordinal) return false;
  if (stored.placement.has_value() != body.placement.has_value()) return false;
  // std::array's == compares every coefficient with ==, so a NaN coefficient never matches.
  return !stored.placement || *stored.placement == *body.placement;
}

namespace {

// The 1.0 keeps the tolerance from shrinking to nothing near zero: 0 and 5e-10 are close, and 2000
// and 2000.000001 are too, since 1e-6 is under 2e-6. A NaN on either side gives false.
bool close(double x, double y) { return std::fabs(x - y) <= 1e-9 * std::max({std::fabs(x), std::fabs(y), 1.0}); }

}  // namespace

bool same_body_geometry(const features::BodyData& a, const features::BodyData& b) {
  const features::BodyTopology& ta = a.topology;
  const features::BodyTopology& tb = b.topology;
  if (ta.names != tb.names || ta.faces.size() != tb.faces.size() || ta.edges.size() != tb.edges.size()) return false;
  // Indexing both lists with one counter relies on the size check above.
  for (std::size_t i = 0; i < ta.faces.size(); ++i) {
    const auto& fa = ta.faces[i];
    const auto& fb = tb.faces[i];
    if (!close(fa.centroid.x, fb.centroid.x) || !close(fa.centroid.y, fb.centroid.y) ||
        !close(fa.centroid.z, fb.centroid.z) || !close(fa.area, fb.area))
      return false;
  }
  return true;
}

std::string study_text(const doc::Simulation& study) {
  doc::Simulation copy = study;
  copy.topology = doc::Topology{};
  return record::text_form(copy);
}

std::string study_fingerprint(const doc::Simulation& study) {
  doc::Simulation copy = study;
  copy.topology.threshold = 0.0;
  copy.topology.patch_size = 0.0;
  return record::text_form(copy);
}

bool same_mesh_settings(const BodyMeshSettings& a, const BodyMeshSettings& b) {
  // The record's == compares the doubles with ==: a NaN differs from everything.
  return a.mesh == b.mesh && a.local_faces == b.local_faces;
}

BodyMeshSettings body_mesh_settings(const AppState& app, const doc::Simulation& study,
                                    std::span<const ScopeBody> scope, std::size_t index) {
  BodyMeshSettings settings{study.mesh, {}};
  if (index >= scope.size()) return settings;
  const ScopeBody& own = scope[index];
  for (const doc::LocalSize& local : study.mesh.local) {
    // Written as a negation so that a NaN size is skipped along with zero and negative ones.
    if (!(local.size > 0.0)) continue;
    for (const doc::SimFace& face : local.faces) {
      const std::optional<std::uint64_t> global = global_face_index(app, face);
      if (!global) continue;
      // The first scope body whose range holds the face owns it.
      const auto owner = std::ranges::find_if(
          scope, [&](const ScopeBody& b) { return *global >= b.face_start && *global < b.face_end; });
      if (owner == scope.end() || &*owner != &own) continue;
      // Global face 14 in a body starting at 10 becomes face 4, so the settings survive a shift of
      // the body's range.
      const auto within = static_cast<std::uint32_t>(*global - own.face_start);
      const auto listed = std::ranges::find(settings.local_faces, within, &std::pair<std::uint32_t, double>::first);
      if (listed == settings.local_faces.end())
        settings.local_faces.emplace_back(within, local.size);
      else if (local.size < listed->second)
        listed->second = local.size;
    }
  }
  // Comparing local_faces depends on order; sorting makes the order in which the study lists its
  // sizes irrelevant.
  std::ranges::stable_sort(settings.local_faces, {}, &std::pair<std::uint32_t, double>::first);
  return settings;
}

}  // namespace vx::app
