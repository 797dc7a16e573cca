#include "app/assembly_scene/scene_refine.hpp"

#include <algorithm>

#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/scene_update.hpp"
#include "app/state/app_state.hpp"
#include "assembly/frame.hpp"

namespace vx::app {

tessellate::RefineView instance_refine_view(const tessellate::RefineView& world, const SceneInstance& instance) {
  tessellate::RefineView out = world;
  const std::optional<std::array<float, 16>> m = instance_matrix({instance}, 0);
  if (!m) return out;
  // Column-major: (VP · M) column c is VP applied to M's column c.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += double{world.view_projection[k][r]} * double{(*m)[static_cast<std::size_t>(c * 4 + k)]};
      out.view_projection[c][r] = static_cast<float>(sum);
    }
  // The eye taken back into the part: Rᵀ (eye − t).
  const assembly::Quat q = assembly::quat_normalized(instance.rotation);
  const assembly::Quat inverse{-q[0], -q[1], -q[2], q[3]};
  const assembly::Vec3 local =
      assembly::rotate(inverse, {world.eye[0] - instance.translation[0], world.eye[1] - instance.translation[1],
                                 world.eye[2] - instance.translation[2]});
  out.eye = {static_cast<float>(local[0]), static_cast<float>(local[1]), static_cast<float>(local[2])};
  return out;
}

namespace {

void send_sources(AssemblyState& s) {
  // The meshes held for each part: every source handed to the worker is joined with its part's, and one
  // whose part has none left is not sent.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const tessellate::DisplayMesh>>> meshes;
  for (std::size_t p = 0; p < s.part_meshes.size(); ++p)
    if (s.part_meshes[p]) meshes.emplace_back(p, s.part_meshes[p]->second);
  std::vector<RefineSource> sources;
  for (const auto& [p, naming] : s.drawn_sources) {
    RefineSource source;
    source.body = naming;
    source.key = p;
    auto joined = join_shared_by_key(meshes, std::move(source));
    if (!joined) continue;
    joined->entry.mesh = std::move(joined->shared);
    auto seed =
        std::find_if(s.part_refiners.begin(), s.part_refiners.end(), [&](const PartRefiner& r) { return r.part == p; });
    if (seed != s.part_refiners.end()) {
      joined->entry.seed = tessellate::RefineSeed{std::move(seed->seed)};
      s.part_refiners.erase(seed);
    }
    sources.push_back(std::move(joined->entry));
  }
  // A worker that cannot start leaves the coarse meshes; the next view tries again.
  s.refine_sources_sent = s.refinement.set_sources(std::move(sources)).has_value();
}

}  // namespace

void refresh_refine_sources(AssemblyState& s) {
  std::vector<std::pair<std::size_t, features::SharedBody>> drawn;
  for (const SceneInstance& inst : s.instances) {
    const std::size_t p = inst.part;
    if (p >= s.part_meshes.size() || !s.part_meshes[p]) continue;
    if (std::none_of(drawn.begin(), drawn.end(), [&](const auto& d) { return d.first == p; }))
      drawn.emplace_back(p, s.part_meshes[p]->first);
  }
  if (drawn == s.drawn_sources) return;
  s.drawn_sources = std::move(drawn);
  s.refine_sources_sent = false;
  // Until a view says where it looks from there is nothing to refine for: the refiners wait.
  if (s.refinement.running()) send_sources(s);
}

void assembly_refiner_view(AssemblyState& s, const tessellate::RefineView& world) {
  if (s.drawn_sources.empty()) return;
  if (!s.refine_sources_sent || !s.refinement.running()) send_sources(s);
  std::vector<ViewEntry> views;
  for (const auto& [p, naming] : s.drawn_sources) {
    ViewEntry entry{p, {}};
    for (const SceneInstance& inst : s.instances)
      if (inst.part == p) entry.instances.push_back(instance_refine_view(world, inst));
    if (!entry.instances.empty()) views.push_back(std::move(entry));
  }
  s.refinement.update_view(std::move(views));
}

KeyedMesh refined_part_mesh(const AssemblyState& s, std::size_t part) {
  auto drawn =
      std::find_if(s.drawn_sources.begin(), s.drawn_sources.end(), [&](const auto& d) { return d.first == part; });
  if (drawn == s.drawn_sources.end() || !s.refine_sources_sent) return std::nullopt;
  tessellate::SharedDisplayMesh mesh = s.refinement.refined_mesh(part);
  if (!mesh) return std::nullopt;
  return std::pair{drawn->second, std::move(mesh)};
}

bool poll_assembly_refinement(AppState& app, bool off_frame) {
  AssemblyState& s = *app.assembly;
  s.refinement.poll();
  // What a wait took in counts as well as what arrived now: the scene follows whatever is newest.
  std::vector<tessellate::SharedDisplayMesh> refined;
  for (const auto& source : s.drawn_sources) {
    KeyedMesh mesh = refined_part_mesh(s, source.first);
    refined.push_back(mesh ? mesh->second : nullptr);
  }
  if (refined == s.drawn_refined) return false;
  s.drawn_refined = std::move(refined);
  if (off_frame) request_assembly_scene(app, true);
  else update_assembly_scene(app, true);
  return true;
}

void wait_assembly_refinement(AppState& app, std::chrono::milliseconds limit) {
  if (!app.assembly->refinement.running()) return;
  app.assembly->refinement.wait_until_idle(limit);
  finish_assembly_scene(app);
  (void)poll_assembly_refinement(app);
}

}  // namespace vx::app
