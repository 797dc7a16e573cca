#pragma once
// For tests of a kernel fault inside guarded work.
#include <Geom_SphericalSurface.hxx>
#include <gp_Ax3.hxx>

#include <csignal>

namespace vx::kernel::model {

// A surface whose evaluation faults, as the kernel does on damaged geometry. Of its own type, so that the
// kernel's adaptors and our measures evaluate it through its own methods rather than as the sphere it
// derives from.
class FaultingSurface : public Geom_SphericalSurface {
 public:
  FaultingSurface() : Geom_SphericalSurface(gp_Ax3(), 1.0) {}
  void D0(double, double, gp_Pnt&) const override { std::raise(SIGSEGV); }
  void D1(double, double, gp_Pnt&, gp_Vec&, gp_Vec&) const override { std::raise(SIGSEGV); }
  Handle(Geom_Geometry) Copy() const override { return new FaultingSurface(); }
  DEFINE_STANDARD_RTTI_INLINE(FaultingSurface, Geom_SphericalSurface)
};

}  // namespace vx::kernel::model
