#include "quorlax/solver/abandonable.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "quorlax/solver/linsys.hpp"
#include "quorlax/solver/tests/tet_grid.hpp"
#include "testing/thread_names.hpp"

namespace vx::quorlax {
namespace {

using namespace std::chrono_literals;

// A result that says where and whether it was freed.
struct Tracked {
  std::atomic<bool>* freed;
  std::thread::id* freed_on;
  ~Tracked() {
    *freed_on = std::this_thread::get_id();
    freed->store(true);
  }
};

using vx::testing::thread_named;

// A stop question that gives the work up once it has started.
std::function<bool()> stop_once(const std::atomic<bool>& started) {
  return [&started] { return started.load(); };
}

TEST(AbandonableWork, GivenUpItAnswersAtOnceAndItsResultIsFreedOnItsOwnThreadWhenItEnds) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> started = false, ended = false, freed = false;
  std::thread::id freed_on;
  const auto r = run_abandonable<std::shared_ptr<Tracked>>(
      [&, released] {
        started = true;
        released.wait();
        ended = true;
        return std::make_shared<Tracked>(Tracked{&freed, &freed_on});
      },
      stop_once(started), 1ms, "vx-given-up");
  EXPECT_FALSE(r);
  EXPECT_FALSE(ended.load()) << "the caller waited for the work";
  EXPECT_EQ(abandoned_work_running(), 1u);
  release.set_value();
  ASSERT_TRUE(wait_for_abandoned_work(30s));
  EXPECT_TRUE(ended.load());
  EXPECT_TRUE(freed.load());
  EXPECT_NE(freed_on, std::this_thread::get_id());
  EXPECT_EQ(abandoned_work_running(), 0u);
  EXPECT_FALSE(thread_named("vx-given-up")) << "the wait joined the work's thread";
}

TEST(AbandonableWork, KeptItGivesTheResultOrTheException) {
  const auto never = [] { return false; };
  EXPECT_EQ(run_abandonable<int>([] { return 42; }, never), 42);
  EXPECT_EQ(run_abandonable<int>([] { return 7; }, nullptr), 7) << "without a stop question, on this thread";
  EXPECT_THROW(run_abandonable<int>([]() -> int { throw std::runtime_error("x"); }, never), std::runtime_error);
  // Given up before it starts, the work is not run at all.
  bool ran = false;
  EXPECT_FALSE(run_abandonable<int>([&] { return ran = true, 1; }, [] { return true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(abandoned_work_running(), 0u);
}

// A factorisation given up still holds its memory until it ends: the next piece of work waits for it.
TEST(AbandonableWork, TheNextPieceStartsOnceTheOneGivenUpHasEnded) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first_started = false, first_ended = false;
  EXPECT_FALSE(run_abandonable<int>(
      [&, released] {
        first_started = true;
        released.wait();
        first_ended = true;
        return 1;
      },
      stop_once(first_started), 1ms));
  std::atomic<bool> second_saw_first = false;
  auto second = std::async(std::launch::async, [&] {
    return run_abandonable<int>([&] { return second_saw_first = first_ended.load(), 2; }, [] { return false; });
  });
  std::this_thread::sleep_for(100ms);
  release.set_value();
  EXPECT_EQ(second.get(), 2);
  EXPECT_TRUE(second_saw_first.load());
  EXPECT_TRUE(wait_for_abandoned_work(30s));
}

// Short work runs on the caller's thread (stop asked first, exceptions passed on); while a piece given
// up still holds the turn it goes to a thread of its own, so that the caller can still give it up.
TEST(AbandonableWork, ShortWorkRunsHereUnlessAPieceGivenUpStillRuns) {
  const auto never = [] { return false; };
  std::thread::id ran_on;
  EXPECT_EQ(run_short_or_abandonable<int>(true, [&] { return ran_on = std::this_thread::get_id(), 3; }, never), 3);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_EQ(run_short_or_abandonable<int>(false, [&] { return ran_on = std::this_thread::get_id(), 4; }, never), 4);
  EXPECT_NE(ran_on, std::this_thread::get_id()) << "long work has a thread of its own";
  bool ran = false;
  EXPECT_FALSE(run_short_or_abandonable<int>(true, [&] { return ran = true, 1; }, [] { return true; }));
  EXPECT_FALSE(ran) << "stopped before it started";
  EXPECT_THROW(run_short_or_abandonable<int>(true, []() -> int { throw std::runtime_error("x"); }, never),
               std::runtime_error);
  EXPECT_EQ(abandonable_work_running_now(), nullptr);

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first_started = false;
  EXPECT_FALSE(run_abandonable<int>(
      [&, released] {
        first_started = true;
        released.wait();
        return 1;
      },
      stop_once(first_started), 1ms));
  std::atomic<int> asked = 0;
  ran = false;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(run_short_or_abandonable<int>(true, [&] { return ran = true, 2; }, [&] { return ++asked > 3; }, 1ms));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "the caller gave up while the first piece ran";
  EXPECT_EQ(abandoned_work_running(), 2u);
  release.set_value();
  ASSERT_TRUE(wait_for_abandoned_work(30s));
  EXPECT_FALSE(ran) << "given up before its turn came";
  EXPECT_EQ(abandoned_work_running(), 0u);
}

// The stoppable factorisation: the same factor as the plain one, or Stopped when given up.
TEST(AbandonableWork, TheStoppableFactorisationMatchesThePlainOneOrStops) {
  SolverMesh mesh;
  const auto g = test::box_grid(6, 3, 3, 6.0, 1.0, 1.0, true);
  append_body(mesh, g.nodes, g.tets, true);
  std::vector<PrescribedValue> p;
  for (int k = 0; k <= 3; ++k)
    for (int j = 0; j <= 3; ++j)
      for (std::uint8_t c = 0; c < 3; ++c) p.push_back({0.0, g.corner(0, j, k), c});
  auto used = node_used_flags(mesh);
  const DofMap dofs = *number_dofs(used, static_cast<std::uint32_t>(mesh.node_count()), p, {});
  const CoupledElements ce = couple_elements(mesh, dofs);
  auto k = std::make_shared<SparseMatrix>(build_pattern(mesh, ce, dofs));
  const std::vector<ElasticityMatrix> mat{isotropic_elasticity(1000, 0.3)};
  ASSERT_TRUE(assemble_stiffness(mesh, ce, dofs, mat, std::nullopt, *k));
  const std::shared_ptr<const SparseMatrix> matrix = k;
  const auto never = [] { return false; };

  auto symbolic = symbolic_cholesky(matrix, never);
  ASSERT_TRUE(symbolic);
  auto factor = numeric_cholesky(*symbolic, matrix, never);
  ASSERT_TRUE(factor);
  auto plain = cholesky(*matrix);
  ASSERT_TRUE(plain);
  const std::vector<std::vector<double>> rhs{std::vector<double>(matrix->n, 1.0)};
  const auto x = cholesky_solve(*factor, rhs), y = cholesky_solve(*plain, rhs);
  ASSERT_EQ(x.front().size(), y.front().size());
  for (std::size_t i = 0; i < x.front().size(); ++i) EXPECT_NEAR(x.front()[i], y.front()[i], 1e-9 * std::fabs(y.front()[i]) + 1e-15);

  const auto always = [] { return true; };
  auto stopped_analysis = symbolic_cholesky(matrix, always);
  ASSERT_FALSE(stopped_analysis);
  EXPECT_EQ(stopped_analysis.error(), FactorError::Stopped);
  auto stopped = numeric_cholesky(*symbolic, matrix, always);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), FactorError::Stopped);
}

}  // namespace
}  // namespace vx::quorlax
