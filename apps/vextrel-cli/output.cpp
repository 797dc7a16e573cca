#include "output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "control/wire.hpp"
#include "pennox/posix/fd.hpp"
#include "record/parser.hpp"
#include "record/printer.hpp"

namespace vx::cli {
namespace {

bool write_fd(int fd, std::string_view text) { return posix::write_all(fd, text) == 0; }

}  // namespace

ResultOutput::~ResultOutput() {
  if (owned_) ::close(fd_);
}

bool ResultOutput::write(std::string_view text) { return write_fd(fd_, text); }

ResultOutput open_result_output() {
  std::cout.flush();
  std::fflush(stdout);
  // Close-on-exec: the programs the engine starts (curl, update-mime-database) must not write results.
  int kept = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) return ResultOutput(1, false);
  if (::dup2(2, 1) < 0) {
    ::close(kept);
    return ResultOutput(1, false);
  }
  return ResultOutput(kept, true);
}

std::string json_text(const Json& value, bool pretty) {
  if (!pretty) return control::wire_json(value);
  // Texts that are not valid UTF-8 are mended the same way in both forms.
  auto mended = record::parse(control::wire_json(value));
  return record::to_pretty(mended ? *mended : value);
}

bool print_json(ResultOutput& out, const Json& value, bool pretty) {
  return out.write(json_text(value, pretty) + "\n");
}

void write_error(std::string_view text) { (void)write_fd(2, text); }

}  // namespace vx::cli
