#include <gtest/gtest.h>

#include <cmath>

#include "quorlax/mesher/size_field.hpp"
#include "quorlax/mesher/skin.hpp"

namespace vx::quorlax {
namespace {

TEST(SizeField, QueriesGrowLinearlyFromTheSources) {
  const SizeField none = SizeField::from_sources({}, 10, 0, 0.2);
  EXPECT_TRUE(none.nodes().empty());
  EXPECT_EQ(none.size_at({1, 2, 3}), 10);

  const SizeField one = SizeField::from_sources({{{0, 0, 0}, 1}}, 10, 0, 0.2);
  EXPECT_DOUBLE_EQ(one.size_at({5, 0, 0}), 2);
  EXPECT_EQ(one.size_at({100, 0, 0}), 10);
  EXPECT_EQ(one.size_at({0, 0, 0}), 1);

  // A source not below the global size is dropped; a grading below 1e-6 is raised.
  EXPECT_TRUE(SizeField::from_sources({{{0, 0, 0}, 10}}, 10, 0, 0.2).sources().empty());
  EXPECT_EQ(SizeField::from_sources({}, 10, 0, 1e-9).grading(), 1e-6);
  // The lower bound applies to every answer.
  EXPECT_EQ(SizeField::from_sources({{{0, 0, 0}, 0.01}}, 10, 0.5, 0.2).size_at({0, 0, 0}), 0.5);
}

TEST(SizeField, ThinningKeepsTheSmallestSourcePerDyadicCell) {
  // 0.30 and 0.31 are both on level -2 (cell side 0.125) in the same cell; 0.1 lives on level -4.
  const SizeField f = SizeField::from_sources({{{0.01, 0.01, 0.01}, 0.31}, {{0.02, 0.02, 0.02}, 0.30}, {{0.03, 0.01, 0.02}, 0.1}},
                                              10, 0, 0.2);
  ASSERT_EQ(f.sources().size(), 2u);
  std::vector<double> sizes{f.sources()[0].size, f.sources()[1].size};
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<double>{0.1, 0.30}));
}

TEST(SizeField, TreeQueriesMatchTheClosedForm) {
  std::vector<SizeSource> sources;
  for (int i = 0; i < 500; ++i) {
    const double a = i * 0.61803398875;
    sources.push_back({{std::cos(a) * i * 0.1, std::sin(a) * i * 0.1, std::fmod(a, 3.0)}, 0.05 + 0.01 * (i % 37)});
  }
  const SizeField f = SizeField::from_sources(sources, 2, 0, 0.3);
  EXPECT_GT(f.nodes().size(), 1u);
  for (const SizeNode& n : f.nodes()) {
    if (n.count > 0) {
      EXPECT_LE(n.count, 16u);
    }
  }
  for (const Point q : {Point{0, 0, 0}, Point{3, -2, 1}, Point{40, 40, 40}, Point{-1.5, 2.5, 0.5}}) {
    double expected = 2;
    for (const SizeSource& s : f.sources()) {
      expected = std::min(expected, s.size + 0.3 * std::sqrt((q[0] - s.point[0]) * (q[0] - s.point[0]) +
                                                             (q[1] - s.point[1]) * (q[1] - s.point[1]) +
                                                             (q[2] - s.point[2]) * (q[2] - s.point[2])));
    }
    EXPECT_DOUBLE_EQ(f.size_at(q), expected);
  }
}

// Hints only start the search: whatever sources they name (near, far, out of range), the size is the
// same to the last bit, and `nearest` names a source that gives it, or none at the global size.
TEST(SizeField, HintedSearchesGiveTheSameSizeAndItsSource) {
  std::vector<SizeSource> sources;
  for (int i = 0; i < 500; ++i) {
    const double a = i * 0.61803398875;
    sources.push_back({{std::cos(a) * i * 0.1, std::sin(a) * i * 0.1, std::fmod(a, 3.0)}, 0.05 + 0.01 * (i % 37)});
  }
  const SizeField f = SizeField::from_sources(sources, 2, 0, 0.3);
  const auto n = static_cast<std::uint32_t>(f.sources().size());
  for (const Point q : {Point{0, 0, 0}, Point{3, -2, 1}, Point{40, 40, 40}, Point{-1.5, 2.5, 0.5}, Point{10, 20, -3}}) {
    const double plain = f.size_at(q);
    std::uint32_t best = 7;
    EXPECT_EQ(f.size_at(q, {}, &best), plain);
    if (plain < f.max_size()) {
      ASSERT_LT(best, n);
      EXPECT_EQ(f.source_size_at(best, q), plain);
    } else {
      EXPECT_EQ(best, kNone);
    }
    const std::vector<std::vector<std::uint32_t>> hint_sets = {
        {best}, {0, n - 1}, {n / 2, n / 3, n / 5, n / 7}, {kNone, n, n + 100}, {best, best, 0}};
    for (const auto& hints : hint_sets) {
      std::uint32_t from = 7;
      EXPECT_EQ(f.size_at(q, hints, &from), plain);
      if (plain < f.max_size()) {
        EXPECT_EQ(f.source_size_at(from, q), plain);
      }
    }
  }
}

// A test of the size decided without the size: the same answer as the test of size_at, for
// thresholds on either side of the size by an ulp, and with hints near, far and none; the lower bound
// counts as in size_at.
TEST(SizeField, DecidedTestsMatchTheTestOfTheSize) {
  std::vector<SizeSource> sources;
  for (int i = 0; i < 500; ++i) {
    const double a = i * 0.61803398875;
    sources.push_back({{std::cos(a) * i * 0.1, std::sin(a) * i * 0.1, std::fmod(a, 3.0)}, 0.05 + 0.01 * (i % 37)});
  }
  for (const double min_size : {0.0, 0.3}) {
    const SizeField f = SizeField::from_sources(sources, 2, min_size, 0.3);
    const auto n = static_cast<std::uint32_t>(f.sources().size());
    for (const Point q : {Point{0, 0, 0}, Point{3, -2, 1}, Point{40, 40, 40}, Point{-1.5, 2.5, 0.5}, Point{10, 20, -3}}) {
      std::uint32_t nearest = kNone;
      const double size = f.size_at(q, {}, &nearest);
      const std::vector<std::vector<std::uint32_t>> hint_sets = {{}, {nearest}, {0, n - 1}, {n / 2, n / 3}};
      for (const double t : {std::nextafter(size, 0.0), size, std::nextafter(size, 10.0), size / 2, 2 * size, min_size,
                             std::nextafter(min_size, 10.0), 2.0, 0.0}) {
        const auto below = [t](double h) { return h < t; };
        const auto at_most = [t](double h) { return h <= t; };
        for (const auto& hints : hint_sets) {
          EXPECT_EQ(f.size_passes(q, hints, below), size < t) << q[0] << " " << t;
          EXPECT_EQ(f.size_passes(q, hints, at_most), size <= t) << q[0] << " " << t;
        }
      }
    }
  }
  // No source: the global size decides.
  const SizeField none = SizeField::from_sources({}, 10, 0, 0.2);
  EXPECT_TRUE(none.size_passes({1, 2, 3}, {}, [](double h) { return h <= 10; }));
  EXPECT_FALSE(none.size_passes({1, 2, 3}, {}, [](double h) { return h < 10; }));
}

// A closed box skin of two triangles per face, faces 0..5 as -z, +z, -y, +y, -x, +x.
Skin box_skin(double lx, double ly, double lz) {
  Skin s;
  for (int i = 0; i < 8; ++i) s.points.push_back({lx * (i & 1), ly * ((i >> 1) & 1), lz * ((i >> 2) & 1)});
  const std::uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (std::uint32_t f = 0; f < 6; ++f) {
    const auto& q = quads[f];
    s.triangles.push_back({q[0], q[1], q[2]});
    s.triangles.push_back({q[0], q[2], q[3]});
    s.triangle_faces.insert(s.triangle_faces.end(), {f, f});
  }
  s.face_count = 6;
  s.curvature.assign(8, 0.0);
  return s;
}

TEST(SizeField, ThinWallsRefineAcrossTheirThickness) {
  MeshOptions o;
  o.size = 10;
  o.grading = 0.3;
  o.curvature = 2;
  o.thin_layers = 2;
  const Skin plate = box_skin(40, 40, 2);
  const SizeField f = SizeField::build(plate, o);
  // Rays of up to 20 hit the opposite face at 2: size 1 on both faces.
  for (const Point q : {Point{20, 20, 0}, Point{20, 20, 2}, Point{20, 20, 1}}) {
    EXPECT_GE(f.size_at(q), 1);
    EXPECT_LT(f.size_at(q), 2.5);  // samples lie within about 3.3 of each other
  }

  o.thin_layers = 0;
  const SizeField off = SizeField::build(plate, o);
  EXPECT_EQ(off.size_at({20, 20, 1}), 10);
}

TEST(SizeField, GapsBetweenFacingFacesRefine) {
  // Two boxes 3 apart, as one skin: the facing faces see each other within 10 / 1.5.
  Skin two = box_skin(10, 10, 10);
  const Skin other = box_skin(10, 10, 10);
  const auto offset = static_cast<std::uint32_t>(two.points.size());
  for (Point p : other.points) {
    p[0] += 13;
    two.points.push_back(p);
  }
  for (std::size_t t = 0; t < other.triangles.size(); ++t) {
    const auto& tri = other.triangles[t];
    two.triangles.push_back({tri[0] + offset, tri[1] + offset, tri[2] + offset});
    two.triangle_faces.push_back(other.triangle_faces[t] + 6);
  }
  two.face_count = 12;
  two.curvature.assign(16, 0.0);
  MeshOptions o;
  o.size = 10;
  o.thin_layers = 0;
  const SizeField f = SizeField::build(two, o);
  for (const Point q : {Point{10, 5, 5}, Point{13, 5, 5}}) {
    EXPECT_GE(f.size_at(q), 4.5);
    EXPECT_LT(f.size_at(q), 5.5);
  }
  EXPECT_EQ(f.size_at({-20, 5, 5}), 10);
}

TEST(SizeField, CurvatureFromTheKernelOrFromNormals) {
  MeshOptions o;
  o.size = 10;
  o.curvature = 2;
  o.thin_layers = 0;
  // A ring of quads around a cylinder of radius 10 and height 20, on one face.
  Skin s;
  const int n = 64;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    s.points.push_back({10 * std::cos(a), 10 * std::sin(a), 0});
    s.points.push_back({10 * std::cos(a), 10 * std::sin(a), 20});
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t j = (i + 1) % n;
    s.triangles.push_back({2 * i, 2 * j, 2 * j + 1});
    s.triangles.push_back({2 * i, 2 * j + 1, 2 * i + 1});
    s.triangle_faces.insert(s.triangle_faces.end(), {0, 0});
  }
  s.face_count = 1;
  s.curvature.assign(s.points.size(), 0.1);
  const SizeField kernel = SizeField::build(s, o);
  EXPECT_NEAR(kernel.size_at({10, 0, 0}), 5, 0.35);
  EXPECT_NEAR(kernel.size_at({10, 0, 10}), 8, 0.35);  // 10 from both rims

  s.curvature.clear();
  const SizeField normals = SizeField::build(s, o);
  EXPECT_NEAR(normals.size_at({10, 0, 0}), 5, 0.6);

  o.curvature = 0;
  EXPECT_EQ(SizeField::build(s, o).size_at({10, 0, 0}), 10);
}

TEST(SizeField, LocalFaceSizesAreNotRaised) {
  MeshOptions o;
  o.size = 10;
  o.thin_layers = 0;
  o.local_face_sizes = {{1, 0.05}};  // below size / 50
  const SizeField f = SizeField::build(box_skin(1, 1, 1), o);
  EXPECT_NEAR(f.size_at({0.5, 0.5, 1}), 0.05, 0.3 * 0.05);
  EXPECT_GT(f.size_at({0.5, 0.5, 0}), 0.2);
}

}  // namespace
}  // namespace vx::quorlax
