#pragma once
// Single chains of profile curves (paths, sections, open or closed profiles) walked head to tail from a
// sketch, from chosen curves or from a free list; closed regions of named curves and their kernel form.
#include <expected>
#include <string>
#include <vector>

#include "features/profile_curves.hpp"
#include "features/texts.hpp"

namespace vx::features {

struct ProfileChain {
  std::vector<NamedCurve> curves;  // each starting where the previous one ends
  SketchFrame frame;
  bool operator==(const ProfileChain&) const = default;
};
using CurveChain = ProfileChain;

// An outer loop (counter-clockwise) with its holes (clockwise).
struct ProfileRegion {
  std::vector<NamedCurve> outer;
  std::vector<std::vector<NamedCurve>> holes;
  bool operator==(const ProfileRegion&) const = default;
};
using Profile = ProfileRegion;

struct SketchRegions {
  std::vector<ProfileRegion> regions;
  SketchFrame frame;
  bool operator==(const SketchRegions&) const = default;
};
using ProfileSet = SketchRegions;

template <class T>
using Profiled = std::expected<T, ProfileError>;

// The kernel's form of the regions: the same curves without their names.
kernel::traits::ProfileInput profile_input(const SketchRegions& regions);
// The curve names in profile order: each region's outer loop, then each of its holes.
std::vector<std::string> profile_curve_names(const SketchRegions& regions);

Profiled<ProfileChain> chain_from_graph(SketchGraph graph, const Joints& joints, const SketchFrame& frame);
Profiled<ProfileChain> sketch_chain(const sketch::Sketch& s, const SketchFrame& frame);
Profiled<ProfileChain> chosen_chain(const sketch::Sketch& s, const SketchFrame& frame,
                                    const std::vector<std::string>& names);
Profiled<ProfileChain> chain_from_curves(const std::vector<NamedCurve>& curves, const SketchFrame& frame);
Profiled<SketchRegions> closed_outline(std::vector<NamedCurve> curves, const SketchFrame& frame);

// Every open curve (ends on its joints), then every closed loop's curves.
std::vector<NamedCurve> sketch_named_curves(const sketch::Sketch& s);
// Names of every curve, construction included, text outlines left out.
std::vector<std::string> sketch_curve_names(const sketch::Sketch& s);
// The sketch's curves walked into chains: open chains from their free ends, then closed ones.
std::vector<std::vector<NamedCurve>> chain_profile_curves(const sketch::Sketch& s, bool keep_construction);

}  // namespace vx::features
