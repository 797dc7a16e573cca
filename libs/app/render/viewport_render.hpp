#pragma once
// The realistic view's progressive render: a thread path-traces the scene, sends a new image now and
// then (the first ones at once, then spaced so that producing images stays a small share of the time)
// and stops at 2000 samples, when told to, or when nobody receives its images any more.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "jobs/channel.hpp"
#include "jobs/progress.hpp"
#include "pennox/i18n/text.hpp"
#include "raytrace/render_job.hpp"
#include "raytrace/render_scene.hpp"

namespace vx::app {

struct ViewportFrame {
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
  std::string label;  // "GPU · {adapter}" or "CPU · {n} fils" / "threads"
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t samples = 0;  // per pixel when the image was taken
};

struct ViewportRenderInput {
  std::shared_ptr<raytrace::TraceSceneCache> cache = std::make_shared<raytrace::TraceSceneCache>();
  raytrace::CollectedScene scene;
  raytrace::TraceSettings settings;
  raytrace::RenderCamera camera;
  std::uint64_t width = 1;
  std::uint64_t height = 1;
  raytrace::ComputeDevice device = raytrace::ComputeDevice::Auto;
  raytrace::GpuSource gpu = raytrace::shared_gpu_context;
  std::uint32_t samples = raytrace::CANVAS_PASSES;  // where the render stops
};

struct ViewportRender {
  jobs::Receiver<ViewportFrame> frames;
  jobs::CancelFlag stop;
};

// The thread's body: frames until done, stopped, or the receiver is gone; each frame asks for a
// repaint. An empty scene sends nothing.
void viewport_render_thread(ViewportRenderInput input, const jobs::Sender<ViewportFrame>& frames,
                            const std::atomic<bool>& stop);

// Starts the render on its own thread; an error when the thread cannot start.
std::expected<ViewportRender, i18n::TextPair> start_viewport_render(ViewportRenderInput input);

}  // namespace vx::app
