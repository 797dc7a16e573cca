/*
 * Turns scene face ids into appearance slots. Each id is looked up in the scene's face map for its
 * instance and part-local face, the instance gives the part, and a per-part table tells which
 * override, if any, that face wears. The table is built from the evaluation held in AssemblyState
 * the first time a part is met, then shared by its other instances.
 */
#include "app/assembly_scene/appearances.hpp"

#include <map>
#include <optional>

#include "app/assembly_scene/assembly_state.hpp"
#include "features/topology.hpp"

namespace vx::app {
namespace {

// Per face of the part's final shape, the position of the override it wears; empty without overrides
// or without the part's evaluation.
std::vector<std::optional<std::size_t>> override_table(const AssemblyState& s, const doc::Part& part, std::size_t p) {
  if (part.appearances.empty() || p >= s.part_topologies.size() || !s.part_topologies[p]) return {};
  const features::BodyTopology& topology = s.part_topologies[p]->topology;
  std::vector<std::optional<std::size_t>> table(topology.faces.size());
  const PartBodyRows* rows = p < s.part_body_rows.size() ? s.part_body_rows[p].get() : nullptr;
  for (std::size_t j = 0; j < part.appearances.size(); ++j) {
    const auto* body = std::get_if<doc::appearance_target::Body>(&part.appearances[j].target);
    if (body == nullptr || rows == nullptr) continue;
    for (const BodyRow& row : rows->rows) {
      if (!(row.body == body->value) || !row.faces) continue;
      for (std::size_t f : *row.faces)
        if (f < table.size()) table[f] = j;
    }
  }
  // Runs after the body pass so that a face override wins whatever its place in the list: with a
  // face override at 0 and one for its body at 1, the face first gets 1, then 0.
  for (std::size_t j = 0; j < part.appearances.size(); ++j)
    if (const auto* face = std::get_if<doc::appearance_target::Face>(&part.appearances[j].target))
      if (auto f = features::find_face(topology, face->value); f && *f < table.size()) table[*f] = j;
  return table;
}

}  // namespace

void assembly_appearance_slots(const AssemblyState& s, std::span<const doc::Part> parts,
                               std::span<const std::size_t> base, std::vector<std::int32_t>& slots) {
  std::map<std::size_t, std::vector<std::optional<std::size_t>>> tables;  // built once per part
  const auto& faces = s.scene.face_map;
  for (std::size_t id = 0; id < slots.size() && id < faces.size(); ++id) {
    const auto [instance, face] = faces[id];
    if (instance >= s.instances.size()) continue;
    const std::size_t p = s.instances[instance].part;
    if (p >= parts.size() || p >= base.size()) continue;
    auto table = tables.find(p);
    if (table == tables.end()) table = tables.emplace(p, override_table(s, parts[p], p)).first;
    const auto& overrides = table->second;
    // With base[p] = 4, a face wearing override 2 gets 4 + 1 + 2 = 7 and a bare face gets 4. The
    // size test also covers the empty table.
    const std::size_t slot = face < overrides.size() && overrides[face] ? base[p] + 1 + *overrides[face] : base[p];
    slots[id] = static_cast<std::int32_t>(slot);
  }
}

}  // namespace vx::app
