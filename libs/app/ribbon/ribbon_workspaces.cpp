/*
 * Turns a small record of what the state allows into the groups of tools shown by a workspace's
 * ribbon. The builders read nothing but that record, where they take one, and the language of the
 * moment; they keep nothing between calls and return their groups by value. A click is only
 * described here, as the command it would push. The helpers at the top make tools, menu rows and
 * glyphs, and the builders put them together in display order. A tool that does not apply stays in
 * its place, greyed, so the layout does not jump as the selection changes.
 */
#include "app/ribbon/ribbon_workspaces.hpp"

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "app/commands/creation_names.hpp"
#include "app/commands/workspace_commands.hpp"
#include "app/form/tool_table.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

namespace ac = app_command;
namespace sc = simulation_command;
namespace dc = drawing_command;
namespace pm = placement_mode;
using Row = RibbonMenuRow;
using ST2 = Sketch2dTool;
using ST3 = doc::Sketch3dTool;
using FT = doc::FormTool;

// Copies the chosen wording into an owned string, so a label stays as it was made when the
// language changes later. The ribbon has to be built again to show the other language.
std::string text(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }
// Takes a French and English pair as the glyph and hint tables give them, in that order; swapping
// the two would show the wrong language without any error.
std::string text(std::pair<std::string_view, std::string_view> pair) { return text(pair.first, pair.second); }

// The icon is kept as a view, not copied, so it must point at text that outlives the ribbon, such
// as a literal. The tool starts enabled, not active and without a hint; callers change that
// through with() or on the fields.
RibbonTool tool(std::string_view icon, std::string label, AppCommand command) {
  return RibbonTool{.icon = icon, .label = std::move(label), .action = std::move(command)};
}

// Overwrites the hint and both flags at once. A flag set on the tool earlier is lost unless it is
// passed again, because the defaults are enabled and not active. It changes the tool in place and
// returns the same object; the lambdas below that return its result have a plain auto return type,
// so they hand back a copy and not a reference to their local.
RibbonTool& with(RibbonTool& t, std::string hint, bool enabled = true, bool active = false) {
  t.hint = std::move(hint);
  t.enabled = enabled;
  t.active = active;
  return t;
}

// A row that can be chosen. The command is required here, since only rows of this kind push one; a
// greyed row still carries its command.
Row item(std::string label, std::string_view icon, AppCommand command, bool enabled = true) {
  return Row{.kind = Row::Kind::Item, .label = std::move(label), .icon = icon, .command = std::move(command),
             .enabled = enabled};
}

// A title inside a drop-down: it has no command, so there is nothing to push from it.
Row heading(std::string label) { return Row{.kind = Row::Kind::Heading, .label = std::move(label)}; }

// The two flags are neighbours of the same type, enabled first and active second; exchanging them
// compiles and gives a greyed button that looks pressed.
RibbonGlyph glyph(std::string_view icon, std::string_view overlay, std::string tooltip, bool enabled, bool active,
                  AppCommand command) {
  return RibbonGlyph{.icon = icon, .overlay = overlay, .tooltip = std::move(tooltip), .enabled = enabled,
                     .active = active, .command = std::move(command)};
}

// ---- 2D sketch

// A sketch tool toggles: clicked while current, it goes back to selecting.
AppCommand sketch_toggle(ST2 t, ST2 current) { return ac::SketchTool{t == current ? ST2::Select : t}; }

// Only the first half of the icon pair is used, because a full-size tool has no overlay to paint,
// unlike the glyph made by sketch_glyph. With the line tool current, the line tool's button is
// active and pushes Select, while the others push their own tool.
RibbonTool sketch_tool(ST2 t, ST2 current) {
  RibbonTool out = tool(sketch_tool_icon(t).first, std::string(sketch_tool_name(t)), sketch_toggle(t, current));
  out.active = t == current;
  return out;
}

// Mirror is the exception to the toggle: it pushes its own command whether or not it is current,
// so a second click does not go back to selecting. The other glyphs behave like the full-size
// tools.
RibbonGlyph sketch_glyph(ST2 t, ST2 current) {
  const auto [icon, overlay] = sketch_tool_icon(t);
  return glyph(icon, overlay, std::string(sketch_tool_name(t)), true, t == current,
               t == ST2::Mirror ? AppCommand{ac::SketchMirror{}} : sketch_toggle(t, current));
}

// A family's tool: its chevron opens the family's variants, the rest of it starts the variant shown.
RibbonTool variant_tool(std::string_view icon, std::string label, bool active, AppCommand main,
                        std::vector<std::tuple<std::string, bool, AppCommand>> variants) {
  // While the family is active, the main command is dropped and the button pushes Select instead,
  // which gives a family the same second-click behaviour as a single tool. Callers can therefore
  // pass the starting command without testing the state themselves.
  RibbonTool out = tool(icon, std::move(label), active ? AppCommand{ac::SketchTool{ST2::Select}} : std::move(main));
  out.active = active;
  out.chevron = true;
  // The id is built from the label held by the tool, since the parameter has already been moved
  // from. It follows the language, for instance "sketch-variants/Circle" in English and
  // "sketch-variants/Cercle" in French, and two families with the same label would share one id.
  RibbonMenu menu{.min_width = 230.0f,
                  .chevron_hint = text("Variantes", "Variants"),
                  .chevron_id = "sketch-variants/" + out.label};
  // The current variant shows a check in place of the family's icon. The tuples are taken by
  // reference so that their names and commands can be moved into the rows.
  for (auto& [name, current, command] : variants)
    menu.rows.push_back(item(std::move(name), current ? "check" : icon, std::move(command)));
  out.variants = std::move(menu);
  return out;
}

// The position of a family is its identity: the table of icons and labels in sketch_ribbon and the
// remembered variants of its input use the same index. Adding or moving a family here means doing
// the same there. Within a family the order is that of the drop-down.
constexpr std::array<std::initializer_list<ST2>, 4> kFamilies{{{ST2::Polyline, ST2::Line, ST2::MidLine},
                                                               {ST2::Rectangle, ST2::Rect3, ST2::RectCenter},
                                                               {ST2::Circle, ST2::Circle2, ST2::Circle3,
                                                                ST2::CircleTan2, ST2::CircleTan3},
                                                               {ST2::Arc3, ST2::Arc, ST2::ArcTangent}}};

// Joins what the glyph does and what must be selected for it with a long dash, so that a greyed
// glyph still tells the user how to make it available.
std::string glyph_tooltip(std::pair<std::string_view, std::string_view> title,
                          std::pair<std::string_view, std::string_view> needs) {
  return text(title) + " \u2014 " + text(needs);
}

// The first first_row glyphs go to the top row and the rest below, in order. Eleven glyphs with
// first_row 6 give rows of six and five; with no more glyphs than first_row the second row stays
// empty. The value of at is the number of the group's tools that come before the block.
RibbonRows split_rows(std::vector<RibbonGlyph> glyphs, std::size_t first_row, std::size_t at) {
  RibbonRows rows{.at = at};
  for (std::size_t i = 0; i < glyphs.size(); ++i) rows.rows[i < first_row ? 0 : 1].push_back(std::move(glyphs[i]));
  return rows;
}

// Makes one glyph for each pair, in the order given, with the flag deciding only whether it is
// greyed. The same relation pushes a different command in the 2D and 3D sketches, so three_d must
// match the editor the ribbon is for; the picture and the tooltip are the same in both.
std::vector<RibbonGlyph> relation_glyphs(const std::vector<std::pair<RelationKind, bool>>& kinds, bool three_d) {
  std::vector<RibbonGlyph> out;
  for (auto [kind, enabled] : kinds) {
    const GlyphText g = relation_glyph(kind);
    out.push_back(glyph(g.icon, g.overlay, glyph_tooltip(g.title, g.needs), enabled, false,
                        three_d ? AppCommand{ac::Sketch3dGeo{kind}} : AppCommand{ac::Constrain{kind}}));
  }
  return out;
}

// The dimension counterpart of relation_glyphs, with the same rules: the list's order is kept, and
// three_d chooses which editor's command is pushed.
std::vector<RibbonGlyph> dimension_glyphs(const std::vector<std::pair<DimensionTool, bool>>& kinds, bool three_d) {
  std::vector<RibbonGlyph> out;
  for (auto [kind, enabled] : kinds) {
    const GlyphText g = dimension_glyph(kind);
    out.push_back(glyph(g.icon, g.overlay, glyph_tooltip(g.title, g.needs), enabled, false,
                        three_d ? AppCommand{ac::Sketch3dDim{kind}} : AppCommand{ac::Dimension{kind}}));
  }
  return out;
}

// What a record without its lists shows: every kind, none applying.
template <class Kind>
std::vector<std::pair<Kind, bool>> or_all(const std::vector<std::pair<Kind, bool>>& given, std::initializer_list<Kind> all) {
  // A list that is not empty is taken as it is, so a partial list shows only the kinds it names
  // and is not completed. Only an empty one falls back to the full set, greyed, which keeps the
  // group from being blank.
  if (!given.empty()) return given;
  std::vector<std::pair<Kind, bool>> out;
  for (Kind k : all) out.emplace_back(k, false);
  return out;
}

using RK = RelationKind;
using DT = DimensionTool;
// With the split at six used below, the first six kinds fill the top row and the last five the
// bottom one. The order matters only when the input brings no list; otherwise the input's own
// order is shown.
constexpr std::initializer_list<RK> kRelations2d{RK::HorizontalVertical, RK::Coincident, RK::Tangent, RK::Equal,
                                                 RK::Parallel, RK::Perpendicular, RK::Fix, RK::Midpoint,
                                                 RK::Concentric, RK::Collinear, RK::Symmetric};
// The same kinds as in 2D with the same top row; only the bottom row is ordered differently, with
// the fixing relation last.
constexpr std::initializer_list<RK> kRelations3d{RK::HorizontalVertical, RK::Coincident, RK::Tangent, RK::Equal,
                                                 RK::Parallel, RK::Perpendicular, RK::Collinear, RK::Midpoint,
                                                 RK::Concentric, RK::Symmetric, RK::Fix};
// Shared by the 2D and 3D sketches. Eight kinds split at four give two even rows, so a kind added
// here makes the bottom row longer.
constexpr std::initializer_list<DT> kDimensions{DT::Length, DT::Distance, DT::PointLine, DT::LineLine,
                                                DT::Angle, DT::Radius, DT::Diameter, DT::Reference};

}  // namespace

// Appends to the menu without clearing it, because both callers surround these rows with their
// own: insert_menu puts its file rows before them and assembly_ribbon adds its rows after. The
// commands carry the index stored in each choice, not the row's position, so leaving out a choice
// does not shift the others.
void insertable_rows(RibbonMenu& menu, const InsertChoices& choices) {
  // Added even when there are no parts or assemblies, so the menu can show this title with nothing
  // under it.
  menu.rows.push_back(heading(text("Ce document", "This document")));
  for (const InsertChoice& p : choices.parts)
    menu.rows.push_back(item(p.name, p.linked ? "link" : "shapes", ac::Insert{doc::component_source::Part{static_cast<doc::Index>(p.index)}}));
  // Assemblies follow the parts under the same heading and carry their own kind of source, so a
  // part and an assembly with the same index are not confused. A linked item shows a link in place
  // of the usual icon in both lists.
  for (const InsertChoice& a : choices.assemblies)
    menu.rows.push_back(
        item(a.name, a.linked ? "link" : "group", ac::Insert{doc::component_source::Assembly{static_cast<doc::Index>(a.index)}}));
  // Tested first so that the separator and the heading do not appear alone when no other document
  // is open.
  if (!choices.documents.empty()) {
    menu.rows.push_back(Row{.kind = Row::Kind::Separator});
    menu.rows.push_back(heading(text("Documents ouverts (lien)", "Open documents (link)")));
    // Only these rows can be greyed: parts and assemblies of this document are listed as enabled,
    // while an open document brings its own flag.
    for (const InsertChoice& d : choices.documents)
      menu.rows.push_back(item(d.name, d.assembly ? "group" : "shapes", ac::InsertDocument{d.index}, d.enabled));
  }
}

// Puts the file actions first and the variable list last, so the fixed rows keep their place
// however long the list of parts grows.
RibbonMenu insert_menu(const InsertChoices& choices) {
  RibbonMenu menu{.min_width = 220.0f};
  menu.rows.push_back(item(text("Importer un document...", "Import a document..."), "download", ac::ImportDocument{}));
  menu.rows.push_back(item(text("Exporter...", "Export..."), "file-down", ac::Export{}));
  menu.rows.push_back(Row{.kind = Row::Kind::Separator});
  insertable_rows(menu, choices);
  return menu;
}

// One row for each base plane, then the 3D sketch after a separator, since that one is not tied to
// a plane. The surface menu starts from these rows too, so a change here shows in both.
RibbonMenu new_sketch_menu() {
  RibbonMenu menu;
  using BP = doc::BasePlane;
  for (auto [plane, fr, en] : {std::tuple{BP::XY, "Plan XY", "XY plane"}, std::tuple{BP::XZ, "Plan XZ", "XZ plane"},
                               std::tuple{BP::YZ, "Plan YZ", "YZ plane"}})
    menu.rows.push_back(item(text(fr, en), "square", ac::NewSketch{plane}));
  menu.rows.push_back(Row{.kind = Row::Kind::Separator});
  menu.rows.push_back(item(text("Esquisse 3D", "3D sketch"), "axis-3d", ac::NewSketch3d{}));
  return menu;
}

// Extends its own copy of the sketch menu, so the rows added here do not reach the other users of
// new_sketch_menu.
RibbonMenu surface_create_menu() {
  RibbonMenu menu = new_sketch_menu();
  menu.rows.push_back(Row{.kind = Row::Kind::Separator});
  using SO = doc::SurfaceTool;
  // The order of the pairs is the order of the rows. Only the icon is chosen here; the title comes
  // from the feature's own naming function, already in readable form.
  for (auto [op, icon] : {std::pair{SO::Extrude, "arrow-up"}, std::pair{SO::Revolve, "rotate-cw"}, std::pair{SO::Sweep, "sweep"},
                          std::pair{SO::Loft, "loft"}, std::pair{SO::Patch, "patch"}, std::pair{SO::Ruled, "ruled"},
                          std::pair{SO::Offset, "surface-offset"}, std::pair{SO::Extract, "copy"}})
    menu.rows.push_back(item(std::string(surface_feature_title(op)), icon, ac::Surface{op}));
  return menu;
}

// The rows push their tool directly and do not toggle: choosing the ticked row asks for the same
// tool again and does not go back to selecting, unlike the buttons. When the current tool is not
// in the list, for instance trimming, no row is ticked.
RibbonMenu sketch_tools_menu(ST2 current) {
  RibbonMenu menu;
  for (ST2 t : {ST2::Polyline, ST2::Line, ST2::MidLine, ST2::Rectangle, ST2::Rect3, ST2::RectCenter, ST2::Circle,
                ST2::Circle2, ST2::Circle3, ST2::CircleTan2, ST2::CircleTan3, ST2::Arc3, ST2::Arc, ST2::ArcTangent,
                ST2::Polygon, ST2::Slot, ST2::Spline, ST2::ControlSpline, ST2::Ellipse, ST2::Conic, ST2::Point,
                ST2::Text})
    menu.rows.push_back(
        item(std::string(sketch_tool_name(t)), t == current ? "check" : sketch_tool_icon(t).first, ac::SketchTool{t}));
  return menu;
}

// The span is read only during the call, so a caller may pass a temporary list. The rows are made
// enabled, as this menu knows nothing of the form's selection.
RibbonMenu form_tools_menu(std::span<const FT> tools) {
  RibbonMenu menu;
  for (FT t : tools) menu.rows.push_back(item(std::string(form_tool_name(t)), form_tool_icon(t), ac::Form{t}));
  return menu;
}

// The groups come out in the order they are pushed. Each is moved into the result once complete,
// so a group's local must not be used after its push_back.
std::vector<RibbonGroup> sketch_ribbon(const SketchRibbonInput& in) {
  const ST2 cur = in.tool;
  std::vector<RibbonGroup> out;

  // The drop-down on the title names the drawing tools one by one, including those that the
  // buttons below hide behind a family.
  RibbonGroup create{.title = text("Creer", "Create"), .menu = sketch_tools_menu(cur)};
  // Each entry belongs to the family at the same position in kFamilies. The icon stands for the
  // family and does not change with the variant.
  static constexpr std::array<std::tuple<std::string_view, std::string_view, std::string_view>, 4> families{
      {{"line", "Ligne", "Line"}, {"square", "Rectangle", "Rectangle"}, {"circle-dot", "Cercle", "Circle"},
       {"rotate-cw", "Arc", "Arc"}}};
  for (std::size_t f = 0; f < families.size(); ++f) {
    const auto& members = kFamilies[f];
    // Being current means that the tool in use belongs to this family. With the three-point circle
    // in use, only the circle family is current and its button leads back to selecting.
    const bool current = std::ranges::find(members, cur) != members.end();
    // A family out of use offers the variant remembered for it, so one click starts that one
    // again. The input needs a remembered tool for each family, at the same index: if the entry at
    // 0 is the mid-point line, the line button starts that and its row is ticked.
    const ST2 shown = current ? cur : in.remembered[f];
    std::vector<std::tuple<std::string, bool, AppCommand>> variants;
    // The tick follows the variant shown, not the tool in use, so it tells what a click on the
    // main part would start even while another family is current.
    for (ST2 t : members) variants.emplace_back(std::string(sketch_tool_name(t)), t == shown, ac::SketchTool{t});
    const auto& [icon, fr, en] = families[f];
    create.tools.push_back(variant_tool(icon, text(fr, en), current, ac::SketchTool{shown}, std::move(variants)));
  }
  {
    std::vector<std::tuple<std::string, bool, AppCommand>> v;
    // The variants are kinds of one tool, so the tick comes from the kind kept in the input and
    // not from the current tool. The label function takes the raw value, hence the cast.
    for (PolygonKind k : {PolygonKind::Circumscribed, PolygonKind::Inscribed, PolygonKind::Edge})
      v.emplace_back(std::string(polygon_kind_label(static_cast<std::uint8_t>(k))), k == in.polygon,
                     ac::SketchPolygon{k});
    // Pushes the polygon command with the kept kind rather than the plain tool, so the kind and
    // the tool are asked for together. While the polygon is current, variant_tool replaces this by
    // the way back to selecting.
    create.tools.push_back(variant_tool("polygon", text("Polygone", "Polygon"), cur == ST2::Polygon,
                                        ac::SketchPolygon{in.polygon}, std::move(v)));
  }
  create.tools.push_back(sketch_tool(ST2::Ellipse, cur));
  {
    std::vector<std::tuple<std::string, bool, AppCommand>> v;
    // Same scheme as for the polygon: the kept kind is ticked and started by the main part, and
    // the rows choose another one.
    for (SlotKind k : {SlotKind::CenterToCenter, SlotKind::Overall, SlotKind::CenterPoint, SlotKind::ThreePointArc,
                       SlotKind::CenterArc})
      v.emplace_back(std::string(slot_kind_label(static_cast<std::uint8_t>(k))), k == in.slot, ac::SketchSlot{k});
    create.tools.push_back(
        variant_tool("slot", text("Rainure", "Slot"), cur == ST2::Slot, ac::SketchSlot{in.slot}, std::move(v)));
  }
  {
    // There is no remembered spline kind: the fit point spline counts as chosen unless the control
    // point one is in use. With the line tool current the tick is therefore on the fit point row.
    const bool control = cur == ST2::ControlSpline;
    std::vector<std::tuple<std::string, bool, AppCommand>> v;
    v.emplace_back(text("Spline par points de lissage", "Fit point spline"), !control, ac::SketchTool{ST2::Spline});
    v.emplace_back(text("Spline par points de controle", "Control point spline"), control,
                   ac::SketchTool{ST2::ControlSpline});
    // Active for either spline, so a click leaves whichever is in use. From any other tool the
    // main part starts the fit point spline, and the control point one is reached through the
    // chevron.
    create.tools.push_back(variant_tool("waves", "Spline", cur == ST2::Spline || control, ac::SketchTool{ST2::Spline},
                                        std::move(v)));
  }
  // The size is read after the buttons are in place: four families, polygon, ellipse, slot and
  // spline make 8, so the glyphs follow them all. Building the block earlier would put it between
  // the buttons. The split at 2 leaves the text tool alone on the second row.
  create.blocks.push_back(
      split_rows({sketch_glyph(ST2::Conic, cur), sketch_glyph(ST2::Point, cur), sketch_glyph(ST2::Text, cur)}, 2,
                 create.tools.size()));
  out.push_back(std::move(create));

  RibbonGroup modify{.title = text("Modifier", "Modify")};
  for (ST2 t : {ST2::Trim, ST2::Extend, ST2::Fillet, ST2::Chamfer}) modify.tools.push_back(sketch_tool(t, cur));
  std::vector<RibbonGlyph> edits;
  // Eight glyphs split at four give two even rows; the mirror begins the second one and is the one
  // that does not toggle. The list's order is the order on screen.
  for (ST2 t : {ST2::Break, ST2::Blend, ST2::Offset, ST2::Move, ST2::Mirror, ST2::CircularPattern, ST2::RectPattern,
                ST2::Scale})
    edits.push_back(sketch_glyph(t, cur));
  modify.blocks.push_back(split_rows(std::move(edits), 4, modify.tools.size()));
  out.push_back(std::move(modify));

  RibbonGroup constraints{.title = text("Contraintes", "Constraints")};
  // The group has no full-size tools, so the block starts at 0. Without a list from the input the
  // eleven kinds still appear, all greyed.
  constraints.blocks.push_back(split_rows(relation_glyphs(or_all(in.relations, kRelations2d), false), 6, 0));
  out.push_back(std::move(constraints));

  RibbonGroup dimensions{.title = text("Cotes", "Dimensions")};
  // This tool lets the selection decide the kind of dimension, while the glyphs beside it each
  // impose one. It toggles like the drawing tools.
  dimensions.tools.push_back(tool("ruler", text("Cote", "Dimension"), sketch_toggle(ST2::Dimension, cur)));
  // The active state has to be passed here, since with() would otherwise reset it and the button
  // would not look pressed while the tool is in use.
  with(dimensions.tools.back(), text("Cote : choisit le type selon la selection", "Dimension: the type follows the selection"),
       true, cur == ST2::Dimension);
  // Starts after the one button above. In 2D the glyphs push the plain dimension command, hence
  // the false.
  dimensions.blocks.push_back(split_rows(dimension_glyphs(or_all(in.dimensions, kDimensions), false), 4, 1));
  out.push_back(std::move(dimensions));

  using FK = SketchFormatKind;
  RibbonGroup format{.title = "Format"};
  // The commands act on the selection, so the glyphs are gated by what is selected: anything for
  // construction and fixing, a line for the centerline, a projected reference for breaking the
  // link. Fixing and freeing are both offered for the same selection, because the input does not
  // tell whether it is already fixed. None of them shows as active.
  format.blocks.push_back(RibbonRows{
      .rows = {{{glyph("g/constr-a", "g/constr-b", text("Construction (hors profil)", "Construction (not in profile)"),
                       in.has_selection, false, ac::SketchFormat{FK::Construction}),
                 glyph("g/axis-a", {}, text("Trait d'axe (axe de revolution)", "Centerline (revolution axis)"),
                       in.line_selected, false, ac::SketchFormat{FK::Centerline})},
                {glyph("lock", {}, text("Fixer", "Fix"), in.has_selection, false, ac::SketchFormat{FK::Fix}),
                 glyph("unlock", {}, text("Liberer", "Unfix"), in.has_selection, false, ac::SketchFormat{FK::Unfix}),
                 glyph("unplug", {}, text("Rompre le lien (projection figee)", "Break link (frozen projection)"),
                       in.reference_selected, false, ac::SketchFormat{FK::Unlink})}}}});
  out.push_back(std::move(format));

  RibbonGroup model{.title = text("Modele 3D", "3D model")};
  // The first row holds two sketch tools, which show as active and toggle. The second holds single
  // actions that never look pressed; the section one also depends on a flag of the input, while
  // the DXF or SVG insertion is available at any time.
  model.blocks.push_back(RibbonRows{
      .rows = {{{glyph("download", {},
                       text("Projeter une arete, un point ou une courbe d'une autre esquisse",
                            "Project an edge, a point or a curve of another sketch"),
                       true, cur == ST2::Project, sketch_toggle(ST2::Project, cur)),
                 glyph("merge", {},
                       text("Intersection d'une face, d'un plan, d'une arete ou d'une courbe avec le plan",
                            "Intersection of a face, a plane, an edge or a curve with the plane"),
                       true, cur == ST2::Intersect, sketch_toggle(ST2::Intersect, cur))},
                {glyph("separator-horizontal", {}, text("Intersection avec le plan", "Intersect with the plane"),
                       in.section, false, ac::SketchSection{}),
                 glyph("file-plus", {}, text("Inserer un DXF / SVG", "Insert a DXF / SVG"), true, false,
                       ac::SketchInsert{})}}}});
  out.push_back(std::move(model));

  using SD = SketchDisplayItem;
  RibbonGroup display{.title = text("Affichage", "Display")};
  // The item's numeric value is the index into the input's flags, so the array must cover every
  // display item and follow the enumeration's order. The command names the item only, not the
  // state wanted, and the parameter hides the item() helper inside this lambda.
  const auto shown = [&](SD item, std::string_view icon, std::string_view overlay, std::string tip) {
    return glyph(icon, overlay, std::move(tip), true, in.shown[static_cast<std::size_t>(item)], ac::SketchShow{item});
  };
  // Lit means displayed or switched on. These switches stay enabled whatever is selected, as they
  // change the view and not the sketch.
  display.blocks.push_back(RibbonRows{
      .rows = {{{shown(SD::Grid, "grid-3x3", {}, text("Grille", "Grid")),
                 shown(SD::Snap, "magnet", {},
                       text("Accrochage a la grille (points, courbes et aretes accrochent toujours ; Ctrl : points "
                            "d'esquisse seuls)",
                            "Snap to the grid (points, curves and edges always snap; Ctrl: sketch points only)")),
                 shown(SD::Profile, "paint-bucket", {}, text("Profils", "Profiles")),
                 shown(SD::Points, "g/pts-b", {}, "Points")},
                {shown(SD::Dimensions, "g/len-a", "g/len-b", text("Cotes", "Dimensions")),
                 shown(SD::Constraints, "g/hv-a", "g/hv-b", text("Contraintes", "Constraints")),
                 shown(SD::Construction, "g/constr-a", "g/constr-b", "Construction"),
                 shown(SD::Others, "copy", {}, text("Autres esquisses", "Other sketches")),
                 shown(SD::OpenEnds, "search", {},
                       text("Analyser : reperer les extremites ouvertes", "Analyze: find the open ends"))}}}});
  out.push_back(std::move(display));

  RibbonGroup view{.title = text("Vue", "View")};
  // A single action with no state of its own, so the tool keeps the defaults and only gets a hint.
  view.tools.push_back(tool("frame", text("Vue normale", "Look at"), ac::SketchLookAt{}));
  with(view.tools.back(), text("Regarder le plan de l'esquisse de face", "Look straight at the sketch plane"));
  out.push_back(std::move(view));
  return out;
}

std::vector<RibbonGroup> sketch3d_ribbon(const Sketch3dRibbonInput& in) {
  // Unlike in the 2D sketch, a click on the current tool pushes the same tool again. The way back
  // is the selection tool, which is why it is a button of its own at the head of the first group.
  const auto tool3 = [&](ST3 t) {
    RibbonTool out = tool(sketch3d_tool_icon(t), std::string(sketch3d_tool_name(t)), ac::Tool3{t});
    return with(out, text(sketch3d_tool_hint(t)), true, t == in.tool);
  };
  std::vector<RibbonGroup> out;
  RibbonGroup create{.title = text("Creer", "Create")};
  // The order of this list is the order of the buttons; name, icon and hint come from the
  // functions keyed by the tool, so a new tool needs only its place here.
  for (ST3 t : {ST3::Select, ST3::Point, ST3::Line, ST3::Arc, ST3::Spline, ST3::Circle, ST3::Circle3, ST3::Rectangle,
                ST3::RectCenter, ST3::Rect3, ST3::Helix})
    create.tools.push_back(tool3(t));
  out.push_back(std::move(create));

  RibbonGroup modify{.title = text("Modifier", "Modify")};
  for (ST3 t : {ST3::Fillet, ST3::Chamfer, ST3::Include, ST3::Intersect, ST3::Project}) modify.tools.push_back(tool3(t));
  modify.tools.push_back(tool("trash-2", text("Supprimer", "Delete"), ac::Sketch3dDelete{}));
  // Set directly rather than through with(), which would also require a hint; without one the
  // tooltip is the label alone.
  modify.tools.back().enabled = in.has_selection;
  out.push_back(std::move(modify));

  RibbonGroup format{.title = "Format"};
  // Construction needs a curve, while fixing and freeing accept any selection and push the same
  // command with true or false. Breaking the link needs an entity that is linked to the model.
  format.blocks.push_back(RibbonRows{
      .rows = {{{glyph("g/constr-a", "g/constr-b", text("Construction (hors trajectoire)", "Construction (not in paths)"),
                       in.curve_selected, false, ac::Sketch3dConstruction{})},
                {glyph("lock", {}, text("Fixer", "Fix"), in.has_selection, false, ac::Sketch3dFix{true}),
                 glyph("unlock", {}, text("Liberer", "Unfix"), in.has_selection, false, ac::Sketch3dFix{false}),
                 glyph("unplug", {}, text("Rompre le lien avec le modele", "Break the link with the model"),
                       in.linked_to_model, false, ac::Sketch3dUnlink{})}}}});
  out.push_back(std::move(format));

  RibbonGroup relations{.title = text("Contraintes", "Constraints")};
  // The true makes the glyphs push the 3D sketch's commands. The split at six gives the same top
  // row as in 2D when the input has no list.
  relations.blocks.push_back(split_rows(relation_glyphs(or_all(in.relations, kRelations3d), true), 6, 0));
  out.push_back(std::move(relations));

  RibbonGroup dimensions{.title = text("Cotes", "Dimensions")};
  dimensions.tools.push_back(tool3(ST3::Dimension));
  dimensions.tools.push_back(tool3(ST3::Measure));
  // With at equal to 1 the rows of glyphs come after the dimension tool and before the measuring
  // one, even though both tools are already in the list.
  dimensions.blocks.push_back(split_rows(dimension_glyphs(or_all(in.dimensions, kDimensions), true), 4, 1));
  out.push_back(std::move(dimensions));

  RibbonGroup plane{.title = text("Plan de travail", "Work plane")};
  using BP = doc::BasePlane;
  // At most one plane is active, the one in the input. The names are the same in both languages
  // and so bypass the translation.
  for (auto [p, label] : {std::pair{BP::XY, "XY"}, std::pair{BP::XZ, "XZ"}, std::pair{BP::YZ, "YZ"}}) {
    plane.tools.push_back(tool("square", label, ac::Sketch3dPlane{p}));
    plane.tools.back().active = in.work_plane == p;
  }
  out.push_back(std::move(plane));
  return out;
}

std::vector<RibbonGroup> simulation_ribbon(const SimulationRibbonInput& in) {
  // Wraps a simulation command into the application's command and fills the tool in one call.
  // Hint, enabled and active have no defaults here, so each tool below states when it applies.
  const auto sim = [](std::string_view icon, std::string label, std::string hint, bool enabled, bool active,
                      SimulationCommand command) {
    RibbonTool t = tool(icon, std::move(label), ac::Simulation{std::move(command)});
    return with(t, std::move(hint), enabled, active);
  };
  // Two conditions combined below: there must be something to compute on, and no computation may
  // be running. With bodies present and a solve in progress, the loads can still be added, but the
  // tools that start a computation are greyed.
  const bool bodies = in.has_bodies, idle = !in.busy;
  using SI = SimulationItem;
  std::vector<RibbonGroup> out;
  RibbonGroup conditions{.title = "Conditions"};
  // Conditions are only recorded for the study, so they need bodies but not an idle solver.
  // Detecting contacts is the exception and waits for the end of a running computation.
  conditions.tools = {
      sim("lock", text("Encastrement", "Fixed"),
          text("Bloquer les faces choisies (les trois deplacements)", "Fix the picked faces (all three displacements)"),
          bodies, false, sc::Add{SI::Fixed}),
      sim("move-horizontal", text("Appui glissant", "Sliding"),
          text("Deplacement normal nul, glissement libre (plan de symetrie)",
               "Zero normal displacement, free sliding (symmetry plane)"),
          bodies, false, sc::Add{SI::Sliding}),
      sim("arrow-down", "Force",
          text("Effort total reparti sur les faces choisies", "Total force spread over the picked faces"), bodies, false,
          sc::Add{SI::Force}),
      sim("arrow-down-to-line", text("Pression", "Pressure"),
          text("Pression normale sur les faces choisies", "Normal pressure on the picked faces"), bodies, false,
          sc::Add{SI::Pressure}),
      sim("globe", text("Pesanteur", "Gravity"), text("Poids propre de la piece", "Self-weight of the part"), bodies,
          false, sc::Add{SI::Gravity}),
      sim("link", "Contact",
          text("Contact entre les faces choisies de deux corps", "Contact between the picked faces of two bodies"),
          bodies, false, sc::Add{SI::Contact}),
      sim("search", text("Detecter", "Detect"),
          text("Chercher les faces en contact entre les corps", "Find the touching faces between the bodies"),
          bodies && idle, false, sc::DetectContacts{}),
      sim("grid-2x2", text("Taille locale", "Local size"),
          text("Taille des elements sur les faces choisies", "Element size on the picked faces"), bodies, false,
          sc::Add{SI::LocalSize})};
  out.push_back(std::move(conditions));

  RibbonGroup solve{.title = text("Calcul", "Solve")};
  // Stopping is the opposite of the other two: it is enabled exactly while busy, and does not ask
  // for bodies, so a running computation can be stopped whatever the part has become.
  solve.tools = {
      sim("grid-3x3", text("Mailler", "Mesh"),
          text("Mailler les corps solides de la piece en tetraedres", "Mesh the solid bodies of the part with tetrahedra"),
          bodies && idle, false, sc::Mesh{}),
      sim("play", text("Calculer", "Solve"),
          text("Calcul statique lineaire (remaille si le design a change)",
               "Linear static analysis (remeshes if the design changed)"),
          bodies && idle, false, sc::Solve{}),
      sim("x", text("Arreter", "Stop"), text("Arreter le maillage ou le calcul", "Stop meshing or solving"), in.busy,
          false, sc::Cancel{})};
  out.push_back(std::move(solve));

  RibbonGroup optimize{.title = text("Optimisation", "Optimization")};
  // True only while the optimisation result is current, which the shape tools below require; an
  // outdated result greys them.
  const bool opt = in.optimisation_current;
  // The shape tool pushes the opposite of what is shown: with the shape visible it carries false.
  // It looks active only if the result is also current, so a shown flag left from an outdated
  // result does not light a greyed button. Sending the shape to the design also needs a part to
  // receive it and an idle solver.
  optimize.tools = {
      sim("sparkles", text("Optimiser", "Optimize"),
          text("Optimisation topologique : souplesse minimale a volume impose",
               "Topology optimization: minimum compliance at given volume"),
          bodies && idle, false, sc::Optimize{}),
      sim("eye", text("Forme", "Shape"), text("Montrer la forme optimisee", "Show the optimized shape"), opt,
          opt && in.shape_shown, sc::ShowShape{!in.shape_shown}),
      sim("shapes", text("Vers le design", "To design"),
          text("Ajouter la forme lissee a la piece (fonction Forme, nouveau corps)",
               "Add the smoothed shape to the part (Form feature, new body)"),
          opt && in.part_context && idle, false, sc::ShapeToDesign{})};
  out.push_back(std::move(optimize));

  RibbonGroup exports{.title = text("Exporter", "Export")};
  // An export needs results that match the present study and no computation in progress.
  const bool results = in.results_current && idle;
  exports.tools = {sim("file-text", text("Rapport", "Report"),
                       text("Rapport d'etude HTML (images, tableaux), imprimable en PDF",
                            "HTML study report (images, tables), printable to PDF"),
                       results, false, sc::Report{}),
                   sim("file-down", "VTU",
                       text("Maillages et resultats pour ParaView (.vtu)", "Meshes and results for ParaView (.vtu)"),
                       results, false, sc::ExportVtu{})};
  out.push_back(std::move(exports));

  using RQ = ResultQuantity;
  using DV = DeformationView;
  RibbonGroup results_group{.title = text("Resultats", "Results")};
  // The three quantities work as a choice of one: the tool equal to the current quantity is lit,
  // and clicking it asks for the same one again. The deformed shape is a toggle: any view other
  // than none lights it and the click pushes none, while from none it pushes the scaled one. These
  // tools stay enabled without results, since they only set how results are displayed.
  results_group.tools = {
      sim("activity", "Von Mises", text("Contrainte equivalente de Von Mises", "Von Mises equivalent stress"), true,
          in.quantity == RQ::VonMises, sc::Quantity{RQ::VonMises}),
      sim("move-up-right", text("Deplacement", "Displacement"), text("Norme du deplacement", "Displacement magnitude"),
          true, in.quantity == RQ::Displacement, sc::Quantity{RQ::Displacement}),
      sim("shield-check", text("Securite", "Safety"),
          text("Coefficient de securite (limite d'elasticite / Von Mises)", "Safety factor (yield strength / Von Mises)"),
          true, in.quantity == RQ::Safety, sc::Quantity{RQ::Safety}),
      sim("waves", text("Deformee", "Deformed"), text("Deformee amplifiee", "Scaled deformed shape"), true,
          in.deformation != DV::None, sc::Deformation{in.deformation == DV::None ? DV::Scaled : DV::None}),
      sim("layout-grid", "Elements",
          text("Aretes des elements sur la peau du maillage", "Element edges on the mesh skin"), true, in.elements,
          sc::Elements{})};
  out.push_back(std::move(results_group));
  return out;
}

std::vector<RibbonGroup> render_ribbon(const RenderRibbonInput& in) {
  // The same pattern as the simulation's helper, with a plain action in place of a command that
  // holds data.
  const auto render = [](std::string_view icon, std::string label, std::string hint, bool enabled, bool active,
                         RenderAction view) {
    RibbonTool t = tool(icon, std::move(label), ac::Render{view});
    return with(t, std::move(hint), enabled, active);
  };
  using RA = RenderAction;
  std::vector<RibbonGroup> out;
  RibbonGroup setup{.title = text("Configurer", "Setup")};
  // The appearance library is lit while it is open. The scene tool opens settings held elsewhere
  // and is never lit.
  setup.tools = {render("palette", text("Apparence", "Appearance"),
                        text("Bibliotheque d'apparences : metal, plastique, verre, bois...",
                             "Appearance library: metal, plastic, glass, wood..."),
                        true, in.appearances_open, RA::Appearances),
                 render("sun", "Scene",
                        text("Environnement, luminosite, fond, sol, camera (inspecteur)",
                             "Environment, brightness, background, ground, camera (inspector)"),
                        true, false, RA::Scene)};
  out.push_back(std::move(setup));
  RibbonGroup live{.title = text("Rendu dans la vue", "In-canvas render")};
  // One button plays two parts: icon and label change with the state, but the action pushed is the
  // same, so the one who receives it decides between starting and stopping. Capturing depends on
  // its own flag and not on the live render.
  live.tools = {render(in.live ? "pause" : "play", in.live ? text("Arreter", "Stop") : text("Rendu", "Render"),
                       text("Lancer de rayons progressif dans la vue", "Progressive ray tracing in the canvas"), true,
                       in.live, RA::Live),
                render("image", text("Capturer", "Capture"),
                       text("Enregistre l'image de la vue en PNG", "Saves the canvas image as PNG"),
                       in.capture_possible, false, RA::Capture)};
  out.push_back(std::move(live));
  RibbonGroup output{.title = text("Rendu", "Render")};
  // This render goes to a file, unlike the one in the view, though both buttons are named alike.
  // Each is lit while its own window is open.
  output.tools = {render("sparkles", text("Rendre...", "Render..."),
                         text("Rendu dans un fichier PNG (taille, qualite, fond transparent)",
                              "Render to a PNG file (size, quality, transparent background)"),
                         true, in.render_open, RA::Render),
                  render("folder-open", text("Galerie", "Gallery"), text("Rendus de la session", "Renders of this session"),
                         true, in.gallery_open, RA::Gallery)};
  out.push_back(std::move(output));
  return out;
}

std::vector<RibbonGroup> drawing_ribbon(const DrawingRibbonInput& in) {
  const bool exists = in.drawing_exists;
  // Runs the test only when a placement is in progress; without one the answer is false, so no
  // tool is lit.
  const auto pending = [&](auto probe) { return in.placement && probe(*in.placement); };
  // The mode to look for is passed as an empty std::type_identity value, because the template
  // argument of a lambda cannot be named in an ordinary call. It compares the type only and
  // ignores the data held by the mode.
  const auto is = [&]<class M>(std::type_identity<M>) {
    return pending([](const PlacementMode& p) { return std::holds_alternative<M>(p); });
  };
  // All notes share one placement mode, so the type alone would light every note tool at once.
  // Comparing the kind as well lights only the one being placed: with a leader pending, the free
  // text tool stays unlit.
  const auto note_pending = [&](NoteKind k) {
    return pending([k](const PlacementMode& p) {
      const auto* n = std::get_if<pm::Note>(&p);
      return n != nullptr && n->kind == k;
    });
  };
  // Wraps a drawing command for the application and fills the tool, with every state given by the
  // caller.
  const auto draw = [](std::string_view icon, std::string label, std::string hint, bool enabled, bool active,
                       DrawingCommand command) {
    RibbonTool t = tool(icon, std::move(label), ac::Drawing{std::move(command)});
    return with(t, std::move(hint), enabled, active);
  };
  // A second click on an active placement tool ends it.
  const auto toggle = [](bool active, PlacementMode mode) -> DrawingCommand {
    // The mode prepared for the button is simply dropped in this case.
    if (active) return dc::Cancel{};
    return dc::Place{std::move(mode)};
  };
  const std::optional<std::uint32_t> view = in.selected_view;
  // The 0 only fills the commands when no view is selected and does not designate a view. The
  // section and break tools have flags of their own in the input, which must be false without a
  // selected view for this to hold.
  const std::uint32_t v = view.value_or(0);
  std::vector<RibbonGroup> out;

  RibbonGroup create{.title = text("Creer", "Create")};
  const bool base = is(std::type_identity<pm::Base>{});
  // The selected view takes part in the comparison, not just the type of the mode: the tool is lit
  // for a projection from the view now selected. Without a selection the test stops before v is
  // used.
  const bool projected = view && in.placement && drawing_tool_eq(*in.placement, PlacementMode{pm::Projected{v}});
  // Placing a section takes two modes, first the line and then the view. Both count as the same
  // tool, so the button stays lit between the steps and a click at either one cancels.
  const bool section = is(std::type_identity<pm::SectionLine>{}) || is(std::type_identity<pm::Section>{});
  // Three successive modes here: centre, radius, then the enlarged view. Leaving one out would
  // turn the light off halfway and make a click start over instead of ending the tool.
  const bool detail = is(std::type_identity<pm::DetailCenter>{}) || is(std::type_identity<pm::DetailRadius>{}) ||
                      is(std::type_identity<pm::Detail>{});
  const bool broken = is(std::type_identity<pm::Break>{});
  // The tools with several steps start from their first mode with nothing picked yet, and toggle.
  // The base and projected views push their placement even when lit, so a click there starts the
  // placement again. The standard views are placed by a single command, without a mode, and are
  // never lit.
  create.tools = {
      draw("square", text("Vue de base", "Base view"),
           text("Placer une vue orientee du modele", "Place an oriented view of the model"), exists, base,
           dc::Place{pm::Base{}}),
      draw("grid-2x2", text("Vue projetee", "Projected view"),
           text("Projeter la vue selectionnee (cliquer autour d'elle)", "Project the selected view (click around it)"),
           view.has_value(), projected, dc::Place{pm::Projected{v}}),
      draw("scissors", text("Vue en coupe", "Section view"),
           text("Tracer une ligne de coupe dans la vue selectionnee, puis placer la coupe",
                "Draw a cutting line in the selected view, then place the section"),
           in.section_allowed, section, toggle(section, pm::SectionLine{.parent = v, .start = std::nullopt})),
      draw("zoom-in", text("Vue de detail", "Detail view"),
           text("Cercle dans la vue selectionnee (centre, rayon), puis vue agrandie",
                "Circle in the selected view (center, radius), then enlarged view"),
           view.has_value(), detail, toggle(detail, pm::DetailCenter{.parent = v})),
      draw("between-horizontal-start", text("Rupture", "Break"),
           text("Retirer une bande de la vue selectionnee pour la raccourcir",
                "Remove a band of the selected view to shorten it"),
           in.break_allowed, broken, toggle(broken, pm::Break{.view = v, .first = std::nullopt})),
      draw("layout-grid", text("Vues standard", "Standard views"),
           text("Face, vues projetees et isometrique, a l'echelle de la feuille",
                "Front, projected and isometric views, scaled to the sheet"),
           exists, false, dc::Standard{})};
  // Without a selected view the view tools push nothing: they are greyed, and a greyed tool never pushes.
  out.push_back(std::move(create));

  RibbonGroup modify{.title = text("Modifier", "Modify")};
  // One command serves both a view and an annotation, so either selection enables the tool.
  modify.tools = {draw("trash-2", text("Supprimer", "Delete"),
                       text("Supprimer la vue ou l'annotation selectionnee", "Delete the selected view or annotation"),
                       view.has_value() || in.annotation_selected, false, dc::RemoveView{})};
  out.push_back(std::move(modify));

  RibbonGroup dims{.title = text("Cotes", "Dimensions")};
  const bool dim = is(std::type_identity<pm::Dimension>{});
  // Lit while a dimension is being placed, and a click then ends it. It needs a drawing but no
  // selected view, since the elements are picked during the placement.
  dims.tools = {draw("ruler", text("Cote", "Dimension"),
                     text("Cote associative : arete (longueur), deux elements (distance, angle), cercle (diametre)",
                          "Associative dimension: edge (length), two elements (distance, angle), circle (diameter)"),
                     exists, dim, toggle(dim, pm::Dimension{}))};
  out.push_back(std::move(dims));

  // The lit state and the toggle are computed from the same test, so a lit note button always
  // cancels and an unlit one always starts. The target starts empty and is left to the placement.
  const auto note = [&](std::string_view icon, std::string label, std::string hint, NoteKind k) {
    const bool active = note_pending(k);
    return draw(icon, std::move(label), std::move(hint), exists, active, toggle(active, pm::Note{.kind = k, .target = std::nullopt}));
  };
  RibbonGroup texts{.title = text("Texte", "Text")};
  texts.tools = {note("type", text("Texte", "Text"), text("Texte libre pose sur la feuille", "Free text on the sheet"),
                      NoteKind::Text),
                 note("message-square", text("Repere", "Leader"),
                      text("Note avec ligne de repere vers une arete", "Note with a leader to an edge"), NoteKind::Leader)};
  out.push_back(std::move(texts));

  RibbonGroup symbols{.title = text("Symboles", "Symbols")};
  // Symbols are notes of other kinds, so they share the placement and the toggle of the text tools
  // and exclude one another: one placement is pending at a time.
  symbols.tools = {
      note("check", text("Etat de surface", "Surface texture"),
           text("Symbole ISO 1302 avec rugosite", "ISO 1302 symbol with roughness"), NoteKind::Surface),
      note("table", text("Tolerance geometrique", "Feature control frame"),
           text("Cadre de tolerance ISO 1101 (caracteristique, valeur, references)",
                "ISO 1101 frame (characteristic, value, datums)"),
           NoteKind::Tolerance),
      note("flag", text("Reference", "Datum"), text("Identificateur de reference (A, B...)", "Datum identifier (A, B...)"),
           NoteKind::Datum)};
  out.push_back(std::move(symbols));

  RibbonGroup geometry{.title = text("Geometrie", "Geometry")};
  const bool mark = is(std::type_identity<pm::CenterMark>{});
  const bool line = is(std::type_identity<pm::CenterLine>{});
  // Both tools pick their geometry in the views after the click, so an existing drawing is enough
  // and no view has to be selected first.
  geometry.tools = {draw("crosshair", text("Repere de centre", "Center mark"),
                         text("Cliquer des cercles des vues pour y poser un repere de centre",
                              "Click circles in the views to add center marks"),
                         exists, mark, toggle(mark, pm::CenterMark{})),
                    draw("separator-horizontal", text("Ligne d'axe", "Center line"),
                         text("Cliquer deux aretes paralleles d'une vue : ligne d'axe a mi-distance",
                              "Click two parallel edges of a view: center line halfway"),
                         exists, line, toggle(line, pm::CenterLine{}))};
  out.push_back(std::move(geometry));

  RibbonGroup tables{.title = text("Tableaux", "Tables")};
  const bool balloon = is(std::type_identity<pm::Balloon>{});
  const bool parts_list = is(std::type_identity<pm::PartsList>{});
  // The list and the single balloon are placed by hand and toggle. The automatic balloons work on
  // the selected view and need one, while renumbering only needs the drawing. The CSV export
  // depends on a table on the sheet and has no hint, so its tooltip is the label alone.
  tables.tools = {
      draw("table-2", text("Nomenclature", "Parts list"),
           text("Cliquer sur la feuille pour y poser la nomenclature (repere, quantite, designation, matiere, masse)",
                "Click on the sheet to place the parts list (item, quantity, description, material, mass)"),
           exists, parts_list, toggle(parts_list, pm::PartsList{})),
      draw("circle-dot", text("Bulle", "Balloon"),
           text("Cliquer une piece dans une vue, puis la position de la bulle",
                "Click a part in a view, then the balloon position"),
           exists, balloon, toggle(balloon, pm::Balloon{})),
      draw("sparkles", text("Bulles automatiques", "Auto balloons"),
           text("Une bulle par piece visible dans la vue selectionnee", "One balloon per part visible in the selected view"),
           view.has_value(), false, dc::AutoBalloons{}),
      draw("list-ordered", text("Renumeroter", "Renumber"),
           text("Numerote les pieces dans l'ordre de lecture des bulles",
                "Numbers the parts in the reading order of the balloons"),
           exists, false, dc::Renumber{}),
      draw("sheet", text("Export CSV", "CSV export"), {}, in.sheet_has_table, false, dc::PartsCsv{})};
  out.push_back(std::move(tables));

  using DF = DrawingFormat;
  RibbonGroup exports{.title = text("Exporter", "Export")};
  // Saving covers the whole document, parts and assemblies included, so it is enabled even without
  // a drawing. The three exports push the same command with a different format and need a drawing.
  exports.tools = {
      draw("save", text("Enregistrer", "Save"),
           text("Enregistrer le document .vxtl : pieces, assemblages et mises en plan (Ctrl S)",
                "Save the .vxtl document: parts, assemblies and drawings (Ctrl S)"),
           true, false, dc::Save{}),
      draw("file-down", "PDF", text("PDF vectoriel, une page par feuille", "Vector PDF, one page per sheet"), exists, false,
           dc::Export{DF::Pdf}),
      draw("file-down", "DXF", text("Feuille courante en DXF (R12)", "Current sheet as DXF (R12)"), exists, false,
           dc::Export{DF::Dxf}),
      draw("file-down", "SVG", text("Feuille courante en SVG", "Current sheet as SVG"), exists, false,
           dc::Export{DF::Svg})};
  out.push_back(std::move(exports));

  RibbonGroup sheets{.title = text("Feuilles", "Sheets")};
  // Adding needs a drawing to add to, while deleting follows a separate flag, because the presence
  // of a sheet is not enough to decide it.
  sheets.tools = {draw("file-plus", text("Nouvelle feuille", "New sheet"), {}, exists, false, dc::AddSheet{}),
                  draw("trash-2", text("Supprimer la feuille", "Delete sheet"), {}, in.sheet_deletable, false,
                       dc::RemoveSheet{})};
  out.push_back(std::move(sheets));
  return out;
}

// Most tools depend either on the assembly existing or on a precise property of the selected
// component. Those properties come ready in the input; nothing is looked up in the document here.
std::vector<RibbonGroup> assembly_ribbon(const AssemblyRibbonInput& in) {
  const bool exists = in.assembly_exists;
  // Takes the application command as it is, since assembly commands are not wrapped in a family of
  // their own like those of simulation or drawing.
  const auto asm_tool = [](std::string_view icon, std::string label, std::string hint, bool enabled, bool active,
                           AppCommand command) {
    RibbonTool t = tool(icon, std::move(label), std::move(command));
    return with(t, std::move(hint), enabled, active);
  };
  std::vector<RibbonGroup> out;

  RibbonMenu insert{.min_width = 220.0f};
  // The same rows as in the Solid ribbon's menu, without its import and export actions; the rows
  // that belong to an assembly are added after them.
  insertable_rows(insert, in.choices);
  insert.rows.push_back(Row{.kind = Row::Kind::Separator});
  insert.rows.push_back(item(text("Nouvelle piece dans l'assemblage", "New part in the assembly"), "file-plus",
                             ac::InsertNewPart{}));
  insert.rows.push_back(item(text("Depuis un fichier (lien)...", "From a file (link)..."), "folder-open", ac::InsertFile{}));

  RibbonGroup components{.title = text("Composants", "Components")};
  // The action is the menu itself, so the whole button opens the drop-down and there is no command
  // for a direct click. Without an assembly the button is greyed, which also keeps the rows out of
  // reach.
  RibbonTool insert_tool{.icon = "folder-open", .label = text("Inserer", "Insert"), .enabled = exists,
                         .action = std::move(insert)};
  components.tools.push_back(std::move(insert_tool));
  components.tools.push_back(asm_tool("copy", text("Dupliquer", "Duplicate"), {}, in.component_selected, false,
                                      ac::Duplicate{}));
  // Needs only an assembly, because the component may be picked after the tool is started. It is
  // lit while a move is in progress.
  components.tools.push_back(asm_tool(
      "move", text("Deplacer", "Move"),
      text("Deplacer et tourner un composant : choisissez-le (avant ou apres), puis tirez les fleches et les anneaux ou "
           "saisissez les valeurs",
           "Move and turn a component: pick it (before or after), then drag the arrows and rings or type the values"),
      exists, in.moving, ac::MoveComponent{}));
  components.tools.push_back(asm_tool(
      "pencil", text("Modifier sur place", "Edit in place"),
      text("Modifier la piece du composant choisi dans l'assemblage, les autres composants autour",
           "Edit the selected component's part in the assembly, with the other components around"),
      in.in_place_target, false, ac::EditInPlace{}));
  // Meant for a part that follows a file; the saving tool below is for one that lives in the
  // assembly. Each has its own flag, so both are greyed when no component is selected.
  components.tools.push_back(asm_tool(
      "unplug", text("Rompre le lien", "Break link"),
      text("La piece du composant choisi devient propre au document (elle ne suit plus son fichier) et ses references "
           "aux autres composants sont figees",
           "The selected component's part becomes local to the document (it no longer follows its file) and its "
           "references to other components are frozen"),
      in.linked_part_selected, false, ac::Unlink{}));
  components.tools.push_back(asm_tool(
      "save", text("Enregistrer la piece", "Save part"),
      text("La piece du composant choisi, creee dans l'assemblage, est enregistree dans son propre fichier : elle "
           "s'ouvre et se modifie sans l'assemblage, qui la suit par un lien",
           "The selected component's part, created in the assembly, is saved to its own file: it opens and is edited "
           "without the assembly, which follows it through a link"),
      in.embedded_part_selected, false, ac::SavePartAs{}));
  components.tools.push_back(asm_tool(
      "rotate-cw", text("Mettre a jour", "Update"),
      text("Relire les elements lies, recalculer toutes les pieces et resoudre l'assemblage",
           "Reread the linked items, recompute every part and solve the assembly"),
      exists, false, ac::UpdateAssembly{}));
  out.push_back(std::move(components));

  RibbonGroup joints{.title = text("Contraintes", "Constraints")};
  // The main part switches the joint mode on or off with one command, and the type is then chosen
  // in the view. The chevron offers the other order, with the type first.
  RibbonTool joint = asm_tool(
      "link", text("Contrainte", "Joint"),
      text("Contrainte entre composants : cliquez une face, une arete, un sommet, un element de construction ou un "
           "repere sur deux composants, puis choisissez le type dans la vue (apercu anime, la coche valide ; Echap pour "
           "sortir). La fleche : choisir le type d'abord",
           "Joint between components: click a face, an edge, a vertex, a construction element or a frame on two "
           "components, then pick the type in the view (animated preview, the check mark confirms; Esc to leave). The "
           "arrow: pick the type first"),
      exists, in.joint_mode, ac::ToggleMating{});
  joint.chevron = true;
  // The id is a fixed text, unlike those of the sketch families, so it stays the same in both
  // languages.
  RibbonMenu kinds{.chevron_hint = text("Types de contrainte", "Joint types"), .chevron_id = "assembly-joint-types"};
  namespace mk = doc::mate_kind;
  // Each entry holds a default value of its kind, which serves both as the command's content and
  // as the model for the comparison below.
  const std::tuple<doc::MateKind, const char*, const char*> mates[] = {
      {mk::Coincident{}, "Coincidence", "Coincident"}, {mk::Align{}, "Alignement", "Align"},
      {mk::Coaxial{}, "Coaxialite", "Coaxial"},        {mk::Distance{}, "Distance", "Distance"},
      {mk::Angle{}, "Angle", "Angle"},                  {mk::Parallel{}, "Parallele", "Parallel"},
      {mk::Perpendicular{}, "Perpendiculaire", "Perpendicular"}, {mk::Tangent{}, "Tangence", "Tangent"}};
  for (const auto& [k, fr, en] : mates) {
    // Compares which alternative is held and ignores its values: a distance joint of any length
    // ticks the Distance row. Without a chosen kind no row is ticked.
    const bool current = in.joint_kind && in.joint_kind->index() == k.index();
    // The names go through the model's translation and not the interface's, unlike the other
    // labels here. The rows are greyed with the button when there is no assembly.
    kinds.rows.push_back(item(std::string(i18n::model(fr, en)), current ? "check" : "link", ac::MateWith{k}, exists));
  }
  // Attached only once the rows are complete, since the menu is moved and left empty of use
  // afterwards.
  joint.variants = std::move(kinds);
  joints.tools.push_back(std::move(joint));
  // Lit while the frames are shown. The command carries no state, so the same click shows and
  // hides them.
  joints.tools.push_back(asm_tool(
      "axis-3d", text("Reperes", "Frames"),
      text("Affiche le repere de l'assemblage et celui de chaque piece (point = repere entier, axes X / Y / Z, plans) ; "
           "en mode Contrainte, ils se choisissent comme les autres elements",
           "Shows the assembly frame and each part's frame (point = whole frame, X / Y / Z axes, planes); in Joint mode "
           "they are picked like other elements"),
      exists, in.frames_shown, ac::ToggleFrames{}));
  joints.tools.push_back(asm_tool(
      "link", text("Pieces liees", "Linked parts"),
      text("Surligne dans la vue les pieces liees a un fichier ; les autres sont incluses dans l'assemblage et "
           "enregistrees avec lui. Dans l'arbre : maillon = liee, formes = incluse",
           "Highlights in the view the parts linked to a file; the others are included in the assembly and saved with "
           "it. In the tree: chain link = linked, shapes = included"),
      exists, in.links_shown, ac::ToggleLinks{}));
  // Never enabled, so its command is never pushed.
  joints.tools.push_back(asm_tool("group", text("Grouper", "Group"),
                                  text("Groupes de composants : a venir", "Component groups: to come"), false, false,
                                  ac::ToggleFrames{}));
  out.push_back(std::move(joints));

  RibbonGroup inspect{.title = text("Inspecter", "Inspect")};
  // Measuring needs an assembly, whereas the interference check and the properties are offered
  // without that condition. The properties tool is never lit and has no hint.
  inspect.tools = {
      asm_tool("ruler", text("Mesurer", "Measure"),
               text("Position : cliquez un sommet, un point de construction ou un cercle (son centre) ; coordonnees dans "
                    "le repere choisi (inspecteur)",
                    "Position: click a vertex, a construction point or a circle (its center); coordinates in the chosen "
                    "frame (inspector)"),
               exists, in.probe_on, ac::ToggleProbe{}),
      asm_tool("triangle-alert", "Interference",
               text("Volumes communs entre composants (composants concernes en surbrillance)",
                    "Common volumes between components (involved components highlighted)"),
               true, in.interference_shown, ac::Interference{}),
      asm_tool("sigma", text("Proprietes", "Properties"), {}, true, false, ac::Properties{})};
  out.push_back(std::move(inspect));
  return out;
}

// Takes no input, so only the language changes the result: no tool is lit or greyed according to
// the form or its selection.
std::vector<RibbonGroup> form_ribbon() {
  // The tools are the buttons and the menu is the drop-down on the title, usually longer. The two
  // flags each add a special button ahead of the tools, because these do not push a form tool and
  // do not fit in the list.
  struct FormGroup {
    std::string_view fr, en;
    bool sketch, display;
    std::vector<FT> tools, menu;
  };
  std::vector<FT> create_menu, modify_menu, symmetry_menu;
  // Relies on the order of the enumeration: everything declared from Box to Loft, both included,
  // goes into the menu. A tool inserted between the two appears by itself, and moving either end
  // changes the menu.
  for (int k = static_cast<int>(FT::Box); k <= static_cast<int>(FT::Loft); ++k) create_menu.push_back(static_cast<FT>(k));
  // Same rule from EditForm to Delete, so a modifying tool has to be declared within these bounds
  // to be listed.
  for (int k = static_cast<int>(FT::EditForm); k <= static_cast<int>(FT::Delete); ++k)
    modify_menu.push_back(static_cast<FT>(k));
  for (int k = static_cast<int>(FT::MirrorInternal); k <= static_cast<int>(FT::IsolateSymmetry); ++k)
    symmetry_menu.push_back(static_cast<FT>(k));
  // The buttons are a short choice from the menus: the Select group shows three tools while its
  // menu lists ten. The three menus made from ranges are copied in, and those written here by hand
  // do not follow the enumeration.
  const std::vector<FormGroup> groups{
      {"Creer", "Create", true, false,
       {FT::Box, FT::Plane, FT::Cylinder, FT::Sphere, FT::Quadball, FT::Face, FT::Extrude}, create_menu},
      {"Modifier", "Modify", false, false,
       {FT::EditForm, FT::InsertEdge, FT::Subdivide, FT::FillHole, FT::Crease, FT::Thicken}, modify_menu},
      {"Symetrie", "Symmetry", false, false, {FT::MirrorInternal, FT::CircularInternal, FT::ClearSymmetry}, symmetry_menu},
      {"Utilitaires", "Utilities", false, true, {FT::Repair, FT::MakeUniform}, {FT::Repair, FT::MakeUniform}},
      {"Selectionner", "Select", false, false, {FT::SelectLoop, FT::SelectRing, FT::Grow},
       {FT::SelectLoop, FT::SelectRing, FT::LoopGrow, FT::RingGrow, FT::Grow, FT::Shrink, FT::SelectAll,
        FT::SelectInvert, FT::SelectBoundary, FT::SelectNonManifold}}};
  std::vector<RibbonGroup> out;
  for (const FormGroup& g : groups) {
    RibbonGroup group{.title = text(g.fr, g.en), .menu = form_tools_menu(g.menu)};
    if (g.sketch) {
      // Pushed before the form tools so that it comes first in its group.
      group.tools.push_back(tool("pencil-ruler", text("Esquisse", "Sketch"), ac::FormSketch{}));
      with(group.tools.back(), text("Nouvelle esquisse : la forme est gardee, puis rouverte a la fin de l'esquisse",
                                    "New sketch: the form is kept, then reopened when the sketch is finished"));
    }
    if (g.display) {
      // The drop-down has no tick on the mode in use, since no state reaches this builder. Each
      // row pushes its display mode directly.
      RibbonMenu modes{.min_width = 170.0f};
      using DM = doc::FormDisplayMode;
      for (auto [m, fr, en] : {std::tuple{DM::Box, "Mode boite", "Box mode"},
                               std::tuple{DM::Frame, "Cadre de controle", "Control frame"},
                               std::tuple{DM::Smooth, "Mode lisse", "Smooth mode"}})
        modes.rows.push_back(item(text(fr, en), "eye", ac::FormDisplay{m}));
      group.tools.push_back(RibbonTool{.icon = "eye", .label = text("Affichage", "Display"), .action = std::move(modes)});
    }
    for (FT t : g.tools) {
      group.tools.push_back(tool(form_tool_icon(t), std::string(form_tool_name(t)), ac::Form{t}));
      // Passes only the hint, so the tool keeps the enabled and inactive state. The text is
      // copied, which frees the ribbon from the table it came from.
      with(group.tools.back(), std::string(form_tool_hint(t)));
    }
    out.push_back(std::move(group));
  }
  return out;
}

}  // namespace vx::app
