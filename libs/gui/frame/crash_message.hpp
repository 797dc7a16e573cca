#pragma once
// The crash message box, shown by a process of its own: the crash hook starts the window program again
// with app::kCrashMessageOption and the report's path, so that nothing is drawn inside the failing process.
// A small fixed-size X window titled "Vextrel", kept above the others, with the stop icon, the line
// "Click OK to Terminate", the report's path and one OK button; OK, Return, Escape and the window's close
// box end it.
#include <string_view>

namespace vx::gui {

// Where the OK button lies, from the window's own size: centred, its bottom `kCrashOkMargin` above the
// window's bottom edge.
inline constexpr int kCrashOkWidth = 88;
inline constexpr int kCrashOkHeight = 28;
inline constexpr int kCrashOkMargin = 14;

// Shows the box until it is answered: 0 then, 1 when there is no display to show it on.
int show_crash_message_box(std::string_view report_path);

}  // namespace vx::gui
