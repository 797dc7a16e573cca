#pragma once
// Small builders shared by the tool tests.
#include <cstdint>
#include <string>
#include <vector>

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

inline Text make_text(PointId anchor, std::string content, double height) {
  Text t;
  t.anchor = anchor;
  t.content = std::move(content);
  t.height = height;
  return t;
}

}  // namespace vx::sketch::testing
