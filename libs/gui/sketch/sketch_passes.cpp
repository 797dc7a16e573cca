/*
 * Turns the state of a sketch editor into shapes and named rectangles, pass by pass: grid and
 * shading, curves and points, dimensions, constraint chips, tool previews. Positions kept in
 * sketch units go through one screen map cached in the painter, and drawn shapes are appended to
 * the painter's list in the order of the calls. Colours come from the last solve's report, with
 * the selection taking precedence. The dimension and chip passes also write the editor's label
 * rectangles: the dimension pass clears and fills that list, the chip pass reads it as obstacles
 * and appends to it, so dimensions must go first. The remaining passes leave the editor unchanged.
 */
#include "gui/sketch/sketch_passes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <span>

#include <fmt/format.h>

#include "app/sketch/clip_polygon.hpp"
#include "app/sketch/curve_clicks.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/drawing_insert.hpp"
#include "app/sketch/hover_feedback.hpp"
#include "app/sketch/profiles.hpp"
#include "app/sketch/select_tool.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_references.hpp"
#include "app/sketch/sketch_helpers.hpp"
#include "app/sketch/sketch_input.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "app/sketch/snap.hpp"
#include "app/sketch/snap_detail.hpp"
#include "app/sketch/tool_drag.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"
#include "render/circle_samples.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/splines.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "tessellate/sketch_fine.hpp"
#include "sketch/solve/residuals.hpp"
#include "sketch/solve/solve.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::gui::sketch {

namespace {

using app::SketchEditor;
using app::SketchItem;
using app::SketchItemKind;
using app::SketchLayer;
using vx::sketch::DVec2;
namespace k = vx::sketch::kind;

const theme::Palette& palette() { return theme::active_palette(); }

bool shown(const SketchEditor& e, SketchLayer layer) { return e.show[static_cast<std::size_t>(layer)]; }

// The sketch's plane for the shared circle samplers.
render::PlaneFrame plane_frame(const SketchEditor& e) {
  // The editor keeps the frame as nine numbers in a row; they are handed on as three triples in
  // the same order.
  const app::SketchPlaneFrame& f = e.plane;
  return {{f[0], f[1], f[2]}, {f[3], f[4], f[5]}, {f[6], f[7], f[8]}};
}

// Maps a sketch point to the screen. The result may be non-finite, which is why many callers test
// it with finite() before they draw a marker or a label there.
Vec2 screen(const SketchEditor& e, const Painter& p, DVec2 at) {
  const app::ViewRect view = p.view();
  // The map is made on first use and again when the editor or the view no longer matches it, so a
  // pass that maps thousands of points builds it once. The test for an empty map must come first,
  // since matches() is called through it.
  if (!p.map || !p.map->matches(e, view)) p.map = app::sketch_screen_map(e, view);
  const auto s = (*p.map)(at.x, at.y);
  return {s[0], s[1]};
}

// Gives one screen point per sketch point in the same order, non-finite ones included, so indexes
// into the two lists agree.
std::vector<Vec2> screen_polyline(const SketchEditor& e, const Painter& p, const std::vector<DVec2>& pts) {
  std::vector<Vec2> out;
  out.reserve(pts.size());
  for (const DVec2 q : pts) out.push_back(screen(e, p, q));
  return out;
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// A vector of length zero, infinity or NaN gives (0, 0) instead of a division, so an offset along
// the result simply vanishes. For example (3, 4) gives (0.6, 0.8).
Vec2 unit(Vec2 v) {
  const float l = length(v);
  return l > 0.0f && std::isfinite(l) ? Vec2{v.x / l, v.y / l} : Vec2{0, 0};
}
Vec2 add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 mul(Vec2 a, float f) { return {a.x * f, a.y * f}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// An id past the point list gives a default position, so callers can follow a line or a circle to
// its points without testing each id.
DVec2 point_pos(const vx::sketch::Sketch& s, vx::sketch::PointId id) {
  return id.index < s.points.size() ? s.points[id.index].pos : DVec2{};
}

// The two axes are ordinary entries of the line list, told apart by their index alone.
bool is_axis(const vx::sketch::Sketch& s, std::uint64_t line) {
  return line == s.axes.first.index || line == s.axes.second.index;
}
// Tests the second end of each axis line; the origin is tested apart by the point loop of
// entity_pass. An axis whose line is not in the list answers UINT64_MAX, which matches no point
// index in use.
bool is_axis_end(const vx::sketch::Sketch& s, std::uint64_t point) {
  auto end = [&](vx::sketch::LineId l) { return l.index < s.lines.size() ? s.lines[l.index].b.index : UINT64_MAX; };
  return point == end(s.axes.first) || point == end(s.axes.second);
}

bool selected_in(const std::vector<std::uint64_t>& list, std::uint64_t i) {
  return std::find(list.begin(), list.end(), i) != list.end();
}

// The status of each item from the last solve: free flags per entity and the conflicting constraints'
// entities.
struct ItemStatus {
  // False until a solve report exists. Without one nothing is known to be constrained, so colour()
  // then gives the warning colour to whatever does not conflict.
  bool flags = false;
  vx::sketch::EntityFreedom free;
  vx::sketch::ConstraintEntities conflicts;

  // An index past the flags counts as not free; before the first report the flag list is empty and
  // each point falls in this case.
  bool free_point(std::uint64_t i) const { return i < free.points.size() && free.points[i]; }
  // The order of the tests is the order of precedence: a conflict first, then the lack of a
  // report, then freedom. The success colour thus needs a report, no conflict and no freedom left.
  // Callers put the selection's orange above all three.
  Color colour(bool conflicting, bool is_free) const {
    if (conflicting) return palette().danger();
    if (!flags) return palette().warning();
    return is_free ? palette().warning() : palette().success();
  }
};

// Gathers the report once per pass, so that the loops over the entities only look indexes up.
ItemStatus item_status(const SketchEditor& e) {
  ItemStatus st;
  if (!e.report) return st;
  st.flags = true;
  st.free = vx::sketch::entity_freedom(e.sketch, e.report->free);
  for (const std::size_t c : e.report->conflicting) {
    // The report is stored apart from the sketch, so its indexes are checked against the
    // constraints as they are now before one is used.
    if (c >= e.sketch.constraints.size()) continue;
    const auto ents = vx::sketch::constraint_entities(e.sketch.constraints[c]);
    // An entity of two conflicting constraints is appended twice, which does no harm: the lists
    // are only searched for membership.
    auto append = [](std::vector<std::uint64_t>& to, const std::vector<std::uint64_t>& from) {
      to.insert(to.end(), from.begin(), from.end());
    };
    append(st.conflicts.points, ents.points);
    append(st.conflicts.lines, ents.lines);
    append(st.conflicts.circles, ents.circles);
    append(st.conflicts.arcs, ents.arcs);
    append(st.conflicts.splines, ents.splines);
    append(st.conflicts.ellipses, ents.ellipses);
    append(st.conflicts.conics, ents.conics);
  }
  return st;
}

// The entry's rectangle is a square around the item, `half` to each side: 7 gives 14 by 14 points.
void register_item(Painter& p, std::string_view role, std::string label, Vec2 at, float half, bool selected) {
  p.registry.push_back({role, std::move(label), {at.x - half, at.y - half, at.x + half, at.y + half}, selected});
}

void register_polyline(Painter& p, std::string_view role, std::string label, std::span<const Vec2> pts, bool selected) {
  if (pts.empty()) return;
  pennox::Rect r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  // The bounding box starts as the first point and grows. A NaN in a later point leaves the box as
  // it was, because std::min and std::max keep their first argument when the comparison is false.
  for (const Vec2 q : pts) r = {std::min(r.x0, q.x), std::min(r.y0, q.y), std::max(r.x1, q.x), std::max(r.y1, q.y)};
  p.registry.push_back({role, std::move(label), r, selected});
}

// Room for `shapes` more shapes and `entries` more registry entries, growing as push_back does: the
// lists of a large sketch otherwise move every shape made so far a dozen times a frame.
void expect(Painter& p, std::size_t shapes, std::size_t entries) {
  // Reserving at least twice the old capacity keeps growth geometric. With a capacity of 100, a
  // size of 90 and 20 more to come it reserves 200, not 110; exact reserves would make each pass's
  // call move the whole list again.
  const auto room = [](auto& list, std::size_t more) {
    if (list.capacity() < list.size() + more) list.reserve(std::max(list.size() + more, 2 * list.capacity()));
  };
  room(p.shapes.list, shapes);
  room(p.registry, entries);
}

// The curve pass's stroke of one item: its colour and width by selection and status, dashed when
// construction.
// The curvature comb of a spline: a tooth per sample on the convex side, the largest curvature as long
// as the scale field times a fixed length, and the line through the tips.
constexpr std::size_t kCombSamples = 120;
// The length in points of the longest tooth at a comb scale of 1; a scale of 2.5 makes it 100.
constexpr float kCombTooth = 40.0f;

// The splines whose comb shows: those selected or with one of their points selected; all of them when
// no spline is.
std::vector<std::size_t> comb_splines(const SketchEditor& e) {
  std::vector<std::size_t> out;
  if (!e.curvature_comb) return out;
  const auto& sel = e.selection.items;
  const auto picked = [](const auto& list, std::size_t i) { return std::find(list.begin(), list.end(), i) != list.end(); };
  const auto& splines = e.sketch.splines;
  // Each spline is visited once, so the result is in index order and holds no spline twice, even
  // when the spline and several of its points are selected.
  for (std::size_t i = 0; i < splines.size(); ++i)
    if (picked(sel.splines, i) ||
        std::any_of(splines[i].points.begin(), splines[i].points.end(),
                    [&](vx::sketch::PointId id) { return picked(sel.points, id.index); }))
      out.push_back(i);
  // A selection that holds only lines or circles ends here too: no spline is picked by it, so the
  // combs of all splines show.
  if (out.empty())
    for (std::size_t i = 0; i < splines.size(); ++i) out.push_back(i);
  return out;
}

// A tangent handle's diamond: corners 5 points above, right, below and left of it.
void handle_diamond(Painter& p, Vec2 at, Color outline, std::optional<Color> fill) {
  const Vec2 up{at.x, at.y - 5}, right{at.x + 5, at.y}, down{at.x, at.y + 5}, left{at.x - 5, at.y};
  // Two triangles that share the vertical diagonal. The fill is added before the outline so that
  // the outline keeps its full width.
  if (fill) p.shapes.triangles({up, right, down, up, down, left}, *fill);
  p.shapes.path({up, right, down, left}, outline, 1.2f, true);
}

// The tangent handles of an open fit-point spline: a segment from the point (from the handle mirrored
// through an inner point, marked by a dot) to the handle's diamond, in the accent colour.
void tangent_handle_pass(const SketchEditor& e, Painter& p, const vx::sketch::Spline& sp) {
  // Testing for an empty point list here is what allows front() and back() to be used below.
  if (sp.control || sp.closed || sp.points.empty()) return;
  const vx::sketch::Sketch& s = e.sketch;
  const Color accent = palette().accent();
  const auto draw = [&](vx::sketch::PointId point, vx::sketch::PointId handle, bool inner) {
    const DVec2 at = point_pos(s, point), h = point_pos(s, handle);
    const Vec2 tip = screen(e, p, h);
    // The handle mirrored through its point makes the segment run straight through the point: with
    // the point at (10, 0) and the handle at (13, 4) it starts at (7, -4). At an end of the spline
    // there is one side only, so it starts at the point.
    const Vec2 from = inner ? screen(e, p, {2 * at.x - h.x, 2 * at.y - h.y}) : screen(e, p, at);
    if (!finite(tip) || !finite(from)) return;
    p.shapes.segment(from, tip, accent, 1.2f);
    if (inner) p.shapes.disc(from, 2.5f, accent);
    handle_diamond(p, tip, accent, accent);
  };
  // The first handle belongs to the first point of the spline and the second to the last, while
  // inner handles name their own point.
  if (sp.handles.first) draw(sp.points.front(), *sp.handles.first, false);
  if (sp.handles.second) draw(sp.points.back(), *sp.handles.second, false);
  for (const auto& [point, handle] : sp.inner) draw(point, handle, true);
}

// Where a handle may be added: a dashed segment from the point to an outlined diamond, muted.
void handle_marker_pass(const SketchEditor& e, Painter& p) {
  const vx::sketch::Sketch& s = e.sketch;
  const Color muted = palette().text_muted();
  for (const app::HandleMarker& m : app::tangent_handle_markers(e)) {
    // A marker is a pair of indexes, spline and point within it; one that no longer fits the
    // sketch is passed over.
    if (m.spline >= s.splines.size() || m.k >= s.splines[m.spline].points.size()) continue;
    const Vec2 from = screen(e, p, point_pos(s, s.splines[m.spline].points[m.k]));
    const Vec2 at = screen(e, p, m.at);
    if (!finite(from) || !finite(at)) continue;
    paint_sketch_path(p.shapes, p.rect, {from, at}, muted, 1.0f, 4.0f, 3.0f);
    // Left hollow, so that a place for a handle differs from the filled diamond of a handle that
    // exists.
    handle_diamond(p, at, muted, std::nullopt);
  }
}

// Teeth are scaled by the largest curvature of this spline, so a comb shows how curvature varies
// along one curve; the lengths of two splines' combs are not to be compared with each other.
void comb_pass(const SketchEditor& e, Painter& p, std::size_t spline) {
  const std::vector<vx::sketch::CombSample> comb = vx::sketch::spline_curvature_comb(e.sketch, spline, kCombSamples);
  double largest = 0.0;
  for (const auto& c : comb) largest = std::max(largest, std::abs(c.curvature));
  // A straight spline has nothing to scale by and shows no comb. Written as a negated comparison
  // so that a NaN would also end here.
  if (!(largest >= 1e-12) || !std::isfinite(largest)) return;
  // The scale is held between 0 and 100, so a tooth is at most 4000 points long and never changes
  // side through a negative scale.
  const float reach = kCombTooth * static_cast<float>(std::clamp(e.comb_scale, 0.0, 100.0));
  const Color tooth = palette().accent().scaled(0.45f), rim = palette().accent();
  std::vector<Vec2> tips;
  tips.reserve(comb.size());
  // An inside-out box: the first finite point replaces all four bounds, and no special case is
  // needed for it.
  pennox::Rect box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const auto& c : comb) {
    const Vec2 at = screen(e, p, c.point);
    // The normal is carried to the screen as the difference of two mapped points, so it follows
    // the turn of the view. unit() then drops its length, which makes the teeth the same size at
    // each zoom.
    const Vec2 n = unit(sub(screen(e, p, {c.point.x + c.normal.x, c.point.y + c.normal.y}), at));
    // The minus sign puts a tooth on the side opposite the normal where the curvature is positive.
    // At scale 1, a sample with half the largest curvature has its tip 20 points from the curve.
    const Vec2 tip = add(at, mul(n, -reach * static_cast<float>(c.curvature / largest)));
    // A sample that cannot be mapped is left out, and the rim then joins its two neighbours
    // directly.
    if (!finite(at) || !finite(tip)) continue;
    p.shapes.segment(at, tip, tooth, 1.0f);
    tips.push_back(tip);
    for (const Vec2 q : {at, tip})
      box = {std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x), std::max(box.y1, q.y)};
  }
  // A rim needs two tips. With fewer there is no registry entry either.
  if (tips.size() < 2) return;
  paint_sketch_path(p.shapes, p.rect, tips, rim, 1.2f);
  p.registry.push_back({"sketch-comb", fmt::format("{}", spline), box});
}

// Selection replaces the status colour and widens the stroke, but the dashes stay, so a selected
// construction curve can still be told from a solid one. Dash lengths of zero mean a solid line.
void stroke_curve(Painter& p, const std::vector<Vec2>& pts, bool selected, Color status, bool construction) {
  const Color c = selected ? kOrange : status;
  const float w = selected ? 3.0f : 1.6f;
  paint_sketch_path(p.shapes, p.rect, pts, c, w, construction ? 7.0f : 0.0f, construction ? 5.0f : 0.0f);
}

// A letter and a number, as fmt::format("P{}", i) gives it, without the formatter: the entity pass
// names every point and line of every frame.
std::string numbered(char letter, std::uint64_t i) {
  // Room for the letter and the 20 digits of the largest 64-bit number, so to_chars cannot run out
  // of space and its error code need not be looked at. The text is not terminated; the string is
  // made from the two ends.
  char buf[24];
  buf[0] = letter;
  const auto end = std::to_chars(buf + 1, buf + sizeof buf, i).ptr;
  return std::string(buf, end);
}

std::string point_label(std::uint64_t i) { return numbered('P', i); }

}  // namespace

// Cuts the plane into horizontal bands at each vertex height. Within a band the edges that cross
// it are sorted from left to right and taken in pairs, and each pair bounds a trapezoid of two
// triangles. Loops inside loops thus become holes. A square from 0 to 10 with a hole from 3 to 7
// has the bands 0-3, 3-7 and 7-10 with 1, 2 and 1 trapezoids: 8 triangles, 24 points.
std::vector<Vec2> even_odd_triangles(const std::vector<std::vector<Vec2>>& polygons) {
  struct E {
    Vec2 a, b;  // a.y < b.y
  };
  std::vector<E> edges;
  std::vector<float> ys;
  for (const auto& poly : polygons)
    for (std::size_t i = 0; i < poly.size(); ++i) {
      // The index wraps round, so a polygon is closed without repeating its first point. If it is
      // repeated, the extra edge has no height and is dropped below.
      Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
      // A horizontal edge only bounds a band and never crosses one, and its zero height would be a
      // divisor in x_at.
      if (!finite(a) || !finite(b) || a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      edges.push_back({a, b});
      ys.push_back(a.y);
      ys.push_back(b.y);
    }
  std::sort(ys.begin(), ys.end());
  // Equal heights are merged so that each band has a height above zero.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Vec2> out;
  // Holds pointers into `edges`, which must not grow from here on.
  std::vector<std::pair<float, const E*>> cross;
  auto x_at = [](const E& e, float y) { return e.a.x + (e.b.x - e.a.x) * (y - e.a.y) / (e.b.y - e.a.y); };
  for (std::size_t s = 0; s + 1 < ys.size(); ++s) {
    // The edges are ordered at the middle of the band, because at its borders two of them may meet
    // in a shared vertex and have the same x.
    const float y0 = ys[s], y1 = ys[s + 1], ym = 0.5f * (y0 + y1);
    cross.clear();
    // Each edge's two heights are among the band borders, so an edge either spans a band
    // completely or stays out of it; the two comparisons need no partial case.
    for (const E& e : edges)
      if (e.a.y <= y0 && e.b.y >= y1) cross.push_back({x_at(e, ym), &e});
    std::sort(cross.begin(), cross.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    // With closed finite polygons the count is even. If a non-finite edge was dropped it may be
    // odd, and the last crossing is then left without a partner and unused.
    for (std::size_t i = 0; i + 1 < cross.size(); i += 2) {
      const E& l = *cross[i].second;
      const E& r = *cross[i + 1].second;
      // The trapezoid's corners in turn: left and right at y0, then right and left at y1. They are
      // split along the diagonal from a to c; where the two edges meet in a vertex one of the
      // triangles has no area.
      const Vec2 a{x_at(l, y0), y0}, b{x_at(r, y0), y0}, c{x_at(r, y1), y1}, d{x_at(l, y1), y1};
      out.insert(out.end(), {a, b, c, a, c, d});
    }
  }
  return out;
}

// Adds the reference curves, then the construction elements and model vertices that the current
// tool can pick, and last the hovered vertex or edge, so the highlight comes after what it marks.
void model_underlay_pass(const SketchEditor& e, Painter& p, const app::SketchModelPick& hovered) {
  const theme::Palette& pal = palette();
  const app::ViewRect view = p.view();
  const auto polyline = [&](const std::vector<std::array<double, 3>>& points) {
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (const auto& s : app::model_screen_points(e, view, points)) out.push_back({s[0], s[1]});
    return out;
  };
  // Maps one model point through the list version, relying on one point coming back for the one
  // put in.
  const auto at = [&](const std::array<double, 3>& q) { return polyline({q}).front(); };
  // There may be no references at all, hence the null tests before both loops.
  const app::SketchReferences* refs = e.references.get();
  if (refs && shown(e, SketchLayer::Others))
    for (std::size_t i = 0; i < refs->curves.size(); ++i) {
      const app::ReferenceCurve& c = refs->curves[i];
      if (refs->hidden(c.id)) continue;
      const std::vector<Vec2> line = polyline(c.points);
      // Hovering is tested before `dashed`, so a dashed reference is shown solid while the pointer
      // is on it.
      if (hovered.curve == i) {
        if (!line.empty()) {
          // The middle entry of the point list, which is not necessarily halfway along the curve's
          // length. The name's lower edge ends 8 points above it.
          const Vec2 m = line[line.size() / 2];
          const Vec2 size = p.measure ? p.measure(p.fonts.proportional11, c.name) : Vec2{0, 11};
          p.shapes.text({m.x + 8.0f, m.y - 8.0f - size.y}, c.name, p.fonts.proportional11, kOrange);
        }
        paint_sketch_path(p.shapes, p.rect, line, kOrange, 3.0f);
      } else if (c.dashed) {
        paint_sketch_path(p.shapes, p.rect, line, pal.text_muted(), 1.2f, 6.0f, 4.0f);
      } else {
        paint_sketch_path(p.shapes, p.rect, line, pal.colors[25], 1.4f);
      }
    }
  // Construction elements appear only under the two tools that can pick them; the model's vertices
  // further down appear under Project alone.
  const bool picking = e.tool == app::SketchTool::Project || e.tool == app::SketchTool::Intersect;
  if (refs && picking)
    for (std::size_t i = 0; i < refs->construction.size(); ++i) {
      const app::ConstructionElement& c = refs->construction[i];
      const bool hot = hovered.construction == i;
      // Inside this loop `k` is a colour and hides the namespace alias of the same name.
      const Color k = hot ? kOrange : faded(kOrange, 0.7f);
      if (c.kind == app::ConstructionKind::Point) {
        const Vec2 s = at(c.a);
        p.shapes.disc(s, 4.0f, faded(k, 0.35f));
        p.shapes.circle(s, 4.0f, k, 1.5f);
      } else if (c.kind == app::ConstructionKind::Axis) {
        paint_sketch_path(p.shapes, p.rect, polyline({c.a, c.b}), k, hot ? 2.5f : 1.6f, 10.0f, 5.0f);
      } else {
        // For an axis a and b are two points on it, but here b and c are edge vectors added to the
        // corner a: u = 1, v = 0 gives a + b, and u = v = 1 the corner opposite a.
        const auto corner = [&](double u, double v) {
          return std::array<double, 3>{c.a[0] + u * c.b[0] + v * c.c[0], c.a[1] + u * c.b[1] + v * c.c[1],
                                       c.a[2] + u * c.b[2] + v * c.c[2]};
        };
        const std::vector<Vec2> quad = polyline({corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)});
        // Fill, outline and name need all four corners; the name also reads the first one.
        if (quad.size() == 4) {
          p.shapes.triangles(even_odd_triangles({quad}), faded(kOrange, hot ? 0.2f : 0.1f));
          p.shapes.path(quad, k, hot ? 2.0f : 1.2f, true);
          p.shapes.text({quad[0].x + 4.0f, quad[0].y + 2.0f}, c.name, p.fonts.proportional11, k);
        }
      }
    }
  if (e.tool == app::SketchTool::Project)
    for (const app::ModelVertexTarget& v : app::model_vertex_targets(e))
      p.shapes.disc(at(v.at), 2.0f, pal.text_muted());
  // A hovered vertex takes precedence over an edge, so at most one of the two is lit.
  if (hovered.vertex) {
    p.shapes.circle(at(hovered.vertex->at), 6.0f, kOrange, 2.0f);
  } else if (hovered.edge) {
    paint_sketch_path(p.shapes, p.rect, polyline(app::body_edge_points(e, *hovered.edge)), kOrange, 3.0f);
  }
}

void underlay_pass(const SketchEditor& e, Painter& p) {
  const theme::Palette& pal = palette();
  const pennox::Rect r = p.rect;
  const app::ViewRect view = p.view();
  // The floor keeps the divisions by the scale finite when the editor's scale is zero or tiny.
  const float ppu = std::max(e.pixels_per_unit, 1e-6f);
  // Open-end analysis.
  if (shown(e, SketchLayer::OpenEnds)) {
    const std::vector<DVec2> open = app::open_sketch_ends(e.sketch);
    for (const DVec2 end : open) {
      const Vec2 q = screen(e, p, end);
      if (!finite(q)) continue;
      p.shapes.disc(q, 7.0f, pal.danger().scaled(0.25f));
      p.shapes.circle(q, 7.0f, pal.danger(), 2.0f);
    }
    const std::string text =
        open.empty() ? std::string(i18n::ui("Analyse : aucune extremite ouverte", "Analysis: no open end"))
                     : fmt::format("{} {} {}", i18n::ui("Analyse :", "Analysis:"), open.size(),
                                   i18n::ui("extremite(s) ouverte(s)", "open end(s)"));
    // Without a measuring function the width is unknown, but a height of 12 still lifts the line
    // of text off the lower border. The verdict and its registry entry are made even when no end
    // is open.
    const Vec2 size = p.measure ? p.measure(p.fonts.semibold12, text) : Vec2{0, 12};
    p.shapes.text({r.x0 + 14, r.y1 - 14 - size.y}, text, p.fonts.semibold12, open.empty() ? pal.success() : pal.danger());
    p.registry.push_back({"sketch-open-ends", text, {r.x0 + 14, r.y1 - 14 - size.y, r.x0 + 14 + size.x, r.y1 - 14}});
  }
  // Grid.
  if (shown(e, SketchLayer::Grid)) {
    const double step = app::grid_step(ppu);
    const auto centre_opt = app::screen_to_sketch(e, 0.5f * (r.x0 + r.x1), 0.5f * (r.y0 + r.y1), view);
    // screen_to_sketch can give no point; the grid still needs a middle, so the pointer's
    // conversion is used instead.
    const DVec2 c = centre_opt ? *centre_opt : app::pointer_sketch_point(e, 0.5f * (r.x0 + r.x1), 0.5f * (r.y0 + r.y1), view);
    // The box starts as the view's middle and grows over the four corners.
    DVec2 lo{c.x, c.y}, hi{c.x, c.y};
    bool all = true;
    for (const auto corner : {Vec2{r.x0, r.y0}, Vec2{r.x1, r.y0}, Vec2{r.x0, r.y1}, Vec2{r.x1, r.y1}}) {
      const auto q = app::screen_to_sketch(e, corner.x, corner.y, view);
      // One corner without a point on the sketch makes the box of corners useless, so the whole
      // box is replaced below.
      if (!q) {
        all = false;
        break;
      }
      lo = {std::min(lo.x, q->x), std::min(lo.y, q->y)};
      hi = {std::max(hi.x, q->x), std::max(hi.y, q->y)};
    }
    if (!all) {
      // The view's larger side to each side of the middle, twice what a view seen straight on
      // needs: 800 points at 10 per unit give 80 units each way, where 40 would reach the border.
      const double half = std::max(r.width(), r.height()) / ppu;
      lo = {c.x - half, c.y - half};
      hi = {c.x + half, c.y + half};
    }
    // Limits the grid to 200 steps each way, about 400 lines per direction, however far a tilted
    // view reaches across the plane.
    const double limit = 200.0 * step;
    lo = {std::max(lo.x, c.x - limit), std::max(lo.y, c.y - limit)};
    hi = {std::min(hi.x, c.x + limit), std::min(hi.y, c.y + limit)};
    // Axis 0 draws the lines of constant x, axis 1 those of constant y.
    for (int axis = 0; axis < 2; ++axis) {
      const double from = axis == 0 ? lo.x : lo.y, to = axis == 0 ? hi.x : hi.y;
      // The counter is a whole number and the position its product with the step, so no rounding
      // error builds up along the grid. It starts at or before the border, and half a step of
      // slack keeps the last line in. With a step of 5 from -12 to 11 it draws -15, -10 and so on
      // up to 10.
      for (double k = std::floor(from / step); k * step <= to + step / 2; k += 1.0) {
        const double at = k * step;
        // Only the line at zero lies within half a step of zero, so this finds the axis line
        // without an exact comparison.
        const bool origin = std::abs(at) < step / 2;
        const DVec2 a = axis == 0 ? DVec2{at, lo.y} : DVec2{lo.x, at};
        const DVec2 b = axis == 0 ? DVec2{at, hi.y} : DVec2{hi.x, at};
        p.shapes.segment(screen(e, p, a), screen(e, p, b), origin ? pal.border() : pal.colors[14], origin ? 1.2f : 1.0f);
      }
    }
  }
  // Profile shading.
  if (shown(e, SketchLayer::Profile)) {
    // Clipping 2 points outside the view puts the cut sides of a large profile out of sight.
    const app::ClipRect clip{r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2};
    std::vector<std::vector<Vec2>> polys;
    for (const auto& loop : app::sketch_profiles(e)) {
      std::vector<app::ClipPoint> poly;
      for (const DVec2 q : loop) {
        const Vec2 s = screen(e, p, q);
        poly.push_back({s.x, s.y});
      }
      std::vector<Vec2> cut;
      for (const auto& q : app::clip_polygon_to_rect(poly, clip))
        cut.push_back({static_cast<float>(q[0]), static_cast<float>(q[1])});
      // Fewer than three points enclose nothing, which is what is left of a loop outside the view.
      if (cut.size() >= 3) polys.push_back(std::move(cut));
    }
    if (!polys.empty()) {
      // All loops are filled together, since the even-odd rule has to see an inner loop along with
      // the outer one to leave it as a hole.
      auto tris = even_odd_triangles(polys);
      if (!tris.empty()) {
        p.shapes.triangles(std::move(tris), pal.accent().scaled(0.16f));
        // The entry's text is the number of loops left after clipping, not the number in the
        // sketch.
        p.registry.push_back({"sketch-profile", fmt::format("{}", polys.size()), r});
      }
    }
  }
  // Origin marker.
  const Vec2 o = screen(e, p, {0, 0});
  // The margin of 40 points keeps the cross and its name while they are partly in view. A NaN
  // position fails the comparisons and is skipped.
  if (o.x >= r.x0 - 40 && o.x <= r.x1 + 40 && o.y >= r.y0 - 40 && o.y <= r.y1 + 40) {
    const bool sel = selected_in(e.selection.items.points, e.sketch.origin.index);
    const Color k = sel ? kOrange : pal.success();
    if (sel) {
      p.shapes.disc(o, 8, kOrange.scaled(0.35f));
      p.shapes.circle(o, 8, kOrange, 2);
    }
    p.shapes.segment({o.x - 9, o.y}, {o.x + 9, o.y}, k, 1.6f);
    p.shapes.segment({o.x, o.y - 9}, {o.x, o.y + 9}, k, 1.6f);
    p.shapes.circle(o, 4, k, 1.6f);
    const std::string label(i18n::ui("Origine", "Origin"));
    const Vec2 size = p.measure ? p.measure(p.fonts.mono11, label) : Vec2{};
    p.shapes.text({o.x + 9, o.y - 9 - size.y}, label, p.fonts.mono11, k);
  }
}

// Curves come first, then texts, lines and points, so the points end up after the curves they lie
// on. Lines and points get registry entries here; the curves are stroked without one.
void entity_pass(const SketchEditor& e, Painter& p) {
  const vx::sketch::Sketch& s = e.sketch;
  const ItemStatus st = item_status(e);
  const auto& sel = e.selection.items;
  const bool construction_shown = shown(e, SketchLayer::Construction);
  const theme::Palette& pal = palette();
  // An estimate: one shape per curve or line and two per point, a halo or ring and a dot. Being
  // short is no problem, as the lists still grow on demand.
  expect(p, s.lines.size() + 2 * s.points.size() + s.circles.size() + s.arcs.size() + s.splines.size() +
                s.ellipses.size() + s.conics.size(),
         s.lines.size() + s.points.size());
  for (std::size_t i = 0; i < s.circles.size(); ++i) {
    // The flag lists are empty before the first report, hence the range test before each look-up.
    const bool free = i < st.free.circles.size() && st.free.circles[i];
    stroke_curve(p, screen_polyline(e, p, app::fine_curve_polyline(e, app::SketchItemKind::Circle, i)), selected_in(sel.circles, i),
                 st.colour(selected_in(st.conflicts.circles, i), free), s.circles[i].construction);
  }
  for (std::size_t i = 0; i < s.arcs.size(); ++i) {
    const bool free = i < st.free.arcs.size() && st.free.arcs[i];
    stroke_curve(p, screen_polyline(e, p, app::fine_curve_polyline(e, app::SketchItemKind::Arc, i)), selected_in(sel.arcs, i),
                 st.colour(selected_in(st.conflicts.arcs, i), free), s.arcs[i].construction);
  }
  for (std::size_t i = 0; i < s.splines.size(); ++i) {
    const auto& sp = s.splines[i];
    // The polygon of control points goes under its curve, and only with the construction layer.
    if (sp.control && construction_shown && sp.points.size() >= 2) {
      std::vector<DVec2> poly;
      for (const auto id : sp.points) poly.push_back(point_pos(s, id));
      paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, poly), pal.text_muted(), 1.0f, 4.0f, 4.0f);
    }
    bool free = false;
    // One free point is enough for the curve to count as free, since moving it changes the curve.
    for (const auto id : sp.points) free = free || st.free_point(id.index);
    stroke_curve(p, screen_polyline(e, p, app::fine_curve_polyline(e, app::SketchItemKind::Spline, i)), selected_in(sel.splines, i),
                 st.colour(selected_in(st.conflicts.splines, i), free), sp.construction);
    tangent_handle_pass(e, p, sp);
  }
  // Called once after the loop, because it covers the markers of all splines by itself.
  handle_marker_pass(e, p);
  for (const std::size_t i : comb_splines(e)) comb_pass(e, p, i);
  for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
    const auto& el = s.ellipses[i];
    // The ellipse's own flag does not speak for its points, so its centre and its major end are
    // asked too.
    const bool free = (i < st.free.ellipses.size() && st.free.ellipses[i]) || st.free_point(el.center.index) ||
                      st.free_point(el.major.index);
    stroke_curve(p, screen_polyline(e, p, app::fine_curve_polyline(e, app::SketchItemKind::Ellipse, i)), selected_in(sel.ellipses, i),
                 st.colour(selected_in(st.conflicts.ellipses, i), free), el.construction);
    if (construction_shown) {
      // The major axis runs from the stored end's mirror image through the centre to that end:
      // centre (0, 0) and end (3, 1) give a line from (-3, -1) to (3, 1).
      const DVec2 c = point_pos(s, el.center), m = point_pos(s, el.major);
      paint_sketch_path(p.shapes, p.rect, {screen(e, p, {2 * c.x - m.x, 2 * c.y - m.y}), screen(e, p, m)},
                        pal.text_muted(), 1.0f, 5.0f, 4.0f);
    }
  }
  for (std::size_t i = 0; i < s.conics.size(); ++i) {
    const auto& cn = s.conics[i];
    // A conic's freedom is read from its three points alone.
    const bool free = st.free_point(cn.start.index) || st.free_point(cn.end.index) || st.free_point(cn.apex.index);
    stroke_curve(p, screen_polyline(e, p, app::fine_curve_polyline(e, app::SketchItemKind::Conic, i)), selected_in(sel.conics, i),
                 st.colour(selected_in(st.conflicts.conics, i), free), cn.construction);
    if (construction_shown)
      paint_sketch_path(p.shapes, p.rect,
                        screen_polyline(e, p, {point_pos(s, cn.start), point_pos(s, cn.apex), point_pos(s, cn.end)}),
                        pal.text_muted(), 1.0f, 4.0f, 4.0f);
  }
  // Texts: their glyph outlines, one path per contour, in the status of their anchor.
  for (std::size_t i = 0; i < s.texts.size(); ++i) {
    const bool selected = selected_in(sel.texts, i);
    // The conflict lists have no entry for texts, so a text only shows whether its anchor is free.
    const Color c = selected ? kOrange : st.colour(false, st.free_point(s.texts[i].anchor.index));
    const float w = selected ? 2.4f : 1.3f;
    for (const std::vector<DVec2>& contour : app::fine_text_contours(e, i))
      paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, contour), c, w);
  }
  // Lines; the axes only while selected, as long dashes through the view.
  std::size_t shown_lines = 0;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const auto& l = s.lines[i];
    const bool selected = selected_in(sel.lines, i);
    // An axis leaves the loop before the counter and the registry, so it is neither numbered nor
    // registered, selected or not.
    if (is_axis(s, i)) {
      if (!selected) continue;
      const app::ViewRect view = p.view();
      const DVec2 c = app::pointer_sketch_point(e, 0.5f * (p.rect.x0 + p.rect.x1), 0.5f * (p.rect.y0 + p.rect.y1), view);
      // Twice the view's larger side, in sketch units, to each side of the middle: 800 by 600
      // points at 10 per unit give 160 units each way, so both ends lie beyond the view.
      const double L = 2.0 * std::max(p.rect.width(), p.rect.height()) / std::max(e.pixels_per_unit, 1e-6f);
      const bool x_axis = i == s.axes.first.index;
      // The axis itself stays at zero, while its extent follows the view's middle; it therefore
      // spans the view wherever the user has moved it.
      const DVec2 a = x_axis ? DVec2{c.x - L, 0} : DVec2{0, c.y - L};
      const DVec2 b = x_axis ? DVec2{c.x + L, 0} : DVec2{0, c.y + L};
      paint_sketch_path(p.shapes, p.rect, {screen(e, p, a), screen(e, p, b)}, kOrange, 2.0f, 9.0f, 5.0f);
      continue;
    }
    // Counted before the visibility test, so a hidden construction line keeps its number and the
    // lines after it do not change names when the layer is switched.
    ++shown_lines;
    // A centre line or a selected line stays visible when the construction layer is off.
    if (l.construction && !l.centerline && !selected && !construction_shown) continue;
    const bool free = st.free_point(l.a.index) || st.free_point(l.b.index);
    const Color c = selected ? kOrange : st.colour(selected_in(st.conflicts.lines, i), free);
    const float w = selected ? 3.0f : 1.6f;
    const std::array<Vec2, 2> pts{screen(e, p, point_pos(s, l.a)), screen(e, p, point_pos(s, l.b))};
    // The centre line's long dashes take precedence over the construction dashes for a line that
    // is both.
    if (l.centerline) paint_sketch_path(p.shapes, p.rect, pts, c, w, 14.0f, 4.0f);
    else if (l.construction) paint_sketch_path(p.shapes, p.rect, pts, c, w, 7.0f, 5.0f);
    else paint_sketch_path(p.shapes, p.rect, pts, c, w);
    // The line's label is its rank among the lines other than the axes, as `line_label` counts it.
    register_polyline(p, "sketch-line", numbered('L', shown_lines), pts, selected);
  }
  // Points.
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    // The origin has its own marker in underlay_pass, and the far ends of the axes are not shown
    // as points.
    if (i == s.origin.index || is_axis_end(s, i)) continue;
    const bool selected = selected_in(sel.points, i);
    // With the points layer off, selected points still show.
    if (!shown(e, SketchLayer::Points) && !selected) continue;
    const auto& pt = s.points[i];
    const Vec2 q = screen(e, p, pt.pos);
    if (!finite(q)) continue;
    if (selected) {
      p.shapes.disc(q, 8, kOrange.scaled(0.35f));
      p.shapes.circle(q, 8, kOrange, 2);
    } else if (pt.link) {
      // The ring of a linked point gives way to the selection's halo.
      p.shapes.circle(q, 6, pal.accent(), 1.2f);
    }
    // A fixed point is drawn in the success colour whatever the solver reports about it; only
    // selection changes that.
    if (pt.fixed) {
      const Color c = selected ? kOrange : pal.success();
      p.shapes.disc(q, 3.5f, c);
      p.shapes.segment({q.x - 5, q.y + 5}, {q.x + 5, q.y - 5}, c, 1.2f);
    } else if (selected) {
      p.shapes.disc(q, 4.5f, kOrange);
    } else {
      p.shapes.disc(q, 3.0f, st.colour(selected_in(st.conflicts.points, i), st.free_point(i)));
    }
    // A point's label is its plain index, so the origin and the axis ends leave gaps in the
    // numbers, whereas lines are numbered by rank.
    register_item(p, "sketch-point", point_label(i), q, 7.0f, selected);
  }
  (void)shown_lines;
}

// The case numbers are positions of alternatives in the Constraint variant, so inserting or moving
// an alternative there changes which prefix is given here. Kinds without a case of their own get
// "D".
std::string dimension_label_text(const vx::sketch::Constraint& c, double value) {
  std::string_view prefix = "D";
  switch (c.index()) {
    case 5: prefix = "L"; break;                  // Length
    case 7: prefix = "H"; break;                  // HorizontalDistance
    case 8: prefix = "V"; break;                  // VerticalDistance
    case 9: case 11: case 38: prefix = "R"; break;  // Radius, ArcRadius, EllipseMajor
    case 10: prefix = "\xC3\x98"; break;          // Diameter
    case 39: prefix = "r"; break;                 // EllipseMinor
    // Returned on the spot because the angle alone also has a sign after its number, the degree
    // sign in UTF-8.
    case 17: return "A" + i18n::format_number(value, 1) + "\xC2\xB0";
    default: break;
  }
  return std::string(prefix) + i18n::format_number(value, 1);
}

namespace {

// The last few label texts made, by kind and value: a sketch's dimensions share a few values, and the
// number's formatting is most of a label's cost.
struct LabelTexts {
  // An empty text marks an entry not used yet; a label's text always has a prefix and so is never
  // empty.
  struct Held {
    std::size_t kind = 0;
    std::uint64_t value = 0;
    std::string text;
  };
  std::array<Held, 8> held;
  std::size_t next = 0;
  // The reference points into the cache and holds until a later call overwrites that entry, so a
  // caller that keeps the text has to copy it, as dimension_pass does.
  const std::string& of(const vx::sketch::Constraint& c, double value) {
    // Comparing bits finds a NaN again, which == never would, and tells 0.0 from -0.0.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (const Held& h : held)
      if (!h.text.empty() && h.kind == c.index() && h.value == bits) return h.text;
    Held& h = held[next];
    // The entries are replaced in turn, the oldest first, however often one has been found.
    next = (next + 1) % held.size();
    h = {c.index(), bits, dimension_label_text(c, value)};
    return h.text;
  }
};

// The last few label texts measured: a sketch's dimensions share a few values.
struct LabelSizes {
  // The text alone is a sufficient key because measured() uses one font for all labels. As with
  // the texts, an empty string marks a free entry.
  std::array<std::pair<std::string, Vec2>, 8> held;
  std::size_t next = 0;
};

// The labels drawn so far this frame, by bands of 32 points of height, so that a label that would land
// on an earlier one (two close circles' radii) steps below it instead.
struct PlacedLabels {
  // The bands refer to rectangles by index, since pointers would be lost when this list grows.
  std::vector<pennox::Rect> rects;
  std::map<std::int64_t, std::vector<std::size_t>> bands;
  // Rows of 32 points: y = 70 gives 2 and y = -1 gives -1. The clamp comes before the cast because
  // converting a float beyond the integer's range is undefined; a non-finite y goes to band 0.
  static std::int64_t band(float y) {
    const float f = std::floor(y / 32.0f);
    return std::isfinite(f) ? static_cast<std::int64_t>(std::clamp(f, -1e9f, 1e9f)) : 0;
  }
  // Gives the first label found in the way, counting one closer than 1 point as overlapping, or
  // null. The pointer holds until the next add().
  const pennox::Rect* overlapping(const pennox::Rect& r) const {
    for (std::int64_t b = band(r.y0); b <= band(r.y1); ++b) {
      const auto found = bands.find(b);
      if (found == bands.end()) continue;
      for (const std::size_t i : found->second) {
        const pennox::Rect& o = rects[i];
        if (o.x0 < r.x1 + 1.0f && r.x0 < o.x1 + 1.0f && o.y0 < r.y1 + 1.0f && r.y0 < o.y1 + 1.0f) return &o;
      }
    }
    return nullptr;
  }
  // A label is entered in each band it touches: one from y = 60 to 74 goes into bands 1 and 2.
  void add(const pennox::Rect& r) {
    rects.push_back(r);
    for (std::int64_t b = band(r.y0); b <= band(r.y1); ++b) bands[b].push_back(rects.size() - 1);
  }
};

struct DimensionDraw {
  // Made anew for each dimension and initialised by position in dimension_pass, so the order of
  // the fields matters. The two references at the end are shared by the whole pass: that is how a
  // label learns of those before it.
  const SketchEditor& e;
  Painter& p;
  Color colour;
  std::string text;
  DVec2 shift;
  LabelSizes& sizes;
  PlacedLabels& placed;

  // Looks the size up among the last few and measures only on a miss; the entry used longest ago
  // for storing is then overwritten. Without a measuring function the size is a default Vec2.
  Vec2 measured(const std::string& t) {
    for (const auto& [held, size] : sizes.held)
      if (!held.empty() && held == t) return size;
    const Vec2 size = p.measure ? p.measure(p.fonts.mono11, t) : Vec2{};
    sizes.held[sizes.next] = {t, size};
    sizes.next = (sizes.next + 1) % sizes.held.size();
    return size;
  }

  // The stored shift is in sketch units. Its screen length is taken as the difference of two
  // mapped points at the anchor, since the same shift may look different elsewhere in a tilted
  // view.
  Vec2 shift_to_screen(DVec2 anchor) const {
    if (shift.x == 0.0 && shift.y == 0.0) return {0, 0};
    return sub(screen(e, p, {anchor.x + shift.x, anchor.y + shift.y}), screen(e, p, anchor));
  }

  // Centres the text on t, moves it clear of what floats over the view, then below earlier labels,
  // and only then draws it. The rectangle returned is the final place, which may be well away from
  // t.
  pennox::Rect label_at(Vec2 t) {
    const Vec2 size = measured(text);
    Vec2 tl{t.x - size.x / 2, t.y - size.y / 2};
    // Out from under what stands over the view, towards the view's middle: to the left of what stands
    // in its right half (the view cube), to the right of what stands in its left half (the floating
    // options); below it when that side is off the view.
    for (const pennox::Rect& over : p.keep_clear)
      if (over.x0 < tl.x + size.x + 2.0f && tl.x < over.x1 + 2.0f && over.y0 < tl.y + size.y + 2.0f &&
          tl.y < over.y1 + 2.0f) {
        // Compares twice the two middles. In a view from 0 to 800 an obstacle from 700 to 780
        // gives 1480 > 800, so the label goes to its left, ending at 696.
        const bool right_half = over.x0 + over.x1 > p.rect.x0 + p.rect.x1;
        const float x = right_half ? over.x0 - size.x - 4.0f : over.x1 + 4.0f;
        if (x >= p.rect.x0 && x + size.x <= p.rect.x1) tl.x = x;
        else tl.y = over.y1 + 4.0f;
      }
    // A few steps down past earlier labels in the way; a crowd beyond that keeps the last place.
    for (int step = 0; step < 6; ++step) {
      const pennox::Rect* other = placed.overlapping({tl.x, tl.y, tl.x + size.x, tl.y + size.y});
      if (!other) break;
      // The gap of 2 points is larger than the 1 point margin of overlapping(), otherwise the same
      // label would be found again and use up the steps.
      tl.y = other->y1 + 2.0f;
    }
    p.shapes.text(tl, text, p.fonts.mono11, colour);
    const pennox::Rect r{tl.x, tl.y, tl.x + size.x, tl.y + size.y};
    // Entered at its final place even when still crowded, so that later labels avoid it.
    placed.add(r);
    return r;
  }

  // `m` is a unit vector from the tip back along the line. The constants are the cosine and sine
  // of 0.4 radians, so the two strokes of 9 points open about 23 degrees to each side of it.
  void arrow(Vec2 at, Vec2 m) {
    constexpr float c = 0.921061f, s = 0.38941833f;
    const Vec2 r1{m.x * c - m.y * s, m.x * s + m.y * c};
    const Vec2 r2{m.x * c + m.y * s, -m.x * s + m.y * c};
    p.shapes.segment(at, add(at, mul(r1, 9)), colour, 1);
    p.shapes.segment(at, add(at, mul(r2, 9)), colour, 1);
  }

  // `away`: the side of the line away from what it measures, where its label goes, clear of the line
  // by its own half extent (a label across a vertical line is wider than 9 points).
  std::optional<pennox::Rect> line(Vec2 a, Vec2 b, Vec2 E, std::optional<Vec2> away = std::nullopt) {
    const Vec2 h = sub(b, a);
    const float L = length(h);
    // Under one point in length there is no direction to draw along. The negated comparison also
    // catches NaN, and the empty result tells the caller that there is no label.
    if (!(L >= 1.0f)) return std::nullopt;
    const Vec2 m = mul(h, 1.0f / L);
    p.shapes.segment(a, b, colour, 1);
    arrow(a, m);
    arrow(b, mul(m, -1));
    const Vec2 mid = mul(add(a, b), 0.5f);
    Vec2 side{-m.y, m.x};
    float gap = 9.0f;
    if (away) {
      // The quarter turn gives either side of the line, depending on the order of its ends; it is
      // flipped when it points against `away`.
      if (dot(side, *away) < 0.0f) side = mul(side, -1);
      const Vec2 size = measured(text);
      // Half the text's extent in the direction of the offset, plus 4. Beside a vertical line a
      // text of 40 by 12 gets 4 + 20 = 24 points, beside a horizontal one 4 + 6 = 10.
      gap = std::max(gap, 4.0f + std::abs(side.x) * size.x / 2 + std::abs(side.y) * size.y / 2);
    }
    const Vec2 t = add(add(mid, mul(side, gap)), E);
    // How far the label was moved along the line, measured from the line's middle.
    const float s = dot(E, m);
    if (std::abs(s) > L / 2 + 4) {
      const Vec2 from = s > 0 ? b : a;
      // The label lies past an end, so the line is carried on from that end to below it: a length
      // of 100 and a move of 80 add 80 - 50 = 30 points.
      p.shapes.segment(from, add(from, mul(m, (s > 0 ? 1.0f : -1.0f) * (std::abs(s) - L / 2))), colour, 1);
    } else if (std::abs(s) < 1 && length(E) > 16) {
      p.shapes.segment(mid, t, colour, 1);
    }
    return label_at(t);
  }

  std::optional<pennox::Rect> linear(DVec2 A, DVec2 B) {
    const Vec2 P = screen(e, p, A), Q = screen(e, p, B);
    const Vec2 d = sub(Q, P);
    const float L = length(d);
    if (!(L >= 1.0f)) return std::nullopt;
    const Vec2 o = shift_to_screen({(A.x + B.x) / 2, (A.y + B.y) / 2});
    const Vec2 n = mul(d, 1.0f / L), perp{-n.y, n.x};
    const float h = dot(o, perp) + 18.0f;
    p.shapes.segment(P, add(P, mul(perp, h)), colour, 1);
    p.shapes.segment(Q, add(Q, mul(perp, h)), colour, 1);
    // The label goes on the far side of the line from the points, which is the other side once the
    // user has pulled the line across them and `h` is negative.
    return line(add(P, mul(perp, h)), add(Q, mul(perp, h)), mul(n, dot(o, n)), mul(perp, h >= 0.0f ? 1.0f : -1.0f));
  }

  std::optional<pennox::Rect> radial(DVec2 Z, double r) {
    constexpr double k = 0.7071067811865476;
    // The label's place without a shift is on the rim at 45 degrees. The shift moves it from
    // there, and the radius line turns to follow, since its direction is read from the centre to
    // this place.
    const DVec2 X{Z.x + k * r + shift.x, Z.y + k * r + shift.y};
    DVec2 u{X.x - Z.x, X.y - Z.y};
    const double ul = std::hypot(u.x, u.y);
    // A shift that puts the label exactly on the centre leaves no direction, so 45 degrees is used
    // again.
    u = ul > 0 && std::isfinite(ul) ? DVec2{u.x / ul, u.y / ul} : DVec2{k, k};
    const Vec2 G = screen(e, p, {Z.x + r * u.x, Z.y + r * u.y}), K = screen(e, p, Z);
    p.shapes.segment(K, G, colour, 1);
    const Vec2 q = unit(sub(G, K));
    arrow(G, mul(q, -1));
    const Vec2 T = add(screen(e, p, X), mul(q, 12));
    // Unshifted, the text is 12 points from the rim and needs no leader. From 20 points on one is
    // drawn, ending 10 points short of the text's middle.
    if (length(sub(T, G)) > 20) p.shapes.segment(G, sub(T, mul(unit(sub(T, G)), 10)), colour, 1);
    return label_at(T);
  }
};

// Reduces each kind of dimension to a straight, radial or angular drawing and returns the
// rectangle of its label, or nothing when no label was drawn.
std::optional<pennox::Rect> draw_dimension(const SketchEditor& e, DimensionDraw& d, const vx::sketch::Constraint& c) {
  const vx::sketch::Sketch& s = e.sketch;
  auto pos = [&](vx::sketch::PointId id) { return point_pos(s, id); };
  // A line that is not in the list gives the same default point twice; linear() then finds no
  // length and draws nothing.
  auto line_ends = [&](vx::sketch::LineId l) {
    return l.index < s.lines.size() ? std::pair{pos(s.lines[l.index].a), pos(s.lines[l.index].b)}
                                    : std::pair{DVec2{}, DVec2{}};
  };
  // Centre, radius and, for an arc, its middle angle. A full circle has no preferred direction and
  // leaves the angle empty.
  auto round_of = [&](const vx::sketch::Round& r) -> std::tuple<DVec2, double, std::optional<double>> {
    if (const auto* ci = std::get_if<vx::sketch::round_ref::Circle>(&r); ci && ci->value.index < s.circles.size())
      return {pos(s.circles[ci->value.index].center), s.circles[ci->value.index].radius, std::nullopt};
    if (const auto* ar = std::get_if<vx::sketch::round_ref::Arc>(&r); ar && ar->value.index < s.arcs.size()) {
      const auto& a = s.arcs[ar->value.index];
      return {pos(a.center), a.radius, (a.start + a.end) / 2};
    }
    return {DVec2{}, 0.0, std::nullopt};
  };
  if (const auto* x = std::get_if<k::Length>(&c)) {
    const auto [a, b] = line_ends(x->l);
    return d.linear(a, b);
  }
  if (const auto* x = std::get_if<k::Distance>(&c)) return d.linear(pos(x->p), pos(x->q));
  // Tested by variant position, while std::get names the type and throws when the two do not
  // agree; both have to change together.
  if (c.index() == 7 || c.index() == 8) {
    const auto [pa, pb] = c.index() == 7 ? std::pair{std::get<k::HorizontalDistance>(c).p, std::get<k::HorizontalDistance>(c).q}
                                         : std::pair{std::get<k::VerticalDistance>(c).p, std::get<k::VerticalDistance>(c).q};
    const DVec2 A = pos(pa), B = pos(pb);
    const Vec2 P = screen(e, d.p, A), Q = screen(e, d.p, B);
    const Vec2 o = d.shift_to_screen({(A.x + B.x) / 2, (A.y + B.y) / 2});
    if (c.index() == 7) {
      // Screen y grows downwards, so the smaller y is the higher point. With the points at 100 and
      // 140 and no shift the line is drawn at 82.
      const float y = std::min(P.y, Q.y) - 18 + o.y;
      d.p.shapes.segment(Q, {Q.x, y}, d.colour, 1);
      d.p.shapes.segment(P, {P.x, y}, d.colour, 1);
      // Only the sideways part of the shift is passed on, because its vertical part is already in
      // `y`. The label is above the line unless the line was pulled below the higher point.
      return d.line({Q.x, y}, {P.x, y}, {o.x, 0}, Vec2{0, y <= std::min(P.y, Q.y) ? -1.0f : 1.0f});
    }
    // The same construction turned: 18 points right of the rightmost point, with only the vertical
    // part of the shift left for the label.
    const float xs = std::max(P.x, Q.x) + 18 + o.x;
    d.p.shapes.segment(Q, {xs, Q.y}, d.colour, 1);
    d.p.shapes.segment(P, {xs, P.y}, d.colour, 1);
    return d.line({xs, Q.y}, {xs, P.y}, {0, o.y}, Vec2{xs >= std::max(P.x, Q.x) ? 1.0f : -1.0f, 0});
  }
  // The range test is part of the condition, so a missing circle falls through the remaining cases
  // to the empty result at the end.
  if (const auto* x = std::get_if<k::Radius>(&c); x && x->c.index < s.circles.size())
    return d.radial(pos(s.circles[x->c.index].center), s.circles[x->c.index].radius);
  if (const auto* x = std::get_if<k::ArcRadius>(&c); x && x->a.index < s.arcs.size())
    return d.radial(pos(s.arcs[x->a.index].center), s.arcs[x->a.index].radius);
  if (const auto* x = std::get_if<k::Diameter>(&c); x && x->c.index < s.circles.size()) {
    const DVec2 Z = pos(s.circles[x->c.index].center);
    const double r = s.circles[x->c.index].radius;
    const double sl = std::hypot(d.shift.x, d.shift.y);
    // The diameter is drawn along the direction in which the label was pulled, and along a fixed
    // diagonal while it has not been moved.
    const DVec2 u = sl > 0 && std::isfinite(sl) ? DVec2{d.shift.x / sl, d.shift.y / sl}
                                                : DVec2{0.7071067811865476, -0.7071067811865476};
    const Vec2 o = d.shift_to_screen(Z);
    return d.line(screen(e, d.p, {Z.x - r * u.x, Z.y - r * u.y}), screen(e, d.p, {Z.x + r * u.x, Z.y + r * u.y}), o);
  }
  if (c.index() == 17) {
    const auto g = vx::sketch::angle_dimension_geometry(s, c);
    if (!g) return std::nullopt;
    const double mid = g->start + g->sweep / 2;
    // The direction halfway between the two sides, along which the label and its shift are
    // measured.
    const DVec2 b{std::cos(mid), std::sin(mid)};
    const Vec2 o = d.shift_to_screen(g->corner);
    const Vec2 q = unit(sub(screen(e, d.p, {g->corner.x + b.x, g->corner.y + b.y}), screen(e, d.p, g->corner)));
    // The arc's radius in screen points: 28, changed by the part of the shift along the bisector,
    // and at least 12 so that it cannot collapse into the corner or turn over.
    const float R = std::max(28.0f + dot(o, q), 12.0f);
    std::vector<render::Point2f> samples;
    render::sketch_arc(e.camera, {d.p.rect.x0, d.p.rect.y0, d.p.rect.width(), d.p.rect.height()}, plane_frame(e),
                       {g->corner.x, g->corner.y}, R, std::max(e.pixels_per_unit, 1e-6f), g->start, g->sweep, 24, 0, 24,
                       samples);
    std::vector<Vec2> arc;
    arc.reserve(samples.size());
    for (const render::Point2f& q : samples) arc.push_back({q[0], q[1]});
    d.p.shapes.path(std::move(arc), d.colour, 1);
    // The label's distance is 16 points more than the arc's radius, turned back into sketch units:
    // a radius of 28 at 4 points per unit gives 11.
    const double rt = (R + 16) / std::max(e.pixels_per_unit, 1e-6f);
    return d.label_at(screen(e, d.p, {g->corner.x + rt * b.x, g->corner.y + rt * b.y}));
  }
  if (const auto* x = std::get_if<k::PointLineDistance>(&c)) {
    const DVec2 P = pos(x->p);
    const auto [A, B] = line_ends(x->l);
    const double dx = B.x - A.x, dy = B.y - A.y, l2 = dx * dx + dy * dy;
    // Projects the point on the line without limiting it to the segment, so the foot may lie
    // beyond an end. For A (0, 0), B (10, 0) and P (4, 3), t is 40 / 100 and the foot (4, 0). A
    // line without length uses A as the foot.
    const double t = l2 <= 2.220446049250313e-16 ? 0.0 : ((P.x - A.x) * dx + (P.y - A.y) * dy) / l2;
    return d.linear(P, {A.x + t * dx, A.y + t * dy});
  }
  if (const auto* x = std::get_if<k::LineLineDistance>(&c)) {
    const auto [A1, B1] = line_ends(x->l1);
    const auto [A2, B2] = line_ends(x->l2);
    // Measured from the middle of the first line to its foot on the second, taken as endless. If
    // the second line has no length its direction stays zero and the foot is its first end.
    const DVec2 M{(A1.x + B1.x) / 2, (A1.y + B1.y) / 2};
    double ux = B2.x - A2.x, uy = B2.y - A2.y;
    const double ul = std::hypot(ux, uy);
    if (ul > 0) ux /= ul, uy /= ul;
    const double t = (M.x - A2.x) * ux + (M.y - A2.y) * uy;
    return d.linear(M, {A2.x + t * ux, A2.y + t * uy});
  }
  if (c.index() == 38 || c.index() == 39) {
    const auto id = c.index() == 38 ? std::get<k::EllipseMajor>(c).e : std::get<k::EllipseMinor>(c).e;
    if (id.index >= s.ellipses.size()) return std::nullopt;
    const auto& el = s.ellipses[id.index];
    const DVec2 Z = pos(el.center), M = pos(el.major);
    const DVec2 dd{M.x - Z.x, M.y - Z.y};
    // The floor avoids dividing by zero when the major end lies on the centre.
    const double l = std::max(std::hypot(dd.x, dd.y), 2.220446049250313e-16);
    const DVec2 u{dd.x / l, dd.y / l};
    if (c.index() == 38) return d.linear(Z, {Z.x + l * u.x, Z.y + l * u.y});
    const double b = std::max(std::abs(el.minor), 2.220446049250313e-16);
    // The minor radius is stored as a number, not as a point, so its end is found by a quarter
    // turn from the major direction: with the major axis along +x it lies at +y.
    return d.linear(Z, {Z.x - b * u.y, Z.y + b * u.x});
  }
  if (const auto* x = std::get_if<k::RadiusOffset>(&c)) {
    const auto [Z, r1, mid] = round_of(x->r1);
    const auto [Z2, r2, mid2] = round_of(x->r2);
    (void)Z2, (void)mid2;
    // Both radii are laid off from the first round's centre in one direction, so the length drawn
    // is their difference: 5 and 8 give a line of 3. An arc is measured at its middle, where it is
    // sure to exist, a circle along +x.
    const DVec2 g = mid ? DVec2{std::cos(*mid), std::sin(*mid)} : DVec2{1, 0};
    return d.linear({Z.x + r1 * g.x, Z.y + r1 * g.y}, {Z.x + r2 * g.x, Z.y + r2 * g.y});
  }
  return std::nullopt;
}

// The shift the user gave this dimension's label, found by key; the first match counts, and a
// dimension that was not moved has a default shift.
DVec2 label_shift(const vx::sketch::Sketch& s, const vx::sketch::Constraint& c) {
  if (s.labels.empty()) return {};  // the key is formatted text: not made for nothing
  const auto key = vx::sketch::dimension_key(c);
  if (!key) return {};
  for (const auto& l : s.labels)
    if (l.key == *key) return l.shift;
  return {};
}

double shown_value(const vx::sketch::Sketch& s, const vx::sketch::Constraint& c) { return app::shown_dimension_value(s, c); }

}  // namespace

void dimension_pass(SketchEditor& e, Painter& p) {
  // Cleared before the layer test, so that hidden dimensions leave no rectangles of an earlier
  // frame for glyph_pass to avoid.
  e.label_rects.clear();
  if (!shown(e, SketchLayer::Dimensions)) return;
  // These are indexes into the constraint list, which is why the walk below does not look them up
  // for driven dimensions.
  const std::vector<std::size_t> conflicts = e.report ? e.report->conflicting : std::vector<std::size_t>{};
  const theme::Palette& pal = palette();
  std::size_t dimensions = 0;
  for (const auto* list : {&e.sketch.constraints, &e.sketch.driven})
    for (const auto& c : *list) dimensions += vx::sketch::is_dimensional(c);
  // A linear dimension is about ten shapes: extension lines, the line, four arrow strokes, the text.
  expect(p, 10 * dimensions, dimensions);
  e.label_rects.reserve(dimensions);
  LabelSizes sizes;
  LabelTexts texts;
  PlacedLabels placed;
  auto walk = [&](const std::vector<vx::sketch::Constraint>& list, bool driven) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto& c = list[i];
      if (!vx::sketch::is_dimensional(c) || c.index() == 41) continue;  // a linear diameter is not drawn
      const bool touches = app::constraint_touches_selection(e, c);
      Color colour = pal.text_muted();
      // From strongest to weakest: in conflict, focused, touching the selection, otherwise muted.
      if (!driven && std::find(conflicts.begin(), conflicts.end(), i) != conflicts.end()) colour = pal.danger();
      else if (!driven && e.focused_dimension == i) colour = kOrange;
      else if (touches) colour = kOrange;
      std::string text = texts.of(c, shown_value(e.sketch, c));
      // The parentheses are put on the copy, so the cached text can still serve an ordinary
      // dimension of the same kind and value.
      if (driven) text = "(" + text + ")";
      DimensionDraw d{e, p, colour, text, label_shift(e.sketch, c), sizes, placed};
      const auto rect = draw_dimension(e, d, c);
      // A driven dimension is drawn but not recorded: the index in a label rectangle refers to the
      // constraint list, and `i` here counts in the other one.
      if (!rect || driven) continue;
      e.label_rects.push_back({i, {rect->x0, rect->y0, rect->x1, rect->y1}});
      p.registry.push_back({"sketch-dimension", text, *rect, e.focused_dimension == i});
    }
  };
  walk(e.sketch.constraints, false);
  // Driven dimensions come last, so where labels collide theirs are the ones that step aside.
  walk(e.sketch.driven, true);
}

namespace {

// The text is a view of a string literal, so it outlives the constraint it was chosen for; the
// anchor is in sketch units.
struct Glyph {
  std::string_view text;
  DVec2 anchor;
};

// Gives the sign and the place for a geometric constraint. Dimensional kinds and others without a
// branch yield nothing, as do horizontal and vertical constraints on the axes themselves. A
// constraint between two items is anchored on the first one, so several may share a spot;
// glyph_pass spreads them.
std::optional<Glyph> glyph_of(const vx::sketch::Sketch& s, const vx::sketch::Constraint& c) {
  auto pos = [&](vx::sketch::PointId id) { return point_pos(s, id); };
  auto mid = [&](vx::sketch::LineId l) {
    if (l.index >= s.lines.size()) return DVec2{};
    const DVec2 a = pos(s.lines[l.index].a), b = pos(s.lines[l.index].b);
    return DVec2{(a.x + b.x) / 2, (a.y + b.y) / 2};
  };
  auto centre = [&](vx::sketch::CircleId ci) { return ci.index < s.circles.size() ? pos(s.circles[ci.index].center) : DVec2{}; };
  auto round_centre = [&](const vx::sketch::Round& r) {
    if (const auto* ci = std::get_if<vx::sketch::round_ref::Circle>(&r)) return centre(ci->value);
    // std::get throws for a round that is neither circle nor arc, so a third kind would need a
    // branch of its own.
    const auto& a = std::get<vx::sketch::round_ref::Arc>(r).value;
    return a.index < s.arcs.size() ? pos(s.arcs[a.index].center) : DVec2{};
  };
  using G = std::optional<Glyph>;
  return std::visit(
      [&](const auto& x) -> G {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, k::Horizontal>) return is_axis(s, x.l.index) ? G{} : G{{"H", mid(x.l)}};
        else if constexpr (std::is_same_v<T, k::Vertical>) return is_axis(s, x.l.index) ? G{} : G{{"V", mid(x.l)}};
        else if constexpr (std::is_same_v<T, k::PointOnLine> || std::is_same_v<T, k::PointOnCircle> ||
                           std::is_same_v<T, k::PointOnArc> || std::is_same_v<T, k::PointOnSpline> ||
                           std::is_same_v<T, k::PointOnEllipse> || std::is_same_v<T, k::PointOnConic>)
          return G{{"o", pos(x.p)}};
        else if constexpr (std::is_same_v<T, k::Parallel>) return G{{"//", mid(x.l1)}};
        else if constexpr (std::is_same_v<T, k::Perpendicular>) return G{{"_|_", mid(x.l1)}};
        else if constexpr (std::is_same_v<T, k::EqualLength>) return G{{"=", mid(x.l1)}};
        else if constexpr (std::is_same_v<T, k::EqualRadius>) return G{{"=", centre(x.c1)}};
        else if constexpr (std::is_same_v<T, k::ConcentricCircles>) return G{{"(o)", centre(x.c1)}};
        else if constexpr (std::is_same_v<T, k::Tangent> || std::is_same_v<T, k::ArcTangent> ||
                           std::is_same_v<T, k::TangentRoundLine>)
          return G{{"T", mid(x.l)}};
        else if constexpr (std::is_same_v<T, k::Collinear>) return G{{"Col", mid(x.l1)}};
        else if constexpr (std::is_same_v<T, k::Midpoint> || std::is_same_v<T, k::MidpointArc>) return G{{"M", pos(x.p)}};
        else if constexpr (std::is_same_v<T, k::Symmetric>) return G{{"[]", pos(x.p)}};
        else if constexpr (std::is_same_v<T, k::TangentCircles>) return G{{"T", centre(x.c1)}};
        else if constexpr (std::is_same_v<T, k::TangentRounds>) return G{{"T", round_centre(x.r1)}};
        else if constexpr (std::is_same_v<T, k::EqualRounds>) return G{{"=", round_centre(x.r1)}};
        else if constexpr (std::is_same_v<T, k::ConcentricRounds>) return G{{"(o)", round_centre(x.r1)}};
        else if constexpr (std::is_same_v<T, k::Rotated> || std::is_same_v<T, k::Translated>) return G{{"R", pos(x.q)}};
        else if constexpr (std::is_same_v<T, k::SplineTangent> || std::is_same_v<T, k::SplineTangentRound>) {
          if (x.s.index >= s.splines.size() || s.splines[x.s.index].points.empty()) return G{};
          const auto& pts = s.splines[x.s.index].points;
          // A point near the middle of the spline: index 2 of 5 points.
          return G{{"T", pos(pts[pts.size() / 2])}};
        } else if constexpr (std::is_same_v<T, k::TangentAt> || std::is_same_v<T, k::TangentEllipseAt> ||
                             std::is_same_v<T, k::TangentSplineAt>)
          return G{{"T", pos(x.p)}};
        else return G{};
      },
      c);
}

// Rows and columns of 14 points: 30 gives 2 and -1 gives -1. NaN goes to cell 0, and values beyond
// 32 bits are held at the limits, because casting them would be undefined.
std::int32_t cell(float v) {
  const float f = std::floor(v / 14.0f);
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(f);
}

// A neighbour of a cell at the limit stays at the limit; plain int addition would overflow there,
// which is undefined.
std::int32_t sat_add(std::int32_t a, int d) {
  const std::int64_t r = static_cast<std::int64_t>(a) + d;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

}  // namespace

// For each constraint counts the earlier anchors near its own, places the chip in a row by that
// count, raises it while it covers something, and records it. dimension_pass has to run before,
// because its label rectangles are obstacles here and this pass appends its own to the same list.
void glyph_pass(SketchEditor& e, Painter& p) {
  if (!shown(e, SketchLayer::Constraints)) return;
  const theme::Palette& pal = palette();
  // The anchors placed so far by cell of 14 points, each cell's as a list through `placed`, the cells
  // in an open-addressed table: a drag frame looks up nine cells for each of thousands of glyphs.
  struct Placed {
    Vec2 at;
    // Index of the anchor entered before this one in the same cell, or kEnd.
    std::uint32_t next;
  };
  constexpr std::uint32_t kEnd = UINT32_MAX;
  std::vector<Placed> placed;
  placed.reserve(e.sketch.constraints.size());
  // Grown to a power of two at least twice the number of constraints, so 100 constraints get 256.
  // The power of two lets a mask replace the remainder, and the spare slots ensure that a probe
  // always meets a free one and stops.
  std::size_t slots = 16;
  while (slots < 2 * e.sketch.constraints.size()) slots *= 2;
  std::vector<std::uint64_t> cell_keys(slots);
  std::vector<std::uint32_t> cell_heads(slots, kEnd);  // kEnd: a free slot
  const auto slot_of = [&](std::uint64_t k) {
    // Multiplying spreads neighbouring cells over the table, and the probe goes on to the next
    // slot on a clash. The result is either the key's own slot or the free one where it belongs;
    // whoever fills it must store the key as well.
    std::size_t at = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ULL) >> 20) & (slots - 1);
    while (cell_heads[at] != kEnd && cell_keys[at] != k) at = (at + 1) & (slots - 1);
    return at;
  };
  expect(p, 3 * e.sketch.constraints.size(), e.sketch.constraints.size());
  e.label_rects.reserve(e.label_rects.size() + e.sketch.constraints.size());
  const auto key = [](std::int32_t x, std::int32_t y) {
    // Both halves go through an unsigned 32-bit type, otherwise a negative y would be widened with
    // ones and overwrite the x half. (1, -1) becomes 0x00000001FFFFFFFF.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
  };
  // The chips drawn so far by cell of 32 points of their top left corner, in a second table of the same
  // kind: a chip is narrower and lower than a cell, so any chip it could cover starts in one of the nine
  // cells around its own corner.
  constexpr float kChipCell = 32.0f;
  std::vector<pennox::Rect> chips;
  std::vector<std::uint32_t> chip_next;
  chips.reserve(e.sketch.constraints.size());
  chip_next.reserve(e.sketch.constraints.size());
  std::size_t chip_slots = slots;
  std::vector<std::uint64_t> chip_keys(chip_slots);
  std::vector<std::uint32_t> chip_heads(chip_slots, kEnd);
  const auto chip_slot_of = [&](std::uint64_t k) {
    std::size_t at = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ULL) >> 20) & (chip_slots - 1);
    while (chip_heads[at] != kEnd && chip_keys[at] != k) at = (at + 1) & (chip_slots - 1);
    return at;
  };
  // Scales the coordinate so that the 14-point cell() yields cells of 32: 70 becomes 30.6, which
  // is cell 2. Its handling of NaN and of the limits comes with it.
  const auto chip_cell = [&](float v) { return cell(v * (14.0f / kChipCell)); };
  const auto covers_a_chip = [&](const pennox::Rect& r) {
    const std::int32_t cx = chip_cell(r.x0), cy = chip_cell(r.y0);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (std::uint32_t q = chip_heads[chip_slot_of(key(sat_add(cx, dx), sat_add(cy, dy)))]; q != kEnd;
             q = chip_next[q]) {
          const pennox::Rect& o = chips[q];
          // Strict comparisons, so chips that only touch do not count as covering each other.
          if (r.x0 < o.x1 && o.x0 < r.x1 && r.y0 < o.y1 && o.y0 < r.y1) return true;
        }
    return false;
  };
  const auto add_chip = [&](const pennox::Rect& r) {
    const std::uint64_t k = key(chip_cell(r.x0), chip_cell(r.y0));
    const std::size_t at = chip_slot_of(k);
    chip_keys[at] = k;
    chips.push_back(r);
    // The old head has to be saved as this chip's successor before the head is replaced, or the
    // rest of the cell's list is lost.
    chip_next.push_back(chip_heads[at]);
    chip_heads[at] = static_cast<std::uint32_t>(chips.size() - 1);
  };
  // The dimensions' labels, drawn already, are in the way as chips are (a slot's width under its
  // tangents' chips): in pieces no larger than a chip's cell, which the nine-cell search finds.
  {
    // Taken before any chip is added, since the main loop appends to the same list.
    const std::size_t labels = e.label_rects.size();
    std::size_t pieces = 0;
    for (std::size_t j = 0; j < labels; ++j) {
      const auto& r = e.label_rects[j].rect;
      // The number of 32-point tiles the label is cut into: a label of 70 by 14 takes 3 by 1.
      pieces += static_cast<std::size_t>(std::ceil(std::max(r[2] - r[0], 1.0f) / kChipCell)) *
                static_cast<std::size_t>(std::ceil(std::max(r[3] - r[1], 1.0f) / kChipCell));
    }
    while (chip_slots < 2 * (e.sketch.constraints.size() + pieces)) chip_slots *= 2;
    // The tables may be resized without moving entries because nothing has been put in yet. The
    // look-up reads `chip_slots` by reference and so uses the new size.
    chip_keys.assign(chip_slots, 0);
    chip_heads.assign(chip_slots, kEnd);
    for (std::size_t j = 0; j < labels; ++j) {
      const auto r = e.label_rects[j].rect;
      // An empty label has nothing to avoid, and a non-finite corner would give the tiles no
      // usable start.
      if (!(r[2] > r[0]) || !(r[3] > r[1]) || !std::isfinite(r[0]) || !std::isfinite(r[1])) continue;
      for (float y = r[1]; y < r[3]; y += kChipCell)
        for (float x = r[0]; x < r[2]; x += kChipCell)
          add_chip({x, y, std::min(x + kChipCell, r[2]), std::min(y + kChipCell, r[3])});
    }
  }
  // The chips' few texts, each measured once.
  std::vector<std::pair<std::string_view, Vec2>> sizes;
  const auto measured = [&](std::string_view text) {
    for (const auto& [t, size] : sizes)
      if (t == text) return size;
    sizes.emplace_back(text, p.measure ? p.measure(p.fonts.mono9, text) : Vec2{});
    return sizes.back().second;
  };
  for (std::size_t i = 0; i < e.sketch.constraints.size(); ++i) {
    const auto& c = e.sketch.constraints[i];
    const auto g = glyph_of(e.sketch, c);
    if (!g) continue;
    const Vec2 a = screen(e, p, g->anchor);
    if (!finite(a)) continue;
    const std::int32_t cx = cell(a.x), cy = cell(a.y);
    // Counts the earlier anchors closer than 14 points. The cells are as wide as that distance, so
    // the nine around this one hold every candidate.
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        for (std::uint32_t q = cell_heads[slot_of(key(sat_add(cx, dx), sat_add(cy, dy)))]; q != kEnd; q = placed[q].next)
          if (length(sub(placed[q].at, a)) < 14.0f) ++n;
      }
    const std::size_t own = slot_of(key(cx, cy));
    cell_keys[own] = key(cx, cy);
    // Entered before the test for the view below, so an anchor outside it still counts for its
    // neighbours.
    placed.push_back({a, cell_heads[own]});
    cell_heads[own] = static_cast<std::uint32_t>(placed.size() - 1);
    const Vec2 size = measured(g->text);
    // For the collision test a chip is no larger than a cell, which the nine-cell search relies
    // on; the chip is drawn at its full size.
    const float chip_w = std::min(size.x + 6.0f, kChipCell), chip_h = std::min(size.y + 2.0f, kChipCell);
    // Three chips to a row, further ones in rows above: a polygon's equal sides all name its first side,
    // and one row of them ran far out across the drawing.
    constexpr int kPerRow = 3;
    // The fifth chip at a spot, n = 4, stands in the second column of the second row: 10 + 18 = 28
    // points to the right and one chip height plus 2 above the first row.
    Vec2 gp{a.x + 10.0f + 18.0f * static_cast<float>(n % kPerRow),
            a.y - 14.0f - (chip_h + 2.0f) * static_cast<float>(n / kPerRow)};
    // The sideways step answers the anchors close by; a chip that still covers an earlier one (a wide
    // text, or a neighbour a little farther off) steps up a row until it covers none.
    for (int row = 0; row < 16 && covers_a_chip({gp.x, gp.y, gp.x + chip_w, gp.y + chip_h}); ++row)
      gp.y -= chip_h + 2.0f;
    const pennox::Rect chip{gp.x, gp.y, gp.x + size.x + 6.0f, gp.y + size.y + 2.0f};
    // Recorded before the view test, so a chip that is not drawn still keeps its place.
    add_chip({chip.x0, chip.y0, chip.x0 + chip_w, chip.y0 + chip_h});
    // A chip whose top left corner is out of view is neither drawn nor entered in the lists.
    if (gp.x < p.rect.x0 || gp.x > p.rect.x1 || gp.y < p.rect.y0 || gp.y > p.rect.y1) continue;
    const bool focused = e.focused_dimension == i;
    const Color col = focused || app::constraint_touches_selection(e, c) ? kOrange : pal.text_muted();
    p.shapes.rect(chip, focused ? Color{60, 35, 8, 64} : pal.window().scaled(0.85f), 0.0f, 3.0f);
    p.shapes.rect(chip, col, focused ? 1.6f : 0.8f, 3.0f);
    // The same kind of entry as a dimension's label, with an index into the constraint list.
    e.label_rects.push_back({i, {chip.x0, chip.y0, chip.x1, chip.y1}});
    p.shapes.text({gp.x + 3, gp.y + 1}, std::string(g->text), p.fonts.mono9, col);
    std::string chip_label(vx::sketch::constraint_label(c));
    chip_label += ' ';
    chip_label += g->text;
    p.registry.push_back({"sketch-chip", std::move(chip_label), chip, focused});
  }
}

namespace {

// A whole circle as the rubber bands draw it: 128 chords.
std::vector<DVec2> circle_points(DVec2 centre, double r) {
  std::vector<DVec2> pts;
  render::for_arc_samples(0.0, 2 * std::numbers::pi, 128, 0, 128,
                          [&](double cs, double sn) { pts.push_back({centre.x + r * cs, centre.y + r * sn}); });
  return pts;
}

// A round of a rubber band, sampled as the sketch's curves are.
std::vector<DVec2> fine_arc(const SketchEditor& e, DVec2 centre, double r, double from, double to) {
  // The number of points follows the sketch's sampling policy, where circle_points has a fixed
  // count.
  std::vector<DVec2> pts;
  for (const kernel::traits::Point2& q :
       kernel::traits::sample_arc_fine({centre.x, centre.y}, r, from, to, app::sketch_fine_policy(e)))
    pts.push_back({q.x, q.y});
  return pts;
}

// The value a circle under way would take: a dashed radius (or diameter) toward the pointer and its
// label just past the rim.
void radius_preview(const SketchEditor& e, Painter& p, DVec2 centre, double r, DVec2 pointer, bool diameter) {
  if (r < 1e-9) return;
  const double len = std::hypot(pointer.x - centre.x, pointer.y - centre.y);
  // With the pointer on the centre there is no direction: the vector stays zero, and line and text
  // fall on the centre.
  const DVec2 u = len > 0.0 ? DVec2{(pointer.x - centre.x) / len, (pointer.y - centre.y) / len} : DVec2{};
  const DVec2 rim{centre.x + r * u.x, centre.y + r * u.y};
  const DVec2 from = diameter ? DVec2{centre.x - r * u.x, centre.y - r * u.y} : centre;
  // Wider than the view by 32 points, so a line that leaves it is still drawn beyond the border.
  const pennox::Rect clip{p.rect.x0 - 32, p.rect.y0 - 32, p.rect.x1 + 32, p.rect.y1 + 32};
  paint_sketch_path(p.shapes, clip, {screen(e, p, from), screen(e, p, rim)}, kOrange, 1.0f, 4.0f, 3.0f);
  const Vec2 c = screen(e, p, centre), g = screen(e, p, rim), q = screen(e, p, pointer);
  const float d = length(sub(q, c));
  // Worked out again on the screen, because the text's distance of 16 points from the rim is a
  // screen length whose direction must follow the view.
  const Vec2 out = d > 0.0f ? Vec2{(q.x - c.x) / d, (q.y - c.y) / d} : Vec2{};
  const std::string text = (diameter ? "\xC3\x98 " : "R ") + i18n::format_number(diameter ? 2 * r : r, 2);
  p.shapes.text({g.x + 16 * out.x, g.y + 16 * out.y}, text, p.fonts.proportional11, kOrange);
  // The entry holds the value's text; its rectangle is the whole view, not the place of the text.
  p.registry.push_back({"sketch-preview-value", text, p.rect});
}

// The bare length of an edge under way, above its middle.
void edge_label(const SketchEditor& e, Painter& p, DVec2 a, DVec2 b) {
  const Vec2 sa = screen(e, p, a), sb = screen(e, p, b);
  const std::string text = i18n::format_number(std::hypot(b.x - a.x, b.y - a.y), 2);
  // The text is raised 14 points up the screen whatever the slope of the edge.
  const Vec2 size = p.measure ? p.measure(p.fonts.proportional11, text) : Vec2{};
  p.shapes.text({(sa.x + sb.x) / 2 - size.x / 2, (sa.y + sb.y) / 2 - 14 - size.y / 2}, text, p.fonts.proportional11, kOrange);
}

// The lengths of a rectangle's first two sides under way, each beside its side, away from the middle.
void side_labels(const SketchEditor& e, Painter& p, const std::array<DVec2, 4>& corners) {
  // The mean of the four mapped corners, which tells the outer side of an edge from the inner one.
  Vec2 middle{};
  for (const DVec2& q : corners) middle = {middle.x + screen(e, p, q).x / 4, middle.y + screen(e, p, q).y / 4};
  // Sides 0-1 and 1-2 meet in a corner; the two opposite them have the same lengths and are not
  // labelled.
  for (std::size_t i = 0; i < 2; ++i) {
    const DVec2 a = corners[i], b = corners[i + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < 1e-9) continue;
    const Vec2 sa = screen(e, p, a), sb = screen(e, p, b);
    const Vec2 mid{(sa.x + sb.x) / 2, (sa.y + sb.y) / 2};
    const Vec2 away = sub(mid, middle);
    const float d = length(away);
    // In a rectangle folded flat a side's middle may coincide with the rectangle's, and the label
    // is then put below.
    const Vec2 push = d > 0.0f ? Vec2{14 * away.x / d, 14 * away.y / d} : Vec2{0, 14};
    const std::string text = i18n::format_number(len, 2);
    const Vec2 size = p.measure ? p.measure(p.fonts.proportional11, text) : Vec2{};
    p.shapes.text({mid.x + push.x - size.x / 2, mid.y + push.y - size.y / 2}, text, p.fonts.proportional11, kOrange);
  }
}

// An arc of a rubber band: from `from` counter-clockwise by `sweep`.
std::vector<DVec2> arc_points(DVec2 centre, double r, double from, double sweep) {
  std::vector<DVec2> pts;
  render::for_arc_samples(from, sweep, 64, 0, 64, [&](double cs, double sn) { pts.push_back({centre.x + r * cs, centre.y + r * sn}); });
  return pts;
}

// The turn from one angle to the other, counter-clockwise, from 0 up to a full turn. std::fmod
// keeps the sign of its argument, hence the correction: from 270 to 90 degrees is -180, which
// becomes 180.
double ccw_sweep(double from, double to) {
  const double d = std::fmod(to - from, 2 * std::numbers::pi);
  return d < 0 ? d + 2 * std::numbers::pi : d;
}

// Takes the clicks by value, so the editor's own list is not extended by the pointer.
std::vector<DVec2> clicks_and(std::vector<DVec2> clicked, DVec2 pointer) {
  clicked.push_back(pointer);
  return clicked;
}

std::string prefixed(std::string_view prefix, double value) { return std::string(prefix) + i18n::format_number(value, 2); }

// A dashed dimension of the shape under way, its value beside the middle of its segment.
void dimension_segment(const SketchEditor& e, Painter& p, DVec2 a, DVec2 b, const std::string& text) {
  if (std::hypot(b.x - a.x, b.y - a.y) < 1e-9) return;
  const pennox::Rect clip{p.rect.x0 - 32, p.rect.y0 - 32, p.rect.x1 + 32, p.rect.y1 + 32};
  const Vec2 sa = screen(e, p, a), sb = screen(e, p, b);
  paint_sketch_path(p.shapes, clip, {sa, sb}, kOrange, 1.0f, 4.0f, 3.0f);
  const Vec2 d = sub(sb, sa);
  const float len = length(d);
  // A quarter turn of the segment's direction, so the text's side depends on the order of the two
  // ends; swapping them moves it across.
  const Vec2 n = len > 0.0f ? Vec2{-d.y / len, d.x / len} : Vec2{0, 1};
  const Vec2 size = p.measure ? p.measure(p.fonts.proportional11, text) : Vec2{};
  p.shapes.text({(sa.x + sb.x) / 2 + 12 * n.x - size.x / 2, (sa.y + sb.y) / 2 + 12 * n.y - size.y / 2}, text,
                p.fonts.proportional11, kOrange);
  p.registry.push_back({"sketch-preview-value", text, p.rect});
}

// The slot the next click makes, the pointer giving its width (or, while the arc is under way, its arc).
void slot_preview(const SketchEditor& e, Painter& p, DVec2 P, Color c) {
  // Works by the number of clicks made, and needs at least one. After one click it shows the
  // length or radius, after two a curved kind shows its arc, and beyond that the full outline with
  // the width taken from the pointer.
  const app::SlotKind kind = e.options.slot_kind;
  const auto& k = e.clicked;
  const bool curved = kind == app::SlotKind::ThreePointArc || kind == app::SlotKind::CenterArc;
  const auto path = [&](const std::vector<DVec2>& pts) { paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, pts), c, 1.2f); };
  if (k.size() == 1) {
    if (kind == app::SlotKind::ThreePointArc) return;
    // For a slot given by its middle the start is the pointer mirrored through the click: middle
    // (5, 0) and pointer (8, 0) give a start at (2, 0) and a length of 6.
    const DVec2 S = kind == app::SlotKind::CenterPoint ? DVec2{2 * k[0].x - P.x, 2 * k[0].y - P.y} : k[0];
    const double len = std::hypot(P.x - S.x, P.y - S.y);
    dimension_segment(e, p, S, P, prefixed(kind == app::SlotKind::CenterArc ? "R " : "L ", len));
    return;
  }
  if (curved && k.size() == 2) {
    std::vector<DVec2> arc;
    DVec2 centre{};
    double r = 0.0, mid = 0.0;
    if (kind == app::SlotKind::ThreePointArc) {
      const auto circle = app::three_point_circle(k[0], k[1], P);
      // Three points in a line have no circle, so the clicks are joined by straight lines through
      // the pointer.
      if (!circle) return path({k[0], P, k[1]});
      arc = app::three_point_preview(k[0], k[1], P, false);
      centre = circle->first;
      r = circle->second;
      // The middle sample gives an angle that is sure to lie on the drawn arc, on whichever side
      // of the two clicks the pointer is.
      const DVec2 m = arc[arc.size() / 2];
      mid = std::atan2(m.y - centre.y, m.x - centre.x);
    } else {
      centre = k[0];
      r = std::hypot(k[1].x - k[0].x, k[1].y - k[0].y);
      const double a0 = std::atan2(k[1].y - centre.y, k[1].x - centre.x);
      // The second click has fixed the radius, so only the pointer's angle counts here, not its
      // distance.
      const double sweep = ccw_sweep(a0, std::atan2(P.y - centre.y, P.x - centre.x));
      arc = arc_points(centre, r, a0, sweep);
      mid = a0 + sweep / 2;
    }
    path(arc);
    dimension_segment(e, p, centre, {centre.x + r * std::cos(mid), centre.y + r * std::sin(mid)}, prefixed("R ", r));
    return;
  }
  // By now a curved kind has three clicks and a straight one two; the pointer sets the width.
  const auto g = app::slot_from_points(kind, k[0], k[1], curved ? std::optional<DVec2>(k[2]) : std::nullopt, P);
  if (!g) return;
  const double h = g->width / 2;
  constexpr double kPi = std::numbers::pi;
  if (!g->curved) {
    const DVec2 a = g->first, b = g->second;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const DVec2 u{(b.x - a.x) / len, (b.y - a.y) / len}, n{-u.y, u.x};
    path({{a.x + h * n.x, a.y + h * n.y}, {b.x + h * n.x, b.y + h * n.y}});
    path({{a.x - h * n.x, a.y - h * n.y}, {b.x - h * n.x, b.y - h * n.y}});
    const double along = std::atan2(u.y, u.x);
    // Half circles around the two ends, each counter-clockwise and outward: for a slot along +x
    // the one at b runs from -90 to 90 degrees and the one at a from 90 to 270.
    path(arc_points(b, h, along - kPi / 2, kPi));
    path(arc_points(a, h, along + kPi / 2, kPi));
    paint_sketch_path(p.shapes, p.rect, {screen(e, p, a), screen(e, p, b)}, c, 1.0f, 5.0f, 4.0f);
    dimension_segment(e, p, a, b, prefixed("L ", len));
    dimension_segment(e, p, {b.x - h * n.x, b.y - h * n.y}, {b.x + h * n.x, b.y + h * n.y}, prefixed("\xC3\x98 ", g->width));
    return;
  }
  const DVec2 o = g->center;
  const double r = g->radius;
  const double a0 = std::atan2(g->start.y - o.y, g->start.x - o.x);
  const double sweep = ccw_sweep(a0, std::atan2(g->end.y - o.y, g->end.x - o.x));
  path(arc_points(o, r + h, a0, sweep));
  // When half the width reaches the radius there is no inner side left to draw.
  if (r > h) path(arc_points(o, r - h, a0, sweep));
  const DVec2 s0{o.x + r * std::cos(a0), o.y + r * std::sin(a0)};
  const DVec2 s1{o.x + r * std::cos(a0 + sweep), o.y + r * std::sin(a0 + sweep)};
  // The cap at the start bulges backwards and the one at the end forwards. With the start at angle
  // 0 its cap runs from 180 to 360 degrees, below the start, while the arc leaves upwards.
  path(arc_points(s0, h, a0 + kPi, kPi));
  path(arc_points(s1, h, a0 + sweep, kPi));
  const double mid = a0 + sweep / 2;
  const DVec2 m{o.x + r * std::cos(mid), o.y + r * std::sin(mid)};
  dimension_segment(e, p, o, m, prefixed("R ", r));
  // The width is measured across the middle of the arc, from the inner to the outer side.
  dimension_segment(e, p, {o.x + (r - h) * std::cos(mid), o.y + (r - h) * std::sin(mid)},
                    {o.x + (r + h) * std::cos(mid), o.y + (r + h) * std::sin(mid)}, prefixed("\xC3\x98 ", g->width));
}

// The ellipse the next click makes, the tool's fixed radii applied to the pointer.
void ellipse_preview(const SketchEditor& e, Painter& p, DVec2 P, Color c) {
  // Needs at least the centre click. With it alone the major axis is shown to both sides; with the
  // major end placed the pointer sets the minor radius.
  const DVec2 o = e.clicked[0];
  if (e.clicked.size() == 1) {
    const DVec2 q = app::ellipse_major_click(e.options, o, P);
    paint_sketch_path(p.shapes, p.rect, {screen(e, p, {2 * o.x - q.x, 2 * o.y - q.y}), screen(e, p, q)}, c, 1.0f, 4.0f, 4.0f);
    dimension_segment(e, p, o, q, prefixed("R ", std::hypot(q.x - o.x, q.y - o.y)));
    return;
  }
  const DVec2 major = e.clicked[1];
  const DVec2 q = app::ellipse_minor_click(e.options, o, major, P);
  const double a = std::hypot(major.x - o.x, major.y - o.y);
  // Keeps the divisions finite when the major end was put on the centre.
  const double ad = std::max(a, 1e-12);
  const DVec2 v{(major.x - o.x) / ad, (major.y - o.y) / ad}, n{-v.y, v.x};
  const double t = ((q.x - o.x) * v.x + (q.y - o.y) * v.y) / ad;
  const double cr = std::abs((q.x - o.x) * v.y - (q.y - o.y) * v.x);
  // The minor radius that makes the ellipse pass through the click: t is the click's place along
  // the major axis as a fraction of it and cr its distance from that axis, so b = cr / sqrt(1 -
  // t²). With a = 10 and a click 6 along and 4 across, b = 4 / 0.8 = 5. Near or past the major end
  // the root vanishes, and cr itself is used.
  const double b = std::max(std::abs(t) < 0.999 ? cr / std::sqrt(1 - t * t) : cr, 1e-6);
  std::vector<DVec2> pts;
  render::for_arc_samples(0.0, 2 * std::numbers::pi, 128, 0, 128, [&](double cs, double sn) {
    // Each sample is the cosine times the major radius along v plus the sine times the minor
    // radius along n, which gives the turned ellipse directly.
    pts.push_back({o.x + a * cs * v.x + b * sn * n.x, o.y + a * cs * v.y + b * sn * n.y});
  });
  paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, pts), c, 1.2f);
  // The minor end on the pointer's side.
  const double side = (q.x - o.x) * n.x + (q.y - o.y) * n.y < 0 ? -1.0 : 1.0;
  dimension_segment(e, p, o, major, prefixed("R ", a));
  dimension_segment(e, p, o, {o.x + side * b * n.x, o.y + side * b * n.y}, prefixed("r ", b));
  // The full width and height, while the two dimensions beside it give the radii.
  const std::string size = i18n::format_number(2 * a, 2) + " \xC3\x97 " + i18n::format_number(2 * b, 2);
  const Vec2 ps = screen(e, p, P);
  p.shapes.text({ps.x + 14, ps.y}, size, p.fonts.proportional11, kOrange);
  p.registry.push_back({"sketch-preview-value", size, p.rect});
}

}  // namespace

// Shows what the pointer is on and what the next click would do. Most previews end at the hover
// position, which has the snap applied, so they agree with the marker; without a hover they are
// not drawn. The hovered item and the trim preview use the raw pointer.
void feedback_pass(const SketchEditor& e, Painter& p, std::optional<app::ScreenPoint> pointer, bool ctrl) {
  const theme::Palette& pal = palette();
  const app::ViewRect view = p.view();
  const auto hover = app::hover_snap(e, view, pointer, ctrl);
  // The model edges a snap relies on, an axis far past its stored ends.
  if (hover && hover->snap &&
      (hover->snap->kind == app::SnapKind::ModelEdge || hover->snap->kind == app::SnapKind::Intersection)) {
    const auto targets = app::model_snap_targets(e);
    const auto lit = [&](const app::SnapCurve& c) {
      // Only a curve marked -1 has an index into the model's edge list; others are not lit here.
      if (!targets || c.kind != -1 || c.index >= targets->edges.size()) return;
      std::vector<DVec2> points = targets->edges[c.index].points;
      const bool axis = c.index < targets->edge_kinds.size() && targets->edge_kinds[c.index] == 7;
      if (axis && points.size() >= 2) {
        const DVec2 a = points.front(), b = points.back();
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length > 0.0) {
          // Lengthens the axis by four default extents at each end: a stored length of 10 and an
          // extent of 50 give a factor of 20, so 200 more units each way.
          const double reach = 4.0 * e.default_extent / length;
          points = {{a.x - (b.x - a.x) * reach, a.y - (b.y - a.y) * reach},
                    {b.x + (b.x - a.x) * reach, b.y + (b.y - a.y) * reach}};
        }
      }
      paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, points), kOrange.scaled(0.6f), 2.0f);
    };
    lit(hover->snap->first);
    if (hover->snap->kind == app::SnapKind::Intersection) lit(hover->snap->second);
  }
  // Snap marker.
  if (hover && hover->snap && hover->snap->kind != app::SnapKind::None) {
    const Vec2 s{hover->at[0], hover->at[1]};
    // A crossing is marked by a cross, other snaps by a ring, both with a dot in the middle.
    if (hover->snap->kind == app::SnapKind::Intersection) {
      p.shapes.segment({s.x - 6, s.y - 6}, {s.x + 6, s.y + 6}, kOrange, 2);
      p.shapes.segment({s.x - 6, s.y + 6}, {s.x + 6, s.y - 6}, kOrange, 2);
    } else {
      p.shapes.circle(s, 6, kOrange, 2);
    }
    p.shapes.disc(s, 2, kOrange);
    const std::string label(app::snap_label(*hover->snap));
    const Vec2 size = p.measure ? p.measure(p.fonts.proportional11, label) : Vec2{};
    p.shapes.text({s.x + 9, s.y - 9 - size.y}, label, p.fonts.proportional11, kOrange);
    p.registry.push_back({"sketch-snap", label, {s.x - 6, s.y - 6, s.x + 6, s.y + 6}});
  }
  // Hovered item.
  if (pointer) {
    if (const auto item = app::hovered_item(e, view, *pointer)) {
      const auto outline = app::item_outline(e, item->kind, item->index);
      const Color c = kOrange.scaled(0.7f);
      // An outline of a single point is shown as a ring, and an empty one not at all.
      if (outline.size() >= 2) paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, outline), c, 4.0f);
      else if (outline.size() == 1) p.shapes.circle(screen(e, p, outline[0]), 7, c, 2);
    }
  }
  // What a Trim click would take away or an Extend click add.
  if (pointer && (e.tool == app::SketchTool::Trim || e.tool == app::SketchTool::Extend)) {
    const DVec2 at = app::pointer_sketch_point(e, (*pointer)[0], (*pointer)[1], view);
    for (const auto& run : app::trim_extend_preview(e, at)) {
      const std::vector<Vec2> points = screen_polyline(e, p, run);
      paint_sketch_path(p.shapes, p.rect, points, kOrange, 3.0f);
      // The entry marks the start of the run with a square of 4 points.
      if (!points.empty())
        p.registry.push_back({"sketch-trim-preview", e.tool == app::SketchTool::Trim ? "trim" : "extend",
                              {points.front().x - 2, points.front().y - 2, points.front().x + 2, points.front().y + 2}});
    }
  }
  // The items a tool has picked so far, ringed where the tool takes them from.
  for (const app::SketchItem& it : e.tool_picks) {
    const vx::sketch::Sketch& s = e.sketch;
    // Stays empty for other kinds and for indexes past the lists, and no ring is drawn then.
    std::optional<DVec2> at;
    if (it.kind == app::SketchItemKind::Point && it.index < s.points.size()) at = s.points[it.index].pos;
    else if (it.kind == app::SketchItemKind::Line && it.index < s.lines.size()) {
      const DVec2 a = point_pos(s, s.lines[it.index].a), b = point_pos(s, s.lines[it.index].b);
      at = DVec2{(a.x + b.x) / 2, (a.y + b.y) / 2};
    } else if (it.kind == app::SketchItemKind::Circle && it.index < s.circles.size()) at = point_pos(s, s.circles[it.index].center);
    else if (it.kind == app::SketchItemKind::Arc && it.index < s.arcs.size()) at = point_pos(s, s.arcs[it.index].center);
    if (at) p.shapes.circle(screen(e, p, *at), 7, kOrange, 2);
  }
  // The tangent circle the placing click would make, once its lines are picked.
  if (hover && (e.tool == app::SketchTool::CircleTan2 || e.tool == app::SketchTool::CircleTan3) &&
      e.tool_picks.size() == (e.tool == app::SketchTool::CircleTan2 ? 2u : 3u)) {
    std::vector<vx::sketch::LineId> lines;
    for (const app::SketchItem& it : e.tool_picks) lines.push_back(vx::sketch::LineId{it.index});
    const DVec2 P = app::pointer_sketch_point(e, hover->at[0], hover->at[1], view);
    if (const auto circle = vx::sketch::tangent_circle_geometry(e.sketch, lines, P)) {
      paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, circle_points(circle->center, circle->radius)),
                        Color{192, 112, 26, 204}, 1.6f);
      if (e.tool == app::SketchTool::CircleTan2) radius_preview(e, p, circle->center, circle->radius, P, true);
    }
  }
  // The tangent arc the end click would make from the picked end point.
  if (hover && e.tool == app::SketchTool::ArcTangent && e.tool_picks.size() == 1 &&
      e.tool_picks.front().kind == app::SketchItemKind::Point && e.tool_picks.front().index < e.sketch.points.size()) {
    const vx::sketch::PointId start{e.tool_picks.front().index};
    const DVec2 S = e.sketch.points[start.index].pos;
    const DVec2 P = app::pointer_sketch_point(e, hover->at[0], hover->at[1], view);
    // When no tangent arc reaches the pointer, a straight line from the start stands in for it.
    if (const auto arc = vx::sketch::tangent_arc_geometry(e.sketch, start, P)) {
      paint_sketch_path(p.shapes, p.rect,
                        screen_polyline(e, p, arc_points(arc->center, arc->radius, arc->from, arc->to - arc->from)),
                        pal.text_muted(), 1.2f);
      radius_preview(e, p, arc->center, arc->radius, P, false);
    } else {
      p.shapes.segment(screen(e, p, S), {hover->at[0], hover->at[1]}, pal.text_muted(), 1.2f);
    }
    p.registry.push_back({"sketch-rubber-band", std::string(app::sketch_tool_name(e.tool)), p.rect});
  }
  // Rubber bands from the placed clicks.
  using T = app::SketchTool;
  if (!e.clicked.empty() && hover) {
    const Color c = pal.text_muted();
    // The same place twice: P in sketch units for the geometry and `ps` on the screen for the
    // lines that end at the pointer.
    const DVec2 P = app::pointer_sketch_point(e, hover->at[0], hover->at[1], view);
    const Vec2 ps{hover->at[0], hover->at[1]};
    const DVec2 F = e.clicked.front();
    // The clicks so far and the pointer, under the shape the next click makes.
    const auto clicks_to_pointer = [&] {
      for (std::size_t i = 0; i + 1 < e.clicked.size(); ++i)
        p.shapes.segment(screen(e, p, e.clicked[i]), screen(e, p, e.clicked[i + 1]), c, 1.2f);
      p.shapes.segment(screen(e, p, e.clicked.back()), ps, c, 1.2f);
    };
    switch (e.tool) {
      case T::Rectangle:
        // The first click and the pointer are opposite corners; the first point is repeated
        // because the path is not closed by itself.
        paint_sketch_path(p.shapes, p.rect,
                          screen_polyline(e, p, {F, {P.x, F.y}, P, {F.x, P.y}, F}), c, 1.2f);
        side_labels(e, p, {F, DVec2{P.x, F.y}, P, DVec2{F.x, P.y}});
        break;
      case T::Circle: {
        const double r = std::hypot(P.x - F.x, P.y - F.y);
        paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, fine_arc(e, F, r, 0.0, 2 * std::numbers::pi)), c, 1.2f);
        radius_preview(e, p, F, r, P, false);
        break;
      }
      case T::Arc:
        if (e.clicked.size() >= 2) {
          const DVec2 S = e.clicked[1];
          // The clicks are the centre and the start, so the radius is settled and the pointer only
          // gives the end angle, taken counter-clockwise. A start at 0 and a pointer at -90
          // degrees make an arc of 270.
          const double r = std::hypot(S.x - F.x, S.y - F.y), a0 = std::atan2(S.y - F.y, S.x - F.x);
          double d = std::fmod(std::atan2(P.y - F.y, P.x - F.x) - a0, 2 * std::numbers::pi);
          if (d < 0) d += 2 * std::numbers::pi;
          paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, fine_arc(e, F, r, a0, a0 + d)), c, 1.2f);
          p.shapes.segment(screen(e, p, F), screen(e, p, S), c, 1.2f);
          radius_preview(e, p, F, r, P, false);
          break;
        }
        p.shapes.segment(screen(e, p, F), ps, c, 1.2f);
        radius_preview(e, p, F, std::hypot(P.x - F.x, P.y - F.y), P, false);
        break;
      case T::Arc3:
      case T::Circle3:
        // The circle through the two clicks and the pointer, for the arc too: its side is the third
        // click's to choose. Clicks in a line leave the polyline alone.
        if (e.clicked.size() >= 2) {
          clicks_to_pointer();
          if (const auto circle = app::three_point_circle(F, e.clicked[1], P)) {
            paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, app::three_point_preview(F, e.clicked[1], P, true)),
                              c, 1.2f);
            radius_preview(e, p, circle->first, circle->second, P, e.tool == T::Circle3);
          }
          break;
        }
        p.shapes.segment(screen(e, p, F), ps, c, 1.2f);
        break;
      case T::RectCenter: {
        // The corner under the pointer mirrored about the centre: the outline the click makes.
        const double hx = std::abs(P.x - F.x), hy = std::abs(P.y - F.y);
        paint_sketch_path(p.shapes, p.rect,
                          screen_polyline(e, p, {{F.x - hx, F.y - hy}, {F.x + hx, F.y - hy}, {F.x + hx, F.y + hy},
                                                 {F.x - hx, F.y + hy}, {F.x - hx, F.y - hy}}),
                          c, 1.2f);
        p.shapes.segment(screen(e, p, F), ps, c, 1.2f);
        side_labels(e, p, {DVec2{F.x - hx, F.y - hy}, DVec2{F.x + hx, F.y - hy}, DVec2{F.x + hx, F.y + hy}, DVec2{F.x - hx, F.y + hy}});
        break;
      }
      case T::Rect3:
        if (e.clicked.size() >= 2) {
          const DVec2 S = e.clicked[1];
          const double len = std::hypot(S.x - F.x, S.y - F.y);
          // Two equal clicks leave no width direction: the outline folds onto the side.
          const DVec2 n = len > 0.0 ? DVec2{-(S.y - F.y) / len, (S.x - F.x) / len} : DVec2{};
          // The pointer's signed distance from the first side. For a side from (0, 0) to (10, 0)
          // and the pointer at (4, -3) it is -3, and the other corners are (10, -3) and (0, -3).
          const double h = (P.x - F.x) * n.x + (P.y - F.y) * n.y;
          clicks_to_pointer();
          paint_sketch_path(p.shapes, p.rect,
                            screen_polyline(e, p, {F, S, {S.x + h * n.x, S.y + h * n.y}, {F.x + h * n.x, F.y + h * n.y}, F}),
                            c, 1.2f);
          side_labels(e, p, {F, S, DVec2{S.x + h * n.x, S.y + h * n.y}, DVec2{F.x + h * n.x, F.y + h * n.y}});
          break;
        }
        p.shapes.segment(screen(e, p, F), ps, c, 1.2f);
        edge_label(e, p, F, P);
        break;
      case T::Circle2: {
        // The first click and the pointer are the two ends of a diameter.
        const DVec2 m{(F.x + P.x) / 2, (F.y + P.y) / 2};
        const double r = std::hypot(P.x - F.x, P.y - F.y) / 2;
        paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, circle_points(m, r)), c, 1.2f);
        p.shapes.segment(screen(e, p, F), ps, c, 1.2f);
        radius_preview(e, p, m, r, P, true);
        break;
      }
      case T::Polygon:
        if (e.options.polygon_kind != app::PolygonKind::Edge) {
          // The circle the polygon is drawn on or around, its size the pointer's distance.
          const double r = std::hypot(P.x - F.x, P.y - F.y);
          paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, circle_points(F, r)), c, 1.2f);
          p.shapes.segment(screen(e, p, F), ps, c, 1.2f);
          radius_preview(e, p, F, r, P, true);
          break;
        }
        // On an edge: the clicks so far and the pointer, the first edge's length above it.
        for (std::size_t i = 0; i + 1 < e.clicked.size(); ++i)
          p.shapes.segment(screen(e, p, e.clicked[i]), screen(e, p, e.clicked[i + 1]), c, 1.2f);
        p.shapes.segment(screen(e, p, e.clicked.back()), ps, c, 1.2f);
        edge_label(e, p, F, e.clicked.size() >= 2 ? e.clicked[1] : P);
        break;
      case T::Conic:
        // The clicks and the pointer are the conic's control polygon, drawn dashed under the conic.
        if (e.clicked.size() >= 2) {
          // The conic is made in a throwaway sketch, which gives the real curve without touching
          // the editor's. If it cannot be made, the dashed polygon below is still drawn.
          vx::sketch::Sketch scratch;
          if (const auto conic = vx::sketch::add_conic(scratch, F, e.clicked[1], P, e.options.conic_rho))
            if (const auto line = vx::sketch::curve_polyline(scratch, vx::sketch::path_curve::Conic{*conic}))
              paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, line->points), c, 1.2f);
        }
        paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, clicks_and(e.clicked, P)), c, 1.2f, 4.0f, 4.0f);
        break;
      case T::Slot:
        paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, clicks_and(e.clicked, P)), c, 1.2f);
        slot_preview(e, p, P, c);
        break;
      case T::Ellipse:
        paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, clicks_and(e.clicked, P)), c, 1.2f);
        ellipse_preview(e, p, P, c);
        break;
      // Tools without a shape of their own show the clicks joined up to the pointer.
      default:
        paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, clicks_and(e.clicked, P)), c, 1.2f);
        break;
    }
    if (e.tool == T::Slot) {
      // How far the slot has come: this click among the clicks its kind takes.
      const std::string count = fmt::format("{}/{}", e.clicked.size() + 1, app::clicks_needed(e));
      p.shapes.text({ps.x + 14, ps.y + 14}, count, p.fonts.semibold10, c);
    }
    p.registry.push_back({"sketch-rubber-band", std::string(app::sketch_tool_name(e.tool)), p.rect});
  }
  // The spline under way: the pending points and the pointer, as the tool will make it.
  if ((e.tool == T::Spline || e.tool == T::ControlSpline) && !e.spline_points.empty() && hover) {
    std::vector<kernel::traits::Point2> points;
    for (const vx::sketch::PointId id : e.spline_points) {
      const DVec2 q = point_pos(e.sketch, id);
      points.push_back({q.x, q.y});
    }
    const DVec2 P = app::pointer_sketch_point(e, hover->at[0], hover->at[1], view);
    // The pointer is added as the last point, so the curve shown is the one a click here would
    // give.
    points.push_back({P.x, P.y});
    const bool control = e.tool == T::ControlSpline;
    // A control spline takes the degree from the options, held between 1 and 7; a spline through
    // points is passed as cubic.
    const std::uint64_t degree = control ? std::clamp<std::uint64_t>(e.options.spline_degree, 1, 7) : 3;
    std::vector<DVec2> line;
    for (const kernel::traits::Point2& q :
         tessellate::sample_spline_fine(points, control, degree, false, {}, app::sketch_fine_policy(e)))
      line.push_back({q.x, q.y});
    paint_sketch_path(p.shapes, p.rect, screen_polyline(e, p, line), pal.text_muted(), 1.2f);
    p.registry.push_back({"sketch-rubber-band", std::string(app::sketch_tool_name(e.tool)), p.rect});
  }
}

void header_pass(const SketchEditor& e, Painter& p) {
  const theme::Palette& pal = palette();
  const auto [first, second] = app::sketch_header_lines(e);
  // Both lines stand at fixed heights, 15 points apart, so a change in the first never moves the
  // second.
  const Vec2 a{p.rect.x0 + 14, p.rect.y0 + 12}, b{p.rect.x0 + 14, p.rect.y0 + 27};
  p.shapes.text(a, first, p.fonts.semibold10, pal.text_muted());
  p.shapes.text(b, second, p.fonts.mono11, pal.text_secondary());
  // Without a measuring function the texts are still drawn, but their entries have no size.
  const Vec2 sa = p.measure ? p.measure(p.fonts.semibold10, first) : Vec2{};
  const Vec2 sb = p.measure ? p.measure(p.fonts.mono11, second) : Vec2{};
  p.registry.push_back({"sketch-header", first, {a.x, a.y, a.x + sa.x, a.y + sa.y}});
  p.registry.push_back({"sketch-header", second, {b.x, b.y, b.x + sb.x, b.y + sb.y}});
}

void box_pass(const SketchEditor& e, Painter& p, std::optional<app::ScreenPoint> pointer) {
  if (!e.box_start || !pointer) return;
  const Vec2 a{(*e.box_start)[0], (*e.box_start)[1]}, b{(*pointer)[0], (*pointer)[1]};
  // The corners are sorted so that the rectangle is valid in whichever direction the box is
  // pulled.
  const pennox::Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  p.shapes.rect(r, Color{19, 11, 3, 20}, 0.0f, 0.0f);
  const std::vector<Vec2> outline{{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}};
  // The direction is read from the raw corners, since the sorted rectangle no longer has it:
  // pulled to the left the outline is dashed, otherwise solid.
  if (b.x < a.x) paint_sketch_path(p.shapes, p.rect, outline, kOrange, 1.2f, 6.0f, 4.0f);
  else p.shapes.path(outline, kOrange, 1.2f);
}

void import_preview_pass(const SketchEditor& e, Painter& p) {
  if (!e.drawing_import) return;
  // The drawing's lines are mapped again in each frame, so the dashed preview follows the view
  // while the import is under way.
  for (const auto& line : app::drawing_import_preview(*e.drawing_import)) {
    std::vector<Vec2> pts;
    pts.reserve(line.size());
    for (const DVec2 q : line) pts.push_back(screen(e, p, q));
    paint_sketch_path(p.shapes, p.rect, pts, kOrange.scaled(0.8f), 1.2f, 6.0f, 4.0f);
  }
}

namespace {

// Orange dashes 6 / 4 at 1.6 points: what a transform would make.
void preview_polylines(const SketchEditor& e, Painter& p, const std::vector<std::vector<DVec2>>& lines) {
  // One dashed path per line, so separate curves are not joined to each other.
  for (const auto& line : lines) {
    std::vector<Vec2> pts;
    pts.reserve(line.size());
    for (const DVec2 q : line) pts.push_back(screen(e, p, q));
    paint_sketch_path(p.shapes, p.rect, pts, kOrange, 1.6f, 6.0f, 4.0f);
  }
}

// The selected curves' outlines, sketch units.
std::vector<std::vector<DVec2>> selected_outlines(const SketchEditor& e) {
  // Points are left out as they have no outline to draw. The result is a fresh copy that callers
  // may transform in place.
  std::vector<std::vector<DVec2>> out;
  for (const app::SketchItem& it : e.selection.picks)
    if (it.kind != app::SketchItemKind::Point) {
      auto line = app::item_outline(e, it.kind, it.index);
      if (line.size() >= 2) out.push_back(std::move(line));
    }
  return out;
}

}  // namespace

// Three independent parts: the move gizmo with the moved outlines, the scaling preview, and the
// offset preview while its drag is on. The previews transform copies of the outlines; the sketch
// itself stays as it is.
void transform_overlay_pass(const SketchEditor& e, Painter& p, std::optional<app::ScreenPoint> pointer) {
  const theme::Palette& pal = palette();
  const app::ViewRect view = p.view();
  if (const std::optional<app::MoveGizmo> g = app::move_gizmo_layout(e, view)) {
    const app::SketchToolOptions& o = e.options;
    const std::optional<DVec2> c = app::selection_centroid(e);
    // With no move entered the copies would lie exactly on the originals, so they are not drawn.
    if (c && (o.move_rotation != 0.0 || o.move_dx != 0.0 || o.move_dy != 0.0)) {
      const auto moved = app::move_point_map(e, *c);
      auto lines = selected_outlines(e);
      for (auto& line : lines)
        for (DVec2& q : line) q = moved(q);
      preview_polylines(e, p, lines);
    }
    const std::optional<app::GizmoHandle> hit =
        pointer ? app::move_gizmo_hit(e, view, (*pointer)[0], (*pointer)[1]) : std::nullopt;
    // The handle's number, -1 for none, rather than the optional, which g++ 12 at -O3 takes for read
    // before set where the registry's text is made of it.
    const int hot = hit ? static_cast<int>(*hit) : -1;
    const auto is_hot = [&](app::GizmoHandle handle) { return hot == static_cast<int>(handle); };
    const Vec2 centre{g->centre_px[0], g->centre_px[1]};
    const auto arrow = [&](app::ScreenPoint tip_px, Color colour, app::GizmoHandle handle) {
      const Vec2 tip{tip_px[0], tip_px[1]};
      p.shapes.segment(centre, tip, colour, is_hot(handle) ? 3.5f : 2.0f);
      // The floor avoids a division by zero when the arrow's tip falls on the centre, as it can
      // when the plane is seen edge on.
      const float len = std::max(std::hypot(tip.x - centre.x, tip.y - centre.y), 1e-6f);
      const Vec2 d{(tip.x - centre.x) / len, (tip.y - centre.y) / len}, n{-d.y, d.x};
      // The head starts at the shaft's tip, 10 points wide, and its point lies 10 points further
      // on.
      p.shapes.triangles({{tip.x + 10 * d.x, tip.y + 10 * d.y}, {tip.x + 5 * n.x, tip.y + 5 * n.y}, {tip.x - 5 * n.x, tip.y - 5 * n.y}},
                         colour);
    };
    arrow(g->x_tip, pal.danger(), app::GizmoHandle::XArrow);
    arrow(g->y_tip, pal.success(), app::GizmoHandle::YArrow);
    // The ring lies on the sketch's plane, 46 points about the centre, where its knob and its pick are.
    std::vector<render::Point2f> ring;
    render::sketch_ring_64(e.camera, {p.rect.x0, p.rect.y0, p.rect.width(), p.rect.height()}, plane_frame(e),
                           {g->centre.x, g->centre.y}, g->k, 0, 64, ring);
    // From here to the end of the block this name hides the function shown().
    std::vector<Vec2> shown;
    shown.reserve(ring.size());
    for (const render::Point2f& q : ring) shown.push_back({q[0], q[1]});
    p.shapes.path(std::move(shown), pal.accent(), is_hot(app::GizmoHandle::Rotate) ? 3.0f : 1.5f);
    p.shapes.disc({g->knob[0], g->knob[1]}, 5.5f, pal.accent());
    p.shapes.rect({centre.x - 5, centre.y - 5, centre.x + 5, centre.y + 5},
                  is_hot(app::GizmoHandle::Centre) ? kOrange : pal.text_secondary(), 0.0f, 2.0f);
    // The entry's text is the number of the handle under the pointer, or empty when there is none.
    p.registry.push_back({"sketch-gizmo", hot >= 0 ? std::to_string(hot) : "", {centre.x - 46, centre.y - 46, centre.x + 46, centre.y + 46}});
    // The amounts are written only while no tool drag is on.
    if (e.tool_drag.press == 0)
      p.shapes.text({centre.x + 16, centre.y + 16},
                    fmt::format("dX {}  dY {}  {}\u00b0", i18n::format_number(o.move_dx, 2), i18n::format_number(o.move_dy, 2),
                                i18n::format_number(o.move_rotation, 0)),
                    p.fonts.mono11, kOrange);
  }
  if (e.tool == app::SketchTool::Scale && e.options.scale_base && pointer) {
    const DVec2 b = *e.options.scale_base;
    const DVec2 q = app::pointer_sketch_point(e, (*pointer)[0], (*pointer)[1], view);
    // The factor comes from the base and the pointer; the same factor then goes to each outline
    // point and to the text beside the pointer.
    const double f = app::scale_factor_from(e, b, q);
    auto lines = selected_outlines(e);
    for (auto& line : lines)
      for (DVec2& v : line) v = app::scale_point(b, f, v);
    preview_polylines(e, p, lines);
    const Vec2 base = screen(e, p, b);
    p.shapes.circle(base, 5.0f, kOrange, 1.5f);
    paint_sketch_path(p.shapes, p.rect, {base, {(*pointer)[0], (*pointer)[1]}}, pal.text_muted(), 1.0f, 4.0f, 4.0f);
    p.shapes.text({(*pointer)[0] + 14, (*pointer)[1] + 14}, "\u00d7 " + i18n::format_number(f, 2), p.fonts.mono11, kOrange);
  }
  if (e.tool_drag.press == 1) {
    // The offset may have no result; the lines are then missing, but the distance is still written
    // at the pointer.
    if (auto lines = app::offset_preview(e, e.options.offset_distance)) preview_polylines(e, p, *lines);
    // The distance's sign is dropped in the text, so both directions of the offset read the same.
    if (pointer)
      p.shapes.text({(*pointer)[0] + 14, (*pointer)[1] + 14}, i18n::format_number(std::abs(e.options.offset_distance), 2),
                    p.fonts.mono11, kOrange);
  }
}

}  // namespace vx::gui::sketch
