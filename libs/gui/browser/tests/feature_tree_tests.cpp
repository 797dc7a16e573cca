#include <gtest/gtest.h>

#include <string>

#include "app/start/app_start.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/records/settings_records.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/browser/feature_tree.hpp"
#include "gui/kit/tree_row.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::browser {
namespace {

using pennox::Rect;
using pennox::Ui;

TEST(TreeRow, PlacesByDepth) {
  const kit::TreeRowPlaces two = kit::tree_row_places(100, 2);
  EXPECT_EQ(two.chevron, 132);
  EXPECT_EQ(two.eye, 148);
  EXPECT_EQ(two.icon, 168);
  EXPECT_EQ(two.label, 188);
  EXPECT_EQ(kit::tree_row_places(0, 0).label, 60);
}

struct Tree {
  pennox::Harness h;
  app::AppState app;
  Rect pane{20, 40, 292, 700};
  Tree() : app(make()) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    draw();
    draw();
  }
  static app::AppState make() {
    doc::Document d = doc::new_document();
    d.parts[0] = features::testing::plate();
    d.parts[0].name = "Plate";
    return app::init_app_state(doc::Settings{}, std::move(d));
  }
  void draw() {
    h.frame([&](Ui& root) {
      Ui pane_ui = root.child(pane, pennox::Layout::column());
      feature_tree_view(app, pane_ui);
    });
  }
  const pennox::WidgetInfo* row(std::string_view id) const { return h.widget("tree-row", id); }
  void click(const pennox::WidgetInfo* w) {
    ASSERT_TRUE(w);
    h.click(w->rect.center());
    draw();
    draw();  // the click lands here; its action is applied after this frame's rows
    draw();
  }
};

TEST(FeatureTree, RowsClicksAndEyes) {
  i18n::LanguageScope english(true);
  Tree t;
  const auto* root = t.row("p0");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->rect.x0, t.pane.x0);
  EXPECT_EQ(root->rect.height(), kit::kTreeRowHeight);
  const auto* sketch = t.row("p0/f1");
  const auto* extrude = t.row("p0/f2");
  ASSERT_TRUE(sketch && extrude);
  EXPECT_EQ(extrude->rect.y0, sketch->rect.y1);
  // The sketch has an eye, closed: the extrusion uses it; the extrusion has none.
  const auto* eye = t.h.widget("tree-eye", "p0/f1");
  ASSERT_TRUE(eye);
  EXPECT_FALSE(eye->selected);
  EXPECT_FALSE(t.h.widget("tree-eye", "p0/f2"));
  EXPECT_EQ(eye->rect.x0, kit::tree_row_places(t.pane.x0, 1).eye - 3.0f);  // hit square grown by 3

  t.click(extrude);
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{2});
  EXPECT_TRUE(t.row("p0/f2")->selected);
  t.click(t.h.widget("tree-eye", "p0/f1"));
  EXPECT_TRUE(t.app.tree_view->toggled.contains({0, 1}));
  EXPECT_EQ(t.app.selected_feature, doc::FeatureId{2});  // the eye is not a click on the row
  EXPECT_TRUE(t.h.widget("tree-eye", "p0/f1")->selected);

  // The root row closes and opens the part.
  t.click(t.row("p0"));
  EXPECT_FALSE(t.row("p0/f1"));
  t.click(t.h.widget("tree-chevron", "p0"));
  EXPECT_TRUE(t.row("p0/f1"));
  EXPECT_TRUE(t.app.tree_view->flipped.empty());
}

TEST(FeatureTree, SuppressedFeatureShowsItsBadgeAndALongNameIsCut) {
  i18n::LanguageScope english(true);
  Tree t;
  doc::Feature f = *doc::find_feature(t.app.document->parts[0], doc::FeatureId{2});
  f.suppressed = true;
  f.name = std::string(200, 'W');
  t.app.document->parts[0].features[1] = f;
  t.draw();
  t.draw();
  bool badge = false, cut = false;
  for (const pennox::Shape& s : t.h.shapes(pennox::ShapeKind::Text)) {
    if (s.text == "supp.") badge = true;
    if (s.text.starts_with("WWW") && s.text.ends_with("…")) {
      cut = true;
      EXPECT_LE(s.rect.x1, t.pane.x1);
    }
  }
  EXPECT_TRUE(badge);
  EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace vx::browser
