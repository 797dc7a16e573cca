#pragma once
// Small builders shared by the tool tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sketch/model/model.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::sketch::testing {

using Ids = std::vector<std::uint64_t>;

// Pick().lines({2, 3}).arcs({0}) reads as the selection it makes.
struct Pick {
  SketchSelection s;
  Pick& points(Ids v) { return s.points = std::move(v), *this; }
  Pick& lines(Ids v) { return s.lines = std::move(v), *this; }
  Pick& circles(Ids v) { return s.circles = std::move(v), *this; }
  Pick& arcs(Ids v) { return s.arcs = std::move(v), *this; }
  Pick& splines(Ids v) { return s.splines = std::move(v), *this; }
  Pick& ellipses(Ids v) { return s.ellipses = std::move(v), *this; }
  Pick& conics(Ids v) { return s.conics = std::move(v), *this; }
  Pick& texts(Ids v) { return s.texts = std::move(v), *this; }
  operator SketchSelection() const { return s; }
};

// Whether the sketch holds the constraint, and how many times.
inline bool holds(const Sketch& s, const Constraint& c) {
  return std::count(s.constraints.begin(), s.constraints.end(), c) > 0;
}
inline std::size_t count_of(const Sketch& s, const Constraint& c) {
  return static_cast<std::size_t>(std::count(s.constraints.begin(), s.constraints.end(), c));
}

inline DVec2 at(const Sketch& s, PointId p) { return s.points[p.index].pos; }

// A line between two new points.
inline LineId segment(Sketch& s, double x0, double y0, double x1, double y1) {
  return add_line(s, add_point(s, x0, y0), add_point(s, x1, y1));
}

// The constraints added since the list had `before` of them.
inline std::vector<Constraint> appended(const Sketch& s, std::size_t before) {
  return {s.constraints.begin() + static_cast<std::ptrdiff_t>(before), s.constraints.end()};
}

inline Text make_text(PointId anchor, std::string content, double height) {
  Text t;
  t.anchor = anchor;
  t.content = std::move(content);
  t.height = height;
  return t;
}

}  // namespace vx::sketch::testing
