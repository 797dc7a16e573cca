/*
 * Draws the option rows for whichever sketch tool is active and writes each edit straight into the
 * editor's options. The entry point switches on the tool and builds the rows from small helpers,
 * most of which open a child row, fill it and hand it back to the box. Buttons that act on
 * geometry do nothing while the rows are drawn; they only record which operation was asked for.
 * After the rows, the options are clamped and then the recorded operation runs, so that order must
 * hold for the operation to work with corrected values.
 */
#include "gui/sketch/tool_options_panel.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/sketch/sketch_transforms.hpp"
#include "gui/sketch/constraint_rows.hpp"
#include "gui/kit/dialog_rows.hpp"
#include "gui/kit/touch_widgets.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/drag_field.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "sketch/text/fonts.hpp"

namespace vx::gui::sketch {

namespace {

using app::SketchTool;
using pennox::Ui;

constexpr float kWidth = 230.0f;
constexpr float kRow = 26.0f;

// What the panel's buttons ask for, run once the rows are drawn.
enum class Apply : std::uint8_t { None, Scale, Pattern, Fillet, Chamfer, Offset, Move };

void hint(Ui& box, std::string_view text) {
  widgets::wrapped_label(box, text, theme::active_palette().text_secondary(),
                         widgets::font(box, theme::PROPORTIONAL, 11.0f));
}

// Claims a full-width strip of the box and opens a child over it. The child's id mixes the
// parent's id with the given text, so `id` must differ between rows of the same box. The caller
// has to pass the row to `box.take` when its widgets are drawn.
Ui row_of(Ui& box, std::string_view id, float height = kRow) {
  const pennox::Rect place = box.allocate({kWidth, height});
  return box.child(place, pennox::Layout::row(), pennox::hash_id(box.id(), id));
}

// Buttons that each store one value; the chosen one is checked.
template <class T>
void choice(Ui& box, std::string_view id, T& value, std::initializer_list<std::pair<T, std::string_view>> options) {
  Ui row = row_of(box, id);
  // Each option compares itself with `value` at the moment it is drawn, and a click stores the new
  // value at once. With Edge chosen, a click on Inscribed removes the check from Edge in the same
  // frame, because Edge is drawn later, while Inscribed shows its own check on the next one.
  for (const auto& [v, text] : options) {
    const pennox::Response r = widgets::icon_text_button(row, v == value ? "check" : "", text);
    // The registered name ends in the displayed text, so it changes with the interface language
    // wherever that text comes from `i18n::ui`.
    widgets::register_widget(row, "sketch-choice", fmt::format("{}/{}", id, text), r, v == value);
    if (r.clicked) value = v;
  }
  box.take(row);
}

// A caption at the left, the field dragged at `speed` at the right; the values come back into range after
// the rows (clamp_tool_options).
void number(Ui& box, std::string_view caption, std::string_view id, double& value, double speed,
            std::string_view unit = {}) {
  // The row needs somewhere to report a change, but the flag is dropped here: the options are
  // clamped after the rows whether or not a value moved.
  bool changed = false;
  inspector_number_row(box, id, caption, value, speed, unit, changed);
}

bool check(Ui& box, std::string_view id, std::string_view label, bool& value) {
  return widgets::check_box(box, id, label, value);
}

// A button that may be drawn disabled; true when clicked while enabled.
bool action(Ui& box, std::string_view id, std::string_view text, bool enabled) {
  Ui row = row_of(box, id, 28.0f);
  // Must come before the button is drawn, since the button takes its enabled look from the row.
  row.set_enabled(enabled);
  const pennox::Response r = widgets::icon_text_button(row, "", text);
  widgets::register_widget(row, "button", id, r);
  box.take(row);
  // `enabled` is tested again so that the result stays false for a disabled button whatever the
  // response says.
  return enabled && r.clicked;
}

// The font list is fetched on the first call and kept for the life of the program, so the
// drop-down does not query it every frame. A font that becomes available later does not appear
// until a restart. The returned reference stays valid.
const std::vector<std::string>& font_families() {
  static const std::vector<std::string> families = vx::sketch::available_text_fonts();
  return families;
}

void text_options(app::SketchToolOptions& o, Ui& box) {
  box.add_space(4.0f);
  widgets::TextFieldOptions multi;
  multi.rows = 3;
  widgets::text_field(box, "tool-text-content", o.text_content, 220.0f, multi);
  hint(box, i18n::ui("Entree : nouvelle ligne.", "Enter: new line."));
  check(box, "tool-text-on-curve", i18n::ui("Sur une courbe", "Along a curve"), o.text_on_curve);
  if (o.text_on_curve)
    hint(box, i18n::ui("Cliquez la courbe a l'endroit ou le texte commence.", "Click the curve where the text starts."));
  {
    // The alignment row works on a plain number, so the enum goes through a byte. Only 0, 1 and 2
    // are cast back; a larger result leaves the stored alignment as it was.
    std::uint8_t align = static_cast<std::uint8_t>(o.text_align);
    if (kit::alignment_row(box, align) && align < 3) o.text_align = static_cast<vx::sketch::TextAlign>(align);
  }
  number(box, i18n::ui("Interligne", "Line spacing"), "tool-text-line-spacing", o.text_line_spacing, 0.05);
  number(box, i18n::ui("Hauteur", "Height"), "tool-text-height", o.text_height, 0.1);
  {
    const std::vector<std::string>& families = font_families();
    // When the stored font is not in the list, `find` gives the end and `index` equals
    // `families.size()`. The bounds test below then keeps that index from being read, and the
    // stored name survives until another font is picked. An empty list ends the same way, with
    // index 0 and size 0.
    std::size_t index = static_cast<std::size_t>(std::ranges::find(families, o.text_font) - families.begin());
    Ui row = row_of(box, "tool-text-font-row");
    if (widgets::drop_down(row, "text-font", index, families, 150.0f) && index < families.size()) o.text_font = families[index];
    box.take(row);
  }
  Ui style = row_of(box, "tool-text-style");
  check(style, "tool-text-bold", i18n::ui("Gras", "Bold"), o.text_bold);
  check(style, "tool-text-italic", i18n::ui("Italique", "Italic"), o.text_italic);
  box.take(style);
}

// A length of the tool's options, dragged or typed in millimetres; drawn disabled until its box is ticked.
void tool_option_length_field(Ui& right, std::string_view id, double& value, bool enabled) {
  // Disabling applies to the whole `right` child, which is why the caller gives the field a child
  // of its own and keeps the tick box outside it. The lower limit of 0.001 keeps the length above
  // zero.
  right.set_enabled(enabled);
  (void)widgets::drag_field(right, id, value, 80.0f, {.speed = 0.1, .min = 0.001, .max = 1e6, .decimals = 3, .suffix = " mm"});
}

void ellipse_options(app::SketchToolOptions& o, Ui& box) {
  // One row per radius: a tick box at the left and the length at the right. The field reads
  // `fixed` after the box is drawn, so a tick can enable it within the same frame.
  const auto radius = [&](std::string_view id, std::string_view label, bool& fixed, double& value) {
    Ui row = row_of(box, id, 28.0f);
    // The suffix keeps the tick box's id apart from the row and the length field, which both use
    // `id` itself.
    check(row, fmt::format("{}-fixed", id), label, fixed);
    // The child covers what the tick box left free and lays out from the right, so the fields of
    // both rows line up at the right edge however long the labels are.
    Ui right = row.child(row.available_rect(), pennox::Layout::rtl());
    tool_option_length_field(right, id, value, fixed);
    row.take(right);
    box.take(row);
  };
  // Index 0 of both arrays is the major radius and index 1 the minor one; the flag and the value
  // must use the same index.
  radius("tool-ellipse-major", i18n::ui("Grand rayon", "Major radius"), o.ellipse_radius_fixed[0], o.ellipse_radii[0]);
  radius("tool-ellipse-minor", i18n::ui("Petit rayon", "Minor radius"), o.ellipse_radius_fixed[1], o.ellipse_radii[1]);
  hint(box, i18n::ui("Rayon impose : le clic ne donne que la direction (grand) ou le cote (petit). Les cotes posees se "
                     "deplacent en glissant leur valeur.",
                     "Fixed radius: the click only gives the direction (major) or the side (minor). The placed "
                     "dimensions move by dragging their value."));
}

// Shows the two stages of the mirror tool as a pair of buttons driven by one flag,
// `mirror_line_stage`. Unlike `choice`, the clicks are applied after both buttons are drawn, so
// the two checks agree with each other within a frame.
void mirror_options(app::SketchEditor& e, Ui& box) {
  hint(box, app::mirror_options_hint(e));
  Ui row = row_of(box, "tool-mirror-stage");
  const pennox::Response objects =
      widgets::icon_text_button(row, e.options.mirror_line_stage ? "" : "check", i18n::ui("Objets", "Objects"));
  widgets::register_widget(row, "sketch-choice", "tool-mirror-stage/objects", objects, !e.options.mirror_line_stage);
  // The second button sits in its own child so that disabling it does not affect the Objects
  // button, which must stay usable to go back.
  Ui line = row.child(row.available_rect(), pennox::Layout::row());
  const bool enabled = app::tool_option_buttons(e).mirror_line;
  line.set_enabled(enabled);
  const pennox::Response mirror_line =
      widgets::icon_text_button(line, e.options.mirror_line_stage ? "check" : "", i18n::ui("Ligne de symetrie", "Mirror line"));
  widgets::register_widget(line, "sketch-choice", "tool-mirror-stage/line", mirror_line, e.options.mirror_line_stage);
  row.take(line);
  box.take(row);
  if (objects.clicked) e.options.mirror_line_stage = false;
  // The stage moves on to the line only while that is enabled; going back to the objects has no
  // condition.
  if (mirror_line.clicked && enabled) e.options.mirror_line_stage = true;
}

}  // namespace

void show_tool_options(app::SketchEditor& e, Ui& box) {
  app::SketchToolOptions& o = e.options;
  // Taken once before the rows, so the buttons' enabled state reflects the editor as it was when
  // the frame began, not edits made in the rows below.
  const app::ToolOptionButtons can = app::tool_option_buttons(e);
  Apply apply = Apply::None;
  const auto heading = [&](std::string_view text) {
    box.add_space(4.0f);
    widgets::section_heading(box, text);
  };
  switch (e.tool) {
    case SketchTool::Polygon:
      heading(i18n::ui("Construction", "Construction"));
      choice<app::PolygonKind>(box, "tool-polygon-kind", o.polygon_kind,
                               {{app::PolygonKind::Circumscribed, i18n::ui("Circonscrit", "Circumscribed")},
                                {app::PolygonKind::Inscribed, i18n::ui("Inscrit", "Inscribed")},
                                {app::PolygonKind::Edge, i18n::ui("Arête", "Edge")}});
      // Three is the smallest number of sides that closes a polygon.
      inspector_count_row(box, "tool-polygon-sides", i18n::ui("Côtés", "Sides"), o.polygon_sides, 3, 64);
      break;
    case SketchTool::Slot:
      heading("Mode");
      choice<app::SlotKind>(box, "tool-slot-kind", o.slot_kind,
                            {{app::SlotKind::CenterToCenter, i18n::ui("Centres", "Centers")},
                             {app::SlotKind::Overall, i18n::ui("Globale", "Overall")},
                             {app::SlotKind::CenterPoint, i18n::ui("Point central", "Center pt")}});
      box.add_space(2.0f);
      // This row and the one above edit the same `slot_kind`, split only to fit the width. A kind
      // shown in one row leaves the other without a check: with CenterArc, none of the first three
      // buttons is checked.
      choice<app::SlotKind>(box, "tool-slot-arc-kind", o.slot_kind,
                            {{app::SlotKind::ThreePointArc, i18n::ui("Arc 3 points", "3-point arc")},
                             {app::SlotKind::CenterArc, i18n::ui("Arc centre", "Center arc")}});
      break;
    case SketchTool::Ellipse: ellipse_options(o, box); break;
    case SketchTool::Conic:
      number(box, "Rho", "tool-conic-rho", o.conic_rho, 0.01);
      hint(box, i18n::ui("Rho < 0,5 : ellipse, 0,5 : parabole, > 0,5 : hyperbole.",
                         "Rho < 0.5: ellipse, 0.5: parabola, > 0.5: hyperbola."));
      break;
    case SketchTool::Text: text_options(o, box); break;
    case SketchTool::Dimension:
      heading("Orientation");
      choice<app::LineOrientation>(box, "tool-dimension-orientation", o.dimension_orientation,
                                   {{app::LineOrientation::Aligned, i18n::ui("Alignee", "Aligned")},
                                    {app::LineOrientation::Horizontal, "Horiz."},
                                    {app::LineOrientation::Vertical, "Vert."}});
      break;
    case SketchTool::Project:
    case SketchTool::Intersect:
      box.add_space(4.0f);
      hint(box, i18n::ui("La geometrie importee est ancree (non associative).",
                         "Imported geometry is anchored (not associative)."));
      break;
    case SketchTool::Mirror: mirror_options(e, box); break;
    case SketchTool::CircularPattern:
      // This tool has no button of its own here: the rows only set the values and `apply` stays
      // None.
      inspector_count_row(box, "tool-circular-count", i18n::ui("Quantite", "Quantity"), o.circular_count, 2, 360);
      number(box, "Angle", "tool-circular-angle", o.circular_angle, 1.0, "°");
      check(box, "tool-circular-symmetric", i18n::ui("Symetrique", "Symmetric"), o.circular_symmetric);
      break;
    case SketchTool::Scale:
      number(box, i18n::ui("Facteur", "Factor"), "tool-scale-factor", o.scale_factor, 0.05);
      hint(box, app::scale_options_hint(e));
      if (action(box, "tool-scale-apply", i18n::ui("Appliquer ce facteur", "Apply this factor"), can.apply_scale))
        apply = Apply::Scale;
      break;
    case SketchTool::Blend:
      heading(i18n::ui("Continuite", "Continuity"));
      choice<app::FilletContinuity>(box, "tool-blend-continuity", o.fillet_continuity,
                                    {{app::FilletContinuity::Tangent, i18n::ui("Tangente (G1)", "Tangent (G1)")},
                                     {app::FilletContinuity::Curvature, i18n::ui("Courbure (G2)", "Curvature (G2)")}});
      break;
    case SketchTool::Fillet:
      number(box, i18n::ui("Rayon", "Radius"), "tool-fillet-radius", o.corner_size, 0.1, "mm");
      if (action(box, "tool-fillet-apply", i18n::ui("Appliquer au sommet", "Apply to the vertex"), can.fillet))
        apply = Apply::Fillet;
      break;
    case SketchTool::Chamfer:
      heading("Mode");
      choice<app::ChamferMode>(box, "tool-chamfer-mode", o.chamfer_mode,
                               {{app::ChamferMode::Equal, i18n::ui("Egale", "Equal")},
                                {app::ChamferMode::TwoDistances, "2 distances"},
                                {app::ChamferMode::DistanceAngle, "Dist. + angle"}});
      number(box, "Distance", "tool-chamfer-distance", o.corner_size, 0.1, "mm");
      // The mode is read after its buttons are drawn, so choosing another mode swaps the extra
      // field in the same frame. Equal needs no second value. `corner_size` is also the Fillet
      // tool's radius, so a value set there appears here as the distance.
      if (o.chamfer_mode == app::ChamferMode::TwoDistances)
        number(box, "Distance 2", "tool-chamfer-distance2", o.chamfer_distance2, 0.1, "mm");
      if (o.chamfer_mode == app::ChamferMode::DistanceAngle)
        number(box, "Angle", "tool-chamfer-angle", o.chamfer_angle, 1.0, "°");
      if (action(box, "tool-chamfer-apply", i18n::ui("Appliquer au sommet", "Apply to the vertex"), can.chamfer))
        apply = Apply::Chamfer;
      break;
    case SketchTool::Offset:
      number(box, "Distance", "tool-offset-distance", o.offset_distance, 0.1, "mm");
      hint(box, i18n::ui("Positif : vers l'exterieur (contour ferme) ou a gauche. Ou glissez une courbe selectionnee : "
                         "la distance suit le pointeur.",
                         "Positive: outward (closed loop) or to the left. Or drag a selected curve: the distance "
                         "follows the pointer."));
      box.add_space(6.0f);
      if (action(box, "tool-offset-apply", i18n::ui("Decaler la selection", "Offset selection"), can.offset))
        apply = Apply::Offset;
      break;
    case SketchTool::Move:
      number(box, "dX", "tool-move-dx", o.move_dx, 0.1, "mm");
      number(box, "dY", "tool-move-dy", o.move_dy, 0.1, "mm");
      number(box, "Rotation", "tool-move-rotation", o.move_rotation, 1.0, "°");
      check(box, "tool-move-copy", i18n::ui("Creer une copie", "Create a copy"), o.move_copy);
      hint(box, i18n::ui("Ou glissez les poignees dans la vue : la selection est deplacee au relachement.",
                         "Or drag the handles in the view: the selection moves on release."));
      box.add_space(6.0f);
      if (action(box, "tool-move-apply", i18n::ui("Appliquer a la selection", "Apply to selection"), can.move))
        apply = Apply::Move;
      break;
    case SketchTool::RectPattern:
      // A quantity of 1 is allowed per direction, unlike the circular pattern's minimum of 2, so 1
      // by 5 describes a single line.
      inspector_count_row(box, "tool-grid-count-x", i18n::ui("Quantite X", "Quantity X"), o.grid_count_x, 1, 100);
      number(box, i18n::ui("Etendue X", "Extent X"), "tool-grid-extent-x", o.grid_extent_x, 0.5, "mm");
      inspector_count_row(box, "tool-grid-count-y", i18n::ui("Quantite Y", "Quantity Y"), o.grid_count_y, 1, 100);
      number(box, i18n::ui("Etendue Y", "Extent Y"), "tool-grid-extent-y", o.grid_extent_y, 0.5, "mm");
      check(box, "tool-grid-symmetric", i18n::ui("Symetrique", "Symmetric"), o.grid_symmetric);
      box.add_space(6.0f);
      if (action(box, "tool-grid-apply", i18n::ui("Creer le reseau", "Create pattern"), can.pattern))
        apply = Apply::Pattern;
      break;
    default: return;  // the drawing tools without options, Trim, Extend and Break
  }
  // The number rows pass no limits, so a drag can leave a value out of range for a moment.
  // Clamping has to come before the switch below, or the operation would run on the raw value.
  app::clamp_tool_options(o);
  // A tool's rows hold at most one such button, so a single recorded value is enough. The
  // operations receive the whole editor and run once no row is still being drawn from it.
  switch (apply) {
    case Apply::Scale: app::apply_scale_factor(e); break;
    case Apply::Pattern: app::create_rectangular_pattern(e); break;
    case Apply::Fillet: app::fillet_selected_corner(e); break;
    case Apply::Chamfer: app::apply_chamfer(e); break;
    case Apply::Offset: app::apply_offset(e); break;
    case Apply::Move: app::apply_move(e); break;
    case Apply::None: break;
  }
}

}  // namespace vx::gui::sketch
