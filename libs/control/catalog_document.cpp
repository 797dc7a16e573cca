// Catalogue entries: document, history and feature tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {
namespace {

// More undo or redo steps than any history holds.
constexpr std::uint64_t kMaxSteps = 1000000;

}  // namespace

// The two long literals are the French text, then the English text, of one contract, so a change
// to one needs the same change in the other. A tool without arguments passes an empty Properties
// and an empty list of required names, as here.
ToolSpec ping_entry() {
  return tool_spec("ping", "Verifie que Vextrel repond : version, processus, fenetre ou non.",
                   "Checks that Vextrel answers: version, process, window or not.", Properties{}, {});
}

ToolSpec info_entry() {
  return tool_spec("info",
                   "Etat du document : fichier, modification, mode, pieces, assemblages, mises en plan, "
                   "parametres, annulation possible.",
                   "Document state: file, modified, mode, parts, assemblies, drawings, parameters, undo available.",
                   Properties{}, {});
}

ToolSpec new_document_entry() {
  return tool_spec("new_document",
                   "Nouveau document vide (le document courant reste ouvert dans un onglet s'il a un fichier "
                   "ou un historique).",
                   "New empty document (the current document stays open in a tab if it has a file or a history).",
                   Properties{}, {});
}

// `path` is in the required list because an open has no file to fall back on. save_document
// declares the same argument but leaves it out of its list.
ToolSpec open_document_entry() {
  Properties p;
  p.add("path", typed_property("string", "Chemin du fichier .vxtl", "Path of the .vxtl file"));
  return tool_spec("open_document", "Ouvre un document .vxtl (pieces liees relues, puis reconstruction).",
                   "Opens a .vxtl document (linked parts read again, then rebuild).", std::move(p), {"path"});
}

// The required list is empty because a document that already has a file can be saved without
// `path`. A new document still needs one. That depends on the state of the document, which a fixed
// list cannot express, so the property text says it.
ToolSpec save_document_entry() {
  Properties p;
  p.add("path", typed_property("string", "Chemin .vxtl (facultatif si le document a deja un fichier)",
                               ".vxtl path (optional if the document already has a file)"));
  return tool_spec("save_document", "Enregistre le document (sous `path` s'il est donne, sinon sous son fichier).",
                   "Saves the document (as `path` if given, otherwise to its file).", std::move(p), {});
}

ToolSpec undo_entry() {
  Properties p;
  // The bounds are inclusive: 1 and 1000000 fit the schema, 0 and negative counts do not, so a
  // sign cannot turn an undo into a redo. Leaving `steps` out means one step.
  p.add("steps", typed_property("integer", "Nombre d'etapes (defaut 1)", "Number of steps (default 1)").minimum(1).maximum(kMaxSteps));
  return tool_spec("undo", "Annule les dernieres etapes de l'historique.", "Undoes the last steps of the history.",
                   std::move(p), {});
}

ToolSpec redo_entry() {
  Properties p;
  // Same bounds as undo, so a count that fits one tool fits the other: undo with steps=3 can be
  // followed by redo with steps=3.
  p.add("steps", typed_property("integer", "Nombre d'etapes (defaut 1)", "Number of steps (default 1)").minimum(1).maximum(kMaxSteps));
  return tool_spec("redo", "Retablit des etapes annulees.", "Redoes undone steps.", std::move(p), {});
}

// The three references are alternatives. Naming one in the required list would rule out the other
// two, so the list stays empty and the description carries the rule that a call gives just one.
ToolSpec set_active_entry() {
  Properties p;
  p.add("part", item_ref_property("Piece", "Part"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  return tool_spec("set_active",
                   "Affiche une piece, un assemblage ou une mise en plan du document (un seul des trois).",
                   "Shows a part, an assembly or a drawing of the document (only one of the three).", std::move(p), {});
}

ToolSpec create_part_entry() {
  Properties p;
  p.add("name", typed_property("string"));
  return tool_spec("create_part", "Ajoute une piece vide au document et l'affiche.",
                   "Adds an empty part to the document and shows it.", std::move(p), {});
}

ToolSpec list_features_entry() {
  Properties p;
  // Giving `part` is more than a filter: that part is shown first, so this listing can change what
  // the window displays. Without it the active part is listed.
  p.add("part", item_ref_property("Piece a afficher d'abord", "Part to show first"));
  return tool_spec(
      "list_features",
      "Historique de la piece active (ou de `part`) : identifiant, nom, type, etat (ok, erreur "
      "et message, supprimee).",
      "History of the active part (or of `part`): id, name, type, state (ok, error and message, suppressed).",
      std::move(p), {});
}

// The JSON returned here has the shape that update_feature merges into, so reading a feature first
// gives the exact field names to send back.
ToolSpec get_feature_entry() {
  Properties p;
  p.add("id", feature_ref_property("Fonction", "Feature"));
  return tool_spec("get_feature", "Definition JSON complete d'une fonction (format du fichier .vxtl) et son etat.",
                   "Complete JSON definition of a feature (.vxtl file format) and its state.", std::move(p), {"id"});
}

ToolSpec add_feature_entry() {
  Properties p;
  // The object has the feature type as its key and the fields as its value, as in {"Extrude":
  // {...}}. In update_feature the same object sits one level deeper, under "kind". The name is a
  // separate argument here, whereas there it is a key of `changes`.
  p.add("feature",
        typed_property("object", "Type de fonction (FeatureKind) en JSON", "Feature type (FeatureKind) as JSON"));
  p.add("name", typed_property("string"));
  return tool_spec("add_feature",
                   "Ajoute une fonction donnee en JSON, au format du fichier .vxtl (ex. {\"Extrude\": {...}} "
                   "; lire une fonction existante avec get_feature pour voir le format).",
                   "Adds a feature given as JSON, in the .vxtl file format (e.g. {\"Extrude\": {...}}; read an "
                   "existing feature with get_feature to see the format).",
                   std::move(p), {"feature"});
}

ToolSpec update_feature_entry() {
  Properties p;
  p.add("id", feature_ref_property("Fonction", "Feature"));
  // Objects are merged key by key, so {"kind": {"Extrude": {"depth": 25}}} sets the depth and
  // keeps the other Extrude fields. A value that is not an object, a list included, is replaced
  // whole.
  p.add("changes", typed_property("object"));
  return tool_spec(
      "update_feature",
      "Modifie une fonction : `changes` est fusionne dans sa definition JSON (objets fusionnes, "
      "autres valeurs remplacees). Ex. {\"name\": \"Base\"}, {\"suppressed\": true}, {\"kind\": "
      "{\"Extrude\": {\"depth\": 25}}}.",
      "Changes a feature: `changes` is merged into its JSON definition (objects merged, other values replaced). E.g. "
      "{\"name\": \"Base\"}, {\"suppressed\": true}, {\"kind\": {\"Extrude\": {\"depth\": 25}}}.",
      std::move(p), {"id", "changes"});
}

ToolSpec remove_feature_entry() {
  Properties p;
  p.add("id", feature_ref_property("Fonction", "Feature"));
  // With features A, B, C, D and id=B, false removes B alone and true removes B, C and D. The
  // group goes in one history step, so a single undo brings it back.
  p.add("following", typed_property("boolean", "Effacer aussi les fonctions suivantes (defaut false)",
                                    "Also delete the following features (default false)"));
  return tool_spec(
      "remove_feature",
      "Supprime une fonction de l'historique ; avec following=true, aussi toutes celles qui la suivent (clic "
      "droit « Effacer tout a partir de cette case » de la barre d'historique), en une etape.",
      "Deletes a feature from the history; with following=true, also all those that follow it (the history bar's "
      "right-click \"Delete all from this box\"), in one step.",
      std::move(p), {"id"});
}

}  // namespace vx::control::entries
