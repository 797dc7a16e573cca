#pragma once
// 3D sketch links evaluated against the model: where two planes, a plane and a face or two faces meet,
// and model paths or the sketch's own curves projected onto a plane or a face. The model is read through
// `LinkModel`, so the same evaluation serves the rebuild and the 3D sketch workspace.
#include <array>
#include <cstddef>
#include <vector>

#include "doc-model/records/sketch3d_records.hpp"
#include "features/profile_curves.hpp"
#include "features/sketch3d/link_curves.hpp"
#include "features/topology.hpp"

namespace vx::features {

using Triangle3 = std::array<Point3, 3>;

struct LinkFace {
  std::size_t index = 0;
  TopologyFace record;
};

struct ModelBounds {
  Point3 centre;
  double size = 100;
};

class LinkModel {
 public:
  virtual ~LinkModel() = default;
  virtual Outcome<PlaneFrame> plane_placement(const doc::PlaneRef& ref) const = 0;
  virtual Outcome<LinkFace> face_by_ref(const doc::FaceRef& ref) const = 0;
  // The edges bounded by exactly these two faces; none without a body.
  virtual std::vector<LinkCurve> common_edges(std::size_t a, std::size_t b) const = 0;
  // The plane's origin is already moved by the element's offset.
  virtual Outcome<std::vector<LinkCurve>> plane_section(const PlaneFrame& plane, std::size_t face) const = 0;
  virtual Outcome<std::vector<Triangle3>> face_triangles(std::size_t face) const = 0;
  virtual Outcome<std::vector<Point3>> path_points(const doc::PathRef& ref) const = 0;
  virtual Outcome<Point3> axis_direction(const doc::AxisRef& ref) const = 0;
  virtual ModelBounds model_bounds() const = 0;
};

// Reads the sketch only for its own curves and line directions; an evaluation that finds nothing gives
// an empty list.
Outcome<std::vector<LinkCurve>> evaluate_link(const doc::Sketch3dFeature& sketch, const doc::LinkOp3d& op,
                                              const LinkModel& model);

// Plane, or a cylinder, cone, sphere or torus whose axis data is known.
bool face_surface_usable(const TopologyFace& face);
// The point of the face's exact surface nearest p (from the surface data of the record).
Point3 exact_surface_point(const TopologyFace& face, Point3 p);

struct Segment3 {
  Point3 a, b;
  bool operator==(const Segment3&) const = default;
};
std::vector<Segment3> intersect_meshes(const std::vector<Triangle3>& a, const std::vector<Triangle3>& b, double tol);
std::vector<std::vector<Point3>> chain_segments(const std::vector<Segment3>& segments, double tol);
std::optional<kernel::traits::space::Circle> fit_circle_points(std::span<const Point3> points);
Point3 closest_point_on_triangle(Point3 p, const Triangle3& t);

}  // namespace vx::features
