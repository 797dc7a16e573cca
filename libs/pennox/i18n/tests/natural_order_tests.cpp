#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pennox/i18n/natural_order.hpp"

namespace vx::i18n {
namespace {

TEST(NaturalNameCmp, Table) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // -1, 0, 1
  };
  const Case cases[] = {
      {"file2", "file10", -1},
      {"file010", "file10", 0},  // leading zeros dropped
      {"File", "file", 0},
      {"ÉTÉ", "été", 0},  // full Unicode lower-casing
      {"a", "ab", -1},
      {"", "", 0},
      {"", "a", -1},
      {"a9", "a10b", -1},
      {"x10y2", "x10y1", 1},
      {"a_", "a0", 1},  // '_' (U+005F) against a digit compares by code point
  };
  for (const auto& c : cases) {
    const auto r = natural_name_cmp(c.a, c.b);
    const int got = r < 0 ? -1 : (r > 0 ? 1 : 0);
    EXPECT_EQ(got, c.expected) << c.a << " vs " << c.b;
  }
}

TEST(FileExtension, Table) {
  EXPECT_EQ(file_extension("a.TXT"), "txt");
  EXPECT_EQ(file_extension("archive.tar.GZ"), "gz");
  EXPECT_EQ(file_extension(".profile"), std::nullopt);
  EXPECT_EQ(file_extension("name."), std::nullopt);
  EXPECT_EQ(file_extension("noext"), std::nullopt);
}

std::vector<std::string> sorted(std::vector<FileEntryKey> entries, SortColumn column, bool descending) {
  std::stable_sort(entries.begin(), entries.end(), [&](const FileEntryKey& a, const FileEntryKey& b) {
    return compare_file_entries(column, descending, a, b);
  });
  std::vector<std::string> names;
  for (const auto& e : entries) names.emplace_back(e.name);
  return names;
}

TEST(CompareFileEntries, FoldersFirstWhateverTheColumn) {
  const std::vector<FileEntryKey> entries = {
      {"z.txt", 1, 5, false}, {"b", {}, {}, true}, {"a.txt", 9, 1, false}, {"a", {}, {}, true}};
  for (auto column : {SortColumn::Name, SortColumn::Modified, SortColumn::Type, SortColumn::Size}) {
    for (bool desc : {false, true}) {
      const auto names = sorted(entries, column, desc);
      EXPECT_TRUE((names[0] == "a" || names[0] == "b") && (names[1] == "a" || names[1] == "b"));
    }
  }
}

TEST(CompareFileEntries, MissingValuesAreSmallest) {
  const std::vector<FileEntryKey> entries = {{"big", 100, {}, false}, {"unknown", {}, {}, false},
                                             {"small", 1, {}, false}};
  EXPECT_EQ(sorted(entries, SortColumn::Size, false),
            (std::vector<std::string>{"unknown", "small", "big"}));
  EXPECT_EQ(sorted(entries, SortColumn::Size, true),
            (std::vector<std::string>{"big", "small", "unknown"}));
}

TEST(CompareFileEntries, TypeFallsBackToNames) {
  const std::vector<FileEntryKey> entries = {
      {"b.TXT", {}, {}, false}, {"a.txt", {}, {}, false}, {"a.c", {}, {}, false}, {".profile", {}, {}, false}};
  EXPECT_EQ(sorted(entries, SortColumn::Type, false),
            (std::vector<std::string>{".profile", "a.c", "a.txt", "b.TXT"}));
  EXPECT_EQ(sorted(entries, SortColumn::Type, true),
            (std::vector<std::string>{"b.TXT", "a.txt", "a.c", ".profile"}));
}

TEST(CompareFileEntries, EqualEntriesKeepTheirOrder) {
  FileEntryKey one{"same", 3, 3, false};
  FileEntryKey two{"same", 3, 3, false};
  EXPECT_FALSE(compare_file_entries(SortColumn::Size, false, one, two));
  EXPECT_FALSE(compare_file_entries(SortColumn::Size, true, two, one));
}

}  // namespace
}  // namespace vx::i18n
