#include "control/catalog.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "control/catalog_entries.hpp"
#include "doc-model/records/copy_limit.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::control {
namespace {

Json type_names(std::initializer_list<std::string_view> types) {
  Json a = Json::array();
  for (auto t : types) a.push_back(std::string(t));
  return a;
}

// The label and its suffix of the current language.
Json described(Json schema, std::string_view fr, std::string_view en, std::string_view fr_suffix,
               std::string_view en_suffix) {
  std::string text(i18n::ui(fr, en));
  text += i18n::ui(fr_suffix, en_suffix);
  schema["description"] = std::move(text);
  return schema;
}

}  // namespace

const std::string_view kSketchElementsText =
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

const std::string_view kSketchElementsTextEnglish =
    "Drawn elements, coordinates in mm in the sketch frame, angles in degrees. Each element: "
    "{\"type\": \"point\", \"at\": [x,y]} ; {\"type\": \"line\", \"from\": [x,y], \"to\": [x,y]} ; "
    "{\"type\": \"polyline\", \"points\": [[x,y],...], \"closed\": bool} ; {\"type\": \"rectangle\", "
    "\"corner\": [x,y], \"width\": w, \"height\": h} or {\"type\": \"rectangle\", \"center\": [x,y], "
    "\"width\": w, \"height\": h} ; {\"type\": \"circle\", \"center\": [x,y], \"radius\": r} ; {\"type\": "
    "\"arc\", \"center\": [x,y], \"radius\": r, \"start\": deg, \"end\": deg} (counter-clockwise) ; "
    "{\"type\": \"polygon\", \"center\": [x,y], \"radius\": r, \"sides\": n, \"angle\": deg} (inscribed) ; "
    "{\"type\": \"slot\", \"from\": [x,y], \"to\": [x,y], \"width\": w} ; {\"type\": \"spline\", \"points\": "
    "[[x,y],...]}. \"construction\": true makes it a construction line (lines, circles, arcs), "
    "\"fixed\": true locks its points.";

ToolSpec tool_spec(std::string_view name, std::string_view fr, std::string_view en, Properties properties,
                   std::initializer_list<std::string_view> required) {
  Json schema = Json::object();
  schema["type"] = "object";
  schema["properties"] = std::move(properties).take();
  schema["required"] = type_names(required);
  schema["additionalProperties"] = false;
  return ToolSpec{name, i18n::ui(fr, en), std::move(schema)};
}

Property&& Property::enum_of(std::initializer_list<std::string_view> values) && {
  v_["enum"] = type_names(values);
  return std::move(*this);
}
Property&& Property::items(std::string_view type) && {
  v_["items"] = Json::object({{"type", std::string(type)}});
  return std::move(*this);
}
Property&& Property::items(std::initializer_list<std::string_view> types) && {
  v_["items"] = Json::object({{"type", type_names(types)}});
  return std::move(*this);
}
Property&& Property::item_schema(Json schema) && {
  v_["items"] = std::move(schema);
  return std::move(*this);
}
Property&& Property::min_items(std::uint64_t n) && {
  v_["minItems"] = record::num_u(n);
  return std::move(*this);
}
Property&& Property::max_items(std::uint64_t n) && {
  v_["maxItems"] = record::num_u(n);
  return std::move(*this);
}
Property&& Property::minimum(std::uint64_t n) && {
  v_["minimum"] = record::num_u(n);
  return std::move(*this);
}

Property&& Property::properties(Properties members) && {
  v_["properties"] = std::move(members).take();
  return std::move(*this);
}
Property&& Property::maximum(std::uint64_t n) && {
  v_["maximum"] = record::num_u(n);
  return std::move(*this);
}
Property&& Property::minimum_of(double bound) && {
  v_["minimum"] = bound;
  return std::move(*this);
}
Property&& Property::maximum_of(double bound) && {
  v_["maximum"] = bound;
  return std::move(*this);
}
Property&& Property::exclusive_minimum(double bound) && {
  v_["exclusiveMinimum"] = bound == std::trunc(bound) ? record::num_i(static_cast<std::int64_t>(bound)) : Json(bound);
  return std::move(*this);
}
Property&& Property::exclusive_maximum(double bound) && {
  v_["exclusiveMaximum"] = bound == std::trunc(bound) ? record::num_i(static_cast<std::int64_t>(bound)) : Json(bound);
  return std::move(*this);
}

Property typed_property(std::string_view type) { return Property(Json::object({{"type", std::string(type)}})); }
Property typed_property(std::string_view type, std::string_view fr, std::string_view en) {
  return Property(Json::object({{"type", std::string(type)}, {"description", std::string(i18n::ui(fr, en))}}));
}
Property typed_property(std::initializer_list<std::string_view> types) {
  return Property(Json::object({{"type", type_names(types)}}));
}
Property typed_property(std::initializer_list<std::string_view> types, std::string_view fr, std::string_view en) {
  return Property(Json::object({{"type", type_names(types)}, {"description", std::string(i18n::ui(fr, en))}}));
}
Property any_property() { return Property(Json::object()); }
Property any_property(std::string_view fr, std::string_view en) {
  return Property(Json::object({{"description", std::string(i18n::ui(fr, en))}}));
}

Json feature_ref_property(std::string_view fr, std::string_view en) {
  return described(typed_property({"integer", "string"}), fr, en, " (nombre, ou \"F<n>\")", " (number, or \"F<n>\")");
}
Json item_ref_property(std::string_view fr, std::string_view en) {
  return described(typed_property({"integer", "string"}), fr, en, " : indice (0..) ou nom", ": index (0..) or name");
}
Json component_path_property(std::string_view fr, std::string_view en) {
  return described(typed_property("array").items("integer"), fr, en,
                   " : chemin de composants (assemblage), vide pour une piece",
                   ": component path (assembly), empty for a part");
}
Json face_names_property(std::string_view fr, std::string_view en) {
  return described(typed_property("array").items("string"), fr, en,
                   " : noms de faces (F<n>/...), voir simulation_info / geometry",
                   ": face names (F<n>/...), see simulation_info / geometry");
}
Json vector3_property() { return typed_property("array").items("number").min_items(3).max_items(3); }
Json sketch_elements_property() {
  return typed_property("array", kSketchElementsText, kSketchElementsTextEnglish).items("object");
}
Json operation_property() {
  return typed_property("string",
                        "Combinaison avec le solide existant (defaut : join, ou new_body pour une primitive "
                        "si la piece a deja un corps)",
                        "Combination with the existing solid (default: join, or new_body for a primitive if the part "
                        "already has a body)")
      .enum_of({"join", "cut", "intersect", "new_body"});
}
Json copy_count_property(std::uint64_t least) {
  return typed_property("integer").minimum(least).maximum(doc::kMaxCopies);
}
Json positive_number_property() { return typed_property("number").exclusive_minimum(0); }
Json point2_items() { return typed_property("array").items("number").min_items(2).max_items(2); }

std::vector<ToolSpec> simulation_tool_specs() {
  std::vector<ToolSpec> out;
  out.reserve(8);
  out.push_back(entries::simulation_info_entry());
  out.push_back(entries::simulation_set_entry());
  out.push_back(entries::simulation_add_entry());
  out.push_back(entries::simulation_remove_entry());
  out.push_back(entries::simulation_run_entry());
  out.push_back(entries::simulation_results_entry());
  out.push_back(entries::simulation_report_entry());
  out.push_back(entries::simulation_export_vtu_entry());
  return out;
}

std::vector<ToolSpec> build_tool_catalog() {
  using Entry = ToolSpec (*)();
  static constexpr Entry kEntries[] = {
      entries::ping_entry,
      entries::info_entry,
      entries::new_document_entry,
      entries::open_document_entry,
      entries::save_document_entry,
      entries::undo_entry,
      entries::redo_entry,
      entries::set_active_entry,
      entries::create_part_entry,
      entries::list_features_entry,
      entries::get_feature_entry,
      entries::add_feature_entry,
      entries::update_feature_entry,
      entries::remove_feature_entry,
      entries::create_sketch_entry,
      entries::add_to_sketch_entry,
      entries::sketch_info_entry,
      entries::constrain_entry,
      entries::dimension_entry,
      entries::set_dimension_entry,
      entries::remove_constraint_entry,
      entries::move_sketch_point_entry,
      entries::delete_sketch_items_entry,
      entries::sketch_edit_entry,
      entries::import_document_entry,
      entries::extrude_entry,
      entries::revolve_entry,
      entries::primitive_entry,
      entries::fillet_entry,
      entries::chamfer_entry,
      entries::shell_entry,
      entries::import_file_entry,
      entries::set_parameter_entry,
      entries::remove_parameter_entry,
      entries::bind_entry,
      entries::geometry_entry,
      entries::mass_properties_entry,
      entries::set_material_entry,
      entries::part_properties_entry,
      entries::export_entry,
      entries::screenshot_entry,
      entries::set_view_entry,
      entries::add_drawing_view_entry,
      entries::remove_drawing_view_entry,
      entries::add_drawing_annotation_entry,
      entries::drawing_command_entry,
      entries::export_parts_csv_entry,
      entries::remove_drawing_entry,
      entries::add_drawing_dimension_entry,
      entries::sketch3d_info_entry,
      entries::constrain3d_entry,
      entries::open_workshop_entry,
      entries::close_workshop_entry,
      entries::render_image_entry,
      entries::set_appearance_entry,
      entries::material_library_entry,
      entries::update_render_entry,
      entries::new_drawing_entry,
      entries::drawing_info_entry,
      entries::get_drawing_entry,
      entries::update_drawing_entry,
      entries::export_drawing_entry,
      entries::new_assembly_entry,
      entries::assembly_info_entry,
      entries::add_component_entry,
      entries::add_mate_entry,
      entries::update_assembly_entry,
      entries::unlink_component_entry,
      entries::run_script_entry,
      entries::feature_types_entry,
      entries::get_ui_state_entry,
      entries::select_entry,
      entries::list_documents_entry,
      entries::switch_document_entry,
      entries::close_document_entry,
      entries::pattern_entry,
      entries::mirror_entry,
      entries::combine_entry,
      entries::remove_body_entry,
      entries::measure_entry,
      entries::check_interference_entry,
      entries::move_component_entry,
      entries::list_commands_entry,
      entries::run_command_entry,
      entries::close_dialog_entry,
      entries::get_history_entry,
      entries::move_feature_entry,
      entries::set_rollback_entry,
      entries::rename_entry,
      entries::remove_component_entry,
      entries::remove_mate_entry,
      entries::update_mate_entry,
      entries::insert_link_entry,
      entries::edit_in_place_entry,
      entries::finish_in_place_entry,
      entries::section_entry,
      entries::surface_analysis_entry,
      entries::export_cad_script_entry,
      entries::set_preferences_entry,
      entries::get_assembly_json_entry,
      entries::update_assembly_json_entry,
      entries::create_form_entry,
      entries::form_info_entry,
      entries::edit_form_entry,
      entries::create_sketch3d_entry,
      entries::get_part_entry,
      entries::replace_part_entry,
  };
  static_assert(std::size(kEntries) == 107);
  std::vector<ToolSpec> out;
  out.reserve(std::size(kEntries));
  for (Entry e : kEntries) out.push_back(e());
  auto simulation = simulation_tool_specs();
  out.insert(out.end(), std::make_move_iterator(simulation.begin()), std::make_move_iterator(simulation.end()));
  // The window's debugging tool is listed only while the window offers it.
  if (ui_debug_enabled()) out.push_back(entries::ui_debug_entry());
  return out;
}

bool ui_debug_enabled() { return std::getenv("VEXTREL_UI_DEBUG") != nullptr; }

bool is_catalog_tool(std::string_view name) {
  // Asked on every tool call: the names sorted once, then searched by halves.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& tool : build_tool_catalog()) out.push_back(tool.name);
    std::sort(out.begin(), out.end());
    return out;
  }();
  return std::binary_search(names.begin(), names.end(), name);
}

const ToolSpec* find_tool(const std::vector<ToolSpec>& catalog, std::string_view name) {
  for (const auto& tool : catalog)
    if (tool.name == name) return &tool;
  return nullptr;
}

}  // namespace vx::control
