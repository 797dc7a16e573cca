// One front view of a 200 x 100 x 10 plate with 200 holes of diameter 4: through run_projection_job
// (the part's evaluation and its measure cached, as on the projection thread after the first job; the
// view projected every time)
// against kernel::adapter::project_view of the evaluated body with the same request, in alternated
// pairs. The counter ratio is ours / plain.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/drawing/drawing_projection.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/sheet_edits.hpp"
#include "features/evaluate.hpp"
#include "io/drawing_view/view_helpers.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "kernel/bridge/shape.hpp"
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

  features::EvaluationCache cache;
  app::ViewCache measured;
  const auto first = app::run_projection_job(job, cache, [] { return false; }, &measured);
  if (!first || first->error) {
    state.SkipWithError("the plate did not project");
    return;
  }
  const features::PartEvaluation evaluation = features::evaluate_part(cache, document->parts.front(), {});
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

}  // namespace

BENCHMARK(BM_FrontViewThroughTheJobBesideTheKernel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
