/*
 * Shows the floating help sheet of one tool. help_sheet_step moves a pending request into
 * app.menus->help_sheet, which keeps the request, its opening time, the help context and the last
 * measured height from frame to frame. From that state it places an auto-sized popup, has
 * sheet_body fill in the title row, the illustration and the text, and stores the new height.
 * Last, it gathers the close button, Escape and the pointer into one input and clears the sheet
 * when the closing rule says so. paint_help_shapes turns the illustration's shapes into ImGui draw
 * calls.
 */
#include "gui/menus/help_sheet.hpp"

#include <imgui.h>

#include <chrono>

#include "app/frame/ribbon_answers.hpp"
#include "app/frame/shortcuts.hpp"
#include "app/help/help_window.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "gui/chrome/ribbon_frame.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::menus {

namespace {

using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;

constexpr float kPad = 10.0f;
constexpr float kFirstHeight = 280.0f;  // before the sheet was measured once

pennox::Color colour(app::HelpRgba c) { return {c.r, c.g, c.b, c.a}; }

// The opening time and the current time both come from this clock, so their difference is the
// sheet's age whatever the clock's epoch is.
double seconds(pennox::Context& ctx) { return std::chrono::duration<double>(ctx.now().time_since_epoch()).count(); }

// Cuts a row from the top of the space left, no taller than that space. The parent does not
// advance by itself: the caller has to give the row back with take(), or what follows would be
// laid out over it.
Ui line_of(Ui& ui, float height) {
  const Rect a = ui.available_rect();
  return ui.child(Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row());
}

// Returns whether the close button was clicked.
bool sheet_body(Ui& body, const app::OpenHelpSheet& open, const app::HelpSheetContent& content, double now) {
  const theme::Palette& p = theme::active_palette();
  bool closed = false;
  Ui title = line_of(body, 26.0f);
  const Rect icon = title.allocate({18.0f, 18.0f});
  (void)kit::paint_icon(title, icon, open.request.icon, {}, p.accent(), p.accent());
  title.add_space(6.0f);
  (void)title.label(open.request.name, theme::font(body.ctx(), theme::GEIST_SEMIBOLD, 13.0f), p.text());
  // Laid out from the right over what the name left free, which puts the close button at the row's
  // far end. It goes back into the title before the title goes back into the body, inner child
  // first.
  Ui right = title.child(title.available_rect(), pennox::Layout::rtl());
  widgets::ButtonOptions x;
  x.icon = "x";
  x.icon_size = 14.0f;
  x.icon_tint = p.text_muted();
  x.frame = false;
  x.min_size = {20, 20};
  x.id = pennox::hash_id<"vextrel-help-close">(0);
  const pennox::Response close = widgets::button(right, x);
  widgets::register_widget(right, "button", "help-close", close);
  kit::tooltip(right, close, i18n::ui("Fermer (Echap)", "Close (Escape)"));
  if (close.clicked) closed = true;
  title.take(right);
  body.take(title);
  body.add_space(4.0f);
  const Rect picture = body.allocate({app::kHelpSheetWidth, app::kHelpIllustrationHeight});
  body.paint(pennox::Shape::filled(picture, p.field(), 6.0f));
  const app::HelpPalette colours{{p.text_secondary().r, p.text_secondary().g, p.text_secondary().b, p.text_secondary().a},
                                 {p.accent().r, p.accent().g, p.accent().b, p.accent().a},
                                 {p.text_muted().r, p.text_muted().g, p.text_muted().b, p.text_muted().a}};
  const float phase = app::help_sheet_phase(now, open.opened_at);
  paint_help_shapes(body,
                    app::draw_help_illustration({picture.x0, picture.y0, picture.x1, picture.y1},
                                                content.illustration, phase, colours),
                    picture);
  // The picture is painted and has no interaction of its own, so a response holding just its
  // rectangle is made by hand for the registration.
  pennox::Response drawn;
  drawn.rect = picture;
  widgets::register_widget(body, "help-illustration", std::to_string(content.illustration), drawn);
  body.add_space(6.0f);
  const pennox::Response text = widgets::wrapped_label(body, content.text, p.text_secondary());
  widgets::register_widget(body, "help-text", content.text, text);
  body.add_space(2.0f);
  (void)widgets::wrapped_label(body,
                               i18n::ui("Clic droit sur un outil (appui long en tactile) : sa fiche",
                                        "Right-click a tool (long press on touch): its sheet"),
                               p.text_muted(), theme::font(body.ctx(), theme::PROPORTIONAL, 10.0f));
  return closed;
}

}  // namespace

void paint_help_shapes(Ui& ui, const std::vector<app::HelpShape>& shapes, Rect clip) {
  ImDrawList& draw = ui.draw_list();
  // The last argument intersects this clip with the one already in force, so shapes cannot spill
  // out of an outer clip either. The push needs the pop after the loop.
  draw.PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  for (const app::HelpShape& s : shapes) {
    switch (s.kind) {
      case app::HelpShape::Kind::Path: {
        // One point makes no line: such a path is skipped and the loop goes on with the next
        // shape.
        if (s.points.size() < 2) break;
        std::vector<ImVec2> points;
        points.reserve(s.points.size());
        for (const app::HelpPoint& pt : s.points) points.push_back({pt.x, pt.y});
        // The fill comes before the stroke so that the outline stays visible on top. It needs a
        // closed path of three points or more, and ImGui's convex fill expects a convex outline.
        if (s.closed && s.fill.a != 0 && points.size() >= 3)
          draw.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), colour(s.fill).to_imgui());
        if (s.width > 0.0f && s.stroke.a != 0)
          draw.AddPolyline(points.data(), static_cast<int>(points.size()), colour(s.stroke).to_imgui(),
                           s.closed ? ImDrawFlags_Closed : ImDrawFlags_None, s.width);
        break;
      }
      case app::HelpShape::Kind::Circle:
        // A circle gets a fill or an outline, not both: the outline is drawn when the fill is
        // fully transparent.
        if (s.fill.a != 0) draw.AddCircleFilled({s.centre.x, s.centre.y}, s.radius, colour(s.fill).to_imgui(), 32);
        else if (s.width > 0.0f && s.stroke.a != 0)
          draw.AddCircle({s.centre.x, s.centre.y}, s.radius, colour(s.stroke).to_imgui(), 32, s.width);
        break;
      case app::HelpShape::Kind::Text: {
        const pennox::FontId font = theme::font(ui.ctx(), s.font.empty() ? theme::PROPORTIONAL : s.font, s.size);
        const Vec2 size = ui.text_size(font, s.text);
        // By default the text is centred on the point and stands on it: 40 by 12 at (100, 50)
        // covers x 80 to 120 and y 38 to 50. With LeftCentre the same text starts at x 100 and
        // covers y 44 to 56.
        Vec2 at{s.centre.x - size.x * 0.5f, s.centre.y - size.y};
        if (s.anchor == app::HelpShape::Anchor::LeftCentre) at = {s.centre.x, s.centre.y - size.y * 0.5f};
        pennox::Shape text;
        text.kind = pennox::ShapeKind::Text;
        text.font = font;
        text.text = s.text;
        text.rect = {at.x, at.y, at.x + size.x, at.y + size.y};
        text.color = colour(s.fill.a != 0 ? s.fill : s.stroke);
        ui.paint(std::move(text));
        break;
      }
    }
  }
  draw.PopClipRect();
}

void help_sheet_step(app::AppState& app, pennox::Context& ctx) {
  std::optional<app::OpenHelpSheet>& open = app.menus->help_sheet;
  const double now = seconds(ctx);
  // A new request replaces a sheet that is already open and restarts its time, and with it the
  // illustration's phase.
  if (auto request = chrome::take_help_request(ctx, chrome::help_request_id())) {
    const Rect r = request->rect;
    open = app::OpenHelpSheet{.request = {.name = std::move(request->label), .icon = std::move(request->icon),
                                          .hover = std::move(request->extra), .rect = {r.x0, r.y0, r.x1, r.y1}},
                              .opened_at = now,
                              .context = static_cast<app::HelpContext>(app::help_context(app))};
  }
  if (!open) return;
  // Built anew each frame from the stored request and the context noted at opening, so a later
  // change of context in the application does not change the open sheet.
  const app::HelpSheetContent content = app::help_sheet_content(open->request, open->context);
  const Vec2 screen = ctx.screen_size();
  const app::HelpBox window{0.0f, 0.0f, screen.x, screen.y};
  // The height is known after drawing, so the sheet is placed with the one measured last frame, or
  // with the first guess while there is none.
  const auto [x, y] = app::help_sheet_origin(open->request.rect, window, open->height > 0.0f ? open->height : kFirstHeight);
  pennox::AreaOptions area;
  area.name = "vextrel-help";
  // The bottom equals the top on purpose: auto_size finds the height. The width is the text width
  // plus the card's padding of 10 on both sides.
  area.rect = {x, y, x + app::kHelpSheetWidth + 2.0f * kPad, y};
  area.layer = pennox::Layer::Popup;
  area.auto_size = true;
  area.min_size = {app::kHelpSheetWidth + 2.0f * kPad, 0.0f};
  bool closed = false;
  const pennox::Response shown = pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    if (ui.sizing_pass()) ctx.request_pass();
    const widgets::Frame frame = widgets::card_frame(8.0f, pennox::Margin::same(kPad));
    const Rect whole = frame.show(ui, pennox::Layout::column(), [&](Ui& body) {
      // The text wraps to the sheet's own width, whatever the area measured.
      const Rect a = body.available_rect();
      Ui column = body.child(Rect{a.x0, a.y0, a.x0 + app::kHelpSheetWidth, a.y1}, pennox::Layout::column());
      // The flag is raised and not assigned, so a click seen in one run of this body is kept if
      // another run sees none.
      if (sheet_body(column, *open, content, now)) closed = true;
      body.take(column);
    });
    pennox::Response r;
    r.rect = whole;
    widgets::register_widget(ui, "window", "vextrel-help", r);
  });
  open->height = shown.rect.height();
  // About 60 frames a second while the sheet is open, which keeps the illustration moving without
  // any input.
  ctx.repaint().request_after(std::chrono::milliseconds(16));

  const ImGuiIO& io = ImGui::GetIO();
  app::HelpCloseInput in;
  in.close_clicked = closed;
  // Reached with a sheet open, since the function returns earlier otherwise; Escape is therefore
  // left to others when there is no sheet.
  in.escape = ctx.frame_input().consume({app::keys::kEscape, 0});
  in.pointer_pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
                       ImGui::IsMouseClicked(ImGuiMouseButton_Middle);
  // Without a valid mouse position, the pointer stays unset instead of passing on ImGui's
  // placeholder coordinates.
  if (ImGui::IsMousePosValid(&io.MousePos)) in.pointer = std::array<float, 2>{io.MousePos.x, io.MousePos.y};
  in.sheet = {shown.rect.x0, shown.rect.y0, shown.rect.x1, shown.rect.y1};
  in.now = now;
  // Cleared as the last step, because the lines above still read and write through `open`.
  if (!app::help_sheet_stays_open(*open, in)) open.reset();
}

}  // namespace vx::gui::menus
