/*
 * Launches and supervises the child processes of the window tests, and talks to an X server about
 * the windows they show. Both spawn and run_output go through start_child; they differ in where
 * the child's standard streams lead and in who waits for it. A Child carries the pid, and
 * whichever of wait_exit and kill_child reaps the process sets it back to -1, so later calls on it
 * do nothing. The display name from start_xvfb is what xdotool and the pixel and close functions
 * take, the latter opening and closing a connection of their own in each call.
 */
#include "testing/x_session.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vx::window_tests {

std::optional<std::string> find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to the two usual system directories.
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The bound is inclusive so that an empty last entry is visited too: in "/bin:" the second round
  // starts at 5, the size, and tests the bare name. That round moves start past the size and ends
  // the loop.
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    // An absolute name replaces the directory in this join, so it is tested as given. An empty
    // entry leaves the name relative to the working directory.
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return std::nullopt;
}

namespace {

// The environment a child starts with: ours, with `changes` applied in order ("NAME=value" sets, "NAME"
// alone unsets).
std::vector<std::string> child_environment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) out.emplace_back(*e);
  for (const std::string& change : changes) {
    // Without a '=' find gives npos, and the whole change is the name.
    const std::string name = change.substr(0, change.find('='));
    // The '=' must stand right after the name, so that unsetting "PATH" leaves "PATH_EXTRA=1"
    // alone. Erasing before adding also makes the later of two settings win.
    std::erase_if(out, [&](const std::string& e) { return e.size() > name.size() && e[name.size()] == '=' && e.starts_with(name); });
    // "NAME=" is longer than its name and sets an empty value; a bare "NAME" ends with the erase.
    if (change.size() > name.size()) out.push_back(change);
  }
  return out;
}

// The pointers borrow the strings' own storage: `texts` must outlive the result and stay
// unchanged. The closing null is how exec finds the end of the array.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

// Every descriptor from 3 up closed in the child but `keep_fd`.
void close_others(posix_spawn_file_actions_t& actions, int keep_fd) {
  // Covers -1 for "keep none" as well as the standard streams, which are not closed here anyway.
  if (keep_fd < 3) {
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    return;
  }
  // Closes on both sides of the kept descriptor: for 7 that is 3 to 6 one by one, then everything
  // from 8 up.
  for (int fd = 3; fd < keep_fd; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
  posix_spawn_file_actions_addclosefrom_np(&actions, keep_fd + 1);
}

// The test programs have threads (a loopback server, job threads a case left) and a sanitized build's
// allocator takes no lock around a fork: a forked child that allocates before its exec (a setenv, a
// string) can wait forever on a lock another thread held at the fork. posix_spawn does nothing in the
// child but the prepared file actions and the exec, so every allocation happens here, before it.
pid_t start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  posix_spawn_file_actions_t& actions, std::string& failure) {
  // A named local, since envp points into its strings until the spawn has returned.
  const std::vector<std::string> environment = child_environment(env);
  std::vector<char*> args = pointers(argv), envp = pointers(environment);
  pid_t pid = -1;
  // posix_spawnp returns the error number instead of setting errno, hence strerror(rc). argv needs
  // at least one entry, as args[0] is the program looked up on PATH.
  if (const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()); rc != 0) {
    failure = argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

}  // namespace

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& stderr_path,
            int keep_fd) {
  Child child;
  child.stderr_path = stderr_path;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child runs these actions in the order they are added. /dev/null is opened for reading and
  // writing because the next action makes the same open file its standard output.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  // Close-on-exec covers only this descriptor; the copy that dup2 makes on 2 stays open in the
  // program. When no path is given or the open fails, the child keeps our standard error.
  const int err = stderr_path.empty() ? -1 : ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
  // Has to follow the dup2 of `err`, which is itself among the descriptors closed here.
  close_others(actions, keep_fd);
  child.pid = start_child(argv, env, actions, child.failure);
  posix_spawn_file_actions_destroy(&actions);
  if (err >= 0) ::close(err);
  return child;
}

// Polls every 20 ms instead of blocking, so the limit can be kept. When the time runs out the
// child is left running with its pid in place, and the caller may wait again or kill it.
std::optional<int> wait_exit(Child& child, std::chrono::milliseconds limit) {
  if (child.pid <= 0) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(child.pid, &status, WNOHANG);
    if (r == child.pid) {
      // The process is reaped and the system may reuse its pid: forgetting it keeps kill_child
      // from signalling a stranger.
      child.pid = -1;
      // A child ended by SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Tested after waitpid, so even a limit of zero looks once; run_output counts on that when its
    // time is used up.
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void kill_child(Child& child) {
  if (child.pid <= 0) return;
  ::kill(child.pid, SIGKILL);
  // SIGKILL cannot be caught, so this blocking wait only collects the dead process, which would
  // otherwise remain as a zombie.
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  child.pid = -1;
}

std::optional<XServer> start_xvfb(std::chrono::milliseconds limit, const std::string& screen) {
  const auto xvfb = find_program("Xvfb");
  if (!xvfb) return std::nullopt;
  int fds[2];
  // A plain pipe, without close-on-exec: the write end has to survive the exec of Xvfb. The read
  // end is closed in the child by close_others.
  if (::pipe(fds) != 0) return std::nullopt;
  XServer server;
  // With -displayfd the server picks a free display itself and writes its number, then a newline,
  // to that descriptor once it is ready.
  server.child = spawn({*xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"},
                       {}, {}, fds[1]);
  ::close(fds[1]);
  std::string number;
  const auto until = std::chrono::steady_clock::now() + limit;
  // The number can arrive in pieces; only the newline tells a complete "12" from the start of
  // "123".
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[32];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    // Zero means that no write end is left open, as when Xvfb exited or never started. This shows
    // only because our own copy was closed above.
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // Reached by timeout, early exit and failed start alike; kill_child ignores the pid of -1 that a
  // failed start leaves.
  if (number.find('\n') == std::string::npos) {
    kill_child(server.child);
    return std::nullopt;
  }
  server.display = ":" + number.substr(0, number.find('\n'));
  // The caller now owns the running server and has to end it with kill_child.
  return server;
}

std::optional<std::string> run_output(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      std::chrono::milliseconds limit) {
  int fds[2];
  // Close-on-exec keeps the pipe out of children that other threads start meanwhile. The dup2 onto
  // 1 gives this child a copy without the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  close_others(actions, -1);
  Child child;
  child.pid = start_child(argv, env, actions, child.failure);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  const auto until = std::chrono::steady_clock::now() + limit;
  // Reads while the program runs, since one that fills the pipe would block and never exit. The
  // loop ends when every holder of the write end has closed it, or at the limit.
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (child.pid <= 0 || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // A program still running at the limit is stopped: its output so far is not an answer.
  const std::optional<int> status = wait_exit(child, std::max(std::chrono::milliseconds(0),
      std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())));
  kill_child(child);
  // Comparing the optional with 0 makes an empty one unequal too, so a timeout, a failed start and
  // a nonzero status all give none.
  if (status != 0) return std::nullopt;
  return out;
}

std::string process_report(const Child& child) {
  if (child.pid <= 0) return "no process\n";
  const std::filesystem::path proc = "/proc/" + std::to_string(child.pid);
  const auto read_line = [](const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
  };
  // The process can end while it is being read: with an error code the link comes back empty and
  // the task list may be empty, where the other overloads would throw.
  std::error_code ec;
  std::string out = "process " + std::to_string(child.pid) + ": " + std::filesystem::read_symlink(proc / "exe", ec).string() + "\n";
  for (const auto& task : std::filesystem::directory_iterator(proc / "task", ec)) {
    // The state is the field after the name's closing parenthesis.
    const std::string stat = read_line(task.path() / "stat");
    // The name in the stat line may itself hold spaces and parentheses, so the last ')' counts: in
    // "42 (a) b) S 1" the state is the S two places after it.
    const auto close = stat.rfind(')');
    out += "  thread " + task.path().filename().string() + " " + read_line(task.path() / "comm") + " state " +
           (close != std::string::npos && close + 2 < stat.size() ? stat.substr(close + 2, 1) : "?") + " wchan " +
           read_line(task.path() / "wchan") + "\n";
  }
  if (!find_program("gdb")) return out + "(no gdb for the stacks)\n";
  // gdb stops the process while attached, and the run is bounded so that a stuck gdb cannot hang
  // the report. -nx leaves out the user's init files.
  const auto stacks = run_output({"gdb", "-batch", "-nx", "-p", std::to_string(child.pid), "-ex", "thread apply all bt"}, {},
                                 std::chrono::seconds(120));
  return out + (stacks ? *stacks : std::string("(gdb gave no stacks)\n"));
}

// A missing xdotool, a nonzero exit and a run past the limit all come back as none.
std::optional<std::string> xdotool(const std::string& display, const std::vector<std::string>& args) {
  const auto program = find_program("xdotool");
  if (!program) return std::nullopt;
  std::vector<std::string> argv{*program};
  argv.insert(argv.end(), args.begin(), args.end());
  // Only a guard against one that never ends: its --sync waits take what a loaded machine needs.
  return run_output(argv, {"DISPLAY=" + display}, std::chrono::minutes(5));
}

std::optional<unsigned> window_pixel(const std::string& display, unsigned long window, int x, int y) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return std::nullopt;
  std::optional<unsigned> colour;
  if (XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
    const unsigned long p = XGetPixel(image, 0, 0);
    // A 24-bit TrueColor visual: the masks place the channels.
    const auto channel = [&](unsigned long mask) {
      // Moves the mask down to bit 0 and counts the steps: for mask 0xFF00 and pixel 0x123456 the
      // shift is 8, the mask becomes 0xFF and the channel is 0x34. A zero mask yields 0.
      int shift = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++shift;
      return static_cast<unsigned>((p >> shift) & mask);
    };
    colour = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return colour;
}

std::optional<std::vector<unsigned>> window_pixels(const std::string& display, unsigned long window, int x, int y,
                                                   int w, int h) {
  // Tested before the casts below, which would turn a negative size into a huge unsigned one.
  if (w <= 0 || h <= 0) return std::nullopt;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return std::nullopt;
  std::optional<std::vector<unsigned>> out;
  if (XImage* image = XGetImage(d, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap)) {
    // Filled only once the image is there, so a failed read stays none and is not mistaken for an
    // empty rectangle.
    out.emplace();
    out->reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Rows are the outer loop, so pixel (i, j) lands at j * w + i: with w = 4, (1, 2) is entry 9.
    // The mask drops bits above the 24 of colour.
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) out->push_back(static_cast<unsigned>(XGetPixel(image, i, j) & 0xFFFFFF));
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return out;
}

bool request_close(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  // Format 32 means the data is read as longs, which is why the atoms go into data.l.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  const Status sent = XSendEvent(x, window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
  // Says only that the event could be put into the protocol's form, not that the window closed;
  // the program may take its time or refuse.
  return sent != 0;
}

}  // namespace vx::window_tests
