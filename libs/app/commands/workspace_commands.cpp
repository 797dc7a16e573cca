/*
 * Builds the tool lists of the workspace tabs: for a tab and an edit mode it yields the entries
 * (command, icon, label, short label, hint, group, enabled state) or nothing when the tab has no
 * list in that mode. Control runs in two steps: command_list_inputs reads the application state
 * into a small CommandListInputs value, then workspace_commands picks a builder from that value
 * alone and never looks at AppState again. The flags array in between has no fixed meaning: the
 * Solid and Surface builders and the assembly builder read the same slots differently, so the code
 * that fills a slot and the builder that reads it must change together. Labels and hints are
 * resolved through i18n::ui while a list is built, so a list stays in the language it was built
 * in.
 */
#include "app/commands/workspace_commands.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <utility>

#include "app/assembly/in_place.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/commands/creation_names.hpp"
#include "app/documents/links.hpp"
#include "app/form/tool_table.hpp"
#include "app/selection/selection.hpp"
#include "app/sketch/sketch_tools.hpp"
#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

namespace ac = app_command;
namespace sc = simulation_command;
using FT = doc::FeatureTool;
using ST = doc::SurfaceTool;
using CT = ConstructionTool;

// Group numbers stored in the entries. They do not describe the position in a list:
// appearance_tool_entries, for example, goes Modify, Inspect, Create and back to Inspect, so a
// reader of the list must not assume that the groups come sorted or in one run.
constexpr std::uint8_t kCreate = 0, kModify = 1, kConstruct = 2, kInsert = 3, kInspect = 4;

// An entry whose label is already in the language of the moment.
ToolEntry& add_named(std::vector<ToolEntry>& out, AppCommand command, std::string_view icon, std::string_view label,
                     std::uint8_t group) {
  // The label is copied into a string here, so the caller's view need not outlive the call.
  out.push_back(tool_entry(std::move(command), icon, std::string(label), group));
  // The reference points into the vector and is good only until the next entry is added, since
  // push_back may move the storage. Callers therefore finish with an entry (hint, short label, id,
  // enabled) before they add another.
  return out.back();
}

// Takes both languages and keeps one: the choice is made at this call. After a change of language
// the entries must be built again.
ToolEntry& add(std::vector<ToolEntry>& out, AppCommand command, std::string_view icon, std::string_view fr,
               std::string_view en, std::uint8_t group) {
  return add_named(out, std::move(command), icon, i18n::ui(fr, en), group);
}

// The entry is moved into the by-value parameter of with_short_label and the result is assigned
// back to the same element, so the reference returned is still the one in the list and calls can
// be nested: shorten(add(...)), overlay(shorten(...)). The full label is left as it was.
ToolEntry& shorten(ToolEntry& entry, std::string_view fr, std::string_view en) {
  entry = with_short_label(std::move(entry), std::string(i18n::ui(fr, en)));
  return entry;
}

// Replaces the description, so the last call wins.
ToolEntry& hint(ToolEntry& entry, std::string_view fr, std::string_view en) {
  entry.description = i18n::ui(fr, en);
  return entry;
}

// A second icon painted over the first in the accent colour.
ToolEntry& overlay(ToolEntry& entry, std::string_view icon) {
  entry.overlay = icon;
  return entry;
}

// These three are defined further down, after the icon and name functions they call. Reopened
// unnamed namespaces of one source file are the same namespace, which is why the later definitions
// match these declarations.
ToolEntry& add_sketch(std::vector<ToolEntry>& out, Sketch2dTool tool, std::uint8_t group);
ToolEntry& add_form(std::vector<ToolEntry>& out, doc::FormTool tool, std::uint8_t group);
ToolEntry& add_tool3(std::vector<ToolEntry>& out, doc::Sketch3dTool tool, std::uint8_t group);

}  // namespace

namespace {

// The views refer to string literals, so a ToolText can be returned by value and its members used
// after it is gone. Both languages are carried and the caller chooses.
struct ToolText {
  std::string_view icon, fr, en;
};

// The icon of each sketch tool and the glyph painted over it (empty when none).
std::pair<std::string_view, std::string_view> sketch_icon(Sketch2dTool tool) {
  using T = Sketch2dTool;
  // There is no default label, so a compiler that warns about unhandled enumerators will point
  // here when a tool is added. The return after the switch serves values outside the enumerators.
  switch (tool) {
    case T::Select: return {"crosshair", {}};
    case T::Point: return {"crosshair", {}};
    case T::Line: return {"line", {}};
    case T::Polyline: return {"line", {}};
    case T::MidLine: return {"line", {}};
    case T::Rectangle: return {"square", {}};
    case T::Rect3: return {"square", {}};
    case T::RectCenter: return {"square", {}};
    case T::Circle: return {"circle-dot", {}};
    case T::Circle2: return {"circle-dot", {}};
    case T::Circle3: return {"circle-dot", {}};
    case T::CircleTan2: return {"circle-dot", {}};
    case T::CircleTan3: return {"circle-dot", {}};
    case T::Arc: return {"rotate-cw", {}};
    case T::Arc3: return {"rotate-cw", {}};
    case T::ArcTangent: return {"rotate-cw", {}};
    case T::Polygon: return {"polygon", {}};
    case T::Slot: return {"slot", {}};
    case T::Ellipse: return {"ellipse", {}};
    case T::Conic: return {"rotate-cw", {}};
    case T::Spline: return {"waves", {}};
    case T::ControlSpline: return {"waves", {}};
    case T::Text: return {"type", {}};
    case T::Dimension: return {"ruler", {}};
    case T::Trim: return {"scissors", {}};
    case T::Extend: return {"move-horizontal", {}};
    // Two layers: the first is the base icon, the second is what add_sketch puts in the overlay.
    // Here "-a" is the base, whereas for Blend and Offset "-b" is the base and "-a" goes on top.
    case T::Break: return {"g/brk-a", "g/brk-b"};
    case T::Project: return {"download", {}};
    case T::Intersect: return {"merge", {}};
    case T::Mirror: return {"align-center-horizontal", {}};
    case T::CircularPattern: return {"rotate-ccw-square", {}};
    case T::Scale: return {"zoom-in", {}};
    case T::Blend: return {"g/blend-b", "g/blend-a"};
    case T::Fillet: return {"fillet", {}};
    case T::Chamfer: return {"chamfer", {}};
    case T::Offset: return {"g/offset-b", "g/offset-a"};
    case T::Move: return {"copy", {}};
    case T::RectPattern: return {"layout-grid", {}};
  }
  return {"crosshair", {}};
}

// One table for icon and names, so that sketch3d_tool_icon and sketch3d_tool_name cannot disagree
// on a tool. The fallback after the switch repeats the Select row.
ToolText sketch3d_text(doc::Sketch3dTool tool) {
  using T = doc::Sketch3dTool;
  switch (tool) {
    case T::Select: return {"crosshair", "Selection", "Select"};
    case T::Point: return {"circle-dot", "Point", "Point"};
    case T::Line: return {"line", "Ligne", "Line"};
    case T::Arc: return {"rotate-cw", "Arc 3 points", "3-point arc"};
    case T::Spline: return {"waves", "Spline", "Spline"};
    case T::Circle: return {"circle-dot", "Cercle centre", "Center circle"};
    case T::Circle3: return {"circle-gauge", "Cercle 3 points", "3-point circle"};
    case T::Rectangle: return {"square", "Rectangle 2 points", "2-point rectangle"};
    case T::RectCenter: return {"frame", "Rectangle centre", "Center rectangle"};
    case T::Rect3: return {"rectangle-vertical", "Rectangle 3 points", "3-point rectangle"};
    case T::Helix: return {"coil", "Helice", "Helix"};
    case T::Fillet: return {"fillet", "Conge", "Fillet"};
    case T::Chamfer: return {"chamfer", "Chanfrein", "Chamfer"};
    case T::Dimension: return {"ruler", "Cote", "Dimension"};
    case T::Include: return {"arrow-down-to-line", "Inclure", "Include"};
    case T::Project: return {"download", "Projeter", "Project"};
    case T::Intersect: return {"merge", "Intersection", "Intersect"};
    case T::Measure: return {"gauge", "Mesurer", "Measure"};
  }
  return {"crosshair", "Selection", "Select"};
}

// A row is found by position, not by its code: the enum value is the index. Rows must therefore
// stay in enum order, and kGlyphNames must follow the same order, first the relation rows and then
// the dimension rows.
struct GlyphRow {
  std::string_view code;
  std::string_view title_fr, title_en, needs_fr, needs_en;
};

// By `RelationKind`.
constexpr GlyphRow kRelationGlyphs[] = {
    {"hv", "Horizontale / verticale", "Horizontal / vertical", "Une ligne ou deux points (selon l'orientation)",
     "A line or two points (by orientation)"},
    {"coi", "Coincidence", "Coincident", "Deux points, ou un point et une courbe",
     "Two points, or a point and a curve"},
    {"tan", "Tangente", "Tangent", "Un cercle et une ligne, ou deux cercles", "A circle and a line, or two circles"},
    {"eq", "Egale", "Equal", "Deux lignes ou deux cercles", "Two lines or two circles"},
    {"par", "Parallele", "Parallel", "Deux lignes", "Two lines"},
    {"perp", "Perpendiculaire", "Perpendicular", "Deux lignes", "Two lines"},
    {"fix", "Fixe / libre", "Fix / unfix", "Des points ou des lignes", "Points or lines"},
    {"mid", "Milieu", "Midpoint", "Un point et une ligne", "A point and a line"},
    {"conc", "Concentrique", "Concentric", "Deux cercles, ou un point et un cercle",
     "Two circles, or a point and a circle"},
    {"col", "Colineaire", "Collinear", "Deux lignes", "Two lines"},
    {"sym", "Symetrie", "Symmetry", "Deux points et une ligne (axe)", "Two points and a line (axis)"},
};

// By `DimensionTool`.
constexpr GlyphRow kDimensionGlyphs[] = {
    {"len", "Longueur", "Length", "Un segment", "A line"},
    {"dist", "Distance", "Distance", "Deux points", "Two points"},
    {"ptl", "Distance point-droite", "Point-line distance", "Un point et un segment", "A point and a line"},
    {"ll", "Distance entre droites", "Line-line distance", "Deux segments paralleles", "Two parallel lines"},
    {"ang", "Angle", "Angle", "Deux segments, ou un segment (angle avec l'axe X)",
     "Two lines, or one line (angle to the X axis)"},
    {"rad", "Rayon", "Radius", "Un arc ou un cercle", "An arc or a circle"},
    {"dia", "Diametre", "Diameter", "Un cercle", "A circle"},
    {"ref", "Cote de reference", "Reference dimension", "Une cote selectionnee : bascule pilotante / reference",
     "A selected dimension: toggles driving / reference"},
};

// The glyph layers of a row: "g/" code "-a" and "-b", names the icon table holds.
constexpr std::string_view kGlyphNames[][2] = {
    {"g/hv-a", "g/hv-b"},     {"g/coi-a", "g/coi-b"},   {"g/tan-a", "g/tan-b"}, {"g/eq-a", "g/eq-b"},
    {"g/par-a", "g/par-b"},   {"g/perp-a", "g/perp-b"}, {"g/fix-a", "g/fix-b"}, {"g/mid-a", "g/mid-b"},
    {"g/conc-a", "g/conc-b"}, {"g/col-a", "g/col-b"},   {"g/sym-a", "g/sym-b"}, {"g/len-a", "g/len-b"},
    {"g/dist-a", "g/dist-b"}, {"g/ptl-a", "g/ptl-b"},   {"g/ll-a", "g/ll-b"},   {"g/ang-a", "g/ang-b"},
    {"g/rad-a", "g/rad-b"},   {"g/dia-a", "g/dia-b"},   {"g/ref-a", "g/ref-b"},
};

// `names` is the row's index in kGlyphNames, passed apart from the row because one name table
// serves both glyph tables. The result keeps both languages, so the choice is left to whoever
// shows the glyph.
GlyphText glyph_text(const GlyphRow& row, std::size_t names) {
  return {kGlyphNames[names][0], kGlyphNames[names][1], {row.title_fr, row.title_en}, {row.needs_fr, row.needs_en}};
}

}  // namespace

std::pair<std::string_view, std::string_view> sketch_tool_icon(Sketch2dTool tool) { return sketch_icon(tool); }
std::string_view sketch3d_tool_icon(doc::Sketch3dTool tool) { return sketch3d_text(tool).icon; }
// Returning a view is possible although `t` is local, because its views refer to literals and not
// to storage inside `t`.
std::string_view sketch3d_tool_name(doc::Sketch3dTool tool) {
  const ToolText t = sketch3d_text(tool);
  return i18n::ui(t.fr, t.en);
}
// The kind indexes both tables directly, with no range test: its value must lie in 0 to 10, for
// the 11 relation rows. A new relation needs a row in kRelationGlyphs and a pair at the same index
// in kGlyphNames, ahead of the "len" pair.
GlyphText relation_glyph(RelationKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return glyph_text(kRelationGlyphs[i], i);
}
// The dimension pairs start after the relation pairs, hence the offset. Example: value 4 takes the
// "ang" row, and 11 + 4 = 15 takes the pair "g/ang-a", "g/ang-b". The offset is computed from the
// relation table, so it follows when a relation is added there.
GlyphText dimension_glyph(DimensionTool kind) {
  const auto i = static_cast<std::size_t>(kind);
  return glyph_text(kDimensionGlyphs[i], std::size(kRelationGlyphs) + i);
}

// Sweep leaves the switch and shares the final return with values outside the enumerators. Icons
// are not unique, so they cannot identify a tool: Thread shows the same one as Coil, and Rib the
// same one as Thicken.
std::string_view feature_tool_icon(FT tool) {
  switch (tool) {
    case FT::Sweep: break;
    case FT::Loft: return "loft";
    case FT::Pipe: return "pipe";
    case FT::Coil: return "coil";
    case FT::Hole: return "hole";
    case FT::Thicken: return "thicken";
    case FT::PressPull: return "press-pull";
    case FT::Draft: return "draft";
    case FT::Split: return "split";
    case FT::Scale: return "scale";
    case FT::Move: return "move";
    case FT::Mirror: return "mirror";
    case FT::RectangularPattern: return "pattern-rect";
    case FT::CircularPattern: return "pattern-circ";
    case FT::PathPattern: return "waypoints";
    case FT::Thread: return "coil";
    case FT::Rib: return "thicken";
    case FT::Web: return "grid-3x3";
    case FT::Emboss: return "type";
  }
  return "sweep";
}

// Returns both languages as (French, English). The text says what the tool needs; it does not look
// at the selection, so it reads the same whether or not the need is met.
std::pair<std::string_view, std::string_view> feature_tool_hint(FT tool) {
  switch (tool) {
    case FT::Sweep:
      return {"Balayage : il faut une esquisse de profil et une esquisse de trajectoire",
              "Sweep: a profile sketch and a path sketch are required"};
    case FT::Loft:
      return {"Lissage : il faut au moins deux esquisses de section",
              "Loft: at least two section sketches are required"};
    case FT::Pipe:
      return {"Tuyau : il faut une esquisse ou des aretes de trajectoire",
              "Pipe: a path sketch or path edges are required"};
    case FT::Hole:
      return {"Percage : points d'une esquisse, points de construction ou sommets",
              "Hole: sketch points, construction points or vertices"};
    // A coil is a body of its own about its axis: it needs none before it.
    case FT::Coil:
      return {"Spire : choisissez un axe, une arete droite ou une face cylindrique",
              "Coil: pick an axis, a straight edge or a cylindrical face"};
    case FT::Thicken:
    case FT::Draft: return {"Selectionnez d'abord une ou plusieurs faces", "Select one or more faces first"};
    case FT::PressPull:
      return {"Appuyer/tirer : selectionnez une face, une arete ou une esquisse",
              "Press pull: select a face, an edge or a sketch"};
    case FT::PathPattern:
      return {"Reseau sur trajectoire : il faut un corps et une esquisse ou une arete",
              "Pattern on path: a body and a sketch or an edge are required"};
    // Shown as the tool's tooltip whatever is selected: it says what the tool takes, not that it is missing.
    case FT::Thread: return {"Filetage : sur une face cylindrique", "Thread: on a cylindrical face"};
    case FT::Rib:
      return {"Nervure : il faut un corps et une esquisse ouverte (ligne)",
              "Rib: a body and an open sketch (line) are required"};
    case FT::Web:
      return {"Ame : il faut un corps et une esquisse de courbes ouvertes",
              "Web: a body and a sketch of open curves are required"};
    case FT::Emboss:
      return {"Il faut une esquisse de profils fermes et une face du corps",
              "A sketch of closed profiles and a face of the body are required"};
    // Reached by Split, Scale, Move, Mirror and the rectangular and circular patterns, which all
    // work on an existing body. Because of this default, a new tool gets this text without any
    // compiler warning; give it a case if it needs something else.
    default: return {"Il faut d'abord un corps", "A body is required first"};
  }
}

namespace {

// The label is passed through add_named and not add, because feature_tool_name returns a single
// text and not a pair of languages.
ToolEntry& solid_tool(std::vector<ToolEntry>& out, FT tool, std::uint8_t group) {
  return add_named(out, ac::Solid{tool}, feature_tool_icon(tool), feature_tool_name(tool), group);
}

// Same entry with the tool's own requirement as description. solid_entries uses the plain
// solid_tool where it sets a shorter hint itself (press pull) or leaves the hint out (the patterns
// and the mirror).
ToolEntry& solid_tool_with_need(std::vector<ToolEntry>& out, FT tool, std::uint8_t group) {
  const auto [fr, en] = feature_tool_hint(tool);
  return hint(solid_tool(out, tool, group), fr, en);
}

}  // namespace

namespace {

// The menu icon of a surface tool and what it needs; its name is the creation name.
struct SurfaceText {
  std::string_view icon, need_fr, need_en;
};

// The single source for icon and need: the menu entries here and the public surface_op_icon and
// surface_op_hint all read it, so they cannot drift apart.
SurfaceText surface_tool_text(ST tool) {
  // Texts shared by several cases. The arrays behind these views are literals, so the views
  // returned stay valid after the function ends.
  constexpr std::string_view faces_fr = "Selectionnez des faces", faces_en = "Select faces";
  constexpr std::string_view surface_fr = "Il faut d'abord une surface",
                             surface_en = "A surface body is required first";
  switch (tool) {
    // Extrude takes the return after the switch, which also serves values outside the enumerators.
    // That text is the same need as for Revolve, with another icon.
    case ST::Extrude: break;
    case ST::Revolve:
      return {"rotate-cw", "Il faut une esquisse (courbes ouvertes ou fermees)",
              "A sketch (open or closed curves) is required"};
    case ST::Sweep:
      return {"sweep", "Il faut une esquisse de profil et une esquisse de trajectoire",
              "A profile sketch and a path sketch are required"};
    case ST::Loft:
      return {"loft", "Il faut au moins deux esquisses de section", "At least two section sketches are required"};
    case ST::Patch:
      return {"patch",
              "Aretes formant un contour (avant ou apres le clic, fenetre ouverte), ou esquisse fermee choisie dans "
              "le navigateur",
              "Edges forming a loop (before or after the click, window open), or a closed sketch picked in the "
              "browser"};
    case ST::Ruled: return {"ruled", "Selectionnez des aretes", "Select edges"};
    case ST::Offset: return {"surface-offset", faces_fr, faces_en};
    case ST::Extract: return {"copy", faces_fr, faces_en};
    case ST::Trim: return {"trim", surface_fr, surface_en};
    case ST::Untrim: return {"untrim", faces_fr, faces_en};
    case ST::Extend: return {"extend", faces_fr, faces_en};
    case ST::Stitch: return {"stitch", surface_fr, surface_en};
    case ST::Unstitch:
      return {"unstitch",
              "Choisir les corps solides ou surfaciques a decoudre, avant ou apres le clic (fenetre ouverte)",
              "Pick the solid or surface bodies to unstitch, before or after the click (window open)"};
    case ST::Reverse: return {"reverse-normal", faces_fr, faces_en};
    case ST::Split:
      return {"split", "Il faut une surface ; choisir les corps surfaciques et un plan (ou une face plane)",
              "A surface body is required; pick surface bodies and a plane (or a planar face)"};
    case ST::Mirror:
      return {"mirror",
              "Il faut une surface ; choisir les corps surfaciques a copier (tous sinon) et le plan de symetrie",
              "A surface body is required; pick the surface bodies to copy (all otherwise) and the mirror plane"};
    case ST::Remove:
      return {"trash-2", "Choisir des surfaces ou des corps surfaciques (vue ou navigateur)",
              "Pick surfaces or surface bodies (view or browser)"};
    case ST::ExtendEdge:
      return {"extend",
              "Choisir des aretes de bord d'une surface (avant ou apres le clic) : la surface est prolongee en "
              "tangence, la fleche regle la longueur",
              "Pick boundary edges of a surface (before or after the click): the surface is extended tangentially, "
              "the arrow sets the length"};
  }
  return {"arrow-up", "Il faut une esquisse (courbes ouvertes ou fermees)",
          "A sketch (open or closed curves) is required"};
}

}  // namespace

std::string_view surface_op_icon(doc::SurfaceTool tool) { return surface_tool_text(tool).icon; }

std::pair<std::string_view, std::string_view> surface_op_hint(doc::SurfaceTool tool) {
  const SurfaceText t = surface_tool_text(tool);
  return {t.need_fr, t.need_en};
}

namespace {

// Unlike the solid helpers this returns nothing, so no caller adjusts a surface entry afterwards:
// the enabled state stays as tool_entry made it, and the need is told through the description
// only.
void surface_tool(std::vector<ToolEntry>& out, ST tool, std::uint8_t group) {
  const SurfaceText t = surface_tool_text(tool);
  hint(add_named(out, ac::Surface{tool}, t.icon, surface_op_name(tool), group), t.need_fr, t.need_en);
}

// The construction, insert and inspect groups that end the solid and surface lists and make the
// inspect list.
void common_tail(std::vector<ToolEntry>& out) {
  // An initializer_list does not own its elements. The arrays behind `kinds` live as long as
  // `runs`, because the lists are written directly in its initializer; a Run copied out of this
  // function would be left with a dangling list.
  struct Run {
    std::initializer_list<CT> kinds;
    std::string_view icon, hint_fr, hint_en;
  };
  // The order of the runs and of the kinds inside them is the order of the menu: 8 planes, 6 axes,
  // 9 points and 1 coordinate system, 24 entries in all. A run shares one icon and one family word
  // as hint, while the label names the exact kind. A construction kind missing here does not
  // appear in the lists.
  const Run runs[] = {
      {{CT::OffsetPlane, CT::AnglePlane, CT::TangentPlane, CT::MidPlane, CT::TwoEdgesPlane, CT::ThreePointsPlane,
        CT::TangentAtPointPlane, CT::PathPlane},
       "square",
       "Plan",
       "Plane"},
      {{CT::CylinderAxis, CT::PerpendicularAtPoint, CT::TwoPlanesAxis, CT::TwoPointsAxis, CT::EdgeAxis,
        CT::PerpendicularToFace},
       "minus",
       "Axe",
       "Axis"},
      {{CT::CoordinatesPoint, CT::PlanePoint, CT::FacePoint, CT::VertexPoint, CT::TwoEdgesPoint, CT::ThreePlanesPoint,
        CT::CenterPoint, CT::EdgePlanePoint, CT::PathPoint},
       "crosshair",
       "Point",
       "Point"},
      {{CT::CoordinateSystem}, "axis-3d", "Repere", "Frame"},
  };
  // The hint is set before the next entry is added, as the reference from add_named requires.
  for (const Run& run : runs)
    for (CT kind : run.kinds)
      hint(add_named(out, ac::Construct{kind}, run.icon, construction_kind_name(kind), kConstruct), run.hint_fr,
           run.hint_en);
  // From here on the entries take no input from the state, which is what lets the Solid, Surface
  // and Inspect tabs end with the same tail.
  add(out, ac::ImportFeature{}, "download", "Importer dans la piece", "Import into the part", kInsert);
  add(out, ac::ImportDocument{}, "folder-open", "Importer un document", "Import a document", kInsert);
  add(out, ac::Parameters{}, "square-function", "Parametres", "Parameters", kInsert);
  add(out, ac::Measure{}, "ruler", "Mesurer", "Measure", kInspect);
  add(out, ac::Section{}, "scissors", "Coupe", "Section", kInspect);
  // The two analyses are one command type with a different kind as payload, so the payload is what
  // tells the entries apart when they run.
  add(out, ac::Analysis{AnalysisKind::Draft}, "layout-panel-top", "Depouille", "Draft analysis", kInspect);
  add(out, ac::Analysis{AnalysisKind::Curvature}, "waves", "Courbure", "Curvature", kInspect);
  add(out, ac::Properties{}, "sigma", "Proprietes", "Properties", kInspect);
}

// Returns null when the active index is past the end of the parts, for example with an empty
// document. has_sketch and support_selected both accept that null.
const doc::Part* part_of(const AppState& app) {
  const std::size_t i = active_part(app);
  return i < app.document->parts.size() ? &app.document->parts[i] : nullptr;
}

// Looks for a sketch feature by the kind it holds and stops at the first. It does not check that
// the sketch has a usable profile: a part with one empty sketch already counts.
bool has_sketch(const doc::Part* part) {
  return part && std::any_of(part->features.begin(), part->features.end(), [](const doc::Feature& f) {
           return std::holds_alternative<doc::feature_kind::Sketch>(f.kind);
         });
}

// External geometry is tested first because its place in the variant says nothing about its shape:
// it may hold a plane or something else. For the others the index decides, 0 to 7 being planes and
// 8 or more not, so an alternative inserted among the first eight, or a plane added after them,
// changes the answer.
bool plane_construction(const doc::Construction& c) {
  if (const auto* external = std::get_if<doc::construction::External>(&c))
    return std::holds_alternative<doc::external_geometry::Plane>(external->value.geometry);
  // The eight plane constructions come first.
  return c.index() < 8;
}

// A face of the view, a construction plane of the tree or a base plane: a place to sketch on.
bool support_selected(const AppState& app, const doc::Part* part) {
  // Picked faces are asked for only when the part has been evaluated. No flatness test is made
  // here: a picked face is enough to count as a support.
  if (app.evaluation && !picked_face_refs(app).empty()) return true;
  // Tested before the part, so a chosen base plane counts even when there is no active part.
  if (app.commands.sketch_plane) return true;
  if (part == nullptr || !app.selected_feature) return false;
  // The selected id may name no feature of this part, or a feature that is not a construction.
  // Both cases give a null `c` and the answer false; a selected axis or point is refused by
  // plane_construction.
  const doc::Feature* f = doc::find_feature(*part, *app.selected_feature);
  const auto* c = f ? std::get_if<doc::feature_kind::Construction>(&f->kind) : nullptr;
  return c && plane_construction(c->value);
}

}  // namespace

// The starting shapes with their default sizes, in the order the menu shows them. Both names are
// kept so that the list builder can choose the language; solid_entries also derives each entry's
// id from the chosen name.
std::vector<NamedPrimitive> default_primitives() {
  using P = doc::Primitive;
  return {{P{doc::primitive::Box{20.0, 20.0, 10.0}}, "Boite", "Box"},
          {P{doc::primitive::Cylinder{6.0, 20.0}}, "Cylindre", "Cylinder"},
          {P{doc::primitive::Sphere{8.0}}, "Sphere", "Sphere"},
          {P{doc::primitive::Cone{8.0, 0.0, 20.0}}, "Cone", "Cone"},
          {P{doc::primitive::Torus{12.0, 4.0}}, "Tore", "Torus"}};
}

// This and sketch_plane_selected use the very tests that fill the flags of the lists, so a caller
// asking here gets the same answer as the menu.
bool active_part_has_sketch(const AppState& app) { return has_sketch(part_of(app)); }

bool sketch_plane_selected(const AppState& app) { return support_selected(app, part_of(app)); }

namespace {

// One visible entry, two possible commands. With a support selected it starts the sketch at once;
// without one it asks for a plane first. The caller passes the answer in, so this function needs
// no AppState.
void sketch_entries(std::vector<ToolEntry>& out, bool support) {
  AppCommand first = support ? AppCommand{ac::NewSketch{}} : AppCommand{ac::PickSketchPlane{}};
  ToolEntry& sketch = add(out, std::move(first), "pencil-ruler", "Esquisse", "Sketch", kCreate);
  // A fixed id, so the entry keeps the same identity whichever of the two commands it carries. It
  // is set, with the hint, before the next add, which may invalidate `sketch`.
  sketch.id = "sketch";
  hint(sketch, "Plan ou face plane", "Plane or planar face");
  hint(add(out, ac::NewSketch3d{}, "axis-3d", "Esquisse 3D", "3D sketch", kCreate), "Points et courbes 3D",
       "3D points and curves");
}

// Reads flags[0] as "the part has a sketch" and flags[1] as "a sketch support is selected". The
// order of the calls below is the order of the entries.
std::vector<ToolEntry> solid_entries(const CommandListInputs& in) {
  const bool sketch = in.flags[0];
  std::vector<ToolEntry> out;
  sketch_entries(out, in.flags[1]);
  // `auto` without a reference copies each tuple. The elements of a braced list are const, so it
  // is this copy that lets std::move hand the command over.
  for (auto [command, icon, fr, en] : {std::tuple{AppCommand{ac::Extrude{}}, "arrow-up", "Extrusion", "Extrude"},
                                       std::tuple{AppCommand{ac::Revolve{}}, "rotate-cw", "Revolution", "Revolve"}}) {
    ToolEntry& e = hint(add(out, std::move(command), icon, fr, en, kCreate), "Profil d'esquisse", "Sketch profile");
    // Both need a profile, so they are disabled while the part holds no sketch.
    e.enabled = sketch;
  }
  for (FT tool : {FT::Sweep, FT::Loft, FT::Pipe, FT::Coil, FT::Rib, FT::Web, FT::Emboss, FT::Hole, FT::Thread}) {
    const auto index = static_cast<int>(tool);
    // Without a sketch only the tools with values 1 to 15 stay enabled; with one, all nine do.
    // Example with no sketch: value 16 gives false || (true && false), so disabled, while value 4
    // gives true. The test rests on the numbering of FeatureTool: reordering the enum silently
    // changes which tools are disabled.
    solid_tool_with_need(out, tool, kCreate).enabled = sketch || (index >= 1 && index <= 15);
  }
  for (FT tool : {FT::RectangularPattern, FT::CircularPattern, FT::PathPattern, FT::Mirror})
    solid_tool(out, tool, kCreate);
  add(out, ac::NewForm{}, "f-form", "Creer une forme", "Create form", kCreate);
  for (auto [shape, fr, en] : default_primitives()) {
    ToolEntry& e = add(out, ac::Primitive{std::move(shape)}, "shapes", fr, en, kCreate);
    // The primitives share one command type, so each gets an id made from its label:
    // "Primitive:Boite" in French, "Primitive:Box" in English. The id thus follows the language of
    // the list and should not be kept as a language-neutral key.
    e.id = "Primitive:" + e.label;
  }
  // The short hint stands in place of the longer text of feature_tool_hint, which the tools added
  // by solid_tool_with_need show.
  hint(solid_tool(out, FT::PressPull, kModify), "Face ou arete", "Face or edge");
  hint(add(out, ac::Fillet{}, "fillet", "Conge", "Fillet", kModify), "Aretes", "Edges");
  hint(add(out, ac::Chamfer{}, "chamfer", "Chanfrein", "Chamfer", kModify), "Aretes", "Edges");
  hint(add(out, ac::Shell{}, "square-dashed", "Coque", "Shell", kModify), "Faces a ouvrir", "Faces to open");
  hint(add(out, ac::DeleteFace{}, "eraser", "Supprimer la face", "Delete face", kModify), "Faces", "Faces");
  hint(add(out, ac::CombineBodies{}, "merge", "Combiner", "Combine", kModify), "Joindre, couper", "Join, cut");
  // Thicken and Draft get the hint about selecting faces; Scale, Split and Move fall to the
  // default text about needing a body.
  for (FT tool : {FT::Thicken, FT::Draft, FT::Scale, FT::Split, FT::Move}) solid_tool_with_need(out, tool, kModify);
  common_tail(out);
  return out;
}

// Reads flags[1] alone. The sketch flag is not used, because surface entries tell their needs by
// hint instead of being disabled.
std::vector<ToolEntry> surface_entries(const CommandListInputs& in) {
  std::vector<ToolEntry> out;
  sketch_entries(out, in.flags[1]);
  // Casts the values 0 to 7 to tools, so it relies on enum order. The list below names ten tools,
  // and the two together cover the whole enum without repeats only while 0 to 7 are Extrude,
  // Revolve, Sweep, Loft, Patch, Ruled, Offset and Extract. A tool inserted among these would push
  // another one out of the Create group.
  for (int i = 0; i <= 7; ++i) surface_tool(out, static_cast<ST>(i), kCreate);
  for (ST tool : {ST::ExtendEdge, ST::Remove, ST::Split, ST::Mirror, ST::Trim, ST::Untrim, ST::Extend, ST::Stitch,
                  ST::Unstitch, ST::Reverse})
    surface_tool(out, tool, kModify);
  add(out, ac::Fillet{}, "fillet", "Conge", "Fillet", kModify);
  add(out, ac::Chamfer{}, "chamfer", "Chanfrein", "Chamfer", kModify);
  common_tail(out);
  return out;
}

// What the assembly list's enabled states read.
void assembly_inputs(const AppState& app, CommandListInputs& in) {
  // The assembly state is dereferenced without a test, so it must exist. The only call is made in
  // assembly mode with the Assembly tab.
  const AssemblyState& s = *app.assembly;
  const bool component = s.selected_component.has_value();
  ComponentPath selected = s.selected_path;
  // A component may be selected with no path recorded. It is then taken as a path of one step:
  // component 3 with an empty path becomes {3}. With nothing selected the path stays empty, and
  // the lookups below receive it empty.
  if (selected.empty() && s.selected_component) selected = {*s.selected_component};
  const auto [embedded, part] = selected_component_part(app, selected);
  // False when the active index names no assembly, for instance when the document has none. Most
  // entries of the list hang on this flag.
  in.flags[0] = app.active_assembly < app.document->assemblies.size();
  in.flags[1] = component;
  // True for a part held by this document itself: a component is selected, it is embedded, and the
  // part has no link. The index is compared with the size before parts[part] is read, so the order
  // of these conditions matters.
  in.flags[2] =
      component && embedded && part < app.document->parts.size() && !app.document->parts[part].link.has_value();
  in.flags[3] = in_place_component_path(app).has_value();
  in.flags[4] = selected_component_path(app, selected).has_value();
}

// The five flags are, in order: an assembly is open, a component is selected, its part belongs to
// this document, the selection can be edited in place, and the selection has a path that can be
// unlinked. assembly_inputs fills them in the same order.
std::vector<ToolEntry> assembly_entries(const CommandListInputs& in) {
  const bool open = in.flags[0], component = in.flags[1], own_part = in.flags[2];
  std::vector<ToolEntry> out;
  // The explicit ToolEntry& return type matters: without it the lambda would return a copy, and
  // shorten could no longer edit the element in the list.
  auto entry = [&](AppCommand command, std::string_view icon, std::string_view fr, std::string_view en,
                   std::uint8_t group, bool enabled) -> ToolEntry& {
    ToolEntry& e = add(out, std::move(command), icon, fr, en, group);
    e.enabled = enabled;
    return e;
  };
  shorten(entry(ac::InsertFile{}, "folder-open", "Inserer depuis un fichier", "Insert from a file", kInsert, open),
          "Inserer", "Insert");
  shorten(entry(ac::InsertNewPart{}, "file-plus", "Nouvelle piece", "New part", kInsert, open), "Nouveau", "New");
  // Needs only an open assembly, not a selection, unlike Duplicate and Remove below, which need a
  // component.
  entry(ac::MoveComponent{}, "move", "Deplacer", "Move", kModify, open);
  shorten(entry(ac::EditInPlace{}, "pencil", "Modifier sur place", "Edit in place", kModify, in.flags[3]),
          "Sur place", "In place");
  entry(ac::Duplicate{}, "copy", "Dupliquer", "Duplicate", kModify, component);
  entry(ac::Unlink{}, "unplug", "Rompre le lien", "Break link", kModify, in.flags[4]);
  shorten(entry(ac::SavePartAs{}, "save", "Enregistrer la piece", "Save part", kModify, own_part), "Enreg. piece",
          "Save part");
  entry(ac::Remove{}, "trash-2", "Retirer", "Remove", kModify, component);
  entry(ac::ToggleMating{}, "link", "Contrainte", "Joint", kConstruct, open);
  entry(ac::ToggleFrames{}, "axis-3d", "Reperes", "Frames", kConstruct, open);
  shorten(entry(ac::ToggleLinks{}, "link", "Pieces liees", "Linked parts", kConstruct, open), "Liees", "Linked");
  shorten(entry(ac::Interference{}, "triangle-alert", "Interferences", "Interference", kInspect, open), "Interf.",
          "Interf.");
  entry(ac::ToggleProbe{}, "ruler", "Mesurer", "Measure", kInspect, open);
  // The one entry that stays enabled when no assembly is open.
  entry(ac::Properties{}, "sigma", "Proprietes", "Properties", kInspect, true);
  shorten(entry(ac::UpdateAssembly{}, "rotate-cw", "Mettre a jour", "Update", kInspect, open), "Mettre a jour",
          "Update");
  return out;
}

}  // namespace

// Takes the entry by value and returns it, so it works on a temporary as well. A caller that
// passes a named entry without std::move keeps its own unchanged.
ToolEntry with_short_label(ToolEntry entry, std::string text) {
  entry.short_label = std::move(text);
  return entry;
}

// Takes a snapshot of what a list depends on. Flags are computed for Solid and Surface in part
// mode and for Assembly in assembly mode; for other pairs of tab and mode they keep their initial
// values, and the features are not searched.
CommandListInputs command_list_inputs(const AppState& app, WorkspaceTab tab) {
  CommandListInputs in;
  in.tab = tab;
  in.mode = app.edit_mode;
  in.render = app.render_workspace;
  in.simulation = app.simulation_workspace;
  // The builders do not read this field, since they ask i18n::ui for each text. It makes the
  // snapshot differ between languages, so that two equal snapshots do not stand for lists in
  // different languages.
  in.english = i18n::ui_english();
  using W = WorkspaceTab;
  if (app.edit_mode == EditMode::Part && (tab == W::Solid || tab == W::Surface)) {
    const doc::Part* part = part_of(app);
    // Stays false for the Surface tab, whose builder does not use it. Adding a first sketch
    // therefore changes the inputs of Solid but not those of Surface.
    in.flags[0] = tab == W::Solid && has_sketch(part);
    in.flags[1] = support_selected(app, part);
  } else if (app.edit_mode == EditMode::Assembly && tab == W::Assembly) {
    assembly_inputs(app, in);
  }
  return in;
}

std::optional<std::vector<ToolEntry>> workspace_commands(const AppState& app, WorkspaceTab tab) {
  return workspace_commands(command_list_inputs(app, tab));
}

// An empty optional means that the tab has no list in this mode, which is not the same as a list
// with no entries. Nothing here reads the application state, so whatever a builder needs must
// first be put into the inputs.
std::optional<std::vector<ToolEntry>> workspace_commands(const CommandListInputs& in) {
  using W = WorkspaceTab;
  const WorkspaceTab tab = in.tab;
  const bool part = in.mode == EditMode::Part, assembly = in.mode == EditMode::Assembly;
  switch (tab) {
    case W::Solid: return part ? std::optional(solid_entries(in)) : std::nullopt;
    case W::Surface: return part ? std::optional(surface_entries(in)) : std::nullopt;
    // Inspect is just the shared tail, including its construction and insert groups, without the
    // modelling tools.
    case W::Inspect: {
      if (!part) return std::nullopt;
      std::vector<ToolEntry> out;
      common_tail(out);
      return out;
    }
    // The two workspace flags rank the next three cases: render goes before simulation, and both
    // go before the assembly list. With both flags set, Render has a list while Simulation and
    // Assembly have none. Solid, Surface and Inspect do not look at these flags.
    case W::Render:
      return (part || assembly) && in.render ? std::optional(appearance_tool_entries()) : std::nullopt;
    case W::Simulation:
      return (part || assembly) && in.simulation && !in.render ? std::optional(simulation_tool_entries())
                                                               : std::nullopt;
    case W::Assembly:
      return assembly && !in.render && !in.simulation ? std::optional(assembly_entries(in)) : std::nullopt;
    case W::Form: return in.mode == EditMode::Form ? std::optional(form_tool_entries()) : std::nullopt;
    // One tab serves two edit modes, each with its own list; in any other mode it has none.
    case W::Sketch:
      if (in.mode == EditMode::Sketch) return sketch_tool_entries();
      if (in.mode == EditMode::Sketch3d) return sketch3d_tool_entries();
      return std::nullopt;
    case W::Drawing: return std::nullopt;
  }
  // Reached only by a value outside the enumerators, as the cases above all return.
  return std::nullopt;
}

namespace {

// Sketch tools come with up to two icon layers. The overlay is written only when the second name
// is present, so a single-layer tool keeps the overlay that tool_entry gave it.
ToolEntry& add_sketch(std::vector<ToolEntry>& out, Sketch2dTool tool, std::uint8_t group) {
  const auto [icon, second] = sketch_tool_icon(tool);
  ToolEntry& e = add_named(out, ac::SketchTool{tool}, icon, sketch_tool_name(tool), group);
  if (!second.empty()) e.overlay = second;
  return e;
}

ToolEntry& add_form(std::vector<ToolEntry>& out, FormTool tool, std::uint8_t group) {
  return add_named(out, ac::Form{tool}, form_tool_icon(tool), form_tool_name(tool), group);
}

// The description comes from sketch3d_tool_hint, while icon and name come from the sketch3d_text
// table, so a new 3D tool needs its text in both places.
ToolEntry& add_tool3(std::vector<ToolEntry>& out, doc::Sketch3dTool tool, std::uint8_t group) {
  const auto [fr, en] = sketch3d_tool_hint(tool);
  return hint(add_named(out, ac::Tool3{tool}, sketch3d_tool_icon(tool), sketch3d_tool_name(tool), group), fr, en);
}

}  // namespace

// The list does not depend on the form or on the selection: no entry is disabled here. A form tool
// left out of these calls does not appear in the list, and no compiler check reports it.
std::vector<ToolEntry> form_tool_entries() {
  std::vector<ToolEntry> out;
  // A command of its own, not the pair used by sketch_entries, so in form mode the entry does not
  // vary with the selected support.
  add(out, ac::FormSketch{}, "pencil-ruler", "Esquisse", "Sketch", kCreate);
  add_form(out, doc::FormTool::Box, kCreate);
  add_form(out, doc::FormTool::Plane, kCreate);
  add_form(out, doc::FormTool::Cylinder, kCreate);
  add_form(out, doc::FormTool::Sphere, kCreate);
  add_form(out, doc::FormTool::Torus, kCreate);
  add_form(out, doc::FormTool::Quadball, kCreate);
  add_form(out, doc::FormTool::Pipe, kCreate);
  add_form(out, doc::FormTool::Face, kCreate);
  add_form(out, doc::FormTool::Extrude, kCreate);
  add_form(out, doc::FormTool::Revolve, kCreate);
  add_form(out, doc::FormTool::Sweep, kCreate);
  add_form(out, doc::FormTool::Loft, kCreate);
  add_form(out, doc::FormTool::EditForm, kModify);
  add_form(out, doc::FormTool::InsertEdge, kModify);
  add_form(out, doc::FormTool::Subdivide, kModify);
  add_form(out, doc::FormTool::InsertPoint, kModify);
  add_form(out, doc::FormTool::MergeEdge, kModify);
  add_form(out, doc::FormTool::Bridge, kModify);
  add_form(out, doc::FormTool::FillHole, kModify);
  add_form(out, doc::FormTool::EraseAndFill, kModify);
  add_form(out, doc::FormTool::Weld, kModify);
  add_form(out, doc::FormTool::Unweld, kModify);
  add_form(out, doc::FormTool::Crease, kModify);
  add_form(out, doc::FormTool::Uncrease, kModify);
  add_form(out, doc::FormTool::Bevel, kModify);
  add_form(out, doc::FormTool::Slide, kModify);
  add_form(out, doc::FormTool::Pull, kModify);
  add_form(out, doc::FormTool::Flatten, kModify);
  add_form(out, doc::FormTool::Match, kModify);
  add_form(out, doc::FormTool::Interpolate, kModify);
  add_form(out, doc::FormTool::Thicken, kModify);
  add_form(out, doc::FormTool::Freeze, kModify);
  add_form(out, doc::FormTool::Unfreeze, kModify);
  add_form(out, doc::FormTool::Delete, kModify);
  add_form(out, doc::FormTool::MirrorInternal, kConstruct);
  add_form(out, doc::FormTool::CircularInternal, kConstruct);
  add_form(out, doc::FormTool::MirrorDuplicate, kConstruct);
  add_form(out, doc::FormTool::CircularDuplicate, kConstruct);
  add_form(out, doc::FormTool::ClearSymmetry, kConstruct);
  add_form(out, doc::FormTool::IsolateSymmetry, kConstruct);
  add_form(out, doc::FormTool::Repair, kInspect);
  add_form(out, doc::FormTool::MakeUniform, kInspect);
  add_form(out, doc::FormTool::SelectLoop, kInspect);
  add_form(out, doc::FormTool::SelectRing, kInspect);
  add_form(out, doc::FormTool::LoopGrow, kInspect);
  add_form(out, doc::FormTool::RingGrow, kInspect);
  add_form(out, doc::FormTool::Grow, kInspect);
  add_form(out, doc::FormTool::Shrink, kInspect);
  add_form(out, doc::FormTool::SelectAll, kInspect);
  add_form(out, doc::FormTool::SelectInvert, kInspect);
  add_form(out, doc::FormTool::SelectBoundary, kInspect);
  add_form(out, doc::FormTool::SelectNonManifold, kInspect);
  // The three display modes share the "eye" icon, so the short label is what tells them apart
  // where the full one does not fit.
  shorten(add(out, ac::FormDisplay{doc::FormDisplayMode::Box}, "eye", "Mode boite", "Box mode", kInspect), "Boite",
          "Box");
  shorten(add(out, ac::FormDisplay{doc::FormDisplayMode::Frame}, "eye", "Cadre de controle", "Control frame", kInspect),
          "Cadre", "Frame");
  shorten(add(out, ac::FormDisplay{doc::FormDisplayMode::Smooth}, "eye", "Mode lisse", "Smooth mode", kInspect),
          "Lisse", "Smooth");
  return out;
}

std::vector<ToolEntry> appearance_tool_entries() {
  std::vector<ToolEntry> out;
  add(out, ac::Render{RenderAction::Appearances}, "palette", "Apparence", "Appearance", kModify);
  add(out, ac::Render{RenderAction::Scene}, "sun", "Scene", "Scene", kModify);
  add(out, ac::Render{RenderAction::Live}, "play", "Dans la vue", "In canvas", kInspect);
  add(out, ac::Render{RenderAction::Render}, "sparkles", "Rendre...", "Render...", kCreate);
  add(out, ac::Render{RenderAction::Capture}, "image", "Capturer", "Capture", kCreate);
  add(out, ac::Render{RenderAction::Gallery}, "folder-open", "Galerie", "Gallery", kInspect);
  return out;
}

std::vector<ToolEntry> sketch_tool_entries() {
  std::vector<ToolEntry> out;
  add_sketch(out, Sketch2dTool::Select, kCreate);
  add_sketch(out, Sketch2dTool::Polyline, kCreate);
  add_sketch(out, Sketch2dTool::Line, kCreate);
  shorten(add_sketch(out, Sketch2dTool::MidLine, kCreate), "Milieu", "Midpoint");
  // The three rectangles share a short label and an icon, as do the five circles and the three
  // arcs below. The full label from sketch_tool_name is what separates the variants, so code that
  // looks for a tool must not search by short label.
  shorten(add_sketch(out, Sketch2dTool::Rectangle, kCreate), "Rectangle", "Rectangle");
  shorten(add_sketch(out, Sketch2dTool::Rect3, kCreate), "Rectangle", "Rectangle");
  shorten(add_sketch(out, Sketch2dTool::RectCenter, kCreate), "Rectangle", "Rectangle");
  shorten(add_sketch(out, Sketch2dTool::Circle, kCreate), "Cercle", "Circle");
  shorten(add_sketch(out, Sketch2dTool::Circle2, kCreate), "Cercle", "Circle");
  shorten(add_sketch(out, Sketch2dTool::Circle3, kCreate), "Cercle", "Circle");
  shorten(add_sketch(out, Sketch2dTool::CircleTan2, kCreate), "Cercle", "Circle");
  shorten(add_sketch(out, Sketch2dTool::CircleTan3, kCreate), "Cercle", "Circle");
  shorten(add_sketch(out, Sketch2dTool::Arc3, kCreate), "Arc", "Arc");
  shorten(add_sketch(out, Sketch2dTool::Arc, kCreate), "Arc", "Arc");
  shorten(add_sketch(out, Sketch2dTool::ArcTangent, kCreate), "Arc", "Arc");
  add_sketch(out, Sketch2dTool::Polygon, kCreate);
  add_sketch(out, Sketch2dTool::Slot, kCreate);
  add_sketch(out, Sketch2dTool::Spline, kCreate);
  shorten(add_sketch(out, Sketch2dTool::ControlSpline, kCreate), "Spline ctrl", "Ctrl spline");
  add_sketch(out, Sketch2dTool::Ellipse, kCreate);
  shorten(add_sketch(out, Sketch2dTool::Conic, kCreate), "Conique", "Conic");
  add_sketch(out, Sketch2dTool::Point, kCreate);
  add_sketch(out, Sketch2dTool::Text, kCreate);
  add_sketch(out, Sketch2dTool::Fillet, kModify);
  add_sketch(out, Sketch2dTool::Chamfer, kModify);
  add_sketch(out, Sketch2dTool::Trim, kModify);
  add_sketch(out, Sketch2dTool::Extend, kModify);
  add_sketch(out, Sketch2dTool::Break, kModify);
  add_sketch(out, Sketch2dTool::Offset, kModify);
  shorten(add_sketch(out, Sketch2dTool::Move, kModify), "Deplacer", "Move");
  add_sketch(out, Sketch2dTool::Scale, kModify);
  overlay(shorten(add_sketch(out, Sketch2dTool::Blend, kModify), "Fusion", "Blend"), "g/blend-a");
  shorten(add_sketch(out, Sketch2dTool::CircularPattern, kModify), "Reseau circ.", "Circ. pattern");
  shorten(add_sketch(out, Sketch2dTool::RectPattern, kModify), "Reseau rect.", "Rect. pattern");
  // Mirror runs a command of its own instead of selecting a sketch tool, so add_sketch cannot be
  // used. Icon and name are still borrowed from the tool; only the first layer is taken because
  // the Mirror icon has no second one.
  add_named(out, ac::SketchMirror{}, sketch_tool_icon(Sketch2dTool::Mirror).first,
            sketch_tool_name(Sketch2dTool::Mirror), kModify);
  add_sketch(out, Sketch2dTool::Dimension, kConstruct);
  // Both layers are named by hand, as this entry is neither a sketch tool nor a row of the glyph
  // tables.
  overlay(add(out, ac::SketchFormat{SketchFormatKind::Construction}, "g/constr-a", "Construction", "Construction",
              kConstruct),
          "g/constr-b");
  using RK = RelationKind;
  // The menu order differs from the table order (Fix comes last here but seventh in the table).
  // That is harmless because relation_glyph looks each kind up by value. All 11 relations are
  // listed; a new one must be added here as well to be offered.
  for (RK kind : {RK::HorizontalVertical, RK::Coincident, RK::Tangent, RK::Equal, RK::Parallel, RK::Perpendicular,
                  RK::Collinear, RK::Midpoint, RK::Concentric, RK::Symmetric, RK::Fix}) {
    const GlyphText g = relation_glyph(kind);
    // The title serves as label and the needed selection as description. The calls nest from the
    // inside out on the same element: add, then the second layer, then the hint.
    hint(overlay(add(out, ac::Constrain{kind}, g.icon, g.title.first, g.title.second, kConstruct), g.overlay),
         g.needs.first, g.needs.second);
  }
  add_sketch(out, Sketch2dTool::Project, kInsert);
  add_sketch(out, Sketch2dTool::Intersect, kInsert);
  shorten(add(out, ac::SketchInsert{}, "folder-open", "Inserer un DXF / SVG", "Insert a DXF / SVG", kInsert),
          "DXF / SVG", "DXF / SVG");
  add(out, ac::SketchLookAt{}, "eye", "Vue normale", "Look at", kInspect);
  return out;
}

std::vector<ToolEntry> sketch3d_tool_entries() {
  std::vector<ToolEntry> out;
  add_tool3(out, doc::Sketch3dTool::Select, kCreate);
  add_tool3(out, doc::Sketch3dTool::Point, kCreate);
  add_tool3(out, doc::Sketch3dTool::Line, kCreate);
  add_tool3(out, doc::Sketch3dTool::Arc, kCreate);
  add_tool3(out, doc::Sketch3dTool::Spline, kCreate);
  add_tool3(out, doc::Sketch3dTool::Circle, kCreate);
  add_tool3(out, doc::Sketch3dTool::Circle3, kCreate);
  add_tool3(out, doc::Sketch3dTool::Rectangle, kCreate);
  add_tool3(out, doc::Sketch3dTool::RectCenter, kCreate);
  add_tool3(out, doc::Sketch3dTool::Rect3, kCreate);
  add_tool3(out, doc::Sketch3dTool::Helix, kCreate);
  add_tool3(out, doc::Sketch3dTool::Fillet, kModify);
  add_tool3(out, doc::Sketch3dTool::Chamfer, kModify);
  // Deletion, like the construction, fix, unlink and work plane entries below, is a direct command
  // and not a Sketch3dTool, so it gives its own icon and texts instead of going through add_tool3.
  add(out, ac::Sketch3dDelete{}, "trash-2", "Supprimer", "Delete", kModify);
  add_tool3(out, doc::Sketch3dTool::Dimension, kConstruct);
  overlay(add(out, ac::Sketch3dConstruction{}, "g/constr-a", "Construction", "Construction", kConstruct), "g/constr-b");
  // One command with opposite values: true fixes, false frees. They are two separate entries, so
  // neither depends on the present state of the selection.
  add(out, ac::Sketch3dFix{true}, "lock", "Fixer", "Fix", kConstruct);
  add(out, ac::Sketch3dFix{false}, "unlock", "Liberer", "Unfix", kConstruct);
  add(out, ac::Sketch3dUnlink{}, "unplug", "Detacher", "Unlink", kConstruct);
  // The three work planes differ only in the base plane they carry and share one icon, so the
  // short label keeps the plane's letters.
  shorten(add(out, ac::Sketch3dPlane{doc::BasePlane::XY}, "square", "Plan de travail XY", "XY work plane", kConstruct),
          "Plan XY", "XY plane");
  shorten(add(out, ac::Sketch3dPlane{doc::BasePlane::XZ}, "square", "Plan de travail XZ", "XZ work plane", kConstruct),
          "Plan XZ", "XZ plane");
  shorten(add(out, ac::Sketch3dPlane{doc::BasePlane::YZ}, "square", "Plan de travail YZ", "YZ work plane", kConstruct),
          "Plan YZ", "YZ plane");
  add_tool3(out, doc::Sketch3dTool::Include, kInsert);
  add_tool3(out, doc::Sketch3dTool::Project, kInsert);
  add_tool3(out, doc::Sketch3dTool::Intersect, kInsert);
  add_tool3(out, doc::Sketch3dTool::Measure, kInspect);
  return out;
}

std::vector<ToolEntry> simulation_tool_entries() {
  std::vector<ToolEntry> out;
  // Commands are nested here: the application command Simulation wraps a simulation command, and
  // Add in turn carries the item to create. A new kind of load or support needs another Add entry,
  // not a new application command.
  shorten(add(out, ac::Simulation{sc::Add{SimulationItem::Fixed}}, "lock", "Encastrement", "Fixed", kCreate),
          "Fixation", "Fixed");
  shorten(add(out, ac::Simulation{sc::Add{SimulationItem::Sliding}}, "move-horizontal", "Appui glissant",
              "Sliding support", kCreate),
          "Glissant", "Sliding");
  add(out, ac::Simulation{sc::Add{SimulationItem::Force}}, "arrow-down", "Force", "Force", kCreate);
  add(out, ac::Simulation{sc::Add{SimulationItem::Pressure}}, "arrow-down-to-line", "Pression", "Pressure", kCreate);
  add(out, ac::Simulation{sc::Add{SimulationItem::Gravity}}, "globe", "Pesanteur", "Gravity", kCreate);
  add(out, ac::Simulation{sc::Add{SimulationItem::Contact}}, "link", "Contact", "Contact", kCreate);
  shorten(
      add(out, ac::Simulation{sc::Add{SimulationItem::LocalSize}}, "grid-2x2", "Taille locale", "Local size", kCreate),
      "Taille", "Size");
  add(out, ac::Simulation{sc::DetectContacts{}}, "search", "Detecter les contacts", "Detect contacts", kConstruct);
  // Mesh, solve and optimize are listed in working order, but nothing here ties them together:
  // solving stays enabled whether or not a mesh exists, so that check cannot be assumed from the
  // menu.
  add(out, ac::Simulation{sc::Mesh{}}, "grid-3x3", "Mailler", "Mesh", kModify);
  add(out, ac::Simulation{sc::Solve{}}, "play", "Calculer", "Solve", kModify);
  add(out, ac::Simulation{sc::Optimize{}}, "sparkles", "Optimiser", "Optimize", kModify);
  shorten(add(out, ac::Simulation{sc::ShapeToDesign{}}, "shapes", "Vers le design", "To design", kModify),
          "Vers design", "To design");
  add(out, ac::Simulation{sc::Report{}}, "file-text", "Rapport", "Report", kInspect);
  add(out, ac::Simulation{sc::ExportVtu{}}, "file-down", "VTU", "VTU", kInspect);
  return out;
}

}  // namespace vx::app
