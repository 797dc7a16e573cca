// The sketch ribbon's Create group as a new user meets it, in English, from an empty document: a sketch
// opened on the XY plane by clicks, then the small stacked buttons of the drawing tools. A press on the
// Arc button that slips a few points before its release leaves the stacked pair as it stood, so that the
// next click there starts an arc, not the polygon that took its place; a click on the lower half of the
// Arc button, and on the lower half of each row of its variants menu, chooses that arc tool.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

const std::vector<std::string> kArcTools{"3-point arc", "Center arc", "Tangent arc"};

class SketchRibbonWindow : public WindowTest {
 protected:
  // The XY plane chosen in the tree (its origin opened first), then Sketch on the ribbon; whether the
  // sketch view came.
  bool open_xy_sketch() {
    const auto xy = base_plane_row(0);
    if (!xy) return false;
    click(*xy);
    const auto sketch = settled_widget("ribbon-tool", "Sketch");
    if (!sketch) return false;
    click(*sketch);
    return mapping().has_value() && wait_until([&] { return tool() == "Select"; });
  }
  // The tool the sketch view's header names (its second line).
  std::string tool() {
    int line = 0;
    for (const Widget& w : widgets())
      if (w.role == "sketch-header" && line++ == 1) return w.label;
    return {};
  }
  // The tool once a click has made one current; "Select" when none came within the patience.
  std::string wait_tool_chosen() {
    std::string seen;
    wait_until([&] { return (seen = tool()) != "Select" && !seen.empty(); });
    return seen;
  }
  // Escape back to the selection tool; whether it came.
  bool back_to_select() {
    key("Escape");
    return wait_until([&] { return tool() == "Select"; });
  }
  void resize(int width) {
    ASSERT_TRUE(xdotool(server_->display,
                        {"windowsize", "--sync", std::to_string(*window_), std::to_string(width), "800"}));
    ASSERT_TRUE(wait_until([&] {
      const auto bar = widget("panel", "vextrel_ribbon");
      return bar && std::abs(bar->x1 - float(width)) < 16.0f;
    })) << "the ribbon did not take the width " << width;
  }
  // The Create group's drawing tools where they stand once the ribbon is laid out.
  std::vector<Widget> drawing_tools() {
    std::vector<Widget> out;
    for (const char* label : {"Line", "Rectangle", "Circle", "Arc", "Polygon", "Ellipse", "Slot", "Spline"})
      if (const auto w = settled_widget("ribbon-tool", label)) out.push_back(*w);
    return out;
  }
};

bool same_place(const Widget& a, const Widget& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// A hand that slips while it clicks: the press on one button of a stacked pair, the release 7 points
// up or down (past the toolkit's drag threshold) without leaving the column. The pair keeps its order,
// and a click on the spot pressed then starts that button's tool. At 1280 Arc stands above Polygon, at
// 1000 below Circle; the press is made on either side of the column's middle, off the chevron.
TEST_F(SketchRibbonWindow, APressThatSlipsOnAStackedToolKeepsTheRibbonsOrder) {
  write_language("en");
  start();
  ASSERT_TRUE(open_xy_sketch()) << "the sketch did not open";
  struct Case {
    int width;
    const char* tool;
    float across, slip;  // where in the button, as a fraction of its width; the slip down, in points
    std::vector<std::string> chosen;
  };
  const Case cases[] = {
      {1280, "Arc", 0.55f, 7.0f, kArcTools},
      {1280, "Arc", 0.4f, 7.0f, kArcTools},
      {1280, "Polygon", 0.4f, -7.0f, {"Circumscribed polygon"}},
      {1000, "Arc", 0.4f, -7.0f, kArcTools},
      {1000, "Arc", 0.55f, -7.0f, kArcTools},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " " + c.tool + " at " + std::to_string(c.across));
    resize(c.width);
    const std::vector<Widget> before = drawing_tools();
    ASSERT_EQ(before.size(), 8u);
    const auto button = std::ranges::find(before, std::string(c.tool), &Widget::label);
    ASSERT_LT(button->y1 - button->y0, 30.0f) << "not a small stacked button";
    const float x = button->x0 + c.across * (button->x1 - button->x0);
    const float y = c.slip > 0 ? button->y0 + 0.7f * (button->y1 - button->y0) : button->y0 + 0.3f * (button->y1 - button->y0);
    drag(x, y, 0.0f, c.slip);
    click(x, y);
    const std::string chosen = wait_tool_chosen();
    EXPECT_NE(std::ranges::find(c.chosen, chosen), c.chosen.end()) << "the click started " << chosen;
    const std::vector<Widget> after = drawing_tools();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_TRUE(same_place(before[i], after[i]))
          << before[i].label << " moved from " << before[i].x0 << "," << before[i].y0 << " to " << after[i].x0 << ","
          << after[i].y0;
    }
    ASSERT_TRUE(back_to_select());
  }
  EXPECT_EQ(close(), 0);
}

// The lower half of the Arc button starts the family's arc; the lower half of each row of its variants
// menu, which opens over the Polygon button under it, starts that row's arc. At two widths, the Arc
// button stacked above Polygon and below Circle.
TEST_F(SketchRibbonWindow, TheLowerHalfOfTheArcButtonAndOfItsVariantsRowsChoosesArcs) {
  write_language("en");
  start();
  ASSERT_TRUE(open_xy_sketch()) << "the sketch did not open";
  for (const int width : {1280, 1000}) {
    SCOPED_TRACE(width);
    resize(width);
    const auto arc = settled_widget("ribbon-tool", "Arc");
    ASSERT_TRUE(arc);
    click(arc->cx() - 3.0f, arc->y1 - 3.0f);
    const std::string chosen = wait_tool_chosen();
    EXPECT_NE(std::ranges::find(kArcTools, chosen), kArcTools.end()) << "the Arc button started " << chosen;
    ASSERT_TRUE(back_to_select());
    for (const std::string& row : kArcTools) {
      const auto chevron = settled_widget("ribbon-chevron", "sketch-variants/Arc");
      ASSERT_TRUE(chevron);
      click(*chevron);
      const auto item = settled_widget("menu_item", row);
      ASSERT_TRUE(item) << "no row " << row;
      click(item->cx(), item->y1 - 3.0f);
      EXPECT_EQ(wait_tool_chosen(), row);
      ASSERT_TRUE(wait_widget_gone("menu_item", row)) << "the variants menu stayed open";
      ASSERT_TRUE(back_to_select());
    }
  }
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
