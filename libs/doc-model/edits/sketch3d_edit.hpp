#pragma once
// Adding to a 3D sketch, the elements a relation uses, the link that made a curve, and deleting a
// selection of points, curves and relations with everything that depended on them.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc-model/records/sketch3d_records.hpp"

namespace vx::doc {

Index add_point3d(Sketch3dFeature& sketch, const Vec3& position, std::optional<PointRef> anchor = std::nullopt);
Index add_curve3d(Sketch3dFeature& sketch, Curve3dKind kind, std::vector<Index> points);
Index add_helix3d(Sketch3dFeature& sketch, Index a, Index b, const Helix3d& helix);
Index add_relation3d(Sketch3dFeature& sketch, const Constraint3d& constraint);

struct ElementRefs {
  std::vector<Index> points;
  std::vector<Index> curves;
  bool operator==(const ElementRefs&) const = default;
};
// In the order of the constraint's fields.
ElementRefs sketch3d_element_refs(const Constraint3d& constraint);

// Old position -> new position, or none for a deleted element.
using PositionMap = std::vector<std::optional<Index>>;
// Rewrites every reference; true when each still exists (a reference beyond the map does not).
bool remap_relation_refs(Constraint3d& constraint, const PositionMap& points, const PositionMap& curves);

std::optional<Index> link_of_curve3d(const Sketch3dFeature& sketch, Index curve);

// The points of `points`, in their order, that a Fixed relation of `relations` holds.
std::vector<Index> fixed_element_ids(std::span<const Index> points, std::span<const Relation3d> relations);
// The positions, from `start` on and ascending, of the curves that go through at least one of `points`.
std::vector<Index> items_referencing_ids(std::span<const Curve3d> curves, Index start, std::span<const Index> points);

// Positions that do not exist are ignored.
void delete_sketch3d_elements(Sketch3dFeature& sketch, const std::vector<Index>& curves,
                              const std::vector<Index>& points, const std::vector<Index>& relations);

}  // namespace vx::doc
