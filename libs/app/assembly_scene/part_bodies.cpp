/*
 * Turns a part's evaluation into the rows and face colours that the assembly keeps for it. Rows
 * follow the order of the evaluated bodies, and each gets its faces from the range at the same
 * position. Those faces are stored in ascending order, which the lookup from a face back to its
 * row relies on.
 */
#include "app/assembly_scene/part_bodies.hpp"

#include <algorithm>

#include "app/rebuild/rebuild.hpp"
#include "doc-model/edits/part_annotations.hpp"

namespace vx::app {

std::vector<BodyRow> body_rows(const doc::Part& part, std::span<const features::EvaluatedBody> bodies,
                               std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges) {
  std::vector<BodyRow> rows;
  rows.reserve(bodies.size());
  for (std::size_t b = 0; b < bodies.size(); ++b) {
    const features::EvaluatedBody& body = bodies[b];
    std::vector<std::size_t> faces;
    // Ranges are half-open: {4, 7} gives faces 4, 5 and 6.
    if (b < ranges.size()) {
      const auto [start, end] = ranges[b];
      // Without this test, a range whose end lies below its start would wrap to a huge unsigned
      // size in reserve.
      if (end > start) faces.reserve(static_cast<std::size_t>(end - start));
      for (std::uint64_t f = start; f < end; ++f) faces.push_back(static_cast<std::size_t>(f));
    }
    rows.push_back(BodyRow{doc::body_display_name(part, body.id, body.name), body.features,
                           std::make_shared<const std::vector<std::size_t>>(std::move(faces)), body.id});
  }
  return rows;
}

SharedBodyRows list_part_bodies(const doc::Part& part, const features::PartEvaluation& evaluation) {
  if (evaluation.bodies.empty()) return nullptr;
  auto out = std::make_shared<PartBodyRows>();
  out->rows = body_rows(part, evaluation.bodies, evaluation.body_face_ranges);
  // The faces wear what they wear in the part's own view (body and face appearances, threads too).
  out->face_colors = face_display_colors(part, evaluation).value_or(std::vector<FaceColor>{});
  return out;
}

// Scans the rows in order and searches each by bisection, so the first match wins. The pointer
// leads into the given rows and is valid only as long as they are.
const BodyRow* body_row_of_face(const PartBodyRows& rows, std::size_t face) {
  for (const BodyRow& row : rows.rows)
    if (row.faces && std::binary_search(row.faces->begin(), row.faces->end(), face)) return &row;
  return nullptr;
}

}  // namespace vx::app
