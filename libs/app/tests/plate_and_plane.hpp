#pragma once
// The 40 × 30 × 10 plate and, as feature 3, "Plan1": a construction plane 20 above XY; its rebuild finished.
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"

namespace vx::app::test {

inline AppState plate_and_plane() {
  doc::Part part = features::testing::plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Plan1", false,
                                       doc::feature_kind::Construction{doc::construction::OffsetPlane{
                                           doc::plane_ref::Base{doc::BasePlane::XY}, 20}},
                                       std::nullopt});
  part.next_id = 4;
  return state_of(std::move(part));
}

}  // namespace vx::app::test
