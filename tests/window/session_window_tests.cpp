// A first session as a user goes through it, from an empty part: the ribbon's and the panes' answers to
// the clicks it takes, in French and in English.
#include "window_fixture.hpp"

#include <array>
#include <utility>

namespace vx::window_tests {
namespace {

class SessionWindowTest : public WindowTest {
 protected:
  // Until the segment of that label is the one chosen; whether it came to be.
  bool wait_segment(const std::string& label) {
    return wait_until([&] {
      const auto s = widget("segment", label);
      return s && s->selected;
    });
  }
  // The sheet point's pixel on the paper the canvas registered (sheet millimetres, y up).
  static std::pair<float, float> on_paper(const Widget& paper, double width_mm, double height_mm, double x, double y) {
    return {paper.x0 + static_cast<float>(x / width_mm) * (paper.x1 - paper.x0),
            paper.y1 - static_cast<float>(y / height_mm) * (paper.y1 - paper.y0)};
  }
  Json history() { return call("get_history", Json::object()).value_or(Json::object()); }
};

// The Parameters tool of the ribbon opens the parameters panel, the browser pane's Parameters tab, and a
// second click brings the tree back; the tool shows which of the two is on.
TEST_F(SessionWindowTest, TheRibbonsParametersToolOpensTheBrowsersParametersTabAndClosesIt) {
  start();
  const auto tool = settled_widget("ribbon-tool", "Parametres");
  ASSERT_TRUE(tool);
  ASSERT_TRUE(wait_segment("Arbre"));
  ASSERT_TRUE(wait_widget("tree-row", "p0"));
  click(*tool);
  EXPECT_TRUE(wait_segment("Parametres")) << "the panel opens in the browser pane";
  EXPECT_TRUE(wait_widget("button", "add/part")) << "with the part's parameters";
  EXPECT_TRUE(wait_until([&] {
    const auto t = widget("ribbon-tool", "Parametres");
    return t && t->selected;
  })) << "the tool is lit while its panel shows";
  click(*tool);
  EXPECT_TRUE(wait_segment("Arbre")) << "a second click closes it";
  EXPECT_TRUE(wait_widget("tree-row", "p0"));
  EXPECT_TRUE(wait_until([&] {
    const auto t = widget("ribbon-tool", "Parametres");
    return t && !t->selected;
  }));
  EXPECT_EQ(close(), 0);
}

// In English the part properties' longest label, "Supplier part number", leaves less than the fields' 150
// points in the side pane: the fields end at the pane's edge, their frames whole.
TEST_F(SessionWindowTest, ThePartPropertiesFieldsFitTheSidePaneInEnglish) {
  write_language("en");
  start();
  const auto pane = settled_widget("slot", "analysis");
  ASSERT_TRUE(pane);
  for (const char* id : {"part-properties/0", "part-properties/3"}) {
    const auto field = settled_widget("text-field", id);
    ASSERT_TRUE(field) << id;
    EXPECT_LE(field->x1, pane->x1 + 0.5f) << id << " runs past the pane";
  }
  EXPECT_EQ(close(), 0);
}

// A new assembly and a new drawing made from "+", every step undone by Ctrl Z and redone by Ctrl Y: the
// two tabs come back with their items, as they first showed.
TEST_F(SessionWindowTest, TheTabsOfANewAssemblyAndDrawingComeBackWhenRedone) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  const std::size_t first = history()["done"].size();
  ASSERT_NO_FATAL_FAILURE(click_plus_item("New assembly"));
  ASSERT_TRUE(wait_until([&] { return history()["done"].size() == first + 1; }));
  ASSERT_NO_FATAL_FAILURE(click_plus_item("New drawing"));
  ASSERT_TRUE(wait_widget("canvas", "drawing-canvas"));
  ASSERT_TRUE(call("drawing_info", Json::object()));  // the views laid out: their step is recorded
  const auto tab_labels = [&] {
    std::vector<std::string> out;
    for (const Widget& w : widgets())
      if (w.role == "document-tab") out.push_back(w.label);
    return out;
  };
  std::vector<std::string> made;
  ASSERT_TRUE(wait_until([&] { return (made = tab_labels()).size() == 3u; })) << made.size();
  const std::size_t last = history()["done"].size();
  ASSERT_GT(last, first + 1);
  for (std::size_t n = last; n > first; --n) {
    key("ctrl+z");
    ASSERT_TRUE(wait_until([&] { return history()["done"].size() == n - 1; })) << n;
  }
  EXPECT_TRUE(wait_until([&] { return tab_labels().size() == 1u; }));
  for (std::size_t n = first; n < last; ++n) {
    key("ctrl+y");
    ASSERT_TRUE(wait_until([&] { return history()["done"].size() == n + 1; })) << n;
  }
  std::vector<std::string> back;
  EXPECT_TRUE(wait_until([&] { return (back = tab_labels()) == made; })) << back.size();
  EXPECT_TRUE(wait_widget("canvas", "drawing-canvas")) << "the drawing redone last shows";
  EXPECT_EQ(close(), 0);
}

// A recent file chosen in the File menu while the document shown has unsaved changes: nothing is asked, as
// nothing is lost; the file opens in a tab of its own and the modified document keeps its tab and changes.
TEST_F(SessionWindowTest, ARecentFileOpensBesideAModifiedDocumentWithoutAsking) {
  write_language("en");
  start();
  const fs::path first = home_.path() / "first.vxtl", second = home_.path() / "second.vxtl";
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 30}, {"depth", 20}, {"height", 10}}));
  ASSERT_TRUE(call("save_document", {{"path", first.string()}}));
  ASSERT_TRUE(call("save_document", {{"path", second.string()}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 30}}));
  ASSERT_EQ(answer("info", Json::object())["modified"], true);
  const auto file = wait_widget("button", "file-menu");
  ASSERT_TRUE(file);
  click(*file);
  const auto recent = settled_widget("menu_item", "first.vxtl");
  ASSERT_TRUE(recent) << "the first file is among the recent ones";
  click(*recent);
  // While the file opens, the window answers that a task is running: such an answer is waited past.
  const auto file_shown = [&] {
    const auto info = call("info", Json::object());
    return info && (*info)["file"].is_string() ? (*info)["file"].get<std::string>() : std::string();
  };
  std::string shown;
  EXPECT_TRUE(wait_until([&] { return (shown = file_shown()) == first.string(); }))
      << "no prompt stands in the way: " << shown;
  std::size_t tabs = 0;
  EXPECT_TRUE(wait_until([&] {
    tabs = 0;
    for (const Widget& w : widgets())
      if (w.role == "document-tab") ++tabs;
    return tabs == 2u;
  })) << tabs;
  std::optional<Widget> other;
  for (const Widget& w : widgets())
    if (w.role == "document-tab" && w.label.starts_with("second")) other = w;
  ASSERT_TRUE(other) << "the modified document keeps its tab";
  click(*settled_widget("document-tab", other->label));
  EXPECT_TRUE(wait_until([&] { return file_shown() == second.string(); }));
  EXPECT_EQ(answer("info", Json::object())["modified"], true);
  EXPECT_EQ(answer("list_features", Json::object())["features"].size(), 2u) << "with its changes";
  EXPECT_EQ(close(), 0);
}

// A dimension placed on a drawing, then undone: the ribbon's Delete has nothing left to delete, and a
// click on it records no step, so the undone dimension can still be redone.
TEST_F(SessionWindowTest, DeleteAfterUndoingADimensionKeepsItsRedo) {
  write_language("en");
  start();
  ASSERT_TRUE(call("create_sketch",
                   {{"plane", "XZ"},
                    {"entities", Json::parse(R"([{"type": "polyline", "closed": true,
                        "points": [[-30, 0], [30, 0], [30, 15], [0, 15], [0, 25], [-30, 25]]}])")}}));
  ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 20}}));
  ASSERT_NO_FATAL_FAILURE(click_plus_item("New drawing"));
  ASSERT_TRUE(wait_widget("canvas", "drawing-canvas"));
  ASSERT_TRUE(call("drawing_command", {{"command", "add_sheet"}}));
  const auto paper = settled_widget("paper", "Feuille2");
  ASSERT_TRUE(paper);
  const auto base_tool = settled_widget("ribbon-tool", "Base view");
  ASSERT_TRUE(base_tool);
  click(*base_tool);
  ASSERT_TRUE(wait_widget("prompt", "Click on the sheet to place the base view (Esc to finish)"));
  const auto [bx, by] = on_paper(*paper, 420, 297, 150, 180);
  click(bx, by);
  ASSERT_TRUE(wait_until([&] {
    const auto drawing = call("get_drawing", Json::object());
    return drawing && (*drawing)["sheets"][1]["views"].size() == 1u;
  }));
  ASSERT_TRUE(call("drawing_info", Json::object()));  // waits for the projection
  const auto dimension_tool = settled_widget("ribbon-tool", "Dimension");
  ASSERT_TRUE(dimension_tool);
  click(*dimension_tool);
  ASSERT_TRUE(wait_widget("prompt", "Dimension: click an edge, a vertex or a circle of a view (Esc to finish)"));
  const std::array<std::pair<std::pair<double, double>, const char*>, 2> picks{{
      {{120.0, 181.0}, "Click a second element, or an empty spot to place the dimension"},
      {{180.0, 179.0}, "Click to place the dimension (the position picks horizontal / vertical / aligned)"},
  }};
  for (const auto& [at, prompt] : picks) {
    const auto [sx, sy] = on_paper(*paper, 420, 297, at.first, at.second);
    click(sx, sy);
    ASSERT_TRUE(wait_widget("prompt", prompt)) << at.first << " " << at.second;
  }
  const auto [px, py] = on_paper(*paper, 420, 297, 150.0, 150.0);
  click(px, py);
  ASSERT_TRUE(wait_widget("value", "60.00")) << "the new dimension, selected";
  key("Escape");
  ASSERT_TRUE(wait_widget_gone("prompt", "Dimension: click an edge, a vertex or a circle of a view (Esc to finish)"));
  const std::size_t done = history()["done"].size();
  key("ctrl+z");
  ASSERT_TRUE(wait_until([&] { return history()["undone"].size() == 1u; }));
  ASSERT_TRUE(wait_widget_gone("value", "60"));
  const auto remove = settled_widget("ribbon-tool", "Delete");
  ASSERT_TRUE(remove);
  click(*remove);
  wait_frames(10);
  const Json after = history();
  EXPECT_EQ(after["done"].size(), done - 1) << after.dump();
  EXPECT_EQ(after["undone"].size(), 1u) << "the redo is kept";
  key("ctrl+y");
  EXPECT_TRUE(wait_until([&] {
    const auto drawing = call("get_drawing", Json::object());
    return drawing && (*drawing)["sheets"][1]["dimensions"].size() == 1u;
  })) << "the dimension comes back";
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
