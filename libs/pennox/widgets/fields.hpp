#pragma once
// The input widgets: one-line and multi-line text, numbers, the check box and the drop-down list, each
// registered under its id ("text-field", "number-field", "check-box", "drop-down"). Text editing is
// ImGui's own; the right-click menu is in popup.hpp.
#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/popup.hpp"

namespace vx::widgets {

struct FieldResponse : Response {
  bool changed = false;    // the text or value differs from the one passed in
  bool entered = false;    // Enter pressed in it
  bool active = false;     // holds the keyboard focus after this frame
  bool committed = false;  // the focus left (or Enter) after an edit since it was taken; not on Escape
  bool cancelled = false;  // Escape: the text held when the focus was taken is back
};

struct TextFieldOptions {
  std::string_view hint;          // shown while the text is empty
  bool select_all = false;        // the whole text selected when the focus comes
  bool* focus_request = nullptr;  // when it points at true: the field takes the focus and clears it
  // With a focus request: the text up to its last "." is what the focus selects ("part" of "part.step"),
  // the whole text when it has no "." past its first character.
  bool select_stem = false;
  int rows = 1;                   // above 1: a box of that many lines, where Enter starts a new line
  // One line only: above 0, the text at this size of the Body family; the field at least `min_height`
  // high (24 otherwise), its text centred in it.
  float font_size = 0.0f;
  float min_height = 0.0f;
  bool read_only = false;
  bool password = false;  // shown masked
  // Asked on Tab (without Ctrl) with the text; an answer that is not empty replaces it, the cursor at its end.
  std::function<std::string(std::string_view)> complete;
  // Tab with nothing to complete leaves the field for the next one, its edit read as the focus leaving;
  // otherwise a field that completes keeps every Tab.
  bool tab_moves_on = false;
};

FieldResponse text_field(Ui& ui, std::string_view id, std::string& text, float width,
                         const TextFieldOptions& options = {});

struct NumberFieldOptions {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  int decimals = 6;  // at most; trailing zeros are not shown
  bool* focus_request = nullptr;
};

// The value shown trimmed; what is typed is read on Enter or when the focus leaves, with "," or "." as the
// decimal point, and clamped to the range. A text that is no number leaves the value as it was.
FieldResponse number_field(Ui& ui, std::string_view id, double& value, float width,
                           const NumberFieldOptions& options = {});
// With `suffix` shown after the number (" mm"); the number is typed back with it or without.
FieldResponse number_field(Ui& ui, std::string_view id, double& value, float width, const NumberFieldOptions& options,
                           std::string_view suffix);

// The toolkit's windows take no navigation input, so ImGui would never move the keyboard on Tab: called
// while a field holds the keyboard with nothing to complete, it lets ImGui's own tabbing through `ui`'s
// window for the next frame and drops a Tab claim left from an earlier frame.
void let_tab_move_focus(Ui& ui);

// True when a click toggled the value.
bool check_box(Ui& ui, std::string_view id, std::string_view label, bool& value);

// A button showing items[index] that opens the list under it; true when a click chose another index.
// An index past the end shows an empty button.
bool drop_down(Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> items, float width);
// As above, the closed button showing `closed` whatever the index (a list whose entries say more, or
// other, than the value they set).
bool drop_down(Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> items, float width,
               std::string_view closed);
// As above, with each entry drawn checked where `checked` says so: several entries may stand for the
// value, or none.
bool drop_down(Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> items, float width,
               std::string_view closed, std::span<const bool> checked);
// As above, the entries where `headings` says so drawn as muted group headings that cannot be chosen.
// With `report_again`, a click on the entry at `index` is reported too: for a list whose entry does
// something when chosen again (a reset, an assignment made anew).
bool drop_down(Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> items, float width,
               std::string_view closed, std::span<const bool> checked, std::span<const bool> headings,
               bool report_again = false);

// The text of a number as the number field shows it: at most `decimals` decimals, no trailing zeros.
std::string trimmed_number(double value, int decimals);

}  // namespace vx::widgets
