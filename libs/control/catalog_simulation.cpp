// Catalogue entries: simulation tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

ToolSpec simulation_info_entry() {
  return tool_spec("simulation_info",
                   "Etude de simulation de la piece active (ou de l'assemblage affiche) : corps et leur "
                   "maillage, etude (maillage, materiau, appuis, charges, contacts, tailles locales, "
                   "optimisation), etat (maille, calcule, optimise), valeurs extremes.",
                   Properties{}, {});
}

ToolSpec simulation_set_entry() {
  Properties p;
  p.add("mesh", typed_property("object"));
  p.add("material", typed_property("string"));
  p.add("body_material", typed_property("object"));
  p.add("topology", typed_property("object"));
  return tool_spec("simulation_set",
                   "Regle l'etude : maillage {order T4|T10, size (0 = auto), grading, curvature, "
                   "thin_layers}, material (nom de la bibliotheque), body_material {body (nom), material "
                   "(nom, absent = celui de l'etude)}, topology {volume_fraction, filter_radius, "
                   "max_iterations, threshold, keep_conditions, kept_depth, patch_size}.",
                   std::move(p), {});
}

ToolSpec simulation_add_entry() {
  Properties p;
  p.add("kind", typed_property("string").enum_of({"fixed", "sliding", "displacement", "force", "pressure",
                                                  "gravity", "local_size", "contact", "kept"}));
  p.add("faces", face_names_property("Faces"));
  p.add("component", component_path_property("Composant des faces"));
  p.add("faces_b", face_names_property("Faces du cote B (contact)"));
  p.add("component_b", component_path_property("Composant du cote B"));
  p.add("vector", vector3_property());
  p.add("value", typed_property("number"));
  p.add("contact", typed_property("string").enum_of({"bonded", "sliding", "unilateral"}));
  p.add("name", typed_property("string", "Nom (sinon Encastrement1, Force1...)"));
  return tool_spec("simulation_add",
                   "Ajoute une condition sur des faces nommees : fixed, sliding, displacement (vector "
                   "[x,y,z] mm), force (vector, N total), pressure (value, MPa), gravity (vector, mm/s2), "
                   "local_size (value, mm), contact (faces + faces_b, contact bonded|sliding|unilateral, "
                   "value = tolerance), kept (faces conservees par l'optimisation). Rend le nom donne.",
                   std::move(p), {"kind"});
}

ToolSpec simulation_remove_entry() {
  Properties p;
  p.add("name", typed_property("string"));
  return tool_spec("simulation_remove",
                   "Retire une condition, une taille locale ou un contact de l'etude, par son nom.",
                   std::move(p), {"name"});
}

ToolSpec simulation_run_entry() {
  Properties p;
  p.add("action",
        typed_property("string").enum_of({"mesh", "solve", "optimize", "detect_contacts", "to_design"}));
  return tool_spec("simulation_run",
                   "Lance et attend : mesh (maillage des corps changes), solve (calcul statique, maille "
                   "d'abord si besoin), optimize (optimisation topologique), detect_contacts (contacts entre "
                   "corps), to_design (forme optimisee ajoutee a la piece en fonction Forme).",
                   std::move(p), {"action"});
}

ToolSpec simulation_results_entry() {
  Properties p;
  p.add("quantity", typed_property("string").enum_of(
                        {"displacement", "von_mises", "max_principal", "min_principal", "safety"}));
  return tool_spec("simulation_results",
                   "Valeurs extremes des resultats a jour : displacement (mm), von_mises, max_principal, "
                   "min_principal (MPa), safety ; toutes si quantity est absent.",
                   std::move(p), {});
}

ToolSpec simulation_report_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  p.add("images", typed_property("boolean"));
  return tool_spec("simulation_report",
                   "Ecrit le rapport HTML de l'etude calculee (tableaux, valeurs ; images des isovaleurs si "
                   "un GPU est disponible et images n'est pas faux).",
                   std::move(p), {"path"});
}

ToolSpec simulation_export_vtu_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  return tool_spec("simulation_export_vtu", "Ecrit les maillages et les resultats au format VTU (ParaView).",
                   std::move(p), {"path"});
}

}  // namespace vx::control::entries
