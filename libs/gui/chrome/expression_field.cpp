/*
 * Builds the widgets that let a named expression drive a numeric value, reporting what the user
 * did and evaluating nothing. The field lends the caller's string to an ImGui input for one frame
 * through a fixed buffer, and copies it back only on an edit or a completion. Candidates are
 * worked out twice a frame: before the input, to decide whether it takes Tab, and after it, for
 * the caller to show in the hint. The result label and the toggle draw state the caller passes in.
 */
#include "gui/chrome/expression_field.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>

#include "expr/completion.hpp"
#include "gui/kit/tooltip.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"
#include "pennox/theme/fonts.hpp"
#include "pennox/theme/theme.hpp"
#include "pennox/widgets/buttons.hpp"
#include "pennox/widgets/draw.hpp"
#include "pennox/widgets/fields.hpp"

namespace vx::gui::chrome {

namespace {

// Carried through ImGui's untyped UserData pointer. It lives on expression_field's stack and
// borrows that function's candidate list, which is enough because InputText runs the callback
// before it returns.
struct Completion {
  const std::vector<std::string>* candidates = nullptr;
  bool completed = false;
};

// ImGui keeps its own copy of an active field's text: the completion is made in its callback, on that
// copy, so that it shows at once and the caret lands at the end.
int complete_in_field(ImGuiInputTextCallbackData* data) {
  auto* c = static_cast<Completion*>(data->UserData);
  if (data->EventFlag != ImGuiInputTextFlags_CallbackCompletion || !c->candidates || c->candidates->empty()) return 0;
  // Copied out before the deletion below, which empties the buffer this text comes from.
  const std::string now(data->Buf, static_cast<std::size_t>(data->BufTextLen));
  const std::string done = expr::apply_completion(now, c->candidates->front());
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, done.data(), done.data() + done.size());
  data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
  // Tells expression_field to copy the buffer back and report a change, whatever InputText itself
  // returns.
  c->completed = true;
  return 0;
}

}  // namespace

ExpressionFieldOutput expression_field(pennox::Ui& ui, pennox::Id id, std::string& text,
                                       std::span<const std::string> names, float width, std::string_view name) {
  ExpressionFieldOutput out;
  // Computed from the text as it stood before this frame's typing, since the flags must be settled
  // before InputText runs.
  const std::vector<std::string> before = expr::expression_completions(text, names);
  Completion completion{&before, false};
  // With candidates the field takes a bare Tab; without, Tab keeps moving the focus.
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_None;
  // Tab with a modifier is left alone, so that Shift+Tab, for one, keeps its usual meaning even
  // while names match.
  const ImGuiIO& io = ImGui::GetIO();
  if (!before.empty() && !io.KeyShift && !io.KeyCtrl && !io.KeyAlt && !io.KeySuper)
    flags |= ImGuiInputTextFlags_CallbackCompletion;

  const pennox::Rect r = ui.allocate({width, ImGui::GetFrameHeight()});
  ImGui::SetCursorScreenPos({r.x0, r.y0});
  ImGui::SetNextItemWidth(width);
  std::array<char, 1024> buffer{};
  // At most 1023 bytes are copied, so the zero-filled array keeps its terminator.
  const std::size_t n = std::min(text.size(), buffer.size() - 1);
  std::copy_n(text.data(), n, buffer.data());
  ImGui::PushID(static_cast<int>(id));
  const bool edited = ImGui::InputText("##expr", buffer.data(), buffer.size(), flags, complete_in_field, &completion);
  // Refers to the last ImGui item, so it must come before anything else is drawn.
  const bool focused = ImGui::IsItemActive() && ImGui::IsWindowFocused();
  ImGui::PopID();
  if (edited || completion.completed) text = buffer.data();
  out.changed = edited || completion.completed;
  out.active = focused;
  // Worked out again from the edited text, so that the hint matches what the field now holds.
  if (focused) out.candidates = expr::expression_completions(text, names);
  if (focused && out.candidates.empty()) widgets::let_tab_move_focus(ui);
  pennox::Response response;
  response.id = id;
  response.rect = r;
  response.held = focused;
  widgets::register_widget(ui, "text-field", name, response);
  return out;
}

// Seven candidates give five names and four separators; "width" and "width2" give "Tab → width ·
// width2". An empty list would leave the bare prefix, hence the early return in completion_hint.
std::string completion_hint_text(std::span<const std::string> candidates) {
  std::string joined;
  for (std::size_t i = 0; i < std::min<std::size_t>(candidates.size(), 5); ++i) {
    if (i > 0) joined += " \u00b7 ";
    joined += candidates[i];
  }
  return "Tab \u2192 " + joined;
}

void completion_hint(pennox::Ui& ui, std::span<const std::string> candidates) {
  if (candidates.empty()) return;
  const std::string hint = completion_hint_text(candidates);
  const pennox::Response r = ui.label(hint, theme::font(ui.ctx(), theme::PROPORTIONAL, 10.5f),
                                      theme::active_palette().text_muted());
  widgets::register_widget(ui, "label", hint, r);
}

// The value branch returns early: error() may be read only when the result holds no value.
void expression_result_label(pennox::Ui& ui, const std::expected<double, expr::ExprError>& result) {
  const theme::Palette& p = theme::active_palette();
  if (result) {
    const std::string text = "= " + i18n::format_number(*result, 3);
    const pennox::Response r = ui.label(text, theme::font(ui.ctx(), theme::PROPORTIONAL, 11.0f), p.text_secondary());
    widgets::register_widget(ui, "label", text, r);
    return;
  }
  // A hovering label: the error's text shows when the pointer rests on the mark.
  const pennox::Response r =
      ui.label("!", theme::font(ui.ctx(), theme::PROPORTIONAL, 13.0f), p.danger(), 0.0f, pennox::Sense::Click);
  widgets::register_widget(ui, "label", "!", r);
  kit::tooltip(ui, r, expr::expression_error_text(result.error()));
}

pennox::Response expression_toggle_button(pennox::Ui& ui, bool driven) {
  const std::string label = "\u0192x";
  // Shown selected while driven: the accent's soft fill behind it.
  pennox::Ui::Behind behind(ui);
  // The button's rectangle is known only after layout, so the fill is painted afterwards into the
  // place opened behind it.
  const pennox::Response b = widgets::flat_icon_text_button(ui, "", label);
  if (driven) behind.paint(pennox::Shape::filled(b.rect, theme::active_palette().accent_soft(), 4.0f));
  behind.close();
  widgets::register_widget(ui, "button", label, b, driven);
  kit::tooltip(ui, b, driven ? i18n::ui("Revenir a une valeur fixe", "Back to a fixed value")
                             : i18n::ui("Piloter par une expression", "Drive by an expression"));
  // The switch itself changes nothing: the caller reads the click and flips its own state.
  return b;
}

}  // namespace vx::gui::chrome
