#pragma once
// One planar or cylindrical face of a solid pushed out of or into the material along its normal, its
// neighbours extended or cut back, and the tool solids this is built from.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "features/naming.hpp"
#include "features/profile_curves.hpp"
#include "features/topology.hpp"

namespace vx::features {

namespace face_offset {
struct Moved {
  SharedBody body;
};
struct NotPossible {};
struct Failed {
  FeatureError error;
};
}  // namespace face_offset
using FaceOffset = std::variant<face_offset::Moved, face_offset::NotPossible, face_offset::Failed>;

// Positive distances move the face out of the material.
FaceOffset offset_face(doc::FeatureId id, const SharedBody& body, std::size_t face, double distance);

// The closed polygon's sides as lines named prefix + index, sides shorter than 1e-9 dropped.
std::vector<NamedCurve> polygon_sides(const std::vector<Point2>& corners, std::string_view prefix);

// A square ("q0".."q3", half side `size`) or circle ("c", radius `size`) around the point, optionally
// with a round hole ("h"), extruded between `low` and `high` along the direction.
Outcome<ShapeWithOrigins> make_prism_tool(Point3 point, Point3 direction, double low, double high, bool circular,
                                          double size, bool hole, double inner_radius);

// Whether the point lies in the region the face's boundary polylines enclose: between the extreme
// boundary projections on the axis for an axial face, by the even-odd rule in the face's plane otherwise.
// An axial face with a boundary edge other than a circle, its seam or a degenerate edge holds no point.
bool point_in_face_region(const BodyTopology& topology, std::size_t face, Point3 point);

}  // namespace vx::features
