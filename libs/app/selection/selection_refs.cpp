/*
 * Sorts the current selection by the role each pick can play, and derives the plane, axis or path
 * reference that a creation command stores. Two sources feed it: the feature selected in the tree,
 * looked up in the active part, and the picks in the view, the face and edge picks being resolved
 * against the evaluated topology. selection_summary gathers both, while the plane and axis queries
 * try the tree's construction feature before they turn to it. The two path queries start from a
 * feature id instead, one reading the stored sketch and the other the solved one.
 */
#include "app/selection/selection_refs.hpp"

#include <algorithm>
#include <string>

#include "app/state/element_refs.hpp"
#include "app/selection/selection.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/profile_chains.hpp"
#include "features/regions.hpp"
#include "features/topology.hpp"
#include "features/topology_refs.hpp"

namespace vx::app {
namespace {

const doc::Feature* selected_feature_record(const AppState& app) {
  const doc::Part* part = active_part_record(app);
  return part && app.selected_feature ? doc::find_feature(*part, *app.selected_feature) : nullptr;
}

std::vector<std::size_t> picked(const AppState& app, std::uint32_t kind, std::size_t below) {
  std::vector<std::size_t> out;
  for (const render::ModelPick& pick : app.viewport.selection.picks)
    if (pick.kind == kind && pick.index < below) out.push_back(pick.index);
  return out;
}

}  // namespace

ConstructionClass construction_class(const doc::Feature& feature) {
  const auto* c = std::get_if<doc::feature_kind::Construction>(&feature.kind);
  if (!c) return ConstructionClass::None;
  // An external construction is classed by the geometry it holds, so it has to be handled before
  // the index ranges below, which go by the variant's own position.
  if (const auto* e = std::get_if<doc::construction::External>(&c->value)) {
    switch (e->value.geometry.index()) {
      case 0: return ConstructionClass::Plane;
      case 1: return ConstructionClass::Axis;
      default: return ConstructionClass::Point;
    }
  }
  // Tested before the ranges, which have no result for a frame and would class it as a plane, an
  // axis or a point.
  if (std::holds_alternative<doc::construction::CoordinateSystem>(c->value)) return ConstructionClass::Frame;
  // The variants run planes (0-7), axes (8-12), then points.
  const std::size_t i = c->value.index();
  // Index 7 is still a plane, 8 the first axis and 13 the first point. A variant inserted into the
  // list moves these bounds without any compile error, so they must be changed together.
  return i <= 7 ? ConstructionClass::Plane : i <= 12 ? ConstructionClass::Axis : ConstructionClass::Point;
}

bool model_evaluated(const AppState& app) { return topology_of(app) != nullptr; }

PickSummary selection_summary(const AppState& app) {
  PickSummary s;
  if (const doc::Feature* f = selected_feature_record(app)) {
    s.tree_feature = f->id;
    s.tree_class = construction_class(*f);
  }
  // The points, sketch lines and curves picked in the view, in pick order.
  for (const ElementRef& pick : view_reference_picks(app)) {
    if (const auto* point = std::get_if<element_ref::Point>(&pick)) {
      // Points and axes are kept once each, at their first pick.
      if (std::ranges::find(s.points, point->value) == s.points.end()) s.points.push_back(point->value);
    } else if (const auto* axis = std::get_if<element_ref::Axis>(&pick)) {
      if (std::ranges::find(s.axes, axis->value) == s.axes.end()) s.axes.push_back(axis->value);
    }
    // Tried for every pick, so one that is already listed as an axis can also give a path. Paths
    // are not checked for repeats.
    if (std::optional<doc::PathRef> path = path_ref_of_pick(pick)) s.paths.push_back(std::move(*path));
  }
  const features::BodyTopology* t = topology_of(app);
  // What needs no topology is filled in by now, so the tree feature and the view's reference picks
  // are returned even without an evaluated model.
  if (!t) return s;
  for (std::size_t i : picked(app, render::kFacePick, t->faces.size())) {
    auto ref = features::face_ref_of(*t, i);
    // A face without a reference is missing from the complete list too, so positions in faces need
    // not match positions among the picks.
    if (!ref) continue;
    // The cases copy the reference because the move into faces comes last; moving it earlier would
    // leave a moved-from reference for that list.
    switch (features::surface_kind(t->faces[i])) {
      case features::SurfaceKind::Plane: s.planar_faces.push_back(*ref); break;
      case features::SurfaceKind::Cylinder:
      case features::SurfaceKind::Cone: s.axial_faces.push_back(*ref); break;
      case features::SurfaceKind::Sphere: s.central_faces.push_back(*ref); break;
      // A torus has both an axis and a centre, so one picked torus adds an entry to axial_faces,
      // central_faces and faces.
      case features::SurfaceKind::Torus:
        s.axial_faces.push_back(*ref);
        s.central_faces.push_back(*ref);
        break;
      case features::SurfaceKind::Other: break;
    }
    s.faces.push_back(std::move(*ref));
  }
  for (std::size_t i : picked(app, render::kEdgePick, t->edges.size())) {
    auto ref = features::edge_ref_of(*t, i);
    if (!ref) continue;
    // Copied before the move below, for the same reason as with the faces.
    if (t->edges[i].circle) s.circular_edges.push_back(*ref);
    s.edges.push_back(std::move(*ref));
  }
  return s;
}

std::optional<doc::FeatureId> selected_sketch3d(const AppState& app) {
  const doc::Feature* f = selected_feature_record(app);
  if (!f || !std::holds_alternative<doc::feature_kind::Sketch3d>(f->kind)) return std::nullopt;
  return f->id;
}

std::optional<doc::FeatureId> selected_construction(const AppState& app, ConstructionClass wanted) {
  const doc::Feature* f = selected_feature_record(app);
  if (!f || construction_class(*f) != wanted) return std::nullopt;
  return f->id;
}

std::optional<doc::PlaneRef> selected_plane_ref(const AppState& app) {
  // A base plane chosen in the tree wins over everything else, even when planar faces are picked
  // in the view.
  if (app.commands.sketch_plane) return doc::plane_ref::Base{*app.commands.sketch_plane};
  if (auto id = selected_construction(app, ConstructionClass::Plane)) return doc::plane_ref::Datum{*id};
  const PickSummary s = selection_summary(app);
  if (!s.planar_faces.empty()) return doc::plane_ref::Face{s.planar_faces.front()};
  return std::nullopt;
}

std::optional<doc::AxisRef> selected_axis_ref(const AppState& app) {
  if (auto id = selected_construction(app, ConstructionClass::Axis)) return doc::axis_ref::Datum{*id};
  const PickSummary s = selection_summary(app);
  // Axes picked directly in the view come before faces and edges, whatever the order of picking.
  if (!s.axes.empty()) return s.axes.front();
  if (!s.axial_faces.empty()) return doc::axis_ref::Face{s.axial_faces.front()};
  if (const features::BodyTopology* t = topology_of(app)) {
    // The edges are passed on in pick order, which is what makes the first suitable pick win.
    const std::vector<std::size_t> edges = picked(app, render::kEdgePick, t->edges.size());
    if (auto edge = features::first_axis_edge_ref(*t, edges)) return doc::axis_ref::Edge{std::move(*edge)};
  }
  return std::nullopt;
}

std::optional<doc::PathRef> feature_curve_chain(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, id) : nullptr;
  if (!f) return std::nullopt;
  std::vector<std::string> names;
  if (const auto* s3 = std::get_if<doc::feature_kind::Sketch3d>(&f->kind)) {
    // Names use the position in the full curve list, construction curves counted: if curve 1 of
    // three is construction, the names are C0 and C2.
    for (std::size_t i = 0; i < s3->value.curves.size(); ++i)
      if (!s3->value.curves[i].construction) names.push_back("C" + std::to_string(i));
  } else if (const auto* s = std::get_if<doc::feature_kind::Sketch>(&f->kind)) {
    // The names do not depend on where the sketch lies.
    if (auto regions = features::closed_regions(s->value.sketch, features::SketchFrame{}, true))
      names = features::profile_curve_names(*regions);
    // Reached with no names when the sketch has no closed regions; its open chains then supply
    // them.
    if (names.empty())
      for (const auto& chain : features::chain_profile_curves(s->value.sketch, false))
        for (const auto& curve : chain) names.push_back(curve.name);
  } else {
    return std::nullopt;
  }
  // An empty name list must not get out as a path, because feature_profiles uses an empty list to
  // mean a whole 3D sketch.
  if (names.empty()) return std::nullopt;
  return doc::path_ref::Sketch{id, std::move(names)};
}

std::optional<doc::PathRef> feature_profiles(const AppState& app, doc::FeatureId id) {
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = part ? doc::find_feature(*part, id) : nullptr;
  if (!f) return std::nullopt;
  // The empty list stands for the whole sketch, so unlike feature_curve_chain this does not look
  // at the curves or leave out construction ones.
  if (std::holds_alternative<doc::feature_kind::Sketch3d>(f->kind)) return doc::path_ref::Sketch{id, {}};
  const auto* stored = std::get_if<doc::feature_kind::Sketch>(&f->kind);
  // The sketch as the last rebuild solved it (a linked sketch as it followed the model); none before.
  if (!stored || !app.evaluation || !app.evaluation->sketch_frames.contains(id)) return std::nullopt;
  // Starts from the stored sketch and switches to the linked form if the evaluation holds one. The
  // pointer is borrowed, and used only within this call.
  const sketch::Sketch* solved = &stored->value.sketch;
  if (const auto linked = app.evaluation->linked_sketches.find(id);
      linked != app.evaluation->linked_sketches.end() && linked->second)
    solved = &linked->second->sketch;
  // Several chained curves may carry the same name; the first occurrence sets its place in the
  // path.
  std::vector<std::string> keys;
  for (const auto& chain : features::chain_profile_curves(*solved, false))
    for (const auto& curve : chain)
      if (std::ranges::find(keys, curve.name) == keys.end()) keys.push_back(curve.name);
  if (keys.empty()) return std::nullopt;
  return doc::path_ref::Sketch{id, std::move(keys)};
}

}  // namespace vx::app
