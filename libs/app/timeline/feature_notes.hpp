#pragma once
// The notes under the selected feature's title in its property panel: after the timeline marker (so
// not evaluated), and for a sketch its constraint state, solved once per change of the sketch.
#include <string>
#include <vector>

#include "app/base/status.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

struct FeatureNote {
  std::string text;
  StatusKind kind = StatusKind::Neutral;
  bool operator==(const FeatureNote&) const = default;
};

// The selected feature's notes in order; none when no feature of the active part is selected (the cache
// is then left alone). A sketch is solved only when its suppression, body or sketch changed since the
// cached solve, or another feature is shown.
std::vector<FeatureNote> feature_panel_notes(AppState& app);

}  // namespace vx::app
