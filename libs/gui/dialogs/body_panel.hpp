#pragma once
// The rows of the two features that work on whole bodies: a Combine's target and tools as picked-reference
// cards, each with its button to pick again (clearing the tools empties their list), then the target's
// drop-down, its tools checked one by one under their count, the operation, Keep tools and the preview's
// note; a Delete body's bodies, each checked. A body the feature lists but the model no longer holds keeps its row, so it can be unchecked.
#include "app/state/app_state.hpp"
#include "doc-model/records/part_records.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::dialogs {

// Edited when a row changed `feature`, which the caller records as a step of its own; nothing is drawn
// for another kind.
RowOutcome body_operation_panel(const app::AppState& app, pennox::Ui& ui, doc::Feature& feature);

}  // namespace vx::gui::dialogs
