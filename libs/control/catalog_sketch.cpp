// Catalogue entries: 2D sketch tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// Describes the tools that create, read, constrain and edit 2D sketches. As in the other catalogue
// files, a function only builds a schema with its texts and keeps nothing between calls. Creating
// a sketch returns the id that the other tools take as `sketch`. Reading it gives the element
// names (P3, L2.start) and constraint indices those tools expect. Indices move when a constraint
// is deleted, so they should be read again after a removal. A dimension also has a field name,
// c<n>, by which it can be bound to a parameter.
ToolSpec create_sketch_entry() {
  Properties p;
  p.add("plane",
        typed_property("string", "Plan de base (defaut XY)", "Base plane (default XY)").enum_of({"XY", "XZ", "YZ"}));
  // Shifts the base plane chosen by `plane`; `face` and `datum` are the other two ways to place
  // the sketch. None is required, and a call without them uses XY.
  p.add("offset", typed_property("number", "Decalage du plan de base, mm", "Offset of the base plane, mm"));
  p.add("face", item_ref_property("Face plane du corps", "Planar face of the body"));
  p.add("datum", feature_ref_property("Plan de construction", "Construction plane"));
  p.add("entities", sketch_elements_property());
  p.add("name", typed_property("string"));
  // The returned frame turns sketch coordinates into world ones: origin + x * X + y * Y. With
  // origin (0, 0, 10), X (1, 0, 0) and Y (0, 1, 0), the sketch point (3, 4) lies at (3, 4, 10).
  return tool_spec("create_sketch",
                   "Cree une esquisse sur un plan de base (XY, XZ, YZ, avec decalage), une face plane "
                   "(indice ou nom, voir geometry) ou un plan de construction, avec ses elements. Rend son "
                   "identifiant et le repere de son plan (origine, axes X et Y en coordonnees monde).",
                   "Creates a sketch on a base plane (XY, XZ, YZ, with offset), a planar face (index or name, see "
                   "geometry) or a construction plane, with its elements. Returns its id and the frame of its plane "
                   "(origin, X and Y axes in world coordinates).",
                   std::move(p), {});
}

ToolSpec add_to_sketch_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  // Uses the same helper as create_sketch, so elements are described alike in both tools. Here
  // they are required, since a call without them would add nothing.
  p.add("entities", sketch_elements_property());
  return tool_spec("add_to_sketch", "Ajoute des elements a une esquisse existante.",
                   "Adds elements to an existing sketch.", std::move(p), {"sketch", "entities"});
}

ToolSpec sketch_info_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  // The source of what the editing tools need: element names for `items`, `item` and `point`, the
  // index for set_dimension and remove_constraint, and c<n> for bind. Changing these forms means
  // changing the texts of those tools too.
  return tool_spec("sketch_info",
                   "Description d'une esquisse : points (P<n>), segments (L<n>), cercles (C<n>), arcs (A<n>), splines "
                   "(S<n>) avec leurs coordonnees ; contraintes (indice, type, elements, valeur, champ c<n> liable par "
                   "bind) ; cotes de reference ; etat de resolution (degres de liberte, redondances, conflits).",
                   "Description of a sketch: points (P<n>), segments (L<n>), circles (C<n>), arcs (A<n>), splines "
                   "(S<n>) with their coordinates; constraints (index, type, elements, value, field c<n> that bind can "
                   "link); reference dimensions; solve state (degrees of freedom, redundancies, conflicts).",
                   std::move(p), {"sketch"});
}

ToolSpec constrain_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  // "unfix" is the one entry that removes a hold instead of adding one: it frees points that "fix"
  // has locked.
  p.add("type", typed_property("string").enum_of({"horizontal", "vertical", "coincident", "parallel", "perpendicular",
                                                  "collinear", "equal", "tangent", "concentric", "midpoint",
                                                  "symmetric", "fix", "unfix"}));
  // How many names are needed, and of what sort, depends on `type`, which the schema leaves to the
  // text. "horizontal" takes ["L2"] or ["P1", "P3"]; "symmetric" takes two points and an axis, as
  // in ["P1", "P2", "y_axis"].
  p.add("items", typed_property("array").items("string"));
  // Adjacent literals are joined with nothing between them, so a piece that ends mid-sentence
  // keeps its trailing space; without it two words would run together. The French text must stay
  // before the English one, as both are plain strings and a swap would still compile.
  return tool_spec(
      "constrain",
      "Contrainte geometrique entre elements d'esquisse nommes (P3, L2, C0, A1, S0, L2.start, L2.end, "
      "C0.center, A1.center, A1.start, origin, x_axis, y_axis). Types : horizontal / vertical (segment, ou "
      "deux points), coincident (deux points, ou point + courbe), parallel, perpendicular, collinear (deux "
      "segments), equal (segments, ou cercles / arcs), tangent (courbe + segment, ou deux courbes), "
      "concentric, midpoint (point + segment ou arc), symmetric (deux points + axe), fix / unfix (bloque ou "
      "libere les points). Refusee si redondante ou en conflit.",
      "Geometric constraint between named sketch elements (P3, L2, C0, A1, S0, L2.start, L2.end, C0.center, A1.center, "
      "A1.start, origin, x_axis, y_axis). Types: horizontal / vertical (segment, or two points), coincident (two "
      "points, or point + curve), parallel, perpendicular, collinear (two segments), equal (segments, or circles / "
      "arcs), tangent (curve + segment, or two curves), concentric, midpoint (point + segment or arc), symmetric (two "
      "points + axis), fix / unfix (locks or frees the points). Refused if redundant or conflicting.",
      std::move(p), {"sketch", "type", "items"});
}

ToolSpec dimension_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  p.add("items", typed_property("array").items("string"));
  // Optional, and needed where the items alone leave a choice: a circle gives its radius unless
  // "diameter" is asked for, and two points give their direct distance unless "horizontal" or
  // "vertical" is. Between (0, 0) and (3, 4) these are 5, 3 and 4.
  p.add("type", typed_property("string").enum_of(
                    {"length", "distance", "horizontal", "vertical", "radius", "diameter", "angle"}));
  // Without a value the current measure is taken, so the dimension holds the shape at its present
  // size. Angles are in degrees.
  p.add("value", typed_property("number"));
  // When true the dimension only measures and does not drive the shape.
  p.add("driven", typed_property("boolean"));
  return tool_spec(
      "dimension",
      "Cote d'esquisse : longueur d'un segment, distance entre deux points (type horizontal / "
      "vertical possible), rayon (cercle, arc) ou diametre (type diameter), distance point - "
      "segment ou entre segments paralleles (type distance), angle entre deux segments "
      "(degres). Valeur donnee, sinon la mesure actuelle. Rend le champ c<n> a lier a un "
      "parametre (bind). driven=true : cote de reference (mesure seulement).",
      "Sketch dimension: length of a segment, distance between two points (type horizontal / vertical possible), "
      "radius (circle, arc) or diameter (type diameter), point - segment distance or distance between parallel "
      "segments (type distance), angle between two segments (degrees). The value given, otherwise the current measure. "
      "Returns the field c<n> to bind to a parameter (bind). driven=true: reference dimension (measures only).",
      std::move(p), {"sketch", "items"});
}

ToolSpec set_dimension_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  // The index comes from sketch_info and can be out of date after a removal, so read it again
  // before changing a value.
  p.add("index", typed_property("integer"));
  p.add("value", typed_property("number"));
  return tool_spec(
      "set_dimension",
      "Change la valeur d'une cote (indice de sketch_info ; degres pour un angle) ; l'esquisse se resout.",
      "Changes the value of a dimension (index from sketch_info; degrees for an angle); the sketch is solved.",
      std::move(p), {"sketch", "index", "value"});
}

ToolSpec remove_constraint_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  p.add("index", typed_property("integer"));
  // Tells which numbering `index` refers to: reference dimensions when true, constraints and
  // driving dimensions otherwise. The same number can thus name two different things.
  p.add("driven", typed_property("boolean"));
  // Later entries move down by one: after index 2 is deleted, the former 3 is 2. Bindings follow
  // by themselves, but an index kept by the caller does not. Deleting several from the highest
  // index down avoids the shift.
  return tool_spec("remove_constraint",
                   "Supprime une contrainte ou une cote (indice de sketch_info ; driven=true pour une cote "
                   "de reference). Les liaisons des cotes suivantes suivent leur nouvel indice.",
                   "Deletes a constraint or a dimension (index from sketch_info; driven=true for a reference "
                   "dimension). The bindings of the following dimensions follow their new index.",
                   std::move(p), {"sketch", "index"});
}

ToolSpec move_sketch_point_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  p.add("point", typed_property("string", "P<n>, L<n>.start…", "P<n>, L<n>.start…"));
  // Exactly two numbers, x and y in the sketch, since the minimum and maximum counts are equal:
  // [12.5, 3] fits, [12.5] does not.
  p.add("to", typed_property("array").items("number").min_items(2).max_items(2));
  // The constraints win over the target. If one end of a horizontal segment is moved, both ends
  // still share one y afterwards.
  return tool_spec("move_sketch_point",
                   "Deplace un point d'esquisse vers `to` ; les contraintes sont gardees (l'esquisse suit "
                   "comme au glisser).",
                   "Moves a sketch point to `to`; the constraints are kept (the sketch follows as when dragging).",
                   std::move(p), {"sketch", "point", "to"});
}

ToolSpec delete_sketch_items_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  p.add("items", typed_property("array").items("string"));
  // Constraints on the deleted elements go with them, so constraint indices read earlier may no
  // longer match.
  return tool_spec("delete_sketch_items", "Supprime des elements d'esquisse et leurs contraintes.",
                   "Deletes sketch elements and their constraints.", std::move(p), {"sketch", "items"});
}

ToolSpec sketch_edit_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  // Eleven operations share this flat schema, and the text pairs each with its arguments. Only
  // `sketch` and `op` are required, because no other argument is used by them all.
  p.add("op",
        typed_property("string").enum_of({"fillet", "chamfer", "trim", "extend", "offset", "mirror", "circular_pattern",
                                          "rectangular_pattern", "scale", "construction", "centerline"}));
  p.add("point", typed_property("string"));
  // The single element to trim or extend; `items` is the list used by the operations that work on
  // several elements.
  p.add("item", typed_property("string"));
  p.add("items", typed_property("array").items("string"));
  // A point [x, y] near the portion meant. It is needed because a curve cut by others has several
  // portions, and the name alone does not tell which.
  p.add("at", typed_property("array"));
  p.add("radius", positive_number_property());
  // Shared by chamfer and offset. It is a plain number, while `radius` uses the helper for
  // positive numbers.
  p.add("distance", typed_property("number"));
  p.add("axis", typed_property("string"));
  p.add("center", typed_property("string"));
  p.add("count", copy_count_property(2));
  p.add("angle", typed_property("number"));
  // The two directions of a rectangular pattern, each {vector, count, spacing}.
  auto direction = [] {
    Properties d;
    d.add("vector", point2_items());
    d.add("count", copy_count_property(1));
    d.add("spacing", typed_property("number"));
    // Each call builds its own Properties and moves it out here, so `first` and `second` get
    // separate schemas and a change to the lambda applies to both.
    return typed_property("object").properties(std::move(d));
  };
  p.add("first", direction());
  p.add("second", direction());
  // Goes with `base`, the point that stays in place when scaling: factor 2 about (1, 1) takes (3,
  // 1) to (5, 1).
  p.add("factor", typed_property("number"));
  p.add("base", typed_property("array"));
  // Sets or clears the construction or centerline state of the `items`.
  p.add("on", typed_property("boolean"));
  return tool_spec(
      "sketch_edit",
      "Operation d'esquisse faite a la souris dans l'atelier : fillet / chamfer (point : sommet du coin, "
      "radius / distance), trim / extend (item : L<n>, C<n>, A<n> ; at : point [x, y] pres de la portion), "
      "offset (items, distance), mirror (items, axis : segment ou x_axis / y_axis), circular_pattern (items, "
      "center, count, angle degres), rectangular_pattern (items, first {vector, count, spacing}, second), "
      "scale (items, factor, base), construction / centerline (items, on). Les cotes liees suivent.",
      "Sketch operation done with the mouse in the workspace: fillet / chamfer (point: corner vertex, radius / "
      "distance), trim / extend (item: L<n>, C<n>, A<n>; at: point [x, y] near the portion), offset (items, distance), "
      "mirror (items, axis: segment or x_axis / y_axis), circular_pattern (items, center, count, angle degrees), "
      "rectangular_pattern (items, first {vector, count, spacing}, second), scale (items, factor, base), construction "
      "/ centerline (items, on). Bound dimensions follow.",
      std::move(p), {"sketch", "op"});
}

}  // namespace vx::control::entries
