#pragma once
// Editing a component's part inside its assembly: the part becomes the active one while the other
// components stay around it as context, moved into the part's own coordinates; the references made
// to them follow the assembly when the edit starts and ends.
#include <cstddef>
#include <optional>
#include <vector>

#include "app/assembly_scene/assembly_state.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

// The selected path (or the selected component alone) when an instance has exactly that path and
// its part lives in the document, not in another file.
std::optional<std::vector<doc::ComponentId>> in_place_component_path(const AppState& app);

// The edit of the instance at `path` of the shown scene; none when no instance has that path or its
// part is linked to a file.
std::optional<InPlaceEdit> build_in_place_edit(const AppState& app, std::size_t assembly,
                                               const std::vector<doc::ComponentId>& path);

// Waits for the assembly job, builds the edit, refreshes the references and makes the part active;
// a warning on the status line when the component cannot be edited here.
void enter_in_place(AppState& app, const std::vector<doc::ComponentId>& path);

// The outside references made in `assembly` (by its name) that no longer match it, rewritten; one step
// per changed part. The number of references changed.
std::size_t update_in_place_references(AppState& app, std::size_t assembly);

// The edit belongs to the part shown in the part workspace.
bool in_place_shown(const AppState& app);
// The other components in the part view: a new view mesh gets the context merged into it, their faces
// numbered after the part's own.
void in_place_display(AppState& app);
// After the part view's click: a face of another component becomes the pick and the part's selection is
// put back as it was before the click.
void in_place_pick(AppState& app, const render::SelectionSet& before);
// "Referencer" / "Reference": the pick becomes an External construction of the part (one step), or the
// warning when it gives no plane, axis or point; the pick is used up either way.
void reference_in_place_pick(AppState& app);
// "Mettre a jour" / "Update": the references reread, the edit built again from the assembly (none ends
// it); the number of references changed is on the status line.
std::size_t refresh_in_place(AppState& app);

// The other components' edges offered to the sketch open on the part edited in place, each as the
// external edge reference a projection of it keeps; made once per opening of the sketch, dropped
// outside an in-place edit.
void offer_in_place_edges(AppState& app);

// Closes an open edit keeping it, shows the assembly again, refreshes the references and starts the
// assembly job. Nothing without an in-place edit.
void finish_in_place(AppState& app);

}  // namespace vx::app
