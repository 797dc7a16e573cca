/*
 * Reads tool arguments out of JSON into typed values and words the errors, in French or English,
 * for those that do not fit. The readers that take a key go through arg_value, for which a missing
 * key and a null are the same; after that, those returning an optional treat a wrong type as
 * absent, while those returning Read mostly report it. Sketch element names are resolved against
 * the sketch at hand by resolve_ref, which parse_sketch_ref wraps with an error. The rest merges
 * JSON patches and finds the face or edge nearest to a point with the small vector helpers.
 */
#include "tools/args.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "expr/chars.hpp"
#include "pennox/i18n/text.hpp"
#include "persist/record_words.hpp"
#include "record/printer.hpp"
#include "record/record.hpp"
#include "tessellate/display_mesh.hpp"

VX_ENUM(vx::tools::SketchItemRef, VX_NEWTYPE(vx::tools::item_ref::Point, value),
        VX_NEWTYPE(vx::tools::item_ref::Line, value), VX_NEWTYPE(vx::tools::item_ref::Circle, value),
        VX_NEWTYPE(vx::tools::item_ref::Arc, value), VX_NEWTYPE(vx::tools::item_ref::Spline, value))

namespace vx::tools {
namespace {

using record::Kind;
using record::kind_of;

// 2^32, the first value that no longer fits the 32-bit ids.
constexpr std::uint64_t kIdLimit = 4294967296ull;

std::string labelled(std::string_view fr, std::string_view en, std::string_view detail) {
  std::string out(i18n::ui(fr, en));
  out += " : ";
  out += detail;
  return out;
}

std::string invalid_feature_id(const Json& v) {
  return labelled("identifiant de fonction invalide", "invalid feature id", compact(v));
}

// 3, -3 and 3.5 all count; the string "3" and booleans do not.
bool is_number(const Json& v) {
  Kind k = kind_of(v);
  return k == Kind::Unsigned || k == Kind::Signed || k == Kind::Float;
}

double number_of(const Json& v) { return v.get<double>(); }

// A non-negative integer below 2^32, as the id readers take them.
std::optional<std::uint32_t> small_unsigned(const Json& v) {
  // Only the unsigned kind passes: -1 and 3.0 are refused, the latter being a float even though it
  // is whole.
  if (kind_of(v) != Kind::Unsigned) return std::nullopt;
  std::uint64_t n = v.get<std::uint64_t>();
  // Compared at 64 bits, before the cast below could cut the value down to a different,
  // valid-looking id.
  if (n >= kIdLimit) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Decimal digits with an optional leading '+', below `limit`.
std::optional<std::uint64_t> parse_index(std::string_view text, std::uint64_t limit) {
  // One sign at most: in "++3" the second '+' fails the digit test. A lone "+" is left empty and
  // refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps n small before the next multiplication, so a long text
    // cannot overflow it. With limit 12, "12" goes 1, 12 and is refused, while "007" gives 7. A
    // limit of 0 refuses everything.
    if (n >= limit) return std::nullopt;
  }
  return n;
}

// The point the sketch's first ArcEndpoint constraint on that arc end ties to it.
std::optional<std::uint64_t> first_arc_end_point(const sketch::Sketch& s, std::uint64_t arc, sketch::ArcEnd end) {
  // Lines hold their end points themselves, but an arc's ends are found through constraints. If
  // several tie the same end, the first in the list decides; if none does, the end has no name.
  for (const auto& c : s.constraints)
    if (const auto* e = std::get_if<sketch::kind::ArcEndpoint>(&c); e && e->a.index == arc && e->end == end)
      return e->p.index;
  return std::nullopt;
}

std::optional<SketchItemRef> resolve_ref(const sketch::Sketch& s, std::string_view name) {
  if (name == "origin") return item_ref::Point{s.origin.index};
  if (name == "x_axis") return item_ref::Line{s.axes.first.index};
  if (name == "y_axis") return item_ref::Line{s.axes.second.index};
  std::string_view head = name;
  // Optional, to tell "L2" from "L2.": the second has an empty suffix, which matches no point and
  // is refused.
  std::optional<std::string_view> suffix;
  if (auto dot = name.find('.'); dot != std::string_view::npos) {
    head = name.substr(0, dot);
    suffix = name.substr(dot + 1);
  }
  if (head.empty()) return std::nullopt;
  // Folds an ASCII capital to lower case ('P' 0x50 becomes 0x70), so "p3" and "P3" are the same.
  // The suffix and the three fixed names are compared exactly.
  char letter = static_cast<char>(head.front() | 0x20);
  // The number of elements of the chosen kind bounds the index, so the lookups further down stay
  // inside their lists. A letter without digits fails in parse_index.
  std::uint64_t count = 0;
  switch (letter) {
    case 'p': count = s.points.size(); break;
    case 'l': count = s.lines.size(); break;
    case 'c': count = s.circles.size(); break;
    case 'a': count = s.arcs.size(); break;
    case 's': count = s.splines.size(); break;
    default: return std::nullopt;
  }
  auto index = parse_index(head.substr(1), count);
  if (!index) return std::nullopt;
  std::uint64_t i = *index;
  if (!suffix) {
    switch (letter) {
      case 'p': return item_ref::Point{i};
      case 'l': return item_ref::Line{i};
      case 'c': return item_ref::Circle{i};
      case 'a': return item_ref::Arc{i};
      default: return item_ref::Spline{i};
    }
  }
  std::string_view sfx = *suffix;
  switch (letter) {
    case 'l':
      if (sfx == "start") return item_ref::Point{s.lines[i].a.index};
      if (sfx == "end") return item_ref::Point{s.lines[i].b.index};
      return std::nullopt;
    case 'c':
      if (sfx == "center") return item_ref::Point{s.circles[i].center.index};
      return std::nullopt;
    case 'a': {
      if (sfx == "center") return item_ref::Point{s.arcs[i].center.index};
      std::optional<std::uint64_t> p;
      if (sfx == "start") p = first_arc_end_point(s, i, sketch::ArcEnd::Start);
      if (sfx == "end") p = first_arc_end_point(s, i, sketch::ArcEnd::End);
      if (p) return item_ref::Point{*p};
      return std::nullopt;
    }
    case 's': {
      const auto& pts = s.splines[i].points;
      // Tested before front and back, which need at least one point.
      if (pts.empty()) return std::nullopt;
      if (sfx == "start") return item_ref::Point{pts.front().index};
      if (sfx == "end") return item_ref::Point{pts.back().index};
      return std::nullopt;
    }
    // Points end here: they have no named parts, so "P3.start" is refused.
    default: return std::nullopt;
  }
}

double dot3(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 sub3(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross3(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double length3(const Vec3& a) { return std::sqrt(dot3(a, a)); }

// Projects p on the line through a and b, then clamps to the segment. For a = (0,0,0), b =
// (10,0,0) and p = (13,4,0), t is 1.3, clamped to 1, and the distance is measured to b: 5.
double segment_distance(const Vec3& p, const Vec3& a, const Vec3& b) {
  Vec3 d = sub3(b, a);
  double dd = dot3(d, d);
  double t = 0.0;
  // When a and b coincide dd is 0 and t stays 0, which avoids the division and measures to a.
  if (dd > 0.0) t = std::clamp(dot3(sub3(p, a), d) / dd, 0.0, 1.0);
  Vec3 q{a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
  return length3(sub3(p, q));
}

// Above the triangle the distance is the height over its plane; elsewhere it is that to the
// nearest side. With corners (0,0,0), (4,0,0), (0,4,0), the point (1,1,3) gives 3, and (-3,1,4)
// gives 5, measured to (0,1,0).
double triangle_distance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  Vec3 n = cross3(sub3(b, a), sub3(c, a));
  double len = length3(n);
  // A triangle without area has no normal to divide by, and is measured by its sides alone.
  if (len > 0.0) {
    Vec3 u{n[0] / len, n[1] / len, n[2] / len};
    double h = dot3(sub3(p, a), u);
    Vec3 q{p[0] - h * u[0], p[1] - h * u[1], p[2] - h * u[2]};
    // q, the foot of the perpendicular, has to lie on the inner side of all three edges. The
    // normal comes from the same corner order, so the signs hold for either winding; a point
    // exactly on an edge counts as inside.
    bool inside = dot3(cross3(sub3(b, a), sub3(q, a)), u) >= 0.0 && dot3(cross3(sub3(c, b), sub3(q, b)), u) >= 0.0 &&
                  dot3(cross3(sub3(a, c), sub3(q, c)), u) >= 0.0;
    if (inside) return std::abs(h);
  }
  return std::min({segment_distance(p, a, b), segment_distance(p, b, c), segment_distance(p, c, a)});
}

// The total order of doubles: a NaN ranks above every number.
bool strictly_less(double a, double b) {
  // A plain a < b is false whenever b is NaN, so a NaN kept as the best distance could never be
  // replaced.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace

std::string compact(const Json& v) { return record::to_compact(v); }

std::string missing_argument_error(std::string_view name) {
  return labelled("argument manquant", "missing argument", name);
}

std::string refused_record_error(std::string_view argument, const record::Error& error) {
  const std::string words(persist::record_error_words(error.message, error.path).ui());
  // An empty argument name leaves out the prefix instead of starting the message with " : ".
  return argument.empty() ? words : std::string(argument) + " : " + words;
}

// The result is the error: none means that the name can be used.
std::optional<std::string> blank_name_error(std::string_view name) {
  // An ideographic space (U+3000), a zero-width space or a Hangul filler names nothing more than "   "
  // does: each shows as blank.
  if (expr::detail::has_visible_char(name)) return std::nullopt;
  return std::string(i18n::ui("name : un nom ne peut pas etre vide", "name: a name cannot be empty"));
}

// The pointer leads into `args` itself, so it holds only as long as `args` lives and is not
// changed.
const Json* arg_value(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

// A value of another type reads as absent, so the caller cannot tell {"name": 3} from a missing
// name. arg_bool does the same.
std::optional<std::string> arg_str(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> arg_bool(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

// Has three outcomes: missing or null is an empty optional, a number is its value, anything else
// is an error. {"x": "3"} is thus refused, not ignored.
Read<std::optional<double>> arg_number(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v) return std::optional<double>();
  if (!is_number(*v))
    return std::unexpected(std::string(key) + " : " + std::string(i18n::ui("nombre attendu", "number expected")));
  return std::optional<double>(number_of(*v));
}

// Unlike arg_point3, takes a null pointer as an error: the point is required, with exactly two
// numbers.
Read<sketch::DVec2> arg_point2(const Json* value, std::string_view name) {
  if (value && value->is_array() && value->size() == 2 && is_number((*value)[0]) && is_number((*value)[1]))
    return sketch::DVec2{number_of((*value)[0]), number_of((*value)[1])};
  return std::unexpected(std::string(name) + std::string(i18n::ui(" : [x, y] attendu", " : [x, y] expected")));
}

Read<double> arg_required_number(const Json& args, std::string_view key) {
  auto v = arg_number(args, key);
  if (!v) return std::unexpected(v.error());
  // v is the read, *v the optional inside it and **v the number; an absent value turns into an
  // error only here.
  if (!*v) return std::unexpected(missing_argument_error(key));
  return **v;
}

std::optional<Vec3> arg_near_point(const Json& args) {
  const Json* v = arg_value(args, "near");
  // Entries past the third are ignored, and a malformed point counts as none, where arg_point3
  // would report it.
  if (!v || !v->is_array() || v->size() < 3) return std::nullopt;
  Vec3 p{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!is_number((*v)[i])) return std::nullopt;
    p[i] = number_of((*v)[i]);
  }
  return p;
}

// Takes 7, "7", "f7" and "F7" alike. Every leading f is dropped, so "ff7" reads as 7 too.
Read<doc::FeatureId> parse_feature_id(const Json& value) {
  if (auto n = small_unsigned(value)) return doc::FeatureId{*n};
  if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    while (!text.empty() && (text.front() == 'f' || text.front() == 'F')) text.remove_prefix(1);
    // The limit keeps the number below 2^32, so the cast loses nothing.
    if (auto n = parse_index(text, kIdLimit)) return doc::FeatureId{static_cast<std::uint32_t>(*n)};
  }
  return std::unexpected(invalid_feature_id(value));
}

Read<doc::FeatureId> arg_feature_id(const Json& args, std::string_view key) {
  const Json* v = arg_value(args, key);
  if (!v) return std::unexpected(missing_argument_error(key));
  return parse_feature_id(*v);
}

Read<doc::BooleanOp> arg_boolean_op(const Json& args, doc::BooleanOp fallback) {
  const Json* v = arg_value(args, "operation");
  // Only an absent or non-string value takes the fallback; an unknown word is an error, so that a
  // typing mistake does not silently run a different operation.
  if (!v || !v->is_string()) return fallback;
  const std::string& w = v->get_ref<const std::string&>();
  if (w == "join" || w == "union") return doc::BooleanOp::Union;
  if (w == "cut" || w == "difference") return doc::BooleanOp::Difference;
  if (w == "intersect" || w == "intersection") return doc::BooleanOp::Intersection;
  if (w == "new" || w == "new_body") return doc::BooleanOp::NewBody;
  return std::unexpected(std::string(i18n::ui("operation inconnue : ", "unknown operation : ")) + w);
}

Read<std::optional<Vec3>> arg_point3(const Json* value, std::string_view name) {
  // Null is checked here as well, because the value may come straight from a caller without
  // passing through arg_value.
  if (!value || value->is_null()) return std::optional<Vec3>();
  if (value->is_array() && value->size() == 3) {
    Vec3 p{};
    // Stops at the first entry that is not a number; the partly filled point is then dropped for
    // the error.
    bool ok = true;
    for (std::size_t i = 0; i < 3 && ok; ++i) {
      ok = is_number((*value)[i]);
      if (ok) p[i] = number_of((*value)[i]);
    }
    if (ok) return std::optional<Vec3>(p);
  }
  return std::unexpected(std::string(name) + std::string(i18n::ui(" : [x, y, z] attendu", " : [x, y, z] expected")));
}

// Takes one id or an array of them. The first bad entry fails the whole list and is quoted in the
// error; an empty array gives an empty list, and repeated ids are kept.
Read<std::vector<doc::ComponentId>> parse_number_list(const Json* value) {
  auto bad = [](const Json& v) {
    return std::unexpected(std::string(i18n::ui("identifiant de composant invalide : ", "invalid component id : ")) +
                           compact(v));
  };
  std::vector<doc::ComponentId> out;
  // With no value at all the error quotes null.
  if (!value) return bad(Json());
  if (value->is_array()) {
    for (const Json& e : *value) {
      auto n = small_unsigned(e);
      if (!n) return bad(e);
      out.push_back({*n});
    }
    return out;
  }
  if (auto n = small_unsigned(*value)) return std::vector<doc::ComponentId>{{*n}};
  return bad(*value);
}

std::string sketch_refs_text(std::span<const SketchItemRef> refs) {
  return record::text_form(std::vector<SketchItemRef>(refs.begin(), refs.end()));
}

std::string sketch_ref_text(const SketchItemRef& ref) { return record::text_form(ref); }

Read<SketchItemRef> parse_sketch_ref(const sketch::Sketch& sketch, std::string_view name) {
  if (auto r = resolve_ref(sketch, name)) return *r;
  return std::unexpected(std::string(i18n::ui("element d'esquisse introuvable : ", "sketch element not found : ")) +
                         std::string(name));
}

Read<std::vector<SketchItemRef>> parse_sketch_refs(const sketch::Sketch& sketch, const Json* value) {
  if (!value || !value->is_array())
    return std::unexpected(
        std::string(i18n::ui("items : liste de noms d'elements attendue (P3, L2, C0, A1, L2.start\u2026)",
                             "items : list of element names expected (P3, L2, C0, A1, L2.start\u2026)")));
  // Keeps the order and any repeats of the input; the first name that fails ends the reading with
  // its error.
  std::vector<SketchItemRef> out;
  for (const Json& e : *value) {
    if (!e.is_string())
      return std::unexpected(std::string(i18n::ui("nom d'element attendu : ", "element name expected : ")) +
                             compact(e));
    auto r = parse_sketch_ref(sketch, e.get_ref<const std::string&>());
    if (!r) return std::unexpected(r.error());
    out.push_back(*r);
  }
  return out;
}

// Applies the patch in place, key by key: {"a": 1, "b": 2} with {"b": 3} becomes {"a": 1, "b": 3}.
// Keys that the patch does not mention stay.
void merge_json_patch(Json& target, const Json& patch) {
  // Arrays and plain values are replaced whole. A null in the patch is written as null and does
  // not remove the key.
  if (!target.is_object() || !patch.is_object()) {
    target = patch;
    return;
  }
  // Two one-key objects with different keys are taken as two alternatives of one choice: {"Line":
  // 1} patched with {"Arc": 2} becomes {"Arc": 2}, where a merge would leave both keys. The same
  // holds for any object that happens to have a single key.
  if (target.size() == 1 && patch.size() == 1 && target.begin().key() != patch.begin().key()) {
    target = patch;
    return;
  }
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    auto found = target.find(it.key());
    if (found != target.end()) merge_json_patch(*found, it.value());
    else target[it.key()] = it.value();
  }
}

std::optional<std::uint32_t> nearest_face(const tessellate::DisplayMesh& mesh, Vec3 point) {
  // Three indices make a triangle and each has one face number. The shorter list decides: 7
  // indices with 3 face numbers give 2 triangles, and the odd index is ignored.
  std::size_t count = std::min(mesh.triangles.size() / 3, mesh.triangle_faces.size());
  std::optional<std::uint32_t> best;
  double best_d = std::numeric_limits<double>::infinity();
  auto at = [&](std::uint32_t i) {
    const auto& p = mesh.positions[i];
    return Vec3{p[0], p[1], p[2]};
  };
  for (std::size_t t = 0; t < count; ++t) {
    std::uint32_t i0 = mesh.triangles[3 * t], i1 = mesh.triangles[3 * t + 1], i2 = mesh.triangles[3 * t + 2];
    // A triangle that refers to a missing position is passed over, since `at` does not check its
    // index.
    if (i0 >= mesh.positions.size() || i1 >= mesh.positions.size() || i2 >= mesh.positions.size()) continue;
    double d = triangle_distance(point, at(i0), at(i1), at(i2));
    // The first usable triangle is taken whatever its distance, even NaN; after that only a
    // strictly smaller one replaces it, so on a tie the earlier triangle stays.
    if (!best || strictly_less(d, best_d)) {
      // The answer is the face the triangle belongs to, not the triangle's own index.
      best = mesh.triangle_faces[t];
      best_d = d;
    }
  }
  return best;
}

std::optional<std::size_t> nearest_edge(std::span<const DisplayEdge> edges, Vec3 point) {
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const DisplayEdge& e = edges[i];
    // Passed-over edges still count in i, so the result indexes the full list as the caller gave
    // it.
    if (e.skipped || e.points.empty()) continue;
    // Distances that are NaN never replace this, so an edge with no usable distance ranks last but
    // can still be the answer when no other does better.
    double d = std::numeric_limits<double>::infinity();
    // A single point forms no segment, and the loop below would leave it unmeasured.
    if (e.points.size() == 1) {
      double s = length3(sub3(point, e.points[0]));
      if (!std::isnan(s)) d = s;
    }
    for (std::size_t k = 0; k + 1 < e.points.size(); ++k) {
      double s = segment_distance(point, e.points[k], e.points[k + 1]);
      if (!std::isnan(s) && s < d) d = s;
    }
    // The !best test lets the first edge in, so the initial 0.0 of best_d is never compared.
    if (!best || strictly_less(d, best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

}  // namespace vx::tools
