#pragma once
// The pointer moved by the X server itself, apart from the X headers (whose macros clash with our names).
#include <atomic>
#include <string>

namespace vx::bench {

// Moves the pointer to and fro by one pixel at (x, y) of `window` about a thousand times a second until
// `stop`, as a hand on the mouse does; false when the display does not open.
bool wiggle_pointer(const std::string& display, unsigned long window, int x, int y, const std::atomic<bool>& stop);

}  // namespace vx::bench
