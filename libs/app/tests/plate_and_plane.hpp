#pragma once
// The 40 × 30 × 10 plate and, as feature 3, "Plan1": a construction plane 20 above XY; as a part, or as
// the state of a document of it with its rebuild finished.
#include "app/tests/part_state.hpp"
#include "doc-model/document/document.hpp"
#include "features/tests/fixtures.hpp"

namespace vx::app::test {

inline doc::Part plate_and_plane_part() {
  doc::Part part = features::testing::plate();
  part.features.push_back(doc::Feature{doc::FeatureId{3}, "Plan1", false,
                                       doc::feature_kind::Construction{doc::construction::OffsetPlane{
                                           doc::plane_ref::Base{doc::BasePlane::XY}, 20}},
                                       std::nullopt});
  part.next_id = 4;
  return part;
}

inline AppState plate_and_plane() { return state_of(plate_and_plane_part()); }

}  // namespace vx::app::test
