/*
 * Drives realistic_plan through sequences of frames without a GPU and checks what each plan says
 * to draw, at what size and with which shader values. View holds the look, the camera input and
 * the state kept between frames; its frame method moves a made-up clock, asks for a plan and
 * stores plan.next for the following call. The outcome of a frame therefore depends on those
 * before it, and the calls inside a test must stay in order. The last tests call the helpers for
 * boxes, quality texts and number sequences directly.
 */
#include "render/realistic_plan.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/camera_ops.hpp"
#include "cube_fixture.hpp"

namespace vx::render {
namespace {

using namespace std::chrono_literals;
using Action = RealisticPlan::Action;

// One view of the unit cube; `frame` runs the plan and keeps its state as the GPU side does.
struct View {
  LookSettings look = default_look();
  RealisticKept kept;
  RealisticInput in;
  // Time moves only through frame, so delays are exact and do not depend on the speed of the
  // machine.
  Clock::time_point now{};

  View(int w, int h, RealisticQuality quality) {
    look.quality = quality;
    OrbitCamera cam;
    cam.target = {0.5f, 0.5f, 0.5f};
    cam.distance = 3.0f;
    in.view_proj = projection_matrix(cam, static_cast<float>(w) / h);  // world to clip
    in.camera_params = {3.0f, std::tan(cam.fov_y / 2), 0.0f, 0.0f};
    in.box = ModelBox{{0, 0, 0}, {1, 1, 1}};
    in.width = w;
    in.height = h;
    in.limits = {16384, 256};
  }
  // The look is passed by pointer, so a test changes v.look between calls and the next plan sees
  // it.
  RealisticPlan frame(Clock::duration later = 16ms) {
    now += later;
    in.now = now;
    in.look = &look;
    RealisticPlan plan = realistic_plan(kept, in);
    // Without this hand-over each call would look like the first frame and nothing would
    // accumulate.
    kept = plan.next;
    return plan;
  }
  void turn() { in.view_proj[0] += 0.01f; }
};

TEST(RealisticPlan, DrawingSizesByQualityAndMotion) {
  // Still sizes are the window times s. Both moving sizes keep the window's proportions at about
  // 1.3 million pixels: 1520 * 855 = 1,299,600 and 1275 * 1020 = 1,300,500. The 1000 x 800 window
  // at scale 1 has only 800,000 pixels and starts with the still image at once.
  const struct {
    int w, h;
    RealisticQuality quality;
    float s;
    std::uint32_t still_w, still_h;
    bool first_moving;
    std::uint32_t moving_w, moving_h;
    bool banded;
  } cases[] = {
      {1920, 1080, RealisticQuality::High, 1.5f, 2880, 1620, true, 1520, 855, true},
      {1920, 1080, RealisticQuality::Medium, 1.0f, 1920, 1080, true, 1520, 855, false},
      {1000, 800, RealisticQuality::Low, 1.0f, 1000, 800, false, 0, 0, false},
      {1000, 800, RealisticQuality::Medium, 1.0f, 1000, 800, false, 0, 0, false},
      {1000, 800, RealisticQuality::High, 1.5f, 1500, 1200, true, 1275, 1020, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " quality " << int(c.quality));
    View v(c.w, c.h, c.quality);
    RealisticPlan first = v.frame();
    ASSERT_EQ(first.action, Action::Draw);
    EXPECT_EQ(first.moving, c.first_moving);
    if (c.first_moving) {
      EXPECT_EQ(first.width, c.moving_w);
      EXPECT_EQ(first.height, c.moving_h);
      EXPECT_EQ(first.divisor, 4u);
      EXPECT_FALSE(first.occlusion || first.reflections);
      EXPECT_FLOAT_EQ(first.block.accum[3], -1.0f);
      // The moving image stays for the refine delay, then the still image starts over at weight 1.
      EXPECT_EQ(v.frame(50ms).action, Action::Composite);
      // This is 110 ms after the moving draw, which is past the refine delay; the 50 ms of the
      // call before was not.
      RealisticPlan still = v.frame(60ms);
      ASSERT_EQ(still.action, Action::Draw);
      EXPECT_EQ(still.n, 0u);
      EXPECT_FLOAT_EQ(still.block.accum[0], 1.0f);
      // From here the checks shared by both branches apply to the still image.
      first = still;
    } else {
      EXPECT_EQ(first.n, 0u);
      EXPECT_TRUE(first.finish);
      EXPECT_EQ(first.next.accumulated_frames, 1u);
    }
    EXPECT_FALSE(first.moving);
    EXPECT_FLOAT_EQ(first.supersampling, c.s);
    EXPECT_EQ(first.width, c.still_w);
    EXPECT_EQ(first.height, c.still_h);
    // Of these cases only the 2880 x 1620 still image, about 4.7 million pixels, is split into
    // bands.
    EXPECT_EQ(first.banding, c.banded);
  }
}

TEST(RealisticPlan, AStillViewRefinesSixteenFramesThenOnlyComposites) {
  View v(200, 100, RealisticQuality::Medium);
  for (std::uint32_t i = 0; i < 16; ++i) {
    const RealisticPlan p = v.frame();
    ASSERT_EQ(p.action, Action::Draw) << i;
    EXPECT_EQ(p.n, i);
    // Weight 1 / (i + 1) makes a running mean: the fourth frame enters with 0.25 and the sum
    // before it keeps 0.75, so all four count alike.
    EXPECT_FLOAT_EQ(p.block.accum[0], 1.0f / static_cast<float>(i + 1));
    // The targets alternate 0, 1, 0, 1, with frame 0 writing to target 0.
    EXPECT_EQ(p.history_target, i == 0 ? 0u : (i % 2 == 1 ? 1u : 0u));
    // Frame 15 is the last of the sixteen, so nothing is left to refine after it.
    EXPECT_EQ(p.refining, i < 15);
    // Each averaged frame moves the shadows by a new sub-texel offset; the first has none.
    EXPECT_EQ(p.draw_light_shadows, true);
    // The jitter does not touch the ground map, which is drawn once and kept for the other fifteen
    // frames.
    EXPECT_EQ(p.draw_ground_map, i == 0);
    if (i == 0) {
      EXPECT_EQ(p.next.shadow_jitter, (std::array<float, 2>{0, 0}));
    }
  }
  const RealisticPlan done = v.frame();
  EXPECT_EQ(done.action, Action::Composite);
  EXPECT_FALSE(done.refining);
  EXPECT_TRUE(done.composite_ready);

  // Work still running on the GPU holds refinement back; a changed look starts over.
  v.look.exposure = 1.0f;
  // The held-back frame must not record the new exposure as drawn. If it did, the next frame would
  // see no change and go on compositing the old image.
  v.in.gpu_idle = false;
  EXPECT_EQ(v.frame().action, Action::Composite);
  EXPECT_TRUE(v.kept.accumulated_frames == 16);
  v.in.gpu_idle = true;
  const RealisticPlan again = v.frame();
  EXPECT_EQ(again.action, Action::Draw);
  EXPECT_EQ(again.n, 0u);
  EXPECT_FALSE(again.draw_ground_map);  // exposure casts no shadow
}

TEST(RealisticPlan, ABandedStillFrameTakesTheBandsPlusThreeFrames) {
  View v(1920, 1080, RealisticQuality::High);
  v.frame();       // moving
  v.frame(200ms);  // still, step 0: shadows only
  ASSERT_TRUE(v.kept.bands);
  const std::vector<RowRange> bands = *v.kept.bands;
  ASSERT_GE(bands.size(), 3u);
  EXPECT_EQ(bands.front().begin, 0u);
  EXPECT_EQ(bands.back().end, 1620u);
  // Each band begins where the one before ends, so no row is drawn twice or left out.
  for (std::size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].begin, bands[i - 1].end);

  const RealisticPlan pre = v.frame();
  EXPECT_EQ(pre.step, 1u);
  EXPECT_TRUE(pre.prepass && pre.occlusion_pass);
  EXPECT_FALSE(pre.main);
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const RealisticPlan p = v.frame();
    // Step 0 draws shadows, step 1 the prepass and occlusion, then comes one step for each band
    // and one to finish. Three bands thus take six frames.
    ASSERT_EQ(p.step, b + 2);
    EXPECT_TRUE(p.main);
    // Only the first band clears; a later clear would wipe the rows already drawn.
    EXPECT_EQ(p.clear_main, b == 0);
    EXPECT_EQ(p.scissor, bands[b]);
    EXPECT_FALSE(p.prepass || p.finish);
    EXPECT_TRUE(p.refining && p.composite_ready);
  }
  const RealisticPlan fin = v.frame();
  EXPECT_TRUE(fin.finish);
  EXPECT_FALSE(fin.main);
  // The image counts as accumulated only at the finishing step, which also drops the band list.
  EXPECT_EQ(fin.next.accumulated_frames, 1u);
  EXPECT_FALSE(fin.next.bands);

  // The next image starts again at step 0; a change of the band list mid-way restarts it.
  EXPECT_EQ(v.frame().step, 0u);
  EXPECT_EQ(v.frame().step, 1u);
  // Step 2 would be next, but the kept list no longer matches the bands computed for this size, so
  // the plan goes back to step 0.
  v.kept.bands->pop_back();
  EXPECT_EQ(v.frame().step, 0u);
}

TEST(RealisticPlan, AnOffscreenSeriesAveragesWholeStillFrames) {
  View v(1920, 1080, RealisticQuality::High);
  v.in.series = true;
  for (std::uint32_t i = 0; i < 8; ++i) {
    v.in.restart = i == 0;
    // No time passes between these frames: a series waits for no refine delay, and it skips moving
    // images and bands at a size that would otherwise use both.
    const RealisticPlan p = v.frame(0ms);
    ASSERT_EQ(p.action, Action::Draw);
    EXPECT_FALSE(p.moving || p.banding);
    EXPECT_TRUE(p.finish);
    EXPECT_EQ(p.width, 2880u);
  }
  EXPECT_EQ(v.kept.accumulated_frames, 8u);
  // Nothing in the view has changed, so the flag alone brings the count back from 8 to 0.
  v.in.restart = true;  // a new series of the same view starts over
  EXPECT_EQ(v.frame().n, 0u);
}

TEST(RealisticPlan, LightsShadowMapsAndCasters) {
  View v(300, 200, RealisticQuality::Medium);
  v.look.lights.assign(1, LookLight{{0, 0, 1}, 0.9961f, {1, 1, 1}});
  EXPECT_EQ(v.frame().shadow_side, 2048u);
  // The cosines 0.9961 and 0.9963 are cones of about 5.06 and 4.93 degrees from the axis, so the
  // limit for a sun lies between them. The narrower cone gets the larger map.
  v.look.lights[0].cone_cos = 0.9963f;  // a sun
  const RealisticPlan sun = v.frame();
  EXPECT_EQ(sun.shadow_side, 4096u);
  EXPECT_TRUE(sun.new_shadow_maps);
  // The device limit wins over the 4096 that a sun asks for.
  v.in.limits.max_texture_2d = 3000;
  EXPECT_EQ(v.frame().shadow_side, 3000u);

  v.look.lights.assign(5, LookLight{{0.3f, 0.2f, 1}, 0.9f, {1, 1, 1}});
  v.look.lights[4].direction = {0, 0, 0};
  const RealisticPlan five = v.frame();
  EXPECT_EQ(five.shadow_layers, 4u);
  EXPECT_EQ(five.lights, 4u);
  EXPECT_EQ(five.casters.size(), 5u);  // four lights and the ground
  EXPECT_FLOAT_EQ(five.block.counts[0], 4.0f);
  // The solid angle of a cone is 2 pi (1 - cosine): with 0.9 that is 0.628.
  EXPECT_NEAR(five.block.lights[3].rad[3], 2.0f * 3.14159265f * 0.1f, 1e-5f);
  EXPECT_NEAR(std::hypot(five.block.lights[0].dir[0], five.block.lights[0].dir[1], five.block.lights[0].dir[2]), 1.0f,
              1e-6f);

  v.look.lights.clear();
  const RealisticPlan none = v.frame();
  // Without lights one shadow layer remains, and the ground is the only caster.
  EXPECT_EQ(none.shadow_layers, 1u);
  EXPECT_EQ(none.casters.size(), 1u);
}

TEST(RealisticPlan, GlassAnalysisMaterialsSkyAndEmptyModels) {
  View v(300, 200, RealisticQuality::Low);
  v.look.materials.push_back(RenderMaterial{});
  v.look.materials[0].finish = Finish::Glass;
  const RealisticPlan glass = v.frame();
  EXPECT_TRUE(glass.glass);
  EXPECT_TRUE(glass.new_materials);
  ASSERT_TRUE(glass.sky);
  EXPECT_NEAR(glass.block.params[2], 1.885f, 1e-3f);
  const RealisticPlan same = v.frame();
  EXPECT_FALSE(same.new_materials || same.sky || same.new_material_maps);
  // The sky table is not sent again, yet its ambient value has to be carried over from the kept
  // state.
  EXPECT_NEAR(same.block.params[2], 1.885f, 1e-3f);

  v.in.analysis_active = true;  // analysis colours draw glass as opaque surfaces that cast shadows
  const RealisticPlan analysis = v.frame();
  EXPECT_FALSE(analysis.glass);
  EXPECT_TRUE(analysis.draw_ground_map);
  EXPECT_FLOAT_EQ(analysis.casters[0].params[1], 1.0f);
  EXPECT_FLOAT_EQ(analysis.casters[0].params[0], 1.0f);

  // A new list object is enough to set new_materials, unlike look_equal, which goes by content.
  v.look.face_materials = std::make_shared<const std::vector<std::uint32_t>>();  // new, equal
  EXPECT_TRUE(v.frame().new_materials);

  // Without a box there is nothing to draw, and the image from earlier frames is no longer offered
  // for compositing.
  v.in.box.reset();
  const RealisticPlan empty = v.frame();
  EXPECT_EQ(empty.action, Action::Nothing);
  EXPECT_FALSE(empty.composite_ready);
}

TEST(RealisticPlan, TheLookBlockInvertsTheViewAndCarriesTheLens) {
  View v(400, 300, RealisticQuality::Low);
  v.look.aperture = 0.5f;
  v.look.ground = true;
  v.look.reflection = 0.3f;
  const RealisticPlan p = v.frame();
  const auto& m = v.in.view_proj;
  const auto& inv = p.block.inv_view_proj;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      // The sum is row r, column c of the view matrix times its inverse, both stored by columns,
      // and so must give the identity.
      for (int k = 0; k < 4; ++k) s += m[k * 4 + r] * inv[c * 4 + k];
      EXPECT_NEAR(s, c == r ? 1.0f : 0.0f, 1e-4f);
    }
  EXPECT_FLOAT_EQ(p.block.lens[0], 0.5f);
  EXPECT_FLOAT_EQ(p.block.lens[1], 3.0f);
  EXPECT_FLOAT_EQ(p.block.lens[3], 24.0f);
  EXPECT_FLOAT_EQ(p.block.counts[3], 0.3f);
  EXPECT_TRUE(p.mirror);
  EXPECT_FLOAT_EQ(p.block.frame[0], 1.0f / 400.0f);
  v.in.camera_params[2] = 1.0f;  // orthographic: no depth of field
  // The aperture is still 0.5 here; the orthographic flag alone clears all four lens values.
  EXPECT_EQ(v.frame().block.lens, (std::array<float, 4>{}));
}

TEST(RealisticPlan, ModelBoxSkipsCollapsedTrianglesAndBrokenVertices) {
  const std::vector<std::array<float, 3>> p{{0, 0, 0}, {1, 2, 3}, {NAN, 5, 0}, {9, 9, 9}};
  // Vertex 2 loses only its NaN x: its y of 5 still raises the maximum. Vertex 3 appears only in
  // the collapsed triangle 3, 3, 3, and index 7 is past the four vertices, so neither widens the
  // box.
  const std::vector<std::uint32_t> tris{0, 1, 2, 3, 3, 3, 0, 1, 7};
  const auto box = model_box(p, tris);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->min, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(box->max, (std::array<float, 3>{1, 5, 3}));
  EXPECT_FALSE(model_box(p, std::vector<std::uint32_t>{3, 3, 3}));
  const auto cube = test::unit_cube();
  EXPECT_TRUE(model_box(cube.positions, cube.triangles));
}

TEST(RealisticPlan, QualityTextsAndAutomaticQuality) {
  {
    i18n::LanguageScope english(true);
    // An explicit quality ignores the second argument, while Auto follows it: 1 gives the low
    // text, 2 the medium one, and 3 the supersampling of 1.5.
    EXPECT_EQ(quality_text(RealisticQuality::Low, 3).ui(), "2048 shadows, no occlusion nor screen reflections");
    EXPECT_EQ(quality_text(RealisticQuality::Auto, 2).ui(), "2048 shadows (4096 in sunlight), ambient occlusion");
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(quality_text(RealisticQuality::High, 1).ui(), "Ombres 4096, surechantillonnage 1,5, reflets ecran");
  EXPECT_EQ(quality_text(RealisticQuality::Auto, 1).ui(), "Ombres 2048, sans occlusion ni reflets ecran");
  EXPECT_EQ(quality_profile(RealisticQuality::Auto, 3).supersampling, 1.5f);
  EXPECT_EQ(word_hash({}), kWordHashBasis);
  // The digits are mirrored behind the point. 3 is 11 in base 2, giving 1/2 + 1/4 = 0.75; 5 is 12
  // in base 3, giving 2/3 + 1/9 = 7/9.
  EXPECT_FLOAT_EQ(radical_inverse(3, 2), 0.75f);
  EXPECT_FLOAT_EQ(radical_inverse(5, 3), 7.0f / 9.0f);
}

}  // namespace
}  // namespace vx::render
