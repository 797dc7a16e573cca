#pragma once
// Geometry the feature dialogs draw with: which edges of the faces a Stitch joins are still free and
// which are already shared, a sketch's profile curves as screen points, whether two model edges meet at
// an end, and a sketch plane's normal.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/state/app_state.hpp"
#include "doc-model/records/reference_records.hpp"
#include "features/profile_curves.hpp"
#include "render/viewport.hpp"

namespace vx::features {
struct BodyTopology;
}

namespace vx::app {

enum class StitchEdgeClass : std::uint8_t { Free = 0, Shared = 1 };
struct StitchEdge {
  std::uint32_t edge = 0;
  StitchEdgeClass kind = StitchEdgeClass::Free;
  bool operator==(const StitchEdge&) const = default;
};

// The edges of the faces in `chosen` (one flag per face): shared when they bound two different chosen
// faces, free when they bound one (or the same face on both sides); an edge touching a face outside the
// set, or degenerate, is left out.
std::vector<StitchEdge> classify_stitch_edges(const features::BodyTopology& topology, const std::vector<bool>& chosen);

// While the open dialog is a Stitch: its faces found in the evaluated model, with every face of the
// bodies the stitch made; empty otherwise.
std::vector<StitchEdge> stitch_edges(const AppState& app);

// The profile curves sampled in sketch coordinates, placed on the sketch plane and projected, one curve
// after another.
std::vector<std::array<float, 2>> profile_points_on_screen(const features::SketchFrame& plane,
                                                           const std::vector<features::NamedCurve>& curves,
                                                           const render::OrbitCamera& camera, const render::ScreenRect& rect);

// Both found in the topology and an end point of one within 1e-4 of an end point of the other.
bool edges_share_end(const features::BodyTopology& topology, const doc::EdgeRef& a, const doc::EdgeRef& b);

// x × y made unit; zero without a plane or when it cannot be made unit.
std::array<double, 3> sketch_plane_normal(const std::optional<features::SketchFrame>& plane);

}  // namespace vx::app
