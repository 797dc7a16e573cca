#pragma once
// An assembly of `count` components that all place the features fixtures' plate, 120 mm apart on a grid
// 100 wide, the first grounded: the assembly benchmarks' common ground.
#include <cstdint>
#include <string>
#include <utility>

#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"

namespace vx::bench {

inline doc::Document components_of_one_part(std::uint32_t count) {
  doc::Document d = doc::new_document();
  d.parts = {features::testing::plate()};
  doc::Assembly a;
  a.name = "Assemblage1";
  a.components.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i)
    a.components.push_back(doc::Component{doc::ComponentId{i + 1}, "C" + std::to_string(i + 1),
                                          doc::component_source::Part{0},
                                          {{120.0 * (i % 100), 120.0 * (i / 100), 0}, {0, 0, 0, 1}}, i == 0});
  a.next_component = count + 1;
  d.assemblies = {std::move(a)};
  return d;
}

}  // namespace vx::bench
