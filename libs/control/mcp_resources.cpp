/*
 * Answers the resource and prompt requests of the MCP endpoint from three constant tables: fixed
 * URIs, URI templates and prompt texts. The list functions turn a table into JSON. Reading a
 * resource is a tool call in disguise: the URI is matched against the tables, the tool found there
 * runs through the caller that was passed in, and its result is wrapped as text or as an image.
 * Getting a prompt runs no tool: it fills the placeholders of a text with the client's cleaned
 * arguments. The only state kept between calls is the tables, built on first use and const from
 * then on. Failures come back as an McpError for the caller to report.
 */
#include "control/mcp_resources.hpp"

#include <fmt/format.h>

#include "control/mcp.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::control {

// Looks a key up without throwing: null when `v` is no object or lacks the key. A key present with
// the JSON value null gives a non-null pointer, so callers test the type too. The pointer goes
// into `v` and is valid only as long as `v` lives unchanged.
const Json* member(const Json& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  auto it = v.find(std::string(key));
  return it == v.end() ? nullptr : &*it;
}

// Absent, of another type, or really empty all give "", so a caller cannot tell them apart. Both
// callers below look the result up in a table, where "" matches nothing and ends as the unknown
// name error.
std::string string_member(const Json& v, std::string_view key) {
  const Json* m = member(v, key);
  return m && m->is_string() ? m->get<std::string>() : std::string();
}

namespace {

// Replaces in place, left to right. `from` must not be empty, as an empty search matches at every
// position; the one caller passes at least a pair of braces.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a value that contains its own placeholder is
  // not expanded again and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Wraps a tool's result as the one entry of a `contents` array, under the URI the client asked
// for. The result itself decides between image and text, not the MIME type in the table, so a
// table entry must announce what its tool really returns.
Json read_contents(std::string_view uri, const Json& value) {
  Json entry = Json::object();
  entry["uri"] = std::string(uri);
  const Json* png = member(value, "png_base64");
  // A `png_base64` that is not a string falls through to the JSON branch, where the whole result
  // is shown as text.
  if (png && png->is_string()) {
    entry["mimeType"] = "image/png";
    entry["blob"] = *png;
  } else {
    entry["mimeType"] = "application/json";
    entry["text"] = pretty_text(value);
  }
  return Json::object({{"contents", Json::array({std::move(entry)})}});
}

}  // namespace

// The tool named in an entry is what a read of its URI runs, and it must not be empty:
// resources_read takes an empty tool name for "not found". The last field asks for the `inline`
// argument, set for the view's image alone.
const std::vector<McpResource>& mcp_resources() {
  static const std::vector<McpResource> kResources = {
      {"vextrel://info",
       "document",
       "application/json",
       {"Etat du document (outil info)", "The document's state (tool info)"},
       "info",
       false},
      {"vextrel://features",
       "historique",
       "application/json",
       {"Historique de la piece active (outil list_features)", "The active part's history (tool list_features)"},
       "list_features",
       false},
      {"vextrel://part",
       "piece",
       "application/json",
       {"Piece active en JSON (outil get_part)", "The active part as JSON (tool get_part)"},
       "get_part",
       false},
      {"vextrel://view.png",
       "vue",
       "image/png",
       {"Capture isometrique de la vue (outil screenshot)", "Isometric capture of the view (tool screenshot)"},
       "screenshot",
       true},
  };
  return kResources;
}

// The last field names the tool argument that receives the end of the URI. It differs between
// tools: `id` for get_feature, `sketch` for sketch_info.
const std::vector<McpResourceTemplate>& mcp_resource_templates() {
  static const std::vector<McpResourceTemplate> kTemplates = {
      {"vextrel://feature/{id}",
       "fonction",
       {"Definition JSON d'une fonction (outil get_feature)", "A feature's JSON definition (tool get_feature)"},
       "get_feature",
       "id"},
      {"vextrel://sketch/{id}",
       "esquisse",
       {"Elements, contraintes et etat d'une esquisse (outil sketch_info)",
        "A sketch's elements, constraints and state (tool sketch_info)"},
       "sketch_info",
       "sketch"},
  };
  return kTemplates;
}

// Every {name} in a text must be the name of one of that prompt's arguments, in both languages:
// prompts_get replaces only the names listed, and any other placeholder would reach the model as
// written. Other braces are harmless, since the text is not a format string.
const std::vector<McpPrompt>& mcp_prompts() {
  static const std::vector<McpPrompt> kPrompts = {
      {"modeliser_piece",
       {"Modeliser une piece d'apres sa description, en verifiant chaque etape",
        "Model a part from its description, checking every step"},
       {{"description",
         {"Piece a modeliser (formes, dimensions en mm)", "The part to model (shapes, dimensions in mm)"},
         true}},
       {"Modelise dans Vextrel la piece suivante : {description}\n\nDemarche : info et get_ui_state ; "
        "parametres (set_parameter) pour les cotes principales ; esquisses (create_sketch, puis constrain / "
        "dimension jusqu'a dof = 0 et bind des cotes aux parametres) ; volumes (extrude, revolve, ou "
        "run_command pour les autres fonctions) ; geometry avant chaque fillet / chamfer / shell ; screenshot "
        "apres chaque etape importante pour verifier ; mass_properties pour finir. Regarder status et errors "
        "de chaque resultat ; undo en cas d'erreur. Ne pas enregistrer sans demande.",
        "Model the following part in Vextrel: {description}\n\nApproach: info and get_ui_state; "
        "parameters (set_parameter) for the main dimensions; sketches (create_sketch, then constrain / "
        "dimension until dof = 0 and bind the dimensions to the parameters); solids (extrude, revolve, or "
        "run_command for the other features); geometry before every fillet / chamfer / shell; screenshot "
        "after every important step to check; mass_properties to finish. Look at status and errors "
        "of every result; undo on an error. Do not save unless asked."}},
      {"parametrer_esquisse",
       {"Contraindre entierement une esquisse et lier ses cotes a des parametres",
        "Constrain a sketch fully and bind its dimensions to parameters"},
       {{"sketch", {"Identifiant de l'esquisse", "The sketch's id"}, true}},
       {"Rends l'esquisse {sketch} entierement contrainte et parametree : sketch_info pour les elements ; "
        "constrain (horizontal, vertical, coincident, tangent, equal…) puis dimension jusqu'a dof = 0, sans "
        "contrainte redondante ; set_parameter pour les cotes qui pilotent la piece, puis bind de chaque cote "
        "(champ c<n>). Verifier le resultat par sketch_info et screenshot.",
        "Make sketch {sketch} fully constrained and driven by parameters: sketch_info for the elements; "
        "constrain (horizontal, vertical, coincident, tangent, equal…) then dimension until dof = 0, with no "
        "redundant constraint; set_parameter for the dimensions that drive the part, then bind each dimension "
        "(field c<n>). Check the result with sketch_info and screenshot."}},
      {"mise_en_plan",
       {"Mise en plan complete d'une piece ou d'un assemblage, exportee en PDF",
        "A complete drawing of a part or an assembly, exported as PDF"},
       {{"element",
         {"Piece ou assemblage (nom ou indice) ; defaut : celui affiche",
          "Part or assembly (name or index); default: the one shown"},
         false},
        {"chemin", {"Fichier PDF a ecrire", "The PDF file to write"}, true}},
       {"Fais la mise en plan de {element} : new_drawing (format adapte), vues complementaires "
        "(add_drawing_view : coupe par le milieu, detail des zones fines), annotations utiles "
        "(add_drawing_annotation), nomenclature et bulles pour un assemblage (drawing_command parts_list puis "
        "balloons) ; drawing_info pour verifier, puis export_drawing vers {chemin}.",
        "Make the drawing of {element}: new_drawing (a fitting sheet size), further views "
        "(add_drawing_view: a section through the middle, details of the fine areas), useful annotations "
        "(add_drawing_annotation), parts list and balloons for an assembly (drawing_command parts_list then "
        "balloons); drawing_info to check, then export_drawing to {chemin}."}},
      {"revue_conception",
       {"Revue de la piece ou de l'assemblage affiche : erreurs, masse, interferences, conseils",
        "Review of the part or assembly shown: errors, mass, interferences, advice"},
       {},
       {"Fais la revue de conception de ce qui est affiche dans Vextrel : info, list_features (fonctions en "
        "erreur), geometry et mass_properties (matiere : set_material si absente), check_interference pour un "
        "assemblage, screenshot sous plusieurs vues. Donne un rapport : erreurs a corriger, epaisseurs ou "
        "conges douteux, parametres manquants, simplifications possibles. Ne modifie rien sans accord.",
        "Review the design of what Vextrel shows: info, list_features (features in "
        "error), geometry and mass_properties (material: set_material when there is none), check_interference "
        "for an assembly, screenshot from several views. Give a report: errors to mend, doubtful thicknesses or "
        "fillets, missing parameters, possible simplifications. Change nothing without agreement."}},
      {"assembler",
       {"Construire un assemblage a partir des pieces du document", "Build an assembly from the document's parts"},
       {{"description", {"Assemblage voulu (pieces, liaisons)", "The assembly wanted (parts, joints)"}, true}},
       {"Construis l'assemblage suivant : {description}\n\nDemarche : new_assembly (la premiere piece est "
        "ancree), add_component ou insert_link pour les autres, geometry de chaque piece pour les faces, "
        "add_mate (coaxial, align, coincident, distance…), assembly_info pour l'etat de resolution, "
        "check_interference, screenshot pour verifier.",
        "Build the following assembly: {description}\n\nApproach: new_assembly (the first part is "
        "grounded), add_component or insert_link for the others, geometry of each part for the faces, "
        "add_mate (coaxial, align, coincident, distance…), assembly_info for the solve state, "
        "check_interference, screenshot to check."}},
  };
  return kPrompts;
}

Json resources_list_result() {
  Json list = Json::array();
  for (const auto& r : mcp_resources())
    list.push_back(Json::object({{"uri", std::string(r.uri)},
                                 {"name", std::string(r.name)},
                                 {"mimeType", std::string(r.mime_type)},
                                 {"description", r.description.text()}}));
  return Json::object({{"resources", std::move(list)}});
}

// Templates carry no MIME type of their own; all are announced as JSON, so a tool that returns
// `png_base64` would not fit here without a new field.
Json resource_templates_list_result() {
  Json list = Json::array();
  for (const auto& t : mcp_resource_templates())
    list.push_back(Json::object({{"uriTemplate", std::string(t.uri_template)},
                                 {"name", std::string(t.name)},
                                 {"mimeType", "application/json"},
                                 {"description", t.description.text()}}));
  return Json::object({{"resourceTemplates", std::move(list)}});
}

// Fixed URIs are tried first and by exact match, then the templates by prefix. An unknown URI and
// a failed tool both give -32002, told apart by the message only.
std::expected<Json, McpError> resources_read(const Json& params, ToolCaller& caller) {
  std::string uri = string_member(params, "uri");
  std::string_view tool;
  Json args = Json::object();
  for (const auto& r : mcp_resources()) {
    if (uri != r.uri) continue;
    tool = r.tool;
    if (r.inline_image) args["inline"] = true;
    break;
  }
  if (tool.empty()) {
    for (const auto& t : mcp_resource_templates()) {
      std::string_view prefix = t.prefix();
      // The strict size comparison refuses a URI that stops at the prefix, so the tool is never
      // called with an empty id.
      if (uri.size() > prefix.size() && std::string_view(uri).starts_with(prefix)) {
        tool = t.tool;
        args[std::string(t.id_argument)] = uri.substr(prefix.size());
        break;
      }
    }
  }
  if (tool.empty())
    return std::unexpected(
        McpError{-32002, std::string(i18n::ui("ressource inconnue : ", "unknown resource : ")) + uri});
  // Runs the tool through the transport's caller, and returns only once that has a result or an
  // error.
  ToolResult result = caller.call(tool, std::move(args));
  if (!result) return std::unexpected(McpError{-32002, std::move(result.error())});
  return read_contents(uri, *result);
}

namespace {

// A client's value as it goes into the prompt: control characters (line feeds and tabs kept) and the
// marks, embeddings, overrides and isolates of bidirectional text left out, so that what the model reads
// is what a person reading the request sees.
std::string prompt_text(std::string_view value) {
  // Works on UTF-8 bytes. 0xC2, 0xE2 and 0xD8 are lead bytes and never continuation bytes, so in
  // valid text a match below always starts at a character's first byte.
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    // Gives 0 past the end, which no test below accepts: a sequence cut short at the end of the
    // value is copied rather than read out of bounds.
    const auto next = [&](std::size_t k) {
      return i + k < value.size() ? static_cast<unsigned char>(value[i + k]) : 0;
    };
    // Carriage returns go too, so "a\r\nb" becomes "a\nb".
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) continue;
    // The upper bound keeps C2 A0, the no-break space, and the printable characters after it.
    if (c == 0xC2 && next(1) >= 0x80 && next(1) < 0xA0) {  // C1 controls
      ++i;
      continue;
    }
    // U+200E, U+200F and U+202A to U+202E, then U+2066 to U+2069. Neighbours stay: the ellipsis,
    // E2 80 A6, fails the test on its third byte and is copied.
    if (c == 0xE2 &&
        ((next(1) == 0x80 && (next(2) == 0x8E || next(2) == 0x8F || (next(2) >= 0xAA && next(2) <= 0xAE))) ||
         (next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9))) {
      // Two here and one from the loop's own increment skip the three bytes of the character.
      i += 2;
      continue;
    }
    if (c == 0xD8 && next(1) == 0x9C) {  // the Arabic letter mark
      ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

// A prompt without arguments still gets an empty `arguments` array.
Json prompts_list_result() {
  Json list = Json::array();
  for (const auto& p : mcp_prompts()) {
    Json args = Json::array();
    for (const auto& a : p.arguments)
      args.push_back(Json::object(
          {{"name", std::string(a.name)}, {"description", a.description.text()}, {"required", a.required}}));
    list.push_back(Json::object(
        {{"name", std::string(p.name)}, {"description", p.description.text()}, {"arguments", std::move(args)}}));
  }
  return Json::object({{"prompts", std::move(list)}});
}

// Every failure here is -32602, invalid parameters: unknown prompt, `arguments` of the wrong type,
// an argument that is not text, or a required one left out.
std::expected<Json, McpError> prompts_get(const Json& params) {
  std::string name = string_member(params, "name");
  const McpPrompt* prompt = nullptr;
  for (const auto& p : mcp_prompts())
    if (p.name == name) prompt = &p;
  if (!prompt)
    return std::unexpected(McpError{-32602, std::string(i18n::ui("consigne inconnue : ", "unknown prompt : ")) + name});
  const Json* given = member(params, "arguments");
  // A null `arguments` passes and then counts as absent, because member() finds nothing in a value
  // that is no object.
  if (given && !given->is_object() && !given->is_null())
    return std::unexpected(
        McpError{-32602, std::string(i18n::ui("arguments : objet attendu", "arguments : object expected"))});
  std::string text = prompt->message_template.text();
  // The table drives the loop, not the client's object: arguments the prompt does not declare are
  // ignored without an error.
  for (const auto& a : prompt->arguments) {
    const Json* v = given ? member(*given, a.name) : nullptr;
    // Numbers and booleans are refused rather than converted: a sketch must be given as "3", not
    // 3. Null is let through and treated below as not given. The message needs fmt::runtime
    // because its format string is chosen at run time, so it cannot be checked at compile time.
    if (v && !v->is_string() && !v->is_null())
      return std::unexpected(McpError{
          -32602,
          fmt::format(fmt::runtime(i18n::ui("argument {} : texte attendu", "argument {} : text expected")), a.name)});
    std::string value;
    // Only the client's text is filtered; the default for an optional argument is the program's
    // own. An empty string counts as given, even for a required argument.
    if (v && v->is_string()) value = prompt_text(v->get<std::string>());
    else if (a.required)
      return std::unexpected(McpError{
          -32602, std::string(i18n::ui("argument manquant", "missing argument")) + " : " + std::string(a.name)});
    else value = kPromptDefaultArgument.text();
    // For the argument `sketch` this builds "{sketch}", and every occurrence in the text is
    // replaced.
    std::string placeholder = "{";
    placeholder += a.name;
    placeholder += '}';
    replace_all(text, placeholder, value);
  }
  // The filled text becomes a single message in the user's role.
  Json message = Json::object(
      {{"role", "user"}, {"content", Json::object({{"type", "text"}, {"text", std::move(text)}})}});
  return Json::object({{"description", prompt->description.text()}, {"messages", Json::array({std::move(message)})}});
}

}  // namespace vx::control
