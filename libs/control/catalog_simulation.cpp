// Catalogue entries: simulation tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// Describes the tools that drive a simulation study, from its settings and conditions to its
// results and files. The functions only assemble schemas and bilingual texts; meshing and solving
// happen elsewhere, when a tool is called. The usual path is to set the mesh and material, add
// conditions on faces, run an action, then read values or write a report. Condition names connect
// the steps, since the name returned on adding is the one that removal takes. Nested groups of
// settings are filled first and then moved into their parent, so their members must be added
// before that move.
ToolSpec simulation_info_entry() {
  return tool_spec(
      "simulation_info",
      "Etude de simulation de la piece active (ou de l'assemblage affiche) : corps et leur "
      "maillage, etude (maillage, materiau, appuis, charges, contacts, tailles locales, "
      "optimisation), etat (maille, calcule, optimise), valeurs extremes.",
      "Simulation study of the active part (or of the shown assembly): bodies and their mesh, study (mesh, material, "
      "supports, loads, contacts, local sizes, optimisation), state (meshed, solved, optimised), extreme values.",
      Properties{}, {});
}

ToolSpec simulation_set_entry() {
  Properties p;
  Properties mesh;
  // The text names the two accepted forms, T4 and T10; the schema itself says only that this is a
  // string.
  mesh.add("order", typed_property("string"));
  // The window's own bounds; a size past a kilometre is no element size of a part.
  mesh.add("size", typed_property("number").minimum(0).maximum(1000000));
  // Zero is outside the range here while 1 is inside, unlike `size`, where 0 must stay valid
  // because it asks for an automatic size.
  mesh.add("grading", typed_property("number").exclusive_minimum(0.0).maximum(1));
  mesh.add("curvature", typed_property("number").minimum(0).maximum(20));
  mesh.add("thin_layers", typed_property("number").minimum(0).maximum(10));
  // `mesh` is moved from here on. A setting added to it below this line would not reach the
  // schema.
  p.add("mesh", typed_property("object").properties(std::move(mesh)));
  p.add("material", typed_property("string"));
  // Holds {body, material}, both given by name. With `material` absent the body goes back to the
  // study's own material, so leaving it out has a meaning.
  p.add("body_material", typed_property("object"));
  // The window's own bounds again; a radius past a kilometre is no thickness of a part, and the
  // iteration count is only held to at least one (a larger one saturates).
  Properties topology;
  // In this function fractional bounds go through minimum_of and maximum_of, whole ones through
  // minimum and maximum. A fraction of 0.3 fits; 0 does not, as the lower end is 0.01.
  topology.add("volume_fraction", typed_property("number").minimum_of(0.01).maximum(1));
  topology.add("filter_radius", typed_property("number").minimum(0).maximum(1000000));
  topology.add("max_iterations", typed_property("number").minimum(1));
  // Both ends stay clear of 0 and 1: 0.05 and 0.95 are the last values that fit.
  topology.add("threshold", typed_property("number").minimum_of(0.05).maximum_of(0.95));
  topology.add("kept_depth", typed_property("number").minimum(0).maximum(10000));
  topology.add("patch_size", typed_property("number").minimum(0).maximum(10000));
  p.add("topology", typed_property("object").properties(std::move(topology)));
  return tool_spec(
      "simulation_set",
      "Regle l'etude : maillage {order T4|T10, size (0 = auto), grading, curvature, "
      "thin_layers}, material (nom de la bibliotheque), body_material {body (nom), material "
      "(nom, absent = celui de l'etude)}, topology {volume_fraction, filter_radius, "
      "max_iterations, threshold, keep_conditions, kept_depth, patch_size}.",
      "Sets up the study: mesh {order T4|T10, size (0 = auto), grading, curvature, thin_layers}, material (name from "
      "the library), body_material {body (name), material (name, absent = the study's)}, topology {volume_fraction, "
      "filter_radius, max_iterations, threshold, keep_conditions, kept_depth, patch_size}.",
      std::move(p), {});
}

// One flat schema serves nine kinds of condition. Which of the other arguments matter depends on
// `kind`, so `kind` alone is required and the text says what goes with it. A new kind needs an
// entry in the enum and a line in both texts.
ToolSpec simulation_add_entry() {
  Properties p;
  p.add("kind", typed_property("string").enum_of({"fixed", "sliding", "displacement", "force", "pressure", "gravity",
                                                  "local_size", "contact", "kept"}));
  p.add("faces", face_names_property("Faces", "Faces"));
  p.add("component", component_path_property("Composant des faces", "Component of the faces"));
  // Side B is used by contacts alone. `component` goes with `faces` and `component_b` with
  // `faces_b`, so the two sides can lie on different components of an assembly.
  p.add("faces_b", face_names_property("Faces du cote B (contact)", "Faces of side B (contact)"));
  p.add("component_b", component_path_property("Composant du cote B", "Component of side B"));
  // The unit follows `kind`: mm for a displacement, N for a force, mm/s2 for gravity. Earth
  // gravity is thus about 9810 in length, not 9.81. A force is a total: [0, 0, -500] on two faces
  // is 500 N for both together.
  p.add("vector", vector3_property());
  // Also read by `kind`: MPa for a pressure, mm for a local size, a tolerance for a contact. A
  // pressure of 2 MPa is 2 N/mm2, so 200 N over 100 mm2.
  p.add("value", typed_property("number"));
  // Says how the two sides of a contact behave. "sliding" is also a value of `kind`, where it
  // means a condition on faces and not a contact.
  p.add("contact", typed_property("string").enum_of({"bonded", "sliding", "unilateral"}));
  p.add("name",
        typed_property("string", "Nom (sinon Encastrement1, Force1...)", "Name (otherwise Encastrement1, Force1...)"));
  return tool_spec(
      "simulation_add",
      "Ajoute une condition sur des faces nommees : fixed, sliding, displacement (vector "
      "[x,y,z] mm), force (vector, N total), pressure (value, MPa), gravity (vector, mm/s2), "
      "local_size (value, mm), contact (faces + faces_b, contact bonded|sliding|unilateral, "
      "value = tolerance), kept (faces conservees par l'optimisation). Rend le nom donne.",
      "Adds a condition on named faces: fixed, sliding, displacement (vector [x,y,z] mm), force (vector, N total), "
      "pressure (value, MPa), gravity (vector, mm/s2), local_size (value, mm), contact (faces + faces_b, contact "
      "bonded|sliding|unilateral, value = tolerance), kept (faces kept by the optimisation). Returns the name given.",
      std::move(p), {"kind"});
}

ToolSpec simulation_remove_entry() {
  Properties p;
  // Conditions, local sizes and contacts are looked up by the same argument, the name returned by
  // simulation_add.
  p.add("name", typed_property("string"));
  return tool_spec(
      "simulation_remove", "Retire une condition, une taille locale ou un contact de l'etude, par son nom.",
      "Removes a condition, a local size or a contact from the study, by its name.", std::move(p), {"name"});
}

ToolSpec simulation_run_entry() {
  Properties p;
  // The call returns once the action is over. "solve" meshes first if needed, so a separate "mesh"
  // is optional, and "mesh" handles changed bodies only. "to_design" adds the optimised shape to
  // the part, so it builds on what "optimize" produced.
  p.add("action", typed_property("string").enum_of({"mesh", "solve", "optimize", "detect_contacts", "to_design"}));
  return tool_spec("simulation_run",
                   "Lance et attend : mesh (maillage des corps changes), solve (calcul statique, maille "
                   "d'abord si besoin), optimize (optimisation topologique), detect_contacts (contacts entre "
                   "corps), to_design (forme optimisee ajoutee a la piece en fonction Forme).",
                   "Runs and waits: mesh (meshing of the changed bodies), solve (static analysis, meshing first if "
                   "needed), optimize (topology optimisation), detect_contacts (contacts between bodies), to_design "
                   "(optimised shape added to the part as a Form feature).",
                   std::move(p), {"action"});
}

ToolSpec simulation_results_entry() {
  Properties p;
  // Optional: leaving it out returns the extremes of the whole list. Displacement is in mm, the
  // three stresses in MPa.
  p.add("quantity",
        typed_property("string").enum_of({"displacement", "von_mises", "max_principal", "min_principal", "safety"}));
  return tool_spec("simulation_results",
                   "Valeurs extremes des resultats a jour : displacement (mm), von_mises, max_principal, "
                   "min_principal (MPa), safety ; toutes si quantity est absent.",
                   "Extreme values of the current results: displacement (mm), von_mises, max_principal, min_principal "
                   "(MPa), safety; all of them if quantity is absent.",
                   std::move(p), {});
}

ToolSpec simulation_report_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  // Absent counts as yes: contour images are left out when this is false or when there is no GPU,
  // and the tables and values are written either way.
  p.add("images", typed_property("boolean"));
  return tool_spec("simulation_report",
                   "Ecrit le rapport HTML de l'etude calculee (tableaux, valeurs ; images des isovaleurs si "
                   "un GPU est disponible et images n'est pas faux).",
                   "Writes the HTML report of the solved study (tables, values; contour images if a GPU is available "
                   "and images is not false).",
                   std::move(p), {"path"});
}

ToolSpec simulation_export_vtu_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  return tool_spec("simulation_export_vtu", "Ecrit les maillages et les resultats au format VTU (ParaView).",
                   "Writes the meshes and the results in VTU format (ParaView).", std::move(p), {"path"});
}

}  // namespace vx::control::entries
