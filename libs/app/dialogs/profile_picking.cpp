/*
 * Turns a click at a screen position into a change of the open dialog's sketch choice. Curves are
 * tested on the screen, against their projected polylines; closed profiles are tested in the
 * sketch's plane, at the point where the pointer's ray meets it. Both read the active part
 * together with the current evaluation, which supplies the frames and solved sketches, and give an
 * empty result when the sketch is in neither. profile_choice_click ties the steps together: it
 * edits a copy of the feature through its slots and commits that copy. The functions that use the
 * dialog's state dereference app.dialog, so a dialog session must exist before they are called.
 */
#include "app/dialogs/profile_picking.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/dialogs/dialog_caches.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/dialogs/profile_choice.hpp"
#include "app/dialogs/reference_labels.hpp"
#include "app/edit/edits.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/body_rules.hpp"
#include "features/evaluate.hpp"
#include "features/regions.hpp"
#include "features/space_curves.hpp"
#include "features/topology.hpp"
#include "features/vec.hpp"
#include "render/camera_ops.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"

namespace vx::app {

namespace {

namespace fk = doc::feature_kind;
using features::Point3;
using features::operator+;
using features::operator-;
using features::operator*;

// The index is checked against the list, so a document without parts gives null. The pointer leads
// into the document and must not be kept across an edit of its parts.
const doc::Part* active_part_of(const AppState& app) {
  const std::size_t index = active_part(app);
  return index < app.document->parts.size() ? &app.document->parts[index] : nullptr;
}

const doc::Feature* active_feature(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_of(app);
  return part ? doc::find_feature(*part, id) : nullptr;
}

// The sketch the evaluation solved (a linked sketch follows the model), else its record.
const sketch::Sketch& solved_sketch(const features::PartEvaluation& e, const doc::Feature& f,
                                    const doc::SketchFeature& stored) {
  // The map holds pointers, so an entry is tested for null as well as for presence; a null one
  // falls back to the record.
  if (auto it = e.linked_sketches.find(f.id); it != e.linked_sketches.end() && it->second) return it->second->sketch;
  return stored.sketch;
}

}  // namespace

std::vector<CurvePolyline> sketch_curve_polylines(const AppState& app, doc::FeatureId id) {
  std::vector<CurvePolyline> out;
  const doc::Feature* f = active_feature(app, id);
  if (!app.evaluation || !f) return out;
  const features::PartEvaluation& e = *app.evaluation;
  if (const auto* s = std::get_if<fk::Sketch>(&f->kind)) {
    const auto frame = e.sketch_frames.find(id);
    // Without a frame the flat samples cannot be placed in space, so the sketch has no curves to
    // click.
    if (frame == e.sketch_frames.end()) return out;
    for (const features::NamedCurve& c : features::sketch_named_curves(solved_sketch(e, *f, s->value))) {
      CurvePolyline line{c.name, {}};
      // The sampled points are completed with the curve's end while they are still flat. Samples
      // a, b, c, d of a circle become a, b, c, d, a, so the closing segment can be clicked too and
      // the curve's first and last points coincide.
      std::vector<features::Point2> flat = features::sample_profile_curve(c.curve);
      // A circle, an ellipse or a periodic spline has no end point of its own: it closes on its start.
      if (const auto end = features::closing_point(c.curve)) flat.push_back(*end);
      else if (!flat.empty()) flat.push_back(flat.front());
      for (const features::Point2& p : flat) line.points.push_back(features::place_on_frame(frame->second, p));
      out.push_back(std::move(line));
    }
  } else if (std::holds_alternative<fk::Sketch3d>(f->kind)) {
    // Curves of a 3D sketch need no frame: their samples are used as model points directly.
    // Construction curves are dropped here by their flag.
    const auto found = e.sketches3d.find(id);
    if (found == e.sketches3d.end() || !found->second) return out;
    for (const features::NamedCurve3d& c : found->second->curves)
      if (!c.construction) out.push_back({c.name, features::sample_curve3d(c.geometry)});
  }
  return out;
}

namespace {

render::Point3f float3(Point3 p) { return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}; }

// The distance from P to the segment A-B on the screen.
float segment_distance(render::Point2f p, render::Point2f a, render::Point2f b) {
  // For A (0,0) and B (10,0), the point (5,3) gives t = 0.5 and distance 3; (13,4) gives 1.3,
  // clamped to 1, and the distance 5 to B. The lower bound of 1e-6 keeps a segment of no length
  // from dividing by zero: t is then 0 and the distance is the one to A.
  const float dx = b[0] - a[0], dy = b[1] - a[1];
  const float t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
  return std::hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

// An empty polyline has no front or back to read and is skipped, so an index into the result
// belongs to the result only, not to the list passed in.
std::vector<CurveEnds> curve_ends(const std::vector<CurvePolyline>& curves) {
  std::vector<CurveEnds> out;
  for (const CurvePolyline& c : curves)
    if (!c.points.empty()) out.push_back({c.key, c.points.front(), c.points.back()});
  return out;
}

// Where the pointer's ray meets the plane, in the plane's coordinates, and how far along the ray from its
// start.
struct PlaneHit {
  doc::Vec2 point{};
  // Counted in multiples of the ray's direction vector, so it is a length only when that vector
  // has length one. It is negative when the plane is met behind the ray's start.
  double along = 0.0;
};
std::optional<PlaneHit> ray_on_plane(const AppState& app, const features::SketchFrame& plane,
                                     const render::ScreenRect& rect, float x, float y) {
  const auto ray = render::pointer_ray(app.viewport.camera, rect, {x, y});
  if (!ray) return std::nullopt;
  const Point3 start{ray->start[0], ray->start[1], ray->start[2]};
  const Point3 direction{ray->direction[0], ray->direction[1], ray->direction[2]};
  const Point3 normal = features::normalize_or_zero(features::cross(plane.x_axis, plane.y_axis));
  const double along = features::dot(direction, normal);
  // Rejects a ray running nearly along the plane, and a frame whose axes span no plane, since its
  // normal is then zero. The test is negated so that NaN is rejected as well.
  if (!(std::abs(along) >= 1e-9)) return std::nullopt;
  // Solves for the t at which start + direction * t lies in the plane. From a start at height 10
  // looking straight down (0,0,-1) on the plane z = 0 with normal (0,0,1), along is -1, the upper
  // product is -10 and t is 10.
  const double t = features::dot(normal, plane.origin - start) / along;
  const Point3 offset = start + direction * t - plane.origin;
  // These products are plane coordinates only as long as the frame's axes have unit length and are
  // perpendicular.
  const doc::Vec2 out{features::dot(offset, plane.x_axis), features::dot(offset, plane.y_axis)};
  if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(t)) return std::nullopt;
  return PlaneHit{out, t};
}

// The sketch's closed profile holding the point where the pointer's ray meets its plane, with how far
// along the ray that point lies.
std::optional<std::pair<ClosedProfileHit, double>> closed_profile_on_ray(const AppState& app, doc::FeatureId sketch,
                                                                        const render::ScreenRect& rect, float x,
                                                                        float y) {
  if (!app.evaluation) return std::nullopt;
  const auto frame = app.evaluation->sketch_frames.find(sketch);
  if (frame == app.evaluation->sketch_frames.end()) return std::nullopt;
  const auto hit = ray_on_plane(app, frame->second, rect, x, y);
  if (!hit) return std::nullopt;
  // The local shared pointer keeps the list alive even if the cache entry is replaced meanwhile.
  // The matching region is copied into the hit, which therefore does not depend on the cache; the
  // first region holding the point wins.
  const SketchRegionList regions = cached_sketch_regions(app, sketch);
  for (const features::ProfileRegion& region : *regions)
    if (region_holds(region, hit->point)) return std::pair{ClosedProfileHit{region, hit->point}, hit->along};
  return std::nullopt;
}

// Whether a face of the model that `feature` did not make stands in front of a point `along` the pointer's
// ray: the click then lands on that face, not on the profile seen through it.
bool model_face_in_front(const AppState& app, const doc::Feature& feature, const render::ScreenRect& rect, float x,
                         float y, double along) {
  if (!app.viewport.mesh || !app.evaluation || !app.evaluation->snapshot) return false;
  const render::MeshHit hit = render::pick_at(app.viewport, app.viewport.camera, rect, {x, y});
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  // The mesh and the evaluation are held separately, so the face index from one is checked before
  // it indexes the names of the other.
  if (!hit.found || hit.face >= t.names.size()) return false;
  // The feature's own faces do not count, or the body it makes would block clicks on its own
  // profiles. The slash ends the number: for feature 1 the prefix is "F1/", which a name starting
  // with "F12/" does not match.
  if (t.names[hit.face].starts_with("F" + std::to_string(feature.id.value) + "/")) return false;
  const auto ray = render::pointer_ray(app.viewport.camera, rect, {x, y});
  if (!ray) return false;
  const Point3 start{ray->start[0], ray->start[1], ray->start[2]};
  const Point3 direction{ray->direction[0], ray->direction[1], ray->direction[2]};
  const double squared = features::dot(direction, direction);
  if (!(squared > 0.0)) return false;
  const Point3 on_face{hit.point[0], hit.point[1], hit.point[2]};
  // Dividing by the squared length gives the same unit as `along`. With a direction of length 2
  // and a face 6 units ahead, the product is 12, the squared length 4 and the result 3.
  const double face_along = features::dot(on_face - start, direction) / squared;
  // A profile drawn on the face itself is the profile's: the mesh's single precision apart.
  const double margin = 1e-4 * (1.0 + app.viewport.camera.distance) / std::sqrt(squared);
  // With a camera distance of 99 and a unit direction the margin is 0.01: for a profile at 50, a
  // face at 49.995 does not hide it, one at 49.9 does.
  return face_along < along - margin;
}

// Whether the feature still waits for a face of the model (an emboss's).
bool face_input_waits(const doc::Feature& feature) {
  return std::ranges::any_of(doc::feature_inputs(feature.kind), [](const doc::FeatureInput& input) {
    return input.kind == doc::InputKind::Face && doc::input_is_unset(input);
  });
}

// A click on a curve of a sketch the dialog offers fills a sketch input still unset: a 2D sketch the
// profile first, a 3D sketch the path only. Set inputs are changed in the dialog's rows, not by a click.
bool unset_sketch_input_click(AppState& app, const doc::Feature& feature, const render::ScreenRect& rect, float x,
                              float y) {
  // The input's path flag decides which of the two waits; several unset inputs may set both.
  bool profile_waits = false, path_waits = false;
  for (const doc::FeatureInput& input : doc::feature_inputs(feature.kind))
    if (input.kind == doc::InputKind::Sketch && doc::input_is_unset(input)) (input.path ? path_waits : profile_waits) = true;
  if (!profile_waits && !path_waits) return false;
  const DialogChoices choices = dialog_choices(app, feature.id);
  std::vector<doc::FeatureId> offered;
  // path_sketches holds the 2D and the 3D sketches, sketches the 2D ones alone, so a waiting path
  // widens the offer even when a profile waits too. Both lists end before the feature itself,
  // which keeps it from taking a later sketch.
  for (const FeatureChoice& c : path_waits ? choices.path_sketches : choices.sketches) offered.push_back(c.id);
  std::optional<doc::FeatureId> picked;
  if (const auto hit = nearest_sketch_curve(app, offered, rect, x, y)) picked = hit->sketch;
  // A click inside a closed profile means its sketch as well as a click on its outline does.
  if (!picked && profile_waits)
    if (const auto inside = nearest_closed_profile(app, offered, rect, x, y)) picked = inside->sketch;
  if (!picked) return false;
  const doc::Feature* sketch = active_feature(app, *picked);
  // The second member tells whether the sketch is a 3D one. Whether the click counts as taken is
  // then left to the dialog's answer.
  const PickedElement pick = SketchPick{*picked, sketch && std::holds_alternative<fk::Sketch3d>(sketch->kind)};
  return feed_pick_to_dialog(app, {&pick, 1});
}

// The open dialog's feature while it waits for a sketch none of its slots has yet.
std::optional<doc::Feature> unset_sketch_feature(const AppState& app) {
  // The dialog's feature must also be the selected one, with its dialog active, before a click may
  // fill its first sketch.
  if (!app.dialog->feature || app.selected_feature != app.dialog->feature || !feature_dialog_active(app))
    return std::nullopt;
  const doc::Feature* f = active_feature(app, *app.dialog->feature);
  if (!f || (std::holds_alternative<fk::Pipe>(f->kind) && app.commands.pipe_limit_pick != 0)) return std::nullopt;
  const std::vector<doc::FeatureInput> inputs = doc::feature_inputs(f->kind);
  const bool waiting = std::ranges::any_of(inputs, [](const doc::FeatureInput& input) {
    return input.kind == doc::InputKind::Sketch && doc::input_is_unset(input);
  });
  const bool any_set = std::ranges::any_of(inputs, [](const doc::FeatureInput& input) {
    return input.kind == doc::InputKind::Sketch && !doc::input_is_unset(input);
  });
  // One sketch input already set is enough to return none. A feature with its profile set and its
  // path unset thus goes through the normal choice first, and its path is filled by the last
  // fallback of profile_choice_click.
  if (!waiting || any_set) return std::nullopt;
  return *f;
}

}  // namespace

// The caches are made on first use, even through a const session, and shared by later calls. The
// reference holds as long as the session keeps the same cache object.
DialogCaches& dialog_caches(const DialogSession& session) {
  if (!session.caches) session.caches = std::make_shared<DialogCaches>();
  return *session.caches;
}

SketchRegionList cached_sketch_regions(const AppState& app, doc::FeatureId sketch) {
  DialogCaches& caches = dialog_caches(*app.dialog);
  const std::uint64_t revision = app.journal->revision;
  const std::size_t part = active_part(app);
  // The key holds the evaluation weakly, so the cache does not keep an old one alive. The expired
  // test matters when there is no evaluation: lock() would then give null and equal the null in
  // app, but an expired key never counts as a match, and the list is built again.
  if (const auto& key = caches.region_key;
      key && caches.regions && key->revision == revision && key->part == part && key->sketch == sketch &&
      !key->evaluation.expired() && key->evaluation.lock() == app.evaluation)
    return caches.regions;
  // A new list is built instead of changing the cached one, because callers may still hold the old
  // list.
  auto regions = std::make_shared<std::vector<features::ProfileRegion>>();
  const doc::Feature* f = active_feature(app, sketch);
  const auto* s = f ? std::get_if<fk::Sketch>(&f->kind) : nullptr;
  if (app.evaluation && s) {
    const auto frame = app.evaluation->sketch_frames.find(sketch);
    if (frame != app.evaluation->sketch_frames.end())
      if (auto found = features::closed_regions(solved_sketch(*app.evaluation, *f, s->value), frame->second, true))
        *regions = std::move(found->regions);
  }
  // Key and list are replaced together, and an empty result is stored like any other, so a sketch
  // without regions is not worked out again while the evaluation lives.
  caches.region_key = SketchRegionKey{revision, app.evaluation, part, sketch};
  caches.regions = std::move(regions);
  return caches.regions;
}

std::optional<doc::Vec2> click_to_sketch_point(const AppState& app, const features::SketchFrame& plane,
                                               const render::ScreenRect& rect, float x, float y) {
  const auto hit = ray_on_plane(app, plane, rect, x, y);
  if (!hit) return std::nullopt;
  return hit->point;
}

std::optional<SketchCurveHit> nearest_sketch_curve(const AppState& app, const std::vector<doc::FeatureId>& sketches,
                                                   const render::ScreenRect& rect, float x, float y) {
  const float radius = render::TOUCH_INPUT_SEEN.load(std::memory_order_relaxed) ? 12.0f : 6.0f;
  std::optional<SketchCurveHit> best;
  float best_distance = 0.0f;
  for (const doc::FeatureId sketch : sketches) {
    for (const CurvePolyline& c : sketch_curve_polylines(app, sketch)) {
      // Written as i + 1 < size because size - 1 would wrap around for an empty polyline. A single
      // point gives no segment.
      for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
        const auto seg = render::project_segment(app.viewport.camera, rect, float3(c.points[i]), float3(c.points[i + 1]));
        // A segment that cannot be projected is passed over; the curve's other segments can still
        // be hit.
        if (!seg) continue;
        const float d = segment_distance({x, y}, seg->first, seg->second);
        // best_distance means nothing until a first hit is stored, hence the test of best. The
        // strict comparison after it keeps the earlier hit on a tie.
        if (d <= radius && (!best || d < best_distance)) {
          best = SketchCurveHit{sketch, c.key};
          best_distance = d;
        }
      }
    }
  }
  return best;
}

std::vector<CurveEnds> sketch_curve_ends(const AppState& app, doc::FeatureId sketch) {
  return curve_ends(sketch_curve_polylines(app, sketch));
}

std::vector<std::size_t> curves_at_point(const std::vector<CurveEnds>& ends, Point3 point) {
  std::vector<std::size_t> out;
  // A curve closed on itself has both ends at the point but is listed once, so a lone circle
  // counts as one curve there, not as a joint of two.
  for (std::size_t i = 0; i < ends.size(); ++i)
    if (features::distance(ends[i].first, point) <= 1e-4 || features::distance(ends[i].last, point) <= 1e-4)
      out.push_back(i);
  return out;
}

// The list of curves found doubles as the queue of curves still to visit. For curves 0 = A-B, 1 =
// B-C, 2 = C-D and start 2, the walk finds 2, 1, 0 and returns 0, 1, 2. A further curve C-E makes
// three meet at C, and the result is 2 alone. `start` must be a valid index into `ends`.
std::vector<std::size_t> walk_curve_chain(const std::vector<CurveEnds>& ends, std::size_t start) {
  std::vector<std::size_t> walk{start};
  // The list grows inside the loop, so it is walked by index; an iterator could be left dangling
  // by push_back. `entry` refers to `ends`, which does not change.
  for (std::size_t i = 0; i < walk.size(); ++i) {
    const CurveEnds& entry = ends[walk[i]];
    for (const Point3& end : {entry.first, entry.last}) {
      const std::vector<std::size_t> meeting = curves_at_point(ends, end);
      // A free end or a branching joint stops the walk there.
      if (meeting.size() != 2) continue;
      // `meeting` includes the current curve itself. The search skips it, and it also ends the
      // walk on a closed loop, where every curve is reached again.
      for (const std::size_t next : meeting)
        if (std::ranges::find(walk, next) == walk.end()) walk.push_back(next);
    }
  }
  // Sorting makes the result the same whichever curve of the chain was clicked.
  std::ranges::sort(walk);
  return walk;
}

std::optional<SketchCurvesHit> pick_sketch_curves(const AppState& app, const std::vector<doc::FeatureId>& sketches,
                                                  const render::ScreenRect& rect, float x, float y, bool chain) {
  const auto hit = nearest_sketch_curve(app, sketches, rect, x, y);
  if (!hit) return std::nullopt;
  if (!chain) return SketchCurvesHit{hit->sketch, {hit->key}};
  const std::vector<CurveEnds> ends = sketch_curve_ends(app, hit->sketch);
  const auto found = std::ranges::find_if(ends, [&](const CurveEnds& e) { return e.key == hit->key; });
  if (found == ends.end()) return SketchCurvesHit{hit->sketch, {hit->key}};
  std::vector<std::string> keys;
  keys.reserve(ends.size());
  // Built in step with `ends`, so the indices from the walk name the right keys.
  for (const CurveEnds& e : ends) keys.push_back(e.key);
  return SketchCurvesHit{
      hit->sketch, features::names_by_index(walk_curve_chain(ends, static_cast<std::size_t>(found - ends.begin())), keys)};
}

std::optional<ClosedProfileHit> pick_closed_profile(const AppState& app, doc::FeatureId sketch,
                                                    const render::ScreenRect& rect, float x, float y) {
  auto hit = closed_profile_on_ray(app, sketch, rect, x, y);
  if (!hit) return std::nullopt;
  return std::move(hit->first);
}

std::optional<NearestProfileHit> nearest_closed_profile(const AppState& app, const std::vector<doc::FeatureId>& sketches,
                                                        const render::ScreenRect& rect, float x, float y) {
  std::optional<NearestProfileHit> best;
  double best_along = 0.0;
  // Met behind the ray's start, a plane is out of sight there: it ranks after every one in front.
  const auto ahead = [](double along, double than) { return (along >= 0.0) != (than >= 0.0) ? along >= 0.0 : along < than; };
  for (const doc::FeatureId sketch : sketches) {
    auto hit = closed_profile_on_ray(app, sketch, rect, x, y);
    // The distances can be compared across sketches because they are measured along the same ray.
    // Of hits at 5, 3 and -1 the one at 3 is kept: -1 is smaller but lies behind the start.
    if (!hit || (best && !ahead(hit->second, best_along))) continue;
    best = NearestProfileHit{sketch, std::move(hit->first)};
    best_along = hit->second;
  }
  return best;
}

std::optional<doc::Feature> profile_choice_feature(const AppState& app) {
  if (!app.dialog->feature) return std::nullopt;
  const doc::Feature* f = active_feature(app, *app.dialog->feature);
  if (!f) return std::nullopt;
  if (std::holds_alternative<fk::Pipe>(f->kind) && app.commands.pipe_limit_pick != 0) return std::nullopt;
  if (const auto* e = std::get_if<fk::Extrude>(&f->kind))
    if (std::holds_alternative<doc::extrude_limit::To>(e->value.limit) || e->value.sketch.value == 0) return std::nullopt;
  // The caller gets a copy, so changing its lists leaves the document as it is until the copy is
  // committed.
  return *f;
}

bool profile_choice_click(AppState& app, const render::ScreenRect& rect, float x, float y, bool add,
                          bool double_click) {
  // NaN would pass through the distance tests and rays without meaning, so it is turned away
  // before any geometry.
  if (std::isnan(x) || std::isnan(y)) return false;
  // No sketch chosen yet (an extrusion started with nothing selected): the click chooses it.
  if (const auto waiting = unset_sketch_feature(app)) return unset_sketch_input_click(app, *waiting, rect, x, y);
  std::optional<doc::Feature> feature = profile_choice_feature(app);
  if (!feature) return false;
  // The slots point into this copy of the feature, which must stay in place and keep its kind
  // until the commit below.
  std::vector<ProfileSlot> slots = profile_slots(feature->kind);
  bool changed = false;

  std::vector<doc::FeatureId> curve_sketches;
  for (const ProfileSlot& slot : slots)
    if (slot.kind == ProfileSlotKind::CurveKeys && slot.sketch.value != 0) curve_sketches.push_back(slot.sketch);
  bool found = false;
  if (!curve_sketches.empty())
    if (auto hit = pick_sketch_curves(app, curve_sketches, rect, x, y, double_click)) {
      // The first slot on the hit sketch takes the keys, and the loop ends there: the keys are
      // moved out and cannot serve a second slot.
      for (ProfileSlot& slot : slots)
        if (slot.kind == ProfileSlotKind::CurveKeys && slot.sketch == hit->sketch) {
          // Kept for comparison, since a pick can leave the choice as it was, such as a double
          // click on a chain that is already the whole choice. The click is still taken, but no
          // edit is committed.
          const std::vector<std::string> before = *slot.keys;
          apply_curve_pick(*slot.keys, std::move(hit->keys), add, double_click);
          changed = *slot.keys != before;
          found = true;
          break;
        }
    }
  // While a face is awaited, a click on the model's face goes to it, also over a profile lying behind it.
  const bool face_waits = face_input_waits(*feature);
  if (!found)
    for (ProfileSlot& slot : slots) {
      if (slot.kind != ProfileSlotKind::ClosedProfiles || slot.sketch.value == 0) continue;
      if (const auto hit = closed_profile_on_ray(app, slot.sketch, rect, x, y)) {
        // Leaves `found` false, so no profile takes the click. If no sketch input is unset either,
        // the function returns false and the caller still has the click for the face.
        if (face_waits && model_face_in_front(app, *feature, rect, x, y, hit->second)) break;
        // The toggle either adds a seed or removes some, so the choice has changed without a
        // comparison being needed.
        toggle_closed_profile(*slot.points, hit->first.region, hit->first.point);
        changed = true;
        found = true;
        break;
      }
    }
  if (!found) return unset_sketch_input_click(app, *feature, rect, x, y);
  // Clicks on the same feature merge into one step.
  if (changed) commit_feature_edit(app, *feature, true);
  // True also when nothing changed: the click did hit a curve of the dialog's sketches and must
  // not be used for something else.
  return true;
}

}  // namespace vx::app
