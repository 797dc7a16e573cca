#pragma once
// The 2D sketch held by a Sketch feature: the sketch module's own record, with its descriptors.
#include "sketch/records/sketch_descriptors.hpp"

namespace vx::doc {

using SketchData = sketch::Sketch;

}  // namespace vx::doc
