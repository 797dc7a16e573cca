/*
 * Describes each tool's parameters as data, so that one piece of window code can show and edit
 * them all. A row holds a pointer to a member of FormToolParameters, not a value; row_value and
 * set_row_value apply it to the parameters they are given, choosing the pointer by the row's kind.
 * Kind and pointer must therefore agree, which the small builder functions ensure. Several tools
 * bind the same field, so a value set in one tool shows up in another. The panel texts are
 * separate and are worked out from the edit state at each call.
 */
#include "app/form/tool_rows.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "freeform/cage.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

using P = FormToolParameters;
using K = FormRowKind;
using T = FormTool;

FormRow number(std::string_view fr, std::string_view en, double P::*field, double lo, double hi, double speed) {
  FormRow r;
  r.kind = K::Number, r.fr = fr, r.en = en, r.number = field, r.min = lo, r.max = hi, r.speed = speed;
  return r;
}
// The lower bound of 0.01 keeps sizes positive: a typed 0 or -5 is stored as 0.01.
FormRow length(std::string_view fr, std::string_view en, double P::*field) { return number(fr, en, field, 0.01, 1e6, 0.5); }
// The bounds are doubles because all kinds share the row's min and max. They should be whole and
// not negative, since set_row_value rounds after clamping and then converts to unsigned. At a
// speed of 0.1, ten points of dragging make one step.
FormRow integer(std::string_view fr, std::string_view en, std::uint32_t P::*field, double lo, double hi) {
  FormRow r;
  r.kind = K::Integer, r.fr = fr, r.en = en, r.integer = field, r.min = lo, r.max = hi, r.speed = 0.1;
  return r;
}
// No field is bound: row_value gives 0 for such a row and set_row_value leaves the parameters
// alone.
FormRow plain(K kind, std::string_view fr = {}, std::string_view en = {}) {
  FormRow r;
  r.kind = kind, r.fr = fr, r.en = en;
  return r;
}
// `axis` carries the sketch slot here, not a coordinate.
FormRow sketch(std::string_view fr, std::string_view en, std::uint8_t slot) {
  FormRow r = plain(K::Sketch, fr, en);
  r.axis = slot;
  return r;
}
// The flag is reached through the row's `flag` pointer; row_value and set_row_value do not handle
// it.
FormRow check(std::string_view fr, std::string_view en, bool P::*field) {
  FormRow r = plain(K::Check, fr, en);
  r.flag = field;
  return r;
}
FormRow coordinate(std::string_view fr, std::string_view en, FormVec3 P::*field, std::uint8_t axis) {
  FormRow r = plain(K::Coordinate, fr, en);
  r.vector = field, r.axis = axis, r.min = -1e6, r.max = 1e6, r.speed = 0.5;
  return r;
}

// Appends, so it must come after the assignment to `rows` in a case, which would otherwise discard
// these three.
void centre(std::vector<FormRow>& rows) {
  rows.push_back(coordinate("Centre X", "Center X", &P::centre, 0));
  rows.push_back(coordinate("Centre Y", "Center Y", &P::centre, 1));
  rows.push_back(coordinate("Centre Z", "Center Z", &P::centre, 2));
}

// At least three, the fewest sides that close a polygon; the count along a length can go down to
// one.
FormRow section_faces() { return integer("Faces de section", "Section faces", &P::section_faces, 3, 64); }
FormRow faces_along() { return integer("Faces le long", "Faces along", &P::along_faces, 1, 64); }
FormRow around_faces() { return integer("Faces autour", "Around faces", &P::around_faces, 3, 64); }
FormRow diameter() { return length("Diametre", "Diameter", &P::diameter); }

std::vector<FormRow> circular_rows() {
  std::vector<FormRow> rows{plain(K::AxisChoice), integer("Nombre", "Count", &P::circular_count, 2, 64)};
  centre(rows);
  return rows;
}

}  // namespace

// The language is chosen at each call, so rows already built follow a change of language.
std::string_view FormRow::label() const { return i18n::ui(fr, en); }

// The range belongs to the row, not the field: height_faces starts at 1 for the cylinder and at 2
// for the sphere. The order in each list is the order on screen.
std::vector<FormRow> form_tool_rows(FormTool tool) {
  std::vector<FormRow> rows;
  switch (tool) {
    case T::Box:
      // The box has its own box_height_faces, so its height count does not disturb the
      // height_faces shared by cylinder and sphere.
      rows = {plain(K::PlaneChoice), length("Longueur", "Length", &P::length), length("Largeur", "Width", &P::width),
              length("Hauteur", "Height", &P::height),
              integer("Faces en longueur", "Length faces", &P::length_faces, 1, 32),
              integer("Faces en largeur", "Width faces", &P::width_faces, 1, 32),
              integer("Faces en hauteur", "Height faces", &P::box_height_faces, 1, 32)};
      centre(rows);
      break;
    case T::Plane:
      rows = {plain(K::PlaneChoice), length("Longueur", "Length", &P::length), length("Largeur", "Width", &P::width),
              integer("Faces en longueur", "Length faces", &P::length_faces, 1, 32),
              integer("Faces en largeur", "Width faces", &P::width_faces, 1, 32)};
      centre(rows);
      break;
    case T::Face:
      rows = {plain(K::PlaneChoice), length("Longueur", "Length", &P::length)};
      centre(rows);
      break;
    case T::Cylinder:
      rows = {plain(K::PlaneChoice), diameter(), length("Hauteur", "Height", &P::cylinder_height), around_faces(),
              integer("Faces en hauteur", "Height faces", &P::height_faces, 1, 64)};
      centre(rows);
      break;
    case T::Sphere:
      rows = {plain(K::PlaneChoice), diameter(), around_faces(),
              integer("Faces en hauteur", "Height faces", &P::height_faces, 2, 64)};
      centre(rows);
      break;
    case T::Torus:
      rows = {plain(K::PlaneChoice), diameter(), length("Diametre du tube", "Tube diameter", &P::tube_diameter),
              around_faces(), section_faces()};
      centre(rows);
      break;
    case T::Quadball:
      rows = {plain(K::PlaneChoice), diameter(), integer("Faces par cote", "Faces per side", &P::length_faces, 1, 16)};
      centre(rows);
      break;
    case T::Pipe: rows = {sketch("Esquisse", "Sketch", 0), diameter(), section_faces(), faces_along()}; break;
    case T::Extrude:
      rows = {sketch("Esquisse", "Sketch", 0), number("Distance", "Distance", &P::extrude_distance, -1e6, 1e6, 0.5),
              faces_along()};
      break;
    case T::Revolve:
      rows = {sketch("Esquisse", "Sketch", 0), number("Angle (deg)", "Angle (deg)", &P::revolve_angle, 1, 360, 1),
              integer("Faces autour", "Around faces", &P::section_faces, 3, 64), plain(K::RevolveAxis), faces_along()};
      break;
    case T::Sweep:
      // Slot numbers do not follow the order of display: the profile is shown first but is slot 1,
      // and the path is slot 0. The loft numbers its two sections the same way.
      rows = {sketch("Profil", "Profile", 1), sketch("Trajectoire", "Path", 0), section_faces(), faces_along()};
      break;
    case T::Loft:
      rows = {sketch("Section 1", "Section 1", 1), sketch("Section 2", "Section 2", 0), section_faces(), faces_along()};
      break;
    case T::EditForm:
      // The scale stays above zero, so it can neither flatten nor mirror the selection: a typed 0
      // or -1 becomes 0.001.
      rows = {plain(K::Options), plain(K::Separator), coordinate("X", "X", &P::move_delta, 0),
              coordinate("Y", "Y", &P::move_delta, 1), coordinate("Z", "Z", &P::move_delta, 2), plain(K::AxisChoice),
              number("Rotation (deg)", "Rotation (deg)", &P::rotation_angle, -360, 360, 1),
              number("Echelle", "Scale", &P::scale_factor, 0.001, 1000, 0.01)};
      break;
    case T::InsertEdge:
    case T::InsertPoint:
      // The ends are left out, so the new point cannot fall on an existing end of the edge.
      rows = {number("Position (0-1)", "Position (0-1)", &P::edge_position, 0.01, 0.99, 0.01)};
      break;
    case T::MergeEdge: rows = {plain(K::FirstSide), plain(K::StoreFirstSide)}; break;
    case T::Bridge:
      rows = {plain(K::FirstSide), plain(K::StoreFirstSide), integer("Faces", "Faces", &P::along_faces, 1, 64)};
      break;
    case T::FillHole: rows = {plain(K::FillChoice)}; break;
    case T::Weld: rows = {number("Tolerance", "Tolerance", &P::weld_tolerance, 0, 1000, 0.01)}; break;
    case T::Bevel: rows = {number("Rapport", "Ratio", &P::bevel_ratio, 0.01, 0.49, 0.01)}; break;
    // The bounds stop just short of those in the label: a typed 1 is stored as 0.95.
    case T::Slide: rows = {number("Glissement (-1..1)", "Slide (-1..1)", &P::slide_amount, -0.95, 0.95, 0.01)}; break;
    case T::Flatten: rows = {check("Plan moyen", "Best-fit plane", &P::use_best_fit_plane), plain(K::PlaneChoice)}; break;
    case T::Match: rows = {sketch("Courbe cible", "Target curve", 0)}; break;
    case T::Interpolate:
    case T::MakeUniform: rows = {integer("Iterations", "Iterations", &P::iterations, 1, 100)}; break;
    case T::Thicken:
      // Either sign is accepted, and so is zero.
      rows = {number("Epaisseur", "Thickness", &P::thickness, -1000, 1000, 0.1),
              check("Bords vifs", "Sharp edges", &P::sharp_rims)};
      break;
    case T::MirrorInternal:
      // A note keeps its paragraph in the label texts, so label() returns the whole of it in the
      // current language.
      rows = {plain(K::Note,
                    "Une arete selectionnee (ou une boucle) donne le plan : la piece est rendue symetrique par la "
                    "moyenne des deux cotes. Sinon :",
                    "A selected edge (or loop) gives the plane: the part is made symmetric by averaging both sides. "
                    "Otherwise:"),
              plain(K::PlaneChoice)};
      centre(rows);
      break;
    case T::MirrorDuplicate:
      rows = {plain(K::PlaneChoice)};
      centre(rows);
      break;
    case T::CircularInternal:
    case T::CircularDuplicate: rows = circular_rows(); break;
    // Tools without parameters end up with an empty list.
    default: break;
  }
  return rows;
}

// Returns the stored value as it stands; the row's range acts only on writing.
double row_value(const FormToolParameters& p, const FormRow& row) {
  switch (row.kind) {
    case K::Number: return p.*row.number;
    case K::Integer: return double(p.*row.integer);
    case K::Coordinate: return (p.*row.vector)[row.axis];
    default: return 0.0;
  }
}

void set_row_value(FormToolParameters& p, const FormRow& row, double value) {
  // Must come before the clamp: NaN would pass through std::clamp unchanged, and lround has no
  // defined result for it. Infinity is ignored too, not taken as the maximum.
  if (!std::isfinite(value)) return;
  const double v = std::clamp(value, row.min, row.max);
  switch (row.kind) {
    case K::Number: p.*row.number = v; break;
    // Clamped first, then rounded, halves away from zero: with a range of 3 to 64, 7.5 gives 8,
    // 64.4 gives 64 and -2 gives 3. Whole bounds mean that rounding cannot leave the range.
    case K::Integer: p.*row.integer = static_cast<std::uint32_t>(std::lround(v)); break;
    case K::Coordinate: (p.*row.vector)[row.axis] = v; break;
    default: break;
  }
}

// Builds the cage's topology again at each call when there are faces, so the cost grows with the
// cage.
FormPanelTexts form_panel_texts(const FormEditState& state) {
  const Cage& cage = state.cage;
  FormPanelTexts t;
  t.cage = fmt::format("{} faces · {} {}", cage.faces.size(), cage.vertices.size(), i18n::ui("sommets", "vertices"));
  // Tested apart because all_of is true for an empty range: a cage without edges would otherwise
  // read as closed.
  if (cage.faces.empty()) {
    t.body = i18n::ui("vide", "empty");
  } else {
    const freeform::CageTopology topology = freeform::build_cage_topology(cage);
    // Closed means exactly two faces on each edge. One edge with a single face, or with three,
    // makes the body an open surface.
    const bool closed = std::all_of(topology.edge_faces.begin(), topology.edge_faces.end(),
                                    [](const auto& faces) { return faces.size() == 2; });
    t.body = closed ? i18n::ui("fermee : solide", "closed: solid") : i18n::ui("ouverte : surface", "open: surface");
  }
  if (const auto* c = std::get_if<doc::symmetry::Circular>(&cage.symmetry)) {
    t.symmetry = fmt::format("{} x{}", i18n::ui("circulaire", "circular"), c->count);
    t.symmetric = true;
  } else if (std::holds_alternative<doc::symmetry::Mirror>(cage.symmetry)) {
    t.symmetry = i18n::ui("miroir", "mirror");
    t.symmetric = true;
  } else {
    t.symmetry = i18n::ui("aucune", "none");
  }
  std::size_t vertices = 0, edges = 0, faces = 0;
  // Edges and faces bring up the frame row; vertices alone do not. A selected face whose index
  // lies past the cage's faces is still counted but does not bring up the row.
  for (const CageElement& e : state.selection) {
    if (e.kind == CageElement::Kind::Vertex) ++vertices;
    if (e.kind == CageElement::Kind::Edge) ++edges, t.frame_row = true;
    if (e.kind == CageElement::Kind::Face) {
      ++faces;
      if (e.a < cage.faces.size()) t.frame_row = true;
    }
  }
  // "faces" is spelled the same in French and English, so it stays in the format string.
  t.elements = fmt::format("{} {} · {} {} · {} faces", vertices, i18n::ui("sommets", "vertices"), edges,
                           i18n::ui("aretes", "edges"), faces);
  return t;
}

}  // namespace vx::app
