/*
 * Draws the export dialog afresh each frame from the application's state and turns its buttons
 * into actions. The window function checks that settings are open, has the dialog draw the body,
 * which edits those settings in place, and acts on the outcome once the dialog has returned.
 */
#include "gui/assembly/export_window.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/assembly/export_window.hpp"
#include "app/documents/file_actions.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "gui/kit/choice_drop_down.hpp"
#include "gui/kit/value_rows.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::assembly {

// Dereferences the open settings without a test, so a caller must first check that they exist, as
// export_window does.
bool export_options_body(app::AppState& app, pennox::Ui& body) {
  app::ExportSettings& s = *app.files->export_window->open;
  const bool is_assembly = app.edit_mode == app::EditMode::Assembly;
  widgets::property_row(body, is_assembly ? i18n::ui("Assemblage", "Assembly") : i18n::ui("Piece", "Part"),
                        app::active_document_name(app));
  body.add_space(6.0f);

  (void)kit::choice_drop_down(body, "Format", app::export_format_list(is_assembly, s.format), s.format, 200.0f);

  // The unit and tolerance tests are independent: a format may show both rows, one or neither, and
  // a row not drawn leaves its setting untouched.
  if (app::export_has_unit(s.format)) {
    body.add_space(4.0f);
    (void)kit::choice_drop_down(body, i18n::ui("Unite", "Unit"), app::export_unit_list(s.unit), s.unit, 200.0f);
  }
  if (app::export_has_tolerance(s.format)) {
    body.add_space(4.0f);
    (void)kit::tolerance_row(body, "export-tolerance", s.tolerance);
  }
  if (s.format == app::ExportFormat::Gltf)
    widgets::show_callout(body, widgets::StatusKind::Info,
                          i18n::ui("glTF binaire (.glb) : maillage, couleurs des pieces, hierarchie, metres.",
                                   "Binary glTF (.glb): mesh, part colors, hierarchy, meters."));
  body.add_space(8.0f);
  return widgets::icon_text_button(body, "file-down", i18n::ui("Choisir le fichier...", "Choose file...")).clicked;
}

void export_window(app::AppState& app, pennox::Context& ctx) {
  if (!app.files->export_window->open) return;
  widgets::DialogOptions options;
  const std::string title(i18n::ui("Exporter", "Export"));
  options.title = title;
  options.icon = "file-down";
  options.id = pennox::hash_id<"vextrel-export-options">(0);
  options.width = 300.0f;
  bool choose = false;
  const widgets::DialogAnswer answer =
      widgets::dialog(ctx, options, [&](pennox::Ui& body) { choose = export_options_body(app, body); });
  // Handled after the dialog call, when the body no longer holds its reference into the open
  // settings. If the button click and a close request fall in one frame, the click wins.
  if (choose) app::choose_export_file(app);
  else if (answer.close_requested) app::close_export_window(app);
}

}  // namespace vx::gui::assembly
