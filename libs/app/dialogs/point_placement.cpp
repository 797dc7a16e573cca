/*
 * Turns a click in the view into the coordinates of a construction point on its plane. The pending
 * placement is an id in the app's command state; each call looks the point up again from that id,
 * so an undo, a deletion or a closed dialog is noticed. The click then becomes a ray, the ray a
 * hit on the plane, and the hit a pair of rounded plane coordinates. Committing these ends the
 * placement, while a click that misses leaves it pending.
 */
#include "app/dialogs/point_placement.hpp"

#include <algorithm>
#include <cmath>

#include "app/edit/edits.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "features/modify/queries.hpp"
#include "features/vec.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"

namespace vx::app {

namespace {

using features::Point3;
using features::operator+;
using features::operator-;
using features::operator*;

// The point awaits its click only while its own dialog is open: a dialog of another feature, or none,
// leaves the view's clicks alone.
const doc::construction::PlanePoint* awaiting_plane_point(const AppState& app) {
  if (!app.commands.point_placement || app.dialog->feature != app.commands.point_placement) return nullptr;
  const std::size_t index = active_part(app);
  // The active part index can lie past the end of the list, so it is tested before use.
  const doc::Feature* stored = index < app.document->parts.size()
                                   ? doc::find_feature(app.document->parts[index], *app.commands.point_placement)
                                   : nullptr;
  const auto* construction = stored ? std::get_if<doc::feature_kind::Construction>(&stored->kind) : nullptr;
  return construction ? std::get_if<doc::construction::PlanePoint>(&construction->value) : nullptr;
}

}  // namespace

double plane_snap_step(double size) {
  if (!std::isfinite(size) || !(size > 0)) return 0.01;
  // The largest power of ten not above `size`, which leaves r from 1 up to 10. For 0.03 p is 0.01
  // and r is 3, giving a step of 0.02; for 40 they are 10 and 4, giving 50.
  const double p = std::pow(10.0, std::floor(std::log10(size)));
  const double r = size / p;
  return p * (r < 1.5 ? 1 : r < 3.5 ? 2 : r < 7.5 ? 5 : 10);
}

std::optional<PlaneSnap> snap_on_plane(const AppState& app, const features::PlaneFrame& frame,
                                       const render::ScreenRect& rect, float x, float y) {
  const render::OrbitCamera& camera = app.viewport.camera;
  const render::Ray ray = render::screen_ray(camera, rect, {x, y});
  if (!ray.valid) return std::nullopt;
  const Point3 start{ray.origin[0], ray.origin[1], ray.origin[2]};
  const Point3 direction{ray.direction[0], ray.direction[1], ray.direction[2]};
  const Point3 normal = features::normalize_or_zero(features::cross(frame.x_axis, frame.y_axis));
  const double along = features::dot(direction, normal);
  // Written as a negated comparison so that NaN is rejected too; it also guards the division
  // below.
  if (!(std::abs(along) >= 1e-9)) return std::nullopt;
  const Point3 hit = start + direction * (features::dot(frame.origin - start, normal) / along);
  double distance = camera.distance;
  // In perspective the visible size grows with the distance from the eye, so the hit's own
  // distance is used. An orthographic view has one scale everywhere, and the camera distance
  // serves for it.
  if (!camera.orthographic) {
    const render::Point3f eye = render::camera_eye(camera);
    distance = features::length(hit - Point3{eye[0], eye[1], eye[2]});
  }
  // What 8 points cover on the plane there.
  const double size = std::tan(camera.fov_y / 2.0) * 2.0 * distance / std::max(double(rect.height), 1.0) * 8.0;
  // With a 90 degree field of view, a hit 100 away and a view 800 high, 8 points cover 2 units and
  // the step is 2.
  const double step = plane_snap_step(size);
  const Point3 offset = hit - frame.origin;
  // The dot products are coordinates only if the frame's axes have unit length and are
  // perpendicular. With a step of 2, an offset of 7.1 becomes round(3.55) * 2 = 8.
  const double u = std::round(features::dot(offset, frame.x_axis) / step) * step;
  const double v = std::round(features::dot(offset, frame.y_axis) / step) * step;
  if (!std::isfinite(u) || !std::isfinite(v)) return std::nullopt;
  // Rebuilt from the rounded coordinates, so the 3D point and `uv` describe the same place.
  const Point3 at = frame.origin + frame.x_axis * u + frame.y_axis * v;
  return PlaneSnap{{u, v}, {at.x, at.y, at.z}};
}

std::optional<std::pair<doc::FeatureId, features::PlaneFrame>> plane_point_target(const AppState& app) {
  const doc::construction::PlanePoint* point = awaiting_plane_point(app);
  if (!point || !app.evaluation) return std::nullopt;
  if (const auto* datum = std::get_if<doc::plane_ref::Datum>(&point->plane); datum && datum->value.value == 0)
    return std::nullopt;  // no plane chosen yet
  const auto frame = features::plane_at_end(*app.evaluation, point->plane);
  if (!frame) return std::nullopt;
  return std::pair{*app.commands.point_placement, *frame};
}

bool place_plane_point(AppState& app, const render::ScreenRect& rect, float x, float y) {
  if (!app.commands.point_placement || std::isnan(x) || std::isnan(y)) return false;
  // Tested apart from the target below: a point that is gone cancels the placement, while a plane
  // that cannot be resolved just refuses this click.
  if (!awaiting_plane_point(app)) {
    // The point is gone (undone, deleted), its dialog closed or another part is active: nothing to place
    // any more.
    app.commands.point_placement.reset();
    return false;
  }
  const auto target = plane_point_target(app);
  if (!target) return false;
  const auto snapped = snap_on_plane(app, target->second, rect, x, y);
  if (!snapped) return false;
  // The lookup and both variant accesses need no test here, because awaiting_plane_point has
  // already found this feature and its kind. The edit is made on a copy, so the document changes
  // through the commit alone.
  doc::Feature placed = *doc::find_feature(app.document->parts[active_part(app)], target->first);
  auto& edited = std::get<doc::construction::PlanePoint>(std::get<doc::feature_kind::Construction>(placed.kind).value);
  edited.x = snapped->uv[0];
  edited.y = snapped->uv[1];
  app.commands.point_placement.reset();
  commit_feature_edit(app, placed, false);
  return true;
}

}  // namespace vx::app
