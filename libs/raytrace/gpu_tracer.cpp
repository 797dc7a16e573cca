/*
 * Drives compute shaders that add path-traced samples to an accumulation and turn it into bytes. A
 * context compiles the two programs and reads the device limits. A scene is then packed into
 * storage buffers and a texture array, and a band opened on it owns its accumulation and pixels.
 * Trace passes add samples block of rows by block of rows, and a resolve writes the pixels and
 * copies them back. The GL calls run under one lock, with the context current on the calling
 * thread. A GL error or failed wait marks the context lost, and later uploads, new bands and waits
 * return the recorded text.
 */
#include "raytrace/gpu_tracer.hpp"

// Must come before the GL header, which otherwise declares only the function pointer types and not
// the functions called here.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "egl/headless.hpp"
#include "raytrace/path_model.hpp"

namespace vx::raytrace {

extern const char* const TRACE_SHADER_SOURCE;

namespace {

// 40 floats (160 bytes) followed by 12 unsigned integers (48 bytes); write_params fills exactly
// this layout.
constexpr std::uint32_t PARAMS_BYTES = 208;
// Each set takes two layers of the texture array, so 64 sets need 128 layers.
constexpr std::uint32_t MAX_MAP_SETS = 64;
// 20 seconds, in the nanoseconds that glClientWaitSync expects.
constexpr GLuint64 WAIT_NS = 20ull * 1000 * 1000 * 1000;

}  // namespace

class GpuContext {
 public:
  std::shared_ptr<egl::HeadlessContext> headless;
  std::mutex gl;  // the GL context is current on one thread at a time
  std::string adapter;
  GLuint trace_program = 0, resolve_program = 0, sampler = 0;
  std::atomic<bool> lost{false};
  // Separate from the GL lock, so the lost state can be read or set while another thread holds the
  // context through a long wait.
  std::mutex error_mutex;
  std::optional<std::string> last_error;
  std::uint64_t largest = 0;
  std::uint32_t layer_budget = 0;
  std::uint32_t max_groups_x = 65535;

  ~GpuContext();

  void record(std::string text) {
    {
      std::lock_guard<std::mutex> lock(error_mutex);
      last_error = std::move(text);
    }
    // Set after the text is stored, so a thread that sees the flag also finds the text.
    lost.store(true);
  }
};

// Reads the atomic flag first, so the usual case takes no lock. The const_cast is there only to
// lock the mutex through a const reference.
std::optional<std::string> check_gpu_lost(const GpuContext& c) {
  if (!c.lost.load()) return std::nullopt;
  std::lock_guard<std::mutex> lock(const_cast<GpuContext&>(c).error_mutex);
  return c.last_error ? *c.last_error : std::string("GPU perdu");
}

namespace {

// Holds the context's lock with the GL context current on this thread.
class Current {
 public:
  // The mutex is taken before the context is made current. It is not recursive, so a thread that
  // already holds a Current must not create another on the same context; the helpers that take a
  // GpuContext rely on their caller's.
  explicit Current(GpuContext& c) : c_(c), lock_(c.gl) { c.headless->make_current(); }
  // Runs before the lock member is destroyed, so the context is released while still locked and
  // the next thread can make it current.
  ~Current() { c_.headless->release(); }
  Current(const Current&) = delete;
  Current& operator=(const Current&) = delete;

 private:
  GpuContext& c_;
  std::lock_guard<std::mutex> lock_;
};

// Errors of the GL calls made since the last check: the context is then lost.
std::optional<std::string> gl_failure(GpuContext& c) {
  GLenum first = GL_NO_ERROR;
  // GL may hold several error flags; all are drained so that none is blamed on a later call, and
  // the first is reported.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    if (first == GL_NO_ERROR) first = e;
  if (first == GL_NO_ERROR) return std::nullopt;
  std::string text = first == GL_OUT_OF_MEMORY ? std::string("Out of Memory") : fmt::format("erreur OpenGL 0x{:04x}", first);
  // Any GL error, even from a single call, condemns the whole context and not just the current
  // operation.
  c.record(text);
  return text;
}

// Blocks until the commands issued so far have finished, for at most WAIT_NS. Needs the context
// current. Success also means that no GL error is pending and that no other thread marked the
// context lost in the meantime.
std::expected<void, std::string> wait_for_gpu(GpuContext& c) {
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!fence) {
    if (auto e = gl_failure(c)) return std::unexpected(*e);
    return std::unexpected(std::string("glFenceSync : echec"));
  }
  // The flush bit sends the fence to the device; without it the wait could run to its time-out on
  // a fence that was never submitted.
  GLenum r = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, WAIT_NS);
  glDeleteSync(fence);
  if (r == GL_TIMEOUT_EXPIRED || r == GL_WAIT_FAILED) {
    std::string own = r == GL_TIMEOUT_EXPIRED ? "attente du GPU : delai de 20 s depasse" : "attente du GPU : echec";
    // A text recorded earlier, for example by mark_gpu_lost during the wait, explains the failure
    // better than the time-out and takes precedence. It is copied in its own scope because
    // record() locks the same mutex.
    std::optional<std::string> recorded;
    {
      std::lock_guard<std::mutex> lock(c.error_mutex);
      recorded = c.last_error;
    }
    c.record(recorded ? *recorded : own);
    return std::unexpected(recorded ? *recorded : own);
  }
  if (auto e = gl_failure(c)) return std::unexpected(*e);
  // Catches a loss reported by another thread while this one was waiting, even if the fence itself
  // completed.
  if (auto e = check_gpu_lost(c)) return std::unexpected(*e);
  return {};
}

// A plain handle that does not delete its GL buffer; the scene or band holding it does. Id 0 means
// not created, and glDeleteBuffers ignores it.
struct Buffer {
  GLuint id = 0;
  std::uint64_t size = 0;
};

// At least 64 bytes, a multiple of 16, the data written at offset 0 (zero-padded).
std::expected<Buffer, std::string> create_storage_buffer(GpuContext& c, const char* label, const void* data,
                                                         std::uint64_t bytes, bool zero = false) {
  // 0 bytes gives 64, so an empty list still has a buffer to bind; 100 bytes gives 115 / 16 * 16 =
  // 112.
  std::uint64_t size = bytes <= 64 ? 64 : (bytes + 15) / 16 * 16;
  // Refused before any GL call, so an oversized request returns a text without marking the context
  // lost.
  if (size > c.largest) return std::unexpected(fmt::format("{} : {} octets, limite {}", label, size, c.largest));
  Buffer b{0, size};
  glGenBuffers(1, &b.id);
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, b.id);
  glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
  // New storage has undefined contents, so the whole buffer is cleared when zeros are asked for or
  // padding exists; the data is then written over the start.
  if (zero || bytes < size) {
    GLuint z = 0;
    glClearBufferData(GL_SHADER_STORAGE_BUFFER, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &z);
  }
  if (data && bytes > 0) glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
  if (auto e = gl_failure(c)) {
    // The caller never receives the id on failure, so the buffer has to be deleted here.
    glDeleteBuffers(1, &b.id);
    return std::unexpected(*e);
  }
  return b;
}

std::expected<GLuint, std::string> compile_program(const char* define) {
  // The strings are joined in this order: the version directive has to come first, and the define
  // then selects which of the two programs the common source builds.
  const char* sources[] = {"#version 430 core\n", define, TRACE_SHADER_SOURCE};
  GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
  glShaderSource(shader, 3, sources, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  auto log_of = [](GLuint obj, bool program) {
    GLint len = 0;
    if (program)
      glGetProgramiv(obj, GL_INFO_LOG_LENGTH, &len);
    else
      glGetShaderiv(obj, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the terminator and may be 0; at least one byte is kept so the
    // string can be cut at its first null below.
    std::string log(static_cast<std::size_t>(std::max(len, 1)), '\0');
    if (program)
      glGetProgramInfoLog(obj, len, nullptr, log.data());
    else
      glGetShaderInfoLog(obj, len, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
  };
  if (!ok) {
    std::string log = log_of(shader, false);
    glDeleteShader(shader);
    return std::unexpected(log.empty() ? std::string("vextrel-trace : compilation refusee") : log);
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glLinkProgram(program);
  // Still attached, the shader is only flagged here and goes away with the program, so success and
  // link failure need no further clean-up of it.
  glDeleteShader(shader);
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::string log = log_of(program, true);
    glDeleteProgram(program);
    return std::unexpected(log.empty() ? std::string("vextrel-trace : edition des liens refusee") : log);
  }
  return program;
}

bool software_renderer(const std::string& name) { return egl::software_renderer(name); }

}  // namespace

GpuContext::~GpuContext() {
  if (headless) {
    // The last reference may be dropped on any thread, so the context is made current here before
    // its objects are deleted.
    Current cur(*this);
    if (trace_program) glDeleteProgram(trace_program);
    if (resolve_program) glDeleteProgram(resolve_program);
    if (sampler) glDeleteSamplers(1, &sampler);
  }
}

// Opens a 4.3 context, refuses unsuitable devices, then builds both programs and the sampler. The
// shared pointer is declared before the Current, so on an early return the lock is released first
// and the destructor can take it again to delete what was already built.
std::expected<SharedGpuContext, std::string> gpu_context(const GpuOptions& options) {
  auto opened = egl::open_headless_context(4, 3);
  if (!opened) return std::unexpected(opened.error());
  auto c = std::make_shared<GpuContext>();
  c->headless = std::move(*opened);
  Current cur(*c);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  c->adapter = renderer ? renderer : "OpenGL";
  if (!options.allow_software && software_renderer(c->adapter))
    return std::unexpected(std::string("adaptateur logiciel"));
  GLint blocks = 0, layers = 0, tex = 0, groups = 0;
  GLint64 block_size = 0;
  glGetIntegerv(GL_MAX_COMPUTE_SHADER_STORAGE_BLOCKS, &blocks);
  // bind_all uses seven storage blocks: nodes, triangles, shading, materials, lights, accumulation
  // and pixels.
  if (blocks < 7) return std::unexpected(std::string("trop peu de tampons de stockage"));
  glGetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &block_size);
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &layers);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
  glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, 0, &groups);
  c->largest = static_cast<std::uint64_t>(std::max<GLint64>(block_size, 0));
  // A budget of 0 makes upload_gpu_scene refuse scenes with map sets, while scenes without any
  // still load.
  c->layer_budget = tex < 1024 ? 0 : static_cast<std::uint32_t>(std::max(layers, 0));
  // At least 1, because resolve_gpu_band advances by a multiple of this and would loop forever on
  // 0.
  c->max_groups_x = static_cast<std::uint32_t>(std::max(groups, 1));
  auto trace = compile_program("#define TRACE_MAIN 1\n");
  if (!trace) return std::unexpected(trace.error());
  c->trace_program = *trace;
  auto resolve = compile_program("#define RESOLVE_MAIN 1\n");
  if (!resolve) return std::unexpected(resolve.error());
  c->resolve_program = *resolve;
  glGenSamplers(1, &c->sampler);
  // Repeat wrapping tiles a map when coordinates leave the 0 to 1 range.
  glSamplerParameteri(c->sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(c->sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glSamplerParameteri(c->sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(c->sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameterf(c->sampler, GL_TEXTURE_MIN_LOD, 0.0f);
  glSamplerParameterf(c->sampler, GL_TEXTURE_MAX_LOD, 32.0f);
  if (auto e = gl_failure(*c)) return std::unexpected(*e);
  return c;
}

SharedGpuContext shared_gpu_context() {
  static std::once_flag once;
  // Stays null when opening fails, so callers must test the result. A context lost later is still
  // returned, so its state has to be checked too.
  static SharedGpuContext cell;
  std::call_once(once, [] {
    // VEXTREL_GPU_SOFTWARE lets a software rasteriser stand in for a graphics card (the window tests
    // under Mesa compare the two engines).
    auto c = gpu_context(GpuOptions{.allow_software = std::getenv("VEXTREL_GPU_SOFTWARE") != nullptr});
    if (c) cell = *c;
  });
  return cell;
}

std::string gpu_adapter_name(const GpuContext& c) { return c.adapter; }
std::uint64_t gpu_largest_storage_buffer(const GpuContext& c) { return c.largest; }
bool gpu_lost(const GpuContext& c) { return c.lost.load(); }
// Does not take the GL lock, so it can be called while another thread is tracing; that thread's
// next completed wait then fails with this text.
void mark_gpu_lost(GpuContext& c, std::string text) { c.record(std::move(text)); }

class GpuScene {
 public:
  // Declared first and so destroyed last: the context outlives the GL objects deleted in the
  // destructor.
  SharedGpuContext context;
  Buffer nodes, triangles, shading, materials;
  GLuint texture = 0;
  Vec3 center;
  float wood_scale = 0, epsilon = 0, ground_height = 0, reach = 0;
  std::uint32_t triangle_count = 0;

  // Takes the context's lock, so the last reference to a scene must not be dropped by a thread
  // that already holds it.
  ~GpuScene() {
    Current cur(*context);
    GLuint ids[4] = {nodes.id, triangles.id, shading.id, materials.id};
    glDeleteBuffers(4, ids);
    if (texture) glDeleteTextures(1, &texture);
  }
};

// Packs the scene into float arrays before taking the lock, then uploads the maps and the four
// buffers. Anything created before a failure is already owned by the scene object, whose
// destructor deletes it.
std::expected<SharedGpuScene, std::string> upload_gpu_scene(const SharedGpuContext& ctx, const TraceScene& scene) {
  GpuContext& c = *ctx;
  if (auto e = check_gpu_lost(c)) return std::unexpected(*e);
  std::vector<float> nodes, tris, shades, mats;
  for (const BvhNode& n : scene.nodes) {
    float count, offset;
    // The four bytes are copied as they are, not converted, since a float cannot hold every
    // integer above 2^24. Each node takes 8 floats, with these two in the fourth slot of each
    // corner.
    std::memcpy(&count, &n.count, 4);
    std::memcpy(&offset, &n.offset, 4);
    nodes.insert(nodes.end(), {n.bmin.x, n.bmin.y, n.bmin.z, count, n.bmax.x, n.bmax.y, n.bmax.z, offset});
  }
  // Each vector is padded to four floats, the 16-byte alignment that GLSL storage layouts give a
  // vec3, so a triangle takes 48 bytes.
  for (const Triangle& t : scene.triangles)
    tris.insert(tris.end(), {t.v0.x, t.v0.y, t.v0.z, 0, t.e1.x, t.e1.y, t.e1.z, 0, t.e2.x, t.e2.y, t.e2.z, 0});
  for (const Shading& s : scene.shading) {
    float m;
    // The material's raw bits travel in the otherwise unused fourth slot of the first normal.
    std::memcpy(&m, &s.material, 4);
    shades.insert(shades.end(), {s.n0.x, s.n0.y, s.n0.z, m, s.n1.x, s.n1.y, s.n1.z, 0, s.n2.x, s.n2.y, s.n2.z, 0});
  }
  const std::size_t sets = scene.map_sets.size();
  for (const RenderMaterial& m : scene.materials) {
    // Glass and emissive finishes ignore their map, and an index beyond the scene's sets counts as
    // no map instead of reaching a missing layer.
    bool mapped = m.map_set && m.finish != Glass && m.finish != Emissive && *m.map_set < sets;
    // Shifted by one so that 0 can mean no map: set 2 is stored as 3.
    float map = mapped ? static_cast<float>(*m.map_set + 1) : 0.0f;
    mats.insert(mats.end(), {m.color.x, m.color.y, m.color.z, m.roughness, static_cast<float>(m.finish), m.emission, 0,
                             0, map, mapped ? m.pattern_size : 0.0f, 0, 0});
  }
  // Two layers per set: 10 sets need a budget of at least 20.
  if (sets > MAX_MAP_SETS || c.layer_budget < 2 * sets)
    return std::unexpected(fmt::format("{} matieres texturees, limite {}", sets, MAX_MAP_SETS));

  // Made before the context is taken: on a failure below, the scene's own clean-up takes it again.
  auto g = std::make_shared<GpuScene>();
  g->context = ctx;
  Current cur(c);
  glGenTextures(1, &g->texture);
  glBindTexture(GL_TEXTURE_2D_ARRAY, g->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // A single zero texel stands in when there are no sets, so a complete texture array can still be
  // bound for every dispatch.
  if (sets == 0) {
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_RGBA8, 1, 1, 1);
    const std::uint32_t zero = 0;
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &zero);
  } else {
    const GLsizei side = static_cast<GLsizei>(materials::MAP_SIDE);
    glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_RGBA8, side, side, static_cast<GLsizei>(2 * sets));
    for (std::size_t k = 0; k < sets; ++k) {
      const MapSet& m = *scene.map_sets[k];
      // Set k occupies layer 2k for its colour and 2k + 1 for its data: set 3 uses layers 6 and 7.
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(2 * k), side, side, 1, GL_RGBA,
                      GL_UNSIGNED_BYTE, m.color.data());
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(2 * k + 1), side, side, 1, GL_RGBA,
                      GL_UNSIGNED_BYTE, m.data.data());
    }
  }
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  if (auto e = gl_failure(c)) return std::unexpected(*e);
  auto make = [&](const char* label, const std::vector<float>& data, Buffer& out) -> std::optional<std::string> {
    auto b = create_storage_buffer(c, label, data.data(), data.size() * 4);
    if (!b) return b.error();
    // Stored in the scene at once, so if a later buffer fails this one is still deleted with the
    // scene.
    out = *b;
    return std::nullopt;
  };
  if (auto e = make("nodes", nodes, g->nodes)) return std::unexpected(*e);
  if (auto e = make("triangles", tris, g->triangles)) return std::unexpected(*e);
  if (auto e = make("shading", shades, g->shading)) return std::unexpected(*e);
  if (auto e = make("materials", mats, g->materials)) return std::unexpected(*e);
  g->center = (scene.bounds_min + scene.bounds_max) * 0.5f;
  g->wood_scale = scene.wood_scale;
  g->epsilon = scene.epsilon;
  // One epsilon under the lowest point of the bounds, so the ground does not coincide with faces
  // resting at that height.
  g->ground_height = scene.bounds_min.z - scene.epsilon;
  g->reach = scene_reach(scene);
  g->triangle_count = static_cast<std::uint32_t>(scene.triangles.size());
  if (auto e = check_gpu_lost(c)) return std::unexpected(*e);
  return SharedGpuScene(g);
}

// What one band keeps between passes. The context is declared before the scene, so the scene is
// destroyed first, after the destructor body has released the lock that the scene's own clean-up
// may need.
struct GpuBandRender::State {
  SharedGpuContext context;
  SharedGpuScene scene;
  float params[40] = {};
  Buffer params_buffer, accum, pixels, lights;
  std::uint32_t first_row = 0, rows = 0;
  std::uint32_t orthographic = 0, ground = 0, bounce_limit = 1, triangle_count = 0;
  std::uint32_t width = 1, height = 1;
  std::uint32_t passes = 0;
  std::uint32_t rows_per_dispatch = 8;

  ~State() {
    // Null only when opening failed before any buffer was created, so there is nothing to delete.
    if (!context) return;
    Current cur(*context);
    GLuint ids[4] = {params_buffer.id, accum.id, pixels.id, lights.id};
    glDeleteBuffers(4, ids);
  }
};

GpuBandRender::GpuBandRender(std::unique_ptr<State> state) : state_(std::move(state)) {}
GpuBandRender::GpuBandRender(GpuBandRender&&) noexcept = default;
GpuBandRender& GpuBandRender::operator=(GpuBandRender&&) noexcept = default;
GpuBandRender::~GpuBandRender() = default;
std::uint32_t GpuBandRender::passes() const { return state_->passes; }
std::uint32_t GpuBandRender::rows_per_dispatch() const { return state_->rows_per_dispatch; }

namespace {

// Rewrites the whole block before each dispatch, because the row or the offset changes. The passes
// value is the index of the pass when tracing, and the number of completed passes when resolving.
void write_params(GpuBandRender::State& s, std::uint32_t passes, std::uint32_t row, std::uint32_t resolve_offset = 0) {
  std::uint8_t block[PARAMS_BYTES];
  std::memcpy(block, s.params, 160);
  const std::uint32_t u[12] = {s.width, s.height, passes, row, s.orthographic, s.ground, s.bounce_limit,
                               s.triangle_count, s.first_row, s.rows, resolve_offset, 0};
  std::memcpy(block + 160, u, 48);
  glBindBuffer(GL_UNIFORM_BUFFER, s.params_buffer.id);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, PARAMS_BYTES, block);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

// Binding points belong to the context that all bands share, so everything is bound again for each
// dispatch. The numbers have to match the shader's declarations; uniform binding 0 is counted
// apart from the storage bindings.
void bind_all(GpuBandRender::State& s, GLuint program) {
  const GpuScene& g = *s.scene;
  glUseProgram(program);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, s.params_buffer.id);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, g.nodes.id);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, g.triangles.id);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 3, g.shading.id);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 4, g.materials.id);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 5, s.lights.id);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 6, s.accum.id);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 7, s.pixels.id);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, g.texture);
  glBindSampler(0, s.context->sampler);
}

// Copies the pixels into a temporary buffer meant for reading and maps that one. The byte count
// must not be 0, which glMapBufferRange rejects; bands have at least one pixel.
std::expected<std::vector<std::uint8_t>, std::string> read_back_buffer(GpuContext& c, const Buffer& source,
                                                                       std::uint64_t bytes) {
  GLuint readback = 0;
  glGenBuffers(1, &readback);
  glBindBuffer(GL_COPY_WRITE_BUFFER, readback);
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
  glBindBuffer(GL_COPY_READ_BUFFER, source.id);
  glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, static_cast<GLsizeiptr>(bytes));
  // Waiting here keeps the time limit: mapping straight away could block on the unfinished copy
  // for as long as the driver takes.
  auto waited = wait_for_gpu(c);
  if (!waited) {
    glDeleteBuffers(1, &readback);
    return std::unexpected(waited.error());
  }
  std::vector<std::uint8_t> out;
  const void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
  if (!mapped) {
    auto e = gl_failure(c);
    glDeleteBuffers(1, &readback);
    return std::unexpected(e ? *e : std::string("vextrel-readback : lecture impossible"));
  }
  out.assign(static_cast<const std::uint8_t*>(mapped), static_cast<const std::uint8_t*>(mapped) + bytes);
  GLboolean intact = glUnmapBuffer(GL_COPY_WRITE_BUFFER);
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  glDeleteBuffers(1, &readback);
  // A false unmap means the storage was corrupted while mapped, so the bytes already copied are
  // discarded.
  if (!intact) return std::unexpected(std::string("vextrel-readback : donnees perdues"));
  if (auto e = gl_failure(c)) return std::unexpected(*e);
  return out;
}

}  // namespace

// The scene must have been uploaded on this same context, since its buffer and texture ids mean
// nothing in another one.
std::expected<GpuBandRender, std::string> open_band_render(const SharedGpuContext& ctx, const SharedGpuScene& scene,
                                                           const TraceSettings& settings,
                                                           const RenderCamera& camera, std::uint64_t width,
                                                           std::uint64_t height, std::uint64_t first_row,
                                                           std::uint64_t rows) {
  GpuContext& c = *ctx;
  if (auto e = check_gpu_lost(c)) return std::unexpected(*e);
  width = std::max<std::uint64_t>(width, 1);
  height = std::max<std::uint64_t>(height, 1);
  // 0 rows becomes 1, and a count above the image height is cut to it.
  rows = rows == 0 ? 1 : std::min(rows, height);
  std::vector<float> lights;
  for (const TraceLight& l : settings.lights)
    lights.insert(lights.end(), {l.direction.x, l.direction.y, l.direction.z, l.cos_max, l.radiance.x, l.radiance.y,
                                 l.radiance.z, light_solid_angle(l)});
  // The accumulation takes 32 bytes per pixel: 1920 x 256 is 491,520 pixels, or 15,728,640 bytes.
  // It is the larger of the two pixel buffers, so checking it first covers both.
  const std::uint64_t pixels = width * rows;
  if (pixels * 32 > c.largest)
    return std::unexpected(fmt::format("image : {} octets, limite {}", pixels * 32, c.largest));

  // Created before the Current so that on an early return the lock is released first; the state's
  // destructor takes the same lock and would otherwise deadlock.
  auto s = std::make_unique<GpuBandRender::State>();
  Current cur(c);
  auto lb = create_storage_buffer(c, "lights", lights.data(), lights.size() * 4);
  if (!lb) return std::unexpected(lb.error());
  s->lights = *lb;
  s->context = ctx;
  s->scene = scene;
  // Starts at zero, in step with a pass count of 0, because each pass adds to what is there.
  auto accum = create_storage_buffer(c, "vextrel-accum", nullptr, pixels * 32, true);
  if (!accum) return std::unexpected(accum.error());
  s->accum = *accum;
  auto px = create_storage_buffer(c, "vextrel-pixels", nullptr, pixels * 4, true);
  if (!px) return std::unexpected(px.error());
  s->pixels = *px;
  glGenBuffers(1, &s->params_buffer.id);
  s->params_buffer.size = PARAMS_BYTES;
  glBindBuffer(GL_UNIFORM_BUFFER, s->params_buffer.id);
  glBufferData(GL_UNIFORM_BUFFER, PARAMS_BYTES, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  const GpuScene& g = *scene;
  // Built from the full image size and not the band's, so that separate bands of one image share
  // the same view and join up.
  TraceCamera cam = make_trace_camera(camera, width, height, g.reach);
  const bool mode_color = settings.background.mode == BackgroundMode::Color;
  // Ten rows of four floats, in the order of the uniform block. Points have 1 and directions 0 in
  // the fourth slot, and other rows use it for a scalar. Switched-off features are sent as zeros:
  // no background colour outside colour mode, no reflection without ground, no aperture for an
  // orthographic camera.
  const float p[40] = {
      cam.eye.x, cam.eye.y, cam.eye.z, 1,
      cam.target.x, cam.target.y, cam.target.z, 1,
      cam.forward.x, cam.forward.y, cam.forward.z, 0,
      cam.right.x, cam.right.y, cam.right.z, 0,
      cam.up.x, cam.up.y, cam.up.z, 0,
      g.center.x, g.center.y, g.center.z, g.wood_scale,
      mode_color ? settings.background.color.x : 0.0f, mode_color ? settings.background.color.y : 0.0f,
      mode_color ? settings.background.color.z : 0.0f, static_cast<float>(settings.background.mode),
      cam.tan_half_fov, cam.aspect, cam.focus_distance, cam.ortho_offset,
      g.epsilon, g.ground_height, settings.ground ? settings.reflection : 0.0f, settings.exposure,
      static_cast<float>(settings.environment_kind), settings.brightness, static_cast<float>(settings.lights.size()),
      cam.orthographic ? 0.0f : cam.aperture};
  std::memcpy(s->params, p, sizeof p);
  s->first_row = static_cast<std::uint32_t>(first_row);
  s->rows = static_cast<std::uint32_t>(rows);
  s->orthographic = camera.orthographic ? 1 : 0;
  s->ground = settings.ground ? 1 : 0;
  s->bounce_limit = std::max<std::uint32_t>(settings.bounce_limit, 1);
  s->triangle_count = g.triangle_count;
  s->width = static_cast<std::uint32_t>(width);
  s->height = static_cast<std::uint32_t>(height);
  s->rows_per_dispatch = width >= 8193 ? 8
                                       : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                             65536 / width, std::max<std::uint64_t>(rows, 8)));
  if (auto e = gl_failure(c)) return std::unexpected(*e);
  return GpuBandRender(std::move(s));
}

// Adds one sample per pixel in blocks of rows, waiting after each so that cancel is seen between
// blocks and the block height can follow the measured time. The lock is held for the whole pass,
// so other users of the context wait.
std::expected<bool, std::string> trace_gpu_pass(GpuBandRender& band, const std::atomic<bool>& cancel) {
  GpuBandRender::State& s = band.state();
  GpuContext& c = *s.context;
  Current cur(c);
  std::uint32_t row = s.first_row;
  const std::uint32_t end = s.first_row + s.rows;
  const std::uint32_t across = (s.width + 7) / 8;
  const std::uint32_t cap = std::max<std::uint32_t>(s.rows, 8);
  while (row < end && !cancel.load()) {
    const std::uint32_t h = std::min(end - row, s.rows_per_dispatch);
    write_params(s, s.passes, row);
    bind_all(s, c.trace_program);
    glDispatchCompute(across, (h + 7) / 8, 1);
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
    auto start = std::chrono::steady_clock::now();
    auto waited = wait_for_gpu(c);
    if (!waited) return std::unexpected(waited.error());
    double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Keeps a nearly instant block from producing a huge or infinite ratio; the clamp then limits
    // any change to half or double, so one odd timing cannot swing the size far.
    elapsed = std::max(elapsed, 0.5);
    double ratio = std::clamp(band.time_target_ms / elapsed, 0.5, 2.0);
    double next = std::floor(s.rows_per_dispatch * ratio);
    // Converting a double beyond the range of a 32-bit integer is undefined, so it is capped
    // first.
    std::uint32_t n = next >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(next);
    // Rounded down to whole groups of eight rows. With a 40 ms target, 48 rows taking 32 ms give a
    // ratio of 1.25, then 60, then 56.
    s.rows_per_dispatch = n < 8 ? 8 : std::min(n / 8 * 8, cap);
    row += h;
  }
  // Blocks finished before a cancel have already added their samples, yet the pass is not counted.
  // A cancel that arrives during the last block changes nothing: the pass is complete and counts.
  if (row < end) return false;
  ++s.passes;
  return true;
}

std::expected<std::vector<std::uint8_t>, std::string> resolve_gpu_band(GpuBandRender& band) {
  GpuBandRender::State& s = band.state();
  GpuContext& c = *s.context;
  Current cur(c);
  const std::uint64_t pixels = std::uint64_t{s.width} * s.rows;
  // Dispatches stay within the device's workgroup count along x.
  const std::uint64_t per_dispatch = std::uint64_t{c.max_groups_x} * 64;
  for (std::uint64_t offset = 0; offset < pixels; offset += per_dispatch) {
    const std::uint64_t count = std::min(per_dispatch, pixels - offset);
    write_params(s, s.passes, s.first_row, static_cast<std::uint32_t>(offset));
    bind_all(s, c.resolve_program);
    glDispatchCompute(static_cast<GLuint>((count + 63) / 64), 1, 1);
    // The storage bit makes the written pixels visible to later shaders, and the buffer update bit
    // to the buffer copy in read_back_buffer.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    auto waited = wait_for_gpu(c);
    if (!waited) return std::unexpected(waited.error());
  }
  return read_back_buffer(c, s.pixels, pixels * 4);
}

}  // namespace vx::raytrace
