/*
 * Renders one camera to pixels by asking the renderer for a batch of identical views and keeping
 * the last.
 */
#include "render/offscreen.hpp"

#include <algorithm>

namespace vx::render {

std::expected<std::vector<std::uint8_t>, i18n::TextPair> render_to_image(OffscreenRenderer& renderer,
                                                                        Viewport& viewport, const OrbitCamera& camera,
                                                                        std::uint32_t width, std::uint32_t height,
                                                                        const ViewColours& colours) {
  return render_instances_to_image(renderer, viewport, camera, width, height, 1, colours);
}

std::expected<std::vector<std::uint8_t>, i18n::TextPair> render_instances_to_image(
    OffscreenRenderer& renderer, Viewport& viewport, const OrbitCamera& camera, std::uint32_t width,
    std::uint32_t height, std::uint32_t count, const ViewColours& colours) {
  // A count of 0 still renders once. All images of the batch are returned together, so memory use
  // grows with count.
  const std::vector<OrbitCamera> cameras(std::max<std::uint32_t>(count, 1), camera);
  auto views = renderer.render_views_to_images(viewport, cameras, width, height, colours);
  if (!views) return std::unexpected(std::move(views.error()));
  // No views is not an error: the caller gets an empty pixel buffer.
  if (views->empty()) return std::vector<std::uint8_t>{};
  // The explicit move avoids copying the image, since a member of a local is not moved
  // automatically.
  return std::move(views->back().pixels);
}

}  // namespace vx::render
