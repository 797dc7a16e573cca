/*
 * Builds the phone's browser sheet and its list of search results. The sheet picks its content
 * from the edit mode and, in part mode, from the chosen tab, then reports whether a timeline row
 * was tapped. The timeline notes taps while it draws and applies them afterwards, so the entries
 * and the marker position stay fixed for the whole pass. Search results follow the same idea: the
 * list changes nothing in the application itself and hands the tapped row back through the
 * caller's choice.
 */
#include "gui/browser/phone_browser.hpp"

#include <algorithm>
#include <array>
#include <variant>
#include <vector>

#include "app/browser/browser_texts.hpp"
#include "app/browser/phone_timeline.hpp"
#include "app/state/app_state.hpp"
#include "app/timeline/timeline.hpp"
#include "gui/assembly/assembly_workspace.hpp"
#include "gui/browser/feature_tree.hpp"
#include "gui/browser/parameters_tab.hpp"
#include "gui/drawing/drawing_view.hpp"
#include "gui/kit/paint_icon.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/choice.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/scroll.hpp"

namespace vx::browser {

namespace {

using pennox::Rect;
using pennox::Ui;
using pennox::Vec2;

using widgets::paint_text;

// The half is half a side: 22 gives a 44 by 44 square.
Rect square_at(Vec2 centre, float half) { return {centre.x - half, centre.y - half, centre.x + half, centre.y + half}; }

// Draws one row per entry with the rollback marker between them, and sets tapped only when a
// feature is chosen. Moving the marker leaves tapped as it was.
void timeline(app::AppState& app, Ui& ui, bool& tapped) {
  const theme::Palette& p = theme::active_palette();
  const std::vector<app::TimelineEntry> entries = app::timeline_entries(app);
  const std::size_t n = entries.size();
  // Clamped to the entry count so that the marker row is drawn exactly once: before entry number
  // marker, or after the last one when marker equals n. With no entries both are 0 and it still
  // appears.
  const std::size_t marker = std::min(app::timeline_marker_position(app), n);
  const float width = ui.available_size().x;
  const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, 15.0f);
  std::optional<std::size_t> change;
  std::optional<doc::FeatureId> chosen;
  ui.set_spacing({ui.spacing().x, 0.0f});
  for (std::size_t i = 0; i < n; ++i) {
    const app::TimelineEntry& e = entries[i];
    if (i == marker) rollback_marker_row({width, marker, n}, ui, change);
    const Rect row = ui.allocate({width, 52.0f});
    const float cy = row.center().y;
    // The arrow first: over the row, it takes the pointer before the row does.
    const std::string arrow_key = "phone-rollback/" + std::to_string(e.id.value);
    // The touch square is larger than the icon painted in it: it reaches from 48 to 4 units off
    // the row's right edge and, at 44 high, stays inside the 52 of the row.
    const pennox::Response arrow =
        ui.interact(square_at({row.x1 - 26.0f, cy}, 22.0f),
                    pennox::hash_id(pennox::hash_id<"phone-rollback">(0), std::uint64_t{e.id.value}),
                    pennox::Sense::Click);
    // The id comes from the feature, not from its position, so a row keeps its identity when the
    // order changes. The separate seeds keep the arrow's and the row's ids apart for the same
    // feature.
    const pennox::Response r = ui.interact(
        row, pennox::hash_id(pennox::hash_id<"phone-timeline">(0), std::uint64_t{e.id.value}),
        pennox::Sense::Click);
    const bool selected = app.selected_feature == e.id;
    // Painted before the icon and the name, which then lie over the fill.
    if (selected) ui.paint(pennox::Shape::filled(row, p.accent_soft(), 6.0f));
    else if (r.hovered) ui.paint(pennox::Shape::filled(row, p.hover_fill(), 6.0f));
    // Selection wins over the marker. Otherwise entries before the marker get the normal text
    // colour and those from it on are muted: with marker 2, rows 0 and 1 are normal and row 2 is
    // muted.
    const pennox::Color colour = selected ? p.accent() : i < marker ? p.text() : p.text_muted();
    (void)kit::paint_icon(ui, square_at({row.x0 + 22.0f, cy}, 10.0f), e.icon, {}, colour, p.accent());
    const Vec2 size = ui.text_size(font, e.name);
    paint_text(ui, {row.x0 + 44.0f, cy - size.y * 0.5f}, e.name, font, colour);
    (void)kit::paint_icon(ui, square_at({row.x1 - 26.0f, cy}, 9.0f), "arrow-down-to-line", {}, p.text_muted(),
                          p.accent());
    kit::tooltip(ui, arrow, i18n::ui("Revenir ici", "Roll back here"));
    widgets::register_widget(ui, "timeline-row", e.name, r, selected);
    widgets::register_widget(ui, "button", arrow_key, arrow);
    // The arrow is tested first, so a tap on it moves the marker without also choosing the row's
    // feature.
    if (arrow.clicked) change = app::rollback_after(i, n);
    else if (r.clicked) chosen = e.id;
  }
  if (marker == n) rollback_marker_row({width, marker, n}, ui, change);
  ui.add_space(8.0f);
  (void)widgets::wrapped_label(
      ui,
      i18n::ui("Toucher une ligne : modifier la fonction. La fleche ramene la reconstruction a cette fonction ; la "
               "barre rouge reconstruit tout.",
               "Tap a row: edit the feature. The arrow rolls the rebuild back to that feature; the red bar rebuilds "
               "everything."),
      p.text_muted(), theme::font(ui.ctx(), theme::PROPORTIONAL, 12.0f));
  // The marker's own rule: nothing is asked again when it already stands there or is already clear.
  if (change) (void)app::set_rollback_marker(app, *change);
  // Runs after the marker has moved, so the choice acts on the state that the move left behind.
  if (chosen) {
    app::choose_timeline_entry(app, *chosen);
    tapped = true;
  }
}

}  // namespace

// Draws the red bar and asks for a full rebuild when tapped, by writing the entry count into
// change. The caller applies it. The id is a constant, so the row may appear only once per frame.
void rollback_marker_row(const MarkerRowContext& context, Ui& ui, std::optional<std::size_t>& change) {
  const theme::Palette& p = theme::active_palette();
  const Rect r = ui.allocate({context.width, 32.0f});
  const pennox::Response response =
      ui.interact(r, pennox::hash_id<"phone-rollback-marker">(0), pennox::Sense::Click);
  const float y = r.center().y;
  ui.paint(pennox::Shape::segment({r.x0 + 8.0f, y}, {r.x1 - 8.0f, y}, p.danger(), 3.0f));
  const std::string_view text = i18n::ui("Reconstruit jusqu'ici", "Rebuilt up to here");
  const pennox::FontId font = theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 12.0f);
  const Vec2 size = ui.text_size(font, text);
  const float cx = r.center().x;
  // A plate in the panel's colour covers the line behind the text, with 8 units of margin at the
  // sides and 3 above and below: a text of 120 by 14 gets a plate of 136 by 20. It has to come
  // after the line and before the text.
  ui.paint(pennox::Shape::filled(
      {cx - size.x * 0.5f - 8.0f, y - size.y * 0.5f - 3.0f, cx + size.x * 0.5f + 8.0f, y + size.y * 0.5f + 3.0f},
      p.panel(), 6.0f));
  paint_text(ui, {cx - size.x * 0.5f, y - size.y * 0.5f}, text, font, p.danger());
  widgets::register_widget(ui, "rollback-marker", text, response);
  // With marker 2 of 5 a tap sets change to 5. With the marker already at the end the tap leaves
  // change untouched.
  if (response.clicked && context.marker < context.count) change = context.count;
}

// The assembly and drawing modes bring their own panels and are tested first. Any other mode
// outside part mode shows the feature tree, whatever tab was last chosen. Only the timeline
// receives tapped.
void phone_browser_content(app::AppState& app, Ui& ui, bool part_mode, bool& tapped) {
  if (app.edit_mode == app::EditMode::Assembly) return gui::assembly::assembly_panel(app, ui);
  if (app.edit_mode == app::EditMode::Drawing) return gui::drawing::drawing_side_panel(app, ui);
  if (!part_mode) return feature_tree_view(app, ui);
  // Any value other than 0 or 1 falls to the parameters tab.
  switch (app.browser->phone_tab) {
    case 0: feature_tree_view(app, ui); break;
    case 1: timeline(app, ui, tapped); break;
    default: parameters_tab(app, ui); break;
  }
}

// Returns true when a timeline row was tapped in this frame. The tabs are drawn only in part mode,
// and the stored tab is not reset in the others, so it is still there on return to part mode.
bool phone_browser_sheet(app::AppState& app, Ui& ui) {
  const bool part_mode = app.edit_mode == app::EditMode::Part;
  if (part_mode) {
    const std::array<std::pair<std::uint8_t, std::string>, 3> tabs{
        std::pair{std::uint8_t{0}, std::string(i18n::ui("Arbre", "Tree"))},
        std::pair{std::uint8_t{1}, std::string(i18n::ui("Chronologie", "Timeline"))},
        std::pair{std::uint8_t{2}, std::string(i18n::ui("Parametres", "Parameters"))}};
    (void)widgets::segmented_choice(ui, app.browser->phone_tab,
                                    std::span<const std::pair<std::uint8_t, std::string>>(tabs));
    ui.add_space(8.0f);
  }
  bool tapped = false;
  // The height is read after the tabs have taken their room, so the area fills what is left. The
  // body writes tapped by reference, which is read just below.
  widgets::scroll_area(ui, "phone-tree-scroll", ui.available_size().y,
                       [&](Ui& body) { phone_browser_content(app, body, part_mode, tapped); });
  return tapped;
}

// --- search results

std::string_view search_category_word(std::uint8_t category) {
  // An unlisted category gives an empty text.
  switch (category) {
    case 0: return i18n::ui("Creer", "Create");
    case 1: return i18n::ui("Modifier", "Modify");
    case 2: return i18n::ui("Construire", "Construct");
    case 3: return i18n::ui("Inserer", "Insert");
    case 4: return i18n::ui("Inspecter", "Inspect");
    default: return {};
  }
}

// Gives a result its three texts. A feature leaves the right one empty, and the list then paints
// nothing there.
SearchRowTexts search_row_texts(const app::SearchResult& result, const SearchInputs& inputs) {
  if (const auto* f = std::get_if<app::FeatureResult>(&result))
    return {f->name, std::string(i18n::ui("Dans la piece", "In the part")), {}};
  const auto& c = std::get<app::CommandResult>(result);
  // Stays empty when no listed workspace has the command's id. If several share it, the last one
  // wins.
  std::string workspace;
  for (const auto& [id, name] : inputs.workspaces)
    if (id == c.workspace) workspace = name;
  SearchRowTexts out;
  out.title = c.entry.name;
  out.subtitle = workspace + " · " + std::string(search_category_word(c.entry.category));
  // A command of the current workspace reads "Here" at the right, while the subtitle still names
  // the workspace.
  out.right = c.workspace == inputs.current ? std::string(i18n::ui("Ici", "Here")) : workspace;
  return out;
}

// Writes to choice only when an enabled row is clicked. Otherwise it keeps what the caller passed
// in, so the caller must hand over a cleared one to tell a new tap from an old one.
void phone_search_results(Ui& ui, const SearchInputs& inputs, SearchChoice& choice) {
  const theme::Palette& p = theme::active_palette();
  if (inputs.results.empty()) {
    const std::string_view query = inputs.query;
    // A query of nothing but blanks shows an empty list, not the message that nothing was found.
    if (query.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      const pennox::Response r = ui.label(app::no_results_text(), theme::font(ui.ctx(), theme::PROPORTIONAL, 13.0f),
                                          p.text_muted());
      widgets::register_widget(ui, "label", app::no_results_text(), r);
    }
    return;
  }
  const pennox::FontId title_font = theme::font(ui.ctx(), theme::GEIST_SEMIBOLD, 15.0f);
  const pennox::FontId sub_font = theme::font(ui.ctx(), theme::PROPORTIONAL, 12.0f);
  const pennox::FontId right_font = theme::font(ui.ctx(), theme::GEIST_MEDIUM, 12.0f);
  ui.set_spacing({ui.spacing().x, 0.0f});
  for (std::size_t i = 0; i < inputs.results.size(); ++i) {
    const app::SearchResult& result = inputs.results[i];
    const auto* command = std::get_if<app::CommandResult>(&result);
    // Features are always enabled; only a command can be disabled.
    const bool enabled = !command || command->entry.enabled;
    const std::string_view icon = command ? command->entry.icon : std::get<app::FeatureResult>(result).icon;
    const std::string_view overlay = command ? command->entry.overlay.value_or(std::string_view{}) : std::string_view{};
    const SearchRowTexts texts = search_row_texts(result, inputs);
    const Rect row = ui.allocate({ui.available_size().x, 56.0f});
    // The id is the row's position, so it stays with the place in the list and not with the result
    // when the query changes. A disabled row senses hover only, so it cannot be clicked.
    const pennox::Response r =
        ui.interact(row, pennox::hash_id(pennox::hash_id<"phone-result">(0), std::uint64_t{i}),
                    enabled ? pennox::Sense::Click : pennox::Sense::Hover);
    if (enabled && r.hovered) ui.paint(pennox::Shape::filled(row, p.hover_fill(), 8.0f));
    const float cy = row.center().y;
    // A tile of 40 by 40 that starts 4 units from the row's left edge. The icon, shrunk by 9 on
    // each side, gets 22 by 22.
    const Rect tile = square_at({row.x0 + 24.0f, cy}, 20.0f);
    ui.paint(pennox::Shape::filled(tile, p.field(), 8.0f));
    const pennox::Color colour = enabled ? p.text() : p.text_disabled();
    (void)kit::paint_icon(ui, tile.shrink(9.0f, 9.0f, 9.0f, 9.0f), icon, overlay, colour, p.accent());
    const float x = tile.x1 + 12.0f;
    paint_text(ui, {x, cy - 9.0f - ui.text_size(title_font, texts.title).y}, texts.title, title_font, colour);
    paint_text(ui, {x, cy + 10.0f - ui.text_size(sub_font, texts.subtitle).y}, texts.subtitle, sub_font,
               p.text_muted());
    if (!texts.right.empty()) {
      // Measured first so that the text ends 10 units before the row's right edge, whatever its
      // length.
      const Vec2 size = ui.text_size(right_font, texts.right);
      paint_text(ui, {row.x1 - 10.0f - size.x, cy - size.y * 0.5f}, texts.right, right_font, p.accent());
    }
    // Centred half a unit above the bottom edge, the line of width 1 stays within its own row, and
    // the next row's hover fill does not cover it.
    ui.paint(pennox::Shape::segment({row.x0, row.y1 - 0.5f}, {row.x1, row.y1 - 0.5f}, p.separator(), 1.0f));
    // Commands by their id, as the tool tiles are named; features by their name.
    widgets::register_widget(ui, "search-result", command ? std::string_view(command->entry.id) : texts.title, r);
    // Comes after the registration, so disabled and untouched rows are registered as well.
    if (!enabled || !r.clicked) continue;
    // The index goes along with the command, so the caller can tell which result was tapped.
    if (command) choice.command = ChosenCommand{command->entry.command, command->workspace, i};
    else choice.feature = std::get<app::FeatureResult>(result).id;
  }
}

}  // namespace vx::browser
