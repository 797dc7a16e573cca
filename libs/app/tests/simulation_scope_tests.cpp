#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/simulation/study_scope.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

AppState fresh() { return init_app_state(doc::Settings{}, doc::new_document()); }

features::SharedBody body_with(std::vector<std::string> names, std::vector<double> xs) {
  features::BodyData data;
  data.topology.names = std::move(names);
  for (double x : xs) {
    features::TopologyFace face;
    face.centroid = {x, 0.0, 0.0};
    data.topology.faces.push_back(face);
  }
  return features::share(std::move(data));
}

doc::BodyId body_id(std::uint32_t feature) { return doc::BodyId{doc::FeatureId{feature}, 0}; }

// Two bodies over a combined table of five faces: [0, 2) and [2, 5); a third range without a body.
std::shared_ptr<features::PartEvaluation> two_bodies() {
  auto evaluation = std::make_shared<features::PartEvaluation>();
  evaluation->snapshot = body_with({"F1/top", "F1/side", "F2/side", "F2/side", "F2/end"}, {0, 1, 2, 3, 4});
  evaluation->bodies.push_back({"Corps1", {}, body_with({"F1/top", "F1/side"}, {0, 1}), body_id(1)});
  evaluation->bodies.push_back({"Corps2", {}, body_with({"F2/side", "F2/side", "F2/end"}, {2, 3, 4}), body_id(2)});
  evaluation->body_face_ranges = {{0, 2}, {2, 5}, {5, 9}};
  return evaluation;
}

void record_edit(AppState& app) {
  doc::Document copy = *app.document;
  doc::set_body_name(copy.parts[0], body_id(2), "Bracket");
  ASSERT_TRUE(record_replace_document(*app.journal, *app.document, std::move(copy), "rename"));
}

TEST(StudyScope, PartStudyPairsBodiesWithFaceRanges) {
  AppState app = fresh();
  ScopeCache cache;
  EXPECT_TRUE(current_study_scope(app, cache)->empty());  // before the first rebuild

  app.evaluation = two_bodies();
  ++app.evaluations_stored;
  const StudyScope scope = current_study_scope(app, cache);
  ASSERT_EQ(scope->size(), 2u);  // the shorter of bodies and ranges
  EXPECT_EQ((*scope)[0].name, "Corps1");
  EXPECT_EQ((*scope)[1].body, body_id(2));
  EXPECT_EQ((*scope)[1].face_start, 2u);
  EXPECT_EQ((*scope)[1].face_end, 5u);
  EXPECT_EQ((*scope)[1].shared, app.evaluation->bodies[1].data);
  EXPECT_FALSE((*scope)[0].ordinal);
  EXPECT_FALSE((*scope)[0].placement);
  EXPECT_TRUE((*scope)[0].path.empty());
  EXPECT_EQ((*scope)[0].face_offset, 0u);
}

TEST(StudyScope, CacheHandsOutTheSameListUntilTheKeyChanges) {
  AppState app = fresh();
  app.evaluation = two_bodies();
  ++app.evaluations_stored;
  ScopeCache cache;
  const StudyScope first = current_study_scope(app, cache);
  EXPECT_EQ(current_study_scope(app, cache), first);

  // A recorded edit (here a body renamed) rebuilds it; the list handed out before stays as it was.
  record_edit(app);
  const StudyScope renamed = current_study_scope(app, cache);
  EXPECT_NE(renamed, first);
  EXPECT_EQ((*renamed)[1].name, "Bracket");
  EXPECT_EQ((*first)[1].name, "Corps2");

  // A new evaluation with the same content is a new scope: its records are others.
  app.evaluation = two_bodies();
  ++app.evaluations_stored;
  const StudyScope rebuilt = current_study_scope(app, cache);
  EXPECT_NE(rebuilt, renamed);
  EXPECT_EQ((*rebuilt)[0].shared, app.evaluation->bodies[0].data);

  // The assembly workspace has no scope of its own yet.
  app.edit_mode = EditMode::Assembly;
  EXPECT_TRUE(current_study_scope(app, cache)->empty());
  app.edit_mode = EditMode::Part;
  EXPECT_EQ(current_study_scope(app, cache)->size(), 2u);
}

TEST(StudyScope, FaceReferencesRoundTrip) {
  AppState app = fresh();
  EXPECT_FALSE(sim_face_at(app, 0));
  EXPECT_FALSE(global_face_index(app, doc::SimFace{{}, {"F1/top", {0, 0, 0}}}));
  app.evaluation = two_bodies();

  const std::optional<doc::SimFace> third = sim_face_at(app, 3);
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->path.empty());
  EXPECT_EQ(third->face.name, "F2/side");
  EXPECT_EQ(third->face.hint[0], 3.0);
  EXPECT_FALSE(sim_face_at(app, 5));
  for (std::uint64_t g = 0; g < 5; ++g) EXPECT_EQ(global_face_index(app, *sim_face_at(app, g)), g) << g;

  // Two faces share a name: the hint picks the nearer centre, the earlier face on a tie.
  EXPECT_EQ(global_face_index(app, doc::SimFace{{}, {"F2/side", {2.9, 0, 0}}}), 3u);
  EXPECT_EQ(global_face_index(app, doc::SimFace{{}, {"F2/side", {2.5, 0, 0}}}), 2u);
  EXPECT_FALSE(global_face_index(app, doc::SimFace{{}, {"F9/gone", {0, 0, 0}}}));
  EXPECT_FALSE(global_face_index(app, doc::SimFace{{doc::ComponentId{1}}, {"F1/top", {0, 0, 0}}}));
  app.edit_mode = EditMode::Assembly;
  EXPECT_FALSE(sim_face_at(app, 0));
}

TEST(StudyScope, RemapFaceIndexThroughTheBodySegments) {
  std::vector<ScopeBody> scope(3);
  scope[0].face_start = 4, scope[0].face_end = 7;    // 3 faces, counted from 0
  scope[1].face_start = 10, scope[1].face_end = 8;   // reversed: counts none
  scope[2].face_start = 20, scope[2].face_end = 22;  // 2 faces, counted from 3
  const std::vector<FaceSegment> segments = face_segments(scope);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[2].counted, 3u);
  EXPECT_EQ(scope_face_end(scope), 22u);
  const std::uint32_t fallback = scope_face_end(scope);
  struct Case {
    std::uint32_t index, global;
  };
  for (const Case c : {Case{0, 4}, Case{2, 6}, Case{3, 20}, Case{4, 21}, Case{9, 26}})
    EXPECT_EQ(remap_face_index(segments, fallback, c.index), c.global) << c.index;
  EXPECT_EQ(remap_face_index({}, scope_face_end({}), 5), 0u);
  EXPECT_EQ(remap_face_index({}, 7, 5), 7u);
}

TEST(StudyScope, ActiveStudyFollowsTheWorkspace) {
  AppState app = fresh();
  app.document->assemblies.emplace_back();
  app.document->parts[0].simulation.mesh.size = 2.0;
  app.document->assemblies[0].simulation.mesh.size = 5.0;
  EXPECT_EQ(active_study(app).mesh.size, 2.0);
  app.edit_mode = EditMode::Assembly;
  EXPECT_EQ(active_study(app).mesh.size, 5.0);
  app.active_assembly = 1;  // no such assembly: the part's study
  EXPECT_EQ(active_study(std::as_const(app)).mesh.size, 2.0);
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// Bracket (a sub-assembly) holds Plate, a part of two bodies; Loose shows a part without evaluated data.
AppState bracket_assembly() {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  doc::Document& d = *app.document;
  d.parts.push_back(d.parts.front());
  doc::Assembly top;
  top.name = "Top";
  top.components = {{doc::ComponentId{1}, "Bracket", doc::component_source::Assembly{1}, {}, true},
                    {doc::ComponentId{3}, "Loose", doc::component_source::Part{1}, {}, false}};
  doc::Assembly bracket;
  bracket.name = "Bracket";
  bracket.components = {{doc::ComponentId{2}, "Plate", doc::component_source::Part{0}, {}, true}};
  d.assemblies = {top, bracket};
  app.edit_mode = EditMode::Assembly;
  app.active_assembly = 0;
  AssemblyState& a = *app.assembly;
  a.instances = {{{doc::ComponentId{3}}, 1, {0, 0, 0, 1}, {}},
                 {{doc::ComponentId{1}, doc::ComponentId{2}}, 0, {0, 0, 0, 2}, {10, 0, 0}}};
  a.scene.face_map = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
  a.part_topologies = {body_with({"F1/a", "F1/b", "F2/a", "F2/b"}, {0, 1, 2, 3}), nullptr};
  a.part_bodies = {{{"Corps1", {}, body_with({"F1/a", "F1/b"}, {0, 1}), body_id(1)},
                    {"Corps2", {}, body_with({"F2/a", "F2/b"}, {2, 3}), body_id(2)}},
                   {}};
  ++a.scene_updates;
  return app;
}

TEST(AssemblyStudyScope, PlacedBodiesNamedByTheirPathWithTheirFaceRanges) {
  i18n::LanguageScope french(false);
  AppState app = bracket_assembly();
  ScopeCache cache;
  const StudyScope scope = current_study_scope(app, cache);
  ASSERT_EQ(scope->size(), 2u);  // the loose component's part has no evaluated data
  const ScopeBody& first = (*scope)[0];
  EXPECT_EQ(first.name, "Bracket / Plate / Corps1");
  EXPECT_EQ((*scope)[1].name, "Bracket / Plate / Corps2");
  EXPECT_EQ(first.ordinal, 0u);
  EXPECT_EQ(first.face_offset, 2u);
  using Range = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(Range(first.face_start, first.face_end), Range(2, 4));
  EXPECT_EQ(Range((*scope)[1].face_start, (*scope)[1].face_end), Range(4, 6));
  // The quaternion is normalised before it becomes the rotation; the translation stands last in its row.
  EXPECT_EQ(*first.placement, (std::array<double, 12>{1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(current_study_scope(app, cache), scope);  // unchanged key: the same list

  // Faces convert both ways within the component of their path.
  const doc::SimFace face = *sim_face_at(app, 5);
  EXPECT_EQ(face.path, (doc::ComponentPath{doc::ComponentId{1}, doc::ComponentId{2}}));
  EXPECT_EQ(face.face.name, "F2/b");
  EXPECT_EQ(global_face_index(app, face), 5u);
  EXPECT_FALSE(global_face_index(app, doc::SimFace{{doc::ComponentId{3}}, face.face}));
  EXPECT_FALSE(sim_face_at(app, 0));  // the loose component's part has no naming data

  // One body alone is named by the path only.
  app.assembly->part_bodies[0].pop_back();
  ++app.assembly->scene_updates;
  const StudyScope single = current_study_scope(app, cache);
  ASSERT_EQ(single->size(), 1u);
  EXPECT_EQ((*single)[0].name, "Bracket / Plate");
}

}  // namespace
}  // namespace vx::app
