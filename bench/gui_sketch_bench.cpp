// One frame of the sketch workspace during a drag against the solve it contains. The sketch is the solver
// benchmark's staircase of 1,000 segments (a coincidence, a length and a horizontal or vertical relation
// each) with its last point dragged: Frame runs `update_drag`, then every pass of the view into an ImGui
// draw list in the widget harness; Solve runs `solve_sketch` on the same sketch with the same hint.
// Frame500 and Solve500 do the same on a chain of 500 segments, the frame also snapping the pointer as
// a drawing tool's hover does, which rebuilds the snap grid at every drag revision; snap_ms is that
// rebuild alone, timed apart.
#include <benchmark/benchmark.h>

#include <cmath>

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

void drag_frames(benchmark::State& state, int segments, bool snapped) {
  vx::pennox::Harness harness({1280.0f, 800.0f});
  vx::theme::apply_theme(harness.ctx(), vx::theme::Settings{vx::theme::ThemeChoice::Paper});
  app::SketchEditor e = app::new_sketch_editor();
  app::load_sketch(e, chain(segments));
  (void)app::prepare_sketch_view(e, e.plane, kView);
  const sk::PointId last{e.sketch.points.size() - 1};
  sk::DVec2 at = e.sketch.points[last.index].pos;
  app::begin_point_drag(e, {last}, at);
  double step = 0.5;
  const auto passes = [&](vx::pennox::Ui& ui) {
    gs::Painter p;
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
    gs::paint_shapes(ui, p.shapes);
  };
  // The first frame bakes the fonts the passes ask for, which no later frame does again.
  harness.frame(passes);
  harness.frame(passes);
  for (auto _ : state) {
    at.x += step;
    at.y += 0.5 * step;
    step = -step;
    app::update_drag(e, at);
    harness.frame(passes);
  }
  if (snapped) {
    ++e.revision;
    state.counters["snap_ms"] = 1e3 * vx::bench::wall_seconds([&] { benchmark::DoNotOptimize(app::snap_index_of(e)); });
  }
  app::end_drag(e);
}

void solves(benchmark::State& state, int segments) {
  sk::Sketch solved = chain(segments);
  const sk::SolveReport first = sk::solve_sketch(solved);
  const sk::PointId last{solved.points.size() - 1};
  double step = 0.5;
  for (auto _ : state) {
    sk::Sketch s = solved;
    s.points[last.index].pos.x += step;
    s.points[last.index].pos.y += 0.5 * step;
    step = -step;
    const sk::SolveHint hint{{last}, first};
    benchmark::DoNotOptimize(sk::solve_sketch(s, sk::default_solve_options, &hint));
  }
}

}  // namespace

void Frame(benchmark::State& state) { drag_frames(state, 1000, false); }
void Solve(benchmark::State& state) { solves(state, 1000); }
void Frame500(benchmark::State& state) { drag_frames(state, 500, true); }
void Solve500(benchmark::State& state) { solves(state, 500); }

BENCHMARK(Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(Solve)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame500)->Unit(benchmark::kMillisecond);
BENCHMARK(Solve500)->Unit(benchmark::kMillisecond);
