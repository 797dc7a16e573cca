/*
 * Reads an SVG document into a tree of groups and paths, where a path is a list of move, line,
 * curve and close segments. The entry point loads the XML, works out the root's mapping from its
 * view box and size, and starts a recursive walk over the elements. Path data goes through a
 * character scanner and other shapes are drawn from their attributes, both into the same path
 * builder. Transforms are combined on the way down and stored with the path, while its segments
 * stay in their own coordinates. The walk shares one record of the segment total, the first error
 * and the elements left unread, and an error there discards the whole tree.
 */
#include "io/drawing/svg_document.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "io/drawing/text_values.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::io::svg {

namespace {

constexpr double pi = 3.141592653589793;
constexpr double kappa = 0.5522847498307936;  // quarter circle as one cubic: 4/3 (sqrt 2 - 1)
// A limit on the whole document, not on a single path.
constexpr std::size_t max_segments = 4'000'000;

// --- numbers and lists -------------------------------------------------------------------------

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A cursor over text it does not own. A failed read moves it past white space at most, so the
// caller can still look at the character that did not fit.
struct Scanner {
  std::string_view s;
  std::size_t i = 0;

  bool done() {
    skip();
    return i >= s.size();
  }
  void skip() {
    while (i < s.size() && is_space(s[i])) ++i;
  }
  // Takes one comma at most, so in "1,,2" the second comma remains and the next number fails
  // there.
  void skip_comma() {
    skip();
    if (i < s.size() && s[i] == ',') ++i;
    skip();
  }
  // SVG number grammar; "1.5.5" reads as 1.5 then .5, "1e" stops before the "e".
  std::optional<double> number() {
    skip();
    const std::size_t start = i;
    std::size_t j = i;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t digits = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    // At least one digit is needed on either side of the point: ".5" and "5." are numbers, "." and
    // "-" are not.
    bool any = j > digits;
    if (j < s.size() && s[j] == '.') {
      const std::size_t frac = ++j;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      any = any || j > frac;
    }
    if (!any) return std::nullopt;
    if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
      // The exponent is taken when digits follow it and otherwise left unread. This is what lets
      // "2em" be read as 2 with the unit "em" still to come.
      std::size_t k = j + 1;
      if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
      const std::size_t exp = k;
      while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
      if (k > exp) j = k;
    }
    // strtod needs a terminated string, which a view does not promise. The token is cut out first,
    // so strtod cannot run on into text this grammar leaves out.
    const std::string text(s.substr(start, j - start));
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole token has to be used up, or the value would belong to a part of it. A number too
    // large for a double still passes and comes out infinite.
    if (end != text.c_str() + text.size()) return std::nullopt;
    i = j;
    return v;
  }
  // Reads a single character, because arc flags may be written without separators: "0110" is the
  // flags 0 and 1 followed by the number 10.
  std::optional<bool> flag() {
    skip();
    if (i < s.size() && (s[i] == '0' || s[i] == '1')) return s[i++] == '1';
    return std::nullopt;
  }
};

// Stops at the first thing that is not a number and keeps what came before, so "1 2 x 3" gives 1
// and 2. Callers that need an exact count test the size.
std::vector<double> number_list(std::string_view text) {
  Scanner sc{text};
  std::vector<double> out;
  while (!sc.done()) {
    const auto v = sc.number();
    if (!v) break;
    out.push_back(*v);
    sc.skip_comma();
  }
  return out;
}

// A length in user units (px); percentages and font-relative units against the given reference.
std::optional<double> length(std::string_view text, double percent_of = 0.0) {
  Scanner sc{text};
  const auto v = sc.number();
  if (!v) return std::nullopt;
  // Whatever follows the number is the unit. White space is trimmed at its end but not before it,
  // so "5 mm" has no known unit and gives no length.
  std::string_view unit = text.substr(sc.i);
  while (!unit.empty() && is_space(unit.back())) unit.remove_suffix(1);
  if (unit.empty() || unit == "px") return *v;
  // CSS fixes 96 px to the inch, so 25.4 mm, 2.54 cm, 72 pt and 6 pc all come to 96.
  if (unit == "mm") return *v * 96.0 / 25.4;
  if (unit == "cm") return *v * 96.0 / 2.54;
  if (unit == "in") return *v * 96.0;
  if (unit == "pt") return *v * 96.0 / 72.0;
  if (unit == "pc") return *v * 16.0;
  // No font is looked up: an em counts as 16 px and an ex as half of that.
  if (unit == "em") return *v * 16.0;
  if (unit == "ex") return *v * 8.0;
  if (unit == "%") return *v * percent_of / 100.0;
  // An unknown unit gives no length rather than a bare number, and the caller falls back on its
  // own default.
  return std::nullopt;
}

// --- transforms --------------------------------------------------------------------------------

Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
Transform scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }

// --- path data to segments ---------------------------------------------------------------------

struct PathBuilder {
  std::vector<Segment> out;
  // The start is that of the current subpath, where closing returns to.
  Point2 current{}, start{};
  Point2 last_control{};  // of the previous cubic or quadratic, for the smooth forms
  // The upper-case letter of the command being read, kept up to date by the path data parser. The
  // shapes drawn from attributes do not use it.
  char last = 0;

  void move(Point2 p) {
    out.push_back(seg::Move{p});
    current = start = p;
  }
  void line(Point2 p) {
    out.push_back(seg::Line{p});
    current = p;
  }
  void cubic(Point2 a, Point2 b, Point2 p) {
    out.push_back(seg::Cubic{a, b, p});
    last_control = b;
    current = p;
  }
  void quad(Point2 a, Point2 p) {
    out.push_back(seg::Quad{a, p});
    last_control = a;
    current = p;
  }
  // The current point goes back to the subpath's start, since a relative command after a close is
  // measured from there.
  void close() {
    out.push_back(seg::Close{});
    current = start;
  }
  // An elliptical arc as cubics of at most a quarter turn each (the endpoint form's centre conversion).
  void arc(double rx, double ry, double phi_deg, bool large, bool sweep, Point2 p) {
    const Point2 p0 = current;
    // Equal ends leave the ellipse undetermined, and the SVG rules have such an arc draw nothing.
    if (p0.x == p.x && p0.y == p.y) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    // Numbers past what the centre conversion can carry (infinite, or overflowing once squared) give a
    // straight segment, as a zero radius does.
    const auto finite = [](double v) { return std::isfinite(v) && std::abs(v) < 1e150; };
    if (rx == 0 || ry == 0 || !finite(rx) || !finite(ry) || !std::isfinite(phi_deg) || !finite(p0.x) ||
        !finite(p0.y) || !finite(p.x) || !finite(p.y)) {
      line(p);
      return;
    }
    const double phi = phi_deg * pi / 180.0;
    const double cp = std::cos(phi), sp = std::sin(phi);
    const double dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
    // Half the chord, turned into the ellipse's own axes so that the centre can be found without
    // the rotation.
    const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Above 1 the radii are too small to reach both ends, and both grow by the same factor until
    // they just do. Radii of 1 with ends 4 apart give x1² = 4, so lambda is 4 and the radii become
    // 2.
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After the radii have been enlarged the numerator should be exactly zero, and rounding can
    // make it slightly negative, which the square root could not take.
    double coef = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    // Two ellipses of this size pass through both ends, with centres on opposite sides of the
    // chord. Comparing the two flags picks the right one.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    const double cx = cp * cxp - sp * cyp + (p0.x + p.x) / 2, cy = sp * cxp + cp * cyp + (p0.y + p.y) / 2;
    // The signed angle from the first vector to the second, from their cross and dot products. It
    // lies between -π and π, so the sweep still has to be adjusted below.
    const auto angle = [](double ux, double uy, double vx, double vy) {
      return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double t1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double dt = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    // The sweep flag asks for a growing angle and its absence for a shrinking one. An angle of -90
    // degrees with the flag set becomes 270, the other way round the ellipse.
    if (!sweep && dt > 0) dt -= 2 * pi;
    if (sweep && dt < 0) dt += 2 * pi;
    // The products of four radii above can overflow even when the squares did not. A centre or
    // angle spoiled that way falls back to a straight segment, before the cast to int below.
    if (!std::isfinite(dt) || !std::isfinite(t1) || !std::isfinite(cx) || !std::isfinite(cy)) {
      line(p);
      return;
    }
    // The small subtraction keeps a sweep that is a quarter turn but for rounding from being split
    // in two. A half turn gives 2 pieces, and a tiny arc still gets one.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(dt) / (pi / 2) - 1e-9)));
    const double step = dt / pieces;
    // The handle length for a piece of this angle. For a quarter turn it is 4/3 tan(π/8) = 0.5523,
    // the same as kappa. A negative step makes it negative, so the handles follow the direction of
    // travel.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto point = [&](double t) {
      const double x = rx * std::cos(t), y = ry * std::sin(t);
      return Point2{cp * x - sp * y + cx, sp * x + cp * y + cy};
    };
    const auto derivative = [&](double t) {
      const double x = -rx * std::sin(t), y = ry * std::cos(t);
      return Point2{cp * x - sp * y, sp * x + cp * y};
    };
    double t = t1;
    for (int n = 0; n < pieces; ++n) {
      const Point2 a = point(t), da = derivative(t);
      const double tb = t + step;
      // The last piece ends on the given point itself, not on the computed one, so rounding leaves
      // no gap before the next segment.
      const Point2 b = n + 1 == pieces ? p : point(tb), db = derivative(tb);
      cubic({a.x + k * da.x, a.y + k * da.y}, {b.x - k * db.x, b.y - k * db.y}, b);
      t = tb;
    }
  }
};

// --- styles and the element walk ---------------------------------------------------------------

std::optional<std::string> style_property(const pugi::xml_node& node, std::string_view name) {
  // The style attribute wins over the presentation attribute of the same name.
  if (const char* style = node.attribute("style").value(); *style) {
    std::string_view rest(style);
    while (!rest.empty()) {
      const std::size_t semi = rest.find(';');
      std::string_view decl = rest.substr(0, semi);
      rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
      const std::size_t colon = decl.find(':');
      // A piece without a colon is skipped, which covers the empty one between two semicolons.
      if (colon == std::string_view::npos) continue;
      std::string_view key = decl.substr(0, colon), value = decl.substr(colon + 1);
      while (!key.empty() && is_space(key.front())) key.remove_prefix(1);
      while (!key.empty() && is_space(key.back())) key.remove_suffix(1);
      while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
      while (!value.empty() && is_space(value.back())) value.remove_suffix(1);
      if (key == name) return std::string(value);
    }
  }
  // Tests that the attribute exists, so one that is present but empty gives an empty string and a
  // missing one gives nothing.
  if (const auto a = node.attribute(std::string(name).c_str()); a) return std::string(a.value());
  return std::nullopt;
}

// Drops the namespace prefix, so "svg:path" is treated as "path". The namespace itself is not
// checked.
std::string_view local_name(const pugi::xml_node& node) {
  std::string_view n(node.name());
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// A missing attribute reads as an empty text in pugixml, so absent, unreadable and zero lengths
// all come out as 0 here.
double attr_length(const pugi::xml_node& node, const char* name, double percent_of = 0.0) {
  return length(node.attribute(name).value(), percent_of).value_or(0.0);
}

// The shapes other than path, as the path the standard defines for each; none, with `why` said, for a
// size that draws nothing.
std::vector<Segment> shape_segments(const pugi::xml_node& node, std::string_view name, Point2 viewport,
                                    std::string& why) {
  // Sets the reason and returns an empty list, so that a shape can refuse its size in one
  // statement.
  const auto not_positive = [&](std::string_view fr, std::string_view en, double value) {
    why = fmt::format(fmt::runtime(i18n::model(fr, en)), value);
    return std::vector<Segment>{};
  };
  PathBuilder b;
  if (name == "rect") {
    const double x = attr_length(node, "x", viewport.x), y = attr_length(node, "y", viewport.y);
    const double w = attr_length(node, "width", viewport.x), h = attr_length(node, "height", viewport.y);
    if (!(w > 0)) return not_positive("largeur {:g}, qui n'est pas positive", "width {:g}, which is not positive", w);
    if (!(h > 0)) return not_positive("hauteur {:g}, qui n'est pas positive", "height {:g}, which is not positive", h);
    // Kept as optionals because a missing radius takes the value of the other, while one written
    // as 0 stays 0 and gives square corners.
    auto rx = length(node.attribute("rx").value(), viewport.x);
    auto ry = length(node.attribute("ry").value(), viewport.y);
    if (!rx && ry) rx = ry;
    if (!ry && rx) ry = rx;
    // A radius can be at most half the side: 8 on a width of 10 becomes 5, and the two corners
    // then meet in the middle.
    const double r_x = std::clamp(rx.value_or(0.0), 0.0, w / 2), r_y = std::clamp(ry.value_or(0.0), 0.0, h / 2);
    if (r_x == 0 || r_y == 0) {
      b.move({x, y});
      b.line({x + w, y});
      b.line({x + w, y + h});
      b.line({x, y + h});
      b.close();
    } else {
      const double kx = kappa * r_x, ky = kappa * r_y;
      // Starts after the corner at (x, y) and goes along that side first, each corner being one
      // quarter-ellipse cubic. The last cubic ends where the path began.
      b.move({x + r_x, y});
      b.line({x + w - r_x, y});
      b.cubic({x + w - r_x + kx, y}, {x + w, y + r_y - ky}, {x + w, y + r_y});
      b.line({x + w, y + h - r_y});
      b.cubic({x + w, y + h - r_y + ky}, {x + w - r_x + kx, y + h}, {x + w - r_x, y + h});
      b.line({x + r_x, y + h});
      b.cubic({x + r_x - kx, y + h}, {x, y + h - r_y + ky}, {x, y + h - r_y});
      b.line({x, y + r_y});
      b.cubic({x, y + r_y - ky}, {x + r_x - kx, y}, {x + r_x, y});
      b.close();
    }
  } else if (name == "circle" || name == "ellipse") {
    const double cx = attr_length(node, "cx", viewport.x), cy = attr_length(node, "cy", viewport.y);
    double rx = 0, ry = 0;
    if (name == "circle") {
      // A percentage of a radius refers to the viewport's diagonal divided by the square root of
      // two: a viewport of 300 by 400 gives 500 / 1.414, about 353.6.
      rx = ry = attr_length(node, "r", std::hypot(viewport.x, viewport.y) / std::sqrt(2.0));
    } else {
      rx = attr_length(node, "rx", viewport.x);
      ry = attr_length(node, "ry", viewport.y);
    }
    if (name == "circle" && !(rx > 0))
      return not_positive("rayon {:g}, qui n'est pas positif", "radius {:g}, which is not positive", rx);
    if (!(rx > 0)) return not_positive("rx {:g}, qui n'est pas positif", "rx {:g}, which is not positive", rx);
    if (!(ry > 0)) return not_positive("ry {:g}, qui n'est pas positif", "ry {:g}, which is not positive", ry);
    const double kx = kappa * rx, ky = kappa * ry;
    b.move({cx + rx, cy});
    b.cubic({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    b.cubic({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    b.cubic({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    b.cubic({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    b.close();
  } else if (name == "line") {
    b.move({attr_length(node, "x1", viewport.x), attr_length(node, "y1", viewport.y)});
    b.line({attr_length(node, "x2", viewport.x), attr_length(node, "y2", viewport.y)});
  } else if (name == "polyline" || name == "polygon") {
    const auto v = number_list(node.attribute("points").value());
    // Fewer than two points draw nothing, and no reason is set, so the walk does not count the
    // shape among those passed over.
    if (v.size() < 4) return {};
    // Advances by pairs; a last coordinate without its partner is dropped.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
      if (i == 0)
        b.move({v[0], v[1]});
      else
        b.line({v[i], v[i + 1]});
    }
    if (name == "polygon") b.close();
  }
  // A member of a local object is not moved on return by itself, so without the explicit move the
  // segments would be copied.
  return std::move(b.out);
}

// The viewBox mapping of an svg element onto its viewport (preserveAspectRatio honoured for "none";
// every other value is taken as the default, centred and uniformly scaled to fit).
Transform viewbox_transform(const pugi::xml_node& node, double width, double height) {
  const auto box = number_list(node.attribute("viewBox").value());
  // A view box that is missing, incomplete or without a positive size gives the default Transform,
  // and the sizes are divided by only after this test.
  if (box.size() != 4 || !(box[2] > 0) || !(box[3] > 0)) return {};
  const double sx = width / box[2], sy = height / box[3];
  std::string_view aspect(node.attribute("preserveAspectRatio").value());
  if (aspect.find("none") != std::string_view::npos) return scale(sx, sy).then(translate(-box[0], -box[1]));
  // The smaller scale makes the whole box fit, and the space left over is shared equally. A box of
  // 100 by 50 on 200 by 200 has scales 2 and 4, takes 2, and is shifted down by (200 - 100) / 2 =
  // 50.
  const double s = std::min(sx, sy);
  const double tx = (width - box[2] * s) / 2, ty = (height - box[3] * s) / 2;
  // Read from right to left: the box's corner is moved to the origin, scaled, then centred.
  return translate(tx, ty).then(scale(s, s)).then(translate(-box[0], -box[1]));
}

// One instance serves the whole recursion, so the limits and counts hold for the document and not
// for a single group.
struct Walk {
  std::string_view bytes;  // the document's text, for the line of an element in a message
  std::size_t segments = 0;
  std::optional<std::string> error;
  Point2 viewport{100, 100};
  Unread unread;
};

// Counts the line feeds before the element, from one. A negative offset means pugixml does not
// know the position, and 0 is returned for it.
std::size_t line_of(const pugi::xml_node& node, std::string_view bytes) {
  const std::ptrdiff_t at = node.offset_debug();
  if (at < 0) return 0;
  const std::string_view before = bytes.substr(0, std::min(static_cast<std::size_t>(at), bytes.size()));
  return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

// The element's name, with its id when it has one, what `said` adds, and its line: `path "outline" at
// line 3`.
std::string element_place(const pugi::xml_node& node, std::string_view bytes, std::string_view said = {}) {
  std::string out(local_name(node));
  if (const std::string_view id = node.attribute("id").value(); !id.empty())
    out += fmt::format(" \"{}\"", detail::utf8_prefix(id, 80));
  out += said;
  return out + fmt::format(fmt::runtime(i18n::model(" ligne {}", " at line {}")), line_of(node, bytes));
}

// The geometry attributes a number is read from. No number of their grammar is spelt with "nan" or
// "inf", so such a word is a number that is not finite, which would otherwise end the path data there or
// read as 0 and leave the shape silently short.
constexpr const char* geometry_attributes[] = {"d",  "points", "transform", "x",  "y",  "width", "height", "rx",
                                               "ry", "cx",     "cy",        "r",  "x1", "y1",    "x2",     "y2"};

std::optional<std::string> non_finite_number(const pugi::xml_node& node, std::string_view bytes) {
  for (const char* name : geometry_attributes) {
    const std::string_view v = node.attribute(name).value();
    // Adding to the index rather than subtracting from the size keeps values shorter than three
    // characters from wrapping around.
    for (std::size_t i = 0; i + 3 <= v.size(); ++i) {
      const auto lower = [&](std::size_t k) { return static_cast<char>(std::tolower(static_cast<unsigned char>(v[k]))); };
      const bool nan = lower(i) == 'n' && lower(i + 1) == 'a' && lower(i + 2) == 'n';
      const bool inf = lower(i) == 'i' && lower(i + 1) == 'n' && lower(i + 2) == 'f';
      if (!nan && !inf) continue;
      // Takes the whole run of letters for the message, so "Infinity" is quoted in full and not as
      // "Inf".
      std::size_t end = i;
      while (end < v.size() && std::isalpha(static_cast<unsigned char>(v[end]))) ++end;
      return fmt::format(fmt::runtime(i18n::model("{} : l'attribut {} porte un nombre non fini ({})",
                                                  "{}: attribute {} holds a number that is not finite ({})")),
                         element_place(node, bytes), name, detail::utf8_prefix(v.substr(i, end - i), 20));
    }
  }
  return std::nullopt;
}

// Adds the children of the parent to the group in document order and calls itself for containers.
// Both the transform and the visibility passed in are already those accumulated from the
// ancestors.
void walk(const pugi::xml_node& parent, Group& group, const Transform& parent_transform, bool parent_visible,
          int depth, Walk& w) {
  for (const pugi::xml_node& node : parent.children()) {
    // An error set in a nested call shows up here, so every level stops before its next child.
    if (w.error) return;
    if (node.type() != pugi::node_element) continue;
    const std::string_view name = local_name(node);
    // Leaves out the element with everything inside it; a descendant cannot turn display on again.
    if (const auto display = style_property(node, "display"); display && *display == "none") continue;
    // Visibility is inherited, but a child can set itself visible inside a hidden group. Hidden
    // elements are therefore walked and kept with a mark rather than skipped.
    bool visible = parent_visible;
    if (const auto v = style_property(node, "visibility")) {
      if (*v == "hidden" || *v == "collapse") visible = false;
      if (*v == "visible") visible = true;
    }
    if (name == "use") {  // references are not expanded; the first is named for a drawing left empty
      if (w.unread.uses++ == 0) {
        std::string_view href = node.attribute("href").value();
        // Older documents write the reference with the xlink prefix, newer ones without it.
        if (href.empty()) href = node.attribute("xlink:href").value();
        w.unread.first_use = element_place(
            node, w.bytes,
            fmt::format(fmt::runtime(i18n::model(" vers \"{}\"", " to \"{}\"")), detail::utf8_prefix(href, 80)));
      }
      continue;
    }
    const bool drawn = name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
                       name == "line" || name == "polyline" || name == "polygon";
    // Checked just for elements whose numbers are used, and before any of them is read. A bad
    // value in a text or an image does not refuse the drawing.
    if (drawn || name == "g" || name == "a" || name == "switch" || name == "svg")
      if (auto why = non_finite_number(node, w.bytes)) {
        w.error = std::move(why);
        return;
      }
    Transform transform = parent_transform.then(parse_transform(node.attribute("transform").value()));
    if (name == "g" || name == "a" || name == "switch" || name == "svg") {
      // Bounds the depth of this function's own recursion, which follows the nesting of the
      // document.
      if (depth + 1 > max_group_depth) {
        w.error = fmt::format(fmt::runtime(i18n::model("groupes imbriques sur plus de {} niveaux",
                                                       "groups nested more than {} levels deep")),
                              max_group_depth);
        return;
      }
      if (name == "svg") {  // a nested viewport
        const double width = attr_length(node, "width", w.viewport.x);
        const double height = attr_length(node, "height", w.viewport.y);
        // The element's own transform is outermost, then its position, then the view box mapping.
        // A width or height that is absent or not positive is replaced by the viewport's.
        transform = transform.then(translate(attr_length(node, "x"), attr_length(node, "y")))
                        .then(viewbox_transform(node, width > 0 ? width : w.viewport.x,
                                                height > 0 ? height : w.viewport.y));
      }
      // The child is filled completely before it is moved into its parent. A group that ends up
      // empty is kept too.
      Group child{node.attribute("id").value(), {}};
      walk(node, child, transform, visible, depth + 1, w);
      group.children.push_back(Node{std::move(child)});
      continue;
    }
    std::vector<Segment> segments;
    if (name == "path")
      segments = parse_path_data(node.attribute("d").value());
    else if (drawn) {
      std::string why;
      segments = shape_segments(node, name, w.viewport, why);
      // All shapes refused for their size are counted, but the first alone is described.
      if (!why.empty() && w.unread.passed++ == 0)
        w.unread.first_passed = element_place(node, w.bytes) + std::string(i18n::model(" : ", ": ")) + why;
    } else {
      continue;  // texts, images, references and everything not drawn by itself
    }
    if (segments.empty()) continue;
    w.segments += segments.size();
    if (w.segments > max_segments) {
      w.error = fmt::format(fmt::runtime(i18n::model("plus de {} segments de trace", "more than {} path segments")),
                            max_segments);
      return;
    }
    group.children.push_back(Node{Path{visible, transform, std::move(segments)}});
  }
}

}  // namespace

// The matrix product of this and m: a point goes through m first and through this transform
// second. translate(10, 0).then(scale(2, 2)) takes x = 3 to 16, not 26, which is why a parent
// stands on the left and its child on the right.
Transform Transform::then(const Transform& m) const {
  return {a * m.a + c * m.b,     b * m.a + d * m.b,     a * m.c + c * m.d,
          b * m.c + d * m.d,     a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

// Reads the list from left to right. Anything unknown, unclosed or with a wrong number of values
// makes the whole attribute give the default Transform, not the part read so far.
Transform parse_transform(std::string_view text) {
  Transform out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (is_space(text[i]) || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    const std::size_t open = text.find('(', i);
    // Without an opening parenthesis the position is passed on as not found, so the single test
    // below covers both.
    const std::size_t close = open == std::string_view::npos ? open : text.find(')', open);
    if (close == std::string_view::npos) return {};
    std::string_view name = text.substr(i, open - i);
    while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
    const auto v = number_list(text.substr(open + 1, close - open - 1));
    Transform t;
    if (name == "matrix" && v.size() == 6) {
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (v.size() == 1 || v.size() == 2)) {
      t = translate(v[0], v.size() == 2 ? v[1] : 0.0);
    } else if (name == "scale" && (v.size() == 1 || v.size() == 2)) {
      t = scale(v[0], v.size() == 2 ? v[1] : v[0]);
    } else if (name == "rotate" && (v.size() == 1 || v.size() == 3)) {
      const double r = v[0] * pi / 180.0;
      const Transform rot{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
      // Rotating about a point moves it to the origin, turns, and moves it back, so that point
      // stays where it is.
      t = v.size() == 3 ? translate(v[1], v[2]).then(rot).then(translate(-v[1], -v[2])) : rot;
    } else if (name == "skewX" && v.size() == 1) {
      t = {1, 0, std::tan(v[0] * pi / 180.0), 1, 0, 0};
    } else if (name == "skewY" && v.size() == 1) {
      t = {1, std::tan(v[0] * pi / 180.0), 0, 1, 0, 0};
    } else {
      return {};
    }
    // Later entries go on the right, so the last one in the text is the first to act on a point,
    // as SVG prescribes.
    out = out.then(t);
    i = close + 1;
  }
  return out;
}

// Data that cannot be read ends the path there and what was drawn before it is kept. A command
// with incomplete arguments adds nothing.
std::vector<Segment> parse_path_data(std::string_view d) {
  PathBuilder b;
  Scanner sc{d};
  char command = 0;
  bool started = false;
  while (!sc.done()) {
    const char c = d[sc.i];
    // A letter starts a new command; a number in its place repeats the previous one, so "L 1 1 2
    // 2" draws two lines.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      command = c;
      ++sc.i;
    } else if (command == 0) {
      break;  // numbers before any command
    } else if (command == 'M') {
      command = 'L';  // further pairs of a move are lines
    } else if (command == 'm') {
      command = 'l';
    } else if (command == 'Z' || command == 'z') {
      // Closing reads no arguments, so repeating it for a stray number would not move the scanner
      // and the loop would not end.
      break;
    }
    // A path has to begin with a move; with any other command first, nothing is drawn.
    if (!started && command != 'M' && command != 'm') break;
    const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
    // Fixed once per command, so all the points of a relative curve are measured from where the
    // command began, not from one another.
    const Point2 o = rel ? b.current : Point2{0, 0};
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
    const auto pt = [&]() -> std::optional<Point2> {
      const auto x = sc.number();
      if (!x) return std::nullopt;
      sc.skip_comma();
      const auto y = sc.number();
      if (!y) return std::nullopt;
      sc.skip_comma();
      return Point2{o.x + *x, o.y + *y};
    };
    // Saved before it is overwritten, because the smooth forms depend on what the command before
    // them was.
    const char previous = b.last;
    b.last = upper;
    switch (upper) {
      case 'M': {
        const auto p = pt();
        if (!p) return std::move(b.out);
        b.move(*p);
        started = true;
        break;
      }
      case 'L': {
        const auto p = pt();
        if (!p) return std::move(b.out);
        b.line(*p);
        break;
      }
      case 'H': {
        const auto x = sc.number();
        if (!x) return std::move(b.out);
        sc.skip_comma();
        b.line({(rel ? b.current.x : 0.0) + *x, b.current.y});
        break;
      }
      case 'V': {
        const auto y = sc.number();
        if (!y) return std::move(b.out);
        sc.skip_comma();
        b.line({b.current.x, (rel ? b.current.y : 0.0) + *y});
        break;
      }
      case 'C': {
        // The points are read in the order they are declared, and a failed one keeps the next from
        // being tried.
        const auto p1 = pt(), p2 = p1 ? pt() : std::nullopt, p3 = p2 ? pt() : std::nullopt;
        if (!p3) return std::move(b.out);
        b.cubic(*p1, *p2, *p3);
        break;
      }
      case 'S': {
        const auto p2 = pt(), p3 = p2 ? pt() : std::nullopt;
        if (!p3) return std::move(b.out);
        const Point2 c0 = b.current;
        // The first control point mirrors the previous one about the current point: with the
        // current point (10,10) and the last control (8,6) it is (12,14). After a command that is
        // not a cubic it is the current point itself.
        const Point2 p1 = previous == 'C' || previous == 'S'
                              ? Point2{2 * c0.x - b.last_control.x, 2 * c0.y - b.last_control.y}
                              : c0;
        b.cubic(p1, *p2, *p3);
        break;
      }
      case 'Q': {
        const auto p1 = pt(), p2 = p1 ? pt() : std::nullopt;
        if (!p2) return std::move(b.out);
        b.quad(*p1, *p2);
        break;
      }
      case 'T': {
        const auto p2 = pt();
        if (!p2) return std::move(b.out);
        const Point2 c0 = b.current;
        // The same mirroring for quadratics, and just after Q or T, since the stored control point
        // of a cubic has no meaning here.
        const Point2 p1 = previous == 'Q' || previous == 'T'
                              ? Point2{2 * c0.x - b.last_control.x, 2 * c0.y - b.last_control.y}
                              : c0;
        b.quad(p1, *p2);
        break;
      }
      case 'A': {
        const auto rx = sc.number();
        sc.skip_comma();
        const auto ry = rx ? sc.number() : std::nullopt;
        sc.skip_comma();
        const auto phi = ry ? sc.number() : std::nullopt;
        sc.skip_comma();
        const auto large = phi ? sc.flag() : std::nullopt;
        sc.skip_comma();
        const auto sweep = large ? sc.flag() : std::nullopt;
        sc.skip_comma();
        const auto p = sweep ? pt() : std::nullopt;
        if (!p) return std::move(b.out);
        // The arc is built from cubics and so changes the stored control point. A following S does
        // not pick it up, because the previous letter is then A.
        b.arc(*rx, *ry, *phi, *large, *sweep, *p);
        break;
      }
      case 'Z':
        b.close();
        break;
      default:
        return std::move(b.out);
    }
  }
  return std::move(b.out);
}

// The tree owns its data and does not depend on the XML document, which ends with this call. The
// unread notes may be declined with a null pointer and are written on success alone.
std::expected<Group, std::string> parse_svg_document(std::string_view bytes, Unread* unread) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed)
    return std::unexpected(fmt::format(fmt::runtime(i18n::model("{} (octet {})", "{} (byte {})")),
                                       parsed.description(), parsed.offset));
  const pugi::xml_node root = doc.document_element();
  if (local_name(root) != "svg")
    return std::unexpected(std::string(i18n::model("l'element racine n'est pas svg", "the root element is not svg")));

  Walk w;
  w.bytes = bytes;
  // The walk checks the children of what it is given, so the root's own attributes are checked
  // here.
  if (auto why = non_finite_number(root, bytes)) return std::unexpected(std::move(*why));
  const auto vb = number_list(root.attribute("viewBox").value());
  // Without four view box numbers the reference size is 100 by 100, which also stands in for a
  // missing width or height.
  const double vb_w = vb.size() == 4 ? vb[2] : 100.0, vb_h = vb.size() == 4 ? vb[3] : 100.0;
  const double width = length(root.attribute("width").value(), vb_w).value_or(vb_w);
  const double height = length(root.attribute("height").value(), vb_h).value_or(vb_h);
  // Percentages inside the drawing refer to the view box when there is one, since its units are
  // the ones the children are written in, and otherwise to the outer size.
  w.viewport = {vb.size() == 4 ? vb_w : width, vb.size() == 4 ? vb_h : height};
  const Transform base = viewbox_transform(root, width, height)
                             .then(parse_transform(root.attribute("transform").value()));
  Group group{root.attribute("id").value(), {}};
  bool visible = true;
  // The walk reads visibility from children, so the root's own value has to be turned into the
  // inherited one here.
  if (const auto v = style_property(root, "visibility"); v && (*v == "hidden" || *v == "collapse")) visible = false;
  walk(root, group, base, visible, 0, w);
  if (w.error) return std::unexpected(*w.error);
  if (unread) *unread = std::move(w.unread);
  return group;
}

}  // namespace vx::io::svg
