#pragma once
// The processor engine of the progressive path tracer: one jittered sample per pixel and pass, rows
// handed out one at a time to the worker threads, and the resolve of the accumulation into RGBA8.
#include <atomic>
#include <cstdint>
#include <vector>

#include "raytrace/path_model.hpp"
#include "raytrace/trace_records.hpp"

namespace vx::raytrace {

// Five sums per pixel: model rgb (already times coverage), coverage, background weight.
struct AccumCell {
  float r = 0, g = 0, b = 0;
  float coverage = 0;
  float background = 0;
};
static_assert(sizeof(AccumCell) == 20);

struct Accumulation {
  std::vector<AccumCell> cells;  // row-major, top row first
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t passes = 0;

  // A zeroed accumulation; sizes of 0 count as 1.
  static Accumulation zeroed(std::uint64_t width, std::uint64_t height);
};

// One pixel's random sequence: xorshift64* seeded by SplitMix64 from (pass, column, row).
class PixelRng {
 public:
  PixelRng(std::uint32_t pass, std::uint32_t x, std::uint32_t row);
  std::uint64_t state() const { return state_; }
  // A float in [0, 1) with 24 random bits.
  float next();

 private:
  std::uint64_t state_;
};

struct TraceHit {
  bool found = false;
  float t = INF;
  float u = 0, v = 0;
  std::uint32_t triangle = 0;
};

// Closest hit of a ray over the scene's hierarchy (no hit without triangles).
TraceHit intersect(const TraceScene& scene, Vec3 origin, Vec3 direction);

// The closest-hit walk tests a wide node's eight boxes at once with AVX where the processor has it,
// four at a time otherwise; both give the same hits. Tests and benchmarks turn the AVX walk off
// (false) to reach the other; the answer tells whether this processor has AVX.
bool allow_avx_walks(bool allowed);

// Adds one sample to every cell. True (and passes + 1) when the pass ended with `cancel` clear;
// false, with passes unchanged, when it was set (rows already done keep their samples).
bool trace_pass(const TraceScene& scene, const TraceSettings& settings, const RenderCamera& camera,
                Accumulation& accum, unsigned threads, const std::atomic<bool>& cancel);

// width x height x 4 bytes, RGBA, top row first; the accumulation is not changed.
std::vector<std::uint8_t> resolve_image(const Accumulation& accum, const TraceSettings& settings,
                                        const RenderCamera& camera);

// Replaces the scene's map sets.
TraceScene with_texture_maps(TraceScene scene, std::vector<SharedMapSet> maps);

}  // namespace vx::raytrace
