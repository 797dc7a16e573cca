// One frame of a joint drive: 50 plates stacked by Distance mates, each drawn with the same 20,000-
// triangle mesh. Ours: `step_assembly_motion` moves the first mate's value, solves the mates and updates
// the scene's transforms. Plain: the same solve by `solve_assembly` and `merge_instance_meshes` of the
// 50 placed meshes. Timed in pairs; the target is a ratio of at most 1.3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "app/assembly/assembly_motion.hpp"
#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "assembly/element_frames.hpp"
#include "assembly/mate_solver.hpp"
#include "paired.hpp"
#include "features/tests/fixtures.hpp"

namespace {

namespace app = vx::app;
namespace doc = vx::doc;
using namespace vx::features::testing;

// Builds a document of stacked plates, opens it in the Assembly workspace and waits for its jobs,
// then puts one shared grid mesh in place of the part's own and starts a drive on mate 1. From
// there two lambdas take turns: one steps the live app state, the other solves a copy of the
// driven assembly and merges the placed meshes from scratch. The mesh swap has to come after the
// jobs and before the scene update that shows it.
constexpr std::uint32_t kInstances = 50;

// A grid of 100 × 100 squares, two triangles each: 20,000 triangles on one face.
vx::tessellate::SharedDisplayMesh grid_mesh() {
  vx::tessellate::DisplayMesh m;
  constexpr int n = 100;
  // Both loops include n, so there are 101 × 101 = 10,201 vertices, which neighbouring squares
  // share.
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      m.positions.push_back({0.5f * i, 0.3f * j, 10.0f});
      m.normals.push_back({0, 0, 1});
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // A row holds n + 1 vertices: for j = 1, i = 2 the corners are a = 103, b = 104, c = 204, d
      // = 205.
      const std::uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      m.triangles.insert(m.triangles.end(), {a, b, d, a, d, c});
      // One face index per triangle, not per corner, hence two entries for each square.
      m.triangle_faces.insert(m.triangle_faces.end(), {0, 0});
    }
  return std::make_shared<const vx::tessellate::DisplayMesh>(std::move(m));
}

doc::Document chain() {
  doc::Document d = doc::new_document();
  d.parts = {plate()};
  doc::Assembly a;
  for (std::uint32_t k = 1; k <= kInstances; ++k)
    a.components.push_back(doc::Component{doc::ComponentId{k}, "C" + std::to_string(k), doc::component_source::Part{0},
                                          {{0, 0, 12.0 * (k - 1)}, {0, 0, 0, 1}}, k == 1});
  a.next_component = kInstances + 1;
  // Each mate joins plate k to plate k + 1, so 50 plates take 49 mates and the next free mate id
  // is 50.
  for (std::uint32_t k = 1; k < kInstances; ++k) {
    const doc::MateRef top{{doc::ComponentId{k}}, doc::mate_element::Face{{"F2/end", {}}}};
    const doc::MateRef bottom{{doc::ComponentId{k + 1}}, doc::mate_element::Face{{"F2/start", {}}}};
    a.mates.push_back(doc::Mate{k, "Distance" + std::to_string(k), doc::mate_kind::Distance{2}, top, bottom, false,
                                doc::Vec2{1, 5}});
  }
  a.next_mate = kInstances;
  d.assemblies = {a};
  return d;
}

void BM_JointDriveFrameBesideSolveAndMerge(benchmark::State& state) {
  app::AppState app = app::init_app_state(doc::Settings{}, chain());
  app.edit_mode = app::EditMode::Assembly;
  app.active_assembly = 0;
  app::start_assembly_jobs(app);
  app::wait_assembly_jobs(app);
  app::AssemblyState& s = *app.assembly;
  const vx::tessellate::SharedDisplayMesh mesh = grid_mesh();
  s.part_meshes.at(0)->second = mesh;
  s.part_refiners.clear();
  app::update_assembly_scene(app, false);
  std::fprintf(stderr, "scene: %zu instances, %zu triangles\n", s.instances.size(),
               s.scene.mesh ? s.scene.mesh->triangles.size() / 3 : 0);
  if (!app::start_joint_drive(app, 1)) {
    // SkipWithError only marks the run as failed; without the return, the null drive would be read
    // below.
    state.SkipWithError("no drive");
    return;
  }
  const auto started = s.joint_drive->started;
  // A copy, so the plain side starts each solve from the same assembly while the drive goes on
  // changing its own.
  const doc::Assembly base = s.joint_drive->driven;
  const auto resolver = vx::assembly::element_resolver(*app.document, s.part_topologies, s.part_datums, 0);
  int frame = 0;
  vx::bench::alternate(
      state,
      [&] {
        ++frame;
        // Time is made up from the frame count, 16 ms a step, so the motion doesn't depend on how
        // long a frame takes: frame 3 is 48 ms after the start.
        benchmark::DoNotOptimize(app::step_assembly_motion(app, started + std::chrono::milliseconds(16 * frame)));
      },
      [&] {
        doc::Assembly driven = base;
        std::get<doc::mate_kind::Distance>(driven.mates[0].kind).value =
            app::joint_drive_value(1, 5, 0.016 * (frame + 1));
        const vx::assembly::MateSolveReport report =
            vx::assembly::solve_assembly(driven, resolver, vx::assembly::assembly_solve_options());
        std::vector<app::InstanceMesh> items;
        for (std::uint32_t k = 0; k < kInstances; ++k) {
          app::InstanceMesh item;
          // Copies a shared pointer, not the 20,000 triangles; their cost falls in the merge.
          item.mesh = mesh;
          item.scene_index = k;
          // Placements are matched to instances by index; an instance beyond the report's end
          // keeps the default rotation and translation.
          if (k < report.placements.size()) {
            item.rotation = report.placements[k].second.rotation;
            item.translation = report.placements[k].second.translation;
          }
          items.push_back(std::move(item));
        }
        benchmark::DoNotOptimize(app::merge_instance_meshes(items));
      });
  app::end_assembly_motion(app);
}
BENCHMARK(BM_JointDriveFrameBesideSolveAndMerge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
