#include "tools/entry_builders.hpp"

#include <cmath>

namespace vx::tools {
namespace {

Json finite(double v) { return std::isfinite(v) ? Json(v) : Json(); }
Json vec(const features::Point3& p) { return point_json(p.x, p.y, p.z); }
Json index_or_null(const std::optional<std::uint64_t>& v) { return v ? record::num_u(*v) : Json(); }

}  // namespace

std::vector<std::size_t> collect_nameable_edges(std::span<const features::TopologyEdge> edges) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (!edges[i].degenerate) out.push_back(i);
  return out;
}

Json geometry_edge_entries(std::span<const features::TopologyEdge> edges, std::size_t limit) {
  Json out = Json::array();
  for (std::size_t i = 0; i < edges.size() && out.size() < limit; ++i) {
    const features::TopologyEdge& e = edges[i];
    if (e.degenerate) continue;
    Json r = Json::object();
    r["index"] = record::num_u(i);
    r["faces"] = Json::array({index_or_null(e.face_a), index_or_null(e.face_b)});
    r["length"] = finite(e.length);
    r["midpoint"] = vec(e.mid_point);
    if (e.circle) {
      Json c = Json::object();
      c["axis"] = vec(e.circle->axis);
      c["center"] = vec(e.circle->centre);
      c["radius"] = finite(e.circle->radius);
      r["circle"] = std::move(c);
    } else {
      r["circle"] = Json();
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::vector<features::Point3>> face_edge_polylines(std::span<const ComponentEdge> edges,
                                                               std::span<const doc::ComponentId> path,
                                                               std::uint64_t face) {
  std::vector<std::vector<features::Point3>> out;
  for (const ComponentEdge& e : edges) {
    if (!e.edge || !std::equal(e.path.begin(), e.path.end(), path.begin(), path.end())) continue;
    if (e.edge->face_a == face || e.edge->face_b == face) out.push_back(e.edge->points.to_vector());
  }
  return out;
}

std::vector<EdgeShape> edges_between_faces(std::span<const features::TopologyEdge> edges, FacePair faces) {
  std::vector<EdgeShape> out;
  for (const features::TopologyEdge& e : edges) {
    const bool same = e.face_a == faces.first && e.face_b == faces.second;
    const bool swapped = e.face_a == faces.second && e.face_b == faces.first;
    if (!(same || swapped) || e.degenerate || e.points.size() < 2) continue;
    out.push_back({e.circle, e.points.to_vector()});
  }
  return out;
}

Json sketch_point_entries(const sketch::Sketch& s) {
  auto axis_end = [&](sketch::LineId l) {
    return l.index < s.lines.size() ? std::optional<std::uint64_t>(s.lines[l.index].b.index) : std::nullopt;
  };
  const auto x_end = axis_end(s.axes.first), y_end = axis_end(s.axes.second);
  Json out = Json::array();
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    if (i == x_end || i == y_end) continue;
    Json p = Json::object();
    p["id"] = "P" + std::to_string(i);
    p["at"] = Json::array({finite(s.points[i].pos.x), finite(s.points[i].pos.y)});
    p["fixed"] = s.points[i].fixed;
    if (i == s.origin.index) p["origin"] = true;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<std::pair<float, std::size_t>> facing_cube_faces(std::span<const CubeFace> faces,
                                                             std::array<double, 3> half_extents,
                                                             std::array<double, 3> eye) {
  std::vector<std::pair<float, std::size_t>> out;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const auto& n = faces[f].normal;
    double facing = 0;
    for (int k = 0; k < 3; ++k) facing += (eye[k] - std::fabs(half_extents[k]) * n[k]) * n[k];
    if (!(facing > 0)) continue;
    std::array<double, 3> centre{};
    for (std::uint8_t corner : faces[f].corners)
      for (int k = 0; k < 3; ++k) centre[k] += ((corner >> k) & 1 ? half_extents[k] : -half_extents[k]) / 4;
    const double d = std::hypot(centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]);
    out.emplace_back(static_cast<float>(d), f);
  }
  return out;
}

}  // namespace vx::tools
