/*
 * Decides whether clicks and tree picks belong to the open feature dialog, and writes a picked
 * plane or face into an extrusion's or pipe's limit. The queries find the dialog's feature in the
 * active part, then judge it by its kind and by whether it is also the selected feature. Applying
 * a limit asks the same question first, edits a copy of the feature and hands that copy to the
 * commit. Nothing is stored between calls: each answer is worked out afresh from the application
 * state.
 */
#include "app/dialogs/dialog_picks.hpp"

#include "app/edit/edits.hpp"
#include "app/state/dialog_session.hpp"
#include "doc-model/document/dependencies.hpp"
#include "doc-model/document/document.hpp"
#include "record/overloaded.hpp"

namespace vx::app {
namespace {

namespace fk = doc::feature_kind;
namespace so = doc::surface_op;

// Gives nullptr for an empty id, and when the active index lies past the document's parts, so
// callers need only one null test. The pointer is to the document's own feature.
const doc::Feature* feature_of(const AppState& app, std::optional<doc::FeatureId> id) {
  const std::size_t i = active_part(app);
  if (!id || i >= app.document->parts.size()) return nullptr;
  return doc::find_feature(app.document->parts[i], *id);
}

bool takes_faces(const doc::SurfaceOp& op) {
  return std::holds_alternative<so::Ruled>(op) || std::holds_alternative<so::Offset>(op) ||
         std::holds_alternative<so::Extract>(op) || std::holds_alternative<so::Untrim>(op) ||
         std::holds_alternative<so::Extend>(op) || std::holds_alternative<so::Reverse>(op);
}

// Shares no operation with the face list above; an operation in neither list is judged by its
// feature inputs alone.
bool takes_picks(const doc::SurfaceOp& op) {
  return std::holds_alternative<so::Loft>(op) || std::holds_alternative<so::Patch>(op) ||
         std::holds_alternative<so::Stitch>(op) || std::holds_alternative<so::Unstitch>(op) ||
         std::holds_alternative<so::ExtendEdges>(op) || std::holds_alternative<so::Remove>(op) ||
         std::holds_alternative<so::Split>(op) || std::holds_alternative<so::Mirror>(op) ||
         std::holds_alternative<so::UnstitchSurfaces>(op);
}

// True when the limit changed.
bool set_limit(std::optional<doc::PlaneRef>& limit, const doc::PlaneRef& target) {
  // An unchanged limit must report false, since the caller then skips the commit and no undo step
  // is made.
  if (limit == target) return false;
  limit = target;
  return true;
}

}  // namespace

bool feature_dialog_active(const AppState& app) { return feature_dialog_active(app, feature_of(app, app.dialog->feature)); }

DialogPicks feature_dialog_picks(const AppState& app) {
  if (!app.selected_feature) return {};
  // The selection can be ahead of the dialog. The answer is then false, yet the id returned is
  // still the selected feature's.
  const doc::Feature* f = app.dialog->feature == app.selected_feature ? feature_of(app, app.selected_feature) : nullptr;
  return {f && feature_dialog_active(app, f) && !doc::feature_inputs(f->kind).empty(), app.selected_feature->value};
}

bool draft_dialog_open(const AppState& app) {
  const doc::Feature* f = feature_of(app, app.dialog->feature);
  return f && std::holds_alternative<fk::Draft>(f->kind) && feature_dialog_active(app, f);
}

bool feature_dialog_active(const AppState& app, const doc::Feature* f) {
  if (!f) return false;
  const bool selected = app.selected_feature == f->id;
  // Extrusions are settled here and never reach the visit below. One with sketch 4 and a limit
  // other than `To` takes no picks; with sketch 0 it does, whatever its limit.
  if (const auto* e = std::get_if<fk::Extrude>(&f->kind))
    return selected && (std::holds_alternative<doc::extrude_limit::To>(e->value.limit) || e->value.sketch.value == 0);
  if (!selected) return false;
  // The kinds named here answer true without a look at their inputs; the generic arm at the end
  // asks for at least one input.
  return std::visit(record::overloaded{
                        [](const fk::Thicken&) { return true; },
                        [](const fk::PressPull&) { return true; },
                        [](const fk::Draft&) { return true; },
                        [](const fk::Fillet&) { return true; },
                        [](const fk::Chamfer&) { return true; },
                        [](const fk::Shell&) { return true; },
                        [](const fk::DeleteFace&) { return true; },
                        [](const fk::Combine&) { return true; },
                        [](const fk::Loft&) { return true; },
                        [](const fk::Pipe&) { return true; },
                        [](const fk::Coil&) { return true; },
                        [](const fk::Scale&) { return true; },
                        [&](const fk::Surface& s) {
                          return takes_faces(s.value) || takes_picks(s.value) || !doc::feature_inputs(f->kind).empty();
                        },
                        [&](const auto&) { return !doc::feature_inputs(f->kind).empty(); },
                    },
                    static_cast<const doc::FeatureKindVariant&>(f->kind));
}

bool apply_picked_limit(AppState& app, const doc::PlaneRef& target, bool merge) {
  if (!app.selected_feature || !feature_dialog_active(app)) return false;
  // The check above passed, so the dialog's feature and the selected one are the same.
  const doc::Feature* stored = feature_of(app, app.selected_feature);
  if (!stored) return false;
  doc::Feature edited = *stored;
  if (auto* e = std::get_if<fk::Extrude>(&edited.kind)) {
    const doc::ExtrudeLimit to = doc::extrude_limit::To{target};
    if (e->value.limit == to) return true;
    e->value.limit = to;
  } else if (auto* p = std::get_if<fk::Pipe>(&edited.kind)) {
    // 1 writes the start limit and 2 the end limit; with any other value, such as 0, the pick is
    // refused and the pipe left alone.
    const std::uint8_t which = app.commands.pipe_limit_pick;
    if (which != 1 && which != 2) return false;
    if (!set_limit(which == 1 ? p->value.start_limit : p->value.end_limit, target)) return true;
  } else {
    return false;
  }
  commit_feature_edit(app, edited, merge);
  return true;
}

}  // namespace vx::app
