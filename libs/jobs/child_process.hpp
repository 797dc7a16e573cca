#pragma once
// Child processes started without a shell: the program is looked up on PATH, every argument is passed
// as one argument, standard input is the null device. The owner of a running child may poll it, read
// what it wrote so far, kill it and wait for it; a child still running when its owner lets go is killed
// and reaped, so no process outlives a cancelled or abandoned job.
#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vx::jobs {

enum class ChildStream : unsigned char { Capture, Discard };

class ChildProcess {
 public:
  // `argv[0]` is the program, looked up on PATH. Fails with the system's error when it cannot start.
  static std::expected<ChildProcess, std::error_code> start(const std::vector<std::string>& argv, ChildStream output,
                                                            ChildStream error_output);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // The exit code once the child has ended (128 + the signal number for a child killed by a signal),
  // none while it runs. Reads the captured outputs as far as they go without blocking.
  std::expected<std::optional<int>, std::error_code> poll();
  // Waits for the end, reading the captured outputs to their end.
  std::expected<int, std::error_code> wait();
  // Ends the child (SIGKILL) and reaps it; nothing when it has already ended.
  void kill() noexcept;

  const std::string& output() const { return out_; }
  const std::string& error_output() const { return err_; }

 private:
  ChildProcess() = default;
  void drain(bool to_end);
  void close_pipes() noexcept;

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::optional<int> status_;
  std::string out_;
  std::string err_;
};

struct ChildResult {
  int status = 0;  // as ChildProcess::wait
  std::string output;
  std::string error_output;
};

// Starts the child with both outputs captured and waits for it.
std::expected<ChildResult, std::error_code> run_child(const std::vector<std::string>& argv);

}  // namespace vx::jobs
