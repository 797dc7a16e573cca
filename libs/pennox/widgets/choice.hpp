#pragma once
// The segmented choice: short exclusive options as small text buttons in one outlined box, on more rows
// where one row is too narrow for them; a click on another option selects it.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// The box over `count` options: `selected(i)` is asked as option i is reached, `choose(i)` when it was
// clicked and returns whether the value changed; the options not chosen are written in `unselected`.
bool segmented_options(Ui& ui, std::size_t count, pennox::FunctionRef<std::string_view(std::size_t)> label,
                       pennox::FunctionRef<bool(std::size_t)> selected, pennox::FunctionRef<bool(std::size_t)> choose,
                       Color unselected);

template <class T>
bool segmented_choice_in(Ui& ui, T& value, std::span<const std::pair<T, std::string>> options, Color unselected) {
  return segmented_options(
      ui, options.size(), [&](std::size_t i) { return std::string_view(options[i].second); },
      [&](std::size_t i) { return options[i].first == value; },
      [&](std::size_t i) {
        if (options[i].first == value) return false;
        value = options[i].first;
        return true;
      },
      unselected);
}

// The options not chosen in muted text.
template <class T>
bool segmented_choice(Ui& ui, T& value, std::span<const std::pair<T, std::string>> options) {
  return segmented_choice_in(ui, value, options, theme::active_palette().text_muted());
}

// The same box as a form's row of choices (the file dialog's protocol): the options not chosen in
// secondary text, which reads better beside the form's fields.
template <class T>
bool choice_row(Ui& ui, T& value, std::span<const std::pair<T, std::string>> options) {
  return segmented_choice_in(ui, value, options, theme::active_palette().text_secondary());
}

}  // namespace vx::widgets
