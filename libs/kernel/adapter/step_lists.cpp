/*
 * Scans the file character by character in blocks of 65,536 bytes and reports a list as soon as
 * its item count passes the limit. A small state machine steps over strings and comments, and a
 * stack of open parentheses credits a comma to the innermost list. That state lives outside the
 * block loop, so a string, comment or list may run from one block into the next.
 */
#include "kernel/adapter/step_lists.hpp"

#include <fstream>
#include <string>
#include <vector>

namespace vx::kernel::adapter {

std::optional<LongStepList> first_long_step_list(std::string_view path, std::uint64_t limit) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) return std::nullopt;
  struct Open {
    std::uint64_t line = 0;
    std::uint64_t items = 0;
  };
  std::vector<Open> lists;
  std::uint64_t line = 1;
  enum class In : std::uint8_t { Text, String, Comment } where = In::Text;
  char previous = 0;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t k = 0; k < got; ++k) {
      const char c = buffer[k];
      if (c == '\n') ++line;
      switch (where) {
        case In::String:
          // A doubled quote inside a string is a quote: it leaves and enters again.
          if (c == '\'') where = In::Text;
          break;
        case In::Comment:
          if (previous == '*' && c == '/') {
            where = In::Text;
            previous = 0;
            continue;
          }
          break;
        case In::Text:
          if (c == '\'') {
            where = In::String;
          } else if (previous == '/' && c == '*') {
            where = In::Comment;
            previous = 0;
            continue;
          } else if (c == '(') {
            // Items are commas plus one: with a limit of 2, "(a,b,c)" counts 1, 2, 3 and is
            // reported at its second comma.
            lists.push_back({line, 1});
          } else if (c == ')') {
            if (!lists.empty()) lists.pop_back();
          } else if (c == ',' && !lists.empty()) {
            if (++lists.back().items > limit) return LongStepList{lists.back().line, lists.back().items};
          } else if (c == ';') {
            lists.clear();
          }
          break;
      }
      previous = c;
    }
  }
  return std::nullopt;
}

}  // namespace vx::kernel::adapter
