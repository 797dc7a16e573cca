// How a loft leaves its first profile and reaches its last: Free or Tangent, the weight shown only while
// tangent and kept within 0 to 10, a change of mode reported over a change of weight; the Start and End
// rows in the profile list once it holds two profiles; the list buttons enabled only where they can act.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <string>
#include <vector>

#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "gui/dialogs/loft_ends.hpp"
#include "gui/dialogs/loft_panel.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::dialogs {
namespace {

using namespace std::chrono_literals;
using pennox::Ui;

// Drives a loft's end controls and its section list through the pennox harness: a test sends
// pointer and key input, runs frames, then checks the values the panel wrote back and the widgets
// and shapes it drew. The small fixture draws the tangency choice alone, while the later tests
// draw the whole sections panel over an AppState, with the sections and ends held as locals that
// the panel changes in place. Frames must run between an input and the expectation on it. The
// tests that build an AppState end by waiting for the job threads.
struct Row {
  pennox::Harness h;
  doc::LoftEnd end;
  EndChange last = EndChange::None;
  Row() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void frames(int n) {
    h.frames(n, [&](Ui& root) {
      Ui panel = root.child(pennox::Rect{20, 20, 340, 400}, pennox::Layout::column());
      // Only a reported change is stored, so the answer of the one frame that acted survives the
      // idle frame after it, which reports None. A test sets last back to None before the input it
      // wants to judge.
      const EndChange now = tangency_choice(panel, "start-weight", "Start", end);
      if (now != EndChange::None) last = now;
      root.take(panel);
    });
  }
  // Looks the widget up in what was last drawn, so frames must have run before. A missing widget
  // ends this helper but not the calling test, since ASSERT returns only from the function it
  // stands in.
  void click(std::string_view role, std::string_view label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames(2);
  }
};

TEST(LoftEnds, TangentShowsTheWeightAtOnceWhichStaysWithinItsRange) {
  // The segments are found by their English labels, so the language is fixed for the whole test.
  i18n::LanguageScope english(true);
  Row r;
  r.frames(2);
  EXPECT_FALSE(r.h.widget("drag-field", "start-weight")) << "free: no weight";
  r.click("segment", "Tangent");
  EXPECT_TRUE(r.end.tangent);
  EXPECT_EQ(r.last, EndChange::Mode);
  EXPECT_TRUE(r.h.widget("drag-field", "start-weight")) << "in the frame of the switch";

  // Dragged 100 points to the right: 0.02 a point.
  r.last = EndChange::None;
  const pennox::Vec2 at = r.h.widget("drag-field", "start-weight")->rect.center();
  r.h.move(at);
  r.h.press();
  r.frames(2);
  // Each offset is measured from the press point and replaces the one before, so the weight ends
  // at 1.0 + 100 * 0.02 = 3.0. Added up, the moves would make 160 points and give 4.2.
  for (float dx : {10.0f, 50.0f, 100.0f}) {
    r.h.move({at.x + dx, at.y});
    r.frames(1);
  }
  r.h.release();
  r.frames(2);
  EXPECT_NEAR(r.end.weight, 1.0 + 100 * 0.02, 1e-9);
  EXPECT_EQ(r.last, EndChange::Weight);

  r.last = EndChange::None;
  r.click("drag-field", "start-weight");
  r.frames(2);
  // Ctrl+A selects the old number so that the typed one replaces it, and Enter commits it. The 25
  // lies above the range and comes out as exactly 10.0.
  r.h.key(GLFW_KEY_A, GLFW_MOD_CONTROL);
  r.h.type("25");
  r.frames(1);
  r.h.key(GLFW_KEY_ENTER);
  r.frames(2);
  EXPECT_EQ(r.end.weight, 10.0);
  EXPECT_EQ(r.last, EndChange::Weight);

  r.click("segment", "Free");
  EXPECT_FALSE(r.end.tangent);
  EXPECT_FALSE(r.h.widget("drag-field", "start-weight"));
  EXPECT_EQ(r.end.weight, 10.0) << "kept for a switch back";
}

// Mode and Weight are tried in both orders, so the result must come from the rank of the change
// and not from its place in the call. None gives way to a change on the other side.
TEST(LoftEnds, AModeChangeWinsOverAWeightChange) {
  EXPECT_EQ(stronger(EndChange::None, EndChange::Weight), EndChange::Weight);
  EXPECT_EQ(stronger(EndChange::Mode, EndChange::Weight), EndChange::Mode);
  EXPECT_EQ(stronger(EndChange::Weight, EndChange::Mode), EndChange::Mode);
  EXPECT_EQ(stronger(EndChange::Weight, EndChange::None), EndChange::Weight);
}

TEST(LoftEnds, StartAndEndFollowTheFirstAndLastOfTwoProfilesOrMore) {
  i18n::LanguageScope english(true);
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  // Sketch sections by id, as the loft picks them.
  const auto sketch_section = [](std::uint32_t id) { return doc::LoftSection{doc::loft_section::Sketch{doc::FeatureId{id}}}; };
  std::vector<doc::LoftSection> sections(1, sketch_section(1));
  std::vector<doc::PathRef> rails;
  std::optional<doc::PathRef> centerline;
  bool ruled = false, closed = false;
  doc::LoftEnd start, end;
  // The whole string must match, so a longer text that merely contains "End" does not pass for the
  // row's label.
  const auto painted = [&](std::string_view text) {
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      if (s.text == text) return true;
    return false;
  };
  // Both end pointers are passed on each call, so the rows missing at first are due to the count
  // of sections and not to absent ends.
  const auto frames = [&] {
    h.frames(2, [&](Ui& root) {
      Ui panel = root.child(pennox::Rect{20, 20, 340, 900}, pennox::Layout::column());
      (void)loft_sections_panel(app, panel, sections, rails, centerline, ruled, closed, {}, true, &start, &end);
      root.take(panel);
    });
  };
  frames();
  EXPECT_FALSE(painted("Start"));
  EXPECT_FALSE(painted("End"));
  // Grows the list from one to three: sketch 1 stays first and two copies of sketch 2 follow it.
  sections.resize(3, sketch_section(2));
  frames();
  EXPECT_TRUE(painted("Start"));
  EXPECT_TRUE(painted("End"));
  // Gives the top edge of the first matching text, y growing downwards, or -1 when there is none.
  // A missing Start would thus count as above End, which is why both are first checked as painted.
  const auto below = [&](std::string_view text) {
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      if (s.text == text) return s.rect.y0;
    return -1.0f;
  };
  EXPECT_LT(below("Start"), below("End"));
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

// The feature window commits an Editing outcome into the step before it: a drag of an end's weight is
// one undo step, begun by its first move; a typed weight and a switch of mode are steps of their own.
TEST(LoftEnds, AWeightDragIsOneStepInTheSectionsPanel) {
  i18n::LanguageScope english(true);
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const auto sketch_section = [](std::uint32_t id) { return doc::LoftSection{doc::loft_section::Sketch{doc::FeatureId{id}}}; };
  std::vector<doc::LoftSection> sections{sketch_section(1), sketch_section(2)};
  std::vector<doc::PathRef> rails;
  std::optional<doc::PathRef> centerline;
  bool ruled = false, closed = false;
  // The start is tangent from the beginning so that its weight field is there to drag in the first
  // frames. The end is Free, which leaves its Tangent segment for the last part of the test.
  doc::LoftEnd start{true, 1.0}, end;
  std::vector<RowOutcome> outcomes;
  const auto frames = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui panel = root.child(pennox::Rect{20, 20, 340, 900}, pennox::Layout::column());
      const RowOutcome o = loft_sections_panel(app, panel, sections, rails, centerline, ruled, closed, {}, true, &start, &end);
      // Idle frames are dropped, so the list holds one entry for each frame that changed something
      // and can be compared as an exact sequence.
      if (o != RowOutcome::Unchanged) outcomes.push_back(o);
      root.take(panel);
    });
  };
  frames(2);
  ASSERT_TRUE(h.widget("drag-field", "loft-start-weight"));
  const pennox::Vec2 at = h.widget("drag-field", "loft-start-weight")->rect.center();
  h.move(at);
  h.press();
  frames(2);
  // One frame to a move, so three moves give three outcomes: Edited for the first and Editing for
  // the two that follow. The frames after the press and the release add nothing.
  for (float dx : {10.0f, 30.0f, 60.0f}) {
    h.move({at.x + dx, at.y});
    frames(1);
  }
  h.release();
  frames(2);
  EXPECT_GT(start.weight, 1.0);
  EXPECT_EQ(outcomes, (std::vector<RowOutcome>{RowOutcome::Edited, RowOutcome::Editing, RowOutcome::Editing}));

  outcomes.clear();
  h.click(h.widget("drag-field", "loft-start-weight")->rect.center());
  frames(2);
  h.key(GLFW_KEY_A, GLFW_MOD_CONTROL);
  h.type("4");
  frames(1);
  h.key(GLFW_KEY_ENTER);
  frames(2);
  EXPECT_EQ(start.weight, 4.0);
  // back() needs an entry to read, so an empty list stops the test here. Only the last outcome is
  // checked; how many frames reported a change during the typing is left open.
  ASSERT_FALSE(outcomes.empty());
  EXPECT_EQ(outcomes.back(), RowOutcome::Edited);

  outcomes.clear();
  // Both ends have a segment of the same role and label, so a lookup by name cannot tell them
  // apart. The loop keeps the one with the greatest y0, the lower row, and the pointer is used
  // before frames run again.
  const pennox::WidgetInfo* tangent = nullptr;
  for (const pennox::WidgetInfo& w : h.ctx().widgets())
    if (w.role == "segment" && w.label == "Tangent" && (!tangent || w.rect.y0 > tangent->rect.y0))
      tangent = &w;  // the End row's
  ASSERT_TRUE(tangent);
  h.click(tangent->rect.center());
  frames(2);
  EXPECT_TRUE(end.tangent);
  EXPECT_EQ(outcomes, (std::vector<RowOutcome>{RowOutcome::Edited}));
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

TEST(LoftListButtons, EachIsEnabledOnlyWhereItCanActAndADisabledOneDoesNothing) {
  i18n::LanguageScope english(true);
  pennox::Harness h;
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const auto sketch_section = [](std::uint32_t id) { return doc::LoftSection{doc::loft_section::Sketch{doc::FeatureId{id}}}; };
  std::vector<doc::LoftSection> sections;
  std::vector<doc::PathRef> rails;
  std::optional<doc::PathRef> centerline;
  bool ruled = false, closed = false;
  const auto frames = [&](int n = 2) {
    h.frames(n, [&](Ui& root) {
      Ui panel = root.child(pennox::Rect{20, 20, 340, 900}, pennox::Layout::column());
      (void)loft_sections_panel(app, panel, sections, rails, centerline, ruled, closed, {}, true);
      root.take(panel);
    });
  };
  // A button that is not found fails the expectation and also reads as disabled, so a case that
  // expects false cannot pass merely because the button is gone.
  const auto enabled = [&](const char* button) {
    const pennox::WidgetInfo* w = h.widget("button", std::string("loft-profiles:") + button);
    EXPECT_TRUE(w) << button;
    return w && w->enabled;
  };
  // The number of rows, the chosen row if there is one, and the expected state of three buttons.
  // Add has no flag, as it is expected to be enabled in each case.
  struct Case {
    const char* name;
    std::size_t rows;
    std::optional<std::size_t> selected;
    bool remove, up, down;
  };
  // Of three rows, row 0 has nothing above it, row 2 nothing below it, and row 1 can go both ways.
  // Row 5 in a list of two acts like no choice: remove stays on while the moves are off.
  const std::vector<Case> cases{
      {"empty", 0, std::nullopt, false, false, false},
      {"two, none chosen", 2, std::nullopt, true, false, false},
      {"the first chosen", 3, 0, true, false, true},
      {"the middle chosen", 3, 1, true, true, true},
      {"the last chosen", 3, 2, true, true, false},
      {"a stale choice", 2, 5, true, false, false},
  };
  // The choice lives in the app state, so writing focus and row here selects a row without a
  // click, and the next frames draw the buttons for it.
  app::LoftPanelState& panel = app::loft_panel(app);
  for (const Case& c : cases) {
    sections.assign(c.rows, sketch_section(1));
    for (std::size_t i = 0; i < c.rows; ++i) sections[i] = sketch_section(std::uint32_t(i + 1));
    panel.focus = c.selected ? app::LoftListFocus::Profiles : app::LoftListFocus::None;
    // Without a choice the row is 0, yet the first row does not count as chosen: focus decides.
    // Otherwise "two, none chosen" would have Move down enabled.
    panel.row = c.selected.value_or(0);
    frames();
    EXPECT_TRUE(enabled("add")) << c.name;
    EXPECT_EQ(enabled("remove"), c.remove) << c.name;
    EXPECT_EQ(enabled("up"), c.up) << c.name;
    EXPECT_EQ(enabled("down"), c.down) << c.name;
  }
  // The first row chosen: Move up is off and its click changes nothing; Move down works.
  sections = {sketch_section(1), sketch_section(2)};
  panel.focus = app::LoftListFocus::Profiles;
  panel.row = 0;
  frames();
  h.click(h.widget("button", "loft-profiles:up")->rect.center());
  frames();
  EXPECT_EQ(sections.front(), sketch_section(1));
  // Moving row 0 down turns the order 1, 2 into 2, 1 and takes the choice along to row 1. That is
  // now the last row, so down goes off and up comes on.
  h.click(h.widget("button", "loft-profiles:down")->rect.center());
  frames();
  EXPECT_EQ(sections.front(), sketch_section(2));
  EXPECT_EQ(panel.row, 1u) << "the moved row stays chosen";
  frames();
  EXPECT_FALSE(enabled("down"));
  EXPECT_TRUE(enabled("up"));

  // The pointer buttons choose what a click in the view adds, the one in effect shown selected.
  EXPECT_TRUE(h.widget("button", "loft-pick-profiles")->selected);
  h.click(h.widget("button", "loft-pick-guides")->rect.center());
  frames();
  EXPECT_EQ(panel.target, app::LoftPickTarget::Rails);
  frames();
  EXPECT_TRUE(h.widget("button", "loft-pick-guides")->selected);
  EXPECT_FALSE(h.widget("button", "loft-pick-profiles")->selected);
  // Each button's arrow: its inside filled with the panel's colour, nothing of it past the 10 x 15 arrow
  // whose tip stands 4.5 left of and 7 above the centre; its outline in the accent only when selected.
  const theme::Palette& p = theme::active_palette();
  // After the click above guides is selected and profiles is not, so the two passes cover both
  // looks of the arrow.
  for (const auto& [name, on] : {std::pair{"loft-pick-guides", true}, std::pair{"loft-pick-profiles", false}}) {
    const pennox::Rect button = h.widget("button", name)->rect;
    const pennox::Vec2 tip{button.center().x - 4.5f, button.center().y - 7.0f};
    // Measured from the button's centre the arrow runs from -4.5 to 5.5 across and from -7 to 8
    // down. The 0.01 around it leaves room for float rounding at the edges.
    const pennox::Rect arrow{tip.x - 0.01f, tip.y - 0.01f, tip.x + 10.01f, tip.y + 15.01f};
    int fill_lines = 0, outline = 0;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Line)) {
      // The list holds the lines of the whole panel, so a line is given to a button by its
      // starting point.
      if (!button.contains({s.rect.x0, s.rect.y0})) continue;
      // Fill and outline are told apart by colour alone. A line in some other colour is not
      // counted, so an outline drawn in the wrong one shows up as fewer than 7.
      if (s.color == p.panel()) {
        ++fill_lines;
        EXPECT_TRUE(arrow.contains({s.rect.x0, s.rect.y0}) && arrow.contains({s.rect.x1, s.rect.y1})) << name;
      } else if (s.color == (on ? p.accent() : p.text_secondary())) {
        ++outline;
      }
    }
    EXPECT_GE(fill_lines, 14) << name << ": a line for each point of the arrow's height";
    EXPECT_EQ(outline, 7) << name;
  }
  EXPECT_TRUE(jobs::wait_for_threads(30s));
}

}  // namespace
}  // namespace vx::gui::dialogs
