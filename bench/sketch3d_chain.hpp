#pragma once
// The 3D sketch chain of the solve and drag benchmarks: 300 points, point 0 fixed, every segment 10 long
// and every pair of segments at 150°, starting from positions a little off.
#include <array>
#include <cmath>
#include <vector>

#include "doc-model/edits/sketch3d_edit.hpp"

namespace vx::bench::sketch3d_chain {

constexpr int kPoints = 300;
constexpr double kLength = 10.0;
constexpr double kAngle = 150.0;

// A zig-zag that meets every relation (segments turning by 30° one way, then the other), each point
// then moved off it by up to half a unit, so that both solvers have the same way back to do.
inline std::vector<std::array<double, 3>> start_positions() {
  const double turn = (180.0 - kAngle) * 3.14159265358979323846 / 180.0;
  std::vector<std::array<double, 3>> p{{0, 0, 0}};
  for (int i = 1; i < kPoints; ++i) {
    const double a = (i % 2 == 0) ? turn : 0.0;
    const auto& q = p.back();
    p.push_back({q[0] + kLength * std::cos(a), q[1] + kLength * std::sin(a), 0.0});
  }
  for (int i = 1; i < kPoints; ++i) {
    p[i][0] += 0.5 * std::sin(i * 1.3);
    p[i][1] += 0.5 * std::cos(i * 0.7);
    p[i][2] += 0.5 * std::sin(i * 2.1);
  }
  return p;
}

inline vx::doc::Sketch3dFeature chain() {
  namespace c3 = vx::doc::constraint3d;
  vx::doc::Sketch3dFeature s;
  for (const auto& q : start_positions()) vx::doc::add_point3d(s, q);
  for (int i = 0; i + 1 < kPoints; ++i)
    vx::doc::add_curve3d(s, vx::doc::Curve3dKind::Line, {std::size_t(i), std::size_t(i + 1)});
  vx::doc::add_relation3d(s, c3::Fixed{0, s.points[0].position});
  for (int i = 0; i + 1 < kPoints; ++i)
    vx::doc::add_relation3d(s, c3::Distance{std::size_t(i), std::size_t(i + 1), kLength});
  for (int i = 0; i + 2 < kPoints; ++i)
    vx::doc::add_relation3d(s, c3::Angle{std::size_t(i), std::size_t(i + 1), 180.0 - kAngle});
  return s;
}

}  // namespace vx::bench::sketch3d_chain
