#include "app/dialogs/body_rows.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "app/dialogs/dialog_feed.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/start/app_start.hpp"
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "jobs/thread.hpp"
#include "render/viewport.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;
using test::state_of;

struct Finish {
  ~Finish() { EXPECT_TRUE(jobs::wait_for_threads(30s)); }
};

// A document edit that leaves the model as it was: the part renamed, one step.
void rename_part(AppState& app, std::string name) {
  doc::Part part = app.document->parts[0];
  part.name = std::move(name);
  ASSERT_TRUE(doc::edit_part(*app.journal, *app.document, part, "Renommer", false));
}

// The installed result with the model's topology changed by `change`: a new evaluation, as a rebuild
// would install it.
template <class Change>
void install_changed_topology(AppState& app, Change change) {
  auto evaluation = std::make_shared<features::PartEvaluation>(*app.evaluation);
  // Only the topology is read here: the shape stays behind.
  features::BodyData snapshot;
  snapshot.topology = evaluation->snapshot->topology;
  change(snapshot.topology);
  evaluation->snapshot = features::share(std::move(snapshot));
  app.evaluation = std::move(evaluation);
}

std::uint32_t first_face_of(const AppState& app, std::size_t body) {
  return static_cast<std::uint32_t>(app.evaluation->body_face_ranges.at(body).first);
}

TEST(BodyRows, OneRowPerBodyKeptUntilTheDocumentTheResultOrThePartChanges) {
  Finish finish;
  AppState app = state_of(two_blocks());
  ASSERT_EQ(app.evaluation->bodies.size(), 2u);
  const SharedBodyRows rows = active_part_bodies(app);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rows.size(), 2u);
  for (std::size_t b = 0; b < 2; ++b) {
    const BodyRow& row = rows->rows[b];
    EXPECT_EQ(row.body, app.evaluation->bodies[b].id);
    EXPECT_EQ(row.name, app.evaluation->bodies[b].name);
    const auto [start, end] = app.evaluation->body_face_ranges[b];
    ASSERT_TRUE(row.faces);
    ASSERT_EQ(row.faces->size(), end - start);
    EXPECT_EQ(row.faces->front(), start);
  }
  EXPECT_EQ(active_part_bodies(app), rows) << "the same frame: made once";

  rename_part(app, "Other");
  const SharedBodyRows after_edit = active_part_bodies(app);
  EXPECT_NE(after_edit, rows) << "any edit makes them again";
  EXPECT_EQ(*after_edit->rows[0].faces, *rows->rows[0].faces);

  ++app.results_applied;  // a new result of the same evaluation
  const SharedBodyRows after_result = active_part_bodies(app);
  EXPECT_NE(after_result, after_edit);

  install_changed_topology(app, [](features::BodyTopology&) {});  // another evaluation, counter unchanged
  EXPECT_NE(active_part_bodies(app), after_result);

  const SharedBodyRows kept = active_part_bodies(app);
  app.document->parts.push_back(app.document->parts[0]);
  app.document->active = 1;
  EXPECT_NE(active_part_bodies(app), kept) << "another active part";

  app.evaluation.reset();
  EXPECT_FALSE(active_part_bodies(app));
}

TEST(BodyRows, EachBodyWithItsNameFeaturesFacesAndId) {
  doc::Part part;
  const doc::BodyId lid{doc::FeatureId{4}, 1};
  part.body_names = {{lid, "Lid"}};
  const auto body = [](std::string name, std::vector<doc::FeatureId> made_by, doc::BodyId id) {
    features::EvaluatedBody b;
    b.name = std::move(name);
    b.features = std::move(made_by);
    b.id = id;
    return b;
  };
  const std::vector<features::EvaluatedBody> bodies = {
      body("Corps1", {doc::FeatureId{2}, doc::FeatureId{5}}, {doc::FeatureId{2}, 0}),
      body("Corps2", {doc::FeatureId{4}}, lid),
      body("Corps3", {}, {doc::FeatureId{6}, 0}),  // its range is empty
      body("Corps4", {doc::FeatureId{7}}, {doc::FeatureId{7}, 0}),  // beyond the last range
  };
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {{0, 3}, {3, 5}, {5, 5}};
  const std::vector<BodyRow> rows = body_rows(part, bodies, ranges);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::vector<std::size_t>> faces = {{0, 1, 2}, {3, 4}, {}, {}};
  for (std::size_t b = 0; b < rows.size(); ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(rows[b].ids, bodies[b].features);
    EXPECT_EQ(rows[b].body, bodies[b].id);
    ASSERT_TRUE(rows[b].faces);
    EXPECT_EQ(*rows[b].faces, faces[b]);
  }
  EXPECT_EQ(rows[0].name, "Corps1");
  EXPECT_EQ(rows[1].name, "Lid") << "the part's own name for the body";

  // The active part's kept rows are these rows.
  Finish finish;
  AppState app = state_of(two_blocks());
  const SharedBodyRows kept = active_part_bodies(app);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->rows.size(), app.evaluation->bodies.size());
  for (std::size_t b = 0; b < kept->rows.size(); ++b) EXPECT_EQ(kept->rows[b].ids, app.evaluation->bodies[b].features);
}

TEST(BodyRows, ThePickedBodyIsTheFirstPickedFacesElseTheFirstPickedEdgesFace) {
  Finish finish;
  AppState app = state_of(two_blocks());
  const doc::BodyId first = app.evaluation->bodies[0].id, second = app.evaluation->bodies[1].id;
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  // An edge of the first block (its faces are the first block's) and a face of the second.
  std::optional<std::uint32_t> edge;
  for (std::uint32_t e = 0; e < t.edges.size() && !edge; ++e)
    if (t.edges[e].face_a && *t.edges[e].face_a < app.evaluation->body_face_ranges[0].second) edge = e;
  ASSERT_TRUE(edge);
  struct Case {
    const char* name;
    std::vector<render::ModelPick> picks;
    std::optional<doc::BodyId> body;
  };
  const Case cases[] = {
      {"nothing picked", {}, std::nullopt},
      {"a face", {render::face_pick(first_face_of(app, 1))}, second},
      {"an edge", {render::edge_pick(*edge)}, first},
      {"an edge first, a face second: the face", {render::edge_pick(*edge), render::face_pick(first_face_of(app, 1))}, second},
      {"a face past the model's faces is no pick", {render::face_pick(9999), render::edge_pick(*edge)}, first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.viewport.selection.picks = c.picks;
    EXPECT_EQ(picked_body(app), c.body);
  }

  // An edge that lost its first face stands for its second; one with neither stands for nothing, and the
  // edges after it are not tried.
  install_changed_topology(app, [&](features::BodyTopology& topology) {
    topology.edges[*edge].face_a.reset();
    topology.edges[*edge].face_b = first_face_of(app, 1);
  });
  app.viewport.selection.picks = {render::edge_pick(*edge)};
  EXPECT_EQ(picked_body(app), second);
  install_changed_topology(app, [&](features::BodyTopology& topology) { topology.edges[*edge].face_b.reset(); });
  app.viewport.selection.picks = {render::edge_pick(*edge), render::edge_pick(*edge == 0 ? 1 : 0)};
  EXPECT_EQ(picked_body(app), std::nullopt);

  // A body whose faces the evaluation does not range has an empty row; no pick designates it.
  auto evaluation = std::make_shared<features::PartEvaluation>(*app.evaluation);
  evaluation->body_face_ranges.resize(1);
  app.evaluation = std::move(evaluation);
  const SharedBodyRows rows = active_part_bodies(app);
  ASSERT_EQ(rows->rows.size(), 2u);
  EXPECT_TRUE(rows->rows[1].faces->empty());
  app.viewport.selection.picks = {render::face_pick(first_face_of(app, 0) + 0)};
  EXPECT_EQ(picked_body(app), first);
  app.viewport.selection.picks = {render::face_pick(static_cast<std::uint32_t>(app.evaluation->body_face_ranges[0].second))};
  EXPECT_EQ(picked_body(app), std::nullopt);

  app.evaluation.reset();
  app.viewport.selection.picks = {render::face_pick(0)};
  EXPECT_EQ(picked_body(app), std::nullopt) << "no evaluation";
}

// The block and two sheets beside it: an open line extruded as a surface, twice apart.
doc::Part block_and_sheets() {
  doc::Part part = part_of({sketch_feature(1, rectangle(0, 0, 10, 10)), extrude_feature(2, extrusion(1, 10))});
  for (std::uint32_t k = 0; k < 2; ++k) {
    sketch::Sketch s = sketch::empty_sketch();
    const double x = 60.0 + 30.0 * k;
    sketch::add_line(s, sketch::add_point(s, x, 0), sketch::add_point(s, x + 10, 0));
    part.features.push_back(sketch_feature(3 + 2 * k, std::move(s)));
    part.features.push_back(doc::Feature{doc::FeatureId{4 + 2 * k}, "Sheet" + std::to_string(k + 1), false,
                                         doc::feature_kind::Surface{doc::SurfaceOp{doc::surface_op::Extrude{
                                             doc::FeatureId{3 + 2 * k}, 5.0, doc::Extent::OneSide, 0.0, {}}}},
                                         std::nullopt});
  }
  part.next_id = 7;
  return part;
}

TEST(SurfaceBodies, KeyedByTheirSmallestFaceNameNamedAndSharedUntilAChange) {
  Finish finish;
  AppState app = state_of(block_and_sheets());
  ASSERT_TRUE(app.evaluation->surfaces);
  const SharedSurfaceTable table = surface_body_table(app);
  ASSERT_EQ(table->size(), 2u);
  const std::vector<std::string>& names = app.evaluation->surfaces->topology.names;
  const std::size_t offset = app.evaluation->snapshot->topology.faces.size() - names.size();
  for (std::size_t k = 0; k < 2; ++k) {
    const SurfaceBody& body = (*table)[k];
    EXPECT_EQ(body.name, "Surface" + std::to_string(k + 1));
    EXPECT_EQ(body.key_hash, features::key_hash(body.key));
    ASSERT_EQ(body.sources.size(), 1u);
    EXPECT_EQ(body.sources[0].second, (doc::FeatureId{static_cast<std::uint32_t>(4 + 2 * k)}));
    ASSERT_EQ(body.faces.size(), 1u);
    EXPECT_GE(body.faces[0], offset) << "the sheets' faces come after the block's";
    EXPECT_EQ(body.key, names[body.faces[0] - offset]);
  }
  EXPECT_EQ(surface_body_table(app), table) << "no change: the same table";

  // A custom name follows the key; a colour given to the key colours the body's faces in the view.
  doc::Part named = app.document->parts[0];
  named.surface_names = {{(*table)[1].key, "Skin"}};
  named.body_colors = {doc::BodyColor{doc::color_target::Surface{(*table)[1].key}, {1.0f, 0.0f, 0.0f}}};
  ASSERT_TRUE(doc::edit_part(*app.journal, *app.document, named, "Nom", false));
  const SharedSurfaceTable renamed = surface_body_table(app);
  EXPECT_NE(renamed, table);
  EXPECT_EQ((*renamed)[0].name, "Surface1");
  EXPECT_EQ((*renamed)[1].name, "Skin");
  EXPECT_EQ((*renamed)[1].key, (*table)[1].key);
  EXPECT_EQ((*table)[1].name, "Surface2") << "a holder of the old table keeps it";
  const std::vector<std::optional<doc::Color>> colours = face_body_colors(app.document->parts[0], *app.evaluation);
  ASSERT_EQ(colours.size(), app.evaluation->snapshot->topology.faces.size());
  for (std::size_t f = 0; f < colours.size(); ++f)
    EXPECT_EQ(colours[f].has_value(), f == (*renamed)[1].faces[0]) << "face " << f;

  // The model with fewer faces than the sheets: the sheets' faces are counted from 0.
  auto evaluation = std::make_shared<features::PartEvaluation>(*app.evaluation);
  features::BodyData few;
  few.topology = evaluation->snapshot->topology;
  few.topology.faces.resize(1);
  evaluation->snapshot = features::share(std::move(few));
  app.evaluation = std::move(evaluation);
  const SharedSurfaceTable counted = surface_body_table(app);
  ASSERT_EQ(counted->size(), 2u);
  EXPECT_LT((*counted)[1].faces[0], names.size());
}

TEST(SurfaceBodies, APartWithoutSheetsHasAnEmptyTableKeptNowhere) {
  Finish finish;
  AppState app = state_of(two_blocks());
  ASSERT_FALSE(app.evaluation->surfaces);
  const SharedSurfaceTable one = surface_body_table(app);
  ASSERT_TRUE(one);
  EXPECT_TRUE(one->empty());
  EXPECT_NE(surface_body_table(app), one) << "a fresh empty table at each call";
  app.evaluation.reset();
  EXPECT_TRUE(surface_body_table(app)->empty());
}

}  // namespace
}  // namespace vx::app
