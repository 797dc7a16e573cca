#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "features/modify/placed_boxes.hpp"

namespace vx::features {
namespace {

Box3 cube(Point3 at, double side) { return {at, {at.x + side, at.y + side, at.z + side}}; }

struct Scenario {
  std::string name;
  std::vector<Box3> expected;  // what the grid is sized by
  std::vector<Box3> queries;   // tested, then added, in turn
};

// Every query answers what testing each box added before it answers.
void expect_same_as_each(const Scenario& s) {
  SCOPED_TRACE(s.name);
  const PlacedBox first = placed_box(s.queries.front());
  PlacedBoxes placed(first, s.expected);
  std::vector<PlacedBox> added{first};
  std::size_t touching = 0;
  for (std::size_t i = 1; i < s.queries.size(); ++i) {
    const PlacedBox b = placed_box(s.queries[i]);
    const bool each = std::all_of(added.begin(), added.end(), [&](const PlacedBox& c) { return apart(c, b); });
    ASSERT_EQ(placed.apart_from_all(b), each) << "query " << i;
    touching += each ? 0 : 1;
    placed.add(b);
    added.push_back(b);
  }
  // The case must meet boxes of both answers to show anything.
  EXPECT_GT(touching, 0u);
  EXPECT_LT(touching, s.queries.size() - 1);
}

// Cubes of 10 in rows 15 apart, each row a pair meeting along `axis` across a round coordinate (a
// multiple of 80 from the first cube's corner), where the edges of cells fall: touching, apart by less
// than the tolerance of a millionth of the side, by a little more, and well apart.
Scenario meeting(std::string name, int axis, Point3 origin) {
  Scenario s{std::move(name), {}, {cube(origin, 10)}};
  const auto at = [&](double along, double across) {
    Point3 p = origin;
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) += along;
    (axis == 0 ? p.y : p.x) += across;
    return p;
  };
  int row = 1;
  for (int k = 1; k <= 10; ++k) {
    for (const double gap : {0.0, 4e-6, 1.2e-5, 5.0}) {
      s.queries.push_back(cube(at(80 * k - 10 - gap / 2, 15 * row), 10));
      s.queries.push_back(cube(at(80 * k + gap / 2, 15 * row), 10));
      ++row;
    }
  }
  s.expected.assign(s.queries.begin() + 1, s.queries.end());
  return s;
}

TEST(PlacedBoxes, AnswerAsTestingEachBox) {
  std::vector<Scenario> cases;
  for (int axis = 0; axis < 3; ++axis) cases.push_back(meeting("meeting along " + std::to_string(axis), axis, {}));
  // The same far from the origin, where the coordinates' rounding comes near the tolerance.
  cases.push_back(meeting("far away", 0, {1e9, -3e9, 7e8}));
  cases.push_back(meeting("further", 1, {-2e11, 3e11, 0}));
  // Too few copies for cells.
  Scenario few = meeting("few", 1, {});
  few.queries.resize(12);
  few.expected.resize(11);
  cases.push_back(few);

  // Boxes of all sizes at random, some flat, some far larger than the cells, some outside the extent
  // the grid was sized by, and some not finite.
  std::mt19937 random(74);
  std::uniform_real_distribution<double> position(-100, 100), size(0, 20), pick(0, 1);
  Scenario mixed{"mixed", {}, {}};
  const double inf = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 600; ++i) {
    const Point3 at{position(random), position(random), position(random)};
    Point3 extent{size(random), size(random), pick(random) < 0.1 ? 0.0 : size(random)};
    const double p = pick(random);
    if (p < 0.02) extent = {300, 300, 300};
    Box3 b{at, at + extent};
    if (p > 0.95) b = {at * 5, at * 5 + extent};
    if (p > 0.99) b.max.x = p > 0.995 ? inf : std::numeric_limits<double>::quiet_NaN();
    mixed.queries.push_back(b);
    if (p <= 0.95) mixed.expected.push_back(b);
  }
  cases.push_back(mixed);
  // Copies turned about an axis, their boxes growing and shrinking with the angle: a circular pattern of
  // long bars, each reaching its neighbours near the centre.
  Scenario turned{"circular", {}, {}};
  for (int i = 0; i < 72; ++i) {
    const double a = 2 * M_PI * i / 72, c = std::cos(a), s = std::sin(a);
    const Point3 near{3 * c, 3 * s, 0}, far{60 * c, 60 * s, 1};
    turned.queries.push_back({{std::min(near.x, far.x), std::min(near.y, far.y), 0},
                              {std::max(near.x, far.x), std::max(near.y, far.y), 1}});
  }
  turned.expected = turned.queries;
  cases.push_back(turned);

  for (const Scenario& s : cases) expect_same_as_each(s);
}

}  // namespace
}  // namespace vx::features
