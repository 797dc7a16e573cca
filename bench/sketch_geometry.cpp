// Sketch geometry timings. Pairs: every pair among 2,000 mixed curves (lines, circles, arcs, ellipses,
// conics, splines scattered over a 200 x 200 field) through intersect_curves; the counter is the
// time per pair. Tools: one trim, break or extend on a sketch of 500 mixed entities, timed per call
// (the sketch is restored between calls outside the timing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "sketch/edit/arc_trim.hpp"
#include "sketch/edit/break_tool.hpp"
#include "sketch/edit/circle_trim.hpp"
#include "sketch/edit/conic_trim.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/edit/ellipse_trim.hpp"
#include "sketch/geometry/intersect.hpp"
#include "sketch/edit/line_edit.hpp"
#include "sketch/model/model.hpp"
#include "sketch/edit/spline_trim.hpp"

namespace {

using namespace vx::sketch;
constexpr double kPi = std::numbers::pi;

// `count` entities cycling through the six kinds, sizes 5 to 30, in a field `side` wide.
Sketch mixed_sketch(std::size_t count, double side, unsigned seed) {
  // A fixed seed gives the same sketch on every run. The standard does not fix the output of
  // uniform_real_distribution, so another standard library may give different curves and counters.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> at(0.0, side), size(5.0, 30.0), angle(0.0, 2 * kPi);
  Sketch s = empty_sketch();
  for (std::size_t i = 0; i < count; ++i) {
    // Four numbers are drawn for every entity, whether its kind uses them all or not. Drawing more
    // or fewer for one kind would change every entity after it.
    const double x = at(rng), y = at(rng), r = size(rng), a = angle(rng);
    // Entity n of kind k comes from i = 6n + k, so the third line is made at i = 12. With 2,000
    // entities there are 334 lines, 334 circles and 333 of each other kind.
    switch (i % 6) {
      case 0:
        // The two add_point calls are arguments of one call and may run in either order, so point
        // ids can differ between compilers while the line's ends stay the same.
        add_line(s, add_point(s, x, y), add_point(s, x + r * std::cos(a), y + r * std::sin(a)));
        break;
      case 1:
        // Here r is the full width, so circles are 5 to 30 across; the arcs below use the same
        // half.
        add_circle(s, add_point(s, x, y), r / 2);
        break;
      case 2:
        add_arc(s, add_point(s, x, y), r / 2, a, a + 2.5);
        break;
      case 3:
        // The second point is r / 2 from the first, and the length r / 5 is always shorter than
        // that.
        s.ellipses.push_back(Ellipse{add_point(s, x, y), add_point(s, x + r * std::cos(a) / 2, y + r * std::sin(a) / 2),
                                     r / 5, false, std::nullopt});
        break;
      case 4:
        s.conics.push_back(Conic{add_point(s, x, y), add_point(s, x + r, y), add_point(s, x + r / 2, y + r / 2), 0.4, false});
        break;
      default: {
        std::vector<PointId> pts;
        // Five points spaced r / 4 apart span a width of r, with heights within r / 4 of y.
        for (int k = 0; k < 5; ++k) pts.push_back(add_point(s, x + k * r / 4, y + std::sin(a + k) * r / 4));
        add_spline(s, pts);
        break;
      }
    }
  }
  return s;
}

void BM_IntersectAllPairs(benchmark::State& state) {
  const Sketch s = mixed_sketch(2000, 200.0, 7);
  std::vector<CurveGeometry> curves;
  // Curves that yield no geometry are left out, so the "curves" counter can be below 2,000.
  for (const PathCurve& c : sketch_curves(s))
    if (auto g = curve_geometry(s, c)) curves.push_back(std::move(*g));
  std::size_t crossings = 0, pairs = 0;
  for (auto _ : state) {
    // Starting j at i + 1 takes each pair once and no curve with itself: 2,000 curves make
    // 1,999,000 pairs.
    for (std::size_t i = 0; i < curves.size(); ++i)
      for (std::size_t j = i + 1; j < curves.size(); ++j) {
        crossings += intersect_curves(curves[i], curves[j]).size();
        ++pairs;
      }
    benchmark::DoNotOptimize(crossings);
  }
  state.counters["curves"] = static_cast<double>(curves.size());
  // The inverted rate is elapsed time divided by pairs, in seconds: 1,999,000 pairs in 2 s would
  // show about 1 µs.
  state.counters["per_pair"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["crossings"] = static_cast<double>(crossings) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IntersectAllPairs)->Unit(benchmark::kSecond)->Iterations(1);

// A tool call on a copy of the 500-entity sketch; the pick is the middle of the first entity of the
// kind that the tool changes.
template <class Tool>
void run_tool(benchmark::State& state, Tool&& tool) {
  // 500 entities on a 100 x 100 field are as dense as the 2,000 on 200 x 200: 0.05 per unit of
  // area.
  const Sketch base = mixed_sketch(500, 100.0, 11);
  std::size_t changed = 0;
  for (auto _ : state) {
    // The tool edits the sketch, so each call needs a fresh copy, made while the clock is stopped.
    state.PauseTiming();
    Sketch s = base;
    state.ResumeTiming();
    // Every call meets the same sketch, so a "changed" counter of 0 means that the time is that of
    // a call which did nothing.
    changed += tool(s) ? 1 : 0;
    benchmark::DoNotOptimize(s);
  }
  state.counters["changed"] = static_cast<double>(changed) / static_cast<double>(state.iterations());
}

// The point halfway through the parameter range, which need not be halfway along the length. The
// curve must have geometry, as the optional is read without a test. The trim benchmarks call this
// inside the timed part, so its cost is included.
DVec2 middle(const Sketch& s, const PathCurve& c) {
  const CurveGeometry g = *curve_geometry(s, c);
  const auto [lo, hi] = curve_param_range(g);
  return curve_point(g, (lo + hi) / 2);
}

void BM_TrimLine(benchmark::State& state) {
  run_tool(state, [](Sketch& s) {
    const LineId l{2};
    const DVec2 p = middle(s, path_curve::Line{l});
    return trim_line(s, l, p.x, p.y);
  });
}
void BM_TrimCircle(benchmark::State& state) {
  run_tool(state, [](Sketch& s) {
    const DVec2 p = middle(s, path_curve::Circle{CircleId{0}});
    return trim_circle(s, CircleId{0}, p.x, p.y);
  });
}
void BM_TrimArc(benchmark::State& state) {
  run_tool(state, [](Sketch& s) {
    const DVec2 p = middle(s, path_curve::Arc{ArcId{0}});
    return trim_arc(s, ArcId{0}, p.x, p.y).has_value();
  });
}
void BM_TrimSpline(benchmark::State& state) {
  run_tool(state, [](Sketch& s) {
    const DVec2 p = middle(s, path_curve::Spline{SplineId{0}});
    return trim_spline(s, SplineId{0}, p.x, p.y).has_value();
  });
}
void BM_TrimEllipse(benchmark::State& state) {
  run_tool(state, [](Sketch& s) {
    const DVec2 p = middle(s, path_curve::Ellipse{EllipseId{0}});
    return trim_ellipse(s, EllipseId{0}, p.x, p.y);
  });
}
void BM_TrimConic(benchmark::State& state) {
  run_tool(state, [](Sketch& s) {
    const DVec2 p = middle(s, path_curve::Conic{ConicId{0}});
    return trim_conic(s, ConicId{0}, p.x, p.y).has_value();
  });
}
// Unlike the trims, this call takes no pick point, so nothing but the break itself is timed.
void BM_BreakLine(benchmark::State& state) {
  run_tool(state, [](Sketch& s) { return break_curve(s, path_curve::Line{LineId{2}}).has_value(); });
}
void BM_ExtendLine(benchmark::State& state) {
  run_tool(state, [](Sketch& s) {
    const Line& l = s.lines[2];
    // The pick is the line's end b instead of its middle. It is copied out because the call may
    // change the sketch's points.
    const DVec2 b = s.points[l.b.index].pos;
    return extend_line(s, LineId{2}, b.x, b.y);
  });
}
BENCHMARK(BM_TrimLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrimCircle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrimArc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrimSpline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrimEllipse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrimConic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreakLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtendLine)->Unit(benchmark::kMicrosecond);

}  // namespace
