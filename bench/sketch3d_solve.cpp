// A 3D sketch chain of 300 points: point 0 fixed, every segment 10 long and every pair of segments at 150°,
// starting from positions a little off. The same system is solved by libslvs when it is present.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/sketch3d/solve3d.hpp"

#ifdef VX_HAVE_SLVS
#include <slvs.h>
#endif

namespace {

constexpr int kPoints = 300;
constexpr double kLength = 10.0;
constexpr double kAngle = 150.0;

// A zig-zag that meets every relation (segments turning by 30° one way, then the other), each point
// then moved off it by up to half a unit, so that both solvers have the same way back to do.
std::vector<std::array<double, 3>> start_positions() {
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

vx::doc::Sketch3dFeature chain() {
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

void BM_Sketch3d_Chain300(benchmark::State& state) {
  const vx::doc::Sketch3dFeature plan = chain();
  for (auto _ : state) {
    vx::doc::Sketch3dFeature s = plan;
    const auto report = vx::features::solve_sketch3d_points(s, {}, {});
    benchmark::DoNotOptimize(s.points.data());
    if (!report || !report->unsatisfied.empty()) state.SkipWithError("the 3D sketch did not solve");
  }
}
BENCHMARK(BM_Sketch3d_Chain300)->Unit(benchmark::kMillisecond);

#ifdef VX_HAVE_SLVS
// Points in 3D (no work plane); point 0 in the fixed group 1, the rest in group 2.
struct SlvsChain {
  std::vector<Slvs_Param> params;
  std::vector<Slvs_Entity> entities;
  std::vector<Slvs_Constraint> constraints;
  std::vector<Slvs_hConstraint> failed;

  SlvsChain() {
    Slvs_hParam ph = 1;
    Slvs_hEntity eh = 1;
    std::vector<Slvs_hEntity> points, lines;
    int i = 0;
    for (const auto& q : start_positions()) {
      const Slvs_hGroup g = i++ == 0 ? 1 : 2;
      for (double v : q) params.push_back(Slvs_MakeParam(ph++, g, v));
      entities.push_back(Slvs_MakePoint3d(eh, g, ph - 3, ph - 2, ph - 1));
      points.push_back(eh++);
    }
    for (int k = 0; k + 1 < kPoints; ++k) {
      entities.push_back(Slvs_MakeLineSegment(eh, 2, SLVS_FREE_IN_3D, points[k], points[k + 1]));
      lines.push_back(eh++);
    }
    Slvs_hConstraint ch = 1;
    for (int k = 0; k + 1 < kPoints; ++k)
      constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_PT_PT_DISTANCE, SLVS_FREE_IN_3D, kLength, points[k],
                                                points[k + 1], 0, 0));
    for (int k = 0; k + 2 < kPoints; ++k)
      constraints.push_back(
          Slvs_MakeConstraint(ch++, 2, SLVS_C_ANGLE, SLVS_FREE_IN_3D, 180.0 - kAngle, 0, 0, lines[k], lines[k + 1]));
    failed.resize(constraints.size());
  }

  int solve(std::vector<Slvs_Param>& p) {
    Slvs_System sys;
    std::memset(&sys, 0, sizeof(sys));
    sys.param = p.data();
    sys.params = int(p.size());
    sys.entity = entities.data();
    sys.entities = int(entities.size());
    sys.constraint = constraints.data();
    sys.constraints = int(constraints.size());
    sys.failed = failed.data();
    sys.faileds = int(failed.size());
    sys.calculateFaileds = 0;
    Slvs_Solve(&sys, 2);
    return sys.result;
  }
};

void BM_Slvs_Chain300(benchmark::State& state) {
  SlvsChain s;
  for (auto _ : state) {
    std::vector<Slvs_Param> p = s.params;
    const int result = s.solve(p);
    benchmark::DoNotOptimize(p.data());
    if (result != SLVS_RESULT_OKAY)
      state.SkipWithError(("libslvs did not solve: result " + std::to_string(result)).c_str());
  }
}
BENCHMARK(BM_Slvs_Chain300)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
