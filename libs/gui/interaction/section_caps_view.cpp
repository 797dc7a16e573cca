/*
 * Projects the kept section outline into the view and paints fill, hatch and outline as one mesh,
 * added in that order so that the strokes lie over the fill. The finished mesh is stored on the
 * caps with a key made of the camera matrix, the rectangle and the colours; a later frame with an
 * equal key paints it again and skips the projection. Colours are mixed in linear light and
 * encoded to sRGB last.
 */
#include "gui/interaction/section_caps_view.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/interaction/interaction_state.hpp"
#include "app/interaction/section_caps.hpp"
#include "app/state/app_state.hpp"
#include "gui/kit/cap_fill.hpp"
#include "pennox/core/ui.hpp"
#include "render/camera_ops.hpp"
#include "render/draw_data.hpp"

namespace vx::gui::interaction {

namespace {

// The clamp keeps the rounded result within a byte. Linear 0.5 takes the power branch, gives about
// 0.735 and ends as 188.
std::uint8_t srgb_byte(float linear) {
  const float c = std::clamp(linear, 0.0f, 1.0f);
  const float s = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::lround(s * 255.0f));
}

// The factor darkens linear light before the encoding, so it is not a plain scale of the bytes.
pennox::Color srgb_colour(const render::Rgba& linear, float factor) {
  return {srgb_byte(linear[0] * factor), srgb_byte(linear[1] * factor), srgb_byte(linear[2] * factor), 255};
}

}  // namespace

CapColours cap_colours(const render::ViewColours& colours) {
  const render::Rgba model = render::theme_model_colours(colours).model;
  const render::Rgba accent = render::linear_rgba(colours.accent);
  render::Rgba mix{0, 0, 0, 1};
  for (int i = 0; i < 3; ++i) mix[i] = 0.45f * accent[i] + 0.55f * model[i];
  return {srgb_colour(mix, 1.0f), srgb_colour(mix, 0.45f), srgb_colour(mix, 0.3f)};
}

void draw_section_caps(const app::AppState& app, pennox::Ui& ui, pennox::Rect rect) {
  const app::SectionCaps* caps = app::drawable_caps(app);
  if (!caps) return;
  const CapColours colours = cap_colours(app.view_colours);
  const float aspect = rect.width() / std::max(rect.height(), 1.0f);
  const render::Matrix4f matrix = render::projection_matrix(app.viewport.camera, aspect);
  // The outline is not part of the key: a kept mesh holds only for the segments it was built from,
  // so new segments must come without it.
  std::vector<double> key(matrix.begin(), matrix.end());
  for (const float v : {rect.x0, rect.y0, rect.x1, rect.y1}) key.push_back(v);
  for (const pennox::Color c : {colours.fill, colours.hatch, colours.outline}) key.push_back(c.to_imgui());
  if (caps->mesh && caps->mesh_key == key) {
    kit::paint_fill_mesh(ui, *std::static_pointer_cast<const kit::FillMesh>(caps->mesh), rect);
    return;
  }
  const render::ScreenRect screen{rect.x0, rect.y0, rect.width(), rect.height()};
  std::vector<kit::ScreenSegment> segments;
  segments.reserve(caps->segments.size());
  for (const app::CapSegment& s : caps->segments) {
    const render::Point3f a{float(s[0][0]), float(s[0][1]), float(s[0][2])};
    const render::Point3f b{float(s[1][0]), float(s[1][1]), float(s[1][2])};
    if (const auto p = render::project_segment(app.viewport.camera, screen, a, b))
      segments.push_back({{p->first[0], p->first[1]}, {p->second[0], p->second[1]}});
  }
  auto mesh = std::make_shared<kit::FillMesh>();
  // Only what crosses the view: zoomed in, the outline may reach far beyond it.
  for (const kit::Trapezoid& t : kit::scanline_trapezoids(segments, kit::RowRange{rect.y0, rect.y1}))
    kit::add_trapezoid(*mesh, t, colours.fill);
  for (const kit::ScreenSegment& h : kit::hatch_segments(segments, 7.0, rect))
    kit::add_thick_segment(*mesh, h.a, h.b, 1.0f, colours.hatch);
  // Only strokes are dropped here. The fill and the hatch above take all the projected segments,
  // since the even-odd rule counts crossings, even of lines beyond the view's sides.
  for (const kit::ScreenSegment& s : segments) {
    if (std::max(s.a.x, s.b.x) < rect.x0 - 2 || std::min(s.a.x, s.b.x) > rect.x1 + 2 ||
        std::max(s.a.y, s.b.y) < rect.y0 - 2 || std::min(s.a.y, s.b.y) > rect.y1 + 2)
      continue;  // a stroke wholly outside the view shows nothing
    kit::add_thick_segment(*mesh, s.a, s.b, 1.5f, colours.outline);
  }
  kit::paint_fill_mesh(ui, *mesh, rect);
  caps->mesh_key = std::move(key);
  caps->mesh = std::move(mesh);
}

}  // namespace vx::gui::interaction
