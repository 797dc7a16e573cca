#include "gui/browser/rename_row.hpp"

#include <cmath>
#include <string>

#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/tree_row.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::browser {

namespace ba = app::browser_action;

bool rename_row(app::BrowserState& browser, const app::TreeItem& row, pennox::Ui& ui, int depth,
                std::string_view icon, std::vector<app::BrowserAction>& actions) {
  if (!browser.rename || !app::same_row(*browser.rename, row)) return false;
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect line = ui.allocate({ui.available_size().x, kit::kTreeRowHeight});
  const float indent = std::round((static_cast<float>(depth) * 14.0f + 40.0f) * 32.0f) / 32.0f;
  const float cy = line.center().y;
  (void)kit::paint_icon(ui, {line.x0 + indent, cy - 7.0f, line.x0 + indent + 14.0f, cy + 7.0f}, icon, {}, p.accent(), {});
  const float x = line.x0 + indent + 16.0f;
  pennox::Ui field_ui = ui.child({x, line.y0, line.x1, line.y1}, pennox::Layout::row());
  widgets::TextFieldOptions options;
  options.select_all = true;
  options.focus_request = &browser.rename_focus;
  const widgets::FieldResponse field =
      widgets::text_field(field_ui, "tree-rename", browser.rename_text, std::max(line.x1 - x - 8.0f, 10.0f), options);
  if (field.active) browser.rename_held = true;
  if (field.cancelled) actions.push_back(ba::CancelRename{});
  else if (browser.rename_held && !field.active) actions.push_back(ba::CommitRename{});
  return true;
}

std::optional<app::ChipChoice> row_menu(pennox::Ui& ui, std::string_view id, const pennox::Response& target,
                                        const std::function<app::RowMenu()>& make,
                                        std::vector<app::BrowserAction>& actions) {
  std::optional<app::ChipChoice> chip;
  const theme::Palette& p = theme::active_palette();
  float min_width = 200.0f;
  (void)widgets::context_menu(
      ui, id, target,
      [&](pennox::Ui& list) {
        const app::RowMenu menu = make();
        min_width = menu.min_width;
        list.expand_min({menu.min_width, 0.0f});
        for (const app::RowMenuEntry& entry : menu.rows) {
          // The colour entry is the body rows' colour picker, which those rows draw themselves.
          if (std::holds_alternative<app::ColorEntry>(entry.choice)) continue;
          const std::optional<std::string_view> shortcut =
              entry.shortcut.empty() ? std::nullopt : std::optional<std::string_view>(entry.shortcut);
          const pennox::Response item = widgets::menu_item(
              list, entry.icon, entry.text(), shortcut,
              entry.danger ? std::optional<pennox::Color>(p.danger()) : std::nullopt);
          if (!entry.hover.empty()) kit::tooltip(list, item, entry.hover);
          if (!item.clicked) continue;
          if (const auto* action = std::get_if<app::BrowserAction>(&entry.choice)) actions.push_back(*action);
          if (const auto* choice = std::get_if<app::ChipChoice>(&entry.choice)) chip = *choice;
        }
      },
      min_width);
  return chip;
}

}  // namespace vx::browser
