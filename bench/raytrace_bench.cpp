// Path tracer speed: closest-hit traversal of our hierarchy beside Embree 3's single-ray rtcIntersect1 on
// the same million triangles and the same rays (as separate runs, and in alternated pairs with their
// ratio, which a loaded machine disturbs less), and samples per second of a 512 x 512 render on the
// processor and on the graphics card (Mesa's llvmpipe where there is no other).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "raytrace/cpu_tracer.hpp"
#include "raytrace/gpu_tracer.hpp"
#include "raytrace/path_model.hpp"
#include "raytrace/scene_build.hpp"
#include "embree_peer.hpp"
#include "paired.hpp"
#include "ratios.hpp"

namespace {

using vx::raytrace::Vec3;

// A bumpy sphere of about a million triangles over a floor slab: uneven triangle sizes and depth.
const vx::raytrace::SceneMesh& million_triangles() {
  static const vx::raytrace::SceneMesh mesh = [] {
    vx::raytrace::SceneMesh m;
    const int rings = 500, segments = 1000;
    const float pi = 3.14159265f;
    for (int i = 0; i <= rings; ++i) {
      float th = pi * static_cast<float>(i) / rings;
      for (int j = 0; j < segments; ++j) {
        float ph = 2 * pi * static_cast<float>(j) / segments;
        float r = 1.0f + 0.08f * std::sin(9 * th) * std::cos(13 * ph) + 0.03f * std::sin(41 * th + 7 * ph);
        m.positions.push_back({r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), 1.2f + r * std::cos(th)});
      }
    }
    auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * segments + j % segments); };
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < segments; ++j) {
        m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
        m.indices.insert(m.indices.end(), {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      }
    std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
    const int n = 100;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) m.positions.push_back({-3 + 6.0f * i / n, -3 + 6.0f * j / n, 0.05f * std::sin(0.7f * i + 0.3f * j)});
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        std::uint32_t a = base + i * (n + 1) + j;
        m.indices.insert(m.indices.end(), {a, a + n + 1, a + 1, a + n + 1, a + n + 2, a + 1});
      }
    return m;
  }();
  return mesh;
}

const vx::raytrace::TraceScene& million_scene() {
  static const vx::raytrace::TraceScene scene = vx::raytrace::build_trace_scene(million_triangles(), {}, {}, {});
  return scene;
}

struct Ray {
  Vec3 o, d;
};

// Incoherent rays from a shell around the scene towards random points of its box.
const std::vector<Ray>& rays() {
  static const std::vector<Ray> list = [] {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<Ray> r;
    for (int i = 0; i < 1 << 18; ++i) {
      Vec3 o{u(rng), u(rng), u(rng)};
      o = vx::materials::normalized(o) * 6.0f + Vec3{0, 0, 1};
      Vec3 t{u(rng) * 1.5f, u(rng) * 1.5f, 1.2f + u(rng) * 1.5f};
      r.push_back({o, vx::materials::normalized(t - o)});
    }
    return r;
  }();
  return list;
}

vx::bench::EmbreeScene& embree_scene() {
  static vx::bench::EmbreeScene embree(million_triangles().positions, million_triangles().indices);
  return embree;
}

RTCRayHit embree_hit(const Ray& r) {
  static thread_local RTCIntersectContext ctx = [] {
    RTCIntersectContext c;
    rtcInitIntersectContext(&c);
    return c;
  }();
  return embree_scene().nearest(ctx, r.o, r.d);
}

// Both sides' answers for every ray, outside the timed loops: the rays on which they differ on hit or
// miss or on the triangle (ours stored in hierarchy order, matched to Embree's input triangle by its
// corner and edges), and those whose distances are more than 1e-5 apart (relative). A ray through a
// shared edge may pick either triangle at the same distance, and a ray through a crack between two
// triangles may pass on one side and not on the other.
struct Agreement {
  double other_triangle = 0;
  double other_distance = 0;
};
const Agreement& agreement() {
  static const Agreement a = [] {
    const auto& scene = million_scene();
    const auto& m = million_triangles();
    Agreement apart;
    for (const Ray& r : rays()) {
      vx::raytrace::TraceHit h = vx::raytrace::intersect(scene, r.o, r.d);
      RTCRayHit e = embree_hit(r);
      const bool found = e.hit.geomID != RTC_INVALID_GEOMETRY_ID;
      if (found != h.found) {
        ++apart.other_triangle;
        ++apart.other_distance;
        continue;
      }
      if (!found) continue;
      apart.other_distance += std::fabs(h.t - e.ray.tfar) > 1e-5f * e.ray.tfar;
      const vx::raytrace::Triangle& t = scene.triangles[h.triangle];
      auto corner = [&](int k) {
        const auto& p = m.positions[m.indices[3 * std::size_t{e.hit.primID} + static_cast<std::size_t>(k)]];
        return Vec3{p[0], p[1], p[2]};
      };
      apart.other_triangle += !(t.v0 == corner(0) && t.e1 == corner(1) - corner(0) && t.e2 == corner(2) - corner(0));
    }
    return apart;
  }();
  return a;
}

void BM_OurBvhClosestHit(benchmark::State& state) {
  const auto& scene = million_scene();
  const auto& rs = rays();
  const Agreement& same = agreement();
  // Argument 0: the four-wide box tests even where the eight-wide AVX ones are available.
  const bool avx = vx::raytrace::allow_avx_walks(state.range(0) != 0) && state.range(0) != 0;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = rs[i++ & (rs.size() - 1)];
    vx::raytrace::TraceHit h = vx::raytrace::intersect(scene, r.o, r.d);
    hits += h.found;
    benchmark::DoNotOptimize(h);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["triangles"] = static_cast<double>(scene.triangles.size());
  state.counters["wide_nodes"] = static_cast<double>(scene.wide_nodes.size());
  state.counters["packs"] = static_cast<double>(scene.packs.size());
  state.counters["other_triangle"] = same.other_triangle;
  state.counters["other_distance"] = same.other_distance;
  state.counters["avx"] = avx;
  vx::raytrace::allow_avx_walks(true);
}
BENCHMARK(BM_OurBvhClosestHit)->ArgName("avx")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_EmbreeIntersect1(benchmark::State& state) {
  embree_scene();
  const auto& rs = rays();
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    RTCRayHit rh = embree_hit(rs[i++ & (rs.size() - 1)]);
    hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    benchmark::DoNotOptimize(rh);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EmbreeIntersect1)->Unit(benchmark::kMicrosecond);

// The same rays through both sides in alternated pairs of 4,096-ray batches (ours first in every other
// pair), so that a loaded machine slows both alike: the median batch times and the median of the pairs'
// ratios, with the peak memory of building each side's hierarchy over the million triangles.
void BM_ClosestHitPairs(benchmark::State& state) {
  const auto& scene = million_scene();
  embree_scene();
  const auto& rs = rays();
  const Agreement& same = agreement();
  const bool avx = vx::raytrace::allow_avx_walks(state.range(0) != 0) && state.range(0) != 0;
  constexpr std::size_t batch = 4096;
  std::size_t ours_calls = 0, embree_calls = 0, ours_hits = 0, embree_hits = 0;
  auto ours = [&] {
    const std::size_t base = batch * ours_calls++;
    for (std::size_t k = 0; k < batch; ++k) {
      const Ray& r = rs[(base + k) & (rs.size() - 1)];
      vx::raytrace::TraceHit h = vx::raytrace::intersect(scene, r.o, r.d);
      ours_hits += h.found;
      benchmark::DoNotOptimize(h);
    }
  };
  auto embree = [&] {
    const std::size_t base = batch * embree_calls++;
    for (std::size_t k = 0; k < batch; ++k) {
      RTCRayHit rh = embree_hit(rs[(base + k) & (rs.size() - 1)]);
      embree_hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
      benchmark::DoNotOptimize(rh);
    }
  };
  vx::bench::pair_counters(state, vx::bench::time_pairs(state, ours, embree, [] {}), "embree");
  vx::raytrace::allow_avx_walks(true);
  static const double ours_mib = vx::bench::peak_mib([] {
    vx::raytrace::TraceScene s = vx::raytrace::build_trace_scene(million_triangles(), {}, {}, {});
    benchmark::DoNotOptimize(s);
  });
  static const double embree_mib = vx::bench::peak_mib([] { vx::bench::EmbreeScene e(million_triangles().positions, million_triangles().indices); });
  state.counters["ours_MiB"] = ours_mib;
  state.counters["embree_MiB"] = embree_mib;
  state.counters["ours_Mrays_s"] = 1e-3 * static_cast<double>(batch) / state.counters["ours_ms"].value;
  state.counters["embree_Mrays_s"] = 1e-3 * static_cast<double>(batch) / state.counters["embree_ms"].value;
  state.counters["hits_ours_over_embree"] = static_cast<double>(ours_hits) / static_cast<double>(std::max<std::size_t>(embree_hits, 1));
  state.counters["other_triangle"] = same.other_triangle;
  state.counters["avx"] = avx;
}
BENCHMARK(BM_ClosestHitPairs)->ArgName("avx")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// A small scene under the Studio sky with the ground, rendered 512 x 512.
struct RenderSetup {
  vx::raytrace::TraceScene scene;
  vx::raytrace::TraceSettings settings;
  vx::raytrace::RenderCamera camera{{2, -5, 3}, {0, 0, 0.8f}, {0, 0, 1}, 0.7f, 0, false};
  RenderSetup() {
    vx::raytrace::SceneMesh m;
    const auto& big = million_triangles();
    // Every hundredth triangle of the bumpy sphere: a part of about 10,000 triangles.
    m.positions = big.positions;
    for (std::size_t t = 0; t + 2 < big.indices.size(); t += 300) m.indices.insert(m.indices.end(), big.indices.begin() + t, big.indices.begin() + t + 3);
    vx::raytrace::RenderMaterial plastic;
    plastic.color = {0.7f, 0.3f, 0.2f};
    plastic.roughness = 0.3f;
    scene = vx::raytrace::build_trace_scene(m, {}, {plastic}, {});
    settings.environment_kind = 0;
    settings.lights = vx::raytrace::environment_lights(0, 1, 0).lights;
    settings.ground = true;
    settings.reflection = 0.2f;
  }
};

void BM_CpuRender512(benchmark::State& state) {
  static RenderSetup setup;
  vx::raytrace::Accumulation acc = vx::raytrace::Accumulation::zeroed(512, 512);
  std::atomic<bool> cancel{false};
  for (auto _ : state)
    vx::raytrace::trace_pass(setup.scene, setup.settings, setup.camera, acc, std::thread::hardware_concurrency(), cancel);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 512 * 512);
}
BENCHMARK(BM_CpuRender512)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GpuRender512(benchmark::State& state) {
  static RenderSetup setup;
  static auto ctx = vx::raytrace::gpu_context(vx::raytrace::GpuOptions{.allow_software = true});
  if (!ctx) {
    state.SkipWithError(ctx.error().c_str());
    return;
  }
  static auto scene = vx::raytrace::upload_gpu_scene(*ctx, setup.scene);
  auto band = vx::raytrace::open_band_render(*ctx, *scene, setup.settings, setup.camera, 512, 512, 0, 512);
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    auto r = vx::raytrace::trace_gpu_pass(*band, cancel);
    if (!r) {
      state.SkipWithError(r.error().c_str());
      return;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 512 * 512);
  state.SetLabel(vx::raytrace::gpu_adapter_name(**ctx));
}
BENCHMARK(BM_GpuRender512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return vx::bench::run_with_ratios(argc, argv, {
      {"BM_OurBvhClosestHit/avx:1", "BM_EmbreeIntersect1"},
      {"BM_OurBvhClosestHit/avx:0", "BM_EmbreeIntersect1"},
      {"BM_OurBvhClosestHit/avx:1", "BM_EmbreeIntersect1", "hit_ratio"},
  });
}
