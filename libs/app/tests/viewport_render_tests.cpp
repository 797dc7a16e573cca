/*
 * Runs the viewport renderer on its own thread with a tiny scene and checks the frames it sends
 * and the ways it ends. Each test starts a render, drains its frame channel, then waits for the
 * threads to finish so that none runs on into the next step. The endings covered are the sample
 * limit, the stop flag, a dropped receiver, an empty scene and a thread that cannot start.
 */
#include "app/render/viewport_render.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "box_scene.hpp"
#include "jobs/thread.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;

// The red box traced on the processor in a 12 x 8 image.
ViewportRenderInput box_render(std::uint32_t samples) {
  ViewportRenderInput input;
  input.scene = testing::red_box_scene();
  input.settings = testing::studio_settings();
  input.camera = testing::front_camera();
  input.width = 12;
  input.height = 8;
  input.device = raytrace::ComputeDevice::Processor;
  input.samples = samples;
  return input;
}

// Collects until the channel gives nothing more, either because the render has ended or because 60
// seconds passed without a frame.
std::vector<ViewportFrame> all_frames(ViewportRender& render) {
  std::vector<ViewportFrame> frames;
  for (;;) {
    auto frame = render.frames.recv_for(60s);
    if (!frame) break;
    frames.push_back(std::move(*frame));
  }
  return frames;
}

TEST(ViewportRender, FramesComeFirstAtOnceAndLastAtTheSampleLimit) {
  i18n::LanguageScope english(true);
  auto render = start_viewport_render(box_render(6));
  ASSERT_TRUE(render);
  const std::vector<ViewportFrame> frames = all_frames(*render);
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0].samples, 1u);
  EXPECT_EQ(frames[1].samples, 2u);
  EXPECT_EQ(frames.back().samples, 6u);
  for (const ViewportFrame& f : frames) {
    EXPECT_EQ(f.width, 12u);
    EXPECT_EQ(f.height, 8u);
    ASSERT_NE(f.pixels, nullptr);
    // Four values per pixel: 12 × 8 × 4 = 384.
    EXPECT_EQ(f.pixels->size(), 12u * 8 * 4);
    EXPECT_TRUE(f.label.starts_with("CPU")) << f.label;
    EXPECT_TRUE(f.label.ends_with(" threads")) << f.label;
  }
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(ViewportRender, StoppedOrUnheardOrEmptyItEndsWithoutMoreFrames) {
  // Stopped after its first frame: whatever pass was running is the last.
  auto render = start_viewport_render(box_render(2000));
  ASSERT_TRUE(render);
  ASSERT_TRUE(render->frames.recv_for(60s));
  render->stop->store(true);
  const std::vector<ViewportFrame> rest = all_frames(*render);
  // The render may stop before it sends another frame, so an empty rest is valid too.
  if (!rest.empty()) {
    EXPECT_LT(rest.back().samples, 2000u);
  }
  EXPECT_TRUE(jobs::wait_for_threads(60s));

  // Nobody receives: the thread ends at its next frame.
  { auto unheard = start_viewport_render(box_render(2000)); }
  // The inner block has destroyed the receiver; 2000 samples leave the thread plenty to do unless
  // it notices.
  EXPECT_TRUE(jobs::wait_for_threads(60s));

  // Nothing to trace: no frame at all.
  ViewportRenderInput empty = box_render(6);
  empty.scene.mesh = std::make_shared<raytrace::SceneMesh>();
  auto nothing = start_viewport_render(std::move(empty));
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(all_frames(*nothing).empty());

  // Makes the next thread start fail, which the caller must see as an empty result.
  jobs::testing::fail_next_thread_starts(1);
  EXPECT_FALSE(start_viewport_render(box_render(6)));
}

}  // namespace
}  // namespace vx::app
