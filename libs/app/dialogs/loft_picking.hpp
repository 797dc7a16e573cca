#pragma once
// The loft dialog's sections and guides built by clicks in the part view: what a click adds to or takes
// from the profiles, the rails or the centerline, whether a section closes, and the panel's state that
// says which of them a click fills.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/reference_labels.hpp"
#include "doc-model/records/feature_records.hpp"
#include "features/vec.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

enum class LoftPickTarget : std::uint8_t { Profiles = 0, Rails = 1, Centerline = 2 };
enum class LoftGuideType : std::uint8_t { Rails = 1, Centerline = 2 };
enum class LoftListFocus : std::uint8_t { Profiles = 0, Guides = 1, None = 2 };

// Shared by every loft dialog; each dialog that opens starts on the profiles, rails, no focused list.
struct LoftPanelState {
  LoftPickTarget target = LoftPickTarget::Profiles;
  LoftGuideType guide = LoftGuideType::Rails;
  bool chain = false;  // one click on a segment takes its whole contour; kept from dialog to dialog
  LoftListFocus focus = LoftListFocus::None;
  std::size_t row = 0;
  bool operator==(const LoftPanelState&) const = default;
};
LoftPanelState& loft_panel(const AppState& app);
// What opening a feature dialog does to it: all but the chain choice back to the start.
void reset_loft_panel(LoftPanelState& state);

// Curve ends joined into closed loops: one pair whose ends meet, or pairs whose every end meets exactly
// one other end (of any pair, its own other end included), all within 1e-4.
bool is_closed_chain(const std::vector<std::pair<features::Point3, features::Point3>>& ends);

enum class ClosedState : std::uint8_t { Open = 0, Closed = 1, Undetermined = 2 };
// A whole sketch may hold several profiles: undetermined. Edges without a model: undetermined. Else the
// ends of the section's edges or named curves: closed, or open (also when none is found).
ClosedState profile_closed_state(const AppState& app, const doc::LoftSection& section);

// The loft's modifiers: `extend` (Shift, or the touch layouts' multiple selection) adds to the current
// contour, `new_contour` (Ctrl) always starts another; a double click takes the chain.
struct LoftClick {
  bool extend = false;
  bool new_contour = false;
  bool double_click = false;
};

// What a list of the loft panel asks of its entries: select a row (again: deselect it), deselect,
// remove the selected row (else the last), move the selected row up or down.
enum class ListAction : std::uint8_t { Select = 0, Deselect = 1, Remove = 2, MoveUp = 3, MoveDown = 4 };
struct ListActionResult {
  bool selected = false;  // a row stays selected
  std::size_t row = 0;
  bool changed = false;  // the list itself
};
template <class T>
ListActionResult apply_list_action(std::vector<T>& list, ListAction action, std::size_t row,
                                   std::optional<std::size_t> selected) {
  if (selected && *selected >= list.size()) selected.reset();
  const ListActionResult kept{selected.has_value(), selected.value_or(0), false};
  switch (action) {
    case ListAction::Select:
      if (selected == row || row >= list.size()) return {};
      return {true, row, false};
    case ListAction::Deselect: return {};
    case ListAction::Remove:
      if (list.empty()) return kept;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(selected.value_or(list.size() - 1)));
      return {false, 0, true};
    case ListAction::MoveUp:
      if (!selected || *selected == 0) return kept;
      std::swap(list[*selected], list[*selected - 1]);
      return {true, *selected - 1, true};
    case ListAction::MoveDown:
      if (!selected || *selected + 1 >= list.size()) return kept;
      std::swap(list[*selected], list[*selected + 1]);
      return {true, *selected + 1, true};
  }
  return kept;
}

// The rows of the profile list: "{sketch}", "{n} edge(s)" or "{sketch} : {keys}", each with "open" beside
// it when a solid loft's section does not close.
struct LoftRow {
  std::string label;
  std::optional<std::string> detail;
};
std::vector<LoftRow> section_row_labels(const AppState& app, const std::vector<doc::LoftSection>& sections,
                                        const std::vector<FeatureChoice>& sketches, bool solid);
// A guide: "{sketch}" or "{sketch} : {keys}" for a sketch path, "edge" for an edge.
std::string path_row_label(const doc::PathRef& path, const std::vector<FeatureChoice>& sketches);

// A click in the view while a solid or surface loft's dialog takes picks: the sketch curves under it
// (a chain for a whole-contour pick), else for profiles the outer contour of the closed profile under it,
// go into the profiles, rails or centerline as the panel's target says, as one step. A sketch after the
// loft moves before it first (a step of its own; when it cannot, the loft moves after it). An open
// contour picked whole for a solid loft is refused with a warning. False when the click is not the
// loft's (no loft dialog, no evaluation, nothing under the pointer); the loft and what is built on it
// are never picked.
bool loft_section_click(AppState& app, const render::ScreenRect& rect, float x, float y, LoftClick click);

}  // namespace vx::app
