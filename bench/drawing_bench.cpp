// Three pairs, in alternated runs; the counter ratio is ours / plain.
// - One front view of a 200 x 100 x 10 plate with 200 holes of diameter 4: through run_projection_job
//   (the part's evaluation and its measure cached, as on the projection thread after the first job; the
//   view projected every time) against kernel::adapter::project_view of the evaluated body with the same
//   request.
// - The plate's four standard views in one job, projected side by side, against the same four in four
//   jobs one after another, target 0.6× or less.
// - A steady frame of the drawing canvas holding 1,000 dimensions (between centre marks of a view, so no
//   model is needed), with the pointer over one of them: the canvas input, hover, the four sheet
//   painters and the adapter onto the ImGui draw list in the widget harness, against a bare ImGui frame
//   of the same items (census.hpp: the frame's widgets and texts, and every line, fill and circle of the
//   four painters, in screen points computed beforehand).
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <variant>

#include "app/drawing/drawing_canvas.hpp"
#include "app/drawing/drawing_commands.hpp"
#include "app/drawing/drawing_projection.hpp"
#include "app/drawing/drawing_state.hpp"
#include "app/drawing/painted_dimensions.hpp"
#include "app/drawing/sheet_painters.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "gui/drawing/drawing_view.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/theme/theme.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "features/evaluate.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/bridge/shape.hpp"
#include "census.hpp"
#include "paired.hpp"
#include "sketch/model/model.hpp"

namespace {

using namespace vx;

doc::Document plate_document() {
  doc::Document document = doc::new_document();
  doc::Part& part = document.parts.front();
  part.features.clear();
  sketch::Sketch s = sketch::empty_sketch();
  sketch::add_rectangle(s, 0, 0, 200, 100);
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 10; ++j) sketch::add_circle(s, sketch::add_point(s, 5 + 10.0 * i, 5 + 10.0 * j), 2.0);
  part.features.push_back(doc::Feature{doc::FeatureId{1}, "Sketch", false,
                                       doc::feature_kind::Sketch{doc::SketchFeature{
                                           doc::sketch_plane::Base{doc::BasePlane::XY, 0}, std::move(s), {}}},
                                       std::nullopt});
  doc::ExtrudeFeature e;
  e.sketch = doc::FeatureId{1};
  e.depth = 10;
  part.features.push_back(
      doc::Feature{doc::FeatureId{2}, "Extrude", false, doc::feature_kind::Extrude{e}, std::nullopt});
  part.next_id = 3;
  return document;
}

void BM_FrontViewThroughTheJobBesideTheKernel(benchmark::State& state) {
  kernel::bridge::init_kernel_thread();
  auto document = std::make_shared<const doc::Document>(plate_document());
  doc::Sheet sheet;
  sheet.next_view = 1;
  const std::uint32_t id = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Front}, {100, 100}, 1);
  auto request = io::view_projection_setup(sheet, id, false);
  if (!request) {
    state.SkipWithError("no view request");
    return;
  }
  app::ProjectionJob job;
  job.generation = 1;
  job.document = document;
  job.source = doc::drawing_source::Part{0};
  job.views.emplace_back(io::projection_setup_key(*request), *request);

  app::PartEvaluationCaches cache;
  app::ViewCache measured;
  const auto first = app::run_projection_job(job, cache, [] { return false; }, &measured);
  if (!first || first->error) {
    state.SkipWithError("the plate did not project");
    return;
  }
  if (cache.empty()) {
    state.SkipWithError("the projection kept no evaluation of the plate");
    return;
  }
  const features::PartEvaluation evaluation = features::evaluate_part(cache.front(), document->parts.front(), {});
  const features::SharedBody& model = evaluation.model;
  const auto& f = request->frame.frame;
  kernel::adapter::ViewRequest plain_request;
  plain_request.direction = {f.n[0], f.n[1], f.n[2]};
  plain_request.x_direction = {f.x[0], f.x[1], f.x[2]};
  plain_request.hidden_lines = 1;
  plain_request.exact = model->topology.faces.size() <= 3000 ? 1 : 0;
  state.counters["faces"] = double(model->topology.faces.size());

  bench::alternate(
      state, [&] { benchmark::DoNotOptimize(app::run_projection_job(job, cache, [] { return false; }, &measured)); },
      [&] { benchmark::DoNotOptimize(kernel::adapter::project_view(model->shape, plain_request)); },
      [&] { measured.views.clear(); });
}

// The plate's four standard views (front, top, right and isometric) in one job, projected side by side,
// against the same four views in four jobs of one view each, projected one after another; both with the
// part's evaluation and measure cached and every view projected each time.
void BM_FourViewsTogetherBesideOneAfterAnother(benchmark::State& state) {
  kernel::bridge::init_kernel_thread();
  auto document = std::make_shared<const doc::Document>(plate_document());
  doc::Sheet sheet;
  sheet.next_view = 1;
  app::ProjectionJob together;
  together.generation = 1;
  together.document = document;
  together.source = doc::drawing_source::Part{0};
  std::vector<app::ProjectionJob> alone;
  for (const doc::ViewOrientation o : {doc::ViewOrientation::Front, doc::ViewOrientation::Top,
                                       doc::ViewOrientation::Right, doc::ViewOrientation::Iso}) {
    const std::uint32_t id = doc::add_sheet_view(sheet, doc::view_kind::Base{o}, {100, 100}, 1);
    auto request = io::view_projection_setup(sheet, id, false);
    if (!request) {
      state.SkipWithError("no view request");
      return;
    }
    together.views.emplace_back(io::projection_setup_key(*request), *request);
    app::ProjectionJob one = together;
    one.views = {together.views.back()};
    alone.push_back(std::move(one));
  }
  app::PartEvaluationCaches cache;
  app::ViewCache measured;
  const auto first = app::run_projection_job(together, cache, [] { return false; }, &measured);
  if (!first || first->error || first->views.size() != 4) {
    state.SkipWithError("the plate did not project");
    return;
  }
  state.counters["threads"] = double(std::thread::hardware_concurrency());
  bench::alternate(
      state, [&] { benchmark::DoNotOptimize(app::run_projection_job(together, cache, [] { return false; }, &measured)); },
      [&] {
        for (const app::ProjectionJob& one : alone) {
          benchmark::DoNotOptimize(app::run_projection_job(one, cache, [] { return false; }, &measured));
          measured.views.clear();
        }
      },
      [&] { measured.views.clear(); });
  // Side by side the job lasts at least as long as its slowest view: that view's share of the four one
  // after another is the ratio's floor (floor_ratio), whatever the threads.
  double slowest = 0, sum = 0;
  for (const app::ProjectionJob& one : alone) {
    std::vector<double> times;
    for (int k = 0; k < 3; ++k) {
      measured.views.clear();
      times.push_back(bench::wall_seconds([&] {
        benchmark::DoNotOptimize(app::run_projection_job(one, cache, [] { return false; }, &measured));
      }));
    }
    const double t = bench::median(times);
    slowest = std::max(slowest, t);
    sum += t;
  }
  measured.views.clear();
  state.counters["slowest_view_ms"] = 1e3 * slowest;
  state.counters["views_ms"] = 1e3 * sum;
  state.counters["floor_ratio"] = sum > 0 ? slowest / sum : 0;
}

// 40 centre marks along a view and 1,000 horizontal dimensions between neighbouring marks, stacked in
// rows 4 mm apart.
app::AppState dimensions_state() {
  app::AppState app = app::init_app_state(doc::Settings{}, doc::new_document());
  app::new_drawing(app);
  app.drawing->arrangement_pending = false;
  doc::Drawing copy = app.document->drawings[0];
  doc::Sheet& sheet = copy.sheets[0];
  // One base view, not projected: its view point (x, y) sits at sheet point (10 + x, 20 + y).
  sheet.views.clear();
  const std::uint32_t view = doc::add_sheet_view(sheet, doc::view_kind::Base{doc::ViewOrientation::Front}, {10, 20}, 1);
  for (std::uint32_t i = 0; i < 40; ++i)
    sheet.annotations.push_back({i + 1, view, doc::annotation_kind::CenterMark{{20.0 + 10.0 * i, 30}, 2.0, {}}});
  for (std::uint32_t i = 0; i < 1000; ++i) {
    doc::Dimension d;
    d.id = i + 1;
    d.view = view;
    d.kind = doc::DimKind::Horizontal;
    const std::uint32_t a = i % 39 + 1;
    d.refs = {doc::DimRef{{}, doc::dim_target::Annotation{a}}, doc::DimRef{{}, doc::dim_target::Annotation{a + 1}}};
    d.at = {25.0 + 10.0 * (i % 39), 36.0 + 4.0 * static_cast<double>(i / 39)};
    sheet.dimensions.push_back(std::move(d));
  }
  (void)app::commit_drawing_change(app, std::move(copy), "dimensions", false);
  return app;
}

void BM_DimensionFrameBesideABareDrawList(benchmark::State& state) {
  app::AppState app = dimensions_state();
  pennox::Harness harness({1280.0f, 800.0f});
  theme::apply_theme(harness.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  const auto ours = [&] { harness.frame([&](pennox::Ui& ui) { gui::drawing::drawing_workspace_view(app, ui); }); };
  ours();  // fits the sheet
  // The pointer rests on the first dimension's line, so every frame looks for the hovered element.
  const app::ScreenPoint hover = app::sheet_to_screen(*app.drawing, {0, 0}, {35.0, 56.0});
  harness.move({hover[0], hover[1]});
  ours();

  // The census of that frame (its widgets, and the shapes it painted through the toolkit: the backdrop and
  // every text), and the lines, fills and circles its four painters put straight into the draw list, in
  // screen points: the bare frame draws all of them.
  const bench::Census census = bench::census_of(harness.ctx(), ours);
  const int our_vertices = bench::rendered_vertices(harness.ctx());
  struct Item {
    std::vector<ImVec2> points;
    enum class Kind { Polyline, Closed, Fill, Circle, Disc } kind = Kind::Polyline;
    float width = 1.0f;  // a circle's radius for Circle and Disc
    float stroke = 1.0f;
  };
  std::vector<Item> items;
  {
    const doc::Drawing& drawing = app.document->drawings[0];
    const app::PaintTarget target{&drawing, &drawing.sheets[0], 0, false};
    app::SheetShapes shapes;
    app::paint_sheet(app, target, shapes);
    const app::PaintedDimensions dimensions = app::painted_dimensions(app, target);
    shapes.items.insert(shapes.items.end(), dimensions.shapes.items.begin(), dimensions.shapes.items.end());
    app::paint_annotations(app, target, shapes);
    app::paint_parts_lists(app, target, shapes);
    const double zoom = app.drawing->zoom;
    const auto screen = [&](app::Vec2 p) {
      const app::ScreenPoint q = app::sheet_to_screen(*app.drawing, {0, 0}, p);
      return ImVec2{q[0], q[1]};
    };
    const auto width = [&](app::Stroke s) {
      if (s == app::Stroke::Frame) return 1.5f;
      if (s == app::Stroke::Hair) return 1.0f;
      return static_cast<float>(s == app::Stroke::Heavy ? app::heavy_width_px(zoom) : app::light_width_px(zoom));
    };
    for (const app::SheetShape& shape : shapes.items) {
      Item item;
      if (const auto* line = std::get_if<app::shape::Line>(&shape)) {
        item.width = width(line->stroke);
        for (const app::Vec2& p : line->points) item.points.push_back(screen(p));
        if (line->chain) {
          // A centre line is drawn piece by piece.
          for (std::size_t i = 1; i < item.points.size(); ++i)
            for (const auto& piece : app::dash_dot_pieces({item.points[i - 1].x, item.points[i - 1].y},
                                                          {item.points[i].x, item.points[i].y}, zoom))
              items.push_back({{ImVec2{static_cast<float>(piece[0][0]), static_cast<float>(piece[0][1])},
                                ImVec2{static_cast<float>(piece[1][0]), static_cast<float>(piece[1][1])}},
                               Item::Kind::Polyline, item.width});
          continue;
        }
        if (item.points.size() < 2) continue;
        item.kind = line->closed ? Item::Kind::Closed : Item::Kind::Polyline;
      } else if (const auto* fill = std::get_if<app::shape::Fill>(&shape)) {
        for (const app::Vec2& p : fill->points) item.points.push_back(screen(p));
        if (item.points.size() < 3) continue;
        item.kind = Item::Kind::Fill;
      } else if (const auto* circle = std::get_if<app::shape::Circle>(&shape)) {
        item.points.push_back(screen(circle->centre));
        item.kind = circle->filled ? Item::Kind::Disc : Item::Kind::Circle;
        item.width = static_cast<float>(circle->radius * zoom);
        item.stroke = width(circle->stroke);
      } else {
        continue;  // texts are in the census; no pictures here
      }
      items.push_back(std::move(item));
    }
  }
  pennox::Harness bare_harness({1280.0f, 800.0f});
  theme::apply_theme(bare_harness.ctx(), theme::Settings{theme::ThemeChoice::Paper});
  // Neither side records its shapes while timed, as the window does not (census_of turned ours off).
  bare_harness.ctx().set_record_shapes(false);
  const auto plain = [&] {
    bare_harness.frame([&](pennox::Ui&) {
      bench::bare_frame(census, [&](ImDrawList& list) {
        const ImU32 ink = IM_COL32(27, 30, 35, 255);
        for (const Item& item : items) {
          const ImVec2* p = item.points.data();
          const int n = static_cast<int>(item.points.size());
          switch (item.kind) {
            case Item::Kind::Polyline: list.AddPolyline(p, n, ink, 0, item.width); break;
            case Item::Kind::Closed: list.AddPolyline(p, n, ink, ImDrawFlags_Closed, item.width); break;
            case Item::Kind::Fill: list.AddConvexPolyFilled(p, n, ink); break;
            case Item::Kind::Circle: list.AddCircle(p[0], item.width, ink, 0, item.stroke); break;
            case Item::Kind::Disc: list.AddCircleFilled(p[0], item.width, ink); break;
          }
        }
      });
    });
  };
  plain();
  state.counters["items"] = double(items.size());
  state.counters["widgets"] = static_cast<double>(census.widgets.size());
  state.counters["texts"] = static_cast<double>(census.texts);
  state.counters["ours_vtx"] = our_vertices;
  state.counters["imgui_vtx"] = bench::rendered_vertices(bare_harness.ctx());
  bench::alternate(state, ours, plain, [] {});
}

}  // namespace

BENCHMARK(BM_DimensionFrameBesideABareDrawList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_FrontViewThroughTheJobBesideTheKernel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FourViewsTogetherBesideOneAfterAnother)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
