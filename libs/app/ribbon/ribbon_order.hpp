#pragma once
// The saved order of a ribbon group's buttons: the buttons it names trade places among themselves in
// that order (a name listed twice counts at its first place); the others, new buttons among them, keep
// the places the built-in order gives them.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace vx::app {

template <class Item, class Key, class KeyOf>
std::vector<Item> reorder_by_saved_order(std::span<const Item> buttons, std::span<const Key> saved, KeyOf key_of) {
  const auto rank = [&](const Item& b) {
    return static_cast<std::size_t>(std::find(saved.begin(), saved.end(), key_of(b)) - saved.begin());
  };
  std::vector<const Item*> named;
  for (const Item& b : buttons)
    if (rank(b) < saved.size()) named.push_back(&b);
  std::stable_sort(named.begin(), named.end(), [&](const Item* a, const Item* b) { return rank(*a) < rank(*b); });
  std::vector<Item> out;
  out.reserve(buttons.size());
  std::size_t next = 0;
  for (const Item& b : buttons) out.push_back(rank(b) < saved.size() ? *named[next++] : b);
  return out;
}

}  // namespace vx::app
