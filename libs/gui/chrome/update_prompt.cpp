/*
 * Draws the update window and carries out what the user picks in it. Each frame first collects
 * finished update work, then turns the update state into a view that tells the dialog body which
 * parts to show: a spinner, an offer, a progress bar, a callout or a message. The page link and
 * the start-up check box act while the body is drawn, whereas a pressed button is only noted and
 * acted on once the dialog has returned. The window stays up until the state's open flag is
 * cleared, by a button or by closing it.
 */
#include "gui/chrome/update_prompt.hpp"

#include <imgui.h>

#include <chrono>
#include <cmath>
#include <string>

#include "app/interaction/desktop_open.hpp"
#include "app/web/update_prompt.hpp"
#include "app/web/update_state.hpp"
#include "persist/config.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/status.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Ui;

// The cast goes by number, so both enums must keep the same kinds at the same values; one
// reordered alone would give messages the wrong colour.
pennox::Color kind_colour(app::StatusKind kind) {
  return widgets::status_colour(static_cast<widgets::StatusKind>(kind));
}

constexpr std::string_view kProductPage = "https://vextrel.com";

// A mark turning beside the text while the check runs.
void spinner_row(Ui& body, std::string_view text, pennox::FontId font) {
  const theme::Palette& p = theme::active_palette();
  Ui row = body.child(pennox::Layout::row());
  const pennox::Rect r = row.allocate({14.0f, 14.0f});
  const double t = std::chrono::duration<double>(body.ctx().now().time_since_epoch()).count();
  // Six radians a second, so a turn takes about 1.05 s: at t = 2 the angle is 12 - 6.283 = 5.717.
  // The remainder is taken in double because a clock reading narrowed to float first could be too
  // coarse to turn smoothly.
  const float a = static_cast<float>(std::fmod(t * 6.0, 6.283185307179586));
  const pennox::Vec2 c = r.center();
  row.paint(pennox::Shape::stroked(r, p.separator(), 1.5f, 7.0f));
  row.paint(pennox::Shape::segment(c, {c.x + 6.0f * std::cos(a), c.y + 6.0f * std::sin(a)}, p.accent(), 2.0f));
  pennox::Response spinner;
  spinner.rect = r;
  widgets::register_widget(row, "spinner", "update-check", spinner);
  row.add_space(6.0f);
  widgets::register_widget(row, "label", text, row.label(text, font, p.text_muted()));
  body.take(row);
  // Without this the mark would stand still until some input redrew the window. At 50 ms it moves
  // 0.3 radian a step, and the requests end with the check, since the row is then no longer drawn.
  body.ctx().repaint().request_after(std::chrono::milliseconds(50));
}

// The product's page, opened in the desktop's browser.
bool page_link(Ui& body, std::string_view text) {
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId font = theme::font(body.ctx(), theme::PROPORTIONAL, 13.0f);
  const pennox::Vec2 size = body.text_size(font, text);
  const pennox::Rect r = body.allocate(size);
  // The id comes from the parent's id and the text, so two links with the same words in one parent
  // would share it.
  const pennox::Response link = body.interact(r, pennox::hash_id(body.id(), text), pennox::Sense::Click);
  body.paint_text(r, text, font, p.accent());
  if (link.hovered) body.paint(pennox::Shape::segment({r.x0, r.y1}, {r.x1, r.y1}, p.accent(), 1.0f));
  widgets::register_widget(body, "link", text, link);
  return link.clicked;
}

}  // namespace

void update_prompt(app::AppState& app, pennox::Context& ctx) {
  app::poll_update(app);
  app::UpdateState& update = *app.update;
  // Asked for before the test below, so that a running download is still polled about five times a
  // second while the prompt is closed.
  if (update.download) ctx.repaint().request_repaint(std::chrono::milliseconds(200));
  if (!update.prompt_open) return;
  // Built after the poll, so results taken in this frame show at once.
  const app::UpdatePromptView view = app::update_prompt_view(update, app::kVersion);
  const std::string title(i18n::ui("Mise a jour de Vextrel", "Vextrel update"));
  widgets::DialogOptions options;
  options.title = title;
  options.icon = "download";
  options.id = pennox::hash_id<"vextrel-update">(0);
  options.width = 400.0f;
  // A window of its own, not a modal: the offer never dims the screen nor holds up the work behind it.
  options.modal = false;
  options.centered = true;
  // Held until the dialog has returned, so that no button's action changes the update state while
  // the body is still being drawn.
  std::optional<app::PromptButton> chosen;
  const widgets::DialogAnswer answer = widgets::dialog(ctx, options, [&](Ui& body) {
    const theme::Palette& p = theme::active_palette();
    const pennox::FontId body_font = theme::font(ctx, theme::PROPORTIONAL, 13.0f);
    const pennox::FontId small = theme::font(ctx, theme::PROPORTIONAL, 11.5f);
    const auto label = [&](std::string_view text, pennox::FontId font, pennox::Color colour) {
      const pennox::Response r = body.label(text, font, colour);
      widgets::register_widget(body, "label", text, r);
    };
    if (view.checking)
      spinner_row(body, i18n::ui("Recherche d'une nouvelle version...", "Looking for a new version..."), body_font);
    if (view.available) {
      label(*view.available, theme::font(ctx, theme::GEIST_SEMIBOLD, 13.0f), p.text());
      label(view.installer_name, small, p.text_muted());
      if (!view.details.empty()) label(view.details, small, p.text_muted());
    }
    if (view.progress) {
      body.add_space(6.0f);
      const pennox::Rect track = body.allocate({body.available_size().x, 4.0f});
      body.paint(pennox::Shape::filled(track, p.separator(), 2.0f));
      // The progress is a fraction of the track, not clamped here: 0.25 on a track 360 wide fills
      // 90.
      body.paint(pennox::Shape::filled({track.x0, track.y0, track.x0 + track.width() * *view.progress, track.y1},
                                       p.accent(), 2.0f));
      label(view.progress_text, small, p.text_muted());
    }
    if (view.downloaded) {
      body.add_space(4.0f);
      widgets::register_widget(body, "label", *view.downloaded,
                               widgets::show_callout(body, widgets::StatusKind::Info, *view.downloaded));
    }
    if (view.message) {
      body.add_space(4.0f);
      label(view.message->text, body_font, kind_colour(view.message->kind));
    }
    body.add_space(4.0f);
    if (page_link(body, i18n::ui("Vextrel sur vextrel.com", "Vextrel at vextrel.com")))
      (void)app::open_with_desktop(app, std::string(kProductPage));
    // A copy for the box to edit; the setting itself changes only through the call below, when the
    // box reports a change.
    bool at_start = update.check_at_start;
    const std::string_view at_start_label =
        i18n::ui("Rechercher une nouvelle version au demarrage", "Look for a new version at start-up");
    if (widgets::check_box(body, "update-at-start", at_start_label, at_start))
      app::set_automatic_update_checks(app, at_start);
    body.add_space(4.0f);
    widgets::separator_line(body);
    body.add_space(6.0f);
    // Laid out from the right, so the first button of the view stands rightmost.
    Ui row = body.child(pennox::Layout::rtl());
    for (const app::PromptButton& b : view.buttons) {
      pennox::Response r;
      switch (b.style) {
        case app::PromptButtonStyle::Main: r = widgets::dialog_button(row, b.icon, b.label); break;
        case app::PromptButtonStyle::Plain: r = widgets::icon_text_button(row, "", b.label); break;
        case app::PromptButtonStyle::Secondary: r = widgets::icon_text_button_alt(row, "", b.label); break;
      }
      if (r.clicked) chosen = b;
    }
    body.take(row);
  });
  if (chosen) {
    switch (chosen->effect) {
      case app::PromptButtonEffect::Action: app::apply_update_action(app, chosen->action); break;
      case app::PromptButtonEffect::CopyPath:
        // The verified path, for the user to run the installer themselves.
        if (view.installer) ImGui::SetClipboardText(persist::path_text(*view.installer).c_str());
        app::apply_update_action(app, app::UpdateAction::Install);
        break;
      // Only hides the window: a download under way goes on being polled.
      case app::PromptButtonEffect::Later: update.prompt_open = false; break;
    }
  }
  // Comes last, so a close request in the same frame as a button leaves the prompt closed whatever
  // that button's action did.
  if (answer.close_requested) update.prompt_open = false;
}

}  // namespace vx::gui::chrome
