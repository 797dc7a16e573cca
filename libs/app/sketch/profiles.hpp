#pragma once
// The closed profiles of a sketch, which the Profile layer shades: found by chaining the drawn curves,
// once per sketch revision rather than every frame.
#include <cstdint>
#include <vector>

#include "app/sketch/editor.hpp"

namespace vx::app {

// The closed loops of the sketch's drawn curves (lines, arcs, open splines and conics chained end to
// end, and the closed curves on their own), construction and axes left out, in sketch units.
std::vector<std::vector<sketch::DVec2>> profile_loops(const sketch::Sketch& sketch);

struct SketchProfiles {
  mutable std::uint64_t revision = 0;  // moved on when a revision leaves the geometry as it was
  const sketch::Sketch* source = nullptr;  // a copied editor holds its own sketch: not this one's loops
  sketch::Sketch geometry;  // the geometry the loops were chained from, without constraints or labels
  std::vector<std::vector<sketch::DVec2>> loops;
};

// The open-end analysis: the ends of the sketch's curve chains (construction curves included) that no
// other chain end meets, within 1e-7 of the chains' largest coordinate (at least 1), in the order found. A
// chain whose two ends meet counts as closed.
std::vector<sketch::DVec2> open_sketch_ends(const sketch::Sketch& sketch);

// `profile_loops` of the editor's sketch, kept for its revision.
const std::vector<std::vector<sketch::DVec2>>& sketch_profiles(const SketchEditor& editor);

}  // namespace vx::app
