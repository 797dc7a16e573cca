#pragma once
// Per-item work spread over threads started for one call.
//
// parallel_for(first, end, item, grain) calls item(i) exactly once for every i in [first, end) and
// returns once every thread it started has ended. Items write only slots of their own index and catch
// their own failures; nothing is carried between threads. There is no pool: each call starts up to
// (thread count - 1) workers, the thread count being the hardware threads bounded by ceil(n / grain),
// and the calling thread claims items too. Each claim takes one index from a shared atomic counter.
//
// The calling thread first runs items alone for a short time (`kSerialStart`): a call whose items are
// few, cheap or mostly skipped ends there and starts no thread. Otherwise it starts only as many workers
// as the remaining items are worth, judged from the time the first ones took, each worker being meant
// to get at least that much time of work. Starting threads costs more than small work is worth, and on a
// busy machine a section spread over many threads waits for the slowest of them.
//
// Returns false when a worker could not be started; the workers already running are joined first and
// the remaining items are still run by them and the calling thread, so the caller may treat the call
// like a failed kernel operation.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace vx::kernel::model {

// Hardware threads the system reports, at least 1.
unsigned hardware_threads() noexcept;

// How long the calling thread runs items alone before any worker is started.
inline constexpr std::chrono::microseconds kSerialStart{2000};
// The same for a pass that usually adds up to several milliseconds (meshing a whole part): a short look
// at the pace is enough to size the workers, and each millisecond alone is one the pass waits for.
inline constexpr std::chrono::microseconds kShortSerialStart{200};

namespace detail {

// Per-thread kernel set-up of a worker, before its first item.
void prepare_worker_thread() noexcept;

// The shared range of one call. The counter is 64-bit so that claims past the end can never wrap
// around into the range, whatever the end index.
template <class Item>
struct ParallelRange {
  std::atomic<std::int64_t>& next;
  const std::int64_t end;
  Item& item;

  void claim_loop() const {
    for (std::int64_t i = next.fetch_add(1, std::memory_order_seq_cst); i < end;
         i = next.fetch_add(1, std::memory_order_seq_cst)) {
      item(static_cast<std::int32_t>(i));
    }
  }
};

struct ParallelStats {
  int workers_started = 0;
  bool start_failed = false;
};

// The facility with the thread count and the thread start given: `start(body)` returns a started
// std::thread or throws. Tests use it to force counts and start failures. With a zero `serial_start`
// the workers start at once, as many as the hardware and the grain allow.
template <class Item, class Start>
ParallelStats parallel_for_with(unsigned hardware, std::int32_t first, std::int32_t end, Item& item, std::int32_t grain,
                                Start&& start,
                                std::chrono::nanoseconds serial_start = std::chrono::nanoseconds::zero()) {
  ParallelStats stats;
  const std::int64_t n = std::int64_t{end} - first;
  if (n < 1) return stats;
  const std::int64_t g = grain >= 2 ? grain : 1;
  std::int64_t threads = std::clamp<std::int64_t>(hardware, 1, (n + g - 1) / g);
  if (threads == 1) {
    for (std::int64_t i = first; i < end; ++i) item(static_cast<std::int32_t>(i));
    return stats;
  }
  std::int64_t begin = first;
  if (serial_start > std::chrono::nanoseconds::zero()) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    Clock::duration spent{};
    while (begin < end && spent < serial_start) {
      item(static_cast<std::int32_t>(begin));
      ++begin;
      spent = Clock::now() - started;
    }
    if (begin == end) return stats;
    // Workers for the work left at the pace seen so far, one per `serial_start` of it.
    const double left = static_cast<double>(end - begin) *
                        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()) /
                        static_cast<double>(begin - first);
    const auto worth = static_cast<std::int64_t>(std::min(left / static_cast<double>(serial_start.count()), 1e9));
    threads = std::clamp<std::int64_t>(std::min<std::int64_t>(hardware, worth), 1, (end - begin + g - 1) / g);
    if (threads == 1) {
      for (std::int64_t i = begin; i < end; ++i) item(static_cast<std::int32_t>(i));
      return stats;
    }
  }
  std::atomic<std::int64_t> next{begin};
  const ParallelRange<Item> range{next, end, item};
  std::vector<std::thread> workers;
  try {
    workers.reserve(static_cast<std::size_t>(threads - 1));
    for (std::int64_t t = 0; t + 1 < threads; ++t) {
      auto block = std::make_unique<const ParallelRange<Item>*>(&range);
      workers.push_back(start([block = std::move(block)]() mutable {
        prepare_worker_thread();
        (*block)->claim_loop();
      }));
      ++stats.workers_started;
    }
  } catch (...) {
    stats.start_failed = true;
  }
  // Items catch their own failures; should one escape anyway, the workers are still joined first,
  // since destroying a joinable thread ends the process.
  try {
    range.claim_loop();
  } catch (...) {
    next.store(end);
    for (auto& worker : workers) worker.join();
    throw;
  }
  for (auto& worker : workers) worker.join();
  return stats;
}

}  // namespace detail

template <class Item>
[[nodiscard]] bool parallel_for(std::int32_t first, std::int32_t end, Item&& item, std::int32_t grain,
                                std::chrono::nanoseconds serial_start = kSerialStart) {
  auto start = []<class Body>(Body&& body) { return std::thread(std::forward<Body>(body)); };
  return !detail::parallel_for_with(hardware_threads(), first, end, item, grain, start, serial_start).start_failed;
}

}  // namespace vx::kernel::model
