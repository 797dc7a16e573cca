/*
 * Runs the linear static solve from mesh, material, supports and load cases to displacements and
 * statistics, and checks its failures, cancellation, memory limits and choice of method. Most
 * tests share a clamped bar and change one option or input at a time. A fake graphics backend
 * stands in for a device, so the fallback to the processor can be provoked at a chosen point. The
 * last tests call the method choice directly with diagonal matrices, which reach its size
 * thresholds without building a large mesh.
 */
#include "quorlax/solver/driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "quorlax/solver/tests/tet_grid.hpp"

namespace vx::quorlax {
namespace {

// Young's modulus, Poisson's ratio and density in millimetres, newtons and tonnes.
const std::vector<ElasticConstants> kSteel{{210000, 0.3, 7.85e-9}};

// Everything one solve needs. Clamps and forces refer to node numbers of mesh, so they have to be
// rebuilt if the mesh changes.
struct Bar {
  SolverMesh mesh;
  test::TetGrid grid;
  std::vector<PrescribedValue> clamp;
  std::vector<LoadCase> cases;
};

// A 40 x 4 x 4 mm bar clamped at x = 0 with a tip load in -z and an axial one.
Bar bar(bool quad, int nx = 10) {
  Bar b;
  b.grid = test::box_grid(nx, 2, 2, 40, 4, 4, quad);
  append_body(b.mesh, b.grid.nodes, b.grid.tets, quad);
  LoadCase bend{"flexion", std::vector<Vec3>(b.mesh.node_count())};
  LoadCase pull{"traction", std::vector<Vec3>(b.mesh.node_count())};
  std::vector<std::uint32_t> tip;
  for (std::uint32_t n = 0; n < b.mesh.node_count(); ++n) {
    const Vec3& x = b.mesh.nodes[n];
    if (x[0] == 0.0)
      for (std::uint8_t c = 0; c < 3; ++c) b.clamp.push_back({0.0, n, c});
    // The exact comparison relies on the grid placing its end nodes at precisely 40, without
    // rounding.
    if (x[0] == 40.0) tip.push_back(n);
  }
  for (std::uint32_t n : tip) {
    // Dividing by the number of tip nodes keeps the total at 100 and 1000 N however fine the mesh
    // is.
    bend.forces[n][2] = -100.0 / tip.size();
    pull.forces[n][0] = 1000.0 / tip.size();
  }
  // Tests use this order: index 0 is bending, index 1 is the axial pull.
  b.cases = {bend, pull};
  return b;
}

TEST(Driver, DirectAndIterativeAgreeAndReactionsBalance) {
  for (bool quad : {false, true}) {
    Bar b = bar(quad);
    StaticSolveOptions direct;
    StaticSolveOptions iterative;
    iterative.method = SolveMethod::PcgCpu;
    // Tight enough for the 1e-8 comparison with the direct solution below.
    iterative.tolerance = 1e-12;
    auto a = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, direct, nullptr);
    auto p = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, iterative, nullptr);
    ASSERT_TRUE(a && p) << quad;
    EXPECT_EQ(a->statistics.method, SolveMethod::Direct);
    EXPECT_EQ(p->statistics.method, SolveMethod::PcgCpu);
    EXPECT_GT(p->statistics.pcg_iterations, 0u);
    // A nonzero size shows that the preconditioner really had a coarse level.
    EXPECT_GT(p->statistics.coarse_size, 0u);
    ASSERT_EQ(a->cases.size(), 2u);
    EXPECT_EQ(a->cases[1].name, "traction");
    for (std::size_t c = 0; c < 2; ++c) {
      const auto& ra = a->cases[c];
      const auto& rp = p->cases[c];
      for (std::size_t n = 0; n < ra.displacements.size(); ++n)
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(ra.displacements[n][k], rp.displacements[n][k], 1e-8 * ra.max_displacement);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(ra.reaction_total[k], -ra.applied_total[k], 1e-7);
      // The clamps are held at zero and do no work, so the work of the loads must equal the stored
      // energy.
      EXPECT_NEAR(ra.external_work, ra.strain_energy, 1e-9 * ra.strain_energy);
    }
    // The axial case: u = F L / (E A) at the tip, up to the clamp's restraint of the contraction.
    const double expected = 1000.0 * 40 / (210000.0 * 16);
    // The expected value is 40000 / 3360000, about 0.0119 mm. The mean over the tip is compared
    // because the load is split equally among nodes, which does not give a uniform displacement.
    double mean = 0.0;
    int count = 0;
    for (std::size_t n = 0; n < b.mesh.node_count(); ++n)
      if (b.mesh.nodes[n][0] == 40.0) {
        mean += a->cases[1].displacements[n][0];
        ++count;
      }
    EXPECT_NEAR(mean / count, expected, 0.03 * expected);
  }
}

TEST(Driver, FailuresBeforeAndDuringTheSolve) {
  Bar b = bar(false, 4);
  const StaticSolveOptions opt;
  {
    SolverMesh empty;
    append_body(empty, {{0, 0, 0}}, {}, false);
    // The material is invalid too, so this also fixes the order of the checks: a mesh without
    // elements is reported first.
    const std::vector<ElasticConstants> bad{{0, 0.3, 0}};
    auto r = solve_linear_merged(empty, bad, {}, {}, b.cases, opt, nullptr);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is<SolverError::NoElement>());
  }
  // Poisson ratios of 0.5 and -1 make 1 - 2 nu or 1 + nu zero, and the elastic constants divide by
  // both. NaN has to be caught as well, though it fails every ordered comparison.
  for (const ElasticConstants& m : {ElasticConstants{210000, 0.5, 0}, ElasticConstants{210000, -1, 0},
                                    ElasticConstants{0, 0.3, 0}, ElasticConstants{210000, 0.3, -1},
                                    ElasticConstants{std::nan(""), 0.3, 0}}) {
    const std::vector<ElasticConstants> mats{m};
    auto r = solve_linear_merged(b.mesh, mats, b.clamp, {}, b.cases, opt, nullptr);
    ASSERT_FALSE(r);
    // The payload is the index of the offending material.
    EXPECT_EQ(r.error(), (SolverError{SolverError::InvalidMaterial{0}}));
  }
  {
    // Zero density is accepted, unlike the negative one above, as a static solve without
    // self-weight does not need it.
    const std::vector<ElasticConstants> mats{{210000, 0.3, 0}};
    EXPECT_TRUE(solve_linear_merged(b.mesh, mats, b.clamp, {}, b.cases, opt, nullptr));
  }
  // Held only in x and y at x = 0: free to move in z, directly and iteratively.
  std::vector<PrescribedValue> partial;
  // Without the z supports the bar can slide as a rigid body along z, and the bending load pushes
  // it that way.
  for (const auto& p : b.clamp)
    if (p.component != 2) partial.push_back(p);
  for (SolveMethod m : {SolveMethod::Direct, SolveMethod::PcgCpu}) {
    StaticSolveOptions o;
    o.method = m;
    auto r = solve_linear_merged(b.mesh, kSteel, partial, {}, b.cases, o, nullptr);
    ASSERT_FALSE(r) << int(m);
    EXPECT_TRUE(r.error().is<SolverError::Mechanism>()) << solver_error_text(r.error());
  }
  // A budget too small for the factor refuses the direct solve with its estimate.
  {
    StaticSolveOptions o;
    o.memory_budget = 1000;
    auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, nullptr);
    ASSERT_FALSE(r);
    const auto* oom = std::get_if<SolverError::OutOfMemory>(&r.error().value);
    ASSERT_TRUE(oom);
    // The needed size is an optional, filled in here with the estimate for the factor.
    EXPECT_GT(*oom->need_bytes, 1000u);
    EXPECT_EQ(*oom->budget_bytes, 1000u);
  }
  // The iteration cap.
  {
    StaticSolveOptions o;
    o.method = SolveMethod::PcgCpu;
    // Two iterations cannot reach 1e-14, so the cap is what ends the solve.
    o.max_iterations = 2;
    o.tolerance = 1e-14;
    auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, nullptr);
    ASSERT_FALSE(r);
    const auto* nc = std::get_if<SolverError::NotConverged>(&r.error().value);
    ASSERT_TRUE(nc);
    EXPECT_EQ(nc->iterations, 2u);
  }
}

TEST(Driver, CancelAtEveryStage) {
  Bar b = bar(false, 4);
  for (SolveMethod m : {SolveMethod::Direct, SolveMethod::PcgCpu}) {
    std::vector<std::uint8_t> seen;
    StaticSolveOptions o;
    o.method = m;
    auto ok = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, [&](std::uint8_t s, float f) {
      // Repeated reports of a stage are folded into one entry. A stage that came back later would
      // be listed again and fail the comparison below.
      if (seen.empty() || seen.back() != s) seen.push_back(s);
      EXPECT_GE(f, 0.0f);
      EXPECT_LE(f, 1.0f);
      return true;
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0, 1, 2, 3, 4}));
    for (std::uint8_t stop : {0, 1, 2, 3, 4}) {
      // Returning false asks the solve to stop, so each pass runs normally up to the chosen stage
      // and is cancelled there.
      auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o,
                                   [&](std::uint8_t s, float) { return s != stop; });
      ASSERT_FALSE(r);
      EXPECT_TRUE(r.error().is<SolverError::Cancelled>());
    }
  }
}

// The memory the solve may take decides: a budget that holds the iterations but not the factor solves a
// small system by PCG where the direct method is the rule; one that holds no method is refused before
// the matrix is assembled, with what the method asks and the budget.
TEST(Driver, TheMethodThatFitsTheMemoryIsTakenElseTheSolveIsRefusedBeforeAssembly) {
  // A cube fills its factor far more than a bar.
  Bar b;
  b.grid = test::box_grid(12, 12, 12, 12, 12, 12, false);
  append_body(b.mesh, b.grid.nodes, b.grid.tets, false);
  LoadCase push{"poussee", std::vector<Vec3>(b.mesh.node_count())};
  for (std::uint32_t n = 0; n < b.mesh.node_count(); ++n) {
    if (b.mesh.nodes[n][0] == 0.0)
      for (std::uint8_t c = 0; c < 3; ++c) b.clamp.push_back({0.0, n, c});
    if (b.mesh.nodes[n][0] == 12.0) push.forces[n][1] = 1.0;
  }
  b.cases = {push};
  // This run without a budget supplies the sizes from which the limits below are computed.
  auto free = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, StaticSolveOptions{}, nullptr);
  ASSERT_TRUE(free);
  ASSERT_EQ(free->statistics.method, SolveMethod::Direct);
  const std::uint64_t direct = free->statistics.direct_memory_estimate;
  const std::uint64_t pcg = pcg_memory_need(free->statistics.matrix_nonzeros, free->statistics.equations);
  // The midpoint budget makes sense only if the iterations need less than the factor.
  ASSERT_LT(pcg, direct);

  StaticSolveOptions between;
  // Halfway between both needs: enough for the iterations, too little for the factor.
  between.memory_budget = (pcg + direct) / 2;
  auto iterated = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, between, nullptr);
  ASSERT_TRUE(iterated) << solver_error_text(iterated.error());
  EXPECT_EQ(iterated->statistics.method, SolveMethod::PcgCpu);
  // Looser than in the bar test, since the iterations here stop at the default tolerance.
  EXPECT_NEAR(iterated->cases[0].max_displacement, free->cases[0].max_displacement,
              1e-5 * free->cases[0].max_displacement);

  for (SolveMethod m : {SolveMethod::PcgCpu, SolveMethod::Auto}) {
    StaticSolveOptions tight;
    tight.method = m;
    // A quarter of what the iterations need, hence less than either method asks for.
    tight.memory_budget = pcg / 4;
    std::vector<std::uint8_t> stages;
    auto refused = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, tight, [&](std::uint8_t s, float) {
      stages.push_back(s);
      return true;
    });
    ASSERT_FALSE(refused);
    const auto* oom = std::get_if<SolverError::OutOfMemory>(&refused.error().value);
    ASSERT_TRUE(oom) << solver_error_text(refused.error());
    EXPECT_EQ(*oom->budget_bytes, pcg / 4);
    EXPECT_GT(*oom->need_bytes, pcg / 4);
    // The exact figure is checked only when the method is named; for the automatic choice it is
    // enough that the need exceeds the budget.
    if (m == SolveMethod::PcgCpu) {
      EXPECT_EQ(*oom->need_bytes, pcg);
    }
    // Stage 2 is the assembly, so it must not have been reported before the refusal.
    EXPECT_EQ(std::ranges::count(stages, 2), 0) << "assembled";
  }
}

// Graphics backend that fails on demand, either while the preconditioner is prepared or after a
// given number of applications. It ignores the matrix and the hierarchy, so the tests need no
// device.
class FakeGpu : public GpuBackend {
 public:
  explicit FakeGpu(bool prepare_fails, int fail_after) : prepare_fails_(prepare_fails), fail_after_(fail_after) {}
  std::string device_name() const override { return "carte de test"; }
  std::expected<std::unique_ptr<Preconditioner>, std::string> prepare_preconditioner(const CsrMatrix&,
                                                                                     const PcgHierarchy&) override {
    if (prepare_fails_) return std::unexpected(std::string("pilote absent"));
    struct Identity : Preconditioner {
      int left;
      explicit Identity(int n) : left(n) {}
      std::expected<void, std::string> apply(std::span<const double> r, std::span<double> z) override {
        // The counter is compared before it is decremented: starting from 5, five calls succeed
        // and the sixth fails. Starting from 0, the first call fails.
        if (left-- == 0) return std::unexpected(std::string("memoire de la carte epuisee"));
        // Copying r to z is the identity, which turns the preconditioned iteration into plain
        // conjugate gradients and still converges.
        std::copy(r.begin(), r.end(), z.begin());
        return {};
      }
    };
    return std::make_unique<Identity>(fail_after_);
  }

 private:
  bool prepare_fails_;
  int fail_after_;
};

TEST(Driver, GraphicsCardFallsBackToTheProcessor) {
  Bar b = bar(false, 4);
  {
    // The note comes from translated text, so the language is fixed for the comparison. The notes
    // in the blocks below are the backend's own strings and need no such scope.
    i18n::LanguageScope en(true);
    StaticSolveOptions o;
    // No backend is set, so the request for the card has nothing to run on and ends on the
    // processor.
    o.method = SolveMethod::PcgGpu;
    auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statistics.method, SolveMethod::PcgCpu);
    EXPECT_EQ(r->statistics.gpu_note, "no usable graphics card");
  }
  {
    StaticSolveOptions o;
    o.method = SolveMethod::PcgGpu;
    // Preparation fails at once. The solve still succeeds, and the backend's message is kept as
    // the note.
    o.gpu = std::make_shared<FakeGpu>(true, 0);
    auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statistics.gpu_note, "pilote absent");
    EXPECT_FALSE(r->statistics.gpu_device);
  }
  {
    StaticSolveOptions o;
    o.method = SolveMethod::PcgGpu;
    // The card gives up in the middle of the iterations. The statistics must then name the
    // processor and no device, although the card had done part of the work.
    o.gpu = std::make_shared<FakeGpu>(false, 5);
    auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statistics.method, SolveMethod::PcgCpu);
    EXPECT_EQ(r->statistics.gpu_note, "memoire de la carte epuisee");
    EXPECT_FALSE(r->statistics.gpu_device);
  }
  {
    StaticSolveOptions o;
    o.method = SolveMethod::PcgGpu;
    // A count far beyond what this small system needs, so the card finishes the solve.
    o.gpu = std::make_shared<FakeGpu>(false, 1 << 30);
    auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statistics.method, SolveMethod::PcgGpu);
    EXPECT_EQ(r->statistics.gpu_device, "carte de test");
  }
}

TEST(Driver, EveryDofPrescribed) {
  Bar b = bar(false, 2);
  std::vector<PrescribedValue> all;
  // Each component of every node is held, all at zero except x of node 0, which leaves no unknown
  // to solve for.
  for (std::uint32_t n = 0; n < b.mesh.node_count(); ++n)
    for (std::uint8_t c = 0; c < 3; ++c) all.push_back({n == 0 && c == 0 ? 0.01 : 0.0, n, c});
  auto r = solve_linear_merged(b.mesh, kSteel, all, {}, b.cases, {}, nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->statistics.equations, 0u);
  // The prescribed value must reach the result even though no equation was solved.
  EXPECT_EQ(r->cases[0].displacements[0][0], 0.01);
}

// Identity matrix in compressed column form, with n + 1 column pointers and one entry per column.
// Its factor has no fill, so the factor's nonzero count is exactly n.
SparseMatrix diagonal(std::uint64_t n) {
  SparseMatrix m;
  m.n = n;
  m.col_ptr.resize(n + 1);
  m.row_idx.resize(n);
  m.values.assign(n, 1.0);
  for (std::uint64_t i = 0; i <= n; ++i) m.col_ptr[i] = i;
  for (std::uint64_t i = 0; i < n; ++i) m.row_idx[i] = i;
  return m;
}

TEST(Driver, MethodChoiceBySizeAndBudget) {
  StaticSolveOptions o;
  SolveStatistics s;
  const SparseMatrix small = diagonal(1);
  // The equation count is passed separately from the matrix, so a 1 x 1 matrix can stand for a
  // system of any size when no analysis is needed. 150000 still counts as small.
  EXPECT_EQ(*choose_solve_method(o, small, 150000, s), SolveMethod::Direct);
  o.gpu = std::make_shared<FakeGpu>(false, 0);
  // Choosing only looks at whether a backend is present and applies nothing, so the failure count
  // of 0 does not matter.
  EXPECT_EQ(*choose_solve_method(o, small, 600000, s), SolveMethod::PcgGpu);
  o.gpu.reset();
  const SparseMatrix mid = diagonal(150001);
  // The factor holds 150001 values of 8 bytes, about 1.2 MB, far above 1000 bytes.
  o.memory_budget = 1000;
  EXPECT_EQ(*choose_solve_method(o, mid, 150001, s), SolveMethod::PcgCpu);
  EXPECT_EQ(s.factor_nonzeros, 150001u);
  o.memory_budget = std::nullopt;
  EXPECT_EQ(*choose_solve_method(o, mid, 150001, s), SolveMethod::Direct);
  o.method = SolveMethod::PcgGpu;
  // A method asked for by name is returned as it is, without a backend and even for ten equations;
  // falling back is left to the solve.
  EXPECT_EQ(*choose_solve_method(o, small, 10, s), SolveMethod::PcgGpu);
}

// The analysis that chooses the method of a mid-sized system can be given up, and the one made is
// handed on for the factorisation instead of being made again.
TEST(Driver, MethodChoiceAnalysisStopsAndIsHandedOn) {
  const auto mid = std::make_shared<const SparseMatrix>(diagonal(150001));
  StaticSolveOptions o;
  SolveStatistics s;
  std::shared_ptr<const SymbolicCholesky> analysis;
  // This callback means the opposite of the progress one: returning true stops the analysis.
  auto stopped = choose_solve_method(o, mid, 150001, s, [] { return true; }, analysis);
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().is<SolverError::Cancelled>());
  // A stopped analysis leaves the output pointer empty, so no partial result can reach the
  // factorisation.
  EXPECT_FALSE(analysis);
  auto chosen = choose_solve_method(o, mid, 150001, s, [] { return false; }, analysis);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, SolveMethod::Direct);
  ASSERT_TRUE(analysis);
  // The order matches the matrix, so the analysis handed out belongs to the system to be
  // factorised.
  EXPECT_EQ(analysis->order(), 150001u);
  // Small systems need no analysis to choose.
  std::shared_ptr<const SymbolicCholesky> none;
  // One equation fewer falls under the threshold. The callback asks to stop, yet the choice
  // succeeds because no analysis is started.
  EXPECT_EQ(*choose_solve_method(o, mid, 150000, s, [] { return true; }, none), SolveMethod::Direct);
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace vx::quorlax
