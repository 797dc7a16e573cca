#pragma once
// Components, mate faces and a shown assembly for the assembly tests.
#include <cstdint>
#include <string>
#include <utility>

#include "app/assembly_scene/assembly_job.hpp"
#include "app/start/app_start.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"

// The assembly tests take these with `using namespace testing;`.
namespace vx::app::testing {

using namespace features::testing;
namespace mk = doc::mate_kind;
namespace me = doc::mate_element;

// "C<id>" at a point, unturned.
inline doc::Component component(std::uint32_t id, doc::ComponentSource source, doc::Vec3 at = {},
                                bool grounded = false) {
  return doc::Component{doc::ComponentId{id}, "C" + std::to_string(id), source, {at, {0, 0, 0, 1}}, grounded};
}

inline doc::MateRef face(std::uint32_t component, std::string name, doc::Vec3 hint = {}) {
  return {{doc::ComponentId{component}}, doc::mate_element::Face{{std::move(name), hint}}};
}

// One assembly of two copies of `part`: C1 grounded at the origin, C2 free at `second`.
inline doc::Document two_copies(doc::Part part, doc::Vec3 second) {
  doc::Document d = doc::new_document();
  d.parts = {std::move(part)};
  doc::Assembly a;
  a.components = {component(1, doc::component_source::Part{0}, {}, true),
                  component(2, doc::component_source::Part{0}, second)};
  a.next_component = 3;
  d.assemblies = {a};
  return d;
}

// A state showing the given assembly with its parts evaluated.
inline AppState assembly_state(doc::Document document, std::size_t shown = 0) {
  AppState app = init_app_state(doc::Settings{}, std::move(document));
  app.edit_mode = EditMode::Assembly;
  app.active_assembly = shown;
  start_assembly_jobs(app);
  wait_assembly_jobs(app);
  return app;
}

}  // namespace vx::app::testing
