/*
 * Exercises progress reporting from the throttle up to a whole STEP read. Plain callbacks record
 * what gets through a ProgressState, and the tests compare those records with the calls that were
 * made. The same state object is then handed to a counting stream buffer and to the STEP reader,
 * so a cancel answered by the callback can be followed down to the bytes that are no longer
 * delivered. Each scenario builds its own recorder and state, because both the last fraction
 * passed on and a cancel persist in the state.
 */
#include <gtest/gtest.h>

#include <STEPCAFControl_Reader.hxx>

#include <sstream>
#include <thread>
#include <vector>

#include "exchange_test_support.hpp"
#include "kernel/exchange/exchange_progress.hpp"
#include "kernel/exchange/exchange_progress_kernel.hpp"

namespace vx::kernel::exchange {
namespace {

struct Report {
  std::uint32_t stage;
  double fraction;
  bool operator==(const Report&) const = default;
};

struct Recorder {
  std::vector<Report> reports;
  int cancel_at = -1;  // index of the report answered with cancel

  static bool call(std::uint32_t stage, double fraction, void* context) {
    auto* self = static_cast<Recorder*>(context);
    self->reports.push_back({stage, fraction});
    // The report was just appended, so size - 1 is its own index; the default cancel_at of -1
    // matches no index and the recorder then never cancels.
    return static_cast<int>(self->reports.size()) - 1 == self->cancel_at;
  }
};

TEST(ReportProgress, ThrottlesRisesWithinAStage) {
  struct Case {
    std::uint32_t stage;
    double fraction;
    bool passed;
  };
  // The rows form one sequence through a single state, each judged against the last report passed
  // on, not the row above: 0.103 passes because it is 0.003 over 0.100, although only 0.002 over
  // the held-back 0.101. Reordering rows changes the expected results.
  const Case cases[] = {
      {0, 0.100, true},   // the first report always passes
      {0, 0.101, false},  // a rise below 0.002
      {0, 0.103, true},
      {0, 0.050, false},  // lower than the last one passed on
      {0, -1.0, true},    // no fraction
      {0, -1.0, true},
      {0, 0.999, true},
      {0, 1.0, true},  // the end always passes
      {0, 1.0, true},
      {1, 0.0, true},  // a change of stage
      {1, 0.001, false},
      {2, 0.5, true},
  };
  Recorder recorder;
  ProgressState state(&Recorder::call, &recorder);
  std::size_t expected = 0;
  for (const Case& c : cases) {
    EXPECT_TRUE(report_progress(state, c.stage, c.fraction));
    if (c.passed) ++expected;
    // The count is cumulative, so one wrong row would make the following ones fail too; the assert
    // stops at the row at fault.
    ASSERT_EQ(recorder.reports.size(), expected) << c.stage << ' ' << c.fraction;
    if (c.passed) {
      EXPECT_EQ(recorder.reports.back(), (Report{c.stage, c.fraction}));
    }
  }
}

TEST(ReportProgress, NanPassesAndCancelSticks) {
  Recorder recorder;
  recorder.cancel_at = 1;
  ProgressState state(&Recorder::call, &recorder);
  EXPECT_TRUE(report_progress(state, 1, 0.5));
  EXPECT_FALSE(report_progress(state, 1, std::nan("")));
  EXPECT_TRUE(state.is_cancelled());
  // After a NaN every fraction rises enough; later reports keep answering the cancel.
  EXPECT_FALSE(report_progress(state, 1, 0.6));
  // Index 2 was answered with false by the recorder, yet the call above returned false: the cancel
  // is kept in the state and does not depend on the latest answer.
  EXPECT_EQ(recorder.reports.size(), 3u);
  // Held back, but still tells the cancel state.
  EXPECT_FALSE(report_progress(state, 1, 0.6005));
  EXPECT_EQ(recorder.reports.size(), 3u);
  // A null callback never cancels.
  ProgressState quiet(nullptr, nullptr);
  EXPECT_TRUE(report_progress(quiet, 0, 0.3));
}

TEST(ReportProgress, SerialisesReportsFromSeveralThreads) {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> calls{0};
  struct Context {
    std::atomic<int>* inside;
    std::atomic<int>* overlaps;
    std::atomic<int>* calls;
  } context{&inside, &overlaps, &calls};
  // The lambda captures nothing so that it converts to a plain function pointer; the counters
  // reach it through the context pointer.
  auto callback = [](std::uint32_t, double, void* raw) {
    auto* c = static_cast<Context*>(raw);
    // fetch_add returns the value before the addition, so anything but 0 means another thread is
    // inside the callback at this moment.
    if (c->inside->fetch_add(1) != 0) c->overlaps->fetch_add(1);
    c->calls->fetch_add(1);
    c->inside->fetch_sub(1);
    return false;
  };
  ProgressState state(callback, &context);
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < 4; ++t) {
    threads.emplace_back([&state, t] {
      // A fraction of -1.0 is never held back, so the total is exact: 4 threads times 500 reports
      // give 2000 calls.
      for (int i = 0; i < 500; ++i) report_progress(state, t, -1.0);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(calls.load(), 2000);
  EXPECT_EQ(overlaps.load(), 0);
}

TEST(CountingBuffer, ReportsEveryRefillAndStopsOnCancel) {
  // Three full chunks and a remainder of 10 take four refills. The last one raises the fraction by
  // only 10 / 196618, far below the throttle's 0.002, and is heard because it reaches 1.0.
  const std::string text(3 * CountingBuffer::chunk + 10, 'x');
  {
    std::stringbuf source(text);
    Recorder recorder;
    ProgressState state(&Recorder::call, &recorder);
    CountingBuffer counting(&source, static_cast<double>(text.size()), &state);
    std::istream in(&counting);
    const std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copy, text);
    ASSERT_EQ(recorder.reports.size(), 4u);
    EXPECT_EQ(recorder.reports.front().stage, stage_read_file);
    EXPECT_NEAR(recorder.reports.front().fraction, 65536.0 / static_cast<double>(text.size()), 1e-12);
    EXPECT_EQ(recorder.reports.back().fraction, 1.0);
  }
  {
    std::stringbuf source(text);
    Recorder recorder;
    // The second refill's report is cancelled and its chunk is withheld: the stream ends after
    // exactly one chunk, as if the file stopped there.
    recorder.cancel_at = 1;
    ProgressState state(&Recorder::call, &recorder);
    CountingBuffer counting(&source, -1.0, &state);
    std::istream in(&counting);
    const std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copy.size(), CountingBuffer::chunk);
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0].fraction, -1.0);  // size unknown
    EXPECT_TRUE(state.is_cancelled());
  }
  {
    std::stringbuf source;
    Recorder recorder;
    ProgressState state(&Recorder::call, &recorder);
    CountingBuffer counting(&source, 0.0, &state);
    std::istream in(&counting);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(recorder.reports.empty());
  }
}

TEST(ReadStepWithProgress, ReadsAKernelFileAndStopsWhenCancelled) {
  testing::ScratchDir dir;
  const std::string path = dir.file("pair.step");
  ASSERT_TRUE(testing::kernel_write_step(testing::brick_pair_document(), path));
  {
    Recorder recorder;
    ProgressState state(&Recorder::call, &recorder);
    STEPCAFControl_Reader reader;
    CountedFile file(path, state);
    EXPECT_EQ(read_step_with_progress(reader, path, file, state), IFSelect_RetDone);
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back(), (Report{stage_read_file, 1.0}));
  }
  {
    Recorder recorder;
    // Cancelling at the very first report leaves the reader no successful way out, so any status
    // but done is accepted.
    recorder.cancel_at = 0;
    ProgressState state(&Recorder::call, &recorder);
    STEPCAFControl_Reader reader;
    CountedFile file(path, state);
    EXPECT_NE(read_step_with_progress(reader, path, file, state), IFSelect_RetDone);
    // No second read through the kernel's own file reading after a cancel.
    EXPECT_EQ(recorder.reports.size(), 1u);
  }
  {
    // With no callback there is nothing to cancel, so the failure can only come from the file that
    // does not exist.
    ProgressState state(nullptr, nullptr);
    STEPCAFControl_Reader reader;
    const std::string missing = dir.file("missing.step");
    CountedFile file(missing, state);
    EXPECT_NE(read_step_with_progress(reader, missing, file, state), IFSelect_RetDone);
  }
}

}  // namespace
}  // namespace vx::kernel::exchange
