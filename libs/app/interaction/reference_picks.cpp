/*
 * Finds the sketch point, line, curve or model vertex under the pointer, and turns clicks on them
 * into picks or into input for the open feature dialog. reference_candidates projects whatever can
 * be picked into screen polylines, nearest_candidate chooses among them, and click_reference
 * updates `reference_picks`, which feed_reference_picks offers to the dialog. A second path,
 * sketch_screens with sketch_near, finds whole sketches through a grid of screen segments. The
 * overloads taking a rectangle build a projector from the current camera and forward to those
 * taking a projector.
 */
#include "app/interaction/reference_picks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "app/dialogs/dialog_picks.hpp"
#include "app/dialogs/profile_choice.hpp"
#include "app/edit/open_edit.hpp"
#include "app/interaction/pick_helpers.hpp"
#include "app/interaction/screen_projector.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "app/view/part_table.hpp"
#include "app/view/view_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/profile_curves.hpp"
#include "features/sketch3d/screen_polylines.hpp"
#include "render/projection.hpp"
#include "sketch/model/splines.hpp"
#include "tessellate/sketch_fine.hpp"

namespace vx::app {
namespace {

using features::Point3;

float touch_scale(const AppState& app) { return app.interaction->touch_seen ? kTouchReachScale : 1.0f; }

render::Point3f float3(Point3 p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Null when the active index lies past the last part; callers test for it before reading the
// features.
const doc::Part* active_part_of(const AppState& app) {
  const std::size_t index = active_part(app);
  return index < app.document->parts.size() ? &app.document->parts[index] : nullptr;
}

// The features that count: before the roll-back marker.
std::size_t counted_features(const AppState& app, const doc::Part& part) {
  // The marker is clamped to the feature count, so a position past the end cannot lead a loop out
  // of range.
  return app.rollback_marker.active ? std::min<std::size_t>(app.rollback_marker.position, part.features.size())
                                    : part.features.size();
}

bool bodies_shown(const AppState& app) { return !app.tree_view->bodies.contains(active_part(app)); }

// A 3D polyline on the screen: the points behind the eye are left out, never mirrored into view.
std::vector<ScreenPoint> screen_polyline(const ScreenProjector& view, const std::vector<Point3>& points) {
  // Leaving a point out joins its two neighbours directly. With every point behind the eye the
  // result is empty, which callers have to allow for.
  std::vector<ScreenPoint> out;
  out.reserve(points.size());
  for (const Point3& p : points)
    if (auto s = view.visible(float3(p))) out.push_back(*s);
  return out;
}

// The evaluated copy of a linked sketch goes before the stored one. The reference points into the
// evaluation or the document, so it must not be kept beyond either.
const sketch::Sketch& solved_sketch(const features::PartEvaluation& e, const doc::Feature& f,
                                    const doc::SketchFeature& stored) {
  if (auto it = e.linked_sketches.find(f.id); it != e.linked_sketches.end() && it->second) return it->second->sketch;
  return stored.sketch;
}

bool is_axis_line(const sketch::Sketch& s, std::size_t line) {
  return line == s.axes.first.index || line == s.axes.second.index;
}

}  // namespace

// An empty polyline is infinitely far, so no finite tolerance accepts it. A single point has no
// segment and is measured directly: from (0, 0) to a pointer at (3, 4) the distance is 5.
float polyline_distance(const std::vector<ScreenPoint>& polyline, ScreenPoint p) {
  if (polyline.empty()) return std::numeric_limits<float>::infinity();
  if (polyline.size() == 1) return std::hypot(p[0] - polyline[0][0], p[1] - polyline[0][1]);
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i + 1 < polyline.size(); ++i) best = std::min(best, segment_distance(polyline[i], polyline[i + 1], p));
  return best;
}

// One shown face is enough: a vertex on faces 3, 7 and 9 stays while only 3 and 7 are hidden, and
// goes when 9 is hidden too. The binary search needs `hidden_faces` in ascending order.
bool vertex_shown(const AppState& app, const ModelVertex& v) {
  const std::vector<std::uint32_t>& hidden = app.viewport.hidden_faces;
  if (hidden.empty()) return true;
  return std::ranges::any_of(v.faces, [&](std::uint32_t f) { return !std::ranges::binary_search(hidden, f); });
}

ModelVertices model_vertex_points(const AppState& app) {
  // The cache pairs a weak pointer to the model with the list made from it. The model object
  // itself is the key, so an evaluation that brings another model object causes a rebuild.
  auto& cache = app.interaction->vertex_cache;
  // A shared empty list stands for no model, so callers can dereference the result without a null
  // test.
  static const ModelVertices none = std::make_shared<const std::vector<ModelVertex>>();
  const features::SharedBody source = app.evaluation ? app.evaluation->model : nullptr;
  // An expired model locks to null: without a model now, it would pass for the one it watched.
  if (!source) return none;
  if (cache.second && cache.first.lock() == source) return cache.second;
  auto out = std::make_shared<std::vector<ModelVertex>>();
  const features::BodyTopology& t = source->topology;
  std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::size_t> seen;
  // Rounding to a millionth brings the ends of edges that meet in one corner to the same key:
  // 2.0000001 and 1.9999999 both give 2000000. NaN becomes 0 and huge values are clamped, because
  // casting either to an integer would be undefined.
  auto key = [](double v) -> std::int64_t {
    const double scaled = std::round(v * 1e6);
    if (std::isnan(scaled)) return 0;
    return static_cast<std::int64_t>(std::clamp(scaled, -9.2e18, 9.2e18));
  };
  for (const features::TopologyEdge& e : t.edges) {
    if (e.points.empty() || e.degenerate || !e.face_a || *e.face_a >= t.names.size()) continue;
    // An edge with only one usable face is keyed with that face twice.
    const std::uint64_t second = e.face_b && *e.face_b < t.names.size() ? *e.face_b : *e.face_a;
    auto [a, b] = features::edge_key(t.names[*e.face_a], t.names[second]);
    // With both face names empty, the reference would say nothing of the edge but its middle
    // point, so such an edge offers no vertex.
    if (a.empty() && b.empty()) continue;
    const doc::EdgeRef ref{{std::move(a), std::move(b)}, {e.mid_point.x, e.mid_point.y, e.mid_point.z}};
    for (const bool end : {false, true}) {
      const Point3 p = end ? e.points.back() : e.points.front();
      // The first edge to reach a place names the vertex, by its own start or end; later edges
      // only add their faces to it. The size passed in is the index the new entry gets just below.
      const auto [at, fresh] = seen.try_emplace({key(p.x), key(p.y), key(p.z)}, out->size());
      if (fresh) {
        doc::PointRef point = end ? doc::PointRef{doc::point_ref::End{ref}} : doc::PointRef{doc::point_ref::Start{ref}};
        out->push_back({{p.x, p.y, p.z}, std::move(point), {}});
      }
      auto& faces = (*out)[at->second].faces;
      for (const std::uint64_t f : {*e.face_a, second}) faces.push_back(static_cast<std::uint32_t>(f));
    }
  }
  for (ModelVertex& v : *out) {
    // Sorting comes first because std::unique only drops neighbouring duplicates, and an edge with
    // one face has pushed that face twice.
    std::ranges::sort(v.faces);
    v.faces.erase(std::unique(v.faces.begin(), v.faces.end()), v.faces.end());
  }
  // The model is kept as a weak pointer, so the cache does not keep an old model alive.
  cache = {source, out};
  return out;
}

std::vector<ScreenCandidate> reference_candidates(const AppState& app, const render::ScreenRect& rect,
                                                  bool include_vertices, const CandidateFilter& wanted) {
  return reference_candidates(app, ScreenProjector(app.viewport.camera, rect), include_vertices, wanted);
}

std::vector<ScreenCandidate> reference_candidates(const AppState& app, const ScreenProjector& view,
                                                  bool include_vertices, const CandidateFilter& wanted) {
  // The order of this list settles ties later on: features in history order, in a flat sketch its
  // points, then lines, then splines, and the model vertices after all sketches.
  std::vector<ScreenCandidate> out;
  const doc::Part* part = active_part_of(app);
  if (!app.evaluation || !part) return out;
  const features::PartEvaluation& e = *app.evaluation;
  const render::ScreenRect& rect = view.rect();
  const std::size_t count = counted_features(app, *part);
  const ProfileSketches profiles = profile_sketches(*part);
  // Projecting is what costs: an unwanted candidate is left out before it.
  const auto skip = [&](const ElementRef& element) { return wanted && !wanted(element); };
  // The sketches the open dialog is built on can be picked though its feature hides them: a revolve's
  // axis is a line of its own sketch.
  std::vector<doc::FeatureId> dialog_sketches;
  // Being the dialog's sketch lifts only the visibility test below; a suppressed sketch is still
  // left out.
  if (app.dialog->feature && feature_dialog_active(app))
    if (const doc::Feature* edited = doc::find_feature(*part, *app.dialog->feature))
      dialog_sketches = profile_slot_sketches(edited->kind);
  for (std::size_t i = 0; i < count; ++i) {
    const doc::Feature& f = part->features[i];
    if (f.suppressed) continue;
    if (app.selected_feature != f.id && std::ranges::find(dialog_sketches, f.id) == dialog_sketches.end() &&
        !feature_visible(*app.tree_view, profiles, active_part(app), f))
      continue;
    if (const auto* s = std::get_if<doc::feature_kind::Sketch>(&f.kind)) {
      const auto frame = e.sketch_frames.find(f.id);
      // Without an evaluated frame the sketch's flat coordinates have no place in space.
      if (frame == e.sketch_frames.end()) continue;
      const sketch::Sketch& sk = solved_sketch(e, f, s->value);
      auto place = [&](sketch::DVec2 p) { return features::place_on_frame(frame->second, {p.x, p.y}); };
      // The `b` points of the two axis lines are left out of the point candidates. Their `a`
      // points are not collected here.
      std::set<std::uint64_t> axis_ends;
      for (std::size_t l = 0; l < sk.lines.size(); ++l)
        if (is_axis_line(sk, l)) axis_ends.insert(sk.lines[l].b.index);
      for (std::size_t p = 0; p < sk.points.size(); ++p) {
        if (axis_ends.contains(p)) continue;
        ElementRef element = element_ref::Point{doc::point_ref::SketchPoint{f.id, p}};
        if (skip(element)) continue;
        auto at = screen_polyline(view, {place(sk.points[p].pos)});
        if (at.empty()) continue;
        out.push_back({std::move(at), std::move(element)});
      }
      for (std::size_t l = 0; l < sk.lines.size(); ++l) {
        if (is_axis_line(sk, l)) continue;
        const auto& line = sk.lines[l];
        // A line that names a point outside the list is passed over, not read out of range.
        if (line.a.index >= sk.points.size() || line.b.index >= sk.points.size()) continue;
        ElementRef element = element_ref::Axis{doc::axis_ref::SketchLine{f.id, "L" + std::to_string(l)}};
        if (skip(element)) continue;
        const Point3 a = place(sk.points[line.a.index].pos), b = place(sk.points[line.b.index].pos);
        // Both ends go through the projector together; point by point, an end behind the eye would
        // be dropped and leave a single point instead of a line.
        const auto seg = view.segment(float3(a), float3(b));
        if (!seg) continue;
        out.push_back({{seg->first, seg->second}, std::move(element)});
      }
      for (std::size_t k = 0; k < sk.splines.size(); ++k) {
        if (sk.splines[k].points.size() < 2) continue;
        ElementRef element = element_ref::Curve{f.id, "S" + std::to_string(k)};
        if (skip(element)) continue;
        std::vector<Point3> points;
        for (const sketch::DVec2& p : sketch::spline_curve(sk, sketch::SplineId{k}, 12)) points.push_back(place(p));
        // This polyline can be empty when the whole curve is behind the eye, so whoever reads the
        // candidates has to test for that.
        out.push_back({screen_polyline(view, points), std::move(element)});
      }
    } else if (std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind)) {
      // A 3D sketch is already solved in space, so its points and curves are projected without a
      // frame.
      const auto found = e.sketches3d.find(f.id);
      if (found == e.sketches3d.end() || !found->second) continue;
      const features::SolvedSketch3d& s3 = *found->second;
      for (std::size_t p = 0; p < s3.points.size(); ++p) {
        ElementRef element = element_ref::Point{doc::point_ref::SketchPoint{f.id, p}};
        if (skip(element)) continue;
        auto at = screen_polyline(view, {s3.points[p]});
        if (at.empty()) continue;
        out.push_back({std::move(at), std::move(element)});
      }
      for (const features::NamedCurve3d& c : s3.curves) {
        // A straight curve becomes an axis and any other a curve, which matches how the lines and
        // splines of a flat sketch are offered.
        if (const auto* line = std::get_if<kernel::traits::space::Line>(&c.geometry)) {
          ElementRef element = element_ref::Axis{doc::axis_ref::SketchLine{f.id, c.name}};
          if (skip(element)) continue;
          const auto seg = view.segment(float3(line->start), float3(line->end));
          if (!seg) continue;
          out.push_back({{seg->first, seg->second}, std::move(element)});
        } else {
          ElementRef element = element_ref::Curve{f.id, c.name};
          if (skip(element)) continue;
          out.push_back({screen_polyline(view, features::sample_curve3d(c.geometry)), std::move(element)});
        }
      }
    }
  }
  if (include_vertices && bodies_shown(app)) {
    // A margin around the view keeps vertices just past the border: with the view starting at x =
    // 0 and 800 wide, those from -8 to 808 stay.
    const float grow = 8.0f;
    for (const ModelVertex& v : *model_vertex_points(app)) {
      if (!vertex_shown(app, v)) continue;
      ElementRef element = element_ref::Point{v.point};
      if (skip(element)) continue;
      const auto at = view.visible({float(v.position[0]), float(v.position[1]), float(v.position[2])});
      if (!at || (*at)[0] < rect.x - grow || (*at)[0] > rect.x + rect.width + grow || (*at)[1] < rect.y - grow ||
          (*at)[1] > rect.y + rect.height + grow)
        continue;
      out.push_back({{*at}, std::move(element)});
    }
  }
  return out;
}

// One call looks either at points or at everything else, not at both, so the caller sets which
// goes first. On a tie the earlier candidate stays: distances 5, 3 and 3 give the second.
std::optional<ElementRef> nearest_candidate(const std::vector<ScreenCandidate>& candidates, bool points_only,
                                            ScreenPoint pointer, float tolerance) {
  const ScreenCandidate* best = nullptr;
  float best_distance = 0;
  for (const ScreenCandidate& c : candidates) {
    if (c.polyline.empty() || std::holds_alternative<element_ref::Point>(c.element) != points_only) continue;
    const float d = polyline_distance(c.polyline, pointer);
    // The finite test also catches NaN, which would slip past `d > tolerance` because that
    // comparison is false for it.
    if (!std::isfinite(d) || d > tolerance) continue;
    if (!best || d < best_distance) {
      best = &c;
      best_distance = d;
    }
  }
  if (!best) return std::nullopt;
  return best->element;
}

std::optional<ElementRef> reference_under_pointer(const AppState& app, const render::ScreenRect& rect,
                                                  ScreenPoint pointer) {
  return reference_under_pointer(app, ScreenProjector(app.viewport.camera, rect), pointer);
}

std::optional<ElementRef> reference_under_pointer(const AppState& app, const ScreenProjector& view,
                                                  ScreenPoint pointer) {
  // With the measure tool open its filter says what a click may take: a vertex or a sketch curve beside a
  // narrow face would take the click from the face the Face filter lights.
  const MeasureFilter filter = app.commands.measure_mode ? app.commands.measure_pick : MeasureFilter::All;
  if (filter != MeasureFilter::All && filter != MeasureFilter::Vertex) return std::nullopt;
  // An edge beside a draft's face took the click and gave the draft nothing, its face list left empty.
  if (draft_dialog_open(app)) return std::nullopt;
  const float s = touch_scale(app);
  const std::vector<ScreenCandidate> candidates = reference_candidates(app, view, true);
  // Points go first because a line ending in a point is at least as near to the pointer as the
  // point itself, and would otherwise take the click.
  if (auto point = nearest_candidate(candidates, true, pointer, kReferencePointReach * s)) return point;
  // Sketch points have passed under this filter as well as model vertices, since both are point
  // elements; lines and curves have not.
  if (filter == MeasureFilter::Vertex) return std::nullopt;
  return nearest_candidate(candidates, false, pointer, kReferenceCurveReach * s);
}

bool click_reference(AppState& app, const render::ScreenRect& rect, ScreenPoint pointer,
                     const std::vector<tessellate::ModelPick>& kept_selection, bool toggle) {
  const auto hit = reference_under_pointer(app, rect, pointer);
  auto& picks = app.interaction->reference_picks;
  // A miss while toggling keeps the picks gathered so far, while a plain miss empties them. False
  // leaves the click to the caller.
  if (!hit) {
    if (!toggle) picks.clear();
    return false;
  }
  // Toggling puts back the body picks the caller handed in, then removes the reference if it was
  // picked and adds it if not. With A and B picked, a click on B leaves A, and another gives A, B
  // again.
  if (toggle) {
    app.viewport.selection.picks = kept_selection;
    const auto found = std::find_if(picks.begin(), picks.end(), [&](const ElementRef& e) { return element_ref_eq(e, *hit); });
    if (found != picks.end()) picks.erase(found);
    else picks.push_back(*hit);
  } else {
    // A plain click leaves this reference as the only pick, with no body picks beside it.
    app.viewport.selection.picks.clear();
    picks = {*hit};
  }
  app.body_selected = false;
  return true;
}

// Lists what one pick can stand for, from the narrowest to the widest: the point or axis itself,
// the path it makes, then the elements of the sketch it belongs to. A model vertex belongs to no
// sketch, so that last group is missing for it.
std::vector<PickedElement> sketch_element_picks(const AppState& app, const ElementRef& pick) {
  std::vector<PickedElement> out;
  std::optional<doc::FeatureId> sketch;
  if (const auto* point = std::get_if<element_ref::Point>(&pick)) {
    out.emplace_back(point->value);
    if (const auto* s = std::get_if<doc::point_ref::SketchPoint>(&point->value)) sketch = s->sketch;
  } else if (const auto* axis = std::get_if<element_ref::Axis>(&pick)) {
    out.emplace_back(axis->value);
    if (const auto* line = std::get_if<doc::axis_ref::SketchLine>(&axis->value)) sketch = line->sketch;
  } else if (const auto* curve = std::get_if<element_ref::Curve>(&pick)) {
    // A curve has no element of its own to offer, only its path and its sketch.
    sketch = curve->sketch;
  }
  // A sketch curve or line is also offered as the path it makes.
  if (std::optional<doc::PathRef> path = path_ref_of_pick(pick)) out.emplace_back(std::move(*path));
  if (sketch)
    for (PickedElement& e : sketch_elements(app, *sketch)) out.push_back(std::move(e));
  return out;
}

bool feed_reference_picks(AppState& app) {
  const std::vector<ElementRef>& picks = app.interaction->reference_picks;
  if (picks.empty()) return false;
  std::vector<PickedElement> elements;
  // The newest pick comes first in the list: after picking A then B, the elements of B go ahead of
  // those of A.
  for (auto it = picks.rbegin(); it != picks.rend(); ++it)
    for (PickedElement& e : sketch_element_picks(app, *it)) elements.push_back(std::move(e));
  // When the dialog takes nothing the picks stay, so a further additive click can offer them
  // together with the next one. Once it takes something, references and body picks are both
  // emptied.
  if (!feed_pick_to_dialog(app, elements)) return false;
  app.interaction->reference_picks.clear();
  app.viewport.selection.picks.clear();
  return true;
}

bool part_view_reference_click(AppState& app, const render::ScreenRect& rect, ScreenPoint click,
                               const std::vector<tessellate::ModelPick>& selection_before, bool additive,
                               bool double_click) {
  if (!std::isfinite(click[0]) || !std::isfinite(click[1])) return false;
  // An open dialog goes before selecting sketches: the click only picks a reference and feeds it,
  // and the selected feature is left alone.
  if (feature_dialog_active(app)) {
    if (!click_reference(app, rect, click, selection_before, additive)) return false;
    (void)feed_reference_picks(app);
    // True even when the dialog took nothing, because the reference was still picked and the click
    // is used.
    return true;
  }
  // A click on a sketch both picks the element under it and selects the sketch. A double click
  // opens the editor at once, before click_reference could change the picks.
  if (const auto sketch = pick_sketch_at(app, rect, click)) {
    if (double_click) {
      app.selected_feature = *sketch;
      app.body_selected = false;
      (void)open_feature_editor(app, *sketch, false);
      return true;
    }
    // The sketch was hit but no reference was taken, so the body selection is settled here: an
    // additive click gets back what was selected before, a plain one ends with none.
    if (!click_reference(app, rect, click, selection_before, additive))
      app.viewport.selection.picks =
          additive && !selection_before.empty() ? selection_before : std::vector<tessellate::ModelPick>{};
    app.selected_feature = *sketch;
    app.body_selected = false;
    return true;
  }
  return click_reference(app, rect, click, selection_before, additive);
}

std::optional<doc::FeatureId> pick_sketch_at(const AppState& app, const render::ScreenRect& rect, ScreenPoint pointer) {
  return pick_sketch_at(app, ScreenProjector(app.viewport.camera, rect), pointer);
}

// Projects every eligible sketch for a single query. A caller that asks again under the same view
// can keep the SketchScreens and use sketch_near.
std::optional<doc::FeatureId> pick_sketch_at(const AppState& app, const ScreenProjector& view, ScreenPoint pointer) {
  return sketch_near(app, sketch_screens(app, view), pointer);
}

std::vector<std::vector<features::Point3>> sketch_view_polylines(const sketch::Sketch& sketch,
                                                                 const features::SketchFrame& frame,
                                                                 const ScreenProjector& view) {
  // The tolerance is worked out from the view's frustum and the sketch's plane, so the polylines
  // fit this view and should be made again when the camera changes.
  const kernel::traits::ViewTolerance tolerance =
      kernel::traits::view_tolerance({view.frustum(), frame.origin, frame.x_axis, frame.y_axis});
  std::vector<std::vector<features::Point3>> out;
  for (const std::vector<kernel::traits::Point2>& outline : tessellate::sketch_outline_polylines(sketch, tolerance)) {
    std::vector<features::Point3> placed;
    placed.reserve(outline.size());
    // The outlines are flat sketch coordinates; the frame takes each point into space for the
    // caller to project.
    for (const kernel::traits::Point2& p : outline) placed.push_back(features::place_on_frame(frame, p));
    out.push_back(std::move(placed));
  }
  return out;
}

SketchScreens sketch_screens(const AppState& app, const ScreenProjector& view) {
  SketchScreens out;
  const doc::Part* part = active_part_of(app);
  if (!app.evaluation || !part) return out;
  const features::PartEvaluation& e = *app.evaluation;
  std::vector<ScreenSegment> segments;
  const std::size_t count = counted_features(app, *part);
  const PartFeatureTable& table = kept_part_table(app, app.interaction->part_table);
  for (const std::size_t i : table.sketches) {
    // Stopping at the first index past the count relies on the table listing sketches in history
    // order.
    if (i >= count) break;
    const doc::Feature& f = part->features[i];
    // The selected sketch passes even when it is hidden or suppressed, unlike in
    // reference_candidates, where a suppressed one is dropped first. It still needs an evaluated
    // result below.
    if (app.selected_feature != f.id &&
        (f.suppressed || !feature_visible(*app.tree_view, table.profiles, active_part(app), f)))
      continue;
    std::vector<std::vector<ScreenPoint>> screens;
    if (const auto* s = std::get_if<doc::feature_kind::Sketch>(&f.kind)) {
      const auto frame = e.sketch_frames.find(f.id);
      if (frame == e.sketch_frames.end()) continue;
      for (const auto& poly : sketch_view_polylines(solved_sketch(e, f, s->value), frame->second, view))
        if (poly.size() >= 2) screens.push_back(screen_polyline(view, poly));
    } else if (std::holds_alternative<doc::feature_kind::Sketch3d>(f.kind)) {
      const auto found = e.sketches3d.find(f.id);
      if (found == e.sketches3d.end() || !found->second) continue;
      // Construction curves are drawn but never pick their sketch.
      screens = features::curve_hit_polylines(found->second->curves, view.screen_view(), view.frustum());
    } else {
      continue;
    }
    // The owner is the sketch's index in `out.sketches`, read before the push: the third sketch
    // gets 2. sketch_near looks it up again, so segments and sketches must stay together.
    const auto owner = static_cast<std::uint32_t>(out.sketches.size());
    out.sketches.push_back(f.id);
    for (const auto& screen : screens)
      for (std::size_t k = 0; k + 1 < screen.size(); ++k) segments.push_back({screen[k], screen[k + 1], owner});
  }
  out.segments = SegmentGrid(std::move(segments), view.rect());
  return out;
}

// The reach is widened after touch input, so callers pass the plain value. The hit's second member
// is the owner index stored by sketch_screens.
std::optional<doc::FeatureId> sketch_near(const AppState& app, const SketchScreens& screens, ScreenPoint pointer,
                                          float reach) {
  const auto hit = screens.segments.nearest(pointer, reach * touch_scale(app));
  if (!hit) return std::nullopt;
  return screens.sketches[hit->second];
}

ReferenceScreens reference_screens(const std::vector<ScreenCandidate>& candidates, const render::ScreenRect& rect) {
  // Points and curves get separate grids because each is queried with its own reach.
  std::vector<ScreenSegment> points, curves;
  for (std::uint32_t i = 0; i < candidates.size(); ++i) {
    const auto& line = candidates[i].polyline;
    auto& into = std::holds_alternative<element_ref::Point>(candidates[i].element) ? points : curves;
    // The loop below makes no segment from a single point, so it is stored as one of zero length.
    // `i` is the index in `candidates`, so a hit means something only against that same list.
    if (line.size() == 1) into.push_back({line[0], line[0], i});
    for (std::size_t k = 0; k + 1 < line.size(); ++k) into.push_back({line[k], line[k + 1], i});
  }
  return {SegmentGrid(std::move(points), rect), SegmentGrid(std::move(curves), rect)};
}

// Says only whether something is near, not what. It uses the same reaches as
// reference_under_pointer but does not look at the measure filter or an open draft dialog.
bool reference_near(const AppState& app, const ReferenceScreens& screens, ScreenPoint pointer) {
  const float s = touch_scale(app);
  return screens.points.nearest(pointer, kReferencePointReach * s) || screens.curves.nearest(pointer, kReferenceCurveReach * s);
}

}  // namespace vx::app
