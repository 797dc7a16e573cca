#include "kernel/adapter/file_guard.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/exchange/stl_layout.hpp"
#include "pennox/posix/fd.hpp"

namespace vx::kernel::adapter {
namespace {

std::atomic<std::uint64_t> size_limit{kDefaultModelFileSizeLimit};

using posix::Fd;

}  // namespace

std::uint64_t model_file_size_limit() { return size_limit.load(std::memory_order_relaxed); }
void set_model_file_size_limit(std::uint64_t bytes) { size_limit.store(bytes, std::memory_order_relaxed); }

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

// STEP instance numbers as the kernel keeps them: a larger number is not followed.
constexpr std::uint64_t kLargestFollowedNumber = 0xFFFFFFFFu;

// The instances of a STEP file and the instances each refers to, as written, for the one check that
// needs them all: whether an instance refers back to itself.
class StepReferences {
 public:
  // An instance name (#N at the outer level) opens its instance until the next ';' there.
  void begin(std::uint64_t number, std::uint64_t line) {
    open_ = number <= kLargestFollowedNumber;
    if (!open_) return;
    numbers_.push_back(static_cast<std::uint32_t>(number));
    lines_.push_back(line);
    first_reference_.push_back(references_.size());
  }
  void refer(std::uint64_t number) {
    if (open_ && number <= kLargestFollowedNumber) references_.push_back(static_cast<std::uint32_t>(number));
  }
  void end() { open_ = false; }

  // The first instance found on a cycle of references, searched from each instance in file order. A
  // number written twice stands for all its instances, since readers differ on which one they keep.
  std::optional<ReferenceCycle> first_cycle() const {
    const std::size_t count = numbers_.size();
    if (count == 0) return std::nullopt;
    std::vector<std::size_t> by_number(count);
    for (std::size_t k = 0; k < count; ++k) by_number[k] = k;
    std::stable_sort(by_number.begin(), by_number.end(),
                     [&](std::size_t a, std::size_t b) { return numbers_[a] < numbers_[b]; });
    // One node per number (its first instance's line), its references those of all its instances.
    std::vector<std::size_t> node_of(count);
    std::vector<std::uint32_t> node_numbers;
    std::vector<std::uint64_t> node_lines;
    for (const std::size_t k : by_number) {
      if (node_numbers.empty() || node_numbers.back() != numbers_[k]) {
        node_numbers.push_back(numbers_[k]);
        node_lines.push_back(lines_[k]);
      }
      node_of[k] = node_numbers.size() - 1;
    }
    const std::size_t nodes = node_numbers.size();
    const auto references_end = [&](std::size_t k) {
      return k + 1 < count ? first_reference_[k + 1] : references_.size();
    };
    std::vector<std::size_t> first_edge(nodes + 1, 0);
    for (std::size_t k = 0; k < count; ++k) first_edge[node_of[k] + 1] += references_end(k) - first_reference_[k];
    for (std::size_t v = 0; v < nodes; ++v) first_edge[v + 1] += first_edge[v];
    std::vector<std::size_t> fill(first_edge.begin(), first_edge.end() - 1);
    std::vector<std::size_t> edges(references_.size(), nodes);  // `nodes`: a dangling reference
    for (std::size_t k = 0; k < count; ++k)
      for (std::size_t r = first_reference_[k]; r < references_end(k); ++r) {
        const auto at = std::lower_bound(node_numbers.begin(), node_numbers.end(), references_[r]);
        edges[fill[node_of[k]]++] =
            at != node_numbers.end() && *at == references_[r] ? std::size_t(at - node_numbers.begin()) : nodes;
      }
    // Depth first without recursion: 0 not seen, 1 on the current path, 2 done.
    std::vector<std::uint8_t> state(nodes, 0);
    std::vector<std::pair<std::size_t, std::size_t>> path;  // node, its next edge
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t root = node_of[k];
      if (state[root] != 0) continue;
      state[root] = 1;
      path.emplace_back(root, first_edge[root]);
      while (!path.empty()) {
        auto& [at, next] = path.back();
        if (next == first_edge[at + 1]) {
          state[at] = 2;
          path.pop_back();
          continue;
        }
        const std::size_t to = edges[next++];
        if (to == nodes) continue;  // a dangling reference is the kernel's to refuse
        if (state[to] == 1) return ReferenceCycle{node_lines[to], node_numbers[to]};
        if (state[to] == 0) {
          state[to] = 1;
          path.emplace_back(to, first_edge[to]);
        }
      }
    }
    return std::nullopt;
  }

 private:
  std::vector<std::uint32_t> numbers_;
  std::vector<std::uint64_t> lines_;
  std::vector<std::size_t> first_reference_;
  std::vector<std::uint32_t> references_;
  bool open_ = false;
};

// The one pass over a STEP file, in blocks: its nesting, its numbers and its references, outside its
// strings ('...' with '' inside) and comments (/* */). It stops at the first refusal.
void scan_step(int fd, ModelFileScan& scan) {
  char buf[1 << 16];
  WordScan words;
  StepReferences references;
  std::uint64_t line = 1;
  std::size_t depth = 0;
  bool in_string = false, in_comment = false;
  char prev = 0;
  // The digits after a '#': an instance's name at the outer level, a reference inside parentheses.
  bool in_number = false, digits = false;
  std::uint64_t number = 0;
  // A '#N' inside parentheses waits for its next character: followed by '=' it names an instance all the
  // same, since the kernel's parser starts a new instance there whatever the parentheses left open.
  std::optional<std::uint64_t> pending;
  const auto end_number = [&] {
    in_number = false;
    if (!digits) return;
    if (depth == 0)
      references.begin(number, line);
    else
      pending = number;
  };
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      scan.readable = false;
      return;
    }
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
        // A doubled quote stays inside the string: it closes here and opens again at once.
        if (c == '\'') in_string = false;
        prev = c;
        continue;
      }
      if (in_number) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
          digits = true;
          number = number > kLargestFollowedNumber ? number : number * 10 + static_cast<std::uint64_t>(c - '0');
        } else {
          end_number();
        }
      }
      if (pending && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        if (c == '=') {
          references.begin(*pending, line);
          depth = 0;
        } else {
          references.refer(*pending);
        }
        pending.reset();
      }
      if (word_char(c)) {
        words.add(c, line);
        if (c == '#') in_number = true, digits = false, number = 0;
        prev = c;
        continue;
      }
      if (!words.end()) {
        scan.non_finite = words.found();
        return;
      }
      if (c == '\'') {
        in_string = true;
      } else if (prev == '/' && c == '*') {
        in_comment = true;
        prev = 0;
        continue;
      } else if (c == '(') {
        if (++depth > kStepNestingLimit) {
          scan.too_deep = line;
          return;
        }
      } else if (c == ')') {
        if (depth > 0) --depth;
      } else if (c == ';' && depth == 0) {
        references.end();
      }
      prev = c;
    }
  }
  if (in_number) end_number();
  if (pending) references.refer(*pending);
  if (!words.end()) {
    scan.non_finite = words.found();
    return;
  }
  scan.cycle = references.first_cycle();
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

ModelFileScan scan_model_file(std::string_view path, ModelFileKind kind) {
  ModelFileScan scan;
  // Opened without blocking, so that a FIFO answers its type instead of waiting for a writer.
  Fd fd(::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return scan;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return scan;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > model_file_size_limit()) return scan;
  switch (kind) {
    case ModelFileKind::Stl: {
      unsigned char head[kernel::exchange::kStlHeaderBytes];
      const ssize_t got = ::pread(fd.get(), head, sizeof head, 0);
      if (got < 0) return scan;
      const auto layout =
          kernel::exchange::stl_layout(std::span(head, static_cast<std::size_t>(got)), size).layout;
      scan.readable = layout == kernel::exchange::StlLayout::Binary || layout == kernel::exchange::StlLayout::Ascii;
      break;
    }
    case ModelFileKind::Step:
      scan.readable = true;
      scan_step(fd.get(), scan);
      break;
    case ModelFileKind::Iges:
      scan.readable = true;
      scan.non_finite = iges_non_finite(fd.get());
      break;
  }
  return scan;
}

bool model_file_acceptable(std::string_view path, ModelFileKind kind) { return scan_model_file(path, kind).acceptable(); }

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

// Below the reader's stack, pages no access may reach, so that a frame larger than a page still faults
// there rather than landing in another mapping.
constexpr std::size_t kReaderGuardBytes = std::size_t{1} << 20;
// The signal stack the kernel's fault handler runs on once the reader's stack is full: room for the
// handler, the crash handler before it and the sanitizers' frames.
constexpr std::size_t kSignalStackBytes = std::size_t{256} << 10;
// A read that touched any of its stack's lowest pages went to its end.
constexpr std::size_t kExhaustedBytes = std::size_t{256} << 10;

// One mapping per read, from low to high: a guard, the signal stack, another guard, the stack. Mapped
// fresh each time, so that which of its pages are resident afterwards tells how deep the read went.
class ReaderStack {
 public:
  ReaderStack() {
    void* at = ::mmap(nullptr, kTotal, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                      -1, 0);
    if (at == MAP_FAILED) return;
    base_ = static_cast<char*>(at);
    if (::mprotect(base_, kReaderGuardBytes, PROT_NONE) != 0 ||
        ::mprotect(signal_stack() + kSignalStackBytes, kReaderGuardBytes, PROT_NONE) != 0) {
      ::munmap(base_, kTotal);
      base_ = nullptr;
    }
  }
  ~ReaderStack() {
    if (base_) ::munmap(base_, kTotal);
  }
  ReaderStack(const ReaderStack&) = delete;
  ReaderStack& operator=(const ReaderStack&) = delete;

  bool mapped() const { return base_ != nullptr; }
  char* signal_stack() const { return base_ + kReaderGuardBytes; }
  char* stack() const { return signal_stack() + kSignalStackBytes + kReaderGuardBytes; }

  bool exhausted() const {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((kExhaustedBytes + page - 1) / page);
    if (::mincore(stack(), kExhaustedBytes, resident.data()) != 0) return false;
    return std::ranges::any_of(resident, [](unsigned char r) { return (r & 1) != 0; });
  }

 private:
  static constexpr std::size_t kTotal = kReaderGuardBytes + kSignalStackBytes + kReaderGuardBytes + kReaderStackBytes;
  char* base_ = nullptr;
};

struct ReaderCall {
  const std::function<void()>* read;
  const ReaderStack* stack;
  std::exception_ptr failure;
};

void* reader_thread(void* arg) {
  auto* call = static_cast<ReaderCall*>(arg);
  // The thread's signal stack while it reads; the one it had before (a sanitizer's, which the sanitizer
  // frees when the thread ends) is put back after.
  stack_t ours{}, before{};
  ours.ss_sp = call->stack->signal_stack();
  ours.ss_size = kSignalStackBytes;
  const bool replaced = ::sigaltstack(&ours, &before) == 0;
  try {
    (*call->read)();
  } catch (...) {
    call->failure = std::current_exception();
  }
  if (replaced) ::sigaltstack(&before, nullptr);
  return nullptr;
}

}  // namespace

ReaderRun run_on_reader_stack(const std::function<void()>& read) {
  const ReaderStack stack;
  ReaderCall call{&read, &stack, nullptr};
  pthread_attr_t attr;
  bool started = false;
  pthread_t thread{};
  if (stack.mapped() && pthread_attr_init(&attr) == 0) {
    // The stack's pages are only touched as deep as the read goes.
    started = pthread_attr_setstack(&attr, stack.stack(), kReaderStackBytes) == 0 &&
              pthread_create(&thread, &attr, &reader_thread, &call) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    read();
    return {};
  }
  pthread_join(thread, nullptr);
  if (call.failure) std::rethrow_exception(call.failure);
  return ReaderRun{stack.exhausted()};
}

}  // namespace vx::kernel::adapter
