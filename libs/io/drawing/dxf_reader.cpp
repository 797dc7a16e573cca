/*
 * Turns the text of an ASCII DXF into curves with layer numbers. The text is cut into lines, the
 * lines are paired as group code and value, and the pairs of the ENTITIES section go into one flat
 * list in which an entity is just a range of indices. A last loop makes the curves entity by
 * entity, and then the layers that hold none are dropped. Pairs and entity types are views into
 * the caller's text, which must stay alive during the call. The old-style polyline is the one
 * shape whose state carries over from entity to entity, from POLYLINE through VERTEX to SEQEND.
 */
#include "io/drawing/dxf_reader.hpp"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "io/drawing/text_values.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::io {

namespace {

namespace pc = kernel::traits::profile;
using kernel::traits::Point2;
using detail::parse_f64;
using detail::parse_i32;
using detail::trim_unicode;

constexpr double two_pi = 6.283185307179586;
// Tested before an entity is added, so a drawing of exactly this many is still read and one more
// ends the read with an error.
constexpr std::size_t max_entities = 5'000'000;

struct Pair {
  std::int32_t code = 0;
  std::string_view value;  // as read, untrimmed
};

// The range is half-open. The end equals the beginning at first and is set when the next entity
// starts or the pairs run out, so a range means nothing until the scan is over.
struct Entity {
  std::string_view type;
  std::size_t begin = 0;  // its pairs in the flat list
  std::size_t end = 0;
};

using Pairs = std::vector<Pair>;

// Holds references, so it must not outlive the flat list or the entity vector, and neither may
// grow while a view is in use. Lookups scan the entity's pairs from the start.
struct EntityView {
  const Pairs& pairs;
  const Entity& e;

  auto begin() const { return pairs.begin() + static_cast<std::ptrdiff_t>(e.begin); }
  auto end() const { return pairs.begin() + static_cast<std::ptrdiff_t>(e.end); }

  // The first pair of that code read as a number; a later pair of the same code is never tried.
  std::optional<double> value(std::int32_t code) const {
    for (const Pair& p : *this)
      if (p.code == code) return parse_f64(trim_unicode(p.value));
    return std::nullopt;
  }
  // Values that do not parse are left out, so the x and y lists of one entity can differ in
  // length. The caller has to compare sizes before pairing them by index.
  std::vector<double> values_of(std::int32_t code) const {
    std::vector<double> out;
    for (const Pair& p : *this)
      if (p.code == code)
        if (auto v = parse_f64(trim_unicode(p.value))) out.push_back(*v);
    return out;
  }
  // An entity without code 8 belongs to layer "0", the default layer of the format.
  std::string_view layer() const {
    for (const Pair& p : *this)
      if (p.code == 8) return trim_unicode(p.value);
    return "0";
  }
  // Bit 1 of code 70 means closed: 129 is closed, 128 is open, and a missing flag counts as open.
  // The value is read as a real number, so its range is tested before the cast, which would be
  // undefined for a number that does not fit.
  bool closed_flag() const {
    const auto v = value(70);
    if (!v || !std::isfinite(*v)) return false;  // a value beyond the integers truncates to nothing useful
    const double t = std::trunc(*v);
    if (t > 2147483647.0 || t < -2147483648.0) return false;
    return (static_cast<std::int32_t>(t) & 1) != 0;
  }
};

// The bulge belongs to the segment that starts at this vertex. It is the tangent of a quarter of
// the arc's angle: 0 is straight, 1 is a half circle, and the sign gives the turning direction.
struct Vertex {
  double x = 0.0, y = 0.0, bulge = 0.0;
};

// Filled between POLYLINE and SEQEND. The closed flag and the layer are those of the POLYLINE
// entity, not of its vertices.
struct OldPolyline {
  std::vector<Vertex> vertices;
  bool closed = false;
  std::uint32_t layer = 0;
};

std::string unreadable() {
  return std::string(i18n::model("DXF illisible (binaire ou corrompu)", "unreadable DXF (binary or corrupted)"));
}

std::string too_many_vertices(std::size_t line) {
  const auto text = i18n::model("DXF : polyligne de plus de {} sommets (ligne {})",
                                "DXF: polyline with more than {} vertices (line {})");
  return fmt::format(fmt::runtime(text), max_polyline_vertices, line);
}

// The group codes whose values are real numbers.
bool real_code(std::int32_t code) {
  return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
         (code >= 1010 && code <= 1059);
}

std::string non_finite_number(std::size_t line, std::string_view value) {
  const auto text = i18n::model("DXF : nombre non fini ligne {} ({})", "DXF: number not finite at line {} ({})");
  return fmt::format(fmt::runtime(text), line, value.substr(0, 40));
}

std::string too_many_entities() {
  const auto text = i18n::model("DXF trop volumineux : plus de {} entites", "DXF too large: more than {} entities");
  return fmt::format(fmt::runtime(text), max_entities);
}

void bulge_curves(const std::vector<Vertex>& v, bool closed, std::vector<ProfileCurve>& out) {
  const std::size_t n = v.size();
  // A closed outline has one more segment, from the last vertex back to the first: four vertices
  // give 4 segments closed and 3 open. The test for zero keeps n - 1 from wrapping around.
  const std::size_t segments = n == 0 ? 0 : (closed ? n : n - 1);
  for (std::size_t i = 0; i < segments; ++i) {
    const Vertex& a = v[i];
    const Vertex& b = v[(i + 1) % n];
    const Point2 p{a.x, a.y}, q{b.x, b.y};
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double l = std::hypot(dx, dy);
    // Coincident vertices make no curve, and the division by the length below needs it to be
    // nonzero. This also drops the segment a closed polyline of one vertex makes with itself.
    if (l < 1e-12) continue;
    // With almost no bulge the three points of an arc would lie on one line and fix no circle, so
    // a straight line is made instead.
    if (std::abs(a.bulge) < 1e-9) {
      out.push_back(pc::Line{p, q});
      continue;
    }
    // The arc's middle lies off the chord's midpoint by half the chord times the bulge; a positive
    // bulge turns counter-clockwise from p to q.
    const double h = a.bulge * l / 2;
    // From (0,0) to (2,0) with bulge 1, l is 2 and h is 1, which puts the middle at (1,-1): the
    // lower half circle, run counter-clockwise.
    const Point2 m{(p.x + q.x) / 2 - h * (-dy) / l, (p.y + q.y) / 2 - h * dx / l};
    out.push_back(pc::Arc{p, m, q});
  }
}

// Gives 25 points at equal steps of the ellipse parameter, which is not the true angle unless the
// axes are equal. The second half-axis is m turned a quarter turn left and scaled by q: m = (4,0)
// with q = 0.5 gives (0,2).
std::vector<Point2> ellipse_arc_points(Point2 c, Point2 m, double q, double t0, double t1) {
  const Point2 n{q * -m.y, q * m.x};
  // Brings the sweep into one positive turn, so the points run counter-clockwise for a positive q.
  // From 3π/2 to π/2 the difference is -π, which becomes π.
  double s = std::fmod(t1 - t0, two_pi);
  if (s < 0) s += two_pi;
  std::vector<Point2> out;
  out.reserve(25);
  for (int i = 0; i <= 24; ++i) {
    const double t = t0 + i * s / 24;
    out.push_back({c.x + std::cos(t) * m.x + std::sin(t) * n.x, c.y + std::cos(t) * m.y + std::sin(t) * n.y});
  }
  return out;
}

// The curve entities passed over for their values: the first with its line and why, and their count,
// which a drawing left without a curve names.
struct PassedOver {
  std::string first;
  std::size_t count = 0;
  void note(std::string_view type, std::size_t line, std::string why) {
    if (count++ > 0) return;
    first = fmt::format(fmt::runtime(i18n::model("{} ligne {} : {}", "{} at line {}: {}")),
                        detail::utf8_prefix(type, 40), line, why);
  }
};

std::string missing_value() { return std::string(i18n::model("une valeur manque", "a value is missing")); }
std::string radius_not_positive(double r) {
  return fmt::format(fmt::runtime(i18n::model("rayon {:g}, qui n'est pas positif", "radius {:g}, which is not positive")), r);
}

// The curves of one entity of a kind that makes them directly (every kind but the old-style polyline).
void entity_curves(const EntityView& e, std::vector<ProfileCurve>& out, std::optional<std::string>& error,
                   std::size_t line, PassedOver& passed) {
  const std::string_view type = e.e.type;
  // Returns nothing, so a branch can note its reason and leave the function in one statement.
  // Passing an entity over lets the reading go on, while setting the error ends the whole read.
  const auto pass = [&](std::string why) { passed.note(type, line, std::move(why)); };
  if (type == "LINE") {
    const auto x1 = e.value(10), y1 = e.value(20), x2 = e.value(11), y2 = e.value(21);
    if (!x1 || !y1 || !x2 || !y2) return pass(missing_value());
    if (*x1 == *x2 && *y1 == *y2) return pass(std::string(i18n::model("ses deux bouts sont confondus", "its two ends are one point")));
    out.push_back(pc::Line{{*x1, *y1}, {*x2, *y2}});
  } else if (type == "CIRCLE") {
    const auto x = e.value(10), y = e.value(20), r = e.value(40);
    if (!x || !y || !r) return pass(missing_value());
    // Written as a negated comparison so that a NaN would be refused along with zero and negative
    // radii.
    if (!(*r > 0)) return pass(radius_not_positive(*r));
    out.push_back(pc::Circle{{*x, *y}, *r, false});
  } else if (type == "ARC") {
    const auto x = e.value(10), y = e.value(20), r = e.value(40), a0 = e.value(50), a1 = e.value(51);
    if (!x || !y || !r || !a0 || !a1) return pass(missing_value());
    if (!(*r > 0)) return pass(radius_not_positive(*r));
    const double a = *a0 * 0.017453292519943295, b = *a1 * 0.017453292519943295;
    // DXF arcs run counter-clockwise from the first angle to the second. From 350 to 10 degrees
    // the difference is -340, which becomes a sweep of 20 with its middle at 360.
    double s = std::fmod(b - a, two_pi);
    if (s < 0) s += two_pi;
    if (s < 1e-12) s = two_pi;  // equal end angles: the whole circle
    const auto at = [&](double t) { return Point2{*x + *r * std::cos(t), *y + *r * std::sin(t)}; };
    out.push_back(pc::Arc{at(a), at(a + s / 2), at(a + s)});
  } else if (type == "ELLIPSE") {
    const auto x = e.value(10), y = e.value(20), mx = e.value(11), my = e.value(21), q = e.value(40);
    if (!x || !y || !mx || !my || !q) return pass(missing_value());
    const double length = std::hypot(*mx, *my);
    if (!(length > 0)) return pass(std::string(i18n::model("son grand axe est nul", "its major axis has no length")));
    const double t0 = e.value(41).value_or(0.0), t1 = e.value(42).value_or(two_pi);
    // The tolerance takes in files that write the full turn with few digits: 6.283185 is about
    // 3e-7 away from two pi. A missing start or end parameter also leads here, since the defaults
    // span a whole turn.
    if (std::abs(t1 - t0 - two_pi) < 1e-6) {
      out.push_back(pc::Ellipse{{*x, *y}, {*mx, *my}, length * *q, false});
    } else {
      out.push_back(pc::Polyline{ellipse_arc_points({*x, *y}, {*mx, *my}, *q, t0, t1)});
    }
  } else if (type == "LWPOLYLINE") {
    std::vector<Vertex> vertices;
    double pending_x = 0.0;
    bool x_pending = false;
    // The order of the pairs matters here: a 10 opens a vertex, the next 20 completes it, and a 42
    // sets the bulge of the last completed one. A 20 with no 10 waiting and a 42 before the first
    // vertex are ignored.
    for (const Pair& p : e) {
      if (p.code != 10 && p.code != 20 && p.code != 42) continue;
      // An unreadable number counts as 0 rather than being skipped, which keeps the vertex count
      // in step with the declared one checked below.
      const double v = parse_f64(trim_unicode(p.value)).value_or(0.0);
      if (p.code == 10) {
        pending_x = v;
        x_pending = true;
      } else if (p.code == 20 && x_pending) {
        if (vertices.size() >= max_polyline_vertices) {
          error = too_many_vertices(line);
          return;
        }
        vertices.push_back({pending_x, v, 0.0});
        x_pending = false;
      } else if (p.code == 42 && !vertices.empty()) {
        vertices.back().bulge = v;
      }
    }
    // The count the entity declares is the one its vertices must have: more declared than given is a
    // file cut or damaged, not a shorter polyline.
    if (const auto declared = e.value(90); declared && *declared != static_cast<double>(vertices.size())) {
      error = fmt::format(fmt::runtime(i18n::model("ligne {} : LWPOLYLINE annonce {:g} sommets et en donne {}",
                                                   "line {}: LWPOLYLINE declares {:g} vertices and gives {}")),
                          line, *declared, vertices.size());
      return;
    }
    bulge_curves(vertices, e.closed_flag(), out);
  } else if (type == "SPLINE") {
    const auto fx = e.values_of(11), fy = e.values_of(21);
    const bool closed = e.closed_flag();
    // Fit points lie on the curve and are preferred when present: the spline becomes straight
    // segments through them. Control points are used when there are fewer than two fit points or
    // their x and y counts differ.
    if (fx.size() >= 2 && fy.size() == fx.size()) {
      std::vector<Point2> points;
      points.reserve(fx.size() + 1);
      for (std::size_t i = 0; i < fx.size(); ++i) points.push_back({fx[i], fy[i]});
      if (closed) points.push_back(points.front());
      out.push_back(pc::Polyline{std::move(points)});
      return;
    }
    const auto cx = e.values_of(10), cy = e.values_of(20);
    if (cx.size() >= 2 && cy.size() == cx.size()) {
      std::vector<Point2> points;
      points.reserve(cx.size());
      for (std::size_t i = 0; i < cx.size(); ++i) points.push_back({cx[i], cy[i]});
      std::uint64_t degree = 3;
      if (const auto d = e.value(71)) {
        const double t = std::trunc(*d);
        // The negated test sends zero, negative values and NaN to 1. The upper bound is applied
        // before the cast, which would be undefined for a value too large for the integer.
        degree = !(t >= 1) ? 1 : (t > 1e9 ? 1'000'000'000ull : static_cast<std::uint64_t>(t));
      }
      // A spline's degree must stay below its number of control points: three points with degree 3
      // are given degree 2. There are at least two points here, so the result is at least 1.
      degree = std::min<std::uint64_t>(degree, points.size() - 1);
      out.push_back(pc::Spline{std::move(points), {}, degree, closed});
    }
  }
}

}  // namespace

double dxf_unit_to_mm(int insunits) {
  // The codes are those of the format: inches, feet (12 × 25.4 = 304.8), centimetres, metres,
  // microinches and thousandths of an inch.
  switch (insunits) {
    case 1: return 25.4;
    case 2: return 304.8;
    case 5: return 10.0;
    case 6: return 1000.0;
    case 8: return 0.0000254;
    case 9: return 0.0254;
    default: return 1.0;  // millimetres, and miles and kilometres as the readers of old did
  }
}

std::expected<DrawingImport, std::string> read_dxf_drawing(std::string_view text) {
  // Lines and pairs in one pass; a carriage return before a line feed is not part of the line.
  std::vector<std::string_view> lines;
  lines.reserve(text.size() / 8 + 2);
  // Pushes what follows the last line feed too, even when that is empty, so a text without any
  // line feed gives exactly one line and is reported as empty below.
  for (std::size_t at = 0;;) {
    const std::size_t lf = text.find('\n', at);
    std::string_view line = text.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    at = lf + 1;
  }
  if (lines.size() < 2)
    return std::unexpected(std::string(i18n::model("fichier DXF vide", "empty DXF file")));
  // The empty piece after a final line feed is not a line of the file: "0", "EOF" and a closing
  // line feed give three entries but a last line of 2.
  const std::size_t last_line = lines.size() - (lines.back().empty() ? 1 : 0);

  Pairs pairs;
  pairs.reserve(lines.size() / 2);
  // A leftover line without a partner is not looked at. A code that is not an integer ends the
  // read, which is how most binary files are turned away.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const auto code = parse_i32(trim_unicode(lines[i]));
    if (!code) return std::unexpected(unreadable());
    pairs.push_back({*code, lines[i + 1]});
  }
  // The pairs view the text itself, not this vector, so they stay valid when it is emptied.
  lines = {};

  DrawingImport result;
  for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 9 && trim_unicode(pairs[i].value) == "$INSUNITS") {
      const auto unit = parse_i32(trim_unicode(pairs[i + 1].value));
      result.unit_to_mm = unit ? dxf_unit_to_mm(*unit) : 1.0;
      break;
    }

  // Entities of the ENTITIES section, each with the pairs up to the next code 0.
  Pairs flat;
  std::vector<Entity> entities;
  std::vector<std::size_t> entity_lines;  // line number of each entity's type, for messages
  std::string_view section;
  // Set by SECTION so that the next code 2 is taken as the section's name. Other code 2 pairs,
  // such as the block name of an INSERT, must not change the section.
  bool expect_name = false;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    if (p.code == 0) {
      const std::string_view v = trim_unicode(p.value);
      if (v == "ENDSEC") {
        section = {};
      } else if (v == "SECTION") {
        expect_name = true;
      } else if (section == "ENTITIES") {
        if (entities.size() >= max_entities) return std::unexpected(too_many_entities());
        if (!entities.empty()) entities.back().end = flat.size();
        entities.push_back({v, flat.size(), flat.size()});
        entity_lines.push_back(2 * i + 1);
      }
    } else if (p.code == 2 && expect_name) {
      section = trim_unicode(p.value);
      expect_name = false;
    } else if (section == "ENTITIES" && !entities.empty()) {
      // A coordinate, length or angle that is not a finite number would reach the curves and the solver.
      if (real_code(p.code))
        if (const auto v = parse_f64(trim_unicode(p.value)); v && !std::isfinite(*v))
          return std::unexpected(non_finite_number(2 * i + 2, trim_unicode(p.value)));
      // Pairs that come before the section's first entity belong to none and are left out by the
      // test above.
      flat.push_back(p);
    }
  }
  if (!entities.empty()) entities.back().end = flat.size();
  // Its curves are read as they are, but the last entity may have lost values and those after it are gone.
  if (section == "ENTITIES")
    result.cut = fmt::format(
        fmt::runtime(i18n::model("DXF coupe : le fichier s'arrete ligne {} dans la section ENTITIES, avant son ENDSEC",
                                 "DXF cut short: the file ends at line {} inside the ENTITIES section, before its ENDSEC")),
        last_line);

  std::optional<OldPolyline> open;
  std::vector<ProfileCurve> made;
  std::optional<std::string> error;
  std::size_t inserts = 0;
  PassedOver passed;
  for (std::size_t k = 0; k < entities.size(); ++k) {
    const EntityView e{flat, entities[k]};
    // Runs for entities that make no curve as well, so the list can hold layers without one until
    // the renumbering at the end.
    const std::uint32_t layer = layer_index(result.layers, e.layer());
    const std::string_view type = entities[k].type;
    made.clear();
    std::uint32_t curve_layer = layer;
    if (type == "INSERT") {
      // Blocks are not expanded: the first reference is named, so that a drawing made only of them
      // does not read as an empty one.
      if (inserts++ == 0) {
        std::string_view block;
        for (const Pair& p : e)
          if (p.code == 2) {
            block = trim_unicode(p.value);
            break;
          }
        // The parenthesis stays open on purpose: the total is known after the loop, which appends
        // it and closes the parenthesis.
        result.unread = fmt::format(
            fmt::runtime(i18n::model("les references de bloc ne sont pas lues (INSERT du bloc \"{}\" ligne {}",
                                     "block references are not read (INSERT of block \"{}\" at line {}")),
            detail::utf8_prefix(block, 80), entity_lines[k]);
      }
    } else if (type == "POLYLINE") {
      open = OldPolyline{{}, e.closed_flag(), layer};
    } else if (type == "VERTEX") {
      const auto x = e.value(10), y = e.value(20);
      if (open && x && y) {
        if (open->vertices.size() >= max_polyline_vertices) return std::unexpected(too_many_vertices(entity_lines[k]));
        open->vertices.push_back({*x, *y, e.value(42).value_or(0.0)});
      }
    } else if (type == "SEQEND") {
      if (open) {
        bulge_curves(open->vertices, open->closed, made);
        // The curves go to the layer of the POLYLINE, whatever layer the SEQEND names.
        curve_layer = open->layer;
        open.reset();
      }
    } else {
      entity_curves(e, made, error, entity_lines[k], passed);
      if (error) return std::unexpected(*error);
    }
    // Tested before the new curves are moved in, so the result stays within the limit even when
    // one polyline makes many at once.
    if (result.curves.size() + made.size() > max_drawing_curves) {
      const auto text = i18n::model("DXF trop volumineux : plus de {} courbes", "DXF too large: more than {} curves");
      return std::unexpected(fmt::format(fmt::runtime(text), max_drawing_curves));
    }
    for (ProfileCurve& c : made) result.curves.emplace_back(curve_layer, std::move(c));
  }

  if (inserts > 0)
    result.unread += fmt::format(fmt::runtime(i18n::model(", {} en tout)", ", {} in all)")), inserts);
  if (passed.count > 0) {
    if (!result.unread.empty()) result.unread += "; ";
    result.unread += fmt::format(fmt::runtime(i18n::model("des entites sans courbe sont passees ({}, {} en tout)",
                                                          "entities that make no curve are passed over ({}, {} in all)")),
                                 passed.first, passed.count);
  }

  // Only the layers that hold a curve stay, in the order they first appeared.
  std::vector<std::uint32_t> renumber(result.layers.size(), 0);
  std::vector<bool> used(result.layers.size(), false);
  for (const auto& [layer, curve] : result.curves) used[layer] = true;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < result.layers.size(); ++i)
    if (used[i]) {
      renumber[i] = static_cast<std::uint32_t>(kept.size());
      kept.push_back(std::move(result.layers[i]));
    }
  result.layers = std::move(kept);
  for (auto& [layer, curve] : result.curves) layer = renumber[layer];
  return result;
}

}  // namespace vx::io
