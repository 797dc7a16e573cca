#pragma once
// A part with a long history for the window benchmarks: the plate's sketch and extrusion, copied in
// turn with fresh ids and names.
#include <cstdint>
#include <string>

#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"

namespace vx::bench {

inline doc::Document plate_history(std::uint32_t features) {
  doc::Document d = doc::new_document();
  const doc::Part plate = features::testing::plate();
  doc::Part& part = d.parts[0];
  part = plate;
  part.features.clear();
  for (std::uint32_t i = 0; i < features; ++i) {
    doc::Feature f = plate.features[i % 2];
    f.id = doc::FeatureId{i + 1};
    f.name = (i % 2 ? "Extrusion" : "Esquisse") + std::to_string(i + 1);
    part.features.push_back(std::move(f));
  }
  part.next_id = features + 1;
  return d;
}

}  // namespace vx::bench
