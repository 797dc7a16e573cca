/*
 * Copies an assembly record by value through its copy constructor.
 */
#include "app/document/item_helpers.hpp"

namespace vx::app {

doc::Assembly clone_assembly(const doc::Assembly& assembly) { return assembly; }

}  // namespace vx::app
