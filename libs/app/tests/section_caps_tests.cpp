// The section caps' outline: cut by the kernel on real solids, kept per plane, model and hidden faces,
// put off for slow models and while a rebuild runs, and shown only from the cut-away side.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "app/interaction/interaction_state.hpp"
#include "app/interaction/section_caps.hpp"
#include "app/state/app_state.hpp"
#include "app/tests/part_state.hpp"
#include "app/view/section_view.hpp"
#include "features/evaluate.hpp"
#include "features/tests/fixtures.hpp"

namespace vx::app {
namespace {

using namespace features::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Waker : UiWaker {
  std::vector<std::chrono::milliseconds> asked;
  void request_repaint(std::chrono::milliseconds after) override { asked.push_back(after); }
};

// The part cut by the plane z = `height` (XY moved up), the eye above it.
AppState sectioned(doc::Part part, double height) {
  AppState app = test::state_of(std::move(part));
  app.section.plane = doc::plane_ref::Base{doc::BasePlane::XY};
  app.section.offset = height;
  app.viewport.camera.target = {20, 15, 5};
  sync_view_tools(app);
  return app;
}

double length(const std::vector<CapSegment>& segments) {
  double total = 0;
  for (const CapSegment& s : segments)
    total += std::hypot(s[1][0] - s[0][0], s[1][1] - s[0][1], s[1][2] - s[0][2]);
  return total;
}

TEST(SectionCaps, ThePlateCutsToItsRectangleAndTheDrilledOneToARing) {
  AppState plate_app = sectioned(plate(), 5);
  update_cap_outline(plate_app);
  const SectionCaps* caps = drawable_caps(plate_app);
  ASSERT_TRUE(caps);
  EXPECT_NEAR(length(caps->segments), 140.0, 1e-6);
  for (const CapSegment& s : caps->segments)
    for (const auto& p : s) {
      EXPECT_NEAR(p[2], 5.0, 1e-9);
      EXPECT_TRUE(p[0] > -1e-9 && p[0] < 40 + 1e-9 && p[1] > -1e-9 && p[1] < 30 + 1e-9);
    }

  AppState drilled = sectioned(drilled_plate(), 5);
  update_cap_outline(drilled);
  caps = drawable_caps(drilled);
  ASSERT_TRUE(caps);
  // The rectangle and the hole's circle, which the fill leaves open.
  double on_circle = 0;
  for (const CapSegment& s : caps->segments) {
    const double r0 = std::hypot(s[0][0] - 20, s[0][1] - 15), r1 = std::hypot(s[1][0] - 20, s[1][1] - 15);
    if (std::abs(r0 - 5) < 1e-6 && std::abs(r1 - 5) < 1e-6) on_circle += std::hypot(s[1][0] - s[0][0], s[1][1] - s[0][1]);
  }
  EXPECT_NEAR(on_circle, 2 * std::numbers::pi * 5, 0.2);
  EXPECT_NEAR(length(caps->segments) - on_circle, 140.0, 1e-6);

  // Above the plate the plane cuts nothing; the section off drops everything.
  drilled.section.offset = 50;
  sync_view_tools(drilled);
  update_cap_outline(drilled);
  EXPECT_FALSE(drawable_caps(drilled));
  ASSERT_TRUE(drilled.interaction->section_caps);
  EXPECT_TRUE(drilled.interaction->section_caps->key);
  drilled.section.plane.reset();
  sync_view_tools(drilled);
  update_cap_outline(drilled);
  EXPECT_FALSE(drilled.interaction->section_caps->key);
  EXPECT_TRUE(drilled.interaction->section_caps->segments.empty());
}

TEST(SectionCaps, HiddenFacesAreLeftOutAndChangeTheKey) {
  EXPECT_EQ(hidden_face_hash({}), 0xcbf29ce484222325ull);
  const std::uint32_t one[] = {1}, other[] = {256};
  EXPECT_NE(hidden_face_hash(one), hidden_face_hash(other));  // whole words, not their low bytes
  AppState app = sectioned(plate(), 5);
  const auto& faces = app.evaluation->snapshot->topology.faces;
  const std::uint32_t hidden[] = {0, 2};
  const std::vector<std::uint32_t> kept = section_faces(faces, hidden);
  EXPECT_EQ(kept.size(), faces.size() - 2);
  EXPECT_FALSE(std::ranges::binary_search(kept, 0u) || std::ranges::binary_search(kept, 2u));

  const Clock::time_point t0 = Clock::now();
  update_cap_outline(app, t0);
  const auto first = *app.interaction->section_caps->key;
  for (std::uint32_t f = 0; f < faces.size(); ++f) app.viewport.hidden_faces.push_back(f);
  // A first cut that took long (a loaded machine) makes the next one wait until the key has rested.
  update_cap_outline(app, t0);
  update_cap_outline(app, t0 + std::chrono::milliseconds(200));
  EXPECT_FALSE(*app.interaction->section_caps->key == first);
  EXPECT_FALSE(drawable_caps(app));  // every face hidden: nothing to cap
}

TEST(SectionCaps, ASlowCutWaitsForThePlaneToRestAndNoneRunsDuringARebuild) {
  AppState app = sectioned(plate(), 5);
  auto waker = std::make_shared<Waker>();
  app.ui = waker;
  const Clock::time_point t0 = Clock::now();
  update_cap_outline(app, t0);
  ASSERT_TRUE(drawable_caps(app));
  app.interaction->section_caps->last_seconds = 0.06;  // as after a slow model

  app.section.offset = 6;
  sync_view_tools(app);
  update_cap_outline(app, t0);
  EXPECT_FALSE(drawable_caps(app));  // the old outline is not shown for the new plane
  update_cap_outline(app, t0 + 100ms);
  EXPECT_FALSE(drawable_caps(app));
  EXPECT_EQ(waker->asked, (std::vector<std::chrono::milliseconds>{30ms, 30ms}));
  app.section.offset = 7;  // moved again: the wait starts over
  sync_view_tools(app);
  update_cap_outline(app, t0 + 200ms);
  update_cap_outline(app, t0 + 300ms);
  EXPECT_FALSE(drawable_caps(app));
  update_cap_outline(app, t0 + 350ms);
  ASSERT_TRUE(drawable_caps(app));
  EXPECT_NEAR(app.interaction->section_caps->segments.front()[0][2], 7.0, 1e-9);

  // A fast model cuts at once, but not while a rebuild runs.
  app.interaction->section_caps->last_seconds = 0.0;
  app.section.offset = 3;
  sync_view_tools(app);
  auto cache = std::move(app.part_state->feature_cache);
  app.part_state->feature_cache.reset();
  update_cap_outline(app, t0 + 400ms);
  EXPECT_FALSE(drawable_caps(app));
  app.part_state->feature_cache = std::move(cache);
  update_cap_outline(app, t0 + 400ms);
  ASSERT_TRUE(drawable_caps(app));
  EXPECT_NEAR(app.interaction->section_caps->segments.front()[0][2], 3.0, 1e-9);
}

TEST(SectionCaps, OnlySeenFromTheCutAwaySide) {
  struct Case {
    const char* name;
    bool flip;
    float pitch;
    bool orthographic;
    bool shown;
  };
  const Case cases[] = {
      {"from above, the top cut away", false, 0.6f, false, true},
      {"from below", false, -0.6f, false, false},
      {"flipped, from above", true, 0.6f, false, false},
      {"flipped, from below", true, -0.6f, false, true},
      {"orthographic, by the view direction alone", false, 0.6f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = sectioned(plate(), 5);
    app.section.flip = c.flip;
    sync_view_tools(app);
    app.viewport.camera.pitch = c.pitch;
    app.viewport.camera.orthographic = c.orthographic;
    if (c.orthographic) app.viewport.camera.target = {20, 15, -1000};  // the eye below the plane, looking up the same way
    update_cap_outline(app);
    EXPECT_EQ(drawable_caps(app) != nullptr, c.shown);
  }
}

}  // namespace
}  // namespace vx::app
