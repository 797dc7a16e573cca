// Catalogue entries: drawing tools.
#include "control/catalog_entries.hpp"

namespace vx::control::entries {

// Only `kind` is required, because which other arguments matter depends on it: a base view has an
// orientation and no parent, while the three other kinds start from a parent view. The
// descriptions spell out each combination, since the flat property list cannot tie an argument to
// a kind.
ToolSpec add_drawing_view_entry() {
  Properties p;
  p.add("kind", typed_property("string").enum_of({"base", "projected", "section", "detail"}));
  // The number is a view id as listed by drawing_info, so a caller usually reads the drawing
  // before adding a projected, section or detail view.
  p.add("parent", typed_property("integer", "Vue de reference (drawing_info)", "Reference view (drawing_info)"));
  p.add("orientation", typed_property("string").enum_of({"front", "back", "top", "bottom", "left", "right", "iso"}));
  // A direction on the sheet, x to the right and y upwards: [1, 0] places the view to the right
  // and [0, 1] above. [1, 1] is a special case that gives an isometric view rather than a diagonal
  // projection.
  p.add("side", typed_property("array"));
  // Two points in mm in the frame of the parent view, not of the sheet. `at`, by contrast, is in
  // sheet mm, so the two cannot be exchanged. `look` then picks the side the section is seen from,
  // as 1 or -1.
  p.add("line", typed_property("array"));
  p.add("look", typed_property("integer"));
  p.add("center", typed_property("array"));
  p.add("radius", typed_property("number"));
  p.add("at", typed_property("array"));
  // Optional for every kind. A detail view without it is drawn at double scale, since its purpose
  // is to enlarge a small area.
  p.add("scale", typed_property("number"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  p.add("sheet", typed_property("integer"));
  return tool_spec(
      "add_drawing_view",
      "Ajoute une vue a la feuille courante de la mise en plan : base (orientation front, back, top, bottom, "
      "left, right, iso), projected (parent, side [1, 0] a droite, [-1, 0] a gauche, [0, 1] au-dessus, [1, "
      "1] isometrique…), section (parent, line [[x, y], [x, y]] en mm dans la vue parente, look 1 / -1), "
      "detail (parent, center, radius ; echelle double par defaut). at = centre sur la feuille (mm), scale.",
      "Adds a view to the current sheet of the drawing: base (orientation front, back, top, bottom, left, right, iso), "
      "projected (parent, side [1, 0] right, [-1, 0] left, [0, 1] above, [1, 1] isometric…), section (parent, line "
      "[[x, y], [x, y]] in mm in the parent view, look 1 / -1), detail (parent, center, radius; double scale by "
      "default). at = centre on the sheet (mm), scale.",
      std::move(p), {"kind"});
}

// Dimensions and annotations belong to their view and go with it, so a caller that wants to keep
// them has to read them with get_drawing first. `view` alone is required; the drawing and the
// sheet can be left out.
ToolSpec remove_drawing_view_entry() {
  Properties p;
  p.add("view", typed_property("integer"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  p.add("sheet", typed_property("integer"));
  return tool_spec("remove_drawing_view", "Supprime une vue de la feuille (avec ses cotes et annotations).",
                   "Deletes a view from the sheet (with its dimensions and annotations).", std::move(p), {"view"});
}

ToolSpec add_drawing_annotation_entry() {
  Properties p;
  // The single key names the kind of annotation and its value holds the fields, the same layout as
  // in the file. Surface and Tolerance are only named in the text; reading a drawing that contains
  // them with get_drawing shows their fields.
  p.add("annotation", typed_property("object"));
  // The value also chooses the frame of the coordinates: a view id means mm in that view, 0 means
  // mm on the sheet. An `at` of [10, 20] therefore lands in different places depending on this
  // number.
  p.add("view", typed_property("integer"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  p.add("sheet", typed_property("integer"));
  return tool_spec(
      "add_drawing_annotation",
      "Ajoute une annotation, au format du fichier (coordonnees en mm de la vue `view`, ou de la feuille si "
      "view=0) : {\"Text\": {\"at\": [x, y], \"text\": \"...\", \"height\": 3.5}}, {\"Leader\": {\"target\": "
      "[x, y], \"at\": [x, y], \"text\": \"...\"}}, {\"CenterLine\": {\"from\": [x, y], \"to\": [x, y]}}, "
      "{\"CenterMark\": {\"center\": [x, y], \"radius\": r}}, {\"Datum\": {\"target\": [x, y], \"at\": [x, "
      "y], \"letter\": \"A\"}}, Surface, Tolerance (voir get_drawing).",
      "Adds an annotation, in the file format (coordinates in mm of the view `view`, or of the sheet if view=0): "
      "{\"Text\": {\"at\": [x, y], \"text\": \"...\", \"height\": 3.5}}, {\"Leader\": {\"target\": [x, y], \"at\": [x, "
      "y], \"text\": \"...\"}}, {\"CenterLine\": {\"from\": [x, y], \"to\": [x, y]}}, {\"CenterMark\": {\"center\": "
      "[x, y], \"radius\": r}}, {\"Datum\": {\"target\": [x, y], \"at\": [x, y], \"letter\": \"A\"}}, Surface, "
      "Tolerance (see get_drawing).",
      std::move(p), {"annotation"});
}

// Several sheet commands share one tool because they take nearly the same arguments. `view`
// matters for balloons, which are placed on one view, and so it is not in the required list.
ToolSpec drawing_command_entry() {
  Properties p;
  // These names are explained again in both descriptions. A new command has to be added in all
  // three places, or callers will see a value without an explanation.
  p.add("command", typed_property("string").enum_of(
                       {"standard_views", "add_sheet", "remove_sheet", "parts_list", "renumber", "balloons"}));
  p.add("view", typed_property("integer"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  p.add("sheet", typed_property("integer"));
  return tool_spec("drawing_command",
                   "Commande de la mise en plan sur la feuille `sheet` (defaut : courante) : standard_views "
                   "(vues standard disposees), add_sheet, remove_sheet, parts_list (nomenclature), renumber "
                   "(reperes dans l'ordre de lecture), balloons (bulles automatiques sur la vue `view`).",
                   "Drawing command on the sheet `sheet` (default: current): standard_views (standard views laid out), "
                   "add_sheet, remove_sheet, parts_list (bill of materials), renumber (item numbers in reading order), "
                   "balloons (automatic balloons on the view `view`).",
                   std::move(p), {"command"});
}

// `path` is required even though the CSV is also returned: the call writes a file in every case,
// and the returned text saves reading it back.
ToolSpec export_parts_csv_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  return tool_spec("export_parts_csv", "Ecrit la nomenclature de la mise en plan en CSV (et la rend).",
                   "Writes the drawing's bill of materials as CSV (and returns it).", std::move(p), {"path"});
}

// This is the one drawing tool here that requires `drawing`. A deletion has to name its target
// instead of falling back on a default drawing.
ToolSpec remove_drawing_entry() {
  Properties p;
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  return tool_spec("remove_drawing", "Supprime une mise en plan du document.", "Deletes a drawing from the document.",
                   std::move(p), {"drawing"});
}

ToolSpec add_drawing_dimension_entry() {
  Properties p;
  p.add("view", typed_property("integer"));
  // The kind sets how many references are needed: radius and diameter take one circular edge,
  // angle takes two edges, and the three linear kinds take either one edge or two items.
  p.add("kind", typed_property("string").enum_of({"horizontal", "vertical", "aligned", "radius", "diameter", "angle"}));
  // Each object picks one item, for example {"edge": 4, "point": "end"} for the end of edge 4 as
  // numbered by geometry. Edge numbers belong to one part, so in an assembly drawing each
  // reference also carries "component" to say which one is meant.
  p.add("refs", typed_property("array").items("object"));
  // Text position in the frame of the view, unlike `at` in add_drawing_view, which is on the
  // sheet.
  p.add("at", typed_property("array"));
  p.add("precision", typed_property("integer"));
  // The order matters: the lower value comes first, then the upper one.
  p.add("tolerance", typed_property("array", "[inferieure, superieure]", "[lower, upper]"));
  // An imposed text takes the place of the measured value. Sending an empty text is the way back
  // to the measurement.
  p.add("text",
        typed_property("string", "Texte impose (vide = valeur mesuree)", "Imposed text (empty = measured value)"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  p.add("sheet", typed_property("integer"));
  return tool_spec(
      "add_drawing_dimension",
      "Cote de mise en plan dans la vue `view` : kind horizontal | vertical | aligned (une arete, ou deux "
      "elements), radius | diameter (une arete circulaire), angle (deux aretes). refs : {\"edge\": indice, "
      "\"point\": whole | start | end | center} (aretes de geometry de la piece), {\"axis\": face "
      "cylindrique}, {\"outline\": face cylindrique, \"side\": 1 | -1}, {\"annotation\": id} ; dans une mise "
      "en plan d'assemblage, ajouter \"component\": id. at : position du texte en mm dans le repere de la "
      "vue. Rend l'etat de chaque reference (ok, orphan, pending).",
      "Drawing dimension in the view `view`: kind horizontal | vertical | aligned (one edge, or two items), radius | "
      "diameter (one circular edge), angle (two edges). refs: {\"edge\": index, \"point\": whole | start | end | "
      "center} (geometry edges of the part), {\"axis\": cylindrical face}, {\"outline\": cylindrical face, \"side\": 1 "
      "| -1}, {\"annotation\": id}; in an assembly drawing, add \"component\": id. at: text position in mm in the view "
      "frame. Returns the state of each reference (ok, orphan, pending).",
      std::move(p), {"view", "refs"});
}

// Nothing is required: without `part` or `assembly` the active part is drawn. The standard views
// are already placed and scaled, and the returned description lets a caller go on without a
// separate drawing_info call.
ToolSpec new_drawing_entry() {
  Properties p;
  p.add("part", item_ref_property("Piece", "Part"));
  p.add("assembly", item_ref_property("Assemblage", "Assembly"));
  p.add("name", typed_property("string"));
  p.add("title", typed_property("string", "Titre du cartouche", "Title block title"));
  // The sheet size only; `portrait` sets the orientation separately, so A3 upright is format "A3"
  // with portrait=true.
  p.add("format", typed_property("string", "Defaut A3", "Default A3").enum_of({"A4", "A3", "A2", "A1", "A0"}));
  p.add("portrait", typed_property("boolean"));
  p.add("standard", typed_property("string").enum_of({"iso", "asme"}));
  return tool_spec(
      "new_drawing",
      "Nouvelle mise en plan de la piece active (ou de `part`, ou de l'assemblage `assembly`) avec les vues "
      "standard (face, dessus, cote, isometrique) disposees et mises a l'echelle ; rend sa description.",
      "New drawing of the active part (or of `part`, or of the assembly `assembly`) with the standard views (front, "
      "top, side, isometric) laid out and scaled; returns its description.",
      std::move(p), {});
}

// A summary: it gives the view ids that other tools take as `view` or `parent`, but only counts
// the dimensions and annotations. Their content comes from get_drawing.
ToolSpec drawing_info_entry() {
  Properties p;
  p.add("drawing", item_ref_property("Mise en plan (defaut : affichee)", "Drawing (default: shown)"));
  return tool_spec("drawing_info",
                   "Description d'une mise en plan : feuilles (format, taille), vues (identifiant, genre, "
                   "position, echelle), nombre de cotes, annotations et nomenclatures.",
                   "Description of a drawing: sheets (format, size), views (id, kind, position, scale), number of "
                   "dimensions, annotations and bills of materials.",
                   std::move(p), {});
}

ToolSpec get_drawing_entry() {
  Properties p;
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  return tool_spec("get_drawing", "Mise en plan complete en JSON (format du fichier .vxtl).",
                   "The whole drawing as JSON (.vxtl file format).", std::move(p), {});
}

ToolSpec update_drawing_entry() {
  Properties p;
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  // Lists are replaced, not merged. With three views on a sheet, sending a list that holds one
  // view leaves one view, so the full list has to be read, edited and sent back. Plain keys such
  // as "name" can be sent alone.
  p.add("changes", typed_property("object"));
  return tool_spec(
      "update_drawing",
      "Modifie une mise en plan : `changes` est fusionne dans son JSON (ex. {\"name\": \"Plan\"}, cartouche, "
      "echelles). Pour changer une liste (vues, cotes), donner la liste entiere lue par get_drawing.",
      "Changes a drawing: `changes` is merged into its JSON (e.g. {\"name\": \"Plan\"}, title block, scales). To "
      "change a list (views, dimensions), give the whole list as read by get_drawing.",
      std::move(p), {"changes"});
}

ToolSpec export_drawing_entry() {
  Properties p;
  p.add("path", typed_property("string"));
  p.add("drawing", item_ref_property("Mise en plan", "Drawing"));
  // Optional because the extension of `path` already tells the format; "plan.svg" gives SVG. PDF
  // holds all the sheets, while SVG and DXF hold the current one, and there is no `sheet` argument
  // to choose another.
  p.add("format", typed_property("string").enum_of({"pdf", "svg", "dxf"}));
  return tool_spec("export_drawing",
                   "Exporte une mise en plan : PDF (toutes les feuilles), SVG ou DXF (feuille courante), "
                   "d'apres l'extension ou `format`.",
                   "Exports a drawing: PDF (all sheets), SVG or DXF (current sheet), from the extension or `format`.",
                   std::move(p), {"path"});
}

}  // namespace vx::control::entries
