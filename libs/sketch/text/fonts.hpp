#pragma once
// Fonts of sketch text: the known system families and their files, the process-wide cache of font
// file contents, and the choice of font bytes for a text's family and style.
//
// Files are looked up by their Windows names in the fonts folder of WINDIR when that variable is
// set. Without it, the same families are asked of fontconfig, which must answer with the family and
// style asked for: its fallback to another family or style counts as a missing file.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::sketch {

struct SystemFontFamily {
  std::string_view family;
  std::array<std::string_view, 4> files;  // regular, bold, italic, bold italic
};

// Column of a style: bold + 2 * italic.
inline constexpr std::array<SystemFontFamily, 8> SYSTEM_FONT_FAMILIES{{
    {"Arial", {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
    {"Times New Roman", {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
    {"Courier New", {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
    {"Calibri", {"calibri.ttf", "calibrib.ttf", "calibrii.ttf", "calibriz.ttf"}},
    {"Consolas", {"consola.ttf", "consolab.ttf", "consolai.ttf", "consolaz.ttf"}},
    {"Segoe UI", {"segoeui.ttf", "segoeuib.ttf", "segoeuii.ttf", "segoeuiz.ttf"}},
    {"Verdana", {"verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"}},
    {"Georgia", {"georgia.ttf", "georgiab.ttf", "georgiai.ttf", "georgiaz.ttf"}},
}};

// The family of a text whose `font` is empty; it always resolves to the embedded font.
inline constexpr std::string_view DEFAULT_TEXT_FONT = "Geist";

// Read-only font file contents, shared by the cache (or the program's own data) and every reader.
struct FontBytes {
  std::shared_ptr<const void> owner;  // empty for the embedded fonts
  std::span<const unsigned char> bytes;
  bool operator==(const FontBytes& o) const { return bytes.data() == o.bytes.data() && bytes.size() == o.bytes.size(); }
};

struct FontChoice {
  FontBytes font;
  bool synthetic_italic = false;  // the layout shears the upright glyphs
};

// WINDIR joined with "Fonts" ("C:\Windows" when unset), read anew on every call.
std::filesystem::path fonts_folder();

// "Geist" first, then the families whose regular file is present, in table order. Not cached.
std::vector<std::string> available_text_fonts();

// The contents of a font file by its table name ("arialbd.ttf"): read once per process, also when
// missing (a missing file stays missing until the program restarts).
std::optional<FontBytes> load_font_file(std::string_view file_name);

// The styled file of a known family, else its upright file of the same weight, else its regular
// file, else the embedded regular or semi-bold font. Only italic is ever synthesised.
FontChoice select_text_font(std::string_view font, bool bold, bool italic);

// The program's own sketch text font, regular or semi-bold.
FontBytes embedded_text_font(bool semibold);

// Linux stand-in for the fonts folder: the file fontconfig gives for the family and style, none
// unless its answer has that family (letter case aside), that weight class and that slant.
std::optional<std::filesystem::path> system_font_file(std::string_view family, bool bold, bool italic);

}  // namespace vx::sketch
