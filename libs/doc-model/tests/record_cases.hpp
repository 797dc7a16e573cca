#pragma once
// Test helpers: tables of JSON texts and what each reads as (the value written back compactly, or the
// reading error).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/tests/record_io.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::doc::testing {

using ReadText = std::function<std::string(std::string_view)>;

template <class T>
ReadText as() {
  return [](std::string_view text) { return reread<T>(text); };
}

struct ReadCase {
  ReadText read;
  std::string input;
  std::string expected;
};

struct NamedReadCase {
  const char* what;
  ReadText read;
  const char* input;
  const char* expected;
};

// Read in English, so error texts compare as written.
inline void run_cases(const std::vector<ReadCase>& cases) {
  vx::i18n::LanguageScope english(true);
  for (const ReadCase& c : cases) EXPECT_EQ(c.read(c.input), c.expected) << c.input;
}

inline void run_named_cases(const std::vector<NamedReadCase>& cases) {
  vx::i18n::LanguageScope english(true);
  for (const NamedReadCase& c : cases) EXPECT_EQ(c.read(c.input), c.expected) << c.what << ": " << c.input;
}

// Plain functions for constant tables, read in the current language.
struct ReadFnCase {
  std::string (*read)(std::string_view);
  const char* in;
  const char* want;
};

inline void run_cases(const ReadFnCase* first, const ReadFnCase* last) {
  for (; first != last; ++first) EXPECT_EQ(first->read(first->in), first->want) << first->in;
}

}  // namespace vx::doc::testing
