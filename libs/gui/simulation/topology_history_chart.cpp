/*
 * Paints an optimisation's history as two curves in one box and folds that box away on a click.
 * The pairs are split into two plain series, which the app layer turns into points and
 * paint_series joins with segments. The fold flag is held in the context's memory under an id
 * derived from the pane's, so it outlasts the frame. The caption is drawn in both states, which
 * leaves something to click when the chart is folded.
 */
#include "gui/simulation/topology_history_chart.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/simulation/topology_chart.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::simulation {
namespace {

using pennox::Color;
using pennox::Rect;
using pennox::Ui;

void paint_series(Ui& ui, std::span<const double> values, const app::ChartBox& box, Color colour) {
  const std::vector<std::array<float, 2>> points = app::chart_series_points(values, box);
  // Starts at the second point, so an empty history or a single iteration paints no segment.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto& a = points[i - 1];
    const auto& b = points[i];
    // An iteration without a value breaks the curve.
    if (std::isnan(a[1]) || std::isnan(b[1])) continue;
    ui.paint(pennox::Shape::segment({a[0], a[1]}, {b[0], b[1]}, colour, 1.5f));
  }
}

}  // namespace

void topology_history_chart(Ui& pane, std::span<const std::pair<double, double>> history) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Id id = pennox::hash_id<"simulation-convergence">(pane.id());
  bool& folded = pane.ctx().memory().get<bool>(id, false);
  if (!folded) {
    const Rect room = pane.available_rect();
    const Rect r = pane.allocate({room.width(), 56.0f});
    pane.paint(pennox::Shape::stroked(r, p.border(), 1.0f, 2.0f));
    std::vector<double> compliance, volume;
    compliance.reserve(history.size());
    volume.reserve(history.size());
    for (const auto& [c, v] : history) {
      compliance.push_back(c);
      volume.push_back(v);
    }
    const app::ChartBox box{r.x0, r.y0, r.width(), r.height()};
    paint_series(pane, volume, box, p.text_muted());
    paint_series(pane, compliance, box, p.accent());
  }
  const std::string caption = app::topology_chart_label(history);
  const pennox::Response click = pane.label(caption, theme::font(pane.ctx(), theme::PROPORTIONAL, 11.0f), p.text_muted(), 0.0f,
                                            pennox::Sense::Click, pennox::hash_id<"caption">(id));
  widgets::register_widget(pane, "button", "simulation-convergence", click, !folded);
  // The flip comes after the box was painted or skipped and the button registered, so a click
  // changes the picture from the next frame on.
  if (click.clicked) folded = !folded;
}

}  // namespace vx::gui::simulation
