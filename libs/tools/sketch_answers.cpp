/*
 * Describes a sketch as JSON, and turns words such as tangent or radius, with a list of item
 * references, into constraints. Both directions name an item by a kind letter and a zero-based
 * position, so P3 is the fourth point, and a reference list becomes a string like PL that the word
 * tables match. Records are built from the sketch as stored, and sketch_summary gathers them and
 * adds the status of a solve. Solves run on a copy, so the sketch passed in stays unchanged.
 * Positions are used to index the sketch's lists without a check, so references must have been
 * resolved against that same sketch.
 */
#include "tools/sketch_answers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "pennox/i18n/text.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/solve/residuals.hpp"
#include "sketch/solve/solve.hpp"
#include "tools/entry_builders.hpp"

namespace vx::tools {
namespace {

namespace k = sketch::kind;
using sketch::ArcId;
using sketch::CircleId;
using sketch::LineId;
using sketch::PointId;
using sketch::Round;

constexpr double kToDegrees = 57.29577951308232;
constexpr double kPi = std::numbers::pi;

// JSON cannot hold NaN or infinity, so such a value is written as null. The dimension records rely
// on this: a dimension without a value travels as NAN and comes out as null.
Json finite(double v) { return std::isfinite(v) ? Json(v) : Json(); }
std::string id(char letter, std::uint64_t index) { return letter + std::to_string(index); }

// The angle of an Angle dimension as shown: the magnitude of the stored angle in (-180, 180].
double displayed_angle(const sketch::Sketch& s, const k::Angle& a, double theta) {
  // The stored angle refers to the lines' own directions. When the two senses at the corner have
  // opposite signs, the angle there differs by half a turn, so pi is added before wrapping.
  auto corner = sketch::angle_corner(s, a.l1, a.l2);
  double phi = theta + (corner.sense1 * corner.sense2 < 0 ? kPi : 0.0);
  // fmod keeps the sign of its input, so a negative remainder is moved up one turn, leaving m in
  // [0, 2 pi) and pi - m in (-pi, pi]. A stored 270 degrees with equal senses gives 180 - 270 =
  // -90, then m = 270, and 180 - 270 shows as 90.
  double m = std::fmod(kPi - phi, 2 * kPi);
  if (m < 0) m += 2 * kPi;
  return std::abs(kPi - m) * kToDegrees;
}

// Needs the sketch only for an angle, whose shown size depends on the corner of its two lines.
// Other dimensions go out as they are stored.
Json value_json(const sketch::Sketch& s, const sketch::Constraint& c, double v) {
  if (const auto* a = std::get_if<k::Angle>(&c)) return finite(displayed_angle(s, *a, v));
  return finite(v);
}

// Items are grouped by kind, points first, so their order here is not always the order in which
// the references were given.
Json entity_items(const sketch::Constraint& c) {
  auto e = sketch::constraint_entities(c);
  Json items = Json::array();
  for (auto i : e.points) items.push_back(id('P', i));
  for (auto i : e.lines) items.push_back(id('L', i));
  for (auto i : e.circles) items.push_back(id('C', i));
  for (auto i : e.arcs) items.push_back(id('A', i));
  for (auto i : e.splines) items.push_back(id('S', i));
  return items;
}

// Common start of the records for constraints and driven dimensions. The index is a position in
// whichever of the two lists the caller walks, so the same number can occur once in each.
Json labelled_record(const sketch::Constraint& c, std::size_t index) {
  Json r = Json::object();
  r["index"] = record::num_u(index);
  r["label"] = std::string(sketch::constraint_label(c));
  r["items"] = entity_items(c);
  return r;
}

// The kind letter of each reference, for matching the word tables.
char letter_of(const SketchItemRef& r) {
  // The variant's alternative number picks the letter, so this array must keep the order of the
  // alternatives in SketchItemRef. A reordered variant would send references to the wrong word
  // tables, and an alternative beyond the fifth would read past the array.
  static constexpr char letters[] = {'P', 'L', 'C', 'A', 'S'};
  return letters[r.index()];
}

std::uint64_t index_of(const SketchItemRef& r) {
  return std::visit([](const auto& v) { return v.value; }, r);
}

// Gives one letter per reference in the given order: a point followed by a line yields PL. An
// empty list yields an empty string, which matches no entry in the word tables.
std::string kinds_of(std::span<const SketchItemRef> refs) {
  std::string out;
  for (const auto& r : refs) out += letter_of(r);
  return out;
}

// Call only for a circle or an arc: whatever is not a circle is taken for an arc. The callers make
// sure of this with is_round_pair.
Round round_of(const SketchItemRef& r) {
  if (letter_of(r) == 'C') return sketch::round_ref::Circle{CircleId{index_of(r)}};
  return sketch::round_ref::Arc{ArcId{index_of(r)}};
}

std::pair<sketch::DVec2, double> round_geometry(const sketch::Sketch& s, const SketchItemRef& r) {
  if (letter_of(r) == 'C') {
    const auto& c = s.circles[index_of(r)];
    return {s.points[c.center.index].pos, c.radius};
  }
  const auto& a = s.arcs[index_of(r)];
  return {s.points[a.center.index].pos, a.radius};
}

// Two circles are left out on purpose, since CC has constraint types of its own (EqualRadius,
// TangentCircles, ConcentricCircles), while the round types cover pairs with at least one arc.
bool is_round_pair(const std::string& kinds) { return kinds == "CA" || kinds == "AC" || kinds == "AA"; }

// Picks the constraint type from the word and the kinds together. An unknown word and a known word
// with unfitting items both give nullopt, so the caller uses known_word to tell them apart.
std::optional<sketch::Constraint> word_constraint(const sketch::Sketch& s, std::string_view word,
                                                  std::span<const SketchItemRef> refs) {
  std::string kinds = kinds_of(refs);
  auto at = [&](std::size_t i) { return index_of(refs[i]); };
  // The reference of kind `letter` in a two-item list, whichever comes first.
  auto pick = [&](char letter) { return letter_of(refs[0]) == letter ? at(0) : at(1); };
  // Accepts the two kinds in either order, so a line then a point works like a point then a line.
  // It also guards pick, which takes the second reference whenever the first has another letter
  // and so is right only once the pair has been matched.
  auto pair_of = [&](char a, char b) {
    return kinds.size() == 2 && ((kinds[0] == a && kinds[1] == b) || (kinds[0] == b && kinds[1] == a));
  };
  if (word == "coincident") {
    if (kinds == "PP") return k::Coincident{PointId{at(0)}, PointId{at(1)}};
    if (pair_of('P', 'L')) return k::PointOnLine{PointId{pick('P')}, LineId{pick('L')}};
    if (pair_of('P', 'C')) return k::PointOnCircle{PointId{pick('P')}, CircleId{pick('C')}};
    if (pair_of('P', 'A')) return k::PointOnArc{PointId{pick('P')}, ArcId{pick('A')}};
    if (pair_of('P', 'S')) return k::PointOnSpline{PointId{pick('P')}, sketch::SplineId{pick('S')}};
  } else if (word == "horizontal") {
    if (kinds == "L") return k::Horizontal{LineId{at(0)}};
    if (kinds == "PP") return k::HorizontalPoints{PointId{at(0)}, PointId{at(1)}};
  } else if (word == "vertical") {
    if (kinds == "L") return k::Vertical{LineId{at(0)}};
    if (kinds == "PP") return k::VerticalPoints{PointId{at(0)}, PointId{at(1)}};
  } else if (word == "parallel") {
    if (kinds == "LL") return k::Parallel{LineId{at(0)}, LineId{at(1)}};
  } else if (word == "perpendicular") {
    if (kinds == "LL") return k::Perpendicular{LineId{at(0)}, LineId{at(1)}};
  } else if (word == "collinear") {
    if (kinds == "LL") return k::Collinear{LineId{at(0)}, LineId{at(1)}};
  } else if (word == "equal") {
    if (kinds == "LL") return k::EqualLength{LineId{at(0)}, LineId{at(1)}};
    if (kinds == "CC") return k::EqualRadius{CircleId{at(0)}, CircleId{at(1)}};
    if (is_round_pair(kinds)) return k::EqualRounds{round_of(refs[0]), round_of(refs[1])};
  } else if (word == "tangent") {
    if (pair_of('L', 'C')) return k::Tangent{CircleId{pick('C')}, LineId{pick('L')}};
    if (kinds == "CC") return k::TangentCircles{CircleId{at(0)}, CircleId{at(1)}};
    if (pair_of('L', 'A')) return k::TangentRoundLine{sketch::round_ref::Arc{ArcId{pick('A')}}, LineId{pick('L')}};
    if (is_round_pair(kinds)) {
      auto [c1, r1] = round_geometry(s, refs[0]);
      auto [c2, r2] = round_geometry(s, refs[1]);
      double d = std::hypot(c2.x - c1.x, c2.y - c1.y);
      // Two rounds touch from inside when their centres are |r1 - r2| apart and from outside at r1
      // + r2; the nearer case to the present drawing is kept. With radii 5 and 2, a distance of
      // 3.5 is 0.5 from 3 and 3.5 from 7, so it is internal; a distance of 6 is external. A tie
      // counts as external.
      bool internal = std::abs(d - std::abs(r1 - r2)) < std::abs(d - (r1 + r2));
      return k::TangentRounds{round_of(refs[0]), round_of(refs[1]), internal};
    }
  } else if (word == "concentric") {
    if (pair_of('P', 'C')) return k::ConcentricPointCircle{PointId{pick('P')}, CircleId{pick('C')}};
    if (kinds == "CC") return k::ConcentricCircles{CircleId{at(0)}, CircleId{at(1)}};
    if (is_round_pair(kinds)) return k::ConcentricRounds{round_of(refs[0]), round_of(refs[1])};
  } else if (word == "midpoint") {
    if (pair_of('P', 'L')) return k::Midpoint{PointId{pick('P')}, LineId{pick('L')}};
    if (pair_of('P', 'A')) return k::MidpointArc{PointId{pick('P')}, ArcId{pick('A')}};
  } else if (word == "symmetric") {
    // The order is fixed here: the mirror line comes last, and PLP or LPP is refused.
    if (kinds == "PPL") return k::Symmetric{PointId{at(0)}, PointId{at(1)}, LineId{at(2)}};
  }
  return std::nullopt;
}

// Must list the same words as word_constraint. A word handled there but absent here would still be
// refused as unknown, because constraint_from_word tests this list first.
bool known_word(std::string_view word) {
  for (std::string_view w : {"coincident", "horizontal", "vertical", "parallel", "perpendicular", "collinear", "equal",
                             "tangent", "concentric", "midpoint", "symmetric"})
    if (w == word) return true;
  return false;
}

// Chooses the dimension type only; its value is filled in later by dimension_from_word. Without a
// word each supported set of kinds has a default, such as the radius for a circle and the angle
// for two lines. A word that does not suit the kinds, such as diameter for an arc, gives nullopt.
std::optional<sketch::Constraint> dimension_shape(std::optional<std::string_view> word,
                                                  std::span<const SketchItemRef> refs, const sketch::Sketch& s) {
  std::string kinds = kinds_of(refs);
  auto at = [&](std::size_t i) { return index_of(refs[i]); };
  auto is = [&](std::string_view w) { return word && *word == w; };
  bool none = !word;
  if (kinds == "L") {
    const auto& l = s.lines[at(0)];
    if (none || is("length") || is("distance")) return k::Length{LineId{at(0)}};
    // There is no vertical or horizontal dimension of a line as such, so it is placed between the
    // line's two end points.
    if (is("vertical")) return k::VerticalDistance{l.a, l.b};
    if (is("horizontal")) return k::HorizontalDistance{l.a, l.b};
  } else if (kinds == "C") {
    if (none || is("radius")) return k::Radius{CircleId{at(0)}};
    if (is("diameter")) return k::Diameter{CircleId{at(0)}};
  } else if (kinds == "A") {
    if (none || is("radius")) return k::ArcRadius{ArcId{at(0)}};
  } else if (kinds == "PP") {
    if (none || is("distance")) return k::Distance{PointId{at(0)}, PointId{at(1)}};
    if (is("vertical")) return k::VerticalDistance{PointId{at(0)}, PointId{at(1)}};
    if (is("horizontal")) return k::HorizontalDistance{PointId{at(0)}, PointId{at(1)}};
  } else if (kinds == "LP" || kinds == "PL") {
    std::uint64_t p = kinds[0] == 'P' ? at(0) : at(1), l = kinds[0] == 'L' ? at(0) : at(1);
    if (none || is("distance")) return k::PointLineDistance{PointId{p}, LineId{l}};
  } else if (kinds == "LL") {
    if (none || is("angle")) return k::Angle{LineId{at(0)}, LineId{at(1)}};
    if (is("distance")) return k::LineLineDistance{LineId{at(0)}, LineId{at(1)}};
  }
  return std::nullopt;
}

std::string_view status_text(sketch::SolveStatus status) {
  switch (status) {
    case sketch::SolveStatus::Solved: return "solved";
    case sketch::SolveStatus::UnderConstrained: return "under_constrained";
    case sketch::SolveStatus::Redundant: return "redundant";
    case sketch::SolveStatus::OverConstrained: return "over_constrained";
  }
  return "solved";
}

Json index_array(const std::vector<std::size_t>& v) {
  Json a = Json::array();
  for (auto i : v) a.push_back(record::num_u(i));
  return a;
}

}  // namespace

Json sketch_line_record(const sketch::Sketch& s, const sketch::Line& line, std::size_t index) {
  Json r = Json::object();
  r["id"] = id('L', index);
  r["from"] = id('P', line.a.index);
  r["to"] = id('P', line.b.index);
  auto a = s.points[line.a.index].pos, b = s.points[line.b.index].pos;
  r["length"] = finite(std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)));
  r["construction"] = line.construction;
  // The axes are ordinary lines of the sketch, recognised by index alone. The axis and centerline
  // members appear only when they apply, so a reader must treat their absence as no.
  if (s.axes.first.index == index) r["axis"] = "x";
  else if (s.axes.second.index == index) r["axis"] = "y";
  if (line.centerline) r["centerline"] = true;
  return r;
}

Json sketch_circle_record(const sketch::Sketch&, const sketch::Circle& circle, std::size_t index) {
  Json r = Json::object();
  r["id"] = id('C', index);
  r["center"] = id('P', circle.center.index);
  r["radius"] = finite(circle.radius);
  r["construction"] = circle.construction;
  return r;
}

Json sketch_arc_record(const sketch::Sketch& s, const sketch::Arc& arc, std::size_t index) {
  Json r = Json::object();
  r["id"] = id('A', index);
  r["center"] = id('P', arc.center.index);
  r["radius"] = finite(arc.radius);
  r["start"] = finite(arc.start * kToDegrees);
  r["end"] = finite(arc.end * kToDegrees);
  // An arc does not hold its end points; they are tied to it by ArcEndpoint constraints, so the
  // list is searched for them. Slot 0 is the start and slot 1 the end, and a slot with no such
  // constraint stays null.
  Json ends = Json::array({Json(), Json()});
  bool found[2] = {false, false};
  for (const auto& c : s.constraints) {
    const auto* e = std::get_if<k::ArcEndpoint>(&c);
    if (!e || e->a.index != index) continue;
    std::size_t slot = e->end == sketch::ArcEnd::End ? 1 : 0;
    // When several points are tied to the same end, the first in constraint order is reported.
    if (found[slot]) continue;
    found[slot] = true;
    ends[slot] = id('P', e->p.index);
  }
  r["ends"] = std::move(ends);
  r["construction"] = arc.construction;
  return r;
}

Json sketch_spline_record(const sketch::Sketch&, const sketch::Spline& spline, std::size_t index) {
  Json r = Json::object();
  r["id"] = id('S', index);
  Json points = Json::array();
  for (auto p : spline.points) points.push_back(id('P', p.index));
  r["points"] = std::move(points);
  return r;
}

Json sketch_constraint_record(const sketch::Sketch& s, const sketch::Constraint& c, std::size_t index,
                              const BindingLookup& bindings) {
  Json r = labelled_record(c, index);
  if (!sketch::is_dimensional(c)) return r;
  // Only dimensions get this far, so value, bound and field are missing from the records of
  // geometric constraints.
  r["value"] = value_json(s, c, sketch::dimension_value(c).value_or(NAN));
  std::string field = "c" + std::to_string(index);
  // Calling an empty std::function throws, so a caller without bindings is handled here and bound
  // is null. The field name is the constraint's index after a c, so constraint 3 is looked up as
  // c3.
  auto bound = bindings ? bindings(field) : std::nullopt;
  r["bound"] = bound ? Json(*bound) : Json();
  r["field"] = field;
  return r;
}

Json driven_dimension_record(const sketch::Sketch& s, const sketch::Constraint& c, std::size_t index) {
  Json r = labelled_record(c, index);
  if (!sketch::is_dimensional(c)) {
    r["value"] = Json();
    return r;
  }
  // A driven dimension follows the geometry, so the present measure is preferred and the stored
  // value serves only when measuring fails. If both are absent the value is null.
  auto measured = sketch::measure_dimension(s, c);
  double v = measured ? *measured : sketch::dimension_value(c).value_or(NAN);
  r["value"] = value_json(s, c, v);
  return r;
}

Read<ConstraintRequest> constraint_from_word(const sketch::Sketch& s, std::string_view word,
                                             std::span<const SketchItemRef> refs) {
  auto unexpected_items = [&] {
    return std::unexpected(std::string(word) +
                           std::string(" : elements inattendus ") +
                           sketch_refs_text(refs));
  };
  if (word == "fix" || word == "unfix") {
    if (refs.empty()) return unexpected_items();
    FixRequest fix{{}, word == "fix"};
    // Reduces every item to the points that carry it, since a FixRequest holds nothing else.
    // Points are not made unique: two lines sharing an end list that point twice.
    for (const auto& r : refs) {
      std::uint64_t i = index_of(r);
      switch (letter_of(r)) {
        case 'P': fix.points.push_back(i); break;
        case 'L':
          fix.points.push_back(s.lines[i].a.index);
          fix.points.push_back(s.lines[i].b.index);
          break;
        case 'C': fix.points.push_back(s.circles[i].center.index); break;
        case 'A': fix.points.push_back(s.arcs[i].center.index); break;
        default:
          for (auto p : s.splines[i].points) fix.points.push_back(p.index);
      }
    }
    return fix;
  }
  // Runs before the items are looked at, so a misspelt word is reported as such and not blamed on
  // the items.
  if (!known_word(word))
    return std::unexpected(std::string(i18n::ui("contrainte inconnue : ", "unknown constraint : ")) +
                           std::string(word));
  if (auto c = word_constraint(s, word, refs)) return ConstraintRequest(std::move(*c));
  return unexpected_items();
}

Read<sketch::Constraint> dimension_from_word(const sketch::Sketch& s, std::optional<std::string_view> word,
                                             std::span<const SketchItemRef> refs, std::optional<double> value) {
  auto c = dimension_shape(word, refs, s);
  if (!c)
    return std::unexpected(std::string(i18n::ui("cote impossible entre ", "no dimension possible between ")) +
                           sketch_refs_text(refs) + " (type " + std::string(word.value_or("auto")) + ")");
  // Measured even when a value is given, so items without a usable measure are refused in both
  // cases. The measure then stands unless the value replaces it.
  auto measured = sketch::measure_dimension(s, *c);
  if (!measured)
    return std::unexpected(
        std::string(i18n::ui("mesure impossible de ces elements", "these elements cannot be measured")));
  sketch::set_dimension_value(*c, *measured);
  if (value) {
    // A given angle is in degrees as shown, while the stored one also depends on the senses at the
    // corner, so it is converted; other values are stored directly.
    if (std::holds_alternative<k::Angle>(*c))
      sketch::set_dimension_value(*c, sketch::angle_constraint_value(s, *c, *value));
    else sketch::set_dimension_value(*c, *value);
  }
  return *c;
}

std::optional<std::string> null_length_refusal(const sketch::Constraint& c) {
  // The sketch tools take two points closer than this for one.
  constexpr double kShortest = 1e-9;
  const auto* length = std::get_if<k::Length>(&c);
  // Zero, negative lengths and exactly 1e-9 are refused, while 2e-9 passes. NaN and infinity are
  // not judged here and give no refusal.
  if (!length || !std::isfinite(length->v) || length->v > kShortest) return std::nullopt;
  return fmt::format("{} {}", i18n::ui("value : segment de longueur nulle (longueur de plus de 1e-9 mm attendue),",
                                       "value : zero-length line (a length above 1e-9 mm expected),"),
                     length->v);
}

std::optional<std::string> check_new_constraint(const sketch::Sketch& s, std::size_t index,
                                                const std::atomic<bool>* stop) {
  // The constraint must already stand at index in this sketch, because the solver reports
  // positions in the constraint list.
  sketch::Sketch copy = s;
  sketch::SolveOptions options = sketch::default_solve_options;
  options.stop = stop;
  auto report = sketch::solve_sketch(copy, options);
  auto holds = [&](const std::vector<std::size_t>& v) { return std::find(v.begin(), v.end(), index) != v.end(); };
  // Conflict is tested before redundancy, so a constraint in both lists is reported as
  // conflicting. Trouble that names only other constraints does not refuse this one.
  if (holds(report.conflicting))
    return std::string(i18n::ui("la contrainte est en conflit avec les autres (cote de reference : driven=true)",
                                "the constraint conflicts with the others (reference dimension : driven=true)"));
  if (holds(report.redundant))
    return std::string(
        i18n::ui("la contrainte est redondante (deja imposee par les autres ; cote de reference : driven=true)",
                 "the constraint is redundant (already imposed by the others; reference dimension : driven=true)"));
  return std::nullopt;
}

// The redundant and conflicting numbers match the index member of the constraint records, so a
// reader can join the two.
Json solve_status_json(const sketch::SolveReport& report) {
  Json r = Json::object();
  r["status"] = std::string(status_text(report.status));
  r["dof"] = record::num_u(report.dof);
  r["redundant"] = index_array(report.redundant);
  r["conflicting"] = index_array(report.conflicting);
  return r;
}

Json sketch_summary(const sketch::Sketch& s, const BindingLookup& bindings, const std::atomic<bool>* stop) {
  Json r = Json::object();
  r["points"] = sketch_point_entries(s);
  auto list = [&](const auto& items, auto record_of) {
    Json a = Json::array();
    for (std::size_t i = 0; i < items.size(); ++i) a.push_back(record_of(s, items[i], i));
    return a;
  };
  r["lines"] = list(s.lines, sketch_line_record);
  r["circles"] = list(s.circles, sketch_circle_record);
  r["arcs"] = list(s.arcs, sketch_arc_record);
  r["splines"] = list(s.splines, sketch_spline_record);
  r["ellipses"] = record::num_u(s.ellipses.size());
  r["texts"] = record::num_u(s.texts.size());
  Json constraints = Json::array();
  for (std::size_t i = 0; i < s.constraints.size(); ++i)
    constraints.push_back(sketch_constraint_record(s, s.constraints[i], i, bindings));
  r["constraints"] = std::move(constraints);
  r["driven"] = list(s.driven, driven_dimension_record);
  // The records above show the geometry as stored; the solved copy contributes only its status and
  // is then dropped.
  sketch::Sketch copy = s;
  sketch::SolveOptions options = sketch::default_solve_options;
  options.stop = stop;
  r["solve"] = solve_status_json(sketch::solve_sketch(copy, options));
  return r;
}

}  // namespace vx::tools
