#pragma once
// The Form tools that make new geometry: the primitives and the single square face placed on the work
// plane at the centre, and the cages built from the reference sketches. A created cage joins the edited
// cage as a new body in one undo step, with its faces selected.
#include <optional>
#include <string>
#include <variant>

#include "app/state/form_state.hpp"

namespace vx::app {

// Rotated from the builders' Z-up frame onto the work plane (XY keeps Z, XZ turns Z onto Y, YZ onto X),
// then moved to the centre.
Cage place_created_cage(const FormEditState& state, Cage cage);
// A cage without faces: "Rien a creer" as a warning, nothing else changes.
void add_created_cage(FormEditState& state, const Cage& created);
// The primitive of Box .. Quadball from the tool parameters, about the origin; none for other tools.
std::optional<Cage> primitive_for_tool(const FormEditState& state, FormTool tool);

// A missing sketch is a message; a sketch without polylines gives nothing for Sweep and Loft.
using SketchCage = std::variant<std::monostate, Cage, std::string>;
SketchCage cage_from_sketches(const FormEditState& state, FormTool tool);

}  // namespace vx::app
