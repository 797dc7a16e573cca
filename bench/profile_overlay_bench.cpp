// The open extrusion dialog's profile overlay over 100 circles, seen from above, the pointer on one of
// them. Steady: `paint_profile_choice_overlay` in a harness frame, replaying its cached mesh, beside a
// bare draw list given the same triangles. Rebuild: the camera turns a little before every frame.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/dialogs/dialog_session.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/start/app_start.hpp"
#include "paired.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"
#include "gui/dialogs/profile_overlay.hpp"
#include "pennox/core/harness.hpp"
#include "pennox/core/ui.hpp"
#include "pennox/theme/palette.hpp"
#include "pennox/theme/theme.hpp"
#include "render/camera_ops.hpp"
#include "render/projection.hpp"
#include "sketch/model/model.hpp"

namespace {

namespace app = vx::app;
namespace doc = vx::doc;
namespace pennox = vx::pennox;
using namespace vx::features::testing;

const pennox::Rect kView{0, 0, 1280, 800};

app::AppState circles() {
  vx::sketch::Sketch s = vx::sketch::empty_sketch();
  for (int i = 0; i < 100; ++i) {
    vx::sketch::add_circle(s, vx::sketch::add_point(s, 10.0 * (i % 10), 10.0 * (i / 10)), 4.0);
  }
  doc::Document d = doc::new_document();
  d.parts[0] = part_of({sketch_feature(1, std::move(s)), extrude_feature(2, extrusion(1, 10))});
  app::AppState a = app::init_app_state(doc::Settings{}, std::move(d));
  app::wait_for_rebuild(a);
  a.viewport.camera.target = {45, 45, 0};
  a.viewport.camera.pitch = 1.5f;
  a.viewport.camera.distance = 160.0f;
  (void)app::open_feature_dialog(a, doc::FeatureId{2});
  return a;
}

struct Fixture {
  pennox::Harness harness{{1280.0f, 800.0f}};
  app::AppState app = circles();
  Fixture() {
    vx::theme::apply_theme(harness.ctx(), vx::theme::Settings{vx::theme::ThemeChoice::Paper});
    const vx::render::Point2f p = vx::render::project_point(app.viewport.camera, {0, 0, 1280, 800}, {40, 40, 0});
    harness.move({p[0], p[1]});
  }
  void overlay_frame() {
    harness.frame([&](pennox::Ui& ui) { vx::gui::dialogs::paint_profile_choice_overlay(app, ui, kView); });
  }
};

void BM_SteadyOverlayBesideABareDrawList(benchmark::State& state) {
  Fixture f;
  f.overlay_frame();
  const vx::gui::dialogs::ProfileOverlayColours colours{vx::gui::dialogs::kProfileHighlight,
                                                        vx::theme::active_palette().text_muted()};
  // The same triangles in the same runs of vertices, ready for the draw list.
  struct Run {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
  };
  std::vector<Run> runs;
  std::size_t triangles = 0;
  for (const auto& mesh : vx::gui::dialogs::profile_choice_overlay(f.app, kView, std::nullopt, colours))
    for (const vx::kit::FillMesh::Piece& p : mesh->pieces) {
      Run& run = runs.emplace_back();
      for (std::uint32_t i = 0; i < p.vertex_count; ++i) {
        const auto& v = mesh->vertices[p.first_vertex + i];
        run.vertices.push_back(ImDrawVert{{v.x, v.y}, {0, 0}, v.colour});
      }
      for (std::uint32_t i = 0; i < p.index_count; ++i) run.indices.push_back(static_cast<ImDrawIdx>(mesh->indices[p.first_index + i]));
      triangles += run.indices.size() / 3;
    }
  state.counters["triangles"] = double(triangles);
  const auto plain = [&] {
    f.harness.frame([&](pennox::Ui& ui) {
      ImDrawList& list = ui.draw_list();
      list.PushClipRect({kView.x0, kView.y0}, {kView.x1, kView.y1}, true);
      for (const Run& run : runs) {
        if (!(list.Flags & ImDrawListFlags_AllowVtxOffset) && list._VtxCurrentIdx + run.vertices.size() > 65535u) break;
        list.PrimReserve(static_cast<int>(run.indices.size()), static_cast<int>(run.vertices.size()));
        const auto start = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
        for (const ImDrawVert& v : run.vertices) *list._VtxWritePtr++ = v;
        for (const ImDrawIdx i : run.indices) *list._IdxWritePtr++ = static_cast<ImDrawIdx>(start + i);
        list._VtxCurrentIdx += static_cast<unsigned>(run.vertices.size());
      }
      list.PopClipRect();
    });
  };
  vx::bench::alternate(state, [&] { f.overlay_frame(); }, plain);
}

void BM_RebuildingOverlayFrame(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    f.app.viewport.camera.yaw += 1e-3f;
    f.overlay_frame();
  }
}

}  // namespace

BENCHMARK(BM_SteadyOverlayBesideABareDrawList)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);
BENCHMARK(BM_RebuildingOverlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(100);
