#include "doc-model/edits/drawing_frames.hpp"

#include <gtest/gtest.h>

namespace vx::doc {
namespace {

void expect_near(const Vec3& a, const Vec3& b, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << what << " " << i;
}
void expect_frame(const Frame& f, const Vec3& n, const Vec3& x, const Vec3& y) {
  expect_near(f.n, n, "n");
  expect_near(f.x, x, "x");
  expect_near(f.y, y, "y");
}

DrawingView view(std::uint32_t id, ViewKind kind, Vec2 at = {}, double scale = 1.0) {
  DrawingView v;
  v.id = id;
  v.kind = std::move(kind);
  v.at = at;
  v.scale = scale;
  return v;
}

Frame base_frame(ViewOrientation o) {
  Sheet s;
  s.views = {view(1, view_kind::Base{o})};
  return view_orientation(s, 1, true).frame;
}

TEST(ViewFrames, BaseOrientations) {
  expect_frame(base_frame(ViewOrientation::Front), {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
  expect_frame(base_frame(ViewOrientation::Back), {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  expect_frame(base_frame(ViewOrientation::Bottom), {0, 0, -1}, {1, 0, 0}, {0, -1, 0});
  expect_frame(base_frame(ViewOrientation::Left), {-1, 0, 0}, {0, -1, 0}, {0, 0, 1});
  expect_frame(base_frame(ViewOrientation::Iso), {0.5773502691896258, -0.5773502691896258, 0.5773502691896258},
               {0.7071068, 0.7071068, 0}, {-0.4082483, 0.4082483, 0.8164966});
  // An up hint along the direction falls back to the Y axis.
  expect_frame(frame_from_direction({0, 0, 2}, {0, 0, 1}), {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
}

TEST(ViewFrames, ProjectedByMethod) {
  const Frame front = base_frame(ViewOrientation::Front);
  expect_frame(projected_view_frame(front, {1, 0}, false), {1, 0, 0}, {0, 1, 0}, {0, 0, 1});  // Right
  expect_frame(projected_view_frame(front, {0, 1}, false), {0, 0, 1}, {1, 0, 0}, {0, 1, 0});  // Top
  expect_frame(projected_view_frame(front, {1, 0}, true), {-1, 0, 0}, {0, -1, 0}, {0, 0, 1});
  expect_frame(projected_view_frame(front, {0, -1}, true), {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(projected_view_frame(front, {1, 1}, false), base_frame(ViewOrientation::Iso));
  expect_frame(projected_view_frame(front, {1, 1}, true), {-0.57735, -0.57735, -0.57735}, {0.7071068, -0.7071068, 0},
               {-0.4082483, -0.4082483, 0.8164966});
}

TEST(ViewFrames, SectionsAndCuts) {
  const Frame front = base_frame(ViewOrientation::Front);
  const auto s = section_view_frame(front, {{{0, 0}, {10, 0}}}, 1);
  ASSERT_TRUE(s);
  expect_near(s->origin, {0, 0, 0}, "O");
  expect_near(s->normal, {0, 0, 1}, "N");
  expect_near(s->direction, {1, 0, 0}, "L");
  expect_frame(s->frame, {0, 0, -1}, {1, 0, 0}, {0, -1, 0});
  EXPECT_FALSE(section_view_frame(front, {{{3, 3}, {3, 3}}}, 1));

  Sheet sheet;
  sheet.views = {view(1, view_kind::Base{ViewOrientation::Front}),
                 view(2, view_kind::Section{1, {{{0, 0}, {10, 0}}}, 1, "A"}), view(3, view_kind::Projected{2, {1, 0}}),
                 view(4, view_kind::Section{1, {{{2, 2}, {2, 2}}}, 1, "B"}), view(5, view_kind::Projected{4, {1, 0}})};
  const ViewFrame projected = view_orientation(sheet, 3, true);
  EXPECT_EQ(projected.state, FrameState::Cut);
  expect_near(projected.cut_normal, {0, 0, 1}, "cut");
  EXPECT_EQ(view_orientation(sheet, 4, true).state, FrameState::Unresolved);
  EXPECT_EQ(view_orientation(sheet, 5, true).state, FrameState::Unresolved);
  EXPECT_EQ(view_orientation(sheet, 9, true).state, FrameState::Unresolved);
}

TEST(ViewFrames, BrokenChainsEnd) {
  Sheet loop;
  loop.views = {view(1, view_kind::Projected{2, {1, 0}}), view(2, view_kind::Detail{1, {}, 1, "A"}, {}, 3.0)};
  EXPECT_EQ(view_orientation(loop, 1, false).state, FrameState::Unresolved);
  EXPECT_EQ(effective_view_scale(loop, 1), 3.0);  // the detail answers with its own scale
  Sheet pair;
  pair.views = {view(1, view_kind::Projected{2, {1, 0}}, {}, 5), view(2, view_kind::Section{1, {}, 1, "A"}, {}, 5)};
  EXPECT_EQ(effective_view_scale(pair, 1), 1.0);
  EXPECT_FALSE(view_is_pictorial(pair, 1));
  EXPECT_TRUE(aligned_view_position(pair, 1).has_value());  // the depth limit answers a position

  // 32 details above a base resolve; 33 do not.
  Sheet chain;
  chain.views.push_back(view(1, view_kind::Base{ViewOrientation::Top}));
  for (std::uint32_t id = 2; id <= 34; ++id) chain.views.push_back(view(id, view_kind::Detail{id - 1, {}, 1, ""}));
  EXPECT_EQ(view_orientation(chain, 33, true).state, FrameState::Resolved);
  EXPECT_EQ(view_orientation(chain, 34, true).state, FrameState::Unresolved);
}

TEST(ViewScaleAndPictorial, FollowTheParents) {
  Sheet s;
  s.views = {view(1, view_kind::Base{ViewOrientation::Front}, {100, 120}, 2.0),
             view(2, view_kind::Projected{1, {1, 0}}, {300, 150}, 7.0),
             view(3, view_kind::Section{2, {{{0, 0}, {0, 10}}}, 1, "A"}, {}, 9.0),
             view(4, view_kind::Base{ViewOrientation::Iso}),
             view(5, view_kind::Detail{4, {}, 3, "B"}, {}, 4.0),
             view(6, view_kind::Section{4, {{{0, 0}, {1, 0}}}, 1, "C"}),
             view(7, view_kind::Projected{1, {-1, 1}})};
  EXPECT_EQ(effective_view_scale(s, 3), 2.0);
  EXPECT_EQ(effective_view_scale(s, 5), 4.0);
  EXPECT_EQ(effective_view_scale(s, 99), 1.0);
  EXPECT_TRUE(view_is_pictorial(s, 5));
  EXPECT_FALSE(view_is_pictorial(s, 6));
  EXPECT_TRUE(view_is_pictorial(s, 7));
  EXPECT_FALSE(view_is_pictorial(s, 2));
  EXPECT_EQ(aligned_view_position(s, 2), (Vec2{300, 120}));
}

TEST(AlignedPosition, ColumnsAndSectionLines) {
  Sheet s;
  s.views = {view(1, view_kind::Base{ViewOrientation::Front}, {100, 100}),
             view(2, view_kind::Projected{1, {0, -1}}, {130, 40}),
             view(3, view_kind::Section{1, {{{0, 0}, {10, 0}}}, 1, "A"}, {120, 30}),
             view(4, view_kind::Section{1, {{{0, 0}, {0, 0}}}, 1, "B"}, {140, 30}),
             view(5, view_kind::Projected{9, {1, 0}}, {1, 1}),
             view(6, view_kind::Section{1, {{{0, 0}, {10, 0}}}, 1, "C"}, {40, 110}),
             view(7, view_kind::Section{1, {{{0, 0}, {10, 0}}}, 1, "D"}, {280, 99.49}),
             view(8, view_kind::Section{1, {{{0, 0}, {0, -10}}}, 1, "E"}, {103, 250})};
  EXPECT_EQ(aligned_view_position(s, 2), (Vec2{100, 40}));
  // A horizontal cut line: placed within 22.5 degrees of the vertical through its parent, the view slides
  // onto it; placed beside its parent, along the cut, it stays there rather than over its parent, and
  // within 5 degrees of its parent's row it lines up with it (a vertical line: its parent's column).
  const auto p = aligned_view_position(s, 3);
  ASSERT_TRUE(p);
  EXPECT_NEAR((*p)[0], 100, 1e-12);
  EXPECT_NEAR((*p)[1], 30, 1e-12);
  EXPECT_EQ(aligned_view_position(s, 6), (Vec2{40, 110}));
  for (const auto& [id, on] : {std::pair{7u, Vec2{280, 100}}, std::pair{8u, Vec2{100, 250}}}) {
    const auto q = aligned_view_position(s, id);
    ASSERT_TRUE(q) << id;
    EXPECT_NEAR((*q)[0], on[0], 1e-12) << id;
    EXPECT_NEAR((*q)[1], on[1], 1e-12) << id;
  }
  EXPECT_EQ(aligned_view_position(s, 4), (Vec2{140, 30}));
  EXPECT_EQ(aligned_view_position(s, 5), std::nullopt);
}

}  // namespace
}  // namespace vx::doc
