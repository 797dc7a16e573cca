/*
 * Decides whether a text may name a parameter: its characters are checked first, then the finished
 * name is compared with the reserved ones.
 */
#include "expr/names.hpp"

#include "expr/chars.hpp"
#include "expr/eval.hpp"

namespace vx::expr {

bool is_reserved_name(std::string_view name) {
  if (name == "pi" || name == "e") return true;
  for (std::string_view f : BUILTIN_FUNCTIONS) {
    if (f == name) return true;
  }
  return false;
}

bool is_valid_parameter_name(std::string_view name) {
  // next_char needs a byte to read, so empty text is refused first.
  if (name.empty()) return false;
  std::size_t i = 0;
  if (!detail::is_name_start(detail::next_char(name, i))) return false;
  while (i < name.size()) {
    if (!detail::is_name_char(detail::next_char(name, i))) return false;
  }
  return !is_reserved_name(name);
}

}  // namespace vx::expr
