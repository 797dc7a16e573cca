/*
 * Moves newly inserted components from their provisional places to a spot beside the rest of the
 * assembly. An insertion notes the component with its provisional translation; once the part
 * topologies are there to measure, the pending list is taken and worked through in insertion
 * order. Each component gets a translation computed from world boxes, written both to the document
 * and to the journal's recorded states. The noted translation doubles as a check: a component
 * standing anywhere else is left alone.
 */
#include "app/assembly_scene/placement.hpp"

#include <algorithm>
#include <utility>
#include <variant>
#include <limits>
#include <span>
#include <vector>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/assembly_scene/assembly_state.hpp"
#include "app/assembly_scene/scene.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/journal.hpp"
#include "assembly/frame.hpp"
#include "tessellate/display_mesh.hpp"

namespace vx::app {

namespace {

// Starts inside out, so it reads as empty until the first point is added, and that point sets both
// limits.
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
  // Corner 6 (binary 110) takes min x, max y, max z. All eight are placed because a turned box can
  // have its extreme at any of them.
  for (int corner = 0; corner < 8; ++corner) {
    const doc::Vec3 p{corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                      corner & 4 ? local.max.z : local.min.z};
    const doc::Vec3 r = assembly::rotate(q, p);
    box.add({r[0] + instance.translation[0], r[1] + instance.translation[1], r[2] + instance.translation[2]});
  }
}

}  // namespace

// The result is a translation to set, not an offset to add, so it is right only when the component
// stands at translation zero in the given document. Others ending at x = 100 and a component
// spanning -10 to 30 give a gap of 10 and x = 120, which puts it at 110 to 150. In y and z the
// lower sides of the two boxes are lined up.
std::optional<doc::Vec3> placement_beside_others(const AppState& app, const doc::Document& document,
                                                 std::size_t assembly, doc::ComponentId id) {
  if (assembly >= document.assemblies.size()) return std::nullopt;
  const AssemblyState& s = *app.assembly;
  std::vector<std::optional<tessellate::Bounds>> bounds(document.parts.size());
  std::vector<bool> measured(document.parts.size(), false);
  WorldBox others, added;
  for (const SceneInstance& instance : assembly_instances(document, assembly)) {
    const std::size_t p = instance.part;
    if (p >= bounds.size()) continue;
    // Many instances can share a part, so its bounds are looked up once, and a part without a
    // topology is also marked as done.
    if (!measured[p]) {
      measured[p] = true;
      if (p < s.part_topologies.size() && s.part_topologies[p]) bounds[p] = tessellate::shape_bounds(s.part_topologies[p]->shape);
    }
    if (!bounds[p]) continue;
    // The first id of the path names the top-level component, so all the instances below a
    // subassembly count as one box.
    add_instance_box(!instance.path.empty() && instance.path.front() == id ? added : others, instance, *bounds[p]);
  }
  // Either there is nothing to stand beside, or no part of the component could be measured.
  if (others.empty() || added.empty()) return std::nullopt;
  // A quarter of the component's width, but at least 5 mm: a width of 12 would give 3, so 5 is
  // used.
  const double gap = std::max(0.25 * (added.max[0] - added.min[0]), 5.0);
  return doc::Vec3{others.max[0] + gap - added.min[0], others.min[1] - added.min[1], others.min[2] - added.min[2]};
}

namespace {

void place_one(AppState& app, const AssemblyState::PendingPlacement& pending,
               std::span<const AssemblyState::PendingPlacement> later) {
  if (pending.assembly >= app.document->assemblies.size()) return;
  doc::Assembly& assembly = app.document->assemblies[pending.assembly];
  const auto it = std::find_if(assembly.components.begin(), assembly.components.end(),
                               [&](const doc::Component& c) { return c.id == pending.component; });
  // The exact comparison is intended: the stepped value was noted at insertion, and any difference
  // means the component has been moved since.
  if (it == assembly.components.end() || it->transform.translation != pending.stepped) return;
  // Measured from the origin, where the component's box is its part's own; the components inserted after
  // it, still at their stepped places, are not yet where they will stand.
  doc::Document measured = *app.document;
  auto& components = measured.assemblies[pending.assembly].components;
  // A later component is dropped from the copy only while it still stands at its stepped place;
  // one moved meanwhile counts as an obstacle.
  std::erase_if(components, [&](const doc::Component& c) {
    return std::any_of(later.begin(), later.end(), [&](const AssemblyState::PendingPlacement& next) {
      return next.assembly == pending.assembly && next.component == c.id && c.transform.translation == next.stepped;
    });
  });
  for (doc::Component& c : components)
    if (c.id == pending.component) c.transform.translation = {0.0, 0.0, 0.0};
  const auto beside = placement_beside_others(app, measured, pending.assembly, pending.component);
  // Leaving here keeps both the document and the journal untouched.
  if (!beside || *beside == pending.stepped) return;
  // Tests the translation again in each state it is given, because the journal also holds states
  // where the component is absent or stands elsewhere, and those must stay as recorded.
  const auto move_in = [&](doc::Assembly& a) {
    for (doc::Component& c : a.components)
      if (c.id == pending.component && c.transform.translation == pending.stepped) c.transform.translation = *beside;
  };
  move_in(assembly);
  // The stepped place only stood in: every recorded state that still holds it takes the new one, so that
  // an undo or a redo puts the component where the view showed it.
  const auto in_step = [&](doc::Step& step) {
    // These three kinds of step are the ones handled here as holding assembly records. Their
    // before state is optional, so it is tested each time.
    if (auto* replaced = std::get_if<doc::step::ReplaceAssembly>(&step); replaced && replaced->index == pending.assembly) {
      move_in(replaced->after);
      if (replaced->before) move_in(*replaced->before);
    } else if (auto* changed = std::get_if<doc::step::ChangeDocument>(&step)) {
      const auto in_change = [&](doc::step::DocumentChange& change) {
        for (doc::step::ChangedAssembly& a : change.assemblies)
          if (a.index == pending.assembly) move_in(a.value);
      };
      in_change(changed->after);
      if (changed->before) in_change(*changed->before);
    } else if (auto* whole = std::get_if<doc::step::ReplaceDocument>(&step)) {
      // A recorded document may hold fewer assemblies than the current one, so the index is
      // checked against each state separately.
      if (pending.assembly < whole->after.assemblies.size()) move_in(whole->after.assemblies[pending.assembly]);
      if (whole->before && pending.assembly < whole->before->assemblies.size())
        move_in(whole->before->assemblies[pending.assembly]);
    }
  };
  // By position: each step is changed, and so becomes the journal's own where a recovery copy shares it.
  for (std::size_t i = 0; i < app.journal->done.size(); ++i) in_step(app.journal->done[i]);
  // Undone steps are changed too, or a redo would bring back the stepped place.
  for (std::size_t i = 0; i < app.journal->undone.size(); ++i) in_step(app.journal->undone[i]);
}

}  // namespace

// The translation must be exactly the one the component was inserted with, since placing later
// compares against it.
void note_pending_placement(AppState& app, std::size_t assembly, doc::ComponentId component, doc::Vec3 stepped) {
  app.assembly->pending_placements.push_back({assembly, component, stepped});
}

void place_pending_components(AppState& app) {
  // The list is emptied before the work starts, so each entry is tried once, whether or not it
  // could be placed.
  const std::vector<AssemblyState::PendingPlacement> pending = std::exchange(app.assembly->pending_placements, {});
  // Of three pending components, the first ignores the other two, while the second is measured
  // against the first at its final place and ignores the third. Working in another order would
  // change where they land.
  for (std::size_t i = 0; i < pending.size(); ++i)
    place_one(app, pending[i], std::span(pending).subspan(i + 1));
}

}  // namespace vx::app
