// A Combine and a Delete body in the feature window: the target's drop-down, the tools checked one by one
// under their count, a body listed twice counted once and unchecked at once, the operation and Keep
// tools, each change its own step; the target and the tools as cards whose clear button picks again; a
// Delete body's bodies, a gone one among them.
#include <gtest/gtest.h>

#include "app/browser/property_panel.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/tests/window_harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"

namespace vx::gui::dialogs {
namespace {

using testing::Window;
namespace fk = doc::feature_kind;

std::size_t steps(const Window& w) { return w.app.journal->done.size(); }

bool painted(const Window& w, std::string_view text) {
  for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Text))
    if (s.text == text) return true;
  return false;
}
// The count at the end of the tools' title, in the accent colour.
bool badge_reads(const Window& w, std::string_view text) {
  for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Text, theme::active_palette().accent()))
    if (s.text == text) return true;
  return false;
}

TEST(BodyPanel, ACombinesTargetToolsOperationAndKeptToolsInTheDialog) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::two_blocks();
  const doc::BodyId first{doc::FeatureId{2}, 0}, second{doc::FeatureId{4}, 0};
  testing::add_feature(part, "Combine5", fk::Combine{doc::CombineFeature{first, {second, second}, doc::BooleanOp::Union, false}});
  Window w(std::move(part));
  w.open(5);
  app::request_rebuild(w.app);  // the dialog shows the bodies before it: the rebuild stops there
  app::wait_for_rebuild(w.app);
  w.frames(3);
  const auto combine = [&] { return std::get<fk::Combine>(w.feature(5).kind).value; };
  ASSERT_TRUE(w.h.widget("drop-down", "combine-target"));
  ASSERT_TRUE(w.h.widget("count-badge", "Tool bodies"));
  EXPECT_TRUE(badge_reads(w, "1")) << "a body listed twice is one tool";
  EXPECT_FALSE(w.h.widget("check-box", "body-listed:2.0")) << "the target is no tool";
  ASSERT_TRUE(w.h.widget("check-box", "body-listed:4.0"));
  EXPECT_TRUE(w.h.widget("check-box", "body-listed:4.0")->selected);

  const std::size_t before = steps(w);
  w.click("check-box", "body-listed:4.0");
  EXPECT_TRUE(combine().tools.empty()) << "both listings go";
  w.frames(1);  // the count stands above the boxes: the frame after the click shows it
  EXPECT_TRUE(badge_reads(w, "0"));
  w.click("check-box", "body-listed:4.0");
  EXPECT_EQ(combine().tools, (std::vector<doc::BodyId>{second}));
  w.frames(1);  // the tools' card above takes its value's height the frame after
  w.click("segment", "Cut");
  EXPECT_EQ(combine().op, doc::BooleanOp::Difference);
  w.click("check-box", "combine-keep-tools");
  EXPECT_TRUE(combine().keep_tools);
  EXPECT_EQ(steps(w), before + 4) << "each change a step of its own";
}

// The clear button at the right of a card, found beside the card's value.
const pennox::WidgetInfo* clear_of(const Window& w, std::string_view card) {
  const pennox::WidgetInfo* value = w.h.widget("reference-value", card);
  if (!value) return nullptr;
  for (const pennox::WidgetInfo& i : w.h.ctx().widgets())
    if (i.role == "reference-clear" && i.rect.y0 < value->rect.y1 && i.rect.y1 > value->rect.y0) return &i;
  return nullptr;
}
bool painted_in(const Window& w, std::string_view text, pennox::Color colour) {
  for (const pennox::Shape& s : w.h.shapes(pennox::ShapeKind::Text, colour))
    if (s.text == text) return true;
  return false;
}

TEST(BodyPanel, ACombinesTargetAndToolsAreCardsWhoseClearPicksAgain) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::two_blocks();
  const doc::BodyId first{doc::FeatureId{2}, 0}, second{doc::FeatureId{4}, 0}, gone{doc::FeatureId{12}, 0};
  testing::add_feature(part, "Combine5",
                       fk::Combine{doc::CombineFeature{first, {second, gone, second}, doc::BooleanOp::Union, false}});
  Window w(std::move(part));
  w.open(5);
  app::request_rebuild(w.app);
  app::wait_for_rebuild(w.app);
  w.frames(3);
  const auto combine = [&] { return std::get<fk::Combine>(w.feature(5).kind).value; };
  const std::vector<app::BodyOption> candidates = app::body_operation_candidates(w.app, w.feature(5).kind);
  ASSERT_GE(candidates.size(), 2u);
  const theme::Palette& p = theme::active_palette();
  ASSERT_TRUE(w.h.widget("reference-value", "1"));
  ASSERT_TRUE(w.h.widget("reference-value", "2"));
  EXPECT_TRUE(painted_in(w, candidates[0].label, p.text())) << "the target as the drop-down names it";
  EXPECT_TRUE(painted_in(w, candidates[1].label + ", F12.0", p.text())) << "each tool once, a gone one by its id";

  // Clearing the tools empties their list in one step; the empty card waits for the view's taps.
  std::size_t before = steps(w);
  const pennox::WidgetInfo* clear = clear_of(w, "2");
  ASSERT_TRUE(clear);
  w.h.click(clear->rect.center());
  w.frames(3);
  EXPECT_TRUE(combine().tools.empty());
  EXPECT_EQ(combine().target, first);
  EXPECT_EQ(steps(w), before + 1);
  ASSERT_TRUE(w.h.widget("reference-placeholder", "2"));
  EXPECT_TRUE(w.h.widget("reference-placeholder", "2")->selected);
  EXPECT_TRUE(painted_in(w, "to click", p.accent()));
  EXPECT_TRUE(badge_reads(w, "0"));

  // Clearing the target keeps it in effect, with no step, until another choice fills the card.
  before = steps(w);
  clear = clear_of(w, "1");
  ASSERT_TRUE(clear);
  w.h.click(clear->rect.center());
  w.frames(3);
  EXPECT_EQ(combine().target, first);
  EXPECT_EQ(steps(w), before);
  ASSERT_TRUE(w.h.widget("reference-placeholder", "1"));
  EXPECT_FALSE(w.h.widget("reference-placeholder", "1")->selected) << "the view's taps fill the tools";
  EXPECT_TRUE(painted_in(w, "to click", p.text_muted()));
  w.click("drop-down", "combine-target");
  w.click("menu_check", candidates[0].label.c_str());
  w.frames(2);
  EXPECT_EQ(combine().target, first);
  ASSERT_TRUE(w.h.widget("reference-value", "1")) << "the same body chosen again fills the card";
  EXPECT_TRUE(painted_in(w, candidates[0].label, p.text()));
}

TEST(BodyPanel, ADeleteBodyChecksEachBodyAndKeepsAGoneOneUncheckable) {
  i18n::LanguageScope english(true);
  doc::Part part = features::testing::two_blocks();
  const doc::BodyId gone{doc::FeatureId{12}, 0};
  testing::add_feature(part, "Remove5", fk::RemoveBody{doc::RemoveBodyFeature{{gone}}});
  Window w(std::move(part));
  w.open(5);
  w.frames(3);
  const auto bodies = [&] { return std::get<fk::RemoveBody>(w.feature(5).kind).value.bodies; };
  ASSERT_TRUE(w.h.widget("check-box", "body-listed:2.0"));
  ASSERT_TRUE(w.h.widget("check-box", "body-listed:12.0"));
  EXPECT_TRUE(painted(w, "F12.0"));
  w.click("check-box", "body-listed:12.0");
  EXPECT_TRUE(bodies().empty());
  w.click("check-box", "body-listed:2.0");
  EXPECT_EQ(bodies(), (std::vector<doc::BodyId>{doc::BodyId{doc::FeatureId{2}, 0}}));
  EXPECT_FALSE(w.h.widget("count-badge", "Tool bodies"));
}

}  // namespace
}  // namespace vx::gui::dialogs
