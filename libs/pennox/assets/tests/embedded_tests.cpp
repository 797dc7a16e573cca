#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pennox/assets/embedded.hpp"

namespace {

using vx::assets::embedded_file;
using vx::assets::embedded_files;

TEST(EmbeddedAssets, FontsAreWholeTrueTypeFilesFollowedByAZero) {
  for (const char* path : {"fonts/Geist-Regular.ttf", "fonts/Geist-Medium.ttf", "fonts/Geist-SemiBold.ttf",
                           "fonts/GeistMono-Regular.ttf", "fonts/GeistMono-Medium.ttf"}) {
    SCOPED_TRACE(path);
    const auto bytes = embedded_file(path);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_GT(bytes->size(), 10000u);
    EXPECT_EQ(bytes->substr(0, 4), std::string("\0\1\0\0", 4));  // TrueType outlines
    EXPECT_EQ(bytes->data()[bytes->size()], '\0');
  }
}

TEST(EmbeddedAssets, LookupIsByExactPath) {
  EXPECT_TRUE(embedded_file("icons/lucide/save.svg").has_value());
  for (const char* path : {"", "fonts", "fonts/", "Fonts/Geist-Regular.ttf", "fonts/Geist-Regular.tt",
                           "fonts/Geist-Regular.ttf ", "icons/lucide/LICENSE", "zzz"}) {
    EXPECT_FALSE(embedded_file(path).has_value()) << path;
  }
}

TEST(EmbeddedAssets, ListingByPrefixIsSortedAndFindsEveryListedFile) {
  const auto all = embedded_files();
  ASSERT_FALSE(all.empty());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.path < b.path; }));
  for (const auto& file : all) {
    const auto found = embedded_file(file.path);
    ASSERT_TRUE(found.has_value()) << file.path;
    EXPECT_EQ(found->data(), file.bytes.data());
  }
  const auto lucide = embedded_files("icons/lucide/");
  EXPECT_EQ(lucide.size(), 197u);
  for (const auto& file : lucide) EXPECT_TRUE(file.path.ends_with(".svg")) << file.path;
}

}  // namespace
