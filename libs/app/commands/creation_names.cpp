/*
 * Turns a tool or construction enumerator into the text shown for it, by its position in constant
 * tables of French and English pairs. The tables must follow the order of their enums, and pick
 * does the lookup, the range check and the choice of language through i18n::ui. Construction kinds
 * have two parallel tables, names and hints, read with the same index. Surface titles go through a
 * switch first and fall back on the short names. An enumerator that is added, moved or removed
 * needs the same change in its tables, because nothing here compares the two orders.
 */
#include "app/commands/creation_names.hpp"

#include <array>
#include <cstddef>

#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

// French comes first and English second. Both members have the same type, so a swapped pair
// compiles and shows the wrong language. The views own nothing; they point at the string literals
// of the tables.
struct Pair {
  std::string_view fr, en;
};

// One template serves the four tables: N comes from the table and E from the enum, so a table of
// another size brings its own bound along.
template <std::size_t N, class E>
std::string_view pick(const std::array<Pair, N>& table, E value) {
  // A negative enumerator value would become a very large index here, so the single upper bound
  // check below covers it too.
  const auto i = static_cast<std::size_t>(value);
  // A value past the table gives an empty view instead of a read outside the array: with the 19
  // feature tools, index 18 gives "Emboss" and index 19 gives no text.
  return i < N ? i18n::ui(table[i].fr, table[i].en) : std::string_view{};
}

// The declared size counts for safety of the texts: one row too many does not compile, but one row
// too few compiles and leaves an empty pair at the end.
constexpr std::array<Pair, 19> kFeatureTools{{
    {"Balayage", "Sweep"},
    {"Lissage", "Loft"},
    {"Tuyau", "Pipe"},
    {"Spire", "Coil"},
    {"Percage", "Hole"},
    {"Epaissir", "Thicken"},
    {"Appuyer/tirer", "Press pull"},
    {"Depouille", "Draft"},
    {"Scinder le corps", "Split body"},
    {"Echelle", "Scale"},
    {"Deplacer/copier", "Move/copy"},
    {"Symetrie", "Mirror"},
    {"Reseau rectangulaire", "Rectangular pattern"},
    {"Reseau circulaire", "Circular pattern"},
    {"Reseau sur trajectoire", "Pattern on path"},
    {"Filetage", "Thread"},
    {"Nervure", "Rib"},
    {"Ame", "Web"},
    {"Gaufrage", "Emboss"},
}};

// These short names are meant for a place where the surface context is already clear; several,
// such as "Loft" and "Mirror", are also in the feature table, so they do not tell a solid tool
// from a surface tool.
constexpr std::array<Pair, 18> kSurfaceTools{{
    {"Extrusion", "Extrude"},
    {"Revolution", "Revolve"},
    {"Balayage", "Sweep"},
    {"Lissage", "Loft"},
    {"Piece", "Patch"},
    {"Reglee", "Ruled"},
    {"Decaler", "Offset"},
    {"Extraire", "Extract"},
    {"Ajuster", "Trim"},
    {"Desajuster", "Untrim"},
    {"Prolonger", "Extend"},
    {"Coudre", "Stitch"},
    {"Decoudre", "Unstitch"},
    {"Inverser la normale", "Reverse normal"},
    {"Scinder", "Split"},
    {"Symetrie", "Mirror"},
    {"Retirer", "Remove"},
    {"Etendre", "Extend edge"},
}};

// The order groups the kinds: indices 0 to 7 make planes, 8 to 13 axes, 14 to 22 points, and 23
// the coordinate system. Index 8, for instance, is "Axis Through Cylinder/Cone/Torus".
constexpr std::array<Pair, 24> kConstructionNames{{
    {"Plan de decalage", "Offset Plane"},
    {"Plan selon un angle", "Plane at Angle"},
    {"Plan tangent", "Tangent Plane"},
    {"Plan median", "Midplane"},
    {"Plan passant par deux aretes", "Plane Through Two Edges"},
    {"Plan passant par trois points", "Plane Through Three Points"},
    {"Plan tangent a la face au point", "Plane Tangent to Face at Point"},
    {"Plan le long de la trajectoire", "Plane Along Path"},
    {"Axe passant par le cylindre/cone/tore", "Axis Through Cylinder/Cone/Torus"},
    {"Axe perpendiculaire au point", "Axis Perpendicular at Point"},
    {"Axe passant par deux plans", "Axis Through Two Planes"},
    {"Axe passant par deux points", "Axis Through Two Points"},
    {"Axe passant par l'arete", "Axis Through Edge"},
    {"Axe perpendiculaire a la face au point", "Axis Perpendicular to Face at Point"},
    {"Point au sommet", "Point at Vertex"},
    {"Point passant par deux aretes", "Point Through Two Edges"},
    {"Point passant par trois plans", "Point Through Three Planes"},
    {"Point au centre du cercle/de la sphere/du tore", "Point at Center of Circle/Sphere/Torus"},
    {"Point a l'arete et au plan", "Point at Edge and Plane"},
    {"Point le long de la trajectoire", "Point Along Path"},
    {"Point par coordonnees X, Y, Z", "Point by X, Y, Z coordinates"},
    {"Point sur un plan", "Point on Plane"},
    {"Point sur une face", "Point on Face"},
    {"Systeme de coordonnees", "Coordinate System"},
}};

// Shared by the three kinds built from a face and a point on it: the tangent plane at a point and
// the two perpendicular axes, at indices 6, 9 and 13.
constexpr Pair kFacePointHint{"Selectionnez une face (plane, cylindrique ou spherique) et une arete pour le point.",
                              "Select a face (planar, cylindrical or spherical) and an edge for the point."};
// Shared by the plane along a path and the point along a path, at indices 7 and 19, so both ask
// for the same kind of trajectory.
constexpr Pair kPathHint{
    "Selectionnez une arete ou une courbe d'esquisse (spline, segment) dans la vue, ou une esquisse dans le "
    "navigateur (trajectoire).",
    "Select an edge or a sketch curve (spline, segment) in the view, or a sketch in the browser (path)."};

// Row by row parallel to kConstructionNames: index 3 is "Midplane" there and asks for two planar
// faces here. A row moved in one table alone would pair a kind with the instructions of another.
constexpr std::array<Pair, 24> kConstructionHints{{
    {"Selectionnez une face plane ou un plan, puis reglez la distance.",
     "Select a planar face or a plane, then set the distance."},
    {"Selectionnez une arete droite (axe de rotation).", "Select a straight edge (rotation axis)."},
    {"Selectionnez une face cylindrique.", "Select a cylindrical face."},
    {"Selectionnez deux faces planes.", "Select two planar faces."},
    {"Selectionnez deux aretes droites ou segments d'esquisse coplanaires (Ctrl + clic).",
     "Select two coplanar straight edges or sketch segments (Ctrl + click)."},
    {"Choisissez trois points : sommets du modele, points d'esquisse, points de construction (Ctrl + clic).",
     "Choose three points: model vertices, sketch points, construction points (Ctrl + click)."},
    kFacePointHint,
    kPathHint,
    {"Selectionnez une face cylindrique, conique ou torique.", "Select a cylindrical, conical or toroidal face."},
    kFacePointHint,
    {"Selectionnez deux faces planes non paralleles.", "Select two non-parallel planar faces."},
    {"Choisissez deux points.", "Choose two points."},
    {"Selectionnez une arete.", "Select an edge."},
    kFacePointHint,
    {"Selectionnez une arete : son extremite donne le sommet.", "Select an edge: its end gives the vertex."},
    {"Selectionnez deux aretes.", "Select two edges."},
    {"Choisissez trois plans.", "Choose three planes."},
    {"Selectionnez une arete circulaire, une sphere ou un tore.", "Select a circular edge, a sphere or a torus."},
    {"Selectionnez une arete et une face plane.", "Select an edge and a planar face."},
    kPathHint,
    {"Saisissez X, Y et Z dans l'inspecteur.", "Enter X, Y and Z in the inspector."},
    {"Choisissez un plan (face plane, plan de construction ou de base), puis cliquez dans la vue pour placer le "
     "point.",
     "Choose a plane (planar face, construction or base plane), then click in the view to place the point."},
    {"Cliquez sur une face du modele : le point s'y pose a l'endroit clique ; chaque clic suivant ajoute un point "
     "tant que la fenetre est ouverte.",
     "Click a face of the model: the point is placed where you click; each further click adds a point while the "
     "window is open."},
    {"Origine : point, sommet ou centre d'un cercle ; axes : aretes, segments, axes, normales de faces planes.",
     "Origin: point, vertex or circle center; axes: edges, segments, axes, planar face normals."},
}};

}  // namespace

std::string_view feature_tool_name(doc::FeatureTool tool) { return pick(kFeatureTools, tool); }
std::string_view surface_op_name(doc::SurfaceTool tool) { return pick(kSurfaceTools, tool); }

// Gives a full title to the tools whose short name would be ambiguous next to a solid feature, and
// leaves the others to surface_op_name.
std::string_view surface_feature_title(doc::SurfaceTool tool) {
  using SO = doc::SurfaceTool;
  switch (tool) {
    case SO::Extrude: return i18n::ui("Extrusion surfacique", "Surface extrude");
    case SO::Revolve: return i18n::ui("Revolution surfacique", "Surface revolve");
    case SO::Sweep: return i18n::ui("Balayage surfacique", "Surface sweep");
    case SO::Loft: return i18n::ui("Lissage surfacique", "Surface loft");
    case SO::Ruled: return i18n::ui("Surface reglee", "Ruled surface");
    case SO::Offset: return i18n::ui("Decalage de surface", "Offset surface");
    case SO::Extract: return i18n::ui("Extraction de surface", "Extract surface");
    case SO::Unstitch: return i18n::ui("Decoudre : solide en surfaces", "Unstitch: body to surfaces");
    case SO::Mirror: return i18n::ui("Symetrie de surfaces", "Surface mirror");
    // Tools without a case keep their short name, "Patch" or "Stitch" for example. A new
    // enumerator lands here as well, and shows no text until kSurfaceTools has its row.
    default: return surface_op_name(tool);
  }
}
std::string_view construction_kind_name(ConstructionKind kind) { return pick(kConstructionNames, kind); }
std::string_view construction_hint(ConstructionKind kind) { return pick(kConstructionHints, kind); }

}  // namespace vx::app
