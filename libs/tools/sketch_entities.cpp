/*
 * Turns JSON descriptions of shapes into sketch geometry, one entity at a time and in list order.
 * Small readers check the members and hand back either a value or a message, and add_entity picks
 * the shape by its "type" and calls the sketch routines. Corners and centres mostly go through one
 * find-or-add step, so shapes that meet at a place share a point. The outer loop notes the list
 * sizes before each entity, then flags whatever was appended as construction or fixed. The first
 * error ends the loop with the sketch partly filled.
 */
#include "tools/sketch_entities.hpp"

#include <cmath>
#include <numbers>

#include "pennox/i18n/text.hpp"
#include "sketch/model/model.hpp"
#include "sketch/tools/shapes.hpp"

namespace vx::tools {
namespace {

using sketch::DVec2;
using sketch::PointId;
using Fail = std::unexpected<std::string>;

// Radians per degree: entity angles arrive in degrees and are handed to the sketch in radians.
constexpr double kDegree = 0.017453292519943295;

// A text of the tool's answer in the interface language.
std::string ui(std::string_view fr, std::string_view en) { return std::string(i18n::ui(fr, en)); }
constexpr double kTurn = 6.283185307179586;

// A missing member, a wrong length and a coordinate that is not a number all give the same
// message, which starts with the key.
Read<DVec2> point_member(const Json& entity, std::string_view key) {
  const Json* v = arg_value(entity, key);
  if (v && v->is_array() && v->size() == 2 && (*v)[0].is_number() && (*v)[1].is_number())
    return DVec2{(*v)[0].get<double>(), (*v)[1].get<double>()};
  return Fail(std::string(key) + ui(" : [x, y] attendu", " : [x, y] expected"));
}

Read<double> number_member(const Json& entity, std::string_view key) {
  const Json* v = arg_value(entity, key);
  if (v && v->is_number()) return v->get<double>();
  return Fail(std::string(key) + ui(" : nombre attendu", " : number expected"));
}

Read<std::vector<DVec2>> point_list(const Json& entity) {
  const Json* v = arg_value(entity, "points");
  if (!v || !v->is_array())
    return Fail(ui("points : liste de [x, y] attendue", "points : list of [x, y] expected"));
  std::vector<DVec2> out;
  for (const Json& e : *v) {
    if (!(e.is_array() && e.size() == 2 && e[0].is_number() && e[1].is_number()))
      return Fail(ui("points : [x, y] attendu", "points : [x, y] expected"));
    out.push_back({e[0].get<double>(), e[1].get<double>()});
  }
  if (out.size() < 2) return Fail(ui("au moins deux points", "at least two points"));
  return out;
}

// Reusing a point already at that place is what joins one entity to another, and what lets callers
// detect coincident ends by comparing ids.
PointId at(sketch::Sketch& s, DVec2 p) { return sketch::find_or_add_point(s, p.x, p.y); }

// Adds the geometry of one entity; nothing on success.
std::optional<std::string> add_entity(sketch::Sketch& s, const Json& e) {
  const Json* type = e.is_object() ? arg_value(e, "type") : nullptr;
  if (!type || !type->is_string()) return ui("type manquant", "missing type");
  const std::string& t = type->get_ref<const std::string&>();
  if (t == "point") {
    auto p = point_member(e, "at");
    if (!p) return p.error();
    at(s, *p);
  } else if (t == "line") {
    auto from = point_member(e, "from");
    if (!from) return from.error();
    auto to = point_member(e, "to");
    if (!to) return to.error();
    PointId a = at(s, *from), b = at(s, *to);
    if (a == b) return ui("segment de longueur nulle", "zero-length line");
    sketch::add_line(s, a, b);
  } else if (t == "circle") {
    auto c = point_member(e, "center");
    if (!c) return c.error();
    auto r = number_member(e, "radius");
    if (!r) return r.error();
    // The centre is added before the radius is checked, so a refused circle can still leave its
    // point behind. The negated comparison also refuses NaN.
    PointId centre = at(s, *c);
    if (!(*r > 0.0)) return ui("rayon positif attendu", "positive radius expected");
    sketch::add_circle(s, centre, *r);
  } else if (t == "arc") {
    auto c = point_member(e, "center");
    if (!c) return c.error();
    auto r = number_member(e, "radius");
    if (!r) return r.error();
    auto start = number_member(e, "start");
    if (!start) return start.error();
    auto end = number_member(e, "end");
    if (!end) return end.error();
    PointId centre = at(s, *c);
    double a0 = *start * kDegree, a1 = *end * kDegree;
    if (!std::isfinite(a0) || !std::isfinite(a1))
      return ui("start : nombre attendu", "start : number expected");
    // The arc must end after it starts, so the end is raised by whole turns. Start 270 and end 90
    // become 270 to 450 degrees, and equal angles become a full turn.
    if (a0 >= a1) {
      // Whole turns at once when a loop would take too long (or never end on huge angles).
      double turns = std::floor((a0 - a1) / kTurn);
      if (turns > 1e6) a1 += turns * kTurn;
      while (a0 >= a1) {
        // On a huge angle one turn is lost to rounding and the sum stays the same, so the loop
        // would never end.
        if (a1 + kTurn == a1) return ui("end : nombre attendu", "end : number expected");
        a1 += kTurn;
      }
    }
    if (!(*r > 0.0)) return ui("rayon positif attendu", "positive radius expected");
    sketch::add_arc(s, centre, *r, a0, a1);
  } else if (t == "polygon") {
    auto c = point_member(e, "center");
    if (!c) return c.error();
    auto r = number_member(e, "radius");
    if (!r) return r.error();
    PointId centre = at(s, *c);
    std::uint64_t sides = 6;
    // Only an unsigned integer replaces the default of 6 sides; a missing, negative or fractional
    // value leaves it.
    if (const Json* n = arg_value(e, "sides"); n && record::kind_of(*n) == record::Kind::Unsigned)
      sides = n->get<std::uint64_t>();
    if (sides > kMaxPolygonSides)
      return std::to_string(kMaxPolygonSides) + ui(" cotes au plus", " sides at most");
    double angle = 0.0;
    if (const Json* a = arg_value(e, "angle"); a && a->is_number()) angle = a->get<double>() * kDegree;
    sketch::add_polygon(s, centre, *r, sides, angle);
  } else if (t == "rectangle") {
    auto w = number_member(e, "width");
    if (!w) return w.error();
    auto h = number_member(e, "height");
    if (!h) return h.error();
    DVec2 corner;
    if (arg_value(e, "center")) {
      auto c = point_member(e, "center");
      if (!c) return c.error();
      // A centre of [10, 5] with width 4 and height 2 gives the corner [8, 4]. When both "center"
      // and "corner" are present, the centre wins.
      corner = {c->x - *w / 2, c->y - *h / 2};
    } else {
      auto c = point_member(e, "corner");
      if (!c) return c.error();
      corner = *c;
    }
    // The sizes are compared by magnitude, so a negative width or height passes and only one near
    // zero is refused.
    if (!(std::abs(*w) >= 1e-7) || !(std::abs(*h) >= 1e-7))
      return ui("rectangle de taille nulle", "zero-size rectangle");
    sketch::add_rectangle(s, corner.x, corner.y, *w, *h);
  } else if (t == "slot") {
    auto from = point_member(e, "from");
    if (!from) return from.error();
    auto to = point_member(e, "to");
    if (!to) return to.error();
    auto w = number_member(e, "width");
    if (!w) return w.error();
    if (!sketch::add_slot(s, *from, *to, *w))
      return ui("rainure impossible (longueur ou largeur nulle)", "cannot make the slot (zero length or width)");
  } else if (t == "spline" || t == "polyline") {
    auto pts = point_list(e);
    if (!pts) return pts.error();
    std::vector<PointId> ids;
    for (DVec2 p : *pts) ids.push_back(at(s, p));
    if (t == "spline") {
      sketch::add_spline(s, std::move(ids));
    } else {
      for (std::size_t k = 0; k + 1 < ids.size(); ++k) sketch::add_line(s, ids[k], ids[k + 1]);
      // Closing needs three points and a last point that differs from the first. A list that
      // already repeats its first point at the end gets the same id twice, so no extra line is
      // added.
      if (arg_bool(e, "closed") == true && ids.size() >= 3 && ids.front() != ids.back())
        sketch::add_line(s, ids.back(), ids.front());
    }
  } else {
    return ui("type inconnu : ", "unknown type : ") + t;
  }
  return std::nullopt;
}

}  // namespace

Read<std::size_t> add_sketch_entities(sketch::Sketch& sketch, std::span<const Json> entities) {
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const Json& e = entities[i];
    // Entities append to these lists, so after the call everything from the noted size onwards
    // belongs to this entity.
    std::size_t points = sketch.points.size(), lines = sketch.lines.size(), circles = sketch.circles.size(),
                arcs = sketch.arcs.size();
    if (auto error = add_entity(sketch, e)) return Fail(ui("element ", "item ") + std::to_string(i) + " : " + *error);
    if (arg_bool(e, "construction") == true) {
      for (std::size_t k = lines; k < sketch.lines.size(); ++k) sketch.lines[k].construction = true;
      for (std::size_t k = circles; k < sketch.circles.size(); ++k) sketch.circles[k].construction = true;
      for (std::size_t k = arcs; k < sketch.arcs.size(); ++k) sketch.arcs[k].construction = true;
    }
    // Only new points are fixed. One that the entity shares with earlier geometry lies below the
    // noted size and keeps its own flag.
    if (arg_bool(e, "fixed") == true)
      for (std::size_t k = points; k < sketch.points.size(); ++k) sketch.points[k].fixed = true;
  }
  return entities.size();
}

}  // namespace vx::tools
