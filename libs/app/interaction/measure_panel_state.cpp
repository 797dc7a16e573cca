#include "app/interaction/measure_panel_state.hpp"

#include <algorithm>
#include <cmath>

#include "app/interaction/measure_items.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/interaction/pinned_measures.hpp"
#include "app/interaction/point_targets.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/vec.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using features::operator-;

using Rows = std::vector<std::pair<std::string, std::string>>;

BodyRowsKey body_rows_key(const AppState& app, std::uint32_t decimals) {
  BodyRowsKey key;
  for (const MeasureItem& item : app.interaction->measure_items)
    if (const auto* body = std::get_if<measure_item::Body>(&item)) key.bodies.push_back(body->index);
  key.model_generation = app.results_applied;
  key.decimals = decimals;
  key.frame = app.interaction->point_pick;
  key.english = i18n::UI_ENGLISH.load() == 1;
  if (const doc::Part* part = active_part_record(app); part && part->material)
    key.material = std::pair{part->material->name, part->material->density};
  return key;
}

// Each measured body's volume, area and centre of gravity in the measure frame, and its mass when the part
// has a material; totals once two bodies or more are listed. A body the kernel cannot measure is left out.
Rows measure_body_rows(const AppState& app, const BodyRowsKey& key) {
  Rows rows;
  const int d = static_cast<int>(std::min<std::uint32_t>(key.decimals, 6));
  const int fewer = std::max(d - 1, 0);
  const TargetFrame frame = picked_point_frame(app);
  // The part's material's density in kg/m³, when it has one: a flag and a number, since g++ 12 at -O3
  // takes an optional's value here for one read before it is set.
  const bool has_mass = key.material.has_value();
  const double density = has_mass ? key.material->second : 0.0;
  double volume = 0, area = 0, mass = 0;
  std::size_t listed = 0;
  for (const std::size_t index : key.bodies) {
    if (index >= app.evaluation->bodies.size() || !app.evaluation->bodies[index].data) continue;
    const features::EvaluatedBody& body = app.evaluation->bodies[index];
    double faces = 0;
    for (const features::TopologyFace& face : body.data->topology.faces)
      if (std::isfinite(face.area)) faces += face.area;
    const auto measured = kernel::adapter::mass_properties(body.data->shape, std::max(faces, 0.0));
    if (!measured) continue;
    const double v = (*measured)[0];
    const features::Point3 d3 = features::Point3{(*measured)[2], (*measured)[3], (*measured)[4]} - frame.origin;
    const std::string name = body.name + " : ";
    rows.emplace_back(name + "volume", i18n::format_number(v, fewer) + " mm3");
    rows.emplace_back(name + std::string(i18n::ui("aire", "area")), i18n::format_number(faces, fewer) + " mm2");
    rows.emplace_back(name + std::string(i18n::ui("centre de gravite", "center of mass")),
                      i18n::format_vec3(features::dot(d3, frame.x_dir), features::dot(d3, frame.y_dir),
                                        features::dot(d3, frame.z_dir), 3));
    // The kernel measures at unit density, in mm³; a density in kg/m³ turns it into kilograms.
    if (has_mass) rows.emplace_back(name + std::string(i18n::ui("masse", "mass")), i18n::format_mass(v * density * 1e-9));
    volume += v;
    area += faces;
    if (has_mass) mass += v * density * 1e-9;
    ++listed;
  }
  if (listed >= 2) {
    rows.emplace_back(i18n::ui("Volume total", "Total volume"), i18n::format_number(volume, fewer) + " mm3");
    rows.emplace_back(i18n::ui("Aire totale", "Total area"), i18n::format_number(area, fewer) + " mm2");
    if (has_mass) rows.emplace_back(i18n::ui("Masse totale", "Total mass"), i18n::format_mass(mass));
  }
  return rows;
}

// Kept until the bodies, the model, the precision, the frame, the language or the material change; while the
// model is rebuilt none are shown rather than the old model's.
Rows kept_measure_body_rows(AppState& app, std::uint32_t decimals) {
  if (!app.evaluation) return {};
  auto& cache = app.interaction->body_rows_cache;
  BodyRowsKey key = body_rows_key(app, decimals);
  if (cache && cache->first == key) return cache->second;
  if (model_jobs_running(app)) return {};
  Rows rows = measure_body_rows(app, key);
  cache.emplace(std::move(key), rows);
  return rows;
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
    panel.rows = kept_measure_body_rows(app, panel.decimals);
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
  if (panel.close) close_measure_tool(app);
}

}  // namespace vx::app
