/*
 * Turns one relation of the working sketch into what the view draws for it: a text, a label point
 * with perhaps a dimension line, and an icon key. relation_glyph runs the visitor Glyphs on the
 * constraint, whose lookups resolve curve and point indices to positions and give up on an index
 * that no longer fits. The anchor comes out unshifted and gets the relation's drag offset as the
 * last step. relation_label_text reads the stored value, or measures the sketch afresh for a
 * driven dimension. Nothing here changes the state, so results hold only until the sketch next
 * changes.
 */
#include "app/sketch3d/sketch3d_glyphs.hpp"

#include <cmath>
#include <iterator>
#include <variant>
#include <type_traits>

#include "doc-model/records/vec3_ops.hpp"
#include "features/sketch3d/solve3d.hpp"
#include "features/space_curves.hpp"
#include "pennox/i18n/number.hpp"

namespace vx::app {
namespace {

using doc::Vec3;
namespace c3 = doc::constraint3d;

using doc::vec3::sub;
using doc::vec3::add;
using doc::vec3::scale;
using doc::vec3::mid;
using doc::vec3::dot;
using doc::vec3::length;

// Visitor over the constraint kinds. It holds the sketch by reference, so an instance must not
// outlive it; relation_glyph uses one only as a temporary.
struct Glyphs {
  const doc::Sketch3dFeature& sk;
  Vec3 shift{};  // the label's drag offset: a radius or diameter line turns towards the label

  std::optional<Vec3> point(std::size_t p) const {
    if (p >= sk.points.size()) return std::nullopt;
    return sk.points[p].position;
  }
  std::optional<std::pair<Vec3, Vec3>> line(std::size_t c) const {
    if (c >= sk.curves.size() || sk.curves[c].kind != doc::Curve3dKind::Line || sk.curves[c].points.size() != 2)
      return std::nullopt;
    const auto a = point(sk.curves[c].points[0]), b = point(sk.curves[c].points[1]);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
  }
  // Goes by the point count, not the curve's kind. The three points give the circle, so centre,
  // radius and axis follow them as they move.
  std::optional<kernel::traits::space::Circle> circle(std::size_t c) const {
    if (c >= sk.curves.size() || sk.curves[c].points.size() != 3) return std::nullopt;
    features::Point3 q[3];
    for (int k = 0; k < 3; ++k) {
      const auto p = point(sk.curves[c].points[k]);
      if (!p) return std::nullopt;
      q[k] = {(*p)[0], (*p)[1], (*p)[2]};
    }
    return features::circle_through_points(q[0], q[1], q[2]);
  }
  // A line is tried first and gives its midpoint, so a relation between a line and a circle can
  // ask for both centres the same way.
  std::optional<Vec3> centre(std::size_t c) const {
    if (const auto l = line(c)) return mid(l->first, l->second);
    if (const auto k = circle(c)) return Vec3{k->centre.x, k->centre.y, k->centre.z};
    return std::nullopt;
  }
  // The foot of `p` on the infinite line through the line's points.
  static Vec3 foot(const Vec3& p, const std::pair<Vec3, Vec3>& l) {
    const Vec3 d = sub(l.second, l.first);
    const double dd = dot(d, d);
    // A line of zero length has no direction; its first point stands in and the division below is
    // avoided.
    if (dd == 0.0) return l.first;
    // The parameter is not clamped, so the foot may lie beyond the ends: for a line from (0,0,0)
    // to (2,0,0) and p at (5,3,0), it is 10 / 4 = 2.5 and the foot is (5,0,0).
    return add(l.first, scale(d, dot(sub(p, l.first), d) / dd));
  }
  // Near the corner two lines share, along their bisector; else between their midpoints.
  std::optional<Vec3> between_lines(std::size_t a, std::size_t b) const {
    const auto la = line(a), lb = line(b);
    if (!la || !lb) return std::nullopt;
    // Tries the four pairs of ends; the first pair within 1e-6 counts as the shared corner,
    // whichever way the lines run.
    for (const Vec3& x : {la->first, la->second})
      for (const Vec3& y : {lb->first, lb->second})
        if (length(sub(x, y)) <= 1e-6) {
          const auto away = [&](const std::pair<Vec3, Vec3>& l) {
            // The direction must leave the corner, so it is turned round when the corner is the
            // line's second end.
            const Vec3 d = length(sub(l.first, x)) <= 1e-6 ? sub(l.second, l.first) : sub(l.first, l.second);
            const double n = length(d);
            return n > 0 ? scale(d, 1.0 / n) : Vec3{};
          };
          const Vec3 bis = add(away(*la), away(*lb));
          const double n = length(bis);
          // Lines that leave the corner in opposite directions cancel out and have no bisector, so
          // the label sits on the corner itself.
          if (n == 0.0) return x;
          const double size = 0.25 * std::min(length(sub(la->second, la->first)), length(sub(lb->second, lb->first)));
          return add(x, scale(bis, size / n));
        }
    return mid(mid(la->first, la->second), mid(lb->first, lb->second));
  }

  // The branches that only ask for a member `point` or `a` must stay last. Named kinds can have
  // such members too, and would be caught there before reaching their own branch.
  std::optional<RelationGlyph> operator()(const doc::Constraint3d& constraint) const {
    using R = std::optional<RelationGlyph>;
    const auto label_at = [](std::optional<Vec3> p) -> R {
      if (!p) return std::nullopt;
      return RelationGlyph{false, {}, {}, *p};
    };
    const auto dimension = [](Vec3 a, Vec3 b) -> R { return RelationGlyph{true, a, b, mid(a, b)}; };
    return std::visit(
        [&](const auto& c) -> R {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, c3::Length>) {
            const auto l = line(c.line);
            return l ? dimension(l->first, l->second) : R{};
          } else if constexpr (std::is_same_v<T, c3::LineLine>) {
            const auto a = line(c.a), b = line(c.b);
            if (!a || !b) return R{};
            // The dimension line runs from the middle of `b` square onto the carrier of `a`, so it
            // can end outside the segment of `a`.
            const Vec3 m = mid(b->first, b->second);
            return dimension(m, foot(m, *a));
          } else if constexpr (std::is_same_v<T, c3::AngleTo>) {
            const auto l = line(c.line);
            // A quarter along the line rather than its middle, where the label of a length would
            // stand.
            return l ? label_at(add(l->first, scale(sub(l->second, l->first), 0.25))) : R{};
          } else if constexpr (std::is_same_v<T, c3::Distance>) {
            const auto a = point(c.a), b = point(c.b);
            return a && b ? dimension(*a, *b) : R{};
          } else if constexpr (std::is_same_v<T, c3::PointLine>) {
            const auto p = point(c.point);
            const auto l = line(c.line);
            return p && l ? dimension(*p, foot(*p, *l)) : R{};
          } else if constexpr (std::is_same_v<T, c3::Radius> || std::is_same_v<T, c3::Diameter>) {
            const auto k = circle(c.curve);
            if (!k) return R{};
            const Vec3 centre{k->centre.x, k->centre.y, k->centre.z};
            // The dereference relies on circle() having resolved all three points just above.
            const Vec3 first = *point(sk.curves[c.curve].points[0]);
            const Vec3 anchor = mid(centre, first);
            // The line points at the label, in the circle's plane; a label on the axis keeps the first point.
            const Vec3 n{k->axis.x, k->axis.y, k->axis.z};
            // The shift is used here only to find the direction. With centre at the origin, radius
            // 4, axis z, first point (4,0,0) and shift (-2,3,1), the anchor is (2,0,0), the label
            // direction (0,3,1), its part in the plane (0,3,0) and the reach (0,4,0).
            const Vec3 to_label = sub(add(anchor, shift), centre);
            const Vec3 in_plane = sub(to_label, scale(n, dot(to_label, n)));
            const double len = length(in_plane);
            if (!(len > 1e-12) || !std::isfinite(len)) return RelationGlyph{true, centre, first, anchor};
            const Vec3 reach = scale(in_plane, k->radius / len);
            // A diameter starts at the opposite side of the circle, a radius at its centre; both
            // end on the circle on the label's side.
            const Vec3 start = std::is_same_v<T, c3::Diameter> ? sub(centre, reach) : centre;
            return RelationGlyph{true, start, add(centre, reach), anchor};
          } else if constexpr (std::is_same_v<T, c3::Angle> || std::is_same_v<T, c3::Perpendicular>) {
            return label_at(between_lines(c.a, c.b));
          } else if constexpr (std::is_same_v<T, c3::Parallel>) {
            const auto l = line(c.a);
            // The label sits on the first line only, but the second must still resolve or nothing
            // is shown.
            return l && line(c.b) ? label_at(mid(l->first, l->second)) : R{};
          } else if constexpr (std::is_same_v<T, c3::Collinear> || std::is_same_v<T, c3::Equal> ||
                               std::is_same_v<T, c3::Tangent>) {
            const auto a = centre(c.a), b = centre(c.b);
            return a && b ? label_at(mid(*a, *b)) : R{};
          } else if constexpr (std::is_same_v<T, c3::Concentric>) {
            return label_at(centre(c.a));
          } else if constexpr (std::is_same_v<T, c3::AlongAxis> || std::is_same_v<T, c3::Symmetric>) {
            const auto l = line(c.line);
            return l ? label_at(mid(l->first, l->second)) : R{};
          } else if constexpr (requires { c.point; }) {
            return label_at(point(c.point));
          } else if constexpr (requires { c.a; }) {
            return label_at(point(c.a));
          } else {
            return R{};
          }
        },
        constraint);
  }
};

}  // namespace

std::string relation_label_text(const Sketch3dEditState& s, std::size_t relation) {
  if (relation >= s.sketch.relations.size()) return {};
  const doc::Relation3d& r = s.sketch.relations[relation];
  std::optional<double> value;
  std::visit(
      [&](const auto& c) {
        // Picks up `value` only where it is a plain double; a constraint whose value has another
        // type leaves the optional empty.
        if constexpr (requires { c.value; })
          if constexpr (std::is_same_v<std::decay_t<decltype(c.value)>, double>) value = c.value;
      },
      r.constraint);
  // The stored number of a driven dimension is replaced by the measurement, even when that comes
  // back empty, so a stale value is never shown.
  if (value && r.driven) value = features::measure_relation3d(s.sketch, r.constraint);
  std::string text;
  // Having a `value` member marks a dimension, except for Fixed, which is left to the geometric
  // relations.
  if (const bool dimension = std::visit([](const auto& c) { return requires { c.value; }; }, r.constraint);
      dimension && !std::holds_alternative<c3::Fixed>(r.constraint)) {
    // Returned at once because it already has its parentheses; the driven case at the end would
    // add a second pair.
    if (!value) return "(?)";
    if (std::holds_alternative<c3::Angle>(r.constraint) || std::holds_alternative<c3::AngleTo>(r.constraint))
      text = i18n::format_number(*value, 1) + "°";
    else if (std::holds_alternative<c3::Radius>(r.constraint)) text = "R " + i18n::format_number(*value, 2);
    else if (std::holds_alternative<c3::Diameter>(r.constraint)) text = "Ø " + i18n::format_number(*value, 2);
    else text = i18n::format_number(*value, 2);
  } else if (std::holds_alternative<c3::Perpendicular>(r.constraint)) {
    text = "⊥";
  } else if (std::holds_alternative<c3::Parallel>(r.constraint)) {
    text = "∥";
  } else if (const auto* axis = std::get_if<c3::AlongAxis>(&r.constraint)) {
    text = axis->axis == 0 ? "X" : axis->axis == 1 ? "Y" : "Z";
  }
  if (r.driven && !text.empty()) return "(" + text + ")";
  return text;
}

std::optional<RelationGlyph> relation_glyph(const Sketch3dEditState& s, std::size_t relation) {
  if (relation >= s.sketch.relations.size()) return std::nullopt;
  const doc::Relation3d& r = s.sketch.relations[relation];
  // The shift goes in so that a radius line can turn towards the label, and is added to the label
  // below for every kind. The visitor must therefore return the bare anchor, or the offset would
  // count twice.
  auto glyph = Glyphs{s.sketch, r.shift}(r.constraint);
  if (glyph) glyph->label = add(glyph->label, r.shift);
  return glyph;
}

std::string_view relation_icon_key(const doc::Constraint3d& constraint) {
  // By variant: the eight dimensions first, then Perpendicular to Symmetric.
  static constexpr std::string_view keys[] = {"",   "",   "",   "",   "",    "",   "",    "",    "perp", "par", "coi",
                                              "coi", "mid", "col", "eq", "conc", "conc", "tan", "fix", "hv", "sym"};
  // This catches a missing key but not a wrong order: a constraint added to the variant needs its
  // key at the same position here.
  static_assert(std::size(keys) == std::variant_size_v<doc::Constraint3d>);
  return keys[constraint.index()];
}

}  // namespace vx::app
