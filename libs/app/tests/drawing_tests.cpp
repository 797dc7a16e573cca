// The drawing workspace's rules without a model: parts-list rows and numbers, the CSV text, the
// commands' sheets and steps, the polyline clip of detail views, break bands and hatching, the painting
// order of hidden edges, and the export's file writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>

#include "app/drawing/drawing_browser.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/painted_dimensions.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "pennox/i18n/text.hpp"
#include "render/shade_image.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

// An assembly of bracket ×1, plate ×3 and screw ×1, in that order of first appearance.
// A line's reference to an edge of the component `path` (none: the part of a part drawing).
LineReference edge_of(std::vector<std::uint32_t> path = {}) {
  LineReference r;
  r.shape = LineShape::Polyline;
  for (const std::uint32_t id : path) r.reference.component.push_back(doc::ComponentId{id});
  return r;
}

AppState assembly_state() {
  doc::Document document = doc::new_document();
  document.parts.clear();
  for (const char* name : {"bracket", "plate", "screw"}) document.parts.push_back(doc::new_part(name));
  document.parts[1].material = doc::Material{};
  document.parts[1].material->name = "Steel";
  doc::Assembly assembly;
  assembly.name = "A";
  const std::uint64_t order[] = {0, 1, 1, 2, 1};
  std::uint32_t id = 1;
  for (std::uint64_t p : order) {
    doc::Component c;
    c.id = doc::ComponentId{id++};
    c.name = document.parts[p].name;
    c.source = doc::component_source::Part{p};
    assembly.components.push_back(c);
  }
  document.assemblies.push_back(assembly);
  return init_app_state(doc::Settings{}, std::move(document));
}

TEST(DrawingPartsList, RowsQuantitiesAndStoredNumbers) {
  AppState app = assembly_state();
  const doc::DrawingSource source = doc::drawing_source::Assembly{0};
  auto rows = parts_list_rows(app, source, nullptr);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].name, "plate");
  EXPECT_EQ(rows[1].quantity, 3u);
  EXPECT_EQ(rows[1].material, "Steel");
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i].number, i + 1);

  // Stored numbers win; the rows without one follow the largest; the first of two equal entries counts.
  doc::PartsList list;
  list.numbers = {{"bracket", 4}, {"screw", 2}, {"bracket", 9}};
  rows = parts_list_rows(app, source, &list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "screw");
  EXPECT_EQ(rows[0].number, 2u);
  EXPECT_EQ(rows[1].name, "bracket");
  EXPECT_EQ(rows[1].number, 4u);
  EXPECT_EQ(rows[2].name, "plate");
  EXPECT_EQ(rows[2].number, 10u);
}

TEST(DrawingPartsList, CsvFieldsAndText) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"}, {"a;b", "\"a;b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"a,b", "a,b"}, {" edge ", " edge "}, {"cr\ronly", "cr\ronly"},
      {"nul\x01" "esc\x1b", "nul esc "}, {"del\x7f;", "\"del ;\""}};
  for (const auto& [text, field] : cases) EXPECT_EQ(csv_field(text), field) << text;

  AppState app = assembly_state();
  EXPECT_FALSE(build_parts_list_csv(app));
  new_drawing(app);  // of the part: the assembly is not shown
  app.edit_mode = EditMode::Assembly;
  new_drawing(app);
  ASSERT_EQ(app.document->drawings.size(), 2u);
  EXPECT_EQ(app.active_drawing, 1u);
  EXPECT_EQ(app.document->drawings[1].sheets[0].title.title, "A");
  app.drawing->part_masses[1] = 1.5;
  i18n::LanguageScope french(false);
  EXPECT_EQ(*build_parts_list_csv(app),
            "\xEF\xBB\xBFRep.;Qte;Designation;Matiere;Masse (kg)\r\n1;1;bracket;;\r\n2;3;plate;Steel;1,500\r\n"
            "3;1;screw;;\r\n");
}

TEST(DrawingCommands, SheetsPartsListAndSteps) {
  AppState app = assembly_state();
  app.edit_mode = EditMode::Assembly;
  new_drawing(app);
  ASSERT_EQ(app.document->drawings.size(), 1u);
  const doc::Drawing& drawing = app.document->drawings[0];
  EXPECT_EQ(drawing.name, "MiseEnPlan1");
  EXPECT_EQ(drawing.sheets[0].name, "Feuille1");
  EXPECT_EQ(drawing.sheets[0].format, doc::SheetFormat::A3);
  EXPECT_EQ(drawing.sheets[0].views.size(), 4u);
  app.drawing->tool = drawing_tool::Base{};
  activate_drawing(app, 0);
  EXPECT_FALSE(app.drawing->tool) << "the drawing shown again ends its tool";
  const std::size_t steps = app.journal->done.size();

  add_parts_list(app);
  ASSERT_EQ(app.document->drawings[0].sheets[0].tables.size(), 1u);
  // Three rows and the header above the title block: (3 + 1) · 7 + 64.
  EXPECT_EQ(app.document->drawings[0].sheets[0].tables[0].at, (doc::Vec2{420 - 190, 92}));
  EXPECT_EQ(app.drawing->selection.parts_list, 1u);
  add_parts_list(app);
  EXPECT_EQ(app.journal->done.size(), steps + 1);

  app.document->drawings[0].sheets[0].portrait = true;
  app.document->drawings[0].sheets[0].format = doc::SheetFormat::A1;
  add_sheet(app);
  const doc::Sheet& added = app.document->drawings[0].sheets[1];
  EXPECT_EQ(added.name, "Feuille2");
  EXPECT_EQ(added.format, doc::SheetFormat::A1);
  EXPECT_FALSE(added.portrait);
  EXPECT_EQ(added.title.title, "A");
  EXPECT_EQ(app.drawing->active_sheet, 1u);
  delete_sheet(app, 0);
  EXPECT_EQ(app.document->drawings[0].sheets.size(), 2u);
  delete_sheet(app, 1);
  EXPECT_EQ(app.document->drawings[0].sheets.size(), 1u);
  EXPECT_EQ(app.drawing->active_sheet, 0u);

  // Balloons for every part, each on its own line of the front view, then none more; renumbering follows
  // the balloons from the top down: the plate above the view, the screw beside it, the bracket below.
  EXPECT_FALSE(add_automatic_balloons(app, 1)) << "no projection yet";
  {
    ViewProjection front;
    // The bracket's, a plate's and the screw's edges.
    front.lines = {{{{-20, -10}, {20, -10}}, true, 0}, {{{-20, 10}, {20, 10}}, true, 0}, {{{20, -10}, {20, 10}}, true, 0}};
    front.line_references = {edge_of({1}), edge_of({2}), edge_of({4})};
    front.min = {-20, -10};
    front.max = {20, 10};
    app.drawing->model_centre.reset();
    auto setup = io::view_projection_setup(app.document->drawings[0].sheets[0], 1, false);
    ASSERT_TRUE(setup);
    app.drawing->projections[projection_slot(io::projection_setup_key(*setup))] =
        std::make_shared<const ViewProjection>(std::move(front));
  }
  EXPECT_TRUE(add_automatic_balloons(app, 1));
  EXPECT_EQ(app.document->drawings[0].sheets[0].annotations.size(), 3u);
  const std::size_t balloons_made = app.journal->done.size();
  EXPECT_FALSE(add_automatic_balloons(app, 1));
  EXPECT_EQ(app.journal->done.size(), balloons_made);
  ASSERT_TRUE(app.status.current);
  EXPECT_EQ(app.status.current->kind, StatusKind::Info);
  renumber_parts_list(app);
  const auto& numbers = app.document->drawings[0].sheets[0].tables[0].numbers;
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[0].part, "plate");
  EXPECT_EQ(numbers[1].part, "screw");
  EXPECT_EQ(numbers[2].part, "bracket");

  delete_drawing(app, 0);
  EXPECT_TRUE(app.document->drawings.empty());
  EXPECT_EQ(app.edit_mode, EditMode::Part);

  // Its creation undone while it is shown, a drawing's workspace is left at the next poll; a sheet that
  // went away shows the first one.
  new_drawing(app);
  app.drawing->active_sheet = 3;
  poll_drawing_projections(app);
  EXPECT_EQ(app.drawing->active_sheet, 0u);
  ASSERT_EQ(app.edit_mode, EditMode::Drawing);
  app.document->drawings.clear();
  poll_drawing_projections(app);
  EXPECT_EQ(app.edit_mode, EditMode::Part);
}

TEST(DrawingPainters, PolylineClippedToCircle) {
  // A line through the circle keeps its chord; one that leaves and re-enters gives two pieces.
  auto through = clip_polyline_to_circle({{-10, 0}, {10, 0}}, {0, 0}, 5);
  ASSERT_EQ(through.size(), 1u);
  EXPECT_NEAR(through[0].front()[0], -5, 1e-9);
  EXPECT_NEAR(through[0].back()[0], 5, 1e-9);
  auto twice = clip_polyline_to_circle({{-4, 0}, {0, 10}, {4, 0}}, {0, 0}, 5);
  EXPECT_EQ(twice.size(), 2u);
  EXPECT_TRUE(clip_polyline_to_circle({{10, 10}, {20, 10}}, {0, 0}, 5).empty());
  EXPECT_EQ(clip_polyline_to_circle({{0, 0}, {1, 1}}, {0, 0}, 5).size(), 1u);
  // Wholly inside: every point kept, one piece; a single point gives nothing.
  const std::vector<Vec2> inner{{0, 0}, {1, 0}, {1, 1}, {0, 2}};
  auto kept = clip_polyline_to_circle(inner, {0, 0}, 5);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], inner);
  EXPECT_TRUE(clip_polyline_to_circle({{1, 1}}, {0, 0}, 5).empty());
  // A line that only touches the circle, or runs in and out through one point, leaves no zero-length piece.
  EXPECT_TRUE(clip_polyline_to_circle({{-10, 5}, {10, 5}}, {0, 0}, 5).empty());
  EXPECT_TRUE(clip_polyline_to_circle({{-10, 10}, {0, 5}, {10, 10}}, {0, 0}, 5).empty());
}

// A drawing of the default part whose only view, a front view at (200, 150) with the given scale and
// breaks, is projected as `projection` (no kernel: the projection stands in the workspace's results).
struct OneView {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  std::uint32_t id = 0;

  OneView(double scale, std::vector<doc::ViewBreak> breaks, std::optional<ViewProjection> projection) {
    new_drawing(app);
    app.drawing->arrangement_pending = false;
    doc::Drawing copy = app.document->drawings[0];
    doc::Sheet& sheet = copy.sheets[0];
    sheet.views.resize(1);
    doc::DrawingView& view = sheet.views[0];
    id = view.id;
    view.kind = doc::view_kind::Base{doc::ViewOrientation::Front};
    view.at = {200, 150};
    view.scale = scale;
    view.hidden = true;
    view.breaks = std::move(breaks);
    EXPECT_TRUE(commit_drawing_change(app, copy, "view", false));
    app.drawing->model_centre.reset();
    if (projection) {
      auto setup = io::view_projection_setup(app.document->drawings[0].sheets[0], id, false);
      EXPECT_TRUE(setup);
      app.drawing->projections[projection_slot(io::projection_setup_key(*setup))] =
          std::make_shared<const ViewProjection>(std::move(*projection));
    }
  }
  ViewMap map() const {
    const doc::Drawing& drawing = app.document->drawings[0];
    return *view_map(app, drawing, drawing.sheets[0], id);
  }
  std::vector<shape::Line> lines() const {
    const doc::Drawing& drawing = app.document->drawings[0];
    PaintTarget target{&drawing, &drawing.sheets[0], 0, true};
    SheetShapes shapes;
    paint_sheet(app, target, shapes);
    std::vector<shape::Line> out;
    for (const SheetShape& item : shapes.items)
      if (const auto* line = std::get_if<shape::Line>(&item)) out.push_back(*line);
    return out;
  }
};

void expect_near(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a[0], b[0], 1e-9) << what;
  EXPECT_NEAR(a[1], b[1], 1e-9) << what;
}

// The front view at (200, 150), scale 1, centred on the view's origin: a bottom and a top edge 30 long
// (the later one wins), a shorter side and a longer hidden line.
TEST(DrawingBalloons, AutomaticOnesSitOutsideTheLongestVisibleEdge) {
  struct Case {
    const char* what;
    std::vector<ProjectedLine> lines;
    Vec2 target;
    Vec2 at;  // view coordinates
  };
  const Case cases[] = {
      {"the later of the two longest visible edges",
       {{{{-15, -10}, {15, -10}}, true, 0},
        {{{15, -10}, {15, 10}}, true, 0},
        {{{15, 10}, {-15, 10}}, true, 0},
        {{{-50, 0}, {50, 0}}, false, 0}},
       {0, 10},
       {0, 25}},
      {"a polyline's middle point",
       {{{{-15, -10}, {-15, 10}, {15, 10}}, true, 0}},
       {-15, 10},
       {-15 - 15 * 15 / std::sqrt(325.0), 10 + 15 * 10 / std::sqrt(325.0)}},
      {"an edge whose middle is the view's centre",
       {{{{-5, 0}, {5, 0}}, true, 0}},
       {0, 0},
       {10.606601717798213, 10.606601717798213}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewProjection projection;
    projection.lines = c.lines;
    projection.line_references.assign(c.lines.size(), edge_of());
    projection.min = {-15, -10};
    projection.max = {15, 10};
    OneView one(1.0, {}, projection);
    ASSERT_TRUE(add_automatic_balloons(one.app, one.id));
    const auto& annotations = one.app.document->drawings[0].sheets[0].annotations;
    ASSERT_EQ(annotations.size(), 1u);
    EXPECT_EQ(annotations[0].view, one.id);
    const auto& balloon = std::get<doc::annotation_kind::Balloon>(annotations[0].kind);
    expect_near(balloon.target, c.target, "target");
    expect_near(balloon.at, c.at, "at");
    EXPECT_EQ(balloon.part, one.app.document->parts[0].name);
  }
}

// A polyline is a circle when all its points lie on the one through its points 0, n/3 and 2n/3.
TEST(DrawingCircles, FitCircleTakesWholeCirclesAndArcs) {
  const auto polygon = [](int n, double r, double from, double to, Vec2 c) {
    std::vector<Vec2> points;
    for (int i = 0; i < n; ++i) {
      const double a = from + (to - from) * i / (n - 1);
      points.push_back({c[0] + r * std::cos(a), c[1] + r * std::sin(a)});
    }
    return points;
  };
  const double pi = 3.141592653589793;
  std::vector<Vec2> bumped = polygon(64, 10, 0, 2 * pi, {0, 0});
  bumped[40] = {bumped[40][0] * 1.002, bumped[40][1] * 1.002};
  const struct {
    const char* what;
    std::vector<Vec2> points;
    std::optional<std::pair<Vec2, double>> circle;
  } cases[] = {
      {"a closed 64-gon", polygon(65, 10, 0, 2 * pi, {3, -2}), std::pair{Vec2{3, -2}, 10.0}},
      {"a quarter arc of 9 points", polygon(9, 4, 0, pi / 2, {20, 5}), std::pair{Vec2{20, 5}, 4.0}},
      {"a square's corners", {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}, std::pair{Vec2{0, 0}, std::sqrt(2.0)}},
      {"a point off the circle by 0.2 %", bumped, std::nullopt},
      {"three points", polygon(3, 10, 0, pi, {0, 0}), std::nullopt},
      {"a straight line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fitted = fit_circle(c.points);
    ASSERT_EQ(fitted.has_value(), c.circle.has_value());
    if (!fitted) continue;
    expect_near(fitted->first, c.circle->first, "centre");
    EXPECT_NEAR(fitted->second, c.circle->second, 1e-9);
  }
}

// The centre-mark pick finds a fillet's arc, seen end-on, and the circle it belongs to.
TEST(DrawingCircles, TheCentreMarkPickFindsAnArc) {
  ViewProjection projection;
  std::vector<Vec2> arc;
  for (int i = 0; i <= 12; ++i) {
    const double a = 1.5707963267948966 * i / 12;
    arc.push_back({10 + 5 * std::cos(a), 5 + 5 * std::sin(a)});
  }
  projection.lines = {{{{-15, -10}, {15, -10}}, true, 0}, {arc, true, 0}};
  projection.min = {-15, -10};
  projection.max = {15, 10};
  OneView one(1.0, {}, projection);
  const ViewMap map = one.map();
  const Vec2 near_arc = view_to_sheet(map, {10 + 5.5 * std::cos(0.7), 5 + 5.5 * std::sin(0.7)});
  const auto circle = pick_view_circle(one.app, near_arc);
  ASSERT_TRUE(circle) << "no circle under the cursor";
  EXPECT_EQ(circle->view, one.id);
  expect_near(circle->centre, {10, 5}, "centre");
  EXPECT_NEAR(circle->radius, 5.0, 1e-9);
  EXPECT_FALSE(pick_view_circle(one.app, view_to_sheet(map, {0, -10}))) << "a straight edge is no circle";
}

// Balloons placed on the sheet itself, read in bands 5 mm high from the top: 102.4 and 97.6 share a band
// (by x), 102.6 and 97.4 do not; a balloon of a part no longer drawn counts for nothing.
TEST(DrawingBalloons, RenumberingReadsBandsFromTheTop) {
  struct Case {
    double bracket_y, plate_y;
    std::vector<std::string> order;
  };
  const Case cases[] = {{102.4, 97.6, {"plate", "bracket", "screw"}}, {102.6, 97.4, {"bracket", "plate", "screw"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bracket_y);
    AppState app = assembly_state();
    app.edit_mode = EditMode::Assembly;
    new_drawing(app);
    doc::Drawing copy = app.document->drawings[0];
    doc::Sheet& sheet = copy.sheets[0];
    namespace ak = doc::annotation_kind;
    sheet.annotations = {{1, 0, ak::Balloon{{0, 0}, {150, 200}, "gone"}},
                         {2, 0, ak::Balloon{{0, 0}, {100, c.bracket_y}, "bracket"}},
                         {3, 0, ak::Balloon{{0, 0}, {50, c.plate_y}, "plate"}}};
    ASSERT_TRUE(commit_drawing_change(app, std::move(copy), "set-up", false));
    const std::size_t steps = app.journal->done.size();
    renumber_parts_list(app);
    EXPECT_EQ(app.journal->done.size(), steps + 2) << "the parts list, then the numbers";
    std::vector<std::string> order;
    for (const doc::ItemNumber& n : app.document->drawings[0].sheets[0].tables[0].numbers) order.push_back(n.part);
    EXPECT_EQ(order, c.order);
  }
}

TEST(DrawingPainters, BreakBandsMoveAndCutTheView) {
  // A band from 10 to 50 at scale 2 leaves 8 mm of sheet: everything beyond it moves back by 36.
  OneView one(2.0, {{false, 10, 50}, {false, 30, 20}}, std::nullopt);
  const ViewMap map = one.map();
  ASSERT_EQ(map.clip.breaks.size(), 1u) << "a band whose end is not past its start is ignored";
  EXPECT_DOUBLE_EQ(map.clip.breaks[0].gap, 36.0);
  expect_near(view_to_sheet(map, {60, 5}), {248, 160}, "beyond the band, placed as if at 24");
  expect_near(view_to_sheet(map, {30, 5}), {220, 160}, "inside the band, on its start");
  expect_near(sheet_to_view(map, view_to_sheet(map, {60, 5})), {60, 5}, "back to the view");
  expect_near(sheet_to_view(map, {210, 150}), {5, 0}, "before the band");

  // A line across the band ends at its start and goes on from its end, moved back.
  const auto pieces = map_view_polyline(map, {{0, 0}, {60, 0}});
  ASSERT_EQ(pieces.size(), 2u);
  expect_near(pieces[0].front(), {200, 150}, "first piece");
  expect_near(pieces[0].back(), {220, 150}, "first piece");
  expect_near(pieces[1].front(), {228, 150}, "second piece");
  expect_near(pieces[1].back(), {248, 150}, "second piece");
  EXPECT_TRUE(map_view_polyline(map, {{20, -5}, {40, 5}}).empty()) << "inside the band";
  // A polyline that goes in and comes back stays in two pieces, the far one moved as a whole.
  const auto bent = map_view_polyline(map, {{0, 0}, {60, 0}, {60, 10}, {0, 10}});
  ASSERT_EQ(bent.size(), 3u);
  EXPECT_EQ(bent[1].size(), 4u);
  expect_near(bent[1][1], {248, 150}, "the corner beyond the band");

  // Two bands on one axis: the larger start applies first, so both far sides move by the right amounts.
  OneView two(1.0, {{false, 10, 30}, {false, 50, 70}}, std::nullopt);
  const ViewMap both = two.map();
  ASSERT_EQ(both.clip.breaks.size(), 2u);
  EXPECT_EQ(both.clip.breaks[0].start, 50.0);
  expect_near(view_to_sheet(both, {80, 0}), {200 + 80 - 24, 150}, "beyond both bands");
  expect_near(sheet_to_view(both, view_to_sheet(both, {80, 0})), {80, 0}, "back through both");
}

// A view's name hangs with its top 6 mm under its projection's box; a view not projected yet shows a
// 30 × 20 mm outline in the label colour, unfilled, its corners rounded by 2 pixels, on screen (not in the
// export) and no name.
TEST(DrawingPainters, ViewNameUnderTheBoxAndTheUnprojectedOutline) {
  ViewProjection square;
  square.lines = {{{{-15, -10}, {15, -10}, {15, 10}, {-15, 10}, {-15, -10}}, true, 0}};
  square.min = {-15, -10};
  square.max = {15, 10};
  const auto painted = [](OneView& one, bool plain) {
    doc::Drawing copy = one.app.document->drawings[0];
    copy.sheets[0].views[0].label = "Main";
    EXPECT_TRUE(commit_drawing_change(one.app, copy, "label", false));
    const doc::Drawing& drawing = one.app.document->drawings[0];
    SheetShapes shapes;
    paint_sheet(one.app, PaintTarget{&drawing, &drawing.sheets[0], 0, plain}, shapes);
    return shapes;
  };
  {
    OneView one(1.0, {}, square);
    std::optional<shape::Text> name;
    for (const SheetShape& item : painted(one, false).items)
      if (const auto* t = std::get_if<shape::Text>(&item); t && t->text == "Main") name = *t;
    ASSERT_TRUE(name);
    expect_near(name->at, {200, 150 - 10 - 6 - 3.5}, "the name's baseline");
  }
  for (const bool plain : {false, true}) {
    OneView one(1.0, {}, std::nullopt);
    const SheetShapes shapes = painted(one, plain);
    bool outline = false, name = false;
    for (const SheetShape& item : shapes.items) {
      if (const auto* l = std::get_if<shape::Line>(&item))
        outline = outline || (l->closed && !l->dashed && l->ink == Ink::Label && l->stroke == Stroke::Hair &&
                              l->corner_px == 2.0 && l->points.size() == 4 && l->points[0] == Vec2{185, 140} &&
                              l->points[2] == Vec2{215, 160});
      if (const auto* f = std::get_if<shape::Fill>(&item)) {
        EXPECT_FALSE((f->points.size() == 4 && f->points[0] == Vec2{185, 140})) << "the placeholder is not filled";
      }
      if (const auto* t = std::get_if<shape::Text>(&item)) name = name || t->text == "Main";
    }
    EXPECT_EQ(outline, !plain) << plain;
    EXPECT_FALSE(name) << plain;
  }
}

// On the parent view at (200, 150), scale 1: a section line from (0, 0) to (20, 0) has at each end a
// 9 mm arrow whose tip is on the line, pointing the way the section looks, and its letter 3 mm past the
// end on the arrow's tail side; a detail circle of radius 10 has its letter at 0.707 R + 3 up and right.
// Both letters are 5 mm high, above the sheet's 3.5 mm texts. The selected view's frame is the 1.5 pixel
// dashed one.
TEST(DrawingPainters, SectionArrowsDetailLetterAndSelectionFrame) {
  for (const std::int8_t look : {std::int8_t{1}, std::int8_t{-1}}) {
    SCOPED_TRACE(int(look));
    ViewProjection square;
    // Centred on the view's origin, so that view point (x, y) lands at (200 + x, 150 + y).
    square.lines = {{{{-15, -10}, {15, -10}, {15, 10}, {-15, 10}, {-15, -10}}, true, 0}};
    square.min = {-15, -10};
    square.max = {15, 10};
    OneView one(1.0, {}, square);
    doc::Drawing copy = one.app.document->drawings[0];
    doc::Sheet& sheet = copy.sheets[0];
    doc::DrawingView section;
    section.id = 2;
    section.kind = doc::view_kind::Section{one.id, {{{0, 0}, {20, 0}}}, look, "A"};
    section.at = {200, 60};
    section.scale = 1;
    doc::DrawingView detail;
    detail.id = 3;
    detail.kind = doc::view_kind::Detail{one.id, {5, 5}, 10, "B"};
    detail.at = {320, 60};
    detail.scale = 2;
    sheet.views.push_back(section);
    sheet.views.push_back(detail);
    ASSERT_TRUE(commit_drawing_change(one.app, copy, "views", false));
    auto setup = io::view_projection_setup(one.app.document->drawings[0].sheets[0], one.id, false);
    ASSERT_TRUE(setup);
    one.app.drawing->projections[projection_slot(io::projection_setup_key(*setup))] =
        std::make_shared<const ViewProjection>(square);
    one.app.drawing->selection.view = one.id;
    const doc::Drawing& drawing = one.app.document->drawings[0];
    SheetShapes shapes;
    paint_sheet(one.app, PaintTarget{&drawing, &drawing.sheets[0], 0, false}, shapes);

    const double n = look < 0 ? -1.0 : 1.0;  // the section looks along (0, n)
    std::vector<Vec2> letters_a, letters_b;
    std::size_t shafts = 0;
    bool frame = false;
    for (const SheetShape& item : shapes.items) {
      if (const auto* text = std::get_if<shape::Text>(&item)) {
        if (text->text == "A") letters_a.push_back(text->at);
        if (text->text == "B") letters_b.push_back(text->at);
        if (text->text == "A" || text->text == "B") {
          EXPECT_EQ(text->height, 5.0) << text->text;
        }
      } else if (const auto* line = std::get_if<shape::Line>(&item)) {
        if (line->points.size() == 2 && line->stroke == Stroke::Light && !line->dashed)
          for (const double x : {200.0, 220.0})
            if (std::abs(line->points[0][0] - x) < 1e-9 && std::abs(line->points[1][0] - x) < 1e-9 &&
                std::abs(line->points[0][1] - (150 - 9 * n)) < 1e-9 && std::abs(line->points[1][1] - 150) < 1e-9)
              ++shafts;
        if (line->stroke == Stroke::Frame) frame = frame || (line->dashed && line->closed && line->ink == Ink::Accent);
      }
    }
    EXPECT_EQ(shafts, 2u);
    // The cutting line in its own long dashes; an arrowhead at each end pointing the way the section looks.
    std::size_t cutting = 0, heads = 0;
    for (const SheetShape& item : shapes.items) {
      if (const auto* line = std::get_if<shape::Line>(&item))
        cutting += line->dashed && line->dash == Dash::Cutting && line->stroke == Stroke::Light &&
                   line->points == std::vector<Vec2>{{200, 150}, {220, 150}};
      if (const auto* head = std::get_if<shape::Arrow>(&item))
        heads += (head->tip == Vec2{200, 150} || head->tip == Vec2{220, 150}) && std::abs(head->direction[0]) < 1e-9 &&
                 head->direction[1] * n > 0;
    }
    EXPECT_EQ(cutting, 1u);
    EXPECT_EQ(heads, 2u);
    ASSERT_EQ(letters_a.size(), 2u);
    expect_near(letters_a[0], {197, 150 - 7 * n}, "letter at the line's start");
    expect_near(letters_a[1], {223, 150 - 7 * n}, "letter at the line's end");
    ASSERT_EQ(letters_b.size(), 1u);
    const double beside = 10 * std::sqrt(0.5) + 3;
    expect_near(letters_b[0], {205 + beside, 155 + beside}, "detail letter");
    EXPECT_TRUE(frame);
  }
}

TEST(DrawingPainters, HatchingSpacingAndLimit) {
  // A 10 × 10 square, 1 apart: every segment at 45 degrees, neighbours 1 apart across the hatching.
  const std::vector<std::vector<Vec2>> square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  const auto lines = hatch_lines(square, 1.0);
  ASSERT_GE(lines.size(), 10u);
  for (const auto& [a, b] : lines) EXPECT_NEAR(b[0] - a[0], b[1] - a[1], 1e-9);
  const auto offset = [](const std::array<Vec2, 2>& l) { return (l[0][1] - l[0][0]) * std::numbers::sqrt2 / 2; };
  EXPECT_NEAR(std::abs(offset(lines[1]) - offset(lines[0])), 1.0, 1e-9);
  EXPECT_TRUE(hatch_lines(square, 0.0).empty());
  // The cut edges reach the view on its own axes, nothing taken off first and the normal unread; a
  // degenerate edge and a one-point edge give nothing.
  {
    kernel::adapter::EdgeRecord cut, one, flat;
    cut.points = {{1, 2, 3}, {4, 5, 6}};
    one.points = {{7, 8, 9}};
    flat.degenerate = true;
    flat.points = {{0, 0, 0}, {1, 1, 1}};
    const std::vector<kernel::adapter::EdgeRecord> edges{one, cut, flat};
    const doc::Frame frame{{9, 9, 9}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(section_polylines_2d(edges, frame), (std::vector<std::vector<Vec2>>{{{1, 2}, {4, 5}}}));
    const doc::Frame side{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(section_polylines_2d(edges, side), (std::vector<std::vector<Vec2>>{{{2, 3}, {5, 6}}}));
  }
  // The section's cut edges come one by one, some backwards: joined, they make the square's loop again.
  const auto joined = join_outline_edges({{{0, 0}, {10, 0}}, {{0, 10}, {10, 10}}, {{10, 0}, {10, 5}, {10, 10}}, {{0, 0}, {0, 10}}}, 1e-5);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].size(), 5u);
  EXPECT_EQ(hatch_lines(joined, 1.0), lines);
  // About 10,000 across the hatching at 2.5 is the limit of 4000 scan lines: just under it is hatched,
  // just over it is not.
  const auto band = [](double across) {
    const double d = across / std::numbers::sqrt2;
    return std::vector<std::vector<Vec2>>{{{0, 0}, {d, -d}, {d + 1, -d}, {1, 0}}};
  };
  EXPECT_FALSE(hatch_lines(band(9999), 2.5).empty());
  EXPECT_TRUE(hatch_lines(band(10001), 2.5).empty());
}

// Widths and dashes in pixels: the sheet's strokes follow the zoom, the previews' do not; a hidden edge's
// dash is 3 pixels per millimetre, at least 3, with gaps of a third.
TEST(DrawingPainters, StrokeWidthsAndDashPatterns) {
  const struct {
    Stroke stroke;
    double zoom, width;
  } widths[] = {{Stroke::Heavy, 20, 4.0}, {Stroke::Light, 20, 2.0}, {Stroke::Heavy, 0.1, 1.0}, {Stroke::Light, 0.1, 0.6},
                {Stroke::Hatch, 4, 0.8}, {Stroke::Hatch, 0.1, 0.48}, {Stroke::Hair, 7, 1.0}, {Stroke::Frame, 7, 1.5},
                {Stroke::Bold, 0.1, 2.0}, {Stroke::Bold, 20, 2.0}};
  for (const auto& w : widths) EXPECT_DOUBLE_EQ(stroke_width_px(w.stroke, w.zoom), w.width) << int(w.stroke) << " " << w.zoom;
  const struct {
    Dash dash;
    double zoom;
    std::array<double, 2> pattern;
  } dashes[] = {{Dash::Hidden, 0.5, {3, 1}},  {Dash::Hidden, 4, {12, 4}}, {Dash::Short, 4, {6, 4}},
                {Dash::Long, 0.5, {8, 3}},    {Dash::Cutting, 0.5, {6, 2}}, {Dash::Cutting, 4, {32, 8}}};
  for (const auto& d : dashes) EXPECT_EQ(dash_pattern_px(d.dash, d.zoom), d.pattern) << int(d.dash) << " " << d.zoom;
}

// A dashed line reaches the file cut as the window paints it at 4 pixels a millimetre: a 20 mm hidden
// edge in dashes of 3 mm with gaps of 1, short dashes 1.5 and 1, long 2 and 0.75, a cutting line 8 and 2.
TEST(DrawingExport, DashedLinesAreCutAsTheSheetPaintsThem) {
  const struct {
    Dash dash;
    double on, off;
  } cases[] = {{Dash::Hidden, 3, 1}, {Dash::Short, 1.5, 1}, {Dash::Long, 2, 0.75}, {Dash::Cutting, 8, 2}};
  for (const auto& c : cases) {
    SheetShapes shapes;
    shapes.dashed_line({{100, 50}, {110, 50}, {110, 60}}, Stroke::Light, Ink::Ink, c.dash);
    const io::PlotPage page = plot_shapes(shapes, 420, 297);
    ASSERT_GE(page.items.size(), 2u) << int(c.dash);
    double along = 0.0;  // where the next dash should start, along the line
    std::size_t whole = 0;
    for (const io::PlotItem& item : page.items) {
      const auto& dash = std::get<io::plot::Polyline>(item);
      double length = 0.0;
      for (std::size_t i = 1; i < dash.points.size(); ++i)
        length += std::hypot(dash.points[i].x - dash.points[i - 1].x, dash.points[i].y - dash.points[i - 1].y);
      const io::Point2 start = dash.points.front();
      const double at = start.y == 50 ? start.x - 100 : 10 + (start.y - 50);
      EXPECT_NEAR(at, along, 1e-9) << int(c.dash);
      if (along + c.on <= 20 - 1e-9) {
        EXPECT_NEAR(length, c.on, 1e-9) << int(c.dash);
        ++whole;
      }
      along += c.on + c.off;
    }
    EXPECT_EQ(page.items.size(), static_cast<std::size_t>(std::ceil(20 / (c.on + c.off) - 1e-9))) << int(c.dash);
    EXPECT_GE(whole, 1u);
  }
}

// Arrowheads are sized on the screen: 3 mm of the paper, 5 pixels at least, their base 0.35 of their
// length to either side of the shaft.
TEST(DrawingPainters, ArrowheadsAreThreeMillimetresAndFivePixelsAtLeast) {
  EXPECT_DOUBLE_EQ(arrow_head_px(1), 5.0);
  EXPECT_DOUBLE_EQ(arrow_head_px(10), 30.0);
  const auto head = arrow_head({10, 20}, {0, -2}, 5.0);
  expect_near(head[0], {10, 20}, "tip");
  expect_near(head[1], {11.75, 25}, "base corner");
  expect_near(head[2], {8.25, 25}, "other base corner");
  // The export draws them as the window does at its zoom of 4 pixels a millimetre: 3 mm long.
  SheetShapes shapes;
  shapes.items.emplace_back(shape::Arrow{{100, 100}, {1, 0}, Ink::Ink});
  const io::PlotPage page = plot_shapes(shapes, 420, 297);
  ASSERT_EQ(page.items.size(), 1u);
  const auto& polygon = std::get<io::plot::Polygon>(page.items[0]);
  ASSERT_EQ(polygon.points.size(), 3u);
  EXPECT_NEAR(polygon.points[1].x, 97, 1e-9);
  EXPECT_NEAR(polygon.points[1].y - polygon.points[2].y, 2.1, 1e-9);
}

// A centre line placed on a view is painted with the view, cut at its break band as the view's lines
// are, 3 mm past its ends; the selected one in the accent and at least 1.5 pixels wide, a centre mark
// beside it in the light stroke. The annotation painter leaves both to the view.
TEST(DrawingPainters, PlacedCentreLinesAreCutByTheViewsBreaks) {
  ViewProjection projection;
  projection.lines = {{{{-20, -5}, {20, -5}, {20, 5}, {-20, 5}, {-20, -5}}, true, 0}};
  projection.min = {-20, -5};
  projection.max = {20, 5};
  OneView one(1.0, {doc::ViewBreak{false, -5, 5}}, projection);
  doc::Drawing copy = one.app.document->drawings[0];
  copy.sheets[0].annotations = {{1, one.id, doc::annotation_kind::CenterLine{{-15, 0}, {15, 0}}},
                                {2, one.id, doc::annotation_kind::CenterMark{{12, 2}, 1.0, {}}}};
  ASSERT_TRUE(commit_drawing_change(one.app, copy, "marks", false));
  one.app.drawing->selection.annotation = 1;
  const doc::Drawing& drawing = one.app.document->drawings[0];
  const PaintTarget target{&drawing, &drawing.sheets[0], 0, false};
  SheetShapes shapes;
  paint_sheet(one.app, target, shapes);
  const ViewMap map = one.map();
  std::vector<shape::Line> across, mark;
  for (const SheetShape& item : shapes.items)
    if (const auto* line = std::get_if<shape::Line>(&item); line && line->chain)
      (line->ink == Ink::Accent ? across : mark).push_back(*line);
  ASSERT_EQ(across.size(), 2u) << "one piece either side of the band";
  expect_near(across[0].points.front(), view_to_sheet(map, {-18, 0}), "3 mm before its start");
  expect_near(across[0].points.back(), view_to_sheet(map, {-5, 0}), "up to the band");
  expect_near(across[1].points.front(), view_to_sheet(map, {5, 0}), "from the band");
  expect_near(across[1].points.back(), view_to_sheet(map, {18, 0}), "3 mm past its end");
  for (const shape::Line& line : across) EXPECT_EQ(line.stroke, Stroke::Marked);
  EXPECT_DOUBLE_EQ(stroke_width_px(Stroke::Marked, 1), 1.5);
  EXPECT_DOUBLE_EQ(stroke_width_px(Stroke::Marked, 20), 2.0);
  ASSERT_EQ(mark.size(), 2u) << "the mark's two arms";
  for (const shape::Line& line : mark) {
    EXPECT_EQ(line.stroke, Stroke::Light);
    EXPECT_EQ(line.ink, Ink::Ink);
  }
  SheetShapes annotations;
  paint_annotations(one.app, target, annotations);
  EXPECT_TRUE(annotations.items.empty());
}

// A thread's hidden lines are drawn as hidden edges are (light, secondary colour, the hidden dashes) and
// go with the view's hidden flag; its visible end line is heavy and whole.
TEST(DrawingPainters, HiddenThreadLinesLookLikeHiddenEdges) {
  ViewProjection projection;
  projection.lines = {{{{-20, -5}, {20, -5}, {20, 5}, {-20, 5}, {-20, -5}}, true, 0}};
  projection.min = {-20, -5};
  projection.max = {20, 5};
  projection.thread_marks = {thread_mark::SideLines{true, {-10, -4}, {10, -4}, {-10, 4}, {10, 4}},
                             thread_mark::EndLine{false, {10, -4}, {10, 4}}};
  OneView one(1.0, {}, projection);
  std::size_t hidden = 0, ends = 0;
  for (const shape::Line& line : one.lines()) {
    if (line.points.size() != 2) continue;
    if (std::abs(line.points[0][0] - 190) < 1e-9 && std::abs(line.points[1][0] - 210) < 1e-9) {
      ++hidden;
      EXPECT_TRUE(line.dashed);
      EXPECT_EQ(line.dash, Dash::Hidden);
      EXPECT_EQ(line.stroke, Stroke::Light);
      EXPECT_EQ(line.ink, Ink::Secondary);
    }
    if (std::abs(line.points[0][0] - 210) < 1e-9 && std::abs(line.points[1][0] - 210) < 1e-9 &&
        std::abs(line.points[0][1] - 146) < 1e-9) {
      ++ends;
      EXPECT_FALSE(line.dashed);
      EXPECT_EQ(line.stroke, Stroke::Heavy);
      EXPECT_EQ(line.ink, Ink::Ink);
    }
  }
  EXPECT_EQ(hidden, 2u);
  EXPECT_EQ(ends, 1u);
  doc::Drawing copy = one.app.document->drawings[0];
  copy.sheets[0].views[0].hidden = false;
  ASSERT_TRUE(commit_drawing_change(one.app, copy, "no hidden", false));
  for (const shape::Line& line : one.lines()) EXPECT_FALSE(line.dashed && line.dash == Dash::Hidden);
}

// A hidden edge behind a visible one: the hidden dashes are painted first, so the visible edge stays on
// top; cleared `hidden`, they are not painted. A break draws its two zigzag lines.
TEST(DrawingPainters, HiddenEdgesUnderVisibleOnesAndBreakLines) {
  ViewProjection projection;
  projection.lines = {{{{-20, 0}, {20, 0}}, true, 0}, {{{-20, 0}, {20, 0}}, false, 0}, {{{-20, 5}, {20, 5}}, true, 1}};
  projection.min = {-20, -5};
  projection.max = {20, 5};
  OneView one(1.0, {{false, -5, 5}}, projection);
  const auto lines = one.lines();
  std::vector<const shape::Line*> on_axis;
  std::size_t zigzags = 0;
  for (const auto& line : lines) {
    if (line.points.size() == 6) ++zigzags;
    if (line.points.size() == 2 && line.points[0][1] == 150 && line.points[1][1] == 150) on_axis.push_back(&line);
  }
  ASSERT_EQ(on_axis.size(), 4u) << "visible and hidden, each cut in two by the band";
  EXPECT_TRUE(on_axis[0]->dashed);
  EXPECT_TRUE(on_axis[1]->dashed);
  EXPECT_FALSE(on_axis[2]->dashed);
  EXPECT_EQ(on_axis[2]->stroke, Stroke::Heavy);
  // Hidden pieces: light, in the secondary line colour, with the hidden edges' dashes; visible ones in ink.
  for (const shape::Line* hidden : {on_axis[0], on_axis[1]}) {
    EXPECT_EQ(hidden->stroke, Stroke::Light);
    EXPECT_EQ(hidden->ink, Ink::Secondary);
    EXPECT_EQ(hidden->dash, Dash::Hidden);
  }
  EXPECT_EQ(on_axis[2]->ink, Ink::Ink);
  EXPECT_EQ(zigzags, 2u);
  // The band's two sides meet 8 mm apart: the pieces end at 195 and start again at 203.
  EXPECT_NEAR(on_axis[2]->points[1][0], 195, 1e-9);
  EXPECT_NEAR(on_axis[3]->points[0][0], 203, 1e-9);
  // The tangent edge is light.
  bool light_tangent = false;
  for (const auto& line : lines)
    if (line.points.size() == 2 && line.points[0][1] == 155) light_tangent = line.stroke == Stroke::Light;
  EXPECT_TRUE(light_tangent);
}

// A box seen from the front: its back edges lie under the front ones and are not drawn; a hidden hole
// inside, half of a hidden edge under a visible one, and a hidden edge beyond a visible one's end stay.
TEST(DrawingProjection, HiddenEdgesUnderVisibleOnesAreDropped) {
  const auto line = [](std::vector<Vec2> points, bool visible) { return ProjectedLine{std::move(points), visible, 0}; };
  std::vector<ProjectedLine> lines{line({{0, 0}, {80, 0}}, true),     line({{80, 0}, {80, 10}}, true),
                                   line({{0, 10}, {80, 10}}, true),   line({{0, 0}, {0, 10}}, true),
                                   line({{80, 0}, {0, 0}}, false),    line({{0, 10}, {40, 10}, {80, 10}}, false),
                                   line({{40, 2}, {40, 8}}, false),   line({{0, 0}, {0, 5}, {-5, 5}}, false),
                                   line({{60, 0}, {90, 0}}, false)};
  drop_hidden_under_visible(lines, 1e-4);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4].points, (std::vector<Vec2>{{40, 2}, {40, 8}}));
  EXPECT_EQ(lines[5].points.back(), (Vec2{-5, 5}));
  EXPECT_EQ(lines[6].points.back(), (Vec2{90, 0}));
}

// A shaded picture over [0, 60] x [-5, 5] of the view broken from 10 to 50 at scale 2: two pieces, each
// moved whole, the band left out; a detail view's picture shows through its circle.
TEST(DrawingPainters, ShadedPicturePiecesAndTheirPlotImages) {
  OneView one(2.0, {{false, 10, 50}}, std::nullopt);
  const auto pieces = image_patches(one.map(), {0, -5}, {60, 5});
  ASSERT_EQ(pieces.size(), 2u);
  expect_near(pieces[0].points[0], {200, 140}, "first piece, lower left");
  expect_near(pieces[0].points[2], {220, 160}, "first piece, upper right");
  expect_near(pieces[1].points[0], {228, 140}, "second piece, moved back by the band");
  expect_near(pieces[1].points[2], {248, 160}, "second piece, upper right");
  EXPECT_FLOAT_EQ(pieces[1].uv[0][0], 50.0f / 60.0f);
  EXPECT_FLOAT_EQ(pieces[1].uv[0][1], 1.0f) << "v grows downwards";
  expect_near(pieces[1].min, {128, 140}, "the whole picture as the second piece places it");
  expect_near(pieces[1].max, {248, 160}, "the whole picture as the second piece places it");

  ViewMap detail;
  detail.at = {100, 100};
  detail.scale = 2;
  detail.anchor = {5, 5};
  detail.clip.circle = CropCircle{5, 5, 3};
  const auto round = image_patches(detail, {0, 0}, {10, 10});
  ASSERT_EQ(round.size(), 1u);
  ASSERT_EQ(round[0].points.size(), 48u);
  for (const auto& p : round[0].points) EXPECT_NEAR(std::hypot(p[0] - 100, p[1] - 100), 6.0, 1e-9);

  // Plotted: one pixel buffer for both pieces, each pixel laid over white.
  auto picture = std::make_shared<render::ShadedImage>();
  picture->width = 3;
  picture->height = 1;
  picture->pixels = {0, 0, 0, 0, 100, 50, 0, 255, 0, 0, 0, 51};
  SheetShapes shapes;
  for (const ViewRegion& piece : pieces)
    shapes.items.emplace_back(shape::Image{picture, {}, piece.points, piece.uv, piece.min, piece.max});
  const io::PlotPage page = plot_shapes(shapes, 420, 297);
  ASSERT_EQ(page.items.size(), 2u);
  const auto& a = std::get<io::plot::Image>(page.items[0]);
  const auto& b = std::get<io::plot::Image>(page.items[1]);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(*a.pixels, (std::vector<std::uint8_t>{255, 255, 255, 100, 50, 0, 204, 204, 204}));
  EXPECT_EQ(b.clip.size(), 4u);
  EXPECT_DOUBLE_EQ(b.x0, 128);
  EXPECT_DOUBLE_EQ(b.x1, 248);
  EXPECT_EQ(a.pixel_width, 3u);
}

// Three centre marks on a view, 10.5 and 20 mm apart, and two horizontal dimensions between them:
// painted without a model.
AppState marked_sheet_state() {
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  new_drawing(app);
  app.drawing->arrangement_pending = false;
  doc::Drawing copy = app.document->drawings[0];
  doc::Sheet& sheet = copy.sheets[0];
  sheet.views.clear();
  const std::uint32_t view = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Front}, {50, 50}, 1);
  const double xs[] = {0, 10.5, 30.5};
  for (std::uint32_t i = 0; i < 3; ++i)
    sheet.annotations.push_back({i + 1, view, doc::annotation_kind::CenterMark{{xs[i], 0}, 2.0, {}}});
  for (std::uint32_t i = 0; i < 2; ++i) {
    doc::Dimension d;
    d.id = i + 1;
    d.view = view;
    d.kind = doc::DimKind::Horizontal;
    d.precision = 2;
    d.refs = {doc::DimRef{{}, doc::dim_target::Annotation{i + 1}}, doc::DimRef{{}, doc::dim_target::Annotation{i + 2}}};
    d.at = {xs[i] + 5, 10.0 + 8.0 * i};
    sheet.dimensions.push_back(std::move(d));
  }
  EXPECT_TRUE(commit_drawing_change(app, std::move(copy), "marks", false));
  return app;
}

// The kept dimension shapes are painted again whenever one of their inputs changes, and are then what a
// fresh paint gives; nothing else repaints them.
TEST(DrawingPainters, KeptDimensionShapesFollowEveryInput) {
  i18n::LanguageScope english(true);
  AppState app = marked_sheet_state();
  bool plain = false;
  const auto target = [&] { return PaintTarget{shown_drawing(app), shown_sheet(app), 0, plain}; };
  const auto fresh = [&] {
    SheetShapes shapes;
    paint_dimensions(app, target(), shapes);
    return shapes;
  };
  const auto edit = [&](auto&& change) {
    doc::Drawing copy = *shown_drawing(app);
    change(copy, copy.sheets[0]);
    ASSERT_TRUE(commit_drawing_change(app, std::move(copy), "edit", false));
  };
  std::uint64_t stamp = painted_dimensions(app, target()).stamp;
  ASSERT_FALSE(fresh().items.empty());

  // Nothing the dimensions read: the shapes stay.
  app.drawing->hovered = SheetElement{SheetElementKind::View, 1};
  app.drawing->selection.view = 1;
  edit([](doc::Drawing&, doc::Sheet& sheet) { sheet.title.revision = "B"; });
  EXPECT_EQ(painted_dimensions(app, target()).stamp, stamp);

  std::optional<i18n::LanguageScope> french;
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"dimension moved", [&] { edit([](doc::Drawing&, doc::Sheet& s) { s.dimensions[0].at[1] += 3; }); }},
      {"language", [&] { french.emplace(false); }},
      {"dimension precision", [&] { edit([](doc::Drawing&, doc::Sheet& s) { s.dimensions[0].precision = 0; }); }},
      {"dimension added", [&] { edit([](doc::Drawing&, doc::Sheet& s) { s.dimensions.push_back(s.dimensions[0]); }); }},
      {"view moved", [&] { edit([](doc::Drawing&, doc::Sheet& s) { s.views[0].at[0] += 7; }); }},
      {"view scale", [&] { edit([](doc::Drawing&, doc::Sheet& s) { s.views[0].scale = 2; }); }},
      {"mark moved", [&] {
         edit([](doc::Drawing&, doc::Sheet& s) {
           std::get<doc::annotation_kind::CenterMark>(s.annotations[2].kind).center[0] += 1;
         });
       }},
      {"standard", [&] { edit([](doc::Drawing& d, doc::Sheet&) { d.standard = doc::DrawingStandard::Asme; }); }},
      {"model centre", [&] { app.drawing->model_centre = std::array<double, 3>{4, 0, 0}; }},
      {"resolved references", [&] { app.drawing->reference_geometry["x"] = ref_model::Unresolved{}; }},
      {"hovered dimension", [&] { app.drawing->hovered = SheetElement{SheetElementKind::Dimension, 2}; }},
      {"selected dimension", [&] { app.drawing->selection.dimension = 1; }},
      {"plain", [&] { plain = true; }},
  };
  for (const auto& [name, change] : changes) {
    const SheetShapes before = fresh();
    change();
    const PaintedDimensions painted = painted_dimensions(app, target());
    EXPECT_NE(painted.stamp, stamp) << name;
    EXPECT_EQ(painted.shapes, fresh()) << name;
    // The standard and the references of this sheet leave its marks' dimensions as they were.
    if (std::string_view(name) != "standard" && std::string_view(name) != "resolved references") {
      EXPECT_NE(painted.shapes, before) << name << " changes nothing painted: the case shows no fault";
    }
    stamp = painted.stamp;
    EXPECT_EQ(painted_dimensions(app, target()).stamp, stamp) << name;
  }
  const auto has_text = [](const SheetShapes& shapes, std::string_view wanted) {
    return std::ranges::any_of(shapes.items, [&](const SheetShape& item) {
      const auto* t = std::get_if<shape::Text>(&item);
      return t && t->text == wanted;
    });
  };
  EXPECT_TRUE(has_text(painted_dimensions(app, target()).shapes, "21,00")) << "the second dimension follows its mark";
  // A state made afresh never gives an earlier stamp, so a screen kept by stamp cannot show old shapes.
  reset_drawing_state(app);
  EXPECT_GT(painted_dimensions(app, target()).stamp, stamp);
}

// A dimension whose centre mark is gone is painted as an orphan at its place, in red, and in the accent
// colour once selected; the other dimension keeps its value.
TEST(DrawingPainters, AnOrphanDimensionSaysSoInBothLanguages) {
  i18n::LanguageScope english(true);
  AppState app = marked_sheet_state();
  doc::Drawing copy = *shown_drawing(app);
  std::erase_if(copy.sheets[0].annotations, [](const doc::Annotation& a) { return a.id == 1; });
  ASSERT_TRUE(commit_drawing_change(app, std::move(copy), "mark removed", false));
  const auto orphan_text = [&]() -> std::optional<shape::Text> {
    SheetShapes shapes;
    paint_dimensions(app, PaintTarget{shown_drawing(app), shown_sheet(app), 0, false}, shapes);
    for (const SheetShape& item : shapes.items)
      if (const auto* t = std::get_if<shape::Text>(&item); t && t->text.starts_with("?")) return *t;
    return std::nullopt;
  };
  auto text = orphan_text();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "? orphan dimension");
  EXPECT_EQ(text->ink, Ink::Danger);
  const doc::Dimension& first = shown_sheet(app)->dimensions[0];
  EXPECT_NEAR(text->at[0], view_to_sheet(*view_map(app, *shown_drawing(app), *shown_sheet(app), first.view), first.at)[0],
              1e-9);
  app.drawing->selection.dimension = first.id;
  EXPECT_EQ(orphan_text()->ink, Ink::Accent);
  i18n::LanguageScope french(false);
  EXPECT_EQ(orphan_text()->text, "? cote orpheline");
}

// A centre mark stands for a point: a radius put on it measures nothing and is an orphan, whose text
// keeps 9 pixels however far the sheet is zoomed out (3.5 mm at the zoom otherwise).
TEST(DrawingPainters, ARadiusOnACentreMarkIsAnOrphanThatStaysReadable) {
  i18n::LanguageScope english(true);
  AppState app = marked_sheet_state();
  doc::Drawing copy = *shown_drawing(app);
  doc::Dimension radius;
  radius.id = 3;
  radius.view = copy.sheets[0].views[0].id;
  radius.kind = doc::DimKind::Radius;
  radius.refs = {doc::DimRef{{}, doc::dim_target::Annotation{3}}};
  radius.at = {40, 10};
  copy.sheets[0].dimensions.push_back(radius);
  ASSERT_TRUE(commit_drawing_change(app, std::move(copy), "radius", false));
  SheetShapes shapes;
  paint_dimensions(app, PaintTarget{shown_drawing(app), shown_sheet(app), 0, false}, shapes);
  std::vector<shape::Text> orphans;
  for (const SheetShape& item : shapes.items)
    if (const auto* t = std::get_if<shape::Text>(&item); t && t->text.starts_with("?")) orphans.push_back(*t);
  ASSERT_EQ(orphans.size(), 1u) << "the radius, not a value of 2";
  EXPECT_EQ(orphans[0].text, "? orphan dimension");
  EXPECT_DOUBLE_EQ(orphans[0].height, 3.5);
  EXPECT_DOUBLE_EQ(orphans[0].min_px, 9.0);
}

TEST(DrawingBrowser, ViewNamesInBothLanguages) {
  doc::Sheet sheet;
  const auto view = [](std::uint32_t id, doc::ViewKind kind, double scale = 1.0) {
    doc::DrawingView v;
    v.id = id;
    v.kind = std::move(kind);
    v.scale = scale;
    return v;
  };
  sheet.views = {view(1, doc::view_kind::Base{doc::ViewOrientation::Front}),
                 view(4, doc::view_kind::Projected{1, {1, 0}}),
                 view(5, doc::view_kind::Projected{9, {1, 0}}),
                 view(6, doc::view_kind::Section{1, {{{0, 0}, {1, 0}}}, 1, "A"}),
                 view(7, doc::view_kind::Detail{1, {0, 0}, 5, "B"}, 2.0)};
  const std::pair<std::size_t, std::pair<const char*, const char*>> cases[] = {
      {0, {"Vue Face", "View Front"}},
      {1, {"Vue projetee 4 (Vue Face)", "Projected view 4 (View Front)"}},
      {2, {"Vue projetee 5 ()", "Projected view 5 ()"}},
      {3, {"Coupe A-A", "Section A-A"}},
      {4, {"Detail B (2:1)", "Detail B (2:1)"}}};
  for (const auto& [index, names] : cases) {
    for (const bool english : {false, true}) {
      i18n::LanguageScope language(english);
      EXPECT_EQ(view_display_name(sheet, sheet.views[index]), english ? names.second : names.first);
    }
  }
  // A label names the view everywhere, also in the names of the views derived from it.
  sheet.views[0].label = "Main";
  i18n::LanguageScope english(true);
  EXPECT_EQ(view_display_name(sheet, sheet.views[1]), "Projected view 4 (Main)");
  // Projected views whose parents go round in a circle still get a name.
  sheet.views[1].kind = doc::view_kind::Projected{5, {1, 0}};
  sheet.views[2].kind = doc::view_kind::Projected{4, {1, 0}};
  EXPECT_FALSE(view_display_name(sheet, sheet.views[1]).empty());
}

TEST(DrawingBrowser, SheetAndViewRowsAndDeletions) {
  // One request at a time, as one frame's clicks give them.
  const auto request = [](auto set) {
    DrawingBrowserRequests r;
    set(r);
    return r;
  };
  AppState app = assembly_state();
  new_drawing(app);
  app.drawing->arrangement_pending = false;
  add_sheet(app);
  add_sheet(app);
  ASSERT_EQ(app.document->drawings[0].sheets.size(), 3u);
  EXPECT_EQ(app.drawing->active_sheet, 2u);

  // Another sheet: shown, refitted, no view selected; the shown one again only clears the view.
  app.drawing->fitted_for = CanvasFit{};
  app.drawing->selection.view = 1;
  apply_drawing_browser(app, request([](auto& r) { r.sheet = 0; }));
  EXPECT_EQ(app.drawing->active_sheet, 0u);
  EXPECT_FALSE(app.drawing->fitted_for);
  EXPECT_FALSE(app.drawing->selection.view);
  app.drawing->fitted_for = CanvasFit{};
  apply_drawing_browser(app, request([](auto& r) {
    r.sheet = 0;
    r.view = 3;
  }));
  EXPECT_TRUE(app.drawing->fitted_for);
  EXPECT_EQ(app.drawing->selection.view, 3u) << "the view row's click comes after the sheet's";

  // A sheet row's menu deletes that sheet; the button deletes the shown one; the first sheet stays.
  const std::size_t steps = app.journal->done.size();
  apply_drawing_browser(app, request([](auto& r) { r.delete_sheet = 1; }));
  ASSERT_EQ(app.document->drawings[0].sheets.size(), 2u);
  EXPECT_EQ(app.document->drawings[0].sheets[1].name, "Feuille3");
  apply_drawing_browser(app, request([](auto& r) { r.delete_active_sheet = true; }));
  EXPECT_EQ(app.document->drawings[0].sheets.size(), 2u) << "the first sheet is never deleted";
  EXPECT_EQ(app.journal->done.size(), steps + 1);

  // Deleting the drawing leaves the drawing workspace.
  apply_drawing_browser(app, request([](auto& r) { r.delete_drawing = true; }));
  EXPECT_TRUE(app.document->drawings.empty());
  EXPECT_NE(app.edit_mode, EditMode::Drawing);
}

TEST(DrawingExport, Extensions) {
  EXPECT_EQ(with_extension("plan.PDF", "pdf"), "plan.PDF");
  EXPECT_EQ(with_extension("plan", "pdf"), "plan.pdf");
  EXPECT_EQ(with_extension("plan.svg", "dxf"), "plan.svg.dxf");
}

}  // namespace
}  // namespace vx::app
