// A 3D sketch chain of 300 points: point 0 fixed, every segment 10 long and every pair of segments at 150°,
// starting from positions a little off. The same system is solved by libslvs when it is present, in
// timed pairs whose first side alternates (wall clock, medians reported), both results checked against
// the relations and compared: how far each side moved the points, and how far apart the solutions are.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/sketch3d/solve3d.hpp"

#include "paired.hpp"
#include "sketch3d_chain.hpp"

#ifdef VX_HAVE_SLVS
#include <slvs.h>
#endif

namespace {

using namespace vx::bench::sketch3d_chain;

// Solves a fresh copy of the plan on each iteration, because the solver writes the solved
// positions into the sketch it is given; solving the same sketch again would start from its own
// answer. The copy falls inside the timed loop, so its cost is part of the figure.
void BM_Sketch3d_Chain300(benchmark::State& state) {
  const vx::doc::Sketch3dFeature plan = chain();
  for (auto _ : state) {
    vx::doc::Sketch3dFeature s = plan;
    const auto report = vx::features::solve_sketch3d_points(s, {}, {});
    benchmark::DoNotOptimize(s.points.data());
    // A missing report and a report that lists unsatisfied relations both count as a failure, so
    // no time is shown for a chain that was not solved.
    if (!report || !report->unsatisfied.empty()) state.SkipWithError("the 3D sketch did not solve");
  }
}
BENCHMARK(BM_Sketch3d_Chain300)->Unit(benchmark::kMillisecond);

#ifdef VX_HAVE_SLVS
// Points in 3D (no work plane); point 0 in the fixed group 1, the rest in group 2.
struct SlvsChain {
  // The drawn coordinates, three per point in point order. They stay as drawn: callers copy them
  // and hand the copy to solve, which overwrites it.
  std::vector<Slvs_Param> params;
  std::vector<Slvs_Entity> entities;
  std::vector<Slvs_Constraint> constraints;
  // Room for one handle per constraint, lent to libslvs on each solve.
  std::vector<Slvs_hConstraint> failed;

  // Handles count up from 1, as libslvs reads 0 as none. Points come first, then lines, then
  // constraints, since each refers to the handles of those before it.
  SlvsChain() {
    Slvs_hParam ph = 1;
    Slvs_hEntity eh = 1;
    std::vector<Slvs_hEntity> points, lines;
    int i = 0;
    for (const auto& q : start_positions()) {
      // Only group 2 is solved, so putting point 0 in group 1 holds it still, as the Fixed
      // relation does in chain().
      const Slvs_hGroup g = i++ == 0 ? 1 : 2;
      for (double v : q) params.push_back(Slvs_MakeParam(ph++, g, v));
      // The inner loop has already moved ph past this point's three parameters: after the first
      // point ph is 4, so its handles are 1, 2 and 3.
      entities.push_back(Slvs_MakePoint3d(eh, g, ph - 3, ph - 2, ph - 1));
      points.push_back(eh++);
    }
    // lines[k] runs from point k to point k + 1; the angle constraints below rely on this index
    // and direction.
    for (int k = 0; k + 1 < kPoints; ++k) {
      entities.push_back(Slvs_MakeLineSegment(eh, 2, SLVS_FREE_IN_3D, points[k], points[k + 1]));
      lines.push_back(eh++);
    }
    // There are 299 lengths and 298 angles, 597 equations for the 897 coordinates of the 299 free
    // points. Many solutions are therefore valid, and the two solvers need not reach the same one.
    Slvs_hConstraint ch = 1;
    for (int k = 0; k + 1 < kPoints; ++k)
      constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_PT_PT_DISTANCE, SLVS_FREE_IN_3D, kLength, points[k],
                                                points[k + 1], 0, 0));
    // Both lines run forward along the chain, so the angle between their directions is the turn,
    // 180 - 150 = 30°, and not the 150° between the segments at their shared point.
    for (int k = 0; k + 2 < kPoints; ++k)
      constraints.push_back(
          Slvs_MakeConstraint(ch++, 2, SLVS_C_ANGLE, SLVS_FREE_IN_3D, 180.0 - kAngle, 0, 0, lines[k], lines[k + 1]));
    failed.resize(constraints.size());
  }

  // Solves in place: p goes in with the starting values and comes out with the solved ones.
  // Returns the libslvs result code.
  int solve(std::vector<Slvs_Param>& p) {
    Slvs_System sys;
    // Clearing the struct also leaves the dragged parameters at 0, so no point is favoured in the
    // solve.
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

  // Relies on the constructor's order of x, y, z per point. Testing i + 2 < size, with no
  // subtraction, also handles an empty vector.
  std::vector<std::array<double, 3>> positions(const std::vector<Slvs_Param>& p) const {
    std::vector<std::array<double, 3>> out;
    for (std::size_t i = 0; i + 2 < p.size(); i += 3) out.push_back({p[i].val, p[i + 1].val, p[i + 2].val});
    return out;
  }
};

using Points = std::vector<std::array<double, 3>>;

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The largest error of the chain's relations: lengths, and the angle between neighbouring segments
// in degrees.
double chain_error(const Points& p) {
  // Lengths and degrees share this one maximum, so the caller's limit of 1e-5 applies to both
  // units.
  double worst = 0.0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) worst = std::max(worst, std::abs(distance(p[i], p[i + 1]) - kLength));
  for (std::size_t i = 0; i + 2 < p.size(); ++i) {
    double dot = 0.0;
    for (int k = 0; k < 3; ++k) dot += (p[i + 1][k] - p[i][k]) * (p[i + 2][k] - p[i + 1][k]);
    // Rounding can push the cosine of nearly straight segments just past 1, where acos would give
    // NaN; the clamp prevents that.
    const double cosine = std::clamp(dot / (distance(p[i], p[i + 1]) * distance(p[i + 1], p[i + 2])), -1.0, 1.0);
    worst = std::max(worst, std::abs(std::acos(cosine) * 180.0 / 3.14159265358979323846 - (180.0 - kAngle)));
  }
  return worst;
}

// Each side solves once untimed and must pass the relation check before any pair is timed, so a
// fast but wrong result is not reported.
void BM_Pair_Chain300(benchmark::State& state) {
  const vx::doc::Sketch3dFeature plan = chain();
  SlvsChain slvs;
  vx::doc::Sketch3dFeature solved = plan;
  const auto report = vx::features::solve_sketch3d_points(solved, {}, {});
  std::vector<Slvs_Param> p = slvs.params;
  const int result = slvs.solve(p);
  if (!report || !report->unsatisfied.empty()) return state.SkipWithError("ours: not solved");
  if (result != SLVS_RESULT_OKAY)
    return state.SkipWithError(("libslvs: not solved, result " + std::to_string(result)).c_str());
  const Points drawn = start_positions(), theirs = slvs.positions(p);
  Points ours;
  for (const auto& q : solved.points) ours.push_back(q.position);
  if (!(chain_error(ours) < 1e-5)) return state.SkipWithError("ours: relations not met");
  if (!(chain_error(theirs) < 1e-5)) return state.SkipWithError("libslvs: relations not met");
  // The moves are sums over all points, while diff is the largest gap at a single point. None of
  // them is tested against a limit, since the chain leaves freedom for different solutions.
  double mo = 0.0, mt = 0.0, diff = 0.0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    mo += distance(drawn[i], ours[i]);
    mt += distance(drawn[i], theirs[i]);
    diff = std::max(diff, distance(ours[i], theirs[i]));
  }
  // Each side copies its own starting data inside the timed call, so both pay for a copy and the
  // step between pairs can be empty.
  auto run_ours = [&] {
    vx::doc::Sketch3dFeature s = plan;
    benchmark::DoNotOptimize(vx::features::solve_sketch3d_points(s, {}, {}));
  };
  auto run_theirs = [&] {
    std::vector<Slvs_Param> q = slvs.params;
    benchmark::DoNotOptimize(slvs.solve(q));
  };
  vx::bench::pair_counters(state, vx::bench::time_pairs(state, run_ours, run_theirs, [] {}), "slvs", true);
  state.counters["ours_move"] = mo;
  state.counters["slvs_move"] = mt;
  state.counters["max_diff"] = diff;
}
BENCHMARK(BM_Pair_Chain300)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
#endif

}  // namespace
