#pragma once
// A point put onto the exact surface of one face from the surface data of the naming record alone: a
// projection for plane, cylinder, cone, sphere and torus faces, after the point is carried by the move of
// the face's reference point since an anchor was taken.
#include "features/topology.hpp"

namespace vx::features {

// The face's axis origin for a cylinder, cone, sphere or torus with axis data, its mid point otherwise.
Point3 face_reference_point(const TopologyFace& face);

// The anchor a point placed on the face stores: zero on a plane, which projects without one, the
// reference point otherwise.
Point3 face_point_anchor(const TopologyFace& face);

// Never fails: a face whose surface data is not usable gives the carried point unprojected.
Point3 face_surface_point(const TopologyFace& face, Point3 p, Point3 anchor);

// v turned about k (normalised first) by the angle in radians, right-handed.
Point3 rotate_about_axis(Point3 v, Point3 k, double angle);

}  // namespace vx::features
