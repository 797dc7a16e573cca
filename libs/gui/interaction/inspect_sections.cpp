/*
 * Draws three read-only blocks of the inspect pane from the application state, keeping nothing
 * between calls. Totals such as volume, box and inertia come from `app.mass_properties`, while
 * areas, lengths and names come from the topology of the evaluated snapshot. Either source can be
 * absent without the other, so each is tested before use.
 */
#include "gui/interaction/inspect_sections.hpp"

#include <cmath>
#include <string>

#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "gui/interaction/measure_rows.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/quantity.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/widgets/callouts.hpp"
#include "pennox/widgets/labels.hpp"
#include "render/viewport.hpp"

namespace vx::gui::interaction {

namespace {

using i18n::format_number;

// Points into the snapshot instead of copying it, so the result must not outlive that snapshot.
// Null when there is no evaluation or it holds no snapshot; both callers test for it.
const features::BodyTopology* final_topology(const app::AppState& app) {
  return app.evaluation && app.evaluation->snapshot ? &app.evaluation->snapshot->topology : nullptr;
}

}  // namespace

void feature_hint_section(const app::AppState& app, pennox::Ui& ui) {
  // A selected body silences the hint just as a selected feature does.
  if (app.selected_feature || app.body_selected) return;
  widgets::section_heading(ui, i18n::ui("Fonction", "Feature"));
  ui.add_space(6);
  (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                              i18n::ui("Selectionnez une fonction : ses proprietes s'ouvrent dans une fenetre flottante.",
                                       "Select a feature: its properties open in a floating window."));
}

void physical_properties_section(const app::AppState& app, pennox::Ui& ui) {
  ui.add_space(10);
  widgets::section_heading(ui, i18n::ui("Proprietes physiques", "Physical properties"));
  ui.add_space(4);
  // Without totals the section ends here, so the area and face count are left out too, even if a
  // topology exists.
  if (!app.mass_properties) {
    ui.add_space(6);
    (void)widgets::show_callout(ui, widgets::StatusKind::Info, i18n::ui("Aucun solide construit.", "No solid built."));
    return;
  }
  const app::MassTotals& m = *app.mass_properties;
  const doc::Part* part = app::active_part_record(app);
  // The two branches differ in type, so the conditional yields a temporary optional; binding it to
  // a const reference keeps it alive to the end of the function.
  const auto& material = part ? part->material : std::nullopt;
  // The kernel measures at unit density, in mm³; a density in kg/m³ turns it into kilograms.
  const double to_mass = material ? material->density * 1e-9 : 0.0;
  if (material) {
    value_row(ui, i18n::ui("Materiau", "Material"), material->name);
    value_row(ui, i18n::ui("Masse volumique", "Density"), format_number(material->density, 0) + " kg/m3");
    // For 100000 mm³ at 7850 kg/m³: 100000 * 7850 * 1e-9 = 0.785 kg.
    value_row(ui, i18n::ui("Masse", "Mass"), i18n::format_mass(m.mass * to_mass));
  } else {
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Choisissez un materiau (sous le choix de piece) pour la masse et l'inertie.",
                                         "Pick a material (under the part choice) for mass and inertia."));
  }
  widgets::separator_line(ui);
  // At unit density mass and volume are the same number, hence `m.mass` shown as mm³.
  value_row(ui, "Volume", format_number(m.mass, 1) + " mm3");
  double area = 0;
  std::size_t faces = 0;
  if (const features::BodyTopology* t = final_topology(app)) {
    // One NaN or infinite area would spoil the whole sum, so such a face is left out of it, yet it
    // still counts in `faces`.
    for (const auto& face : t->faces)
      if (std::isfinite(face.area)) area += face.area;
    faces = t->faces.size();
  }
  value_row(ui, i18n::ui("Aire", "Area"), format_number(area, 1) + " mm2");
  if (m.bounds) {
    const auto& lo = m.bounds->min;
    const auto& hi = m.bounds->max;
    value_row(ui, i18n::ui("Boite englobante", "Bounding box"),
              format_number(hi.x - lo.x, 2) + " x " + format_number(hi.y - lo.y, 2) + " x " + format_number(hi.z - lo.z, 2) +
                  " mm");
    value_row(ui, "  min", i18n::format_vec3(lo.x, lo.y, lo.z, 2));
    value_row(ui, "  max", i18n::format_vec3(hi.x, hi.y, hi.z, 2));
  }
  value_row(ui, i18n::ui("Centre de gravite", "Center of mass"), i18n::format_vec3(m.centre.x, m.centre.y, m.centre.z, 2));
  // Without a material `to_mass` is 0 and the inertia would read as zeros, so the rows are left
  // out instead.
  if (material) {
    InertiaRows rows;
    // Row-major: r = 1, c = 2 lands in `matrix[5]`.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) rows.matrix[3 * r + c] = m.inertia[r][c] * to_mass;
    if (m.principal)
      for (int k = 0; k < 3; ++k) rows.principal[k] = m.principal->moments[k] * to_mass;
    inertia_section(ui, rows);
  }
  widgets::separator_line(ui);
  value_row(ui, "Faces", std::to_string(faces));
}

void selection_section(const app::AppState& app, pennox::Ui& ui) {
  ui.add_space(14);
  widgets::section_heading(ui, "Selection");
  ui.add_space(4);
  const features::BodyTopology* t = final_topology(app);
  bool shown = false;
  if (t) {
    // Faces first, then edges, each in the order they were picked.
    for (const auto& pick : app.viewport.selection.picks) {
      // A pick is only an index into the topology, so it is checked against the current face count
      // before anything is read with it.
      if (pick.kind != render::kFacePick || pick.index >= t->faces.size()) continue;
      value_row(ui, "Face #" + std::to_string(pick.index), pick.index < t->names.size() ? t->names[pick.index] : "");
      value_row(ui, i18n::ui("  aire", "  area"), format_number(t->faces[pick.index].area, 1) + " mm2");
      widgets::separator_line(ui);
      shown = true;
    }
    for (const auto& pick : app.viewport.selection.picks) {
      if (pick.kind != render::kEdgePick || pick.index >= t->edges.size()) continue;
      const features::TopologyEdge& e = t->edges[pick.index];
      // An edge refers to its faces by index; a missing index or one past the names gives an empty
      // string.
      const auto name = [&](const std::optional<std::uint64_t>& f) -> std::string {
        return f && *f < t->names.size() ? t->names[*f] : "";
      };
      std::string faces;
      if (e.face_a || e.face_b) {
        // An edge with a single known face uses it for both sides: with only `face_a` = 3, `a` and
        // `b` are both `names[3]`.
        const std::string a = name(e.face_a ? e.face_a : e.face_b), b = name(e.face_b ? e.face_b : e.face_a);
        if (!a.empty() && !b.empty()) {
          // The names appear in the order `edge_key` returns, which need not be that of `face_a`
          // and `face_b`.
          const auto [first, second] = features::edge_key(a, b);
          faces = first + " | " + second;
        }
      }
      value_row(ui, std::string(i18n::ui("Arete", "Edge")) + " #" + std::to_string(pick.index), faces);
      value_row(ui, i18n::ui("  longueur", "  length"), format_number(e.length, 2) + " mm");
      widgets::separator_line(ui);
      shown = true;
    }
  }
  // Also reached when picks exist but each was skipped, or when there is no topology to look them
  // up in.
  if (!shown) {
    ui.add_space(6);
    (void)widgets::show_callout(ui, widgets::StatusKind::Info,
                                i18n::ui("Cliquez une face ou une arete dans la vue (Ctrl ou Maj : ajouter / retirer).",
                                         "Click a face or an edge in the view (Ctrl or Shift: add / remove)."));
  }
}

}  // namespace vx::gui::interaction
