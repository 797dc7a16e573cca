/*
 * Turns a fatal error, an uncaught exception or a fatal signal into a written report, a message
 * and the end of the process. install_crash_hook fills one HookState and publishes it through
 * `state`, which the three entry points then read. on_fatal_error and on_terminate meet in
 * report_and_end, which builds its text with ordinary strings; on_fatal_signal fills static
 * buffers, since the heap may be locked or damaged when it runs. The thread that wins claim_crash
 * reports, waits for pending saves, shows the message and exits, while another failing thread
 * holds. find_latest_crash_report later finds the reports by their name pattern.
 */
#include "app/session/crash_report.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include <fmt/format.h>

#include "app/log/operation_log.hpp"
#include "app/log/recent_operations.hpp"
#include "app/session/file_time.hpp"
#include "app/session/pending_saves.hpp"
#include "app/session/session_file.hpp"
#include "jobs/catalogue.hpp"
#include "jobs/fatal.hpp"
#include "jobs/thread.hpp"
#include "kernel/bridge/shape.hpp"
#include "persist/atomic_write.hpp"
#include "persist/config.hpp"
#include "persist/history_check.hpp"

namespace vx::app {
namespace {

using namespace std::chrono_literals;

// A signal's index here is also its index in HookState::previous, so installation and chain_signal
// must walk this same array.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr auto kSaveWait = 20s;

// ---- state prepared at installation, read by every path ----------------------------------------------

struct HookState {
  std::filesystem::path folder;
  std::string command_line;
  // Null when no hook was set before; on_fatal_error then prints to standard error itself.
  jobs::CrashHook previous_hook = nullptr;
  std::terminate_handler previous_terminate = nullptr;
  struct sigaction previous[std::size(kFatalSignals)]{};
  // For the signal path: the same texts as fixed bytes.
  char folder_text[4096] = {};
  char message_program[4096] = {};  // empty: no message box, the standard error line only
  char message_option[32] = {};
  char head[8192] = {};  // "Systeme : ..." and "Ligne de commande : ..." lines
  // localtime_r may take locks, so the signal path adds this fixed offset to the UTC clock
  // instead.
  long utc_offset = 0;   // seconds east of UTC at installation
};
// Null until install_crash_hook has filled the whole record; the handlers read it without a check,
// so it must be set before they are registered.
HookState* state = nullptr;
// The written report's path, for the message box.
char path_buffer[4096 + 64];

// Set once and not cleared again: the thread that sets it ends the process.
std::atomic<bool> crashing{false};
std::atomic<pid_t> crashing_thread{0};

pid_t thread_id() noexcept { return static_cast<pid_t>(::syscall(SYS_gettid)); }
// On Linux the first thread's id equals the process id.
bool on_main_thread() noexcept { return thread_id() == ::getpid(); }

// A second failure while a report is under way: the first thread ends the process; should it hang,
// this one ends it after the same waits (the saves', the message box's). A failure inside the report
// code itself ends at once.
[[noreturn]] void hold_while_other_crashes() noexcept {
  // This thread already holds the claim, so waiting would be waiting for itself.
  if (crashing_thread.load() == thread_id()) ::_exit(kCrashExitCode);
  timespec pause{0, 5'000'000};
  // 200 pauses of 5 ms make a second, so 20 s + 20 s gives 8000 turns. Time spent waking up comes
  // on top, which leaves the first thread slightly more than its own limits.
  for (long i = 0; i < 1000 / 5 * (kSaveWait + kCrashMessageWait).count(); ++i) {
    timespec left = pause;
    while (::nanosleep(&left, &left) != 0) {}
  }
  ::_exit(kCrashExitCode);
}

bool claim_crash() noexcept {
  // exchange returns the old value, so exactly one caller sees false and goes on, however many
  // threads fail together.
  if (crashing.exchange(true)) return false;
  crashing_thread.store(thread_id());
  return true;
}

void show_crash_message_line() noexcept {
  static constexpr char line[] = "Vextrel: Click OK to Terminate\n";
  (void)!::write(STDERR_FILENO, line, sizeof line - 1);
}

void sleep_a_little() noexcept {
  timespec pause{0, 5'000'000};
  while (::nanosleep(&pause, &pause) != 0) {}
}

// The standard error line, then the message box of the message program, answered or not within
// kCrashMessageWait. Raw system calls only, as a fatal signal's handler allows: the child is made by
// clone without the library's fork handlers (a lock held by the failing thread would stop it), keeps
// only the standard streams and no blocked signal, and becomes the program at once. `report` is null
// when no report was written.
void show_crash_message(const char* report) noexcept {
  show_crash_message_line();
  if (!state->message_program[0]) return;
  // A null `report` ends the argument list early: the program then gets the option alone.
  char* argv[] = {state->message_program, state->message_option, const_cast<char*>(report), nullptr};
  // With SIGCHLD as its only flag, clone behaves like fork: the child runs on its own copy of the
  // memory, and waitpid below can collect it.
  const long child = ::syscall(SYS_clone, static_cast<unsigned long>(SIGCHLD), nullptr, nullptr, nullptr, nullptr);
  if (child == 0) {
    // The failing thread's blocked signals (the fault's own, inside its handler) would carry over the exec.
    const unsigned long no_signals = 0;
    (void)::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &no_signals, nullptr, sizeof no_signals);
    // A kernel without close_range makes the call fail; descriptors 3 to 1023 are then closed one
    // by one.
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
      for (int fd = 3; fd < 1024; ++fd) (void)::syscall(SYS_close, fd);
    (void)::syscall(SYS_execve, argv[0], argv, environ);
    ::syscall(SYS_exit_group, 127);
  }
  if (child < 0) return;
  const auto pid = static_cast<pid_t>(child);
  // 20 000 ms / 5 gives 4000 polls. WNOHANG keeps each one from blocking, so a box left open
  // cannot hold the process past the limit.
  for (long i = 0; i < std::chrono::milliseconds(kCrashMessageWait).count() / 5; ++i) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    // A result of 0 means the child still runs. An error other than an interruption means there is
    // no child left to wait for.
    if (ended == pid || (ended < 0 && errno != EINTR)) return;
    sleep_a_little();
  }
}

// The kernel ends each argument with a zero byte; these become spaces. "prog\0-x\0" is cut at 4
// and 7 and gives "prog -x". Empty when the file cannot be read.
std::string read_command_line() {
  auto bytes = persist::read_file("/proc/self/cmdline");
  if (!bytes) return {};
  std::string out;
  for (std::size_t start = 0; start < bytes->size();) {
    // Without a final zero byte find returns npos, which the minimum brings back to the end of the
    // text.
    const std::size_t end = std::min(bytes->find('\0', start), bytes->size());
    if (!out.empty()) out += ' ';
    out.append(*bytes, start, end - start);
    start = end + 1;
  }
  return out;
}

std::string stack_text() {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  std::string out;
  if (char** symbols = ::backtrace_symbols(frames, n)) {
    for (int i = 0; i < n; ++i) out += std::string(symbols[i]) + "\n";
    // backtrace_symbols makes a single allocation for the array and its strings, so the strings
    // must not be freed one by one.
    std::free(symbols);
  }
  // Drops the last line end, as crash_report_text adds its own after the stack.
  if (!out.empty()) out.pop_back();
  return out;
}

// ---- the report of a failure that reached a hook in ordinary code ------------------------------------

[[noreturn]] void report_and_end(std::string_view message, std::string location) noexcept {
  if (!claim_crash()) hold_while_other_crashes();
  // An exception leaving this noexcept function would go to std::terminate and back into
  // on_terminate. This thread already holds the claim, so the process would exit there without
  // waiting for saves or showing the message.
  try {
    log_operation("PANIC", fmt::format("{} ({})", message, location));
    CrashFacts facts;
    facts.time = local_now();
    facts.message = std::string(message);
    facts.location = std::move(location);
    facts.thread = crash_thread_label(jobs::current_thread_name(), on_main_thread());
    facts.stack = stack_text();
    facts.recent = last_operation_lines(60);
    facts.command_line = state->command_line;
    facts.log_path = operation_log_path();
    const std::string text = crash_report_text(facts);
    const std::string line = text + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    // path_buffer is filled only after a successful write. Being static it starts as zeros, so an
    // empty first byte below means that there is no report to show.
    if (const auto written = write_crash_report(state->folder, text))
      std::strncpy(path_buffer, written->c_str(), sizeof path_buffer - 1);
  } catch (...) {
    // Out of memory or the like: the process still ends as a crash.
  }
  // The process ends without flushing, so pending saves get up to 20 s first. The session thread
  // goes on without this wait.
  if (jobs::current_thread_name() != jobs::kSessionThread) wait_for_pending_saves(kSaveWait);
  show_crash_message(path_buffer[0] ? path_buffer : nullptr);
  terminate_process(kCrashExitCode);
}

// With suppression raised, the message is passed on and control returns to the caller; otherwise
// this call does not come back.
void on_fatal_error(std::string_view message) {
  if (persist::crash_report_suppression() > 0) {
    if (state->previous_hook) {
      state->previous_hook(message);
    } else {
      // A string_view need not end with a zero byte, so its length is given as the precision.
      std::fprintf(stderr, "fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
    }
    return;
  }
  const std::source_location where = jobs::fatal_error_location();
  report_and_end(message, panic_location_text(where.file_name(), where.line(), where.column()));
}

[[noreturn]] void on_terminate() noexcept {
  if (persist::crash_report_suppression() == 0) {
    // Kept when no exception is active, or when its type is none of those caught below.
    std::string message = "<panique sans message>";
    if (std::exception_ptr failure = std::current_exception()) {
      try {
        // Rethrowing is how the type held by an exception_ptr is found; the handlers then take the
        // text from each known kind.
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        message = e.what();
      } catch (const std::string& s) {
        message = s;
      } catch (const char* s) {
        message = s;
      } catch (...) {}
    }
    // An exception carries no source position, hence the fixed text.
    report_and_end(message, "<inconnu>");
  }
  if (state->previous_terminate) state->previous_terminate();
  // Reached only with suppression raised. The SIGABRT arrives in on_fatal_signal on this same
  // thread, which hands it to the previous action for the same reason.
  std::abort();
}

// ---- the report of a fatal signal: fixed buffers, write, rename, backtrace_symbols_fd ----------------

template <std::size_t N>
struct SafeText {
  // Not zero-terminated: read it together with `size`.
  char data[N];
  std::size_t size = 0;
  void put(std::string_view s) noexcept {
    // Text past the capacity is cut without notice: with 60 of 64 bytes used, a text of 10 adds
    // its first 4.
    const std::size_t n = std::min(s.size(), sizeof data - size);
    std::memcpy(data + size, s.data(), n);
    size += n;
  }
  // Digits are produced last first, so they are stored and then written backwards after the
  // padding. 7 with width 2 stores "7", puts one "0" and gives "07"; a number wider than `width`
  // is written whole.
  void put_number(unsigned long long v, int width = 1) noexcept {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i) put("0");
    while (n > 0) put(std::string_view(&digits[--n], 1));
  }
  // 16 digits hold 64 bits. 255 gives "0xff", and the do loop makes zero "0x0".
  void put_hex(unsigned long long v) noexcept {
    put("0x");
    char digits[16];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[v & 15];
      v >>= 4;
    } while (v > 0);
    while (n > 0) put(std::string_view(&digits[--n], 1));
  }
};
// Static because 48 KiB may not fit on the small stack a signal handler runs on. One is enough, as
// only the claiming thread writes to it.
SafeText<48 * 1024> report;
// 32 bytes longer than path_buffer, the room taken by the temporary name's suffix.
char temp_buffer[4096 + 96];

// write may take only part of the data or be interrupted, so it is repeated from where it stopped.
// Any other failure gives up silently, as the report goes on without that output.
void write_all_fd(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Days since 1970-01-01 to year, month, day (proleptic Gregorian).
void civil_from_days(long long z, long long& y, unsigned& m, unsigned& d) noexcept {
  // Counts from 0000-03-01 instead, so that a leap day is the last day of its year. Day 0 becomes
  // 719468: era 4, day 135080 of it, year 369 of it and day 306 of that year, which gives month 10
  // counted from March, so 1970-01-01.
  z += 719468;
  // An era is 400 years or 146097 days. Division truncates toward zero, so negative counts are
  // shifted first to round down.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // From March on, month lengths repeat in groups of five months with 153 days, which turns the
  // day of the year into a month from 0 (March) to 11 (February).
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so the calendar year is one more.
  if (m <= 2) ++y;
}

LocalTime safe_local_now() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long long local = static_cast<long long>(now.tv_sec) + state->utc_offset;
  long long days = local / 86400, rest = local % 86400;
  // Before 1970 the remainder is negative: -1 s gives day 0 and rest -1, corrected to day -1 and
  // 86399, or 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  long long y = 0;
  unsigned m = 1, d = 1;
  civil_from_days(days, y, m, d);
  return {static_cast<std::uint32_t>(y),
          m,
          d,
          static_cast<std::uint32_t>(rest / 3600),
          static_cast<std::uint32_t>(rest / 60 % 60),
          static_cast<std::uint32_t>(rest % 60),
          static_cast<std::uint32_t>(now.tv_nsec / 1'000'000)};
}

const char* signal_name(int sig) noexcept {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
  }
  return "signal";
}

// Gives the signal to whatever was installed before the hook. It may return, and the interrupted
// code then resumes.
void chain_signal(int sig, siginfo_t* info, void* context) noexcept {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (kFatalSignals[i] != sig) continue;
    const struct sigaction& previous = state->previous[i];
    // sa_handler and sa_sigaction may share storage; the flag tells which one is valid, so it is
    // tested first.
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
      previous.sa_sigaction(sig, info, context);
      return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
      previous.sa_handler(sig);
      return;
    }
    // The default action: put it back and let the signal come again once this handler returns.
    ::sigaction(sig, &previous, nullptr);
    ::raise(sig);
    return;
  }
}

// mkdir of every missing folder of the path, 0700 for those made here.
void make_folders(char* path) noexcept {
  // Starts after the first character so that a leading slash is not cut to an empty path. "/a/b"
  // makes "/a", then "/a/b"; mkdir fails on folders already there, which changes nothing.
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    ::mkdir(path, 0700);
    *p = '/';
  }
  ::mkdir(path, 0700);
}

void on_fatal_signal(int sig, siginfo_t* info, void* context) noexcept {
  // The chained handler may return into the interrupted code, which must find its errno unchanged.
  const int saved_errno = errno;
  if (persist::crash_report_suppression() > 0 || kernel::bridge::kernel_catches_faults()) {
    chain_signal(sig, info, context);
    errno = saved_errno;
    return;
  }
  // The claim comes before the static buffers are touched, so two failing threads cannot mix their
  // reports in them.
  if (!claim_crash()) hold_while_other_crashes();

  const LocalTime time = safe_local_now();
  auto& r = report;
  r.size = 0;
  r.put("Vextrel ");
  r.put(kVersion);
  r.put(" - rapport de plantage\nDate : ");
  r.put_number(time.year, 4);
  r.put("-");
  r.put_number(time.month, 2);
  r.put("-");
  r.put_number(time.day, 2);
  r.put(" ");
  r.put_number(time.hour, 2);
  r.put(":");
  r.put_number(time.minute, 2);
  r.put(":");
  r.put_number(time.second, 2);
  r.put(".");
  r.put_number(time.millisecond, 3);
  r.put("\n");
  // Holds two complete lines with their line ends, formatted at installation.
  r.put(state->head);
  r.put("Fil : ");
  const std::string_view name = jobs::current_thread_name();
  // The same choice as crash_thread_label, repeated here because that function returns a
  // std::string and could allocate.
  r.put(!name.empty() ? name : on_main_thread() ? std::string_view("main") : std::string_view("<sans nom>"));
  r.put("\nMessage : signal ");
  r.put(signal_name(sig));
  r.put(" (adresse ");
  r.put_hex(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr));
  r.put(")\nEmplacement : ");
  unsigned long long ip = 0;
#if defined(__x86_64__)
  // The instruction pointer saved when the signal struck, not one inside this handler. On other
  // processors it stays 0.
  if (context) ip = static_cast<unsigned long long>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#endif
  r.put_hex(ip);
  r.put("\n");
  if (const std::string_view log_path = prepared_operation_log_path(); !log_path.empty()) {
    r.put("Journal : ");
    r.put(log_path);
    r.put("\n");
  }
  r.put("\nDernieres operations :\n");
  // Text made ready beforehand in ordinary code, as collecting the lines here could allocate or
  // lock.
  r.put(prepared_recent_operation_lines());
  // The buffer ends at this heading: backtrace_symbols_fd writes the frames straight to each
  // descriptor after it.
  r.put("\nPile d'appels :\n");

  // The report's name, then a temporary name beside it that the finished report is renamed from.
  std::size_t at = 0;
  // Appends at the shared offset `at` and keeps one byte for the final zero. Set `at` back to 0
  // before starting another path.
  auto put_path = [&](char* out, std::size_t cap, std::string_view s) {
    const std::size_t n = std::min(s.size(), cap - 1 - at);
    std::memcpy(out + at, s.data(), n);
    at += n;
    out[at] = '\0';
  };
  put_path(path_buffer, sizeof path_buffer, state->folder_text);
  make_folders(path_buffer);
  at = 0;
  put_path(path_buffer, sizeof path_buffer, state->folder_text);
  {
    // Must give the same pattern as crash_file_name, or find_latest_crash_report would pass over
    // reports of signals.
    SafeText<64> file;
    file.put("/crash-");
    file.put_number(time.year, 4);
    file.put("-");
    file.put_number(time.month, 2);
    file.put("-");
    file.put_number(time.day, 2);
    file.put("_");
    file.put_number(time.hour, 2);
    file.put("-");
    file.put_number(time.minute, 2);
    file.put("-");
    file.put_number(time.second, 2);
    file.put(".txt");
    put_path(path_buffer, sizeof path_buffer, std::string_view(file.data, file.size));
  }
  // The extra byte copies the final zero.
  std::memcpy(temp_buffer, path_buffer, at + 1);
  {
    SafeText<32> suffix;
    // The suffix comes after ".txt", so a temporary file left behind does not match the name test
    // of find_latest_crash_report.
    suffix.put(".tmp-");
    suffix.put_number(static_cast<unsigned long long>(::getpid()));
    const std::size_t n = std::min(suffix.size, sizeof temp_buffer - 1 - at);
    std::memcpy(temp_buffer + at, suffix.data, n);
    temp_buffer[at + n] = '\0';
  }
  ::unlink(temp_buffer);
  // O_EXCL accepts only a file created by this call, which is why a leftover of the same name is
  // unlinked first. When this fails, the report still goes to standard error.
  const int fd = ::open(temp_buffer, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

  void* frames[64];
  const int depth = ::backtrace(frames, 64);
  write_all_fd(STDERR_FILENO, r.data, r.size);
  ::backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  write_all_fd(STDERR_FILENO, "\n", 1);
  bool reported = false;
  if (fd >= 0) {
    write_all_fd(fd, r.data, r.size);
    ::backtrace_symbols_fd(frames, depth, fd);
    // The data must be on disk before the rename, so that the final name does not stand for a
    // half-written report. A failed fsync counts as no report.
    const bool written = ::fsync(fd) == 0;
    ::close(fd);
    reported = written && ::rename(temp_buffer, path_buffer) == 0;
    if (!reported) ::unlink(temp_buffer);
  }
  if (name != jobs::kSessionThread) wait_for_pending_saves(kSaveWait);
  show_crash_message(reported ? path_buffer : nullptr);
  // Returning instead would run the faulting instruction again.
  terminate_process(kCrashExitCode);
}

}  // namespace

std::filesystem::path crash_folder(const std::filesystem::path& config) { return config / "crash"; }

std::string panic_location_text(std::string_view file, unsigned line, unsigned column) {
  return fmt::format("{}:{}:{}", file, line, column);
}

std::string crash_thread_label(std::string_view name, bool main_thread) {
  if (!name.empty()) return std::string(name);
  return main_thread ? "main" : "<sans nom>";
}

// on_fatal_signal writes the same layout piece by piece; a change to a heading or to the order
// belongs in both.
std::string crash_report_text(const CrashFacts& f) {
  std::string out = fmt::format(
      "Vextrel {} - rapport de plantage\nDate : {}\nSysteme : linux x86_64\nLigne de commande : {}\nFil : {}\n"
      "Message : {}\nEmplacement : {}\n",
      kVersion, format_timestamp(f.time), f.command_line, f.thread, f.message, f.location);
  if (f.log_path) out += "Journal : " + persist::path_text(*f.log_path) + "\n";
  out += "\nDernieres operations :\n";
  for (const std::string& line : f.recent) out += line + "\n";
  out += "\nPile d'appels :\n" + f.stack + "\n";
  return out;
}

std::string crash_file_name(const LocalTime& t) {
  return fmt::format("crash-{:04}-{:02}-{:02}_{:02}-{:02}-{:02}.txt", t.year, t.month, t.day, t.hour, t.minute,
                     t.second);
}

// The name takes the time of this call, which can be a second later than the date inside the text.
std::expected<std::filesystem::path, std::error_code> write_crash_report(const std::filesystem::path& folder,
                                                                         std::string_view text) {
  if (auto made = make_private_folder(folder); !made) return std::unexpected(made.error());
  const std::filesystem::path path = folder / crash_file_name(local_now());
  if (auto written = persist::write_file_atomically(text, path, 0600); !written)
    return std::unexpected(written.error());
  return path;
}

std::optional<std::filesystem::path> find_latest_crash_report(const std::filesystem::path& folder,
                                                              std::chrono::system_clock::time_point not_before) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  // A missing folder ends here too: no crash has been written yet.
  if (ec) return std::nullopt;
  std::vector<std::filesystem::path> listing;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // Entries read before a failure are still considered.
    if (ec) break;
    listing.push_back(it->path());
  }
  // The folder's own listing order depends on the file system; in name order, equal times give the same
  // report everywhere.
  std::ranges::sort(listing);
  std::optional<std::filesystem::path> newest;
  std::chrono::system_clock::time_point newest_time;
  for (const std::filesystem::path& path : listing) {
    const std::string name = persist::path_text(path.filename());
    if (!name.starts_with("crash-") || !name.ends_with(".txt")) continue;
    const auto modified = file_modified_time(path);
    if (!modified || *modified < not_before) continue;
    // ">=" over the sorted names lets the later one win: with two reports of equal time, the
    // second replaces the first.
    if (!newest || *modified >= newest_time) {
      newest = path;
      newest_time = *modified;
    }
  }
  return newest;
}

void install_crash_hook(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& message_program) {
  // A second installation would record the hook as its own predecessor, and chain_signal would
  // then call on_fatal_signal without end.
  if (state) return;
  // The kernel's handlers go first, so the hook sits over them and hands them the faults of guarded calls;
  // installed after it, they would replace the hook.
  kernel::bridge::init_kernel_signals();
  auto prepared = std::make_unique<HookState>();
  prepared->folder = folder;
  prepared->command_line = read_command_line();
  const std::string folder_text = folder.string();
  std::strncpy(prepared->folder_text, folder_text.c_str(), sizeof prepared->folder_text - 1);
  // A path too long for the buffer would start another program: none then.
  if (message_program && message_program->string().size() < sizeof prepared->message_program)
    std::strncpy(prepared->message_program, message_program->c_str(), sizeof prepared->message_program - 1);
  // One byte less than the buffer is copied at most, so the zero it was created with still ends
  // the text.
  std::memcpy(prepared->message_option, kCrashMessageOption.data(),
              std::min(kCrashMessageOption.size(), sizeof prepared->message_option - 1));
  const std::string head = "Systeme : linux x86_64\nLigne de commande : " + prepared->command_line + "\n";
  std::strncpy(prepared->head, head.c_str(), sizeof prepared->head - 1);
  const time_t now = ::time(nullptr);
  tm local{};
  // On failure the offset stays 0 and signal reports show UTC.
  if (::localtime_r(&now, &local)) prepared->utc_offset = local.tm_gmtoff;
  // The first backtrace loads the unwinder, which a signal handler must not do.
  void* frames[4];
  (void)::backtrace(frames, 4);
  refresh_prepared_operation_lines();
  refresh_prepared_operation_log_path();
  state = prepared.release();  // lives as long as the process

  // From here on a failure can enter the hook at any moment, so everything it reads has been
  // prepared above.
  state->previous_hook = jobs::set_crash_hook(&on_fatal_error);
  state->previous_terminate = std::set_terminate(&on_terminate);
  jobs::use_signal_stacks();
  struct sigaction action {};
  action.sa_sigaction = &on_fatal_signal;
  // SA_ONSTACK runs the handler on the thread's alternate stack where it has one; after a stack
  // overflow the ordinary one has no room for it.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // The other fatal signals stay deliverable while the handler runs, so a different fault inside
  // the report code reaches hold_while_other_crashes and ends the process.
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    ::sigaction(kFatalSignals[i], &action, &state->previous[i]);
}

void terminate_process(int code) noexcept { ::_exit(code); }

}  // namespace vx::app
