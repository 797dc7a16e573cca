/*
 * Turns pointer and key input into selection, drags, box picks and deletions on a sketch.
 * `route_select_pointer` takes one set of pointer facts per call and carries on a gesture already
 * under way before it starts a new one. The gesture lives in the editor (`tool_drag`, `box_start`,
 * `drag_points`, `drag_circle`), so a branch that ends one must also clear its state. A press
 * picks an item and then hands its free points or its radius to the drag functions. Items are kind
 * and index pairs into the sketch's arrays, so edits that renumber must clear the selection and
 * remap the dimension expressions.
 */
#include "app/sketch/select_tool.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "app/sketch/curve_clicks.hpp"
#include "app/sketch/dimension_tool.hpp"
#include "app/sketch/drawing_insert.hpp"
#include "app/sketch/sketch_edits.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "app/sketch/tool_drag.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/geometry/ellipse.hpp"
#include "sketch/geometry/plane_geometry.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/deletion.hpp"
#include "sketch/model/model.hpp"
#include "sketch/model/splines.hpp"
#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/tools/select.hpp"
#include "tessellate/pick_rules.hpp"
#include "tessellate/screen_points.hpp"
#include "tessellate/workspace_helpers.hpp"

namespace vx::app {

namespace {

using sketch::DVec2;

// The two axes are ordinary entries of `s.lines`, so code that walks the lines has to leave them
// out by index.
bool is_axis(const sketch::Sketch& s, std::uint64_t line) {
  return line == s.axes.first.index || line == s.axes.second.index;
}

bool contains(const std::vector<std::uint64_t>& list, std::uint64_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Keeps one entry per item: an older one for the same item is erased before the new one goes to
// the back. The front is therefore the oldest, and is dropped once the list exceeds
// `pick_memory_size`.
void remember(SketchEditor& e, SketchItem item, DVec2 at) {
  std::erase_if(e.pick_memory, [&](const PickMemoryEntry& m) { return m.item == item; });
  e.pick_memory.push_back({item, at});
  if (e.pick_memory.size() > pick_memory_size) e.pick_memory.erase(e.pick_memory.begin());
}

bool finite(ScreenPoint p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

// Every curve of the sketch but the axes, construction lines only when asked.
std::vector<SketchItem> curve_items(const sketch::Sketch& s, bool construction) {
  std::vector<SketchItem> items;
  // The axis and construction tests apply to lines alone, since `i` indexes `s.lines` only for
  // that kind; the other kinds are taken whole.
  const auto add = [&](SketchItemKind kind, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      if (kind != SketchItemKind::Line || (!is_axis(s, i) && (construction || !s.lines[i].construction)))
        items.push_back({kind, i});
  };
  add(SketchItemKind::Line, s.lines.size());
  add(SketchItemKind::Circle, s.circles.size());
  add(SketchItemKind::Arc, s.arcs.size());
  add(SketchItemKind::Spline, s.splines.size());
  add(SketchItemKind::Ellipse, s.ellipses.size());
  add(SketchItemKind::Conic, s.conics.size());
  return items;
}

// True when a Radius or Diameter constraint names the circle. `begin_item_drag` uses it to choose
// between moving the circle and resizing it.
bool sized_circle(const sketch::Sketch& s, std::uint64_t circle) {
  return std::any_of(s.constraints.begin(), s.constraints.end(), [&](const sketch::Constraint& c) {
    if (const auto* r = std::get_if<sketch::kind::Radius>(&c)) return r->c.index == circle;
    if (const auto* d = std::get_if<sketch::kind::Diameter>(&c)) return d->c.index == circle;
    return false;
  });
}

// Compares point ids, not positions: two distinct points lying at the same place do not count as
// shared here.
bool connected(const std::vector<sketch::PointId>& a, const std::vector<sketch::PointId>& b) {
  for (sketch::PointId p : a)
    if (std::find(b.begin(), b.end(), p) != b.end()) return true;
  return false;
}

// The points through which an item's curve meets others, closed curves by the points put on them.
std::vector<sketch::PointId> connection_points(const sketch::Sketch& s, SketchItem item) {
  const auto i = item.index;
  switch (item.kind) {
    case SketchItemKind::Line: return sketch::curve_connection_points(s, sketch::path_curve::Line{sketch::LineId{i}});
    case SketchItemKind::Circle: return sketch::curve_connection_points(s, sketch::path_curve::Circle{sketch::CircleId{i}});
    case SketchItemKind::Arc: return sketch::curve_connection_points(s, sketch::path_curve::Arc{sketch::ArcId{i}});
    case SketchItemKind::Spline: return sketch::curve_connection_points(s, sketch::path_curve::Spline{sketch::SplineId{i}});
    case SketchItemKind::Ellipse:
      return sketch::curve_connection_points(s, sketch::path_curve::Ellipse{sketch::EllipseId{i}});
    case SketchItemKind::Conic: return sketch::curve_connection_points(s, sketch::path_curve::Conic{sketch::ConicId{i}});
    // Points and texts have no connection points, so a chain never runs through them.
    default: return {};
  }
}

}  // namespace

bool selection_tool(SketchTool t) {
  return t == SketchTool::Select || t == SketchTool::Fillet || t == SketchTool::Chamfer || t == SketchTool::Offset ||
         t == SketchTool::Move || t == SketchTool::RectPattern;
}

// Tries a dimension label first, then a tangent handle, then geometry, and stops at the first hit.
// A label lying over a curve therefore wins the click, and a click that hits none of them empties
// the selection.
void select_click(SketchEditor& e, const ViewRect& rect, float x, float y) {
  if (auto label = dimension_label_at(e, x, y, rect)) {
    // The label's index is checked against the current constraints; one beyond the list selects no
    // constraint and leaves the geometry selection as it was.
    e.selected_constraint = label->constraint < e.sketch.constraints.size() ? std::optional(label->constraint) : std::nullopt;
    if (e.selected_constraint) {
      // A selected constraint and selected geometry exclude each other here, and the constraint
      // list is asked to scroll to the new one.
      clear_selection(e.selection);
      e.scroll_constraints = true;
    }
    return;
  }
  e.selected_constraint.reset();
  const DVec2 at = pointer_sketch_point(e, x, y, rect);
  if (tangent_handle_click(e, at)) return commit_sketch_step(e);
  if (auto item = pick_sketch_item(e, at.x, at.y)) {
    // Geometry picked after a dimension had the focus: Delete now acts on what was picked.
    e.focused_dimension.reset();
    record_selection_click(e, *item, at);
  } else {
    clear_selection(e.selection);
  }
}

// Adds the picked curve and everything reachable from it through shared points to the selection,
// without clearing what was selected. With lines p1-p2, p2-p3 and p4-p5, a pick on the first also
// takes the second through p2, but not the third. False, with nothing changed, on empty canvas, a
// point, a text or an axis.
bool select_connected_chain(SketchEditor& e, const ViewRect& rect, float x, float y) {
  const DVec2 at = pointer_sketch_point(e, x, y, rect);
  const auto item = pick_sketch_item(e, at.x, at.y);
  if (!item || item->kind == SketchItemKind::Point || item->kind == SketchItemKind::Text) return false;
  const sketch::Sketch& s = e.sketch;
  if (item->kind == SketchItemKind::Line && is_axis(s, item->index)) return false;
  // Construction lines are included whatever the layer shows, but axes are not, so a chain does
  // not spread along an axis to unrelated curves.
  const std::vector<SketchItem> curves = curve_items(s, true);
  // `path` is both the result and the record of what has been visited; `stack` holds the curves
  // whose neighbours are still to be looked for. A curve enters both at once and only when it is
  // not yet in `path`, so closed loops end too.
  std::vector<SketchItem> path{*item};
  std::vector<SketchItem> stack{*item};
  while (!stack.empty()) {
    const SketchItem taken = stack.back();
    stack.pop_back();
    const auto ends = connection_points(s, taken);
    for (const SketchItem& c : curves)
      if (std::find(path.begin(), path.end(), c) == path.end() && connected(ends, connection_points(s, c))) {
        path.push_back(c);
        stack.push_back(c);
      }
  }
  // The selection is changed only after the walk, in the order in which the curves were found.
  for (const SketchItem& c : path) select_add(e.selection, c);
  return true;
}

// Adds to the selection instead of replacing it, and remembers where the item was hit so that
// `item_pick_point` can return that place later.
std::optional<SketchItem> pick_and_remember(SketchEditor& e, const ViewRect& rect, float x, float y) {
  const DVec2 at = pointer_sketch_point(e, x, y, rect);
  const auto item = pick_sketch_item(e, at.x, at.y);
  if (!item) return std::nullopt;
  select_add(e.selection, *item);
  remember(e, *item, at);
  return item;
}

// Picks again at the press position and collects the points that carry the item, leaving out fixed
// ones. It then starts a radius drag, starts a point drag, or clears the drag state when there is
// nothing to move, as with a line whose two ends are fixed.
void begin_item_drag(SketchEditor& e, const ViewRect& rect, std::optional<ScreenPoint> press) {
  const sketch::Sketch& s = e.sketch;
  std::vector<sketch::PointId> points;
  std::optional<sketch::CircleId> radius;
  DVec2 at{};
  // Without a usable press position nothing is picked, and the function falls through to clearing
  // the drag state.
  if (press && finite(*press)) {
    at = pointer_sketch_point(e, (*press)[0], (*press)[1], rect);
    if (auto item = pick_sketch_item(e, at.x, at.y)) {
      const auto i = item->index;
      const auto add = [&](sketch::PointId p) {
        if (p.index < s.points.size() && !s.points[p.index].fixed) points.push_back(p);
      };
      switch (item->kind) {
        case SketchItemKind::Point: add(sketch::PointId{i}); break;
        case SketchItemKind::Line: add(s.lines[i].a), add(s.lines[i].b); break;
        case SketchItemKind::Circle:
          // A circle with a radius or diameter constraint moves by its centre, because its size is
          // already set; a free one is resized by the drag.
          if (sized_circle(s, i)) add(s.circles[i].center);
          else radius = sketch::CircleId{i};
          break;
        case SketchItemKind::Arc: add(s.arcs[i].center); break;
        case SketchItemKind::Spline:
          for (sketch::PointId p : s.splines[i].points) add(p);
          break;
        case SketchItemKind::Ellipse:
          add(s.ellipses[i].center), add(s.ellipses[i].major);
          if (s.ellipses[i].ends) add(s.ellipses[i].ends->first), add(s.ellipses[i].ends->second);
          break;
        case SketchItemKind::Conic: add(s.conics[i].start), add(s.conics[i].end), add(s.conics[i].apex); break;
        case SketchItemKind::Text: add(s.texts[i].anchor); break;
      }
    }
  }
  // Tangent handles follow their spline points.
  for (const sketch::Spline& sp : s.splines)
    for (std::size_t k = 0; k < sp.points.size(); ++k) {
      // The first and last points of a spline take their handles from the `handles` pair; a point
      // in between is looked up in `inner`, which pairs points with handles.
      std::optional<sketch::PointId> handle;
      if (k == 0) handle = sp.handles.first;
      else if (k + 1 == sp.points.size()) handle = sp.handles.second;
      else
        for (const auto& [point, h] : sp.inner)
          if (point == sp.points[k]) handle = h;
      // A handle joins the drag only when its own spline point is being dragged. It must not be
      // listed already, or it would be in the drag twice, and it must not be fixed.
      const auto in = [&](sketch::PointId p) { return std::find(points.begin(), points.end(), p) != points.end(); };
      if (handle && in(sp.points[k]) && !in(*handle) && handle->index < s.points.size() && !s.points[handle->index].fixed)
        points.push_back(*handle);
    }
  if (radius) begin_radius_drag(e, *radius, at);
  else if (!points.empty()) begin_point_drag(e, std::move(points), at);
  else {
    // `route_select_pointer` takes non-empty `drag_points` or a set `drag_circle` as a drag in
    // progress, so leftovers of an earlier drag must not survive here.
    e.drag_points.clear();
    e.drag_circle.reset();
  }
}

DVec2 item_pick_point(const SketchEditor& e, SketchItem item) {
  for (auto m = e.pick_memory.rbegin(); m != e.pick_memory.rend(); ++m)
    if (m->item == item) return m->at;
  const sketch::Sketch& s = e.sketch;
  // A point id beyond the sketch's points gives a default position instead of a read past the end.
  const auto at = [&](sketch::PointId p) { return p.index < s.points.size() ? s.points[p.index].pos : DVec2{}; };
  const std::uint64_t i = item.index;
  switch (item.kind) {
    case SketchItemKind::Line: {
      const DVec2 a = at(s.lines[i].a), b = at(s.lines[i].b);
      return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    }
    case SketchItemKind::Circle: return at(s.circles[i].center);
    case SketchItemKind::Arc: return at(s.arcs[i].center);
    case SketchItemKind::Ellipse: return at(s.ellipses[i].major);
    case SketchItemKind::Spline: {
      // A spline is represented by its first control point; one without control points gives the
      // default position.
      const std::vector<DVec2> control = sketch::spline_control_points(s, sketch::SplineId{i});
      return control.empty() ? DVec2{} : control.front();
    }
    default: return {};
  }
}

// Moves `q` along the ray from the centre onto the curve. For centre (0, 0), radius 5 and q (6,
// 8), the distance is 10 and the result (3, 4). Kinds other than circle, arc and ellipse return
// `fallback`.
DVec2 project_on_round_curve(const SketchEditor& e, SketchItem item, DVec2 q, DVec2 fallback) {
  const sketch::Sketch& s = e.sketch;
  const auto onto = [&](sketch::PointId centre, double r) {
    const DVec2 c = centre.index < s.points.size() ? s.points[centre.index].pos : DVec2{};
    const double d = std::hypot(q.x - c.x, q.y - c.y);
    // At the exact centre there is no direction to follow, and dividing by `d` would give NaN, so
    // the centre itself is returned.
    return d > 0.0 ? DVec2{c.x + r * (q.x - c.x) / d, c.y + r * (q.y - c.y) / d} : c;
  };
  switch (item.kind) {
    case SketchItemKind::Circle: return onto(s.circles[item.index].center, s.circles[item.index].radius);
    case SketchItemKind::Arc: return onto(s.arcs[item.index].center, s.arcs[item.index].radius);
    case SketchItemKind::Ellipse: {
      const sketch::EllipseId id{item.index};
      // The ellipse goes through its parameter: the one found for `q` is turned back into a point
      // on the curve.
      return sketch::ellipse_point(s, id, sketch::ellipse_param(s, id, q.x, q.y));
    }
    default: return fallback;
  }
}

std::vector<DVec2> item_outline(const SketchEditor& e, SketchItemKind kind, std::uint64_t i) {
  const sketch::Sketch& s = e.sketch;
  const auto pos = [&](sketch::PointId p) { return p.index < s.points.size() ? s.points[p.index].pos : DVec2{}; };
  switch (kind) {
    case SketchItemKind::Point: return {pos(sketch::PointId{i})};
    case SketchItemKind::Line: {
      const DVec2 a = pos(s.lines[i].a), b = pos(s.lines[i].b);
      // An axis is stretched past both its ends so that it can be hit well beyond its two stored
      // points. With an extent of 10 it gains 40 at each end: (0, 0) to (1, 0) becomes (-40, 0) to
      // (41, 0). An axis of zero length has no direction and is not stretched.
      if (!is_axis(s, i)) return {a, b};
      const double len = sketch::plane::distance(a, b);
      const double l = 4.0 * std::max(e.default_extent, 1.0);
      const DVec2 d = len > 0.0 ? DVec2{(b.x - a.x) / len, (b.y - a.y) / len} : DVec2{};
      return {{a.x - l * d.x, a.y - l * d.y}, {b.x + l * d.x, b.y + l * d.y}};
    }
    // The fine polylines under the editor's sampling, as the curves are drawn.
    case SketchItemKind::Circle:
    case SketchItemKind::Arc:
    case SketchItemKind::Spline:
    case SketchItemKind::Ellipse:
    case SketchItemKind::Conic: return fine_curve_polyline(e, kind, i);
    case SketchItemKind::Text:
      // The text's bounds as a closed rectangle, with the first corner repeated as the fifth
      // point; without bounds, only its anchor.
      if (auto b = sketch::text_bounds(s, i))
        return {{b->min_x, b->min_y}, {b->max_x, b->min_y}, {b->max_x, b->max_y}, {b->min_x, b->max_y}, {b->min_x, b->min_y}};
      return {pos(s.texts[i].anchor)};
  }
  return {};
}

// Zero also stands for a point id out of range, so a result of zero does not prove that the two
// points coincide.
double point_distance(const sketch::Sketch& s, sketch::PointId a, sketch::PointId b) {
  if (a.index >= s.points.size() || b.index >= s.points.size()) return 0.0;
  return sketch::plane::distance(s.points[a.index].pos, s.points[b.index].pos);
}

// Gathers screen outlines of points, curves and texts, then selects those the box takes. The
// corners may come in either order: a drag from (200, 50) to (80, 120) gives the box 80..200 by
// 50..120, and counts as crossing because it ran leftwards.
void box_select(SketchEditor& e, const ViewRect& rect, ScreenPoint a, ScreenPoint b, bool additive) {
  const sketch::Sketch& s = e.sketch;
  const tessellate::ScreenRect box{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]),
                                   std::max(a[1], b[1])};
  // Dragged from right to left, the box also takes what it crosses.
  const bool crossing = a[0] > b[0];
  const tessellate::PlaneFrame frame = sketch_plane_frame(e);
  const tessellate::ScreenView view = sketch_screen_view(e, rect);
  std::vector<SketchItem> offered;
  std::vector<tessellate::BoxItem> items;
  const auto offer = [&](SketchItem item, std::vector<ScreenPoint> points) {
    // An item with no outline on screen is not offered: no box holds it.
    if (points.empty()) return;
    // The id given to the box test is the item's place in `offered`, so both lists must grow
    // together; the hits are turned back into items through it at the end.
    items.push_back({offered.size(), std::move(points)});
    offered.push_back(item);
  };
  const auto outline_on_screen = [&](SketchItemKind kind, std::uint64_t i) {
    std::vector<tessellate::Point2> points;
    for (const DVec2& p : item_outline(e, kind, i)) points.push_back({p.x, p.y});
    return tessellate::points_to_screen(points, frame, view);
  };
  // The origin and the axes' ends are left out, so a box never selects them and a later Delete
  // does not reach them through it.
  for (std::size_t i = 0; i < s.points.size(); ++i)
    if (i != s.origin.index && !sketch::is_axis_end(s, i))
      offer({SketchItemKind::Point, i}, outline_on_screen(SketchItemKind::Point, i));
  // Hidden construction lines cannot be boxed: the layer's visibility decides whether they are
  // offered.
  const bool construction = e.show[static_cast<std::size_t>(SketchLayer::Construction)];
  const std::vector<SketchItem> shown = curve_items(s, construction);
  std::vector<sketch::PathCurve> curves;
  curves.reserve(shown.size());
  // `item_curve` is dereferenced unchecked, which relies on `curve_items` listing curve kinds
  // only, never points or texts.
  for (const SketchItem& item : shown) curves.push_back(*item_curve(item.kind, item.index));
  std::vector<tessellate::EntityScreenPolyline> on_screen =
      tessellate::entity_screen_polylines(curves, s, sketch_fine_policy(e), frame, view);
  // `on_screen[k]` is read as the outline of `shown[k]`, so the curves must be passed in the same
  // order and none dropped in between.
  for (std::size_t k = 0; k < shown.size(); ++k) offer(shown[k], std::move(on_screen[k].points));
  for (std::size_t i = 0; i < s.texts.size(); ++i)
    offer({SketchItemKind::Text, i}, outline_on_screen(SketchItemKind::Text, i));
  // The old selection goes only now, after the outlines are built; an additive box keeps it and
  // adds to it.
  if (!additive) clear_selection(e.selection);
  e.selected_constraint.reset();
  for (const std::uint64_t k : tessellate::box_select_items(items, box, crossing)) select_add(e.selection, offered[k]);
}

// Has two ways to delete. When nothing but points is selected and they all belong to splines, each
// is taken out of its spline, which stays. Any other selection goes through `delete_points` as a
// whole. Either way the selection is cleared before the step is committed, since its indices refer
// to the sketch before the deletion.
void delete_selection(SketchEditor& e) {
  if (selection_is_empty(e.selection)) return;
  const sketch::SketchSelection& sel = e.selection.items;
  const bool points_only = !sel.points.empty() && sel.lines.empty() && sel.circles.empty() && sel.arcs.empty() &&
                           sel.splines.empty() && sel.ellipses.empty() && sel.conics.empty() && sel.texts.empty();
  // Finds the first spline that runs through the point. It is asked again for every point, because
  // a removal may have changed the splines in the meantime.
  const auto spline_of = [&](std::uint64_t p) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < e.sketch.splines.size(); ++i) {
      const auto& pts = e.sketch.splines[i].points;
      if (std::find(pts.begin(), pts.end(), sketch::PointId{p}) != pts.end()) return i;
    }
    return std::nullopt;
  };
  std::vector<sketch::PointId> ids;
  for (const std::uint64_t p : sel.points) ids.push_back(sketch::PointId{p});
  if (points_only && !tessellate::has_point_outside_splines(ids, e.sketch.splines)) {
    std::vector<std::uint64_t> points = sel.points;
    // Highest index first, so that a removal which shifts later points down leaves the smaller
    // indices still to be handled valid. The sort works on a copy.
    std::sort(points.rbegin(), points.rend());
    bool kept = false;
    for (std::uint64_t p : points) {
      const auto spline = spline_of(p);
      if (!spline) continue;
      // A returned map says where the constraints went, and the dimension expressions must follow
      // it before the next removal. No map means that the point stayed, which is reported once
      // after the loop.
      if (auto map = sketch::remove_spline_point(e.sketch, sketch::PointId{p}, sketch::SplineId{*spline}))
        remap_dimension_expressions(e, *map, {});
      else kept = true;
    }
    clear_selection(e.selection);
    commit_sketch_step(e);
    if (kept)
      set_tool_warning(e, i18n::ui("Point garde : la spline a deja le nombre minimal de points",
                                   "Point kept: the spline already has the minimum number of points"));
    return;
  }
  const sketch::SketchSelection items = sel;
  remap_dimension_expressions(e, sketch::delete_points(e.sketch, items), {});
  clear_selection(e.selection);
  commit_sketch_step(e);
}

bool constraint_touches_selection(const SketchEditor& e, const sketch::Constraint& c) {
  const sketch::SketchSelection& sel = e.selection.items;
  // The passes ask this of every constraint in every frame: without a selection, list nothing.
  if (sel.points.empty() && sel.lines.empty() && sel.circles.empty() && sel.arcs.empty() && sel.splines.empty())
    return false;
  const sketch::ConstraintEntities n = sketch::constraint_entities(c);
  const auto any = [](const std::vector<std::uint64_t>& named, const std::vector<std::uint64_t>& selected) {
    return std::any_of(named.begin(), named.end(), [&](std::uint64_t i) { return contains(selected, i); });
  };
  return any(n.points, sel.points) || any(n.lines, sel.lines) || any(n.circles, sel.circles) || any(n.arcs, sel.arcs) ||
         any(n.splines, sel.splines);
}

// The order of the branches matters: a tool drag holds the pointer first, then a new press is
// handled, then an open box, then a drag of items, and clicks come last. A position that is not
// finite counts as none, so a drag can still end when the pointer has left the view.
void route_select_pointer(SketchEditor& e, const ViewRect& rect, const PointerFacts& pointer) {
  const std::optional<ScreenPoint> position =
      pointer.position && finite(*pointer.position) ? pointer.position : std::nullopt;
  // The gizmo's or the offset's drag holds the pointer until it ends.
  if (e.tool_drag.press != 2) {
    if (position) update_tool_drag(e, rect, (*position)[0], (*position)[1]);
    // The button being up ends the drag as well, so it does not stay stuck when no stop was
    // reported.
    if (pointer.drag_stopped || !pointer.primary_down) end_tool_drag(e);
    return;
  }
  if (pointer.drag_started && pointer.primary_down) {
    // The press position is preferred to the current one, because the pointer has already moved by
    // the time a drag is recognised and could be off the item that was pressed.
    const std::optional<ScreenPoint> press = pointer.press_position ? pointer.press_position : position;
    if (!press || !finite(*press)) return;
    // A grip of the tool takes the press before any geometry beneath it, and follows the pointer
    // within the same call.
    if (begin_tool_drag(e, rect, (*press)[0], (*press)[1])) {
      if (position) update_tool_drag(e, rect, (*position)[0], (*position)[1]);
      return;
    }
    // A handle marker takes the press first (the new handle is then dragged); empty canvas under a
    // press of the select tool opens a box.
    const bool handle = pointer_tangent_handle_click(e, (*press)[0], (*press)[1], rect);
    if (empty_canvas_at(e, handle, (*press)[0], (*press)[1], rect)) {
      e.box_start = *press;
      return;
    }
    // The pressed item is selected and its hit point remembered before the drag starts; a press on
    // a handle marker leaves the selection alone.
    if (!handle) (void)pick_and_remember(e, rect, (*press)[0], (*press)[1]);
    begin_item_drag(e, rect, press);
    return;
  }
  if (e.box_start) {
    // The box is closed before it is applied, and is dropped without selecting when the release
    // has no position. Any of multi-select, Shift or Ctrl makes it add to the selection.
    if (pointer.drag_stopped || !pointer.primary_down) {
      const ScreenPoint start = *e.box_start;
      e.box_start.reset();
      if (position) box_select(e, rect, start, *position, pointer.multi_select || pointer.shift || pointer.ctrl);
    }
    return;
  }
  const bool dragging_items = !e.drag_points.empty() || e.drag_circle;
  if (dragging_items && pointer.dragging && pointer.primary_down && position)
    update_drag(e, pointer_sketch_point(e, (*position)[0], (*position)[1], rect));
  // Returning here keeps the release of a drag from also being read as a click, which would change
  // the selection.
  if (dragging_items && (pointer.drag_stopped || !pointer.primary_down)) {
    end_drag(e);
    return;
  }
  if (!position) return;
  // Tested before the single click. A dimension label opens its entry, a spline takes a new point,
  // and otherwise the connected chain is selected.
  if (pointer.double_clicked) {
    if (auto label = dimension_label_at(e, (*position)[0], (*position)[1], rect))
      return open_dimension_entry(e, label->constraint, (*position)[0], (*position)[1]);
    if (insert_point_on_spline_at(e, rect, (*position)[0], (*position)[1])) return;
    (void)select_connected_chain(e, rect, (*position)[0], (*position)[1]);
    return;
  }
  if (pointer.clicked) {
    // A click on the move gizmo is swallowed, as the selection it acts on would otherwise be
    // replaced or cleared.
    if (move_gizmo_hit(e, rect, (*position)[0], (*position)[1])) return;
    select_click(e, rect, (*position)[0], (*position)[1]);
    apply_corner_tool(e);
  }
}

// An open entry takes the keyboard: Escape cancels it and every other key is ignored here. After
// that come the drawing import, then Escape for the tool, then the shortcuts.
void sketch_keys(SketchEditor& e, const SketchKeys& keys) {
  if (e.entry) {
    if (keys.escape) cancel_open_entry(e);
    return;
  }
  // The drawing import's popup: Escape drops the drawing.
  if (e.drawing_import && keys.escape) return cancel_drawing_import(e);
  // Escape drops half-finished gestures and the stages of scale and mirror before the tool itself
  // is cancelled, so none of them resumes later.
  if (keys.escape) {
    e.box_start.reset();
    e.tool_drag = {};
    e.options.scale_base.reset();
    e.options.mirror_line_stage = false;
    cancel_sketch_tool(e);
  }
  // While a text field takes the input, Delete, Enter and the undo keys belong to it; Escape has
  // already been handled above.
  if (keys.text_input) return;
  if (keys.ctrl && keys.y) (void)sketch_redo(e);
  else if (keys.ctrl && keys.z) (void)sketch_undo(e);
  if (keys.del) {
    // The focus is consumed whether or not it is still valid. A focused dimension is deleted in
    // place of the selection; without one, or with an index beyond the constraints, the selection
    // is deleted.
    const std::optional<std::uint64_t> focused = std::exchange(e.focused_dimension, std::nullopt);
    if (focused && *focused < e.sketch.constraints.size()) {
      // Maps each old constraint index to its new one, and must be built before the erase, while
      // the old count still holds. With four constraints and the second focused (index 1), it
      // reads 0, none, 1, 2.
      sketch::ConstraintMap map;
      for (std::uint64_t i = 0; i < e.sketch.constraints.size(); ++i)
        map.push_back(i < *focused ? std::optional(i) : i > *focused ? std::optional(i - 1) : std::nullopt);
      e.sketch.constraints.erase(e.sketch.constraints.begin() + static_cast<std::ptrdiff_t>(*focused));
      remap_dimension_expressions(e, map, {});
      commit_sketch_step(e);
    } else {
      delete_selection(e);
    }
  }
  if (keys.enter) finish_spline(e, false);
}

// The first line names the sketch's plane, or a general word when it has no name. The second shows
// the tool, preceded by the number of picks when there are any.
std::pair<std::string, std::string> sketch_header_lines(const SketchEditor& e) {
  std::string first = fmt::format("{} \u00b7 {}", i18n::ui("Esquisse", "Sketch"),
                                  e.plane_name.empty() ? std::string(i18n::ui("Plan", "Plane")) : e.plane_name);
  const std::size_t n = e.selection.picks.size();
  std::string second = n == 0 ? std::string(sketch_tool_display_name(e))
                              : fmt::format("{} {} \u00b7 {}", n, i18n::ui("selectionnee(s)", "selected"),
                                            sketch_tool_display_name(e));
  return {std::move(first), std::move(second)};
}

}  // namespace vx::app
