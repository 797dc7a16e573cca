/*
 * Compares edge picks by value and filters a sketch's points down to the ones drawn as free
 * points.
 */
#include "app/frame/pick_rules.hpp"

#include <optional>

namespace vx::app {

bool edge_pick_equal(const EdgePick& a, const EdgePick& b) {
  // Has to come first: std::get below throws if the two picks hold different forms.
  if (a.index() != b.index()) return false;
  if (const auto* ea = std::get_if<doc::EdgeRef>(&a)) {
    const auto& eb = std::get<doc::EdgeRef>(b);
    // Plain number comparison: a NaN hint never equals anything, itself included.
    return ea->faces == eb.faces && ea->hint[0] == eb.hint[0] && ea->hint[1] == eb.hint[1] && ea->hint[2] == eb.hint[2];
  }
  const auto& la = std::get<ListPick>(a);
  const auto& lb = std::get<ListPick>(b);
  return la.index == lb.index && la.names == lb.names;
}

std::vector<std::array<double, 2>> sketch_point_positions(std::size_t first, std::size_t end,
                                                          std::span<const bool> used, std::span<const bool> drawn,
                                                          const sketch::Sketch& sketch) {
  const auto axis_end = [&](std::uint64_t line) -> std::optional<std::uint64_t> {
    // An axis whose line is not in the sketch excludes no point.
    if (line >= sketch.lines.size()) return std::nullopt;
    return sketch.lines[line].b.index;
  };
  const auto x_end = axis_end(sketch.axes.first.index);
  const auto y_end = axis_end(sketch.axes.second.index);
  std::vector<std::array<double, 2>> out;
  for (std::size_t i = first; i < end && i < sketch.points.size(); ++i) {
    const bool is_used = i < used.size() && used[i];
    const bool is_drawn = i < drawn.size() && drawn[i];
    // A point that nothing uses stays, as does one used by drawn geometry; only used but undrawn
    // points go.
    if (is_used && !is_drawn) continue;
    // Only the b end of each axis line is dropped here; the a end is subject to the flags alone.
    if ((x_end && *x_end == i) || (y_end && *y_end == i)) continue;
    out.push_back({sketch.points[i].pos.x, sketch.points[i].pos.y});
  }
  return out;
}

}  // namespace vx::app
