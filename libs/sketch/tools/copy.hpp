#pragma once
// Copies of a selection through a rigid transform (mirror, circular and rectangular patterns, move
// with copy) and the constraints that tie each copy to its source.
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "sketch/records/sketch_records.hpp"
#include "sketch/tools/select.hpp"

namespace vx::sketch {

namespace copy_relation {
struct Mirror {
  LineId line;
  bool operator==(const Mirror&) const = default;
};
struct Rotation {
  PointId center;
  double angle = 0.0;  // radians, counter-clockwise
  bool operator==(const Rotation&) const = default;
};
struct Translation {
  double dx = 0.0;
  double dy = 0.0;
  bool operator==(const Translation&) const = default;
};
struct Free {
  bool operator==(const Free&) const = default;
};
}  // namespace copy_relation
using CopyRelation =
    std::variant<copy_relation::Mirror, copy_relation::Rotation, copy_relation::Translation, copy_relation::Free>;

struct CopyResult {
  // The k-th curve or text of each list copies the k-th of the source selection; `points` holds the
  // new points only.
  SketchSelection created;
  std::vector<std::pair<PointId, PointId>> point_pairs;  // (source, copy), in creation order
  bool operator==(const CopyResult&) const = default;
};

// Appends copies of the selection. Points the relation leaves in place (on the mirror line, the
// rotation centre) are shared rather than copied; copies are always free points. With
// copy_constraints, the constraints lying wholly inside the copied set are copied too (ArcEndpoint
// ones are always made). Indices must be valid.
CopyResult copy_with_transform(Sketch& s, const SketchSelection& selection, const PointTransform& transform,
                               const CopyRelation& mode, bool copy_constraints);

// The linking constraints of one copy: Symmetric/Rotated/Translated on points (arc end points
// excepted), EqualRounds and ArcMirrored/ArcRotated on rounds, MinorEqual on ellipses.
void add_copy_constraints(Sketch& s, const CopyResult& copy, const SketchSelection& source,
                          const CopyRelation& relation);

SketchSelection mirror_items(Sketch& s, const SketchSelection& selection, LineId line);

// count < 3 counts as 2; a full turn spreads count instances over it, otherwise the last copy lands
// on `angle` (or, symmetric, the instances centre on the source).
std::vector<SketchSelection> circular_pattern(Sketch& s, const SketchSelection& selection, PointId center,
                                              std::uint64_t count, double angle, bool symmetric);

struct PatternGrid {
  DVec2 direction1;
  std::uint64_t count1 = 1;
  double extent1 = 0.0;  // distance from the first to the last instance
  DVec2 direction2;
  std::uint64_t count2 = 1;
  double extent2 = 0.0;
};
std::vector<SketchSelection> rectangular_pattern(Sketch& s, const SketchSelection& selection,
                                                 const PatternGrid& grid, bool symmetric);

}  // namespace vx::sketch
