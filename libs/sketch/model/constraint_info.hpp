#pragma once
// What a constraint names and how it is shown: equation counts, entity lists, labels, dimension keys
// and the value of dimensional kinds.
#include <optional>
#include <string>
#include <string_view>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// The kind names in tag order.
std::string_view constraint_kind_name(std::size_t tag);
inline std::string_view constraint_kind_name(const Constraint& c) { return constraint_kind_name(c.index()); }

// Number of residual equations the constraint contributes to a solve.
std::size_t equation_count(const Constraint& c);

ConstraintEntities constraint_entities(const Constraint& c);

// Short display name of the kind, in the interface language.
std::string_view constraint_label(const Constraint& c);

// Key under which a dimension's label offset is stored ("D0-5", "Qc1-a3"); none for other kinds.
std::optional<std::string> dimension_key(const Constraint& c);

// The 14 kinds with a value set by the user or measured; the value is their last field.
bool is_dimensional(const Constraint& c);
std::optional<double> dimension_value(const Constraint& c);
// Does nothing for a kind without a value.
void set_dimension_value(Constraint& c, double v);

// The text form that identifies a constraint: "Distance(PointId(1), PointId(2), 40.0)". Two
// constraints with equal text forms count as the same constraint.
std::string constraint_text_form(const Constraint& c);
bool same_constraint(const Constraint& a, const Constraint& b);

}  // namespace vx::sketch
