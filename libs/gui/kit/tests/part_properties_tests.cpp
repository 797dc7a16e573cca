// The part properties grid: one column of labels, one of fields, a missing row ending the grid, and a
// change reported on the frames that typed, not on the one that gave the focus.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "gui/kit/part_properties.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

struct Grid {
  pennox::Harness h;
  std::array<std::string, 4> texts{"Bracket", "", "", ""};
  bool changed = false;
  pennox::Rect area{100, 50, 500, 400};
  std::array<const char*, 4> labels{"Designation", "Reference", "Fournisseur", "Ref. fournisseur"};
  Grid() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void draw(int n, std::size_t rows = 4) {
    h.frames(n, [&](pennox::Ui& root) {
      pennox::Ui column = root.child(area, pennox::Layout::column());
      std::array<PropertyText, 4> list{{{labels[0], &texts[0]},
                                        {labels[1], &texts[1]},
                                        {labels[2], &texts[2]},
                                        {labels[3], &texts[3]}}};
      for (std::size_t i = rows; i < list.size(); ++i) list[i].text = nullptr;
      changed = part_properties_rows(column, list);
    });
  }
};

TEST(PartProperties, TwoColumnsAndAMissingRowEndsTheGrid) {
  Grid g;
  g.draw(2);
  const auto* first = g.h.widget("text-field", "part-properties/0");
  const auto* last = g.h.widget("text-field", "part-properties/3");
  ASSERT_TRUE(first && last);
  EXPECT_FLOAT_EQ(first->rect.x0, last->rect.x0) << "the fields stand in one column";
  EXPECT_NEAR(first->rect.width(), 150.0f, 1.0f);
  EXPECT_NEAR(last->rect.y0 - first->rect.y0, 3 * 30.0f, 1.0f);
  const auto labels = g.h.shapes(pennox::ShapeKind::Text, theme::active_palette().text_secondary());
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[3].text, "Ref. fournisseur");
  EXPECT_LE(labels[3].rect.x1 + 8.0f, first->rect.x0 + 0.5f);

  g.draw(2, 2);
  EXPECT_TRUE(g.h.widget("text-field", "part-properties/1"));
  EXPECT_FALSE(g.h.widget("text-field", "part-properties/2"));
}

// The side pane's width with the English labels, the longest of which leaves less than 150 for the fields:
// they end at the pane's edge instead of running past it.
TEST(PartProperties, FieldsKeepInsideANarrowColumn) {
  Grid g;
  g.area = pennox::Rect{1025, 200, 1260, 400};
  g.labels = {"Designation", "Part number", "Supplier", "Supplier part number"};
  g.draw(2);
  for (const char* id : {"part-properties/0", "part-properties/3"}) {
    const auto* field = g.h.widget("text-field", id);
    ASSERT_TRUE(field) << id;
    EXPECT_LE(field->rect.x1, g.area.x1 + 0.5f) << id;
    EXPECT_GT(field->rect.width(), 100.0f) << id;
  }
}

TEST(PartProperties, TypingReportsAChangeAndTheFocusAloneDoesNot) {
  Grid g;
  g.draw(2);
  g.h.click(g.h.widget("text-field", "part-properties/1")->rect.center());
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    g.draw(1);
    any = any || g.changed;
  }
  EXPECT_FALSE(any);
  g.h.type("PN-7");
  g.draw(1);
  EXPECT_TRUE(g.changed);
  g.draw(2);
  EXPECT_FALSE(g.changed);
  EXPECT_EQ(g.texts[1], "PN-7");
  EXPECT_EQ(g.texts[0], "Bracket");
}

}  // namespace
}  // namespace vx::kit
