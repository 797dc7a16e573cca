// The X side of touch input: a connection of our own, since GLFW's event loop reads its connection and
// drops the events it does not know.
#include <GLFW/glfw3.h>
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include "pennox/core/xi_touch.hpp"

// GLFW's own declaration (glfw3native.h) pulls in Xrandr's headers, which nothing else here needs.
extern "C" Window glfwGetX11Window(GLFWwindow* window);
extern "C" Display* glfwGetX11Display(void);

namespace vx::pennox {

// The shared header repeats these values to stay free of X headers; a mismatch stops the build
// here.
static_assert(kXiTouchBegin == XI_TouchBegin && kXiTouchUpdate == XI_TouchUpdate && kXiTouchEnd == XI_TouchEnd);

namespace {

// An Xlib error handler gets no user data, so the refusal is passed back through this flag.
std::atomic<bool> select_failed{false};

int note_select_error(Display*, XErrorEvent*) {
  select_failed.store(true);
  return 0;
}

// Owns the X connection and the thread that reads it. The thread appends records under the mutex
// and take() empties them from the window's loop.
class XiTouchSource final : public TouchSource {
 public:
  XiTouchSource(Display* display, int opcode, std::function<void()> wake)
      : display_(display), opcode_(opcode), wake_(std::move(wake)) {
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    // Started in the constructor's body, once the pipe and the other members that read() uses are
    // ready.
    reader_ = std::thread([this] { read(); });
  }
  ~XiTouchSource() override {
    // The reader waits in poll() without a time limit, so a byte in the pipe wakes it. It must
    // have ended before the display and the pipe it uses are closed.
    if (stop_[1] >= 0) (void)write(stop_[1], "x", 1);
    if (reader_.joinable()) reader_.join();
    XCloseDisplay(display_);
    for (const int fd : stop_)
      if (fd >= 0) close(fd);
  }

  std::vector<XiTouchRecord> take() override {
    const std::lock_guard lock(mutex_);
    // An empty list is left behind, so a record is handed out once.
    return std::exchange(records_, {});
  }

 private:
  void read() {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
      bool got = false;
      // Xlib may already have read events into its own queue, where poll() on the socket cannot
      // see them; the queue is emptied before waiting.
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie& cookie = event.xcookie;
        // XGetEventData comes last in the test, so it runs for this extension's events alone; data
        // fetched here must be freed below.
        if (cookie.type != GenericEvent || cookie.extension != opcode_ || !XGetEventData(display_, &cookie)) continue;
        if (cookie.evtype == XI_TouchBegin || cookie.evtype == XI_TouchUpdate || cookie.evtype == XI_TouchEnd) {
          const auto* e = static_cast<const XIDeviceEvent*>(cookie.data);
          const std::lock_guard lock(mutex_);
          records_.push_back({e->evtype, e->deviceid, static_cast<std::uint32_t>(e->detail), e->event_x, e->event_y,
                              static_cast<std::uint32_t>(e->time), e->flags});
          got = true;
        }
        XFreeEventData(display_, &cookie);
      }
      // Called once per emptied queue and with the mutex free, so the callback may call take()
      // itself.
      if (got && wake_) wake_();
      // A poll interrupted by a signal leaves nothing to read in revents, so the loop goes round
      // again.
      if (poll(fds, stop_[0] >= 0 ? 2 : 1, -1) < 0) continue;
      if ((fds[1].revents & POLLIN) != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0) return;
    }
  }

  Display* display_;
  int opcode_;
  std::function<void()> wake_;
  int stop_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<XiTouchRecord> records_;
  std::thread reader_;
};

}  // namespace

std::unique_ptr<TouchSource> open_xi_touch(unsigned long window, std::function<void()> wake) {
  if (window == 0) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  int opcode = 0, event = 0, error = 0;
  int major = 2, minor = 2;
  // The opcode found here is what read() matches events against. The version call overwrites major
  // and minor with what the server supports; touch events begin with 2.2.
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
    XCloseDisplay(display);
    return nullptr;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_TouchBegin);
  XISetMask(bits, XI_TouchUpdate);
  XISetMask(bits, XI_TouchEnd);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  // Only one client may listen to a window's touches: a refusal must not end the program, as Xlib's own
  // handler would. The window's loop is not running yet, so the handler is ours alone for this while.
  select_failed.store(false);
  const auto previous = XSetErrorHandler(note_select_error);
  XISelectEvents(display, window, &mask, 1);
  // X errors arrive later than the request that caused them. Without this round trip, a refusal
  // would reach the previous handler, restored on the next line.
  XSync(display, False);
  XSetErrorHandler(previous);
  if (select_failed.load()) {
    XCloseDisplay(display);
    return nullptr;
  }
  // The source now owns the connection and closes it.
  return std::make_unique<XiTouchSource>(display, opcode, std::move(wake));
}

std::unique_ptr<TouchSource> open_glfw_touch(GLFWwindow* window, std::function<void()> wake) {
  return open_xi_touch(glfwGetX11Window(window), std::move(wake));
}

std::optional<int> glfw_back_key_code() {
  Display* display = glfwGetX11Display();
  if (!display) return std::nullopt;
  // Key code 0 means that no key carries this symbol.
  if (const KeyCode code = XKeysymToKeycode(display, XF86XK_Back); code != 0) return code;
  return std::nullopt;
}

}  // namespace vx::pennox
