/*
 * Checks the icon lookup by name, its fallback for unknown names, the SVG text behind the listed
 * names, the pixels drawn from it and the sharing of textures. Most tests only read the built-in
 * icon table, so they need no setup and no order. The last one puts a texture cache of its own in
 * place, counts the uploads that reach it and takes it out again before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pennox/core/texture_cache.hpp"
#include "pennox/icons/icon_set.hpp"
#include "pennox/icons/icon_texture.hpp"

namespace {

using namespace vx::icons;

TEST(IconSet, SourcesByName) {
  const auto save = icon_source("save");
  ASSERT_TRUE(save.has_value());
  EXPECT_EQ(save->uri, "bytes://lucide/save.svg");
  // The closing quote is part of the search, so a drawing whose word only begins the same way,
  // such as "lucide-save-all", would not match.
  EXPECT_NE(save->svg.find("lucide-save\""), std::string_view::npos);
  EXPECT_EQ(icon_svg("save"), save->svg);

  // "unlock" shows the open padlock; that drawing has no name of its own.
  const auto unlock = icon_source("unlock");
  ASSERT_TRUE(unlock.has_value());
  EXPECT_EQ(unlock->uri, "bytes://lucide/unlock.svg");
  EXPECT_NE(unlock->svg.find("lucide-lock-open\""), std::string_view::npos);

  // At 24 bytes this name sits right at the longest length that can be found; the plural in the
  // list below makes it 25.
  const auto longest = icon_source("between-horizontal-start");
  ASSERT_TRUE(longest.has_value());
  EXPECT_EQ(longest->uri, "bytes://lucide/between-horizontal-start.svg");

  // Near misses of real names: other case, a blank on either side, a prefix, a plural, a path and
  // a file ending. The elements are std::string so that "save" plus a NUL keeps its fifth byte; as
  // a C string it would shrink to "save" and be found.
  for (const std::string& name : std::vector<std::string>{"Save", "", "lock-open", "between-horizontal-starts", "save ", " save", "sav",
                                 "saves", "SAVE", std::string("save\0", 5), "lucide/save", "save.svg"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(icon_source(name).has_value());
    EXPECT_FALSE(icon_svg(name).has_value());
  }
  // No name of 25 bytes or more is ever found, whatever it starts with.
  EXPECT_FALSE(icon_source(std::string(25, 'a')).has_value());
  EXPECT_FALSE(icon_source(std::string(1000, 'x')).has_value());
}

TEST(IconSet, UnknownNamesFallBackToCircleHelp) {
  const auto help = icon_source("circle-help");
  ASSERT_TRUE(help.has_value());
  for (const char* name : {"Save", "", "lock-open", "no-such-icon"}) {
    SCOPED_TRACE(name);
    const auto source = icon_source_or_fallback(name);
    EXPECT_EQ(source.uri, "bytes://lucide/circle-help.svg");
    // Compares addresses, not text: the fallback hands out the same stored drawing as the direct
    // lookup, not an equal copy.
    EXPECT_EQ(source.svg.data(), help->svg.data());
  }
  const auto tint = vx::pennox::Color::hex(0x40000080u);
  const auto image = icon_image("Save", 14.0f, tint);
  EXPECT_EQ(image.source.uri, "bytes://lucide/circle-help.svg");
  EXPECT_EQ(image.size, 14.0f);
  // Falling back changes the drawing alone; the size and the tint asked for come through as given.
  EXPECT_EQ(image.tint, tint);
  EXPECT_EQ(icon_image("copy", 16.0f, vx::pennox::kWhite).source.uri, "bytes://lucide/copy.svg");
}

// The header comment each drawing keeps: the package and version it came from, or none for our own.
std::string_view header_version(std::string_view name) {
  // These five are the names the headerless count in the next test expects, so the set and that
  // count change together.
  static const std::set<std::string_view> own = {"circle-dot", "crosshair", "move-horizontal", "move-up-right",
                                                 "ruler"};
  if (own.contains(name)) return {};
  if (name == "undo-2" || name == "shield-x" || name == "history") return "1.41.0";
  if (name.starts_with("decimals-arrow-")) return "1.62.0";
  return "0.451.0";
}

TEST(IconSet, EveryListedNameHasItsOwnWhiteDrawingInTheCommonFrame) {
  const auto names = icon_names();
  ASSERT_EQ(names.size(), 197u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Both sets hold views, so they rely on the text behind a source outliving the loop's local
  // `source`. Their sizes are what proves uniqueness: is_sorted above also accepts equal
  // neighbours.
  std::set<std::string_view> documents;
  std::set<std::string_view> uris;
  int headerless = 0;
  for (const auto name : names) {
    SCOPED_TRACE(std::string(name));
    EXPECT_LE(name.size(), ICON_NAME_MAX);
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    }));
    const auto source = icon_source(name);
    ASSERT_TRUE(source.has_value());
    documents.insert(source->svg);
    uris.insert(source->uri);
    const std::string_view svg = source->svg;
    for (const char* attr : {"width=\"24\"", "height=\"24\"", "viewBox=\"0 0 24 24\"", "fill=\"none\"",
                             "stroke=\"#FFFFFF\"", "stroke-width=\"2\"", "stroke-linecap=\"round\"",
                             "stroke-linejoin=\"round\""}) {
      EXPECT_NE(svg.find(attr), std::string_view::npos) << attr;
    }
    // currentColor takes its value from outside the drawing, so the stroke would no longer be
    // fixed to the white asked for above.
    EXPECT_EQ(svg.find("currentColor"), std::string_view::npos);
    const auto version = header_version(name);
    if (version.empty()) {
      ++headerless;
      EXPECT_TRUE(svg.starts_with("<svg "));
    } else {
      // The header must be the very first bytes, line end included; "undo-2", for example, has to
      // start with v1.41.0 in it.
      EXPECT_TRUE(svg.starts_with("<!-- @license lucide-static v" + std::string(version) + " - ISC -->\n"));
    }
  }
  EXPECT_EQ(headerless, 5);
  EXPECT_EQ(documents.size(), 197u);
  EXPECT_EQ(uris.size(), 197u);
}

TEST(IconSet, EveryDrawingRasterisesToWhiteOnTransparent) {
  // Tinting multiplies each texel: anything but white would show the tint wrong.
  for (const auto name : icon_names()) {
    SCOPED_TRACE(std::string(name));
    // Fitting 24 units into 19 pixels leaves stroke edges partly covered, so the colour test below
    // meets partial alpha too. Such texels must still hold 255: colours multiplied by their alpha
    // would give about 128 at half cover.
    const auto bitmap = vx::pennox::rasterise_svg(*icon_svg(name), 19);
    ASSERT_TRUE(bitmap.has_value()) << bitmap.error();
    int covered = 0;
    for (std::size_t i = 0; i < bitmap->rgba.size(); i += 4) {
      if (bitmap->rgba[i + 3] == 0) continue;
      ++covered;
      ASSERT_EQ(bitmap->rgba[i], 255);
      ASSERT_EQ(bitmap->rgba[i + 1], 255);
      ASSERT_EQ(bitmap->rgba[i + 2], 255);
    }
    // A blank bitmap would pass the loop without one comparison, so some covered pixels are
    // required.
    EXPECT_GT(covered, 10);
  }
}

// Stands in for the graphics side: each upload returns the running count, from 1, as the texture's
// identity, so two uploads can't be mistaken for one texture.
struct CountingUploader : vx::pennox::TextureUploader {
  int uploads = 0;
  vx::pennox::TextureResult upload(const vx::pennox::Bitmap& b) override {
    ++uploads;
    return vx::pennox::Texture{static_cast<std::uintptr_t>(uploads), b.width, b.height};
  }
  void release(const vx::pennox::Texture&) override {}
};

TEST(IconTexture, OneTexturePerIconAndSize) {
  EXPECT_FALSE(icon_texture("save", 16).has_value());  // no cache installed yet
  CountingUploader uploader;
  // Declared after the uploader it is built on, so it is destroyed before it.
  vx::pennox::TextureCache cache(uploader);
  vx::pennox::install_texture_cache(&cache);
  const auto save16 = icon_texture("save", 16);
  ASSERT_TRUE(save16.has_value()) << save16.error();
  EXPECT_EQ(save16->width, 16);
  EXPECT_EQ(icon_texture("save", 16), save16);
  EXPECT_EQ(icon_texture(*icon_source("save"), 16), save16);
  const auto save32 = icon_texture("save", 32);
  ASSERT_TRUE(save32.has_value());
  EXPECT_NE(save32->id, save16->id);
  // Three requests at size 16, two by name and one by source, cost one upload; size 32 cost the
  // second.
  EXPECT_EQ(uploader.uploads, 2);
  // Every unknown name shares the one "circle-help" texture of a size.
  const auto unknown = icon_texture("Save", 16);
  EXPECT_EQ(icon_texture("lock-open", 16), unknown);
  EXPECT_EQ(icon_texture("circle-help", 16), unknown);
  EXPECT_EQ(uploader.uploads, 3);
  EXPECT_FALSE(icon_texture("save", 0).has_value());
  // The cache is a local of this test, so its pointer must be taken out before the scope ends or
  // it would dangle.
  vx::pennox::install_texture_cache(nullptr);
}

}  // namespace
