#pragma once
// The graphics-card engine of the path tracer: OpenGL 4.3 compute shaders on an EGL surfaceless
// context, the scene uploaded once, images rendered band by band. Every operation gives its result or a
// French text; callers fall back to the processor engine on any text.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raytrace/trace_records.hpp"

namespace vx::raytrace {

struct GpuOptions {
  // Mesa's llvmpipe and other software rasterisers run on the processor that the processor engine
  // already uses better; they are refused unless asked for (tests, benchmarks).
  bool allow_software = false;
};

class GpuContext;
class GpuScene;
using SharedGpuContext = std::shared_ptr<GpuContext>;
using SharedGpuScene = std::shared_ptr<const GpuScene>;

// Opens a context, or gives the reason ("VEXTREL_NO_GPU", "adaptateur logiciel", a compile log...).
std::expected<SharedGpuContext, std::string> gpu_context(const GpuOptions& options = {});

// The process-wide context, made by the first caller; a failure is kept for the rest of the process.
SharedGpuContext shared_gpu_context();

std::string gpu_adapter_name(const GpuContext& context);
// Bytes of the largest storage buffer the device takes.
std::uint64_t gpu_largest_storage_buffer(const GpuContext& context);
// Nothing, or the text of a lost context.
std::optional<std::string> check_gpu_lost(const GpuContext& context);
bool gpu_lost(const GpuContext& context);
// Marks the device unusable from now on with that text (a reset the caller saw elsewhere); every later
// operation fails with it.
void mark_gpu_lost(GpuContext& context, std::string text);

std::expected<SharedGpuScene, std::string> upload_gpu_scene(const SharedGpuContext& context, const TraceScene& scene);

// One band of rows of an image: its accumulation and pixels on the device.
class GpuBandRender {
 public:
  GpuBandRender(GpuBandRender&&) noexcept;
  GpuBandRender& operator=(GpuBandRender&&) noexcept;
  ~GpuBandRender();

  std::uint32_t passes() const;
  std::uint32_t rows_per_dispatch() const;
  // Milliseconds one trace dispatch aims at (40 for final renders; the interactive preview sets 12).
  double time_target_ms = 40.0;

  struct State;
  explicit GpuBandRender(std::unique_ptr<State> state);
  State& state() { return *state_; }
  const State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

std::expected<GpuBandRender, std::string> open_band_render(const SharedGpuContext& context,
                                                           const SharedGpuScene& scene,
                                                           const TraceSettings& settings,
                                                           const RenderCamera& camera, std::uint64_t width,
                                                           std::uint64_t height, std::uint64_t first_row,
                                                           std::uint64_t rows);

// True when the pass covered the band, false when `cancel` stopped it (the pass count is unchanged).
std::expected<bool, std::string> trace_gpu_pass(GpuBandRender& band, const std::atomic<bool>& cancel);

// width x rows x 4 bytes, RGBA, top row first.
std::expected<std::vector<std::uint8_t>, std::string> resolve_gpu_band(GpuBandRender& band);

}  // namespace vx::raytrace
