#include "gui/interaction/part_view_measures.hpp"

#include <imgui.h>

#include "app/commands/section_command.hpp"
#include "app/interaction/measure_items.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/interaction/pinned_measures.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "gui/interaction/measure_overlay.hpp"
#include "gui/interaction/measure_panel.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::interaction {

BeforeViewClick before_view_click(const app::AppState& app) {
  return {app.viewport.selection.picks, app.interaction->reference_picks};
}

void after_part_view(app::AppState& app, pennox::Ui& view, const BeforeViewClick& before, pennox::Rect rect,
                     bool clicked) {
  // Touch input, once seen, widens every pick of the view for the rest of the run.
  if (pennox::touch_seen()) app.interaction->touch_seen = true;
  const render::ScreenRect screen{rect.x0, rect.y0, rect.width(), rect.height()};
  // While a plane is awaited clicks pick planes only; a click that ended the wait measures nothing.
  const bool awaiting_plane = app.commands.plane_pick;
  const bool plane_chosen = clicked && app::plane_pick_after_click(app);
  if (clicked && !awaiting_plane) {
    const ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMousePosValid(&io.MousePos))
      (void)app::part_view_reference_click(app, screen, {io.MousePos.x, io.MousePos.y}, before.selection,
                                           io.KeyShift || io.KeyCtrl);
  }
  if (clicked && !plane_chosen && app.commands.measure_mode) app::measure_after_pick(app, before.selection, before.references);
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
