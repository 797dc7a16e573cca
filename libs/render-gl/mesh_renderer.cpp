/*
 * Draws the viewport with OpenGL from buffers kept between frames, and sorts graphics devices into
 * classes. A frame takes two calls on the thread of the current context: `prepare` writes the
 * uniforms, rebuilds the lists whose mesh or edge colour changed and renders the Realistic image;
 * `paint` then draws into the bound framebuffer from what `prepare` left. Faces, edges and
 * silhouettes are cut into runs with bounding boxes, and a tree over those boxes lets a paint skip
 * what is off the view. The device functions at the end work from the context's strings and share
 * one atomic value.
 */
#include "render-gl/mesh_renderer.hpp"

// Must come before the GL header, which declares its functions for direct calls only when this is
// set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "render-gl/gl_program.hpp"
#include "render-gl/mesh_buffers.hpp"
#include "render-gl/realistic/realistic_frame.hpp"
#include "render-gl/shaders.hpp"
#include "render/run_boxes.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::render_gl {

namespace {

using render::DisplayMode;

// Holds the lowest class until `classify_context_gpu` has run. Relaxed access is enough, as no
// other data is published along with it.
std::atomic<std::uint8_t> gpu_class_value{1};

// Copied byte for byte into the uniform buffer, so the order of the members is part of the layout
// the shaders read. A matrix of 64 bytes and ten vectors of 16 make the 224 checked below.
struct Uniforms {
  std::array<float, 16> view_proj;
  std::array<float, 4> eye, base_color, light_dir, viewport_px, depth, fill, edge, clip, section, tone;
};
static_assert(sizeof(Uniforms) == 224);

// Same rule as for `Uniforms`: 64 + 3 x 16 = 112 bytes, in the order `prepare` fills them.
struct OverlayUniforms {
  std::array<float, 16> view_proj;
  std::array<float, 4> color, clip, hover;
};
static_assert(sizeof(OverlayUniforms) == 112);

constexpr GLuint kMainBinding = 0;
constexpr GLuint kOverlayBinding = 1;

// GLSL 330 has no binding layout: blocks are bound once the program is linked.
std::expected<GLuint, std::string> program(const char* label, std::initializer_list<const char*> vertex,
                                           std::initializer_list<const char*> fragment) {
  static constexpr NamedSlot kBlocks[] = {{"Uniforms", kMainBinding}, {"OverlayUniforms", kOverlayBinding}};
  return link_program(label, vertex, fragment, kBlocks);
}

// Leaves the new buffer bound to `target`, which the callers rely on: `attribute` reads the array
// buffer binding, and an index buffer is recorded in the vertex array bound at the time. Null data
// only reserves the space.
GLuint make_buffer(GLenum target, const void* data, std::size_t bytes) {
  GLuint b = 0;
  glGenBuffers(1, &b);
  glBindBuffer(target, b);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  return b;
}

// Records into the bound vertex array a pointer to the bound array buffer, so both must be bound
// first. `offset` is in bytes from the start of that buffer; a divisor of 1 moves on once per
// instance instead of once per vertex.
void attribute(GLuint location, GLint size, GLsizei stride, std::size_t offset, bool per_instance) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(location, per_instance ? 1 : 0);
}

// Consecutive triangles of a chunk with the box of their corners, so that a run off the view is not drawn.
struct FaceRun {
  std::uint32_t first = 0, count = 0;  // indices into the chunk's own
  std::array<float, 3> lo{}, hi{};
};

// Plain GL names without a destructor: a copy shares them, and only `release` deletes them.
// `first_index` places the chunk in the numbering of the whole mesh, which the selection ranges
// use.
struct GpuMeshChunk {
  GLuint vao = 0, vbo = 0, ibo = 0, faces = 0;
  std::uint32_t first_index = 0, index_count = 0;
  std::vector<FaceRun> runs;
  render::RunBoxTree<float> run_boxes;  // over `runs`, which a paint walks down to those in view
};

struct GpuInstanceChunk {
  GLuint vao = 0, buffer = 0;
  std::uint32_t count = 0;
  // The box of its segments' ends, so that a run off the view is not drawn.
  std::array<float, 3> lo{}, hi{};
};

// Needs the context current. Clearing the list with the deletion keeps dead names from being drawn
// or deleted again.
void release(std::vector<GpuMeshChunk>& chunks) {
  for (auto& c : chunks) {
    glDeleteVertexArrays(1, &c.vao);
    const GLuint buffers[3] = {c.vbo, c.ibo, c.faces};
    glDeleteBuffers(3, buffers);
  }
  chunks.clear();
}

void release(std::vector<GpuInstanceChunk>& chunks) {
  for (auto& c : chunks) {
    glDeleteVertexArrays(1, &c.vao);
    glDeleteBuffers(1, &c.buffer);
  }
  chunks.clear();
}

// The most segments in one run: a run off the view is left out whole, so that the lines drawn follow
// what is on screen (an assembly's edges are its components' in turn, each run a neighbourhood).
constexpr std::size_t kInstanceRun = 8192;

// The most triangles in one run of faces: an assembly's triangles are its components' in turn, so a run
// is a neighbourhood of them, left out whole off the view.
constexpr std::size_t kFaceRun = 4096;

std::vector<FaceRun> face_runs(const MeshChunkData& data, std::size_t most) {
  // Triangles become indices here, so a run never cuts a triangle. With `most` at 4096, 9000
  // triangles (27000 indices) give runs starting at 0, 12288 and 24576, the last of 2424 indices.
  most = 3 * std::clamp<std::size_t>(most, 1, kFaceRun);
  std::vector<FaceRun> out;
  for (std::size_t start = 0; start < data.indices.size(); start += most) {
    FaceRun run;
    run.first = static_cast<std::uint32_t>(start);
    run.count = static_cast<std::uint32_t>(std::min(most, data.indices.size() - start));
    // An inside-out box, so that the first corner sets both ends. A NaN coordinate fails both
    // comparisons and leaves the box as it was.
    run.lo = {INFINITY, INFINITY, INFINITY};
    run.hi = {-INFINITY, -INFINITY, -INFINITY};
    for (std::size_t i = start; i < start + run.count; ++i) {
      const std::array<float, 3>& p = data.vertices[data.indices[i]].position;
      for (int k = 0; k < 3; ++k) run.lo[k] = std::min(run.lo[k], p[k]), run.hi[k] = std::max(run.hi[k], p[k]);
    }
    out.push_back(run);
  }
  return out;
}

// Runs of at most `most` instances, one buffer and vertex array each.
template <class T>
std::vector<GpuInstanceChunk> upload_instances(const std::vector<T>& items, std::size_t most, bool silhouette) {
  std::vector<GpuInstanceChunk> out;
  // At least 1, or the loop below would never advance.
  most = std::clamp<std::size_t>(most, 1, kInstanceRun);
  for (std::size_t start = 0; start < items.size(); start += most) {
    const std::size_t n = std::min(most, items.size() - start);
    GpuInstanceChunk c;
    c.lo = {INFINITY, INFINITY, INFINITY};
    c.hi = {-INFINITY, -INFINITY, -INFINITY};
    // Both ends of each item go into the box; the width in pixels does not, which
    // `instance_run_off_view` makes up for with its widened sides.
    for (std::size_t i = start; i < start + n; ++i)
      for (const std::array<float, 3>& p : {items[i].a, items[i].b})
        for (int k = 0; k < 3; ++k) c.lo[k] = std::min(c.lo[k], p[k]), c.hi[k] = std::max(c.hi[k], p[k]);
    // The vertex array is bound before the buffer is filled and described, since the attribute
    // pointers are stored in it. Starting the buffer at this run's first item lets the draw call
    // begin at instance 0.
    glGenVertexArrays(1, &c.vao);
    glBindVertexArray(c.vao);
    c.buffer = make_buffer(GL_ARRAY_BUFFER, items.data() + start, n * sizeof(T));
    c.count = static_cast<std::uint32_t>(n);
    if (silhouette) {
      // Four vectors of 12 bytes: the two ends, then the two normals, at offsets 0, 12, 24 and 36.
      for (GLuint loc = 0; loc < 4; ++loc) attribute(loc, 3, sizeof(T), 12 * loc, true);
    } else {
      // The fields of `ThickSegment` in order; the fourth is the single float of the width.
      attribute(0, 3, sizeof(T), 0, true);
      attribute(1, 3, sizeof(T), 12, true);
      attribute(2, 3, sizeof(T), 24, true);
      attribute(3, 1, sizeof(T), 36, true);
    }
    out.push_back(c);
  }
  glBindVertexArray(0);
  return out;
}

}  // namespace

// Errs towards drawing: a box is refused only when one side has all eight corners beyond it, so
// one that merely passes near a corner of the view is kept. With an identity matrix, x from 1.2 to
// 2 is off the view, while x from 1.05 to 2 is kept because 1.05 lies within the widened 1.1.
bool instance_run_off_view(const std::array<float, 3>& lo, const std::array<float, 3>& hi,
                           const render::Matrix4f& m) {
  // Catches the inside-out box of an empty run; written as a negation so that a NaN bound counts
  // as empty too.
  if (!(lo[0] <= hi[0])) return true;  // no segment
  // Clip coordinates of the box's corners; the box is off the view when all of them lie beyond one side
  // of the view's volume, its sides widened by a tenth for the lines' width in pixels.
  constexpr float widen = 1.1f;
  std::array<int, 6> beyond{};
  for (int corner = 0; corner < 8; ++corner) {
    const float x = (corner & 1) ? hi[0] : lo[0], y = (corner & 2) ? hi[1] : lo[1], z = (corner & 4) ? hi[2] : lo[2];
    std::array<float, 4> c{};
    // The matrix is stored by columns: m[0..3] multiplies x, m[4..7] y, m[8..11] z, and m[12..15]
    // is the translation.
    for (std::size_t row = 0; row < 4; ++row) c[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    // Compared with w instead of divided by it, so a corner at w = 0 needs no special case.
    beyond[0] += c[0] < -widen * c[3];
    beyond[1] += c[0] > widen * c[3];
    beyond[2] += c[1] < -widen * c[3];
    beyond[3] += c[1] > widen * c[3];
    // Near and far, from -w to w as GL clips depth; these are not widened, as a line's width does
    // not push it in depth.
    beyond[4] += c[2] < -c[3];
    beyond[5] += c[2] > c[3];
  }
  // Counts are kept per side: four corners beyond the left and four beyond the right mean a box
  // across the view, not one outside it.
  return std::ranges::any_of(beyond, [](int n) { return n == 8; });
}

namespace {

// The hierarchy of the runs' boxes, for a paint to walk down to the runs in view.
template <class Run>
render::RunBoxTree<float> run_tree(const std::vector<Run>& runs) {
  // Boxes go in run order, so that the index handed to a draw callback names the same run in the
  // list.
  std::vector<render::RunBoxTree<float>::Box> boxes;
  boxes.reserve(runs.size());
  for (const Run& run : runs) boxes.push_back({run.lo, run.hi});
  return render::RunBoxTree<float>(boxes);
}

auto off_view(const render::Matrix4f& view_proj) {
  // Holds the matrix by reference: the predicate may not outlive it, and the draws use it up
  // within one call.
  return [&view_proj](const render::RunBoxTree<float>::Box& box) { return instance_run_off_view(box[0], box[1], view_proj); };
}

std::uint64_t edge_hash(const render::Rgba& c) {
  // Serves only to notice a change of colour. Bit patterns are mixed rather than values, so 0.0
  // and -0.0 count as different, which costs one needless rebuild at most.
  const std::uint64_t r = std::bit_cast<std::uint32_t>(c[0]), g = std::bit_cast<std::uint32_t>(c[1]),
                      b = std::bit_cast<std::uint32_t>(c[2]), a = std::bit_cast<std::uint32_t>(c[3]);
  const std::uint64_t x = (r << 22) ^ (g << 11) ^ b;
  return std::rotl(x, 11) ^ a;
}

// The view's rectangle in pixels of the screen, GL's origin at the bottom; none below a pixel.
struct PixelRect {
  GLint x, y;
  GLsizei w, h;
};
// `rect` holds left, top, right and bottom in points from the top left. On a 1000 x 800 screen at
// 2 pixels per point, {10, 20, 110, 220} gives edges 20, 40, 220 and 440, hence x 20, y 800 - 440
// = 360, width 200 and height 400.
std::optional<PixelRect> pixel_rect(const render::Rgba& rect, const ScreenInfo& s) {
  // Each edge is rounded by itself, not the size, so two views sharing an edge in points share it
  // in pixels, with no gap or overlap.
  const auto clamp_to = [](float v, std::uint32_t top) {
    return std::clamp(static_cast<long>(std::lround(v)), 0L, static_cast<long>(top));
  };
  const long left = clamp_to(rect[0] * s.pixels_per_point, s.width);
  const long top = clamp_to(rect[1] * s.pixels_per_point, s.height);
  const long right = clamp_to(rect[2] * s.pixels_per_point, s.width);
  const long bottom = clamp_to(rect[3] * s.pixels_per_point, s.height);
  if (right - left < 1 || bottom - top < 1) return std::nullopt;
  return PixelRect{static_cast<GLint>(left), static_cast<GLint>(static_cast<long>(s.height) - bottom),
                   static_cast<GLsizei>(right - left), static_cast<GLsizei>(bottom - top)};
}

}  // namespace

// Owns the GL objects of the renderer, so it must be destroyed with the context that made them
// current.
struct MeshRenderer::Impl {
  bool srgb = false;
  std::uint64_t limit = kBufferLimit;
  std::string adapter;
  GLuint shade = 0, line = 0, thick = 0, overlay = 0, fill = 0, silhouette = 0;
  GLint hovered_location = -1;
  GLuint uniforms = 0, overlay_uniforms = 0;
  GLuint grid_vao = 0, grid_buffer = 0, axes_vao = 0, axes_buffer = 0;
  std::uint32_t grid_count = 0, axes_count = 0;
  // Lists and box trees go together: a tree's answers are indices into its list, so they are
  // replaced or emptied in the same step.
  std::vector<GpuMeshChunk> mesh_chunks;
  std::vector<GpuInstanceChunk> edge_chunks, silhouette_chunks;
  render::RunBoxTree<float> edge_boxes, silhouette_boxes;
  std::uint64_t edge_color_hash = ~0ull;
  RendererStats stats;
  std::unique_ptr<RealisticRenderer> realistic;
  // Set once creation has failed, so that later frames do not try again.
  bool realistic_unavailable = false;
  bool realistic_series = false, realistic_restart = false;

  // Also runs when `create` gives up halfway: names still 0 are ignored by the deletes. The
  // Realistic renderer goes first, ahead of the vertex arrays and uniform buffer whose names it
  // was handed.
  ~Impl() {
    realistic.reset();
    release(mesh_chunks);
    release(edge_chunks);
    release(silhouette_chunks);
    for (GLuint p : {shade, line, thick, overlay, fill, silhouette})
      if (p) glDeleteProgram(p);
    const GLuint buffers[4] = {uniforms, overlay_uniforms, grid_buffer, axes_buffer};
    glDeleteBuffers(4, buffers);
    const GLuint arrays[2] = {grid_vao, axes_vao};
    glDeleteVertexArrays(2, arrays);
  }

  void rebuild_mesh(const tessellate::DisplayMesh& mesh) {
    // Old buffers go before new ones are made, so that two copies of a large mesh need not fit on
    // the device together.
    release(mesh_chunks);
    for (const MeshChunkData& data : build_mesh_chunks(mesh, limit)) {
      GpuMeshChunk c;
      glGenVertexArrays(1, &c.vao);
      glBindVertexArray(c.vao);
      c.vbo = make_buffer(GL_ARRAY_BUFFER, data.vertices.data(), data.vertices.size() * sizeof(MeshVertex));
      attribute(0, 3, sizeof(MeshVertex), 0, false);
      attribute(1, 3, sizeof(MeshVertex), 12, false);
      attribute(2, 4, sizeof(MeshVertex), 24, false);
      // The index buffer binding belongs to the vertex array, so it must be made while that is
      // bound and not undone before it is unbound.
      c.ibo = make_buffer(GL_ELEMENT_ARRAY_BUFFER, data.indices.data(), data.indices.size() * 4);
      // The face ids at location 3 for the Realistic passes; -1 reads as 0xFFFFFFFF.
      c.faces = make_buffer(GL_ARRAY_BUFFER, data.faces.data(), data.faces.size() * 4);
      // Binding the face buffer does not disturb locations 0 to 2, whose pointers already hold on
      // to the vertex buffer. The `I` form of the pointer call keeps the ids as integers; the
      // plain one would turn them into floats.
      glEnableVertexAttribArray(3);
      glVertexAttribIPointer(3, 1, GL_UNSIGNED_INT, 4, nullptr);
      glBindVertexArray(0);
      c.first_index = data.first_index;
      c.index_count = static_cast<std::uint32_t>(data.indices.size());
      // 120 bytes are three vertices of 40. The full 64 MiB gives 559240, which `face_runs` cuts
      // down to `kFaceRun`; only a small limit makes shorter runs.
      c.runs = face_runs(data, std::max<std::uint64_t>(limit / 120, 1));
      c.run_boxes = run_tree(c.runs);
      mesh_chunks.push_back(std::move(c));
    }
    ++stats.mesh_uploads;
  }

  // The colour is written into each instance, so a new edge colour needs this upload even when the
  // mesh is the same. Alpha is not carried over.
  void rebuild_edges(const tessellate::DisplayMesh& mesh, const render::Rgba& color) {
    release(edge_chunks);
    // A segment takes 40 bytes and a silhouette edge 48, hence the different divisors;
    // `upload_instances` caps both at `kInstanceRun`.
    edge_chunks = upload_instances(edge_instances(mesh, {color[0], color[1], color[2]}),
                                   std::max<std::uint64_t>(limit / 40, 1), false);
    edge_boxes = run_tree(edge_chunks);
    ++stats.edge_uploads;
  }

  void rebuild_silhouettes(const tessellate::DisplayMesh& mesh) {
    release(silhouette_chunks);
    silhouette_chunks = upload_instances(silhouette_instances(mesh), std::max<std::uint64_t>(limit / 48, 1), true);
    silhouette_boxes = run_tree(silhouette_chunks);
  }

  // The runs in view, those that follow each other in one call.
  void draw_solid(GLuint program_id, const render::Matrix4f& view_proj) {
    glUseProgram(program_id);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The depth written here is what hides the lines drawn afterwards, and a line pass may have
    // left the mask off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (const auto& c : mesh_chunks) {
      // Bound only at the first real draw, so a chunk wholly off the view costs no change of
      // state.
      bool bound = false;
      std::uint32_t first = 0, count = 0;
      const auto flush = [&] {
        if (count == 0) return;
        if (!bound) glBindVertexArray(c.vao), bound = true;
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(first) * 4));
        count = 0;
      };
      stats.run_boxes_tested += c.run_boxes.each_in_view(off_view(view_proj), [&](std::size_t i) {
        const FaceRun& run = c.runs[i];
        // Runs {0, 12288} and {12288, 12288} join into one call of 24576 indices. If the next run
        // in view starts at 36864, the gap forces the pending call out first.
        if (count != 0 && first + count != run.first) flush();
        if (count == 0) first = run.first;
        count += run.count;
        ++stats.face_runs_drawn;
      });
      // The last joined runs are still pending when the walk ends.
      flush();
    }
  }

  // Ranges are half-open and count indices over the whole mesh, so each is cut to the part every
  // chunk holds. Range 300 to 900 against a chunk starting at 600 with 3000 indices draws 600 to
  // 900: 300 indices from byte 0 of its buffer. Empty ranges and chunks outside the range fall out
  // at `hi <= lo`.
  void draw_overlays(const std::vector<render::IndexRange>& ranges, int instance) const {
    for (const auto& r : ranges)
      for (const auto& c : mesh_chunks) {
        const std::uint32_t lo = std::max(r.start, c.first_index);
        const std::uint32_t hi = std::min(r.end, c.first_index + c.index_count);
        if (hi <= lo) continue;
        glUseProgram(overlay);
        // 0 for the selected ranges, 1 for the hovered ones, as `paint` passes them.
        glUniform1i(hovered_location, instance);
        glBindVertexArray(c.vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(hi - lo), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(lo - c.first_index) * 4));
      }
  }

  void draw_instances(GLuint program_id, const std::vector<GpuInstanceChunk>& chunks,
                      const render::RunBoxTree<float>& boxes, const render::Matrix4f& view_proj) {
    // Depth and blend state are the caller's to set.
    glUseProgram(program_id);
    stats.run_boxes_tested += boxes.each_in_view(off_view(view_proj), [&](std::size_t i) {
      const GpuInstanceChunk& c = chunks[i];
      glBindVertexArray(c.vao);
      // Two triangles per instance. All attributes advance per instance, so only gl_VertexID tells
      // the six vertices apart.
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(c.count));
      ++stats.instance_chunks_drawn;
    });
  }
};

MeshRenderer::MeshRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here and not in the header because deleting `Impl` needs its full definition.
MeshRenderer::~MeshRenderer() = default;

// Needs the context current. On an error the half-filled `Impl` is destroyed on return, which
// frees the programs and buffers made so far.
std::expected<std::unique_ptr<MeshRenderer>, std::string> MeshRenderer::create(bool srgb_target,
                                                                                std::uint64_t limit) {
  auto impl = std::make_unique<Impl>();
  impl->srgb = srgb_target;
  // A caller may lower the limit, for smaller chunks, but not raise it.
  impl->limit = std::min(limit, kBufferLimit);
  // A null string leaves the adapter name empty.
  if (const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) impl->adapter = r;
  using namespace shaders;
  struct Build {
    GLuint* slot;
    const char* label;
    std::initializer_list<const char*> vs, fs;
  };
  const Build builds[] = {
      {&impl->shade, "vextrel_shade_pipeline", {kUniforms, kMeshVertex}, {kUniforms, kMeshShaded}},
      {&impl->line, "vextrel_line_pipeline", {kUniforms, kLineVertex}, {kUniforms, kLineFragment}},
      {&impl->thick, "vextrel_thick_pipeline", {kUniforms, kThickVertex}, {kUniforms, kThickFragment}},
      {&impl->overlay, "vextrel_overlay_pipeline", {kOverlayUniforms, kOverlayVertex},
       {kOverlayUniforms, kOverlayFragment}},
      {&impl->fill, "vextrel_fill_pipeline", {kUniforms, kMeshVertex}, {kUniforms, kMeshFill}},
      {&impl->silhouette, "vextrel_silhouette_pipeline", {kUniforms, kSilhouetteVertex},
       {kUniforms, kSilhouetteFragment}},
  };
  // Each program is stored as soon as it links, so that the destructor finds it if a later one
  // fails.
  for (const Build& b : builds) {
    auto p = program(b.label, b.vs, b.fs);
    if (!p) return std::unexpected(p.error());
    *b.slot = *p;
  }
  impl->hovered_location = glGetUniformLocation(impl->overlay, "hovered");
  // Only sized here; `prepare` fills both with glBufferSubData, which cannot grow them.
  impl->uniforms = make_buffer(GL_UNIFORM_BUFFER, nullptr, sizeof(Uniforms));
  impl->overlay_uniforms = make_buffer(GL_UNIFORM_BUFFER, nullptr, sizeof(OverlayUniforms));
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  const auto grid = grid_vertices();
  glGenVertexArrays(1, &impl->grid_vao);
  glBindVertexArray(impl->grid_vao);
  impl->grid_buffer = make_buffer(GL_ARRAY_BUFFER, grid.data(), grid.size() * sizeof(grid[0]));
  // Six floats per vertex: position at 0, colour at 12, 24 bytes in all.
  attribute(0, 3, 24, 0, false);
  attribute(1, 3, 24, 12, false);
  impl->grid_count = static_cast<std::uint32_t>(grid.size());
  const auto axes = axes_instances();
  glGenVertexArrays(1, &impl->axes_vao);
  glBindVertexArray(impl->axes_vao);
  impl->axes_buffer = make_buffer(GL_ARRAY_BUFFER, axes.data(), axes.size() * sizeof(ThickSegment));
  // Same layout as the edge instances, so that the thick-line program draws both.
  attribute(0, 3, 40, 0, true);
  attribute(1, 3, 40, 12, true);
  attribute(2, 3, 40, 24, true);
  attribute(3, 1, 40, 36, true);
  impl->axes_count = static_cast<std::uint32_t>(axes.size());
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Buffer and array calls return no status, so one read at the end turns a failure such as lack
  // of memory into an error.
  if (GLenum e = glGetError(); e != GL_NO_ERROR)
    return std::unexpected(fmt::format("vextrel_renderer : erreur OpenGL 0x{:04x}", e));
  return std::unique_ptr<MeshRenderer>(new MeshRenderer(std::move(impl)));
}

// Must run before `paint` with the same data: the uniform buffers and lists that `paint` draws
// from are written here.
void MeshRenderer::prepare(const render::ViewportDrawData& d, const ScreenInfo& screen) {
  Impl& r = *impl_;
  Uniforms u{};
  u.view_proj = d.view_proj;
  u.eye = d.eye;
  u.base_color = d.base_color;
  u.light_dir = d.light_dir;
  u.viewport_px = {d.viewport_px[0], d.viewport_px[1], 0, 0};
  u.depth = {d.line_depth_offset, 2.0f, 0, 0};
  u.fill = d.fill_color;
  u.edge = d.edge_color;
  u.clip = d.clip_plane;
  u.section = d.section_color;
  // The exposure is in powers of two: 0, also used without a look, gives a factor of 1, and 1
  // gives 2. The clamp keeps the factor between 2^-20 and 2^20.
  const float exposure = d.look ? std::clamp(d.look->exposure, -20.0f, 20.0f) : 0.0f;
  u.tone = {std::exp2(exposure), r.srgb ? 0.0f : 1.0f, 0, 0};
  glBindBuffer(GL_UNIFORM_BUFFER, r.uniforms);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof u, &u);
  OverlayUniforms o{d.view_proj, d.overlay_color, d.clip_plane, d.hover_color};
  glBindBuffer(GL_UNIFORM_BUFFER, r.overlay_uniforms);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof o, &o);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  const std::uint64_t h = edge_hash(d.edge_color);
  // The generation number alone tells a new mesh, not the pointer: a mesh that was edited, or set
  // again after none, must come with a different number to be uploaded.
  if (d.mesh && d.mesh_generation != r.stats.mesh_generation) {
    r.rebuild_mesh(*d.mesh);
    r.rebuild_edges(*d.mesh, d.edge_color);
    r.rebuild_silhouettes(*d.mesh);
    r.stats.mesh_generation = d.mesh_generation;
    r.edge_color_hash = h;
  } else if (d.mesh && h != r.edge_color_hash) {
    // Only the edge instances carry this colour; faces and silhouettes stay as uploaded.
    r.rebuild_edges(*d.mesh, d.edge_color);
    r.edge_color_hash = h;
  } else if (!d.mesh) {
    // The trees are emptied with their lists, or a walk would return indices into nothing.
    release(r.mesh_chunks);
    release(r.edge_chunks);
    release(r.silhouette_chunks);
    r.edge_boxes = {};
    r.silhouette_boxes = {};
    r.stats.mesh_generation = d.mesh_generation;
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  r.stats.mesh_chunks = r.mesh_chunks.size();
  r.stats.edge_chunks = r.edge_chunks.size();
  r.stats.silhouette_chunks = r.silhouette_chunks.size();

  // Comes after the rebuild, as the frame below is given the current vertex arrays. Returning here
  // leaves a Realistic view to `paint`, which falls back to shaded drawing when there is no
  // Realistic renderer.
  if (d.display_mode != DisplayMode::Realistic || !d.show_model || !d.mesh || r.realistic_unavailable) return;
  // The same rounding as in `paint`, so the image has exactly the size of the rectangle it is
  // later put into.
  const auto px = pixel_rect(d.viewport_rect, screen);
  if (!px) return;
  if (!r.realistic) {
    r.realistic = RealisticRenderer::create();
    r.realistic_unavailable = !r.realistic;
    if (!r.realistic) return;
  }
  RealisticFrameInput in;
  in.data = &d;
  in.uniforms = r.uniforms;
  in.width = static_cast<std::uint32_t>(px->w);
  in.height = static_cast<std::uint32_t>(px->h);
  in.series = r.realistic_series;
  in.restart = r.realistic_restart;
  // Whole chunks, without the run boxes: nothing is left out here for being off the view.
  for (const auto& c : r.mesh_chunks) in.chunks.push_back({c.vao, c.index_count});
  r.realistic->frame(in);
}

// Kept until the next call and read by `prepare`, so it has to be set before the frame it
// concerns.
void MeshRenderer::set_realistic_series(bool series, bool restart) {
  impl_->realistic_series = series;
  impl_->realistic_restart = restart;
}

// Neither colour nor depth is cleared here; the caller does that on the framebuffer it has bound.
void MeshRenderer::paint(const render::ViewportDrawData& d, const ScreenInfo& screen) {
  Impl& r = *impl_;
  // The counters cover one paint and are zeroed before the early return, so a view without pixels
  // reports none.
  r.stats.instance_chunks_drawn = 0;
  r.stats.face_runs_drawn = 0;
  r.stats.run_boxes_tested = 0;
  const auto px = pixel_rect(d.viewport_rect, screen);
  if (!px) return;
  // State is set rather than assumed, because other code may draw on the same context.
  glViewport(px->x, px->y, px->w, px->h);
  glDepthRange(0.0, 1.0);
  glBindBufferBase(GL_UNIFORM_BUFFER, kMainBinding, r.uniforms);
  glBindBufferBase(GL_UNIFORM_BUFFER, kOverlayBinding, r.overlay_uniforms);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);

  // Without the Realistic mode on this device a Realistic view draws what Shaded draws. With it, the
  // finished image goes in first and writes its depth for the grid, axes and overlays.
  const bool realistic = d.display_mode == DisplayMode::Realistic && r.realistic;
  const DisplayMode mode = d.display_mode == DisplayMode::Realistic && !realistic ? DisplayMode::Shaded : d.display_mode;
  if (realistic && d.show_model && d.mesh) {
    r.realistic->composite(r.uniforms, px->x, px->y, px->w, px->h);
    // Bound again so that the passes below read these uniforms whatever `composite` left at this
    // binding point.
    glBindBufferBase(GL_UNIFORM_BUFFER, kMainBinding, r.uniforms);
  }
  const auto lines_state = [] {
    // Lines are tested but write no depth, so the grid and axes cannot hide the model drawn after
    // them. LEQUAL lets through a line at the same depth as the face beneath.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
  };
  if (d.show_grid) {
    lines_state();
    glUseProgram(r.line);
    glBindVertexArray(r.grid_vao);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(r.grid_count));
  }
  if (d.show_axes) {
    lines_state();
    glUseProgram(r.thick);
    glBindVertexArray(r.axes_vao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(r.axes_count));
  }
  if (d.show_model && d.mesh) {
    // Wireframe draws no faces, so its edges meet no depth from the model and show through it.
    if (mode == DisplayMode::Shaded || mode == DisplayMode::ShadedEdges) r.draw_solid(r.shade, d.view_proj);
    else if (mode == DisplayMode::HiddenLine) r.draw_solid(r.fill, d.view_proj);

    lines_state();
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.25 over
    // 1 gives 0.25 + 0.75 = 1, where the colour factors would give 0.8125.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Overlays redraw triangles already in the depth buffer; the negative offset pulls them
    // towards the eye, so that rounding does not make them flicker against their own surface.
    glPolygonOffset(-2.0f, -4.0f);
    // Hovered goes second, so its tint lies over the selected one where both cover a face.
    r.draw_overlays(d.selected_ranges, 0);
    r.draw_overlays(d.hovered_ranges, 1);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);

    lines_state();
    // Edges and silhouettes come after the overlays, so that a tint does not cover them.
    if (mode == DisplayMode::ShadedEdges || mode == DisplayMode::Wireframe || mode == DisplayMode::HiddenLine)
      r.draw_instances(r.thick, r.edge_chunks, r.edge_boxes, d.view_proj);
    if (mode == DisplayMode::ShadedEdges || mode == DisplayMode::HiddenLine)
      r.draw_instances(r.silhouette, r.silhouette_chunks, r.silhouette_boxes, d.view_proj);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  // With the mask left off, the next clear of the depth buffer would do nothing.
  glDepthMask(GL_TRUE);
}

// Null until a Realistic view has been prepared with success; the renderer stays owned by this
// object.
RealisticRenderer* MeshRenderer::realistic() { return impl_->realistic.get(); }
const RendererStats& MeshRenderer::stats() const { return impl_->stats; }
const std::string& MeshRenderer::adapter() const { return impl_->adapter; }

// Searches both strings for known words in lower case, and the order decides. Software and virtual
// devices come first, since their strings may also name the real hardware; the longer names of
// discrete cards come before the bare brand words, which those same strings contain. Empty or
// unknown strings give `Other`.
GpuDeviceType gpu_device_type(const std::string& renderer, const std::string& vendor) {
  std::string r = renderer + " " + vendor;
  // Taken as unsigned char because tolower is undefined for negative values.
  std::ranges::transform(r, r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto has = [&](std::initializer_list<const char*> words) {
    return std::ranges::any_of(words, [&](const char* w) { return r.find(w) != std::string::npos; });
  };
  if (has({"llvmpipe", "softpipe", "lavapipe", "swrast", "microsoft basic"})) return GpuDeviceType::Cpu;
  if (has({"virgl", "svga3d"})) return GpuDeviceType::VirtualGpu;
  // GL names the card, not its kind: the known discrete lines first, then the cards built into a processor.
  if (has({"nvidia", "geforce", "quadro", "intel(r) arc", "intel arc", "radeon rx", "radeon pro", "firepro",
           "radeon r9", "radeon r7", "radeon hd"}))
    return GpuDeviceType::DiscreteGpu;
  if (has({"intel", "radeon", "mali", "adreno", "powervr", "apple", "videocore"}))
    return GpuDeviceType::IntegratedGpu;
  return GpuDeviceType::Other;
}

// A higher number is a stronger kind; software, virtual and unknown devices share 1.
std::uint8_t classify_gpu(const std::string& renderer, const std::string& vendor) {
  switch (gpu_device_type(renderer, vendor)) {
    case GpuDeviceType::DiscreteGpu: return 3;
    case GpuDeviceType::IntegratedGpu: return 2;
    default: return 1;
  }
}

namespace {

// As the GPU layers print the kind.
std::string_view device_type_name(GpuDeviceType type) {
  switch (type) {
    case GpuDeviceType::IntegratedGpu: return "IntegratedGpu";
    case GpuDeviceType::DiscreteGpu: return "DiscreteGpu";
    case GpuDeviceType::VirtualGpu: return "VirtualGpu";
    case GpuDeviceType::Cpu: return "Cpu";
    case GpuDeviceType::Other: break;
  }
  return "Other";
}

}  // namespace

// Renderer "R", vendor "V" and version "3.3", matching no known word, give "R (Other, Gl), pilote
// V 3.3".
std::string adapter_description(const GpuAdapter& adapter) {
  return fmt::format("{} ({}, Gl), pilote {} {}", adapter.renderer,
                     device_type_name(gpu_device_type(adapter.renderer, adapter.vendor)), adapter.vendor,
                     adapter.version);
}

// May be called from any thread, with or without a context.
std::uint8_t gpu_class() { return gpu_class_value.load(std::memory_order_relaxed); }

// Needs the context current. Strings that come back null are read as empty, which gives class 1;
// the last context classified sets the value for the whole process.
GpuAdapter classify_context_gpu() {
  const auto text = [](GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "");
  };
  GpuAdapter adapter{text(GL_RENDERER), text(GL_VENDOR), text(GL_VERSION)};
  gpu_class_value.store(classify_gpu(adapter.renderer, adapter.vendor), std::memory_order_relaxed);
  return adapter;
}

}  // namespace vx::render_gl
