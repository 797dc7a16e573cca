#pragma once
// Selection details without drawing: the names of sketch items and constraints as every list shows
// them, what the selection block reads for the current selection (title, property rows, the sections
// that edit one text, conic or ellipse), the exploding of a text into lines and splines, and the edits
// of the spline options block.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/sketch/editor.hpp"

namespace vx::app {

// "Origine" / "Origin" for the origin, else "P{n}" counting the points that are neither the origin nor
// an axis end.
std::string point_label(const SketchEditor& editor, std::uint64_t point);
// P…, the axes or L…, C…, A…, S…, E…, K…, T… by kind.
std::string item_label(const SketchEditor& editor, SketchItem item);
// The kind's name with the labels of the items it names: "Horizontal (L2)".
std::string constraint_title(const SketchEditor& editor, std::uint64_t constraint);
// The same for a constraint of the reference list.
std::string constraint_title(const SketchEditor& editor, const sketch::Constraint& constraint);

struct DetailRow {
  std::string label;
  std::string value;
  bool operator==(const DetailRow&) const = default;
};

// What the selection block shows this frame.
struct SelectionSummary {
  bool spline_hint = false;   // a spline or one of its points is selected
  bool nothing = false;       // no entity and no constraint: "Nothing selected" alone
  std::string title;
  std::vector<DetailRow> rows;
  std::string names;          // several entities: their labels in pick order
  // The editing sections: the one text, conic or ellipse of its kind in the selection.
  std::optional<std::uint64_t> text, conic, ellipse;
  bool deletable = false;     // the Delete button: any entity is selected
  bool operator==(const SelectionSummary&) const = default;
};
SelectionSummary selection_summary(const SketchEditor& editor);

// "ellipse", "parabole" / "parabola" or "hyperbole" / "hyperbola" for a conic's rho.
std::string conic_type_text(double rho);
// The ellipse section's two radii, trimmed: distance centre to major point, and `minor`.
std::pair<std::string, std::string> ellipse_radii_texts(const SketchEditor& editor, std::uint64_t ellipse);

// The text section's fields write a whole text record, the conic section its rho; the change commits.
// While the field still holds the keyboard (typing) or a drag goes on, its frames gather into one step, which the
// constraints panel's request pass records once no field is held.
void apply_text_record(SketchEditor& editor, std::uint64_t text, const sketch::Text& record, bool field_active);
void apply_conic_rho(SketchEditor& editor, std::uint64_t conic, double rho, bool field_active = false);

// The spline hint of the selection block, in the interface language.
std::string_view spline_hint_text();

// Replaces the text by its outline as lines and degree 2 or 3 control splines, end points shared where
// they meet; clears the selection and commits.
void explode_text(SketchEditor& editor, std::uint64_t text);

// What the spline options block edits this frame.
struct SplinePanelRequests {
  std::optional<bool> control = std::nullopt;        // the selected spline's kind, or the spline tool
  std::optional<std::uint64_t> degree = std::nullopt;  // the spline's, or the ControlSpline tool's
  std::optional<bool> closed = std::nullopt;
  bool handles_everywhere = false;
  bool remove_handles = false;
  bool operator==(const SplinePanelRequests&) const = default;
};

// The spline the block edits: one spline selected alone under the Select tool; none shows the tool form.
std::optional<std::uint64_t> spline_panel_target(const SketchEditor& editor);
// Whether the spline options block is shown at all: a spline to edit, or a spline tool active.
bool spline_panel_shown(const SketchEditor& editor);
// Whether the tangent handle block is shown: an open, interpolated spline of at least two points.
bool spline_handles_editable(const sketch::Sketch& sketch, std::uint64_t spline);
bool spline_has_handles(const sketch::Sketch& sketch, std::uint64_t spline);

// Applies the frame's requests; an edited spline commits once.
void apply_spline_panel_requests(SketchEditor& editor, const SplinePanelRequests& requests);

}  // namespace vx::app
