/*
 * Lists the planes a section can use and changes the section and surface-analysis state held in
 * AppState. A section pick is a pair of flags in app.commands, set and cleared together, and
 * ending the wait also drops the hover. Changing the draft angle drops the stored colouring, while
 * the section setters only write the plane, the offset and the flags.
 */
#include "app/interaction/analysis_state.hpp"

#include <algorithm>
#include <cmath>

#include "app/base/status.hpp"
#include "app/dialogs/reference_labels.hpp"
#include "app/interaction/drag_handles.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/selection/selection.hpp"
#include "app/state/app_state.hpp"
#include "app/view/section_view.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/modify/queries.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {
namespace {

void forget_hover(AppState& app) {
  app.interaction->hover_target = std::monostate{};
  app.interaction->hover_key.clear();
}

}  // namespace

std::vector<PlaneChoiceItem> plane_choice_items(const AppState& app, const doc::PlaneRef& current) {
  // Alternatives made in place: moving whole references in, g++ 12 at -O3 takes a face's name for unset.
  std::vector<doc::PlaneRef> planes{doc::plane_ref::Base{doc::BasePlane::XY}, doc::plane_ref::Base{doc::BasePlane::XZ},
                                    doc::plane_ref::Base{doc::BasePlane::YZ}};
  if (const doc::Part* part = active_part_record(app); part && app.evaluation) {
    for (const doc::Feature& f : part->features) {
      if (f.suppressed || !std::holds_alternative<doc::feature_kind::Construction>(f.kind)) continue;
      const auto found = app.evaluation->construction.find(f.id);
      // Construction features that did not evaluate, or that evaluated to something other than a
      // plane, are left out.
      if (found != app.evaluation->construction.end() &&
          std::holds_alternative<features::construction_value::Plane>(found->second))
        planes.emplace_back(std::in_place_type<doc::plane_ref::Datum>, doc::plane_ref::Datum{f.id});
    }
    if (app.evaluation->model) {
      const features::BodyTopology& t = app.evaluation->model->topology;
      // Faces and names are parallel lists; the double bound keeps a face without a name from
      // being read past the end of names.
      for (std::size_t i = 0; i < t.faces.size() && i < t.names.size(); ++i)
        if (features::surface_kind(t.faces[i]) == features::SurfaceKind::Plane) {
          const auto& c = t.faces[i].centroid;
          planes.emplace_back(std::in_place_type<doc::plane_ref::Face>, doc::FaceRef{t.names[i], {c.x, c.y, c.z}});
        }
    }
  }
  if (std::ranges::find(planes, current) == planes.end()) planes.push_back(current);
  std::vector<PlaneChoiceItem> out;
  out.reserve(planes.size());
  for (doc::PlaneRef& p : planes) {
    // The label is made before the move, since plane_ref_label still has to read p.
    std::string label = plane_ref_label(app, p);
    out.push_back({std::move(p), std::move(label)});
  }
  return out;
}

void choose_section_plane(AppState& app, const doc::PlaneRef& plane) {
  if (app.section.plane == plane) return;
  app.section.plane = plane;
  app.section.offset = 0;
}

bool section_pick_on(const AppState& app) {
  // The pick flags count only while a section plane is set.
  return app.section.plane && app.commands.plane_pick && app.commands.plane_pick_for_section;
}

void set_section_pick(AppState& app, bool on) {
  if (on) {
    // A refused request returns before the flags, the status line and the hover are touched.
    if (!app.section.plane || app.edit_mode != EditMode::Part) return;
    app.commands.plane_pick = app.commands.plane_pick_for_section = true;
    set_status(app.status,
               i18n::ui("Coupe : cliquez un plan ou une face plane, dans la vue ou l'arbre (Echap pour garder le plan)",
                        "Section: click a plane or a planar face, in the view or the tree (Esc to keep the plane)"),
               StatusKind::Info);
  } else {
    app.commands.plane_pick = app.commands.plane_pick_for_section = false;
  }
  forget_hover(app);
}

void close_section(AppState& app) {
  // A plane pick that does not carry the section's flag is left running.
  if (app.commands.plane_pick_for_section) {
    app.commands.plane_pick = app.commands.plane_pick_for_section = false;
    forget_hover(app);
  }
  // The offset can stay behind: with no plane set, the next choose_section_plane finds a
  // difference and zeroes it.
  app.section.plane.reset();
}

std::pair<double, double> section_offset_range(const AppState& app) {
  return section_extent(app).value_or(std::pair{-100.0, 100.0});
}

bool section_plane_found(const AppState& app) { return section_plane(app).has_value(); }

bool analysis_direction_found(const AppState& app) {
  if (!app.surface_analysis) return false;
  // Curvature needs no pull direction, so it counts as found at once.
  if (app.surface_analysis->kind == AnalysisKind::Curvature) return true;
  return !std::holds_alternative<std::monostate>(draft_direction(app));
}

void set_draft_min_angle(AppState& app, double degrees) {
  // NaN would pass through std::clamp unchanged, and an infinite angle is ignored rather than
  // clamped.
  if (!app.surface_analysis || !std::isfinite(degrees)) return;
  const double angle = std::clamp(degrees, 0.0, 89.0);
  // The comparison uses the clamped value: asking for 120 when the angle is already 89 keeps the
  // colouring.
  if (angle == app.surface_analysis->min_angle) return;
  app.surface_analysis->min_angle = angle;
  app.surface_analysis->colouring.reset();
}

}  // namespace vx::app
