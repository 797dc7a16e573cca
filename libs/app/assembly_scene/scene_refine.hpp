#pragma once
// Sharper meshes for the assembly scene: the parts drawn are handed, with the refiners made with their
// display meshes, to a refinement worker; each view sends where the camera looks from, moved into each
// instance's part coordinates; refined meshes stand in for the display ones while the part's naming
// data stays the same.
#include <chrono>
#include <cstddef>

#include "app/assembly_scene/scene.hpp"
#include "tessellate/refine.hpp"

namespace vx::app {

struct AppState;
struct AssemblyState;

// The world view as seen from the instance's part: a point p of the part projects where its placed
// image projects in the world view.
tessellate::RefineView instance_refine_view(const tessellate::RefineView& world, const SceneInstance& instance);

// After a full scene update: when the drawn parts or their naming data changed, a running refinement
// starts a new generation on their display meshes, taking the refiners not yet handed over; before the
// first view nothing starts.
void refresh_refine_sources(AssemblyState& state);

// One view per drawn instance of each drawn part; the first starts the refinement's worker.
void assembly_refiner_view(AssemblyState& state, const tessellate::RefineView& world);

// The refined mesh of a drawn part keyed by the naming data it was refined from; none without one.
KeyedMesh refined_part_mesh(const AssemblyState& state, std::size_t part);

// Takes the refined meshes that arrived; with any, the scene is rebuilt from the cached meshes (merged
// off the frame with `off_frame`, `request_assembly_scene`). True when it was.
bool poll_assembly_refinement(AppState& app, bool off_frame = false);

// Blocks while the scene's refinement answers its views and works on (at most `limit`), then takes what
// it sent, so that a capture shows the refined scene.
void wait_assembly_refinement(AppState& app, std::chrono::milliseconds limit = std::chrono::minutes(2));

}  // namespace vx::app
