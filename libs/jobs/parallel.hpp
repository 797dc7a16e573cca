#pragma once
// Scoped parallel stretches inside one job: every worker ends before the starter goes on.
//
// `parallel_chunks` cuts a list into equal chunks, one thread per chunk, each writing its own result
// slot; `parallel_queue` starts a few workers that take items from the end of a shared list until it
// is empty and append their results to a shared list. A worker that throws is a failure of the
// starter: the exception comes out of the call once every worker has ended.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "jobs/guarded.hpp"

namespace vx::jobs {

// The processor count the system reports; 4 when it reports none.
std::size_t hardware_thread_count();
// The rule itself, for a reported count.
constexpr std::size_t thread_count_from(std::size_t reported) { return reported == 0 ? 4 : reported; }

struct ChunkPlan {
  std::size_t count = 0;  // chunks (threads); 0 or 1 means on the calling thread
  std::size_t size = 0;   // items per chunk, the last one shorter

  bool parallel() const { return count > 1; }
  bool operator==(const ChunkPlan&) const = default;
};

constexpr std::size_t ceil_div(std::size_t n, std::size_t d) { return (n + d - 1) / d; }

// Drawing item lists go parallel only from 2000 items per thread: k = min(n / 2000, threads).
constexpr ChunkPlan projection_chunk_plan(std::size_t items, std::size_t threads) {
  std::size_t k = std::min(items / 2000, threads);
  if (k <= 1) return {1, items};
  return {k, ceil_div(items, k)};
}

// Component placements: one chunk per thread, k = max(min(n, threads), 1).
constexpr ChunkPlan placement_chunk_plan(std::size_t items, std::size_t threads) {
  std::size_t k = std::max<std::size_t>(std::min(items, threads), 1);
  return {k, std::max<std::size_t>(ceil_div(items, k), 1)};
}

// Workers of a queue of n items: max(min(n, threads), 1).
constexpr std::size_t queue_worker_count(std::size_t items, std::size_t threads) {
  return std::max<std::size_t>(std::min(items, threads), 1);
}

namespace detail {

// Runs `work(i)` for i in [0, count) on scoped threads; a thread that cannot start runs its share on
// the calling thread. Rethrows the first worker failure after all have ended.
template <class Work>
void run_scoped(std::size_t count, Work& work) {
  if (count == 1) {  // a single share needs no thread of its own
    work(std::size_t{0});
    return;
  }
  std::mutex failure_mutex;
  std::exception_ptr failure;
  auto guarded = [&](std::size_t i) {
    try {
      work(i);
    } catch (...) {
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(count);
  std::vector<std::size_t> inline_items;
  for (std::size_t i = 0; i < count; ++i) {
    try {
      threads.emplace_back(guarded, i);
    } catch (const std::system_error&) {
      inline_items.push_back(i);
    }
  }
  for (std::size_t i : inline_items) guarded(i);
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace detail

// One thread per chunk of `chunk_size` items, for the first min(ceil(n / s), slots) chunks;
// `worker(k, chunk, slot)` handles chunk k and writes slot k.
template <class Item, class Result, class Worker>
void parallel_chunks(std::span<Item> items, std::size_t chunk_size, std::span<Guarded<Result>> slots,
                     Worker worker) {
  if (chunk_size == 0) chunk_size = 1;
  std::size_t count = std::min(ceil_div(items.size(), chunk_size), slots.size());
  auto work = [&](std::size_t k) {
    std::size_t begin = k * chunk_size;
    std::size_t end = std::min(begin + chunk_size, items.size());
    worker(k, items.subspan(begin, end - begin), slots[k]);
  };
  detail::run_scoped(count, work);
}

// Workers take the last item of `queue` until it is empty or broken and append what `worker` makes
// of it (an optional result: none appends nothing) to `results`; a broken result list drops it.
template <class Item, class Result, class Worker>
void parallel_queue(Guarded<std::vector<Item>>& queue, Guarded<std::vector<Result>>& results,
                    Worker worker, std::size_t threads = hardware_thread_count()) {
  std::size_t items = 0;
  if (auto lock = queue.lock()) items = (*lock)->size();
  auto work = [&](std::size_t) {
    for (;;) {
      std::optional<Item> item;
      {
        auto lock = queue.lock();
        if (!lock || (*lock)->empty()) return;
        item.emplace(std::move((*lock)->back()));
        (*lock)->pop_back();
      }
      std::optional<Result> result = worker(std::move(*item));
      item.reset();
      if (!result) continue;
      if (auto lock = results.lock()) (*lock)->push_back(std::move(*result));
    }
  };
  detail::run_scoped(queue_worker_count(items, threads), work);
}

}  // namespace vx::jobs
