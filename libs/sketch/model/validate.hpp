#pragma once
// Checks a sketch that comes from outside (a document, a control tool) before any sketch operation
// sees it: the operations themselves trust every id.
#include <expected>

#include "pennox/i18n/text.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// An error names the first id that is out of range and where it was found.
std::expected<void, i18n::TextPair> validate_sketch(const Sketch& s);
// One constraint against the sketch's lists.
std::expected<void, i18n::TextPair> validate_constraint(const Sketch& s, const Constraint& c);

}  // namespace vx::sketch
