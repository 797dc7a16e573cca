#pragma once
// The phone browser's timeline without a window: the active part's features one entry each in history
// order, the roll-back an entry's arrow asks for, and a tapped entry chosen.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc-model/records/part_records.hpp"

namespace vx::app {

struct AppState;

struct TimelineEntry {
  std::string name;
  doc::FeatureId id;
  std::string_view icon;
  bool operator==(const TimelineEntry&) const = default;
};

// Name, id and icon of each feature, in history order.
std::vector<TimelineEntry> browser_feature_entries(std::span<const doc::Feature> features);
std::vector<TimelineEntry> timeline_entries(const AppState& app);

// The arrow of entry i of n: the rebuild stops just after it. From the last entry nothing is left out,
// so the answer is n, which clears the roll-back rather than setting it at the end.
std::size_t rollback_after(std::size_t i, std::size_t n);

// A tapped entry becomes the selected feature; the body chosen in the tree no longer is.
void choose_timeline_entry(AppState& app, doc::FeatureId id);

}  // namespace vx::app
