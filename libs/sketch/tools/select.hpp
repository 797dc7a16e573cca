#pragma once
// Edits of a selection as a whole that create nothing: moving and rotating it in place, scaling it
// about a base point, construction flags, and fixing or releasing its points.
#include <functional>

#include "sketch/records/sketch_records.hpp"

namespace vx::sketch {

// A map of sketch positions supplied by the caller (for the copy tools: expected to be rigid).
using PointTransform = std::function<DVec2(DVec2)>;

// Moves every free point of the selection through the transform and adds `angle` (the rotation the
// transform contains, radians) to the selected arcs' angles and texts' angles. Fixed points stay.
void transform_items(Sketch& s, const SketchSelection& selection, const PointTransform& transform,
                     double angle);

// Scales the selection about (base_x, base_y): points (fixed ones too), radii, ellipse minors, text
// heights, and the length values of dimensions lying wholly inside the selection. A factor <= 0
// changes nothing.
void scale_items(Sketch& s, const SketchSelection& selection, double base_x, double base_y, double factor);

// Switches the selected curves between construction and normal geometry; the axes never change.
// Turning a centerline into construction clears its centerline flag.
void set_construction(Sketch& s, const SketchSelection& selection, bool on);

// Fix pins the selection's points and appends the size dimensions a circle, an arc without both
// end points or an ellipse still needs; Unfix releases the points and breaks their links.
void set_fixed(Sketch& s, const SketchSelection& selection, bool on);

}  // namespace vx::sketch
