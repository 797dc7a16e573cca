/*
 * Pins down the application's icon table and the functions that read it. The first tests walk the
 * names for order, SVG source, rasterised pixels and paired layers. The next ones check how a name
 * becomes an image or a menu icon, with the framework's icons as the fallback, and the last ones
 * check where icon_layers places its squares. Positions and counts are written out, so adding,
 * removing or moving an icon means updating them together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "gui/kit/app_icons.hpp"
#include "pennox/core/texture_cache.hpp"

namespace {

using namespace vx::kit;

// Four glyphs carry no "g/" prefix and must be listed by name; a new one like them has to be added
// here, or it is checked against the 24-point format.
bool is_glyph_family(std::string_view name) {
  return name.starts_with("g/") || name == "line" || name == "ellipse" || name == "slot" || name == "polygon";
}

TEST(AppIcons, TableOrderAndFamilies) {
  const auto names = app_icon_names();
  // An assertion rather than an expectation, because the fixed indices below would read out of
  // range in a shorter table.
  ASSERT_EQ(names.size(), 115u);
  // A set drops duplicates, so an equal size proves the names unique.
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 115u);
  EXPECT_EQ(names.front(), "t-menu");
  EXPECT_EQ(names[7], "t-share");
  EXPECT_EQ((std::vector<std::string_view>(names.begin() + 8, names.begin() + 15)),
            (std::vector<std::string_view>{"line", "fillet", "chamfer", "ellipse", "magnet", "slot", "polygon"}));
  EXPECT_EQ(names[15], "sweep");
  EXPECT_EQ(names[38], "f-box");
  EXPECT_EQ(names[67], "g/ang-a");
  EXPECT_EQ(names.back(), "g/tan-b");
  const auto glyphs = std::count_if(names.begin(), names.end(), is_glyph_family);
  // The four bare names plus 48 with the prefix, which is exactly the room from index 67 to 114.
  EXPECT_EQ(glyphs, 52);
}

TEST(AppIcons, EveryIconResolvesAndRasterisesWhite) {
  for (const auto name : app_icon_names()) {
    SCOPED_TRACE(std::string(name));
    const auto source = app_icon_source(name);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->uri, "bytes://vextrel/" + std::string(name) + ".svg");
    const std::string_view svg = source->svg;
    // Cut at the first '>' so that attributes of child elements cannot satisfy the checks meant
    // for the root.
    const std::string_view root = svg.substr(0, svg.find('>'));
    const bool glyph = is_glyph_family(name);
    for (const std::string attr : {glyph ? "width=\"20\"" : "width=\"24\"", glyph ? "height=\"20\"" : "height=\"24\"",
                                   glyph ? "viewBox=\"0 0 20 20\"" : "viewBox=\"0 0 24 24\"", "fill=\"none\"",
                                   "stroke=\"#FFFFFF\"", "stroke-linecap=\"round\"", "stroke-linejoin=\"round\""}) {
      EXPECT_NE(root.find(attr), std::string_view::npos) << attr;
    }
    // The glyphs set their widths element by element.
    EXPECT_EQ(root.find("stroke-width") != std::string_view::npos, !glyph);
    const auto bitmap = vx::pennox::rasterise_svg(svg, 20);
    ASSERT_TRUE(bitmap.has_value()) << bitmap.error();
    int covered = 0;
    for (std::size_t i = 0; i < bitmap->rgba.size(); i += 4) {
      // A fully transparent pixel shows no colour, so its channels are not checked. Partly covered
      // edge pixels are, and must still be 255 in each channel: the bitmap holds straight alpha,
      // not colour multiplied by it.
      if (bitmap->rgba[i + 3] == 0) continue;
      ++covered;
      ASSERT_TRUE(bitmap->rgba[i] == 255 && bitmap->rgba[i + 1] == 255 && bitmap->rgba[i + 2] == 255);
    }
    // Guards against an SVG that parses but draws next to nothing, which would pass the colour
    // check without testing a pixel.
    EXPECT_GT(covered, 8);
  }
}

TEST(AppIcons, GlyphsComeInLayeredPairs) {
  const auto names = app_icon_names();
  const std::set<std::string_view> all(names.begin(), names.end());
  for (const auto name : names) {
    if (!name.starts_with("g/")) continue;
    SCOPED_TRACE(std::string(name));
    // Dropping the last letter leaves the shared stem: "g/par-a" gives "g/par-", whose partner is
    // "g/par-b".
    const std::string base(name.substr(0, name.size() - 1));
    const char side = name.back();
    ASSERT_TRUE(side == 'a' || side == 'b');
    const std::string partner = base + (side == 'a' ? 'b' : 'a');
    // These two glyphs have a single layer. The check works both ways, so giving one of them a
    // partner fails until it is taken off this line.
    const bool alone = name == "g/axis-a" || name == "g/pts-b";
    EXPECT_EQ(all.contains(partner), !alone);
    if (!alone) {
      // Two layers with the same drawing would only cover each other, so a copied source is caught
      // here.
      EXPECT_NE(app_icon_source(name)->svg, app_icon_source(partner)->svg);
    }
  }
}

TEST(AppIcons, ImagesComeFromTheApplicationTableFirst) {
  const auto green = vx::pennox::Color::hex(0x00FF00FFu);
  const auto menu = app_icon_image("t-menu", 20.0f, green);
  EXPECT_EQ(menu.source.uri, "bytes://vextrel/t-menu.svg");
  EXPECT_EQ(menu.size, 20.0f);
  EXPECT_EQ(menu.tint, green);
  // A name the application table lacks is looked up among the framework's icons.
  EXPECT_EQ(app_icon_image("scissors", 16.0f, vx::pennox::kWhite).source.uri, "bytes://lucide/scissors.svg");
  // Names match exactly: a capital, a trailing space or a missing side letter all end at the help
  // icon, as does the empty name.
  for (const char* unknown : {"T-menu", "", "g/par", "t-menu ", "lock-open"}) {
    EXPECT_EQ(app_icon_image(unknown, 16.0f, vx::pennox::kWhite).source.uri, "bytes://lucide/circle-help.svg") << unknown;
  }
}

TEST(AppIcons, MenuAliases) {
  // The "f-" prefix alone decides, as "f-anything" shows, while "F-box" and "f" lack it and come
  // back unchanged. So do the empty name and a framework name such as "chevron-down".
  const std::pair<const char*, const char*> cases[] = {
      {"f-box", "shapes"},     {"f-weld", "shapes"},          {"f-anything", "shapes"}, {"g/par-a", "ruler"},
      {"g/ang-b", "ruler"},    {"g/brk-b", "scissors"},       {"g/pts-b", "circle-dot"}, {"line", "minus"},
      {"t-menu", "list"},      {"stitch", "merge"},           {"mirror", "between-horizontal-start"},
      {"chevron-down", "chevron-down"}, {"F-box", "F-box"},   {"", ""},                  {"f", "f"}};
  for (const auto& [name, alias] : cases) EXPECT_EQ(menu_icon_alias(name), alias) << name;
  // A menu row shows framework icons only: every application icon lands on one.
  for (const auto name : app_icon_names()) {
    EXPECT_TRUE(vx::icons::icon_source(menu_icon_alias(name)).has_value()) << name;
  }
}

TEST(IconLayers, SquaresOfTheSmallerSideCentred) {
  const auto red = vx::pennox::Color::hex(0xFF0000FFu);
  const auto blue = vx::pennox::Color::hex(0x0000FFFFu);
  // The rectangle is 30 by 20, so the side is 20 and the spare 10 points of width are split: x
  // runs from 105 to 125 and y keeps its full range.
  const auto layers = icon_layers({100, 50, 130, 70}, "g/par-a", "g/par-b", red, blue);
  ASSERT_EQ(layers.size(), 2u);
  for (const auto& layer : layers) {
    EXPECT_EQ(layer.image.size, 20.0f);
    EXPECT_FLOAT_EQ(layer.rect.x0, 105.0f);
    EXPECT_FLOAT_EQ(layer.rect.x1, 125.0f);
    EXPECT_FLOAT_EQ(layer.rect.y0, 50.0f);
    EXPECT_FLOAT_EQ(layer.rect.y1, 70.0f);
  }
  // The order matters: the first name comes first in the list, each layer with its own tint.
  EXPECT_EQ(layers[0].image.source.uri, "bytes://vextrel/g/par-a.svg");
  EXPECT_EQ(layers[0].image.tint, red);
  EXPECT_EQ(layers[1].image.source.uri, "bytes://vextrel/g/par-b.svg");
  EXPECT_EQ(layers[1].image.tint, blue);

  // An empty name drops its own layer and leaves the other, whichever side it is on.
  EXPECT_EQ(icon_layers({0, 0, 20, 20}, "", "g/par-b", {}, {}).size(), 1u);
  EXPECT_EQ(icon_layers({0, 0, 20, 20}, "line", "", {}, {}).size(), 1u);
  EXPECT_TRUE(icon_layers({0, 0, 20, 20}, "", "", {}, {}).empty());
}

TEST(IconLayers, NoSizeOrNoFiniteSizePaintsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Zero and negative sides come first, then NaN and infinity. NaN is tried in the width and in
  // the height, since a minimum of the two can return the finite side depending on argument order.
  // An infinite side would pass a plain test for being above zero.
  const vx::pennox::Rect rects[] = {{10, 10, 10, 30},  {10, 10, 30, 10},  {30, 10, 10, 30}, {10, 30, 30, 10},
                            {nan, 0, 20, 20},  {0, 0, nan, 20},   {0, 0, 20, nan},  {0, 0, inf, inf},
                            {-inf, -inf, 20, 20}};
  for (const auto& rect : rects) {
    EXPECT_TRUE(icon_layers(rect, "t-menu", "g/par-b", {}, {}).empty())
        << rect.x0 << " " << rect.y0 << " " << rect.x1 << " " << rect.y1;
  }
}

}  // namespace
