// Catalogue entries: script, interface, document and history tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// The whole script counts as one call, so later commands can use the results of earlier ones
// without a round trip. The results of each command come back together, which lets the caller see
// how far a script went before it stopped.
ToolSpec run_script_entry() {
  Properties p;
  // One string holding all the lines. A line such as `b = primitive shape=box` keeps the result
  // under b, and a later line reads one of its fields as `$b.field`.
  p.add("script", typed_property("string"));
  // Decides what remains after an error. If the third of five commands fails, the last two do not
  // run in either case; with false the effects of the first two stay, with true they are taken
  // back as well.
  p.add("atomic", typed_property("boolean", "Tout ou rien (defaut faux)", "All or nothing (default false)"));
  return tool_spec(
      "run_script",
      "Execute un script entier en un seul appel (syntaxe de vextrel-cli run : une commande par "
      "ligne `outil cle=valeur`, `nom = outil ...` garde le resultat, `$nom.champ` le reprend, "
      "`print`). Arret a la premiere erreur ; atomic=true retire alors tout ce que le script a "
      "fait. Rend les resultats de chaque commande et les lignes affichees.",
      "Runs a whole script in one call (vextrel-cli run syntax: one command a line `tool key=value`, `name = tool ...` "
      "keeps the result, `$name.field` reuses it, `print`). Stops at the first error; atomic=true then takes back "
      "everything the script did. Returns the results of each command and the printed lines.",
      std::move(p), {"script"});
}

// Meant to be called before add_feature: it supplies the JSON that add_feature expects. Neither
// argument is required, and without them the list is not filtered.
ToolSpec feature_types_entry() {
  Properties p;
  // The form of the answer depends on the number of matches: up to 3 results come with complete
  // JSON examples, while 4 or more come as a list. A narrower text is therefore a way to get
  // examples without knowing the exact name.
  p.add("search", typed_property("string", "Texte cherche dans le nom, le libelle ou le type",
                                 "Text searched in the name, the label or the type"));
  // Matched as an exact name, unlike `search`, which looks for a text inside the name, the label
  // or the type.
  p.add("type", typed_property("string", "Nom exact (Extrude, Loft, CircularPattern, OffsetPlane, SurfacePatch…)",
                               "Exact name (Extrude, Loft, CircularPattern, OffsetPlane, SurfacePatch…)"));
  return tool_spec(
      "feature_types",
      "Documentation des types de fonctions pour add_feature : liste (nom, libelle, categorie, type JSON, "
      "champs) filtree par `search`, ou exemple JSON complet d'un type (`type`, ou recherche a 3 resultats "
      "au plus). Exemples produits par les outils du ruban (Solide, Surface, Construction).",
      "Documentation of the feature types for add_feature: list (name, label, category, JSON type, fields) filtered by "
      "`search`, or a complete JSON example of one type (`type`, or a search with at most 3 results). Examples "
      "produced by the ribbon tools (Solid, Surface, Construction).",
      std::move(p), {});
}

// It only reads, and takes no arguments because there is one interface to describe. The selection
// it reports is the one that select sets and run_command acts on, so it can be read before a
// command to check what the command will touch.
ToolSpec get_ui_state_entry() {
  return tool_spec(
      "get_ui_state",
      "Etat de l'interface : mode et atelier, calcul en cours, esquisse editee, fenetre de fonction ouverte, "
      "fonction choisie, selection de la vue (faces, aretes), composant choisi, camera, affichage, "
      "annulation possible. Sert a agir sur ce que l'utilisateur a selectionne.",
      "Interface state: mode and workspace, computation running, sketch being edited, open feature dialog, chosen "
      "feature, view selection (faces, edges), chosen component, camera, display, undo available. Used to act on what "
      "the user has selected.",
      Properties{}, {});
}

ToolSpec ui_debug_entry() {
  Properties p;
  // Compared with the start of the element id, so a longer prefix gives a shorter list.
  p.add("prefix", typed_property("string"));
  // A path to write to, not image data. The picture is the last one shown, so a change that has
  // not been drawn yet is not in it.
  p.add("png", typed_property("string"));
  return tool_spec("ui_debug",
                   "Debogage de la fenetre : les elements de l'interface dont l'identifiant commence par `prefix` "
                   "(rectangle en points, survol, choix), le numero d'image, le pointeur et le nombre d'appuis et de "
                   "relachements des boutons deja vus par les images, et l'image affichee en dernier ecrite en PNG "
                   "dans `png`.",
                   "Window debugging: the interface elements whose id starts with `prefix` (rectangle in points, "
                   "hover, choice), the frame number, the pointer and the count of button presses and releases the "
                   "frames have seen, and the image shown last written as PNG to `png`.",
                   std::move(p), {});
}

// No argument is required, but an empty call is not without effect: it clears the selection. To
// read the selection without changing it, use get_ui_state.
ToolSpec select_entry() {
  Properties p;
  // The item type is left open because indices and names can both be given. Edges are picked by
  // index alone, so the next line fixes their items to integers.
  p.add("faces", typed_property("array"));
  p.add("edges", typed_property("array").items("integer"));
  p.add("feature", feature_ref_property("Fonction a choisir", "Feature to choose"));
  // Without it the given items replace the selection. With faces 1 and 2 selected, faces=[3]
  // leaves only 3, while faces=[3] with add=true gives 1, 2 and 3.
  p.add("add", typed_property("boolean"));
  return tool_spec("select",
                   "Donne une selection a la vue : faces (indices ou noms), aretes (indices), fonction "
                   "choisie. add=true ajoute a la selection ; sans argument, vide la selection.",
                   "Sets the view's selection: faces (indices or names), edges (indices), chosen feature. add=true "
                   "adds to the selection; with no argument, clears the selection.",
                   std::move(p), {});
}

// The index of each tab is what switch_document takes as `index`, so the two tools are used as a
// pair.
ToolSpec list_documents_entry() {
  return tool_spec("list_documents",
                   "Documents ouverts (affiche, puis les autres onglets : indice, nom, fichier, "
                   "modification) et fichiers recents.",
                   "Open documents (the shown one, then the other tabs: index, name, file, modified) and recent files.",
                   Properties{}, {});
}

// `index` reaches a document that is already open and `path` opens a file. They are alternatives,
// so neither is in the required list.
ToolSpec switch_document_entry() {
  Properties p;
  p.add("index", typed_property("integer"));
  p.add("path", typed_property("string"));
  return tool_spec(
      "switch_document", "Affiche un autre document ouvert (index de list_documents), ou ouvre un fichier (path).",
      "Shows another open document (index from list_documents), or opens a file (path).", std::move(p), {});
}

ToolSpec close_document_entry() {
  Properties p;
  // The default protects unsaved work: closing a modified document is refused until it is saved or
  // this is true. With true the changes are lost, so save_document comes first when they matter.
  p.add("discard", typed_property("boolean", "Fermer meme s'il est modifie (defaut faux)",
                                  "Close even if modified (default false)"));
  return tool_spec(
      "close_document",
      "Ferme le document affiche : un autre document ouvert prend sa place, sinon un document neuf. Refuse "
      "un document modifie non enregistre, sauf discard=true (modifications perdues).",
      "Closes the shown document: another open document takes its place, otherwise a new document. Refuses a modified "
      "unsaved document, unless discard=true (changes lost).",
      std::move(p), {});
}

ToolSpec list_commands_entry() {
  Properties p;
  // Narrows the list to one workspace, but the current mode still decides which commands are
  // usable: the assembly commands belong to assembly mode and the cage tools to form mode.
  p.add("workspace", typed_property("string").enum_of({"solid", "surface", "inspect", "assembly", "form"}));
  p.add("search", typed_property("string"));
  return tool_spec("list_commands",
                   "Toutes les commandes des rubans utilisables dans le mode courant : Solide, Surface et "
                   "Inspecter en mode piece (esquisse, extrusion, toutes les fonctions solides et "
                   "surfaciques, primitives, elements de construction, analyses), Assemblage en mode "
                   "assemblage, les outils de la cage (Form(Box), Form(Subdivide)...) en mode forme. Cle de "
                   "commande, libelle, atelier, disponibilite (selon la selection).",
                   "All ribbon commands usable in the current mode: Solid, Surface and Inspect in part mode (sketch, "
                   "extrusion, all solid and surface features, primitives, construction items, analyses), Assembly in "
                   "assembly mode, the cage tools (Form(Box), Form(Subdivide)...) in form mode. Command key, label, "
                   "workspace, availability (depending on the selection).",
                   std::move(p), {});
}

// One step of a longer sequence: select sets the items, run_command acts on them, update_feature
// fills in the values, and close_dialog accepts or cancels. The returned definitions give the
// caller the features to pass to update_feature.
ToolSpec run_command_entry() {
  Properties p;
  // Left as a free string because the keys come from list_commands and can carry a part in
  // brackets, as in Solid(Loft). A fixed list here would have to follow every change to the
  // ribbon.
  p.add("command", typed_property("string"));
  return tool_spec(
      "run_command",
      "Execute une commande du ruban (cle de list_commands, ex. Fillet, Solid(Loft), Surface(Patch), "
      "Construct(OffsetPlane), Primitive:Boite, Section, Mate(Coaxial)) comme un clic : elle agit sur la "
      "selection de la vue (select). Rend les fonctions creees (definition JSON) et la fenetre de fonction "
      "ouverte ; completer ensuite par update_feature, puis close_dialog.",
      "Runs a ribbon command (key from list_commands, e.g. Fillet, Solid(Loft), Surface(Patch), "
      "Construct(OffsetPlane), Primitive:Boite, Section, Mate(Coaxial)) like a click: it acts on the view's selection "
      "(select). Returns the features created (JSON definition) and the open feature dialog; then complete with "
      "update_feature, then close_dialog.",
      std::move(p), {"command"});
}

ToolSpec close_dialog_entry() {
  Properties p;
  // Cancelling goes back to the moment the dialog opened, not just one edit. If run_command
  // created a fillet and update_feature then changed its radius, cancel=true removes the fillet
  // itself, not only the new radius.
  p.add("cancel", typed_property("boolean"));
  return tool_spec("close_dialog",
                   "Ferme la fenetre de fonction ouverte : la valide (defaut) ou l'annule (cancel=true : "
                   "tout ce qui a ete fait depuis son ouverture, creation comprise, est retire).",
                   "Closes the open feature dialog: accepts it (default) or cancels it (cancel=true: everything done "
                   "since it opened, its creation included, is taken back).",
                   std::move(p), {});
}

ToolSpec get_history_entry() {
  Properties p;
  // A limit of 0 is valid and asks for none of the done steps. Without it, 50 are returned. Within
  // the answer the most recent step is the last one, so the end of the list is what undo takes
  // back first.
  p.add("limit",
        typed_property("integer", "Etapes faites rendues (defaut 50)", "Done steps returned (default 50)").minimum(0));
  return tool_spec("get_history",
                   "Historique des modifications : libelles des etapes faites (les plus recentes en dernier) "
                   "et annulees, revision, repere de chronologie.",
                   "History of changes: labels of the done steps (most recent last) and of the undone ones, revision, "
                   "timeline marker.",
                   std::move(p), {});
}

// `index`, `before` and `after` are three ways to give the destination, so only `id` is required.
// A feature cannot move ahead of one it depends on: an extrusion, for example, has to stay after
// its sketch.
ToolSpec move_feature_entry() {
  Properties p;
  p.add("id", feature_ref_property("Fonction", "Feature"));
  p.add("index", typed_property("integer"));
  p.add("before", feature_ref_property("Fonction suivante", "Next feature"));
  p.add("after", feature_ref_property("Fonction precedente", "Previous feature"));
  return tool_spec("move_feature",
                   "Deplace une fonction dans l'historique de la piece : a l'indice `index`, ou avant / "
                   "apres une autre fonction. Refuse si l'ordre des dependances est rompu.",
                   "Moves a feature in the part's history: to the index `index`, or before / after another feature. "
                   "Refused if the order of dependencies is broken.",
                   std::move(p), {"id"});
}

ToolSpec set_rollback_entry() {
  Properties p;
  // A count of evaluated features, not the position of the last one: index=3 evaluates the first
  // three. Leaving it out differs from 0, since 0 evaluates none of them while no index removes
  // the marker and evaluates the whole history.
  p.add("index", typed_property("integer"));
  return tool_spec("set_rollback",
                   "Repere de la chronologie : seules les `index` premieres fonctions sont evaluees (les "
                   "suivantes restent dans l'historique) ; les fonctions ajoutees s'inserent au repere. Sans "
                   "index, le repere est retire.",
                   "Timeline marker: only the first `index` features are evaluated (the following ones stay in the "
                   "history); added features are inserted at the marker. Without index, the marker is removed.",
                   std::move(p), {});
}

// `name` is the new name and the only required argument; the others say what gets it. They are
// alternatives, one for each kind of item, which is why none of them can be required.
ToolSpec rename_entry() {
  Properties p;
  p.add("name", typed_property("string"));
  p.add("feature", feature_ref_property("Fonction", "Feature"));
  p.add("part", item_ref_property("Piece", "Part"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  // Accepts an index or a name, hence a property without a fixed type. Both are listed under
  // geometry.bodies.
  p.add("body", any_property("Corps (indice ou nom)", "Body (index or name)"));
  // Refers to the assembly being shown, so the right assembly has to be displayed before a
  // component is renamed.
  p.add("component", typed_property("integer"));
  return tool_spec("rename",
                   "Renomme une fonction, une piece, un assemblage, une mise en plan, un corps (indice ou "
                   "nom de geometry.bodies) ou un composant de l'assemblage affiche.",
                   "Renames a feature, a part, an assembly, a drawing, a body (index or name from geometry.bodies) or "
                   "a component of the shown assembly.",
                   std::move(p), {"name"});
}

ToolSpec export_cad_script_entry() {
  Properties p;
  // What is written here depends on `target`: a folder with a Python script for fusion, a single
  // .swb macro for solidworks.
  p.add("path", typed_property("string"));
  p.add("target", typed_property("string").enum_of({"fusion", "solidworks"}));
  return tool_spec("export_cad_script",
                   "Exporte l'historique de la piece active en script Fusion 360 (dossier de script Python) "
                   "ou en macro SolidWorks (.swb), qui reconstruisent la piece dans ces logiciels.",
                   "Exports the history of the active part as a Fusion 360 script (Python script folder) or a "
                   "SolidWorks macro (.swb), which rebuild the part in those programs.",
                   std::move(p), {"path"});
}

ToolSpec set_preferences_entry() {
  Properties p;
  // The theme is a free string and the names in the description end with an ellipsis, so they are
  // examples. The language is a closed list of two values.
  p.add("theme", typed_property("string"));
  p.add("language", typed_property("string").enum_of({"fr", "en"}));
  p.add("orthographic", typed_property("boolean"));
  p.add("frame_rate", typed_property("boolean"));
  return tool_spec("set_preferences",
                   "Preferences de la fenetre : theme (System, Paper, Night, Oscilloscope, Lab, Draft…), "
                   "langue (fr, en), projection orthogonale, images par seconde. Rend les reglages.",
                   "Window preferences: theme (System, Paper, Night, Oscilloscope, Lab, Draft…), language (fr, en), "
                   "orthographic projection, frames per second. Returns the settings.",
                   std::move(p), {});
}

// Returns the form that replace_part takes back, so a part can be read, edited as JSON and put
// back in whole.
ToolSpec get_part_entry() {
  Properties p;
  p.add("part", item_ref_property("Piece (defaut : active)", "Part (default: active)"));
  return tool_spec("get_part", "Piece complete en JSON (format du fichier .vxtl).",
                   "The whole part as JSON (.vxtl file format).", std::move(p), {});
}

ToolSpec replace_part_entry() {
  Properties p;
  // Here `part` is the full definition as an object, not a reference to an existing part as in
  // other tools. The target is the active part, so another part has to be made active first. The
  // whole part is replaced, so a feature left out of the object is gone, but a single undo
  // restores the former part.
  p.add("part", typed_property("object"));
  p.add("label", typed_property("string"));
  return tool_spec(
      "replace_part", "Remplace la piece active par une piece JSON (format de get_part), en une etape annulable.",
      "Replaces the active part by a JSON part (get_part format), in one undoable step.", std::move(p), {"part"});
}

}  // namespace vx::control::entries
