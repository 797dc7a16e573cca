#include "sketch/solve/settle.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace vx::sketch {

namespace {

std::int8_t sign_of(double v) { return v > 0.0 ? 1 : v < 0.0 ? -1 : 0; }

const DVec2* point_at(const Sketch& s, PointId p) { return p.index < s.points.size() ? &s.points[p.index].pos : nullptr; }

// The side of the line through a and b that c lies on, seen along a → b.
std::int8_t side_of(DVec2 a, DVec2 b, DVec2 c) {
  return sign_of((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

std::int8_t line_side(const Sketch& s, LineId l, DVec2 c) {
  if (l.index >= s.lines.size()) return 0;
  const DVec2* a = point_at(s, s.lines[l.index].a);
  const DVec2* b = point_at(s, s.lines[l.index].b);
  return a && b ? side_of(*a, *b, c) : 0;
}

const DVec2* round_centre(const Sketch& s, const Round& r) {
  if (const auto* c = std::get_if<round_ref::Circle>(&r))
    return c->value.index < s.circles.size() ? point_at(s, s.circles[c->value.index].center) : nullptr;
  const auto& a = std::get<round_ref::Arc>(r);
  return a.value.index < s.arcs.size() ? point_at(s, s.arcs[a.value.index].center) : nullptr;
}

bool flipped(const std::vector<std::int8_t>& now, std::span<const std::int8_t> sides) {
  for (std::size_t i = 0; i < now.size() && i < sides.size(); ++i)
    if (sides[i] != 0 && now[i] != 0 && now[i] != sides[i]) return true;
  return false;
}

// Moves the points by the offset, holds them there while the rest settles, and lets them go.
void held_settle(Sketch& s, std::span<const PointId> dragged, DVec2 offset, const SolveOptions& options) {
  std::vector<std::pair<std::size_t, bool>> held;
  for (PointId id : dragged)
    if (id.index < s.points.size()) {
      s.points[id.index].pos.x += offset.x;
      s.points[id.index].pos.y += offset.y;
      held.emplace_back(id.index, s.points[id.index].fixed);
      s.points[id.index].fixed = true;
    }
  settle_sketch(s, options);
  for (const auto& [index, fixed] : held) s.points[index].fixed = fixed;
}

}  // namespace

std::vector<std::int8_t> tangency_sides(const Sketch& s) {
  std::vector<std::int8_t> out(s.constraints.size(), 0);
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    out[i] = std::visit(
        [&](const auto& k) -> std::int8_t {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, kind::ArcTangent>) {
            if (k.a.index >= s.arcs.size()) return 0;
            const Arc& a = s.arcs[k.a.index];
            const DVec2* c = point_at(s, a.center);
            if (!c) return 0;
            // The centre seen from the arc's end on the line, which the tangency makes the line's normal.
            const double phi = k.end == ArcEnd::End ? a.end : a.start;
            const DVec2 end{c->x + a.radius * std::cos(phi), c->y + a.radius * std::sin(phi)};
            if (k.l.index >= s.lines.size()) return 0;
            const DVec2* p = point_at(s, s.lines[k.l.index].a);
            const DVec2* q = point_at(s, s.lines[k.l.index].b);
            if (!p || !q) return 0;
            return side_of(end, {end.x + q->x - p->x, end.y + q->y - p->y}, *c);
          } else if constexpr (std::is_same_v<K, kind::Tangent>) {
            if (k.c.index >= s.circles.size()) return 0;
            const DVec2* c = point_at(s, s.circles[k.c.index].center);
            return c ? line_side(s, k.l, *c) : 0;
          } else if constexpr (std::is_same_v<K, kind::TangentRoundLine>) {
            const DVec2* c = round_centre(s, k.r);
            return c ? line_side(s, k.l, *c) : 0;
          } else {
            return 0;
          }
        },
        s.constraints[i]);
  return out;
}

bool settle_drag(Sketch& s, std::span<const PointId> dragged, DVec2 offset, std::span<const std::int8_t> sides,
                 const SolveOptions& options) {
  // Without a tangency to keep, the sketch is not copied: a drag frame of a large sketch stays a solve.
  if (std::all_of(sides.begin(), sides.end(), [](std::int8_t side) { return side == 0; })) {
    held_settle(s, dragged, offset, options);
    return true;
  }
  const Sketch before = s;
  held_settle(s, dragged, offset, options);
  if (!flipped(tangency_sides(s), sides)) return true;
  // The nearest solution from a long move lay on the other side: the move again in steps, each settling
  // from the last, follows the side it started on.
  for (const int steps : {4, 16}) {
    s = before;
    bool kept = true;
    for (int k = 0; k < steps && kept; ++k) {
      held_settle(s, dragged, {offset.x / steps, offset.y / steps}, options);
      kept = !flipped(tangency_sides(s), sides);
    }
    if (kept) return true;
  }
  s = before;
  return false;
}

}  // namespace vx::sketch
