// The engine code of the sketch records, compiled once here.
#include "sketch/records/sketch_descriptors.hpp"

// These lines stand outside namespace vx::sketch, so each type is written with its full name.
// Sketch comes last, after the record types it is built from.
VX_RECORD_INSTANTIATE(vx::sketch::Round)
VX_RECORD_INSTANTIATE(vx::sketch::PathCurve)
VX_RECORD_INSTANTIATE(vx::sketch::Point)
VX_RECORD_INSTANTIATE(vx::sketch::Line)
VX_RECORD_INSTANTIATE(vx::sketch::Circle)
VX_RECORD_INSTANTIATE(vx::sketch::Arc)
VX_RECORD_INSTANTIATE(vx::sketch::Spline)
VX_RECORD_INSTANTIATE(vx::sketch::Ellipse)
VX_RECORD_INSTANTIATE(vx::sketch::Conic)
VX_RECORD_INSTANTIATE(vx::sketch::TextPath)
VX_RECORD_INSTANTIATE(vx::sketch::Text)
VX_RECORD_INSTANTIATE(vx::sketch::DimLabel)
VX_RECORD_INSTANTIATE(vx::sketch::Sketch)
