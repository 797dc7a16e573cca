// The optimisation chart as painted: its box outlined in the palette's soft border, in every theme.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gui/simulation/topology_history_chart.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::simulation {
namespace {

TEST(TopologyHistoryChart, TheBoxIsOutlinedInTheSoftBorder) {
  const std::vector<std::pair<double, double>> history{{4.0, 1.0}, {3.0, 0.8}, {2.5, 0.6}};
  for (const theme::ThemeChoice choice : {theme::ThemeChoice::Paper, theme::ThemeChoice::Night}) {
    pennox::Harness h{{400.0f, 200.0f}};
    theme::apply_theme(h.ctx(), theme::Settings{choice});
    h.frames(2, [&](pennox::Ui& root) { topology_history_chart(root, history); });
    const theme::Palette& p = theme::active_palette();
    // If a palette gave both roles one colour, a box drawn in the separator colour would pass the
    // check below, so the two must differ before that check means anything.
    ASSERT_NE(p.border(), p.separator());
    // Set only when a stroke as high as the chart's 56-point box turns up. Without it a frame that
    // paints no box would pass, since the colour check in the loop would not run.
    bool outlined = false;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Stroke))
      if (s.rect.height() == 56.0f) {
        EXPECT_EQ(s.color, p.border());
        outlined = true;
      }
    EXPECT_TRUE(outlined);
  }
}

}  // namespace
}  // namespace vx::gui::simulation
