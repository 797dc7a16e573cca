/*
 * Answers the questions 3D link evaluation asks, from one part body and its reference context.
 * Planes, paths and axis directions go through the reference resolvers and need no body here;
 * faces, shared edges and sections read the body's topology or shape. Without a body, face lookup
 * and sections fail, shared edges come back empty and the bounds take a default. Face meshes come
 * from the outside source first, then from a cache that the const methods fill.
 */
#include "features/sketch3d/part_link_model.hpp"

#include <algorithm>
#include <limits>

#include "features/edge_filters.hpp"
#include "kernel/adapter/adapter_sections.hpp"
#include "pennox/i18n/text.hpp"

namespace vx::features {

namespace {

std::unexpected<FeatureError> no_body() { return failure(std::string(i18n::model("aucun corps", "no body"))); }

// The sampled points are kept even when the exact circle is known, so a curve carries both forms.
LinkCurve link_curve_of(const std::optional<kernel::adapter::CircleData>& circle, std::vector<Point3> points) {
  LinkCurve c;
  if (circle) c.circle = kernel::traits::space::Circle{circle->centre, circle->axis, circle->radius};
  c.points = std::move(points);
  return c;
}

}  // namespace

Outcome<PlaneFrame> PartLinkModel::plane_placement(const doc::PlaneRef& ref) const {
  auto plane = resolve_plane(references_, ref);
  if (!plane) return std::unexpected(std::move(plane.error()));
  return plane->frame;
}

Outcome<LinkFace> PartLinkModel::face_by_ref(const doc::FaceRef& ref) const {
  if (!body_) return no_body();
  const auto face = find_face(body_->topology, ref);
  if (!face) return failure(face_not_found_text(ref.name));
  // The index travels with a copy of the record, since the section, edge and mesh calls take the
  // index.
  return LinkFace{*face, body_->topology.faces[*face]};
}

std::vector<LinkCurve> PartLinkModel::common_edges(std::size_t a, std::size_t b) const {
  std::vector<LinkCurve> out;
  if (!body_) return out;
  for (EdgeShape& e : edges_between_faces(body_->topology.edges, {a, b}))
    out.push_back(link_curve_of(e.circle, std::move(e.points)));
  return out;
}

Outcome<std::vector<LinkCurve>> PartLinkModel::plane_section(const PlaneFrame& plane, std::size_t face) const {
  if (!body_) return no_body();
  const std::uint32_t faces[] = {static_cast<std::uint32_t>(face)};
  auto cut = kernel::adapter::section_curves(body_->shape, plane, faces);
  if (!cut) return failure(cut.error());
  std::vector<LinkCurve> out;
  for (const TopologyEdge& e : *cut) {
    // A single point is not a curve, as where the plane only touches the face, so it is dropped
    // without an error.
    if (e.points.size() > 1) out.push_back(link_curve_of(e.circle, e.points.to_vector()));
  }
  return out;
}

Outcome<std::vector<Triangle3>> PartLinkModel::face_triangles(std::size_t face) const {
  if (outside_) {
    std::vector<Triangle3> given = outside_(face);
    if (!given.empty()) return given;
  }
  // The outside source had nothing for this face, so the body's own meshes are used.
  const Outcome<FaceMeshes>& meshes = face_meshes_once(meshes_, body_);
  if (!meshes) return std::unexpected(meshes.error());
  if (face >= meshes->size() || (*meshes)[face].empty())
    return failure(std::string(i18n::model("face non maillee", "face not meshed")));
  return (*meshes)[face];
}

Outcome<std::vector<Point3>> PartLinkModel::path_points(const doc::PathRef& ref) const {
  return path_polyline(references_, ref);
}

Outcome<Point3> PartLinkModel::axis_direction(const doc::AxisRef& ref) const {
  return reference_direction(references_, ref);
}

ModelBounds PartLinkModel::model_bounds() const {
  // Starting from inverted infinities lets the first point set both corners.
  constexpr double inf = std::numeric_limits<double>::infinity();
  Point3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  bool any = false;
  if (body_) {
    for (const TopologyEdge& e : body_->topology.edges) {
      for (const Point3& p : e.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        any = true;
      }
    }
  }
  if (!any) return ModelBounds{{0, 0, 0}, 100};
  // The size is the box diagonal, at least 10: corners (0,0,0) and (3,4,0) give centre (1.5,2,0)
  // and size 10, not 5.
  return ModelBounds{(lo + hi) * 0.5, std::max(distance(lo, hi), 10.0)};
}

}  // namespace vx::features
