/*
 * Turns a frame's pose into a flat list of screen shapes, then paints them. frame_marker_shapes
 * does the projection and needs no Ui, since text measuring comes in as a function;
 * draw_frame_marker supplies the font and the measuring and paints the shapes in list order. That
 * order decides what covers what: axes and letters first, then the origin dot, then the name.
 */
#include "gui/kit/frame_marker.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"

namespace vx::kit {

std::vector<pennox::Shape> frame_marker_shapes(const render::OrbitCamera& camera, const render::ScreenRect& view,
                                               const FramePose& pose, double axis_length, std::string_view name,
                                               bool highlighted, pennox::FontId font, const MarkerTextSize& text_size) {
  const theme::Palette& p = theme::active_palette();
  const auto f3 = [](const std::array<double, 3>& at) {
    return render::Point3f{static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])};
  };
  const auto v2 = [](render::Point2f at) { return pennox::Vec2{at[0], at[1]}; };
  const auto text = [&](pennox::Vec2 top_left, std::string_view words, pennox::Color colour) {
    const pennox::Vec2 size = text_size(font, words);
    pennox::Shape s;
    s.kind = pennox::ShapeKind::Text;
    s.font = font;
    s.text = std::string(words);
    s.rect = {top_left.x, top_left.y, top_left.x + size.x, top_left.y + size.y};
    s.color = colour;
    return s;
  };
  std::vector<pennox::Shape> out;
  // The most there can be: three axes, three letters, the dot's fill and outline, and the name.
  out.reserve(9);
  // A frame reaching behind the eye keeps what lies in front of it: each axis is cut at the near plane,
  // and a point behind the eye (the origin, an axis end) gets no dot, name or letter rather than a
  // mirrored one.
  const std::optional<render::Point2f> origin = render::visible_point(camera, view, f3(pose.origin));
  const float width = highlighted ? 2.5f : 1.6f;
  const std::array<std::array<double, 3>, 3> axes{pose.x, pose.y, pose.z};
  const std::array<pennox::Color, 3> colours{p.danger(), p.success(), p.accent()};
  constexpr std::array<std::string_view, 3> letters{"X", "Y", "Z"};
  for (std::size_t k = 0; k < 3; ++k) {
    std::array<double, 3> end{};
    // The end is worked out in double precision and narrowed to float only for the projection.
    for (int i = 0; i < 3; ++i) end[i] = pose.origin[i] + axis_length * axes[k][i];
    const auto seg = render::project_segment(camera, view, f3(pose.origin), f3(end));
    if (!seg) continue;
    const pennox::Vec2 a = v2(seg->first), e = v2(seg->second);
    out.push_back(pennox::Shape::segment(a, e, colours[k], width));
    // When the axis's end is not visible, the segment stops at the cut and not at that end, so a
    // letter there would mark the wrong place. The line already added stays.
    if (!render::visible_point(camera, view, f3(end))) continue;
    const float dx = e.x - a.x, dy = e.y - a.y;
    const float l = std::hypot(dx, dy);
    // An axis seen end on has no screen direction: its letter sits on its end, the origin.
    const pennox::Vec2 at = l > 0.0f ? pennox::Vec2{e.x + 8.0f * dx / l, e.y + 8.0f * dy / l} : e;
    // The letter is centred on a point 8 points beyond the end along the axis's screen direction.
    // From (100, 100) to (130, 140) the length is 50, so the centre is (134.8, 146.4).
    const pennox::Vec2 size = text_size(font, letters[k]);
    out.push_back(text({at.x - size.x / 2, at.y - size.y / 2}, letters[k], colours[k]));
  }
  // Tested only after the axes, because an axis can be partly in view while its origin is behind
  // the eye.
  if (!origin) return out;
  const pennox::Vec2 o = v2(*origin);
  const float r = highlighted ? 4.5f : 3.5f;
  const pennox::Color outline = highlighted ? p.accent() : p.text_secondary();
  const pennox::Rect dot{o.x - r, o.y - r, o.x + r, o.y + r};
  // The fill goes in after the axes to cover where they meet, and the outline after the fill so
  // that it is not painted over.
  out.push_back(pennox::Shape::filled(dot, p.window(), r));
  out.push_back(pennox::Shape::stroked(dot, outline, 1.5f, r));
  const pennox::Vec2 size = text_size(font, name);
  // Text is placed by its top-left corner, so the width is subtracted: with the origin at (200,
  // 100) and a name 40 wide, it starts at x 153, ends at 193 and has its top at 107.
  out.push_back(text({o.x - 7.0f - size.x, o.y + 7.0f}, name, outline));
  return out;
}

// The parameters stand in another order than in frame_marker_shapes: view before camera, and the
// axis length before the pose.
void draw_frame_marker(pennox::Ui& ui, const render::ScreenRect& view, const render::OrbitCamera& camera,
                       double axis_length, const FramePose& pose, std::string_view name,
                       bool highlighted) {
  const pennox::FontId font = widgets::font(ui, theme::PROPORTIONAL, 11.0f);
  const auto size = [&](pennox::FontId f, std::string_view t) { return ui.text_size(f, t); };
  for (pennox::Shape& s : frame_marker_shapes(camera, view, pose, axis_length, name, highlighted,
                                              font, size))
    ui.paint(std::move(s));
}

}  // namespace vx::kit
