/*
 * Writes names between guillemets into a message and scans a message to get them back, both sides
 * sharing the same two marks.
 */
#include "features/quoted_names.hpp"

#include "features/texts.hpp"

namespace vx::features {
namespace {
constexpr std::string_view open = "\u00ab", close = "\u00bb";
}  // namespace

std::vector<std::string> quoted_names(std::string_view text) {
  std::vector<std::string> names;
  std::size_t at = text.find(open);
  while (at != std::string_view::npos) {
    // Advances by the mark's size because it may take several bytes.
    const std::size_t start = at + open.size();
    const std::size_t next = text.find(open, start);
    // Stopping at the next opening mark keeps an unclosed one from swallowing a later name: «a «b»
    // yields only b.
    const std::string_view part =
        text.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    if (const std::size_t end = part.find(close); end != std::string_view::npos)
      names.emplace_back(part.substr(0, end));
    at = next;
  }
  return names;
}

std::string quote_names(const std::vector<std::string>& names) {
  std::vector<std::string> quoted;
  quoted.reserve(names.size());
  for (const std::string& name : names) quoted.push_back(std::string(open) + name + std::string(close));
  return join_names(quoted);
}

}  // namespace vx::features
