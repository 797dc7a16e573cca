/*
 * Turns SIGTERM into a flag and a wake-up call. The handler writes a byte to a pipe, and a service
 * thread blocked on the other end sets `received`, then runs the current waker.
 */
#include "jobs/stop_signal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>

#include "jobs/thread.hpp"

namespace vx::jobs {
namespace {

std::atomic<bool> received{false};
int pipe_write = -1;  // set before the handler is installed, never changed after
std::mutex waker_mutex;
std::shared_ptr<const std::function<void()>> waker;

// Restricted to what a signal handler may do: write() is async-signal-safe, locks and allocation
// are not. errno is restored because the interrupted code may be about to read it.
void on_stop_signal(int) noexcept {
  const int saved = errno;
  const char byte = 1;
  if (pipe_write >= 0) (void)!::write(pipe_write, &byte, 1);
  errno = saved;
}

// Copies the pointer under the lock and calls outside it, so a waker may itself call
// watch_stop_signal without deadlock.
void call_waker() {
  std::shared_ptr<const std::function<void()>> w;
  {
    std::lock_guard lock(waker_mutex);
    w = waker;
  }
  if (w && *w) (*w)();
}

}  // namespace

bool watch_stop_signal(std::function<void()> wake) {
  {
    std::lock_guard lock(waker_mutex);
    waker = std::make_shared<const std::function<void()>>(std::move(wake));
  }
  // A static initialiser runs once, even with concurrent callers; a failure is remembered too and
  // not retried.
  static const bool installed = [] {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    for (const int fd : fds) (void)::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The write end never blocks the handler: a full pipe already says enough.
    (void)::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    pipe_write = fds[1];
    const int read_end = fds[0];
    auto watch = [read_end] {
      for (;;) {
        char byte = 0;
        const ssize_t n = ::read(read_end, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        // Set before the waker runs, so the loop it wakes already sees the flag.
        received.store(true);
        call_waker();
      }
    };
    if (!spawn_service_thread("stop-signal", std::move(watch))) return false;
    struct sigaction action {};
    action.sa_handler = &on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0;
  }();
  return installed;
}

bool stop_signal_received() { return received.load(); }

}  // namespace vx::jobs
