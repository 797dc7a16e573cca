// One drag frame of the Form gizmo on the 5,000-quad torus with 100 faces selected: apply_gizmo_drag and
// rebuild_form_display at smoothness 3 (Frame, and Smooth beside it), merged into the view's mesh, against
// subdivide_cage(cage, 3) alone, in alternated pairs. The target: a drag frame costs at most 1.6 times the
// subdivision.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "app/form/display.hpp"
#include "app/form/gizmo.hpp"
#include "app/state/form_state.hpp"
#include "freeform/subdivide.hpp"
#include "paired.hpp"

namespace {

namespace app = vx::app;
using vx::doc::Cage;

// 100 x 50 torus: exactly 5,000 quads (the freeform benchmark's).
Cage torus_5000() {
  Cage c;
  const int n = 100, m = 50;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      const double u = 2 * std::numbers::pi * i / n, v = 2 * std::numbers::pi * j / m;
      c.vertices.push_back({(3 + std::cos(v)) * std::cos(u), (3 + std::cos(v)) * std::sin(u), std::sin(v)});
    }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      const auto at = [&](int a, int b) { return static_cast<std::uint32_t>((a % n) + n * (b % m)); };
      c.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return c;
}

constexpr app::ViewRect kView{0, 0, 1280, 800};

app::FormEditState dragging(app::FormDisplayMode mode) {
  app::FormEditState s;
  app::open_form_edit_state(s, torus_5000(), 3, nullptr, vx::render::Camera{}, {});
  s.display_mode = mode;
  for (std::uint32_t f = 0; f < 100; ++f) s.selection.push_back(app::CageElement::face(f));
  app::begin_gizmo_drag(s, {app::GizmoHandleKind::MoveAxis, false, 2}, kView, {640, 400}, false);
  return s;
}

// One pair per iteration, the side that runs first alternating. The drag swings back and forth by one
// point so the torus stays where it is.
void DragFrame(benchmark::State& state) {
  app::FormEditState s = dragging(static_cast<app::FormDisplayMode>(state.range(0)));
  const Cage cage = torus_5000();
  float dy = -1;
  vx::bench::alternate(
      state,
      [&] {
        app::apply_gizmo_drag(s, kView, 0, dy);
        app::rebuild_form_display(s);
        benchmark::DoNotOptimize(s.viewport.mesh);
        dy = -dy;
      },
      [&] { benchmark::DoNotOptimize(vx::freeform::subdivide_cage(cage, 3)); });
}

}  // namespace

// Argument: the display mode, Frame 1 or Smooth 2; the counter ratio is the drag frame over the subdivision.
BENCHMARK(DragFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
