// The catalogue against the tables of its entries: names and order, argument keys and types, required
// lists, enumerations, the shared argument forms and the exact bytes of the longest texts.
#include "control/catalog.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "record/printer.hpp"
#include "testing/french_words.hpp"
#include "testing/temp_folder.hpp"

namespace vx::control {
namespace {

// Expected catalogue order: kNames[i] is compared with entry i of the built catalogue, so moving a
// tool means moving its name here as well. A new tool also needs a row in kRequired and in kProps,
// since the tests hold all three tables to kToolCount, and a row in kEnums for each of its
// arguments that has an enumeration. The eight simulation tools close the list, from index 107 to
// 114.
const char* const kNames[] = {"ping",
                              "info",
                              "new_document",
                              "open_document",
                              "save_document",
                              "undo",
                              "redo",
                              "set_active",
                              "create_part",
                              "list_features",
                              "get_feature",
                              "add_feature",
                              "update_feature",
                              "remove_feature",
                              "create_sketch",
                              "add_to_sketch",
                              "sketch_info",
                              "constrain",
                              "dimension",
                              "set_dimension",
                              "remove_constraint",
                              "move_sketch_point",
                              "delete_sketch_items",
                              "sketch_edit",
                              "import_document",
                              "extrude",
                              "revolve",
                              "primitive",
                              "fillet",
                              "chamfer",
                              "shell",
                              "import_file",
                              "set_parameter",
                              "remove_parameter",
                              "bind",
                              "geometry",
                              "mass_properties",
                              "set_material",
                              "part_properties",
                              "export",
                              "screenshot",
                              "set_view",
                              "add_drawing_view",
                              "remove_drawing_view",
                              "add_drawing_annotation",
                              "drawing_command",
                              "export_parts_csv",
                              "remove_drawing",
                              "add_drawing_dimension",
                              "sketch3d_info",
                              "constrain3d",
                              "open_workshop",
                              "close_workshop",
                              "render_image",
                              "set_appearance",
                              "material_library",
                              "update_render",
                              "new_drawing",
                              "drawing_info",
                              "get_drawing",
                              "update_drawing",
                              "export_drawing",
                              "new_assembly",
                              "assembly_info",
                              "add_component",
                              "add_mate",
                              "update_assembly",
                              "unlink_component",
                              "run_script",
                              "feature_types",
                              "get_ui_state",
                              "select",
                              "list_documents",
                              "switch_document",
                              "close_document",
                              "pattern",
                              "mirror",
                              "combine",
                              "remove_body",
                              "measure",
                              "check_interference",
                              "move_component",
                              "list_commands",
                              "run_command",
                              "close_dialog",
                              "get_history",
                              "move_feature",
                              "set_rollback",
                              "rename",
                              "remove_component",
                              "remove_mate",
                              "update_mate",
                              "insert_link",
                              "edit_in_place",
                              "finish_in_place",
                              "section",
                              "surface_analysis",
                              "export_cad_script",
                              "set_preferences",
                              "get_assembly_json",
                              "update_assembly_json",
                              "create_form",
                              "form_info",
                              "edit_form",
                              "create_sketch3d",
                              "get_part",
                              "replace_part",
                              "simulation_info",
                              "simulation_set",
                              "simulation_add",
                              "simulation_remove",
                              "simulation_run",
                              "simulation_results",
                              "simulation_report",
                              "simulation_export_vtu"};

// One tool with its mandatory arguments. An empty list states that the tool can be called with no
// argument at all, which is different from leaving the tool out of the table.
struct RequiredRow {
  const char* tool;
  // Held in a vector because the order is part of the expectation: {"sketch", "index", "value"}
  // and {"index", "sketch", "value"} would not compare equal.
  std::vector<std::string> required;
};
// Rows are found by tool name, so their own order does not affect the result; following kNames
// only makes the tables easier to compare by eye. Give each tool exactly one row: the test checks
// the number of rows, and that number shows full coverage only while no tool is repeated.
const RequiredRow kRequired[] = {{"ping", {}},
                                 {"info", {}},
                                 {"new_document", {}},
                                 {"open_document", {"path"}},
                                 {"save_document", {}},
                                 {"undo", {}},
                                 {"redo", {}},
                                 {"set_active", {}},
                                 {"create_part", {}},
                                 {"list_features", {}},
                                 {"get_feature", {"id"}},
                                 {"add_feature", {"feature"}},
                                 {"update_feature", {"id", "changes"}},
                                 {"remove_feature", {"id"}},
                                 {"create_sketch", {}},
                                 {"add_to_sketch", {"sketch", "entities"}},
                                 {"sketch_info", {"sketch"}},
                                 {"constrain", {"sketch", "type", "items"}},
                                 {"dimension", {"sketch", "items"}},
                                 {"set_dimension", {"sketch", "index", "value"}},
                                 {"remove_constraint", {"sketch", "index"}},
                                 {"move_sketch_point", {"sketch", "point", "to"}},
                                 {"delete_sketch_items", {"sketch", "items"}},
                                 {"sketch_edit", {"sketch", "op"}},
                                 {"import_document", {"path"}},
                                 {"extrude", {"sketch"}},
                                 {"revolve", {"sketch"}},
                                 {"primitive", {"shape"}},
                                 {"fillet", {"edges", "radius"}},
                                 {"chamfer", {"edges", "distance"}},
                                 {"shell", {"faces", "thickness"}},
                                 {"import_file", {"path"}},
                                 {"set_parameter", {"name", "expression"}},
                                 {"remove_parameter", {"name"}},
                                 {"bind", {"feature", "field"}},
                                 {"geometry", {}},
                                 {"mass_properties", {}},
                                 {"set_material", {"material"}},
                                 {"part_properties", {}},
                                 {"export", {"path"}},
                                 {"screenshot", {}},
                                 {"set_view", {}},
                                 {"add_drawing_view", {"kind"}},
                                 {"remove_drawing_view", {"view"}},
                                 {"add_drawing_annotation", {"annotation"}},
                                 {"drawing_command", {"command"}},
                                 {"export_parts_csv", {"path"}},
                                 {"remove_drawing", {"drawing"}},
                                 {"add_drawing_dimension", {"view", "refs"}},
                                 {"sketch3d_info", {"sketch"}},
                                 {"constrain3d", {"sketch", "constraint"}},
                                 {"open_workshop", {"feature"}},
                                 {"close_workshop", {}},
                                 {"render_image", {}},
                                 {"set_appearance", {"appearance"}},
                                 {"material_library", {}},
                                 {"update_render", {}},
                                 {"new_drawing", {}},
                                 {"drawing_info", {}},
                                 {"get_drawing", {}},
                                 {"update_drawing", {"changes"}},
                                 {"export_drawing", {"path"}},
                                 {"new_assembly", {}},
                                 {"assembly_info", {}},
                                 {"add_component", {}},
                                 {"add_mate", {"kind", "a", "b"}},
                                 {"update_assembly", {}},
                                 {"unlink_component", {"component"}},
                                 {"run_script", {"script"}},
                                 {"feature_types", {}},
                                 {"get_ui_state", {}},
                                 {"select", {}},
                                 {"list_documents", {}},
                                 {"switch_document", {}},
                                 {"close_document", {}},
                                 {"pattern", {"axis"}},
                                 {"mirror", {"plane"}},
                                 {"combine", {"target", "tools"}},
                                 {"remove_body", {"body"}},
                                 {"measure", {"a"}},
                                 {"check_interference", {}},
                                 {"move_component", {"component"}},
                                 {"list_commands", {}},
                                 {"run_command", {"command"}},
                                 {"close_dialog", {}},
                                 {"get_history", {}},
                                 {"move_feature", {"id"}},
                                 {"set_rollback", {}},
                                 {"rename", {"name"}},
                                 {"remove_component", {"component"}},
                                 {"remove_mate", {"mate"}},
                                 {"update_mate", {"mate"}},
                                 {"insert_link", {"path"}},
                                 {"edit_in_place", {"component"}},
                                 {"finish_in_place", {}},
                                 {"section", {}},
                                 {"surface_analysis", {}},
                                 {"export_cad_script", {"path"}},
                                 {"set_preferences", {}},
                                 {"get_assembly_json", {}},
                                 {"update_assembly_json", {"changes"}},
                                 {"create_form", {"shape"}},
                                 {"form_info", {"id"}},
                                 {"edit_form", {"id", "operations"}},
                                 {"create_sketch3d", {"points"}},
                                 {"get_part", {}},
                                 {"replace_part", {"part"}},
                                 {"simulation_info", {}},
                                 {"simulation_set", {}},
                                 {"simulation_add", {"kind"}},
                                 {"simulation_remove", {"name"}},
                                 {"simulation_run", {"action"}},
                                 {"simulation_results", {}},
                                 {"simulation_report", {"path"}},
                                 {"simulation_export_vtu", {"path"}}};

// Argument keys with their types ("a|b" for a two-name type, "any" without one), in declared order.
struct PropsRow {
  // The name must match the catalogue exactly, because entry() looks the tool up with it and
  // reports a failure when nothing is found.
  const char* tool;
  // Entries are split on single spaces, so neither a key nor a type may contain one. The type part
  // has to be spelled as type_text() returns it, including the order inside a union:
  // "string|integer" for the axis of revolve is not the same as "integer|string" for its sketch.
  const char* props;
};
// An empty string stands for a tool that takes no argument. Long rows are written as adjacent
// literals, which the compiler joins with nothing between them, so each piece but the last must
// end in a space or two entries would run together into one. Changing an argument's type or adding
// an argument means editing the row here together with the schema.
const PropsRow kProps[] = {
    {"ping", ""},
    {"info", ""},
    {"new_document", ""},
    {"open_document", "path:string"},
    {"save_document", "path:string"},
    {"undo", "steps:integer"},
    {"redo", "steps:integer"},
    {"set_active", "part:integer|string assembly:integer|string drawing:integer|string"},
    {"create_part", "name:string"},
    {"list_features", "part:integer|string"},
    {"get_feature", "id:integer|string"},
    {"add_feature", "feature:object name:string"},
    {"update_feature", "id:integer|string changes:object"},
    {"remove_feature", "id:integer|string following:boolean"},
    {"create_sketch", "plane:string offset:number face:integer|string datum:integer|string entities:array name:string"},
    {"add_to_sketch", "sketch:integer|string entities:array"},
    {"sketch_info", "sketch:integer|string"},
    {"constrain", "sketch:integer|string type:string items:array"},
    {"dimension", "sketch:integer|string items:array type:string value:number driven:boolean"},
    {"set_dimension", "sketch:integer|string index:integer value:number"},
    {"remove_constraint", "sketch:integer|string index:integer driven:boolean"},
    {"move_sketch_point", "sketch:integer|string point:string to:array"},
    {"delete_sketch_items", "sketch:integer|string items:array"},
    {"sketch_edit",
     "sketch:integer|string op:string point:string item:string items:array at:array radius:number "
     "distance:number axis:string center:string count:integer angle:number first:object second:object "
     "factor:number base:array on:boolean"},
    {"import_document", "path:string"},
    {"extrude",
     "sketch:integer|string distance:number direction:string distance2:number through_all:boolean "
     "to_next:boolean start:number end_offset:number profiles:array taper:number operation:string "
     "name:string"},
    {"revolve", "sketch:integer|string axis:string|integer angle:number profiles:array operation:string name:string"},
    {"primitive",
     "shape:string width:number depth:number height:number radius:number bottom_radius:number "
     "top_radius:number major_radius:number minor_radius:number position:array operation:string name:string"},
    {"fillet", "edges:any radius:number name:string"},
    {"chamfer", "edges:any distance:number name:string"},
    {"shell", "faces:array thickness:number name:string"},
    {"import_file", "path:string operation:string"},
    {"set_parameter", "name:string expression:string|number unit:string scope:string"},
    {"remove_parameter", "name:string scope:string"},
    {"bind", "feature:integer|string field:string expression:string|null"},
    {"geometry", "part:integer|string faces:boolean edges:boolean limit:integer"},
    {"mass_properties", ""},
    {"set_material", "material:any"},
    {"part_properties", "designation:string reference:string supplier:string supplier_reference:string"},
    {"export", "path:string format:string unit:string target:string"},
    {"screenshot", "path:string width:integer height:integer view:string display:string camera:object inline:boolean"},
    {"set_view", "view:string fit:boolean camera:object display:string"},
    {"add_drawing_view",
     "kind:string parent:integer orientation:string side:array line:array look:integer center:array "
     "radius:number at:array scale:number drawing:integer|string sheet:integer"},
    {"remove_drawing_view", "view:integer drawing:integer|string sheet:integer"},
    {"add_drawing_annotation", "annotation:object view:integer drawing:integer|string sheet:integer"},
    {"drawing_command", "command:string view:integer drawing:integer|string sheet:integer"},
    {"export_parts_csv", "path:string drawing:integer|string"},
    {"remove_drawing", "drawing:integer|string"},
    {"add_drawing_dimension",
     "view:integer kind:string refs:array at:array precision:integer tolerance:array text:string "
     "drawing:integer|string sheet:integer"},
    {"sketch3d_info", "sketch:integer|string"},
    {"constrain3d", "sketch:integer|string constraint:object driven:boolean"},
    {"open_workshop", "feature:integer|string"},
    {"close_workshop", "keep:boolean"},
    {"render_image", "path:string width:integer height:integer passes:integer view:string inline:boolean"},
    {"set_appearance", "part:integer|string appearance:any size:number"},
    {"material_library", "folder:string search:string"},
    {"update_render", "changes:object"},
    {"new_drawing",
     "part:integer|string assembly:integer|string name:string title:string format:string portrait:boolean "
     "standard:string"},
    {"drawing_info", "drawing:integer|string"},
    {"get_drawing", "drawing:integer|string"},
    {"update_drawing", "drawing:integer|string changes:object"},
    {"export_drawing", "path:string drawing:integer|string format:string"},
    {"new_assembly", "name:string"},
    {"assembly_info", "assembly:integer|string"},
    {"add_component", "part:integer|string subassembly:integer|string position:array grounded:boolean assembly:integer|string"},
    {"add_mate", "kind:string value:number a:object b:object assembly:integer|string"},
    {"update_assembly", ""},
    {"unlink_component", "component:any assembly:integer|string"},
    {"run_script", "script:string atomic:boolean"},
    {"feature_types", "search:string type:string"},
    {"get_ui_state", ""},
    {"select", "faces:array edges:array feature:integer|string add:boolean"},
    {"list_documents", ""},
    {"switch_document", "index:integer path:string"},
    {"close_document", "discard:boolean"},
    {"pattern", "type:string axis:any count:integer spacing:number second:object body:any name:string"},
    {"mirror", "plane:any body:any name:string"},
    {"combine", "target:any tools:array operation:string keep_tools:boolean name:string"},
    {"remove_body", "body:any name:string"},
    {"measure", "a:object b:object"},
    {"check_interference", "assembly:integer|string"},
    {"move_component", "component:integer translation:array rotation:object absolute:boolean grounded:boolean assembly:integer|string"},
    {"list_commands", "workspace:string search:string"},
    {"run_command", "command:string"},
    {"close_dialog", "cancel:boolean"},
    {"get_history", "limit:integer"},
    {"move_feature", "id:integer|string index:integer before:integer|string after:integer|string"},
    {"set_rollback", "index:integer"},
    {"rename",
     "name:string feature:integer|string part:integer|string assembly:integer|string drawing:integer|string "
     "body:any component:integer"},
    {"remove_component", "component:integer assembly:integer|string"},
    {"remove_mate", "mate:integer assembly:integer|string"},
    {"update_mate", "mate:integer suppressed:boolean name:string value:number flip:boolean assembly:integer|string"},
    {"insert_link", "path:string assembly:integer|string"},
    {"edit_in_place", "component:any assembly:integer|string"},
    {"finish_in_place", ""},
    {"section", "plane:any offset:number flip:boolean enabled:boolean"},
    {"surface_analysis", "kind:string"},
    {"export_cad_script", "path:string target:string"},
    {"set_preferences", "theme:string language:string orthographic:boolean frame_rate:boolean"},
    {"get_assembly_json", "assembly:integer|string"},
    {"update_assembly_json", "changes:object assembly:integer|string"},
    {"create_form",
     "shape:string size:number|array faces:integer|array diameter:number height:number tube:number around:integer along:integer "
     "rings:integer section:integer position:array smoothness:integer operation:string name:string"},
    {"form_info", "id:integer|string"},
    {"edit_form", "id:integer|string operations:array smoothness:integer"},
    {"create_sketch3d", "points:array curves:array name:string"},
    {"get_part", "part:integer|string"},
    {"replace_part", "part:object label:string"},
    {"simulation_info", ""},
    {"simulation_set", "mesh:object material:string body_material:object topology:object"},
    {"simulation_add",
     "kind:string faces:array component:array faces_b:array component_b:array vector:array value:number "
     "contact:string name:string"},
    {"simulation_remove", "name:string"},
    {"simulation_run", "action:string"},
    {"simulation_results", "quantity:string"},
    {"simulation_report", "path:string images:boolean"},
    {"simulation_export_vtu", "path:string"}};

// One argument that accepts a closed list of words. A tool with several such arguments has one row
// for each, as extrude has for direction and operation.
struct EnumRow {
  const char* tool;
  // Names a direct argument of the tool. Enumerations placed deeper, inside the items or the
  // nested properties of an argument, are outside what this table describes.
  const char* key;
  // Compared as an ordered list, so reordering the words in the schema fails the test just as
  // adding or removing one does.
  std::vector<std::string> values;
};
// Lists that look alike are not always the same, so each is written out in full. The view of
// screenshot and render_image accepts "current" where set_view does not, and combine has no
// "new_body" although extrude, revolve, primitive, import_file and create_form do. The number of
// rows is compared with the number of enumerated arguments in the catalogue, so a new enumeration
// fails the test until it has a row.
const EnumRow kEnums[] = {
    {"create_sketch", "plane", {"XY", "XZ", "YZ"}},
    {"constrain",
     "type",
     {"horizontal", "vertical", "coincident", "parallel", "perpendicular", "collinear", "equal", "tangent",
      "concentric", "midpoint", "symmetric", "fix", "unfix"}},
    {"dimension", "type", {"length", "distance", "horizontal", "vertical", "radius", "diameter", "angle"}},
    {"sketch_edit",
     "op",
     {"fillet", "chamfer", "trim", "extend", "offset", "mirror", "circular_pattern", "rectangular_pattern", "scale",
      "construction", "centerline"}},
    {"extrude", "direction", {"normal", "reversed", "symmetric", "two_sides"}},
    {"extrude", "operation", {"join", "cut", "intersect", "new_body"}},
    {"revolve", "operation", {"join", "cut", "intersect", "new_body"}},
    {"primitive", "shape", {"box", "cylinder", "sphere", "cone", "torus"}},
    {"primitive", "operation", {"join", "cut", "intersect", "new_body"}},
    {"import_file", "operation", {"join", "cut", "intersect", "new_body"}},
    {"set_parameter", "unit", {"length", "angle", "scalar"}},
    {"set_parameter", "scope", {"document", "part"}},
    {"remove_parameter", "scope", {"document", "part"}},
    {"export", "format", {"step", "step242", "iges", "stl", "glb"}},
    {"export", "unit", {"mm", "m", "in"}},
    {"export", "target", {"part", "assembly"}},
    {"screenshot", "view", {"iso", "top", "front", "right", "bottom", "back", "left", "current"}},
    {"screenshot", "display", {"shaded", "edges", "wireframe", "hidden", "realistic"}},
    {"set_view", "view", {"iso", "top", "front", "right", "bottom", "back", "left"}},
    {"set_view", "display", {"shaded", "edges", "wireframe", "hidden", "realistic"}},
    {"add_drawing_view", "kind", {"base", "projected", "section", "detail"}},
    {"add_drawing_view", "orientation", {"front", "back", "top", "bottom", "left", "right", "iso"}},
    {"drawing_command",
     "command",
     {"standard_views", "add_sheet", "remove_sheet", "parts_list", "renumber", "balloons"}},
    {"add_drawing_dimension", "kind", {"horizontal", "vertical", "aligned", "radius", "diameter", "angle"}},
    {"render_image", "view", {"iso", "top", "front", "right", "bottom", "back", "left", "current"}},
    {"new_drawing", "format", {"A4", "A3", "A2", "A1", "A0"}},
    {"new_drawing", "standard", {"iso", "asme"}},
    {"export_drawing", "format", {"pdf", "svg", "dxf"}},
    {"add_mate",
     "kind",
     {"coincident", "align", "coaxial", "distance", "angle", "parallel", "perpendicular", "tangent"}},
    {"pattern", "type", {"rectangular", "circular"}},
    {"combine", "operation", {"join", "cut", "intersect"}},
    {"list_commands", "workspace", {"solid", "surface", "inspect", "assembly", "form"}},
    {"surface_analysis", "kind", {"draft", "curvature", "off"}},
    {"export_cad_script", "target", {"fusion", "solidworks"}},
    {"set_preferences", "language", {"fr", "en"}},
    {"create_form", "shape", {"box", "plane", "cylinder", "sphere", "torus", "quadball"}},
    {"create_form", "operation", {"join", "cut", "intersect", "new_body"}},
    {"simulation_add",
     "kind",
     {"fixed", "sliding", "displacement", "force", "pressure", "gravity", "local_size", "contact", "kept"}},
    {"simulation_add", "contact", {"bonded", "sliding", "unilateral"}},
    {"simulation_run", "action", {"mesh", "solve", "optimize", "detect_contacts", "to_design"}},
    {"simulation_results", "quantity", {"displacement", "von_mises", "max_principal", "min_principal", "safety"}}};

// A separate copy of the French text, so that a change to the catalogue's constant shows up as a
// difference instead of passing unnoticed. The pieces are joined without a separator and some
// break in the middle of a JSON sample, so the spaces at the ends of the pieces count. The element
// shapes are described here and not in the schema, whose items only say "object"; a new element
// kind therefore has to be explained in this text.
const char* const kSketchText =
    "Elements dessines, coordonnees en mm dans le repere de l'esquisse, angles en degres. Chaque element : "
    "{\"type\": \"point\", \"at\": [x,y]} ; {\"type\": \"line\", \"from\": [x,y], \"to\": [x,y]} ; "
    "{\"type\": \"polyline\", \"points\": [[x,y],...], \"closed\": bool} ; {\"type\": \"rectangle\", "
    "\"corner\": [x,y], \"width\": w, \"height\": h} ou {\"type\": \"rectangle\", \"center\": [x,y], "
    "\"width\": w, \"height\": h} ; {\"type\": \"circle\", \"center\": [x,y], \"radius\": r} ; {\"type\": "
    "\"arc\", \"center\": [x,y], \"radius\": r, \"start\": deg, \"end\": deg} (sens trigonometrique) ; "
    "{\"type\": \"polygon\", \"center\": [x,y], \"radius\": r, \"sides\": n, \"angle\": deg} (inscrit) ; "
    "{\"type\": \"slot\", \"from\": [x,y], \"to\": [x,y], \"width\": w} ; {\"type\": \"spline\", \"points\": "
    "[[x,y],...]}. \"construction\": true en fait un trait de construction (lignes, cercles, arcs), "
    "\"fixed\": true bloque ses points.";

const char* const kRemoveFeatureText =
    "Supprime une fonction de l'historique ; avec following=true, aussi toutes celles qui la suivent (clic "
    "droit \u00ab Effacer tout a partir de cette case \u00bb de la barre d'historique), en une etape.";

// Reaches a direct argument of the tool, not a nested one. The key must exist, since at() is a
// checked access and not a lookup with a default. The result refers into the tool's own schema, so
// the catalogue that holds the tool has to outlive it.
const Json& property(const ToolSpec& tool, const char* key) { return tool.input_schema.at("properties").at(key); }

// Looks a tool up for the other helpers and tests. The reference points into the caller's vector;
// passing a temporary catalogue is fine only when the result is used up within the same full
// expression, as in the calls that wrap build_tool_catalog() directly.
const ToolSpec& entry(const std::vector<ToolSpec>& catalog, std::string_view name) {
  const ToolSpec* tool = find_tool(catalog, name);
  // EXPECT and not ASSERT, because the fatal GoogleTest macros can only be used in functions that
  // return void. The failure is recorded with the name that was looked for, and execution goes on.
  EXPECT_NE(tool, nullptr) << name;
  // Gives the function something valid to refer to after a failed lookup. It is static because a
  // reference to an ordinary local would dangle as soon as the function returned.
  static const ToolSpec none{};
  return tool ? *tool : none;
}

// Turns the "type" member into the notation of kProps. A plain string comes back unchanged, a list
// such as ["integer","string"] becomes "integer|string", and a schema with no "type" gives "any",
// as for the material argument of set_material.
std::string type_text(const Json& schema) {
  if (!schema.contains("type")) return "any";
  const Json& t = schema.at("type");
  if (t.is_string()) return t.get<std::string>();
  std::string out;
  // The separator goes before each name except the first, which is recognised by out still being
  // empty. The order of the list is kept, so two unions with the same names in a different order
  // give different texts.
  for (const auto& n : t) out += (out.empty() ? "" : "|") + n.get<std::string>();
  return out;
}

// Pins the public order of the tools and checks that is_catalog_tool() agrees with the catalogue
// that was built. It also checks that the separately available simulation list matches the tail of
// the full one.
TEST(Catalog, NamesInOrderEachOnce) {
  auto catalog = build_tool_catalog();
  // Both sizes are settled with ASSERT before the loop, because the loop indexes kNames with the
  // catalogue's positions. If the sizes differed, going on could read beyond the end of the array.
  ASSERT_EQ(catalog.size(), kToolCount);
  ASSERT_EQ(std::size(kNames), kToolCount);
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    // The message counts from 1, so a mismatch at index 0 is reported as entry 1.
    EXPECT_EQ(catalog[i].name, kNames[i]) << "entry " << i + 1;
    // insert() returns false in .second when the name is already in the set, which is how a
    // duplicate is found. The set holds views and not copies, so the catalogue must stay alive
    // while it is in use.
    EXPECT_TRUE(seen.insert(catalog[i].name).second) << catalog[i].name;
    EXPECT_TRUE(is_catalog_tool(catalog[i].name));
  }
  // The lookup is exact: a capital letter, a trailing space or an empty name does not match a
  // tool, and nothing is trimmed or folded to lower case first.
  EXPECT_FALSE(is_catalog_tool("Info"));
  EXPECT_FALSE(is_catalog_tool("info "));
  EXPECT_FALSE(is_catalog_tool(""));
  auto simulation = simulation_tool_specs();
  ASSERT_EQ(simulation.size(), 8u);
  // 107 is the number of tools that come before the simulation group. Adding a tool ahead of that
  // group shifts the offset, which then has to change along with kNames. Only the names are
  // compared here; the schemas are covered by the tests that walk the whole catalogue.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(simulation[i].name, catalog[107 + i].name);
}

// Checks the outer shape that the other tests take for granted when they read "properties" and
// "required" directly. Exactly four members are allowed, so adding another one, such as a title,
// at the top level fails here.
TEST(Catalog, EverySchemaHasTheFourMembers) {
  for (const auto& tool : build_tool_catalog()) {
    // Adds the tool's name to the failures inside this iteration, which would otherwise not tell
    // which of the many schemas was at fault.
    SCOPED_TRACE(std::string(tool.name));
    const Json& s = tool.input_schema;
    // The three ASSERTs guard the steps that follow them: members are read only from an object,
    // and "required" is walked only once it is known to be an array. A failure here ends the whole
    // test, not just this iteration.
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s.at("type"), "object");
    // In JSON Schema this rejects arguments that are not declared, so a misspelled key is an error
    // under the schema and is not silently accepted.
    EXPECT_EQ(s.at("additionalProperties"), false);
    ASSERT_TRUE(s.at("properties").is_object());
    ASSERT_TRUE(s.at("required").is_array());
    // With additionalProperties set to false, a required key missing from "properties" would make
    // the schema impossible to satisfy: leaving the key out breaks "required", and sending it
    // breaks the ban on undeclared keys.
    for (const auto& k : s.at("required")) EXPECT_TRUE(s.at("properties").contains(k.get<std::string>())) << k;
    EXPECT_FALSE(tool.description.empty());
  }
}

// Compares the "required" array of each tool element by element. An array keeps its order, so for
// constrain the result must be sketch, type, items in exactly that sequence.
TEST(Catalog, RequiredListsInDeclaredOrder) {
  auto catalog = build_tool_catalog();
  ASSERT_EQ(std::size(kRequired), kToolCount);
  for (const auto& row : kRequired) {
    const auto& tool = entry(catalog, row.tool);
    std::vector<std::string> got;
    for (const auto& k : tool.input_schema.at("required")) got.push_back(k.get<std::string>());
    EXPECT_EQ(got, row.required) << row.tool;
  }
}

// Compares complete sets of "key:type" entries, so a missing argument, an extra one and a changed
// type all fail the same check, and the output shows both sets.
TEST(Catalog, ArgumentKeysAndTypes) {
  auto catalog = build_tool_catalog();
  ASSERT_EQ(std::size(kProps), kToolCount);
  for (const auto& row : kProps) {
    const auto& tool = entry(catalog, row.tool);
    // Sets on both sides make the comparison independent of order. The schema's properties can
    // then be walked in whatever order the object yields them, and the order inside a kProps row
    // has no effect on the result.
    std::set<std::string> want;
    std::string text = row.props;
    // Splits the row on spaces. For "name:string scope:string" the first space is at 11, giving
    // "name:string"; the next start is 12, no further space is found, and the rest up to 24 gives
    // "scope:string". The start then becomes 25, past the end, and the loop stops. An empty row
    // skips the loop and leaves an empty set, which matches a tool without arguments.
    for (std::size_t at = 0; at < text.size();) {
      auto end = text.find(' ', at);
      // Needed for the last entry, which has no space after it. Without this line end would stay
      // npos, end + 1 would wrap round to 0, and the loop would start over without ending.
      if (end == std::string::npos) end = text.size();
      want.insert(text.substr(at, end - at));
      at = end + 1;
    }
    std::set<std::string> got;
    for (const auto& [key, schema] : tool.input_schema.at("properties").items())
      got.insert(key + ":" + type_text(schema));
    EXPECT_EQ(got, want) << row.tool;
  }
}

// Works in two steps that need each other. The count shows that the catalogue has as many
// enumerated arguments as the table has rows, and the loop shows that each row matches a real one.
// As no tool and key pair is repeated in the table, both together mean that no enumeration is left
// out.
TEST(Catalog, Enumerations) {
  auto catalog = build_tool_catalog();
  // contains() yields a bool, so each argument adds 0 or 1 to the sum. Only direct arguments are
  // visited, as in the table.
  std::size_t with_enum = 0;
  for (const auto& tool : catalog)
    for (const auto& [key, schema] : tool.input_schema.at("properties").items()) with_enum += schema.contains("enum");
  EXPECT_EQ(with_enum, std::size(kEnums));
  for (const auto& row : kEnums) {
    const Json& p = property(entry(catalog, row.tool), row.key);
    std::vector<std::string> got;
    for (const auto& v : p.at("enum")) got.push_back(v.get<std::string>());
    EXPECT_EQ(got, row.values) << row.tool << "." << row.key;
  }
}

// Only the members the clients are promised, with the types they are promised.
TEST(Catalog, PropertySchemasUseTheSmallVocabulary) {
  // The schema keywords a direct argument may use. Taking up another one, such as "default" or
  // "pattern", is a deliberate extension and has to be added here.
  const std::set<std::string> members = {"type",
                                         "description",
                                         "enum",
                                         "items",
                                         "minItems",
                                         "maxItems",
                                         "minimum",
                                         "maximum",
                                         "exclusiveMinimum",
                                         "exclusiveMaximum",
                                         "properties"};
  // The allowed spellings as type_text() returns them, where "any" means that no type is given. A
  // new union must be added here as well as in the kProps row of the tool that uses it.
  const std::set<std::string> types = {"string", "integer",        "number",         "boolean",     "object",
                                       "array",  "integer|string", "string|integer", "string|null", "any",
                                       "integer|array", "number|array", "string|number"};
  for (const auto& tool : build_tool_catalog()) {
    for (const auto& [key, schema] : tool.input_schema.at("properties").items()) {
      // Puts the tool and the argument into the failure messages, for example "undo.steps", since
      // the checks below mention only the keyword or the type.
      SCOPED_TRACE(std::string(tool.name) + "." + key);
      for (const auto& [m, v] : schema.items()) EXPECT_TRUE(members.contains(m)) << m;
      EXPECT_TRUE(types.contains(type_text(schema))) << type_text(schema);
      if (schema.contains("description")) {
        EXPECT_TRUE(schema.at("description").is_string());
      }
      // These bounds must be held as unsigned numbers, so a negative or fractional value fails.
      // The steps of undo, from 1 to 1000000, are an example that passes.
      for (const char* n : {"minItems", "maxItems", "minimum", "maximum"}) {
        if (schema.contains(n)) {
          EXPECT_TRUE(schema.at(n).is_number_unsigned()) << n;
        }
      }
      // Exclusive limits only have to be numbers, so unlike the bounds above they may also be
      // fractional or signed.
      for (const char* n : {"exclusiveMinimum", "exclusiveMaximum"}) {
        if (schema.contains(n)) {
          EXPECT_TRUE(schema.at(n).is_number()) << n;
        }
      }
      if (schema.contains("properties")) {
        // Nested properties go only with the plain type "object". A union that merely includes
        // "object" does not pass, because the complete type text is compared.
        EXPECT_EQ(type_text(schema), "object");
        EXPECT_TRUE(schema.at("properties").is_object());
      }
      if (schema.contains("items")) {
        // Accepts "array" as well as unions that finish with it, such as "number|array" for the
        // size of create_form. In a union that takes a list, "array" therefore has to be the last
        // name. The elements must declare a type of their own too, so a list of unspecified
        // content is not allowed.
        EXPECT_TRUE(type_text(schema).ends_with("array")) << type_text(schema);
        EXPECT_TRUE(schema.at("items").contains("type"));
      }
    }
  }
}

// For these tools the entire schema is compared as text. This shows that "properties" and
// "required" are still written out when empty, as {} and [], and are not dropped.
TEST(Catalog, ToolsWithoutArguments) {
  auto catalog = build_tool_catalog();
  for (const char* name : {"ping", "info", "new_document", "mass_properties", "update_assembly", "get_ui_state",
                           "list_documents", "finish_in_place", "simulation_info"}) {
    const auto& s = entry(catalog, name).input_schema;
    EXPECT_EQ(record::to_compact(s), R"({"additionalProperties":false,"properties":{},"required":[],"type":"object"})")
        << name;
  }
  // Counts the tools without arguments over the whole catalogue. As nine names are listed above, a
  // tenth such tool, or one of the nine gaining an argument, shows up here even if the list was
  // not updated.
  std::size_t empty = 0;
  for (const auto& tool : catalog) empty += tool.input_schema.at("properties").empty();
  EXPECT_EQ(empty, 9u);
}

// Checks the argument forms that several tools share, partly through tools that use them and
// partly by calling the helpers directly. No language is selected in this test, so the French
// texts it expects depend on French being in force when it runs.
TEST(Catalog, SharedFormsReadAlike) {
  auto catalog = build_tool_catalog();
  // The delimiter j in the raw string is needed because the text contains a closing parenthesis
  // directly followed by a quote, which would end a plain raw string too early. The backslashes
  // are real characters of the expected output, where the inner quotes are escaped.
  EXPECT_EQ(record::to_compact(property(entry(catalog, "get_feature"), "id")),
            R"j({"description":"Fonction (nombre, ou \"F<n>\")","type":["integer","string"]})j");
  EXPECT_EQ(record::to_compact(property(entry(catalog, "set_active"), "part")),
            R"({"description":"Piece : indice (0..) ou nom","type":["integer","string"]})");
  // A vector has exactly three numbers: minItems and maxItems are both 3, so a list of two or four
  // does not fit. The form has no description of its own.
  EXPECT_EQ(record::to_compact(vector3_property()),
            R"({"items":{"type":"number"},"maxItems":3,"minItems":3,"type":"array"})");
  // The helper takes a French and an English label, and the result here begins with the French
  // one. The explanation after the label comes from the helper, so callers pass only the name of
  // the thing.
  EXPECT_EQ(record::to_compact(component_path_property("Composant", "Component")),
            R"({"description":"Composant : chemin de composants (assemblage), vide pour une piece",)"
            R"("items":{"type":"integer"},"type":"array"})");
  EXPECT_EQ(record::to_compact(face_names_property("Faces", "Faces")),
            R"({"description":"Faces : noms de faces (F<n>/...), voir simulation_info / geometry",)"
            R"("items":{"type":"string"},"type":"array"})");
  // Looks one level deeper, at the elements of the list: each profile is itself an array of
  // exactly two numbers.
  EXPECT_EQ(record::to_compact(property(entry(catalog, "extrude"), "profiles").at("items")),
            R"({"items":{"type":"number"},"maxItems":2,"minItems":2,"type":"array"})");
  EXPECT_EQ(record::to_compact(property(entry(catalog, "undo"), "steps")),
            R"j({"description":"Nombre d'etapes (defaut 1)","maximum":1000000,"minimum":1,"type":"integer"})j");
  // Both sketch tools must offer the same element text, so that an entity accepted when a sketch
  // is created is described in the same way when it is added later. The comparison of items also
  // shows that the schema asks for no more than an object.
  for (const char* tool : {"create_sketch", "add_to_sketch"}) {
    const Json& p = property(entry(catalog, tool), "entities");
    EXPECT_EQ(p.at("description"), kSketchText) << tool;
    EXPECT_EQ(p.at("items"), Json::object({{"type", "object"}}));
  }
  EXPECT_EQ(property(entry(catalog, "extrude"), "operation").at("description"),
            "Combinaison avec le solide existant (defaut : join, ou new_body pour une primitive si la piece a "
            "deja un corps)");
}

// The catalogue built in one language: each tool's description and its argument descriptions by argument name.
struct Described {
  std::string tool;
  std::string text;
  std::vector<std::pair<std::string, std::string>> arguments;
  // Used to show that a change of language alters nothing but text. Only the descriptions directly
  // on the arguments are taken out; one placed deeper would remain and make the two builds differ
  // if it were translated.
  Json bare_schema;  // the schema without its descriptions
};

// Builds the catalogue under the given language and returns copies, so two results can be compared
// after the language scope of each has ended.
std::vector<Described> described_catalog(bool english) {
  // Has to come before build_tool_catalog(), because the descriptions are chosen while the
  // catalogue is being built. Both scope objects last until the function returns, so the language
  // and the environment variable hold for the whole loop.
  i18n::LanguageScope language(english);
  testing::EnvScope debug("VEXTREL_UI_DEBUG", "1");  // the window's debugging tool too
  std::vector<Described> out;
  for (const auto& tool : build_tool_catalog()) {
    // Name, text and schema are copied out of the catalogue, which is a temporary that ends with
    // the loop. The copied schema can then be edited below without touching the original.
    Described d{std::string(tool.name), std::string(tool.description), {}, tool.input_schema};
    for (auto& [key, schema] : d.bare_schema.at("properties").items()) {
      // An argument without a description adds nothing to the list, so positions in arguments
      // count described arguments only and may differ from positions in the schema.
      if (!schema.contains("description")) continue;
      // The text is saved before the next statement erases it. That erase removes a member of the
      // argument's own schema, not an entry of the object being walked, so the iteration is not
      // disturbed.
      d.arguments.emplace_back(key, schema.at("description").get<std::string>());
      schema.erase("description");
    }
    out.push_back(std::move(d));
  }
  return out;
}

// The language applies to the build: an English build holds no French text and the same schemas, and a French
// build made after it is the French catalogue again.
TEST(Catalog, DescriptionsFollowTheLanguageOfTheBuild) {
  const auto fr = described_catalog(false);
  const auto en = described_catalog(true);
  // ASSERT, since the loop below uses the same index for both lists. The sizes are compared with
  // each other and not with kToolCount, because these builds are made with the debugging variable
  // set.
  ASSERT_EQ(fr.size(), en.size());
  // Words of the French descriptions that no English description uses.
  const auto french = [](std::string_view text) {
    return testing::french_word(
        text,
        {"defaut",  "le",   "la",    "les",   "de",    "des",  "du",     "un",      "une",          "et",   "ou",
         "si",      "dans", "sur",   "est",   "vue",   "nom",  "indice", "fichier", "mise en plan", "cote", "cotes",
         "affiche", "rend", "sinon", "liste", "texte", "voir", "plan",   "dossier", "etat"});
  };
  // Counts the argument texts that were really checked. Without it, a build that returned no
  // argument descriptions at all would leave the inner loop empty and still pass.
  std::size_t texts = 0;
  for (std::size_t i = 0; i < fr.size(); ++i) {
    SCOPED_TRACE(en[i].tool);
    EXPECT_EQ(en[i].tool, fr[i].tool);
    // Types, limits, enumerations and required lists must be identical in both languages, so a
    // client may switch language without changing how it calls a tool.
    EXPECT_EQ(en[i].bare_schema, fr[i].bare_schema);
    EXPECT_EQ(french(en[i].text), "") << en[i].text;
    // Each tool's own description must differ between the languages, which catches a French text
    // passed for both. The argument texts get no such check, because short ones can rightly be the
    // same.
    EXPECT_NE(en[i].text, fr[i].text);
    // Must hold before the pairs are walked by index. It fails when an argument is described in
    // only one of the two languages.
    ASSERT_EQ(en[i].arguments.size(), fr[i].arguments.size());
    for (std::size_t a = 0; a < en[i].arguments.size(); ++a) {
      const auto& [key, text] = en[i].arguments[a];
      EXPECT_EQ(key, fr[i].arguments[a].first);
      EXPECT_EQ(french(text), "") << key << ": " << text;
      EXPECT_FALSE(text.empty()) << key;
      ++texts;
    }
  }
  EXPECT_GT(texts, 100u);  // some, such as "XY, XZ, YZ, face, {datum}", read alike
  // Made after the English scope inside described_catalog() has ended and with no scope active
  // here, so it shows that the earlier language is back in force and that no English text was
  // carried over.
  EXPECT_EQ(record::to_compact(property(entry(build_tool_catalog(), "get_feature"), "id")),
            R"j({"description":"Fonction (nombre, ou \"F<n>\")","type":["integer","string"]})j");

  // Stays active to the end of the test, so the catalogue built on the next line and the
  // comparisons after it are in English. The samples cover a shared argument form, a long text and
  // a tool's own description.
  i18n::LanguageScope english(true);
  auto catalog = build_tool_catalog();
  EXPECT_EQ(record::to_compact(property(entry(catalog, "get_feature"), "id")),
            R"j({"description":"Feature (number, or \"F<n>\")","type":["integer","string"]})j");
  EXPECT_EQ(property(entry(catalog, "set_active"), "part").at("description"), "Part: index (0..) or name");
  // Compared with the catalogue's own English constant, so this checks that the right text is
  // attached to the argument, not how that text is worded. The French text has a separate copy in
  // this file for that purpose.
  EXPECT_EQ(property(entry(catalog, "create_sketch"), "entities").at("description"), kSketchElementsTextEnglish);
  EXPECT_EQ(entry(catalog, "undo").description, "Undoes the last steps of the history.");
}

// The lengths are checked as well as the content. They pin the expected copies themselves, so an
// edit made alike in the catalogue and in this file still fails if it changes the number of bytes.
TEST(Catalog, LongTextsByteForByte) {
  EXPECT_EQ(std::string_view(kSketchText).size(), 826u);
  EXPECT_EQ(kSketchElementsText, kSketchText);
  EXPECT_EQ(std::string_view(kRemoveFeatureText).size(), 190u);
  EXPECT_EQ(entry(build_tool_catalog(), "remove_feature").description, kRemoveFeatureText);
}

// Fixes the written form of a schema: object keys come out sorted, with additionalProperties first
// and type last, and there is no white space between the parts. Text that a client compares or
// stores therefore does not depend on the order in which the schema was put together.
TEST(Catalog, SerialisedEntryKeepsKeysInByteOrder) {
  auto catalog = build_tool_catalog();
  EXPECT_EQ(record::to_compact(entry(catalog, "open_document").input_schema),
            R"({"additionalProperties":false,"properties":{"path":{"description":"Chemin du fichier .vxtl",)"
            R"("type":"string"}},"required":["path"],"type":"object"})");
  // A second build is the same value: nothing is kept or changed between builds.
  auto again = build_tool_catalog();
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    EXPECT_EQ(catalog[i].description, again[i].description);
    EXPECT_EQ(catalog[i].input_schema, again[i].input_schema);
  }
}

}  // namespace
}  // namespace vx::control
