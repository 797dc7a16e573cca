#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/assembly_scene/part_bodies.hpp"
#include "app/dialogs/body_rows.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/body_summary.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/document/steps.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

AppState state_of(doc::Part part) {
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  return init_app_state(doc::Settings{}, std::move(d));
}

TEST(BodySummary, EachBodyIsBoxedByTheEdgesOfItsFacesOncePerSnapshot) {
  AppState app = state_of(features::testing::two_blocks());
  ASSERT_TRUE(app.evaluation && app.evaluation->snapshot);
  ASSERT_EQ(app.evaluation->bodies.size(), 2u);
  const auto boxes = body_boxes(app);
  ASSERT_EQ(boxes->boxes.size(), 2u);
  const std::optional<BodyBox> expected[] = {BodyBox{{0, 0, 0}, {10, 10, 10}}, BodyBox{{30, 0, 0}, {40, 10, 10}}};
  for (std::size_t b = 0; b < 2; ++b) {
    ASSERT_TRUE(boxes->boxes[b]) << b;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(boxes->boxes[b]->min[k], expected[b]->min[k], 1e-6) << b << " " << k;
      EXPECT_NEAR(boxes->boxes[b]->max[k], expected[b]->max[k], 1e-6) << b << " " << k;
    }
  }
  EXPECT_EQ(body_boxes(app), boxes) << "kept while the snapshot stays";

  // A new snapshot measures again: its first body's faces now reach twice as far.
  auto evaluation = std::make_shared<features::PartEvaluation>(*app.evaluation);
  auto data = std::make_shared<features::BodyData>();
  data->topology = evaluation->snapshot->topology;
  for (auto& e : data->topology.edges) {
    std::vector<features::Point3> points = e.points.to_vector();
    for (auto& q : points)
      if (q.x <= 10) q.x *= 2;
    e.points = points;
  }
  evaluation->snapshot = features::SharedBody(data);
  app.evaluation = evaluation;
  const auto again = body_boxes(app);
  EXPECT_NE(again, boxes);
  EXPECT_NEAR(again->boxes[0]->max[0], 20, 1e-6);

  // Ranges past the faces and no snapshot: no box, no failure.
  evaluation->body_face_ranges.push_back({1000, 1006});
  auto moved = std::make_shared<features::BodyData>();
  moved->topology = data->topology;
  evaluation->snapshot = features::SharedBody(moved);
  EXPECT_FALSE(body_boxes(app)->boxes.back());
  evaluation->snapshot = nullptr;
  EXPECT_TRUE(body_boxes(app)->boxes.empty());
}

TEST(BodySummary, TitleAndSizeTexts) {
  PartBodyRows rows;
  rows.rows = {{"Corps1", {}, nullptr, doc::BodyId{}},
               {"Lid", {}, nullptr, doc::BodyId{}},
               {"Corps3", {}, nullptr, doc::BodyId{}}};
  for (std::uint32_t i = 0; i < 3; ++i) rows.rows[i].body = doc::BodyId{doc::FeatureId{2}, i};
  i18n::LanguageScope french(false);
  EXPECT_EQ(inspected_body_title(&rows, doc::BodyId{doc::FeatureId{2}, 1}), "Lid");
  // A body the last rebuild removed: the word and the count.
  EXPECT_EQ(inspected_body_title(&rows, doc::BodyId{doc::FeatureId{9}, 0}), "Corps (3)");
  EXPECT_EQ(inspected_body_title(&rows, std::nullopt), "Corps (3)");
  EXPECT_EQ(inspected_body_title(nullptr, std::nullopt), "Corps (0)");
  EXPECT_EQ(body_size_text(6, BodyBox{{0, 0, 0}, {20, 10, 5}}), "6 faces \u00B7 20,0 x 10,0 x 5,0");
  EXPECT_EQ(body_size_text(0, std::nullopt), "0 faces \u00B7 0,0 x 0,0 x 0,0");
  i18n::LanguageScope english(true);
  EXPECT_EQ(inspected_body_title(&rows, std::nullopt), "Bodies (3)");
  EXPECT_EQ(body_size_text(6, BodyBox{{-1, 0, 0}, {1.3, 10, 5}}), "6 faces \u00B7 2.3 x 10.0 x 5.0");
}

TEST(BodySummary, TheInspectedBodiesAreTheKeptRowsOfTheActivePart) {
  AppState app = state_of(features::testing::two_blocks());
  i18n::LanguageScope english(true);
  const SharedBodyRows kept = active_part_bodies(app);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->rows.size(), 2u);
  const std::string size = "6 faces \u00B7 10.0 x 10.0 x 10.0";
  InspectedBodies all = inspected_bodies(app);
  EXPECT_EQ(all.title, "Bodies (2)");
  EXPECT_EQ(all.count, 2u);
  EXPECT_EQ(all.rows, (std::vector<InspectedBodyRow>{{kept->rows[0].name, size}, {kept->rows[1].name, size}}));
  EXPECT_EQ(active_part_bodies(app), kept) << "read from the rows kept for the part, not listed again";

  app.selected_body = kept->rows[1].body;
  const InspectedBodies one = inspected_bodies(app);
  EXPECT_EQ(one.title, kept->rows[1].name);
  EXPECT_EQ(one.count, 2u);
  EXPECT_EQ(one.rows, (std::vector<InspectedBodyRow>{{kept->rows[1].name, size}}));
  // A body the last rebuild removed: the count alone.
  app.selected_body = doc::BodyId{doc::FeatureId{77}, 0};
  const InspectedBodies gone = inspected_bodies(app);
  EXPECT_EQ(gone.title, "Bodies (2)");
  EXPECT_TRUE(gone.rows.empty());

  app.evaluation.reset();
  const InspectedBodies none = inspected_bodies(app);
  EXPECT_EQ(none.title, "Bodies (0)");
  EXPECT_EQ(none.count, 0u);
  EXPECT_TRUE(none.rows.empty());
}

TEST(BodySummary, ThePartColourIsOneStepAndClearing) {
  AppState app = state_of(features::testing::plate());
  const std::size_t steps = app.journal->done.size();
  write_part_color(app, kDefaultPartColor, false);
  EXPECT_EQ(app.document->parts[0].color, kDefaultPartColor);
  ASSERT_EQ(app.journal->done.size(), steps + 1);
  EXPECT_EQ(std::get<doc::step::ReplacePart>(app.journal->done.back()).label, "Couleur");
  write_part_color(app, doc::Color{1, 0, 0}, true);
  write_part_color(app, doc::Color{1, 0.5f, 0}, true);
  EXPECT_EQ(app.journal->done.size(), steps + 1) << "a drag merges";
  EXPECT_EQ(app.document->parts[0].color, (doc::Color{1, 0.5f, 0}));
  write_part_color(app, doc::Color{1, 0.5f, 0}, false);
  EXPECT_EQ(app.journal->done.size(), steps + 1) << "the same colour records nothing";
  write_part_color(app, std::nullopt, false);
  EXPECT_FALSE(app.document->parts[0].color);
  EXPECT_EQ(app.journal->done.size(), steps + 2);
  wait_for_rebuild(app);
}

}  // namespace
}  // namespace vx::app
