#pragma once
// A shaded picture of bodies made on the processor: a small depth-buffered rasteriser with a fixed
// two-light shading, for drawing views shown shaded.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vx::tessellate {
struct DisplayMesh;
}

namespace vx::render {

struct ShadeBody {
  // Row-major 3 x 4: x' = row 0 · (x, y, z, 1), ...; none is the identity.
  std::optional<std::array<double, 12>> transform;
  std::shared_ptr<const tessellate::DisplayMesh> mesh;
  std::array<float, 3> colour{1.0f, 1.0f, 1.0f};
};

// Unit vectors: from the model toward the viewer, the image's right and up.
struct ViewAxes {
  std::array<double, 3> toward{0, 0, 1};
  std::array<double, 3> right{1, 0, 0};
  std::array<double, 3> up{0, 1, 0};
};

struct ShadedImage {
  std::vector<std::uint8_t> pixels;  // RGBA, rows from the top; uncovered pixels (0, 0, 0, 0)
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::array<double, 2> min{};
  std::array<double, 2> max{};
};

// The rectangle [min, max] in (right, up) coordinates at `target` pixels along its longer side, each
// side 1 to 4096 pixels.
ShadedImage shade_view_image(const std::vector<ShadeBody>& bodies, const ViewAxes& axes, std::array<double, 2> min,
                             std::array<double, 2> max, double target);

}  // namespace vx::render
