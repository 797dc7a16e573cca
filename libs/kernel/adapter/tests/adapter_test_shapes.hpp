/*
 * Unwraps a shape handle to the kernel's own shape and queries that directly, for its volume or
 * for the number of a planar face found from a point.
 */
#pragma once
// Small kernel helpers for the adapter's tests.
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <cstdint>

#include "kernel/bridge/shape.hpp"
#include "kernel/model/base/model_shape_impl.hpp"

namespace vx::kernel::adapter::testing_shapes {

inline const TopoDS_Shape& occt(const kernel::bridge::ShapeHandle& handle) {
  return kernel::model::shape_of(handle.read());
}

inline double volume(const kernel::bridge::ShapeHandle& handle) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(occt(handle), props);
  return props.Mass();
}

// The 0-based number of the planar face through the point whose box holds it, or -1.
inline std::int32_t planar_face_at(const kernel::bridge::ShapeHandle& handle, double x, double y, double z) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(occt(handle), TopAbs_FACE, faces);
  const gp_Pnt p(x, y, z);
  for (int f = 1; f <= faces.Extent(); ++f) {
    const BRepAdaptor_Surface surface(TopoDS::Face(faces(f)));
    // The plane is infinite, so a point beside the face in the same plane passes this test; the
    // box check below rejects it.
    if (surface.GetType() != GeomAbs_Plane || surface.Plane().Distance(p) > 1e-9) continue;
    Bnd_Box box;
    BRepBndLib::Add(faces(f), box);
    // The map counts from 1, hence f - 1. A point on an edge shared by two planar faces matches
    // both, and the lower number wins.
    if (!box.IsOut(p)) return f - 1;
  }
  return -1;
}

}  // namespace vx::kernel::adapter::testing_shapes
