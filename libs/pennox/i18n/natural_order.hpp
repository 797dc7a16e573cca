#pragma once
// Name orderings for file listings.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::i18n {

// Full Unicode lower-casing (root locale) of UTF-8 text.
std::string to_lower_utf8(std::string_view text);

// Case-insensitive order in which runs of ASCII digits compare as numbers: "file2" < "file10".
std::strong_ordering natural_name_cmp(std::string_view a, std::string_view b);

// What a listing's ordering reads of one file or folder.
struct FileEntryKey {
  std::string_view name;
  std::optional<std::uint64_t> size;
  std::optional<std::int64_t> modified;
  bool is_directory = false;
};

enum class SortColumn : std::uint8_t { Name = 0, Modified = 1, Type = 2, Size = 3 };

// Lower-cased text after the last dot, when that dot is neither the first nor the last character.
std::optional<std::string> file_extension(std::string_view name);

// True when `a` comes before `b`: folders first, then the column, then the natural name order.
// Meant for a stable sort.
bool compare_file_entries(SortColumn column, bool descending, const FileEntryKey& a,
                          const FileEntryKey& b);

}  // namespace vx::i18n
