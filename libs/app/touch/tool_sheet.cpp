/*
 * Builds the tool lists of the dock and its sheet from a workspace's commands, the user's pins and
 * the current search or category. The workspace code selects both the command list and the pins,
 * and dock_page joins the two by id. tool_sheet_lists keeps the result in `app.menus` and remakes
 * it in stages, from inputs to pins to filter, so that a frame with nothing changed copies no
 * entries. A pin toggle changes `app.tablet_pins`, which the next call notices by comparing pins.
 */
#include "app/touch/tool_sheet.hpp"

#include <algorithm>
#include <cmath>

#include "app/commands/workspace_commands.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/render/dock_pages.hpp"
#include "app/settings/settings.hpp"
#include "app/state/interface_state.hpp"
#include "persist/preferences.hpp"
#include "pennox/i18n/search_text.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

std::uint8_t dock_workspace(const AppState& app) { return static_cast<std::uint8_t>(current_workspace_tab(app)); }

std::vector<std::string> dock_pins(const AppState& app, std::uint8_t code) {
  return dock_tool_ids(app, code);
}

std::optional<std::vector<ToolEntry>> dock_page(const std::optional<std::vector<ToolEntry>>& commands,
                                                const std::vector<std::string>& ids) {
  if (!commands) return std::nullopt;
  std::vector<ToolEntry> out;
  for (const std::string& id : ids)
    if (std::optional<ToolEntry> e = find_command_entry(*commands, id)) out.push_back(std::move(*e));
  return out;
}

std::optional<DockEntries> dock_entries(const AppState& app, std::uint8_t code) {
  // A code above 8 falls back to the command list of tab 0, while the pins below are still looked
  // up with the code as given.
  auto all = workspace_commands(app, static_cast<WorkspaceTab>(code > 8 ? 0 : code));
  if (!all) return std::nullopt;
  DockEntries out;
  // The dereference relies on the check above, as dock_page returns none only without commands. It
  // must also run before `all` is moved from on the next line.
  out.pinned = *dock_page(all, dock_pins(app, code));
  out.all = std::move(*all);
  return out;
}

const ToolSheetLists* tool_sheet_lists(AppState& app) {
  InterfaceState& menus = *app.menus;
  const std::uint8_t code = dock_workspace(app);
  const CommandListInputs inputs = command_list_inputs(app, static_cast<WorkspaceTab>(code > 8 ? 0 : code));
  std::vector<std::string> pins = dock_pins(app, code);
  std::shared_ptr<ToolSheetLists>& kept = menus.tool_sheet_lists;
  bool pins_changed = false, filter_changed = false;
  // Changed inputs replace the whole object, so a pointer returned by an earlier call must not be
  // held across this one.
  if (!kept || kept->code != code || !(kept->inputs == inputs)) {
    auto all = workspace_commands(inputs);
    if (!all) {
      kept.reset();
      return nullptr;
    }
    kept = std::make_shared<ToolSheetLists>();
    kept->code = code;
    kept->inputs = inputs;
    kept->entries.all = std::move(*all);
    for (const ToolEntry& e : kept->entries.all)
      if (e.category < kept->counts.size()) ++kept->counts[e.category];
    // A new object starts with no pins, an empty search and category 255, which may equal the
    // current values. Without these flags the comparisons below could then skip the first build
    // and leave `shown_version` at 0.
    pins_changed = filter_changed = true;
  }
  if (pins_changed || kept->pins != pins) {
    kept->entries.pinned = *dock_page(std::optional(kept->entries.all), pins);
    kept->pins = std::move(pins);
    pins_changed = true;
  }
  if (pins_changed || filter_changed || kept->search != menus.tool_search || kept->category != menus.tool_category) {
    kept->search = menus.tool_search;
    kept->category = menus.tool_category;
    kept->shown = tool_sheet_entries(kept->entries.all, kept->search, kept->category);
    kept->shown_pinned.clear();
    for (const ToolEntry& e : kept->shown)
      kept->shown_pinned.push_back(std::ranges::find(kept->pins, e.id) != kept->pins.end());
    // The counter is shared by all lists and outlives them, so a replaced object cannot repeat a
    // version that a reader has already seen.
    static std::uint64_t versions = 0;
    kept->shown_version = ++versions;
  }
  return kept.get();
}

void toggle_dock_pin(AppState& app, std::uint8_t code, std::string_view id) {
  std::vector<std::string> list = dock_pins(app, code);
  if (const auto at = std::ranges::find(list, id); at != list.end()) list.erase(at);
  else list.emplace_back(id);
  // The stored list is complete: the first toggle on a workspace showing its defaults saves those
  // defaults with the one change applied. The key depends on the edit mode as well as the code.
  app.tablet_pins[std::string(dock_workspace_key(code, app.edit_mode))] = std::move(list);
  update_preference(app, [&](persist::Preferences& p) { p.tablet_pins = app.tablet_pins; });
}

std::string_view workspace_icon(std::uint8_t code) {
  constexpr std::string_view icons[] = {"shapes", "sheet",     "f-form",   "pencil-ruler", "group",
                                        "ruler",  "file-text", "sparkles", "activity"};
  return code < 9 ? icons[code] : icons[0];
}

std::string_view tool_category_label(std::uint8_t category) {
  switch (category) {
    case 0: return i18n::ui("Creer", "Create");
    case 1: return i18n::ui("Modifier", "Modify");
    case 2: return i18n::ui("Construire", "Construct");
    case 3: return i18n::ui("Inserer", "Insert");
    default: return i18n::ui("Inspecter", "Inspect");
  }
}

std::string tool_query(std::string_view search) { return i18n::search_query(search); }

std::vector<ToolEntry> tool_sheet_entries(const std::vector<ToolEntry>& all, std::string_view search,
                                          std::uint8_t category) {
  const std::string query = tool_query(search);
  // 255 stands for no chosen category and has to become an empty optional, or it would be matched
  // as a real category number.
  const std::optional<std::uint8_t> chosen = category == 255 ? std::nullopt : std::optional<std::uint8_t>(category);
  std::vector<ToolEntry> out;
  for (const ToolEntry& e : all)
    if (command_matches_query(e, query, chosen)) out.push_back(e);
  return out;
}

// A height of 300 gives 240, 500 gives 404 and 800 gives 568.
float tool_sheet_height(float height) { return std::clamp(height - 96.0f, 240.0f, 568.0f); }

CardGrid tool_card_grid(float width) {
  // The column count ignores the 12-wide gaps, so cards can come out narrower than 220: a width of
  // 684 leaves 660, hence 3 columns of (660 - 24) / 3 = 212. The minimum of 1 keeps a narrow area
  // from dividing by zero.
  const int columns = std::max(1, static_cast<int>(std::floor((width - 24.0f) / 220.0f)));
  return {columns, (width - 24.0f - static_cast<float>(columns - 1) * 12.0f) / static_cast<float>(columns)};
}

}  // namespace vx::app
