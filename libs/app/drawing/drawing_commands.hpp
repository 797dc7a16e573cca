#pragma once
// The commands that make and reshape drawings, and the one store of every drawing edit: an edited copy
// of the shown drawing becomes one undo step (a continuing gesture merges into its first step).
#include <cstdint>
#include <optional>
#include <string>

#include "doc-model/records/drawing_records.hpp"

namespace vx::app {

struct AppState;

// The shown drawing and sheet, or null.
const doc::Drawing* shown_drawing(const AppState& app);
const doc::Sheet* shown_sheet(const AppState& app);

// False, with the refusal as a Critical status message, when the document refused the step.
bool commit_drawing_change(AppState& app, doc::Drawing drawing, std::string label, bool merge);

// A drawing of the shown assembly, of the shown drawing's source, or else of the active part, with the
// four standard views to be laid out once projected; shown at once.
void new_drawing(AppState& app);
void activate_drawing(AppState& app, std::uint64_t index);
void delete_drawing(AppState& app, std::uint64_t index);
void add_sheet(AppState& app);
// The first sheet stays: index 0 and indices past the end do nothing.
void delete_sheet(AppState& app, std::uint64_t index);
void add_standard_views(AppState& app);
// The sheet's parts list, its top left corner at `at` (sheet millimetres), or by default against the right
// margin just above the title block; a sheet that has one already has it selected instead.
void add_parts_list(AppState& app, std::optional<doc::Vec2> at = std::nullopt);
// Item numbers in reading order of the balloons, then the others; the parts list is added when missing.
void renumber_parts_list(AppState& app);
// A balloon for each part of the view that has none; false when every part had one already.
bool add_automatic_balloons(AppState& app, std::uint32_t view);

}  // namespace vx::app
