// Catalogue entries: body, measure and analysis tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// Builds the catalogue entries for tools that repeat, mirror, combine or remove bodies, and for
// those that measure or analyse the part. Each function declares its arguments in a Properties,
// moves it into tool_spec and returns the entry; no geometry is computed here and no state is
// shared. Arguments that accept several forms, such as an index, a name or an object, carry no
// type, so their description is what tells a caller the valid forms.
ToolSpec pattern_entry() {
  Properties p;
  p.add("type", typed_property("string").enum_of({"rectangular", "circular"}));
  p.add("axis", any_property("X, Y, Z, indice d'arete, {face}, {datum}", "X, Y, Z, edge index, {face}, {datum}"));
  // The lower bound is 2, so a count of 1 is refused; the upper bound is the one shared by all
  // copy counts.
  p.add("count", copy_count_property(2));
  // The meaning follows `type`: 90 is a spacing of 90 mm in a rectangular pattern, but the total
  // angle in a circular one, not the step between copies.
  p.add("spacing", typed_property("number"));
  // A separate set, so that the members of `second` are checked like top-level arguments. It must
  // be complete before it is moved into `p` below.
  Properties second;
  second.add("axis", any_property());
  second.add("count", copy_count_property(2));
  second.add("spacing", typed_property("number"));
  p.add("second", typed_property("object").properties(std::move(second)));
  p.add("body", any_property("Corps (indice ou nom de geometry.bodies, ou {\"near\": [x, y, z]} : corps de "
                             "la face la plus proche) ; defaut automatique",
                             "Body (index or name from geometry.bodies, or {\"near\": [x, y, z]}: body of the nearest "
                             "face); automatic by default"));
  p.add("name", typed_property("string"));
  return tool_spec(
      "pattern",
      "Reseau du corps entier (les copies sont reunies au corps ; pour repeter un trou, dessiner plusieurs "
      "profils dans l'esquisse) : rectangulaire (axis, count, spacing en mm ; second = {axis, count, "
      "spacing} pour une seconde direction) ou circulaire (axis, count, spacing = angle total en degres, 360 "
      "par defaut). Axe : X, Y, Z, indice d'arete, {\"face\": face de revolution}, {\"datum\": id}.",
      "Pattern of the whole body (the copies are united with the body; to repeat a hole, draw several profiles in the "
      "sketch): rectangular (axis, count, spacing in mm; second = {axis, count, spacing} for a second direction) or "
      "circular (axis, count, spacing = total angle in degrees, 360 by default). Axis: X, Y, Z, edge index, {\"face\": "
      "face of revolution}, {\"datum\": id}.",
      std::move(p), {"axis"});
}

ToolSpec mirror_entry() {
  Properties p;
  // Untyped because a plane may be a string, a face index or an object holding a datum id.
  p.add("plane", any_property("XY, XZ, YZ, face, {datum}", "XY, XZ, YZ, face, {datum}"));
  p.add("body", any_property("Corps (indice ou nom)", "Body (index or name)"));
  p.add("name", typed_property("string"));
  return tool_spec("mirror", "Symetrie du corps par un plan : XY, XZ, YZ, face plane (indice ou nom), {\"datum\": id}.",
                   "Mirror of the body through a plane: XY, XZ, YZ, planar face (index or name), {\"datum\": id}.",
                   std::move(p), {"plane"});
}

// `operation` and `keep_tools` may be left out; the target and the tools may not.
ToolSpec combine_entry() {
  Properties p;
  p.add("target", any_property("Corps cible (indice, nom ou {\"near\": [x, y, z]})",
                               "Target body (index, name or {\"near\": [x, y, z]})"));
  p.add("tools", typed_property("array"));
  // Listed by hand rather than taken from operation_property(), whose choices also include
  // new_body.
  p.add("operation", typed_property("string").enum_of({"join", "cut", "intersect"}));
  p.add("keep_tools", typed_property("boolean"));
  p.add("name", typed_property("string"));
  return tool_spec("combine",
                   "Combine des corps de la piece : la cible recoit les outils par union (join), "
                   "soustraction (cut) ou intersection (intersect).",
                   "Combines bodies of the part: the target takes the tools by union (join), subtraction (cut) or "
                   "intersection (intersect).",
                   std::move(p), {"target", "tools"});
}

ToolSpec remove_body_entry() {
  Properties p;
  // Takes one body or a list of them, hence no type: 0 and [0, 2] both fit.
  p.add("body", any_property("Corps (indice, nom ou {\"near\": [x, y, z]}), ou liste",
                             "Body (index, name or {\"near\": [x, y, z]}), or list"));
  p.add("name", typed_property("string"));
  return tool_spec("remove_body", "Retire un ou plusieurs corps de la piece (fonction de l'historique).",
                   "Removes one or more bodies from the part (a history feature).", std::move(p), {"body"});
}

// The presence of `b` selects the mode: {"a": {"face": 0}} gives that face's own values, while
// adding "b": {"edge": 2} gives the minimum distance between the two.
ToolSpec measure_entry() {
  Properties p;
  p.add("a", typed_property("object"));
  p.add("b", typed_property("object"));
  return tool_spec("measure",
                   "Mesure : un element seul (aire, longueur, rayon) ou entre deux elements (distance "
                   "minimale, points les plus proches, angle si les deux ont une direction). Element : "
                   "{\"face\": indice ou nom} ou {\"edge\": indice}.",
                   "Measure: a single item (area, length, radius) or between two items (minimum distance, closest "
                   "points, angle if both have a direction). Item: {\"face\": index or name} or {\"edge\": index}.",
                   std::move(p), {"a"});
}

// Changes the view and leaves the part as it is. No argument is required, so {"enabled": false} is
// enough to remove the section without naming a plane.
ToolSpec section_entry() {
  Properties p;
  p.add("plane", any_property("XY, XZ, YZ, face, {datum}", "XY, XZ, YZ, face, {datum}"));
  p.add("offset", typed_property("number"));
  p.add("flip", typed_property("boolean"));
  p.add("enabled", typed_property("boolean"));
  return tool_spec(
      "section",
      "Coupe de la vue (analyse, sans modifier la piece) : plan XY, XZ, YZ, face plane ou {\"datum\": id}, "
      "decalage, sens ; enabled=false la retire. La partie coupee est hachuree dans les captures.",
      "Section of the view (analysis, the part is not changed): plane XY, XZ, YZ, planar face or {\"datum\": id}, "
      "offset, side; enabled=false removes it. The cut part is hatched in screenshots.",
      std::move(p), {});
}

ToolSpec surface_analysis_entry() {
  Properties p;
  // Switching the colours off is a value of `kind`, unlike section, which has a separate `enabled`
  // flag.
  p.add("kind", typed_property("string").enum_of({"draft", "curvature", "off"}));
  return tool_spec("surface_analysis",
                   "Analyse de surface en couleurs sur le modele : draft (depouille), curvature (courbure), off.",
                   "Colour surface analysis on the model: draft, curvature, off.", std::move(p), {});
}

}  // namespace vx::control::entries
