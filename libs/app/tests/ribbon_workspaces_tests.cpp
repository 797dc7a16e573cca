/*
 * Builds each workspace's ribbon as plain data and compares it with the expected tools, states and
 * commands. Most tests pass a small input struct straight to a ribbon builder, while the last two
 * set fields on a whole AppState and read the result through ribbon_content. Tools are mostly
 * looked up by their visible label, so each test opens a LanguageScope before it builds a ribbon.
 * The helpers at the top search the groups and unwrap a tool's action, and they record a failure
 * instead of stopping when something is absent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands/creation_names.hpp"
#include "app/documents/demo_assembly.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/form/tool_table.hpp"
#include "app/ribbon/ribbon.hpp"
#include "app/ribbon/ribbon_workspaces.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "app/start/app_start.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

namespace ac = app_command;
namespace sc = simulation_command;
namespace dc = drawing_command;

// Returns the first match in group order, as a reference into `groups`. Passing a temporary ribbon
// is fine within one expression, but a caller that keeps the reference must keep the ribbon in a
// named variable.
const RibbonTool& find(const std::vector<RibbonGroup>& groups, std::string_view label) {
  for (const RibbonGroup& g : groups)
    for (const RibbonTool& t : g.tools)
      if (t.label == label) return t;
  // ADD_FAILURE doesn't leave the function, so a value must still be returned. The static default
  // tool keeps the reference valid after the call and lets the test go on.
  ADD_FAILURE() << "no tool " << label;
  static const RibbonTool none{};
  return none;
}

// Keeps ribbon order, so comparing the whole list also proves that every tool not listed is
// disabled.
std::vector<std::string> enabled_labels(const std::vector<RibbonGroup>& groups) {
  std::vector<std::string> out;
  for (const RibbonGroup& g : groups)
    for (const RibbonTool& t : g.tools)
      if (t.enabled) out.push_back(t.label);
  return out;
}

// Picks the pair's text for the language in force at the call, so call it inside the scope that
// the ribbon was built in.
std::string text_pair(std::pair<std::string_view, std::string_view> p) { return std::string(i18n::ui(p.first, p.second)); }

// An action holds either a command or a menu. For a menu, get_if gives null, the failure is
// recorded and a static placeholder command is returned, so the caller never dereferences null.
const AppCommand& command_of(const RibbonTool& t) {
  static const AppCommand none{ac::NewForm{}};
  const auto* c = std::get_if<AppCommand>(&t.action);
  if (c == nullptr) ADD_FAILURE() << t.label << " opens a menu";
  return c ? *c : none;
}

// Which tools a state leaves enabled, by ribbon.
TEST(RibbonWorkspaces, EnabledToolsByState) {
  i18n::LanguageScope english(true);
  using Labels = std::vector<std::string>;
  EXPECT_EQ(enabled_labels(drawing_ribbon({})), Labels{"Save"}) << "no drawing";
  EXPECT_EQ(enabled_labels(assembly_ribbon({})), (Labels{"Interference", "Properties"})) << "no assembly";

  // Results and optimisation are both marked current, so lack of results can't be what disables
  // Report or To design here.
  const auto busy = simulation_ribbon({.has_bodies = true, .busy = true, .results_current = true,
                                       .optimisation_current = true});
  for (std::string_view job : {"Mesh", "Solve", "Optimize", "Detect", "Report", "VTU", "To design"})
    EXPECT_FALSE(find(busy, job).enabled) << job;
  EXPECT_TRUE(find(busy, "Stop").enabled);
  // The reverse case: with bodies and no job running, Stop goes off and Mesh comes on, while
  // Report still waits for results.
  const auto idle = simulation_ribbon({.has_bodies = true});
  EXPECT_FALSE(find(idle, "Stop").enabled);
  EXPECT_TRUE(find(idle, "Mesh").enabled);
  EXPECT_FALSE(find(idle, "Report").enabled) << "no current results";
  // The default input has no bodies, which must switch off the whole first group.
  const auto no_bodies = simulation_ribbon({});
  for (const RibbonTool& t : no_bodies[0].tools) EXPECT_FALSE(t.enabled) << t.label;
  EXPECT_FALSE(find(simulation_ribbon({.has_bodies = true, .optimisation_current = true, .part_context = false}),
                    "To design")
                   .enabled)
      << "in an assembly";

  // A drawing exists but no view is selected, so the tools that start from a view stay off.
  const auto drawing = drawing_ribbon({.drawing_exists = true});
  for (std::string_view needs_view : {"Projected view", "Section view", "Detail view", "Break", "Auto balloons"})
    EXPECT_FALSE(find(drawing, needs_view).enabled) << needs_view;
  EXPECT_FALSE(find(drawing, "Delete sheet").enabled) << "the first sheet";
  EXPECT_FALSE(find(drawing, "CSV export").enabled) << "no table";
  EXPECT_TRUE(find(drawing, "CSV export").hint.empty());

  const auto assembly = assembly_ribbon({.assembly_exists = true});
  EXPECT_FALSE(find(assembly, "Group").enabled);
  EXPECT_EQ(find(assembly, "Group").hint, "Component groups: to come");
  EXPECT_FALSE(find(assembly, "Duplicate").enabled);
  EXPECT_EQ(command_of(find(assembly, "Measure")), AppCommand{ac::ToggleProbe{}});
}

// A pending placement highlights its tool and a second click ends it; the exports carry their formats.
TEST(RibbonWorkspaces, DrawingPlacementsToggle) {
  i18n::LanguageScope english(true);
  // View 3 is selected and sections and breaks are allowed. The number matters below, because the
  // view tools put it in their commands: Projected view sends Place with Projected{3}.
  DrawingRibbonInput in{.drawing_exists = true, .selected_view = 3u, .section_allowed = true, .break_allowed = true};
  const auto idle = drawing_ribbon(in);
  EXPECT_EQ(command_of(find(idle, "Dimension")), AppCommand{ac::Drawing{dc::Place{placement_mode::Dimension{}}}});
  EXPECT_EQ(command_of(find(idle, "Projected view")), AppCommand{ac::Drawing{dc::Place{placement_mode::Projected{3}}}});
  // One pending mode per tool. Modes tied to a view name view 3, the selected one. Leader and
  // Datum share the Note type and differ in `kind` alone, so highlighting by type would light
  // both.
  for (const auto& [label, mode] :
       std::vector<std::pair<std::string, PlacementMode>>{
           {"Dimension", placement_mode::Dimension{}},
           {"Leader", placement_mode::Note{.kind = NoteKind::Leader, .target = std::nullopt}},
           {"Datum", placement_mode::Note{.kind = NoteKind::Datum, .target = std::nullopt}},
           {"Section view", placement_mode::Section{.parent = 3, .line = {}}},
           {"Detail view", placement_mode::DetailRadius{.parent = 3, .center = {}}},
           {"Break", placement_mode::Break{.view = 3, .first = 1.0}},
           {"Center line", placement_mode::CenterLine{.first = doc::Vec2{}}},
           {"Balloon", placement_mode::Balloon{.target = std::nullopt}}}) {
    // `in` is reused and just its placement changes, so a difference from the idle ribbon comes
    // from the pending mode.
    in.placement = mode;
    const auto pending = drawing_ribbon(in);
    EXPECT_TRUE(find(pending, label).active) << label;
    EXPECT_EQ(command_of(find(pending, label)), AppCommand{ac::Drawing{dc::Cancel{}}}) << label;
    EXPECT_FALSE(find(pending, "Text").active) << label;
  }
  // The projected view's tool is armed for the selected view only.
  in.placement = placement_mode::Projected{3};
  EXPECT_TRUE(find(drawing_ribbon(in), "Projected view").active);
  in.placement = placement_mode::Projected{4};
  EXPECT_FALSE(find(drawing_ribbon(in), "Projected view").active);
  // `idle` was built before any placement was set, so this reads the plain export command.
  EXPECT_EQ(command_of(find(idle, "SVG")), AppCommand{ac::Drawing{dc::Export{DrawingFormat::Svg}}});
}

// A family shows its current tool, its click goes back to selecting, and its variants check the shown one.
TEST(RibbonWorkspaces, SketchFamiliesAndGlyphs) {
  i18n::LanguageScope english(true);
  const auto ribbon = sketch_ribbon({.tool = Sketch2dTool::Circle3});
  // ASSERT ends the test here on a wrong count. The fixed indices used below, up to ribbon[4],
  // have no bounds check.
  ASSERT_EQ(ribbon.size(), 8u);
  const RibbonTool& circle = find(ribbon, "Circle");
  EXPECT_TRUE(circle.active);
  EXPECT_EQ(command_of(circle), AppCommand{ac::SketchTool{Sketch2dTool::Select}});
  ASSERT_TRUE(circle.variants);
  std::vector<std::string> checked;
  // Gathers every checked row instead of looking for the expected one, so a second check mark
  // would fail the comparison too.
  for (const RibbonMenuRow& r : circle.variants->rows)
    if (r.icon == "check") checked.push_back(r.label);
  EXPECT_EQ(checked, std::vector<std::string>{"3-point circle"});
  EXPECT_EQ(circle.variants->chevron_hint, "Variants") << "the chevron's own hover text";
  EXPECT_EQ(circle.variants->chevron_id, "sketch-variants/Circle");
  EXPECT_EQ(find(ribbon, "Slot").variants->chevron_hint, "Variants");
  // Circle3 is outside the Line family, so this click selects a tool instead of returning to
  // Select. The input sets nothing but `tool`, so Polyline comes from its defaults.
  EXPECT_EQ(command_of(find(ribbon, "Line")), AppCommand{ac::SketchTool{Sketch2dTool::Polyline}}) << "remembered";
  EXPECT_EQ(command_of(find(sketch_ribbon({.tool = Sketch2dTool::ControlSpline}), "Spline")),
            AppCommand{ac::SketchTool{Sketch2dTool::Select}});

  const RibbonGroup& modify = ribbon[1];
  ASSERT_EQ(modify.blocks.size(), 1u);
  // `at` is the number of tools placed before the block: 4 puts the glyphs after the group's
  // fourth tool.
  EXPECT_EQ(modify.blocks[0].at, 4u);
  const RibbonGlyph& mirror = modify.blocks[0].rows[1][0];
  EXPECT_EQ(mirror.command, AppCommand{ac::SketchMirror{}});
  // Unlike the tool families, Mirror keeps its own command while its tool is active and doesn't
  // turn into Select.
  EXPECT_EQ(sketch_ribbon({.tool = Sketch2dTool::Mirror})[1].blocks[0].rows[1][0].command,
            AppCommand{ac::SketchMirror{}});
  EXPECT_EQ(modify.blocks[0].rows[0][0].overlay, "g/brk-b");

  const RibbonGroup& format = ribbon[4];
  for (const auto& row : format.blocks[0].rows)
    for (const RibbonGlyph& g : row) EXPECT_FALSE(g.enabled) << g.tooltip << " with nothing selected";
  // `auto` copies the rows out, which is needed because the ribbon they come from is a temporary
  // that ends with this statement.
  const auto circle_selected = sketch_ribbon({.has_selection = true})[4].blocks[0].rows;
  EXPECT_TRUE(circle_selected[0][0].enabled);
  EXPECT_FALSE(circle_selected[0][1].enabled) << "Centerline needs a line";

  const auto& constraints = ribbon[2].blocks[0].rows;
  EXPECT_EQ(constraints[0].size(), 6u);
  EXPECT_EQ(constraints[1].size(), 5u);
  EXPECT_EQ(constraints[1][0].tooltip, "Fix / unfix \u2014 Points or lines");
  EXPECT_EQ(constraints[1][0].icon, "g/fix-a");
  EXPECT_EQ(constraints[1][0].overlay, "g/fix-b");

  // The Snap toggle says what it turns off: the grid only.
  std::string snap_tip;
  // Searches by command through all blocks, so moving the Snap glyph won't break the test. If none
  // matches, the tip stays empty and the comparison fails.
  for (const RibbonGroup& g : ribbon)
    for (const auto& block : g.blocks)
      for (const auto& row : block.rows)
        for (const RibbonGlyph& glyph : row)
          if (glyph.command == AppCommand{ac::SketchShow{SketchDisplayItem::Snap}}) snap_tip = glyph.tooltip;
  EXPECT_EQ(snap_tip, "Snap to the grid (points, curves and edges always snap; Ctrl: sketch points only)");
}

TEST(RibbonWorkspaces, Sketch3dToolsRepeatAndTheWorkPlaneShows) {
  i18n::LanguageScope english(true);
  const auto ribbon = sketch3d_ribbon({.tool = doc::Sketch3dTool::Line});
  ASSERT_EQ(ribbon.size(), 6u);
  EXPECT_TRUE(find(ribbon, "Line").active);
  // Clicking the active 3D tool sends the same tool again, where a 2D family would send Select.
  EXPECT_EQ(command_of(find(ribbon, "Line")), AppCommand{ac::Tool3{doc::Sketch3dTool::Line}});
  EXPECT_FALSE(find(ribbon, "Delete").enabled);
  EXPECT_EQ(find(ribbon, "Helix").hint, text_pair(sketch3d_tool_hint(doc::Sketch3dTool::Helix)));
  const RibbonGroup& dims = ribbon[4];
  ASSERT_EQ(dims.tools.size(), 2u);
  // With two tools in the group, a block at 1 falls between the first and the second.
  EXPECT_EQ(dims.blocks[0].at, 1u) << "the kinds between Dimension and Measure";
  EXPECT_EQ(dims.blocks[0].rows[0].size(), 4u);
  EXPECT_TRUE(find(ribbon, "XY").active);
  // An empty work plane matches none of the three buttons, whereas the default input above lights
  // XY.
  const auto custom = sketch3d_ribbon({.work_plane = std::nullopt});
  for (std::string_view p : {"XY", "XZ", "YZ"}) EXPECT_FALSE(find(custom, p).active) << p;
}

TEST(RibbonWorkspaces, FormGroupsAndMenus) {
  i18n::LanguageScope english(true);
  const auto ribbon = form_ribbon();
  ASSERT_EQ(ribbon.size(), 5u);
  // Expected menu rows, one entry per group in ribbon order. The size check above keeps
  // menu_rows[g] in range, so a new group needs an entry here and a new count there.
  const std::vector<std::size_t> menu_rows{12, 22, 6, 2, 10};
  for (std::size_t g = 0; g < ribbon.size(); ++g) {
    ASSERT_TRUE(ribbon[g].menu) << ribbon[g].title;
    EXPECT_EQ(ribbon[g].menu->rows.size(), menu_rows[g]) << ribbon[g].title;
  }
  EXPECT_EQ(command_of(ribbon[0].tools[0]), AppCommand{ac::FormSketch{}});
  // Display opens a menu, so the variant is tested directly; command_of would record a failure.
  EXPECT_TRUE(std::holds_alternative<RibbonMenu>(find(ribbon, "Display").action));
  EXPECT_EQ(find(ribbon, "Fill hole").hint, "Select an edge of the hole");
  EXPECT_EQ(find(ribbon, "Box").hint, "Set the sizes, then apply");
}

// The lists and the ribbon read one table per tool kind.
TEST(RibbonWorkspaces, ListsAndRibbonShareTheToolTexts) {
  // Runs in both languages, since a text could agree in one and differ in the other.
  for (const bool english : {false, true}) {
    i18n::LanguageScope language(english);
    for (const ToolEntry& e : sketch_tool_entries())
      if (const auto* t = std::get_if<ac::SketchTool>(&e.command)) {
        EXPECT_EQ(e.label, sketch_tool_name(t->value));
        EXPECT_EQ(e.icon, sketch_tool_icon(t->value).first);
      }
    for (const ToolEntry& e : form_tool_entries()) {
      if (const auto* t = std::get_if<ac::Form>(&e.command)) {
        EXPECT_EQ(e.label, form_tool_name(t->value));
      }
    }
    for (const ToolEntry& e : sketch3d_tool_entries())
      if (const auto* t = std::get_if<ac::Tool3>(&e.command)) {
        EXPECT_EQ(e.label, sketch3d_tool_name(t->value));
        EXPECT_EQ(e.description, text_pair(sketch3d_tool_hint(t->value)));
      }
  }
  i18n::LanguageScope french(false);
  EXPECT_EQ(sketch_tool_name(Sketch2dTool::Circle3), "Cercle 3 points");

  // The slot and polygon kinds by their codes, an unknown one as the first slot and the edge polygon,
  // and the ribbon's variants listing them in code order with the current one checked.
  EXPECT_EQ(slot_kind_label(7), "Rainure centre a centre");
  EXPECT_EQ(polygon_kind_label(5), "Polygone par arete");
  const auto ribbon = sketch_ribbon({.polygon = PolygonKind::Inscribed, .slot = SlotKind::ThreePointArc});
  // The labels are French because the French scope is still open, and find matches the visible
  // text.
  for (const auto& [name, count, checked] :
       {std::tuple{"Rainure", 5u, "Rainure en arc 3 points"}, std::tuple{"Polygone", 3u, "Polygone inscrit"}}) {
    const RibbonTool& tool = find(ribbon, name);
    ASSERT_TRUE(tool.variants) << name;
    ASSERT_EQ(tool.variants->rows.size(), count) << name;
    for (std::size_t i = 0; i < count; ++i) {
      const RibbonMenuRow& row = tool.variants->rows[i];
      const auto code = static_cast<std::uint8_t>(i);
      // The row count tells the two families apart: 5 means slots, otherwise polygons. Two
      // families with equal counts would need another test here.
      EXPECT_EQ(row.label, count == 5u ? slot_kind_label(code) : polygon_kind_label(code));
      // Compares two booleans, so it fails both when the current kind lacks its check and when
      // another row has one.
      EXPECT_EQ(row.icon == "check", row.label == checked) << row.label;
    }
  }
}

TEST(RibbonWorkspaces, NewSketchMenuAndTheSurfaceEntries) {
  i18n::LanguageScope english(true);
  const RibbonMenu menu = new_sketch_menu();
  ASSERT_EQ(menu.rows.size(), 5u);
  EXPECT_EQ(menu.rows[1].label, "XZ plane");
  EXPECT_EQ(menu.rows[1].command, AppCommand{ac::NewSketch{doc::BasePlane::XZ}});
  // A separator takes up a row of its own, so the 3D sketch entry sits at index 4.
  EXPECT_EQ(menu.rows[3].kind, RibbonMenuRow::Kind::Separator);
  EXPECT_EQ(menu.rows[4].command, AppCommand{ac::NewSketch3d{}});
  const RibbonMenu surfaces = surface_create_menu();
  ASSERT_EQ(surfaces.rows.size(), 14u);
  EXPECT_EQ(surfaces.rows.back().command, AppCommand{ac::Surface{doc::SurfaceTool::Extract}});
  EXPECT_EQ(surfaces.rows.back().label, "Extract surface");
  EXPECT_EQ(surfaces.rows[6].label, "Surface extrude");
  // A feature's title where it has one of its own, else the short name.
  using SO = doc::SurfaceTool;
  EXPECT_EQ(surface_feature_title(SO::Unstitch), "Unstitch: body to surfaces");
  EXPECT_EQ(surface_feature_title(SO::Mirror), "Surface mirror");
  EXPECT_EQ(surface_feature_title(SO::Trim), surface_op_name(SO::Trim));
  {
    // The braces limit the French scope to this one lookup. The title is resolved at each call, so
    // the same feature gives another text here.
    i18n::LanguageScope french(false);
    EXPECT_EQ(surface_feature_title(SO::Unstitch), "Decoudre : solide en surfaces");
  }
  const RibbonMenu tools = sketch_tools_menu(Sketch2dTool::Ellipse);
  ASSERT_EQ(tools.rows.size(), 22u);
  EXPECT_EQ(tools.rows[18].icon, "check");
  EXPECT_EQ(tools.rows[0].command, AppCommand{ac::SketchTool{Sketch2dTool::Polyline}});
}

// The ribbon of each mode comes with its groups, read from the state where it holds them.
TEST(RibbonWorkspaces, EveryModeHasItsGroups) {
  i18n::LanguageScope english(true);
  AppState app = init_app_state(doc::Settings{}, doc::new_document());
  const std::vector<std::pair<EditMode, std::size_t>> modes{{EditMode::Sketch, 8},  {EditMode::Sketch3d, 6},
                                                            {EditMode::Form, 5},    {EditMode::Drawing, 9},
                                                            {EditMode::Assembly, 3}};
  for (auto [mode, groups] : modes) {
    // The same state is reused and ribbon_content is called again after each change, so a ribbon
    // is a snapshot of the state at that call.
    app.edit_mode = mode;
    EXPECT_EQ(ribbon_content(app).groups.size(), groups) << ribbon_key(app);
  }
  app.edit_mode = EditMode::Sketch;
  app.sketch_editor->tool = Sketch2dTool::Trim;
  EXPECT_TRUE(find(ribbon_content(app).groups, "Trim").active) << "the editor's tool";
  app.edit_mode = EditMode::Assembly;
  // This flag outranks the Assembly mode: the content becomes Simulation's five groups instead of
  // the three counted above.
  app.simulation_workspace = true;
  const RibbonContent sim = ribbon_content(app);
  EXPECT_EQ(sim.key, "Simulation");
  ASSERT_EQ(sim.groups.size(), 5u);
  app.edit_mode = EditMode::Drawing;
  // The simulation flag is still set, yet Drawing mode shows its own ribbon. The new document has
  // just Save enabled, the same as drawing_ribbon with an empty input.
  EXPECT_EQ(enabled_labels(ribbon_content(app).groups), std::vector<std::string>{"Save"});
}

}  // namespace
}  // namespace vx::app

namespace vx::app {
namespace {

// The assembly ribbon reads what the editor holds: a chosen component enables its tools, and the modes
// that are on light theirs.
TEST(RibbonWorkspaces, TheAssemblyRibbonFollowsItsEditor) {
  i18n::LanguageScope english(true);
  doc::Document d = doc::new_document();
  // The demo assembly must be added before the document is moved into the state, since `d` is not
  // to be used after that.
  add_demo_assembly(d);
  AppState app = init_app_state(doc::Settings{}, std::move(d));
  app.edit_mode = EditMode::Assembly;
  app.active_assembly = 0;
  // These checks stop the test before the [0] accesses below could read an empty list.
  ASSERT_FALSE(app.document->assemblies.empty());
  ASSERT_FALSE(app.document->assemblies[0].components.empty());
  EXPECT_FALSE(find(ribbon_content(app).groups, "Duplicate").enabled);
  // A reference into the state, so the edits below show in the next ribbon_content call. The
  // selection is stored as the component's id, not its index.
  AssemblyState& a = *app.assembly;
  a.selected_component = app.document->assemblies[0].components[0].id;
  a.probing = true;
  a.mating = true;
  const std::vector<RibbonGroup> groups = ribbon_content(app).groups;
  EXPECT_TRUE(find(groups, "Duplicate").enabled);
  for (const RibbonGroup& g : groups)
    for (const RibbonTool& t : g.tools)
      if (const auto* c = std::get_if<AppCommand>(&t.action)) {
        if (std::holds_alternative<ac::ToggleProbe>(*c) || std::holds_alternative<ac::ToggleMating>(*c)) {
          EXPECT_TRUE(t.active) << t.label;
        }
        // Probing and mating are on but moving was not turned on, so a move tool must stay unlit.
        if (std::holds_alternative<ac::MoveComponent>(*c)) {
          EXPECT_FALSE(t.active) << t.label;
        }
      }
}

}  // namespace
}  // namespace vx::app
