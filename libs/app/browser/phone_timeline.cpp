/*
 * Turns the active part's features into timeline entries and works out the roll-back and selection
 * that follow from a tap. An active part index past the end of the parts gives an empty timeline.
 */
#include "app/browser/phone_timeline.hpp"

#include "app/base/feature_icon.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"

namespace vx::app {

std::vector<TimelineEntry> browser_feature_entries(std::span<const doc::Feature> features) {
  std::vector<TimelineEntry> out;
  out.reserve(features.size());
  for (const doc::Feature& f : features) out.push_back({f.name, f.id, feature_icon(f.kind)});
  return out;
}

std::vector<TimelineEntry> timeline_entries(const AppState& app) {
  const std::size_t part = active_part(app);
  if (part >= app.document->parts.size()) return {};
  return browser_feature_entries(app.document->parts[part].features);
}

// With n = 5, entry 2 gives 3 and the last entry, 4, gives 5.
std::size_t rollback_after(std::size_t i, std::size_t n) { return i + 1 < n ? i + 1 : n; }

void choose_timeline_entry(AppState& app, doc::FeatureId id) {
  app.selected_feature = id;
  app.body_selected = false;
}

}  // namespace vx::app
