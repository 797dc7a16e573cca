// The browser's tree row as painted: the label and type icon in the accent colour when selected and in
// the faint text colour when dimmed, the eye secondary or faint, the 14-point type icon in its column, the
// error sign in the danger colour, and the room the label keeps clear of the badge.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gui/kit/tree_row.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

using pennox::Rect;
using pennox::ShapeKind;

// Rows at depth 2 in a pane from x 100 to 400: x0 = 132, the icon at 168 … 182, the label at 188 and the
// badge ending at 394.
class TreeRowPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    pennox::install_texture_cache(&cache);
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    h.ctx().set_record_shapes(true);
  }
  void TearDown() override { pennox::install_texture_cache(nullptr); }
  void draw(const TreeRowContent& content) {
    h.frames(2, [&](pennox::Ui& root) {
      pennox::Ui pane = root.child(Rect{100, 50, 400, 300}, pennox::Layout::column());
      (void)tree_row(pane, content);
    });
  }
  // The image shape of that icon, by the end of its source's name.
  std::optional<pennox::Shape> icon(std::string_view name) const {
    for (const pennox::Shape& s : h.shapes(ShapeKind::Image))
      if (s.text.ends_with("/" + std::string(name) + ".svg")) return s;
    return std::nullopt;
  }
  std::optional<pennox::Shape> text(std::string_view starting) const {
    for (const pennox::Shape& s : h.shapes(ShapeKind::Text))
      if (s.text.starts_with(starting)) return s;
    return std::nullopt;
  }
  pennox::NumberedUploads uploads;
  pennox::TextureCache cache{uploads};
  pennox::Harness h;
};

TEST_F(TreeRowPaint, TheLabelIconAndEyeTakeTheRowsState) {
  const theme::Palette& p = theme::active_palette();
  struct Case {
    const char* name;
    bool selected, dimmed, shown;
    pennox::Color ink, eye;
  };
  for (const Case& c : {Case{"plain", false, false, true, p.text(), p.text_secondary()},
                        Case{"selected", true, false, true, p.accent(), p.text_secondary()},
                        Case{"dimmed and hidden", false, true, false, p.text_disabled(), p.text_disabled()}}) {
    SCOPED_TRACE(c.name);
    TreeRowContent row;
    row.id = "r";
    row.depth = 2;
    row.eye = c.shown;
    row.icon = "scissors";
    row.label = "Extrude1";
    row.selected = c.selected;
    row.muted = c.dimmed;
    draw(row);
    const auto label = text("Extrude1");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->color, c.ink);
    EXPECT_FLOAT_EQ(label->rect.x0, 188.0f);
    const auto type = icon("scissors");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->color, c.ink);
    EXPECT_FLOAT_EQ(type->rect.x0, 168.0f);
    EXPECT_FLOAT_EQ(type->rect.x1, 182.0f);
    EXPECT_FLOAT_EQ(type->rect.height(), 14.0f);
    const auto eye = icon(c.shown ? "eye" : "eye-off");
    ASSERT_TRUE(eye);
    EXPECT_EQ(eye->color, c.eye);
  }
}

// A long label ends with "…" clear of the badge and of what the badge reserves: the sign's 28 points, or a
// text badge's width and 10.
TEST_F(TreeRowPaint, TheLabelKeepsClearOfTheErrorSignAndTheBadge) {
  const theme::Palette& p = theme::active_palette();
  const std::string long_label(200, 'W');
  TreeRowContent row;
  row.id = "r";
  row.depth = 2;
  row.icon = "scissors";
  row.label = long_label;
  row.warning = true;
  draw(row);
  const auto sign = icon("triangle-alert");
  ASSERT_TRUE(sign);
  EXPECT_EQ(sign->color, p.danger());
  EXPECT_EQ(sign->rect.x1, 394.0f);
  EXPECT_FLOAT_EQ(sign->rect.width(), 18.0f);
  EXPECT_FLOAT_EQ(sign->rect.height(), 18.0f);
  auto label = text("WWW");
  ASSERT_TRUE(label);
  EXPECT_TRUE(label->text.ends_with("…"));
  EXPECT_LE(label->rect.x1, 394.0f - 28.0f);
  EXPECT_GT(label->rect.x1, 394.0f - 28.0f - 16.0f) << "no more room left than a letter";

  row.warning = false;
  row.badge = "supp.";
  draw(row);
  const auto badge = text("supp.");
  ASSERT_TRUE(badge);
  EXPECT_FLOAT_EQ(badge->rect.x1, 394.0f);
  label = text("WWW");
  ASSERT_TRUE(label);
  EXPECT_LE(label->rect.x1, badge->rect.x0 - 10.0f);
  EXPECT_GT(label->rect.x1, badge->rect.x0 - 10.0f - 16.0f);
}

}  // namespace
}  // namespace vx::kit
