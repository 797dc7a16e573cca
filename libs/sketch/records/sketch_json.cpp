/*
 * Compares constraints through their text form, so two are the same exactly when those texts are
 * equal.
 */
#include "sketch/records/sketch_json.hpp"

#include "sketch/model/constraint_info.hpp"

namespace vx::sketch {

std::string constraint_text_form(const Constraint& c) { return record::text_form(c); }

bool same_constraint(const Constraint& a, const Constraint& b) {
  return constraint_text_form(a) == constraint_text_form(b);
}

}  // namespace vx::sketch
