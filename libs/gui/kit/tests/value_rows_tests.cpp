// The caption-and-value row: the caption at the row's left in the secondary text colour, the value
// against its right end in the text colour, the row as high as asked; the probe's coordinate field.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <vector>

#include "gui/kit/value_rows.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

TEST(CaptionValueRow, CaptionLeftValueRightOneRowHigh) {
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  pennox::Rect after;
  h.frames(2, [&](pennox::Ui& root) {
    pennox::Ui column = root.child(pennox::Rect{100, 50, 400, 300}, pennox::Layout::column());
    caption_value_row(column, "Cage", "6 faces", 20.0f);
    after = column.available_rect();
  });
  const theme::Palette& p = theme::active_palette();
  const auto caption = h.shapes(pennox::ShapeKind::Text, p.text_secondary());
  const auto value = h.shapes(pennox::ShapeKind::Text, p.text());
  ASSERT_EQ(caption.size(), 1u);
  ASSERT_EQ(value.size(), 1u);
  EXPECT_EQ(caption[0].text, "Cage");
  EXPECT_EQ(value[0].text, "6 faces");
  EXPECT_NEAR(caption[0].rect.x0, 100.0f, 1.0f);
  EXPECT_NEAR(value[0].rect.x1, 400.0f, 1.0f);
  EXPECT_GE(after.y0, 70.0f);
  EXPECT_LT(after.y0, 80.0f);
}

// The probe's coordinate field: each frame a drag moves the value it reports a change, the drag's first
// change as a new edit and the later ones as merged into it; a typed value is an edit of its own.
TEST(ProbeValueField, ADragIsOneEditAndATypedValueAnother) {
  pennox::Harness h({1000, 400});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  double value = 10.0;
  std::vector<bool> edits;  // the editing flag of every reported change
  const auto scene = [&](pennox::Ui& root) {
    pennox::Ui row = root.child(pennox::Rect{100, 50, 400, 80}, pennox::Layout::row());
    bool editing = false;
    if (probe_value_field(row, "probe-x", value, 0.2, 110.0f, editing)) edits.push_back(editing);
  };
  h.frames(2, scene);
  const pennox::WidgetInfo* field = h.widget("drag-field", "probe-x");
  ASSERT_TRUE(field);
  const pennox::Vec2 c = field->rect.center();
  h.move(c);
  h.press();
  h.frames(2, scene);
  for (int i = 1; i <= 4; ++i) {
    h.move({c.x + 10.0f * static_cast<float>(i), c.y});
    h.frames(1, scene);
  }
  h.release();
  h.frames(2, scene);
  EXPECT_DOUBLE_EQ(value, 18.0) << "40 points at 0.2";
  EXPECT_EQ(edits, (std::vector<bool>{false, true, true, true}));

  edits.clear();
  h.click(c);
  h.frames(4, scene);
  ASSERT_TRUE(h.widget("text-field", "probe-x")) << "a click opens it for typing";
  EXPECT_TRUE(edits.empty()) << "the focus alone changes nothing";
  h.type("12,25");
  h.frames(2, scene);
  h.key(GLFW_KEY_ENTER);
  h.frames(3, scene);
  EXPECT_DOUBLE_EQ(value, 12.25);
  EXPECT_EQ(edits, (std::vector<bool>{false}));
}

// The export's tolerance row is a drag field: 40 points to the right add 4e-5 mm; dragged far to the left
// it stops at 1e-9 mm.
TEST(ToleranceRow, DragsByAMillionthAPointWithinItsRange) {
  pennox::Harness h({1000, 400});
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  double value = 1e-3;
  const auto scene = [&](pennox::Ui& root) {
    pennox::Ui column = root.child(pennox::Rect{100, 50, 500, 200}, pennox::Layout::column());
    (void)tolerance_row(column, "export-tolerance", value);
  };
  h.frames(2, scene);
  ASSERT_EQ(h.shapes(pennox::ShapeKind::Text, theme::active_palette().text_secondary()).at(0).text, "Tolerance (mm)");
  const pennox::WidgetInfo* field = h.widget("drag-field", "export-tolerance");
  ASSERT_TRUE(field);
  const pennox::Vec2 c = field->rect.center();
  const auto drag_by = [&](float dx) {
    h.move(c);
    h.press();
    h.frames(2, scene);
    for (int i = 1; i <= 4; ++i) {
      h.move({c.x + dx * static_cast<float>(i) / 4.0f, c.y});
      h.frames(1, scene);
    }
    h.release();
    h.frames(2, scene);
  };
  drag_by(40.0f);
  EXPECT_NEAR(value, 1.04e-3, 1e-12);
  drag_by(-4000.0f);
  EXPECT_DOUBLE_EQ(value, 1e-9);
  // The smallest tolerance is shown as itself, not as a zero.
  bool shown = false;
  for (const pennox::Shape& text : h.shapes(pennox::ShapeKind::Text))
    shown = shown || text.text.find("000000001") != std::string::npos;
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace vx::kit
