// The fill of a segment soup: even-odd trapezoids, 45° hatching cut to the outline, soft strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui.h>

#include "gui/kit/cap_fill.hpp"

namespace vx::kit {
namespace {

using Loop = std::vector<Vec2>;

std::vector<ScreenSegment> outline(const std::vector<Loop>& loops) {
  std::vector<ScreenSegment> out;
  for (const Loop& l : loops)
    for (std::size_t i = 0; i < l.size(); ++i) out.push_back({l[i], l[(i + 1) % l.size()]});
  return out;
}
Loop square(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

double area(const std::vector<Trapezoid>& ts) {
  double a = 0;
  for (const Trapezoid& t : ts)
    a += ((t.top_right - t.top_left) + (t.bottom_right - t.bottom_left)) / 2.0 * (t.bottom - t.top);
  return a;
}

TEST(CapFill, EvenOddTrapezoids) {
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    double area;
  };
  const Case cases[] = {
      {"a square", {square(100, 100, 200, 200)}, 10000},
      {"a ring: the inner loop is a hole", {square(0, 0, 100, 100), square(30, 30, 70, 70)}, 8400},
      {"two overlapping squares cancel where they overlap", {square(0, 0, 100, 100), square(50, 0, 150, 100)}, 10000},
      {"a triangle", {{{0, 0}, {100, 0}, {0, 50}}}, 2500},
      {"a loop with a zero-length side", {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ts = scanline_trapezoids(outline(c.loops));
    EXPECT_NEAR(area(ts), c.area, 1e-3);
    for (const Trapezoid& t : ts) {
      EXPECT_LE(t.top_left, t.top_right);
      EXPECT_LT(t.top, t.bottom);
    }
  }
  // A square's horizontal sides give no edges: one slab, one trapezoid.
  EXPECT_EQ(scanline_trapezoids(outline({square(100, 100, 200, 200)})),
            (std::vector<Trapezoid>{{100, 200, 100, 200, 100, 200}}));
}

TEST(CapFill, AZoomedOutlineGivesOnlyTheViewsSlabsAndHatchLines) {
  // A square a million points across seen through an 800 × 600 view.
  const auto huge = outline({square(-1e6f, -1e6f, 1e6f, 1e6f), square(-2e5f, 50, -1e5f, 60)});
  const auto ts = scanline_trapezoids(huge, RowRange{0, 600});
  ASSERT_FALSE(ts.empty());
  for (const Trapezoid& t : ts) {
    EXPECT_GE(t.top, 0.0f);
    EXPECT_LE(t.bottom, 600.0f);
  }
  // The slabs cover the view's height once, the hole far left of it included.
  double covered = 0;
  for (const Trapezoid& t : ts) covered += t.bottom - t.top;
  EXPECT_NEAR(covered, 600.0 + 10.0, 1e-3);
  const auto hatch = hatch_segments(huge, 7.0, pennox::Rect{0, 0, 800, 600});
  // x + y runs over 0..1400 in the view: about 1400 / 9.9 lines, each cut by the hole at most once more.
  EXPECT_GE(hatch.size(), 141u);
  EXPECT_LE(hatch.size(), 143u);
}

TEST(CapFill, HatchLinesSevenApartAndCutToTheOutline) {
  const auto sq = outline({square(1, 1, 71, 71)});
  const auto hatch = hatch_segments(sq, 7.0);
  ASSERT_EQ(hatch.size(), 14u);  // x + y from 2 to 142: k·7√2 for k = 1..14
  std::vector<double> sums;
  for (const ScreenSegment& h : hatch) {
    EXPECT_NEAR(h.a.x + h.a.y, h.b.x + h.b.y, 1e-3);  // along x + y = const
    for (const Vec2 p : {h.a, h.b}) {
      const bool on_side = std::abs(p.x - 1) < 1e-3 || std::abs(p.x - 71) < 1e-3 || std::abs(p.y - 1) < 1e-3 ||
                           std::abs(p.y - 71) < 1e-3;
      EXPECT_TRUE(on_side) << p.x << ", " << p.y;
    }
    sums.push_back((h.a.x + h.a.y) / std::sqrt(2.0));
  }
  std::ranges::sort(sums);
  for (std::size_t i = 1; i < sums.size(); ++i) EXPECT_NEAR(sums[i] - sums[i - 1], 7.0, 1e-3);

  // A vertex on a line where one side ends and the next begins counts once: one piece from it across.
  const auto triangle = outline({{{0, 0}, {10, 20}, {-20, 10}}});
  std::vector<ScreenSegment> through;
  for (const ScreenSegment& h : hatch_segments(triangle, 7.0))
    if (std::abs(h.a.x + h.a.y) < 1e-4) through.push_back(h);
  ASSERT_EQ(through.size(), 1u);
  const float far_x = std::min(through[0].a.x, through[0].b.x), near_x = std::max(through[0].a.x, through[0].b.x);
  EXPECT_NEAR(near_x, 0.0f, 1e-4);
  EXPECT_NEAR(far_x, -12.5f, 1e-4);
  // Sides along the hatch direction cross no line.
  EXPECT_TRUE(hatch_segments(outline({{{0, 10}, {10, 0}}}), 7.0).empty());
}

TEST(CapFill, ThickSegmentsHaveASoftEdgeAndZeroLengthOnesNothing) {
  FillMesh mesh;
  add_thick_segment(mesh, {5, 5}, {5, 5}, 1.5f, pennox::Color{10, 20, 30, 255});
  EXPECT_TRUE(mesh.vertices.empty());
  add_thick_segment(mesh, {0, 0}, {10, 0}, 1.5f, pennox::Color{10, 20, 30, 255});
  ASSERT_EQ(mesh.vertices.size(), 8u);
  ASSERT_EQ(mesh.indices.size(), 18u);
  ASSERT_EQ(mesh.pieces.size(), 1u);
  std::vector<float> offsets;
  for (std::size_t line = 0; line < 4; ++line) {
    const FillMesh::Vertex& at_a = mesh.vertices[2 * line];
    const FillMesh::Vertex& at_b = mesh.vertices[2 * line + 1];
    EXPECT_EQ(at_a.x, 0.0f);
    EXPECT_EQ(at_b.x, 10.0f);
    EXPECT_EQ(at_a.y, at_b.y);
    offsets.push_back(std::abs(at_a.y));
    const bool outer = line == 0 || line == 3;
    EXPECT_EQ((at_a.colour & IM_COL32_A_MASK) == 0, outer);
    EXPECT_EQ(at_a.colour & ~IM_COL32_A_MASK, pennox::Color(10, 20, 30, 255).to_imgui() & ~IM_COL32_A_MASK);
  }
  EXPECT_EQ(offsets, (std::vector<float>{1.25f, 0.25f, 0.25f, 1.25f}));
  EXPECT_EQ(*std::ranges::max_element(mesh.indices), 7u);

  add_trapezoid(mesh, {0, 10, 0, 10, 0, 5}, pennox::Color{1, 2, 3, 255});
  ASSERT_EQ(mesh.pieces.size(), 2u);
  EXPECT_EQ(mesh.pieces[1].first_vertex, 8u);
  EXPECT_EQ(std::vector<std::uint32_t>(mesh.indices.begin() + 18, mesh.indices.end()),
            (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

}  // namespace
}  // namespace vx::kit
