// Cantilever blocks of quadratic tetrahedra: 0.5 M and 3 M degrees of freedom solved by the direct
// and the iterative method of our driver and by ccx on the same deck (time, the equations' own time,
// peak resident memory, ccx's displacements against ours node by node, the times compared only when they
// agree), the
// factor each of CHOLMOD's orderings gives the smaller block, and the bandwidth of the PCG matrix
// product as a fraction of a STREAM triad on this machine; the smaller block's PCG solve also beside one
// busy process per core. ccx runs only on a block whose estimated memory the machine has available; a
// block beyond it is skipped with the estimate and the memory in its error line.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cholmod.h>

#include "quorlax/solver/driver.hpp"
#include "quorlax/solver/pcg.hpp"
#include "quorlax/solver/solver_error.hpp"
#include "busy_load.hpp"
#include "ratios.hpp"
#include "scratch_folder.hpp"

namespace {

using namespace vx::quorlax;
namespace fs = std::filesystem;

struct Block {
  SolverMesh mesh;
  std::vector<PrescribedValue> clamp;
  std::vector<LoadCase> cases;
};

// nx x ny x nz hexahedra of six quadratic tetrahedra each, 10 mm cells, clamped at x = 0, loaded at the end.
Block block(int nx, int ny, int nz) {
  Block b;
  const int px = 2 * nx + 1, py = 2 * ny + 1, pz = 2 * nz + 1;
  auto id = [&](int i, int j, int k) { return static_cast<std::uint32_t>((k * py + j) * px + i); };
  std::vector<Vec3> nodes(static_cast<std::size_t>(px) * py * pz);
  for (int k = 0; k < pz; ++k)
    for (int j = 0; j < py; ++j)
      for (int i = 0; i < px; ++i) nodes[id(i, j, k)] = {5.0 * i, 5.0 * j, 5.0 * k};
  std::vector<std::uint32_t> tets;
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  const int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (const auto& perm : perms) {
          std::array<std::array<int, 3>, 4> c{};
          c[0] = {2 * i, 2 * j, 2 * k};
          for (int s = 0; s < 3; ++s) {
            c[s + 1] = c[s];
            c[s + 1][perm[s]] += 2;
          }
          auto vol = [&](const std::array<std::array<int, 3>, 4>& q) {
            const int u[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
            const int v[3] = {q[2][0] - q[0][0], q[2][1] - q[0][1], q[2][2] - q[0][2]};
            const int w[3] = {q[3][0] - q[0][0], q[3][1] - q[0][1], q[3][2] - q[0][2]};
            return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
          };
          if (vol(c) < 0) std::swap(c[1], c[2]);
          for (const auto& p : c) tets.push_back(id(p[0], p[1], p[2]));
          for (const auto& e : edges)
            tets.push_back(id((c[e[0]][0] + c[e[1]][0]) / 2, (c[e[0]][1] + c[e[1]][1]) / 2, (c[e[0]][2] + c[e[1]][2]) / 2));
        }
  // Lattice points that no element uses (cell centres and face centres) are dropped.
  std::vector<std::uint32_t> remap(nodes.size(), 0xFFFFFFFFu);
  std::vector<Vec3> used;
  for (std::uint32_t& t : tets) {
    if (remap[t] == 0xFFFFFFFFu) {
      remap[t] = static_cast<std::uint32_t>(used.size());
      used.push_back(nodes[t]);
    }
    t = remap[t];
  }
  append_body(b.mesh, used, tets, true);
  LoadCase c{"Cas 1", std::vector<Vec3>(b.mesh.node_count())};
  const double xmax = 10.0 * nx;
  std::size_t tip = 0;
  for (std::uint32_t n = 0; n < b.mesh.node_count(); ++n) {
    if (b.mesh.nodes[n][0] == 0.0)
      for (std::uint8_t k = 0; k < 3; ++k) b.clamp.push_back({0.0, n, k});
    if (b.mesh.nodes[n][0] == xmax) ++tip;
  }
  for (std::uint32_t n = 0; n < b.mesh.node_count(); ++n)
    if (b.mesh.nodes[n][0] == xmax) c.forces[n][2] = -1000.0 / tip;
  b.cases = {c};
  return b;
}

const std::vector<ElasticConstants> kSteel{{210000, 0.3, 7.85e-9}};

// Peak resident memory since the last reset, in bytes.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
double peak_bytes() {
  std::ifstream s("/proc/self/status");
  std::string key;
  while (s >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      s >> kb;
      return kb * 1024.0;
    }
    std::getline(s, key);
  }
  return 0;
}

const Block& cached(int size) {
  static std::map<int, Block> blocks;
  auto it = blocks.find(size);
  if (it != blocks.end()) return it->second;
  // About 0.5 M and 3 M degrees of freedom.
  return blocks.emplace(size, size == 0 ? block(64, 16, 16) : block(120, 30, 30)).first->second;
}

// Our displacements of each block by the iterative solve (the one timed beside ccx), for the node-by-node
// comparison with ccx.
std::map<int, std::vector<Vec3>>& our_displacements() {
  static std::map<int, std::vector<Vec3>> by_size;
  return by_size;
}

void solve(benchmark::State& state, SolveMethod method) {
  const Block& b = cached(static_cast<int>(state.range(0)));
  StaticSolveOptions o;
  o.method = method;
  for (auto _ : state) {
    reset_peak();
    const double cpu0 = vx::bench::process_cpu_seconds();
    auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, nullptr);
    state.counters["cpu_s"] = vx::bench::process_cpu_seconds() - cpu0;
    if (!r) {
      std::string text = solver_error_text(r.error());
      if (const auto* oom = std::get_if<SolverError::OutOfMemory>(&r.error().value); oom && oom->need_bytes)
        text += " (need " + std::to_string(*oom->need_bytes / 1000000) + " MB, budget " +
                std::to_string(*oom->budget_bytes / 1000000) + " MB)";
      state.SkipWithError(text.c_str());
      return;
    }
    state.counters["dofs"] = static_cast<double>(3 * b.mesh.node_count());
    state.counters["equations"] = static_cast<double>(r->statistics.equations);
    state.counters["peak_MB"] = peak_bytes() / 1e6;
    state.counters["pcg_iterations"] = static_cast<double>(r->statistics.pcg_iterations);
    state.counters["assembly_s"] = r->statistics.assembly_seconds;
    state.counters["results_s"] = r->statistics.results_seconds;
    state.counters["factor_s"] = r->statistics.factor_seconds;
    state.counters["solve_s"] = r->statistics.solve_seconds;
    // Ordering, factorisation or iterations and the solves: the part ccx's own output lets us time.
    state.counters["equations_s"] = r->statistics.factor_seconds + r->statistics.solve_seconds;
    if (method == SolveMethod::PcgCpu) {
      our_displacements()[static_cast<int>(state.range(0))] = r->cases[0].displacements;
      // The need a solve is held to before its matrix is allocated, against the peak it reached.
      state.counters["estimate_MB"] =
          static_cast<double>(pcg_memory_need(r->statistics.matrix_nonzeros, r->statistics.equations)) / 1e6;
    }
    if (method == SolveMethod::Direct) {
      const SolveStatistics& st = r->statistics;
      state.counters["estimate_MB"] = static_cast<double>(st.direct_memory_estimate) / 1e6;
      state.counters["cholmod_MB"] = static_cast<double>(st.direct_memory_used) / 1e6;
      state.counters["estimate_ratio"] =
          st.direct_memory_used > 0 ? static_cast<double>(st.direct_memory_estimate) / static_cast<double>(st.direct_memory_used) : 0;
    }
  }
}


// The factor each fill-reducing ordering gives the block's reduced stiffness, from CHOLMOD's analysis
// alone (no numbers): exact entries, stored entries (with the zeros of relaxed supernodes and the upper
// halves of the supernodes' diagonal blocks) and flops. Second argument: 0 minimum degree (AMD), 1 METIS's
// nested dissection, 2 CHOLMOD's own nested dissection; third: supernodes relaxed as CHOLMOD's defaults
// (0), about half as much (1), not at all (2).
void BM_Ordering(benchmark::State& state) {
  const Block& b = cached(static_cast<int>(state.range(0)));
  auto used = node_used_flags(b.mesh);
  auto dofs = number_dofs(used, static_cast<std::uint32_t>(b.mesh.node_count()), b.clamp, {});
  const CoupledElements ce = couple_elements(b.mesh, *dofs);
  SparseMatrix k = build_pattern(b.mesh, ce, *dofs);
  cholmod_sparse a{};
  a.nrow = a.ncol = k.n;
  a.nzmax = k.row_idx.size();
  a.p = k.col_ptr.data();
  a.i = k.row_idx.data();
  a.stype = -1;
  a.itype = CHOLMOD_LONG;
  a.xtype = CHOLMOD_PATTERN;
  a.dtype = CHOLMOD_DOUBLE;
  a.sorted = a.packed = 1;
  const int ordering[] = {CHOLMOD_AMD, CHOLMOD_METIS, CHOLMOD_NESDIS};
  for (auto _ : state) {
    cholmod_common c;
    cholmod_l_start(&c);
    c.print = 0;
    c.nmethods = 1;
    c.method[0].ordering = ordering[state.range(1)];
    c.method[0].prune_dense = 10.0;
    c.supernodal = CHOLMOD_SUPERNODAL;
    c.metis_memory = 2.0;
    // Relaxed supernodes: CHOLMOD's defaults (0), half as many zeros (1), none (2).
    if (state.range(2) == 1) {
      c.zrelax[0] = 0.4;
      c.zrelax[1] = 0.05;
      c.zrelax[2] = 0.02;
    } else if (state.range(2) == 2) {
      c.nrelax[0] = c.nrelax[1] = c.nrelax[2] = 0;
      c.zrelax[0] = c.zrelax[1] = c.zrelax[2] = 0;
    }
    cholmod_factor* f = cholmod_l_analyze(&a, &c);
    if (!f) {
      state.SkipWithError("analysis failed");
      cholmod_l_finish(&c);
      return;
    }
    state.counters["equations"] = static_cast<double>(k.n);
    state.counters["matrix_entries"] = static_cast<double>(k.row_idx.size());
    state.counters["factor_entries"] = c.lnz;
    state.counters["stored_entries"] = static_cast<double>(f->xsize);
    state.counters["factor_GB"] = 8.0 * static_cast<double>(f->xsize) / 1e9;
    state.counters["gflop"] = c.fl / 1e9;
    cholmod_l_free_factor(&f, &c);
    cholmod_l_finish(&c);
  }
}

// Two 100 mm cubes side by side in quadratic tetrahedra of about 2 mm (2.3 M elements, 3.1 M nodes, as a
// fine T10 study of them meshes) under an 8 GiB budget: refused from the size of its pattern before its
// matrix is allocated, with the need and the budget; the time to the refusal and the peak it took.
void BM_RefusedUnderABudget(benchmark::State& state) {
  const Block b = block(100, 62, 62);
  StaticSolveOptions o;
  o.memory_budget = std::uint64_t{8} << 30;
  for (auto _ : state) {
    reset_peak();
    const auto start = std::chrono::steady_clock::now();
    auto r = solve_linear_merged(b.mesh, kSteel, b.clamp, {}, b.cases, o, nullptr);
    state.counters["refusal_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["peak_MB"] = peak_bytes() / 1e6;
    const auto* oom = r ? nullptr : std::get_if<SolverError::OutOfMemory>(&r.error().value);
    if (!oom || !oom->need_bytes) {
      state.SkipWithError(r ? "solved under the budget" : solver_error_text(r.error()).c_str());
      return;
    }
    state.counters["elements"] = static_cast<double>(b.mesh.element_count());
    state.counters["nodes"] = static_cast<double>(b.mesh.node_count());
    state.counters["need_MB"] = static_cast<double>(*oom->need_bytes) / 1e6;
    state.counters["budget_MB"] = static_cast<double>(*oom->budget_bytes) / 1e6;
  }
}

void BM_Direct(benchmark::State& s) { solve(s, SolveMethod::Direct); }
void BM_Pcg(benchmark::State& s) { solve(s, SolveMethod::PcgCpu); }
// The same solve beside one busy process per core, each busy process in a session of its own (the scheduler
// gives this process about one core in all) or in this one's (fair per thread). share is the cores this
// process's threads got, on average: cpu_s over the wall time; floor_s the fair-share floor (busy_load.hpp),
// over_floor the wall time over it (target: 1.3 or less). group_cores the cores a spinning thread per core
// got in this process just before and after the solve (the mean), group_floor_s the solve's processor time
// on those cores and over_group_floor the wall time over that: the same measure for a solve on the whole
// pool and one whose loops were held to fewer threads, which fair_share counts as fewer threads.
void pcg_under_load(benchmark::State& s, vx::bench::BusyLoad::Sessions sessions) {
  cached(static_cast<int>(s.range(0)));
  vx::bench::BusyLoad busy(sessions);
  const double cores_before = vx::bench::group_cores();
  const vx::bench::SchedTimes before = vx::bench::sched_times();
  const auto t0 = std::chrono::steady_clock::now();
  solve(s, SolveMethod::PcgCpu);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const vx::bench::FairShare fair = vx::bench::fair_share(before, vx::bench::sched_times(), s.counters["cpu_s"]);
  const double group = 0.5 * (cores_before + vx::bench::group_cores());
  s.counters["group_cores"] = group;
  s.counters["group_floor_s"] = group > 0 ? s.counters["cpu_s"] / group : 0;
  s.counters["over_group_floor"] = group > 0 && s.counters["cpu_s"] > 0 ? wall * group / s.counters["cpu_s"] : 0;
  s.counters["load"] = vx::bench::load_average();
  s.counters["share"] = wall > 0 ? s.counters["cpu_s"] / wall : 0;
  // The goal is the wall time within 1.3 times this floor.
  s.counters["floor_s"] = fair.floor_s;
  s.counters["over_floor"] = fair.floor_s > 0 ? wall / fair.floor_s : 0;
  s.counters["runnable_share"] = fair.runnable_share;
  s.counters["threads_ran"] = fair.threads;
}
void BM_PcgUnderLoad(benchmark::State& s) { pcg_under_load(s, vx::bench::BusyLoad::Sessions::Own); }
void BM_PcgUnderLoadOneSession(benchmark::State& s) { pcg_under_load(s, vx::bench::BusyLoad::Sessions::Shared); }

// The memory the machine can still give: MemAvailable, or less where this process's cgroup limits it.
std::uint64_t available_memory_bytes() {
  std::uint64_t available = 0;
  {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    while (meminfo >> key >> kb) {
      if (key == "MemAvailable:") available = kb * 1024;
      std::getline(meminfo, key);
    }
  }
  // cgroup v2's one line ("0::/path"), or v1's memory controller line ("4:memory:/path").
  std::ifstream cgroup("/proc/self/cgroup");
  for (std::string line; std::getline(cgroup, line);) {
    fs::path dir;
    const char *limit = nullptr, *usage = nullptr;
    if (line.starts_with("0::")) {
      dir = fs::path("/sys/fs/cgroup") / line.substr(4);
      limit = "memory.max";
      usage = "memory.current";
    } else if (const std::size_t at = line.find(":memory:"); at != std::string::npos) {
      dir = fs::path("/sys/fs/cgroup/memory") / line.substr(at + 9);
      limit = "memory.limit_in_bytes";
      usage = "memory.usage_in_bytes";
    } else {
      continue;
    }
    // "max", or v1's number near 2^63, is no limit.
    std::ifstream max_file(dir / limit), current_file(dir / usage);
    std::uint64_t max = 0, current = 0;
    if (max_file >> max && current_file >> current) available = std::min(available, max > current ? max - current : 0);
  }
  return available;
}

// ccx's peak for a block, from the entries of the block's Cholesky factor as CHOLMOD's analysis orders it
// (SPOOLES orders by nested dissection too, to a factor of about the same size): kCcxBytesPerEntry for
// each, plus kCcxBytesPerDof for the deck, the element matrices and the results. At 0.42 M DOF on one
// solver thread ccx peaked at 5,515 MB beside 680.7 M entries (8.1 bytes each, all counted); the
// figures below leave a quarter more, so that a block that barely fits is not run into the swap or the
// out-of-memory killer. The 3 M DOF block is beyond 23 GB by far.
constexpr double kCcxBytesPerEntry = 10.0;
constexpr double kCcxBytesPerDof = 1000.0;

struct CcxMemory {
  std::uint64_t factor_entries = 0;
  std::uint64_t bytes = 0;
};

std::optional<CcxMemory> ccx_memory_estimate(const Block& b) {
  static std::map<const Block*, std::uint64_t> entries_of;
  auto it = entries_of.find(&b);
  if (it == entries_of.end()) {
    auto used = node_used_flags(b.mesh);
    auto dofs = number_dofs(used, static_cast<std::uint32_t>(b.mesh.node_count()), b.clamp, {});
    if (!dofs) return std::nullopt;
    const SparseMatrix pattern = build_pattern(b.mesh, couple_elements(b.mesh, *dofs), *dofs);
    auto entries = factor_nonzeros(pattern);
    if (!entries) return std::nullopt;
    it = entries_of.emplace(&b, *entries).first;
  }
  const double dofs = 3.0 * static_cast<double>(b.mesh.node_count());
  return CcxMemory{it->second, static_cast<std::uint64_t>(kCcxBytesPerEntry * static_cast<double>(it->second) +
                                                        kCcxBytesPerDof * dofs)};
}

// The largest nodal difference, over the largest displacement, at which ccx and we count as one answer:
// our iterative solve stops at a relative residual of 1e-8, which leaves about 1e-6 in the displacements.
constexpr double kAgreement = 1e-5;

// The same deck through ccx, as a child process on as many threads as our solves use, its equation solver
// (SPOOLES) too, or with that solver on one thread as a reference; its peak memory from the child's
// resource usage. ccx prints no timings of its own: its equations are timed from the
// line that starts the factorisation to the next one (the stresses), as they arrive on its output. Its
// displacements are compared node by node with ours (the largest difference over the largest
// displacement), as the validation test does; a run that differs by more than kAgreement is an error,
// so that no ratio compares the times of two different answers.
void calculix(benchmark::State& state, bool threaded_solver) {
  if (std::system("command -v ccx > /dev/null 2>&1") != 0) {
    state.SkipWithError("ccx is not installed");
    return;
  }
  // Minutes of ccx are worth it only beside an answer of ours to compare.
  if (!our_displacements().contains(static_cast<int>(state.range(0))))
    return state.SkipWithError("no iterative solve of ours of this block ran to compare with (run BM_Pcg first)");
  const Block& b = cached(static_cast<int>(state.range(0)));
  // A block whose factorisation does not fit is not given to ccx: it would swap for hours or be killed.
  auto need = ccx_memory_estimate(b);
  if (!need) return state.SkipWithError("ccx not run: the block's factor could not be analysed for its memory");
  const std::uint64_t available = available_memory_bytes();
  // SPOOLES on several threads held about twice its one-thread memory.
  if (threaded_solver) need->bytes *= 2;
  state.counters["estimate_MB"] = static_cast<double>(need->bytes) / 1e6;
  state.counters["factor_entries"] = static_cast<double>(need->factor_entries);
  if (need->bytes > available) {
    char text[240];
    std::snprintf(text, sizeof text,
                  "ccx not run: at %.2f M DOF it would need about %.1f GB (its factor's entries from CHOLMOD's "
                  "analysis), %.1f GB available",
                  3e-6 * static_cast<double>(b.mesh.node_count()), static_cast<double>(need->bytes) / 1e9,
                  static_cast<double>(available) / 1e9);
    return state.SkipWithError(text);
  }
  const fs::path dir = vx::bench::scratch_folder("vx-bench-ccx");
  {
    std::ofstream inp(dir / "deck.inp");
    char line[200];
    inp << "*NODE, NSET=NALL\n";
    for (std::size_t n = 0; n < b.mesh.nodes.size(); ++n) {
      std::snprintf(line, sizeof line, "%zu,%.17g,%.17g,%.17g\n", n + 1, b.mesh.nodes[n][0], b.mesh.nodes[n][1],
                    b.mesh.nodes[n][2]);
      inp << line;
    }
    // ccx numbers the mid-edge nodes of C3D10 as 1-2, 2-3, 1-3, 1-4, 2-4, 3-4: ours.
    inp << "*ELEMENT, TYPE=C3D10, ELSET=EALL\n";
    for (std::size_t e = 0; e < b.mesh.element_count(); ++e) {
      const std::uint32_t* v = b.mesh.element_nodes(e);
      inp << e + 1;
      for (int k = 0; k < 10; ++k) inp << "," << v[k] + 1;
      inp << "\n";
    }
    inp << "*MATERIAL, NAME=STEEL\n*ELASTIC\n210000., 0.3\n*SOLID SECTION, ELSET=EALL, MATERIAL=STEEL\n*BOUNDARY\n";
    for (const PrescribedValue& p : b.clamp) inp << p.node + 1 << "," << int(p.component) + 1 << "," << int(p.component) + 1 << ",0.\n";
    inp << "*STEP\n*STATIC\n*CLOAD\n";
    for (std::size_t n = 0; n < b.cases[0].forces.size(); ++n)
      if (b.cases[0].forces[n][2] != 0.0) {
        // Every digit: six would load ccx's block by a millionth less or more than ours.
        std::snprintf(line, sizeof line, "%zu,3,%.17g\n", n + 1, b.cases[0].forces[n][2]);
        inp << line;
      }
    inp << "*NODE PRINT, NSET=NALL\nU\n*END STEP\n";
  }
  const std::string threads = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  std::string failure;
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      for (const char* name : {"OMP_NUM_THREADS", "CCX_NPROC_STIFFNESS", "CCX_NPROC_RESULTS", "NUMBER_OF_CPUS"})
        setenv(name, threads.c_str(), 1);
      // On several threads SPOOLES's answers have differed from run to run, more with the size (two runs
      // on 15 threads 9e-8 apart at 0.18 M DOF, against 1e-9 on one; 1.6e-2 and 0.30 from ours at
      // 0.42 M): the agreement check below turns such a run into an error line, not a ratio.
      setenv("CCX_NPROC_EQUATION_SOLVER", threaded_solver ? threads.c_str() : "1", 1);
      // Line by line, so that each line is timed when ccx writes it rather than when a buffer fills.
      execlp("stdbuf", "stdbuf", "-oL", "ccx", "-i", "deck", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> factoring, after;
    {
      FILE* from = fdopen(out[0], "r");
      char line[4096];
      while (from && std::fgets(line, sizeof line, from)) {
        const std::string_view text(line);
        if (!factoring && text.find("Factoring the system of equations") != std::string_view::npos)
          factoring = Clock::now();
        else if (factoring && !after && text.find("for the stress calculation") != std::string_view::npos)
          after = Clock::now();
      }
      if (from) std::fclose(from);
      else close(out[0]);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      // Killed by signal 9 is most often the out-of-memory killer: its solver holds several times our memory.
      failure = WIFSIGNALED(status) ? "ccx was killed by signal " + std::to_string(WTERMSIG(status))
                                    : "ccx failed with status " + std::to_string(WEXITSTATUS(status));
      break;
    }
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
    state.counters["threads"] = std::stod(threads);
    state.counters["solver_threads"] = threaded_solver ? std::stod(threads) : 1.0;
    if (factoring && after) state.counters["equations_s"] = std::chrono::duration<double>(*after - *factoring).count();
  }
  std::error_code ec;
  // A run that failed printed nothing whole to compare.
  if (!failure.empty()) {
    fs::remove_all(dir, ec);
    return state.SkipWithError(failure.c_str());
  }
  // Their displacements from the printed block of deck.dat, beside ours: the times are compared only
  // when both solved the same problem to the same answer.
  const auto ours = our_displacements().find(static_cast<int>(state.range(0)));
  {
    std::vector<Vec3> theirs(b.mesh.node_count(), Vec3{NAN, NAN, NAN});
    std::ifstream dat(dir / "deck.dat");
    std::string text;
    bool in_block = false;
    while (std::getline(dat, text)) {
      if (text.find("displacements") != std::string::npos) {
        in_block = true;
        continue;
      }
      if (!in_block) continue;
      std::istringstream line(text);
      std::size_t node = 0;
      Vec3 u{};
      if (line >> node >> u[0] >> u[1] >> u[2] && node >= 1 && node <= theirs.size()) theirs[node - 1] = u;
    }
    double umax = 0, diff = 0;
    std::size_t compared = 0;
    for (std::size_t n = 0; n < theirs.size() && n < ours->second.size(); ++n) {
      if (std::isnan(theirs[n][0])) continue;
      ++compared;
      double d2 = 0, u2 = 0;
      for (int k = 0; k < 3; ++k) {
        d2 += (ours->second[n][k] - theirs[n][k]) * (ours->second[n][k] - theirs[n][k]);
        u2 += theirs[n][k] * theirs[n][k];
      }
      diff = std::max(diff, std::sqrt(d2));
      umax = std::max(umax, std::sqrt(u2));
    }
    fs::remove_all(dir, ec);
    state.counters["nodes_compared"] = static_cast<double>(compared);
    if (compared != theirs.size() || !(umax > 0))
      return state.SkipWithError("ccx printed the displacements of only some nodes");
    state.counters["max_difference_rel"] = diff / umax;
    if (diff > kAgreement * umax) {
      char text[200];
      std::snprintf(text, sizeof text, "ccx's displacements differ from ours by %.3g of the largest", diff / umax);
      return state.SkipWithError(text);
    }
  }
}

// ccx on our threads throughout, the pair that compares like with like; and its equations on one thread.
void BM_CalculiX(benchmark::State& s) { calculix(s, true); }
void BM_CalculiXOneSolverThread(benchmark::State& s) { calculix(s, false); }

// Bytes moved per product: values and columns of every entry, row pointers, x read once, y written.
void BM_PcgProductBandwidth(benchmark::State& state) {
  const Block& b = cached(0);
  auto used = node_used_flags(b.mesh);
  auto dofs = number_dofs(used, static_cast<std::uint32_t>(b.mesh.node_count()), b.clamp, {});
  const CoupledElements ce = couple_elements(b.mesh, *dofs);
  SparseMatrix k = build_pattern(b.mesh, ce, *dofs);
  const std::vector<ElasticityMatrix> d{isotropic_elasticity(210000, 0.3)};
  (void)assemble_stiffness(b.mesh, ce, *dofs, d, std::nullopt, k);
  const CsrMatrix a = full_symmetric_matrix(std::move(k));
  std::vector<double> x(a.n, 1.0), y(a.n, 0.0);
  const double bytes = 12.0 * a.values.size() + 8.0 * (a.n + 1) + 16.0 * a.n;
  // A STREAM triad (two reads, one write) over arrays far beyond the caches, through the same pool.
  const std::size_t m = 1u << 25;
  std::vector<double> s1(m, 1.0), s2(m, 2.0);
  double stream = 0.0;
  for (int rep = 0; rep < 5; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    kernels::scaled_add(s1, 3.0, s2);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    stream = std::max(stream, 24.0 * m / t);
  }
  double best = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    kernels::mat_vec(a, x, y);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::max(best, bytes / t);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["product_GBps"] = best / 1e9;
  state.counters["stream_GBps"] = stream / 1e9;
  state.counters["fraction"] = best / stream;
}

BENCHMARK(BM_Ordering)->ArgsProduct({{0}, {0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Direct)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Pcg)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RefusedUnderABudget)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PcgUnderLoad)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PcgUnderLoadOneSession)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CalculiX)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CalculiXOneSolverThread)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PcgProductBandwidth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // One line per pair: our iterative solve against ccx (their displacements checked against its), our
  // two methods, and the iterative solve under load against its idle run. Memory and the equations' own
  // times stay counters.
  return vx::bench::run_with_ratios(argc, argv, {
      {"BM_Pcg/0", "BM_CalculiX/0"},
      {"BM_Pcg/0", "BM_CalculiXOneSolverThread/0"},
      {"BM_Direct/0", "BM_Pcg/0"},
      {"BM_PcgUnderLoad/0", "BM_Pcg/0"},
      {"BM_PcgUnderLoadOneSession/0", "BM_Pcg/0"},
      {"BM_Pcg/1", "BM_CalculiX/1"},
      {"BM_Pcg/1", "BM_CalculiXOneSolverThread/1"},
      {"BM_Direct/1", "BM_Pcg/1"},
  });
}
