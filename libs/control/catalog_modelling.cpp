// Catalogue entries: modelling, parameter and part tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// Works at document level: a structured STEP file can add several parts and an assembly, and the
// assembly is then shown. import_file reads the same formats but adds one feature to the active
// part, so the choice depends on where the result should go.
ToolSpec import_document_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  return tool_spec("import_document",
                   "Importe un fichier STEP, IGES ou STL dans le document : un STEP structure devient pieces et "
                   "assemblage (affiche), sinon une piece. Pour ajouter un solide a la piece active, voir import_file.",
                   "Imports a STEP, IGES or STL file into the document: a structured STEP becomes parts and an "
                   "assembly (shown), otherwise one part. To add a solid to the active part, see import_file.",
                   std::move(p), {"path"});
}

// Only the sketch is required because the extent can be given in several ways: a distance, through
// all, or up to the next face. Most of the other properties refine one of these, and their texts
// say which one they go with.
ToolSpec extrude_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  p.add("distance", typed_property("number", "Profondeur, mm", "Depth, mm"));
  // two_sides is the value that brings `distance2` into play: with distance=10 and distance2=4,
  // the solid reaches 10 mm on one side of its start and 4 mm on the other, 14 mm in total.
  p.add("direction", typed_property("string", "Sens (defaut normal)", "Direction (default normal)")
                         .enum_of({"normal", "reversed", "symmetric", "two_sides"}));
  p.add("distance2",
        typed_property("number", "Profondeur du second cote (two_sides)", "Depth of the second side (two_sides)"));
  p.add("through_all", typed_property("boolean", "A travers tout", "Through all"));
  // Needs a single direction to look along for the next face, so it goes with normal or reversed
  // and not with the two values that extrude both ways.
  p.add("to_next", typed_property("boolean", "Jusqu'a la face suivante du corps (sens normal ou inverse)",
                                  "Up to the next face of the body (normal or reversed direction)"));
  // Measured along the sketch normal whatever the direction of the extrusion: start=5 begins 5 mm
  // from the sketch plane on its normal side, even if the extrusion is reversed.
  p.add("start", typed_property("number", "Decalage de depart le long de la normale de l'esquisse, mm (defaut 0)",
                                "Start offset along the sketch normal, mm (default 0)"));
  // Measured along the extrusion, not along the sketch normal as `start` is, so a positive value
  // goes past the target in either direction. With a face 20 mm away, 2 ends at 22 mm and -2 ends
  // at 18 mm.
  p.add(
      "end_offset",
      typed_property(
          "number",
          "Avec to_next : decalage de l'arrivee dans le sens de l'extrusion, mm "
          "(positif = au-dela de la cible, defaut 0)",
          "With to_next: offset of the end in the extrusion direction, mm (positive = beyond the target, default 0)"));
  // Profiles are picked by a point in the sketch plane instead of by a number, so the caller needs
  // no numbering of the closed profiles. Each item is itself an [x, y] pair, which is why the
  // items have their own schema. Leaving the argument out takes the whole sketch.
  p.add(
      "profiles",
      typed_property("array",
                     "Points [x, y] (plan de l'esquisse) qui designent les profils fermes a "
                     "extruder ; absent = toute l'esquisse",
                     "Points [x, y] (sketch plane) that pick the closed profiles to extrude; absent = the whole sketch")
          .item_schema(point2_items()));
  // Both bounds are excluded because the sideways shift of a wall is its height times the tangent
  // of the angle, and that has no finite value at 90 degrees. At 45 degrees a 10 mm wall shifts by
  // 10 mm.
  p.add("taper",
        typed_property("number", "Depouille, degres", "Draft, degrees").exclusive_minimum(-90).exclusive_maximum(90));
  p.add("operation", operation_property());
  p.add("name", typed_property("string"));
  return tool_spec("extrude", "Extrude les profils fermes d'une esquisse.", "Extrudes the closed profiles of a sketch.",
                   std::move(p), {"sketch"});
}

ToolSpec revolve_entry() {
  Properties p;
  p.add("sketch", feature_ref_property("Esquisse", "Sketch"));
  // Two JSON types are accepted because a sketch axis is given by a word (x, y or centerline) and
  // a construction axis by its numeric id.
  p.add("axis",
        typed_property({"string", "integer"},
                       "x, y (axes de l'esquisse), centerline (trait d'axe de l'esquisse) ou "
                       "identifiant d'un axe de construction",
                       "x, y (sketch axes), centerline (the sketch's centerline) or id of a construction axis"));
  // A call without it makes a full turn; a smaller value gives a partial solid, for example 90 for
  // a quarter.
  p.add("angle", typed_property("number", "Degres (defaut 360)", "Degrees (default 360)"));
  // Same convention as in extrude: points in the plane of the sketch, not in space, and the whole
  // sketch when left out.
  p.add(
      "profiles",
      typed_property("array",
                     "Points [x, y] (plan de l'esquisse) qui designent les profils fermes a "
                     "tourner ; absent = toute l'esquisse",
                     "Points [x, y] (sketch plane) that pick the closed profiles to revolve; absent = the whole sketch")
          .item_schema(point2_items()));
  p.add("operation", operation_property());
  p.add("name", typed_property("string"));
  return tool_spec("revolve", "Revolution des profils d'une esquisse autour d'un axe.",
                   "Revolves the profiles of a sketch about an axis.", std::move(p), {"sketch"});
}

// `shape` alone is required, since each shape uses its own sizes and none of them is common to all
// five. The description lists the sizes that belong to each shape.
ToolSpec primitive_entry() {
  Properties p;
  p.add("shape", typed_property("string").enum_of({"box", "cylinder", "sphere", "cone", "torus"}));
  // These five sizes share one schema, so they are added in a loop. `bottom_radius` is among them
  // and has to be positive, while `top_radius` below may be 0: a cone can lose its top circle but
  // keeps its base.
  for (const char* size : {"width", "depth", "height", "radius", "bottom_radius"})
    p.add(size, positive_number_property());
  p.add("top_radius", typed_property("number").minimum(0));  // a cone may end in a point
  p.add("major_radius", positive_number_property());
  p.add("minor_radius", positive_number_property());
  // This is the centre of the solid, not a corner or the base. A box of height 10 placed at z=0
  // goes from z=-5 to z=5, so to stand it on the z=0 plane its position needs z=5.
  p.add("position", vector3_property());
  p.add("operation", operation_property());
  p.add("name", typed_property("string"));
  return tool_spec(
      "primitive",
      "Solide primitif centre sur `position` : box (width, depth, height), cylinder (radius, height, axe Z), "
      "sphere (radius), cone (bottom_radius, top_radius, height), torus (major_radius, minor_radius).",
      "Primitive solid centred on `position`: box (width, depth, height), cylinder (radius, height, Z axis), sphere "
      "(radius), cone (bottom_radius, top_radius, height), torus (major_radius, minor_radius).",
      std::move(p), {"shape"});
}

ToolSpec fillet_entry() {
  Properties p;
  // Three JSON forms are possible (a list of indices, an object with a point, or the word "all"),
  // so no single type fits. The point form takes the nearest edge, which avoids reading the
  // indices from geometry first.
  p.add("edges", any_property("Indices d'aretes, {\"near\": [x, y, z]}, ou \"all\"",
                              "Edge indices, {\"near\": [x, y, z]}, or \"all\""));
  // Has to be above 0, since a zero radius would leave the edge as it is.
  p.add("radius", positive_number_property());
  p.add("name", typed_property("string"));
  return tool_spec("fillet",
                   "Conge sur des aretes (indices de geometry, points {\"near\": [x, y, z]} : arete la plus "
                   "proche, ou \"all\").",
                   "Fillet on edges (geometry indices, points {\"near\": [x, y, z]}: nearest edge, or \"all\").",
                   std::move(p), {"edges", "radius"});
}

// Takes its edges in the same three forms as fillet, so a selection written for one works for the
// other. A change to the accepted forms has to be made in both entries.
ToolSpec chamfer_entry() {
  Properties p;
  p.add("edges", any_property("Indices d'aretes, {\"near\": [x, y, z]}, ou \"all\"",
                              "Edge indices, {\"near\": [x, y, z]}, or \"all\""));
  p.add("distance", positive_number_property());
  p.add("name", typed_property("string"));
  return tool_spec("chamfer",
                   "Chanfrein sur des aretes (indices de geometry, points {\"near\": [x, y, z]} : arete la "
                   "plus proche, ou \"all\").",
                   "Chamfer on edges (geometry indices, points {\"near\": [x, y, z]}: nearest edge, or \"all\").",
                   std::move(p), {"edges", "distance"});
}

ToolSpec shell_entry() {
  Properties p;
  // A list that may mix indices and {"near": [x, y, z]} points, for instance [3, {"near": [0, 0,
  // 10]}]. Unlike the edges of a fillet it has no "all" form, as these are the faces to remove and
  // a shell needs some to remain.
  p.add("faces", typed_property("array").items({"integer", "object"}));
  p.add("thickness", typed_property("number"));
  p.add("name", typed_property("string"));
  return tool_spec("shell",
                   "Coque : evide le solide en retirant les faces donnees (indices de geometry, ou points "
                   "{\"near\": [x, y, z]} : face la plus proche).",
                   "Shell: hollows the solid, removing the given faces (geometry indices, or points {\"near\": [x, y, "
                   "z]}: nearest face).",
                   std::move(p), {"faces", "thickness"});
}

// The imported solid becomes a feature in the history of the active part, and so it takes an
// `operation` like the other features that produce a solid. import_document has no such argument
// because it creates parts.
ToolSpec import_file_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  p.add("operation", operation_property());
  return tool_spec("import_file", "Importe un fichier STEP, IGES ou STL dans la piece active (fonction d'import).",
                   "Imports a STEP, IGES or STL file into the active part (an import feature).", std::move(p),
                   {"path"});
}

ToolSpec set_parameter_entry() {
  Properties p;
  p.add("name", typed_property("string"));
  // A plain number and a text are both accepted, so 25 and "25" are valid. Formulas that use other
  // parameters, such as "width / 2", need the text form.
  p.add("expression", typed_property({"string", "number"}, "Ex. \"25\", \"largeur / 2\", \"30 deg\"",
                                     "E.g. \"25\", \"width / 2\", \"30 deg\""));
  // Without it the value is a length. A plain count or ratio therefore needs "scalar", and an
  // angle needs "angle".
  p.add("unit", typed_property("string", "Defaut length", "Default length").enum_of({"length", "angle", "scalar"}));
  p.add("scope", typed_property("string", "Defaut document", "Default document").enum_of({"document", "part"}));
  return tool_spec("set_parameter",
                   "Cree ou modifie un parametre (expression : nombre, unites, autres parametres, fonctions).",
                   "Creates or changes a parameter (expression: number, units, other parameters, functions).",
                   std::move(p), {"name", "expression"});
}

ToolSpec remove_parameter_entry() {
  Properties p;
  p.add("name", typed_property("string"));
  // Uses the same two scopes as set_parameter, so a parameter can be removed from the scope in
  // which it was created.
  p.add("scope", typed_property("string").enum_of({"document", "part"}));
  return tool_spec("remove_parameter", "Supprime un parametre.", "Deletes a parameter.", std::move(p), {"name"});
}

ToolSpec bind_entry() {
  Properties p;
  p.add("feature", feature_ref_property("Fonction", "Feature"));
  // A free string because the names depend on the feature, and sketch dimensions add numbered ones
  // of the form c<n>, such as c3.
  p.add("field", typed_property("string"));
  // Null is a value with a meaning here, not an absent one: it removes the binding. That is why
  // the type list includes it next to the string.
  p.add("expression", typed_property({"string", "null"}));
  return tool_spec(
      "bind",
      "Lie un champ d'une fonction a une expression (champs : depth, depth2, angle, offset, value, "
      "thickness, width, height, radius, x, y, z, cotes d'esquisse c<n>…) ; expression nulle = lien retire.",
      "Binds a field of a feature to an expression (fields: depth, depth2, angle, offset, value, thickness, width, "
      "height, radius, x, y, z, sketch dimensions c<n>…); null expression = binding removed.",
      std::move(p), {"feature", "field"});
}

// The source of the indices that fillet, chamfer, shell and create_sketch take, so it is normally
// called just before them. An index describes the body as it stands at that moment; after a change
// to the shape it is best read again.
ToolSpec geometry_entry() {
  Properties p;
  p.add("part", item_ref_property("Piece a afficher d'abord", "Part to show first"));
  // Both lists are on by default. Turning one off shortens the answer when only the other is
  // needed, such as faces=false before a fillet.
  p.add("faces", typed_property("boolean", "Defaut vrai", "Default true"));
  p.add("edges", typed_property("boolean", "Defaut vrai", "Default true"));
  // Caps the size of the answer for complex bodies. Without it at most 400 are listed, so a body
  // with 1000 edges needs a larger limit to show them all. A limit of 0 is valid.
  p.add("limit", typed_property("integer", "Nombre maximal de faces et d'aretes (defaut 400)",
                                "Maximum number of faces and edges (default 400)")
                     .minimum(0));
  return tool_spec("geometry",
                   "Faces et aretes du corps de la piece active : indice (pour fillet, chamfer, shell, "
                   "create_sketch), nom topologique, type, aire / longueur, centre, normale, axe.",
                   "Faces and edges of the active part's body: index (for fillet, chamfer, shell, create_sketch), "
                   "topological name, type, area / length, centre, normal, axis.",
                   std::move(p), {});
}

// The answer follows the current mode: the active part in part mode, the shown assembly in
// assembly mode. In an assembly only parts with a material count, so one without a material makes
// the total mass lower than that of the full set.
ToolSpec mass_properties_entry() {
  return tool_spec(
      "mass_properties",
      "Volume, aire, masse (matiere de la piece), centre de gravite, boite englobante de la "
      "piece active ; en mode assemblage, masse, centre de gravite et inertie de l'assemblage "
      "affiche (pieces avec matiere).",
      "Volume, area, mass (the part's material), centre of gravity, bounding box of the active part; in assembly mode, "
      "mass, centre of gravity and inertia of the shown assembly (parts having a material).",
      Properties{}, {});
}

ToolSpec set_material_entry() {
  Properties p;
  // Either a name or an object, so no single type is given. The density is in kg/m3, not g/cm3: a
  // common steel is about 7850, which makes a 100 mm cube (0.001 m3) weigh about 7.85 kg.
  p.add("material", any_property("Nom (Acier, Aluminium…) ou objet {name, density}",
                                 "Name (Acier, Aluminium…) or object {name, density}"));
  return tool_spec("set_material",
                   "Matiere de la piece active : nom d'une matiere standard, ou {\"name\", \"density\" (kg/m3)}.",
                   "Material of the active part: name of a standard material, or {\"name\", \"density\" (kg/m3)}.",
                   std::move(p), {"material"});
}

// Absent and empty differ: a field left out keeps its value, an empty text clears it. With
// supplier="" and nothing else, the supplier is erased and the three other fields stay. A call
// without arguments changes nothing and is the way to read them.
ToolSpec part_properties_entry() {
  Properties p;
  p.add("designation", typed_property("string"));
  p.add("reference", typed_property("string"));
  p.add("supplier", typed_property("string", "Fournisseur", "Supplier"));
  p.add("supplier_reference", typed_property("string", "Reference chez le fournisseur", "Supplier's reference"));
  return tool_spec("part_properties",
                   "Proprietes de la piece active (designation, reference, fournisseur, reference "
                   "fournisseur), reprises dans le cartouche des mises en plan. Les champs donnes sont "
                   "remplaces (texte vide = efface), les autres gardes ; sans argument, rend les valeurs.",
                   "Properties of the active part (designation, reference, supplier, supplier reference), shown in the "
                   "title block of drawings. The given fields are replaced (empty text = cleared), the others kept; "
                   "with no argument, returns the values.",
                   std::move(p), {});
}

ToolSpec export_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  // The extension is enough in most cases, but .step does not say which of the two STEP values is
  // meant, so this argument is what tells step and step242 apart.
  p.add("format", typed_property("string", "Defaut : d'apres l'extension", "Default: from the extension")
                      .enum_of({"step", "step242", "iges", "stl", "glb"}));
  p.add("unit", typed_property("string").enum_of({"mm", "m", "in"}));
  // The default follows the display, so the same call can export a part or an assembly depending
  // on what is shown. Giving the target makes the result independent of that.
  p.add(
      "target",
      typed_property("string", "Defaut : ce qui est affiche", "Default: what is shown").enum_of({"part", "assembly"}));
  return tool_spec("export",
                   "Exporte la piece active (ou l'assemblage affiche) : STEP (.step, .stp), IGES (.iges), "
                   "STL (.stl), glTF binaire (.glb).",
                   "Exports the active part (or the shown assembly): STEP (.step, .stp), IGES (.iges), STL (.stl), "
                   "binary glTF (.glb).",
                   std::move(p), {"path"});
}

ToolSpec screenshot_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  // Both sides are limited to 16 to 4096 pixels. The upper bound also limits memory: 4096 x 4096
  // at four bytes a pixel is 64 MiB for one image.
  p.add("width", typed_property("integer", "Defaut 1024", "Default 1024").minimum(16).maximum(4096));
  p.add("height", typed_property("integer", "Defaut 768", "Default 768").minimum(16).maximum(4096));
  // The default changes when `camera` is given: iso without it, current with it, so that a camera
  // with only some fields adjusts the present view instead of the iso one. set_view has no
  // "current" value, as leaving its `view` out has that role.
  p.add("view", typed_property("string", "Defaut iso (current avec camera)", "Default iso (current with camera)")
                    .enum_of({"iso", "top", "front", "right", "bottom", "back", "left", "current"}));
  p.add("display", typed_property("string", "Defaut : celui de la vue", "Default: that of the view")
                       .enum_of({"shaded", "edges", "wireframe", "hidden", "realistic"}));
  // The order matters: the named view is set first, then the fields given here replace theirs.
  // With view="top" and only a distance, the picture is still taken from above, but from that
  // distance.
  p.add("camera", typed_property("object",
                                 "Camera libre : yaw (azimut, degres), pitch (elevation, degres), distance "
                                 "(mm), target [x, y, z] ; champs facultatifs, appliques apres la vue",
                                 "Free camera: yaw (azimuth, degrees), pitch (elevation, degrees), distance (mm), "
                                 "target [x, y, z]; optional fields, applied after the view"));
  // The default depends on `path`: without one the image is returned in the answer, since it would
  // otherwise go nowhere; with one it is only written. Setting both gives the file and the inline
  // image.
  p.add("inline", typed_property("boolean"));
  return tool_spec("screenshot",
                   "Image PNG de la vue (piece ou assemblage), rendue hors ecran. Ecrite dans `path` si "
                   "donne ; rendue en ligne (base64) si `inline` (defaut vrai sans chemin).",
                   "PNG image of the view (part or assembly), rendered off screen. Written to `path` if given; "
                   "returned inline (base64) if `inline` (default true without a path).",
                   std::move(p), {});
}

ToolSpec set_view_entry() {
  Properties p;
  p.add("view", typed_property("string").enum_of({"iso", "top", "front", "right", "bottom", "back", "left"}));
  // The default turns to false when `camera` is given, because fitting chooses its own framing and
  // would undo the distance and target just asked for. Pass true to keep the angles of the camera
  // and still frame the model.
  p.add("fit", typed_property("boolean", "Cadrer le modele (defaut vrai, faux avec camera)",
                              "Fit the model (default true, false with camera)"));
  // Same fields and order as in screenshot, so a camera tried there can be used here unchanged.
  // This one moves the view of the window, whereas screenshot renders off screen.
  p.add("camera", typed_property("object",
                                 "Camera libre : yaw (azimut, degres), pitch (elevation, degres), distance "
                                 "(mm), target [x, y, z] ; champs facultatifs, appliques apres la vue",
                                 "Free camera: yaw (azimuth, degrees), pitch (elevation, degrees), distance (mm), "
                                 "target [x, y, z]; optional fields, applied after the view"));
  // The same five modes as in screenshot. A mode added to one list has to be added to the other
  // for the two to stay in step.
  p.add("display", typed_property("string").enum_of({"shaded", "edges", "wireframe", "hidden", "realistic"}));
  return tool_spec("set_view", "Oriente et cadre la vue de la fenetre, change son mode d'affichage.",
                   "Orients and fits the window's view, changes its display mode.", std::move(p), {});
}

}  // namespace vx::control::entries
