// The engine code of the 56 constraint kinds, compiled once here.
#include "sketch/records/sketch_descriptors.hpp"

VX_RECORD_INSTANTIATE(vx::sketch::Constraint)
