/*
 * Creates dimensions from clicked items, opens a field to type their value, and lets their labels
 * be dragged. `dimension_tool_click` gathers a first pick, `dimension_for_picks` chooses the
 * constraint from one or two items, `add_dimension` measures and commits it, and a dimension kept
 * as driving opens the entry. The open entry lives in `e.entry` and ends through commit, cancel or
 * loss of focus. Both the entry's placement and the label hits rely on `e.label_rects`, whose
 * constraint indices are checked before they are used on the sketch.
 */
#include "app/sketch/dimension_tool.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>


#include "app/sketch/constraints.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/model.hpp"
#include "sketch/solve/residuals.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;
namespace k = sketch::kind;

// The point a distance is measured from: a point itself, the centre of a round or an ellipse.
std::optional<sketch::PointId> item_point(const sketch::Sketch& s, SketchItem item) {
  // Lines, splines and the other kinds have no single point and give none. `dimension_for_picks`
  // relies on this to tell a line from an item with a point.
  const auto i = item.index;
  switch (item.kind) {
    case SketchItemKind::Point:
      if (i < s.points.size()) return sketch::PointId{i};
      return std::nullopt;
    case SketchItemKind::Circle:
      if (i < s.circles.size()) return s.circles[i].center;
      return std::nullopt;
    case SketchItemKind::Arc:
      if (i < s.arcs.size()) return s.arcs[i].center;
      return std::nullopt;
    case SketchItemKind::Ellipse:
      if (i < s.ellipses.size()) return s.ellipses[i].center;
      return std::nullopt;
    default: return std::nullopt;
  }
}

DVec2 line_direction(const sketch::Sketch& s, std::uint64_t line) {
  const sketch::Line& l = s.lines[line];
  // A missing end gives the zero vector, which the parallel test then treats as parallel. The
  // vector is not normalised.
  if (l.a.index >= s.points.size() || l.b.index >= s.points.size()) return {};
  const DVec2 a = s.points[l.a.index].pos, b = s.points[l.b.index].pos;
  return {b.x - a.x, b.y - a.y};
}

bool has_ellipse_major(const sketch::Sketch& s, std::uint64_t ellipse) {
  return std::any_of(s.constraints.begin(), s.constraints.end(), [&](const sketch::Constraint& c) {
    const auto* m = std::get_if<k::EllipseMajor>(&c);
    return m && m->e.index == ellipse;
  });
}

// The dimension for one item. The zeros are placeholders, since `add_dimension` measures the
// geometry before the constraint is appended.
std::optional<sketch::Constraint> single_item(const SketchEditor& e, SketchItem item) {
  const sketch::Sketch& s = e.sketch;
  const auto i = item.index;
  switch (item.kind) {
    case SketchItemKind::Line: {
      if (i >= s.lines.size()) return std::nullopt;
      const sketch::Line& l = s.lines[i];
      // The orientation option decides between the true length and the span along one axis; the
      // spans are held by the line's end points, not by the line.
      switch (e.options.dimension_orientation) {
        case LineOrientation::Aligned: return k::Length{sketch::LineId{i}, 0.0};
        case LineOrientation::Horizontal: return k::HorizontalDistance{l.a, l.b, 0.0};
        case LineOrientation::Vertical: return k::VerticalDistance{l.a, l.b, 0.0};
      }
      return std::nullopt;
    }
    case SketchItemKind::Circle:
      if (i < s.circles.size()) return k::Diameter{sketch::CircleId{i}, 0.0};
      return std::nullopt;
    case SketchItemKind::Arc:
      if (i < s.arcs.size()) return k::ArcRadius{sketch::ArcId{i}, 0.0};
      return std::nullopt;
    case SketchItemKind::Ellipse:
      if (i >= s.ellipses.size()) return std::nullopt;
      // The first dimension on an ellipse is its major one. Once that exists as a driving
      // constraint, the next click gives the minor one instead of a duplicate.
      if (has_ellipse_major(s, i)) return k::EllipseMinor{sketch::EllipseId{i}, 0.0};
      return k::EllipseMajor{sketch::EllipseId{i}, 0.0};
    default: return std::nullopt;
  }
}

}  // namespace

// The cases are tried from the most specific to the most general: two lines, a line with a point,
// two circles sharing a centre, then two points. A line with a circle is measured to the circle's
// centre, while a line with a spline gives nothing.
std::optional<sketch::Constraint> dimension_for_picks(const SketchEditor& e, SketchItem first,
                                                      std::optional<SketchItem> second) {
  // A missing second pick, or the same item twice, means the first item alone.
  if (!second || *second == first) return single_item(e, first);
  const sketch::Sketch& s = e.sketch;
  const SketchItem a = first, b = *second;
  const bool a_line = a.kind == SketchItemKind::Line && a.index < s.lines.size();
  const bool b_line = b.kind == SketchItemKind::Line && b.index < s.lines.size();
  if (a_line && b_line) {
    const DVec2 d1 = line_direction(s, a.index), d2 = line_direction(s, b.index);
    // The cross product over the product of the lengths is the sine of the angle between the
    // lines. Directions (10, 0) and (0, 5) give 50 / 50 = 1 and so an angle; (10, 0) and (-20, 0)
    // give 0 and count as parallel. The floor of 1e-12 keeps a line of no length from dividing by
    // zero.
    const double cross = std::abs(d1.x * d2.y - d1.y * d2.x);
    const double norms = std::hypot(d1.x, d1.y) * std::hypot(d2.x, d2.y);
    const sketch::LineId la{a.index}, lb{b.index};
    if (cross / std::max(norms, 1e-12) < 1e-6) {
      // Beside a centreline the distance becomes a diameter about it, taken to the start point of
      // the other line. If both are centrelines, the first pick is the axis.
      if (s.lines[a.index].centerline) return k::LinearDiameter{la, s.lines[b.index].a, 0.0};
      if (s.lines[b.index].centerline) return k::LinearDiameter{lb, s.lines[a.index].a, 0.0};
      return k::LineLineDistance{la, lb, 0.0};
    }
    return k::Angle{la, lb, 0.0};
  }
  const std::optional<sketch::PointId> pa = item_point(s, a), pb = item_point(s, b);
  // A line never yields a point, so a line on one side and a point on the other cannot both
  // describe the same pick.
  if ((a_line && pb) || (b_line && pa)) {
    const sketch::LineId line{a_line ? a.index : b.index};
    const sketch::PointId p = a_line ? *pb : *pa;
    if (s.lines[line.index].centerline) return k::LinearDiameter{line, p, 0.0};
    return k::PointLineDistance{p, line, 0.0};
  }
  // Circles on the same centre point would have a centre distance of zero, so the gap between
  // their radii is dimensioned instead. The test compares point ids: two separate points at one
  // position do not qualify.
  if (a.kind == SketchItemKind::Circle && b.kind == SketchItemKind::Circle && pa && pb && *pa == *pb)
    return k::RadiusOffset{sketch::round_ref::Circle{sketch::CircleId{a.index}},
                           sketch::round_ref::Circle{sketch::CircleId{b.index}}, 0.0};
  if (pa && pb) {
    switch (e.options.dimension_orientation) {
      case LineOrientation::Aligned: return k::Distance{*pa, *pb, 0.0};
      case LineOrientation::Horizontal: return k::HorizontalDistance{*pa, *pb, 0.0};
      case LineOrientation::Vertical: return k::VerticalDistance{*pa, *pb, 0.0};
    }
  }
  return std::nullopt;
}

namespace {

double segment_distance(DVec2 p, DVec2 a, DVec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  // The clamp keeps the foot of the perpendicular on the segment: for p = (5, 3) and the segment
  // (0, 0) to (4, 0), t is 1.25, becomes 1, and the distance is taken to (4, 0). A segment of no
  // length is measured as its start point.
  const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

// Prefers a curve under the pointer to a point that was hit from farther away. Without this,
// clicking a short line or a small circle near a point could dimension the point instead.
std::optional<SketchItem> dimension_pick(const SketchEditor& e, double u, double v) {
  const std::optional<SketchItem> hit = pick_sketch_item(e, u, v);
  const sketch::Sketch& s = e.sketch;
  if (!hit || hit->kind != SketchItemKind::Point || hit->index >= s.points.size()) return hit;
  // The curves' reach of the hit test, in sketch units.
  const double reach = 9.0 * (e.touch_seen ? 2.0 : 1.0) / e.pixels_per_unit;
  const DVec2 at{u, v};
  const double to_point = std::hypot(s.points[hit->index].pos.x - u, s.points[hit->index].pos.y - v);
  if (to_point < reach) return hit;
  std::optional<SketchItem> curve;
  // `best` is shared by all the loops below, so the nearest curve of any kind wins. A tie stays
  // with the one found first.
  double best = reach;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    if (i == s.axes.first.index || i == s.axes.second.index) continue;
    const sketch::Line& l = s.lines[i];
    if (l.a.index >= s.points.size() || l.b.index >= s.points.size()) continue;
    if (const double d = segment_distance(at, s.points[l.a.index].pos, s.points[l.b.index].pos); d < best)
      best = d, curve = SketchItem{SketchItemKind::Line, i};
  }
  for (std::size_t i = 0; i < s.circles.size(); ++i) {
    if (s.circles[i].center.index >= s.points.size()) continue;
    const DVec2 c = s.points[s.circles[i].center.index].pos;
    // The distance is to the rim, so a click near the centre of a large circle does not pick it.
    if (const double d = std::abs(std::hypot(c.x - u, c.y - v) - s.circles[i].radius); d < best)
      best = d, curve = SketchItem{SketchItemKind::Circle, i};
  }
  for (const auto& [kind, count] : {std::pair{SketchItemKind::Arc, s.arcs.size()}, {SketchItemKind::Ellipse, s.ellipses.size()}})
    for (std::size_t i = 0; i < count; ++i) {
      // Arcs and ellipses are measured against their polyline, segment by segment, which respects
      // the ends of an arc.
      const std::vector<DVec2> poly = fine_curve_polyline(e, kind, i);
      for (std::size_t k = 0; k + 1 < poly.size(); ++k)
        if (const double d = segment_distance(at, poly[k], poly[k + 1]); d < best)
          best = d, curve = SketchItem{kind, i};
    }
  // With no curve in reach, the distant point remains the pick.
  return curve ? curve : hit;
}

// The first click on an item only stores it, and a first click on nothing does nothing. A second
// click on nothing dimensions the stored item alone: a line and then the empty canvas gives the
// line's own dimension.
void dimension_tool_click(SketchEditor& e, std::optional<SketchItem> hit, float x, float y) {
  if (e.tool_picks.empty()) {
    if (hit) e.tool_picks.push_back(*hit);
    return;
  }
  const SketchItem first = e.tool_picks.front();
  // The pick is cleared before the outcome is known, so a pair without a dimension also starts
  // afresh.
  e.tool_picks.clear();
  auto request = dimension_for_picks(e, first, hit);
  if (!request) {
    set_tool_warning(e, i18n::ui("Pas de cote pour cette selection", "No dimension for this selection"));
    return;
  }
  const auto [kept, index] = add_dimension(e, std::move(*request));
  // An over-constraining dimension has become a reference, which has no value to type, so no entry
  // opens for it.
  if (kept) open_dimension_entry(e, index, x, y);
}

namespace {
bool signed_distance(const sketch::Constraint& c) {
  return std::holds_alternative<k::HorizontalDistance>(c) || std::holds_alternative<k::VerticalDistance>(c);
}
}  // namespace

// Horizontal and vertical distances carry a sign that tells which side the second point lies on,
// but they are shown without it. With -30 stored, typing 45 gives -45 and keeps the side, while
// typing -45 gives 45 and changes it.
double dimension_value_on_its_side(const sketch::Constraint& c, double typed) {
  if (!signed_distance(c) || sketch::dimension_value(c).value_or(0.0) >= 0.0) return typed;
  return -typed;
}

double shown_dimension_value(const sketch::Sketch& s, const sketch::Constraint& c) {
  const double v = sketch::dimension_value(c).value_or(0.0);
  if (signed_distance(c)) return std::abs(v);
  const auto* angle = std::get_if<k::Angle>(&c);
  if (!angle) return v;
  constexpr double pi = std::numbers::pi;
  const sketch::AngleCorner corner = sketch::angle_corner(s, angle->l1, angle->l2);
  // `w` is the same quantity as `m` in `angle_value_from_degrees`, brought into one turn. With
  // equal senses and -90 degrees stored, it is 270, and the result is |180 - 270| = 90. The angle
  // shown therefore lies between 0 and 180 degrees, whichever side is stored.
  double w = std::fmod(pi - (v + (corner.sense1 * corner.sense2 < 0.0 ? pi : 0.0)), 2.0 * pi);
  if (w < 0.0) w += 2.0 * pi;
  return std::abs(pi - w) * 57.29577951308232;
}

// An index that is past the list or names a constraint without a value leaves the editor
// untouched, including an entry already open.
void open_dimension_entry(SketchEditor& e, std::uint64_t index, float x, float y) {
  if (index >= e.sketch.constraints.size() || !sketch::is_dimensional(e.sketch.constraints[index])) return;
  // The field starts from the value as shown, not as stored, so committing it unedited goes
  // through the same conversions as a typed one.
  const double shown = shown_dimension_value(e.sketch, e.sketch.constraints[index]);
  e.focused_dimension = index;
  clear_selection(e.selection);
  e.scroll_constraints = true;
  e.entry = DimensionEntry{i18n::format_trimmed(shown), index, {x, y}, true};
}

namespace {

// The result points into `label_rects` and must be used before that list is rebuilt.
const LabelRect* label_of(const SketchEditor& e, std::uint64_t constraint) {
  for (const LabelRect& r : e.label_rects)
    if (r.constraint == constraint) return &r;
  return nullptr;
}

// The rectangle runs left, top, right, bottom, and is grown by 2 pixels on each side to make a
// small label easier to hit.
bool in_grown(const std::array<float, 4>& r, float x, float y) {
  return x >= r[0] - 2.0f && x <= r[2] + 2.0f && y >= r[1] - 2.0f && y <= r[3] + 2.0f;
}

}  // namespace

void take_entry_request(SketchEditor& e, const ViewRect& rect) {
  const std::optional<std::uint64_t> c = e.entry_request;
  // The request is taken off before it is served, so it opens at most one entry. The field starts
  // at the middle of the label, or of the viewport when the label has no rectangle.
  e.entry_request.reset();
  if (!c) return;
  if (const LabelRect* r = label_of(e, *c))
    return open_dimension_entry(e, *c, (r->rect[0] + r->rect[2]) / 2.0f, (r->rect[1] + r->rect[3]) / 2.0f);
  open_dimension_entry(e, *c, (rect[0] + rect[2]) / 2.0f, (rect[1] + rect[3]) / 2.0f);
}

ScreenPoint dimension_entry_position(const SketchEditor& e, const ViewRect& rect) {
  if (!e.entry) return {rect[0], rect[1]};
  ScreenPoint p{e.entry->at[0] + 10.0f, e.entry->at[1] + 10.0f};
  // Once the label has a rectangle, the field hangs from its lower right corner and follows it;
  // the stored position serves until then.
  if (const LabelRect* r = label_of(e, e.entry->constraint)) p = {r->rect[2] + 6.0f, r->rect[3] + 4.0f};
  // A viewport too small for the field keeps it at its top left corner.
  p[0] = std::max(std::min(p[0], rect[2] - 130.0f), rect[0]);
  // The lower bound is applied last so that it wins. `std::clamp` would not do here, because it
  // requires bounds in order, and a viewport less than 40 high would reverse them.
  p[1] = std::max(std::min(p[1], rect[3] - 40.0f), rect[1]);
  return p;
}

void commit_open_entry(SketchEditor& e) {
  if (!e.entry) return;
  // The entry is moved out and closed before the commit, so the commit runs with no entry open.
  // The index is then checked again, since the constraint may have left the list while the field
  // was open.
  const DimensionEntry entry = std::move(*e.entry);
  e.entry.reset();
  if (entry.constraint < e.sketch.constraints.size()) (void)commit_dimension_entry(e, entry.constraint, entry.text);
}

void cancel_open_entry(SketchEditor& e) { e.entry.reset(); }

// Pressing the dimension's own label, or dragging it, takes the focus from the field but must not
// lose the typed text, so the field asks for the focus back. Focus lost to anything else discards
// the entry.
void entry_focus_lost(SketchEditor& e, ScreenPoint at) {
  if (!e.entry) return;
  const std::uint64_t c = e.entry->constraint;
  bool own = e.label_drag && e.label_drag->constraint == c;
  // Going backwards takes the later rectangle first where labels overlap. The first hit settles
  // the matter, even if the entry's own label lies beneath it.
  for (auto r = e.label_rects.rbegin(); !own && r != e.label_rects.rend(); ++r)
    if (in_grown(r->rect, at[0], at[1])) {
      own = r->constraint == c;
      break;
    }
  if (own) e.entry->focus_request = true;
  else cancel_open_entry(e);
}

// Describes a drag that could start here: the constraint, the press in sketch coordinates and the
// label's shift at that moment. The search order matches `entry_focus_lost`, so both agree on
// which label is hit.
std::optional<LabelDrag> dimension_label_at(const SketchEditor& e, float x, float y, const ViewRect& rect) {
  for (auto r = e.label_rects.rbegin(); r != e.label_rects.rend(); ++r) {
    if (!in_grown(r->rect, x, y)) continue;
    // A stale index or a constraint without a dimension key ends the search; labels underneath are
    // not tried.
    if (r->constraint >= e.sketch.constraints.size()) return std::nullopt;
    const auto key = sketch::dimension_key(e.sketch.constraints[r->constraint]);
    if (!key) return std::nullopt;
    // A label that was never moved has no stored entry and starts from a zero shift.
    DVec2 shift{};
    for (const sketch::DimLabel& l : e.sketch.labels)
      if (l.key == *key) shift = l.shift;
    return LabelDrag{r->constraint, pointer_sketch_point(e, x, y, rect), shift};
  }
  return std::nullopt;
}

// True only with the select tool, when neither a handle, a label nor a sketch item claims the
// position.
bool empty_canvas_at(const SketchEditor& e, bool handle_taken, float x, float y, const ViewRect& rect) {
  if (e.tool != SketchTool::Select || handle_taken) return false;
  for (const auto& r : e.label_rects)
    if (in_grown(r.rect, x, y)) return false;
  const DVec2 at = pointer_sketch_point(e, x, y, rect);
  return !pick_sketch_item(e, at.x, at.y);
}

// Returns true while a label owns the drag, including the frame of the release, so the caller can
// withhold that movement from other uses. False means that no label was under the press.
bool label_drag_frame(SketchEditor& e, const ViewRect& rect, std::optional<ScreenPoint> position, bool drag_started,
                      std::optional<ScreenPoint> press, bool primary_down) {
  if (!e.label_drag) {
    if (!drag_started || !press) return false;
    // The label is looked up at the press and not at the current position, because the pointer has
    // already moved when a drag is recognised.
    e.label_drag = dimension_label_at(e, (*press)[0], (*press)[1], rect);
    if (!e.label_drag) return false;
  }
  const LabelDrag drag = *e.label_drag;
  // An unusable position, or a constraint that has left the list, skips the move but keeps the
  // drag until the button is released.
  if (position && std::isfinite((*position)[0]) && std::isfinite((*position)[1]) &&
      drag.constraint < e.sketch.constraints.size()) {
    const DVec2 p = pointer_sketch_point(e, (*position)[0], (*position)[1], rect);
    // The shift is rebuilt each frame from the values at the press, so errors do not add up. With
    // a shift of (2, 0), a press at (10, 5) and the pointer at (13, 9), it becomes (5, 4).
    sketch::set_label_shift(e.sketch, e.sketch.constraints[drag.constraint], drag.shift.x + p.x - drag.press.x,
                            drag.shift.y + p.y - drag.press.y);
  }
  // The drag ends after the move is applied, so the position at the release still counts.
  if (!primary_down) e.label_drag.reset();
  return true;
}

}  // namespace vx::app
