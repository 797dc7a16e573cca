#include "pennox/core/context.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "pennox/core/ui.hpp"

namespace vx::pennox {
namespace {

ImVec4 color4(Color c) {
  const ImU32 v = c.to_imgui();
  return ImGui::ColorConvertU32ToFloat4(v);
}

// ImGui's CRC32 (ImHashData, ImHashStr), eight bytes a step instead of one: the same ids, as ImGui's
// own widgets and the saved settings hold them, for a fraction of the work (a frame makes hundreds).
struct Crc8 {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  constexpr Crc8() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      t[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
      for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
  }
};
constexpr Crc8 kCrc;

std::uint32_t crc_step8(std::uint32_t crc, const unsigned char* p) {
  std::uint32_t lo, hi;
  std::memcpy(&lo, p, 4);
  std::memcpy(&hi, p + 4, 4);
  if constexpr (std::endian::native == std::endian::big) lo = std::byteswap(lo), hi = std::byteswap(hi);
  lo ^= crc;
  return kCrc.t[7][lo & 0xFFu] ^ kCrc.t[6][(lo >> 8) & 0xFFu] ^ kCrc.t[5][(lo >> 16) & 0xFFu] ^ kCrc.t[4][lo >> 24] ^
         kCrc.t[3][hi & 0xFFu] ^ kCrc.t[2][(hi >> 8) & 0xFFu] ^ kCrc.t[1][(hi >> 16) & 0xFFu] ^ kCrc.t[0][hi >> 24];
}

// A word with a '#' among its bytes.
bool has_hash_sign(std::uint64_t w) {
  const std::uint64_t x = w ^ 0x2323232323232323ull;
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// The last `r` (1 to 7) bytes of a text in one step, as crc_step8 takes eight: each byte's lookup is
// independent of the others' (a byte a step waits for the one before).
std::uint32_t crc_tail(std::uint32_t crc, std::uint64_t w, std::size_t r) {
  w ^= crc;
  std::uint32_t out = r < 4 ? crc >> (8 * r) : 0u;
  for (std::size_t i = 0; i < r; ++i) out ^= kCrc.t[r - 1 - i][(w >> (8 * i)) & 0xFFu];
  return out;
}

// The CRC of `n` bytes; none when one of them is a '#' and `stop_at_hash` (ImGui's "###" starts over).
std::optional<std::uint32_t> crc_bytes(std::uint32_t seed, const unsigned char* p, std::size_t n, bool stop_at_hash) {
  std::uint32_t crc = ~seed;
  for (; n >= 8; n -= 8, p += 8) {
    if (stop_at_hash) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (has_hash_sign(w)) return std::nullopt;
    }
    crc = crc_step8(crc, p);
  }
  if (n != 0) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{p[i]} << (8 * i);
    // The bytes past the text are zeros, never a '#'.
    if (stop_at_hash && has_hash_sign(w)) return std::nullopt;
    crc = crc_tail(crc, w, n);
  }
  return ~crc;
}

}  // namespace

Id hash_id(Id seed, std::string_view text) {
  // An empty text is hashed by ImGui as a zero-terminated one, that is as nothing; a text with a '#' goes
  // to ImGui's own hash, which starts over at "###" (the rest of a label is its id).
  if (const auto crc = crc_bytes(seed, reinterpret_cast<const unsigned char*>(text.data()), text.size(), true))
    return *crc;
  return ImHashStr(text.data(), text.size(), seed);
}
Id detail::seed_through_zeros(Id seed, std::size_t n) {
  std::uint32_t s = seed;
  for (; n >= 8; n -= 8)
    s = kCrc.t[7][s & 0xFFu] ^ kCrc.t[6][(s >> 8) & 0xFFu] ^ kCrc.t[5][(s >> 16) & 0xFFu] ^ kCrc.t[4][s >> 24];
  return n == 0 ? s : crc_tail(s, 0, n);
}

Id hash_id(Id seed, std::uint64_t value) {
  unsigned char bytes[8];
  std::memcpy(bytes, &value, 8);
  return *crc_bytes(seed, bytes, 8, false);
}

// A context is often a test's local: its tables live on the heap (the text widths', ImGui's), so that it
// stays a few kilobytes of stack.
static_assert(sizeof(Context) <= 4096, "a large table by value in the context belongs on the heap");

Context::Context() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the window names its file in the configuration folder
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  set_imgui_key_map(io);
  memory_.install_settings_handler(*imgui_);
  Style plain;
  dark_style_ = plain;
  light_style_ = plain;
  apply_imgui_style();
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
}

ImDrawListSplitter* Context::take_splitter() {
  if (free_splitters_.empty()) {
    splitters_.push_back(IM_NEW(ImDrawListSplitter)());
    return splitters_.back();
  }
  ImDrawListSplitter* s = free_splitters_.back();
  free_splitters_.pop_back();
  return s;
}

Context::~Context() {
  for (ImDrawListSplitter* s : splitters_) {
    s->ClearFreeMemory();
    IM_DELETE(s);
  }
  if (ImGui::GetCurrentContext() == imgui_) ImGui::SetCurrentContext(nullptr);
  ImGui::DestroyContext(imgui_);
}

void Context::set_styles(Style dark, Style light) {
  dark_style_ = std::move(dark);
  light_style_ = std::move(light);
  ++style_changes_;
  apply_imgui_style();
}

void Context::set_dark(bool dark) {
  dark_ = dark;
  ++style_changes_;
  apply_imgui_style();
}

void Context::set_window(Vec2 pixels, float density) {
  pixels_ = pixels;
  density_ = density > 0.0f && std::isfinite(density) ? density : 1.0f;
}

Vec2 Context::screen_size() const {
  const float ppp = pixels_per_point();
  return {pixels_.x / ppp, pixels_.y / ppp};
}

const WidgetInfo* Context::widget(std::string_view role, std::string_view label) const {
  for (const WidgetInfo& w : widgets())
    if (w.role == role && w.label == label) return &w;
  return nullptr;
}

void Context::register_widget(WidgetInfo info) {
  if (widget_count_ < widgets_.size())
    widgets_[widget_count_] = std::move(info);
  else
    widgets_.push_back(std::move(info));
  ++widget_count_;
}

namespace {

// A text into a string kept from the last pass: copied in place while it fits, as the entries of a pass
// mostly hold what they held in the last one.
void put(std::string& to, std::string_view text) {
  if (text.size() > to.capacity()) return (void)to.assign(text);
  to.resize_and_overwrite(text.size(), [text](char* p, std::size_t n) {
    // Most roles and labels are short: two overlapping words read before either is written, without a
    // call to the library.
    const char* from = text.data();
    if (n > 16) {
      std::memmove(p, from, n);
    } else if (n >= 8) {
      std::uint64_t a, b;
      std::memcpy(&a, from, 8);
      std::memcpy(&b, from + n - 8, 8);
      std::memcpy(p, &a, 8);
      std::memcpy(p + n - 8, &b, 8);
    } else if (n >= 4) {
      std::uint32_t a, b;
      std::memcpy(&a, from, 4);
      std::memcpy(&b, from + n - 4, 4);
      std::memcpy(p, &a, 4);
      std::memcpy(p + n - 4, &b, 4);
    } else {
      char c[3] = {};
      for (std::size_t i = 0; i < n; ++i) c[i] = from[i];
      for (std::size_t i = 0; i < n; ++i) p[i] = c[i];
    }
    return n;
  });
}

}  // namespace

void Context::register_widget(Id id, std::string_view role, std::string_view label, Rect rect, bool hovered,
                              bool held, bool clicked, bool enabled, bool selected) {
  if (widget_count_ == widgets_.size()) widgets_.emplace_back();
  WidgetInfo& w = widgets_[widget_count_++];
  w.id = id;
  put(w.role, role);
  put(w.label, label);
  w.rect = rect;
  w.hovered = hovered, w.held = held, w.clicked = clicked, w.enabled = enabled, w.selected = selected;
}

Id Context::claim_id(Id id) {
  const int n = claimed_[id]++;
  return n == 0 ? id : hash_id(id, static_cast<std::uint64_t>(n));
}

// ImGui's own widgets (text fields, sliders, scroll bars) follow our style.
void Context::apply_imgui_style() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui_);
  const Style& st = style();
  const Visuals& v = st.visuals;
  ImGuiStyle& s = ImGui::GetStyle();
  s = ImGuiStyle();
  if (v.dark)
    ImGui::StyleColorsDark(&s);
  else
    ImGui::StyleColorsLight(&s);
  s.WindowMinSize = ImVec2(1, 1);
  s.WindowPadding = ImVec2(st.spacing.window_margin.left, st.spacing.window_margin.top);
  s.ItemSpacing = ImVec2(st.spacing.item_spacing.x, st.spacing.item_spacing.y);
  s.FramePadding = ImVec2(st.spacing.button_padding.x, st.spacing.button_padding.y);
  s.IndentSpacing = st.spacing.indent;
  s.ScrollbarSize = st.spacing.scroll_bar_width;
  s.WindowRounding = v.window_radius;
  s.PopupRounding = v.menu_radius;
  s.FrameRounding = v.inactive.radius;
  s.WindowBorderSize = v.window_stroke.width;
  s.FrameBorderSize = v.inactive.bg_stroke.width;
  s.DisabledAlpha = v.disabled_alpha;
  if (v.panel_fill.a != 0) {
    ImVec4* c = s.Colors;
    c[ImGuiCol_Text] = color4(v.noninteractive.fg_stroke.color);
    c[ImGuiCol_TextDisabled] = color4(v.weak_text);
    c[ImGuiCol_WindowBg] = color4(v.window_fill);
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = color4(v.window_fill);
    c[ImGuiCol_Border] = color4(v.window_stroke.color);
    c[ImGuiCol_FrameBg] = color4(v.text_edit_bg);
    c[ImGuiCol_FrameBgHovered] = color4(v.text_edit_bg);
    c[ImGuiCol_FrameBgActive] = color4(v.text_edit_bg);
    c[ImGuiCol_Button] = color4(v.inactive.bg_fill);
    c[ImGuiCol_ButtonHovered] = color4(v.hovered.bg_fill);
    c[ImGuiCol_ButtonActive] = color4(v.active.bg_fill);
    c[ImGuiCol_Header] = color4(v.selection_fill);
    c[ImGuiCol_HeaderHovered] = color4(v.hovered.bg_fill);
    c[ImGuiCol_HeaderActive] = color4(v.active.bg_fill);
    c[ImGuiCol_CheckMark] = color4(v.selection_stroke.color);
    c[ImGuiCol_SliderGrab] = color4(v.selection_stroke.color);
    c[ImGuiCol_SliderGrabActive] = color4(v.selection_stroke.color);
    c[ImGuiCol_TextSelectedBg] = color4(v.selection_fill);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = color4(v.inactive.bg_stroke.color);
    c[ImGuiCol_ScrollbarGrabHovered] = color4(v.hovered.bg_stroke.color);
    c[ImGuiCol_ScrollbarGrabActive] = color4(v.active.bg_stroke.color);
    c[ImGuiCol_Separator] = color4(v.noninteractive.bg_stroke.color);
  }
  if (previous != nullptr) ImGui::SetCurrentContext(previous);
}

void Context::took_menu_click(Vec2 at) {
  menu_click_ = MenuClick{at, std::nullopt};
  repaint_.request_now();
}

void Context::take_presses_outside(Vec2 pointer, Clock::time_point now) {
  pressed_outside_ = false;
  const ImGuiIO& io = ImGui::GetIO();
  if (menu_click_ && !menu_click_->free)
    menu_click_->free = now;
  else if (menu_click_ && now - *menu_click_->free > std::chrono::duration<float>(io.MouseDoubleClickTime))
    menu_click_.reset();
  for (InputEvent& e : frame_input_.events_) {
    if (e.kind == EventKind::MouseMove) pointer = e.pos;
    if (e.kind != EventKind::MouseButton || e.key < 0 || e.key >= static_cast<int>(taking_release_.size())) continue;
    bool& taking = taking_release_[static_cast<std::size_t>(e.key)];
    if (!e.down) {
      e.consumed = std::exchange(taking, false);
      continue;
    }
    const bool outside = !shut_on_press_.empty() && std::none_of(shut_on_press_.begin(), shut_on_press_.end(),
                                                                 [&](const Rect& r) { return r.contains(pointer); });
    // Only the first press after the menu's click, of its button, may be its second.
    const bool on_heels = e.key == 0 && menu_click_ && std::hypot(pointer.x - menu_click_->at.x,
                                                                  pointer.y - menu_click_->at.y) <= io.MouseDoubleClickMaxDist;
    menu_click_.reset();
    taking = outside || on_heels;
    e.consumed = taking;
    pressed_outside_ = pressed_outside_ || outside;
  }
}

void Context::frame(Clock::time_point now, pennox::FunctionRef<void(Ui&)> build) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();

  const float ppp = pixels_per_point();
  fonts_.set_pixels_per_point(ppp);
  // The text styles are baked before they are first drawn.
  for (const auto& [name, font] : style().text_styles) fonts_.want(font);
  if (fonts_.rebuild(*io.Fonts)) {
    ++atlas_builds_;
    paints_.clear();
    if (on_fonts_rebuilt) on_fonts_rebuilt();
  }

  const bool hold = std::exchange(hold_keys_, false);
  frame_input_ = input_.take_frame(hold);
  for (const InputEvent& e : frame_input_.events())
    if (e.kind == EventKind::Focus) window_focused_ = e.down;
  if (!frame_input_.empty()) repaint_.after_input();
  // What is left waits for the next frame, which comes at once; so does the field that holds the keys.
  if (input_.pending() || hold) repaint_.request_now();
  take_presses_outside({io.MousePos.x, io.MousePos.y}, now);
  feed_imgui(io, frame_input_);

  const Vec2 screen = screen_size();
  io.DisplaySize = ImVec2(screen.x, screen.y);
  io.DisplayFramebufferScale = ImVec2(ppp, ppp);
  const double dt = std::chrono::duration<double>(now - now_).count();
  io.DeltaTime = started_ ? static_cast<float>(std::max(dt, 1e-4)) : 1.0f / 60.0f;
  started_ = true;
  now_ = now;

  for (pass_ = 0;; ++pass_) {
    pass_requested_ = false;
    hold_keys_ = false;
    shut_on_press_.clear();
    widget_count_ = 0;
    shapes_.clear();
    claimed_.clear();
    layers_.clear();
    fonts_.begin_pass();
    ImGui::NewFrame();
    paints_.begin_pass(pass_);
    ImFont* body = fonts_.lookup(style().font("Body"));
    if (body != nullptr) {
      body->Scale = style().font("Body").size / body->FontSize;
      ImGui::PushFont(body);
    }
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##pennox_root", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse |
                     ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar(3);
    ImGuiWindow* root_window = ImGui::GetCurrentWindow();
    {
      Ui root(*this, ImGui::GetCurrentWindow(), hash_id<"pennox_root">(0),
              Rect{0.0f, 0.0f, screen.x, screen.y}, Layout::column());
      build(root);
    }
    ImGui::End();
    if (body != nullptr) ImGui::PopFont();
    // Forced order: each layer above the ones below, whatever was focused.
    std::stable_sort(layers_.begin(), layers_.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [window, layer] : layers_)
      if (layer != Layer::Base) ImGui::BringWindowToDisplayFront(window);
    // ImGui's own popups (menus and lists opened in a window) stay over the window that opened them, a
    // modal dialog's included; only tooltips go above them.
    for (const ImGuiPopupData& popup : imgui_->OpenPopupStack)
      if (popup.Window != nullptr) ImGui::BringWindowToDisplayFront(popup.Window);
    for (const auto& [window, layer] : layers_)
      if (layer == Layer::Tooltip) ImGui::BringWindowToDisplayFront(window);
    // The root stays behind everything: ImGui puts each new window that does not come to the front on
    // focus behind all others, the root included.
    ImVector<ImGuiWindow*>& order = imgui_->Windows;
    if (!order.empty() && order[0] != root_window) {
      order.erase(order.find(root_window));
      order.push_front(root_window);
    }
    memory_.end_pass();
    if (!pass_requested_ || pass_ >= 2) break;
    // The next pass sees no new input: held buttons stay held, clicks are not repeated.
    ImGui::EndFrame();
    io.DeltaTime = 1e-6f;
  }
  ImGui::Render();
  // A pass asked for by the last one was not run: the next frame runs it, so that what it measured anew
  // shows. A few frames in a row at most, should a layout never settle.
  const bool carried = pass_requested_ && pass_ >= 2;
  int& in_a_row = memory_.get<int>(hash_id<"pennox-carried-passes">(0));
  in_a_row = carried ? in_a_row + 1 : 0;
  repaint_.frame_drawn(now);
  if (carried && in_a_row <= 4) repaint_.request_frames(1);
  if (previous != nullptr && previous != imgui_) ImGui::SetCurrentContext(previous);
}

}  // namespace vx::pennox
