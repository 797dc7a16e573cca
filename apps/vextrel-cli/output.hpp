#pragma once
// Where results go: the original standard output, kept aside at start, while descriptor 1 becomes a copy
// of standard error so that whatever the kernel and the libraries print cannot mix into the results.
#include <mutex>
#include <string>
#include <string_view>

#include "record/json.hpp"

namespace vx::cli {

using Json = record::Json;

class ResultOutput {
 public:
  explicit ResultOutput(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ResultOutput(const ResultOutput&) = delete;
  ResultOutput& operator=(const ResultOutput&) = delete;
  ~ResultOutput();

  // The whole text, or false.
  bool write(std::string_view text);
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_;
};

// Flushes stdio, duplicates descriptor 1 for the results and makes descriptor 1 a copy of descriptor 2.
// When a step fails, results go to the ordinary standard output.
ResultOutput open_result_output();

// Compact (no blank at all) or indented by two blanks; a line feed after it. False when the write failed.
bool print_json(ResultOutput& out, const Json& value, bool pretty);
std::string json_text(const Json& value, bool pretty);

// Control and bidirectional characters escaped (\x1b, \u202e); line feeds and tabs kept.
std::string terminal_safe(std::string_view text);

// Everything written to standard error at once, so that lines of two threads never interleave; control
// characters escaped (terminal_safe).
void write_error(std::string_view text);

// The result output shared by the threads of the MCP server, one whole message at a time.
class SharedOutput {
 public:
  explicit SharedOutput(ResultOutput& out) : out_(out) {}
  bool write(std::string_view text) {
    std::lock_guard lock(mutex_);
    return out_.write(text);
  }

 private:
  std::mutex mutex_;
  ResultOutput& out_;
};

}  // namespace vx::cli
