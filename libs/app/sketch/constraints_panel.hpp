#pragma once
// What the sketcher's constraints panel does without drawing: the requests its rows make in a frame
// applied to the working sketch (each change one undo step; a value dragged or typed over many frames one
// step for the whole edit), the angle shown and stored in degrees, and the diagnostics texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The glyph key of a constraint kind (its variant index): the icon layers "g/<key>-a" and "g/<key>-b".
std::string_view constraint_glyph(std::size_t kind);

// How a constraint row is drawn, from the last solve and the selection: conflicting, then selected (or
// touching the selected entities), then redundant, then the rest.
enum class RowColour : std::uint8_t { SecondText, Accent, Warning, Danger, Orange };
struct ConstraintRowLook {
  RowColour label = RowColour::SecondText;
  RowColour glyph = RowColour::Accent;
  bool emphasised = false;
  std::string tooltip;  // "Conflicting", "Redundant" or the constraint's title
};
ConstraintRowLook constraint_row_look(const SketchEditor& editor, std::size_t index);

inline constexpr float kConstraintRowHeight = 24.0f;
// A row from `top` is drawn unless it lies more than a row's height beyond the visible band; the
// others only keep their place.
bool constraint_row_drawn(float top, float view_top, float view_bottom);

// The rows under the diagnostics callout (label, value), counts and residual; empty before a solve.
std::vector<std::pair<std::string, std::string>> diagnostics_rows(const SketchEditor& editor);
// A residual in exponent form with `decimals` decimals and the exponent without padding: "1.2e-9" at
// one, as the sketch panel writes it, "1.50e-9" at two, as the assembly inspector does.
std::string residual_text(double residual, int decimals);
// The titles of the listed constraints, joined by ", ".
std::string constraint_titles(const SketchEditor& editor, const std::vector<std::size_t>& indices);

}  // namespace vx::app
