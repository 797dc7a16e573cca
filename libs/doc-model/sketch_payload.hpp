#pragma once
// The 2D sketch held by a Sketch feature. Stand-in until the sketch records are available.
#include "doc-model/record_codecs.hpp"

namespace vx::doc {

struct PendingSketch {
    bool operator==(const PendingSketch&) const = default;
};
using SketchData = PendingSketch;

}  // namespace vx::doc

VX_RECORD_WITH(vx::doc::PendingSketch, (vx::record::RecordOptions{.name = "Sketch"}))
