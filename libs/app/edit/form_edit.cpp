/*
 * Opens a Form feature in the cage editor and takes its edited cage back on leaving. Entry finds
 * the stored feature, builds its surroundings from the last evaluation (the display mesh less the
 * Form's own faces, and the part's sketches as polylines), fills the editor state and only then
 * marks the feature as being edited. Leaving compares that state with the stored feature and
 * commits a difference. The edited feature's id, the working copy and the edit mode are shared
 * with the other editors and have to be cleared together.
 */
#include "app/edit/form_edit.hpp"

#include <unordered_set>

#include "app/edit/edits.hpp"
#include "app/edit/open_edit.hpp"
#include "app/state/form_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/resolve.hpp"
#include "features/body_rules.hpp"
#include "features/chain_polygon.hpp"
#include "features/evaluate.hpp"
#include "features/profile_chains.hpp"
#include "features/regions.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

// An active index past the part list gives null, which callers test before they use the feature.
const doc::Feature* active_feature(const AppState& app, doc::FeatureId id) {
  const std::size_t i = active_part(app);
  return i < app.document->parts.size() ? doc::find_feature(app.document->parts[i], id) : nullptr;
}

// The names of the faces of the part's view mesh: the merged bodies, then the sheets.
std::vector<std::string> view_face_names(const features::PartEvaluation& evaluation) {
  // A name's position is its face number, which form_context_mesh compares with the mesh's
  // triangle faces. Putting the sheets before the bodies would hide the wrong faces.
  std::vector<std::string> names;
  if (evaluation.model) names = evaluation.model->topology.names;
  if (evaluation.surfaces)
    names.insert(names.end(), evaluation.surfaces->topology.names.begin(), evaluation.surfaces->topology.names.end());
  return names;
}

// Takes a point from plane to model coordinates: on a frame at (0, 0, 5) with the X and Y axes,
// (2, 3) becomes (2, 3, 5).
doc::Vec3 on_plane(const features::SketchFrame& f, features::Point2 p) {
  return {f.origin.x + p.x * f.x_axis.x + p.y * f.y_axis.x, f.origin.y + p.x * f.x_axis.y + p.y * f.y_axis.y,
          f.origin.z + p.x * f.x_axis.z + p.y * f.y_axis.z};
}

SketchPolyline placed(const features::SketchFrame& frame, const std::vector<features::Point2>& points, bool closed) {
  SketchPolyline line;
  line.closed = closed;
  for (const features::Point2& p : points) {
    const doc::Vec3 q = on_plane(frame, p);
    // Skips a point equal to the one before it, so no segment has zero length. The comparison is
    // exact; points that differ by rounding both stay.
    if (line.points.empty() || line.points.back() != q) line.points.push_back(q);
  }
  // A closed outline need not repeat its first point.
  if (closed && line.points.size() > 2 && line.points.back() == line.points.front()) line.points.pop_back();
  return line;
}

}  // namespace

std::vector<ReferenceSketch> form_reference_sketches(const doc::Part& part, const features::PartEvaluation& evaluation) {
  std::vector<ReferenceSketch> out;
  for (const doc::Feature& f : part.features) {
    const auto* stored = std::get_if<doc::feature_kind::Sketch>(&f.kind);
    if (!stored) continue;
    const auto frame_at = evaluation.sketch_frames.find(f.id);
    if (frame_at == evaluation.sketch_frames.end()) continue;
    const features::SketchFrame& frame = frame_at->second;
    const sketch::Sketch* sketch = &stored->value.sketch;
    // A linked sketch is drawn from the copy the evaluation made by following its links, not from
    // the stored geometry.
    if (auto linked = evaluation.linked_sketches.find(f.id); linked != evaluation.linked_sketches.end() && linked->second)
      sketch = &linked->second->sketch;
    ReferenceSketch r;
    r.name = f.name;
    r.feature = f.id;
    r.origin = {frame.origin.x, frame.origin.y, frame.origin.z};
    r.x_axis = {frame.x_axis.x, frame.x_axis.y, frame.x_axis.z};
    r.y_axis = {frame.y_axis.x, frame.y_axis.y, frame.y_axis.z};
    // The normal is the cross product of the x and y axes: (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
    r.normal = {r.x_axis[1] * r.y_axis[2] - r.x_axis[2] * r.y_axis[1], r.x_axis[2] * r.y_axis[0] - r.x_axis[0] * r.y_axis[2],
                r.x_axis[0] * r.y_axis[1] - r.x_axis[1] * r.y_axis[0]};
    // One outline per region: a single polyline over all regions would join them by a stray segment.
    const auto add = [&](const std::vector<features::NamedCurve>& chain) {
      std::vector<features::ProfileCurve> curves;
      for (const features::NamedCurve& c : chain) curves.push_back(c.curve);
      const features::ChainPolygon outline = features::chain_polygon(curves);
      r.polylines.push_back(placed(frame, outline.points, outline.closed));
    };
    // Only the outer loop of a region is added. The chains serve when the search for regions
    // fails, not when it succeeds with an empty list.
    if (auto regions = features::closed_regions(*sketch, frame, false)) {
      for (const features::ProfileRegion& region : regions->regions) add(region.outer);
    } else {
      for (const auto& chain : features::chain_profile_curves(*sketch, false)) add(chain);
    }
    // One point draws nothing; a sketch left with no polyline is dropped as a whole.
    std::erase_if(r.polylines, [](const SketchPolyline& l) { return l.points.size() < 2; });
    if (!r.polylines.empty()) out.push_back(std::move(r));
  }
  return out;
}

tessellate::DisplayMesh form_context_mesh(const tessellate::DisplayMesh& mesh, std::span<const std::string> face_names,
                                          doc::FeatureId id) {
  const std::string tag = "F" + std::to_string(id.value);
  std::unordered_set<std::uint32_t> own;
  // For id 7 the tag is "F7". The size test leaves out a name that is the bare tag, so only names
  // with something after it count as the Form's own faces.
  for (std::size_t f = 0; f < face_names.size(); ++f)
    if (features::face_feature_tag(face_names[f]) == tag && face_names[f].size() > tag.size())
      own.insert(static_cast<std::uint32_t>(f));
  tessellate::DisplayMesh out;
  out.positions = mesh.positions;
  out.normals = mesh.normals;
  out.colors = mesh.colors;
  std::vector<bool> used(mesh.positions.size(), false);
  const auto mark = [&](std::uint32_t v) {
    if (v < used.size()) used[v] = true;
  };
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    // Indices 6 to 8 make triangle 2, whose face is entry 2 of triangle_faces. A triangle without
    // an entry counts as face 0.
    const std::uint32_t face = t / 3 < mesh.triangle_faces.size() ? mesh.triangle_faces[t / 3] : 0;
    if (own.contains(face)) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      out.triangles.push_back(mesh.triangles[t + k]);
      mark(mesh.triangles[t + k]);
    }
    out.triangle_faces.push_back(face);
  }
  // An index past the positions counts as not kept, so a record that holds one is dropped instead
  // of read out of range.
  const auto kept = [&](std::uint32_t v) { return v < used.size() && used[v]; };
  for (const auto& e : mesh.edges)
    if (kept(e[0]) && kept(e[1])) out.edges.push_back(e);
  for (const auto& s : mesh.silhouettes)
    if (kept(s[0]) && kept(s[1]) && kept(s[2]) && kept(s[3])) out.silhouettes.push_back(s);
  return out;
}

void edit_form_feature(AppState& app, doc::FeatureId id) {
  const doc::Feature* stored = active_feature(app, id);
  const auto* form = stored ? std::get_if<doc::feature_kind::Form>(&stored->kind) : nullptr;
  if (!form) return;
  std::shared_ptr<const tessellate::DisplayMesh> context;
  if (app.viewport.mesh && app.evaluation) {
    const std::vector<std::string> names = view_face_names(*app.evaluation);
    // Without names no face can be told to belong to the Form, so no context is passed; the whole
    // mesh would show the Form's old surface behind its cage.
    if (!names.empty())
      context = std::make_shared<const tessellate::DisplayMesh>(form_context_mesh(*app.viewport.mesh, names, id));
  }
  std::vector<ReferenceSketch> sketches;
  // The sketches as the model shows them: dimensions bound to parameters take their values.
  if (app.evaluation) {
    const std::size_t part = active_part(app);
    // When the parameters cannot be resolved, the stored part is used with its last written
    // dimensions. Indexing it is in range because the feature was found in that same part.
    if (auto resolved = doc::resolve_part(*app.document, part))
      sketches = form_reference_sketches(resolved->part, *app.evaluation);
    else
      sketches = form_reference_sketches(app.document->parts[part], *app.evaluation);
  }
  open_form_edit_state(*app.form, form->value.cage, form->value.smoothness, std::move(context), app.viewport.camera,
                       std::move(sketches));
  // Takes a copy of the stored feature. The cage being edited lives in the form state, and that is
  // what close_form_edit reads.
  begin_open_edit(app, EditMode::Form, *stored);
}

void close_form_edit(AppState& app, bool keep) {
  FormEditState& state = *app.form;
  // A drag never outlives the edit it was made in.
  state.drag.reset();
  state.preview_dragging = false;
  state.depth_dragging = false;
  if (app.editing_feature) {
    const doc::FeatureId id = *app.editing_feature;
    // A new Form discarded goes with the step that added it (its cage is written only when kept). Kept,
    // even empty, it stays: leaving to draw a sketch for it keeps it too.
    if (!keep && discard_new_feature(app, id, i18n::ui("Forme abandonnee", "Form discarded"))) {
      // The discard has already cleared the edited id and the mode, so only the working copy is
      // left to empty.
      app.edit_copy->reset();
      return;
    }
    if (keep) {
      const doc::Feature* stored = active_feature(app, id);
      const auto* form = stored ? std::get_if<doc::feature_kind::Form>(&stored->kind) : nullptr;
      // Cage equality is exact: a NaN coordinate never equals itself, so it counts as a change.
      if (form && !(form->value.cage == state.cage && form->value.smoothness == state.smoothness)) {
        // Starts from the stored feature so that everything but cage and smoothness, such as its
        // name, is committed unchanged.
        doc::Feature updated = *stored;
        auto& kind = std::get<doc::feature_kind::Form>(updated.kind).value;
        kind.cage = state.cage;
        kind.smoothness = state.smoothness;
        commit_feature_edit(app, updated, false);
      }
    }
    if (app.selected_feature == id) app.selected_feature.reset();
  }
  app.editing_feature.reset();
  app.edit_copy->reset();
  app.edit_mode = EditMode::Part;
}

}  // namespace vx::app
