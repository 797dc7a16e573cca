// mass_properties of the active part: volume, area, centre and box of the measured solid, and its mass
// when the part has a material.
#include <cmath>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "kernel/adapter/measurement.hpp"
#include "pennox/i18n/text.hpp"
#include "record/record.hpp"
#include "tools/dispatch_text.hpp"
#include "tools/handlers.hpp"

namespace vx::tools {
namespace {

using Fail = std::unexpected<std::string>;

// JSON has no NaN or infinity, so a value that is not finite becomes null.
Json finite(double v) { return std::isfinite(v) ? Json(v) : Json(); }

// A single solid face is enough. A body made only of surfaces, or one with no face, answers false
// and is refused as having no measured solid.
bool has_solid_face(const features::BodyTopology& topology) {
  for (const auto& f : topology.faces)
    if (f.solid) return true;
  return false;
}

// The weighing that the shown assembly's scene keeps, once its job has delivered.
ToolResult assembly_mass(app::AppState& app) {
  // An assembly never evaluated yet gets its job, as showing it would start one.
  app::check_assembly_job_start(app);
  // The wait must follow the start check: before it, a scene never evaluated would have no job to
  // wait for. The weighing is read only afterwards.
  app::wait_assembly_jobs(app);
  const auto& weighed = app.assembly->mass_properties;
  if (!weighed || weighed->weighed_count == 0)
    return Fail(std::string(i18n::ui("masse indisponible (aucune piece avec une matiere : set_material)",
                                     "mass unavailable (no part with a material: set_material)")));
  // The nine values are stored row after row, so entry (r, c) is at r * 3 + c: row 1 takes entries
  // 3, 4 and 5.
  Json inertia = Json::array();
  for (int r = 0; r < 3; ++r)
    inertia.push_back(Json::array(
        {finite(weighed->inertia[r * 3]), finite(weighed->inertia[r * 3 + 1]), finite(weighed->inertia[r * 3 + 2])}));
  Json r = Json::object();
  r["assembly"] = record::num_u(app.active_assembly);
  r["mass_kg"] = finite(weighed->mass);
  r["center"] = point_json(weighed->center_of_mass[0], weighed->center_of_mass[1], weighed->center_of_mass[2]);
  r["inertia"] = std::move(inertia);
  // The mass may cover only some of the instances. Giving both counts and the parts without a
  // material lets the caller see that: 3 weighed of 5 means the mass is partial.
  r["weighed_instances"] = record::num_u(weighed->weighed_count);
  r["instances"] = record::num_u(weighed->instance_count);
  r["without_material"] = weighed->unweighed_parts;
  return r;
}

}  // namespace

// The assembly mode decides alone: in every other mode, an open sketch included, the active part
// is measured.
ToolResult mass_properties_tool(app::AppState& app) {
  if (app.edit_mode == app::EditMode::Assembly) return assembly_mass(app);
  return part_mass_properties(app);
}

ToolResult part_mass_properties(app::AppState& app) {
  app::wait_for_rebuild(app);
  // A borrowed pointer into the current evaluation. It is taken after the wait because a rebuild
  // can replace the evaluation.
  const features::BodyData* model = app.evaluation ? app.evaluation->model.get() : nullptr;
  if (!app.mass_properties || !model || !has_solid_face(model->topology))
    return Fail(std::string(i18n::ui("aucun solide mesure", "no measured solid")));
  const app::MassTotals& totals = *app.mass_properties;
  double area = 0;
  for (const auto& f : model->topology.faces) area += f.area;
  app::Box3 box;
  // The box kept with the totals is used when there is one; otherwise it is measured from the
  // shape.
  if (totals.bounds) {
    box = *totals.bounds;
  } else {
    const auto measured = kernel::adapter::bounding_box(model->shape);
    box = {measured.min, measured.max};
  }
  Json r = Json::object();
  // These totals are taken without a density, so their mass is the volume in cubic millimetres.
  r["volume_mm3"] = finite(totals.mass);
  r["area_mm2"] = finite(area);
  r["center"] = point_json(totals.centre.x, totals.centre.y, totals.centre.z);
  r["bbox_min"] = point_json(box.min.x, box.min.y, box.min.z);
  r["bbox_max"] = point_json(box.max.x, box.max.y, box.max.z);
  r["size"] = point_json(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
  const auto& material = active_part_of(app).material;
  r["material"] = material ? Json(material->name) : Json();
  r["density_kg_m3"] = material ? finite(material->density) : Json();
  // The factor turns cubic millimetres into cubic metres. A cube with sides of 100 mm has 1000000
  // mm3, that is 0.001 m3, and at 7850 kg/m3 it weighs 7.85 kg. Without a material the mass is
  // null, not zero.
  r["mass_kg"] = material ? finite(material->density * totals.mass * 1e-9) : Json();
  return r;
}

}  // namespace vx::tools
