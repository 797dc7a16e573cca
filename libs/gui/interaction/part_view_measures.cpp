#include "gui/interaction/part_view_measures.hpp"

#include "app/commands/section_command.hpp"
#include "app/interaction/measure_items.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/interaction/pinned_measures.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "gui/interaction/measure_overlay.hpp"
#include "gui/interaction/measure_panel.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::interaction {

BeforeViewClick before_view_click(const app::AppState& app) {
  return {app.viewport.selection.picks, app.interaction->reference_picks};
}

void after_part_view(app::AppState& app, pennox::Ui& view, const BeforeViewClick& before, pennox::Rect rect,
                     bool clicked) {
  // A click that ended a plane pick chose a plane; it measures nothing.
  const bool plane_chosen = clicked && app::plane_pick_after_click(app);
  if (clicked && !plane_chosen && app.commands.measure_mode) app::measure_after_pick(app, before.selection, before.references);
  const render::ScreenRect screen{rect.x0, rect.y0, rect.width(), rect.height()};
  const OverlayFonts fonts{widgets::font(view, theme::GEIST_MONO_MEDIUM, 12.0f),
                           widgets::font(view, theme::PROPORTIONAL, 11.0f)};
  const MeasureText measure = [&](pennox::FontId f, std::string_view t) { return view.text_size(f, t); };
  if (app.interaction->measure_overlay_shown)
    if (const app::MeasureReport* report = app::measure_selection(app))
      for (pennox::Shape& s : measurement_shapes(app.viewport.camera, screen, *report,
                                                 static_cast<int>(app.interaction->measure_decimals), fonts, measure))
        view.paint(std::move(s));
  if (app::object_kind_visible(*app.tree_view, doc::ObjectKind::Measures)) {
    const std::vector<app::PinnedMeasureView> views = app::pinned_measure_views(app);
    for (pennox::Shape& s : pinned_measure_shapes(app.viewport.camera, screen, views, fonts, measure))
      view.paint(std::move(s));
  }
  if (app.commands.measure_mode && app.edit_mode == app::EditMode::Part) measure_tool_window(app, view.ctx(), rect);
}

}  // namespace vx::gui::interaction
