/*
 * Checks the operation log in memory and on disk: folding of repeats, the bounded list of entries,
 * the lines written to the file, the removal of old logs and the handling of links. The log and
 * its clock are shared by the whole process, so tests that count entries clear the log first, and
 * those that depend on times or file names install a StepClock. Each reading of that clock moves
 * it on, so the expected times follow from the order of the calls.
 */
#include "app/log/operation_log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include "testing/temp_folder.hpp"

namespace vx::app {
namespace {

using vx::testing::read_all;
using vx::testing::TempFolder;
using vx::testing::write_all;

// A clock that moves 100 ms per reading, from 2026-03-05 09:07:02.000.
struct StepClock {
  std::uint32_t ticks = 0;
  // The callback captures this, so the object must stay where it is for as long as the log may
  // read the clock.
  StepClock() {
    set_operation_log_clock([this] {
      // Reading n gives 100 * n milliseconds: the eleventh, n = 10, is 09:07:03.000. Seconds do
      // not carry into minutes, so a test has to stay below 580 readings.
      const std::uint32_t ms = 100 * ticks++;
      return LocalTime{2026, 3, 5, 9, 7, 2 + ms / 1000, ms % 1000};
    });
  }
  // Takes the callback away before the object it points to is gone.
  ~StepClock() { set_operation_log_clock(nullptr); }
};

// Splits at line feeds and leaves them out. Text after the last line feed is not returned but
// fails the check below; an empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  EXPECT_EQ(start, text.size()) << "every line ends with a line feed";
  return lines;
}

TEST(OperationLog, RepeatsFoldIntoOneEntryAndTheFileGetsTheirSummaryWhenSomethingElseFollows) {
  i18n::LanguageScope english(true);
  StepClock clock;
  clear_operation_log();
  TempFolder tmp;
  // Takes the reading .000 and opening the file takes .100. The three messages then get .200, .300
  // and .400, and the last entry .500.
  log_operation("Carte graphique", "adapter");  // before the file: written when it opens
  const auto path = open_operation_log(tmp.path() / "logs");
  ASSERT_TRUE(path);
  EXPECT_EQ(operation_log_path(), path);
  EXPECT_EQ(path->filename(), "2026-03-05_09-07-02.vxtl.log");
  log_operation("Message", "Info : Saved.");
  log_operation("Message", "Info : Saved.");
  log_operation("Message", "Info : Saved.");
  log_operation("Other", "Info : Saved.");  // same text, other category: a new entry

  const auto entries = operation_log_entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].count, 3u);
  EXPECT_EQ(entries[1].time, "09:07:02.200");
  // A folded entry keeps its first and last times; the .300 in between is not shown.
  EXPECT_EQ(entries[1].last_time, "09:07:02.400");
  EXPECT_EQ(entries[2].count, 1u);

  const auto lines = lines_of(read_all(*path));
  // A header, one line for each of the three entries and one summary of the repeats.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Vextrel 0.3.213 - 2026-03-05 09:07:02.100 - linux x86_64");
  EXPECT_EQ(lines[1], "09:07:02.000  [Carte graphique]  adapter");
  EXPECT_EQ(lines[2], "09:07:02.200  [Message]  Info : Saved.");
  EXPECT_EQ(lines[3], "              ... repeated 3 times (last at 09:07:02.400)");
  EXPECT_EQ(lines[4], "09:07:02.500  [Other]  Info : Saved.");
  {
    i18n::LanguageScope french(false);
    // The same entry gives its summary in the language in force at the time of the call.
    EXPECT_EQ(repeat_summary_line(entries[1]), "              ... repete 3 fois (dernier a 09:07:02.400)");
  }
  // An entry that came once has no summary.
  EXPECT_EQ(repeat_summary_line(entries[0]), std::nullopt);

  // The header is not among these lines, while the summary counts as a line of its own. Asking for
  // more than there are gives them all.
  EXPECT_EQ(last_operation_lines(60), (std::vector<std::string>{lines[1], lines[2], lines[3], lines[4]}));
  EXPECT_EQ(last_operation_lines(1), (std::vector<std::string>{lines[4]}));

  // The file and its folder are the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  // The mask leaves the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((tmp.path() / "logs").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(OperationLog, TheRingKeepsTheNewest4000AndRangesOutsideItAreErrors) {
  clear_operation_log();
  // Each text differs, so nothing folds, and the 4001st entry pushes out "0".
  for (int i = 0; i < 4001; ++i) log_operation("C", std::to_string(i));
  EXPECT_EQ(operation_log_count(), 4000u);
  auto first = operation_log_range(0, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->at(0).text, "1");
  // Ranges exclude their end, so an empty one at the very end is valid; an end beyond the count or
  // before the start is an error.
  EXPECT_TRUE(operation_log_range(4000, 4000)->empty());
  EXPECT_FALSE(operation_log_range(3999, 4001));
  EXPECT_FALSE(operation_log_range(2, 1));

  clear_operation_log();
  EXPECT_EQ(operation_log_count(), 0u);
  log_operation("C", "4000");  // the newest before clearing: a new entry, not a repeat
  ASSERT_EQ(operation_log_count(), 1u);
  EXPECT_EQ(operation_log_entries()[0].count, 1u);
}

TEST(OperationLog, OpeningKeepsThe39NewestOfOurLogsAndTouchesNothingElse) {
  StepClock clock;
  TempFolder tmp;
  const auto logs = tmp.path() / "logs";
  std::filesystem::create_directories(logs);
  // The names need only sort by age, so day numbers up to 45 do no harm. Keeping 39 of 45 removes
  // 01 to 06 and leaves 07 to 45.
  for (int i = 0; i < 45; ++i) write_all(logs / fmt::format("2025-01-{:02}_10-00-00.vxtl.log", i + 1), "old");
  write_all(logs / "notes.txt", "mine");
  write_all(logs / "2000-01-01_00-00-00.VXTL.LOG", "other case");
  std::filesystem::create_directory(logs / "0000.vxtl.log");  // a folder with our ending
  const auto outside = tmp.path() / "precious";
  write_all(outside, "keep");
  // This name and the folder's sort before all the real logs, so they would be the first to go if
  // links or folders were counted.
  std::filesystem::create_symlink(outside, logs / "0001-01-01_00-00-00.vxtl.log");

  ASSERT_TRUE(open_operation_log(logs));
  std::size_t ours = 0;
  for (const auto& e : std::filesystem::directory_iterator(logs)) {
    const std::string name = e.path().filename().string();
    // The prefix leaves the newly opened log, named for 2026, out of the count.
    if (name.starts_with("2025-01-")) {
      ++ours;
      EXPECT_GE(name, "2025-01-07") << "the oldest go first";
    }
  }
  EXPECT_EQ(ours, 39u);
  EXPECT_TRUE(std::filesystem::exists(logs / "2026-03-05_09-07-02.vxtl.log"));
  EXPECT_EQ(read_all(logs / "notes.txt"), "mine");
  EXPECT_TRUE(std::filesystem::exists(logs / "2000-01-01_00-00-00.VXTL.LOG"));
  EXPECT_TRUE(std::filesystem::is_directory(logs / "0000.vxtl.log"));
  EXPECT_TRUE(std::filesystem::is_symlink(logs / "0001-01-01_00-00-00.vxtl.log"));
  EXPECT_EQ(read_all(outside), "keep");
}

TEST(OperationLog, ALinkedLogsFolderOrAPlantedLinkAtTheFileNameIsNotWrittenThrough) {
  StepClock clock;
  TempFolder tmp;
  const auto real = tmp.path() / "elsewhere";
  std::filesystem::create_directories(real);
  std::filesystem::create_directory_symlink(real, tmp.path() / "logs");
  // The folder itself is a link, so opening fails even though its target is a real directory.
  EXPECT_FALSE(open_operation_log(tmp.path() / "logs"));

  const auto logs = tmp.path() / "logs2";
  std::filesystem::create_directories(logs);
  const auto target = tmp.path() / "target";
  write_all(target, "keep");
  // The clock is still within second 02 at the next opening, so this is exactly the name the log
  // would choose.
  std::filesystem::create_symlink(target, logs / "2026-03-05_09-07-02.vxtl.log");
  EXPECT_FALSE(open_operation_log(logs));
  EXPECT_EQ(read_all(target), "keep");
}

}  // namespace
}  // namespace vx::app
