#include "app/sketch3d/sketch3d_session.hpp"

#include <utility>

#include "app/base/status.hpp"
#include "app/edit/open_edit.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_references.hpp"
#include "doc-model/document/document.hpp"

namespace vx::app {
namespace {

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
  if (s.opened != app.edit_openings || s.feature != app.editing_feature) {
    // The model as evaluated up to the sketch: the open step has rolled the history back to it.
    ModelReferences3d refs = gather_model_references(app, *app.editing_feature);
    s = init_sketch3d_edit_state(s, *working, std::move(refs.planes), std::move(refs.point_targets),
                                 std::move(refs.curve_elements), refs.model_size);
    s.opened = app.edit_openings;
    s.feature = app.editing_feature;
    solve_and_report(s);
    *working = s.sketch;
  }
  return &s;
}

void sync_sketch3d_state(AppState& app) {
  doc::Sketch3dFeature* working = working_sketch(app);
  if (!working) return;
  const Sketch3dEditState& s = *app.sketch3d;
  if (*working != s.sketch) *working = s.sketch;
  if (!s.status.empty()) set_status(app.status, s.status, s.status_kind);
}

void finish_sketch3d_edit(AppState& app, bool keep) {
  if (open_sketch3d_state(app)) {
    if (keep) finish_chain(*app.sketch3d);
    sync_sketch3d_state(app);
  }
  close_sketch3d_edit(app, keep);
}

void take_sketch3d_close_request(AppState& app) {
  const CloseRequest request = std::exchange(app.sketch3d->close_request, CloseRequest::None);
  if (request != CloseRequest::None && app.edit_mode == EditMode::Sketch3d)
    finish_sketch3d_edit(app, request == CloseRequest::Keep);
}

}  // namespace vx::app
