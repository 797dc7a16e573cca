/*
 * Describes the bodies of a study and works out what belongs to each: its mesh, its material and
 * its faces. Bodies are matched to meshes and materials by component path and body id, and the
 * first match in the list decides. Faces are numbered through the whole scope, so a face number
 * also tells which body it is on.
 */
#include "tools/simulation_answers.hpp"

#include "doc-model/document/document.hpp"
#include "pennox/i18n/text.hpp"
#include "record/json.hpp"

namespace vx::tools {
namespace {

bool same_body(const doc::ComponentPath& path, const doc::BodyId& body, bool component, const StudyMeshEntry& e) {
  return e.path == path && e.body == body && e.component_body == component;
}

}  // namespace

Json simulation_body_json(const ScopeBody& body, std::span<const StudyMeshEntry> meshes) {
  Json r = Json::object();
  r["name"] = body.name;
  Json path = Json::array();
  for (const auto& id : body.path) path.push_back(record::num_u(id.value));
  r["component"] = std::move(path);
  r["body"] = doc::feature_id_text(body.body.feature) + "." + std::to_string(body.body.index);
  // An empty or reversed range counts as 0 faces; the unsigned subtraction would wrap to a huge
  // number.
  r["faces"] = record::num_u(body.face_end > body.face_start ? body.face_end - body.face_start : 0);
  r["mesh"] = Json();
  for (const auto& entry : meshes)
    if (same_body(body.path, body.body, body.component_body, entry)) {
      if (entry.mesh) {
        // `elements` is one flat list of node numbers, so 40 of them make 10 linear tetrahedra or
        // 4 quadratic ones.
        const std::size_t per = entry.mesh->quadratic ? 10 : 4;
        r["mesh"] = Json::object({{"nodes", record::num_u(entry.mesh->nodes)},
                                  {"elements", record::num_u(entry.mesh->elements.size() / per)}});
      }
      break;
    }
  return r;
}

// The answer has one material per body, in the order of `bodies`, with the fallback for a body
// that has no entry.
std::vector<doc::SimMaterial> study_body_materials(std::span<const ScopeBody> bodies,
                                                   std::span<const doc::BodyMaterial> materials,
                                                   const doc::SimMaterial& fallback) {
  std::vector<doc::SimMaterial> out;
  out.reserve(bodies.size());
  for (const auto& body : bodies) {
    const doc::SimMaterial* chosen = &fallback;
    for (const auto& m : materials)
      if (m.path == body.path && m.body == body.body) {
        chosen = &m.material;
        break;
      }
    out.push_back(*chosen);
  }
  return out;
}

Read<std::pair<std::size_t, std::size_t>> resolve_study_face(std::span<const ScopeBody> bodies,
                                                             std::optional<std::uint64_t> scope_face,
                                                             std::string_view face_name, std::string_view condition) {
  // With bodies covering [0, 6) and [6, 10), scope face 7 gives body 1, face 1. A number outside
  // the ranges ends in the same error as no number.
  if (scope_face)
    for (std::size_t i = 0; i < bodies.size(); ++i)
      if (*scope_face >= bodies[i].face_start && *scope_face < bodies[i].face_end)
        return std::pair<std::size_t, std::size_t>(i, static_cast<std::size_t>(*scope_face - bodies[i].face_start));
  std::string text(condition);
  text += i18n::ui(" : face ", ": face ");
  text += face_name;
  text += i18n::ui(" introuvable", " not found");
  return std::unexpected(std::move(text));
}

}  // namespace vx::tools
