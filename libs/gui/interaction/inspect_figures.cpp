/*
 * Draws the sections of the inspect pane on the body, the feature hint, the physical properties,
 * the selection and the measure. The figures come from the last evaluation's snapshot and from the
 * mass totals in the application state, and a section without its data shows a hint instead. The
 * body and physical sections share the test body_group_shown, which decides which of them draws
 * the material rows. The physical texts are kept between frames and made again when their key
 * changes; the other sections build theirs in each frame.
 */
#include "gui/interaction/inspect_figures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/browser/browser_action.hpp"
#include "app/browser/browser_actions.hpp"
#include "app/browser/row_menus.hpp"
#include "app/interaction/body_summary.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/interaction/measure_report.hpp"
#include "app/interaction/point_targets.hpp"
#include "app/selection/picked_indices.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "gui/dialogs/material_rows.hpp"
#include "gui/interaction/measure_rows.hpp"
#include "gui/kit/frame_choice.hpp"
#include "gui/kit/paint_icon.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/colour_button.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"
#include "pennox/widgets/labels.hpp"
#include "render/viewport.hpp"

namespace vx::gui::interaction {

namespace {

using i18n::format_number;

// Null until an evaluation with a snapshot exists. The pointer leads into that evaluation and must
// not be kept beyond it.
const features::BodyTopology* final_topology(const app::AppState& app) {
  return app.evaluation && app.evaluation->snapshot ? &app.evaluation->snapshot->topology : nullptr;
}

// True also guarantees an active part, which body_section relies on when it dereferences the part.
bool body_group_shown(const app::AppState& app) {
  return app.body_selected && final_topology(app) && app::active_part_record(app);
}

}  // namespace

void body_header_row(pennox::Ui& ui, std::string_view part_name, std::string_view body_label) {
  const theme::Palette& p = theme::active_palette();
  const pennox::Rect a = ui.available_rect();
  pennox::Ui row = ui.child(pennox::Rect{a.x0, a.y0, a.x1, std::min(a.y1, a.y0 + 24.0f)}, pennox::Layout::row());
  const pennox::Rect icon = row.allocate({16.0f, 16.0f});
  (void)kit::paint_icon(row, icon, "shapes", {}, p.accent(), {});
  row.add_space(6.0f);
  const std::string title = std::string(part_name) + " \u00B7 " + std::string(body_label);
  const pennox::Response r = row.label(title, widgets::font(row, theme::GEIST_SEMIBOLD, 14.0f), p.text());
  widgets::register_widget(row, "body-title", title, r);
  ui.take(row);
}

// Edits the caller's values and tells how they changed: NewStep when the box was ticked or
// cleared, Merge when a channel alone moved. When the box is off, the colour is left as it was and
// its button is not drawn.
ColorChange body_color_row(pennox::Ui& ui, bool& enabled, doc::Color& color) {
  ColorChange change = ColorChange::None;
  if (widgets::check_box(ui, "part-color", i18n::ui("Couleur", "Color"), enabled)) change = ColorChange::NewStep;
  if (!enabled) return change;
  const std::array<std::uint8_t, 3> before{app::color_byte(color[0]), app::color_byte(color[1]),
                                           app::color_byte(color[2])};
  // The button edits bytes while the model holds floats, so the bytes before and after are
  // compared. Moving red from 127 to 51 sets it to 0.2 and leaves the floats of green and blue
  // exact.
  std::array<std::uint8_t, 3> bytes = before;
  if (widgets::colour_button(ui, "part-color-value", bytes).changed) {
    // Only the channels moved take their byte: the others keep their value, finer than a byte.
    for (std::size_t c = 0; c < 3; ++c)
      if (bytes[c] != before[c]) color[c] = static_cast<float>(bytes[c]) / 255.0f;
    // A box ticked in the same frame keeps its NewStep, which a moved channel must not turn into a
    // merge.
    if (change == ColorChange::None) change = ColorChange::Merge;
  }
  return change;
}

// Returns whether it drew, so that the caller can show the feature hint instead. No null test is
// needed on the part, since the first line has already made sure of it.
bool body_section(app::AppState& app, pennox::Ui& ui) {
  if (!body_group_shown(app)) return false;
  const doc::Part* part = app::active_part_record(app);
  widgets::section_heading(ui, i18n::ui("Corps", "Body"));
  ui.add_space(4);
  const app::InspectedBodies bodies = app::inspected_bodies(app);
  body_header_row(ui, part->name, bodies.title);
  ui.add_space(4);
  value_row(ui, i18n::ui("Corps", "Bodies"), std::to_string(bodies.count));
  for (const app::InspectedBodyRow& row : bodies.rows) value_row(ui, row.name, row.size);
  // Deleting needs one particular body; without one in selected_body the figures are shown and the
  // button is not.
  if (app.selected_body) {
    const pennox::Response remove = widgets::icon_text_button(ui, "trash-2", i18n::ui("Supprimer le corps", "Delete body"));
    widgets::register_widget(ui, "button", "delete-body", remove);
    if (remove.clicked) (void)app::apply_browser_action(app, app::browser_action::RemoveBody{*app.selected_body});
  }
  ui.add_space(6);
  // A part without a colour shows the box cleared and has the default at hand, so ticking the box
  // writes that default. Clearing it writes none, which is not the same as a part coloured like
  // the default.
  bool enabled = part->color.has_value();
  doc::Color color = part->color.value_or(app::kDefaultPartColor);
  if (const ColorChange change = body_color_row(ui, enabled, color); change != ColorChange::None)
    app::write_part_color(app, enabled ? std::optional(color) : std::nullopt, change == ColorChange::Merge);
  dialogs::material_rows(app, ui);
  return true;
}

void feature_hint_section(const app::AppState& app, pennox::Ui& ui) {
  // A selection left over from an undone or deleted feature opens no properties window either.
  const doc::Part* part = app::active_part_record(app);
  // Draws nothing when the selected feature is still found in the part; the hint is for the other
  // cases.
  if (app.selected_feature && part && doc::find_feature(*part, *app.selected_feature)) return;
  widgets::section_heading(ui, i18n::ui("Fonction", "Feature"));
  ui.add_space(6);
  (void)widgets::show_callout(
      ui, widgets::StatusKind::Info,
      i18n::ui("Selectionnez une fonction dans l'historique, une esquisse ou le corps dans le navigateur.",
               "Select a feature in the timeline, a sketch or the body in the browser."));
}

namespace {

// Keeps the material choice to one place in the pane: body_section has drawn these rows already
// when the body group is shown, and a second set would repeat the same widgets.
void part_material_rows(app::AppState& app, pennox::Ui& ui) {
  if (body_group_shown(app)) return;  // it shows them
  ui.add_space(4);
  dialogs::material_rows(app, ui);
}

}  // namespace

namespace {

// The value texts of the physical properties, made again only when what they are made from moves: a
// still frame only draws them.
struct PhysicalTexts {
  // Holds what the texts are made from, compared member by member, the evaluation by its address
  // and not by its content. A text that comes to depend on something else needs that here too, or
  // it would stay at its old value.
  struct Key {
    app::MassTotals mass;
    std::optional<doc::Material> material;
    std::shared_ptr<const features::PartEvaluation> evaluation;  // held: no other one can take its place
    std::uint64_t results = 0;
    bool english = false;
    bool operator==(const Key&) const = default;
  };
  // Empty until the first making, and an empty key equals no real one, so the first frame makes
  // the texts.
  std::optional<Key> key;
  std::string density, mass, volume, area, box, min, max, centre, faces;
  // None without a material or without principal moments; the inertia section is then left out.
  std::optional<std::array<std::string, 3>> inertia;
};

void make_physical_texts(const app::AppState& app, const app::MassTotals& m, const std::optional<doc::Material>& material,
                         PhysicalTexts& out) {
  // The kernel measures at unit density, in mm³; a density in kg/m³ turns it into kilograms.
  const double to_mass = material ? material->density * 1e-9 : 0.0;
  // At 7850 kg/m3 the factor is 7.85e-6 kg per mm3, so a volume of 1000 mm3 weighs 0.00785 kg.
  // Without a material the density and the mass are emptied, not written as zero.
  out.density = material ? format_number(material->density, 0) + " kg/m3" : std::string();
  out.mass = material ? i18n::format_mass(m.mass * to_mass) : std::string();
  // At unit density the measured mass is the volume itself, so no material is needed here.
  out.volume = format_number(m.mass, 1) + " mm3";
  // A face whose area is not finite is left out of the sum, which it would otherwise spoil as a
  // whole; it still counts in the number of faces.
  double area = 0;
  std::size_t faces = 0;
  if (const features::BodyTopology* t = final_topology(app)) {
    for (const auto& face : t->faces)
      if (std::isfinite(face.area)) area += face.area;
    faces = t->faces.size();
  }
  out.area = format_number(area, 1) + " mm2";
  // Without bounds these three texts keep what they held before, which does not show: the caller
  // draws them when bounds are present.
  if (m.bounds) {
    const auto& lo = m.bounds->min;
    const auto& hi = m.bounds->max;
    out.box = format_number(hi.x - lo.x, 2) + " x " + format_number(hi.y - lo.y, 2) + " x " + format_number(hi.z - lo.z, 2) +
              " mm";
    out.min = i18n::format_measured_vec3(lo.x, lo.y, lo.z, 2);
    out.max = i18n::format_measured_vec3(hi.x, hi.y, hi.z, 2);
  }
  out.centre = i18n::format_measured_vec3(m.centre.x, m.centre.y, m.centre.z, 2);
  // The struct is reused from one making to the next, so an older inertia must be cleared before
  // the test below may skip it.
  out.inertia.reset();
  // Totals without principal values come from a measurement of the volume and centre alone: the inertia
  // matrix is not measured then, and no zero one is shown in its place.
  if (material && m.principal) {
    // The matrix is laid out row by row, so row 1, column 2 goes to index 5. The factor that turns
    // volume into kilograms applies here too and gives kg mm2.
    InertiaRows rows;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) rows.matrix[3 * r + c] = m.inertia[r][c] * to_mass;
    for (int k = 0; k < 3; ++k) rows.principal[k] = m.principal->moments[k] * to_mass;
    out.inertia = inertia_texts(rows);
  }
  out.faces = std::to_string(faces);
}

}  // namespace

void physical_properties_section(app::AppState& app, pennox::Ui& ui) {
  ui.add_space(10);
  widgets::section_heading(ui, i18n::ui("Proprietes physiques", "Physical properties"));
  ui.add_space(4);
  // Without a solid there are no figures, but the material can still be chosen, hence the rows
  // before the return.
  if (!app.mass_properties) {
    ui.add_space(6);
    (void)widgets::show_callout(ui, widgets::StatusKind::Info, i18n::ui("Aucun solide construit.", "No solid built."));
    part_material_rows(app, ui);
    return;
  }
  const app::MassTotals& m = *app.mass_properties;
  const doc::Part* part = app::active_part_record(app);
  // Both branches end in a temporary optional, a copy of the part's material or an empty one;
  // binding it to a const reference keeps it alive to the end of the function.
  const auto& material = part ? part->material : std::nullopt;
  // Kept in the interface's memory under an id derived from this area, so the texts last from one
  // frame to the next.
  PhysicalTexts& texts = ui.ctx().memory().get<PhysicalTexts>(pennox::hash_id<"physical-texts">(ui.id()));
  // The key is built in each frame, the texts when it differs. It is stored after the making, and
  // moved, since it is not used again.
  if (PhysicalTexts::Key key{m, material, app.evaluation, app.results_applied, i18n::ui_english()}; texts.key != key) {
    make_physical_texts(app, m, material, texts);
    texts.key = std::move(key);
  }
  if (material) {
    value_row(ui, i18n::ui("Materiau", "Material"), material->name);
    value_row(ui, i18n::ui("Masse volumique", "Density"), texts.density);
    value_row(ui, i18n::ui("Masse", "Mass"), texts.mass);
  } else {
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Choisissez un materiau (sous le choix de piece) pour la masse et l'inertie.",
                                         "Pick a material (under the part choice) for mass and inertia."));
  }
  widgets::separator_line(ui);
  value_row(ui, "Volume", texts.volume);
  value_row(ui, i18n::ui("Aire", "Area"), texts.area);
  if (m.bounds) {
    value_row(ui, i18n::ui("Boite englobante", "Bounding box"), texts.box);
    value_row(ui, "  min", texts.min);
    value_row(ui, "  max", texts.max);
  }
  value_row(ui, i18n::ui("Centre de gravite", "Center of mass"), texts.centre);
  // Present when there is a material and the principal moments were measured; otherwise the list
  // goes on with the faces.
  if (texts.inertia) inertia_section(ui, *texts.inertia);
  widgets::separator_line(ui);
  value_row(ui, "Faces", texts.faces);
  part_material_rows(app, ui);
}

void selection_section(const app::AppState& app, pennox::Ui& ui) {
  ui.add_space(14);
  widgets::section_heading(ui, "Selection");
  ui.add_space(4);
  const features::BodyTopology* t = final_topology(app);
  // Set by a face or an edge that was really listed. The hint thus appears without a body too, and
  // when the picks give no index in it.
  bool shown = false;
  if (t) {
    // Faces first, then edges, each in the order they were picked.
    for (const std::size_t face : app::picked_face_indices(app.viewport.selection.picks, t->faces.size())) {
      // The face's number is always written; its name is looked up by the same index and stays
      // empty when the list of names is shorter.
      value_row(ui, "Face #" + std::to_string(face), face < t->names.size() ? t->names[face] : "");
      value_row(ui, i18n::ui("  aire", "  area"), format_number(t->faces[face].area, 1) + " mm2");
      widgets::separator_line(ui);
      shown = true;
    }
    for (const std::size_t edge : app::picked_edge_indices(app.viewport.selection.picks, t->edges.size())) {
      const features::TopologyEdge& e = t->edges[edge];
      // An edge may lack a face on one side, and a face may lack a name; both come out as an empty
      // text.
      const auto name = [&](const std::optional<std::uint64_t>& f) -> std::string {
        return f && *f < t->names.size() ? t->names[*f] : "";
      };
      std::string faces;
      if (e.face_a || e.face_b) {
        // An edge with a single known face uses it for both sides: with face_a missing and face_b
        // = 3, the key is made from the name of face 3 twice.
        const std::string a = name(e.face_a ? e.face_a : e.face_b), b = name(e.face_b ? e.face_b : e.face_a);
        // The pair is written when both names are known. Otherwise the edge still gets its row and
        // length, with an empty value beside its number.
        if (!a.empty() && !b.empty()) {
          const auto [first, second] = features::edge_key(a, b);
          faces = first + " | " + second;
        }
      }
      value_row(ui, std::string(i18n::ui("Arete", "Edge")) + " #" + std::to_string(edge), faces);
      value_row(ui, i18n::ui("  longueur", "  length"), format_number(e.length, 2) + " mm");
      widgets::separator_line(ui);
      shown = true;
    }
  }
  if (!shown) {
    ui.add_space(6);
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Cliquez une face ou une arete dans la vue (Ctrl ou Maj : ajouter / retirer).",
                                         "Click a face or an edge in the view (Ctrl or Shift: add / remove)."));
  }
}

void measure_section(app::AppState& app, pennox::Ui& ui) {
  ui.add_space(14);
  widgets::section_heading(ui, i18n::ui("Mesure", "Measure"));
  ui.add_space(4);
  // Held in a local because the span below views it without owning it; the vector must live until
  // the label call returns.
  const std::vector<app::PointTarget> targets = app::part_point_targets(app);
  (void)kit::pick_field_label(ui, "part-measure-frame", app.interaction->point_pick,
                              std::span<const app::PointTarget>(targets));
  const app::MeasureReport* report = app::measure_selection(app);
  // No report means that nothing measurable is selected. The frame choice above is drawn before
  // this test, so it stays in reach while the hint is shown.
  if (!report) {
    ui.add_space(6);
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Cliquez une face, une arete ou un point (coordonnees) ; Ctrl + clic sur un "
                                         "second element pour la distance et l'angle.",
                                         "Click a face, an edge or a point (coordinates); Ctrl + click a second item "
                                         "for distance and angle."));
    return;
  }
  for (const auto& [label, value] : report->rows) value_row(ui, label, value);
  // A note is optional and comes after the rows, as an addition to the figures and not in their
  // place.
  if (report->note) (void)widgets::show_callout(ui, widgets::StatusKind::Info, *report->note);
}

}  // namespace vx::gui::interaction
