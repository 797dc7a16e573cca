/*
 * Turns model topology and sketch planes into plain lists and values that feature dialogs can draw
 * or test, without changing the application state. The Stitch path is the longest: it marks faces
 * in one flag array indexed like the topology's faces, widens that set in steps, then has the
 * classifier sort the edges around it. The other functions work alone on their arguments, and
 * missing input gives an empty, false or zero result.
 */
#include "app/dialogs/dialog_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "app/dialogs/body_rows.hpp"
#include "app/dialogs/dialog_picks.hpp"
#include "app/dialogs/dialog_session.hpp"
#include "app/selection/selection.hpp"
#include "doc-model/document/document.hpp"
#include "features/evaluate.hpp"
#include "features/topology.hpp"
#include "render/projection.hpp"

namespace vx::app {

std::vector<StitchEdge> classify_stitch_edges(const features::BodyTopology& topology, const std::vector<bool>& chosen) {
  std::vector<StitchEdge> out;
  // A missing face and an index past the end of the flags both count as not chosen, so a short
  // flag array is never read out of bounds.
  const auto in_set = [&](const std::optional<std::uint64_t>& face) { return face && *face < chosen.size() && chosen[*face]; };
  for (std::size_t i = 0; i < topology.edges.size(); ++i) {
    const features::TopologyEdge& e = topology.edges[i];
    if (e.degenerate || e.points.size() < 2) continue;
    // With only face 2 chosen, an edge between faces 2 and 5 is dropped, while one that has face 2
    // alone is free; choosing 5 as well makes the first one shared.
    const bool a = in_set(e.face_a), b = in_set(e.face_b);
    // An edge that also bounds a face outside the set is not the stitch's business.
    if ((e.face_a && !a) || (e.face_b && !b) || (!a && !b)) continue;
    const bool shared = a && b && *e.face_a != *e.face_b;
    // The stored number is the position in topology.edges, not in the returned list, which skips
    // edges.
    out.push_back({static_cast<std::uint32_t>(i), shared ? StitchEdgeClass::Shared : StitchEdgeClass::Free});
  }
  return out;
}

std::vector<StitchEdge> stitch_edges(const AppState& app) {
  const std::optional<doc::FeatureId> open = dialog_feature(app);
  const doc::Part* part = active_part_record(app);
  const doc::Feature* f = open && part ? doc::find_feature(*part, *open) : nullptr;
  const auto* surface = f ? std::get_if<doc::feature_kind::Surface>(&f->kind) : nullptr;
  const auto* stitch = surface ? std::get_if<doc::surface_op::Stitch>(&surface->value) : nullptr;
  const features::BodyTopology* topology = topology_of(app);
  if (!stitch || !topology || !feature_dialog_active(app)) return {};
  std::vector<bool> chosen(topology->faces.size(), false);
  for (const doc::FaceRef& ref : stitch->faces)
    if (const auto face = features::find_face(*topology, ref); face && *face < chosen.size()) chosen[*face] = true;
  // A listed face brings its whole sheet: the edges it shares with its neighbours are already closed.
  const SharedSurfaceTable sheets = surface_body_table(app);
  // Without this widening, an edge between a listed face and an unlisted neighbour in its sheet
  // would be dropped by the classifier as touching a face outside the set.
  for (const SurfaceBody& sheet : *sheets) {
    const bool listed = std::ranges::any_of(sheet.faces, [&](std::size_t face) { return face < chosen.size() && chosen[face]; });
    if (!listed) continue;
    for (const std::size_t face : sheet.faces)
      if (face < chosen.size()) chosen[face] = true;
  }
  // What the stitch already made shows with it.
  const auto& bodies = app.evaluation->bodies;
  const auto& ranges = app.evaluation->body_face_ranges;
  // Bodies and face ranges are matched by position, and the end of a range is exclusive: a range
  // of 4 to 7 marks faces 4, 5 and 6.
  for (std::size_t b = 0; b < bodies.size() && b < ranges.size(); ++b) {
    if (std::ranges::find(bodies[b].features, f->id) == bodies[b].features.end()) continue;
    for (std::uint64_t face = ranges[b].first; face < ranges[b].second && face < chosen.size(); ++face) chosen[face] = true;
  }
  return classify_stitch_edges(*topology, chosen);
}

std::vector<std::array<float, 2>> profile_points_on_screen(const features::SketchFrame& plane,
                                                           const std::vector<features::NamedCurve>& curves,
                                                           const render::OrbitCamera& camera, const render::ScreenRect& rect) {
  std::vector<std::array<float, 2>> out;
  const auto& o = plane.origin;
  const auto& x = plane.x_axis;
  const auto& y = plane.y_axis;
  for (const features::NamedCurve& c : curves)
    for (const features::Point2& q : features::sample_profile_curve(c.curve)) {
      const render::Point3f p{float(o.x + q.x * x.x + q.y * y.x), float(o.y + q.x * x.y + q.y * y.y),
                              float(o.z + q.x * x.z + q.y * y.z)};
      out.push_back(render::project_point(camera, rect, p));
    }
  return out;
}

bool edges_share_end(const features::BodyTopology& topology, const doc::EdgeRef& a, const doc::EdgeRef& b) {
  const auto ia = features::find_edge(topology, a), ib = features::find_edge(topology, b);
  if (!ia || !ib || *ia >= topology.edges.size() || *ib >= topology.edges.size()) return false;
  const auto& pa = topology.edges[*ia].points;
  const auto& pb = topology.edges[*ib].points;
  if (pa.empty() || pb.empty()) return false;
  // Only the first and last points are compared, in all four pairings, so the direction of either
  // edge does not matter and edges that cross midway do not count.
  for (const features::Point3& p : {pa.front(), pa.back()})
    for (const features::Point3& q : {pb.front(), pb.back()})
      if (std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) <= 1e-4) return true;
  return false;
}

std::array<double, 3> sketch_plane_normal(const std::optional<features::SketchFrame>& plane) {
  if (!plane) return {};
  const auto& x = plane->x_axis;
  const auto& y = plane->y_axis;
  const std::array<double, 3> n{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
  const double length = std::hypot(n[0], n[1], n[2]);
  // Parallel or zero axes give length 0; the negated test also catches NaN, which would pass a
  // plain check for length <= 0.
  if (!(length > 0) || !std::isfinite(length)) return {};
  return {n[0] / length, n[1] / length, n[2] / length};
}

}  // namespace vx::app
