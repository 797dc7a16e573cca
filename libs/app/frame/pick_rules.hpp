#pragma once
// Small rules the window frame and the chrome share: whether a repeated edge pick is the same edge
// (then the open feature edit is finished rather than given that edge again), and which points of a
// sketch the chrome draws as free points.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "doc-model/records/reference_records.hpp"
#include "sketch/records/sketch_records.hpp"

namespace vx::app {

// An edge picked in a feature dialog: by its two faces and a hint point, or as a list of names with an
// index.
struct ListPick {
  std::vector<std::string> names;
  std::int32_t index = 0;
};
using EdgePick = std::variant<doc::EdgeRef, ListPick>;

// Same form and the same names (byte for byte), the hint coordinates equal as numbers (a NaN equals
// nothing), or the same index.
bool edge_pick_equal(const EdgePick& a, const EdgePick& b);

// The points of [first, end) in index order, leaving out those that only construction geometry uses
// (the axes never count as drawn geometry) and the axis lines' end points. `used` and `drawn` hold one
// flag per point of the sketch; a point beyond them counts as unused.
std::vector<std::array<double, 2>> sketch_point_positions(std::size_t first, std::size_t end,
                                                          std::span<const bool> used, std::span<const bool> drawn,
                                                          const sketch::Sketch& sketch);

}  // namespace vx::app
