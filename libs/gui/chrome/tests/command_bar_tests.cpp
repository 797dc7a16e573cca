/*
 * Drives the command bar, the File menu's rows and the status line inside a test harness, with a
 * fresh app state for each scenario. A scenario sets the state, draws some frames, sends pointer
 * input, draws again, then looks at the registered widgets, the painted text shapes or the app
 * state itself. Buttons are looked up by their icon name, so those lookups do not depend on the
 * language. The language is shared between scenarios, which is why the tests set it before they
 * draw.
 */
#include "gui/chrome/command_bar.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <tuple>
#include <vector>

#include "imgui.h"

#include "app/assembly/assembly_actions.hpp"
#include "app/documents/file_actions.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "drawn_frame.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

using pennox::Ui;

// The plain import button of a part's bar opens the import dialog at once.
TEST(CommandBar, TheImportButtonOpensTheImportDialog) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{1280.0f, 200.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const auto draw = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui bar = root.child(root.max_rect(), pennox::Layout::row());
      command_bar(app, bar);
    });
  };
  // A widget can be found only after a frame has registered it, so the bar is drawn before the
  // lookup and the click.
  draw(2);
  const auto* import = h.widget("button", "download");
  ASSERT_TRUE(import);
  // Checked closed first, so that the open dialog below can only come from the click.
  EXPECT_FALSE(app.files->dialog);
  h.click(import->rect.center());
  draw(2);
  EXPECT_TRUE(app.files->dialog);
}

// The File menu's rows hint in the secondary text colour: the import's formats, a command's shortcut.
TEST(CommandBar, TheFileMenuHintsAreInTheSecondaryTextColour) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{400.0f, 1000.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  // The menu's contents are drawn straight into a column, so no button has to be clicked to open
  // them.
  h.frames(2, [&](Ui& root) {
    Ui menu = root.child(root.max_rect(), pennox::Layout::column());
    (void)file_menu_contents(app, menu);
  });
  const theme::Palette& p = theme::active_palette();
  // Matches a whole text shape: a hint painted in two pieces, or in another colour, is not found.
  const auto painted = [&](std::string_view text, pennox::Color colour) {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text, colour))
      if (shape.text == text) return true;
    return false;
  };
  EXPECT_TRUE(painted("STEP \u00B7 IGES \u00B7 STL", p.text_secondary()));
  // Together with the line above, this also needs the two colours to differ in the Paper theme:
  // were they equal, one of the two checks would fail.
  EXPECT_FALSE(painted("STEP \u00B7 IGES \u00B7 STL", p.text_muted()));
  EXPECT_TRUE(painted("Ctrl O", p.text_secondary()));
}

using testing::drawn;
using testing::registered;
using testing::Registered;

// A harness and its app state kept together, so that each case starts from a bar no earlier case
// has touched. The bar fills only the top 40 points of a window 200 high, which leaves room below
// it to rest the pointer.
struct Bar {
  pennox::Harness h{{1280.0f, 200.0f}};
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  Bar() { theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper}); }
  void draw(int n) {
    h.frames(n, [&](Ui& root) {
      Ui bar = root.child({0.0f, 0.0f, 1280.0f, 40.0f}, pennox::Layout::row());
      command_bar(app, bar);
    });
  }
  bool painted(std::string_view text, pennox::Color colour) {
    for (const pennox::Shape& shape : h.shapes(pennox::ShapeKind::Text, colour))
      if (shape.text == text) return true;
    return false;
  }
};

// The bar at rest is given again from its record as it was drawn; each change of what it reads, the
// pointer over it, a button held or the File menu open draws it again and shows the change in every
// frame after.
TEST(CommandBar, AtRestItIsGivenAgainAndEachChangeDrawsItAgain) {
  i18n::LanguageScope english(true);
  {
    Bar t;
    t.h.move({600.0f, 150.0f});  // below the bar
    t.draw(4);
    // Both records are needed: the hash covers the vertices, indices and draw commands, while the
    // list covers ids, labels, rectangles and flags, which a frame could lose while looking the
    // same.
    const std::uint64_t live = drawn(t.h.ctx());
    const std::vector<Registered> widgets = registered(t.h.ctx());
    for (int i = 0; i < 3; ++i) {
      // One frame at a time, so that a single differing frame is not hidden by the next one.
      t.draw(1);
      EXPECT_EQ(drawn(t.h.ctx()), live) << i;
      EXPECT_EQ(registered(t.h.ctx()), widgets) << i;
    }
  }
  // One row of the table: `what` names the case in a failure message, `make` applies the change to
  // a settled bar, and `shown` must be false before it and true after it.
  struct Change {
    const char* what;
    std::function<void(Bar&)> make;
    std::function<bool(Bar&)> shown;
  };
  // Gives null when no such button is registered, hence the guards in the `shown` functions.
  const auto button = [](Bar& t, std::string_view icon) { return t.h.widget("button", icon); };
  const std::vector<Change> changes{
      {"mode", [](Bar& t) { t.app.edit_mode = app::EditMode::Drawing; },
       [&](Bar& t) { return button(t, "file-down") && button(t, "file-down")->enabled; }},
      {"language", [](Bar&) { i18n::set_english(false); },
       [](Bar& t) { return t.painted("Fichier", theme::active_palette().text()); }},
      {"theme", [](Bar& t) { theme::apply_theme(t.h.ctx(), theme::Settings{theme::ThemeChoice::Night}); },
       [](Bar& t) {
         // Names the Night palette rather than the active one: before the change "File" is already
         // painted in the active text colour, so `shown` would be true too early.
         return t.painted("File", theme::palette(theme::palette_index_for(theme::ThemeChoice::Night)).text());
       }},
      {"pointer over it", [&](Bar& t) { t.h.move(button(t, "download")->rect.center()); },
       [](Bar& t) { return t.h.widget("tooltip", "Import (STEP, IGES, STL)") != nullptr; }},
      {"a button held",
       [&](Bar& t) {
         // The press is not followed by a release, so the button stays held through the frames
         // checked.
         t.h.move(button(t, "download")->rect.center());
         t.h.press();
       },
       [&](Bar& t) { return button(t, "download") && button(t, "download")->held; }},
      {"the File menu open",
       [&](Bar& t) {
         t.h.click(button(t, "file-menu")->rect.center());
         // The click is handled while the pointer is still on the button. The pointer then leaves
         // the bar, so that the open menu is what is tested and not the hover.
         t.draw(2);
         t.h.move({600.0f, 150.0f});
       },
       [](Bar& t) {
         for (const pennox::WidgetInfo& w : t.h.ctx().widgets())
           if (w.role == "menu_item") return true;
         return false;
       }},
  };
  for (const Change& change : changes) {
    // The language case leaves French set, and later cases look for English text. The theme needs
    // no such reset, since the constructor of Bar applies Paper again.
    i18n::set_english(true);
    Bar t;
    t.h.move({600.0f, 150.0f});
    t.draw(4);
    ASSERT_FALSE(change.shown(t)) << change.what;
    change.make(t);
    // The first frame shows that the change is picked up at once, the next two that an older
    // picture does not come back.
    for (int i = 0; i < 3; ++i) {
      t.draw(1);
      EXPECT_TRUE(change.shown(t)) << change.what << ", frame " << i;
    }
  }
}

// In the drawing workspace the bar's Export opens the drawing's export dialog on PDF.
TEST(CommandBar, ExportInADrawingOpensTheDrawingExportOnPdf) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{1280.0f, 200.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  app.edit_mode = app::EditMode::Drawing;
  const auto draw = [&](int n) {
    h.frames(n, [&](Ui& root) {
      Ui bar = root.child(root.max_rect(), pennox::Layout::row());
      command_bar(app, bar);
    });
  };
  draw(2);
  const auto* exporting = h.widget("button", "file-down");
  ASSERT_TRUE(exporting);
  h.click(exporting->rect.center());
  draw(2);
  // Stops the test here when no dialog opened, since the lines below read through it.
  ASSERT_TRUE(app.files->dialog);
  EXPECT_EQ(app.files->dialog->purpose, app::DialogPurpose::DrawingExport);
  EXPECT_EQ(app.files->dialog->argument, static_cast<std::uint64_t>(app::DrawingExportFormat::Pdf));
}

// The status line of the editing context: the 3D sketch's own text in its kind's colour, which no timer
// takes away, and the assembly's line in the Assembly workspace.
TEST(StatusLine, TheThreeDSketchAndTheAssemblyShowTheirOwnLine) {
  i18n::LanguageScope english(true);
  pennox::Harness h{{1280.0f, 60.0f}};
  theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  const auto draw = [&] {
    h.frames(2, [&](Ui& root) {
      Ui row = root.child(root.max_rect(), pennox::Layout::row());
      editor_status_text(app, row);
    });
  };
  app.edit_mode = app::EditMode::Sketch3d;
  app.sketch3d->status = "Click the first point";
  app.sketch3d->status_kind = app::StatusKind::Warn;
  // Time passes between setting the text and drawing it, so a line that lasted less than ten
  // seconds would be gone.
  h.advance(std::chrono::seconds(10));
  draw();
  const auto* line = h.widget("status-line", "Click the first point");
  ASSERT_TRUE(line);
  // The lookup above proves the line is registered; this loop proves its text is painted in the
  // warning colour.
  bool warned = false;
  for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text))
    warned = warned || (s.text == "Click the first point" && s.color == theme::active_palette().warning());
  EXPECT_TRUE(warned);

  // The sketch's status is still set, so the line must follow the editing mode and not the last
  // text written.
  app.edit_mode = app::EditMode::Assembly;
  draw();
  const auto [hint, kind] = app::assembly_hint(app);
  // An empty hint would make the lookup below prove nothing.
  ASSERT_FALSE(hint.empty());
  EXPECT_TRUE(h.widget("status-line", hint));
}

}  // namespace
}  // namespace vx::gui::chrome
