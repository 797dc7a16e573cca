#include "gui/chrome/command_bar.hpp"

#include <filesystem>
#include <string>

#include "app/commands/file_menu.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/frame/command_bar.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/form_state.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::gui::chrome {

namespace {

using pennox::Ui;

// An icon button named in the registry by its icon, with its hover text.
bool bar_button(Ui& bar, std::string_view icon, bool enabled, std::string_view hover) {
  const pennox::Response r = widgets::icon_choice(bar, icon, enabled);
  widgets::register_widget(bar, "button", icon, r);
  kit::tooltip(bar, r, hover);
  return r.clicked && enabled;
}

// The menu's own icons, per row.
std::string_view row_icon(const app::FileMenuRow& row) {
  using E = app::FileMenuEntry;
  switch (row.entry) {
    case E::SaveAs: return "file-pen-line";
    case E::DemoPart: return "shapes";
    case E::Export: return "file-down";
    case E::CheckUpdates: return "download";
    case E::Recent: return "file-text";
    default: return row.icon;
  }
}

pennox::Id file_menu_id() { return pennox::hash_id(0, std::string_view("vextrel-file-menu")); }

}  // namespace

void file_menu_contents(app::AppState& app, Ui& menu) {
  using E = app::FileMenuEntry;
  const theme::Palette& p = theme::active_palette();
  const auto rows = app::file_menu_rows(app.recent_files);
  std::optional<app::FileMenuRow> chosen;
  bool recent_heading = false;
  for (const app::FileMenuRow& row : rows) {
    if (row.entry == E::DemoPart || row.entry == E::CheckUpdates) widgets::separator_line(menu);
    if (row.entry == E::Recent && !recent_heading) {
      widgets::separator_line(menu);
      menu.label(i18n::ui("Recents", "Recent"), theme::font(menu.ctx(), theme::PROPORTIONAL, 11.0f), p.text_muted());
      recent_heading = true;
    }
    const std::string label = row.entry == E::Recent
                                  ? std::filesystem::path(row.recent).filename().string()
                                  : std::string(row.title.ui());
    const pennox::Response r =
        widgets::menu_item(menu, row_icon(row), label.empty() ? row.recent : label,
                           row.shortcut.empty() ? std::nullopt : std::optional<std::string_view>(row.shortcut));
    if (row.entry == E::Recent) kit::tooltip(menu, r, row.recent);
    if (r.clicked) chosen = row;
  }
  if (chosen) (void)app::apply_file_menu_entry(app, *chosen);
}

void command_bar(app::AppState& app, Ui& bar) {
  const theme::Palette& p = theme::active_palette();
  bar.set_spacing({2.0f, bar.spacing().y});
  widgets::brand_label(bar, std::nullopt, "Vextrel", app::kVersion);
  widgets::vertical_separator(bar);
  const app::EditMode mode = app.edit_mode;
  if (app::command_bar_file_menu(mode)) {
    const pennox::Response file = widgets::icon_text_button(bar, "", i18n::ui("Fichier", "File"));
    widgets::register_widget(bar, "button", "file-menu", file);
    widgets::menu_below(bar, file, file_menu_id(), 240.0f, [&](Ui& menu) { file_menu_contents(app, menu); });
    widgets::vertical_separator(bar);
  }
  const app::UndoButton undo = app::undo_button(app, false), redo = app::undo_button(app, true);
  if (bar_button(bar, "undo-2", undo.enabled, undo.tooltip)) app::undo_in_editor(app, false);
  if (bar_button(bar, "redo-2", redo.enabled, redo.tooltip)) app::undo_in_editor(app, true);
  widgets::vertical_separator(bar);

  if (const std::string label = app::editing_label(app); !label.empty())
    bar.label(label, theme::font(bar.ctx(), theme::PROPORTIONAL, 13.0f), p.text_secondary());
  if (mode == app::EditMode::Form) {
    widgets::vertical_separator(bar);
    const pennox::Response finish =
        widgets::command_button(bar, "check", i18n::ui("Terminer la forme", "Finish form"), "", true);
    widgets::register_widget(bar, "button", "finish-form", finish);
    if (finish.clicked) return app::close_form_edit(app, true);
    if (bar_button(bar, "x", true, i18n::ui("Abandonner les modifications", "Discard the changes")))
      return app::close_form_edit(app, false);
    return;
  }
  if (!app::command_bar_model_commands(mode)) return;
  const pennox::Response rebuild =
      widgets::command_button(bar, "shapes", i18n::ui("Reconstruire", "Rebuild"), "Ctrl G", true);
  widgets::register_widget(bar, "button", "rebuild", rebuild);
  if (rebuild.clicked) app::rebuild_everything(app);
  widgets::vertical_separator(bar);
  if (bar_button(bar, "download", true, i18n::ui("Importer (STEP, IGES, STL)", "Import (STEP, IGES, STL)")))
    app::import_from_command_bar(app);
  if (bar_button(bar, "file-down", app::export_enabled(app),
                 i18n::ui("Exporter (STEP, IGES, STL, glTF)", "Export (STEP, IGES, STL, glTF)")))
    (void)app::export_from_command_bar(app);
}

void editor_status_text(const app::AppState& app, Ui& row) {
  const theme::Palette& p = theme::active_palette();
  const std::string* text = nullptr;
  app::StatusKind kind = app::StatusKind::Neutral;
  if (app.edit_mode == app::EditMode::Sketch) text = &app.sketch_editor->status_text, kind = app.sketch_editor->status_kind;
  else if (app.edit_mode == app::EditMode::Form) text = &app.form->status_text, kind = app.form->status_kind;
  if (!text || text->empty()) return;
  const app::StatusTone tone = app::status_tone(kind);
  const pennox::Color colour = tone == app::StatusTone::Warning ? p.warning()
                               : tone == app::StatusTone::Danger ? p.danger()
                                                                 : p.text_muted();
  row.label(*text, theme::font(row.ctx(), theme::PROPORTIONAL, 12.0f), colour);
}

}  // namespace vx::gui::chrome
