#include "quorlax/topopt/filter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace vx::quorlax {
namespace {

// A row of unit cubes' centroids along x, spacing 1.
std::vector<Point> line_points(int n) {
  std::vector<Point> p;
  for (int i = 0; i < n; ++i) p.push_back({double(i), 0.0, 0.0});
  return p;
}

TEST(DensityFilter, RowsHoldNeighboursStrictlyInsideTheRadiusWithSymmetricWeights) {
  const auto pts = line_points(5);
  const std::vector<double> vol(5, 1.0);
  const std::vector<std::int32_t> body(5, 0);
  const DensityFilter f = build_density_filter(pts, vol, body, 2.0);
  ASSERT_EQ(f.rows(), 5u);
  // Element 0 sees itself (weight 2) and element 1 (weight 1); element 2 at distance 2 is outside.
  ASSERT_EQ(f.row(0).size(), 2u);
  std::map<std::pair<std::uint32_t, std::uint32_t>, float> w;
  for (std::uint32_t i = 0; i < 5; ++i)
    for (const FilterEntry& e : f.row(i)) w[{i, e.neighbour}] = e.weight;
  EXPECT_EQ((w[{0, 0}]), 2.0f);
  EXPECT_EQ((w[{0, 1}]), 1.0f);
  EXPECT_FALSE(w.contains({0, 2}));
  for (auto& [key, v] : w) {
    EXPECT_GT(v, 0.0f);
    EXPECT_EQ(v, (w.at({key.second, key.first})));
  }
  EXPECT_DOUBLE_EQ(f.weight_sums[2], 4.0);  // 2 + 1 + 1
}

TEST(DensityFilter, ARegularGridSharesRowPatternsAndFiltersAsTheExplicitSum) {
  // 12 x 10 x 8 cells of two elements each (two centroids per cell), two bodies side by side.
  std::vector<Point> pts;
  std::vector<double> vol;
  std::vector<std::int32_t> body;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 8; ++k)
        for (int e = 0; e < 2; ++e) {
          pts.push_back({i + 0.25 + 0.5 * e, j + 0.5, k + 0.25 + 0.5 * e});
          vol.push_back(e == 0 ? 0.5 : 0.25);
          body.push_back(i < 6 ? 0 : 1);
        }
  const double radius = 2.3;
  const DensityFilter f = build_density_filter(pts, vol, body, radius);
  const std::size_t n = pts.size();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = u(rng);
  const auto fx = filter_field(f, x);
  std::uint64_t entries = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double num = 0, den = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const double d = std::hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1], pts[i][2] - pts[j][2]);
      if (body[i] != body[j] || !(d < radius)) continue;
      const double w = static_cast<float>(radius - d);
      num += w * vol[j] * x[j];
      den += w * vol[j];
      ++entries;
    }
    ASSERT_NEAR(fx[i], num / den, 1e-14) << i;
    ASSERT_NEAR(f.weight_sums[i], den, 1e-12 * den) << i;
  }
  EXPECT_EQ(f.entry_count(), entries);
  // Far fewer distinct rows than elements: interior rows of one element kind are one pattern.
  EXPECT_LT(f.pattern_starts.size() - 1, n / 2);
  EXPECT_LT(f.steps.size(), entries / 2);
}

// The estimate made before a build, which refuses a radius whose filter cannot fit, counts the entries the
// build makes: exactly where every sampled row is the mean row, closely on a random cloud, and all pairs
// when the radius covers the whole body.
TEST(DensityFilter, TheEstimateBeforeABuildCountsItsEntries) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0.0, 10.0);
  std::vector<Point> cloud(4000);
  for (Point& p : cloud) p = {u(rng), u(rng), 0.3 * u(rng)};
  struct Case {
    std::vector<Point> points;
    double radius;
    double tolerance;  // relative
  };
  const Case cases[] = {{line_points(3000), 2.5, 0.01}, {cloud, 1.5, 0.1}, {cloud, 1e6, 0.0}};
  for (const Case& c : cases) {
    const std::size_t n = c.points.size();
    const std::vector<double> vol(n, 1.0);
    const std::vector<std::int32_t> body(n, 0);
    const FilterEstimate e = estimate_density_filter(c.points, body, c.radius);
    const double exact = static_cast<double>(build_density_filter(c.points, vol, body, c.radius).entry_count());
    EXPECT_NEAR(static_cast<double>(e.entries), exact, c.tolerance * exact + 1) << c.radius;
    EXPECT_GE(static_cast<double>(e.bytes), 8.0 * static_cast<double>(e.entries)) << c.radius;
  }
  // All pairs of 4000 elements: 16 M entries, over 128 MB before a byte of it is taken.
  EXPECT_GT(estimate_density_filter(cloud, std::vector<std::int32_t>(cloud.size(), 0), 1e6).bytes, 128'000'000u);
}

TEST(DensityFilter, ConstantFieldsPassAndTinyRadiiLeaveTheFieldAlone) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0.0, 3.0);
  std::vector<Point> pts(200);
  std::vector<double> vol(200);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    pts[i] = {u(rng), u(rng), u(rng)};
    vol[i] = 0.1 + u(rng);
  }
  const std::vector<std::int32_t> body(200, 0);
  const DensityFilter f = build_density_filter(pts, vol, body, 0.8);
  for (double v : filter_field(f, std::vector<double>(200, 0.37))) EXPECT_NEAR(v, 0.37, 1e-12);
  std::vector<double> field(200);
  for (double& v : field) v = u(rng);
  for (double r : {0.0, 1e-13, std::numeric_limits<double>::quiet_NaN()}) {
    const DensityFilter g = build_density_filter(pts, vol, body, r);
    const auto out = filter_field(g, field);
    for (std::size_t i = 0; i < field.size(); ++i) EXPECT_NEAR(out[i], field[i], 1e-15 * field[i]) << r;
  }
}

TEST(DensityFilter, BodiesNeverMix) {
  // Two touching elements of different bodies at distance 0.5, radius 3.
  const std::vector<Point> pts{{0, 0, 0}, {0.5, 0, 0}, {1.0, 0, 0}};
  const std::vector<double> vol{1, 1, 1};
  const std::vector<std::int32_t> body{0, 1, 0};
  const DensityFilter f = build_density_filter(pts, vol, body, 3.0);
  const auto out = filter_field(f, std::vector<double>{1.0, 0.0, 1.0});
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 0.0);
  EXPECT_DOUBLE_EQ(out[2], 1.0);
}

TEST(DensityFilter, GradientIsTheAdjointOfTheForwardFilter) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int n = 150;
  std::vector<Point> pts(n);
  std::vector<double> vol(n);
  std::vector<std::int32_t> body(n);
  for (int i = 0; i < n; ++i) {
    pts[i] = {2 * u(rng), 2 * u(rng), 2 * u(rng)};
    vol[i] = 0.5 + u(rng);
    body[i] = i % 3 == 0 ? 1 : 0;
  }
  // One element with no finite centroid and one whose only neighbours have zero volume.
  pts[5] = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
  pts[6] = {50, 50, 50};
  vol[6] = 0.0;
  const DensityFilter f = build_density_filter(pts, vol, body, 0.6);
  EXPECT_EQ(f.weight_sums[6], 0.0);
  std::vector<double> x(n), g(n);
  for (int i = 0; i < n; ++i) {
    x[i] = u(rng);
    g[i] = u(rng) - 0.5;
  }
  const auto fx = filter_field(f, x);
  const auto gx = filter_gradient(f, g);
  for (double v : fx) EXPECT_TRUE(std::isfinite(v));
  for (double v : gx) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(fx[5], x[5]);
  EXPECT_EQ(fx[6], x[6]);
  // <g, F x> = <F^T g, x>
  double a = 0, b = 0;
  for (int i = 0; i < n; ++i) {
    a += g[i] * fx[i];
    b += gx[i] * x[i];
  }
  EXPECT_NEAR(a, b, 1e-9 * (std::abs(a) + 1));
}

}  // namespace
}  // namespace vx::quorlax
