#pragma once
// What the document tabs asked for in a frame, carried out after the band was drawn.
#include <cstddef>
#include <optional>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/records/view_records.hpp"

namespace vx::app {

struct TabSwitch {
  std::size_t document = 0;  // among the background documents
  std::optional<doc::DocumentItem> item;
};
struct TabClose {
  std::size_t document = 0;
  std::size_t position = 0;
};

struct TabsResult {
  std::optional<std::size_t> close_current;  // an item tab of the current document
  std::optional<doc::DocumentItem> activate;
  std::optional<TabSwitch> switch_to;
  std::optional<TabClose> close_other;
  bool new_part = false;
  bool new_assembly = false;
  bool new_drawing = false;
};

// In this order: close in the current document, switch, close in another document, activate, new part,
// new assembly, new drawing.
void apply_tabs_result(AppState& app, const TabsResult& result);

// A new independent document holding one fresh part, in a tab of its own at the end.
void new_part_tab(AppState& app);
// A new assembly in the current document, one undo step, holding the active part once; the Assembly
// workspace then shows it.
void new_assembly_item(AppState& app);
// The current document's items that have no tab: its parts, then its assemblies, then its drawings.
std::vector<doc::DocumentItem> items_without_tab(const AppState& app);
// A drawing of the shown item in the current document, one undo step once its views are laid out; the
// Drawing workspace then shows it.
void new_drawing_item(AppState& app);

// The current document's assembly and drawing counts, taken before history steps are redone.
struct ItemCounts {
  std::size_t assemblies = 0, drawings = 0;
};
ItemCounts item_counts(const AppState& app);
// An assembly or a drawing that redone steps brought back past `before` (a new one made again) gets its
// tab back and is shown, the last of them, as when it was first made.
void show_items_redone(AppState& app, const ItemCounts& before);

}  // namespace vx::app
