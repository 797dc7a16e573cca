#pragma once
// The sketcher's tools by name: their French/English names and hints, choosing one (status line,
// family memory), and the sketch commands of the application's command set as they act on the editor.
#include <string_view>

#include "app/sketch/editor.hpp"

namespace vx::app {

// In the interface language at each call.
std::string_view sketch_tool_name(SketchTool tool);
std::string_view sketch_tool_hint(SketchTool tool);
// The active tool's name; Polygon and Slot name their kind ("Edge polygon", "Overall slot", ...).
std::string_view sketch_tool_display_name(const SketchEditor& editor);
// The names of the slot and polygon kinds by their codes, as the ribbon's and the palette's choices
// list them; an unknown code reads as the center-to-center slot and as the edge polygon.
std::string_view slot_kind_label(std::uint8_t code);
std::string_view polygon_kind_label(std::uint8_t code);

// The family a tool belongs to (0 lines, 1 rectangles, 2 circles, 3 arcs), none for the others.
std::optional<std::size_t> sketch_tool_family(SketchTool tool);

// Makes the tool active: "{name} : {hint}" (Select: its name alone) with kind Neutral, and the tool
// remembered as its family's member.
void set_sketch_tool(SketchEditor& editor, SketchTool tool);

// Esc: a spline being drawn is finished (dropped under two points), the tool's other gathered input
// dropped, and Select chosen; on Select it clears the selection.
void cancel_sketch_tool(SketchEditor& editor);

// The per-frame housekeeping: a tool other than last frame's starts without gathered input (a spline
// being drawn is finished open, one point alone dropped), and snap records of nothing pending go.
void note_tool_change(SketchEditor& editor);

// "Axe X" / "X axis", "Axe Y" / "Y axis", else "L{n}" numbering the lines that are not axes.
std::string line_label(const sketch::Sketch& sketch, std::uint64_t line);

}  // namespace vx::app
