#include "pennox/widgets/fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <imgui.h>
#include <imgui_internal.h>

#include "pennox/core/context.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/widgets/labels.hpp"
#include "pennox/widgets/rows.hpp"

namespace vx::widgets {
namespace {

const theme::Palette& pal() { return theme::active_palette(); }

constexpr float kFieldHeight = 24.0f;
constexpr float kBoxSize = 14.0f;
constexpr float kBoxGap = 6.0f;
// A field asked to take the keyboard that has not within these frames (another took it, or it is no
// longer drawn) lets the keys go again.
constexpr int kFocusFrames = 12;

struct Edit {
  std::string* text;
  const TextFieldOptions* options;
  bool* stem_pending = nullptr;  // the stem is still to be selected, once the field is active
};

// Lets ImGui grow the caller's string as the text grows, instead of a fixed buffer, and completes on Tab.
int edit_callback(ImGuiInputTextCallbackData* data) {
  auto* edit = static_cast<Edit*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    edit->text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = edit->text->data();
  } else if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
    if (edit->stem_pending && *edit->stem_pending) {
      *edit->stem_pending = false;
      const std::string_view shown(data->Buf, static_cast<std::size_t>(data->BufTextLen));
      const std::size_t dot = shown.rfind('.');
      const int end = dot == std::string_view::npos || dot == 0 ? data->BufTextLen : static_cast<int>(dot);
      data->SelectionStart = 0;
      data->SelectionEnd = data->CursorPos = end;
    }
  } else if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion && !ImGui::GetIO().KeyCtrl) {
    const std::string done =
        edit->options->complete(std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen)));
    if (!done.empty()) {
      data->DeleteChars(0, data->BufTextLen);
      data->InsertChars(0, done.data(), done.data() + done.size());
      data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
    }
  }
  return 0;
}

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// A field's hidden ImGui label "##id" followed by `suffix`, in a buffer kept from call to call (a frame
// draws its fields one after the other, each reading its label within the call).
const std::string& label_of(std::string_view id, std::string_view suffix = {}) {
  thread_local std::string label;
  label.assign("##").append(id).append(suffix);
  return label;
}

}  // namespace

FieldResponse text_field(Ui& ui, std::string_view id, std::string& text, float width, const TextFieldOptions& options) {
  const int rows = std::max(1, options.rows);
  const float height =
      rows == 1 ? std::max(kFieldHeight, options.min_height) : rows * ImGui::GetTextLineHeight() + 8.0f;
  const Rect r = ui.allocate({width, height});
  // A text of its own size: the font's scale is the frame's to restore (the nearest baked size may be
  // the one the body text draws with).
  ImFont* own_font = nullptr;
  float own_scale = 1.0f;
  if (rows == 1 && options.font_size > 0.0f) {
    pennox::FontId font = ui.style().font("Body");
    font.size = options.font_size;
    if ((own_font = ui.ctx().fonts().lookup(font)) != nullptr) {
      own_scale = own_font->Scale;
      own_font->Scale = options.font_size / own_font->FontSize;
      ImGui::PushFont(own_font);
    }
  }
  const bool own_box = rows == 1 && (own_font != nullptr || height > kFieldHeight);
  if (own_box)
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        {ImGui::GetStyle().FramePadding.x, std::max(0.0f, 0.5f * (height - ImGui::GetFontSize()))});
  ImGui::SetCursorScreenPos({r.x0, r.y0});
  ImGui::SetNextItemWidth(r.width());
  // Kept in the id memory: the focus may reach the field a frame after it is asked for.
  bool& stem_pending = ui.ctx().memory().get<bool>(ImGui::GetID(label_of(id, "#stem").c_str()), false);
  // Frames left to wait for the focus asked for, while the keys typed meanwhile wait for the field.
  int& awaiting_focus = ui.ctx().memory().get<int>(ImGui::GetID(label_of(id, "#await").c_str()), 0);
  const std::string& label = label_of(id);
  if (options.focus_request && *options.focus_request) {
    ImGui::SetKeyboardFocusHere();
    *options.focus_request = false;
    stem_pending = options.select_stem;
    awaiting_focus = kFocusFrames;
  }
  const std::string before = text;
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize;
  if (options.select_all) flags |= ImGuiInputTextFlags_AutoSelectAll;
  if (options.read_only) flags |= ImGuiInputTextFlags_ReadOnly;
  if (options.password && rows == 1) flags |= ImGuiInputTextFlags_Password;
  // A field that lets Tab move on claims it only while there is something to complete.
  const bool completes =
      options.complete && rows == 1 &&
      (!options.tab_moves_on || (!ImGui::GetIO().KeyCtrl && !ImGui::GetIO().KeyShift && !options.complete(text).empty()));
  if (completes) flags |= ImGuiInputTextFlags_CallbackCompletion;
  if (stem_pending) flags |= ImGuiInputTextFlags_CallbackAlways;
  Edit edit{&text, &options, &stem_pending};
  const bool disabled = !ui.enabled();
  if (disabled) ImGui::BeginDisabled();
  // Without EnterReturnsTrue, so that the text follows every key (that flag holds it back until Enter).
  if (rows == 1) {
    // A hint longer than the field ends in "…" at its edge rather than being cut there.
    const std::string hint =
        options.hint.empty() ? std::string()
                             : fitted_text(ui, ui.style().font("Body"), options.hint,
                                           r.width() - 2.0f * ImGui::GetStyle().FramePadding.x);
    (void)ImGui::InputTextWithHint(label.c_str(), hint.c_str(), text.data(), text.capacity() + 1, flags, edit_callback,
                                   &edit);
  } else {
    (void)ImGui::InputTextMultiline(label.c_str(), text.data(), text.capacity() + 1, {r.width(), r.height()}, flags,
                                    edit_callback, &edit);
  }
  if (disabled) ImGui::EndDisabled();
  if (own_box) ImGui::PopStyleVar();
  if (own_font != nullptr) {
    own_font->Scale = own_scale;
    ImGui::PopFont();
  }
  FieldResponse out;
  out.id = ImGui::GetItemID();
  out.rect = r;
  out.hovered = ImGui::IsItemHovered();
  out.enabled = !disabled;
  out.active = ImGui::IsItemActive();
  // Before the field is active its keys would reach nothing, and the frame it becomes active in drops the
  // characters it brings: they wait until the frame after.
  if (awaiting_focus > 0) {
    if (out.active) {
      awaiting_focus = 0;
    } else {
      --awaiting_focus;
      ui.ctx().hold_keys();
    }
  }
  if (options.tab_moves_on && rows == 1 && out.active && (!options.complete || options.complete(text).empty()))
    let_tab_move_focus(ui);
  out.changed = text != before;
  const bool left = ImGui::IsItemDeactivated();
  const bool here = left || out.active;
  out.cancelled = left && key_pressed(ImGuiKey_Escape);
  out.entered = rows == 1 && here && (key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter));
  out.committed = ImGui::IsItemDeactivatedAfterEdit() && !out.cancelled;
  register_widget(ui, "text-field", id, out, out.active);
  return out;
}

std::string trimmed_number(double value, int decimals) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 12), value);
  std::string s(buffer, n > 0 && n < static_cast<int>(sizeof buffer) ? static_cast<std::size_t>(n) : 0);
  if (s.empty()) return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

FieldResponse number_field(Ui& ui, std::string_view id, double& value, float width, const NumberFieldOptions& options) {
  return number_field(ui, id, value, width, options, {});
}

FieldResponse number_field(Ui& ui, std::string_view id, double& value, float width, const NumberFieldOptions& options,
                           std::string_view suffix) {
  // The typed text lives in the id memory while the field is being edited; otherwise the value shows.
  const ImGuiID item = ImGui::GetID(label_of(id).c_str());
  std::string& edit = ui.ctx().memory().get<std::string>(item, std::string{});
  const auto shown = [&] { return trimmed_number(value, options.decimals) + std::string(suffix); };
  // Tab moves the keyboard on a frame before the field hears it was left: the text typed is kept until
  // that frame has read it.
  if (ImGui::GetActiveID() != item && GImGui->ActiveIdPreviousFrame != item) edit = shown();
  TextFieldOptions text_options;
  text_options.focus_request = options.focus_request;
  text_options.select_all = true;
  text_options.tab_moves_on = true;
  FieldResponse out = text_field(ui, id, edit, width, text_options);
  out.changed = false;
  if (out.committed || out.entered) {
    std::string typed;
    for (char c : edit)
      if (c != ' ') typed += c == ',' ? '.' : c;
    if (!typed.empty() && typed.front() == '+') typed.erase(0, 1);
    std::string unit;
    for (char c : suffix)
      if (c != ' ') unit += c;
    if (!unit.empty() && typed.size() > unit.size() && typed.ends_with(unit)) typed.resize(typed.size() - unit.size());
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), parsed);
    if (error == std::errc{} && end == typed.data() + typed.size() && std::isfinite(parsed)) {
      parsed = std::clamp(parsed, options.min, options.max);
      out.changed = parsed != value;
      value = parsed;
    }
    edit = shown();
  }
  register_widget(ui, "number-field", id, out, out.active);
  return out;
}

void let_tab_move_focus(Ui& ui) {
  ImGuiWindow* window = ui.window();
  if (window == nullptr) return;
  window->Flags &= ~ImGuiWindowFlags_NoNavInputs;
  GImGui->ActiveIdUsingKeyInputMask &= ~(ImU64{1} << ImGuiKey_Tab);
}

bool check_box(Ui& ui, std::string_view id, std::string_view label, bool& value) {
  const pennox::FontId font = ui.style().font("Body");
  const Vec2 text = ui.text_size(font, label);
  const float height = std::max({kBoxSize, text.y, ui.style().spacing.interact_size.y});
  const Rect r = ui.allocate({kBoxSize + (label.empty() ? 0.0f : kBoxGap + text.x), height});
  const Response resp = ui.interact(r, pennox::hash_id(ui.id(), id), pennox::Sense::Click);
  const bool toggled = resp.clicked && resp.enabled;
  if (toggled) value = !value;
  const float y = r.center().y;
  const Rect box{r.x0, y - 0.5f * kBoxSize, r.x0 + kBoxSize, y + 0.5f * kBoxSize};
  const bool lit = resp.hovered && resp.enabled;
  if (value) {
    ui.paint(pennox::Shape::filled(box, resp.enabled ? pal().accent() : pal().text_disabled(), 3.0f));
    const Color mark = pal().on_accent();
    ui.paint(pennox::Shape::segment({box.x0 + 3.0f, y}, {box.x0 + 6.0f, y + 3.0f}, mark, 1.6f));
    ui.paint(pennox::Shape::segment({box.x0 + 6.0f, y + 3.0f}, {box.x1 - 3.0f, y - 3.5f}, mark, 1.6f));
  } else {
    ui.paint(pennox::Shape::filled(box, pal().field(), 3.0f));
    ui.paint(pennox::Shape::stroked(box, lit ? pal().border_hover() : pal().border(), 1.0f, 3.0f));
  }
  if (!label.empty()) {
    Ui row = ui.child({box.x1 + kBoxGap, r.y0, r.x1, r.y1}, pennox::Layout::row());
    (void)row.label(label, font, resp.enabled ? pal().text() : pal().text_disabled());
  }
  register_widget(ui, "check-box", id, resp, value);
  return toggled;
}

bool drop_down(Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> items, float width) {
  return drop_down(ui, id, index, items, width, index < items.size() ? std::string_view(items[index]) : std::string_view{});
}

bool drop_down(Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> items, float width,
               std::string_view shown) {
  return drop_down(ui, id, index, items, width, shown, {});
}

bool drop_down(Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> items, float width,
               std::string_view shown, std::span<const bool> checked) {
  return drop_down(ui, id, index, items, width, shown, checked, {});
}

bool drop_down(Ui& ui, std::string_view id, std::size_t& index, std::span<const std::string> items, float width,
               std::string_view shown, std::span<const bool> checked, std::span<const bool> headings,
               bool report_again) {
  const pennox::Id key = pennox::hash_id(ui.id(), id);
  const Rect r = ui.allocate({width, kFieldHeight});
  const Response resp = ui.interact(r, key, pennox::Sense::Click);
  const bool lit = resp.hovered && resp.enabled;
  ui.paint(pennox::Shape::filled(r, pal().field(), 4.0f));
  ui.paint(pennox::Shape::stroked(r, lit ? pal().border_hover() : pal().border(), 1.0f, 4.0f));
  const pennox::FontId font = ui.style().font("Body");
  {
    Ui inside = ui.child({r.x0 + 8.0f, r.y0, r.x1 - 20.0f, r.y1}, pennox::Layout::row());
    inside.set_clip(inside.max_rect().intersect(ui.clip()));
    (void)inside.label(shown, font, resp.enabled ? pal().text() : pal().text_disabled());
  }
  const Color chevron = resp.enabled ? pal().text_secondary() : pal().text_disabled();
  const Vec2 c{r.x1 - 11.0f, r.center().y};
  ui.paint(pennox::Shape::segment({c.x - 4.0f, c.y - 2.0f}, {c.x, c.y + 2.0f}, chevron, 1.4f));
  ui.paint(pennox::Shape::segment({c.x, c.y + 2.0f}, {c.x + 4.0f, c.y - 2.0f}, chevron, 1.4f));
  register_widget(ui, "drop-down", id, resp);
  bool chosen = false;
  (void)menu_below(ui, resp, key, width, [&](Ui& menu) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i < headings.size() && headings[i]) {
        menu_heading(menu, items[i]);
        continue;
      }
      if (menu_check(menu, "", items[i], checked.empty() ? i == index : i < checked.size() && checked[i]).clicked &&
          (report_again || i != index)) {
        index = i;
        chosen = true;
      }
    }
  });
  return chosen;
}

}  // namespace vx::widgets
