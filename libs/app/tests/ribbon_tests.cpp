/*
 * Builds ribbons as plain data and checks them: each test sets fields of an AppState, asks for the
 * ribbon and compares the groups, tools, menus, hints and commands that come back. The helpers
 * under the namespace find a tool by its label and unwrap its action, which holds either a command
 * or a menu. Labels depend on the interface language, so tests that look them up hold an
 * i18n::LanguageScope first. A ribbon is a snapshot: after a change to the state it has to be
 * asked for again. The later tests also cover the kept ribbon, the sketch tools' availability and
 * the insert menus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ribbon/ribbon.hpp"
#include "app/ribbon/ribbon_inputs.hpp"
#include "app/ribbon/ribbon_workspaces.hpp"
#include "app/sketch/constraints.hpp"
#include "app/sketch/editor.hpp"
#include "app/start/app_start.hpp"
#include "app/state/open_document.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/model_helpers.hpp"
#include "doc-model/records/settings_records.hpp"
#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"

namespace vx::app {
namespace {

namespace ac = app_command;
using FT = doc::FeatureTool;

// Gives each test, and each case of the table-driven ones, a state of its own, so a selection or
// an open command cannot carry over from one to the next.
AppState fresh() { return init_app_state(doc::Settings{}, doc::new_document()); }

// Appends a feature to the first part, so it is `features.back()` right afterwards. The caller
// chooses the id and reuses it for `selected_feature`; nothing here checks that it is free.
void add_feature(AppState& app, std::uint32_t id, doc::FeatureKind kind) {
  // The edit is made on a copy that is then assigned over the old document, so references into its
  // former parts or features must not be held across this call.
  doc::Document d = *app.document;
  d.parts[0].features.push_back(doc::Feature{doc::FeatureId{id}, "F", false, std::move(kind), std::nullopt});
  *app.document = d;
}

// Returns the first exact match in display order. The result refers into `ribbon`, so a temporary
// ribbon is good only until the end of the full expression that uses it; anything kept longer
// needs a named ribbon.
const RibbonTool& find_tool(const RibbonContent& ribbon, std::string_view label) {
  for (const RibbonGroup& g : ribbon.groups)
    for (const RibbonTool& t : g.tools)
      if (t.label == label) return t;
  // A missing label is recorded as a non-fatal failure and an empty tool is returned, so the rest
  // of the test still runs and reports.
  ADD_FAILURE() << "no tool " << label;
  static const RibbonTool none{};
  return none;
}

// Unwraps a tool that acts directly on a click. For a menu tool it records a failure and returns a
// NewForm command, so the caller's comparison can go on; the test fails even if that comparison
// happens to match.
const AppCommand& command_of(const RibbonTool& t) {
  static const AppCommand none{ac::NewForm{}};
  const auto* c = std::get_if<AppCommand>(&t.action);
  if (c == nullptr) ADD_FAILURE() << t.label << " opens a menu";
  return c ? *c : none;
}

// The counterpart of command_of for tools that open a menu. On a mismatch the menu returned has no
// rows, so callers assert the row count before they index into it.
const RibbonMenu& menu_of(const RibbonTool& t) {
  static const RibbonMenu none{};
  const auto* m = std::get_if<RibbonMenu>(&t.action);
  if (m == nullptr) ADD_FAILURE() << t.label << " pushes a command";
  return m ? *m : none;
}

std::vector<std::string> titles(const RibbonContent& ribbon) {
  std::vector<std::string> out;
  for (const RibbonGroup& g : ribbon.groups) out.push_back(g.title);
  return out;
}

// The same state is read under both languages. The block ends the English scope before the French
// one opens, and the ribbon is made again because its texts are fixed when it is built.
TEST(RibbonSolid, GroupsInBothLanguages) {
  AppState app = fresh();
  {
    i18n::LanguageScope english(true);
    const RibbonContent ribbon = ribbon_content(app);
    EXPECT_EQ(ribbon.key, "Solid");
    EXPECT_EQ(titles(ribbon),
              (std::vector<std::string>{"Create", "Modify", "Construct", "Inspect", "Insert", "Parameters"}));
    // The counts pin the size of the groups, so adding or removing a tool in one of these three
    // means changing its number here.
    EXPECT_EQ(ribbon.groups[0].tools.size(), 17u);
    EXPECT_EQ(ribbon.groups[1].tools.size(), 10u);
    EXPECT_EQ(ribbon.groups[2].tools.size(), 4u);
  }
  i18n::LanguageScope french(false);
  const RibbonContent ribbon = ribbon_content(app);
  EXPECT_EQ(titles(ribbon),
            (std::vector<std::string>{"Creer", "Modifier", "Construire", "Inspecter", "Inserer", "Parametres"}));
  EXPECT_EQ(find_tool(ribbon, "Balayage").hint, "Balayage : il faut une esquisse de profil et une esquisse de trajectoire");
}

// Checks what a sketch in the part unlocks. The two lists name the tools greyed without one and
// those that stay usable, such as Loft and Hole.
TEST(RibbonSolid, WithoutSketchTheProfileToolsAreGreyed) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  const RibbonContent bare = ribbon_content(app);
  for (std::string_view greyed : {"Extrude", "Revolve", "Sweep", "Rib", "Web", "Emboss"})
    EXPECT_FALSE(find_tool(bare, greyed).enabled) << greyed;
  for (std::string_view live : {"Sketch", "3D sketch", "Loft", "Pipe", "Coil", "Hole", "Thread", "Create form",
                                "Pattern", "Thicken", "Primitive", "Fillet", "Move/copy"})
    EXPECT_TRUE(find_tool(bare, live).enabled) << live;
  // Loft travels as the general Solid command carrying its tool, while Extrude, checked at the
  // end, has a command type of its own.
  EXPECT_EQ(command_of(find_tool(bare, "Loft")), AppCommand{ac::Solid{FT::Loft}});
  // A greyed tool still says what it needs.
  EXPECT_EQ(find_tool(bare, "Rib").hint, "Rib: a body and an open sketch (line) are required");

  // A sketch merely has to exist in the part: it is not selected here, and that alone enables
  // every tool of the ribbon.
  add_feature(app, 7, doc::feature_kind::Sketch{});
  const RibbonContent sketched = ribbon_content(app);
  for (const RibbonGroup& g : sketched.groups)
    for (const RibbonTool& t : g.tools) EXPECT_TRUE(t.enabled) << t.label;
  EXPECT_EQ(command_of(find_tool(sketched, "Extrude")), AppCommand{ac::Extrude{}});
}

// The Sketch button has two outcomes: NewSketch when a plane is already known, PickSketchPlane
// when the user still has to give one. The plane may come from a selected construction plane or
// from `sketch_plane`.
TEST(RibbonSolid, SketchGoesOnTheSelectedPlaneOrAsksForOne) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  EXPECT_EQ(command_of(find_tool(ribbon_content(app), "Sketch")), AppCommand{ac::PickSketchPlane{}});

  // Both features are of the Construction kind, so the test shows that the kind alone is not
  // enough: the axis (3) still leads to picking a plane, the offset plane (4) does not.
  add_feature(app, 3, doc::feature_kind::Construction{doc::construction::CylinderAxis{}});
  add_feature(app, 4, doc::feature_kind::Construction{doc::construction::OffsetPlane{}});
  app.selected_feature = doc::FeatureId{3};
  EXPECT_EQ(command_of(find_tool(ribbon_content(app), "Sketch")), AppCommand{ac::PickSketchPlane{}}) << "an axis";
  app.selected_feature = doc::FeatureId{4};
  EXPECT_EQ(command_of(find_tool(ribbon_content(app), "Sketch")), AppCommand{ac::NewSketch{}});

  // An origin plane chosen for the next sketch, nothing selected.
  app.selected_feature.reset();
  app.commands.sketch_plane = doc::BasePlane::XZ;
  const RibbonContent ribbon = ribbon_content(app);
  EXPECT_EQ(command_of(find_tool(ribbon, "Sketch")), AppCommand{ac::NewSketch{}});
  const RibbonMenu& planes = menu_of(find_tool(ribbon, "Plane"));
  // Rows 0 to 7 come before the separator at 8, the title is at 9, and 10 to 12 are left for the
  // base planes, with XZ at 11: 8 + 1 + 1 + 3 = 13. The assertion guards the indexing below.
  ASSERT_EQ(planes.rows.size(), 13u);
  EXPECT_EQ(planes.rows[0].command, AppCommand{ac::Construct{ConstructionTool::OffsetPlane}});
  EXPECT_EQ(planes.rows[8].kind, RibbonMenuRow::Kind::Separator);
  EXPECT_EQ(planes.rows[9].label, "Plane of new sketches");
  EXPECT_EQ(planes.rows[10].icon, "square");
  EXPECT_EQ(planes.rows[11].icon, "check");
  EXPECT_EQ(planes.rows[11].command, AppCommand{ac::Plane{doc::BasePlane::XZ}});
  app.commands.sketch_plane.reset();
  // Kept in a variable because the loop walks rows inside it. With a temporary in the loop header,
  // before C++23, the rows would be gone before the first pass.
  const RibbonContent unchosen = ribbon_content(app);
  for (const RibbonMenuRow& row : menu_of(find_tool(unchosen, "Plane")).rows) EXPECT_NE(row.icon, "check");
}

TEST(RibbonSolid, MenusAndHints) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  const RibbonContent ribbon = ribbon_content(app);
  EXPECT_EQ(find_tool(ribbon, "Coil").hint, "Coil: pick an axis, a straight edge or a cylindrical face")
      << "a coil needs no body";
  EXPECT_TRUE(find_tool(ribbon, "Thicken").hint.empty());
  // With a cylindrical face selected or not, the tooltip does not ask to select one first.
  EXPECT_EQ(find_tool(ribbon, "Thread").hint, "Thread: on a cylindrical face");
  // Compares two booleans, so it checks both directions: Combine and Delete face must have a hint,
  // and the other tools of the group must have none. For Fillet the right side is true, so its
  // hint must be empty.
  for (const RibbonTool& t : ribbon.groups[1].tools)
    EXPECT_EQ(t.hint.empty(), t.label != "Delete face" && t.label != "Combine") << t.label;
  EXPECT_TRUE(find_tool(ribbon, "3D sketch").badge_3d);

  const RibbonMenu& pattern = menu_of(find_tool(ribbon, "Pattern"));
  ASSERT_EQ(pattern.rows.size(), 4u);
  EXPECT_EQ(pattern.rows[2].label, "Pattern on path");
  EXPECT_EQ(pattern.rows[3].command, AppCommand{ac::Solid{FT::Mirror}});
  const RibbonMenu& primitives = menu_of(find_tool(ribbon, "Primitive"));
  ASSERT_EQ(primitives.rows.size(), 5u);
  EXPECT_EQ(primitives.rows[4].label, "Torus");
  // Only the type of the command is checked here, not which primitive it carries.
  EXPECT_TRUE(std::holds_alternative<ac::Primitive>(*primitives.rows[0].command));

  EXPECT_EQ(menu_of(find_tool(ribbon, "Axis")).rows.size(), 6u);
  using CT = ConstructionTool;
  // Dereferences the command of each row, so it suits only a menu where each row has one. Menus
  // with separators or headings need the check used in the insert menu tests.
  auto commands = [&](std::string_view tool) {
    std::vector<AppCommand> out;
    for (const auto& row : menu_of(find_tool(ribbon, tool)).rows) out.push_back(*row.command);
    return out;
  };
  auto constructs = [](std::initializer_list<CT> kinds) {
    std::vector<AppCommand> out;
    for (CT k : kinds) out.push_back(ac::Construct{k});
    return out;
  };
  EXPECT_EQ(commands("Point"), constructs({CT::CoordinatesPoint, CT::PlanePoint, CT::FacePoint, CT::VertexPoint,
                                           CT::TwoEdgesPoint, CT::ThreePlanesPoint, CT::CenterPoint,
                                           CT::EdgePlanePoint, CT::PathPoint}));
  // Frame has one method: its click pushes it, with no menu in between.
  const RibbonTool& frame = find_tool(ribbon, "Frame");
  // Asserted first because std::get on the wrong alternative would throw and hide the reason.
  ASSERT_TRUE(std::holds_alternative<AppCommand>(frame.action));
  EXPECT_EQ(std::get<AppCommand>(frame.action), AppCommand{ac::Construct{CT::CoordinateSystem}});
  for (std::string_view menu : {"Plane", "Axis", "Point"})
    EXPECT_EQ(menu_of(find_tool(ribbon, menu)).min_width, 260.0f) << menu;
  // In a fresh state no tool of this ribbon is highlighted, which gives the highlight tests below
  // their starting point.
  for (const RibbonGroup& g : ribbon.groups)
    for (const RibbonTool& t : g.tools) EXPECT_FALSE(t.chevron || t.active) << t.label;
}

// The labels, icons and commands of a title menu's items, separators as "-".
std::vector<std::string> menu_items(const RibbonMenu& menu) {
  std::vector<std::string> out;
  for (const RibbonMenuRow& row : menu.rows)
    out.push_back(row.kind == RibbonMenuRow::Kind::Separator ? "-" : std::string(row.icon) + " " + row.label);
  return out;
}

TEST(RibbonSolid, TheCreateAndModifyTitleMenusFollowTheSketchAndTheSelectedFeature) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  // Copies the menu out, since the ribbon it belongs to is a temporary that ends with this
  // statement.
  const RibbonMenu create = *ribbon_content(app).groups[0].menu;
  const std::vector<std::string> items = menu_items(create);
  // The Create menu opens with the rows of new_sketch_menu(). Skipping as many rows as that menu
  // has keeps the list below independent of its content.
  const std::vector<std::string> after_sketches(items.begin() + static_cast<std::ptrdiff_t>(new_sketch_menu().rows.size()),
                                                items.end());
  EXPECT_EQ(after_sketches,
            (std::vector<std::string>{"-", "arrow-up Extrude", "rotate-cw Revolve", "sweep Sweep", "loft Loft",
                                      "pipe Pipe", "coil Coil", "thicken Rib", "grid-3x3 Web", "type Emboss",
                                      "hole Hole", "coil Thread", "thicken Thicken",
                                      "pattern-rect Rectangular pattern", "pattern-circ Circular pattern",
                                      "waypoints Pattern on path", "mirror Mirror", "-",
                                      "download Import into the part...", "-", "shapes Box", "shapes Cylinder",
                                      "shapes Sphere", "shapes Cone", "shapes Torus"}));
  for (const RibbonMenuRow& row : create.rows) {
    if (row.kind != RibbonMenuRow::Kind::Item) continue;
    // The menu greys fewer entries than the buttons do: without a sketch only Extrude and Revolve
    // are off here, while the Sweep, Rib, Web and Emboss rows stay enabled although their buttons
    // are grey.
    const bool profile = row.label == "Extrude" || row.label == "Revolve";
    EXPECT_EQ(row.enabled, !profile) << row.label;
  }
  add_feature(app, 7, doc::feature_kind::Sketch{});
  const RibbonMenu sketched = *ribbon_content(app).groups[0].menu;
  for (const RibbonMenuRow& row : sketched.rows) EXPECT_TRUE(row.enabled) << row.label;

  // Asks for the ribbon on each call, so every use below sees the state as it is at that moment.
  const auto modify = [&] { return *ribbon_content(app).groups[1].menu; };
  EXPECT_EQ(menu_items(modify()),
            (std::vector<std::string>{"press-pull Press pull", "thicken Thicken", "draft Draft", "scale Scale",
                                      "split Split body", "move Move/copy", "-", "eye-off Suppress feature",
                                      "chevron-left Move up", "chevron-right Move down", "trash-2 Delete feature"}));
  // The value is the direction of the step in the feature list: -1 for Move up, 1 for Move down.
  EXPECT_EQ(modify().rows[8].command, AppCommand{ac::Move{-1}});
  EXPECT_EQ(modify().rows[9].command, AppCommand{ac::Move{1}});
  // Six body tools and the separator fill rows 0 to 6 and need no selection. Rows 7 to 10 act on
  // the selected feature, so they stay greyed until there is one.
  for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(modify().rows[i].enabled, i < 7) << i;  // nothing selected
  app.selected_feature = doc::FeatureId{7};
  // Move down is enabled even though feature 7 is the last of its part: these rows depend on a
  // feature being selected, not on its position.
  const RibbonMenu selected = modify();
  for (const RibbonMenuRow& row : selected.rows) EXPECT_TRUE(row.enabled) << row.label;
  doc::Document d = *app.document;
  // `back()` is feature 7, the one appended and selected above. Suppressing it changes the text of
  // row 7, which then pushes Suppress under the label "Resume feature".
  d.parts[0].features.back().suppressed = true;
  *app.document = d;
  EXPECT_EQ(modify().rows[7].label, "Resume feature");
  EXPECT_EQ(modify().rows[7].command, AppCommand{ac::Suppress{}});
}

TEST(RibbonSolid, MeasureAndParametersShowTheirState) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  app.commands.measure_mode = true;
  app.commands.parameters_open = true;
  EXPECT_TRUE(find_tool(ribbon_content(app), "Measure").active);
  EXPECT_FALSE(find_tool(ribbon_content(app), "Parameters").active) << "open but not asked for";
  // The highlight needs this flag as well: with `parameters_open` alone the button stayed unlit
  // just above.
  app.commands.parameters_requested = true;
  EXPECT_TRUE(find_tool(ribbon_content(app), "Parameters").active);
}

TEST(RibbonInspect, HighlightsFollowTheMeasureSectionAndAnalysis) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  app.inspect_workspace = true;
  // Lists the highlighted tools in display order, so the expectations below check which tools are
  // lit and also that no other one is.
  const auto active = [&] {
    std::vector<std::string> out;
    const RibbonContent ribbon = ribbon_content(app);
    EXPECT_EQ(ribbon.key, "Inspect");
    for (const RibbonGroup& g : ribbon.groups)
      for (const RibbonTool& t : g.tools)
        if (t.active) out.push_back(t.label);
    return out;
  };
  using L = std::vector<std::string>;
  EXPECT_EQ(titles(ribbon_content(app)), (L{"Measure", "Analysis"}));
  // Physical properties is lit from the start, before any measure, section or analysis is set, so
  // it appears in each list below.
  EXPECT_EQ(active(), (L{"Physical properties"}));
  app.commands.measure_mode = true;
  EXPECT_EQ(active(), (L{"Distance", "Physical properties"}));
  // A vertex filter lights Point in addition to Distance, since measuring itself is still on. The
  // section and the analysis each add their own tool.
  app.commands.measure_pick = MeasureFilter::Vertex;
  app.section.plane = doc::plane_ref::Base{doc::BasePlane::XZ};
  app.surface_analysis = SurfaceAnalysis{};
  app.surface_analysis->kind = AnalysisKind::Curvature;
  EXPECT_EQ(active(), (L{"Distance", "Point", "Physical properties", "Section", "Curvature"}));
  // The analysis holds one kind at a time, so changing it moves the highlight from Curvature to
  // Draft.
  app.surface_analysis->kind = AnalysisKind::Draft;
  EXPECT_EQ(command_of(find_tool(ribbon_content(app), "Draft")), AppCommand{ac::Analysis{AnalysisKind::Draft}});
  EXPECT_TRUE(find_tool(ribbon_content(app), "Draft").active);
  EXPECT_FALSE(find_tool(ribbon_content(app), "Curvature").active);

  i18n::LanguageScope french(false);
  // These three words are the same in both languages; find_tool itself fails the test if one of
  // them is missing from the French ribbon.
  for (std::string_view same : {"Distance", "Point", "Section"}) EXPECT_TRUE(find_tool(ribbon_content(app), same).enabled);
  EXPECT_EQ(titles(ribbon_content(app)), (L{"Mesurer", "Analyse"}));
}

TEST(RibbonSurface, EveryToolEnabledTheNeedInItsHint) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  app.part_workspace_tab = PartWorkspaceTab::Surface;
  const RibbonContent ribbon = ribbon_content(app);
  EXPECT_EQ(ribbon.key, "Surface");
  EXPECT_EQ(titles(ribbon), (std::vector<std::string>{"Create", "Modify", "Construct"}));
  ASSERT_EQ(ribbon.groups[0].tools.size(), 10u);
  ASSERT_EQ(ribbon.groups[1].tools.size(), 13u);
  // Unlike the solid tools, none is greyed in a document without a sketch; what a tool needs is
  // told by its hint.
  for (const RibbonGroup& g : ribbon.groups)
    for (const RibbonTool& t : g.tools) EXPECT_TRUE(t.enabled && !t.active) << t.label;
  const auto& modify = ribbon.groups[1].tools;
  EXPECT_EQ(modify[0].label, "Extend edge");
  EXPECT_EQ(modify[1].label, "Remove");
  EXPECT_EQ(command_of(modify[9]), AppCommand{ac::Surface{doc::SurfaceTool::Reverse}});
  // The lookup matches whole labels, so "Extend" does not find "Extend edge". The two share an
  // icon, which is why their hints have to differ.
  const RibbonTool& extend = find_tool(ribbon, "Extend");
  EXPECT_EQ(extend.icon, modify[0].icon);
  EXPECT_NE(extend.hint, modify[0].hint);
  // Compares just the first 18 characters, leaving the rest of the sentence free to change.
  EXPECT_EQ(find_tool(ribbon, "Patch").hint.substr(0, 18), "Edges forming a lo");
  EXPECT_TRUE(find_tool(ribbon, "Thicken").hint.empty());
  EXPECT_EQ(command_of(find_tool(ribbon, "Sketch")), AppCommand{ac::PickSketchPlane{}});
  // The Sketch button follows the same rule as on the solid tab. `ribbon` was made before this
  // change and does not follow it, hence the new call below.
  app.commands.sketch_plane = doc::BasePlane::XY;
  EXPECT_EQ(command_of(find_tool(ribbon_content(app), "Sketch")), AppCommand{ac::NewSketch{}});
}

// Render wins over the inspect tab; its three groups come in their order.
TEST(RibbonSolid, TheRenderTabWinsOverInspect) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  app.inspect_workspace = true;
  app.render_workspace = true;
  const RibbonContent ribbon = ribbon_content(app);
  EXPECT_EQ(ribbon.key, "Render");
  ASSERT_EQ(ribbon.groups.size(), 3u);
  EXPECT_EQ(ribbon.groups[0].title, "Setup");
  EXPECT_EQ(ribbon.groups[2].title, "Render");
}

// Everything a ribbon shows and does, as text: two ribbons that read the same show the same.
std::vector<std::string> shown(const RibbonContent& ribbon) {
  std::vector<std::string> out{std::string(ribbon.key)};
  // A command is written as the index of its type in the AppCommand variant, without the values it
  // carries: Move{-1} and Move{1} give the same number.
  const auto rows = [&](const RibbonMenu& m) {
    for (const RibbonMenuRow& r : m.rows)
      out.push_back("  " + r.label + " " + std::string(r.icon) + (r.enabled ? "" : " greyed") +
                    (r.command ? " " + std::to_string(r.command->index()) : ""));
  };
  for (const RibbonGroup& g : ribbon.groups) {
    out.push_back(g.title);
    if (g.menu) rows(*g.menu);
    for (const RibbonTool& t : g.tools) {
      out.push_back(std::string(t.icon) + " " + t.label + " " + t.hint + (t.enabled ? "" : " greyed") +
                    (t.active ? " active" : ""));
      if (const auto* c = std::get_if<AppCommand>(&t.action)) out.push_back("  -> " + std::to_string(c->index()));
      else rows(std::get<RibbonMenu>(t.action));
    }
  }
  return out;
}

// The window keeps its ribbon between frames: after each change of what the ribbon reads, the kept one
// is the ribbon made anew, under a revision never shown before, and while nothing changes it is not
// made again and keeps its revision (the window draws it again from its record then).
TEST(RibbonKept, FollowsEveryInputAndIsNotMadeAgainWithout) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  KeptRibbon kept;
  // The steps add up, so their order matters. "suppressed" edits the feature that "sketch"
  // appended, "draft" needs the analysis created just before it, and the tab changes are placed so
  // that each later input is one the ribbon on show reads. "french" writes the language flag
  // directly, because a scope opened inside the lambda would end with it.
  const std::vector<std::pair<std::string, std::function<void()>>> steps{
      {"first", [] {}},
      {"sketch", [&] { add_feature(app, 7, doc::feature_kind::Sketch{}); }},
      {"selected", [&] { app.selected_feature = doc::FeatureId{7}; }},
      {"suppressed",
       [&] {
         doc::Document d = *app.document;
         d.parts[0].features.back().suppressed = true;
         *app.document = d;
       }},
      {"plane", [&] { app.commands.sketch_plane = doc::BasePlane::YZ; }},
      {"measure", [&] { app.commands.measure_mode = true; }},
      {"parameters",
       [&] {
         app.commands.parameters_open = true;
         app.commands.parameters_requested = true;
       }},
      {"french", [&] { i18n::UI_ENGLISH.store(0); }},
      {"surface", [&] { app.part_workspace_tab = PartWorkspaceTab::Surface; }},
      {"inspect", [&] { app.inspect_workspace = true; }},
      {"vertex", [&] { app.commands.measure_pick = MeasureFilter::Vertex; }},
      {"section", [&] { app.section.plane = doc::plane_ref::Base{doc::BasePlane::XZ}; }},
      {"analysis", [&] { app.surface_analysis = SurfaceAnalysis{}; }},
      {"draft", [&] { app.surface_analysis->kind = AnalysisKind::Draft; }},
      {"render", [&] { app.render_workspace = true; }},
  };
  std::vector<std::string> before;
  // Starting with 0 counts that revision as already used, so the first ribbon made must carry
  // another one.
  std::vector<std::uint64_t> revisions{0};
  for (const auto& [name, change] : steps) {
    change();
    const std::vector<std::string> now = shown(ribbon_content(app, kept));
    EXPECT_EQ(std::ranges::find(revisions, kept.content.revision), revisions.end()) << name << ": a revision seen before";
    revisions.push_back(kept.content.revision);
    EXPECT_EQ(now, shown(ribbon_content(app))) << name;
    // `before` is empty on the first pass, so "first" passes as soon as the ribbon shows anything.
    // Later on this proves that the step really tests something visible.
    EXPECT_NE(now, before) << name << " changed nothing the ribbon shows";
    before = now;
    // The address of the groups' storage serves as the identity of the kept ribbon: a second call
    // with nothing changed must give back the same storage and the same revision.
    const RibbonGroup* groups = kept.content.groups.data();
    EXPECT_EQ(ribbon_content(app, kept).groups.data(), groups) << name << ": made again without a change";
    EXPECT_EQ(kept.content.revision, revisions.back()) << name;
  }
}

// Reference dimension is offered for a selected driving dimension, whatever items are selected, and
// the command it sends then turns that dimension into a reference one.
TEST(RibbonSketch, ReferenceFitsASelectedDrivingDimensionOnly) {
  sketch::Sketch s = sketch::empty_sketch();
  // The two points may be added in either order, as C++ does not fix the order of arguments. It
  // makes no difference here: the line is horizontal and 20 long both ways, so the two constraints
  // below already hold.
  const auto line = sketch::add_line(s, sketch::add_point(s, 0, 0), sketch::add_point(s, 20, 0));
  s.constraints.push_back(sketch::kind::Horizontal{line});
  // Taken right after the push, so it is the index of the constraint just added. Later pushes go
  // behind it and leave it valid.
  const std::size_t horizontal = s.constraints.size() - 1;
  s.constraints.push_back(sketch::kind::Length{line, 20});
  const std::size_t length = s.constraints.size() - 1;
  struct Case {
    const char* name;
    bool line_selected;
    std::optional<std::size_t> constraint;
    bool fits;
  };
  // The last case uses the size of the list, one past the last valid index, like a selection that
  // outlived its constraint. It must be refused rather than read.
  const Case cases[] = {
      {"nothing", false, std::nullopt, false},
      {"a line only", true, std::nullopt, false},
      {"a geometric constraint", false, horizontal, false},
      {"a dimension", false, length, true},
      {"a dimension beside a line", true, length, true},
      {"an index gone", false, s.constraints.size(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = fresh();
    app.edit_mode = EditMode::Sketch;
    SketchEditor& e = *app.sketch_editor;
    // The sketch is loaded before anything is selected, because the line and constraint indices
    // refer to its content.
    load_sketch(e, s);
    if (c.line_selected) select_add(e.selection, {SketchItemKind::Line, line.index});
    e.selected_constraint = c.constraint;
    // Held by name because `dimensions` refers into it. The std::get below relies on the sketch
    // edit mode set above and would throw for another kind of input.
    const RibbonInputs in = ribbon_inputs(app);
    const auto& dimensions = std::get<SketchRibbonInput>(in.of).dimensions;
    ASSERT_FALSE(dimensions.empty());
    // Reference is expected as the last entry, paired with whether it fits the selection.
    EXPECT_EQ(dimensions.back(), std::pair(DimensionTool::Reference, c.fits));
    const std::size_t driven = e.sketch.driven.size();
    // The command must agree with the offer: it returns true and adds one driven entry when the
    // tool fits, and returns false and leaves the count alone otherwise.
    EXPECT_EQ(apply_dimension_command(e, DimensionTool::Reference), c.fits);
    EXPECT_EQ(e.sketch.driven.size(), driven + (c.fits ? 1 : 0));
  }
}

// Break link is offered once the selection moves a point that follows the model, a curve ending at one
// included, and stays greyed for geometry of the sketch's own.
TEST(RibbonSketch, BreakLinkFitsASelectionThatMovesALinkedPoint) {
  sketch::Sketch s = sketch::empty_sketch();
  const auto own = sketch::add_line(s, sketch::add_point(s, 0, 0), sketch::add_point(s, 20, 0));
  const auto linked_end = sketch::add_point(s, 30, 10);
  // The point is marked both fixed and linked, standing for one taken from the model. Its line has
  // a free point at the other end, so the third case shows that a single linked end is enough.
  s.points[linked_end.index].fixed = true;
  s.points[linked_end.index].link = sketch::Link{0, 0};
  const auto projected = sketch::add_line(s, sketch::add_point(s, 0, 10), linked_end);
  struct Case {
    const char* name;
    std::vector<SketchItem> picks;
    bool fits;
  };
  using K = SketchItemKind;
  const Case cases[] = {
      {"nothing", {}, false},
      {"a line of its own", {{K::Line, own.index}}, false},
      {"a line ending at a linked point", {{K::Line, projected.index}}, true},
      {"the linked point", {{K::Point, linked_end.index}}, true},
  };
  const AppCommand unlink{ac::SketchFormat{SketchFormatKind::Unlink}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState app = fresh();
    app.edit_mode = EditMode::Sketch;
    SketchEditor& e = *app.sketch_editor;
    load_sketch(e, s);
    for (const SketchItem& p : c.picks) select_add(e.selection, p);
    // The editor's own test is checked first and the button after it, so a failure tells whether
    // the rule or its display is wrong.
    EXPECT_EQ(selection_has_linked_point(e), c.fits);
    const RibbonContent ribbon = ribbon_content(app);
    // Sketch tools sit in blocks of rows of glyphs, so the button is searched for by the command
    // it sends. The pointer leads into `ribbon`, which must stay alive until the last check.
    const RibbonGlyph* button = nullptr;
    for (const RibbonGroup& g : ribbon.groups)
      for (const RibbonRows& block : g.blocks)
        for (const auto& row : block.rows)
          for (const RibbonGlyph& glyph : row)
            if (glyph.command == unlink) button = &glyph;
    // Has to stop the case here, since the next line dereferences the pointer.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->enabled, c.fits);
  }
}

// The assembly's Insert menu lists the other open documents, each inserted as a link to its file (one
// never saved has none yet), and marks the parts and assemblies that already follow another file.
TEST(RibbonAssembly, TheInsertMenuOffersTheOpenDocumentsAndMarksTheLinkedItems) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  doc::Document d = *app.document;
  d.parts.push_back(doc::new_part("Bolt"));
  // The link is what gives Bolt the "link" icon in the list, where the unlinked first part has
  // "shapes".
  d.parts.back().link = doc::Link{"bolt.vxtl", "Bolt"};
  d.assemblies.push_back(doc::Assembly{});
  d.assemblies.back().name = "Frame";
  *app.document = d;
  app.edit_mode = EditMode::Assembly;
  app.active_assembly = 0;
  OpenDocument gear;
  gear.document = doc::new_document();
  // With an assembly in it, gear is listed with the "group" icon, while the other document, which
  // has none, gets "shapes".
  gear.document.assemblies.push_back(doc::Assembly{});
  // The row is labelled "gear", the file name without its extension. The document below has no
  // path and is listed as Untitled and greyed.
  gear.path = std::filesystem::path("/tmp/vx-ribbon/gear.vxtl");
  OpenDocument unsaved;
  unsaved.document = doc::new_document();
  // The order of these two pushes decides the numbers expected below: an InsertDocument command
  // holds the position in this list, 0 for gear and 1 for the unsaved one.
  app.background_documents->push_back(std::move(gear));
  app.background_documents->push_back(std::move(unsaved));

  const RibbonContent ribbon = ribbon_content(app);
  std::vector<std::string> rows;
  for (const RibbonMenuRow& row : menu_of(find_tool(ribbon, "Insert")).rows) {
    if (row.kind == RibbonMenuRow::Kind::Separator) rows.push_back("-");
    else if (row.kind == RibbonMenuRow::Kind::Heading) rows.push_back("# " + row.label);
    else rows.push_back(std::string(row.icon) + " " + row.label + (row.enabled ? "" : " (off)"));
    // A greyed row still carries its command, so the unsaved document shows "-> 1" as well. The
    // check on `row.command` comes first because headings and separators may have none.
    if (row.command && std::holds_alternative<ac::InsertDocument>(*row.command))
      rows.back() += " -> " + std::to_string(std::get<ac::InsertDocument>(*row.command).value);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"# This document", "shapes " + d.parts[0].name, "link Bolt",
                                            "group Frame", "-", "# Open documents (link)", "group gear -> 0",
                                            "shapes Untitled (off) -> 1", "-", "file-plus New part in the assembly",
                                            "folder-open From a file (link)..."}));
}

// The modelling ribbon's Insert title menu: import and export, then the same insertable items, each
// row appending its own command.
TEST(RibbonSolid, TheInsertTitleMenuImportsExportsAndInsertsTheItems) {
  i18n::LanguageScope english(true);
  AppState app = fresh();
  app.document->assemblies.push_back(doc::Assembly{});
  app.document->assemblies.back().name = "Frame";
  OpenDocument gear;
  gear.document = doc::new_document();
  gear.path = std::filesystem::path("/tmp/vx-ribbon/gear.vxtl");
  app.background_documents->push_back(std::move(gear));

  const RibbonContent ribbon = ribbon_content(app);
  // Found by its title, which works only under the English scope. The assertions below protect the
  // dereference of the group and of its optional menu.
  const auto group = std::ranges::find_if(ribbon.groups, [](const RibbonGroup& g) { return g.title == "Insert"; });
  ASSERT_NE(group, ribbon.groups.end());
  ASSERT_TRUE(group->menu);
  std::vector<std::string> rows;
  std::vector<AppCommand> commands;
  for (const RibbonMenuRow& row : group->menu->rows) {
    if (row.kind == RibbonMenuRow::Kind::Separator) rows.push_back("-");
    else if (row.kind == RibbonMenuRow::Kind::Heading) rows.push_back("# " + row.label);
    else rows.push_back(row.label);
    // Only rows with a command are collected: of the nine rows, two separators and two headings
    // drop out, which leaves the five commands expected below.
    if (row.command) commands.push_back(*row.command);
  }
  const std::string part = app.document->parts[0].name;
  EXPECT_EQ(rows, (std::vector<std::string>{"Import a document...", "Export...", "-", "# This document", part, "Frame",
                                            "-", "# Open documents (link)", "gear"}));
  EXPECT_EQ(commands, (std::vector<AppCommand>{ac::ImportDocument{}, ac::Export{},
                                               ac::Insert{doc::component_source::Part{0}},
                                               ac::Insert{doc::component_source::Assembly{0}}, ac::InsertDocument{0}}));
  i18n::LanguageScope french(false);
  // The title is translated too, so the group is taken by position: Create 0, Modify 1, Construct
  // 2, Inspect 3, Insert 4.
  EXPECT_EQ(ribbon_content(app).groups[4].menu->rows[0].label, "Importer un document...");
  EXPECT_EQ(ribbon_content(app).groups[4].menu->rows[1].label, "Exporter...");
}

}  // namespace
}  // namespace vx::app
