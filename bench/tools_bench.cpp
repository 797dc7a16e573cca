// Three reading tools through control_dispatch on a 200-feature part (a hundred blocks, each a sketch and
// its extrusion), beside the direct work they wrap: the part's JSON form, the feature rows and the face
// and edge records of the evaluated topology, checked equal before timing. Both sides run in the same
// iterations, each going first every other time, and the counters give their ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/records/app_values.hpp"
#include "features/tests/fixtures.hpp"
#include "features/topology.hpp"
#include "tools/answers.hpp"
#include "tools/dispatch.hpp"
#include "tools/entry_builders.hpp"

namespace {

namespace app = vx::app;
namespace doc = vx::doc;
namespace tools = vx::tools;
using namespace vx::features::testing;

constexpr int kBlocks = 100;

doc::Document blocks() {
  std::vector<doc::Feature> list;
  for (int i = 0; i < kBlocks; ++i) {
    const auto sketch = static_cast<std::uint32_t>(2 * i + 1);
    list.push_back(sketch_feature(sketch, rectangle(20.0 * i, 0, 10, 10)));
    list.push_back(extrude_feature(sketch + 1, extrusion(sketch, 10)));
  }
  doc::Document d = doc::new_document();
  d.parts[0] = part_of(std::move(list));
  return d;
}

struct Answers {
  tools::Json part, rows, faces, edges;
};

Answers dispatched(app::AppState& state) {
  Answers a;
  auto take = [&](const char* tool) {
    auto r = tools::control_dispatch(state, tool, tools::Json::object());
    return r ? std::move(*r) : tools::Json();
  };
  a.part = take("get_part");
  tools::Json listed = take("list_features");
  if (listed.is_object() && listed.contains("features")) a.rows = std::move(listed["features"]);
  tools::Json geometry = take("geometry");
  if (geometry.is_object() && geometry.contains("faces")) a.faces = std::move(geometry["faces"]);
  if (geometry.is_object() && geometry.contains("edges")) a.edges = std::move(geometry["edges"]);
  return a;
}

Answers direct(const app::AppState& state) {
  Answers a;
  const doc::Part& part = state.document->parts[0];
  a.part = doc::part_to_value_app(part);
  a.rows = tools::Json::array();
  for (const auto& f : part.features) a.rows.push_back(tools::feature_list_record(f, &state.evaluation->statuses));
  const auto& topology = state.evaluation->model->topology;
  a.faces = tools::Json::array();
  for (std::size_t i = 0; i < topology.faces.size() && i < 400; ++i)
    a.faces.push_back(tools::face_info_record(topology.faces[i], i, topology.names));
  a.edges = tools::geometry_edge_entries(topology.edges, 400);
  return a;
}

void BM_ReadingToolsBesideDirectExport(benchmark::State& bench) {
  using Clock = std::chrono::steady_clock;
  app::AppState state = app::init_app_state(doc::Settings{}, blocks());
  // Both sides answer the same: the tools' answers are the records the direct side makes.
  {
    const Answers tool = dispatched(state), made = direct(state);
    if (tool.part != made.part || tool.rows != made.rows || tool.faces != made.faces || tool.edges != made.edges ||
        made.faces.empty() || made.edges.empty()) {
      bench.SkipWithError("the tools answer other records than the direct side makes");
      return;
    }
    bench.counters["faces"] = static_cast<double>(made.faces.size());
    bench.counters["edges"] = static_cast<double>(made.edges.size());
  }
  double tool_seconds = 0, direct_seconds = 0;
  bool tools_first = true;
  for (auto _ : bench) {
    for (int pass = 0; pass < 2; ++pass) {
      const bool ours = (pass == 0) == tools_first;
      const auto start = Clock::now();
      Answers a = ours ? dispatched(state) : direct(state);
      benchmark::DoNotOptimize(a);
      (ours ? tool_seconds : direct_seconds) += std::chrono::duration<double>(Clock::now() - start).count();
    }
    tools_first = !tools_first;
  }
  const auto n = static_cast<double>(bench.iterations());
  bench.counters["tools_ms"] = 1000 * tool_seconds / n;
  bench.counters["direct_ms"] = 1000 * direct_seconds / n;
  bench.counters["tools_over_direct_time"] = tool_seconds / direct_seconds;
}
}  // namespace

BENCHMARK(BM_ReadingToolsBesideDirectExport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
