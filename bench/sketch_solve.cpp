// Sketch solve timings on three sketches: 500 independent fully dimensioned rectangles, one connected
// chain of 100 segments (300 constraints), and one drag step on that chain; and a closed profile of
// 100 segments, whose last point meets the first, as most real profiles do. With libslvs the same
// sketches are also solved by SolveSpace's solver, for comparison. Two spline sketches have no peer:
// 30 points held on a 60-point interpolated spline, and a spline held by its ends and end tangents.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sketch/model/model.hpp"
#include "sketch/solve/solve.hpp"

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
  enum class K { Coincident, Length, Horizontal, Vertical };
  struct C {
    K kind;
    std::size_t a, b;  // points, or the line for Length/Horizontal/Vertical
    double v;
  };
  std::vector<P> points;
  std::vector<std::pair<std::size_t, std::size_t>> lines;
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
// a coincidence: 99 coincidences, the anchor, 100 lengths and 100 horizontal or vertical relations.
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
    if (i == 0)
      s.constraints.push_back({SketchPlan::K::Coincident, a, 0, 0});
    else
      s.constraints.push_back({SketchPlan::K::Coincident, a, a - 1, 0});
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

Sketch to_sketch(const SketchPlan& plan) {
  Sketch s = empty_sketch();
  std::size_t base = s.points.size();
  for (const auto& p : plan.points) {
    PointId id = add_point(s, p.x, p.y);
    s.points[id.index].fixed = p.fixed;
  }
  std::size_t lbase = s.lines.size();
  for (auto [a, b] : plan.lines) add_line(s, PointId(base + a), PointId(base + b));
  for (const auto& c : plan.constraints) {
    switch (c.kind) {
      case SketchPlan::K::Coincident: s.constraints.push_back(Coincident{PointId(base + c.a), PointId(base + c.b)}); break;
      case SketchPlan::K::Length: s.constraints.push_back(Length{LineId(lbase + c.a), c.v}); break;
      case SketchPlan::K::Horizontal: s.constraints.push_back(Horizontal{LineId(lbase + c.a)}); break;
      case SketchPlan::K::Vertical: s.constraints.push_back(Vertical{LineId(lbase + c.a)}); break;
    }
  }
  return s;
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

void BM_Ours_SplinePoints60x30(benchmark::State& state) { solve_sketch_case(state, spline_with_points()); }
void BM_Ours_SplineTangents20(benchmark::State& state) { solve_sketch_case(state, spline_between_lines()); }

BENCHMARK(BM_Ours_Rectangles500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Chain100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_ChainDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_ClosedProfile100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SplinePoints60x30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SplineTangents20)->Unit(benchmark::kMillisecond);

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
    entities.push_back(Slvs_MakeNormal3d(eh++, 1, q0, q0 + 1, q0 + 2, q0 + 3));
    Slvs_hEntity wp = eh++;
    entities.push_back(Slvs_MakeWorkplane(wp, 1, 1, 2));
    for (const auto& p : plan.points) {
      Slvs_hGroup g = p.fixed ? 1 : 2;
      point_param.push_back(ph);
      params.push_back(Slvs_MakeParam(ph++, g, p.x));
      params.push_back(Slvs_MakeParam(ph++, g, p.y));
      point_entity.push_back(eh);
      entities.push_back(Slvs_MakePoint2d(eh++, g, wp, ph - 2, ph - 1));
    }
    std::vector<Slvs_hEntity> line_entity;
    for (auto [a, b] : plan.lines) {
      line_entity.push_back(eh);
      entities.push_back(Slvs_MakeLineSegment(eh++, 2, wp, point_entity[a], point_entity[b]));
    }
    Slvs_hConstraint ch = 1;
    for (const auto& c : plan.constraints) {
      switch (c.kind) {
        case SketchPlan::K::Coincident:
          constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_POINTS_COINCIDENT, wp, 0,
                                                    point_entity[c.a], point_entity[c.b], 0, 0));
          break;
        case SketchPlan::K::Length: {
          auto [a, b] = plan.lines[c.a];
          constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_PT_PT_DISTANCE, wp, c.v,
                                                    point_entity[a], point_entity[b], 0, 0));
          break;
        }
        case SketchPlan::K::Horizontal:
          constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_HORIZONTAL, wp, 0, 0, 0, line_entity[c.a], 0));
          break;
        case SketchPlan::K::Vertical:
          constraints.push_back(Slvs_MakeConstraint(ch++, 2, SLVS_C_VERTICAL, wp, 0, 0, 0, line_entity[c.a], 0));
          break;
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
};

void solve_slvs(benchmark::State& state, const SketchPlan& plan) {
  SlvsSketch s(plan);
  for (auto _ : state) {
    std::vector<Slvs_Param> p = s.params;
    int result = s.solve(p);
    benchmark::DoNotOptimize(p.data());
    if (result != SLVS_RESULT_OKAY) state.SkipWithError("libslvs did not solve");
  }
}

void BM_Slvs_Rectangles500(benchmark::State& state) { solve_slvs(state, rectangles(500)); }
void BM_Slvs_Chain100(benchmark::State& state) { solve_slvs(state, chain(100)); }

void BM_Slvs_ChainDrag(benchmark::State& state) {
  SlvsSketch s(chain(100));
  std::vector<Slvs_Param> solved = s.params;
  s.solve(solved);
  Slvs_hParam last = s.point_param.back();
  Slvs_hParam dragged[2] = {last, last + 1};
  for (auto _ : state) {
    std::vector<Slvs_Param> p = solved;
    p[last - 1].val += 0.5;
    p[last].val += 0.25;
    s.solve(p, dragged);
    benchmark::DoNotOptimize(p.data());
  }
}

void BM_Slvs_ClosedProfile100(benchmark::State& state) { solve_slvs(state, closed_profile()); }

BENCHMARK(BM_Slvs_Rectangles500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slvs_Chain100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slvs_ChainDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slvs_ClosedProfile100)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
