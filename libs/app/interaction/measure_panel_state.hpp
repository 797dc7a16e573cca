#pragma once
// What the measure tool's window shows and asks, built by the frame each frame from the application
// state and applied after the window ran: the panel never edits the document itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/base/command_state.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/point_targets.hpp"

namespace vx::app {

struct AppState;

struct MeasurePanelState {
  MeasureFilter filter = MeasureFilter::All;
  std::vector<std::string> item_labels;
  bool restart = false;
  bool close = false;
  std::uint32_t decimals = 2;
  PointTargetKey point_pick = point_target_key::Origin{};
  std::vector<PointTarget> targets;
  bool overlay_shown = true;
  std::vector<std::pair<std::string, std::string>> rows;
  std::vector<std::string> keys;  // one per pinnable row, in order; none with the Body filter
  std::optional<std::string> note;
  std::vector<std::string> pinned_keys;  // the keys ticked for the current items
  std::optional<std::string> pin_request;
  std::vector<PinnedMeasureView> views;
  std::optional<std::size_t> remove_request;
};

MeasurePanelState measure_panel_state(AppState& app);
// Writes the overlay switch, the precision and the frame back, pins or removes, restarts on a new filter
// or on request (else the current items become the measured ones), and closes the tool on request.
void apply_measure_panel(AppState& app, const MeasurePanelState& panel);

}  // namespace vx::app
