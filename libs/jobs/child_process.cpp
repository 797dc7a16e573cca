/*
 * Starts a child with posix_spawnp, gathers its output through pipes and reaps it exactly once. A
 * pid_ of 0 or more means a child not yet reaped; poll, wait and kill set it to -1 once they have
 * collected the status, which status_ then keeps. Both poll and wait drain the pipes before asking
 * for the status, so a child that writes a lot is not left stuck on a full pipe.
 */
#include "jobs/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace vx::jobs {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// An exit with 3 gives 3; a child ended by SIGKILL (9) gives 128 + 9 = 137, as shells report it.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 255;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

// Resetting to -1 makes a second close do nothing, so the cleanup paths may overlap.
void close_fd(int& fd) noexcept {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::expected<ChildProcess, std::error_code> ChildProcess::start(const std::vector<std::string>& argv,
                                                                 ChildStream output, ChildStream error_output) {
  if (argv.empty()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  Pipe pipes[2];
  const ChildStream modes[2] = {output, error_output};
  auto close_all = [&] {
    for (Pipe& p : pipes) {
      close_fd(p.read);
      close_fd(p.write);
    }
  };
  for (int k = 0; k < 2; ++k) {
    if (modes[k] != ChildStream::Capture) continue;
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of the started program; the duplicates made on descriptors
    // 1 and 2 do not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      // Taken before close_all, whose close calls may overwrite errno.
      const std::error_code ec = last_error();
      close_all();
      return std::unexpected(ec);
    }
    pipes[k] = {fds[0], fds[1]};
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  for (int k = 0; k < 2; ++k) {
    if (pipes[k].write >= 0) posix_spawn_file_actions_adddup2(&actions, pipes[k].write, k + 1);
    else posix_spawn_file_actions_addopen(&actions, k + 1, "/dev/null", O_WRONLY, 0);
  }
  // The pointers borrow the strings of argv, which outlive the spawn call; the list has to end
  // with a null pointer.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ChildProcess child;
  const int rc = ::posix_spawnp(&child.pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write ends, or the pipes would never report their end and wait
  // would block forever.
  for (Pipe& p : pipes) close_fd(p.write);
  if (rc != 0) {
    // The pid is unspecified after a failed spawn; without the reset the destructor could kill an
    // unrelated process. The error is the return value itself, not errno.
    child.pid_ = -1;
    close_all();
    return std::unexpected(std::error_code(rc, std::generic_category()));
  }
  child.out_fd_ = pipes[0].read;
  child.err_fd_ = pipes[1].read;
  return child;
}

// The source is left with -1 everywhere, so its destructor neither kills the child nor closes the
// pipes that moved.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_fd_(std::exchange(other.out_fd_, -1)),
      err_fd_(std::exchange(other.err_fd_, -1)),
      status_(other.status_),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended and reaped before its pid is overwritten.
    kill();
    close_pipes();
    pid_ = std::exchange(other.pid_, -1);
    out_fd_ = std::exchange(other.out_fd_, -1);
    err_fd_ = std::exchange(other.err_fd_, -1);
    status_ = other.status_;
    out_ = std::move(other.out_);
    err_ = std::move(other.err_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  kill();
  close_pipes();
}

void ChildProcess::close_pipes() noexcept {
  close_fd(out_fd_);
  close_fd(err_fd_);
}

// Reads both pipes in turn as data arrives. With to_end it blocks until both have closed;
// otherwise it returns as soon as nothing is ready.
void ChildProcess::drain(bool to_end) {
  int* fds[2] = {&out_fd_, &err_fd_};
  std::string* sinks[2] = {&out_, &err_};
  char buf[65536];
  for (;;) {
    pollfd watch[2];
    int count = 0;
    int which[2];
    for (int k = 0; k < 2; ++k)
      if (*fds[k] >= 0) {
        watch[count] = {*fds[k], POLLIN, 0};
        which[count++] = k;
      }
    if (count == 0) return;
    const int ready = ::poll(watch, static_cast<nfds_t>(count), to_end ? -1 : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    for (int i = 0; i < count; ++i) {
      // A hang-up must lead to a read as well, since the read of 0 bytes is what closes the
      // descriptor and lets the loop end.
      if (!(watch[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int k = which[i];
      const ssize_t n = ::read(*fds[k], buf, sizeof buf);
      if (n > 0) {
        sinks[k]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close_fd(*fds[k]);
      }
    }
  }
}

std::expected<std::optional<int>, std::error_code> ChildProcess::poll() {
  drain(false);
  // Once reaped, the pid may belong to another process, so waitpid is not called again. The drain
  // above still runs and can pick up late output.
  if (status_ || pid_ < 0) return status_;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r < 0) return std::unexpected(last_error());
  if (r == 0) return std::optional<int>{};
  pid_ = -1;
  status_ = exit_code_of(status);
  return status_;
}

std::expected<int, std::error_code> ChildProcess::wait() {
  drain(true);
  if (status_) return *status_;
  // Neither a status nor a child: the object was moved from.
  if (pid_ < 0) return std::unexpected(std::make_error_code(std::errc::no_child_process));
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(last_error());
  }
  pid_ = -1;
  status_ = exit_code_of(status);
  return *status_;
}

// A child that has ended but is not reaped still holds its pid, so the signal cannot reach a
// stranger.
void ChildProcess::kill() noexcept {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
  pid_ = -1;
  status_ = exit_code_of(status);
}

// A nonzero exit code is a result here, not an error; errors mean that starting or waiting failed.
std::expected<ChildResult, std::error_code> run_child(const std::vector<std::string>& argv) {
  auto child = ChildProcess::start(argv, ChildStream::Capture, ChildStream::Capture);
  if (!child) return std::unexpected(child.error());
  auto status = child->wait();
  if (!status) return std::unexpected(status.error());
  return ChildResult{*status, child->output(), child->error_output()};
}

}  // namespace vx::jobs
