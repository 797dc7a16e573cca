#pragma once
// Where a component newly added to an assembly stands: clear of the others, by their boxes.
#include <cstddef>
#include <optional>

#include "doc-model/document/document.hpp"

namespace vx::app {

struct AppState;

// Where a component `id` just added to assembly `assembly` of `document` at the origin goes so that it
// stands clear of the others: to the right of their box along X, a quarter of its own width away (at
// least 5 mm), its box's low Y and Z level with theirs. None while either box is unknown (nothing
// evaluated yet): the caller keeps its stepped placement. Evaluates the parts it needs into the caches.
std::optional<doc::Vec3> placement_beside_others(AppState& app, const doc::Document& document, std::size_t assembly,
                                                 doc::ComponentId id);

}  // namespace vx::app
