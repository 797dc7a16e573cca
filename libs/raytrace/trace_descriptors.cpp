/*
 * Instantiates the three record descriptors that the header declares with VX_RECORD_EXTERN.
 */
#include "raytrace/trace_descriptors.hpp"

VX_RECORD_INSTANTIATE(vx::materials::Vec3)
VX_RECORD_INSTANTIATE(vx::raytrace::TraceLight)
VX_RECORD_INSTANTIATE(vx::raytrace::Environment)
