#pragma once
// What the simulation tools answer and the preparation of a solve needs: the record of one study body,
// the material of each study body and the body and face behind a condition's face.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc-model/records/study_records.hpp"
#include "tools/args.hpp"

namespace vx::tools {

// One body of the study scope: its faces are numbered [face_start, face_end) over the whole scope.
struct ScopeBody {
  std::string name;
  doc::ComponentPath path;
  doc::BodyId body;
  bool component_body = false;  // reached through a component rather than a part body
  std::uint64_t face_start = 0;
  std::uint64_t face_end = 0;
};

struct FinishedMesh {
  std::size_t nodes = 0;
  std::vector<std::uint32_t> elements;  // 4 node numbers per tetrahedron, 10 when quadratic
  bool quadratic = false;
};

// One entry of the study's mesh list; `mesh` stays empty while it is computed.
struct StudyMeshEntry {
  doc::ComponentPath path;
  doc::BodyId body;
  bool component_body = false;
  std::optional<FinishedMesh> mesh;
};

// {name, component, body ("F12.0"), faces, mesh: null or {nodes, elements}}.
Json simulation_body_json(const ScopeBody& body, std::span<const StudyMeshEntry> meshes);
std::vector<doc::SimMaterial> study_body_materials(std::span<const ScopeBody> bodies,
                                                   std::span<const doc::BodyMaterial> materials,
                                                   const doc::SimMaterial& fallback);
// (position of the body in the scope, face index within it) for a face numbered over the whole scope;
// `scope_face` none when the reference found no face. Else "<condition> : face <name> introuvable".
Read<std::pair<std::size_t, std::size_t>> resolve_study_face(std::span<const ScopeBody> bodies,
                                                             std::optional<std::uint64_t> scope_face,
                                                             std::string_view face_name, std::string_view condition);

}  // namespace vx::tools
