#pragma once
// The records of the answers that describe the open document and the evaluated model: part, assembly and
// parameter summaries of info, the feature rows of list_features, the components and mates of
// assembly_info, and the face records of geometry.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc-model/records/assembly_records.hpp"
#include "doc-model/records/part_records.hpp"
#include "doc-model/records/sketch3d_records.hpp"
#include "expr/eval.hpp"
#include "features/evaluate.hpp"
#include "tools/args.hpp"

namespace vx::tools {

using FeatureOutcomes = std::vector<std::pair<doc::FeatureId, features::FeatureStatus>>;

Json part_summary_record(const doc::Part& part, std::size_t index);
Json assembly_summary_record(const doc::Assembly& assembly, std::size_t index);
// The value is the parameter's own name evaluated against the document's evaluated values.
Json parameter_record(const doc::Parameter& parameter, const expr::ValueMap& values);
// The feature's last outcome: "not_evaluated" (no evaluation, or none for that id), "ok", "suppressed" or
// "error" with the error's text (else null).
struct FeatureOutcomeStatus {
  std::string status;
  Json error;
};
FeatureOutcomeStatus feature_outcome_status(const FeatureOutcomes* outcomes, doc::FeatureId id);
// `outcomes` is none when the part was never evaluated.
Json feature_list_record(const doc::Feature& feature, const FeatureOutcomes* outcomes);
Json component_record(const doc::Component& component, const std::vector<doc::Part>& parts,
                      const std::vector<doc::Assembly>& assemblies);
Json mate_record(const doc::Mate& mate);

// The records of sketch3d_info: a point at its solved position when the last solve has one.
Json sketch3d_point_record(const doc::Point3d& point, std::size_t index, std::span<const Vec3> solved);
Json sketch3d_curve_record(const doc::Curve3d& curve, std::size_t index);
Json sketch3d_relation_record(const doc::Relation3d& relation, std::size_t index);

// One face of a body's topology, named from `names` when that list reaches it.
Json face_info_record(const features::TopologyFace& face, std::size_t index, std::span<const std::string> names);

// {"name", "faces": [first, end]} per evaluated body, as many as both lists hold.
Json body_rows(std::span<const features::EvaluatedBody> bodies,
               std::span<const std::pair<std::uint64_t, std::uint64_t>> face_ranges);

// [x, y, z] with a null for each coordinate that is not finite.
Json point_json(double x, double y, double z);

}  // namespace vx::tools
