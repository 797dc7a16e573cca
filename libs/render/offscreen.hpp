#pragma once
// Drawing a viewport into RGBA images without a window, as an interface: the GPU module implements it
// on the window's context or on a headless device, and the application and its tools hold it without
// knowing which.
#include <chrono>
#include <cstdint>
#include <expected>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "render/draw_data.hpp"

namespace vx::render {

struct RenderedView {
  std::vector<std::uint8_t> pixels;  // width x height x 4, RGBA8, rows from the top
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::chrono::nanoseconds time{0};
};

class OffscreenRenderer {
 public:
  virtual ~OffscreenRenderer() = default;
  // One image per camera, in order, each max(width, 1) x max(height, 1), on the view background of
  // `colours`; uses and updates the viewport's analysis cache as a window frame does. An error when
  // the GPU fails or when called from another thread than the renderer's.
  virtual std::expected<std::vector<RenderedView>, i18n::TextPair> render_views_to_images(
      Viewport& viewport, const std::vector<OrbitCamera>& cameras, std::uint32_t width, std::uint32_t height,
      const ViewColours& colours) = 0;
};

// One camera; the image's pixels.
std::expected<std::vector<std::uint8_t>, i18n::TextPair> render_to_image(OffscreenRenderer& renderer,
                                                                        Viewport& viewport, const OrbitCamera& camera,
                                                                        std::uint32_t width, std::uint32_t height,
                                                                        const ViewColours& colours);
// The last of max(count, 1) renders of the same camera (the Realistic mode refines over them).
std::expected<std::vector<std::uint8_t>, i18n::TextPair> render_instances_to_image(
    OffscreenRenderer& renderer, Viewport& viewport, const OrbitCamera& camera, std::uint32_t width,
    std::uint32_t height, std::uint32_t count, const ViewColours& colours);

}  // namespace vx::render
