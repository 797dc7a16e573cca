#include "kernel/adapter/file_guard.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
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


namespace {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

bool icontains(std::string_view text, std::string_view part) {
  for (std::size_t k = 0; k + part.size() <= text.size(); ++k)
    if (iequal(text.substr(k, part.size()), part)) return true;
  return false;
}

// Words longer than this are kept only in part: a longer number is refused as one beyond the doubles.
constexpr std::size_t kLongestWord = 4096;

// Collects the words of a file and stops at the first one that is a number but not finite.
class WordScan {
 public:
  // With `d_exponent`, D stands for E in the exponent of a real, as in IGES.
  explicit WordScan(bool d_exponent = false) : d_exponent_(d_exponent) {}

  // False once a non-finite number was found.
  bool add(char c, std::uint64_t line) {
    if (word_.empty()) line_ = line;
    if (word_.size() < kLongestWord) word_.push_back(c);
    else long_ = true;
    return true;
  }
  // Ends the current word; false when it was a non-finite number.
  bool end() {
    if (word_.empty()) return true;
    std::string read = word_;
    if (d_exponent_) std::replace_if(read.begin(), read.end(), [](char c) { return c == 'D' || c == 'd'; }, 'E');
    const bool bad = non_finite_number_word(read) || (long_ && looks_numeric());
    if (bad) found_ = NonFiniteNumber{line_, word_.substr(0, 40)};
    word_.clear();
    long_ = false;
    return !bad;
  }
  std::optional<NonFiniteNumber> found() const { return found_; }

 private:
  bool looks_numeric() const {
    std::string_view w = word_;
    if (!w.empty() && (w[0] == '+' || w[0] == '-')) w.remove_prefix(1);
    return !w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '.');
  }

  bool d_exponent_;
  std::string word_;
  std::uint64_t line_ = 0;
  bool long_ = false;
  std::optional<NonFiniteNumber> found_;
};

bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == '_' || c == '#';
}

std::optional<NonFiniteNumber> step_non_finite(int fd) {
  char buf[1 << 16];
  WordScan words;
  std::uint64_t line = 1;
  bool in_string = false, in_comment = false;
  char prev = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n') ++line;
      if (in_comment) {
        if (prev == '*' && c == '/') in_comment = false, prev = 0;
        else prev = c;
        continue;
      }
      if (in_string) {
        if (c == '\'') in_string = false;
        prev = c;
        continue;
      }
      if (word_char(c)) {
        words.add(c, line);
        prev = c;
        continue;
      }
      if (!words.end()) return words.found();
      if (c == '\'') {
        in_string = true;
      } else if (prev == '/' && c == '*') {
        in_comment = true;
        prev = 0;
        continue;
      }
      prev = c;
    }
  }
  if (!words.end()) return words.found();
  return std::nullopt;
}

// The fields of an IGES file's global and parameter sections, read as one text per section kind (the
// data columns of each record run on into the next record), Hollerith strings (nH...) passed over.
class IgesFields {
 public:
  // One record's data columns; false once a non-finite number was found.
  bool feed(std::string_view data, std::uint64_t line) {
    for (const char c : data) {
      if (!feed_char(c, line)) return false;
    }
    return true;
  }
  bool finish() { return words_.end(); }
  std::optional<NonFiniteNumber> found() const { return words_.found(); }

  // The global section names its own delimiters in its first two fields ("1H," and "1H;" by default).
  void set_delimiters(char field, char record) { field_ = field, record_ = record; }

 private:
  bool feed_char(char c, std::uint64_t line) {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    if (c == field_ || c == record_) {
      count_.clear();
      counting_ = true;
      return words_.end();
    }
    if (counting_) {
      if (c == ' ' && count_.empty()) return true;
      if (std::isdigit(static_cast<unsigned char>(c))) {
        count_.push_back(c);
        if (count_.size() > 9) counting_ = false;
        return words_.add(c, line);
      }
      counting_ = false;
      if ((c == 'H' || c == 'h') && !count_.empty()) {
        std::uint64_t n = 0;
        std::from_chars(count_.data(), count_.data() + count_.size(), n);
        skip_ = n;
        words_ = WordScan(true);
        return true;
      }
    }
    if (c == ' ') return true;
    return words_.add(c, line);
  }

  WordScan words_{true};
  std::string count_;
  bool counting_ = true;
  std::uint64_t skip_ = 0;
  char field_ = ',', record_ = ';';
};

// The delimiters the global section's first two fields name, "1H," and "1H;" by default.
void iges_delimiters(std::string_view global, char& field, char& record) {
  field = ',', record = ';';
  std::size_t at = 0;
  while (at < global.size() && global[at] == ' ') ++at;
  if (global.substr(at, 2) == "1H" && at + 2 < global.size()) {
    field = global[at + 2];
    at += 3;
  }
  if (at < global.size() && global[at] == field) ++at;
  while (at < global.size() && global[at] == ' ') ++at;
  if (global.substr(at, 2) == "1H" && at + 2 < global.size()) record = global[at + 2];
}

std::optional<NonFiniteNumber> iges_non_finite(int fd) {
  char buf[1 << 16];
  std::string record;
  std::uint64_t line = 0;
  bool delimiters_known = false;
  std::string global_head;
  IgesFields global, parameters;
  const auto take = [&]() -> bool {
    ++line;
    if (!record.empty() && record.back() == '\r') record.pop_back();
    if (record.size() < 73) return true;
    const char section = record[72];
    if (section == 'G') {
      if (!delimiters_known && global_head.size() < 16) global_head += record.substr(0, 16);
      return global.feed(std::string_view(record).substr(0, 72), line);
    }
    if (section == 'P') {
      if (!delimiters_known) {
        char field = ',', end = ';';
        iges_delimiters(global_head, field, end);
        parameters.set_delimiters(field, end);
        delimiters_known = true;
      }
      return parameters.feed(std::string_view(record).substr(0, 64), line);
    }
    return true;
  };
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        if (record.size() < 128) record.push_back(buf[i]);
        continue;
      }
      const bool go_on = take();
      record.clear();
      if (!go_on) return global.found() ? global.found() : parameters.found();
    }
  }
  if (!record.empty() && !take()) return global.found() ? global.found() : parameters.found();
  if (!global.finish()) return global.found();
  if (!parameters.finish()) return parameters.found();
  return std::nullopt;
}

}  // namespace

bool non_finite_number_word(std::string_view word) {
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) word.remove_prefix(1);
  if (word.empty()) return false;
  if (iequal(word, "NAN") || iequal(word, "INF") || iequal(word, "INFINITY")) return true;
  const bool numeric = std::isdigit(static_cast<unsigned char>(word[0])) ||
                       (word[0] == '.' && word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1])));
  if (!numeric) return false;
  // The forms some writers give to what is not a number: 1.#INF, 1.#QNAN, 1.#IND.
  if (word.find('#') != std::string_view::npos || icontains(word, "INF") || icontains(word, "NAN")) return true;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the doubles, or below their smallest (which rounds to zero and is harmless).
    const std::size_t e = word.find_first_of("eE");
    return e == std::string_view::npos || e + 1 >= word.size() || word[e + 1] != '-';
  }
  return ec == std::errc() && !std::isfinite(value);
}

std::optional<NonFiniteNumber> first_non_finite_number(std::string_view path, ModelFileKind kind) {
  if (kind == ModelFileKind::Stl) return std::nullopt;
  Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return kind == ModelFileKind::Step ? step_non_finite(fd.get()) : iges_non_finite(fd.get());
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
