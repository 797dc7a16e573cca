#pragma once
// The widget harness of the window's tests: a toolkit context with a fixed screen size and no renderer,
// scripted pointer and keys over successive frames at moments the test chooses, and the widget registry
// and painted shapes of each frame to check.
#include <chrono>
#include <functional>
#include <vector>

#include "pennox/core/context.hpp"
#include "pennox/core/texture_cache.hpp"
#include "pennox/core/touch.hpp"
#include "pennox/core/ui.hpp"

namespace vx::pennox {

class Harness {
 public:
  explicit Harness(Vec2 screen = {1280.0f, 800.0f});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
  Context& ctx() { return ctx_; }
  const Context& ctx() const { return ctx_; }

  // Input for the next frames, as the window's callbacks would give it.
  void move(Vec2 p) { ctx_.input().mouse_move(p); }
  void press(int button = 0) { ctx_.input().mouse_button(button, true, 0); }
  void release(int button = 0) { ctx_.input().mouse_button(button, false, 0); }
  // Move, press and release: the click reaches the widgets over the next two frames.
  void click(Vec2 p) {
    move(p);
    press();
    release();
  }
  void key(int key, int mods = 0) { ctx_.input().inject_key(key, mods); }
  void type(std::string_view text) { ctx_.input().inject_text(text); }
  // A touch for the next frame. From the first one on, each frame feeds the touches given since the last
  // to the process's gesture and long-press trackers first, at the frame's time, as the window does.
  void touch(std::uint64_t id, TouchPhase phase, Vec2 p) {
    touches_.push_back({id, phase, p.x, p.y});
    touched_ = true;
  }

  // One frame, 1/60 s after the previous one.
  void frame(const std::function<void(Ui&)>& build);
  void frames(int n, const std::function<void(Ui&)>& build) {
    for (int i = 0; i < n; ++i) frame(build);
  }
  // Moves the clock without a frame.
  void advance(Context::Clock::duration d) { now_ += d; }
  Context::Clock::time_point now() const { return now_; }

  const WidgetInfo* widget(std::string_view role, std::string_view label) const { return ctx_.widget(role, label); }
  std::vector<Shape> shapes(ShapeKind kind) const;
  std::vector<Shape> shapes(ShapeKind kind, Color color) const;

 private:
  Context ctx_;
  Context::Clock::time_point now_;
  std::vector<TouchSample> touches_;
  bool touched_ = false;
};

// Textures without a graphics card for the harness's frames, named in the order uploaded from 100 on.
struct NumberedUploads : TextureUploader {
  std::uintptr_t next = 100;
  TextureResult upload(const Bitmap& b) override { return Texture{next++, b.width, b.height}; }
  void release(const Texture&) override {}
};

}  // namespace vx::pennox
