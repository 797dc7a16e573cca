/*
 * Builds the display menu and applies its clicks at once to the application state: the display
 * mode, the fit, the kinds of object shown and the export. The edit mode decides which viewport
 * the first two act on and whether the kinds are listed at all. Each entry is also registered as a
 * widget under a fixed name or its label, after it is drawn.
 */
#include "gui/menus/display_menu.hpp"

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "app/assembly/assembly_view.hpp"
#include "app/browser/row_menus.hpp"
#include "app/dialogs/feature_window.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/frame/command_bar.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_commands.hpp"
#include "app/view/view_state.hpp"
#include "gui/kit/app_icons.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/rows.hpp"
#include "render/viewport.hpp"

namespace vx::gui::menus {

namespace {

// Every kind the view can hide, in the visibility menu's order.
constexpr std::array<doc::ObjectKind, 8> kShownKinds{
    doc::ObjectKind::Sketches, doc::ObjectKind::Sketches3d, doc::ObjectKind::Axes,       doc::ObjectKind::Points,
    doc::ObjectKind::Planes,   doc::ObjectKind::Frames,     doc::ObjectKind::BasePlanes, doc::ObjectKind::Measures};

}  // namespace

void display_menu(app::AppState& app, pennox::Ui& ui) {
  using M = render::DisplayMode;
  // A reference, so the mode chosen below is written to the real viewport; its address also tells
  // which of the two fits to run.
  render::Viewport& view = app.edit_mode == app::EditMode::Assembly ? app.assembly_viewport : app.viewport;
  widgets::section_heading(ui, i18n::ui("AFFICHAGE", "DISPLAY"));
  for (const M mode : {M::Shaded, M::ShadedEdges, M::Wireframe, M::HiddenLine, M::Realistic}) {
    const std::string_view text = render::display_mode_label(mode);
    // The check mark is drawn before the click is applied, so a newly chosen mode shows its mark
    // from the next frame on.
    const pennox::Response r = widgets::menu_check(ui, "eye", text, view.display_mode == mode);
    widgets::register_widget(ui, "display-mode", text, r, view.display_mode == mode);
    if (r.clicked) view.display_mode = mode;
  }
  const pennox::Response fit = widgets::menu_item(ui, kit::menu_icon_alias("t-fit"), i18n::ui("Ajuster la vue", "Fit the view"));
  widgets::register_widget(ui, "menu-row", "fit-view", fit);
  // Each view is fitted as its own Fit does: beside the touch bar, not under it.
  if (fit.clicked && &view == &app.viewport) (void)app::fit_part_view(app);
  else if (fit.clicked) (void)app::apply_assembly_view_command(app, app::view_command::Fit{});
  // The kinds are read from and written to the part's tree view, so the section is left out in the
  // other edit modes and in the render and simulation workspaces.
  if (app.edit_mode == app::EditMode::Part && !app.render_workspace && !app.simulation_workspace) {
    widgets::section_heading(ui, i18n::ui("AFFICHER DANS LA VUE", "SHOW IN THE VIEW"));
    std::vector<std::pair<doc::ObjectKind, bool>> kinds;
    // All the states are read before the first row is drawn; a toggle in the loop below doesn't
    // change the remaining rows of this frame.
    for (const doc::ObjectKind kind : kShownKinds) kinds.emplace_back(kind, app::object_kind_visible(*app.tree_view, kind));
    for (const app::VisibilityRow& row : app::visibility_menu(kinds)) {
      const pennox::Response r = widgets::menu_check(ui, row.icon, i18n::ui(row.fr, row.en), row.shown);
      // Registered under the English label whatever the language shown, so the name stays the same
      // when the language changes.
      widgets::register_widget(ui, "shown-kind", row.en, r, row.shown);
      if (r.clicked) app::toggle_object_kind(*app.tree_view, row.kind);
    }
  }
  widgets::separator_line(ui);
  const pennox::Response exporting = widgets::menu_item(ui, "file-down", i18n::ui("Exporter...", "Export..."));
  widgets::register_widget(ui, "menu-row", "export", exporting);
  // The command bar's export is tried first; the drawing export dialog, set to PDF, opens only
  // when that returns false.
  if (exporting.clicked && !app::export_from_command_bar(app))
    app::open_drawing_export_dialog(app, app::DrawingExportFormat::Pdf);
}

}  // namespace vx::gui::menus
