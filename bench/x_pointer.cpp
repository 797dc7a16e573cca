/*
 * Alternates the pointer between x and x + 1 over a display connection of its own, blocking its
 * caller until the flag is set, then closes that connection.
 */
#include "x_pointer.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace vx::bench {

bool wiggle_pointer(const std::string& display, unsigned long window, int x, int y, const std::atomic<bool>& stop) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  for (int i = 0; !stop.load(); ++i) {
    XWarpPointer(dpy, None, static_cast<::Window>(window), 0, 0, 0, 0, x + (i & 1), y);
    XFlush(dpy);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  XCloseDisplay(dpy);
  return true;
}

}  // namespace vx::bench
