/*
 * Draws the 3D mouse settings dialog and the small box that previews how the model will turn. The
 * preview camera held in the interface state doubles as the open flag. Each frame the window
 * copies that camera and the axis inversions into locals, lets the dialog body edit the copies,
 * and writes them back once the dialog has returned. The box arrives as projected points, which
 * the painter turns into filled faces, outlines and three axis lines.
 */
#include "gui/menus/space_mouse_window.hpp"

#include <imgui.h>

#include "app/frame/space_mouse_step.hpp"
#include "app/spacemouse/space_mouse_preview.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "persist/preferences.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/backdrop.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::menus {

namespace {

using pennox::Rect;
using pennox::Ui;

// Both the side of the square preview and the width asked of the dialog, so changing it moves the
// two together.
constexpr float kPreviewSide = 220.0f;

// Scales the three colour channels and forces full opacity, whatever alpha came in. The clamp must
// precede the cast, because converting a float outside the range of uint8_t is undefined: 200 at
// 1.5 makes 300 and is stored as 255.
pennox::Color shaded(pennox::Color c, float s) {
  const auto k = [s](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * s, 0.0f, 255.0f)); };
  return {k(c.r), k(c.g), k(c.b), 255};
}

}  // namespace

void paint_preview_box(Ui& ui, Rect rect, const app::PreviewBox& box) {
  const theme::Palette& p = theme::active_palette();
  ui.paint(pennox::Shape::filled(rect, p.backdrop_color()));
  pennox::ShapeList backdrop;
  theme::paint_theme_backdrop(theme::PALETTE_INDEX, backdrop, rect);
  for (pennox::Shape& s : backdrop.shapes) ui.paint(std::move(s));
  ImDrawList& draw = ui.draw_list();
  draw.PushClipRect({rect.x0, rect.y0}, {rect.x1, rect.y1}, true);
  const pennox::Color outline = p.text();
  // Nothing tests depth here: a face later in the list covers an earlier one, so the order of
  // `box.faces` decides what is seen.
  for (const app::PreviewFace& f : box.faces) {
    ImVec2 points[4];
    for (std::size_t i = 0; i < 4; ++i) points[i] = {f.corners[i][0], f.corners[i][1]};
    const pennox::Color fill = shaded(f.top ? p.accent() : p.text_muted(), f.shade);
    draw.AddConvexPolyFilled(points, 4, fill.to_imgui());
    if (outline.a != 0) draw.AddPolyline(points, 4, outline.to_imgui(), ImDrawFlags_Closed, 1.0f);
  }
  // Indexed like `box.axes`, and drawn after the faces so that the lines stay visible across them.
  const pennox::Color axis[3] = {p.danger(), p.success(), p.accent()};
  for (std::size_t a = 0; a < 3; ++a)
    draw.AddLine({box.axes[a].from[0], box.axes[a].from[1]}, {box.axes[a].to[0], box.axes[a].to[1]},
                 axis[a].to_imgui(), 2.0f);
  draw.PopClipRect();
}

void space_mouse_window(app::AppState& app, pennox::Context& ctx) {
  auto& preview = app.menus->space_mouse_preview;
  if (!preview) return;
  persist::SpaceMouseAxes axes = *app.spacemouse_axes;
  render::Camera camera = *preview;
  bool reset = false;
  widgets::DialogOptions options;
  options.title = "SpaceMouse";
  options.icon = "rotate-3d";
  options.id = pennox::hash_id<"spacemouse-settings">(0);
  options.width = kPreviewSide;
  const widgets::DialogAnswer answer = widgets::dialog(ctx, options, [&](Ui& body) {
    const theme::Palette& p = theme::active_palette();
    widgets::section_heading(body, i18n::ui("Inverser les axes", "Invert axes"));
    body.label(i18n::ui("Deplacement", "Pan"), body.style().font("Body"), p.text_secondary());
    (void)widgets::check_box(body, "spacemouse-pan-x", i18n::ui("Gauche / droite", "Left / right"), axes.pan_x);
    (void)widgets::check_box(body, "spacemouse-pan-y", i18n::ui("Haut / bas", "Up / down"), axes.pan_y);
    (void)widgets::check_box(body, "spacemouse-zoom", "Zoom", axes.zoom);
    body.label("Rotation", body.style().font("Body"), p.text_secondary());
    (void)widgets::check_box(body, "spacemouse-tilt", i18n::ui("Inclinaison", "Tilt"), axes.tilt);
    (void)widgets::check_box(body, "spacemouse-spin", i18n::ui("Pivotement", "Spin"), axes.spin);
    (void)widgets::check_box(body, "spacemouse-roll", i18n::ui("Roulis", "Roll"), axes.roll);
    body.add_space(6.0f);
    (void)widgets::show_callout(body, widgets::StatusKind::Info,
                                i18n::ui("Bougez le capuchon : la boite tourne comme le modele tournera.",
                                         "Move the cap: the box turns the way the model will."));
    const Rect area = body.allocate({kPreviewSide, kPreviewSide});
    paint_preview_box(body, area, app::space_mouse_preview_box({area.x0, area.y0, area.x1, area.y1}, camera));
    // The box takes no input; a response holding just its rectangle is enough to register it.
    pennox::Response shown;
    shown.rect = area;
    widgets::register_widget(body, "spacemouse-preview", "box", shown);
    const pennox::Response r = widgets::icon_text_button(body, "rotate-ccw-square", i18n::ui("Reinitialiser la vue", "Reset the view"));
    widgets::register_widget(body, "button", "spacemouse-reset", r);
    if (r.clicked) reset = true;
  });
  // The box is painted before the reset button is read, so the default view appears on the next
  // frame. The axes are stored on the closing frame too: closing does not cancel them.
  if (reset) camera = app::space_mouse_preview_camera();
  app::set_space_mouse_axes(app, axes);
  if (answer.close_requested) preview.reset();
  else preview = camera;
}

}  // namespace vx::gui::menus
