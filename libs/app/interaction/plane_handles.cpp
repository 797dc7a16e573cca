/*
 * Lets the user move and resize the drawn frame of the selected construction plane by its corners
 * and centre. Handles are computed in the plane's own u, v coordinates and projected to the
 * screen; the pointer goes the other way, as a ray cut with the plane. A drag must begin with a
 * successful press, which stores the starting state; each move then derives the frame from that
 * state and writes it straight into the part. Ending the drag puts the old frames back and records
 * the whole change as one journal step.
 */
#include "app/interaction/plane_handles.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/base/status.hpp"
#include "doc-model/document/edit_error.hpp"
#include "app/dialogs/dialog_helpers.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/part_annotations.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"
#include "tessellate/pick_rules.hpp"

namespace vx::app {

// State fixed at the press. The start frame and the grabbed point are in plane coordinates, and
// the saved views are what the part returns to before the change is recorded.
struct PlaneHandleDrag {
  SelectedPlane plane;
  std::uint8_t kind = kPlaneCentre;
  PlaneFrame start;
  std::array<double, 2> grab{};
  std::vector<doc::PlaneView> views_before;
};

namespace {

namespace cv = features::construction_value;
using V = std::array<double, 3>;

V v3(const features::Point3& p) { return {p.x, p.y, p.z}; }
double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Corner signs in order around the rectangle, so the corner opposite k is (k + 2) % 4: corner 0 at
// (-1,-1) faces corner 2 at (1,1). Another order would break the resizing.
constexpr std::array<std::array<double, 2>, 4> kSigns{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

PlaneFrame frame_of(const AppState& app, const SelectedPlane& p) {
  return plane_frame(app, p.id.value, PlanePlacement{p.origin, p.x, p.y});
}

// The sum is done in double and narrowed to float only at the end.
render::Point3f on_plane(const SelectedPlane& p, double u, double v) {
  return {float(p.origin[0] + u * p.x[0] + v * p.y[0]), float(p.origin[1] + u * p.x[1] + v * p.y[1]),
          float(p.origin[2] + u * p.x[2] + v * p.y[2])};
}

}  // namespace

std::optional<SelectedPlane> selected_plane(const AppState& app) {
  const doc::Part* part = active_part_record(app);
  if (!app.selected_feature || !app.evaluation || !part) return std::nullopt;
  // Features at or after an active rollback marker are not searched, so a selected plane beyond it
  // has no handles.
  const std::size_t count =
      app.rollback_marker.active ? std::min<std::size_t>(app.rollback_marker.position, part->features.size()) : part->features.size();
  for (std::size_t i = 0; i < count; ++i) {
    const doc::Feature& f = part->features[i];
    if (f.id != *app.selected_feature) continue;
    if (f.suppressed || !std::holds_alternative<doc::feature_kind::Construction>(f.kind)) return std::nullopt;
    if (!feature_visible(*app.tree_view, active_part(app), *part, f.id)) return std::nullopt;
    // The placement comes from the evaluation, not the document, so a plane that gave no result
    // there has no frame to drag.
    const auto* g = feature_map_entry(app.evaluation->construction, f.id);
    const auto* plane = g ? std::get_if<cv::Plane>(g) : nullptr;
    if (!plane) return std::nullopt;
    return SelectedPlane{f.id, v3(plane->origin), v3(plane->x_dir), v3(plane->y_dir)};
  }
  return std::nullopt;
}

std::vector<PlaneHandle> plane_handles(const AppState& app, const render::ScreenRect& rect) {
  std::vector<PlaneHandle> out;
  const auto plane = selected_plane(app);
  if (!plane) return out;
  const PlaneFrame f = frame_of(app, *plane);
  for (std::uint8_t k = 0; k <= kPlaneCentre; ++k) {
    // Below 4 the handle is a corner, otherwise the centre. A centre of (10,5) with half sizes 20
    // and 10 puts corner 0 at (-10,-5) and corner 2 at (30,15). Hidden handles are skipped, so the
    // kind must be read from the handle and not from its place in the list.
    const double u = k < 4 ? f.u + kSigns[k][0] * f.half_width : f.u;
    const double v = k < 4 ? f.v + kSigns[k][1] * f.half_height : f.v;
    // A handle behind the eye would land mirrored across the view.
    if (const auto s = render::visible_point(app.viewport.camera, rect, on_plane(*plane, u, v))) out.push_back({k, *s});
  }
  return out;
}

std::optional<PlaneHandle> plane_handle_at(const AppState& app, const render::ScreenRect& rect, PlaneScreenPoint p) {
  // Once touch input has been seen the reach doubles, as a finger is less exact than a mouse
  // pointer.
  const double reach = app.interaction->touch_seen ? 18.0 : 9.0;
  const std::vector<PlaneHandle> handles = plane_handles(app, rect);
  const auto best = tessellate::nearest_within_reach(
      std::span<const PlaneHandle>(handles),
      [&](const PlaneHandle& h) { return static_cast<double>(std::hypot(h.at[0] - p[0], h.at[1] - p[1])); },
      [&](const PlaneHandle&, double d) { return tessellate::within_radius(d, reach); });
  if (!best) return std::nullopt;
  return handles[*best];
}

std::optional<std::array<double, 2>> pointer_on_plane(const AppState& app, const render::ScreenRect& rect,
                                                      PlaneScreenPoint p, const SelectedPlane& plane) {
  const render::Ray ray = render::screen_ray(app.viewport.camera, rect, p);
  if (!ray.valid) return std::nullopt;
  const V& x = plane.x;
  const V& y = plane.y;
  // The normal is the cross product of the two directions. The test below also stops a zero or
  // non-finite length before the division.
  V n{x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
  const double length = std::sqrt(dot(n, n));
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  for (double& c : n) c /= length;
  const V dir{ray.direction[0], ray.direction[1], ray.direction[2]};
  const V start{ray.origin[0], ray.origin[1], ray.origin[2]};
  const double d = dot(dir, n);
  // A ray almost parallel to the plane has no usable crossing, and dividing by a value near zero
  // would throw the point far away. The negated form also catches NaN.
  if (!(std::abs(d) >= 1e-9)) return std::nullopt;
  const double t = dot(V{plane.origin[0] - start[0], plane.origin[1] - start[1], plane.origin[2] - start[2]}, n) / d;
  const V rel{start[0] + t * dir[0] - plane.origin[0], start[1] + t * dir[1] - plane.origin[1],
              start[2] + t * dir[2] - plane.origin[2]};
  // The dot products are plane coordinates only if x and y are perpendicular unit vectors.
  const std::array<double, 2> uv{dot(rel, x), dot(rel, y)};
  if (!std::isfinite(uv[0]) || !std::isfinite(uv[1])) return std::nullopt;
  return uv;
}

bool start_plane_handle_drag(AppState& app, const render::ScreenRect& rect, PlaneScreenPoint press) {
  const auto handle = plane_handle_at(app, rect, press);
  // Each step runs only if the one before gave a value, so a grab point implies that the plane and
  // the handle exist too.
  const auto plane = handle ? selected_plane(app) : std::nullopt;
  const auto grab = plane ? pointer_on_plane(app, rect, press, *plane) : std::nullopt;
  const doc::Part* part = active_part_record(app);
  if (!grab || !part) return false;
  auto drag = std::make_shared<PlaneHandleDrag>();
  drag->plane = *plane;
  drag->kind = handle->kind;
  drag->start = frame_of(app, *plane);
  drag->grab = *grab;
  // Must be copied before the first move, since moves overwrite the part's views directly.
  drag->views_before = part->plane_views;
  app.interaction->plane_drag = std::move(drag);
  return true;
}

namespace {

doc::Part* editable_part(AppState& app) {
  const std::size_t index = active_part(app);
  return index < app.document->parts.size() ? &app.document->parts[index] : nullptr;
}

}  // namespace

void drag_plane_handle_to(AppState& app, const render::ScreenRect& rect, PlaneScreenPoint p) {
  const PlaneHandleDrag* drag = app.interaction->plane_drag.get();
  doc::Part* part = editable_part(app);
  if (!drag || !part) return;
  // Another feature selected, or the plane gone: the drag ends with what it did so far.
  if (const auto framed = selected_plane(app); !framed || framed->id != drag->plane.id) {
    // Ending the drag releases the object that the local pointer refers to, so the function has to
    // return without touching it again.
    end_plane_handle_drag(app);
    return;
  }
  const auto at = pointer_on_plane(app, rect, p, drag->plane);
  if (!at) return;
  // Each move is computed from the start frame and not from the last one, so rounding does not add
  // up and returning to the grabbed point restores the frame.
  const PlaneFrame& s = drag->start;
  doc::PlaneView view{drag->plane.id, {s.u, s.v}, {s.half_width, s.half_height}};
  if (drag->kind == kPlaneCentre) {
    // Moves by the pointer's offset from the grabbed point, so the centre does not jump to the
    // pointer. Start centre (10,5), grab (11,5) and pointer (14,7) give (13,7).
    view.center = {s.u + (*at)[0] - drag->grab[0], s.v + (*at)[1] - drag->grab[1]};
  } else {
    // The opposite corner stays fixed and the new rectangle spans from it to the pointer. With
    // centre (0,0), half sizes 20 and 10 and corner 2 pulled to (40,20), the fixed corner is
    // (-20,-10), so the centre becomes (10,5) and the half sizes 30 and 15.
    const auto& sign = kSigns[(drag->kind + 2) % 4];
    const double fu = s.u + sign[0] * s.half_width, fv = s.v + sign[1] * s.half_height;
    view.center = {(fu + (*at)[0]) / 2, (fv + (*at)[1]) / 2};
    // A corner pulled onto its opposite keeps a sliver of the rectangle, in proportion to its size.
    const double least = std::max(0.001 * std::max(s.half_width, s.half_height), 1e-6);
    // The absolute value lets a corner cross over its opposite without a negative size. Both
    // directions share one floor: starting half sizes of 20 and 10 give 0.02.
    view.half = {std::max(std::abs((*at)[0] - fu) / 2, least), std::max(std::abs((*at)[1] - fv) / 2, least)};
  }
  // Shown as it goes; the journal sees only the end.
  doc::upsert_plane_view(*part, view);
}

void end_plane_handle_drag(AppState& app) {
  // Moving the pointer out clears the drag first, so it is over on every path below, including the
  // early returns.
  const std::shared_ptr<PlaneHandleDrag> drag = std::move(app.interaction->plane_drag);
  doc::Part* part = editable_part(app);
  if (!drag || !part) return;
  std::vector<doc::PlaneView> after = std::move(part->plane_views);
  // The old views must be back before the journal call, so that the recorded step leads from the
  // state before the press to the final one and undo skips the moves between.
  part->plane_views = drag->views_before;
  // A drag that ends where it began records no step and asks for no rebuild.
  if (after == drag->views_before) return;
  doc::Part copy = *part;
  copy.plane_views = std::move(after);
  const auto result = record_replace_part(*app.journal, *app.document, active_part(app), std::move(copy),
                                          std::string(i18n::ui("Cadre du plan", "Plane frame")));
  if (!result) {
    set_status(app.status, doc::feature_order_error_text(result.error()), StatusKind::Critical);
    return;
  }
  request_rebuild(app);
}

// The stored drag itself is the flag, so there is no second state to keep in step with it.
bool plane_handle_dragging(const AppState& app) { return app.interaction->plane_drag != nullptr; }

std::optional<std::uint8_t> dragged_plane_handle(const AppState& app) {
  if (!app.interaction->plane_drag) return std::nullopt;
  return app.interaction->plane_drag->kind;
}

}  // namespace vx::app
