/*
 * Turns a pointer position over the part view into a construction point on a model face, and into
 * the marker that follows the pointer before the click. Both click handlers and the hover cast the
 * pointer through the same face lookup, so the marker names the face a click there would take. The
 * handlers then copy the stored feature or part, change the copy and hand it to the edit or
 * journal functions; the document is not written directly. Their result tells the caller whether
 * the click was used up, which can be so even when no change was recorded.
 */
#include "app/interaction/face_points.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "app/dialogs/dialog_picks.hpp"
#include "app/dialogs/point_placement.hpp"
#include "app/edit/edits.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/edit/undo_steps.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/reference_picks.hpp"
#include "app/state/app_state.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/document.hpp"
#include "features/construction/face_point.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"

namespace vx::app {

namespace {

// The open dialog's point on a face, as stored.
const doc::Feature* face_point_dialog(const AppState& app) {
  // The result points into the live document, so it must be copied or finished with before an edit
  // is committed.
  if (!feature_dialog_active(app) || !app.dialog->feature) return nullptr;
  const std::size_t index = active_part(app);
  if (index >= app.document->parts.size()) return nullptr;
  const doc::Feature* f = doc::find_feature(app.document->parts[index], *app.dialog->feature);
  const auto* c = f ? std::get_if<doc::feature_kind::Construction>(&f->kind) : nullptr;
  return c && std::holds_alternative<doc::construction::FacePoint>(c->value) ? f : nullptr;
}

}  // namespace

// The face index found by the mesh pick is looked up in the topology of the current evaluation,
// which is why the mesh and a snapshot must both exist.
std::optional<FaceHit> face_under_pointer(const AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer) {
  if (!std::isfinite(pointer[0]) || !std::isfinite(pointer[1]) || !app.viewport.mesh || !app.evaluation ||
      !app.evaluation->snapshot)
    return std::nullopt;
  const render::MeshHit hit = render::pick_at(app.viewport, app.viewport.camera, rect, pointer);
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  // The index is checked against both lists: the callers index `faces` with it again without a
  // check.
  if (!hit.found || hit.face >= t.names.size() || hit.face >= t.faces.size()) return std::nullopt;
  return FaceHit{hit.face, t.names[hit.face], {hit.point[0], hit.point[1], hit.point[2]}};
}

bool place_face_point_click(AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer) {
  const doc::Feature* stored = face_point_dialog(app);
  if (!stored) return false;
  const auto hit = face_under_pointer(app, rect, pointer);
  if (!hit) return false;
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  auto face = features::face_ref_of(t, hit->face);
  if (!face) return false;
  // Work on a copy, so that the stored point stays as it was for the comparison below and until
  // the edit is committed.
  doc::Feature placed = *stored;
  auto& point = std::get<doc::construction::FacePoint>(std::get<doc::feature_kind::Construction>(placed.kind).value);
  point.face = std::move(*face);
  point.at = {hit->at[0], hit->at[1], hit->at[2]};
  // Later moves of the face carry the point from where its reference point stands now.
  const features::Point3 anchor = features::face_point_anchor(t.faces[hit->face]);
  point.anchor = {anchor.x, anchor.y, anchor.z};
  const auto& before = std::get<doc::construction::FacePoint>(std::get<doc::feature_kind::Construction>(stored->kind).value);
  // An empty face name marks a point not placed yet. The first click therefore fills that point
  // even when each click is to add one; only later clicks branch off a new point.
  if (before.face.name.empty() || !app.interaction->repeat_face_points) {
    commit_feature_edit(app, placed, true);
    return true;
  }
  // A point already placed stays: the click adds another, which the open dialog edits from now on. The
  // dialog keeps its mark, so that its cross takes every point placed since it opened.
  placed.name = doc::unique_feature_name(app.document->parts[active_part(app)], doc::default_feature_name(placed.kind));
  // The copy must not keep the id of the point it came from; the id it gets is the one
  // insert_feature returns.
  placed.id = doc::FeatureId{0};
  const std::optional<doc::FeatureId> added = insert_feature(app, std::move(placed));
  // Nothing was added, so the dialog stays on its former point, but the click still counts as
  // taken.
  if (!added) return true;
  // The open dialog goes on with the new point under its own mark.
  app.dialog->just_added.reset();
  app.dialog->feature = *added;
  app.dialog->is_new = true;
  app.dialog->baseline = PickBaseline{*added, app.viewport.selection.picks, app.interaction->reference_picks};
  return true;
}

// Checks everything that can turn the click down first, then builds the whole change in a copy of
// the part, so that the new point and the hole's reference to it arrive together or not at all.
bool place_hole_face_click(AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer) {
  if (!feature_dialog_active(app) || !app.dialog->feature || app.selected_feature != app.dialog->feature) return false;
  const std::size_t index = active_part(app);
  if (index >= app.document->parts.size()) return false;
  const doc::Part& part = app.document->parts[index];
  const doc::Index at = doc::feature_position(part, *app.dialog->feature);
  // A position at or past the end means the feature is not in this part.
  if (at >= part.features.size() || !std::holds_alternative<doc::feature_kind::Hole>(part.features[at].kind))
    return false;
  // A vertex of the model under the pointer is a point the dialog takes as it is; a click beside an edge
  // drills into the face it lands on, never along the edge.
  if (const auto under = reference_under_pointer(app, rect, pointer))
    if (const auto* point = std::get_if<element_ref::Point>(&*under);
        point && (std::holds_alternative<doc::point_ref::Start>(point->value) ||
                  std::holds_alternative<doc::point_ref::End>(point->value)))
      return false;
  const auto hit = face_under_pointer(app, rect, pointer);
  if (!hit) return false;
  const features::BodyTopology& t = app.evaluation->snapshot->topology;
  auto face = features::face_ref_of(t, hit->face);
  if (!face) return false;
  // Copied now because the face is moved into the point below, and the undo label still needs its
  // name.
  const std::string face_name = face->name;
  doc::construction::FacePoint point;
  point.face = std::move(*face);
  point.at = {hit->at[0], hit->at[1], hit->at[2]};
  // Later moves of the face carry the point from where its reference point stands now.
  const features::Point3 anchor = features::face_reference_point(t.faces[hit->face]);
  point.anchor = {anchor.x, anchor.y, anchor.z};

  doc::Part after = part;
  std::uint32_t id = std::max<std::uint32_t>(after.next_id, 1);
  // The new id lies above both the counter and each id in use. With next_id 5 and a highest
  // feature id of 7, the point gets 8 and next_id becomes 9. Starting from at least 1 keeps 0 from
  // being given out.
  for (const doc::Feature& f : after.features) id = std::max(id, f.id.value + 1);
  doc::FeatureKind kind = doc::feature_kind::Construction{doc::Construction{std::move(point)}};
  std::string name = doc::unique_feature_name(after, doc::default_feature_name(kind));
  // The point takes the hole's index and pushes the hole one further: a hole at 3 moves to 4,
  // behind the point it refers to. The reference to the hole is taken only afterwards, as the
  // insertion may move the elements.
  after.features.insert(after.features.begin() + static_cast<std::ptrdiff_t>(at),
                        doc::Feature{doc::FeatureId{id}, std::move(name), false, std::move(kind), std::nullopt});
  after.next_id = id + 1;
  doc::Feature& hole = after.features[at + 1];
  // Made in place, as a whole point reference moved in reads to g++ 12 at -O3 as unset names.
  std::get<doc::feature_kind::Hole>(hole.kind).value.points.emplace_back(std::in_place_type<doc::point_ref::Datum>,
                                                                          doc::point_ref::Datum{doc::FeatureId{id}});
  // Built before `after` is moved away, since `hole` refers into it.
  const std::string label = hole.name + std::string(i18n::ui(" : point sur ", ": point on ")) + face_name;
  if (!record_replace_part(*app.journal, *app.document, index, std::move(after), label)) return true;
  // The marker's position counts the features in effect. With the hole at 3 and the marker at 5,
  // the insertion makes it 6, so the same features stay in effect, plus the point. A marker at or
  // before the hole keeps its position.
  if (app.rollback_marker.active && app.rollback_marker.position > at) ++app.rollback_marker.position;
  request_rebuild(app);
  return true;
}

std::optional<PointHover> face_point_hover(const AppState& app, const render::ScreenRect& rect, std::array<float, 2> pointer) {
  std::array<double, 3> point{};
  std::string label;
  // An open face point dialog decides alone: beside the model there is no marker, and the plane
  // case is not tried.
  if (face_point_dialog(app)) {
    const auto hit = face_under_pointer(app, rect, pointer);
    if (!hit) return std::nullopt;
    point = hit->at;
    label = "Face " + hit->name;
  } else if (const auto target = plane_point_target(app)) {
    const auto snap = snap_on_plane(app, target->second, rect, pointer[0], pointer[1]);
    if (!snap) return std::nullopt;
    point = snap->point;
    label = "X " + i18n::format_number(snap->uv[0], 2) + "  Y " + i18n::format_number(snap->uv[1], 2);
  } else {
    return std::nullopt;
  }
  const auto at = render::visible_point(app.viewport.camera, rect, {float(point[0]), float(point[1]), float(point[2])});
  // A place exactly on the view's border still counts as inside.
  if (!at || (*at)[0] < rect.x || (*at)[1] < rect.y || (*at)[0] > rect.x + rect.width || (*at)[1] > rect.y + rect.height)
    return std::nullopt;
  return PointHover{*at, std::move(label)};
}

}  // namespace vx::app
