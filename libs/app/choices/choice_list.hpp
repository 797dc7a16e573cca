#pragma once
// A closed list of choices as a drop-down offers it: each entry's text and value in order, the entry that
// shows selected (the first whose value equals the edited one, none when none does) and the text the
// closed drop-down shows. The dialogs build their lists with it and `kit::choice_drop_down` draws any.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::app {

template <class T>
struct ChoiceList {
  std::vector<std::string> texts;
  std::vector<T> values;
  std::vector<bool> selectable;  // an entry that may show selected (some set a value but never show it)
  std::optional<std::size_t> selected;
  std::string closed;  // the closed drop-down's text: the selected entry's unless the list says otherwise

  // Appends an entry; it shows selected when it is the first selectable one equal to `current`.
  ChoiceList& add(std::string text, T value, const T& current, bool may_show_selected = true) {
    if (may_show_selected && !selected && value == current) {
      selected = texts.size();
      closed = text;
    }
    texts.push_back(std::move(text));
    values.push_back(std::move(value));
    selectable.push_back(may_show_selected);
    return *this;
  }
};

}  // namespace vx::app
