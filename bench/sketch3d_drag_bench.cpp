// A drag frame of the 3D sketch view on the 300-point chain: point 150 held by the pointer, which moves a
// point to and fro each frame. Ours: sketch3d_view_step (the press's pick, the drag with its solve holding
// the point, the hover pick) and the overlay's shapes; plain: solve_sketch3d_points with that point
// pinned, from the same positions. Timed in alternated pairs (paired.hpp).
#include <benchmark/benchmark.h>

#include <vector>

#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_view.hpp"
#include "features/sketch3d/solve3d.hpp"
#include "gui/sketch3d/sketch3d_overlay.hpp"

#include "paired.hpp"
#include "sketch3d_chain.hpp"

namespace {

namespace app = vx::app;
using namespace vx::bench::sketch3d_chain;

constexpr app::ViewRect kView{0, 0, 1280, 800};
constexpr std::size_t kHeld = 150;

struct Dragging {
  app::Sketch3dEditState state;
  vx::render::Viewport view = vx::render::new_viewport();
  app::ScreenPoint at{};
  Dragging() {
    state.sketch = chain();
    state.tool = app::Tool3::Select;
    app::solve_and_report(state);
    const auto& p = state.sketch.points[kHeld].position;
    state.camera.target = {float(p[0]), float(p[1]), float(p[2])};
    state.camera.distance = 400.0f;
    at = app::sketch3d_screen_point(state.camera, kView, p);
    app::Sketch3dInput press;
    press.rect = kView;
    press.pointer = press.press = at;
    press.pointer_over = press.primary_drag_started = press.primary_dragging = true;
    (void)app::sketch3d_view_step(state, view, press);
  }
};

void BM_Sketch3d_DragFrame(benchmark::State& state) {
  Dragging d;
  if (d.state.point_drag != kHeld) {
    state.SkipWithError("the press did not take the point");
    return;
  }
  float dx = 1.0f;
  std::vector<bool> pinned(d.state.sketch.points.size(), false);
  pinned[kHeld] = true;
  vx::doc::Sketch3dFeature bare;
  const auto ours = [&] {
    app::Sketch3dInput frame;
    frame.rect = kView;
    frame.pointer = app::ScreenPoint{d.at[0] + dx, d.at[1]};
    frame.pointer_over = frame.primary_dragging = true;
    frame.motion = {dx, 0.0f};
    (void)app::sketch3d_view_step(d.state, d.view, frame);
    benchmark::DoNotOptimize(vx::gui::sketch3d::sketch3d_overlay(d.state, d.state.camera, kView, {}));
    dx = -dx;
  };
  const auto plain = [&] {
    benchmark::DoNotOptimize(vx::features::solve_sketch3d_points(bare, pinned, {}));
  };
  const auto reset = [&] { bare = d.state.sketch; };
  vx::bench::alternate(state, ours, plain, reset);
  if (!d.state.solve_report || !d.state.solve_report->unsatisfied.empty()) state.SkipWithError("the drag did not solve");
}
BENCHMARK(BM_Sketch3d_DragFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
