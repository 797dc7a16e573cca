/*
 * Turns the bytes of an SVG document into a DrawingImport. The bytes are first parsed into a tree
 * of groups and paths, which is walked recursively while each visible path appends its curves to
 * one shared output. Only after the walk are the curves mirrored and the millimetre factor set, so
 * the walk itself works with y downwards. A parse failure ends the read with its text, while
 * passed-over elements only add a note.
 */
#include "io/drawing/svg_reader.hpp"

#include <cmath>

#include <fmt/format.h>

#include "io/drawing/svg_document.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::io {

namespace {

namespace pc = kernel::traits::profile;

void path_curves(const svg::Path& path, std::uint32_t layer, DrawingImport& out) {
  Point2 c{}, s{};
  const auto map = [&](Point2 p) { return path.transform.apply(p); };
  for (const svg::Segment& segment : path.segments) {
    if (const auto* m = std::get_if<svg::seg::Move>(&segment)) {
      // c is the current point and s the start of the subpath, both already transformed.
      s = c = map(m->p);
    } else if (const auto* l = std::get_if<svg::seg::Line>(&segment)) {
      const Point2 p = map(l->p);
      if (p.x != c.x || p.y != c.y) out.curves.emplace_back(layer, pc::Line{c, p});
      c = p;
    } else if (const auto* q = std::get_if<svg::seg::Quad>(&segment)) {
      const Point2 p1 = map(q->p1), p2 = map(q->p2);
      // An affine map of the control points gives the mapped curve exactly, so nothing is
      // flattened; equal weights keep the Bézier non-rational.
      out.curves.emplace_back(layer, pc::Bezier{{c, p1, p2}, {1, 1, 1}});
      c = p2;
    } else if (const auto* k = std::get_if<svg::seg::Cubic>(&segment)) {
      const Point2 p1 = map(k->p1), p2 = map(k->p2), p3 = map(k->p3);
      out.curves.emplace_back(layer, pc::Bezier{{c, p1, p2, p3}, {1, 1, 1, 1}});
      c = p3;
    } else {
      // A path that is already back at its start, give or take rounding, gets no tiny closing
      // line.
      if (std::hypot(c.x - s.x, c.y - s.y) > 1e-9) out.curves.emplace_back(layer, pc::Line{c, s});
      c = s;
    }
  }
}

// The layer of a path is the id of its outermost ancestor group that has one.
void collect_svg_group(const svg::Group& group, const std::string& layer, DrawingImport& out) {
  for (const svg::Node& node : group.children) {
    if (const auto* g = std::get_if<svg::Group>(&node.value)) {
      collect_svg_group(*g, layer.empty() ? g->id : layer, out);
      continue;
    }
    const auto& path = std::get<svg::Path>(node.value);
    if (!path.visible) continue;
    path_curves(path, layer_index(out.layers, layer), out);
  }
}

void mirror_y(ProfileCurve& curve) {
  const auto flip = [](Point2& p) { p.y = -p.y; };
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        // Other curve kinds pass unchanged; path_curves makes only these two.
        if constexpr (std::is_same_v<T, pc::Line>) {
          flip(c.start);
          flip(c.end);
        } else if constexpr (std::is_same_v<T, pc::Bezier>) {
          for (Point2& p : c.points) flip(p);
        }
      },
      curve);
}

}  // namespace

std::expected<DrawingImport, std::string> read_svg_drawing(std::string_view bytes) {
  svg::Unread unread;
  auto document = svg::parse_svg_document(bytes, &unread);
  if (!document) return std::unexpected(std::string(i18n::model("SVG illisible : ", "unreadable SVG: ")) + document.error());
  DrawingImport out;
  // The root's own id is not looked at, so paths outside any named group go to the layer with the
  // empty name.
  collect_svg_group(*document, "", out);
  if (unread.uses > 0)
    out.unread = fmt::format(fmt::runtime(i18n::model("les elements use ne sont pas lus ({}, {} en tout)",
                                                      "use elements are not read ({}, {} in all)")),
                             unread.first_use, unread.uses);
  if (unread.passed > 0) {
    if (!out.unread.empty()) out.unread += "; ";
    out.unread += fmt::format(fmt::runtime(i18n::model("des elements sans courbe sont passes ({}, {} en tout)",
                                                       "elements that make no curve are passed over ({}, {} in all)")),
                              unread.first_passed, unread.passed);
  }
  for (auto& [layer, curve] : out.curves) mirror_y(curve);  // SVG's y points down
  // 96 user units make an inch of 25.4 mm, so a length of 48 stands for 12.7 mm.
  out.unit_to_mm = 25.4 / 96.0;
  return out;
}

}  // namespace vx::io
