// The selected plane's handles as drawn: four corner squares and a centre disc, the lit one in orange.
#include <gtest/gtest.h>

#include "gui/interaction/plane_handles_view.hpp"

namespace vx::gui::interaction {
namespace {

TEST(PlaneHandleShapes, CornersAreSquaresAndTheCentreADiscLitInOrange) {
  std::vector<app::PlaneHandle> handles;
  for (std::uint8_t k = 0; k <= app::kPlaneCentre; ++k) handles.push_back({k, {100.0f + 20 * k, 50.0f}});
  const pennox::Color accent{10, 20, 200, 255}, fill{250, 250, 250, 255}, orange{240, 140, 32, 255};
  const std::vector<pennox::Shape> shapes = plane_handle_shapes(handles, std::uint8_t{1}, accent, fill);
  ASSERT_EQ(shapes.size(), 6u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(shapes[k].kind, pennox::ShapeKind::Fill);
    EXPECT_FLOAT_EQ(shapes[k].rect.width(), 9.0f);
    EXPECT_FLOAT_EQ(shapes[k].rect.height(), 9.0f);
    EXPECT_FLOAT_EQ(shapes[k].rect.center().x, 100.0f + 20 * k);
    EXPECT_EQ(shapes[k].color, k == 1 ? orange : accent);
  }
  EXPECT_EQ(shapes[4].color, fill);
  EXPECT_FLOAT_EQ(shapes[4].radius, 5.5f);
  EXPECT_FLOAT_EQ(shapes[4].rect.width(), 11.0f);
  EXPECT_EQ(shapes[5].kind, pennox::ShapeKind::Stroke);
  EXPECT_FLOAT_EQ(shapes[5].width, 2.0f);
  EXPECT_EQ(shapes[5].color, accent);
  // The centre lit: its outline turns orange, the corners stay.
  const auto centre = plane_handle_shapes(handles, app::kPlaneCentre, accent, fill);
  EXPECT_EQ(centre[5].color, orange);
  EXPECT_EQ(centre[1].color, accent);
  EXPECT_TRUE(plane_handle_shapes({}, std::nullopt, accent, fill).empty());
}

}  // namespace
}  // namespace vx::gui::interaction
