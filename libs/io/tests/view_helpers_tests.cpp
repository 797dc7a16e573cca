/*
 * Checks the helpers that turn drawing views into projection setups, cache keys, break layouts,
 * hit tests, bounds and placed circles. Each test builds its input by hand and compares exact
 * values, falling back to a tolerance of 1e-12 where a rotation is applied. The first test
 * resolves views by id within one sheet, then derives altered copies of one resolved setup to see
 * which changes reach the key.
 */
#include "io/drawing_view/view_helpers.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vx::io {
namespace {

doc::DrawingView view(std::uint32_t id, doc::ViewKind kind) {
  doc::DrawingView v;
  v.id = id;
  v.kind = std::move(kind);
  return v;
}

TEST(ViewHelpers, ProjectionSetupAndKey) {
  doc::Sheet sheet;
  sheet.views.push_back(view(1, doc::view_kind::Base{doc::ViewOrientation::Front}));
  // The second field is the direction from the parent view 1: the diagonal {1, 1} gives a
  // pictorial view, {1, 0} a straight one. View 4 names parent 9, which is not on the sheet, so it
  // gets no setup.
  sheet.views.push_back(view(2, doc::view_kind::Projected{1, {1, 1}}));
  sheet.views.push_back(view(3, doc::view_kind::Projected{1, {1, 0}}));
  sheet.views.push_back(view(4, doc::view_kind::Projected{9, {1, 0}}));
  // A loop of projected views never resolves.
  sheet.views.push_back(view(5, doc::view_kind::Projected{6, {1, 0}}));
  sheet.views.push_back(view(6, doc::view_kind::Projected{5, {1, 0}}));
  const auto base = view_projection_setup(sheet, 1, false);
  ASSERT_TRUE(base.has_value());
  EXPECT_FALSE(base->pictorial);
  EXPECT_TRUE(view_projection_setup(sheet, 2, false)->pictorial);
  EXPECT_FALSE(view_projection_setup(sheet, 3, false)->pictorial);
  EXPECT_FALSE(view_projection_setup(sheet, 4, false).has_value());
  EXPECT_FALSE(view_projection_setup(sheet, 5, false).has_value());

  const ProjectionKey key = projection_setup_key(*base);
  // An uncut frame has no plane offset; the smallest integer marks its absence.
  EXPECT_EQ(key.numbers[9], std::numeric_limits<std::int64_t>::min());
  ViewProjectionSetup nudged = *base;
  // Keys count in steps of 1e-6: 0.4e-6 rounds back to the same step, while the later 0.7e-6
  // brings the total to 1.1e-6 and moves the key one step on.
  nudged.frame.frame.x[0] += 0.4e-6;
  EXPECT_EQ(projection_setup_key(nudged), key);
  EXPECT_EQ(ProjectionKeyHash{}(projection_setup_key(nudged)), ProjectionKeyHash{}(key));
  nudged.frame.frame.x[0] += 0.7e-6;
  EXPECT_NE(projection_setup_key(nudged), key);
  ViewProjectionSetup odd = *base;
  // Values that do not fit an integer still need a defined key: NaN becomes 0 and huge values stop
  // at the integer limits.
  odd.frame.frame.x = {std::nan(""), 1e300, -1e300};
  const auto k = projection_setup_key(odd).numbers;
  EXPECT_EQ(k[0], 0);
  EXPECT_EQ(k[1], std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(k[2], std::numeric_limits<std::int64_t>::min());
  ViewProjectionSetup cut = *base;
  cut.frame.state = doc::FrameState::Cut;
  cut.frame.cut_normal = {0, 0, 1};
  cut.frame.cut_origin = {1, 2, 3.5};
  // The offset is normal times origin, 0*1 + 0*2 + 1*3.5 = 3.5, in steps of 1e-6.
  EXPECT_EQ(projection_setup_key(cut).numbers[9], 3'500'000);
}

TEST(ViewHelpers, BreaksAndDetails) {
  doc::DrawingView v = view(1, doc::view_kind::Base{});
  // The empty band 5 to 5 and the reversed band 60 to 40 drop out; the rest are ordered by start,
  // largest first. At scale 1 a gap of 8 stays open, so 20 - 8 = 12 is removed, and the band of
  // length 5 removes 0, not -3. At scale 2 the gap is 4, hence 16.
  v.breaks = {{false, 10, 15}, {true, 30, 50}, {false, 5, 5}, {false, 60, 40}};
  const auto one = view_break_layout(v, 1);
  EXPECT_FALSE(one.detail);
  EXPECT_EQ(one.breaks, (std::vector<BreakSpan>{{true, 30, 50, 12}, {false, 10, 15, 0}}));
  EXPECT_EQ(view_break_layout(v, 2).breaks[0].removed, 16);
  // Bands of equal start keep the order they were added in, however many there are.
  v.breaks.clear();
  // The ends 30 + i grow with each insertion, so among equal starts a rising end proves that the
  // order was kept.
  for (int i = 0; i < 40; ++i) v.breaks.push_back({i % 2 == 0, i % 3 == 0 ? 20.0 : 10.0, 30.0 + i});
  const auto many = view_break_layout(v, 1);
  ASSERT_EQ(many.breaks.size(), 40u);
  for (std::size_t i = 1; i < many.breaks.size(); ++i)
    if (many.breaks[i].start == many.breaks[i - 1].start) {
      EXPECT_GT(many.breaks[i].end, many.breaks[i - 1].end) << i;
    }
    else EXPECT_GT(many.breaks[i - 1].start, many.breaks[i].start) << i;
  const auto detail = view_break_layout(view(2, doc::view_kind::Detail{1, {3, 4}, 5, "A"}), 1);
  EXPECT_TRUE(detail.detail);
  EXPECT_EQ(detail.centre, (Vec2{3, 4}));
  EXPECT_EQ(detail.radius, 5);
}

TEST(ViewHelpers, HitsArrowsBoundsAndCircles) {
  Outlines o;
  // A polyline may be a single point, hit like a tiny target, or empty, which must be passed over.
  o.polylines = {{{0, 0}, {10, 0}}, {{50, 50}}, {}};
  o.circles = {{{100, 0}, 5}};
  o.boxes = {{{20, 20}, {30, 30}}};
  // The tolerance is 1.2 and includes its limit.
  EXPECT_TRUE(point_hits_outlines(o, {5, 1.2}));
  EXPECT_FALSE(point_hits_outlines(o, {5, 1.2001}));
  EXPECT_TRUE(point_hits_outlines(o, {11, 0}));  // the segment's end
  EXPECT_TRUE(point_hits_outlines(o, {50, 51}));
  EXPECT_TRUE(point_hits_outlines(o, {106, 0}));
  // A circle is hit near its rim, not inside it: the centre lies 5 away from the rim, while 106 is
  // 1 outside.
  EXPECT_FALSE(point_hits_outlines(o, {100, 0}));
  EXPECT_TRUE(point_hits_outlines(o, {30, 20}));

  LineCollection lines;
  // A segment of length 0.5 is too short to draw; 0.51 is kept, and its arrowhead holds the tip
  // and a unit direction.
  push_arrow_segment(lines, {0, 0}, {0.5, 0});
  EXPECT_TRUE(lines.lines.empty());
  push_arrow_segment(lines, {0, 0}, {0, 0.51});
  ASSERT_EQ(lines.lines.size(), 1u);
  EXPECT_EQ(lines.arrowheads[0], (std::pair<Vec2, Vec2>{{0, 0.51}, {0, 1}}));

  const auto empty = polyline_bounds({}, {});
  EXPECT_EQ(empty.lower, (Vec2{0, 0}));
  EXPECT_EQ(empty.upper, (Vec2{0, 0}));
  // The NaN drops out of the y range alone: x = 3 of the same point still sets the upper bound.
  // Hidden lines widen the bounds too.
  const auto g = polyline_bounds({{{1, 2}, {3, std::nan("")}}}, {{{-4, 7}}});
  EXPECT_EQ(g.lower, (Vec2{-4, 2}));
  EXPECT_EQ(g.upper, (Vec2{3, 7}));
  EXPECT_EQ(g.visible.size(), 1u);
  EXPECT_EQ(g.hidden.size(), 1u);

  const doc::Frame top{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  const auto pc = project_face_on_circle(top, {3, 4, 9}, 2);
  EXPECT_EQ(pc.centre, (Vec2{3, 4}));
  EXPECT_EQ(pc.radius, 2);

  const SpaceCircle c{{1, 0, 0}, {0, 0, 3}, 2};
  const auto same = place_circle(std::nullopt, c);
  // The axis comes back at unit length even without a placement.
  EXPECT_EQ(same.axis, (Vec3{0, 0, 1}));
  // A quarter turn about z, then 10 along x.
  const Placement34 quarter{{{0, -1, 0, 10}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
  // The centre (1, 0, 0) turns to (0, 1, 0) and shifts to (10, 1, 0); the axis is turned but not
  // shifted.
  const auto turned = place_circle(quarter, c);
  EXPECT_NEAR(turned.centre[0], 10, 1e-12);
  EXPECT_NEAR(turned.centre[1], 1, 1e-12);
  EXPECT_NEAR(turned.axis[2], 1, 1e-12);
  EXPECT_EQ(turned.radius, 2);
}

}  // namespace
}  // namespace vx::io
