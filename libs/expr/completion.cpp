/*
 * Offers the names that lengthen the fragment at the end of a text. Both functions cut at the same
 * trailing_name_start offset, so applying a completion replaces exactly the fragment it was
 * matched on.
 */
#include "expr/completion.hpp"

#include <algorithm>

#include "expr/chars.hpp"
#include "expr/eval.hpp"
#include "expr/names.hpp"

namespace vx::expr {

std::vector<std::string> expression_completions(std::string_view text,
                                                std::span<const std::string> names) {
  const std::string_view typed = text.substr(detail::trailing_name_start(text));
  std::vector<std::string> out;
  if (typed.empty()) return out;
  const auto keep = [&](std::string_view candidate) {
    // Strictly longer, so a name already typed in full is not offered.
    if (candidate.size() > typed.size() && candidate.starts_with(typed)) {
      out.emplace_back(candidate);
    }
  };
  for (const std::string& name : names) keep(name);
  for (std::string_view f : BUILTIN_FUNCTIONS) keep(f);
  // dedup_names compares neighbours only, so the sort must come first.
  std::sort(out.begin(), out.end());
  return dedup_names(std::move(out));
}

std::string apply_completion(std::string_view text, std::string_view candidate) {
  std::string out(text.substr(0, detail::trailing_name_start(text)));
  out += candidate;
  return out;
}

}  // namespace vx::expr
