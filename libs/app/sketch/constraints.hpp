#pragma once
// The sketcher's Constrain and Dimension commands: the current selection turned into geometric
// constraints or into one dimension measured from the geometry, an over-constraining dimension made a
// reference one, and the predicates the ribbon asks which choices fit the selection.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/sketch/editor.hpp"

namespace vx::app {

using ConstrainKind = RelationKind;
using DimensionKind = DimensionTool;

// What the command needs selected, in the interface language.
std::string_view constrain_requirement(ConstrainKind kind);
std::string_view dimension_label(DimensionKind kind);
std::string_view dimension_requirement(DimensionKind kind);

bool constraint_command_applies(const SketchEditor& editor, ConstrainKind kind);
std::vector<sketch::Constraint> extended_constraint_rules(const SketchEditor& editor, ConstrainKind kind);
// The selected points, then both ends of each selected line, each once.
std::vector<sketch::PointId> fix_toggle_points(const SketchEditor& editor);
// True when something was added or changed; otherwise the requirement is on the status line.
bool apply_constraint_command(SketchEditor& editor, ConstrainKind kind);

// The dimension the kind makes of the selection, with value 0; none for Reference or a misfit.
std::optional<sketch::Constraint> dimension_from_selection(const SketchEditor& editor, DimensionKind kind);
// Measures, appends and commits; (false, index) when it over-constrained and became a reference
// dimension.
std::pair<bool, std::size_t> add_dimension(SketchEditor& editor, sketch::Constraint dimension);
// Reference fits a selected driving dimension; the item selection plays no part.
bool reference_dimension_applies(const SketchEditor& editor);
bool apply_dimension_command(SketchEditor& editor, DimensionKind kind);

// A value typed into dimension `index`: a number ("," or "." decimal; degrees for angles) sets the
// value and drops the dimension's expression, which would otherwise bring the old value back at the
// next refresh; any other text is an expression of the part's parameters, kept as the dimension's text.
// A bad expression changes nothing and says why on the status line. True when the value changed.
bool commit_dimension_entry(SketchEditor& editor, std::size_t index, std::string_view text);
// Evaluates every dimension text, writes the values into their dimensions and commits.
void refresh_dimension_expressions(SketchEditor& editor);

// The constraint at `index` left the list: its text goes, the later ones move down by one.
void drop_dimension_text(SketchEditor& editor, std::size_t index);

}  // namespace vx::app
