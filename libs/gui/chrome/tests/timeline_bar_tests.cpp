#include "gui/chrome/timeline_bar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/edit/rebuild_requests.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/start/app_start.hpp"
#include "app/timeline/timeline.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using namespace features::testing;
using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;

// The part view's room: the bar is carved from its bottom, frame after frame.
struct View {
  pennox::Harness h{{800.0f, 400.0f}};
  app::AppState app;
  explicit View(doc::Part part) : app(state_of(std::move(part))) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    frames(2);
  }
  static app::AppState state_of(doc::Part part) {
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    app::AppState a = app::init_app_state(doc::Settings{}, std::move(d));
    app::wait_for_rebuild(a);
    return a;
  }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui view = root.child(root.max_rect(), pennox::Layout::column());
      timeline_bar(app, view, false);
    });
  }
  const pennox::WidgetInfo& chip(std::string_view name) const {
    const auto* w = h.widget("timeline-chip", name);
    EXPECT_TRUE(w) << name;
    static const pennox::WidgetInfo none{};
    return w ? *w : none;
  }
  Rect marker() const {
    const auto* w = h.widget("timeline-marker", "marker");
    return w ? w->rect : Rect{};
  }
  void drag(Vec2 from, Vec2 to, int steps = 6) {
    h.move(from);
    frames(1);
    h.press();
    frames(1);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      h.move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      frames(1);
    }
    h.release();
    frames(2);
  }
};

TEST(TimelineBar, SizesAndTheMarkerAfterTheLastChip) {
  i18n::LanguageScope english(true);
  View v(plate());
  const auto* panel = v.h.widget("panel", "vextrel_timeline");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->rect, (Rect{0, 400 - kTimelineHeight, 800, 400}));
  const Rect sketch = v.chip("Sketch1").rect, extrude = v.chip("Extrude2").rect;
  EXPECT_EQ(sketch.width(), 28.0f);
  EXPECT_EQ(sketch.height(), 24.0f);
  EXPECT_FLOAT_EQ(extrude.x0 - sketch.x1, 3.0f);
  EXPECT_EQ(v.marker().width(), 6.0f);
  EXPECT_GE(v.marker().x0, extrude.x1);
  EXPECT_TRUE(v.h.widget("label", "2 / 2 features"));
}

TEST(TimelineBar, DraggingTheMarkerRollsBackChipByChipAndPastTheEndClears) {
  i18n::LanguageScope english(true);
  View v(plate());
  const Rect sketch = v.chip("Sketch1").rect, extrude = v.chip("Extrude2").rect;
  const float between = 0.5f * (sketch.center().x + extrude.center().x);
  v.drag(v.marker().center(), {between, v.marker().center().y});
  EXPECT_EQ(v.app.rollback_marker, (app::RollbackMarker{true, 1}));
  ASSERT_TRUE(v.app.status.current);
  EXPECT_EQ(v.app.status.current->text, "Marker placed after Sketch1");
  app::wait_for_rebuild(v.app);
  EXPECT_FALSE(v.app.mass_properties);
  v.frames(1);
  // The rolled-back extrusion is dashed: short segments in the border colour, no fill of its own.
  const auto dashes = v.h.shapes(pennox::ShapeKind::Line, theme::palette(0).slot(18));
  EXPECT_GT(dashes.size(), 10u);
  EXPECT_TRUE(v.h.widget("label", "1 / 2 features"));

  // Past the last chip: the roll-back is cleared.
  v.drag(v.marker().center(), {v.chip("Extrude2").rect.x1 + 40.0f, v.marker().center().y});
  EXPECT_FALSE(v.app.rollback_marker.active);
  app::wait_for_rebuild(v.app);
  ASSERT_TRUE(v.app.mass_properties);
}

// The chips' outlines and the large bar's by palette slot: the accent's line (28) round the selected chip,
// the soft border (17) round an evaluated one and the large bar, the border (18) dashed round a rolled-back
// one; none of them the separator or the accent itself.
TEST(TimelineBar, OutlinesTakeTheirPaletteSlots) {
  i18n::LanguageScope english(true);
  View v(two_blocks());
  v.app.selected_feature = doc::FeatureId{1};
  v.app.rollback_marker = app::RollbackMarker{true, 2};
  const theme::Palette& p = theme::palette(0);
  const auto stroked = [&](const pennox::Harness& h, pennox::Color colour, const Rect& r) {
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Stroke, colour))
      if (s.rect == r && s.width == 1.0f) return true;
    return false;
  };
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large" : "desktop");
    v.h.frames(2, [&](Ui& root) {
      Ui view = root.child(root.max_rect(), pennox::Layout::column());
      timeline_bar(v.app, view, large);
    });
    EXPECT_TRUE(stroked(v.h, p.slot(28), v.chip("Sketch1").rect)) << "the selected chip";
    EXPECT_TRUE(stroked(v.h, p.slot(17), v.chip("Extrude2").rect)) << "an evaluated chip";
    EXPECT_GT(v.h.shapes(pennox::ShapeKind::Line, p.slot(18)).size(), 10u) << "the rolled-back chips' dashes";
    EXPECT_FALSE(stroked(v.h, p.separator(), v.chip("Extrude2").rect));
    EXPECT_FALSE(stroked(v.h, p.accent(), v.chip("Sketch1").rect));
  }
  const auto* bar = v.h.widget("panel", "tablet-timeline");
  ASSERT_TRUE(bar);
  EXPECT_TRUE(stroked(v.h, p.slot(17), bar->rect)) << "the large bar";
}

TEST(TimelineBar, ChipClickSelectsDoubleClickRollsBackAndADropMoves) {
  i18n::LanguageScope english(true);
  View v(two_blocks());
  v.h.click(v.chip("Extrude2").rect.center());
  v.frames(3);
  EXPECT_EQ(v.app.selected_feature, doc::FeatureId{2});
  EXPECT_TRUE(v.chip("Extrude2").selected);

  // Sketch3 dropped before Extrude2 (between Sketch1 and Extrude2).
  const Rect s1 = v.chip("Sketch1").rect, e2 = v.chip("Extrude2").rect;
  v.drag(v.chip("Sketch3").rect.center(), {0.5f * (s1.center().x + e2.center().x), s1.center().y});
  ASSERT_EQ(v.app.document->parts[0].features[1].id, doc::FeatureId{3});
  EXPECT_EQ(v.app.status.current->text, "Sketch3 moved in the history (Ctrl Z: undo)");
  app::wait_for_rebuild(v.app);

  // A drop where it stands asks nothing.
  const std::size_t steps = v.app.journal->done.size();
  const Vec2 c = v.chip("Sketch3").rect.center();
  v.drag(c, {c.x + 2.0f, c.y + 6.0f});
  EXPECT_EQ(v.app.journal->done.size(), steps);

  // A double click on the first chip rolls back to just after it.
  const Vec2 first = v.chip("Sketch1").rect.center();
  v.h.click(first);
  v.frames(2);
  v.h.click(first);
  v.frames(3);
  EXPECT_EQ(v.app.rollback_marker, (app::RollbackMarker{true, 1}));
  app::wait_for_rebuild(v.app);
}

// A history far longer than the strip: the chips in sight are drawn where the whole row of chips puts
// them, whatever the scroll, and the marker's and a chip's drags reach their places among all the chips.
TEST(TimelineBar, ALongHistoryDrawsTheChipsInSightWhereTheyStandAndItsDragsCountThemAll) {
  i18n::LanguageScope english(true);
  constexpr std::uint32_t n = 300;
  doc::Part part = plate();
  part.features.push_back(sketch_feature(3, sketch::empty_sketch()));
  for (std::uint32_t id = 4; id <= n; ++id) part.features.push_back(extrude_feature(id, extrusion(3, 5)));  // no profile
  part.next_id = n + 1;
  View v(std::move(part));
  const auto* scroll = v.h.widget("scroll-area", "timeline-scroll");
  ASSERT_TRUE(scroll);
  const Rect strip = scroll->rect;
  struct Shown {
    std::uint32_t id;
    Rect rect;
  };
  const auto shown_chips = [&] {
    std::vector<Shown> out;
    for (const pennox::WidgetInfo& w : v.h.ctx().widgets())
      if (w.role == "timeline-chip")
        out.push_back({static_cast<std::uint32_t>(std::stoul(w.label.substr(w.label.find_first_of("0123456789")))), w.rect});
    return out;
  };
  // Where a feature stands in the history, and the one standing there.
  const auto position = [&](std::uint32_t id) {
    const auto& f = v.app.document->parts[0].features;
    return static_cast<std::size_t>(std::ranges::find(f, doc::FeatureId{id}, &doc::Feature::id) - f.begin());
  };
  const auto at = [&](std::size_t p) { return v.app.document->parts[0].features[p].id.value; };
  const auto check = [&](const char* where) {
    SCOPED_TRACE(where);
    const std::vector<Shown> chips = shown_chips();
    ASSERT_FALSE(chips.empty());
    const std::size_t m = app::timeline_marker_position(v.app);
    for (std::size_t i = 1; i < chips.size(); ++i) {
      const std::size_t p = position(chips[i].id);
      EXPECT_EQ(p, position(chips[i - 1].id) + 1);
      EXPECT_FLOAT_EQ(chips[i].rect.x0 - chips[i - 1].rect.x1, p == m ? 12.0f : 3.0f);  // the marker between
      EXPECT_EQ(chips[i].rect.width(), 28.0f);
    }
    if (position(chips.front().id) != 0) {
      EXPECT_TRUE(chips.front().rect.x0 < strip.x0 && chips.front().rect.x1 >= strip.x0);
    }
    if (position(chips.back().id) != n - 1) {
      EXPECT_TRUE(chips.back().rect.x0 <= strip.x1 && chips.back().rect.x1 > strip.x1);
    }
    EXPECT_LE(chips.size(), static_cast<std::size_t>(strip.width() / 31.0f) + 2);
  };
  check("at the start");
  EXPECT_EQ(shown_chips().front().rect.x0, strip.x0);

  // Scrolled to the end: the last chips, then the marker after the last.
  v.h.move(strip.center());
  v.h.ctx().input().scroll({0.0f, -1000.0f});
  v.frames(2);
  check("at the end");
  const std::vector<Shown> end = shown_chips();
  ASSERT_EQ(end.back().id, n);
  EXPECT_FLOAT_EQ(v.marker().x0 - end.back().rect.x1, 3.0f);

  const auto centre = [&](std::uint32_t id) {
    for (const Shown& c : shown_chips())
      if (c.id == id) return c.rect.center();
    ADD_FAILURE() << id << " out of sight";
    return Vec2{};
  };
  // The last chip dropped between the eighth and seventh from the end takes its place among them all.
  const Vec2 target{0.5f * (centre(n - 7).x + centre(n - 6).x), centre(n).y};
  v.drag(centre(n), target);
  ASSERT_EQ(at(n - 7), n);
  app::wait_for_rebuild(v.app);
  v.frames(2);
  check("after the move");

  // The marker dragged back between the third and second chips from the end: the roll-back counts every
  // chip before it, those out of sight too.
  const Vec2 between{0.5f * (centre(at(n - 3)).x + centre(at(n - 2)).x), v.marker().center().y};
  v.drag(v.marker().center(), between);
  EXPECT_EQ(v.app.rollback_marker, (app::RollbackMarker{true, n - 2}));
  app::wait_for_rebuild(v.app);
  v.frames(2);
  check("rolled back");
  EXPECT_FLOAT_EQ(v.marker().x0 - v.chip("Extrude" + std::to_string(at(n - 3))).rect.x1, 3.0f);
}

// A finger held still on a chip opens its menu, as a secondary click does; one lifted sooner does not.
TEST(TimelineBar, ALongTouchOpensAChipsMenu) {
  i18n::LanguageScope english(true);
  View v(plate());
  const Vec2 at = v.chip("Extrude2").rect.center();
  v.h.touch(1, pennox::TouchPhase::Start, at);
  v.h.advance(std::chrono::milliseconds(300));
  v.frames(1);
  v.h.touch(1, pennox::TouchPhase::End, at);
  v.frames(2);
  EXPECT_FALSE(v.h.widget("menu_item", "Move earlier")) << "a tap";
  v.h.touch(2, pennox::TouchPhase::Start, at);
  v.frames(1);
  v.h.advance(std::chrono::milliseconds(900));
  v.frames(3);
  EXPECT_TRUE(v.h.widget("menu_item", "Move earlier"));
  v.h.touch(2, pennox::TouchPhase::End, at);
  v.frames(2);
  pennox::reset_frame_touch();
}

TEST(TimelineBar, ReplayButtonStartsFromNothingAndStepsOnTheInputClock) {
  View v(two_blocks());
  const auto* play = v.h.widget("button", "play");
  ASSERT_TRUE(play);
  v.h.click(play->rect.center());
  v.frames(2);
  ASSERT_TRUE(v.app.replay_next_step);
  EXPECT_EQ(v.app.rollback_marker, (app::RollbackMarker{true, 0}));
  std::vector<std::uint64_t> seen;
  for (int i = 0; i < 6 && v.app.replay_next_step; ++i) {
    v.h.advance(std::chrono::milliseconds(400));
    v.frames(1);
    seen.push_back(v.app.rollback_marker.active ? v.app.rollback_marker.position : 4);
  }
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  EXPECT_FALSE(v.app.replay_next_step);
  app::wait_for_rebuild(v.app);
}

TEST(TimelineBar, NoBarWithoutAnActivePart) {
  View v(plate());
  v.app.document->active = 7;
  v.frames(1);
  EXPECT_FALSE(v.h.widget("panel", "vextrel_timeline"));
}

}  // namespace
}  // namespace vx::gui::chrome
