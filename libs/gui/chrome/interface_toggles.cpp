#include "gui/chrome/interface_toggles.hpp"

#include <string_view>

#include "app/frame/space_mouse_step.hpp"
#include "app/settings/settings.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "gui/kit/app_icons.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::chrome {

namespace {

pennox::Response toggle(pennox::Ui& ui, std::string_view icon, bool selected, std::string_view hover) {
  // The toolkit's button draws the framework's icons: an application icon goes by its framework stand-in,
  // without which it would show the unknown icon's mark.
  const pennox::Response r = widgets::icon_button(ui, kit::menu_icon_alias(icon), selected);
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
