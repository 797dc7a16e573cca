// Catalogue entries: 3D sketch, workshop and Form tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// Each name in the closing list must match a key added to p above it; a rename has to touch both
// places. The same pairing holds for the other entries here.
ToolSpec sketch3d_info_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse 3D", "3D sketch"));
  // The French text comes first, then the English, the same order as inside feature_ref_property.
  // Both are plain strings, so swapping them would still compile and show the wrong language.
  return tool_spec("sketch3d_info",
                   "Esquisse 3D : points (indice, position resolue, accroche), courbes (C<n>, type, points), "
                   "relations (contraintes et cotes).",
                   "3D sketch: points (index, solved position, attachment), curves (C<n>, type, points), relations "
                   "(constraints and dimensions).",
                   std::move(p), {"sketch"});
}

// The constraint travels as an object whose one key names its kind and whose value holds the
// fields, as in {"Length": {"line": 0, "value": 25}}. The numbers in "line", "a", "b" and "curve"
// are indices a caller gets from sketch3d_info first.
ToolSpec constrain3d_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse 3D", "3D sketch"));
  // Typed as a bare object: the kinds and their fields are spelled out only in the two
  // descriptions below, so a new kind must be described in both languages.
  p.add("constraint", typed_property("object"));
  // Left out of the closing list because a constraint makes sense without it; true turns a
  // dimension into a reference one.
  p.add("driven", typed_property("boolean"));
  return tool_spec(
      "constrain3d",
      "Contrainte ou cote d'esquisse 3D, au format du fichier (indices de sketch3d_info) : {\"Length\": "
      "{\"line\": 0, \"value\": 25}}, {\"Distance\": {\"a\": 0, \"b\": 2, \"value\": 10}}, {\"Radius\": "
      "{\"curve\": 1, \"value\": 5}}, {\"Angle\": {\"a\": 0, \"b\": 1, \"value\": 90}}, {\"Perpendicular\": "
      "{\"a\": 0, \"b\": 1}}, {\"Parallel\": …}, {\"Coincident\": …}, {\"Tangent\": …}, {\"AlongAxis\": …}… "
      "driven=true : cote de reference.",
      "3D sketch constraint or dimension, in the file format (indices from sketch3d_info): {\"Length\": {\"line\": 0, "
      "\"value\": 25}}, {\"Distance\": {\"a\": 0, \"b\": 2, \"value\": 10}}, {\"Radius\": {\"curve\": 1, \"value\": "
      "5}}, {\"Angle\": {\"a\": 0, \"b\": 1, \"value\": 90}}, {\"Perpendicular\": {\"a\": 0, \"b\": 1}}, "
      "{\"Parallel\": …}, {\"Coincident\": …}, {\"Tangent\": …}, {\"AlongAxis\": …}… driven=true: reference dimension.",
      std::move(p), {"sketch", "constraint"});
}

// One property accepts a sketch, a 3D sketch or a form, so the caller names the feature and never
// its kind.
ToolSpec open_workshop_entry() {
  Properties p;
  p.add("feature", feature_ref_property("Esquisse, esquisse 3D ou forme", "Sketch, 3D sketch or form"));
  return tool_spec("open_workshop",
                   "Ouvre dans la fenetre l'atelier d'une esquisse, d'une esquisse 3D ou d'une forme, pour "
                   "que l'utilisateur la retouche a la souris.",
                   "Opens in the window the workspace of a sketch, a 3D sketch or a form, so that the user can touch "
                   "it up with the mouse.",
                   std::move(p), {"feature"});
}

// No feature is named: the call acts on whichever workspace is open. The closing list is empty
// because keep has a stated default of true, so a call without arguments keeps the changes.
ToolSpec close_workshop_entry() {
  Properties p;
  p.add("keep", typed_property("boolean"));
  return tool_spec(
      "close_workshop",
      "Termine l'atelier ouvert (esquisse, esquisse 3D, forme) : keep=true garde les "
      "modifications (defaut), false les abandonne.",
      "Ends the open workspace (sketch, 3D sketch, form): keep=true keeps the changes (default), false drops them.",
      std::move(p), {});
}

// One flat set of properties serves all six shapes. Only "shape" is in the closing list, because
// which of the others matter depends on it: a torus uses diameter, tube, around and section, while
// a box uses size and faces.
ToolSpec create_form_entry() {
  Properties p;
  // These names are repeated in both descriptions below; a shape added here must be explained
  // there too.
  p.add("shape", typed_property("string").enum_of({"box", "plane", "cylinder", "sphere", "torus", "quadball"}));
  // Either one number or a list. items("number") describes the elements and so matters only for
  // the list form; the expected length, three for a box and two for a plane, is told in the
  // descriptions.
  p.add("size", typed_property({"number", "array"}, "Nombre ou liste", "Number or list").items("number"));
  // The lower bound appears twice on purpose. The outer minimum covers a single integer such as 4,
  // while a list such as [4, 0, 4] is ruled out only by the bound on its items, since a numeric
  // minimum says nothing about an array.
  p.add("faces", typed_property({"integer", "array"}, "Nombre ou liste (faces par direction)",
                                "Number or list (faces per direction)")
                     .minimum(1)
                     .item_schema(typed_property("integer").minimum(1)));
  p.add("diameter", typed_property("number"));
  p.add("height", typed_property("number"));
  p.add("tube", typed_property("number"));
  // The four division counts from here on start at 1, so zero is outside the schema.
  p.add("around", typed_property("integer").minimum(1));
  p.add("along", typed_property("integer").minimum(1));
  p.add("rings", typed_property("integer").minimum(1));
  p.add("section", typed_property("integer").minimum(1));
  p.add("position", vector3_property());
  // The range 1 to 5 is also written in both descriptions and in edit_form; change them together.
  p.add("smoothness", typed_property("integer").minimum(1).maximum(5));
  // The default depends on the part: a primitive becomes new_body if a body already exists,
  // otherwise join. That is why it is told in words here and not given as one fixed value.
  p.add("operation", typed_property("string",
                                    "Combinaison avec le solide existant (defaut : join, ou new_body pour "
                                    "une primitive si la piece a deja un corps)",
                                    "Combination with the existing solid (default: join, or new_body for a primitive "
                                    "if the part already has a body)")
                         .enum_of({"join", "cut", "intersect", "new_body"}));
  p.add("name", typed_property("string"));
  // The reply already carries the cage, so edit_form can follow without a form_info call in
  // between.
  return tool_spec(
      "create_form",
      "Forme libre (atelier Forme) depuis une primitive : box (size [x, y, z], faces [nx, ny, nz]), plane "
      "(size [x, y], faces), cylinder (diameter, height, around, along), sphere (diameter, around, rings), "
      "torus (diameter, tube, around, section), quadball (diameter, faces). Surface lisse (subdivision, "
      "smoothness 1 a 5), fermee = solide. Rend la cage (sommets, faces) a modifier par edit_form.",
      "Free form (Form workspace) from a primitive: box (size [x, y, z], faces [nx, ny, nz]), plane (size [x, y], "
      "faces), cylinder (diameter, height, around, along), sphere (diameter, around, rings), torus (diameter, tube, "
      "around, section), quadball (diameter, faces). Smooth surface (subdivision, smoothness 1 to 5), closed = solid. "
      "Returns the cage (vertices, faces) to change with edit_form.",
      std::move(p), {"shape"});
}

// Supplies the vertex and face indices that edit_form takes. The property is called "id" in both,
// so the same reference can be passed on unchanged.
ToolSpec form_info_entry() {
  Properties p;
  p.add("id", feature_ref_property("Forme", "Form"));
  return tool_spec(
      "form_info",
      "Cage d'une forme : sommets (indice, position, gele), faces (indice, sommets, centre, "
      "normale), plis, symetrie.",
      "Cage of a form: vertices (index, position, frozen), faces (index, vertices, centre, normal), creases, symmetry.",
      std::move(p), {"id"});
}

// Several changes go in one call as an ordered list, so a sequence such as extrude then crease
// needs one request.
ToolSpec edit_form_entry() {
  Properties p;
  p.add("id", feature_ref_property("Forme", "Form"));
  // Items are declared only as objects because the fields differ with "op": extrude takes faces
  // and distance, bevel takes edges and ratio.
  p.add("operations", typed_property("array").items("object"));
  // Sits beside the operations and not within one, as it applies to the form as a whole.
  p.add("smoothness", typed_property("integer").minimum(1).maximum(5));
  // The operation names exist in this entry only as prose, so these two texts are what tells a
  // caller which ones there are. Keep both languages in step when one changes.
  return tool_spec(
      "edit_form",
      "Modifie la cage d'une forme par une suite d'operations {op, ...} : move (vertices | faces, delta), "
      "scale (factor nombre ou [x,y,z], center), rotate (axis, angle degres, center), extrude (faces, "
      "distance), subdivide (faces), delete (faces), crease / uncrease (edges [[a,b]…]), bevel (edges, "
      "ratio), thicken (thickness, sharp), flatten, smooth (iterations), uniform, freeze / unfreeze, mirror "
      "(origin, normal : symetrie interne), clear_symmetry. smoothness change le lissage. Indices de "
      "form_info ; la symetrie de la cage est respectee.",
      "Changes the cage of a form by a sequence of operations {op, ...}: move (vertices | faces, delta), scale (factor "
      "number or [x,y,z], center), rotate (axis, angle degrees, center), extrude (faces, distance), subdivide (faces), "
      "delete (faces), crease / uncrease (edges [[a,b]…]), bevel (edges, ratio), thicken (thickness, sharp), flatten, "
      "smooth (iterations), uniform, freeze / unfreeze, mirror (origin, normal: internal symmetry), clear_symmetry. "
      "smoothness changes the smoothing. Indices from form_info; the cage's symmetry is respected.",
      std::move(p), {"id", "operations"});
}

// Curves refer to points by index, which lets two curves share an end: points [0, 1] and [1, 2]
// meet at point 1. Only "points" is in the closing list, so a sketch of bare points can be
// described.
ToolSpec create_sketch3d_entry() {
  Properties p;
  p.add("points", typed_property("array"));
  // The number of indices depends on the type, which the item type "object" does not express: two
  // for a line, three for an arc or circle, two or more for a spline.
  p.add("curves", typed_property("array").items("object"));
  p.add("name", typed_property("string"));
  return tool_spec("create_sketch3d",
                   "Esquisse 3D : points [[x, y, z]…] et courbes {type: line (2 points) | arc (debut, "
                   "passage, fin) | circle (3 points du pourtour) | spline (2 points et plus), points: "
                   "[indices], construction}. Sert de trajectoire de balayage, tuyau, lissage.",
                   "3D sketch: points [[x, y, z]…] and curves {type: line (2 points) | arc (start, through, end) | "
                   "circle (3 points on the circumference) | spline (2 points or more), points: [indices], "
                   "construction}. Used as a path for sweeps, pipes, lofts.",
                   std::move(p), {"points"});
}

}  // namespace vx::control::entries
