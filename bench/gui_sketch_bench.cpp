// One frame of the sketch workspace during a drag against the solve it contains, in alternated pairs
// (paired.hpp: ours_ms, solve_ms and the median of the pairs' ratios). The sketch is the solver
// benchmark's staircase (a coincidence, a length and a horizontal or vertical relation per segment) with
// its last point dragged: the frame runs `update_drag`, then every pass of the view into an ImGui draw
// list in the widget harness; the solve runs `solve_sketch` on the same sketch with the same hint.
// Drag/1000 drags the end of 1,000 segments, which the constraints hold; Drag/500 does the same on 500,
// the frame also snapping the pointer as a drawing tool's hover does, which rebuilds the snap grid at
// every drag revision (snap_ms: that rebuild alone, timed apart). FreeDrag/500 leaves the last three
// segments of the 500 without their lengths: the end follows the pointer, held there in a solve of its
// own before the one that reports, and both find freedom left, which the report's analysis measures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <variant>
#include <vector>

#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_view.hpp"
#include "app/sketch/snap.hpp"
#include "app/sketch/snap_index.hpp"
#include "paired.hpp"
#include "gui/sketch/sketch_passes.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/solve.hpp"

namespace {

namespace app = vx::app;
namespace sk = vx::sketch;
namespace gs = vx::gui::sketch;

constexpr app::ViewRect kView{0, 0, 1280, 800};

// The chain anchored at the origin: 2,000 new points, 1,000 lines, 3,000 constraints.
sk::Sketch chain(int segments) {
  sk::Sketch s = sk::empty_sketch();
  double x = 0, y = 0;
  for (int i = 0; i < segments; ++i) {
    const double len = 5.0 + i % 3;
    const double nx = i % 2 == 0 ? x + len : x, ny = i % 2 == 0 ? y : y + len;
    const double wobble = 0.15 * std::sin(i * 1.7);
    const sk::PointId a{s.points.size()}, b{s.points.size() + 1};
    s.points.push_back({{x + wobble, y - wobble}, false, {}});
    s.points.push_back({{nx * 1.02 + wobble, ny * 0.98 - wobble}, false, {}});
    const sk::LineId l{s.lines.size()};
    s.lines.push_back({a, b, false, false});
    s.constraints.push_back(sk::kind::Coincident{a, i == 0 ? s.origin : sk::PointId{a.index - 1}});
    s.constraints.push_back(sk::kind::Length{l, len});
    if (i % 2 == 0) s.constraints.push_back(sk::kind::Horizontal{l});
    else s.constraints.push_back(sk::kind::Vertical{l});
    x = nx;
    y = ny;
  }
  return s;
}

// The chain, its end held by the constraints; or (free) its last three segments without their lengths,
// which leaves the end three degrees of freedom, and one once it is held at the pointer.
sk::Sketch drag_chain(int segments, bool free) {
  sk::Sketch s = chain(segments);
  if (free) std::erase_if(s.constraints, [&](const sk::Constraint& c) {
      const auto* l = std::get_if<sk::kind::Length>(&c);
      return l != nullptr && l->l.index + 3 >= s.lines.size();
    });
  return s;
}

void drag_pairs(benchmark::State& state, int segments, bool snapped, bool free) {
  vx::pennox::Harness harness({1280.0f, 800.0f});
  vx::theme::apply_theme(harness.ctx(), vx::theme::Settings{vx::theme::ThemeChoice::Paper});
  app::SketchEditor e = app::new_sketch_editor();
  app::load_sketch(e, drag_chain(segments, free));
  (void)app::prepare_sketch_view(e, e.plane, kView);
  const sk::PointId last{e.sketch.points.size() - 1};
  sk::DVec2 at = e.sketch.points[last.index].pos;
  app::begin_point_drag(e, {last}, at);
  gs::Painter p;  // kept from frame to frame, as the workspace keeps it
  const auto passes = [&](vx::pennox::Ui& ui) {
    p.clear();
    p.rect = {0, 0, 1280, 800};
    p.fonts = {vx::widgets::font(ui, vx::theme::MONOSPACE, 11.0f), vx::widgets::font(ui, vx::theme::MONOSPACE, 9.5f),
               vx::widgets::font(ui, vx::theme::GEIST_SEMIBOLD, 10.0f),
               vx::widgets::font(ui, vx::theme::PROPORTIONAL, 11.0f)};
    p.measure = [&ui](vx::pennox::FontId f, std::string_view t) { return ui.text_size(f, t); };
    gs::underlay_pass(e, p);
    gs::entity_pass(e, p);
    gs::dimension_pass(e, p);
    gs::glyph_pass(e, p);
    gs::feedback_pass(e, p, app::ScreenPoint{640, 400}, false);
    if (snapped) {
      const sk::DVec2 pointer = app::pointer_sketch_point(e, 640, 400, kView);
      benchmark::DoNotOptimize(app::snap_sketch_point(e, pointer.x, pointer.y, false));
    }
    gs::header_pass(e, p);
    gs::paint_shapes(ui, p.shapes, &p.painted);
  };
  // The first frame bakes the fonts the passes ask for, which no later frame does again.
  harness.frame(passes);
  harness.frame(passes);
  double step = 0.5;
  const auto frame = [&] {
    at.x += step;
    at.y += 0.5 * step;
    step = -step;
    app::update_drag(e, at);
    harness.frame(passes);
  };

  // The bare solve: the solved sketch with its end moved as the frames move it, made untimed.
  sk::Sketch solved = drag_chain(segments, free);
  const sk::SolveHint hint{{last}, sk::solve_sketch(solved)};
  sk::Sketch moved;
  double solve_step = 0.5;
  const auto reset = [&] {
    moved = solved;
    moved.points[last.index].pos.x += solve_step;
    moved.points[last.index].pos.y += 0.5 * solve_step;
  };
  const auto solve = [&] {
    benchmark::DoNotOptimize(sk::solve_sketch(moved, sk::default_solve_options, &hint));
    solve_step = -solve_step;
  };
  vx::bench::pair_counters(state, vx::bench::time_pairs(state, frame, solve, reset), "solve");
  // The share of the last frame's shapes painted from the painter's cache.
  state.counters["reused"] = p.shapes.list.empty() ? 0.0 : static_cast<double>(p.painted.reused) / static_cast<double>(p.shapes.list.size());
  if (snapped) {
    ++e.revision;
    state.counters["snap_ms"] = 1e3 * vx::bench::wall_seconds([&] { benchmark::DoNotOptimize(app::snap_index_of(e)); });
  }
  app::end_drag(e);
}

}  // namespace

void Drag(benchmark::State& state) { drag_pairs(state, static_cast<int>(state.range(0)), state.range(0) == 500, false); }
void FreeDrag(benchmark::State& state) { drag_pairs(state, static_cast<int>(state.range(0)), false, true); }

BENCHMARK(Drag)->Arg(1000)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FreeDrag)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);
