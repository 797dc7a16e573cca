// The frame chooser in the widget harness: its caption, the selected text (the current frame's, or
// "Origine" / "Origin" when no candidate is it), and a change only when another frame is picked.
#include "gui/kit/frame_choice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::kit {
namespace {

struct Candidate {
  std::string label;
  int key = 0;
};

struct Chooser {
  pennox::Harness h{{600, 400}};
  std::vector<Candidate> candidates{{"Part origin", 0}, {"Frame1", 4}, {"Frame2", 7}};
  int current = 4;
  int changes = 0;
  Chooser() {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    h.ctx().set_record_shapes(true);
  }
  void draw(int n = 2) {
    h.frames(n, [&](pennox::Ui& root) {
      pennox::Ui column = root.child({10, 10, 300, 390}, pennox::Layout::column());
      if (pick_field_label(column, "frame-test", current, std::span<const Candidate>(candidates))) ++changes;
    });
  }
  bool shows(std::string_view text) const {
    const auto texts = h.shapes(pennox::ShapeKind::Text);
    return std::ranges::any_of(texts, [&](const pennox::Shape& s) { return s.text == text; });
  }
  // Opens the list and clicks the entry.
  void choose(std::string_view label) {
    const pennox::WidgetInfo* box = h.widget("drop-down", "frame-test");
    ASSERT_TRUE(box);
    h.click(box->rect.center());
    draw();
    const pennox::WidgetInfo* entry = nullptr;
    for (const pennox::WidgetInfo& w : h.ctx().widgets())
      if (w.label == label && w.role != "drop-down") entry = &w;
    ASSERT_TRUE(entry) << label;
    h.click(entry->rect.center());
    draw();
  }
};

TEST(FrameChoice, CaptionSelectedTextAndWidth) {
  i18n::LanguageScope english(true);
  Chooser c;
  c.draw();
  EXPECT_TRUE(c.shows("Frame"));
  EXPECT_TRUE(c.shows("Frame1"));
  const theme::Palette& p = theme::active_palette();
  const auto captions = c.h.shapes(pennox::ShapeKind::Text, p.text_secondary());
  EXPECT_TRUE(std::ranges::any_of(captions, [](const pennox::Shape& s) { return s.text == "Frame"; }));
  ASSERT_TRUE(c.h.widget("drop-down", "frame-test"));
  EXPECT_FLOAT_EQ(c.h.widget("drop-down", "frame-test")->rect.width(), 170.0f);

  // A frame that went away matches no candidate: the origin's word shows, in either language.
  c.current = 99;
  c.draw();
  EXPECT_TRUE(c.shows("Origin"));
  i18n::LanguageScope french(false);
  c.draw();
  EXPECT_TRUE(c.shows("Repere"));
  EXPECT_TRUE(c.shows("Origine"));
  EXPECT_EQ(c.changes, 0);
}

TEST(FrameChoice, PickingAnotherFrameReplacesTheChoiceOnce) {
  i18n::LanguageScope english(true);
  Chooser c;
  c.draw();
  c.choose("Frame2");
  EXPECT_EQ(c.current, 7);
  EXPECT_EQ(c.changes, 1);
  c.choose("Frame2");  // the current one again
  EXPECT_EQ(c.current, 7);
  EXPECT_EQ(c.changes, 1);
  // From a frame no candidate holds, any entry is a change, the first one included.
  c.current = 99;
  c.draw();
  c.choose("Part origin");
  EXPECT_EQ(c.current, 0);
  EXPECT_EQ(c.changes, 2);
}

}  // namespace
}  // namespace vx::kit
