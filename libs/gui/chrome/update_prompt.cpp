#include "gui/chrome/update_prompt.hpp"

#include <imgui.h>

#include <string>

#include "app/web/update_prompt.hpp"
#include "app/web/update_state.hpp"
#include "persist/config.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/status.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Ui;

pennox::Color kind_colour(app::StatusKind kind) {
  return widgets::status_colour(static_cast<widgets::StatusKind>(kind));
}

}  // namespace

void update_prompt(app::AppState& app, pennox::Context& ctx) {
  app::poll_update(app);
  app::UpdateState& update = *app.update;
  if (update.download) ctx.repaint().request_repaint(std::chrono::milliseconds(200));
  if (!update.prompt_open) return;
  const app::UpdatePromptView view = app::update_prompt_view(update, app::kVersion);
  const std::string title(i18n::ui("Mise a jour de Vextrel", "Vextrel update"));
  widgets::DialogOptions options;
  options.title = title;
  options.icon = "download";
  options.id = pennox::hash_id(0, std::string_view("vextrel-update"));
  options.width = 400.0f;
  options.modal = true;
  options.centered = true;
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
      label(i18n::ui("Recherche d'une nouvelle version...", "Looking for a new version..."), body_font, p.text_muted());
    if (view.available) {
      label(*view.available, theme::font(ctx, theme::GEIST_SEMIBOLD, 13.0f), p.text());
      label(view.installer_name, small, p.text_muted());
      if (!view.details.empty()) label(view.details, small, p.text_muted());
    }
    if (view.progress) {
      body.add_space(6.0f);
      const pennox::Rect track = body.allocate({body.available_size().x, 4.0f});
      body.paint(pennox::Shape::filled(track, p.separator(), 2.0f));
      body.paint(pennox::Shape::filled({track.x0, track.y0, track.x0 + track.width() * *view.progress, track.y1},
                                       p.accent(), 2.0f));
      label(view.progress_text, small, p.text_muted());
    }
    if (view.downloaded) {
      body.add_space(4.0f);
      label(*view.downloaded, body_font, p.accent());
    }
    if (view.message) {
      body.add_space(4.0f);
      label(view.message->text, body_font, kind_colour(view.message->kind));
    }
    body.add_space(4.0f);
    widgets::separator_line(body);
    body.add_space(6.0f);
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
      case app::PromptButtonEffect::Later: update.prompt_open = false; break;
    }
  }
  if (answer.close_requested) update.prompt_open = false;
}

}  // namespace vx::gui::chrome
