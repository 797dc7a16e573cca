#pragma once
// Where a component newly added to an assembly stands: clear of the others, by their boxes.
#include <cstddef>
#include <optional>

#include "doc-model/document/document.hpp"

namespace vx::app {

struct AppState;

// Where a component `id` just added to assembly `assembly` of `document` at the origin goes so that it
// stands clear of the others: to the right of their box along X, a quarter of its own width away (at
// least 5 mm), its box's low Y and Z level with theirs. Read from the parts the assembly job measured;
// none while either box is unknown: the caller keeps its stepped placement.
std::optional<doc::Vec3> placement_beside_others(const AppState& app, const doc::Document& document,
                                                 std::size_t assembly, doc::ComponentId id);

// The inserted components of `pending_placements` moved beside the others, in insertion order, once
// the job's boxes are in; every recorded state that still holds a stepped place takes the new one. A
// component moved meanwhile, or gone, keeps where it is.
void place_pending_components(AppState& app);

// Notes a component just inserted at `stepped` for `place_pending_components`.
void note_pending_placement(AppState& app, std::size_t assembly, doc::ComponentId component, doc::Vec3 stepped);

}  // namespace vx::app
