#include "gui/chrome/ribbon_tool.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/help/help_window.hpp"
#include "gui/kit/app_icons.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Rect;
using pennox::Vec2;

constexpr float CORNER_RADIUS = 4.0f;  // unscaled
constexpr float MARKER_WIDTH = 2.0f;   // unscaled

float scale_of(pennox::Ui& ui) { return ribbon_scale(ui.ctx()).value_or(1.0f); }

pennox::FontId label_font(pennox::Ui& ui, float s) {
  return theme::font(ui.ctx(), theme::PROPORTIONAL, TOOL_LABEL_SIZE * s);
}

Rect square(Vec2 centre, float side) {
  return {centre.x - side * 0.5f, centre.y - side * 0.5f, centre.x + side * 0.5f, centre.y + side * 0.5f};
}

using widgets::paint_text;

// Dragging: the pointer left the press point while the tool is held; the flag lives until the release.
// The tools being dragged, by id, in one list (at most one at a time but for a tool gone while held), so
// that a pass finds it once rather than every tool its own flag.
using DragFlags = std::vector<pennox::Id>;

DragFlags& drag_flags(pennox::Context& ctx) {
  static const pennox::Id id = pennox::hash_id(0, std::string_view("vextrel-ribbon-dragging"));
  return ctx.memory().get<DragFlags>(id);
}

}  // namespace

float text_width(pennox::Ui& ui, std::string_view text, pennox::FontId font) {
  return ui.ctx().fonts().measure(font, text).x;
}

Size large_tool_size(const ToolLook& look, float label_width, float s) {
  if (!look.labelled) return {TOOL_ICON_ONLY * s, TOOL_ICON_ONLY * s};
  const float pad = look.chevron ? TOOL_CHEVRON_PAD * s : 0.0f;
  return {std::max(label_width + pad + TOOL_LABEL_PAD * s, TOOL_MIN_WIDTH * s), TOOL_HEIGHT * s};
}

Size compact_tool_size(float s) { return {COMPACT_WIDTH * s, COMPACT_HEIGHT * s}; }

std::optional<ToolPlace> place_ribbon_tool(pennox::Ui& ui, RibbonFrame* frame, std::string_view name, Size large,
                                           Size compact, bool late) {
  if (frame == nullptr) return std::nullopt;
  ToolRegistration registration;
  if (!register_ribbon_tool(*frame, name, ui.cursor(), large, compact, late, registration)) return std::nullopt;
  const ToolRegistration* reg = &registration;
  ToolPlace out{.key = reg->key};
  bool took = false;
  float width = 0.0f;
  if (reg->placed) {
    Vec2 origin = reg->run_origin;
    // The first tool of the run to be drawn takes the whole run's space, wherever it goes in it.
    if (!reg->run_space_taken) {
      const Rect run = ui.allocate({reg->run_size.w, reg->run_size.h});
      origin = run.min();
      note_run_origin(*frame, origin);
      took = true;
      width = reg->run_size.w;
    }
    const RibbonToolPlacement& p = reg->placement;
    out.rect = {origin.x + p.x, origin.y + p.y, origin.x + p.x + p.w, origin.y + p.y + p.h};
    out.compact = p.compact;
    out.placed = true;
  } else {
    out.rect = ui.allocate({large.w, large.h});
    took = true;
    width = large.w;
  }
  note_tool_allocation(*frame, ui.cursor(), took, width, reg->run, ui.spacing().x);
  return out;
}

std::optional<ToolPlace> place_ribbon_tool(pennox::Ui& ui, std::string_view name, Size large, Size compact, bool late) {
  return place_ribbon_tool(ui, active_ribbon_frame(ui.ctx()), name, large, compact, late);
}

ToolButtonResult ribbon_tool_button(pennox::Ui& ui, const ToolLook& look) {
  return ribbon_tool_button(ui, look, active_ribbon_frame(ui.ctx()));
}

ToolButtonResult ribbon_tool_button(pennox::Ui& ui, const ToolLook& look, RibbonFrame* frame) {
  pennox::Context& ctx = ui.ctx();
  // The pass's record gives the scale and the label font (found once per pass) and takes the tool's place.
  const float s = frame != nullptr ? frame->scale : scale_of(ui);
  const theme::Palette& p = theme::active_palette();
  if (frame != nullptr && !frame->label_font) frame->label_font = label_font(ui, s);
  const pennox::FontId font = frame != nullptr ? *frame->label_font : label_font(ui, s);
  // Measured once for its width and its height.
  const Vec2 label_size = look.labelled ? ui.text_size(font, look.label) : Vec2{};
  const float label_w = label_size.x;
  const Size large = large_tool_size(look, label_w, s);
  const Size small = compact_tool_size(s);
  ToolButtonResult out;

  const std::optional<ToolPlace> place = place_ribbon_tool(ui, frame, look.icon, large, small, look.enabled);
  Rect rect;
  pennox::Response& r = out.response;
  pennox::Id id = 0;
  bool placed = false;
  if (place) {
    rect = place->rect;
    out.compact = place->compact;
    placed = place->placed;
    static const pennox::Id tool_seed = pennox::hash_id(0, std::string_view("vextrel-ribbon-tool"));
    // One hash of the key's two halves mixed: the count spread over the high bits the id hash also fills.
    id = pennox::hash_id(tool_seed, place->key.id ^ (std::uint64_t{place->key.count} * 0x9E3779B97F4A7C15ull));
  } else {
    rect = ui.allocate({large.w, large.h});
    id = ctx.claim_id(pennox::hash_id(ui.id(), look.icon));
  }
  // A greyed tool still senses drags (it can be moved) and hovering (its hint says why it is greyed).
  r = ui.interact(rect, id, look.enabled ? pennox::Sense::Click : pennox::Sense::Drag);
  r.enabled = look.enabled && ui.enabled();

  if (frame != nullptr && frame->dragging == nullptr) frame->dragging = &drag_flags(ctx);
  DragFlags& flags = frame != nullptr ? *frame->dragging : drag_flags(ctx);
  const auto flag = std::ranges::find(flags, id);
  const bool was_dragging = flag != flags.end();
  bool dragging = was_dragging;
  if (placed && r.held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) dragging = true;
  const bool drag_ended = was_dragging && !r.held;
  if (!r.held) dragging = false;
  if (dragging && !was_dragging) flags.push_back(id);
  else if (!dragging && was_dragging) flags.erase(flag);
  const bool dragged = dragging || drag_ended;
  // A drag is not a click, even when it ends over the tool.
  if (dragged || !look.enabled) r.clicked = false;

  const bool hovered = r.hovered && look.enabled;
  if (look.active || dragged) ui.paint(pennox::Shape::filled(rect, p.accent_soft(), CORNER_RADIUS));
  else if (hovered) ui.paint(pennox::Shape::filled(rect, p.hover_fill(), CORNER_RADIUS));

  const pennox::Color tint = !look.enabled ? p.text_disabled() : look.active ? p.accent() : p.text();
  const pennox::Color text_colour = !look.enabled ? p.text_disabled() : look.active ? p.accent() : p.text_secondary();
  const Vec2 centre = rect.center();
  const bool labelled = look.labelled && !out.compact;
  const Vec2 icon_centre = labelled ? Vec2{centre.x, centre.y - 8.0f * s} : centre;
  (void)kit::paint_icon(ui, square(icon_centre, (out.compact ? 18.0f : 20.0f) * s), look.icon, {}, tint, {});

  if (out.compact) {
    if (look.chevron) out.chevron = square({rect.x1 - 4.0f * s, rect.y1 - 4.0f * s}, 8.0f * s);
  } else if (labelled) {
    const float w = label_w;
    const float pad = look.chevron ? TOOL_CHEVRON_PAD * s : 0.0f;
    const float left = centre.x - (w + pad) * 0.5f;
    const float y = centre.y + 14.0f * s;
    const float top = y - label_size.y * 0.5f;
    // At the size measured above: the label is not measured again to be painted.
    ui.paint_text({left, top, left + label_size.x, top + label_size.y}, look.label, font, text_colour);
    if (look.chevron) out.chevron = square({left + w + 7.0f * s, y}, 10.0f * s);
  } else if (look.chevron) {
    out.chevron = square({rect.x1 - 6.0f * s, rect.y1 - 6.0f * s}, 10.0f * s);
  }
  if (look.chevron) {
    (void)kit::paint_icon(ui, out.chevron, "chevron-down", {}, p.text_muted(), {});
    out.chevron_shown = true;
  }

  if (placed && (dragging || drag_ended)) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    const ImGuiIO& io = ImGui::GetIO();
    // The order is told by the pointer's x alone: over the tool's own column a stacked partner's centre
    // is under the pointer too, and a hand that slips a few points while clicking would swap the pair.
    const bool over_own_column = io.MousePos.x >= rect.x0 && io.MousePos.x <= rect.x1;
    if (ImGui::IsMousePosValid(&io.MousePos) && !over_own_column)
      if (auto drop = ribbon_drop_order(ctx, place->key, io.MousePos.x)) {
        ui.paint(pennox::Shape::filled({drop->marker_x - MARKER_WIDTH * 0.5f, rect.y0, drop->marker_x + MARKER_WIDTH * 0.5f,
                                        rect.y1},
                                       p.accent()));
        if (drag_ended) set_pending_ribbon_order(ctx, std::move(drop->order));
      }
  }

  // The help sheet of the tool, greyed or not: a secondary click or a long press (the frame's, read once
  // per pass).
  const bool long_press = frame != nullptr ? frame->long_press && rect.contains({frame->long_press->x, frame->long_press->y})
                                           : pennox::long_pressed(rect);
  if ((r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) || long_press)
    help_request(ctx, {.label = std::string(look.label), .icon = std::string(look.icon), .rect = rect});
  if (hovered && !dragged) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

  widgets::register_widget(ui, "ribbon-tool", look.label, r, look.active);
  bool over_chevron = false;
  if (out.chevron_shown && !look.chevron_id.empty()) {
    pennox::Response chevron = r;
    chevron.rect = out.chevron;
    const ImGuiIO& io = ImGui::GetIO();
    over_chevron = r.hovered && ImGui::IsMousePosValid(&io.MousePos) &&
                   pennox::Rect{out.chevron.x0 - 3.0f, out.chevron.y0 - 3.0f, out.chevron.x1 + 3.0f, out.chevron.y1 + 3.0f}
                       .contains({io.MousePos.x, io.MousePos.y});
    chevron.hovered = over_chevron;
    widgets::register_widget(ui, "ribbon-chevron", look.chevron_id, chevron);
    if (over_chevron && !look.chevron_hint.empty()) kit::tooltip(ui, chevron, look.chevron_hint);
  }
  // Called off the tool too: that is what lets a clicked tool's hover text come back once the pointer
  // has left it (the text is only built while it shows).
  if (!over_chevron) {
    if (look.hint.empty() || !r.hovered) kit::tooltip(ui, r, look.label);
    else kit::tooltip(ui, r, std::string(look.label) + "\n" + std::string(look.hint));
  }
  return out;
}

pennox::Response sketch3d_tool_button(pennox::Ui& ui, bool labelled) {
  const float s = scale_of(ui);
  const theme::Palette& p = theme::active_palette();
  const std::string_view label = i18n::ui("Esquisse 3D", "3D sketch");
  const std::string_view hint = i18n::ui("Esquisse 3D : points, lignes, arcs, splines et cercles dans l'espace",
                                         "3D sketch: points, lines, arcs, splines and circles in space");
  const ToolButtonResult b =
      ribbon_tool_button(ui, {.icon = "pencil-ruler", .label = label, .hint = hint, .labelled = labelled});
  const Vec2 c = b.response.rect.center();
  const Vec2 anchor{c.x + 11.0f * s, (labelled ? c.y - 8.0f * s : c.y) + 11.0f * s};
  const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 8.0f * s);
  const Vec2 text = ui.text_size(font, "3D");
  const Rect box{anchor.x - (text.x + 2.0f * s) * 0.5f, anchor.y - text.y * 0.5f, anchor.x + (text.x + 2.0f * s) * 0.5f,
                 anchor.y + text.y * 0.5f};
  ui.paint(pennox::Shape::filled(box, p.window(), 2.0f));
  paint_text(ui, {box.x0 + s, box.y0}, "3D", font, p.accent());
  return b.response;
}

pennox::Response glyph_button(pennox::Ui& ui, std::string_view icon, std::string_view overlay, std::string_view tooltip,
                              bool enabled, bool active) {
  pennox::Context& ctx = ui.ctx();
  const float s = scale_of(ui);
  const theme::Palette& p = theme::active_palette();
  const Rect rect = ui.allocate({COMPACT_WIDTH * s, COMPACT_HEIGHT * s});
  const pennox::Id id = ctx.claim_id(pennox::hash_id(ui.id(), tooltip));
  // Greyed, it still reports its clicks: its command then says what it lacks.
  pennox::Response r = ui.interact(rect, id, pennox::Sense::Click);
  r.enabled = enabled && ui.enabled();
  if (active) ui.paint(pennox::Shape::filled(rect, p.accent_soft(), CORNER_RADIUS));
  else if (enabled && r.hovered) ui.paint(pennox::Shape::filled(rect, p.hover_fill(), CORNER_RADIUS));
  const pennox::Color tint = !enabled ? p.text_disabled() : active ? p.accent() : p.text_secondary();
  const pennox::Color second = !enabled ? p.text_disabled() : p.accent();
  const Rect glyph{rect.x0 + 4.0f * s, rect.y0 + 3.0f * s, rect.x0 + 22.0f * s, rect.y0 + 21.0f * s};
  (void)kit::paint_icon(ui, glyph, icon, overlay, tint, second);
  // Its hover text is a name and what the glyph needs: the sheet is the name's, the need its description.
  if ((r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) || pennox::long_pressed(rect)) {
    app::HelpAsk ask = app::described_help(tooltip, std::string(icon), {rect.x0, rect.y0, rect.x1, rect.y1});
    help_request(ctx, {.label = std::move(ask.name), .icon = std::move(ask.icon), .extra = std::move(ask.hover),
                       .rect = rect});
  }
  if (enabled && r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  widgets::register_widget(ui, "ribbon-glyph", tooltip, r, active);
  kit::tooltip(ui, r, tooltip);
  return r;
}

bool ribbon_tool_dragged(pennox::Context& ctx) { return !drag_flags(ctx).empty(); }

bool menu_icon_item(pennox::Ui& ui, std::string_view icon, std::string_view label, bool enabled) {
  pennox::Ui scope = ui.child(pennox::Layout::column());
  if (!enabled) scope.set_enabled(false);
  const bool clicked = widgets::menu_item(scope, kit::menu_icon_alias(icon), label).clicked && enabled;
  ui.take(scope);
  return clicked;
}

}  // namespace vx::gui::chrome
