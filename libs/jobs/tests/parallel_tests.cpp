/*
 * Checks how work is divided over threads, first in the planning functions and then in the two
 * runners. parallel_chunks cuts a span into consecutive pieces with one guarded slot each, so
 * results keep the input's order. parallel_queue lets workers take items from a shared vector and
 * add to a shared result, whose order depends on timing once there are several workers.
 */
#include "jobs/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vx::jobs {
namespace {

TEST(ThreadCounts, ChunkPlansAndQueueWorkers) {
  // The standard library reports zero when it cannot tell the hardware's thread count; the plan
  // then uses 4.
  EXPECT_EQ(thread_count_from(0), 4u);
  EXPECT_EQ(thread_count_from(12), 12u);
  EXPECT_GE(hardware_thread_count(), 1u);

  struct Case {
    std::size_t items, threads;
    ChunkPlan plan;
  };
  // Plans read as chunk count, then chunk size. The size is rounded up: 4001 items in 2 chunks
  // give 2001, leaving 2000 for the second. 100000 items are held to the 8 threads, 12500 each.
  const Case projection[] = {
      {3999, 8, {1, 3999}}, {4000, 8, {2, 2000}}, {4001, 8, {2, 2001}},
      {100000, 8, {8, 12500}}, {0, 8, {1, 0}},
  };
  for (const Case& c : projection) {
    EXPECT_EQ(projection_chunk_plan(c.items, c.threads), c.plan) << c.items;
  }
  EXPECT_FALSE(projection_chunk_plan(3999, 8).parallel());
  EXPECT_TRUE(projection_chunk_plan(4000, 8).parallel());

  // 50 items over 8 threads round up to 7 each: seven full chunks hold 49 and the eighth holds 1.
  // With no items the size is still 1, unlike the projection plan's 0.
  const Case placement[] = {{0, 8, {1, 1}}, {3, 8, {3, 1}}, {50, 8, {8, 7}}, {16, 8, {8, 2}}};
  for (const Case& c : placement) EXPECT_EQ(placement_chunk_plan(c.items, c.threads), c.plan) << c.items;

  EXPECT_EQ(queue_worker_count(0, 8), 1u);
  EXPECT_EQ(queue_worker_count(1, 8), 1u);
  EXPECT_EQ(queue_worker_count(50, 8), 8u);
}

TEST(ParallelChunks, EachChunkWritesItsOwnSlotAndTheLastIsShorter) {
  std::vector<int> items(10);
  std::iota(items.begin(), items.end(), 0);
  // Ten items in threes need four chunks, the last holding only the value 9, doubled to 18.
  std::vector<Guarded<std::vector<int>>> slots(4);
  parallel_chunks(std::span<int>(items), 3, std::span(slots),
                  [](std::size_t, std::span<int> chunk, Guarded<std::vector<int>>& slot) {
                    std::vector<int> doubled;
                    for (int v : chunk) doubled.push_back(2 * v);
                    store_in(slot, std::move(doubled));
                  });
  const std::vector<std::vector<int>> expected = {{0, 2, 4}, {6, 8, 10}, {12, 14, 16}, {18}};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(**slots[k].lock(), expected[k]) << k;
}

TEST(ParallelChunks, NoMoreChunksThanSlots) {
  std::vector<int> items(10, 1);
  std::vector<Guarded<int>> slots(2);
  std::atomic<int> calls{0};
  // Four chunks would be needed, but two slots allow two calls, so the last four items are not
  // visited.
  parallel_chunks(std::span<int>(items), 3, std::span(slots),
                  [&](std::size_t k, std::span<int> chunk, Guarded<int>& slot) {
                    ++calls;
                    // Puts chunk index and length in one number: 0 * 100 + 3 = 3 and 1 * 100 + 3 =
                    // 103.
                    store_in(slot, static_cast<int>(k * 100 + chunk.size()));
                  });
  EXPECT_EQ(calls.load(), 2);
  EXPECT_EQ(**slots[0].lock(), 3);
  EXPECT_EQ(**slots[1].lock(), 103);
}

TEST(ParallelQueue, TakesItemsFromTheEndAndSkipsFailedOnes) {
  Guarded<std::vector<int>> queue(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9});
  Guarded<std::vector<int>> results;
  std::mutex ids_mutex;
  std::set<std::thread::id> ids;
  parallel_queue(queue, results, [&](int item) -> std::optional<int> {
    {
      std::lock_guard lock(ids_mutex);
      ids.insert(std::this_thread::get_id());
    }
    if (item % 3 == 0) return std::nullopt;  // a body that fails to mesh
    return item * 10;
  }, 4);
  auto got = **results.lock();
  // Several workers finish in no fixed order, so the results are sorted before comparing.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{10, 20, 40, 50, 70, 80}));
  EXPECT_TRUE((*queue.lock())->empty());
  // Only an upper bound holds: a quick worker may empty the queue before another gets an item.
  EXPECT_LE(ids.size(), 4u);

  // One worker alone goes from the last item to the first.
  Guarded<std::vector<int>> single(std::vector<int>{1, 2, 3});
  Guarded<std::vector<int>> order;
  parallel_queue(single, order, [](int item) -> std::optional<int> { return item; }, 1);
  EXPECT_EQ(**order.lock(), (std::vector<int>{3, 2, 1}));

  Guarded<std::vector<int>> empty;
  Guarded<std::vector<int>> none;
  int calls = 0;
  parallel_queue(empty, none, [&](int) -> std::optional<int> { return ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(ParallelQueue, AWorkerFailureComesOutOfTheCallAfterEveryWorkerEnded) {
  Guarded<std::vector<int>> queue(std::vector<int>(64, 1));
  Guarded<std::vector<int>> results;
  std::atomic<int> running{0};
  std::atomic<int> done{0};
  EXPECT_THROW(parallel_queue(queue, results,
                              [&](int) -> std::optional<int> {
                                ++running;
                                // fetch_add returns the value before the addition, so exactly one
                                // call, the eleventh, sees 10 and throws, skipping its decrement.
                                if (done.fetch_add(1) == 10) throw std::runtime_error("broken");
                                --running;
                                return 1;
                              },
                              4),
               std::runtime_error);
  // A worker still inside the body when the exception came out could make this count higher.
  EXPECT_EQ(running.load(), 1);  // only the failed item never came back
}

}  // namespace
}  // namespace vx::jobs
