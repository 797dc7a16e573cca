#pragma once
// The sections of the inspect pane after the section and analysis: the selected body's block (its title,
// sizes, deletion, the part's colour and material) or a hint to select a feature, the part's physical properties
// (material and mass, volume, area, box, centre, inertia), the measures of the faces and edges picked
// in the view and the measure tool's report.
#include <cstdint>
#include <string_view>

#include "doc-model/records/part_records.hpp"
#include "pennox/core/ui.hpp"

namespace vx::app {
struct AppState;
}

namespace vx::gui::interaction {

// The icon "shapes" in the accent colour, then the part's name, a middle dot and the body label.
void body_header_row(pennox::Ui& ui, std::string_view part_name, std::string_view body_label);

// What a colour row did this frame.
enum class ColorChange : std::uint8_t { None, NewStep, Merge };
// "Couleur" / "Color", ticked while `enabled`; then the toolkit's colour button ("part-color-value", its
// editor's fields "part-color-value-r", ...). Ticking or unticking asks a new step, a colour change a
// merged one.
ColorChange body_color_row(pennox::Ui& ui, bool& enabled, doc::Color& color);

// While a body is the selection and the model is built: "Corps" / "Body", the title, the bodies' sizes
// (the selected one's alone when it is set), "Supprimer le corps" / "Delete body", the part's colour and
// its material. True when shown.
bool body_section(app::AppState& app, pennox::Ui& ui);

// The hint, unless a feature is selected.
void feature_hint_section(const app::AppState& app, pennox::Ui& ui);
// The material rows close it when no body group shows them.
void physical_properties_section(app::AppState& app, pennox::Ui& ui);
void selection_section(const app::AppState& app, pennox::Ui& ui);
// "Mesure" / "Measure": the frame of the coordinates ("part-measure-frame") and the report's rows and
// note, or how to measure.
void measure_section(app::AppState& app, pennox::Ui& ui);

}  // namespace vx::gui::interaction
