#include "raytrace/cpu_tracer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "scenes.hpp"

namespace vx::raytrace {
namespace {

using testing::add_box;
using testing::add_sphere;
using testing::material;
using testing::scene_of;

TraceSettings uniform_sky() {
  TraceSettings s;
  s.environment_kind = UNIFORM_SKY;
  s.brightness = 1;
  s.ground = false;
  return s;
}

TraceSettings environment(std::uint8_t kind, bool ground) {
  TraceSettings s;
  s.environment_kind = kind;
  s.brightness = 1;
  s.lights = environment_lights(kind, 1, 0).lights;
  s.ground = ground;
  return s;
}

RenderCamera looking_at(Vec3 eye, Vec3 target, float fov = 0.6f) {
  RenderCamera c;
  c.eye = eye;
  c.target = target;
  c.up = {0, 0, 1};
  c.fov = fov;
  return c;
}

Accumulation render(const TraceScene& scene, const TraceSettings& settings, const RenderCamera& camera,
                    std::uint32_t size, std::uint32_t passes, unsigned threads = 4) {
  Accumulation acc = Accumulation::zeroed(size, size);
  std::atomic<bool> cancel{false};
  for (std::uint32_t p = 0; p < passes; ++p) EXPECT_TRUE(trace_pass(scene, settings, camera, acc, threads, cancel));
  return acc;
}

TEST(PixelRng, SeedsAndFirstDraws) {
  PixelRng a(0, 0, 0);
  EXPECT_EQ(a.state(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(a.next(), 8109236.0f / 16777216.0f);
  PixelRng b(0, 1, 0);
  EXPECT_EQ(b.state(), 0x6E789E6AA1B965F5ULL);
  EXPECT_EQ(b.next(), 5217026.0f / 16777216.0f);
}

TEST(CpuTracer, EmptySceneIsPureBackgroundEvenWithTheGround) {
  TraceScene scene = scene_of(SceneMesh{}, {});
  ASSERT_TRUE(scene.triangles.empty());
  TraceSettings s = environment(0, true);
  Accumulation acc = render(scene, s, looking_at({0, -10, 3}, {0, 0, 0}), 8, 2);
  EXPECT_EQ(acc.passes, 2u);
  for (const AccumCell& c : acc.cells) {
    EXPECT_EQ(c.r + c.g + c.b + c.coverage, 0);
    EXPECT_EQ(c.background, 2);
  }
}

// A white furnace: under a uniform sky of radiance 1, a convex object that loses no energy shows the
// sky's radiance, whatever its finish. Shading normals are the faces' own, so no reflection leaves
// below the surface.
TEST(CpuTracer, WhiteFurnaceShowsTheSkyRadiance) {
  struct Case {
    const char* name;
    RenderMaterial m;
  };
  const Vec3 white{1, 1, 1};
  const Case cases[] = {
      {"matte", material(Matte, white)},
      {"plastic", material(Plastic, white)},
      {"metal", material(Metal, white)},
      {"glass", material(Glass, white)},
  };
  SceneMesh mesh;
  add_sphere(mesh, {0, 0, 0}, 1, 16, 32);
  for (const Case& c : cases) {
    TraceScene scene = scene_of(mesh, {c.m});
    Accumulation acc = render(scene, uniform_sky(), looking_at({0, -6, 0}, {0, 0, 0}), 16, 64);
    double sum = 0, covered = 0;
    for (const AccumCell& cell : acc.cells) {
      if (cell.coverage < acc.passes) continue;  // only pixels wholly on the sphere
      sum += (cell.r + cell.g + cell.b) / 3;
      covered += cell.coverage;
    }
    ASSERT_GT(covered, 0) << c.name;
    EXPECT_NEAR(sum / covered, 1.0, 0.02) << c.name;
  }
}

TEST(CpuTracer, EmissiveSamplesAreClampedToTheFireflyLimit) {
  SceneMesh mesh;
  add_box(mesh, {-1, -1, -1}, {1, 1, 1});
  for (float emission : {0.5f, 1000.0f}) {
    TraceScene scene = scene_of(mesh, {material(Emissive, {1, 1, 1}, 0, emission)});
    Accumulation acc = render(scene, uniform_sky(), looking_at({0, -8, 0}, {0, 0, 0}, 0.2f), 4, 1);
    for (const AccumCell& c : acc.cells) {
      ASSERT_EQ(c.coverage, 1);
      EXPECT_FLOAT_EQ(c.r, std::fmin(emission, FIREFLY));
    }
  }
}

TEST(CpuTracer, SameCellsWhateverTheThreadCount) {
  SceneMesh mesh;
  add_box(mesh, {-1, -1, 0}, {1, 1, 2});
  add_sphere(mesh, {2.5f, 0, 1}, 1, 8, 16, 1);
  TraceScene scene = scene_of(mesh, {material(Plastic, {0.8f, 0.2f, 0.2f}, 0.3f), material(Glass, {0.9f, 0.9f, 1})});
  TraceSettings s = environment(0, true);
  s.reflection = 0.3f;
  RenderCamera cam = looking_at({3, -8, 4}, {1, 0, 1});
  Accumulation a = render(scene, s, cam, 12, 2, 1);
  Accumulation b = render(scene, s, cam, 12, 2, 5);
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    EXPECT_EQ(a.cells[i].r, b.cells[i].r) << i;
    EXPECT_EQ(a.cells[i].coverage, b.cells[i].coverage) << i;
    EXPECT_EQ(a.cells[i].background, b.cells[i].background) << i;
  }
}

TEST(CpuTracer, CancelBeforeThePassChangesNothing) {
  SceneMesh mesh;
  add_box(mesh, {-1, -1, 0}, {1, 1, 2});
  TraceScene scene = scene_of(mesh, {});
  Accumulation acc = Accumulation::zeroed(6, 5);
  std::atomic<bool> cancel{true};
  for (unsigned threads : {1u, 4u}) {
    EXPECT_FALSE(trace_pass(scene, environment(0, true), looking_at({0, -8, 2}, {0, 0, 1}), acc, threads, cancel));
    EXPECT_EQ(acc.passes, 0u);
    for (const AccumCell& c : acc.cells) EXPECT_EQ(c.background + c.coverage, 0);
  }
}

// A box on the ground seen from straight above: the Outdoor sun stands at azimuth -60 degrees, so the
// box's shadow falls on its +y side; far from the box the ground is fully lit.
TEST(CpuTracer, BoxOnTheGroundCastsItsShadowAwayFromTheSun) {
  SceneMesh mesh;
  add_box(mesh, {-1, -1, 0}, {1, 1, 2});
  TraceScene scene = scene_of(mesh, {material(Matte, {0.8f, 0.8f, 0.8f})});
  RenderCamera cam = looking_at({0, 0, 20}, {0, 0, 0});
  cam.up = {0, 1, 0};
  cam.orthographic = true;
  cam.fov = 2 * std::atan(6.0f / 20.0f);  // 12 units across
  const std::uint32_t size = 24, passes = 64;
  Accumulation acc = render(scene, environment(1, true), cam, size, passes);
  auto light_at = [&](float x, float y) {  // mean lit fraction of the ground at a model point
    std::uint32_t col = static_cast<std::uint32_t>((x + 6) / 12 * size);
    std::uint32_t row = static_cast<std::uint32_t>((6 - y) / 12 * size);
    const AccumCell& c = acc.cells[row * size + col];
    EXPECT_EQ(c.coverage, 0);
    return c.background / static_cast<float>(acc.passes);
  };
  float shadow_side = (light_at(-0.3f, 1.6f) + light_at(0.3f, 1.6f)) / 2;
  float lit_side = (light_at(-0.3f, -1.6f) + light_at(0.3f, -1.6f)) / 2;
  float far = light_at(5.5f, -5.5f);
  EXPECT_LT(shadow_side, lit_side - 0.4f);
  EXPECT_GT(far, 0.95f);
  // Pixels over the box are model, lit by the key light from above.
  const AccumCell& top = acc.cells[(size / 2) * size + size / 2];
  EXPECT_EQ(top.coverage, passes);
  EXPECT_EQ(top.background, 0);
}

// A pane over the ground, seen from below it: every light and sky direction of the ground crosses the
// pane once, so the lit fraction is the pane's transmittance: 0.92 x colour for Glass, 0 otherwise.
TEST(CpuTracer, GlassDimsShadowRaysOthersBlockThem) {
  struct Case {
    RenderMaterial pane;
    float expected;
  };
  const Case cases[] = {{material(Glass, {1, 1, 1}), 0.92f},
                        {material(Glass, {0.5f, 0.5f, 0.5f}), 0.46f},
                        {material(Matte, {1, 1, 1}), 0.0f},
                        {material(Metal, {1, 1, 1}), 0.0f}};
  for (const Case& c : cases) {
    SceneMesh mesh;
    mesh.positions = {{-400, -400, 0.05f}, {400, -400, 0.05f}, {400, 400, 0.05f}, {-400, 400, 0.05f}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.triangle_ids = {0, 0};
    add_box(mesh, {300, 300, 0}, {300.01f, 300.01f, 0.01f}, 1);  // sets the ground height
    TraceScene scene = scene_of(mesh, {c.pane, material(Matte, {1, 1, 1})});
    TraceSettings s = environment(0, true);
    RenderCamera cam = looking_at({0, 0, 0.03f}, {1, 0, -0.2f}, 0.1f);
    Accumulation acc = render(scene, s, cam, 4, 16);
    const AccumCell& cell = acc.cells[3 * 4 + 1];  // bottom row: the ground close by
    ASSERT_EQ(cell.coverage, 0);
    EXPECT_NEAR(cell.background / 16, c.expected, 0.01f);
  }
}

TEST(CpuTracer, FullGroundReflectionMakesAReflectedPixelModel) {
  SceneMesh mesh;
  add_box(mesh, {-50, 5, 0}, {50, 6, 40});  // a wall behind, mirrored in the ground
  TraceScene scene = scene_of(mesh, {material(Matte, {0.5f, 0.5f, 0.5f})});
  TraceSettings s = environment(2, true);
  RenderCamera cam = looking_at({0, -10, 2}, {0, 0, -1}, 0.2f);
  for (float f : {0.0f, 1.0f}) {
    s.reflection = f;
    Accumulation acc = render(scene, s, cam, 4, 2);
    const AccumCell& c = acc.cells[3 * 4 + 1];  // looks down at the ground in front of the wall
    if (f == 0) {
      EXPECT_EQ(c.coverage, 0);
      EXPECT_GT(c.background, 0);
    } else {
      EXPECT_EQ(c.coverage, 2);
      EXPECT_EQ(c.background, 0);
    }
  }
}

// Procedural wood darkens its base colour in rings: against plastic of the same colour it is darker
// on average and varies across the surface.
TEST(CpuTracer, WoodShowsDarkerRings) {
  SceneMesh mesh;
  add_box(mesh, {-2, -0.5f, -2}, {2, 0.5f, 2});
  RenderCamera cam = looking_at({0, -10, 0}, {0, 0, 0}, 0.3f);
  auto stats = [&](std::uint8_t finish) {
    TraceScene scene = scene_of(mesh, {material(finish, {0.8f, 0.6f, 0.4f}, 0.5f)});
    Accumulation acc = render(scene, environment(3, false), cam, 16, 8);
    double sum = 0, sum2 = 0, n = 0;
    for (const AccumCell& c : acc.cells) {
      if (c.coverage < acc.passes) continue;
      double v = c.r / c.coverage;
      sum += v;
      sum2 += v * v;
      n += 1;
    }
    return std::pair<double, double>{sum / n, sum2 / n - (sum / n) * (sum / n)};
  };
  auto [wood_mean, wood_var] = stats(Wood);
  auto [plastic_mean, plastic_var] = stats(Plastic);
  EXPECT_LT(wood_mean, plastic_mean * 0.95);
  EXPECT_GT(wood_var, plastic_var);
}

TEST(Resolve, OnlyTheOutdoorSunShowsInTheBackground) {
  Accumulation acc = Accumulation::zeroed(1, 1);
  acc.passes = 1;
  acc.cells[0] = {0, 0, 0, 0, 1};
  for (std::uint8_t kind : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{4}}) {
    TraceSettings s = environment(kind, false);
    // Look straight at the first light: the sun for Outdoor, the key light for the others.
    RenderCamera cam = looking_at({0, 0, 0}, s.lights[0].direction, 0.01f);
    std::vector<std::uint8_t> px = resolve_image(acc, s, cam);
    Vec3 sky = sky_radiance(kind, 1, s.lights[0].direction);
    std::uint8_t plain = encode_byte(aces(sky).x);
    if (kind == 1)
      EXPECT_EQ(px[0], 255);
    else
      EXPECT_EQ(px[0], plain) << int(kind);
  }
}

TEST(Resolve, BeforeAnyPassShowsOnlyTheBackground) {
  Accumulation acc = Accumulation::zeroed(3, 2);
  RenderCamera cam = looking_at({0, -5, 0}, {0, 0, 0});
  TraceSettings s = uniform_sky();
  s.background = {BackgroundMode::Transparent, {}};
  for (std::uint8_t b : resolve_image(acc, s, cam)) EXPECT_EQ(b, 0);
  s.background = {BackgroundMode::Color, {1, 0, 0}};
  std::vector<std::uint8_t> px = resolve_image(acc, s, cam);
  ASSERT_EQ(px.size(), 24u);
  EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.begin() + 4)), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  s.background = {BackgroundMode::Environment, {}};
  px = resolve_image(acc, s, cam);
  std::uint8_t sky = encode_byte(aces({1, 1, 1}).x);
  EXPECT_EQ(px[0], sky);
  EXPECT_EQ(px[3], 255);
}

TEST(Resolve, TransparentShadowIsBlackWithTheShadowsAlpha) {
  Accumulation acc = Accumulation::zeroed(2, 1);
  acc.passes = 4;
  acc.cells[0] = {0, 0, 0, 0, 0};  // fully shadowed ground
  acc.cells[1] = {0, 0, 0, 0, 4};  // open sky
  TraceSettings s = uniform_sky();
  s.background = {BackgroundMode::Transparent, {}};
  std::vector<std::uint8_t> px = resolve_image(acc, s, looking_at({0, -5, 0}, {0, 0, 0}));
  EXPECT_EQ((std::vector<std::uint8_t>(px.begin(), px.end())), (std::vector<std::uint8_t>{0, 0, 0, 255, 0, 0, 0, 0}));
}

TEST(Resolve, ModelPartIsToneMappedMeanTimesCoverage) {
  Accumulation acc = Accumulation::zeroed(1, 1);
  acc.passes = 2;
  acc.cells[0] = {1, 0.5f, 0, 2, 0};  // two samples of (0.5, 0.25, 0) with full coverage
  TraceSettings s = uniform_sky();
  s.exposure = 1;  // doubles the mean before the curve
  std::vector<std::uint8_t> px = resolve_image(acc, s, looking_at({0, -5, 0}, {0, 0, 0}));
  Vec3 expect = aces({1, 0.5f, 0});
  EXPECT_EQ(px[0], encode_byte(expect.x));
  EXPECT_EQ(px[1], encode_byte(expect.y));
  EXPECT_EQ(px[2], 0);
  EXPECT_EQ(px[3], 255);
}

}  // namespace
}  // namespace vx::raytrace
