/*
 * Turns the application state into the ribbon's groups, tools and drop-down menus in two steps.
 * ribbon_key picks the workspace, ribbon_inputs reduces the state to the plain values that
 * workspace's ribbon depends on, and ribbon_content builds the groups from those values without
 * looking at the state again. The split is what makes keeping a ribbon possible: the last overload
 * compares fresh inputs with the kept ones and rebuilds when they differ. Anything that changes a
 * label, a lit tool or an enabled row therefore has to pass through the inputs, or a kept ribbon
 * goes on showing the old value.
 */
#include "app/ribbon/ribbon.hpp"
#include "app/ribbon/ribbon_inputs.hpp"

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/browser/command_active.hpp"
#include "app/commands/creation_names.hpp"
#include "app/documents/links.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/document/root_item.hpp"
#include "app/document/titles.hpp"
#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/render/render_panel_state.hpp"
#include "app/selection/selection.hpp"
#include "app/ribbon/ribbon_workspaces.hpp"
#include "app/simulation/simulation_state.hpp"
#include "app/sketch/constraints.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/state/open_document.hpp"
#include "app/state/render_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/drawing_frames.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

namespace ac = app_command;
using FT = doc::FeatureTool;
using ST = doc::SurfaceTool;
using CT = ConstructionTool;
using Row = RibbonMenuRow;

// The language is chosen here, when the tool is built, and the label is copied into its own
// string. The icon is passed on as a view, so give it a name with static storage, such as a
// literal.
RibbonTool tool(std::string_view icon, std::string_view fr, std::string_view en, AppCommand command) {
  return RibbonTool{.icon = icon, .label = std::string(i18n::ui(fr, en)), .action = std::move(command)};
}

// A tool whose click toggles a drop-down instead of pushing a command.
RibbonTool menu_tool(std::string_view icon, std::string_view fr, std::string_view en, RibbonMenu menu) {
  return RibbonTool{.icon = icon, .label = std::string(i18n::ui(fr, en)), .action = std::move(menu)};
}

// Changes the tool in place and returns the same reference. Callers mostly pass g.tools.back(), so
// the hint has to be set before the next push_back, which would make another tool the last one and
// may move the earlier ones in memory.
RibbonTool& hint(RibbonTool& t, std::string_view fr, std::string_view en) {
  t.hint = std::string(i18n::ui(fr, en));
  return t;
}

// Icon and label come from the same lookups as the menu rows, so a feature tool looks alike as a
// button and as a row.
RibbonTool feature_tool(FT value) {
  return RibbonTool{.icon = feature_tool_icon(value),
                    .label = std::string(feature_tool_name(value)),
                    .action = AppCommand{ac::Solid{value}}};
}

// Rows built here keep the default enabled state; callers that need another one set it on
// rows.back() right after pushing.
Row item(std::string_view label, std::string_view icon, AppCommand command) {
  return Row{.kind = Row::Kind::Item, .label = std::string(label), .icon = icon, .command = std::move(command)};
}

// Rows follow the order of the list, so the order written at the call is the order shown.
RibbonMenu feature_menu(std::initializer_list<FT> tools) {
  RibbonMenu menu;
  for (FT t : tools) menu.rows.push_back(item(feature_tool_name(t), feature_tool_icon(t), ac::Solid{t}));
  return menu;
}

// Every row shares the icon given, since the kinds of one menu differ by name alone. The caller
// may append further rows, as the plane menu does.
RibbonMenu construction_menu(std::initializer_list<CT> kinds, std::string_view icon) {
  RibbonMenu menu;
  menu.min_width = 260.0f;
  for (const CT kind : kinds) menu.rows.push_back(item(construction_kind_name(kind), icon, ac::Construct{kind}));
  return menu;
}

// What the sketch ribbon enables: the selection's format commands and the constraints and dimensions
// that fit it.
SketchRibbonInput sketch_ribbon_input(const SketchEditor& editor) {
  // Besides the active tool, the remembered family and the polygon and slot variants are taken
  // along, so that changing one of them alone already makes the inputs differ.
  SketchRibbonInput in{.tool = editor.tool, .remembered = editor.family, .polygon = editor.options.polygon_kind,
                       .slot = editor.options.slot_kind};
  in.has_selection = !selection_is_empty(editor.selection);
  in.line_selected = !editor.selection.items.lines.empty();
  in.reference_selected = selection_has_linked_point(editor);
  in.section = editor.model != nullptr;
  using RK = RelationKind;
  // Each kind gets an entry whether it applies or not; the flag beside it says which. The list
  // thus keeps its length and order, and a changed selection shows up as changed flags.
  for (RK k : {RK::HorizontalVertical, RK::Coincident, RK::Tangent, RK::Equal, RK::Parallel, RK::Perpendicular, RK::Fix,
               RK::Midpoint, RK::Concentric, RK::Collinear, RK::Symmetric})
    in.relations.emplace_back(k, constraint_command_applies(editor, k));
  using DT = DimensionTool;
  // Tries to make each dimension from the selection and keeps just whether that worked; the
  // dimension itself is dropped. Reference follows separately because it has a test of its own.
  for (DT k : {DT::Length, DT::Distance, DT::PointLine, DT::LineLine, DT::Angle, DT::Radius, DT::Diameter})
    in.dimensions.emplace_back(k, dimension_from_selection(editor, k).has_value());
  in.dimensions.emplace_back(DT::Reference, reference_dimension_applies(editor));
  // Bounded by both lengths, so the two arrays may differ in size: with 6 switches here and 4 in
  // the editor, entries 0 to 3 are copied and the last two keep their defaults.
  for (std::size_t i = 0; i < in.shown.size() && i < editor.show.size(); ++i) in.shown[i] = editor.show[i];
  return in;
}

// The 3D sketch ribbon's active tool and work plane, and what the selection enables.
Sketch3dRibbonInput sketch3d_ribbon_input(const Sketch3dEditState& s) {
  Sketch3dRibbonInput in{.tool = s.tool};
  in.has_selection = !s.selection.empty();
  // One curve among the selected items is enough, and an empty selection gives false.
  in.curve_selected = std::any_of(s.selection.begin(), s.selection.end(),
                                  [](const SketchSel& item) { return item.kind == SketchSelKind::Curve; });
  in.linked_to_model = can_detach(s);
  using RK = RelationKind;
  // The same eleven relations as in the 2D sketch, listed in a different order and tested against
  // the 3D selection.
  for (RK k : {RK::HorizontalVertical, RK::Coincident, RK::Tangent, RK::Equal, RK::Parallel, RK::Perpendicular,
               RK::Collinear, RK::Midpoint, RK::Concentric, RK::Symmetric, RK::Fix})
    in.relations.emplace_back(k, geo_selection_fits(s, k));
  using DT = DimensionTool;
  for (DT k : {DT::Length, DT::Distance, DT::PointLine, DT::LineLine, DT::Angle, DT::Radius, DT::Diameter})
    in.dimensions.emplace_back(k, dimension_from_selection(s, k).has_value());
  in.dimensions.emplace_back(DT::Reference, one_dimension_selected(s));
  // A base plane is the one kind passed on by name; for any other kind of work plane the value is
  // empty, so no base plane counts as the current one.
  in.work_plane = s.work_plane.kind == WorkPlane3d::Kind::Base ? std::optional(s.work_plane.base) : std::nullopt;
  return in;
}

// "Sketch" and "3D sketch", which open both Create groups of a part.
void sketch_tools(RibbonGroup& g, const PartRibbonInput& in) {
  // Both cases show the same button and differ in the command behind it: with a plane designated
  // the click starts the sketch, otherwise it first asks for a plane. That is why the plane flag
  // belongs to the inputs.
  const bool plane = in.plane;
  // No plane given: the new sketch goes on the plane that the selection designates.
  g.tools.push_back(tool("pencil-ruler", "Esquisse", "Sketch",
                         plane ? AppCommand{ac::NewSketch{}} : AppCommand{ac::PickSketchPlane{}}));
  hint(g.tools.back(), "Sur le plan ou la face plane selectionne, sinon cliquer un plan ou une face plane dans la vue",
       "On the selected plane or planar face, otherwise click a plane or a planar face in the view");
  g.tools.push_back(tool("pencil-ruler", "Esquisse 3D", "3D sketch", ac::NewSketch3d{}));
  // Tells this tool from the plain sketch above it, which uses the same icon.
  g.tools.back().badge_3d = true;
  hint(g.tools.back(), "Esquisse 3D : points, lignes, arcs, splines et cercles dans l'espace",
       "3D sketch: points, lines, arcs, splines and circles in space");
}

// The Create group's title menu: where to start a sketch, then every creation tool, the import and the
// primitives. Extrude and Revolve need a sketch of the active part.
RibbonMenu part_create_menu(bool sketch) {
  // Starts from the menu that the Construct group also uses as its title menu, and appends to this
  // copy.
  RibbonMenu menu = new_sketch_menu();
  menu.rows.push_back(Row{.kind = Row::Kind::Separator});
  menu.rows.push_back(item(i18n::ui("Extrusion", "Extrude"), "arrow-up", ac::Extrude{}));
  // Applies to the row just pushed, so it must stay directly behind its push_back; the same holds
  // for Revolve below.
  menu.rows.back().enabled = sketch;
  menu.rows.push_back(item(i18n::ui("Revolution", "Revolve"), "rotate-cw", ac::Revolve{}));
  menu.rows.back().enabled = sketch;
  for (FT t : {FT::Sweep, FT::Loft, FT::Pipe, FT::Coil, FT::Rib, FT::Web, FT::Emboss, FT::Hole, FT::Thread, FT::Thicken,
               FT::RectangularPattern, FT::CircularPattern, FT::PathPattern, FT::Mirror})
    menu.rows.push_back(item(feature_tool_name(t), feature_tool_icon(t), ac::Solid{t}));
  menu.rows.push_back(Row{.kind = Row::Kind::Separator});
  menu.rows.push_back(item(i18n::ui("Importer dans la piece...", "Import into the part..."), "download",
                           ac::ImportFeature{}));
  menu.rows.push_back(Row{.kind = Row::Kind::Separator});
  // The shape is moved out of the list's element, so default_primitives() has to give a fresh list
  // at each call. Building the Solid ribbon calls it twice, here and for the Primitive drop-down.
  for (auto& [shape, fr, en] : default_primitives())
    menu.rows.push_back(item(i18n::ui(fr, en), "shapes", ac::Primitive{std::move(shape)}));
  return menu;
}

// The Modify group's title menu: the modifying tools, then the selected feature's history entries.
RibbonMenu part_modify_menu(const PartRibbonInput& in) {
  RibbonMenu menu;
  for (FT t : {FT::PressPull, FT::Thicken, FT::Draft, FT::Scale, FT::Split, FT::Move})
    menu.rows.push_back(item(feature_tool_name(t), feature_tool_icon(t), ac::Solid{t}));
  menu.rows.push_back(Row{.kind = Row::Kind::Separator});
  // The suppressed state counts only together with a selected feature. With none selected the row
  // reads "Suppress feature" and is greyed out by the loop below.
  const bool suppressed = in.feature_selected && in.feature_suppressed;
  menu.rows.push_back(item(suppressed ? i18n::ui("Reactiver la fonction", "Resume feature")
                                      : i18n::ui("Suspendre la fonction", "Suppress feature"),
                           "eye-off", ac::Suppress{}));
  menu.rows.push_back(item(i18n::ui("Monter", "Move up"), "chevron-left", ac::Move{-1}));
  menu.rows.push_back(item(i18n::ui("Descendre", "Move down"), "chevron-right", ac::Move{1}));
  menu.rows.push_back(item(i18n::ui("Supprimer la fonction", "Delete feature"), "trash-2", ac::Remove{}));
  // Greys out the last four rows by position: six tools and a separator come first, so with 11
  // rows this covers indices 7 to 10. A row appended after "Delete feature" and before this loop
  // would shift the range and leave the suppress row out of it.
  for (std::size_t i = menu.rows.size() - 4; i < menu.rows.size(); ++i) menu.rows[i].enabled = in.feature_selected;
  return menu;
}

// Lists the same surface operations, in the same order, as the buttons of surface_modify_group.
// The two lists are written out separately, so a new operation has to be added to both.
RibbonMenu surface_modify_menu() {
  RibbonMenu menu;
  for (ST op : {ST::ExtendEdge, ST::Remove, ST::Split, ST::Mirror, ST::Trim, ST::Untrim, ST::Extend, ST::Stitch,
                ST::Unstitch, ST::Reverse})
    menu.rows.push_back(item(surface_op_name(op), surface_op_icon(op), ac::Surface{op}));
  // Thicken is a feature tool rather than a surface operation, hence its own line with the Solid
  // command.
  menu.rows.push_back(item(feature_tool_name(FT::Thicken), feature_tool_icon(FT::Thicken), ac::Solid{FT::Thicken}));
  return menu;
}

// The Solid tab's Create group. Its tools follow the flag saying whether the active part has a
// sketch, which also goes to the title menu so that Extrude and Revolve are greyed out in both
// places together.
RibbonGroup create_group(const PartRibbonInput& in) {
  const bool sketch = in.sketch;
  RibbonGroup g{.title = std::string(i18n::ui("Creer", "Create")), .menu = part_create_menu(sketch)};
  sketch_tools(g, in);
  g.tools.push_back(tool("arrow-up", "Extrusion", "Extrude", ac::Extrude{}));
  g.tools.back().enabled = sketch;
  g.tools.push_back(tool("rotate-cw", "Revolution", "Revolve", ac::Revolve{}));
  g.tools.back().enabled = sketch;
  for (FT t : {FT::Sweep, FT::Loft, FT::Pipe, FT::Coil, FT::Rib, FT::Web, FT::Emboss, FT::Hole, FT::Thread}) {
    // The reference into g.tools stays valid for this pass because nothing else is added before
    // the pass ends.
    RibbonTool& f = g.tools.emplace_back(feature_tool(t));
    const auto [fr, en] = feature_tool_hint(t);
    hint(f, fr, en);
    // Loft to Thread in the tool order start from picks alone; the others need a sketch.
    const auto index = static_cast<int>(t);
    // Compares positions in the FeatureTool enumeration, both ends included. Reordering that
    // enumeration, or inserting a tool between Loft and Thread, changes which buttons work without
    // a sketch.
    f.enabled = sketch || (index >= static_cast<int>(FT::Loft) && index <= static_cast<int>(FT::Thread));
  }
  g.tools.push_back(tool("f-form", "Creer une forme", "Create form", ac::NewForm{}));
  hint(g.tools.back(), "Atelier Forme : formes libres lissees (T-splines)",
       "Form workspace: smooth freeform shapes (T-splines)");
  RibbonMenu patterns = feature_menu({FT::RectangularPattern, FT::CircularPattern, FT::PathPattern, FT::Mirror});
  patterns.min_width = 180.0f;
  g.tools.push_back(menu_tool("pattern-rect", "Reseau", "Pattern", std::move(patterns)));
  g.tools.push_back(tool("thicken", "Epaissir", "Thicken", ac::Solid{FT::Thicken}));
  // The same primitives as at the end of the title menu, offered here as a button of their own.
  RibbonMenu primitives{.min_width = 160.0f};
  for (auto& [shape, fr, en] : default_primitives())
    primitives.rows.push_back(item(i18n::ui(fr, en), "shapes", ac::Primitive{std::move(shape)}));
  g.tools.push_back(menu_tool("shapes", "Primitive", "Primitive", std::move(primitives)));
  return g;
}

// Fillet, chamfer, shell, face deletion and combine have their own commands, while press-pull and
// the last four tools go through the general Solid command. All of them keep their default enabled
// state whatever is selected; the selection affects just the title menu.
RibbonGroup modify_group(const PartRibbonInput& in) {
  RibbonGroup g{.title = std::string(i18n::ui("Modifier", "Modify")), .menu = part_modify_menu(in)};
  g.tools.push_back(tool("press-pull", "Appuyer/tirer", "Press pull", ac::Solid{FT::PressPull}));
  g.tools.push_back(tool("fillet", "Conge", "Fillet", ac::Fillet{}));
  g.tools.push_back(tool("chamfer", "Chanfrein", "Chamfer", ac::Chamfer{}));
  g.tools.push_back(tool("square-dashed", "Coque", "Shell", ac::Shell{}));
  g.tools.push_back(tool("eraser", "Supprimer la face", "Delete face", ac::DeleteFace{}));
  hint(g.tools.back(), "Retire les faces selectionnees (conges, trous, bossages) et referme le solide",
       "Removes the selected faces (fillets, holes, bosses) and closes the solid");
  g.tools.push_back(tool("merge", "Combiner", "Combine", ac::CombineBodies{}));
  hint(g.tools.back(), "Joindre, couper ou intersecter des corps de la piece",
       "Join, cut or intersect bodies of the part");
  for (FT t : {FT::Draft, FT::Scale, FT::Split, FT::Move}) g.tools.push_back(feature_tool(t));
  return g;
}

// Shared by the Solid and Surface tabs, so a change here shows in both.
RibbonGroup construct_group(const PartRibbonInput& in) {
  RibbonGroup g{.title = std::string(i18n::ui("Construire", "Construct")), .menu = new_sketch_menu()};
  RibbonMenu planes = construction_menu({CT::OffsetPlane, CT::AnglePlane, CT::TangentPlane, CT::MidPlane,
                                         CT::TwoEdgesPlane, CT::ThreePointsPlane, CT::TangentAtPointPlane,
                                         CT::PathPlane},
                                        "square");
  // What follows the separator is not a construction: these rows choose the base plane on which
  // new sketches go, and they send another command than the rows above.
  planes.rows.push_back(Row{.kind = Row::Kind::Separator});
  planes.rows.push_back(
      Row{.kind = Row::Kind::Heading, .label = std::string(i18n::ui("Plan des nouvelles esquisses", "Plane of new sketches"))});
  using BP = doc::BasePlane;
  // The current plane is marked through its icon. With XZ current, the XZ row gets "check" and the
  // other two "square"; since the plane is part of the inputs, choosing another one moves the
  // mark.
  for (auto [base, fr, en] : {std::tuple{BP::XY, "Plan XY", "XY plane"}, std::tuple{BP::XZ, "Plan XZ", "XZ plane"},
                              std::tuple{BP::YZ, "Plan YZ", "YZ plane"}})
    planes.rows.push_back(item(i18n::ui(fr, en), in.sketch_plane == base ? "check" : "square",
                               ac::Plane{base}));
  g.tools.push_back(menu_tool("square", "Plan", "Plane", std::move(planes)));
  hint(g.tools.back(), "Plans de construction et plan des nouvelles esquisses",
       "Construction planes and plane of new sketches");
  g.tools.push_back(menu_tool("minus", "Axe", "Axis",
                              construction_menu({CT::CylinderAxis, CT::PerpendicularAtPoint, CT::TwoPlanesAxis,
                                                 CT::TwoPointsAxis, CT::EdgeAxis, CT::PerpendicularToFace},
                                                "minus")));
  // The points placed freely come first.
  g.tools.push_back(menu_tool("crosshair", "Point", "Point",
                              construction_menu({CT::CoordinatesPoint, CT::PlanePoint, CT::FacePoint, CT::VertexPoint,
                                                 CT::TwoEdgesPoint, CT::ThreePlanesPoint, CT::CenterPoint,
                                                 CT::EdgePlanePoint, CT::PathPoint},
                                                "crosshair")));
  // A single method: the click builds it, no menu of one row in between.
  g.tools.push_back(tool("axis-3d", "Repere", "Frame", ac::Construct{CT::CoordinateSystem}));
  hint(g.tools.back(),
       "Origine : point, sommet ou centre d'un cercle ; axes : aretes, segments, axes, normales de faces planes.",
       "Origin: point, vertex or circle center; axes: edges, segments, axes, planar face normals.");
  return g;
}

RibbonGroup inspect_group(const PartRibbonInput& in) {
  RibbonGroup g{.title = std::string(i18n::ui("Inspecter", "Inspect"))};
  g.tools.push_back(tool("ruler", "Mesurer", "Measure", ac::Measure{}));
  // Lit from the inputs rather than by the click, so the button also goes dark when measuring ends
  // by another way.
  g.tools.back().active = in.measuring;
  g.tools.push_back(tool("sigma", "Proprietes", "Properties", ac::Properties{}));
  return g;
}

// The title menu lists what can be placed from insertable, which ribbon_inputs fills for the Solid
// tab, the one tab of the part that shows this group.
RibbonGroup insert_group(const PartRibbonInput& in) {
  RibbonGroup g{.title = std::string(i18n::ui("Inserer", "Insert")), .menu = insert_menu(in.insertable)};
  g.tools.push_back(tool("download", "Importer", "Import", ac::ImportDocument{}));
  g.tools.push_back(tool("file-down", "Exporter", "Export", ac::Export{}));
  return g;
}

RibbonGroup parameters_group(const PartRibbonInput& in) {
  RibbonGroup g{.title = std::string(i18n::ui("Parametres", "Parameters"))};
  g.tools.push_back(tool("square-function", "Parametres", "Parameters", ac::Parameters{}));
  g.tools.back().active = in.parameters_shown;
  return g;
}

// Every surface tool stays enabled: what it needs is told by its hint and checked when it runs.
RibbonTool surface_tool(ST op) {
  // Icon, name and hint are all looked up from the operation, so a list of operations is enough to
  // make a group of buttons.
  RibbonTool t{.icon = surface_op_icon(op), .label = std::string(surface_op_name(op)), .action = AppCommand{ac::Surface{op}}};
  const auto [fr, en] = surface_op_hint(op);
  hint(t, fr, en);
  return t;
}

// Begins with the same two sketch tools as the Solid tab's Create group, by way of sketch_tools.
RibbonGroup surface_create_group(const PartRibbonInput& in) {
  RibbonGroup g{.title = std::string(i18n::ui("Creer", "Create")), .menu = surface_create_menu()};
  sketch_tools(g, in);
  for (ST op : {ST::Extrude, ST::Revolve, ST::Sweep, ST::Loft, ST::Patch, ST::Ruled, ST::Offset, ST::Extract})
    g.tools.push_back(surface_tool(op));
  return g;
}

RibbonGroup surface_modify_group() {
  RibbonGroup g{.title = std::string(i18n::ui("Modifier", "Modify")), .menu = surface_modify_menu()};
  for (ST op : {ST::ExtendEdge, ST::Remove, ST::Split, ST::Mirror, ST::Trim, ST::Untrim, ST::Extend, ST::Stitch,
                ST::Unstitch, ST::Reverse})
    g.tools.push_back(surface_tool(op));
  // Thicken, fillet and chamfer send the same commands as on the Solid tab; fillet and chamfer get
  // hints about stitched surfaces here.
  g.tools.push_back(tool("thicken", "Epaissir", "Thicken", ac::Solid{FT::Thicken}));
  g.tools.push_back(tool("fillet", "Conge", "Fillet", ac::Fillet{}));
  hint(g.tools.back(), "Conge sur les aretes choisies (aussi entre deux surfaces cousues)",
       "Fillet the selected edges (also between two stitched surfaces)");
  g.tools.push_back(tool("chamfer", "Chanfrein", "Chamfer", ac::Chamfer{}));
  hint(g.tools.back(), "Chanfrein sur les aretes choisies (aussi entre deux surfaces cousues)",
       "Chamfer the selected edges (also between two stitched surfaces)");
  return g;
}

RibbonGroup measure_group(const PartRibbonInput& in) {
  RibbonGroup g{.title = std::string(i18n::ui("Mesurer", "Measure"))};
  const bool measuring = in.measuring;
  g.tools.push_back(tool("ruler", "Distance", "Distance", ac::Measure{}));
  hint(g.tools.back(),
       "Outil Mesurer : deux elements (face, arete, sommet, point), distance, angle et cote dans la vue",
       "Measure tool: two items (face, edge, vertex, point), distance, angle and dimension in the view");
  g.tools.back().active = measuring;
  g.tools.push_back(tool("crosshair", "Point", "Point", ac::MeasureVertices{}));
  hint(g.tools.back(), "Mesurer entre sommets et points (coordonnees, distance)",
       "Measure between vertices and points (coordinates, distance)");
  // Needs both conditions, because the pick filter alone does not say that measuring is on. While
  // measuring with the vertex filter, Distance and Point are both lit; with another filter,
  // Distance alone is.
  g.tools.back().active = measuring && in.measure_pick == MeasureFilter::Vertex;
  return g;
}

RibbonGroup analysis_group(const PartRibbonInput& in) {
  RibbonGroup g{.title = std::string(i18n::ui("Analyse", "Analysis"))};
  // Always in the active look: the Inspect tab is where the properties show.
  g.tools.push_back(tool("sigma", "Proprietes physiques", "Physical properties", ac::Properties{}));
  g.tools.back().active = true;
  g.tools.push_back(tool("scissors", "Section", "Section", ac::Section{}));
  hint(g.tools.back(), "Vue en coupe par un plan (face plane ou plan de construction selectionne, sinon XZ)",
       "Section view by a plane (selected planar face or construction plane, otherwise XZ)");
  g.tools.back().active = in.section;
  // The inputs hold a single analysis kind, so Draft and Curvature are not lit at the same time.
  // The section is tracked apart and can be lit beside either.
  const auto shown = [&](AnalysisKind kind) { return in.analysis == kind; };
  g.tools.push_back(tool("draft", "Depouille", "Draft", ac::Analysis{AnalysisKind::Draft}));
  hint(g.tools.back(), "Couleurs selon l'angle de depouille par rapport a une direction",
       "Colors by draft angle relative to a direction");
  g.tools.back().active = shown(AnalysisKind::Draft);
  g.tools.push_back(tool("activity", "Courbure", "Curvature", ac::Analysis{AnalysisKind::Curvature}));
  hint(g.tools.back(), "Carte de courbure des faces", "Curvature map of the faces");
  g.tools.back().active = shown(AnalysisKind::Curvature);
  return g;
}

// What the simulation ribbon enables: the study's checks only fill the scope cache, so they are asked
// of the state the ribbon is drawn from.
static_assert(static_cast<int>(ShownQuantity::Safety) == static_cast<int>(ResultQuantity::Safety) &&
              static_cast<int>(DeformationMode::True) == static_cast<int>(DeformationView::True));
// Writes to the state through the cast, so the object behind the reference must not itself be
// declared const.
SimulationRibbonInput simulation_ribbon_input(const AppState& shown) {
  AppState& app = const_cast<AppState&>(shown);
  const SimulationState& state = *app.simulation;
  const StudyScope scope = current_study_scope(app);
  // A missing scope and an empty one both count as having no bodies, and an action waiting for the
  // mesh counts as busy even before it starts. The quantity and deformation casts go by number:
  // the assertions above compare just one enumerator of each pair, so the others must be kept in
  // step by hand.
  return {.has_bodies = scope && !scope->empty(),
          .busy = simulation_busy(state) || state.action_after_meshing.has_value(),
          .results_current = simulation_results_shown(app),
          .optimisation_current = state.topology.has_value() && topology_results_current(app),
          .shape_shown = state.show_optimised_shape,
          .part_context = app.edit_mode != EditMode::Assembly,
          .quantity = static_cast<ResultQuantity>(state.result_quantity),
          .deformation = static_cast<DeformationView>(state.deformation_mode),
          .elements = state.show_element_edges};
}

}  // namespace

// The edit mode decides first, so the sketch, form and drawing modes ignore the workspace flags.
// In the assembly and the part, Render wins over Simulation, and in the part Simulation wins over
// Inspect: with both the render and simulation flags set the key is "Render". The keys are
// compared as text in ribbon_inputs and ribbon_content, so renaming one means changing it there
// too.
std::string_view ribbon_key(const AppState& app) {
  switch (app.edit_mode) {
    case EditMode::Sketch3d: return "Sketch3d";
    case EditMode::Sketch: return "Sketch";
    case EditMode::Form: return "Form";
    case EditMode::Drawing: return "Drawing";
    case EditMode::Assembly:
      if (app.render_workspace) return "Render";
      if (app.simulation_workspace) return "Simulation";
      return "Assembly";
    // Leaves the switch so that the part's workspace flags and tab are examined below.
    case EditMode::Part: break;
  }
  if (app.render_workspace) return "Render";
  if (app.simulation_workspace) return "Simulation";
  if (app.inspect_workspace) return "Inspect";
  return app.part_workspace_tab == PartWorkspaceTab::Surface ? "Surface" : "Solid";
}

namespace {

// Entries refer to parts, assemblies and open documents by their position in the respective list,
// so they hold just as long as those lists stay unchanged. Adding, removing or renaming an entry
// changes the choices, and with them the inputs, which renews a kept ribbon.
InsertChoices insert_choices(const AppState& app) {
  const doc::Document& document = *app.document;
  InsertChoices choices;
  for (std::size_t i = 0; i < document.parts.size(); ++i)
    choices.parts.push_back({.name = document.parts[i].name, .index = i, .linked = document.parts[i].link.has_value()});
  for (std::size_t i = 0; i < document.assemblies.size(); ++i)
    choices.assemblies.push_back(
        {.name = document.assemblies[i].name, .index = i, .linked = document.assemblies[i].link.has_value()});
  // A link names a file: a document never saved has none to follow yet.
  for (std::size_t i = 0; i < app.background_documents->size(); ++i) {
    const OpenDocument& open = (*app.background_documents)[i];
    // A document without a root item is listed as not being an assembly.
    const auto root = document_root_item(open.document);
    choices.documents.push_back({.name = open_document_title(open),
                                 .index = i,
                                 .assembly = root && std::holds_alternative<doc::document_item::Assembly>(*root),
                                 .enabled = open.path.has_value()});
  }
  return choices;
}

}  // namespace

// Fills the alternative of the variant that matches the key. "Form" has no branch because its
// ribbon depends on nothing but the key. The editor or panel state behind each key is dereferenced
// without a check, so the sketch editor, for example, must exist as soon as the mode is Sketch.
RibbonInputs ribbon_inputs(const AppState& app) {
  // The language is part of the inputs although no group reads it from there: labels are fixed
  // when built, and without this value a kept ribbon would stay in the old language after a
  // switch.
  RibbonInputs in{.key = ribbon_key(app), .english = i18n::ui_english()};
  const std::string_view key = in.key;
  const doc::Document& document = *app.document;
  if (key == "Solid" || key == "Surface" || key == "Inspect") {
    PartRibbonInput part{.sketch = active_part_has_sketch(app), .plane = sketch_plane_selected(app)};
    const doc::Part* active = active_part_record(app);
    // Three things must hold: an active part, a selected feature, and that feature being found in
    // the part. An id left over from a removed feature thus counts as no selection.
    if (const doc::Feature* selected =
            active && app.selected_feature ? doc::find_feature(*active, *app.selected_feature) : nullptr) {
      part.feature_selected = true;
      part.feature_suppressed = selected->suppressed;
    }
    part.sketch_plane = app.commands.sketch_plane;
    part.measuring = is_command_active(app, ac::Measure{});
    part.measure_pick = app.commands.measure_pick;
    // Both flags are needed for the button to be lit; the panel being open without having been
    // requested is not enough.
    part.parameters_shown = app.commands.parameters_open && app.commands.parameters_requested;
    part.section = is_command_active(app, ac::Section{});
    if (app.surface_analysis) part.analysis = app.surface_analysis->kind;
    // Kept to the Solid tab, the one with an Insert group here. On the other two tabs the list
    // stays empty, so changes to the document's parts do not renew their ribbons.
    if (key == "Solid") part.insertable = insert_choices(app);
    in.of = part;
  } else if (key == "Sketch") {
    in.of = sketch_ribbon_input(*app.sketch_editor);
  } else if (key == "Sketch3d") {
    in.of = sketch3d_ribbon_input(*app.sketch3d);
  } else if (key == "Simulation") {
    in.of = simulation_ribbon_input(app);
  } else if (key == "Render") {
    const RenderPanelState& panel = *app.render_panel;
    // An image must already have been rendered in the canvas before there is anything to capture.
    in.of = RenderRibbonInput{.appearances_open = panel.library_open,
                              .live = panel.in_canvas,
                              .capture_possible = panel.canvas.image.has_value(),
                              .render_open = panel.dialog_open,
                              .gallery_open = app.render->gallery_open};
  } else if (key == "Drawing") {
    DrawingRibbonInput d;
    // Guards every index into drawings below. With no drawings and an active index of 0, 0 < 0 is
    // false and the remaining fields keep their defaults.
    d.drawing_exists = app.active_drawing < document.drawings.size();
    if (d.drawing_exists) {
      const DrawingSelection& selected = app.drawing->selection;
      const auto& sheets = document.drawings[app.active_drawing].sheets;
      // Only what is on the shown sheet counts: an undo may have taken the selected element away.
      const doc::Sheet* shown = app.drawing->active_sheet < sheets.size() ? &sheets[app.drawing->active_sheet] : nullptr;
      // Looks an id up among the elements of a list; an empty id gives false without a search.
      const auto on_sheet = [](const auto& list, std::optional<std::uint32_t> id) {
        return id && std::ranges::any_of(list, [&](const auto& e) { return e.id == *id; });
      };
      if (shown) {
        if (selected.view && doc::find_view(*shown, *selected.view)) d.selected_view = selected.view;
        d.annotation_selected = on_sheet(shown->annotations, selected.annotation) || on_sheet(shown->dimensions, selected.dimension);
      }
      // The first sheet cannot be deleted, whatever number of sheets follows it.
      d.sheet_deletable = app.drawing->active_sheet != 0;
      // The range test comes first so that a sheet index beyond the end gives false instead of
      // reading past the list.
      d.sheet_has_table = app.drawing->active_sheet < sheets.size() && !sheets[app.drawing->active_sheet].tables.empty();
      if (app.drawing->tool) d.placement = placement_of(*app.drawing->tool);
      if (app.drawing->active_sheet < sheets.size() && selected.view)
        if (const doc::DrawingView* v = doc::find_view(sheets[app.drawing->active_sheet], *selected.view)) {
          // Both permissions are worked out just for a view found on the shown sheet: a pictorial
          // view takes no section and a detail view no break.
          d.section_allowed = !doc::view_is_pictorial(sheets[app.drawing->active_sheet], v->id);
          d.break_allowed = !std::holds_alternative<doc::view_kind::Detail>(v->kind);
        }
    }
    in.of = std::move(d);
  } else if (key == "Assembly") {
    AssemblyRibbonInput a{.assembly_exists = app.active_assembly < document.assemblies.size()};
    // What the assembly editor holds lights its tools and enables those that need a component.
    const AssemblyState& state = *app.assembly;
    // The path wins where there is one; otherwise a single selected component becomes a path of
    // one step, so component 4 gives {4}. The checks on linked and embedded parts below can then
    // work on a path in both cases.
    ComponentPath selected = state.selected_path;
    if (selected.empty() && state.selected_component) selected = {*state.selected_component};
    a.component_selected = state.selected_component.has_value();
    a.moving = is_command_active(app, ac::MoveComponent{});
    a.joint_mode = is_command_active(app, ac::ToggleMating{});
    a.joint_kind = state.mate_kind;
    a.frames_shown = state.show_frames;
    a.links_shown = state.highlight_links;
    a.probe_on = state.probing;
    // Lit as soon as a result is held, even one that lists no interference.
    a.interference_shown = state.interferences.has_value();
    a.in_place_target = in_place_component_path(app).has_value();
    if (!selected.empty()) {
      a.linked_part_selected = selected_component_path(app, selected).has_value();
      a.embedded_part_selected = selected_component_part(app, selected).first;
    }
    a.choices = insert_choices(app);
    in.of = std::move(a);
  }
  return in;
}

// The alternative held by the variant picks the builder. The key is consulted where that is not
// enough: the three part tabs share one kind of inputs, and Form has none. A part key that matches
// no tab gives a ribbon without groups.
RibbonContent ribbon_content(const RibbonInputs& in) {
  RibbonContent ribbon{.key = in.key};
  const std::string_view key = in.key;
  if (const auto* part = std::get_if<PartRibbonInput>(&in.of)) {
    if (key == "Solid") {
      ribbon.groups = {create_group(*part),  modify_group(*part), construct_group(*part),
                       inspect_group(*part), insert_group(*part), parameters_group(*part)};
    } else if (key == "Surface") {
      ribbon.groups = {surface_create_group(*part), surface_modify_group(), construct_group(*part)};
    } else if (key == "Inspect") {
      ribbon.groups = {measure_group(*part), analysis_group(*part)};
    }
  } else if (const auto* sketch = std::get_if<SketchRibbonInput>(&in.of)) {
    ribbon.groups = sketch_ribbon(*sketch);
  } else if (const auto* sketch3d = std::get_if<Sketch3dRibbonInput>(&in.of)) {
    ribbon.groups = sketch3d_ribbon(*sketch3d);
  } else if (const auto* simulation = std::get_if<SimulationRibbonInput>(&in.of)) {
    ribbon.groups = simulation_ribbon(*simulation);
  } else if (const auto* render = std::get_if<RenderRibbonInput>(&in.of)) {
    ribbon.groups = render_ribbon(*render);
  } else if (const auto* drawing = std::get_if<DrawingRibbonInput>(&in.of)) {
    ribbon.groups = drawing_ribbon(*drawing);
  } else if (const auto* assembly = std::get_if<AssemblyRibbonInput>(&in.of)) {
    ribbon.groups = assembly_ribbon(*assembly);
  } else if (key == "Form") {
    ribbon.groups = form_ribbon();
  }
  return ribbon;
}

// Builds everything anew at each call and leaves the revision at its default; use the overload
// with a KeptRibbon where revisions are compared.
RibbonContent ribbon_content(const AppState& app) { return ribbon_content(ribbon_inputs(app)); }

// The reference returned points into kept: it lasts as long as that object, and its content is
// replaced when a later call finds other inputs.
const RibbonContent& ribbon_content(const AppState& app, KeptRibbon& kept) {
  RibbonInputs in = ribbon_inputs(app);
  if (kept.inputs != in) {
    // One counter serves all kept ribbons, so two of them do not get the same revision; the first
    // one built gets 0 + 1 = 1. Relaxed order is enough because the number just has to be distinct
    // and publishes no other data.
    static std::atomic<std::uint64_t> revisions{0};
    kept.content = ribbon_content(in);
    kept.content.revision = revisions.fetch_add(1, std::memory_order_relaxed) + 1;
    // Stored last, since the move empties what ribbon_content has just read. Should building
    // throw, the old inputs remain and the next call tries again.
    kept.inputs = std::move(in);
  }
  return kept.content;
}

}  // namespace vx::app
