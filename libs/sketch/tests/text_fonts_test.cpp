/*
 * Checks how a family name and style become font bytes, and what text layout does with them. Tests
 * point WINDIR at a temporary folder of fixture fonts, then ask for a choice, a listing or a file
 * and compare bytes, or buffer addresses where caching matters. Loaded files and failed loads are
 * remembered for the whole process, so the order of loading and changing files within a test
 * matters. The fontconfig test instead needs the DejaVu fonts installed on the machine.
 */
#include "sketch/text/fonts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sketch/text/layout.hpp"
#include "testing/temp_folder.hpp"
#include "tool_fixtures.hpp"

namespace vx::sketch {
namespace {

namespace fs = std::filesystem;

// Binary mode and stream buffer iterators keep every byte, whitespace included. A file that cannot
// be opened gives an empty vector, not an error.
std::vector<unsigned char> file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> bytes_of(const FontBytes& f) { return {f.bytes.begin(), f.bytes.end()}; }

fs::path fixture(const char* name) { return fs::path(VX_TEST_FONT_DIR) / name; }

// A WINDIR of our own holding fixture fonts under Windows file names, for the life of the object.
class FontsFolder {
 public:
  // Throws if a source is missing or a name is given twice, since copy_file does not overwrite by
  // default.
  explicit FontsFolder(std::vector<std::pair<std::string, fs::path>> files) : windir_("WINDIR", root_.path().string()) {
    fs::create_directories(fonts());
    for (const auto& [name, source] : files) fs::copy_file(source, fonts() / name);
  }
  fs::path fonts() const { return root_.path() / "Fonts"; }

 private:
  // Declared before windir_, which is initialised from its path. Destruction runs in reverse, so
  // the WINDIR scope ends before the folder goes.
  vx::testing::TempFolder root_;
  vx::testing::EnvScope windir_;
};

TEST(FontsFolder, FromWindirOrTheWindowsDefault) {
  {
    FontsFolder folder({});
    EXPECT_EQ(fonts_folder(), folder.fonts());
  }
  // The block above has ended the folder's own WINDIR scope, so this one is not nested in it.
  vx::testing::EnvScope no_windir("WINDIR", std::nullopt);
  EXPECT_EQ(fonts_folder(), fs::path("C:\\Windows") / "Fonts");
}

TEST(SelectTextFont, DefaultAndUnknownFamiliesUseTheEmbeddedFont) {
  // Both files are present so that a wrong match would show: a file name is not a family, spaces
  // are not trimmed, and "Arial Black" does not match by its prefix.
  FontsFolder folder({{"arial.ttf", fixture("DejaVuSans.ttf")}, {"DejaVuSans.ttf", fixture("DejaVuSans.ttf")}});
  struct Case {
    std::string font;
    bool bold, italic;
  };
  for (const Case& c : std::vector<Case>{{"", true, false},
                                         {"", false, true},
                                         {"Geist", true, true},
                                         {"DejaVuSans.ttf", false, false},
                                         {"DejaVu Sans", false, false},
                                         {" Arial", false, true},
                                         {"Arial ", true, false},
                                         {"Arial Black", false, false}}) {
    const FontChoice choice = select_text_font(c.font, c.bold, c.italic);
    EXPECT_EQ(choice.font, embedded_text_font(c.bold)) << '"' << c.font << '"';
    EXPECT_EQ(choice.synthetic_italic, c.italic) << '"' << c.font << '"';
  }
  EXPECT_NE(embedded_text_font(true), embedded_text_font(false));
  EXPECT_EQ(bytes_of(embedded_text_font(false)), file_bytes(VX_TEST_EMBEDDED_FONT));
  // The case of the family's letters does not matter.
  EXPECT_EQ(bytes_of(select_text_font("aRIAL", false, false).font), file_bytes(fixture("DejaVuSans.ttf")));
}

TEST(SelectTextFont, FallsBackThroughTheFamilysFiles) {
  FontsFolder folder({{"times.ttf", fixture("DejaVuSerif.ttf")},
                      {"timesbd.ttf", fixture("DejaVuSerif-Bold.ttf")},
                      {"couri.ttf", fixture("DejaVuSansMono.ttf")},
                      {"cour.ttf", fixture("DejaVuSans.ttf")}});
  // With no italic file for Times, bold italic takes the bold file before the regular one and
  // leaves the slant to the layout.
  const FontChoice bold_italic = select_text_font("times new roman", true, true);
  EXPECT_EQ(bytes_of(bold_italic.font), file_bytes(fixture("DejaVuSerif-Bold.ttf")));
  EXPECT_TRUE(bold_italic.synthetic_italic);
  const FontChoice italic = select_text_font("Times New Roman", false, true);
  EXPECT_EQ(bytes_of(italic.font), file_bytes(fixture("DejaVuSerif.ttf")));
  EXPECT_TRUE(italic.synthetic_italic);
  // Bold without a bold file is the family's regular weight; no weight is synthesised.
  const FontChoice courier_bold = select_text_font("Courier New", true, false);
  EXPECT_EQ(bytes_of(courier_bold.font), file_bytes(fixture("DejaVuSans.ttf")));
  EXPECT_FALSE(courier_bold.synthetic_italic);
  // A real italic file is used as it is, so the layout does not shear it.
  const FontChoice courier_italic = select_text_font("Courier New", false, true);
  EXPECT_EQ(bytes_of(courier_italic.font), file_bytes(fixture("DejaVuSansMono.ttf")));
  // The fixture behind couri.ttf is an upright font, so the flag follows which file was chosen,
  // not what the font data says.
  EXPECT_FALSE(courier_italic.synthetic_italic);
  Text t = testing::make_text(PointId(0), "A", 1);
  t.font = "Courier New";
  t.italic = true;
  EXPECT_EQ(layout_text_glyphs(t)->slant, 0.0);
  t.font = "";
  // The embedded font has no italic, so the layout shears by 0.2; with the real italic file above
  // the slant was 0.
  EXPECT_EQ(layout_text_glyphs(t)->slant, 0.2);
  // The cache hands out the same buffer every time.
  EXPECT_EQ(select_text_font("Times New Roman", true, false).font.bytes.data(), bold_italic.font.bytes.data());
}

TEST(SelectTextFont, FamilyWithoutFilesGivesTheEmbeddedFont) {
  FontsFolder folder({});
  for (bool bold : {false, true})
    for (bool italic : {false, true}) {
      const FontChoice c = select_text_font("Verdana", bold, italic);
      // The weight still selects between the two embedded fonts, while italic is synthesised for
      // both.
      EXPECT_EQ(c.font, embedded_text_font(bold));
      EXPECT_EQ(c.synthetic_italic, italic);
    }
}

TEST(AvailableTextFonts, ListsFamiliesWhoseRegularFileIsAFile) {
  {
    FontsFolder empty({});
    EXPECT_EQ(available_text_fonts(), std::vector<std::string>{"Geist"});
  }
  FontsFolder folder({{"consola.ttf", fixture("DejaVuSansMono.ttf")},
                      {"calibrib.ttf", fixture("DejaVuSans-Bold.ttf")},
                      {"calibri.ttf", fixture("DejaVuSans.ttf")}});
  fs::create_directory(folder.fonts() / "segoeui.ttf");  // a folder, not a font
  // Calibri appears once despite its two files. The order is not that of copying, as consola.ttf
  // came first, nor alphabetical, as the next test expects Segoe UI before Georgia.
  EXPECT_EQ(available_text_fonts(), (std::vector<std::string>{"Geist", "Calibri", "Consolas"}));
}

TEST(LoadFontFile, EachFileIsReadOncePerProcess) {
  FontsFolder folder({{"segoeui.ttf", fixture("DejaVuSans.ttf")}});
  // This miss must come before the copy, because it is the failed load that gets remembered.
  EXPECT_FALSE(load_font_file("georgia.ttf"));
  fs::copy_file(fixture("DejaVuSerif.ttf"), folder.fonts() / "georgia.ttf");
  EXPECT_FALSE(load_font_file("georgia.ttf"));  // still remembered as missing
  // The listing looks at the folder and not at remembered loads, so Georgia is listed although
  // selecting it still gives the embedded font.
  EXPECT_EQ(available_text_fonts(), (std::vector<std::string>{"Geist", "Segoe UI", "Georgia"}));
  EXPECT_EQ(select_text_font("Georgia", false, false).font, embedded_text_font(false));

  const auto first = load_font_file("segoeui.ttf");
  ASSERT_TRUE(first);
  // With the file gone, a second read from disk would fail; the equal addresses below show that
  // the first buffer is handed out again.
  fs::remove(folder.fonts() / "segoeui.ttf");
  const auto again = load_font_file("segoeui.ttf");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->bytes.data(), first->bytes.data());
}

TEST(SystemFontFile, FontconfigAnswersOnlyWithTheFamilyAndStyleAskedFor) {
  const auto regular = system_font_file("DejaVu Sans", false, false);
  ASSERT_TRUE(regular);
  EXPECT_EQ(regular->filename(), "DejaVuSans.ttf");
  const auto bold = system_font_file("dejavu sans", true, false);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->filename(), "DejaVuSans-Bold.ttf");
  EXPECT_FALSE(system_font_file("No Such Family Vx", false, false));  // fontconfig would give another family
}

TEST(TextLayout, UnreadableFontGivesNoContoursAndAnError) {
  FontsFolder folder({});
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before it is loaded.
  std::ofstream(folder.fonts() / "arialbi.ttf") << "not a font at all";
  // Loading only reads bytes, so this succeeds; the data is first rejected when the layout parses
  // it.
  ASSERT_TRUE(load_font_file("arialbi.ttf"));
  Text t = testing::make_text(PointId(0), "AB", 5);
  t.font = "Arial";
  t.bold = t.italic = true;
  const auto out = try_layout_text_outline(t, 0, 0, std::nullopt);
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().message.en, "Unreadable font: the data is not a TrueType or OpenType font");
  // This variant drops the error and returns an empty outline, which in turn has no bounds.
  EXPECT_TRUE(layout_text_outline(t, 0, 0, std::nullopt).empty());
  EXPECT_FALSE(outline_bounds(layout_text_outline(t, 0, 0, std::nullopt)));
}

}  // namespace
}  // namespace vx::sketch
