/*
 * Checks the limits of the GPU tracer and holds its images against the processor's. The tests
 * share one context: a scene is uploaded to it, a band is opened on that scene, passes are traced
 * into the band, and the band is resolved to RGBA bytes. Some tests stop early to check refusals
 * and band sizes. Others resolve the same settings on both engines and compare the bytes, first
 * with no pass at all and then after 1024.
 */
#include "raytrace/gpu_tracer.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>

#include "raytrace/cpu_tracer.hpp"
#include "scenes.hpp"

namespace vx::raytrace {
namespace {

using testing::add_box;
using testing::add_sphere;
using testing::material;
using testing::scene_of;

// The context of these tests: Mesa's llvmpipe is what CI machines have.
SharedGpuContext test_context() {
  // Built on the first call and kept for the process, so a failure is printed once and later tests
  // get the same null pointer without another try.
  static SharedGpuContext ctx = [] {
    auto c = gpu_context(GpuOptions{.allow_software = true});
    if (!c) std::fprintf(stderr, "no GPU context: %s\n", c.error().c_str());
    return c ? *c : nullptr;
  }();
  return ctx;
}

// A macro rather than a function because it declares ctx in the test's own scope. It expands to
// more than one statement, so it cannot follow an unbraced if.
#define REQUIRE_GPU()                                                   \
  SharedGpuContext ctx = test_context();                                \
  if (!ctx) VX_NO_GPU("no EGL device with OpenGL 4.3 on this machine")

TEST(GpuContext, RefusedByTheEnvironmentVariableEvenWhenEmpty) {
  setenv("VEXTREL_NO_GPU", "", 1);
  auto c = gpu_context(GpuOptions{.allow_software = true});
  // Cleared before the assertions: ASSERT_FALSE leaves the test on failure, and a variable still
  // set would reach the tests that run later in this process.
  unsetenv("VEXTREL_NO_GPU");
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), "VEXTREL_NO_GPU");
}

TEST(GpuContext, SoftwareAdaptersAreRefusedByDefault) {
  REQUIRE_GPU();
  std::string name = gpu_adapter_name(*ctx);
  if (name.find("llvmpipe") == std::string::npos) GTEST_SKIP() << "hardware adapter: " << name;
  auto c = gpu_context();
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), "adaptateur logiciel");
}

TEST(GpuScene, MoreThanSixtyFourMapSetsAreRefused) {
  REQUIRE_GPU();
  SceneMesh mesh;
  add_box(mesh, {0, 0, 0}, {1, 1, 1});
  TraceScene scene = scene_of(mesh, {});
  auto maps = std::make_shared<MapSet>(materials::finish_map_set(std::vector<std::uint32_t>(materials::MAP_TEXELS),
                                                                 std::vector<std::uint32_t>(materials::MAP_TEXELS)));
  // The same pointer 65 times: the limit counts entries in the list, not distinct map sets, so one
  // set is enough to reach it.
  scene.map_sets.assign(65, maps);
  auto g = upload_gpu_scene(ctx, scene);
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), "65 matieres texturees, limite 64");
}

TEST(GpuBand, RowsDispatchAndCancel) {
  REQUIRE_GPU();
  SceneMesh mesh;
  add_box(mesh, {0, 0, 0}, {1, 1, 1});
  auto scene = upload_gpu_scene(ctx, scene_of(mesh, {}));
  ASSERT_TRUE(scene) << scene.error();
  TraceSettings s;
  RenderCamera cam{{3, -3, 3}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, 0.7f, 0, false};
  auto zero = open_band_render(ctx, *scene, s, cam, 20, 10, 0, 0);
  ASSERT_TRUE(zero) << zero.error();
  auto px = resolve_gpu_band(*zero);
  ASSERT_TRUE(px) << px.error();
  EXPECT_EQ(px->size(), 20u * 1 * 4);  // zero rows ask for one
  auto cut = open_band_render(ctx, *scene, s, cam, 30, 10, 0, 50);  // more rows than the image has
  ASSERT_TRUE(cut);
  EXPECT_EQ(resolve_gpu_band(*cut)->size(), 30u * 10 * 4);
  auto tall = open_band_render(ctx, *scene, s, cam, 1000, 100, 0, 100);
  ASSERT_TRUE(tall);
  // 65 rows of 1000 pixels make 65,000 pixels a dispatch, where the whole band would make 100,000.
  // A wider image gets fewer rows, down to the 8 expected at 9000 pixels; the short band gets 8 as
  // well, though it has only 5 rows.
  EXPECT_EQ(tall->rows_per_dispatch(), 65u);
  auto short_band = open_band_render(ctx, *scene, s, cam, 1000, 100, 0, 5);
  EXPECT_EQ(short_band->rows_per_dispatch(), 8u);
  auto wide = open_band_render(ctx, *scene, s, cam, 9000, 2, 0, 2);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->rows_per_dispatch(), 8u);
  std::atomic<bool> cancel{true};
  // Two answers in one: r tells whether the pass ran into an error, *r whether it was completed. A
  // flag raised beforehand gives success holding false, and the pass count stays at 0.
  auto r = trace_gpu_pass(*tall, cancel);
  ASSERT_TRUE(r);
  EXPECT_FALSE(*r);
  EXPECT_EQ(tall->passes(), 0u);
}

// Resolves the same scene on both engines and gives the mean absolute difference per byte and the
// difference of the means.
struct Comparison {
  // Noise adds up here, since each byte counts by its distance: {10, 20} against {12, 18} gives 2.
  double mean_abs = 0;
  // Opposite errors cancel here, so the same two pairs give 0; what remains is a shift of overall
  // brightness.
  double mean_diff = 0;
};

// Walks the length of a, so b must be at least as long. An empty a divides zero by zero, and the
// NaN then fails the EXPECT_LT checks of the callers.
Comparison compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Comparison c;
  double sa = 0, sb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    c.mean_abs += std::fabs(double(a[i]) - double(b[i]));
    sa += a[i];
    sb += b[i];
  }
  c.mean_abs /= static_cast<double>(a.size());
  c.mean_diff = std::fabs(sa - sb) / static_cast<double>(a.size());
  return c;
}

TEST(GpuTracer, BackgroundBeforeAnyPassMatchesTheProcessor) {
  REQUIRE_GPU();
  SceneMesh mesh;
  add_box(mesh, {0, 0, 0}, {1, 1, 1});
  TraceScene scene = scene_of(mesh, {});
  auto g = upload_gpu_scene(ctx, scene);
  ASSERT_TRUE(g);
  RenderCamera cam{{3, -3, 3}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, 0.7f, 0, false};
  for (BackgroundMode mode : {BackgroundMode::Environment, BackgroundMode::Color, BackgroundMode::Transparent}) {
    TraceSettings s;
    s.environment_kind = 1;
    s.lights = environment_lights(1, 1, 0).lights;
    s.background = {mode, {0.2f, 0.4f, 0.6f}};
    auto band = open_band_render(ctx, *g, s, cam, 12, 9, 0, 9);
    ASSERT_TRUE(band);
    auto gpu = resolve_gpu_band(*band);
    ASSERT_TRUE(gpu) << gpu.error();
    std::vector<std::uint8_t> cpu = resolve_image(Accumulation::zeroed(12, 9), s, cam);
    Comparison c = compare(*gpu, cpu);
    // 12 x 9 pixels are 432 bytes, so the summed difference must stay below 21.6: a few bytes may
    // round one step apart.
    EXPECT_LT(c.mean_abs, 0.05) << int(mode);
  }
}

// The same scene on both engines converges to the same image within the noise: a box on the ground,
// a glass sphere, a plastic sphere and a textured cube under the Studio sky.
TEST(GpuTracer, AgreesWithTheProcessorAfter1024Passes) {
  REQUIRE_GPU();
  SceneMesh mesh;
  add_box(mesh, {-1.5f, -0.5f, 0}, {-0.5f, 0.5f, 1}, 0);
  add_sphere(mesh, {0.6f, 0, 0.5f}, 0.5f, 12, 24, 1);
  add_sphere(mesh, {0, 1.2f, 0.4f}, 0.4f, 12, 24, 2);
  add_box(mesh, {1.3f, 0.8f, 0}, {2.1f, 1.6f, 0.8f}, 3);
  std::vector<std::uint32_t> color(materials::MAP_TEXELS), data(materials::MAP_TEXELS);
  for (std::size_t i = 0; i < color.size(); ++i) {
    // Squares of 128 texels on a map read as 1024 wide: texel 130 of row 0 gives 1 + 0, odd, and
    // texel 130 of row 128 gives 1 + 1, even.
    bool check = ((i % 1024) / 128 + (i / 1024) / 128) % 2;
    color[i] = check ? 0xff2060e0u : 0xffe0c040u;
    data[i] = check ? 0xff208080u : 0x00c08080u;  // metal and smooth, or rough and not metal
  }
  RenderMaterial textured = material(Matte, {1, 1, 1});
  textured.map_set = 0;
  textured.pattern_size = 0.4f;
  // The order matters: the last argument of each shape above is an index into this list, so the
  // glass sphere takes entry 1.
  TraceScene scene = scene_of(mesh, {material(Matte, {0.8f, 0.3f, 0.2f}), material(Glass, {0.9f, 0.95f, 1}),
                                     material(Plastic, {0.2f, 0.5f, 0.9f}, 0.2f), textured});
  scene.map_sets.push_back(std::make_shared<MapSet>(materials::finish_map_set(color, data)));
  TraceSettings s;
  s.environment_kind = 0;
  s.lights = environment_lights(0, 1, 0.4f).lights;
  s.ground = true;
  s.reflection = 0.2f;
  RenderCamera cam{{1.5f, -5, 3}, {0.2f, 0.4f, 0.4f}, {0, 0, 1}, 0.8f, 0, false};
  const std::uint32_t w = 16, h = 12, passes = 1024;

  auto g = upload_gpu_scene(ctx, scene);
  ASSERT_TRUE(g) << g.error();
  auto band = open_band_render(ctx, *g, s, cam, w, h, 0, h);
  ASSERT_TRUE(band) << band.error();
  std::atomic<bool> cancel{false};
  for (std::uint32_t p = 0; p < passes; ++p) {
    auto r = trace_gpu_pass(*band, cancel);
    ASSERT_TRUE(r) << r.error();
  }
  // The loop accepts any pass without an error, completed or not; this count shows that none was
  // cut short.
  EXPECT_EQ(band->passes(), passes);
  auto gpu = resolve_gpu_band(*band);
  ASSERT_TRUE(gpu) << gpu.error();

  Accumulation acc = Accumulation::zeroed(w, h);
  for (std::uint32_t p = 0; p < passes; ++p) ASSERT_TRUE(trace_pass(scene, s, cam, acc, 8, cancel));
  std::vector<std::uint8_t> cpu = resolve_image(acc, s, cam);
  Comparison c = compare(*gpu, cpu);
  // Measured: about 0.04 and 0.3 of one byte step.
  EXPECT_LT(c.mean_diff, 0.5);
  EXPECT_LT(c.mean_abs, 1.5);
}

}  // namespace
}  // namespace vx::raytrace
