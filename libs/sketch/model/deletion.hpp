#pragma once
// Deleting entities with everything that depends on them, renumbering what stays, and rewriting
// constraints through old-to-new index maps.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// One old-to-new table per kind: points, lines, circles, arcs, splines, ellipses, conics. An old
// index past the end of its table maps to nothing.
struct EntityIndexMap {
  std::array<std::vector<std::optional<std::uint64_t>>, 7> tables;
  std::vector<std::optional<std::uint64_t>>& points() { return tables[0]; }
  std::vector<std::optional<std::uint64_t>>& lines() { return tables[1]; }
};

// The constraint with every entity operand renumbered; none when one of them maps to nothing.
std::optional<Constraint> remap_constraint(const Constraint& c, const EntityIndexMap& map);

// The constraints of a copy: each source constraint but ArcEndpoint rewritten through the map from
// originals to copies, left out unless all its entities were copied.
std::vector<Constraint> copy_constraints(const std::vector<Constraint>& source, const EntityIndexMap& map);

// Removes the selection and what depends on it; returns the map of the constraints list.
ConstraintMap delete_points(Sketch& s, const SketchSelection& selection);
ConstraintMap delete_items(Sketch& s, std::vector<std::uint64_t> points, std::vector<std::uint64_t> lines,
                           std::vector<std::uint64_t> circles, std::vector<std::uint64_t> arcs,
                           std::vector<std::uint64_t> splines);
// Removes constraints by index from the constraints list (driven dimensions are not touched).
ConstraintMap delete_constraints(Sketch& s, const std::vector<std::uint64_t>& indices);
// Deletes those of the points that nothing uses any more; the identity map when none qualifies.
ConstraintMap delete_with_constraint_map(Sketch& s, const std::vector<std::uint64_t>& points);

ConstraintMap identity_constraint_map(std::size_t count);
// Each index through the first map, then the second.
ConstraintMap compose(const ConstraintMap& first, const ConstraintMap& second);

}  // namespace vx::sketch
