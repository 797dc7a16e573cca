/*
 * Renders the Realistic view into offscreen targets and then draws the result into the framebuffer
 * bound by the caller. Each call to `frame` hands the camera, the look and the state kept from
 * earlier frames to `render::realistic_plan`, refreshes the inputs that the plan marks as stale,
 * and runs the planned passes from the depth prepass to a running average held in two history
 * textures. `composite` then shows the newest average, while `draw_again` repeats the last drawn
 * passes without planning anew. Nothing works before `create` has succeeded, and later calls and
 * destruction need its GL context current. A still and a moving view have separate target sets, so
 * a moving frame leaves the still average untouched.
 */
#include "render-gl/realistic/realistic_frame.hpp"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <expected>
#include <string>

#include "materials/texture_maps.hpp"
#include "render-gl/gl_program.hpp"
#include "render-gl/mesh_renderer.hpp"
#include "render-gl/realistic/realistic_shaders.hpp"
#include "render-gl/saved_state.hpp"
#include "render-gl/shaders.hpp"
#include "render/realistic_lighting.hpp"
#include "render/realistic_maps.hpp"
#include "render/realistic_plan.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render_gl {

namespace {

// 0 until `create` has run, 1 once it has made a renderer, 2 when the device limits, a program, a
// framebuffer or a GL error made it give up. It stands alone and guards no other data, so relaxed
// loads are enough.
std::atomic<std::uint8_t> status_value{0};
std::atomic<bool> refining_value{false};
// When set, it stands in for the GL queries of `device_limits`, so `create` can be led to refuse a
// device whose real limits would pass.
std::optional<RealisticDeviceLimits> limits_override;

// Uniform block bindings beside the mesh renderer's 0 (Uniforms) and 1 (overlays).
constexpr GLuint kLookBinding = 2;
// Bound by range to one caster slot at a time, unlike the two blocks above and below, which are
// bound as whole buffers.
constexpr GLuint kCasterBinding = 3;
constexpr GLuint kMainBinding = 0;

// Texture units, the same for every program.
enum Unit : GLint {
  kUnitSky = 0,
  // The shadow array sits on two units because sampler state belongs to the unit: one compares
  // depths in hardware, the other reads them raw.
  kUnitShadowCompare = 1,
  kUnitShadowRaw = 2,
  kUnitGround = 3,
  kUnitMaps = 4,
  kUnitMaterials = 5,
  kUnitFaceMaterials = 6,
  // From here on the units take the size-dependent targets, and `bind_look` gives this whole tail
  // the linear sampler. A new unit that needs another sampler belongs before this one.
  kUnitAo = 7,
  kUnitMirror = 8,
  kUnitScene = 9,
  kUnitNormals = 10,
  kUnitHdr = 11,
  kUnitDepth = 12,
  kUnitSpecular = 13,
  kUnitSource = 14,
  kUnitHistory = 15,
  // Bounds the loops over units and is also the least number of texture units that `capable`
  // accepts.
  kUnitCount = 16,
};

// One table serves the whole set of programs, so a texture stays on its unit across program
// changes and passes rebind only what differs.
constexpr NamedSlot kSamplerSlots[] = {
    {"u_sky", kUnitSky},        {"u_shadow_cmp", kUnitShadowCompare}, {"u_shadow_raw", kUnitShadowRaw},
    {"u_ground", kUnitGround},  {"u_maps", kUnitMaps},                {"u_materials", kUnitMaterials},
    {"u_face_materials", kUnitFaceMaterials}, {"u_ao", kUnitAo},      {"u_mirror", kUnitMirror},
    {"u_scene", kUnitScene},    {"u_normals", kUnitNormals},          {"u_hdr", kUnitHdr},
    {"u_depth", kUnitDepth},    {"u_specular", kUnitSpecular},                {"u_src", kUnitSource},
    {"u_history", kUnitHistory},
};

// The block and sampler tables are the same for each program linked here, so switching programs
// needs no rebinding of uniform blocks.
std::expected<GLuint, std::string> link(const char* label, std::initializer_list<const char*> vertex,
                                        std::initializer_list<const char*> fragment) {
  static constexpr NamedSlot kBlocks[] = {
      {"Uniforms", kMainBinding}, {"Look", kLookBinding}, {"Caster", kCasterBinding}};
  return link_program(label, vertex, fragment, kBlocks, kSamplerSlots);
}

// Allocates level 0 alone, with undefined contents until something is drawn, cleared or uploaded.
// The maximum level of 0 keeps the texture complete whatever minifying filter a sampler object
// brings.
GLuint texture_2d(GLenum internal, GLenum format, GLenum type, std::uint32_t w, std::uint32_t h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
               format, type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}
// The client format and type only have to be legal beside the internal format, since no pixels are
// passed: two channels for RG16F, four for anything else.
GLuint colour_target(GLenum internal, render::Size2 s) {
  return texture_2d(internal, internal == GL_RG16F ? GL_RG : GL_RGBA, GL_FLOAT, s.width, s.height);
}
GLuint depth_target(render::Size2 s) {
  return texture_2d(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, s.width, s.height);
}

// Builds a framebuffer and leaves it bound. `complete` is only ever lowered, so one flag passed
// through a series of calls tells whether the whole series succeeded. A `depth` of 0 means no
// depth attachment.
GLuint framebuffer(std::initializer_list<GLuint> colours, GLuint depth, bool& complete) {
  GLuint f = 0;
  glGenFramebuffers(1, &f);
  glBindFramebuffer(GL_FRAMEBUFFER, f);
  std::vector<GLenum> buffers;
  GLenum slot = GL_COLOR_ATTACHMENT0;
  for (GLuint c : colours) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, slot, GL_TEXTURE_2D, c, 0);
    buffers.push_back(slot++);
  }
  if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  // With no colour attachment the draw and read buffers must be switched off, or the default of
  // attachment 0 can make the framebuffer count as incomplete.
  if (buffers.empty()) {
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  } else {
    glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
  }
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  return f;
}

// One set of size-dependent targets: drawn at W x H with the mirror divided by d.
struct Targets {
  // The three values that identify the set: `run` builds a new one when any of them differs from
  // the plan.
  std::uint32_t width = 0, height = 0, divisor = 0;
  render::TargetSizes sizes;
  GLuint hdr = 0, scene = 0, specular = 0, normals = 0, depth = 0, ao_raw = 0, ao = 0, mirror = 0, mirror_depth = 0,
         ldr = 0;
  // One is read while the other is written, since sampling a texture that is being drawn into is
  // undefined in GL.
  std::array<GLuint, 2> history{};
  std::array<GLuint, 5> bloom{};
  GLuint prepass_fb = 0, main_fb = 0, scene_fb = 0, ao_raw_fb = 0, ao_fb = 0, mirror_fb = 0, ldr_fb = 0;
  std::array<GLuint, 2> history_fb{};
  std::array<GLuint, 5> bloom_fb{};
  bool complete = true;

  // Makes the textures first, then the framebuffers around them, and leaves framebuffer 0 bound. A
  // failure does not throw: it shows in `complete`, which the caller must check before drawing.
  Targets(std::uint32_t w, std::uint32_t h, std::uint32_t d) : width(w), height(h), divisor(d) {
    sizes = render::target_sizes(w, h, d);
    hdr = colour_target(GL_RGBA16F, sizes.full);
    scene = colour_target(GL_RGBA16F, sizes.full);
    specular = colour_target(GL_RGBA16F, sizes.full);
    normals = colour_target(GL_RGBA16F, sizes.full);
    depth = depth_target(sizes.full);
    ao_raw = colour_target(GL_RG16F, sizes.occlusion);
    ao = colour_target(GL_RG16F, sizes.occlusion);
    mirror = colour_target(GL_RGBA16F, sizes.mirror);
    mirror_depth = depth_target(sizes.mirror);
    ldr = colour_target(GL_RGBA16F, sizes.full);
    for (GLuint& t : history) t = colour_target(GL_RGBA16F, sizes.full);
    for (std::size_t k = 0; k < bloom.size(); ++k) bloom[k] = colour_target(GL_RGBA16F, sizes.bloom[k]);
    // The prepass and main framebuffers share one depth texture, so the main pass can test against
    // depths already laid down. The main one has two colour outputs, which is why `capable` asks
    // for two attachments and two draw buffers.
    prepass_fb = framebuffer({normals}, depth, complete);
    main_fb = framebuffer({hdr, specular}, depth, complete);
    scene_fb = framebuffer({scene}, 0, complete);
    ao_raw_fb = framebuffer({ao_raw}, 0, complete);
    ao_fb = framebuffer({ao}, 0, complete);
    mirror_fb = framebuffer({mirror}, mirror_depth, complete);
    ldr_fb = framebuffer({ldr}, 0, complete);
    for (std::size_t i = 0; i < 2; ++i) history_fb[i] = framebuffer({history[i]}, 0, complete);
    for (std::size_t k = 0; k < bloom.size(); ++k) bloom_fb[k] = framebuffer({bloom[k]}, 0, complete);
    // Nothing uninitialised is ever averaged or shown.
    const float zero[4] = {0, 0, 0, 0};
    // The main pass reads the occlusion texture even when the plan skips the occlusion pass, so it
    // needs a defined start value. 60000 still fits a half float, whose largest finite value is
    // 65504.
    const float empty_ao[4] = {1, 60000, 0, 0};
    for (GLuint f : {history_fb[0], history_fb[1], ldr_fb, scene_fb, mirror_fb}) {
      glBindFramebuffer(GL_FRAMEBUFFER, f);
      glClearBufferfv(GL_COLOR, 0, zero);
    }
    for (GLuint f : {ao_raw_fb, ao_fb}) {
      glBindFramebuffer(GL_FRAMEBUFFER, f);
      glClearBufferfv(GL_COLOR, 0, empty_ao);
    }
    // Depth starts at 1, the far end of the range, so a depth test or a read before the first
    // prepass meets a defined value.
    glBindFramebuffer(GL_FRAMEBUFFER, prepass_fb);
    const float one = 1.0f;
    glClearBufferfv(GL_DEPTH, 0, &one);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Needs the GL context current. Framebuffers go before the textures attached to them.
  ~Targets() {
    std::vector<GLuint> fbs{prepass_fb, main_fb, scene_fb, ao_raw_fb, ao_fb, mirror_fb, ldr_fb};
    fbs.insert(fbs.end(), history_fb.begin(), history_fb.end());
    fbs.insert(fbs.end(), bloom_fb.begin(), bloom_fb.end());
    glDeleteFramebuffers(static_cast<GLsizei>(fbs.size()), fbs.data());
    std::vector<GLuint> ts{hdr, scene, specular, normals, depth, ao_raw, ao, mirror, mirror_depth, ldr};
    ts.insert(ts.end(), history.begin(), history.end());
    ts.insert(ts.end(), bloom.begin(), bloom.end());
    glDeleteTextures(static_cast<GLsizei>(ts.size()), ts.data());
  }
  // Copying would leave two owners of the same GL names, and the second destructor would delete
  // them again.
  Targets(const Targets&) = delete;
  Targets& operator=(const Targets&) = delete;
};

RealisticDeviceLimits device_limits() {
  if (limits_override) return *limits_override;
  RealisticDeviceLimits l;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &l.max_texture_2d);
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &l.max_array_layers);
  glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &l.max_colour_attachments);
  glGetIntegerv(GL_MAX_DRAW_BUFFERS, &l.max_draw_buffers);
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &l.max_texture_units);
  return l;
}

// The floor follows from what this code allocates: the first shadow map is 2048 a side, the main
// pass writes two colours and the units number 16. A device reporting 15 units is refused.
bool capable(const RealisticDeviceLimits& l) {
  return l.max_texture_2d >= 2048 && l.max_array_layers >= 4 && l.max_colour_attachments >= 2 &&
         l.max_draw_buffers >= 2 && l.max_texture_units >= kUnitCount;
}

// Leaves `unit` active, so a later bare glBindTexture acts on this unit and not on unit 0.
void bind(Unit unit, GLenum target, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(target, texture);
}

}  // namespace

std::uint8_t realistic_status() { return status_value.load(std::memory_order_relaxed); }
bool realistic_refining() { return refining_value.load(std::memory_order_relaxed); }
// Acts on renderers created afterwards, since the limits are read once in `create`; an empty
// optional brings back the real queries.
void override_realistic_limits(std::optional<RealisticDeviceLimits> limits) { limits_override = limits; }

// Owns the GL names except the chunks' vertex arrays and the main uniform buffer, which come in
// with each frame.
struct RealisticRenderer::Impl {
  RealisticDeviceLimits limits;
  GLuint prepass = 0, main = 0, glass = 0, mirror = 0, background = 0, shadow = 0, ao = 0, blur = 0, resolve = 0,
         prefilter = 0, down = 0, up = 0, tonemap = 0, accumulate = 0, composite = 0;
  // -1 is GL's value for a uniform that a program lacks, and setting a uniform at -1 is silently
  // ignored.
  GLint down_target = -1, up_target = -1, composite_view = -1;
  GLuint look_buffer = 0, caster_buffer = 0;
  GLuint material_buffer = 0, material_texture = 0, face_buffer = 0, face_texture = 0;
  // Bytes of storage behind the two buffer textures, which `upload` compares with new content. The
  // 64 must equal the filler size used in `create`: a larger value would let `upload` write past
  // the storage.
  std::size_t material_bytes = 64, face_bytes = 64;
  GLuint sky = 0, shadow_maps = 0, shadow_fb = 0, ground_map = 0, ground_fb = 0, maps = 0;
  GLuint sky_sampler = 0, compare_sampler = 0, raw_sampler = 0, maps_sampler = 0, linear_sampler = 0;
  // Carries no attributes: the core profile refuses to draw without a vertex array bound, even
  // when the shader reads no vertex data.
  GLuint empty_vao = 0;
  // Both are made on demand by `run` and may be null, so their users check first.
  std::unique_ptr<Targets> still, moving;
  // The planner's memory between frames. It must describe the GL objects as they really are,
  // because the plan decides from it what to rebuild.
  render::RealisticKept kept;
  // A value that no ordinary generation count reaches, so the first mesh counts as changed and its
  // bounds are computed.
  std::uint64_t bounds_generation = ~0ull;
  std::optional<render::ModelBox> bounds;
  // Marks the end of submitted work still running on the GPU; null when nothing is being waited
  // for.
  GLsync fence = nullptr;
  bool composite_ready = false;

  // Also runs on a half-built object when `create` gives up early: names not yet made are 0, which
  // the glDelete calls ignore.
  ~Impl() {
    still.reset();
    moving.reset();
    if (fence) glDeleteSync(fence);
    for (GLuint p : {prepass, main, glass, mirror, background, shadow, ao, blur, resolve, prefilter, down, up, tonemap,
                     accumulate, composite})
      if (p) glDeleteProgram(p);
    const GLuint buffers[4] = {look_buffer, caster_buffer, material_buffer, face_buffer};
    glDeleteBuffers(4, buffers);
    const GLuint textures[6] = {material_texture, face_texture, sky, shadow_maps, ground_map, maps};
    glDeleteTextures(6, textures);
    const GLuint fbs[2] = {shadow_fb, ground_fb};
    glDeleteFramebuffers(2, fbs);
    const GLuint samplers[5] = {sky_sampler, compare_sampler, raw_sampler, maps_sampler, linear_sampler};
    glDeleteSamplers(5, samplers);
    glDeleteVertexArrays(1, &empty_vao);
  }

  // Links the programs in order and stops at the first failure. Those already linked stay in their
  // slots, where the destructor finds and deletes them.
  std::expected<void, std::string> build_programs() {
    using namespace shaders;
    using namespace realistic_shaders;
    // Ties a program's slot to its sources. The initializer lists point at arrays that live only
    // as long as `builds`, so a Build must not outlive this function.
    struct Build {
      GLuint* slot;
      const char* label;
      std::initializer_list<const char*> vs, fs;
    };
    const Build builds[] = {
        {&prepass, "vextrel_prepass_pipeline", {kUniforms, kLook, kSceneVertex}, {kUniforms, kLook, kScene, kPrepassFragment}},
        {&main, "vextrel_realistic_pipeline", {kUniforms, kLook, kSceneVertex}, {kUniforms, kLook, kScene, kMainFragment}},
        {&glass, "vextrel_glass_pipeline", {kUniforms, kLook, kSceneVertex}, {kUniforms, kLook, kScene, kGlassFragment}},
        {&mirror, "vextrel_mirror_pipeline", {kUniforms, kLook, kMirrorVertex}, {kUniforms, kLook, kScene, kMirrorFragment}},
        {&background, "vextrel_background_pipeline", {kScreenVertex},
         {kUniforms, kLook, kScene, kBackgroundFragment}},
        {&ao, "vextrel_ao_pipeline", {kScreenVertex}, {kUniforms, kLook, kAoFragment}},
        {&blur, "vextrel_ao_blur_pipeline", {kScreenVertex}, {kUniforms, kLook, kBlurFragment}},
        {&resolve, "vextrel_resolve_pipeline", {kScreenVertex}, {kUniforms, kLook, kResolveFragment}},
        {&prefilter, "vextrel_bloom_prefilter_pipeline", {kScreenVertex}, {kUniforms, kLook, kPrefilterFragment}},
        {&down, "vextrel_bloom_down_pipeline", {kScreenVertex}, {kDownFragment}},
        {&up, "vextrel_bloom_up_pipeline", {kScreenVertex}, {kUpFragment}},
        {&tonemap, "vextrel_tonemap_pipeline", {kScreenVertex}, {kUniforms, kLook, kTonemapFragment}},
        {&accumulate, "vextrel_accumulate_pipeline", {kScreenVertex}, {kUniforms, kLook, kAccumulateFragment}},
        {&composite, "vextrel_composite_pipeline", {kScreenVertex}, {kUniforms, kLook, kCompositeFragment}},
        {&shadow, "vextrel_shadow_pipeline", {kShadowVertex}, {kShadowFragment}},
    };
    for (const Build& b : builds) {
      auto p = link(b.label, b.vs, b.fs);
      if (!p) return std::unexpected(p.error());
      *b.slot = *p;
    }
    // Locations are per program, so the same name is looked up in the down and the up program
    // separately.
    down_target = glGetUniformLocation(down, "u_target");
    up_target = glGetUniformLocation(up, "u_target");
    composite_view = glGetUniformLocation(composite, "u_view");
    return {};
  }

  // The texture is a view of the buffer and holds no copy, so later writes to the buffer show
  // through it, and both names have to be kept and deleted.
  static GLuint buffer_texture(GLuint& buffer, GLenum format, const std::vector<std::uint8_t>& bytes) {
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_DYNAMIC_DRAW);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_BUFFER, t);
    // The format sets the texel size: the 64 filler bytes make 4 texels of RGBA32F or 16 of R32UI.
    glTexBuffer(GL_TEXTURE_BUFFER, format, buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    return t;
  }

  // Grows the buffer when the content does not fit (or is empty), else writes it and fills the rest with
  // 0xFF, so a texel past the content reads as "no material".
  static void upload(GLuint buffer, GLuint texture, GLenum format, std::size_t& capacity, const std::uint8_t* data,
                     std::size_t size) {
    glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    // With a capacity of 64, 48 bytes are written in place and 100 bytes get new storage. Empty
    // content also takes this branch, so its storage comes from `padded_storage`.
    if (size > capacity || size == 0) {
      const std::vector<std::uint8_t> bytes = render::padded_storage(data, size);
      glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_DYNAMIC_DRAW);
      capacity = bytes.size();
      glBindTexture(GL_TEXTURE_BUFFER, texture);
      glTexBuffer(GL_TEXTURE_BUFFER, format, buffer);
      glBindTexture(GL_TEXTURE_BUFFER, 0);
    } else {
      std::vector<std::uint8_t> bytes(data, data + size);
      // The whole capacity is rewritten, not only `size` bytes: for 48 bytes in 64 the last 16
      // become 0xFF, and no entry of a longer earlier table stays readable.
      bytes.resize(capacity, 0xFF);
      glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
    }
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
  }

  // The new array has a new name and undefined contents. `run` therefore attaches it to
  // `shadow_fb` again before drawing each light, and calls `bind_look` after this step.
  void make_shadow_maps(std::uint32_t side, std::uint32_t layers) {
    if (shadow_maps) glDeleteTextures(1, &shadow_maps);
    glGenTextures(1, &shadow_maps);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadow_maps);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(side),
                 static_cast<GLsizei>(side), static_cast<GLsizei>(layers), 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  }

  // Set t takes layer 2t for colour and 2t + 1 for data, so set 3 lies in layers 6 and 7. `sets`
  // must have at least `held` entries; with `held` at 0 the array is allocated and nothing is
  // uploaded.
  void make_material_maps(const std::vector<materials::SharedMapSet>& sets, std::uint32_t held) {
    if (maps) glDeleteTextures(1, &maps);
    const render::MaterialMapsShape shape = render::material_maps_shape(held);
    glGenTextures(1, &maps);
    glBindTexture(GL_TEXTURE_2D_ARRAY, maps);
    for (std::uint32_t level = 0; level < shape.levels; ++level) {
      // Halving stops at one texel: a side of 4 at level 3 would shift to 0, which is raised to 1.
      const GLsizei side = static_cast<GLsizei>(std::max(shape.side >> level, 1u));
      glTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(level), GL_RGBA8, side, side,
                   static_cast<GLsizei>(shape.layers), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    // Limits sampling to the levels allocated above; the mipmapping sampler needs the chain up to
    // this level to be complete.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(shape.levels - 1));
    // Rows of four-byte texels are already multiples of 4, so this alignment adds no padding,
    // whatever value was set before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (std::uint32_t t = 0; t < held; ++t) {
      // An absent set still keeps its two layers, so the layer numbers of the sets after it do not
      // shift.
      if (!sets[t]) continue;
      const std::vector<materials::MapLevel> levels = materials::map_levels(*sets[t]);
      for (std::size_t i = 0; i < levels.size() && i < shape.levels; ++i) {
        const auto& l = levels[i];
        const GLsizei side = static_cast<GLsizei>(l.side);
        // Levels with too few elements are skipped. The product is taken in size_t so that a large
        // side cannot overflow an int.
        if (l.color.size() >= static_cast<std::size_t>(side) * side)
          glTexSubImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i), 0, 0, static_cast<GLint>(2 * t), side, side, 1,
                          GL_RGBA, GL_UNSIGNED_BYTE, l.color.data());
        if (l.data.size() >= static_cast<std::size_t>(side) * side)
          glTexSubImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i), 0, 0, static_cast<GLint>(2 * t + 1), side, side,
                          1, GL_RGBA, GL_UNSIGNED_BYTE, l.data.data());
      }
    }
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  }

  // The program, target and depth state are the caller's to set. The null offset means that
  // indices start at the beginning of the element buffer recorded in each vertex array.
  void draw_chunks(const std::vector<RealisticChunk>& chunks) const {
    for (const RealisticChunk& c : chunks) {
      glBindVertexArray(c.vertex_array);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.index_count), GL_UNSIGNED_INT, nullptr);
    }
  }
  // Three vertices without attributes: the vertex shader has only the vertex index from which to
  // place the triangle.
  void screen_pass(GLuint program) const {
    glUseProgram(program);
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  // The viewport is not part of a framebuffer's state, so it is set along with each change of
  // target; the targets here differ in size.
  static void target(GLuint fb, render::Size2 size) {
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
  }
  static void no_depth() {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
  }

  // The look's textures and buffers on their units, the samplers beside them.
  void bind_look() const {
    bind(kUnitSky, GL_TEXTURE_2D, sky);
    bind(kUnitShadowCompare, GL_TEXTURE_2D_ARRAY, shadow_maps);
    bind(kUnitShadowRaw, GL_TEXTURE_2D_ARRAY, shadow_maps);
    bind(kUnitGround, GL_TEXTURE_2D, ground_map);
    bind(kUnitMaps, GL_TEXTURE_2D_ARRAY, maps);
    bind(kUnitMaterials, GL_TEXTURE_BUFFER, material_texture);
    bind(kUnitFaceMaterials, GL_TEXTURE_BUFFER, face_texture);
    // A sampler object overrides the filter and wrap parameters stored in the texture on its unit,
    // which lets one texture be read in different ways.
    glBindSampler(kUnitSky, sky_sampler);
    glBindSampler(kUnitShadowCompare, compare_sampler);
    glBindSampler(kUnitShadowRaw, raw_sampler);
    glBindSampler(kUnitGround, raw_sampler);
    glBindSampler(kUnitMaps, maps_sampler);
    for (GLuint u = kUnitAo; u < kUnitCount; ++u) glBindSampler(u, linear_sampler);
  }
  // A unit holds a separate binding for each texture target, so all three targets used here are
  // cleared. A sampler left behind would override the filtering of whatever is bound on that unit
  // next.
  static void unbind_units() {
    for (GLuint u = 0; u < kUnitCount; ++u) {
      glActiveTexture(GL_TEXTURE0 + u);
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
      glBindTexture(GL_TEXTURE_BUFFER, 0);
      glBindSampler(u, 0);
    }
    glActiveTexture(GL_TEXTURE0);
  }

  void run(const RealisticFrameInput& in);
  void passes(const render::RealisticPlan& plan, Targets& t, const std::vector<RealisticChunk>& chunks);

  // What `draw_again` repeats. The vertex arrays in the chunks and the uniform buffer are only
  // named here, not owned, so they must still exist at that time.
  render::RealisticPlan last_plan;
  std::vector<RealisticChunk> last_chunks;
  unsigned last_uniforms = 0;
};

RealisticRenderer::RealisticRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RealisticRenderer::~RealisticRenderer() = default;

// Returns null and sets the status to 2 on any failure, while `impl` frees what was already made.
// The limits are checked first, before anything is allocated.
std::unique_ptr<RealisticRenderer> RealisticRenderer::create() {
  // Clears errors left by earlier GL calls, so that the check at the end reports only what this
  // function caused.
  while (glGetError() != GL_NO_ERROR) {
  }
  auto impl = std::make_unique<Impl>();
  impl->limits = device_limits();
  if (!capable(impl->limits)) {
    status_value.store(2);
    return nullptr;
  }
  const SavedState saved;
  if (!impl->build_programs()) {
    status_value.store(2);
    return nullptr;
  }
  GLuint buffers[2] = {};
  glGenBuffers(2, buffers);
  impl->look_buffer = buffers[0];
  impl->caster_buffer = buffers[1];
  glBindBuffer(GL_UNIFORM_BUFFER, impl->look_buffer);
  // GL reads as many bytes as the size it is given, so this vector must be at least as long as the
  // look block and as the five caster slots.
  const std::vector<std::uint8_t> zeros(1280, 0);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(render::LookBlock), zeros.data(), GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, impl->caster_buffer);
  glBufferData(GL_UNIFORM_BUFFER, 5 * render::kCasterStride, zeros.data(), GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  const std::vector<std::uint8_t> none(64, 0xFF);
  impl->material_texture = Impl::buffer_texture(impl->material_buffer, GL_RGBA32F, none);
  impl->face_texture = Impl::buffer_texture(impl->face_buffer, GL_R32UI, none);

  // The 64 by 8 size is repeated in the upload in `run`; the two must change together.
  impl->sky = texture_2d(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 64, 8);
  impl->make_shadow_maps(2048, 1);
  // The kept state has to match the map just made, or the planner would ask for a rebuild too soon
  // or not when it is due.
  impl->kept.shadow_size = 2048;
  impl->kept.shadow_layers = 1;
  // The side of 1024 must equal the one that `run` passes when it draws the ground map, since that
  // value sets the viewport.
  impl->ground_map = depth_target({1024, 1024});
  // An array made for zero sets gives `bind_look` a real texture to bind before any look has
  // brought maps.
  impl->make_material_maps({}, 0);
  bool complete = true;
  glGenFramebuffers(1, &impl->shadow_fb);
  glBindFramebuffer(GL_FRAMEBUFFER, impl->shadow_fb);
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, impl->shadow_maps, 0, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  // Assigned before the `framebuffer` call below, which combines its own result with this one; in
  // the other order the ground map's result would be lost.
  complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  impl->ground_fb = framebuffer({}, impl->ground_map, complete);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  GLuint samplers[5] = {};
  glGenSamplers(5, samplers);
  impl->sky_sampler = samplers[0];
  impl->compare_sampler = samplers[1];
  impl->raw_sampler = samplers[2];
  impl->maps_sampler = samplers[3];
  impl->linear_sampler = samplers[4];
  for (GLuint s : {impl->sky_sampler, impl->compare_sampler, impl->linear_sampler, impl->raw_sampler}) {
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Raw reads take single stored texels, since a blend of depths across an edge would be the
    // depth of no real surface.
    const GLint filter = s == impl->raw_sampler ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
  }
  // Reads through this sampler return the result of a comparison, 1 where the reference depth is
  // at most the stored one, and the linear filter lets neighbouring results be blended into softer
  // edges.
  glSamplerParameteri(impl->compare_sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glSamplerParameteri(impl->compare_sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // Material maps tile across a surface, unlike the other textures, whose edges are clamped.
  glSamplerParameteri(impl->maps_sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(impl->maps_sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glSamplerParameteri(impl->maps_sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(impl->maps_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(impl->maps_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenVertexArrays(1, &impl->empty_vao);

  if (!complete || glGetError() != GL_NO_ERROR) {
    status_value.store(2);
    return nullptr;
  }
  status_value.store(1);
  return std::unique_ptr<RealisticRenderer>(new RealisticRenderer(std::move(impl)));
}

bool RealisticRenderer::composite_ready() const { return impl_->composite_ready; }

// Runs the passes again with the inputs still on the GPU, without new shadows, uploads or plan. As
// `kept` is unchanged, it reads the same history texture and overwrites the same target, so the
// average does not advance.
void RealisticRenderer::draw_again() {
  Impl& r = *impl_;
  Targets* t = r.last_plan.moving ? r.moving.get() : r.still.get();
  // The set may be null if nothing was drawn yet or if a later allocation for it failed and `run`
  // dropped it.
  if (!t || r.last_plan.action != render::RealisticPlan::Action::Draw) return;
  const SavedState saved;
  glBindBufferBase(GL_UNIFORM_BUFFER, kMainBinding, r.last_uniforms);
  glBindBufferBase(GL_UNIFORM_BUFFER, kLookBinding, r.look_buffer);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  r.bind_look();
  r.passes(r.last_plan, *t, r.last_chunks);
  Impl::unbind_units();
  glBindVertexArray(0);
  glUseProgram(0);
  glDepthMask(GL_TRUE);
}

// `run` returns from several places with different state set, so the cleanup stands here, where
// each of those paths meets it.
void RealisticRenderer::frame(const RealisticFrameInput& in) {
  const SavedState saved;
  impl_->run(in);
  Impl::unbind_units();
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Plans the frame, refreshes stale inputs in dependency order, draws, and stores the plan's next
// state. `in.data` must not be null; a missing mesh or look ends the call with nothing to
// composite.
void RealisticRenderer::Impl::run(const RealisticFrameInput& in) {
  const render::ViewportDrawData& d = *in.data;
  // Cleared first, so an early return cannot leave an older image marked as ready.
  composite_ready = false;
  if (!d.mesh || !d.look) {
    refining_value.store(false);
    return;
  }
  if (d.mesh_generation != bounds_generation) {
    // Computed from the mesh's positions and triangles, hence only when the generation changes and
    // not on each frame.
    bounds = render::model_box(d.mesh->positions, d.mesh->triangles);
    bounds_generation = d.mesh_generation;
  }
  bool idle = true;
  if (fence) {
    // A timeout of 0 makes this a poll that never blocks. A failed wait also counts as idle, so a
    // bad fence is deleted and cannot hold back planning for good.
    idle = glClientWaitSync(fence, 0, 0) != GL_TIMEOUT_EXPIRED;
    if (idle) {
      glDeleteSync(fence);
      fence = nullptr;
    }
  }
  const render::LookSettings& look = *d.look;
  render::RealisticInput pin;
  pin.view_proj = d.view_proj;
  pin.clip_plane = d.clip_plane;
  pin.camera_params = d.camera_params;
  pin.look = &look;
  pin.box = bounds;
  pin.mesh_generation = d.mesh_generation;
  pin.width = static_cast<std::int32_t>(in.width);
  pin.height = static_cast<std::int32_t>(in.height);
  pin.analysis_active = d.analysis_active;
  pin.gpu_class = gpu_class();
  pin.limits = {static_cast<std::uint32_t>(limits.max_texture_2d), static_cast<std::uint32_t>(limits.max_array_layers)};
  pin.now = render::Clock::now();
  pin.gpu_idle = idle;
  pin.series = in.series;
  pin.restart = in.restart;
  // The still set is the only one whose image stands on its own; a plan believes in it only once made.
  kept.still_set = still ? std::optional<std::array<std::uint32_t, 3>>{{still->width, still->height, still->divisor}}
                         : std::nullopt;
  // The planner's new state comes back in `plan.next`. Each exit below must move it into `kept`,
  // or the next frame would plan from outdated facts.
  render::RealisticPlan plan = render::realistic_plan(kept, pin);
  refining_value.store(plan.refining);
  if (plan.action != render::RealisticPlan::Action::Draw) {
    kept = std::move(plan.next);
    // Only `next` has been moved out, so the plan's other members are still valid. The image also
    // needs its target set, which may never have been made.
    composite_ready = plan.composite_ready && (kept.last_moving ? moving != nullptr : still != nullptr);
    return;
  }

  glBindBufferBase(GL_UNIFORM_BUFFER, kMainBinding, in.uniforms);
  glBindBufferBase(GL_UNIFORM_BUFFER, kLookBinding, look_buffer);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  // Clears obey the scissor rectangle and the colour mask, so leftovers from the caller would
  // leave parts of a target uncleared.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // Derived inputs.
  if (plan.new_shadow_maps) make_shadow_maps(plan.shadow_side, plan.shadow_layers);
  // The maps are rebuilt before the materials are packed, and both use the same `held_map_sets`,
  // which keeps the packed materials in step with the layers that exist.
  if (plan.new_material_maps) make_material_maps(look.textures, plan.held_map_sets);
  if (plan.new_materials) {
    std::vector<render::GpuMaterial> packed;
    render::pack_materials(look.materials, plan.held_map_sets, packed);
    upload(material_buffer, material_texture, GL_RGBA32F, material_bytes,
           reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size() * sizeof(render::GpuMaterial));
    const std::vector<std::uint32_t> none;
    // A look without face materials is uploaded as an empty table, which takes the
    // `padded_storage` branch of `upload`.
    const std::vector<std::uint32_t>& faces = look.face_materials ? *look.face_materials : none;
    upload(face_buffer, face_texture, GL_R32UI, face_bytes, reinterpret_cast<const std::uint8_t*>(faces.data()),
           faces.size() * 4);
  }
  if (plan.sky) {
    std::vector<std::uint16_t> halves;
    render::pack_half_rgba(plan.sky->texels, halves);
    glBindTexture(GL_TEXTURE_2D, sky);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Reads 64 x 8 texels of four half floats, so `halves` must hold at least 2048 values.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 8, GL_RGBA, GL_HALF_FLOAT, halves.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, look_buffer);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(render::LookBlock), &plan.block);
  // Comes after the rebuilds above, since those may have replaced the texture names that it binds.
  bind_look();

  // Shadow casters: one depth layer per light, then the ground map seen from above.
  if (plan.write_casters) {
    glBindBuffer(GL_UNIFORM_BUFFER, caster_buffer);
    // Slots lie a stride apart and the buffer was made for five, so the plan may hold at most five
    // casters.
    for (std::size_t slot = 0; slot < plan.casters.size(); ++slot)
      glBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(slot * render::kCasterStride),
                      sizeof(render::CasterBlock), &plan.casters[slot]);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // Draws the chunks as depth only, as seen by the caster in `slot`. GL requires the range's
  // offset to be a multiple of the device's uniform buffer alignment, which `kCasterStride` has to
  // respect.
  const auto cast = [&](GLuint fb, std::uint32_t side, std::size_t slot) {
    target(fb, {side, side});
    const float one = 1.0f;
    glClearBufferfv(GL_DEPTH, 0, &one);
    glBindBufferRange(GL_UNIFORM_BUFFER, kCasterBinding, caster_buffer,
                      static_cast<GLintptr>(slot * render::kCasterStride), sizeof(render::CasterBlock));
    glUseProgram(shadow);
    draw_chunks(in.chunks);
  };
  if (plan.draw_light_shadows || plan.draw_ground_map) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Depth clears obey this mask, so it must be on before `cast` clears a map.
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths slightly away from the light, more so on steep faces, so that a surface
    // does not shadow itself through rounding.
    glPolygonOffset(2.0f, 2.0f);
    // The maps are render targets here: nothing may sample them meanwhile.
    bind(kUnitShadowCompare, GL_TEXTURE_2D_ARRAY, 0);
    bind(kUnitShadowRaw, GL_TEXTURE_2D_ARRAY, 0);
    bind(kUnitGround, GL_TEXTURE_2D, 0);
    if (plan.draw_light_shadows) {
      for (std::uint32_t i = 0; i < plan.lights; ++i) {
        // One framebuffer serves the light layers in turn: layer i is attached just before light i
        // is drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fb);
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadow_maps, 0, static_cast<GLint>(i));
        cast(shadow_fb, plan.shadow_side, i);
      }
    }
    // The ground caster follows the lights in the buffer: with 3 lights, slots 0 to 2 are theirs
    // and slot 3 is the ground's.
    if (plan.draw_ground_map) cast(ground_fb, 1024, plan.lights);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Puts back the shadow and ground textures unbound above, which the shading passes need.
    bind_look();
  }

  // Target set.
  std::unique_ptr<Targets>& set = plan.moving ? moving : still;
  if (!set || set->width != plan.width || set->height != plan.height || set->divisor != plan.divisor)
    set = std::make_unique<Targets>(plan.width, plan.height, plan.divisor);
  Targets& t = *set;
  // The driver refused one of the framebuffers. The set is dropped and forgotten in the kept
  // state, `composite_ready` stays false, and the next drawing plan tries again.
  if (!t.complete) {
    set.reset();
    kept = std::move(plan.next);
    kept.still_set.reset();
    refining_value.store(false);
    return;
  }
  // Copied before `plan.next` is moved out below, so that `draw_again` can repeat these passes.
  last_plan = plan;
  last_chunks = in.chunks;
  last_uniforms = in.uniforms;
  passes(plan, t, in.chunks);
  // Only part of the image was drawn. An earlier image may still be shown meanwhile, if the plan
  // says so and its set exists.
  if (!plan.finish) {
    kept = std::move(plan.next);
    composite_ready = plan.composite_ready && (kept.last_moving ? moving != nullptr : still != nullptr);
    // A fence still pending is kept and not replaced, so the GPU counts as idle as soon as that
    // older work is done.
    fence = fence ? fence : glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return;
  }
  kept = std::move(plan.next);
  composite_ready = plan.composite_ready;
  // A finished frame replaces any older fence, so idle now means that this whole frame is done.
  if (fence) glDeleteSync(fence);
  fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // The later poll does not ask for a flush, so the fence has to be sent to the GPU here to be
  // sure of ever signalling.
  glFlush();
}

// The passes of a planned frame into its target set, from the prepass to the running average.
void RealisticRenderer::Impl::passes(const render::RealisticPlan& plan, Targets& t,
                                     const std::vector<RealisticChunk>& chunks) {
  const render::Size2 full = t.sizes.full;

  if (plan.prepass) {
    target(t.prepass_fb, full);
    // Pixels that no triangle covers keep a zero normal and 60000 in alpha, a value that a half
    // float can still hold.
    const float empty[4] = {0, 0, 0, 60000};
    const float one = 1.0f;
    glClearBufferfv(GL_COLOR, 0, empty);
    glClearBufferfv(GL_DEPTH, 0, &one);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glUseProgram(prepass);
    draw_chunks(chunks);
  }
  // Occlusion is drawn from the prepass depth and normals into `ao_raw`, then blurred into `ao`;
  // two textures are needed because a pass cannot read its own target.
  if (plan.occlusion_pass) {
    no_depth();
    bind(kUnitDepth, GL_TEXTURE_2D, t.depth);
    bind(kUnitNormals, GL_TEXTURE_2D, t.normals);
    target(t.ao_raw_fb, t.sizes.occlusion);
    screen_pass(ao);
    bind(kUnitSource, GL_TEXTURE_2D, t.ao_raw);
    target(t.ao_fb, t.sizes.occlusion);
    screen_pass(blur);
  }
  // Bound even when the pass was skipped: the texture then holds an earlier result or the neutral
  // values from its creation.
  bind(kUnitAo, GL_TEXTURE_2D, t.ao);
  if (plan.mirror) {
    target(t.mirror_fb, t.sizes.mirror);
    const float clear[4] = {0, 0, 0, 0};
    const float one = 1.0f;
    glClearBufferfv(GL_COLOR, 0, clear);
    glClearBufferfv(GL_DEPTH, 0, &one);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glUseProgram(mirror);
    draw_chunks(chunks);
  }
  bind(kUnitMirror, GL_TEXTURE_2D, t.mirror);
  bind(kUnitScene, GL_TEXTURE_2D, t.scene);
  bind(kUnitNormals, GL_TEXTURE_2D, t.normals);
  if (plan.main) {
    target(t.main_fb, full);
    // The plan counts rows from the top and GL from the bottom. With a height of 1000, rows 0 to
    // 250 become y = 750 and a height of 250.
    if (plan.scissor) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, static_cast<GLint>(full.height - plan.scissor->end), static_cast<GLsizei>(full.width),
                static_cast<GLsizei>(plan.scissor->end - plan.scissor->begin));
    }
    // With a strip set, this clears only the strip's rows, in both colour outputs.
    if (plan.clear_main) {
      const float clear[4] = {0, 0, 0, 0};
      glClearBufferfv(GL_COLOR, 0, clear);
      glClearBufferfv(GL_COLOR, 1, clear);
    }
    // GL writes no depth with the test off: "always" keeps the test on.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    // The background covers the strip without touching the prepass depths, which the surfaces
    // drawn next are tested against.
    glDepthMask(GL_FALSE);
    screen_pass(background);
    // Surfaces land exactly on their prepass depth, so equality must pass; GL_LESS would reject
    // them. This relies on both programs sharing the same vertex sources.
    glDepthFunc(GL_LEQUAL);
    glUseProgram(main);
    draw_chunks(chunks);
    glDisable(GL_SCISSOR_TEST);
  }
  // The passes below work on the whole image, so they wait for the plan that completes it.
  if (!plan.finish) return;

  // The glass shader cannot sample the colour it is drawing into, so the opaque image is first
  // copied to `scene`, already bound on its unit.
  if (plan.glass) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.main_fb);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.scene_fb);
    const GLint w = static_cast<GLint>(full.width), h = static_cast<GLint>(full.height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds the main framebuffer for both reading and drawing again, after the copy had split the
    // two.
    target(t.main_fb, full);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glUseProgram(glass);
    draw_chunks(chunks);
  }

  no_depth();
  // `scene` becomes the target of the resolve pass, which replaces the copy made for glass, so it
  // must not stay bound for sampling.
  bind(kUnitScene, GL_TEXTURE_2D, 0);
  bind(kUnitHdr, GL_TEXTURE_2D, t.hdr);
  bind(kUnitDepth, GL_TEXTURE_2D, t.depth);
  bind(kUnitSpecular, GL_TEXTURE_2D, t.specular);
  target(t.scene_fb, full);
  screen_pass(resolve);

  bind(kUnitSource, GL_TEXTURE_2D, t.hdr);
  target(t.bloom_fb[0], t.sizes.bloom[0]);
  screen_pass(prefilter);
  // Draws one bloom level from its neighbour. The uniform holds the size of the level written, not
  // of the one read, and can be set only while its program is current.
  const auto bloom_step = [&](GLuint program, GLint location, std::size_t from, std::size_t to) {
    bind(kUnitSource, GL_TEXTURE_2D, t.bloom[from]);
    target(t.bloom_fb[to], t.sizes.bloom[to]);
    glUseProgram(program);
    glUniform2f(location, static_cast<float>(t.sizes.bloom[to].width), static_cast<float>(t.sizes.bloom[to].height));
    screen_pass(program);
  };
  for (std::size_t k = 1; k < 5; ++k) bloom_step(down, down_target, k - 1, k);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colour is added to what the downward steps left in the level, while alpha is simply replaced
  // by the new value.
  glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ZERO);
  // Testing before decrementing gives k = 3, 2, 1, 0 and ends without using a wrapped unsigned
  // value; level 3 receives level 4, and so on up to level 0.
  for (std::size_t k = 4; k-- > 0;) bloom_step(up, up_target, k + 1, k);
  glDisable(GL_BLEND);

  // Safe to sample again now that the resolve pass has finished writing it.
  bind(kUnitScene, GL_TEXTURE_2D, t.scene);
  bind(kUnitSource, GL_TEXTURE_2D, t.bloom[0]);
  target(t.ldr_fb, full);
  screen_pass(tonemap);

  // Must be 0 or 1: with 0, the previous average is read from texture 1 and the new one is written
  // to texture 0.
  const std::uint32_t h = plan.history_target;
  bind(kUnitSource, GL_TEXTURE_2D, t.ldr);
  bind(kUnitHistory, GL_TEXTURE_2D, t.history[1 - h]);
  target(t.history_fb[h], full);
  screen_pass(accumulate);

}

// Draws into the framebuffer and viewport set by the caller, with the view's rectangle passed as a
// uniform. It leaves its program and vertex array bound, so the caller must set its own before
// drawing on.
void RealisticRenderer::composite(unsigned uniforms, int x, int y, int width, int height) {
  Impl& r = *impl_;
  if (!r.composite_ready) return;
  // Follows the state kept after the last plan, not `last_plan`, since a frame that drew nothing
  // may still have changed which set is shown.
  Targets* t = r.kept.last_moving ? r.moving.get() : r.still.get();
  if (!t) return;
  glBindBufferBase(GL_UNIFORM_BUFFER, kMainBinding, uniforms);
  glBindBufferBase(GL_UNIFORM_BUFFER, kLookBinding, r.look_buffer);
  bind(kUnitSource, GL_TEXTURE_2D, t->history[r.kept.history_index & 1u]);
  bind(kUnitDepth, GL_TEXTURE_2D, t->depth);
  glBindSampler(kUnitSource, r.linear_sampler);
  glBindSampler(kUnitDepth, r.raw_sampler);
  glEnable(GL_DEPTH_TEST);
  // The test stays on because GL writes no depth without it, and GL_ALWAYS lets the pass replace
  // whatever depth was there.
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glUseProgram(r.composite);
  glUniform4f(r.composite_view, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
              static_cast<float>(height));
  r.screen_pass(r.composite);
  // Frees the two units used here, samplers included, so that later draws by the caller are not
  // affected.
  bind(kUnitSource, GL_TEXTURE_2D, 0);
  bind(kUnitDepth, GL_TEXTURE_2D, 0);
  glBindSampler(kUnitSource, 0);
  glBindSampler(kUnitDepth, 0);
  glActiveTexture(GL_TEXTURE0);
  // GL_LESS is GL's default depth function; the depth test and depth writes stay enabled for what
  // the caller draws next.
  glDepthFunc(GL_LESS);
}

}  // namespace vx::render_gl
