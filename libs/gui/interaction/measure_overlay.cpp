/*
 * Turns measurements given in model space into lists of shapes in screen points, leaving the
 * painting to the caller. Both builders project the line's ends, then append the line, its dots
 * and a label box sized through the `measure` callback. The live builder can hand back its label's
 * box, which is what the pinned builder accepts in `clear_of`, so the live shapes have to be built
 * first for pinned labels to avoid them.
 */
#include "gui/interaction/measure_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "pennox/i18n/number.hpp"
#include "pennox/theme/theme.hpp"
#include "render/projection.hpp"

namespace vx::gui::interaction {
namespace {

using pennox::Rect;

// Narrowed to float for projection only; the distance shown is read from the report, not
// recomputed from these points.
render::Point3f point_of(const app::MeasurePoint& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

Vec2 vec(render::Point2f p) { return {p[0], p[1]}; }

// A square of side 2r with corner radius r, which makes a disc.
Shape dot(Vec2 c, float r, pennox::Color colour) { return Shape::filled({c.x - r, c.y - r, c.x + r, c.y + r}, colour, r); }

// The rectangle takes its extent from `size`, so pass the size measured for this same text and
// font.
Shape text_shape(Vec2 at, Vec2 size, std::string text, pennox::FontId font, pennox::Color colour) {
  Shape s;
  s.kind = pennox::ShapeKind::Text;
  s.rect = {at.x, at.y, at.x + size.x, at.y + size.y};
  s.color = colour;
  s.text = std::move(text);
  s.font = font;
  return s;
}

// The label box centred on `centre`: text size plus 10 × 6.
Rect label_rect(Vec2 centre, Vec2 size) {
  // A 40 × 12 text centred on (100, 50) gives x 75 to 125 and y 41 to 59. The padding is twice the
  // (5, 3) text offset in `label_box`; change both together to keep the text centred.
  return {centre.x - (size.x + 10.0f) / 2, centre.y - (size.y + 6.0f) / 2, centre.x + (size.x + 10.0f) / 2,
          centre.y + (size.y + 6.0f) / 2};
}

// The label box at `box`, the text at its top left plus (5, 3).
void label_box(std::vector<Shape>& out, const Rect& box, Vec2 size, const std::string& text, pennox::FontId font,
               pennox::Color ink, pennox::Color outline) {
  const theme::Palette& p = theme::active_palette();
  out.push_back(Shape::filled(box, p.window(), 4.0f));
  out.push_back(Shape::stroked(box, outline, 1.0f, 4.0f));
  out.push_back(text_shape({box.x0 + 5.0f, box.y0 + 3.0f}, size, text, font, ink));
}

}  // namespace

std::vector<Shape> measurement_shapes(const render::OrbitCamera& camera, const render::ScreenRect& rect,
                                      const app::MeasureReport& report, int decimals, const OverlayFonts& fonts,
                                      const MeasureText& measure, Rect* label) {
  std::vector<Shape> out;
  // Written as a negated comparison so that a NaN distance also returns here. On both early
  // returns `*label` is left untouched, so the caller must initialise it.
  if (!report.line || !(report.line->distance >= 1e-9)) return out;
  const auto seg = render::project_segment(camera, rect, point_of(report.line->a), point_of(report.line->b));
  if (!seg) return out;
  const theme::Palette& p = theme::active_palette();
  const Vec2 a = vec(seg->first), b = vec(seg->second);
  out.push_back(Shape::segment(a, b, p.accent(), 2.0f));
  // An end clipped at the near plane gets no dot: it is not the measured point.
  if (render::visible_point(camera, rect, point_of(report.line->a))) out.push_back(dot(a, 3.5f, p.accent()));
  if (render::visible_point(camera, rect, point_of(report.line->b))) out.push_back(dot(b, 3.5f, p.accent()));
  const std::string text = i18n::format_number(report.line->distance, decimals) + " mm";
  const Vec2 size = measure(fonts.mono, text);
  // The middle is taken between the projected ends, after any clipping, so the label sits halfway
  // along the line as drawn; under perspective the projected model-space middle would lie
  // elsewhere.
  const Rect box = label_rect({(a.x + b.x) / 2, (a.y + b.y) / 2}, size);
  label_box(out, box, size, text, fonts.mono, p.text(), p.accent());
  if (label) *label = box;
  return out;
}

std::vector<Shape> pinned_measure_shapes(const render::OrbitCamera& camera, const render::ScreenRect& rect,
                                         std::span<const app::PinnedMeasureView> views, const OverlayFonts& fonts,
                                         const MeasureText& measure, std::span<const Rect> clear_of) {
  std::vector<Shape> out;
  const theme::Palette& p = theme::active_palette();
  // The labels drawn so far: a pinned measure of the items measured now stands at the live label's place
  // (the same middle of the same line), and two pinned ones may share an anchor.
  std::vector<Rect> taken(clear_of.begin(), clear_of.end());
  for (const app::PinnedMeasureView& v : views) {
    if (!v.anchor || v.rows.empty()) continue;
    const auto anchor = render::visible_point(camera, rect, point_of(*v.anchor));
    bool drawn_line = false;
    // The dot at the anchor stands in for a missing or near-zero line only; a longer line that
    // fails to project gets no dot.
    if (v.line && v.line->distance > 1e-9) {
      if (auto seg = render::project_segment(camera, rect, point_of(v.line->a), point_of(v.line->b))) {
        out.push_back(Shape::segment(vec(seg->first), vec(seg->second), p.text_secondary(), 1.5f));
        if (render::visible_point(camera, rect, point_of(v.line->a))) out.push_back(dot(vec(seg->first), 3.0f, p.text_secondary()));
        if (render::visible_point(camera, rect, point_of(v.line->b))) out.push_back(dot(vec(seg->second), 3.0f, p.text_secondary()));
        drawn_line = true;
      }
    } else if (anchor) {
      out.push_back(dot(vec(*anchor), 3.0f, p.text_secondary()));
    }
    // The line may be visible while its anchor is not; it then stays without a label.
    if (!anchor) continue;
    std::string text;
    // A lone value beside its drawn line needs no row label: "M1 : 12 mm". Without the line it
    // reads "M1 - Angle : 90", and several rows go one per line under the name.
    if (v.rows.size() == 1 && drawn_line) {
      text = v.name + " : " + v.rows[0].second;
    } else if (v.rows.size() == 1) {
      text = v.name + " - " + v.rows[0].first + " : " + v.rows[0].second;
    } else {
      text = v.name;
      for (const auto& [label, value] : v.rows) text += "\n" + label + " : " + value;
    }
    Vec2 centre = vec(*anchor);
    const Vec2 size = measure(fonts.label, text);
    // Lifts the box off the dot: a text 12 high moves up 16, and with a half-height of 9 the box
    // ends 7 points above the anchor.
    if (v.rows.size() == 1 && !drawn_line) centre.y -= size.y / 2 + 10.0f;
    // Set under whatever label it would cover, 4 points clear, rather than drawn over it.
    Rect box = label_rect(centre, size);
    // A box at y 41 to 59 over one at 45 to 63 moves down 63 + 4 - 41 = 26, to 67 to 85. Moves
    // only go down, so no label is met twice and `taken.size()` moves are enough.
    for (std::size_t moved = 0; moved <= taken.size(); ++moved) {
      const auto under = std::ranges::find_if(taken, [&](const Rect& t) { return !box.intersect(t).empty(); });
      if (under == taken.end()) break;
      const float down = under->y1 + 4.0f - box.y0;
      box.y0 += down, box.y1 += down;
    }
    label_box(out, box, size, text, fonts.label, p.text(), p.border());
    // Later views give way to this box, so the order of `views` decides which label keeps its
    // place.
    taken.push_back(box);
  }
  return out;
}

}  // namespace vx::gui::interaction
