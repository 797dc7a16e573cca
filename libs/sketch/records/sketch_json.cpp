#include "sketch/records/sketch_json.hpp"

#include <array>

#include "record/source.hpp"
#include "sketch/model/constraint_info.hpp"

namespace vx::sketch {

std::expected<std::size_t, ReadError> constraint_variant_app(std::string_view name) {
  std::array<std::string_view, constraint_kind_count> names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    names[i] = constraint_kind_name(i);
    if (names[i] == name) return i;
  }
  return std::unexpected(ReadError{record::unknown_variant_text(name, names.data(), names.size())});
}

std::string constraint_text_form(const Constraint& c) { return record::text_form(c); }

bool same_constraint(const Constraint& a, const Constraint& b) {
  return constraint_text_form(a) == constraint_text_form(b);
}

}  // namespace vx::sketch
