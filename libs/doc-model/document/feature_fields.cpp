/*
 * Finds the number behind a field name in a feature record, to read it, write it or check its
 * range. Names are matched per alternative of the feature's variant, and a match yields a pointer
 * into the record itself. Sketch constraint names such as "c3" take another path: they are parsed
 * to an index and go through the sketch helpers, because an angle is not stored as it is shown.
 * The range checks read through the same lookup and change nothing; setting a field does not call
 * them. Their finding, a SizeOutOfRange, is then worded in both languages.
 */
#include "doc-model/document/feature_fields.hpp"

#include <charconv>
#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "record/overloaded.hpp"
#include "sketch/model/constraint_info.hpp"
#include "sketch/model/validate.hpp"
#include "sketch/solve/residuals.hpp"

namespace vx::doc {

namespace {

// One row of a field table: a name and the address of the number it stands for. The address points
// into the caller's record, so it outlives the table, which is gone once the call to pick ends.
struct Named {
  std::string_view name;
  double* place;
};

// Linear search where the first equal name wins; an unknown name gives null. The addresses of all
// rows are taken before the search starts, so a row may only name a member that exists at that
// moment.
double* pick(std::string_view name, std::initializer_list<Named> fields) {
  for (const auto& f : fields)
    if (f.name == name) return f.place;
  return nullptr;
}

double* construction_field(Construction& c, std::string_view n) {
  using namespace construction;
  // Kinds without a numeric field end in the generic last handler and give null. A new kind with
  // numbers would also compile through that handler, so it needs its own entry here before a
  // binding can reach it.
  return std::visit(record::overloaded{
                        [&](OffsetPlane& k) {
                          return pick(n, {{"distance", &k.distance}});
                        },
                        [&](AnglePlane& k) {
                          return pick(n, {{"angle", &k.angle}});
                        },
                        [&](TangentPlane& k) {
                          return pick(n, {{"angle", &k.angle}});
                        },
                        [&](PathPlane& k) {
                          return pick(n, {{"ratio", &k.ratio}});
                        },
                        [&](PathPoint& k) {
                          return pick(n, {{"ratio", &k.ratio}});
                        },
                        [&](CoordinatesPoint& k) {
                          return pick(n, {{"x", &k.x}, {"y", &k.y}, {"z", &k.z}});
                        },
                        [&](PlanePoint& k) {
                          return pick(n, {{"x", &k.x}, {"y", &k.y}});
                        },
                        [&](FacePoint& k) {
                          // Here x, y and z are elements of the array `at`, while CoordinatesPoint
                          // has them as separate members; the names a binding uses are the same
                          // for both.
                          return pick(n, {{"x", &k.at[0]}, {"y", &k.at[1]}, {"z", &k.at[2]}});
                        },
                        [&](CoordinateSystem& k) {
                          return pick(n, {{"dx", &k.offset[0]},
                                          {"dy", &k.offset[1]},
                                          {"dz", &k.offset[2]},
                                          {"rx", &k.rotation[0]},
                                          {"ry", &k.rotation[1]},
                                          {"rz", &k.rotation[2]}});
                        },
                        [](auto&) -> double* { return nullptr; },
                    },
                    c);
}

double* primitive_field(PrimitiveFeature& p, std::string_view n) {
  // The position belongs to the feature and not to its shape, so x, y and z are tried first and
  // work for all shapes.
  if (double* f = pick(n, {{"x", &p.translation[0]}, {"y", &p.translation[1]}, {"z", &p.translation[2]}})) return f;
  // There is no generic handler, so a new shape does not compile until its fields are listed. Size
  // names added here must also go into primitive_size_zero_allowed and the name list of
  // size_out_of_range, or their range goes unchecked.
  return std::visit(
      record::overloaded{
          [&](primitive::Box& s) {
            return pick(n, {{"width", &s.width}, {"depth", &s.depth}, {"height", &s.height}});
          },
          [&](primitive::Cylinder& s) {
            return pick(n, {{"radius", &s.radius}, {"height", &s.height}});
          },
          [&](primitive::Sphere& s) {
            return pick(n, {{"radius", &s.radius}});
          },
          [&](primitive::Cone& s) {
            return pick(n, {{"bottom_radius", &s.bottom_radius}, {"top_radius", &s.top_radius}, {"height", &s.height}});
          },
          [&](primitive::Torus& s) {
            return pick(n, {{"major_radius", &s.major_radius}, {"minor_radius", &s.minor_radius}});
          },
      },
      p.shape);
}

double* surface_field(SurfaceOp& op, std::string_view n) {
  using namespace surface_op;
  // Like the construction table, operations without a numeric field fall to the last handler and
  // give null.
  return std::visit(record::overloaded{
                        [&](surface_op::Extrude& s) {
                          return pick(n, {{"depth", &s.depth}, {"depth2", &s.depth2}});
                        },
                        [&](surface_op::Revolve& s) {
                          return pick(n, {{"angle", &s.angle}});
                        },
                        [&](Ruled& s) {
                          return pick(n, {{"angle", &s.angle}, {"distance", &s.distance}});
                        },
                        [&](Offset& s) {
                          return pick(n, {{"distance", &s.distance}});
                        },
                        [&](Extend& s) {
                          return pick(n, {{"distance", &s.distance}});
                        },
                        [&](ExtendEdges& s) {
                          return pick(n, {{"distance", &s.distance}});
                        },
                        [&](Stitch& s) {
                          return pick(n, {{"tolerance", &s.tolerance}});
                        },
                        [](auto&) -> double* { return nullptr; },
                    },
                    op);
}

// This is 180 divided by PI. It serves the reading of angles only; for writing,
// angle_constraint_value does the conversion.
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double PI = 3.141592653589793;

// Generic over the sketch payload, so that a payload without constraints simply has none.
template <class S>
std::optional<double> constraint_value(const S& sketch, Index i) {
  if constexpr (requires { sketch.constraints; }) {
    // A name can outlast its constraint: "c5" in a sketch with three constraints gives no value
    // instead of reading past the end.
    if (i >= sketch.constraints.size()) return std::nullopt;
    const auto& c = sketch.constraints[i];
    // Constraints that carry no dimension have nothing to show or drive, though they still take up
    // an index.
    if (!sketch::is_dimensional(c)) return std::nullopt;
    if (const auto* a = std::get_if<sketch::kind::Angle>(&c)) {
      // The angle helpers trust every id; a sketch read from a file is checked first.
      if (!sketch::validate_sketch(sketch)) return std::nullopt;
      const auto corner = sketch::angle_corner(sketch, a->l1, a->l2);
      // When the two lines have opposite senses at their corner, the stored angle is half a turn
      // away from the one shown, so PI is added before folding.
      const double k = corner.sense1 * corner.sense2 < 0 ? PI : 0.0;
      // Folds the angle into 0 to 180 degrees. A stored 60 degrees with k = 0 gives w = 120 and
      // |180 - 120| = 60; with k = PI it gives w = -60, lifted to 300, and |180 - 300| = 120.
      double w = std::fmod(PI - (a->v + k), 2 * PI);
      // std::fmod keeps the sign of its first argument, so a negative remainder is moved into the
      // range from 0 to 2 PI.
      if (w < 0) w += 2 * PI;
      return std::abs(PI - w) * DEGREES_PER_RADIAN;
    }
    // The other dimensions are shown as stored, with no change of unit.
    return sketch::dimension_value(c);
  } else {
    (void)sketch, (void)i;
    return std::nullopt;
  }
}

// The writing side of constraint_value, with the same conditions. Each test comes before the first
// write, so a false result leaves the sketch as it was.
template <class S>
bool set_constraint_value(S& sketch, Index i, double degrees_or_value) {
  if constexpr (requires { sketch.constraints; }) {
    if (i >= sketch.constraints.size()) return false;
    auto& c = sketch.constraints[i];
    if (!sketch::is_dimensional(c)) return false;
    if (std::holds_alternative<sketch::kind::Angle>(c) && !sketch::validate_sketch(sketch)) return false;
    // The shown value is first turned into the stored one, which needs the sketch and the old
    // constraint; only then is the constraint changed.
    sketch::set_dimension_value(c, sketch::angle_constraint_value(sketch, c, degrees_or_value));
    return true;
  } else {
    (void)sketch, (void)i, (void)degrees_or_value;
    return false;
  }
}

}  // namespace

// Decides whether a name means a constraint at all, so it has to be strict: "c12" and "c+12" give
// 12, "c007" gives 7, while "c", "c+", "c-1" and "c1x" give nothing and are then looked up as
// plain fields.
std::optional<Index> constraint_field_index(std::string_view name) {
  if (name.size() < 2 || name[0] != 'c') return std::nullopt;
  std::size_t at = 1;
  // std::from_chars does not accept a leading plus sign, so it is stepped over by hand.
  if (name[at] == '+') ++at;
  if (at == name.size()) return std::nullopt;
  // Without this test std::from_chars would stop at the first other character and still succeed,
  // reading "c1x" as 1.
  for (std::size_t i = at; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  Index value = 0;
  // A number that does not fit in 64 bits is no constraint name: its binding is skipped.
  const auto r = std::from_chars(name.data() + at, name.data() + name.size(), value);
  if (r.ec != std::errc{}) return std::nullopt;
  return value;
}

// The pointer is good only while the feature stays where it is and keeps the same alternative in
// its variants. Writing through it passes by every range check.
double* feature_field(FeatureKind& kind, std::string_view n) {
  using namespace feature_kind;
  return std::visit(
      record::overloaded{
          [&](Sketch& k) -> double* {
            // Only a sketch on a base plane has an offset; on any other plane the name finds
            // nothing.
            auto* base = std::get_if<sketch_plane::Base>(&k.value.plane);
            return base ? pick(n, {{"offset", &base->offset}}) : nullptr;
          },
          [&](Extrude& k) {
            auto& e = k.value;
            // All members are listed whatever the extrusion currently uses, so a binding can drive
            // a number that has no effect at the moment.
            return pick(n, {{"depth", &e.depth},
                            {"depth2", &e.depth2},
                            {"taper", &e.taper},
                            {"start", &e.start},
                            {"end_offset", &e.end_offset}});
          },
          [&](Revolve& k) {
            return pick(n, {{"angle", &k.value.angle}});
          },
          [&](feature_kind::Primitive& k) { return primitive_field(k.value, n); },
          [&](Fillet& k) {
            return pick(n, {{"value", &k.value.value}, {"value2", &k.value.value2}});
          },
          [&](Chamfer& k) {
            return pick(n, {{"value", &k.value.value}, {"value2", &k.value.value2}});
          },
          [&](Shell& k) {
            return pick(n, {{"thickness", &k.value.thickness}});
          },
          [&](Thread& k) {
            auto& t = k.value;
            return pick(n,
                        {{"diameter", &t.diameter}, {"pitch", &t.pitch}, {"length", &t.length}, {"offset", &t.offset}});
          },
          [&](Rib& k) {
            auto& r = k.value;
            return pick(n,
                        {{"thickness", &r.thickness}, {"depth", &r.depth}, {"draft", &r.draft}, {"fillet", &r.fillet}});
          },
          [&](feature_kind::Construction& k) { return construction_field(k.value, n); },
          [&](Pipe& k) {
            return pick(n, {{"size", &k.value.size}, {"wall", &k.value.wall}});
          },
          [&](Coil& k) {
            auto& c = k.value;
            return pick(n, {{"diameter", &c.diameter},
                            {"size", &c.size},
                            {"pitch", &c.pitch},
                            {"turns", &c.turns},
                            {"taper", &c.taper},
                            {"offset", &c.offset}});
          },
          [&](Hole& k) {
            auto& h = k.value;
            return pick(n, {{"diameter", &h.diameter},
                            {"depth", &h.depth},
                            {"tip_angle", &h.tip_angle},
                            {"head_diameter", &h.head_diameter},
                            {"head_depth", &h.head_depth},
                            {"head_angle", &h.head_angle}});
          },
          [&](Thicken& k) {
            return pick(n, {{"thickness", &k.value.thickness}});
          },
          [&](PressPull& k) {
            return pick(n, {{"distance", &k.value.distance}});
          },
          [&](Draft& k) {
            return pick(n, {{"angle", &k.value.angle}});
          },
          [&](Scale& k) {
            auto& s = k.value;
            return pick(n, {{"factor", &s.factor},
                            {"factor_x", &s.factors[0]},
                            {"factor_y", &s.factors[1]},
                            {"factor_z", &s.factors[2]},
                            {"center_x", &s.center[0]},
                            {"center_y", &s.center[1]},
                            {"center_z", &s.center[2]}});
          },
          [&](Move& k) {
            auto& m = k.value;
            return pick(
                n, {{"x", &m.translation[0]}, {"y", &m.translation[1]}, {"z", &m.translation[2]}, {"angle", &m.angle}});
          },
          [&](Pattern& k) -> double* {
            auto& p = k.value;
            // Not a pick table, because a table takes every address up front, and that of the
            // second spacing exists only when `second` is set.
            if (n == "spacing") return &p.first.spacing;
            if (n == "spacing2" && p.second) return &p.second->spacing;
            return nullptr;
          },
          [&](Surface& k) { return surface_field(k.value, n); },
          [&](Emboss& k) {
            return pick(n, {{"depth", &k.value.depth}});
          },
          [](auto&) -> double* { return nullptr; },
      },
      kind);
}

// Gives nothing for an unknown name, a constraint index past the end or a constraint without a
// dimension.
std::optional<double> feature_field_value(const FeatureKind& kind, std::string_view name) {
  if (const auto* s = std::get_if<feature_kind::Sketch>(&kind)) {
    // A well-formed constraint name is settled here, even when it finds nothing; it never falls
    // through to the plain fields.
    if (auto i = constraint_field_index(name)) return constraint_value(s->value.sketch, *i);
  }
  // The field table only hands out places; reading through it changes nothing.
  const double* place = feature_field(const_cast<FeatureKind&>(kind), name);
  if (!place) return std::nullopt;
  return *place;
}

// Stores the value as given. Whether it fits the field is a separate question for
// field_out_of_range, to be asked before this call.
bool set_feature_field(FeatureKind& kind, std::string_view name, double value) {
  if (auto* s = std::get_if<feature_kind::Sketch>(&kind)) {
    if (auto i = constraint_field_index(name)) return set_constraint_value(s->value.sketch, *i, value);
  }
  double* place = feature_field(kind, name);
  if (!place) return false;
  *place = value;
  return true;
}

namespace {

// The lower bound of a primitive's size field: a side or radius above zero, a cone's top radius at least
// zero; none for the position and any other name.
std::optional<bool> primitive_size_zero_allowed(const PrimitiveFeature& p, std::string_view n) {
  const bool size = std::visit(record::overloaded{
                                   [&](const primitive::Box&) { return n == "width" || n == "depth" || n == "height"; },
                                   [&](const primitive::Cylinder&) { return n == "radius" || n == "height"; },
                                   [&](const primitive::Sphere&) { return n == "radius"; },
                                   [&](const primitive::Cone&) {
                                     return n == "bottom_radius" || n == "top_radius" || n == "height";
                                   },
                                   [&](const primitive::Torus&) { return n == "major_radius" || n == "minor_radius"; },
                               },
                               p.shape);
  // The position and names the shape does not have get no bound, which is different from a bound
  // that allows zero.
  if (!size) return std::nullopt;
  // The name alone is enough here: only a cone passes the test above with "top_radius".
  return n == "top_radius";
}

template <class S>
std::optional<SizeOutOfRange> sketch_radius_out_of_range(const S& sketch) {
  // A sketch payload without circles and arcs has no radius to check and passes.
  if constexpr (requires { sketch.circles; sketch.arcs; }) {
    // The condition is written as a negation so that NaN fails it too. Circles come before arcs
    // and the first bad one is returned, numbered from 0: the third circle is "circle 2".
    for (std::size_t i = 0; i < sketch.circles.size(); ++i)
      if (!(std::isfinite(sketch.circles[i].radius) && sketch.circles[i].radius > 0))
        return SizeOutOfRange{fmt::format("circle {}", i), sketch.circles[i].radius, false};
    for (std::size_t i = 0; i < sketch.arcs.size(); ++i)
      if (!(std::isfinite(sketch.arcs[i].radius) && sketch.arcs[i].radius > 0))
        return SizeOutOfRange{fmt::format("arc {}", i), sketch.arcs[i].radius, false};
  } else {
    (void)sketch;
  }
  return std::nullopt;
}

}  // namespace

// Two checks in one: a value that is not finite is refused for any field the feature has, while
// the lower bound applies to primitive sizes alone.
std::optional<SizeOutOfRange> field_out_of_range(const FeatureKind& kind, std::string_view name, double value) {
  const auto* p = std::get_if<feature_kind::Primitive>(&kind);
  if (!std::isfinite(value)) {
    // A name the feature does not have is no range error. Constraint names count as present when
    // they have a value.
    if (!feature_field_value(kind, name)) return std::nullopt;
    // A primitive's position has no bound, so value_or(true) marks it as allowing zero. The
    // message then asks for a finite number and not for a positive one, which would be untrue of a
    // coordinate.
    const bool zero_allowed = p && primitive_size_zero_allowed(p->value, name).value_or(true);
    return SizeOutOfRange{std::string(name), value, zero_allowed};
  }
  if (!p) return std::nullopt;
  const auto zero_allowed = primitive_size_zero_allowed(p->value, name);
  // A width of 0 is refused and a top_radius of 0 fits; a top_radius of -1 is refused, with
  // zero_allowed set; an x of -5 has no bound and fits.
  if (!zero_allowed || value > 0 || (*zero_allowed && value == 0)) return std::nullopt;
  return SizeOutOfRange{std::string(name), value, *zero_allowed};
}

std::optional<SizeOutOfRange> size_out_of_range(const FeatureKind& kind) {
  // For a sketch only the radii of its curves are looked at, not its plane offset or its
  // constraints.
  if (const auto* s = std::get_if<feature_kind::Sketch>(&kind)) return sketch_radius_out_of_range(s->value.sketch);
  const auto* p = std::get_if<feature_kind::Primitive>(&kind);
  if (!p) return std::nullopt;
  // The names of all shapes are tried in turn; those the current shape lacks have no value and are
  // skipped. The order decides which fault is reported when there are several.
  for (const char* name : {"x", "y", "z", "width", "depth", "height", "radius", "bottom_radius", "top_radius",
                           "major_radius", "minor_radius"})
    if (const auto value = feature_field_value(kind, name))
      if (auto bad = field_out_of_range(kind, name, *value)) return bad;
  return std::nullopt;
}

i18n::TextPair size_out_of_range_text(const SizeOutOfRange& bad) {
  // A radius of a sketch curve is named with its curve, so that the message says which one.
  const bool curve = bad.field.starts_with("circle ") || bad.field.starts_with("arc ");
  std::string fr_field = bad.field, en_field = bad.field;
  if (curve) {
    // The part from the space on carries the number into both texts: "circle 2" becomes "cercle 2,
    // rayon" and "circle 2 radius".
    const auto space = bad.field.find(' ');
    fr_field = (bad.field.starts_with("circle") ? "cercle" : "arc") + bad.field.substr(space) + ", rayon";
    en_field = bad.field + " radius";
  }
  // NaN and the infinities are all shown as "null".
  const std::string value = std::isfinite(bad.value) ? fmt::format("{}", bad.value) : std::string("null");
  // Has to stand before the next test, which would otherwise ask for at least 0 even for a
  // coordinate, where negative numbers are fine.
  if (bad.zero_allowed && !std::isfinite(bad.value))
    return {fmt::format("{} : nombre fini attendu, {}", fr_field, value),
            fmt::format("{}: a finite number expected, {}", en_field, value)};
  if (bad.zero_allowed)
    return {fmt::format("{} : nombre d'au moins 0 attendu, {}", fr_field, value),
            fmt::format("{}: a number of at least 0 expected, {}", en_field, value)};
  return {fmt::format("{} : nombre positif attendu, {}", fr_field, value),
          fmt::format("{}: a positive number expected, {}", en_field, value)};
}

}  // namespace vx::doc
