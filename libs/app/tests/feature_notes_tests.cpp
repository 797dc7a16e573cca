/*
 * Checks the notes the feature panel shows for the selected feature, and how often producing them
 * solves a sketch. Small sketches with known degrees of freedom go into a one-part document, and
 * each test then sets the selection, marker or feature in the app state and calls
 * feature_panel_notes again. Calls within a test share that state and its sketch status cache, so
 * their order matters: the expected solve counts are running totals.
 */
#include "app/timeline/feature_notes.hpp"

#include <gtest/gtest.h>

#include "app/rebuild/rebuild.hpp"
#include "app/start/app_start.hpp"
#include "app/state/sketch_status_cache.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

using namespace features::testing;

// The free point gives 2 degrees, the circle's centre 2 more and its radius 1, hence 5.
sketch::Sketch free_points() {
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_point(s, 1, 2);
  sketch::add_circle(s, sketch::add_point(s, 3, 3), 1);  // 5 degrees of freedom
  return s;
}

// Two end points give 4 coordinates and the first length takes one away, leaving 3. The second
// asks the same line to be 5 long as well as 3, which no position satisfies.
sketch::Sketch contradicting() {
  sketch::Sketch s = sketch::empty_sketch();
  const auto l = sketch::add_line(s, sketch::add_point(s, 0, 0), sketch::add_point(s, 3, 0));
  s.constraints.push_back(sketch::kind::Length{l, 3});
  s.constraints.push_back(sketch::kind::Length{l, 5});  // conflicting, 3 degrees of freedom left
  return s;
}

AppState state_with(std::vector<doc::Feature> features) {
  doc::Document d = doc::new_document();
  d.parts[0] = part_of(std::move(features));
  return init_app_state(doc::Settings{}, std::move(d));
}

// The id must exist in the first part, as the lookup result is dereferenced unchecked. The
// reference reaches into the app's own document, so writing through it edits what the next notes
// call reads.
doc::Feature& feature(AppState& app, std::uint32_t id) {
  return *doc::find_feature(app.document->parts[0], doc::FeatureId{id});
}

TEST(FeatureNotes, SketchStateAndTheMarkerNote) {
  i18n::LanguageScope english(true);
  AppState app = state_with({sketch_feature(1, free_points()), sketch_feature(2, contradicting()),
                             sketch_feature(3, sketch::empty_sketch())});
  const struct {
    std::uint32_t id;
    std::vector<FeatureNote> notes;
  } cases[] = {
      {1, {{"5 degree(s) of freedom", StatusKind::Warn}}},
      {2, {{"Conflicting sketch", StatusKind::Critical}}},  // conflict wins over the free degrees
      {3, {{"Fully constrained sketch", StatusKind::Ok}}},
  };
  for (const auto& c : cases) {
    app.selected_feature = doc::FeatureId{c.id};
    EXPECT_EQ(feature_panel_notes(app), c.notes) << c.id;
  }
  // The marker just before the selected sketch: the warning first, the sketch's note still.
  app.rollback_marker = {true, 0};
  app.selected_feature = doc::FeatureId{1};
  EXPECT_EQ(feature_panel_notes(app),
            (std::vector<FeatureNote>{{"Feature after the timeline marker: not evaluated.", StatusKind::Warn},
                                      {"5 degree(s) of freedom", StatusKind::Warn}}));
  // The same state is read again: only the language differs, so the order warning first, sketch
  // note second must hold here too.
  i18n::LanguageScope french(false);
  EXPECT_EQ(feature_panel_notes(app)[0].text, "Fonction apres le repere de l'historique : non evaluee.");
  EXPECT_EQ(feature_panel_notes(app)[1].text, "5 degre(s) de liberte");
}

TEST(FeatureNotes, ASketchIsSolvedOncePerChange) {
  AppState app = state_with({sketch_feature(1, free_points()), extrude_feature(2, extrusion(1, 5))});
  // Held by reference, so the checks below see the counter as later calls advance it.
  const SketchStatusCache& cache = *app.sketch_status;

  // Nothing selected, or a feature that is not there: no notes and the cache untouched.
  EXPECT_TRUE(feature_panel_notes(app).empty());
  app.selected_feature = doc::FeatureId{7};
  EXPECT_TRUE(feature_panel_notes(app).empty());
  EXPECT_FALSE(cache.key);

  app.selected_feature = doc::FeatureId{1};
  (void)feature_panel_notes(app);
  (void)feature_panel_notes(app);
  EXPECT_EQ(cache.solves, 1u);

  // Another feature selected (no sketch) keeps the entry; back on the sketch, no new solve.
  app.selected_feature = doc::FeatureId{2};
  EXPECT_TRUE(feature_panel_notes(app).empty());
  app.selected_feature = doc::FeatureId{1};
  (void)feature_panel_notes(app);
  EXPECT_EQ(cache.solves, 1u);

  // Suppressing it or editing the sketch changes the key.
  feature(app, 1).suppressed = true;
  (void)feature_panel_notes(app);
  EXPECT_EQ(cache.solves, 2u);
  // Adds 2 degrees to the earlier 5, giving the 7 expected below. The feature is still suppressed
  // here and its sketch note is expected all the same.
  sketch::add_point(std::get<doc::feature_kind::Sketch>(feature(app, 1).kind).value.sketch, 9, 9);
  i18n::LanguageScope english(true);
  EXPECT_EQ(feature_panel_notes(app), (std::vector<FeatureNote>{{"7 degree(s) of freedom", StatusKind::Warn}}));
  // One solve for the first selection, one after suppressing, one after the edit; the notes call
  // just above makes the third.
  EXPECT_EQ(cache.solves, 3u);
}

}  // namespace
}  // namespace vx::app
