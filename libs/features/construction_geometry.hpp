#pragma once
// The evaluated value of a construction feature, kept per feature id for the references of later
// features.
#include <unordered_map>
#include <variant>

#include "doc-model/records/reference_records.hpp"
#include "features/vec.hpp"

namespace vx::features {

namespace construction_value {
struct Plane {
  Point3 origin, x_dir, y_dir;
  bool operator==(const Plane&) const = default;
};
struct Axis {
  Point3 origin, direction;  // unit direction
  bool operator==(const Axis&) const = default;
};
struct Point {
  Point3 position;
  bool operator==(const Point&) const = default;
};
struct Frame {
  Point3 origin, x_dir, y_dir, z_dir;
  bool operator==(const Frame&) const = default;
};
}  // namespace construction_value

using ConstructionGeometry = std::variant<construction_value::Plane, construction_value::Axis,
                                          construction_value::Point, construction_value::Frame>;

struct FeatureIdHash {
  std::size_t operator()(doc::FeatureId id) const noexcept { return std::hash<std::uint32_t>{}(id.value); }
};
template <class T>
using FeatureMap = std::unordered_map<doc::FeatureId, T, FeatureIdHash>;

using ConstructionMap = FeatureMap<ConstructionGeometry>;

}  // namespace vx::features
