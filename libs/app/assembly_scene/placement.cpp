#include "app/assembly_scene/placement.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/state/app_state.hpp"
#include "assembly/frame.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

namespace {

struct WorldBox {
  doc::Vec3 min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::max()};
  doc::Vec3 max{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                std::numeric_limits<double>::lowest()};
  bool empty() const { return min[0] > max[0]; }
  void add(const doc::Vec3& p) {
    for (int k = 0; k < 3; ++k) {
      min[k] = std::min(min[k], p[k]);
      max[k] = std::max(max[k], p[k]);
    }
  }
};

// The instance's part box, its eight corners placed in the world.
void add_instance_box(WorldBox& box, const SceneInstance& instance, const tessellate::Bounds& local) {
  const assembly::Quat q = assembly::quat_normalized(instance.rotation);
  for (int corner = 0; corner < 8; ++corner) {
    const doc::Vec3 p{corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                      corner & 4 ? local.max.z : local.min.z};
    const doc::Vec3 r = assembly::rotate(q, p);
    box.add({r[0] + instance.translation[0], r[1] + instance.translation[1], r[2] + instance.translation[2]});
  }
}

}  // namespace

std::optional<doc::Vec3> placement_beside_others(AppState& app, const doc::Document& document, std::size_t assembly,
                                                 doc::ComponentId id) {
  if (assembly >= document.assemblies.size()) return std::nullopt;
  AssemblyState& s = *app.assembly;
  evaluate_assembly_parts(document, s.evaluation_caches, s.part_topologies, assembly);
  std::vector<std::optional<tessellate::Bounds>> bounds(document.parts.size());
  std::vector<bool> measured(document.parts.size(), false);
  WorldBox others, added;
  for (const SceneInstance& instance : assembly_instances(document, assembly)) {
    const std::size_t p = instance.part;
    if (p >= bounds.size()) continue;
    if (!measured[p]) {
      measured[p] = true;
      if (p < s.part_topologies.size() && s.part_topologies[p]) bounds[p] = tessellate::shape_bounds(s.part_topologies[p]->shape);
    }
    if (!bounds[p]) continue;
    add_instance_box(!instance.path.empty() && instance.path.front() == id ? added : others, instance, *bounds[p]);
  }
  if (others.empty() || added.empty()) return std::nullopt;
  const double gap = std::max(0.25 * (added.max[0] - added.min[0]), 5.0);
  return doc::Vec3{others.max[0] + gap - added.min[0], others.min[1] - added.min[1], others.min[2] - added.min[2]};
}

}  // namespace vx::app
