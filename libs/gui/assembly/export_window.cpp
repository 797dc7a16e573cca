#include "gui/assembly/export_window.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "app/assembly/export_window.hpp"
#include "app/documents/file_actions.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/dialog.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::assembly {

bool export_options_body(app::AppState& app, pennox::Ui& body) {
  app::ExportSettings& s = *app.files->export_window->open;
  const bool is_assembly = app.edit_mode == app::EditMode::Assembly;
  const theme::Palette& p = theme::active_palette();
  const pennox::FontId font = widgets::font(body, theme::PROPORTIONAL, 12.0f);
  widgets::property_row(body, is_assembly ? i18n::ui("Assemblage", "Assembly") : i18n::ui("Piece", "Part"),
                        app::active_document_name(app));
  body.add_space(6.0f);

  const std::vector<app::ExportFormat> formats = app::export_format_choices(is_assembly);
  std::vector<std::string> names;
  for (const app::ExportFormat f : formats) names.emplace_back(app::export_format_name(f));
  std::size_t chosen = static_cast<std::size_t>(std::find(formats.begin(), formats.end(), s.format) - formats.begin());
  if (widgets::drop_down(body, "Format", chosen, names, 200.0f) && chosen < formats.size()) s.format = formats[chosen];

  if (app::export_has_unit(s.format)) {
    body.add_space(4.0f);
    const std::vector<std::string> units{app::export_unit_name(app::ExportUnit::Millimetre),
                                         app::export_unit_name(app::ExportUnit::Metre),
                                         app::export_unit_name(app::ExportUnit::Inch)};
    std::size_t unit = static_cast<std::size_t>(s.unit);
    if (widgets::drop_down(body, i18n::ui("Unite", "Unit"), unit, units, 200.0f))
      s.unit = static_cast<app::ExportUnit>(unit);
  }
  if (app::export_has_tolerance(s.format)) {
    body.add_space(4.0f);
    const pennox::Rect a = body.available_rect();
    pennox::Ui row = body.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 26.0f)}, pennox::Layout::row());
    row.label("Tolerance (mm)", font, p.text_secondary());
    row.add_space(8.0f);
    widgets::NumberFieldOptions range;
    range.min = 1e-9;
    range.max = 1.0;
    range.decimals = 8;
    (void)widgets::number_field(row, "export-tolerance", s.tolerance, 110.0f, range);
    body.take(row);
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
  options.id = pennox::hash_id(0, std::string_view("vextrel-export-options"));
  options.width = 300.0f;
  bool choose = false;
  const widgets::DialogAnswer answer =
      widgets::dialog(ctx, options, [&](pennox::Ui& body) { choose = export_options_body(app, body); });
  if (choose) app::choose_export_file(app);
  else if (answer.close_requested) app::close_export_window(app);
}

}  // namespace vx::gui::assembly
