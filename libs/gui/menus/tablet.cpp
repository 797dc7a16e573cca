/*
 * Lays out the tablet interface: a top bar, a separate strip of workspace tabs in portrait, a dock
 * of pinned tools at the bottom, and above them the tool sheet and the main menu drawer. The parts
 * share their open flags, the search text and the chosen category through the interface state,
 * which is how a button in one bar opens a sheet drawn by another function. Many taps are recorded
 * in locals while a panel or area is being built and carried out once it is done; others, such as
 * undo and the pane toggles, act on the spot.
 */
#include "gui/menus/tablet.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/browser/command_active.hpp"
#include "app/browser/row_menus.hpp"
#include "app/commands/file_menu.hpp"
#include "app/commands/run_command.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/document/titles.hpp"
#include "app/documents/open_documents.hpp"
#include "app/edit/edits.hpp"
#include "app/frame/command_bar.hpp"
#include "app/frame/ribbon_answers.hpp"
#include "app/frame/window_rules.hpp"
#include "app/frame/workspace_texts.hpp"
#include "app/ribbon/ribbon.hpp"
#include "app/settings/settings.hpp"
#include "app/settings/settings_menus.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/tool_sheet.hpp"
#include "gui/chrome/command_bar.hpp"
#include "gui/chrome/ribbon_bar.hpp"
#include "gui/chrome/ribbon_frame.hpp"
#include "gui/kit/menus.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tabs.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/touch_widgets.hpp"
#include "gui/menus/display_menu.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/core/panels.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/popup.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::gui::menus {

namespace {

using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;

// The scrim and the drawer start at this height as well, so they stay flush with the bar if it
// changes.
constexpr float kTopBar = 56.0f;
// With the panel's margins of 6 above and below, 84 points are left for the tools.
constexpr float kDock = 96.0f;

// A full-width row at the top of the free space, cut short where less than `height` remains: 44
// asked with 30 left gives 30. The callers hand it back with `take` once it is filled.
Ui line_of(Ui& ui, float height) {
  const Rect a = ui.available_rect();
  return ui.child(Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row());
}

using widgets::paint_text;


// What the top bar asked for in a frame, carried out after its panel in this order: another open
// document, an item of the current one, a workspace.
struct TopRequests {
  // An index into the list as it stood when the menu was drawn; tablet_panels compares it with the
  // current size before switching.
  std::optional<std::size_t> document;  // among the parked documents
  std::optional<doc::DocumentItem> item;
  std::optional<app::WorkspaceTab> workspace;
};

// The title block's popup: the current document's item tabs (the current one checked), then the other
// open documents.
void item_menu(app::AppState& app, Ui& menu, TopRequests& out) {
  // Rows are built one for one from the tabs, so the index that check_menu returns also picks the
  // tab. The second list below relies on the same pairing with the background documents.
  const std::vector<app::DocumentTab> tabs = app::document_tab_records(app);
  std::vector<kit::CheckRow> rows;
  for (const app::DocumentTab& t : tabs) rows.push_back({std::string(app::item_kind_icon(t.item)), t.label, t.active});
  if (const auto chosen = kit::check_menu(menu, rows)) out.item = tabs[*chosen].item;
  const std::vector<app::OpenDocument>& others = *app.background_documents;
  // Leaving here keeps a lone separator from being drawn under the last item.
  if (others.empty()) return;
  widgets::separator_line(menu);
  rows.clear();
  for (const app::OpenDocument& d : others)
    rows.push_back({std::string(app::document_icon(d.document)), app::open_document_title(d), false});
  if (const auto chosen = kit::check_menu(menu, rows)) out.document = *chosen;
}

// Fills the bar from both ends: the menu button, the title block and, when asked, the workspace
// tabs from the left, then the buttons from the right in the space that remains. Choices of
// document, item or workspace go to `out` because carrying them out changes what the rest of the
// bar is showing.
void top_row(app::AppState& app, Ui& row, bool show_workspaces, TopRequests& out) {
  app::InterfaceState& menus = *app.menus;
  const theme::Palette& p = theme::active_palette();
  row.set_spacing({6.0f, row.spacing().y});
  const pennox::Response menu = dock_icon_button(row, "t-menu", menus.main_menu_open, true);
  widgets::register_widget(row, "dock-button", "t-menu", menu);
  kit::tooltip(row, menu, i18n::ui("Menu principal", "Main menu"));
  if (menu.clicked) {
    menus.main_menu_open = !menus.main_menu_open;
    // The sheet and the drawer are both drawn on the modal layer, so opening the drawer closes the
    // sheet.
    if (menus.main_menu_open) menus.tool_sheet_open = false;
  }

  // The document header: the document's file name, marked while it has changes not saved (an open
  // editor's included), over what the workspace holds. A tap opens the menu of the document's items and
  // the other open documents.
  auto& kept = row.ctx().memory().get<app::WorkspaceTextsMemory>(pennox::hash_id<"tablet-texts">(0));
  const std::string title = app::document_title(app) + ".vxtl" + (app::document_unsaved(app) ? " *" : "");
  const std::string_view summary = app::kept_workspace_summary(app, kept);
  const pennox::FontId title_font = theme::font(row.ctx(), theme::GEIST_MEDIUM, 14.0f);
  const pennox::FontId small = theme::font(row.ctx(), theme::PROPORTIONAL, 11.0f);
  // The wider of the two texts sets the width, up to 260, with 8 points of padding on each side:
  // texts of 120 and 180 give a block of 196, and a text of 300 gives 276.
  const float width =
      std::min(std::max(row.text_size(title_font, title).x, row.text_size(small, summary).x), 260.0f) + 16.0f;
  const Rect block = row.allocate({width, 48.0f});
  const pennox::Response header =
      row.interact(block, pennox::hash_id<"tablet-title">(row.id()), pennox::Sense::Click);
  if (header.hovered) row.paint(pennox::Shape::filled(block, p.hover_fill(), 8.0f));
  const float summary_y = title.empty() ? block.center().y : block.center().y + 10.0f;
  if (!title.empty())
    paint_text(row, {block.x0 + 8.0f, block.center().y - 8.0f - row.text_size(title_font, title).y * 0.5f}, title,
               title_font, p.text());
  paint_text(row, {block.x0 + 8.0f, summary_y - row.text_size(small, summary).y * 0.5f}, summary, small,
             p.text_muted());
  widgets::register_widget(row, "tablet-title", title, header);
  widgets::register_widget(row, "tablet-summary", summary, header);
  // The tabs are brought in line with the document before the menu lists them.
  if (header.clicked) app::sync_item_tabs(app);
  (void)widgets::menu_below(row, header, pennox::hash_id<"tablet-item-menu">(0), 260.0f,
                            [&](Ui& items) { item_menu(app, items, out); });

  if (show_workspaces) {
    // Guesses the width of the tabs before they are laid out. The 30 per label matches
    // touch_workspace_tabs, with 28 of padding in a chip and 2 of spacing after it. It stays a
    // guess because the current tab is drawn in a heavier font than the one measured here.
    float estimate = 8.0f;
    for (const auto& [tab, label] : app::workspace_list(app)) estimate += row.text_size(title_font, label).x + 30.0f;
    // Half of what is left over goes before the tabs, which centres them in it: 1000 available
    // with an estimate of 400 leaves 272, so 136 is added. Rounding to 1/32 of a point absorbs
    // tiny differences in the measured widths. When nothing is left over, the tabs start right
    // after the title.
    if (const float free = row.available_size().x - 328.0f - estimate; free > 0.0f)
      row.add_space(std::round(free * 0.5f * 32.0f) / 32.0f);
    touch_workspace_tabs(app, row, out.workspace);
  }

  // Laid out from the right edge, so the calls below run against the order on screen: the ellipsis
  // is outermost and undo ends up nearest the middle.
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  right.set_spacing({4.0f, right.spacing().y});
  const auto button = [&](std::string_view icon, std::string_view key, bool selected, bool enabled,
                          std::string_view hover) {
    const pennox::Response r = dock_icon_button(right, icon, selected, enabled);
    widgets::register_widget(right, "dock-button", key, r, selected);
    kit::tooltip(right, r, hover);
    return r;
  };
  // For these buttons the icon's name also serves as the key they are registered under. The result
  // is true only for a click on an enabled button, so callers can act on it directly.
  const auto action = [&](std::string_view icon, bool selected, bool enabled, std::string_view hover) {
    return button(icon, icon, selected, enabled, hover).clicked && enabled;
  };
  const pennox::Response more =
      button("ellipsis", "display-export", false, true, i18n::ui("Affichage et export", "Display and export"));
  (void)widgets::menu_below(right, more, pennox::hash_id<"tablet-display-menu">(0),
                            DISPLAY_MENU_WIDTH, [&](Ui& items) { display_menu(app, items); });
  if (action("t-sliders", app.right_pane_visible, true, i18n::ui("Proprietes", "Properties")))
    app.right_pane_visible = !app.right_pane_visible;
  if (action("t-layers", app.browser_visible, true, i18n::ui("Navigateur", "Browser")))
    app.browser_visible = !app.browser_visible;
  const Rect gap = right.allocate({9.0f, 32.0f});
  right.paint(pennox::Shape::segment({gap.center().x, gap.y0}, {gap.center().x, gap.y1}, p.border(), 1.0f));
  // Both states are read before either button is drawn, so a tap on redo does not alter how undo
  // appears in the same frame.
  const app::UndoButton undo = app::undo_button(app, false), redo = app::undo_button(app, true);
  if (action("redo-2", false, redo.enabled, i18n::ui("Retablir", "Redo"))) app::undo_in_editor(app, true);
  if (action("undo-2", false, undo.enabled, i18n::ui("Annuler", "Undo"))) app::undo_in_editor(app, false);
  row.take(right);
}

// The pinned tools, then "More"; the tapped commands in tap order.
void dock_row(app::AppState& app, Ui& row, const app::DockEntries& entries, std::vector<app::AppCommand>& tapped,
              bool& more) {
  const theme::Palette& p = theme::active_palette();
  row.set_spacing({2.0f, row.spacing().y});
  const Rect all = row.available_rect();
  // The pins scroll sideways when more than the dock holds; "More" stays at the right end.
  Ui strip = row.child(all, pennox::Layout::row());
  // 90 points are held back for "More": a row 800 wide gives the pins 710. The floor of 1 keeps
  // the width positive when the row is narrower than that reserve.
  widgets::horizontal_scroll_area(strip, "tablet-dock-scroll", std::max(1.0f, all.width() - 90.0f), true, [&](Ui& tools) {
  tools.set_spacing({2.0f, tools.spacing().y});
  for (std::size_t i = 0; i < entries.pinned.size(); ++i) {
    const app::ToolEntry& e = entries.pinned[i];
    // A divider marks each change of category between neighbours, not each category. Pins of
    // categories A, A, B, A therefore get two dividers, one before B and one before the last A.
    if (i > 0 && entries.pinned[i - 1].category != e.category) {
      const Rect gap = tools.allocate({13.0f, 56.0f});
      tools.paint(pennox::Shape::segment({gap.center().x, gap.y0}, {gap.center().x, gap.y1}, p.border(), 1.0f));
    }
    // Depends on position as well as id: the sketch tool stands out only while it is the first
    // pin.
    const bool emphasised = i == 0 && e.id == "sketch";
    const pennox::Response r = tool_button(tools, {.icon = e.icon, .overlay = e.overlay, .label = e.label,
                                                   .emphasised = emphasised,
                                                   .selected = app::is_command_active(app, e.command),
                                                   .enabled = e.enabled});
    widgets::register_widget(tools, "dock-tool", e.id, r, emphasised);
    // A tool without a description falls back to its full name, which the short label under the
    // icon may not show.
    kit::tooltip(tools, r, e.description.empty() ? std::string_view(e.name) : e.description);
    if (r.clicked && e.enabled) tapped.push_back(e.command);
  }
  });
  row.take(strip);
  // Taken from what the scrolling strip left over, so it must come after `row.take(strip)`.
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  const pennox::Response r = tool_button(right, {.icon = "ellipsis", .label = i18n::ui("Plus", "More"),
                                                 .selected = app.menus->tool_sheet_open});
  widgets::register_widget(right, "dock-tool", "more", r, app.menus->tool_sheet_open);
  if (r.clicked) more = true;
  row.take(right);
}

// Builds the dock, then acts on it. `entries` points into lists owned by the application, so taps
// on pinned tools are collected first and their commands run after the panel, when nothing here
// reads those lists any more. The pointer is null for a workspace without lists, and the ribbon
// strip then handles its own commands.
void tablet_dock(app::AppState& app, Ui& root) {
  const app::ToolSheetLists* lists = app::tool_sheet_lists(app);
  const app::DockEntries* entries = lists ? &lists->entries : nullptr;
  pennox::PanelOptions setup;
  setup.name = "tablet-dock";
  setup.edge = pennox::Edge::Bottom;
  // Default, minimum and maximum are equal, which leaves the dock no other height to take.
  setup.default_size = setup.min_size = setup.max_size = kDock;
  setup.margin = {8.0f, 8.0f, 6.0f, 6.0f};
  setup.fill = theme::active_palette().window();
  std::vector<app::AppCommand> tapped;
  bool more = false;
  (void)pennox::show_panel(root, setup, [&](Ui& panel) {
    Ui row = panel.child(panel.available_rect(), pennox::Layout::row());
    // A workspace without a list of its own (the drawing) shows its ribbon in the dock.
    if (entries) dock_row(app, row, *entries, tapped, more);
    else workspace_ribbon_strip(app, row, app.ribbon_labels);
    panel.take(row);
  });
  if (more) {
    // The same button opens and closes the sheet. A category of 255 matches none of the five that
    // category_list draws, so it is replaced by the first. The search field is asked to take the
    // focus on opening, and the request is withdrawn on closing.
    app.menus->tool_sheet_open = !app.menus->tool_sheet_open;
    if (app.menus->tool_category == 255) app.menus->tool_category = 0;
    app.menus->focus_tool_search = app.menus->tool_sheet_open;
  }
  for (const app::AppCommand& c : tapped) (void)app::run_app_command(app, c);
}

// A scrim over the window below the top bar; true when tapped.
bool scrim(pennox::Context& ctx, std::string_view name) {
  const Vec2 screen = ctx.screen_size();
  pennox::AreaOptions area;
  area.name = name;
  // The top bar stays outside the rectangle: it is not dimmed, and a tap on it is not reported by
  // this function.
  area.rect = {0.0f, kTopBar, screen.x, screen.y};
  area.layer = pennox::Layer::Scrim;
  bool tapped = false;
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    ui.paint(pennox::Shape::filled(ui.max_rect(), {0, 0, 0, 96}));
    const pennox::Response r = ui.interact(ui.max_rect(), pennox::hash_id(0, name), pennox::Sense::Click);
    if (r.clicked) tapped = true;
  });
  return tapped;
}

// Draws the five categories with their tool counts. While the search text yields a query, no
// category is marked as selected, although `tool_category` keeps its value and is marked again
// once the search is emptied.
void category_list(Ui& column, app::InterfaceState& menus, const app::ToolSheetLists& lists) {
  const theme::Palette& p = theme::active_palette();
  const bool searching = !app::tool_query(menus.tool_search).empty();
  for (std::uint8_t c = 0; c < 5; ++c) {
    const int count = lists.counts[c];
    const bool selected = !searching && menus.tool_category == c;
    const Rect cell = column.allocate({column.available_size().x - 12.0f, 52.0f});
    // The id comes from the index and not from the label, so it survives a change of language.
    const pennox::Response r =
        column.interact(cell, pennox::hash_id(pennox::hash_id<"tablet-category">(0), std::uint64_t{c}),
                        pennox::Sense::Click);
    if (selected) column.paint(pennox::Shape::filled(cell, p.accent_soft(), 8.0f));
    else if (r.hovered) column.paint(pennox::Shape::filled(cell, p.hover_fill(), 8.0f));
    const std::string_view label = app::tool_category_label(c);
    const pennox::FontId font = theme::font(column.ctx(), selected ? theme::GEIST_SEMIBOLD : theme::GEIST_MEDIUM, 15.0f);
    paint_text(column, {cell.x0 + 14.0f, cell.center().y - column.text_size(font, label).y * 0.5f}, label, font,
               selected ? p.accent() : p.text_secondary());
    const std::string n = std::to_string(count);
    const pennox::FontId mono = theme::font(column.ctx(), theme::MONOSPACE, 12.0f);
    // The count is measured first so that it can be aligned to the right: a number 15 wide in a
    // cell ending at 208 starts at 208 - 12 - 15 = 181.
    const Vec2 size = column.text_size(mono, n);
    paint_text(column, {cell.x1 - 12.0f - size.x, cell.center().y - size.y * 0.5f}, n, mono, p.text_muted());
    widgets::register_widget(column, "tool-category", label, r, selected);
    if (r.clicked) {
      // Choosing a category also drops the search; otherwise the query would keep the choice from
      // showing as selected.
      menus.tool_category = c;
      menus.tool_search.clear();
    }
  }
}

// A card's id and its star's, made once for each list shown.
struct CardIds {
  // The `shown_version` of the list that the ids were made from.
  std::uint64_t version = 0;
  std::vector<std::pair<pennox::Id, pennox::Id>> ids;
};

// Returns ids in the order of `lists.shown`, hashing the tool names again only when the list
// changes. The result refers to the context's memory and is rewritten by a later call with another
// list, so it is meant for use within the frame.
const CardIds& card_ids(pennox::Context& ctx, const app::ToolSheetLists& lists) {
  static const pennox::Id key = pennox::hash_id<"tablet-card-ids">(0);
  static const pennox::Id cards = pennox::hash_id<"tablet-card">(0);
  static const pennox::Id pins = pennox::hash_id<"tablet-pin">(0);
  CardIds& memo = ctx.memory().get<CardIds>(key);
  // The size is compared as well as the version, which catches a fresh memo whose version 0
  // happens to equal the list's. A list of equal version and size counts as unchanged, so whatever
  // alters the tools in `shown` has to alter `shown_version` too.
  if (memo.version != lists.shown_version || memo.ids.size() != lists.shown.size()) {
    memo.version = lists.shown_version;
    memo.ids.clear();
    for (const app::ToolEntry& e : lists.shown) memo.ids.emplace_back(pennox::hash_id(cards, e.id), pennox::hash_id(pins, e.id));
  }
  return memo;
}

// One card; the star's and the card's clicks.
void tool_card(Ui& row, const app::ToolEntry& e, std::pair<pennox::Id, pennox::Id> ids,
               std::pair<pennox::FontId, pennox::FontId> fonts, bool pinned, float width,
               std::optional<std::string>& pin, std::optional<app::AppCommand>& run) {
  const theme::Palette& p = theme::active_palette();
  const Rect card = row.allocate({width, 84.0f});
  // The star first: over the card, it takes the pointer before the card does.
  const Vec2 star{card.x1 - 18.0f, card.y0 + 18.0f};
  // The area to tap is 28 points square, larger than the 18 point star drawn in it. For a card
  // whose right edge is 300 and top 100, the star's centre is at (282, 118) and the target runs
  // from 268 to 296 and from 104 to 132.
  const Rect target{star.x - 14.0f, star.y - 14.0f, star.x + 14.0f, star.y + 14.0f};
  const pennox::Response s = row.interact(target, ids.second, pennox::Sense::Click);
  // A disabled tool still reacts to hovering but not to a click. Its star keeps sensing clicks, so
  // such a tool can be pinned or unpinned all the same.
  const pennox::Response r = row.interact(card, ids.first, e.enabled ? pennox::Sense::Click : pennox::Sense::Hover);
  // Hovering takes precedence over the pinned tint. The painting has to follow the interaction
  // because the fill depends on its answer.
  row.paint(pennox::Shape::filled(card, r.hovered ? p.hover_fill() : pinned ? p.accent_soft() : p.window(), 10.0f));
  row.paint(pennox::Shape::stroked(card, p.border(), 1.0f, 10.0f));
  const float cy = card.center().y;
  const Rect tile{card.x0 + 12.0f, cy - 24.0f, card.x0 + 60.0f, cy + 24.0f};
  row.paint(pennox::Shape::filled(tile, p.slot(10), 8.0f));
  const pennox::Color g = !e.enabled ? p.text_disabled() : pinned ? p.accent() : p.text();
  (void)kit::paint_icon(row, {tile.center().x - 14.0f, cy - 14.0f, tile.center().x + 14.0f, cy + 14.0f}, e.icon,
                        e.overlay.value_or(std::string_view{}), g, p.accent());
  const float name_h = row.text_size(fonts.first, e.name).y;
  // The texts keep to their column, short of the star: the hint wraps there and takes the lines the card
  // has under the name; what still does not fit ends with "…", as the tiles' captions do, where it ran
  // past the card.
  const float room = std::max(0.0f, card.x1 - (card.x0 + 72.0f) - 32.0f);
  // The text column starts 72 points in, 12 past the icon's tile, and stops 32 short of the right
  // edge: a card 300 wide leaves 196 for the name. The name sits a little above the middle to make
  // room for the hint.
  paint_text(row, {card.x0 + 72.0f, cy - name_h * 0.5f - 7.0f}, widgets::fitted_text(row, fonts.first, e.name, room),
             fonts.first, g);
  if (!e.description.empty()) {
    const float top = cy + name_h * 0.5f - 4.0f, line = row.text_size(fonts.second, "Ag").y;
    // Counts the whole lines that fit above the bottom edge. In a card from 0 to 84 with a name 18
    // high, the hint starts at 42 + 9 - 4 = 47; the 35 points left hold two lines of 14. At least
    // one line is kept, which also keeps a negative quotient away from the unsigned cast.
    const auto most = static_cast<std::size_t>(std::max(1.0f, std::floor((card.y1 - 2.0f - top) / line)));
    const std::vector<std::string> lines = widgets::wrap_lines(row, fonts.second, e.description, room, most);
    for (std::size_t k = 0; k < lines.size(); ++k)
      paint_text(row, {card.x0 + 72.0f, top + static_cast<float>(k) * line}, lines[k], fonts.second, p.text_muted());
  }
  (void)kit::paint_icon(row, {star.x - 9.0f, star.y - 9.0f, star.x + 9.0f, star.y + 9.0f}, "star", {},
                        pinned ? p.accent() : p.text_muted(), p.accent());
  widgets::register_widget(row, "tool-card", e.id, r, pinned);
  widgets::register_widget(row, "tool-pin", e.id, s, pinned);
  // One tap does one thing: the star's click is looked at first and the card's command is
  // considered only without it.
  if (s.clicked) pin = e.id;
  else if (r.clicked && e.enabled) run = e.command;
}

// Runs the sheet for one frame. It closes itself when the workspace has no lists or the scrim is
// tapped, and draws no sheet in either case. Otherwise it draws the header, the categories and the
// grid of cards, gathering a pin, a close or a command to carry out at the end.
void tool_sheet(app::AppState& app, pennox::Context& ctx) {
  app::InterfaceState& menus = *app.menus;
  if (!menus.tool_sheet_open) return;
  // The same code picks the workspace's name for the header and is passed to toggle_dock_pin, so
  // the pin goes with the workspace whose tools are listed.
  const std::uint8_t code = app::dock_workspace(app);
  const app::ToolSheetLists* lists = app::tool_sheet_lists(app);
  if (!lists) {
    menus.tool_sheet_open = false;
    return;
  }
  if (scrim(ctx, "tablet-sheet-scrim")) {
    menus.tool_sheet_open = false;
    return;
  }
  const Vec2 screen = ctx.screen_size();
  const float height = app::tool_sheet_height(screen.y);
  pennox::AreaOptions area;
  area.name = "tablet-sheet";
  area.rect = {0.0f, screen.y - height, screen.x, screen.y};
  area.layer = pennox::Layer::Modal;
  std::optional<std::string> pin;
  std::optional<app::AppCommand> run;
  bool close = false, entered = false;
  // The lists stay as they are until the next call asks for them, after this frame.
  const std::vector<app::ToolEntry>& shown = lists->shown;
  // `ids.ids`, `shown` and `shown_pinned` run in parallel: index k means the same tool in all
  // three, and the grid below counts on it.
  const CardIds& ids = card_ids(ctx, *lists);
  const std::pair card_fonts{theme::font(ctx, theme::GEIST_SEMIBOLD, 14.0f), theme::font(ctx, theme::PROPORTIONAL, 11.0f)};
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    const theme::Palette& p = theme::active_palette();
    kit::sheet_backdrop(ui, ui.max_rect());
    // A bare rectangle, so that the sheet as a whole is registered without taking any clicks
    // itself.
    pennox::Response whole;
    whole.rect = ui.max_rect();
    widgets::register_widget(ui, "sheet", "tablet-sheet", whole);
    ui.add_space(20.0f);
    Ui header = line_of(ui, 44.0f);
    header.add_space(20.0f);
    (void)header.label(i18n::ui("Tous les outils", "All tools"), theme::font(ctx, theme::GEIST_SEMIBOLD, 20.0f), p.text());
    header.add_space(8.0f);
    // Stays empty when no listed tab has the dock's code, and the header then shows the title
    // alone.
    std::string_view workspace;
    for (const auto& [tab, label] : app::workspace_list(app))
      if (static_cast<std::uint8_t>(tab) == code) workspace = label;
    (void)header.label(workspace, header.style().font("Body"), p.text_muted());
    // Runs from the right edge inwards, which puts the close button outermost and the search field
    // to its left.
    Ui right = header.child(header.available_rect(), pennox::Layout::rtl());
    right.add_space(16.0f);
    const pennox::Response x = dock_icon_button(right, "x", false, true);
    widgets::register_widget(right, "dock-button", "tablet-sheet-close", x);
    kit::tooltip(right, x, i18n::ui("Fermer", "Close"));
    if (x.clicked) close = true;
    widgets::TextFieldOptions options;
    options.hint = i18n::ui("Rechercher un outil", "Search a tool");
    // Points at the flag in the interface state that the dock sets when it opens the sheet, so the
    // request outlives the frame it was made in.
    options.focus_request = &menus.focus_tool_search;
    options.font_size = 15.0f;
    const widgets::FieldResponse field = widgets::text_field(right, "tablet-search", menus.tool_search, 300.0f, options);
    if (field.entered) entered = true;
    header.take(right);
    ui.take(header);
    ui.add_space(8.0f);
    widgets::separator_line(ui);
    const Rect rest = ui.available_rect();
    Ui body = ui.child(rest, pennox::Layout::row(pennox::Align::Min));
    Ui categories = body.child(Rect{rest.x0, rest.y0, rest.x0 + 220.0f, rest.y1}, pennox::Layout::column());
    categories.add_space(12.0f);
    category_list(categories, menus, *lists);
    body.take(categories);
    Ui grid_area = body.child(body.available_rect(), pennox::Layout::column());
    const app::CardGrid grid = app::tool_card_grid(grid_area.available_size().x);
    widgets::scroll_area(grid_area, "tablet-sheet-scroll", grid_area.available_size().y, [&](Ui& grid_ui) {
      grid_ui.add_space(12.0f);
      // Steps through the tools one row at a time: seven tools in three columns make rows starting
      // at 0, 3 and 6, the last with a single card. `grid.columns` must be at least 1, or the
      // index would never advance.
      for (std::size_t i = 0; i < shown.size(); i += static_cast<std::size_t>(grid.columns)) {
        // The same 84 as the height tool_card allocates; the two have to change together.
        Ui row = line_of(grid_ui, 84.0f);
        row.set_spacing({12.0f, 0.0f});
        row.add_space(12.0f);
        for (std::size_t k = i; k < std::min(shown.size(), i + static_cast<std::size_t>(grid.columns)); ++k)
          tool_card(row, shown[k], ids.ids[k], card_fonts, lists->shown_pinned[k], grid.card_width, pin, run);
        grid_ui.take(row);
        grid_ui.add_space(12.0f);
      }
      (void)widgets::wrapped_label(grid_ui, i18n::ui("Touchez l'etoile pour epingler un outil dans le dock du bas.",
                                                     "Tap the star to pin a tool to the bottom dock."),
                                   p.text_muted(), theme::font(ctx, theme::PROPORTIONAL, 12.0f));
    });
    body.take(grid_area);
    ui.take(body);
  });
  // Enter runs the first tool listed.
  if (entered && !run && !shown.empty()) run = shown.front().command;
  // Carried out only now because the grid reads `shown_pinned` while it is being drawn. Pinning
  // leaves the sheet open, so several tools can be pinned in a row.
  if (pin) app::toggle_dock_pin(app, code, *pin);
  if (close) menus.tool_sheet_open = false;
  if (run) {
    // The flag is cleared before the command runs, so whatever the command itself does to the
    // sheet has the last word.
    menus.tool_sheet_open = false;
    (void)app::run_app_command(app, *run);
  }
}

// A section's heading: its icon and title, indented 14. The sections follow one another with no line
// between them; the one line above the first is the drawer's.
void section(Ui& list, std::string_view icon, std::string_view title) {
  const theme::Palette& p = theme::active_palette();
  Ui row = line_of(list, 34.0f);
  row.add_space(14.0f);
  const Rect mark = row.allocate({22.0f, 22.0f});
  (void)kit::paint_icon(row, mark, icon, {}, p.text(), p.text());
  row.add_space(8.0f);
  (void)row.label(title, theme::font(row.ctx(), theme::GEIST_MEDIUM, 15.0f), p.text());
  list.take(row);
}

// The drawer's own file rows, in its order and with its icons: no shortcuts, the formats as the import's hint,
// none of the desktop menu's script exports. A click does what the File menu's row does.
bool drawer_file_rows(app::AppState& app, Ui& list) {
  using E = app::FileMenuEntry;
  static constexpr std::pair<E, std::string_view> kRows[] = {
      {E::New, "file-plus"},   {E::Open, "folder-open"}, {E::Save, "save"},       {E::SaveAs, "file-pen-line"},
      {E::Import, "download"}, {E::Export, "file-down"}, {E::DemoPart, "shapes"}, {E::CheckUpdates, "download"}};
  // The table above fixes the order and the icons, while the titles and hints come from these
  // rows. An entry absent from them is skipped without a gap.
  const std::vector<app::FileMenuRow> rows = app::file_menu_rows({});
  std::optional<app::FileMenuRow> chosen;
  for (const auto& [entry, icon] : kRows) {
    const auto row = std::ranges::find(rows, entry, &app::FileMenuRow::entry);
    if (row == rows.end()) continue;
    // The line belongs to the import row, so it disappears along with it.
    if (entry == E::Import) widgets::separator_line(list);
    const std::string title(row->title.ui());
    const std::string_view hint = row->hint.ui();
    const pennox::Response r = chrome::file_menu_entry(list, icon, title, hint, theme::active_palette().text_muted());
    if (r.clicked) chosen = *row;
  }
  // Applied after the loop, so the whole list is drawn before the command can change anything. The
  // return value tells that a row was tapped, not that its command succeeded; the caller uses it
  // to close the drawer.
  if (chosen) (void)app::apply_file_menu_entry(app, *chosen);
  return chosen.has_value();
}

// Runs the drawer for one frame. Choices are made on copies or noted in optionals while the area
// is being built, then applied after it, so the drawer shows one consistent state from top to
// bottom.
void main_menu(app::AppState& app, pennox::Context& ctx) {
  app::InterfaceState& menus = *app.menus;
  // Remembers across frames whether the drawer was already up, which tells the opening frame from
  // the later ones.
  bool& shown = ctx.memory().get<bool>(pennox::hash_id<"tablet-menu-shown">(0), false);
  if (!menus.main_menu_open) {
    // Cleared here and not where the drawer is closed, so that one line serves all the ways of
    // closing it, including those that return early.
    shown = false;
    return;
  }
  // Limited to the frame that opens the drawer, so the list of recent files is not gone through
  // again on each frame it stays open.
  if (!shown) app::forget_deleted_recent_files(app);
  shown = true;
  // As a menu, a press outside the drawer (its scrim, the top bar) only closes it: nothing under it acts.
  if (ctx.pressed_outside() || scrim(ctx, "tablet-menu-scrim")) {
    menus.main_menu_open = false;
    return;
  }
  const Vec2 screen = ctx.screen_size();
  pennox::AreaOptions area;
  area.name = "tablet-menu";
  // A window narrower than 380 is filled across its whole width.
  area.rect = {0.0f, kTopBar, std::min(screen.x, 380.0f), screen.y};
  area.layer = pennox::Layer::Modal;
  bool leave = false, file_command = false;
  std::optional<std::size_t> language, theme_row;
  // The segmented choices edit these copies; comparing them with the application's values at the
  // end shows whether there is anything to set.
  app::RealisticQuality quality = app.realistic_quality;
  bool orthographic = app.orthographic;
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    const theme::Palette& p = theme::active_palette();
    // Rounded on the right only: the left corners lie past the window's edge.
    const Rect m = ui.max_rect();
    const Rect card{m.x0 - 16.0f, m.y0, m.x1, m.y1};
    ui.paint(pennox::Shape::filled(card, p.window(), 16.0f));
    ui.paint(pennox::Shape::stroked(card, p.border(), 1.0f, 16.0f));
    pennox::Response whole;
    whole.rect = ui.max_rect();
    widgets::register_widget(ui, "sheet", "tablet-menu", whole);
    Ui body = ui.child(ui.available_rect().shrink(8.0f, 8.0f, 12.0f, 12.0f), pennox::Layout::column());
    widgets::scroll_area(body, "tablet-menu-scroll", body.available_size().y, [&](Ui& list) {
      Ui head = line_of(list, 32.0f);
      head.add_space(12.0f);
      (void)head.label("Vextrel", theme::font(ctx, theme::GEIST_SEMIBOLD, 17.0f), p.text());
      head.add_space(6.0f);
      (void)head.label(app::kVersion, theme::font(ctx, theme::PROPORTIONAL, 11.0f), p.text_muted());
      list.take(head);
      list.add_space(8.0f);
      file_command = drawer_file_rows(app, list);
      widgets::separator_line(list);
      section(list, "t-tablet", "Interface");
      // The choice starts on the tablet side, the mode this drawer belongs to, so `leave` becomes
      // true only when the desktop is picked.
      bool tablet = true;
      const std::array<std::pair<bool, std::string>, 2> interfaces{
          std::pair{true, std::string(i18n::ui("Tablette", "Tablet"))},
          std::pair{false, std::string(i18n::ui("Bureau", "Desktop"))}};
      Ui choice = line_of(list, 30.0f);
      choice.add_space(14.0f);
      if (widgets::segmented_choice(choice, tablet, std::span<const std::pair<bool, std::string>>(interfaces)))
        leave = !tablet;
      list.take(choice);
      section(list, "globe", i18n::ui("Langue", "Language"));
      {
        // The row's index is the language: 0 for French and 1 for English. Each is written in its
        // own language, whatever the interface uses, so that it can be recognised from the other
        // one.
        std::size_t shown_language = i18n::ui_english() ? 1 : 0;
        const std::array<std::pair<std::size_t, std::string>, 2> languages{std::pair{std::size_t{0}, std::string("Français")},
                                                                           std::pair{std::size_t{1}, std::string("English")}};
        Ui line = line_of(list, 30.0f);
        line.add_space(14.0f);
        if (widgets::segmented_choice(line, shown_language, std::span<const std::pair<std::size_t, std::string>>(languages)))
          language = shown_language;
        list.take(line);
      }
      section(list, "palette", "Theme");
      {
        // One button a theme, side by side, onto a further line where the drawer is too narrow.
        const std::vector<app::MenuRow> themes = app::theme_menu_rows(app);
        const pennox::FontId font = list.style().font("Button");
        // The row being filled, kept open from one theme to the next. It is empty before the first
        // theme and after a row is full, and the last one is handed back after the loop.
        std::optional<Ui> line;
        for (std::size_t i = 0; i < themes.size(); ++i) {
          const float width = list.text_size(font, themes[i].text).x + 28.0f;
          // With 100 points left, a button of 120 closes the row and starts another. A new row is
          // not tested, so a button wider than the drawer still gets a row to itself and the loop
          // moves on.
          if (line && line->available_size().x < width) {
            list.take(*line);
            line.reset();
          }
          if (!line) {
            line.emplace(line_of(list, 34.0f));
            line->add_space(14.0f);
            line->set_spacing({6.0f, 0.0f});
          }
          widgets::ButtonOptions button;
          button.text = themes[i].text;
          button.selected = themes[i].checked;
          if (themes[i].checked) button.fill = p.accent_soft();
          button.id = pennox::hash_id(pennox::hash_id<"tablet-theme">(0), i);
          if (widgets::button(*line, button).clicked) theme_row = i;
        }
        if (line) list.take(*line);
      }
      section(list, "gauge", i18n::ui("Qualite realiste", "Realistic quality"));
      using Q = app::RealisticQuality;
      const std::array<std::pair<Q, std::string>, 4> qualities{
          std::pair{Q::Auto, std::string("Auto")}, std::pair{Q::Low, std::string(i18n::ui("Basse", "Low"))},
          std::pair{Q::Medium, std::string(i18n::ui("Moyenne", "Medium"))},
          std::pair{Q::High, std::string(i18n::ui("Haute", "High"))}};
      Ui q = line_of(list, 30.0f);
      // The answer can be ignored, since a change shows up in `quality` itself. The projection
      // below works the same way.
      q.add_space(14.0f);
      (void)widgets::segmented_choice(q, quality, std::span<const std::pair<Q, std::string>>(qualities));
      list.take(q);
      section(list, "axis-3d", "Projection");
      const std::array<std::pair<bool, std::string>, 2> projections{
          std::pair{false, std::string("Perspective")},
          std::pair{true, std::string(i18n::ui("Orthogonale", "Orthographic"))}};
      Ui o = line_of(list, 30.0f);
      o.add_space(14.0f);
      (void)widgets::segmented_choice(o, orthographic, std::span<const std::pair<bool, std::string>>(projections));
      list.take(o);
      // The call must stand to the left of `||`: the other way round, a tap on a file row would
      // skip it and the recent files would not be drawn in that frame.
      file_command = chrome::file_menu_contents(app, list, chrome::FileMenuPart::Recents) || file_command;
      list.add_space(12.0f);
    });
    ui.take(body);
  });
  // A file command closes the drawer; language, theme, quality and projection leave it open so that their
  // effect shows.
  if (file_command) {
    menus.main_menu_open = false;
    // As after a menu's row, a second tap on the heels of this one reaches nothing where the drawer was.
    const ImVec2 pressed = ImGui::GetIO().MouseClickedPos[0];
    // Uses the place where the button went down, which can differ from where the pointer is when
    // the click is recognised.
    ctx.took_menu_click({pressed.x, pressed.y});
  }
  // Gives the context the drawer's rectangle; the `pressed_outside` test at the top is what
  // answers a press beyond it. Left out when the drawer is closing or tablet mode is being left.
  if (menus.main_menu_open && !leave) ctx.shut_on_press_outside(area.rect);
  if (language) app::choose_language_row(app, *language);
  if (theme_row) app::choose_theme_row(app, *theme_row);
  if (quality != app.realistic_quality) app::set_realistic_quality(app, quality);
  if (orthographic != app.orthographic) app::set_orthographic(app, orthographic);
  // Comes last, after the other choices of the frame have been applied.
  if (leave) app::set_tablet_mode(app, false);
}

}  // namespace

// Draws the workspaces as a framed row of chips and marks the current one. It only writes the
// tapped tab to `chosen` and leaves it alone otherwise; switching is up to the caller, which does
// it once its panel is finished.
void touch_workspace_tabs(app::AppState& app, Ui& ui, std::optional<app::WorkspaceTab>& chosen) {
  const theme::Palette& p = theme::active_palette();
  const app::WorkspaceList list = app::workspace_list(app);
  const app::WorkspaceTab current = app::current_workspace_tab(app);
  constexpr float kChip = 40.0f;
  // The bars that hold the row are shorter than the chips and a full margin: the frame gives up what
  // they lack above and below.
  const float tall = std::clamp((ui.available_size().y - kChip) * 0.5f, 0.0f, 10.0f);
  // The vertical margin depends on the space: 48 points available give (48 - 40) / 2 = 4, 44 give
  // 2, anything from 60 up gives the full 10, and less than 40 gives 0.
  const widgets::Frame frame{p.window(), 1.0f, p.border(), 3.0f, pennox::Margin{10.0f, 10.0f, tall, tall}};
  (void)frame.show(ui, pennox::Layout::row(), [&](Ui& row) {
    row.set_spacing({2.0f, row.spacing().y});
    for (const auto& [tab, label] : list) {
      const bool is_current = tab == current;
      const pennox::FontId font = theme::font(row.ctx(), is_current ? theme::GEIST_SEMIBOLD : theme::GEIST_MEDIUM, 14.0f);
      // Measured in the tab's own font, so a chip is wider while its tab is current. The 28 added
      // below is 14 on each side.
      const Vec2 size = row.text_size(font, label);
      const Rect chip = row.allocate({size.x + 28.0f, kChip});
      const pennox::Id id = row.ctx().claim_id(pennox::hash_id(pennox::hash_id<"touch-workspace-tab">(row.id()), label));
      const pennox::Response r = row.interact(chip, id, pennox::Sense::Click);
      if (is_current) {
        row.paint(pennox::Shape::filled(chip, p.panel(), 8.0f));
        row.paint(pennox::Shape::stroked(chip, p.border(), 1.0f, 8.0f));
      } else if (r.hovered) {
        row.paint(pennox::Shape::filled(chip, p.hover_fill(), 8.0f));
      }
      paint_text(row, {chip.center().x - size.x * 0.5f, chip.center().y - size.y * 0.5f}, label, font,
                 is_current ? p.accent() : p.text_secondary());
      widgets::register_widget(row, "workspace-tab", label, r, is_current);
      if (r.clicked) chosen = tab;
    }
  });
}

void workspace_ribbon_strip(app::AppState& app, Ui& row, bool labelled) {
  // The scale is published just for the drawing of the strip and withdrawn right after it, so that
  // it does not reach the widgets that follow. The two calls have to stay paired.
  chrome::publish_ribbon_scale(row.ctx(), chrome::ribbon_scale_id(), app.ribbon_scale);
  const app::RibbonContent& ribbon = chrome::kept_ribbon_content(row.ctx(), app);
  chrome::RibbonBarSettings settings{.labelled = labelled, .stacking = app.ribbon_stacking};
  // Orders are stored by ribbon key. A ribbon without a stored order keeps the one that `settings`
  // starts with.
  const auto order = app.ribbon_order.find(std::string(ribbon.key));
  if (order != app.ribbon_order.end()) settings.order = order->second;
  chrome::RibbonBarAnswer bar = chrome::ribbon_strip(row, ribbon, settings);
  chrome::withdraw_ribbon_scale(row.ctx());
  // The scale and order are stored before any command runs, while `ribbon` still describes the
  // strip the answers came from; a command may well change the workspace. Moving the order out
  // leaves `bar.commands` intact for the loop.
  app::apply_ribbon_answers(app, ribbon.key, {.scale = bar.scale, .order = std::move(bar.order), .reset = bar.reset_order});
  for (const app::AppCommand& c : bar.commands) (void)app::run_app_command(app, c);
}

// Draws a 48 point square button around a 24 point icon. Its id combines the parent's with the
// icon's name, so the same icon used twice in one parent would share an id. A disabled button
// still senses hovering, which lets callers attach a tooltip to it.
pennox::Response dock_icon_button(Ui& ui, std::string_view icon, bool selected, bool enabled) {
  const theme::Palette& p = theme::active_palette();
  const Rect rect = ui.allocate({48.0f, 48.0f});
  const pennox::Response r = ui.interact(rect, pennox::hash_id(ui.id(), icon), enabled ? pennox::Sense::Click : pennox::Sense::Hover);
  if (selected) ui.paint(pennox::Shape::filled(rect, p.accent_soft(), 8.0f));
  else if (enabled && r.hovered) ui.paint(pennox::Shape::filled(rect, p.hover_fill(), 8.0f));
  const pennox::Color tint = !enabled ? p.text_disabled() : selected ? p.accent() : p.text();
  const Vec2 c = rect.center();
  (void)kit::paint_icon(ui, {c.x - 12.0f, c.y - 12.0f, c.x + 12.0f, c.y + 12.0f}, icon, {}, tint, tint);
  return r;
}

// Draws a tile with an icon and a caption. The id is derived from the caption, and the size comes
// from `b`, so the icon, the font and the number of caption lines adapt to it.
pennox::Response tool_button(Ui& ui, const ToolButton& b) {
  const theme::Palette& p = theme::active_palette();
  const Rect rect = ui.allocate({b.width, b.height});
  const pennox::Id id = ui.ctx().claim_id(pennox::hash_id(ui.id(), b.label));
  pennox::Response r = ui.interact(rect, id, b.enabled ? pennox::Sense::Click : pennox::Sense::Hover);
  // The fills exclude one another: emphasis comes before selection, and hovering shows only on an
  // enabled tile with neither.
  if (b.emphasised) ui.paint(pennox::Shape::filled(rect, p.accent(), 10.0f));
  else if (b.selected) ui.paint(pennox::Shape::filled(rect, p.accent_soft(), 10.0f));
  else if (b.enabled && r.hovered) ui.paint(pennox::Shape::filled(rect, p.hover_fill(), 10.0f));
  const pennox::Color c = b.emphasised ? p.panel() : !b.enabled ? p.text_disabled() : b.selected ? p.accent() : p.text();
  const float s = b.height < 70.0f ? 24.0f : 28.0f;
  // Raises the icon to make room for the caption. In a tile 84 high the icon is 28, its centre
  // lies 11.2 above the middle, and it spans 16.8 to 44.8; the caption then starts at 47.8.
  const Vec2 centre{rect.center().x, rect.center().y - 0.4f * s};
  const Rect icon{centre.x - s * 0.5f, centre.y - s * 0.5f, centre.x + s * 0.5f, centre.y + s * 0.5f};
  (void)kit::paint_icon(ui, icon, b.icon, b.overlay.value_or(std::string_view{}), c,
                        b.enabled && !b.emphasised ? p.accent() : c);
  if (!b.label.empty()) {
    const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, b.width < 76.0f ? 11.0f : 12.0f);
    // A caption wider than the tile goes on under the icon at its last space that leaves a first line
    // which fits, when the tile is tall enough for two lines; what still does not fit ends with "…", as
    // the other chrome labels do, rather than cut by the box.
    const float room = b.width - 4.0f, top = icon.y1 + 3.0f;
    const float line = ui.text_size(font, "Ag").y;
    std::vector<std::string> lines{std::string(b.label)};
    // Two lines of 14 fit in that tile, since 47.8 + 28 stays under 82. In a tile 60 high the
    // caption starts at 35.4 and would end at 63.4, past 58, so it keeps one line. The loop goes
    // back from the last space and takes the longest first line that fits: "Section view plane"
    // tries "Section view" before "Section". When none fits, the single line is shortened below.
    if (ui.text_size(font, b.label).x > room && top + 2.0f * line <= rect.y1 - 2.0f)
      for (std::size_t at = b.label.rfind(' '); at != std::string_view::npos && at > 0;
           at = b.label.rfind(' ', at - 1))
        if (ui.text_size(font, b.label.substr(0, at)).x <= room) {
          lines = {std::string(b.label.substr(0, at)), std::string(b.label.substr(at + 1))};
          break;
        }
    ImDrawList& draw = ui.draw_list();
    draw.PushClipRect({rect.x0, rect.y0}, {rect.x1, rect.y1}, true);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string label = widgets::fitted_text(ui, font, lines[k], room);
      const Vec2 size = ui.text_size(font, label);
      paint_text(ui, {rect.center().x - size.x * 0.5f, top + static_cast<float>(k) * line}, label, font, c);
    }
    draw.PopClipRect();
  }
  // The help sheet, greyed or not: a long press, or a secondary click.
  if ((r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) || pennox::long_pressed(rect))
    chrome::help_request(ui.ctx(), {.label = std::string(b.label), .icon = std::string(b.icon), .rect = rect});
  // Lets callers read `clicked` without checking `enabled` again.
  if (!b.enabled) r.clicked = false;
  return r;
}

// Builds the bars from the outside in: the top bar, then in portrait a strip for the workspaces,
// then the dock. Landscape shows the tabs in the top bar instead. Requests are applied between the
// panels, so each later panel is drawn from the state they leave.
void tablet_panels(app::AppState& app, Ui& root, bool portrait) {
  TopRequests requests;
  pennox::PanelOptions top;
  top.name = "tablet-top";
  top.edge = pennox::Edge::Top;
  top.default_size = top.min_size = top.max_size = kTopBar;
  top.margin = {8.0f, 8.0f, 4.0f, 4.0f};
  top.fill = theme::active_palette().panel();
  top.border = theme::active_palette().border();
  pennox::show_panel(root, top, [&](Ui& panel) {
    Ui row = panel.child(panel.available_rect(), pennox::Layout::row());
    top_row(app, row, !portrait, requests);
    panel.take(row);
  });
  // The document first, so that a workspace chosen in the same frame applies to the new current one.
  if (requests.document && *requests.document < app.background_documents->size())
    app::switch_to_open_document(app, *requests.document);
  if (requests.item) app::activate_document_item(app, *requests.item);
  if (requests.workspace) app::switch_workspace(app, *requests.workspace);
  // Built after the requests above, so the strip already marks the tab of a document chosen in
  // this frame.
  if (portrait) {
    std::optional<app::WorkspaceTab> chosen;
    pennox::PanelOptions strip;
    strip.name = "tablet-workspaces";
    strip.edge = pennox::Edge::Top;
    strip.default_size = strip.min_size = strip.max_size = 52.0f;
    strip.margin = {10.0f, 10.0f, 4.0f, 4.0f};
    strip.fill = theme::active_palette().panel();
    strip.border = theme::active_palette().border();
    pennox::show_panel(root, strip, [&](Ui& panel) {
      Ui row = panel.child(panel.available_rect(), pennox::Layout::row());
      // The pills of a narrow window scroll sideways, by the wheel or a finger's swipe.
      widgets::horizontal_scroll_area(row, "tablet-workspaces-scroll", row.available_size().x, true,
                                      [&](Ui& pills) { touch_workspace_tabs(app, pills, chosen); });
      panel.take(row);
    });
    // Switching before the dock is built makes it show the new workspace's tools in the same
    // frame.
    if (chosen) app::switch_workspace(app, *chosen);
  }
  tablet_dock(app, root);
}

// The sheet comes before the drawer, so a command run from the sheet has taken effect by the time
// the drawer is handled.
void tablet_overlays(app::AppState& app, pennox::Context& ctx) {
  tool_sheet(app, ctx);
  main_menu(app, ctx);
}

bool tablet_browser_tab(Ui& ui) {
  const theme::Palette& p = theme::active_palette();
  const Rect rect = ui.allocate({40.0f, 128.0f});
  const std::string_view label = i18n::ui("Navigateur", "Browser");
  const pennox::Id id = pennox::hash_id<"browser-tab">(ui.id());
  const pennox::Response r = ui.interact(rect, id, pennox::Sense::Click);
  // Rounded on the right only: the left corners lie past the window's edge.
  const Rect card{rect.x0 - 12.0f, rect.y0, rect.x1, rect.y1};
  ui.paint(pennox::Shape::filled(card, p.window(), 12.0f));
  ui.paint(pennox::Shape::stroked(card, p.border(), 1.0f, 12.0f));
  const Vec2 c{rect.center().x, rect.center().y - 36.0f};
  (void)kit::paint_icon(ui, {c.x - 11.0f, c.y - 11.0f, c.x + 11.0f, c.y + 11.0f}, "t-layers", {}, p.text_secondary(),
                        p.accent());
  // The label reads downwards along the edge: painted level, then its vertices turned a quarter turn
  // clockwise about its middle, 12 points under the tab's centre.
  const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, 12.0f);
  const Vec2 size = ui.text_size(font, label);
  const Vec2 middle{rect.center().x, rect.center().y + 12.0f};
  ImDrawList& draw = ui.draw_list();
  // Marks where the label's vertices will begin. The loop below turns only what is added after
  // this point, so nothing else may be painted into this draw list between here and the end of the
  // loop.
  const int first = draw.VtxBuffer.Size;
  paint_text(ui, {middle.x - size.x * 0.5f, middle.y - size.y * 0.5f}, label, font, p.text_secondary());
  for (int i = first; i < draw.VtxBuffer.Size; ++i) {
    ImDrawVert& v = draw.VtxBuffer[i];
    const float dx = v.pos.x - middle.x, dy = v.pos.y - middle.y;
    // With y pointing down, (dx, dy) becomes (-dy, dx): a point 20 to the right of the middle
    // lands 20 below it, and a point 5 above it lands 5 to the right.
    v.pos = {middle.x - dy, middle.y + dx};
  }
  kit::tooltip(ui, r, label);
  widgets::register_widget(ui, "browser-tab", label, r);
  return r.clicked;
}

// Shows the tab that brings the browser back, and only while the browser, the drawer and the tool
// sheet are all closed.
void tablet_browser_tab_area(app::AppState& app, pennox::Context& ctx) {
  if (app.browser_visible || app.menus->main_menu_open || app.menus->tool_sheet_open) return;
  const Vec2 screen = ctx.screen_size();
  pennox::AreaOptions area;
  area.name = "tablet-browser-tab";
  area.layer = pennox::Layer::Floating;  // over the view
  // Half of the tab's 128 points above the middle of the screen, rounded to a whole point: a
  // screen 800 high gives 336. The tab's size is repeated in the rectangle below and has to match
  // what tablet_browser_tab allocates.
  const float y = std::round(screen.y * 0.5f - 64.0f);
  area.rect = {0.0f, y, 40.0f, y + 128.0f};
  bool clicked = false;
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) { clicked = tablet_browser_tab(ui); });
  if (clicked) app.browser_visible = true;
}

}  // namespace vx::gui::menus
