#pragma once
// The chart of an optimisation's progress in the study panel: compliance and kept volume per
// iteration, each scaled on its own, and under it the caption that folds the chart away.
#include <span>
#include <utility>

#include "pennox/core/ui.hpp"

namespace vx::gui::simulation {

// `history` holds (compliance in mJ, volume fraction) per iteration; the chart is 56 points high.
void topology_history_chart(pennox::Ui& pane, std::span<const std::pair<double, double>> history);

}  // namespace vx::gui::simulation
