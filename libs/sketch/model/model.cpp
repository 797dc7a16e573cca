/*
 * Builds a sketch from lists in which an id is a position, and answers which points the entities
 * use. Curves hold point ids rather than coordinates, so points are appended first and their
 * returned ids handed to the curve. An arc names just its centre; its end points are bound by
 * ArcEndpoint constraints, so the usage and selection queries read the constraint list too.
 * entity_points is the scan behind the usage queries, and unlink_points works on what
 * selection_points gathers.
 */
#include "sketch/model/model.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "sketch/edit/trim_queries.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/splines.hpp"

namespace vx::sketch {

Sketch empty_sketch() {
  Sketch s;
  // The order counts: the ids below are positions in this list, 0 for the origin, 1 for the X end
  // and 2 for the Y end.
  s.points = {Point{{0, 0}, true, std::nullopt}, Point{{1, 0}, true, std::nullopt},
              Point{{0, 1}, true, std::nullopt}};
  // Both axes start at the origin and have their unit point as b, the end that is_axis_end looks
  // at.
  s.lines = {Line{PointId(0), PointId(1), true, false}, Line{PointId(0), PointId(2), true, false}};
  s.origin = PointId(0);
  s.axes = {LineId(0), LineId(1)};
  return s;
}

PointId add_point(Sketch& s, double x, double y) {
  s.points.push_back(Point{{x, y}, false, std::nullopt});
  return PointId(s.points.size() - 1);
}

LineId add_line(Sketch& s, PointId a, PointId b) {
  s.lines.push_back(Line{a, b, false, false});
  return LineId(s.lines.size() - 1);
}

CircleId add_circle(Sketch& s, PointId center, double radius) {
  s.circles.push_back(Circle{center, radius, false});
  return CircleId(s.circles.size() - 1);
}

bool is_axis_end(const Sketch& s, std::uint64_t point) {
  for (LineId l : {s.axes.first, s.axes.second})
    if (l.index < s.lines.size() && s.lines[l.index].b.index == point) return true;
  return false;
}

PointId find_or_add_point(Sketch& s, double x, double y) {
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    // A curve ending at (1, 0) so gets a free point of its own instead of being tied to the fixed
    // unit point. The origin is not skipped and can be shared.
    if (is_axis_end(s, i)) continue;
    const DVec2& p = s.points[i].pos;
    if (std::hypot(p.x - x, p.y - y) < 1e-7) return PointId(i);
  }
  return add_point(s, x, y);
}

std::tuple<ArcId, PointId, PointId> add_arc(Sketch& s, PointId center, double radius, double start,
                                            double end) {
  return add_arc(s, center, radius, start, end, [&s](double x, double y) { return find_or_add_point(s, x, y); });
}

std::tuple<ArcId, PointId, PointId> add_arc(Sketch& s, PointId center, double radius, double start, double end,
                                            const std::function<PointId(double, double)>& end_point) {
  s.arcs.push_back(Arc{center, radius, start, end, false});
  ArcId arc(s.arcs.size() - 1);
  // A copy, because end_point may append to s.points and move its storage, which would leave a
  // reference dangling.
  DVec2 c = s.points[center.index].pos;
  // With centre (2, 0), radius 1 and angles 0 to pi/2 the ends are (3, 0) and (2, 1). For a full
  // turn the default lookup finds the start point again, so both ends get the same id.
  PointId ps = end_point(c.x + radius * std::cos(start), c.y + radius * std::sin(start));
  PointId pe = end_point(c.x + radius * std::cos(end), c.y + radius * std::sin(end));
  s.constraints.push_back(kind::ArcEndpoint{ps, arc, ArcEnd::Start});
  s.constraints.push_back(kind::ArcEndpoint{pe, arc, ArcEnd::End});
  return {arc, ps, pe};
}

// Neighbouring sides share a corner id, so no constraint is needed to keep them joined. The
// constraints fix directions alone and leave width and height free. For x 1, y 2, width 3, height
// 4 the corners are (1, 2), (4, 2), (4, 6), (1, 6).
Rectangle add_rectangle(Sketch& s, double x, double y, double width, double height) {
  Rectangle r;
  r.p0 = add_point(s, x, y);
  r.p1 = add_point(s, x + width, y);
  r.p2 = add_point(s, x + width, y + height);
  r.p3 = add_point(s, x, y + height);
  r.l0 = add_line(s, r.p0, r.p1);
  r.l1 = add_line(s, r.p1, r.p2);
  r.l2 = add_line(s, r.p2, r.p3);
  r.l3 = add_line(s, r.p3, r.p0);
  s.constraints.push_back(kind::Horizontal{r.l0});
  s.constraints.push_back(kind::Horizontal{r.l2});
  s.constraints.push_back(kind::Vertical{r.l1});
  s.constraints.push_back(kind::Vertical{r.l3});
  return r;
}

std::vector<LineId> add_polygon(Sketch& s, PointId center, double radius, std::uint64_t count,
                                double phase) {
  // Counts below 3 are raised to 3, which also keeps the divisions by n below away from zero.
  std::uint64_t n = std::max<std::uint64_t>(count, 3);
  DVec2 c = s.points[center.index].pos;
  std::vector<PointId> pts;
  for (std::uint64_t i = 0; i < n; ++i) {
    // Four corners with phase 0 fall at 0, 90, 180 and 270 degrees. No constraint is added, so
    // nothing holds the shape regular afterwards.
    double t = 2.0 * std::numbers::pi * double(i) / double(n) + phase;
    pts.push_back(add_point(s, c.x + radius * std::cos(t), c.y + radius * std::sin(t)));
  }
  std::vector<LineId> lines;
  // The modulo closes the outline: with n = 4 the last line runs from pts[3] back to pts[0].
  for (std::uint64_t j = 0; j < n; ++j) lines.push_back(add_line(s, pts[j], pts[(j + 1) % n]));
  return lines;
}

SplineId add_spline(Sketch& s, std::vector<PointId> points) {
  Spline sp;
  sp.points = std::move(points);
  s.splines.push_back(std::move(sp));
  return SplineId(s.splines.size() - 1);
}

// The axes, the origin and the axis ends are ignored, so the result of empty_sketch counts as
// empty. Constraints and labels are not looked at.
bool is_empty_sketch(const Sketch& s) {
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (i != s.axes.first.index && i != s.axes.second.index) return false;
  for (std::size_t i = 0; i < s.points.size(); ++i)
    if (i != s.origin.index && !is_axis_end(s, i)) return false;
  return s.circles.empty() && s.arcs.empty() && s.splines.empty() && s.ellipses.empty() &&
         s.conics.empty() && s.texts.empty();
}

// The axes are passed over even when flagged as centerlines; among the others the lowest index
// wins.
std::optional<LineId> first_centerline(const Sketch& s) {
  for (std::size_t i = 0; i < s.lines.size(); ++i)
    if (s.lines[i].centerline && i != s.axes.first.index && i != s.axes.second.index) return LineId(i);
  return std::nullopt;
}

namespace {

// Marks every point that belongs to an entity (not counting constraints other than ArcEndpoint).
std::vector<bool> entity_points(const Sketch& s, std::optional<LineId> except) {
  std::vector<bool> used(s.points.size(), false);
  auto mark = [&](PointId p) {
    // An id past the end of the points list is ignored rather than written out of range.
    if (p.index < used.size()) used[p.index] = true;
  };
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    // Leaving one line out tells whether its ends would still be needed without it; an end shared
    // with another line is still marked by that line.
    if (except && except->index == i) continue;
    mark(s.lines[i].a);
    mark(s.lines[i].b);
  }
  for (const Circle& c : s.circles) mark(c.center);
  for (const Arc& a : s.arcs) mark(a.center);
  for (const Spline& sp : s.splines) {
    for (PointId p : sp.points) mark(p);
    if (sp.handles.first) mark(*sp.handles.first);
    if (sp.handles.second) mark(*sp.handles.second);
    for (auto [p, h] : sp.inner) {
      mark(p);
      mark(h);
    }
  }
  for (const Ellipse& e : s.ellipses) {
    mark(e.center);
    mark(e.major);
    if (e.ends) {
      mark(e.ends->first);
      mark(e.ends->second);
    }
  }
  for (const Conic& k : s.conics) {
    mark(k.start);
    mark(k.end);
    mark(k.apex);
  }
  for (const Text& t : s.texts) mark(t.anchor);
  for (const Constraint& c : s.constraints)
    if (auto* e = std::get_if<kind::ArcEndpoint>(&c)) mark(e->p);
  return used;
}

}  // namespace

std::vector<DVec2> isolated_point_positions(const Sketch& s) {
  return loose_point_positions(s, entity_points(s, std::nullopt));
}

// The origin and fixed points are answered before the scan. Otherwise the flags are rebuilt on
// each call, so asking about many points costs a full pass per point.
bool point_is_used(const Sketch& s, PointId p, std::optional<LineId> except) {
  if (p == s.origin) return true;
  if (p.index < s.points.size() && s.points[p.index].fixed) return true;
  std::vector<bool> used = entity_points(s, except);
  return p.index < used.size() && used[p.index];
}

bool point_in_entity(const Sketch& s, PointId p) {
  std::vector<bool> used = entity_points(s, std::nullopt);
  return p.index < used.size() && used[p.index];
}

bool point_has_constraints(const Sketch& s, PointId p) {
  auto names = [&](const std::vector<Constraint>& list) {
    for (const Constraint& c : list) {
      auto e = constraint_entities(c);
      if (std::find(e.points.begin(), e.points.end(), p.index) != e.points.end()) return true;
    }
    return false;
  };
  // Driven dimensions are searched as well, so a point that is merely measured counts as
  // constrained.
  return names(s.constraints) || names(s.driven);
}

void set_label_shift(Sketch& s, const Constraint& c, double dx, double dy) {
  auto key = dimension_key(c);
  if (!key) return;
  // The old shift is dropped first, so a key has at most one entry afterwards. A shift of (0, 0)
  // stores nothing and thereby resets the label.
  std::erase_if(s.labels, [&](const DimLabel& l) { return l.key == *key; });
  if (dx != 0.0 || dy != 0.0) s.labels.push_back(DimLabel{*key, {dx, dy}});
}

std::optional<PointId> arc_end_point(const Sketch& s, ArcId arc, ArcEnd end) {
  std::optional<PointId> out;
  for (const Constraint& c : s.constraints)
    if (auto* e = std::get_if<kind::ArcEndpoint>(&c); e && e->a == arc && e->end == end) out = e->p;
  return out;
}

std::vector<PointId> selection_points(const Sketch& s, const SketchSelection& sel) {
  std::vector<PointId> out;
  // Seeding this set with the excluded points lets one insert test handle exclusions and
  // duplicates alike: two selected lines sharing a corner give three points, not four.
  std::set<std::uint64_t> seen;
  // The origin and the axes' unit points never move with a selection.
  seen.insert(s.origin.index);
  for (LineId l : {s.axes.first, s.axes.second})
    if (l.index < s.lines.size()) seen.insert(s.lines[l.index].b.index);
  auto add = [&](PointId p) {
    if (p.index < s.points.size() && seen.insert(p.index).second) out.push_back(p);
  };
  for (auto i : sel.points) add(PointId(i));
  for (auto i : sel.lines)
    if (i < s.lines.size()) {
      add(s.lines[i].a);
      add(s.lines[i].b);
    }
  for (auto i : sel.circles)
    if (i < s.circles.size()) add(s.circles[i].center);
  for (auto i : sel.arcs)
    if (i < s.arcs.size()) {
      add(s.arcs[i].center);
      if (auto p = arc_end_point(s, ArcId(i), ArcEnd::Start)) add(*p);
      if (auto p = arc_end_point(s, ArcId(i), ArcEnd::End)) add(*p);
    }
  for (auto i : sel.splines)
    if (i < s.splines.size()) {
      const Spline& sp = s.splines[i];
      for (PointId p : sp.points) add(p);
      // Handles are absolute positions, so left behind they would bend the curve while its points
      // move.
      for (PointId p : spline_aux_points(sp)) add(p);
    }
  for (auto i : sel.ellipses)
    if (i < s.ellipses.size()) {
      const Ellipse& e = s.ellipses[i];
      add(e.center);
      add(e.major);
      if (e.ends) {
        add(e.ends->first);
        add(e.ends->second);
      }
    }
  for (auto i : sel.conics)
    if (i < s.conics.size()) {
      add(s.conics[i].start);
      add(s.conics[i].end);
      add(s.conics[i].apex);
    }
  for (auto i : sel.texts)
    if (i < s.texts.size()) add(s.texts[i].anchor);
  return out;
}

std::size_t unlink_points(Sketch& s, const SketchSelection& selection) {
  std::set<std::uint64_t> sources;
  // selection_points returns ids within range, so indexing here needs no check.
  for (PointId p : selection_points(s, selection))
    if (s.points[p.index].link) sources.insert(s.points[p.index].link->source);
  std::size_t cleared = 0;
  // The second pass covers all points, selected or not: if five points link to one source,
  // selecting one of them clears all five and returns 5.
  for (Point& p : s.points)
    if (p.link && sources.count(p.link->source)) {
      p.link.reset();
      ++cleared;
    }
  return cleared;
}

}  // namespace vx::sketch
