// snap_sketch_point on a sketch of 2,000 entities (lines, circles, arcs and splines spread over the
// view, many crossing) at 1,000 pointer positions, beside the bare nearest search over the same points
// and polyline segments at the same positions, in alternated pairs. The index is built per sketch
// revision, as the hover of every frame finds it; its building is timed apart (build_ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>

#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/sketch/snap.hpp"
#include "app/sketch/snap_index.hpp"
#include "paired.hpp"
#include "sketch/model/model.hpp"
#include "sketch/polylines/curve_polylines.hpp"

namespace {

namespace app = vx::app;
namespace sketch = vx::sketch;
using sketch::DVec2;

constexpr int kEntities = 2000;
// One timed pass covers all 1,000 positions, so milliseconds per pass read as microseconds per
// position.
constexpr int kProbes = 1000;

sketch::Sketch spread() {
  std::mt19937 rng(2000);
  // Only the first point of each entity is bound to the 600-unit square; a line can reach up to 30
  // units beyond it.
  std::uniform_real_distribution<double> at(-300.0, 300.0), size(1.0, 15.0), angle(0.0, 6.283185307179586);
  sketch::Sketch s = sketch::empty_sketch();
  for (int i = 0; i < kEntities; ++i) {
    const DVec2 c{at(rng), at(rng)};
    // The cases give 1,000 lines, 500 circles, 250 arcs (i % 8 is 3) and 250 splines (i % 8 is 7).
    switch (i % 4) {
      case 0:
      case 1: {
        const auto a = sketch::add_point(s, c.x, c.y);
        const double t = angle(rng), l = size(rng) * 2.0;
        sketch::add_line(s, a, sketch::add_point(s, c.x + l * std::cos(t), c.y + l * std::sin(t)));
        break;
      }
      case 2: sketch::add_circle(s, sketch::add_point(s, c.x, c.y), size(rng)); break;
      default:
        if (i % 8 == 3) {
          const double a = angle(rng);
          (void)sketch::add_arc(s, sketch::add_point(s, c.x, c.y), size(rng), a, a + 2.0);
        } else {
          sketch::add_spline(s, {sketch::add_point(s, c.x, c.y), sketch::add_point(s, c.x + 8, c.y + 5),
                                 sketch::add_point(s, c.x + 14, c.y - 3)});
        }
    }
  }
  return s;
}

struct Segment {
  DVec2 a, b;
};

// The same points and polyline segments, prepared once.
std::vector<Segment> segments_of(const sketch::Sketch& s) {
  std::vector<Segment> out;
  // A curve without a polyline adds nothing; one with n points adds n - 1 segments, and an empty
  // one adds none.
  const auto add = [&](const std::optional<sketch::CurvePolyline>& poly) {
    if (!poly) return;
    for (std::size_t k = 0; k + 1 < poly->points.size(); ++k) out.push_back({poly->points[k], poly->points[k + 1]});
  };
  // A line needs no polyline: its two end points are its single segment.
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    out.push_back({s.points[s.lines[i].a.index].pos, s.points[s.lines[i].b.index].pos});
  for (std::size_t i = 0; i < s.circles.size(); ++i) add(sketch::curve_polyline(s, sketch::path_curve::Circle{sketch::CircleId{i}}));
  for (std::size_t i = 0; i < s.arcs.size(); ++i) add(sketch::curve_polyline(s, sketch::path_curve::Arc{sketch::ArcId{i}}));
  for (std::size_t i = 0; i < s.splines.size(); ++i) add(sketch::curve_polyline(s, sketch::path_curve::Spline{sketch::SplineId{i}}));
  return out;
}

// Projects p on the line through a and b, then holds the foot within the segment. For a = (0, 0),
// b = (10, 0) and p = (13, 4), t is 1.3, held to 1, and the distance is 5.
double segment_distance(DVec2 p, DVec2 a, DVec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // A segment of zero length would divide by zero; t = 0 measures to a instead.
  const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Runs the same positions through the editor's snap and through a full scan of points and
// segments. The scan is a yardstick of cost only: the two results are not compared.
void BM_SnapBesideBareNearestSearch(benchmark::State& state) {
  app::SketchEditor e;
  app::load_sketch(e, spread());
  e.pixels_per_unit = 1.5f;  // the whole 600-unit sketch in an 800-pixel wide view
  // Positions are copied into the segments, so the sketch must not change after this or the two
  // sides would search different geometry.
  const std::vector<Segment> segments = segments_of(e.sketch);
  std::vector<DVec2> probes;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> at(-300.0, 300.0);
  for (int i = 0; i < kProbes; ++i) probes.push_back({at(rng), at(rng)});

  // This must come before the pairs: it times the building of the index once and leaves it ready
  // for the snaps. Without it the first timed pass would carry that cost.
  const double build = vx::bench::wall_seconds([&] { benchmark::DoNotOptimize(app::snap_index_of(e)); });
  const auto ours = [&] {
    for (const DVec2& p : probes) benchmark::DoNotOptimize(app::snap_sketch_point(e, p.x, p.y, false));
  };
  const auto plain = [&] {
    for (const DVec2& p : probes) {
      // Starting from infinity lets the first distance replace it. The scan has no early exit, so
      // its cost is the same at every position.
      double best = std::numeric_limits<double>::infinity();
      for (const auto& q : e.sketch.points) best = std::min(best, std::hypot(q.pos.x - p.x, q.pos.y - p.y));
      for (const Segment& s : segments) best = std::min(best, segment_distance(p, s.a, s.b));
      benchmark::DoNotOptimize(best);
    }
  };
  // No reset step is passed, unlike in the drag benchmark, since neither side edits the sketch
  // between passes.
  vx::bench::alternate(state, ours, plain);
  state.counters["build_ms"] = 1e3 * build;
  state.counters["segments"] = static_cast<double>(segments.size());
}

BENCHMARK(BM_SnapBesideBareNearestSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
