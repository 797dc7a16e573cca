/*
 * Finds font files for sketch text, reads them into memory once and falls back to the fonts linked
 * into the program. A choice of font goes through the table row of its family to the file cache,
 * which on a miss asks for a path, from the WINDIR folder or from fontconfig, and reads it. The
 * cache lock is held while the fontconfig lock is taken, so code holding the fontconfig lock must
 * not call into the cache.
 */
#include "sketch/text/fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>

extern "C" {
// C linkage keeps these names equal to the assembler labels. Each _end label sits just past the
// last font byte, so the difference of the two addresses is the length.
extern const unsigned char vx_sketch_font_regular[];
extern const unsigned char vx_sketch_font_regular_end[];
extern const unsigned char vx_sketch_font_semibold[];
extern const unsigned char vx_sketch_font_semibold_end[];
}

namespace vx::sketch {
namespace {

// Folds only A to Z, independent of the locale; other bytes, such as those of UTF-8 letters, must
// match exactly.
bool same_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const SystemFontFamily* family_row(std::string_view name) {
  for (const SystemFontFamily& row : SYSTEM_FONT_FAMILIES)
    if (same_ascii_nocase(row.family, name)) return &row;
  return nullptr;
}

bool windir_set() { return std::getenv("WINDIR") != nullptr; }

std::optional<FontBytes> read_whole_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  auto data = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  FontBytes out;
  // The span is taken while data still points to the vector. Moving the shared_ptr afterwards
  // hands over ownership without moving the bytes, so the span stays valid as long as owner lives.
  out.bytes = std::span<const unsigned char>(data->data(), data->size());
  out.owner = std::move(data);
  return out;
}

// Where a table file name lives on this machine.
std::optional<std::filesystem::path> font_file_path(std::string_view file_name) {
  if (windir_set()) return fonts_folder() / std::string(file_name);
  // The column number holds the style: bit 0 is bold, bit 1 italic. "arialbi.ttf" is in column 3,
  // so it asks for Arial with both. A name outside the table has no path here.
  for (const SystemFontFamily& row : SYSTEM_FONT_FAMILIES)
    for (std::size_t column = 0; column < row.files.size(); ++column)
      if (row.files[column] == file_name) return system_font_file(row.family, column & 1, column & 2);
  return std::nullopt;
}

std::mutex& fontconfig_lock() {
  static std::mutex m;
  return m;
}

}  // namespace

std::filesystem::path fonts_folder() {
  const char* windir = std::getenv("WINDIR");
  return std::filesystem::path(windir ? windir : "C:\\Windows") / "Fonts";
}

std::optional<std::filesystem::path> system_font_file(std::string_view family, bool bold, bool italic) {
  // The lock is not recursive. It is needed besides the cache lock because available_text_fonts
  // comes here without holding that one.
  std::lock_guard lock(fontconfig_lock());
  if (!FcInit()) return std::nullopt;
  // A string_view need not end in a zero byte, which fontconfig's C strings require.
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must come before the match. They can add fallback families, so the answer
  // may be a different font and is checked below.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;

  std::optional<std::filesystem::path> out;
  bool same_family = false;
  FcChar8* value = nullptr;
  // A font can list several family names; one that matches is enough.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (same_ascii_nocase(reinterpret_cast<const char*>(value), family)) same_family = true;
  auto number = [&](const char* object, double fallback) {
    int iv = 0;
    double dv = 0;
    if (FcPatternGetInteger(match, object, 0, &iv) == FcResultMatch) return double(iv);
    if (FcPatternGetDouble(match, object, 0, &dv) == FcResultMatch) return dv;
    return fallback;
  };
  // Semi-bold and heavier count as bold, medium as regular. Any slant above roman, oblique
  // included, counts as italic.
  const bool is_bold = number(FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD;
  const bool is_italic = number(FC_SLANT, FC_SLANT_ROMAN) > FC_SLANT_ROMAN;
  // Only a path is returned, so a face at another index of a collection file could not be told
  // apart by the caller.
  const bool face_zero = number(FC_INDEX, 0) == 0;
  FcChar8* file = nullptr;
  if (same_family && is_bold == bold && is_italic == italic && face_zero &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    out = std::filesystem::path(reinterpret_cast<const char*>(file));
  // The file string belongs to match, so the path has to be built before this.
  FcPatternDestroy(match);
  return out;
}

std::vector<std::string> available_text_fonts() {
  std::vector<std::string> out{std::string(DEFAULT_TEXT_FONT)};
  const bool folder = windir_set();
  const std::filesystem::path dir = fonts_folder();
  // Only the regular file decides; a listed family may lack its bold or italic files.
  for (const SystemFontFamily& row : SYSTEM_FONT_FAMILIES) {
    bool present = false;
    if (folder) {
      std::error_code ec;
      present = std::filesystem::is_regular_file(dir / std::string(row.files[0]), ec);
    } else {
      present = system_font_file(row.family, false, false).has_value();
    }
    if (present) out.emplace_back(row.family);
  }
  return out;
}

std::optional<FontBytes> load_font_file(std::string_view file_name) {
  // Entries are never replaced, so each file is read at most once per process.
  static std::mutex lock;
  static std::unordered_map<std::string, std::optional<FontBytes>> cache;
  // Held during the read too, so a second thread asking for the same file waits and then finds the
  // entry.
  std::lock_guard guard(lock);
  const std::string key(file_name);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::optional<FontBytes> bytes;
  if (auto path = font_file_path(file_name)) bytes = read_whole_file(*path);
  // A failed lookup is stored as an empty optional, which later calls return without touching the
  // disk.
  return cache.emplace(key, std::move(bytes)).first->second;
}

FontBytes embedded_text_font(bool semibold) {
  FontBytes out;
  if (semibold)
    out.bytes = {vx_sketch_font_semibold, std::size_t(vx_sketch_font_semibold_end - vx_sketch_font_semibold)};
  else
    out.bytes = {vx_sketch_font_regular, std::size_t(vx_sketch_font_regular_end - vx_sketch_font_regular)};
  return out;
}

FontChoice select_text_font(std::string_view font, bool bold, bool italic) {
  // The default name has no table row, so it goes straight to the embedded font.
  const std::string_view name = font.empty() ? DEFAULT_TEXT_FONT : font;
  if (const SystemFontFamily* row = family_row(name)) {
    const std::size_t weight = bold ? 1 : 0;
    // Bold italic Arial tries arialbi.ttf, then arialbd.ttf and arial.ttf with sheared glyphs,
    // then the embedded semi-bold, sheared as well. Only the styled file clears the shear flag,
    // since its glyphs already have the requested slant.
    if (auto styled = load_font_file(row->files[weight + (italic ? 2 : 0)])) return {*styled, false};
    if (auto upright = load_font_file(row->files[weight])) return {*upright, italic};
    if (auto regular = load_font_file(row->files[0])) return {*regular, italic};
  }
  return {embedded_text_font(bold), italic};
}

}  // namespace vx::sketch
