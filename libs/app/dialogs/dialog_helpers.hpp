#pragma once
// Small pieces the feature dialogs share with the part view: the entry of a per-feature map of the
// evaluation, and the next entry of two lists whose label does not start with a given text (the label of a
// referenced feature, `feature_label`, is in app/dialogs/reference_labels.hpp).
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc-model/records/feature_records.hpp"

namespace vx::doc {
struct Feature;
}

namespace vx::app {

// The entry kept for `id`, or none; an empty map is not searched.
template <class Map>
const typename Map::mapped_type* feature_map_entry(const Map& map, doc::FeatureId id) {
  if (map.empty()) return nullptr;
  const auto found = map.find(id);
  return found == map.end() ? nullptr : &found->second;
}

template <class T>
struct LabelledEntry {
  std::string label;
  T value;
};
template <class T>
using EntryLists = std::pair<std::deque<LabelledEntry<T>>, std::deque<LabelledEntry<T>>>;

// The next entry, the first list before the second, whose label does not begin with `prefix`; those
// that do are dropped on the way, and a list is let go once used up. None when both are.
template <class T>
std::optional<LabelledEntry<T>> next_unprefixed_entry(EntryLists<T>& lists, std::string_view prefix) {
  for (auto* list : {&lists.first, &lists.second}) {
    while (!list->empty()) {
      LabelledEntry<T> e = std::move(list->front());
      list->pop_front();
      if (!std::string_view(e.label).starts_with(prefix)) return e;
    }
    std::deque<LabelledEntry<T>>().swap(*list);
  }
  return std::nullopt;
}

}  // namespace vx::app
