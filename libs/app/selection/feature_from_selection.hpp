#pragma once
// A ready-to-insert feature of a creation tool built from what the user has selected, with the tool's
// defaults: a sweep from the selected sketches, a thicken from the selected faces, a pattern along the
// selected axis. Nothing is added to the part here; the creation command inserts the record.
#include <optional>
#include <string_view>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/edits/workspace_tools.hpp"
#include "doc-model/records/feature_records.hpp"

namespace vx::app {

// The creation tools, in the order of the command payload: Sweep 0 ... Emboss 18.
using CreationKind = doc::FeatureTool;

// None when the selection cannot give the kind: the body-based kinds need an evaluated model.
std::optional<doc::FeatureKind> feature_from_selection(const AppState& app, CreationKind kind);

// The selected sketch as a section, then, on an evaluated model, one section of all the picked edges.
std::vector<doc::LoftSection> loft_sections_from_selection(const AppState& app);

// What the kind needs when `feature_from_selection` gives none; empty for the kinds that always give one.
std::string_view creation_hint(CreationKind kind);

}  // namespace vx::app
