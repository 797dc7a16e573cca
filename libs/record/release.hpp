#pragma once
// Freeing a large JSON tree without a second copy of it.
#include "record/json.hpp"

namespace vx::record {

// Frees the tree of `v` from its leaves up and leaves it null. nlohmann's own teardown first moves every
// member of a container into a stack of its own, a second copy of a large array while the first is still
// held; here each container is emptied once its members are scalars or empty. For large trees that die
// whole (a parsed request, a tool's arguments).
void release_tree(Json& v) noexcept;

}  // namespace vx::record
