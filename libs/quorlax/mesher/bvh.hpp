#pragma once
// A bounding-box tree over an owned triangle list, built once by median splits and then only read:
// closest point of a surface, first triangle along a ray, and the closest point of a polyline.
// Queries keep their stack to themselves, so many may run at once on one tree.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"

namespace vx::quorlax {

using Triangle = std::array<Point, 3>;

// count 0: an inner node whose children are first and first + 1; otherwise a leaf over
// indices[first .. first + count), at most 8.
struct BvhNode {
  Point min{};
  Point max{};
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  bool operator==(const BvhNode&) const = default;
};

struct RayHit {
  std::uint32_t triangle = 0;
  double t = 0;  // in multiples of the direction
  bool operator==(const RayHit&) const = default;
};

struct NearestHit {
  Point point{};
  double distance_squared = 0;
  std::uint32_t triangle = 0;
  bool operator==(const NearestHit&) const = default;
};

struct PolylineHit {
  Point point{};
  std::size_t segment = 0;
  double distance_squared = 0;
  bool operator==(const PolylineHit&) const = default;
};

class TriangleBvh {
 public:
  TriangleBvh() = default;
  explicit TriangleBvh(std::vector<Triangle> triangles);

  // The nearest hit with t_min < t < t_max; both sides of a triangle count.
  std::optional<RayHit> ray_hit(const Point& origin, const Point& direction, double t_min, double t_max) const;
  // None only for an empty tree.
  std::optional<NearestHit> nearest_point(const Point& q) const;
  // Whether some triangle comes nearer to q than the square root of distance_squared.
  bool any_within(const Point& q, double distance_squared) const;

  const std::vector<BvhNode>& nodes() const { return nodes_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  const std::vector<Triangle>& triangles() const { return triangles_; }

 private:
  struct SplitItem {
    Point sum;  // of the triangle's three points, per axis
    std::uint32_t index;
  };
  void build(std::uint32_t node, std::uint32_t start, std::uint32_t end, std::span<SplitItem> items);

  std::vector<BvhNode> nodes_;
  std::vector<std::uint32_t> indices_;
  std::vector<Triangle> triangles_;
};

// Closest point of the open chain; none below two points; ties keep the lower segment.
std::optional<PolylineHit> nearest_point_on_polyline(std::span<const Point> points, const Point& q);

// Hierarchy i from list i.
std::vector<TriangleBvh> build_hierarchies(std::vector<std::vector<Triangle>> lists);

}  // namespace vx::quorlax
