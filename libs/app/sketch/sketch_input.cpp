/*
 * Turns pointer frames over the sketch view into clicks, and clicks into geometry, dimensions and
 * undo steps. route_sketch_pointer decides whether a frame is a label drag, a selection gesture, a
 * press-and-drag drawing or a plain click, and passes clicks to sketch_viewport_input, which
 * dispatches on the current tool. Drawing tools gather snapped clicks, picked items or spline
 * points in the SketchEditor until a shape has enough of them. The shape is then added, given its
 * dimensions and committed, in that order, because the dimensions are read from the new geometry.
 * A warning has to be set after the step is finished in order to stay visible.
 */
#include "app/sketch/sketch_input.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "app/sketch/curve_clicks.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/projection.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "features/made/mappings.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/solve.hpp"
#include "sketch/tools/shapes.hpp"
#include "sketch/geometry/plane_geometry.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;

// The slope up to which a line counts as level or upright: over a run of 100, a rise of up to
// about 3.49 still earns a Horizontal.
constexpr double kTan2Degrees = 0.03492076949174773;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Clicks this close take one sketch point (point_at_or_new): a shape sized by two of them would have no size.
constexpr double kSamePoint = 1e-6;

using sketch::plane::distance;

// Snaps a click and keeps its record unless Ctrl is held or nothing was snapped.
DVec2 snap_and_record(SketchEditor& e, DVec2 at, bool ctrl) {
  // previous_click is read here, before last_click is overwritten below; swapped, the click would
  // be snapped relative to itself.
  const SnapResult snap = snap_after_click(e, at.x, at.y, ctrl, previous_click(e));
  // The point count is taken before this click adds anything, so points the click creates have
  // indices from that count on.
  if (!ctrl && snap.kind != SnapKind::None) e.snap_records.push_back({snap, e.sketch.points.size()});
  // Keeps the snapped position first and the raw one second; chain_from later compares and moves
  // the first.
  e.last_click = std::pair{snap.at, at};
  return snap.at;
}

// The line's end point.
sketch::PointId add_line_with_direction(SketchEditor& e, DVec2 from, DVec2 to, bool ctrl) {
  // Ends that coincide with existing points share them, which is what joins consecutive lines at a
  // corner.
  const sketch::PointId a = point_at_or_new(e, from.x, from.y);
  const sketch::PointId b = point_at_or_new(e, to.x, to.y);
  const sketch::LineId l = sketch::add_line(e.sketch, a, b);
  const double dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
  // Ctrl leaves the direction free, and a line this short has no direction worth holding.
  if (ctrl || std::hypot(dx, dy) < 1e-9) return b;
  if (dy <= kTan2Degrees * dx) e.sketch.constraints.push_back(sketch::kind::Horizontal{l});
  else if (dx <= kTan2Degrees * dy) e.sketch.constraints.push_back(sketch::kind::Vertical{l});
  return b;
}

// A polyline goes on from its last corner where the solve left it: a side levelled or put on an axis moves
// its end off the click, and a start at the click would be a point of its own beside that corner.
void chain_from(SketchEditor& e, sketch::PointId end) {
  if (end.index >= e.sketch.points.size()) return;
  const DVec2 at = e.sketch.points[end.index].pos;
  // Compared before `clicked` is replaced on the next line. The last click follows the corner just
  // when it was that corner, so the next snap starts from the solved position too.
  if (e.last_click && !e.clicked.empty() && e.last_click->first == e.clicked.back()) e.last_click->first = at;
  e.clicked.assign(1, at);
}

// The line's own constraints and those of its snaps, from `first` on, less the ones the rest already
// imply: a line drawn along an axis has both ends put on it, and its Horizontal then only made the
// fresh sketch report a redundant constraint.
void drop_implied_line_constraints(SketchEditor& e, std::size_t first) {
  // The snap constraints must be in the list before the trial solve, or it could not tell that
  // they already imply the line's direction.
  apply_snap_constraints(e);
  if (e.sketch.constraints.size() <= first) return;
  // The trial solve works on a copy: it is wanted for its report, and the real points must not
  // move yet.
  sketch::Sketch copy = e.sketch;
  const sketch::SolveReport report = sketch::solve_sketch(copy, e.solve_options);
  // Goes from the back so that, with ascending indices, an erase leaves the remaining ones valid:
  // for 5 and 7, 7 goes first and 5 still names the same constraint. Redundant constraints older
  // than `first` stay.
  for (auto i = report.redundant.rbegin(); i != report.redundant.rend(); ++i)
    if (*i >= first && *i < e.sketch.constraints.size())
      e.sketch.constraints.erase(e.sketch.constraints.begin() + static_cast<std::ptrdiff_t>(*i));
}

// Reads the size from the circle as built, so the circle must already be in the sketch; a radius
// of 4 becomes a Diameter of 8.
void add_diameter(SketchEditor& e, sketch::CircleId c) {
  add_auto_constraints(e, {sketch::kind::Diameter{c, 2.0 * e.sketch.circles[c.index].radius}});
}

void add_arc_radius(SketchEditor& e, sketch::ArcId a) {
  add_auto_constraints(e, {sketch::kind::ArcRadius{a, e.sketch.arcs[a.index].radius}});
}

// A click refused because it would give the shape no size: the status says why, and the tool keeps what it
// had and waits for that click again (else the user's next click silently became the refused one).
bool refuse_click(SketchEditor& e, std::string_view why) {
  set_tool_warning(e, why);
  return false;
}

// Two-click and chained tools: Line, Polyline, Rectangle, Circle, Arc. False when the click is refused
// because it would give the shape no size (on the start, the centre, or in line with the first corner).
bool click_tool(SketchEditor& e, DVec2 at, bool ctrl) {
  switch (e.tool) {
    case SketchTool::Point:
      sketch::add_point(e.sketch, at.x, at.y);
      commit_sketch_step(e);
      return true;
    case SketchTool::Line:
    case SketchTool::Polyline:
      if (e.clicked.empty()) {
        e.clicked.push_back(at);
        return true;
      }
      // The start stays in `clicked` after a refusal, so the next click is again tried as the end
      // point.
      if (distance(e.clicked.front(), at) <= kSamePoint)
        return refuse_click(e, i18n::ui("Point de depart : cliquez plus loin pour tracer la ligne",
                                        "On the start point: click further away to draw the line"));
      {
        // Counted before the line is added, so that just the constraints this line brings can be
        // dropped again.
        const std::size_t first = e.sketch.constraints.size();
        const sketch::PointId end = add_line_with_direction(e, e.clicked.front(), at, ctrl);
        drop_implied_line_constraints(e, first);
        e.clicked.clear();
        if (e.tool == SketchTool::Polyline) e.clicked.push_back(at);
        commit_sketch_step(e);
        // Has to follow the commit: the solve may have moved the end, and the position pushed
        // above is the unsolved click.
        if (e.tool == SketchTool::Polyline) chain_from(e, end);
      }
      return true;
    case SketchTool::Rectangle: {
      if (e.clicked.empty()) {
        e.clicked.push_back(at);
        return true;
      }
      const DVec2 a = e.clicked.front();
      // Either side being too small is enough to refuse: corners (0, 0) and (10, 0) give a width
      // but no height.
      if (std::abs(at.x - a.x) <= kSamePoint || std::abs(at.y - a.y) <= kSamePoint)
        return refuse_click(e, i18n::ui("Rectangle plat : cliquez le coin oppose hors de la ligne et de la colonne du premier",
                                        "Flat rectangle: click the opposite corner off the first corner's row and column"));
      // A side that passes the test above can still be tiny; it is raised to 0.001, so a click
      // 0.0005 to the side gives a width of 0.001.
      const double w = std::max(std::abs(at.x - a.x), 0.001);
      const double h = std::max(std::abs(at.y - a.y), 0.001);
      // The corners may be clicked in any order: (5, 8) then (1, 2) gives a rectangle from (1, 2),
      // 4 wide and 6 high.
      const sketch::Rectangle r = sketch::add_rectangle(e.sketch, std::min(a.x, at.x), std::min(a.y, at.y), w, h);
      add_auto_constraints(e, {sketch::kind::HorizontalDistance{r.p0, r.p1, w}, sketch::kind::VerticalDistance{r.p1, r.p2, h}});
      e.clicked.clear();
      commit_sketch_step(e);
      return true;
    }
    case SketchTool::Circle: {
      if (e.clicked.empty()) {
        e.clicked.push_back(at);
        return true;
      }
      const DVec2 c = e.clicked.front();
      if (distance(c, at) <= kSamePoint)
        return refuse_click(e, i18n::ui("Rayon nul : cliquez plus loin du centre",
                                        "Zero radius: click further from the centre"));
      const sketch::PointId center = point_at_or_new(e, c.x, c.y);
      const sketch::CircleId circle = sketch::add_circle(e.sketch, center, std::max(distance(c, at), 0.001));
      add_diameter(e, circle);
      e.clicked.clear();
      commit_sketch_step(e);
      return true;
    }
    case SketchTool::Arc: {
      // The second click sets the radius and so must be off the centre. The third gives just a
      // direction, so its distance from the centre does not matter.
      if (e.clicked.size() == 1 && distance(e.clicked[0], at) <= kSamePoint)
        return refuse_click(e, i18n::ui("Rayon nul : cliquez le debut de l'arc plus loin du centre",
                                        "Zero radius: click the arc's start further from the centre"));
      if (e.clicked.size() < 2) {
        e.clicked.push_back(at);
        return true;
      }
      const DVec2 c = e.clicked[0], start = e.clicked[1];
      const double radius = distance(c, start);
      const double a0 = std::atan2(start.y - c.y, start.x - c.x);
      // The sweep runs counterclockwise from the start. fmod keeps the sign of the difference, so
      // a start at 90 degrees and an end at 0 give -90, which the next line turns into 270.
      double sweep = std::fmod(std::atan2(at.y - c.y, at.x - c.x) - a0, kTwoPi);
      if (sweep < 0.0) sweep += kTwoPi;
      // An end in the same direction as the start means a full turn, not an empty arc.
      if (sweep < 1e-6) sweep = kTwoPi;
      const sketch::PointId center = point_at_or_new(e, c.x, c.y);
      // The end angle is passed as start plus sweep, so it stays above the start angle even where
      // atan2 wraps round.
      const auto [arc, p0, p1] = sketch::add_arc(e.sketch, center, radius, a0, a0 + sweep);
      (void)p0, (void)p1;
      add_arc_radius(e, arc);
      e.clicked.clear();
      commit_sketch_step(e);
      return true;
    }
    default: return true;
  }
}

}  // namespace

// Counts the clicks kept in `clicked` for the tools that finish in build_shape, which indexes the
// list without checking its size. A new tool that needs a number other than three must be listed
// here.
std::size_t clicks_needed(const SketchEditor& e) {
  switch (e.tool) {
    case SketchTool::MidLine:
    case SketchTool::RectCenter:
    case SketchTool::Circle2: return 2;
    case SketchTool::Polygon: return e.options.polygon_kind == PolygonKind::Edge ? 3 : 2;
    case SketchTool::Slot:
      // The two curved kinds take three clicks for the centre arc and a fourth for the width; the
      // straight kinds take two and a third.
      return e.options.slot_kind == SlotKind::ThreePointArc || e.options.slot_kind == SlotKind::CenterArc ? 4 : 3;
    default: return 3;
  }
}

namespace {

double segment_distance(DVec2 p, DVec2 a, DVec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // The clamp keeps the nearest spot between the ends. A segment without length uses t = 0, which
  // gives the distance to `a` instead of a division by zero.
  const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

// Works out the slot's centre line and width from the clicks without touching a sketch. `w` is the
// point that sets the width, and `third` is needed for the curved kinds alone. Empty when the
// points give no length, no radius or no width.
std::optional<SlotGeometry> slot_from_points(SlotKind kind, DVec2 p0, DVec2 p1, std::optional<DVec2> third,
                                             DVec2 w) {
  SlotGeometry g;
  if (kind == SlotKind::CenterToCenter || kind == SlotKind::Overall || kind == SlotKind::CenterPoint) {
    DVec2 c1 = p0, c2 = p1;
    // p0 is the middle here, so the other centre is p1 mirrored through it: (0, 0) and (5, 0) give
    // centres at (-5, 0) and (5, 0).
    if (kind == SlotKind::CenterPoint) c1 = {2.0 * p0.x - p1.x, 2.0 * p0.y - p1.y};
    // The pointer lies on the slot's side, half a width from the centre line: 2 away gives a width
    // of 4.
    g.width = 2.0 * segment_distance(w, c1, c2);
    // For Overall the clicks are the outer tips, so the centres move in by half the width: tips
    // (0, 0) and (20, 0) with width 4 give centres (2, 0) and (18, 0).
    if (kind == SlotKind::Overall) {
      const double len = distance(p0, p1);
      if (len <= 1e-9) return std::nullopt;
      const DVec2 u{(p1.x - p0.x) / len, (p1.y - p0.y) / len};
      c1 = {p0.x + g.width / 2.0 * u.x, p0.y + g.width / 2.0 * u.y};
      c2 = {p1.x - g.width / 2.0 * u.x, p1.y - g.width / 2.0 * u.y};
    }
    // Tested after the centres have moved: an Overall slot of length 20 and width 20 has both
    // centres at 10 and is refused.
    if (distance(c1, c2) <= 1e-9 || g.width <= 1e-9) return std::nullopt;
    g.first = c1;
    g.second = c2;
    return g;
  }
  if (!third) return std::nullopt;
  g.curved = true;
  if (kind == SlotKind::ThreePointArc) {
    // The third click is the point the arc passes through, so it goes between the two ends.
    const DVec2 a = p0, b = *third, c = p1;
    // Zero when the three points are in a line, where no circle exists; otherwise the divisor of
    // the circumcentre below.
    const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (std::abs(d) < 1e-12) return std::nullopt;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    g.center = {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
    g.radius = distance(g.center, a);
    const auto angle = [&](DVec2 p) { return std::atan2(p.y - g.center.y, p.x - g.center.x); };
    // The counterclockwise angle from `a` to a point, from 0 up to a full turn.
    const auto from_a = [&](DVec2 p) {
      double s = std::fmod(angle(p) - angle(a), kTwoPi);
      return s < 0.0 ? s + kTwoPi : s;
    };
    // Chooses the ends so that the counterclockwise run from start to end passes `b`. With a at 0,
    // c at 180 and b at 270 degrees, c comes before b, so the run starts at c and ends at a.
    const bool forward = from_a(c) >= from_a(b);
    g.start = forward ? a : c;
    g.end = forward ? c : a;
  } else {
    g.center = p0;
    g.radius = distance(p0, p1);
    if (g.radius <= 1e-9) return std::nullopt;
    g.start = p1;
    // The end is kept as clicked and may lie off the radius that p1 set.
    g.end = *third;
  }
  // Measured from the centre arc to either side: with radius 10, a pointer 12 or 8 from the centre
  // gives a width of 4.
  g.width = 2.0 * std::abs(distance(w, g.center) - g.radius);
  if (g.width <= 1e-9) return std::nullopt;
  return g;
}

// Adds the slot and the dimensions that hold it, but does not commit; that is left to the caller.
// A refusal shows as a warning in the editor's status, as there is no return value.
void add_slot_from_points(SketchEditor& e, SlotKind kind, DVec2 p0, DVec2 p1, std::optional<DVec2> third, DVec2 w) {
  const auto refuse = [&] { set_tool_warning(e, i18n::ui("Rainure impossible avec ces points", "Slot impossible with these points")); };
  const auto g = slot_from_points(kind, p0, p1, third, w);
  if (!g) return refuse();
  if (!g->curved) {
    // Taken before add_slot so that the new lines can be found by index afterwards.
    const std::size_t lines_before = e.sketch.lines.size();
    auto slot = sketch::add_slot(e.sketch, g->first, g->second, g->width);
    if (!slot) return refuse();
    std::vector<sketch::Constraint> dims{sketch::kind::Distance{e.sketch.arcs[slot->first.index].center,
                                                                e.sketch.arcs[slot->second.index].center,
                                                                distance(g->first, g->second)}};
    // The first line added is the construction line between the centres, then the two sides: the width
    // is between the sides (measured from the centre line it would make the slot twice as wide).
    if (e.sketch.lines.size() >= lines_before + 3)
      dims.push_back(
          sketch::kind::LineLineDistance{sketch::LineId{lines_before + 1}, sketch::LineId{lines_before + 2}, g->width});
    add_auto_constraints(e, std::move(dims));
    return;
  }
  auto slot = sketch::add_arc_slot(e.sketch, g->center, g->start, g->end, g->width);
  if (!slot) return refuse();
  // The caps are told apart from the long arcs by having a centre other than this one.
  const sketch::PointId c = e.sketch.arcs[slot->first.index].center;
  std::vector<sketch::Constraint> dims;
  // The centre radius to one end cap's centre, and the width between the long arcs.
  for (std::size_t i = 0; i < e.sketch.arcs.size(); ++i)
    if (i != slot->first.index && i != slot->second.index && e.sketch.arcs[i].center != c &&
        i >= std::min(slot->first.index, slot->second.index)) {
      dims.push_back(sketch::kind::Distance{c, e.sketch.arcs[i].center, g->radius});
      break;
    }
  // The offset holds the second radius less the first: from the inner arc out to the outer one. Held the
  // other way round the solve swaps the arcs and turns the caps inside out.
  dims.push_back(sketch::kind::RadiusOffset{sketch::round_ref::Arc{slot->second}, sketch::round_ref::Arc{slot->first}, g->width});
  add_auto_constraints(e, std::move(dims));
}

// With a fixed major radius the click gives just the direction: centre (0, 0), click (3, 4) and
// radius 10 give (6, 8). A click on the centre falls back to the x direction.
DVec2 ellipse_major_click(const SketchToolOptions& o, DVec2 c, DVec2 major) {
  if (!o.ellipse_radius_fixed[0]) return major;
  const double d = distance(c, major);
  const DVec2 u = d > 0.0 ? DVec2{(major.x - c.x) / d, (major.y - c.y) / d} : DVec2{1, 0};
  return {c.x + o.ellipse_radii[0] * u.x, c.y + o.ellipse_radii[0] * u.y};
}

DVec2 ellipse_minor_click(const SketchToolOptions& o, DVec2 c, DVec2 major, DVec2 p) {
  if (!o.ellipse_radius_fixed[1]) return p;
  const double d = distance(c, major);
  const DVec2 u = d > 0.0 ? DVec2{(major.x - c.x) / d, (major.y - c.y) / d} : DVec2{1, 0};
  // Perpendicular to the major axis, then turned to the pointer's side: major (5, 0), radius 2 and
  // pointer (1, -3) about the origin give (0, -2).
  DVec2 n{-u.y, u.x};
  if ((p.x - c.x) * n.x + (p.y - c.y) * n.y < 0.0) n = {-n.x, -n.y};
  return {c.x + o.ellipse_radii[1] * n.x, c.y + o.ellipse_radii[1] * n.y};
}

namespace {

// Needs the number of clicks that clicks_needed gives for the tool. Adds the shape and its
// dimensions and leaves committing and clearing the clicks to finish_tool_step; where the shape
// cannot be built, no dimension is added.
void build_shape(SketchEditor& e) {
  const std::vector<DVec2>& k = e.clicked;
  sketch::Sketch& s = e.sketch;
  switch (e.tool) {
    case SketchTool::MidLine: (void)sketch::add_midpoint_line(s, k[0], k[1]); break;
    case SketchTool::Rect3:
      // The second side is measured between the points that were built, not from the third click,
      // which need not be square to the first side.
      if (auto r = sketch::add_three_point_rectangle(s, k[0], k[1], k[2]))
        add_auto_constraints(e, {sketch::kind::Distance{r->points[0], r->points[1], distance(k[0], k[1])},
                                 sketch::kind::Distance{r->points[1], r->points[2],
                                                        distance(s.points[r->points[1].index].pos, s.points[r->points[2].index].pos)}});
      break;
    case SketchTool::RectCenter:
      // The clicks give the centre and a corner, so the offsets are doubled: centre (0, 0) and
      // corner (10, 5) give 20 by 10.
      if (auto r = sketch::add_center_rectangle(s, k[0], k[1]))
        add_auto_constraints(e, {sketch::kind::HorizontalDistance{r->points[0], r->points[1], 2.0 * std::abs(k[1].x - k[0].x)},
                                 sketch::kind::VerticalDistance{r->points[1], r->points[2], 2.0 * std::abs(k[1].y - k[0].y)}});
      break;
    case SketchTool::Circle2:
      if (auto c = sketch::add_two_point_circle(s, k[0], k[1])) add_diameter(e, *c);
      break;
    case SketchTool::Circle3:
      if (auto c = sketch::add_three_point_circle(s, k[0], k[1], k[2])) add_diameter(e, *c);
      break;
    case SketchTool::Arc3:
      if (auto a = sketch::add_three_point_arc(s, k[0], k[1], k[2])) add_arc_radius(e, *a);
      break;
    case SketchTool::Polygon:
      if (e.options.polygon_kind == PolygonKind::Edge) {
        const auto lines = sketch::add_polygon_on_edge(s, k[0], k[1], e.options.polygon_sides, k[2]);
        if (!lines.empty()) {
          const sketch::Line& first = s.lines[lines.front().index];
          add_auto_constraints(e, {sketch::kind::Distance{first.a, first.b, distance(s.points[first.a.index].pos, s.points[first.b.index].pos)}});
        }
      } else {
        const auto lines = sketch::add_polygon_at_center(s, k[0], k[1], e.options.polygon_sides,
                                                         e.options.polygon_kind == PolygonKind::Circumscribed);
        // Relies on the polygon's circle being the last one in the list, so nothing may add a
        // circle between the two calls.
        if (!lines.empty() && !s.circles.empty()) add_diameter(e, sketch::CircleId{s.circles.size() - 1});
      }
      break;
    case SketchTool::Slot:
      // With four clicks the third shapes the arc and the last sets the width; with three, the
      // last click is k[2] itself and there is no third point.
      add_slot_from_points(e, e.options.slot_kind, k[0], k[1], k.size() > 3 ? std::optional<DVec2>(k[2]) : std::nullopt,
                           k.back());
      break;
    case SketchTool::Ellipse: {
      const DVec2 c = k[0];
      const DVec2 major = ellipse_major_click(e.options, c, k[1]);
      const DVec2 p = ellipse_minor_click(e.options, c, major, k[2]);
      if (auto el = sketch::add_center_ellipse(s, c, major, p))
        add_auto_constraints(e, {sketch::kind::EllipseMajor{*el, distance(c, major)},
                                 sketch::kind::EllipseMinor{*el, s.ellipses[el->index].minor}});
      break;
    }
    case SketchTool::Conic: (void)sketch::add_conic(s, k[0], k[1], k[2], e.options.conic_rho); break;
    default: break;
  }
}

// Keeps one line from filling two of the picks a tangent circle needs.
bool picks_line(const SketchEditor& e, std::uint64_t line) {
  return std::any_of(e.tool_picks.begin(), e.tool_picks.end(),
                     [&](const SketchItem& p) { return p.kind == SketchItemKind::Line && p.index == line; });
}

// Gathers two or three different lines first; the click after them places the circle. While lines
// are being gathered, a click elsewhere or on a line already picked changes nothing.
void tangent_circle_click(SketchEditor& e, DVec2 at, std::optional<SketchItem> hit) {
  const std::size_t needed = e.tool == SketchTool::CircleTan2 ? 2 : 3;
  if (e.tool_picks.size() < needed) {
    if (hit && hit->kind == SketchItemKind::Line && !picks_line(e, hit->index)) e.tool_picks.push_back(*hit);
    return;
  }
  std::vector<sketch::LineId> lines;
  for (const SketchItem& p : e.tool_picks) lines.push_back(sketch::LineId{p.index});
  if (auto c = sketch::add_tangent_circle(e.sketch, lines, at)) {
    // Two tangent lines leave the size open, so the diameter is held. Three already determine it,
    // and a diameter on top would be redundant.
    if (e.tool == SketchTool::CircleTan2) add_diameter(e, *c);
  } else {
    set_tool_warning(e, i18n::ui("Cercle tangent impossible", "Tangent circle impossible"));
  }
  // The picks go even when the circle failed, so the next attempt starts with fresh lines.
  e.tool_picks.clear();
  e.clicked.clear();
  clear_selection(e.selection);
  commit_sketch_step(e);
}

void tangent_arc_click(SketchEditor& e, DVec2 at, std::optional<SketchItem> hit, bool ctrl) {
  if (e.tool_picks.empty()) {
    // The first pick must be a point from which a line or arc gives a direction; without it there
    // is nothing to be tangent to. This click is not snapped, whereas the end below is.
    if (hit && hit->kind == SketchItemKind::Point && sketch::line_arc_end_direction(e.sketch, sketch::PointId{hit->index})) {
      e.tool_picks.push_back(*hit);
      return;
    }
    set_tool_warning(e, i18n::ui("Partez de l'extremite d'un segment ou d'un arc", "Start from the end of a line or arc"));
    return;
  }
  const DVec2 end = snap_and_record(e, at, ctrl);
  const std::string warning(i18n::ui("Arc tangent impossible", "Tangent arc impossible"));
  if (auto arc = sketch::add_tangent_arc(e.sketch, sketch::PointId{e.tool_picks.front().index}, end)) {
    add_arc_radius(e, *arc);
    finish_tool_step(e);
  } else {
    finish_tool_step(e);
    // Set after finish_tool_step, so that finishing the step cannot replace the message.
    set_tool_warning(e, warning);
  }
}

}  // namespace

// Within 1e-6 an existing point is shared, so shapes drawn from the same spot are really joined. A
// new point raises the revision at once, since tools such as the splines add points well before
// they commit.
sketch::PointId point_at_or_new(SketchEditor& e, double u, double v) {
  if (const auto found = features::nearest_sketch_point(e.sketch, 0, {u, v}, 1e-6)) return sketch::PointId{*found};
  ++e.revision;
  return sketch::add_point(e.sketch, u, v);
}

// With fewer than two points there is no curve: the list is emptied without a commit, and a point
// already placed stays in the sketch.
void finish_spline(SketchEditor& e, bool closed) {
  if (e.spline_points.size() >= 2) {
    const sketch::SplineId id = sketch::add_spline(e.sketch, e.spline_points);
    sketch::Spline& sp = e.sketch.splines[id.index];
    sp.control = e.tool == SketchTool::ControlSpline;
    // A control spline takes the chosen degree, held to 1 to 7, so 9 becomes 7; a spline through
    // its points is always of degree 3.
    sp.degree = sp.control ? std::clamp<std::uint64_t>(e.options.spline_degree, 1, 7) : 3;
    sp.closed = closed;
    sp.construction = false;
    sp.handles = {};
    e.spline_points.clear();
    commit_sketch_step(e);
    return;
  }
  e.spline_points.clear();
}

void sketch_viewport_input(SketchEditor& e, const ViewRect& rect, float x, float y, bool ctrl) {
  // A non-finite position would otherwise end up as point coordinates in the sketch.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  const DVec2 at = pointer_sketch_point(e, x, y, rect);
  switch (e.tool) {
    case SketchTool::Point:
    case SketchTool::Line:
    case SketchTool::Polyline:
    case SketchTool::Rectangle:
    case SketchTool::Circle:
    case SketchTool::Arc: {
      clear_selection(e.selection);
      // A refused click leaves no snap record behind to constrain the points of the next one.
      const std::size_t records = e.snap_records.size();
      if (!click_tool(e, snap_and_record(e, at, ctrl), ctrl)) e.snap_records.resize(records);
      return;
    }
    case SketchTool::Spline:
    case SketchTool::ControlSpline: {
      clear_selection(e.selection);
      const DVec2 p = snap_and_record(e, at, ctrl);
      const sketch::PointId id = point_at_or_new(e, p.x, p.y);
      // Clicking the first point again closes the curve, provided three points are already there.
      // The comparison by id works because point_at_or_new returns the existing point.
      if (!e.spline_points.empty() && id == e.spline_points.front() && e.spline_points.size() > 2) {
        finish_spline(e, true);
        return;
      }
      e.spline_points.push_back(id);
      return;
    }
    case SketchTool::MidLine:
    case SketchTool::Rect3:
    case SketchTool::RectCenter:
    case SketchTool::Circle2:
    case SketchTool::Circle3:
    case SketchTool::Arc3:
    case SketchTool::Polygon:
    case SketchTool::Slot:
    case SketchTool::Ellipse:
    case SketchTool::Conic:
      clear_selection(e.selection);
      e.clicked.push_back(snap_and_record(e, at, ctrl));
      if (e.clicked.size() >= clicks_needed(e)) {
        build_shape(e);
        // Finishing the step may overwrite the status, so a warning from build_shape is copied
        // first and put back afterwards.
        const std::string status = e.status_kind == StatusKind::Warn ? e.status_text : std::string();
        finish_tool_step(e);
        if (!status.empty()) set_tool_warning(e, status);
      }
      return;
    case SketchTool::CircleTan2:
    // Picking uses the raw pointer position, not a snapped one.
    case SketchTool::CircleTan3: tangent_circle_click(e, at, pick_sketch_item(e, at.x, at.y)); return;
    case SketchTool::ArcTangent: tangent_arc_click(e, at, pick_sketch_item(e, at.x, at.y), ctrl); return;
    case SketchTool::Dimension: dimension_tool_click(e, dimension_pick(e, at.x, at.y), x, y); return;
    case SketchTool::Blend: blend_click(e, pick_sketch_item(e, at.x, at.y)); return;
    case SketchTool::Text: text_click(e, pick_sketch_item(e, at.x, at.y), at, ctrl); return;
    case SketchTool::Mirror: mirror_click(e, pick_sketch_item(e, at.x, at.y), at, ctrl); return;
    case SketchTool::CircularPattern: circular_pattern_click(e, pick_sketch_item(e, at.x, at.y), at); return;
    case SketchTool::Scale: scale_click(e, pick_sketch_item(e, at.x, at.y), at, ctrl); return;
    case SketchTool::Trim: trim_click(e, at); return;
    case SketchTool::Extend: extend_click(e, at); return;
    case SketchTool::Break: break_click(e, at); return;
    case SketchTool::Project: project_click(e, rect, x, y); return;
    case SketchTool::Intersect: intersect_click(e, rect, x, y); return;
    default: return;
  }
}

namespace {

// Tests the numeric values of SketchTool, with 11 and 12 left out, so inserting or reordering
// tools in that enum changes which of them draw by press and drag.
bool press_drag_tool(SketchTool t) {
  const auto i = static_cast<int>(t);
  return (i >= 2 && i <= 10) || (i >= 13 && i <= 19);
}

// The rectangle holds its low corner and then its high corner; its edges count as inside.
bool inside(const ViewRect& r, ScreenPoint p) { return p[0] >= r[0] && p[0] <= r[2] && p[1] >= r[1] && p[1] <= r[3]; }

}  // namespace

// Handles one frame. The order of the tests matters, as a gesture that claims the frame returns
// before later ones see it.
void route_sketch_pointer(SketchEditor& e, const ViewRect& rect, const PointerFacts& pointer) {
  // A label drag takes the pointer first; the selection tools have their own gestures.
  if (label_drag_frame(e, rect, pointer.position, pointer.drag_started, pointer.press_position, pointer.primary_down)) return;
  // Comes before the position test, so the selection tools also receive frames in which the
  // pointer has no position.
  if (selection_tool(e.tool)) return route_select_pointer(e, rect, pointer);
  // Without a usable position the frame changes nothing, and a drawing drag stays open until a
  // later frame has one.
  if (!pointer.position || !std::isfinite((*pointer.position)[0]) || !std::isfinite((*pointer.position)[1])) return;
  // Scale takes its curves by the path too: a double click selects the whole chain under the pointer.
  if (e.tool == SketchTool::Scale && pointer.double_clicked && pointer.hovered) {
    (void)select_connected_chain(e, rect, (*pointer.position)[0], (*pointer.position)[1]);
    return;
  }
  if (pointer.drag_started && press_drag_tool(e.tool) && pointer.press_position) {
    e.drag_drawing = true;
    // On a fresh shape the press is the first click and the release the second, so Line draws from
    // press to release. With a shape already begun the press is skipped, and the release supplies
    // its next click.
    const bool partial = !e.clicked.empty() || !e.tool_picks.empty();
    if (!partial) sketch_viewport_input(e, rect, (*pointer.press_position)[0], (*pointer.press_position)[1], pointer.ctrl);
    return;
  }
  if (e.drag_drawing) {
    // A release outside the view still ends the drag but places no click, so the click made at the
    // press waits for another.
    if (!pointer.primary_down) {
      e.drag_drawing = false;
      if (inside(rect, *pointer.position))
        sketch_viewport_input(e, rect, (*pointer.position)[0], (*pointer.position)[1], pointer.ctrl);
    }
    // While the button is held no click is passed on, so one drag cannot place extra points.
    return;
  }
  if (pointer.clicked && pointer.hovered)
    sketch_viewport_input(e, rect, (*pointer.position)[0], (*pointer.position)[1], pointer.ctrl);
}

}  // namespace vx::app
