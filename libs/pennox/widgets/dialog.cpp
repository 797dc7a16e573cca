#include "pennox/widgets/dialog.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

namespace {

struct DialogRoom {
  std::optional<Rect> room;
  int opened = 0;  // window-form dialogs placed in it so far: each new one a step further
};

DialogRoom& dialog_room(pennox::Context& ctx) {
  return ctx.memory().get<DialogRoom>(pennox::hash_id<"pennox_dialog_room">(0));
}

// How far each newly opened dialog stands from the one before, and after how many the steps start over.
constexpr float kCascadeStep = 24.0f;
constexpr int kCascadeSteps = 6;

}  // namespace

void set_dialog_room(pennox::Context& ctx, Rect room) { dialog_room(ctx).room = room; }

pennox::Id dialog_id(const DialogOptions& o) {
  if (o.id) return *o.id;
  return pennox::hash_id(pennox::hash_id<"pennox_dialog">(0), o.title);
}

bool icon_label_button(Ui& ui, std::string_view icon_name, Color accent, std::string_view title) {
  const theme::Palette& p = theme::active_palette();
  const Rect avail = ui.available_rect();
  const float h = std::max(20.0f, ui.text_size(font(ui, theme::GEIST_SEMIBOLD, 14.0f), title).y);
  Ui row = ui.child({avail.x0, avail.y0, avail.x1, avail.y0 + h}, pennox::Layout::row());
  row.set_spacing({9.0f, row.spacing().y});
  row.expand_min({avail.width(), 0.0f});
  icon(row, icon_name, 15.0f, accent);
  row.label(title, font(row, theme::GEIST_SEMIBOLD, 14.0f), p.slot(20));
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  ButtonOptions close;
  close.icon = "x";
  close.icon_size = 14.0f;
  close.icon_tint = p.slot(22);
  close.frame = false;
  close.min_size = {20.0f, 20.0f};
  close.role = "dialog_close";
  const Response r = button(right, close);
  if (r.hovered) ImGui::SetTooltip("%s", std::string(i18n::ui("Fermer", "Close")).c_str());
  row.take(right);
  ui.take(row);
  ui.add_space(8.0f);
  const Rect line = ui.allocate({avail.width(), ui.style().spacing.item_spacing.y});
  ui.paint(pennox::Shape::segment({line.x0, line.center().y}, {line.x1, line.center().y},
                                  ui.style().visuals.noninteractive.bg_stroke.color, 1.0f));
  ui.add_space(6.0f);
  return r.clicked;
}

DialogAnswer dialog(pennox::Context& ctx, const DialogOptions& o, pennox::FunctionRef<void(Ui&)> content) {
  const pennox::Id id = dialog_id(o);
  const Color accent = o.accent.value_or(theme::active_palette().accent());
  DialogAnswer answer;
  // Our queue, not ImGui's: a focused text field must not swallow Escape.
  answer.close_requested = ctx.frame_input().pressed(GLFW_KEY_ESCAPE);
  const pennox::Visuals& vis = ctx.style().visuals;
  const Vec2 screen = ctx.screen_size();

  auto body = [&](Ui& ui) {
    Frame frame;
    frame.fill = vis.window_fill;
    frame.stroke_width = vis.window_stroke.width;
    frame.stroke = vis.window_stroke.color;
    frame.radius = vis.window_radius;
    frame.margin = ctx.style().spacing.window_margin;
    // The window's shadow goes under the frame once the frame's size is known.
    Ui::Behind under(ui);
    const Rect shown = frame.show(ui, pennox::Layout::column(), [&](Ui& inner) {
      if (o.width > 0.0f) {
        Rect max = inner.max_rect();
        max.x1 = max.x0 + o.width;
        Ui fixed = inner.child(max, pennox::Layout::column());
        fixed.expand_min({o.width, 0.0f});
        if (icon_label_button(fixed, o.icon, accent, o.title)) answer.close_requested = true;
        content(fixed);
        inner.take(fixed);
      } else {
        if (icon_label_button(inner, o.icon, accent, o.title)) answer.close_requested = true;
        content(inner);
      }
    });
    const pennox::ShadowStyle& cast = vis.window_shadow;
    const SoftShadow shadow{cast.offset.x, cast.offset.y, cast.blur};
    const Rect reach = soft_shadow_reach(shown, shadow);
    // The shadow reaches beyond the window's own clip.
    if (ui.window() != nullptr) ui.draw_list().PushClipRect({reach.x0, reach.y0}, {reach.x1, reach.y1}, false);
    for (pennox::Shape& layer : soft_shadow(shown, frame.radius, shadow, cast.color)) under.paint(std::move(layer));
    under.close();
    if (ui.window() != nullptr) ui.draw_list().PopClipRect();
  };

  if (o.modal) {
    pennox::AreaOptions scrim;
    scrim.id = pennox::hash_id<"scrim">(id);
    scrim.rect = {0.0f, 0.0f, screen.x, screen.y};
    scrim.layer = pennox::Layer::Scrim;
    // The scrim takes the pointer: nothing under it hovers or clicks, and a click on it closes nothing.
    pennox::show_area(ctx, scrim, pennox::Layout::column(),
                      [&](Ui& ui) { ui.paint(pennox::Shape::filled(ui.max_rect(), DIALOG_BACKDROP)); });
    pennox::AreaOptions box;
    box.id = id;
    box.rect = {screen.x * 0.5f, screen.y * 0.5f, screen.x * 0.5f, screen.y * 0.5f};
    box.pivot = {0.5f, 0.5f};
    box.layer = pennox::Layer::Modal;
    box.auto_size = true;
    pennox::show_area(ctx, box, pennox::Layout::column(), [&](Ui& ui) {
      if (ui.sizing_pass()) ctx.request_pass();
      body(ui);
    });
    answer.shown = true;
    return answer;
  }

  char name[96];
  std::snprintf(name, sizeof name, "%.40s##pennox_dialog_%08X", std::string(o.title).c_str(), id);
  DialogRoom& kept = dialog_room(ctx);
  const std::optional<Rect> room = o.centered ? std::nullopt : kept.room;
  if (o.centered) {
    ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  } else if (room && ImGui::FindWindowByName(name) == nullptr) {
    const float step = kCascadeStep * static_cast<float>(kept.opened++ % kCascadeSteps);
    ImGui::SetNextWindowPos(ImVec2(room->x0 + 16.0f + step, room->y0 + 16.0f + step), ImGuiCond_Always);
  }
  if (o.size) ImGui::SetNextWindowSize(ImVec2(o.size->x, o.size->y), ImGuiCond_FirstUseEver);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                           ImGuiWindowFlags_NoScrollbar;
  if (!o.resizable) flags |= ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize;
  if (o.centered) flags |= ImGuiWindowFlags_NoMove;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  const bool open = ImGui::Begin(name, nullptr, flags);
  ImGui::PopStyleVar(2);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ctx.set_layer(window, pennox::Layer::Floating);
  // Dragged up over the chrome, or left there by a smaller window: back down to the room's top.
  if (room && window->Pos.y < room->y0) ImGui::SetWindowPos(ImVec2(window->Pos.x, room->y0));
  if (open && !window->SkipItems) {
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    Ui ui(ctx, window, id, Rect{pos.x, pos.y, pos.x + std::max(avail.x, 1.0f), pos.y + std::max(avail.y, 1.0f)},
          pennox::Layout::column());
    if (ui.sizing_pass()) ctx.request_pass();
    body(ui);
    // The window is sized from the content of the pass before: content that grew or shrank (a first
    // frame, a row come or gone) is laid out once more at its new size, so that no frame shows it clipped
    // and its buttons do not move under the pointer a frame later.
    if (!o.resizable) {
      const float used_x = window->DC.CursorMaxPos.x - window->DC.CursorStartPos.x;
      const float used_y = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
      if (std::abs(used_x - window->ContentSize.x) > 1.0f || std::abs(used_y - window->ContentSize.y) > 1.0f)
        ctx.request_pass();
    }
    answer.shown = !window->Hidden && window->HiddenFramesCannotSkipItems == 0;
  }
  ImGui::End();
  return answer;
}

}  // namespace vx::widgets
