/*
 * Locates the per-user folder, keeps the list of recent documents there as a JSON array, and
 * checks or repairs UTF-8 text and control characters. read_recents and add_recent_file work on a
 * given list file; recent_files and note_recent_file find that file themselves and filter the
 * result through existing_only. The filter touches only the returned list: an entry whose file is
 * missing stays stored and shows again once the file is back, unless newer entries push it out.
 */
#include "persist/config.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "pennox/i18n/natural_order.hpp"
#include "persist/atomic_write.hpp"

namespace vx::persist {
namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  // The pointer belongs to the environment, so callers copy it into a path at once.
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

// Length of the valid UTF-8 sequence at the start of `s`, or 0.
std::size_t utf8_sequence(std::string_view s) {
  // `s` must not be empty, as the first byte is read unchecked.
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  // Bounds for the second byte only. E0 and F0 raise the lower one to refuse overlong forms, ED
  // lowers the upper one to refuse surrogates, and F4 to stop at U+10FFFF: ED A0 80, which would
  // be U+D800, gives 0.
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  if (b(1) < lo || b(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  return n;
}

std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    std::size_t n = utf8_sequence(s);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is passed over, so the next one gets its own chance to start a sequence; ED
      // A0 80 becomes three U+FFFD.
      n = 1;
    } else {
      out.append(s.substr(0, n));
    }
    s.remove_prefix(n);
  }
  return out;
}

bool same_path(const std::string& a, const std::string& b) {
  // Only letter case is evened out: two spellings of one path, such as one with "..", stay
  // different.
  return i18n::to_lower_utf8(a) == i18n::to_lower_utf8(b);
}

bool is_existing_file(const std::string& entry) {
  std::error_code ec;
  // With an error code, a path that cannot be examined counts as missing instead of throwing.
  return std::filesystem::is_regular_file(std::filesystem::path(entry), ec);
}

}  // namespace

std::vector<std::string> existing_only(std::vector<std::string> list) {
  std::erase_if(list, [](const std::string& e) { return !is_existing_file(e); });
  return list;
}

std::optional<std::filesystem::path> config_dir() {
  if (const char* appdata = env("APPDATA")) return std::filesystem::path(appdata) / "Vextrel";
  if (const char* home = env("HOME")) return std::filesystem::path(home) / ".config" / "vextrel";
  return std::nullopt;
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    // Long ASCII runs (base64, numbers, keys) are the bulk of a document file.
    std::size_t ascii = 0;
    // Tests eight bytes at once by their high bits. On a hit, `ascii` still points at the start of
    // that group, and the byte loop below finds the exact place.
    for (std::uint64_t w = 0; ascii + 8 <= text.size(); ascii += 8) {
      std::memcpy(&w, text.data() + ascii, 8);
      if ((w & 0x8080808080808080ull) != 0) break;
    }
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    text.remove_prefix(ascii);
    if (text.empty()) break;
    std::size_t n = utf8_sequence(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

namespace {

// The bytes of the control character starting at `i` (C0 and DEL one, C1 two), 0 when none starts there.
std::size_t control_character_bytes(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == 0x7F) return 1;
  // U+0080..U+009F are C2 80..C2 9F.
  if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
      static_cast<unsigned char>(text[i + 1]) < 0xA0)
    return 2;
  return 0;
}

}  // namespace

std::optional<char32_t> first_control_character(std::string_view text) {
  // The last byte found is the code point itself: C2 85 is U+0085. Going byte by byte is fine in
  // valid UTF-8, where neither C2 nor a byte below 0x80 occurs inside a longer sequence.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (const std::size_t n = control_character_bytes(text, i))
      return static_cast<unsigned char>(text[i + n - 1]);
  return std::nullopt;
}

std::string control_characters_replaced(std::string_view text, char with) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const std::size_t n = control_character_bytes(text, i)) {
      out += with;
      // The loop's own step passes the last byte, so C2 85 is skipped whole and gives a single
      // `with`.
      i += n - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string utf8_text(std::string_view bytes) { return lossy_utf8(bytes); }

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::optional<std::filesystem::path> recents_path() {
  auto dir = config_dir();
  if (!dir) return std::nullopt;
  return *dir / "recents.json";
}

std::vector<std::string> read_recents(const std::filesystem::path& recents_file, std::vector<std::string>* left_out) {
  auto bytes = read_file(recents_file);
  if (!bytes) return {};
  std::string& text = *bytes;
  // With exceptions off, broken JSON comes back as a discarded value.
  nlohmann::json v = nlohmann::json::parse(text, nullptr, false);
  if (v.is_discarded() || !v.is_array()) return {};
  std::vector<std::string> list;
  for (const auto& e : v) {
    if (e.is_string()) {
      list.push_back(e.get<std::string>());
    } else if (left_out) {
      constexpr std::size_t kShown = 40;
      std::string shown = e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      // The cut counts bytes and may fall inside a character; lossy_utf8 turns the broken end into
      // U+FFFD.
      if (shown.size() > kShown) shown = lossy_utf8(std::string_view(shown).substr(0, kShown)) + "...";
      left_out->push_back(std::move(shown));
    }
  }
  return list;
}

std::vector<std::string> add_recent_file(const std::filesystem::path& recents_file,
                                         const std::filesystem::path& document) {
  std::vector<std::string> list = read_recents(recents_file);
  std::string entry = path_text(document);
  // Removed before the insertion, so a known document moves to the front instead of appearing
  // twice: adding B to A, B, C gives B, A, C.
  std::erase_if(list, [&](const std::string& e) { return same_path(e, entry); });
  list.insert(list.begin(), entry);
  if (list.size() > kMaxRecentFiles) list.resize(kMaxRecentFiles);

  // Not looked at: if the folder cannot be made, the write below fails too, and that result is
  // also dropped.
  std::error_code ec;
  if (recents_file.has_parent_path()) std::filesystem::create_directories(recents_file.parent_path(), ec);
  // Stored entries may be any text read back from the file, so invalid UTF-8 is replaced, not thrown on.
  std::string text = nlohmann::json(list).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  (void)write_file_atomically(text, recents_file);
  return list;
}

std::vector<std::string> note_recent_file(const std::filesystem::path& document) {
  auto file = recents_path();
  if (!file) return {};
  return existing_only(add_recent_file(*file, document));
}

std::vector<std::string> recent_files(std::vector<std::string>* left_out) {
  auto file = recents_path();
  // Without a configuration folder there is no stored list, and `left_out` is left untouched.
  if (!file) return {};
  return existing_only(read_recents(*file, left_out));
}

}  // namespace vx::persist
