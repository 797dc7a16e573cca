#pragma once
// Lofts through sections: the direct kernel loft of whole sketches, or the general path where sections,
// rails and a centerline become patch grids sewn into a shape, an open result closed by two caps.
#include <vector>

#include "doc-model/records/feature_records.hpp"
#include "features/feature_context.hpp"
#include "features/made/loft_geometry.hpp"

namespace vx::features {

// The sections as corresponding point groups, with the directions that end tangency needs. With
// `edges_on`, edge sections are edges of that body (the sheets whose edges a surface prolongs), and their
// directions leave its faces; otherwise they are edges of the part.
Outcome<std::vector<PreparedSection>> loft_sections(const FeatureContext& c,
                                                    const std::vector<doc::LoftSection>& sections,
                                                    const BodyData* edges_on = nullptr);

struct LoftBody {
  SharedBody body;
  bool solid = false;
  std::vector<Point3> first_section;  // the points of the first section, in model space
};
Outcome<LoftBody> build_loft_body(const FeatureContext& c, doc::FeatureId id,
                                  const std::vector<doc::LoftSection>& sections, const std::vector<doc::PathRef>& rails,
                                  const std::optional<doc::PathRef>& centerline, const doc::LoftEnd& start,
                                  const doc::LoftEnd& end, bool ruled, bool closed);

Outcome<SharedBody> evaluate_loft(const FeatureContext& c, doc::FeatureId id, const doc::LoftFeature& r,
                                  const SharedBody& target);

}  // namespace vx::features
