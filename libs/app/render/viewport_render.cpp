/*
 * Runs the path tracer on a background thread and hands its images to the view: each image becomes
 * a frame, goes through a channel and wakes the interface.
 */
#include "app/render/viewport_render.hpp"

#include "jobs/thread.hpp"

namespace vx::app {

void viewport_render_thread(ViewportRenderInput input, const jobs::Sender<ViewportFrame>& frames,
                            const std::atomic<bool>& stop) {
  raytrace::run_canvas_render(
      *input.cache, input.scene, input.settings, input.camera, input.width, input.height, input.device, stop,
      [&](raytrace::CanvasImage image) {
        ViewportFrame frame{std::move(image.pixels), std::move(image.device), image.width, image.height, image.passes};
        // A failed send means the receiver is gone; false tells the tracer, and no repaint is
        // asked for.
        if (!frames.send(std::move(frame))) return false;
        jobs::request_repaint();
        return true;
      },
      input.gpu, input.samples);
}

std::expected<ViewportRender, i18n::TextPair> start_viewport_render(ViewportRenderInput input) {
  auto channel = jobs::make_channel<ViewportFrame>();
  jobs::CancelFlag stop = jobs::new_cancel_flag();
  // The thread holds its own copy of the flag handle, and the caller gets the other to stop it
  // with.
  auto started = jobs::spawn_thread("", [input = std::move(input), sender = std::move(channel.sender), stop]() mutable {
    viewport_render_thread(std::move(input), sender, *stop);
  });
  if (!started) return std::unexpected(std::move(started.error().text));
  return ViewportRender{std::move(channel.receiver), std::move(stop)};
}

}  // namespace vx::app
