/*
 * Answers questions about a constraint from its tag, which is the position of its alternative in
 * the Constraint variant, and from its fields. The tag picks the name, the label and the equation
 * count, so the two tables and the switch share one numbering and have to change together. Entity
 * lists and values come from walking the fields with detail::for_each_field and choosing by field
 * type, so a new kind made of known id types is listed without new code here. dimensional_kind
 * settles at compile time which kinds have a value.
 */
#include "sketch/model/constraint_info.hpp"

#include <array>
#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "sketch/records/fields.hpp"

namespace vx::sketch {

namespace {

// The position is the tag, so the order follows the variant; SplineJoin comes last at 55.
// Inserting a kind shifts the tags after it, and a list that is too short still compiles, with
// empty names at its end.
constexpr std::array<std::string_view, 56> kind_names = {
    "Coincident",         "Horizontal",          "Vertical",
    "HorizontalPoints",   "VerticalPoints",      "Length",
    "Distance",           "HorizontalDistance",  "VerticalDistance",
    "Radius",             "Diameter",            "ArcRadius",
    "PointOnLine",        "Parallel",            "Perpendicular",
    "EqualLength",        "EqualRadius",         "Angle",
    "PointOnCircle",      "PointLineDistance",   "LineLineDistance",
    "ConcentricPointCircle", "ConcentricCircles", "Tangent",
    "Collinear",          "Midpoint",            "Symmetric",
    "TangentCircles",     "PointOnArc",          "PointOnSpline",
    "ArcEndpoint",        "ArcTangent",          "TangentRounds",
    "TangentRoundLine",   "EqualRounds",         "ConcentricRounds",
    "MidpointArc",        "PointOnEllipse",      "EllipseMajor",
    "EllipseMinor",       "EqualEllipses",       "LinearDiameter",
    "RadiusOffset",       "Rotated",             "Translated",
    "PerpendicularPoints", "SplineTangent",      "SplineTangentRound",
    "PointOnConic",       "ArcRotated",          "ArcMirrored",
    "MinorEqual",         "TangentAt",           "TangentEllipseAt",
    "TangentSplineAt",    "SplineJoin"};

struct Pair {
  std::string_view fr, en;
};

// Same tag order as kind_names, but the lookup has no bounds check. Labels repeat: tags 1 and 3
// both show Horizontal, so a label cannot identify a kind. Row 55 is the tangent form of
// SplineJoin; constraint_label replaces it for the g2 form.
constexpr std::array<Pair, 56> labels = {{
    {"Coincident", "Coincident"},
    {"Horizontal", "Horizontal"},
    {"Vertical", "Vertical"},
    {"Horizontal", "Horizontal"},
    {"Vertical", "Vertical"},
    {"Longueur", "Length"},
    {"Distance", "Distance"},
    {"Distance H", "H distance"},
    {"Distance V", "V distance"},
    {"Rayon", "Radius"},
    {"Diametre", "Diameter"},
    {"Rayon arc", "Arc radius"},
    {"Coincident (droite)", "Coincident (line)"},
    {"Parallele", "Parallel"},
    {"Perpendiculaire", "Perpendicular"},
    {"Meme longueur", "Equal length"},
    {"Meme rayon", "Equal radius"},
    {"Angle", "Angle"},
    {"Coincident (cercle)", "Coincident (circle)"},
    {"Dist. point-droite", "Point-line dist."},
    {"Dist. droites", "Line-line dist."},
    {"Concentrique", "Concentric"},
    {"Concentrique", "Concentric"},
    {"Tangente", "Tangent"},
    {"Colineaire", "Collinear"},
    {"Milieu", "Midpoint"},
    {"Symetrique", "Symmetric"},
    {"Tangente", "Tangent"},
    {"Coincident (arc)", "Coincident (arc)"},
    {"Coincident (spline)", "Coincident (spline)"},
    {"Coincident (bout d'arc)", "Coincident (arc end)"},
    {"Tangente (arc)", "Tangent (arc)"},
    {"Tangente", "Tangent"},
    {"Tangente", "Tangent"},
    {"Meme rayon", "Equal radius"},
    {"Concentrique", "Concentric"},
    {"Milieu (arc)", "Midpoint (arc)"},
    {"Coincident (ellipse)", "Coincident (ellipse)"},
    {"Grand rayon", "Major radius"},
    {"Petit rayon", "Minor radius"},
    {"Ellipses egales", "Equal ellipses"},
    {"Diametre lineaire", "Linear diameter"},
    {"Decalage", "Offset"},
    {"Reseau circulaire", "Circular pattern"},
    {"Reseau rectangulaire", "Rectangular pattern"},
    {"Decalage (extremite)", "Offset (end)"},
    {"Tangente (spline)", "Tangent (spline)"},
    {"Tangente (spline)", "Tangent (spline)"},
    {"Coincident (conique)", "Coincident (conic)"},
    {"Reseau (arc)", "Pattern (arc)"},
    {"Symetrie (arc)", "Mirror (arc)"},
    {"Meme petit rayon", "Equal minor radius"},
    {"Tangente", "Tangent"},
    {"Tangente (ellipse)", "Tangent (ellipse)"},
    {"Tangente (spline)", "Tangent (spline)"},
    {"Raccord tangent (G1)", "Tangent join (G1)"},
}};

// Guards the uses of last_field. A kind listed here must have a double field, while an unlisted
// one reports no value even if it has a double.
template <class T>
constexpr bool dimensional_kind =
    std::is_same_v<T, kind::Length> || std::is_same_v<T, kind::Distance> ||
    std::is_same_v<T, kind::HorizontalDistance> || std::is_same_v<T, kind::VerticalDistance> ||
    std::is_same_v<T, kind::Radius> || std::is_same_v<T, kind::Diameter> ||
    std::is_same_v<T, kind::ArcRadius> || std::is_same_v<T, kind::Angle> ||
    std::is_same_v<T, kind::PointLineDistance> || std::is_same_v<T, kind::LineLineDistance> ||
    std::is_same_v<T, kind::EllipseMajor> || std::is_same_v<T, kind::EllipseMinor> ||
    std::is_same_v<T, kind::LinearDiameter> || std::is_same_v<T, kind::RadiusOffset>;

// Each double field overwrites out, so the last one visited wins, and the returned reference
// points into k. Without a double field out stays null, which is why callers check
// dimensional_kind first. k cannot be const, as out is a plain double pointer.
template <class T>
double& last_field(T& k) {
  double* out = nullptr;
  detail::for_each_field(k, [&](auto& f) {
    if constexpr (std::is_same_v<std::decay_t<decltype(f)>, double>) out = &f;
  });
  return *out;
}

// The letter keeps circle 3 and arc 3 apart inside a key: c3 against a3.
std::string round_part(const Round& r) {
  if (auto* c = std::get_if<round_ref::Circle>(&r)) return fmt::format("c{}", c->value.index);
  return fmt::format("a{}", std::get<round_ref::Arc>(r).value.index);
}

}  // namespace

// A tag of 56 or more gives an empty view instead of reading past the table.
std::string_view constraint_kind_name(std::size_t tag) {
  return tag < kind_names.size() ? kind_names[tag] : std::string_view{};
}

std::size_t equation_count(const Constraint& c) {
  switch (c.index()) {
    // The cases are positions in kind_names, such as 0 Coincident, 25 Midpoint and 43 Rotated. A
    // new kind with two equations has to be added here, or it counts as one.
    case 0: case 21: case 22: case 24: case 25: case 26: case 30:
    case 35: case 36: case 40: case 43: case 44: case 49: case 50:
      return 2;
    // The only kind whose count depends on its contents: the curvature form needs one equation
    // more than the tangent form.
    case 55:
      return std::get<kind::SplineJoin>(c).g2 ? 2 : 1;
    default:
      return 1;
  }
}

// Puts each id field into the list for its type, in field order and without removing duplicates,
// so a constraint naming one point twice lists it twice. Fields that name no entity, such as
// values and flags, match no branch and are skipped.
ConstraintEntities constraint_entities(const Constraint& c) {
  ConstraintEntities e;
  // Each alternative wraps a typed id in value; the type of that id picks the list.
  auto push_curve = [&](const PathCurve& g) {
    std::visit(
        [&](auto w) {
          auto id = w.value;
          using T = decltype(id);
          if constexpr (std::is_same_v<T, LineId>) e.lines.push_back(id.index);
          if constexpr (std::is_same_v<T, CircleId>) e.circles.push_back(id.index);
          if constexpr (std::is_same_v<T, ArcId>) e.arcs.push_back(id.index);
          if constexpr (std::is_same_v<T, SplineId>) e.splines.push_back(id.index);
          if constexpr (std::is_same_v<T, EllipseId>) e.ellipses.push_back(id.index);
          if constexpr (std::is_same_v<T, ConicId>) e.conics.push_back(id.index);
        },
        g);
  };
  std::visit(
      [&](const auto& k) {
        detail::for_each_field(k, [&](const auto& f) {
          using F = std::decay_t<decltype(f)>;
          if constexpr (std::is_same_v<F, PointId>) e.points.push_back(f.index);
          else if constexpr (std::is_same_v<F, LineId>) e.lines.push_back(f.index);
          else if constexpr (std::is_same_v<F, CircleId>) e.circles.push_back(f.index);
          else if constexpr (std::is_same_v<F, ArcId>) e.arcs.push_back(f.index);
          else if constexpr (std::is_same_v<F, SplineId>) e.splines.push_back(f.index);
          else if constexpr (std::is_same_v<F, EllipseId>) e.ellipses.push_back(f.index);
          else if constexpr (std::is_same_v<F, ConicId>) e.conics.push_back(f.index);
          else if constexpr (std::is_same_v<F, Round>) {
            if (auto* ci = std::get_if<round_ref::Circle>(&f)) e.circles.push_back(ci->value.index);
            else e.arcs.push_back(std::get<round_ref::Arc>(f).value.index);
          } else if constexpr (std::is_same_v<F, PathCurve>) push_curve(f);
        });
      },
      c);
  return e;
}

std::string_view constraint_label(const Constraint& c) {
  Pair p = labels[c.index()];
  if (auto* j = std::get_if<kind::SplineJoin>(&c); j && j->g2)
    p = {"Raccord courbure (G2)", "Curvature join (G2)"};
  return i18n::ui(p.fr, p.en);
}

// The leading letter separates kinds over the same entities, and case counts: E is an ellipse's
// major radius, e its minor. The order of ids counts too: points 0 and 5 give D0-5, points 5 and 0
// give D5-0. Being built from indices, a key changes when a deletion renumbers its entities.
// LinearDiameter has a value but gets no key.
std::optional<std::string> dimension_key(const Constraint& c) {
  using namespace kind;
  return std::visit(
      [](const auto& k) -> std::optional<std::string> {
        using T = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<T, Length>) return fmt::format("L{}", k.l.index);
        else if constexpr (std::is_same_v<T, Distance>) return fmt::format("D{}-{}", k.p.index, k.q.index);
        else if constexpr (std::is_same_v<T, HorizontalDistance>) return fmt::format("H{}-{}", k.p.index, k.q.index);
        else if constexpr (std::is_same_v<T, VerticalDistance>) return fmt::format("V{}-{}", k.p.index, k.q.index);
        else if constexpr (std::is_same_v<T, Radius>) return fmt::format("R{}", k.c.index);
        else if constexpr (std::is_same_v<T, Diameter>) return fmt::format("O{}", k.c.index);
        else if constexpr (std::is_same_v<T, ArcRadius>) return fmt::format("A{}", k.a.index);
        else if constexpr (std::is_same_v<T, Angle>) return fmt::format("G{}-{}", k.l1.index, k.l2.index);
        else if constexpr (std::is_same_v<T, PointLineDistance>) return fmt::format("P{}-{}", k.p.index, k.l.index);
        else if constexpr (std::is_same_v<T, LineLineDistance>) return fmt::format("W{}-{}", k.l1.index, k.l2.index);
        else if constexpr (std::is_same_v<T, EllipseMajor>) return fmt::format("E{}", k.e.index);
        else if constexpr (std::is_same_v<T, EllipseMinor>) return fmt::format("e{}", k.e.index);
        else if constexpr (std::is_same_v<T, RadiusOffset>) return fmt::format("Q{}-{}", round_part(k.r1), round_part(k.r2));
        else return std::nullopt;
      },
      c);
}

bool is_dimensional(const Constraint& c) {
  return std::visit([](const auto& k) { return dimensional_kind<std::decay_t<decltype(k)>>; }, c);
}

std::optional<double> dimension_value(const Constraint& c) {
  return std::visit(
      [](const auto& k) -> std::optional<double> {
        using T = std::decay_t<decltype(k)>;
        if constexpr (dimensional_kind<T>) {
          // last_field needs a mutable object, so the value is read from a copy.
          T copy = k;
          return last_field(copy);
        }
        else return std::nullopt;
      },
      c);
}

// Writes through last_field into the constraint itself; v is stored as given, with no range check.
void set_dimension_value(Constraint& c, double v) {
  std::visit(
      [&](auto& k) {
        if constexpr (dimensional_kind<std::decay_t<decltype(k)>>) last_field(k) = v;
      },
      c);
}

}  // namespace vx::sketch
