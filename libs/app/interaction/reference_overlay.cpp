/*
 * Finds the reference to light under the pointer, then gives the screen polylines of it and of the
 * picked ones. The hover search keeps its last answer, its key and the last camera in the
 * interaction state, and counts on being called frame after frame. Its answer is meant to be
 * passed on to reference_marks.
 */
#include "app/interaction/reference_overlay.hpp"

#include <algorithm>

#include "app/interaction/interaction_state.hpp"
#include "app/interaction/point_snap.hpp"
#include "app/interaction/screen_projector.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"

namespace vx::app {

std::optional<ElementRef> hovered_reference(AppState& app, const render::ScreenRect& rect,
                                            std::optional<ScreenPoint> pointer) {
  if (!pointer || point_pick_feature(app)) return std::nullopt;
  InteractionState& state = *app.interaction;
  const ScreenProjector view(app.viewport.camera, rect);
  const render::Matrix4f& m = view.matrix();
  std::vector<double> key(m.begin(), m.end());
  key.insert(key.end(), {(*pointer)[0], (*pointer)[1], rect.width, rect.height, double(app.results_applied),
                         app.selected_feature ? double(app.selected_feature->value) : -1.0,
                         app.tree_view->bodies.contains(active_part(app)) ? 0.0 : 1.0,
                         app.commands.measure_mode ? double(app.commands.measure_pick) : -1.0});
  // An unchanged key is answered from the kept result, even when that result was none.
  if (key == state.reference_hover_key) return state.reference_hovered;
  // A camera that moved since the last frame is not searched under: an orbit would search every frame.
  if (m != state.reference_hover_camera) {
    state.reference_hover_camera = m;
    // Only the camera is stored, not the key, so the next call with the same camera passes this
    // test and searches.
    return std::nullopt;
  }
  state.reference_hovered = reference_under_pointer(app, view, *pointer);
  state.reference_hover_key = std::move(key);
  return state.reference_hovered;
}

std::vector<ReferenceMark> reference_marks(const AppState& app, const render::ScreenRect& rect,
                                           const std::optional<ElementRef>& hovered) {
  std::vector<ReferenceMark> out;
  const std::vector<ElementRef>& picks = app.interaction->reference_picks;
  if (!hovered && picks.empty()) return out;
  const auto is_picked = [&](const ElementRef& e) { return std::ranges::find(picks, e) != picks.end(); };
  // An empty `hovered` equals no element, so then only the picks pass. The filter runs before
  // projection.
  const auto wanted = [&](const ElementRef& e) { return e == hovered || is_picked(e); };
  for (ScreenCandidate& c : reference_candidates(app, rect, true, wanted)) {
    if (c.polyline.empty()) continue;
    // A reference both picked and hovered gives one mark, flagged as picked.
    const bool picked = is_picked(c.element);
    out.push_back({std::move(c.polyline), picked});
  }
  return out;
}

}  // namespace vx::app
