#pragma once
// Parameter names: which texts may name a parameter, and removing repeats from sorted name lists.
#include <string_view>
#include <vector>

namespace vx::expr {

// Not empty, written with the characters of an expression name, and none of the built-in function
// names nor "pi" or "e" (compared exactly: "PI" and "Sin" are ordinary names).
bool is_valid_parameter_name(std::string_view name);

// True for the 19 built-in function names and the constants "pi" and "e".
bool is_reserved_name(std::string_view name);

// Removes every text equal to the one just before it, keeping the first of each run; the caller sorts.
template <class Text>
std::vector<Text> dedup_names(std::vector<Text> names) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (kept == 0 || !(names[i] == names[kept - 1])) {
      if (kept != i) names[kept] = std::move(names[i]);
      ++kept;
    }
  }
  names.resize(kept);
  return names;
}

}  // namespace vx::expr
