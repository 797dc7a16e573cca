#pragma once
// The 2D sketch held by a Sketch feature. Stand-in until the sketch records are available.
namespace vx::doc {

struct PendingSketch {
    bool operator==(const PendingSketch&) const = default;
};
using SketchData = PendingSketch;

}  // namespace vx::doc
