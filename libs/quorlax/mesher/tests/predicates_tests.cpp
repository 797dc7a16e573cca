#include <gtest/gtest.h>
#include <gmpxx.h>

#include <cmath>
#include <random>

#include "quorlax/mesher/predicates.hpp"

namespace vx::quorlax {
namespace {

// Exact references in rational arithmetic: every double is a rational, so these signs are exact.
int sign(const mpq_class& q) { return sgn(q); }
int sign(double v) { return (v > 0) - (v < 0); }

mpq_class det3(const mpq_class m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

int orient_reference(const Point& a, const Point& b, const Point& c, const Point& d) {
  mpq_class m[3][3];
  const Point* rows[3] = {&b, &c, &d};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) m[r][k] = mpq_class((*rows[r])[k]) - mpq_class(a[k]);
  }
  return sign(det3(m));
}

// Sign of the lifted determinant, oriented so that "inside a positive tetrahedron" is positive.
int insphere_reference(const Point& a, const Point& b, const Point& c, const Point& d, const Point& e) {
  mpq_class r[4][4];
  const Point* p[4] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i) {
    mpq_class l = 0;
    for (int k = 0; k < 3; ++k) {
      r[i][k] = mpq_class((*p[i])[k]) - mpq_class(e[k]);
      l += r[i][k] * r[i][k];
    }
    r[i][3] = l;
  }
  // Laplace expansion along the last column.
  mpq_class det = 0;
  for (int i = 0; i < 4; ++i) {
    mpq_class minor[3][3];
    for (int row = 0, mr = 0; row < 4; ++row) {
      if (row == i) continue;
      for (int k = 0; k < 3; ++k) minor[mr][k] = r[row][k];
      ++mr;
    }
    const mpq_class term = r[i][3] * det3(minor);
    det += ((i + 3) % 2 == 0) ? term : mpq_class(-term);
  }
  return -sign(det);
}

const Point o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

TEST(Orient3d, SignsOfSimpleTetrahedra) {
  EXPECT_GT(orient3d(o, x, y, z), 0);
  EXPECT_LT(orient3d(x, o, y, z), 0);
  EXPECT_LT(orient3d(o, y, x, z), 0);
  EXPECT_LT(orient3d(o, x, z, y), 0);
  EXPECT_EQ(orient3d(o, x, y, {0.3, 0.7, 0}), 0);  // coplanar: the exact path decides
  EXPECT_EQ(orient3d(o, o, y, z), 0);
}

TEST(Orient3d, NearlyCoplanarPointsAgreeWithTheRationalReference) {
  // Point d displaced from the plane z = h by one unit in the last place, at several magnitudes.
  for (double m : {1.0, 1e-10, 1e10, 1e15}) {
    const double h = 3 * m;
    const Point a{m, 0, h}, b{0, m, h}, c{-m, -m, h};
    const Point up{0.25 * m, 0.25 * m, std::nextafter(h, INFINITY)};
    const Point down{0.25 * m, 0.25 * m, std::nextafter(h, -INFINITY)};
    EXPECT_GT(orient3d(a, b, c, up), 0) << m;
    EXPECT_LT(orient3d(a, b, c, down), 0) << m;
  }
  // Points rounded onto a tilted plane, with large offsets: the float determinant is noise.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  int exact_zero = 0;
  for (int i = 0; i < 2000; ++i) {
    Point p[4];
    for (auto& q : p) {
      q[0] = 1e15 + u(rng);
      q[1] = 1e15 + u(rng);
      q[2] = 0.1 * q[0] + 0.3 * q[1];
    }
    if (i % 2) p[3] = {p[0][0], p[1][1], 0.1 * p[0][0] + 0.3 * p[1][1]};
    const int ref = orient_reference(p[0], p[1], p[2], p[3]);
    exact_zero += ref == 0;
    ASSERT_EQ(sign(orient3d(p[0], p[1], p[2], p[3])), ref) << i;
  }
  EXPECT_GT(exact_zero, 0);
}

TEST(Insphere, SignsAroundTheUnitTetrahedron) {
  EXPECT_GT(insphere(o, x, y, z, {0.25, 0.25, 0.25}), 0);
  EXPECT_LT(insphere(o, x, y, z, {2, 2, 2}), 0);
  EXPECT_LT(insphere(x, o, y, z, {0.25, 0.25, 0.25}), 0);  // negatively oriented: signs turn
  EXPECT_GT(insphere(x, o, y, z, {2, 2, 2}), 0);
  EXPECT_EQ(insphere(o, x, y, z, {1, 1, 1}), 0);  // all five on the sphere of the unit cube
}

TEST(Insphere, NearlyCosphericalPointsAgreeWithTheRationalReference) {
  // Integer points on the sphere of radius 15 around a centre, moved by a unit in the last place.
  const Point on[] = {{15, 0, 0}, {0, 15, 0}, {0, 0, 15}, {-9, -12, 0}, {5, 10, 10}, {-10, 5, -10}, {2, -14, 5}};
  for (double offset : {0.0, 1e8, 0.5}) {
    auto at = [&](const Point& p) { return Point{p[0] + offset, p[1] + offset, p[2] + offset}; };
    const Point a = at(on[0]), b = at(on[1]), c = at(on[2]), d = at(on[3]);
    for (int k = 4; k < 7; ++k) {
      const Point e = at(on[k]);
      for (int dir : {-1, 0, 1}) {
        Point q = e;
        if (dir != 0) q[0] = std::nextafter(q[0], dir * INFINITY);
        const int ref = insphere_reference(a, b, c, d, q);
        EXPECT_EQ(sign(insphere(a, b, c, d, q)), ref) << offset << " " << k << " " << dir;
        EXPECT_EQ(sign(insphere(b, a, c, d, q)), -ref);
        if (dir == 0 && offset != 0.5) {
          EXPECT_EQ(ref, 0);
        }
      }
    }
  }
  // Random near-cospherical points rounded from exact sphere positions: away from the origin, where
  // the coordinate differences are exact, and around it, where coordinates of every magnitude make
  // them inexact; the last point also a unit in the last place off its rounded position.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(0, 2 * M_PI);
  for (const Point centre : {Point{1e3, -2e3, 7}, Point{0, 0, 0}, Point{0.5, -1e-3, 2}}) {
    int decided = 0;
    for (int i = 0; i < 1500; ++i) {
      Point p[5];
      for (auto& q : p) {
        const double t = u(rng), s = u(rng);
        q = {centre[0] + std::cos(t) * std::sin(s), centre[1] + std::sin(t) * std::sin(s), centre[2] + std::cos(s)};
      }
      if (i % 3) p[4][i % 3] = std::nextafter(p[4][i % 3], i % 2 ? INFINITY : -INFINITY);
      const int ref = insphere_reference(p[0], p[1], p[2], p[3], p[4]);
      decided += ref != 0;
      ASSERT_EQ(sign(insphere(p[0], p[1], p[2], p[3], p[4])), ref) << centre[0] << " " << i;
      ASSERT_EQ(sign(insphere(p[1], p[0], p[2], p[3], p[4])), -ref) << centre[0] << " " << i;
    }
    EXPECT_GT(decided, 0);
  }
}

// Points of a flat face along each axis, at offsets where the float determinants are noise: on the plane
// (exactly zero), and with the last point one unit in the last place off it (the exact sign).
TEST(Predicates, PointsOnAPlaneAcrossAnAxisAgreeWithTheRationalReference) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int axis = 0; axis < 3; ++axis) {
    for (const double offset : {0.0, 1e3, 1e12}) {
      int off_plane = 0;
      for (int i = 0; i < 300; ++i) {
        Point p[5];
        for (auto& q : p) {
          for (int k = 0; k < 3; ++k) q[k] = offset + u(rng);
          q[axis] = offset + 0.5;
        }
        const int nudge = i % 3 - 1;  // -1, 0 or +1 ulp for the last point
        if (nudge != 0) {
          p[4][axis] = std::nextafter(p[4][axis], nudge * INFINITY);
          p[3][axis] = i % 2 ? p[4][axis] : p[3][axis];
        }
        off_plane += nudge != 0;
        ASSERT_EQ(sign(orient3d(p[0], p[1], p[2], p[3])), orient_reference(p[0], p[1], p[2], p[3]))
            << axis << " " << offset << " " << i;
        ASSERT_EQ(sign(orient3d(p[1], p[2], p[3], p[4])), orient_reference(p[1], p[2], p[3], p[4]))
            << axis << " " << offset << " " << i;
        ASSERT_EQ(sign(insphere(p[0], p[1], p[2], p[3], p[4])), insphere_reference(p[0], p[1], p[2], p[3], p[4]))
            << axis << " " << offset << " " << i;
      }
      EXPECT_GT(off_plane, 0);
    }
  }
  const Point a{0, 0, 2}, b{1, 0, 2}, c{0, 1, 2};
  EXPECT_EQ(orient3d(a, b, c, {0.3, 0.3, 2}), 0);
  EXPECT_EQ(insphere(a, b, c, {0.7, 0.6, 2}, {0.2, 0.9, 2}), 0);
}

}  // namespace
}  // namespace vx::quorlax
