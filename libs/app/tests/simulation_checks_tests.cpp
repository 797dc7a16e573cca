/*
 * Checks the comparisons between two states of a study: body identities and mesh settings must
 * match exactly, geometry within a tolerance, and the study's text and fingerprint each leave some
 * fields out. The tests change copies of a base value and expect the comparison to notice or to
 * ignore the change. The last one builds a two-body evaluation by hand and gathers each body's
 * mesh settings from the study's face references.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/simulation/study_checks.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"

namespace vx::app {
namespace {

// Makes one face of area 1 per value of xs, centred at (x, 0, 0). The lists' lengths are not
// compared, so the caller keeps names[i] in step with face i.
features::BodyData body_with(std::vector<std::string> names, std::vector<double> xs) {
  features::BodyData data;
  data.topology.names = std::move(names);
  for (double x : xs) {
    features::TopologyFace face;
    face.centroid = {x, 0.0, 0.0};
    face.area = 1.0;
    data.topology.faces.push_back(face);
  }
  return data;
}

TEST(StudyChecks, SameStudyBodyComparesExactly) {
  ScopeBody body;
  body.ordinal = 1;
  body.placement = std::array<double, 12>{1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
  body.path = {doc::ComponentId{3}};
  body.body = doc::BodyId{doc::FeatureId{4}, 1};
  const StudyBodyIdentity same = study_body_identity(body);
  EXPECT_TRUE(same_study_body(same, body));

  // Each copy gets one difference. Entry 3 moves the placement's 5 by 1e-12, far more than the
  // spacing of doubles there, so the sum is a different number.
  std::vector<StudyBodyIdentity> others(6, same);
  others[0].path = {doc::ComponentId{4}};
  others[1].body.index = 0;
  others[2].ordinal.reset();
  (*others[3].placement)[3] += 1e-12;
  others[4].placement.reset();
  (*others[5].placement)[7] = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < others.size(); ++i) EXPECT_FALSE(same_study_body(others[i], body)) << i;
  // Both sides now hold the same NaN and agree in all else; == makes a NaN unequal to itself,
  // where comparing bytes would not.
  body.placement = others[5].placement;
  EXPECT_FALSE(same_study_body(others[5], body));  // NaN against itself
}

TEST(StudyChecks, SameBodyGeometryWithinTheTolerance) {
  const features::BodyData a = body_with({"F1/top", "F1/side"}, {1000.0, 0.0});
  features::BodyData b = body_with({"F1/top", "F1/side"}, {1000.0000009, 1e-12});
  // A gap of 9e-7 passes at 1000 while one of 2e-9 below fails at 0, so the allowance grows with
  // the value compared.
  EXPECT_TRUE(same_body_geometry(a, b));
  b.topology.faces[1].centroid.x = 2e-9;
  EXPECT_FALSE(same_body_geometry(a, b));
  b.topology = a.topology;
  b.topology.faces[0].area = 1.0 + 1e-6;
  EXPECT_FALSE(same_body_geometry(a, b));
  b.topology = a.topology;
  b.topology.names[1] = "F2/side";
  EXPECT_FALSE(same_body_geometry(a, b));
  b.topology = a.topology;
  b.topology.edges.emplace_back();
  EXPECT_FALSE(same_body_geometry(a, b));
}

TEST(StudyChecks, StudyTextsIgnoreWhatTheirResultsDoNotDependOn) {
  doc::Simulation base;
  base.mesh.size = 2.0;
  doc::Simulation iterations = base;
  iterations.topology.max_iterations = 10;
  iterations.topology.volume_fraction = 0.5;
  // The text skips both optimisation settings; the fingerprint takes in at least one of them.
  EXPECT_EQ(study_text(iterations), study_text(base));
  EXPECT_NE(study_fingerprint(iterations), study_fingerprint(base));

  doc::Simulation display = base;
  display.topology.threshold = 0.7;
  display.topology.patch_size = 3.0;
  EXPECT_EQ(study_fingerprint(display), study_fingerprint(base));

  doc::Simulation sized = base;
  sized.mesh.grading = 0.4;
  EXPECT_NE(study_text(sized), study_text(base));
  EXPECT_NE(study_fingerprint(sized), study_fingerprint(base));
  doc::Simulation material = base;
  material.material = doc::SimMaterial{"Steel", 210000, 0.3, 7.85e-9, 250};
  EXPECT_NE(study_text(material), study_text(base));
}

TEST(StudyChecks, BodyMeshSettingsGatherTheBodysOwnFaces) {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  auto evaluation = std::make_shared<features::PartEvaluation>();
  // Faces 2 and 3 share a name, so only the centroid tells them apart. The ranges below are
  // half-open: body 1 has faces 2 to 4.
  evaluation->snapshot = features::share(body_with({"F1/top", "F1/side", "F2/side", "F2/side", "F2/end"}, {0, 1, 2, 3, 4}));
  evaluation->bodies.push_back({"Corps1", {}, features::share(body_with({}, {})), doc::BodyId{doc::FeatureId{1}, 0}});
  evaluation->bodies.push_back({"Corps2", {}, features::share(body_with({}, {})), doc::BodyId{doc::FeatureId{2}, 0}});
  evaluation->body_face_ranges = {{0, 2}, {2, 5}};
  app.evaluation = evaluation;
  ScopeCache cache;
  const StudyScope scope = current_study_scope(app, cache);

  doc::Simulation study;
  const auto face = [](std::string name, double x) { return doc::SimFace{{}, {std::move(name), {x, 0, 0}}}; };
  study.mesh.local = {
      {"A", {face("F2/end", 4), face("F2/side", 3), face("F1/top", 0)}, 2.0},
      {"B", {face("F2/side", 3), face("F9/gone", 0)}, 1.0},
      {"C", {face("F2/side", 2)}, 0.0},   // ignored
      {"D", {face("F2/end", 4)}, 5.0},    // the smaller size stays
  };
  const BodyMeshSettings second = body_mesh_settings(app, study, *scope, 1);
  using Faces = std::vector<std::pair<std::uint32_t, double>>;
  // Numbers count from the start of the body's range: face 3 becomes 1 and face 4 becomes 2. Face
  // 3 gets 2.0 from A and 1.0 from B, and the smaller stays. F1/top is on the other body and
  // F9/gone matches no face, so neither adds an entry.
  EXPECT_EQ(second.local_faces, (Faces{{1, 1.0}, {2, 2.0}}));
  EXPECT_EQ(second.mesh, study.mesh);
  EXPECT_EQ(body_mesh_settings(app, study, *scope, 0).local_faces, (Faces{{0, 2.0}}));
  EXPECT_TRUE(same_mesh_settings(second, body_mesh_settings(app, study, *scope, 1)));

  // A change of the mesh settings, a local size on the other body included, changes every body's.
  doc::Simulation other = study;
  other.mesh.local[0].faces.pop_back();
  EXPECT_FALSE(same_mesh_settings(body_mesh_settings(app, other, *scope, 0), body_mesh_settings(app, study, *scope, 0)));
  // The dropped face, F1/top, is on body 0, so body 1 keeps the same local faces; the difference
  // comes from the mesh member, which holds the whole study's settings.
  EXPECT_FALSE(same_mesh_settings(body_mesh_settings(app, other, *scope, 1), second));
  doc::Simulation nan = study;
  nan.mesh.curvature = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(same_mesh_settings(body_mesh_settings(app, nan, *scope, 1), body_mesh_settings(app, nan, *scope, 1)));
}

}  // namespace
}  // namespace vx::app
