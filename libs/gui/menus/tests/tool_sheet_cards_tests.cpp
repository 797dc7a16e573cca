// The tablet's "All tools" sheet in the toolkit's harness: each card's name and hint keep to the text
// column beside the tile, short of the star, and inside the card.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/tool_sheet.hpp"
#include "doc-model/document/document.hpp"
#include "gui/menus/tablet.hpp"
#include "jobs/thread.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::menus {
namespace {

using namespace std::chrono_literals;
using pennox::ShapeKind;

// A hint wider than its column wraps to the lines the card has under the name; a short one stays whole.
// Both languages, every category, at the two tablet widths.
TEST(ToolSheetCards, HintsWrapOrEndWithAnEllipsisInsideTheirCard) {
  struct Case {
    bool english;
    float width, height;
  };
  for (const Case c : {Case{false, 1024, 768}, Case{true, 1024, 768}, Case{false, 768, 1024}, Case{true, 768, 1024}}) {
    SCOPED_TRACE((c.english ? "English at " : "French at ") + std::to_string(c.width));
    i18n::LanguageScope language(c.english);
    // The cache keeps using `uploads`, so it is declared after it and destroyed before it.
    pennox::NumberedUploads uploads;
    pennox::TextureCache cache{uploads};
    pennox::install_texture_cache(&cache);
    {
      // The harness and the app live in this inner block so that both are gone before the threads
      // are waited for and the texture cache is uninstalled below.
      pennox::Harness h{{c.width, c.height}};
      theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
      h.ctx().set_record_shapes(true);
      app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
      app.touch_layouts = true;
      app.menus->tool_sheet_open = true;
      std::size_t wrapped = 0, whole = 0;
      for (std::uint8_t category = 0; category < 5; ++category) {
        app.menus->tool_category = category;
        h.frames(3, [&](pennox::Ui& root) { tablet_overlays(app, root.ctx()); });
        // If the sheet had closed itself while drawing, the checks below would have no cards to
        // look at.
        ASSERT_TRUE(app.menus->tool_sheet_open);
        std::vector<pennox::Rect> cards;
        for (const pennox::WidgetInfo& w : h.ctx().widgets())
          if (w.role == "tool-card") cards.push_back(w.rect);
        ASSERT_FALSE(cards.empty()) << "category " << int(category);
        // Hints are told from names by colour: a hint is drawn in the muted text colour, a name is
        // not.
        const std::vector<pennox::Shape> hints = h.shapes(ShapeKind::Text, theme::active_palette().text_muted());
        const std::vector<pennox::Shape> all = h.shapes(ShapeKind::Text);
        for (const pennox::Rect& card : cards) {
          std::vector<pennox::Shape> lines;
          for (const pennox::Shape& s : all) {
            // Text belongs to this card when it starts at the text column, 72 in from the card's
            // left edge, and its middle lies within the card's height. For a card at x 24, that is
            // text starting between 95.5 and 96.5.
            if (std::abs(s.rect.x0 - (card.x0 + 72.0f)) > 0.5f || s.rect.center().y < card.y0 ||
                s.rect.center().y > card.y1)
              continue;
            EXPECT_LE(s.rect.x1, card.x1 - 32.0f + 0.5f) << s.text << ": short of the star";
            EXPECT_LE(s.rect.y1, card.y1 + 0.5f) << s.text;
            // Both lists hold copies of shapes, so a hint is recognised by equal rectangle and
            // text. Walking `all` keeps the lines in the order drawn, which the check of
            // successive lines below relies on.
            for (const pennox::Shape& hint : hints)
              if (hint.rect == s.rect && hint.text == s.text) lines.push_back(s);
          }
          if (lines.size() > 1) ++wrapped;
          // A hint cut on its only line counts neither as wrapped nor as whole.
          if (lines.size() == 1 && !lines.front().text.ends_with("…")) ++whole;
          for (std::size_t k = 1; k < lines.size(); ++k)
            EXPECT_GE(lines[k].rect.y0, lines[k - 1].rect.y1 - 1.0f) << lines[k].text << ": under the line before";
        }
      }
      // The totals run over all five categories. They also keep the test from passing when the
      // filter above matches no hint at all.
      EXPECT_GT(wrapped, 0u) << "a hint on two lines";
      EXPECT_GT(whole, 0u) << "a hint that fits stays whole";
      // Waits while `app` still exists, since the call needs it.
      app::wait_for_rebuild(app);
    }
    EXPECT_TRUE(jobs::wait_for_threads(30s));
    pennox::install_texture_cache(nullptr);
  }
}

}  // namespace
}  // namespace vx::gui::menus
