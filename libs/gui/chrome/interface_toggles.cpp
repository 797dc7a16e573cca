#include "gui/chrome/interface_toggles.hpp"

#include <string_view>

#include "app/frame/space_mouse_step.hpp"
#include "app/settings/settings.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "gui/kit/app_icons.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::chrome {

namespace {

// The toolkit's icon button draws the framework's icons only: an application icon (the tablet's) is
// painted by the application's painter into a button of the same frame and size.
pennox::Response app_icon_toggle(pennox::Ui& ui, std::string_view icon, bool selected) {
  constexpr float kIcon = 16.0f;
  const theme::Palette& p = theme::active_palette();
  widgets::ButtonOptions s;
  s.fill = selected ? p.accent_soft() : pennox::kTransparent;
  s.no_stroke = true;
  s.radius = 4.0f;
  s.min_size = {kIcon + 2.0f * ui.style().spacing.button_padding.x, 24.0f};
  const pennox::Response r = widgets::button(ui, s);
  const pennox::Vec2 c = r.rect.center();
  (void)kit::paint_icon(ui, {c.x - 0.5f * kIcon, c.y - 0.5f * kIcon, c.x + 0.5f * kIcon, c.y + 0.5f * kIcon}, icon, {},
                        selected ? p.accent() : p.text(), {});
  return r;
}

pennox::Response toggle(pennox::Ui& ui, std::string_view icon, bool selected, std::string_view hover) {
  const bool framework_icon = kit::menu_icon_alias(icon) == icon;
  const pennox::Response r = framework_icon ? widgets::icon_button(ui, icon, selected) : app_icon_toggle(ui, icon, selected);
  widgets::register_widget(ui, "toggle", icon, r, selected);  // the button itself registers without its state
  kit::tooltip(ui, r, hover);
  return r;
}

}  // namespace

void interface_toggles(pennox::Ui& right, app::AppState& app) {
  // The 3D mouse's settings only while one is plugged in.
  if (app::space_mouse_connected(app) &&
      toggle(right, "rotate-3d", app.menus->space_mouse_preview.has_value(),
             i18n::ui("Reglages de la SpaceMouse", "SpaceMouse settings"))
          .clicked)
    app::toggle_space_mouse_settings(app);
  if (toggle(right, "t-tablet", false, i18n::ui("Interface tablette", "Tablet interface")).clicked)
    app::set_tablet_mode(app, true);
  if (toggle(right, "panel-right", app.right_pane_visible, i18n::ui("Inspecteur", "Inspector")).clicked)
    app.right_pane_visible = !app.right_pane_visible;
  if (toggle(right, "panel-left", app.browser_visible, i18n::ui("Navigateur", "Browser")).clicked)
    app.browser_visible = !app.browser_visible;
}

}  // namespace vx::gui::chrome
