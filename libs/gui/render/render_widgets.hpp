#pragma once
// The small widgets the Render workspace's panels share: the labelled slider (linear or logarithmic),
// the colour row with its red, green and blue fields, the information callout, the spinner row, the
// collapsing section and the selectable row.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "doc-model/records/appearance_records.hpp"
#include "pennox/core/ui.hpp"

namespace vx::gui::render_ui {

// A row band of `height` at the region's cursor: its items centred across it.
pennox::Ui row_in(pennox::Ui& ui, float height);

// The value's position along a slider of [lo, hi], 0 to 1; logarithmic sliders measure from 1e-6 at least.
float slider_fraction(float value, float lo, float hi, bool logarithmic);
float slider_value(float fraction, float lo, float hi, bool logarithmic);

// A label line, then the shared slider (`widgets::slider`, registered under the label) over [lo, hi] with
// the number and the suffix above its right end. True when a drag changed the value. A disabled slider is
// faded and does not move.
bool labelled_slider(pennox::Ui& ui, std::string_view label, float& value, float lo, float hi, std::string_view suffix,
                     bool logarithmic, bool enabled = true);

// "Couleur" / "Color" (or `label`) and the toolkit's colour button (`widgets::colour_button`, registered
// under `id`); a click shows or hides its red, green and blue drag fields (0 to 255), "<id>-r", "<id>-g",
// "<id>-b". True when a field changed the colour.
bool colour_row(pennox::Ui& ui, std::string_view id, std::string_view label, doc::Rgb& colour);

// "Passes" and a drag field for the pass count, 1 to 20000 ("render-passes"). True when it changed.
bool render_passes_row(pennox::Ui& ui, std::uint32_t& passes);
// Width "×" height in two drag fields, 16 to 4000 px each ("render-width", "render-height"). True when
// either changed.
bool render_size_row(pennox::Ui& ui, std::uint32_t& width, std::uint32_t& height);

// The text column of an own-appearance row: the name in the text colour over the finish's name at 11
// points in the muted colour.
void appearance_list_text(pennox::Ui& ui, std::string_view name, doc::Finish finish);
// The text column of a row that shows which appearance an item uses: the item's name in the text colour
// over "<finish> · <appearance>" at 11 points in the muted colour, each registered as a "label".
void body_appearance_text(pennox::Ui& ui, std::string_view item, std::string_view appearance, doc::Finish finish);
// The "x" that takes an override away, saying "Retirer" / "Remove" under the pointer; registered as
// "override-remove" under `key`. True when clicked.
bool override_remove_button(pennox::Ui& ui, std::string_view key);

// A framed hint text, wrapped to the width.
void callout(pennox::Ui& ui, std::string_view text);
// A turning mark and the text.
void spinner_row(pennox::Ui& ui, std::string_view text);
// A text wrapped to the width in the colour.
void wrapped_text(pennox::Ui& ui, std::string_view text, pennox::Color colour, float size = 0.0f);

// A header that opens and closes on a click, its state kept under `id`; `open_now` forces it open this
// frame. True while open.
bool collapsing(pennox::Ui& ui, std::string_view id, std::string_view title, bool open_now);
// A row of text as wide as the region that highlights under the pointer; registered as "selectable".
pennox::Response selectable(pennox::Ui& ui, std::string_view text, bool selected);
// The height of a selectable row.
float selectable_height(const pennox::Ui& ui);
// A selectable row over a rectangle already taken from the layout; `id` 0 is made from the text.
pennox::Response selectable_at(pennox::Ui& ui, pennox::Rect r, std::string_view text, bool selected, pennox::Id id = 0);

}  // namespace vx::gui::render_ui
