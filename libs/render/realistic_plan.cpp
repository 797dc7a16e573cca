/*
 * Decides, without touching a GPU, what the next frame of a progressively refined image should do.
 * realistic_plan takes the state kept from the last call and the current input, and returns the
 * drawing orders together with the state for the next call in plan.next, which the caller has to
 * store and pass back. A view over the pixel budget is first drawn small, then redrawn at full
 * size in bands over several calls, and still frames are averaged up to 16. Keys of the view,
 * shadows, materials and sky tell which earlier results can be reused.
 */
#include "render/realistic_plan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "render/realistic_maps.hpp"

namespace vx::render {

namespace {

constexpr std::uint32_t kTarget = 16;  // still frames averaged into a finished image
constexpr float kMaxPixels = 8'294'400.0f;  // 3840 x 2160

// Keys are compared by bit pattern: a NaN matches itself, while 0 and -0 differ.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The adjugate divided by the determinant, worked out in double to limit cancellation between the
// products. Row or column order makes no difference, as the inverse of a transpose is the
// transpose of the inverse. A singular matrix gives all zeros.
std::array<float, 16> inverse(const std::array<float, 16>& m) {
  std::array<double, 16> a{};
  for (int i = 0; i < 16; ++i) a[i] = m[i];
  std::array<double, 16> inv{};
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  std::array<float, 16> out{};
  if (det == 0.0 || !std::isfinite(det)) return out;
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(inv[i] / det);
  return out;
}

// The look is not part of this key: realistic_plan compares it through view_snapshot and
// look_equal. The 64-bit generation goes in as two words so that no bits are lost.
std::vector<std::uint32_t> view_key(const RealisticInput& in) {
  std::vector<std::uint32_t> key;
  key.reserve(29);
  for (float f : in.view_proj) key.push_back(bits(f));
  for (float f : in.clip_plane) key.push_back(bits(f));
  for (float f : in.camera_params) key.push_back(bits(f));
  key.push_back(static_cast<std::uint32_t>(in.mesh_generation));
  key.push_back(static_cast<std::uint32_t>(in.mesh_generation >> 32));
  key.push_back(static_cast<std::uint32_t>(in.width));
  key.push_back(static_cast<std::uint32_t>(in.height));
  key.push_back(in.analysis_active ? 1u : 0u);
  return key;
}

// The rows of the image the model box covers, split so that each band holds about 5 % of the band
// budget in model pixels; the rows above and below are one band each.
std::vector<RowRange> make_bands(const ModelBox& box, const std::array<float, 16>& m, std::uint32_t W, std::uint32_t H,
                                 float band_budget) {
  float x0 = 0.0f, x1 = static_cast<float>(W), y0 = 0.0f, y1 = static_cast<float>(H);
  bool whole = false;
  float min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  for (int corner = 0; corner < 8 && !whole; ++corner) {
    const float p[3] = {corner & 1 ? box.max[0] : box.min[0], corner & 2 ? box.max[1] : box.min[1],
                        corner & 4 ? box.max[2] : box.min[2]};
    const float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    // A corner on or behind the eye plane has no usable projection, so the whole image counts as
    // covered.
    if (!(cw > 1e-6f)) {
      whole = true;
      break;
    }
    const float px = (cx / cw * 0.5f + 0.5f) * static_cast<float>(W);
    const float py = (0.5f - cy / cw * 0.5f) * static_cast<float>(H);  // rows from the top
    min_x = std::min(min_x, px);
    max_x = std::max(max_x, px);
    min_y = std::min(min_y, py);
    max_y = std::max(max_y, py);
  }
  if (!whole) {
    x0 = min_x;
    x1 = max_x;
    y0 = min_y;
    y1 = max_y;
  }
  const auto clamp_row = [H](float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, static_cast<float>(H)));
  };
  const std::uint32_t top = clamp_row(std::floor(y0));
  const std::uint32_t bottom = std::max(top, clamp_row(std::ceil(y1)));
  const float rect_width = std::max(std::min(x1, static_cast<float>(W)) - std::max(x0, 0.0f), 1.0f);
  std::vector<RowRange> bands;
  if (top > 0) bands.push_back({0, top});
  const std::uint32_t rows = bottom - top;
  if (rows > 0) {
    // A budget of 2,000,000 pixels gives 100,000 per band, so 800 rows of 1,000 pixels make 8
    // bands of 100 rows.
    const double per_band = std::max(0.05 * band_budget, 1.0);
    const double wanted = std::ceil(static_cast<double>(rows) * rect_width / per_band);
    const std::uint32_t k = static_cast<std::uint32_t>(std::clamp(wanted, 1.0, static_cast<double>(rows)));
    for (std::uint32_t j = 0; j < k; ++j) {
      // The end of band j and the start of band j + 1 come from the same formula, so there is
      // neither gap nor overlap: 10 rows in 3 bands split at 3 and 6. The product is taken in 64
      // bits so that it cannot overflow.
      const std::uint32_t b = top + static_cast<std::uint32_t>(static_cast<std::uint64_t>(j) * rows / k);
      const std::uint32_t e = top + static_cast<std::uint32_t>(static_cast<std::uint64_t>(j + 1) * rows / k);
      if (e > b) bands.push_back({b, e});
    }
  }
  if (bottom < H) bands.push_back({bottom, H});
  if (bands.empty()) bands.push_back({0, H});
  return bands;
}

// Radiance is left out of the words hashed here, so a change of a light's radiance alone does not
// redraw the shadow maps. The rotations keep equal bits of two parts from cancelling in the xor.
std::uint64_t shadow_key(const LookSettings& look, std::uint64_t generation, bool analysis,
                         const std::array<float, 4>& clip) {
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i < std::min<std::size_t>(4, look.lights.size()); ++i) {
    const LookLight& l = look.lights[i];
    words.insert(words.end(), {bits(l.direction[0]), bits(l.direction[1]), bits(l.direction[2]), bits(l.cone_cos)});
  }
  std::uint64_t x = word_hash(words) ^ std::rotl(material_fingerprint(look), 7) ^ std::rotl(generation, 29) ^
                    (analysis ? 1u : 0u);
  const std::array<std::uint32_t, 4> c{bits(clip[0]), bits(clip[1]), bits(clip[2]), bits(clip[3])};
  return word_hash(c, x);
}

std::uint32_t drawn(float v, std::uint32_t limit) {
  const float r = std::round(v);
  if (!(r >= 1.0f)) return 1;
  return static_cast<std::uint32_t>(std::min(r, static_cast<float>(std::max(limit, 1u))));
}

}  // namespace

QualityProfile quality_profile(RealisticQuality quality, std::uint8_t gpu_class) {
  if (quality == RealisticQuality::Auto) {
    quality = gpu_class == 3 ? RealisticQuality::High : gpu_class == 2 ? RealisticQuality::Medium : RealisticQuality::Low;
  }
  switch (quality) {
    // In order: mirror divisor, shadow map side, its side when a sun is present, supersampling,
    // ambient occlusion, screen reflections. quality_text spells these numbers out, so the two
    // must change together.
    case RealisticQuality::High: return {1, 4096, 4096, 1.5f, true, true};
    case RealisticQuality::Medium: return {2, 2048, 4096, 1.0f, true, false};
    default: return {4, 2048, 2048, 1.0f, false, false};
  }
}

i18n::TextPair quality_text(RealisticQuality quality, std::uint8_t gpu_class) {
  const QualityProfile p = quality_profile(quality, gpu_class);
  if (p.reflections) {
    return {"Ombres 4096, surechantillonnage 1,5, reflets ecran", "4096 shadows, 1.5 supersampling, screen reflections"};
  }
  if (p.occlusion) {
    return {"Ombres 2048 (4096 au soleil), occlusion ambiante", "2048 shadows (4096 in sunlight), ambient occlusion"};
  }
  return {"Ombres 2048, sans occlusion ni reflets ecran", "2048 shadows, no occlusion nor screen reflections"};
}

// A cosine nearer 1 means a narrower cone. One such light is enough for realistic_plan to take
// sun_shadow_side for all lights.
bool is_sun(const LookLight& light) { return light.cone_cos > 0.996195f; }

// FNV-1a taken over whole words instead of bytes, so the order of the words counts. `from` lets
// one hash continue another, as the jitter key does with the shadow key; an empty span returns
// `from` unchanged.
std::uint64_t word_hash(std::span<const std::uint32_t> words, std::uint64_t from) {
  std::uint64_t h = from;
  for (std::uint32_t w : words) h = (h ^ w) * 0x100000001b3ULL;
  return h;
}

// Mirrors the digits of i at the radix point, which spreads successive values evenly between 0 and
// 1. For i = 6 in base 2, the digits 110 become 0.011, that is 0.25 + 0.125 = 0.375. `base` must
// be at least 2, or the loop does not end.
float radical_inverse(std::uint32_t i, std::uint32_t base) {
  double inv = 1.0 / base, f = inv, r = 0.0;
  while (i > 0) {
    r += f * (i % base);
    i /= base;
    f *= inv;
  }
  return static_cast<float>(r);
}

std::optional<ModelBox> model_box(std::span<const std::array<float, 3>> positions,
                                  std::span<const std::uint32_t> triangles) {
  ModelBox box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a == b && b == c) continue;
    for (std::uint32_t v : {a, b, c}) {
      if (v >= positions.size()) continue;
      for (int k = 0; k < 3; ++k) {
        const float x = positions[v][k];
        if (std::isnan(x)) continue;
        box.min[k] = std::min(box.min[k], x);
        box.max[k] = std::max(box.max[k], x);
      }
    }
  }
  // min stays infinite on an axis that received no number, so a mesh without usable vertices
  // returns none.
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(box.min[k])) return std::nullopt;
  return box;
}

RealisticPlan realistic_plan(const RealisticKept& kept, const RealisticInput& in) {
  RealisticPlan plan;
  plan.next = kept;
  RealisticKept& next = plan.next;
  if (!in.box || in.look == nullptr) return plan;
  const LookSettings& look = *in.look;
  const ModelBox& box = *in.box;
  const std::array<float, 3> c{(box.min[0] + box.max[0]) * 0.5f, (box.min[1] + box.max[1]) * 0.5f,
                               (box.min[2] + box.max[2]) * 0.5f};
  const float dx = box.max[0] - box.min[0], dy = box.max[1] - box.min[1], dz = box.max[2] - box.min[2];
  const float diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
  const float r = std::max(diagonal * 0.5f, 0.001f);

  const QualityProfile profile = quality_profile(look.quality, in.gpu_class);
  const float w = static_cast<float>(std::max(in.width, 1));
  const float h = static_cast<float>(std::max(in.height, 1));
  // The largest factor that stays within kMaxPixels: 2560 x 1440 gives sqrt(2.25) = 1.5, while
  // 3840 x 2160 gives 1. A larger view still gets 1, since s is not allowed below it here.
  const float cap = std::sqrt(kMaxPixels / std::max(w * h, 1.0f));
  float s = std::isnan(profile.supersampling) ? 1.0f : std::max(std::min(profile.supersampling, cap), 1.0f);

  std::vector<std::uint32_t> key = view_key(in);
  const bool same_view = kept.view_key && *kept.view_key == key && kept.view_snapshot &&
                         look_equal(*kept.view_snapshot, look);
  std::uint32_t n = same_view && !(in.series && in.restart) ? kept.accumulated_frames : 0;
  // Only the first frame of a changed view can be a moving one. When finished it stores the view's
  // key, so the next call with the same view goes on to the still frames.
  const bool moving = !in.series && n == 0 && w * h * s * s > kept.moving_pixel_budget;

  const auto composite_only = [&](bool refining) {
    plan.action = RealisticPlan::Action::Composite;
    plan.composite_ready = true;
    plan.refining = refining;
    return plan;
  };
  if (!moving && !in.series) {
    // While the GPU is busy with the last still frame, no more work is queued and the image at
    // hand is shown again.
    if (kept.last_still && kept.still_set && !in.gpu_idle) return composite_only(true);
    if (kept.last_moving) {
      // The moving frame counted itself as the first of the average, but it was drawn at a lower
      // resolution, so the count starts over. Until refine_delay has passed since moved_at, its
      // image stays on screen.
      n = 0;
      if (kept.moved_at && in.now - *kept.moved_at < kept.refine_delay) return composite_only(true);
    } else if (n >= kTarget && kept.still_set) {
      return composite_only(false);
    }
  } else if (in.series && n >= kTarget && kept.still_set) {
    return composite_only(false);
  }

  plan.action = RealisticPlan::Action::Draw;
  plan.moving = moving;
  plan.n = n;
  std::uint32_t d = profile.divisor;
  bool occlusion = profile.occlusion, reflections = profile.reflections;
  bool banding = false;
  if (moving) {
    d = 4;
    occlusion = reflections = false;
    // Scales s so that w * h * s * s equals the budget: at four times the budget s is halved, and
    // it may fall below 1.
    s *= std::sqrt(kept.moving_pixel_budget / (w * h * s * s));
  } else if (!in.series) {
    banding = w * h * s * s > kept.band_pixel_budget && (kept.view_key || kept.last_moving);
  }
  const std::uint32_t W = drawn(w * s, in.limits.max_texture_2d);
  const std::uint32_t H = drawn(h * s, in.limits.max_texture_2d);
  plan.supersampling = s;
  plan.width = W;
  plan.height = H;
  plan.divisor = d;
  plan.occlusion = occlusion;
  plan.reflections = reflections;
  plan.banding = banding;

  // A banded frame takes one step per call: 0 for the shadows, 1 for the prepass, 2 to band_count
  // + 1 for one band each, then the finish. With 10 bands that is 13 calls. Kept progress counts
  // only while the bands and the frame number are the same; otherwise the frame restarts at step
  // 0.
  std::uint32_t step = 0;
  if (banding) {
    plan.bands = make_bands(box, in.view_proj, W, H, kept.band_pixel_budget);
    if (kept.bands && *kept.bands == plan.bands && kept.band_frames == n) step = kept.band_cursor;
  } else {
    plan.bands = {{0, H}};
  }
  plan.step = step;
  const std::uint32_t band_count = static_cast<std::uint32_t>(plan.bands.size());

  // Shadow maps.
  const bool sun = std::ranges::any_of(look.lights, is_sun);
  plan.shadow_side = std::min(in.limits.max_texture_2d, sun ? profile.sun_shadow_side : profile.shadow_side);
  plan.shadow_layers = static_cast<std::uint32_t>(std::clamp<std::size_t>(look.lights.size(), 1, 4));
  plan.new_shadow_maps = plan.shadow_side != kept.shadow_size || plan.shadow_layers != kept.shadow_layers;
  next.shadow_size = plan.shadow_side;
  next.shadow_layers = plan.shadow_layers;

  // Material maps, materials, sky.
  const std::size_t held =
      std::min<std::size_t>({look.textures.size(), in.limits.max_array_layers / 2, std::size_t{24}});
  // Each set takes two array layers, hence half the layer limit. A missing set keeps its place
  // with key 0, so the indices of later sets do not move.
  std::vector<std::uint64_t> map_keys;
  for (std::size_t i = 0; i < held; ++i) map_keys.push_back(look.textures[i] ? look.textures[i]->id : 0);
  plan.held_map_sets = static_cast<std::uint32_t>(held);
  plan.new_material_maps = map_keys != kept.material_map_keys;
  next.material_map_keys = std::move(map_keys);
  const std::uint64_t fingerprint = material_fingerprint(look);
  plan.new_materials = kept.materials_key != fingerprint;
  next.materials_key = fingerprint;
  std::vector<std::uint32_t> sky_words;
  for (const Rgb& stop : look.sky) sky_words.insert(sky_words.end(), {bits(stop[0]), bits(stop[1]), bits(stop[2])});
  const std::uint64_t sky_key = word_hash(sky_words);
  // sky_table goes through 12,288 directions for each of its 64 columns, so it runs only when the
  // stops change; otherwise plan.sky stays unset and the kept sky_ambient applies.
  if (kept.sky_key != sky_key) {
    plan.sky = sky_table(look.sky);
    next.sky_ambient = plan.sky->ambient;
    next.sky_key = sky_key;
  }

  // Jitter: a new shadow offset per averaged still frame, kept by moving frames and later bands.
  if (!moving && step == 0) {
    // A shadow texel is 2 / shadow_side wide in clip units, so the offset stays within half a
    // texel each way. For n = 1 the base 2 inverse of 2 is 0.25, which gives -0.5 / shadow_side.
    next.shadow_jitter = n == 0 ? std::array<float, 2>{0.0f, 0.0f}
                                : std::array<float, 2>{2.0f * (radical_inverse(n + 1, 2) - 0.5f) / plan.shadow_side,
                                                       2.0f * (radical_inverse(n + 1, 3) - 0.5f) / plan.shadow_side};
  }

  // Casters.
  const std::uint32_t L = static_cast<std::uint32_t>(std::min<std::size_t>(4, look.lights.size()));
  plan.lights = L;
  std::vector<LookLight> first(look.lights.begin(), look.lights.begin() + L);
  std::vector<LightShadow> shadows;
  light_shadow_matrices(first, box.min, box.max, next.shadow_jitter, shadows);
  float e = r * 0.001f;
  for (const LightShadow& ls : shadows) e = std::max(e, ls.extent);
  const std::array<float, 16> ground = ground_map_matrix(c, r);
  const std::uint64_t skey = shadow_key(look, in.mesh_generation, in.analysis_active, in.clip_plane);
  const std::array<std::uint32_t, 2> jwords{bits(next.shadow_jitter[0]), bits(next.shadow_jitter[1])};
  const std::uint64_t jkey = word_hash(jwords, skey);
  const bool shadow_changed = kept.shadow_key != skey || plan.new_shadow_maps;
  if (shadow_changed || kept.jitter_key != jkey) {
    plan.write_casters = plan.draw_light_shadows = true;
    // The ground map takes no jitter, so a new offset alone redraws the light maps and leaves this
    // one as it is.
    plan.draw_ground_map = shadow_changed;
  }
  next.shadow_key = skey;
  next.jitter_key = jkey;
  const std::array<float, 4> caster_params{static_cast<float>(look.materials.size()),
                                           in.analysis_active ? 1.0f : 0.0f, 0.0f, 0.0f};
  for (const LightShadow& ls : shadows) plan.casters.push_back({ls.matrix, in.clip_plane, caster_params});
  plan.casters.push_back({ground, in.clip_plane, caster_params});

  // Target set.
  const std::array<std::uint32_t, 3> set{W, H, d};
  if (moving) {
    next.moving_set = set;
  } else {
    next.still_set = set;
  }

  // The Look block.
  LookBlock& b = plan.block;
  b.inv_view_proj = inverse(in.view_proj);
  for (std::uint32_t i = 0; i < L; ++i) {
    b.shadow[i] = shadows[i].matrix;
    const LookLight& l = first[i];
    const float len = std::sqrt(l.direction[0] * l.direction[0] + l.direction[1] * l.direction[1] +
                                l.direction[2] * l.direction[2]);
    const bool has_length = len > 0.0f && std::isfinite(len);
    b.lights[i].dir = has_length ? std::array<float, 4>{l.direction[0] / len, l.direction[1] / len, l.direction[2] / len,
                                                        l.cone_cos}
                                 : std::array<float, 4>{0.0f, 0.0f, 1.0f, l.cone_cos};
    b.lights[i].rad = {l.radiance[0], l.radiance[1], l.radiance[2],
                       2.0f * std::numbers::pi_v<float> * (1.0f - l.cone_cos)};
  }
  b.ground_map = ground;
  b.counts = {static_cast<float>(L), look.ground ? 1.0f : 0.0f, box.min[2] - 1e-4f * r,
              look.ground && look.reflection > 0.0f ? look.reflection : 0.0f};
  if (look.background) b.background = {(*look.background)[0], (*look.background)[1], (*look.background)[2], 1.0f};
  b.model = {c[0], c[1], c[2], diagonal / 12.0f};
  // The last value is the world size of one shadow texel, taken from the widest of the light maps.
  b.params = {look.outdoor ? 1.0f : 0.0f, in.analysis_active ? 1.0f : 0.0f, next.sky_ambient,
              2.0f * e / static_cast<float>(plan.shadow_side)};
  b.extra = {r, static_cast<float>(plan.shadow_side), 1024.0f, static_cast<float>(look.materials.size())};
  b.frame = {1.0f / W, 1.0f / H, occlusion ? 1.0f : 0.0f, reflections ? 1.0f : 0.0f};
  const float distance = in.camera_params[0], tan_half = in.camera_params[1];
  if (distance > 0.0f && tan_half > 0.0f && in.camera_params[2] < 0.5f && look.aperture > 0.0f) {
    // The third value is the number of pixels per world unit at `distance`: H = 1000, tan_half =
    // 0.5 and distance = 10 give 100.
    b.lens = {look.aperture, distance, static_cast<float>(H) / (2.0f * tan_half * distance), 24.0f * H / h};
  }
  b.post = {0.15f, 1.0f, static_cast<float>(H) / h, 5.0f};
  const std::array<float, 2> jitter = n == 0 ? std::array<float, 2>{0.0f, 0.0f}
                                             : std::array<float, 2>{2.0f * (radical_inverse(n + 1, 2) - 0.5f),
                                                                    2.0f * (radical_inverse(n + 1, 3) - 0.5f)};
  // Blending with weight 1 / (n + 1) keeps a running mean in which each frame counts the same: the
  // fourth frame, n = 3, goes in at 0.25. The jitter stays within half a pixel, and -1 in the last
  // place marks a moving frame.
  b.accum = {n == 0 ? 1.0f : 1.0f / static_cast<float>(n + 1), jitter[0] / W, jitter[1] / H,
             moving ? -1.0f : static_cast<float>(n)};
  b.shadow_fit = {r / e, static_cast<float>(d), 0.0f, 0.0f};

  // Passes.
  plan.prepass = !banding || step == 1;
  plan.occlusion_pass = occlusion && plan.prepass;
  plan.mirror = look.ground && look.reflection > 0.0f && plan.prepass;
  if (!banding || (step >= 2 && step < band_count + 2)) {
    plan.main = true;
    // Later bands must not clear the rows that earlier ones have drawn.
    plan.clear_main = !banding || step <= 2;
    if (banding) plan.scissor = plan.bands[step - 2];
  }
  // The frame is not finished yet: view_key, the frame count and the history index stay as kept
  // until the last step, and the earlier image can be shown meanwhile.
  if (banding && step < band_count + 2) {
    next.bands = plan.bands;
    next.band_cursor = step + 1;
    next.band_frames = n;
    next.last_still = true;
    plan.refining = plan.composite_ready = true;
    return plan;
  }
  plan.finish = true;
  next.bands.reset();
  next.band_cursor = 0;
  plan.glass = !in.analysis_active && std::ranges::any_of(look.materials, [](const RenderMaterial& m) {
    return m.finish == Finish::Glass;
  });
  // Two history targets take turns, so the earlier mean in history_index can be read while the new
  // one is written. Frame 0 needs no earlier mean and goes to target 0.
  plan.history_target = n == 0 ? 0 : 1 - kept.history_index;
  next.history_index = plan.history_target;
  next.last_moving = moving;
  next.last_still = !moving;
  if (moving) next.moved_at = in.now;
  // From here the view counts as drawn, and the next call with an equal key and look continues at
  // frame n + 1.
  next.view_key = std::move(key);
  next.view_snapshot = look;
  next.accumulated_frames = n + 1;
  plan.refining = !in.series && next.accumulated_frames < kTarget;
  plan.composite_ready = true;
  return plan;
}

}  // namespace vx::render
