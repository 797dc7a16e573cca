#include "gui/interaction/analysis_panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/edit/edits.hpp"
#include "app/interaction/analysis_state.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Ui;

struct Panel {
  pennox::Harness h{{320.0f, 700.0f}};
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  Panel() {
    i18n::UI_ENGLISH.store(1);
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  }
  ~Panel() { i18n::UI_ENGLISH.store(0); }
  void draw(int n = 2) {
    h.frames(n, [&](Ui& root) {
      Ui column = root.child(root.max_rect(), pennox::Layout::column());
      analysis_panel(app, column);
    });
  }
  // Whether a text of that content was painted in that colour in the last frame.
  bool painted(std::string_view text, pennox::Color colour) {
    return std::ranges::any_of(h.shapes(pennox::ShapeKind::Text),
                               [&](const pennox::Shape& s) { return s.text == text && s.color == colour; });
  }
  void click(std::string_view role, std::string_view label) {
    draw();
    const auto* w = h.widget(role, label);
    ASSERT_TRUE(w) << label;
    h.click({w->rect.x0 + 4, (w->rect.y0 + w->rect.y1) / 2});
    draw(3);
  }
};

TEST(AnalysisPanel, TheSectionBlockPicksInTheViewAndCloses) {
  Panel t;
  t.h.ctx().set_record_shapes(true);
  const theme::Palette& pal = theme::active_palette();
  t.draw();
  EXPECT_FALSE(t.h.widget("button", "section-close"));  // no section, no block
  t.app.section.plane = doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}};
  t.app.section.offset = 3;
  t.draw();
  EXPECT_TRUE(t.h.widget("drop-down", "section-plane"));
  EXPECT_TRUE(t.h.widget("section-pick", "off"));
  // The line under the toggle: muted while nothing is picked, the accent while picking; the offset's
  // label in the secondary text colour.
  EXPECT_TRUE(t.painted("Pick in the view", pal.text_muted()));
  EXPECT_TRUE(t.painted("Offset", pal.text_secondary()));
  // Without a model the plane resolves all the same: no callout.
  t.click("section-pick", "off");
  EXPECT_TRUE(t.app.commands.plane_pick && t.app.commands.plane_pick_for_section);
  EXPECT_TRUE(t.h.widget("section-pick", "on"));
  EXPECT_TRUE(t.painted("Click a plane or a planar face", pal.accent()));
  EXPECT_EQ(t.app.section.offset, 3);
  // Closing while the pick is on ends the pick too.
  t.click("button", "section-close");
  EXPECT_FALSE(t.app.section.plane);
  EXPECT_FALSE(t.app.commands.plane_pick || t.app.commands.plane_pick_for_section);
  t.draw();
  EXPECT_FALSE(t.h.widget("button", "section-close"));
}

TEST(AnalysisPanel, TheOffsetFieldDragsTheCutByTheModelsDepthIn400Points) {
  Panel t;
  t.app.section.plane = doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}};
  t.app.section.offset = 3;
  const auto [lo, hi] = app::section_offset_range(t.app);
  const double per_point = std::max(hi - lo, 1.0) / 400.0;
  t.draw();
  const auto* label = t.h.widget("drag-field", "section-offset");
  ASSERT_TRUE(label);
  EXPECT_FALSE(t.h.widget("drag-label", "section-offset"));
  const pennox::Vec2 at{label->rect.x0 + 4, (label->rect.y0 + label->rect.y1) / 2};
  t.h.move(at);
  t.h.press();
  t.draw(2);
  t.h.move({at.x + 40, at.y});
  t.draw(2);
  t.h.release();
  t.draw(2);
  EXPECT_NEAR(t.app.section.offset, 3 + 40 * per_point, 1e-9);
}

TEST(AnalysisPanel, CurvatureLegendAndTheDraftsAngleAndDirection) {
  Panel t;
  t.app.surface_analysis = app::SurfaceAnalysis{};
  t.draw();
  EXPECT_TRUE(t.h.widget("legend", "Flat"));
  EXPECT_TRUE(t.h.widget("legend", "Strongly curved"));
  t.app.surface_analysis->kind = app::AnalysisKind::Draft;
  t.draw();
  EXPECT_TRUE(t.h.widget("drop-down", "draft-pull"));
  t.h.ctx().set_record_shapes(true);
  t.draw();
  EXPECT_TRUE(t.painted("Min angle (deg)", theme::active_palette().text_secondary()));
  EXPECT_TRUE(t.h.widget("legend", "Draft \u2265 1.0\u00B0"));
  EXPECT_TRUE(t.h.widget("legend", "Undercut"));
  EXPECT_TRUE(app::analysis_direction_found(t.app));
  // A pull plane gone from the part: not found.
  t.app.surface_analysis->reference = doc::plane_ref::Datum{doc::FeatureId{99}};
  EXPECT_FALSE(app::analysis_direction_found(t.app));
  app::set_draft_min_angle(t.app, 120);
  EXPECT_EQ(t.app.surface_analysis->min_angle, 89);
  app::set_draft_min_angle(t.app, -3);
  EXPECT_EQ(t.app.surface_analysis->min_angle, 0);
  t.click("button", "analysis-close");
  EXPECT_FALSE(t.app.surface_analysis);
}

// Each legend entry: a 12-point swatch in its linear colour sRGB-encoded, as the view shows the model, and
// its label in the secondary text colour.
TEST(AnalysisPanel, LegendSwatchesAreSrgbEncodedAndTheirLabelsSecondary) {
  Panel t;
  t.h.ctx().set_record_shapes(true);
  t.app.surface_analysis = app::SurfaceAnalysis{};
  struct Case {
    app::AnalysisKind kind;
    const char* label;
    pennox::Color swatch;
  };
  for (const Case& c : {Case{app::AnalysisKind::Curvature, "Flat", {108, 149, 237, 255}},
                        Case{app::AnalysisKind::Curvature, "Strongly curved", {243, 124, 108, 255}},
                        Case{app::AnalysisKind::Draft, "Undercut", {231, 111, 105, 255}}}) {
    SCOPED_TRACE(c.label);
    t.app.surface_analysis->kind = c.kind;
    t.draw();
    const pennox::WidgetInfo* entry = t.h.widget("legend", c.label);
    ASSERT_TRUE(entry);
    const auto swatches = t.h.shapes(pennox::ShapeKind::Fill, c.swatch);
    ASSERT_EQ(swatches.size(), 1u);
    EXPECT_FLOAT_EQ(swatches[0].rect.width(), 12.0f);
    EXPECT_LT(swatches[0].rect.x1, entry->rect.x0);
    EXPECT_TRUE(std::ranges::any_of(t.h.shapes(pennox::ShapeKind::Text), [&](const pennox::Shape& s) {
      return s.text == c.label && s.color == theme::active_palette().text_secondary();
    }));
  }
}

TEST(AnalysisPanel, TheOffsetSliderSpansTheRangeAndTheDraftFlips) {
  Panel t;
  t.app.section.plane = doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XZ}};
  t.app.section.offset = 3;
  const auto [lo, hi] = app::section_offset_range(t.app);
  t.draw();
  const auto* slider = t.h.widget("slider", "section-offset-slider");
  ASSERT_TRUE(slider);
  const float y = (slider->rect.y0 + slider->rect.y1) / 2;
  t.h.move({slider->rect.x1 - 1, y});
  t.h.press();
  t.draw(2);
  EXPECT_EQ(t.app.section.offset, std::max(hi, 0.0));
  t.h.move({slider->rect.x0 - 30, y});  // dragged past the left end
  t.draw(2);
  t.h.release();
  t.draw(2);
  EXPECT_EQ(t.app.section.offset, std::min(lo, 0.0));

  t.app.surface_analysis = app::SurfaceAnalysis{};
  t.app.surface_analysis->kind = app::AnalysisKind::Draft;
  t.click("check-box", "draft-flip");
  EXPECT_TRUE(t.app.surface_analysis->flip_pull);
}

// A section plane or a pull plane the model no longer has stays chosen and says so, in either language; the
// curvature never asks for a direction.
TEST(AnalysisPanel, PlanesNotFoundSaySoInBothLanguages) {
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english);
    Panel t;
    i18n::UI_ENGLISH.store(english ? 1 : 0);
    t.app.section.plane = doc::PlaneRef{doc::plane_ref::Datum{doc::FeatureId{99}}};
    t.app.surface_analysis = app::SurfaceAnalysis{};
    t.draw();
    const std::string plane = english ? "Plane not found in the current model" : "Plan introuvable dans le modele courant";
    const std::string direction =
        english ? "Direction not found in the current model" : "Direction introuvable dans le modele courant";
    EXPECT_TRUE(t.h.widget("callout", plane));
    EXPECT_FALSE(t.h.widget("callout", direction));  // curvature
    EXPECT_TRUE(t.h.widget("drop-down", "section-plane"));
    t.app.surface_analysis->kind = app::AnalysisKind::Draft;
    t.app.surface_analysis->reference = doc::plane_ref::Datum{doc::FeatureId{99}};
    t.draw();
    EXPECT_TRUE(t.h.widget("callout", direction));
    // A base plane is always there.
    t.app.section.plane = doc::PlaneRef{doc::plane_ref::Base{doc::BasePlane::XY}};
    t.app.surface_analysis->reference = doc::plane_ref::Base{doc::BasePlane::XY};
    t.draw();
    EXPECT_FALSE(t.h.widget("callout", plane));
    EXPECT_FALSE(t.h.widget("callout", direction));
  }
}

// The grid edits a copy of the part's texts; typing in bursts over several frames writes them as one undo step that
// leaves the other texts alone, and undoing it brings the part back.
TEST(AnalysisPanel, ThePartPropertiesGridWritesTheTypingAsOneStep) {
  Panel t;
  t.app.document->parts[0].properties.designation = "Bracket";
  t.draw();
  const auto* designation = t.h.widget("text-field", "part-properties/0");
  const auto* reference = t.h.widget("text-field", "part-properties/1");
  ASSERT_TRUE(designation && reference && t.h.widget("text-field", "part-properties/3"));
  const std::size_t before = t.app.journal->done.size();
  t.h.click(reference->rect.center());
  t.draw(2);
  EXPECT_EQ(t.app.journal->done.size(), before) << "the focus alone writes nothing";
  t.h.type("PN");
  t.draw(2);
  t.h.type("-7");
  t.draw(2);
  EXPECT_EQ(t.app.document->parts[0].properties.reference, "PN-7");
  EXPECT_EQ(t.app.document->parts[0].properties.designation, "Bracket") << "the copy starts from the part";
  EXPECT_EQ(t.app.journal->done.size(), before + 1);
  app::undo(t.app);
  EXPECT_EQ(t.app.document->parts[0].properties.reference, "");
  EXPECT_EQ(t.app.document->parts[0].properties.designation, "Bracket");
}

}  // namespace
}  // namespace vx::gui::interaction
