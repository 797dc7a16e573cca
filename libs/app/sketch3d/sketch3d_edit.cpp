/*
 * Turns clicks and commands of the 3D sketcher into edits of one Sketch3dEditState. A click goes
 * through sketch3d_tool_click to the current tool's handler, which gets or makes points with
 * point_for_click, adds curves and relations, then calls solve_and_report to move the points and
 * set the status. The sketch is saved on the undo stack before an edit, and a refused or abandoned
 * edit takes that snapshot back. Tools needing several clicks keep their progress in chain,
 * pending_center and pending_pick, which hold indexes or positions and must be cleared when the
 * sketch is swapped or renumbered.
 */
#include "app/sketch3d/sketch3d_edit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>

#include "app/sketch3d/sketch3d_hints.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "doc-model/records/vec3_ops.hpp"
#include "features/made/mappings.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "render/circle_samples.hpp"

namespace vx::app {
namespace {

using doc::Vec3;
namespace c3 = doc::constraint3d;

using doc::vec3::sub;
using doc::vec3::add;
using doc::vec3::scale;
using doc::vec3::dot;
using doc::vec3::cross;
using doc::vec3::length;
// A zero vector comes back as zero instead of being divided by its length, so callers can test the
// result's length to detect a missing direction.
Vec3 unit(const Vec3& a) {
  const double l = length(a);
  return l > 0.0 ? scale(a, 1.0 / l) : Vec3{};
}

// Indexes arrive from picks, the chain and the selection rather than from the sketch itself, so
// handlers pass them through this check or curve_at before indexing.
bool valid_point(const Sketch3dEditState& s, std::size_t i) { return i < s.sketch.points.size(); }
const doc::Curve3d* curve_at(const Sketch3dEditState& s, std::size_t i) {
  return i < s.sketch.curves.size() ? &s.sketch.curves[i] : nullptr;
}
bool is_kind(const Sketch3dEditState& s, std::size_t i, doc::Curve3dKind kind) {
  const doc::Curve3d* c = curve_at(s, i);
  return c && c->kind == kind;
}
// A point on an edge can still slide along it, so it does not count as immovable; the other anchor
// kinds do.
bool is_fixed_anchor(const doc::Point3d& p) {
  return p.anchor && !std::holds_alternative<doc::point_ref::OnEdge>(*p.anchor);
}

// Drops the newest snapshot; with `restore` it becomes the sketch again.
void pop_snapshot(Sketch3dEditState& s, bool restore) {
  // Pass false when the sketch is unchanged since the snapshot, true once a point or curve has
  // been added that must vanish again.
  if (s.undo.empty()) return;
  if (restore) s.sketch = std::move(s.undo.back());
  s.undo.pop_back();
}

void warn(Sketch3dEditState& s, std::string_view fr, std::string_view en) {
  set_sketch_status(s, i18n::ui(fr, en), StatusKind::Warn);
}
void inform(Sketch3dEditState& s, std::string_view fr, std::string_view en) {
  set_sketch_status(s, i18n::ui(fr, en), StatusKind::Neutral);
}

// False as well when no solve has run yet, so a true result guarantees that solve_report holds a
// value.
bool conflict(const Sketch3dEditState& s) {
  return s.solve_report && s.solve_report->status == solver::SolveStatus::OverConstrained;
}

// The points a relation moves: those it names, then those of the curves it names.
std::vector<std::size_t> relation_points(const doc::Sketch3dFeature& sketch, const doc::Constraint3d& constraint) {
  const doc::ElementRefs refs = doc::sketch3d_element_refs(constraint);
  std::vector<std::size_t> out(refs.points.begin(), refs.points.end());
  // A point shared by two named curves is listed twice, which does not matter to a test over all
  // of them.
  for (doc::Index c : refs.curves)
    if (c < sketch.curves.size())
      out.insert(out.end(), sketch.curves[c].points.begin(), sketch.curves[c].points.end());
  return out;
}

// Needs a solve_report, so it runs after conflict() has returned true. It looks for an unsatisfied
// relation whose points are all immovable, because then the cure is to detach one of them; if none
// is found, the general message is shown.
void classify_conflict(Sketch3dEditState& s) {
  const doc::Sketch3dFeature& sk = s.sketch;
  // Immovable means held by an anchor that does not slide or by a Fixed relation naming the point.
  auto pinned = [&](std::size_t p) {
    if (p >= sk.points.size()) return false;
    if (is_fixed_anchor(sk.points[p])) return true;
    return std::any_of(sk.relations.begin(), sk.relations.end(), [&](const doc::Relation3d& r) {
      const auto* f = std::get_if<c3::Fixed>(&r.constraint);
      return f && f->point == p;
    });
  };
  for (std::size_t index : s.solve_report->unsatisfied) {
    if (index >= sk.relations.size()) continue;
    const std::vector<std::size_t> points = relation_points(sk, sk.relations[index].constraint);
    // all_of is true for an empty list, so a relation without points would otherwise be reported
    // as lying on pinned ones.
    if (points.empty()) continue;
    if (std::all_of(points.begin(), points.end(), pinned)) {
      set_sketch_status(s,
                        i18n::ui("Conflit : la cote ne porte que sur des points accroches au modele ou fixes (pleins) ; "
                                 "detachez-en un pour qu'il puisse bouger",
                                 "Conflict: the dimension only involves points attached to the model or fixed "
                                 "(filled); detach one so it can move"),
                        StatusKind::Critical);
      return;
    }
  }
  set_sketch_status(s, i18n::ui("Cotes ou relations en conflit (en rouge)", "Conflicting dimensions or relations (in red)"),
                    StatusKind::Critical);
}

// Without Ctrl the item replaces the whole selection, even when it was already selected. With Ctrl
// it is removed if present and appended if not, so the selection keeps the order of picking, which
// later decides the order of a relation's operands.
void toggle_selected(Sketch3dEditState& s, const SketchSel& item, bool ctrl) {
  auto it = std::find(s.selection.begin(), s.selection.end(), item);
  if (!ctrl) s.selection = {item};
  else if (it != s.selection.end()) s.selection.erase(it);
  else s.selection.push_back(item);
}

// The selection item a pick names, when it names an element of the sketch.
std::optional<SketchSel> selection_item(const Sketch3dEditState& s, const std::optional<SketchHit>& hit) {
  // The index is checked against the current sketch, and hits on things that are not sketch
  // elements, such as guide points or model faces, give nothing.
  if (!hit) return std::nullopt;
  switch (hit->kind) {
    case SketchHitKind::SketchPoint:
      if (valid_point(s, hit->index)) return SketchSel{SketchSelKind::Point, hit->index};
      break;
    case SketchHitKind::SketchCurve:
      if (curve_at(s, hit->index)) return SketchSel{SketchSelKind::Curve, hit->index};
      break;
    case SketchHitKind::RelationLabel:
      if (hit->index < s.sketch.relations.size()) return SketchSel{SketchSelKind::Relation, hit->index};
      break;
    default: break;
  }
  return std::nullopt;
}

// A plain click on nothing clears the selection; with Ctrl held it is kept, so a missed click does
// not lose a selection built up item by item.
void select_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  const auto item = selection_item(s, click.hit);
  if (!item) {
    if (!click.ctrl) s.selection.clear();
    return;
  }
  toggle_selected(s, *item, click.ctrl);
}

// Keeps at most two items, because a measure is of one element or between two. With A and B
// selected, clicking C leaves just C, and clicking B again leaves just A.
void measure_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  const auto item = selection_item(s, click.hit);
  if (!item) {
    s.selection.clear();
    return;
  }
  if (auto it = std::find(s.selection.begin(), s.selection.end(), *item); it != s.selection.end()) {
    s.selection.erase(it);
    return;
  }
  if (s.selection.size() == 1) s.selection.push_back(*item);
  else s.selection = {*item};
}

// The snapshot is taken first because point_for_click may add to the sketch. An index below the
// old point count means the click landed on an existing point: nothing was added, so the snapshot
// is dropped without restoring.
void point_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  push_undo_snapshot(s);
  const std::size_t before = s.sketch.points.size();
  const auto p = point_for_click(s, click);
  if (!p || *p < before) {
    pop_snapshot(s, false);
    return;
  }
  s.selection = {{SketchSelKind::Point, *p}};
  solve_and_report(s);
}

// Opens a chain's snapshot on its first click; a first click that gives no point takes it back.
bool begin_chain_click(Sketch3dEditState& s) {
  // One snapshot covers a whole chain, so a single undo removes it all. The result tells the
  // caller whether this click opened it, and the stored curve count lets finish_chain see whether
  // the chain has produced a curve.
  if (!s.chain.empty()) return false;
  push_undo_snapshot(s);
  s.chain_start_curves = s.sketch.curves.size();
  return true;
}

// The first click stores a start point; each later one adds a line from the last point of the
// chain to the new one. A click on the last point ends the chain, and one on the first point
// closes the loop.
void line_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  const bool opened = begin_chain_click(s);
  // A guide hit means the pointer followed an axis from the last point, so the new line also gets
  // an AlongAxis relation that keeps it on that axis through the solve.
  const bool guide = click.hit && click.hit->kind == SketchHitKind::GuidePoint;
  const auto p = point_for_click(s, click);
  if (!p) {
    if (opened) pop_snapshot(s, false);
    return;
  }
  if (s.chain.empty()) {
    s.chain.push_back(*p);
    solve_and_report(s);
    return;
  }
  // The second click of a double-click lands on the point just placed; treating that as the end
  // avoids a line of zero length.
  if (*p == s.chain.back()) {
    finish_chain(s);
    return;
  }
  const doc::Index line = doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {s.chain.back(), *p});
  if (guide) doc::add_relation3d(s.sketch, c3::AlongAxis{line, click.hit->axis});
  // Once the loop is closed the chain is empty, so the next click takes a new snapshot and starts
  // a separate chain.
  if (*p == s.chain.front()) s.chain.clear();
  else s.chain.push_back(*p);
  solve_and_report(s);
}

// Just collects points; the curve is made by finish_chain, as the number of through points is not
// known before. A repeat of the last point is ignored so that a double-click does not store it
// twice, while going back to an earlier point is allowed.
void spline_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  const bool opened = begin_chain_click(s);
  const auto p = point_for_click(s, click);
  if (!p) {
    if (opened) pop_snapshot(s, false);
    return;
  }
  if (s.chain.empty() || s.chain.back() != *p) s.chain.push_back(*p);
}

// Arc (start, end, then a point on it) and the circle through three points.
void three_point_click(Sketch3dEditState& s, const Sketch3dClick& click, bool arc) {
  const bool opened = begin_chain_click(s);
  const auto p = point_for_click(s, click);
  if (!p) {
    if (opened) pop_snapshot(s, false);
    return;
  }
  // Three different points are needed, so a point already in the chain is ignored and the tool
  // keeps waiting.
  if (std::find(s.chain.begin(), s.chain.end(), *p) != s.chain.end()) return;
  s.chain.push_back(*p);
  if (s.chain.size() < 3) return;
  const auto& pts = s.sketch.points;
  if (std::any_of(s.chain.begin(), s.chain.end(), [&](std::size_t i) { return i >= pts.size(); })) {
    s.chain.pop_back();
    return;
  }
  const Vec3 a = pts[s.chain[0]].position, b = pts[s.chain[1]].position, c = pts[s.chain[2]].position;
  // The cross product is zero when the points lie on one line, where no circle passes through
  // them. Its length is twice the triangle's area, so the squared limit 1e-18 means an area of
  // 5e-10.
  const Vec3 n = cross(sub(b, a), sub(c, a));
  if (dot(n, n) < 1e-18) {
    warn(s, "Les trois points sont alignes", "The three points are collinear");
    // Just the last point leaves the chain, so the user can click another third point without
    // placing the first two again.
    s.chain.pop_back();
    return;
  }
  // The arc is clicked as start, end, point on it, but stored as start, point on it, end, hence
  // the order 0, 2, 1. The corner fillet stores its arc the same way.
  if (arc) doc::add_curve3d(s.sketch, doc::Curve3dKind::Arc, {s.chain[0], s.chain[2], s.chain[1]});
  else doc::add_curve3d(s.sketch, doc::Curve3dKind::Circle, {s.chain[0], s.chain[1], s.chain[2]});
  s.chain.clear();
  solve_and_report(s);
}

// Where a click lands: the picked element's position, else the pointer on the offset work plane.
std::optional<Vec3> click_position(const Sketch3dEditState& s, const Sketch3dClick& click) {
  // Unlike point_for_click this adds nothing to the sketch, so it can be used for a centre or to
  // test a shape before a snapshot is taken. Curve and label hits fall through to the plane
  // position, and a stale index gives no position.
  if (click.hit) switch (click.hit->kind) {
      case SketchHitKind::SketchPoint:
        if (valid_point(s, click.hit->index)) return s.sketch.points[click.hit->index].position;
        return std::nullopt;
      case SketchHitKind::TargetPoint:
        if (click.hit->index < s.point_targets.size()) return s.point_targets[click.hit->index].position;
        return std::nullopt;
      case SketchHitKind::SketchCurve:
      case SketchHitKind::RelationLabel: break;
      default: return click.hit->position;
    }
  return click.on_plane;
}

// Removes the part of d along n, which must have unit length: (3, 4, 5) with n = (0, 0, 1) gives
// (3, 4, 0).
Vec3 in_plane(const Vec3& d, const Vec3& n) { return sub(d, scale(n, dot(d, n))); }

// The vector turned about the unit axis by `angle` (Rodrigues).
Vec3 turned(const Vec3& v, const Vec3& axis, double angle) {
  // The axis must have unit length. The part of v along it is kept, so a turned point stays at the
  // same height: (2, 0, 1) turned a quarter about z gives (0, 2, 1).
  const double c = std::cos(angle), sn = std::sin(angle);
  return add(add(scale(v, c), scale(cross(axis, v), sn)), scale(axis, dot(axis, v) * (1.0 - c)));
}

// Corners must come in order around the outline, since side i joins corner i to the next one and
// the last wraps to the first. The four Perpendicular relations, one per corner, let the solver
// resize the shape while its corners stay square.
void add_rectangle_3d(Sketch3dEditState& s, const std::array<std::size_t, 4>& corners) {
  std::array<doc::Index, 4> sides{};
  for (std::size_t i = 0; i < 4; ++i)
    sides[i] = doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {corners[i], corners[(i + 1) % 4]});
  for (std::size_t i = 0; i < 4; ++i) doc::add_relation3d(s.sketch, c3::Perpendicular{sides[i], sides[(i + 1) % 4]});
}

void flat_rectangle(Sketch3dEditState& s) { warn(s, "Rectangle plat", "Flat rectangle"); }

// The two sides from a corner to the other: in the work plane along its axes when both lie at one
// height, else standing on the in-plane diagonal.
std::pair<Vec3, Vec3> rectangle_sides(const Sketch3dEditState& s, const Vec3& d) {
  // For d = (4, 3, 0) on the XY plane the sides are (4, 0, 0) and (0, 3, 0). For d = (3, 4, 2) the
  // rectangle stands up: one side is (3, 4, 0), of length 5, the other (0, 0, 2).
  const WorkPlaneFrame f = work_plane_frame(s.work_plane, s.plane_offset);
  const double h = dot(d, f.normal);
  if (std::abs(h) < 1e-6) return {scale(f.x_axis, dot(d, f.x_axis)), scale(f.y_axis, dot(d, f.y_axis))};
  return {in_plane(d, f.normal), scale(f.normal, h)};
}

// The first click keeps just a centre position, outside the sketch, so no snapshot is needed yet.
// The second gives one point of the circle, and two more are made by turning it, since a circle is
// stored as three points on it.
void circle_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  if (!s.pending_center) {
    s.pending_center = click_position(s, click);
    return;
  }
  push_undo_snapshot(s);
  const auto p = point_for_click(s, click);
  // From here a refusal restores the snapshot, because point_for_click may already have added a
  // point. The centre stays pending, so the user can click another radius.
  if (!p) return pop_snapshot(s, true);
  const Vec3 c = *s.pending_center;
  const Vec3 n = work_plane_frame(s.work_plane, s.plane_offset).normal;
  const Vec3 d = sub(s.sketch.points[*p].position, c);
  // Just the distance within the plane counts: a point straight above the centre would be turned
  // onto itself and give three equal points.
  if (length(in_plane(d, n)) < 1e-6) {
    pop_snapshot(s, true);
    return warn(s, "Rayon nul", "Zero radius");
  }
  // Turns of 120 and 240 degrees spread the points evenly, the best spacing for a circle through
  // three points. For centre 0 and a first point (2, 0, 0) on XY, the second is about (-1, 1.73,
  // 0).
  const doc::Index b = doc::add_point3d(s.sketch, add(c, turned(d, n, 2.0 * std::numbers::pi / 3.0)));
  const doc::Index e = doc::add_point3d(s.sketch, add(c, turned(d, n, 4.0 * std::numbers::pi / 3.0)));
  doc::add_curve3d(s.sketch, doc::Curve3dKind::Circle, {*p, b, e});
  s.pending_center.reset();
  solve_and_report(s);
}

}  // namespace

// Preview of what circle_click would make from the pending centre. It uses the same in-plane
// limit, so the outline is empty exactly where that click would be refused for a zero radius.
std::vector<Vec3> circle_tool_outline(const Sketch3dEditState& s, const Vec3& centre, const Vec3& cursor) {
  const Vec3 n = work_plane_frame(s.work_plane, s.plane_offset).normal;
  const Vec3 d = sub(cursor, centre);
  if (length(in_plane(d, n)) < 1e-6) return {};
  std::vector<Vec3> out;
  render::axis_circle_48(centre, n, d, 0, 48, out);
  return out;
}

namespace {

// The first click stores a corner in the chain under a fresh snapshot. The second builds the rest,
// and its size is tested before points are added, so a refusal leaves the first corner waiting and
// needs no restore.
void rectangle_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  if (s.chain.empty()) {
    const bool opened = begin_chain_click(s);
    const auto p = point_for_click(s, click);
    if (!p) {
      if (opened) pop_snapshot(s, true);
      return;
    }
    s.chain.push_back(*p);
    return;
  }
  if (!valid_point(s, s.chain[0])) return;
  const auto to = click_position(s, click);
  if (!to) return;
  const Vec3 a = s.sketch.points[s.chain[0]].position;
  // s1 and s2 add up to the vector from the first corner to the clicked one, so a + s1 + s2 is the
  // opposite corner.
  const auto [s1, s2] = rectangle_sides(s, sub(*to, a));
  if (length(s1) < 1e-6 || length(s2) < 1e-6) return flat_rectangle(s);
  const doc::Index b = doc::add_point3d(s.sketch, add(a, s1));
  // Going through point_for_click lets the opposite corner reuse an existing point or take an
  // anchor; the two other corners are computed and always new. The computed position is used if
  // the click gives no point.
  const auto opposite = point_for_click(s, click);
  const doc::Index c = opposite ? *opposite : doc::add_point3d(s.sketch, add(add(a, s1), s2));
  const doc::Index d = doc::add_point3d(s.sketch, add(a, s2));
  add_rectangle_3d(s, {s.chain[0], b, c, d});
  s.chain.clear();
  solve_and_report(s);
}

// The centre is a plain position and does not become a sketch point. Both clicks are resolved
// without touching the sketch, so the snapshot can wait until the size has been accepted.
void center_rectangle_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  if (!s.pending_center) {
    s.pending_center = click_position(s, click);
    return;
  }
  const auto to = click_position(s, click);
  if (!to) return;
  const Vec3 c = *s.pending_center;
  // Here the sides are half sides, measured from the centre. A corner clicked at (3, 2, 0) from it
  // gives corners at ±3 and ±2, a rectangle of 6 by 4.
  const auto [s1, s2] = rectangle_sides(s, sub(*to, c));
  if (length(s1) < 1e-6 || length(s2) < 1e-6) return flat_rectangle(s);
  push_undo_snapshot(s);
  std::array<std::size_t, 4> corners{};
  // The signs walk around the outline, as add_rectangle_3d requires; another order could make two
  // sides cross.
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (std::size_t i = 0; i < 4; ++i)
    corners[i] = doc::add_point3d(s.sketch, add(c, add(scale(s1, signs[i][0]), scale(s2, signs[i][1]))));
  add_rectangle_3d(s, corners);
  s.pending_center.reset();
  solve_and_report(s);
}

// Two clicks give the ends of one side, stored in the chain; the third gives the height. A
// repeated point is not stored, so the tool waits for a distinct second end.
void three_point_rectangle_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  if (s.chain.size() < 2) {
    const bool opened = begin_chain_click(s);
    const auto p = point_for_click(s, click);
    if (!p) {
      if (opened) pop_snapshot(s, true);
      return;
    }
    if (std::find(s.chain.begin(), s.chain.end(), *p) == s.chain.end()) s.chain.push_back(*p);
    return;
  }
  if (!valid_point(s, s.chain[0]) || !valid_point(s, s.chain[1])) return;
  const auto to = click_position(s, click);
  if (!to) return;
  const Vec3 a = s.sketch.points[s.chain[0]].position, b = s.sketch.points[s.chain[1]].position;
  const Vec3 w = unit(sub(b, a));
  const Vec3 cb = sub(*to, b);
  // Taking away the part along the first side leaves the perpendicular height, so the third click
  // need not be square to it. With a = (0, 0, 0), b = (4, 0, 0) and a click at (5, 3, 0), v is (0,
  // 3, 0) and the corners are (4, 3, 0) and (0, 3, 0).
  const Vec3 v = sub(cb, scale(w, dot(cb, w)));
  // If the first two points coincide, w is zero and v is the whole click vector, so the length of
  // w has to be tested as well.
  if (length(v) < 1e-6 || length(w) == 0.0) return flat_rectangle(s);
  const doc::Index c = doc::add_point3d(s.sketch, add(b, v));
  const doc::Index d = doc::add_point3d(s.sketch, add(a, v));
  add_rectangle_3d(s, {s.chain[0], s.chain[1], c, d});
  s.chain.clear();
  solve_and_report(s);
}

// The axis's base, then the start point: a helix about the work plane's normal with the defaults'
// pitch, turns, taper and hand.
void helix_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  // With no centre pending, a straight reference or a sketch line finishes the helix in one click.
  // Another click stores the base, and the start point then comes from a second click.
  if (!s.pending_center) {
    // On a straight reference curve or a sketch line the helix runs along it; elsewhere the click is its base.
    if (click.hit && click.hit->kind == SketchHitKind::EdgePoint && click.hit->index < s.curve_elements.size() &&
        s.curve_elements[click.hit->index].polyline.size() == 2) {
      // The helper may refuse and return without a curve, so the curve count is compared to decide
      // whether the snapshot is kept or dropped.
      push_undo_snapshot(s);
      const std::size_t curves = s.sketch.curves.size();
      helix_on_model_target(s, click.hit->index, click.hit->position);
      if (s.sketch.curves.size() == curves) return pop_snapshot(s, false);
      return solve_and_report(s);
    }
    // Both a hit along the line and one on its midpoint count, but the curve itself must be a
    // line, as an arc has no single direction to follow.
    if (click.hit && (click.hit->kind == SketchHitKind::CurvePoint || click.hit->kind == SketchHitKind::LineMidpoint) &&
        is_kind(s, click.hit->index, doc::Curve3dKind::Line)) {
      push_undo_snapshot(s);
      const std::size_t curves = s.sketch.curves.size();
      helix_along_line(s, click.hit->index, click.hit->position);
      if (s.sketch.curves.size() == curves) return pop_snapshot(s, false);
      return solve_and_report(s);
    }
    s.pending_center = click_position(s, click);
    return;
  }
  push_undo_snapshot(s);
  const auto start = point_for_click(s, click);
  if (!start) return pop_snapshot(s, true);
  const Vec3 c = *s.pending_center;
  const Vec3 n = work_plane_frame(s.work_plane, s.plane_offset).normal;
  // Measured within the plane, since the helix radius is the distance from its axis: a start point
  // straight above the base has none.
  if (length(in_plane(sub(s.sketch.points[*start].position, c), n)) < 1e-6) {
    pop_snapshot(s, true);
    return warn(s, "Rayon nul", "Zero radius");
  }
  const doc::Index base = doc::add_point3d(s.sketch, c);
  // The saved defaults are copied and their axis, followed line and direction replaced, so a helix
  // made earlier along a line does not tie this one to it.
  doc::Helix3d helix = s.helix_defaults;
  helix.axis = n;
  helix.along.reset();
  helix.reversed = false;
  doc::add_helix3d(s.sketch, base, *start, helix);
  s.pending_center.reset();
  solve_and_report(s);
}

// A click on a point tries the corner there at once. Otherwise the first line is kept in
// pending_pick and a second, different curve completes the pair; clicking the same line again just
// keeps it pending.
void corner_click(Sketch3dEditState& s, const Sketch3dClick& click, bool fillet) {
  const auto& hit = click.hit;
  if (hit && hit->kind == SketchHitKind::SketchPoint && valid_point(s, hit->index)) {
    s.pending_pick.reset();
    return corner_at_vertex(s, hit->index, fillet);
  }
  if (hit && hit->kind == SketchHitKind::SketchCurve && curve_at(s, hit->index)) {
    if (s.pending_pick && s.pending_pick->kind == SketchHitKind::SketchCurve && s.pending_pick->index != hit->index) {
      const std::size_t first = s.pending_pick->index;
      // The pick is cleared before the corner is tried, so after a refusal the next click starts a
      // new pair.
      s.pending_pick.reset();
      return corner_between_lines(s, first, hit->index, fillet);
    }
    if (is_kind(s, hit->index, doc::Curve3dKind::Line)) {
      s.pending_pick = hit;
      return inform(s, "Cliquez la seconde ligne", "Click the second line");
    }
  }
  s.pending_pick.reset();
  warn(s, "Cliquez deux lignes, ou leur sommet commun", "Click two lines, or their shared vertex");
}

// The first pick decides what can follow: an arc or circle is dimensioned at once, a point or line
// waits in pending_pick, and a label just selects its relation. The second pick then chooses
// between distance, length, angle and so on. Values are passed as 0.0, as add_dimension measures
// the real ones.
void dimension_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  enum class Picked { Nothing, Point, Line, Arc, Circle, Other, Label };
  auto classify = [&](const std::optional<SketchHit>& hit) {
    if (!hit) return Picked::Nothing;
    if (hit->kind == SketchHitKind::SketchPoint && valid_point(s, hit->index)) return Picked::Point;
    if (hit->kind == SketchHitKind::RelationLabel && hit->index < s.sketch.relations.size()) return Picked::Label;
    if (hit->kind == SketchHitKind::SketchCurve)
      if (const doc::Curve3d* c = curve_at(s, hit->index)) switch (c->kind) {
          case doc::Curve3dKind::Line: return Picked::Line;
          case doc::Curve3dKind::Arc: return Picked::Arc;
          case doc::Curve3dKind::Circle: return Picked::Circle;
          default: return Picked::Other;
        }
    return Picked::Nothing;
  };
  const Picked now = classify(click.hit);
  if (now == Picked::Label) {
    s.pending_pick.reset();
    s.selection = {{SketchSelKind::Relation, click.hit->index}};
    return;
  }
  // The pending pick is classified again against the present sketch, so an index that no longer
  // exists counts as no pick.
  const Picked before = classify(s.pending_pick);
  if (before != Picked::Point && before != Picked::Line) {
    s.pending_pick.reset();
    switch (now) {
      case Picked::Point: s.pending_pick = click.hit; return;
      case Picked::Line:
        s.pending_pick = click.hit;
        inform(s, "Cliquez une 2e ligne (angle), un point (distance), ou le vide / la meme ligne (longueur)",
               "Click a 2nd line (angle), a point (distance), or empty space / the same line (length)");
        return;
      // An arc gets a radius and a full circle a diameter.
      case Picked::Arc: return add_dimension(s, c3::Radius{click.hit->index, 0.0});
      case Picked::Circle: return add_dimension(s, c3::Diameter{click.hit->index, 0.0});
      case Picked::Other: return warn(s, "Cette courbe n'est pas cotable", "This curve cannot be dimensioned");
      default: return;
    }
  }
  const std::size_t first = s.pending_pick->index;
  s.pending_pick.reset();
  // After a point, another point gives a distance and a line gives the distance to that line.
  // Empty space, the same point or another kind of curve just drops the pick.
  if (before == Picked::Point) {
    if (now == Picked::Point && click.hit->index != first) add_dimension(s, c3::Distance{first, click.hit->index, 0.0});
    else if (now == Picked::Line) add_dimension(s, c3::PointLine{first, click.hit->index, 0.0});
    return;
  }
  // Empty space or the same line again means the line's own length, the one dimension that needs
  // no second element.
  if (now == Picked::Nothing || (now == Picked::Line && click.hit->index == first))
    add_dimension(s, c3::Length{first, 0.0});
  else if (now == Picked::Point) add_dimension(s, c3::PointLine{click.hit->index, first, 0.0});
  else if (now == Picked::Line) {
    // Parallel lines have a distance between them but no useful angle; lines that meet at an angle
    // have no single distance. The choice depends on the positions at the time of the click.
    if (lines_parallel(s, first, click.hit->index)) add_dimension(s, c3::LineLine{first, click.hit->index, 0.0});
    else add_dimension(s, c3::Angle{first, click.hit->index, 0.0});
  }
}

// The unset value of a dimension constraint, when it is one.
double* dimension_value(doc::Constraint3d& c) {
  // Found by the presence of a member called value of type double, so a new dimension type with
  // such a member is handled without a change here. Other relations give null. The pointer refers
  // into c and is valid as long as c holds the same alternative.
  return std::visit(
      [](auto& v) -> double* {
        if constexpr (requires { v.value; }) {
          if constexpr (std::is_same_v<std::remove_cvref_t<decltype(v.value)>, double>) return &v.value;
        }
        return nullptr;
      },
      c);
}

}  // namespace

// The normal follows from the axes by the right-hand rule, and the offset moves the origin along
// it. On XZ the normal is (0, -1, 0), so an offset of 5 moves the plane to y = -5; on XY it is (0,
// 0, 1).
WorkPlaneFrame work_plane_frame(const WorkPlane3d& plane, double offset) {
  WorkPlaneFrame f;
  if (plane.kind == WorkPlane3d::Kind::Base) {
    switch (plane.base) {
      case doc::BasePlane::XY: f.x_axis = {1, 0, 0}, f.y_axis = {0, 1, 0}; break;
      case doc::BasePlane::XZ: f.x_axis = {1, 0, 0}, f.y_axis = {0, 0, 1}; break;
      case doc::BasePlane::YZ: f.x_axis = {0, 1, 0}, f.y_axis = {0, 0, 1}; break;
    }
  } else {
    f.origin = plane.origin;
    f.x_axis = plane.x_axis;
    f.y_axis = plane.y_axis;
  }
  f.normal = unit(cross(f.x_axis, f.y_axis));
  f.origin = add(f.origin, scale(f.normal, offset));
  return f;
}

// Takes origin and axes from work_plane_frame, so the listed base planes cannot drift from the
// frames the tools use.
PlaneChoice base_plane_choice(doc::BasePlane base) {
  WorkPlane3d plane;
  plane.base = base;
  const WorkPlaneFrame frame = work_plane_frame(plane, 0.0);
  PlaneChoice choice;
  choice.origin = frame.origin;
  choice.x_axis = frame.x_axis;
  choice.y_axis = frame.y_axis;
  choice.base = base;
  return choice;
}

// A base plane is fully given by its enum value, so its origin and axes are not copied; a
// construction plane carries its own.
WorkPlane3d work_plane_of(const PlaneChoice& choice) {
  WorkPlane3d plane;
  if (choice.base) {
    plane.base = *choice.base;
    return plane;
  }
  plane.kind = WorkPlane3d::Kind::Construction;
  plane.name = choice.name;
  plane.feature = choice.feature;
  plane.origin = choice.origin;
  plane.x_axis = choice.x_axis;
  plane.y_axis = choice.y_axis;
  return plane;
}

// Construction planes are matched by their feature alone, so renaming or moving one does not make
// it a different plane.
bool is_plane_choice(const WorkPlane3d& plane, const PlaneChoice& choice) {
  if (choice.base) return plane.kind == WorkPlane3d::Kind::Base && plane.base == *choice.base;
  return plane.kind == WorkPlane3d::Kind::Construction && plane.feature == choice.feature;
}

// Gives the French and English text in that order, the order i18n::ui takes them. An empty pair
// comes back for a value outside the cases.
std::pair<std::string_view, std::string_view> sketch3d_tool_hint(doc::Sketch3dTool tool) {
  using T = doc::Sketch3dTool;
  switch (tool) {
    case T::Select:
      return {
          "Cliquez un point ou une courbe (Ctrl : ajouter) ; glissez un point libre pour le deplacer ; glissez dans le "
          "vide pour selectionner par rectangle (vers la droite : contenu, vers la gauche : touche) ; bouton droit : "
          "tourner la vue.",
          "Click a point or a curve (Ctrl: add); drag a free point to move it; drag in empty space to select with a "
          "rectangle (rightwards: enclosed, leftwards: crossed); right button: rotate the view."};
    case T::Point:
      return {"Cliquez sur le plan de travail, un sommet, une arete, un point ou un axe de construction.",
              "Click on the work plane, a vertex, an edge, a construction point or axis."};
    case T::Line:
      return {"Cliquez les points successifs ; Echap ou double-clic pour finir.",
              "Click successive points; Esc or double-click to finish."};
    case T::Arc:
      return {"Cliquez le debut, la fin puis un point de passage.",
              "Click the start, the end, then a point on the arc."};
    case T::Spline:
      return {"Cliquez les points de passage ; Entree, double-clic ou Echap pour finir.",
              "Click the through points; Enter, double-click or Esc to finish."};
    case T::Circle:
      return {"Cliquez le centre puis un point du cercle (dans le plan de travail).",
              "Click the center, then a point of the circle (in the work plane)."};
    case T::Circle3: return {"Cliquez trois points du cercle.", "Click three points of the circle."};
    case T::Rectangle:
      return {
          "Cliquez deux coins opposes : rectangle dans le plan de travail, ou debout s'ils ne sont pas a la meme "
          "hauteur.",
          "Click two opposite corners: a rectangle in the work plane, or standing if they are not at the same height."};
    case T::RectCenter:
      return {
          "Cliquez le centre puis un coin : dans le plan de travail, ou debout s'ils ne sont pas a la meme hauteur.",
          "Click the center, then a corner: in the work plane, or standing if they are not at the same height."};
    case T::Rect3:
      return {"Cliquez les deux extremites d'un cote, puis la hauteur.", "Click both ends of a side, then the height."};
    case T::Helix:
      return {
          "Cliquez un axe : ligne de l'esquisse, arete droite ou axe de construction ; l'helice le suit depuis le bout "
          "le plus proche du clic (pas = longueur / tours, diametre = 0,8 x longueur, comme la spire). Ailleurs : "
          "centre de la base puis point de depart, axe selon la normale du plan de travail.",
          "Click an axis: sketch line, straight edge or construction axis; the helix follows it from the end nearest "
          "the click (pitch = length / turns, diameter = 0.8 x length, like the coil). Elsewhere: base center then "
          "start point, axis along the work plane normal."};
    case T::Fillet:
      return {"Cliquez deux lignes (ou leur sommet commun) ; rayon / distance dans l'inspecteur.",
              "Click two lines (or their shared vertex); radius / distance in the inspector."};
    case T::Chamfer:
      return {"Cliquez deux lignes (ou leur sommet commun) ; rayon / distance dans l'inspecteur.",
              "Click two lines (or their shared vertex); radius / distance in the inspector."};
    case T::Dimension:
      return {
          "Ligne : longueur (ou 2e ligne : angle, ou point : distance) ; deux points : distance ; arc / cercle : rayon "
          "/ diametre.",
          "Line: length (or 2nd line: angle, or point: distance); two points: distance; arc / circle: radius / "
          "diameter."};
    case T::Include:
      return {
          "Cliquez une arete du modele ou une courbe d'une autre esquisse : elle est copiee dans l'esquisse "
          "(extremites liees aux sommets).",
          "Click a model edge or a curve of another sketch: it is copied into the sketch (ends tied to the vertices)."};
    case T::Project:
      return {
          "Fenetre Projection : cliquez la cible (face, plan ; le vide = plan de travail), puis les courbes a projeter "
          "(double-clic : toute l'esquisse) ; direction au plus pres, normale au plan de travail ou selon une ligne. "
          "Le resultat suit les elements.",
          "Project window: click the target (face, plane; empty space = work plane), then the curves to project "
          "(double-click: the whole sketch); closest, along the work plane normal or along a line. The result follows "
          "the elements."};
    case T::Intersect:
      return {
          "Fenetre Intersection : cliquez deux elements (faces, plans de construction ; le vide = plan de travail). "
          "Les courbes communes suivent les elements quand ils changent.",
          "Intersect window: click two elements (faces, construction planes; empty space = work plane). The common "
          "curves follow the elements when they change."};
    case T::Measure:
      return {"Cliquez un ou deux elements : les mesures s'affichent dans l'inspecteur.",
              "Click one or two items: measures are shown in the inspector."};
  }
  return {};
}

// Starts a session on another sketch: data is taken from the arguments, while snapping, corner
// size and helix defaults carry over from the previous session. Undo history, selection and
// half-made shapes are not carried over, as their indexes belong to the other sketch.
Sketch3dEditState init_sketch3d_edit_state(const Sketch3dEditState& previous, doc::Sketch3dFeature sketch,
                                           const render::OrbitCamera& camera, std::vector<PlaneChoice> planes,
                                           std::vector<PointTarget3d> targets, std::vector<CurveElement> curves,
                                           double model_size) {
  Sketch3dEditState s;
  s.sketch = std::move(sketch);
  s.planes = std::move(planes);
  s.point_targets = std::move(targets);
  s.curve_elements = std::move(curves);
  s.model_size = model_size;
  s.camera = camera;
  s.snap = previous.snap;
  s.corner_size = previous.corner_size;
  s.helix_defaults = previous.helix_defaults;
  const WorkPlane3d& wp = previous.work_plane;
  // A base plane always exists; a construction plane must still be among the offered ones. The
  // offset is taken over just with its plane, since it is a distance along that plane's normal.
  const bool survives = wp.kind == WorkPlane3d::Kind::Base ||
                        std::any_of(s.planes.begin(), s.planes.end(), [&](const PlaneChoice& p) { return is_plane_choice(wp, p); });
  if (survives) {
    s.work_plane = wp;
    s.plane_offset = previous.plane_offset;
  }
  // A session without a window reads the opening's status too.
  const auto [fr, en] = sketch3d_tool_hint(s.tool);
  s.status = i18n::ui(fr, en);
  return s;
}

// Builds a new string from the view before assigning, so text that points into the current status
// is handled too.
void set_sketch_status(Sketch3dEditState& s, std::string_view text, StatusKind kind) {
  s.status = std::string(text);
  s.status_kind = kind;
}

// Must be called before the first change of an edit, because the whole sketch is copied as it
// stands. Redo is cleared, since its entries continue from a state that this edit leaves.
void push_undo_snapshot(Sketch3dEditState& s) {
  s.undo.push_back(s.sketch);
  s.redo.clear();
}

// Clears what refers to elements by index or belongs to an unfinished shape. After an undo, redo
// or deletion those indexes could name other elements.
void reset_transient_inputs(Sketch3dEditState& s) {
  s.chain.clear();
  s.selection.clear();
  s.hover.reset();
  s.pending_center.reset();
  s.pending_pick.reset();
}

// The present sketch moves to the redo stack and the newest snapshot takes its place. The solve
// afterwards refreshes solve_report, which otherwise would still describe the sketch that was
// left.
bool sketch3d_undo(Sketch3dEditState& s) {
  if (s.undo.empty()) return false;
  s.redo.push_back(std::move(s.sketch));
  s.sketch = std::move(s.undo.back());
  s.undo.pop_back();
  reset_transient_inputs(s);
  solve_and_report(s);
  return true;
}

bool sketch3d_redo(Sketch3dEditState& s) {
  if (s.redo.empty()) return false;
  // Pushed directly and not through push_undo_snapshot, which would clear the redo entries still
  // to be replayed.
  s.undo.push_back(std::move(s.sketch));
  s.sketch = std::move(s.redo.back());
  s.redo.pop_back();
  reset_transient_inputs(s);
  solve_and_report(s);
  return true;
}

// Tells the solver which points may not move freely, runs it on the sketch in place and keeps the
// report; a conflict sets the status, a success leaves it alone. The held point, if given, stays
// where it is for this solve.
void solve_and_report(Sketch3dEditState& s, std::optional<std::size_t> held) {
  doc::Sketch3dFeature& sk = s.sketch;
  const std::size_t n = sk.points.size();
  // Points of curves made by a link follow model elements, so the solver must not pull them away.
  // The range checks skip references to curves or points that do not exist.
  std::vector<bool> pinned(n, false);
  for (const doc::Link3d& link : sk.links)
    for (doc::Index c : link.curves)
      if (c < sk.curves.size())
        for (doc::Index p : sk.curves[c].points)
          if (p < n) pinned[p] = true;
  std::vector<std::optional<std::vector<features::Point3>>> slides(n);
  for (std::size_t i = 0; i < n; ++i) {
    const doc::Point3d& p = sk.points[i];
    // An anchored point is pinned. One anchored on an edge also gets that edge's polyline in
    // slides below, the path it may move along.
    if (p.anchor || (held && *held == i)) pinned[i] = true;
    const auto* on_edge = p.anchor ? std::get_if<doc::point_ref::OnEdge>(&*p.anchor) : nullptr;
    // A held point gets no slide even on an edge, as it has to stay exactly where the drag put it.
    if (!on_edge || (held && *held == i)) continue;
    // The edge is matched by both its faces and its hint, because two faces can share more than
    // one edge. If no listed curve matches, the point has no slide and is just pinned.
    for (const CurveElement& e : s.curve_elements)
      if (e.edge && e.edge->faces == on_edge->edge.faces && e.edge->hint == on_edge->edge.hint) {
        std::vector<features::Point3> line;
        for (const Vec3& v : e.polyline) line.push_back({v[0], v[1], v[2]});
        slides[i] = std::move(line);
        break;
      }
  }
  s.solve_report = features::solve_sketch3d_points(sk, pinned, slides);
  if (conflict(s)) classify_conflict(s);
}

// Used while dragging: it first solves with the point held under the pointer. If that conflicts,
// the positions and status from before are put back and a free solve runs, which may move the
// dragged point to where the relations allow it.
void solve_holding_point(Sketch3dEditState& s, std::size_t point) {
  // Copied before the solve because solving moves the points in place and a conflict overwrites
  // the status.
  doc::Sketch3dFeature dragged = s.sketch;
  std::string status = s.status;
  const StatusKind kind = s.status_kind;
  solve_and_report(s, point);
  if (!conflict(s)) return;
  // The held solve's conflict is not the sketch's: only the free solve may speak of one.
  s.sketch = std::move(dragged);
  set_sketch_status(s, status, kind);
  solve_and_report(s);
}

// Ends a shape in progress. A spline of two or more valid points becomes a curve here; a chain
// that has made no curve is undone with its loose points; a line chain with at least one segment
// is kept as it is.
void finish_chain(Sketch3dEditState& s) {
  if (!s.chain.empty()) {
    const bool valid = std::all_of(s.chain.begin(), s.chain.end(), [&](std::size_t i) { return valid_point(s, i); });
    if (s.tool == Tool3::Spline && s.chain.size() >= 2 && valid) {
      doc::add_curve3d(s.sketch, doc::Curve3dKind::Spline, {s.chain.begin(), s.chain.end()});
      solve_and_report(s);
    } else if (s.sketch.curves.size() == s.chain_start_curves) {
      // With the curve count unchanged since the chain began, the newest snapshot is the one the
      // chain opened, so restoring it removes a lone start point or the two points of an
      // unfinished arc.
      pop_snapshot(s, true);
    }
  }
  s.chain.clear();
  s.pending_center.reset();
  s.pending_pick.reset();
}

void set_sketch3d_tool(Sketch3dEditState& s, Tool3 tool, std::string_view hint) {
  // Has to come before s.tool changes, as finish_chain reads the old tool to decide whether the
  // chain becomes a spline.
  finish_chain(s);
  if (s.link_window) close_link_window(s, true);
  s.tool = tool;
  // Set before the corner is tried, so a refusal or conflict message from it replaces the hint and
  // not the other way round.
  set_sketch_status(s, hint, StatusKind::Neutral);
  // A corner tool chosen with its corner already selected makes that corner at once.
  if (tool == Tool3::Fillet || tool == Tool3::Chamfer) {
    const bool fillet = tool == Tool3::Fillet;
    const auto& sel = s.selection;
    if (sel.size() == 1 && sel[0].kind == SketchSelKind::Point) {
      corner_at_vertex(s, sel[0].index, fillet);
    } else if (sel.size() == 2 && sel[0].kind == SketchSelKind::Curve && sel[1].kind == SketchSelKind::Curve) {
      // The indexes are copied out because sel refers to the live selection, which making the
      // corner clears.
      const std::size_t first = sel[0].index, second = sel[1].index;
      corner_between_lines(s, first, second, fillet);
    }
  }
  if (tool == Tool3::Intersect || tool == Tool3::Project)
    s.link_window = fresh_link_window(s, tool == Tool3::Intersect ? LinkMode::Intersect : LinkMode::Project);
}

void add_relation_unique(Sketch3dEditState& s, const doc::Constraint3d& constraint) {
  for (const doc::Relation3d& r : s.sketch.relations)
    if (r.constraint == constraint) return;
  doc::add_relation3d(s.sketch, constraint);
}

// Adds the relation that keeps a new point on the curve it was clicked on. A point that already
// defines the curve lies on it, so a relation there would be redundant. Splines and helices get
// none, and the midpoint relation exists for lines alone.
void attach_to_curve(Sketch3dEditState& s, doc::Index point, CurveSnap snap, std::size_t curve) {
  const doc::Curve3d* c = curve_at(s, curve);
  if (snap == CurveSnap::None || !c || std::find(c->points.begin(), c->points.end(), point) != c->points.end()) return;
  if (snap == CurveSnap::OnCurve) {
    if (c->kind == doc::Curve3dKind::Line || c->kind == doc::Curve3dKind::Arc || c->kind == doc::Curve3dKind::Circle)
      add_relation_unique(s, c3::PointOnCurve{point, curve});
  } else if (c->kind == doc::Curve3dKind::Line) {
    add_relation_unique(s, c3::Midpoint{point, curve});
  }
}

// Finds or makes the sketch point for a click, and may add points and relations, so callers take
// their snapshot first. Picking an existing point returns its index, which is how curves come to
// share a vertex. Without a result the sketch is unchanged.
std::optional<std::size_t> point_for_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  doc::Sketch3dFeature& sk = s.sketch;
  if (click.hit) {
    const SketchHit& hit = *click.hit;
    switch (hit.kind) {
      case SketchHitKind::SketchPoint:
        if (valid_point(s, hit.index)) return hit.index;
        return std::nullopt;
      case SketchHitKind::TargetPoint: {
        if (hit.index >= s.point_targets.size()) return std::nullopt;
        const PointTarget3d& t = s.point_targets[hit.index];
        // A model vertex used before is found by its anchor, so two lines ending on it share one
        // point instead of having two at the same place.
        for (std::size_t i = 0; i < sk.points.size(); ++i)
          if (sk.points[i].anchor == t.anchor) return i;
        return doc::add_point3d(sk, t.position, t.anchor);
      }
      case SketchHitKind::CurvePoint:
      case SketchHitKind::LineMidpoint: {
        const doc::Index p = doc::add_point3d(sk, hit.position);
        attach_to_curve(s, p, hit.kind == SketchHitKind::CurvePoint ? CurveSnap::OnCurve : CurveSnap::LineMidpoint, hit.index);
        return p;
      }
      case SketchHitKind::EdgePoint: {
        // On a model edge the point stays on it; on an axis or another sketch's curve it is free.
        const CurveElement* e = hit.index < s.curve_elements.size() ? &s.curve_elements[hit.index] : nullptr;
        // The ratio stored in the anchor says how far along the edge the point lies.
        if (e && e->edge) return doc::add_point3d(sk, hit.position, doc::point_ref::OnEdge{*e->edge, hit.ratio});
        return doc::add_point3d(sk, hit.position);
      }
      case SketchHitKind::GuidePoint:
      case SketchHitKind::ModelFace:
      case SketchHitKind::PlaneSquare: return doc::add_point3d(sk, hit.position);
      case SketchHitKind::SketchCurve:
      case SketchHitKind::RelationLabel: break;
    }
  }
  // Reached without a hit, or with one on a curve or label as a whole, which names no exact
  // position. The pointer's place on the work plane is then used, if there is one.
  if (!click.on_plane) return std::nullopt;
  return doc::add_point3d(sk, *click.on_plane);
}

// Only picks the handler; snapshots, solving and messages are left to each, as they differ on when
// the sketch is first changed.
void sketch3d_tool_click(Sketch3dEditState& s, const Sketch3dClick& click) {
  switch (s.tool) {
    case Tool3::Select: return select_click(s, click);
    case Tool3::Point: return point_click(s, click);
    case Tool3::Line: return line_click(s, click);
    case Tool3::Spline: return spline_click(s, click);
    case Tool3::Arc: return three_point_click(s, click, true);
    case Tool3::Circle3: return three_point_click(s, click, false);
    case Tool3::Circle: return circle_click(s, click);
    case Tool3::Helix: return helix_click(s, click);
    case Tool3::Fillet: return corner_click(s, click, true);
    case Tool3::Chamfer: return corner_click(s, click, false);
    case Tool3::Rectangle: return rectangle_click(s, click);
    case Tool3::RectCenter: return center_rectangle_click(s, click);
    case Tool3::Rect3: return three_point_rectangle_click(s, click);
    case Tool3::Dimension: return dimension_click(s, click);
    case Tool3::Measure: return measure_click(s, click);
    default: return;  // the other tools are refused when chosen
  }
}

// Sorts the selection by kind and keeps the order of picking within each list. Splines, helices,
// relations and indexes that no longer exist are counted in others, which makes the fit tests
// refuse a mixed selection.
Sketch3dSelectionSummary selection_summary(const Sketch3dEditState& s) {
  Sketch3dSelectionSummary out;
  for (const SketchSel& item : s.selection) {
    if (item.kind == SketchSelKind::Point && valid_point(s, item.index)) out.points.push_back(item.index);
    else if (item.kind == SketchSelKind::Curve && is_kind(s, item.index, doc::Curve3dKind::Line))
      out.lines.push_back(item.index);
    else if (item.kind == SketchSelKind::Curve &&
             (is_kind(s, item.index, doc::Curve3dKind::Arc) || is_kind(s, item.index, doc::Curve3dKind::Circle)))
      out.circular.push_back(item.index);
    else ++out.others;
  }
  return out;
}

namespace {

struct GeoText {
  std::string_view hint_fr, hint_en, name_fr, name_en;
};

GeoText geo_text(RelationKind kind) {
  switch (kind) {
    case RelationKind::HorizontalVertical:
      return {"Une ligne ou deux points (selon l'orientation)", "A line or two points (by orientation)",
              "Horizontale / verticale", "Horizontal / vertical"};
    case RelationKind::Coincident:
      return {"Deux points, ou un point et une courbe", "Two points, or a point and a curve", "Coincidence", "Coincident"};
    case RelationKind::Tangent:
      return {"Un cercle et une ligne, ou deux cercles", "A circle and a line, or two circles", "Tangente", "Tangent"};
    case RelationKind::Equal: return {"Deux lignes ou deux cercles", "Two lines or two circles", "Egale", "Equal"};
    case RelationKind::Parallel: return {"Deux lignes", "Two lines", "Parallele", "Parallel"};
    case RelationKind::Perpendicular: return {"Deux lignes", "Two lines", "Perpendiculaire", "Perpendicular"};
    case RelationKind::Fix: return {"Des points ou des lignes", "Points or lines", "Fixe / libre", "Fix / unfix"};
    case RelationKind::Midpoint: return {"Un point et une ligne", "A point and a line", "Milieu", "Midpoint"};
    case RelationKind::Concentric:
      return {"Deux cercles, ou un point et un cercle", "Two circles, or a point and a circle", "Concentrique",
              "Concentric"};
    case RelationKind::Collinear: return {"Deux lignes", "Two lines", "Colineaire", "Collinear"};
    case RelationKind::Symmetric:
      return {"Deux points et une ligne (axe)", "Two points and a line (axis)", "Symetrie", "Symmetry"};
  }
  return {};
}

}  // namespace

// Counts must match exactly for most kinds, since an extra element would leave it unclear what to
// relate. Coincident, for example, takes two points, or one point with a single line, arc or
// circle.
bool geo_selection_fits(const Sketch3dEditState& s, RelationKind kind) {
  const Sketch3dSelectionSummary sel = selection_summary(s);
  if (sel.others != 0) return false;
  const std::size_t p = sel.points.size(), l = sel.lines.size(), r = sel.circular.size();
  switch (kind) {
    case RelationKind::HorizontalVertical: return l >= 1 && p == 0 && r == 0;
    case RelationKind::Coincident: return (p == 2 && l == 0 && r == 0) || (p == 1 && l + r == 1);
    case RelationKind::Tangent: return p == 0 && ((l == 1 && r == 1) || (l == 0 && r == 2));
    case RelationKind::Equal: return p == 0 && ((l == 2 && r == 0) || (l == 0 && r == 2));
    case RelationKind::Parallel:
    case RelationKind::Perpendicular:
    case RelationKind::Collinear: return l == 2 && p == 0 && r == 0;
    case RelationKind::Fix: return p >= 1 && l == 0 && r == 0;
    case RelationKind::Midpoint: return p == 1 && l == 1 && r == 0;
    case RelationKind::Concentric: return (r == 2 && p == 0 && l == 0) || (p == 1 && r == 1 && l == 0);
    case RelationKind::Symmetric: return p == 2 && l == 1 && r == 0;
  }
  return false;
}

// Checks the selection first, which is what makes the fixed indexes into the lists below valid. If
// the selection does not fit, the kind's hint is shown as a warning and nothing is saved for undo.
void apply_geo_relation(Sketch3dEditState& s, RelationKind kind) {
  const GeoText text = geo_text(kind);
  if (!geo_selection_fits(s, kind)) return warn(s, text.hint_fr, text.hint_en);
  const Sketch3dSelectionSummary sel = selection_summary(s);
  push_undo_snapshot(s);
  auto& rel = s.sketch.relations;
  switch (kind) {
    case RelationKind::HorizontalVertical:
      for (std::size_t line : sel.lines) {
        const doc::Curve3d& c = s.sketch.curves[line];
        if (c.points.size() != 2 || !valid_point(s, c.points[0]) || !valid_point(s, c.points[1])) continue;
        const Vec3 d = unit(sub(s.sketch.points[c.points[1]].position, s.sketch.points[c.points[0]].position));
        // Picks the coordinate axis nearest to the line by its largest component. A direction of
        // (3, 4, 0) gives axis 1; at a tie the later axis wins, and a line without length gets
        // axis 2.
        std::uint8_t axis = 2;
        if (length(d) > 0.0) {
          axis = 0;
          for (std::uint8_t k = 1; k < 3; ++k)
            if (std::abs(d[k]) >= std::abs(d[axis])) axis = k;
        }
        add_relation_unique(s, c3::AlongAxis{line, axis});
      }
      break;
    case RelationKind::Coincident:
      // Two points are made to coincide; one point with a curve is put on that curve, whichever of
      // the two lists holds it.
      if (sel.points.size() == 2) add_relation_unique(s, c3::Coincident{sel.points[0], sel.points[1]});
      else add_relation_unique(s, c3::PointOnCurve{sel.points[0], sel.lines.empty() ? sel.circular[0] : sel.lines[0]});
      break;
    case RelationKind::Tangent:
    case RelationKind::Equal: {
      // Lines go first, so a line with a circle always gives the line as first operand, whatever
      // the order of picking.
      std::vector<std::size_t> list = sel.lines;
      list.insert(list.end(), sel.circular.begin(), sel.circular.end());
      if (kind == RelationKind::Tangent) add_relation_unique(s, c3::Tangent{list[0], list[1]});
      else add_relation_unique(s, c3::Equal{list[0], list[1]});
      break;
    }
    case RelationKind::Parallel: add_relation_unique(s, c3::Parallel{sel.lines[0], sel.lines[1]}); break;
    case RelationKind::Perpendicular: add_relation_unique(s, c3::Perpendicular{sel.lines[0], sel.lines[1]}); break;
    case RelationKind::Collinear: add_relation_unique(s, c3::Collinear{sel.lines[0], sel.lines[1]}); break;
    case RelationKind::Fix: {
      // Works as a switch: if all selected points are fixed they are freed, otherwise those not
      // yet fixed become so. With points 2 and 5 selected and just 2 fixed, the first use fixes 5
      // and the next frees both.
      const std::vector<std::size_t> already = doc::fixed_element_ids(sel.points, rel);
      if (already.size() == sel.points.size()) {
        std::erase_if(rel, [&](const doc::Relation3d& r) {
          const auto* f = std::get_if<c3::Fixed>(&r.constraint);
          return f && std::find(already.begin(), already.end(), f->point) != already.end();
        });
      } else {
        for (std::size_t p : sel.points)
          if (std::find(already.begin(), already.end(), p) == already.end())
            doc::add_relation3d(s.sketch, c3::Fixed{p, s.sketch.points[p].position});
      }
      break;
    }
    case RelationKind::Midpoint: add_relation_unique(s, c3::Midpoint{sel.points[0], sel.lines[0]}); break;
    case RelationKind::Concentric:
      if (sel.points.size() == 1) add_relation_unique(s, c3::AtCenter{sel.points[0], sel.circular[0]});
      else add_relation_unique(s, c3::Concentric{sel.circular[0], sel.circular[1]});
      break;
    case RelationKind::Symmetric:
      add_relation_unique(s, c3::Symmetric{sel.points[0], sel.points[1], sel.lines[0]});
      break;
  }
  solve_and_report(s);
  // On a conflict solve_and_report has already set a critical message, which the relation's name
  // must not replace.
  if (!conflict(s)) inform(s, text.name_fr, text.name_en);
}

// Unlike the Fix relation, which switches, this sets one given state. Anchored points are left
// out, since their place comes from the model.
void fix_points(Sketch3dEditState& s, bool fix) {
  // A selected curve fixes or frees its points with the points picked alone.
  std::vector<std::size_t> points;
  for (std::size_t p : selected_points(s))
    if (valid_point(s, p) && !s.sketch.points[p].anchor) points.push_back(p);
  if (points.empty()) return;
  push_undo_snapshot(s);
  // Old Fixed relations go first in both cases. When fixing, each point then gets exactly one, at
  // its present position, and not a second next to an older one.
  std::erase_if(s.sketch.relations, [&](const doc::Relation3d& r) {
    const auto* f = std::get_if<c3::Fixed>(&r.constraint);
    return f && std::find(points.begin(), points.end(), f->point) != points.end();
  });
  if (fix)
    for (std::size_t p : points) doc::add_relation3d(s.sketch, c3::Fixed{p, s.sketch.points[p].position});
  solve_and_report(s);
}

// The cross product of two unit vectors has the sine of their angle as length, so 0.001 allows
// about 0.06 degrees. Lines that run in opposite directions count as parallel too. An index that
// is not a valid line gives false.
bool lines_parallel(const Sketch3dEditState& s, std::size_t a, std::size_t b) {
  auto direction = [&](std::size_t i) -> std::optional<Vec3> {
    const doc::Curve3d* c = curve_at(s, i);
    if (!c || c->kind != doc::Curve3dKind::Line || c->points.size() != 2 || !valid_point(s, c->points[0]) ||
        !valid_point(s, c->points[1]))
      return std::nullopt;
    return unit(sub(s.sketch.points[c->points[1]].position, s.sketch.points[c->points[0]].position));
  };
  const auto da = direction(a), db = direction(b);
  return da && db && length(cross(*da, *db)) < 0.001;
}

// Builds the constraint with 0.0 as its value, to be filled in by add_dimension. An exact match is
// required, and nothing is returned when the selection does not suit the kind.
std::optional<doc::Constraint3d> dimension_from_selection(const Sketch3dEditState& s, DimensionTool kind) {
  const Sketch3dSelectionSummary sel = selection_summary(s);
  if (sel.others != 0) return std::nullopt;
  const std::size_t p = sel.points.size(), l = sel.lines.size(), r = sel.circular.size();
  switch (kind) {
    case DimensionTool::Length:
      if (l == 1 && p == 0 && r == 0) return c3::Length{sel.lines[0], 0.0};
      break;
    case DimensionTool::Distance:
      if (p == 2 && l == 0 && r == 0) return c3::Distance{sel.points[0], sel.points[1], 0.0};
      break;
    case DimensionTool::PointLine:
      if (p == 1 && l == 1 && r == 0) return c3::PointLine{sel.points[0], sel.lines[0], 0.0};
      break;
    case DimensionTool::LineLine:
      if (l == 2 && p == 0 && r == 0 && lines_parallel(s, sel.lines[0], sel.lines[1]))
        return c3::LineLine{sel.lines[0], sel.lines[1], 0.0};
      break;
    case DimensionTool::Angle:
      if (l == 2 && p == 0 && r == 0) return c3::Angle{sel.lines[0], sel.lines[1], 0.0};
      // A line alone is measured against the work plane's x axis. The offset is passed as 0
      // because it moves the origin without turning the axes.
      if (l == 1 && p == 0 && r == 0) return c3::AngleTo{sel.lines[0], work_plane_frame(s.work_plane, 0.0).x_axis, 0.0};
      break;
    case DimensionTool::Radius:
      if (r == 1 && p == 0 && l == 0) return c3::Radius{sel.circular[0], 0.0};
      break;
    case DimensionTool::Diameter:
      if (r == 1 && p == 0 && l == 0) return c3::Diameter{sel.circular[0], 0.0};
      break;
    case DimensionTool::Reference: break;
  }
  return std::nullopt;
}

// The value is measured from the present geometry, so a new dimension describes the sketch as it
// is and does not move it by itself. If it cannot be measured, nothing is added and no snapshot is
// taken.
void add_dimension(Sketch3dEditState& s, doc::Constraint3d constraint) {
  const auto measured = features::measure_relation3d(s.sketch, constraint);
  double* value = dimension_value(constraint);
  if (!measured || !value) return;
  *value = *measured;
  push_undo_snapshot(s);
  doc::add_relation3d(s.sketch, constraint);
  // Relations are appended, so the new one is the last; selecting it opens its value for editing.
  s.selection = {{SketchSelKind::Relation, s.sketch.relations.size() - 1}};
  s.pending_pick.reset();
  solve_and_report(s);
  inform(s, "Cote ajoutee : modifiez sa valeur dans l'inspecteur", "Dimension added: edit its value in the inspector");
}

bool one_dimension_selected(const Sketch3dEditState& s) {
  if (s.selection.size() != 1 || s.selection[0].kind != SketchSelKind::Relation ||
      s.selection[0].index >= s.sketch.relations.size())
    return false;
  // A copy, because dimension_value needs a constraint it could modify and the sketch is const
  // here.
  doc::Constraint3d constraint = s.sketch.relations[s.selection[0].index].constraint;
  return dimension_value(constraint) != nullptr;
}

void apply_dimension_command(Sketch3dEditState& s, DimensionTool kind) {
  // Reference switches an existing dimension between driving the geometry and just showing a
  // measure; the other kinds add a new one from the selection.
  if (kind == DimensionTool::Reference) {
    if (!one_dimension_selected(s))
      return warn(s, "Une cote selectionnee : bascule pilotante / reference",
                  "A selected dimension: toggles driving / reference");
    push_undo_snapshot(s);
    doc::Relation3d& r = s.sketch.relations[s.selection[0].index];
    const auto measured = features::measure_relation3d(s.sketch, r.constraint);
    const bool was_reference = r.driven;
    r.driven = !r.driven;
    // When a reference becomes driving again it takes the measured length. If it still held 10
    // while the line has since grown to 14, the solve would otherwise pull the line back to 10.
    if (was_reference && measured) *dimension_value(r.constraint) = *measured;
    solve_and_report(s);
    return;
  }
  if (auto constraint = dimension_from_selection(s, kind)) return add_dimension(s, std::move(*constraint));
  // Reached when the selection does not fit, so each kind says what it expects.
  switch (kind) {
    case DimensionTool::Length: return warn(s, "Un segment", "A line");
    case DimensionTool::Distance: return warn(s, "Deux points", "Two points");
    case DimensionTool::PointLine: return warn(s, "Un point et un segment", "A point and a line");
    case DimensionTool::LineLine: return warn(s, "Deux segments paralleles", "Two parallel lines");
    case DimensionTool::Angle:
      return warn(s, "Deux segments, ou un segment (angle avec l'axe X)", "Two lines, or one line (angle to the X axis)");
    case DimensionTool::Radius: return warn(s, "Un arc ou un cercle", "An arc or a circle");
    case DimensionTool::Diameter: return warn(s, "Un cercle", "A circle");
    case DimensionTool::Reference: return;
  }
}

// Cuts the corner where two lines meet. Both lines are shortened to new points on them, and an arc
// or a line joins these. All tests come before the snapshot, so a refusal leaves the sketch
// untouched.
void corner_at_vertex(Sketch3dEditState& s, std::size_t vertex, bool fillet) {
  struct AtVertex {
    std::size_t curve, slot, other;
  };
  std::vector<AtVertex> lines;
  for (std::size_t c = 0; c < s.sketch.curves.size(); ++c) {
    const doc::Curve3d& curve = s.sketch.curves[c];
    if (curve.kind != doc::Curve3dKind::Line || curve.points.size() != 2) continue;
    // slot remembers which end of the line lies on the vertex, so that this end can be re-pointed
    // later; other is the far end, which gives the direction.
    if (curve.points[0] == vertex) lines.push_back({c, 0, curve.points[1]});
    else if (curve.points[1] == vertex) lines.push_back({c, 1, curve.points[0]});
  }
  if (lines.size() != 2 || !valid_point(s, vertex) || !valid_point(s, lines[0].other) || !valid_point(s, lines[1].other))
    return warn(s, "Le sommet doit relier exactement deux lignes", "The vertex must join exactly two lines");
  const Vec3 v = s.sketch.points[vertex].position;
  const Vec3 a = sub(s.sketch.points[lines[0].other].position, v), b = sub(s.sketch.points[lines[1].other].position, v);
  const double la = length(a), lb = length(b);
  const Vec3 ua = unit(a), ub = unit(b);
  // The clamp is needed because rounding can bring the dot product of two unit vectors slightly
  // above 1, where acos has no result.
  const double theta = std::acos(std::clamp(dot(ua, ub), -1.0, 1.0));
  // Near 0 the lines lie on top of each other and near 180 degrees they form one straight line; in
  // both there is no corner to cut. The limits leave 0.001 radian on either side.
  if (theta < 0.001 || theta > 3.1405926535897932) return warn(s, "Lignes alignees", "Collinear lines");
  const double size = std::max(s.corner_size, 1e-9);
  // An arc of radius r touches both lines at r / tan(theta / 2) from the vertex. At 90 degrees and
  // size 5 that is 5; at 60 degrees it is about 8.66. A chamfer uses the size itself as the
  // distance on each line.
  const double back = fillet ? size / std::tan(theta / 2.0) : size;
  // Each line must be longer than what is cut off, so neither shrinks to nothing. The negated form
  // also refuses when a length is not a number.
  if (!(la > back && lb > back))
    return warn(s, "Valeur trop grande pour ces lignes", "Value too large for these lines");
  push_undo_snapshot(s);
  const doc::Index j = doc::add_point3d(s.sketch, add(v, scale(ua, back)));
  const doc::Index m = doc::add_point3d(s.sketch, add(v, scale(ub, back)));
  // Each line keeps its index and just gets a new end, so relations that name the line still refer
  // to it.
  s.sketch.curves[lines[0].curve].points[lines[0].slot] = j;
  s.sketch.curves[lines[1].curve].points[lines[1].slot] = m;
  if (fillet) {
    const Vec3 w = unit(add(ua, ub));
    // The arc's centre lies on the bisector at size / sin(theta / 2) from the vertex, and stepping
    // back by the radius gives the arc's middle. At 90 degrees and size 5 the centre is at 7.07
    // and the middle at 2.07.
    const doc::Index mid = doc::add_point3d(s.sketch, sub(add(v, scale(w, size / std::sin(theta / 2.0))), scale(w, size)));
    const doc::Index arc = doc::add_curve3d(s.sketch, doc::Curve3dKind::Arc, {j, mid, m});
    // Tangency to both lines and the radius keep the fillet in shape when the solver moves the
    // lines later.
    doc::add_relation3d(s.sketch, c3::Tangent{lines[0].curve, arc});
    doc::add_relation3d(s.sketch, c3::Tangent{lines[1].curve, arc});
    doc::add_relation3d(s.sketch, c3::Radius{arc, size});
    // Other curves, such as an arc ending here, may still use the vertex, so it is deleted just
    // when none does. The test has to follow the re-pointing of the two lines.
    const bool used = std::any_of(s.sketch.curves.begin(), s.sketch.curves.end(), [&](const doc::Curve3d& c) {
      return std::find(c.points.begin(), c.points.end(), vertex) != c.points.end();
    });
    if (!used) doc::delete_sketch3d_elements(s.sketch, {}, {vertex}, {});
  } else {
    doc::add_curve3d(s.sketch, doc::Curve3dKind::Line, {j, m});
    // The chamfer keeps the old vertex as a point on both lines, since its two distances are
    // measured from there.
    doc::add_relation3d(s.sketch, c3::PointOnCurve{vertex, lines[0].curve});
    doc::add_relation3d(s.sketch, c3::Distance{vertex, j, size});
    doc::add_relation3d(s.sketch, c3::PointOnCurve{vertex, lines[1].curve});
    doc::add_relation3d(s.sketch, c3::Distance{vertex, m, size});
  }
  s.selection.clear();
  // A refusal of an earlier pick no longer holds once the corner is made: the tool's hint again.
  if (s.status_kind == StatusKind::Warn) {
    const auto [fr, en] = sketch3d_tool_hint(s.tool);
    set_sketch_status(s, i18n::ui(fr, en), StatusKind::Neutral);
  }
  solve_and_report(s);
}

// Lines that already share a point go straight to corner_at_vertex. Otherwise they are extended or
// trimmed to their crossing, their two nearest ends are merged into one point there, and the
// corner is cut at that point.
void corner_between_lines(Sketch3dEditState& s, std::size_t first, std::size_t second, bool fillet) {
  if (first >= s.sketch.curves.size() || second >= s.sketch.curves.size()) return;
  const doc::Curve3d& f = s.sketch.curves[first];
  const doc::Curve3d& g = s.sketch.curves[second];
  if (f.kind != doc::Curve3dKind::Line || g.kind != doc::Curve3dKind::Line)
    return warn(s, "Deux lignes attendues", "Two lines expected");
  for (doc::Index p : f.points)
    if (std::find(g.points.begin(), g.points.end(), p) != g.points.end()) return corner_at_vertex(s, p, fillet);
  if (f.points.size() != 2 || g.points.size() != 2) return;
  for (doc::Index p : {f.points[0], f.points[1], g.points[0], g.points[1]})
    if (!valid_point(s, p)) return;
  const auto& pts = s.sketch.points;
  const Vec3 p0 = pts[f.points[0]].position, p1 = pts[f.points[1]].position;
  const Vec3 q0 = pts[g.points[0]].position, q1 = pts[g.points[1]].position;
  const Vec3 d1 = sub(p1, p0), d2 = sub(q1, q0), n = cross(d1, d2);
  const double l = std::max(length(d1), length(d2));
  // The length of n grows with both lines, so the limit is scaled by the longer one squared and
  // the test does not depend on the sketch's size.
  if (length(n) < 1e-9 * l * l) return warn(s, "Lignes paralleles", "Parallel lines");
  // Position of the crossing along the first line, 0 at p0 and 1 at p1; values outside mean
  // extending it. For p0 = (0, 0, 0), p1 = (2, 0, 0), q0 = (5, 1, 0) and q1 = (5, 3, 0), u is 40 /
  // 16 = 2.5 and x is (5, 0, 0).
  const double u = dot(cross(sub(q0, p0), d2), n) / dot(n, n);
  const Vec3 x = add(p0, scale(d1, u));
  // In space two lines can pass without meeting. Since x lies on the first line, its distance to
  // the second shows whether they really cross.
  const double off = length(cross(sub(x, q0), d2)) / std::max(length(d2), 1e-300);
  if (off > std::max(l, 1.0) * 1e-6)
    return warn(s, "Les lignes ne se coupent pas (non coplanaires)", "The lines do not intersect (not coplanar)");
  // The end nearer to the crossing moves there and the far end stays; with equal distances the
  // first end moves. In the example above the ends are p1 and q0.
  const doc::Index d = length(sub(p1, x)) < length(sub(p0, x)) ? f.points[1] : f.points[0];
  const doc::Index e = length(sub(q1, x)) < length(sub(q0, x)) ? g.points[1] : g.points[0];
  // An anchored end takes its position from the model, so it cannot be moved to the crossing.
  if (pts[d].anchor || pts[e].anchor)
    return warn(s, "Extremite accrochee au modele : detachez-la d'abord", "End attached to the model: detach it first");
  push_undo_snapshot(s);
  // Remembers the stack size with this snapshot on it, to recognise the second one that
  // corner_at_vertex takes.
  const std::size_t depth = s.undo.size();
  s.sketch.points[d].position = x;
  // All curves ending on e are moved to d, not just the second line, so what was joined at e stays
  // joined and nothing uses e when it is deleted.
  for (doc::Curve3d& c : s.sketch.curves)
    for (doc::Index& p : c.points)
      if (p == e) p = d;
  // Coincident relations follow the merge as well. One that tied d to e now names the same point
  // twice and says nothing, so it is removed.
  for (doc::Relation3d& r : s.sketch.relations)
    if (auto* c = std::get_if<c3::Coincident>(&r.constraint)) {
      if (c->a == e) c->a = d;
      if (c->b == e) c->b = d;
    }
  std::erase_if(s.sketch.relations, [](const doc::Relation3d& r) {
    const auto* c = std::get_if<c3::Coincident>(&r.constraint);
    return c && c->a == c->b;
  });
  doc::delete_sketch3d_elements(s.sketch, {}, {e}, {});
  // Deleting e moves the points after it down by one. With e = 3 and d = 7, the merged point is
  // now 6; with e after d its index is unchanged.
  corner_at_vertex(s, e < d ? d - 1 : d, fillet);
  // The snapshot inside corner_at_vertex holds the merged lines. Dropping it leaves the one taken
  // before the merge, so a single undo takes back both steps.
  if (s.undo.size() > depth) s.undo.pop_back();
}

// Copies a model curve into the sketch as a line, arc, circle or spline, chosen from its polyline
// and its circular flag, and returns the new curve's index. It neither takes a snapshot nor
// solves; the caller does both.
std::size_t include_model_curve(Sketch3dEditState& s, const CurveElement& element) {
  const std::vector<Vec3>& p = element.polyline;
  const std::size_t n = p.size();
  const auto round = [](double x) { return static_cast<std::size_t>(std::llround(x)); };
  // Length from the start to each vertex. Divided by the total it gives the share of the length
  // that an OnEdge anchor stores.
  std::vector<double> along(n, 0.0);
  for (std::size_t k = 1; k < n; ++k) along[k] = along[k - 1] + length(sub(p[k], p[k - 1]));
  // The small floor keeps the division defined when all vertices coincide.
  const double total = n ? std::max(along[n - 1], 1e-12) : 1e-12;
  const bool closed = n > 2 && length(sub(p[0], p[n - 1])) < 1e-6;
  struct Sample {
    Vec3 position;
    double t;
  };
  std::vector<Sample> samples;
  const auto at = [&](std::size_t k) { return Sample{p[k], along[k] / total}; };
  doc::Curve3dKind kind = doc::Curve3dKind::Spline;
  const double chord = n ? length(sub(p[n - 1], p[0])) : 0.0;
  // Straight means that no vertex lies further from the chord than a millionth of its length, or
  // of 1 for shorter chords. A closed curve has no chord and is never straight.
  const bool straight = n >= 2 && chord > 1e-9 && std::all_of(p.begin(), p.end(), [&](const Vec3& q) {
                          return length(cross(sub(q, p[0]), sub(p[n - 1], p[0]))) / chord <= std::max(chord, 1.0) * 1e-6;
                        });
  if (n == 0) return doc::add_curve3d(s.sketch, kind, {});
  if (element.circular && !closed && n >= 3) {
    kind = doc::Curve3dKind::Arc;
    // An arc needs start, middle and end. For 9 vertices the middle is index 4.
    samples = {at(0), at(round((n - 1) / 2.0)), at(n - 1)};
  } else if (element.circular && closed) {
    kind = doc::Curve3dKind::Circle;
    // Points at one and two thirds of the way round, away from the last vertex, which repeats the
    // first. For 49 vertices the indexes are 0, 16 and 32.
    samples = {at(0), at(round((n - 1) / 3.0)), at(round(2.0 * (n - 1) / 3.0))};
  } else if (!element.circular && straight) {
    kind = doc::Curve3dKind::Line;
    samples = {{p[0], 0.0}, {p[n - 1], 1.0}};
  } else {
    std::vector<features::Point3> flat;
    flat.reserve(n);
    for (const Vec3& q : p) flat.push_back({q[0], q[1], q[2]});
    // At most twelve points spread evenly over the polyline, each with its share of the length.
    for (const features::EvenSample& e : features::sample_evenly(flat, along, std::min<std::size_t>(n, 12), total)) {
      const Sample next{Vec3{e.point.x, e.point.y, e.point.z}, e.value};
      // On an open curve a sample that falls on the one before is dropped. A closed one keeps all,
      // as its last sample has to meet the first for the loop test below.
      if (!closed && !samples.empty() && length(sub(next.position, samples.back().position)) < 1e-9) continue;
      samples.push_back(next);
    }
  }
  const bool loop = kind == doc::Curve3dKind::Circle ||
                    (kind == doc::Curve3dKind::Spline && samples.size() >= 3 &&
                     length(sub(samples.front().position, samples.back().position)) < 1e-9);
  std::vector<doc::Index> points;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // A closed spline ends on its own first point by index and not on a second point at the same
    // place, so it stays closed when points move.
    if (loop && kind == doc::Curve3dKind::Spline && i + 1 == samples.size() && !points.empty()) {
      points.push_back(points.front());
      continue;
    }
    std::optional<doc::PointRef> anchor;
    if (element.edge) {
      // The ends of an open curve are tied to the edge's ends and follow the vertices. The points
      // between, and those of a loop, which has no ends, are tied by their share of the length.
      if (!loop && i == 0) anchor = doc::point_ref::Start{*element.edge};
      else if (!loop && i + 1 == samples.size()) anchor = doc::point_ref::End{*element.edge};
      else anchor = doc::point_ref::OnEdge{*element.edge, samples[i].t};
    }
    std::optional<doc::Index> reused;
    // A point with the same anchor is shared, so including the same edge twice does not stack up
    // points.
    if (anchor)
      for (std::size_t q = 0; q < s.sketch.points.size() && !reused; ++q)
        if (s.sketch.points[q].anchor == anchor) reused = q;
    points.push_back(reused ? *reused : doc::add_point3d(s.sketch, samples[i].position, anchor));
  }
  return doc::add_curve3d(s.sketch, kind, std::move(points));
}

// The points selected directly and those of selected curves, each once and in order of first
// appearance. Directly selected indexes are not checked here, so callers test them with
// valid_point.
std::vector<std::size_t> selected_points(const Sketch3dEditState& s) {
  std::vector<std::size_t> out;
  auto add_once = [&](std::size_t p) {
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  };
  for (const SketchSel& item : s.selection) {
    if (item.kind == SketchSelKind::Point) add_once(item.index);
    else if (const doc::Curve3d* c = item.kind == SketchSelKind::Curve ? curve_at(s, item.index) : nullptr)
      for (doc::Index p : c->points) add_once(p);
  }
  return out;
}

// A mixed selection becomes all construction first; just when every curve is construction already
// does it switch back. No solve follows, as this sets a flag and moves nothing.
void toggle_construction(Sketch3dEditState& s) {
  std::vector<std::size_t> curves;
  for (const SketchSel& item : s.selection)
    if (item.kind == SketchSelKind::Curve) curves.push_back(item.index);
  if (curves.empty()) return;
  push_undo_snapshot(s);
  const bool all = std::all_of(curves.begin(), curves.end(), [&](std::size_t c) {
    const doc::Curve3d* curve = curve_at(s, c);
    return curve && curve->construction;
  });
  for (std::size_t c : curves)
    if (c < s.sketch.curves.size()) s.sketch.curves[c].construction = !all;
}

namespace {

struct Detachable {
  std::vector<std::size_t> points;
  std::vector<std::size_t> links;  // ascending
};
// Shared by can_detach and detach_selection, so the command is offered exactly when it has
// something to do. A link is listed as soon as one of its curves is selected, since it is released
// as a whole.
Detachable detachable(const Sketch3dEditState& s) {
  Detachable d;
  for (std::size_t p : selected_points(s))
    if (valid_point(s, p) && s.sketch.points[p].anchor) d.points.push_back(p);
  for (std::size_t l = 0; l < s.sketch.links.size(); ++l) {
    const std::vector<doc::Index>& made = s.sketch.links[l].curves;
    const bool picked = std::any_of(s.selection.begin(), s.selection.end(), [&](const SketchSel& item) {
      return item.kind == SketchSelKind::Curve && std::find(made.begin(), made.end(), item.index) != made.end();
    });
    if (picked) d.links.push_back(l);
  }
  return d;
}

}  // namespace

bool can_detach(const Sketch3dEditState& s) {
  const Detachable d = detachable(s);
  return !d.points.empty() || !d.links.empty();
}

void detach_selection(Sketch3dEditState& s) {
  const Detachable d = detachable(s);
  if (d.points.empty() && d.links.empty()) return;
  push_undo_snapshot(s);
  // The point keeps its position and just loses its tie to the model.
  for (std::size_t p : d.points) s.sketch.points[p].anchor.reset();
  // Erased from the highest index down, so that the indexes still to come stay correct: with links
  // 1 and 3, erasing 1 first would move 3 to 2.
  for (auto l = d.links.rbegin(); l != d.links.rend(); ++l)
    s.sketch.links.erase(s.sketch.links.begin() + static_cast<std::ptrdiff_t>(*l));
  solve_and_report(s);
}

// All indexes are handed over in one call, because separate deletions would renumber the elements
// between them.
void delete_sketch3d_selection(Sketch3dEditState& s) {
  std::vector<doc::Index> points, curves, relations;
  for (const SketchSel& item : s.selection) switch (item.kind) {
      case SketchSelKind::Point: points.push_back(item.index); break;
      case SketchSelKind::Curve: curves.push_back(item.index); break;
      case SketchSelKind::Relation: relations.push_back(item.index); break;
    }
  if (points.empty() && curves.empty() && relations.empty()) return;
  push_undo_snapshot(s);
  doc::delete_sketch3d_elements(s.sketch, curves, points, relations);
  // The remaining elements may have new indexes, so the selection and other held indexes are
  // dropped before the solve.
  reset_transient_inputs(s);
  solve_and_report(s);
}

// Unit direction square to the axis, from which the helix's start point is placed. It is taken
// square to the work plane's normal too where possible, so the start lies in the plane's
// directions. The axis must have unit length.
Vec3 helix_radial(const Vec3& axis, const Vec3& normal) {
  const Vec3 r = cross(axis, normal);
  if (length(r) > 1e-6) return scale(r, 1.0 / length(r));
  // Along the normal: a fixed perpendicular of the axis.
  const double sigma = std::signbit(axis[2]) ? -1.0 : 1.0;
  // Giving sigma the sign of the axis's z keeps the divisor at 1 or more in size, so this never
  // divides by zero. For the axis (0, 0, 1) the result is (0, 1, 0).
  const double a = -1.0 / (sigma + axis[2]);
  return {axis[0] * axis[1] * a, sigma + axis[1] * axis[1] * a, -axis[1]};
}

void helix_along_line(Sketch3dEditState& s, std::size_t line, const Vec3& click) {
  if (line >= s.sketch.curves.size() || s.sketch.curves[line].points.size() != 2) return;
  const doc::Index p0 = s.sketch.curves[line].points[0], p1 = s.sketch.curves[line].points[1];
  if (!valid_point(s, p0) || !valid_point(s, p1)) return;
  const Vec3 a = s.sketch.points[p0].position, b = s.sketch.points[p1].position;
  const double m = length(sub(b, a));
  if (m < 1e-9) return warn(s, "Ligne de longueur nulle", "Zero length line");
  // The helix starts at the end nearer to the click; at equal distance it starts at the first.
  const bool reversed = length(sub(click, b)) < length(sub(click, a));
  const Vec3 start = reversed ? b : a;
  const Vec3 d = scale(sub(reversed ? a : b, start), 1.0 / m);
  const Vec3 normal = work_plane_frame(s.work_plane, 0.0).normal;
  const doc::Index radius = doc::add_point3d(s.sketch, add(start, scale(helix_radial(d, normal), 0.4 * m)));
  doc::Helix3d helix = s.helix_defaults;
  // Kept above zero because the pitch is the length divided by the turns.
  const double turns = std::max(helix.turns, 0.01);
  helix.axis = d;
  helix.pitch = m / turns;
  helix.turns = turns;
  helix.along = line;
  helix.reversed = reversed;
  // The base is the line's own end point and not a copy, so the helix and the line share it.
  const doc::Index curve = doc::add_helix3d(s.sketch, reversed ? p1 : p0, radius, helix);
  s.selection = {{SketchSelKind::Curve, curve}};
  set_sketch_status(s,
                    std::string(i18n::ui("Helice le long de la ligne", "Helix along line")) + " " + std::to_string(line + 1) +
                        " : " + std::string(i18n::ui("hauteur", "height")) + " " + i18n::format_number(m, 2),
                    StatusKind::Neutral);
}

// A model edge is first copied as a sketch line, which the helix can then follow through its
// index. A construction axis has no such line, so the helix starts at the click and takes its
// height from the defaults.
void helix_on_model_target(Sketch3dEditState& s, std::size_t element, const Vec3& click) {
  if (element >= s.curve_elements.size()) return;
  const CurveElement& e = s.curve_elements[element];
  if (!e.construction_axis) {
    const std::size_t curve = include_model_curve(s, e);
    if (curve < s.sketch.curves.size() && s.sketch.curves[curve].kind == doc::Curve3dKind::Line) {
      // Marked as construction because the line just serves as the helix's axis. An edge that
      // comes out as an arc or spline is left as a copied curve.
      s.sketch.curves[curve].construction = true;
      helix_along_line(s, curve, click);
    }
    return;
  }
  if (e.polyline.size() < 2) return;
  const Vec3 d = unit(sub(e.polyline[1], e.polyline[0]));
  if (length(d) == 0.0) return;
  const Vec3 normal = work_plane_frame(s.work_plane, 0.0).normal;
  // An axis has no length to fit, so height is pitch times turns: pitch 2 and 5 turns give 10, and
  // a radius of 4.
  const double h = s.helix_defaults.pitch * s.helix_defaults.turns;
  const doc::Index base = doc::add_point3d(s.sketch, click);
  const doc::Index radius = doc::add_point3d(s.sketch, add(click, scale(helix_radial(d, normal), 0.4 * h)));
  doc::Helix3d helix = s.helix_defaults;
  helix.axis = d;
  helix.along.reset();
  helix.reversed = false;
  const doc::Index curve = doc::add_helix3d(s.sketch, base, radius, helix);
  s.selection = {{SketchSelKind::Curve, curve}};
}

// The offset goes back to 0, since it was measured along the former plane's normal, and the mode
// that waits for a plane to be picked ends.
void set_work_plane(Sketch3dEditState& s, const WorkPlane3d& plane) {
  s.work_plane = plane;
  s.plane_offset = 0.0;
  s.picking_plane = false;
}

}  // namespace vx::app
