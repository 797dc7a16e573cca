#pragma once
// The flat command list of each workspace, as the touch docks, the tool palette, the command search and
// the control tools show and run it. Lists are built anew on every call, in the interface language.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/commands/app_command.hpp"
#include "app/commands/workspace_tabs.hpp"
#include "app/sketch3d/sketch3d_hints.hpp"
#include "app/state/app_state.hpp"

namespace vx::app {

// The touch menus' sections, stored in `ToolEntry::category`.
enum class ToolGroup : std::uint8_t { Create = 0, Modify = 1, Construct = 2, Insert = 3, Inspect = 4 };

std::vector<ToolEntry> form_tool_entries();        // the Form editing mode, 56 entries
std::vector<ToolEntry> appearance_tool_entries();  // the Render tab, 6 entries
std::vector<ToolEntry> sketch_tool_entries();      // 2D sketch editing, 52 entries
std::vector<ToolEntry> sketch3d_tool_entries();    // 3D sketch editing, 26 entries
std::vector<ToolEntry> simulation_tool_entries();  // the Simulation tab, 14 entries

// The icon of a solid feature tool, and what it needs before it can start (French, English); the
// lists and the ribbon share them.
std::string_view feature_tool_icon(doc::FeatureTool tool);
std::pair<std::string_view, std::string_view> feature_tool_hint(doc::FeatureTool tool);
// The same for a surface tool.
std::string_view surface_op_icon(doc::SurfaceTool tool);
std::pair<std::string_view, std::string_view> surface_op_hint(doc::SurfaceTool tool);

// The per-tool texts that the lists and the ribbon share: names in the language of the moment, hints as
// (French, English), icons with the second layer painted over them (empty when none). The sketch
// and Form tools' names are their editors' own (`sketch_tool_name`, `form_tool_name`).
std::pair<std::string_view, std::string_view> sketch_tool_icon(Sketch2dTool tool);
std::string_view sketch3d_tool_icon(doc::Sketch3dTool tool);
std::string_view sketch3d_tool_name(doc::Sketch3dTool tool);

// A constraint or dimension kind's glyph: its two layers, its name and what it must be given.
struct GlyphText {
  std::string_view icon, overlay;
  std::pair<std::string_view, std::string_view> title, needs;
};
GlyphText relation_glyph(RelationKind kind);
GlyphText dimension_glyph(DimensionTool kind);

// The primitives that the Primitive commands make, with their default dimensions and names (French,
// English).
struct NamedPrimitive {
  doc::Primitive shape;
  std::string_view fr, en;
};
std::vector<NamedPrimitive> default_primitives();

// The active part holds a sketch feature.
bool active_part_has_sketch(const AppState& app);
// The selection designates a place to sketch on: a face of the view, a construction plane of the tree,
// or the base plane chosen for the next sketch.
bool sketch_plane_selected(const AppState& app);

ToolEntry with_short_label(ToolEntry entry, std::string text);

// The commands `tab` offers in the current mode and tabs; none when that workspace does not fit them
// (the drawing workspace has no list). The solid, surface and inspect lists of a part and the assembly
// list are built here from the selection and the history; the others are the builders above.
std::optional<std::vector<ToolEntry>> workspace_commands(const AppState& app, WorkspaceTab tab);

// Everything a list reads: the tab, the modes, the language and the inputs of its entries' enabled
// states (the solid list's: a sketch in the part, a place to sketch on; the assembly's: an assembly
// open, a component chosen, its own part, an in-place edit, a linked component). Equal inputs give equal
// lists, so that a caller may keep a list while they stay.
struct CommandListInputs {
  WorkspaceTab tab = WorkspaceTab::Solid;
  EditMode mode = EditMode::Part;
  bool render = false, simulation = false, english = false;
  std::array<bool, 5> flags{};
  bool operator==(const CommandListInputs&) const = default;
};
CommandListInputs command_list_inputs(const AppState& app, WorkspaceTab tab);
// The list of those inputs, built in their language (the interface's of the moment).
std::optional<std::vector<ToolEntry>> workspace_commands(const CommandListInputs& inputs);

}  // namespace vx::app
