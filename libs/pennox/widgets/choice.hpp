#pragma once
// The segmented choice: short exclusive options as small text buttons in one outlined box; a click on
// another option selects it.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "pennox/widgets/draw.hpp"

namespace vx::widgets {

// The box over `count` options: `selected(i)` is asked as option i is reached, `choose(i)` when it was
// clicked and returns whether the value changed.
bool segmented_options(Ui& ui, std::size_t count, pennox::FunctionRef<std::string_view(std::size_t)> label,
                       pennox::FunctionRef<bool(std::size_t)> selected, pennox::FunctionRef<bool(std::size_t)> choose);

template <class T>
bool segmented_choice(Ui& ui, T& value, std::span<const std::pair<T, std::string>> options) {
  return segmented_options(
      ui, options.size(), [&](std::size_t i) { return std::string_view(options[i].second); },
      [&](std::size_t i) { return options[i].first == value; },
      [&](std::size_t i) {
        if (options[i].first == value) return false;
        value = options[i].first;
        return true;
      });
}

}  // namespace vx::widgets
