/*
 * Declares the functions behind the tool calls: a handler reads its arguments, works on the
 * application state and returns a ToolResult, either a Json answer or an error text. A changing
 * handler such as move_feature_tool asks for a rebuild and then calls change_report, which waits
 * for it or, within a LaterReportScope, leaves the report to the scope's owner. Work that must
 * follow a document job goes through after_document_job, which can be put off in the same way.
 * Handlers declared without an arguments object have the state as their one input.
 */
#pragma once
// The tool handlers built so far, each on the application state and the checked arguments object.
#include <cstddef>
#include <span>

#include "tools/handler_support.hpp"

namespace vx::app {
// The forward declaration is enough for a span parameter in a declaration; code that builds or
// walks the span needs the full type.
struct OpenDocument;
}

namespace vx::tools {

// Named here through pointers alone, so a source that includes this header does not need the
// definition of the graphics handles.
class GraphicsHandles;

// Feature history.
ToolResult list_features_tool(app::AppState& app, const Json& args);
ToolResult get_feature_tool(app::AppState& app, const Json& args);
// add_new_feature is the shared way to insert a feature: it refuses a blank name, closes an open
// edit and picks a unique default name when none is given.
ToolResult add_feature_tool(app::AppState& app, const Json& args);
ToolResult update_feature_tool(app::AppState& app, const Json& args);
ToolResult remove_feature_tool(app::AppState& app, const Json& args);

// `limit` is handed to the journal's snapshot and is 50 unless an unsigned integer is given. The
// answer holds the labels of done and undone steps, the journal's revision and the rollback
// position.
ToolResult get_history_tool(app::AppState& app, const Json& args);
// Needs `id` and a destination. `index` is looked at first, then `before`, then `after`, and the
// first one present decides even when it turns out to be unusable. The answer's `index` is the
// place the feature has after the move.
ToolResult move_feature_tool(app::AppState& app, const Json& args);
// `index` is optional: without it, or at the feature count and beyond, the marker is asked to go
// to the end. A value that is not an unsigned integer is refused before anything changes.
ToolResult set_rollback_tool(app::AppState& app, const Json& args);
// The feature kind catalogue, built once per process in a scratch state of its own.
ToolResult feature_types_tool(const Json& args);

// Parameters and bindings.
ToolResult set_parameter_tool(app::AppState& app, const Json& args);
// apply_parameter_list takes the whole list of a scope, so a handler that sets or drops one
// parameter has to pass the others along with it.
ToolResult remove_parameter_tool(app::AppState& app, const Json& args);
// bound_expression_lookup works on a copy of the bindings, so a look-up made before a binding
// changes goes on giving the old expression.
ToolResult bind_tool(app::AppState& app, const Json& args);

// Sketches.
ToolResult create_sketch_tool(app::AppState& app, const Json& args);
ToolResult add_to_sketch_tool(app::AppState& app, const Json& args);
ToolResult constrain_tool(app::AppState& app, const Json& args);
ToolResult dimension_tool(app::AppState& app, const Json& args);
ToolResult set_dimension_tool(app::AppState& app, const Json& args);
ToolResult remove_constraint_tool(app::AppState& app, const Json& args);
// evaluated_sketch_frame has no frame to give before the first evaluation, so an answer that uses
// it needs a case for none.
ToolResult sketch_info_tool(app::AppState& app, const Json& args);
ToolResult move_sketch_point_tool(app::AppState& app, const Json& args);
ToolResult delete_sketch_items_tool(app::AppState& app, const Json& args);
ToolResult sketch_edit_tool(app::AppState& app, const Json& args);

// Features made from arguments.
ToolResult extrude_tool(app::AppState& app, const Json& args);
ToolResult revolve_tool(app::AppState& app, const Json& args);
ToolResult primitive_tool(app::AppState& app, const Json& args);
// The choice between the two operations is a parameter and not a key of `args`, so it is the
// caller that makes it.
ToolResult fillet_chamfer_tool(app::AppState& app, const Json& args, bool chamfer);

// Bodies.
ToolResult shell_tool(app::AppState& app, const Json& args);
ToolResult mirror_tool(app::AppState& app, const Json& args);
ToolResult combine_tool(app::AppState& app, const Json& args);
ToolResult pattern_tool(app::AppState& app, const Json& args);
ToolResult remove_body_tool(app::AppState& app, const Json& args);
ToolResult measure_tool(app::AppState& app, const Json& args);
ToolResult mass_properties_tool(app::AppState& app);
// The mass_properties answer of the active part, whatever the workspace.
ToolResult part_mass_properties(app::AppState& app);

// Part data.
ToolResult geometry_tool(app::AppState& app, const Json& args);
ToolResult get_part_tool(app::AppState& app, const Json& args);
ToolResult set_material_tool(app::AppState& app, const Json& args);
ToolResult replace_part_tool(app::AppState& app, const Json& args);
ToolResult part_properties_tool(app::AppState& app, const Json& args);

// Assemblies.
ToolResult assembly_info_tool(app::AppState& app, const Json& args);
ToolResult add_component_tool(app::AppState& app, const Json& args);
ToolResult add_mate_tool(app::AppState& app, const Json& args);
ToolResult move_component_tool(app::AppState& app, const Json& args);
ToolResult remove_component_tool(app::AppState& app, const Json& args);
ToolResult remove_mate_tool(app::AppState& app, const Json& args);
ToolResult update_mate_tool(app::AppState& app, const Json& args);
ToolResult update_assembly_tool(app::AppState& app);
ToolResult unlink_component_tool(app::AppState& app, const Json& args);
ToolResult insert_link_tool(app::AppState& app, const Json& args);
ToolResult check_interference_tool(app::AppState& app, const Json& args);
ToolResult get_assembly_json_tool(app::AppState& app, const Json& args);
ToolResult update_assembly_json_tool(app::AppState& app, const Json& args);
ToolResult edit_in_place_tool(app::AppState& app, const Json& args);
// Takes no arguments: which edit to finish has to come from the state.
ToolResult finish_in_place_tool(app::AppState& app);

// Files.
ToolResult export_tool(app::AppState& app, const Json& args);
ToolResult save_document_tool(app::AppState& app, const Json& args);
// The `finish` given to after_document_job can run after the handler has returned. It must
// therefore hold copies of what it needs from `args`, since a captured reference would dangle by
// then.
ToolResult import_file_tool(app::AppState& app, const Json& args);
ToolResult import_document_tool(app::AppState& app, const Json& args);
ToolResult open_document_tool(app::AppState& app, const Json& args);
ToolResult switch_document_tool(app::AppState& app, const Json& args);
ToolResult close_document_tool(app::AppState& app, const Json& args);
ToolResult new_document_tool(app::AppState& app);
ToolResult rename_tool(app::AppState& app, const Json& args);
ToolResult export_cad_script_tool(app::AppState& app, const Json& args);

// The document.
ToolResult ping_tool(app::AppState& app);
ToolResult info_tool(app::AppState& app);
ToolResult list_documents_tool(app::AppState& app);
// {index, name, path, modified, shown: false} per document of a background tab.
Json background_document_rows(std::span<const app::OpenDocument> documents);
ToolResult create_part_tool(app::AppState& app, const Json& args);
ToolResult new_assembly_tool(app::AppState& app, const Json& args);
ToolResult set_active_tool(app::AppState& app, const Json& args);
ToolResult set_preferences_tool(app::AppState& app, const Json& args);
// One handler for both directions; the caller passes true for undo and false for redo.
ToolResult undo_redo_tool(app::AppState& app, const Json& args, bool undo);

// Workspaces: 3D sketches, the view, the section and analysis, the UI state, the render scene.
ToolResult create_sketch3d_tool(app::AppState& app, const Json& args);
ToolResult sketch3d_info_tool(app::AppState& app, const Json& args);
ToolResult constrain3d_tool(app::AppState& app, const Json& args);
ToolResult set_view_tool(app::AppState& app, const Json& args);
// The graphics handles come as a separate parameter, beside the state; run_script_tool takes them
// too, so that a statement in a script can be given the same ones.
ToolResult screenshot_tool(app::AppState& app, const Json& args, GraphicsHandles* graphics);
ToolResult section_tool(app::AppState& app, const Json& args);
ToolResult surface_analysis_tool(app::AppState& app, const Json& args);
ToolResult get_ui_state_tool(app::AppState& app);
ToolResult select_tool(app::AppState& app, const Json& args);
ToolResult close_dialog_tool(app::AppState& app, const Json& args);
ToolResult open_workshop_tool(app::AppState& app, const Json& args);
ToolResult close_workshop_tool(app::AppState& app, const Json& args);
ToolResult update_render_tool(app::AppState& app, const Json& args);
// Form features.
ToolResult create_form_tool(app::AppState& app, const Json& args);
ToolResult form_info_tool(app::AppState& app, const Json& args);
ToolResult edit_form_tool(app::AppState& app, const Json& args);
ToolResult set_appearance_tool(app::AppState& app, const Json& args);
ToolResult render_image_tool(app::AppState& app, const Json& args);
ToolResult material_library_tool(app::AppState& app, const Json& args);

// A whole control script, each statement through the dispatcher with the same graphics handles.
ToolResult run_script_tool(app::AppState& app, const Json& args, GraphicsHandles* graphics);

// The window's commands by name.
ToolResult list_commands_tool(app::AppState& app, const Json& args);
ToolResult run_command_tool(app::AppState& app, const Json& args);

// Drawings.
ToolResult new_drawing_tool(app::AppState& app, const Json& args);
ToolResult drawing_info_tool(app::AppState& app, const Json& args);
ToolResult get_drawing_tool(app::AppState& app, const Json& args);
ToolResult update_drawing_tool(app::AppState& app, const Json& args);
ToolResult remove_drawing_tool(app::AppState& app, const Json& args);
ToolResult export_drawing_tool(app::AppState& app, const Json& args);
ToolResult add_drawing_view_tool(app::AppState& app, const Json& args);
// remove_view_result does the shared removal: views that derive from the one removed go with it,
// and an unknown id gives an error text.
ToolResult remove_drawing_view_tool(app::AppState& app, const Json& args);
ToolResult add_drawing_dimension_tool(app::AppState& app, const Json& args);
ToolResult add_drawing_annotation_tool(app::AppState& app, const Json& args);
ToolResult drawing_command_tool(app::AppState& app, const Json& args);
ToolResult export_parts_csv_tool(app::AppState& app, const Json& args);

// The simulation tools: the study shown, its computations, results, report and VTU file.
ToolResult simulation_info_tool(app::AppState& app);
ToolResult simulation_set_tool(app::AppState& app, const Json& args);
// arg_study_item_name names a study item: a text `name` is taken as it stands, and with another
// value or none the item gets the study's first free name for a base.
ToolResult simulation_add_tool(app::AppState& app, const Json& args);
ToolResult simulation_remove_tool(app::AppState& app, const Json& args);
ToolResult simulation_run_tool(app::AppState& app, const Json& args);
ToolResult simulation_results_tool(app::AppState& app, const Json& args);
// Takes the graphics handles as screenshot_tool does, unlike the other simulation handlers.
ToolResult simulation_report_tool(app::AppState& app, const Json& args, GraphicsHandles* graphics);
ToolResult simulation_export_vtu_tool(app::AppState& app, const Json& args);

}  // namespace vx::tools
