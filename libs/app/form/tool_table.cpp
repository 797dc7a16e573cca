/*
 * Answers questions about a Form tool from one constant table, in which the numeric value of a
 * FormTool is the index of its row. Name, icon and the run-at-once flag all go through the same
 * bounds-checked lookup, so they agree with each other for a given tool. The usage hint is the
 * exception: it comes from a switch on the tool, and a tool without its own case gets a general
 * sentence. Nothing here changes at run time, so the functions can be called in any order.
 */
#include "app/form/tool_table.hpp"

#include <array>

#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

struct ToolRow {
  // The views point at string literals, which live as long as the program, so the icon can be
  // handed out without a copy.
  std::string_view fr, en, icon;
  // Decides what choosing the tool does: true applies it at once, false leaves it waiting for its
  // parameters or its picks.
  bool now;
};

// Row order must follow the values of FormTool, since no row stores the tool it belongs to. Value
// 1 reads the Plane row, so inserting a row in the middle without the matching enumerator shifts
// the name, icon and flag of the tools after it. Too many rows do not compile, but too few do, and
// leave empty strings and a false flag at the end. Icons are not unique: both Mirror rows use the
// same one, so an icon cannot identify a tool.
constexpr std::array<ToolRow, kFormToolCount> kTools{{
    {"Boite", "Box", "f-box", false},
    {"Plan", "Plane", "f-plane", false},
    {"Cylindre", "Cylinder", "f-cylinder", false},
    {"Sphere", "Sphere", "f-sphere", false},
    {"Tore", "Torus", "f-torus", false},
    {"Quadsphere", "Quadball", "f-quadball", false},
    {"Tuyau", "Pipe", "pipe", false},
    {"Face", "Face", "f-face", false},
    {"Extrusion", "Extrude", "arrow-up", false},
    {"Revolution", "Revolve", "rotate-cw", false},
    {"Balayage", "Sweep", "sweep", false},
    {"Lissage", "Loft", "loft", false},
    {"Modifier la forme", "Edit form", "f-edit", false},
    {"Inserer une arete", "Insert edge", "f-insert-edge", false},
    {"Subdiviser", "Subdivide", "f-subdivide", true},
    {"Inserer un point", "Insert point", "f-insert-point", false},
    {"Fusionner les aretes", "Merge edge", "f-merge", false},
    {"Pont", "Bridge", "f-bridge", false},
    {"Remplir le trou", "Fill hole", "f-fill", false},
    {"Effacer et remplir", "Erase and fill", "f-erase", true},
    {"Souder les sommets", "Weld vertices", "f-weld", false},
    {"Dessouder les aretes", "Unweld edges", "unstitch", true},
    {"Plisser", "Crease", "f-crease", true},
    {"Deplisser", "Uncrease", "f-uncrease", true},
    {"Biseauter l'arete", "Bevel edge", "chamfer", false},
    {"Glisser l'arete", "Slide edge", "f-slide", false},
    {"Tirer", "Pull", "f-pull", true},
    {"Aplatir", "Flatten", "f-flatten", false},
    {"Faire correspondre", "Match", "f-match", false},
    {"Interpoler", "Interpolate", "f-interpolate", false},
    {"Epaissir", "Thicken", "thicken", false},
    {"Geler", "Freeze", "snowflake", true},
    {"Degeler", "Unfreeze", "sun", true},
    {"Supprimer", "Delete", "trash-2", true},
    {"Miroir - interne", "Mirror - internal", "mirror", false},
    {"Circulaire - interne", "Circular - internal", "pattern-circ", false},
    {"Miroir - dupliquer", "Mirror - duplicate", "mirror", false},
    {"Circulaire - dupliquer", "Circular - duplicate", "pattern-circ", false},
    {"Effacer la symetrie", "Clear symmetry", "eraser", true},
    {"Isoler la symetrie", "Isolate symmetry", "f-isolate", true},
    {"Reparer le corps", "Repair body", "f-repair", true},
    {"Rendre uniforme", "Make uniform", "f-uniform", false},
    {"Selectionner la boucle", "Select loop", "f-loop", true},
    {"Selectionner l'anneau", "Select ring", "f-ring", true},
    {"Agrandir la selection", "Grow selection", "zoom-in", true},
    {"Reduire la selection", "Shrink selection", "zoom-out", true},
    {"Tout selectionner", "Select all", "layout-grid", true},
    {"Inverser la selection", "Invert selection", "arrow-right-left", true},
    {"Selectionner les bords", "Select boundary", "square-dashed", true},
    {"Selectionner le non-manifold", "Select non-manifold", "triangle-alert", true},
    {"Agrandir la boucle", "Loop grow", "f-loop", true},
    {"Agrandir l'anneau", "Ring grow", "f-ring", true},
}};

// A value outside the table falls back to row 0, the Box row, instead of reading past the end. The
// reference stays valid for good because the table is static.
const ToolRow& row(FormTool tool) {
  const auto i = static_cast<std::size_t>(tool);
  return kTools[i < kTools.size() ? i : 0];
}

}  // namespace

// The French text goes first and the English second, as in the calls for the hints; swapping them
// would exchange the two languages.
std::string_view form_tool_name(FormTool tool) { return i18n::ui(row(tool).fr, row(tool).en); }
std::string_view form_tool_icon(FormTool tool) { return row(tool).icon; }
bool form_tool_runs_now(FormTool tool) { return row(tool).now; }

// Independent of the table's flag: Pull has a sentence of its own here although its row runs at
// once. A tool whose steps differ from the general sentence needs a case here as well as its row
// above.
std::string_view form_tool_hint(FormTool tool) {
  using T = FormTool;
  switch (tool) {
    // A primitive is made from its sizes alone: there is nothing to pick.
    case T::Box:
    case T::Plane:
    case T::Cylinder:
    case T::Sphere:
    case T::Torus:
    case T::Quadball: return i18n::ui("Reglez les dimensions puis appliquez", "Set the sizes, then apply");
    case T::EditForm:
      return i18n::ui(
          "Fleches et carres : deplacer ; arcs : pivoter ; cubes : etirer selon un axe ; anneau : etirer sur les "
          "trois axes ; losanges : longueur de la ligne. Repere global ou local dans l'inspecteur ; Alt + glisser "
          "extrude les faces ou aretes de bord",
          "Arrows and squares: move; arcs: rotate; cubes: scale along an axis; ring: scale on all three axes; "
          "diamonds: line length. Global or local frame in the inspector; Alt + drag extrudes faces or boundary "
          "edges");
    case T::InsertEdge:
      return i18n::ui("Selectionnez une arete, puis tirez l'arete montree en apercu",
                      "Select an edge, then drag the previewed edge");
    case T::InsertPoint:
    case T::Bevel:
    case T::Slide: return i18n::ui("Selectionnez une ou des aretes", "Select one or more edges");
    case T::MergeEdge:
    case T::Bridge:
      return i18n::ui("Selectionnez le premier cote, memorisez-le, puis le second",
                      "Select the first side, store it, then the second");
    case T::FillHole: return i18n::ui("Selectionnez une arete du bord du trou", "Select an edge of the hole");
    case T::Pull:
      return i18n::ui("Amene les sommets choisis sur la piece (point le plus proche)",
                      "Pulls the selected vertices onto the part (closest point)");
    case T::Match:
      return i18n::ui("Selectionnez des aretes de bord et une esquisse cible",
                      "Select boundary edges and a target sketch");
    // Also takes the sketch-based tools such as Extrude and Loft, and a value outside the
    // enumeration, so the function returns a text on every path.
    default: return i18n::ui("Choisissez des elements puis appliquez", "Pick elements then apply");
  }
}

}  // namespace vx::app
