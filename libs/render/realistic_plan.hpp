#pragma once
// What the Realistic mode does in one frame of one view, decided without a GPU: whether it draws at all,
// moving or still, at which size and quality, which band of a large image, which derived inputs (shadow
// maps, material maps, materials, sky, shadow casters) are out of date, and the uniform blocks the passes
// read. The GPU side carries the plan out and keeps the returned state for the next frame.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pennox/i18n/text.hpp"
#include "render/look.hpp"
#include "render/realistic_lighting.hpp"

namespace vx::render {

using Clock = std::chrono::steady_clock;

struct QualityProfile {
  std::uint32_t divisor = 4;
  std::uint32_t shadow_side = 2048;
  std::uint32_t sun_shadow_side = 2048;
  float supersampling = 1.0f;
  bool occlusion = false;
  bool reflections = false;
};
// Automatic follows the adapter class: 3 (discrete) high, 2 (integrated) medium, anything else low.
QualityProfile quality_profile(RealisticQuality quality, std::uint8_t gpu_class);
// What the settings show for low, medium and high; automatic shows its level's text.
i18n::TextPair quality_text(RealisticQuality quality, std::uint8_t gpu_class);

// A light with a half angle below 5 degrees.
bool is_sun(const LookLight& light);

// 64-bit FNV-1a over 32-bit words; floats enter by their bits.
inline constexpr std::uint64_t kWordHashBasis = 0xcbf29ce484222325ULL;
std::uint64_t word_hash(std::span<const std::uint32_t> words, std::uint64_t from = kWordHashBasis);
// The radical inverse of i in `base` (2 or 3 for the frame jitter).
float radical_inverse(std::uint32_t i, std::uint32_t base);

struct ModelBox {
  std::array<float, 3> min{};
  std::array<float, 3> max{};
};
// The box of the vertices of every triangle not collapsed onto one vertex; indices past the vertex
// list and coordinates that are not numbers are skipped. None for an empty model.
std::optional<ModelBox> model_box(std::span<const std::array<float, 3>> positions,
                                  std::span<const std::uint32_t> triangles);

struct RowRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool operator==(const RowRange&) const = default;
};

// The uniform block of the scene and screen passes, 672 bytes.
struct LookBlock {
  std::array<float, 16> inv_view_proj{};
  std::array<std::array<float, 16>, 4> shadow{};
  std::array<float, 16> ground_map{};
  struct Light {
    std::array<float, 4> dir{};
    std::array<float, 4> rad{};
  };
  std::array<Light, 4> lights{};
  std::array<float, 4> counts{}, background{}, model{}, params{}, extra{}, frame{}, lens{}, post{}, accum{},
      shadow_fit{};
};
static_assert(sizeof(LookBlock) == 672);

// One shadow or ground view, 96 bytes, at 256 bytes per slot in the casters' buffer.
struct CasterBlock {
  std::array<float, 16> matrix{};
  std::array<float, 4> clip{};
  std::array<float, 4> params{};
};
static_assert(sizeof(CasterBlock) == 96);
inline constexpr std::uint32_t kCasterStride = 256;

// What the Realistic mode keeps from frame to frame, beside its GPU objects.
struct RealisticKept {
  std::uint32_t accumulated_frames = 0;
  std::uint32_t history_index = 0;
  bool last_moving = false;
  bool last_still = false;
  std::optional<Clock::time_point> moved_at;
  Clock::duration refine_delay = std::chrono::milliseconds(100);
  float moving_pixel_budget = 1'300'000.0f;
  float band_pixel_budget = 2'500'000.0f;
  std::optional<std::vector<std::uint32_t>> view_key;
  std::optional<LookSettings> view_snapshot;
  std::optional<std::vector<RowRange>> bands;
  std::uint32_t band_cursor = 0;
  std::uint32_t band_frames = 0;  // the frame count the stored bands belong to
  std::array<float, 2> shadow_jitter{0.0f, 0.0f};
  std::uint32_t shadow_size = 2048;
  std::uint32_t shadow_layers = 1;
  std::vector<std::uint64_t> material_map_keys;
  std::optional<std::uint64_t> shadow_key, jitter_key, materials_key, sky_key;
  float sky_ambient = 0.0f;
  // The target sets as last made: (W, H, divisor).
  std::optional<std::array<std::uint32_t, 3>> still_set, moving_set;
};

struct RealisticLimits {
  std::uint32_t max_texture_2d = 2048;
  std::uint32_t max_array_layers = 4;
};

struct RealisticInput {
  std::array<float, 16> view_proj{};
  std::array<float, 4> clip_plane{};
  std::array<float, 4> camera_params{};  // distance, tan(fov / 2), 1 when orthographic, 0
  const LookSettings* look = nullptr;
  std::optional<ModelBox> box;  // none: nothing to draw
  std::uint64_t mesh_generation = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
  bool analysis_active = false;
  std::uint8_t gpu_class = 1;
  RealisticLimits limits;
  Clock::time_point now{};
  // The previous frame's GPU work has finished (a wait that does not block).
  bool gpu_idle = true;
  // One render of an offscreen series: whole still frames only, no moving image, delay or banding;
  // `restart` on its first render makes n renders average n frames.
  bool series = false;
  bool restart = false;
};

struct RealisticPlan {
  enum class Action : std::uint8_t {
    Nothing,    // an empty model: no image
    Composite,  // nothing new to draw: composite the last finished image
    Draw,
  };
  Action action = Action::Nothing;
  bool refining = false;       // another GUI frame is wanted
  bool composite_ready = false;

  bool moving = false;
  std::uint32_t n = 0;  // frames already averaged into the history this image continues
  float supersampling = 1.0f;
  std::uint32_t width = 1, height = 1, divisor = 4;  // drawing size and the mirror's divisor
  bool occlusion = false, reflections = false;

  // Banding: steps 0 shadows, 1 prepass, 2 .. bands + 1 the bands of the main pass, bands + 2 finish.
  bool banding = false;
  std::vector<RowRange> bands;
  std::uint32_t step = 0;

  // Derived inputs to remake or rewrite.
  bool new_shadow_maps = false;
  std::uint32_t shadow_side = 2048, shadow_layers = 1;
  bool new_material_maps = false;
  std::uint32_t held_map_sets = 0;
  bool new_materials = false;
  std::optional<SkyTable> sky;  // the new table when the sky changed
  bool write_casters = false, draw_light_shadows = false, draw_ground_map = false;
  std::vector<CasterBlock> casters;  // lights 0 .. L - 1, then the ground
  std::uint32_t lights = 0;

  LookBlock block;

  // Passes of this frame.
  bool prepass = false, occlusion_pass = false, mirror = false, main = false, clear_main = false;
  std::optional<RowRange> scissor;  // the band the main pass draws
  bool finish = false, glass = false;
  std::uint32_t history_target = 0;

  RealisticKept next;
};

RealisticPlan realistic_plan(const RealisticKept& kept, const RealisticInput& in);

}  // namespace vx::render
