// A document of 10,000 parameters with expressions of about a hundred characters (1 MB of text), changed
// one parameter at a time as `set_parameter` does, each change followed by its recovery copy handed to
// the session writer thread, which is let finish before the next. Reported: the resident memory the run
// left once the writer is idle, per change (`rss_mb_per_change`), beside what the undo history itself
// holds per change (`history_mb_per_change`, two lists of the parameters), and the resident peak of the
// whole run (`peak_mb`), reached while a copy is written. Each copy is larger than the last, so a writer
// that kept its freed memory grew by several times the history per change, and one that builds the
// copy's whole text before writing it peaks at several times the history.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/session/pending_saves.hpp"
#include "app/session/session_writer.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/document/journal.hpp"
#include "persist/document_io.hpp"

namespace {

namespace app = vx::app;
namespace doc = vx::doc;
namespace fs = std::filesystem;

std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The resident high-water mark since the last reset_resident_peak.
std::uint64_t resident_peak_bytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      std::uint64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

void reset_resident_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::vector<doc::Parameter> large_list() {
  std::string tail = "+0*(1";
  for (int k = 0; k < 44; ++k) tail += "+1";
  tail += ")";
  std::vector<doc::Parameter> list;
  for (int i = 0; i < 10000; ++i) list.push_back({"p" + std::to_string(i), "1 mm" + tail, doc::Unit::Length});
  return list;
}

std::uint64_t list_bytes(const std::vector<doc::Parameter>& list) {
  std::uint64_t n = list.capacity() * sizeof(doc::Parameter);
  for (const auto& p : list) n += p.name.capacity() + p.expression.capacity();
  return n;
}

void BM_ParameterChangesWithRecoveryCopies(benchmark::State& state) {
  const int changes = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("vx-session-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  double per_change = 0, history_per_change = 0, peak = 0;
  for (auto _ : state) {
    auto tally = std::make_shared<app::SaveTally>();
    auto sender = app::start_session_writer(tally);
    if (!sender) {
      state.SkipWithError("the session writer did not start");
      break;
    }
    doc::Document d = doc::new_document();
    doc::UndoJournal journal;
    d.parameters = large_list();
    const std::uint64_t before = resident_bytes();
    reset_resident_peak();
    for (int i = 0; i < changes; ++i) {
      std::vector<doc::Parameter> list = d.parameters;
      list[0].expression = std::to_string(i + 2) + " mm";
      (void)doc::edit_parameters(journal, d, doc::Scope::Global, list, false);
      (void)app::send_save(*sender, app::save_message::DocumentSnapshot{folder / "doc-1.vxtl", d,
                                                                        doc::shared_history_snapshot(journal, 500)});
      (void)app::wait_for_pending_saves(std::chrono::minutes(5));
    }
    per_change = static_cast<double>(resident_bytes() - before) / changes / 1e6;
    peak = static_cast<double>(resident_peak_bytes()) / 1e6;
    history_per_change = 2.0 * static_cast<double>(list_bytes(d.parameters)) / 1e6;
    sender.reset();
    (void)app::wait_for_pending_saves(std::chrono::minutes(5));
  }
  state.counters["rss_mb_per_change"] = per_change;
  state.counters["history_mb_per_change"] = history_per_change;
  state.counters["peak_mb"] = peak;
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_ParameterChangesWithRecoveryCopies)->Arg(40)->Arg(100)->Unit(benchmark::kSecond)->Iterations(1);

// The same document saved after that many changes, its whole history in the file, then opened as the
// window opens a recovery copy or a .vxtl: the resident peak of the open above what was there before
// (`open_peak_mb`), beside the file's size (`file_mb`). Reading the file's tree while a copy of it
// stood beside it peaked at about seven times the file.
void BM_OpenDocumentWithLongHistory(benchmark::State& state) {
  const int changes = static_cast<int>(state.range(0));
  const fs::path folder = fs::temp_directory_path() / ("vx-open-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / "long-history.vxtl";
  {
    doc::Document d = doc::new_document();
    doc::UndoJournal journal;
    d.parameters = large_list();
    for (int i = 0; i < changes; ++i) {
      std::vector<doc::Parameter> list = d.parameters;
      list[0].expression = std::to_string(i + 2) + " mm";
      (void)doc::edit_parameters(journal, d, doc::Scope::Global, list, false);
    }
    if (!vx::persist::save_document_to_file(d, journal, vx::persist::kInteractiveSave, std::nullopt, path)) {
      state.SkipWithError("the document was not saved");
      return;
    }
  }
  double peak = 0;
  for (auto _ : state) {
    const std::uint64_t before = resident_bytes();
    reset_resident_peak();
    auto loaded = vx::persist::read_document_file(path);
    if (!loaded || loaded->history.done.size() != static_cast<std::size_t>(changes)) {
      state.SkipWithError("the document did not open with its history");
      break;
    }
    peak = static_cast<double>(resident_peak_bytes() - before) / 1e6;
  }
  state.counters["open_peak_mb"] = peak;
  state.counters["file_mb"] = static_cast<double>(fs::file_size(path)) / 1e6;
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_OpenDocumentWithLongHistory)->Arg(100)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
