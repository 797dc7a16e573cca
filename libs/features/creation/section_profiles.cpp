/*
 * Turns loft and surface sections into chains of profile curves and checks that they close. A
 * sketch section is placed through the context and chained directly. A section of edges is
 * resolved on the body, fitted with a plane, projected into it, named by position and then
 * chained. The closing check takes sketches straight to their regions and sends the other sections
 * through the chain first. Errors of the lower steps are passed on or turned into feature errors
 * with a text.
 */
#include "features/creation/section_profiles.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "features/curve_selection.hpp"
#include "features/links/projection.hpp"
#include "features/planes.hpp"
#include "features/ref_lists.hpp"
#include "features/regions.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace {

namespace space = kernel::traits::space;
namespace profile = kernel::traits::profile;
using i18n::model;

std::unexpected<FeatureError> text_failure(std::string_view fr, std::string_view en) {
  return failure(std::string(model(fr, en)));
}
std::unexpected<FeatureError> no_body() { return text_failure("aucun corps", "no body"); }
std::unexpected<FeatureError> not_in_one_plane() {
  return text_failure("les aretes d'une section doivent etre dans un meme plan",
                      "the edges of a section must lie in one plane");
}
std::unexpected<FeatureError> profile_failure(ProfileError e) { return failure(profile_error_text(e)); }

Outcome<PlacedSketch> placed(const ReferenceContext& c, doc::FeatureId id) {
  if (!c.part) return text_failure("esquisses indisponibles", "sketches unavailable");
  // Static, so that the empty map used when the context has no placements outlives the call.
  static const FeatureMap<SketchFrame> none;
  return sketch_placement(*c.part, c.sketch_placements ? *c.sketch_placements : none, id);
}

// The second vector of the branchless orthonormal basis of a unit normal.
Point3 basis_x(Point3 n) {
  // Taking the sign of n.z keeps s + n.z at least 1 in size, so the division also holds for a
  // normal pointing straight down: (0, 0, -1) gives a = 0.5 and the vector (0, -1, 0).
  const double s = std::copysign(1.0, n.z);
  const double a = -1.0 / (s + n.z);
  return {n.x * n.y * a, s + n.y * n.y * a, -n.y};
}

}  // namespace

// Fits a plane to the sample points of the edges. The normal comes from a circle if there is one,
// otherwise from three points spread far apart; after that every sample is tested against the
// plane. The frame has its origin at the mean of the samples and x towards the point farthest from
// the first one.
Outcome<PlaneFrame> section_edges_plane(const std::vector<TopologyEdge>& edges) {
  std::vector<Point3> pts;
  for (const TopologyEdge& e : edges) pts.insert(pts.end(), e.points.begin(), e.points.end());
  if (pts.empty()) return not_in_one_plane();
  const Point3 p0 = pts.front();
  Point3 g = p0;
  for (const Point3& p : pts)
    if (distance(p, p0) > distance(g, p0)) g = p;
  const double v = distance(g, p0);
  Point3 normal{0, 0, 0};
  const auto circle =
      std::find_if(edges.begin(), edges.end(), [](const TopologyEdge& e) { return e.circle.has_value(); });
  // Only the first edge with circle data is looked at. An axis shorter than 0.5 is not taken for a
  // unit vector, and the normal then comes from the points.
  if (circle != edges.end() && length(circle->circle->axis) >= 0.5) {
    normal = circle->circle->axis;
  } else {
    const Point3 d = normalize_or_zero(g - p0);
    Point3 q = p0;
    double best = -1;
    for (const Point3& p : pts) {
      const Point3 w = p - p0;
      const double off = length(w - d * dot(w, d));
      // Finds the point farthest from the line through p0 and g, which gives the steadiest cross
      // product. Starting at -1 lets the first point count, and of equal distances the last wins.
      // If all points are on one line the normal becomes zero and the section is refused.
      if (off >= best) {
        best = off;
        q = p;
      }
    }
    normal = cross(g - p0, q - p0);
  }
  const Point3 n = normalize_or_zero(normal);
  if (is_zero(n)) return not_in_one_plane();
  Point3 c{0, 0, 0};
  for (const Point3& p : pts) c = c + p;
  c = c * (1.0 / static_cast<double>(pts.size()));
  // The allowed distance from the plane grows with the section but does not fall below 1e-4: an
  // extent of 50 allows 0.005, an extent of 0.2 still 1e-4.
  const double tol = std::max(v, 1.0) * 1e-4;
  for (const Point3& p : pts)
    if (std::abs(dot(n, p - c)) > tol) return not_in_one_plane();
  // The part along n is removed so that x lies exactly in the plane. Samples that practically
  // coincide give no direction, and a perpendicular of n is used.
  Point3 x = v <= 1e-9 ? basis_x(n) : normalize_or_zero((g - p0) - n * dot(g - p0, n));
  if (is_zero(x)) x = basis_x(n);
  return PlaneFrame{c, x, cross(n, x)};
}

Profiled<ProfileChain> profile_chain(const sketch::Sketch& sketch, const SketchFrame& placement,
                                     const std::vector<std::string>& chosen) {
  if (!chosen.empty()) return chosen_chain(sketch, placement, chosen);
  return sketch_chain(sketch, placement);
}

Outcome<ProfileChain> section_profile(const ReferenceContext& context, const BodyTopology* body,
                                      const doc::LoftSection& section) {
  if (const auto* s = std::get_if<doc::loft_section::Sketch>(&section)) {
    auto p = placed(context, s->value);
    if (!p) return std::unexpected(std::move(p.error()));
    // A sketch that does not form a chain is no error here: all its named curves are handed on
    // together, and only a sketch without any curve fails.
    if (auto chain = sketch_chain(*p->sketch, p->frame)) return std::move(*chain);
    std::vector<NamedCurve> curves = sketch_named_curves(*p->sketch);
    if (curves.empty()) return text_failure("aucune courbe dans l'esquisse", "no curve in the sketch");
    return ProfileChain{std::move(curves), p->frame};
  }
  if (const auto* e = std::get_if<doc::loft_section::Edges>(&section)) {
    if (!body) return no_body();
    auto records = resolve_section_edges(*body, e->value);
    if (!records) return std::unexpected(std::move(records.error()));
    if (records->empty()) return text_failure("section sans aretes", "section without edges");
    auto frame = section_edges_plane(*records);
    if (!frame) return std::unexpected(std::move(frame.error()));
    std::vector<NamedCurve> curves;
    // The names E0, E1 and so on follow the order of the resolved edges, so reordering them
    // renames the curves.
    for (auto& [name, c] : name_section_curves(project_edges_to_sketch(*records, *frame)))
      curves.push_back(NamedCurve{std::move(name), std::move(c)});
    auto chain = chain_from_curves(curves, *frame);
    if (!chain) return profile_failure(chain.error());
    return std::move(*chain);
  }
  return text_failure("section de courbes : lissage par grille", "curve section: grid loft");
}

Outcome<SketchRegions> check_section_profile(const ReferenceContext& context, const BodyTopology* body,
                                             const doc::LoftSection& section) {
  if (const auto* s = std::get_if<doc::loft_section::Sketch>(&section)) {
    auto p = placed(context, s->value);
    if (!p) return std::unexpected(std::move(p.error()));
    // Does not go through section_profile, because its fallback accepts curves that do not chain,
    // while this check needs closed regions.
    auto regions = closed_regions(*p->sketch, p->frame, false);
    if (!regions) return profile_failure(regions.error());
    return std::move(*regions);
  }
  auto chain = section_profile(context, body, section);
  if (!chain) return std::unexpected(std::move(chain.error()));
  auto outline = closed_outline(std::move(chain->curves), chain->frame);
  if (!outline) return profile_failure(outline.error());
  return std::move(*outline);
}

Outcome<std::vector<PathCurve3d>> edges_as_path(const BodyTopology* body, const std::vector<doc::EdgeRef>& edges) {
  if (!body) return no_body();
  auto curves = edge_ref_curves(*body, edges);
  if (!curves) return std::unexpected(std::move(curves.error()));
  return chain_path_curves(std::move(*curves));
}

std::string up_to_next_no_face_text() {
  return std::string(model("jusqu'a la suivante : aucune face rencontree", "to next: no face found"));
}

}  // namespace vx::features
