/*
 * Turns a JSON value into a plane reference by trying base plane names, then a datum object, then
 * a face of the evaluated body. The first two need no body, so they work on an empty part.
 */
#include "tools/plane_arg.hpp"

#include "app/state/app_state.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "pennox/i18n/text.hpp"
#include "tools/selectors.hpp"

namespace vx::tools {

Read<doc::PlaneRef> read_plane_ref_arg(const app::AppState& app, const Json& value) {
  if (value.is_string()) {
    // Upper-cased in a copy: "xy" matches XY, while text that matches no base plane reaches the
    // face lookup in its original case.
    std::string word = value.get<std::string>();
    for (char& c : word)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (word == "XY") return doc::plane_ref::Base{doc::BasePlane::XY};
    if (word == "XZ") return doc::plane_ref::Base{doc::BasePlane::XZ};
    if (word == "YZ") return doc::plane_ref::Base{doc::BasePlane::YZ};
  }
  if (value.is_object() && value.contains("datum")) {
    auto id = parse_feature_id(value["datum"]);
    if (!id) return std::unexpected(id.error());
    return doc::plane_ref::Datum{*id};
  }
  const features::BodyData* model = app.evaluation ? app.evaluation->model.get() : nullptr;
  if (!model) return std::unexpected(std::string(i18n::ui("la piece n'a pas de corps", "the part has no body")));
  auto face = select_face_index(model->topology.names, value);
  if (!face) return std::unexpected(face.error());
  // The selected index is exchanged for a face reference, and a face that yields none is refused.
  auto ref = features::face_ref_of(model->topology, *face);
  if (!ref) return std::unexpected(std::string(i18n::ui("face sans nom", "face without a name")));
  return doc::plane_ref::Face{std::move(*ref)};
}

}  // namespace vx::tools
