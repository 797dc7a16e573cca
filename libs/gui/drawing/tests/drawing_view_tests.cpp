// The drawing canvas in the toolkit's harness: the dimensions drawn from their kept screen shapes follow
// the pan, the zoom, the canvas's place, the palette and the language.
#include "gui/drawing/drawing_view.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::drawing {
namespace {

// Two centre marks 10.5 mm apart on a view and the horizontal dimension between them, the canvas at
// `offset` in a 1000 × 700 harness.
struct Canvas {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  pennox::Harness h{{1000.0f, 700.0f}};
  float offset = 0.0f;

  Canvas() {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    app::new_drawing(app);
    app.drawing->arrangement_pending = false;
    doc::Drawing copy = app.document->drawings[0];
    doc::Sheet& sheet = copy.sheets[0];
    sheet.views.clear();
    const std::uint32_t view = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Front}, {50, 50}, 1);
    sheet.annotations.push_back({1, view, doc::annotation_kind::CenterMark{{0, 0}, 2.0, {}}});
    sheet.annotations.push_back({2, view, doc::annotation_kind::CenterMark{{10.5, 0}, 2.0, {}}});
    doc::Dimension d;
    d.id = 1;
    d.view = view;
    d.kind = doc::DimKind::Horizontal;
    d.precision = 2;
    d.refs = {doc::DimRef{{}, doc::dim_target::Annotation{1}}, doc::DimRef{{}, doc::dim_target::Annotation{2}}};
    d.at = {5, 10};
    sheet.dimensions.push_back(std::move(d));
    EXPECT_TRUE(app::commit_drawing_change(app, std::move(copy), "marks", false));
  }
  // The dimension's text as the last frame drew it.
  std::optional<pennox::Shape> text() {
    h.frame([&](pennox::Ui& root) {
      const pennox::Rect r = root.max_rect();
      pennox::Ui canvas = root.child({r.x0 + offset, r.y0, r.x0 + offset + 900.0f, r.y0 + 600.0f}, pennox::Layout::column());
      drawing_workspace_view(app, canvas);
    });
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
      if (s.text == "10.5" || s.text == "10,5") return s;
    return std::nullopt;
  }
};

TEST(DrawingView, KeptDimensionsFollowThePanZoomPlacePaletteAndLanguage) {
  i18n::LanguageScope english(true);
  Canvas c;
  c.text();  // fits the sheet
  c.text();  // the fonts of that zoom are made
  const std::optional<pennox::Shape> first = c.text();
  ASSERT_TRUE(first);
  EXPECT_EQ(c.text()->rect, first->rect) << "a steady frame draws the same";

  c.app.drawing->pan[0] += 20.0f;
  EXPECT_FLOAT_EQ(c.text()->rect.x0, first->rect.x0 + 20.0f) << "pan";
  c.offset = 30.0f;
  EXPECT_FLOAT_EQ(c.text()->rect.x0, first->rect.x0 + 50.0f) << "the canvas's place";
  c.app.drawing->zoom *= 2.0f;
  c.text();
  EXPECT_GT(c.text()->font.size, first->font.size) << "zoom";

  c.app.drawing->selection.dimension = 1;
  c.text();
  const pennox::Color paper_accent = c.text()->color;
  EXPECT_NE(paper_accent, first->color) << "selection";
  theme::apply_theme(c.h.ctx(), theme::Settings{theme::ThemeChoice::Night});
  const pennox::Color night_accent = theme::active_palette().accent();
  ASSERT_NE(night_accent, paper_accent) << "the palettes' accents differ: the case shows no fault";
  c.text();  // the theme's fonts are made again
  EXPECT_EQ(c.text()->color, night_accent) << "palette";

  i18n::LanguageScope french(false);
  EXPECT_EQ(c.text()->text, "10,5") << "language";
}

}  // namespace
}  // namespace vx::gui::drawing
