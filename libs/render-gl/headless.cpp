/*
 * Renders a viewport from a series of cameras into images without a window. The renderer either
 * shares ownership of a headless EGL context, made current for each call and released after it, or
 * works on a context the caller has already made current, which it never switches. In both cases
 * it is bound to the thread that built it. Each camera goes through the same path: draw data is
 * built, captured off screen and stored with the time it took.
 */
#include "render-gl/headless.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <chrono>
#include <thread>

#include "egl/headless.hpp"
#include "render-gl/capture.hpp"

namespace vx::render_gl {

namespace {

class GlOffscreenRenderer final : public render::OffscreenRenderer {
 public:
  GlOffscreenRenderer(std::shared_ptr<egl::HeadlessContext> context, std::unique_ptr<MeshRenderer> renderer)
      : context_(std::move(context)), renderer_(std::move(renderer)), thread_(std::this_thread::get_id()) {}

  ~GlOffscreenRenderer() override {
    // The renderer's GL objects must be deleted while their context is current. Left to the member
    // destructors, that would happen after the release below.
    if (context_) context_->make_current();
    renderer_.reset();
    if (context_) context_->release();
  }

  std::expected<std::vector<render::RenderedView>, i18n::TextPair> render_views_to_images(
      render::Viewport& viewport, const std::vector<render::OrbitCamera>& cameras, std::uint32_t width,
      std::uint32_t height, const render::ViewColours& colours) override {
    // Checked before the context is touched, so a call from a wrong thread changes nothing.
    if (std::this_thread::get_id() != thread_)
      return std::unexpected(i18n::TextPair{"le rendu hors ecran appartient a un autre fil",
                                            "the offscreen renderer belongs to another thread"});
    if (context_ && !context_->make_current()) return std::unexpected(no_gpu());
    const std::uint32_t w = std::max<std::uint32_t>(width, 1), h = std::max<std::uint32_t>(height, 1);
    const render::Rgba8 bg = render::view_background(colours);
    // Maps 8-bit channels to 0..1, so 255 becomes 1.0; the background is opaque whatever its own
    // alpha.
    const std::array<double, 4> clear{bg[0] / 255.0, bg[1] / 255.0, bg[2] / 255.0, 1.0};
    std::vector<render::RenderedView> views;
    std::optional<i18n::TextPair> failure;
    for (const auto& camera : cameras) {
      // Compares addresses, not values, so a later camera equal to the first is not taken for the
      // start of the series. This needs the loop variable to stay a reference.
      renderer_->set_realistic_series(true, &camera == &cameras.front());
      const auto start = std::chrono::steady_clock::now();
      const render::ViewportDrawData data = render::build_draw_data(
          viewport, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 1.0f, camera, colours);
      auto image = capture_offscreen(*renderer_, data, w, h, clear, ReadBack::Colour);
      if (!image) {
        failure = image.error();
        // Leaves the loop instead of returning, so that the context is still released. Images
        // already made are then dropped: the caller gets the full series or an error.
        break;
      }
      // The time covers building the draw data, the wait for the GPU and the read-back, not the
      // drawing alone.
      const auto elapsed = std::chrono::steady_clock::now() - start;
      views.push_back({std::move(image->pixels), w, h,
                       std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed),
                                std::chrono::nanoseconds{0})});
    }
    if (context_) context_->release();
    if (failure) return std::unexpected(*failure);
    return views;
  }

 private:
  std::shared_ptr<egl::HeadlessContext> context_;
  std::unique_ptr<MeshRenderer> renderer_;
  std::thread::id thread_;
};

}  // namespace

i18n::TextPair no_gpu() { return {"aucun GPU disponible pour la capture", "no GPU available for the capture"}; }

std::expected<std::shared_ptr<render::OffscreenRenderer>, i18n::TextPair> open_headless_renderer() {
  auto context = egl::open_headless_context(3, 3);
  if (!context) return std::unexpected(no_gpu());
  if (!(*context)->make_current()) return std::unexpected(no_gpu());
  auto renderer = MeshRenderer::create(false);
  if (!renderer) {
    (*context)->release();
    return std::unexpected(no_gpu());
  }
  // Runs while the context is still current, hence before the release.
  classify_context_gpu();
  (*context)->release();
  return std::make_shared<GlOffscreenRenderer>(std::move(*context), std::move(*renderer));
}

// A context must already be current on the calling thread, and again at each render and at
// destruction. The null context passed below tells the renderer to leave the binding alone.
std::expected<std::shared_ptr<render::OffscreenRenderer>, i18n::TextPair> current_context_renderer() {
  auto renderer = MeshRenderer::create(false);
  if (!renderer) return std::unexpected(no_gpu());
  return std::make_shared<GlOffscreenRenderer>(nullptr, std::move(*renderer));
}

}  // namespace vx::render_gl
