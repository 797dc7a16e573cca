/*
 * Drives the background refinement of the part view's coarse scene through one RefinementClient. A
 * rebuild calls restart with the new scene and then gives its seed; the seed goes to the client at
 * once when a view is known or the worker runs, and otherwise waits for the first view. Each
 * frame, the tick sends a view that has settled, and the poll installs a newer refined scene. The
 * shared DisplayRefiner record ties these together: `current` empty means stopped, and
 * `view_generation` tells whether the client's present generation has already been given the view.
 */
#include "app/edit/display_refiner.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/state/app_state.hpp"
#include "render/camera_ops.hpp"

namespace vx::app {
namespace {

constexpr std::uint64_t kPartSource = 0;

// The refined scene of the current generation that was not handed out yet.
tessellate::SharedDisplayMesh fresh_mesh(DisplayRefiner& refiner) {
  // Marks the mesh as handed out while returning it, so the poll and the drain never deliver the
  // same one twice; null means nothing newer.
  tessellate::SharedDisplayMesh mesh = refiner.client.refined_mesh(kPartSource);
  if (!mesh || mesh == refiner.installed) return nullptr;
  refiner.installed = mesh;
  return mesh;
}

void send_view(DisplayRefiner& refiner) {
  if (!refiner.view || !refiner.current || !refiner.client.running()) return;
  refiner.client.update_view({ViewEntry{kPartSource, {*refiner.view}}});
  // Noted only after a real send: when the generation moves on, the numbers differ and an unmoved
  // view counts as unsent.
  refiner.view_generation = refiner.client.generation();
}

}  // namespace

tessellate::RefineView refine_view(const render::Viewport& viewport) {
  const render::Camera& c = viewport.camera;
  // A collapsed viewport counts as one pixel high, which keeps both divisions by height below
  // finite.
  const float height = std::max(viewport.rect.height, 1.0f);
  const float aspect = viewport.rect.width / height;
  const render::Matrix4f m = render::projection_matrix(c, aspect);
  tessellate::RefineView view;
  // The flat matrix is read column by column: column 3, row 1 comes from m[13].
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) view.view_projection[col][row] = m[col * 4 + row];
  view.eye = render::camera_eye(c);
  view.fov_y = c.fov_y;
  view.height = height;
  view.near = c.near;
  view.projection = c.orthographic ? 1 : 0;
  // Model length covered by one pixel at the camera's distance: distance 10, a 90 degree field of
  // view and 1000 pixels give 2 * 10 * 1 / 1000 = 0.02.
  view.ortho_pixel = 2.0f * c.distance * std::tan(c.fov_y / 2.0f) / height;
  return view;
}

// Hands the seed to the worker (started on first use); a worker that cannot start leaves the coarse
// scene, and its seed goes with the thread's closure.
void send_sources(DisplayRefiner& refiner, RefinerSeed seed, BodyHandle body) {
  std::vector<RefineSource> sources;
  sources.push_back(RefineSource{std::move(seed), std::move(body), refiner.current, kPartSource});
  if (!refiner.client.set_sources(std::move(sources))) return;
  refiner.installed.reset();
  send_view(refiner);
}

RefinerSeed display_refiner_give(DisplayRefiner& refiner, RefinerSeed seed, BodyHandle body) {
  if (!refiner.current) return seed;
  if (!refiner.client.running() && !refiner.view) {
    // Nobody looks yet. A fresh seed waits; no seed for the same body keeps the waiting one; an update
    // of a refinement that never ran has nothing to update.
    const bool same_body = !seed && refiner.waiting_seed && refiner.waiting_body == body;
    // An empty seed for another body, or an update, clears what waits, so an old seed never starts
    // on a body it was not made for.
    if (!same_body) {
      const bool fresh = seed && std::holds_alternative<tessellate::FreshSeed>(*seed);
      refiner.waiting_seed = fresh ? std::move(seed) : std::nullopt;
      refiner.waiting_body = fresh ? std::move(body) : nullptr;
    }
    return std::nullopt;
  }
  send_sources(refiner, std::move(seed), std::move(body));
  return std::nullopt;
}

void display_refiner_stop(DisplayRefiner& refiner) {
  // The last view is kept, so a seed given after the next restart goes out without waiting for the
  // camera.
  refiner.current.reset();
  refiner.installed.reset();
  refiner.waiting_seed.reset();
  refiner.waiting_body.reset();
  refiner.client.clear();
}

void display_refiner_restart(DisplayRefiner& refiner, tessellate::SharedDisplayMesh mesh) {
  refiner.current = std::move(mesh);
  refiner.installed.reset();
  refiner.client.drop_results();
}

void display_refiner_recolour(DisplayRefiner& refiner, tessellate::SharedDisplayMesh mesh) {
  if (!refiner.current) return display_refiner_restart(refiner, std::move(mesh));
  // Copied here, since the same mesh is moved into the client further down.
  refiner.current = mesh;
  refiner.installed.reset();
  // Before the worker starts, the waiting seed goes out with the current scene.
  if (!refiner.client.running()) return;
  refiner.client.replace_mesh(kPartSource, std::move(mesh));
  send_view(refiner);
}

void display_refiner_view(DisplayRefiner& refiner, const render::Viewport& viewport) {
  tessellate::RefineView view = refine_view(viewport);
  if (!refiner.view && refiner.waiting_seed && refiner.current) {
    // Stored before the sources go out, because send_view does nothing without a view.
    refiner.view = view;
    send_sources(refiner, std::exchange(refiner.waiting_seed, std::nullopt),
                 std::exchange(refiner.waiting_body, nullptr));
    return;
  }
  const bool same = refiner.view && *refiner.view == view && refiner.view_generation == refiner.client.generation();
  refiner.view = view;
  if (!same) send_view(refiner);
}

std::optional<std::chrono::milliseconds> refine_view_tick(DisplayRefiner& refiner, const render::Viewport& viewport,
                                                          std::chrono::steady_clock::time_point now) {
  if (!refiner.current || viewport.rect.height < 1.0f) return std::nullopt;
  const tessellate::RefineView view = refine_view(viewport);
  if (!refiner.seen || *refiner.seen != view) {
    refiner.seen = view;
    // Each change restarts the wait: a view last moved at 0 ms asks for a frame at 160 ms, finds
    // 160 past the 150 limit and is sent then.
    refiner.seen_at = now;
    return kSettleRepaint;
  }
  if (refiner.view && *refiner.view == view && refiner.view_generation == refiner.client.generation())
    return std::nullopt;
  if (now - refiner.seen_at < kRefineStill) return kSettleRepaint;
  // The refinement's answers wake the window themselves.
  display_refiner_view(refiner, viewport);
  return std::nullopt;
}

std::vector<tessellate::SharedDisplayMesh> display_refiner_drain(DisplayRefiner& refiner,
                                                                 std::chrono::milliseconds limit) {
  std::vector<tessellate::SharedDisplayMesh> out;
  if (!refiner.current) return out;
  refiner.client.wait_until_idle(limit);
  refiner.client.poll();
  // At most one scene comes out, the client's latest, even if several were finished during the
  // wait.
  if (auto mesh = fresh_mesh(refiner)) out.push_back(std::move(mesh));
  return out;
}

bool poll_display_refiner(AppState& app) {
  DisplayRefiner& refiner = *app.display_refiner;
  if (!refiner.current || !refiner.client.poll()) return false;
  auto mesh = fresh_mesh(refiner);
  // A reply need not bring a new scene; the viewport is then left alone.
  if (!mesh) return false;
  render::set_scene_mesh(app.viewport, std::move(mesh));
  return true;
}

}  // namespace vx::app
