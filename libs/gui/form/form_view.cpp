/*
 * Runs one frame of the form view: it gathers mouse, wheel, key and touch input into an
 * app::FormInput, passes it to app::form_view_step, then paints the viewport with the cage, the
 * tool guides and the gizmo over it. The step comes before the painting, so the picture already
 * shows this frame's input. The overlay functions only read the state, and share a Painter that
 * projects points and draws primitives. PressMemory carries over frames what is needed to tell a
 * drag's start and stop and to drop the second click of a double click. Gizmo handles are also
 * entered in the widget registry under fixed names, from the same layout function that the drawing
 * uses.
 */
#include "gui/form/form_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/form/gizmo.hpp"
#include "app/form/view_step.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/touch/touch_bar.hpp"
#include "freeform/cage.hpp"
#include "gui/form/form_tool_window.hpp"
#include "gui/kit/viewport.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "render/camera_ops.hpp"
#include "render/widget_input.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::gui::form {
namespace {

using app::CageElement;
using app::FormEditState;
using app::FormVec3;
using app::GizmoHandle;
using app::ScreenPoint;
using app::ViewRect;
using HK = app::GizmoHandleKind;
using pennox::Color;
using pennox::Vec2;
using Kind = CageElement::Kind;

constexpr Color kOrange = kit::kPickOrange;
// ImGui counts the wheel in notches and the step is given points: one notch makes 50, and a
// trackpad's 0.2 makes 10.
constexpr float kPointsPerNotch = 50.0f;

// What the view remembers between frames of one press.
struct PressMemory {
  // The value from the previous frame; comparing it with the current one yields the start and the
  // stop of a drag.
  bool dragging = false;
  bool double_pending = false;  // the release of a double click's second press is no click
};

Vec2 v2(ScreenPoint p) { return {p[0], p[1]}; }

// A ViewRect holds two corners and a ScreenRect a corner and a size: {10, 20, 110, 70} becomes
// {10, 20, 100, 50}.
render::ScreenRect screen_rect(const ViewRect& v) { return {v[0], v[1], v[2] - v[0], v[3] - v[1]}; }
render::Point3f narrowed(const FormVec3& p) { return {float(p[0]), float(p[1]), float(p[2])}; }

// What the drawing functions share during one frame. It holds references to the state, the ui and
// the palette, so it must not outlive the form_overlay call that builds it. Points in space go
// through at or segment3, while the other drawing methods take screen points.
struct Painter {
  const FormEditState& state;
  pennox::Ui& ui;
  ViewRect rect;
  const theme::Palette& p = theme::active_palette();

  ScreenPoint at(const FormVec3& q) const { return app::form_screen_point(state, rect, q); }
  void line(ScreenPoint a, ScreenPoint b, Color c, float w) const { ui.paint(pennox::Shape::segment(v2(a), v2(b), c, w)); }
  void segment3(const FormVec3& a, const FormVec3& b, Color c, float w) const {
    // The segment is projected as a whole, and the projection may give no result; then nothing is
    // drawn.
    if (const auto s = render::project_segment(state.viewport.camera, screen_rect(rect), narrowed(a), narrowed(b)))
      line(s->first, s->second, c, w);
  }
  void segments(std::span<const app::FormSegment> list, Color c, float w) const {
    for (const auto& [a, b] : list) segment3(a, b, c, w);
  }
  void dot(ScreenPoint c, float r, Color colour) const {
    // A square whose corner radius is half its side comes out as a disc; ring uses the same trick
    // for its outline.
    ui.paint(pennox::Shape::filled({c[0] - r, c[1] - r, c[0] + r, c[1] + r}, colour, r));
  }
  void ring(ScreenPoint c, float r, Color colour, float w) const {
    ui.paint(pennox::Shape::stroked({c[0] - r, c[1] - r, c[0] + r, c[1] + r}, colour, w, r));
  }
  void polygon(std::span<const ScreenPoint> points, Color fill) const {
    // Fewer than three points enclose no area, and without a window there is nothing to draw on.
    // ImGui's fill expects a convex outline with its points in order around it, so callers must
    // pass such shapes.
    if (ui.window() == nullptr || points.size() < 3) return;
    std::vector<ImVec2> pts;
    for (const ScreenPoint& q : points) pts.push_back({q[0], q[1]});
    ui.draw_list().AddConvexPolyFilled(pts.data(), int(pts.size()), fill.to_imgui());
  }
  Color axis(std::uint8_t i) const { return i == 0 ? p.danger() : i == 1 ? p.success() : p.accent(); }
};

bool selected(const FormEditState& s, const CageElement& e) {
  return std::find(s.selection.begin(), s.selection.end(), e) != s.selection.end();
}

// True for the tools that take a sketch as input, which makes draw_tool_guides show the chosen and
// hovered sketches.
bool sketch_tool_pending(const FormEditState& s) {
  using T = app::FormTool;
  if (!s.pending_tool) return false;
  const T t = *s.pending_tool;
  return t == T::Pipe || t == T::Extrude || t == T::Revolve || t == T::Sweep || t == T::Loft;
}

void draw_sketch(const Painter& g, const app::ReferenceSketch& sketch, Color c, float w) {
  for (const app::SketchPolyline& line : sketch.polylines) {
    for (std::size_t i = 1; i < line.points.size(); ++i) g.segment3(line.points[i - 1], line.points[i], c, w);
    // Closing takes at least three points; with two it would draw the same segment a second time.
    if (line.closed && line.points.size() > 2) g.segment3(line.points.back(), line.points.front(), c, w);
  }
}

// The key puts the two ends in a fixed order, so (7, 3) and (3, 7) find the same curve. The result
// is null when no curve is stored, and callers then draw nothing. The pointer leads into
// s.edge_curves and is good only while that list is unchanged.
const app::EdgeCurve* edge_curve(const FormEditState& s, std::uint32_t a, std::uint32_t b) {
  const freeform::EdgeKey k = freeform::EdgeKey::of(a, b);
  for (const app::EdgeCurve& c : s.edge_curves)
    if (c.first[0] == k.lo && c.first[1] == k.hi) return &c;
  return nullptr;
}

// Outside the Smooth mode the cage itself is drawn, all its edges and vertices, with the picked
// ones in orange. In Smooth only picked and hovered elements appear, placed on the surface through
// edge_curves and vertex_surface_points. Faces and bodies get no mark from this function.
void draw_cage(const Painter& g) {
  const FormEditState& s = g.state;
  const app::Cage& cage = s.cage;
  const std::size_t n = cage.vertices.size();
  const bool smooth = s.display_mode == app::FormDisplayMode::Smooth;
  if (!smooth) {
    // Derived from the cage on each call, so the lines follow an edit at once, at a cost that
    // grows with the cage.
    const freeform::CageTopology topology = freeform::build_cage_topology(cage);
    for (const freeform::EdgeKey& k : topology.edges) {
      // An index past the vertices would read outside the list, so such an edge is passed over.
      // The checks against n further down do the same for selected, hovered and first-side
      // elements.
      if (k.lo >= n || k.hi >= n) continue;
      // Both orders of the ends are tried, so the match doesn't depend on how the selection stored
      // the edge.
      const bool picked = selected(s, CageElement::edge(k.lo, k.hi)) || selected(s, CageElement::edge(k.hi, k.lo));
      const bool crease = std::find_if(cage.creases.begin(), cage.creases.end(), [&](const auto& c) {
                            return freeform::EdgeKey::of(c[0], c[1]) == k;
                          }) != cage.creases.end();
      // The order of the tests sets the priority: an edge that is both picked and creased shows as
      // picked.
      if (picked) g.segment3(cage.vertices[k.lo], cage.vertices[k.hi], kOrange, 3.0f);
      else if (crease) g.segment3(cage.vertices[k.lo], cage.vertices[k.hi], g.p.warning(), 2.0f);
      else g.segment3(cage.vertices[k.lo], cage.vertices[k.hi], g.p.border(), 1.0f);
    }
    for (std::uint32_t v = 0; v < n; ++v) {
      const bool frozen = std::find(cage.frozen.begin(), cage.frozen.end(), v) != cage.frozen.end();
      if (selected(s, CageElement::vertex(v))) g.dot(g.at(cage.vertices[v]), 4.0f, kOrange);
      else g.dot(g.at(cage.vertices[v]), 2.5f, frozen ? g.p.accent() : g.p.text());
    }
  }
  g.segments(s.symmetry_guide, g.p.success(), 2.5f);
  // The vertex's place on the surface, or its cage position when the list has no entry for it:
  // with an empty list, vertex 3 gives cage.vertices[3]. That fallback isn't checked, so callers
  // make sure that v is below n first.
  const auto surface_point = [&](std::uint32_t v) {
    return v < s.vertex_surface_points.size() ? s.vertex_surface_points[v] : cage.vertices[v];
  };
  if (smooth)
    for (const CageElement& e : s.selection) {
      if (e.kind == Kind::Edge && e.a < n && e.b < n) {
        if (const auto* c = edge_curve(s, e.a, e.b)) g.segments(c->second, kOrange, 3.0f);
      } else if (e.kind == Kind::Vertex && e.a < n) {
        g.dot(g.at(surface_point(e.a)), 4.5f, kOrange);
      }
    }
  if (const auto& h = s.hovered_element) {
    if (h->kind == Kind::Vertex && h->a < n) {
      g.ring(g.at(surface_point(h->a)), 6.0f, kOrange.scaled(0.7f), 1.5f);
    } else if (h->kind == Kind::Edge && h->a < n && h->b < n) {
      if (!smooth) g.segment3(cage.vertices[h->a], cage.vertices[h->b], kOrange.scaled(0.6f), 2.5f);
      else if (const auto* c = edge_curve(s, h->a, h->b)) g.segments(c->second, kOrange.scaled(0.6f), 2.5f);
    }
  }
  for (const auto& [a, b] : s.first_side)
    if (a < n && b < n) g.segment3(cage.vertices[a], cage.vertices[b], g.p.success(), 3.0f);
}

void draw_tool_guides(const Painter& g) {
  const FormEditState& s = g.state;
  if (sketch_tool_pending(s)) {
    const bool two = s.pending_tool == app::FormTool::Sweep || s.pending_tool == app::FormTool::Loft;
    // Sweep and Loft use two slots and the other sketch tools only the first, so a sketch left in
    // slot 1 isn't shown for those.
    for (std::size_t slot = 0; slot < (two ? 2u : 1u); ++slot)
      if (const auto* sketch = app::slot_sketch(s, slot)) draw_sketch(g, *sketch, kOrange, 3.0f);
    // Painted after the chosen sketches and a little wider, so hovering a chosen one still shows.
    if (s.hovered_sketch)
      for (const app::ReferenceSketch& sketch : s.sketches)
        if (sketch.feature == *s.hovered_sketch) draw_sketch(g, sketch, kOrange.scaled(0.7f), 3.5f);
  }
  g.segments(s.creation_preview, g.p.accent().scaled(0.8f), 1.5f);
  if (const auto h = app::extrude_depth_handle(s)) {
    const Color c = s.depth_handle_hovered ? kOrange : g.p.accent();
    const ScreenPoint from = g.at(h->centroid), tip = g.at(h->tip);
    g.line(from, tip, c, 2.5f);
    const float dx = tip[0] - from[0], dy = tip[1] - from[1], len = std::hypot(dx, dy);
    // Seen end on, the arrow has almost no length on screen and dividing by it would give no
    // usable direction, so a dot takes its place.
    if (len < 1e-3f) {
      g.dot(tip, 6.0f, c);
    } else {
      // (ux, uy) runs along the arrow and (vx, vy) across it. For an arrow pointing right these
      // are (1, 0) and (0, -1), so the head's point lies 2 beyond the tip and its base 12 behind
      // it, reaching 6 to either side.
      const float ux = dx / len, uy = dy / len, vx = uy, vy = -ux;
      const std::array<ScreenPoint, 3> head{ScreenPoint{tip[0] + 2 * ux, tip[1] + 2 * uy},
                                            ScreenPoint{tip[0] - 12 * ux + 6 * vx, tip[1] - 12 * uy + 6 * vy},
                                            ScreenPoint{tip[0] - 12 * ux - 6 * vx, tip[1] - 12 * uy - 6 * vy}};
      g.polygon(head, c);
    }
    const pennox::FontId font = widgets::font(g.ui, theme::PROPORTIONAL, 13.0f);
    const std::string value = i18n::format_number(s.tool.extrude_distance, 2);
    const Vec2 size = g.ui.text_size(font, value);
    pennox::Shape text;
    text.kind = pennox::ShapeKind::Text;
    // The value stands above and to the right of the tip, 10 away each way. With the tip at (100,
    // 100), a text of 40 by 15 fills 110 to 150 across and 75 to 90 down.
    text.rect = {tip[0] + 10, tip[1] - 10 - size.y, tip[0] + 10 + size.x, tip[1] - 10};
    text.color = g.p.text();
    text.text = value;
    text.font = font;
    g.ui.paint(std::move(text));
  }
  if (s.preview_hovered) g.segments(s.insert_edge_preview, kOrange, 3.5f);
  else g.segments(s.insert_edge_preview, g.p.accent(), 2.5f);
}

bool shows(app::ShownHandles shown, app::ShownHandles family) {
  return shown == app::ShownHandles::All || shown == family;
}

// Paints the handle families from back to front: plane squares, arcs, arrows, scale handles and
// last the centre square, each over those before it.
void draw_gizmo(const Painter& g) {
  const FormEditState& s = g.state;
  const app::GizmoFrame frame = app::gizmo_frame(s);
  if (frame.tag == app::GizmoFrame::Tag::None) return;
  // While an axis or extent handle is being dragged, the layout is told which one and how far;
  // without this it gives the handles at rest.
  std::optional<app::ScaleDragShown> scale_drag;
  if (s.drag && (s.drag->handle.kind == HK::ScaleAxis || s.drag->handle.kind == HK::ScaleExtent))
    scale_drag = app::ScaleDragShown{s.drag->handle, s.drag->scale_distance};
  const app::GizmoLayout l = app::gizmo_layout(s, g.rect, frame, scale_drag);
  // The dragged handle stays lit for the whole drag, even when the pointer passes over another
  // one.
  const GizmoHandle active = s.drag ? s.drag->handle : s.hovered_handle;
  const auto is_active = [&](HK kind, std::uint8_t axis) { return active.kind == kind && active.axis == axis; };
  const app::ShownHandles shown = s.shown_handles;
  using SH = app::ShownHandles;
  if (shows(shown, SH::Move))
    for (std::uint8_t i = 0; i < 3; ++i) {
      const bool hot = is_active(HK::MovePlane, i);
      const Color base = hot ? kOrange : g.axis(i);
      g.polygon(l.squares[i], base.scaled(hot ? 0.55f : 0.25f));
      for (std::size_t k = 0; k < 4; ++k) g.line(l.squares[i][k], l.squares[i][(k + 1) % 4], base, 1.5f);
    }
  if (shows(shown, SH::Rotate))
    for (std::uint8_t i = 0; i < 3; ++i) {
      const bool hot = is_active(HK::Rotate, i);
      // Starting at 1 pairs each point with the one before it, so an arc with no points or just
      // one draws nothing.
      for (std::size_t k = 1; k < l.arcs[i].size(); ++k)
        g.line(l.arcs[i][k - 1].point, l.arcs[i][k].point, hot ? kOrange : g.axis(i), hot ? 6.0f : 4.0f);
    }
  if (shows(shown, SH::Move))
    for (std::uint8_t i = 0; i < 3; ++i) {
      const bool hot = is_active(HK::MoveAxis, i);
      const float w = hot ? 6.0f : 4.5f;
      const Color c = hot ? kOrange : g.axis(i);
      const ScreenPoint base = l.arrows[i][0], tip = l.arrows[i][1];
      const float dx = tip[0] - base[0], dy = tip[1] - base[1], len = std::hypot(dx, dy);
      // An axis pointing at the viewer shrinks to under a point and has no usable direction, so it
      // shows as a dot.
      if (len < 1.0f) {
        g.dot(tip, w, c);
        continue;
      }
      // The head is 3.6 line widths long, but at most half the arrow, so that some shaft remains.
      // At width 4.5 it measures 16.2, while on an arrow 20 long it measures 10.
      const float ux = dx / len, uy = dy / len, h = std::min(3.6f * w, 0.5f * len);
      // The shaft stops at the neck, because a thick line drawn to the tip would stick out around
      // the head's point.
      const ScreenPoint neck{tip[0] - h * ux, tip[1] - h * uy};
      g.line(base, neck, c, w);
      const std::array<ScreenPoint, 3> head{tip, ScreenPoint{neck[0] - 1.4f * w * uy, neck[1] + 1.4f * w * ux},
                                            ScreenPoint{neck[0] + 1.4f * w * uy, neck[1] - 1.4f * w * ux}};
      g.polygon(head, c);
    }
  if (shows(shown, SH::Scale)) {
    for (std::uint8_t i = 0; i < 3; ++i) {
      // The layout may have no cube for an axis, which then gets neither cube nor connecting line.
      if (!l.cubes[i]) continue;
      const ScreenPoint c = l.cubes[i]->point;
      g.line(l.arrows[i][1], c, g.axis(i).scaled(0.7f), 1.5f);
      g.ui.paint(pennox::Shape::filled({c[0] - 5.5f, c[1] - 5.5f, c[0] + 5.5f, c[1] + 5.5f},
                                       is_active(HK::ScaleAxis, i) ? kOrange : g.axis(i), 1.0f));
    }
    if (l.extent_handles_present)
      for (std::uint8_t side = 0; side < 2; ++side) {
        const ScreenPoint c = l.extent_handles[side].point;
        g.line(l.pivot_point, c, g.p.warning().scaled(0.6f), 1.5f);
        // Both extent handles have the same kind and differ only by side, false for the first and
        // true for the second, so is_active, which compares the axis, can't tell them apart.
        const bool hot = active.kind == HK::ScaleExtent && active.side == (side == 1);
        const std::array<ScreenPoint, 4> diamond{ScreenPoint{c[0], c[1] - 7}, ScreenPoint{c[0] + 7, c[1]},
                                                 ScreenPoint{c[0], c[1] + 7}, ScreenPoint{c[0] - 7, c[1]}};
        g.polygon(diamond, hot ? kOrange : g.p.warning());
        for (std::size_t k = 0; k < 4; ++k) g.line(diamond[k], diamond[(k + 1) % 4], g.p.text(), 1.0f);
      }
    if (l.rotate_scale_laid_out) {
      const bool hot = active.kind == HK::ScaleUniform;
      // At rest the ring has a radius of 20, a value register_gizmo repeats. During a uniform
      // scale it passes through the pointer instead: an offset of (30, 40) gives 50.
      float r = 20.0f;
      if (s.drag && s.drag->handle.kind == HK::ScaleUniform)
        r = std::hypot(s.drag->pointer_offset[0], s.drag->pointer_offset[1]);
      g.ring(l.pivot_point, r, hot ? kOrange : g.p.border(), hot ? 4.0f : 2.5f);
    }
  }
  if (shows(shown, SH::Move)) {
    const Color base = active.kind == HK::MoveView ? kOrange : g.p.text();
    const ScreenPoint c = l.pivot_point;
    const pennox::Rect r{c[0] - 6.5f, c[1] - 6.5f, c[0] + 6.5f, c[1] + 6.5f};
    g.ui.paint(pennox::Shape::filled(r, base.scaled(0.35f), 2.0f));
    g.ui.paint(pennox::Shape::stroked(r, base, 2.0f, 2.0f));
  }
}

// Each handle in the registry: a square of the hit radius at the point a press takes it.
void register_gizmo(const FormEditState& s, pennox::Ui& ui, const ViewRect& rect) {
  const app::GizmoFrame frame = app::gizmo_frame(s);
  if (frame.tag == app::GizmoFrame::Tag::None) return;
  // No scale drag is passed, so the registered places are those at rest, even while draw_gizmo
  // shows a handle pulled away.
  const app::GizmoLayout l = app::gizmo_layout(s, rect, frame, std::nullopt);
  const auto add = [&](const GizmoHandle& h, ScreenPoint c, float half) {
    pennox::Response r;
    r.rect = {c[0] - half, c[1] - half, c[0] + half, c[1] + half};
    r.hovered = s.hovered_handle == h;
    widgets::register_widget(ui, "gizmo", gizmo_handle_name(h), r, s.drag && s.drag->handle == h);
  };
  using SH = app::ShownHandles;
  for (std::uint8_t i = 0; i < 3; ++i) {
    if (shows(s.shown_handles, SH::Move)) {
      const auto& a = l.arrows[i];
      // The handle is filled in as kind, side, axis. An arrow is registered halfway between its
      // base and tip.
      add({HK::MoveAxis, false, i}, {(a[0][0] + a[1][0]) / 2, (a[0][1] + a[1][1]) / 2}, 4.0f);
      const auto& q = l.squares[i];
      // Corners 0 and 2 are opposite, so their midpoint is the middle of the square.
      add({HK::MovePlane, false, i}, {(q[0][0] + q[2][0]) / 2, (q[0][1] + q[2][1]) / 2}, 3.0f);
    }
    // The arc's middle point stands for it. The test for an empty arc is needed because half of
    // size 0 would index a point that doesn't exist.
    if (shows(s.shown_handles, SH::Rotate) && !l.arcs[i].empty())
      add({HK::Rotate, false, i}, l.arcs[i][l.arcs[i].size() / 2].point, 3.0f);
    if (shows(s.shown_handles, SH::Scale) && l.cubes[i]) add({HK::ScaleAxis, false, i}, l.cubes[i]->point, 4.0f);
  }
  if (shows(s.shown_handles, SH::Scale)) {
    if (l.extent_handles_present)
      for (std::uint8_t side = 0; side < 2; ++side)
        add({HK::ScaleExtent, side == 1, 0}, l.extent_handles[side].point, 4.0f);
    // The ring is taken on its line and not at its centre, so the point lies 20 to the right of
    // the pivot, the radius at rest.
    if (l.rotate_scale_laid_out) add({HK::ScaleUniform, false, 0}, {l.pivot_point[0] + 20, l.pivot_point[1]}, 2.0f);
  }
  if (shows(s.shown_handles, SH::Move)) add({HK::MoveView, false, 0}, l.pivot_point, 4.0f);
}

// Counts a press only when no modifier is held, so Ctrl+Delete is not Delete. The events are just
// read here, whereas undo and redo go through consume.
bool pressed_plain(const pennox::FrameInput& input, int key) {
  using namespace app::keys;
  return std::ranges::any_of(input.events(), [key](const pennox::InputEvent& e) {
    return e.kind == pennox::EventKind::Key && e.down && e.key == key && (e.mods & (kShift | kCtrl | kAlt | kSuper)) == 0;
  });
}

}  // namespace

// Gives the name under which register_gizmo enters a handle: MoveAxis with axis 1 is move-y.
std::string gizmo_handle_name(const GizmoHandle& h) {
  static constexpr const char* axes[] = {"x", "y", "z"};
  // An axis above 2 reads as z instead of running past the array; the kinds without an axis ignore
  // it.
  const char* axis = axes[std::min<std::uint8_t>(h.axis, 2)];
  switch (h.kind) {
    case HK::MoveAxis: return fmt::format("move-{}", axis);
    case HK::MovePlane: return fmt::format("plane-{}", axis);
    case HK::MoveView: return "move-view";
    case HK::Rotate: return fmt::format("rotate-{}", axis);
    case HK::ScaleAxis: return fmt::format("scale-{}", axis);
    case HK::ScaleUniform: return "scale-uniform";
    case HK::ScaleExtent: return h.side ? "extent-1" : "extent-0";
    case HK::None: break;
  }
  return "none";
}

void form_overlay(const FormEditState& state, pennox::Ui& ui, const ViewRect& rect) {
  const pennox::Rect old_clip = ui.clip();
  // Cut to the part of the view that the current clip leaves visible, so the cage and gizmo can't
  // spill over neighbouring panels. The old clip is put back at the end because the caller goes on
  // drawing with the same ui.
  ui.set_clip(pennox::Rect{rect[0], rect[1], rect[2], rect[3]}.intersect(old_clip));
  const Painter g{state, ui, rect};
  draw_cage(g);
  draw_tool_guides(g);
  draw_gizmo(g);
  ui.set_clip(old_clip);
}

// app.form must hold a state when this is called. The order matters: input is gathered, the step
// changes the state, the view is painted from it, and the tool window comes last.
void form_workspace(app::AppState& app, pennox::Ui& view) {
  FormEditState& state = *app.form;
  const pennox::Rect room = view.available_rect();
  const ViewRect rect{room.x0, room.y0, room.x1, room.y1};
  app::FormInput in;
  in.rect = rect;
  // The projection is taken from the app's camera on each frame, while the drawing below uses the
  // camera in the form state.
  in.orthographic = app.viewport.camera.orthographic;
  // Too small a view reads no input: the step only keeps the display current.
  if (room.width() < render::kMinViewSize || room.height() < render::kMinViewSize) {
    (void)app::form_view_step(state, in);
    // Leaving here also skips the painting, the registry entries and the tool window.
    return;
  }
  const pennox::Id id = pennox::hash_id<"vextrel-form-view">(view.id());
  view.allocate_rect(room);

  const ImGuiIO& io = ImGui::GetIO();
  const kit::CanvasPress press = kit::canvas_press(view, room, id);
  const bool hovered = press.hovered, held = press.held;
  PressMemory& memory = view.ctx().memory().get<PressMemory>(id);
  // ImGui marks a missing mouse with an invalid position; the pointer then stays empty.
  if (ImGui::IsMousePosValid(&io.MousePos)) in.pointer = ScreenPoint{io.MousePos.x, io.MousePos.y};
  in.pointer_over = hovered;
  // Turns true only once the pointer has moved past the threshold, so a press with less movement
  // can still count as a click.
  const bool primary_drag = held && io.MouseDown[0] && ImGui::IsMouseDragging(0, render::kDragThreshold);
  if (primary_drag && !memory.dragging) {
    in.primary_drag_started = true;
    in.press = ScreenPoint{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    // The first frame of a drag reports the whole way from the press, so the movement spent
    // reaching the threshold isn't lost. Pressed at (100, 100) and now at (106, 100), the motion
    // is (6, 0); later frames add only their own delta.
    if (in.pointer) in.motion = {(*in.pointer)[0] - (*in.press)[0], (*in.pointer)[1] - (*in.press)[1]};
  } else if (primary_drag) {
    in.motion = {io.MouseDelta.x, io.MouseDelta.y};
  }
  in.primary_dragging = primary_drag;
  // Has to be worked out before memory.dragging is overwritten on the next line, or the end of a
  // drag would never be seen.
  in.primary_drag_stopped = memory.dragging && !primary_drag;
  memory.dragging = primary_drag;
  // ImGui reports the double click at the second press, so the first click of the pair has already
  // gone through as an ordinary one.
  if (hovered && ImGui::IsMouseDoubleClicked(0)) {
    in.primary_double_clicked = true;
    memory.double_pending = true;
  }
  if (press.clicked && !memory.double_pending) in.primary_clicked = true;
  // Cleared only after the click test above; clearing it earlier would let the release of the
  // second press count as a click.
  if (ImGui::IsMouseReleased(0)) memory.double_pending = false;
  in.pan_dragging = held && ((io.MouseDown[1] && ImGui::IsMouseDragging(1, render::kDragThreshold)) ||
                             (io.MouseDown[2] && ImGui::IsMouseDragging(2, render::kDragThreshold)));
  // Panning replaces whatever motion the primary drag set, so with both held the step gets the
  // plain delta of this frame.
  if (in.pan_dragging) in.motion = {io.MouseDelta.x, io.MouseDelta.y};
  if (hovered) in.wheel = io.MouseWheel * kPointsPerNotch;
  in.alt = io.KeyAlt;
  in.shift = io.KeyShift;
  in.ctrl = io.KeyCtrl;
  in.multi_select = app::touch_multi_select();
  // While a text field has the keyboard, the keys belong to it: Ctrl+Z or Delete typed there must
  // not change the cage.
  if (!io.WantTextInput) {
    using namespace app::keys;
    pennox::FrameInput& keys = view.ctx().frame_input();
    // Redo is tried first and undo only when there was none, so a frame carries at most one of the
    // two.
    in.redo = keys.consume({kZ, kCtrl | kShift}) || keys.consume({kY, kCtrl});
    in.undo = !in.redo && keys.consume({kZ, kCtrl});
    in.delete_pressed = pressed_plain(keys, kDelete);
    in.escape_pressed = pressed_plain(keys, kEscape);
  }
  in.touch_seen = pennox::touch_seen();
  // A gesture counts only when its point lies inside the view.
  if (const auto g = pennox::frame_touch_gesture(); g && room.contains({g->x, g->y}))
    in.gesture = app::FormTouchGesture{{g->dx, g->dy}, g->zoom};
  (void)app::form_view_step(state, in);

  pennox::Response response;
  response.id = id;
  response.rect = room;
  response.hovered = hovered;
  response.held = held;
  // Uses the filtered click, so the registry doesn't report the release that ends a double click.
  response.clicked = in.primary_clicked;
  widgets::register_widget(view, "view", "form-view", response);
  kit::paint_viewport(state.viewport, view, id, room, state.viewport.camera, false);
  form_overlay(state, view, rect);
  register_gizmo(state, view, rect);
  // A drag keeps frames coming so the cage follows the pointer.
  if (state.drag || held) view.ctx().repaint().request_after(std::chrono::milliseconds(16));
  // Opened after the view is painted, because accepting or discarding in it may change the state
  // that the painting reads.
  form_tool_window(state, view.ctx());
}

}  // namespace vx::gui::form
