/*
 * Builds the starting record of each surface tool from the selection, with default distances,
 * angles and tolerances, and answers the questions about picked faces that this takes.
 * surface_from_selection runs in two stages: tools that can start without sheets are handled
 * first, and the rest give nothing unless the evaluation holds surfaces. faces_at_feature splits
 * the picked faces into solid and sheet ones, either on the current model or on the state an
 * earlier feature worked on. Missing inputs are mostly left as empty ids or lists in the record,
 * so a returned record is not necessarily complete.
 */
#include "app/selection/surface_from_selection.hpp"

#include <algorithm>

#include "app/selection/feature_from_selection.hpp"
#include "app/selection/picked_indices.hpp"
#include "app/selection/selection.hpp"
#include "app/selection/selection_refs.hpp"
#include "features/evaluate.hpp"
#include "features/modify/queries.hpp"
#include "features/topology.hpp"

namespace vx::app {
namespace {

namespace so = doc::surface_op;
using T = doc::SurfaceTool;

// Sheets and solids are tested separately, since an evaluation may hold either one without the
// other.
bool holds_sheets(const AppState& app) { return app.evaluation && app.evaluation->surfaces; }
bool holds_solids(const AppState& app) { return app.evaluation && app.evaluation->model; }

// The sheet faces, less the face that serves as the plane.
std::vector<doc::FaceRef> sheet_faces_besides(const AppState& app, const doc::PlaneRef& plane) {
  std::vector<doc::FaceRef> faces = faces_at_feature(app).sheet;
  // Only a plane taken from a face can clash with the list. With planar sheet faces A and B
  // picked, A becomes the plane and B alone is left to work on; with a base or construction plane
  // both stay.
  if (const auto* face = std::get_if<doc::plane_ref::Face>(&plane))
    std::erase_if(faces, [&](const doc::FaceRef& f) { return f == face->value; });
  return faces;
}

doc::feature_kind::Surface surface(doc::SurfaceOp op) { return doc::feature_kind::Surface{std::move(op)}; }

}  // namespace

// None leaves the choice to the caller; the tools below put an empty construction reference in its
// place.
std::optional<doc::PlaneRef> default_feature_plane(const AppState& app) {
  if (app.commands.sketch_plane) return doc::plane_ref::Base{*app.commands.sketch_plane};
  if (auto id = selected_construction(app, ConstructionClass::Plane)) return doc::plane_ref::Datum{*id};
  const PickSummary s = selection_summary(app);
  if (!s.planar_faces.empty()) return doc::plane_ref::Face{s.planar_faces.front()};
  return std::nullopt;
}

std::optional<doc::BodyId> selected_face_body(const AppState& app) {
  // A body selected as such wins over whatever faces are picked.
  if (app.selected_body) return app.selected_body;
  if (!app.evaluation) return std::nullopt;
  const features::PartEvaluation& e = *app.evaluation;
  for (const render::ModelPick& pick : app.viewport.selection.picks) {
    if (pick.kind != render::kFacePick) continue;
    // The bodies and their face ranges are parallel lists, walked up to the shorter one. Ranges
    // exclude their end: with 0 to 6 and 6 to 10, face 6 belongs to the second body.
    for (std::size_t b = 0; b < e.bodies.size() && b < e.body_face_ranges.size(); ++b) {
      const auto [first, end] = e.body_face_ranges[b];
      if (pick.index >= first && pick.index < end) return e.bodies[b].id;
    }
    // The first face pick decides alone. If no range contains it the answer is none, even if a
    // later pick would match.
    return std::nullopt;
  }
  return std::nullopt;
}

PickedFaces faces_at_feature(const AppState& app, bool at_feature, doc::FeatureId feature) {
  PickedFaces out;
  const features::BodyTopology* t = topology_of(app);
  if (!t) return out;
  // The state the feature works on: faces that only later features make are not there.
  features::FeatureSnapshot before;
  // Points either at the current topology or into the snapshot held by before, which is declared
  // outside the branch so that it outlives the loop below.
  const features::BodyTopology* state = t;
  if (at_feature) {
    const doc::Part* part = active_part_record(app);
    if (!part) return out;
    // The evaluation can be dereferenced here because topology_of has already returned a topology
    // from it.
    before = features::snapshot_at_feature(*app.evaluation, *part, feature);
    if (!before) return out;
    state = &before->topology;
  }
  const std::size_t named = std::min(state->names.size(), state->faces.size());
  // Picks index the current topology, so they are bounded by its faces and not by those of the
  // earlier state.
  for (std::size_t i : picked_face_indices(app.viewport.selection.picks, t->faces.size())) {
    auto ref = features::face_ref_of(*t, i);
    if (!ref) continue;
    std::optional<std::size_t> found;
    // On the current model the pick's index is used as it is. An earlier state numbers its faces
    // independently, so there the face is looked up by name, and nearest_face_with_name settles
    // which of the faces sharing that name is meant.
    if (state == t) found = i;
    else
      for (std::size_t j = 0; j < named && !found; ++j)
        if (state->names[j] == ref->name) found = features::nearest_face_with_name(*state, j, *ref);
    // A face with no counterpart in the earlier state is left out. For the others, solid or sheet
    // is read from that state, while the stored reference is the one made from the current model.
    if (!found || *found >= state->faces.size()) continue;
    (state->faces[*found].solid ? out.solid : out.sheet).push_back(std::move(*ref));
  }
  return out;
}

// Looks at connected groups without a solid face. With sheets {0, 1, 2} and {3, 4}, picking 3 and
// 4 gives true, while 0, 3 and 4 gives false because the first sheet is only partly picked.
bool selection_covers_whole_bodies(const AppState& app) {
  const features::BodyTopology* t = topology_of(app);
  if (!t) return false;
  const std::vector<std::size_t> picked = picked_face_indices(app.viewport.selection.picks, t->faces.size());
  const auto is_picked = [&](std::size_t f) { return std::find(picked.begin(), picked.end(), f) != picked.end(); };
  bool touched = false;
  for (const std::vector<std::size_t>& group : features::connected_face_sets(*t)) {
    const bool sheet = std::none_of(group.begin(), group.end(),
                                    [&](std::size_t f) { return f < t->faces.size() && t->faces[f].solid; });
    // Solid groups and sheets without a picked face have no say in the answer.
    if (!sheet || std::none_of(group.begin(), group.end(), is_picked)) continue;
    if (!std::all_of(group.begin(), group.end(), is_picked)) return false;
    touched = true;
  }
  // Stays false when no sheet was picked at all, so an empty selection does not count as covering
  // whole bodies.
  return touched;
}

std::optional<doc::FeatureKind> surface_from_selection(const AppState& app, doc::SurfaceTool tool) {
  const std::optional<doc::FeatureId> sketch = selected_sketch(app);
  // Wrapped in lambdas so that the selection is resolved just for the tools that use it.
  const auto edges = [&] { return selection_summary(app).edges; };
  const auto faces = [&] { return picked_face_refs(app); };
  switch (tool) {
    case T::Extrude: {
      so::Extrude e;
      e.sketch = sketch.value_or(doc::FeatureId{});
      e.depth = 10.0;
      return surface(e);
    }
    case T::Revolve: {
      so::Revolve r;
      r.sketch = sketch.value_or(doc::FeatureId{});
      r.axis = doc::revolve_axis::SketchY{};
      r.angle = 360.0;
      return surface(r);
    }
    // Both queries read the one selected feature, which is either a sketch or a 3D sketch, so at
    // most one of profile and path is filled in.
    case T::Sweep: {
      so::Sweep s;
      s.profile = sketch.value_or(doc::FeatureId{});
      s.path = selected_sketch3d(app).value_or(doc::FeatureId{});
      return surface(s);
    }
    case T::Loft: {
      so::Loft l;
      l.sections = loft_sections_from_selection(app);
      return surface(l);
    }
    case T::Patch: {
      so::Patch p;
      p.edges = edges();
      // Picked edges take precedence; the sketch is used only when there are none.
      if (sketch && p.edges.empty()) p.sketch = *sketch;
      return surface(p);
    }
    case T::Ruled: return surface(so::Ruled{edges(), 10.0, 0.0, false});
    case T::Offset: return surface(so::Offset{faces(), 5.0});
    case T::Extract: return surface(so::Extract{faces()});
    case T::Untrim: return surface(so::Untrim{faces()});
    case T::Reverse: return surface(so::Reverse{faces()});
    case T::Extend: return surface(so::Extend{faces(), 5.0});
    // Sheet faces alone give the surface form with those faces. A mixed or solid pick gives the
    // body form if there are solids and a body can be determined; otherwise the surface form
    // starts with no faces.
    case T::Unstitch: {
      const PickedFaces picked = faces_at_feature(app);
      if (!picked.sheet.empty() && picked.solid.empty()) return surface(so::UnstitchSurfaces{picked.sheet});
      if (holds_solids(app) && selected_face_body(app)) return surface(so::Unstitch{});
      return surface(so::UnstitchSurfaces{});
    }
    default: break;
  }
  // The remaining tools work on existing sheets, so without any the caller gets none and not a
  // record.
  if (!holds_sheets(app)) return std::nullopt;
  switch (tool) {
    case T::Trim:
      return surface(so::Trim{default_feature_plane(app).value_or(doc::plane_ref::Datum{}), doc::SplitKeep::Above});
    case T::Stitch: {
      so::Stitch s;
      s.tolerance = 0.01;
      s.faces = faces_at_feature(app).sheet;
      return surface(s);
    }
    case T::Split: {
      // The plane is settled first because the face list depends on it.
      const doc::PlaneRef plane = default_feature_plane(app).value_or(doc::plane_ref::Datum{});
      return surface(so::Split{plane, sheet_faces_besides(app, plane)});
    }
    case T::Mirror: {
      const doc::PlaneRef plane = default_feature_plane(app).value_or(doc::plane_ref::Datum{});
      return surface(so::Mirror{plane, sheet_faces_besides(app, plane)});
    }
    // The second value tells whether the picks make up complete sheets, as opposed to some of
    // their faces.
    case T::Remove: return surface(so::Remove{faces_at_feature(app).sheet, selection_covers_whole_bodies(app)});
    case T::ExtendEdge: return surface(so::ExtendEdges{edges(), 5.0});
    default: return std::nullopt;
  }
}

}  // namespace vx::app
