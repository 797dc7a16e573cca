/*
 * Turns the view's picks, each a kind and an index into the evaluated topology's lists, into the
 * face and edge references that features store, and builds the screen overlay of an open cut
 * dialog. The reference queries share one path: topology_of gives the lists, picked_indices checks
 * the picks against their lengths, and the features library makes a reference from each index that
 * is left. Records of the part come through active_part_record instead. The pointers handed out
 * are borrowed from the evaluation or the document, so they must not be kept across a rebuild or
 * an edit.
 */
#include "app/selection/selection.hpp"

#include <algorithm>
#include <cmath>

#include "app/selection/picked_indices.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "render/camera_ops.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

const features::BodyTopology* topology_of(const AppState& app) {
  if (!app.evaluation || !app.evaluation->snapshot) return nullptr;
  return &app.evaluation->snapshot->topology;
}

const doc::Part* active_part_record(const AppState& app) {
  const std::size_t i = active_part(app);
  return i < app.document->parts.size() ? &app.document->parts[i] : nullptr;
}

namespace {

// Accepts null, so the result of a failed feature lookup can be passed straight in.
bool is_cut(const doc::Feature* f) {
  const auto* extrude = f ? std::get_if<doc::feature_kind::Extrude>(&f->kind) : nullptr;
  return extrude && extrude->value.op == doc::BooleanOp::Difference;
}

// Adding 0.5 before the floor rounds to the nearest step: 255 gives 56.1 and so 56, 200 gives 44.
std::uint8_t scaled(std::uint8_t c) {
  return static_cast<std::uint8_t>(std::clamp(std::floor(c * 0.22 + 0.5), 0.0, 255.0));
}

}  // namespace

namespace {

// The bound is the length of the current list, so a pick that points past its end is dropped
// before it is used as an index: with a count of 6, index 5 stays and index 6 goes.
std::vector<std::size_t> picked_indices(std::span<const tessellate::ModelPick> picks, std::uint32_t kind,
                                        std::size_t count) {
  std::vector<std::size_t> out;
  for (const tessellate::ModelPick& pick : picks)
    if (pick.kind == kind && pick.index < count) out.push_back(pick.index);
  return out;
}

}  // namespace

std::vector<std::size_t> picked_face_indices(std::span<const tessellate::ModelPick> picks, std::size_t face_count) {
  return picked_indices(picks, tessellate::kFacePick, face_count);
}

std::vector<std::size_t> picked_edge_indices(std::span<const tessellate::ModelPick> picks, std::size_t edge_count) {
  return picked_indices(picks, tessellate::kEdgePick, edge_count);
}

std::vector<doc::EdgeRef> selected_edge_refs(const AppState& app) {
  std::vector<doc::EdgeRef> refs;
  const features::BodyTopology* t = topology_of(app);
  if (!t) return refs;
  const auto& picks = app.viewport.selection.picks;
  // Picked edges come first, then the edges around the picked faces in topology order. With edge 4
  // picked and a face bounded by edges 3, 4 and 7, the list becomes 4, 3, 7.
  std::vector<std::size_t> indices = picked_edge_indices(picks, t->edges.size());
  for (const std::size_t face : picked_face_indices(picks, t->faces.size())) {
    for (std::size_t e = 0; e < t->edges.size(); ++e) {
      const features::TopologyEdge& edge = t->edges[e];
      const bool adjoins = edge.face_a == face || edge.face_b == face;
      // Searching the list built so far keeps an edge between two picked faces from being added
      // twice. Degenerate edges are left out at this step, but an edge picked directly is not
      // tested for it.
      if (!adjoins || edge.degenerate || std::find(indices.begin(), indices.end(), e) != indices.end()) continue;
      indices.push_back(e);
    }
  }
  for (std::size_t index : indices) {
    // An index that yields no reference is dropped, so the result can be shorter than the index
    // list.
    if (auto ref = features::edge_ref_of(*t, index)) refs.push_back(std::move(*ref));
  }
  return refs;
}

std::vector<doc::FaceRef> picked_face_refs(const AppState& app) {
  std::vector<doc::FaceRef> refs;
  const features::BodyTopology* t = topology_of(app);
  if (!t) return refs;
  for (const std::size_t face : picked_face_indices(app.viewport.selection.picks, t->faces.size()))
    if (auto ref = features::face_ref_of(*t, face)) refs.push_back(std::move(*ref));
  return refs;
}

std::optional<doc::FaceRef> selected_planar_face(const AppState& app) {
  const features::BodyTopology* t = topology_of(app);
  if (!t) return std::nullopt;
  // The first planar pick decides: when it yields no reference the answer is empty, and later
  // picks are not tried.
  for (const std::size_t face : picked_face_indices(app.viewport.selection.picks, std::min(t->names.size(), t->faces.size())))
    if (features::surface_kind(t->faces[face]) == features::SurfaceKind::Plane) return features::face_ref_of(*t, face);
  return std::nullopt;
}

std::optional<doc::FeatureId> selected_sketch(const AppState& app) {
  const doc::Part* part = active_part_record(app);
  if (!app.selected_feature || !part) return std::nullopt;
  const doc::Feature* f = doc::find_feature(*part, *app.selected_feature);
  if (!f || !std::holds_alternative<doc::feature_kind::Sketch>(f->kind)) return std::nullopt;
  return f->id;
}

const doc::SketchFeature* displayed_sketch(const AppState& app, const doc::Feature& feature) {
  const auto* sketch = std::get_if<doc::feature_kind::Sketch>(&feature.kind);
  if (!sketch) return nullptr;
  if (app.evaluation) {
    // A linked entry that holds null counts as absent, and the feature's own record is used.
    const auto it = app.evaluation->linked_sketches.find(feature.id);
    if (it != app.evaluation->linked_sketches.end() && it->second) return it->second.get();
  }
  return &sketch->value;
}

std::string active_document_name(const AppState& app) {
  if (app.edit_mode == EditMode::Assembly) {
    if (app.active_assembly < app.document->assemblies.size())
      return app.document->assemblies[app.active_assembly].name;
    return "assemblage";
  }
  const doc::Part* part = active_part_record(app);
  return part ? part->name : std::string();
}

ShapeList cut_preview_shapes(const AppState& app, Rgba danger) {
  ShapeList shapes;
  // The dialog's feature must also be the selected one, so selecting another feature hides the
  // overlay while the dialog stays open.
  if (!app.dialog->feature || app.selected_feature != app.dialog->feature || app.edit_mode != EditMode::Part)
    return shapes;
  const doc::Part* part = active_part_record(app);
  if (!part || !is_cut(doc::find_feature(*part, *app.dialog->feature))) return shapes;
  // The preview carries the id of the feature it was made for; one that belongs to another feature
  // is not drawn.
  if (app.cut_preview.feature != app.dialog->feature->value || !app.cut_preview.geometry) return shapes;
  const tessellate::DisplayMesh& mesh = *app.cut_preview.geometry;

  // Column-major view-projection of the part view's camera over the rectangle the view last took; y grows
  // downwards on the screen.
  const render::ScreenRect& r = app.viewport.rect;
  // Raising the height to at least 1 keeps the aspect ratio finite for a view that has no height
  // yet.
  const render::Matrix4f m = render::projection_matrix(app.viewport.camera, r.width / std::max(r.height, 1.0f));
  // One entry per mesh position, left empty when the point cannot be projected, so the mesh's own
  // indices address this list unchanged.
  std::vector<std::optional<ScreenPoint>> projected;
  projected.reserve(mesh.positions.size());
  for (const auto& p : mesh.positions) {
    const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    // The negated comparison also rejects a w that is not a number. A w near zero or below would
    // make the division that follows meaningless.
    if (!(w > 1e-6f) || !std::isfinite(x) || !std::isfinite(y)) {
      projected.emplace_back();
      continue;
    }
    // Maps -1..1 onto the rectangle, with y flipped. For r.x = 100 and a width of 800, x / w = 0.5
    // lands at 100 + 1.5 * 0.5 * 800 = 700.
    projected.push_back(ScreenPoint{r.x + (x / w + 1.0f) * 0.5f * r.width, r.y + (1.0f - y / w) * 0.5f * r.height});
  }
  const auto usable = [&](std::uint32_t i) { return i < projected.size() && projected[i]; };

  FilledMesh fill;
  fill.color = {scaled(danger[0]), scaled(danger[1]), scaled(danger[2]), scaled(danger[3])};
  // Points that failed to project get a placeholder to keep the numbering; no triangle refers to
  // them, because usable rejects their indices.
  for (const auto& p : projected) fill.points.push_back(p.value_or(ScreenPoint{}));
  // Testing t + 2 ignores an incomplete triple at the end of the list.
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (!usable(a) || !usable(b) || !usable(c)) continue;
    fill.triangles.insert(fill.triangles.end(), {a, b, c});
  }
  if (!fill.triangles.empty()) shapes.meshes.push_back(std::move(fill));
  for (const auto& e : mesh.edges) {
    if (!usable(e[0]) || !usable(e[1])) continue;
    shapes.lines.push_back({*projected[e[0]], *projected[e[1]], 1.5f, danger});
  }
  return shapes;
}

}  // namespace vx::app
