#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <imgui.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/commands/workspace_commands.hpp"
#include "app/ribbon/ribbon_workspaces.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "drawn_frame.hpp"
#include "gui/chrome/ribbon_bar.hpp"
#include "gui/chrome/ribbon_frame.hpp"
#include "pennox/assets/embedded.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/theme.hpp"

namespace vx::gui::chrome {
namespace {

namespace ac = app::app_command;
using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;

// The width of a one-line text in the embedded Geist Regular at `size` points, from FreeType's advances:
// the toolkit bakes a size as the font's ascent-to-descent height, each advance snapped to a pixel.
float geist_width(std::string_view text, float size) {
  const auto bytes = assets::embedded_file("fonts/Geist-Regular.ttf");
  EXPECT_TRUE(bytes.has_value());
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes->data()),
                               static_cast<FT_Long>(bytes->size()), 0, &face),
            0);
  const double scale = size / static_cast<double>(face->ascender - face->descender);
  double width = 0.0;
  for (unsigned char c : text) {
    FT_Fixed advance = 0;
    FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
    width += std::round(static_cast<double>(advance) * scale);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return static_cast<float>(width);
}

app::RibbonTool tool(std::string_view icon, std::string_view label, bool enabled = true) {
  return {.icon = icon, .label = std::string(label), .enabled = enabled, .action = app::AppCommand{ac::Fillet{}}};
}

app::RibbonContent ribbon_of(std::vector<app::RibbonGroup> groups, std::string_view key = "Test") {
  return {.key = key, .groups = std::move(groups)};
}

// A ribbon drawn in a strip at the top of the harness's screen, frame after frame.
struct Bar {
  explicit Bar(float width = 1280.0f) : h({width, 400.0f}), width(width) {
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  }
  pennox::Harness h;
  float width;  // the strip's
  RibbonBarSettings settings{};
  float scale = 1.0f;
  std::vector<app::AppCommand> pushed{};
  std::optional<std::vector<std::string>> order{};
  std::optional<float> new_scale{};
  bool reset = false;
  int measured = 0;  // passes that asked for another, in the last frame

  void frame(const app::RibbonContent& content) {
    measured = 0;
    order.reset();
    h.frame([&](Ui& root) {
      publish_ribbon_scale(root.ctx(), ribbon_scale_id(), scale);
      Ui strip = root.child({0.0f, 0.0f, width, ribbon_height(scale, settings.labelled)},
                            pennox::Layout::column());
      RibbonBarAnswer a = ribbon_bar(strip, content, settings);
      pushed.insert(pushed.end(), a.commands.begin(), a.commands.end());
      if (a.order) order = a.order;
      if (a.scale) new_scale = a.scale;
      reset = reset || a.reset_order;
      measured += a.measured ? 1 : 0;
    });
  }
  // Measured, then one frame as it shows.
  void settle(const app::RibbonContent& content) {
    app::RibbonContent warm = content;
    warm.key = "warm-up";
    warm.revision = 0;
    frame(warm);  // the fonts are baked after their first use
    frame(content);
    frame(content);
  }
  Rect rect(std::string_view label) const {
    const pennox::WidgetInfo* w = h.widget("ribbon-tool", label);
    EXPECT_NE(w, nullptr) << label;
    return w != nullptr ? w->rect : Rect{};
  }
  // A click's press and release reach the widgets in two frames.
  void frames_until_released(const app::RibbonContent& content) {
    frame(content);
    frame(content);
  }
  void click(Vec2 at, int button = 0) {
    h.move(at);
    h.ctx().input().mouse_button(button, true, 0);
    h.ctx().input().mouse_button(button, false, 0);
  }
};

app::AppState part_state() { return app::init_app_state(doc::Settings{}, doc::new_document()); }

using testing::drawn;
using testing::registered;
using testing::Registered;

// A content the window would keep: under a revision, with a title menu, a tool menu and a greyed tool.
app::RibbonContent kept_content() {
  app::RibbonGroup g{.title = "Shapes", .tools = {tool("circle", "Circle"), tool("square", "Square")}};
  g.menu = app::RibbonMenu{.rows = {{.label = "Every shape", .icon = "shapes", .command = app::AppCommand{ac::Shell{}}}}};
  g.tools[1].action = app::RibbonMenu{.rows = {{.label = "Square row", .icon = "square", .command = app::AppCommand{ac::Chamfer{}}}}};
  app::RibbonGroup h{.title = "Modify", .tools = {tool("spring", "Coil"), tool("eraser", "Delete face", false)}};
  app::RibbonContent c = ribbon_of({g, h}, "Kept");
  c.revision = 0xC0FFEE;
  return c;
}

// Every tool of the Solid ribbon is as wide as its label in Geist 11 plus 10, at least 54, and 54 high;
// narrowed, the last tools of a group turn 26 x 24, greyed or not, and no two tools overlap.
TEST(RibbonBar, ToolSizesFollowTheirLabels) {
  i18n::LanguageScope english(true);
  const app::AppState app = part_state();
  const app::RibbonContent solid = app::ribbon_content(app);
  Bar wide(2560.0f);
  wide.settle(solid);
  for (const app::RibbonGroup& g : solid.groups)
    for (const app::RibbonTool& t : g.tools) {
      const Rect r = wide.rect(t.label);
      EXPECT_NEAR(r.width(), std::max(geist_width(t.label, 11.0f) + 10.0f, 54.0f), 1.0f) << t.label;
      EXPECT_FLOAT_EQ(r.height(), 54.0f) << t.label;
    }

  for (const float width : {1280.0f, 800.0f}) {
    Bar narrow(width);
    narrow.settle(solid);
    EXPECT_EQ(narrow.measured, 0) << "the frame after the measuring one asks no pass";
    std::vector<Rect> rects;
    bool enabled_compact = false;
    for (const app::RibbonGroup& g : solid.groups) {
      for (const app::RibbonTool& t : g.tools) {
        const Rect r = narrow.rect(t.label);
        const bool compact = r.height() < 30.0f;
        if (compact) {
          EXPECT_TRUE(r.width() == 26.0f && r.height() == 24.0f) << t.label;
        }
        if (t.enabled && compact) enabled_compact = true;
        for (const Rect& o : rects) EXPECT_TRUE(r.intersect(o).empty()) << t.label << " overlaps at " << width;
        rects.push_back(r);
      }
    }
    EXPECT_TRUE(enabled_compact) << width;
  }
}

// The tools that the first sketch enables lay out the same after a restart (a fresh context) as in the
// session where they became enabled under the ribbon.
TEST(RibbonBar, TheSameStateLaysOutTheSameInEverySession) {
  i18n::LanguageScope english(true);
  const app::RibbonContent before = app::ribbon_content(part_state());
  app::RibbonContent after = before;
  for (app::RibbonGroup& g : after.groups)
    for (app::RibbonTool& t : g.tools) t.enabled = true;
  Bar session(1000.0f);
  session.settle(before);
  for (int i = 0; i < 3; ++i) session.frame(after);
  Bar restarted(1000.0f);
  restarted.settle(after);
  bool some_compact = false;
  for (const app::RibbonGroup& g : after.groups)
    for (const app::RibbonTool& t : g.tools) {
      EXPECT_EQ(session.rect(t.label), restarted.rect(t.label)) << t.label;
      some_compact = some_compact || restarted.rect(t.label).height() < 30.0f;
    }
  EXPECT_TRUE(some_compact) << "the ribbon is narrow enough to compact some tools";
}

// A tool greyed or enabled while the ribbon shows (the first sketch enables Extrude, a solve greys Solve)
// moves no tool: narrowed, every tool keeps its place and size, so that a click aimed at one still hits it.
TEST(RibbonBar, ToolsStayWhereTheyAreWhenTheirEnabledStatesChange) {
  i18n::LanguageScope english(true);
  const app::AppState app = part_state();
  const app::RibbonContent solid = app::ribbon_content(app);
  Bar bar(1000.0f);
  bar.settle(solid);
  std::vector<std::pair<std::string, Rect>> before;
  bool some_compact = false;
  for (const app::RibbonGroup& g : solid.groups)
    for (const app::RibbonTool& t : g.tools) {
      before.emplace_back(t.label, bar.rect(t.label));
      some_compact = some_compact || before.back().second.height() < 30.0f;
    }
  ASSERT_TRUE(some_compact) << "the ribbon is narrow enough to compact some tools";
  app::RibbonContent flipped = solid;
  for (app::RibbonGroup& g : flipped.groups)
    for (app::RibbonTool& t : g.tools) t.enabled = !t.enabled;
  for (int i = 0; i < 3; ++i) bar.frame(flipped);
  for (const auto& [label, rect] : before) EXPECT_EQ(bar.rect(label), rect) << label << " moved";
}

// The first frame of a ribbon measures it and is built again once; the next frame asks no pass. A
// click released in a frame that is built twice pushes its command once.
TEST(RibbonBar, MeasuredOnceAndClicksCountOnce) {
  app::RibbonGroup g{.title = "Group", .tools = {tool("a", "Alpha"), tool("b", "Beta")}};
  g.tools[1].action = app::AppCommand{ac::Measure{}};
  Bar bar;
  bar.frame(ribbon_of({g}, "warm-up"));
  bar.frame(ribbon_of({g}));
  EXPECT_EQ(bar.measured, 1);
  EXPECT_EQ(bar.h.ctx().pass(), 1);
  bar.frame(ribbon_of({g}));
  EXPECT_EQ(bar.measured, 0);
  EXPECT_EQ(bar.h.ctx().pass(), 0);

  const Vec2 beta = bar.rect("Beta").center();
  bar.h.move(beta);
  bar.h.press();
  bar.frame(ribbon_of({g}));
  bar.h.release();
  g.tools[0].label = "Alpha, longer now";  // the release frame measures anew
  bar.frame(ribbon_of({g}));
  EXPECT_EQ(bar.measured, 1);
  EXPECT_EQ(bar.pushed, std::vector<app::AppCommand>{app::AppCommand{ac::Measure{}}});
  bar.frame(ribbon_of({g}));
  EXPECT_EQ(bar.pushed.size(), 1u);
}

// Measures stored again exactly as they were keep their revision, and the layouts fitted to it are kept
// without comparing them; any other store, or a take (the empty list left), is a revision never seen.
// A label made longer under the same ribbon key is laid out anew from its new measures.
TEST(RibbonBar, LayoutsFollowNewMeasuresUnderTheSameKey) {
  pennox::Harness h({800.0f, 400.0f});
  pennox::Context& ctx = h.ctx();
  std::uint64_t none = 7;
  EXPECT_TRUE(take_ribbon_measures(ctx, "never", none).empty());
  EXPECT_EQ(none, 0u);
  const GroupMeasure one{.sections = {{{ribbon_tool_key("line", 0), {60, 54}, {26, 24}, 1}}}};
  store_ribbon_measures(ctx, "K", {one});
  std::uint64_t first = 0, again = 0, emptied = 0, other = 0;
  EXPECT_EQ(take_ribbon_measures(ctx, "K", first), std::vector<GroupMeasure>{one});
  EXPECT_NE(first, 0u);
  store_ribbon_measures(ctx, "K", {one}, first);
  (void)take_ribbon_measures(ctx, "K", again);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(take_ribbon_measures(ctx, "K", emptied).empty()) << "taken already";
  EXPECT_NE(emptied, first);
  store_ribbon_measures(ctx, "K", {one});
  (void)take_ribbon_measures(ctx, "K", other);
  EXPECT_TRUE(other != first && other != emptied);

  i18n::LanguageScope english(true);
  app::RibbonGroup g{.title = "Group", .tools = {tool("a", "Alpha"), tool("b", "Beta")}};
  Bar bar;
  bar.settle(ribbon_of({g}));
  bar.frame(ribbon_of({g}));
  EXPECT_NEAR(bar.rect("Alpha").width(), 54.0f, 1.0f);
  g.tools[0].label = "Alpha, made a good deal longer";
  for (int i = 0; i < 3; ++i) bar.frame(ribbon_of({g}));
  EXPECT_NEAR(bar.rect("Alpha, made a good deal longer").width(), geist_width(g.tools[0].label, 11.0f) + 10.0f, 1.0f);
  const Rect beta = bar.rect("Beta");
  EXPECT_GE(beta.x0, bar.rect("Alpha, made a good deal longer").x1) << "Beta moved along";
}

// A finger held still on a tool, greyed or not, asks for its sheet as a secondary click does, once; a
// finger lifted sooner asks nothing, and neither runs the tool.
TEST(RibbonBar, LongPressOnAToolAsksForItsHelp) {
  using enum pennox::TouchPhase;
  const app::RibbonContent ribbon = ribbon_of({{.title = "Group", .tools = {tool("a", "Alpha"), tool("b", "Beta", false)}}});
  Bar bar;
  bar.settle(ribbon);
  for (const std::string label : {"Alpha", "Beta"}) {
    SCOPED_TRACE(label);
    const Rect r = bar.rect(label);
    bar.h.touch(1, Start, r.center());
    bar.frame(ribbon);
    bar.h.advance(std::chrono::milliseconds(400));
    bar.h.touch(1, End, r.center());
    bar.frame(ribbon);
    EXPECT_FALSE(take_help_request(bar.h.ctx(), help_request_id()).has_value()) << "a short touch";

    bar.h.touch(2, Start, r.center());
    bar.frame(ribbon);
    bar.h.advance(std::chrono::milliseconds(800));
    bar.frame(ribbon);
    const std::optional<HelpRequest> help = take_help_request(bar.h.ctx(), help_request_id());
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(help->label, label);
    EXPECT_EQ(help->rect, r);
    bar.frame(ribbon);
    bar.h.touch(2, End, r.center());
    bar.frame(ribbon);
    EXPECT_FALSE(take_help_request(bar.h.ctx(), help_request_id()).has_value()) << "told once";
  }
  EXPECT_TRUE(bar.pushed.empty());
}

// A greyed tool cannot be clicked, but it shows its hint, posts its help request on a secondary click
// and can be dragged among its neighbours; the new order lays the run out anew.
TEST(RibbonBar, GreyedToolDragsAndAsksForHelp) {
  const app::RibbonContent ribbon =
      ribbon_of({{.title = "Group", .tools = {tool("a", "Alpha"), tool("b", "Beta", false), tool("c", "Gamma")}}});
  Bar bar;
  bar.settle(ribbon);
  const Rect beta = bar.rect("Beta");
  bar.click(beta.center());
  bar.frames_until_released(ribbon);
  EXPECT_TRUE(bar.pushed.empty());

  bar.click(beta.center(), 1);
  bar.frame(ribbon);
  const std::optional<HelpRequest> help = take_help_request(bar.h.ctx(), help_request_id());
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->label, "Beta");
  EXPECT_EQ(help->icon, "b");
  EXPECT_EQ(help->rect, beta);
  EXPECT_FALSE(take_help_request(bar.h.ctx(), help_request_id()).has_value()) << "taken once";

  const Rect gamma = bar.rect("Gamma");
  bar.h.move(beta.center());
  bar.h.press();
  bar.frame(ribbon);
  for (float x = beta.center().x; x < gamma.x1 + 4.0f; x += 8.0f) {
    bar.h.move({x, beta.center().y});
    bar.frame(ribbon);
  }
  bar.h.release();
  bar.frame(ribbon);
  ASSERT_TRUE(bar.order.has_value());
  EXPECT_EQ(*bar.order, (std::vector<std::string>{"a#0", "c#0", "b#0"}));
  EXPECT_TRUE(bar.pushed.empty()) << "a drag is no click";

  const std::vector<std::string> order = *bar.order;
  bar.settings.order = order;
  bar.frame(ribbon);
  bar.frame(ribbon);
  EXPECT_GT(bar.rect("Beta").x0, bar.rect("Gamma").x0);
}

// The sketch's Arc button stacked above Polygon: a press that slips down past the drag threshold and is
// let go over its own column reorders nothing (nor clicks); dragged out of the column to the right, it
// goes after Polygon.
TEST(RibbonBar, AStackedToolLetGoOverItsOwnColumnKeepsItsPlace) {
  i18n::LanguageScope english(true);
  const app::RibbonContent sketch{.key = "Sketch", .groups = app::sketch_ribbon({})};
  Bar bar;
  bar.settle(sketch);
  const Rect arc = bar.rect("Arc"), polygon = bar.rect("Polygon");
  ASSERT_FLOAT_EQ(arc.x0, polygon.x0) << "Arc and Polygon share a column";
  ASSERT_LT(arc.y1, polygon.y0);
  const auto drag = [&](Vec2 from, Vec2 to) {
    bar.h.move(from);
    bar.h.press();
    bar.frame(sketch);
    for (int k = 1; k <= 4; ++k) {
      bar.h.move({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4});
      bar.frame(sketch);
    }
    bar.h.release();
    bar.frame(sketch);
  };
  // Right of the column's middle, where Polygon's centre lies left of the pointer.
  const Vec2 press{arc.center().x + 1.0f, arc.y1 - 6.0f};
  drag(press, {press.x, press.y + 8.0f});
  EXPECT_FALSE(bar.order.has_value());
  EXPECT_TRUE(bar.pushed.empty()) << "a drag is no click";

  drag(press, {arc.x1 + 4.0f, press.y});
  ASSERT_TRUE(bar.order.has_value());
  const auto at = [&](std::string_view key) { return std::ranges::find(*bar.order, key) - bar.order->begin(); };
  EXPECT_EQ(at("rotate-cw#0"), at("polygon#0") + 1) << "Arc right after Polygon";
}

// A group's title opens its menu and the next click closes it; a chevron opens the tool's variants and
// pushes nothing, the rest of the tool pushes its command.
TEST(RibbonBar, TitleMenusAndVariantChevrons) {
  app::RibbonMenu variants{.rows = {{.label = "Three points", .icon = "circle", .command = app::AppCommand{ac::Chamfer{}}}}};
  app::RibbonGroup g{.title = "Shapes", .tools = {tool("circle", "Circle")}};
  g.tools[0].variants = variants;
  g.menu = app::RibbonMenu{.rows = {{.label = "Every shape", .icon = "shapes", .command = app::AppCommand{ac::Shell{}}}}};
  Bar bar;
  bar.settings.labelled = false;
  bar.settle(ribbon_of({g}));

  const auto menu_shown = [&](std::string_view row) { return bar.h.widget("menu_item", row) != nullptr; };
  const Rect title = bar.h.widget("ribbon_group", "Shapes")->rect;
  for (const bool open : {true, false}) {
    bar.click(title.center());
    bar.frames_until_released(ribbon_of({g}));
    bar.frame(ribbon_of({g}));
    EXPECT_EQ(menu_shown("Every shape"), open);
  }
  EXPECT_TRUE(bar.pushed.empty());

  const Rect circle = bar.rect("Circle");
  bar.click({circle.x1 - 6.0f, circle.y1 - 6.0f});
  bar.frames_until_released(ribbon_of({g}));
  bar.frame(ribbon_of({g}));
  EXPECT_TRUE(menu_shown("Three points"));
  EXPECT_TRUE(bar.pushed.empty()) << "the chevron only opens the variants";

  // A press on the tool while its variants are open only closes them; the next one runs the tool.
  bar.click({circle.x0 + 6.0f, circle.y0 + 6.0f});
  bar.frames_until_released(ribbon_of({g}));
  bar.frame(ribbon_of({g}));
  EXPECT_FALSE(menu_shown("Three points"));
  EXPECT_TRUE(bar.pushed.empty());
  bar.h.advance(std::chrono::seconds(1));  // not a double click
  bar.click({circle.x0 + 6.0f, circle.y0 + 6.0f});
  bar.frames_until_released(ribbon_of({g}));
  EXPECT_EQ(bar.pushed, std::vector<app::AppCommand>{app::AppCommand{ac::Fillet{}}});
}

// A chevron that names itself has its own hover text and widget id; the rest of the tool keeps the tool's.
TEST(RibbonBar, AChevronsOwnHoverText) {
  app::RibbonGroup g{.title = "Joints", .tools = {tool("link", "Joint")}};
  g.tools[0].variants = app::RibbonMenu{.rows = {{.label = "Coincident", .icon = "link", .command = app::AppCommand{ac::Chamfer{}}}},
                                        .chevron_hint = "Joint types",
                                        .chevron_id = "assembly-joint-types"};
  Bar bar;
  bar.settings.labelled = false;
  bar.settle(ribbon_of({g}));
  const pennox::WidgetInfo* chevron = bar.h.widget("ribbon-chevron", "assembly-joint-types");
  ASSERT_TRUE(chevron);
  const Rect joint = bar.rect("Joint");
  for (const auto& [at, shown, hidden] : {std::tuple{chevron->rect.center(), "Joint types", "Joint"},
                                          std::tuple{Vec2{joint.x0 + 6.0f, joint.y0 + 6.0f}, "Joint", "Joint types"}}) {
    bar.h.move(at);
    for (int i = 0; i < 4; ++i) bar.frame(ribbon_of({g}));
    EXPECT_TRUE(bar.h.widget("tooltip", shown)) << shown;
    EXPECT_FALSE(bar.h.widget("tooltip", hidden)) << hidden;
  }
}

// A tool once clicked shows its hover text again when the pointer comes back to it after leaving it.
TEST(RibbonBar, AClickedToolsHoverTextComesBack) {
  app::RibbonGroup g{.title = "Modify", .tools = {tool("spring", "Coil"), tool("eraser", "Delete face")}};
  Bar bar;
  bar.settings.labelled = false;
  bar.settle(ribbon_of({g}));
  const Rect coil = bar.rect("Coil");
  bar.click(coil.center());
  bar.frames_until_released(ribbon_of({g}));
  ASSERT_EQ(bar.pushed.size(), 1u);
  for (int i = 0; i < 4; ++i) bar.frame(ribbon_of({g}));
  EXPECT_FALSE(bar.h.widget("tooltip", "Coil")) << "the text stays off while the pointer stands where it clicked";
  bar.h.move({coil.x0 + 2.0f, 300.0f});
  for (int i = 0; i < 4; ++i) bar.frame(ribbon_of({g}));
  bar.h.move(coil.center());
  for (int i = 0; i < 4; ++i) bar.frame(ribbon_of({g}));
  EXPECT_TRUE(bar.h.widget("tooltip", "Coil"));
}

// A secondary click on the ribbon's background opens its menu: a size picked closes it at once, and
// "Original tool order" is greyed while the tools keep their first order.
TEST(RibbonBar, BackgroundMenuSizesAndResets) {
  i18n::LanguageScope english(true);
  const app::RibbonContent ribbon = ribbon_of({{.title = "Group", .tools = {tool("a", "Alpha"), tool("b", "Beta")}}});
  Bar bar;
  bar.settle(ribbon);
  const Vec2 background{1200.0f, 30.0f};
  const auto open_menu = [&] {
    bar.click(background, 1);
    bar.frames_until_released(ribbon);
    bar.frame(ribbon);
  };
  open_menu();
  const pennox::WidgetInfo* reset = bar.h.widget("menu_item", "Original tool order");
  ASSERT_TRUE(reset);
  EXPECT_FALSE(reset->enabled);
  const pennox::WidgetInfo* larger = bar.h.widget("menu_item", "Larger (Ctrl + wheel)");
  ASSERT_TRUE(larger);
  bar.click(larger->rect.center());
  bar.frames_until_released(ribbon);
  EXPECT_EQ(bar.new_scale, 1.125f);
  bar.frame(ribbon);
  EXPECT_EQ(bar.h.widget("menu_item", "Larger (Ctrl + wheel)"), nullptr) << "closed by the choice";

  const std::vector<std::string> moved{"b#0", "a#0"};
  bar.settings.order = moved;
  open_menu();
  reset = bar.h.widget("menu_item", "Original tool order");
  ASSERT_TRUE(reset);
  EXPECT_TRUE(reset->enabled);
  bar.click(reset->rect.center());
  bar.frames_until_released(ribbon);
  EXPECT_TRUE(bar.reset);
}

// A finger held still on the ribbon's background opens the same menu as a secondary click; a short touch
// does not, and one held on a tool asks for the tool's sheet without opening it.
TEST(RibbonBar, ALongTouchOnTheBackgroundOpensItsMenu) {
  using enum pennox::TouchPhase;
  i18n::LanguageScope english(true);
  const app::RibbonContent ribbon = ribbon_of({{.title = "Group", .tools = {tool("a", "Alpha"), tool("b", "Beta")}}});
  Bar bar;
  bar.settle(ribbon);
  const auto hold = [&](Vec2 at, std::chrono::milliseconds held) {
    bar.h.touch(1, Start, at);
    bar.frame(ribbon);
    bar.h.advance(held);
    bar.frame(ribbon);
    bar.h.touch(1, End, at);
    bar.frame(ribbon);
    bar.frame(ribbon);
  };
  const Vec2 background{1200.0f, 30.0f};
  hold(background, std::chrono::milliseconds(300));
  EXPECT_EQ(bar.h.widget("menu_item", "Larger (Ctrl + wheel)"), nullptr) << "a short touch";
  hold(bar.rect("Alpha").center(), std::chrono::milliseconds(900));
  EXPECT_EQ(bar.h.widget("menu_item", "Larger (Ctrl + wheel)"), nullptr) << "held on a tool";
  EXPECT_TRUE(take_help_request(bar.h.ctx(), help_request_id()).has_value());
  hold(background, std::chrono::milliseconds(900));
  EXPECT_NE(bar.h.widget("menu_item", "Larger (Ctrl + wheel)"), nullptr) << "held on the background";
}

// Two fingers spread over the ribbon scale it by their spread; the same gesture below the ribbon does not.
TEST(RibbonBar, APinchOverTheRibbonSizesIt) {
  using enum pennox::TouchPhase;
  const app::RibbonContent ribbon = ribbon_of({{.title = "Group", .tools = {tool("a", "Alpha")}}});
  Bar bar;
  bar.settle(ribbon);
  const auto spread = [&](float y, std::uint64_t first) {
    bar.new_scale.reset();
    bar.h.touch(first, Start, {600.0f, y});
    bar.h.touch(first + 1, Start, {700.0f, y});
    bar.frame(ribbon);
    bar.h.touch(first, Move, {580.0f, y});
    bar.h.touch(first + 1, Move, {720.0f, y});
    bar.frame(ribbon);
    const std::optional<float> scale = bar.new_scale;
    bar.h.touch(first, End, {580.0f, y});
    bar.h.touch(first + 1, End, {720.0f, y});
    bar.frame(ribbon);
    return scale;
  };
  const std::optional<float> over = spread(30.0f, 1);
  ASSERT_TRUE(over.has_value());
  EXPECT_NEAR(*over, 1.4f, 1e-4f);
  EXPECT_FALSE(spread(300.0f, 3).has_value());
}

// Glyph blocks stand in two rows after their group's tools; a greyed glyph still pushes its command (which
// then says what it lacks), and the sketch ribbon settles like any other.
TEST(RibbonBar, GlyphRowsStackAndPushTheirCommands) {
  i18n::LanguageScope english(true);
  const app::RibbonContent sketch{.key = "Sketch", .groups = app::sketch_ribbon({})};
  Bar bar;
  bar.settle(sketch);
  EXPECT_EQ(bar.measured, 0);
  const pennox::WidgetInfo* grid = bar.h.widget("ribbon-glyph", "Grid");
  const pennox::WidgetInfo* dims = bar.h.widget("ribbon-glyph", "Dimensions");
  const pennox::WidgetInfo* fix = bar.h.widget("ribbon-glyph", "Fix");
  ASSERT_TRUE(grid && dims && fix);
  EXPECT_FLOAT_EQ(grid->rect.width(), 26.0f);
  EXPECT_FLOAT_EQ(grid->rect.height(), 24.0f);
  EXPECT_FLOAT_EQ(dims->rect.x0, grid->rect.x0) << "the second row starts under the first";
  EXPECT_GE(dims->rect.y0, grid->rect.y1 + 2.0f);
  const pennox::WidgetInfo* open_ends = bar.h.widget("ribbon-glyph", "Analyze: find the open ends");
  ASSERT_TRUE(open_ends);
  EXPECT_LT(bar.rect("Look at").x0 - open_ends->rect.x1, 30.0f) << "the block is as wide as its glyphs";
  bar.click(grid->rect.center());
  bar.frames_until_released(sketch);
  bar.click(fix->rect.center());
  bar.frames_until_released(sketch);
  EXPECT_FALSE(fix->enabled) << "nothing is selected";
  EXPECT_EQ(bar.pushed, (std::vector<app::AppCommand>{app::AppCommand{ac::SketchShow{app::SketchDisplayItem::Grid}},
                                                       app::AppCommand{ac::SketchFormat{app::SketchFormatKind::Fix}}}));
}

// A secondary click on a glyph asks for the sheet of its name, and opens no ribbon menu; a hover text of a
// name and what the glyph needs hands the need on as the sheet's description, a bare name hands on none.
TEST(RibbonBar, AGlyphsHelpRequestSplitsItsHoverText) {
  i18n::LanguageScope english(true);
  const app::RibbonContent sketch{.key = "Sketch", .groups = app::sketch_ribbon({})};
  const app::GlyphText coincident = app::relation_glyph(app::RelationKind::Coincident);
  const std::string name(i18n::ui(coincident.title.first, coincident.title.second));
  const std::string needs(i18n::ui(coincident.needs.first, coincident.needs.second));
  const std::string hover = name + " \u2014 " + needs;
  for (const auto& [label, title, extra] : {std::tuple{hover, name, std::optional<std::string>(needs)},
                                           std::tuple{std::string("Fix"), std::string("Fix"),
                                                      std::optional<std::string>()}}) {
    SCOPED_TRACE(label);
    Bar bar;
    bar.settle(sketch);
    const pennox::WidgetInfo* glyph = bar.h.widget("ribbon-glyph", label);
    ASSERT_TRUE(glyph);
    const Rect rect = glyph->rect;
    bar.h.move(rect.center());
    bar.frame(sketch);  // hovered first, as a pointer comes to it
    bar.click(rect.center(), 1);
    bar.frames_until_released(sketch);
    const std::optional<HelpRequest> help = take_help_request(bar.h.ctx(), help_request_id());
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(help->label, title);
    EXPECT_EQ(help->extra, extra);
    EXPECT_EQ(help->rect, rect);
    bar.frame(sketch);
    EXPECT_FALSE(bar.h.widget("menu_item", "Original tool order")) << "the ribbon's menu stays closed";
  }
}

}  // namespace
}  // namespace vx::gui::chrome

namespace vx::gui::chrome {
namespace {

// A ribbon of a known revision at rest is drawn once and then given again from its record: the same
// draw data, widgets and responses as when drawn, its tools' code not run (a label changed under the
// same revision is not seen), in every pass of a frame.
TEST(RibbonBar, AStillRibbonIsGivenAgainFromItsRecord) {
  const app::RibbonContent content = kept_content();
  app::RibbonContent unknown = content;
  unknown.revision = 0;  // always drawn
  Bar bar;
  bar.h.move({600.0f, 300.0f});  // below the ribbon
  bar.settle(unknown);
  bar.frame(unknown);
  const std::uint64_t live = drawn(bar.h.ctx());
  const std::vector<Registered> widgets = registered(bar.h.ctx());
  bar.frame(content);  // drawn and recorded
  EXPECT_EQ(drawn(bar.h.ctx()), live);
  app::RibbonContent stale = content;
  stale.groups[1].tools[0].label = "Renamed";
  for (int i = 0; i < 3; ++i) {
    bar.frame(stale);
    EXPECT_EQ(drawn(bar.h.ctx()), live) << i;
    EXPECT_EQ(registered(bar.h.ctx()), widgets) << i;
    EXPECT_FALSE(bar.h.widget("ribbon-tool", "Renamed")) << "given from the record, not drawn";
  }
  const pennox::WidgetInfo* coil = bar.h.widget("ribbon-tool", "Coil");
  ASSERT_TRUE(coil);
  EXPECT_NE(bar.h.ctx().memory().previous(coil->id), nullptr) << "its responses recorded for the next frame";
  // A frame of two passes gives it in both, the drawn one as drawn.
  bar.h.frame([&](Ui& root) {
    publish_ribbon_scale(root.ctx(), ribbon_scale_id(), bar.scale);
    Ui strip = root.child({0.0f, 0.0f, bar.width, ribbon_height(bar.scale, true)}, pennox::Layout::column());
    (void)ribbon_bar(strip, stale, bar.settings);
    if (root.ctx().pass() == 0) root.ctx().request_pass();
  });
  EXPECT_EQ(bar.h.ctx().pass(), 1);
  EXPECT_EQ(drawn(bar.h.ctx()), live);
  EXPECT_EQ(registered(bar.h.ctx()), widgets);
}

// Whatever the ribbon reads changing, or anything that could touch it, draws it again: the label changed
// under the same revision shows from the change on, in each of the frames after it.
TEST(RibbonBar, EachChangeDrawsTheRibbonAgain) {
  i18n::LanguageScope english(true);
  const app::RibbonContent content = kept_content();
  app::RibbonContent renamed = content;
  renamed.groups[1].tools[0].label = "Renamed";
  const Vec2 away{600.0f, 300.0f};
  struct Change {
    const char* what;
    std::function<void(Bar&)> make;
    const char* also_shown = nullptr;  // a menu row the frames after it show
  };
  const std::vector<Change> changes{
      {"width", [](Bar& b) { b.width = 900.0f; }},
      {"scale", [](Bar& b) { b.scale = 1.25f; }},
      {"labels", [](Bar& b) { b.settings.labelled = false; }},
      {"fit", [](Bar& b) { b.settings.fit = false; }},
      {"language", [](Bar&) { i18n::set_english(false); }},
      {"theme", [](Bar& b) { theme::apply_theme(b.h.ctx(), theme::Settings{theme::ThemeChoice::Night}); }},
      {"pointer over a tool", [](Bar& b) { b.h.move(b.rect("Circle").center()); }},
      {"pointer over the background", [](Bar& b) { b.h.move({1200.0f, 30.0f}); }},
      {"a tool held, the pointer gone",
       [&](Bar& b) {
         b.h.move(b.rect("Coil").center());
         b.h.press();
         b.frame(renamed);
         b.h.move(away);
       }},
      {"a tool's menu open",
       [&](Bar& b) {
         b.click(b.rect("Square").center());
         b.frames_until_released(renamed);
         b.h.move(away);
       },
       "Square row"},
      {"a title menu open",
       [&](Bar& b) {
         b.click(b.h.widget("ribbon_group", "Shapes")->rect.center());
         b.frames_until_released(renamed);
         b.h.move(away);
       },
       "Every shape"},
  };
  for (const Change& change : changes) {
    i18n::set_english(true);
    Bar bar;
    bar.h.move(away);
    bar.settle(content);
    for (int i = 0; i < 2; ++i) bar.frame(content);
    ASSERT_FALSE(bar.h.widget("ribbon-tool", "Renamed"));
    bar.frame(renamed);
    ASSERT_FALSE(bar.h.widget("ribbon-tool", "Renamed")) << change.what << ": at rest, given from its record";
    change.make(bar);
    for (int i = 0; i < 3; ++i) {
      bar.frame(renamed);
      EXPECT_TRUE(bar.h.widget("ribbon-tool", "Renamed")) << change.what << ", frame " << i;
      if (change.also_shown != nullptr) {
        EXPECT_TRUE(bar.h.widget("menu_item", change.also_shown)) << change.what;
      }
    }
  }
}

// Keys count per name over the pass; a widget between two tools splits them into two runs; a drop
// left of the run goes first with its marker 1 point left of the first tool, past the end 1 point right.
TEST(RibbonFrame, KeysRunsAndDrops) {
  pennox::Harness h;
  pennox::Context& ctx = h.ctx();
  const Size large{60.0f, 54.0f}, compact{26.0f, 24.0f};
  const RibbonToolKey line0 = ribbon_tool_key("line", 0), line1 = ribbon_tool_key("line", 1);
  GroupMeasure previous{.sections = {{{line0, large, compact, 1}, {line1, large, compact, 1}}}};
  start_ribbon_pass(ctx, {.key = "K", .available = 1000.0f, .previous = {previous}});
  EXPECT_FALSE(register_ribbon_tool(ctx, "line", {0, 0}, large, compact, true)) << "outside a group";
  ASSERT_TRUE(begin_ribbon_group(ctx));
  const auto first = register_ribbon_tool(ctx, "line", {10, 0}, large, compact, true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->key, line0);
  EXPECT_TRUE(first->placed);
  EXPECT_EQ(first->run_size, (Size{122.0f, 54.0f}));
  note_tool_allocation(ctx, {132, 0}, true, 122.0f, first->run, 2.0f);
  const auto second = register_ribbon_tool(ctx, "line", {132, 0}, large, compact, true);
  EXPECT_EQ(second->key, line1);
  EXPECT_EQ(second->run, 0u);
  EXPECT_TRUE(second->run_space_taken);
  note_tool_allocation(ctx, {132, 0}, false, 0.0f, second->run, 2.0f);

  const auto left = ribbon_drop_order(ctx, line1, 0.0f);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->order, (std::vector<RibbonToolKey>{line1, line0}));
  EXPECT_FLOAT_EQ(left->marker_x, 9.0f);
  const auto right = ribbon_drop_order(ctx, line0, 500.0f);
  EXPECT_EQ(right->order, (std::vector<RibbonToolKey>{line1, line0}));
  EXPECT_FLOAT_EQ(right->marker_x, 10.0f + 62.0f + 60.0f + 1.0f);
  EXPECT_FALSE(ribbon_drop_order(ctx, ribbon_tool_key("arc", 0), 0.0f));

  const auto third = register_ribbon_tool(ctx, "line", {150, 0}, large, compact, false);  // after a label
  EXPECT_EQ(third->key, ribbon_tool_key("line", 2));
  EXPECT_EQ(third->run, 1u);
  EXPECT_FALSE(third->placed);
  note_tool_allocation(ctx, {210, 0}, true, 60.0f, third->run, 2.0f);
  end_ribbon_group(ctx, 300.0f, 40.0f);
  const auto frame = take_ribbon_frame(ctx);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->measures.size(), 1u);
  EXPECT_EQ(frame->measures[0].sections.size(), 2u);
  EXPECT_FLOAT_EQ(frame->measures[0].extra_width, 300.0f - 124.0f - 62.0f);
  EXPECT_FLOAT_EQ(frame->measures[0].min_width, 40.0f);
  EXPECT_EQ(frame->measures[0].sections[1][0].shrink_rank, 0) << "a greyed tool turns compact first";
  // The order's texts come from the names the pass's tools gave; a key no tool gave is left out.
  EXPECT_EQ(ribbon_key_texts(*frame, std::vector{line1, ribbon_tool_key("arc", 0), ribbon_tool_key("line", 2), line0,
                                                 ribbon_tool_key("line", 3)}),
            (std::vector<std::string>{"line#1", "line#2", "line#0"}));
  EXPECT_FALSE(take_ribbon_frame(ctx)) << "taken";
  EXPECT_FALSE(begin_ribbon_group(ctx)) << "no pass";
}

// The size rows: enabled within 0.625 to 2, the label in whole percent, and a click's new scale.
TEST(RibbonSizeButtons, EnabledWithinTheRangeAndStepByAnEighth) {
  i18n::LanguageScope english(true);
  struct Case {
    float scale;
    const char* label;
    bool larger, smaller, normal;
    const char* clicked;
    std::optional<float> result;
  };
  for (const Case& c : {Case{1.0f, "Ribbon size: 100 %", true, true, false, "Larger (Ctrl + wheel)", 1.125f},
                        Case{2.0f, "Ribbon size: 200 %", false, true, true, "Larger (Ctrl + wheel)", std::nullopt},
                        Case{0.625f, "Ribbon size: 63 %", true, false, true, "Smaller (Ctrl + wheel)", std::nullopt},
                        Case{1.5f, "Ribbon size: 150 %", true, true, true, "Smaller (Ctrl + wheel)", 1.375f},
                        Case{0.75f, "Ribbon size: 75 %", true, true, true, "Normal size", 1.0f}}) {
    pennox::Harness h({400.0f, 300.0f});
    theme::apply_theme(h.ctx(), theme::Settings{theme::ThemeChoice::Paper});
    std::optional<float> result;
    const auto build = [&](Ui& root) {
      if (const std::optional<float> s = ribbon_size_buttons(root, c.scale)) result = s;
    };
    h.frames(2, build);
    bool labelled = false;
    for (const pennox::Shape& s : h.shapes(pennox::ShapeKind::Text)) labelled = labelled || s.text == c.label;
    EXPECT_TRUE(labelled) << c.label;
    for (const auto& [text, enabled] : {std::pair{"Larger (Ctrl + wheel)", c.larger},
                                        std::pair{"Smaller (Ctrl + wheel)", c.smaller},
                                        std::pair{"Normal size", c.normal}}) {
      const pennox::WidgetInfo* w = h.widget("menu_item", text);
      ASSERT_TRUE(w) << text;
      EXPECT_EQ(w->enabled, enabled) << c.scale << " " << text;
    }
    h.click(h.widget("menu_item", c.clicked)->rect.center());
    h.frames(3, build);
    EXPECT_EQ(result, c.result) << c.scale << " " << c.clicked;
  }
}

}  // namespace
}  // namespace vx::gui::chrome
