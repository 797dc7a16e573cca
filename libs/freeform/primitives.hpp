#pragma once
// Primitive cages (box, plane, cylinder, sphere, torus, quadball) centred on the origin with Z as axis,
// and cages built from sketch polylines: extrusions, revolutions, sweeps, pipes and lofts.
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "freeform/cage.hpp"

namespace vx::freeform {

namespace primitive {
struct Box {
  Vec3 size{};
  std::array<std::uint32_t, 3> faces{};
  bool operator==(const Box&) const = default;
};
struct Plane {
  std::array<double, 2> size{};
  std::array<std::uint32_t, 2> faces{};
  bool operator==(const Plane&) const = default;
};
struct Cylinder {
  double diameter = 0;
  double height = 0;
  std::uint32_t around = 0;
  std::uint32_t along = 0;
  bool operator==(const Cylinder&) const = default;
};
struct Sphere {
  double diameter = 0;
  std::uint32_t around = 0;
  std::uint32_t rings = 0;
  bool operator==(const Sphere&) const = default;
};
struct Torus {
  double diameter = 0;
  double tube = 0;
  std::uint32_t around = 0;
  std::uint32_t section = 0;
  bool operator==(const Torus&) const = default;
};
struct Quadball {
  double diameter = 0;
  std::uint32_t faces = 0;
  bool operator==(const Quadball&) const = default;
};
}  // namespace primitive

using CagePrimitive = std::variant<primitive::Box, primitive::Plane, primitive::Cylinder, primitive::Sphere,
                                   primitive::Torus, primitive::Quadball>;

// Counts below each kind's minimum act as the minimum; counts above the limits of limits.hpp are cut
// down to them.
Cage primitive_cage(const CagePrimitive& primitive);
Cage box_cage(const Vec3& size, std::array<std::uint32_t, 3> faces);

struct PathFrame {
  Vec3 tangent{};
  Vec3 normal{};
  Vec3 binormal{};
  bool operator==(const PathFrame&) const = default;
};

using Polyline = std::vector<Vec3>;

Cage cage_from_rings(std::span<const Polyline> rings, bool closed);
Polyline resample_polyline(std::span<const Vec3> points, std::uint32_t count, bool closed);
std::vector<PathFrame> path_frames(std::span<const Vec3> path);
Cage extrude_cage(std::span<const Vec3> profile, bool closed, const Vec3& vector, std::uint32_t steps);
Cage revolve_cage(std::span<const Vec3> profile, const Vec3& origin, const Vec3& direction, double angle,
                  std::uint32_t count);
Cage sweep_cage(std::span<const Vec3> profile, bool closed, std::span<const Vec3> path);
Cage pipe_cage(std::span<const Vec3> path, double diameter, std::uint32_t around);
Cage loft_cage(std::span<const Polyline> sections, bool closed, std::uint32_t steps);

}  // namespace vx::freeform
