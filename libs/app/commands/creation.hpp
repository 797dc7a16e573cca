#pragma once
// The creation commands that turn the selection into a new feature: the solid feature tools and the
// surface tools. A new feature is inserted as one undo step, selected, and its dialog opened on it as a
// new feature (cancelling the dialog takes the insertion back).
#include <optional>

#include "app/selection/feature_from_selection.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

// Inserts a feature of that kind under the next free name of its kind and opens its dialog; the new id,
// or none when the insertion was refused (the status line says why).
std::optional<doc::FeatureId> insert_feature_with_dialog(AppState& app, doc::FeatureKind kind,
                                                         std::optional<doc::BodyId> body = std::nullopt);

// Shows the kind's hint (Warn) when the selection does not fit; otherwise inserts the feature and
// empties the view's selection and the selection kept over rebuilds.
void create_from_selection(AppState& app, CreationKind kind);

// Press pull on a face its feature owns (an extrusion's end or start at a distance, a revolution's end or
// start, a fillet's or chamfer's blend, a shell's inner face, any face of a primitive, rib, pipe, coil, hole
// or thicken): that feature is selected, for its own dialog, and the selection emptied. The first
// selected face that qualifies wins; none: false, nothing changed.
bool press_pull_edits_owner(AppState& app);

// The same for a surface tool: the tools on surface bodies say what they need when there is none. An
// Unstitch of a body belongs to that body.
void start_surface_feature(AppState& app, doc::SurfaceTool tool);

// The Combine command: a Combine feature whose target is the selected body (else the first) and whose
// tools are the other bodies, its dialog open as new; "Combiner demande au moins deux corps" /
// "Combine needs at least two bodies" (Warn) with fewer than two bodies.
void start_combine(AppState& app);

}  // namespace vx::app
