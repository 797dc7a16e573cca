// Viewport drawing speed on OpenGL: our renderer's Shaded frame and offscreen image beside the bare GL
// calls that draw the same triangles with the same lighting, in alternated pairs (bench/paired.hpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gl_fixture.hpp"
#include "paired.hpp"
#include "render-gl/headless.hpp"
#include "render-gl/mesh_buffers.hpp"
#include "render-gl/mesh_renderer.hpp"
#include "render/draw_data.hpp"
#include "render/offscreen.hpp"
#include "tessellate/display_mesh.hpp"

namespace {

using vx::render_gl::MeshVertex;

// A bumpy sphere of about a million triangles with smooth normals.
std::shared_ptr<const vx::tessellate::DisplayMesh> million_triangles() {
  // The static keeps one mesh for the whole run, so calls made inside timed code only copy a
  // shared pointer.
  static const auto mesh = vx::bench::bumpy_sphere_mesh(500, 1000);
  return mesh;
}

// Can be null where no headless context could be made, so callers test it before make_current.
std::shared_ptr<vx::egl::HeadlessContext> context() { return vx::bench::gl_context(); }

GLuint shader(GLenum kind, const char* text) {
  const GLuint s = glCreateShader(kind);
  // The null length array tells GL that the text ends at its terminating zero.
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  return s;
}

// The bare side: one program with the shaded lighting; the mesh's own vertex and index buffers.
struct Bare {
  // Zero means no object yet. The program lives as long as the run, while the buffers are made and
  // deleted separately so that RenderToImage can count them in each image.
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  // Makes GL objects, so a context must be current when a Bare is constructed.
  Bare() {
    // The matrix gives depths from 0 to w, while GL clips from -w to w, hence 2z - w: with w = 2,
    // a z of 0 becomes -2, 1 becomes 0 and 2 stays 2.
    const char* vs = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
uniform mat4 view_proj;
out vec3 v_normal;
out vec3 v_world;
void main() { v_normal = normal; v_world = pos; vec4 c = view_proj * vec4(pos, 1.0); gl_Position = vec4(c.xy, 2.0 * c.z - c.w, c.w); }
)";
    // Normals are flipped on back faces so that both sides of a triangle are lit. A surface facing
    // the light gets base times 1.06, plus up to 0.25 of highlight. Writing gl_FragDepth leaves
    // the depth value as it was, but generally makes the driver run the shader before the depth
    // test.
    const char* fs = R"(#version 330 core
in vec3 v_normal;
in vec3 v_world;
uniform vec3 eye;
uniform vec3 light;
uniform vec3 base;
out vec4 frag;
void main() {
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  vec3 l = normalize(light);
  vec3 h = normalize(l + normalize(eye - v_world));
  float s = pow(max(dot(n, h), 0.0), 48.0) * 0.25;
  frag = vec4(base * (0.34 + 0.72 * max(dot(n, l), 0.0)) + vec3(s), 1.0);
  gl_FragDepth = gl_FragCoord.z;
}
)";
    program = glCreateProgram();
    glAttachShader(program, shader(GL_VERTEX_SHADER, vs));
    glAttachShader(program, shader(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(program);
  }
  // Only makes the names; upload has to follow before draw has anything to show.
  void create_buffers() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
  }
  // Needs the context that made the buffers to be current.
  void delete_buffers() {
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
  }
  void upload(const vx::tessellate::DisplayMesh& m) {
    std::vector<MeshVertex> vertices(m.positions.size());
    // Needs one normal for each position, since both are read by the same index. The remaining
    // member of the vertex is left at its zero value.
    for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i] = {m.positions[i], m.normals[i], {}};
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    // The normal starts 12 bytes in, after three 4-byte floats of position. The stride is the
    // whole MeshVertex, so members after the normal are skipped.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(12));
    // The vertex array records this binding, so it must be made while vao is bound; draw then
    // binds only vao.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.triangles.size() * 4), m.triangles.data(), GL_STATIC_DRAW);
    // The mesh holds a flat list of 4-byte indices, three to a triangle, and glDrawElements counts
    // indices, not triangles.
    count = GLsizei(m.triangles.size());
    glBindVertexArray(0);
  }
  // Sets viewport, depth test and program on each call rather than relying on what is left over,
  // because in ShadedFrame the renderer draws on the same context in between.
  void draw(const vx::render::ViewportDrawData& d, int w, int h, std::array<float, 4> clear = {}) const {
    glViewport(0, 0, w, h);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "view_proj"), 1, GL_FALSE, d.view_proj.data());
    glUniform3f(glGetUniformLocation(program, "eye"), d.eye[0], d.eye[1], d.eye[2]);
    glUniform3f(glGetUniformLocation(program, "light"), d.light_dir[0], d.light_dir[1], d.light_dir[2]);
    glUniform3f(glGetUniformLocation(program, "base"), d.base_color[0], d.base_color[1], d.base_color[2]);
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
  }
};

// The bound framebuffer's pixels, rows from the bottom.
std::vector<std::uint8_t> read_frame(int w, int h) {
  std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
  // Rows are packed without padding, as the buffer's size assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Both sides drew the same picture: the sphere lit at the centre, and at most one pixel in a thousand
// apart by more than 2 levels in any channel (rasterisers may split a tie differently). `b_from_bottom`:
// b's rows run from the bottom, a's from the top. The fault, or nothing.
std::optional<std::string> same_picture(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                        bool b_from_bottom, int w, int h, std::array<std::uint8_t, 4> background) {
  // Checked first because the loops below index both images by w and h. It also catches an image
  // that was never filled.
  if (a.size() != std::size_t(w) * std::size_t(h) * 4 || b.size() != a.size()) return "an image of the wrong size";
  const auto at = [&](int x, int y) { return (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4; };
  const std::size_t centre = at(w / 2, h / 2);
  // Two blank pictures would match each other, so the centre must be opaque and differ from the
  // background in red, green or blue.
  if (a[centre + 3] != 255 || std::equal(background.begin(), background.begin() + 3, a.begin() + long(centre)))
    return "no model at the centre";
  std::size_t apart = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // With h = 768 and b stored from the bottom, a's row 0 is compared with b's row 767.
      const std::size_t i = at(x, y), j = at(x, b_from_bottom ? h - 1 - y : y);
      for (int c = 0; c < 4; ++c)
        if (std::abs(int(a[i + std::size_t(c)]) - int(b[j + std::size_t(c)])) > 2) {
          ++apart;
          // A pixel counts once, however many of its channels differ.
          break;
        }
    }
  // Multiplying avoids rounding: of 1280 x 800 = 1,024,000 pixels, 1024 may differ and 1025 may
  // not.
  if (apart * 1000 > std::size_t(w) * std::size_t(h)) return std::to_string(apart) + " pixels differ";
  return std::nullopt;
}

using Target = vx::bench::GlTarget;

vx::render::Viewport shaded_view() {
  vx::render::Viewport v = vx::render::new_viewport();
  vx::render::set_scene_mesh_fitted(v, million_triangles());
  v.display_mode = vx::render::DisplayMode::Shaded;
  // The bare side draws only the mesh, so a grid or axes would make the pictures differ.
  v.show_grid = v.show_axes = false;
  return v;
}

void ShadedFrame(benchmark::State& state) {
  if (!context() || !context()->make_current()) {
    state.SkipWithError("no headless OpenGL context");
    return;
  }
  constexpr int W = 1280, H = 800;
  auto made = vx::render_gl::MeshRenderer::create(false);
  if (!made) {
    state.SkipWithError(made.error().c_str());
    return;
  }
  auto& renderer = **made;
  vx::render::Viewport view = shaded_view();
  // Built once and used by both sides, so preparing the draw data is not part of either time.
  const auto data = vx::render::build_draw_data(view, {0, 0, float(W), float(H)}, 1.0f, view.camera,
                                                vx::render::paper_view_colours());
  Bare bare;
  bare.create_buffers();
  bare.upload(*million_triangles());
  const Target target(W, H);
  const vx::render_gl::ScreenInfo screen{W, H, 1.0f};
  const auto ours = [&] {
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer.prepare(data, screen);
    renderer.paint(data, screen);
    // GL may return before drawing is done; waiting here makes the measured time include the
    // drawing.
    glFinish();
  };
  const auto plain = [&] {
    bare.draw(data, W, H);
    glFinish();
  };
  // The first frame uploads; later frames only write their uniforms. Both pictures are compared first.
  ours();
  const auto ours_picture = read_frame(W, H);
  plain();
  // Both pictures come from glReadPixels, so their rows run the same way and no flip is needed.
  // The background is the zero colour both sides clear to.
  if (const auto fault = same_picture(ours_picture, read_frame(W, H), false, W, H, {0, 0, 0, 0})) {
    context()->release();
    state.SkipWithError(fault->c_str());
    return;
  }
  vx::bench::alternate(state, ours, plain);
  context()->release();
}
BENCHMARK(ShadedFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

void RenderToImage(benchmark::State& state) {
  auto renderer = vx::render_gl::open_headless_renderer();
  if (!renderer || !context() || !context()->make_current()) {
    state.SkipWithError("no headless OpenGL context");
    return;
  }
  constexpr int W = 1024, H = 768;
  vx::render::Viewport view = shaded_view();
  const auto colours = vx::render::paper_view_colours();
  const auto bg = vx::render::view_background(colours);
  // Bytes become GL's 0 to 1 range, 51 giving 0.2. Alpha is 1 because same_picture compares that
  // channel too.
  const std::array<float, 4> clear{bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, 1.0f};
  // The programs exist on both sides before the first image: ours are made with the renderer.
  Bare bare;
  // Released once the bare program exists; from here plain takes the context for each image and
  // gives it back.
  context()->release();
  std::vector<std::uint8_t> ours_picture, plain_picture;
  const auto ours = [&] {
    // A fresh mesh generation each time, as a new scene is: the upload is part of the image.
    vx::render::set_scene_mesh(view, million_triangles());
    auto image = vx::render::render_to_image(**renderer, view, view.camera, W, H, colours);
    // If the first image fails, the picture stays empty and same_picture reports the wrong size.
    if (image) ours_picture = std::move(*image);
  };
  const auto plain = [&] {
    context()->make_current();
    {
      // The inner block ends the target's life while the context is still current, before the
      // release below.
      const Target target(W, H);
      bare.create_buffers();
      bare.upload(*million_triangles());
      // Built anew in each image, unlike in ShadedFrame, because render_to_image is given the
      // viewport and not ready draw data.
      const auto data = vx::render::build_draw_data(view, {0, 0, float(W), float(H)}, 1.0f, view.camera, colours);
      bare.draw(data, W, H, clear);
      // Reading the pixels back waits for the drawing, so no glFinish is needed, and the copy to
      // memory counts as part of the image.
      plain_picture = read_frame(W, H);
      bare.delete_buffers();
    }
    context()->release();
  };
  ours();
  plain();
  // The renderer's image starts at the top row and the one read from GL at the bottom, hence the
  // flip.
  if (const auto fault = same_picture(ours_picture, plain_picture, true, W, H, bg)) {
    state.SkipWithError(fault->c_str());
    return;
  }
  vx::bench::alternate(state, ours, plain);
}
BENCHMARK(RenderToImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
