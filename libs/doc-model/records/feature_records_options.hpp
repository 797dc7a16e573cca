/*
 * Defines the choices that feature payloads are built from: enum classes where a choice is a bare
 * name, and variants where some choices carry data. The order of entries matters, because a
 * value-initialized enum takes the enumerator with value 0 and a default variant holds its first
 * alternative. The macro lists after the namespace repeat every enumerator and alternative for the
 * record layer, so an addition has to be made in both places.
 */
#pragma once
// The option enums of the feature payloads and the small sum types that several feature families share:
// extrude limits, revolve axes, primitive shapes, loft sections and loft ends.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/record_codecs.hpp"
#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

enum class Extent { OneSide, Reversed, Symmetric, TwoSides };

enum class BooleanOp { Union, Difference, Intersection, NewBody };  // "Xor" reads as Union

enum class SplitKeep { Both, Above, Below };

enum class Section { Circle, Square, TriangleOut, TriangleIn };

// CoilFeature starts at Center, which is the second enumerator; a value-initialized
// SectionPosition is Inside, so the two defaults differ.
enum class SectionPosition { Inside, Center, Outside };

enum class BlendStyle { Equal, Variable, TwoDistances, DistanceAngle };

enum class FileFormat { Step, Iges, Stl };

// Free has value 0 and is also the initial mode of MoveBodyFeature, which leaves out the key for
// the default mode. Putting another enumerator first would pull these two apart.
enum class MoveMode { Free, PointToPoint, Align };

enum class RibExtent { ToNext, Depth };

enum class SweepOrientation { Perpendicular, Parallel };

enum class HoleKind { Simple, Counterbore, Countersink };

enum class HoleFit { Tapped, Clearance };

namespace extrude_limit {
// Empty on purpose of the variant: the type alone is the information, and any two values of it are
// equal. As first alternative it is the limit of a default ExtrudeLimit.
struct Distance {
  bool operator==(const Distance&) const = default;
};
struct All {
  bool operator==(const All&) const = default;
};
// The only limit with data, the plane to reach; it is therefore bound with VX_NEWTYPE while the
// others use VX_UNIT.
struct To {
  PlaneRef value;
  bool operator==(const To&) const = default;
};
struct Next {
  bool operator==(const Next&) const = default;
};
}  // namespace extrude_limit
using ExtrudeLimit = std::variant<extrude_limit::Distance, extrude_limit::All, extrude_limit::To, extrude_limit::Next>;

namespace revolve_axis {
struct SketchX {
  bool operator==(const SketchX&) const = default;
};
struct SketchY {
  bool operator==(const SketchY&) const = default;
};
struct Centerline {
  bool operator==(const Centerline&) const = default;
};
// Takes the axis from another feature, named by id, where the other three choices need no data.
// The braces start the id at its default value.
struct Datum {
  FeatureId value{};
  bool operator==(const Datum&) const = default;
};
}  // namespace revolve_axis
using RevolveAxis =
    std::variant<revolve_axis::SketchX, revolve_axis::SketchY, revolve_axis::Centerline, revolve_axis::Datum>;

namespace primitive {
// First alternative of Primitive, so a default shape is a box of size 0 by 0 by 0; the real sizes
// have to be filled in.
struct Box {
  double width = 0.0;
  double depth = 0.0;
  double height = 0.0;
  bool operator==(const Box&) const = default;
};
struct Cylinder {
  double radius = 0.0;
  double height = 0.0;
  bool operator==(const Cylinder&) const = default;
};
struct Sphere {
  double radius = 0.0;
  bool operator==(const Sphere&) const = default;
};
// Both radii are stored, so a truncated cone needs no type of its own: radii 5 and 2 give a
// frustum, 5 and 0 a pointed cone.
struct Cone {
  double bottom_radius = 0.0;
  double top_radius = 0.0;
  double height = 0.0;
  bool operator==(const Cone&) const = default;
};
struct Torus {
  double major_radius = 0.0;
  double minor_radius = 0.0;
  bool operator==(const Torus&) const = default;
};
}  // namespace primitive
using Primitive =
    std::variant<primitive::Box, primitive::Cylinder, primitive::Sphere, primitive::Cone, primitive::Torus>;

// Untagged: a sketch by id, a list of edges, or chosen curves of a sketch.
namespace loft_section {
// With no tag in the data, the alternative is known only by its shape, so the three shapes must
// stay distinct. A new alternative that also looked like an id or a list could not be told from
// the existing ones.
struct Sketch {
  FeatureId value{};
  bool operator==(const Sketch&) const = default;
};
struct Edges {
  std::vector<EdgeRef> value;
  bool operator==(const Edges&) const = default;
};
// Differs from Sketch by its two named keys, sketch and curves; neither has a def() mark, so a
// record of this form carries both.
struct Curves {
  FeatureId sketch{};
  std::vector<std::string> curves;
  bool operator==(const Curves&) const = default;
};
}  // namespace loft_section
using LoftSection = std::variant<loft_section::Sketch, loft_section::Edges, loft_section::Curves>;

struct LoftEnd {
  bool tangent = false;
  // Starts at 1.0 and not at zero. Neither field of LoftEnd has a def() mark, while LoftFeature
  // marks its whole start and end, so an end is left out as a unit and not field by field.
  double weight = 1.0;
  bool operator==(const LoftEnd&) const = default;
};

}  // namespace vx::doc

// The enumerator names are also the text form, so renaming one affects stored records; an alias
// keeps a further name readable, as "Xor" does for Union. The unit enums have no extern line,
// unlike the variants and LoftEnd below. In VX_ENUM the alternatives without data use VX_UNIT,
// those with one value VX_NEWTYPE and those with named keys VX_STRUCT, which needs a VX_RECORD
// list for the type.
VX_UNIT_ENUM(vx::doc::Extent, OneSide, Reversed, Symmetric, TwoSides)
VX_UNIT_ENUM_EX(vx::doc::BooleanOp, VX_V(Union, vx::record::alias("Xor")), VX_V(Difference), VX_V(Intersection),
                VX_V(NewBody))
VX_UNIT_ENUM(vx::doc::SplitKeep, Both, Above, Below)
VX_UNIT_ENUM(vx::doc::Section, Circle, Square, TriangleOut, TriangleIn)
VX_UNIT_ENUM(vx::doc::SectionPosition, Inside, Center, Outside)
VX_UNIT_ENUM(vx::doc::BlendStyle, Equal, Variable, TwoDistances, DistanceAngle)
VX_UNIT_ENUM(vx::doc::FileFormat, Step, Iges, Stl)
VX_UNIT_ENUM(vx::doc::MoveMode, Free, PointToPoint, Align)
VX_UNIT_ENUM(vx::doc::RibExtent, ToNext, Depth)
VX_UNIT_ENUM(vx::doc::SweepOrientation, Perpendicular, Parallel)
VX_UNIT_ENUM(vx::doc::HoleKind, Simple, Counterbore, Countersink)
VX_UNIT_ENUM(vx::doc::HoleFit, Tapped, Clearance)
VX_ENUM(vx::doc::ExtrudeLimit, VX_UNIT(vx::doc::extrude_limit::Distance), VX_UNIT(vx::doc::extrude_limit::All),
        VX_NEWTYPE(vx::doc::extrude_limit::To, value), VX_UNIT(vx::doc::extrude_limit::Next))
VX_ENUM(vx::doc::RevolveAxis, VX_UNIT(vx::doc::revolve_axis::SketchX), VX_UNIT(vx::doc::revolve_axis::SketchY),
        VX_UNIT(vx::doc::revolve_axis::Centerline), VX_NEWTYPE(vx::doc::revolve_axis::Datum, value))
VX_RECORD(vx::doc::primitive::Box, VX_F(width), VX_F(depth), VX_F(height))
VX_RECORD(vx::doc::primitive::Cylinder, VX_F(radius), VX_F(height))
VX_RECORD(vx::doc::primitive::Sphere, VX_F(radius))
VX_RECORD(vx::doc::primitive::Cone, VX_F(bottom_radius), VX_F(top_radius), VX_F(height))
VX_RECORD(vx::doc::primitive::Torus, VX_F(major_radius), VX_F(minor_radius))
VX_ENUM(vx::doc::Primitive, VX_STRUCT(vx::doc::primitive::Box), VX_STRUCT(vx::doc::primitive::Cylinder),
        VX_STRUCT(vx::doc::primitive::Sphere), VX_STRUCT(vx::doc::primitive::Cone),
        VX_STRUCT(vx::doc::primitive::Torus))
VX_RECORD(vx::doc::loft_section::Curves, VX_F(sketch), VX_F(curves))
VX_UNTAGGED_ENUM(vx::doc::LoftSection, VX_NEWTYPE(vx::doc::loft_section::Sketch, value),
                 VX_NEWTYPE(vx::doc::loft_section::Edges, value), VX_STRUCT(vx::doc::loft_section::Curves))
VX_RECORD(vx::doc::LoftEnd, VX_F(tangent), VX_F(weight))

// Compiled once each, in feature_records_options.cpp.
VX_RECORD_EXTERN(vx::doc::ExtrudeLimit)
VX_RECORD_EXTERN(vx::doc::RevolveAxis)
VX_RECORD_EXTERN(vx::doc::Primitive)
VX_RECORD_EXTERN(vx::doc::LoftSection)
VX_RECORD_EXTERN(vx::doc::LoftEnd)
