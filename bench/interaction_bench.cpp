// Pick and hover speed in the part view: the view's own input as the window runs a pointer move (its hover
// pick, the edges then the faces at the pointer) plus the hover pass (sketches, construction features,
// base planes), and the ray pick alone, the pointer moving one point per step across a part of
// about a million triangles (also with a few sketches and construction features to search), beside
// Embree 3's rtcIntersect1 on the same triangles and the same rays, alone and in alternated pairs; the
// first pick once a new mesh is installed (while its index is built on a worker), that build, and the
// first hover after a new result (its screen lists made again).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/hover_targets.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"
#include "jobs/thread.hpp"
#include "embree_peer.hpp"
#include "paired.hpp"
#include "ratios.hpp"
#include "render/pick_index.hpp"
#include "render/picking.hpp"
#include "render/projection.hpp"
#include "render/widget_input.hpp"
#include "tessellate/display_mesh.hpp"

namespace {

using namespace vx;

const render::ScreenRect kRect{0, 0, 1200, 800};

// A bumpy sphere of about a million triangles, one face per triangle ring band.
std::shared_ptr<const tessellate::DisplayMesh> million_triangles() {
  static const auto mesh = [] {
    auto m = std::make_shared<tessellate::DisplayMesh>();
    const int rings = 500, segments = 1000;
    const float pi = 3.14159265f;
    for (int i = 0; i <= rings; ++i) {
      const float th = pi * static_cast<float>(i) / rings;
      for (int j = 0; j < segments; ++j) {
        const float ph = 2 * pi * static_cast<float>(j) / segments;
        const float r = 10.0f + 0.8f * std::sin(9 * th) * std::cos(13 * ph);
        m->positions.push_back({r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th)});
      }
    }
    const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * segments + j % segments); };
    for (int i = 0; i < rings; ++i)
      for (int j = 0; j < segments; ++j) {
        m->triangles.insert(m->triangles.end(), {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        m->triangle_faces.insert(m->triangle_faces.end(), {std::uint32_t(i / 50), std::uint32_t(i / 50)});
      }
    m->normals = m->positions;
    return std::shared_ptr<const tessellate::DisplayMesh>(std::move(m));
  }();
  return mesh;
}

// What the hover searches: the 40 x 30 x 10 plate with its sketch, a circle sketched 10 above XY, a
// construction plane 20 above XY and the axis where XZ meets YZ.
doc::Document hovered_part() {
  using namespace features::testing;
  doc::Part part = plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Plan1", false,
                                       doc::feature_kind::Construction{doc::construction::OffsetPlane{
                                           doc::plane_ref::Base{doc::BasePlane::XY}, 20}},
                                       std::nullopt});
  part.features.push_back(doc::Feature{doc::FeatureId{4}, "Axe1", false,
                                       doc::feature_kind::Construction{doc::construction::TwoPlanesAxis{
                                           doc::plane_ref::Base{doc::BasePlane::XZ}, doc::plane_ref::Base{doc::BasePlane::YZ}}},
                                       std::nullopt});
  part.features.push_back(sketch_feature(5, circle(20, 15, 5), doc::sketch_plane::Base{doc::BasePlane::XY, 10}));
  part.next_id = 6;
  doc::Document d = doc::new_document();
  d.parts[0] = std::move(part);
  return d;
}

// A document, evaluated, its display mesh then replaced by the million triangles.
struct View {
  app::AppState app;
  bool hovered = true;  // the pointer over the view, as the toolkit finds it
  explicit View(doc::Document document = doc::new_document())
      : app(app::init_app_state(doc::Settings{}, std::move(document))) {
    app::wait_for_rebuild(app);
    render::set_scene_mesh_fitted(app.viewport, million_triangles());
    app.viewport.rect = kRect;
    jobs::wait_for_threads(std::chrono::seconds(60));  // the index built, as it is long before a user points
  }
};

// One view for both sides, so that the pick and Embree cast their rays from the same camera.
View& shared_view() {
  static View view;
  return view;
}

// The pointer sweeping a row across the middle of the view, one point per step.
render::Point2f pointer_at(std::size_t step) { return {300.0f + static_cast<float>(step % 600), 400.0f}; }

// One step of the part view under a moving pointer, as the window takes it: the view's own input (its
// hover pick, the edges then the faces under the pointer), then the hover pass over sketches,
// construction and base planes.
bool pick_and_hover_step(View& view, render::Point2f p) {
  // Filled as `kit::viewport` fills it, every field in its order, from values read at run time as the
  // toolkit reads its own: a pointer over the view, no button or key down, no wheel, no gesture.
  render::ViewportInput in;
  in.rect = view.app.viewport.rect;
  in.hovered = view.hovered;
  in.clicked = false;
  in.dragged = false;
  in.pressed_here = false;
  const render::Point2f at = p;
  in.pointer = at;
  in.primary_down = false;
  in.secondary_or_middle_down = false;
  in.any_down = false;
  in.shift = false;
  in.ctrl = false;
  in.multi_select = false;
  in.scroll = 0.0f;
  if (in.hovered) in.hover_position = at;
  benchmark::DoNotOptimize(render::viewport_input(view.app.viewport, in));
  app::update_hover(view.app, kRect, app::ScreenPoint{p[0], p[1]});
  benchmark::DoNotOptimize(view.app.viewport.hover);
  return view.app.viewport.hover.has_value();
}

// A ray's hit as both sides name it: the triangle's place in the mesh, none for a miss.
constexpr std::uint32_t kMissed = 0xffffffffu;

// The triangle the view's pick meets under `p`, through the index it searches; kMissed for a miss, or
// when the pick's own answer is not that triangle's.
std::uint32_t picked_triangle(const View& view, render::Point2f p) {
  const render::Viewport& v = view.app.viewport;
  const auto index = render::ready_pick_index(v.pick_index, v.mesh);
  if (!index) return kMissed;
  const render::PickIndex::Nearest n =
      index->nearest(render::screen_ray(v.camera, kRect, p), v.clip_plane, v.hidden_faces);
  if (!n.hit.found || !(render::pick_at(v, v.camera, kRect, p) == n.hit)) return kMissed;
  return n.triangle;
}

void pick_and_hover(benchmark::State& state, View& view) {
  std::size_t step = 0, hits = 0;
  for (auto _ : state) hits += pick_and_hover_step(view, pointer_at(step++));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  // What the edge search looks through on every move: the part's edges and their points.
  std::size_t points = 0;
  for (const auto& line : view.app.viewport.edge_polylines) points += line.size();
  state.counters["edges"] = static_cast<double>(view.app.viewport.edge_polylines.size());
  state.counters["edge_points"] = static_cast<double>(points);
}
void BM_PartViewPickAndHover(benchmark::State& state) { pick_and_hover(state, shared_view()); }
BENCHMARK(BM_PartViewPickAndHover)->Unit(benchmark::kMicrosecond);

// The same over a part with sketches and construction features for the hover to search.
View& features_view() {
  static View view(hovered_part());
  return view;
}
void BM_PartViewPickAndHoverFeatures(benchmark::State& state) { pick_and_hover(state, features_view()); }
BENCHMARK(BM_PartViewPickAndHoverFeatures)->Unit(benchmark::kMicrosecond);

vx::bench::EmbreeScene& embree_scene() {
  static vx::bench::EmbreeScene embree(million_triangles()->positions, million_triangles()->triangles);
  return embree;
}

// Embree's nearest hit of the ray under `p`: the triangle hit.
std::uint32_t embree_step(const View& view, render::Point2f p) {
  RTCIntersectContext ctx;
  rtcInitIntersectContext(&ctx);
  const render::Ray r = render::screen_ray(view.app.viewport.camera, kRect, p);
  const RTCRayHit rh = embree_scene().nearest(ctx, r.origin, r.direction);
  benchmark::DoNotOptimize(rh);
  return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID ? rh.hit.primID : kMissed;
}

// The same rays: through the same pointer positions of the same camera.
void BM_EmbreeIntersect1(benchmark::State& state) {
  const View& view = shared_view();
  const vx::bench::EmbreeScene& embree = embree_scene();
  RTCIntersectContext ctx;
  rtcInitIntersectContext(&ctx);
  std::size_t step = 0, hits = 0;
  for (auto _ : state) {
    const render::Ray r = render::screen_ray(view.app.viewport.camera, kRect, pointer_at(step++));
    const RTCRayHit rh = embree.nearest(ctx, r.origin, r.direction);
    hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    benchmark::DoNotOptimize(rh);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EmbreeIntersect1)->Unit(benchmark::kMicrosecond);

// The view's ray pick alone under `p`, without the view's input or the hover pass: what the walk costs
// beside Embree's, the rest of a move left out.
bool pick_only_step(View& view, render::Point2f p) {
  const render::MeshHit hit = render::pick_at(view.app.viewport, view.app.viewport.camera, kRect, p);
  benchmark::DoNotOptimize(hit);
  return hit.found;
}

// Both sides in alternated pairs, a sweep of 600 pointer steps each: per step, ours (pick and hover) and
// Embree's, and their ratio; then the rays of the sweep on which the two name different triangles (or
// one misses). Argument 1: the part with sketches and construction features; 2: the plain part's ray
// pick alone, the bound of the rest.
void BM_PickAndHoverBesideEmbree(benchmark::State& state) {
  View& view = state.range(0) == 1 ? features_view() : shared_view();
  const auto step = state.range(0) == 2 ? pick_only_step : pick_and_hover_step;
  (void)embree_scene();
  constexpr std::size_t kSweep = 600;
  std::size_t hits = 0;
  const vx::bench::PairTimes times = vx::bench::time_pairs(
      state, [&] { for (std::size_t i = 0; i < kSweep; ++i) hits += step(view, pointer_at(i)); },
      [&] { for (std::size_t i = 0; i < kSweep; ++i) benchmark::DoNotOptimize(embree_step(view, pointer_at(i))); },
      [] {});
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kSweep; ++i) differing += picked_triangle(view, pointer_at(i)) != embree_step(view, pointer_at(i));
  state.counters["ours_us"] = 1e6 * vx::bench::median(times.ours) / kSweep;
  state.counters["embree_us"] = 1e6 * vx::bench::median(times.plain) / kSweep;
  state.counters["ratio"] = vx::bench::median(times.ratios);
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(kSweep * state.iterations());
  state.counters["differing_rays"] = static_cast<double>(differing);
}
BENCHMARK(BM_PickAndHoverBesideEmbree)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(41);

// A rebuild installs a new mesh: its index is built on a worker, and a pick meanwhile walks the triangles.
void BM_FirstPickAfterNewMesh(benchmark::State& state) {
  static View view;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_shared<const tessellate::DisplayMesh>(*million_triangles());
    render::set_scene_mesh(view.app.viewport, std::move(copy));
    state.ResumeTiming();
    benchmark::DoNotOptimize(render::pick_at(view.app.viewport, view.app.viewport.camera, kRect, pointer_at(0)));
    state.PauseTiming();
    jobs::wait_for_threads(std::chrono::seconds(60));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPickAfterNewMesh)->Unit(benchmark::kMillisecond)->Iterations(5);

// A new result under a still pointer and camera: the hover makes its screen lists again and searches them.
void BM_FirstHoverAfterNewResult(benchmark::State& state) {
  View& view = features_view();
  std::size_t step = 0;
  for (auto _ : state) {
    ++view.app.results_applied;
    app::update_hover(view.app, kRect, app::ScreenPoint{pointer_at(step)[0], pointer_at(step)[1]});
    ++step;
  }
}
BENCHMARK(BM_FirstHoverAfterNewResult)->Unit(benchmark::kMicrosecond);

// What the worker does for a new mesh, off the window's thread.
void BM_PickIndexBuild(benchmark::State& state) {
  const auto mesh = million_triangles();
  for (auto _ : state) benchmark::DoNotOptimize(render::PickIndex(*mesh));
}
BENCHMARK(BM_PickIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return vx::bench::run_with_ratios(argc, argv, {
      {"BM_PartViewPickAndHover", "BM_EmbreeIntersect1"},
  });
}
