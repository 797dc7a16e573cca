/*
 * Checks the crash report from its text and file name to the moment a process dies. The first
 * tests call the parts directly: layout, recent operations, writing, finding the latest report,
 * waiting for pending saves. The CrashDeathTest cases install the hook in a forked child, make it
 * fail, then read in the parent what the child left on disk. The operation log and the pending
 * save count are shared by the whole process, so the tests that count on them being empty reset
 * them first. The listing of log files comes last.
 */
#include "app/session/crash_report.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "app/log/operation_log.hpp"
#include "app/log/operation_log_files.hpp"
#include "app/log/recent_operations.hpp"
#include "app/session/pending_saves.hpp"
#include "jobs/fatal.hpp"
#include "kernel/bridge/shape.hpp"
#include "persist/history_check.hpp"
#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

namespace fs = std::filesystem;
using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;
using namespace std::chrono_literals;

// The error code form gives an empty list for a folder that does not exist instead of throwing.
// The order is whatever the file system yields, so callers check the count or take the single
// file.
std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
  return out;
}

// Fixed facts, so the expected text can be written out in full. The time fields become 2026-03-04
// 09:05:07.042, padded with zeros, and the empty name off the main thread becomes the "sans nom"
// label.
CrashFacts facts() {
  CrashFacts f;
  f.time = {2026, 3, 4, 9, 5, 7, 42};
  f.message = "index out of range";
  f.location = panic_location_text("libs/app/x.cpp", 12, 5);
  f.thread = crash_thread_label("", false);
  f.stack = "#0 here\n#1 there";
  f.command_line = "/usr/bin/vextrel bracket.vxtl";
  return f;
}

TEST(CrashReport, TextLayout) {
  CrashFacts f = facts();
  f.recent = {"2026-03-04 09:05:01.000  [Fichier]  Ouvert", "2026-03-04 09:05:02.000  [Message]  Sauve"};
  EXPECT_EQ(crash_report_text(f),
            "Vextrel 0.3.213 - rapport de plantage\n"
            "Date : 2026-03-04 09:05:07.042\n"
            "Systeme : linux x86_64\n"
            "Ligne de commande : /usr/bin/vextrel bracket.vxtl\n"
            "Fil : <sans nom>\n"
            "Message : index out of range\n"
            "Emplacement : libs/app/x.cpp:12:5\n"
            "\n"
            "Dernieres operations :\n"
            "2026-03-04 09:05:01.000  [Fichier]  Ouvert\n"
            "2026-03-04 09:05:02.000  [Message]  Sauve\n"
            "\n"
            "Pile d'appels :\n"
            "#0 here\n#1 there\n");
  f.log_path = fs::path("/tmp/logs/a.vxtl.log");
  EXPECT_NE(crash_report_text(f).find("Emplacement : libs/app/x.cpp:12:5\nJournal : /tmp/logs/a.vxtl.log\n\n"),
            std::string::npos);
  EXPECT_EQ(crash_thread_label("", true), "main");
  EXPECT_EQ(crash_thread_label("vextrel-rebuild", true), "vextrel-rebuild");
  EXPECT_EQ(crash_file_name(f.time), "crash-2026-03-04_09-05-07.txt");
}

TEST(CrashReport, LastOperationLinesKeepTheLastSixty) {
  clear_operation_log();
  for (int i = 0; i < 12; ++i) log_operation("Test", "entry " + std::to_string(i));
  EXPECT_EQ(last_operation_lines(60).size(), 12u);
  for (int i = 12; i < 500; ++i) log_operation("Test", "entry " + std::to_string(i));
  // 500 entries less the last 60 leaves entry 440 as the oldest kept.
  const auto lines = last_operation_lines(60);
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_TRUE(lines.front().ends_with("  [Test]  entry 440")) << lines.front();
  EXPECT_TRUE(lines.back().ends_with("  [Test]  entry 499"));
  // The prepared text is a separate copy, brought up to date by the refresh; the test refreshes
  // and asks for the view again after each change to the log.
  refresh_prepared_operation_lines();
  const std::string_view prepared = prepared_recent_operation_lines();
  EXPECT_EQ(std::count(prepared.begin(), prepared.end(), '\n'), 60);
  EXPECT_TRUE(prepared.ends_with("  [Test]  entry 499\n"));
  EXPECT_NE(prepared.find("  [Test]  entry 440\n"), std::string_view::npos);
  // Lines longer than the prepared room give way from the oldest.
  for (int i = 0; i < 3; ++i) log_operation("Long", std::string(20000, 'a' + i));
  refresh_prepared_operation_lines();
  EXPECT_TRUE(prepared_recent_operation_lines().ends_with(std::string(20000, 'c') + "\n"));
  clear_operation_log();
  refresh_prepared_operation_lines();
  EXPECT_TRUE(prepared_recent_operation_lines().empty());
}

TEST(CrashReport, WrittenPrivatelyIntoANewFolder) {
  TempFolder dir;
  const fs::path folder = crash_folder(dir.path() / "config");
  auto written = write_crash_report(folder, "rapport");
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(written->parent_path(), folder);
  EXPECT_TRUE(written->filename().string().starts_with("crash-"));
  EXPECT_EQ(read_all(*written), "rapport");
  // The folder is open to its owner alone (0700) and the report likewise (0600); the text can hold
  // the command line and file paths.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms::owner_all);
  EXPECT_EQ(fs::status(*written).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(files_in(folder).size(), 1u);
  // A plain file stands where the parent folder should be, so the folder cannot be made and the
  // call returns an error.
  write_all(dir.path() / "plain", "x");
  EXPECT_FALSE(write_crash_report(dir.path() / "plain" / "crash", "rapport"));
}

// Sets access and modification time alike. ASSERT_EQ needs a function returning void, and a
// failure leaves this helper but not the calling test.
void set_time(const fs::path& p, std::time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

TEST(CrashReport, LatestReportSinceTheLastSession) {
  TempFolder dir;
  const auto at = [](std::time_t s) { return std::chrono::system_clock::from_time_t(s); };
  // The two newest files fall out by name, one for its capital extension and one for its prefix,
  // which leaves crash-a.txt at 2000 as the latest.
  for (const auto& [name, time] : std::vector<std::pair<std::string, std::time_t>>{
           {"crash-b.txt", 1000}, {"crash-a.txt", 2000}, {"crash-c.TXT", 3000}, {"notes.txt", 3000}}) {
    write_all(dir.path() / name, "x");
    set_time(dir.path() / name, time);
  }
  EXPECT_EQ(find_latest_crash_report(dir.path(), at(0)), dir.path() / "crash-a.txt");
  // A report made exactly at the given time still counts; with a limit one second later it does
  // not.
  EXPECT_EQ(find_latest_crash_report(dir.path(), at(2000)), dir.path() / "crash-a.txt");
  EXPECT_EQ(find_latest_crash_report(dir.path(), at(2001)), std::nullopt);
  EXPECT_EQ(find_latest_crash_report(dir.path() / "none", at(0)), std::nullopt);
}

TEST(CrashReport, LatestReportOnEqualTimesTheLaterName) {
  const auto at = [](std::time_t s) { return std::chrono::system_clock::from_time_t(s); };
  // Made in an order unlike their names', so that neither the making nor the listing order decides.
  for (const std::vector<std::string>& made : std::vector<std::vector<std::string>>{
           {"crash-4.txt", "crash-2.txt", "crash-0.txt"}, {"crash-0.txt", "crash-2.txt", "crash-4.txt"}}) {
    TempFolder dir;
    // Files that must lose: crash-1.txt is older than the limit of 100, crash-3.TXT has a capital
    // extension, crash.txt lacks the hyphen and other.txt the prefix, though the last three are
    // newer than the ties at 120.
    for (const auto& [name, time] : std::vector<std::pair<std::string, std::time_t>>{
             {"crash-1.txt", 50}, {"crash-3.TXT", 300}, {"crash.txt", 400}, {"other.txt", 500}}) {
      write_all(dir.path() / name, "x");
      set_time(dir.path() / name, time);
    }
    for (const std::string& name : made) {
      write_all(dir.path() / name, "x");
      set_time(dir.path() / name, 120);
    }
    EXPECT_EQ(find_latest_crash_report(dir.path(), at(100)), dir.path() / "crash-4.txt");
    EXPECT_EQ(find_latest_crash_report(dir.path(), at(121)), std::nullopt);
  }
}

TEST(CrashReport, PendingSavesWait) {
  pending_saves = 0;
  EXPECT_TRUE(wait_for_pending_saves(0ms));
  pending_saves = 2;
  // The wait ends on the time passed since the call: a deadline shorter than one 5 ms pause is still
  // waited out, and a longer one is not cut to a whole count of pauses.
  for (const auto deadline : {3ms, 8ms, 20ms}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wait_for_pending_saves(deadline));
    EXPECT_GE(std::chrono::steady_clock::now() - start, deadline) << deadline.count() << " ms";
  }
  // The count falls to zero from another thread during the wait, which must then answer true
  // before its ten seconds are up. The join below is needed, as a joinable thread's destructor
  // ends the program.
  std::thread writer([] {
    std::this_thread::sleep_for(20ms);
    pending_saves = 0;
  });
  EXPECT_TRUE(wait_for_pending_saves(10s));
  writer.join();
}

// The report a crashed child left: its one file's text.
std::string only_report(const fs::path& folder) {
  const auto files = files_in(folder);
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? "" : read_all(files[0]);
}

// Shared ground for the tests that let a child process die. Memory the child changes is lost with
// it; its files stay, which is why the checks read the folder.
class CrashDeathTest : public ::testing::Test {
 protected:
  // The fast style forks at the statement, so the child writes to the very folder the parent
  // knows. The threadsafe style would run the test again from its start, with a TempFolder of its
  // own.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
  TempFolder dir;
  // Built from dir, so it must be declared after it. The folder is not made here; writing the
  // report has to do that.
  fs::path folder = dir.path() / "config" / "crash";
};

TEST_F(CrashDeathTest, ABrokenInvariantWritesTheReportAndEndsWithThree) {
  // The child must exit with 3 and its stderr must match the pattern, whose middle part spans line
  // breaks.
  EXPECT_EXIT(
      {
        install_crash_hook(folder);
        log_operation("Fichier", "Ouvert bracket.vxtl");
        jobs::fatal_error("index out of range");
      },
      ::testing::ExitedWithCode(3), "Vextrel 0.3.213 - rapport de plantage(.|\n)*Click OK to Terminate");
  const std::string text = only_report(folder);
  EXPECT_NE(text.find("\nFil : main\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMessage : index out of range\nEmplacement : "), std::string::npos) << text;
  // The location names the place that called fatal_error, here this test's source.
  EXPECT_NE(text.find("crash_report_tests.cpp:"), std::string::npos) << text;
  EXPECT_NE(text.find("  [Fichier]  Ouvert bracket.vxtl\n"), std::string::npos) << text;
  // The failure itself is logged as an operation before the report takes its list.
  EXPECT_NE(text.find("  [PANIC]  index out of range ("), std::string::npos) << text;
  EXPECT_NE(text.find("\nPile d'appels :\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n"));
  EXPECT_EQ(fs::status(files_in(folder)[0]).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CrashDeathTest, AFaultWritesTheReportWithSignalSafeCalls) {
  // The entry is logged before the hook is installed and must still show. Mapping a page and
  // unmapping it yields an address that no longer belongs to the process, and volatile keeps the
  // write from being dropped, so the child gets a true SIGSEGV.
  EXPECT_EXIT(
      {
        log_operation("Edition", "Congé F3");
        install_crash_hook(folder);
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ::munmap(page, 4096);
        *static_cast<volatile int*>(page) = 1;
      },
      ::testing::ExitedWithCode(3), "Message : signal SIGSEGV");
  const std::string text = only_report(folder);
  EXPECT_EQ(text.rfind("Vextrel 0.3.213 - rapport de plantage\nDate : 20", 0), 0u) << text;
  EXPECT_NE(text.find("\nSysteme : linux x86_64\nLigne de commande : "), std::string::npos) << text;
  EXPECT_NE(text.find("\nFil : main\nMessage : signal SIGSEGV (adresse 0x"), std::string::npos) << text;
  EXPECT_NE(text.find("\nDernieres operations :\n"), std::string::npos);
  // The entry is the last before the stack: a fault adds no [PANIC] line, unlike fatal_error. Its
  // accented letter comes through unchanged.
  EXPECT_NE(text.find("  [Edition]  Congé F3\n\nPile d'appels :\n"), std::string::npos) << text;
  EXPECT_NE(text.find("vx_app_tests"), std::string::npos) << text;  // frames of the program
}

// A fault while the operation log writes to a file names that file after the location, as a broken
// invariant's report does; the log opened after the hook was installed.
TEST_F(CrashDeathTest, AFaultsReportNamesTheOperationLogFile) {
  const fs::path logs = dir.path() / "logs";
  EXPECT_EXIT(
      {
        install_crash_hook(folder);
        if (!open_operation_log(logs)) std::abort();
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ::munmap(page, 4096);
        *static_cast<volatile int*>(page) = 1;
      },
      ::testing::ExitedWithCode(3), "Message : signal SIGSEGV");
  const auto opened = files_in(logs);
  ASSERT_EQ(opened.size(), 1u);
  const std::string text = only_report(folder);
  const std::size_t location = text.find("\nEmplacement : 0x");
  ASSERT_NE(location, std::string::npos) << text;
  // The match begins with a line break, so the search for the line's end starts one past it.
  const std::size_t line_end = text.find('\n', location + 1);
  // The cut is as long as the expected line with its two closing breaks, which proves that it
  // follows the location directly.
  EXPECT_EQ(text.substr(line_end, std::string("\nJournal : ").size() + opened[0].string().size() + 2),
            "\nJournal : " + opened[0].string() + "\n\n")
      << text;
}

// The window sets up the kernel's signal handling after the hook; the kernel's handlers must not replace it.
TEST_F(CrashDeathTest, TheKernelsSignalSetUpAfterTheHookKeepsTheReport) {
  EXPECT_EXIT(
      {
        install_crash_hook(folder);
        kernel::bridge::init_kernel_signals();
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ::munmap(page, 4096);
        *static_cast<volatile int*>(page) = 1;
      },
      ::testing::ExitedWithCode(3), "Message : signal SIGSEGV");
  EXPECT_NE(only_report(folder).find("\nMessage : signal SIGSEGV"), std::string::npos);
}

TEST_F(CrashDeathTest, AnExceptionThatReachesTerminateOnAnUnnamedThread) {
  // The thread has no catch, so the throw reaches std::terminate and the join does not return; the
  // report takes the exception's what text as its message.
  EXPECT_EXIT(
      {
        install_crash_hook(folder);
        std::thread([] { throw std::runtime_error("lost invariant"); }).join();
      },
      ::testing::ExitedWithCode(3), "Message : lost invariant");
  const std::string text = only_report(folder);
  EXPECT_NE(text.find("\nFil : <sans nom>\nMessage : lost invariant\n"), std::string::npos) << text;
}

TEST_F(CrashDeathTest, TwoFailingThreadsMakeOneReport) {
  EXPECT_EXIT(
      {
        install_crash_hook(folder);
        std::atomic<int> ready{0};
        auto fail = [&](const char* what) {
          // Each thread waits until both have counted themselves, so the two failures start close
          // together.
          ++ready;
          while (ready.load() < 2) {}
          jobs::fatal_error(what);
        };
        std::thread a(fail, "first");
        std::thread b(fail, "second");
        a.join();
        b.join();
      },
      ::testing::ExitedWithCode(3), "rapport de plantage");
  // Either thread may win, hence no check of the message.
  EXPECT_EQ(files_in(folder).size(), 1u);
}

// The window's crash starts its message program with the report's path, the fault's as well as the
// broken invariant's, and still ends with 3 once the box is answered; a report that could not be written
// gives the program no path.
TEST_F(CrashDeathTest, TheMessageBoxProgramIsStartedWithTheReportsPath) {
  const fs::path said = dir.path() / "said.txt";
  const fs::path box = dir.path() / "box.sh";
  write_all(box, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + said.string() + "'\n");
  fs::permissions(box, fs::perms::owner_all);
  const auto arguments = [&] { return fs::exists(said) ? read_all(said) : std::string("(not started)"); };

  EXPECT_EXIT(
      {
        install_crash_hook(folder, box);
        jobs::fatal_error("index out of range");
      },
      ::testing::ExitedWithCode(3), "Click OK to Terminate");
  ASSERT_EQ(files_in(folder).size(), 1u);
  EXPECT_EQ(arguments(), "--crash-message\n" + files_in(folder)[0].string() + "\n");

  // The first run's report and arguments are cleared, or they would count as the second's.
  fs::remove_all(folder);
  fs::remove(said);
  EXPECT_EXIT(
      {
        install_crash_hook(folder, box);
        void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ::munmap(page, 4096);
        *static_cast<volatile int*>(page) = 1;
      },
      ::testing::ExitedWithCode(3), "Message : signal SIGSEGV");
  ASSERT_EQ(files_in(folder).size(), 1u);
  EXPECT_EQ(arguments(), "--crash-message\n" + files_in(folder)[0].string() + "\n");

  // The crash folder cannot be made under a file: no report, the box all the same.
  fs::remove(said);
  write_all(dir.path() / "blocked", "");
  EXPECT_EXIT(
      {
        install_crash_hook(dir.path() / "blocked" / "crash", box);
        jobs::fatal_error("no room for the report");
      },
      ::testing::ExitedWithCode(3), "Click OK to Terminate");
  EXPECT_EQ(arguments(), "--crash-message\n");
}

TEST_F(CrashDeathTest, AFailureWhileReportsAreSuppressedGoesOnToTheDefault) {
  // The suppression object lives while fatal_error runs, so the hook writes no report and the
  // process dies by SIGABRT instead of exiting with 3.
  EXPECT_EXIT(
      {
        install_crash_hook(folder);
        persist::CrashReportSuppression quiet;
        jobs::fatal_error("inside the history check");
      },
      ::testing::KilledBySignal(SIGABRT), "fatal error: inside the history check");
  EXPECT_TRUE(files_in(folder).empty());
}

TEST(OperationLogListing, OnlyLogFilesInListingOrder) {
  using Entries = std::vector<FolderListingEntry>;
  auto listing_of = [](Entries entries) {
    auto shared = std::make_shared<Entries>(std::move(entries));
    // Hands out one entry per call and then nothing. The index belongs to the reader and moves on
    // with each call, hence mutable; the shared pointer keeps the entries alive after listing_of
    // returns.
    return OperationLogListing([shared, i = std::size_t{0}]() mutable -> std::optional<FolderListingEntry> {
      if (i >= shared->size()) return std::nullopt;
      return (*shared)[i++];
    });
  };
  const auto io_error = std::unexpected(std::make_error_code(std::errc::io_error));
  // Suffixes are compared with their case, so C.VXTL.LOG drops out, as does a name going on after
  // .log; .vxtl.log with nothing before it passes. The error in second place is skipped and does
  // not end the listing.
  auto listing = listing_of({fs::path("/l/b.vxtl.log"), io_error, fs::path("/l/notes.txt"), fs::path("/l/C.VXTL.LOG"),
                             fs::path("/l/.vxtl.log"), fs::path("/l/a.vxtl.log"), fs::path("/l/x.vxtl.log.old")});
  std::vector<fs::path> found;
  while (auto p = listing.next()) found.push_back(*p);
  EXPECT_EQ(found, (std::vector<fs::path>{"/l/b.vxtl.log", "/l/.vxtl.log", "/l/a.vxtl.log"}));
  EXPECT_FALSE(listing.next());
  auto failing = listing_of({io_error, io_error});
  EXPECT_FALSE(failing.next());

  TempFolder dir;
  // An empty folder and a missing one look the same to the caller.
  EXPECT_FALSE(list_operation_logs(dir.path()).next());
  EXPECT_FALSE(list_operation_logs(dir.path() / "none").next());
  write_all(dir.path() / "2026-01-02.vxtl.log", "x");
  write_all(dir.path() / "readme.txt", "x");
  auto real = list_operation_logs(dir.path());
  EXPECT_EQ(real.next(), dir.path() / "2026-01-02.vxtl.log");
  EXPECT_FALSE(real.next());
}

}  // namespace
}  // namespace vx::app
