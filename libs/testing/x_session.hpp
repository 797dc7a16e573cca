#pragma once
// What the window tests need of the system: a private X server (Xvfb -displayfd), the program started
// with its own environment, bounded waits for its end, xdotool runs, and the close request a window
// manager would send.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vx::window_tests {

// The program on PATH, or none.
std::optional<std::string> find_program(const std::string& name);

struct Child {
  pid_t pid = -1;  // -1: it did not start (see `failure`)
  std::string stderr_path;
  std::string failure;  // why it could not start
};

// Starts argv with the variables of `env` set ("NAME=value", "NAME" alone unsets), its standard error
// into `stderr_path` when given, `keep_fd` left open in it.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& stderr_path = {}, int keep_fd = -1);
// The exit status (128 + signal when killed), or none when it did not end within `limit`.
std::optional<int> wait_exit(Child& child, std::chrono::milliseconds limit);
void kill_child(Child& child);

// Runs argv (argv[0] looked up on PATH) with the changes of `env` (as for spawn) and its standard output
// read; the output when it ended with status 0 within `limit`, else none (stopped at the limit).
std::optional<std::string> run_output(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      std::chrono::milliseconds limit);

// What can be seen of a running child that does not answer, for a failure message: the program it runs
// (the test program's own path: it never reached its exec), each thread's name, state and kernel wait,
// and every thread's stack as gdb shows it, when gdb is there.
std::string process_report(const Child& child);

// Xvfb on a free display, 1280 × 800 × 24 unless told; its display name (":N").
struct XServer {
  Child child;
  std::string display;
};
std::optional<XServer> start_xvfb(std::chrono::milliseconds limit, const std::string& screen = "1280x800x24");

// Runs xdotool with the arguments on `display`; its standard output.
std::optional<std::string> xdotool(const std::string& display, const std::vector<std::string>& args);

// The colour of one pixel of the window as the X server holds it (0xRRGGBB), for a program that offers
// no screenshot of its own.
std::optional<unsigned> window_pixel(const std::string& display, unsigned long window, int x, int y);
// The pixels of a w × h rectangle of the window at (x, y), row by row, read at once (none where the
// rectangle leaves the window).
std::optional<std::vector<unsigned>> window_pixels(const std::string& display, unsigned long window, int x, int y,
                                                   int w, int h);

// Sends WM_DELETE_WINDOW to the window, as a window manager does for its close box.
bool request_close(const std::string& display, unsigned long window);

}  // namespace vx::window_tests
