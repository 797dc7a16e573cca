#pragma once
// The loft dialog's sections and guides: the profile list "loft-profiles", the guide type, the rails or
// centerline list "loft-guides", the chain selection, Closed and Ruled, and what a click in the view adds.
#include <optional>
#include <vector>

#include "app/dialogs/loft_picking.hpp"
#include "app/state/app_state.hpp"
#include "gui/dialogs/bound_value_row.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::dialogs {

// `solid` for a solid loft, whose open profiles are marked and refused. With two profiles or more the
// first is followed by the Start row of `start` and the last by the End row of `end` (tangency_choice).
// Edited when the sections, the guides, the ends, Closed or Ruled changed; Editing while a weight is
// dragged on after its first move.
RowOutcome loft_sections_panel(app::AppState& app, pennox::Ui& ui, std::vector<doc::LoftSection>& sections,
                               std::vector<doc::PathRef>& rails, std::optional<doc::PathRef>& centerline, bool& ruled,
                               bool& closed, const std::vector<app::FeatureChoice>& sketches, bool solid,
                               doc::LoftEnd* start = nullptr, doc::LoftEnd* end = nullptr);

}  // namespace vx::gui::dialogs
