#pragma once
// Geometry read out of the kernel as application records: plane sections, hidden-line projections,
// topology records and per-face triangles. None of these takes the kernel lock.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kernel/adapter/adapter.hpp"
#include "kernel/adapter/polyline.hpp"
#include "kernel/traits/profile_input.hpp"

namespace vx::kernel::adapter {

struct CircleData {
  Point3 centre;
  Point3 axis;
  double radius = 0;
  bool operator==(const CircleData&) const = default;
};

struct EdgeRecord {
  bool degenerate = false;
  Point3 mid_point;
  double length = 0;
  std::optional<std::uint64_t> face_a;
  std::optional<std::uint64_t> face_b;
  std::optional<CircleData> circle;
  Polyline points;
  bool operator==(const EdgeRecord&) const = default;
};

struct AxisData {
  Point3 point;
  Point3 direction;
  double radius = 0;
  bool operator==(const AxisData&) const = default;
};

// 0 plane, 1 cylinder, 2 cone, 3 sphere, 4 torus, 5 any other surface.
struct FaceRecord {
  std::uint8_t kind = 5;
  Point3 mid_point;
  Point3 normal;
  double area = 0;
  Point3 centroid;
  std::optional<AxisData> axis;
  std::optional<std::uint64_t> solid;
  bool operator==(const FaceRecord&) const = default;
};

struct ShapeTopology {
  std::vector<FaceRecord> faces;
  std::vector<EdgeRecord> edges;
  bool operator==(const ShapeTopology&) const = default;
};

// Kinds: 0 sharp edge, 1 smooth edge, 2 outline.
struct ProjectedPolyline {
  std::vector<std::array<double, 2>> points;
  bool visible = false;
  std::uint8_t edge_kind = 0;
  bool operator==(const ProjectedPolyline&) const = default;
};

struct ViewRequest {
  Point3 direction{0, 0, 1};
  Point3 x_direction{1, 0, 0};
  double deflection = 0.01;
  std::uint8_t hidden_lines = 0;
  std::uint8_t exact = 1;
  bool operator==(const ViewRequest&) const = default;
};

using FaceTriangle = std::array<Point3, 3>;

// An empty face list cuts the whole body.
Built<std::vector<EdgeRecord>> section_curves(const ShapeHandle& body, const kernel::traits::Placement& plane,
                                              std::span<const std::uint32_t> faces);
Built<std::vector<ProjectedPolyline>> project_view(const ShapeHandle& body, const ViewRequest& request);
Built<ShapeTopology> read_shape_topology(const ShapeHandle& body);
// The edges of `read_shape_topology` alone, in the same order, without the faces' records.
Built<std::vector<EdgeRecord>> read_shape_edges(const ShapeHandle& body);
// Triangles of a copy of the body, listed by face; the body's own triangulations are left alone.
Built<std::vector<std::vector<FaceTriangle>>> face_triangles(const ShapeHandle& body);

// The decoders of the unit's lists, with the operations' inconsistency texts.
Built<std::vector<EdgeRecord>> decode_section(std::span<const double> values);
Built<std::vector<ProjectedPolyline>> decode_projection(std::span<const double> values);
Built<ShapeTopology> decode_topology(std::span<const double> values);

}  // namespace vx::kernel::adapter
