/*
 * Flattens the glyph contours that text_curves lays out into plain point lists. Each contour is
 * walked segment by segment, the segment is sampled under the given tolerance policy, and the
 * parts are joined in order. Both public overloads share one template, so they differ only in how
 * finely curves are refined.
 */
#include "sketch/polylines/sketch_outline.hpp"

#include <algorithm>
#include <numbers>

#include "sketch/polylines/curve_polylines.hpp"
#include "sketch/geometry/curve_resolve.hpp"
#include "sketch/geometry/ellipse.hpp"

namespace vx::sketch {

namespace {

namespace kt = kernel::traits;

kt::Point2 to_point(DVec2 p) { return {p.x, p.y}; }

// Straight segments give their two ends; curved ones start from four spans, refined to the policy.
template <class Policy>
Polyline2 glyph_segment_fine(const OutlineSegment& segment, const Policy& policy) {
  if (const auto* l = std::get_if<outline::Line>(&segment)) return {to_point(l->start), to_point(l->end)};
  if (const auto* q = std::get_if<outline::Quad>(&segment))
    return kt::sample_quadratic_bezier_fine(to_point(q->start), to_point(q->control), to_point(q->end), 0.0, 1.0, 4,
                                            policy);
  // Cubic is the only alternative left here; a new segment type would make this get throw.
  const auto& c = std::get<outline::Cubic>(segment);
  return kt::sample_cubic_bezier_fine(to_point(c.start), to_point(c.control1), to_point(c.control2), to_point(c.end),
                                      0.0, 1.0, 4, policy);
}

template <class Policy>
std::vector<Polyline2> text_contours(const Sketch& s, std::size_t text, const Policy& policy) {
  std::vector<Polyline2> out;
  for (const OutlineContour& contour : text_curves(s, text)) {
    Polyline2 line;
    for (const OutlineSegment& segment : contour) {
      const Polyline2 part = glyph_segment_fine(segment, policy);
      // Neighbouring parts each bring their own end points, so a shared joint appears twice: two
      // joined lines give four points, not three.
      line.insert(line.end(), part.begin(), part.end());
    }
    // Drops a contour without segments, which would leave nothing to draw.
    if (line.size() > 1) out.push_back(std::move(line));
  }
  return out;
}

}  // namespace

std::vector<Polyline2> text_outline_polylines(const Sketch& s, std::size_t text, const kernel::traits::FixedTolerance& policy) {
  return text_contours(s, text, policy);
}

std::vector<Polyline2> text_outline_polylines(const Sketch& s, std::size_t text, const kernel::traits::ViewTolerance& policy) {
  return text_contours(s, text, policy);
}

}  // namespace vx::sketch
