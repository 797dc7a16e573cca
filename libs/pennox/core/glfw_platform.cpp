/*
 * Feeds GLFW's window events into a Context and paces the frame loop by its repaint scheduler. The
 * callbacks reach their WindowInput through the window's user pointer, pass the event to the
 * context's input and then ask for a repaint. Cursor positions are scaled by a factor that
 * update_window_metrics keeps in the same WindowInput. The wait between frames is also where GLFW
 * runs these callbacks.
 */
#include "pennox/core/glfw_platform.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <array>
#include <chrono>

namespace vx::pennox {
namespace {

WindowInput& of(GLFWwindow* w) { return *static_cast<WindowInput*>(glfwGetWindowUserPointer(w)); }

}  // namespace

void WindowInput::key(int k, int scancode, int action, int mods) {
  // Only the key changes: the press or release, the repeat and the modifiers stay.
  if (k == GLFW_KEY_UNKNOWN && back_key_code && scancode == *back_key_code) k = GLFW_KEY_ESCAPE;
  // A repeat is one more press: shortcuts held down repeat too.
  ctx.input().key(k, action != GLFW_RELEASE, mods);
  ctx.repaint().after_input();
}

void WindowInput::character(unsigned int codepoint) {
  ctx.input().text(codepoint);
  ctx.repaint().after_input();
}

void WindowInput::cursor(double x, double y) {
  ctx.input().mouse_move({static_cast<float>(x) * to_points, static_cast<float>(y) * to_points});
  ctx.repaint().after_input();
}

void WindowInput::button(int b, int action, int mods) {
  ctx.input().mouse_button(b, action == GLFW_PRESS, mods);
  ctx.repaint().after_input();
}

void WindowInput::scroll(double dx, double dy) {
  ctx.input().scroll({static_cast<float>(dx), static_cast<float>(dy)});
  ctx.repaint().after_input();
}

void WindowInput::focus(bool focused) {
  ctx.input().focus(focused);
  ctx.repaint().after_input();
}

// The window keeps only a pointer to input, which must stay alive and in place while callbacks can
// run. The user pointer is taken: of() casts whatever it holds to WindowInput.
void install_glfw_input(GLFWwindow* window, WindowInput& input) {
  glfwSetWindowUserPointer(window, &input);
  glfwSetKeyCallback(window, [](GLFWwindow* w, int k, int scancode, int action, int mods) {
    of(w).key(k, scancode, action, mods);
  });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) { of(w).character(c); });
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) { of(w).cursor(x, y); });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int b, int action, int mods) { of(w).button(b, action, mods); });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double dx, double dy) { of(w).scroll(dx, dy); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) { of(w).focus(focused != 0); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { of(w).ctx.repaint().request_now(); });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) {
    // The metrics come first, so that the repaint asked for next finds the new size.
    update_window_metrics(w, of(w));
    of(w).ctx.repaint().request_now();
  });
}

void update_window_metrics(GLFWwindow* window, WindowInput& input) {
  int fw = 0, fh = 0, ww = 0, wh = 0;
  glfwGetFramebufferSize(window, &fw, &fh);
  glfwGetWindowSize(window, &ww, &wh);
  float sx = 1.0f, sy = 1.0f;
  glfwGetWindowContentScale(window, &sx, &sy);
  input.ctx.set_window({static_cast<float>(fw), static_cast<float>(fh)}, sx);
  // Window coordinates to framebuffer pixels to points.
  const float pixels_per_unit = ww > 0 ? static_cast<float>(fw) / static_cast<float>(ww) : 1.0f;
  // Read after set_window has passed on the new scale. A framebuffer 3000 pixels wide over a
  // window 1500 units wide gives 2 pixels per unit; at 2.5 pixels per point, a cursor at x = 100
  // lands at 80 points. A window of zero width counts as 1 pixel per unit.
  input.to_points = pixels_per_unit / input.ctx.pixels_per_point();
}

void update_glfw_cursor(GLFWwindow* window, Context& ctx) {
  static std::array<GLFWcursor*, ImGuiMouseCursor_COUNT> cursors{};
  // The first slot is the arrow: it tells whether the set was made, and stands in for a cursor
  // outside the table, such as ImGui's None (-1).
  if (cursors[0] == nullptr) {
    cursors[ImGuiMouseCursor_Arrow] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    cursors[ImGuiMouseCursor_TextInput] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
    cursors[ImGuiMouseCursor_ResizeAll] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    cursors[ImGuiMouseCursor_ResizeNS] = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
    cursors[ImGuiMouseCursor_ResizeEW] = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
    cursors[ImGuiMouseCursor_ResizeNESW] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    cursors[ImGuiMouseCursor_ResizeNWSE] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
    cursors[ImGuiMouseCursor_Hand] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
    cursors[ImGuiMouseCursor_NotAllowed] = glfwCreateStandardCursor(GLFW_ARROW_CURSOR);
  }
  // GetMouseCursor reads the current ImGui context, so ctx's is made current for the call and the
  // caller's put back.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui());
  const ImGuiMouseCursor c = ImGui::GetMouseCursor();
  ImGui::SetCurrentContext(previous);
  glfwSetCursor(window, c >= 0 && c < ImGuiMouseCursor_COUNT ? cursors[static_cast<std::size_t>(c)] : cursors[0]);
}

// No value sleeps until an event comes, a positive one at most that long, and zero or less only
// handles what is already queued.
void wait_for_next_frame(RepaintScheduler& scheduler) {
  const auto wait = scheduler.wait_for(RepaintScheduler::Clock::now());
  if (!wait) {
    glfwWaitEvents();
  } else if (*wait > RepaintScheduler::Clock::duration::zero()) {
    glfwWaitEventsTimeout(std::chrono::duration<double>(*wait).count());
  } else {
    glfwPollEvents();
  }
}

std::function<void()> glfw_waker() {
  // Ends a wait in wait_for_next_frame; GLFW allows this call from any thread.
  return [] { glfwPostEmptyEvent(); };
}

}  // namespace vx::pennox
