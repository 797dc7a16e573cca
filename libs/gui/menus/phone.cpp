/*
 * Draws the phone layout and applies what is tapped in it. phone_panels lays out the docked bars,
 * a top row, navigation and tool strip in portrait or a rail in landscape, while phone_overlays
 * adds the landscape pill, the open sheet and the overlays shared with the tablet. The drawing
 * helpers mostly note taps in local variables, and their callers act on them once the panel or
 * area is done. What has to last between frames, such as the open sheet, the search text and the
 * tool category, sits in app.menus, through which bars and sheets work together.
 */
#include "gui/menus/phone.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "app/browser/command_active.hpp"
#include "app/commands/run_command.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/document/titles.hpp"
#include "app/edit/edits.hpp"
#include "app/frame/command_bar.hpp"
#include "app/frame/workspace_texts.hpp"
#include "app/state/app_state.hpp"
#include "app/state/interface_state.hpp"
#include "app/touch/phone.hpp"
#include "app/touch/tool_sheet.hpp"
#include "gui/browser/parameters_tab.hpp"
#include "gui/browser/phone_browser.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/touch_widgets.hpp"
#include "gui/menus/display_menu.hpp"
#include "gui/menus/tablet.hpp"
#include "gui/menus/touch_bar.hpp"
#include "pennox/core/panels.hpp"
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

constexpr float kPhoneTop = 56.0f;
constexpr float kPhoneNav = 68.0f;

// The modes in which the bars offer discard and finish in place of the main menu and the display
// menu, and in which the title cannot be clicked.
bool editing(app::EditMode mode) {
  return mode == app::EditMode::Sketch || mode == app::EditMode::Form || mode == app::EditMode::Sketch3d;
}

// The top bar's two lines: the header's label over its detail, or the detail alone when there is no
// label (an editor without an edited feature).
struct Titles {
  std::string_view title;
  // Empty when there is a single text; the top row then centres the title on its own.
  std::string_view subtitle;
};
Titles phone_titles(const app::AppState& app, pennox::Context& ctx) {
  // The texts are kept in the context's memory under one fixed id, so the portrait top row and the
  // landscape pill share the same entry.
  auto& kept = ctx.memory().get<app::WorkspaceTextsMemory>(pennox::hash_id<"phone-texts">(0));
  const auto [label, detail] = app::kept_compact_header_texts(app, kept);
  if (label.empty()) return {detail, {}};
  return {label, detail};
}

using widgets::paint_text;

// A row `height` high at the top of what is left: rows centre their items across their height.
Ui line_of(Ui& ui, float height) {
  // The height is not cut to the space left, so a row inside a scrolled page keeps its full
  // height. The caller gives the row back with take() to move the parent on.
  const Rect a = ui.available_rect();
  return ui.child(Rect{a.x0, a.y0, a.x1, a.y0 + height}, pennox::Layout::row());
}

// Minimum, maximum and default size are the same, which leaves the bar no range to be resized in.
pennox::PanelOptions bar(std::string_view name, pennox::Edge edge, float size, pennox::Margin margin) {
  pennox::PanelOptions o;
  o.name = name;
  o.edge = edge;
  o.default_size = o.min_size = o.max_size = size;
  o.margin = margin;
  o.fill = theme::active_palette().panel();
  o.border = theme::active_palette().border();
  return o;
}

// Returns true for a click on an enabled button. The icon's name is also the name the button is
// registered under.
bool icon_action(Ui& ui, std::string_view icon, bool selected, bool enabled, std::string_view hover) {
  const pennox::Response r = dock_icon_button(ui, icon, selected, enabled);
  widgets::register_widget(ui, "dock-button", icon, r, selected);
  kit::tooltip(ui, r, hover);
  return r.clicked && enabled;
}

// The display menu under (or over) its anchor.
void display_popup(app::AppState& app, Ui& ui, const pennox::Response& anchor, std::string_view key) {
  (void)widgets::menu_below(ui, anchor, pennox::hash_id(0, key), DISPLAY_MENU_WIDTH,
                            [&](Ui& menu) { display_menu(app, menu); });
}

// Taps of one frame, noted while drawing and applied afterwards. Each optional says two things:
// whether a button was tapped and which one. In `finish`, true keeps the edit and false discards
// it; in `undo`, true is redo and false is undo. Test for presence first, since a stored false is
// still a request.
struct TopRequests {
  std::optional<bool> finish;  // keep
  std::optional<bool> undo;    // redo
  bool title = false;
};

void phone_top_row(app::AppState& app, Ui& row, TopRequests& out) {
  const theme::Palette& p = theme::active_palette();
  const bool edit = editing(app.edit_mode);
  row.set_spacing({2.0f, row.spacing().y});
  if (edit) {
    // The main menu's button sits in the else branch, so an open editor shows discard in its
    // place.
    if (icon_action(row, "x", false, true, i18n::ui("Abandonner", "Discard"))) out.finish = false;
  } else if (icon_action(row, "t-menu", app.menus->main_menu_open, true, i18n::ui("Menu principal", "Main menu"))) {
    app.menus->main_menu_open = !app.menus->main_menu_open;
    // A bar's button closes an open sheet: the drawer stands alone.
    if (app.menus->main_menu_open) app.menus->phone_sheet.reset();
  }
  const Titles titles = phone_titles(app, row.ctx());
  // The title takes the row less 150 kept for the buttons after it, and at least 60: with 310 left
  // it gets 160, with 180 left it gets 60 rather than 30.
  const Rect cell = row.allocate({std::max(row.available_size().x - 150.0f, 60.0f), 48.0f});
  // In an editor the title merely senses hovering, so it reports no click and the tools sheet
  // cannot be opened from it.
  const pennox::Response r = row.interact(cell, pennox::hash_id<"phone-title">(row.id()),
                                          edit ? pennox::Sense::Hover : pennox::Sense::Click);
  if (!edit && r.hovered) row.paint(pennox::Shape::filled(cell, p.hover_fill(), 8.0f));
  const pennox::FontId title_font = theme::font(row.ctx(), theme::GEIST_SEMIBOLD, 15.0f);
  const Vec2 title_size = row.text_size(title_font, titles.title);
  // With a subtitle the two lines part around the middle of the 48 high cell: the title is centred
  // at 16 and the subtitle at 34. Alone, the title is centred at 24.
  const float title_y = cell.center().y - (titles.subtitle.empty() ? 0.0f : 8.0f);
  paint_text(row, {cell.x0 + 6.0f, title_y - title_size.y * 0.5f}, titles.title, title_font, p.text());
  if (!edit) {
    // The centre of a 16 wide arrow, which leaves 4 between the title's end and the arrow. It
    // marks the title as something to open, so an editor does not show it.
    const float x = cell.x0 + 6.0f + title_size.x + 12.0f;
    (void)kit::paint_icon(row, {x - 8.0f, title_y - 8.0f, x + 8.0f, title_y + 8.0f}, "chevron-down", {},
                          p.text_secondary(), p.text_secondary());
  }
  if (!titles.subtitle.empty()) {
    const pennox::FontId small = theme::font(row.ctx(), theme::PROPORTIONAL, 11.0f);
    paint_text(row, {cell.x0 + 6.0f, cell.center().y + 10.0f - row.text_size(small, titles.subtitle).y * 0.5f},
               titles.subtitle, small, p.text_muted());
  }
  widgets::register_widget(row, "phone-title", titles.title, r);
  if (!edit && r.clicked) out.title = true;
  const app::UndoButton undo = app::undo_button(app, false), redo = app::undo_button(app, true);
  if (icon_action(row, "undo-2", false, undo.enabled, i18n::ui("Annuler", "Undo"))) out.undo = false;
  if (edit) {
    const pennox::Response finish = kit::finish_button(row);
    widgets::register_widget(row, "button", "finish", finish);
    if (finish.clicked) out.finish = true;
    // In an editor the row ends here: finish takes the place of redo and of the display menu.
    return;
  }
  if (icon_action(row, "redo-2", false, redo.enabled, i18n::ui("Retablir", "Redo"))) out.undo = true;
  const pennox::Response more = dock_icon_button(row, "ellipsis", false, true);
  widgets::register_widget(row, "dock-button", "display-export", more);
  kit::tooltip(row, more, i18n::ui("Affichage, export", "Display, export"));
  display_popup(app, row, more, "phone-display-top");
}

void phone_nav_row(app::AppState& app, Ui& row, const std::vector<app::NavEntry>& entries,
                   std::optional<app::NavEntry>& chosen) {
  const theme::Palette& p = theme::active_palette();
  row.set_spacing({0.0f, 0.0f});
  // The cells share the row equally and have no spacing between them: four entries in 360 give 90
  // each.
  const float width = row.available_size().x / static_cast<float>(entries.size());
  for (const app::NavEntry& e : entries) {
    const Rect cell = row.allocate({width, 60.0f});
    // The id comes from the icon, not from the translated label, so it does not change with the
    // language. Two entries with the same icon would share an id.
    const pennox::Response r = row.interact(cell, pennox::hash_id(pennox::hash_id<"phone-nav">(0), e.icon),
                                            pennox::Sense::Click);
    const Vec2 c{cell.center().x, cell.y0 + 19.0f};
    // 56 by 30 with a radius of 15, so the ends are half circles. In the 60 high cell it covers 4
    // to 34, and the label is centred at 44.
    const Rect pill{c.x - 28.0f, c.y - 15.0f, c.x + 28.0f, c.y + 15.0f};
    if (e.selected) row.paint(pennox::Shape::filled(pill, p.accent_soft(), 15.0f));
    else if (r.hovered) row.paint(pennox::Shape::filled(pill, p.hover_fill(), 15.0f));
    const pennox::Color tint = e.selected ? p.accent() : p.text_secondary();
    (void)kit::paint_icon(row, {c.x - 11.0f, c.y - 11.0f, c.x + 11.0f, c.y + 11.0f}, e.icon, {}, tint, tint);
    const pennox::FontId font = theme::font(row.ctx(), e.selected ? theme::GEIST_SEMIBOLD : theme::GEIST_MEDIUM, 11.0f);
    const Vec2 size = row.text_size(font, e.label);
    paint_text(row, {c.x - size.x * 0.5f, pill.y1 + 10.0f - size.y * 0.5f}, e.label, font, tint);
    widgets::register_widget(row, "phone-nav", e.label, r, e.selected);
    // The display entry opens its menu right at the cell and does not reach `chosen`; the other
    // entries are handed to the caller.
    if (e.action == app::NavAction::Display) display_popup(app, row, r, "phone-display-nav");
    else if (r.clicked) chosen = e;
  }
}

// One 72 × 62 button per tool; the tapped commands in order.
void strip_buttons(app::AppState& app, Ui& ui, const std::vector<app::ToolEntry>& tools,
                   std::vector<app::AppCommand>& tapped) {
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const app::ToolEntry& e = tools[i];
    // Emphasis depends on the place as well as the tool: the sketch tool gets it in the first
    // position and nowhere else.
    const bool emphasised = i == 0 && e.id == "sketch";
    const pennox::Response r = tool_button(ui, {.icon = e.icon, .overlay = e.overlay, .label = e.label,
                                                .emphasised = emphasised,
                                                .selected = app::is_command_active(app, e.command),
                                                .enabled = e.enabled, .width = 72.0f, .height = 62.0f});
    widgets::register_widget(ui, "dock-tool", e.id, r, emphasised);
    kit::tooltip(ui, r, e.name);
    // Noted and not run, so no command changes the application while the strip is being drawn.
    if (r.clicked) tapped.push_back(e.command);
  }
}

// Runs the commands in the order they were tapped, once the panel that collected them is done.
// Their results are dropped.
void run_all(app::AppState& app, const std::vector<app::AppCommand>& commands) {
  for (const app::AppCommand& c : commands) (void)app::run_app_command(app, c);
}

// Order matters here. The navigation bar is docked to the bottom before the quick strip, so it
// holds the screen's edge and the strip lies above it; phone_sheet counts on this when it stops
// kPhoneNav above the bottom. Each bar's requests are also applied before the next bar's entries
// are read.
void portrait_bars(app::AppState& app, Ui& root) {
  TopRequests top;
  (void)pennox::show_panel(root, bar("phone-top", pennox::Edge::Top, kPhoneTop, pennox::Margin::same(4.0f)), [&](Ui& panel) {
    Ui row = panel.child(panel.available_rect(), pennox::Layout::row());
    phone_top_row(app, row, top);
    panel.take(row);
  });
  // Applied before the navigation entries are asked for, so ending an edit or undoing already
  // shows in the bottom bars of the same frame.
  if (top.title) app::toggle_tools_sheet(app);
  if (top.undo) app::undo_in_editor(app, *top.undo);
  if (top.finish) app::finish_phone_edit(app, *top.finish);

  const std::vector<app::NavEntry> entries = app::phone_nav_entries(app);
  std::optional<app::NavEntry> chosen;
  (void)pennox::show_panel(root, bar("phone-nav", pennox::Edge::Bottom, kPhoneNav, pennox::Margin::same(4.0f)), [&](Ui& panel) {
    Ui row = panel.child(panel.available_rect(), pennox::Layout::row(pennox::Align::Min));
    phone_nav_row(app, row, entries, chosen);
    panel.take(row);
  });
  // Again ahead of the strip's entries, which are then read from the state this tap left behind.
  if (chosen) app::apply_nav_entry(app, chosen->action, chosen->arg);

  const std::vector<app::ToolEntry> tools = app::phone_strip_entries(app);
  std::vector<app::AppCommand> tapped;
  (void)pennox::show_panel(root, bar("phone-quick", pennox::Edge::Bottom, 76.0f, pennox::Margin::same(6.0f)), [&](Ui& panel) {
    Ui row = panel.child(panel.available_rect(), pennox::Layout::row());
    // The drawing has no list of tools: its ribbon, without labels to fit the strip.
    if (!app::dock_entries(app, app::dock_workspace(app))) {
      // This branch does not go through `tapped`: the ribbon strip gets the application itself,
      // and `tools` is not used.
      workspace_ribbon_strip(app, row, false);
    } else {
      widgets::horizontal_scroll_area(row, "phone-quick-scroll", row.available_size().x, true, [&](Ui& strip) {
        strip.set_spacing({2.0f, 0.0f});
        strip_buttons(app, strip, tools, tapped);
      });
    }
    panel.take(row);
  });
  // After a ribbon strip the list is empty and nothing runs here.
  run_all(app, tapped);
}

// The landscape counterpart of the strip and the navigation bar: one column with the main menu on
// top, the scrolled tools and the button for the tools sheet. Title, undo and finish are left to
// phone_pill.
void landscape_rail(app::AppState& app, Ui& root) {
  const std::vector<app::ToolEntry> tools = app::phone_strip_entries(app);
  std::vector<app::AppCommand> tapped;
  bool more = false;
  (void)pennox::show_panel(root, bar("phone-rail", pennox::Edge::Left, 84.0f, {4.0f, 4.0f, 6.0f, 6.0f}), [&](Ui& panel) {
    Ui column = panel.child(panel.available_rect(), pennox::Layout::column());
    column.set_spacing({0.0f, 2.0f});
    if (icon_action(column, "t-menu", app.menus->main_menu_open, true, i18n::ui("Menu principal", "Main menu")))
      app.menus->main_menu_open = !app.menus->main_menu_open;
    // The list leaves 66 at the bottom for the 62 high last button, and stays at least one tool
    // high: with 300 left it gets 234, with 100 left it gets 62 instead of 34.
    widgets::scroll_area(column, "phone-rail-scroll", std::max(column.available_size().y - 66.0f, 62.0f),
                         [&](Ui& list) {
                           list.set_spacing({0.0f, 2.0f});
                           strip_buttons(app, list, tools, tapped);
                         });
    // An empty optional is unequal to any value, so the button is not selected when no sheet is
    // open.
    const bool open = app.menus->phone_sheet == app::kToolsSheet;
    const pennox::Response r = tool_button(column, {.icon = "ellipsis", .label = i18n::ui("Plus", "More"),
                                                    .selected = open, .width = 72.0f, .height = 62.0f});
    widgets::register_widget(column, "dock-tool", "more", r, open);
    if (r.clicked) more = true;
    panel.take(column);
  });
  run_all(app, tapped);
  // The sheet is toggled after the commands have run, outside the panel that noted the tap.
  if (more) app::toggle_tools_sheet(app);
}

// Landscape's floating pill beside the rail: discard or the titles' workspace, undo and redo, finish or
// the display menu, the tree, the search and the right pane.
void phone_pill(app::AppState& app, pennox::Context& ctx) {
  const bool edit = editing(app.edit_mode);
  pennox::AreaOptions area;
  area.name = "phone-pill";
  area.id = pennox::hash_id<"phone-pill">(pennox::hash_id<"pennox_floating">(0));
  // A point and not a box: auto_size finds the extent from there. The left edge is the rail's
  // width of 84 plus a gap of 8, so it has to follow a change of the rail's size.
  area.rect = {92.0f, 8.0f, 92.0f, 8.0f};
  area.layer = pennox::Layer::Floating;
  area.auto_size = true;
  TopRequests out;
  std::optional<std::uint8_t> sheet;
  bool pane = false;
  (void)pennox::show_area(ctx, area, pennox::Layout::row(), [&](Ui& body) {
    // A sizing pass only measures the content, so another pass is asked for to draw with the
    // result.
    if (body.sizing_pass()) ctx.request_pass();
    const theme::Palette& p = theme::active_palette();
    const Rect shown = touch_card(body, pennox::Layout::row(), [&](Ui& row) {
      row.set_spacing({2.0f, 0.0f});
      if (edit && icon_action(row, "x", false, true, i18n::ui("Abandonner", "Discard"))) out.finish = false;
      // The title, a frameless button: outside an editor a tap opens the workspaces and tools.
      const Titles titles = phone_titles(app, row.ctx());
      const pennox::FontId title_font = theme::font(ctx, theme::GEIST_SEMIBOLD, 13.0f);
      const Vec2 title_size = row.text_size(title_font, titles.title);
      // As wide as the text plus 8 on both sides, so the pill grows and shrinks with the title.
      // The subtitle is not shown here.
      const Rect cell = row.allocate({title_size.x + 16.0f, std::max(40.0f, title_size.y)});
      const pennox::Response title = row.interact(cell, pennox::hash_id<"phone-pill-title">(row.id()),
                                                  edit ? pennox::Sense::Hover : pennox::Sense::Click);
      if (!edit && title.hovered) row.paint(pennox::Shape::filled(cell, p.hover_fill(), 8.0f));
      paint_text(row, {cell.x0 + 8.0f, cell.center().y - title_size.y * 0.5f}, titles.title, title_font, p.text());
      widgets::register_widget(row, "phone-pill-title", titles.title, title);
      if (!edit && title.clicked) out.title = true;
      const app::UndoButton undo = app::undo_button(app, false), redo = app::undo_button(app, true);
      if (icon_action(row, "undo-2", false, undo.enabled, i18n::ui("Annuler", "Undo"))) out.undo = false;
      // Unlike the portrait top row, the pill keeps redo while an editor is open.
      if (icon_action(row, "redo-2", false, redo.enabled, i18n::ui("Retablir", "Redo"))) out.undo = true;
      if (edit) {
        const pennox::Response finish = kit::finish_button(row);
        widgets::register_widget(row, "button", "finish", finish);
        if (finish.clicked) out.finish = true;
      } else {
        const pennox::Response more = dock_icon_button(row, "ellipsis", false, true);
        widgets::register_widget(row, "dock-button", "display-export", more);
        kit::tooltip(row, more, i18n::ui("Affichage, export", "Display, export"));
        display_popup(app, row, more, "phone-display-pill");
      }
      // The button of the open sheet is drawn selected. A tap is noted in `sheet` and goes through
      // the same OpenSheet action as a navigation cell.
      if (icon_action(row, "t-layers", app.menus->phone_sheet == app::kTreeSheet, true, i18n::ui("Arbre", "Tree")))
        sheet = app::kTreeSheet;
      if (icon_action(row, "search", app.menus->phone_sheet == app::kSearchSheet, true, i18n::ui("Chercher", "Search")))
        sheet = app::kSearchSheet;
      if (icon_action(row, "t-sliders", app.right_pane_visible, true, i18n::ui("Proprietes", "Properties")))
        pane = true;
    });
    pennox::Response whole;
    whole.rect = shown;
    widgets::register_widget(body, "phone-pill", "phone-pill", whole);
    // Leaves the drawn rectangle in the shared interface state; phone_overlays clears it in
    // portrait, where there is no pill.
    app.menus->pill_shown = std::array<float, 4>{shown.x0, shown.y0, shown.x1, shown.y1};
  });
  // In the pill's order: the title's tools page, the sheet, the right pane, undo, then the editor's end.
  if (out.title) app::toggle_tools_sheet(app);
  if (sheet) app::apply_nav_entry(app, app::NavAction::OpenSheet, *sheet);
  if (pane) app.right_pane_visible = !app.right_pane_visible;
  // Ahead of finish, because finish may end the editor that undo and redo act on.
  if (out.undo) app::undo_in_editor(app, *out.undo);
  if (out.finish) app::finish_phone_edit(app, *out.finish);
}

// --- the sheets

void workspace_cards(app::AppState& app, Ui& ui, int columns, float cell, std::optional<app::WorkspaceTab>& chosen) {
  // Fills a grid row by row: with six workspaces and four columns the rows start at 0 and 4 and
  // hold four and two cards. `columns` must be above zero, or the outer loop would not advance.
  const auto list = app::workspace_list(app);
  const app::WorkspaceTab current = app::current_workspace_tab(app);
  for (std::size_t i = 0; i < list.size(); i += static_cast<std::size_t>(columns)) {
    Ui row = line_of(ui, 64.0f);
    row.set_spacing({8.0f, 0.0f});
    for (std::size_t k = i; k < std::min(list.size(), i + static_cast<std::size_t>(columns)); ++k) {
      const pennox::Response r =
          kit::touch_tile(row, {.width = cell, .height = 64.0f, .icon = app::workspace_icon(static_cast<std::uint8_t>(list[k].first)), .overlay = {},
                                .label = list[k].second, .active = list[k].first == current});
      widgets::register_widget(row, "workspace-card", list[k].second, r, list[k].first == current);
      // The caller switches later, so the list and the current workspace stay the same for the
      // cards still to be drawn.
      if (r.clicked) chosen = list[k].first;
    }
    ui.take(row);
  }
}

// One chip per category, at most one of them on. `selected` is the caller's own filter, where 255
// stands for no filter, and tapping the chip that is on goes back to it.
void category_chips(Ui& ui, const std::vector<std::uint8_t>& categories, std::uint8_t& selected) {
  const theme::Palette& p = theme::active_palette();
  Ui row = line_of(ui, 32.0f);
  row.set_spacing({6.0f, 6.0f});
  const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, 13.0f);
  for (const std::uint8_t c : categories) {
    const std::string_view label = app::tool_category_label(c);
    // The text's width plus 14 on both sides. The chips stay in a single row and do not wrap.
    const Rect chip = row.allocate({row.text_size(font, label).x + 28.0f, 32.0f});
    // Numbered by category and not by label, so the id holds when the language changes.
    const pennox::Response r = row.interact(
        chip, pennox::hash_id(pennox::hash_id<"phone-chip">(0), std::uint64_t{c}), pennox::Sense::Click);
    const bool on = selected == c;
    row.paint(pennox::Shape::filled(chip, on ? p.accent_soft() : r.hovered ? p.hover_fill() : p.slot(10), 16.0f));
    const Vec2 size = row.text_size(font, label);
    paint_text(row, {chip.center().x - size.x * 0.5f, chip.center().y - size.y * 0.5f}, label, font,
               on ? p.accent() : p.text());
    widgets::register_widget(row, "tool-category", label, r, on);
    // Written at once: chips drawn earlier in this frame keep their old look, but the cards below
    // are already filtered by the new value.
    if (r.clicked) selected = on ? 255 : c;
  }
  ui.take(row);
}

// Draws up to one row of cards, each with its star, and reports a tap on the star through `pin`
// and one on the card through `run`. The entries are pointers into the caller's list, which has to
// stay unchanged until the row is done.
void tool_cards_row(Ui& ui, const std::vector<const app::ToolEntry*>& row_entries, const std::vector<std::string>& pins,
                    float cell, std::optional<std::string>& pin, std::optional<app::AppCommand>& run) {
  const theme::Palette& p = theme::active_palette();
  Ui row = line_of(ui, 76.0f);
  row.set_spacing({8.0f, 0.0f});
  for (const app::ToolEntry* e : row_entries) {
    const bool pinned = std::ranges::find(pins, e->id) != pins.end();
    const Rect card = row.allocate({cell, 76.0f});
    // The star first: over the card, it takes the pointer before the card does.
    const Vec2 star{card.x1 - 13.0f, card.y0 + 13.0f};
    // The touch target is 24 by 24 around a 14 wide star, so it is easier to hit than the drawing
    // suggests.
    const pennox::Response s = row.interact({star.x - 12.0f, star.y - 12.0f, star.x + 12.0f, star.y + 12.0f},
                                            pennox::hash_id(pennox::hash_id<"phone-pin">(0), e->id),
                                            pennox::Sense::Click);
    // The tile is drawn into a child over the card's own cell. The cell was allocated above, so
    // the child is not taken back, which would count the space again.
    Ui inside = row.child(card, pennox::Layout::column());
    const pennox::Response r = kit::touch_tile(inside, {.width = cell, .height = 76.0f, .icon = e->icon,
                                                       .overlay = e->overlay.value_or(std::string_view{}),
                                                       .label = e->name, .active = pinned, .enabled = e->enabled});
    (void)kit::paint_icon(row, {star.x - 7.0f, star.y - 7.0f, star.x + 7.0f, star.y + 7.0f}, "star", {},
                          pinned ? p.accent() : p.text_muted(), p.accent());
    widgets::register_widget(row, "tool-card", e->id, r, pinned);
    widgets::register_widget(row, "tool-pin", e->id, s, pinned);
    // One tap does one thing: when the star was hit, the card's command is not run as well.
    if (s.clicked) pin = e->id;
    else if (r.clicked) run = e->command;
  }
  ui.take(row);
}

// The tools sheet's body; true when a command ran (the sheet then closes).
bool tools_page(app::AppState& app, Ui& ui) {
  const theme::Palette& p = theme::active_palette();
  app::InterfaceState& menus = *app.menus;
  const std::uint8_t code = app::dock_workspace(app);
  // May be empty for a workspace without a tool list; the page then ends after the workspace
  // cards. The card rows below point into this list, so it is kept until the page returns.
  const auto entries = app::dock_entries(app, code);
  const std::vector<std::string> pins = app::dock_pins(app, code);
  constexpr int kColumns = 4;
  std::optional<app::WorkspaceTab> chosen;
  std::optional<std::string> pin;
  std::optional<app::AppCommand> run;
  widgets::scroll_area(ui, "phone-tools-scroll", ui.available_size().y, [&](Ui& body) {
    body.set_spacing({8.0f, 4.0f});
    // The width less the three gaps of 8, split in four and rounded down so that a row cannot
    // overflow: 365 gives 341 / 4 = 85.25, so 85.
    const float cell = std::floor((body.available_size().x - 24.0f) / kColumns);
    workspace_cards(app, body, kColumns, cell, chosen);
    if (!entries) return;
    body.add_space(4.0f);
    widgets::separator_line(body);
    std::vector<std::uint8_t> categories;
    // Categories 0 to 4 are looked at in order, and those without a tool get neither chip nor
    // heading. A new category number needs this bound raised to appear.
    for (std::uint8_t c = 0; c < 5; ++c)
      if (std::ranges::any_of(entries->all, [c](const app::ToolEntry& e) { return e.category == c; }))
        categories.push_back(c);
    category_chips(body, categories, menus.tool_category);
    for (const std::uint8_t c : categories) {
      // With 255 every collected category is listed, otherwise just the chosen one.
      if (menus.tool_category != 255 && menus.tool_category != c) continue;
      (void)body.label(app::tool_category_label(c), theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 10.0f), p.text_muted());
      std::vector<const app::ToolEntry*> in;
      for (const app::ToolEntry& e : entries->all)
        if (e.category == c) in.push_back(&e);
      // Cuts the category into rows of four; the last one may be shorter. Six tools give the
      // ranges 0 to 4 and 4 to 6.
      for (std::size_t i = 0; i < in.size(); i += kColumns)
        tool_cards_row(body, {in.begin() + static_cast<std::ptrdiff_t>(i),
                              in.begin() + static_cast<std::ptrdiff_t>(std::min(in.size(), i + kColumns))},
                       pins, cell, pin, run);
    }
    (void)widgets::wrapped_label(body, i18n::ui("L'etoile epingle un outil dans la bande du bas.",
                                                "The star pins a tool to the bottom strip."),
                                 p.text_muted(), theme::font(ui.ctx(), theme::PROPORTIONAL, 12.0f));
  });
  // Pins change after drawing, since `pins` was read once for all the cards. Pinning alone returns
  // false and leaves the sheet open, so several tools can be pinned in a row.
  if (pin) app::toggle_dock_pin(app, code, *pin);
  if (chosen) {
    // Back to no filter: the new workspace may have no tool in the old category, and the page
    // would then list nothing. Returning false keeps the sheet open on the new workspace's tools.
    menus.tool_category = 255;
    menus.sketch_page.reset();
    app::switch_workspace(app, *chosen);
    return false;
  }
  if (run) {
    (void)app::run_app_command(app, *run);
    return true;
  }
  return false;
}

// The search sheet's body; true when a result was opened.
bool search_page(app::AppState& app, Ui& ui) {
  app::InterfaceState& menus = *app.menus;
  widgets::TextFieldOptions options;
  options.hint = i18n::ui("Commande ou fonction", "Command or feature");
  // Passed by address: phone_sheet raises this flag when its search button opens the page, so the
  // field can take the focus.
  options.focus_request = &menus.focus_tool_search;
  // Sized for a finger.
  options.font_size = 16.0f;
  options.min_height = 40.0f;
  const widgets::FieldResponse field =
      widgets::text_field(ui, "phone-search", menus.tool_search, ui.available_size().x, options);
  ui.add_space(6.0f);
  const std::array<std::pair<std::uint8_t, std::string>, 3> scopes{
      std::pair{std::uint8_t{0}, std::string(i18n::ui("Tous les ateliers", "All workspaces"))},
      std::pair{std::uint8_t{1}, std::string(i18n::ui("Cet atelier", "This workspace"))},
      std::pair{std::uint8_t{2}, std::string(i18n::ui("Dans la piece", "In the part"))}};
  (void)widgets::segmented_choice(ui, menus.search_scope, std::span<const std::pair<std::uint8_t, std::string>>(scopes));
  ui.add_space(6.0f);
  // Read after the field and the scope choice have written their values, so the results match what
  // was typed and chosen in this same frame.
  const std::vector<app::SearchResult> results = app::phone_search_results(app);
  // Names for the workspaces that results can belong to: first the listed ones, then those that
  // occur in a command result but not in the list. The check runs on the growing vector, so a
  // workspace found in several results is added once. Results of another kind are skipped.
  std::vector<std::pair<std::uint8_t, std::string>> workspaces;
  for (const auto& [tab, label] : app::workspace_list(app)) workspaces.emplace_back(static_cast<std::uint8_t>(tab), label);
  for (const app::SearchResult& r : results)
    if (const auto* c = std::get_if<app::CommandResult>(&r);
        c && std::ranges::none_of(workspaces, [&](const auto& w) { return w.first == c->workspace; }))
      workspaces.emplace_back(c->workspace, app::workspace_tab_label(static_cast<app::WorkspaceTab>(c->workspace)));
  const browser::SearchInputs inputs{results, menus.tool_search, workspaces, app::dock_workspace(app)};
  browser::SearchChoice choice;
  widgets::scroll_area(ui, "phone-search-scroll", ui.available_size().y,
                       [&](Ui& list) { browser::phone_search_results(list, inputs, choice); });
  // Enter opens the first result.
  if (field.entered && !results.empty() && !choice.command && !choice.feature) {
    app::open_search_result(app, results.front());
    return true;
  }
  // The choice holds a position in `results`, so it has to be used with the very vector the list
  // was drawn from. A chosen feature is carried by its own value instead.
  if (choice.command) app::open_search_result(app, results[choice.command->position]);
  else if (choice.feature) app::open_search_result(app, app::FeatureResult{{}, {}, *choice.feature});
  return choice.command || choice.feature;
}

// Draws the open sheet in two areas, first a dark scrim over the rest, then the sheet itself in
// the modal layer. Nothing is drawn when no sheet is open.
void phone_sheet(app::AppState& app, pennox::Context& ctx, bool landscape) {
  app::InterfaceState& menus = *app.menus;
  if (!menus.phone_sheet) return;
  // A copy, because the header's search button changes the stored value halfway through the
  // drawing. Title and page stay those of one sheet for this frame, and the search page follows in
  // the next.
  const std::uint8_t sheet = *menus.phone_sheet;
  const Vec2 screen = ctx.screen_size();
  // In portrait the navigation cells stay clear of the sheet and its scrim, so that a second tap on the
  // open sheet's cell closes it and another cell changes sheet; the top bar stays clear of the scrim too,
  // so that its main menu button opens the drawer on the first tap rather than only closing the sheet.
  const float bottom = landscape ? screen.y : std::max(screen.y - kPhoneNav, 0.0f);
  {
    pennox::AreaOptions area;
    area.name = "phone-sheet-scrim";
    // On a 390 by 844 portrait screen the scrim covers 56 to 776; in landscape it covers the whole
    // screen. The inner min keeps the top from passing the bottom on a very low screen.
    area.rect = {0.0f, landscape ? 0.0f : std::min(kPhoneTop, bottom), screen.x, bottom};
    area.layer = pennox::Layer::Scrim;
    bool tapped = false;
    (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
      ui.paint(pennox::Shape::filled(ui.max_rect(), {0, 0, 0, 96}));
      if (ui.interact(ui.max_rect(), pennox::hash_id(0, area.name), pennox::Sense::Click).clicked) tapped = true;
    });
    // A tap beside the sheet closes it, and the return skips drawing the sheet for this last
    // frame.
    if (tapped) {
      menus.phone_sheet.reset();
      return;
    }
  }
  pennox::AreaOptions area;
  area.name = "phone-sheet";
  if (landscape) {
    // At most 560 wide and centred: a screen of 844 gives x = (844 - 560) / 2 = 142. On a narrower
    // screen x is 0 and the sheet takes the full width.
    const float width = std::min(screen.x, 560.0f);
    const float x = std::max(screen.x - 560.0f, 0.0f) * 0.5f;
    area.rect = {x, 12.0f, x + width, bottom};
  } else {
    // The sheet starts at 40, above the scrim's top at 56, and ends with it where the navigation
    // bar begins.
    area.rect = {0.0f, 40.0f, screen.x, bottom};
  }
  area.layer = pennox::Layer::Modal;
  // Set while drawing and read after the area is done, so the sheet is not closed under its own
  // page.
  bool close = false, done = false;
  (void)pennox::show_area(ctx, area, pennox::Layout::column(), [&](Ui& ui) {
    const theme::Palette& p = theme::active_palette();
    kit::sheet_backdrop(ui, ui.max_rect());
    pennox::Response whole;
    whole.rect = ui.max_rect();
    widgets::register_widget(ui, "sheet", "phone-sheet", whole);
    // The header 20 below the top, its title 16 in from the sheet's edge; the page 6 under it, inset 12 on
    // both sides and ending 8 above the bottom.
    const Rect room = ui.available_rect();
    const float head_top = room.y0 + 20.0f;
    Ui header = ui.child(Rect{room.x0, head_top, room.x1 - 12.0f, std::min(room.y1, head_top + 48.0f)},
                         pennox::Layout::row());
    header.add_space(16.0f);
    // The tree's title is the document's, and the last case covers search, just as the choice of
    // page below does.
    const std::string title = sheet == app::kToolsSheet ? std::string(i18n::ui("Ateliers et outils", "Workspaces and tools"))
                              : sheet == app::kTreeSheet ? app::document_title(app)
                                                         : std::string(i18n::ui("Chercher", "Search"));
    (void)header.label(title, theme::font(ctx, theme::GEIST_SEMIBOLD, 17.0f), p.text());
    // Filled from the right: close at the edge, then the search button to its left, which the
    // tools sheet alone has.
    Ui right = header.child(header.available_rect(), pennox::Layout::rtl());
    right.add_space(8.0f);
    if (icon_action(right, "x", false, true, i18n::ui("Fermer", "Close"))) close = true;
    if (sheet == app::kToolsSheet &&
        icon_action(right, "search", false, true, i18n::ui("Rechercher une commande", "Search a command"))) {
      // Changes sheet without closing: the search opens with an empty text and asks for the focus.
      // `close` and `done` stay false on this path unless something else was tapped, so the new
      // value survives the reset at the end.
      menus.phone_sheet = app::kSearchSheet;
      menus.tool_search.clear();
      menus.focus_tool_search = true;
    }
    header.take(right);
    // Kept within the sheet, and the page's bottom is kept at or below its top, so a very low
    // sheet gives an empty page and not an inverted rectangle.
    const float page_top = std::min(room.y1, header.min_rect().y1 + 6.0f);
    Ui inner = ui.child(Rect{room.x0 + 12.0f, page_top, room.x1 - 12.0f, std::max(page_top, room.y1 - 8.0f)},
                        pennox::Layout::column());
    // A page returns true when its work is finished and the sheet should go. The tools page does
    // so after running a command, the search page after opening a result.
    if (sheet == app::kToolsSheet) done = tools_page(app, inner);
    else if (sheet == app::kTreeSheet) done = browser::phone_browser_sheet(app, inner);
    else done = search_page(app, inner);
    ui.take(inner);
  });
  if (close || done) menus.phone_sheet.reset();
}

}  // namespace

// The docked part of the layout. The bars can open or close a sheet, which phone_overlays reads
// from app.menus, so when it is called afterwards the change shows in the same frame.
void phone_panels(app::AppState& app, Ui& root, bool landscape) {
  if (landscape) landscape_rail(app, root);
  else portrait_bars(app, root);
}

// The floating part, drawn from the pill to the sheet to the tablet's overlays. The pill comes
// before the sheet, so a sheet opened from it is drawn in the same frame. Portrait clears
// pill_shown, or the rectangle from before a rotation would remain.
void phone_overlays(app::AppState& app, pennox::Context& ctx, bool landscape) {
  if (landscape) phone_pill(app, ctx);
  else app.menus->pill_shown.reset();
  phone_sheet(app, ctx, landscape);
  tablet_overlays(app, ctx);
}

}  // namespace vx::gui::menus
