/*
 * Maps each drawing tool to its texts and moves the editor from one tool to another. Names and
 * hints come from one table indexed by the tool's number, and the status line is built from them.
 * A tool's half-entered input sits in shared SketchEditor fields (clicked, tool_picks,
 * spline_points, snap_records), so a change of tool has to empty them. set_sketch_tool leaves that
 * to note_tool_change, which compares e.tool with e.previous_tool and so also catches code that
 * assigns e.tool directly. cancel_sketch_tool empties these fields itself and leaves the remaining
 * tool state to the same comparison.
 */
#include "app/sketch/sketch_tools.hpp"

#include <fmt/format.h>

#include "app/sketch/sketch_input.hpp"
#include "app/sketch/sketch_transforms.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

namespace {

// One row of the table below. The rows fill the members by position, so the order here has to
// match them: both names, then both hints, French before English. The views point at string
// literals, which live as long as the program.
struct ToolText {
  std::string_view name_fr, name_en, hint_fr, hint_en;
};

// In the order of SketchTool.
constexpr ToolText tool_texts[] = {
    {"Selection", "Select", "Clic : selectionne (cumul). Glissez pour deplacer. Suppr : effacer. Ctrl Z / Ctrl Y : annuler / retablir.", "Click: select (adds up). Drag to move. Del: delete. Ctrl Z / Ctrl Y: undo / redo."},  // Select
    {"Point", "Point", "Cliquez pour placer un point.", "Click to place a point."},  // Point
    {"Segment", "Segment", "Cliquez debut puis fin.", "Click start then end."},  // Line
    {"Ligne", "Line", "Cliquez les sommets ; Echap termine. Horizontal / vertical et accrochages poses automatiquement (Ctrl : sans).", "Click vertices; Esc ends. Horizontal / vertical and snaps are added automatically (Ctrl: none)."},  // Polyline
    {"Ligne par le milieu", "Midpoint line", "Cliquez le milieu puis une extremite.", "Click the midpoint then an end."},  // MidLine
    {"Rectangle 2 points", "2-point rectangle", "Cliquez deux coins opposes.", "Click two opposite corners."},  // Rectangle
    {"Rectangle 3 points", "3-point rectangle", "Cliquez deux coins d'un cote puis la largeur.", "Click two corners of a side then the width."},  // Rect3
    {"Rectangle par le centre", "Center rectangle", "Cliquez le centre puis un coin.", "Click the center then a corner."},  // RectCenter
    {"Cercle centre-diametre", "Center-diameter circle", "Cliquez centre puis rayon.", "Click centre then radius."},  // Circle
    {"Cercle 2 points", "2-point circle", "Cliquez les deux extremites d'un diametre.", "Click both ends of a diameter."},  // Circle2
    {"Cercle 3 points", "3-point circle", "Cliquez trois points du cercle.", "Click three points of the circle."},  // Circle3
    {"Cercle 2 tangentes", "2-tangent circle", "Cliquez deux segments puis la position du cercle.", "Click two lines then the circle position."},  // CircleTan2
    {"Cercle 3 tangentes", "3-tangent circle", "Cliquez trois segments (puis l'interieur voulu).", "Click three lines (then the wanted inside)."},  // CircleTan3
    {"Arc par le centre", "Center arc", "Cliquez le centre, le debut puis la fin (sens trigonometrique).", "Click the centre, the start then the end (counter-clockwise)."},  // Arc
    {"Arc 3 points", "3-point arc", "Cliquez debut, fin puis un point de l'arc.", "Click start, end then a point on the arc."},  // Arc3
    {"Arc tangent", "Tangent arc", "Cliquez l'extremite d'un segment ou d'un arc, puis la fin de l'arc tangent.", "Click the end of a line or arc, then the end of the tangent arc."},  // ArcTangent
    {"Polygone", "Polygon", "Circonscrit / inscrit : centre puis milieu d'arete / sommet. Arete : deux sommets puis le cote.", "Circumscribed / inscribed: center then edge midpoint / vertex. Edge: two vertices then the side."},  // Polygon
    {"Rainure", "Slot", "Cliquez les points de la rainure puis sa largeur (dernier clic).", "Click the slot points then its width (last click)."},  // Slot
    {"Ellipse", "Ellipse", "Cliquez le centre, l'extremite du grand axe puis un point de l'ellipse.", "Click center, major axis end then a point on the ellipse."},  // Ellipse
    {"Courbe conique", "Conic curve", "Cliquez debut, fin puis le sommet (tangentes).", "Click start, end then the apex (tangents)."},  // Conic
    {"Spline", "Spline", "Cliquez les points de passage ; Echap ou Entree termine ; cliquer le premier point ferme la spline.", "Click fit points; Esc or Enter ends; clicking the first point closes the spline."},  // Spline
    {"Spline de controle", "Control point spline", "Cliquez les points de controle ; Echap ou Entree termine ; cliquer le premier point ferme la spline.", "Click control points; Esc or Enter ends; clicking the first point closes the spline."},  // ControlSpline
    {"Texte", "Text", "Cliquez le point d'ancrage du texte.", "Click the text anchor."},  // Text
    {"Cote", "Dimension", "Cliquez une entite (puis le vide) ou deux entites : la cote est posee et sa valeur editee (Entree).", "Click an entity (then empty space) or two entities: the dimension is placed and its value edited (Enter)."},  // Dimension
    {"Decouper", "Trim", "Cliquez la portion de courbe a supprimer (sans intersection : la courbe est supprimee).", "Click the curve portion to remove (no intersection: the curve is deleted)."},  // Trim
    {"Prolonger", "Extend", "Cliquez pres de l'extremite a prolonger.", "Click near the end to extend."},  // Extend
    {"Couper", "Break", "Cliquez une courbe : elle est coupee a ses intersections.", "Click a curve: it is split at its intersections."},  // Break
    {"Projeter", "Project", "Cliquez une arete ou un sommet du modele (une face : toutes ses aretes), une courbe ou un point d'une autre esquisse (plane ou 3D), un axe ou un point de construction pour le projeter dans le plan.", "Click a model edge or vertex (a face: all its edges), a curve or point of another sketch (planar or 3D), a construction axis or point to project it onto the plane."},  // Project
    {"Intersection", "Intersect", "Cliquez une face, un plan, une arete, un axe ou une courbe d'une autre esquisse (plane ou 3D) : son intersection avec le plan de l'esquisse est creee.", "Click a face, a plane, an edge, an axis or a curve of another sketch (planar or 3D): its intersection with the sketch plane is created."},  // Intersect
    {"Symetrie", "Mirror", "Cliquez les objets a copier, puis la ligne de symetrie : une ligne de construction ou un axe directement, une autre ligne par Ctrl + clic ou le bouton Ligne de symetrie.", "Click the objects to copy, then the mirror line: a construction line or an axis directly, any other line with Ctrl + click or the Mirror line button."},  // Mirror
    {"Reseau circulaire", "Circular pattern", "Selectionnez les objets, puis cliquez le point centre.", "Select objects, then click the center point."},  // CircularPattern
    {"Echelle", "Scale", "Cliquez les courbes (double-clic : tout le trajet), puis le point de base (vide, point ou Ctrl + clic) ; eloignez le pointeur : le facteur suit (apercu), un clic l'applique.", "Click the curves (double-click: the whole path), then the base point (empty space, a point or Ctrl + click); move the pointer away: the factor follows (preview), a click applies it."},  // Scale
    {"Courbe de fusion", "Blend curve", "Cliquez deux extremites libres de courbes quelconques a raccorder (tangence ou courbure : fenetre de la vue).", "Click two free ends of any curves to join (tangency or curvature: window in the view)."},  // Blend
    {"Conge", "Fillet", "Selectionnez le sommet commun a deux segments, ou deux courbes (segments, arcs, cercles, ellipses, splines) pres de l'endroit du conge.", "Select the vertex shared by two lines, or two curves (lines, arcs, circles, ellipses, splines) near where the fillet goes."},  // Fillet
    {"Chanfrein", "Chamfer", "Selectionnez le sommet commun a deux courbes (segments, arcs, arcs d'ellipse, coniques, splines) ou les deux courbes.", "Select the vertex shared by two curves (lines, arcs, elliptical arcs, conics, splines) or both curves."},  // Chamfer
    {"Decaler", "Offset", "Selectionnez des courbes, puis glissez l'une d'elles (ou reglez la distance et decalez).", "Select curves, then drag one of them (or set the distance and offset)."},  // Offset
    {"Deplacer / copier", "Move / copy", "Selectionnez les objets, puis glissez les poignees : fleches (X, Y), carre (libre), anneau (rotation).", "Select objects, then drag the handles: arrows (X, Y), square (free), ring (rotation)."},  // Move
    {"Reseau rectangulaire", "Rectangular pattern", "Selectionnez les objets, puis reglez les deux directions.", "Select objects, then set both directions."},  // RectPattern
};
// Catches a row missing or added when the enumeration changes, as long as RectPattern stays the
// last tool. It compares counts and not order, so two swapped rows would still compile and show
// each other's texts.
static_assert(std::size(tool_texts) == static_cast<std::size_t>(SketchTool::RectPattern) + 1);

// Returns a reference into the constant table, so callers can hold it without a copy. A value
// outside the table gives row 0, the Select texts, rather than a read past the end.
const ToolText& texts_of(SketchTool tool) {
  const auto i = static_cast<std::size_t>(tool);
  return tool_texts[i < std::size(tool_texts) ? i : 0];
}

}  // namespace

// The table keeps both languages and one is picked here, so a text held by a caller does not
// follow a later change of language.
std::string_view sketch_tool_name(SketchTool tool) {
  const ToolText& t = texts_of(tool);
  return i18n::ui(t.name_fr, t.name_en);
}

std::string_view sketch_tool_hint(SketchTool tool) {
  const ToolText& t = texts_of(tool);
  return i18n::ui(t.hint_fr, t.hint_en);
}

// Code 0 has no case of its own and shares the default with unknown codes, so a new kind added
// without a case here would be shown under the default's name.
std::string_view slot_kind_label(std::uint8_t code) {
  switch (code) {
    case 1: return i18n::ui("Rainure globale", "Overall slot");
    case 2: return i18n::ui("Rainure par point central", "Center point slot");
    case 3: return i18n::ui("Rainure en arc 3 points", "Three point arc slot");
    case 4: return i18n::ui("Rainure en arc par le centre", "Center point arc slot");
    default: return i18n::ui("Rainure centre a centre", "Center to center slot");
  }
}

// Here the default stands for the last kind, so code 0 needs its own case, unlike in the slot
// labels.
std::string_view polygon_kind_label(std::uint8_t code) {
  switch (code) {
    case 0: return i18n::ui("Polygone circonscrit", "Circumscribed polygon");
    case 1: return i18n::ui("Polygone inscrit", "Inscribed polygon");
    default: return i18n::ui("Polygone par arete", "Edge polygon");
  }
}

// Reads the kind from the options, so the name can change while e.tool stays the same. The hint
// has no such variants: set_sketch_tool pairs this name with the hint common to all kinds.
std::string_view sketch_tool_display_name(const SketchEditor& e) {
  if (e.tool == SketchTool::Polygon) return polygon_kind_label(static_cast<std::uint8_t>(e.options.polygon_kind));
  if (e.tool == SketchTool::Slot) return slot_kind_label(static_cast<std::uint8_t>(e.options.slot_kind));
  return sketch_tool_name(e.tool);
}

// Works on the numeric values of SketchTool, so a tool inserted or moved before ArcTangent shifts
// these ranges, which the size check on the table cannot notice. In the table's order Rect3 is
// number 6 and gives family 1; Select and Point (0 and 1) and everything from Polygon (16) on give
// none.
std::optional<std::size_t> sketch_tool_family(SketchTool tool) {
  const auto t = static_cast<int>(tool);
  if (t >= 2 && t <= 4) return 0;
  if (t >= 5 && t <= 7) return 1;
  if (t >= 8 && t <= 12) return 2;
  if (t >= 13 && t <= 15) return 3;
  return std::nullopt;
}

void set_sketch_tool(SketchEditor& e, SketchTool tool) {
  // Assigned first because sketch_tool_display_name and apply_corner_tool read the tool from the
  // editor and not from the argument.
  e.tool = tool;
  if (tool == SketchTool::Select) set_editor_status(e, sketch_tool_name(tool), StatusKind::Neutral);
  else
    set_editor_status(e, fmt::format("{} : {}", sketch_tool_display_name(e), sketch_tool_hint(tool)),
                      StatusKind::Neutral);
  // Tests whether there is a family and not its number, so family 0 counts too. The number indexes
  // e.family, which needs room for four entries.
  if (auto family = sketch_tool_family(tool)) e.family[*family] = tool;
  // A corner tool acts at once on a fitting selection, so merely choosing it can edit the sketch.
  // This comes last so that the hint does not replace a warning raised by the attempt.
  if (tool == SketchTool::Fillet || tool == SketchTool::Chamfer) apply_corner_tool(e);
}

// Leaving a tool and clearing the selection take two calls: the first goes back to Select, the
// second finds Select active and clears.
void cancel_sketch_tool(SketchEditor& e) {
  // Read before e.tool is overwritten below; afterwards the test would hold on each call.
  const bool was_select = e.tool == SketchTool::Select;
  // Has to run before spline_points is emptied and while e.tool still names the spline tool, or
  // the curve drawn so far would be lost.
  if (e.tool == SketchTool::Spline || e.tool == SketchTool::ControlSpline) finish_spline(e, false);
  e.clicked.clear();
  e.tool_picks.clear();
  e.spline_points.clear();
  e.snap_records.clear();
  e.drag_drawing = false;
  // previous_tool is left as it was, so the next note_tool_change still sees a change and also
  // resets the scale base, the mirror stage and the tool drag.
  e.tool = SketchTool::Select;
  if (was_select) clear_selection(e.selection);
}

void note_tool_change(SketchEditor& e) {
  const auto spline_tool = [](SketchTool t) { return t == SketchTool::Spline || t == SketchTool::ControlSpline; };
  if (e.tool != e.previous_tool) {
    e.clicked.clear();
    e.drag_drawing = false;
    e.tool_picks.clear();
    // A base left behind would make the first click of the next Scale apply a factor instead of
    // setting the base.
    e.options.scale_base.reset();
    e.options.mirror_line_stage = false;
    e.tool_drag = {};
    // Points left by a spline tool make the spline it was drawing (one point alone is dropped).
    if (!spline_tool(e.tool) && !e.spline_points.empty()) {
      // The tool that gathered the points is put back in e.tool for the call, and the new one
      // restored after it. If the previous tool was no spline tool either, the points are finished
      // as a plain Spline. A change between the two spline tools does not come here, so the points
      // stay.
      const SketchTool now = e.tool;
      e.tool = spline_tool(e.previous_tool) ? e.previous_tool : SketchTool::Spline;
      finish_spline(e, false);
      e.tool = now;
    }
    // Stored once the cleanup is done, so the block runs once per change.
    e.previous_tool = e.tool;
  }
  // Covers points found under another tool when the tool has not changed, where the block above
  // does not run.
  if (!spline_tool(e.tool) && !e.spline_points.empty()) finish_spline(e, false);
  // All three lists must be empty: a step half entered in one of them still needs its records.
  if (e.clicked.empty() && e.tool_picks.empty() && e.spline_points.empty()) e.snap_records.clear();
}

std::string line_label(const sketch::Sketch& s, std::uint64_t line) {
  if (line == s.axes.first.index) return std::string(i18n::ui("Axe X", "X axis"));
  if (line == s.axes.second.index) return std::string(i18n::ui("Axe Y", "Y axis"));
  // Starts at 1 for the line itself. An index past the end stops at the list's size and gives one
  // more than the number of ordinary lines.
  std::uint64_t n = 1;
  for (std::uint64_t i = 0; i < line && i < s.lines.size(); ++i)
    if (i != s.axes.first.index && i != s.axes.second.index) ++n;
  return fmt::format("L{}", n);
}

}  // namespace vx::app
