// The touch layouts' feature panel in the toolkit's harness: its title row (the kind's icon, the name,
// OK and discard as large buttons at the right end), a line, then the dialog's rows; what OK and discard
// do to the edit made in the rows.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <string_view>
#include <vector>

#include "app/dialogs/dialog_session.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/menus/touch_bar.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "render/viewport.hpp"

namespace vx::gui::menus {
namespace {

using namespace std::chrono_literals;
using pennox::Rect;
using pennox::ShapeKind;
using pennox::Ui;
using pennox::Vec2;
namespace fk = doc::feature_kind;

// A plate with a fillet "Conge1" (id 3) whose dialog is open in the tablet layout, 1280 × 800.
class TabletFeaturePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    pennox::install_texture_cache(&cache);
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    h.ctx().set_record_shapes(true);
    app.touch_layouts = true;
    app.selected_feature = doc::FeatureId{3};
    app::follow_selected_feature(app);
  }
  void TearDown() override {
    app::wait_for_rebuild(app);
    EXPECT_TRUE(jobs::wait_for_threads(30s));
    pennox::install_texture_cache(nullptr);
  }
  static app::AppState make() {
    doc::Part part = features::testing::plate();
    doc::FinishFeature fillet;
    fillet.value = 1.0;
    part.features.push_back(doc::Feature{doc::FeatureId{3}, "Conge1", false, fk::Fillet{fillet}, std::nullopt});
    part.next_id = 4;
    doc::Document d = doc::new_document();
    d.parts[0] = std::move(part);
    app::AppState state = app::init_app_state(doc::Settings{}, std::move(d));
    app::wait_for_rebuild(state);
    return state;
  }
  void frames(int n) {
    h.frames(n, [&](Ui& root) { shown = tablet_feature_panel(app, root); });
  }
  void click(const char* role, const char* label) {
    const pennox::WidgetInfo* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click(w->rect.center());
    frames(2);
  }
  const doc::Feature& fillet() { return *doc::find_feature(app.document->parts[0], doc::FeatureId{3}); }
  // The fillet takes two selected edges: one undo step the answer then keeps or takes back.
  void edit() {
    app.viewport.selection.picks = {render::edge_pick(0), render::edge_pick(1)};
    frames(2);
    click("button", "feature-selected-edges");
    ASSERT_EQ(std::get<fk::Fillet>(fillet().kind).value.edges.size(), 2u);
    ASSERT_EQ(app.journal->done.size(), 1u);
  }

  pennox::NumberedUploads uploads;
  pennox::TextureCache cache{uploads};
  pennox::Harness h{{1280.0f, 800.0f}};
  app::AppState app = make();
  bool shown = false;
};

TEST_F(TabletFeaturePanel, TheTitleRowHoldsTheIconTheNameAndTheTwoLargeButtonsAtItsRightEnd) {
  i18n::LanguageScope french(false);
  frames(3);
  ASSERT_TRUE(shown);
  const pennox::WidgetInfo* panel = h.widget("panel", "tablet-feature");
  const pennox::WidgetInfo* title = h.widget("label", "tablet-feature-title");
  const pennox::WidgetInfo* ok = h.widget("button", "feature-ok");
  const pennox::WidgetInfo* discard = h.widget("button", "feature-discard");
  ASSERT_TRUE(panel && title && ok && discard);
  for (const pennox::WidgetInfo* b : {ok, discard}) {
    EXPECT_FLOAT_EQ(b->rect.width(), 48.0f);
    EXPECT_FLOAT_EQ(b->rect.height(), 48.0f);
    EXPECT_FLOAT_EQ(b->rect.y0, panel->rect.y0 + 4.0f) << "the row's top, under the frame's 4";
  }
  EXPECT_FLOAT_EQ(ok->rect.x1, panel->rect.x1 - 8.0f) << "OK rightmost";
  EXPECT_FLOAT_EQ(discard->rect.x1, ok->rect.x0 - 8.0f);
  EXPECT_NEAR(title->rect.center().y, ok->rect.center().y, 1.0f) << "the name centred on the row";

  // The kind's icon at 24 in the accent left of the name; OK's check on the success fill, discard's × in danger.
  const theme::Palette& p = theme::active_palette();
  const auto images = h.shapes(ShapeKind::Image);
  const auto image_in = [&](const Rect& r, pennox::Color tint) {
    return std::ranges::any_of(images, [&](const pennox::Shape& s) {
      return s.color == tint && s.rect.x0 >= r.x0 && s.rect.x1 <= r.x1 && s.rect.y0 >= r.y0 && s.rect.y1 <= r.y1;
    });
  };
  // The panel's own edge line takes the first point.
  const Rect icon_room{panel->rect.x0 + 16.0f, ok->rect.y0 + 12.0f, panel->rect.x0 + 41.0f, ok->rect.y1 - 12.0f};
  EXPECT_TRUE(image_in(icon_room, p.accent())) << "24 × 24 at the left margin, centred";
  EXPECT_LT(icon_room.x1, title->rect.x0);
  EXPECT_TRUE(image_in(ok->rect, p.panel()));
  EXPECT_TRUE(image_in(discard->rect, p.danger()));
  EXPECT_FALSE(h.shapes(ShapeKind::Fill, p.success()).empty());
  // Both are the touch layouts' tinted dock buttons, found under either name.
  const pennox::WidgetInfo* check = h.widget("dock-button", "check");
  const pennox::WidgetInfo* cross = h.widget("dock-button", "x");
  ASSERT_TRUE(check && cross);
  EXPECT_EQ(check->id, ok->id);
  EXPECT_EQ(cross->id, discard->id);

  // Below the row: the line, then the rows, not a second title or OK.
  const pennox::WidgetInfo* edges = h.widget("button", "feature-selected-edges");
  ASSERT_TRUE(edges);
  EXPECT_GT(edges->rect.y0, ok->rect.y1 + 4.0f + 13.0f);
  int oks = 0;
  for (const pennox::WidgetInfo& w : h.ctx().widgets()) oks += w.role == "button" && w.label == "feature-ok";
  EXPECT_EQ(oks, 1);
}

// The picked references' chips come 4 under the input chips' row and stand 6 apart.
TEST_F(TabletFeaturePanel, TheReferenceChipsComeFourUnderTheInputsAndSixApart) {
  i18n::LanguageScope english(true);
  edit();
  frames(2);
  const pennox::WidgetInfo* first = h.widget("chip", "Edge 1");
  const pennox::WidgetInfo* second = h.widget("chip", "Edge 2");
  ASSERT_TRUE(first && second);
  float inputs = 0.0f;
  for (const pennox::WidgetInfo& w : h.ctx().widgets())
    if (w.role == "chip" && !w.label.starts_with("Edge ")) inputs = std::max(inputs, w.rect.y1);
  ASSERT_GT(inputs, 0.0f);
  EXPECT_FLOAT_EQ(first->rect.y0, inputs + 8.0f + 4.0f) << "the input row's 8, then 4";
  EXPECT_FLOAT_EQ(second->rect.x0, first->rect.x1 + 6.0f);
  EXPECT_FLOAT_EQ(second->rect.y0, first->rect.y0);
}

TEST_F(TabletFeaturePanel, TheNameIsTheFeaturesInEitherLanguageAt16) {
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english);
    i18n::LanguageScope language(english);
    frames(2);
    const auto texts = h.shapes(ShapeKind::Text);
    const auto name = std::ranges::find_if(texts, [](const pennox::Shape& s) { return s.text == "Conge1"; });
    ASSERT_NE(name, texts.end());
    EXPECT_EQ(name->color, theme::active_palette().text());
    EXPECT_EQ(name->font, theme::font(h.ctx(), theme::GEIST_SEMIBOLD, 16.0f));
  }
}

// The state notes come under the title row and the input chips, above the rows.
TEST_F(TabletFeaturePanel, AFeaturePastTheTimelineMarkerIsNotedUnderTheChipsAboveTheRows) {
  i18n::LanguageScope english(true);
  const char* after_marker = "Feature after the timeline marker: not evaluated.";
  frames(2);
  EXPECT_FALSE(h.widget("callout", after_marker));
  EXPECT_FALSE(h.widget("callout", "feature-note"));
  app.rollback_marker = {true, 2};
  frames(2);
  const pennox::WidgetInfo* note = h.widget("callout", after_marker);
  const pennox::WidgetInfo* ok = h.widget("button", "feature-ok");
  const pennox::WidgetInfo* edges = h.widget("button", "feature-selected-edges");
  ASSERT_TRUE(note && ok && edges);
  EXPECT_TRUE(h.widget("callout", "feature-note"));
  EXPECT_GT(note->rect.y0, ok->rect.y1);
  EXPECT_LT(note->rect.y1, edges->rect.y0);
  // The fillet's trailing chip ("0 Edges", "Tap in the view") stands above the note.
  const pennox::WidgetInfo* chip = h.widget("chip", "trailing");
  ASSERT_TRUE(chip);
  EXPECT_LT(chip->rect.y1, note->rect.y0);
}

// The side panel holds the property panel's own rows above the fillet's: its name, typed as one step,
// the Body drop-down of a feature that acts on a body, and "Feature suppressed." once it is.
TEST_F(TabletFeaturePanel, TheNameTheBodyAndTheSuppressedNoteStandAboveTheRows) {
  i18n::LanguageScope english(true);
  frames(3);
  const pennox::WidgetInfo* name = h.widget("text-field", "feature-name:3");
  const pennox::WidgetInfo* body = h.widget("drop-down", "body-target3");
  const pennox::WidgetInfo* edges = h.widget("button", "feature-selected-edges");
  ASSERT_TRUE(name && body && edges);
  EXPECT_LT(name->rect.y1, body->rect.y0 + 0.5f);
  EXPECT_LT(body->rect.y1, edges->rect.y0 + 0.5f);
  EXPECT_FALSE(h.widget("callout", "feature-suppressed"));

  h.click(name->rect.center());
  frames(2);
  for (const char* part : {"Ed", "ge"}) {
    h.type(part);
    frames(1);
  }
  h.key(GLFW_KEY_ENTER);
  frames(3);
  EXPECT_EQ(fillet().name.substr(fillet().name.size() - 4), "Edge");
  EXPECT_EQ(app.journal->done.size(), 1u);

  doc::Feature suppressed = fillet();
  suppressed.suppressed = true;
  app::commit_feature_edit(app, suppressed, false);
  app::wait_for_rebuild(app);
  frames(3);
  EXPECT_TRUE(h.widget("callout", "feature-suppressed"));
}

// Under the name, above the Body row: "Type" and the kind's name, in either language.
TEST_F(TabletFeaturePanel, TheTypeRowNamesTheKindBetweenTheNameAndTheBody) {
  const auto painted = [&](std::string_view text) {
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      if (s.text == text) return true;
    return false;
  };
  for (const auto& [english, kind] : {std::pair{true, "Fillet"}, std::pair{false, "Conge"}}) {
    i18n::LanguageScope language(english);
    frames(3);
    const pennox::WidgetInfo* name = h.widget("text-field", "feature-name:3");
    const pennox::WidgetInfo* type = h.widget("label", "feature-type");
    const pennox::WidgetInfo* body = h.widget("drop-down", "body-target3");
    ASSERT_TRUE(name && type && body) << kind;
    EXPECT_LT(name->rect.y1, type->rect.y0 + 0.5f) << kind;
    EXPECT_LT(type->rect.y1, body->rect.y0 + 0.5f) << kind;
    EXPECT_TRUE(painted("Type")) << kind;
    EXPECT_TRUE(painted(kind));
  }
}

TEST_F(TabletFeaturePanel, OkKeepsTheEditDiscardTakesItBackAndNoTapLeavesItOpen) {
  i18n::LanguageScope english(true);
  struct Case {
    const char* name;
    const char* button;  // none: no tap
    bool open_after;
    std::size_t steps_after;
  };
  for (const Case c : {Case{"no tap", nullptr, true, 1u}, Case{"OK", "feature-ok", false, 1u},
                       Case{"discard", "feature-discard", false, 0u}}) {
    SCOPED_TRACE(c.name);
    app::wait_for_rebuild(app);
    app = make();
    app.touch_layouts = true;
    app.selected_feature = doc::FeatureId{3};
    app::follow_selected_feature(app);
    frames(2);
    edit();
    if (c.button) click("button", c.button);
    else frames(3);
    EXPECT_EQ(app::dialog_feature(app).has_value(), c.open_after);
    EXPECT_EQ(app.journal->done.size(), c.steps_after);
    EXPECT_EQ(std::get<fk::Fillet>(fillet().kind).value.edges.size(), c.steps_after == 1u ? 2u : 0u);
    frames(2);
    EXPECT_EQ(shown, c.open_after);
    EXPECT_EQ(h.widget("panel", "tablet-feature") != nullptr, c.open_after);
  }
}

// A phone's panel leaves a name beside the two buttons some 30 points: there the buttons stand one over the
// other and the name under the icon takes the rest, whole; held sideways the row has room as on a tablet.
TEST_F(TabletFeaturePanel, OnAPhoneEitherWayRoundTheNameIsShownWholeClearOfTheButtons) {
  i18n::LanguageScope english(true);
  struct Case {
    Vec2 window;
    const char* name;
    bool one_row;
  };
  for (const Case& c : {Case{{390.0f, 844.0f}, "Conge1", false}, Case{{390.0f, 844.0f}, "Chanfrein12", false},
                        Case{{844.0f, 390.0f}, "Chanfrein12", true}}) {
    SCOPED_TRACE(::testing::Message() << c.window.x << " x " << c.window.y << " " << c.name);
    pennox::Harness phone{c.window};
    theme::apply_theme(phone.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    phone.ctx().set_record_shapes(true);
    app.document->parts[0].features.back().name = c.name;
    phone.frames(4, [&](Ui& root) { shown = tablet_feature_panel(app, root); });
    ASSERT_TRUE(shown);
    const pennox::WidgetInfo* panel = phone.widget("panel", "tablet-feature");
    const pennox::WidgetInfo* title = phone.widget("label", "tablet-feature-title");
    const pennox::WidgetInfo* ok = phone.widget("button", "feature-ok");
    const pennox::WidgetInfo* discard = phone.widget("button", "feature-discard");
    const pennox::WidgetInfo* edges = phone.widget("button", "feature-selected-edges");
    ASSERT_TRUE(panel && title && ok && discard && edges);
    const auto texts = phone.shapes(ShapeKind::Text);
    EXPECT_TRUE(std::ranges::any_of(texts, [&](const pennox::Shape& t) {
      return t.text == c.name && t.rect.x0 >= title->rect.x0 - 0.5f && t.rect.x1 <= title->rect.x1 + 0.5f;
    })) << "the name drawn whole";
    EXPECT_GE(title->rect.x0, panel->rect.x0);
    EXPECT_LE(title->rect.x1, std::min(ok->rect.x0, discard->rect.x0)) << "left of both buttons";
    const auto overlaps = [](const Rect& a, const Rect& b) {
      return a.x0 < b.x1 - 0.5f && b.x0 < a.x1 - 0.5f && a.y0 < b.y1 - 0.5f && b.y0 < a.y1 - 0.5f;
    };
    EXPECT_FALSE(overlaps(ok->rect, discard->rect));
    for (const pennox::WidgetInfo* b : {ok, discard}) {
      EXPECT_FLOAT_EQ(b->rect.width(), 48.0f);
      EXPECT_LE(b->rect.x1, panel->rect.x1 - 8.0f + 0.5f);
      EXPECT_LT(b->rect.y1, edges->rect.y0) << "the rows start under the header";
    }
    EXPECT_LT(title->rect.y1, edges->rect.y0);
    if (c.one_row) {
      EXPECT_FLOAT_EQ(ok->rect.y0, discard->rect.y0) << "side by side";
      EXPECT_NEAR(title->rect.center().y, ok->rect.center().y, 1.0f);
    } else {
      EXPECT_FLOAT_EQ(ok->rect.x0, discard->rect.x0) << "one over the other";
      EXPECT_LT(ok->rect.y1, discard->rect.y0);
      EXPECT_NEAR(title->rect.center().y, discard->rect.center().y, 4.0f) << "the name beside the lower button";
    }
  }
}

// On a phone (400 wide, the panel 200) the panel is laid out for its width: the name ends before the two
// buttons, labels stand over their fields rather than under them, and no text runs past the panel's edge.
TEST_F(TabletFeaturePanel, OnAPhoneNothingIsDrawnOverAnotherOrPastTheEdge) {
  i18n::LanguageScope english(true);
  pennox::Harness phone{{400.0f, 800.0f}};
  theme::apply_theme(phone.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  phone.ctx().set_record_shapes(true);
  app.document->parts[0].features.back().name = "Conge1 of the upper flange";
  phone.frames(4, [&](Ui& root) { shown = tablet_feature_panel(app, root); });
  ASSERT_TRUE(shown);
  const pennox::WidgetInfo* panel = phone.widget("panel", "tablet-feature");
  const pennox::WidgetInfo* title = phone.widget("label", "tablet-feature-title");
  const pennox::WidgetInfo* discard = phone.widget("button", "feature-discard");
  const pennox::WidgetInfo* name = phone.widget("text-field", "feature-name:3");
  ASSERT_TRUE(panel && title && discard && name);
  EXPECT_FLOAT_EQ(panel->rect.width(), 200.0f);
  EXPECT_LE(title->rect.x1, discard->rect.x0) << "the title clear of the discard button";
  const auto overlaps = [](const Rect& a, const Rect& b) {
    return a.x0 < b.x1 - 0.5f && b.x0 < a.x1 - 0.5f && a.y0 < b.y1 - 0.5f && b.y0 < a.y1 - 0.5f;
  };
  std::vector<pennox::Shape> texts = phone.shapes(ShapeKind::Text);
  bool label_seen = false;
  for (const pennox::Shape& t : texts) {
    if (t.rect.x0 < panel->rect.x0 || t.rect.y0 < panel->rect.y0) continue;  // the view's side of the window
    EXPECT_LE(t.rect.x1, panel->rect.x1 + 0.5f) << t.text;
    if (t.text == "Name") {
      label_seen = true;
      EXPECT_FALSE(overlaps(t.rect, name->rect)) << "the Name label under its field";
    }
  }
  EXPECT_TRUE(label_seen) << "the Name label drawn whole";
  // Each chip holds its two lines, and the chips do not cover the rows under them.
  std::vector<Rect> chips;
  for (const pennox::WidgetInfo& w : phone.ctx().widgets())
    if (w.role == "chip") chips.push_back(w.rect);
  ASSERT_FALSE(chips.empty());
  for (const Rect& c : chips) {
    EXPECT_LE(c.x1, panel->rect.x1);
    EXPECT_LE(c.y1, name->rect.y0) << "the chips above the Name row";
    for (const pennox::Shape& t : texts) {
      if (t.rect.x0 >= c.x0 && t.rect.x1 <= c.x1 && t.rect.y0 >= c.y0 - 0.5f && t.rect.y0 < c.y1) {
        EXPECT_LE(t.rect.y1, c.y1 + 0.5f) << t.text << " inside its chip";
      }
    }
  }

  // The extrusion's side and operation choices, too wide for one row there, keep inside the panel and end
  // where the rows' fields end (the name field's right end), each option taken by one tap.
  app.selected_feature = doc::FeatureId{2};
  app::follow_selected_feature(app);
  phone.frames(4, [&](Ui& root) { shown = tablet_feature_panel(app, root); });
  ASSERT_TRUE(shown);
  const pennox::WidgetInfo* field = phone.widget("text-field", "feature-name:2");
  ASSERT_TRUE(field);
  const Rect rows{phone.widget("panel", "tablet-feature")->rect.x0, 0.0f, field->rect.x1, 0.0f};
  int segments = 0;
  for (const pennox::WidgetInfo& w : phone.ctx().widgets())
    if (w.role == "segment") {
      ++segments;
      EXPECT_GE(w.rect.x0, rows.x0 - 0.5f) << w.label;
      EXPECT_LE(w.rect.x1, rows.x1 + 0.5f) << w.label;
    }
  EXPECT_EQ(segments, 8) << "four sides and four operations";
  const auto extent = [&] {
    return std::get<fk::Extrude>(doc::find_feature(app.document->parts[0], doc::FeatureId{2})->kind).value.extent;
  };
  for (const auto& [label, side] : {std::pair{"2 sides", doc::Extent::TwoSides}, {"Sym.", doc::Extent::Symmetric}}) {
    const pennox::WidgetInfo* segment = phone.widget("segment", label);
    ASSERT_TRUE(segment) << label;
    phone.click(segment->rect.center());
    phone.frames(3, [&](Ui& root) { shown = tablet_feature_panel(app, root); });
    EXPECT_EQ(extent(), side) << label;
  }
}

}  // namespace
}  // namespace vx::gui::menus
