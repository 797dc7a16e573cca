// Where a lit drag handle writes its value: beside the arrow's point, never on the arrow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/interaction/feature_handles.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Rect;
using pennox::Vec2;

// Points of the arrow as drawn: the shaft from the anchor, and the head's triangle (its point, the two
// corners of its base and points between).
std::vector<Vec2> arrow_points(Vec2 anchor, Vec2 tip, Vec2 e) {
  const Vec2 q{-e.y, e.x};
  const Vec2 base = tip - e * 14.0f;
  std::vector<Vec2> out;
  for (int i = 0; i <= 40; ++i) out.push_back(anchor + (base - anchor) * (static_cast<float>(i) / 40));
  for (int k = -7; k <= 7; ++k)
    for (int i = 0; i <= 14; ++i) {
      const Vec2 corner = base + q * static_cast<float>(k);
      out.push_back(corner + (tip - corner) * (static_cast<float>(i) / 14));
    }
  return out;
}

bool covers(Rect r, const std::vector<Vec2>& points) {
  for (const Vec2 p : points)
    if (p.x >= r.x0 - 1 && p.x <= r.x1 + 1 && p.y >= r.y0 - 1 && p.y <= r.y1 + 1) return true;
  return false;
}

TEST(HandleValueLabel, BesideTheArrowsPointWhicheverWayItPoints) {
  struct Case {
    const char* name;
    Vec2 direction;  // on screen, y down
    bool usual_place;  // the box 12 points past the point, 8 right and 8 up, is already clear
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {"up (an extrusion's depth)", {0, -1}, true},
      {"right", {1, 0}, true},
      {"up and right", {r, -r}, true},
      {"up and left", {-r, -r}, true},
      {"down and right", {r, r}, true},
      {"down and left (a fillet's radius into the body)", {-r, r}, false},
      {"mostly down, a little left", {-0.3f, 0.954f}, false},
  };
  const Vec2 tip{400, 300}, size{52, 14};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 e = c.direction;
    const Vec2 anchor = tip - e * 56.0f;
    const Rect usual{tip.x + 12 * e.x + 8, tip.y + 12 * e.y - 8 - size.y, tip.x + 12 * e.x + 8 + size.x,
                     tip.y + 12 * e.y - 8};
    const Rect got = handle_value_rect(anchor, tip, e, size);
    EXPECT_FLOAT_EQ(got.width(), size.x);
    EXPECT_FLOAT_EQ(got.height(), size.y);
    EXPECT_FALSE(covers(got, arrow_points(anchor, tip, e)));
    if (c.usual_place) {
      EXPECT_EQ(got, usual);
    } else {
      EXPECT_TRUE(covers(usual, arrow_points(anchor, tip, e)));
      // Slid on along the arrow, still next to its point.
      const Vec2 d = got.center() - tip;
      EXPECT_LT(std::hypot(d.x, d.y), 12 + std::hypot(size.x, size.y));
      EXPECT_GT(d.x * e.x + d.y * e.y, 0.0f);
    }
  }
}

}  // namespace
}  // namespace vx::gui::interaction
