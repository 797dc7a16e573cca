/*
 * Describes each way to define a plane, axis, point or coordinate system as a small struct of
 * references and numbers, and joins them in the variant Construction. The active alternative tells
 * which construction is meant, and its members are the inputs to it. Several alternatives have the
 * same member types, so the type itself carries meaning and must survive writing and reading. A
 * new construction needs a struct, a place in the variant, a key list and an entry in VX_ENUM; the
 * instantiation covers the variant as a whole and stays as it is.
 */
#pragma once
// The construction geometry (`Construction`): planes, axes, points, coordinate systems and external references.
#include <array>
#include <optional>
#include <variant>

#include "doc-model/records/reference_records.hpp"

namespace vx::doc {

namespace construction {
struct OffsetPlane {
  PlaneRef plane;
  double distance = 0.0;
  bool operator==(const OffsetPlane&) const = default;
};
struct AnglePlane {
  AxisRef axis;
  PlaneRef plane;
  double angle = 0.0;
  bool operator==(const AnglePlane&) const = default;
};
struct TangentPlane {
  FaceRef face;
  PlaneRef plane;
  double angle = 0.0;
  bool operator==(const TangentPlane&) const = default;
};
// Comparison follows member order, so planes P and Q stored as {P, Q} are not equal to {Q, P}. The
// same holds for the other structs with members a, b and c.
struct MidPlane {
  PlaneRef a;
  PlaneRef b;
  bool operator==(const MidPlane&) const = default;
};
// Has the same members as TwoEdgesPoint; only the active alternative tells a plane through two
// edges from a point given by two edges.
struct TwoEdgesPlane {
  AxisRef a;
  AxisRef b;
  bool operator==(const TwoEdgesPlane&) const = default;
};
struct ThreePointsPlane {
  PointRef a;
  PointRef b;
  PointRef c;
  bool operator==(const ThreePointsPlane&) const = default;
};
// Shares its member types, a face and a point, with PerpendicularAxis, so the data alone does not
// tell a plane from an axis.
struct TangentAtPointPlane {
  FaceRef face;
  PointRef point;
  bool operator==(const TangentAtPointPlane&) const = default;
};
// Same members as PathPoint: a path and a ratio along it, here for a plane instead of a point.
struct PathPlane {
  PathRef path;
  double ratio = 0.0;
  bool operator==(const PathPlane&) const = default;
};
struct CylinderAxis {
  FaceRef face;
  bool operator==(const CylinderAxis&) const = default;
};
struct PerpendicularAxis {
  FaceRef face;
  PointRef point;
  bool operator==(const PerpendicularAxis&) const = default;
};
struct TwoPlanesAxis {
  PlaneRef a;
  PlaneRef b;
  bool operator==(const TwoPlanesAxis&) const = default;
};
struct TwoPointsAxis {
  PointRef a;
  PointRef b;
  bool operator==(const TwoPointsAxis&) const = default;
};
struct EdgeAxis {
  // Typed as AxisRef and not EdgeRef, so it can also hold what else an AxisRef admits, such as a
  // Datum with a feature id.
  AxisRef edge;
  bool operator==(const EdgeAxis&) const = default;
};
// Holds a single PointRef just as CenterPoint does, yet the two never compare equal inside
// Construction, since variants with different active alternatives are unequal.
struct VertexPoint {
  PointRef point;
  bool operator==(const VertexPoint&) const = default;
};
struct TwoEdgesPoint {
  AxisRef a;
  AxisRef b;
  bool operator==(const TwoEdgesPoint&) const = default;
};
struct ThreePlanesPoint {
  PlaneRef a;
  PlaneRef b;
  PlaneRef c;
  bool operator==(const ThreePlanesPoint&) const = default;
};
struct CenterPoint {
  PointRef center;
  bool operator==(const CenterPoint&) const = default;
};
struct EdgePlanePoint {
  AxisRef edge;
  PlaneRef plane;
  bool operator==(const EdgePlanePoint&) const = default;
};
struct PathPoint {
  PathRef path;
  double ratio = 0.0;
  bool operator==(const PathPoint&) const = default;
};
// The one construction made of numbers alone, without a reference to other geometry; by default it
// is the point (0, 0, 0).
struct CoordinatesPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool operator==(const CoordinatesPoint&) const = default;
};
// Two numbers are enough here, because the plane fixes the third degree of freedom.
struct PlanePoint {
  PlaneRef plane;
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PlanePoint&) const = default;
};
struct FacePoint {
  FaceRef face;
  Vec3 at{};
  // Has a def() mark in the key list while face and at have none, so a record without an anchor
  // can still be read. It has no skip rule and is written even when zero.
  Vec3 anchor{};
  bool operator==(const FacePoint&) const = default;
};
// Only the origin has to be given. Each axis is a separate optional, so a system may name none,
// one, two or three of them, and an axis that is not set differs from any reference.
struct CoordinateSystem {
  PointRef origin;
  std::optional<AxisRef> x;
  std::optional<AxisRef> y;
  std::optional<AxisRef> z;
  // The braces set all three flags to false; a plain std::array of bool in a local variable would
  // start with indeterminate values.
  std::array<bool, 3> flip{};
  // Both offset and rotation are left out of the record when they are zero, so a system without
  // either is written with origin, x, y, z and flip.
  Vec3 offset{};
  Vec3 rotation{};
  bool operator==(const CoordinateSystem&) const = default;
};
// Wraps the reference in a type of its own so that it can be an alternative beside the others. It
// has no key list of its own; VX_ENUM binds it through its single member value.
struct External {
  ExternalRef value;
  bool operator==(const External&) const = default;
};
}  // namespace construction
using Construction =
    std::variant<construction::OffsetPlane, construction::AnglePlane, construction::TangentPlane,
                 construction::MidPlane, construction::TwoEdgesPlane, construction::ThreePointsPlane,
                 construction::TangentAtPointPlane, construction::PathPlane, construction::CylinderAxis,
                 construction::PerpendicularAxis, construction::TwoPlanesAxis, construction::TwoPointsAxis,
                 construction::EdgeAxis, construction::VertexPoint, construction::TwoEdgesPoint,
                 construction::ThreePlanesPoint, construction::CenterPoint, construction::EdgePlanePoint,
                 construction::PathPoint, construction::CoordinatesPoint, construction::PlanePoint,
                 construction::FacePoint, construction::CoordinateSystem, construction::External>;

}  // namespace vx::doc

// The key lists of the structs come first and VX_ENUM then ties them together, in the same order
// as the std::variant. Most keys carry no mark, since a construction without one of its inputs
// would be incomplete. The exceptions are the anchor of FacePoint and the fields of
// CoordinateSystem other than origin.
VX_RECORD(vx::doc::construction::OffsetPlane, VX_F(plane), VX_F(distance))
VX_RECORD(vx::doc::construction::AnglePlane, VX_F(axis), VX_F(plane), VX_F(angle))
VX_RECORD(vx::doc::construction::TangentPlane, VX_F(face), VX_F(plane), VX_F(angle))
VX_RECORD(vx::doc::construction::MidPlane, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::TwoEdgesPlane, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::ThreePointsPlane, VX_F(a), VX_F(b), VX_F(c))
VX_RECORD(vx::doc::construction::TangentAtPointPlane, VX_F(face), VX_F(point))
VX_RECORD(vx::doc::construction::PathPlane, VX_F(path), VX_F(ratio))
VX_RECORD(vx::doc::construction::CylinderAxis, VX_F(face))
VX_RECORD(vx::doc::construction::PerpendicularAxis, VX_F(face), VX_F(point))
VX_RECORD(vx::doc::construction::TwoPlanesAxis, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::TwoPointsAxis, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::EdgeAxis, VX_F(edge))
VX_RECORD(vx::doc::construction::VertexPoint, VX_F(point))
VX_RECORD(vx::doc::construction::TwoEdgesPoint, VX_F(a), VX_F(b))
VX_RECORD(vx::doc::construction::ThreePlanesPoint, VX_F(a), VX_F(b), VX_F(c))
VX_RECORD(vx::doc::construction::CenterPoint, VX_F(center))
VX_RECORD(vx::doc::construction::EdgePlanePoint, VX_F(edge), VX_F(plane))
VX_RECORD(vx::doc::construction::PathPoint, VX_F(path), VX_F(ratio))
VX_RECORD(vx::doc::construction::CoordinatesPoint, VX_F(x), VX_F(y), VX_F(z))
VX_RECORD(vx::doc::construction::PlanePoint, VX_F(plane), VX_F(x), VX_F(y))
VX_RECORD(vx::doc::construction::FacePoint, VX_F(face), VX_F(at), VX_F(anchor, vx::record::def()))
VX_RECORD(vx::doc::construction::CoordinateSystem, VX_F(origin), VX_F(x, vx::record::def()), VX_F(y, vx::record::def()),
          VX_F(z, vx::record::def()), VX_F(flip, vx::record::def()),
          VX_F(offset, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::zero_vec3)),
          VX_F(rotation, vx::record::def(), vx::record::skip_if(&vx::doc::descriptors::zero_vec3)))
VX_ENUM(vx::doc::Construction, VX_STRUCT(vx::doc::construction::OffsetPlane),
        VX_STRUCT(vx::doc::construction::AnglePlane), VX_STRUCT(vx::doc::construction::TangentPlane),
        VX_STRUCT(vx::doc::construction::MidPlane), VX_STRUCT(vx::doc::construction::TwoEdgesPlane),
        VX_STRUCT(vx::doc::construction::ThreePointsPlane), VX_STRUCT(vx::doc::construction::TangentAtPointPlane),
        VX_STRUCT(vx::doc::construction::PathPlane), VX_STRUCT(vx::doc::construction::CylinderAxis),
        VX_STRUCT(vx::doc::construction::PerpendicularAxis), VX_STRUCT(vx::doc::construction::TwoPlanesAxis),
        VX_STRUCT(vx::doc::construction::TwoPointsAxis), VX_STRUCT(vx::doc::construction::EdgeAxis),
        VX_STRUCT(vx::doc::construction::VertexPoint), VX_STRUCT(vx::doc::construction::TwoEdgesPoint),
        VX_STRUCT(vx::doc::construction::ThreePlanesPoint), VX_STRUCT(vx::doc::construction::CenterPoint),
        VX_STRUCT(vx::doc::construction::EdgePlanePoint), VX_STRUCT(vx::doc::construction::PathPoint),
        VX_STRUCT(vx::doc::construction::CoordinatesPoint), VX_STRUCT(vx::doc::construction::PlanePoint),
        VX_STRUCT(vx::doc::construction::FacePoint), VX_STRUCT(vx::doc::construction::CoordinateSystem),
        VX_NEWTYPE(vx::doc::construction::External, value))

// Compiled once each, in feature_records_construction.cpp.
VX_RECORD_EXTERN(vx::doc::Construction)
