/*
 * Draws one row of three buttons for a gallery image and acts on their clicks once the row is laid
 * out. Opening the file and showing its folder go straight to the app, their results dropped,
 * while a removal is only noted in the caller's slot, so the gallery can finish drawing before its
 * list changes.
 */
#include "gui/interaction/render_file_row.hpp"

#include <string>

#include "app/interaction/desktop_open.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::interaction {

void render_file_row(app::AppState& app, pennox::Ui& ui, const std::string& path, std::size_t index,
                     std::optional<std::size_t>& removal) {
  app::reap_desktop_openers(app);
  pennox::Ui row = ui.child(pennox::Rect{ui.cursor().x, ui.cursor().y, ui.max_rect().x1, ui.cursor().y + 26.0f},
                            pennox::Layout::row());
  // The index keeps the names apart between rows: index 2 registers open-2, folder-2 and remove-2.
  const std::string key = std::to_string(index);
  const pennox::Response open = widgets::icon_text_button_alt(row, "image", i18n::ui("Ouvrir", "Open"));
  widgets::register_widget(row, "gallery-file", "open-" + key, open);
  const pennox::Response folder = widgets::icon_text_button_alt(row, "folder-open", i18n::ui("Dossier", "Folder"));
  widgets::register_widget(row, "gallery-file", "folder-" + key, folder);
  const pennox::Response remove = widgets::icon_text_button_alt(row, "x", i18n::ui("Retirer", "Remove"));
  widgets::register_widget(row, "gallery-file", "remove-" + key, remove);
  ui.take(row);
  // The opener is told of the file even when it is gone: it says so itself.
  if (open.clicked) (void)app::open_with_desktop(app, path);
  if (folder.clicked) (void)app::show_in_folder(app, path);
  if (remove.clicked) removal = index;
}

}  // namespace vx::gui::interaction
