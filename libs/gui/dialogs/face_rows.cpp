/*
 * Draws the rows with which a shell's walls and open faces and a deletion's faces are listed,
 * adjusted and given back. shell_rows and delete_face_rows build a whole section and edit the
 * record they are handed in place. The single-row functions draw one line each and report a click
 * on its cross. A section notes the place of that line while it loops and takes the entry out of
 * the list once the loop is over. What happened comes back as a RowOutcome, which the caller uses
 * to decide whether to commit.
 */
#include "gui/dialogs/face_rows.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "app/dialogs/face_rows.hpp"
#include "gui/dialogs/feature_rows.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::dialogs {

namespace {

using pennox::Ui;
std::string_view tr(std::string_view fr, std::string_view en) { return i18n::ui(fr, en); }

// Upper limit of a wall's own thickness in its drag field; the shell's common thickness is given
// just a lower limit in shell_rows.
constexpr double kMaxThickness = 1'000'000.0;

// The strip is cut from the top of what the parent has left, at full width and one dialog row
// high. Callers fill it and then hand it back with take, so that the next row starts below it.
Ui face_row(Ui& parent) {
  const pennox::Rect a = parent.available_rect();
  return parent.child(pennox::Rect{a.x0, a.y0, a.x1, a.y0 + kit::kDialogRowHeight}, pennox::Layout::row());
}

// The id must differ from row to row, which is why callers append the position to it. The cross is
// drawn before the rest of the row and so stands at its left end.
bool cross(Ui& row, std::string_view id) {
  const pennox::Response r = widgets::small_icon_button(row, "x", theme::active_palette().text_muted());
  widgets::register_widget(row, "button", id, r);
  row.add_space(4.0f);
  return r.clicked;
}

// Called after the loop over the same list, because erasing inside it would shift the entries
// still to be drawn. With no place, or one past the end, both the list and the outcome stay as
// they were. Otherwise Edited replaces even an Editing reported by another row in the same frame:
// in a list of three, place 1 removes the second entry.
template <class T>
void erase_at(std::vector<T>& list, std::optional<std::size_t> at, RowOutcome& outcome) {
  if (!at || *at >= list.size()) return;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*at));
  outcome = RowOutcome::Edited;
}

}  // namespace

// `position` counts from 1 and serves the label and the widget id, while the caller keeps the
// index from 0. A face is matched with `failing` by name, so two entries bearing the same name
// turn red together.
bool delete_face_row(Ui& ui, std::size_t position, const doc::FaceRef& face, std::span<const std::string> failing) {
  Ui row = face_row(ui);
  const bool removed = cross(row, "delete-face-remove:" + std::to_string(position));
  const bool fails = std::ranges::find(failing, face.name) != failing.end();
  const theme::Palette& p = theme::active_palette();
  const pennox::Response label = row.label(app::face_row_label("Face", position, face.name),
                                           widgets::font(row, theme::PROPORTIONAL, 12.0f), fails ? p.danger() : p.text());
  if (fails)
    kit::tooltip(row, label,
                 tr("Cette face ne peut pas etre supprimee : ses voisines ne se prolongent pas pour refermer le corps",
                    "This face cannot be deleted: its neighbours do not extend to close the body"));
  widgets::register_widget(row, "face-row", face.name, label, fails);
  ui.take(row);
  return removed;
}

bool shell_open_face_row(Ui& ui, std::size_t position, const doc::FaceRef& face) {
  Ui row = face_row(ui);
  const bool removed = cross(row, "shell-face-remove:" + std::to_string(position));
  const pennox::Response label = row.label(app::face_row_label(tr("Face ouverte", "Open face"), position, face.name),
                                           widgets::font(row, theme::PROPORTIONAL, 12.0f), theme::active_palette().text());
  widgets::register_widget(row, "face-row", face.name, label);
  ui.take(row);
  return removed;
}

// The thickness is written straight into `wall`, and `outcome` is merged with later, so a change
// reported by an earlier row is not simply overwritten. The name and field sit in a column nested
// in what the cross leaves of the row; that column is taken into the row before the row is taken
// into the panel.
bool shell_thickness_row(Ui& ui, std::size_t position, doc::FaceThickness& wall, RowOutcome& outcome) {
  Ui row = face_row(ui);
  const bool removed = cross(row, "shell-wall-remove:" + std::to_string(position));
  Ui rest = row.child(row.available_rect(), pennox::Layout::column());
  kit::labelled_row(rest, wall.face.name, [&](Ui& right) {
    outcome = later(outcome, drag_value(right, "shell-wall:" + std::to_string(position), wall.thickness,
                                        kit::kDialogFieldWidth, {.speed = 0.05, .min = 0.001, .max = kMaxThickness}));
  });
  row.take(rest);
  ui.take(row);
  return removed;
}

RowOutcome shell_rows(app::AppState& app, Ui& ui, doc::FeatureId id, doc::ShellFeature& shell, BindingContext& bind) {
  (void)id;
  // The lower limit of 0.001 keeps the shell from reaching a thickness of zero; 0.05 is the drag
  // speed, as for the walls.
  RowOutcome outcome = bound_value_row(bind, ui, tr("Epaisseur", "Thickness"), "thickness", shell.thickness, 0.05, 0.001);
  outcome = edited_if(outcome, choice_of<bool>(ui, shell.outward,
                                               {{false, tr("Vers l'interieur", "Inside")}, {true, tr("Vers l'exterieur", "Outside")}}));
  // The click mode is the dialog's, not the feature's: no step.
  app::ShellPickMode mode = app::shell_pick_mode(app);
  // `mode` is a local copy that the choice overwrites, so the hint further down already follows a
  // mode picked in this frame. The outcome is left alone.
  if (choice_of<app::ShellPickMode>(ui, mode,
                                    {{app::ShellPickMode::OpenFaces, tr("Faces ouvertes", "Open faces")},
                                     {app::ShellPickMode::ThicknessPerFace, tr("Epaisseur par face", "Thickness per face")}}))
    app::set_shell_pick_mode(app, mode);
  // Holds an index rather than erasing at once, since each row works on a reference into
  // shell.walls. Should two crosses report a click in one frame, the later one counts.
  std::optional<std::size_t> drop_wall;
  for (std::size_t i = 0; i < shell.walls.size(); ++i)
    if (shell_thickness_row(ui, i + 1, shell.walls[i], outcome)) drop_wall = i;
  erase_at(shell.walls, drop_wall, outcome);
  if (mode == app::ShellPickMode::ThicknessPerFace)
    info_callout(ui, tr("Cliquer une face de la coque dans la vue lui donne une epaisseur differente (double de la coque, "
                        "a regler ci-dessus) ; un second clic lui rend celle de la coque.",
                        "Clicking a face of the shell in the view gives it a different thickness (twice the shell, set it "
                        "above); a second click gives it the shell thickness back."));
  if (shell.outward)
    info_callout(ui, tr("Vers l'exterieur : les aretes exterieures sont arrondies du rayon de l'epaisseur.",
                        "Outside: the outer edges are rounded by the thickness."));
  info_callout(ui, tr("Cliquer les faces a ouvrir dans la vue (un clic ajoute ou retire une face). Sans face, la coque est "
                      "sans effet, sauf si un corps est vise : il est alors evide sans ouverture.",
                      "Click the faces to open in the view (a click adds or removes a face). Without a face the shell has "
                      "no effect, unless a body is targeted: it is then hollowed without opening."));
  std::optional<std::size_t> drop;
  for (std::size_t i = 0; i < shell.faces.size(); ++i)
    if (shell_open_face_row(ui, i + 1, shell.faces[i])) drop = i;
  erase_at(shell.faces, drop, outcome);
  return outcome;
}

// The outcome is either Unchanged or Edited, as a removal is the one change these rows make; faces
// are added by clicks in the view, outside this function.
RowOutcome delete_face_rows(const app::AppState& app, Ui& ui, doc::FeatureId id, doc::DeleteFaceFeature& d) {
  RowOutcome outcome = RowOutcome::Unchanged;
  info_callout(ui, tr("Cliquer les faces a supprimer dans la vue (un clic ajoute une face) ; la croix d'une ligne la "
                      "rend. Sans face, la fonction est sans effet.",
                      "Click the faces to delete in the view (a click adds a face); the cross of a line gives it back. "
                      "Without a face the feature has no effect."));
  // Read once before the rows and used for both the red labels and the closing warning. It is not
  // recomputed after erase_at, so in the frame of a click the warning still reflects the names
  // found here.
  const std::vector<std::string> failing = app::failing_delete_faces(app, id);
  std::optional<std::size_t> drop;
  for (std::size_t i = 0; i < d.faces.size(); ++i)
    if (delete_face_row(ui, i + 1, d.faces[i], failing)) drop = i;
  erase_at(d.faces, drop, outcome);
  if (!failing.empty())
    info_callout(ui, tr("Les faces en rouge (teintees dans la vue) ne peuvent pas etre supprimees : retirez-les de la "
                        "liste.",
                        "The faces in red (tinted in the view) cannot be deleted: remove them from the list."));
  return outcome;
}

}  // namespace vx::gui::dialogs
