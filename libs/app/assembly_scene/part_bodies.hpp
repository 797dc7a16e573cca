#pragma once
// The bodies of a part as the assembly keeps them from its evaluation: one row per evaluated body with
// its display name and its faces, and the body colour of every face, for the bodies panel, the
// renderers' per-body appearances and the colours of the assembly scene.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc-model/records/part_records.hpp"
#include "features/evaluate.hpp"

namespace vx::app {

struct BodyRow {
  std::string name;                                       // the part's name for the body, else the evaluated body's
  std::vector<doc::FeatureId> ids;                        // the features that made or changed the body
  std::shared_ptr<const std::vector<std::size_t>> faces;  // the body's faces in the final shape's numbering
  doc::BodyId body;
};

// One row per evaluated body, in order: its display name, its features, the faces of its range (none
// past the last range or for an empty one) and its id.
std::vector<BodyRow> body_rows(const doc::Part& part, std::span<const features::EvaluatedBody> bodies,
                               std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges);

struct PartBodyRows {
  std::vector<BodyRow> rows;
  std::vector<std::optional<doc::Color>> face_colors;  // per face of the final shape; empty without colours
};
using SharedBodyRows = std::shared_ptr<const PartBodyRows>;

// None when the evaluation has no body.
SharedBodyRows list_part_bodies(const doc::Part& part, const features::PartEvaluation& evaluation);

// The row whose faces hold `face`, when one does.
const BodyRow* body_row_of_face(const PartBodyRows& rows, std::size_t face);

}  // namespace vx::app
