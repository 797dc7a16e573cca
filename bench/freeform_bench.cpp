// Subdividing a 5,000-face cage to level 3 and building its display mesh, beside OpenSubdiv on the same
// cage: its uniform refinement with limit positions (the same result as ours without the display
// buffers), and its stencil evaluator alone (the per-frame cost once tables are built). Two cages: a
// torus of quads (every vertex regular) and a quadball (extraordinary vertices at the cube corners).
// `Ours` also shows both sides' level-3 point counts and how far our points lie from OpenSubdiv's limit
// positions.
#include <benchmark/benchmark.h>

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/stencilTableFactory.h>
#include <opensubdiv/far/topologyDescriptor.h>
#include <opensubdiv/osd/cpuEvaluator.h>
#include <opensubdiv/osd/cpuVertexBuffer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "freeform/display_mesh.hpp"
#include "freeform/primitives.hpp"
#include "freeform/subdivide.hpp"
#include "ratios.hpp"

namespace {

using namespace vx::freeform;
namespace osd = OpenSubdiv::Far;
namespace sdc = OpenSubdiv::Sdc;

// A 5,046-face quadball (29 faces a side, past the panel's 16, so built here from the box).
Cage quadball_5046() {
  Cage c = box_cage({2, 2, 2}, {29, 29, 29});
  for (Vec3& v : c.vertices) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v = {v[0] / l, v[1] / l, v[2] / l};
  }
  return c;
}

// 100 x 50 torus: exactly 5,000 quads.
Cage torus_5000() {
  Cage c;
  const int n = 100, m = 50;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      const double u = 2 * std::numbers::pi * i / n, v = 2 * std::numbers::pi * j / m;
      c.vertices.push_back({(3 + std::cos(v)) * std::cos(u), (3 + std::cos(v)) * std::sin(u), std::sin(v)});
    }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      const auto at = [&](int a, int b) { return static_cast<std::uint32_t>((a % n) + n * (b % m)); };
      c.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return c;
}

Cage cage_for(const benchmark::State& state) { return state.range(0) == 0 ? torus_5000() : quadball_5046(); }

struct Point {
  double p[3];
  void Clear() { p[0] = p[1] = p[2] = 0.0; }
  void AddWithWeight(const Point& s, double w) {
    for (int k = 0; k < 3; ++k) p[k] += w * s.p[k];
  }
};

struct Descriptor {
  std::vector<int> counts, indices;
  osd::TopologyDescriptor d;
};

std::unique_ptr<Descriptor> describe(const Cage& cage) {
  auto out = std::make_unique<Descriptor>();
  for (const auto& f : cage.faces) {
    out->counts.push_back(static_cast<int>(f.size()));
    out->indices.insert(out->indices.end(), f.begin(), f.end());
  }
  out->d.numVertices = static_cast<int>(cage.vertices.size());
  out->d.numFaces = static_cast<int>(cage.faces.size());
  out->d.numVertsPerFace = out->counts.data();
  out->d.vertIndicesPerFace = out->indices.data();
  return out;
}

std::unique_ptr<osd::TopologyRefiner> refine(const Descriptor& d, int levels) {
  sdc::Options options;
  options.SetVtxBoundaryInterpolation(sdc::Options::VTX_BOUNDARY_EDGE_AND_CORNER);
  using Factory = osd::TopologyRefinerFactory<osd::TopologyDescriptor>;
  std::unique_ptr<osd::TopologyRefiner> r(Factory::Create(d.d, Factory::Options(sdc::SCHEME_CATMARK, options)));
  osd::TopologyRefiner::UniformOptions uniform(levels);
  uniform.fullTopologyInLastLevel = true;
  r->RefineUniform(uniform);
  return r;
}

std::vector<Point> cage_points(const Cage& cage) {
  std::vector<Point> out(cage.vertices.size());
  for (std::size_t v = 0; v < out.size(); ++v) out[v] = Point{{cage.vertices[v][0], cage.vertices[v][1], cage.vertices[v][2]}};
  return out;
}

// OpenSubdiv's level-3 limit positions: interpolation level by level, then the limit of the last level.
std::vector<Point> limit_points(const OpenSubdiv::Far::TopologyRefiner& r, std::vector<Point> a) {
  OpenSubdiv::Far::PrimvarRefinerReal<double> primvar(r);
  std::vector<Point> b;
  for (int l = 1; l <= 3; ++l) {
    b.resize(r.GetLevel(l).GetNumVertices());
    primvar.Interpolate(l, a, b);
    std::swap(a, b);
  }
  std::vector<Point> limit(a.size());
  primvar.Limit(a, limit);
  return limit;
}

// Our level-3 points beside OpenSubdiv's limit positions of the same cage, computed once outside the
// timing: both counts and the largest distance from one of ours to the nearest of theirs (found through
// a grid of cells a little larger than that distance may be; a point with none near counts the cell).
struct LimitCheck {
  double ours = 0, theirs = 0, max_apart = 0;
};
const LimitCheck& limit_check(int which) {
  static LimitCheck computed[2];
  static bool done[2] = {false, false};
  if (done[which]) return computed[which];
  done[which] = true;
  const Cage cage = which == 0 ? torus_5000() : quadball_5046();
  const SmoothMesh m = subdivide_cage(cage, 3);
  const auto d = describe(cage);
  const auto r = refine(*d, 3);
  const std::vector<Point> limit = limit_points(*r, cage_points(cage));
  constexpr double cell = 1e-3;
  auto key = [](double x, double y, double z) {
    auto q = [](double v) { return static_cast<std::int64_t>(std::floor(v / cell)) & 0x1fffff; };
    return (q(x) << 42) | (q(y) << 21) | q(z);
  };
  std::unordered_map<std::int64_t, std::vector<std::size_t>> grid;
  for (std::size_t i = 0; i < limit.size(); ++i) grid[key(limit[i].p[0], limit[i].p[1], limit[i].p[2])].push_back(i);
  LimitCheck& c = computed[which];
  c.ours = static_cast<double>(m.positions.size());
  c.theirs = static_cast<double>(limit.size());
  for (const Vec3& p : m.positions) {
    double best = cell;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          auto it = grid.find(key(p[0] + dx * cell, p[1] + dy * cell, p[2] + dz * cell));
          if (it == grid.end()) continue;
          for (std::size_t i : it->second) {
            const double e = std::hypot(p[0] - limit[i].p[0], p[1] - limit[i].p[1], p[2] - limit[i].p[2]);
            best = std::min(best, e);
          }
        }
    c.max_apart = std::max(c.max_apart, best);
  }
  return c;
}

void Ours(benchmark::State& state) {
  const Cage cage = cage_for(state);
  for (auto _ : state) {
    const SmoothMesh m = subdivide_cage(cage, 3);
    const CageDisplayMesh d = build_smooth_display_mesh(m);
    benchmark::DoNotOptimize(d.positions.data());
  }
  state.counters["faces"] = static_cast<double>(cage.faces.size());
  const LimitCheck& check = limit_check(static_cast<int>(state.range(0)));
  state.counters["points"] = check.ours;
  state.counters["osd_points"] = check.theirs;
  state.counters["max_apart"] = check.max_apart;
}

void OursWithoutDisplayMesh(benchmark::State& state) {
  const Cage cage = cage_for(state);
  for (auto _ : state) {
    const SmoothMesh m = subdivide_cage(cage, 3);
    benchmark::DoNotOptimize(m.positions.data());
  }
}

// Topology refinement, interpolation level by level and the limit positions of the last level.
void OpenSubdivRefineAndLimit(benchmark::State& state) {
  const Cage cage = cage_for(state);
  const auto d = describe(cage);
  const std::vector<Point> base = cage_points(cage);
  for (auto _ : state) {
    const auto r = refine(*d, 3);
    const std::vector<Point> limit = limit_points(*r, base);
    benchmark::DoNotOptimize(limit.data());
  }
}

// The stencil evaluator alone, its tables built once outside the timing (refined positions, not limit).
void OpenSubdivStencilEvaluation(benchmark::State& state) {
  const Cage cage = cage_for(state);
  const auto d = describe(cage);
  const auto r = refine(*d, 3);
  osd::StencilTableFactory::Options options;
  options.generateIntermediateLevels = false;
  options.generateOffsets = true;
  std::unique_ptr<const osd::StencilTable> stencils(osd::StencilTableFactory::Create(*r, options));
  const int n_coarse = static_cast<int>(cage.vertices.size());
  const int n_total = n_coarse + stencils->GetNumStencils();
  std::unique_ptr<OpenSubdiv::Osd::CpuVertexBuffer> buffer(OpenSubdiv::Osd::CpuVertexBuffer::Create(3, n_total));
  std::vector<float> coarse;
  for (const Vec3& v : cage.vertices)
    for (double x : v) coarse.push_back(static_cast<float>(x));
  buffer->UpdateData(coarse.data(), 0, n_coarse);
  const OpenSubdiv::Osd::BufferDescriptor src(0, 3, 3), dst(n_coarse * 3, 3, 3);
  for (auto _ : state) {
    OpenSubdiv::Osd::CpuEvaluator::EvalStencils(buffer.get(), src, buffer.get(), dst, stencils.get());
    benchmark::DoNotOptimize(buffer->BindCpuBuffer());
  }
}

// Argument 0: the 5,000-quad torus; 1: the 5,046-face quadball.
BENCHMARK(Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OursWithoutDisplayMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSubdivRefineAndLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenSubdivStencilEvaluation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return vx::bench::run_with_ratios(argc, argv, {
      {"Ours/0", "OpenSubdivRefineAndLimit/0"},
      {"Ours/1", "OpenSubdivRefineAndLimit/1"},
      {"OursWithoutDisplayMesh/0", "OpenSubdivRefineAndLimit/0"},
      {"OursWithoutDisplayMesh/1", "OpenSubdivRefineAndLimit/1"},
  });
}
