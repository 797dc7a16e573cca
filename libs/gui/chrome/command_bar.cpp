#include "gui/chrome/command_bar.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/assembly/assembly_actions.hpp"
#include "app/commands/file_menu.hpp"
#include "app/drawing/drawing_export.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/frame/command_bar.hpp"
#include "app/sketch/editor.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "app/state/form_state.hpp"
#include "gui/kit/kept_drawing.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/core/kept_region.hpp"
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

// A plain icon button, always enabled, named in the registry by its icon, with its hover text.
bool plain_button(Ui& bar, std::string_view icon, std::string_view hover) {
  const pennox::Response r = widgets::icon_toggle(bar, icon);
  widgets::register_widget(bar, "button", icon, r);
  kit::tooltip(bar, r, hover);
  return r.clicked;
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

// A menu's row is told by its title and its right-hand text together, so that a check can read which
// shortcut stands beside which command.
void register_hint(Ui& ui, std::string_view title, std::string_view hint, const pennox::Response& row) {
  std::string named;
  named.append(title).append(":").append(hint);
  widgets::register_widget(ui, "menu-shortcut", named, row);
}

pennox::Id file_menu_id() { return pennox::hash_id<"vextrel-file-menu">(0); }

// "Fichier" / "File" at 13 and a chevron, the text's width plus 30 wide and 24 high.
pennox::Response file_menu_button(Ui& bar) {
  const theme::Palette& p = theme::active_palette();
  const std::string_view text = i18n::ui("Fichier", "File");
  const pennox::FontId font = theme::font(bar.ctx(), theme::PROPORTIONAL, 13.0f);
  const pennox::Vec2 size = bar.text_size(font, text);
  const pennox::Rect r = bar.allocate({size.x + 30.0f, 24.0f});
  const pennox::Response resp = bar.interact(r, pennox::hash_id<"file-menu-button">(bar.id()), pennox::Sense::Click);
  if (resp.hovered) bar.paint(pennox::Shape::filled(r, p.hover_fill(), 4.0f));
  const float cy = r.center().y;
  bar.paint_text({r.x0 + 6.0f, cy - size.y * 0.5f, r.x0 + 6.0f + size.x, cy + size.y * 0.5f}, text, font, p.text());
  const float icon_x = r.x0 + 6.0f + size.x + 4.0f;
  (void)kit::paint_icon(bar, {icon_x, cy - 7.0f, icon_x + 14.0f, cy + 7.0f}, "chevron-down", {}, p.text_secondary(),
                        p.text_secondary());
  return resp;
}

}  // namespace

pennox::Response file_menu_entry(Ui& ui, std::string_view icon, std::string_view title, std::string_view hint,
                                 pennox::Color hint_colour) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect avail = ui.available_rect();
  const app::FileMenuRowLayout layout =
      app::file_menu_row_layout(avail.x0, avail.y0, ui.available_size().x, !hint.empty());
  const pennox::Rect rect = ui.allocate({layout.row.width, layout.row.height});
  const float dy = rect.y0 - layout.row.top;  // where the layout put the row, should it differ
  const float cy = layout.center_y + dy;
  const pennox::Response r = ui.interact(rect, pennox::hash_id(ui.id(), title), pennox::Sense::Click);
  if (r.hovered) ui.paint(pennox::Shape::filled(rect, p.hover_fill(), layout.corner_radius));
  const pennox::Rect icon_rect{layout.icon.left, layout.icon.top + dy, layout.icon.left + layout.icon.width,
                               layout.icon.top + dy + layout.icon.height};
  (void)kit::paint_icon(ui, icon_rect, icon, {}, p.text(), p.text());
  const pennox::FontId title_font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, 15.0f);
  const pennox::Vec2 title_size = ui.text_size(title_font, title);
  ui.paint_text({layout.title_x, cy - title_size.y * 0.5f, layout.title_x + title_size.x, cy + title_size.y * 0.5f},
                title, title_font, p.text());
  if (layout.hint_right) {
    const pennox::FontId hint_font = theme::font(ui.ctx(), theme::PROPORTIONAL, 13.0f);
    const pennox::Vec2 hint_size = ui.text_size(hint_font, hint);
    const float right = *layout.hint_right;
    ui.paint_text({right - hint_size.x, cy - hint_size.y * 0.5f, right, cy + hint_size.y * 0.5f}, hint, hint_font,
                  hint_colour);
  }
  widgets::register_widget(ui, "menu_item", title, r);
  return r;
}

bool file_menu_contents(app::AppState& app, Ui& menu, FileMenuPart part) {
  using E = app::FileMenuEntry;
  const theme::Palette& p = theme::active_palette();
  const auto rows = app::file_menu_rows(app.recent_files);
  std::optional<app::FileMenuRow> chosen;
  bool recent_heading = false;
  for (const app::FileMenuRow& row : rows) {
    if ((part == FileMenuPart::Commands && row.entry == E::Recent) || (part == FileMenuPart::Recents && row.entry != E::Recent))
      continue;
    if (row.entry == E::DemoPart || row.entry == E::CheckUpdates) widgets::separator_line(menu);
    if (row.entry == E::Recent && !recent_heading) {
      widgets::separator_line(menu);
      if (part == FileMenuPart::Recents) {
        // The tablet drawer's caption: indented, semibold, in a line of its own height (a row as tall as
        // the drawer's endless list centred it half a million points down, and the rows after it).
        const pennox::Rect a = menu.available_rect();
        Ui heading = menu.child({a.x0, a.y0, a.x1, a.y0 + 24.0f}, pennox::Layout::row());
        heading.add_space(14.0f);
        (void)heading.label(i18n::ui("Recents", "Recent"), theme::font(menu.ctx(), theme::GEIST_SEMIBOLD, 12.0f),
                            p.text_muted());
        menu.take(heading);
      } else {
        menu.label(i18n::ui("Recents", "Recent"), theme::font(menu.ctx(), theme::PROPORTIONAL, 11.0f), p.text_muted());
      }
      recent_heading = true;
    }
    const std::string label = row.entry == E::Recent
                                  ? std::filesystem::path(row.recent).filename().string()
                                  : std::string(row.title.ui());
    // The drawer leaves a path without a last component unnamed; the menu names it by the whole path.
    const std::string_view title =
        label.empty() && part != FileMenuPart::Recents ? std::string_view(row.recent) : std::string_view(label);
    // The right-hand text: the row's hint, else its shortcut; a recent file's path is its hover text.
    std::string_view hint = row.hint.ui().empty() ? std::string_view(row.shortcut) : row.hint.ui();
    if (row.entry == E::Recent) hint = {};
    // The drawer's rows hint in the muted colour, the File menu's in the secondary one.
    const pennox::Response r = file_menu_entry(menu, row_icon(row), title, hint,
                                               part == FileMenuPart::Recents ? p.text_muted() : p.text_secondary());
    if (!hint.empty()) register_hint(menu, title, hint, r);
    if (row.entry == E::Recent) kit::tooltip(menu, r, row.recent);
    if (r.clicked) chosen = row;
  }
  if (chosen) (void)app::apply_file_menu_entry(app, *chosen);
  return chosen.has_value();
}

namespace {

// Every value the bar draws from; the brand's version and the Form's buttons follow from the build, the
// mode and the language.
struct CommandBarLook {
  app::EditMode mode = app::EditMode::Part;
  app::UndoButton undo{}, redo{};
  std::string editing{};
  bool export_enabled = false;
  std::uint8_t palette = 0;
  bool english = false;
  bool operator==(const CommandBarLook&) const = default;
  static CommandBarLook of(const app::AppState& app) {
    const bool models = app::command_bar_model_commands(app.edit_mode) && app.edit_mode != app::EditMode::Form;
    return {app.edit_mode,      app::undo_button(app, false),      app::undo_button(app, true),
            app::command_bar_editing_text(app), models && app::export_enabled(app), theme::PALETTE_INDEX,
            i18n::ui_english()};
  }
};

// The bar drawn from `look`; whether a click was answered.
bool draw_command_bar(app::AppState& app, Ui& bar, const CommandBarLook& look) {
  const theme::Palette& p = theme::active_palette();
  bar.set_spacing({2.0f, bar.spacing().y});
  widgets::brand_label(bar, std::nullopt, "Vextrel", app::kVersion);
  widgets::vertical_separator(bar);
  const app::EditMode mode = look.mode;
  bool answered = false;
  if (app::command_bar_file_menu(mode)) {
    const pennox::Response file = file_menu_button(bar);
    widgets::register_widget(bar, "button", "file-menu", file);
    answered = file.clicked;
    if (file.clicked) app::forget_deleted_recent_files(app);
    widgets::menu_below(bar, file, file_menu_id(), 340.0f, [&](Ui& menu) { file_menu_contents(app, menu); });
    widgets::vertical_separator(bar);
  }
  if (bar_button(bar, "undo-2", look.undo.enabled, look.undo.tooltip)) app::undo_in_editor(app, false), answered = true;
  if (bar_button(bar, "redo-2", look.redo.enabled, look.redo.tooltip)) app::undo_in_editor(app, true), answered = true;
  widgets::vertical_separator(bar);

  if (!look.editing.empty()) bar.label(look.editing, theme::font(bar.ctx(), theme::PROPORTIONAL, 13.0f), p.text_secondary());
  if (mode == app::EditMode::Form) {
    widgets::vertical_separator(bar);
    const pennox::Response finish =
        widgets::command_button(bar, "check", i18n::ui("Terminer la forme", "Finish form"), "", true);
    widgets::register_widget(bar, "button", "finish-form", finish);
    if (finish.clicked) {
      app::close_form_edit(app, true);
      return true;
    }
    if (plain_button(bar, "x", i18n::ui("Abandonner les modifications", "Discard the changes"))) {
      app::close_form_edit(app, false);
      return true;
    }
    return answered;
  }
  if (!app::command_bar_model_commands(mode)) return answered;
  const pennox::Response rebuild =
      widgets::command_button(bar, "shapes", i18n::ui("Reconstruire", "Rebuild"), "Ctrl G", true);
  widgets::register_widget(bar, "button", "rebuild", rebuild);
  if (rebuild.clicked) app::rebuild_everything(app), answered = true;
  widgets::vertical_separator(bar);
  if (plain_button(bar, "download", i18n::ui("Importer (STEP, IGES, STL)", "Import (STEP, IGES, STL)")))
    app::import_from_command_bar(app), answered = true;
  if (bar_button(bar, "file-down", look.export_enabled,
                 i18n::ui("Exporter (STEP, IGES, STL, glTF)", "Export (STEP, IGES, STL, glTF)"))) {
    answered = true;
    if (!app::export_from_command_bar(app)) app::open_drawing_export_dialog(app, app::DrawingExportFormat::Pdf);
  }
  return answered;
}

// The bar as last drawn at rest, with where the pointer or a press would reach it.
struct KeptCommandBar {
  CommandBarLook look{};
  std::vector<pennox::Rect> hot{};
  pennox::KeptRegion region{};
};

}  // namespace

void command_bar(app::AppState& app, Ui& bar) {
  // At rest, the bar as it was drawn is given again from its record while nothing it reads changes and
  // nothing touches it (the File menu open keeps it live).
  pennox::Context& ctx = bar.ctx();
  auto& slot = ctx.memory().get<std::shared_ptr<KeptCommandBar>>(pennox::hash_id(bar.id(), std::string_view("drawn")));
  if (slot == nullptr) slot = std::make_shared<KeptCommandBar>();
  KeptCommandBar& kept = *slot;
  CommandBarLook look = CommandBarLook::of(app);
  if (kept.region.held() && kept.look == look && kit::untouched(ctx, kept.hot, kept.region.responses()) &&
      kept.region.replay(bar))
    return;
  const pennox::Rect area = bar.available_rect();
  kept.region.begin(bar);
  const bool answered = draw_command_bar(app, bar, look);
  if (kept.region.end(bar, !answered)) {
    kept.hot.assign(1, area);
    for (const pennox::WidgetInfo& w : kept.region.widgets()) kept.hot.push_back(w.rect);
    kept.look = std::move(look);
    if (!kit::untouched(ctx, kept.hot, kept.region.responses())) kept.region.drop();
  }
}

void editor_status_text(const app::AppState& app, Ui& row) {
  const theme::Palette& p = theme::active_palette();
  const std::string* text = nullptr;
  app::StatusKind kind = app::StatusKind::Neutral;
  std::pair<std::string, app::StatusKind> hint;
  if (app.edit_mode == app::EditMode::Assembly) hint = app::assembly_hint(app), text = &hint.first, kind = hint.second;
  else if (app.edit_mode == app::EditMode::Sketch) text = &app.sketch_editor->status_text, kind = app.sketch_editor->status_kind;
  else if (app.edit_mode == app::EditMode::Form) text = &app.form->status_text, kind = app.form->status_kind;
  else if (app.edit_mode == app::EditMode::Sketch3d) text = &app.sketch3d->status, kind = app.sketch3d->status_kind;
  if (!text || text->empty()) return;
  const app::StatusTone tone = app::status_tone(kind);
  const pennox::Color colour = tone == app::StatusTone::Warning ? p.warning()
                               : tone == app::StatusTone::Danger ? p.danger()
                                                                 : p.text_muted();
  // A hint longer than the room ends in "…" there (the registry keeps it whole) and shows whole on hover.
  const pennox::FontId font = theme::font(row.ctx(), theme::PROPORTIONAL, 12.0f);
  const std::string shown = widgets::fitted_text(row, font, *text, row.available_size().x);
  const pennox::Response line = row.label(shown, font, colour);
  widgets::register_widget(row, "status-line", *text, line);
  if (shown != *text) kit::tooltip(row, line, *text);
}

}  // namespace vx::gui::chrome
