#pragma once
// The rows the feature dialogs share: a label at the left with its editor against the row's right end,
// and the number row keyed by the record field it edits.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "pennox/core/ui.hpp"

namespace vx::kit {

inline constexpr float kDialogRowHeight = 26.0f;
inline constexpr float kDialogFieldWidth = 110.0f;

// The label in the secondary text colour, the editor laid out right to left.
void labelled_row(pennox::Ui& ui, std::string_view label, const std::function<void(pennox::Ui&)>& editor);

// A row label that drags its value sideways: while the pointer holds it, the value at the press plus
// `speed` per point moved since, clamped to [min, max]. Registered "drag-label" under `key`; the cursor
// shows the sideways arrows over it. `value` is the dragged value while held; `first_move` on the first
// frame it differs from the value at the press (a new step; the frames after it merge into it).
struct LabelDrag {
  std::optional<double> value;
  bool first_move = false;
};
LabelDrag drag_label(pennox::Ui& row, std::string_view label, std::string_view key, double value, double speed,
                     double min, double max);

// `labelled_row` whose label drags `value` by `drag_label`: `changed` on the frames the drag changed it,
// `first_move` as `drag_label` gives it.
struct DraggedRow {
  bool changed = false;
  bool first_move = false;
};
DraggedRow dragged_row(pennox::Ui& ui, std::string_view label, std::string_view key, double& value, double speed,
                       double min, double max, const std::function<void(pennox::Ui&)>& editor);

// A number typed in, read on Enter or when the focus leaves, clamped to `min`; its field is registered
// under `key`. True when the value changed.
bool number_row(pennox::Ui& ui, std::string_view key, std::string_view label, double& value, double min,
                int decimals = 3);

// One row of the loft dialog's profile or guide list: "{n}  {name}" as a selectable label, shown selected
// when it is the list's selected row; a click asks, through `select`, for this row to be selected once the
// list is drawn. The detail (a profile's problem) follows in the warning colour.
void loft_list_row(pennox::Ui& ui, std::size_t index, std::string_view name, std::optional<std::size_t> selected,
                   std::optional<std::size_t>& select, std::optional<std::string_view> detail = std::nullopt);

// A text's alignment: "Alignement" / "Alignment", then a framed box of "Gauche" / "Left" (0), "Centre" /
// "Center" (1) and "Droite" / "Right" (2), the current one lit; a click on another stores it in `align`.
// True when it changed.
bool alignment_row(pennox::Ui& ui, std::uint8_t& align);

}  // namespace vx::kit
