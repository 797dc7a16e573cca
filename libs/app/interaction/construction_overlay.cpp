/*
 * Builds the overlay drawn over the part: base planes, construction planes, axes, points and
 * frames, and the path behind a selected path plane or point. construction_scene starts with the
 * base planes, which need no part, then walks the part's construction features and reads each
 * one's evaluated geometry. Selection and hover state set how an item is highlighted. Plane
 * outlines share one corner order and one helper that turns plane coordinates into space.
 */
#include "app/interaction/construction_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "app/dialogs/dialog_helpers.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/view/part_table.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/profile_curves.hpp"
#include "features/space_curves.hpp"
#include "pennox/i18n/text.hpp"
#include "render/projection.hpp"
#include "render/screen_scale.hpp"

namespace vx::app {

namespace {

namespace cv = features::construction_value;
using V = OverlayVec;

// The corners run round the rectangle, each next to the one before, so joining them in order gives
// the outline without crossing it.
constexpr std::array<std::array<double, 2>, 4> kSigns{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

V v3(const features::Point3& p) { return {p.x, p.y, p.z}; }
// The point o + s·x + t·y. With o at (1, 0, 0), x along X, y along Z, s = 2 and t = 3, it is (3,
// 0, 3).
V at(const V& o, const V& x, double s, const V& y, double t) {
  return {o[0] + x[0] * s + y[0] * t, o[1] + x[1] * s + y[1] * t, o[2] + x[2] * s + y[2] * t};
}

OverlayTone tone_of(const AppState& app, doc::FeatureId id) {
  // Selection is tested first, so a feature both selected and hovered shows as selected. The hover
  // may come from the tree or from the view.
  if (app.selected_feature == id) return OverlayTone::Selected;
  if (app.interaction->tree_hover.feature == id) return OverlayTone::Hovered;
  const auto* hovered = std::get_if<hover_target::Construction>(&app.interaction->hover_target);
  return hovered && hovered->feature == id ? OverlayTone::Hovered : OverlayTone::Plain;
}

// The selected feature's path, when it is a path plane or point taken from a sketch or a 3D sketch.
std::vector<std::vector<V>> selected_path(const AppState& app, const doc::Part& part) {
  std::vector<std::vector<V>> out;
  const doc::Feature* f = app.selected_feature ? doc::find_feature(part, *app.selected_feature) : nullptr;
  const auto* c = f ? std::get_if<doc::feature_kind::Construction>(&f->kind) : nullptr;
  if (!c) return out;
  const doc::PathRef* path = nullptr;
  if (const auto* p = std::get_if<doc::construction::PathPlane>(&c->value)) path = &p->path;
  if (const auto* p = std::get_if<doc::construction::PathPoint>(&c->value)) path = &p->path;
  // Only a path taken from a sketch feature is traced; another kind of path leaves source null and
  // the result empty.
  const auto* from = path ? std::get_if<doc::path_ref::Sketch>(path) : nullptr;
  const doc::Feature* source = from ? doc::find_feature(part, from->sketch) : nullptr;
  if (!source) return out;
  const auto chosen = [&](const std::string& name) {
    // An empty list of curve names stands for the whole sketch.
    return from->curves.empty() || std::ranges::find(from->curves, name) != from->curves.end();
  };
  if (std::holds_alternative<doc::feature_kind::Sketch>(source->kind)) {
    // app.evaluation is read unchecked here and below; construction_scene calls this only after
    // testing it.
    const auto frame = app.evaluation->sketch_frames.find(source->id);
    const doc::SketchFeature* shown = displayed_sketch(app, *source);
    if (frame == app.evaluation->sketch_frames.end() || !shown) return out;
    for (const features::PlacedCurve& curve : features::placed_sketch_curves(shown->sketch, frame->second)) {
      // Construction curves are left out even when the path names them. Each remaining curve
      // becomes its own polyline, so separate curves are never joined.
      if (curve.construction || !chosen(curve.name)) continue;
      std::vector<V>& line = out.emplace_back();
      for (const features::Point3& q : curve.points) line.push_back(v3(q));
    }
  } else if (const auto found = app.evaluation->sketches3d.find(source->id);
             found != app.evaluation->sketches3d.end() && found->second) {
    // A 3D sketch's curves already lie in space, so they are sampled directly and need no frame,
    // unlike those of a flat sketch.
    for (const features::NamedCurve3d& curve : found->second->curves) {
      if (curve.construction || !chosen(curve.name)) continue;
      std::vector<V>& line = out.emplace_back();
      for (const features::Point3& q : features::sample_curve3d(curve.geometry)) line.push_back(v3(q));
    }
  }
  return out;
}

}  // namespace

std::vector<BasePlaneEntry> base_plane_entries(std::span<const doc::BasePlane> planes,
                                               std::optional<doc::BasePlane> current) {
  std::vector<BasePlaneEntry> out;
  for (const doc::BasePlane plane : planes) {
    BasePlaneEntry e;
    switch (plane) {
      // The empty braces leave the origin at its default value. The two directions span the plane,
      // and their order fixes its normal: for XZ, x cross y points along -Y.
      case doc::BasePlane::XY: e = {std::string(i18n::ui("Plan XY", "XY plane")), {}, {1, 0, 0}, {0, 1, 0}}; break;
      case doc::BasePlane::XZ: e = {std::string(i18n::ui("Plan XZ", "XZ plane")), {}, {1, 0, 0}, {0, 0, 1}}; break;
      case doc::BasePlane::YZ: e = {std::string(i18n::ui("Plan YZ", "YZ plane")), {}, {0, 1, 0}, {0, 0, 1}}; break;
    }
    // With no current plane the comparison is false for every entry.
    e.current = current == plane;
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<BasePlaneItem> visible_base_planes(std::span<const doc::BasePlane> planes,
                                               std::span<const doc::BasePlane> hidden, const render::OrbitCamera& camera,
                                               float view_height) {
  std::vector<BasePlaneItem> out;
  // One half-size, taken at the world origin, serves all three planes, so their squares match. It
  // depends on the camera and the view height and must be worked out again when either changes.
  const double half = render::handle_scale_at(camera, view_height, {0, 0, 0});
  std::vector<doc::BasePlane> shown;
  // Walking the fixed list gives a stable order and drops duplicates: planes of YZ, XY, XY with
  // none hidden give XY, then YZ.
  for (const doc::BasePlane plane : {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ})
    if (std::ranges::find(planes, plane) != planes.end() && std::ranges::find(hidden, plane) == hidden.end())
      shown.push_back(plane);
  // Entries are built from the filtered list, so index i names the same plane in both.
  const std::vector<BasePlaneEntry> entries = base_plane_entries(shown, std::nullopt);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    BasePlaneItem item;
    item.name = entries[i].name;
    item.plane = shown[i];
    item.origin = entries[i].origin;
    item.x = entries[i].x_direction;
    item.y = entries[i].y_direction;
    item.half = half;
    // With a half-size of 5, the XZ plane's corners are (-5, 0, -5), (5, 0, -5), (5, 0, 5) and
    // (-5, 0, 5), if the origin is zero.
    for (std::size_t k = 0; k < 4; ++k) item.corners[k] = at(item.origin, item.x, kSigns[k][0] * half, item.y, kSigns[k][1] * half);
    out.push_back(std::move(item));
  }
  return out;
}

ConstructionScene construction_scene(const AppState& app, float view_height, std::optional<doc::BasePlane> selected_base) {
  ConstructionScene scene;
  constexpr doc::BasePlane kAll[] = {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ};
  const auto* hovered_base = std::get_if<hover_target::BasePlane>(&app.interaction->hover_target);
  // The tree's plane list is passed as the hidden one: a plane in it is not drawn.
  for (BasePlaneItem& b : visible_base_planes(kAll, app.tree_view->planes, app.viewport.camera, view_height)) {
    const bool lit = selected_base == b.plane || app.interaction->tree_hover.plane == b.plane ||
                     (hovered_base && hovered_base->plane == static_cast<std::uint8_t>(b.plane));
    // A base plane has no feature, hence the empty id.
    scene.planes.push_back({std::move(b.name), std::nullopt, b.corners, lit});
  }
  const doc::Part* part = active_part_record(app);
  // The base planes are already in the scene, so they show even without a part or an evaluation.
  if (!part || !app.evaluation) return scene;
  // An active rollback marker hides the features from its position on: at position 3, only indices
  // 0 to 2 are drawn. The minimum covers a marker beyond the end of the list.
  const std::size_t count =
      app.rollback_marker.active ? std::min<std::size_t>(app.rollback_marker.position, part->features.size()) : part->features.size();
  const PartFeatureTable& table = kept_part_table(app, app.interaction->part_table);
  for (const std::size_t i : table.constructions) {
    // Stopping rather than skipping relies on the table listing feature indices in ascending
    // order.
    if (i >= count) break;
    const doc::Feature& f = part->features[i];
    if (f.suppressed) continue;
    if (!feature_visible(*app.tree_view, table.profiles, active_part(app), f)) continue;
    const features::ConstructionGeometry* g = feature_map_entry(app.evaluation->construction, f.id);
    // A feature without evaluated geometry has nothing to place and is passed over.
    if (!g) continue;
    const OverlayTone tone = tone_of(app, f.id);
    if (const auto* plane = std::get_if<cv::Plane>(g)) {
      const V o = v3(plane->origin), x = v3(plane->x_dir), y = v3(plane->y_dir);
      // The frame gives the outline's centre and half-sizes along the plane's own axes, so the
      // outline need not be centred on the plane's origin. With u = 2 and a half-width of 5, it
      // runs from -3 to 7 along x.
      const PlaneFrame frame = plane_frame(app, f.id.value, PlanePlacement{o, x, y});
      // Planes carry a single lit flag, so selected and hovered look alike here, while axes,
      // points and frames keep the full tone.
      OverlayPlane item{f.name, f.id, {}, tone != OverlayTone::Plain};
      for (std::size_t k = 0; k < 4; ++k)
        item.corners[k] = at(o, x, frame.u + kSigns[k][0] * frame.half_width, y, frame.v + kSigns[k][1] * frame.half_height);
      scene.planes.push_back(std::move(item));
    } else if (const auto* axis = std::get_if<cv::Axis>(g)) {
      // An axis is known by an origin and a direction only; axis_segment supplies the two ends to
      // draw.
      const AxisSegment seg = axis_segment(app, v3(axis->origin), v3(axis->direction));
      scene.axes.push_back({f.name, f.id, seg.start, seg.end, tone});
    } else if (const auto* point = std::get_if<cv::Point>(g)) {
      scene.points.push_back({f.name, f.id, v3(point->position), tone});
    } else if (const auto* frame = std::get_if<cv::Frame>(g)) {
      scene.frames.push_back({f.name, f.id, v3(frame->origin), v3(frame->x_dir), v3(frame->y_dir), v3(frame->z_dir), tone});
    }
  }
  scene.path = selected_path(app, *part);
  return scene;
}

}  // namespace vx::app
