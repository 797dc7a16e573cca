// The coordinate tag's shapes beside a point.
#include "gui/kit/point_tag.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::kit {
namespace {

// Calls point_tag directly, without a harness or a frame, and searches the returned shapes for the
// text, the outline and the fill. The measure handed in makes a text 7 points wide per byte and 14
// high, so the expected coordinates are plain arithmetic. The first call's outline is also the
// reference for the fills found under other palettes.
TEST(PointTag, FramesTheCoordinatesAboveRightOfTheDotAndDrawsNothingAtANonFinitePoint) {
  const TagTextSize measure = [](pennox::FontId, std::string_view t) {
    return pennox::Vec2{7.0f * static_cast<float>(t.size()), 14.0f};
  };
  i18n::LanguageScope english(true);
  const auto shapes = point_tag({100, 200}, {1.5, -2, 3.25}, {}, measure);
  const std::string text = "X 1.500  Y \u22122.000  Z 3.250";
  ASSERT_FALSE(shapes.empty());
  const auto label = std::find_if(shapes.begin(), shapes.end(), [](const pennox::Shape& s) { return s.kind == pennox::ShapeKind::Text; });
  ASSERT_NE(label, shapes.end());
  EXPECT_EQ(label->text, text);
  // Counted in bytes, as in measure: the minus sign takes three in UTF-8, so 26 characters make 28
  // bytes and w is 196.
  const float w = 7.0f * static_cast<float>(text.size());
  const auto box = std::find_if(shapes.begin(), shapes.end(), [](const pennox::Shape& s) { return s.kind == pennox::ShapeKind::Stroke; });
  ASSERT_NE(box, shapes.end());
  // With w at 196 this is 110, 170 to 316, 190: 10 points off the dot both ways, the text's size
  // plus 10 across and 6 down.
  EXPECT_EQ(box->rect, (pennox::Rect{110, 200 - 16 - 14, 100 + w + 20, 190}));
  // The box is filled with the palette's surface colour, under its accent outline (Oscilloscope, Lab and
  // Draft tell the surface from the panel colour).
  const std::uint8_t was = theme::PALETTE_INDEX;
  for (std::uint8_t index : {2, 3, 4}) {
    theme::PALETTE_INDEX = index;
    const theme::Palette& p = theme::active_palette();
    // Were the two colours equal, the fill check below could not tell which one was used.
    ASSERT_NE(p.window(), p.panel()) << int(index);
    const auto tagged = point_tag({100, 200}, {1.5, -2, 3.25}, {}, measure);
    const auto fill = std::find_if(tagged.begin(), tagged.end(), [&](const pennox::Shape& s) {
      return s.kind == pennox::ShapeKind::Fill && s.rect == box->rect;
    });
    ASSERT_NE(fill, tagged.end());
    EXPECT_EQ(fill->color, p.window()) << int(index);
  }
  theme::PALETTE_INDEX = was;
  EXPECT_EQ(label->rect.x0, 115.0f);
  EXPECT_EQ(label->rect.y0, 173.0f);
  EXPECT_TRUE(point_tag({NAN, 200}, {0, 0, 0}, {}, measure).empty());
  EXPECT_TRUE(point_tag({100, INFINITY}, {0, 0, 0}, {}, measure).empty());
}

}  // namespace
}  // namespace vx::kit
