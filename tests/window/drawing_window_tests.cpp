// The drawing workspace in the real window: a drawing of a plate made by the tab strip's New drawing, the
// plate's name in its title block, a base view placed on a new sheet by the ribbon's tool and a click,
// projected views by clicks right, below and upper right of it, a section by three clicks, a detail by its
// centre, radius and place, a dimension by two edges and a place that follows the plate's length, a balloon
// with its number and a parts list, checked by the document's sheet, the browser, the side panel, the
// sheet's texts and the pixels of the outline and the hatching; the ribbon's PDF and DXF exports through
// the save dialog, read back by qpdf, pdftoppm and ezdxf; the sheet turned upright from the side panel; a
// shaded view's picture.
#include <atomic>

#include "doc-model/document/document.hpp"
#include "persist/atomic_write.hpp"
#include "persist/document_io.hpp"
#include "window_fixture.hpp"

namespace vx::window_tests {
namespace {

class DrawingWindowTest : public WindowTest {
 protected:
  // The sheet point's pixel on the paper the canvas registered (sheet millimetres, y up).
  static std::pair<float, float> on_paper(const Widget& paper, double width_mm, double height_mm, double x, double y) {
    return {paper.x0 + static_cast<float>(x / width_mm) * (paper.x1 - paper.x0),
            paper.y1 - static_cast<float>(y / height_mm) * (paper.y1 - paper.y0)};
  }

  // A plate of 10 mm bound to `thickness`, 10 x `columns` by 10 x `rows` mm, with a hole of diameter 4 in
  // each 10 mm square: its views take long enough to project that calls meet them.
  void drilled_plate(int columns, int rows) {
    Json entities = Json::array();
    entities.push_back(
        {{"type", "polyline"},
         {"closed", true},
         {"points", Json::array({Json::array({0, 0}), Json::array({10 * columns, 0}),
                                 Json::array({10 * columns, 10 * rows}), Json::array({0, 10 * rows})})}});
    for (int i = 0; i < columns; ++i)
      for (int j = 0; j < rows; ++j)
        entities.push_back({{"type", "circle"}, {"center", Json::array({5 + 10 * i, 5 + 10 * j})}, {"radius", 2}});
    ASSERT_TRUE(call("set_parameter", {{"name", "thickness"}, {"expression", "10 mm"}}));
    ASSERT_TRUE(call("create_sketch", {{"plane", "XY"}, {"entities", entities}}));
    ASSERT_TRUE(call("extrude", {{"sketch", 1}, {"distance", 10}}));
    ASSERT_TRUE(call("bind", {{"feature", 2}, {"field", "depth"}, {"expression", "thickness"}}));
  }

  // The sheet's views once the tool's answer (which waits for the projections) has them.
  Json sheet_views(std::size_t sheet, std::size_t count) {
    Json views;
    for (Patience waiting; waiting.more();) {
      auto drawing = call("get_drawing", Json::object());
      if (drawing) views = (*drawing)["sheets"][sheet]["views"];
      if (views.size() >= count) return views;
      std::this_thread::sleep_for(50ms);
    }
    return views;
  }

  // The base view tool from the ribbon, then a click at the pixel (x, y) of the sheet.
  void place_base_view(float x, float y) {
    const auto base_tool = settled_widget("ribbon-tool", "Base view");
    ASSERT_TRUE(base_tool);
    click(*base_tool);
    ASSERT_TRUE(wait_widget("prompt", "Click on the sheet to place the base view (Esc to finish)"));
    click(x, y);
  }

  // The section tool on the selected view: a cutting line clicked from one pixel to another, then the
  // section placed by a click at a third.
  void cut_section(std::pair<float, float> from, std::pair<float, float> to, std::pair<float, float> at) {
    const auto section_tool = settled_widget("ribbon-tool", "Section view");
    ASSERT_TRUE(section_tool);
    click(*section_tool);
    ASSERT_TRUE(wait_widget("prompt", "Section view: click the start of the cutting line in the view (Esc to cancel)"));
    click(from.first, from.second);
    ASSERT_TRUE(wait_widget("prompt", "Click the end of the cutting line (horizontal / vertical snap)"));
    click(to.first, to.second);
    ASSERT_TRUE(wait_widget("prompt", "Click to place the section view (the side sets the viewing direction)"));
    click(at.first, at.second);
  }

  // A new drawing from "+", a second sheet, and a front view placed on it by a click at (150, 200) and
  // projected: the sheet's paper.
  void sheet_with_front_view(std::optional<Widget>& paper) {
    ASSERT_NO_FATAL_FAILURE(click_plus_item("New drawing"));
    ASSERT_TRUE(wait_widget("canvas", "drawing-canvas"));
    ASSERT_TRUE(call("drawing_command", {{"command", "add_sheet"}}));
    paper = settled_widget("paper", "Feuille2");
    ASSERT_TRUE(paper);
    const auto [bx, by] = on_paper(*paper, 420, 297, 150, 200);
    ASSERT_NO_FATAL_FAILURE(place_base_view(bx, by));
    ASSERT_EQ(sheet_views(1, 1).size(), 1u);
    ASSERT_TRUE(call("drawing_info", Json::object()));  // waits for the projection
  }

  // An L bracket, a flange 80 x 40 x 5 with a leg 5 x 40 x 40 at its left end and a hole through the
  // flange, in English; its front view on a second sheet, selected, cut down through the hole and the
  // section placed to its right, projected: the sheet's paper and its two views.
  void bracket_section(std::optional<Widget>& paper, Json& views) {
    write_language("en");
    start();
    ASSERT_TRUE(call("primitive",
                     {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 5}, {"position", {0, 0, 2.5}}}));
    ASSERT_TRUE(call("primitive",
                     {{"shape", "box"}, {"width", 5}, {"depth", 40}, {"height", 40}, {"position", {-37.5, 0, 20}}}));
    ASSERT_TRUE(call("primitive", {{"shape", "cylinder"}, {"radius", 4}, {"height", 30}, {"position", {0, 0, 0}},
                                   {"operation", "cut"}}));
    ASSERT_NO_FATAL_FAILURE(sheet_with_front_view(paper));
    const auto [bx, by] = on_paper(*paper, 420, 297, 150, 200);
    click(bx, by);
    const auto [cx, cy] = on_paper(*paper, 420, 297, 300, 200);
    ASSERT_NO_FATAL_FAILURE(
        cut_section(on_paper(*paper, 420, 297, 150, 225), on_paper(*paper, 420, 297, 150, 175), {cx, cy}));
    views = sheet_views(1, 2);
    ASSERT_EQ(views.size(), 2u);
    ASSERT_TRUE(views[1]["kind"].contains("Section")) << views[1].dump();
    ASSERT_TRUE(call("drawing_info", Json::object()));
  }

  // After a drag of the bracket's section: the section stands at (x, y), its centre line unstretched, and
  // the drag made one more step of the history, a "Move view".
  void expect_section_moved_to(double x, double y, std::size_t steps_before) {
    const Json views = sheet_views(1, 2);
    EXPECT_NEAR(views[1]["at"][0].get<double>(), x, 1.5) << views[1].dump();
    EXPECT_NEAR(views[1]["at"][1].get<double>(), y, 1.5) << views[1].dump();
    EXPECT_TRUE(views[1]["axis_ends"].empty()) << "a centre line was stretched: " << views[1].dump();
    const Json history = *call("get_history", Json::object());
    ASSERT_EQ(history["done"].size(), steps_before + 1) << history.dump();
    EXPECT_NE(history["done"].back().dump().find("Move view"), std::string::npos) << history.dump();
  }

  // Whether a pixel within `reach` of (x, y) is ink (dark, or the accent of the selected view) on the
  // white paper.
  static bool ink_near(const Picture& picture, float x, float y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
        if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
        const Rgb c = picture.at(px, py);
        if (c.r + c.g + c.b < 3 * 170) return true;
      }
    return false;
  }
};

TEST_F(DrawingWindowTest, ABaseViewPlacedByAClickIsProjectedOnTheSheet) {
  write_language("en");
  start();
  ASSERT_TRUE(call("set_parameter", {{"name", "length"}, {"expression", "80 mm"}}));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 10}}));
  ASSERT_TRUE(call("bind", {{"feature", 1}, {"field", "width"}, {"expression", "length"}}));
  ASSERT_TRUE(call("rename", {{"part", 0}, {"name", "plate"}}));
  // "+" then New drawing: the four standard views arranged, the part's name in the title block.
  ASSERT_NO_FATAL_FAILURE(click_plus_item("New drawing"));
  ASSERT_TRUE(wait_widget("canvas", "drawing-canvas"));
  ASSERT_TRUE(call("drawing_info", Json::object()));
  const Json standard = sheet_views(0, 4);
  ASSERT_EQ(standard.size(), 4u);
  EXPECT_NE(standard[0]["at"], Json::array({210.0, 148.5})) << "the standard views were not arranged";
  const auto first_paper = settled_widget("paper", "Feuille1");
  ASSERT_TRUE(first_paper);
  // The sheet as fitted to the window shows its title block's labels and values, as the export writes them.
  EXPECT_TRUE(wait_widget("sheet-text", "plate")) << "the part's name in the title block";
  EXPECT_TRUE(widget("sheet-text", "Title")) << "a cell's label";
  EXPECT_TRUE(widget("sheet-text", "A3")) << "the sheet's size";
  // Brought closer by the wheel about the title's cell, the block stays written.
  const auto [tx, ty] = on_paper(*first_paper, 420, 297, 330, 37);
  point_at(tx, ty);
  ASSERT_TRUE(xdotool(server_->display, {"click", "--repeat", "9", "--delay", "40", "4"}));
  EXPECT_TRUE(wait_widget("sheet-text", "plate"));

  // A new sheet, empty, is shown; the base view tool prompts and a click on the paper places the view.
  ASSERT_TRUE(call("drawing_command", {{"command", "add_sheet"}}));
  const auto paper = settled_widget("paper", "Feuille2");
  ASSERT_TRUE(paper);
  EXPECT_NEAR((paper->x1 - paper->x0) / (paper->y1 - paper->y0), 420.0 / 297.0, 0.01) << "an A3 sheet, landscape";
  const auto [bx, by] = on_paper(*paper, 420, 297, 150, 180);
  ASSERT_NO_FATAL_FAILURE(place_base_view(bx, by));
  Json views = sheet_views(1, 1);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_NEAR(views[0]["at"][0].get<double>(), 150.0, 1.0);
  EXPECT_NEAR(views[0]["at"][1].get<double>(), 180.0, 1.0);
  EXPECT_EQ(views[0]["scale"].get<double>(), 1.0);
  EXPECT_FALSE(widget("prompt", "Click on the sheet to place the base view (Esc to finish)")) << "the tool ended";
  // The browser lists the shown sheet's views under its row.
  EXPECT_TRUE(wait_widget("view-row", "View Front"));

  // The front view of the 80 × 10 plate once projected: ink on its left and right edges, paper within.
  ASSERT_TRUE(call("drawing_info", Json::object()));
  bool outline = false;
  std::optional<Picture> shot;
  for (Patience waiting; waiting.more() && !outline;) {
    shot = picture();
    ASSERT_TRUE(shot);
    const auto [lx, ly] = on_paper(*paper, 420, 297, 110, 180);
    const auto [rx, ry] = on_paper(*paper, 420, 297, 190, 180);
    outline = ink_near(*shot, lx, ly, 2) && ink_near(*shot, rx, ry, 2);
    if (!outline) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(outline) << "no outline at the plate's ends";
  const auto [mx, my] = on_paper(*paper, 420, 297, 150, 178);
  EXPECT_FALSE(ink_near(*shot, mx, my, 1)) << "the view's inside is paper";
  const auto [ex, ey] = on_paper(*paper, 420, 297, 150, 120);
  EXPECT_EQ(shot->at(static_cast<int>(ex), static_cast<int>(ey)), hex(0xFFFFFF)) << "blank paper";

  // The new view is selected: the projected tool places a view to its right, and Escape ends the tool.
  const auto projected_tool = settled_widget("ribbon-tool", "Projected view");
  ASSERT_TRUE(projected_tool);
  click(*projected_tool);
  ASSERT_TRUE(wait_widget("prompt", "Click around the parent view to place projected views (Esc to finish)"));
  // Right, below and upper right of the base view.
  const std::pair<double, double> around[] = {{260, 182}, {150, 110}, {260, 250}};
  const Json sides[] = {Json::array({1, 0}), Json::array({0, -1}), Json::array({1, 1})};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto [px, py] = on_paper(*paper, 420, 297, around[i].first, around[i].second);
    click(px, py);
    views = sheet_views(1, 2 + i);
    ASSERT_EQ(views.size(), 2 + i);
    EXPECT_EQ(views[1 + i]["kind"]["Projected"]["side"], sides[i]) << views[1 + i].dump();
  }
  key("Escape");
  bool ended = false;
  for (Patience waiting; waiting.more() && !ended;) {
    ended = !widget("prompt", "Click around the parent view to place projected views (Esc to finish)");
    if (!ended) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(ended);

  // A click on the base view selects it; the section tool takes two clicks across it and a third
  // to its left, and the cut face is hatched.
  click(bx, by);
  const auto [cx, cy] = on_paper(*paper, 420, 297, 60, 180);
  ASSERT_NO_FATAL_FAILURE(cut_section(on_paper(*paper, 420, 297, 150, 195), on_paper(*paper, 420, 297, 150, 165), {cx, cy}));
  views = sheet_views(1, 5);
  ASSERT_EQ(views.size(), 5u);
  EXPECT_EQ(views[4]["kind"]["Section"]["letter"], "A") << views[4].dump();
  EXPECT_TRUE(wait_widget("view-row", "Section A-A"));
  ASSERT_TRUE(call("drawing_info", Json::object()));
  bool hatched = false;
  for (Patience waiting; waiting.more() && !hatched;) {
    shot = picture();
    ASSERT_TRUE(shot);
    hatched = ink_near(*shot, cx, cy, 4);
    if (!hatched) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(hatched) << "no hatching in the section's cut face";

  // Detail of the base view's right end: its centre, its radius, its place; twice the parent's scale.
  click(bx, by);
  const auto detail_tool = settled_widget("ribbon-tool", "Detail view");
  ASSERT_TRUE(detail_tool);
  click(*detail_tool);
  ASSERT_TRUE(wait_widget("prompt", "Detail view: click the circle center in the view (Esc to cancel)"));
  for (const auto& [x, y] : {std::pair{185.0, 180.0}, std::pair{193.0, 180.0}, std::pair{340.0, 150.0}}) {
    const auto [dx, dy] = on_paper(*paper, 420, 297, x, y);
    click(dx, dy);
    std::this_thread::sleep_for(150ms);
  }
  views = sheet_views(1, 6);
  ASSERT_EQ(views.size(), 6u);
  EXPECT_TRUE(wait_widget("view-row", "Detail B (2:1)")) << views[5].dump();

  // Dimension: the base view's left edge, its right edge, a click above: the panel reads 80. The plate
  // made 120 long, the value follows and the view widens by 20 at each end.
  const auto dimension_tool = settled_widget("ribbon-tool", "Dimension");
  ASSERT_TRUE(dimension_tool);
  click(*dimension_tool);
  ASSERT_TRUE(wait_widget("prompt", "Dimension: click an edge, a vertex or a circle of a view (Esc to finish)"));
  for (const auto& [x, y] : {std::pair{110.0, 181.0}, std::pair{190.0, 179.0}, std::pair{150.0, 200.0}}) {
    const auto [sx, sy] = on_paper(*paper, 420, 297, x, y);
    click(sx, sy);
    wait_idle();
  }
  EXPECT_TRUE(wait_widget("value", "80.00")) << "the side panel's value, to its two decimals";
  ASSERT_TRUE(call("set_parameter", {{"name", "length"}, {"expression", "120 mm"}}));
  EXPECT_TRUE(wait_widget("value", "120.00"));
  // The edited edges are found again: the dimension keeps its references, nothing on the sheet reads "?".
  EXPECT_FALSE(widget("callout", "Orphan dimension: the model element no longer exists"));
  EXPECT_FALSE(widget("sheet-text", "?"));
  ASSERT_TRUE(call("drawing_info", Json::object()));
  bool widened = false;
  for (Patience waiting; waiting.more() && !widened;) {
    shot = picture();
    ASSERT_TRUE(shot);
    const auto [lx, ly] = on_paper(*paper, 420, 297, 90, 180);
    const auto [rx, ry] = on_paper(*paper, 420, 297, 210, 180);
    widened = ink_near(*shot, lx, ly, 2) && ink_near(*shot, rx, ry, 2);
    if (!widened) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(widened) << "the outline at the widened plate's ends";
  key("Escape");

  // The base view selected, its scale chosen in the side panel: one step, the view at half size.
  click(bx, by);
  const std::string scale_id = "view-scale-" + std::to_string(views[0]["id"].get<std::uint64_t>());
  const auto scale_box = settled_widget("drop-down", scale_id);
  ASSERT_TRUE(scale_box) << "the base view's scale in the side panel";
  click(*scale_box);
  const auto half = wait_widget("menu_check", "1:2");
  ASSERT_TRUE(half);
  click(*half);
  wait_until([&] { return sheet_views(1, 6)[0]["scale"].get<double>() == 0.5; });
  EXPECT_EQ(sheet_views(1, 6)[0]["scale"].get<double>(), 0.5);

  // A balloon on the half-size view's left edge, placed beside it: it names the plate.
  EXPECT_FALSE(widget("sheet-text", "1")) << "a \"1\" on the sheet before the balloon";
  const auto balloon_tool = settled_widget("ribbon-tool", "Balloon");
  ASSERT_TRUE(balloon_tool);
  click(*balloon_tool);
  ASSERT_TRUE(wait_widget("prompt", "Balloon: click an edge of the part in a view (Esc to finish)"));
  const auto [ex1, ey1] = on_paper(*paper, 420, 297, 120, 180);
  click(ex1, ey1);
  ASSERT_TRUE(wait_widget("prompt", "Click to place the balloon"));
  const auto [ex2, ey2] = on_paper(*paper, 420, 297, 100, 215);
  click(ex2, ey2);
  Json annotations;
  for (Patience waiting; waiting.more() && annotations.size() < 1;) {
    if (auto drawing = call("get_drawing", Json::object())) annotations = (*drawing)["sheets"][1]["annotations"];
    if (annotations.size() < 1) std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(annotations.size(), 1u);
  EXPECT_NE(annotations[0].dump().find("Balloon"), std::string::npos) << annotations[0].dump();
  EXPECT_TRUE(wait_widget("sheet-text", "1")) << "the balloon's item number";
  key("Escape");

  // The ribbon's parts list: one table, placed where the sheet is clicked next, its top left corner there.
  const auto list_tool = settled_widget("ribbon-tool", "Parts list");
  ASSERT_TRUE(list_tool);
  click(*list_tool);
  ASSERT_TRUE(wait_widget("prompt", "Parts list: click on the sheet to place its top left corner (Esc to cancel)"));
  const auto [tablex, tabley] = on_paper(*paper, 420, 297, 225, 120);
  click(tablex, tabley);
  Json tables;
  for (Patience waiting; waiting.more() && tables.size() < 1;) {
    if (auto drawing = call("get_drawing", Json::object())) tables = (*drawing)["sheets"][1]["tables"];
    if (tables.size() < 1) std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(tables.size(), 1u) << "no parts list on the sheet";
  EXPECT_NEAR(tables[0]["at"][0].get<double>(), 225.0, 1.0) << tables.dump();
  EXPECT_NEAR(tables[0]["at"][1].get<double>(), 120.0, 1.0) << tables.dump();

  // The ribbon's PDF export through the save dialog: one page per sheet, a file qpdf accepts.
  const auto pdf_tool = settled_widget("ribbon-tool", "PDF");
  ASSERT_TRUE(pdf_tool);
  click(*pdf_tool);
  const fs::path pdf = home_.path() / "plate.pdf";
  ASSERT_TRUE(answer_file_dialog((home_.path() / "plate").string()));
  wait_until([&] { return fs::exists(pdf); });
  ASSERT_TRUE(fs::exists(pdf)) << "the extension is added to the typed name";
  EXPECT_EQ(std::system(("qpdf --check '" + pdf.string() + "' > /dev/null").c_str()), 0);
  const fs::path info = home_.path() / "pdfinfo.txt";
  ASSERT_EQ(std::system(("pdfinfo '" + pdf.string() + "' > '" + info.string() + "'").c_str()), 0);
  std::istringstream lines(read_text(info));
  std::string pages;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Pages:", 0) == 0) pages = line.substr(line.find_first_not_of(' ', 6));
  EXPECT_EQ(pages, "2") << read_text(info);
  // Rendered at 72 dpi: two pages, the second with ink on its frame (10 mm in) and on the half-size
  // plate's left end (120 mm, 180 mm up).
  ASSERT_EQ(std::system(("pdftoppm -r 72 -png '" + pdf.string() + "' '" + (home_.path() / "page").string() + "'").c_str()), 0);
  EXPECT_TRUE(fs::exists(home_.path() / "page-1.png"));
  const auto second = read_png(home_.path() / "page-2.png");
  ASSERT_TRUE(second) << "no second page";
  EXPECT_FALSE(fs::exists(home_.path() / "page-3.png"));
  const auto mm = [&](double x, double y) {
    return std::pair{static_cast<float>(x / 420.0 * second->width), static_cast<float>((297.0 - y) / 297.0 * second->height)};
  };
  const auto [fx, fy] = mm(10, 150);
  EXPECT_TRUE(ink_near(*second, fx, fy, 3)) << "no frame on the second page";
  const auto [ox, oy] = mm(120, 180);
  EXPECT_TRUE(ink_near(*second, ox, oy, 3)) << "no outline of the plate on the second page";

  // The DXF of the shown sheet through the same dialog: ezdxf audits it clean, the dimension reads 120.00
  // and everything lies on the 420 × 297 sheet.
  const auto dxf_tool = settled_widget("ribbon-tool", "DXF");
  ASSERT_TRUE(dxf_tool);
  click(*dxf_tool);
  const fs::path dxf = home_.path() / "plate.dxf";
  ASSERT_TRUE(answer_file_dialog((home_.path() / "plate").string()));
  wait_until([&] { return fs::exists(dxf); });
  ASSERT_TRUE(fs::exists(dxf));
  std::ofstream(home_.path() / "audit.py") << "import sys, ezdxf\n"
                                              "doc = ezdxf.readfile(sys.argv[1])\n"
                                              "print('errors', len(doc.audit().errors))\n"
                                              "msp = doc.modelspace()\n"
                                              "print('has120', '120.00' in [e.dxf.text for e in msp.query('TEXT')])\n"
                                              "pts = [v for e in msp.query('LINE') for v in (e.dxf.start, e.dxf.end)]\n"
                                              "pts += [e.dxf.insert for e in msp.query('TEXT')]\n"
                                              "inside = all(-0.01 <= p[0] <= 420.01 and -0.01 <= p[1] <= 297.01 for p in pts)\n"
                                              "print('inside', bool(pts) and inside)\n";
  const fs::path audit = home_.path() / "audit.txt";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + (home_.path() / "audit.py").string() + "' '" + dxf.string() + "' > '" +
                         audit.string() + "' 2>&1")
                            .c_str()),
            0)
      << read_text(audit);
  const std::string audited = read_text(audit);
  EXPECT_NE(audited.find("errors 0"), std::string::npos) << audited;
  EXPECT_NE(audited.find("has120 True"), std::string::npos) << audited;
  EXPECT_NE(audited.find("inside True"), std::string::npos) << audited;

  // The side panel's sheet section: Portrait turns the shown sheet upright, one step, and the canvas fits
  // the upright paper.
  const auto portrait = settled_widget("check-box", "sheet-portrait");
  ASSERT_TRUE(portrait) << "the sheet's Portrait box in the side panel";
  click(*portrait);
  bool upright = false;
  for (Patience waiting; waiting.more() && !upright;) {
    if (auto drawing = call("get_drawing", Json::object())) upright = (*drawing)["sheets"][1]["portrait"] == true;
    if (!upright) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(upright);
  for (Patience waiting; waiting.more();) {
    const auto now = widget("paper", "Feuille2");
    if (now && now->y1 - now->y0 > now->x1 - now->x0) break;
    std::this_thread::sleep_for(50ms);
  }
  const auto tall = widget("paper", "Feuille2");
  ASSERT_TRUE(tall);
  EXPECT_NEAR((tall->x1 - tall->x0) / (tall->y1 - tall->y0), 297.0 / 420.0, 0.01);
}

// A drawing of a plate with 200 holes: new_drawing's reply waits for the four views' projections on the
// "vextrel-drawing" thread, while the frames go on, "Projecting..." shows and other calls are answered. The
// plate made 30 thick while the views project: the reply and the sheet show the thick plate only.
// A default-named assembly with its drawing, saved by Ctrl S as bracket-doc: the save renames the assembly
// once and the log says so once, whatever tab is shown after; the drawing's title block, which bore the
// assembly's name, bears the new one.
TEST_F(DrawingWindowTest, ASavesRenameIsLoggedOnceAndTheTitleBlockFollowsIt) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  const std::string part = answer("get_part", Json::object())["name"].get<std::string>();
  ASSERT_TRUE(call("new_assembly", Json::object()));
  ASSERT_TRUE(wait_widget("assembly-instance", part + ":1"));
  ASSERT_TRUE(call("new_drawing", Json::object()));
  const std::string assembly = answer("get_drawing", Json::object())["sheets"][0]["title"]["title"].get<std::string>();
  ASSERT_TRUE(assembly.starts_with("Assemb")) << assembly;
  key("ctrl+s");
  ASSERT_TRUE(answer_file_dialog((home_.path() / "bracket-doc").string()));
  EXPECT_EQ(wait_title("bracket-doc - Vextrel"), "bracket-doc - Vextrel");
  const std::string renamed = "Rename " + assembly + " -> bracket-doc";
  const auto logged = [&] {
    std::size_t n = 0;
    for (const std::string& line : log_lines()) n += line.find(renamed) != std::string::npos;
    return n;
  };
  ASSERT_TRUE(wait_until([&] { return logged() > 0; })) << renamed;
  for (const std::string& tab : {part, std::string("bracket-doc"), part}) {
    const auto shown = settled_widget("document-tab", tab);
    ASSERT_TRUE(shown) << tab;
    click(*shown);
    ASSERT_TRUE(wait_until([&] {
      const auto now = widget("document-tab", tab);
      return now && now->selected;
    })) << tab;
    wait_frames(3);
  }
  EXPECT_EQ(logged(), 1u);
  EXPECT_EQ(answer("get_drawing", Json::object())["sheets"][0]["title"]["title"], "bracket-doc");
  EXPECT_EQ(close(), 0);
}

// The assembly saved as bracket-doc, then renamed bracket-asm: its tab reads the new name as its tree does,
// and the file's name stays on the tab's hover.
TEST_F(DrawingWindowTest, ASavedAssemblyRenamedShowsItsNewNameOnItsTab) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  const std::string part = answer("get_part", Json::object())["name"].get<std::string>();
  ASSERT_TRUE(call("new_assembly", Json::object()));
  ASSERT_TRUE(wait_widget("assembly-instance", part + ":1"));
  key("ctrl+s");
  ASSERT_TRUE(answer_file_dialog((home_.path() / "bracket-doc").string()));
  EXPECT_EQ(wait_title("bracket-doc - Vextrel"), "bracket-doc - Vextrel");
  ASSERT_TRUE(wait_widget("document-tab", "bracket-doc"));
  ASSERT_TRUE(call("rename", {{"assembly", 0}, {"name", "bracket-asm"}}));
  EXPECT_TRUE(wait_until([&] {
    const auto tab = widget("document-tab", "bracket-asm *");
    return tab || widget("document-tab", "bracket-asm");
  })) << "the tab keeps the file's name";
  EXPECT_FALSE(widget("document-tab", "bracket-doc *") || widget("document-tab", "bracket-doc"));
  // Saved again under the same file: the tab still reads the assembly's own name.
  key("ctrl+s");
  EXPECT_TRUE(wait_widget("document-tab", "bracket-asm")) << "the saved tab";
  EXPECT_EQ(close(), 0);
}

// The same saved document of a part, an assembly and a drawing beside a second document: each tab of
// either clicked in turn, twice. A tab of the other document brings its history, whose last step is not
// done again: the rename and each document's box are logged once.
TEST_F(DrawingWindowTest, ASavesRenameIsLoggedOnceThoughAnotherDocumentsTabsAreVisited) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 40}, {"depth", 20}, {"height", 10}}));
  const std::string part = answer("get_part", Json::object())["name"].get<std::string>();
  ASSERT_TRUE(call("new_assembly", Json::object()));
  ASSERT_TRUE(wait_widget("assembly-instance", part + ":1"));
  ASSERT_TRUE(call("new_drawing", Json::object()));
  const std::string assembly = answer("get_drawing", Json::object())["sheets"][0]["title"]["title"].get<std::string>();
  key("ctrl+s");
  ASSERT_TRUE(answer_file_dialog((home_.path() / "bracket-doc").string()));
  EXPECT_EQ(wait_title("bracket-doc - Vextrel"), "bracket-doc - Vextrel");
  const auto count = [&](const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : log_lines()) n += line.ends_with(text);
    return n;
  };
  const std::string renamed = "History : Rename " + assembly + " -> bracket-doc";
  ASSERT_TRUE(wait_until([&] { return count(renamed) > 0; })) << renamed;
  ASSERT_TRUE(call("new_document", Json::object()));
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 10}, {"depth", 10}, {"height", 10}}));
  const std::string box = "History : " + answer("get_history", Json::object())["done"].back().get<std::string>();
  std::vector<Widget> tabs;
  for (Patience waiting; waiting.more() && tabs.size() < 4;) {
    tabs.clear();
    for (const Widget& w : widgets())
      if (w.role == "document-tab") tabs.push_back(w);
    if (tabs.size() < 4) std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(tabs.size(), 4u) << "three tabs of the saved document, one of the new";
  for (int round = 0; round < 2; ++round)
    for (const Widget& tab : tabs) {
      click(tab);
      ASSERT_TRUE(wait_until([&] {
        for (const Widget& w : widgets())
          if (w.role == "document-tab" && w.selected) return std::abs(w.x0 - tab.x0) < 1.0f;
        return false;
      })) << tab.label;
      wait_frames(3);
    }
  EXPECT_EQ(count(renamed), 1u);
  EXPECT_EQ(count(box), 2u) << "one box in each document";
  EXPECT_EQ(close(), 0);
}

// A new drawing called from outside projects its views as the window's job: the frames go on, the card
// shows the job, and another call made meanwhile is told at once that a task runs, the plate staying 10
// thick in the drawing made.
TEST_F(DrawingWindowTest, ANewDrawingCalledFromOutsideLeavesTheWindowLive) {
  write_language("en");
  start();
  drilled_plate(20, 10);

  std::atomic<bool> done = false;
  std::expected<Json, std::string> made = std::unexpected(std::string("not answered"));
  std::thread caller([&] {
    made = call("new_drawing", {{"title", "plate"}});
    done = true;
  });
  std::vector<std::uint64_t> frames;
  bool thread_seen = false, card_seen = false, refused = false;
  while (!done.load()) {
    if (auto answer = call("ui_debug", Json::object()); answer && !done.load())
      frames.push_back((*answer)["frame"].get<std::uint64_t>());
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(app_.pid) + "/task", ec))
      thread_seen = thread_seen || read_text(task.path() / "comm").starts_with("vextrel-drawing");
    if (!card_seen && widget("job-cancel", "Projecting the views") && !done.load()) {
      card_seen = true;
      const auto edit = call("set_parameter", {{"name", "thickness"}, {"expression", "30 mm"}});
      // No ASSERT here: the caller thread is still running.
      EXPECT_FALSE(edit) << "the edit ran during the projection";
      if (!edit) {
        refused = true;
        EXPECT_NE(edit.error().find("a task is running (open, import, export)"), std::string::npos) << edit.error();
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  caller.join();
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ((*made)["sheets"][0]["views"].size(), 4u);
  EXPECT_EQ((*made)["error"], Json());
  EXPECT_TRUE(thread_seen) << "no projection thread while the views were projected";
  ASSERT_GE(frames.size(), 2u) << "no ui call was answered before the drawing's reply";
  EXPECT_GT(frames.back(), frames.front()) << "the frames stopped while the views were projected";
  ASSERT_TRUE(card_seen) << "no job card while the views were projected";
  EXPECT_TRUE(refused);
  EXPECT_TRUE(wait_until([&] { return !widget("job-cancel", "Projecting the views"); })) << "the card stayed";

  // The front view, 200 x 10 on the sheet around its place, at mid length (between two rows of holes):
  // ink 5 up and down, paper 15 up and down where a 30 thick plate's edges would be.
  const Json front = sheet_views(0, 4)[0];
  const double x = front["at"][0].get<double>(), y = front["at"][1].get<double>(), scale = front["scale"].get<double>();
  bool drawn = false;
  std::optional<Picture> shot;
  std::optional<Widget> paper;
  for (Patience waiting; waiting.more() && !drawn;) {
    paper = widget("paper", "Feuille1");
    shot = picture();
    ASSERT_TRUE(shot);
    if (paper && !widget("status", "Projecting...")) {
      const auto [tx, ty] = on_paper(*paper, 420, 297, x, y + 5 * scale);
      const auto [bx, by] = on_paper(*paper, 420, 297, x, y - 5 * scale);
      drawn = ink_near(*shot, tx, ty, 2) && ink_near(*shot, bx, by, 2);
    }
    if (!drawn) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(drawn) << "the front view's edges are not those of the 10 thick plate";
  ASSERT_TRUE(paper);
  for (const double dy : {15.0, -15.0}) {
    const auto [ox, oy] = on_paper(*paper, 420, 297, x, y + dy * scale);
    EXPECT_FALSE(ink_near(*shot, ox, oy, 2)) << "a 30 thick plate's edge at " << dy;
  }
}

// A click on the projection's card's Cancel ends the new drawing's call within a second, the drawing
// taken back and the calls answered again.
TEST_F(DrawingWindowTest, ANewDrawingsProjectionEndsWithItsCardsCancel) {
  write_language("en");
  start();
  drilled_plate(60, 30);
  std::expected<Json, std::string> made = std::unexpected(std::string("not answered"));
  std::chrono::steady_clock::time_point answered;
  std::thread caller([&] {
    made = call("new_drawing", {{"title", "plate"}});
    answered = std::chrono::steady_clock::now();
  });
  // The card settles once its title is drawn: a click before would miss its Cancel.
  const auto stop = settled_widget("job-footer-cancel", "Cancel");
  if (!stop) {
    caller.join();
    FAIL() << "the projection showed no card: " << (made ? std::string("made") : made.error());
  }
  EXPECT_TRUE(widget("job-cancel", "Projecting the views")) << "the card is not the projection's";
  const auto clicked = std::chrono::steady_clock::now();
  click(*stop);
  const bool ended = wait_until([&] { return !widget("job-footer-cancel", "Cancel"); }, 2s);
  caller.join();
  ASSERT_TRUE(ended) << "the card stayed after its Cancel";
  ASSERT_FALSE(made) << "the new drawing was not given up";
  EXPECT_LT(answered - clicked, 1s);
  EXPECT_FALSE(call("get_drawing", Json::object())) << "the cancelled drawing stayed";
  EXPECT_TRUE(call("ping", Json::object()));
}

// A red plate's front view given the style "Shaded" in the side panel: its picture fills the view on the
// paper in the part's colour, where before the paper showed between the edges.
TEST_F(DrawingWindowTest, AShadedViewShowsItsPictureOnThePaper) {
  write_language("en");
  doc::Document red = doc::new_document();
  doc::Part& part = red.parts.front();
  doc::PrimitiveFeature box;
  box.shape = doc::primitive::Box{80, 40, 10};
  part.features = {doc::Feature{doc::FeatureId{1}, "Box1", false, doc::feature_kind::Primitive{box}, std::nullopt}};
  part.next_id = 2;
  part.color = doc::Color{0.85f, 0.12f, 0.10f};
  const fs::path file = config() / "red-plate.vxtl";
  const auto saved = persist::save_document_file(red, {}, persist::kAutosave, std::nullopt);
  ASSERT_TRUE(saved && persist::write_file_atomically(saved->text, file));
  start();
  ASSERT_TRUE(call("open_document", {{"path", file.string()}}));
  ASSERT_TRUE(call("new_drawing", {{"title", "plate"}}));
  const auto paper = settled_widget("paper", "Feuille1");
  ASSERT_TRUE(paper);
  const Json front = sheet_views(0, 4)[0];
  const double x = front["at"][0].get<double>(), y = front["at"][1].get<double>();
  const auto [fx, fy] = on_paper(*paper, 420, 297, x, y);
  std::optional<Picture> shot = picture();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->at(static_cast<int>(fx), static_cast<int>(fy)), hex(0xFFFFFF)) << "paper inside the edges";

  click(fx, fy);
  const std::string style_id = "view-style-" + std::to_string(front["id"].get<std::uint64_t>());
  const auto style = settled_widget("drop-down", style_id);
  ASSERT_TRUE(style) << "the view's style in the side panel";
  click(*style);
  const auto shaded = wait_widget("menu_check", "Shaded");
  ASSERT_TRUE(shaded);
  click(*shaded);
  bool pictured = false;
  for (Patience waiting; waiting.more() && !pictured;) {
    shot = picture();
    ASSERT_TRUE(shot);
    const Rgb c = shot->at(static_cast<int>(fx), static_cast<int>(fy));
    // The part's red, lit: neither the paper nor the ink, nor the grey of a part without a colour.
    pictured = c.r > c.g + 60 && c.r > c.b + 60;
    if (!pictured) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(pictured) << "no red picture inside the shaded view: "
                        << shot->at(static_cast<int>(fx), static_cast<int>(fy)).r << ", "
                        << shot->at(static_cast<int>(fx), static_cast<int>(fy)).g;
}


// A plate's front view cut along its length, the section placed by a click to the right of it, beside it
// along the cut: the section lies where it was clicked (hatched there, the front view's inside still
// paper), on its parent's row, and a drag from it moves it from that row, not the front view.
TEST_F(DrawingWindowTest, ASectionPlacedBesideItsParentStaysWhereItWasClicked) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 10}}));
  std::optional<Widget> paper;
  ASSERT_NO_FATAL_FAILURE(sheet_with_front_view(paper));
  const auto [bx, by] = on_paper(*paper, 420, 297, 150, 200);
  click(bx, by);  // selects the front view
  const auto [cx, cy] = on_paper(*paper, 420, 297, 320, 205);
  ASSERT_NO_FATAL_FAILURE(cut_section(on_paper(*paper, 420, 297, 100, 202), on_paper(*paper, 420, 297, 200, 202), {cx, cy}));
  Json views = sheet_views(1, 2);
  ASSERT_EQ(views.size(), 2u);
  ASSERT_TRUE(views[1]["kind"].contains("Section")) << views[1].dump();
  ASSERT_TRUE(call("drawing_info", Json::object()));
  // The cut face, hatched, around the click.
  bool placed = false;
  std::optional<Picture> shot;
  for (Patience waiting; waiting.more() && !placed;) {
    shot = picture();
    ASSERT_TRUE(shot);
    placed = ink_near(*shot, cx, cy, 4);
    if (!placed) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(placed) << "no section where it was clicked";

  // A drag from the section, 40 mm down, moves the section; the front view stays where it was.
  const Json front_at = views[0]["at"];
  const Json section_at = views[1]["at"];
  const float down = (paper->y1 - paper->y0) * 40.0f / 297.0f;
  drag(cx, cy, 0.0f, down);
  wait_until([&] { return sheet_views(1, 2)[1]["at"] != section_at; });
  views = sheet_views(1, 2);
  EXPECT_EQ(views[0]["at"], front_at) << "the front view moved";
  EXPECT_NEAR(views[1]["at"][0].get<double>(), 320.0, 1.5) << views[1].dump();
  EXPECT_NEAR(views[1]["at"][1].get<double>(), front_at[1].get<double>() - 40.0, 1.5) << views[1].dump();
  EXPECT_EQ(close(), 0);
}

// The plate's front view cut level across it: the box that follows the pointer to place the section is the
// frame the section takes, its cut face 80 x 40 and 2 mm round it, where it was 40 x 28 pixels whatever
// the view.
TEST_F(DrawingWindowTest, TheSectionsPlacingBoxHasTheSizeOfTheViewPlaced) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 10}}));
  std::optional<Widget> paper;
  ASSERT_NO_FATAL_FAILURE(sheet_with_front_view(paper));
  const auto [bx, by] = on_paper(*paper, 420, 297, 150, 200);
  click(bx, by);  // selects the front view
  const auto section_tool = settled_widget("ribbon-tool", "Section view");
  ASSERT_TRUE(section_tool);
  click(*section_tool);
  ASSERT_TRUE(wait_widget("prompt", "Section view: click the start of the cutting line in the view (Esc to cancel)"));
  const auto [fx, fy] = on_paper(*paper, 420, 297, 100, 200);
  click(fx, fy);
  ASSERT_TRUE(wait_widget("prompt", "Click the end of the cutting line (horizontal / vertical snap)"));
  const auto [tx, ty] = on_paper(*paper, 420, 297, 200, 200);
  click(tx, ty);
  ASSERT_TRUE(wait_widget("prompt", "Click to place the section view (the side sets the viewing direction)"));
  const auto [cx, cy] = on_paper(*paper, 420, 297, 320, 120);
  point_at(cx, cy);
  // From the pointer outwards along its row, the first drawn pixel on either side: the box's edges.
  const float per_mm = (paper->x1 - paper->x0) / 420.0f;
  const auto edges = [&](const Picture& shot) {
    std::pair<float, float> found{0.0f, 0.0f};
    const int y = static_cast<int>(std::lround(cy));
    for (int dx = 6; dx < static_cast<int>(60.0f * per_mm) && found.first == 0.0f; ++dx)
      if (ink_near(shot, cx - static_cast<float>(dx), static_cast<float>(y), 0)) found.first = static_cast<float>(dx);
    for (int dx = 6; dx < static_cast<int>(60.0f * per_mm) && found.second == 0.0f; ++dx)
      if (ink_near(shot, cx + static_cast<float>(dx), static_cast<float>(y), 0)) found.second = static_cast<float>(dx);
    return found;
  };
  const float half = 42.0f * per_mm;
  std::pair<float, float> seen;
  EXPECT_TRUE(wait_until([&] {
    const auto shot = picture();
    if (!shot) return false;
    seen = edges(*shot);
    return std::abs(seen.first - half) <= 2.0f && std::abs(seen.second - half) <= 2.0f;
  })) << "edges " << seen.first << " and " << seen.second << " px either side, not " << half;
  EXPECT_EQ(close(), 0);
}

// The plate's front view cut level across it and the section placed beside it 4 mm above its row: the
// section lines up with its parent, stored on its row and the top of its selected frame (2 mm round its
// outline) 22 mm (half the plate's depth and the frame's margin) above the front view's row, not 26 where
// the click was; a drag 40 mm down takes it off the row, 40 mm below it.
TEST_F(DrawingWindowTest, ASectionPlacedNearlyLevelBesideItsParentLinesUpWithIt) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 10}}));
  std::optional<Widget> paper;
  ASSERT_NO_FATAL_FAILURE(sheet_with_front_view(paper));
  const auto [bx, by] = on_paper(*paper, 420, 297, 150, 200);
  click(bx, by);  // selects the front view
  const double row = sheet_views(1, 1)[0]["at"][1].get<double>();
  const auto [cx, cy] = on_paper(*paper, 420, 297, 320, row + 4.0);
  ASSERT_NO_FATAL_FAILURE(
      cut_section(on_paper(*paper, 420, 297, 100, row + 2.0), on_paper(*paper, 420, 297, 200, row + 2.0), {cx, cy}));
  ASSERT_EQ(sheet_views(1, 2).size(), 2u);
  EXPECT_NEAR(sheet_views(1, 2)[1]["at"][1].get<double>(), row, 1e-9) << sheet_views(1, 2).dump();
  ASSERT_TRUE(call("drawing_info", Json::object()));

  // The first ink down the column through the section, from 30 mm above the row, is its frame's top.
  const float mm = (paper->y1 - paper->y0) / 297.0f;
  const auto top_edge = [&](double from) {
    std::optional<float> top;
    for (Patience waiting; waiting.more() && !top;) {
      const auto shot = picture();
      if (!shot) break;
      const auto [x, y0] = on_paper(*paper, 420, 297, 320, from + 30.0);
      for (float y = y0; y < y0 + 30.0f * mm && !top; y += 1.0f)
        if (ink_near(*shot, x, y, 0)) top = y;
      if (!top) std::this_thread::sleep_for(100ms);
    }
    return top;
  };
  const auto top = top_edge(row);
  ASSERT_TRUE(top) << "no section drawn beside the front view";
  EXPECT_NEAR(*top, on_paper(*paper, 420, 297, 320, row + 22.0).second, 1.5f)
      << "the section's top is " << (on_paper(*paper, 420, 297, 320, row).second - *top) / mm << " mm above the row";

  // Dragged 40 mm down, far off the row, it stays where it is dropped.
  const Json section_at = sheet_views(1, 2)[1]["at"];
  drag(cx, cy, 0.0f, 40.0f * mm);
  wait_until([&] { return sheet_views(1, 2)[1]["at"] != section_at; });
  const auto dropped = top_edge(row - 40.0);
  ASSERT_TRUE(dropped) << "no section drawn where it was dropped";
  EXPECT_NEAR(*dropped, on_paper(*paper, 420, 297, 320, row - 40.0 + 22.0).second, 1.5f);
  EXPECT_EQ(close(), 0);
}

// The plate's front view cut down across it, three times, each section placed to its right a few pixels
// above or below its row: each is stored on the front view's row, where it is drawn.
TEST_F(DrawingWindowTest, ASectionPlacedAFewPointsOffItsParentsRowIsStoredOnIt) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 10}}));
  std::optional<Widget> paper;
  ASSERT_NO_FATAL_FAILURE(sheet_with_front_view(paper));
  const auto [bx, by] = on_paper(*paper, 420, 297, 150, 200);
  const double row = sheet_views(1, 1)[0]["at"][1].get<double>();
  const float row_px = on_paper(*paper, 420, 297, 150, row).second;
  struct Case {
    double x;       // mm, where the section is placed
    float off_px;   // pixels above (negative: below) the front view's row
  };
  std::size_t count = 1;
  for (const Case c : {Case{240, 5.0f}, Case{300, 2.0f}, Case{360, -2.0f}}) {
    SCOPED_TRACE(c.off_px);
    click(bx, by);  // selects the front view
    const float at_x = on_paper(*paper, 420, 297, c.x, row).first;
    ASSERT_NO_FATAL_FAILURE(cut_section(on_paper(*paper, 420, 297, 140, row + 4.0),
                                        on_paper(*paper, 420, 297, 140, row - 4.0), {at_x, row_px - c.off_px}));
    const Json views = sheet_views(1, ++count);
    ASSERT_EQ(views.size(), count);
    ASSERT_TRUE(views.back()["kind"].contains("Section")) << views.back().dump();
    EXPECT_NEAR(views.back()["at"][1].get<double>(), row, 1e-9) << views.back().dump();
    EXPECT_NEAR(views.back()["at"][0].get<double>(), c.x, 1.0) << views.back().dump();
  }
  EXPECT_EQ(close(), 0);
}

// An L bracket with a hole through its flange, its front view cut across the hole: a drag from the middle
// of the section as drawn moves the section as one step, logged once however many frames the drag
// takes, and stretches no centre line.
TEST_F(DrawingWindowTest, ADragFromASectionsMiddleMovesItAsOneLoggedStep) {
  std::optional<Widget> paper;
  Json views;
  ASSERT_NO_FATAL_FAILURE(bracket_section(paper, views));
  const Json section_at = views[1]["at"];
  const double sx = section_at[0].get<double>(), sy = section_at[1].get<double>();
  const std::size_t steps = (*call("get_history", Json::object()))["done"].size();

  // From the section's middle as drawn (the middle of its ink down the column through its cut line),
  // 40 mm down.
  std::optional<Picture> shot;
  float top = 1e9f, bottom = -1e9f;
  const float column = on_paper(*paper, 420, 297, sx, sy).first;
  for (Patience waiting; waiting.more() && top > bottom;) {
    shot = picture();
    ASSERT_TRUE(shot);
    const int from = static_cast<int>(on_paper(*paper, 420, 297, sx, sy + 60).second);
    const int to = static_cast<int>(on_paper(*paper, 420, 297, sx, sy - 60).second);
    for (int y = from; y < to; ++y)
      for (int dx = -30; dx <= 30; dx += 2)
        if (ink_near(*shot, column + static_cast<float>(dx), static_cast<float>(y), 0)) {
          top = std::min(top, static_cast<float>(y));
          bottom = std::max(bottom, static_cast<float>(y));
        }
    if (top > bottom) std::this_thread::sleep_for(100ms);
  }
  ASSERT_LT(top, bottom) << "no section drawn";
  const float mx = column, my = 0.5f * (top + bottom);
  const float down = (paper->y1 - paper->y0) * 40.0f / 297.0f;
  drag(mx, my, 0.0f, down);
  wait_until([&] { return sheet_views(1, 2)[1]["at"] != section_at; });
  ASSERT_NO_FATAL_FAILURE(expect_section_moved_to(sx, sy - 40.0, steps));
  std::size_t moves = 0, stretches = 0;
  for (const std::string& line : log_lines()) {
    moves += line.find("History : Move view") != std::string::npos;
    stretches += line.find("Stretch center line") != std::string::npos;
  }
  std::string all;
  for (const std::string& line : log_lines()) all += "\n" + line;
  EXPECT_EQ(moves, 1u) << "one drag, one logged step" << all;
  EXPECT_EQ(stretches, 0u);
  EXPECT_EQ(close(), 0);
}

// The bracket's section shows the flange alone, a 5 mm strip whose hole's axis runs 3 mm out of it
// either side. A drag from inside the section's frame (2 mm round the strip) 1.5 mm under the strip, as
// near the axis's lower end, moves the section 40 mm to the right as one step: no "Stretch center line",
// the axis's ends kept.
TEST_F(DrawingWindowTest, ADragFromInsideASectionsFrameNearItsAxisEndMovesTheView) {
  std::optional<Widget> paper;
  Json views;
  ASSERT_NO_FATAL_FAILURE(bracket_section(paper, views));
  const Json section_at = views[1]["at"];
  const double sx = section_at[0].get<double>(), sy = section_at[1].get<double>();
  const std::size_t steps = (*call("get_history", Json::object()))["done"].size();

  // The strip lies level with the flange in the front view: its lower edge 20 mm under the front view's
  // place (the model's middle height), drawn there 12 mm beside the hole.
  const double strip = views[0]["at"][1].get<double>() - 20.0;
  const float mm = (paper->y1 - paper->y0) / 297.0f;
  const auto [beside, edge] = on_paper(*paper, 420, 297, sx + 12, strip);
  bool drawn = false;
  for (Patience waiting; waiting.more() && !drawn;) {
    const auto shot = picture();
    ASSERT_TRUE(shot);
    drawn = ink_near(*shot, beside, edge, 1);
    if (!drawn) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(drawn) << "no strip drawn at " << strip;
  const auto [column, under] = on_paper(*paper, 420, 297, sx, strip - 1.5);
  drag(column, under, 40.0f * mm, 0.0f);
  wait_until([&] {
    return sheet_views(1, 2)[1] != views[1] || (*call("get_history", Json::object()))["done"].size() > steps;
  });
  ASSERT_NO_FATAL_FAILURE(expect_section_moved_to(sx + 40.0, sy, steps));
  for (const std::string& line : log_lines()) EXPECT_EQ(line.find("Stretch center line"), std::string::npos) << line;
  EXPECT_EQ(close(), 0);
}

// A step block, 25 high at one end and 15 at the other: its front view's two end edges, picked and placed
// below, make a Horizontal dimension of 60, the distance square to the edges, not a slanted one between
// their middles.
TEST_F(DrawingWindowTest, TwoParallelEdgesOfUnequalLengthsMeasureSquareToThem) {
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
  const auto [bx, by] = on_paper(*paper, 420, 297, 150, 180);
  ASSERT_NO_FATAL_FAILURE(place_base_view(bx, by));
  ASSERT_EQ(sheet_views(1, 1).size(), 1u);
  ASSERT_TRUE(call("drawing_info", Json::object()));  // waits for the projection
  const auto dimension_tool = settled_widget("ribbon-tool", "Dimension");
  ASSERT_TRUE(dimension_tool);
  click(*dimension_tool);
  ASSERT_TRUE(wait_widget("prompt", "Dimension: click an edge, a vertex or a circle of a view (Esc to finish)"));
  // Both edges stand at the view's middle height whichever way the view shows the step. Each click is
  // taken once the prompt asks for the next one.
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
  Json dimensions;
  wait_until([&] {
    const auto drawing = call("get_drawing", Json::object());
    if (drawing) dimensions = (*drawing)["sheets"][1]["dimensions"];
    return dimensions.size() == 1u;
  });
  ASSERT_EQ(dimensions.size(), 1u);
  EXPECT_EQ(dimensions[0]["kind"], "Horizontal") << dimensions.dump();
  EXPECT_TRUE(wait_widget("value", "60.00")) << "the side panel's value";
  EXPECT_EQ(close(), 0);
}

// The dimension tool with the plate's left end picked: over empty paper beside it, the canvas previews the
// dimension a click there would place (its height, 10), and nothing is stored until that click.
TEST_F(DrawingWindowTest, TheDimensionToolPreviewsWhatAClickWouldPlace) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 10}}));
  ASSERT_TRUE(call("new_drawing", {{"title", "plate"}}));
  ASSERT_TRUE(call("drawing_command", {{"command", "add_sheet"}}));
  const auto paper = settled_widget("paper", "Feuille2");
  ASSERT_TRUE(paper);
  const auto [bx, by] = on_paper(*paper, 420, 297, 150, 180);
  ASSERT_NO_FATAL_FAILURE(place_base_view(bx, by));
  ASSERT_EQ(sheet_views(1, 1).size(), 1u);
  ASSERT_TRUE(call("drawing_info", Json::object()));  // waits for the projection
  const auto dimension_tool = settled_widget("ribbon-tool", "Dimension");
  ASSERT_TRUE(dimension_tool);
  click(*dimension_tool);
  ASSERT_TRUE(wait_widget("prompt", "Dimension: click an edge, a vertex or a circle of a view (Esc to finish)"));
  const auto [ex, ey] = on_paper(*paper, 420, 297, 85, 180);  // 25 mm left of the plate
  point_at(ex, ey);
  wait_frames(3);
  EXPECT_FALSE(widget("preview-text", "10.00")) << "a preview before any pick";
  const auto [lx, ly] = on_paper(*paper, 420, 297, 110, 181);
  click(lx, ly);
  ASSERT_TRUE(wait_widget("prompt", "Click a second element, or an empty spot to place the dimension"));
  point_at(ex, ey);
  EXPECT_TRUE(wait_widget("preview-text", "10.00")) << "no preview of the dimension a click would place";
  const auto drawing = call("get_drawing", Json::object());
  ASSERT_TRUE(drawing);
  EXPECT_TRUE((*drawing)["sheets"][1]["dimensions"].empty()) << "the preview placed a dimension";
  EXPECT_EQ(close(), 0);
}

// Annotations are picked by their shape: a click on a balloon's circle, away from its centre, and one on
// a centre mark's arm select them; the side panel then edits a feature control frame's characteristic,
// its cylindrical zone and its first datum, each stored in the document.
TEST_F(DrawingWindowTest, AnnotationsArePickedByTheirShapeAndTheFrameIsEditedInThePanel) {
  write_language("en");
  start();
  ASSERT_TRUE(call("primitive", {{"shape", "box"}, {"width", 80}, {"depth", 40}, {"height", 10}}));
  ASSERT_TRUE(call("new_drawing", {{"title", "plate"}}));
  ASSERT_TRUE(call("drawing_command", {{"command", "add_sheet"}}));
  const auto add = [&](const char* kind) {
    return call("add_drawing_annotation", {{"annotation", Json::parse(kind)}});
  };
  ASSERT_TRUE(add(R"({"Balloon": {"target": [120, 150], "at": [100, 200], "part": "Box1"}})"));
  ASSERT_TRUE(add(R"({"CenterMark": {"center": [250, 200], "radius": 6, "extra": [0, 0, 0, 0]}})"));
  ASSERT_TRUE(add(R"({"Tolerance": {"target": [200, 100], "at": [150, 120], "symbol": "Flatness", "value": "0.05",
                      "diameter": false, "datums": []}})"));
  const auto paper = settled_widget("paper", "Feuille2");
  ASSERT_TRUE(paper);
  const auto annotations = [&] {
    auto drawing = call("get_drawing", Json::object());
    return drawing ? (*drawing)["sheets"][1]["annotations"] : Json();
  };
  ASSERT_EQ(annotations().size(), 3u);

  // The balloon's circle 5 mm below its centre, then the mark's arm 7 mm right of its centre.
  const auto [bx, by] = on_paper(*paper, 420, 297, 100, 195);
  click(bx, by);
  EXPECT_TRUE(wait_widget("value", "Balloon")) << "the balloon selected";
  EXPECT_TRUE(wait_widget("button", "Align in a row"));
  const auto [mx, my] = on_paper(*paper, 420, 297, 257, 200.5);
  click(mx, my);
  EXPECT_TRUE(wait_widget("value", "Center mark")) << "the centre mark selected";

  // The frame, clicked inside; its characteristic, zone and first datum chosen in the panel.
  const auto [fx, fy] = on_paper(*paper, 420, 297, 153, 121);
  click(fx, fy);
  ASSERT_TRUE(wait_widget("value", "Feature control frame"));
  const std::string id = std::to_string(annotations()[2]["id"].get<std::uint64_t>());
  const auto symbol = settled_widget("drop-down", "gdt-symbol-" + id);
  ASSERT_TRUE(symbol);
  click(*symbol);
  const auto position = wait_widget("menu_check", "Position");
  ASSERT_TRUE(position);
  click(*position);
  const auto tolerance = [&] { return annotations()[2]["kind"]["Tolerance"]; };
  EXPECT_TRUE(wait_until([&] { return tolerance()["symbol"] == "Position"; })) << tolerance().dump();
  const auto zone = settled_widget("check-box", "gdt-zone-" + id);
  ASSERT_TRUE(zone);
  click(*zone);
  EXPECT_TRUE(wait_until([&] { return tolerance()["diameter"] == true; })) << tolerance().dump();
  const auto datum = settled_widget("text-field", "gdt-datum-1-" + id);
  ASSERT_TRUE(datum);
  click(*datum);
  (void)wait_focused("gdt-datum-1-" + id);
  ASSERT_TRUE(xdotool(server_->display, {"type", "A"}));
  key("Return");
  EXPECT_TRUE(wait_until([&] { return tolerance()["datums"] == Json::array({"A"}); })) << tolerance().dump();
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace vx::window_tests
