#pragma once
// Size, volume, mass properties and distances of kernel shapes. None of these takes the kernel lock.
// bounding_box and measure_volume never fail: each missing kernel answer is replaced by a fallback, the
// last of which gives zeros.
#include <array>
#include <cstdint>
#include <optional>

#include "kernel/adapter/adapter.hpp"
#include "kernel/bridge/triangulation.hpp"

namespace vx::kernel::adapter {

struct BoundingBox {
  Point3 min;
  Point3 max;
  bool operator==(const BoundingBox&) const = default;
};

struct ShapeMeasure {
  Point3 min;
  Point3 max;
  double area = 0;
  double volume = 0;  // never negative
  std::optional<Point3> centre;  // the kernel's centre of mass; none from the mesh fallback
  bool operator==(const ShapeMeasure&) const = default;
};

// 0 mass (non-negative), 1 reference value or area, 2-4 centre, 5-13 inertia row by row, 14-16 principal
// moments, 17-25 principal axes, 26-31 box (zeros when void).
using MassProperties = std::array<double, 32>;

// Kind 0 face, 1 edge, 2 vertex; index from 0 in the shape's maps of that kind.
struct ElementRef {
  std::int32_t kind = 0;
  std::int32_t index = 0;
  bool operator==(const ElementRef&) const = default;
};

// Distance, nearest point on the first element (3), nearest point on the second (3).
using DistanceResult = std::array<double, 7>;

BoundingBox bounding_box(const ShapeHandle& shape);
ShapeMeasure measure_volume(const ShapeHandle& shape);
// measure_volume's volume alone: the faces' areas, often the larger part of the work, are not measured.
// A boolean's result answers the volume its boolean measured (the same but for rounding: plane faces
// from their face records).
double shape_volume(const ShapeHandle& shape);
Built<MassProperties> mass_properties(const ShapeHandle& shape, std::optional<double> reference);
Built<MassProperties> surface_mass_properties(const ShapeHandle& shape, std::optional<double> reference);
Built<DistanceResult> shape_distance(const ShapeHandle& shape, ElementRef first, ElementRef second);

// The volume enclosed by a triangle mesh: |sum of a . (b x c) / 6| over its complete triangles.
double mesh_volume(const kernel::bridge::ShapeMesh& mesh);

}  // namespace vx::kernel::adapter
