#pragma once
// What the sketcher's constraints panel does without drawing: the requests its rows make in a frame
// applied to the working sketch (each change one undo step; a value dragged or typed over many frames one
// step for the whole edit), the angle shown and stored in degrees, and the diagnostics texts.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/sketch/editor.hpp"

namespace vx::app {

struct ConstraintPanelRequests {
  std::optional<std::uint64_t> row_click = std::nullopt;
  // (constraint, new expression; none removes it)
  std::optional<std::pair<std::uint64_t, std::optional<std::string>>> expression = std::nullopt;
  std::optional<std::uint64_t> remove = std::nullopt;
  std::optional<std::pair<std::uint64_t, double>> value = std::nullopt;  // in display units (degrees for angles)
  std::optional<std::uint64_t> make_reference = std::nullopt;
  std::optional<std::uint64_t> make_driving = std::nullopt;      // a driven index
  std::optional<std::uint64_t> remove_reference = std::nullopt;  // a driven index
  // The value or expression field is still being edited (dragged, typed): its changes gather into one
  // step, recorded when a frame comes without it.
  bool field_active = false;
};

void apply_constraint_panel_requests(SketchEditor& editor, const ConstraintPanelRequests& requests);

// The stored value of an angle dimension that shows `degrees`, kept on the side of the current value.
double angle_value_from_degrees(const sketch::Sketch& sketch, const sketch::Constraint& angle, double degrees);

// The Diagnostics callout (text and callout kind: 2 success, 3 warning, 4 error) and the entity counts
// row ("3 points · 4 lines", "none").
std::pair<std::string, int> diagnostics_callout(const sketch::SolveReport& report);
std::string entity_counts_text(const sketch::Sketch& sketch);

}  // namespace vx::app
