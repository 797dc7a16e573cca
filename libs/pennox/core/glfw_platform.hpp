#pragma once
// The window's side of the toolkit on GLFW: its callbacks feed our input queue (positions in points), its
// size and density set the context's screen, the loop sleeps until input or the scheduler's next
// deadline, and glfwPostEmptyEvent wakes it from any thread.
#include <optional>

#include "pennox/core/context.hpp"

struct GLFWwindow;

namespace vx::pennox {

// What the callbacks do, apart from GLFW: `to_points` turns window coordinates into points.
struct WindowInput {
  Context& ctx;
  float to_points = 1.0f;
  // The X key code of the Back key (which GLFW names no key): it acts as Escape.
  std::optional<int> back_key_code = std::nullopt;
  void key(int key, int scancode, int action, int mods);
  void character(unsigned int codepoint);
  void cursor(double x, double y);
  void button(int button, int action, int mods);
  void scroll(double dx, double dy);
  void focus(bool focused);
};

// Installs the callbacks (the window's user pointer holds `input`, which must outlive the window).
void install_glfw_input(GLFWwindow* window, WindowInput& input);
// Reads the framebuffer size and the content scale into the context and the input's conversion.
void update_window_metrics(GLFWwindow* window, WindowInput& input);
// The mouse cursor ImGui asks for.
void update_glfw_cursor(GLFWwindow* window, Context& ctx);
// Sleeps until input arrives or the scheduler's next frame is due.
void wait_for_next_frame(RepaintScheduler& scheduler);
// A scheduler whose wake-ups reach glfwWaitEvents.
std::function<void()> glfw_waker();

}  // namespace vx::pennox
