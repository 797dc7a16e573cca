#pragma once
// The realistic view's scene (its materials, sky, lights and texture maps) kept in step with what it
// depends on: the evaluated model and the mesh shown, the active part, the quality, the loaded texture
// maps, the parts' appearances and the document's render settings. It is rebuilt only when one of them
// changed, never patched; moving the camera keeps it.
#include <cstdint>

#include "app/state/app_state.hpp"
#include "render/look.hpp"

namespace vx::raytrace {
struct ViewportEnvironment;
}

namespace vx::app {

// SipHash-1-3 (zero keys) of the scene's inputs, in a fixed order.
std::uint64_t realistic_scene_fingerprint(const AppState& app);

// Does nothing unless the current view (the assembly's in the assembly, else the part's) is realistic
// and shows a mesh; then rebuilds the scene when its inputs changed and gives the view a reference and
// the look its renderer draws with.
void refresh_realistic_scene(AppState& app);

// The look of a scene: its materials and map sets, the 65 sky stops, lights, background, the material of
// each face id (none for a hidden one), exposure, mirror, aperture, outdoor, ground and quality.
render::LookSettings realistic_look(const raytrace::ViewportEnvironment& scene);

}  // namespace vx::app
