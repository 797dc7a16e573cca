#include "gui/chrome/ribbon_bar.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "app/ribbon/ribbon_inputs.hpp"
#include "gui/chrome/ribbon_frame.hpp"
#include "gui/chrome/ribbon_tool.hpp"
#include "gui/kit/app_icons.hpp"
#include "gui/kit/kept_drawing.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/kept_region.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/ribbon.hpp"
#include "pennox/widgets/rows.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;

constexpr float TITLE_ROW = 16.0f;
constexpr float SCALE_STEP = 0.125f;
constexpr float CHEVRON_SLACK = 3.0f;  // unscaled, around the chevron's square

// The group container reports to the ribbon's record of the pass.
void install_group_hooks() {
  static const bool installed = [] {
    widgets::RibbonHooks hooks;
    hooks.scale = [](pennox::Context& ctx) { return ribbon_scale(ctx).value_or(1.0f); };
    hooks.open_group = [](Ui& ui) { (void)begin_ribbon_group(ui.ctx()); };
    hooks.close_group = [](Ui& ui, float tools, float title) { end_ribbon_group(ui.ctx(), tools, title); };
    widgets::set_ribbon_hooks(std::move(hooks));
    return true;
  }();
  (void)installed;
}

pennox::Id context_menu_id() { return pennox::hash_id(0, std::string_view("vextrel-ribbon-context")); }

void menu_rows(Ui& menu, const app::RibbonMenu& m, std::vector<app::AppCommand>& out) {
  const theme::Palette& p = theme::active_palette();
  for (const app::RibbonMenuRow& row : m.rows) {
    switch (row.kind) {
      case app::RibbonMenuRow::Kind::Item:
        if (menu_icon_item(menu, row.icon, row.label, row.enabled) && row.command) out.push_back(*row.command);
        break;
      case app::RibbonMenuRow::Kind::Separator: widgets::separator_line(menu); break;
      case app::RibbonMenuRow::Kind::Heading:
        menu.label(row.label, theme::font(menu.ctx(), theme::PROPORTIONAL, 11.0f), p.text_muted());
        break;
    }
  }
}

// The user's order as keys; a text that names no tool's key names none of this ribbon's tools either.
std::vector<RibbonToolKey> order_keys(std::span<const std::string> order) {
  std::vector<RibbonToolKey> out;
  out.reserve(order.size());
  for (const std::string& text : order)
    if (const auto key = ribbon_tool_key(text)) out.push_back(*key);
  return out;
}

Rect grown(Rect r, float d) { return {r.x0 - d, r.y0 - d, r.x1 + d, r.y1 + d}; }

// Two rows of glyph buttons one under the other, 1 point apart across and 2 down. A glyph under the
// pointer counts as a tool: its secondary click is its help, not the ribbon's menu.
void two_row_block(Ui& ui, const app::RibbonRows& block, std::vector<app::AppCommand>& out, bool& hovered) {
  Ui column = ui.child(pennox::Layout::column());
  column.set_spacing({1.0f, 2.0f});
  const float h = ui.style().spacing.interact_size.y;
  for (const std::vector<app::RibbonGlyph>& glyphs : block.rows) {
    const Rect avail = column.available_rect();
    Ui row = column.child({avail.x0, avail.y0, avail.x1, avail.y0 + h}, pennox::Layout::row());
    for (const app::RibbonGlyph& g : glyphs) {
      const pennox::Response r = glyph_button(row, g.icon, g.overlay, g.tooltip, g.enabled, g.active);
      hovered = hovered || r.hovered;
      if (r.clicked) out.push_back(g.command);
    }
    row.expand_min({0.0f, h});
    column.take(row);
  }
  ui.take(column);
}

void group_tools(Ui& tools, const app::RibbonGroup& group, const RibbonBarSettings& settings,
                 std::vector<app::AppCommand>& out, bool& hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  const Vec2 pressed_at{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  RibbonFrame* frame = active_ribbon_frame(tools.ctx());
  const auto blocks_at = [&](std::size_t at, bool rest) {
    for (const app::RibbonRows& block : group.blocks)
      if (block.at == at || (rest && block.at > at)) two_row_block(tools, block, out, hovered);
  };
  for (std::size_t index = 0; index < group.tools.size(); ++index) {
    blocks_at(index, false);
    const app::RibbonTool& tool = group.tools[index];
    const ToolLook look{.icon = tool.icon, .label = tool.label, .hint = tool.hint, .active = tool.active,
                        .enabled = tool.enabled, .labelled = settings.labelled,
                        .chevron = tool.chevron || tool.variants.has_value(),
                        .chevron_hint = tool.variants ? std::string_view(tool.variants->chevron_hint) : std::string_view(),
                        .chevron_id = tool.variants ? std::string_view(tool.variants->chevron_id) : std::string_view()};
    const ToolButtonResult b = tool.badge_3d ? ToolButtonResult{.response = sketch3d_tool_button(tools, settings.labelled)}
                                             : ribbon_tool_button(tools, look, frame);
    hovered = hovered || b.response.hovered;
    const bool on_chevron =
        b.response.clicked && b.chevron_shown && grown(b.chevron, CHEVRON_SLACK).contains(pressed_at);
    if (tool.variants) {
      pennox::Response anchor = b.response;
      anchor.clicked = on_chevron;
      (void)widgets::menu_below(tools, anchor, pennox::hash_id(b.response.id, std::string_view("variants")),
                                tool.variants->min_width, [&](Ui& menu) { menu_rows(menu, *tool.variants, out); });
    }
    if (const auto* command = std::get_if<app::AppCommand>(&tool.action)) {
      if (b.response.clicked && !on_chevron) out.push_back(*command);
    } else {
      const app::RibbonMenu& m = std::get<app::RibbonMenu>(tool.action);
      (void)widgets::menu_below(tools, b.response, pennox::hash_id(b.response.id, std::string_view("menu")),
                                m.min_width, [&](Ui& menu) { menu_rows(menu, m, out); });
    }
  }
  blocks_at(group.tools.size(), true);
}

// Greyed and enabled tools turn compact alike, from the end of their group: the layout then depends on
// the tools and the room alone, so a tool enabled while the ribbon shows moves nothing, and the same
// state lays out the same in every session (a kept layout would differ from one fitted after a restart).
void level_shrink_ranks(std::vector<GroupMeasure>& measures) {
  for (GroupMeasure& group : measures)
    for (RibbonSection& section : group.sections)
      for (ToolMeasure& tool : section)
        if (tool.shrink_rank == 0) tool.shrink_rank = 1;
}

}  // namespace

const app::RibbonContent& kept_ribbon_content(pennox::Context& ctx, const app::AppState& app) {
  static const pennox::Id id = pennox::hash_id(0, std::string_view("vextrel-ribbon-content"));
  return app::ribbon_content(app, ctx.memory().get<app::KeptRibbon>(id));
}

float ribbon_height(float s, bool labelled) { return (labelled ? TOOL_HEIGHT : TOOL_ICON_ONLY) * s + TITLE_ROW * s; }

namespace {

// What the ribbon's drawing reads besides the region it is drawn in (the record's own key) and the
// pointer, the buttons and the menus (at_rest): while it stays, a ribbon at rest draws what it drew.
struct RibbonLook {
  std::uint64_t revision = 0;
  bool labelled = true, fit = true, stacking = true;
  std::vector<std::string> order{};
  float scale = 1.0f;
  std::uint8_t palette = 0;
  bool english = false;
  bool is(const app::RibbonContent& content, const RibbonBarSettings& settings, float s) const {
    return revision == content.revision && labelled == settings.labelled && fit == settings.fit &&
           stacking == settings.stacking && scale == s && palette == theme::PALETTE_INDEX &&
           english == i18n::ui_english() && std::ranges::equal(order, settings.order);
  }
};

// The ribbon as last drawn at rest, with where the pointer or a press would reach it.
struct KeptRibbonDrawing {
  RibbonLook look{};
  std::vector<Rect> hot{};
  pennox::KeptRegion region{};
};

// Nothing can touch the ribbon in this pass, and no tool of it is being dragged.
bool at_rest(pennox::Context& ctx, std::span<const Rect> hot, std::span<const pennox::Response> responses) {
  return kit::untouched(ctx, hot, responses) && !ribbon_tool_dragged(ctx);
}

RibbonBarAnswer draw_ribbon_bar(Ui& ui, const app::RibbonContent& content, const RibbonBarSettings& settings,
                                float s) {
  pennox::Context& ctx = ui.ctx();
  RibbonBarAnswer answer;

  Ui row = ui.child(pennox::Layout::row(pennox::Align::Min));
  row.set_spacing({4.0f * s, 0.0f});
  const Rect area = row.max_rect();
  const std::string key(content.key);
  RibbonPassInput input{.key = key,
                        .order = order_keys(settings.order),
                        .fit = settings.fit,
                        .available = row.available_size().x,
                        .tool_gap = 2.0f * s,
                        .group_gap = row.spacing().x + 3.0f,
                        .stacking = settings.stacking,
                        .previous = {}};
  input.previous = take_ribbon_measures(ctx, key, input.previous_revision);
  start_ribbon_pass(ctx, std::move(input));

  bool tool_hovered = false;
  for (const app::RibbonGroup& group : content.groups) {
    const std::function<void(Ui&)> tools = [&](Ui& t) { group_tools(t, group, settings, answer.commands, tool_hovered); };
    if (group.menu) {
      const std::function<void(Ui&)> menu = [&](Ui& m) { menu_rows(m, *group.menu, answer.commands); };
      widgets::ribbon_group(row, group.title, tools, &menu);
    } else {
      widgets::ribbon_group(row, group.title, tools);
    }
  }
  ui.take(row);

  if (std::optional<RibbonFrame> frame = take_ribbon_frame(ctx)) {
    level_shrink_ranks(frame->measures);
    // Measures exactly the last ones keep their revision (and the layouts fitted to them); near ones ask no
    // pass either.
    const bool same = frame->measures == frame->input.previous;
    if (!same && !ribbon_measures_equal(frame->measures, frame->input.previous)) {
      ctx.request_pass();  // ribbon measured
      answer.measured = true;
    }
    store_ribbon_measures(ctx, key, std::move(frame->measures), same ? frame->input.previous_revision : 0);
    if (frame->pending_order) answer.order = ribbon_key_texts(*frame, *frame->pending_order);
    recycle_ribbon_frame(ctx, std::move(*frame));
  }

  // The background: the context menu on a secondary click, the ribbon size on Ctrl + wheel.
  const ImGuiIO& io = ImGui::GetIO();
  const Vec2 mouse{io.MousePos.x, io.MousePos.y};
  const bool over = area.contains(mouse) && ImGui::IsMousePosValid(&io.MousePos);
  if (over && io.KeyCtrl && io.MouseWheel != 0.0f) answer.scale = s + (io.MouseWheel > 0.0f ? SCALE_STEP : -SCALE_STEP);
  // Two fingers spread or pinched over the ribbon size it as they go (the frame rounds the size).
  if (const auto g = pennox::frame_touch_gesture(); g && area.contains({g->x, g->y}) && std::abs(g->zoom - 1.0f) > 0.0001f)
    answer.scale = s * g->zoom;
  Rect& anchor_rect = ctx.memory().get<Rect>(pennox::hash_id(context_menu_id(), std::string_view("at")));
  pennox::Response anchor;
  anchor.clicked = over && !tool_hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  if (anchor.clicked) anchor_rect = {mouse.x, mouse.y, mouse.x + 1.0f, mouse.y + 1.0f};
  // A long touch is the secondary click of a finger: on the background it opens the same menu where the
  // finger is (a tool under it takes it for its help sheet instead).
  // The frame's press is seen by every pass of the frame: only the first one opens the menu.
  auto& pressed_in = ctx.memory().get<pennox::Context::Clock::time_point>(
      pennox::hash_id(context_menu_id(), std::string_view("long-press")));
  if (const auto press = pennox::frame_long_press(); press && pressed_in != ctx.now() &&
                                                     area.contains({press->x, press->y}) &&
                                                     std::ranges::none_of(ctx.widgets(), [&](const pennox::WidgetInfo& w) {
                                                       return (w.role == "ribbon-tool" || w.role == "ribbon-glyph") &&
                                                              w.rect.contains({press->x, press->y});
                                                     })) {
    pressed_in = ctx.now();
    anchor.clicked = true;
    anchor_rect = {press->x, press->y, press->x + 1.0f, press->y + 1.0f};
  }
  anchor.rect = anchor_rect;
  bool close = false;
  (void)widgets::menu_below(ui, anchor, context_menu_id(), 220.0f, [&](Ui& menu) {
    const RibbonContextAnswer a = ribbon_context_menu(menu, s, !settings.order.empty());
    if (a.scale) answer.scale = a.scale;
    if (a.reset_order) answer.reset_order = true;
    close = a.scale.has_value() || a.reset_order;
  });
  if (close) ctx.memory().get<bool>(context_menu_id()) = false;
  return answer;
}

}  // namespace

RibbonBarAnswer ribbon_bar(Ui& ui, const app::RibbonContent& content, const RibbonBarSettings& settings) {
  install_group_hooks();
  pennox::Context& ctx = ui.ctx();
  const float s = ribbon_scale(ctx).value_or(1.0f);
  // A content of a known revision at rest is drawn once, then given again from its record while nothing
  // it reads changes and nothing touches it; any doubt draws it.
  if (content.revision == 0) return draw_ribbon_bar(ui, content, settings, s);
  auto& slot = ctx.memory().get<std::shared_ptr<KeptRibbonDrawing>>(pennox::hash_id(ui.id(), std::string_view("drawn")));
  if (slot == nullptr) slot = std::make_shared<KeptRibbonDrawing>();
  KeptRibbonDrawing& kept = *slot;
  if (kept.region.held() && kept.look.is(content, settings, s) && at_rest(ctx, kept.hot, kept.region.responses()) &&
      kept.region.replay(ui))
    return {};
  const Rect area = ui.available_rect();
  kept.region.begin(ui);
  RibbonBarAnswer answer = draw_ribbon_bar(ui, content, settings, s);
  const bool answered = !answer.commands.empty() || answer.order || answer.scale || answer.reset_order || answer.measured;
  if (kept.region.end(ui, !answered)) {
    kept.hot.clear();
    kept.hot.push_back(area);
    for (const pennox::WidgetInfo& w : kept.region.widgets()) kept.hot.push_back(w.rect);
    if (at_rest(ctx, kept.hot, kept.region.responses())) {
      kept.look = {.revision = content.revision, .labelled = settings.labelled, .fit = settings.fit,
                   .stacking = settings.stacking, .order = {settings.order.begin(), settings.order.end()}, .scale = s,
                   .palette = theme::PALETTE_INDEX, .english = i18n::ui_english()};
    } else {
      kept.region.drop();
    }
  }
  return answer;
}

RibbonBarAnswer ribbon_strip(Ui& ui, const app::RibbonContent& content, RibbonBarSettings settings) {
  settings.fit = false;
  RibbonBarAnswer answer;
  widgets::horizontal_scroll_area(ui, "vextrel-ribbon-strip", ui.available_size().x, false,
                                  [&](Ui& row) { answer = ribbon_bar(row, content, settings); });
  return answer;
}

std::optional<float> ribbon_size_buttons(Ui& ui, float scale) {
  std::optional<float> out;
  ui.label(fmt::format("{}{} %", i18n::ui("Taille du ruban : ", "Ribbon size: "), std::lround(scale * 100.0f)),
           theme::font(ui.ctx(), theme::PROPORTIONAL, 11.0f), theme::active_palette().text_muted());
  if (menu_icon_item(ui, "zoom-in", i18n::ui("Agrandir (Ctrl + molette)", "Larger (Ctrl + wheel)"), scale < 2.0f))
    out = scale + SCALE_STEP;
  if (menu_icon_item(ui, "zoom-out", i18n::ui("Reduire (Ctrl + molette)", "Smaller (Ctrl + wheel)"), scale > 0.625f))
    out = scale - SCALE_STEP;
  if (menu_icon_item(ui, "frame", i18n::ui("Taille normale", "Normal size"), std::abs(scale - 1.0f) > 0.0001f))
    out = 1.0f;
  return out;
}

RibbonContextAnswer ribbon_context_menu(Ui& ui, float scale, bool custom_order) {
  RibbonContextAnswer out;
  out.scale = ribbon_size_buttons(ui, scale);
  widgets::separator_line(ui);
  Ui scope = ui.child(pennox::Layout::column());
  scope.set_enabled(custom_order);
  const pennox::Response reset =
      widgets::menu_item(scope, kit::menu_icon_alias("rotate-ccw-square"), i18n::ui("Ordre d'origine des outils", "Original tool order"));
  ui.take(scope);
  kit::tooltip(ui, reset,
               i18n::ui("Glissez un outil a gauche ou a droite pour le deplacer parmi ses voisins",
                        "Drag a tool left or right to move it among its neighbours"));
  if (reset.clicked && custom_order) out.reset_order = true;
  return out;
}

}  // namespace vx::gui::chrome
