// Realistic view speed on OpenGL: one still frame as the renderer plans and draws it beside the same passes
// replayed on the same programs and targets (bench/paired.hpp), and a 16-frame offscreen capture.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "gl_fixture.hpp"
#include "paired.hpp"
#include "render-gl/headless.hpp"
#include "render-gl/mesh_renderer.hpp"
#include "render-gl/realistic/realistic_frame.hpp"
#include "render/draw_data.hpp"
#include "render/offscreen.hpp"
#include "tessellate/display_mesh.hpp"

namespace {

// A bumpy sphere of about 80 000 triangles with smooth normals.
std::shared_ptr<const vx::tessellate::DisplayMesh> bumpy_sphere() {
  // Kept for the whole run; 140 by 280 cells of two triangles come to about 78,400.
  static const auto mesh = vx::bench::bumpy_sphere_mesh(140, 280, 1.0f);
  return mesh;
}

std::shared_ptr<vx::egl::HeadlessContext> context() { return vx::bench::gl_context(); }

vx::render::Viewport realistic_view() {
  vx::render::Viewport v = vx::render::new_viewport();
  vx::render::set_scene_mesh_fitted(v, bumpy_sphere());
  v.display_mode = vx::render::DisplayMode::Realistic;
  v.show_grid = v.show_axes = false;
  vx::render::LookSettings look = vx::render::default_look();
  look.quality = vx::render::RealisticQuality::Low;
  look.ground = true;
  // The settings are finished before they are wrapped, since the view holds them as const and they
  // cannot be changed through it afterwards.
  v.look = std::make_shared<const vx::render::LookSettings>(std::move(look));
  return v;
}

using Target = vx::bench::GlTarget;

std::vector<std::uint8_t> read_frame(int w, int h) {
  std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
  // Without this, GL could pad rows to its default alignment; RGBA rows are multiples of 4 bytes
  // anyway, so it only makes the layout explicit.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void RealisticStillFrame(benchmark::State& state) {
  if (!context() || !context()->make_current()) {
    state.SkipWithError("no headless OpenGL context");
    return;
  }
  constexpr int W = 1280, H = 800;
  auto made = vx::render_gl::MeshRenderer::create(false);
  if (!made) {
    state.SkipWithError(made.error().c_str());
    return;
  }
  auto& renderer = **made;
  vx::render::Viewport view = realistic_view();
  // One set of draw data serves both sides, so the time of building it is in neither.
  const auto data = vx::render::build_draw_data(view, {0, 0, float(W), float(H)}, 1.0f, view.camera,
                                                vx::render::paper_view_colours());
  const Target target(W, H);
  const vx::render_gl::ScreenInfo screen{W, H, 1.0f};
  const auto clear = [] {
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  };
  // Each of ours is a series' first render: a whole still frame planned from the start.
  const auto ours = [&] {
    clear();
    renderer.set_realistic_series(true, true);
    renderer.prepare(data, screen);
    renderer.paint(data, screen);
    // Waits for the GPU, so the time covers the drawing and not just the queueing of commands.
    glFinish();
  };
  ours();  // programs, targets, shadow and ground maps, sky and materials
  // Asked for only after a frame has been drawn, and null when the mode could not be set up, so it
  // is tested before plain uses it.
  vx::render_gl::RealisticRenderer* realistic = renderer.realistic();
  if (!realistic) {
    context()->release();
    state.SkipWithError("the Realistic mode is not available on this device");
    return;
  }
  // Leaves out set_realistic_series and prepare: draw_again stands in for them, and paint then
  // draws the passes once more. What ours takes beyond this is the cost of planning the frame.
  const auto plain = [&] {
    clear();
    realistic->draw_again();
    renderer.paint(data, screen);
    glFinish();
  };
  // Drawn a second time so that the compared picture comes from a frame whose programs and maps
  // already exist, and so that plain has a full frame right before it to replay.
  ours();
  const auto ours_picture = read_frame(W, H);
  plain();
  // Compared byte for byte, with no tolerance: the same programs on the same targets should give
  // identical pixels.
  if (ours_picture != read_frame(W, H)) {
    context()->release();
    state.SkipWithError("the replayed passes drew another picture");
    return;
  }
  vx::bench::alternate(state, ours, plain);
  context()->release();
}
BENCHMARK(RealisticStillFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// Has no bare counterpart: it reports only the wall time of a whole capture, 512 x 384 with 16
// frames.
void RealisticCapture(benchmark::State& state) {
  auto renderer = vx::render_gl::open_headless_renderer();
  if (!renderer) {
    state.SkipWithError("no headless OpenGL context");
    return;
  }
  vx::render::Viewport view = realistic_view();
  const auto colours = vx::render::paper_view_colours();
  for (auto _ : state) {
    const double seconds = vx::bench::wall_seconds([&] {
      auto image = vx::render::render_instances_to_image(**renderer, view, view.camera, 512, 384, 16, colours);
      // Keeps the compiler from dropping the result. The image is freed at the end of the lambda,
      // so that is timed too.
      benchmark::DoNotOptimize(image);
    });
    // The benchmark runs on manual time, so each iteration must report its own seconds here.
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(RealisticCapture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
