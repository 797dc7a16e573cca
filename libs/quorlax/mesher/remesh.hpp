#pragma once
// The surface stage: the kernel's tessellation remeshed towards the size field's edge lengths, with
// points kept on their B-rep face, edge or corner. Long edges are split, short ones collapsed, edges
// flipped towards Delaunay and points smoothed in their tangent plane, in fixed stages and cycles.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quorlax/mesher/size_field.hpp"
#include "quorlax/mesher/surface.hpp"
#include "quorlax/mesher/volume.hpp"

namespace vx::quorlax {

// Merges `removed` into `kept`; false leaves the surface unchanged.
bool collapse_edge(WorkingSurface& w, std::uint32_t removed, std::uint32_t kept, bool forced, bool keep_orientation);

// Each pass stops early once `cancel` answers true, leaving a consistent surface.
std::uint64_t collapse_short_edges(WorkingSurface& w, const CancelFn& cancel = {});
std::uint64_t flip_pass(WorkingSurface& w, int max_sweeps, const CancelFn& cancel = {});
std::uint64_t merge_details(WorkingSurface& w, double ratio, const CancelFn& cancel = {});
std::uint64_t undo_folds(WorkingSurface& w, const CancelFn& cancel = {});
std::vector<double> compute_target_sizes(std::span<const Point> points, const SizeField& size);

// Absent when cancelled.
std::optional<SurfaceMesh> remesh_surface(const Skin& skin, const SizeField& size, int cycles, const CancelFn& cancel);

}  // namespace vx::quorlax
