#pragma once
// The assembly the drawing tests draw: a 20 mm cube at the origin and an 80 × 40 × 10 plate 100 along x,
// each part's one feature "Box1", shown in the assembly workspace.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "doc-model/edits/model_helpers.hpp"

namespace vx::app::test {

// The cube's part named names[0], the plate's names[1], each in its colour when given.
inline AppState two_box_assembly(const std::array<std::string, 2>& names,
                                 const std::array<std::optional<doc::Color>, 2>& colours = {}) {
  doc::Document document = doc::new_document();
  document.parts.clear();
  const std::array<doc::primitive::Box, 2> shapes{{{20, 20, 20}, {80, 40, 10}}};
  for (std::size_t i = 0; i < 2; ++i) {
    doc::Part part = doc::new_part(names[i]);
    doc::PrimitiveFeature box;
    box.shape = shapes[i];
    part.features.push_back(doc::Feature{doc::FeatureId{1}, "Box1", false, doc::feature_kind::Primitive{box}});
    part.next_id = 2;
    part.color = colours[i];
    document.parts.push_back(std::move(part));
  }
  doc::Assembly assembly;
  assembly.name = "A";
  for (std::uint32_t i = 0; i < 2; ++i) {
    doc::Component c;
    c.id = doc::ComponentId{i + 1};
    c.name = document.parts[i].name;
    c.source = doc::component_source::Part{i};
    c.transform.rotation = {0, 0, 0, 1};
    c.transform.translation = {100.0 * i, 0, 0};
    assembly.components.push_back(c);
  }
  document.assemblies.push_back(assembly);
  AppState app = init_app_state(doc::Settings{}, std::move(document));
  app.edit_mode = EditMode::Assembly;
  app.active_assembly = 0;
  return app;
}

}  // namespace vx::app::test
