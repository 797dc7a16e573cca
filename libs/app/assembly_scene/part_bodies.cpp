#include "app/assembly_scene/part_bodies.hpp"

#include <algorithm>

#include "app/rebuild/rebuild.hpp"
#include "doc-model/edits/part_annotations.hpp"

namespace vx::app {

SharedBodyRows list_part_bodies(const doc::Part& part, const features::PartEvaluation& evaluation) {
  if (evaluation.bodies.empty()) return nullptr;
  auto out = std::make_shared<PartBodyRows>();
  for (std::size_t b = 0; b < evaluation.bodies.size(); ++b) {
    const features::EvaluatedBody& body = evaluation.bodies[b];
    std::vector<std::size_t> faces;
    if (b < evaluation.body_face_ranges.size()) {
      const auto [start, end] = evaluation.body_face_ranges[b];
      for (std::uint64_t f = start; f < end; ++f) faces.push_back(static_cast<std::size_t>(f));
    }
    out->rows.push_back(BodyRow{doc::body_display_name(part, body.id, body.name),
                                std::make_shared<const std::vector<std::size_t>>(std::move(faces)), body.id});
  }
  out->face_colors = face_body_colors(part, evaluation);
  return out;
}

const BodyRow* body_row_of_face(const PartBodyRows& rows, std::size_t face) {
  for (const BodyRow& row : rows.rows)
    if (row.faces && std::binary_search(row.faces->begin(), row.faces->end(), face)) return &row;
  return nullptr;
}

}  // namespace vx::app
