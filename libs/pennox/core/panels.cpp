/*
 * Puts regions on screen as borderless ImGui windows and hands each caller's content a Ui for its
 * part. Every region goes through begin_window, which leaves the window current, so hover is asked
 * and content is run before the matching End. Edge panels take their strip from the parent first,
 * and the central area then fills whatever max_rect still holds, so it is shown after them. Sizes
 * and drags carry over between passes through the context's Memory, under the region's or handle's
 * id.
 */
#include "pennox/core/panels.hpp"
#include "pennox/core/child_window.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace vx::pennox {
namespace {

constexpr float kGrip = 5.0f;

// NoSavedSettings keeps ImGui from storing these windows itself; a resizable panel's size goes
// through Memory's persisted values instead.
ImGuiWindowFlags base_flags() {
  return ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
         ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
}

// Begins a top-level window of ours; the caller ends it.
ImGuiWindow* begin_window(Context& ctx, Id id, Rect rect, Layer layer, ImGuiWindowFlags extra, bool auto_size,
                          Vec2 min_size, Vec2 pivot = {}, Vec2 max_size = {FLT_MAX, FLT_MAX}) {
  // "##pennox_" and the id in eight upper-case hex digits, written out by hand: every window of every
  // pass comes here.
  char name[18] = "##pennox_";
  // Nine characters of prefix, eight digits and the terminator fill the 18 exactly. Id 0x1A2B3C4D
  // gives '1' at shift 28 first and 'D' at shift 0 last. The name is the window's identity to
  // ImGui, so equal ids mean the same window.
  for (int i = 0; i < 8; ++i) name[9 + i] = "0123456789ABCDEF"[(id >> (28 - 4 * i)) & 0xFu];
  name[17] = '\0';
  ImGui::SetNextWindowPos(ImVec2(rect.x0, rect.y0), ImGuiCond_Always, ImVec2(pivot.x, pivot.y));
  // The maximum is raised to the minimum where it is smaller: a minimum of 200 with a maximum of
  // 100 gives 200 for both. A fixed size is at least 1, as ImGui takes 0 on an axis as a request
  // to fit the content.
  if (auto_size)
    ImGui::SetNextWindowSizeConstraints(ImVec2(min_size.x, min_size.y),
                                        ImVec2(std::max(min_size.x, max_size.x), std::max(min_size.y, max_size.y)));
  else
    ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, rect.width()), std::max(1.0f, rect.height())));
  // Begin reads these three, so they are popped right after it and the content does not inherit
  // them.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGuiWindowFlags flags = base_flags() | extra;
  if (auto_size) flags |= ImGuiWindowFlags_AlwaysAutoResize;
  if (layer == Layer::Base) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin(name, nullptr, flags);
  ImGui::PopStyleVar(3);
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  ctx.set_layer(w, layer);
  return w;
}

// Asks about the current window, so it must run before that window's End. The child flag lets a
// panel count as hovered while the pointer is over its scroll area.
bool window_hovered(const Rect& r) {
  return ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && r.contains({ImGui::GetIO().MousePos.x,
                                                                               ImGui::GetIO().MousePos.y});
}

}  // namespace

Response show_panel(Ui& parent, const PanelOptions& setup, pennox::FunctionRef<void(Ui&)> content) {
  Context& ctx = parent.ctx();
  const Id id = setup.id != 0 ? setup.id : hash_id(0, setup.name);
  const Id grip_id = hash_id<"grip">(id);
  const bool vertical_edge = setup.edge == Edge::Left || setup.edge == Edge::Right;
  // Read before the carve below: the drag and the upper bound are both measured from the region as
  // it was with this panel's strip still in it.
  const Rect area = parent.max_rect();
  const float extent = vertical_edge ? area.width() : area.height();
  const float upper = std::min(setup.max_size, extent);
  float size = setup.default_size;
  if (setup.resizable) {
    // A reference into Memory, so the drag below writes the stored size directly.
    float& remembered = ctx.memory().persisted<float>(id, setup.default_size);
    // A drag of the grip in progress: the edge follows the pointer from this frame on.
    if (const Response* grip = ctx.memory().previous(grip_id); grip != nullptr && grip->held) {
      const ImVec2 m = ImGui::GetIO().MousePos;
      // The size is the pointer's distance from the panel's outer edge: for a right panel with
      // area.x1 at 1000 and the pointer at 700, it is 300.
      switch (setup.edge) {
        case Edge::Left: remembered = m.x - area.x0; break;
        case Edge::Right: remembered = area.x1 - m.x; break;
        case Edge::Top: remembered = m.y - area.y0; break;
        case Edge::Bottom: remembered = area.y1 - m.y; break;
      }
      remembered = std::clamp(remembered, setup.min_size, std::max(setup.min_size, upper));
    }
    size = remembered;
  }
  // Only the local size is cut here. A remembered 600 in an area of 400 shows as 400 and stays 600
  // in memory, so the panel widens again with its area. If the area is smaller than min_size, the
  // minimum wins.
  size = std::clamp(size, setup.min_size, std::max(setup.min_size, upper));
  const Rect rect = parent.carve(setup.edge, size);

  ImGuiWindow* window = begin_window(ctx, id, rect, Layer::Base,
                                     setup.scroll ? ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse
                                                 : ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse,
                                     false, {});
  const Visuals& vis = ctx.style().visuals;
  Ui frame(ctx, window, id, rect, parent.layout());
  Shape fill;
  fill.kind = ShapeKind::Fill;
  fill.rect = rect;
  fill.color = setup.fill;
  frame.paint(fill);

  // The inner edge: a line the content keeps clear of, and the grip of a resizable panel.
  Rect inner = rect;
  Vec2 a, b;
  Rect grip_rect;
  // The line runs half a point inside the edge, so a stroke 1 wide covers just the point taken
  // from `inner`: with rect.y1 at 40, a top panel's line at 39.5 covers 39 to 40 and the content
  // ends at 39.
  switch (setup.edge) {
    case Edge::Top:
      inner.y1 -= 1, a = {rect.x0, rect.y1 - 0.5f}, b = {rect.x1, rect.y1 - 0.5f};
      grip_rect = {rect.x0, rect.y1 - kGrip, rect.x1, rect.y1};
      break;
    case Edge::Bottom:
      inner.y0 += 1, a = {rect.x0, rect.y0 + 0.5f}, b = {rect.x1, rect.y0 + 0.5f};
      grip_rect = {rect.x0, rect.y0, rect.x1, rect.y0 + kGrip};
      break;
    case Edge::Left:
      inner.x1 -= 1, a = {rect.x1 - 0.5f, rect.y0}, b = {rect.x1 - 0.5f, rect.y1};
      grip_rect = {rect.x1 - kGrip, rect.y0, rect.x1, rect.y1};
      break;
    case Edge::Right:
      inner.x0 += 1, a = {rect.x0 + 0.5f, rect.y0}, b = {rect.x0 + 0.5f, rect.y1};
      grip_rect = {rect.x0, rect.y0, rect.x0 + kGrip, rect.y1};
      break;
  }
  StrokeStyle line = vis.noninteractive.bg_stroke;
  if (setup.resizable) {
    // The same id whose previous response starts the resize above; a different one here would stop
    // the drag from reaching the size.
    const Response grip = frame.interact(grip_rect, grip_id, Sense::Drag);
    if (grip.held)
      line = vis.active.bg_stroke;
    else if (grip.hovered)
      line = vis.hovered.bg_stroke;
    // Held counts as well as hovered, since the pointer leaves the grip once the size reaches a
    // bound.
    if (grip.held || grip.hovered)
      ImGui::SetMouseCursor(vertical_edge ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
  }
  if (setup.border) {
    frame.paint(Shape::stroked(rect, *setup.border, 1.0f));
  } else {
    Shape edge;
    edge.kind = ShapeKind::Line;
    edge.rect = {a.x, a.y, b.x, b.y};
    edge.color = line.color;
    edge.width = line.width;
    frame.paint(edge);
  }

  const Rect content_rect = inner.shrink(setup.margin.left, setup.margin.right, setup.margin.top, setup.margin.bottom);
  if (setup.scroll) {
    ImGui::SetCursorScreenPos(ImVec2(content_rect.x0, content_rect.y0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    begin_child(ImGui::GetID("scroll"),
                ImVec2(std::max(1.0f, content_rect.width()), std::max(1.0f, content_rect.height())), false,
                ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    ImGuiWindow* child = ImGui::GetCurrentWindow();
    // Taken inside the child, so the start moves up as the area is scrolled down.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    Ui body(ctx, child, hash_id<"body">(id),
            Rect{start.x, start.y, start.x + avail.x, start.y + avail.y}, parent.layout());
    content(body);
    // Makes the panel's window current again, as the hover test and End below need.
    ImGui::EndChild();
  } else {
    Ui body(ctx, window, hash_id<"body">(id), content_rect, parent.layout());
    // Cut to the whole panel, not to content_rect: content may paint into the margins but not over
    // the neighbours.
    body.set_clip(body.clip().intersect(rect));
    content(body);
  }
  Response r{id, rect, window_hovered(rect), false, false, true};
  ImGui::End();
  ctx.register_widget({id, "panel", std::string(setup.name), rect, r.hovered});
  return r;
}

Response show_central(Ui& parent, std::string_view name, Margin margin, Color fill,
                      pennox::FunctionRef<void(Ui&)> content) {
  Context& ctx = parent.ctx();
  const Id id = hash_id(0, name);
  const Rect rect = parent.max_rect();
  ImGuiWindow* window = begin_window(ctx, id, rect, Layer::Base,
                                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse, false, {});
  Ui body(ctx, window, hash_id<"body">(id),
          rect.shrink(margin.left, margin.right, margin.top, margin.bottom), parent.layout());
  Shape s;
  s.kind = ShapeKind::Fill;
  s.rect = rect;
  s.color = fill;
  body.paint(s);
  content(body);
  Response r{id, rect, window_hovered(rect), false, false, true};
  ImGui::End();
  ctx.register_widget({id, "panel", std::string(name), rect, r.hovered});
  return r;
}

Response show_area(Context& ctx, const AreaOptions& setup, Layout layout, pennox::FunctionRef<void(Ui&)> content) {
  const Id id = setup.id != 0 ? setup.id : hash_id(0, setup.name);
  ImGuiWindow* window =
      begin_window(ctx, id, setup.rect, setup.layer,
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                       (setup.inputs ? 0 : ImGuiWindowFlags_NoInputs),
                   setup.auto_size, setup.min_size, setup.pivot, setup.max_size);
  // The placed corner, which differs from setup.rect when there is a pivot: a 200 by 100 window
  // centred on (400, 300) stands at (300, 250).
  const ImVec2 pos = window->Pos;
  Rect region = setup.rect;
  if (setup.auto_size) {
    // Measured from its content: the region is as large as it may grow, the window fits what it used.
    const auto held = [](float size, float lo, float hi) { return std::clamp(size, lo, std::max(lo, hi)); };
    region = {pos.x, pos.y, pos.x + held(window->SizeFull.x, setup.min_size.x, setup.max_size.x),
              pos.y + held(window->SizeFull.y, setup.min_size.y, setup.max_size.y)};
  }
  Ui body(ctx, window, id, region, layout);
  content(body);
  // ImGui settled this size in Begin from content measured earlier, so a change in what the
  // content needs shows in a later frame's response.
  const Rect used = {pos.x, pos.y, pos.x + window->Size.x, pos.y + window->Size.y};
  Response r{id, setup.auto_size ? used : setup.rect, window_hovered(setup.auto_size ? used : setup.rect), false, false,
             true};
  ImGui::End();
  return r;
}

AreaDrag drag_area(Ui& ui, Rect handle, Id id, Vec2 origin) {
  const Response* before = ui.ctx().memory().previous(id);
  const bool was_held = before != nullptr && before->held;
  AreaDrag d;
  d.response = ui.interact(handle, id, Sense::Drag);
  if (!d.response.held) return d;
  // The corner at the press: the pointer's travel since then moves it, however many frames or passes
  // came between.
  Vec2& start = ui.ctx().memory().get<Vec2>(id, origin);
  // get uses `origin` only the first time an id is seen, so each new press must overwrite the last
  // drag's corner. While held it stays fixed, because the travel is counted from the press: from
  // 100, travels of 10 and then 15 give 110 and 115, where adding to the moved origin would give
  // 125.
  if (!was_held) start = origin;
  // The threshold of 0 makes the area follow from the first point of movement, without ImGui's
  // usual dead zone.
  const ImVec2 travel = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
  d.moving = true;
  d.to = start + Vec2{travel.x, travel.y};
  return d;
}

}  // namespace vx::pennox
