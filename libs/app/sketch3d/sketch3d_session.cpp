/*
 * Connects the application's open edit to the 3D sketch record: it fills the record on the first
 * call after an opening, copies its sketch back into the editor's copy, and serves the per-frame
 * requests. Two sketches are kept in step, the record's, which the tools change, and the editor's
 * copy, which a close reads. Code that changes the record has to sync afterwards, or the copy
 * falls behind. Link curves are computed here too, since they need the evaluated part as well as
 * the record.
 */
#include "app/sketch3d/sketch3d_session.hpp"

#include <algorithm>
#include <array>
#include <vector>
#include <utility>

#include "app/base/status.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/edit/open_edit.hpp"
#include "app/rebuild/rebuild.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "app/sketch3d/sketch3d_references.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/modify/queries.hpp"
#include "features/sketch3d/part_link_model.hpp"
#include "pennox/i18n/text.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {
namespace {

// Gives the sketch inside the editor's copy, or null unless the mode, the edited feature's id and
// the feature's kind all agree. The id test matters because the copy could otherwise belong to
// another feature than the one being edited.
doc::Sketch3dFeature* working_sketch(AppState& app) {
  if (app.edit_mode != EditMode::Sketch3d || !app.editing_feature || !app.edit_copy->has_value()) return nullptr;
  doc::Feature& copy = **app.edit_copy;
  if (copy.id != *app.editing_feature) return nullptr;
  auto* kind = std::get_if<doc::feature_kind::Sketch3d>(&copy.kind);
  return kind ? &kind->value : nullptr;
}

}  // namespace

Sketch3dEditState* open_sketch3d_state(AppState& app) {
  doc::Sketch3dFeature* working = working_sketch(app);
  if (!working) return nullptr;
  Sketch3dEditState& s = *app.sketch3d;
  // Both the opening count and the feature must match; reopening the same sketch raises the count
  // and so sets the record up afresh.
  if (s.opened != app.edit_openings || s.feature != app.editing_feature) {
    // Points start where the evaluation solved them: an anchored point follows model geometry that moved
    // since the sketch was stored, instead of being pinned back at its stored place.
    if (const features::PartEvaluation* evaluation = app.evaluation.get()) {
      const auto solved = evaluation->sketches3d.find(*app.editing_feature);
      if (solved != evaluation->sketches3d.end() && solved->second) {
        // The copy and the evaluated sketch may differ in point count, so only the indices they
        // share take the solved positions.
        const std::size_t n = std::min(working->points.size(), solved->second->points.size());
        for (std::size_t i = 0; i < n; ++i) {
          const features::Point3& p = solved->second->points[i];
          working->points[i].position = {p.x, p.y, p.z};
        }
      }
    }
    // The model as evaluated up to the sketch: the open step has rolled the history back to it.
    ModelReferences3d refs = gather_model_references(app, *app.editing_feature);
    // The base planes lead the model's construction planes, whatever the model: squares in the view and
    // choices of the plane pick like them.
    std::vector<PlaneChoice> planes;
    for (const doc::BasePlane base : {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ})
      planes.push_back(base_plane_choice(base));
    planes.insert(planes.end(), refs.planes.begin(), refs.planes.end());
    // This assignment replaces the whole record, so the face lists and the opening stamp have to
    // be set after it. Without the stamp the next call would set everything up again and drop the
    // edits made since.
    s = init_sketch3d_edit_state(s, *working, app.viewport.camera, std::move(planes), std::move(refs.point_targets),
                                 std::move(refs.curve_elements), refs.model_size);
    s.face_names = std::move(refs.face_names);
    s.face_hints = std::move(refs.face_hints);
    s.face_planes = std::move(refs.face_planes);
    s.opened = app.edit_openings;
    s.feature = app.editing_feature;
    // Solving can move points, so the copy is written only after it and starts out equal to the
    // record.
    solve_and_report(s);
    *working = s.sketch;
  }
  return &s;
}

std::optional<std::string_view> sketch3d_view_command(AppState& app, const ViewCommand& command) {
  Sketch3dEditState* s = open_sketch3d_state(app);
  if (!s) return std::nullopt;
  std::vector<std::array<float, 3>> shown;
  if (app.viewport.mesh) shown = app.viewport.mesh->positions;
  for (const doc::Point3d& p : s->sketch.points)
    shown.push_back({static_cast<float>(p.position[0]), static_cast<float>(p.position[1]), static_cast<float>(p.position[2])});
  return apply_view_command(s->camera, shown, command);
}

// Writes the record as it stands and does not check which opening it belongs to, so
// `open_sketch3d_state` must have run for the current opening first. An empty status leaves the
// application's status line alone.
void sync_sketch3d_state(AppState& app) {
  doc::Sketch3dFeature* working = working_sketch(app);
  if (!working) return;
  const Sketch3dEditState& s = *app.sketch3d;
  if (*working != s.sketch) *working = s.sketch;
  if (!s.status.empty()) set_status(app.status, s.status, s.status_kind);
}

void finish_sketch3d_chain(AppState& app) {
  // Setting the record up first ensures that the chain being ended belongs to this opening.
  if (!open_sketch3d_state(app)) return;
  finish_chain(*app.sketch3d);
  sync_sketch3d_state(app);
}

void sketch3d_link_step(AppState& app) {
  if (app.edit_mode != EditMode::Sketch3d) return;
  Sketch3dEditState& s = *app.sketch3d;
  if (!s.link_preview_dirty) return;
  const std::optional<doc::LinkOp3d> op = s.link_window ? link_request(*s.link_window) : std::nullopt;
  if (!op) {
    s.link_preview_dirty = false;
    return;
  }
  // The model the link reads is being replaced: it is computed once the rebuild has ended.
  if (app.part_state->running() || app.assembly->assembly_job.has_value()) {
    // The dirty flag stays set on this path, so the next frame tries again.
    set_sketch_status(s, i18n::ui("Reconstruction en cours : calcul au prochain instant", "Rebuild in progress: computed in a moment"),
                      StatusKind::Neutral);
    sync_sketch3d_state(app);
    return;
  }
  // Cleared before the outcome is known: a link that fails is reported once and waits for the flag
  // to be set again, instead of being recomputed every frame.
  s.link_preview_dirty = false;
  const features::PartEvaluation* evaluation = app.evaluation.get();
  if (!evaluation || app.document->parts.empty()) {
    set_sketch_status(s, i18n::ui("piece non evaluee", "part not evaluated"), StatusKind::Warn);
  } else if (!app.editing_feature) {
    set_sketch_status(s, i18n::ui("aucune esquisse editee", "no sketch being edited"), StatusKind::Warn);
  } else {
    const doc::Part& part = app.document->parts[std::min(active_part(app), app.document->parts.size() - 1)];
    const features::FeatureSnapshot snapshot = features::snapshot_at_feature(*evaluation, part, *app.editing_feature);
    // The reference context holds plain pointers into the evaluation, the part and the local
    // snapshot, so all of them have to outlive the evaluation of the link below. A null snapshot
    // passes a null topology.
    const features::ReferenceContext references{&evaluation->construction, snapshot ? &snapshot->topology : nullptr,
                                                &part, &evaluation->sketch_frames, &evaluation->sketches3d};
    const features::PartLinkModel model(references, snapshot.get());
    auto curves = features::evaluate_link(s.sketch, *op, model);
    if (curves) finish_link_job(s, op, *curves);
    else set_sketch_status(s, curves.error().text, StatusKind::Warn);
  }
  sync_sketch3d_state(app);
}

void sketch3d_frame_requests(AppState& app) {
  // The link step runs first, so curves it computes reach the editor's copy before a keeping close
  // reads it.
  sketch3d_link_step(app);
  take_sketch3d_close_request(app);
}

void take_sketch3d_close_request(AppState& app) {
  // The request is taken out whatever the mode is, so one left over from outside the sketch mode
  // cannot close a later edit.
  const CloseRequest request = std::exchange(app.sketch3d->close_request, CloseRequest::None);
  if (request != CloseRequest::None && app.edit_mode == EditMode::Sketch3d)
    close_sketch3d_edit(app, request == CloseRequest::Keep);
}

}  // namespace vx::app
