#include "app/interaction/hover_targets.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <optional>
#include <variant>

#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/dialogs/profile_picking.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/measure_items.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/interaction/screen_projector.hpp"
#include "app/selection/selection.hpp"
#include "app/sketch/editor.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "app/view/axis_hover.hpp"
#include "app/view/part_table.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "features/profile_curves.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"
#include "render/screen_scale.hpp"

namespace vx::app {
namespace {

// A construction feature as the screen shows it: an axis's segment, a point, a frame's origin and axes,
// a plane's rectangle (none with a corner behind the eye). Missing parts are behind the eye.
struct ConstructionScreen {
  enum class Kind : std::uint8_t { Axis, Point, Frame, Plane };
  Kind kind = Kind::Plane;
  doc::FeatureId id{};
  std::vector<std::pair<ScreenPoint, ScreenPoint>> segments;
  std::optional<ScreenPoint> point;
  std::optional<std::array<ScreenPoint, 4>> plane;
};
// The shown base planes' squares, none for a hidden one or one with a corner behind the eye.
using BasePlaneScreens = std::array<std::optional<std::array<ScreenPoint, 4>>, 3>;

std::vector<ConstructionScreen> construction_screens(const AppState& app, const ScreenProjector& view);
std::optional<doc::FeatureId> construction_near(const std::vector<ConstructionScreen>& screens, ScreenPoint pointer,
                                                bool no_planes);
// The last plane in history whose rectangle holds the pointer, null for none (the hover's common answer:
// an optional made for it would be read back wider than it was written).
const ConstructionScreen* construction_plane_near(const std::vector<ConstructionScreen>& screens, ScreenPoint pointer);
BasePlaneScreens base_plane_screens(const AppState& app, const ScreenProjector& view);
// `candidates`: the planes that may hold the pointer, bit k for plane k; the others are passed over.
std::uint8_t base_plane_near(const BasePlaneScreens& screens, ScreenPoint pointer, std::uint8_t candidates = 7);

const doc::Feature* open_feature(const AppState& app) {
  if (!app.dialog->feature) return nullptr;
  const std::size_t index = active_part(app);
  if (index >= app.document->parts.size()) return nullptr;
  for (const doc::Feature& f : app.document->parts[index].features)
    if (f.id == *app.dialog->feature) return &f;
  return nullptr;
}

bool point_on_face_dialog(const doc::Feature* f) {
  const auto* c = f ? std::get_if<doc::feature_kind::Construction>(&f->kind) : nullptr;
  return c && std::holds_alternative<doc::construction::FacePoint>(c->value);
}

using features::Point3;
namespace cv = features::construction_value;
using Segments = std::vector<std::pair<ScreenPoint, ScreenPoint>>;

// o + a·s + b·t
Point3 along(const Point3& o, const Point3& a, double s, const Point3& b = {}, double t = 0) {
  return {o.x + a.x * s + b.x * t, o.y + a.y * s + b.y * t, o.z + a.z * s + b.z * t};
}

render::Point3f float3(const std::array<double, 3>& p) { return {float(p[0]), float(p[1]), float(p[2])}; }
render::Point3f float3(const Point3& p) { return {float(p.x), float(p.y), float(p.z)}; }
std::array<double, 3> array3(const Point3& p) { return {p.x, p.y, p.z}; }

// The construction features that may be hovered or picked, in history order, with their geometry.
std::vector<std::pair<doc::FeatureId, const features::ConstructionGeometry*>> shown_constructions(const AppState& app) {
  std::vector<std::pair<doc::FeatureId, const features::ConstructionGeometry*>> out;
  const doc::Part* part = active_part_record(app);
  if (!app.evaluation || !part) return out;
  const std::size_t count = app.rollback_marker.active
                                ? std::min<std::size_t>(app.rollback_marker.position, part->features.size())
                                : part->features.size();
  const PartFeatureTable& table = kept_part_table(app, app.interaction->part_table);
  for (const std::size_t i : table.constructions) {
    if (i >= count) break;
    const doc::Feature& f = part->features[i];
    if (f.suppressed) continue;
    if (!feature_visible(*app.tree_view, table.profiles, active_part(app), f)) continue;
    const auto found = app.evaluation->construction.find(f.id);
    if (found != app.evaluation->construction.end()) out.emplace_back(f.id, &found->second);
  }
  return out;
}

std::array<render::Point3f, 4> plane_corners(const AppState& app, doc::FeatureId id, const cv::Plane& plane) {
  const PlanePlacement placement{array3(plane.origin), array3(plane.x_dir), array3(plane.y_dir)};
  const PlaneFrame f = plane_frame(app, id.value, placement);
  std::array<render::Point3f, 4> out{};
  static constexpr std::array<std::array<double, 2>, 4> kSigns{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  for (std::size_t i = 0; i < 4; ++i) {
    const double u = f.u + kSigns[i][0] * f.half_width, v = f.v + kSigns[i][1] * f.half_height;
    out[i] = float3(along(plane.origin, plane.x_dir, u, plane.y_dir, v));
  }
  return out;
}

// The projected corners, none when one lies behind the eye.
std::optional<std::array<ScreenPoint, 4>> projected(const ScreenProjector& view,
                                                    const std::array<render::Point3f, 4>& corners) {
  std::array<ScreenPoint, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto s = view.visible(corners[i]);
    if (!s) return std::nullopt;
    out[i] = *s;
  }
  return out;
}

// A point being placed on its plane in the view: the pointer belongs to the placement.
bool point_on_plane_placement(const AppState& app, const doc::Feature* f) {
  const auto* c = f ? std::get_if<doc::feature_kind::Construction>(&f->kind) : nullptr;
  const auto* p = c ? std::get_if<doc::construction::PlanePoint>(&c->value) : nullptr;
  return p && app.commands.point_placement == f->id;
}

// The model length that shows `pixels` long at the part origin.
double length_at_origin(const render::OrbitCamera& camera, float view_height, double pixels) {
  return render::handle_scale_at(camera, view_height, {0, 0, 0}, pixels);
}

// `dialog`: the open dialog's feature (open_feature).
HoverPermissions permissions_for(const AppState& app, const doc::Feature* dialog) {
  if (app.commands.plane_pick) return {false, false};
  if (point_on_plane_placement(app, dialog)) return {false, false};
  // A hole is placed on faces and vertices, a draft is made of a plane and faces: a lit edge would take a
  // click meant for the face beside it.
  if (point_on_face_dialog(dialog) || (dialog && (std::holds_alternative<doc::feature_kind::Hole>(dialog->kind) ||
                                                  std::holds_alternative<doc::feature_kind::Draft>(dialog->kind))))
    return {false, true};
  if (!app.commands.measure_mode) return {true, true};
  const unsigned m = static_cast<unsigned>(app.commands.measure_pick);
  // All: both; Face and Body: faces; Edge: edges; Vertex: neither.
  return {((5u >> m) & 1u) != 0, ((19u >> m) & 1u) != 0};
}

}  // namespace

HoverPermissions hover_permissions(const AppState& app) { return permissions_for(app, open_feature(app)); }

void yield_view_to_dialog(AppState& app) {
  InteractionState& s = *app.interaction;
  const std::optional<doc::FeatureId> dialog = app.dialog->feature;
  if (dialog && app.commands.measure_mode) close_measure_tool(app);
  if (dialog && dialog != s.dialog_seen && app.commands.plane_pick) {
    app.commands.plane_pick = false;
    app.commands.plane_pick_for_section = false;
    // A Form that asked for the plane is not reopened by a later sketch.
    app.sketch_editor->reopen_after_sketch.reset();
    s.hover_target = std::monostate{};
    s.hover_key.clear();
  }
  s.dialog_seen = dialog;
}

bool inside_quadrilateral(const std::array<ScreenPoint, 4>& corners, ScreenPoint p) {
  // A point a point or more beyond every corner on one side is outside: the edges need not be looked
  // at (the hover tests the base planes under every pointer move over empty space).
  for (int axis = 0; axis < 2; ++axis) {
    bool before = true, after = true;
    for (const ScreenPoint& c : corners) {
      before = before && p[axis] + 1.0f < c[axis];
      after = after && p[axis] - 1.0f > c[axis];
    }
    if (before || after) return false;
  }
  int sign = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const ScreenPoint a = corners[i], b = corners[(i + 1) % 4];
    const double c = (double(p[0]) - a[0]) * (double(b[1]) - a[1]) - (double(p[1]) - a[1]) * (double(b[0]) - a[0]);
    if (!std::isfinite(c)) return false;
    if (std::abs(c) < 1e-6) continue;
    const int s = c > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return sign != 0;
}

std::uint8_t pick_base_plane_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  return pick_base_plane_at(app, ScreenProjector(app.viewport.camera, rect), pointer);
}

std::uint8_t pick_base_plane_at(const AppState& app, const ScreenProjector& view, ScreenPoint pointer) {
  return base_plane_near(base_plane_screens(app, view), pointer);
}

namespace {

// The base plane's square, h being the length that looks 55 points at the origin.
std::optional<std::array<render::Point3f, 4>> base_plane_corners(const AppState& app, const render::ScreenRect& rect,
                                                                 std::uint8_t k) {
  using V = std::array<double, 3>;
  static constexpr std::array<std::array<V, 2>, 3> kPlanes{{{V{1, 0, 0}, V{0, 1, 0}},
                                                           {V{1, 0, 0}, V{0, 0, 1}},
                                                           {V{0, 1, 0}, V{0, 0, 1}}}};
  if (k > 2) return std::nullopt;
  const double h = length_at_origin(app.viewport.camera, rect.height > 0 ? rect.height : 800.0f, 55.0);
  if (!std::isfinite(h)) return std::nullopt;
  static constexpr std::array<std::array<double, 2>, 4> kSigns{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  const auto& [u, v] = kPlanes[k];
  std::array<render::Point3f, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto [su, sv] = kSigns[i];
    out[i] = {float(h * (su * u[0] + sv * v[0])), float(h * (su * u[1] + sv * v[1])), float(h * (su * u[2] + sv * v[2]))};
  }
  return out;
}

// An axis is picked within this many points of the pointer, a point, a frame's origin or axes within the other.
constexpr float kAxisReach = 6.0f;
constexpr float kPointReach = 8.0f;

// The score of a construction feature under the pointer (lower is nearer), none when out of reach.
std::optional<float> construction_score(const ConstructionScreen& c, ScreenPoint p) {
  constexpr float kFar = std::numeric_limits<float>::infinity();
  const auto from = [&](ScreenPoint q) { return std::hypot(p[0] - q[0], p[1] - q[1]); };
  switch (c.kind) {
    case ConstructionScreen::Kind::Axis: {
      const float d = c.segments.empty() ? kFar : segment_distance(c.segments[0].first, c.segments[0].second, p);
      if (std::isfinite(d) && d <= kAxisReach) return d + 1.0f;
      break;
    }
    case ConstructionScreen::Kind::Point: {
      const float d = c.point ? from(*c.point) : kFar;
      if (std::isfinite(d) && d <= kPointReach) return d;
      break;
    }
    case ConstructionScreen::Kind::Frame: {
      float score = c.point ? from(*c.point) : kFar;
      for (const auto& [a, b] : c.segments) score = std::min(score, segment_distance(a, b, p) + 1.0f);
      if (std::isfinite(score) && score <= kPointReach) return score;
      break;
    }
    case ConstructionScreen::Kind::Plane:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<doc::FeatureId> pick_construction_at(const AppState& app, const render::ScreenRect& rect,
                                                   ScreenPoint pointer, bool no_planes) {
  return pick_construction_at(app, ScreenProjector(app.viewport.camera, rect), pointer, no_planes);
}

std::optional<doc::FeatureId> pick_construction_at(const AppState& app, const ScreenProjector& view,
                                                   ScreenPoint pointer, bool no_planes) {
  return construction_near(construction_screens(app, view), pointer, no_planes);
}

namespace {

std::vector<ConstructionScreen> construction_screens(const AppState& app, const ScreenProjector& view) {
  std::vector<ConstructionScreen> out;
  for (const auto& [id, geometry] : shown_constructions(app)) {
    ConstructionScreen c{ConstructionScreen::Kind::Plane, id, {}, std::nullopt, std::nullopt};
    if (const auto* axis = std::get_if<cv::Axis>(geometry)) {
      c.kind = ConstructionScreen::Kind::Axis;
      const AxisSegment seg = axis_segment(app, array3(axis->origin), array3(axis->direction));
      if (const auto s = view.segment(float3(seg.start), float3(seg.end))) c.segments.push_back(*s);
    } else if (const auto* point = std::get_if<cv::Point>(geometry)) {
      c.kind = ConstructionScreen::Kind::Point;
      c.point = view.visible(float3(point->position));
    } else if (const auto* frame = std::get_if<cv::Frame>(geometry)) {
      c.kind = ConstructionScreen::Kind::Frame;
      const double length = frame_axis_length(app);
      c.point = view.visible(float3(frame->origin));
      for (const Point3& dir : {frame->x_dir, frame->y_dir, frame->z_dir})
        if (const auto s = view.segment(float3(frame->origin), float3(along(frame->origin, dir, length))))
          c.segments.push_back(*s);
    } else if (const auto* plane = std::get_if<cv::Plane>(geometry)) {
      c.plane = projected(view, plane_corners(app, id, *plane));
    } else {
      continue;
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::optional<doc::FeatureId> construction_near(const std::vector<ConstructionScreen>& screens, ScreenPoint pointer,
                                                bool no_planes) {
  if (!std::isfinite(pointer[0]) || !std::isfinite(pointer[1])) return std::nullopt;
  std::optional<doc::FeatureId> best;
  float best_score = 0;
  for (const ConstructionScreen& c : screens) {
    const auto score = construction_score(c, pointer);
    if (score && (!best || *score < best_score)) {
      best = c.id;
      best_score = *score;
    }
  }
  if (best || no_planes) return best;
  if (const ConstructionScreen* plane = construction_plane_near(screens, pointer)) return plane->id;
  return std::nullopt;
}

const ConstructionScreen* construction_plane_near(const std::vector<ConstructionScreen>& screens, ScreenPoint pointer) {
  for (auto it = screens.rbegin(); it != screens.rend(); ++it)
    if (it->plane && inside_quadrilateral(*it->plane, pointer)) return &*it;
  return nullptr;
}

BasePlaneScreens base_plane_screens(const AppState& app, const ScreenProjector& view) {
  BasePlaneScreens out;
  const auto& hidden = app.tree_view->planes;
  for (std::uint8_t k = 0; k < 3; ++k)
    if (std::ranges::find(hidden, static_cast<doc::BasePlane>(k)) == hidden.end())
      if (const auto corners = base_plane_corners(app, view.rect(), k)) out[k] = projected(view, *corners);
  return out;
}

std::uint8_t base_plane_near(const BasePlaneScreens& screens, ScreenPoint pointer, std::uint8_t candidates) {
  for (std::uint8_t k = 0; k < 3; ++k)
    if (((candidates >> k) & 1u) != 0 && screens[k] && inside_quadrilateral(*screens[k], pointer)) return k;
  return kNoBasePlane;
}

}  // namespace

std::uint8_t origin_axis_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer,
                            bool axes_shown) {
  if (!axes_shown) return kNoOriginAxis;
  const float reach = app.interaction->touch_seen ? 14.0f : 7.0f;
  std::optional<std::pair<int, float>> best;
  for (int axis = 0; axis < 3; ++axis)
    if (const auto hit = axis_hover_hit(axis, app.viewport.camera, rect, pointer, reach))
      if (!best || hit->second < best->second) best = hit;
  return best ? static_cast<std::uint8_t>(best->first) : kNoOriginAxis;
}

namespace {

// Where the ray meets the rectangle of corners c0..c3 (in order around it), as its distance along the
// ray; none when it runs along the plane, meets it behind its start or outside the rectangle.
std::optional<double> ray_rectangle(const render::Ray& ray, const std::array<render::Point3f, 4>& c) {
  using V = std::array<double, 3>;
  const auto sub = [](const render::Point3f& a, const render::Point3f& b) {
    return V{double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
  };
  const auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const V e1 = sub(c[1], c[0]), e3 = sub(c[3], c[0]);
  V n{e1[1] * e3[2] - e1[2] * e3[1], e1[2] * e3[0] - e1[0] * e3[2], e1[0] * e3[1] - e1[1] * e3[0]};
  const double length = std::sqrt(dot(n, n));
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  for (double& x : n) x /= length;
  const V dir{ray.direction[0], ray.direction[1], ray.direction[2]};
  const double d = dot(dir, n);
  if (!(std::abs(d) >= 1e-9)) return std::nullopt;
  const V centre{(double(c[0][0]) + c[2][0]) / 2, (double(c[0][1]) + c[2][1]) / 2, (double(c[0][2]) + c[2][2]) / 2};
  const V start{ray.origin[0], ray.origin[1], ray.origin[2]};
  const double t = dot(V{centre[0] - start[0], centre[1] - start[1], centre[2] - start[2]}, n) / d;
  if (!(t > 0) || !std::isfinite(t)) return std::nullopt;
  const V rel{start[0] + t * dir[0] - c[0][0], start[1] + t * dir[1] - c[0][1], start[2] + t * dir[2] - c[0][2]};
  const double s = dot(rel, e1) / dot(e1, e1), r = dot(rel, e3) / dot(e3, e3);
  if (!(s >= 0 && s <= 1 && r >= 0 && r <= 1)) return std::nullopt;
  return t;
}

}  // namespace

std::optional<PlaneChoice> plane_under_pointer(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  if (!std::isfinite(pointer[0]) || !std::isfinite(pointer[1])) return std::nullopt;
  const render::Ray ray = render::screen_ray(app.viewport.camera, rect, pointer);
  if (!ray.valid) return std::nullopt;
  std::optional<PlaneChoice> best;
  double best_distance = 0;
  if (app.viewport.mesh && app.evaluation && app.evaluation->snapshot) {
    const render::MeshHit hit = render::pick_at(app.viewport, app.viewport.camera, rect, pointer);
    const auto& faces = app.evaluation->snapshot->topology.faces;
    if (hit.found && hit.face < faces.size() && features::surface_kind(faces[hit.face]) == features::SurfaceKind::Plane) {
      best = plane_choice::Face{hit.face};
      best_distance = hit.distance;
    }
  }
  const auto offer = [&](const std::array<render::Point3f, 4>& corners, PlaneChoice choice) {
    if (const auto t = ray_rectangle(ray, corners); t && (!best || *t < best_distance)) {
      best = choice;
      best_distance = *t;
    }
  };
  const auto& hidden = app.tree_view->planes;
  for (std::uint8_t k = 0; k < 3; ++k)
    if (std::ranges::find(hidden, static_cast<doc::BasePlane>(k)) == hidden.end())
      if (const auto corners = base_plane_corners(app, rect, k)) offer(*corners, plane_choice::Base{k});
  for (const auto& [id, geometry] : shown_constructions(app))
    if (const auto* plane = std::get_if<cv::Plane>(geometry)) offer(plane_corners(app, id, *plane), plane_choice::Construction{id});
  return best;
}

namespace {

// Everything the screen lists below are made from besides the pointer.
struct HoverScreensKey {
  render::OrbitCamera camera;
  render::ScreenRect rect;
  std::weak_ptr<const features::PartEvaluation> evaluation;
  const features::PartEvaluation* address = nullptr;
  bool evaluated = false;
  std::uint64_t results = 0, revision = 0, document = 0;
  std::size_t part = 0;
  RollbackMarker rollback;
  std::optional<doc::FeatureId> selected;
  std::optional<ModelBox> bounds;
  // What the tree shows or hides of it.
  std::vector<doc::BasePlane> planes;
  std::set<doc::ObjectKind> objects;
  std::set<std::pair<doc::Index, std::uint32_t>> toggled;
  std::set<doc::Index> bodies;
  // No NaN in the camera, the rect or the bounds: the same bytes there are then the same values.
  bool plain = false;
};

// The camera's floats, the rect's and the bounds' doubles, each laid out without a gap. A camera field
// added after the flag would be passed over by `same_view`: its size is checked here.
constexpr std::size_t kCameraFloatBytes = offsetof(render::OrbitCamera, orthographic);
static_assert(kCameraFloatBytes == 10 * sizeof(float) && offsetof(render::OrbitCamera, target) == 0 &&
              sizeof(render::OrbitCamera) == 11 * sizeof(float));
static_assert(sizeof(render::ScreenRect) == 4 * sizeof(float) && sizeof(ModelBox) == 6 * sizeof(double));

// The bits in which the first `N` bytes of `a` and `b` differ, folded into one word: zero when they
// are the same. Read eight bytes at a time, without a branch.
template <std::size_t N>
std::uint64_t byte_difference(const void* a, const void* b) {
  static_assert(N % 8 == 0);
  std::uint64_t out = 0;
  for (std::size_t i = 0; i < N; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, static_cast<const char*>(a) + i, 8);
    std::memcpy(&y, static_cast<const char*>(b) + i, 8);
    out |= x ^ y;
  }
  return out;
}

// Whether the view the kept lists were projected for is the view now: by their bytes under a moving
// pointer (a NaN is never equal, a zero equals its negative: those are left to the comparison).
bool same_view(const HoverScreensKey& k, const render::OrbitCamera& camera, const render::ScreenRect& rect,
               const std::optional<ModelBox>& bounds) {
  if (k.plain && k.camera.orthographic == camera.orthographic && k.bounds.has_value() == bounds.has_value() &&
      (byte_difference<kCameraFloatBytes>(&k.camera, &camera) | byte_difference<sizeof(rect)>(&k.rect, &rect) |
       (bounds ? byte_difference<sizeof(ModelBox)>(&*k.bounds, &*bounds) : 0)) == 0)
    return true;
  return k.camera == camera && k.rect == rect && k.bounds == bounds;
}

HoverScreensKey hover_screens_key(const AppState& app, const render::ScreenRect& rect) {
  const DocumentViewState& shown = *app.tree_view;
  const render::OrbitCamera& c = app.viewport.camera;
  bool plain = std::ranges::none_of(c.target, [](float x) { return std::isnan(x); }) && !std::isnan(rect.x) &&
               !std::isnan(rect.y) && !std::isnan(rect.width) && !std::isnan(rect.height);
  for (const float x : {c.yaw, c.pitch, c.roll, c.distance, c.fov_y, c.near, c.far}) plain = plain && !std::isnan(x);
  if (app.model_bounds)
    for (const auto* corner : {&app.model_bounds->min, &app.model_bounds->max})
      plain = plain && std::ranges::none_of(*corner, [](double x) { return std::isnan(x); });
  return {c, rect, app.evaluation, app.evaluation.get(), app.evaluation != nullptr, app.results_applied,
          app.journal->revision, app.document_key, active_part(app), app.rollback_marker, app.selected_feature,
          app.model_bounds, shown.planes, shown.objects, shown.toggled, shown.bodies, plain};
}

bool same_key(const HoverScreensKey& k, const AppState& app, const render::ScreenRect& rect) {
  const DocumentViewState& shown = *app.tree_view;
  if (!(same_view(k, app.viewport.camera, rect, app.model_bounds) && k.results == app.results_applied &&
        k.revision == app.journal->revision && k.document == app.document_key && k.part == active_part(app) &&
        k.rollback == app.rollback_marker && k.selected == app.selected_feature && k.planes == shown.planes &&
        k.objects == shown.objects && k.toggled == shown.toggled && k.bodies == shown.bodies))
    return false;
  // A freed result's address may have been taken again: the kept one is matched by its control block,
  // which the weak reference keeps alive, so no reference count is touched under a moving pointer.
  if (k.evaluated != (app.evaluation != nullptr)) return false;
  return !k.evaluated || (k.address == app.evaluation.get() && !k.evaluation.owner_before(app.evaluation) &&
                          !app.evaluation.owner_before(k.evaluation));
}

}  // namespace

namespace {

// Cells of the view, 16 points square, in which the hover finds nothing at any point: a pointer moving
// through them over empty space or the model searches nothing. Each is decided on its first visit
// (bit 0); the other bits name what no pointer in it can meet, the reaches doubled by touch input
// counted: a reference (bit 1), a sketch (bit 2), a construction axis, point or frame (bit 3), the
// base planes XY, XZ, YZ (bits 4 to 6) and every construction plane (bit 7). With bits 1 to 3 the cell
// is quiet over the model, with all of them off it too.
// A cell's answer is the same whoever decides it, so a shared list may be read by two threads.
class QuietCells {
 public:
  static constexpr float kSize = 16.0f;
  static constexpr std::uint8_t kDecided = 1, kNoReference = 2, kNoSketch = 4, kNoConstruction = 8, kNoBasePlaneXY = 16,
                                kNoConstructionPlane = 128;
  static constexpr std::uint8_t kOverModel = kNoReference | kNoSketch | kNoConstruction;
  static constexpr std::uint8_t kOffModel = kOverModel | kNoBasePlaneXY * 7 | kNoConstructionPlane;

  explicit QuietCells(const render::ScreenRect& rect) : x0_(rect.x), y0_(rect.y) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !(rect.width > 0) || !(rect.height > 0) ||
        !std::isfinite(rect.width) || !std::isfinite(rect.height))
      return;
    columns_ = static_cast<int>(std::min(std::ceil(rect.width / kSize), 512.0f));
    rows_ = static_cast<int>(std::min(std::ceil(rect.height / kSize), 512.0f));
    cells_ = std::make_unique<std::atomic<std::uint8_t>[]>(static_cast<std::size_t>(columns_ * rows_));
  }

  // The cell under `p`, none outside the cells.
  std::optional<std::size_t> cell(ScreenPoint p) const {
    const float u = (p[0] - x0_) / kSize, v = (p[1] - y0_) / kSize;
    if (!(u >= 0 && u < static_cast<float>(columns_) && v >= 0 && v < static_cast<float>(rows_))) return std::nullopt;
    return static_cast<std::size_t>(static_cast<int>(v) * columns_ + static_cast<int>(u));
  }
  // The cell's box, grown by a point so that it holds every pointer placed in it whatever the rounding.
  std::pair<ScreenPoint, ScreenPoint> box(std::size_t cell) const {
    const auto c = static_cast<float>(cell % static_cast<std::size_t>(columns_));
    const auto r = static_cast<float>(cell / static_cast<std::size_t>(columns_));
    return {{x0_ + c * kSize - 1.0f, y0_ + r * kSize - 1.0f}, {x0_ + (c + 1) * kSize + 1.0f, y0_ + (r + 1) * kSize + 1.0f}};
  }
  std::uint8_t state(std::size_t cell) const { return cells_[cell].load(std::memory_order_relaxed); }
  void decide(std::size_t cell, std::uint8_t state) const { cells_[cell].store(state, std::memory_order_relaxed); }

 private:
  float x0_ = 0, y0_ = 0;
  int columns_ = 0, rows_ = 0;
  std::unique_ptr<std::atomic<std::uint8_t>[]> cells_;
};

}  // namespace

struct HoverScreens {
  HoverScreens(const AppState& app, const render::ScreenRect& rect)
      : key(hover_screens_key(app, rect)),
        view(app.viewport.camera, rect),
        references(reference_screens(reference_candidates(app, view, true), rect)),
        sketches(sketch_screens(app, view)),
        constructions(construction_screens(app, view)),
        base_planes(base_plane_screens(app, view)),
        quiet(rect) {}
  // Told apart from every other lists made, in the hover's key, so that a decision made over other lists
  // (another projection among them) is never taken for this one's.
  std::uint64_t serial = next_serial.fetch_add(1, std::memory_order_relaxed);
  static inline std::atomic<std::uint64_t> next_serial{1};
  HoverScreensKey key;
  ScreenProjector view;
  ReferenceScreens references;
  SketchScreens sketches;
  std::vector<ConstructionScreen> constructions;
  BasePlaneScreens base_planes;
  QuietCells quiet;
};

namespace {

// Whether the segment from `a` to `b` lies beyond `reach` of every point of the box from `lo` to `hi`
// by more than the rounding of any distance measured to it: false for a point that is not finite.
bool segment_beyond(ScreenPoint a, ScreenPoint b, float reach, ScreenPoint lo, ScreenPoint hi) {
  if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1])) return false;
  const float size = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(b[0]), std::fabs(b[1]), std::fabs(lo[0]),
                               std::fabs(lo[1]), std::fabs(hi[0]), std::fabs(hi[1])});
  const float m = reach + 2.0f + 1e-5f * size;
  return hi[0] + m < std::min(a[0], b[0]) || lo[0] - m > std::max(a[0], b[0]) || hi[1] + m < std::min(a[1], b[1]) ||
         lo[1] - m > std::max(a[1], b[1]);
}

// Whether no point of the box can be inside the quadrilateral: `inside_quadrilateral` turns such a
// point away by its first test.
bool quadrilateral_beyond(const std::array<ScreenPoint, 4>& corners, ScreenPoint lo, ScreenPoint hi) {
  for (int axis = 0; axis < 2; ++axis) {
    bool before = true, after = true;
    for (const ScreenPoint& c : corners) {
      before = before && hi[axis] + 2.0f < c[axis];
      after = after && lo[axis] - 2.0f > c[axis];
    }
    if (before || after) return true;
  }
  return false;
}

// The cell's state as `QuietCells` keeps it.
std::uint8_t decide_cell(const HoverScreens& screens, ScreenPoint lo, ScreenPoint hi) {
  const float touch = kTouchReachScale;
  const auto beyond = [&](const ConstructionScreen& c) {
    switch (c.kind) {
      case ConstructionScreen::Kind::Axis:
        return c.segments.empty() || segment_beyond(c.segments[0].first, c.segments[0].second, kAxisReach, lo, hi);
      case ConstructionScreen::Kind::Point:
        return !c.point || segment_beyond(*c.point, *c.point, kPointReach, lo, hi);
      case ConstructionScreen::Kind::Frame:
        return (!c.point || segment_beyond(*c.point, *c.point, kPointReach, lo, hi)) &&
               std::ranges::all_of(c.segments, [&](const auto& s) { return segment_beyond(s.first, s.second, kPointReach, lo, hi); });
      case ConstructionScreen::Kind::Plane:
        return true;
    }
    return false;
  };
  std::uint8_t state = QuietCells::kDecided;
  if (screens.references.points.clear(lo, hi, kReferencePointReach * touch) &&
      screens.references.curves.clear(lo, hi, kReferenceCurveReach * touch))
    state |= QuietCells::kNoReference;
  if (screens.sketches.segments.clear(lo, hi, kSketchCurveReach * touch)) state |= QuietCells::kNoSketch;
  if (std::ranges::all_of(screens.constructions, beyond)) state |= QuietCells::kNoConstruction;
  for (std::uint8_t k = 0; k < 3; ++k)
    if (!screens.base_planes[k] || quadrilateral_beyond(*screens.base_planes[k], lo, hi))
      state |= static_cast<std::uint8_t>(QuietCells::kNoBasePlaneXY << k);
  if (std::ranges::all_of(screens.constructions,
                          [&](const ConstructionScreen& c) { return !c.plane || quadrilateral_beyond(*c.plane, lo, hi); }))
    state |= QuietCells::kNoConstructionPlane;
  return state;
}

// The state of the cell under `p`, decided now on a first visit; 0 outside the cells.
std::uint8_t quiet_at(const HoverScreens& screens, ScreenPoint p) {
  const auto cell = screens.quiet.cell(p);
  if (!cell) return 0;
  std::uint8_t state = screens.quiet.state(*cell);
  if (!(state & QuietCells::kDecided)) {
    const auto [lo, hi] = screens.quiet.box(*cell);
    state = decide_cell(screens, lo, hi);
    screens.quiet.decide(*cell, state);
  }
  return state;
}

// The screen lists for the view as it stands, made anew only when the camera, the view or the model
// changed since the last ones.
const HoverScreens& hover_screens(AppState& app, const render::ScreenRect& rect) {
  auto& kept = app.interaction->hover_screens;
  if (!kept || !same_key(kept->key, app, rect)) kept = std::make_shared<const HoverScreens>(app, rect);
  return *kept;
}

}  // namespace

void update_hover(AppState& app, const render::ScreenRect& rect, const std::optional<ScreenPoint>& pointer) {
  InteractionState& state = *app.interaction;
  const bool plane_pick = app.commands.plane_pick;
  const auto nothing = [&] {
    state.hover_target = std::monostate{};
    state.hover_key.clear();
  };
  if (!pointer) return nothing();
  // Read once and a float at a time (volatile: never merged into one wider read), as callers write them
  // one by one: a wider read of two fresh writes waits for both to reach the cache, a stall per move.
  const float px = static_cast<const volatile float&>((*pointer)[0]);
  const float py = static_cast<const volatile float&>((*pointer)[1]);
  if (!std::isfinite(px) || !std::isfinite(py)) return nothing();
  // Taken by value wherever it is used, so that it stays in registers: kept in memory, it was written
  // a float at a time and read back whole, the same stall again.
  const ScreenPoint at{px, py};
  // The open dialog's feature, looked for once in the feature list for every check of this move.
  const doc::Feature* open = open_feature(app);
  if (!plane_pick && permissions_for(app, open) == HoverPermissions{false, false}) return nothing();
  const bool model_under = app.viewport.hover.has_value();
  const bool dialog = open && feature_dialog_active(app, open);
  // A reference under the pointer follows from the rest of the key, so it is looked for only once the
  // key changed. One projection for every search below, kept with the screen lists it made and named in
  // the key by their serial. Lists made anew (something hidden or shown, a new document revision) decide
  // anew under a still pointer. The view's rect, the results, the selected feature and the rollback
  // marker are in the lists' own key: the same serial means the same of each.
  const HoverScreens* before = state.hover_screens.get();
  const HoverScreens& screens = hover_screens(app, rect);
  // The pointer first: under a moving pointer the comparison ends there. Compared and kept entry by
  // entry from the values themselves: a pointer move allocates nothing, and a key built aside and copied
  // in would be read back wider than it was written.
  const double x = px, y = py, under = model_under ? 1.0 : 0.0, in_dialog = dialog ? 1.0 : 0.0,
               picking = plane_pick ? 1.0 : 0.0, serial = double(screens.serial);
  std::vector<double>& kept_key = state.hover_key;
  if (&screens == before && kept_key.size() == 6 && kept_key[0] == x && kept_key[1] == y && kept_key[2] == under &&
      kept_key[3] == in_dialog && kept_key[4] == picking && kept_key[5] == serial)
    return;
  const auto keep_key = [&] {
    kept_key.resize(6);
    kept_key[0] = x;
    kept_key[1] = y;
    kept_key[2] = under;
    kept_key[3] = in_dialog;
    kept_key[4] = picking;
    kept_key[5] = serial;
  };
  if (plane_pick) {
    // A face is not lit here; the view's own hover is off meanwhile.
    HoverTarget target = std::monostate{};
    if (const auto choice = plane_under_pointer(app, rect, at)) {
      if (const auto* base = std::get_if<plane_choice::Base>(&*choice)) target = hover_target::BasePlane{base->plane};
      else if (const auto* c = std::get_if<plane_choice::Construction>(&*choice)) target = hover_target::Construction{c->feature};
    }
    state.hover_target = target;
    keep_key();
    return;
  }
  // What the cell under the pointer rules out is not searched for. The target is written in place: one
  // made aside and copied in would be read back wider than it was written, a stall on every move.
  const std::uint8_t cell = quiet_at(screens, at);
  state.hover_target.emplace<std::monostate>();
  // Off the model: the last construction plane in history holding the pointer, else the first base plane.
  const auto plane_target = [&, at] {
    if (!(cell & QuietCells::kNoConstructionPlane))
      if (const ConstructionScreen* c = construction_plane_near(screens.constructions, at)) {
        state.hover_target.emplace<hover_target::Construction>(hover_target::Construction{c->id});
        return;
      }
    const auto candidates = static_cast<std::uint8_t>((~unsigned{cell} / QuietCells::kNoBasePlaneXY) & 7u);
    if (const std::uint8_t k = base_plane_near(screens.base_planes, at, candidates); k != kNoBasePlane)
      state.hover_target.emplace<hover_target::BasePlane>(hover_target::BasePlane{k});
  };
  // Most moves are nowhere near a reference, a sketch or a construction axis, point or frame: only the
  // planes are left to look at, off the model.
  if ((cell & QuietCells::kOverModel) == QuietCells::kOverModel) {
    if (!model_under && (cell & QuietCells::kOffModel) != QuietCells::kOffModel) plane_target();
    keep_key();
    return;
  }
  const bool reference_under = !(cell & QuietCells::kNoReference) && reference_near(app, screens.references, at);
  const auto sketch_target = [&, at] {
    if (cell & QuietCells::kNoSketch) return false;
    // A dialog's click takes a sketch within a curve's reach or inside one of its closed profiles: one lit
    // a point further out would promise a click that takes nothing.
    auto s = sketch_near(app, screens.sketches, at, dialog ? kReferenceCurveReach : kSketchCurveReach);
    if (!s && dialog)
      if (const auto wider = sketch_near(app, screens.sketches, at);
          wider && pick_closed_profile(app, *wider, rect, at[0], at[1]))
        s = wider;
    if (s) state.hover_target.emplace<hover_target::Sketch>(hover_target::Sketch{*s});
    return s.has_value();
  };
  // The nearest construction axis, point or frame, else a plane off the model.
  const auto construction_target = [&, at] {
    if (!(cell & QuietCells::kNoConstruction))
      if (const auto c = construction_near(screens.constructions, at, true)) {
        state.hover_target.emplace<hover_target::Construction>(hover_target::Construction{*c});
        return;
      }
    if (!model_under) plane_target();
  };
  // With a dialog open a reference under the pointer goes to it before a sketch is looked for, and a
  // sketch lights only for a dialog that would take it: in a face or body dialog the model's own hover
  // stays.
  if (dialog ? !reference_under && !(feature_dialog_picks(app).takes_references && sketch_target())
             : !sketch_target() && !reference_under)
    construction_target();
  keep_key();
}

std::vector<std::pair<ScreenPoint, ScreenPoint>> hover_outline(const AppState& app, const render::ScreenRect& rect) {
  Segments out;
  const ScreenProjector view(app.viewport.camera, rect);
  const auto segment = [&](render::Point3f a, render::Point3f b) {
    if (const auto s = view.segment(a, b)) out.emplace_back(s->first, s->second);
  };
  const auto loop = [&](const std::array<render::Point3f, 4>& c) {
    for (std::size_t i = 0; i < 4; ++i) segment(c[i], c[(i + 1) % 4]);
  };
  const HoverTarget& target = app.interaction->hover_target;
  if (const auto* base = std::get_if<hover_target::BasePlane>(&target)) {
    if (const auto corners = base_plane_corners(app, rect, base->plane)) loop(*corners);
  } else if (const auto* sketch = std::get_if<hover_target::Sketch>(&target)) {
    const doc::Part* part = active_part_record(app);
    const doc::Feature* f = part && app.evaluation ? doc::find_feature(*part, sketch->feature) : nullptr;
    if (!f) return out;
    std::vector<std::vector<Point3>> polylines;
    if (std::holds_alternative<doc::feature_kind::Sketch>(f->kind)) {
      const auto frame = app.evaluation->sketch_frames.find(f->id);
      const doc::SketchFeature* shown = displayed_sketch(app, *f);
      if (frame != app.evaluation->sketch_frames.end() && shown)
        polylines = sketch_view_polylines(shown->sketch, frame->second, view);
    } else if (const auto found = app.evaluation->sketches3d.find(f->id);
               found != app.evaluation->sketches3d.end() && found->second) {
      for (const features::NamedCurve3d& c : found->second->curves) polylines.push_back(features::sample_curve3d(c.geometry));
    }
    for (const auto& poly : polylines)
      for (std::size_t i = 0; i + 1 < poly.size(); ++i) segment(float3(poly[i]), float3(poly[i + 1]));
  } else if (const auto* c = std::get_if<hover_target::Construction>(&target)) {
    if (!app.evaluation) return out;
    const auto found = app.evaluation->construction.find(c->feature);
    if (found == app.evaluation->construction.end()) return out;
    const features::ConstructionGeometry& g = found->second;
    if (const auto* axis = std::get_if<cv::Axis>(&g)) {
      const AxisSegment seg = axis_segment(app, array3(axis->origin), array3(axis->direction));
      segment(float3(seg.start), float3(seg.end));
    } else if (const auto* point = std::get_if<cv::Point>(&g)) {
      if (const auto s = view.visible(float3(point->position))) {
        const ScreenPoint q = *s;
        out.push_back({{q[0] - 6, q[1]}, {q[0] + 6, q[1]}});
        out.push_back({{q[0], q[1] - 6}, {q[0], q[1] + 6}});
      }
    } else if (const auto* frame = std::get_if<cv::Frame>(&g)) {
      const double length = frame_axis_length(app);
      for (const Point3& dir : {frame->x_dir, frame->y_dir, frame->z_dir})
        segment(float3(frame->origin), float3(along(frame->origin, dir, length)));
    } else if (const auto* plane = std::get_if<cv::Plane>(&g)) {
      loop(plane_corners(app, c->feature, *plane));
    }
  }
  return out;
}

bool part_view_construction_click(AppState& app, const render::ScreenRect& rect, ScreenPoint click,
                                  bool origin_axes_shown) {
  if (!std::isfinite(click[0]) || !std::isfinite(click[1])) return false;
  const bool model_under = app.viewport.hover.has_value();
  const auto construction = pick_construction_at(app, rect, click, model_under);
  const std::uint8_t axis = model_under ? kNoOriginAxis : origin_axis_at(app, rect, click, origin_axes_shown);
  const std::uint8_t plane = model_under ? kNoBasePlane : pick_base_plane_at(app, rect, click);
  if (construction && route_datum_pick(app, *construction)) return true;
  if (axis != kNoOriginAxis && route_origin_axis_pick(app, axis)) return true;
  if (plane != kNoBasePlane && route_origin_plane_pick(app, plane)) return true;
  if (construction) {
    app.viewport.selection.picks.clear();
    app.body_selected = false;
    app.selected_feature = *construction;
    return true;
  }
  if (plane != kNoBasePlane) {
    app.viewport.selection.picks.clear();
    app.body_selected = false;
    app.selected_feature.reset();
    app.commands.sketch_plane = static_cast<doc::BasePlane>(plane);
    return true;
  }
  return false;
}

}  // namespace vx::app
