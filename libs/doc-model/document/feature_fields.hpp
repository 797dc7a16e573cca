#pragma once
// The numeric fields of feature records that a binding can drive, by name, and the dimensions of a
// sketch's constraints as "c0", "c1", ... (angles read and written in degrees as shown).
#include <optional>
#include <string>
#include <string_view>

#include "doc-model/records/feature_records.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::doc {

// The place of the named field, or null when the kind (or its current variant) has no such field.
// Sketch constraint names are not fields: they go through the two functions below.
double* feature_field(FeatureKind& kind, std::string_view name);

std::optional<double> feature_field_value(const FeatureKind& kind, std::string_view name);
// False, changing nothing, when the name names no bindable field.
bool set_feature_field(FeatureKind& kind, std::string_view name, double value);

// A size outside the only range it can have: a primitive's side or radius, a sketch circle's or arc's
// radius (above zero; a cone's top radius may be zero, the cone then ends in a point), or a number that
// is not finite in any of these or in a primitive's position.
struct SizeOutOfRange {
  std::string field;  // "width", "x", "circle 2", ...
  double value = 0;
  bool zero_allowed = false;
};
// `value` about to go into the named field; none when it fits or the field's range is not fixed.
std::optional<SizeOutOfRange> field_out_of_range(const FeatureKind& kind, std::string_view name, double value);
// The first stored size of the feature outside its range; none when all fit.
std::optional<SizeOutOfRange> size_out_of_range(const FeatureKind& kind);
// "width : nombre positif attendu, -5" / "width: a positive number expected, -5".
i18n::TextPair size_out_of_range_text(const SizeOutOfRange& bad);

// The index of "c12" or "c+12"; nothing for any other text.
std::optional<Index> constraint_field_index(std::string_view name);

}  // namespace vx::doc
