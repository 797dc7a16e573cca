#include "kernel/adapter/file_guard.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <string>

#include "kernel/exchange/stl_layout.hpp"
#include "pennox/posix/fd.hpp"

namespace vx::kernel::adapter {
namespace {

std::atomic<std::uint64_t> size_limit{kDefaultModelFileSizeLimit};

using posix::Fd;

// Walks the file once in blocks, following STEP's strings ('...' with '' inside) and comments (/* */).
bool step_nesting_within_limit(int fd) {
  char buf[1 << 16];
  std::size_t depth = 0;
  bool in_string = false, in_comment = false;
  char prev = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (in_comment) {
        if (prev == '*' && c == '/') in_comment = false, prev = 0;
        else prev = c;
        continue;
      }
      if (in_string) {
        // A doubled quote stays inside the string: it closes here and opens again at once.
        if (c == '\'') in_string = false;
        prev = c;
        continue;
      }
      if (c == '\'') {
        in_string = true;
      } else if (prev == '/' && c == '*') {
        in_comment = true;
        prev = 0;
        continue;
      } else if (c == '(') {
        if (++depth > kStepNestingLimit) return false;
      } else if (c == ')') {
        if (depth > 0) --depth;
      }
      prev = c;
    }
  }
}

}  // namespace

std::uint64_t model_file_size_limit() { return size_limit.load(std::memory_order_relaxed); }
void set_model_file_size_limit(std::uint64_t bytes) { size_limit.store(bytes, std::memory_order_relaxed); }

bool model_file_acceptable(std::string_view path, ModelFileKind kind) {
  // Opened without blocking, so that a FIFO answers its type instead of waiting for a writer.
  Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > model_file_size_limit()) return false;
  switch (kind) {
    case ModelFileKind::Stl: {
      unsigned char head[kernel::exchange::kStlHeaderBytes];
      const ssize_t got = ::pread(fd.get(), head, sizeof head, 0);
      if (got < 0) return false;
      const auto layout =
          kernel::exchange::stl_layout(std::span(head, static_cast<std::size_t>(got)), size).layout;
      return layout == kernel::exchange::StlLayout::Binary || layout == kernel::exchange::StlLayout::Ascii;
    }
    case ModelFileKind::Step:
      return step_nesting_within_limit(fd.get());
    case ModelFileKind::Iges:
      return true;
  }
  return false;
}

std::optional<std::uint64_t> iges_first_foreign_line(std::string_view path) {
  Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  char buf[1 << 16];
  std::uint64_t line = 1;
  std::size_t column = 0;  // characters of the current line so far
  char section = 0;
  const auto record = [&] {
    return column >= 73 && (section == 'S' || section == 'G' || section == 'D' || section == 'P' || section == 'T');
  };
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n') {
        if (!record()) return line;
        ++line;
        column = 0;
        section = 0;
      } else if (c != '\r') {
        if (++column == 73) section = c;
      }
    }
  }
  if (column > 0 && !record()) return line;
  return std::nullopt;
}

}  // namespace vx::kernel::adapter

namespace vx::kernel::adapter {
namespace {

struct ReaderCall {
  const std::function<void()>* read;
  std::exception_ptr failure;
};

void* reader_thread(void* arg) {
  auto* call = static_cast<ReaderCall*>(arg);
  try {
    (*call->read)();
  } catch (...) {
    call->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void run_on_reader_stack(const std::function<void()>& read) {
  ReaderCall call{&read, nullptr};
  pthread_attr_t attr;
  bool started = false;
  pthread_t thread{};
  if (pthread_attr_init(&attr) == 0) {
    // The stack's pages are only touched as deep as the read goes.
    started = pthread_attr_setstacksize(&attr, kReaderStackBytes) == 0 &&
              pthread_create(&thread, &attr, &reader_thread, &call) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    read();
    return;
  }
  pthread_join(thread, nullptr);
  if (call.failure) std::rethrow_exception(call.failure);
}

}  // namespace vx::kernel::adapter
