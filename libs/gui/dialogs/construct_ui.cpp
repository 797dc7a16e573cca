/*
 * Builds the editor of one construction feature by visiting its record and drawing the rows that
 * fit the alternative it holds. construct_ui gathers the reference choices once, puts them in a
 * Rows object with the widgets' area and the binding context, and hands it down to the functions
 * that draw. Reference rows write the chosen value into the record, number rows go through
 * bound_value_row, and both fold what happened into the one outcome that is returned. Two controls
 * write application state instead of the record: the button that places a point in the view and
 * the repeat box of a point on a face.
 */
#include "gui/dialogs/construct_ui.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>
#include <variant>

#include "app/dialogs/reference_labels.hpp"
#include "app/interaction/interaction_state.hpp"
#include "gui/dialogs/feature_rows.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"

namespace vx::gui::dialogs {

namespace {

using pennox::Ui;
using i18n::ui;
namespace cs = doc::construction;

// Indexed by axis number, in step with the axes, flips, offsets and rotations of a coordinate
// system.
constexpr std::array<std::string_view, 3> kLetters{"X", "Y", "Z"};

// What the row functions share during one call. It holds references, so it must not outlive
// construct_ui, and it is filled as an aggregate: the order of the first five fields has to match
// the initializer there.
struct Rows {
  app::AppState& app;
  Ui& area;
  doc::FeatureId id;
  BindingContext& bind;
  app::ConstructionChoices choices;
  RowOutcome outcome = RowOutcome::Unchanged;

  // Makes a widget key from the row and the feature, such as "construct-plane:7" for feature 7, so
  // that the same row of two features does not share widget state.
  std::string salt(std::string_view row) const { return fmt::format("construct-{}:{}", row, id.value); }
  // Can raise the outcome to Edited but not lower it: a row that did nothing leaves the earlier
  // result standing.
  void changed(bool yes) { outcome = edited_if(outcome, yes); }
  // The later row wins here: after a row that gave Edited, a number still being typed turns the
  // outcome into Editing. The key also names the binding, so changing one would part the field
  // from its stored expression.
  void number(std::string_view label, std::string_view key, double& value, double step, double min) {
    outcome = later(outcome, bound_value_row(bind, area, label, key, value, step, min));
  }
  // Signed: the value may go down to -1 000 000, so a distance can point to either side.
  void length(std::string_view label, std::string_view key, double& value) { number(label, key, value, 0.1, -kMaxValue); }
  void plane(std::string_view row, std::string_view label, doc::PlaneRef& p) {
    changed(plane_choice_row(area, salt(row), label, p, choices.planes, app::plane_ref_label(app, p), false));
  }
  void axis(std::string_view row, std::string_view label, doc::AxisRef& a) {
    changed(axis_choice_row(area, salt(row), label, a, choices.axes, app::axis_ref_label(app, a), false));
  }
  void point(std::string_view row, std::string_view label, doc::PointRef& p) {
    changed(ref_choice_row(area, salt(row), label, p, choices.points, app::point_ref_label(app, p), false));
  }
  void face(std::string_view row, std::string_view label, doc::FaceRef& f) {
    changed(ref_choice_row(area, salt(row), label, f, choices.faces, app::face_choice_label(f), false));
  }
  // The sketch test comes after the path's row, so a sketch chosen in this frame shows its curves
  // at once.
  void path(doc::PathRef& p, double& ratio) {
    changed(ref_choice_row(area, salt("path"), ui("Trajectoire", "Path"), p, choices.paths, app::path_ref_label(app, p), false));
    if (auto* sketch = std::get_if<doc::path_ref::Sketch>(&p)) changed(curve_choice_row(area, sketch->curves));
    number(ui("Position (0-1)", "Position (0-1)"), "ratio", ratio, 0.01, 0.0);
    // The number row's own upper limit is 1 000 000, so the ratio is cut here: 1.7, typed or given
    // by an expression, becomes 1.0.
    ratio = std::clamp(ratio, 0.0, 1.0);
  }
  void heading(std::string_view text) {
    area.add_space(4.0f);
    (void)area.label(text, widgets::font(area, theme::GEIST_SEMIBOLD, 13.0f), theme::active_palette().text());
  }
};

// True for a datum reference whose id is 0. plane_point_rows takes it as a plane still to be
// chosen and disables placing in the view.
bool to_pick(const doc::PlaneRef& p) {
  const auto* d = std::get_if<doc::plane_ref::Datum>(&p);
  return d && d->value.value == 0;
}

// The button switches a mode of the application and does not touch the record, so a click on it
// leaves the outcome as it was.
void plane_point_rows(Rows& r, cs::PlanePoint& p) {
  r.plane("plane", ui("Plan", "Plane"), p.plane);
  r.length(ui("X du plan", "Plane X"), "x", p.x);
  r.length(ui("Y du plan", "Plane Y"), "y", p.y);
  // One slot for the whole application: starting a placement here takes over from another feature
  // that held it.
  std::optional<doc::FeatureId>& mode = r.app.commands.point_placement;
  const bool placing = mode == r.id;
  const bool enabled = !to_pick(p.plane);
  const bool was = r.area.enabled();
  // Combined with the area's own state, so the button is not enabled inside a disabled panel. The
  // old state is put back right after the button, or the rows below would be disabled too.
  r.area.set_enabled(was && enabled);
  widgets::ButtonOptions button;
  button.icon = "crosshair";
  button.text = placing ? ui("Cliquez dans la vue...", "Click in the view...") : ui("Placer dans la vue", "Place in the view");
  if (placing) button.fill = theme::active_palette().accent_soft();
  const pennox::Response clicked = widgets::button(r.area, button);
  r.area.set_enabled(was);
  if (clicked.clicked && enabled) {
    // A second click while placing leaves the mode.
    if (placing) mode.reset();
    else mode = r.id;
  }
}

void face_point_rows(Rows& r, cs::FacePoint& p) {
  r.face("face", "Face", p.face);
  r.length("X", "x", p.at[0]);
  r.length("Y", "y", p.at[1]);
  r.length("Z", "z", p.at[2]);
  // The application's flag, not the point's: ticking it records nothing.
  const float top = r.area.cursor().y;
  (void)checkbox_row(r.area, r.salt("repeat"), ui("Chaque clic ajoute un point", "Each click adds a point"),
                     r.app.interaction->repeat_face_points);
  // The check box returns no rectangle, so the row's is rebuilt from the cursor before and after
  // it, across the available width, and tested against the mouse for the tooltip.
  const pennox::Rect a = r.area.available_rect();
  pennox::Response row;
  row.rect = {a.x0, top, a.x1, r.area.cursor().y};
  const ImGuiIO& io = ImGui::GetIO();
  row.hovered = row.rect.contains({io.MousePos.x, io.MousePos.y});
  kit::tooltip(r.area, row, ui("Decoche : un clic deplace ce point", "Unchecked: a click moves this point"));
  info_callout(r.area, ui("Cliquez sur une face dans la vue pour y poser le point ; X, Y, Z sont ramenes sur la face. La "
                          "croix de la fenetre abandonne tous les points poses.",
                          "Click a face in the view to place the point there; X, Y, Z are brought back onto the face. The "
                          "window's cross discards every point placed."));
}

// An axis of a coordinate system: automatic, any axis choice, or the normal of a picked planar face.
void frame_axis_row(Rows& r, std::size_t k, std::optional<doc::AxisRef>& axis) {
  // The empty value is itself a choice, Automatic. It comes first, then the axes, then the
  // normals.
  std::vector<app::RefChoice<std::optional<doc::AxisRef>>> choices{{std::string(ui("Automatique", "Automatic")), std::nullopt}};
  for (const auto& c : r.choices.axes) choices.push_back({c.label, c.value});
  // Planes that are not faces are passed over: the normal offered here is stored as a face
  // reference.
  for (const auto& c : r.choices.planes)
    if (const auto* face = std::get_if<doc::plane_ref::Face>(&c.value))
      choices.push_back({fmt::format("{} {}", ui("Normale :", "Normal:"), c.label), doc::axis_ref::Face{face->value}});
  const std::string label = fmt::format("{} {}", ui("Axe", "Axis"), kLetters[k]);
  if (ref_choice_row(r.area, r.salt(fmt::format("axis{}", k)), label, axis, choices,
                     app::axis_direction_label(r.app, axis), false))
    r.changed(true);
}

void coordinate_system_rows(Rows& r, cs::CoordinateSystem& c) {
  r.point("origin", ui("Origine", "Origin"), c.origin);
  // Pointers, so that the loop edits the record's own x, y and z while `k` also picks the matching
  // flip.
  std::array<std::optional<doc::AxisRef>*, 3> axes{&c.x, &c.y, &c.z};
  for (std::size_t k = 0; k < 3; ++k) {
    frame_axis_row(r, k, *axes[k]);
    // An automatic axis has no box to reverse it. Its stored flip is not cleared here, so it shows
    // again when an axis is chosen.
    if (*axes[k]) r.changed(checkbox_row(r.area, r.salt(fmt::format("flip{}", k)), ui("Inverser", "Reverse"), c.flip[k]));
  }
  r.heading(ui("Placement (triedre)", "Placement (triad)"));
  // Keys of the number rows, under which their bindings are found; they are not shown to the user.
  constexpr std::array<std::string_view, 3> kOffsets{"dx", "dy", "dz"}, kTurns{"rx", "ry", "rz"};
  for (std::size_t k = 0; k < 3; ++k)
    r.length(fmt::format("{} {} (mm)", ui("Decalage", "Offset"), kLetters[k]), kOffsets[k], c.offset[k]);
  // Turns move in steps of one degree and may go down to -360, where the offsets above use the
  // signed length range.
  for (std::size_t k = 0; k < 3; ++k)
    r.number(fmt::format("Rotation {} (deg)", kLetters[k]), kTurns[k], c.rotation[k], 1.0, -360.0);
  // The reset button is drawn when at least one of the six numbers is not zero; a frame left in
  // place does not show it.
  const bool moved = std::ranges::any_of(c.offset, [](double v) { return v != 0.0; }) ||
                     std::ranges::any_of(c.rotation, [](double v) { return v != 0.0; });
  if (moved && widgets::icon_text_button(r.area, "rotate-ccw-square", ui("Remettre a zero", "Reset")).clicked) {
    c.offset = {};
    c.rotation = {};
    r.changed(true);
  }
  info_callout(r.area, ui("Cliquez dans la vue l'origine, puis les axes X et Y (segments d'esquisse, aretes, axes principaux, "
                          "faces planes) ; les fleches du triedre deplacent le repere.",
                          "Click the origin in the view, then the X and Y axes (sketch segments, edges, main axes, planar "
                          "faces); the triad arrows move the frame."));
}

void external_rows(Rows& r, cs::External& e) {
  header_value_row(r.area, ui("Assemblage", "Assembly"), e.value.assembly);
  header_value_row(r.area, "Element", e.value.label);
  // Without a source there is no link left to break, so the rows end with the note.
  if (!e.value.source) {
    info_callout(r.area, ui("Lien rompu : geometrie figee.", "Link broken: geometry frozen."));
    return;
  }
  info_callout(r.area, ui("Liee a l'assemblage : remise a jour a chaque edition dans l'assemblage.",
                          "Linked to the assembly: updated on each in-place edit."));
  if (widgets::icon_text_button(r.area, "link", ui("Rompre le lien", "Break link")).clicked) {
    // Drops the source and leaves the rest of the value alone. The next frame shows the broken
    // link's note, and no row here can restore the link.
    e.value.source.reset();
    r.changed(true);
  }
}

// One branch for each shape of record. Alternatives with the same fields share a branch, such as a
// mid plane and the axis of two planes, and one that matches no branch would draw nothing.
void variant_rows(Rows& r, doc::Construction& record) {
  const std::string_view plane1 = ui("Plan 1", "Plane 1"), plane2 = ui("Plan 2", "Plane 2");
  const std::string_view edge1 = ui("Arete 1", "Edge 1"), edge2 = ui("Arete 2", "Edge 2");
  std::visit(
      [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        // The tests must stay `if constexpr`: the lambda is compiled for each alternative, and a
        // plain `if` would ask for fields such as `c.plane` in types without them.
        if constexpr (std::is_same_v<C, cs::OffsetPlane>) {
          r.plane("plane", ui("Plan", "Plane"), c.plane);
          r.length("Distance", "distance", c.distance);
        } else if constexpr (std::is_same_v<C, cs::AnglePlane>) {
          r.axis("axis", ui("Axe", "Axis"), c.axis);
          r.plane("plane", ui("Reference", "Reference"), c.plane);
          // The angle is signed and drags by one degree, unlike the lengths, which drag by 0.1.
          r.number("Angle (deg)", "angle", c.angle, 1.0, -360.0);
        } else if constexpr (std::is_same_v<C, cs::TangentPlane>) {
          r.face("face", "Face", c.face);
          r.plane("plane", ui("Reference", "Reference"), c.plane);
          r.number("Angle (deg)", "angle", c.angle, 1.0, -360.0);
        } else if constexpr (std::is_same_v<C, cs::MidPlane> || std::is_same_v<C, cs::TwoPlanesAxis>) {
          r.plane("a", plane1, c.a);
          r.plane("b", plane2, c.b);
        } else if constexpr (std::is_same_v<C, cs::TwoEdgesPlane> || std::is_same_v<C, cs::TwoEdgesPoint>) {
          r.axis("a", edge1, c.a);
          r.axis("b", edge2, c.b);
        } else if constexpr (std::is_same_v<C, cs::ThreePointsPlane>) {
          r.point("a", "Point 1", c.a);
          r.point("b", "Point 2", c.b);
          r.point("c", "Point 3", c.c);
        } else if constexpr (std::is_same_v<C, cs::TangentAtPointPlane> || std::is_same_v<C, cs::PerpendicularAxis>) {
          r.face("face", "Face", c.face);
          r.point("point", "Point", c.point);
        } else if constexpr (std::is_same_v<C, cs::PathPlane> || std::is_same_v<C, cs::PathPoint>) {
          // A plane and a point on a path take the same two values, a path and a place along it
          // from 0 to 1.
          r.path(c.path, c.ratio);
        } else if constexpr (std::is_same_v<C, cs::CylinderAxis>) {
          r.face("face", "Face", c.face);
        } else if constexpr (std::is_same_v<C, cs::TwoPointsAxis>) {
          r.point("a", "Point 1", c.a);
          r.point("b", "Point 2", c.b);
        } else if constexpr (std::is_same_v<C, cs::EdgeAxis>) {
          r.axis("edge", ui("Arete", "Edge"), c.edge);
        } else if constexpr (std::is_same_v<C, cs::VertexPoint>) {
          r.point("point", ui("Sommet", "Vertex"), c.point);
        } else if constexpr (std::is_same_v<C, cs::ThreePlanesPoint>) {
          r.plane("a", plane1, c.a);
          r.plane("b", plane2, c.b);
          r.plane("c", ui("Plan 3", "Plane 3"), c.c);
        } else if constexpr (std::is_same_v<C, cs::CenterPoint>) {
          r.point("center", ui("Centre", "Center"), c.center);
        } else if constexpr (std::is_same_v<C, cs::EdgePlanePoint>) {
          r.axis("edge", ui("Arete", "Edge"), c.edge);
          r.plane("plane", ui("Plan", "Plane"), c.plane);
        } else if constexpr (std::is_same_v<C, cs::CoordinatesPoint>) {
          // Free coordinates, with no reference row and no placing in the view.
          r.length("X", "x", c.x);
          r.length("Y", "y", c.y);
          r.length("Z", "z", c.z);
        } else if constexpr (std::is_same_v<C, cs::PlanePoint>) {
          plane_point_rows(r, c);
        } else if constexpr (std::is_same_v<C, cs::FacePoint>) {
          face_point_rows(r, c);
        } else if constexpr (std::is_same_v<C, cs::CoordinateSystem>) {
          coordinate_system_rows(r, c);
        } else if constexpr (std::is_same_v<C, cs::External>) {
          external_rows(r, c);
        }
      },
      record);
}

}  // namespace

RowOutcome construct_ui(app::AppState& app, Ui& area, doc::FeatureId id, doc::Construction& record, BindingContext& bind) {
  // The choices are gathered before the rows run, so a reference changed in this call does not
  // alter the lists until the next one.
  Rows r{app, area, id, bind, app::construction_choices(app, id)};
  variant_rows(r, record);
  area.add_space(4.0f);
  // Shown under every kind of record, also those whose rows hold no face or edge.
  info_callout(area, ui("Les faces et aretes selectionnees dans la vue s'ajoutent aux choix.",
                        "Faces and edges selected in the view are added to the choices."));
  return r.outcome;
}

}  // namespace vx::gui::dialogs
