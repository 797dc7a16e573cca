/*
 * Handles the arrows and the rotation ring drawn over the part view: hit tests, drags, painting
 * and registration for tests. handle_pointer_prepass runs before the view's widget and tells
 * whether the pointer belongs to a handle; show_feature_handles runs after it, moves the drag on
 * and then draws the handles from the updated state. Both share the drag pointers in
 * app.interaction, where a non-null handle_drag or ring_drag means a drag is under way. An arrow
 * is tried before the ring in each place where both could take the pointer.
 */
#include "gui/interaction/feature_handles.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/interaction/drag_handles.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"
#include "render/viewport.hpp"
#include "render/widget_input.hpp"
#include "gui/kit/pick_colour.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Shape;
using pennox::Vec2;

// Gives the name under which a handle is registered as a widget. The three axis offsets share one
// kind and are told apart by sub, where a value other than 0 and 1 reads as z.
std::string_view handle_name(const app::DragHandle& h) {
  switch (h.kind) {
    case app::HandleKind::ExtrudeDepth: return "depth";
    case app::HandleKind::ExtrudeDepth2: return "depth2";
    case app::HandleKind::OffsetDistance: return "distance";
    case app::HandleKind::EdgeSize: return "value";
    case app::HandleKind::EdgeSize2: return "value2";
    case app::HandleKind::ScaleFactor: return "factor";
    case app::HandleKind::PathRatio: return "ratio";
    case app::HandleKind::AxisOffset: return h.sub == 0 ? "x" : h.sub == 1 ? "y" : "z";
    case app::HandleKind::SectionOffset: return "section";
  }
  return "";
}

render::ScreenRect screen_of(pennox::Rect r) { return {r.x0, r.y0, r.width(), r.height()}; }

// Takes the direction as a unit vector, or the head would change size. For a tip at (100, 50) and
// direction (1, 0) the head's base is centred at (86, 50) and runs from y = 43 to 57. Its 15 lines
// end 1 point apart and are 1.6 wide, so they overlap and leave no gaps.
void paint_handle(pennox::Ui& view, const app::ProjectedHandle& p, pennox::Color colour, float width) {
  const Vec2 a{p.anchor[0], p.anchor[1]}, tip{p.tip[0], p.tip[1]}, e{p.direction[0], p.direction[1]};
  const Vec2 q{-e.y, e.x};
  const Vec2 base{tip.x - 14 * e.x, tip.y - 14 * e.y};
  view.paint(Shape::segment(a, base, colour, width));
  // The head, filled by lines from its point to its base.
  for (int k = -7; k <= 7; ++k)
    view.paint(Shape::segment(tip, {base.x + float(k) * q.x, base.y + float(k) * q.y}, colour, 1.6f));
  const theme::Palette& palette = theme::active_palette();
  // Painted after the shaft to cover its start: a square of 8 points with a corner radius of 4 is
  // a disc.
  view.paint(Shape::filled({a.x - 4, a.y - 4, a.x + 4, a.y + 4}, palette.window(), 4.0f));
  view.paint(Shape::stroked({a.x - 4, a.y - 4, a.x + 4, a.y + 4}, colour, 1.5f, 4.0f));
}

// The distance from a point to the segment a-b.
float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  // Projects the point on the line and clamps to the ends. With a = (0, 0), b = (10, 0) and p =
  // (13, 4), t is cut from 1.3 to 1 and the distance is 5. A segment of zero length gives the
  // distance to a, without a division by zero.
  const Vec2 ab = b - a, ap = p - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  const float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
  const Vec2 d = ap - ab * t;
  return std::hypot(d.x, d.y);
}

// The distance from a rectangle to the segment a-b, 0 when they meet.
float rect_segment_distance(pennox::Rect r, Vec2 a, Vec2 b) {
  const auto inside = [&](Vec2 p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; };
  // Needed apart from the edge tests: a segment wholly inside the box crosses none of its edges.
  if (inside(a) || inside(b)) return 0.0f;
  const Vec2 corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
  const auto cross = [](Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; };
  float best = std::numeric_limits<float>::infinity();
  for (int k = 0; k < 4; ++k) {
    const Vec2 c = corners[k], d = corners[(k + 1) % 4];
    // The segment crossing an edge of the box.
    const float d1 = cross(d - c, a - c), d2 = cross(d - c, b - c), d3 = cross(b - a, c - a), d4 = cross(b - a, d - a);
    // Two segments cross when the ends of each lie on opposite sides of the other. The signs are
    // compared strictly, and a mere touch is left to the distances below, which then come to 0.
    if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return 0.0f;
    // Between segments that do not cross, the shortest distance starts at an end of one of them.
    // The corner d is left out because it is the c of the next edge.
    best = std::min({best, segment_distance(c, a, b), segment_distance(a, c, d), segment_distance(b, c, d)});
  }
  return best;
}

}  // namespace

pennox::Rect handle_value_rect(Vec2 anchor, Vec2 tip, Vec2 e, Vec2 size) {
  // Screen y grows downwards, so this is the bottom left corner and the box rises from it. Take a
  // tip at (100, 100), an anchor at (130, 60), a direction of (-0.6, 0.8) and a text of 40 by 12:
  // the corner is (100.8, 101.6) and the box lies across the shaft.
  const Vec2 at{tip.x + 12 * e.x + 8, tip.y + 12 * e.y - 8};
  pennox::Rect r{at.x, at.y - size.y, at.x + size.x, at.y};
  // The head is 7 points wide on either side of the shaft: a box that far from the shaft is clear.
  if (rect_segment_distance(r, anchor, tip) >= 7.0f) return r;
  // Every point of the arrow lies behind its point along e; the box is slid on until its nearest
  // corner is 4 points past it.
  float nearest = std::numeric_limits<float>::infinity();
  // Measures how far along the arrow each corner lies from the tip, negative when behind it. In
  // the example above the top right corner is the least, at -32.8.
  for (const Vec2 c : {Vec2{r.x0, r.y0}, Vec2{r.x1, r.y0}, Vec2{r.x1, r.y1}, Vec2{r.x0, r.y1}})
    nearest = std::min(nearest, (c.x - tip.x) * e.x + (c.y - tip.y) * e.y);
  // The slide is then 36.8 points along e, which puts that corner at (118.72, 119.04), exactly 4
  // past the tip. The direction must have length 1 for this to hold.
  const float t = 4.0f - nearest;
  return {r.x0 + t * e.x, r.y0 + t * e.y, r.x1 + t * e.x, r.y1 + t * e.y};
}

namespace {

// The ratio is stored as a fraction and written in percent, 0.25 as 25; kinds other than the
// factor and the ratio are lengths in millimetres.
std::string value_text(const app::DragHandle& h) {
  if (h.kind == app::HandleKind::ScaleFactor) return "x " + i18n::format_number(h.value, 3);
  if (h.kind == app::HandleKind::PathRatio) return i18n::format_number(h.value * 100, 1) + " %";
  return i18n::format_number(h.value, 2) + " mm";
}

// "1" and "2" tell apart the arrows of a chamfer that is not equal on both faces.
std::string_view handle_number(const app::AppState& app, const app::DragHandle& h) {
  if (h.kind == app::HandleKind::EdgeSize2) return "2";
  // From here on the handle is the first size of an edge feature, which may be a fillet as well as
  // a chamfer; the selected feature must be looked up to know.
  if (h.kind != app::HandleKind::EdgeSize || !app.selected_feature) return "";
  const doc::Part* part = app::active_part_record(app);
  // Each step passes a null on, so a missing part, a feature no longer in it or one of another
  // kind ends in an empty number.
  const doc::Feature* f = part ? doc::find_feature(*part, *app.selected_feature) : nullptr;
  const auto* chamfer = f ? std::get_if<doc::feature_kind::Chamfer>(&f->kind) : nullptr;
  return chamfer && chamfer->value.style != doc::BlendStyle::Equal ? "1" : "";
}

// The move's ring, in its axis's colour; orange with its angle while hovered or turned.
void paint_ring(const app::AppState& app, pennox::Ui& view, const render::ScreenRect& screen, bool hovered) {
  const auto ring = app::move_ring(app, screen);
  if (!ring) return;
  const std::vector<app::ScreenPoint> outline = app::ring_outline(app, *ring, screen);
  // The box below starts from the first point, so an empty outline must leave here.
  if (outline.empty()) return;
  const theme::Palette& palette = theme::active_palette();
  const bool lit = hovered || app.interaction->ring_drag != nullptr;
  pennox::Color colour = ring->axis == 0 ? palette.danger() : ring->axis == 1 ? palette.success() : palette.accent();
  if (lit) colour = kit::kPickOrange;
  // Grows with the segments to the ring's box on screen; the angle is written 8 points right of
  // it, level with its top.
  float x0 = outline[0][0], y0 = outline[0][1], x1 = x0, y1 = y0;
  for (std::size_t i = 1; i < outline.size(); ++i) {
    view.paint(Shape::segment({outline[i - 1][0], outline[i - 1][1]}, {outline[i][0], outline[i][1]}, colour, lit ? 3.0f : 2.0f));
    x0 = std::min(x0, outline[i][0]), y0 = std::min(y0, outline[i][1]);
    x1 = std::max(x1, outline[i][0]), y1 = std::max(y1, outline[i][1]);
  }
  if (lit) {
    const std::string text = i18n::format_number(ring->angle, 1) + "°";
    Shape label;
    label.kind = pennox::ShapeKind::Text;
    label.font = widgets::font(view, theme::GEIST_SEMIBOLD, 12.0f);
    const Vec2 size = view.text_size(label.font, text);
    label.rect = {x1 + 8, y0, x1 + 8 + size.x, y0 + size.y};
    label.color = colour;
    label.text = text;
    view.paint(std::move(label));
  }
  // A grip between the two negative axes, where no arrow runs, registered for the window's own tests.
  const app::ScreenPoint grip = outline[30];
  pennox::Response r;
  r.rect = {grip[0] - 2, grip[1] - 2, grip[0] + 2, grip[1] + 2};
  r.hovered = lit;
  // The axis serves as an index into the three letters, so it must be 0, 1 or 2.
  widgets::register_widget(view, "gizmo-ring", std::string(1, "xyz"[ring->axis]), r, lit);
}

}  // namespace

bool handle_pointer_prepass(app::AppState& app) {
  bool over = false;
  const ImGuiIO& io = ImGui::GetIO();
  if (app.viewport.rect.width > 0 && ImGui::IsMousePosValid(&io.MousePos)) {
    // While the button is down the place of the press counts, not the pointer. A pull that began
    // on an arrow stays with it before the drag has started, and a camera move that began
    // elsewhere is not caught when it passes over one.
    const ImVec2 at = io.MouseDown[0] ? io.MouseClickedPos[0] : io.MousePos;
    over = app::hit_test_handles(app, app::feature_handles(app), app.viewport.rect, {at.x, at.y}).has_value() ||
           app::ring_hit(app, app.viewport.rect, {at.x, at.y});
  }
  app.interaction->pointer_over_handle = over;
  // A running drag holds the answer at true wherever the pointer is, while the stored flag tells
  // of the hit alone.
  return over || app.interaction->handle_drag != nullptr || app.interaction->ring_drag != nullptr;
}

bool show_feature_handles(app::AppState& app, pennox::Ui& view, pennox::Rect rect, bool clicked) {
  const render::ScreenRect screen = screen_of(rect);
  // Nothing can be pulled any more, for instance after the selection changed during a drag, so a
  // drag left over is dropped before it can be applied.
  if (app::feature_handles(app).empty() && !app::move_ring(app, screen)) {
    app.interaction->handle_drag.reset();
    app.interaction->ring_drag.reset();
    return false;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const bool pointer_known = ImGui::IsMousePosValid(&io.MousePos);
  const app::ScreenPoint pointer{io.MousePos.x, io.MousePos.y};
  // A drag starts when none is running, the button is held past the threshold and the press was
  // inside the view; a press that began in a panel and moves in starts nothing.
  if (!app.interaction->handle_drag && !app.interaction->ring_drag && io.MouseDown[0] &&
      ImGui::IsMouseDragging(0, render::kDragThreshold) && rect.contains({io.MouseClickedPos[0].x, io.MouseClickedPos[0].y})) {
    // The start is given the press point, since the pointer has already left it by the drag
    // threshold and may be off the handle.
    const app::ScreenPoint press{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    if (!app::start_handle_drag(app, screen, press)) (void)app::start_ring_drag(app, screen, press);
  }
  // Runs in the starting frame too, so the distance covered up to the threshold is applied at
  // once. An invalid pointer leaves the value where it was.
  if (app.interaction->handle_drag && pointer_known) (void)app::drag_handle_to(app, pointer);
  if (app.interaction->ring_drag && pointer_known) (void)app::drag_ring_to(app, pointer);
  // Read before the release below clears the drags, so that the frame of the release still counts
  // as taken and its click does not pick what lies under the arrow.
  const bool dragging = app.interaction->handle_drag != nullptr || app.interaction->ring_drag != nullptr;
  if (!io.MouseDown[0]) {
    app.interaction->handle_drag.reset();
    app.interaction->ring_drag.reset();
  }

  // Fetched after the drag was applied: the arrows and the hit test then use the new values and
  // not those of the frame's start.
  const std::vector<app::DragHandle> handles = app::feature_handles(app);
  const auto hovered = pointer_known ? app::hit_test_handles(app, handles, screen, pointer) : std::nullopt;
  const auto& drag = app.interaction->handle_drag;
  const theme::Palette& palette = theme::active_palette();
  const pennox::Rect old_clip = view.clip();
  view.set_clip(rect.intersect(old_clip));
  // An arrow lying over the ring takes the hover, so the two are not lit together by the pointer.
  const bool ring_hovered = !hovered && pointer_known && app::ring_hit(app, screen, pointer);
  // Painted before the arrows, which therefore lie on top where they meet.
  paint_ring(app, view, screen, ring_hovered);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const app::DragHandle& h = handles[i];
    const auto p = app::project_handle(app, h, screen);
    if (!p) continue;
    // During a drag the handle is recognised by its kind, with sub for the axis offsets, as the
    // list is made anew in each frame. The pulled arrow thus stays lit when the pointer slips off
    // it, and the others stay unlit.
    const bool lit = drag ? drag->kind == h.kind && (h.kind != app::HandleKind::AxisOffset || drag->sub == h.sub)
                          : hovered == i;
    pennox::Color colour = palette.accent();
    if (h.kind == app::HandleKind::AxisOffset && h.sub == 0) colour = palette.danger();
    if (h.kind == app::HandleKind::AxisOffset && h.sub == 1) colour = palette.success();
    if (lit) colour = kit::kPickOrange;
    paint_handle(view, *p, colour, lit ? 3.0f : 2.0f);
    if (const std::string_view number = handle_number(app, h); !number.empty()) {
      const pennox::FontId font = widgets::font(view, theme::GEIST_SEMIBOLD, 12.0f);
      const Vec2 size = view.text_size(font, number);
      // The direction turned by a quarter: the number is centred 12 points to the side of the tip,
      // clear of the head's half width of 7.
      const Vec2 q{-p->direction[1], p->direction[0]};
      const Vec2 centre{p->tip[0] + 12 * q.x, p->tip[1] + 12 * q.y};
      Shape label;
      label.kind = pennox::ShapeKind::Text;
      label.rect = {centre.x - size.x / 2, centre.y - size.y / 2, centre.x + size.x / 2, centre.y + size.y / 2};
      label.color = colour;
      label.text = std::string(number);
      label.font = font;
      view.paint(std::move(label));
    }
    if (lit) {
      const std::string text = value_text(h);
      const pennox::FontId font = widgets::font(view, theme::GEIST_SEMIBOLD, 12.0f);
      const Vec2 size = view.text_size(font, text);
      Shape label;
      label.kind = pennox::ShapeKind::Text;
      label.rect = handle_value_rect({p->anchor[0], p->anchor[1]}, {p->tip[0], p->tip[1]},
                                     {p->direction[0], p->direction[1]}, size);
      label.color = colour;
      label.text = text;
      label.font = font;
      view.paint(std::move(label));
    }
    // Two areas are registered under the same name: the box around the whole arrow with a margin
    // of 4, and below it the tip alone, an 8 point square.
    pennox::Response r;
    r.rect = {std::min(p->anchor[0], p->tip[0]) - 4, std::min(p->anchor[1], p->tip[1]) - 4,
              std::max(p->anchor[0], p->tip[0]) + 4, std::max(p->anchor[1], p->tip[1]) + 4};
    r.hovered = lit;
    widgets::register_widget(view, "drag-handle", handle_name(h), r, lit);
    pennox::Response tip;
    tip.rect = {p->tip[0] - 4, p->tip[1] - 4, p->tip[0] + 4, p->tip[1] + 4};
    widgets::register_widget(view, "drag-handle-tip", handle_name(h), tip, lit);
  }
  // The clip was narrowed to the view for the handles and must be put back, or later painting in
  // this area would be cut as well.
  view.set_clip(old_clip);
  // A click on a hovered handle is reported as taken even though no drag came of it.
  return dragging || (clicked && (hovered.has_value() || ring_hovered));
}

}  // namespace vx::gui::interaction
