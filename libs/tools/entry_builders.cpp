/*
 * Turns topology edges and sketch points into JSON arrays, naming each entry by its position in
 * the source container, so leaving some out never renumbers the rest.
 */
#include "tools/entry_builders.hpp"

#include <algorithm>
#include <cmath>

namespace vx::tools {
namespace {

// NaN and infinities become null, since JSON has no number for them.
Json finite(double v) { return std::isfinite(v) ? Json(v) : Json(); }
Json vec(const features::Point3& p) { return point_json(p.x, p.y, p.z); }
Json index_or_null(const std::optional<std::uint64_t>& v) { return v ? record::num_u(*v) : Json(); }

}  // namespace

// The limit counts entries written, not edges scanned: with limit 1 and only edge 0 degenerate,
// the result holds edge 1.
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

Json sketch_point_entries(const sketch::Sketch& s) {
  // A line index out of range gives nullopt, which equals no index in the loop below, so that axis
  // hides no point.
  auto axis_end = [&](sketch::LineId l) {
    return l.index < s.lines.size() ? std::optional<std::uint64_t>(s.lines[l.index].b.index) : std::nullopt;
  };
  const auto x_end = axis_end(s.axes.first), y_end = axis_end(s.axes.second);
  Json out = Json::array();
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    // With axis ends at 1 and 2, the ids run P0, P3, P4.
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

}  // namespace vx::tools
