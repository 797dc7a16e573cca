/*
 * Lays out one ribbon group per call from top to bottom: the caller's tools, a title row given the
 * width the tools came out at, then the optional menu and the separator. Each part is measured
 * once it is drawn, because the next is placed from that measurement. The scale and the measuring
 * callbacks come from one process-wide set of hooks, which affects only groups drawn after it is
 * set.
 */
#include "pennox/widgets/ribbon.hpp"

#include <cmath>

#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/popup.hpp"

namespace vx::widgets {
namespace {

RibbonHooks& hooks() {
  static RibbonHooks h;
  return h;
}

// Snaps to steps of 1/32, which a float holds exactly: 6.6 becomes 211/32 = 6.59375.
float to_32nd(float v) { return std::round(v * 32.0f) / 32.0f; }

}  // namespace

// Replaces the whole set at once: a callback left empty is skipped from then on, and an empty
// scale falls back to the stored value.
void set_ribbon_hooks(RibbonHooks h) { hooks() = std::move(h); }

float ribbon_scale(pennox::Context& ctx) {
  if (hooks().scale) return hooks().scale(ctx);
  const float* s = ctx.memory().find<float>(pennox::hash_id<"vextrel-ribbon-scale">(0));
  return s != nullptr ? *s : 1.0f;
}

void ribbon_group(Ui& ui, std::string_view title, pennox::FunctionRef<void(Ui&)> content,
                  const std::function<void(Ui&)>* menu) {
  const theme::Palette& p = theme::active_palette();
  const float s = ribbon_scale(ui.ctx());
  if (hooks().open_group) hooks().open_group(ui);
  Ui scope = ui.child(ui.available_rect(), pennox::Layout::column());
  scope.set_spacing({2.0f * s, 0.0f});

  const Rect avail = scope.available_rect();
  const float h = scope.style().spacing.interact_size.y;
  Ui tools = scope.child({avail.x0, avail.y0, avail.x1, avail.y0 + h}, pennox::Layout::row());
  tools.add_space(to_32nd(6.0f * s));
  content(tools);
  tools.add_space(to_32nd(6.0f * s));
  tools.expand_min({0.0f, h});
  const float tools_width = tools.min_rect().width();
  scope.take(tools);

  const Rect below = scope.available_rect();
  Ui title_row = scope.child({below.x0, below.y0, below.x0 + tools_width, below.y0 + 16.0f * s}, pennox::Layout::row());
  title_row.set_spacing({3.0f * s, 0.0f});
  const pennox::Id title_id = pennox::hash_id(scope.id(), title);
  Response title_resp = title_row.label(title, font(title_row, theme::GEIST_SEMIBOLD, 10.0f * s), p.text_muted(),
                                        0.8f * s, pennox::Sense::Click, title_id);
  // Label and chevron merge into one response, so a click on either counts as a click on the
  // title.
  title_resp = title_resp | icon(title_row, "chevron-down", 10.0f * s, p.text_muted(), pennox::Sense::Click,
                                 pennox::hash_id<"chevron">(title_id));
  title_row.expand_min({0.0f, 16.0f * s});
  const float title_width = title_row.min_rect().width();
  scope.take(title_row);
  register_widget(ui, "ribbon_group", title, title_resp);

  if (menu != nullptr)
    menu_below(ui, title_resp, pennox::hash_id<"menu">(title_id), RIBBON_MENU_MIN_WIDTH, *menu);

  // Runs once both widths are known; open_group ran before any layout, so the two calls bracket
  // the group.
  if (hooks().close_group) hooks().close_group(ui, tools_width, title_width);
  const Rect used = scope.min_rect();
  ui.take(scope);
  ui.paint(pennox::Shape::segment({used.x1 + 1.0f, used.y0 + 2.0f}, {used.x1 + 1.0f, used.y1 - 2.0f}, p.separator(), 1.0f));
  ui.add_space(3.0f);
}

}  // namespace vx::widgets
