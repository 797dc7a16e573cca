/*
 * Draws cubes in the realistic display mode into offscreen images and checks brightness, colour
 * and depth at chosen pixels. RealisticScene keeps the view and its renderer together: a test
 * changes the view or its look, captures, then projects a model point through the same camera to
 * find the pixel to read. Captures of an unchanged view by one renderer build on each other, so
 * the number and order of captures matter. The refining flag, the status and the device limits are
 * reached through free functions, not through the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "gl_fixture.hpp"
#include "render-gl/capture.hpp"
#include "render-gl/mesh_renderer.hpp"
#include "render-gl/realistic/realistic_frame.hpp"
#include "render/draw_data.hpp"
#include "render/projection.hpp"

namespace vx::render_gl {
namespace {

using F3 = std::array<float, 3>;
// Side of the square captures in pixels. capture, pixel_of and rgb_at all use it, so a projected
// pixel indexes the captured image directly.
constexpr std::uint32_t S = 96;

// A cube of `size` at `origin` with face ids from `first_face`, appended to `m`.
void add_box(tessellate::DisplayMesh& m, F3 origin, F3 size, std::uint32_t first_face) {
  const tessellate::DisplayMesh unit = render::test::unit_cube();
  // Taken before the new positions go in: if `m` already holds n vertices, the box's index t
  // becomes n + t.
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (std::size_t i = 0; i < unit.positions.size(); ++i) {
    const F3& p = unit.positions[i];
    m.positions.push_back({origin[0] + p[0] * size[0], origin[1] + p[1] * size[1], origin[2] + p[2] * size[2]});
    // Scaling along the axes by positive sizes does not turn an axis-aligned normal, so the
    // normals need no change.
    m.normals.push_back(unit.normals[i]);
  }
  for (std::uint32_t t : unit.triangles) m.triangles.push_back(base + t);
  // With first_face 6 the cube's ids 0 to 5 become 6 to 11, which keeps the two bodies apart in a
  // per-face material list.
  for (std::uint32_t f : unit.triangle_faces) m.triangle_faces.push_back(first_face + f);
}

// A fitted view in realistic mode with its own renderer. A renderer that cannot be made is
// recorded as a failure but leaves the pointer null, so a test must assert `renderer` before going
// on.
struct RealisticScene {
  render::Viewport view = render::new_viewport();
  std::unique_ptr<MeshRenderer> renderer;
  render::ViewColours colours = render::paper_view_colours();

  explicit RealisticScene(tessellate::DisplayMesh mesh) {
    render::set_scene_mesh_fitted(view, std::make_shared<const tessellate::DisplayMesh>(std::move(mesh)));
    view.show_grid = view.show_axes = false;
    view.display_mode = render::DisplayMode::Realistic;
    auto made = MeshRenderer::create(false);
    EXPECT_TRUE(made) << made.error();
    if (made) renderer = std::move(*made);
  }
  // The look is shared as const, so a change is made on a copy and the pointer is swapped for a
  // new one.
  void set_look(const std::function<void(render::LookSettings&)>& change) {
    render::LookSettings look = *view.look;
    change(look);
    view.look = std::make_shared<const render::LookSettings>(std::move(look));
  }
  // The last of `renders` captures of the unchanged view, as an offscreen series draws them.
  OffscreenImage capture(int renders, bool series = true) {
    OffscreenImage last;
    // Without a renderer the loop does not run and the returned image is empty.
    for (int i = 0; i < renders && renderer; ++i) {
      // The second argument is true for the first capture of a series only; with `series` false
      // both are false.
      renderer->set_realistic_series(series, series && i == 0);
      const auto data = render::build_draw_data(view, {0, 0, float(S), float(S)}, 1.0f, view.camera, colours);
      auto image = capture_offscreen(*renderer, data, S, S, {0.1, 0.2, 0.3, 1}, ReadBack::Colour);
      EXPECT_TRUE(image);
      if (image) last = std::move(*image);
    }
    return last;
  }
  // Rounds down to the pixel that holds the projected point. The result is not held to the image,
  // so a point off the view gives a pixel outside it.
  std::array<int, 2> pixel_of(F3 p) const {
    const auto s = render::project_point(view.camera, {0, 0, float(S), float(S)}, p);
    return {static_cast<int>(std::floor(s[0])), static_cast<int>(std::floor(s[1]))};
  }
};

std::array<int, 3> rgb_at(const OffscreenImage& img, std::array<int, 2> p) {
  // Four bytes a pixel, rows from the top: pixel {1, 1} starts at byte (1 * 96 + 1) * 4 = 388.
  const std::size_t i = (static_cast<std::size_t>(p[1]) * S + static_cast<std::size_t>(p[0])) * 4;
  return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]};
}
// The weights add up to 1, so the result stays on the byte scale of 0 to 255 that the thresholds
// below use.
float luma(std::array<int, 3> c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

render::RenderMaterial material(render::Finish finish, F3 colour) {
  render::RenderMaterial m;
  m.finish = finish;
  m.color = colour;
  return m;
}

TEST(RealisticGl, TheDefaultLookLightsTheCubeFromItsLightAndRefinesSixteenFrames) {
  VX_REQUIRE_GL(ctx);
  RealisticScene s(test::unit_cube());
  ASSERT_TRUE(s.renderer);
  OffscreenImage img;
  // Refining must still be reported after captures 1 to 15 and be over after the sixteenth, where
  // i is 15.
  for (int i = 0; i < 16; ++i) {
    img = s.capture(1, false);  // as the window draws a still view, frame after frame
    EXPECT_EQ(realistic_refining(), i < 15) << i;
  }
  EXPECT_EQ(realistic_status(), 1);
  ASSERT_EQ(img.pixels.size(), std::size_t{S} * S * 4);

  // The middles of three cube faces, well away from the edges where neighbouring faces would mix.
  const auto minus_y = rgb_at(img, s.pixel_of({0.5f, 0.0f, 0.5f}));
  const auto plus_z = rgb_at(img, s.pixel_of({0.5f, 0.5f, 1.0f}));
  const auto plus_x = rgb_at(img, s.pixel_of({1.0f, 0.5f, 0.5f}));
  for (const auto& c : {minus_y, plus_z, plus_x}) EXPECT_GT(luma(c), 20.0f);
  // The default light stands at azimuth -95 degrees, 40 degrees up.
  EXPECT_GT(luma(minus_y), luma(plus_z));
  EXPECT_GT(luma(plus_z), luma(plus_x) + 5);
  // The even 0.6 sky through the tone curve and the sRGB encoding.
  for (const auto& c : {rgb_at(img, {1, 1}), rgb_at(img, {94, 2})})
    for (int v : c) EXPECT_NEAR(v, 214, 3);

  // An unchanged view after sixteen frames draws nothing new and shows the same image.
  const OffscreenImage again = s.capture(1, false);
  EXPECT_FALSE(realistic_refining());
  EXPECT_EQ(again.pixels, img.pixels);
}

TEST(RealisticGl, TheGroundDarkensNextToTheModel) {
  VX_REQUIRE_GL(ctx);
  RealisticScene s(test::unit_cube());
  ASSERT_TRUE(s.renderer);
  s.set_look([](render::LookSettings& l) { l.ground = true; });
  // Sixteen captures take the image to the end of its refinement, so that the contact shade is
  // compared without early noise.
  const OffscreenImage img = s.capture(16);
  const auto near = s.pixel_of({0.5f, -0.04f, 0.0f});
  const auto far = s.pixel_of({0.5f, -1.0f, 0.0f});
  // rgb_at does no range check, so the far point must be shown to lie on the image first.
  ASSERT_TRUE(far[0] >= 0 && far[1] >= 0 && far[0] < int(S) && far[1] < int(S));
  EXPECT_LT(luma(rgb_at(img, near)) + 10, luma(rgb_at(img, far)));
}

TEST(RealisticGl, GlassShowsTheMatteBodyBehindIt) {
  VX_REQUIRE_GL(ctx);
  tessellate::DisplayMesh mesh = render::test::unit_cube();
  // The pane fills y from -0.5 to -0.3, clear of the cube's front at y = 0, and overhangs the cube
  // by 0.5 in x and z.
  add_box(mesh, {-0.5f, -0.5f, -0.5f}, {2.0f, 0.2f, 2.0f}, 6);  // a pane between the cube and the eye
  RealisticScene s(std::move(mesh));
  ASSERT_TRUE(s.renderer);
  s.set_look([](render::LookSettings& l) {
    l.materials = {material(render::Finish::Matte, {0.8f, 0.05f, 0.05f}),
                   material(render::Finish::Glass, {1.0f, 1.0f, 1.0f})};
    // Indexed by face id: the cube's faces 0 to 5 take material 0, the pane's 6 to 11 material 1.
    l.face_materials = std::make_shared<const std::vector<std::uint32_t>>(
        std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1});
  });
  const OffscreenImage img = s.capture(4);
  const auto c = rgb_at(img, s.pixel_of({0.5f, 0.0f, 0.5f}));
  EXPECT_GT(c[0], c[1] + 40) << c[0] << " " << c[1] << " " << c[2];
  EXPECT_GT(c[0], c[2] + 40);
}

TEST(RealisticGl, AnAnalysisColourDrawsGlassOpaque) {
  VX_REQUIRE_GL(ctx);
  tessellate::DisplayMesh mesh = render::test::unit_cube();
  // One green per vertex. The look ignores it until the analysis is switched on below, so both
  // captures use the same mesh and material.
  mesh.colors.assign(mesh.positions.size(), {0.1f, 0.9f, 0.1f, 1.0f});
  RealisticScene s(std::move(mesh));
  ASSERT_TRUE(s.renderer);
  s.set_look([](render::LookSettings& l) {
    l.materials = {material(render::Finish::Glass, {1.0f, 1.0f, 1.0f})};
    l.face_materials = std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>(6, 0));
  });
  const auto centre = s.pixel_of({0.5f, 0.0f, 0.5f});
  const auto glass = rgb_at(s.capture(2), centre);
  EXPECT_LT(std::abs(glass[1] - glass[0]), 40);  // clear glass over the grey sky
  s.view.analysis = render::MeshColoursAnalysis{};
  const auto analysed = rgb_at(s.capture(2), centre);
  EXPECT_GT(analysed[1], analysed[0] + 60);
  EXPECT_GT(analysed[1], analysed[2] + 60);
}

TEST(RealisticGl, ADeviceBelowTheNeedsDrawsTheShadedImage) {
  VX_REQUIRE_GL(ctx);
  // Set before the scene is built and lifted with nullopt after the first capture; left in place,
  // it would reach the second scene and later tests.
  override_realistic_limits(RealisticDeviceLimits{1024, 256, 8, 8, 32});
  RealisticScene s(test::unit_cube());
  ASSERT_TRUE(s.renderer);
  const OffscreenImage realistic = s.capture(1, false);
  EXPECT_EQ(realistic_status(), 2);
  override_realistic_limits(std::nullopt);
  s.view.display_mode = render::DisplayMode::Shaded;
  const OffscreenImage shaded = s.capture(1, false);
  // Two empty images would compare equal, so a real one is required first.
  ASSERT_FALSE(shaded.pixels.empty());
  EXPECT_EQ(realistic.pixels, shaded.pixels);
}

// The grid, the axes and the overlays drawn after the image test against the model's own depth.
TEST(RealisticGl, TheImageWritesTheModelsDepth) {
  VX_REQUIRE_GL(ctx);
  RealisticScene s(test::unit_cube());
  ASSERT_TRUE(s.renderer);
  s.capture(1);
  const auto depths = [&] {
    const auto data = render::build_draw_data(s.view, {0, 0, float(S), float(S)}, 1.0f, s.view.camera, s.colours);
    auto image = capture_offscreen(*s.renderer, data, S, S, {0, 0, 0, 1}, ReadBack::ColourAndDepth);
    EXPECT_TRUE(image);
    return image ? image->depth_values : std::vector<float>{};
  };
  const std::vector<float> realistic = depths();
  s.view.display_mode = render::DisplayMode::Shaded;
  const std::vector<float> shaded = depths();
  ASSERT_EQ(realistic.size(), std::size_t{S} * S);
  ASSERT_EQ(shaded.size(), realistic.size());
  // Only the display mode differs between the two depth images, so one pixel serves for both.
  const auto p = s.pixel_of({0.5f, 0.0f, 0.5f});
  const std::size_t at = static_cast<std::size_t>(p[1]) * S + static_cast<std::size_t>(p[0]);
  EXPECT_LT(realistic[at], 1.0f);
  EXPECT_NEAR(realistic[at], shaded[at], 1e-5f);
  // The first value is a corner the cube does not cover, where the cleared depth of 1 must remain.
  EXPECT_EQ(realistic[0], 1.0f);
}

// A view above the moving budget draws its first frame lighter, at reduced size, into the moving set;
// after the pause the still image is drawn whole.
TEST(RealisticGl, ALargeChangedViewFirstDrawsTheLighterMovingImage) {
  VX_REQUIRE_GL(ctx);
  RealisticScene s(test::unit_cube());
  ASSERT_TRUE(s.renderer);
  // 1,320,000 pixels, against 9,216 in the 96 by 96 captures.
  constexpr std::uint32_t w = 1320, h = 1000;
  const auto capture = [&] {
    const auto data = render::build_draw_data(s.view, {0, 0, float(w), float(h)}, 1.0f, s.view.camera, s.colours);
    auto image = capture_offscreen(*s.renderer, data, w, h, {0, 0, 0, 1}, ReadBack::Colour);
    EXPECT_TRUE(image);
    return image ? image->pixels : std::vector<std::uint8_t>{};
  };
  const auto centre_luma = [&](const std::vector<std::uint8_t>& px) {
    // The centre pixel is (500 * 1320 + 660) * 4 = byte 2,642,640.
    const std::size_t i = (std::size_t{h} / 2 * w + w / 2) * 4;
    return 0.2126f * px[i] + 0.7152f * px[i + 1] + 0.0722f * px[i + 2];
  };
  const std::vector<std::uint8_t> moving = capture();
  ASSERT_EQ(moving.size(), std::size_t{w} * h * 4);
  EXPECT_TRUE(realistic_refining());
  EXPECT_GT(centre_luma(moving), 20.0f);
  EXPECT_NEAR(moving[(5 * w + 5) * 4], 214, 3);  // the sky through the tone curve
  // Lets the view rest long enough for the next capture to count as still.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const std::vector<std::uint8_t> still = capture();
  EXPECT_GT(centre_luma(still), 20.0f);
  // The lighter image may differ in detail, but its brightness must stay close enough that the
  // change to the still one does not jump.
  EXPECT_NEAR(centre_luma(still), centre_luma(moving), 12.0f);
}

}  // namespace
}  // namespace vx::render_gl
