#pragma once
// The one drop-down of the dialogs' choice lists: closed, the list's closed text; open, its entries with
// the selected one ticked; a click on an entry stores its value.
#include <string_view>

#include "pennox/widgets/fields.hpp"

namespace vx::kit {

// Over an `app::ChoiceList` (texts, values, selected, closed). True when an entry was clicked (its value
// is then in `value`), even one equal to it that does not show selected.
template <class List, class T>
bool choice_drop_down(pennox::Ui& ui, std::string_view id, const List& list, T& value, float width) {
  std::size_t index = list.selected.value_or(list.texts.size());
  if (!widgets::drop_down(ui, id, index, list.texts, width, list.closed) || index >= list.values.size()) return false;
  value = list.values[index];
  return true;
}

}  // namespace vx::kit
