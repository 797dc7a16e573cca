#pragma once
// The numeric fields of feature records that a binding can drive, by name, and the dimensions of a
// sketch's constraints as "c0", "c1", ... (angles read and written in degrees as shown).
#include <optional>
#include <string_view>

#include "doc-model/records/feature_records.hpp"

namespace vx::doc {

// The place of the named field, or null when the kind (or its current variant) has no such field.
// Sketch constraint names are not fields: they go through the two functions below.
double* feature_field(FeatureKind& kind, std::string_view name);

std::optional<double> feature_field_value(const FeatureKind& kind, std::string_view name);
// False, changing nothing, when the name names no bindable field.
bool set_feature_field(FeatureKind& kind, std::string_view name, double value);

// The index of "c12" or "c+12"; nothing for any other text.
std::optional<Index> constraint_field_index(std::string_view name);

}  // namespace vx::doc
