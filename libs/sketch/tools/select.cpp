/*
 * Edits go straight into the sketch's own arrays, with the selection's index lists saying which
 * entries to touch. Moving, scaling and fixing first have selection_points turn the selection into
 * the points to change, then handle the sizes and angles that curves and texts store outside their
 * points. Scaling also rewrites dimension values in both constraint lists, so that they agree with
 * the scaled geometry.
 */
#include "sketch/tools/select.hpp"

#include <algorithm>
#include <set>

#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"

namespace vx::sketch {

// Radii and ellipse minors are left alone, so the result is consistent only for a transform that
// keeps lengths. Both arc angles get the same shift, which keeps the sweep; they are not reduced
// to one turn.
void transform_items(Sketch& s, const SketchSelection& selection, const PointTransform& transform,
                     double angle) {
  for (PointId p : selection_points(s, selection)) {
    Point& pt = s.points[p.index];
    if (!pt.fixed) pt.pos = transform(pt.pos);
  }
  for (auto i : selection.arcs) {
    s.arcs[i].start += angle;
    s.arcs[i].end += angle;
  }
  for (auto i : selection.texts) s.texts[i].angle += angle;
}

namespace {

// An empty id list passes, so a constraint is not ruled out by a kind of entity it does not use.
bool inside(const std::vector<std::uint64_t>& ids, const std::set<std::uint64_t>& allowed) {
  return std::all_of(ids.begin(), ids.end(), [&](std::uint64_t i) { return allowed.count(i) > 0; });
}

// Changes the value held in the variant in place. Kinds not listed here keep their values, as a
// uniform scale must not alter an angle or a ratio.
void scale_value(Constraint& c, double f) {
  std::visit(
      [&](auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, kind::Translated>) {
          k.dx *= f;
          k.dy *= f;
        } else if constexpr (std::is_same_v<K, kind::Length> || std::is_same_v<K, kind::Radius> ||
                             std::is_same_v<K, kind::Diameter> || std::is_same_v<K, kind::ArcRadius> ||
                             std::is_same_v<K, kind::EllipseMajor> || std::is_same_v<K, kind::EllipseMinor> ||
                             std::is_same_v<K, kind::Distance> || std::is_same_v<K, kind::HorizontalDistance> ||
                             std::is_same_v<K, kind::VerticalDistance> ||
                             std::is_same_v<K, kind::PointLineDistance> ||
                             std::is_same_v<K, kind::LineLineDistance> ||
                             std::is_same_v<K, kind::LinearDiameter> || std::is_same_v<K, kind::RadiusOffset>) {
          k.v *= f;
        }
      },
      c);
}

}  // namespace

void scale_items(Sketch& s, const SketchSelection& selection, double base_x, double base_y, double factor) {
  // Written as a negated test so that NaN is turned away along with zero and negative factors.
  if (!(factor > 0.0)) return;
  const std::vector<PointId> moved = selection_points(s, selection);
  for (PointId p : moved) {
    DVec2& q = s.points[p.index].pos;
    // With base (1, 1) and factor 2, a point at (3, 1) goes to (5, 1). A point listed twice in
    // moved would be scaled twice.
    q = {base_x + (q.x - base_x) * factor, base_y + (q.y - base_y) * factor};
  }
  for (auto i : selection.circles) s.circles[i].radius *= factor;
  for (auto i : selection.arcs) s.arcs[i].radius *= factor;
  // The major axis follows from the scaled points; only the minor is a stored number.
  for (auto i : selection.ellipses) s.ellipses[i].minor *= factor;
  for (auto i : selection.texts) s.texts[i].height *= factor;

  std::set<std::uint64_t> points, lines(selection.lines.begin(), selection.lines.end()),
      circles(selection.circles.begin(), selection.circles.end()),
      arcs(selection.arcs.begin(), selection.arcs.end()),
      ellipses(selection.ellipses.begin(), selection.ellipses.end());
  for (PointId p : moved) points.insert(p.index);
  auto follow = [&](std::vector<Constraint>& list) {
    for (Constraint& c : list) {
      const ConstraintEntities e = constraint_entities(c);
      // One entity outside the selection is enough to leave the value alone: a distance to an
      // unselected line keeps its number.
      if (inside(e.points, points) && inside(e.lines, lines) && inside(e.circles, circles) &&
          inside(e.arcs, arcs) && inside(e.ellipses, ellipses))
        scale_value(c, factor);
    }
  };
  follow(s.constraints);
  follow(s.driven);
}

void set_construction(Sketch& s, const SketchSelection& selection, bool on) {
  for (auto i : selection.lines) {
    if (i >= s.lines.size() || i == s.axes.first.index || i == s.axes.second.index) continue;
    s.lines[i].construction = on;
    if (on) s.lines[i].centerline = false;
  }
  for (auto i : selection.circles) s.circles[i].construction = on;
  for (auto i : selection.arcs) s.arcs[i].construction = on;
  for (auto i : selection.splines) s.splines[i].construction = on;
  for (auto i : selection.ellipses) s.ellipses[i].construction = on;
  for (auto i : selection.conics) s.conics[i].construction = on;
}

void set_fixed(Sketch& s, const SketchSelection& selection, bool on) {
  for (PointId p : selection_points(s, selection)) {
    if (p.index >= s.points.size()) continue;
    Point& pt = s.points[p.index];
    pt.fixed = on;
    // Only releasing drops the link; fixing a linked point keeps it.
    if (!on) pt.link.reset();
  }
  if (!on) return;
  // A pinned centre leaves the radius free, so the present radius becomes a dimension that already
  // holds when added.
  for (auto i : selection.circles) s.constraints.push_back(kind::Radius{CircleId(i), s.circles[i].radius});
  for (auto i : selection.arcs) {
    // Fixed centre and end points already hold the arc's size.
    const bool held = arc_end_point(s, ArcId(i), ArcEnd::Start) && arc_end_point(s, ArcId(i), ArcEnd::End);
    if (!held) s.constraints.push_back(kind::ArcRadius{ArcId(i), s.arcs[i].radius});
  }
  for (auto i : selection.ellipses)
    s.constraints.push_back(kind::EllipseMinor{EllipseId(i), s.ellipses[i].minor});
}

}  // namespace vx::sketch
