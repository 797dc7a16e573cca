// The drawing workspace's rules without a model: parts-list rows and numbers, the CSV text, the
// commands' sheets and steps, the polyline clip of detail views, and the export's file writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/parts_list.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "pennox/i18n/text.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

// An assembly of bracket ×1, plate ×3 and screw ×1, in that order of first appearance.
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
      {"two\nlines", "\"two\nlines\""}, {"a,b", "a,b"}, {" edge ", " edge "}, {"cr\ronly", "cr\ronly"}};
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

  // Balloons for every part, then none more; renumbering follows the balloons from the top down.
  EXPECT_TRUE(add_automatic_balloons(app, 1));
  EXPECT_FALSE(add_automatic_balloons(app, 1));
  renumber_parts_list(app);
  const auto& numbers = app.document->drawings[0].sheets[0].tables[0].numbers;
  ASSERT_EQ(numbers.size(), 3u);
  EXPECT_EQ(numbers[0].part, "screw");  // the last balloon placed stands highest

  delete_drawing(app, 0);
  EXPECT_TRUE(app.document->drawings.empty());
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
}

TEST(DrawingExport, ExtensionsAndReplacingWrites) {
  EXPECT_EQ(with_extension("plan.PDF", "pdf"), "plan.PDF");
  EXPECT_EQ(with_extension("plan", "pdf"), "plan.pdf");
  EXPECT_EQ(with_extension("plan.svg", "dxf"), "plan.svg.dxf");
  testing::TempFolder dir;
  const auto path = dir.path() / "a.pdf";
  ASSERT_TRUE(write_file_replacing(path, "first"));
  ASSERT_TRUE(write_file_replacing(path, "second"));
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  EXPECT_EQ(text.str(), "second");
  // A write that cannot be made leaves the earlier file whole and nothing beside it.
  EXPECT_FALSE(write_file_replacing(dir.path() / "missing" / "b.pdf", "x"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace vx::app
