/*
 * Pins the text ids of application commands and the lookups built on them. command_id turns a
 * command with its payload into a string, tool_entry carries that string next to the icon and
 * label, and find_command_entry takes a stored string back to its entry and command. Since ids are
 * stored, the tests compare whole strings and check that neither layout nor language alters them.
 * Query matching and the equality of drawing placements come at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/commands/app_command.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"

namespace vx::app {
namespace {

namespace ac = app_command;

// One expected pair: the command value with its payload, and the exact string command_id must give
// for it.
struct IdCase {
  AppCommand command;
  const char* id;
};

// Every id the touch docks, the command lists and the log rely on; a renamed variant breaks stored ids.
TEST(CommandIds, EveryKnownIdPrintsExactly) {
  using namespace simulation_command;
  // An id is the variant's name, then its payload in parentheses, nested as deep as the payload
  // goes: Simulation holding Add holding Fixed gives Simulation(Add(Fixed)). An empty optional
  // prints None and a filled one Some(XY). Payloads with named fields print them in braces, as Box
  // does with its width. Doubles keep a decimal, 5.0, while whole numbers have none, 2.
  // CenterPoint occurs under both Construct and SketchSlot, so the outer name is a needed part of
  // the key.
  const std::vector<IdCase> cases = {
      {ac::Extrude{}, "Extrude"},
      {ac::Revolve{}, "Revolve"},
      {ac::ToggleFrames{}, "ToggleFrames"},
      {ac::InsertFile{}, "InsertFile"},
      {ac::InsertNewPart{}, "InsertNewPart"},
      {ac::NewSketch3d{}, "NewSketch3d"},
      {ac::CombineBodies{}, "CombineBodies"},
      {ac::FormSketch{}, "FormSketch"},
      {ac::Measure{}, "Measure"},
      {ac::Properties{}, "Properties"},
      {ac::NewSketch{}, "NewSketch(None)"},
      {ac::NewSketch{doc::BasePlane::XY}, "NewSketch(Some(XY))"},
      {ac::NewSketch{doc::BasePlane::XZ}, "NewSketch(Some(XZ))"},
      {ac::Sketch3dFix{true}, "Sketch3dFix(true)"},
      {ac::Sketch3dFix{false}, "Sketch3dFix(false)"},
      {ac::Sketch3dPlane{doc::BasePlane::XY}, "Sketch3dPlane(XY)"},
      {ac::Move{-1}, "Move(-1)"},
      {ac::Move{-3}, "Move(-3)"},
      {ac::Move{2}, "Move(2)"},
      {ac::InsertDocument{2}, "InsertDocument(2)"},
      {ac::Primitive{doc::primitive::Box{20.0, 10.0, 5.0}}, "Primitive(Box { width: 20.0, depth: 10.0, height: 5.0 })"},
      {ac::Mate{doc::mate_kind::Distance{5.0}}, "Mate(Distance(5.0))"},
      {ac::Mate{doc::mate_kind::Coincident{}}, "Mate(Coincident)"},
      {ac::MateWith{doc::mate_kind::Coincident{}}, "MateWith(Coincident)"},
      {ac::Insert{doc::component_source::Part{0}}, "Insert(Part(0))"},
      {ac::Solid{doc::FeatureTool::Loft}, "Solid(Loft)"},
      {ac::Solid{doc::FeatureTool::Hole}, "Solid(Hole)"},
      {ac::Solid{doc::FeatureTool::RectangularPattern}, "Solid(RectangularPattern)"},
      {ac::Surface{doc::SurfaceTool::Extrude}, "Surface(Extrude)"},
      {ac::Surface{doc::SurfaceTool::ExtendEdge}, "Surface(ExtendEdge)"},
      {ac::Form{doc::FormTool::Box}, "Form(Box)"},
      {ac::Form{doc::FormTool::EditForm}, "Form(EditForm)"},
      {ac::FormDisplay{doc::FormDisplayMode::Smooth}, "FormDisplay(Smooth)"},
      {ac::Tool3{doc::Sketch3dTool::Select}, "Tool3(Select)"},
      {ac::Tool3{doc::Sketch3dTool::Helix}, "Tool3(Helix)"},
      {ac::SketchTool{Sketch2dTool::Polyline}, "SketchTool(Polyline)"},
      {ac::SketchTool{Sketch2dTool::Arc3}, "SketchTool(Arc3)"},
      {ac::Analysis{AnalysisKind::Draft}, "Analysis(Draft)"},
      {ac::Analysis{AnalysisKind::Curvature}, "Analysis(Curvature)"},
      {ac::Construct{ConstructionTool::OffsetPlane}, "Construct(OffsetPlane)"},
      {ac::Construct{ConstructionTool::CenterPoint}, "Construct(CenterPoint)"},
      {ac::SketchSlot{SlotKind::CenterPoint}, "SketchSlot(CenterPoint)"},
      {ac::SketchPolygon{PolygonKind::Edge}, "SketchPolygon(Edge)"},
      {ac::SketchFormat{SketchFormatKind::Construction}, "SketchFormat(Construction)"},
      {ac::SketchShow{SketchDisplayItem::Construction}, "SketchShow(Construction)"},
      {ac::SketchShow{SketchDisplayItem::OpenEnds}, "SketchShow(OpenEnds)"},
      {ac::Constrain{RelationKind::HorizontalVertical}, "Constrain(HorizontalVertical)"},
      {ac::Dimension{DimensionTool::PointLine}, "Dimension(PointLine)"},
      {ac::Render{RenderAction::Appearances}, "Render(Appearances)"},
      {ac::Simulation{Add{SimulationItem::Fixed}}, "Simulation(Add(Fixed))"},
      {ac::Simulation{Add{SimulationItem::Force}}, "Simulation(Add(Force))"},
      {ac::Simulation{Add{SimulationItem::Pressure}}, "Simulation(Add(Pressure))"},
      {ac::Simulation{Add{SimulationItem::Contact}}, "Simulation(Add(Contact))"},
      {ac::Simulation{Mesh{}}, "Simulation(Mesh)"},
      {ac::Simulation{Solve{}}, "Simulation(Solve)"},
      {ac::Simulation{Optimize{}}, "Simulation(Optimize)"},
      {ac::Simulation{Report{}}, "Simulation(Report)"},
      {ac::Simulation{ExportVtu{}}, "Simulation(ExportVtu)"},
      {ac::Simulation{ShowShape{true}}, "Simulation(ShowShape(true))"},
      {ac::Simulation{ShowShape{false}}, "Simulation(ShowShape(false))"},
      {ac::Simulation{Quantity{ResultQuantity::VonMises}}, "Simulation(Quantity(VonMises))"},
      {ac::Simulation{Deformation{DeformationView::None}}, "Simulation(Deformation(None))"},
      {ac::Drawing{drawing_command::Export{DrawingFormat::Pdf}}, "Drawing(Export(Pdf))"},
      {ac::Drawing{drawing_command::AddSheet{}}, "Drawing(AddSheet)"},
      {ac::Drawing{drawing_command::PartsCsv{}}, "Drawing(PartsCsv)"},
      {ac::Drawing{drawing_command::AutoBalloons{}}, "Drawing(AutoBalloons)"},
      {ac::Drawing{drawing_command::Place{placement_mode::Projected{3}}}, "Drawing(Place(Projected(3)))"},
      {ac::Drawing{drawing_command::Place{placement_mode::Detail{1, {2.0, 3.5}, 4.0}}},
       "Drawing(Place(Detail { parent: 1, center: [2.0, 3.5], radius: 4.0 }))"},
      {ac::Drawing{drawing_command::Place{placement_mode::SectionLine{2, std::nullopt}}},
       "Drawing(Place(SectionLine { parent: 2, start: None }))"},
  };
  // EXPECT rather than ASSERT lets one run list every id that changed.
  for (const IdCase& c : cases) EXPECT_EQ(command_id(c.command), c.id);
}

TEST(CommandIds, LayoutAndLanguageDoNotChangeTheKey) {
  const AppCommand unit = ac::Extrude{};
  const AppCommand payload = ac::SketchFormat{SketchFormatKind::Fix};
  // With true, text_form spreads a payload over several lines; a command without payload has
  // nothing to spread, so both forms agree. A key must therefore come from command_id, not from
  // the laid-out text.
  EXPECT_EQ(record::text_form(unit, true), command_id(unit));
  EXPECT_NE(record::text_form(payload, true), command_id(payload));
  EXPECT_NE(record::text_form(payload, true).find('\n'), std::string::npos);
  // Field names and numbers stay the same under an English scope, down to the decimal point of
  // 2.5.
  i18n::LanguageScope english(true);
  EXPECT_EQ(command_id(ac::Primitive{doc::primitive::Cylinder{2.5, -1.0}}),
            "Primitive(Cylinder { radius: 2.5, height: -1.0 })");
}

TEST(CommandEntries, FindByExactIdAndResolveStoredLists) {
  // Two entries share the id Tool3(Line) but differ in icon, which shows below which one a lookup
  // returns.
  const std::vector<ToolEntry> entries = {
      tool_entry(ac::Tool3{doc::Sketch3dTool::Select}, "mouse-pointer", "Selection", 0),
      tool_entry(ac::Tool3{doc::Sketch3dTool::Line}, "slash", "Ligne", 0),
      tool_entry(ac::Tool3{doc::Sketch3dTool::Line}, "minus", "Ligne bis", 1),
  };
  EXPECT_FALSE(find_command_entry({}, "Tool3(Line)"));
  // Letter case counts, so a stored id must match to the character.
  EXPECT_FALSE(find_command_entry(entries, "tool3(line)"));
  const auto found = find_command_entry(entries, "Tool3(Line)");
  // ASSERT, since the lines below read through the optional.
  ASSERT_TRUE(found);
  EXPECT_EQ(found->icon, "slash");  // the first of two equal ids
  EXPECT_EQ(found->command, AppCommand(ac::Tool3{doc::Sketch3dTool::Line}));

  // A stored dock list keeps the ids that still exist, in stored order.
  std::vector<std::string> resolved;
  // Tool3(Warp) has no entry: the lookup gives nothing and the id is dropped without ending the
  // loop, so a stored list outlives a removed command.
  for (const char* id : {"Tool3(Select)", "Tool3(Warp)", "Tool3(Line)"})
    if (auto e = find_command_entry(entries, id)) resolved.push_back(e->id);
  EXPECT_EQ(resolved, (std::vector<std::string>{"Tool3(Select)", "Tool3(Line)"}));
}

TEST(CommandEntries, QueryAndCategoryFilter) {
  ToolEntry extrude = tool_entry(ac::Extrude{}, "extrude", "Extrude", 0);
  EXPECT_EQ(extrude.name, "Extrude");
  EXPECT_EQ(extrude.label, "Extrude");
  EXPECT_TRUE(extrude.description.empty());
  EXPECT_TRUE(extrude.enabled);
  // An empty query falls back to the category: the entry shows in its own category 0, not in 1,
  // and not when no category is chosen either.
  EXPECT_FALSE(command_matches_query(extrude, "", std::nullopt));
  EXPECT_TRUE(command_matches_query(extrude, "", 0));
  EXPECT_FALSE(command_matches_query(extrude, "", 1));
  EXPECT_TRUE(command_matches_query(extrude, "ext", 3));  // the category does not count with a query
  EXPECT_TRUE(command_matches_query(extrude, "ext", std::nullopt));
  EXPECT_FALSE(command_matches_query(extrude, "Ext", std::nullopt));  // the query comes normalised
  EXPECT_FALSE(command_matches_query(extrude, "exd", std::nullopt));
  ToolEntry accented = tool_entry(ac::Fillet{}, "fillet", "CONGÉ", 1);
  // The entry's text is folded before the comparison, accents and capitals alike, so the plain
  // query conge finds it.
  EXPECT_TRUE(command_matches_query(accented, "conge", std::nullopt));
}

TEST(CommandPayloads, PlacementEqualityComparesEveryField) {
  const PlacementMode a = placement_mode::Detail{1, {2.0, 3.0}, 4.0};
  EXPECT_TRUE(drawing_tool_eq(a, placement_mode::Detail{1, {2.0, 3.0}, 4.0}));
  EXPECT_FALSE(drawing_tool_eq(a, placement_mode::Detail{1, {2.0, 3.0}, 4.5}));
  // Same parent and centre but another alternative of the variant: the kind is compared as well as
  // the fields.
  EXPECT_FALSE(drawing_tool_eq(a, placement_mode::DetailRadius{1, {2.0, 3.0}}));
  EXPECT_TRUE(drawing_tool_eq(placement_mode::CenterMark{}, placement_mode::CenterMark{}));
  // NaN differs from itself, so a placement holding one is not even equal to itself; code that
  // looks for a change by comparing would see one each time.
  const PlacementMode nan = placement_mode::DetailRadius{1, {std::nan(""), 0.0}};
  EXPECT_FALSE(drawing_tool_eq(nan, nan));
  EXPECT_TRUE(drawing_tool_eq(placement_mode::Break{2, std::nullopt}, placement_mode::Break{2, std::nullopt}));
  // An empty optional equals another empty one but not a value, even with the same parent 2.
  EXPECT_FALSE(drawing_tool_eq(placement_mode::Break{2, 1.0}, placement_mode::Break{2, std::nullopt}));
}

}  // namespace
}  // namespace vx::app
