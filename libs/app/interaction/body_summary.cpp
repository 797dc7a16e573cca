/*
 * Measures the evaluated bodies, writes their title and size texts for the inspect pane, and
 * records a colour change of the active part. inspected_bodies joins the part's body rows to the
 * boxes by index, so both must follow the same body order. The boxes are cached in app.interaction
 * against the snapshot they were measured on, and a new snapshot replaces them.
 */
#include "app/interaction/body_summary.hpp"

#include <algorithm>
#include <cmath>

#include "app/assembly_scene/part_bodies.hpp"
#include "app/base/status.hpp"
#include "app/dialogs/body_rows.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/edit/rebuild_requests.hpp"
#include "app/interaction/interaction_state.hpp"
#include "app/state/app_state.hpp"
#include "doc-model/document/edit_error.hpp"
#include "doc-model/document/journal.hpp"
#include "features/evaluate.hpp"
#include "pennox/i18n/number.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::app {

std::shared_ptr<const BodyBoxes> body_boxes(const AppState& app) {
  static const auto none = std::make_shared<const BodyBoxes>();
  if (!app.evaluation || !app.evaluation->snapshot) return none;
  const features::SharedBody& snapshot = app.evaluation->snapshot;
  auto& cache = app.interaction->body_box_cache;
  // The cache holds its snapshot weakly, so it does not keep an old one alive. A freed snapshot
  // locks to null and cannot match a new one, even at the same address.
  if (cache.second && cache.first.lock() == snapshot) return cache.second;
  const features::BodyTopology& t = snapshot->topology;
  const auto& ranges = app.evaluation->body_face_ranges;
  // Which body each face belongs to; a face of no body stays unassigned.
  constexpr std::size_t kNoBody = static_cast<std::size_t>(-1);
  std::vector<std::size_t> body_of(t.faces.size(), kNoBody);
  // Ranges are half-open and cut at the face count: with 10 faces, a range of 6 to 12 marks faces
  // 6 to 9.
  for (std::size_t b = 0; b < ranges.size(); ++b)
    for (std::uint64_t f = ranges[b].first; f < std::min<std::uint64_t>(ranges[b].second, t.faces.size()); ++f)
      body_of[f] = b;
  auto boxes = std::make_shared<BodyBoxes>();
  boxes->boxes.resize(ranges.size());
  const auto grow = [&](std::size_t b, const features::Point3& p) {
    // An infinite coordinate would stretch the box for good, and a NaN taken as the first point
    // would never be replaced by min or max.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    auto& box = boxes->boxes[b];
    const std::array<double, 3> q{p.x, p.y, p.z};
    // The first point starts the box; growing from a zeroed box would wrongly take in the origin.
    if (!box) {
      box = BodyBox{q, q};
      return;
    }
    for (int k = 0; k < 3; ++k) box->min[k] = std::min(box->min[k], q[k]), box->max[k] = std::max(box->max[k], q[k]);
  };
  for (const features::TopologyEdge& e : t.edges) {
    std::size_t first = kNoBody, second = kNoBody;
    if (e.face_a && *e.face_a < body_of.size()) first = body_of[*e.face_a];
    if (e.face_b && *e.face_b < body_of.size()) second = body_of[*e.face_b];
    // An edge between two faces of one body needs to grow that body's box only once.
    if (second == first) second = kNoBody;
    for (const std::size_t b : {first, second})
      if (b != kNoBody)
        for (const features::Point3& p : e.points) grow(b, p);
  }
  cache = {snapshot, boxes};
  return boxes;
}

std::string inspected_body_title(const PartBodyRows* rows, const std::optional<doc::BodyId>& selected) {
  if (rows && selected)
    for (const BodyRow& row : rows->rows)
      if (row.body == *selected) return row.name;
  return std::string(i18n::ui("Corps", "Bodies")) + " (" + std::to_string(rows ? rows->rows.size() : 0) + ")";
}

std::string body_size_text(std::size_t faces, const std::optional<BodyBox>& box) {
  std::string out = std::to_string(faces) + " faces \u00B7 ";
  for (int k = 0; k < 3; ++k) {
    if (k > 0) out += " x ";
    out += i18n::format_number(box ? box->max[k] - box->min[k] : 0.0, 1);
  }
  return out;
}

InspectedBodies inspected_bodies(const AppState& app) {
  const SharedBodyRows rows = active_part_bodies(app);
  InspectedBodies out;
  out.title = inspected_body_title(rows.get(), app.selected_body);
  // Without rows the title still reads "Bodies (0)" and the count stays 0.
  if (!rows) return out;
  out.count = rows->rows.size();
  const auto boxes = body_boxes(app);
  for (std::size_t b = 0; b < rows->rows.size(); ++b) {
    const BodyRow& row = rows->rows[b];
    // Unselected rows are skipped inside the loop so that b stays the body's index into the boxes.
    if (app.selected_body && row.body != *app.selected_body) continue;
    const std::size_t faces = row.faces ? row.faces->size() : 0;
    // Without a snapshot the list of boxes is empty, so the bound check gives no box and the sizes
    // read 0.
    out.rows.push_back({row.name, body_size_text(faces, b < boxes->boxes.size() ? boxes->boxes[b] : std::nullopt)});
  }
  return out;
}

void write_part_color(AppState& app, const std::optional<doc::Color>& color, bool merge) {
  const std::size_t index = active_part(app);
  // An unchanged colour stops here and adds no step to the journal.
  if (index >= app.document->parts.size() || app.document->parts[index].color == color) return;
  // The colour is set on a copy and handed to edit_part, so a refused edit leaves nothing to
  // restore here.
  doc::Part part = app.document->parts[index];
  part.color = color;
  const auto result = doc::edit_part(*app.journal, *app.document, part, i18n::ui("Couleur", "Color"), merge);
  if (!result) {
    set_status_owned(app.status, doc::feature_order_error_text(result.error()), StatusKind::Critical);
    return;
  }
  refresh_part_display(app);  // no geometry changed: the shown result is coloured anew
}

}  // namespace vx::app
