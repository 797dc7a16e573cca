/*
 * Draws the assembly workspace in immediate mode: the 3D view with its overlays and floating
 * windows, the panel with the component tree and the mates, the inspector, and the bar shown over
 * a part edited in place. The functions read the document and the shared assembly state afresh
 * each time they run. Clicks met during layout are mostly put in local variables or an action list
 * and applied once the rows are laid out, because applying one may change the assembly being read.
 * Edits to mates, placement and grounding are made on a copy of the assembly, which goes to the
 * solver with an undo label and a merge flag. In the view, the pointer is read and the input step
 * run before the overlays are painted, so that they follow the camera and picks of the same frame.
 */
#include "gui/assembly/assembly_workspace.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/assembly/assembly_actions.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/assembly_scene/scene_refine.hpp"
#include "app/assembly/assembly_motion.hpp"
#include "app/assembly/assembly_panes.hpp"
#include "app/assembly/assembly_picking.hpp"
#include "app/assembly/assembly_view.hpp"
#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/base/status.hpp"
#include "app/settings/settings.hpp"
#include "app/sketch/constraints_panel.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/touch_bar.hpp"
#include "app/frame/workspace_texts.hpp"
#include "app/view/view_commands.hpp"
#include "app/view/view_names.hpp"
#include "app/view/view_state.hpp"
#include "assembly/frame.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "gui/chrome/view_band.hpp"
#include "gui/chrome/view_cube.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/frame_choice.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/panel_title.hpp"
#include "gui/kit/point_tag.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/value_rows.hpp"
#include "gui/kit/tree/tree_nodes.hpp"
#include "gui/kit/tree_row.hpp"
#include "gui/kit/viewport.hpp"
#include "pennox/core/panels.hpp"
#include "assembly/joints.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/backdrop.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/scroll.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::gui::assembly {

namespace {

using pennox::Color;
using pennox::Rect;
using pennox::Shape;
using pennox::Ui;
using pennox::Vec2;

// Marks the hovered vertex ring and the hovered edge. A hovered datum does not use it: it is
// redrawn as a highlighted glyph in a theme colour.
constexpr Color kHover{168, 98, 22, 179};
// Shared by the gizmo handle under the pointer or being dragged and by the outline of the element
// picked during an in-place edit.
constexpr Color kHandleHot = kit::kPickOrange;

// A row of the given height at the top of what is left: its items centre across that height only.
Ui bounded_row(Ui& ui, float height = 26.0f) {
  // The row is cut to the room that is left: with y from 100 to 110 remaining and a height of 26,
  // it ends at 110. Callers hand the finished row back with `take`, so that what follows is laid
  // out under it.
  const Rect a = ui.available_rect();
  return ui.child(Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row());
}

// Turns world points into screen points and paints simple shapes there. It holds references to the
// Ui and the camera, so it must not outlive the frame's call that made it, and a camera change
// shows in the next point projected. `at` takes world coordinates, while the drawing methods take
// screen points.
struct Painter {
  Ui& ui;
  const render::OrbitCamera& camera;
  render::ScreenRect rect;
  Vec2 at(const std::array<float, 3>& p) const {
    // The result depends on the rectangle as well as the camera, so `rect` has to be the one the
    // 3D image was drawn in; with another the overlays would slide off the model.
    const render::Point2f s = render::project_point(camera, rect, p);
    return {s[0], s[1]};
  }
  void line(Vec2 a, Vec2 b, Color c, float w) const { ui.paint(Shape::segment(a, b, c, w)); }
  void ring(Vec2 c, float r, Color colour, float w) const {
    // A square of side 2r whose corners are rounded by r is a circle: centre (50, 50) with r = 7
    // strokes the box from 43 to 57.
    ui.paint(Shape::stroked({c.x - r, c.y - r, c.x + r, c.y + r}, colour, w, r));
  }
  void dot(Vec2 c, float r, Color colour) const { ui.paint(Shape::filled({c.x - r, c.y - r, c.x + r, c.y + r}, colour, r)); }
  void polyline(const std::vector<Vec2>& points, Color c, float w, bool closed) const {
    // Written as `i + 1 < size` so that an empty list does not wrap the unsigned size around. The
    // closing segment needs more than two points, as with two it would paint the same segment
    // again.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) line(points[i], points[i + 1], c, w);
    if (closed && points.size() > 2) line(points.back(), points.front(), c, w);
  }
};

Color theme_slot(std::size_t index) {
  // A palette index above 4 falls back to palette 0. The slot index itself is not checked, so a
  // caller must pass one that lies within the palette's colours.
  const theme::Palette& p = theme::palette(theme::PALETTE_INDEX <= 4 ? theme::PALETTE_INDEX : 0);
  return p.colors[index];
}

// A datum glyph in its kind's colour, or the highlight's.
void draw_datum_glyph(const Painter& painter, const app::FrameDatum& datum, bool highlighted) {
  Color colour = theme_slot(23);
  // The order of the tests matters: a datum without an instance takes slot 21 whatever its kind,
  // then kind 0 takes 29, kind 1 takes 33 and the others 23. Slot 23 is also the highlight's
  // colour, so for those last ones the line width, 2.5 against 1.2, is what tells a highlighted
  // glyph from a plain one.
  if (!highlighted) colour = !datum.instance ? theme_slot(21) : datum.kind == 0 ? theme_slot(29) : datum.kind == 1 ? theme_slot(33) : theme_slot(23);
  const float width = highlighted ? 2.5f : 1.2f;
  // The branch is chosen at compile time from the shape's type. The last `else` takes whatever is
  // not a Quad, Segment or Point and reads `origin` and three `ends`, so a new shape without these
  // needs a branch of its own.
  std::visit(
      [&](const auto& shape) {
        using T = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<T, app::datum_shape::Quad>) {
          std::vector<Vec2> q;
          for (const auto& c : shape.corners) q.push_back(painter.at(c));
          // A plane is a faint sheet within its outline: the glyph's colour, every channel at 8 %.
          ImVec2 sheet[4];
          // Reads exactly four projected corners. They must follow one another around the outline,
          // since the fill expects a convex polygon and the outline joins them in the same order.
          for (std::size_t i = 0; i < 4; ++i) sheet[i] = {q[i].x, q[i].y};
          painter.ui.draw_list().AddConvexPolyFilled(sheet, 4, colour.scaled(0.08f).to_imgui());
          painter.polyline(q, colour, width, true);
        } else if constexpr (std::is_same_v<T, app::datum_shape::Segment>) {
          const Vec2 a = painter.at(shape.ends[0]), b = painter.at(shape.ends[1]);
          if (datum.instance) {
            painter.line(a, b, colour, width);
          } else {  // the assembly's own axes, dashed 8 / 3
            const float len = std::hypot(b.x - a.x, b.y - a.y);
            // Each step of 11 paints 8 and leaves 3, the last dash being cut at the end: a length
            // of 25 gives 0 to 8, 11 to 19 and 22 to 25. A length of zero does not enter the loop,
            // so the divisions by `len` inside it are not reached.
            for (float t = 0; t < len; t += 11.0f) {
              const float e = std::min(t + 8.0f, len);
              painter.line({a.x + (b.x - a.x) * t / len, a.y + (b.y - a.y) * t / len},
                           {a.x + (b.x - a.x) * e / len, a.y + (b.y - a.y) * e / len}, colour, width);
            }
          }
        } else if constexpr (std::is_same_v<T, app::datum_shape::Point>) {
          painter.ring(painter.at(shape.at), 4.0f, colour, width);
        } else {
          const Vec2 o = painter.at(shape.origin);
          const Color axes[] = {theme_slot(29), theme_slot(33), theme_slot(23)};
          // Each axis has its own slot unless the glyph is highlighted; then the three share the
          // highlight's colour and the frame reads as one element.
          for (int k = 0; k < 3; ++k) painter.line(o, painter.at(shape.ends[k]), highlighted ? theme_slot(23) : axes[k], width);
          painter.ring(o, 5.0f, colour, width);
        }
      },
      datum.shape);
}

// Paints from back to front: datum glyphs, picked points, the hovered element, the probe's axes
// and tag, then the move gizmo, so that the handles lie over the rest. It changes no state apart
// from registering what it draws. `app.assembly` must be set, and the painter must carry the
// view's own camera and rectangle.
void draw_overlays(app::AppState& app, const Painter& painter) {
  const app::AssemblyState& s = *app.assembly;
  const theme::Palette& pal = theme::active_palette();
  if (s.mating || s.probing || s.show_frames) {
    for (std::size_t i = 0; i < s.scene_datums.size(); ++i) {
      // A pick's detail is either a point or an index, and an edge pick carries an index too. The
      // kind is therefore tested along with the number: without it, picking edge 3 would light up
      // datum 3.
      const bool picked = std::any_of(s.mate_picks.begin(), s.mate_picks.end(), [&](const app::MatePick& p) {
        const auto* d = std::get_if<std::uint32_t>(&p.detail);
        return p.kind == app::PickKind::Datum && d && *d == i;
      });
      draw_datum_glyph(painter, s.scene_datums[i], picked);
    }
  }
  for (const app::MatePick& p : s.mate_picks)
    if (const auto* at = std::get_if<std::array<float, 3>>(&p.detail)) painter.dot(painter.at(*at), 5.0f, pal.accent());
  if ((s.mating || s.probing) && s.hover_pick) {
    // The hovered vertex gets a ring of radius 7 where a pick has a dot of radius 5, so both can
    // be seen when the pointer rests on a point already picked.
    const app::MatePick& h = *s.hover_pick;
    if (const auto* at = std::get_if<std::array<float, 3>>(&h.detail)) {
      painter.ring(painter.at(*at), 7.0f, kHover, 2.0f);
    } else if (const auto* index = std::get_if<std::uint32_t>(&h.detail)) {
      // An index past the end of the scene's datums draws nothing. The glyph is painted a second
      // time here, over the plain one from the loop above.
      if (h.kind == app::PickKind::Datum && *index < s.scene_datums.size()) {
        draw_datum_glyph(painter, s.scene_datums[*index], true);
      } else if (h.kind == app::PickKind::Edge) {
        // `edge_polylines` runs parallel to `scene_edges`: entry e holds the points of scene edge
        // e. An edge is told by its instance and its number together, because instances of the
        // same part repeat the numbers, and the bound on e covers a polyline list shorter than the
        // edge list.
        for (std::size_t e = 0; e < s.scene_edges.size(); ++e)
          if (s.scene_edges[e].instance == h.instance && s.scene_edges[e].edge == *index &&
              e < app.assembly_viewport.edge_polylines.size()) {
            std::vector<Vec2> pts;
            for (const auto& p : app.assembly_viewport.edge_polylines[e]) pts.push_back(painter.at(p));
            painter.polyline(pts, kHover, 3.0f, false);
          }
      }
    }
  }
  // The probe: the assembly's axes from its origin and the probed point with its coordinates.
  // The chosen frame's axes, unless it is the assembly's own.
  if (s.probing && !std::holds_alternative<app::point_target_key::Origin>(app.assembly->panes->probe_frame)) {
    const app::TargetFrame f = app::find_point_target(app.assembly->panes->probe_frame, app::assembly_point_targets(app));
    // Scaled by the camera's distance so that the axes keep a steady size on screen while zooming:
    // a distance of 500 makes them 60 long in model units.
    const double length = 0.12 * app.assembly_viewport.camera.distance;
    const Color colours[] = {pal.danger(), pal.success(), pal.accent()};
    const kernel::traits::Point3 axes[] = {f.x_dir, f.y_dir, f.z_dir};
    const Vec2 o = painter.at({static_cast<float>(f.origin.x), static_cast<float>(f.origin.y), static_cast<float>(f.origin.z)});
    const char* const letters[] = {"X", "Y", "Z"};
    const pennox::FontId font = widgets::font(painter.ui, theme::PROPORTIONAL, 11.0f);
    for (int k = 0; k < 3; ++k) {
      const Vec2 e = painter.at({static_cast<float>(f.origin.x + axes[k].x * length),
                                 static_cast<float>(f.origin.y + axes[k].y * length),
                                 static_cast<float>(f.origin.z + axes[k].z * length)});
      painter.line(o, e, colours[k], 2.0f);
      // The letter 8 points past the end, along the axis as it shows on screen.
      Vec2 d{e.x - o.x, e.y - o.y};
      // An axis that points straight at the eye has no length on screen. `d` then stays zero and
      // the letter is centred on the axis end instead of being divided by zero.
      if (const float n = std::hypot(d.x, d.y); n > 0.0f) d = {d.x / n, d.y / n};
      const Vec2 size = painter.ui.text_size(font, letters[k]);
      const Vec2 c{e.x + d.x * 8.0f, e.y + d.y * 8.0f};
      Shape letter;
      letter.kind = pennox::ShapeKind::Text;
      letter.rect = {c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2};
      letter.color = colours[k];
      letter.text = letters[k];
      letter.font = font;
      painter.ui.paint(letter);
    }
  }
  if (s.probing && s.probe_point) {
    const auto& p = s.probe_point->point;
    // The tag stands at the point's place in the assembly, while the numbers in it are those of
    // the chosen frame. Without a result for that frame the assembly's own coordinates are shown.
    const auto q = app::probe_point_in_frame(app).value_or(p);
    const Vec2 at = painter.at({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    const pennox::FontId font = widgets::font(painter.ui, theme::GEIST_MONO_MEDIUM, 12.0f);
    pennox::Response r;
    std::string text;
    for (Shape& shape : kit::point_tag(at, q, font, [&](pennox::FontId f, std::string_view t) {
           return painter.ui.text_size(f, t);
         })) {
      // The stroked shape gives the tag's box and the text shape its wording, both needed for the
      // registry below. They are read before the paint call, which moves the shape away.
      if (shape.kind == pennox::ShapeKind::Stroke) r.rect = shape.rect;
      if (shape.kind == pennox::ShapeKind::Text) text = shape.text;
      painter.ui.paint(std::move(shape));
    }
    if (!text.empty()) widgets::register_widget(painter.ui, "probe-point", s.probe_point->label + " | " + text, r);
  }
  // The move gizmo.
  if (s.component_move && s.component_move->component) {
    const Color axis[] = {pal.danger(), pal.success(), pal.accent()};
    // The handles come already projected for the given rectangle, so their points are used as they
    // are; the gizmo's centre further down is a world point and goes through `at`.
    for (const app::GizmoHandle& h : app::move_gizmo_handles(app, painter.rect)) {
      // The active handle stays hot along with the hovered one, so a handle being dragged keeps
      // its look when the pointer runs ahead of it.
      const bool hot = s.component_move->hovered == h.id || s.component_move->active == h.id;
      const Color c = hot ? kHandleHot : axis[h.id.axis];
      const float w = hot ? 3.5f : 2.0f;
      std::vector<Vec2> pts;
      for (const auto& q : h.points) pts.push_back({q[0], q[1]});
      if (h.id.kind == app::GizmoKind::Ring) {
        painter.polyline(pts, c, w, false);
      } else {
        // An arrow is read as two points, foot then end, and the axis number also indexes the
        // colours and names, so it must lie between 0 and 2.
        painter.line(pts[0], pts[1], c, w);
        const float dx = pts[1].x - pts[0].x, dy = pts[1].y - pts[0].y, len = std::hypot(dx, dy);
        // `u` points along the shaft and `n` across it. For a shaft from (100, 100) to (160, 100)
        // the head has its tip at (170, 100) and its base at (160, 105) and (160, 95). A shaft
        // seen end on has length zero: `u` and `n` are then zero and the head shrinks to a point,
        // with no division.
        const Vec2 u = len > 0.0f ? Vec2{dx / len, dy / len} : Vec2{dx, dy}, n{-u.y, u.x};
        const ImVec2 head[3] = {{pts[1].x + 10 * u.x, pts[1].y + 10 * u.y},
                                {pts[1].x + 5 * n.x, pts[1].y + 5 * n.y},
                                {pts[1].x - 5 * n.x, pts[1].y - 5 * n.y}};
        painter.ui.draw_list().AddConvexPolyFilled(head, 3, c.to_imgui());
      }
      pennox::Response r;
      r.rect = {pts.front().x, pts.front().y, pts.back().x, pts.back().y};
      // An arrow may run left or up on the screen, so its corners are put in order to give a
      // proper rectangle.
      if (h.id.kind == app::GizmoKind::Arrow)
        r.rect = {std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
                  std::max(pts[0].y, pts[1].y)};
      const char* names[] = {"x", "y", "z"};
      widgets::register_widget(painter.ui, "gizmo-handle",
                               fmt::format("{}-{}", h.id.kind == app::GizmoKind::Arrow ? "arrow" : "ring", names[h.id.axis]), r,
                               hot);
    }
    const auto c = app::move_gizmo_center(*s.component_move);
    painter.dot(painter.at({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])}), 4.0f,
                pal.text_secondary());
  }
}

// The registry's runs of instances, at most this many each.
constexpr std::size_t kRegistryRun = 64;

// Each drawn instance's screen box, named by its component path, for the registry.
void register_instances(app::AppState& app, const Painter& painter) {
  // Works from coarse to fine so that instances off the screen cost little: whole runs are dropped
  // by their world box, then single instances by their part's extent, and just the remaining ones
  // have their edge points projected. The run boxes and the screen boxes are kept in the pane
  // state between frames, each with the key that tells when it is out of date.
  const app::AssemblyState& s = *app.assembly;
  // The pickable end points, while few enough to list.
  if ((s.mating || s.probing) && s.scene_vertices.size() <= 400)
    for (std::size_t i = 0; i < s.scene_vertices.size(); ++i) {
      const app::SceneVertex& v = s.scene_vertices[i];
      // A vertex that names an instance the scene does not have is left out, as its label is
      // looked up by that index. The vertex's own index goes into the name too, so that several
      // vertices of one component stay apart.
      if (v.instance >= s.instances.size()) continue;
      const Vec2 q = painter.at(v.position);
      pennox::Response r;
      r.rect = {q.x - 1, q.y - 1, q.x + 1, q.y + 1};
      widgets::register_widget(painter.ui, "scene-vertex",
                               fmt::format("{} {}", app::instance_label(app, v.instance), i), r);
    }
  // Each part's extent over its edges' points, made when first asked this frame: an instance whose eight
  // corners all lie in front of the eye and off the view is left out before its edges are walked, so
  // that a frame's cost follows the components on screen.
  constexpr float inf = std::numeric_limits<float>::infinity();
  using Extent = std::array<std::array<double, 3>, 2>;
  // Two levels of optional tell two kinds of absence apart: the outer one empty means the part was
  // not asked about yet, the inner one empty means it was and has no extent.
  std::vector<std::optional<std::optional<Extent>>> extents(s.part_topologies.size());
  const auto extent_of = [&](std::size_t part) -> const std::optional<Extent>& {
    std::optional<std::optional<Extent>>& found = extents[part];
    if (found) return *found;
    // Marks the part as asked before looking at it, so a part without topology leaves by the next
    // line with its empty answer stored. The references handed out stay valid because `extents` is
    // not resized after this.
    found.emplace();
    if (!s.part_topologies[part]) return *found;
    // The box starts inside out, lower corner at plus infinity and upper at minus infinity, so the
    // first point sets both. If no point comes it stays inverted, which the test after the loops
    // recognises, and the extent stays empty.
    Extent e{{{inf, inf, inf}, {-inf, -inf, -inf}}};
    for (const auto& edge : s.part_topologies[part]->topology.edges)
      for (const auto& p : edge.points)
        for (int k = 0; k < 3; ++k) {
          const double v = k == 0 ? p.x : k == 1 ? p.y : p.z;
          e[0][k] = std::min(e[0][k], v), e[1][k] = std::max(e[1][k], v);
        }
    if (e[0][0] <= e[1][0]) *found = e;
    return *found;
  };
  // The view's projection made once for the whole registry, not again for every point (`project_point`'s
  // arithmetic otherwise): a point's clip coordinates, and where they fall on the screen.
  const render::ScreenRect& v = painter.rect;
  // The height is held at 1 or more so that a collapsed view does not divide by zero in the aspect
  // ratio.
  const render::Matrix4f m = render::projection_matrix(painter.camera, v.width / std::max(v.height, 1.0f));
  const auto clip_of = [&](const std::array<double, 3>& w) {
    const float x = static_cast<float>(w[0]), y = static_cast<float>(w[1]), z = static_cast<float>(w[2]);
    std::array<float, 4> c{};
    // The matrix is stored by columns: entries 0 to 3 multiply x, 4 to 7 y, 8 to 11 z, and 12 to
    // 15 are the translation. The products further down rely on the same layout.
    for (std::size_t row = 0; row < 4; ++row) c[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    return c;
  };
  const auto on_screen = [&](const std::array<float, 4>& c) {
    // Clip coordinates are divided by w, kept above a tiny positive value, then mapped from -1..1
    // to the rectangle with y turned downwards. In a view of 800 by 600 at (100, 50), a point at
    // (0.5, 0.5) after the division lands at x = 1.5 * 0.5 * 800 + 100 = 700 and y = 0.5 * 0.5 *
    // 600 + 50 = 200.
    const float q = std::max(c[3], 1e-6f);
    return Vec2{(c[0] / q + 1.0f) * 0.5f * v.width + v.x, (1.0f - c[1] / q) * 0.5f * v.height + v.y};
  };
  // Whether the eight points `corner(k)` all lie in front of the eye and off the view.
  const auto corners_off_view = [&](const auto& corner) {
    // The bounding rectangle of the eight projected corners holds the whole box as long as each
    // corner is in front of the eye, so a rectangle clear of the view proves the box unseen. The
    // answer errs towards keeping: a box whose rectangle merely touches the view counts as on it.
    Rect seen{inf, inf, -inf, -inf};
    for (int k = 0; k < 8; ++k) {
      const auto c = clip_of(corner(k));
      // The comparison is negated rather than turned round so that a NaN also ends here and the
      // box is kept, not dropped.
      if (!(c[3] > 1e-6f)) return false;  // behind the eye: no bound from the corners
      const Vec2 q = on_screen(c);
      seen = {std::min(seen.x0, q.x), std::min(seen.y0, q.y), std::max(seen.x1, q.x), std::max(seen.y1, q.y)};
    }
    // With a view from x = 100 to 900, corners between 910 and 950 give x0 = 910 > 900, which is
    // off the view; corners between 880 and 950 overlap it and are kept.
    return seen.x1 < v.x || seen.x0 > v.x + v.width || seen.y1 < v.y || seen.y0 > v.y + v.height;
  };
  const auto off_view = [&](const std::array<double, 4>& turn, const app::SceneInstance& inst,
                            const std::array<std::array<double, 3>, 2>& e) {
    // The three low bits of k choose the lower or upper bound for x, y and z, so 0 to 7 covers the
    // eight corners: k = 5, binary 101, takes the upper x, the lower y and the upper z. The corner
    // is turned first and moved after, and `turn` has to be a unit quaternion, as the callers make
    // it.
    return corners_off_view([&](int k) {
      return vx::assembly::add(vx::assembly::rotate(turn, {e[k & 1][0], e[(k >> 1) & 1][1], e[(k >> 2) & 1][2]}),
                               inst.translation);
    });
  };
  // Runs of instances in their order (an assembly's neighbours mostly follow each other) with the world
  // box of their parts' extents, made once per scene: a run off the view is left out whole, before any
  // work on its instances, so that a frame of a large assembly follows the components on screen.
  app::AssemblyPaneState& kept = *app.assembly->panes;
  // The run boxes are made again just when the scene's update counter or its number of instances
  // differs from the stored pair. Code that moves instances has to advance that counter, or the
  // runs would be tested against boxes of the old placement.
  if (kept.registry_runs_of != std::pair{s.scene_updates, s.instances.size()}) {
    kept.registry_runs_of = std::pair{s.scene_updates, s.instances.size()};
    kept.registry_runs.clear();
    for (std::size_t first = 0; first < s.instances.size(); first += kRegistryRun) {
      // The last run takes what remains: 150 instances give runs of 64, 64 and 22.
      app::InstanceRun run{first, std::min(kRegistryRun, s.instances.size() - first),
                           {{{inf, inf, inf}, {-inf, -inf, -inf}}}};
      for (std::size_t i = first; i < first + run.count; ++i) {
        const app::SceneInstance& inst = s.instances[i];
        // An instance whose part has no extent adds nothing to the box. That does not lose it
        // wrongly, as the registering loop at the end skips such instances as well.
        if (inst.part >= extents.size() || !extent_of(inst.part)) continue;
        const auto& e = *extent_of(inst.part);
        const auto turn = vx::assembly::quat_normalized(inst.rotation);
        for (int k = 0; k < 8; ++k) {
          // The corners are transformed and a new box along the world axes is put round them. For
          // a turned part this is larger than the part itself, which is allowed, since the box
          // serves only to rule instances out.
          const auto w = vx::assembly::add(
              vx::assembly::rotate(turn, {e[k & 1][0], e[(k >> 1) & 1][1], e[(k >> 2) & 1][2]}), inst.translation);
          for (int a = 0; a < 3; ++a)
            run.box[0][a] = std::min(run.box[0][a], w[a]), run.box[1][a] = std::max(run.box[1][a], w[a]);
        }
      }
      kept.registry_runs.push_back(run);
    }
    std::vector<render::RunBoxTree<double>::Box> boxes;
    // Box number i belongs to run number i. The tree answers with these numbers and the loop at
    // the end uses them to index `registry_runs`, so both lists must keep the same order.
    boxes.reserve(kept.registry_runs.size());
    for (const app::InstanceRun& run : kept.registry_runs) boxes.push_back(run.box);
    kept.registry_boxes = render::RunBoxTree<double>(boxes);
  }
  const auto box_off_view = [&](const render::RunBoxTree<double>::Box& b) {
    // These boxes are already in world coordinates, so the corners are picked by the same bits of
    // k but without a rotation or translation.
    return corners_off_view([&](int k) {
      return std::array<double, 3>{b[k & 1][0], b[(k >> 1) & 1][1], b[(k >> 2) & 1][2]};
    });
  };
  // The boxes found for another projection or view rectangle are all found again.
  const std::pair<std::array<float, 16>, std::array<float, 4>> seen_from{m, {v.x, v.y, v.width, v.height}};
  if (kept.registry_view != seen_from) {
    // The key is compared exactly, so the slightest camera move or a resized view drops the stored
    // screen boxes. While the view stands still, the boxes found earlier are used again.
    kept.registry_view = seen_from;
    kept.registry_boxes_found.clear();
  }
  // After the clear above this fills the list with entries not yet marked as made; otherwise it
  // keeps the existing ones, which are checked one by one. It has to come before `screen_box`,
  // which indexes the list without a check.
  kept.registry_boxes_found.resize(s.instances.size());
  // Counts the boxes worked out afresh in this call; it stays at zero when each one asked for was
  // found in the store.
  kept.registry_projected = 0;
  // The instance's box on the screen, projected again only when its placement or its part's topology
  // moved on since it was found.
  const auto screen_box = [&](std::size_t i) -> const std::optional<std::array<float, 4>>& {
    // The instance must have a part in range, with a topology and an extent: these are used here
    // without a test, and the loop that calls this checks them first.
    const app::SceneInstance& inst = s.instances[i];
    const features::SharedBody& topology = s.part_topologies[inst.part];
    app::RegistryBox& found = kept.registry_boxes_found[i];
    // Two owners of which neither comes before the other share one control block, so this compares
    // the identity of the topology, not its address. A new topology placed where a freed one used
    // to be is thus not taken for it. The `expired` test refuses an entry that holds no living
    // topology.
    const bool same_topology = !found.topology.owner_before(topology) && !topology.owner_before(found.topology) &&
                               !found.topology.expired();
    if (found.made && same_topology && found.rotation == inst.rotation && found.translation == inst.translation)
      return found.box;
    ++kept.registry_projected;
    // Stored as made, with no box, before the view test. An instance found off the view therefore
    // keeps that answer too and is not tested again until its placement, its topology or the view
    // changes.
    found = app::RegistryBox{topology, inst.rotation, inst.translation, std::nullopt, true};
    const auto turn = vx::assembly::quat_normalized(inst.rotation);
    if (off_view(turn, inst, *extent_of(inst.part))) return found.box;
    // The placement folded into the projection once: each edge point then costs one product.
    const std::array<float, 16> placed = app::instance_matrix(s.instances, i).value();
    // Column by column this is the projection times the placement, in that order, so a part's own
    // point goes through the placement first and the projection second.
    std::array<float, 16> pm{};
    for (std::size_t col = 0; col < 4; ++col)
      for (std::size_t row = 0; row < 4; ++row)
        for (std::size_t k = 0; k < 4; ++k) pm[4 * col + row] += m[4 * k + row] * placed[4 * col + k];
    // The box is taken over the edge points, which follow the shape more closely than the eight
    // corners of its extent. If no point was met, x0 stays above x1 and the entry keeps an empty
    // box.
    Rect box{inf, inf, -inf, -inf};
    for (const auto& edge : topology->topology.edges)
      for (const auto& p : edge.points) {
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
        std::array<float, 4> c{};
        for (std::size_t row = 0; row < 4; ++row)
          c[row] = pm[row] * x + pm[4 + row] * y + pm[8 + row] * z + pm[12 + row];
        const Vec2 q = on_screen(c);
        box = {std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x), std::max(box.y1, q.y)};
      }
    if (box.x0 <= box.x1) found.box = std::array{box.x0, box.y0, box.x1, box.y1};
    return found.box;
  };
  kept.registry_boxes.each_in_view(box_off_view, [&](std::size_t in_view) {
    const app::InstanceRun& run = kept.registry_runs[in_view];
    for (std::size_t i = run.first; i < run.first + run.count; ++i) {
      const app::SceneInstance& inst = s.instances[i];
      // The tests run from left to right and later ones rely on earlier ones: the index range
      // before the topology is read, and both before `screen_box` uses them. Whether the instance
      // is hidden is asked here each time and is not part of the stored box, so hiding a component
      // does not call for a new projection.
      if (inst.part >= s.part_topologies.size() || !s.part_topologies[inst.part] || !extent_of(inst.part) ||
          app::is_instance_hidden(app, inst))
        continue;
      const std::optional<std::array<float, 4>>& box = screen_box(i);
      if (!box) continue;
      pennox::Response r;
      r.rect = {(*box)[0], (*box)[1], (*box)[2], (*box)[3]};
      // The selected mark compares just the first step of the two paths, so parts deep inside a
      // selected sub-assembly are marked along with it.
      widgets::register_widget(painter.ui, "assembly-instance", app::instance_label(app, i), r,
                               !s.selected_path.empty() && inst.path.front() == s.selected_path.front());
    }
  });
}

// Opens a named floating area whose corner lies `offset` from the room's corner. The area starts
// with no height and grows to its content, but does not get narrower than `width`. `content` runs
// before the function returns, which lets callers capture locals by reference and act on them
// right afterwards. The panel's background is painted before the content so that it lies beneath
// it.
Rect floating(Ui& ui, Rect room, std::string_view name, Vec2 offset, float width,
              const std::function<void(Ui&)>& content) {
  pennox::AreaOptions area;
  area.name = name;
  area.rect = {room.x0 + offset.x, room.y0 + offset.y, room.x0 + offset.x + width, room.y0 + offset.y};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  area.min_size = {width, 0.0f};
  const theme::Palette& p = theme::active_palette();
  pennox::Response shown = pennox::show_area(ui.ctx(), area, pennox::Layout::column(), [&](Ui& box) {
    const Rect r = box.max_rect();
    box.paint(Shape::filled({r.x0, r.y0, r.x0 + width, r.y1}, p.panel(), 6.0f));
    content(box);
  });
  widgets::register_widget(ui, "area", name, shown);
  return shown.rect;
}

// Remembers, under the view's id, whether the last frame was dragging, so that the first frame of
// a drag can be told from the ones that follow.
struct DragMemory {
  bool dragging = false;
};

// The hover text of a row drawn by `kit::tree_row`, which answers no hover of its own.
void row_tooltip(Ui& ui, const kit::TreeRowAnswer& row, std::string_view text) {
  if (text.empty()) return;
  const ImGuiIO& io = ImGui::GetIO();
  // A response is built by hand from the row's rectangle and the mouse position. An invalid
  // position, as ImGui reports when there is no mouse, counts as not hovering.
  pennox::Response hover;
  hover.rect = row.rect;
  hover.hovered = ImGui::IsMousePosValid(&io.MousePos) && row.rect.contains({io.MousePos.x, io.MousePos.y});
  kit::tooltip(ui, hover, text);
}

// A part component's own tree under its row: the part's parameters and datums and one Bodies row, whose
// eye hides the part's bodies in the assembly and whose click opens the part.
void part_component_nodes(kit::TreeRows& t, const app::ComponentTreeRow& row, bool& frames_eye) {
  namespace ba = app::browser_action;
  // The caller has to make sure that the row carries a part, since the index is read without a
  // test; both calls in the tree check `row.part` first.
  const std::size_t index = *row.part;
  const doc::Part& part = t.app.document->parts[index];
  kit::part_settings_node(t, row.depth + 1, row.id + "/params", &part);
  // The node call stands before `|| frames_eye` on purpose: the other way round, an eye already
  // clicked higher up would short-circuit the call and this node would not be drawn in that pass.
  frames_eye = kit::origin_tree_node(t, row.depth + 1, row.id + "/datums", false, t.app.assembly->show_frames) || frames_eye;
  const std::string id = row.id + "/body";
  kit::TreeRowContent bodies;
  bodies.id = id;
  bodies.depth = row.depth + 1;
  // The set holds the hidden bodies, so the eye is open when the part's index is not in it. It is
  // kept by part, hence components of the same part share this eye.
  bodies.eye = !t.app.tree_view->bodies.contains(static_cast<doc::Index>(index));
  bodies.icon = "shapes";
  bodies.label = i18n::ui("Corps", "Bodies");
  const kit::TreeRowAnswer answer = kit::browser_row(t.browser, t.ui, bodies);
  // The eye is tested before the row, so a click on it that also counts as a click on the row
  // toggles the bodies without opening the part.
  if (answer.eye) t.actions.push_back(ba::ToggleBody{static_cast<doc::Index>(index)});
  else if (answer.clicked) t.actions.push_back(ba::OpenPart{false, {}, static_cast<doc::Index>(index)});
}

// The assembly row with its parameters and datums, its Components row and the components nested through
// the open sub-assemblies, each with its eye, an open part component with its own tree; what the rows
// are clicked for goes to `actions`. The datums' origin eye shows the component frames.
void component_tree(app::AppState& app, Ui& pane, std::vector<app::BrowserAction>& actions) {
  namespace ba = app::browser_action;
  // The active index must be valid here; the panel tests it before calling. Nothing is applied
  // while the rows are drawn: clicks go to `actions`, and the rows therefore keep their state
  // until the pass is over.
  const doc::Assembly& a = app.document->assemblies[app.active_assembly];
  const app::DocumentViewState& view = *app.tree_view;
  app::BrowserState& browser = *app.browser;
  // A frame may be laid out in more than one pass. The click memory is advanced on the first one
  // alone, so that a repeated pass does not count as another frame.
  if (pane.ctx().pass() == 0) app::next_tree_frame(browser.clicks);
  kit::TreeRows t{app, browser, pane, actions};
  bool frames_eye = false;
  const pennox::Vec2 spacing = pane.spacing();
  pane.set_spacing({spacing.x, 0.0f});  // rows touch: each is its own hit area
  const std::string root = fmt::format("a{}", app.active_assembly);
  // The set lists the rows turned from their default state. This row and the Components row are
  // open by default, so being absent from the set means open.
  const bool open = !view.flipped.contains(root);
  const app::TreeItem root_item{app::TreeItem::Kind::Assembly, 0, app.active_assembly};
  // While the name is being edited, the rename field takes the place of the row, and the ordinary
  // row with its menu is skipped.
  if (!kit::rename_row(browser, root_item, pane, 0, "group", actions)) {
    kit::TreeRowContent top;
    top.id = root;
    top.open = open;
    top.icon = "group";
    top.label = a.name;
    const kit::TreeRowAnswer top_row = kit::browser_row(browser, pane, top);
    if (top_row.clicked || top_row.chevron) actions.push_back(ba::Flip{root});
    kit::row_menu(pane, root + "/menu", kit::menu_target(top_row), [&] { return app::rename_only_menu(root_item, a.name); },
                  actions);
  }
  if (open) {
    kit::part_settings_node(t, 1, root + "/params", nullptr);
    frames_eye = kit::origin_tree_node(t, 1, root + "/datums", false, app.assembly->show_frames);
    const std::string list = root + "/components";
    const bool listed = !view.flipped.contains(list);
    const std::string count = std::to_string(a.components.size());
    kit::TreeRowContent components;
    components.id = list;
    components.depth = 1;
    components.open = listed;
    components.icon = "folder";
    components.label = i18n::ui("Composants", "Components");
    components.badge = count;
    const kit::TreeRowAnswer list_row = kit::browser_row(browser, pane, components);
    if (list_row.clicked || list_row.chevron) actions.push_back(ba::Flip{list});
    if (listed) {
      const std::vector<app::ComponentTreeRow>& rows = app::component_tree_rows(app);
      const auto draw_row = [&](const app::ComponentTreeRow& row) {
        // The rename key names the edited assembly's own components.
        const app::TreeItem item{app::TreeItem::Kind::Component, row.path.back().value, app.active_assembly};
        // A row out of sight only takes its place, nothing of it drawn, named or asked (unless it is renamed
        // or the selection is to be revealed), so that the pane's frame follows the rows on screen.
        const float top = pane.cursor().y;
        const pennox::Rect sight = pane.clip();
        // Two rows are drawn in full even out of sight: the selected one while it is to be
        // revealed, as its rectangle is needed to scroll to it, and the one being renamed, as its
        // field has to stay alive. An open part's own nodes are still laid out after the skipped
        // row, since their height is not the single line allocated here.
        if ((top + kit::kTreeRowHeight < sight.y0 || top > sight.y1) && !(row.selected && app.assembly->reveal_selection) &&
            !(browser.rename && app::same_row(*browser.rename, item))) {
          (void)pane.allocate({pane.available_size().x, kit::kTreeRowHeight});
          if (row.part && row.open == true) part_component_nodes(t, row, frames_eye);
          return;
        }
        // Only rows with a path of one step belong to the edited assembly and can be renamed. The
        // length is tested first because a component inside a sub-assembly may carry the same id,
        // and it would otherwise open a second name field.
        if (row.path.size() != 1 || !kit::rename_row(browser, item, pane, row.depth, row.icon, actions)) {
          kit::TreeRowContent content;
          content.id = row.id;
          content.depth = row.depth;
          content.open = row.open;
          content.eye = !row.hidden;
          content.icon = row.icon;
          content.label = row.name;
          content.badge = row.tag;
          content.selected = row.selected;
          content.muted = row.hidden;
          const kit::TreeRowAnswer answer = kit::browser_row(browser, pane, content);
          row_tooltip(pane, answer, row.hover);
          if (row.path.size() == 1)
            kit::row_menu(pane, row.id + "/menu", kit::menu_target(answer),
                          [&] { return app::rename_only_menu(item, row.name); }, actions);
          pennox::Response named;
          named.rect = answer.rect;
          widgets::register_widget(pane, "component-row", fmt::format("{} | {}", row.name, row.tag), named, row.selected);
          // The request is answered by an action instead of being cleared here, because the state
          // stays untouched until the rows are drawn.
          if (row.selected && app.assembly->reveal_selection) {
            widgets::scroll_into_sight(pane, answer.rect.y0, answer.rect.y1);
            actions.push_back(ba::Revealed{});
          }
          // One answer gives at most one action, the narrower target first: eye, then chevron,
          // then the row. A double click opens a part; on a row without a part it asks for
          // nothing, since the single-click branch leaves double clicks out.
          if (answer.eye) actions.push_back(ba::ToggleComponent{row.path});
          else if (answer.chevron) actions.push_back(ba::Flip{row.id});
          else if (answer.double_clicked && row.part) actions.push_back(ba::OpenPart{false, {}, *row.part});
          else if (answer.clicked && !answer.double_clicked) actions.push_back(ba::SelectPath{row.path});
        }
        if (row.part && row.open == true) part_component_nodes(t, row, frames_eye);
      };
      // Rows of one line each, laid out by the line: those wholly above the pane's sight take their place
      // together but for the last two, asked one by one as the others, and once a row starts below the
      // sight the rest take theirs together, so that a frame costs the rows on screen.
      const float line = kit::kTreeRowHeight;
      const auto line_rows = [&](std::size_t from, std::size_t to) {
        // The distance from the next row up to the top of the visible area. Without a clip it can
        // be infinite, and converting that to an integer would be undefined, hence the `isfinite`
        // test.
        const float above = pane.clip().y0 - pane.cursor().y;
        if (std::isfinite(above) && above > 3.0f * line) {
          // With 10.4 lines above the sight, ten whole lines less two gives eight rows taken in
          // one step. The condition of more than three lines keeps the subtraction from going
          // below zero, and the `min` keeps the step within this stretch of rows.
          const std::size_t n = std::min(to - from, static_cast<std::size_t>(above / line) - 2);
          (void)pane.allocate({pane.available_size().x, line * static_cast<float>(n)});
          from += n;
        }
        // Stops at the first row that starts below the sight; the rows left over are then given
        // their height in one allocation, so the scroll range stays that of the full list.
        for (; from < to && pane.cursor().y <= pane.clip().y1; ++from) draw_row(rows[from]);
        if (from < to) (void)pane.allocate({pane.available_size().x, line * static_cast<float>(to - from)});
      };
      // The rows drawn wherever they stand: an open part's with its own tree, the selection to reveal, the
      // renamed one.
      std::vector<std::size_t> whole = app.assembly->panes->tree_rows.open_parts;
      if (const auto selected = app.assembly->panes->tree_rows.selected_row; selected && app.assembly->reveal_selection)
        whole.push_back(*selected);
      if (browser.rename && browser.rename->kind == app::TreeItem::Kind::Component)
        for (std::size_t i = 0; i < rows.size(); ++i)
          if (app::same_row(*browser.rename, {app::TreeItem::Kind::Component, rows[i].path.back().value, app.active_assembly}))
            whole.push_back(i);
      std::ranges::sort(whole);
      std::size_t at = 0;
      for (const std::size_t next : whole) {
        // The list may name a row twice, for example an open part that is also selected, or hold
        // an index past the end. With ten rows and the list 3, 7, 7, rows 0 to 2 go by the line, 3
        // is drawn, 4 to 6 go by the line, 7 is drawn, the second 7 is below `at` = 8 and is
        // skipped, and 8 and 9 follow.
        if (next < at || next >= rows.size()) continue;
        line_rows(at, next);
        draw_row(rows[next]);
        at = next + 1;
      }
      line_rows(at, rows.size());
    }
  }
  pane.set_spacing(spacing);
  // Flipped once at the end, so the origin nodes in this pass all showed the same state, and
  // several eyes reporting together still make a single change.
  if (frames_eye) app.assembly->show_frames = !app.assembly->show_frames;
}

}  // namespace

// Shows the six offsets of the move under way and applies a change as soon as it occurs. The
// caller has checked that a move is under way. The fields work on a copy, written back after the
// window is laid out.
void move_component_window(app::AppState& app, Ui& ui, Rect room) {
  app::AssemblyState& s = *app.assembly;
  // The title row's answer: 0 cancels, 1 confirms, and 2, the starting value, leaves the window
  // open.
  int code = 2;
  bool changed = false;
  std::array<double, 6> values = s.component_move->offsets;
  floating(ui, room, "assembly-move", {14, 48}, 250, [&](Ui& box) {
    code = kit::panel_title(box, i18n::ui("Deplacer", "Move"), {"assembly-move-close", "assembly-move-confirm"});
    const theme::Palette& p = theme::active_palette();
    const pennox::FontId font = widgets::font(box, theme::PROPORTIONAL, 11.0f);
    if (!s.component_move->component) {
      (void)widgets::show_callout(box, widgets::StatusKind::Info,
                                  i18n::ui("Cliquez le composant a deplacer.", "Click the component to move."));
      // Leaves the window's content, not the outer function, so the close and confirm buttons
      // still work before a component was chosen.
      return;
    }
    std::string name;
    if (app.active_assembly < app.document->assemblies.size())
      for (const doc::Component& c : app.document->assemblies[app.active_assembly].components)
        if (c.id == *s.component_move->component) name = c.name;
    {
      Ui row = bounded_row(box, 22.0f);
      widgets::property_row(row, i18n::ui("Composant", "Component"), name);
      box.take(row);
    }
    box.label("Translation (mm)", font, p.text_secondary());
    const std::string labels[] = {"X", "Y", "Z", std::string(i18n::ui("Rotation X", "Rotation X")),
                                  std::string(i18n::ui("Rotation Y", "Rotation Y")),
                                  std::string(i18n::ui("Rotation Z", "Rotation Z"))};
    // Fields 0 to 2 are translations in millimetres, 3 to 5 rotations in degrees. The order must
    // be that of `offsets`, to which the array is copied back whole.
    for (int k = 0; k < 6; ++k) {
      Ui row = bounded_row(box);
      row.label(labels[k], font, p.text_secondary());
      // Pads the label to 80 points so that the fields line up: a label 9 wide gets 71 more. A
      // label wider than 80 gets no padding, not a negative one.
      row.add_space(std::max(0.0f, 80.0f - row.text_size(font, labels[k]).x));
      // The whole move is one undo step, so every dragged frame is applied as it comes.
      const auto r = widgets::drag_field(row, fmt::format("assembly-move-{}", k), values[k], 110.0f,
                                         {.speed = k < 3 ? 0.5 : 1.0, .decimals = 3, .suffix = k < 3 ? " mm" : " deg"});
      changed = changed || r.changed;
      box.take(row);
    }
    // Within the window's width, which the hint would otherwise widen.
    const Rect a = box.available_rect();
    Ui hint = box.child(Rect{a.x0, a.y0, a.x0 + 230.0f, a.y1}, pennox::Layout::column());
    (void)widgets::show_callout(
        hint, widgets::StatusKind::Info,
        i18n::ui("Ou tirez les fleches (translation) et les anneaux (rotation autour du centre du composant).",
                 "Or drag the arrows (translation) and the rings (rotation about the component center)."));
    box.take(hint);
    const pennox::Response reset = widgets::icon_text_button(box, "undo-2", i18n::ui("Remettre a zero", "Reset"));
    widgets::register_widget(box, "button", "assembly-move-reset", reset);
    if (reset.clicked) {
      // Sets the six offsets to zero and then takes the same path as a typed value.
      values = {};
      changed = true;
    }
  });
  if (changed && s.component_move) {
    // Runs before the title row's answer is handled, so a value changed in the same frame as the
    // confirm click is applied before the move is closed.
    s.component_move->offsets = values;
    app::apply_component_move(app);
  }
  if (code == 0) app::cancel_component_move(app);
  // Confirming needs no further edit, as each change was already applied when it came; dropping
  // the state ends the move and takes the window away on the next frame.
  if (code == 1) s.component_move.reset();
}

// Offers the joint types once two elements are picked. A click starts a preview, and the title row
// then adds the joint or cancels it. The type clicked is kept until the window is laid out, since
// the buttons read the current preview to mark the selected one.
void mate_kind_picker(app::AppState& app, Ui& ui, Rect room) {
  app::AssemblyState& s = *app.assembly;
  int code = 2;
  std::optional<doc::MateKind> clicked;
  // 12 from the view's corner, unless the phone's landscape pill stands there: then beside it, or under
  // it where the view is too narrow, so that the title row and its check mark can be reached.
  Vec2 offset{12, 12};
  if (const auto& pill = app.menus->pill_shown) {
    const Rect p{(*pill)[0], (*pill)[1], (*pill)[2], (*pill)[3]};
    // The area the title row would cover at the default offset, 190 wide and 40 high. The picker
    // moves only if the pill overlaps this.
    const Rect corner{room.x0 + offset.x, room.y0 + offset.y, room.x0 + offset.x + 190.0f, room.y0 + offset.y + 40.0f};
    if (!p.intersect(corner).empty())
      offset = p.x1 + 12.0f + 190.0f <= room.x1 ? Vec2{p.x1 + 12.0f - room.x0, 12.0f} : Vec2{12.0f, p.y1 + 12.0f - room.y0};
  }
  floating(ui, room, "mate-kind-picker", offset, 190, [&](Ui& box) {
    code = kit::panel_title(box, i18n::ui("Contrainte", "Joint"), {"mate-kind-picker-close", "mate-kind-picker-confirm"});
    (void)box.label(i18n::ui("Type de contrainte", "Joint type"), box.style().font("Body"),
                    theme::active_palette().text_secondary());
    for (const doc::MateKind& kind : app::picker_mate_kinds()) {
      // Compares the kind's alternative, not its contents, so a distance joint is marked as
      // selected whatever value its preview holds.
      const bool selected = s.mate_preview && s.mate_preview->kind.index() == kind.index();
      widgets::ButtonOptions b;
      const std::string name = app::mate_kind_name(kind);
      b.text = name;
      b.min_size = {170, 22};
      if (selected) b.fill = theme::active_palette().accent_soft();
      const pennox::Response r = widgets::button(box, b);
      widgets::register_widget(box, "mate-kind", name, r, selected);
      if (r.clicked) clicked = kind;
    }
    Ui hint = box.child(Rect{box.available_rect().x0, box.available_rect().y0, box.available_rect().x0 + 170.0f,
                             box.available_rect().y1},
                        pennox::Layout::column());
    (void)widgets::show_callout(hint, widgets::StatusKind::Info,
                                i18n::ui("Cliquez un type : apercu anime ; la coche l'ajoute.",
                                         "Click a type: animated preview; the check mark adds it."));
    box.take(hint);
  });
  // The preview comes first, so that a confirm or cancel reported in the same frame acts on the
  // kind just clicked.
  if (clicked) app::preview_mate(app, *clicked);
  if (code == 0) app::cancel_mate_picker(app);
  if (code == 1) app::confirm_mate_picker(app);
}

namespace {

// The View band over the assembly view: its camera, display mode, grid and left-button drag, and the
// probe; the projection is the application's, for the part view too, and remembered.
void assembly_view_band(app::AppState& app, Ui& view, Rect room) {
  // The band gets pointers to the display mode, grid and drag settings and can change them in
  // place. The projection is passed by value and comes back as a command, since it has to be set
  // for the whole application and not just for this viewport.
  render::Viewport& viewport = app.assembly_viewport;
  chrome::ViewBandInputs in;
  in.orthographic = viewport.camera.orthographic;
  in.display_mode = &viewport.display_mode;
  in.grid = &viewport.show_grid;
  in.drag_pans = &viewport.primary_drag_pans;
  in.measure = app.assembly->probing ? 1 : 0;  // its fourth button is the probe here
  in.measure_hover = i18n::ui("Position : cliquez un sommet, un point de construction ou un cercle (son centre) ; "
                              "coordonnees dans le repere choisi (inspecteur)",
                              "Position: click a vertex, a construction point or a circle (its center); coordinates "
                              "in the chosen frame (inspector)");
  const std::optional<app::ViewCommand> command = chrome::floating_view_band(view, room, "assembly", in);
  chrome::note_view_band(app, room, in);
  if (!command) return;
  if (std::holds_alternative<app::view_command::ToggleMeasure>(*command))
    app::toggle_probe_mode(app);
  else if (const auto* projection = std::get_if<app::view_command::SetOrthographic>(&*command))
    app::set_orthographic(app, projection->orthographic);
  // Every command then goes to the camera, which names the view it turned to.
  if (const auto label = app::apply_assembly_view_command(app, *command)) app.view_name = std::string(*label);
}

}  // namespace

// One frame of the 3D view. The order carries meaning: the picking flags are set and the cube
// reads the pointer before the viewport does; the input step runs before the overlays, which draw
// its hover and picks; the titles, cube and band are painted after the overlays and so over them;
// the floating windows come last.
void assembly_view(app::AppState& app, Ui& view) {
  app::AssemblyState& s = *app.assembly;
  const theme::Palette& pal = theme::active_palette();
  pennox::ShapeList backdrop;
  theme::paint_theme_backdrop(theme::PALETTE_INDEX, backdrop, view.max_rect());
  for (pennox::Shape& shape : backdrop.shapes) view.paint(std::move(shape));
  // Without a mesh there is nothing to orbit or pick. The view shows a message that depends on
  // whether a job is running, and returns before any of the input handling.
  if (!app.assembly_viewport.mesh) {
    const bool computing = s.assembly_job.has_value();
    const Rect r = view.max_rect();
    Ui block = view.child({r.x0, r.y0 + r.height() * 0.4f, r.x1, r.y1}, pennox::Layout::column(pennox::Align::Center));
    (void)widgets::icon(block, computing ? "history" : "group", 32.0f, pal.text_muted());
    const std::string_view title =
        computing ? i18n::ui("Calcul de l'assemblage...", "Computing the assembly...") : i18n::ui("Assemblage vide", "Empty assembly");
    const pennox::Response t = block.label(title, widgets::font(block, theme::GEIST_SEMIBOLD, 14.0f), pal.text());
    widgets::register_widget(block, "empty-state", title, t);
    block.label(computing ? i18n::ui("Evaluation et maillage des pieces en arriere-plan",
                                     "Parts are evaluated and meshed in the background")
                          : i18n::ui("Creez un assemblage et inserez des pieces", "Create an assembly and insert parts"),
                widgets::font(block, theme::PROPORTIONAL, 12.0f), pal.text_secondary());
    // Asks for a new frame in 30 ms, as a job in the background does not wake the interface by
    // itself; without it the message could stay until the next input.
    if (computing) view.ctx().repaint().request_after(std::chrono::milliseconds(30));
    // The band stands where it will over the assembly, so that the first one is framed clear of it.
    assembly_view_band(app, view, r);
    return;
  }
  // Sharper meshes that arrived stand in for the display ones before the view is drawn.
  (void)app::poll_assembly_refinement(app, true);
  const bool touch_move = app::touch_move();
  // Set before the viewport is shown, so that a left drag meant for moving a component is held
  // back from turning the camera in this same frame.
  app.assembly_viewport.primary_drag_reserved = app::assembly_orbit_reserved(app, touch_move);
  // The viewport's own edge picking is off while joints are made or a position is probed; the
  // hovered element then comes from the assembly's picking and is drawn with the overlays.
  app.assembly_viewport.pick_edges = !(s.mating || s.probing);
  // The cube takes the pointer over it before the view does; it is painted over the view's image.
  const Rect cube_room = view.available_rect();
  const chrome::CubeInput cube = chrome::view_cube_input(view, cube_room, app.assembly_viewport.camera, "assembly");
  if (cube.command)
    if (const auto label = app::apply_assembly_view_command(app, *cube.command)) app.view_name = std::string(*label);
  const pennox::Id id = pennox::hash_id<"assembly-view-3d">(view.id());
  const auto shown = kit::show_viewport(app.assembly_viewport, view, id, {.multi_select = app::touch_multi_select()});
  // No answer from the viewport means no rectangle to project into, so neither input nor overlays
  // follow in this frame.
  if (!shown) return;
  widgets::register_widget(view, "view", "assembly-view", shown->response);
  const Rect room = shown->rect;
  const render::ScreenRect rect{room.x0, room.y0, room.width(), room.height()};

  const ImGuiIO& io = ImGui::GetIO();
  DragMemory& drag = view.ctx().memory().get<DragMemory>(id);
  app::AssemblyInput in;
  in.rect = rect;
  if (shown->response.hovered && ImGui::IsMousePosValid(&io.MousePos)) in.pointer = render::Point2f{io.MousePos.x, io.MousePos.y};
  in.clicked = shown->response.clicked;
  in.buttons_down = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
  in.dragging = shown->response.held && io.MouseDown[0] && shown->dragged;
  // True for one frame: if dragging runs no, yes, yes, no, this gives no, yes, no, no. The memory
  // has to be updated after this line, or the start of a drag would go unnoticed.
  in.drag_started = in.dragging && !drag.dragging;
  drag.dragging = in.dragging;
  if (io.MouseDown[0]) in.press = render::Point2f{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  // A drag goes on when the pointer leaves the view, where `hovered` is false. The position is
  // therefore filled in again here; without it the dragged component would stop at the view's
  // border.
  if (in.dragging && ImGui::IsMousePosValid(&io.MousePos)) in.pointer = render::Point2f{io.MousePos.x, io.MousePos.y};
  in.drag_delta = {io.MouseDelta.x, io.MouseDelta.y};
  in.ctrl = io.KeyCtrl;
  in.touch_move = touch_move;
  const app::AssemblyViewAnswer answer = app::assembly_view_step(app, in);
  if (answer.repaint) view.ctx().repaint().request_after(std::chrono::milliseconds(16));
  // While the view moves, frames keep coming so that it is refined once it stands still.
  if (app::assembly_refine_tick(app, view.ctx().now())) view.ctx().repaint().request_after(std::chrono::milliseconds(16));

  const Rect old_clip = view.clip();
  // Overlay points can project far outside the view. The clip keeps them off the neighbouring
  // panels and is put back before the titles, the cube and the band are painted.
  view.set_clip(room.intersect(old_clip));
  // Made after the input step and holding the camera by reference, so the overlays are projected
  // with the camera as that step left it.
  const Painter painter{view, app.assembly_viewport.camera, rect};
  // The selected component's outline, under the other overlays.
  if (const auto outline = app::selected_component_outline(app, rect); !outline.empty()) {
    const Color colour = pal.accent().scaled(0.75f);
    for (const auto& [a, b] : outline) painter.line({a[0], a[1]}, {b[0], b[1]}, colour, 1.5f);
    pennox::Response r;
    r.rect = room;
    widgets::register_widget(view, "assembly-outline", fmt::format("{}", outline.size()), r);
  }
  draw_overlays(app, painter);
  register_instances(app, painter);
  view.set_clip(old_clip);
  chrome::view_titles(view, room, app::assembly_view_title(app),
                      app::shown_view_name(app.view_name, app.assembly_viewport.camera));
  chrome::view_cube_paint(view, cube_room, app.assembly_viewport.camera, cube.hover);
  assembly_view_band(app, view, room);

  const render::OrbitCamera& c = app.assembly_viewport.camera;
  // Writes the camera's target, yaw, pitch and distance as text with a fixed number of decimals,
  // so that a change of view can be read from the registry.
  widgets::register_widget(view, "assembly-view",
                           fmt::format("{:.3f} {:.3f} {:.3f} {:.4f} {:.4f} {:.3f}", c.target[0], c.target[1], c.target[2],
                                       c.yaw, c.pitch, c.distance),
                           shown->response);
  // The picks and the hovered element, named by kind and component, for the registry.
  static constexpr std::string_view kinds[] = {"face", "edge", "vertex", "datum"};
  for (const app::MatePick& p : s.mate_picks) {
    pennox::Response r;
    r.rect = room;
    widgets::register_widget(view, "mate-pick",
                             fmt::format("{} {}", kinds[static_cast<int>(p.kind)], app::component_path_label(app, p.reference.path)), r);
  }
  if (s.hover_pick) {
    pennox::Response r;
    r.rect = room;
    widgets::register_widget(
        view, "assembly-hover",
        fmt::format("{} {}", kinds[static_cast<int>(s.hover_pick->kind)], app::component_path_label(app, s.hover_pick->reference.path)), r);
  }
  // The picker shows while exactly two references are picked; dropping one of them takes it away
  // on the next frame.
  if (s.mating && app::current_mate_refs(app).size() == 2) mate_kind_picker(app, view, room);
  if (s.component_move) move_component_window(app, view, room);
}

void show_assembly_hint(const app::AppState& app, Ui& ui) {
  const auto [text, kind] = app::assembly_hint(app);
  const pennox::Response r = widgets::show_callout(ui, static_cast<widgets::StatusKind>(kind), text);
  widgets::register_widget(ui, "assembly-hint", text, r);
  // While joints are made the hint keeps the tallest room its texts took: a shorter one after the picks,
  // then the longer one back once the joint is made, moved every row under it from under the pointer.
  float& room = ui.ctx().memory().get<float>(pennox::hash_id<"assembly-hint-room">(0), 0.0f);
  // A text 60 high followed by one 40 high gets 20 added under it, and a later one 72 high raises
  // the kept height to 72. Outside joint making the height goes back to zero, so the next round
  // starts from its own first text.
  if (!app.assembly->mating) room = 0.0f;
  else if (r.rect.height() < room) ui.add_space(room - r.rect.height());
  else room = r.rect.height();
}

namespace {

// Lays out the hint, the tree, the component's actions, the insert row and the mates. Several
// steps return early because they may have changed the assembly that the rows below would read;
// the next frame then lays out the whole panel from the new state.
void assembly_panel_rows(app::AppState& app, Ui& pane) {
  app::AssemblyState& s = *app.assembly;
  const theme::Palette& p = theme::active_palette();
  const doc::Document& d = *app.document;
  if (app.active_assembly >= d.assemblies.size()) {
    pane.add_space(6.0f);
    widgets::show_callout(pane, widgets::StatusKind::Info,
                          i18n::ui("Aucun assemblage : onglet + puis Nouvel assemblage.", "No assembly: tab + then New assembly."));
    return;
  }
  const doc::Assembly& a = d.assemblies[app.active_assembly];
  const pennox::FontId font = widgets::font(pane, theme::PROPORTIONAL, 12.0f);
  const pennox::FontId small = widgets::font(pane, theme::PROPORTIONAL, 11.0f);
  show_assembly_hint(app, pane);
  pane.add_space(6.0f);

  // The tree: its clicks are applied once its last row is drawn; the rename key's request first puts
  // its row in the name's field.
  app::drop_rename_of_other_document(app);
  if (const auto start = app::take_rename_request(app)) app::apply_browser_actions(app, std::vector{*start});
  std::vector<app::BrowserAction> tree_actions;
  component_tree(app, pane, tree_actions);
  if (!tree_actions.empty()) {
    app::apply_browser_actions(app, tree_actions);
    // A click in the tree can leave assembly editing or change which assemblies exist. The rows
    // below index the active assembly without a further test, so they are laid out only if it is
    // still there.
    if (app.edit_mode != app::EditMode::Assembly || app.active_assembly >= d.assemblies.size()) return;
  }

  // The selected component's actions, applied at once.
  {
    // Stays null when nothing is selected or the selected id is not in this assembly. The buttons
    // are then disabled, and the `&& chosen` on the clicks guards the pointer as well.
    const doc::Component* chosen = nullptr;
    for (const doc::Component& c : a.components)
      if (s.selected_component == c.id) chosen = &c;
    pane.add_space(6.0f);
    Ui row = bounded_row(pane);
    row.set_enabled(chosen != nullptr);
    const std::string_view ground = chosen && chosen->grounded ? i18n::ui("Liberer", "Unground") : i18n::ui("Ancrer", "Ground");
    const bool flip = widgets::icon_text_button(row, "pin", ground).clicked && chosen;
    const bool remove = widgets::icon_text_button(row, "trash-2", i18n::ui("Retirer", "Remove")).clicked && chosen;
    pane.take(row);
    if (flip || remove) {
      // The edit is made on a copy and handed over whole. The id is taken by value and looked up
      // again in the copy, because `chosen` points into the original.
      doc::Assembly copy = a;
      const doc::ComponentId id = chosen->id;
      if (flip)
        for (doc::Component& c : copy.components)
          if (c.id == id) c.grounded = !c.grounded;
      if (remove) {
        doc::remove_component(copy, id);
        // The selection is cleared with the component, so the rows and the inspector do not go on
        // looking for an id that is gone.
        s.selected_component.reset();
        s.selected_path.clear();
      }
      const std::string label(remove ? i18n::ui("Retirer un composant", "Remove component") : ground);
      app::solve_active_assembly(app, std::move(copy), label, false);
      // `a` and `chosen` refer to the assembly that was just replaced by the solve, so nothing
      // below may use them in this pass.
      return;
    }
  }

  // Insert: a source and its button.
  pane.add_space(8.0f);
  const std::vector<app::InsertCandidate> candidates = app::insert_candidates(app);
  std::vector<std::string> names;
  for (const auto& c : candidates) names.push_back(c.name);
  std::optional<doc::ComponentSource>& choice = s.panes->insert_choice;
  // The stored choice is a source, not a position, and is looked up again in each pass, so it
  // holds when the list of candidates changes order.
  const std::optional<std::size_t> shown_index = app::insert_choice_index(candidates, choice);
  std::optional<doc::ComponentSource> insert;
  {
    Ui row = bounded_row(pane);
    // With no choice the index is one past the last name, which stands for none. The range test
    // after the drop-down keeps that value from being used on the candidates.
    std::size_t chosen = shown_index.value_or(names.size());
    if (widgets::drop_down(row, "insert-choice", chosen, names, 130.0f) && chosen < candidates.size())
      choice = candidates[chosen].source;
    const pennox::Response b = widgets::icon_text_button(row, "plus", i18n::ui("Inserer", "Insert"));
    widgets::register_widget(row, "button", "assembly-insert", b);
    // Copied and kept until the end of the function: inserting changes the assembly whose mates
    // are still to be listed.
    if (b.clicked && choice) insert = *choice;
    pane.take(row);
  }

  pane.add_space(12.0f);
  widgets::section_heading(pane, i18n::ui("Contraintes", "Mates"));
  pane.add_space(4.0f);
  const doc::Assembly& shown = d.assemblies[app.active_assembly];
  // Decides whether the buttons below are enabled, and is tested again at the click, so a joint is
  // not created from an incomplete set of picks.
  const bool ready = app::mate_picks_ready(app::current_mate_refs(app));
  {
    const std::string hint = app::mate_picks_hint(app::current_mate_refs(app));
    const pennox::Response r = pane.label(hint, small, p.text_secondary());
    widgets::register_widget(pane, "mate-hint", hint, r);
  }
  std::optional<doc::MateKind> create;
  {
    // Wrapped to the pane's width: a fixed count per row overflows a narrow pane or a longer language.
    const std::vector<doc::MateKind> all = app::picker_mate_kinds();
    const pennox::FontId button_font = pane.style().font("Button");
    const float pad = 2.0f * pane.style().spacing.button_padding.x;
    std::size_t k = 0;
    while (k < all.size()) {
      Ui kinds = bounded_row(pane);
      kinds.set_enabled(ready);
      const float room = kinds.available_rect().width();
      float used = 0.0f;
      for (bool first = true; k < all.size(); ++k, first = false) {
        const std::string name = app::mate_button_label(all[k]);
        const float width = kinds.text_size(button_font, name).x + pad;
        // With 200 points of room, a spacing of 8 and buttons of 70, 60 and 80, the first two use
        // 138; the third would need 226 and starts the next row. The first button of a row is
        // placed whatever its width, so even a very narrow pane moves on and the outer loop ends.
        if (!first && used + kinds.spacing().x + width > room) break;
        used += (first ? 0.0f : kinds.spacing().x) + width;
        const pennox::Response b = widgets::icon_text_button(kinds, "", name);
        widgets::register_widget(kinds, "mate-create", name, b, false);
        if (b.clicked && ready) create = all[k];
      }
      pane.take(kinds);
    }
  }
  pane.add_space(8.0f);
  std::optional<app::PendingAssemblyEdit> pending;
  std::optional<std::uint32_t> drive;
  bool stop = false;
  // The mates this assembly's list has shown: one made since is scrolled into sight once laid out.
  struct ShownMates {
    // Starts at a value that no real assembly index has, so mates present when the panel is first
    // shown are not taken for new ones.
    std::size_t assembly = std::numeric_limits<std::size_t>::max();
    std::uint32_t newest = 0;
  };
  ShownMates& seen = pane.ctx().memory().get<ShownMates>(pennox::hash_id<"assembly-shown-mates">(0));
  const bool same_list = seen.assembly == app.active_assembly;
  // Starts from the highest id seen before, so removing the newest mate does not lower the mark.
  // On another assembly it starts from zero again.
  std::uint32_t newest = same_list ? seen.newest : 0;
  for (const doc::Mate& m : shown.mates) newest = std::max(newest, m.id);
  for (const doc::Mate& m : shown.mates) {
    const float block_top = pane.cursor().y;
    const bool conflicting = s.last_solve && std::ranges::find(s.last_solve->conflicting, m.id) != s.last_solve->conflicting.end();
    std::string message;
    if (s.last_solve)
      for (const auto& [id, text] : s.last_solve->errors)
        if (id == m.id) message = text;
    // An error or a conflict wins over suspension: a suspended mate that is also reported by the
    // last solve shows in the danger colour.
    const Color colour = conflicting || !message.empty() ? p.danger() : m.suppressed ? p.text_secondary() : p.text();
    // The name, then at the line's right end the row's controls. A value mate's field gives up width down
    // to kNarrowField for a longer name; past that the controls take the line under the name rather than
    // cover it. The other controls' width is the last frame's.
    constexpr float kField = 84.0f, kNarrowField = 60.0f, kGap = 8.0f;
    // Having a drive range is what gives a mate its value field, its play button and its limits
    // row; the others get just the suspend and remove buttons.
    const std::optional<std::pair<double, double>> range = app::joint_drive_range(m);
    const bool valued = range.has_value();
    double value = 0;
    if (const auto* dist = std::get_if<doc::mate_kind::Distance>(&m.kind)) value = dist->value;
    if (const auto* ang = std::get_if<doc::mate_kind::Angle>(&m.kind)) value = ang->value;
    const std::string_view suffix = std::holds_alternative<doc::mate_kind::Distance>(m.kind) ? " mm" : " deg";
    // Never narrower than its value and unit with the field's insets ("159.936 mm" read "159.936 mr"); while
    // a drive moves the value, as wide as its range's ends, so that the row keeps still under the pointer.
    float least = 0.0f;
    if (valued) {
      const bool driven = s.joint_drive && s.joint_drive->mate == m.id && s.joint_drive->assembly == app.active_assembly;
      std::vector<double> shown_values{value};
      // While driven, the width is measured on both ends of the range and not on the moving value:
      // between 5 and 120 the field is wide enough for 120 from the start and does not grow on the
      // way.
      if (driven) shown_values = {s.joint_drive->low, s.joint_drive->high};
      least = kNarrowField;
      for (const double v : shown_values)
        least = std::max(least, pane.text_size(pane.style().font("Body"), widgets::trimmed_number(v, 3) + std::string(suffix)).x +
                                    16.0f);
    }
    float& fixed_width = pane.ctx().memory().get<float>(pennox::hash_id<"mate-row-controls">(m.id), 0.0f);
    const float room = pane.available_rect().width();
    const float name_width = pane.text_size(font, m.name).x;
    // With 300 of room, controls of 110 and a least width of 60: a name 90 wide leaves 92, so the
    // field takes its full 84; a name of 120 leaves 62 and the field shrinks to that; a name of
    // 130 leaves 52, less than 60, and the controls go to a line of their own with the field at 84
    // again.
    const float spare = room - name_width - kGap - fixed_width;
    const bool own_line = spare < least;
    const float field_width = own_line ? std::max(kField, least) : std::max(least, std::min(kField, spare));
    Ui row = bounded_row(pane);
    std::string text = fmt::format("{}   {}", m.name, app::mate_kind_name(m.kind));
    const std::string shown_name = widgets::fitted_text(row, font, m.name, room);
    const pennox::Response label = row.label(shown_name, font, colour);
    widgets::register_widget(row, "mate-row", text, label);
    // One hint at a time, the most telling first: the solver's message, then the bare conflict,
    // then the full name when the row had to shorten it.
    if (!message.empty()) kit::tooltip(row, label, message);
    else if (conflicting) kit::tooltip(row, label, i18n::ui("En conflit", "Conflicting"));
    else if (shown_name != m.name) kit::tooltip(row, label, m.name);
    if (own_line) {
      pane.take(row);
      row = bounded_row(pane);
    }
    // Seen left to right: x, Susp., then for a value mate play and the value; placed from the line's right
    // end, so added the other way round.
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    std::optional<app::PendingAssemblyEdit> value_edit;
    if (valued) {
      // Dragged sideways 0.1 a point within the limits, or typed; one drag is one step.
      widgets::DragFieldOptions range{.speed = 0.1, .decimals = 3};
      range.suffix = suffix;
      if (m.limits) {
        // The two limits may be stored in either order, so they are sorted before they bound the
        // field.
        range.min = std::min((*m.limits)[0], (*m.limits)[1]);
        range.max = std::max((*m.limits)[0], (*m.limits)[1]);
      }
      const widgets::DragFieldResponse field =
          widgets::drag_field(right, fmt::format("mate-value-{}", m.id), value, field_width, range);
      const bool running = s.joint_drive && s.joint_drive->mate == m.id;
      const pennox::Response b = widgets::image_button(right, running ? "square" : "play", 18.0f, p.accent());
      widgets::register_widget(right, "button", fmt::format("drive-{}", m.name), b, running);
      kit::tooltip(right, b, running ? i18n::ui("Arreter l'animation", "Stop the animation")
                                     : i18n::ui("Animer la liaison sur sa course (limites)",
                                                "Animate the joint over its range (limits)"));
      if (b.clicked && running) stop = true;
      if (b.clicked && !running) drive = m.id;
      // The first change of a drag is passed without merging and opens an undo step; the following
      // ones merge into it. A typed value is not a drag, so it makes a step of its own.
      if (field.changed)
        value_edit = {app::with_mate_value(shown, m.id, value), field.dragging && !field.drag_started, m.name};
    }
    const std::string_view suspend = m.suppressed ? i18n::ui("Activer", "Enable") : std::string_view("Susp.");
    const pennox::Response sus = widgets::icon_text_button(right, "", suspend);
    widgets::register_widget(right, "button", fmt::format("suspend-{}", m.name), sus);
    const pennox::Response x = widgets::icon_text_button(right, "", "x");
    widgets::register_widget(right, "button", fmt::format("remove-{}", m.name), x);
    // A later control of the row, left to right, replaces an earlier one's edit.
    if (x.clicked) pending = {app::without_mate(shown, m.id), false, std::string(i18n::ui("Supprimer une contrainte", "Remove mate"))};
    if (sus.clicked) pending = {app::with_mate_suppressed_flipped(shown, m.id), false, std::string(suspend)};
    if (value_edit) pending = std::move(value_edit);
    // Measured now: a row laid out with another width (a new row's first frame) is laid out once more
    // before it is drawn, so that it never shows its name under the controls and then moves them.
    const float measured = right.min_rect().width() - (valued ? field_width : 0.0f);
    // The field's own width is left out of the measure because it is computed from it. The new
    // width is stored right after, so the next pass finds a difference under half a point and does
    // not ask for yet another one.
    if (std::abs(measured - fixed_width) > 0.5f) pane.ctx().request_pass();
    fixed_width = measured;
    // The inner part goes back to the row before the row goes back to the pane, so that the pane's
    // cursor ends up below both.
    row.take(right);
    pane.take(row);
    const float row_bottom = pane.cursor().y;
    if (app::joint_drive_range(m)) {
      Ui limits = bounded_row(pane);
      bool on = m.limits.has_value();
      // The check box writes its new state to `on`: ticking it gives the mate default limits,
      // clearing it removes them. The row under a mate without limits thus shows the box alone.
      if (widgets::check_box(limits, fmt::format("mate-limits-{}", m.id), i18n::ui("Limites", "Limits"), on))
        pending = {app::with_mate_limits(shown, m.id, on ? app::default_mate_limits(m) : std::nullopt), false,
                   std::string(i18n::ui("Limites de la liaison", "Joint limits"))};
      if (m.limits) {
        double low = (*m.limits)[0], high = (*m.limits)[1];
        // Dragged sideways 0.1 a point, or typed; the mate's value is kept inside them.
        const auto lo = widgets::drag_field(limits, fmt::format("mate-low-{}", m.id), low, 56.0f, {.speed = 0.1, .decimals = 3});
        limits.label("..", small, p.text_secondary());
        const auto hi =
            widgets::drag_field(limits, fmt::format("mate-high-{}", m.id), high, 56.0f, {.speed = 0.1, .decimals = 3});
        // Both ends are sent together, the untouched one with its present value. Merging is asked
        // for on each change, so successive changes to the limits are passed on as parts of one
        // step.
        if (lo.changed || hi.changed)
          pending = {app::with_mate_limits(shown, m.id, doc::Vec2{low, high}), true,
                     std::string(i18n::ui("Limites de la liaison", "Joint limits"))};
      }
      pane.take(limits);
    }
    // The mate's own row, its limits under it left to the user's wheel; laid out once more at the new
    // scroll before the frame is drawn.
    if (same_list && m.id > seen.newest) {
      widgets::scroll_into_sight(pane, block_top, row_bottom);
      pane.ctx().request_pass();
    }
  }
  seen = {app.active_assembly, newest};
  if (shown.mates.empty()) widgets::show_callout(pane, widgets::StatusKind::Info, i18n::ui("Aucune contrainte.", "No mate."));
  // From here on the collected clicks are applied. They waited for the end of the loop because
  // each can change the assembly that `shown` refers to, and `shown` is not read again after this
  // point.
  if (insert) app::insert_component(app, *insert);
  if (create) app::create_mate(app, *create);
  // An edit made in the frame a drive starts or stops is applied after the drive ended.
  if (stop) app::commit_pending_assembly_pair(app);
  if (drive) app::start_joint_drive(app, *drive);
  if (pending) app::solve_active_assembly(app, std::move(pending->assembly), pending->label, pending->merge);
}

}  // namespace

// Gives the rows a fixed width and leaves the content to `assembly_panel_rows`. The child is
// handed back at the end even when the rows returned early, so the pane still learns the height
// used.
void assembly_panel(app::AppState& app, Ui& pane) {
  // Laid out for the width the rows keep once they outgrow the pane: the scrollbar that comes a frame
  // after (a new mate's rows) narrowed them, the mate buttons wrapped anew and the rows under them moved
  // from under the pointer.
  Rect room = pane.available_rect();
  // With a window 320 wide, a scrollbar of 14 and a pane from 0 to 320, the rows end at 306
  // whether or not the scrollbar shows. The `max` keeps a window narrower than its scrollbar from
  // giving a rectangle turned inside out.
  room.x1 = std::max(room.x0, std::min(room.x1, room.x0 + ImGui::GetWindowWidth() - ImGui::GetStyle().ScrollbarSize));
  Ui rows = pane.child(room, pane.layout());
  assembly_panel_rows(app, rows);
  pane.take(rows);
}

// Draws over the part's view while a part is edited in the place it has in an assembly. It
// therefore projects with the part viewport's camera and not with the assembly's.
void in_place_bar(app::AppState& app, Ui& view, Rect room) {
  const app::AssemblyState& s = *app.assembly;
  // Has to come before the next line, which reads the in-place edit without testing that there is
  // one.
  if (!app::in_place_shown(app)) return;
  const app::InPlaceEdit& edit = *s.in_place;
  const auto& pick = s.panes->in_place_pick;
  // The picked element's outline, where its points project.
  if (pick) {
    const render::ScreenRect rect{room.x0, room.y0, room.width(), room.height()};
    const Rect old_clip = view.clip();
    view.set_clip(room.intersect(old_clip));
    for (const auto& line : pick->highlight)
      for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const auto a = render::project_point(app.viewport.camera, rect,
                                             {float(line[k][0]), float(line[k][1]), float(line[k][2])});
        const auto b = render::project_point(app.viewport.camera, rect,
                                             {float(line[k + 1][0]), float(line[k + 1][1]), float(line[k + 1][2])});
        // A point that does not project to a finite place drops its segment alone; the rest of the
        // outline is still drawn.
        if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1])) continue;
        view.paint(Shape::segment({a[0], a[1]}, {b[0], b[1]}, kHandleHot, 3.0f));
      }
    view.set_clip(old_clip);
  }
  // The bar names the assembly the part is edited in; the pick's label names the other component.
  const std::string name = edit.assembly < app.document->assemblies.size() ? app.document->assemblies[edit.assembly].name : "";
  const std::string title = fmt::format("{} · {}", i18n::ui("Edition dans l'assemblage", "Editing in the assembly"), name);
  bool reference = false, update = false, finish = false;
  pennox::AreaOptions area;
  area.name = "in-place-bar";
  // Starts as a single point 12 right and 10 down from the view's corner and grows with its
  // content, so the bar is as wide as the assembly's name and the pick's label need.
  area.rect = {room.x0 + 12, room.y0 + 10, room.x0 + 12, room.y0 + 10};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  const theme::Palette& p = theme::active_palette();
  pennox::Response shown = pennox::show_area(view.ctx(), area, pennox::Layout::row(), [&](Ui& bar) {
    const Rect r = bar.max_rect();
    bar.paint(Shape::filled(r, p.panel(), 8.0f));
    bar.paint(Shape::stroked(r, p.border(), 1.0f, 8.0f));
    bar.add_space(6);
    const pennox::FontId font = widgets::font(bar, theme::PROPORTIONAL, 12.0f);
    const pennox::Response t = bar.label(title, font, p.text());
    widgets::register_widget(bar, "label", title, t);
    if (pick) {
      widgets::vertical_separator(bar);
      const pennox::Response l = bar.label(pick->label, font, p.text_secondary());
      widgets::register_widget(bar, "in-place-pick", pick->label, l);
      const bool enabled = bar.enabled();
      // Disabled when the pick has no geometry to link to. The former state is put back right
      // after the button, so that Update and Finish stay usable.
      bar.set_enabled(pick->geometry.has_value());
      const pennox::Response b = widgets::flat_icon_text_button(bar, "link", i18n::ui("Referencer", "Reference"));
      bar.set_enabled(enabled);
      kit::tooltip(bar, b, i18n::ui("Cree dans la piece un plan, un axe ou un point lie a cet element",
                                    "Creates a plane, axis or point linked to this element in the part"));
      reference = b.clicked && pick->geometry.has_value();
    }
    widgets::vertical_separator(bar);
    const pennox::Response u = widgets::flat_icon_text_button(bar, "rotate-cw", i18n::ui("Mettre a jour", "Update"));
    kit::tooltip(bar, u, i18n::ui("Relit la position des autres composants et les references",
                                  "Reloads the other components' position and the references"));
    update = u.clicked;
    finish = widgets::flat_icon_text_button(bar, "check", i18n::ui("Terminer", "Finish")).clicked;
    bar.add_space(6);
  });
  widgets::register_widget(view, "area", "in-place-bar", shown);
  // Run after the bar is laid out, since its content reads the pick and the edit that these calls
  // may change. Finishing comes last, so a reference or update from the same frame still finds the
  // edit open.
  if (reference) app::reference_in_place_pick(app);
  if (update) (void)app::refresh_in_place(app);
  if (finish) app::finish_in_place(app);
}

// Lays out the probe, the interference result, the solve, the mass and the selected component, in
// that order. The first two appear only while they have something to report. The component's
// section comes last and returns early without a selection, so a section added after it would
// vanish with the selection.
void assembly_inspector(app::AppState& app, Ui& pane) {
  app::AssemblyState& s = *app.assembly;
  const doc::Document& d = *app.document;
  // Each in a row of its own height: laid out on the pane, the value's side would take what is left of it.
  const auto row_text = [&](std::string_view label, const std::string& value) {
    Ui row = bounded_row(pane, 22.0f);
    widgets::property_row(row, label, value);
    pennox::Response r;
    // The rectangle is read before the row is handed back, and the label and value are registered
    // together so that the row can be found by either.
    r.rect = row.max_rect();
    pane.take(row);
    widgets::register_widget(pane, "inspector-value", fmt::format("{} {}", label, value), r);
  };
  const auto mm = [](double v, int decimals) { return fmt::format("{} mm", i18n::format_number(v, decimals)); };

  if (s.probing) {
    widgets::section_heading(pane, "Position");
    pane.add_space(4.0f);
    // Kept in a local because the field below is given a view of this list, not a list of its own.
    const std::vector<app::PointTarget> targets = app::assembly_point_targets(app);
    (void)kit::pick_field_label(pane, "assembly-probe-frame", app.assembly->panes->probe_frame,
                                std::span<const app::PointTarget>(targets));
    if (!s.probe_point) {
      widgets::show_callout(pane, widgets::StatusKind::Info,
                            i18n::ui("Cliquez un sommet, un point de construction ou un cercle (son centre).",
                                     "Click a vertex, a construction point or a circle (its center)."));
    } else if (const auto q = app::probe_point_in_frame(app)) {
      // Reached when the point has coordinates in the chosen frame. Without them the section shows
      // just the frame field, whereas the tag in the view falls back to the assembly's own
      // coordinates.
      row_text("Element", s.probe_point->label);
      row_text("X", mm((*q)[0], 3));
      row_text("Y", mm((*q)[1], 3));
      row_text("Z", mm((*q)[2], 3));
      const std::string text = fmt::format("{} : X {}  Y {}  Z {}", s.probe_point->label, mm((*q)[0], 3), mm((*q)[1], 3),
                                           mm((*q)[2], 3));
      pennox::Response r;
      r.rect = pane.max_rect();
      widgets::register_widget(pane, "inspector-row", text, r);
    }
    pane.add_space(14.0f);
  }

  // No result at all hides the section; an empty result shows that the check found no common
  // volume. Clearing goes back to the first state, and nothing below reads the pairs again.
  if (s.interferences) {
    widgets::section_heading(pane, i18n::ui("Interferences", "Interference"));
    pane.add_space(4.0f);
    if (s.interferences->empty())
      widgets::show_callout(pane, widgets::StatusKind::Info,
                            i18n::ui("Aucun volume commun entre les composants.", "No common volume between components."));
    const auto path_of = [&](std::size_t i) {
      return app::instance_label(app, i);
    };
    for (const app::InterferencePair& pair : *s.interferences)
      row_text(fmt::format("{} \u2194 {}", path_of(pair.a), path_of(pair.b)),
               fmt::format("{} mm3", i18n::format_number(pair.volume, 2)));
    pane.add_space(4.0f);
    if (widgets::icon_text_button(pane, "x", i18n::ui("Effacer", "Clear")).clicked) s.interferences.reset();
    pane.add_space(10.0f);
    widgets::separator_line(pane);
    pane.add_space(8.0f);
  }

  widgets::section_heading(pane, i18n::ui("Resolution", "Solve"));
  pane.add_space(4.0f);
  if (!s.last_solve) {
    widgets::show_callout(pane, widgets::StatusKind::Info, i18n::ui("Aucun assemblage.", "No assembly."));
  } else {
    const auto [text, kind] = app::solve_status_text(*s.last_solve);
    const pennox::Response r = widgets::show_callout(pane, static_cast<widgets::StatusKind>(kind), text);
    widgets::register_widget(pane, "inspector-row", text, r);
    row_text(i18n::ui("DDL", "DOF"), fmt::format("{}", s.last_solve->dof));
    row_text(i18n::ui("Residu max", "Max residual"), app::residual_text(s.last_solve->max_residual, 2));
    row_text("Iterations", fmt::format("{}", s.last_solve->iterations));
  }
  pane.add_space(14.0f);

  widgets::section_heading(pane, i18n::ui("Proprietes physiques", "Physical properties"));
  pane.add_space(4.0f);
  if (!s.mass_properties) {
    widgets::show_callout(pane, widgets::StatusKind::Info, i18n::ui("Aucun assemblage.", "No assembly."));
  } else {
    const app::AssemblyMassProperties& m = *s.mass_properties;
    row_text(i18n::ui("Masse totale", "Total mass"), i18n::format_mass(m.mass));
    row_text(i18n::ui("Composants peses", "Weighed components"), fmt::format("{} / {}", m.weighed_count, m.instance_count));
    // A total of zero means nothing was weighed, so a centre of mass and inertia would say nothing
    // and are left out.
    if (m.mass > 0) {
      row_text(i18n::ui("Centre de gravite", "Center of mass"),
               i18n::format_measured_vec3(m.center_of_mass[0], m.center_of_mass[1], m.center_of_mass[2], 2));
      // The inertia is a 3 by 3 matrix in nine numbers; entries 0, 4 and 8 are its diagonal.
      row_text("Ixx ; Iyy ; Izz", fmt::format("{} ; {} ; {}", i18n::format_number(m.inertia[0], 1),
                                               i18n::format_number(m.inertia[4], 1), i18n::format_number(m.inertia[8], 1)));
    }
    if (!m.unweighed_parts.empty()) {
      std::string names;
      for (const std::string& n : m.unweighed_parts) names += (names.empty() ? "" : ", ") + n;
      widgets::show_callout(pane, widgets::StatusKind::Info,
                            fmt::format("{} : {}", i18n::ui("Sans materiau (non pesees)", "No material (not weighed)"), names));
    }
  }
  pane.add_space(14.0f);

  widgets::section_heading(pane, i18n::ui("Composant", "Component"));
  pane.add_space(4.0f);
  // Stays null when there is no selection, when the active index is out of range, or when the
  // selected id belongs to no component of this assembly; the section then shows its hint instead.
  const doc::Component* component = nullptr;
  if (s.selected_component && app.active_assembly < d.assemblies.size())
    for (const doc::Component& c : d.assemblies[app.active_assembly].components)
      if (c.id == *s.selected_component) component = &c;
  if (!component) {
    widgets::show_callout(pane, widgets::StatusKind::Info,
                          i18n::ui("Selectionnez un composant (liste ou clic sur une face). Ctrl + glisser : deplacer.",
                                   "Select a component (list or face click). Ctrl + drag: move."));
    return;
  }
  row_text(i18n::ui("Nom", "Name"), component->name);
  // Stays empty when the index points past the document's parts or assemblies, so the row is shown
  // without a name and nothing is read out of range.
  std::string source;
  if (const auto* part = std::get_if<doc::component_source::Part>(&component->source))
    source = part->value < d.parts.size() ? d.parts[part->value].name : "";
  else if (const auto* sub = std::get_if<doc::component_source::Assembly>(&component->source))
    source = sub->value < d.assemblies.size()
                 ? fmt::format("{} {}", i18n::ui("assemblage", "assembly"), d.assemblies[sub->value].name)
                 : "";
  row_text("Source", source);
  // Empty when there was no solve or the solve lists no joint for this component; the row is still
  // shown, with no value.
  std::string joint;
  if (s.last_solve)
    for (const auto& [id, kind] : s.last_solve->joints)
      if (id == component->id) joint = vx::assembly::joint_label(kind);
  row_text(i18n::ui("Mobilite", "Mobility"), joint);
  {
    const std::string mobility = fmt::format("{} {}", i18n::ui("Mobilite", "Mobility"), joint);
    pennox::Response r;
    r.rect = pane.max_rect();
    widgets::register_widget(pane, "inspector-row", mobility, r);
  }
  pane.add_space(6.0f);
  const doc::Transform& t = component->transform;
  const std::array<double, 3> angles = app::euler_xyz_degrees(t.rotation);
  // Translation first, then the angles derived from the stored rotation. The labels, the speeds
  // and the call that writes the placement back share this order, and the six values are sent
  // together even if one field changed.
  std::array<double, 6> values{t.translation[0], t.translation[1], t.translation[2], angles[0], angles[1], angles[2]};
  static constexpr std::string_view labels[] = {"X", "Y", "Z", "Rx (deg)", "Ry (deg)", "Rz (deg)"};
  static constexpr double speeds[] = {0.2, 0.2, 0.2, 1.0, 1.0, 1.0};
  // A drag is one step (its first change makes it, the rest merge into it); a typed value is a step of its own.
  bool changed = false, merge = false;
  for (int k = 0; k < 6; ++k) {
    Ui row = bounded_row(pane, 26.0f);
    (void)row.label(labels[k], row.style().font("Body"), theme::active_palette().text_secondary());
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    bool editing = false;
    // The field writes into `values` and reports in `editing` whether the change belongs to an
    // edit under way; one such field is enough to have the whole change merged.
    if (kit::probe_value_field(right, fmt::format("assembly-placement-{}", k), values[k], speeds[k], 110.0f, editing)) {
      changed = true;
      merge = merge || editing;
    }
    row.take(right);
    pane.take(row);
  }
  if (changed)
    if (auto copy = app::with_component_placement(app, component->id, values)) {
      // Copied first because `component` points into the document's assembly, which the solve on
      // the next line replaces. The name serves as the step's label. If no placement could be made
      // from the values, nothing is solved and the old one stays.
      const std::string name = component->name;
      app::solve_active_assembly(app, std::move(*copy), name, merge);
    }
}

}  // namespace vx::gui::assembly
