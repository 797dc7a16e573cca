#pragma once
// Private to the kernel libraries' .cpp files: the integrals of one face by an error-bounded
// integration, for the faces on which the kernel's fixed Gauss rules do not converge (the B-spline
// faces a non-uniform scale or a conversion makes: several 1e-3 off on a scaled cylinder).
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>

namespace vx::kernel::model {

// True for the faces whose integrals are taken by the integration below: every surface kind but the
// plane, the cylinder, the cone, the sphere and the torus, which the kernel integrates exactly, on
// finite parameter bounds.
bool needs_bounded_integration(const TopoDS_Face& face);

// The face's area properties and its volume integrals about the origin (the cone from the origin to
// the face, signed by the face's orientation), each to about 1e-9 relative. Both as the kernel's
// surface and volume properties of the face would give them, only converged. Raises what the kernel raises.
struct BoundedFaceIntegrals {
  GProp_GProps area;
  GProp_GProps volume;
};
BoundedFaceIntegrals bounded_face_integrals(const TopoDS_Face& face);

}  // namespace vx::kernel::model
