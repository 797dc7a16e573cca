// Catalogue entries: assembly tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// Builds the catalogue entries of the assembly tools: one function per tool, returning its name,
// text and argument schema without touching an assembly. The usual path is to fill a local
// Properties, then move it into tool_spec with the names a call must supply; tools without
// arguments pass an empty Properties. The functions share no state, so their order of calls is
// free. The texts must stay string literals, since ToolSpec holds views that own nothing. Ids
// listed by assembly_info are what other entries take as `component` and `mate`.
ToolSpec new_assembly_entry() {
  Properties p;
  p.add("name", typed_property("string"));
  return tool_spec(
      "new_assembly", "Cree un assemblage dont la piece active est le premier composant (ancre), et l'affiche.",
      "Creates an assembly whose first component (the anchor) is the active part, and shows it.", std::move(p), {});
}

// With nothing required, an empty call reads the shown assembly; `assembly` picks another by index
// or name.
ToolSpec assembly_info_entry() {
  Properties p;
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("assembly_info",
                   "Composants (identifiant, nom, source, position, ancrage, lien), contraintes et etat de "
                   "resolution de l'assemblage affiche (ou `assembly`).",
                   "Components (id, name, source, position, grounding, link), mates and solve state of the shown "
                   "assembly (or `assembly`).",
                   std::move(p), {});
}

// `part` and `subassembly` are alternatives, but the schema requires neither, so choosing between
// them is left to the code that runs the tool.
ToolSpec add_component_entry() {
  Properties p;
  p.add("part", item_ref_property("Piece", "Part"));
  p.add("subassembly", item_ref_property("Assemblage a inserer", "Assembly to insert"));
  p.add("position", vector3_property());
  p.add("grounded", typed_property("boolean"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("add_component", "Insere une piece (ou un sous-assemblage) du document dans l'assemblage affiche.",
                   "Inserts a part (or a subassembly) of the document into the shown assembly.", std::move(p), {});
}

// `kind`, `a` and `b` are required while `value` is not: {"kind": "distance", "a": {"component":
// 1, "face": 0}, "b": {"component": 2, "edge": 3}} is complete, and the current distance is then
// taken.
ToolSpec add_mate_entry() {
  Properties p;
  p.add("kind", typed_property("string").enum_of(
                    {"coincident", "align", "coaxial", "distance", "angle", "parallel", "perpendicular", "tangent"}));
  // One field carries two units, and `kind` decides which: 90 means 90 degrees for an angle mate
  // and 90 mm for a distance mate.
  p.add("value", typed_property("number", "Distance (mm) ou angle (degres) ; mesure actuelle si absent",
                                "Distance (mm) or angle (degrees); current measure if absent"));
  // The schema asks just for an object here. Its members (component with face or edge) are
  // described in the tool text alone, so that text has to follow any change in the accepted form.
  p.add("a", typed_property("object"));
  p.add("b", typed_property("object"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("add_mate",
                   "Contrainte entre deux composants de l'assemblage affiche. a et b : {\"component\": id, "
                   "\"face\": indice ou nom} ou {\"component\": id, \"edge\": indice} (indices de geometry "
                   "de la piece du composant).",
                   "Mate between two components of the shown assembly. a and b: {\"component\": id, \"face\": index or "
                   "name} or {\"component\": id, \"edge\": index} (geometry indices of the component's part).",
                   std::move(p), {"kind", "a", "b"});
}

// The empty Properties leaves no room for an `assembly` argument: the schema is closed to
// undeclared names, so this tool works on the shown assembly.
ToolSpec update_assembly_entry() {
  return tool_spec(
      "update_assembly",
      "Met a jour l'assemblage affiche et toutes ses pieces : elements lies relus, pieces "
      "recalculees, contraintes resolues.",
      "Updates the shown assembly and all its parts: linked items read again, parts recomputed, mates solved.",
      Properties{}, {});
}

// Counterpart of insert_link: after it, the component's content belongs to the document and no
// longer follows its source.
ToolSpec unlink_component_entry() {
  Properties p;
  // Left without a type because two forms are valid: a plain id such as 4, or a path such as [2,
  // 5], which goes through component 2 to reach component 5 inside it.
  p.add("component", any_property("Identifiant du composant, ou chemin [id, id…] dans les sous-assemblages",
                                  "Component id, or path [id, id…] through subassemblies"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("unlink_component",
                   "Rompt les liens d'un composant de l'assemblage affiche : sa piece (ou son sous-assemblage) devient "
                   "propre au document et ses references aux autres composants sont figees.",
                   "Breaks the links of a component of the shown assembly: its part (or its subassembly) becomes the "
                   "document's own and its references to the other components are frozen.",
                   std::move(p), {"component"});
}

ToolSpec check_interference_entry() {
  Properties p;
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec(
      "check_interference",
      "Interferences entre les composants de l'assemblage affiche : paires de composants et volume commun.",
      "Interferences between the components of the shown assembly: pairs of components and shared volume.",
      std::move(p), {});
}

// Just `component` is required, so one call may move, turn or ground it, or do several of these.
// As the mates are solved afterwards, the final position can differ from the one requested.
ToolSpec move_component_entry() {
  Properties p;
  // An integer, so the path form accepted by unlink_component and edit_in_place is not available
  // here.
  p.add("component", typed_property("integer"));
  p.add("translation", vector3_property());
  p.add("rotation", typed_property("object"));
  // Changes how the numbers are read: for a component at x = 5, translation [10, 0, 0] aims at x =
  // 15 when this is absent, and at x = 10 when it is true.
  p.add("absolute", typed_property("boolean"));
  p.add("grounded", typed_property("boolean"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("move_component",
                   "Deplace un composant de l'assemblage affiche : translation [x, y, z] (mm) et rotation "
                   "{axis: [x, y, z], angle: degres}, relatives (defaut) ou absolues ; grounded l'ancre. Les "
                   "contraintes sont ensuite resolues.",
                   "Moves a component of the shown assembly: translation [x, y, z] (mm) and rotation {axis: [x, y, z], "
                   "angle: degrees}, relative (default) or absolute; grounded fixes it. The mates are then solved.",
                   std::move(p), {"component"});
}

// Mates that refer to the component go with it, so mate ids read before this call may no longer
// exist.
ToolSpec remove_component_entry() {
  Properties p;
  p.add("component", typed_property("integer"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec(
      "remove_component", "Retire un composant de l'assemblage affiche (et les contraintes qui le citent).",
      "Removes a component from the shown assembly (and the mates that refer to it).", std::move(p), {"component"});
}

ToolSpec remove_mate_entry() {
  Properties p;
  p.add("mate", typed_property("integer"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("remove_mate", "Supprime une contrainte de l'assemblage affiche (identifiant d'assembly_info).",
                   "Deletes a mate of the shown assembly (id from assembly_info).", std::move(p), {"mate"});
}

// Everything but `mate` is optional, which lets a call change one aspect by itself. Setting
// `suppressed` disables the mate but keeps it, whereas remove_mate deletes it.
ToolSpec update_mate_entry() {
  Properties p;
  p.add("mate", typed_property("integer"));
  p.add("suppressed", typed_property("boolean"));
  p.add("name", typed_property("string"));
  p.add("value", typed_property("number"));
  p.add("flip", typed_property("boolean"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("update_mate",
                   "Modifie une contrainte : suppressed (desactivee), name, value (distance mm ou angle "
                   "degres), flip=true (inverse les deux elements).",
                   "Changes a mate: suppressed (disabled), name, value (distance mm or angle degrees), flip=true "
                   "(swaps the two items).",
                   std::move(p), {"mate"});
}

// The file stays the reference, so later changes to it reach the assembly when the document is
// opened or update_assembly runs, until unlink_component breaks the link.
ToolSpec insert_link_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("insert_link",
                   "Insere dans l'assemblage affiche la piece ou l'assemblage principal d'un fichier .vxtl, "
                   "par un lien (le fichier reste la reference, relu a l'ouverture et par update_assembly).",
                   "Inserts into the shown assembly the part or the main assembly of a .vxtl file, as a link (the file "
                   "stays the reference, read again on opening and by update_assembly).",
                   std::move(p), {"path"});
}

// First half of a pair with finish_in_place. Between the two calls the part tools act on this
// component's part, because it has become the active part.
ToolSpec edit_in_place_entry() {
  Properties p;
  p.add("component", any_property("Identifiant, ou chemin [id, id…]", "Id, or path [id, id…]"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec(
      "edit_in_place",
      "Modifier sur place : la piece d'un composant devient la piece active, les autres composants autour ; "
      "les outils de piece s'y appliquent. finish_in_place revient a l'assemblage.",
      "Edit in place: the part of a component becomes the active part, the other components around it; the part tools "
      "apply to it. finish_in_place goes back to the assembly.",
      std::move(p), {"component"});
}

// Takes no arguments because it ends the edit started by edit_in_place; the references are updated
// at this point.
ToolSpec finish_in_place_entry() {
  return tool_spec("finish_in_place",
                   "Termine la modification sur place : references mises a jour, retour a l'assemblage.",
                   "Ends editing in place: references updated, back to the assembly.", Properties{}, {});
}

// Gives the structure that update_assembly_json merges into, so reading it first shows the member
// names and the full lists to send back.
ToolSpec get_assembly_json_entry() {
  Properties p;
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("get_assembly_json",
                   "Assemblage affiche complet en JSON (composants, placements, contraintes au format du fichier).",
                   "The whole shown assembly as JSON (components, placements, mates in the file format).", std::move(p),
                   {});
}

// Members are merged but lists are not: to alter one mate out of three, `changes` must hold the
// list with all three, since the list sent stands for the whole.
ToolSpec update_assembly_json_entry() {
  Properties p;
  p.add("changes", typed_property("object"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  return tool_spec("update_assembly_json",
                   "Modifie l'assemblage affiche : `changes` est fusionne dans son JSON (une liste se donne "
                   "entiere), puis les contraintes sont resolues.",
                   "Changes the shown assembly: `changes` is merged into its JSON (a list is given whole), then the "
                   "mates are solved.",
                   std::move(p), {"changes"});
}

}  // namespace vx::control::entries
