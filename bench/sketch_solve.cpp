// Sketch solve timings: 500 independent fully dimensioned rectangles; open chains of 100, 300 and
// 1,000 segments (3 constraints per segment) and one drag step on the chain of 100; a closed profile
// of 100 segments, whose last point meets the first, as most real profiles do; and a staircase of
// lines and tangent fillet arcs with 1,004 constraints (lengths, radii, tangencies, coincidences).
// With libslvs the same sketches are solved by SolveSpace's solver too, in timed pairs whose first
// side alternates; each pair benchmark reports the medians, how far each side moved the drawn points
// and how far apart the two solutions are, both checked against the constraints. Two spline sketches
// have no peer: 30 points held on a 60-point interpolated spline, and a spline held by its ends and
// end tangents. The long polylines are also stopped part-way, as a cancelled call stops them, and the
// time from the stop to the solve's return is reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "sketch/model/model.hpp"
#include "sketch/solve/solve.hpp"

#include "paired.hpp"

#ifdef VX_HAVE_SLVS
#include <slvs.h>
#endif

namespace {

using namespace vx::sketch;
using namespace vx::sketch::kind;

// A neutral description both solvers are built from.
struct SketchPlan {
  struct P {
    double x, y;
    bool fixed;
  };
  struct A {
    std::size_t center, start, end;  // points; counter-clockwise from start to end
  };
  enum class K { Coincident, Length, Horizontal, Vertical, Radius, Tangent };
  struct C {
    K kind;
    std::size_t a, b;  // points; the line for Length/Horizontal/Vertical; the arc for Radius; arc and line for Tangent
    double v;
    bool at_end = false;  // Tangent: at the arc's end point, else at its start point
  };
  std::vector<P> points;
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::vector<A> arcs;
  std::vector<C> constraints;
};

// Each rectangle: an anchor point (fixed), four corners, sides horizontal and vertical, width and
// height, first corner on the anchor. Corners start off their solved places.
SketchPlan rectangles(int count) {
  SketchPlan s;
  for (int i = 0; i < count; ++i) {
    double x = (i % 25) * 30.0, y = (i / 25) * 30.0, w = 10.0 + i % 7, h = 5.0 + i % 5;
    std::size_t anchor = s.points.size();
    s.points.push_back({x, y, true});
    std::size_t p0 = s.points.size();
    s.points.push_back({x + 0.4, y - 0.3, false});
    s.points.push_back({x + w * 1.2, y + 0.2, false});
    s.points.push_back({x + w * 1.1, y + h * 0.8, false});
    s.points.push_back({x - 0.2, y + h * 1.3, false});
    std::size_t l0 = s.lines.size();
    for (std::size_t k = 0; k < 4; ++k) s.lines.push_back({p0 + k, p0 + (k + 1) % 4});
    s.constraints.push_back({SketchPlan::K::Horizontal, l0, 0, 0});
    s.constraints.push_back({SketchPlan::K::Horizontal, l0 + 2, 0, 0});
    s.constraints.push_back({SketchPlan::K::Vertical, l0 + 1, 0, 0});
    s.constraints.push_back({SketchPlan::K::Vertical, l0 + 3, 0, 0});
    s.constraints.push_back({SketchPlan::K::Length, l0, 0, w});
    s.constraints.push_back({SketchPlan::K::Length, l0 + 1, 0, h});
    s.constraints.push_back({SketchPlan::K::Coincident, p0, anchor, 0});
  }
  return s;
}

// A staircase of segments, each with its own two end points joined to the previous segment's end by
// a coincidence: the anchor, n - 1 coincidences, n lengths and n horizontal or vertical relations.
// The drawing is stretched by 2% in x and squeezed by 2% in y, as a hand sketch is off scale.
SketchPlan chain(int segments) {
  SketchPlan s;
  s.points.push_back({0, 0, true});
  double x = 0, y = 0;
  for (int i = 0; i < segments; ++i) {
    double len = 5.0 + i % 3;
    double nx = i % 2 == 0 ? x + len : x, ny = i % 2 == 0 ? y : y + len;
    double wobble = 0.15 * std::sin(i * 1.7);
    std::size_t a = s.points.size();
    s.points.push_back({x + wobble, y - wobble, false});
    s.points.push_back({nx * 1.02 + wobble, ny * 0.98 - wobble, false});
    s.lines.push_back({a, a + 1});
    if (i == 0) s.constraints.push_back({SketchPlan::K::Coincident, a, 0, 0});
    else s.constraints.push_back({SketchPlan::K::Coincident, a, a - 1, 0});
    s.constraints.push_back({SketchPlan::K::Length, std::size_t(i), 0, len});
    s.constraints.push_back({i % 2 == 0 ? SketchPlan::K::Horizontal : SketchPlan::K::Vertical, std::size_t(i), 0, 0});
    x = nx;
    y = ny;
  }
  return s;
}

// A square of 4 x 25 segments of length 4, each joined to the previous end, horizontal or vertical,
// and the last end coincident with the first start. One length per direction is left to the closure,
// so that the profile is held exactly, without a redundant equation.
SketchPlan closed_profile() {
  SketchPlan s;
  s.points.push_back({0, 0, true});
  const double dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  double x = 0, y = 0;
  for (int i = 0; i < 100; ++i) {
    const double* d = dirs[i / 25];
    double nx = x + 4.0 * d[0], ny = y + 4.0 * d[1];
    double wobble = 0.15 * std::sin(i * 1.7);
    std::size_t a = s.points.size();
    s.points.push_back({x + wobble, y - wobble, false});
    s.points.push_back({nx + 0.3 * wobble, ny - 0.2 * wobble, false});
    s.lines.push_back({a, a + 1});
    s.constraints.push_back({SketchPlan::K::Coincident, a, i == 0 ? 0 : a - 1, 0});
    if (i != 74 && i != 99) s.constraints.push_back({SketchPlan::K::Length, std::size_t(i), 0, 4.0});
    s.constraints.push_back({d[1] == 0 ? SketchPlan::K::Horizontal : SketchPlan::K::Vertical, std::size_t(i), 0, 0});
    x = nx;
    y = ny;
  }
  s.constraints.push_back({SketchPlan::K::Coincident, s.points.size() - 1, 1, 0});
  return s;
}

// A staircase of lines rounded by tangent fillet arcs, every piece with points of its own: lines
// horizontal and vertical in turn with their lengths, each arc tangent to both its lines, its ends
// coincident with theirs, its radius given. `units` line-and-arc pairs and a last line: 7 units + 3
// constraints, 1,004 for 143. Points are drawn up to 0.2 off their solved places.
SketchPlan filleted_staircase(int units) {
  SketchPlan s;
  s.points.push_back({0, 0, true});
  using K = SketchPlan::K;
  double px = 0, py = 0;
  std::size_t counter = 0;
  auto point = [&](double x, double y) {
    const double w = 0.2 * std::sin(1.3 * double(counter)), v = 0.2 * std::cos(0.7 * double(counter));
    ++counter;
    s.points.push_back({x + w, y + v, false});
    return s.points.size() - 1;
  };
  std::size_t previous_end = 0;  // the point the next line starts on
  for (int i = 0; i <= units; ++i) {
    const bool horizontal = i % 2 == 0;
    const double len = 4.0 + i % 4;
    const double qx = horizontal ? px + len : px, qy = horizontal ? py : py + len;
    const std::size_t a = point(px, py), b = point(qx, qy);
    const std::size_t line = s.lines.size();
    s.lines.push_back({a, b});
    s.constraints.push_back({K::Coincident, a, previous_end, 0});
    s.constraints.push_back({horizontal ? K::Horizontal : K::Vertical, line, 0, 0});
    s.constraints.push_back({K::Length, line, 0, len});
    if (i == units) break;
    // From +x a left turn to +y (centre above, counter-clockwise from the line's end); from +y a
    // right turn to +x (centre to the right, counter-clockwise from the next line's start).
    const double r = 1.0 + 0.5 * (i % 3);
    const double cx = horizontal ? qx : qx + r, cy = horizontal ? qy + r : qy;
    const double rx = horizontal ? cx + r : cx, ry = horizontal ? cy : cy + r;
    const std::size_t c = point(cx, cy), q = point(qx, qy), e = point(rx, ry);
    const std::size_t arc = s.arcs.size();
    if (horizontal) s.arcs.push_back({c, q, e});
    else s.arcs.push_back({c, e, q});
    s.constraints.push_back({K::Coincident, q, b, 0});
    s.constraints.push_back({K::Radius, arc, 0, r});
    s.constraints.push_back({K::Tangent, arc, line, 0, !horizontal});
    s.constraints.push_back({K::Tangent, arc, line + 1, 0, horizontal});
    previous_end = e;
    px = rx;
    py = ry;
  }
  return s;
}

Sketch to_sketch(const SketchPlan& plan) {
  Sketch s = empty_sketch();
  std::size_t base = s.points.size();
  for (const auto& p : plan.points) {
    PointId id = add_point(s, p.x, p.y);
    s.points[id.index].fixed = p.fixed;
  }
  std::size_t lbase = s.lines.size();
  for (auto [a, b] : plan.lines) add_line(s, PointId(base + a), PointId(base + b));
  std::size_t abase = s.arcs.size();
  for (const auto& a : plan.arcs) {
    const auto& c = plan.points[a.center];
    const auto& p = plan.points[a.start];
    const auto& q = plan.points[a.end];
    s.arcs.push_back(Arc{PointId(base + a.center), std::hypot(p.x - c.x, p.y - c.y), std::atan2(p.y - c.y, p.x - c.x),
                         std::atan2(q.y - c.y, q.x - c.x), false});
    ArcId id(s.arcs.size() - 1);
    s.constraints.push_back(ArcEndpoint{PointId(base + a.start), id, ArcEnd::Start});
    s.constraints.push_back(ArcEndpoint{PointId(base + a.end), id, ArcEnd::End});
  }
  for (const auto& c : plan.constraints) {
    switch (c.kind) {
      case SketchPlan::K::Coincident:
        s.constraints.push_back(Coincident{PointId(base + c.a), PointId(base + c.b)});
        break;
      case SketchPlan::K::Length: s.constraints.push_back(Length{LineId(lbase + c.a), c.v}); break;
      case SketchPlan::K::Horizontal: s.constraints.push_back(Horizontal{LineId(lbase + c.a)}); break;
      case SketchPlan::K::Vertical: s.constraints.push_back(Vertical{LineId(lbase + c.a)}); break;
      case SketchPlan::K::Radius: s.constraints.push_back(ArcRadius{ArcId(abase + c.a), c.v}); break;
      case SketchPlan::K::Tangent:
        s.constraints.push_back(
            ArcTangent{ArcId(abase + c.a), c.at_end ? ArcEnd::End : ArcEnd::Start, LineId(lbase + c.b)});
        break;
    }
  }
  return s;
}

using Positions = std::vector<std::pair<double, double>>;

Positions drawn_positions(const SketchPlan& plan) {
  Positions out;
  for (const auto& p : plan.points) out.push_back({p.x, p.y});
  return out;
}

// The plan's points in a solved sketch made by to_sketch.
Positions our_positions(const Sketch& s, std::size_t count) {
  Positions out;
  const std::size_t base = s.points.size() - count;
  for (std::size_t i = 0; i < count; ++i) out.push_back({s.points[base + i].pos.x, s.points[base + i].pos.y});
  return out;
}

// The largest error of the plan's constraints at the given positions, measured the same way for
// both solvers: a result only counts when it holds the sketch.
double plan_error(const SketchPlan& plan, const Positions& at) {
  auto d = [&](std::size_t a, std::size_t b) {
    return std::hypot(at[b].first - at[a].first, at[b].second - at[a].second);
  };
  double worst = 0.0;
  for (const auto& a : plan.arcs) worst = std::max(worst, std::abs(d(a.center, a.start) - d(a.center, a.end)));
  for (const auto& c : plan.constraints) {
    double e = 0.0;
    switch (c.kind) {
      case SketchPlan::K::Coincident: e = d(c.a, c.b); break;
      case SketchPlan::K::Length: e = std::abs(d(plan.lines[c.a].first, plan.lines[c.a].second) - c.v); break;
      case SketchPlan::K::Horizontal:
        e = std::abs(at[plan.lines[c.a].second].second - at[plan.lines[c.a].first].second);
        break;
      case SketchPlan::K::Vertical:
        e = std::abs(at[plan.lines[c.a].second].first - at[plan.lines[c.a].first].first);
        break;
      case SketchPlan::K::Radius: e = std::abs(d(plan.arcs[c.a].center, plan.arcs[c.a].start) - c.v); break;
      case SketchPlan::K::Tangent: {
        const auto& arc = plan.arcs[c.a];
        const auto [la, lb] = plan.lines[c.b];
        const std::size_t p = c.at_end ? arc.end : arc.start;
        const double rx = at[p].first - at[arc.center].first, ry = at[p].second - at[arc.center].second;
        const double lx = at[lb].first - at[la].first, ly = at[lb].second - at[la].second;
        e = std::abs(rx * lx + ry * ly) / std::max(1e-300, std::hypot(rx, ry) * std::hypot(lx, ly));
        break;
      }
    }
    worst = std::max(worst, e);
  }
  return worst;
}

// How far a solve moved the points from where they were drawn: the sum of the distances and the
// largest one.
struct Movement {
  double total = 0.0, largest = 0.0;
};
Movement movement(const Positions& from, const Positions& to) {
  Movement m;
  for (std::size_t i = 0; i < from.size(); ++i) {
    const double d = std::hypot(to[i].first - from[i].first, to[i].second - from[i].second);
    m.total += d;
    m.largest = std::max(m.largest, d);
  }
  return m;
}

void solve_ours(benchmark::State& state, const SketchPlan& plan) {
  const Sketch start = to_sketch(plan);
  for (auto _ : state) {
    Sketch s = start;
    SolveReport r = solve_sketch(s);
    benchmark::DoNotOptimize(r);
    if (r.status != SolveStatus::Solved) state.SkipWithError("not solved");
  }
}

void BM_Ours_Rectangles500(benchmark::State& state) { solve_ours(state, rectangles(500)); }
void BM_Ours_Chain100(benchmark::State& state) { solve_ours(state, chain(100)); }

// The last point of the chain moves a little, then the sketch solves with the drag hint.
void BM_Ours_ChainDrag(benchmark::State& state) {
  Sketch solved = to_sketch(chain(100));
  SolveReport first = solve_sketch(solved);
  PointId last(solved.points.size() - 1);
  for (auto _ : state) {
    Sketch s = solved;
    s.points[last.index].pos.x += 0.5;
    s.points[last.index].pos.y += 0.25;
    SolveHint hint{{last}, first};
    SolveReport r = solve_sketch(s, default_solve_options, &hint);
    benchmark::DoNotOptimize(r);
  }
}

void BM_Ours_ClosedProfile100(benchmark::State& state) { solve_ours(state, closed_profile()); }
void BM_Ours_Chain1000(benchmark::State& state) { solve_ours(state, chain(1000)); }
void BM_Ours_FilletedStaircase1004(benchmark::State& state) { solve_ours(state, filleted_staircase(143)); }

// A wavy interpolated spline through 60 free points, its ends on fixed points, and 30 free points
// pulled onto it. Every point-on-spline residual reads all 120 spline coordinates.
Sketch spline_with_points() {
  Sketch s = empty_sketch();
  std::vector<PointId> pts;
  for (int i = 0; i < 60; ++i) pts.push_back(add_point(s, 2.0 * i, 6.0 * std::sin(0.3 * i)));
  SplineId sp = add_spline(s, pts);
  for (PointId end : {pts.front(), pts.back()}) {
    PointId anchor = add_point(s, s.points[end.index].pos.x + 0.1, s.points[end.index].pos.y - 0.1);
    s.points[anchor.index].fixed = true;
    s.constraints.push_back(Coincident{end, anchor});
  }
  for (int i = 0; i < 30; ++i) {
    double x = 4.0 * i + 1.0;
    PointId p = add_point(s, x, 6.0 * std::sin(0.15 * x) + 0.4);
    s.constraints.push_back(PointOnSpline{p, sp});
  }
  return s;
}

// A 20-point spline between two lines: its ends on the lines' ends, tangent to both, its middle
// point on a circle and tangent to it there.
Sketch spline_between_lines() {
  Sketch s = empty_sketch();
  auto fixed = [&](double x, double y) {
    PointId p = add_point(s, x, y);
    s.points[p.index].fixed = true;
    return p;
  };
  LineId l1 = add_line(s, fixed(-10, 0), add_point(s, 0.2, 0.1));
  LineId l2 = add_line(s, add_point(s, 40.1, 9.8), fixed(50, 10));
  std::vector<PointId> pts;
  for (int i = 0; i < 20; ++i) pts.push_back(add_point(s, 2.0 * i + 0.3, 0.5 * i + 1.5 * std::sin(0.7 * i)));
  SplineId sp = add_spline(s, pts);
  s.constraints.push_back(Coincident{pts.front(), s.lines[l1.index].b});
  s.constraints.push_back(Coincident{pts.back(), s.lines[l2.index].a});
  s.constraints.push_back(Horizontal{l1});
  s.constraints.push_back(Horizontal{l2});
  s.constraints.push_back(SplineTangent{sp, ArcEnd::Start, l1});
  s.constraints.push_back(SplineTangent{sp, ArcEnd::End, l2});
  CircleId c = add_circle(s, fixed(20, 12), 6.0);
  s.constraints.push_back(PointOnCircle{pts[10], c});
  s.constraints.push_back(TangentSplineAt{pts[10], c, sp});
  return s;
}

void solve_sketch_case(benchmark::State& state, const Sketch& start) {
  for (auto _ : state) {
    Sketch s = start;
    SolveReport r = solve_sketch(s);
    benchmark::DoNotOptimize(r);
  }
}

// A polyline of shared points drawn as a zigzag, its first point fixed, a length on every segment and
// nothing else: as a chain drawn by a client and dimensioned segment by segment. Half its freedom
// stays, so the solve's analysis of what is still free is the larger part of the work.
Sketch dimensioned_polyline(int segments) {
  Sketch s = empty_sketch();
  std::vector<PointId> pts;
  for (int i = 0; i <= segments; ++i) pts.push_back(add_point(s, 4.0 * i, i % 2 == 0 ? 0.0 : 3.0 + 0.1 * std::sin(i)));
  s.points[pts.front().index].fixed = true;
  for (int i = 0; i < segments; ++i) {
    LineId l = add_line(s, pts[std::size_t(i)], pts[std::size_t(i) + 1]);
    s.constraints.push_back(Length{l, 5.0 + 0.01 * (i % 7)});
  }
  return s;
}

// The same polyline with every segment made equal to the first and the first given its length: each
// equality reads the first segment, so every equation meets the same four variables.
Sketch equal_polyline(int segments) {
  Sketch s = empty_sketch();
  std::vector<PointId> pts;
  for (int i = 0; i <= segments; ++i) pts.push_back(add_point(s, 4.0 * i, i % 2 == 0 ? 0.0 : 3.0 + 0.1 * std::sin(i)));
  s.points[pts.front().index].fixed = true;
  std::vector<LineId> lines;
  for (int i = 0; i < segments; ++i) lines.push_back(add_line(s, pts[std::size_t(i)], pts[std::size_t(i) + 1]));
  s.constraints.push_back(Length{lines.front(), 5.0});
  for (std::size_t i = 1; i < lines.size(); ++i) s.constraints.push_back(EqualLength{lines.front(), lines[i]});
  return s;
}

void BM_Ours_DimensionedPolyline(benchmark::State& state) {
  solve_sketch_case(state, dimensioned_polyline(int(state.range(0))));
}
void BM_Ours_EqualPolyline(benchmark::State& state) { solve_sketch_case(state, equal_polyline(int(state.range(0)))); }

// The time from a raised stop to the solve's return, the stop raised `state.range(1)` ms into the solve of the
// polyline: the wait of a user who cancels a long solve. `after_stop_ms` is the mean over the iterations.
void stopped_case(benchmark::State& state, const Sketch& start) {
  using Clock = std::chrono::steady_clock;
  double after = 0.0;
  for (auto _ : state) {
    Sketch s = start;
    std::atomic<bool> stop{false};
    Clock::time_point raised;
    std::thread raise([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(state.range(1)));
      raised = Clock::now();
      stop = true;
    });
    SolveOptions options = default_solve_options;
    options.stop = &stop;
    SolveReport r = solve_sketch(s, options);
    const Clock::time_point ended = Clock::now();
    raise.join();
    if (!r.stopped) state.SkipWithError("the solve ended before its stop");
    after += std::chrono::duration<double, std::milli>(ended - raised).count();
    benchmark::DoNotOptimize(r);
  }
  state.counters["after_stop_ms"] = after / double(state.iterations());
}
void BM_Ours_DimensionedPolylineStopped(benchmark::State& state) {
  stopped_case(state, dimensioned_polyline(int(state.range(0))));
}
void BM_Ours_EqualPolylineStopped(benchmark::State& state) { stopped_case(state, equal_polyline(int(state.range(0)))); }

void BM_Ours_SplinePoints60x30(benchmark::State& state) { solve_sketch_case(state, spline_with_points()); }
void BM_Ours_SplineTangents20(benchmark::State& state) { solve_sketch_case(state, spline_between_lines()); }

BENCHMARK(BM_Ours_Rectangles500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Chain100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_ChainDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_ClosedProfile100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Chain1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_FilletedStaircase1004)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SplinePoints60x30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SplineTangents20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_DimensionedPolyline)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ours_EqualPolyline)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ours_DimensionedPolylineStopped)->ArgsProduct({{2000}, {20, 50, 100, 200}})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ours_EqualPolylineStopped)->ArgsProduct({{5000}, {100, 400, 800, 1000}})->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef VX_HAVE_SLVS
// The same sketch in libslvs: a fixed work plane in group 1, the sketch in group 2 (fixed points go
// to group 1 too).
struct SlvsSketch {
  std::vector<Slvs_Param> params;
  std::vector<Slvs_Entity> entities;
  std::vector<Slvs_Constraint> constraints;
  std::vector<Slvs_hEntity> point_entity;
  std::vector<Slvs_hParam> point_param;
  std::vector<Slvs_hConstraint> failed;

  explicit SlvsSketch(const SketchPlan& plan) {
    Slvs_hParam ph = 1;
    Slvs_hEntity eh = 1;
    params.push_back(Slvs_MakeParam(ph++, 1, 0));
    params.push_back(Slvs_MakeParam(ph++, 1, 0));
    params.push_back(Slvs_MakeParam(ph++, 1, 0));
    entities.push_back(Slvs_MakePoint3d(eh++, 1, 1, 2, 3));
    double qw, qx, qy, qz;
    Slvs_MakeQuaternion(1, 0, 0, 0, 1, 0, &qw, &qx, &qy, &qz);
    Slvs_hParam q0 = ph;
    params.push_back(Slvs_MakeParam(ph++, 1, qw));
    params.push_back(Slvs_MakeParam(ph++, 1, qx));
    params.push_back(Slvs_MakeParam(ph++, 1, qy));
    params.push_back(Slvs_MakeParam(ph++, 1, qz));
    const Slvs_hEntity normal = eh;
    entities.push_back(Slvs_MakeNormal3d(eh++, 1, q0, q0 + 1, q0 + 2, q0 + 3));
    Slvs_hEntity wp = eh++;
    entities.push_back(Slvs_MakeWorkplane(wp, 1, 1, normal));
    for (const auto& p : plan.points) {
      Slvs_hGroup g = p.fixed ? 1 : 2;
      point_param.push_back(ph);
      params.push_back(Slvs_MakeParam(ph++, g, p.x));
      params.push_back(Slvs_MakeParam(ph++, g, p.y));
      point_entity.push_back(eh);
      entities.push_back(Slvs_MakePoint2d(eh++, g, wp, ph - 2, ph - 1));
    }
    std::vector<Slvs_hEntity> line_entity, arc_entity;
    for (auto [a, b] : plan.lines) {
      line_entity.push_back(eh);
      entities.push_back(Slvs_MakeLineSegment(eh++, 2, wp, point_entity[a], point_entity[b]));
    }
    for (const auto& a : plan.arcs) {
      arc_entity.push_back(eh);
      entities.push_back(Slvs_MakeArcOfCircle(eh++, 2, wp, normal, point_entity[a.center], point_entity[a.start],
                                              point_entity[a.end]));
    }
    Slvs_hConstraint ch = 1;
    for (const auto& c : plan.constraints) {
      switch (c.kind) {
        case SketchPlan::K::Coincident:
          constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_POINTS_COINCIDENT, wp, 0, point_entity[c.a],
                                                    point_entity[c.b], 0, 0));
          break;
        case SketchPlan::K::Length: {
          auto [a, b] = plan.lines[c.a];
          constraints.push_back(
              Slvs_MakeConstraint(ch++, 2, SLVS_C_PT_PT_DISTANCE, wp, c.v, point_entity[a], point_entity[b], 0, 0));
          break;
        }
        case SketchPlan::K::Horizontal:
          constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_HORIZONTAL, wp, 0, 0, 0, line_entity[c.a], 0));
          break;
        case SketchPlan::K::Vertical:
          constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_VERTICAL, wp, 0, 0, 0, line_entity[c.a], 0));
          break;
        case SketchPlan::K::Radius:
          constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_DIAMETER, wp, 2 * c.v, 0, 0, arc_entity[c.a], 0));
          break;
        case SketchPlan::K::Tangent: {
          Slvs_Constraint t =
              Slvs_MakeConstraint(ch++, 2, SLVS_C_ARC_LINE_TANGENT, wp, 0, 0, 0, arc_entity[c.a], line_entity[c.b]);
          t.other = c.at_end ? 1 : 0;
          constraints.push_back(t);
          break;
        }
      }
    }
    failed.resize(constraints.size());
  }

  int solve(std::vector<Slvs_Param>& p, const Slvs_hParam* dragged = nullptr) {
    Slvs_System sys;
    std::memset(&sys, 0, sizeof(sys));
    sys.param = p.data();
    sys.params = int(p.size());
    sys.entity = entities.data();
    sys.entities = int(entities.size());
    sys.constraint = constraints.data();
    sys.constraints = int(constraints.size());
    if (dragged) {
      sys.dragged[0] = dragged[0];
      sys.dragged[1] = dragged[1];
    }
    sys.failed = failed.data();
    sys.faileds = int(failed.size());
    sys.calculateFaileds = 0;
    Slvs_Solve(&sys, 2);
    return sys.result;
  }

  Positions positions(const std::vector<Slvs_Param>& p) const {
    Positions out;
    for (Slvs_hParam h : point_param) out.push_back({p[h - 1].val, p[h - 1 + 1].val});
    return out;
  }
};

// Timed pairs, the side that runs first alternating from pair to pair, each side by wall clock.
// Counters: the medians of each side and of the per-pair ratio ours / libslvs.
template <class Ours, class Theirs>
void timed_pairs(benchmark::State& state, Ours&& ours, Theirs&& theirs) {
  vx::bench::pair_counters(state, vx::bench::time_pairs(state, ours, theirs, [] {}), "slvs", true);
}

// The results of both sides, checked against the plan's constraints and compared: how far each side
// moved the drawn points (sum and largest), and the largest distance between the two solutions.
bool report_results(benchmark::State& state, const SketchPlan& plan, const Positions& drawn, const Positions& ours,
                    const Positions& theirs) {
  const double e_ours = plan_error(plan, ours), e_theirs = plan_error(plan, theirs);
  if (!(e_ours < 1e-6)) {
    state.SkipWithError("ours: constraints not met");
    return false;
  }
  if (!(e_theirs < 1e-6)) {
    state.SkipWithError("libslvs: constraints not met");
    return false;
  }
  const Movement mo = movement(drawn, ours), mt = movement(drawn, theirs);
  state.counters["ours_move"] = mo.total;
  state.counters["slvs_move"] = mt.total;
  state.counters["ours_max_move"] = mo.largest;
  state.counters["slvs_max_move"] = mt.largest;
  state.counters["max_diff"] = movement(ours, theirs).largest;
  return true;
}

// Both solvers on the plan as drawn.
void compare(benchmark::State& state, const SketchPlan& plan) {
  const Sketch start = to_sketch(plan);
  SlvsSketch slvs(plan);
  Sketch solved = start;
  const SolveReport r = solve_sketch(solved);
  std::vector<Slvs_Param> p = slvs.params;
  const int result = slvs.solve(p);
  if (r.status != SolveStatus::Solved) return state.SkipWithError("ours: not solved");
  if (result != SLVS_RESULT_OKAY) return state.SkipWithError("libslvs: not solved");
  if (!report_results(state, plan, drawn_positions(plan), our_positions(solved, plan.points.size()), slvs.positions(p)))
    return;
  timed_pairs(
      state,
      [&] {
        Sketch s = start;
        SolveReport sr = solve_sketch(s);
        benchmark::DoNotOptimize(sr);
      },
      [&] {
        std::vector<Slvs_Param> q = slvs.params;
        benchmark::DoNotOptimize(slvs.solve(q));
        benchmark::DoNotOptimize(q.data());
      });
}

void BM_Pair_Rectangles500(benchmark::State& state) { compare(state, rectangles(500)); }
void BM_Pair_Chain(benchmark::State& state) { compare(state, chain(int(state.range(0)))); }
void BM_Pair_ClosedProfile100(benchmark::State& state) { compare(state, closed_profile()); }
void BM_Pair_FilletedStaircase1004(benchmark::State& state) { compare(state, filleted_staircase(143)); }

// One drag step: both sides start from the same solved chain (ours), its last point moved by
// (0.5, 0.25) and held as the dragged point.
void BM_Pair_ChainDrag(benchmark::State& state) {
  SketchPlan plan = chain(100);
  {
    Sketch s = to_sketch(plan);
    solve_sketch(s);
    const Positions at = our_positions(s, plan.points.size());
    for (std::size_t i = 0; i < plan.points.size(); ++i) {
      plan.points[i].x = at[i].first;
      plan.points[i].y = at[i].second;
    }
  }
  Sketch solved = to_sketch(plan);
  const SolveReport first = solve_sketch(solved);
  plan.points.back().x += 0.5;
  plan.points.back().y += 0.25;
  const Sketch start = to_sketch(plan);
  const PointId last(start.points.size() - 1);
  const SolveHint hint{{last}, first};
  SlvsSketch slvs(plan);
  const Slvs_hParam dragged[2] = {slvs.point_param.back(), slvs.point_param.back() + 1};
  Sketch s = start;
  solve_sketch(s, default_solve_options, &hint);
  std::vector<Slvs_Param> p = slvs.params;
  slvs.solve(p, dragged);
  if (!report_results(state, plan, drawn_positions(plan), our_positions(s, plan.points.size()), slvs.positions(p)))
    return;
  timed_pairs(
      state,
      [&] {
        Sketch w = start;
        SolveReport r = solve_sketch(w, default_solve_options, &hint);
        benchmark::DoNotOptimize(r);
      },
      [&] {
        std::vector<Slvs_Param> q = slvs.params;
        slvs.solve(q, dragged);
        benchmark::DoNotOptimize(q.data());
      });
}

// At least a dozen pairs each: the slowest side takes up to a few hundred milliseconds.
BENCHMARK(BM_Pair_Rectangles500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Pair_Chain)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Pair_ChainDrag)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Pair_ClosedProfile100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Pair_FilletedStaircase1004)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);
#endif

}  // namespace
