#include "kernel/model/mesh/polygon_triangulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vx::kernel::model {
namespace {

using Ring = std::vector<PlanePoint>;

struct Polygon {
  std::vector<PlanePoint> points;
  std::vector<std::int32_t> ends;
};

Polygon polygon_of(const std::vector<Ring>& rings) {
  Polygon p;
  for (const Ring& ring : rings) {
    p.points.insert(p.points.end(), ring.begin(), ring.end());
    p.ends.push_back(static_cast<std::int32_t>(p.points.size()));
  }
  return p;
}

double twice_area(const Ring& ring) {
  double sum = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const PlanePoint& p = ring[i];
    const PlanePoint& q = ring[(i + 1) % ring.size()];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum;
}

double cross(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

Ring reversed(Ring ring) { return {ring.rbegin(), ring.rend()}; }

Ring square(double x, double y, double side) { return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}; }

// The triangles tile the region exactly once: each is counter-clockwise and not flat, each boundary
// segment (outline counter-clockwise, holes clockwise) is the side of exactly one triangle in that
// direction and of none the other way, every other side is met once each way, and the areas add up.
void expect_tiling(const std::vector<Ring>& rings, const std::vector<std::int32_t>& triangles) {
  const Polygon p = polygon_of(rings);
  std::size_t outline = 0;
  for (std::size_t k = 0; k < rings.size(); ++k)
    if (std::abs(twice_area(rings[k])) > std::abs(twice_area(rings[outline]))) outline = k;
  // A point repeating the one before it in its ring stands for that one.
  std::vector<std::int32_t> canon(p.points.size());
  for (std::int32_t begin = 0; const Ring& ring : rings) {
    const auto n = static_cast<std::int32_t>(ring.size());
    for (std::int32_t i = 0; i < n; ++i) canon[begin + i] = begin + i;
    for (std::int32_t i = 1; i < n; ++i)
      if (ring[i].x == ring[i - 1].x && ring[i].y == ring[i - 1].y) canon[begin + i] = canon[begin + i - 1];
    begin += n;
  }
  double region = 0;
  std::map<std::pair<std::int32_t, std::int32_t>, int> boundary;
  std::int32_t begin = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const double area = twice_area(rings[k]);
    region += k == outline ? std::abs(area) : -std::abs(area);
    const bool flip = (area > 0) != (k == outline);
    const auto n = static_cast<std::int32_t>(rings[k].size());
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t a = canon[begin + i], b = canon[begin + (i + 1) % n];
      if (a == b) continue;
      if (flip) std::swap(a, b);
      ++boundary[{a, b}];
    }
    begin += n;
  }
  ASSERT_EQ(triangles.size() % 3, 0u);
  std::map<std::pair<std::int32_t, std::int32_t>, int> sides;
  double covered = 0;
  for (std::size_t t = 0; t < triangles.size(); t += 3) {
    std::int32_t v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
    for (std::int32_t& i : v) {
      ASSERT_TRUE(i >= 0 && i < static_cast<std::int32_t>(p.points.size()));
      i = canon[i];
    }
    const double area = cross(p.points[v[0]], p.points[v[1]], p.points[v[2]]);
    EXPECT_GT(area, 1e-9 * std::abs(region)) << "triangle " << t / 3 << " is flat or clockwise";
    covered += area;
    for (int e = 0; e < 3; ++e) ++sides[{v[e], v[(e + 1) % 3]}];
  }
  EXPECT_NEAR(covered, region, 1e-9 * std::abs(region));
  for (const auto& [side, count] : sides) {
    EXPECT_EQ(count, 1) << side.first << "-" << side.second << " used twice the same way";
    const auto back = sides.find({side.second, side.first});
    const bool on_boundary = boundary.contains(side);
    if (on_boundary) {
      EXPECT_TRUE(back == sides.end()) << side.first << "-" << side.second << " crosses the boundary";
    } else {
      EXPECT_FALSE(boundary.contains({side.second, side.first})) << side.first << "-" << side.second << " runs backwards";
      EXPECT_TRUE(back != sides.end() && back->second == 1) << side.first << "-" << side.second << " has no partner";
    }
  }
  for (const auto& [side, count] : boundary)
    EXPECT_TRUE(sides.contains(side)) << "boundary " << side.first << "-" << side.second << " on no triangle";
}

struct Case {
  std::string name;
  std::vector<Ring> rings;
};

TEST(PolygonTriangulation, TilesOutlinesWithHolesAndCollinearPoints) {
  Ring comb;  // teeth pointing up: every gap corner is reflex
  for (int k = 0; k < 6; ++k) comb.insert(comb.end(), {{2.0 * k, 0}, {2.0 * k + 1, 0}});
  comb.insert(comb.end(), {{12, 0}, {12, 3}});
  for (int k = 5; k >= 0; --k) comb.insert(comb.end(), {{2.0 * k + 1, 3}, {2.0 * k + 1, 1}, {2.0 * k, 1}, {2.0 * k, 3}});
  comb.pop_back();  // the last gap runs down to the start
  Ring star;
  for (int k = 0; k < 14; ++k) {
    const double angle = k * M_PI / 7, radius = k % 2 == 0 ? 5.0 : 2.0;
    star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  Ring dotted;  // a square whose sides carry the nodes of neighbours that split them
  for (int k = 0; k < 4; ++k) dotted.push_back({k * 0.25, 0});
  for (int k = 0; k < 2; ++k) dotted.push_back({1, k * 0.5});
  for (int k = 0; k < 5; ++k) dotted.push_back({1 - k * 0.2, 1});
  dotted.push_back({0, 1});
  dotted.push_back({0, 0.5});
  Ring spiral = {{0, 0}, {10, 0}, {10, 10}, {2, 10}, {2, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 8}, {8, 8}, {8, 2}, {0, 2}};
  Ring dotted_hole;
  for (int k = 0; k < 3; ++k) dotted_hole.push_back({3.0 + k, 3});
  dotted_hole.insert(dotted_hole.end(), {{6, 3}, {6, 6}, {4.5, 6}, {3, 6}});
  const Case cases[] = {
      {"triangle", {{{0, 0}, {1, 0}, {0, 1}}}},
      {"square", {square(0, 0, 1)}},
      {"clockwise square", {reversed(square(0, 0, 1))}},
      {"concave L", {{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}}},
      {"comb", {comb}},
      {"star", {star}},
      {"spiral", {spiral}},
      {"collinear points on every side", {dotted}},
      {"collinear corner between two edges", {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}}},
      {"repeated point", {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}}},
      {"square hole", {square(0, 0, 10), reversed(square(3, 3, 4))}},
      {"hole listed first, both counter-clockwise", {square(3, 3, 4), square(0, 0, 10)}},
      {"hole with collinear points", {square(0, 0, 10), dotted_hole}},
      {"three holes in a row", {{{0, 0}, {20, 0}, {20, 4}, {0, 4}}, square(1, 1, 2), square(6, 1, 2), square(11, 1, 2)}},
      {"holes one behind the other", {square(0, 0, 10), square(1, 4, 2), square(4, 4, 2), square(7, 4, 2)}},
      {"hole close to a concave corner", {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 5.5}, {0, 5.5}}, square(6, 1, 3)}},
      {"thin wall around a hole", {square(0, 0, 10), square(1e-3, 1e-3, 10 - 2e-3)}},
      {"hole in a concave outline facing its notch",
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 6}, {7, 6}, {7, 4}, {0, 4}}, square(8, 1, 1), square(8, 8, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Polygon p = polygon_of(c.rings);
    std::vector<std::int32_t> triangles;
    ASSERT_TRUE(triangulate_polygon(p.points, p.ends, triangles));
    expect_tiling(c.rings, triangles);
  }
}

// A ring of n points without repeats, with h holes, makes n - 2 + 2h triangles: no point is left out.
TEST(PolygonTriangulation, UsesEveryPointOnce) {
  const std::vector<Ring> rings = {square(0, 0, 10), square(2, 2, 2), square(6, 6, 2)};
  const Polygon p = polygon_of(rings);
  std::vector<std::int32_t> triangles = {7, 7, 7};  // appended after what is there
  ASSERT_TRUE(triangulate_polygon(p.points, p.ends, triangles));
  EXPECT_EQ(triangles.size(), 3 * (12 - 2 + 2 * 2) + 3u);
  EXPECT_EQ(triangles[0], 7);
  std::vector<int> uses(p.points.size());
  for (std::size_t k = 3; k < triangles.size(); ++k) ++uses[triangles[k]];
  for (std::size_t i = 0; i < uses.size(); ++i) EXPECT_GT(uses[i], 0) << i;
}

TEST(PolygonTriangulation, RefusesWhatIsNotASimplePolygon) {
  const Case cases[] = {
      {"two points", {{{0, 0}, {1, 0}}}},
      {"all on one line", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
      {"bow tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}},
      {"hole outside the outline", {square(0, 0, 1), square(5, 5, 1)}},
      {"overlapping holes", {square(0, 0, 10), square(2, 2, 3), square(3, 3, 3)}},
      {"not finite", {{{0, 0}, {1, 0}, {NAN, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Polygon p = polygon_of(c.rings);
    std::vector<std::int32_t> triangles = {1, 2, 3};
    EXPECT_FALSE(triangulate_polygon(p.points, p.ends, triangles));
    EXPECT_EQ(triangles, (std::vector<std::int32_t>{1, 2, 3}));
  }
  std::vector<std::int32_t> triangles;
  const Polygon p = polygon_of({square(0, 0, 1)});
  const std::int32_t short_end[] = {3};
  EXPECT_FALSE(triangulate_polygon(p.points, short_end, triangles));
  EXPECT_FALSE(triangulate_polygon(p.points, {}, triangles));
  EXPECT_TRUE(triangles.empty());
}

}  // namespace
}  // namespace vx::kernel::model
