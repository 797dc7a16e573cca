#pragma once
// The toolkit's context: one ImGui context with our memory, input queue, repaint scheduler, font cache,
// style, widget registry and the frame driver. A frame may take up to three passes: a pass that asks
// for another (a menu measured in its hidden first frame, a layout that changed) is run again at once
// with no new input, and only the last pass is drawn.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pennox/core/fonts.hpp"
#include "pennox/core/function_ref.hpp"
#include "pennox/core/id_table.hpp"
#include "pennox/core/input.hpp"
#include "pennox/core/memory.hpp"
#include "pennox/core/paint_replay.hpp"
#include "pennox/core/repaint.hpp"
#include "pennox/core/shapes.hpp"
#include "pennox/core/style.hpp"

struct ImGuiContext;
struct ImGuiWindow;
struct ImDrawListSplitter;

namespace vx::pennox {

class Ui;

// Ids: ImGui's hashes, chained from a seed.
Id hash_id(Id seed, std::string_view text);
Id hash_id(Id seed, std::uint64_t value);

// A text known when compiling, as an id's text: hash_id<"grip">(seed) is hash_id(seed, "grip") with the
// text hashed by the compiler. ImGui's CRC is linear: a text's id under a seed is its id under seed 0
// with the seed run through as many zero bytes (four table lookups for up to eight bytes). ImGui's
// "###" starts the hash over and is refused here.
template <std::size_t N>
struct IdText {
  char text[N]{};
  consteval IdText(const char (&t)[N]) {  // NOLINT: taken from a literal on purpose
    for (std::size_t i = 0; i < N; ++i) text[i] = t[i];
  }
  static constexpr std::size_t size = N - 1;
};

namespace detail {
consteval Id text_crc(const char* p, std::size_t n) {
  std::uint32_t crc = ~0u;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 2 < n && p[i] == '#' && p[i + 1] == '#' && p[i + 2] == '#') throw "an id's text with \"###\"";
    crc ^= static_cast<unsigned char>(p[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
// The CRC's register `seed` run through `n` zero bytes.
Id seed_through_zeros(Id seed, std::size_t n);
}  // namespace detail

template <IdText T>
constexpr Id hash_id(Id seed) {
  constexpr Id base = detail::text_crc(T.text, T.size);
  return seed == 0 ? base : base ^ detail::seed_through_zeros(seed, T.size);
}

// One widget as the frame registered it, for tests and for the window's control tools.
struct WidgetInfo {
  Id id = 0;
  std::string role;
  std::string label;
  Rect rect;
  bool hovered = false;
  bool held = false;
  bool clicked = false;
  bool enabled = true;
  bool selected = false;
};

// Stacking of top-level windows, whatever ImGui's focus order: a higher layer is always above.
enum class Layer : std::uint8_t { Base, Floating, Popup, Scrim, Modal, Tooltip };

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  ImGuiContext* imgui() const { return imgui_; }
  Memory& memory() { return memory_; }
  FontCache& fonts() { return fonts_; }
  PaintReplay& paints() { return paints_; }
  InputQueue& input() { return input_; }
  const InputQueue& input() const { return input_; }
  RepaintScheduler& repaint() { return repaint_; }
  const RepaintScheduler& repaint() const { return repaint_; }

  const Style& style() const { return dark_ ? dark_style_ : light_style_; }
  const Style& dark_style() const { return dark_style_; }
  const Style& light_style() const { return light_style_; }
  // Both styles; the current one is picked by set_dark.
  void set_styles(Style dark, Style light);
  void set_dark(bool dark);
  bool dark() const { return dark_; }
  // Counts that move whenever the styles are set or the font atlas is built again: what was drawn under
  // other ones would not be drawn the same.
  std::uint64_t style_changes() const { return style_changes_; }
  std::uint64_t atlas_builds() const { return atlas_builds_; }

  // The window: its size in device pixels and the screen's pixels per point at zoom 1.
  void set_window(Vec2 pixels, float density = 1.0f);
  // The zoom factor: points become zoom × density pixels from the next frame on.
  void set_zoom(float zoom) { zoom_ = zoom; }
  float zoom() const { return zoom_; }
  float pixels_per_point() const { return zoom_ * density_; }
  Vec2 screen_size() const;  // in points
  using Clock = RepaintScheduler::Clock;
  // The moment of the frame being built (the monotonic clock; tests give their own moments).
  Clock::time_point now() const { return now_; }

  // One frame at `now`: takes the frame's input, runs the passes, and leaves ImGui's draw data for the
  // renderer.
  void frame(Clock::time_point now, pennox::FunctionRef<void(Ui&)> build);
  void request_pass() { pass_requested_ = true; }
  int pass() const { return pass_; }
  // What this pass paints from here on is never drawn: another pass was asked for, and only a frame's
  // last pass is drawn (its third is last in any case).
  bool painting_discarded() const { return pass_requested_ && pass_ < 2; }
  // Whether the application's window has the input focus, as the last focus change said (it has until
  // told otherwise).
  bool window_focused() const { return window_focused_; }
  const FrameInput& frame_input() const { return frame_input_; }
  FrameInput& frame_input() { return frame_input_; }
  // The keys typed from now on wait in the queue for a field that is to take the keyboard: a field gets
  // the focus a frame after it asks for it, and keys reaching the frames before that would be lost. Asked
  // by the frame's last pass, it holds them over the next frame, which comes at once.
  void hold_keys() {
    hold_keys_ = true;
    repaint_.request_now();
  }
  // Surfaces that a press elsewhere only shuts (an open menu, a drawer), as desktop menus do: each pass
  // names the rectangles it shows them in. A press in the next frame outside all that the last frame
  // named reaches no widget, nor does its release: it is taken before ImGui sees it, since the widgets
  // drawn before a menu's code would act on it first. The frame's surfaces close on `pressed_outside`.
  void shut_on_press_outside(Rect shown) { shut_on_press_.push_back(shown); }
  bool pressed_outside() const { return pressed_outside_; }
  // A click that a menu took and shut itself on, pressed at `at`: the next press on its heels near there,
  // the second of a double click, would land on what lay under the menu. It reaches no widget, nor does
  // its release, within a double click's time of the first frame after the click, which comes at once:
  // the time the click's own frame took (the window it opened drawn, its fonts baked) does not count, as
  // the press waited in the queue meanwhile.
  void took_menu_click(Vec2 at);
  // Called after the font atlas was rebuilt between frames (the renderer uploads it again).
  std::function<void()> on_fonts_rebuilt;

  // The widgets and shapes of the last pass.
  std::span<const WidgetInfo> widgets() const { return {widgets_.data(), widget_count_}; }
  const WidgetInfo* widget(std::string_view role, std::string_view label) const;
  void register_widget(WidgetInfo info);
  // The same entry, its texts copied into the strings an earlier pass left in its place (no allocation
  // once they are long enough).
  void register_widget(Id id, std::string_view role, std::string_view label, Rect rect, bool hovered, bool held,
                       bool clicked, bool enabled, bool selected);
  const std::vector<Shape>& shapes() const { return shapes_; }
  void set_record_shapes(bool on) { record_shapes_ = on; }
  bool record_shapes() const { return record_shapes_; }
  std::vector<Shape>& shape_log() { return shapes_; }

  // The id itself on its first use in a pass, salted with its occurrence on later ones, so that two
  // widgets with equal keys stay two widgets.
  Id claim_id(Id id);
  void set_layer(ImGuiWindow* window, Layer layer) { layers_.push_back({window, layer}); }
  // Draw-list splitters lent to frames painted behind their content, kept with their buffers.
  ImDrawListSplitter* take_splitter();
  void give_splitter(ImDrawListSplitter* splitter) { free_splitters_.push_back(splitter); }

 private:
  void apply_imgui_style();
  ImGuiContext* imgui_ = nullptr;
  Memory memory_;
  FontCache fonts_;
  PaintReplay paints_;
  InputQueue input_;
  RepaintScheduler repaint_;
  Style dark_style_, light_style_;
  bool dark_ = false;
  std::uint64_t style_changes_ = 0;
  std::uint64_t atlas_builds_ = 0;
  Vec2 pixels_{1280.0f, 800.0f};
  float density_ = 1.0f;
  float zoom_ = 1.0f;
  Clock::time_point now_{};
  bool started_ = false;
  int pass_ = 0;
  bool pass_requested_ = false;
  bool hold_keys_ = false;
  bool window_focused_ = true;
  FrameInput frame_input_;
  // Take the presses outside the surfaces the last frame named, and the press on the heels of a menu's
  // click.
  void take_presses_outside(Vec2 pointer, Clock::time_point now);
  std::vector<Rect> shut_on_press_;
  bool pressed_outside_ = false;
  struct MenuClick {
    Vec2 at;
    std::optional<Clock::time_point> free;  // the first frame after it began
  };
  std::optional<MenuClick> menu_click_;
  std::array<bool, 5> taking_release_{};  // a press taken whose release is to be taken too, by button
  std::vector<WidgetInfo> widgets_;  // the first widget_count_ are this pass's; the rest keep their buffers
  std::size_t widget_count_ = 0;
  std::vector<Shape> shapes_;
  bool record_shapes_ = false;
  IdTable<int> claimed_;
  std::vector<std::pair<ImGuiWindow*, Layer>> layers_;
  std::vector<ImDrawListSplitter*> splitters_;
  std::vector<ImDrawListSplitter*> free_splitters_;
};

}  // namespace vx::pennox
