#pragma once
// Affine placements of bodies: the transform of a move feature in its three modes, reflections,
// rotations, transformed boxes, and a body's naming records carried through a similarity without asking
// the kernel again.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc-model/records/feature_records.hpp"
#include "features/references.hpp"
#include "features/topology.hpp"

namespace vx::features {

// Rows x, y and z: three linear coefficients, then the translation. p maps to M p + t.
struct AffineTransform {
  std::array<double, 12> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  bool operator==(const AffineTransform&) const = default;

  Point3 apply(Point3 p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
  }
  Point3 linear(Point3 v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
  }
  Point3 translation() const { return {m[3], m[7], m[11]}; }
  Point3 column(int j) const {
    return {m[static_cast<std::size_t>(j)], m[static_cast<std::size_t>(4 + j)], m[static_cast<std::size_t>(8 + j)]};
  }
};

// One extra copy of a body: its placement and the suffix of its face names.
struct Instance {
  AffineTransform transform;
  std::string suffix;
  bool operator==(const Instance&) const = default;
};

struct AlignReference {
  Point3 origin;
  Point3 direction;
  bool is_plane = false;
  bool operator==(const AlignReference&) const = default;
};

struct Box3 {
  Point3 min, max;
  bool operator==(const Box3&) const = default;
};

// The linear part and translation put together.
AffineTransform affine(const std::array<Point3, 3>& rows, Point3 translation);
// The rotation by `radians` about the unit axis (Rodrigues), zero translation.
AffineTransform rotation_matrix(Point3 unit_axis, double radians);

Outcome<AffineTransform> move_transform(const doc::MoveBodyFeature& move, const ReferenceContext& context);
Outcome<AlignReference> align_reference(const ReferenceContext& context, const doc::AxisRef& ref);
// The reflection in the plane through `origin` spanned by the two axes.
AffineTransform mirror_transform(Point3 origin, Point3 x_axis, Point3 y_axis);
AffineTransform rotation_between(Point3 a, Point3 b);
AffineTransform axis_rotation(Point3 origin, Point3 direction, double degrees, Point3 offset);
Box3 transformed_box(const Box3& box, const AffineTransform& t);
// None when the transform is not a similarity.
std::optional<BodyTopology> transform_topology(const BodyTopology& topology, const AffineTransform& t);
// Appends the records of `source` moved by the similarity, each face name followed by `suffix`, as
// `append_topology` appends a body's records (face numbers shifted, solids numbered on from
// `solids_seen`); false, appending nothing, when the transform is not a similarity.
bool append_transformed_topology(BodyTopology& into, const BodyTopology& source, const AffineTransform& t,
                                 std::string_view suffix, std::uint64_t& solids_seen);
// The same, the moved points taken from `block`: room made once for the points of many copies.
bool append_transformed_topology(BodyTopology& into, const BodyTopology& source, const AffineTransform& t,
                                 std::string_view suffix, std::uint64_t& solids_seen,
                                 kernel::adapter::PolylineBlock& block);
bool is_similarity(const AffineTransform& t);
// True when the linear part is exactly the identity: the transform only shifts.
bool is_shift(const AffineTransform& t);

// Away from the polyline at its start or end; none for fewer than two points or coincident ends.
std::optional<Point3> polyline_end_direction(const std::vector<Point3>& points, bool at_start);
Point3 perpendicular_to_normal(Point3 n);

}  // namespace vx::features
