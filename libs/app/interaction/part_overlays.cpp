/*
 * Finds what the part view draws over the model: the circles at the ends of cosmetic threads, and
 * the origin axis under the pointer. Thread circles come from the evaluation. The threads are
 * looked up once and cached, filtered by feature visibility, and each one left becomes two rings
 * of points. The axis lookup reads the selection and dialog state first and goes on to the hit
 * test only when every condition holds.
 */
#include "app/interaction/part_overlays.hpp"

#include <algorithm>

#include "app/dialogs/dialog_picks.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/made/hole_geometry.hpp"
#include "features/vec.hpp"
#include "render/circle_samples.hpp"

namespace vx::app {

namespace {

using features::Point3;

// The threads of one evaluation, found once: the model they sit on does not change under it.
std::shared_ptr<const std::vector<features::CosmeticThread>> threads_of(const AppState& app, const doc::Part& part) {
  auto& cache = app.interaction->thread_cache;
  // The cache holds the evaluation weakly, so it does not keep an old one alive, and a freed one
  // locks to null and cannot match the current one.
  if (cache.second && cache.first.lock() == app.evaluation) return cache.second;
  auto threads =
      std::make_shared<const std::vector<features::CosmeticThread>>(features::cosmetic_threads(part, *app.evaluation));
  cache = {app.evaluation, threads};
  return threads;
}

}  // namespace

ThreadCircle thread_circle(const CirclePoint& centre, const CirclePoint& axis, double radius) {
  // Only the direction of the axis counts, so callers may pass the plain difference of two points.
  const Point3 a = features::normalize_or_zero({axis[0], axis[1], axis[2]});
  const Point3 u = features::perpendicular_unit(a);
  const Point3 v = features::cross(a, u);
  std::vector<render::Point3d> samples;
  samples.reserve(73);
  // Steps 0 to 72 must yield no more than the 73 points of ThreadCircle, because the copy below
  // does not check the size of its target.
  render::circle_72(centre, radius, {u.x, u.y, u.z}, {v.x, v.y, v.z}, 0, 72, samples);
  ThreadCircle out{};
  std::copy(samples.begin(), samples.end(), out.begin());
  return out;
}

std::vector<ThreadCircle> cosmetic_thread_circles(const AppState& app) {
  std::vector<ThreadCircle> out;
  const doc::Part* part = active_part_record(app);
  if (!part || !app.evaluation) return out;
  const auto threads = threads_of(app, *part);
  if (threads->empty()) return out;
  const ProfileSketches profiles = profile_sketches(*part);
  for (const features::CosmeticThread& t : *threads) {
    const doc::Feature* f = doc::find_feature(*part, t.feature);
    // Only a feature that is found and hidden drops its thread; a thread whose feature is not
    // found is still drawn.
    if (f && !feature_visible(*app.tree_view, profiles, active_part(app), *f)) continue;
    const CirclePoint start{t.start.x, t.start.y, t.start.z}, end{t.end.x, t.end.y, t.end.z};
    // Both ends share this axis and so the same in-plane directions. A thread from (0,0,0) to
    // (0,0,10) with diameter 6 gives circles of radius 3 at z = 0 and z = 10.
    const CirclePoint axis{t.end.x - t.start.x, t.end.y - t.start.y, t.end.z - t.start.z};
    out.push_back(thread_circle(start, axis, t.diameter / 2));
    out.push_back(thread_circle(end, axis, t.diameter / 2));
  }
  return out;
}

std::uint8_t highlighted_origin_axis(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer,
                                     bool axes_shown) {
  if (!app.selected_feature || !feature_dialog_active(app)) return kNoOriginAxis;
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, *app.selected_feature) : nullptr;
  const auto* construction = f ? std::get_if<doc::feature_kind::Construction>(&f->kind) : nullptr;
  if (!construction || !std::holds_alternative<doc::construction::CoordinateSystem>(construction->value))
    return kNoOriginAxis;
  // Written as a negated test so that a NaN pointer counts as outside; the borders count as
  // inside.
  if (!(pointer[0] >= rect.x && pointer[0] <= rect.x + rect.width && pointer[1] >= rect.y &&
        pointer[1] <= rect.y + rect.height))
    return kNoOriginAxis;
  return origin_axis_at(app, rect, pointer, axes_shown);
}

}  // namespace vx::app
