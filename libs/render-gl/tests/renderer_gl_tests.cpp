/*
 * Renders small known meshes through MeshRenderer and checks the pixels, the depths and the
 * renderer's counters, mostly against values worked out on the CPU. A Scene holds the view, the
 * colours and the renderer; a test alters them, captures, and looks up pixels by projecting model
 * points with the same camera. Draw data is built afresh from the view for a capture, so a change
 * takes effect at the next one, while uploaded buffers stay with the renderer between captures.
 * Further tests cover the choice of runs to draw, face picking, the naming of the card, and the
 * window and headless entry points.
 */
#include <gtest/gtest.h>

// Has to stand before the GL header, which declares the functions themselves only when this is
// defined; otherwise the direct gl calls below do not compile.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>

#include "gl_fixture.hpp"
#include "render-gl/capture.hpp"
#include "render-gl/headless.hpp"
#include "render-gl/mesh_buffers.hpp"
#include "render-gl/mesh_renderer.hpp"
#include "render/camera_ops.hpp"
#include "render-gl/window_views.hpp"
#include "render/draw_data.hpp"
#include "render/picking.hpp"
#include "testing/temp_folder.hpp"

namespace vx::render_gl {
namespace {

using render::Rgba;
using F3 = std::array<float, 3>;

// Default capture size. depth_at and pixel_of are tied to it, so they fit only captures taken at
// this size.
constexpr std::uint32_t W = 128, H = 96;

// A view fitted to one mesh, with grid and axes off so that only the mesh and its overlays colour
// the pixels. If no renderer can be made the failure is recorded and captures come back empty.
struct Scene {
  render::Viewport view = render::new_viewport();
  std::unique_ptr<MeshRenderer> renderer;
  render::ViewColours colours = render::paper_view_colours();

  explicit Scene(tessellate::DisplayMesh mesh) {
    render::set_scene_mesh_fitted(view, std::make_shared<const tessellate::DisplayMesh>(std::move(mesh)));
    view.show_grid = view.show_axes = false;
    auto made = MeshRenderer::create(false);
    EXPECT_TRUE(made) << made.error();
    if (made) renderer = std::move(*made);
  }
  // Built from the view as it stands now; take it again after changing the mode, the camera, the
  // selection or the palette.
  render::ViewportDrawData data(std::uint32_t w = W, std::uint32_t h = H) {
    return render::build_draw_data(view, {0, 0, float(w), float(h)}, 1.0f, view.camera, colours);
  }
  OffscreenImage capture(std::uint32_t w = W, std::uint32_t h = H) {
    if (!renderer) return {};
    // The background comes as bytes and the clear colour as fractions, hence the division by 255.
    const auto bg = render::view_background(colours);
    auto image = capture_offscreen(*renderer, data(w, h), w, h, {bg[0] / 255.0, bg[1] / 255.0, bg[2] / 255.0, 1},
                                   ReadBack::ColourAndDepth);
    EXPECT_TRUE(image);
    return image ? *image : OffscreenImage{};
  }
  // Gives the pixel holding the projected point, with y counted down from the top like the image
  // rows.
  std::array<int, 2> pixel_of(F3 p) const {
    const auto s = render::project_point(view.camera, {0, 0, float(W), float(H)}, p);
    return {static_cast<int>(std::floor(s[0])), static_cast<int>(std::floor(s[1]))};
  }
};

// `w` must be the width the image was captured with, since it is the row stride; a wrong one reads
// another pixel without notice.
std::array<int, 4> at(const OffscreenImage& img, std::array<int, 2> p, std::uint32_t w = W) {
  const std::size_t i = (static_cast<std::size_t>(p[1]) * w + static_cast<std::size_t>(p[0])) * 4;
  return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2], img.pixels[i + 3]};
}

float depth_at(const OffscreenImage& img, std::array<int, 2> p) {
  return img.depth_values[static_cast<std::size_t>(p[1]) * W + static_cast<std::size_t>(p[0])];
}

// The vector must not be zero, or the division gives NaN.
F3 unit(F3 v) {
  const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}
float dot(F3 a, F3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The shaded pass's colour of a flat face with normal n at p, in bytes.
std::array<int, 3> shaded(const render::ViewportDrawData& d, F3 n, F3 p, F3 albedo) {
  const F3 l = unit({d.light_dir[0], d.light_dir[1], d.light_dir[2]});
  const F3 v = unit({d.eye[0] - p[0], d.eye[1] - p[1], d.eye[2] - p[2]});
  // The half vector depends on the point through the eye direction, so the expected colour holds
  // for `p` only and not for the whole face.
  const F3 h = unit({l[0] + v[0], l[1] + v[1], l[2] + v[2]});
  const float diffuse = std::max(dot(n, l), 0.0f);
  const float specular = std::pow(std::max(dot(n, h), 0.0f), 48.0f) * 0.25f;
  const float shade = 0.34f + 0.72f * diffuse;
  std::array<int, 3> out{};
  for (int i = 0; i < 3; ++i)
    out[i] = static_cast<int>(std::lround(std::clamp(albedo[i] * shade + specular, 0.0f, 1.0f) * 255.0f));
  return out;
}

// Compares red, green and blue; alpha is left out.
void expect_near(std::array<int, 4> got, std::array<int, 3> want, int tolerance, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
}

// Ordered by the cube's face ids: 0 and 1 are the low and high x faces, 2 and 3 those of y, 4 and
// 5 those of z. kNormals follows the same order, so one index gives both.
const F3 kCentres[6] = {{0, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, {0.5f, 0, 0.5f},
                        {0.5f, 1, 0.5f}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 1}};
const F3 kNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

TEST(RendererGl, VisibleFacesTakeTheShadingAndTheRestTheBackground) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  s.view.display_mode = render::DisplayMode::Shaded;
  const auto d = s.data();
  const auto img = s.capture();
  const F3 base{d.base_color[0], d.base_color[1], d.base_color[2]};
  // Faces 1, 2 and 5 are the ones the fitted default camera sees. Two steps of tolerance allow for
  // rounding between the shader and the CPU.
  for (int f : {1, 2, 5}) expect_near(at(img, s.pixel_of(kCentres[f])), shaded(d, kNormals[f], kCentres[f], base), 2, "face");
  const auto bg = render::view_background(s.colours);
  for (std::array<int, 2> corner : {std::array<int, 2>{1, 1}, {int(W) - 2, int(H) - 2}})
    expect_near(at(img, corner), {bg[0], bg[1], bg[2]}, 0, "background");
  // Where nothing is drawn the depth keeps its cleared value, the farthest one.
  EXPECT_EQ(depth_at(img, {1, 1}), 1.0f);
  EXPECT_LT(depth_at(img, s.pixel_of(kCentres[5])), 1.0f);
  EXPECT_EQ(s.renderer->stats().mesh_chunks, 1u);
}

TEST(RendererGl, EdgesShowInTheirModesAndTheBackEdgeOnlyInWireframe) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  const auto edge = s.data().edge_color;
  const std::array<int, 3> edge_bytes{int(std::lround(edge[0] * 255)), int(std::lround(edge[1] * 255)),
                                      int(std::lround(edge[2] * 255))};
  // The middle of the top front edge, which the cube does not hide, and next the middle of the
  // bottom back edge, which lies behind it.
  const auto front = s.pixel_of({0.5f, 0, 1});
  const auto back = s.pixel_of({0.5f, 1, 0});
  s.view.display_mode = render::DisplayMode::ShadedEdges;
  auto img = s.capture();
  expect_near(at(img, front), edge_bytes, 2, "front edge in Edges");
  // The edge colour is darker than the face, so a red value well above it means that the face
  // covers the edge.
  EXPECT_GT(at(img, back)[0], edge_bytes[0] + 40) << "the back edge is hidden";
  s.view.display_mode = render::DisplayMode::Wireframe;
  img = s.capture();
  expect_near(at(img, back), edge_bytes, 2, "back edge in Wireframe");
  s.view.display_mode = render::DisplayMode::Shaded;
  img = s.capture();
  EXPECT_GT(at(img, front)[0], edge_bytes[0] + 40) << "no edges when Shaded";
  // The edge colour alone changes: the edges are rebuilt, the mesh is not.
  const auto uploads = s.renderer->stats().mesh_uploads;
  s.colours.palette = 1;
  s.view.display_mode = render::DisplayMode::ShadedEdges;
  s.capture();
  EXPECT_EQ(s.renderer->stats().mesh_uploads, uploads);
  // One upload for the first build and at least one more for the new colour.
  EXPECT_GE(s.renderer->stats().edge_uploads, 2u);
}

// A run of segments is left out when its box lies wholly beyond one side of the view, never when any
// of it may show: in front, straddling a side, around the eye, or just past a side by less than a line.
TEST(RendererGl, ARunOfSegmentsIsOffTheViewOnlyWhenWhollyBeyondOneSide) {
  render::OrbitCamera camera;
  camera.target = {0, 0, 0};
  camera.distance = 10.0f;
  camera.yaw = 0.0f;
  camera.pitch = 0.0f;
  // The aspect of 4 / 3 matches the 400 by 300 viewport used for projecting; the side found on
  // screen is then the side the matrix clips at.
  const render::Matrix4f m = render::projection_matrix(camera, 4.0f / 3.0f);
  const auto projected = [&](F3 p) { return render::project_point(camera, {0, 0, 400, 300}, p); };
  // The view's right side at the target's depth, found along the camera's right.
  F3 right{1, 0, 0};
  // A step along the viewing direction hardly moves the point across the screen, so the horizontal
  // axis that moves it further from the centre column, 200, is the camera's right.
  if (std::abs(projected({1, 0, 0})[0] - 200) < std::abs(projected({0, 1, 0})[0] - 200)) right = {0, 1, 0};
  // The chosen axis may point left on screen; the sign turns it to the right.
  const float s = projected(right)[0] > 200 ? 1.0f : -1.0f;
  // Walks outward by 0.01 until the point reaches column 400. The bound of 1e4 ends the loop if it
  // does not get there.
  float edge = 0.0f;
  while (projected({s * right[0] * edge, s * right[1] * edge, 0})[0] < 400 && edge < 1e4f) edge += 0.01f;
  const auto along = [&](float t) { return F3{s * right[0] * t, s * right[1] * t, s * right[2] * t}; };
  // With a negative sign the point further along has the smaller coordinate, so the corners are
  // sorted into a low and a high one.
  const auto box = [](F3 a, F3 b) {
    return std::pair{F3{std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])},
                     F3{std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2])}};
  };
  const F3 eye = render::camera_eye(camera);
  // The bounds at 1.02 to 1.05 times the edge distance must count as showing, because a line has
  // width beyond its segment. The last case is the inverted box that a minimum and maximum over
  // nothing leave behind, and it must count as off the view.
  const struct {
    const char* what;
    std::pair<F3, F3> bounds;
    bool off;
  } cases[] = {
      {"about the target", box({-1, -1, -1}, {1, 1, 1}), false},
      {"across the right side", box(along(0.5f * edge), along(2.0f * edge)), false},
      {"just past the right side", box(along(1.02f * edge), along(1.05f * edge)), false},
      {"far past the right side", box(along(3.0f * edge), along(4.0f * edge)), true},
      {"around the eye", box({eye[0] - 1, eye[1] - 1, eye[2] - 1}, {eye[0] + 1, eye[1] + 1, eye[2] + 1}), false},
      // The target at the origin: the eye's own direction leads away behind it.
      {"behind the eye", box({4 * eye[0], 4 * eye[1], 4 * eye[2]}, {5 * eye[0], 5 * eye[1], 5 * eye[2]}), true},
      {"no segment", {F3{INFINITY, INFINITY, INFINITY}, F3{-INFINITY, -INFINITY, -INFINITY}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(instance_run_off_view(c.bounds.first, c.bounds.second, m), c.off) << c.what;
}

// The edges go to the card in runs, and a run off the view is not drawn: two cubes 100 apart, a run
// each; with both in view both are drawn, with the camera on one only its run, whose edges still show.
TEST(RendererGl, ARunOfEdgesOffTheViewIsNotDrawn) {
  VX_REQUIRE_GL(ctx);
  tessellate::DisplayMesh far = test::unit_cube();
  for (auto& p : far.positions) p[0] += 100.0f;
  Scene s(tessellate::merge_display_mesh(test::unit_cube(), far));
  // The second argument is a size in bytes, here that of 24 segments. It is small enough to split
  // the edges of the two cubes into separate runs, which edge_chunks confirms.
  auto made = MeshRenderer::create(false, 24 * sizeof(ThickSegment));
  ASSERT_TRUE(made) << made.error();
  // Replaces the scene's renderer before its first capture, so the mesh is uploaded only under the
  // small size.
  s.renderer = std::move(*made);
  s.view.display_mode = render::DisplayMode::Wireframe;
  s.capture();
  EXPECT_EQ(s.renderer->stats().edge_chunks, 2u);
  EXPECT_EQ(s.renderer->stats().instance_chunks_drawn, 2u);

  // The view was fitted to both cubes. Aimed at the middle of the first from a distance of 4, it
  // leaves the second outside.
  s.view.camera.target = {0.5f, 0.5f, 0.5f};
  s.view.camera.distance = 4.0f;
  const auto edge = s.data().edge_color;
  const auto img = s.capture();
  // The count is of the last capture alone: 2 before, 1 now, not 3.
  EXPECT_EQ(s.renderer->stats().instance_chunks_drawn, 1u);
  expect_near(at(img, s.pixel_of({0.5f, 0, 1})), {int(std::lround(edge[0] * 255)), int(std::lround(edge[1] * 255)),
                                                  int(std::lround(edge[2] * 255))},
              2, "the near cube's front edge");
}

// The runs are left out through the hierarchy of their boxes: of 64 cubes in a row, a run of edges each,
// all are drawn in view of them all, and the camera on the first draws its run alone after testing a few
// boxes a level of the hierarchy, not one box a run.
TEST(RendererGl, RunsOffTheViewAreLeftOutThroughTheHierarchyOfTheirBoxes) {
  VX_REQUIRE_GL(ctx);
  tessellate::DisplayMesh row = test::unit_cube();
  for (int k = 1; k < 64; ++k) {
    tessellate::DisplayMesh next = test::unit_cube();
    // Cube k starts at x = 100 * k, so the last one starts at 6,300 and the boxes of the runs lie
    // far apart.
    for (auto& p : next.positions) p[0] += 100.0f * static_cast<float>(k);
    row = tessellate::merge_display_mesh(row, next);
  }
  Scene s(std::move(row));
  auto made = MeshRenderer::create(false, 24 * sizeof(ThickSegment));
  ASSERT_TRUE(made) << made.error();
  s.renderer = std::move(*made);
  s.view.display_mode = render::DisplayMode::Wireframe;
  s.capture();
  // Asserted, since the counts below mean something only if there is one run a cube.
  ASSERT_EQ(s.renderer->stats().edge_chunks, 64u);
  EXPECT_EQ(s.renderer->stats().instance_chunks_drawn, 64u);

  s.view.camera.target = {0.5f, 0.5f, 0.5f};
  s.view.camera.distance = 4.0f;
  s.view.camera.near = 0.1f;  // the framing of the whole row set it for a view 6,400 long
  const auto edge = s.data().edge_color;
  const auto img = s.capture();
  EXPECT_EQ(s.renderer->stats().instance_chunks_drawn, 1u);
  // 64 runs halve down to one in six steps, so the bound is 2 * 6 + 1 = 13.
  EXPECT_LE(s.renderer->stats().run_boxes_tested, 13u) << "two boxes a level of six, and the whole";
  expect_near(at(img, s.pixel_of({0.5f, 0, 1})), {int(std::lround(edge[0] * 255)), int(std::lround(edge[1] * 255)),
                                                  int(std::lround(edge[2] * 255))},
              2, "the near cube's front edge");
}

// The faces go to the card in runs of triangles too, and a run off the view is not drawn, so that a frame
// of a large assembly follows what is on screen: two cubes 100 apart, two runs each; with both in view
// all four are drawn, with the camera on one only its two, whose faces still show.
TEST(RendererGl, ARunOfFacesOffTheViewIsNotDrawn) {
  VX_REQUIRE_GL(ctx);
  tessellate::DisplayMesh far = test::unit_cube();
  for (auto& p : far.positions) p[0] += 100.0f;
  Scene s(tessellate::merge_display_mesh(test::unit_cube(), far));
  // The same small size also splits the triangles: a cube's twelve come out as two runs, hence 4
  // for both cubes and 2 for one.
  auto made = MeshRenderer::create(false, 24 * sizeof(ThickSegment));
  ASSERT_TRUE(made) << made.error();
  s.renderer = std::move(*made);
  s.view.display_mode = render::DisplayMode::Shaded;
  s.capture();
  EXPECT_EQ(s.renderer->stats().face_runs_drawn, 4u);

  s.view.camera.target = {0.5f, 0.5f, 0.5f};
  s.view.camera.distance = 4.0f;
  const auto img = s.capture();
  EXPECT_EQ(s.renderer->stats().face_runs_drawn, 2u);
  const auto bg = render::view_background(s.colours);
  const auto face = at(img, s.pixel_of({0.5f, 0.5f, 1}));
  // Adds up the differences of the three channels, so that the test does not depend on which one
  // the face changes most.
  EXPECT_GT(std::abs(face[0] - int(bg[0])) + std::abs(face[1] - int(bg[1])) + std::abs(face[2] - int(bg[2])), 30)
      << "the near cube's top face is drawn";
  // Hidden lines fill the faces too, in the backdrop colour, and must leave out the same runs.
  s.view.display_mode = render::DisplayMode::HiddenLine;
  s.capture();
  EXPECT_EQ(s.renderer->stats().face_runs_drawn, 2u);
}

TEST(RendererGl, ASphereHasSilhouettesInEdgesAndHiddenLinesOnly) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::sphere());
  const auto edge = s.data().edge_color;
  // Counts the pixels within 3 steps of the edge colour in red, green and blue. The small margin
  // keeps blended line borders from counting in place of full line pixels.
  const auto count_edge_pixels = [&](render::DisplayMode mode) {
    s.view.display_mode = mode;
    const auto img = s.capture();
    int n = 0;
    for (std::size_t i = 0; i < img.pixels.size(); i += 4)
      if (std::abs(img.pixels[i] - int(edge[0] * 255)) <= 3 && std::abs(img.pixels[i + 1] - int(edge[1] * 255)) <= 3 &&
          std::abs(img.pixels[i + 2] - int(edge[2] * 255)) <= 3)
        ++n;
    return n;
  };
  EXPECT_GT(count_edge_pixels(render::DisplayMode::ShadedEdges), 100);
  EXPECT_GT(count_edge_pixels(render::DisplayMode::HiddenLine), 100);
  // A zero here also shows that the shading of the sphere does not itself produce the edge colour,
  // so the counts above come from lines.
  EXPECT_EQ(count_edge_pixels(render::DisplayMode::Shaded), 0);
  EXPECT_EQ(count_edge_pixels(render::DisplayMode::Wireframe), 0);
}

TEST(RendererGl, HiddenLinesFillWithTheBackdropColour) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  s.view.display_mode = render::DisplayMode::HiddenLine;
  const auto img = s.capture();
  const auto bg = render::view_background(s.colours);
  // The face covers this pixel, yet it must show the backdrop colour: the fill hides what lies
  // behind without being seen itself.
  expect_near(at(img, s.pixel_of(kCentres[5])), {bg[0], bg[1], bg[2]}, 2, "fill");
}

TEST(RendererGl, TheSelectionTintsOrangeAtFiftyFivePercent) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  s.view.display_mode = render::DisplayMode::Shaded;
  const auto top = s.pixel_of(kCentres[5]);
  // Captured before the selection is made, since the expected tint is mixed from this colour.
  const auto plain = at(s.capture(), top);
  s.view.selection.picks = {render::face_pick(5)};
  const auto d = s.data();
  // Shows that the pick reached the draw data, so a missing tint below would come from the
  // drawing.
  ASSERT_FALSE(d.selected_ranges.empty());
  const auto tinted = at(s.capture(), top);
  // For an overlay channel of 1 over a plain value of 100 this expects 0.55 * 255 + 0.45 * 100 =
  // 185.25.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(tinted[i], 0.55 * d.overlay_color[i] * 255 + 0.45 * plain[i], 2.5) << i;
  // The side stays as it was.
  const auto side = s.pixel_of(kCentres[1]);
  s.view.selection.picks.clear();
  const auto side_plain = at(s.capture(), side);
  s.view.selection.picks = {render::face_pick(5)};
  // Compared exactly, alpha included: a tint of the top face must not touch its neighbours.
  EXPECT_EQ(at(s.capture(), side), side_plain);
}

TEST(RendererGl, DraftGreensTheTopAndYellowsTheSides) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  s.view.display_mode = render::DisplayMode::Shaded;
  // Measured against +z, the top's normal points straight along the direction and the sides'
  // normals are square to it.
  s.view.analysis = render::DraftAnalysis{{0, 0, 1}, 0.0f};
  const auto d = s.data();
  const auto img = s.capture();
  // The analysis colour takes the place of the base colour and is then lit as usual, so it goes
  // through the same CPU shading.
  expect_near(at(img, s.pixel_of(kCentres[5])), shaded(d, kNormals[5], kCentres[5], {0.20f, 0.62f, 0.25f}), 2, "top");
  expect_near(at(img, s.pixel_of(kCentres[1])), shaded(d, kNormals[1], kCentres[1], {0.95f, 0.78f, 0.10f}), 2, "side");
}

TEST(RendererGl, ASectionDeepensTheDepth) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  const auto top = s.pixel_of(kCentres[5]);
  const float whole = depth_at(s.capture(), top);
  // Cuts the cube at z = 0.8, which removes the top face at z = 1. The same pixel then sees
  // further into the cube.
  s.view.clip_plane = render::SectionPlane{{0, 0, 1}, 0.8f};
  const float cut = depth_at(s.capture(), top);
  EXPECT_GT(cut, whole);
  EXPECT_LT(cut, 1.0f);  // the inside of the far side
}

TEST(RendererGl, RowsRunFromTheTop) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  s.view.display_mode = render::DisplayMode::Shaded;
  // Seen from the front, orthographic, the top edge of the front face across the middle row.
  s.view.camera.yaw = -float(M_PI / 2);
  s.view.camera.pitch = 0;
  s.view.camera.orthographic = true;
  s.view.camera.target = {0.5f, 0, 1};
  // Makes half the view 0.3 high, so three rows are 0.2 each around z = 1: the top row covers 1.1
  // to 1.3, the bottom row 0.7 to 0.9.
  s.view.camera.distance = 0.3f / std::tan(s.view.camera.fov_y / 2);
  // A pixel is 0.2 wide as well, so the cube takes about five columns around column 32, and column
  // 2 lies six units to its side.
  const auto img = s.capture(65, 3);
  ASSERT_EQ(img.pixels.size(), 65u * 3 * 4);
  const auto bg = render::view_background(s.colours);
  expect_near(at(img, {32, 0}, 65), {bg[0], bg[1], bg[2]}, 0, "top row");
  // If the rows ran from the bottom, the face would show in row 0 and this row would hold the
  // background.
  EXPECT_LT(at(img, {32, 2}, 65)[0], bg[0] - 20) << "bottom row shows the face";
  expect_near(at(img, {2, 2}, 65), {bg[0], bg[1], bg[2]}, 0, "beside the cube");
}

TEST(RendererGl, ACaptureLeavesTheBindingsAndSwitchesItFound) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  GLuint fbo = 0, colour = 0;
  glGenFramebuffers(1, &fbo);
  // Binds for both drawing and reading. The capture draws to a target of its own and must bring
  // this one back.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 10, 10);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  // Viewport, scissor and blending are set away from what a fresh context has, so a capture that
  // merely returned to the defaults would be caught.
  glViewport(1, 2, 3, 4);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The depth test is off here although drawing the cube needs it, so the capture has to switch it
  // back off.
  glDisable(GL_DEPTH_TEST);
  s.capture();
  GLint bound = 0, viewport[4] = {}, src = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_BLEND_SRC_RGB, &src);
  EXPECT_EQ(GLuint(bound), fbo);
  EXPECT_EQ(viewport[2], 3);
  EXPECT_EQ(viewport[3], 4);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(src, GL_ONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
}

// Checks picking, which runs on the CPU, against what the card draws. The cube is rendered with
// its face ids as colours, using the same matrix and size, and both answers are compared at 64
// pixels.
TEST(RendererGl, FacePicksMatchAFaceIdRender) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  // The test's own face-id pass: flat face ids into an integer target with depth.
  const char* vs = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in uint face;
uniform mat4 view_proj;
flat out uint v_face;
void main() { vec4 c = view_proj * vec4(pos, 1.0); v_face = face; gl_Position = vec4(c.xy, 2.0 * c.z - c.w, c.w); }
)";
  // Integers cannot be interpolated across a triangle, so the id is passed flat and written to an
  // unsigned output.
  const char* fs = R"(#version 330 core
flat in uint v_face;
out uint id;
void main() { id = v_face; }
)";
  // Compile errors are not read here; a shader that fails to compile makes the link fail, which
  // the assertion on `linked` catches.
  const auto compile = [](GLenum kind, const char* text) {
    GLuint sh = glCreateShader(kind);
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    return sh;
  };
  GLuint prog = glCreateProgram();
  const GLuint a = compile(GL_VERTEX_SHADER, vs), b = compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(prog, a);
  glAttachShader(prog, b);
  glLinkProgram(prog);
  GLint linked = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &linked);
  ASSERT_TRUE(linked);
  const auto& mesh = *s.view.mesh;
  std::vector<float> pos;
  std::vector<std::uint32_t> faces;
  // Gives each triangle three vertices of its own. The face id belongs to the triangle, and a
  // vertex shared by two faces could carry only one.
  for (std::size_t t = 0; t < mesh.triangles.size() / 3; ++t)
    for (int k = 0; k < 3; ++k) {
      const auto& p = mesh.positions[mesh.triangles[3 * t + k]];
      pos.insert(pos.end(), p.begin(), p.end());
      faces.push_back(mesh.triangle_faces[t]);
    }
  GLuint vao = 0, buffers[2] = {}, tex[2] = {}, fbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pos.size() * 4), pos.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(faces.size() * 4), faces.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(1);
  glVertexAttribIPointer(1, 1, GL_UNSIGNED_INT, 4, nullptr);
  glGenTextures(2, tex);
  glBindTexture(GL_TEXTURE_2D, tex[0]);
  // An integer texture has to be described with an integer format, GL_RED_INTEGER here, even when
  // no data is given.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R32UI, W, H, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, tex[1]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, W, H, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex[0], 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex[1], 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, W, H);
  // Stands for no face. The cube's ids are 0 to 5, so it cannot be mistaken for one, and an empty
  // pick is turned into the same value below.
  const GLuint none = 0xFFFFFFFFu;
  glClearBufferuiv(GL_COLOR, 0, &none);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Sets the depth state outright, whatever earlier drawing left, so that the nearest face decides
  // the id of a pixel.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glUseProgram(prog);
  // The matrix gives depths from 0 to w, while GL clips from -w to w. The vertex shader's 2 * z -
  // w maps 0 to -w and w to w.
  const auto vp = s.data().view_proj;
  glUniformMatrix4fv(glGetUniformLocation(prog, "view_proj"), 1, GL_FALSE, vp.data());
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(faces.size()));
  std::vector<std::uint32_t> ids(W * H);
  glReadPixels(0, 0, W, H, GL_RED_INTEGER, GL_UNSIGNED_INT, ids.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  int checked = 0, on_model = 0;
  for (int gy = 0; gy < 8; ++gy)
    for (int gx = 0; gx < 8; ++gx) {
      // A grid of 8 by 8 points, nudged by up to 2 columns and 1 row so that they do not line up.
      // x runs from 5 to 112 and y from 4 to 82, inside the image.
      const int x = 5 + gx * 15 + gy % 3, y = 4 + gy * 11 + gx % 2;
      // glReadPixels returns the bottom row first while picking counts from the top, so y = 4 is
      // row 96 - 1 - 4 = 91.
      const std::uint32_t id = ids[static_cast<std::size_t>(H - 1 - y) * W + x];
      // The half pixel puts the pick at the pixel's centre, where the card samples it when there
      // is one sample a pixel.
      const auto pick = render::pick_face_at(s.view, s.view.camera, {0, 0, float(W), float(H)},
                                             {float(x) + 0.5f, float(y) + 0.5f});
      EXPECT_EQ(pick.value_or(none), id) << x << ", " << y;
      ++checked;
      on_model += pick.has_value();
    }
  EXPECT_EQ(checked, 64);
  // If all picks missed, the comparisons would hold on background alone; this makes sure the cube
  // is really hit.
  EXPECT_GT(on_model, 10);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(2, tex);
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(prog);
  glDeleteShader(a);
  glDeleteShader(b);
}

TEST(RendererGl, TheCardClassComesFromTheRendererAndVendorStrings) {
  struct Case {
    const char *renderer, *vendor;
    std::uint8_t expected;
  };
  // Class 1 takes software and virtual renderers and unknown names, 2 integrated cards, 3 discrete
  // ones. The pairs show which words decide: virgl outranks the Intel name inside it, and LLVM in
  // an AMD driver string does not make it a software renderer.
  for (const Case c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", 1},
                       Case{"virgl (Intel(R) UHD Graphics)", "Red Hat", 1},
                       Case{"SVGA3D; build: RELEASE;  LLVM;", "VMware, Inc.", 1},
                       Case{"Some Future Card", "Nobody", 1},
                       Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", 2},
                       Case{"AMD Radeon Graphics (renoir, LLVM 15.0.6, DRM 3.49)", "AMD", 2},
                       Case{"Mali-G78", "ARM", 2},
                       Case{"NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation", 3},
                       Case{"AMD Radeon RX 6600 (navy_flounder, LLVM 15.0.6)", "AMD", 3},
                       Case{"Mesa Intel(R) Arc(tm) A770 Graphics (DG2)", "Intel", 3}}) {
    SCOPED_TRACE(c.renderer);
    EXPECT_EQ(classify_gpu(c.renderer, c.vendor), c.expected);
  }
}

TEST(RendererGl, TheAdapterLineNamesTheCardItsKindAndItsDriver) {
  struct Case {
    GpuAdapter adapter;
    const char* line;
  };
  // The kind is finer than the class: class 1 appears here as Cpu, VirtualGpu or Other. Empty
  // strings are not left out, so the last line keeps its separators and spaces.
  for (const Case& c :
       {Case{{"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", "4.5 (Core Profile) Mesa 22.3.6"},
             "llvmpipe (LLVM 15.0.6, 256 bits) (Cpu, Gl), pilote Mesa 4.5 (Core Profile) Mesa 22.3.6"},
        Case{{"virgl (Intel(R) UHD Graphics)", "Red Hat", "4.3 (Core Profile) Mesa 22.3.6"},
             "virgl (Intel(R) UHD Graphics) (VirtualGpu, Gl), pilote Red Hat 4.3 (Core Profile) Mesa 22.3.6"},
        Case{{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", "4.6 (Core Profile) Mesa 22.3.6"},
             "Mesa Intel(R) UHD Graphics 620 (KBL GT2) (IntegratedGpu, Gl), pilote Intel 4.6 (Core Profile) Mesa "
             "22.3.6"},
        Case{{"NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation", "4.6.0 NVIDIA 535.104.05"},
             "NVIDIA GeForce RTX 3060/PCIe/SSE2 (DiscreteGpu, Gl), pilote NVIDIA Corporation 4.6.0 NVIDIA "
             "535.104.05"},
        Case{{"Some Future Card", "Nobody", "3.3"}, "Some Future Card (Other, Gl), pilote Nobody 3.3"},
        Case{{"", "", ""}, " (Other, Gl), pilote  "}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(adapter_description(c.adapter), c.line);
  }
}

TEST(RendererGl, InstallingTheWindowRendererClassifiesTheCardAndLetsTheViewsDraw) {
  VX_REQUIRE_GL(ctx);
  Scene s(test::unit_cube());
  WindowViews views;
  EXPECT_EQ(views.queue(1, 1, s.data(32, 24), 32, 24), 0u) << "no renderer before the install";
  const GpuAdapter adapter = install_mesh_renderer(views);
  // glGetString returns unsigned characters, hence the cast, and it needs the current context.
  const auto text = [](GLenum name) { return std::string(reinterpret_cast<const char*>(glGetString(name))); };
  // The install stores the class where gpu_class reads it; it must match the class worked out from
  // the strings of this context.
  EXPECT_EQ(gpu_class(), classify_gpu(text(GL_RENDERER), text(GL_VENDOR)));
  EXPECT_EQ(adapter.renderer, text(GL_RENDERER));
  EXPECT_EQ(adapter.vendor, text(GL_VENDOR));
  EXPECT_EQ(adapter.version, text(GL_VERSION));
  // The same call shape gave 0 before the install, so a nonzero result shows that the views now
  // have a renderer.
  EXPECT_NE(views.queue(1, 2, s.data(32, 24), 32, 24), 0u);
  // Queueing alone draws nothing yet. The 2 matches the second argument of the call above, and
  // painting it raises the count to one.
  views.paint_queued(2);
  EXPECT_EQ(views.painted(), 1u);
}

TEST(RendererGl, TheHeadlessRendererServesItsThreadAndTheNoGpuSwitch) {
  {
    // Lives only in this block, so the switch does not reach the second opening below.
    testing::EnvScope off("VEXTREL_NO_GPU", "1");
    auto none = open_headless_renderer();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().en, "no GPU available for the capture");
  }
  auto opened = open_headless_renderer();
  if (!opened) {
    // A machine without a usable card skips the rest, unless this variable is set, in which case
    // the missing renderer is a failure.
    if (std::getenv("VEXTREL_REQUIRE_GPU")) FAIL() << opened.error().en;
    GTEST_SKIP() << opened.error().en;
  }
  render::Viewport v = render::new_viewport();
  render::set_scene_mesh_fitted(v, std::make_shared<const tessellate::DisplayMesh>(test::unit_cube()));
  auto image = render::render_instances_to_image(**opened, v, v.camera, 64, 48, 0, render::paper_view_colours());
  ASSERT_TRUE(image) << image.error().en;
  ASSERT_EQ(image->size(), 64u * 48 * 4);
  // Row 24, column 32 of a 64 by 48 image: (24 * 64 + 32) * 4 = byte 6,272. Only red is compared,
  // which is enough to tell the face from the background.
  const std::size_t centre = (24 * 64 + 32) * 4;
  EXPECT_NE((*image)[centre], render::paper_view_colours().background[0]);  // a face at the centre
  // A size of 0 by 0 is not an error: it gives four bytes, a single pixel.
  auto empty = render::render_to_image(**opened, v, v.camera, 0, 0, render::paper_view_colours());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 4u);
  // Starts out holding a value, an empty list, so the last check passes only if the call on the
  // other thread stored an error.
  std::expected<std::vector<std::uint8_t>, i18n::TextPair> elsewhere;
  // The renderer belongs to the thread that opened it, so the call must be refused here. The join
  // comes before the result is read, which keeps the two threads from touching it at once.
  std::thread([&] { elsewhere = render::render_to_image(**opened, v, v.camera, 8, 8, render::paper_view_colours()); })
      .join();
  EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace vx::render_gl
