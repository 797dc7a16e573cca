/*
 * Turns tool names into ToolName values and back, using one table of texts indexed by the
 * enumerator's value. A lookup by text switches on the length of the name first, then compares it
 * with the few tools whose texts have that length, so most of the table is not touched. The lists
 * under each length hold enumerators and not texts, so the spelling of a name is kept in one
 * place. A new tool therefore needs its text in the table, at the position of its enumerator, and
 * its enumerator in the list for that text's length.
 */
#include "tools/tool_names.hpp"

#include <array>

namespace vx::tools {
namespace {

// The position in this table is the enumerator's numeric value, so the order must follow ToolName
// exactly: "undo" is the sixth text, so ToolName::Undo has to be 5. Swapping two entries still
// compiles but makes both conversions answer with the wrong tool. Too many texts for
// kToolNameCount fail to compile, while too few leave empty texts at the end without an error.
constexpr std::array<std::string_view, kToolNameCount> kNames = {
    "ping",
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
    "simulation_export_vtu",
};

// Compares the name with the table text of each candidate and returns the first that is equal, or
// nullopt. The array is taken by reference so that N is deduced from the list, and a list can grow
// without a count to update.
template <std::size_t N>
std::optional<ToolName> among(std::string_view name, const ToolName (&candidates)[N]) {
  // The comparison is exact, including case: "Ping" has the right length for the first list but
  // matches nothing in it.
  for (ToolName t : candidates)
    if (kNames[static_cast<std::size_t>(t)] == name) return t;
  return std::nullopt;
}

}  // namespace

// The length picks the list, and the comparison in among decides. For "undo" the size is 4, so
// five texts are compared and the third, T::Undo, matches; "abcd" goes through the same five and
// gives nullopt. An enumerator filed under the wrong length can never be found, although
// tool_name_text still gives its text.
std::optional<ToolName> find_tool_name(std::string_view name) {
  using T = ToolName;
  switch (name.size()) {
    case 4: {
      static constexpr T names[] = {T::Ping, T::Info, T::Undo, T::Redo, T::Bind};
      return among(name, names);
    }
    case 5: {
      static constexpr T names[] = {T::Shell};
      return among(name, names);
    }
    case 6: {
      static constexpr T names[] = {T::Fillet, T::Export, T::Select, T::Mirror, T::Rename};
      return among(name, names);
    }
    case 7: {
      static constexpr T names[] = {T::Extrude, T::Revolve, T::Chamfer, T::Pattern, T::Combine, T::Measure, T::Section};
      return among(name, names);
    }
    case 8: {
      static constexpr T names[] = {T::Geometry, T::SetView, T::AddMate, T::GetPart};
      return among(name, names);
    }
    case 9: {
      static constexpr T names[] = {T::Constrain, T::Dimension, T::Primitive, T::FormInfo, T::EditForm};
      return among(name, names);
    }
    case 10: {
      static constexpr T names[] = {T::SetActive, T::Screenshot, T::RunScript};
      return among(name, names);
    }
    case 11: {
      // Eleven characters is the most crowded length, with sixteen candidates, so this is the
      // longest search a name can cause.
      static constexpr T names[] = {T::CreatePart, T::GetFeature, T::AddFeature,  T::SketchInfo,
                                    T::SketchEdit, T::ImportFile, T::Constrain3d, T::NewDrawing,
                                    T::GetDrawing, T::RemoveBody, T::RunCommand,  T::GetHistory,
                                    T::RemoveMate, T::UpdateMate, T::InsertLink,  T::CreateForm};
      return among(name, names);
    }
    case 12: {
      static constexpr T names[] = {T::NewDocument, T::SetMaterial, T::RenderImage, T::DrawingInfo, T::NewAssembly,
                                    T::GetUiState,  T::CloseDialog, T::MoveFeature, T::SetRollback, T::ReplacePart};
      return among(name, names);
    }
    case 13: {
      // Digits and underscores count towards the length: "sketch3d_info" has 13 characters and
      // belongs here, while "sketch_info" has 11.
      static constexpr T names[] = {T::OpenDocument, T::SaveDocument, T::ListFeatures, T::CreateSketch, T::AddToSketch,
                                    T::SetDimension, T::SetParameter, T::Sketch3dInfo, T::OpenWorkshop, T::UpdateRender,
                                    T::AssemblyInfo, T::AddComponent, T::FeatureTypes, T::ListCommands, T::EditInPlace};
      return among(name, names);
    }
    case 14: {
      static constexpr T names[] = {T::UpdateFeature, T::RemoveFeature, T::RemoveDrawing, T::CloseWorkshop,
                                    T::SetAppearance, T::UpdateDrawing, T::ExportDrawing, T::ListDocuments,
                                    T::CloseDocument, T::MoveComponent, T::SimulationSet, T::SimulationAdd,
                                    T::SimulationRun};
      return among(name, names);
    }
    case 15: {
      static constexpr T names[] = {T::ImportDocument, T::MassProperties, T::PartProperties, T::DrawingCommand,
                                    T::UpdateAssembly, T::SwitchDocument, T::FinishInPlace,  T::SetPreferences,
                                    T::CreateSketch3d, T::SimulationInfo};
      return among(name, names);
    }
    case 16: {
      static constexpr T names[] = {T::RemoveParameter, T::AddDrawingView,  T::ExportPartsCsv, T::MaterialLibrary,
                                    T::UnlinkComponent, T::RemoveComponent, T::SurfaceAnalysis};
      return among(name, names);
    }
    case 17: {
      static constexpr T names[] = {T::RemoveConstraint, T::MoveSketchPoint,  T::ExportCadScript,
                                    T::GetAssemblyJson,  T::SimulationRemove, T::SimulationReport};
      return among(name, names);
    }
    case 18: {
      static constexpr T names[] = {T::CheckInterference, T::SimulationResults};
      return among(name, names);
    }
    case 19: {
      static constexpr T names[] = {T::DeleteSketchItems, T::RemoveDrawingView};
      return among(name, names);
    }
    case 20: {
      static constexpr T names[] = {T::UpdateAssemblyJson};
      return among(name, names);
    }
    case 21: {
      static constexpr T names[] = {T::AddDrawingDimension, T::SimulationExportVtu};
      return among(name, names);
    }
    case 22: {
      static constexpr T names[] = {T::AddDrawingAnnotation};
      return among(name, names);
    }
    // Lengths that no tool has, zero included, are refused without reading the table.
    default: return std::nullopt;
  }
}

// The value is used as an index without a range check, so it must be a real enumerator, not an
// arbitrary number cast to ToolName. The view returned points at a string literal and stays valid
// for the whole run of the program.
std::string_view tool_name_text(ToolName tool) { return kNames[static_cast<std::size_t>(tool)]; }

}  // namespace vx::tools
