#include "output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include <fmt/format.h>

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

std::string terminal_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      out += fmt::format("\\x{:02x}", c);
    } else if (c == 0xC2 && next(1) >= 0x80 && next(1) < 0xA0) {
      out += fmt::format("\\u{:04x}", next(1));  // C1 controls
      ++i;
    } else if (c == 0xE2 && next(1) == 0x80 &&
               ((next(2) >= 0x8E && next(2) <= 0x8F) || (next(2) >= 0xAA && next(2) <= 0xAE))) {
      out += fmt::format("\\u{:04x}", 0x2000 + (next(2) - 0x80));  // marks and embeddings
      i += 2;
    } else if (c == 0xE2 && next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9) {
      out += fmt::format("\\u{:04x}", 0x2040 + (next(2) - 0x80));  // isolates
      i += 2;
    } else if (c == 0xD8 && next(1) == 0x9C) {
      out += "\\u061c";  // the Arabic letter mark
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Standard error is the user's terminal: what a script, a file or a peer put in a message must not
// drive it (set its title or colours, reorder a line).
void write_error(std::string_view text) { (void)write_fd(2, terminal_safe(text)); }

}  // namespace vx::cli
