#pragma once
// What the Form view shows of the edited cage: the surface in the chosen mode (the cage's own flat faces,
// or its smooth surface), the symmetry guide, in Smooth mode the cage's edges and vertices carried onto
// the surface, all merged into the rest of the part and installed in the editor's viewport.
#include <array>

#include "app/state/form_state.hpp"

namespace vx::app {

inline constexpr std::array<float, 4> kFormSurfaceTint{0.2330220341682434f, 0.42003333568573f, 0.8275709748268127f,
                                                       0.75f};

// Rebuilds everything from the cage and clears display_dirty.
void rebuild_form_display(FormEditState& state);

}  // namespace vx::app
