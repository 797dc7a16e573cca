/*
 * Turns a part's construction planes, points, axes, frames and picked path into screen shapes and
 * paints them over a view. construction_overlay_shapes does the projecting and depends on its
 * arguments alone; paint_construction_geometry calls it when something it was made from has
 * changed, and otherwise paints the kept shapes again. The kept shapes live in the context's
 * memory under the area's id. The planes' fills are held apart from the other shapes because they
 * are painted first, under the lines and names.
 */
#include "gui/dialogs/construction_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/state/app_state.hpp"
#include "gui/dialogs/face_tint.hpp"
#include "app/selection/selection.hpp"
#include "gui/kit/frame_marker.hpp"
#include "pennox/core/context.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/draw.hpp"
#include "render/projection.hpp"

namespace vx::gui::dialogs {

namespace {

using pennox::Color;
using pennox::Shape;
using pennox::Vec2;

render::Point3f f3(const app::OverlayVec& p) { return {float(p[0]), float(p[1]), float(p[2])}; }
Vec2 v2(render::Point2f p) { return {p[0], p[1]}; }

// The text starts at `top_left`. Without a measure function its box has no width or height, but
// the shape is still made.
Shape text_at(const ConstructionLook& look, Vec2 top_left, std::string_view words, Color colour) {
  const Vec2 size = look.measure ? look.measure(look.font, words) : Vec2{};
  Shape s;
  s.kind = pennox::ShapeKind::Text;
  s.font = look.font;
  s.text = std::string(words);
  s.rect = {top_left.x, top_left.y, top_left.x + size.x, top_left.y + size.y};
  s.color = colour;
  return s;
}

// Plain leaves the switch and takes the colour after it, as would a value outside the enumeration.
Color tone_colour(const ConstructionLook& look, app::OverlayTone tone) {
  switch (tone) {
    case app::OverlayTone::Selected: return look.selected;
    case app::OverlayTone::Hovered: return kConstructionOrange;
    case app::OverlayTone::Plain: break;
  }
  return look.plain;
}

// Cuts the quad into trapezoids between the rows of the view, so a plane reaching far above or
// below it adds no rows there. The modulo closes the outline: side 3 runs from corner 3 back to
// corner 0.
void fill_quad(kit::FillMesh& mesh, const std::array<Vec2, 4>& q, Color colour, const render::ScreenRect& view) {
  std::vector<kit::ScreenSegment> sides;
  for (std::size_t k = 0; k < 4; ++k) sides.push_back({q[k], q[(k + 1) % 4]});
  for (const kit::Trapezoid& t : kit::scanline_trapezoids(sides, kit::RowRange{view.y, view.y + view.height}))
    kit::add_trapezoid(mesh, t, colour);
}

// The shapes last made for one view and all they were made from: a still view paints them again without
// projecting, cutting and filling its planes anew each frame. Each text measured while they were made is
// measured again before they are reused, so a font, size, density or language change makes them afresh.
struct KeptConstruction {
  struct Measured {
    pennox::FontId font;
    std::string text;
    Vec2 size;
  };
  // False until shapes are first made, so default values that happen to match are not taken for a
  // result.
  bool made = false;
  app::ConstructionScene scene;
  render::OrbitCamera camera;
  render::ScreenRect screen;
  Color selected, plain;
  pennox::FontId font;
  double frame_axis = 0.0;
  std::vector<Measured> measures;
  ConstructionShapes shapes;

  // The tests run from cheap to costly: the scene is compared after the plain values, and the
  // texts are measured again when all else agrees.
  bool same(const app::ConstructionScene& s, const render::OrbitCamera& c, const render::ScreenRect& r,
            const ConstructionLook& look, pennox::Ui& ui) const {
    return made && camera == c && screen == r && selected == look.selected && plain == look.plain &&
           font == look.font && frame_axis == look.frame_axis && scene == s &&
           std::ranges::all_of(measures, [&ui](const Measured& m) { return ui.text_size(m.font, m.text) == m.size; });
  }
};

}  // namespace

// The order of the loops is the order of painting: planes, points, axes, frames and then the path,
// which lies on top.
ConstructionShapes construction_overlay_shapes(const app::ConstructionScene& scene, const render::OrbitCamera& camera,
                                               const render::ScreenRect& view, const ConstructionLook& look) {
  ConstructionShapes out;
  const Color dim{168, 98, 22, 179};
  for (const app::OverlayPlane& plane : scene.planes) {
    std::array<Vec2, 4> q{};
    bool shown = true;
    for (std::size_t k = 0; k < 4 && shown; ++k) {
      const auto s = render::visible_point(camera, view, f3(plane.corners[k]));
      shown = s.has_value();
      if (s) q[k] = v2(*s);
    }
    // One corner that cannot be projected drops the whole plane, outline and name included; its
    // place in `q` would otherwise still be the point (0, 0).
    if (!shown) continue;
    fill_quad(out.fills, q, translucent(kConstructionOrange, plane.highlighted ? 0.2f : 0.1f), view);
    const Color stroke = plane.highlighted ? kConstructionOrange : dim;
    const float width = plane.highlighted ? 2.0f : 1.2f;
    for (std::size_t k = 0; k < 4; ++k) out.shapes.push_back(Shape::segment(q[k], q[(k + 1) % 4], stroke, width));
    out.shapes.push_back(text_at(look, {q[3].x + 4.0f, q[3].y + 2.0f}, plane.name, stroke));
  }
  for (const app::OverlayPoint& point : scene.points) {
    const auto s = render::visible_point(camera, view, f3(point.at));
    if (!s) continue;
    const Color colour = tone_colour(look, point.tone);
    const float r = point.tone == app::OverlayTone::Plain ? 4.0f : 5.0f;
    const Vec2 c = v2(*s);
    const pennox::Rect disc{c.x - r, c.y - r, c.x + r, c.y + r};
    // The disc's inside is the tone at 35 percent, rounded by the added half: a channel of 200
    // gives 70.
    const Color inside{static_cast<std::uint8_t>(colour.r * 0.35f + 0.5f), static_cast<std::uint8_t>(colour.g * 0.35f + 0.5f),
                       static_cast<std::uint8_t>(colour.b * 0.35f + 0.5f), colour.a};
    out.shapes.push_back(Shape::filled(disc, inside, r));
    out.shapes.push_back(Shape::stroked(disc, colour, 1.5f, r));
    const Vec2 size = look.measure ? look.measure(look.font, point.name) : Vec2{};
    // Subtracting the height puts the bottom of the name 7 points above the point's centre,
    // whatever the font size.
    out.shapes.push_back(text_at(look, {c.x + 7.0f, c.y - 7.0f - size.y}, point.name, colour));
  }
  // Axes reach across the model: past the view they are cut 32 points out, dashed 10 on, 5 off.
  const render::ClipRect clip{{view.x - 32.0f, view.y - 32.0f}, {view.x + view.width + 32.0f, view.y + view.height + 32.0f}};
  for (const app::OverlayAxis& axis : scene.axes) {
    // Nothing is drawn, not even the name, for an axis that leaves no segment once projected.
    const auto seg = render::project_segment(camera, view, f3(axis.start), f3(axis.end));
    if (!seg) continue;
    const Color colour = tone_colour(look, axis.tone);
    const float width = axis.tone == app::OverlayTone::Plain ? 1.6f : 2.5f;
    std::vector<std::vector<render::Point2f>> dashes;
    render::clip_polyline_shapes(clip, {seg->first, seg->second}, 10.0f, 5.0f, dashes);
    for (const auto& dash : dashes)
      for (std::size_t i = 0; i + 1 < dash.size(); ++i) out.shapes.push_back(Shape::segment(v2(dash[i]), v2(dash[i + 1]), colour, width));
    out.shapes.push_back(text_at(look, {seg->second[0] + 4.0f, seg->second[1] - 4.0f}, axis.name, colour));
  }
  for (const app::OverlayFrame& frame : scene.frames) {
    const kit::FramePose pose{frame.origin, frame.x, frame.y, frame.z};
    // Hovered and selected frames are passed as the same flag, so the marker is not told which of
    // the two it is.
    for (Shape& s : kit::frame_marker_shapes(camera, view, pose, look.frame_axis, frame.name, frame.tone != app::OverlayTone::Plain,
                                             look.font, look.measure))
      out.shapes.push_back(std::move(s));
  }
  // Each curve is drawn by itself, with no line joining it to the next. Writing `i + 1 < size`
  // also covers an empty curve, where `size - 1` would wrap round.
  for (const std::vector<app::OverlayVec>& curve : scene.path)
    for (std::size_t i = 0; i + 1 < curve.size(); ++i)
      if (const auto seg = render::project_segment(camera, view, f3(curve[i]), f3(curve[i + 1])))
        out.shapes.push_back(Shape::segment(v2(seg->first), v2(seg->second), kConstructionOrange, 3.0f));
  return out;
}

// Paints in part editing alone and with the application's own camera; a view with another camera
// calls the function below.
void paint_construction_overlay(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view) {
  if (app.edit_mode != app::EditMode::Part) return;
  paint_construction_geometry(app, ui, view, app.viewport.camera);
}

void paint_construction_geometry(const app::AppState& app, pennox::Ui& ui, const pennox::Rect& view,
                                 const render::OrbitCamera& camera) {
  const render::ScreenRect screen{view.x0, view.y0, view.width(), view.height()};
  const theme::Palette& p = theme::active_palette();
  ConstructionLook look;
  look.selected = p.accent();
  look.plain = p.text_secondary();
  look.font = widgets::font(ui, theme::PROPORTIONAL, 11.0f);
  look.frame_axis = app::frame_axis_length(app);
  // The scene is built in every frame, since it is what shows whether the kept shapes still hold.
  app::ConstructionScene scene = app::construction_scene(app, screen.height, app.commands.sketch_plane);
  KeptConstruction& kept = ui.ctx().memory().get<KeptConstruction>(pennox::hash_id<"vextrel-construction-overlay">(ui.id()));
  if (!kept.same(scene, camera, screen, look, ui)) {
    // Old sizes must go first: left in the list, they would fail the next comparison after a font
    // change and the shapes would be made again in every frame.
    kept.measures.clear();
    // Notes each size as the shapes ask for it, so the list holds just the texts they depend on.
    // It refers to locals of this call, which is why `look` itself is not kept.
    look.measure = [&ui, &kept](pennox::FontId f, std::string_view t) {
      const Vec2 size = ui.text_size(f, t);
      kept.measures.push_back({f, std::string(t), size});
      return size;
    };
    kept.shapes = construction_overlay_shapes(scene, camera, screen, look);
    // Moved after the shapes are made from it; from here on the local scene must not be read.
    kept.scene = std::move(scene);
    kept.camera = camera;
    kept.screen = screen;
    kept.selected = look.selected;
    kept.plain = look.plain;
    kept.font = look.font;
    kept.frame_axis = look.frame_axis;
    kept.made = true;
  }
  kit::paint_fill_mesh(ui, kept.shapes.fills, view);
  const pennox::Rect old_clip = ui.clip();
  // Cut to the old clip as well, so the overlay does not paint beyond the area it is drawn in. The
  // old clip is put back for what is drawn next.
  ui.set_clip(view.intersect(old_clip));
  for (const Shape& s : kept.shapes.shapes) ui.paint(s);
  ui.set_clip(old_clip);
}

}  // namespace vx::gui::dialogs
