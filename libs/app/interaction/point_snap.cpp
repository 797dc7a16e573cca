/*
 * Turns a pointer position into the point an open feature dialog could take, and hands it over on
 * a click. Hover and click share one search: it gathers screen candidates stage by stage and stops
 * at the first stage that has one within reach. The hover keeps its last answer in the interaction
 * state under a key of camera, pointer and state numbers, while a click searches afresh. Nothing
 * is searched unless point_pick_feature names a feature of the active part.
 */
#include "app/interaction/point_snap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "app/base/status.hpp"
#include "app/dialogs/dialog_feed.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/interaction/screen_projector.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/view/part_table.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/pick_rules.hpp"

namespace vx::app {
namespace {

namespace cv = features::construction_value;

render::Point3f float3(const features::Point3& p) { return {float(p.x), float(p.y), float(p.z)}; }

// A point input counts as unset when it refers to a datum with feature id 0. An input of another
// kind, or one with a null pointer, does not count as an unset point.
bool unset_point(const doc::FeatureInput& input) {
  const auto* p = std::get_if<const doc::PointRef*>(&input.reference);
  if (!p || !*p) return false;
  const auto* datum = std::get_if<doc::point_ref::Datum>(*p);
  return datum && datum->value.value == 0;
}

// One stage's candidates; the nearest within reach wins, the first of equal ones.
struct Stage {
  ScreenPoint pointer;
  float reach;
  std::vector<SnapTarget> candidates;
  double distance(const SnapTarget& t) const { return std::hypot(t.at[0] - pointer[0], t.at[1] - pointer[1]); }
  // The target is returned as a copy, so it stays good after the caller empties `candidates` for
  // the next stage.
  std::optional<SnapTarget> nearest() const {
    const auto best = tessellate::nearest_within_reach(
        std::span<const SnapTarget>(candidates), [&](const SnapTarget& t) { return distance(t); },
        [&](const SnapTarget&, double d) { return tessellate::within_radius(d, reach); });
    if (!best) return std::nullopt;
    return candidates[*best];
  }
};

// Throws std::bad_variant_access for a target that is not a sketch point, so only the last stage
// may use it: its candidates were filtered to that kind.
doc::FeatureId sketch_of(const SnapTarget& t) {
  return std::get<doc::point_ref::SketchPoint>(t.point).sketch;
}

}  // namespace

std::optional<doc::FeatureId> point_pick_feature(const AppState& app) {
  if (!app.selected_feature || !feature_dialog_active(app)) return std::nullopt;
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, *app.selected_feature) : nullptr;
  if (!f) return std::nullopt;
  // A hole goes on taking points however many it has. A scale stops once its centre is set, and
  // returns here instead of going on to the general inputs below.
  if (std::holds_alternative<doc::feature_kind::Hole>(f->kind)) return f->id;
  if (const auto* scale = std::get_if<doc::feature_kind::Scale>(&f->kind)) {
    if (!scale->value.point) return f->id;
    return std::nullopt;
  }
  // One unset point input is enough, so a feature with two of them keeps snapping until both are
  // set.
  for (const doc::FeatureInput& input : doc::feature_inputs(f->kind))
    if (input.kind == doc::InputKind::Point && unset_point(input)) return f->id;
  return std::nullopt;
}

namespace {

// The target under the pointer, and when there is none, the nearest sketch point within reach that the
// edited feature cannot take (its sketch comes after it).
struct SnapSearch {
  std::optional<SnapTarget> target;
  std::optional<SnapTarget> later;
};

SnapSearch search_snap_target(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  const auto feature = point_pick_feature(app);
  if (!feature || !app.evaluation || !std::isfinite(pointer[0]) || !std::isfinite(pointer[1])) return {};
  // The dereference holds because point_pick_feature gave a feature, which it can do only after
  // finding the active part's record.
  const doc::Part& part = *active_part_record(app);
  const float reach = app.interaction->touch_seen ? 28.0f : 14.0f;
  // The edited feature's place in the history, an exclusive bound for the construction and sketch
  // stages: at index 5, only features 0 to 4 may offer a point.
  const std::size_t edited = std::size_t(std::ranges::find(part.features, *feature, &doc::Feature::id) - part.features.begin());
  const std::size_t counted = app.rollback_marker.active
                                  ? std::min<std::size_t>(app.rollback_marker.position, part.features.size())
                                  : part.features.size();
  const ScreenProjector view(app.viewport.camera, rect);

  Stage stage{pointer, reach, {}};
  const PartFeatureTable& table = kept_part_table(app, app.interaction->part_table);
  for (const std::size_t i : table.constructions) {
    // Leaving the loop instead of skipping needs the table's indices in ascending order. With the
    // edited feature at 5 and the marker at 3, the bound is 3.
    if (i >= std::min(edited, counted)) break;
    const doc::Feature& f = part.features[i];
    if (f.suppressed) continue;
    if (!feature_visible(*app.tree_view, table.profiles, active_part(app), f)) continue;
    const auto found = app.evaluation->construction.find(f.id);
    if (found == app.evaluation->construction.end()) continue;
    // A point gives its position and a coordinate system its origin; any other construction value
    // leaves `at` empty and is passed over.
    std::optional<features::Point3> at;
    if (const auto* p = std::get_if<cv::Point>(&found->second)) at = p->position;
    if (const auto* frame = std::get_if<cv::Frame>(&found->second)) at = frame->origin;
    if (!at) continue;
    if (const auto s = view.visible(float3(*at))) stage.candidates.push_back({f.name, doc::point_ref::Datum{f.id}, *s});
  }
  // Returning here is what puts the stages in order: with a reach of 14, a construction point 13
  // away beats a vertex 2 away.
  if (auto best = stage.nearest()) return {best, {}};
  stage.candidates.clear();

  // The set lists the parts whose bodies are hidden, so being in it switches the vertex stage off.
  if (!app.tree_view->bodies.contains(active_part(app))) {
    const std::string vertex(i18n::ui("Sommet", "Vertex"));
    for (const ModelVertex& v : *model_vertex_points(app)) {
      // A vertex the edited feature made is gone once it is rebuilt: a sketch point under it is meant.
      if (!vertex_shown(app, v) || point_on_feature_result(v.point, *feature)) continue;
      const auto s = view.visible({float(v.position[0]), float(v.position[1]), float(v.position[2])});
      // For a pointer inside the view this drops nothing it could snap to, since a vertex farther
      // out than the reach is out of reach anyway.
      if (!s || (*s)[0] < rect.x - reach || (*s)[0] > rect.x + rect.width + reach || (*s)[1] < rect.y - reach ||
          (*s)[1] > rect.y + rect.height + reach)
        continue;
      stage.candidates.push_back({vertex, v.point, *s});
    }
    if (auto best = stage.nearest()) return {best, {}};
    stage.candidates.clear();
  }

  // Sketch points within reach, nearest first (the first of equal ones); the first whose sketch comes
  // before the edited feature is taken.
  for (const ScreenCandidate& c : reference_candidates(app, view, false)) {
    // Lines and curves come back from the same call and are passed over here. Vertices were not
    // asked for, as they had their own stage.
    const auto* point = std::get_if<element_ref::Point>(&c.element);
    const auto* sketch_point = point ? std::get_if<doc::point_ref::SketchPoint>(&point->value) : nullptr;
    if (!sketch_point || c.polyline.empty()) continue;
    const auto at = std::ranges::find(part.features, sketch_point->sketch, &doc::Feature::id);
    if (at == part.features.end()) continue;
    SnapTarget target{at->name, point->value, c.polyline.front()};
    if (tessellate::within_radius(stage.distance(target), reach)) stage.candidates.push_back(std::move(target));
  }
  std::stable_sort(stage.candidates.begin(), stage.candidates.end(),
                   [&](const SnapTarget& a, const SnapTarget& b) { return stage.distance(a) < stage.distance(b); });
  // These ids and the ones the lambda below returns are narrowed to 32 bits in the same way,
  // because the two are compared.
  std::vector<std::uint32_t> before;
  for (std::size_t i = 0; i < edited && i < part.features.size(); ++i)
    before.push_back(static_cast<std::uint32_t>(part.features[i].id.value));
  const SnapTarget* found = tessellate::find_snap_target_in_set(
      std::span<const SnapTarget>(stage.candidates), std::span<const std::uint32_t>(before),
      [](const SnapTarget& t) { return std::optional<std::uint32_t>(static_cast<std::uint32_t>(sketch_of(t).value)); });
  // After the sort the front is the nearest sketch point, handed back as `later` so that a click
  // can say why it is refused.
  if (!found) return {{}, stage.candidates.empty() ? std::nullopt : std::optional(stage.candidates.front())};
  return {*found, {}};
}

}  // namespace

std::optional<SnapTarget> snap_target_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  return search_snap_target(app, rect, pointer).target;
}

bool click_snap_point(AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  const SnapSearch search = search_snap_target(app, rect, pointer);
  const std::optional<SnapTarget>& snap = search.target;
  // A hole told to drill at a point of a later sketch says why it cannot, instead of drilling on the face
  // beside that point.
  if (!snap && search.later)
    if (const doc::Part* part = active_part_record(app); part && app.selected_feature)
      if (const doc::Feature* f = doc::find_feature(*part, *app.selected_feature);
          f && std::holds_alternative<doc::feature_kind::Hole>(f->kind))
        if (const auto refusal = hole_point_refusal(*part, f->id, search.later->point)) {
          set_status(app.status, *refusal, StatusKind::Warn);
          // True although no point was fed: the click is used up by the message.
          return true;
        }
  if (!snap) return false;
  const PickedElement element = snap->point;
  // A dialog that turns the point down leaves the reference picks as they were, and the caller
  // learns that the click was not used.
  if (!feed_pick_to_dialog(app, {&element, 1})) return false;
  app.interaction->reference_picks.clear();
  return true;
}

std::optional<SnapTarget> snap_hover(AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  InteractionState& state = *app.interaction;
  if (!point_pick_feature(app)) return std::nullopt;
  std::vector<double> key;
  // Sixteen matrix entries and seven numbers make 23.
  key.reserve(23);
  const ScreenProjector view(app.viewport.camera, rect);
  const render::Matrix4f& m = view.matrix();
  key.insert(key.end(), m.begin(), m.end());
  // The -1 stands for no selection or no active marker, which keeps a marker at position 0
  // distinct from none.
  key.insert(key.end(), {pointer[0], pointer[1], rect.width, rect.height, double(app.results_applied),
                         app.selected_feature ? double(app.selected_feature->value) : -1.0,
                         app.rollback_marker.active ? double(app.rollback_marker.position) : -1.0});
  if (key != state.snap_key) {
    const auto found = snap_target_at(app, rect, pointer);
    // A search that finds nothing is kept too: the result is emptied but the key is still stored,
    // so a pointer resting on an empty spot is not searched again every frame.
    state.snap_found.reset();
    if (found) state.snap_found.emplace(found->label, found->point, found->at);
    state.snap_key = std::move(key);
  }
  if (!state.snap_found) return std::nullopt;
  const auto& [label, point, at] = *state.snap_found;
  return SnapTarget{label, point, at};
}

}  // namespace vx::app
