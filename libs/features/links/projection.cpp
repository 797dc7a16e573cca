/*
 * Turns sampled 3D edges into 2D curves by projecting the samples and then picking the simplest
 * curve that fits: circle or arc, line, polyline. The second half gathers a sketch's named curves
 * with the sketch's frame, either as one chain or as a loose set that can be cut down by name.
 * Failures of the sketch lookup are passed on to the caller unchanged.
 */
#include "features/links/projection.hpp"

#include <algorithm>
#include <cmath>

#include "features/links/plane_helpers.hpp"
#include "features/planes.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace {

namespace profile = kernel::traits::profile;

double cross2(Point2 a, Point2 b) { return a.x * b.y - a.y * b.x; }

std::optional<ProfileCurve> project_edge(const TopologyEdge& edge, const PlaneFrame& plane) {
  if (edge.degenerate || edge.points.size() < 2) return std::nullopt;
  std::vector<Point2> q;
  q.reserve(edge.points.size());
  for (const Point3& p : edge.points) q.push_back(to_sketch_coords(plane, p));
  const std::size_t k = q.size();
  // The cosine limit admits a tilt of about 0.08°. Ends within 1e-6 of each other mean a full
  // circle; otherwise the middle sample fixes which way the arc runs.
  if (edge.circle && std::abs(dot(edge.circle->axis, cross(plane.x_axis, plane.y_axis))) > 0.999999) {
    if (distance(q.back(), q.front()) < 1e-6)
      return profile::Circle{to_sketch_coords(plane, edge.circle->centre), edge.circle->radius, false};
    return profile::Arc{q.front(), q[k / 2], q.back()};
  }
  std::size_t far = 0;
  for (std::size_t i = 1; i < k; ++i)
    if (distance(q[i], q[0]) >= distance(q[far], q[0])) far = i;
  const double h = distance(q[far], q[0]);
  if (h >= 1e-6) {
    const Point2 d = (q[far] - q[0]) * (1.0 / h);
    const double tol = std::max(h, 1.0) * 1e-6;
    const bool straight =
        std::all_of(q.begin(), q.end(), [&](Point2 p) { return std::abs(cross2(d, p - q[0])) <= tol; });
    if (straight) {
      // The first sample need not be an end. A circle of radius 5 seen edge-on and sampled from
      // its middle gives lo = −5, hi = 5, so the line has the full length 10.
      double lo = 0, hi = 0;
      for (const Point2& p : q) {
        const double s = dot(p - q[0], d);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
      return profile::Line{q[0] + d * lo, q[0] + d * hi};
    }
  }
  double spread = 0;
  for (const Point2& p : q) spread = std::max(spread, distance(p, q[0]));
  if (spread <= 1e-6) return std::nullopt;
  if (k <= 9) return profile::Polyline{std::move(q)};
  std::vector<Point2> nine;
  // Integer steps keep the first and last samples: 33 points give every fourth, 10 points give
  // indices 0 to 7 and then 9.
  for (std::size_t i = 0; i <= 8; ++i) nine.push_back(q[i * (k - 1) / 8]);
  return profile::Polyline{std::move(nine)};
}

}  // namespace

std::vector<ProfileCurve> project_edges_to_sketch(const std::vector<TopologyEdge>& edges, const PlaneFrame& plane) {
  std::vector<ProfileCurve> out;
  for (const TopologyEdge& e : edges) {
    if (auto c = project_edge(e, plane)) out.push_back(std::move(*c));
  }
  return out;
}

Outcome<ProfileChain> sketch_curve_set(const doc::Part& part, const FeatureMap<SketchFrame>& placements,
                                       doc::FeatureId sketch) {
  auto placed = sketch_placement(part, placements, sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  std::vector<NamedCurve> curves = sketch_named_curves(*placed->sketch);
  if (curves.empty())
    return failure(std::string(i18n::model("aucune courbe dans l'esquisse", "no curve in the sketch")));
  return ProfileChain{std::move(curves), placed->frame};
}

Outcome<ProfileChain> keep_chosen_curves(ProfileChain set, const std::vector<std::string>& chosen) {
  if (chosen.empty()) return set;
  // A chosen name that the sketch lacks is passed over as long as another one matches; the failure
  // comes when nothing is left.
  std::erase_if(set.curves,
                [&](const NamedCurve& c) { return std::find(chosen.begin(), chosen.end(), c.name) == chosen.end(); });
  if (set.curves.empty())
    return failure(std::string(i18n::model("aucune des courbes choisies n'est dans l'esquisse",
                                           "none of the chosen curves is in the sketch")));
  return set;
}

Outcome<ProfileChain> sketch_chain_or_curves(const doc::Part& part, const FeatureMap<SketchFrame>& placements,
                                             doc::FeatureId sketch) {
  auto placed = sketch_placement(part, placements, sketch);
  if (!placed) return std::unexpected(std::move(placed.error()));
  // The reason why no single chain was found is dropped; if the curve set fails too, its text is
  // the one reported.
  if (auto chain = sketch_chain(*placed->sketch, placed->frame)) return std::move(*chain);
  return sketch_curve_set(part, placements, sketch);
}

}  // namespace vx::features
