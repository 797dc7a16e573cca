#pragma once
// The road of a render: run_render_job tries the graphics card band by band and falls back to the
// processor on any failure; the final render job prepares, renders, encodes and writes the PNG and
// hands back a gallery entry; the in-canvas loop refines one image up to 2000 passes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "jobs/progress.hpp"
#include "raytrace/render_scene.hpp"

namespace vx::raytrace {

inline constexpr std::uint32_t MAX_PASSES = 20000;
inline constexpr std::uint32_t CANVAS_PASSES = 2000;
inline constexpr std::uint64_t MIN_SIDE = 16;
inline constexpr std::uint64_t MAX_SIDE = 4000;

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void report(std::string_view text, bool has_fraction, float fraction) = 0;
};

// Stores every report into a job's progress slot.
class JobProgressSink final : public ProgressSink {
 public:
  explicit JobProgressSink(jobs::JobProgressHandle progress) : progress_(std::move(progress)) {}
  void report(std::string_view text, bool has_fraction, float fraction) override;

 private:
  jobs::JobProgressHandle progress_;
};

// Drops every report (the control tool).
class SilentProgressSink final : public ProgressSink {
 public:
  void report(std::string_view, bool, float) override {}
};

struct RenderSize {
  std::uint64_t width = 1920;
  std::uint64_t height = 1080;
  std::uint32_t passes = 256;
  bool operator==(const RenderSize&) const = default;
};

// Passes 0 count as 1 and stop at 20000; sides are kept within 16 .. 4000.
RenderSize clamp_render_size(std::uint64_t width, std::uint64_t height, std::uint32_t passes);

struct RenderedImage {
  std::vector<std::uint8_t> pixels;  // RGBA, top row first
  std::string device;                // "GPU · <adapter>" or "CPU · <n> fils"
};

// The image, or none when `cancel` stopped it. GPU failures fall back to the processor, never fail.
std::optional<RenderedImage> run_render_job(const PreparedScene& prepared, const TraceSettings& settings,
                                            const RenderCamera& camera, RenderSize size, ProgressSink& progress,
                                            const std::atomic<bool>& cancel);

// The processor count, 4 when the system gives none.
unsigned processor_count();

// "Pass k/total · W × H · about r s".
std::string progress_line(std::uint64_t k, std::uint64_t total, std::uint64_t width, std::uint64_t height,
                          double seconds);

// "W × H · n passes · s s · <device>", the seconds whole, rounded to the nearest with halves to even.
std::string render_summary(std::uint64_t width, std::uint64_t height, std::uint32_t passes, float seconds,
                           std::string_view device);

// The gallery entry of a written render: its info text, path and a thumbnail at most 240 pixels wide.
struct RenderShot {
  std::string info;
  std::string path;
  std::vector<std::uint8_t> thumbnail;
  std::uint32_t thumbnail_width = 0;
  std::uint32_t thumbnail_height = 0;
};
RenderShot make_render_shot(std::string path, std::string info, const std::vector<std::uint8_t>& rgba,
                            std::uint32_t width, std::uint32_t height);

// Everything a final render owns.
struct RenderJobInput {
  CollectedScene scene;
  TraceSettings settings;
  std::string output_path;
  RenderCamera camera;
  std::shared_ptr<TraceSceneCache> cache;
  std::uint64_t width = 1920, height = 1080;
  std::uint32_t passes = 256;
  ComputeDevice device = ComputeDevice::Auto;
  GpuSource gpu = shared_gpu_context;
};

// A gallery entry, or a text: "Rendu annule" / "Render cancelled", or the system's write error.
using RenderOutcome = std::variant<RenderShot, std::string>;

// "Rendu de <file name>" / "Rendering <file name>".
std::string render_title(std::string_view output_path);

// The job's work on its own thread: prepares the scene, renders, encodes and writes the file.
RenderOutcome run_final_render(RenderJobInput input, ProgressSink& progress, const std::atomic<bool>& cancel);

// One image of the in-canvas render.
struct CanvasImage {
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
  std::uint64_t width = 0, height = 0;
  std::uint32_t passes = 0;
  std::string device;
};

// Whether the in-canvas render turns its accumulation into an image after pass `passes`: the first
// two at once, the last one, and otherwise once `since_last` seconds reach max(3 x `last_cost`, 0.25),
// so that producing images stays a small share of the time.
bool canvas_image_due(std::uint32_t passes, std::uint32_t pass_limit, double since_last, double last_cost);

// The in-canvas render on the calling thread: passes until 2000 or `cancel`, publishing when
// `canvas_image_due` says so. `publish` answers false when nobody listens any more, which ends the loop.
void run_canvas_render(TraceSceneCache& cache, const CollectedScene& scene, const TraceSettings& settings,
                       const RenderCamera& camera, std::uint64_t width, std::uint64_t height, ComputeDevice device,
                       const std::atomic<bool>& cancel, const std::function<bool(CanvasImage)>& publish,
                       const GpuSource& gpu = shared_gpu_context, std::uint32_t pass_limit = CANVAS_PASSES);

}  // namespace vx::raytrace
