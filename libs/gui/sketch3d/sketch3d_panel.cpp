// The 3D sketch's side panel. Rows gather what was asked and the edit applies it once the panel is
// drawn, so that no row sees a sketch changed under it within a frame.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <variant>

#include "app/commands/workspace_commands.hpp"
#include "app/sketch3d/sketch3d_edit.hpp"
#include "app/sketch3d/sketch3d_link.hpp"
#include "app/sketch3d/sketch3d_measures.hpp"
#include "app/sketch3d/sketch3d_state.hpp"
#include "doc-model/edits/sketch3d_edit.hpp"
#include "features/sketch3d/solve3d.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/tooltip.hpp"
#include "gui/kit/value_rows.hpp"
#include "gui/sketch3d/sketch3d_workspace.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"

namespace vx::gui::sketch3d {
namespace {

using app::Sketch3dEditState;
using app::SketchSelKind;
using app::WorkPlane3d;
using pennox::Ui;
using doc::Vec3;

// The default height of a panel line. relation_rows asks line_of for 24 instead, so its list is
// packed a little tighter.
constexpr float kRowHeight = 26.0f;
constexpr float kFieldWidth = 70.0f;

// Carves one row off the top of the space left in `ui`. The row isn't counted in the parent until
// the caller hands it back with `ui.take(row)`; without that call the next row would be laid over
// this one. The bottom is cut at the available rectangle, so a row near the end can be lower than
// `height`.
Ui line_of(Ui& ui, float height = kRowHeight) {
  const pennox::Rect a = ui.available_rect();
  return ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + height)}, pennox::Layout::row());
}

// A caption on the left, the controls against the right end.
void labelled(Ui& ui, std::string_view caption, const std::function<void(Ui&)>& controls) {
  Ui row = line_of(ui);
  (void)row.label(caption, widgets::font(row, theme::PROPORTIONAL, 12.0f), theme::active_palette().text_secondary());
  // The controls get what the caption left over, filled from the right: the first control added
  // stands at the right end. `right` must be taken into `row` before `row` is taken into `ui`,
  // from the inside out.
  Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
  controls(right);
  row.take(right);
  ui.take(row);
}

// An icon button with its text, registered under `id`; `selected` gives it the chosen fill, as the
// framework's choices show theirs.
bool inline_button(Ui& row, std::string_view id, std::string_view icon, std::string_view text, std::string_view tip = {},
                   bool selected = false) {
  // The lambda runs at once, which lets the response be const although the two looks are built by
  // different calls.
  const pennox::Response r = [&] {
    if (!selected) return widgets::icon_text_button(row, icon, text);
    widgets::ButtonOptions chosen;
    chosen.icon = icon;
    chosen.icon_size = 14.0f;
    chosen.text = text;
    chosen.fill = theme::active_palette().accent_soft();
    chosen.min_size = {0, 26};
    chosen.selected = true;
    return widgets::button(row, chosen);
  }();
  // The id is fixed text, unlike the caption, which changes with the language.
  widgets::register_widget(row, "button", id, r, selected);
  // An empty tip, the default, means no tooltip at all.
  if (!tip.empty()) kit::tooltip(row, r, tip);
  return r.clicked;
}

// The same on a line of its own.
bool button(Ui& ui, std::string_view id, std::string_view icon, std::string_view text, std::string_view tip = {},
            bool selected = false) {
  Ui row = line_of(ui);
  const bool clicked = inline_button(row, id, icon, text, tip, selected);
  ui.take(row);
  return clicked;
}

// Names that are spelled alike in French and English are returned directly and don't go through
// i18n::ui. There is no default case, so a compiler that checks switches can point out a kind
// added later; a value outside the enumeration gives an empty name.
std::string_view curve_kind_name(doc::Curve3dKind kind) {
  switch (kind) {
    case doc::Curve3dKind::Line: return i18n::ui("Ligne", "Line");
    case doc::Curve3dKind::Arc: return "Arc";
    case doc::Curve3dKind::Spline: return "Spline";
    case doc::Curve3dKind::Circle: return i18n::ui("Cercle", "Circle");
    case doc::Curve3dKind::Helix: return i18n::ui("Helice", "Helix");
  }
  return "";
}

// Three fixed decimals with a dot whatever the language, since fmt leaves the locale out of a
// plain `f` format: (1.5, 0, -2) gives "1.500  0.000  -2.000". The panel's millimetre texts go
// through i18n::format_number instead.
std::string coordinates(const Vec3& p) { return fmt::format("{:.3f}  {:.3f}  {:.3f}", p[0], p[1], p[2]); }

// Pitch (read only when the helix runs along a line: its length over the turns), turns, taper, the height
// they make, and the hand. `changed` when a value changed; `dragging` while a drag goes on past its first
// move, which the drag's first step already holds.
struct HelixChange {
  bool changed = false;
  bool dragging = false;
};
// Edits `helix` in place and reports what happened; whether an undo copy is due is left to the
// caller. It serves both the tool's defaults and the selected helix, so `id` must differ between
// the two calls: it prefixes the fields' ids, as in "sketch3d-helix-turns". A set `computed_pitch`
// turns the pitch row into plain text.
HelixChange helix_fields(Ui& ui, std::string_view id, doc::Helix3d& helix, std::optional<double> computed_pitch) {
  bool changed = false, dragging = false;
  // A field that a sideways drag moves by 0.1 a point and a click opens for typing.
  const auto value_row = [&](std::string_view caption, std::string_view key, double& value, double min, double max,
                             std::string_view suffix) {
    labelled(ui, caption, [&](Ui& right) {
      const widgets::DragFieldResponse r = widgets::drag_field(right, fmt::format("{}-{}", id, key), value, kFieldWidth,
                                                               {.speed = 0.1, .min = min, .max = max, .suffix = suffix});
      // Accumulated with |= because the lambda runs once per row: a plain assignment would let the
      // taper row wipe out a change made in the turns row.
      changed |= r.changed;
      // The first changed frame of a drag is not counted here, so apply() takes its undo copy on
      // that frame and skips it on the following ones. A typed value isn't a drag and gets its own
      // copy.
      dragging |= r.changed && r.dragging && !r.drag_started;
    });
  };
  if (computed_pitch) {
    labelled(ui, i18n::ui("Pas", "Pitch"), [&](Ui& right) {
      (void)right.label(fmt::format("{} mm", i18n::format_number(*computed_pitch, 3)),
                        widgets::font(right, theme::PROPORTIONAL, 12.0f), theme::active_palette().text());
    });
  } else {
    // The lower bound keeps the pitch above zero.
    value_row(i18n::ui("Pas", "Pitch"), "pitch", helix.pitch, 0.001, 1000000.0, " mm");
  }
  value_row(i18n::ui("Tours", "Turns"), "turns", helix.turns, 0.001, 1000000.0, "");
  value_row(i18n::ui("Conicite", "Taper"), "taper", helix.taper, -80.0, 80.0, " deg");
  // Height is pitch times turns, with the computed pitch put before the stored one: a pitch of 2.5
  // mm over 4 turns shows 10 mm. It is read after the rows above, so a free pitch edited in this
  // frame is already in it.
  kit::caption_value_row(ui, i18n::ui("Hauteur", "Height"),
                         fmt::format("{} mm", i18n::format_number(computed_pitch.value_or(helix.pitch) * helix.turns, 2)));
  Ui row = line_of(ui);
  // A click on the box sets `changed` without `dragging`, so it counts as a step of its own.
  changed |= widgets::check_box(row, fmt::format("{}-clockwise", id), i18n::ui("Sens horaire", "Clockwise"), helix.clockwise);
  ui.take(row);
  return {changed, dragging && changed};
}

// What the rows asked for; applied in this order after the last row.
struct Requests {
  // An empty optional, or a flag left false, means that nothing was asked. The indices held in
  // this record refer to the sketch as it was drawn in this frame, so it must not be kept for a
  // later one.
  std::optional<WorkPlane3d> plane;
  bool toggle_picking = false;
  std::optional<double> offset;
  // A flag is enough: the coordinates are already in the edit state, where coordinate_rows writes
  // them.
  bool add_point = false;
  // The point's index and its whole new position, not just the component that was dragged.
  std::optional<std::pair<std::size_t, Vec3>> move_point;
  std::optional<std::pair<std::size_t, double>> diameter;
  // Shared by the circle's diameter, the point's coordinates, the relation values and the helix's
  // diameter. The helix's other settings have `helix_dragging` for the same purpose.
  bool drag_going_on = false;  // a drag's later frame: its first frame already kept the undo copy
  bool construction = false;
  // Set by both the attached point's button and the linked curve's; apply() acts on the selection,
  // so no index is needed.
  bool detach = false;
  // An index into the sketch's links, not into its curves.
  std::optional<std::size_t> edit_link;
  std::optional<std::pair<std::size_t, doc::Helix3d>> helix;
  std::optional<std::pair<std::size_t, double>> helix_diameter;
  bool helix_dragging = false;
  bool remove = false;
  std::optional<std::size_t> remove_relation;
  // The relation's index and a full edited copy, which replaces the stored one.
  std::optional<std::pair<std::size_t, doc::Relation3d>> relation;
  std::optional<std::size_t> pick_relation;
};

// Builds the list of planes afresh on each call and finds the current one in it by equality, so no
// list position is stored between frames.
void work_plane_rows(Sketch3dEditState& s, Ui& ui, Requests& out) {
  widgets::section_heading(ui, i18n::ui("Plan de travail", "Work plane"));
  std::vector<WorkPlane3d> planes;
  for (const doc::BasePlane base : {doc::BasePlane::XY, doc::BasePlane::XZ, doc::BasePlane::YZ}) {
    WorkPlane3d p;
    p.base = base;
    planes.push_back(p);
  }
  // The base planes are listed once, first, whether the edit's planes hold them or not.
  for (const app::PlaneChoice& c : s.planes)
    if (!c.base) planes.push_back(app::work_plane_of(c));
  // A plane picked on a face stays listed while it is the work plane.
  if (std::find(planes.begin(), planes.end(), s.work_plane) == planes.end()) planes.push_back(s.work_plane);
  std::vector<std::string> names;
  for (const WorkPlane3d& p : planes) names.push_back(app::work_plane_name(p));
  // The search can't fail here, as the current plane was appended if it was missing. A work plane
  // equal to the XZ entry gives 1, because the base planes come first in the order XY, XZ, YZ.
  std::size_t index = static_cast<std::size_t>(std::find(planes.begin(), planes.end(), s.work_plane) - planes.begin());
  {
    Ui row = line_of(ui);
    // `index` is the drop-down's in-out value, and it is checked again before it picks from
    // `planes`. The two lists are built in the same order, so a position in `names` is valid in
    // `planes`.
    if (widgets::drop_down(row, "vextrel_work_plane", index, names, 180.0f) && index < planes.size()) out.plane = planes[index];
    ui.take(row);
  }
  // The same button starts and cancels the picking: its icon and its chosen fill follow the state,
  // and the request is a toggle in both cases.
  if (button(ui, "sketch3d-pick-plane", s.picking_plane ? "x" : "crosshair", i18n::ui("Choisir dans la vue", "Pick in the view"),
             i18n::ui("Clic sur un plan de construction ou une face plane du modele",
                      "Click a construction plane or a planar face of the model"),
             s.picking_plane))
    out.toggle_picking = true;
  labelled(ui, i18n::ui("Decalage", "Offset"), [&](Ui& right) {
    // The field works on a copy, so the offset in the state stays as it was until apply().
    double offset = s.plane_offset;
    if (widgets::drag_field(right, "sketch3d-plane-offset", offset, kFieldWidth, {.speed = 0.5, .suffix = " mm"}).changed)
      out.offset = offset;
  });
  {
    // The snap box writes straight to the state: it is a setting of the tools and leaves the
    // sketch's geometry alone, so it needs neither a request nor an undo copy.
    Ui row = line_of(ui);
    (void)widgets::check_box(row, "sketch3d-snap",
                             i18n::ui("Magnetisme : sommets, milieux, aretes, courbes", "Snapping: vertices, midpoints, edges, curves"),
                             s.snap);
    ui.take(row);
  }
}

// The three fields write directly into `coordinate_point`, which is not part of the sketch. The
// sketch gets its point when the button is pressed, through apply().
void coordinate_rows(Sketch3dEditState& s, Ui& ui, Requests& out) {
  widgets::section_heading(ui, i18n::ui("Point par coordonnees", "Point by coordinates"));
  Ui row = line_of(ui);
  static constexpr const char* ids[] = {"sketch3d-coordinate-x", "sketch3d-coordinate-y", "sketch3d-coordinate-z"};
  static constexpr const char* axes[] = {"X", "Y", "Z"};
  const pennox::FontId font = widgets::font(row, theme::PROPORTIONAL, 11.0f);
  for (int k = 0; k < 3; ++k) {
    (void)row.label(axes[k], font, theme::active_palette().text_secondary());
    (void)widgets::drag_field(row, ids[k], s.coordinate_point[k], 56.0f, {.speed = 0.5});
  }
  ui.take(row);
  if (button(ui, "sketch3d-add-point", "plus", i18n::ui("Ajouter le point", "Add point"))) out.add_point = true;
}

// Takes the state as const, so what a row wants changed has to go through `out`. The rows depend
// on the single selected item; with several items there is a count and the delete button.
void selection_rows(const Sketch3dEditState& s, Ui& ui, Requests& out) {
  widgets::section_heading(ui, "Selection");
  const doc::Sketch3dFeature& sk = s.sketch;
  if (s.selection.empty()) {
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Rien de selectionne (outil Selection).", "Nothing selected (Select tool)."));
    return;
  }
  // front() is valid because the empty selection returned above.
  const app::SketchSel one = s.selection.front();
  // A lone relation also shows just the count, as its own controls are in relation_rows.
  if (s.selection.size() > 1 || one.kind == SketchSelKind::Relation) {
    kit::caption_value_row(ui, i18n::ui("Elements", "Items"), std::to_string(s.selection.size()));
  } else if (one.kind == SketchSelKind::Point && one.index < sk.points.size()) {
    const doc::Point3d& p = sk.points[one.index];
    kit::caption_value_row(ui, "Point", std::to_string(one.index + 1));
    // A free point gets editable coordinates. An anchored one shows them as text, along with what
    // it is attached to, and must be detached before it can be moved here.
    if (!p.anchor) {
      static constexpr const char* axes[] = {"X", "Y", "Z"};
      static constexpr const char* ids[] = {"sketch3d-point-x", "sketch3d-point-y", "sketch3d-point-z"};
      for (int k = 0; k < 3; ++k)
        labelled(ui, axes[k], [&](Ui& right) {
          // Each axis starts from the stored position and changes one component. Dragging X from
          // (1, 2, 3) to 1.5 therefore asks for (1.5, 2, 3).
          Vec3 moved = p.position;
          const widgets::DragFieldResponse r =
              widgets::drag_field(right, ids[k], moved[k], kFieldWidth, {.speed = 0.1, .suffix = " mm"});
          if (r.changed) {
            out.move_point = {one.index, moved};
            // False on the first frame of a drag and for a typed value, which is when apply()
            // keeps an undo copy.
            out.drag_going_on = r.dragging && !r.drag_started;
          }
        });
    } else {
      // The text shown when none of the known targets has this anchor.
      std::string attached(i18n::ui("reference du modele", "model reference"));
      for (const app::PointTarget3d& t : s.point_targets)
        if (t.anchor == *p.anchor) {
          attached = t.label;
          break;
        }
      kit::caption_value_row(ui, i18n::ui("Accroche a", "Attached to"), attached);
      kit::caption_value_row(ui, "X Y Z", coordinates(p.position));
      if (button(ui, "sketch3d-detach", "unplug", i18n::ui("Detacher", "Detach"))) out.detach = true;
    }
  } else if (one.kind == SketchSelKind::Curve && one.index < sk.curves.size()) {
    const doc::Curve3d& c = sk.curves[one.index];
    kit::caption_value_row(ui, i18n::ui("Courbe", "Curve"), fmt::format("{} {}", curve_kind_name(c.kind), one.index + 1));
    {
      Ui row = line_of(ui);
      // The box flips a copy. The curve itself changes in apply(), through toggle_construction, so
      // the request carries no value.
      bool construction = c.construction;
      if (widgets::check_box(row, "sketch3d-construction", "Construction", construction)) out.construction = true;
      ui.take(row);
    }
    // Without a circle from curve_circle there is no diameter row at all. When there is one but it
    // can't be resized, the row stays visible with its field disabled.
    if (c.kind == doc::Curve3dKind::Circle)
      if (const auto circle = app::curve_circle(s, one.index))
        labelled(ui, i18n::ui("Diametre", "Diameter"), [&](Ui& right) {
          // The field shows the diameter while the geometry gives a radius: 7.5 reads as 15. The
          // request carries the diameter too, so it must not be halved on the way.
          double diameter = 2.0 * circle->radius;
          right.set_enabled(app::circle_resizable(s, one.index));
          const widgets::DragFieldResponse r = widgets::drag_field(
              right, "sketch3d-circle-diameter", diameter, kFieldWidth,
              {.speed = 0.1, .min = 0.001, .max = 1000000.0, .suffix = " mm"});
          if (r.changed) {
            out.diameter = {one.index, diameter};
            out.drag_going_on = r.dragging && !r.drag_started;
          }
        });
    // These rows appear for a curve that belongs to a link, whatever its kind. An operation other
    // than Intersect is shown as a projection.
    if (const auto link = doc::link_of_curve3d(sk, one.index)) {
      const bool intersection = std::holds_alternative<doc::link_op3d::Intersect>(sk.links[*link].op);
      kit::caption_value_row(ui, i18n::ui("Suit", "Follows"), intersection ? "Intersection" : "Projection");
      Ui row = line_of(ui);
      if (inline_button(row, "sketch3d-edit-link", "pencil", i18n::ui("Modifier", "Edit"),
                        i18n::ui("Rouvre la fenetre (aussi : double-clic sur la courbe)",
                                 "Reopens the window (also: double-click the curve)")))
        out.edit_link = *link;
      if (inline_button(row, "sketch3d-unlink", "unplug", i18n::ui("Detacher", "Detach"),
                        i18n::ui("La courbe garde sa forme et ne suit plus les elements",
                                 "The curve keeps its shape and no longer follows the elements")))
        out.detach = true;
      ui.take(row);
    }
  }
  // Outside the branches above, so it is offered for any selection that isn't empty, several items
  // included.
  if (button(ui, "sketch3d-delete", "trash-2", i18n::ui("Supprimer", "Delete"))) out.remove = true;
}

// The selected helix's settings; along a line also its axis line and which end it starts from; then its
// diameter, which a start point attached to the model keeps.
bool selected_helix_rows(const Sketch3dEditState& s, Ui& ui, Requests& out) {
  // The result tells sketch3d_panel whether something was drawn, so that it adds the gap below
  // just in that case. The early returns come before the heading, which therefore never stands
  // alone.
  if (s.selection.size() != 1 || s.selection.front().kind != SketchSelKind::Curve) return false;
  const std::size_t index = s.selection.front().index;
  const doc::Sketch3dFeature& sk = s.sketch;
  if (index >= sk.curves.size() || sk.curves[index].kind != doc::Curve3dKind::Helix || sk.curves[index].points.size() != 2)
    return false;
  const auto circle = app::helix_circle(s, index);
  if (!circle) return false;
  widgets::section_heading(ui, i18n::ui("Helice", "Helix"));
  // Works on a copy. A helix without settings of its own starts from the tool's defaults, and
  // apply() does the same when it stores the change.
  doc::Helix3d edited = sk.curves[index].helix.value_or(s.helix_defaults);
  // Both stay empty unless the helix runs along a curve with two valid points. `line_length` then
  // serves as the sign of a helix on an axis for the rest of the method.
  std::optional<double> computed, line_length;
  if (edited.along && *edited.along < sk.curves.size() && sk.curves[*edited.along].points.size() == 2) {
    const auto& line = sk.curves[*edited.along].points;
    if (line[0] < sk.points.size() && line[1] < sk.points.size()) {
      const doc::Vec3 a = sk.points[line[0]].position, b = sk.points[line[1]].position;
      line_length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
      // A 50 mm line with 4 turns gives a pitch of 12.5 mm. The floor on the turns keeps the
      // division away from zero.
      computed = *line_length / std::max(edited.turns, 0.01);
    }
  }
  HelixChange change = helix_fields(ui, "sketch3d-selected-helix", edited, computed);
  if (line_length) {
    kit::caption_value_row(ui, i18n::ui("Axe", "Axis"), fmt::format("{} {}", i18n::ui("Ligne", "Line"), *edited.along + 1));
    Ui row = line_of(ui);
    // Added to the change from helix_fields, so that a flip of the end alone is also sent to
    // apply().
    change.changed |= widgets::check_box(row, "sketch3d-selected-helix-reversed",
                                         i18n::ui("Partir de l'autre bout", "Start from the other end"), edited.reversed);
    ui.take(row);
  }
  if (change.changed) {
    // Along a line the pitch follows the turns: the line's length over them.
    if (line_length) edited.pitch = *line_length / std::max(edited.turns, 0.01);
    out.helix = {index, edited};
    out.helix_dragging = change.dragging;
  }
  // The second of the helix's two points is its start point.
  const doc::Index start = sk.curves[index].points[1];
  labelled(ui, i18n::ui("Diametre", "Diameter"), [&](Ui& right) {
    double diameter = 2.0 * circle->radius;
    right.set_enabled(start < sk.points.size() && !sk.points[start].anchor);
    const widgets::DragFieldResponse r = widgets::drag_field(right, "sketch3d-helix-diameter", diameter, kFieldWidth,
                                                             {.speed = 0.1, .min = 0.001, .max = 1000000.0, .suffix = " mm"});
    // A helix whose radius is practically zero makes no resize request.
    if (r.changed && circle->radius > 1e-9) {
      out.helix_diameter = {index, diameter};
      out.drag_going_on = r.dragging && !r.drag_started;
    }
  });
  return true;
}

// The relation's name and its number in the list.
std::string relation_name(const doc::Constraint3d& c, std::size_t index) {
  namespace c3 = doc::constraint3d;
  // The last branch takes whatever type has no test of its own, so a relation type added to the
  // variant would be named as a symmetry until it gets a branch here.
  const std::string_view name = std::visit(
      [](const auto& v) -> std::string_view {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, c3::Length>) return i18n::ui("Longueur", "Length");
        else if constexpr (std::is_same_v<T, c3::LineLine>) return i18n::ui("Distance entre droites", "Line-line distance");
        else if constexpr (std::is_same_v<T, c3::AngleTo>) return i18n::ui("Angle avec l'axe", "Angle to axis");
        else if constexpr (std::is_same_v<T, c3::Distance>) return "Distance";
        else if constexpr (std::is_same_v<T, c3::PointLine>) return i18n::ui("Point-ligne", "Point-line");
        else if constexpr (std::is_same_v<T, c3::Radius>) return i18n::ui("Rayon", "Radius");
        else if constexpr (std::is_same_v<T, c3::Diameter>) return i18n::ui("Diametre", "Diameter");
        else if constexpr (std::is_same_v<T, c3::Angle>) return "Angle";
        else if constexpr (std::is_same_v<T, c3::Perpendicular>) return i18n::ui("Perpendiculaire", "Perpendicular");
        else if constexpr (std::is_same_v<T, c3::Parallel>) return i18n::ui("Parallele", "Parallel");
        else if constexpr (std::is_same_v<T, c3::PointOnCurve>) return i18n::ui("Sur la courbe", "On curve");
        else if constexpr (std::is_same_v<T, c3::Coincident>) return i18n::ui("Coincidence", "Coincident");
        else if constexpr (std::is_same_v<T, c3::Midpoint>) return i18n::ui("Milieu", "Midpoint");
        else if constexpr (std::is_same_v<T, c3::Collinear>) return i18n::ui("Colineaire", "Collinear");
        else if constexpr (std::is_same_v<T, c3::Equal>) return i18n::ui("Egale", "Equal");
        else if constexpr (std::is_same_v<T, c3::Concentric>) return i18n::ui("Concentrique", "Concentric");
        else if constexpr (std::is_same_v<T, c3::AtCenter>) return i18n::ui("Au centre", "At center");
        else if constexpr (std::is_same_v<T, c3::Tangent>) return i18n::ui("Tangente", "Tangent");
        else if constexpr (std::is_same_v<T, c3::Fixed>) return i18n::ui("Fixe", "Fixed");
        else if constexpr (std::is_same_v<T, c3::AlongAxis>) {
          static constexpr std::string_view fr[] = {"Selon X", "Selon Y", "Selon Z"}, en[] = {"Along X", "Along Y", "Along Z"};
          // The axis is capped at 2, so a larger value reads as Z and doesn't run past the arrays.
          return i18n::ui(fr[std::min<std::size_t>(v.axis, 2)], en[std::min<std::size_t>(v.axis, 2)]);
        } else return i18n::ui("Symetrie", "Symmetry");
      },
      c);
  // The number is the position in the list counted from 1: the relation at index 0 may read
  // "Length 1". Deleting an earlier relation therefore renumbers the later ones.
  return fmt::format("{} {}", name, index + 1);
}

// Takes no Requests, as these rows only display. An empty result from sketch3d_measure_rows brings
// up the hint on what to select.
void measure_rows(const Sketch3dEditState& s, Ui& ui) {
  widgets::section_heading(ui, i18n::ui("Mesures", "Measures"));
  const std::vector<app::MeasureRow> rows = app::sketch3d_measure_rows(s);
  if (rows.empty())
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Selectionnez un ou deux elements (outil Mesurer ou Selection).",
                                         "Select one or two items (Measure or Select tool)."));
  for (const auto& [label, value] : rows) kit::caption_value_row(ui, label, value);
  ui.add_space(6.0f);
}

// A dimension's unit, drag speed and upper bound: angles in degrees up to 180, lengths in millimetres.
struct DimensionField {
  std::string_view unit;
  double speed, max;
};
// An empty result marks a relation without a value, such as a tangency; relation_rows then draws
// its name and delete button alone. A type accepted here must also have a double `value`, since
// relation_rows dereferences what dimension_value returns for it.
std::optional<DimensionField> dimension_field(const doc::Constraint3d& c) {
  namespace c3 = doc::constraint3d;
  if (std::holds_alternative<c3::AngleTo>(c) || std::holds_alternative<c3::Angle>(c)) return DimensionField{"\u00B0", 0.5, 180.0};
  if (std::holds_alternative<c3::Length>(c) || std::holds_alternative<c3::LineLine>(c) ||
      std::holds_alternative<c3::Distance>(c) || std::holds_alternative<c3::PointLine>(c) ||
      std::holds_alternative<c3::Radius>(c) || std::holds_alternative<c3::Diameter>(c))
    return DimensionField{" mm", 0.1, 1000000.0};
  return std::nullopt;
}

// Points into `c` itself, so the pointer is good as long as that constraint lives and keeps its
// type. Types without a double `value` give null.
double* dimension_value(doc::Constraint3d& c) {
  return std::visit(
      [](auto& v) -> double* {
        // The two tests are nested because the inner one names `v.value`, which wouldn't compile
        // for a type that lacks it.
        if constexpr (requires { v.value; })
          if constexpr (std::is_same_v<std::decay_t<decltype(v.value)>, double>) return &v.value;
        return nullptr;
      },
      c);
}

// The solve's outcome, every relation with its controls at the right: "x" to delete it, and for a dimension
// the reference toggle, then its measure in parentheses (a reference) or a drag field on its value.
void relation_rows(const Sketch3dEditState& s, Ui& ui, Requests& out) {
  widgets::section_heading(ui, i18n::ui("Cotes et relations", "Dimensions and relations"));
  const theme::Palette& p = theme::active_palette();
  if (s.solve_report) {
    std::string line;
    pennox::Color colour = p.success();
    // A conflict is tested first and hides the degrees of freedom. Three degrees left with no
    // conflict show the count in the warning colour; zero shows the sketch as fully constrained.
    if (!s.solve_report->unsatisfied.empty()) {
      line = i18n::ui("Conflit", "Conflict");
      colour = p.danger();
    } else if (s.solve_report->degrees_of_freedom > 0) {
      line = fmt::format("{} : {}", i18n::ui("Degres de liberte", "Degrees of freedom"), s.solve_report->degrees_of_freedom);
      colour = p.warning();
    } else {
      line = i18n::ui("Entierement contraint", "Fully constrained");
    }
    Ui row = line_of(ui);
    const pennox::Response shown = row.label(line, widgets::font(row, theme::PROPORTIONAL, 12.0f), colour);
    widgets::register_widget(row, "sketch3d-solve", line, shown);
    ui.take(row);
  }
  if (s.sketch.relations.empty())
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Aucune cote : outil Cote, ou Perpendiculaire / Parallele sur deux lignes.",
                                         "No dimension: Dimension tool, or Perpendicular / Parallel on two lines."));
  for (std::size_t i = 0; i < s.sketch.relations.size(); ++i) {
    // The controls edit this copy. The stored relation is replaced in apply(), so the solve report
    // and the measures in this loop still match the sketch.
    doc::Relation3d r = s.sketch.relations[i];
    // The report names its unsatisfied relations by their index in the list, the same `i` as here.
    const bool red = s.solve_report &&
                     std::find(s.solve_report->unsatisfied.begin(), s.solve_report->unsatisfied.end(), i) !=
                         s.solve_report->unsatisfied.end();
    const bool selected = std::find(s.selection.begin(), s.selection.end(), app::SketchSel{SketchSelKind::Relation, i}) !=
                          s.selection.end();
    Ui row = line_of(ui, 24.0f);
    const std::string text = relation_name(r.constraint, i);
    const pennox::Response shown =
        row.label(text, widgets::font(row, theme::PROPORTIONAL, 12.0f), red ? p.danger() : selected ? p.accent() : p.text(),
                  0.0f, pennox::Sense::Click);
    widgets::register_widget(row, "sketch3d-relation", text, shown);
    if (shown.clicked) out.pick_relation = i;
    // Filled from the right, so the delete button added first stands at the end of the line and
    // the value is placed to its left.
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    const pennox::Response remove = widgets::small_icon_button(right, "x", p.text_secondary());
    widgets::register_widget(right, "button", fmt::format("sketch3d-remove-relation:{}", i), remove);
    kit::tooltip(right, remove, i18n::ui("Supprimer", "Delete"));
    if (remove.clicked) out.remove_relation = i;
    if (const auto field = dimension_field(r.constraint)) {
      // Points into the copy `r`, so a drag writes there and the request then carries the new
      // value.
      double* value = dimension_value(r.constraint);
      // Measured on the sketch as it stands, and it can be empty. A reference without a measure
      // shows no number.
      const std::optional<double> measured = features::measure_relation3d(s.sketch, r.constraint);
      bool edited = false;
      if (r.driven) {
        if (measured)
          (void)right.label(fmt::format("({}{})", i18n::format_number(*measured, 2), field->unit),
                            widgets::font(right, theme::PROPORTIONAL, 12.0f), p.text_muted());
      } else {
        const widgets::DragFieldResponse typed =
            widgets::drag_field(right, fmt::format("sketch3d-relation-value:{}", i), *value, kFieldWidth,
                                {.speed = field->speed, .min = 0.0, .max = field->max, .suffix = field->unit});
        if (typed.changed) {
          edited = true;
          out.drag_going_on = typed.dragging && !typed.drag_started;
        }
      }
      Ui toggle = right.child(right.available_rect(), pennox::Layout::row());
      bool driven = r.driven;
      const bool flipped = widgets::check_box(toggle, fmt::format("sketch3d-relation-reference:{}", i), "", driven);
      // check_box tells just whether it was flipped, so the response the tooltip needs is put
      // together by hand from the box's rectangle and ImGui's mouse test.
      pennox::Response box;
      box.rect = toggle.min_rect();
      box.id = pennox::hash_id(0, fmt::format("sketch3d-relation-reference:{}", i));
      box.hovered = ImGui::IsMouseHoveringRect({box.rect.x0, box.rect.y0}, {box.rect.x1, box.rect.y1});
      kit::tooltip(toggle, box, i18n::ui("Cote de reference", "Reference dimension"));
      right.take(toggle);
      if (flipped) {
        // A dimension made driving keeps what it measures, so the geometry stays.
        if (!driven && measured) *value = *measured;
        r.driven = driven;
        edited = true;
        // A flip is a step of its own and must get its undo copy.
        out.drag_going_on = false;
      }
      if (edited) out.relation = {i, r};
    }
    row.take(right);
    ui.take(row);
  }
}

// Carries out the frame's requests once the rows are drawn. Undo copies are taken before the
// sketch is touched, and the solve comes after. Stored indices are checked where they are used
// directly, since an earlier request may have changed the lists. Deletions come last because they
// shift the indices that the other requests hold.
void apply(Sketch3dEditState& s, const Requests& r) {
  if (r.plane) app::set_work_plane(s, *r.plane);
  if (r.toggle_picking) {
    // The flag is flipped before the test, so the first branch is the start of the picking. Its
    // end puts the current tool's hint back in the status line.
    s.picking_plane = !s.picking_plane;
    if (s.picking_plane)
      app::set_sketch_status(s,
                             i18n::ui("Cliquez un plan de construction ou une face plane (Echap : annuler).",
                                      "Click a construction plane or a planar face (Esc: cancel)."),
                             app::StatusKind::Neutral);
    else {
      const auto [fr, en] = app::sketch3d_tool_hint(s.tool);
      app::set_sketch_status(s, i18n::ui(fr, en), app::StatusKind::Neutral);
    }
  }
  // Written after the plane is set, so an offset asked for in the same frame is the one that
  // stays.
  if (r.offset) s.plane_offset = *r.offset;
  if (r.add_point) {
    // The copy has to be taken before the point is added, or undoing would bring back a sketch
    // that already has it.
    app::push_undo_snapshot(s);
    const doc::Index p = doc::add_point3d(s.sketch, s.coordinate_point);
    // The new point becomes the whole selection, so its coordinates show in the panel on the next
    // frame.
    s.selection = {{SketchSelKind::Point, p}};
    app::solve_and_report(s);
  }
  // The undo choice is passed on as the last argument: true for a typed value or a drag's first
  // frame, false for the frames after it.
  if (r.diameter) (void)app::resize_circle(s, r.diameter->first, r.diameter->second, !r.drag_going_on);
  if (r.move_point && r.move_point->first < s.sketch.points.size()) {
    if (!r.drag_going_on) app::push_undo_snapshot(s);
    s.sketch.points[r.move_point->first].position = r.move_point->second;
    // This solve is given the index of the moved point, unlike the plain solve used for the other
    // edits.
    app::solve_holding_point(s, r.move_point->first);
  }
  if (r.relation && r.relation->first < s.sketch.relations.size()) {
    if (!r.drag_going_on) app::push_undo_snapshot(s);
    s.sketch.relations[r.relation->first] = r.relation->second;
    app::solve_and_report(s);
  }
  if (r.pick_relation && *r.pick_relation < s.sketch.relations.size())
    s.selection = {{SketchSelKind::Relation, *r.pick_relation}};
  if (r.construction) app::toggle_construction(s);
  if (r.detach) app::detach_selection(s);
  if (r.edit_link) app::open_link_for_edit(s, *r.edit_link);
  // A committed helix value is one step, a caption's whole drag too; the helix follows it at the solve.
  if (r.helix && r.helix->first < s.sketch.curves.size()) {
    // A drag over thirty frames thus leaves one copy, taken on its first changed frame, and a
    // single undo goes back to before the drag.
    if (!r.helix_dragging) app::push_undo_snapshot(s);
    std::optional<doc::Helix3d>& kept = s.sketch.curves[r.helix->first].helix;
    // A helix that was using the defaults gets its own settings here, so later changes to the
    // tool's defaults no longer reach it.
    if (!kept) kept = s.helix_defaults;
    doc::Helix3d& h = *kept;
    const doc::Helix3d typed = r.helix->second;
    // The edited fields are copied one by one, which leaves `along` as the sketch has it. A field
    // added to the rows must be added here as well, or its edits would be lost.
    h.pitch = typed.pitch;
    h.turns = typed.turns;
    h.taper = typed.taper;
    h.clockwise = typed.clockwise;
    h.reversed = typed.reversed;
    app::solve_and_report(s);
  }
  if (r.helix_diameter)
    (void)app::resize_helix(s, r.helix_diameter->first, r.helix_diameter->second, !r.drag_going_on && !r.helix);
  if (r.remove_relation && *r.remove_relation < s.sketch.relations.size()) {
    // The button on a relation's row works through the selection: the relation replaces what was
    // selected and is then deleted like any selected item. It also takes precedence over the
    // general delete button, so one frame runs one deletion.
    s.selection = {{SketchSelKind::Relation, *r.remove_relation}};
    app::delete_sketch3d_selection(s);
  } else if (r.remove) {
    app::delete_sketch3d_selection(s);
  }
}

}  // namespace

// Draws the panel for one frame: the rows read the state and fill `requests`, and apply() runs at
// the very end. The helix defaults, the corner size, the snap setting and the coordinates to add
// are edited directly by their rows, since they are not part of the sketch.
void sketch3d_panel(Sketch3dEditState& s, Ui& ui) {
  Requests requests;
  widgets::section_heading(ui, i18n::ui("Esquisse 3D", "3D sketch"));
  kit::caption_value_row(ui, i18n::ui("Outil", "Tool"), app::sketch3d_tool_name(s.tool));
  const auto [fr, en] = app::sketch3d_tool_hint(s.tool);
  (void)widgets::show_callout(ui, widgets::StatusKind::Info, i18n::ui(fr, en));
  ui.add_space(6.0f);
  work_plane_rows(s, ui, requests);
  ui.add_space(6.0f);
  coordinate_rows(s, ui, requests);
  ui.add_space(6.0f);
  selection_rows(s, ui, requests);
  ui.add_space(6.0f);
  // With the helix tool active these fields set what new helices start from. The returned change
  // is dropped, as there is no sketch edit to undo or solve. The pitch is always editable here
  // because no axis is known yet.
  if (s.tool == app::Tool3::Helix) {
    (void)helix_fields(ui, "sketch3d-helix", s.helix_defaults, std::nullopt);
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Sur un axe : pas = longueur / tours.", "On an axis: pitch = length / turns."));
    ui.add_space(6.0f);
  }
  if (selected_helix_rows(s, ui, requests)) ui.add_space(6.0f);
  // Both corner tools share one size, so a value set as a fillet's radius is also the chamfer's
  // distance.
  if (s.tool == app::Tool3::Fillet || s.tool == app::Tool3::Chamfer) {
    labelled(ui, s.tool == app::Tool3::Fillet ? i18n::ui("Rayon", "Radius") : "Distance", [&](Ui& right) {
      (void)widgets::drag_field(right, "sketch3d-corner-size", s.corner_size, kFieldWidth,
                                {.speed = 0.1, .min = 0.001, .max = 1000000.0, .suffix = " mm"});
    });
    ui.add_space(6.0f);
  }
  measure_rows(s, ui);
  relation_rows(s, ui, requests);
  ui.add_space(6.0f);
  // Counted before apply(), so a point added in this frame shows up in the number on the next one.
  kit::caption_value_row(ui, "Points", std::to_string(s.sketch.points.size()));
  kit::caption_value_row(ui, i18n::ui("Courbes", "Curves"), std::to_string(s.sketch.curves.size()));
  // Must stay after the last row: the rows above hold indices and references into the sketch,
  // which an added or deleted element would make stale.
  apply(s, requests);
}

}  // namespace vx::gui::sketch3d
