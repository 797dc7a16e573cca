#pragma once
// The model that 3D sketch links read, over a part as evaluated up to some feature: references resolved
// as the features resolve them, faces and edges of the current body, its sections by the kernel and its
// face meshes made once.
#include <functional>

#include "features/creation/face_meshes.hpp"
#include "features/references.hpp"
#include "features/sketch3d/link_eval.hpp"

namespace vx::features {

class PartLinkModel final : public LinkModel {
 public:
  // An outside source of face meshes is asked first; an empty answer falls back to the body's own.
  using MeshSource = std::function<std::vector<Triangle3>(std::size_t face)>;

  PartLinkModel(const ReferenceContext& references, const BodyData* body, MeshSource meshes = {})
      : references_(references), body_(body), outside_(std::move(meshes)) {}

  Outcome<PlaneFrame> plane_placement(const doc::PlaneRef& ref) const override;
  Outcome<LinkFace> face_by_ref(const doc::FaceRef& ref) const override;
  std::vector<LinkCurve> common_edges(std::size_t a, std::size_t b) const override;
  Outcome<std::vector<LinkCurve>> plane_section(const PlaneFrame& plane, std::size_t face) const override;
  Outcome<std::vector<Triangle3>> face_triangles(std::size_t face) const override;
  Outcome<std::vector<Point3>> path_points(const doc::PathRef& ref) const override;
  Outcome<Point3> axis_direction(const doc::AxisRef& ref) const override;
  ModelBounds model_bounds() const override;

 private:
  ReferenceContext references_;
  const BodyData* body_;
  MeshSource outside_;
  mutable FaceMeshCache meshes_;
};

}  // namespace vx::features
