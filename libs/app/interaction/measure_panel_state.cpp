#include "app/interaction/measure_panel_state.hpp"

#include "app/interaction/measure_items.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/interaction/pinned_measures.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

// With the Body filter: each measured body's volume and area.
void body_rows(const AppState& app, MeasurePanelState& panel) {
  if (!app.evaluation) return;
  const int d = static_cast<int>(std::min<std::uint32_t>(panel.decimals, 6));
  for (const MeasureItem& item : app.interaction->measure_items) {
    const auto* body = std::get_if<measure_item::Body>(&item);
    if (!body || body->index >= app.evaluation->bodies.size() || !app.evaluation->bodies[body->index].data) continue;
    const std::string name = measure_item_label(app, item);
    const auto m = kernel::adapter::measure_volume(app.evaluation->bodies[body->index].data->shape);
    panel.rows.emplace_back(name + " : " + std::string(i18n::ui("Volume", "Volume")),
                            i18n::format_number(m.volume, std::max(d - 1, 0)) + " mm3");
    panel.rows.emplace_back(name + " : " + std::string(i18n::ui("Aire", "Area")),
                            i18n::format_number(m.area, std::max(d - 1, 0)) + " mm2");
  }
}

}  // namespace

MeasurePanelState measure_panel_state(AppState& app) {
  MeasurePanelState panel;
  const InteractionState& s = *app.interaction;
  panel.filter = app.commands.measure_pick;
  for (const MeasureItem& item : current_measure_items(app)) panel.item_labels.push_back(measure_item_label(app, item));
  panel.decimals = s.measure_decimals;
  panel.point_pick = s.point_pick;
  panel.targets = part_point_targets(app);
  panel.overlay_shown = s.measure_overlay_shown;
  if (panel.filter == MeasureFilter::Body) {
    body_rows(app, panel);
  } else if (const MeasureReport* report = measure_selection(app)) {
    panel.rows = report->rows;
    panel.keys = report->keys;
    panel.note = report->note;
  }
  if (auto match = matching_saved_measure(app))
    panel.pinned_keys = saved_measure_keys(app.document->parts[active_part(app)].measures[*match]);
  panel.views = pinned_measure_views(app);
  return panel;
}

void apply_measure_panel(AppState& app, const MeasurePanelState& panel) {
  InteractionState& s = *app.interaction;
  s.measure_overlay_shown = panel.overlay_shown;
  s.measure_decimals = std::min<std::uint32_t>(panel.decimals, 6);
  s.point_pick = panel.point_pick;
  if (panel.pin_request) apply_pin_request(app, *panel.pin_request);
  if (panel.remove_request) apply_remove_request(app, *panel.remove_request);
  bool restart = panel.restart;
  if (panel.filter != app.commands.measure_pick) {
    app.commands.measure_pick = panel.filter;
    restart = true;
  }
  if (restart) {
    s.measure_items.clear();
    app.viewport.selection.picks.clear();
    s.reference_picks.clear();
  } else {
    s.measure_items = current_measure_items(app);
  }
  if (panel.close) app.commands.measure_mode = false;
}

}  // namespace vx::app
