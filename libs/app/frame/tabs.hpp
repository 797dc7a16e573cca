#pragma once
// What the document tabs asked for in a frame, carried out after the band was drawn.
#include <cstddef>
#include <optional>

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
};

// In this order: close in the current document, switch, close in another document, activate, new part.
void apply_tabs_result(AppState& app, const TabsResult& result);

// A new independent document holding one fresh part, in a tab of its own at the end.
void new_part_tab(AppState& app);

}  // namespace vx::app
