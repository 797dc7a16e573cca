#pragma once
// Small plane helpers shared by the sketcher's .cpp files (here and the editor's in libs/app): a point's
// stored position, dot and cross products, lengths and distances, angles brought into one turn and the
// axis lines.
#include <cmath>
#include <cstddef>
#include <numbers>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch::plane {

inline constexpr double kTwoPi = 2 * std::numbers::pi;

// Ids are trusted here: callers hold checked ids.
inline DVec2 pos(const Sketch& s, PointId p) { return s.points[p.index].pos; }
inline double dot(DVec2 a, DVec2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(DVec2 a, DVec2 b) { return a.x * b.y - a.y * b.x; }
inline double norm(DVec2 a) { return std::hypot(a.x, a.y); }
inline double distance(DVec2 a, DVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Into [0, 2π) by the floating remainder; a tiny negative angle may give 2π itself.
inline double turn(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r;
}

inline bool is_axis(const Sketch& s, std::size_t line) {
  return line == s.axes.first.index || line == s.axes.second.index;
}

}  // namespace vx::sketch::plane
