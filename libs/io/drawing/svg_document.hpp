#pragma once
// A small SVG document reader: groups with their ids, and every drawn shape (path, rect, circle,
// ellipse, line, polyline, polygon) as a path of move, line, quadratic, cubic and close segments with
// its absolute transform (the root viewBox included) and its visibility. Texts, images, references
// (use) and everything that is not rendered by itself (defs, clip paths, markers, ...) are left out.
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kernel/traits/curves.hpp"

namespace vx::io::svg {

using kernel::traits::Point2;

struct Transform {  // x' = a x + c y + e, y' = b x + d y + f
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Point2 apply(Point2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Transform then(const Transform& inner) const;  // this ∘ inner: inner applied first
  bool operator==(const Transform&) const = default;
};

namespace seg {
struct Move { Point2 p; };
struct Line { Point2 p; };
struct Quad { Point2 p1, p2; };
struct Cubic { Point2 p1, p2, p3; };
struct Close {};
}  // namespace seg
using Segment = std::variant<seg::Move, seg::Line, seg::Quad, seg::Cubic, seg::Close>;

struct Path {
  bool visible = true;
  Transform transform;  // from the path's own coordinates to the document's user units
  std::vector<Segment> segments;
};

struct Node;
struct Group {
  std::string id;
  std::vector<Node> children;
};
struct Node {
  std::variant<Group, Path> value;
};

// Groups deeper than this are refused rather than walked.
inline constexpr int max_group_depth = 256;

// What the reader passes over that draws by reference: the use elements, the first one named (model
// language), empty when there is none.
struct Unread {
  std::size_t uses = 0;
  std::string first_use;
  // Shapes whose sizes draw nothing (a width or radius not positive): the first with its line and why.
  std::size_t passed = 0;
  std::string first_passed;
};

// The root svg element as a group; an error text (model language) when the bytes are not an SVG
// document, exceed the limits, or give a shape a number that is not finite ("NaN", "Infinity").
std::expected<Group, std::string> parse_svg_document(std::string_view bytes, Unread* unread = nullptr);

// Path data ("d"), up to its first error, as the standard asks.
std::vector<Segment> parse_path_data(std::string_view d);

// A transform list ("translate(10) rotate(30 5 5)"); the identity when it does not read.
Transform parse_transform(std::string_view text);

}  // namespace vx::io::svg
