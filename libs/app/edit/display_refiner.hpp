#pragma once
// The part view's background refinement: each rebuild restarts it on the new coarse scene and then hands
// over its refiner seed; the view says where it looks from; refined scenes come back to be installed.
// A scene that merges kept pieces of another rebuild is not refined (its faces are not the seed's).
#include <chrono>
#include <optional>
#include <vector>

#include "app/rebuild/refinement.hpp"
#include "render/viewport.hpp"

namespace vx::app {

struct AppState;

struct DisplayRefiner {
  RefinementClient client;
  tessellate::SharedDisplayMesh current;       // the coarse scene being refined; none: stopped
  std::optional<tessellate::RefineView> view;  // where the view last looked from
  std::uint64_t view_generation = 0;           // the client generation the view was sent in
  tessellate::SharedDisplayMesh installed;     // the refined scene last handed out
  // Until a view says where it looks from there is nothing to refine for, and no worker thread: the
  // last fresh seed waits here with its body.
  RefinerSeed waiting_seed;
  BodyHandle waiting_body;
  // The view of the last frame in which it changed, and when: a view is sent once it has stood still.
  std::optional<tessellate::RefineView> seen;
  std::chrono::steady_clock::time_point seen_at{};
};

// How long a view must stand still before the refinement is asked for it.
inline constexpr std::chrono::milliseconds kRefineStill{150};

// Where a viewport looks from, as the refinement reads it (its screen rectangle's size, at least one
// pixel high).
tessellate::RefineView refine_view(const render::Viewport& viewport);

// Gives the rebuild's seed and final shape to the refinement of the current scene, and asks for the
// last view again; before any view, a fresh seed waits for the first one. The seed comes back when it
// is not taken: the refiner is stopped.
RefinerSeed display_refiner_give(DisplayRefiner& refiner, RefinerSeed seed, BodyHandle body);
// Forgets the current scene and what was refined for it; a running step is told to stop.
void display_refiner_stop(DisplayRefiner& refiner);
// A new generation on this coarse scene (none: nothing to refine), waiting for its seed.
void display_refiner_restart(DisplayRefiner& refiner, tessellate::SharedDisplayMesh mesh);
// The current scene shown anew with other colours, the same faces and triangles: the refinement keeps
// what it refined and goes on over the new scene; the last view is asked for again.
void display_refiner_recolour(DisplayRefiner& refiner, tessellate::SharedDisplayMesh mesh);
// Sends the view when it changed since it was last sent in this generation; the first view starts the
// worker with the waiting seed.
void display_refiner_view(DisplayRefiner& refiner, const render::Viewport& viewport);
// Per frame, after the view was laid out: a view that has stood still for `kRefineStill` is sent (once
// per view and generation). When another frame is wanted: `kSettleRepaint` after a view that moved or
// still waits to stand still long enough, which lands past `kRefineStill`. None once the view is sent
// (each answer of the refinement wakes the window), without a scene or below one pixel of height.
inline constexpr std::chrono::milliseconds kSettleRepaint{160};
std::optional<std::chrono::milliseconds> refine_view_tick(DisplayRefiner& refiner, const render::Viewport& viewport,
                                                          std::chrono::steady_clock::time_point now);
// Blocks while the refinement works (at most `limit`); the refined scenes not yet handed out, oldest
// first.
std::vector<tessellate::SharedDisplayMesh> display_refiner_drain(
    DisplayRefiner& refiner, std::chrono::milliseconds limit = std::chrono::minutes(2));

// Per frame: takes the replies already there and installs the newest refined scene in the part view.
// True when it installed one.
bool poll_display_refiner(AppState& app);

}  // namespace vx::app
