#pragma once
// The viewport's GPU resources on the OpenGL context current on the calling thread: the six
// pipelines, the two uniform blocks, the grid and axes, and the mesh, edge and silhouette buffers kept
// in step with the draw record's mesh generation and edge colour. `prepare` uploads, `paint` draws
// into the bound framebuffer.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "render/draw_data.hpp"

namespace vx::render_gl {

class RealisticRenderer;

struct ScreenInfo {
  std::uint32_t width = 1;  // pixels
  std::uint32_t height = 1;
  float pixels_per_point = 1.0f;
};

// Counts of what the last prepare steps did, for tests and measurements.
struct RendererStats {
  std::uint64_t mesh_uploads = 0;
  std::uint64_t edge_uploads = 0;
  std::size_t mesh_chunks = 0;
  std::size_t edge_chunks = 0;
  std::size_t silhouette_chunks = 0;
  std::uint64_t mesh_generation = ~0ull;
  std::size_t instance_chunks_drawn = 0;  // runs of edges and silhouettes the last paint drew
  std::size_t face_runs_drawn = 0;        // runs of triangles the last paint drew
  std::size_t run_boxes_tested = 0;       // boxes of runs and of their hierarchy the last paint tested
};

// Whether a run of segments or triangles within the box [lo, hi] lies wholly off the view of `view_proj`
// (column-major), beyond one side of it: such a run is not drawn.
bool instance_run_off_view(const std::array<float, 3>& lo, const std::array<float, 3>& hi,
                           const render::Matrix4f& view_proj);

class MeshRenderer {
 public:
  // Compiles the programs and makes the static buffers; `srgb_target` when the colour target encodes
  // sRGB itself. `limit` bounds every buffer (64 MiB; smaller in tests).
  static std::expected<std::unique_ptr<MeshRenderer>, std::string> create(bool srgb_target,
                                                                          std::uint64_t limit = 64ull << 20);
  ~MeshRenderer();
  MeshRenderer(const MeshRenderer&) = delete;
  MeshRenderer& operator=(const MeshRenderer&) = delete;

  // Writes the uniforms and rebuilds the buffers when the mesh generation or the edge colour changed;
  // no mesh releases them.
  void prepare(const render::ViewportDrawData& data, const ScreenInfo& screen);
  // Draws the view into the bound framebuffer of `screen`'s size: grid, axes, solid, overlays, edges
  // and silhouettes as the display mode asks. The rectangle is the draw record's, in points.
  void paint(const render::ViewportDrawData& data, const ScreenInfo& screen);

  // The next prepare steps belong to an offscreen series (whole still frames of a Realistic view, n renders
  // averaging n frames), `restart` on the series' first.
  void set_realistic_series(bool series, bool restart);

  // The Realistic mode's renderer once a Realistic view has been prepared on a capable device, else none.
  RealisticRenderer* realistic();

  const RendererStats& stats() const;
  // The GL renderer string of the context the renderer was made on.
  const std::string& adapter() const;

 private:
  struct Impl;
  explicit MeshRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The kind of card, named as the GPU layers name it; GL gives no kind, so it is read from the renderer
// and vendor strings: the known discrete lines (NVIDIA, Intel Arc, AMD Radeon RX, Pro and older discrete
// lines), those built into a processor (other Intel and Radeon, the mobile GPUs), software rasterisers and
// virtual devices; a card not recognised is Other.
enum class GpuDeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };
GpuDeviceType gpu_device_type(const std::string& renderer, const std::string& vendor);
// 3 a discrete card, 2 one built into the processor, 1 any other device.
std::uint8_t classify_gpu(const std::string& renderer, const std::string& vendor);
// Set when the renderer is installed; read by the Realistic mode's automatic quality and the settings.
std::uint8_t gpu_class();

// What GL reports of the context's card: GL_RENDERER, GL_VENDOR (the driver's maker) and GL_VERSION
// (which carries the driver's own version).
struct GpuAdapter {
  std::string renderer, vendor, version;
};
// The operation log's line for the card: "{renderer} ({device type}, Gl), pilote {vendor} {version}".
std::string adapter_description(const GpuAdapter& adapter);
// Records the class of the current GL context's card, by its renderer and vendor strings, and gives
// what GL reports of it.
GpuAdapter classify_context_gpu();

}  // namespace vx::render_gl
