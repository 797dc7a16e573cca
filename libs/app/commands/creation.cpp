/*
 * Turns the selection into features and opens their dialogs. Commands first derive a record from
 * the selection; when that fails they show a status text and leave the selection alone, otherwise
 * they pass the record to insert_feature_with_dialog(), the common insertion path. Press pull
 * differs: it inserts nothing and selects the existing feature that owns the picked face, which it
 * finds by parsing the face's name.
 */
#include "app/commands/creation.hpp"

#include <algorithm>
#include <charconv>

#include "app/base/status.hpp"
#include "app/dialogs/body_rows.hpp"
#include "app/state/dialog_session.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/edit/edits.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/selection/selection.hpp"
#include "app/selection/surface_from_selection.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

// The model selection and the points, lines and curves picked beside it: what a new feature took.
void clear_view_selection(AppState& app) {
  app.viewport.selection.picks.clear();
  app.interaction->reference_picks.clear();
}

// Text shown when surface_from_selection() gives no record; tools not listed have no text of their
// own.
std::string_view surface_requirement(doc::SurfaceTool tool) {
  using T = doc::SurfaceTool;
  switch (tool) {
    case T::Trim:
    case T::Stitch: return i18n::ui("Il faut d'abord une surface", "A surface body is required first");
    case T::Split:
      return i18n::ui("Il faut une surface ; choisir les corps surfaciques et un plan (ou une face plane)",
                      "A surface body is required; pick surface bodies and a plane (or a planar face)");
    case T::Mirror:
      return i18n::ui(
          "Il faut une surface ; choisir les corps surfaciques a copier (tous sinon) et le plan de symetrie",
          "A surface body is required; pick the surface bodies to copy (all otherwise) and the mirror plane");
    case T::Remove:
      return i18n::ui("Choisir des surfaces ou des corps surfaciques (vue ou navigateur)",
                      "Pick surfaces or surface bodies (view or browser)");
    case T::ExtendEdge:
      return i18n::ui(
          "Choisir des aretes de bord d'une surface (avant ou apres le clic) : la surface est prolongee "
          "en tangence, la fleche regle la longueur",
          "Pick boundary edges of a surface (before or after the click): the surface is extended "
          "tangentially, the arrow sets the length");
    default: return {};
  }
}

}  // namespace

// The id is returned even if the dialog does not open, so a value means "inserted", not "dialog
// shown".
std::optional<doc::FeatureId> insert_feature_with_dialog(AppState& app, doc::FeatureKind kind,
                                                         std::optional<doc::BodyId> body) {
  if (!active_part_record(app)) return std::nullopt;
  replace_empty_new_feature(app);
  // Fetched again because replace_empty_new_feature() may change the document, after which an
  // earlier pointer could be stale. The unique name is likewise chosen against the part as it now
  // stands.
  const doc::Part* part = active_part_record(app);
  if (!part) return std::nullopt;
  // Must run before kind is moved into the feature below, since the default name is read from it.
  std::string name = doc::unique_feature_name(*part, doc::default_feature_name(kind));
  const std::optional<doc::FeatureId> id = insert_feature(app, doc::Feature{{}, std::move(name), false, std::move(kind), body});
  if (id) (void)open_feature_dialog(app, *id);
  return id;
}

void create_from_selection(AppState& app, CreationKind kind) {
  auto record = feature_from_selection(app, kind);
  if (!record) {
    set_status(app.status, creation_hint(kind), StatusKind::Warn);
    return;
  }
  // The selection is emptied only after a successful insertion.
  if (insert_feature_with_dialog(app, std::move(*record))) clear_view_selection(app);
}

namespace {

// Decides whether press pull on a face may go to its owner. The suffix is the part of the face
// name after the first slash, so "F12/end" arrives here as "end".
bool owner_takes_face(const doc::FeatureKind& kind, std::string_view suffix) {
  namespace fk = doc::feature_kind;
  const bool end = suffix == "end" || suffix == "start";
  // An extrusion qualifies only with a distance limit; with another kind of limit even its "end"
  // face is turned down.
  if (const auto* e = std::get_if<fk::Extrude>(&kind))
    return end && std::holds_alternative<doc::extrude_limit::Distance>(e->value.limit);
  if (std::holds_alternative<fk::Revolve>(kind)) return end;
  if (std::holds_alternative<fk::Fillet>(kind) || std::holds_alternative<fk::Chamfer>(kind))
    return suffix.starts_with("blend(");
  if (std::holds_alternative<fk::Shell>(kind)) return suffix.starts_with("inner(");
  // For these kinds the suffix does not matter.
  return std::holds_alternative<fk::Primitive>(kind) || std::holds_alternative<fk::Rib>(kind) ||
         std::holds_alternative<fk::Pipe>(kind) || std::holds_alternative<fk::Coil>(kind) ||
         std::holds_alternative<fk::Hole>(kind) || std::holds_alternative<fk::Thicken>(kind);
}

}  // namespace

// Expects names of the form F, decimal feature id, slash, suffix. For "F12/end" the slash is at 3,
// the digits "12" give feature 12 and the suffix is "end". A face that does not fit is skipped
// rather than ending the search, so a later one can still qualify.
bool press_pull_edits_owner(AppState& app) {
  const doc::Part* part = active_part_record(app);
  if (!app.evaluation || !part) return false;
  for (const doc::FaceRef& face : picked_face_refs(app)) {
    const std::size_t slash = face.name.find('/');
    // A slash below index 2 means there is no digit between the F and the slash, as in "F/end".
    if (slash == std::string::npos || slash < 2 || face.name[0] != 'F') continue;
    std::uint32_t id = 0;
    const char* first = face.name.data() + 1;
    const char* last = face.name.data() + slash;
    // Requires the number to fill the whole range up to the slash: "F1a/end" stops early and is
    // skipped, as is an id too large for 32 bits.
    if (auto [end, error] = std::from_chars(first, last, id); error != std::errc{} || end != last) continue;
    const doc::Feature* owner = doc::find_feature(*part, doc::FeatureId{id});
    // A suppressed owner is passed over like a missing one.
    if (!owner || owner->suppressed || !owner_takes_face(owner->kind, std::string_view(face.name).substr(slash + 1)))
      continue;
    // Nothing is modified before this point, which is what lets a false result mean an untouched
    // selection.
    clear_view_selection(app);
    app.body_selected = false;
    app.selected_feature = owner->id;
    return true;
  }
  return false;
}

void start_surface_feature(AppState& app, doc::SurfaceTool tool) {
  auto op = surface_from_selection(app, tool);
  if (!op) {
    set_status(app.status, surface_requirement(tool), StatusKind::Warn);
    return;
  }
  // Stays empty for tools other than Unstitch. It is read while op still holds its value and the
  // face is still selected; the insertion moves op away and the selection is cleared after it.
  std::optional<doc::BodyId> body;
  if (const auto* s = std::get_if<doc::feature_kind::Surface>(&*op);
      s && std::holds_alternative<doc::surface_op::Unstitch>(s->value))
    body = selected_face_body(app);
  if (insert_feature_with_dialog(app, std::move(*op), body)) clear_view_selection(app);
}

void start_combine(AppState& app) {
  // The rows may be null, which counts as too few bodies.
  const SharedBodyRows rows = active_part_bodies(app);
  if (!rows || rows->rows.size() < 2) {
    set_status(app.status, i18n::ui("Combiner demande au moins deux corps", "Combine needs at least two bodies"),
               StatusKind::Warn);
    return;
  }
  // The tools are left to the user's clicks: a tool taken on their behalf would be cut or joined unasked.
  doc::CombineFeature combine;
  // The first body is the fallback target. The selected body replaces it only if it is among the
  // active part's rows, so a selection left from elsewhere cannot become the target.
  combine.target = rows->rows.front().body;
  if (app.selected_body && std::ranges::any_of(rows->rows, [&](const BodyRow& r) { return r.body == *app.selected_body; }))
    combine.target = *app.selected_body;
  if (!insert_feature_with_dialog(app, doc::feature_kind::Combine{std::move(combine)})) return;
  // Has to come after the insertion succeeded and before held_note is set, because held_note
  // copies the current status.
  set_status(app.status,
             i18n::ui("Combiner : cliquer les corps outils dans la vue ou l'arbre ; applique a la fermeture de la "
                      "fenetre",
                      "Combine: click the tool bodies in the view or the tree; applied when the window closes"),
             StatusKind::Neutral);
  // The rebuilds that show the bodies before the Combine end with their routine report: the hint stays.
  app.dialog->held_note = app.status.current;
}

}  // namespace vx::app
